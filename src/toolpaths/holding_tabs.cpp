/*
 * Leaves holding tabs in contours by raising their last stretch above the full depth, or draws a
 * thin marker strip beside the tab place. The command reads the stored settings, lets a dialog
 * change them, and then either rewrites the whole layer in memory or handles one clicked contour
 * at a time through the selection file. A picked contour is loaded as a record vector, rebuilt in
 * the chosen way and given back to the layer. On a toolpath layer the block around it is taken
 * out, returned and closed in that order, and the contour is given back before the closing.
 */
#include "toolpaths/holding_tabs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "drawing/drawing_layers.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/parallel_contour.h"
#include "geometry/record_lists.h"
#include "machining/header_tools.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "toolpaths/path_end.h"
#include "toolpaths/picked_contours.h"
#include "toolpaths/settings_fields.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/point_input.h"

namespace zarn {

namespace {

constexpr uint16_t kTextTooShort = 2361;
constexpr uint16_t kTextAlreadyRaised = 2362;
constexpr uint16_t kTextNotClosed = 1508;
constexpr const char* kStripFile = "VekAR2.TMP";

// An empty list still gets room for one record, so the array is allocated even then; Count holds
// the true number, 0 included.
TElementArray ArrayOf(const std::vector<TElementRec>& r) {
  TElementArray a;
  AllocElementArrayN(a, int32_t(std::max<size_t>(r.size(), 1)));
  std::copy(r.begin(), r.end(), a.Records.get());
  a.Count = int32_t(r.size());
  return a;
}

std::vector<TElementRec> RecordsOf(const TElementArray& a) {
  if (!a.Records) return {};
  return std::vector<TElementRec>(a.Records.get(), a.Records.get() + a.Count);
}

// The last stretch of the tab length raised to the tab top.
std::vector<TElementRec> RaiseTail(const std::vector<TElementRec>& r, float top, float length,
                                   bool& hadTab) {
  // The result is read back by the array's own Count, not by the length of r. A stretch that was
  // raised before only brings a warning; the records are returned either way.
  TElementArray a = ArrayOf(r);
  SetTailDepth(a, hadTab, top, length);
  if (hadTab) ShowWarning(GetText(kTextAlreadyRaised, -39));
  return RecordsOf(a);
}

}  // namespace

TTabSettings ReadTabSettings() {
  const TSectionImage s(0);
  TTabSettings t;
  t.Width = s.F(125);
  t.Height = s.F(129);
  t.Way = s.Get<uint8_t>(133);
  // A stored 0 becomes way 1. Larger values pass through here and are held to the offered ways by
  // HoldingTabDialog.
  if (t.Way < 1) t.Way = 1;
  return t;
}

void WriteTabSettings(const TTabSettings& t) {
  // The image of the section comes first and only three of its fields are changed, so the other
  // settings of section 0 are written back as they were.
  TSectionImage s(0);
  s.SetF(125, t.Width);
  s.SetF(129, t.Height);
  s.Set<uint8_t>(133, t.Way);
  s.Write();
}

// --- Dialogs and checks --------------------------------------------------------------------

namespace {

void TabNumberField(TFieldDescRec& f, int16_t label, float value, float max) {
  f.Label = GetText(label, -39);
  f.Kind = 'R';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = 0.001f;
  f.Max = max;
  f.Value = value;
}

}  // namespace

bool HoldingTabDialog(TTabSettings& s, bool toolPicture, const TToolRec& tool) {
  const uint8_t ways = toolPicture ? 4 : 3;
  TFieldDescArray f;
  TabNumberField(f[0], 2346, s.Width, 1000);
  // A copy: the tool record is packed, its fields may not be bound to a reference.
  const float plunge = tool.PlungeDepth;
  // With a known tool the tab can be no higher than the cut is deep. The inner max keeps the upper
  // limit from falling below the field's lower limit of 0.001 when the plunge depth is 0.
  TabNumberField(f[1], 2347, s.Height, toolPicture ? std::max(plunge, 0.001f) : 1000);
  TFieldDescRec& way = f[2];
  way.Label = GetText(2944, -39);
  way.Kind = 'A';
  way.Width = 8;
  way.Min = 1;
  way.Max = ways;
  way.Value = float(s.Way >= 1 && s.Way <= ways ? s.Way : 1);
  NewChoiceList(way.List);
  way.List->Width = 8;
  for (uint8_t k = 1; k <= ways; ++k) way.List->Entries[k] = GetText(int16_t(2944 + k), -39);
  TWindowRec window;
  if (toolPicture) {
    window.Rows = 14;  // the band it saves and draws in: none without it
    OpenTopLeftWindow(window, 180, GetText(1782, -39));
    DrawToolPicture(int16_t(window.X1 + 4), int16_t(window.TextY), int16_t(window.X2 - 4), 2, tool,
                    int16_t(window.Y2 - 4));
  }
  RunFieldDialogPicture(GetText(2345, -39), f, 3, toolPicture ? "_HaltestegeP" : "_HaltestegeP2D",
                        80, 240);
  if (toolPicture) CloseWindow(window);
  // The exit code comes back in the last record of the field array, not in one of the shown
  // fields. A cancel leaves here before s or the stored settings are touched.
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  s.Width = f[0].Value;
  s.Height = f[1].Value;
  s.Way = uint8_t(std::clamp(int(std::lround(f[2].Value)), 1, int(ways)));
  WriteTabSettings(s);
  return true;
}

bool HoldingTabDialog2D(TTabSettings& s) {
  TFieldDescArray f;
  TabNumberField(f[0], 2346, s.Width, 1000);
  TabNumberField(f[1], 2347, s.Height, 100);
  RunFieldDialogPicture(GetText(2345, -39), f, 2, "_HaltestegeP2D", 80, 240);
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  s.Width = f[0].Value;
  s.Height = f[1].Value;
  // The stored way is overwritten with 1 as well, so the other dialog opens on way 1 the next
  // time.
  s.Way = 1;
  WriteTabSettings(s);
  return true;
}

// Only the first unsuitable value is reported, and nothing is blocked here: callers take the
// decision from TabToolValues. The negated comparisons make a NaN radius or depth count as
// unsuitable.
void CheckTabTool(const TToolRec& tool, float height) {
  if (!(tool.TipRadius >= 0.01f)) {
    ShowWarning(GetText(508, -39) + "\r\n" + GetText(1032, -39));
  } else if (!(tool.PlungeDepth >= 0.01f) || tool.PlungeDepth < height) {
    ShowWarning(GetText(1505, -39) + "\r\n" + GetText(978, -39) + "\r\n" + GetText(2845, -39));
  } else if (tool.Station == 0) {
    ShowWarning(GetText(508, -39) + "\r\n" + GetText(1034, -39));
  }
}

// The cutter reaches its tip radius into the tab from both ends, so that much is added for Width
// to remain standing. Width 1, tip radius 1.5, depth 5 and height 0.2 give length 4 and top 4.8.
// Both outputs are written even when the result is false.
bool TabToolValues(const TToolRec& tool, const TTabSettings& s, float& length, float& top) {
  length = s.Width + 2 * tool.TipRadius;
  top = tool.PlungeDepth - s.Height;
  return tool.Station != 0 && tool.PlungeDepth >= s.Height && tool.TipRadius >= 0.01f;
}

// Adds up the drawn edges in the plane only; depth changes do not count and records of other ops
// are stepped over. A tab length of 4 needs more than 20 of contour. Both tests are made before
// returning, so a short open contour brings both warnings.
bool CheckTabContour(const std::vector<TElementRec>& c, float tabLength) {
  double length = 0;
  const TElementRec* last = c.empty() ? nullptr : &c.front();
  for (size_t i = 1; i < c.size(); ++i) {
    if (c[i].Op != kOpDraw && c[i].Op != kOpDraw3D) continue;
    length += std::hypot(double(c[i].X) - last->X, double(c[i].Y) - last->Y);
    last = &c[i];
  }
  const bool longEnough = 5.0 * tabLength < length;
  const bool closed = c.size() >= 2 && SameVertex(c.front(), c.back());
  if (!longEnough) ShowWarning(GetText(kTextTooShort, -39));
  if (!closed) ShowWarning(GetText(kTextNotClosed, -39));
  return longEnough && closed;
}

bool TabFootPoint(const TElementRec& p1, const TElementRec& p2, const TProfilePointRec& click,
                  TElementRec& foot) {
  const double dx = double(p2.X) - p1.X, dy = double(p2.Y) - p1.Y;
  const double l2 = dx * dx + dy * dy;
  if (!(l2 > 0)) return false;
  // h is the position of the click's projection along the segment, 0 at P1 and 1 at P2. With P1
  // (0,0), P2 (10,0) and a click at (3,4) it is 30/100 = 0.3, so the foot is (3,0); a click at
  // (12,1) gives 1.2 and is held to P2.
  const double h = ((double(click.X) - p1.X) * dx + (double(click.Y) - p1.Y) * dy) / l2;
  if (h > 1)
    foot = TElementRec{kOpDraw, p2.X, p2.Y, 0};
  else if (h < 0)
    foot = TElementRec{kOpDraw, p1.X, p1.Y, 0};
  else
    foot = TElementRec{kOpDraw, float(p1.X + h * dx), float(p1.Y + h * dy), 0};
  return true;
}

// --- The four ways --------------------------------------------------------------------------

std::vector<TElementRec> TabBeforePickedPoint(const std::vector<TElementRec>& c, int32_t index,
                                              const TElementRec& foot, float depth, float top,
                                              float length, bool& hadTab) {
  // Turns the closed contour round so that it starts and ends at the foot, which puts the picked
  // place into the tail that RaiseTail lifts. index is the end record of the picked edge. Record 0
  // is left out because it repeats the last one: five records with index 2 give foot, 2, 3, 4, 1,
  // foot. The contour must not be empty.
  std::vector<TElementRec> out;
  out.push_back({kOpMove, foot.X, foot.Y, 0});
  const int32_t n = int32_t(c.size());
  const int32_t i = std::max(index, int32_t(1));
  auto copy = [&](const TElementRec& r) {
    TElementRec x = r;
    if (x.Z < 0) x.Z = 0;
    out.push_back(x);
  };
  for (int32_t k = i; k < n; ++k) copy(c[size_t(k)]);
  // The old end now lies inside the path. If it was raised, as by an earlier tab, a plain record
  // at the same point ends the raised stretch there. At depth 5 an end at 4.8 gets this record;
  // one at 5 does not.
  const TElementRec& lastOf = c[size_t(n - 1)];
  if (n > i && lastOf.Op == kOpDraw3D && lastOf.Z < depth - 0.001f)
    out.push_back({kOpDraw, lastOf.X, lastOf.Y, 0});
  for (int32_t k = 1; k < i; ++k) copy(c[size_t(k)]);
  out.push_back({kOpDraw, foot.X, foot.Y, 0});
  return RaiseTail(out, top, length, hadTab);
}

std::vector<TElementRec> TabAtContourEnd(const std::vector<TElementRec>& c, float top, float length,
                                         bool& hadTab) {
  // Start and direction stay, so on a closed contour the tab lies just before the start point.
  // Op-12 records keep their depth, while plain ones have Z cleared.
  std::vector<TElementRec> out = c;
  for (TElementRec& r : out)
    if (r.Op == kOpDraw) r.Z = 0;
  return RaiseTail(out, top, length, hadTab);
}

std::vector<TElementRec> TabsOnAllRecords(const std::vector<TElementRec>& layer, bool toolpathLayer,
                                          const TTabSettings& s, const TToolRec& currentTool) {
  std::vector<TElementRec> out;
  std::vector<TElementRec> contour;
  TToolRec inUse{};
  InitToolRec(inUse, 0);
  float length = 0, top = 0;
  bool usable = false;
  if (!toolpathLayer) usable = TabToolValues(currentTool, s, length, top);
  int64_t blockStart = -1;  // the op-1 record of the block being written
  // Raises and writes out the collected contour. On a toolpath layer the tool can change from
  // block to block, so its values are worked out again for each contour; on a drawing layer they
  // were fixed before the loop. With an unsuitable tool, or a lone move, the contour is passed on
  // without a tab.
  auto finish = [&] {
    if (contour.empty()) return;
    if (toolpathLayer) {
      CheckTabTool(inUse, s.Height);
      usable = TabToolValues(inUse, s, length, top);
    }
    bool hadTab = false;
    if (usable && contour.size() >= 2) contour = RaiseTail(contour, top, length, hadTab);
    out.insert(out.end(), contour.begin(), contour.end());
    contour.clear();
  };
  for (const TElementRec& r : layer) {
    if (r.Op == kOpMove) {
      finish();
      contour.push_back(r);
    } else if (!contour.empty() && r.Op == kOpDraw) {
      contour.push_back({kOpDraw, r.X, r.Y, 0});
    } else if (!contour.empty() && r.Op == kOpDraw3D) {
      contour.push_back(r);
    } else if (r.Op == kOpBlockEnd) {
      // The contour has to be written before the block's end record, or its records would land
      // behind the block.
      finish();
      out.push_back(r);
      // The block's count follows its new length.
      if (blockStart >= 0) {
        // The count runs from the box record to the end record, both included: a block starting at
        // index 10 whose end is at index 34 gets 35 - 10 = 25.
        SetElementRecRawZ(out[size_t(blockStart)], int32_t(out.size() - size_t(blockStart)));
        blockStart = -1;
      }
    } else {
      if (r.Op >= kOpToolFirst && r.Op <= kOpToolLast) ReadToolFromHeader(r, inUse);
      // The position is taken in the output, not in the layer, because earlier contours may have
      // changed length by then.
      if (r.Op == kOpBoxMin && toolpathLayer) blockStart = int64_t(out.size());
      out.push_back(r);
    }
  }
  // The last contour has no move or block end behind it to flush it on a drawing layer; without
  // this call it would be lost.
  finish();
  return out;
}

namespace {

// The point at `rest` from a toward b.
TElementRec Along(const TElementRec& a, const TElementRec& b, double rest) {
  const double d = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
  // Two points in the same place give t = 0 and so the point a itself, instead of a division by
  // zero.
  const double t = d > 0 ? rest / d : 0;
  return TElementRec{kOpDraw, float(a.X + t * (double(b.X) - a.X)),
                     float(a.Y + t * (double(b.Y) - a.Y)), 0};
}

}  // namespace

std::vector<TElementRec> TabMarkerStrip(const std::vector<TElementRec>& c, int32_t index,
                                        const TElementRec& foot, const TToolRec& tool,
                                        const TTabSettings& s) {
  // Walks half a tab length each way from the foot, offsets that stretch twice to the same side
  // and joins the two offsets into a closed outline. The result is empty for fewer than three
  // records or when an offset yields nothing.
  const int32_t n = int32_t(c.size());
  if (n < 3) return {};
  const int32_t i = std::clamp(index, int32_t(1), n - 1);
  const double half = (s.Width + 2 * tool.TipRadius) / 2;
  // Back from F through i - 1, i - 2, ... (after 1 on at N - 1).
  std::vector<TElementRec> backward;
  TElementRec at = foot;
  double walked = 0;
  int32_t k = i - 1;
  TElementRec a = foot;
  // Each vertex nearer than half is kept and the walk goes on along the next edge. With half = 2
  // and the first vertex 1.5 away, the end lies 0.5 beyond that vertex. The guard stops after
  // about two rounds, so a contour without enough length cannot loop forever.
  for (int32_t guard = 0; guard < 2 * n; ++guard) {
    const TElementRec& p = c[size_t(k)];
    const double d = std::hypot(double(p.X) - at.X, double(p.Y) - at.Y);
    if (walked + d >= half) {
      a = Along(at, p, half - walked);
      break;
    }
    walked += d;
    at = p;
    backward.push_back({kOpDraw, p.X, p.Y, 0});
    a = at;
    k = k > 1 ? k - 1 : n - 1;
  }
  std::vector<TElementRec> forward;
  at = foot;
  walked = 0;
  k = i;
  TElementRec b = foot;
  for (int32_t guard = 0; guard < 2 * n; ++guard) {
    const TElementRec& p = c[size_t(k)];
    const double d = std::hypot(double(p.X) - at.X, double(p.Y) - at.Y);
    if (walked + d >= half) {
      b = Along(at, p, half - walked);
      break;
    }
    walked += d;
    at = p;
    forward.push_back({kOpDraw, p.X, p.Y, 0});
    b = at;
    // After the last record the walk continues at 1, not 0, since on a closed contour both ends
    // are the same point.
    k = k < n - 1 ? k + 1 : 1;
  }
  std::vector<TElementRec> stretch;
  stretch.push_back({kOpMove, a.X, a.Y, 0});
  // The backward vertices were collected going away from the foot, so they are reversed to make
  // one run from a over the foot to b.
  for (auto it = backward.rbegin(); it != backward.rend(); ++it) stretch.push_back(*it);
  stretch.push_back({kOpDraw, foot.X, foot.Y, 0});
  stretch.insert(stretch.end(), forward.begin(), forward.end());
  stretch.push_back({kOpDraw, b.X, b.Y, 0});
  SaveRecordList(kStripFile, stretch);
  SetColorMode(platform::kRop2CopyPen, 12);
  for (const TElementRec& r : stretch) DrawElementSimple(r);
  // WriteTabMarker: the cut width on the side, twice, 0.02 apart.
  const double flank = double(tool.FlankAngle) * std::numbers::pi / 180;
  // The tool's width at the tab top: the flank widens the tip on each side by tan(angle) times the
  // depth there. Tip radius 0.1, 45 degrees, plunge depth 1.2 and height 0.2 give (1 + 0.1) * 2 =
  // 2.2; a flank of 0 gives just the tip diameter.
  const float w = float((std::tan(flank) * (tool.PlungeDepth - s.Height) + tool.TipRadius) * 2);
  const TElementArray source = ArrayOf(stretch);
  TElementArray first, second;
  OffsetInFiveSteps(source, first, 1, -w);
  OffsetInFiveSteps(source, second, 1, -w - 0.02f);
  // WriteStripOutline: the first offset forward, the second backward, closed.
  const std::vector<TElementRec> f1 = RecordsOf(first), f2 = RecordsOf(second);
  std::vector<TElementRec> out;
  if (f1.empty() || f2.empty()) return out;
  out = f1;
  // The strip is appended behind the contour, so it must begin with a move or it would be joined
  // to the contour's last point.
  out.front().Op = kOpMove;
  for (auto it = f2.rbegin(); it != f2.rend(); ++it) out.push_back({kOpDraw, it->X, it->Y, 0});
  out.push_back({kOpDraw, f1.front().X, f1.front().Y, 0});
  return out;
}

// --- The command -----------------------------------------------------------------------------

void HoldingTabsCommand(uint8_t variant) {
  std::string layer;
  CurrentLayerFileName(layer);
  ReturnSelectionTo(layer);
  // A selection the layer could not take back stays selected; the picks
  // would empty it.
  if (SelectionActive) return;
  UpdateCurrentLayerCount();
  if (RecordCountQuiet(layer) == 0) {
    ShowError(42);
    return;
  }
  if (!ClearMoveMarkers(layer, CurrentLayerColour())) return;
  const bool toolpathLayer = HasToolRecords(layer);
  TTabSettings s = ReadTabSettings();
  TToolRec tool{};
  if (toolpathLayer) {
    if (variant == 1 ? !HoldingTabDialog2D(s) : !HoldingTabDialog(s, false, tool)) return;
    if (variant == 1) s.Way = 1;
  } else {
    if (variant == 1) {
      ShowWarning(GetText(3744, -39) + "\r\n" + GetText(3745, -39));
      return;
    }
    GetToolRec(tool, int16_t(CurrentTool));
    CheckTabTool(tool, 0);
    float length = 0, top = 0;
    // The height is tested as 0 because the user has not chosen one yet; this only keeps a tool
    // that can make no tab at all from reaching the dialog.
    if (!TabToolValues(tool, TTabSettings{s.Width, 0, s.Way}, length, top)) return;
    if (!HoldingTabDialog(s, true, tool)) return;
    CheckTabTool(tool, s.Height);
  }
  if (s.Way == 4 && toolpathLayer) s.Way = 1;
  if (s.Way == 3) {
    // Way 3 needs no picks: the layer is loaded, rebuilt and replaced in one go, as one undo step.
    SaveUndo(1);
    const std::vector<TElementRec> all =
        TabsOnAllRecords(LoadRecordList(layer), toolpathLayer, s, tool);
    ReplaceRecordList(layer, all);
    UpdateCurrentLayerCount();
    return;
  }
  bool undoTaken = false;
  while (true) {
    TProfilePointRec point{};
    InputPoint(GetText(32, -39), point);
    if (point.Op != kPointGiven) break;
    // Undo is saved at the first given point only, so one step covers all tabs of this run, and
    // leaving without a point adds none.
    if (!undoTaken) {
      SaveUndo(1);
      undoTaken = true;
    }
    bool picked = false;
    TElementFileHeader header{};
    int32_t blockStart = -1;
    float length = 0, top = 0;
    std::optional<TTakenBlockHold> taken;
    // The hold is made before the block is taken out, and Stand is called only after the block has
    // been returned and closed. The breaks in between leave without it.
    if (toolpathLayer) taken.emplace(layer);
    if (!toolpathLayer) {
      picked = PickContourInto(layer, point);
      TabToolValues(tool, s, length, top);
    } else if (TakePickedBlock(layer, point, header)) {
      // The contour is picked from the taken block's own file, and this must happen before
      // ReturnPickedBlock puts the rest of the block back into the layer.
      picked = PickContourInto(kPickedBlockFile, point);
      ReadToolFromHeaderRecords(header.Records, tool);
      CheckTabTool(tool, s.Height);
      const bool suits = TabToolValues(tool, s, length, top);
      blockStart = ReturnPickedBlock(layer, header);
      if (blockStart < 0) break;
      if (!suits && picked) {
        // The block goes back with its contour unchanged.
        picked = false;
        if (!GiveBackPicked(layer, LoadRecordList(kSelectionFile))) {
          CloseReturnedBlock(layer, header, blockStart);
          break;
        }
      }
    }
    if (picked) {
      std::vector<TElementRec> c = LoadRecordList(kSelectionFile);
      if (toolpathLayer) {
        // A pass of a block: its entry ramp and full depth are the block's.
        DropPassEntryRamp(c);
        FlattenFullDepth(c, tool.PlungeDepth);
        // The pick is measured on the file: it changes whole or not at all.
        if (!ReplaceElementRecords(kSelectionFile, c.data(), c.size())) {
          // The contour is still in the selection file and not in the layer. Marking the selection
          // active and leaving before DropSelection keeps it there.
          SelectionActive = 1;
          CloseReturnedBlock(layer, header, blockStart);
          break;
        }
      }
      const TPickedSegment seg = ReadPickedSegment(c, point);
      TElementRec foot{};
      std::vector<TElementRec> out;
      bool hadTab = false;
      if (CheckTabContour(c, length) && TabFootPoint(seg.P1, seg.P2, point, foot)) {
        switch (s.Way) {
          case 1:
            out = TabBeforePickedPoint(c, seg.Index, foot, tool.PlungeDepth, top, length, hadTab);
            break;
          case 2: out = TabAtContourEnd(c, top, length, hadTab); break;
          default: {
            out = c;  // the contour stays; the strip joins the layer beside it
            const std::vector<TElementRec> strip = TabMarkerStrip(c, seg.Index, foot, tool, s);
            out.insert(out.end(), strip.begin(), strip.end());
            break;
          }
        }
      } else {
        // Without a usable foot, or with a failed contour check, c goes back without a tab; it is
        // out of the layer and has to return in any case.
        out = c;
      }
      const bool given = GiveBackPicked(layer, out);
      if (given) {
        SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
        for (const TElementRec& r : out) DrawElementRecord(r);
      }
      if (blockStart >= 0) CloseReturnedBlock(layer, header, blockStart);
      // When the layer did not take the contour, the loop ends before DropSelection so that the
      // picked records are not thrown away. The block was closed just before, as its header needs
      // that either way.
      if (!given) break;
      if (taken) taken->Stand();
    } else if (blockStart >= 0) {
      // Reached when no contour was hit in the block or its tool did not suit; the block was
      // already returned and still has to be closed.
      CloseReturnedBlock(layer, header, blockStart);
      taken->Stand();
    }
    DropSelection();
    UpdateCurrentLayerCount();
  }
}

}  // namespace zarn
