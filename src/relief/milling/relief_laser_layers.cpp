/*
 * Turns the current relief into laser engraving paths, one layer for each depth. After the dialog,
 * the command puts the user's relief in a backup, works on a copy with a border, and for each
 * depth slices it to an image, traces contours, hatches them in one to six directions and clips
 * the result to the original frame. The layers share one run record and a few fixed work files, so
 * they must run one after another. PendingErrorCode above 0 stops them, and the relief is restored
 * before the error is shown and the path file's header completed.
 */
#include "relief/milling/relief_laser_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "drawing/clip_window.h"
#include "drawing/element_utils.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_raster.h"
#include "raster/scan/scan_trace.h"
#include "relief/filter/relief_limits.h"
#include "relief/milling/relief_layer_milling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_info.h"
#include "relief/texture/relief_slicing.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "shell/path_layers.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/laser_hatching.h"
#include "toolpaths/milling_fields.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kTitleText = 2864;
constexpr int16_t kRowTexts[7] = {139, 1929, 2222, 2091, 2394, 2865, 2866};
constexpr int16_t kOrderTexts[2] = {2867, 2868};
constexpr int16_t kOrderMenuTitle = 2869, kOrderItems[2] = {2870, 2871};
constexpr int16_t kOverlapTitle = 2860, kWidthText = 2859, kOverlapText = 518;
constexpr int16_t kDirectionsTitle = 2861, kOneDirection = 2862, kDirectionsText = 2863;
constexpr uint8_t kCancelled = 3, kAccepted = 1;
constexpr uint8_t kDialogCursorMode = 4;
constexpr int16_t kBlack = 274, kWhite = 15;
constexpr int16_t kLeft = 0, kRight = 448, kTop = 160, kBottom = 319;
constexpr int16_t kFirstValueRow = 12, kValueColumn = 27, kValueWidth = 8;
// Row 7 shows the order as a word.
constexpr int16_t kOrderWidth = 12;
// Palette index from which the layer colours count upward.
constexpr int16_t kHeightColourStart = 42;
// Upper limit of the depth list, which the command allocates at this size before the depths are
// worked out.
constexpr int32_t kMaxLayers = 100000;
constexpr float kFlagKind = 40.0f;

// Indexed by the number of directions; entries 0 and 1 are empty so that index and number agree.
// The slash or bracket after each \xF8 also ends the hex escape: a digit placed there would be
// read as part of it.
const char* const kAngleLiterals[7] = {"", "", " [0\xF8/90\xF8]", " [0\xF8/60\xF8/120\xF8]",
                                       " [0\xF8/45\xF8/90\xF8/..]", " [0\xF8/36\xF8/72\xF8/..]",
                                       " [0\xF8/30\xF8/60\xF8/..]"};

std::string Work(const char* name) { return WorkFolder + name; }

