/*
 * Runs the lead move command: a menu edits the settings, then each click takes a contour into the
 * selection file, checks it, rebuilds it around the clicked foot point and gives it back to the
 * layer. LeadContour chooses between a tangential arc and a ramp, and both branches finish with
 * the same end-feed handling. The steps hand records over through files, the selection file for
 * the contour and a scratch file for the feed reduction, so lists are reloaded after a call that
 * may rewrite them. On a layer with tool records the tool comes from the clicked block, otherwise
 * from the current tool.
 */
#include "toolpaths/lead_moves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>

#include "drawing/drawing_layers.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/header_tools.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "toolpaths/contour_machining.h"
#include "toolpaths/depth_passes.h"
#include "toolpaths/path_end.h"
#include "toolpaths/picked_contours.h"
#include "toolpaths/settings_fields.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/spinners.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr const char* kFeedScratchFile = "VekAR4.TMP";
constexpr uint16_t kTextNotClosed = 1641;
constexpr uint16_t kTextZeroSegment = 2856;

// Compact number text: the decimals given, trailing zeros dropped.
std::string Compact(float value, uint8_t decimals) {
  std::string t;
  RealToText(12, decimals, t, value);
  t.erase(0, t.find_first_not_of(' '));
  // Zeros are stripped only behind a decimal point, so 2.500 becomes 2.5 and 90.000 becomes 90,
  // while 100 written with no decimals keeps its zeros.
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t;
}

}  // namespace

TLeadSettings ReadLeadSettings() {
  const TSectionImage s(0);
  TLeadSettings l;
  l.RampAngle = s.F(67);
  l.ArcAngle = s.F(71);
  l.RadiusFactor = s.F(75);
  l.SideAngle = s.F(81);
  l.Type = s.Get<uint16_t>(134);
  l.Side = s.Get<uint16_t>(136);
  // Stored values outside the known range fall back to type 1 and side 1, so later code can branch
  // on them without checking again.
  if (l.Type < 1 || l.Type > 4) l.Type = 1;
  if (l.Side != 2) l.Side = 1;
  return l;
}

void WriteLeadSettings(const TLeadSettings& l) {
  // The image is loaded first and only these fields are replaced, so the rest of section 0 is
  // written back as it was read.
  TSectionImage s(0);
  s.SetF(67, l.RampAngle);
  s.SetF(71, l.ArcAngle);
  s.SetF(75, l.RadiusFactor);
  s.SetF(81, l.SideAngle);
  s.Set<uint16_t>(134, l.Type);
  s.Set<uint16_t>(136, l.Side);
  s.Write();
}

