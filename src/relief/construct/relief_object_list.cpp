/*
 * Lists the relief objects of the layer in file order and acts on the one chosen: re-edit,
 * reorder, delete, copy or a new outline. ReliefObjectList runs the window and returns a choice
 * with the record position of the object's move-to, and ReliefObjectListCommand carries it out.
 * That position holds until the layer file is rewritten, so the order editor follows it through
 * its changes. The key, wheel and row handlers change the list state, and the window loop redraws
 * once the index has moved. Reordering, release and replacement keep a whole copy first and rename
 * it back when a write fails.
 */
#include "relief/construct/relief_object_list.h"

#include <algorithm>
#include <cmath>

#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "machining/surface_properties.h"
#include "machining/texture_properties.h"
#include "machining/vector_optimisation.h"
#include "platform/window.h"
#include "relief/construct/free_contours_copy.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_object_commands.h"
#include "relief/construct/relief_recompute.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/files/restore_copies.h"
#include "relief/model/raster/relief_command_support.h"
#include "shell/menu_file.h"
#include "toolpaths/contour_order.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int32_t kMinLayerBytes = 26;
constexpr uint16_t kNothingText = 42;
constexpr uint16_t kWriteErrorText = 8;
constexpr int16_t kListCaption = 2327;
constexpr int16_t kOrderTitle = 7002;
constexpr int16_t kNumberText = 845;
constexpr int16_t kNoObjectHereText = 9695;
constexpr size_t kOrderAccept = 7;     // the order editor's accept entry
constexpr uint8_t kMenuGreyed = 3;     // menu colour code of a greyed entry
constexpr int16_t kHighlightColour = 12;
constexpr int16_t kOutlineColour = 13;
constexpr int16_t kFreeContourColour = 11;
constexpr uint8_t kReliefView = 7;
constexpr int32_t kWindowWidth = 192, kWindowHeight = 351;
// Eight rows stand above and eight below the selected one: 17 rows of 16 make 272 pixels, which is
// what LayOut leaves for the list in a window of 351.
constexpr int32_t kRowHeight = 16, kHalfRows = 8;
constexpr uint32_t kButtonRGB = 0xFFDCDC;  // red 220, green 220, blue 255
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr size_t kSummaryLength = 50;
constexpr uint8_t kKeyEnter = 13, kKeyEsc = 27;
constexpr uint8_t kScanF9 = 67, kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanEnd = 79,
                  kScanDown = 80, kScanPgDn = 81;
constexpr int16_t kHelpCommand = 1734;

bool LayerTooSmall() {
  if (GetFileSizeQuiet(ReliefDrawingLayerFile) >= kMinLayerBytes) return false;
  ShowError(kNothingText);
  return true;
}

// A move-to at Z -1000 or lower counts, whether or not its number has a relief kind; without one,
// its row in the list shows the number but no picture or text.
bool IsObjectMove(const TElementRec& r) { return r.Op == kOpMove && r.Z <= -1000.0f; }

// The end (exclusive) of the outline that starts at position.
size_t OutlineEnd(const std::vector<TElementRec>& records, size_t position) {
  // Begins one past the start, so the contour's own move-to does not end it. In 12 records with
  // move-tos at 0, 4 and 9, the contour at 4 ends at 9 and the one at 9 ends at 12.
  size_t k = position + 1;
  while (k < records.size() && records[k].Op != kOpMove) ++k;
  return std::min(k, records.size());
}

// The record positions of every contour start (every move-to).
std::vector<size_t> ContourStarts(const std::vector<TElementRec>& records) {
  std::vector<size_t> starts;
  for (size_t k = 0; k < records.size(); ++k)
    if (records[k].Op == kOpMove) starts.push_back(k);
  return starts;
}

// Counts the tagged starts before position, which is the 0-based list index of the object starting
// there. With objects at 0, 4 and 9, position 9 gives 2.
int32_t ObjectsBefore(const std::vector<TElementRec>& records, size_t position) {
  int32_t n = 0;
  for (size_t k = 0; k < position && k < records.size(); ++k)
    if (IsObjectMove(records[k])) ++n;
  return n;
}

// The leading blank separates values that ReliefObjectSummary strings together. Zeros are cut
// behind a decimal point and nowhere else: 2.500 becomes 2.5, 3.000 loses its point too and
// becomes 3, and a text of 100 stays.
std::string Number(double value) {
  // Keeps a tiny negative value from showing as a minus sign before zeros.
  if (std::fabs(value) < 0.001) return " 0";
  std::string s;
  RealToText(0, 3, s, float(value));
  while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
    const bool point = s.back() == '.';
    s.pop_back();
    if (point) break;
  }
  return " " + s;
}