// The test for a finite value is needed because std::clamp hands a NaN through unchanged.
float Clamped(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

struct TLaserDialog {
  TWindowRec Window;
  TButtonRec Cancel, Ok, ToolArea, Rows[7];
  TLaserLayerValues Values{};
  TToolRec Tool{};
};
TLaserDialog* Shown = nullptr;

// Converts a dialog row of 1..7 to its text row; times 16 it gives the pixel position, so row 7 is
// text row 18 at y 288.
int16_t ValueRow(int r) { return int16_t(kFirstValueRow + r - 1); }

std::string YesNo(char c) {
  std::string t;
  YesNoText(c, t);
  return t;
}

std::string RowValue(const TLaserDialog& d, int r) {
  const TLaserLayerValues& v = d.Values;
  std::string t;
  switch (r) {
    case 1: RealToText(kValueWidth, 3, t, v.Spacing); return t;
    case 2: return YesNo(char(v.Linked));
    // Shown reversed: the field stores 1 for one direction, while the row answers J when it is 0.
    case 3: return YesNo(v.OneDirection == 0 ? 'J' : 'N');
    case 4: return YesNo(char(v.Outline));
    case 5: LongToText(v.Directions, kValueWidth, t); return t;
    case 6: RealToText(kValueWidth, 3, t, v.DepthStep); return t;
    default: return GetText(kOrderTexts[v.Order == 1 ? 1 : 0], -kOrderWidth);
  }
}

void DrawValues(const TLaserDialog& d, int current) {
  for (int r = 1; r <= 7; ++r) {
    const TButtonRec& b = d.Rows[r - 1];
    DrawInsetField(int16_t(b.X1), int16_t(b.Y1), int16_t(b.X2), int16_t(b.Y2), 1);
    WriteTextCell(kValueColumn, ValueRow(r), RowValue(d, r), r == current, kBlack, kWhite);
  }
}

// The tool is not chosen but made from spacing and overlap, so this must run after either has
// changed for picture and record to agree with them.
void DrawTool(TLaserDialog& d) {
  const TButtonRec& a = d.ToolArea;
  MakeLaserTool(d.Tool, 0, LaserLineWidth(d.Values.Spacing, d.Values.Overlap));
  DrawToolPicture(int16_t(a.X1), int16_t(a.Y1), int16_t(a.X2), 0, d.Tool, int16_t(a.Y2));
}

void PaintDialog() {
  if (Shown == nullptr) return;
  TLaserDialog& d = *Shown;
  const TWindowRec& w = d.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kTitleText, -39));
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Ok);
  SetColor(kBlack);
  SetTransparentText(true);
  for (int r = 1; r <= 7; ++r)
    OutTextArial(w.X1 + 8, ValueRow(r) * 16, GetText(kRowTexts[r - 1], -29));
  DrawValues(d, 0);
  DrawTool(d);
}

// Item numbers equal direction counts, so the selection needs no conversion. A selection outside
// 1..6 leaves the value as it was.
void DirectionsMenu(TLaserLayerValues& v) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = kRight;
  menu.Y = kTop;
  menu.Title = GetText(kDirectionsTitle, -30);
  menu.Items[1] = GetText(kOneDirection, -30);
  for (int n = 2; n <= 6; ++n)
    menu.Items[size_t(n)] =
        std::to_string(n) + " " + GetText(kDirectionsText, -20) + kAngleLiterals[n];
  menu.Selected = v.Directions;
  RunMenu(menu);
  if (menu.Selected >= 1 && menu.Selected <= 6) v.Directions = uint8_t(menu.Selected);
}

void OrderMenu(TLaserLayerValues& v) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = kRight;
  menu.Y = int16_t(ValueRow(7) * 16);
  menu.Title = GetText(kOrderMenuTitle, -30);
  menu.Items[1] = GetText(kOrderItems[0], -30);
  menu.Items[2] = GetText(kOrderItems[1], -30);
  // Menu items count from 1 and the order from 0, hence the shift by one here and back below.
  menu.Selected = int16_t(v.Order + 1);
  RunMenu(menu);
  if (menu.Selected == 1 || menu.Selected == 2) v.Order = int16_t(menu.Selected - 1);
}