// The menu is rebuilt after each choice so that texts and colours follow the new values. Choices
// go straight into l, so the caller's copy is changed even on cancel; only the writing to the
// settings waits for OK.
bool LeadMoveMenu(TLeadSettings& l) {
  TMachiningValues v = ReadMachiningValues();
  int16_t menuY = int16_t(MouseY - 32);
  const int16_t menuX = MouseX;
  while (true) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = menuX;
    menu.Y = menuY;
    menu.Title = GetText(2849, -40);
    menu.Selected = 1;
    const uint16_t t = l.Type;
    const std::string side = GetText(1303, -39) + " ";
    const std::pair<std::string, const char*> items[13] = {
        {GetText(2850, -40), "_ANFTANGEIN"},
        {GetText(2851, -40), "_ANFTANGEINAUS"},
        {GetText(2852, -40), "_ANF3DKONTUR"},
        {GetText(2853, -40), "_ANF3DTANG"},
        {side + GetText(2561, -39), "_ANFVONRECHTS"},
        {side + GetText(2560, -39), "_ANFVONLINKS"},
        {GetText(3484, -39) + ":" + Compact(l.ArcAngle, 3) + "\xF8", "BogRAWEW"},
        {GetText(3485, -39) + ":" + Compact(l.RadiusFactor, 3) + "\xF8", "ProjER"},
        {GetText(2854, -39) + ":" + Compact(l.RampAngle, 3) + "\xF8", "SpanEintWi"},
        {GetText(2855, -39) + ":" + Compact(l.SideAngle, 3) + "\xF8", "_ANFTANGWI"},
        {GetText(2881, -39) + ":" + Compact(v.EndFeedPercent, 0) + "%", "_VorschubMind"},
        {GetText(2882, -39) + ":" + Compact(v.EndLength, 3) + "mm", "_AusfahrStre"},
        {GetText(2040, -40), "OK"}};
    // The same 0.01 limit as in FeedReductionOn: below it the end stretch is off. Both rows change
    // colour but still open their spinners, so a length can be entered to turn it on.
    const bool endOn = v.EndLength >= 0.01f;
    const uint8_t colours[13] = {uint8_t(t == 1 ? 0x21 : 0x22),
                                 uint8_t(t == 2 ? 0x21 : 0x22),
                                 uint8_t(t == 3 ? 0x21 : 0x22),
                                 uint8_t(t == 4 ? 0x21 : 0x22),
                                 uint8_t(t == 3        ? 0x43
                                         : l.Side == 1 ? 0x41
                                                       : 0x42),
                                 uint8_t(t == 3        ? 0x43
                                         : l.Side == 2 ? 0x41
                                                       : 0x42),
                                 uint8_t(t <= 2 ? 0x11 : 0x13),
                                 uint8_t(t <= 2 ? 0x11 : 0x13),
                                 uint8_t(t >= 3 ? 0x11 : 0x13),
                                 uint8_t(t == 4 ? 0x11 : 0x13),
                                 uint8_t(endOn ? 0x31 : 0x33),
                                 uint8_t(endOn ? 0x31 : 0x33),
                                 0x51};
    for (size_t i = 0; i < 13; ++i) {
      menu.Items[i + 1] = items[i].first;
      menu.Icons[i + 1] = items[i].second;
      menu.Colours[i + 1] = colours[i];
    }
    RunMenu(menu);
    menuY = menu.Y;
    // The spinner row is counted in 16-pixel text lines from 1: a menu at Y 160 gives row 11. It
    // uses the position after RunMenu, since the menu may have been moved.
    const int16_t row = int16_t(menu.Y / 16 + 1);
    uint8_t exit = 0;
    switch (menu.Selected) {
      case 0: return false;
      case 1:
      case 2:
      case 3:
      case 4: l.Type = uint16_t(menu.Selected); break;
      case 5: l.Side = 1; break;
      case 6: l.Side = 2; break;
      case 7:
        // An arc value belongs to types 1 and 2 only; with another type the choice does nothing
        // and the menu is shown again. The ramp rows below work the same way.
        if (t <= 2) AskRealSpinner(GetText(48, -39), row, l.ArcAngle, 10, 90, 5, exit);
        break;
      case 8:
        if (t <= 2) AskRealSpinner(GetText(958, -39), row, l.RadiusFactor, 0.5f, 5, 0.5f, exit);
        break;
      case 9:
        if (t >= 3) AskRealSpinner(GetText(48, -39), row, l.RampAngle, 5, 85, 5, exit);
        break;
      case 10:
        if (t == 4) AskRealSpinner(GetText(48, -39), row, l.SideAngle, 1, 10, 1, exit);
        break;
      case 11: AskRealSpinner(GetText(2883, -39), row, v.EndFeedPercent, 1, 100, 1, exit); break;
      case 12: AskRealSpinner(GetText(1958, -39), row, v.EndLength, 0, 9999, 1, exit); break;
      case 13: {
        WriteLeadSettings(l);
        // The section is read afresh and only the two end-stretch fields are taken from the edited
        // copy.
        TMachiningValues now = ReadMachiningValues();
        now.EndFeedPercent = v.EndFeedPercent;
        now.EndLength = v.EndLength;
        WriteMachiningValues(now);
        return true;
      }
      default: break;
    }
  }
}