// Cuts the folder at the last slash, backslash or colon and the extension at the last dot:
// dir/leaf.v1.dat gives leaf.v1. A dot in first place starts no extension.
std::string FileTitle(const std::string& path) {
  std::string name = path;
  const size_t slash = name.find_last_of("/\\:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

std::string CommandNameText(int16_t code) {
  std::string s = CommandName(code);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const char* ModePicture(uint8_t mode) {
  // Bit 128 outranks the mode below it: 129 shows as inactive, not as mode 1. A mode without a
  // picture gives an empty name, which DrawRows passes over.
  if ((mode & 128) != 0) return "_RELINACTIV";
  switch (mode) {
    case 0: return "RelCopy";
    case 1: return "RelOR";
    case 2: return "RelAND";
    case 4: return "RelADD";
    case 5: return "RelSUB";
    case 6: return "SpiegelnZ";
    case 7: return "SkalierungZ";
    case 8: return "_RELMINOR";
    case 20: return "_RelANDClr";
    default: return "";
  }
}

const char* InterpolationPicture(int32_t kind) {
  switch (kind) {
    case 0: return "RelLLin";
    case 1: return "RelLParab";
    case 2: return "RelLCUBIC";
    default: return "";
  }
}

std::string ShapePointWord(int16_t shape) {
  // Ball point, surf point, cone, star 8, star 3, star 5; any other shape.
  constexpr int16_t kWords[6] = {10405, 10406, 10407, 10408, 10409, 10410};
  return GetText(shape >= 1 && shape <= 6 ? kWords[shape - 1] : 10411, -12);
}

TObjectListRoutines DefaultRoutines() {
  TObjectListRoutines r;
  r.InputPoint = [](const std::string& prompt, TProfilePointRec& point) {
    InputPoint(prompt, point);
    return point.Op == kPointGiven;
  };
  r.AskNumber = [](const std::string& caption, int32_t& value, int32_t min, int32_t max) {
    uint8_t exit = 0;
    AskIntSpinner(caption, 3, value, min, max, 1, exit);
    return exit != 3;
  };
  r.RunMenu = [](TMenuRec& menu) { RunMenu(menu); };
  return r;
}

void CallHelp() {
  // The command code is lent to the help hook and then put back, so the command under way keeps
  // its own.
  const int16_t code = CommandCode;
  CommandCode = kHelpCommand;
  if (HelpHook) HelpHook();
  CommandCode = code;
}

}  // namespace

TObjectListRoutines& ObjectListRoutines() {
  static TObjectListRoutines routines = DefaultRoutines();
  return routines;
}

void ResetObjectListRoutines() { ObjectListRoutines() = DefaultRoutines(); }

// --- Summary ---------------------------------------------------------------------------

TObjectSummary ReliefObjectSummary(float z) {
  // Starts empty and is returned so for a Z without an object number or a number without a relief
  // kind.
  TObjectSummary s;
  const int32_t n = ObjectNumberFromZ(z);
  if (n <= 0) return s;
  const TReliefKindRow* row = ReliefKindOfObject(n);
  if (row == nullptr) return s;
  s.KindPicture = row->Picture;
  int32_t mode = -1;
  std::string text;
  auto values = [&](std::initializer_list<double> vs) {
    for (double v : vs) text += Number(v);
  };
  auto command = [&](int16_t code) { text += " " + CommandNameText(code); };
  // Each case reads the property record in its kind's own layout and takes the few figures or the
  // name that tell objects of one kind apart. A new kind needs a case here, or its row shows the
  // kind picture alone.
  switch (row->Code) {
    case kKindInclinedPlane: {
      TInclinedPlaneProps p;
      ReadInclinedPlaneProperties(n, p);
      mode = p.Mode;
      text = std::string(p.ThreePoint() ? "3P" : "4P") + " " + CommandNameText(1721);
      break;
    }
    case kKindMirrorSurface: { TMirrorSurfaceProps p; ReadMirrorSurfaceProperties(n, p); mode = p.Mode; text = FileTitle(p.Profile); break; }
    case kKindEdgeSurface: { TEdgeSurfaceProps p; ReadEdgeSurfaceProperties(n, p); mode = p.Mode; values({p.Height}); break; }
    case kKindLineProfile: { TLineProfileProps p; ReadLineProfileProperties(n, p); mode = p.Mode; text = FileTitle(p.Profile); break; }
    case kKindLineBlend: {
      TLineBlendProps p;
      ReadLineBlendProperties(n, p);
      mode = p.Mode;
      s.SubPicture = InterpolationPicture(p.Shape);
      values({p.Level});
      command(1725);
      break;
    }
    case kKindReliefInsert: { TReliefInsertProps p; ReadReliefInsertProperties(n, p); mode = p.Mode; text = FileTitle(p.File); break; }
    case kKindEllipseDome: { TEllipseDomeProps p; ReadEllipseDomeProperties(n, p); mode = p.Mode; values({p.Value1, p.Value2, p.Value3}); command(1727); break; }
    case kKindGradient: { TGradientProps p; ReadGradientProperties(n, p); mode = p.Mode; values({p.ReferenceHeight, p.ContourHeight}); break; }
    case kKindContourCylinder: { TContourCylinderProps p; ReadContourCylinderProperties(n, p); mode = p.Mode; text = FileTitle(p.Profile); break; }
    case kKindLineGradient: { TLineGradientProps p; ReadLineGradientProperties(n, p); mode = p.Mode; text = FileTitle(p.Profile0); break; }
    case kKindVaultSurface: {
      TVaultSurfaceProps p;
      ReadVaultSurfaceProperties(n, p);
      mode = p.Mode;
      // Shapes 0 and 2 share a picture, 5 has its own, and other shapes show none.
      if (p.Shape == 0 || p.Shape == 2) s.SubPicture = "RelLParab";
      else if (p.Shape == 5) s.SubPicture = "RelLCUBIC";
      values({p.Height});
      break;
    }
    case kKindLattice: { TLatticeProps p; ReadLatticeProperties(n, p); mode = p.Mode; values({p.Value2, p.Angle}); break; }
    case kKindEngravingLine: { TEngravingLineProps p; ReadEngravingLineProperties(n, p); mode = p.Mode; text = FileTitle(p.Profile); break; }
    case kKindApexCurveSurface: { TApexCurveSurfaceProps p; ReadApexCurveSurfaceProperties(n, p); mode = p.Mode; values({p.Height}); break; }
    case kKindBrick: { TBrickProps p; ReadBrickProperties(n, p); mode = p.Mode; values({p.Value2, p.Value3}); break; }
    case kKindSplineSurface: {
      TSplineSurfaceProps p;
      ReadSplineSurfaceProperties(n, p);
      mode = p.Mode;
      text = std::to_string(p.Value2) + "x" + std::to_string(p.Value3);
      break;
    }
    case kKindSand: { TSandProps p; ReadSandProperties(n, p); mode = p.Mode; values({p.ScatterHeight, p.ScatterDensity}); break; }
    case kKindShapePoint: { TShapePointProps p; ReadShapePointProperties(n, p); mode = p.Mode; text = ShapePointWord(p.Shape); break; }
    case kKindFill: { TFillProps p; ReadFillProperties(n, p); mode = p.Mode; text = FileTitle(p.Profile); break; }
    case kKindStepProfile: { TStepProfileProps p; ReadStepProfileProperties(n, p); mode = p.Mode; values({p.Level}); command(1773); break; }
    case kKindContourRelief: { TContourReliefProps p; ReadContourReliefProperties(n, p); mode = p.Mode; text = FileTitle(p.Profile); break; }
    case kKindLayerInsert: {
      TLayerInsertProps p;
      ReadLayerInsertProperties(n, ReliefDrawingLayer, p);
      mode = p.Mode;
      text = "#" + std::to_string(p.Layer);
      break;
    }
    case kKindEffect3D: { TEffect3DProps p; ReadEffect3DProperties(n, p); mode = p.Mode; values({p.Scale}); command(1805); break; }
    case kKindPolygonRadius: { TPolygonRadiusProps p; ReadPolygonRadiusProperties(n, p); mode = p.Mode; values({p.LowerLimit}); command(1807); break; }
    case kKindDirectionalSurface: { TDirectionalSurfaceProps p; ReadDirectionalSurfaceProperties(n, p); mode = p.Mode; values({p.Angle}); break; }
    case kKindPolylineBlend: {
      TPolylineBlendProps p;
      ReadPolylineBlendProperties(n, p);
      mode = p.Mode;
      s.SubPicture = InterpolationPicture(p.Shape);
      values({p.LowerLimit});
      command(1809);
      break;
    }
    case kKindCord: { TCordProps p; ReadCordProperties(n, p); mode = p.Mode; text = FileTitle(p.Profile); break; }
    case kKindBallSurface: { TBallSurfaceProps p; ReadBallSurfaceProperties(n, p); mode = p.Mode; values({p.Height}); command(1811); break; }
    case kKindLine3D: { TLine3DProps p; ReadLine3DProperties(n, p); mode = p.Mode; values({p.StartHeight, p.EndHeight}); command(1812); break; }
    case kKindChain: { TChainProps p; ReadChainProperties(n, p); mode = p.Mode; values({p.Value1, p.Value2}); break; }
    case kKindPatternFill: { TPatternFillProps p; ReadPatternFillProperties(n, p); mode = p.Mode; values({p.SpacingX, p.SpacingY}); break; }
    case kKindWeave: { TWeaveProps p; ReadWeaveProperties(n, p); mode = p.Mode; values({p.Value7, p.Value8}); break; }
    case kKindSpiralRing: { TSpiralRingProps p; ReadSpiralRingProperties(n, p); mode = p.Mode; values({p.Value4}); break; }
    case kKindHammer: { THammerProps p; ReadHammerProperties(n, p); mode = p.Mode; values({p.Level, p.RadiusX}); break; }
    case kKindZoneWeave: { TZoneWeaveProps p; ReadZoneWeaveProperties(n, p); mode = p.Mode; values({p.Value2}); break; }
    case kKindPatternLine: { TPatternLineProps p; ReadPatternLineProperties(n, p); mode = p.Mode; values({p.Spacing}); break; }
    case kKindGuideCurveSurface: { TGuideCurveSurfaceProps p; ReadGuideCurveSurfaceProperties(n, p); mode = p.Mode; values({p.TargetHeight}); break; }
    default: break;
  }
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  if (text.size() > kSummaryLength) text.resize(kSummaryLength);
  s.Text = text;
  // The range test comes before the cast: -1, meaning no mode was read, would become 255, whose
  // bit 128 would show the object as inactive.
  if (mode >= 0 && mode <= 255) s.ModePicture = ModePicture(uint8_t(mode));
  return s;
}

// --- Outlines in the layer file ----------------------------------------------------------

std::vector<int32_t> ReliefObjectPositions() {
  // Gives record indexes, not object numbers. They go stale when the layer file is rewritten, so
  // they have to be fetched anew after a change.
  const std::vector<TElementRec> records = ReadWholeElementFile(ReliefDrawingLayerFile);
  std::vector<int32_t> out;
  for (size_t k = 0; k < records.size(); ++k)
    if (IsObjectMove(records[k])) out.push_back(int32_t(k));
  return out;
}

void DrawObjectOutline(int32_t position, int16_t colour) {
  if (position < 0 || DrawingState != 2) return;
  const std::vector<TElementRec> records = ReadWholeElementFile(ReliefDrawingLayerFile);
  if (size_t(position) >= records.size()) return;
  const size_t end = OutlineEnd(records, size_t(position));
  SetColorMode(platform::kRop2CopyPen, colour);
  for (size_t k = size_t(position); k < end; ++k) {
    TElementRec r = records[k];
    const int32_t z = int32_t(std::nearbyint(r.Z));
    // Pen-up links turn into moves for the highlight; in other colours the records are drawn as
    // stored.
    if (colour == kHighlightColour && r.Op == kOpDraw && (z == -10000 || z == -10001))
      r.Op = kOpMove;
    DrawElementRecord(r);
  }
  FlushPolylineBuffer();
}

bool CopyObjectOutline(int32_t position, TOutlineCopyHold& held) {
  const std::vector<TElementRec> records = ReadWholeElementFile(ReliefDrawingLayerFile);
  std::vector<TElementRec> outline;
  // A position outside the file leaves the outline empty: an empty selection file is written,
  // SelectionActive becomes 0, and the return value still tells just whether the write succeeded.
  if (position >= 0 && size_t(position) < records.size())
    outline.assign(records.begin() + position,
                   records.begin() + ptrdiff_t(OutlineEnd(records, size_t(position))));
  const bool written = WriteWholeElementFile(kSelectionFile, outline);
  SelectionActive = written && !outline.empty() ? 1 : 0;
  if (SelectionActive != 0) held.Take();
  return written;
}

bool RemoveObjectOutline(int32_t position) {
  std::vector<TElementRec> records = ReadWholeElementFile(ReliefDrawingLayerFile);
  if (position < 0 || size_t(position) >= records.size()) return true;
  records.erase(records.begin() + position,
                records.begin() + ptrdiff_t(OutlineEnd(records, size_t(position))));
  return WriteWholeElementFile(ReliefDrawingLayerFile, records);
}

// Measures the point against the segments ending at draw, 3D draw and op 18 records and remembers
// the move-to their contour began with. If contours start at 0 and 4 and the nearest segment runs
// from 6 to 7, the answer is 4. It is -1 when no segment lies nearer than 10000.
int32_t NearestContourStart(const std::string& file, const TProfilePointRec& point) {
  const std::vector<TElementRec> records = ReadWholeElementFile(file);
  float best = 10000.0f;
  int32_t result = -1, start = -1;
  for (size_t k = 0; k < records.size(); ++k) {
    const TElementRec& r = records[k];
    if (r.Op == kOpMove) {
      start = int32_t(k);
      continue;
    }
    // A segment needs the record before it and a contour start already seen, so records ahead of
    // the first move-to are skipped.
    if ((r.Op != kOpDraw && r.Op != kOpDraw3D && r.Op != 18) || k == 0 || start < 0) continue;
    const TElementRec& a = records[k - 1];
    const float d = ContourSegmentDistance(point.X, point.Y, a.X, a.Y, r.X, r.Y);
    // Strictly nearer wins, so of two equally near contours the earlier in the file is returned.
    if (d < best) {
      best = d;
      result = start;
    }
  }
  return result;
}

// --- The list's events ---------------------------------------------------------------------

void ObjectListKey(TObjectListState& s, uint8_t key, bool extended) {
  // The flag must be tested first, since scan codes share their values with letters: 72 is cursor
  // up when extended and H when not.
  if (!extended) {
    if (key == kKeyEnter) {
      s.Choice = 6;
      s.Exit = 2;
    } else if (key == kKeyEsc) {
      s.Choice = -1;
      s.Exit = 3;
    }
    return;
  }
  switch (key) {
    case kScanHome: s.Index = 0; break;
    case kScanEnd: s.Index = s.Max; break;
    case kScanUp: s.Index = std::max(0, s.Index - 1); break;
    case kScanDown: s.Index = std::min(s.Max, s.Index + 1); break;
    // Moves seven rows and stops at the first object: from 9 to 2, from 5 to 0.
    case kScanPgUp: s.Index = s.Index < 7 ? 0 : s.Index - 7; break;
    case kScanPgDn: s.Index = std::min(s.Max, s.Index + 7); break;
    case kScanF9: CallHelp(); break;
    default: break;
  }
}

void ObjectListWheel(TObjectListState& s, int32_t steps) {
  // One row per event, however large the step count; a positive count goes towards the first
  // object.
  if (steps > 0) s.Index = std::max(0, s.Index - 1);
  else if (steps < 0) s.Index = std::min(s.Max, s.Index + 1);
}

void ObjectListRowPress(TObjectListState& s, int32_t row, uint32_t tick) {
  // The row under the pointer is ignored for a double click: the first press has already scrolled
  // the chosen object to the middle, so the second may land on another row. Unsigned subtraction
  // keeps the span right when the tick counter wraps: 5 minus 0xFFFFFFFB is 10.
  if (s.RowReleased && tick - s.RowReleaseTick <= kDoubleClickMs) {
    s.RowReleased = false;
    s.Choice = 6;
    s.Exit = 2;
    return;
  }
  s.RowReleased = false;
  if (row < -kHalfRows || row > kHalfRows) return;
  // Pressing a blank row beyond the list selects the nearest end: index 2 with row -5 gives 0.
  s.Index = std::clamp(s.Index + row, 0, s.Max);
}

void ObjectListRowRelease(TObjectListState& s, uint32_t tick) {
  // A double click is timed from the release, so a long first press does not use up its time.
  s.RowReleased = true;
  s.RowReleaseTick = tick;
}

// --- The window ------------------------------------------------------------------------------

namespace {

// The values index Elements and set the order in which ClickElement tries them, so kElementCount
// must stay last.
enum TListElement {
  kCaption, kClose, kNumberButton, kNumberBox, kLast, kNext, kPrevious, kFirst, kReEdit,
  kOrder, kDelete, kCopy, kInsert, kList, kHelp, kElementCount
};

// Shared by the list and the order editor's panel. State.Index is an index into Positions, and
// Positions holds record positions in the layer file.
struct TListWindow {
  TWindowRec Window;
  TButtonRec Elements[kElementCount];
  std::vector<int32_t> Positions;
  TObjectListState State;
  int32_t Drawn = -1;  // the index whose outline is drawn highlighted
  TWindowRec Tip;
  int32_t TipElement = -1;
};

struct TBottomButton {
  TListElement element;
  const char* picture;
  int16_t tip;
  int32_t choice;
};
// The last figure must agree with the cases of ReliefObjectListCommand; Enter and the double click
// use 6 as well.
constexpr TBottomButton kBottom[] = {{kReEdit, "RelVTREdit", 7001, 6},
                                     {kOrder, "SortUmkehr", 2120, 7},
                                     {kDelete, "Loeschen", 2014, 8},
                                     {kCopy, "Kopieren_W", 2272, 9},
                                     {kInsert, "Einfuegen", 2273, 10}};

// Derives screen coordinates from the window's corners, so it has to run again after the window
// has moved.
void LayOut(TListWindow& w) {
  const int32_t x1 = w.Window.X1, x2 = w.Window.X2, y1 = w.Window.Y1, y2 = w.Window.Y2;
  auto set = [&](TListElement e, int32_t a, int32_t b, int32_t c, int32_t d) {
    w.Elements[e] = ActiveButton(a, b, c, d);
  };
  set(kCaption, x1, y1, x2 - 49, y1 + 21);
  set(kClose, x2 - 22, y1, x2, y1 + 21);
  set(kHelp, x2 - 45, y1, x2 - 23, y1 + 21);
  set(kNumberButton, x1 + 4, y1 + 25, x1 + 25, y1 + 46);
  set(kNumberBox, x1 + 27, y1 + 25, x1 + 92, y1 + 46);
  set(kLast, x2 - 25, y1 + 25, x2 - 4, y1 + 46);
  set(kNext, x2 - 48, y1 + 25, x2 - 27, y1 + 46);
  set(kPrevious, x2 - 71, y1 + 25, x2 - 50, y1 + 46);
  set(kFirst, x2 - 94, y1 + 25, x2 - 73, y1 + 46);
  // Five buttons of 36 pixels at a step of 37 take x1 + 4 to x1 + 187, which leaves 4 pixels free
  // on the right in a window of 192.
  int32_t bx = x1 + 4;
  for (const TBottomButton& b : kBottom) {
    set(b.element, bx, y2 - 26, bx + 35, y2 - 4);
    bx += 37;
  }
  set(kList, x1 + 2, y1 + 50, x2 - 2, y2 - 29);
}

// Drawing and hit test both start from this line; if they differed, a press would choose the wrong
// row.
int32_t ListTop(const TListWindow& w) { return w.Elements[kList].Y1 + 1; }

// The selected object stays on the tinted bar in the middle and the list moves past it; rows
// before the first and after the last object stay white.
void DrawRows(TListWindow& w) {
  const TButtonRec& list = w.Elements[kList];
  FillBarRGB(list.X1, list.Y1, list.X2, list.Y2, 0xFFFFFF);
  const int32_t middle = ListTop(w) + kHalfRows * kRowHeight;
  FillBarRGB(list.X1, middle, list.X2, middle + kRowHeight - 1, 0xFFE0C0);
  SetTransparentText(true);
  const std::vector<TElementRec> records = ReadWholeElementFile(ReliefDrawingLayerFile);
  for (int32_t r = -kHalfRows; r <= kHalfRows; ++r) {
    const int32_t i = w.State.Index + r;
    if (i < 0 || i >= int32_t(w.Positions.size())) continue;
    const size_t position = size_t(w.Positions[size_t(i)]);
    if (position >= records.size()) continue;
    const TObjectSummary s = ReliefObjectSummary(records[position].Z);
    const int32_t y = middle + r * kRowHeight;
    SetColor(r == 0 ? kHighlightColour : 274);
    const std::string number = std::to_string(i + 1);
    const int32_t numberWidth = std::max<int32_t>(14, TextWidthArialSized(number, 6, 12) + 4);
    OutTextArialSized(list.X1 + 2, y + 2, number, 6, 12);
    int32_t x = list.X1 + 2 + numberWidth;
    for (const std::string* picture : {&s.KindPicture, &s.ModePicture, &s.SubPicture}) {
      if (picture->empty()) continue;
      DrawBitmapResource(x, y, 16, 16, *picture, kSrcCopy);
      x += 20;
    }
    std::string text = s.Text;
    // What is left of the row after number and pictures; the text loses characters at its end
    // until it fits, down to none.
    const int32_t room = list.X2 - 2 - x;
    while (!text.empty() && TextWidthArialSized(text, 6, 12) > room) text.pop_back();
    SetColor(r == 0 ? kHighlightColour : 274);
    OutTextArialSized(x, y + 2, text, 6, 12);
  }
  // The number stands on its own white box; text stays see-through, as the
  // layer buttons and rulers drawn after the list expect.
  SetTransparentText(true);
  const TButtonRec& box = w.Elements[kNumberBox];
  FillBarRGB(box.X1, box.Y1, box.X2, box.Y2, 0xFFFFFF);
  SetColor(274);
  DrawRectOutline(box.X1, box.Y1, box.X2, box.Y2);
  std::string index;
  LongToText(w.State.Index + 1, 4, index);
  OutTextArial(box.X1 + 6, box.Y1 + 3, index);
}

// Pass -1 for none pressed. The four buttons that step through the list have a picture of their
// own for the pressed state; the others keep theirs and pass on the flag.
void DrawButtons(TListWindow& w, int32_t pressed) {
  auto button = [&](TListElement e, const char* picture, const char* down) {
    const bool p = pressed == e;
    DrawColourButton(p && down != nullptr ? down : picture, w.Elements[e], kButtonRGB, p);
  };
  button(kClose, "Abbruch", nullptr);
  button(kHelp, "HilfeText", nullptr);
  button(kNumberButton, "Nummer", nullptr);
  button(kLast, "_PALetzter", "D_Letzter");
  button(kNext, "_PANaechster", "D_Naechster");
  button(kPrevious, "_PAVorher", "D_Vorher");
  button(kFirst, "_PAErster", "D_Erster");
  for (const TBottomButton& b : kBottom) button(b.element, b.picture, nullptr);
}

// The list window; the order editor's panel shows the list alone.
void DrawListWindow(TListWindow& w, bool buttons = true) {
  DrawWindowFrame(w.Window, GetText(kListCaption, -39));
  if (buttons) DrawButtons(w, -1);
  DrawRows(w);
}

// Index must lie in Positions. The old outline goes back to its colour before the new one is
// highlighted, so that where the two touch the highlight stays on top.
void SelectIndex(TListWindow& w, int32_t index) {
  if (w.Drawn >= 0 && w.Drawn < int32_t(w.Positions.size()))
    DrawObjectOutline(w.Positions[size_t(w.Drawn)], kOutlineColour);
  w.State.Index = index;
  w.Drawn = index;
  DrawObjectOutline(w.Positions[size_t(index)], kHighlightColour);
  DrawRows(w);
}

void CloseTip(TListWindow& w) {
  // May be called with no tip open: a Background of 0 is taken as closed.
  if (w.Tip.Background != 0) CloseWindow(w.Tip);
  w.TipElement = -1;
}

void ShowTip(TListWindow& w) {
  int32_t over = -1;
  for (const TBottomButton& b : kBottom)
    if (ButtonContains(w.Elements[b.element], CursorX, CursorY)) over = b.element;
  // While the pointer stays on the same button nothing is redrawn, though the window loop calls
  // this whenever it has no input.
  if (over == w.TipElement) return;
  // The tip's window record is used again, so the old tip must be closed before its corners
  // change.
  CloseTip(w);
  if (over < 0) return;
  int16_t text = 0;
  for (const TBottomButton& b : kBottom)
    if (b.element == over) text = b.tip;
  const std::string tip = GetText(text, -39);
  const TButtonRec& e = w.Elements[over];
  w.Tip.X1 = e.X1;
  w.Tip.Y1 = int16_t(e.Y1 - 22);
  w.Tip.X2 = int16_t(e.X1 + TextWidthArial(tip) + 8);
  w.Tip.Y2 = int16_t(e.Y1 - 4);
  w.Tip.Rows = 2;
  OpenWindow(w.Tip);
  FillBarRGB(w.Tip.X1, w.Tip.Y1, w.Tip.X2, w.Tip.Y2, 0xE1FFFF);
  SetColor(274);
  DrawRectOutline(w.Tip.X1, w.Tip.Y1, w.Tip.X2, w.Tip.Y2);
  SetTransparentText(true);
  OutTextArial(w.Tip.X1 + 4, w.Tip.Y1 + 2, tip);
  w.TipElement = over;
}

void AskListNumber(TListWindow& w) {
  // The user counts from 1: index 4 is offered as 5, and an answer of 5 leads back to 4.
  int32_t value = w.State.Index + 1;
  if (ObjectListRoutines().AskNumber(GetText(kNumberText, -39), value, 1, w.State.Max + 1))
    w.State.Index = std::clamp(value - 1, 0, w.State.Max);
}

// A left press on an element; false when none was hit.
bool ClickElement(TListWindow& w) {
  int32_t hit = -1;
  for (int32_t e = 0; e < kElementCount; ++e)
    if (ButtonContains(w.Elements[e], CursorX, CursorY)) {
      hit = e;
      break;
    }
  if (hit < 0) return false;
  TObjectListState& s = w.State;
  switch (hit) {
    case kCaption:
      CloseTip(w);
      DragWindow(w.Window);
      LayOut(w);
      DrawListWindow(w);
      return true;
    case kClose: s.Choice = -1; s.Exit = 3; return true;
    case kHelp: CallHelp(); return true;
    case kNumberButton:
    case kNumberBox: AskListNumber(w); return true;
    case kList: {
      // Whole rows below the list's top, less 8: 0 to 15 pixels give -8, 128 to 143 give 0.
      const int32_t row = (CursorY - ListTop(w)) / kRowHeight - kHalfRows;
      ObjectListRowPress(s, row, GetTicks());
      // When the press was a double click the loop ends, and ReliefObjectList waits for the
      // release after closing the window.
      if (s.Exit == 0) {
        WaitMouseRelease();
        ObjectListRowRelease(s, GetTicks());
      }
      return true;
    }
    default: break;
  }
  DrawButtons(w, hit);
  switch (hit) {
    case kLast: s.Index = s.Max; break;
    case kNext: if (s.Index < s.Max) ++s.Index; break;
    case kPrevious: if (s.Index > 0) --s.Index; break;
    case kFirst: s.Index = 0; break;
    default:
      for (const TBottomButton& b : kBottom)
        if (b.element == hit) {
          s.Choice = b.choice;
          s.Exit = 2;
        }
      break;
  }
  WaitMouseRelease();
  DrawButtons(w, -1);
  return true;
}

}  // namespace

TObjectListResult ReliefObjectList() {
  TObjectListResult result;
  TListWindow w;
  w.Positions = ReliefObjectPositions();
  if (w.Positions.empty()) return result;
  w.State.Max = int32_t(w.Positions.size()) - 1;
  w.State.Index = std::clamp(ReliefObjectListPosition, 0, w.State.Max);
  w.Window.X2 = int16_t(SidePanelX - 1);
  w.Window.X1 = int16_t(w.Window.X2 - kWindowWidth + 1);
  w.Window.Y1 = int16_t(ScreenTop + 4);
  w.Window.Y2 = int16_t(w.Window.Y1 + kWindowHeight - 1);
  w.Window.Rows = RowsForHeight(kWindowHeight);
  OpenWindow(w.Window);
  LayOut(w);
  DrawListWindow(w);
  SelectIndex(w, w.State.Index);
  WaitMouseRelease();
  while (w.State.Exit == 0) {
    InputKey = 255;
    TrackMouse();
    // The handlers move the index without drawing; comparing with this value redraws once,
    // whichever input moved it.
    const int32_t before = w.State.Index;
    if (InputKey != 255) {
      ObjectListKey(w.State, InputKey, ExtendedKey != 0);
    } else if ((MouseButtons() & kButtonLeft) != 0) {
      CloseTip(w);
      // A press outside the elements is waited out, or the next round would see it again.
      if (!ClickElement(w)) WaitMouseRelease();
    } else if ((MouseButtons() & kButtonRight) != 0) {
      w.State.Choice = -1;
      w.State.Exit = 3;
    } else if (WheelDelta != 0) {
      ObjectListWheel(w.State, WheelDelta);
      // Used up here, or the next round could count the same turn again.
      WheelDelta = 0;
    } else {
      ShowTip(w);
    }
    if (w.State.Index != before) SelectIndex(w, w.State.Index);
  }
  CloseTip(w);
  result.Choice = w.State.Choice;
  result.Index = w.State.Index;
  // The list is not empty here and the handlers keep Index within 0 to Max, so the lookup holds.
  result.Position = w.Positions[size_t(w.State.Index)];
  CloseWindow(w.Window);
  WaitMouseRelease();
  return result;
}

// --- The list command ------------------------------------------------------------------------

void DeleteListedObject(int32_t position) {
  const int16_t answer = AskDeleteObjects();
  // A closed box and keep both leave the object alone; its highlight goes back to the outline
  // colour.
  if (answer != 2 && answer != 3) {
    DrawObjectOutline(position, kOutlineColour);
    return;
  }
  // Released contours leave the layer file only once they are free
  // contours: until then a whole copy of it is kept to come back from.
  const bool release = answer == 2;
  std::string layerCopy;
  MakeBakName(ReliefDrawingLayerFile, layerCopy);
  if (release && !KeepRestoreCopy(ReliefDrawingLayerFile, layerCopy)) {
    DrawObjectOutline(position, kOutlineColour);
    return;
  }
  ReliefUndoCopy(release);
  TOutlineCopyHold outline;
  // The outline must be on file in the selection before it leaves the layer file.
  const bool copied = CopyObjectOutline(position, outline);
  // The layer file stays whole, the object in it.
  if (!copied || !RemoveObjectOutline(position)) {
    if (copied) DropSelection();
    if (release) DeleteFileQuiet(layerCopy);
    ShowError(kWriteErrorText);
    return;
  }
  if (release) {
    // From here the copy belongs to the callee, which deletes it on success and renames it back on
    // failure.
    ReleaseSelectionToFreeContours(layerCopy);
  } else {
    DrawSelectionInColour(BackgroundColour);
    DropSelection();
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
  }
}

void ReliefObjectListCommand() {
  const TObjectListResult r = ReliefObjectList();
  if (r.Position < 0) return;
  // After choices 6 to 10 the list opens next time at this object; closing the window keeps the
  // earlier index.
  if (r.Choice >= 6 && r.Choice <= 10) ReliefObjectListPosition = r.Index;
  // The outline is copied to the selection first; a copy that cannot be
  // written ends the choice before the layer file is touched.
  TOutlineCopyHold outline;
  auto copied = [&r, &outline] {
    if (CopyObjectOutline(r.Position, outline)) return true;
    ShowError(kWriteErrorText);
    return false;
  };
  switch (r.Choice) {
    case 6:
      if (!copied()) break;
      WaitMouseRelease();
      ReEditReliefObject();
      break;
    case 7:
      WaitMouseRelease();
      ObjectOrderEditor(r.Position);
      break;
    case 8:
      DeleteListedObject(r.Position);
      break;
    case 9:
      if (!copied()) break;
      // Tagged records never become free contours.
      if (!ClearSelectionMarks()) {
        DropSelection();
        break;
      }
      OptimizeVectorFileFine(kSelectionFile, 0.002f);
      // A copy: the outline stays in the layer, and a failed append is cut
      // back off the free contours, its write error shown.
      (void)CopyComplete(kSelectionFile, kIntermediateFile, kCopyDraw, kFreeContourColour);
      DropSelection();
      break;
    case 10:
      WaitMouseRelease();
      ReplaceObjectOutline(r.Position);
      break;
    case 11: break;
    // Closing the window comes here with -1, and the highlight is taken back.
    default: DrawObjectOutline(r.Position, kOutlineColour); break;
  }
}

// --- The order editor --------------------------------------------------------------------------

namespace {

// The layer file rebuilt with the outline at position moved to contour
// place `place` (1-based, counted after its removal; beyond the last:
// appended); the outline's new position.
size_t MoveOutlineToPlace(std::vector<TElementRec>& records, size_t position, int32_t place) {
  // In 12 records with contours at 0, 4 and 9, moving the one at 0 to place 2 leaves starts 0 and
  // 5 after the removal; the outline goes in at 5, between the other two, and 5 is returned.
  const size_t end = OutlineEnd(records, position);
  const std::vector<TElementRec> outline(records.begin() + ptrdiff_t(position),
                                         records.begin() + ptrdiff_t(end));
  records.erase(records.begin() + ptrdiff_t(position), records.begin() + ptrdiff_t(end));
  const std::vector<size_t> starts = ContourStarts(records);
  // Stays so for a place outside 1 to the number of contours left, which appends the outline.
  size_t at = records.size();
  if (place >= 1 && size_t(place) <= starts.size()) at = starts[size_t(place - 1)];
  records.insert(records.begin() + ptrdiff_t(at), outline.begin(), outline.end());
  return at;
}

// Swaps the contour at position with its neighbour before (-1) or after (1);
// the outline's new position.
size_t SwapWithNeighbour(std::vector<TElementRec>& records, size_t position, int direction) {
  const std::vector<size_t> starts = ContourStarts(records);
  const auto it = std::find(starts.begin(), starts.end(), position);
  // A position that is no contour start, or one with no neighbour on that side, leaves the records
  // as they are.
  if (it == starts.end()) return position;
  const size_t k = size_t(it - starts.begin());
  if (direction < 0 && k == 0) return position;
  if (direction > 0 && k + 1 >= starts.size()) return position;
  // The pair is taken as two adjoining runs, first and second, whichever way the swap goes. With
  // contours at 0, 4 and 9 of 12 records, moving 4 forward gives first 4, second 9 and end 12.
  const size_t first = direction < 0 ? starts[k - 1] : position;
  const size_t second = direction < 0 ? position : starts[k + 1];
  const size_t end = OutlineEnd(records, second);
  std::vector<TElementRec> pair;
  pair.insert(pair.end(), records.begin() + ptrdiff_t(second), records.begin() + ptrdiff_t(end));
  pair.insert(pair.end(), records.begin() + ptrdiff_t(first), records.begin() + ptrdiff_t(second));
  // Both runs together keep their length, so they are written over their old place and nothing
  // behind them moves.
  std::copy(pair.begin(), pair.end(), records.begin() + ptrdiff_t(first));
  // Moving back lands at the neighbour's old start; moving forward lands behind the neighbour's
  // records: 4 + (12 - 9) = 7.
  return direction < 0 ? first : first + (end - second);
}

// Compares the op and the three coordinates exactly; for an object's start, Z carries the tag,
// which tells apart outlines starting at one point.
bool SameRecord(const TElementRec& a, const TElementRec& b) {
  return a.Op == b.Op && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

void FillOrderMenu(TMenuRec& menu, bool changed) {
  InitMenuAtPointer(menu, kOrderTitle);
  // The order of the entries gives the choice numbers 1 to 7 in ObjectOrderEditor, and entry 7 is
  // kOrderAccept.
  static constexpr struct {
    int16_t text;
    const char* picture;
  } kEntries[] = {{2117, "Nummer"},   {1491, "KopAusLayer"}, {1492, "LayVersc"},
                  {1500, "Sort1Vor"}, {1501, "Sort1Hinten"}, {1502, "SortUmkehr"},
                  {787, "OK"}};
  int item = 0;
  for (const auto& e : kEntries) {
    ++item;
    menu.Items[size_t(item)] = GetText(e.text, -39);
    menu.Icons[size_t(item)] = e.picture;
  }
  // Accepting means nothing until the order changed: greyed text and tick.
  if (!changed) {
    // The editor checks the flag as well, and entry 7 without a change ends nothing there.
    menu.Colours[kOrderAccept] = kMenuGreyed;
    menu.Icons[kOrderAccept] = "OKGrau";
  }
  menu.Selected = 1;
}

}  // namespace

void ObjectOrderEditor(int32_t position) {
  std::vector<TElementRec> records = ReadWholeElementFile(ReliefDrawingLayerFile);
  if (position < 0 || size_t(position) >= records.size()) return;
  if (ReliefObjectPositions().size() < 2) return;
  // Closing without a choice renames the backup back over the layer file:
  // without a whole backup nothing may change.
  const std::string backup = ScratchFileName(3);
  if (!KeepRestoreCopy(ReliefDrawingLayerFile, backup)) return;
  ReliefUndoCopy(false);
  // Follows the moved outline: the changes below give its new record position, and a later choice
  // starts from it.
  size_t p = size_t(position);
  // Ended means the new order stands, failed that a write went wrong; leaving the loop with
  // neither counts as cancelled and is undone.
  bool changed = false, ended = false, failed = false;
  // The side panel shows the objects in their order around the one moved.
  TListWindow panel;
  panel.Window.X2 = int16_t(SidePanelX - 1);
  panel.Window.X1 = int16_t(panel.Window.X2 - kWindowWidth + 1);
  panel.Window.Y1 = int16_t(ScreenTop + 4);
  panel.Window.Y2 = int16_t(panel.Window.Y1 + kWindowHeight - 1);
  panel.Window.Rows = RowsForHeight(kWindowHeight);
  OpenWindow(panel.Window);
  LayOut(panel);
  for (;;) {
    panel.Positions = ReliefObjectPositions();
    panel.State.Max = std::max<int32_t>(0, int32_t(panel.Positions.size()) - 1);
    panel.State.Index = std::clamp(ObjectsBefore(ReadWholeElementFile(ReliefDrawingLayerFile), p),
                                   0, panel.State.Max);
    DrawListWindow(panel, false);
    TMenuRec menu;
    FillOrderMenu(menu, changed);
    ObjectListRoutines().RunMenu(menu);
    const int16_t choice = menu.Selected;
    if (choice <= 0) break;
    // Read again in this round, because the reversal writes the file itself and the moves below
    // must start from what it holds.
    records = ReadWholeElementFile(ReliefDrawingLayerFile);
    // Cleared by the choices that leave nothing in records to store: a cancelled number, the
    // reversal and accept.
    bool write = true;
    switch (choice) {
      case 1: {
        int32_t place = ObjectsBefore(records, p) + 1;
        if (!ObjectListRoutines().AskNumber(GetText(kNumberText, -39), place, 1, 999999)) {
          write = false;
          break;
        }
        p = MoveOutlineToPlace(records, p, place);
        // Giving a number settles the order at once; the other moves bring the menu back for more.
        ended = true;
        break;
      }
      case 2: p = MoveOutlineToPlace(records, p, 1); break;
      case 3: p = MoveOutlineToPlace(records, p, 1 << 30); break;
      case 4: p = SwapWithNeighbour(records, p, -1); break;
      case 5: p = SwapWithNeighbour(records, p, 1); break;
      case 6: {
        // Remembered before the reversal, because p is out of date afterwards; the outline is
        // found again by this record, the first match counting.
        const TElementRec first = records[p];
        write = false;
        // A reversal that cannot be written undoes the whole run below.
        if (!ReverseContourOrder(ReliefDrawingLayerFile)) {
          failed = true;
          break;
        }
        records = ReadWholeElementFile(ReliefDrawingLayerFile);
        for (size_t k = 0; k < records.size(); ++k)
          if (SameRecord(records[k], first)) {
            p = k;
            break;
          }
        write = false;
        break;
      }
      default:
        write = false;
        // Accept closes the editor after a change; before one the menu just opens again.
        if (changed) ended = true;
        break;
    }
    if (failed) break;
    // The reversal has write false because it stored the file itself, yet it is a change.
    if (choice >= 1 && choice <= 6 && (write || choice == 6)) changed = true;
    if (write && !WriteWholeElementFile(ReliefDrawingLayerFile, records)) {
      failed = true;
      break;
    }
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
    DrawContourNumbers(ReliefDrawingLayerFile);
    if (ended) break;
  }
  CloseWindow(panel.Window);
  if (ended && !failed) {
    // Counted in the file's final order, so the list opens next time on the object just moved.
    ReliefObjectListPosition = ObjectsBefore(ReadWholeElementFile(ReliefDrawingLayerFile), p);
    DeleteFileQuiet(backup);
  } else {
    // Closed without a choice, or a layer file written short: every change
    // of this run is undone.
    RenameWorkFile(backup, ReliefDrawingLayerFile);
    if (failed) ShowError(kWriteErrorText);
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
  }
}

void ObjectOrderCommand() {
  if (LayerTooSmall()) return;
  DrawContourNumbers(ReliefDrawingLayerFile);
  TProfilePointRec point{};
  if (!ObjectListRoutines().InputPoint(GetText(1168, -39), point)) return;
  const int32_t p = NearestContourStart(ReliefDrawingLayerFile, point);
  if (p < 0) return;
  DrawObjectOutline(p, kHighlightColour);
  ObjectOrderEditor(p);
}

// --- The outline replacement ----------------------------------------------------------------

void ReplaceObjectOutline(int32_t position) {
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return;
  // The pick takes the new outline out of the free contours; unless it
  // reaches the layer file they come back from a whole copy by rename,
  // which needs no room, exactly as they were.
  TFreeContoursCopy freeCopy;
  if (!freeCopy.Keep()) return;
  // Serves the ways out after a pick that cannot be stored. The picked outline is redrawn in the
  // free contours' colour from the selection file, then their file comes back.
  auto giveBack = [&freeCopy] {
    DrawElementFile(kSelectionFile, 0, kFreeContourColour, 0);
    freeCopy.PutBack();
  };
  WriteStatusLine(1, GetText(2305, -39), 274, 261);
  Beep();
  ObjectCommandRoutines().Select(kIntermediateFile, kSelectKeep);
  RefreshStatusLine();
  if (SelectionActive == 0 || GetFileSizeQuiet(kSelectionFile) < int32_t(sizeof(TElementRec))) {
    freeCopy.PutBack();
    return;
  }
  std::vector<TElementRec> records = ReadWholeElementFile(ReliefDrawingLayerFile);
  // Checked before any change, since the erase below relies on a contour starting at this record.
  if (position < 0 || size_t(position) >= records.size() || records[size_t(position)].Op != kOpMove) {
    // No object starts there: the layer file stays as it was.
    ShowWarning(GetText(kNoObjectHereText, -39));
    giveBack();
    return;
  }
  // Taken once the pick and the position have passed, so the ways out above make no undo step.
  ReliefUndoCopy(true);
  ConvertPenUpMarks(kSelectionFile, 1);
  // Read from the selection itself: a scratch copy of it could come out
  // short on a full disk and cut the new outline.
  const float tag = records[size_t(position)].Z;
  std::vector<TElementRec> outline = ReadWholeElementFile(kSelectionFile);
  if (!outline.empty()) outline.front().Z = tag;
  const size_t end = OutlineEnd(records, size_t(position));
  records.erase(records.begin() + position, records.begin() + ptrdiff_t(end));
  // Inserted where the old outline stood, so the object keeps its place in the order.
  records.insert(records.begin() + position, outline.begin(), outline.end());
  if (!WriteWholeElementFile(ReliefDrawingLayerFile, records)) {
    // The layer file and the object's raster stay.
    giveBack();
    ShowError(kWriteErrorText);
    return;
  }
  freeCopy.Drop();
  const int32_t n = ObjectNumberFromZ(tag);
  if (n > 0) DeleteFileQuiet(ObjectReliefFileName(n));
  DropSelection();
  RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
}

void ReplaceOutlineCommand() {
  if (LayerTooSmall()) return;
  TProfilePointRec point{};
  if (!ObjectListRoutines().InputPoint(GetText(2304, -39), point)) return;
  // The click that pointed at the old outline must be over before Select waits for the new one.
  WaitMouseRelease();
  const int32_t p = NearestContourStart(ReliefDrawingLayerFile, point);
  if (p < 0) return;
  DrawObjectOutline(p, kHighlightColour);
  ReplaceObjectOutline(p);
}

}  // namespace zarn