// Edits one row and returns the key that ended it. The row is passed by reference because the
// order row sends the cursor back by itself.
uint8_t EditRow(TLaserDialog& d, int& row) {
  TLaserLayerValues& v = d.Values;
  uint8_t exit = kExitNone;
  const int16_t r = ValueRow(row);
  switch (row) {
    case 1:
    {
      float spacing = v.Spacing;  // the record is packed: edit a copy
      EditRealField(spacing, kValueColumn, r, 99.999f, 0.01f, 3, exit);
      v.Spacing = spacing;
    }
      // The typed spacing is already stored at this point, since the overlap dialog computes its
      // line width from it and may write a new spacing.
      if (exit == kExitF2) LaserOverlapDialog(v);
      DrawTool(d);
      break;
    case 2: {
      char c = char(v.Linked);
      EditLetterChoice(c, 'J', YesNo('J'), 'N', YesNo('N'), '\0', "", '\0', "", '\0', "", '\0',
                       "", kValueColumn, r, exit);
      v.Linked = uint8_t(c == 'J' ? 'J' : 'N');
      // Switching linking on switches one-direction hatching off; row 3 does the reverse. The row
      // changed last wins.
      CoupleLaserRows(v, 2);
      break;
    }
    case 3: {
      char c = v.OneDirection == 0 ? 'J' : 'N';
      EditLetterChoice(c, 'J', YesNo('J'), 'N', YesNo('N'), '\0', "", '\0', "", '\0', "", '\0',
                       "", kValueColumn, r, exit);
      ExitKeyToYesNo(c, exit, int16_t(kValueColumn * 8), r);
      v.OneDirection = c == 'N' ? 1 : 0;
      CoupleLaserRows(v, 3);
      break;
    }
    case 4: {
      char c = char(v.Outline);
      EditLetterChoice(c, 'J', YesNo('J'), 'N', YesNo('N'), '\0', "", '\0', "", '\0', "", '\0',
                       "", kValueColumn, r, exit);
      v.Outline = uint8_t(c == 'J' ? 'J' : 'N');
      break;
    }
    case 5: {
      int16_t n = v.Directions;
      EditIntField(n, 6, 1, kValueWidth, kValueColumn, r, exit);
      if (exit == kExitPageDown) n = int16_t(std::max(1, n - 1));
      if (exit == kExitPageUp) n = int16_t(std::min(6, n + 1));
      v.Directions = uint8_t(std::clamp<int16_t>(n, 1, 6));
      if (exit == kExitF2) DirectionsMenu(v);
      break;
    }
    case 6:
    {
      float step = v.DepthStep;
      EditRealField(step, kValueColumn, r, 99.999f, 0.001f, 3, exit);
      v.DepthStep = step;
    }
      break;
    default:
      // Entering the row opens its menu; the cursor then goes back up.
      OrderMenu(v);
      // Without the step back to row 6 the dialog loop would open the menu again at once.
      row = 6;
      return kExitNone;
  }
  return exit;
}

// Returns the exit code for Cancel or OK, else 0, which keeps the dialog open. A click on row 7
// selects it, and the next pass of the loop then opens the order menu.
uint8_t TakeClick(TLaserDialog& d, int& row) {
  const int16_t x = MouseX, y = MouseY;
  if (ButtonContains(d.Cancel, x, y)) return kCancelled;
  if (ButtonContains(d.Ok, x, y)) return kAccepted;
  WaitMouseRelease();
  for (int r = 1; r <= 7; ++r)
    if (ButtonContains(d.Rows[r - 1], x, y)) row = r;
  return 0;
}

// The engraving state shared by the layers.
struct TLaserRun {
  TLaserLayerValues Values{};
  // HatchCopy keeps the settings as the command made them; Hatch is set back from it after each
  // direction, so that no change made during hatching reaches the next one.
  THatchParamRec Hatch{}, HatchCopy{};
  // Lower and upper corner of the user's relief, taken before the border is added; the paths are
  // clipped to it.
  TElementRec Frame[2]{};
  TReliefHeader Header{};
  float ColourStep = 0;
  int32_t Index = 1, Count = 0;
  // Set once a clipped path holds any records; without it the command sets no path mark.
  bool Wrote = false;
};

// The hatch engine turns its point file in place: every direction starts
// from a fresh copy of the layer's contours, or the third one would find
// them outside the box. A copy that did not arrive whole (its write error
// shown) ends the layers with the pending code 1.
void HatchLayerDirection(TLaserRun& run, float depth, int16_t colour, float angle,
                         uint8_t& code) {
  if (!CopyElementFile(Work("VekAR2.TMP"), Work("VekZ2R0.Z2R"), kCopyOverwrite | kCopyDraw,
                       colour)) {
    PendingErrorCode = 1;
    return;
  }
  run.Hatch.Angle = angle;
  HatchContours(Work("VekZ2R0.Z2R"), Work("VekZ2R1.Z2R"), colour, run.Hatch, code);
  if (code == kHatchDone) {
    if (!CopyElementFile(Work("VekZ2R1.Z2R"), Work("VekAR4.TMP"), kCopyOverwrite, -1)) {
      PendingErrorCode = 1;
      run.Hatch = run.HatchCopy;
      return;
    }
    // The hatch box reaches beyond the relief, so the lines are cut to the frame before they go
    // into the path layer.
    ClipToWindow(Work("VekAR4.TMP"), Work("VekAR3.TMP"), false, run.Frame[0].X, run.Frame[0].Y,
                 run.Frame[1].X, run.Frame[1].Y, 0, 0);
    if (GetFileSize(Work("VekAR3.TMP")) > 0) run.Wrote = true;
    WriteDepthPath(Work("VekAR3.TMP"), PathLayerFileName(0), false, depth, colour);
  }
  run.Hatch = run.HatchCopy;
}