// The tip radius matters only for the arc types, whose radius is a multiple of it; the plunge
// depth and station are required for all types. The negated comparisons also reject a value that
// is not a number.
bool CheckLeadTool(const TToolRec& tool, uint16_t type) {
  const std::string head = GetText(508, -39) + "\r\n";
  if (type <= 2 && !(tool.TipRadius >= 0.1f)) {
    ShowWarning(head + GetText(1032, -39));
    return false;
  }
  if (!(tool.PlungeDepth >= 0.01f)) {
    ShowWarning(head + GetText(978, -39));
    return false;
  }
  if (tool.Station == 0) {
    ShowWarning(head + GetText(1034, -39));
    return false;
  }
  return true;
}

// --- The new contour -----------------------------------------------------------------------

std::vector<TElementRec> LeadArc(const TElementRec& q, const TElementRec& f, const TElementRec& c,
                                 float arcAngleDegrees, bool into) {
  std::vector<TElementRec> out;
  const double r = std::hypot(double(f.X) - c.X, double(f.Y) - c.Y);
  // A zero radius, as from a tool without a tip radius, has no angles to work with; the empty
  // result tells the caller there is no arc.
  if (!(r > 0)) return out;
  const double aF = std::atan2(double(f.Y) - c.Y, double(f.X) - c.X);
  const double aQ = std::atan2(double(q.Y) - c.Y, double(q.X) - c.X);
  // Only the sign of this angle is used: q tells which way round the centre the arc lies, while
  // its length comes from the arc angle. The remainder keeps the difference within half a turn, so
  // from 170 to -170 degrees it is +20 and not -340.
  double turn = std::remainder(aQ - aF, 2 * std::numbers::pi);
  const double sweep = (turn < 0 ? -1.0 : 1.0) * double(arcAngleDegrees) * kDegree;
  std::vector<TElementRec> buffer(kCurvePointsMax);
  int32_t count = 0;
  if (into) {
    // The entry arc is run backwards from F to find its start, then swept the opposite way so that
    // it ends in F. With C (0,0), F (3,0), q (0,-3) and 90 degrees, the sweep is -90, the start is
    // (0,-3) and the points turn +90 to F.
    const double a0 = aF + sweep;
    const TElementRec start{kOpMove, float(c.X + r * std::cos(a0)), float(c.Y + r * std::sin(a0)),
                            0.0f};
    AppendArcPointsLong(start.X, start.Y, 0.0f, float(r), float(r), float(a0), float(-sweep),
                        buffer, count);
    // Tested before the move is stored, so a failed arc leaves the list empty instead of holding a
    // lone move.
    if (count < 2) return out;
    out.push_back(start);
  } else {
    AppendArcPointsLong(f.X, f.Y, 0.0f, float(r), float(r), float(aF), float(sweep), buffer, count);
    if (count < 2) return out;
  }
  out.insert(out.end(), buffer.begin(), buffer.begin() + count);
  return out;
}