// Engraves one depth: slice, trace, hatch, and the outline if wanted. A depth with nothing to
// engrave returns without an error, and the next one follows.
void LaserEngraveLayer(TLaserRun& run, float depth) {
  ClearStatusLine();
  WriteTextCell(21, 2, std::to_string(run.Index) + "/" + std::to_string(run.Count), false,
                kBlack, kWhite);
  // The number advances before any early return, so an empty layer still uses up its place in the
  // count and its colour.
  const int32_t i = run.Index++;
  // With a colour step of 2 the fifth layer gets 5 x 2 + 42 = 52; high layers stay at 255.
  const int16_t colour =
      int16_t(std::clamp<double>(std::nearbyint(i * double(run.ColourStep)) + kHeightColourStart, 0, 255));
  TScanImage image;
  int64_t setPixels = 0;
  if (SliceReliefToImage(CurrentReliefName(), ZWarning, depth, image, setPixels) <= 0 ||
      PendingErrorCode > 0 || image.bits.empty())
    return;
  image = ThickenImage(image);
  TReliefHeader h{};
  // Read again because the current relief is now the bordered one; run.Header still describes the
  // user's relief and would shift the contours.
  ReadCurrentReliefHeader(h);
  // Pixel 1 is column 0 and the raster's last row lies two rows under the
  // relief's bottom row.
  const TTraceScale scale{h.OriginY - 2.0 * h.CellY, h.OriginX - double(h.CellX), h.CellY,
                          h.CellX};
  bool stopped = false;
  const std::vector<TElementRec> contours =
      TraceImageEdges(image, 0, 0, scale, stopped);
  if (stopped) return;
  SaveRecordList(Work("VekAR2.TMP"), contours);
  // Three records or fewer, a move and two draws, enclose no area to hatch.
  if (PendingErrorCode > 0 || contours.size() <= 3) return;
  ClampContoursToBox(Work("VekAR2.TMP"), run.Frame);
  uint8_t code = kHatchDone;
  const int32_t n = std::clamp<int32_t>(run.Values.Directions, 1, 6);
  // Each direction adds its own lines to the same path layer. The loop ends early on a pending
  // error or when the engine reports anything but done.
  for (int32_t j = 0; j < n && code == kHatchDone && PendingErrorCode <= 0; ++j)
    HatchLayerDirection(run, depth, colour, LaserDirectionAngle(j, n), code);
  if (PendingErrorCode > 0) return;
  if (code != kHatchDone) {
    // The engine's code is moved up by 20 and made pending, which stops the remaining layers as
    // well.
    PendingErrorCode = code + 20;
    return;
  }
  // The outline can use VekAR2.TMP directly: the hatching turned copies, so the contours there are
  // still in place. It is clipped like the hatch lines and written after them.
  if (run.Values.Outline == 'J') {
    ClipToWindow(Work("VekAR2.TMP"), Work("VekAR3.TMP"), false, run.Frame[0].X, run.Frame[0].Y,
                 run.Frame[1].X, run.Frame[1].Y, 0, 0);
    if (GetFileSize(Work("VekAR3.TMP")) > 0) run.Wrote = true;
    WriteDepthPath(Work("VekAR3.TMP"), PathLayerFileName(0), false, depth, colour);
  }
}

}  // namespace

// Brings the stored record into the ranges the dialog accepts, so the code behind it need not
// check again. The fallback values apply to numbers that are not finite; a stored spacing of 0
// becomes 0.01, not 0.1.
TLaserLayerValues ReadLaserLayerValues() {
  TLaserLayerValues v{};
  ReadSection(kLaserLayerSection, &v, sizeof v);
  v.Linked = v.Linked == 'J' ? 'J' : 'N';
  v.Spacing = Clamped(v.Spacing, 0.01f, 99.999f, 0.1f);
  v.OneDirection = v.OneDirection == 1 ? 1 : 0;
  v.Outline = v.Outline == 'J' ? 'J' : 'N';
  v.Directions = uint8_t(std::clamp<int>(v.Directions, 1, 6));
  v.Overlap = Clamped(v.Overlap, 0.0f, 99.0f, 0.0f);
  v.DepthStep = Clamped(v.DepthStep, 0.001f, 99.999f, 0.1f);
  v.Order = v.Order == 1 ? 1 : 0;
  return v;
}

float LaserLineWidth(float spacing, float overlap) {
  return spacing / (1.0f - std::clamp(overlap, 0.0f, 99.0f) / 100.0f);
}

// The inverse of LaserLineWidth: a width of 0.1 with 50 percent overlap gives back a spacing of
// 0.05. Both must limit the overlap alike.
float LaserSpacingForWidth(float width, float overlap) {
  return (1.0f - std::clamp(overlap, 0.0f, 99.0f) / 100.0f) * width;
}

// With range 1 and step 0.25, order 0 gives 0.25, 0.5, 0.75, 1 and order 1 gives 0.75, 0.5, 0.25,
// 0. The array must have room for capacity values; a full one ends the list.
void LaserLayerDepths(float range, float step, int16_t order, float* depths, int32_t& count,
                      int32_t capacity) {
  count = 0;
  // The negated test also refuses a step that is not a number, and a step of 0 would otherwise
  // fill the array with one depth.
  if (!(step > 0.0f) || capacity < 1) return;
  // Body first: a step beyond the range still gives one layer.
  if (order == 1) {
    double d = double(range) - step;
    do {
      depths[count++] = float(d);
      d -= step;
    } while (d >= 0.0 && count < capacity);
  } else {
    double d = step;
    do {
      depths[count++] = float(d);
      d += step;
    } while (d <= range && count < capacity);
  }
}

// Keeps linked lines and one-direction hatching from being on together. The row just edited
// decides which of the two gives way; other row numbers change nothing.
void CoupleLaserRows(TLaserLayerValues& v, int32_t changedRow) {
  if (changedRow == 2 && v.Linked == 'J') v.OneDirection = 0;
  if (changedRow == 3 && v.OneDirection == 1) v.Linked = 'N';
}

// Lets the user enter line width and overlap in place of the spacing, which is then derived: width
// 0.2 with 25 percent overlap gives 0.75 x 0.2 = 0.15.
void LaserOverlapDialog(TLaserLayerValues& v) {
  v.Overlap = Clamped(v.Overlap, 0.0f, 99.0f, 0.0f);
  TFieldDescArray f;
  f[0].Label = GetText(kWidthText, -39);
  f[0].Kind = 'S';
  f[0].Width = 8;
  f[0].Decimals = 3;
  f[0].Min = 0.001f;
  f[0].Max = 1.0f;
  f[0].Value = std::clamp(LaserLineWidth(v.Spacing, v.Overlap), 0.001f, 1.0f);
  f[1].Label = GetText(kOverlapText, -39);
  f[1].Kind = 'I';
  f[1].Width = 8;
  f[1].Min = 0;
  f[1].Max = 99;
  f[1].Value = std::nearbyint(v.Overlap);
  RunFieldDialogPlain(GetText(kOverlapTitle, -39), f, 2);
  // The last field record carries the way the dialog ended; the value 3 there leaves spacing and
  // overlap as they were.
  if (f[kFieldRecordCount - 1].Decimals == 3) return;
  v.Overlap = std::clamp(f[1].Value, 0.0f, 99.0f);
  v.Spacing = Clamped(LaserSpacingForWidth(f[0].Value, v.Overlap), 0.01f, 99.999f, v.Spacing);
}