namespace {

// Used for both the reduction and the restore record, so the two appear under the same conditions.
// A percentage above 99 counts as no reduction.
bool FeedReductionOn(const TToolRec& tool, const TMachiningValues& v) {
  return tool.FeedXY >= 0.01f && v.EndLength >= 0.01f && v.EndFeedPercent <= 99.0f;
}

// The reduced-feed record the end-stretch length before the last record.
std::vector<TElementRec> ApplyLeadFeedReduction(const std::vector<TElementRec>& contour,
                                                const TToolRec& tool) {
  if (!FeedReductionOn(tool, ReadMachiningValues())) return contour;
  SaveRecordList(kFeedScratchFile, contour);
  // The NC writer reads this Z as the clearance height.
  const float clearance = tool.ClearanceHeight;
  // The clearance passes through the integer parameter as its raw float bits, not as a rounded
  // number: 5.0 travels as 0x40A00000. A plain conversion would give a wrong height when the bits
  // are read as a float again.
  ReduceFeedAtPathEnd(kFeedScratchFile, std::bit_cast<int32_t>(clearance), tool.PlungeDepth,
                      tool.FeedXY, tool.TipRadius);
  std::vector<TElementRec> out = LoadRecordList(kFeedScratchFile);
  CreateEmptyFileQuiet(kFeedScratchFile);
  // If nothing can be loaded back, the contour is kept without its reduction rather than lost.
  return out.empty() ? contour : out;
}

void WriteFeedRestoreRecord(std::vector<TElementRec>& out, const TToolRec& tool) {
  if (!FeedReductionOn(tool, ReadMachiningValues())) return;
  // This record carries no position: X holds the feed, Y the plunge depth and Z the clearance
  // height.
  out.push_back(
      TElementRec{uint8_t(kOpToolFirst + 6), tool.FeedXY, tool.PlungeDepth, tool.ClearanceHeight});
}

// Records i .. N - 1, then 1 .. i - 1 of the contour (record 0, the start,
// is left out), as op 10 with Z 0.
std::vector<TElementRec> FromIndexAround(const std::vector<TElementRec>& c, int32_t i) {
  // Record 0 repeats the last point of a closed contour, so leaving it out avoids a double point
  // at the seam. With records 0 to 4 and i = 3 the order is 3, 4, 1, 2; i = 0 gives the same as i
  // = 1.
  std::vector<TElementRec> out;
  const int32_t n = int32_t(c.size());
  for (int32_t k = std::max(i, 1); k < n; ++k)
    out.push_back({kOpDraw, c[size_t(k)].X, c[size_t(k)].Y, 0});
  for (int32_t k = 1; k < i; ++k) out.push_back({kOpDraw, c[size_t(k)].X, c[size_t(k)].Y, 0});
  return out;
}

std::vector<TElementRec> TangentialLead(const TLeadPick& pick, const TLeadSettings& s,
                                        const TToolRec& tool, bool leadOut) {
  // The sign of R selects the side. Because it enters both normals below, the centre changes sides
  // while Q stays behind F in the direction of travel, so the arc meets the segment tangentially
  // on either side.
  const float R = s.RadiusFactor * tool.TipRadius * (s.Side == 2 ? -1.0f : 1.0f);
  const TElementRec& F = pick.Foot;
  const int32_t i = pick.Index;
  // The segment runs from record a - 1 to a; an index of 0 is raised to 1 so that the first
  // segment is used. The index must be below the record count.
  const size_t a = size_t(std::max(i, 1));
  const TElementRec& p1 = pick.Contour[a - 1];
  const TElementRec& p2 = pick.Contour[a];
  float nx = 0, ny = 0;
  NormalVector(p1.X, p1.Y, p2.X, p2.Y, -R, nx, ny);
  const TElementRec C{kOpDraw, F.X + nx, F.Y + ny, 0};
  NormalVector(C.X, C.Y, F.X, F.Y, R, nx, ny);
  const TElementRec Q{kOpDraw, C.X + nx, C.Y + ny, 0};
  std::vector<TElementRec> out = LeadArc(Q, F, C, s.ArcAngle, true);
  // Without its arc the contour still begins with a move, at the foot.
  if (out.empty()) out.push_back({kOpMove, F.X, F.Y, 0});
  std::vector<TElementRec> contour = FromIndexAround(pick.Contour, i);
  contour.push_back({kOpDraw, F.X, F.Y, 0});
  // Done before the arcs are joined on, so the stretch is measured back from F along the contour
  // and a lead-out arc does not use up part of it.
  contour = ApplyLeadFeedReduction(contour, tool);
  out.insert(out.end(), contour.begin(), contour.end());
  if (leadOut) {
    // Q mirrored through the centre lies ahead of F in the direction of travel, so the exit arc
    // leaves along the same tangent as the entry.
    const TElementRec Q2{kOpDraw, 2 * C.X - Q.X, 2 * C.Y - Q.Y, 0};
    const std::vector<TElementRec> arc = LeadArc(Q2, F, C, s.ArcAngle, false);
    out.insert(out.end(), arc.begin(), arc.end());
  }
  // Comes last, behind a lead-out arc, so the normal feed returns only once the whole path is
  // done.
  WriteFeedRestoreRecord(out, tool);
  return out;
}

std::vector<TElementRec> RampLead(const TLeadPick& pick, const TLeadSettings& s,
                                  const TToolRec& tool, bool sideAngle) {
  const TElementRec& F = pick.Foot;
  std::vector<TElementRec> A;
  A.push_back({kOpMove, F.X, F.Y, 0});
  std::vector<TElementRec> around = FromIndexAround(pick.Contour, pick.Index);
  // Only for an index of 1 or more is the first record of the list really record i; for index 0 it
  // is record 1 and stays a plain draw.
  if (!around.empty() && pick.Index >= 1 && size_t(pick.Index) < pick.Contour.size())
    around.front() = pick.Contour[size_t(pick.Index)];  // record i keeps its op and depth
  A.insert(A.end(), around.begin(), around.end());
  A.push_back({kOpDraw, F.X, F.Y, 0});
  const float depth = tool.PlungeDepth;
  // The run needed to come down by the plunge depth at the ramp angle: depth 5 at 30 degrees gives
  // tan(60) x 5 = 8.66.
  const float L = float(std::tan((90.0 - s.RampAngle) * kDegree) * depth);
  float w = 0;
  if (sideAngle) {
    // The sideways offset grows with twice the ramp length: 1 degree and a length of 8.66 give
    // about 0.30. Its sign selects the side, and a straight ramp keeps 0.
    w = float(std::tan(s.SideAngle * kDegree) * L * 2);
    if (s.Side == 1) w = -w;
  }
  std::vector<TElementRec> out = RampIn(A.data(), int32_t(A.size()), true, w, depth, L, depth);
  // The ramp is drawn here in its own colour, so building a contour of type 3 or 4 also changes
  // the screen.
  SetColorMode(platform::kRop2CopyPen, 12);
  for (const TElementRec& r : out) DrawElementSimple(r);
  // The contour's own move is skipped, because the ramp leads into F and a second move would break
  // the path there.
  out.insert(out.end(), A.begin() + 1, A.end());
  out = ApplyLeadFeedReduction(out, tool);
  WriteFeedRestoreRecord(out, tool);
  return out;
}

}  // namespace

std::vector<TElementRec> LeadContour(const TLeadPick& pick, const TLeadSettings& s,
                                     const TToolRec& tool) {
  // Fewer than two records hold no segment to take a direction from.
  if (pick.Contour.size() < 2) return {};
  if (s.Type >= 3) return RampLead(pick, s, tool, s.Type == 4);
  return TangentialLead(pick, s, tool, s.Type == 2);
}

// --- The command ---------------------------------------------------------------------------

namespace {

bool ContoursClosed(const std::vector<TElementRec>& r) {
  // Every contour of the pick ends where it began.
  size_t start = 0;
  for (size_t k = 1; k <= r.size(); ++k) {
    // The loop runs one past the end so that the last contour is checked too; the size test must
    // come first to keep r[k] within the list. A contour of one record counts as not closed.
    if (k == r.size() || r[k].Op == kOpMove) {
      if (k - start < 2 || !SameVertex(r[start], r[k - 1])) return false;
      start = k;
    }
  }
  return !r.empty() && r.front().Op == kOpMove;
}

// The picked contour's checks and its foot point; false after the warning.
bool PrepareLeadContour(TLeadPick& pick, const TProfilePointRec& point) {
  pick.Contour = LoadRecordList(kSelectionFile);
  // The pick is measured on the file: it changes whole or not at all.
  if (DropPassEntryRamp(pick.Contour) &&
      !ReplaceElementRecords(kSelectionFile, pick.Contour.data(), pick.Contour.size()))
    return false;
  if (!ContoursClosed(pick.Contour)) {
    ShowWarning(GetText(kTextNotClosed, -39));
    return false;
  }
  if (!AskRemoveMachiningData(kSelectionFile, 12, 6)) return false;
  // Reloaded because removing machining data may have changed the file. The index and foot point
  // must be measured on this list, since LeadContour indexes into it.
  pick.Contour = LoadRecordList(kSelectionFile);
  const TPickedSegment seg = ReadPickedSegment(pick.Contour, point);
  pick.Index = seg.Index;
  float x = 0, y = 0;
  // A segment whose ends coincide has no direction, so neither a foot point nor a normal could be
  // derived from it.
  if (!NearestPointOnSegment(seg.P1, seg.P2, point.X, point.Y, x, y) ||
      SameVertex(seg.P1, seg.P2)) {
    ShowWarning(GetText(kTextZeroSegment, -39));
    return false;
  }
  pick.Foot = TElementRec{kOpDraw, x, y, 0};
  return true;
}

}  // namespace