// Edits a private copy of the stored values. The caller's values and tool, and the settings
// section, are written on acceptance and stay untouched on a cancel.
void LaserLayerDialog(TLaserLayerValues& values, TToolRec& tool, uint8_t& exitCode) {
  ShowCurrentReliefInfo(0);
  HideCursor();
  CursorMode = kDialogCursorMode;
  auto d = std::make_unique<TLaserDialog>();
  d->Values = ReadLaserLayerValues();
  TWindowRec& w = d->Window;
  w.X1 = kLeft;
  w.X2 = kRight;
  w.Y1 = kTop;
  w.Y2 = kBottom;
  w.Rows = 10;
  for (int r = 1; r <= 7; ++r) {
    const int32_t y = ValueRow(r) * 16;
    // The order row shows a word and needs a click area 12 characters wide instead of 8.
    const int16_t width = r == 7 ? kOrderWidth : kValueWidth;
    d->Rows[r - 1] =
        ActiveButton(kValueColumn * 8 - 2, y - 1, (kValueColumn + width) * 8 + 1, y + 16);
  }
  d->ToolArea = ActiveButton(328, w.Y1 + 28, w.X2 - 8, w.Y2 - 6);
  // PaintDialog finds the dialog through this pointer, so it must be set before the window opens
  // and cleared before the object goes.
  Shown = d.get();
  OpenWindowWithPaint(PaintDialog, w);
  PaintDialog();
  ShowArrowCursor();
  int row = 1;
  exitCode = 0;
  while (exitCode != kCancelled && exitCode != kAccepted) {
    DrawValues(*d, row);
    const uint8_t exit = EditRow(*d, row);
    // A click is handled before the key that ended the editor, so that it does not also move the
    // row.
    if (MouseButtonState == kButtonLeft) {
      exitCode = TakeClick(*d, row);
      continue;
    }
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      continue;
    }
    switch (exit) {
      case kExitAccept:
      case kExitDown: row = std::min(row + 1, 7); break;
      case kExitUp: row = std::max(row - 1, 1); break;
      case kExitCancel: exitCode = kCancelled; break;
      case kExitF1: exitCode = kAccepted; break;
      default: break;
    }
  }
  CloseWindowWithPaint(w);
  Shown = nullptr;
  CloseReliefInfo();
  // The tool is made from the final spacing and overlap, whichever row was edited last.
  MakeLaserTool(d->Tool, 0, LaserLineWidth(d->Values.Spacing, d->Values.Overlap));
  if (exitCode == kCancelled) return;
  WriteSection(kLaserLayerSection, &d->Values, sizeof d->Values);
  values = d->Values;
  tool = d->Tool;
}