void LeadMovesCommand() {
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
  // Decides where the tool comes from: here each clicked block brings its own, so the check before
  // the first click is made only for other layers.
  const bool toolpathLayer = HasToolRecords(layer);
  TLeadSettings s = ReadLeadSettings();
  if (!LeadMoveMenu(s)) return;
  const uint8_t keepMode = CursorMode;
  const uint16_t keepRadius = ToolRadiusPx;
  CursorMode = kCursorCrosshair;
  TToolRec tool{};
  if (!toolpathLayer) {
    GetToolRec(tool, int16_t(CurrentTool));
    if (!CheckLeadTool(tool, s.Type)) {
      CursorMode = keepMode;
      return;
    }
    // Shows the lead radius at the cursor: factor 2, tip radius 1.5 and 10 pixels per unit give 30
    // pixels.
    if (s.Type <= 2)
      ToolRadiusPx = uint16_t(std::lround(std::fabs(s.RadiusFactor * tool.TipRadius) * ScaleX));
  }
  bool undoTaken = false;
  while (true) {
    TProfilePointRec point{};
    InputPoint(GetText(32, -39), point);
    if (point.Op != kPointGiven) break;
    // Saved once, at the first click, so the undo state predates all the changes of this command
    // and none is taken when the user leaves without clicking.
    if (!undoTaken) {
      SaveUndo(1);
      undoTaken = true;
    }
    bool picked = false;
    TElementFileHeader header{};
    int32_t blockStart = -1;
    std::optional<TTakenBlockHold> taken;
    if (toolpathLayer) taken.emplace(layer);
    if (!toolpathLayer) {
      picked = PickContourInto(layer, point);
    } else if (TakePickedBlock(layer, point, header)) {
      picked = PickContourInto(kPickedBlockFile, point);
      ReadToolFromHeaderRecords(header.Records, tool);
      CheckLeadTool(tool, s.Type);
      blockStart = ReturnPickedBlock(layer, header);
      if (blockStart < 0) break;
    }
    bool given = true;
    if (picked) {
      TLeadPick pick;
      if (PrepareLeadContour(pick, point)) {
        std::vector<TElementRec> out = LeadContour(pick, s, tool);
        given = GiveBackPicked(layer, out);
        if (given) {
          SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
          for (const TElementRec& r : out) DrawElementRecord(r);
        }
      } else {
        // A contour that failed its checks goes back as the selection file now holds it, without a
        // lead.
        given = GiveBackPicked(layer, LoadRecordList(kSelectionFile));
      }
    }
    // The rewritten block is closed again with its count and box.
    if (blockStart >= 0) CloseReturnedBlock(layer, header, blockStart);
    // Leaving here skips both Stand and DropSelection, so the picked records stay in the selection
    // when the layer did not accept them.
    if (!given) break;
    if (taken) taken->Stand();
    DropSelection();
    UpdateCurrentLayerCount();
  }
  // Each way out of the loop ends here, so the cursor's radius and mode are restored after a
  // failure too.
  ToolRadiusPx = keepRadius;
  CursorMode = keepMode;
}

}  // namespace zarn