void ReliefLaserLayerCommand() {
  if (!ReliefPresent()) return;
  // Its layers are sliced from the relief: a damaged one gives none.
  if (CurrentReliefDamaged()) {
    ShowCurrentReliefUnreadable();
    return;
  }
  TLaserRun run;
  TToolRec tool{};
  uint8_t exitCode = 0;
  LaserLayerDialog(run.Values, tool, exitCode);
  if (exitCode == kCancelled || run.Values.DepthStep <= 0.001f) return;

  // ZWarning is 0 for the whole run, which affects both the frame and the slicing. Each return
  // from here on has to put the saved value back.
  const uint8_t zWarning = ZWarning;
  ZWarning = 0;
  ReadCurrentReliefHeader(run.Header);
  ReliefFrame(run.Header, run.Frame, ZWarning != 0);
  const float range = run.Frame[1].Z - run.Frame[0].Z;
  // Whole steps in the range, used for the progress display and the colour scale; the loop below
  // follows the depth list's own count.
  run.Count = int32_t(std::trunc(range / run.Values.DepthStep));
  run.ColourStep = PaletteScale(float(run.Count + 3), 0.0f);

  // The layers are sliced from the relief widened by a border; the user's
  // relief waits in the backup. The border comes first, so that a border
  // written short (a full disk) ends the command with the user's relief
  // back and the old path layers still there.
  SaveReliefBackup();
  ReliefState = 0;
  AddBorderToReliefFile('J', ReliefBackupName(), CurrentReliefName(), 0.0f,
                        2.0f * run.Header.CellY);
  // Both the border pass and the check of its result must be good. From here the current relief is
  // the bordered one, so later exits have to restore the backup.
  const bool bordered = KeepReliefPassResult(ReliefState == 0);
  ReliefState = 0;
  if (!bordered) {
    ZWarning = zWarning;
    return;
  }

  DeletePathLayerFiles(0);
  const std::string layer = PathLayerFileName(0);
  // No path layer stands until its block is whole.
  TBlockLayersHold held;
  held.AddFile(layer);
  CreateEmptyFile(layer);
  int16_t h = 0;
  OpenElementFile(layer, 1, h, 2);
  // A handle of 0 means that the layer could not be opened; the relief and ZWarning are put back
  // before leaving.
  if (h == 0) {
    RestoreReliefBackup();
    ZWarning = zWarning;
    return;
  }
  TElementFileHeader header{};
  int32_t start = 0, end = 0;
  // The header goes in first to reserve its place, since box and length are not known until the
  // layers are written. It is filled in after the loop.
  WriteElementFileHeader(0, h, tool, KindBits(kFlagKind), header, start, end);
  CloseFile(h);
  PendingErrorCode = 0;
  const float cx = run.Header.CellX, cy = run.Header.CellY, s = run.Values.Spacing;
  // The hatch box is a little larger than the frame, so that lines reach past the edges and the
  // later clipping gives them clean ends.
  run.Hatch.MinX = run.Frame[0].X - 0.01f - 2.0f * cx;
  run.Hatch.MaxX = run.Frame[1].X + 0.01f;
  run.Hatch.MinY = run.Frame[0].Y - 0.01f - 2.0f * cy;
  run.Hatch.MaxY = run.Frame[1].Y + 0.01f + 2.0f * cy;
  run.Hatch.Step = s;
  run.Hatch.Offset = s / 4.0f;
  run.Hatch.Angle = 0;
  run.Hatch.BoxFromContours = 0;
  run.Hatch.Linked = run.Values.Linked == 'J' ? 1 : 0;
  run.Hatch.GroupFlag = 0;
  run.Hatch.OneDirection = run.Values.OneDirection;
  // Taken when all settings are complete; HatchLayerDirection returns to this copy, so a setting
  // changed later in run.Hatch alone would be lost after one direction.
  run.HatchCopy = run.Hatch;

  std::vector<float> depths(static_cast<size_t>(kMaxLayers), 0.0f);
  int32_t count = 0;
  LaserLayerDepths(range, run.Values.DepthStep, run.Values.Order, depths.data(), count,
                   kMaxLayers);
  // A pending error ends the loop; layers already written stay in the file.
  for (int32_t k = 0; k < count && PendingErrorCode <= 0; ++k)
    LaserEngraveLayer(run, depths[size_t(k)]);

  // Runs after success and failure alike, and before the error is shown, so the user's relief is
  // back by the time a message appears.
  RestoreReliefBackup();
  ShowEngineError();
  DeleteFileIfExists(Work("VekZ2R0.Z2R"));
  DeleteFileIfExists(Work("VekZ2R1.Z2R"));
  for (const char* name : {"VekAR2.TMP", "VekAR3.TMP", "VekAR4.TMP"}) CreateEmptyFile(Work(name));

  TBoxRec box{};
  ScanFileBox(layer, box);
  // The second opening completes the header: the box comes from a scan of the records written and
  // the end from the file's length.
  OpenElementFile(layer, 1, h, 2);
  if (h != 0) {
    SeekElementFileEnd(h);
    end = FileSize(ElementFiles[h]);
    PatchElementFileHeader(h, box, header, start, end);
    CloseFile(h);
  }
  // The path mark only for a path that received records.
  if (run.Wrote && PendingErrorCode <= 0) MarkReliefPathDone(run.Frame[1].Z);
  // Restored last, after the path mark, so the whole command ran with the same setting.
  ZWarning = zWarning;
  ResetStatusLine();
}

}  // namespace zarn
