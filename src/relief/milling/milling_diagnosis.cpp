/*
 * Shows what a chosen tool would leave of the current relief. The command takes tool and step-over
 * from a dialog, then runs a view loop in which a left click reads a section of cells around the
 * pointer from the relief file. That section is saved to RELAR1.TMR, offset by the tool shape into
 * RELAR2.TMR, and turned into a cut surface by one of two routes chosen by the path step; the
 * remainder is section minus cut. The steps hand data on through work files with fixed names, so
 * their order matters: both routes need the RELAR2.TMR just written.
 */
#include "relief/milling/milling_diagnosis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "relief/construct/toolpath_preview.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/milling/relief_projection_paths.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_info.h"
#include "relief/model/files/relief_views.h"
#include "relief/texture/relief_pickers.h"
#include "relief/tooling/tool_shape_filter.h"
#include "toolpaths/milling_plan.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTitleText = 2810, kToolText = 682, kStepOverText = 2811, kStepText = 2809;
constexpr int16_t kPanelTexts[4] = {2812, 2813, 2814, 2815};
constexpr int16_t kStatusText = 2816;
constexpr uint8_t kCancelled = 3, kAccepted = 1;
constexpr uint8_t kDialogCursorMode = 4;
constexpr int16_t kBlack = 274, kWhite = 15, kInfoColour = 5;
// The window edges are in pixels, while the rows and columns below count text cells of 8 by 16
// pixels: row 12 begins at y 192 and column 27 at x 216.
constexpr int16_t kLeft = 0, kRight = 448, kTop = 160, kBottom = 303;
constexpr int16_t kFirstRow = 12, kValueColumn = 27, kValueWidth = 8;
// Tool checks on OK: a tip or ball radius and a changer station.
constexpr uint16_t kToolChecks = 18;
constexpr int16_t kLastTool = 199;
// Fills the raster before the tool is stamped, so that a cell still holding it afterwards was not
// reached by the tool. LinePathCut turns such cells into height 0.
constexpr int16_t kEmptyCell = -32767;
// The offset kernel of the tool-shape filter.
constexpr uint8_t kOffsetKind = 2;
constexpr uint8_t kMirrorZ = 3;
// Steps at or below this show the ideal cut surface.
constexpr float kLeastStep = 0.001f;
// Upper limit of the path step in cell heights: with CellY 0.05 the step ends at 1.0.
constexpr int32_t kMostStepCells = 20;

std::string Work(const char* name) { return WorkFolder + name; }

std::string Fixed3(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// A raster with the rows of `like`'s header, every cell `fill`.
bool MakeRaster(TReliefRaster& raster, const TReliefHeader& like, int16_t fill) {
  // The old rows go first, so one raster can be filled again at each click. After a false return
  // the header is already the new one, but the rows must not be used.
  FreeRaster(raster);
  raster.Header = like;
  if (!AllocRasterRows(raster)) return false;
  FillRaster(raster, fill);
  return true;
}

// The header's min and max from every cell of the raster.
void TakeCellRange(TReliefRaster& raster) {
  // The limits start crossed, so that the first cell sets both. A raster without cells leaves them
  // crossed and gets the range 0 to 0.
  int16_t low = 32767, high = -32768;
  const int32_t columns = std::min<int32_t>(raster.Header.Columns, raster.CellColumns);
  for (int32_t r = 0; r < raster.RowCount(); ++r) {
    const int16_t* cells = raster.Rows[size_t(r)].get();
    for (int32_t c = 0; c < columns; ++c) {
      low = std::min(low, cells[c]);
      high = std::max(high, cells[c]);
    }
  }
  if (low > high) low = high = 0;
  raster.Header.MinHeight = low;
  raster.Header.MaxHeight = high;
}

// Panels 3 and 4 show at least the section's range.
void WidenToSection(TReliefRaster& raster, const TReliefRaster& section) {
  // Lowers the minimum and keeps the maximum. With a section of -500..0 and a cut of -200..0 the
  // span 500 exceeds 200, and the cut's minimum becomes -500. The cells stay as they are, but
  // DiagnosisHeightRange then reports the widened range.
  const int32_t span = int32_t(section.Header.MaxHeight) - section.Header.MinHeight;
  TReliefHeader& h = raster.Header;
  if (int32_t(h.MaxHeight) - h.MinHeight < span)
    h.MinHeight = int16_t(std::max(int32_t(h.MaxHeight) - span, -32767));
}

// The cut surface of line paths: lines in X every s across the offset
// section, laid onto it, and the tool stamped along them.
bool LinePathCut(TDiagnosisRasters& d, const TToolRec& tool, float step) {
  const TReliefHeader& h = d.Offset.Header;
  // The header's origin is the lower left cell, so the upper right one lies Columns - 1 and Rows -
  // 1 cells away.
  const double x1 = h.OriginX, y1 = h.OriginY;
  const double x2 = x1 + double(h.Columns - 1) * h.CellX;
  const double y2 = y1 + double(h.Rows - 1) * h.CellY;
  std::vector<TElementRec> lines;
  // The lines run from the top down, a quarter step inside the edges. With y from 0 to 10 and step
  // 4 they lie at 9, 5 and 1. The step must be above 0 or the loop would not end; DiagnoseSection
  // takes this route just for steps above kLeastStep.
  for (double y = y2 - step / 4.0; y > y1; y -= step) {
    lines.push_back(TElementRec{kOpMove, float(x1 + step / 4.0), float(y), 0});
    lines.push_back(TElementRec{kOpDraw, float(x2 - step / 4.0), float(y), 0});
  }
  SaveRecordList(Work("VekAR2.TMP"), lines);
  int32_t abortCode = 0;
  float deepest = 0;
  ProjectPathOntoReliefRaster(Work("VekAR2.TMP"), Work("VekAR3.TMP"), Work("RELAR2.TMR"),
                              d.Offset, -1.0f, step * 2.0f, abortCode, deepest);
  if (abortCode != 0) return false;
  // The stamp works bottom row first; the panels top row first.
  TReliefRaster swept;
  // A separate raster takes the stamped heights, because they still differ from the panels in row
  // order and in sign.
  if (!MakeRaster(swept, d.Section.Header, kEmptyCell)) return false;
  TToolRec stamp = tool;
  bool abort = false;
  int32_t row = 0;
  const TBoxRec box{{kOpBoxMin, float(x1), float(y1)}, {kOpBoxMax, float(x2), float(y2)}};
  ToolPathToRelief(swept, stamp, Work("VekAR3.TMP"), abort, 0, 0.0f, box, row);
  // The pending code is cleared here, so from this point the abort flag alone tells whether the
  // stamping failed.
  PendingErrorCode = 0;
  if (abort || !MakeRaster(d.Cut, d.Section.Header, 0)) return false;
  const int32_t rows = swept.RowCount(), columns = d.Cut.CellColumns;
  // Row r of the cut comes from row rows - 1 - r of the stamp, and the sign is turned: a stamped
  // 120 becomes -120. Holding the value at -32767 first matters because the negative of -32768
  // does not fit into 16 bits.
  for (int32_t r = 0; r < rows; ++r) {
    const int16_t* from = swept.Rows[size_t(rows - 1 - r)].get();
    int16_t* to = d.Cut.Rows[size_t(r)].get();
    for (int32_t c = 0; c < columns; ++c)
      to[c] = from[c] == kEmptyCell ? int16_t(0) : int16_t(-std::max<int32_t>(from[c], -32767));
  }
  return true;
}

// The ideal cut surface: the offset mirrored in Z, offset again and
// mirrored back.
bool IdealCut(TDiagnosisRasters& d, const TToolRec& tool) {
  // Needs RELAR2.TMR to hold the section's offset. Both work files are then reused: the mirrored
  // offset goes to RELAR1.TMR, its own offset overwrites RELAR2.TMR, and the last mirroring puts
  // the result back into RELAR1.TMR, from where it is loaded. The saved section and the first
  // offset are gone from disk afterwards.
  MirrorReliefFile(Work("RELAR2.TMR"), Work("RELAR1.TMR"), kMirrorZ);
  if (PendingErrorCode > 0) return false;
  ToolShapeFilter(Work("RELAR1.TMR"), Work("RELAR2.TMR"), kOffsetKind, tool.TipRadius,
                  tool.FlankAngle, tool.BallRadius, tool.ShaftRadius);
  if (TakeReliefResult() != 0) return false;
  MirrorReliefFile(Work("RELAR2.TMR"), Work("RELAR1.TMR"), kMirrorZ);
  if (PendingErrorCode > 0) return false;
  if (!MakeRaster(d.Cut, d.Section.Header, 0)) return false;
  LoadRasterFile(Work("RELAR1.TMR"), d.Cut);
  d.Cut.Header.HeightStep = d.Section.Header.HeightStep;
  return true;
}

// --- The dialog ----------------------------------------------------------------------

struct TDiagnosisDialog {
  TWindowRec Window;
  TButtonRec Cancel, Ok, ToolArea, Rows[2];
  TReliefHeader Header{};
  int16_t Tool = 0;
  float StepOver = 0;
  TToolRec ToolRec{};
};
// The dialog being shown, for PaintDialog, which takes no arguments. It is set before the window
// opens and cleared after it has closed, as the dialog object dies with its function.
TDiagnosisDialog* Shown = nullptr;

int16_t DialogRow(int r) { return int16_t(kFirstRow + r - 1); }

// Draws both fields and, from them, the resulting path step and the tool picture; current is the
// highlighted row, 0 for none. The step-over is copied first, because DiagnosisPathStep may lower
// it and the number being typed must not change under the user.
void DrawDialogValues(TDiagnosisDialog& d, int current) {
  std::string tool, step;
  LongToText(d.Tool, kValueWidth, tool);
  RealToText(kValueWidth, 3, step, d.StepOver);
  for (int r = 1; r <= 2; ++r) {
    const TButtonRec& b = d.Rows[r - 1];
    DrawInsetField(int16_t(b.X1), int16_t(b.Y1), int16_t(b.X2), int16_t(b.Y2), 1);
    WriteTextCell(kValueColumn, DialogRow(r), r == 1 ? tool : step, r == current, kBlack,
                  kWhite);
  }
  // The path step of the tool and step-over, four rows below the first.
  float stepOver = d.StepOver;
  // A number outside 0..199 is not looked up in the tool table: the step then shows as 0 and the
  // picture area stays an empty field.
  const bool known = d.Tool >= 0 && d.Tool <= kLastTool;
  if (known) GetToolRec(d.ToolRec, d.Tool);
  const float s = known ? DiagnosisPathStep(d.Header, d.ToolRec, stepOver) : 0.0f;
  WriteTextCell(1, int16_t(DialogRow(1) + 4), GetText(kStepText, -24) + " " + Fixed3(s) + "   ",
                false, kInfoColour, 260);
  const TButtonRec& a = d.ToolArea;
  if (known)
    DrawToolPicture(int16_t(a.X1), int16_t(a.Y1), int16_t(a.X2), 0, d.ToolRec, int16_t(a.Y2));
  else
    DrawInsetField(int16_t(a.X1), int16_t(a.Y1), int16_t(a.X2), int16_t(a.Y2), 1);
}

void PaintDialog() {
  if (Shown == nullptr) return;
  TDiagnosisDialog& d = *Shown;
  const TWindowRec& w = d.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kTitleText, -39));
  // The button records are passed along here and tested later by ButtonContains, so the dialog
  // must be painted once before its loop takes clicks.
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Ok);
  SetColor(kBlack);
  SetTransparentText(true);
  OutTextArial(w.X1 + 8, DialogRow(1) * 16, GetText(kToolText, -29));
  OutTextArial(w.X1 + 8, DialogRow(2) * 16, GetText(kStepOverText, -29));
  DrawDialogValues(d, 0);
}

void OpenToolTable(TDiagnosisDialog& d) {
  // The table starts on a valid tool even if the field holds none. The dialog is painted again
  // whether or not a tool was taken.
  int16_t current = std::clamp<int16_t>(d.Tool, 0, kLastTool);
  if (EditToolTable(current, kLastTool, 0)) d.Tool = current;
  PaintDialog();
}

// Edits one row and returns the key that ended the editing. In the tool row the page keys step by
// one and stop at 0 and 199, and F2 opens the tool table; these change the field here, and the
// dialog loop ignores them.
uint8_t EditDialogRow(TDiagnosisDialog& d, int row) {
  uint8_t exit = kExitNone;
  if (row == 1) {
    EditIntField(d.Tool, kLastTool, 0, kValueWidth, kValueColumn, DialogRow(1), exit);
    if (exit == kExitPageDown) d.Tool = int16_t(std::max(0, d.Tool - 1));
    if (exit == kExitPageUp) d.Tool = int16_t(std::min<int>(kLastTool, d.Tool + 1));
    if (exit == kExitF2) OpenToolTable(d);
  } else {
    EditRealField3(d.StepOver, kValueColumn, DialogRow(2), 100.0f, 0.0f, exit);
  }
  return exit;
}

}  // namespace

// With tip radius 0, ball radius 3 and step-over 10 the step is 3 x 10 / 100 = 0.3. If CellY is
// 0.01 the limit is 0.2, so the step becomes 0.2 and the step-over 0.2 / 3 x 100 = 6.667.
float DiagnosisPathStep(const TReliefHeader& header, const TToolRec& tool, float& stepOver) {
  const double size = double(tool.TipRadius) + tool.BallRadius;
  double s = size * stepOver / 100.0;
  const double most = double(kMostStepCells) * header.CellY;
  // A tool without tip and ball radius has size 0; the second test keeps it out of the division.
  if (s > most && size > 0) {
    s = most;
    stepOver = float(s / size * 100.0);
  }
  // Written as a negated comparison, so that a step that is not a number also sets the step-over
  // to 0.
  if (!(s > kLeastStep)) stepOver = 0.0f;
  return float(s);
}

// Runs the dialog until it is accepted or cancelled. The two results and section 25 are written
// after the tool has passed its checks; on a cancel the caller's values stay untouched.
void MillingDiagnosisDialog(int16_t& toolNumber, float& stepOver, uint8_t& exitCode) {
  ShowCurrentReliefInfo(0);
  HideCursor();
  CursorMode = kDialogCursorMode;
  auto d = std::make_unique<TDiagnosisDialog>();
  ReadCurrentReliefHeader(d->Header);
  TToolPlanRec plan{};
  ReadSection(kDiagnosisSection, &plan, sizeof plan);
  const int16_t storedTool = plan.Tool, storedStepOver = plan.StepOver;  // packed
  d->Tool = std::max<int16_t>(storedTool, 0);
  // A stored value outside the field's range is brought into it.
  d->StepOver = float(std::clamp<int16_t>(storedStepOver, 0, 100));
  TWindowRec& w = d->Window;
  w.X1 = kLeft;
  w.X2 = kRight;
  w.Y1 = kTop;
  w.Y2 = kBottom;
  w.Rows = 9;
  for (int r = 1; r <= 2; ++r) {
    const int32_t y = DialogRow(r) * 16;
    d->Rows[r - 1] = ActiveButton(kValueColumn * 8 - 2, y - 1, (kValueColumn + kValueWidth) * 8 + 1,
                                  y + 16);
  }
  d->ToolArea = ActiveButton(328, w.Y1 + 28, w.X2 - 8, w.Y2 - 6);
  Shown = d.get();
  OpenWindowWithPaint(PaintDialog, w);
  PaintDialog();
  ShowArrowCursor();
  int row = 1;
  exitCode = 0;
  while (exitCode != kCancelled && exitCode != kAccepted) {
    DrawDialogValues(*d, row);
    const uint8_t exit = EditDialogRow(*d, row);
    // The mouse is looked at before the key: a click also ends the field editor, and its exit key
    // must not move the row as well.
    if (MouseButtonState == kButtonRight) {
      exitCode = kCancelled;
      continue;
    }
    if (MouseButtonState == kButtonLeft) {
      // The position is copied before the wait for the button's release, so that a pointer moved
      // meanwhile does not change what was clicked.
      const int16_t x = MouseX, y = MouseY;
      if (ButtonContains(d->Cancel, x, y)) {
        exitCode = kCancelled;
      } else if (ButtonContains(d->Ok, x, y)) {
        exitCode = kAccepted;
      } else {
        WaitMouseRelease();
        if (ButtonContains(d->ToolArea, x, y)) OpenToolTable(*d);
        if (ButtonContains(d->Rows[0], x, y)) row = 1;
        if (ButtonContains(d->Rows[1], x, y)) row = 2;
      }
      continue;
    }
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      continue;
    }
    switch (exit) {
      case kExitAccept:
      case kExitDown: row = 2; break;
      case kExitUp: row = 1; break;
      case kExitCancel: exitCode = kCancelled; break;
      case kExitF1: exitCode = kAccepted; break;
      default: break;
    }
  }
  CloseWindowWithPaint(w);
  Shown = nullptr;
  CloseReliefInfo();
  if (exitCode == kCancelled) return;
  TToolRec tool{};
  // Accepting is not final: a tool number outside the table, or a tool failing the checks, turns
  // the result into a cancel, and nothing is stored.
  GetToolRec(tool, d->Tool);
  if (d->Tool < 0 || d->Tool > kLastTool || !CheckToolValues(tool, kToolChecks)) {
    exitCode = kCancelled;
    return;
  }
  // This time the real step-over is passed, so the caller receives the value already lowered to
  // the 20-cell limit.
  DiagnosisPathStep(d->Header, tool, d->StepOver);
  toolNumber = d->Tool;
  stepOver = d->StepOver;
  // The section is read again and just two fields are replaced, which keeps the rest of the record
  // as stored. The step-over is stored as a whole percent: 6.667 is written as 7, while the caller
  // gets 6.667.
  ReadSection(kDiagnosisSection, &plan, sizeof plan);
  plan.Tool = toolNumber;
  plan.StepOver = int16_t(std::nearbyint(std::clamp(stepOver, 0.0f, 100.0f)));
  WriteSection(kDiagnosisSection, &plan, sizeof plan);
}

bool ReadDiagnosisSection(const std::string& reliefName, int32_t column, int32_t row,
                          int32_t halfColumns, int32_t halfRows, TReliefRaster& section) {
  TReliefCellFile file;
  if (!file.Open(reliefName)) return false;
  const TReliefHeader h = file.Header();
  // A relief smaller than the panel gives a smaller section, never a read
  // outside it.
  const int32_t k = std::clamp(halfColumns, 1, std::max(int32_t(h.Columns) / 2, 1));
  const int32_t l = std::clamp(halfRows, 1, std::max(int32_t(h.Rows) / 2, 1));
  // The centre is moved inward so that the section fits. With 100 columns and a half width of 20,
  // a click on column 5 becomes column 20 and the section starts at column 0.
  const int32_t c = std::clamp(column, k, std::max(int32_t(h.Columns) - k - 1, k));
  const int32_t r = std::clamp(row, l, std::max(int32_t(h.Rows) - l - 1, l));
  TReliefHeader s = h;
  s.Columns = uint16_t(std::min<int32_t>(2 * k, h.Columns));
  s.Rows = uint16_t(std::min<int32_t>(2 * l, h.Rows));
  const int32_t left = c - k, top = r - l;
  s.OriginX = float(double(h.OriginX) + double(left) * h.CellX);
  // Rows count from the top but the origin lies at the bottom, so the origin rises by the rows
  // beneath the section: with 100 rows, top 10 and 40 section rows these are 50 rows.
  s.OriginY = float(double(h.OriginY) + double(int32_t(h.Rows) - top - s.Rows) * h.CellY);
  if (!MakeRaster(section, s, 0)) return false;
  for (int32_t i = 0; i < s.Rows; ++i)
    file.ReadCells(top + i, left, s.Columns, section.Rows[size_t(i)].get());
  file.Close();
  TakeCellRange(section);
  return true;
}

float DiagnosisHeightRange(const TReliefRaster& raster) {
  return float((double(raster.Header.MaxHeight) - raster.Header.MinHeight) *
               raster.Header.HeightStep);
}

// Fills Offset, Cut and Remainder from Section, which must have been read before. A failed offset
// or cut leaves a surface of zeros in its place, so the panels can still be drawn.
void DiagnoseSection(TDiagnosisRasters& d, const TToolRec& tool, float step) {
  d.OffsetDone = false;
  FreeRaster(d.Offset);
  FreeRaster(d.Cut);
  FreeRaster(d.Remainder);
  const TReliefHeader& h = d.Section.Header;
  // Without the section on disk the filter would offset an older one: the
  // diagnosis stops with the write error and no panels of its own.
  if (!SaveRasterFile(d.Section, Work("RELAR1.TMR"), false)) {
    ShowError(8);
    return;
  }
  ToolShapeFilter(Work("RELAR1.TMR"), Work("RELAR2.TMR"), kOffsetKind, tool.TipRadius,
                  tool.FlankAngle, tool.BallRadius, tool.ShaftRadius);
  // A failed offset leaves the files as they are; the panels show what
  // could be loaded.
  d.OffsetDone = TakeReliefResult() == 0;
  if (!MakeRaster(d.Offset, h, 0)) return;
  if (d.OffsetDone) {
    LoadRasterFile(Work("RELAR2.TMR"), d.Offset);
  }
  TakeCellRange(d.Offset);
  bool cut = false;
  // Without an offset neither route has its input, and cut stays false.
  if (d.OffsetDone) cut = step <= kLeastStep ? IdealCut(d, tool) : LinePathCut(d, tool, step);
  PendingErrorCode = 0;
  if (!cut && !MakeRaster(d.Cut, h, 0)) return;
  d.Cut.Header.HeightStep = h.HeightStep;
  TakeCellRange(d.Cut);
  if (!MakeRaster(d.Remainder, h, 0)) return;
  // A height step of 0 or less is replaced by 1, because the remainder is divided by it.
  const double hs = h.HeightStep > 0 ? double(h.HeightStep) : 1.0;
  const double hc = d.Cut.Header.HeightStep;
  const int32_t columns = std::min(d.Section.CellColumns, d.Cut.CellColumns);
  // The remainder is section minus cut in units of the section's height step. With a step of 0.01,
  // a section cell of -100 and a cut cell of -80, the result is -20: the tool stayed 0.2 above the
  // surface. A cut of zeros makes the remainder equal to the section.
  for (int32_t r = 0; r < d.Section.RowCount(); ++r) {
    const int16_t* s = d.Section.Rows[size_t(r)].get();
    const int16_t* c = d.Cut.Rows[size_t(r)].get();
    int16_t* out = d.Remainder.Rows[size_t(r)].get();
    for (int32_t i = 0; i < columns; ++i)
      out[i] = int16_t(std::clamp(std::nearbyint((hs * s[i] - hc * c[i]) / hs), -32767.0, 32767.0));
  }
  TakeCellRange(d.Remainder);
  // Widening comes last, since TakeCellRange would replace the lowered minimum with the cells'
  // own.
  WidenToSection(d.Cut, d.Section);
  WidenToSection(d.Remainder, d.Section);
}

void ShowDiagnosisPanel(const TReliefRaster& raster, int16_t x1, int16_t y1, int16_t x2,
                        int16_t y2, bool shaded, float range) {
  // Shading works on a copy: the caller still needs the section's heights for the offset. If the
  // copy gets no memory, the picture is left out and the height range is still written.
  if (shaded) {
    TReliefRaster copy;
    copy.Header = raster.Header;
    if (AllocRasterRows(copy)) {
      for (int32_t r = 0; r < copy.RowCount() && r < raster.RowCount(); ++r)
        std::memcpy(copy.Rows[size_t(r)].get(), raster.Rows[size_t(r)].get(),
                    size_t(std::min(copy.CellColumns, raster.CellColumns)) * 2);
      ShadeRelief(copy, TElementRec{0, -5000.0f, 5000.0f, 10000.0f});
      DrawReliefInRect(copy, x1, y1, x2, y2);
    }
  } else {
    DrawReliefInRect(raster, x1, y1, x2, y2);
  }
  const std::string text = Fixed3(range) + "mm";
  const int32_t width = TextWidthArial(text);
  // The bar behind the number starts 70 pixels into the panel, or further left when the text is
  // wider than the room that leaves.
  const int32_t right = x2 - 4, left = std::min<int32_t>(right - width, x1 + 70);
  FillBarRGB(left, y2 - 12, right, y2 - 2, PanelColour);
  SetColor(kBlack);
  SetTransparentText(true);
  OutTextArial(right - width, y2 - 12 - 2, text);
}

void MillingDiagnosisView(const std::string& reliefName, int16_t toolNumber, float stepOver) {
  TReliefCellFile file;
  // The file is opened here just for its header; ReadDiagnosisSection opens it again for each
  // section.
  if (!file.Open(reliefName)) return;
  TReliefHeader h = file.Header();
  file.Close();
  TToolRec tool{};
  GetToolRec(tool, toolNumber);
  const float step = DiagnosisPathStep(h, tool, stepOver);

  TWindowRec w;
  w.Rows = int16_t(std::max((ScreenLastRow - ScreenTop - 16) / 16, 8));
  OpenSidePanelWindow(w, GetText(kTitleText, -39));
  const int32_t height = w.Y2 - w.Y1;
  const int32_t inner = height - (height <= 25 ? 23 : 26);
  // The window height is shared by four panels of at least 24 pixels each; py holds their upper
  // edges and, as the fifth value, the end of the last one.
  const int32_t t = std::max(inner / 4, 24);
  const int16_t px1 = int16_t(w.X1 + 4), px2 = int16_t(w.X2 - 4);
  int16_t py[5];
  for (int i = 0; i <= 4; ++i) py[i] = int16_t(w.Y1 + 24 + i * t);
  for (int i = 0; i < 4; ++i) {
    DrawInsetField(px1, py[i], px2, int16_t(py[i + 1] - 2), 1);
    SetColor(kBlack);
    SetTransparentText(true);
    OutTextArial(px1 + 3, py[i + 1] - 18, GetText(kPanelTexts[i], -11));
  }
  // The half sizes follow from the panel's pixels, less the strip for its caption. They are then
  // limited to half the relief, as in ReadDiagnosisSection, so that the marker outlines the same
  // cells the section will contain.
  const int32_t k = std::max((px2 - px1) / 2 - 1, 1), l = std::max((t - 18) / 2 - 1, 1);
  const int32_t kk = std::min(k, std::max(int32_t(h.Columns) / 2, 1));
  const int32_t ll = std::min(l, std::max(int32_t(h.Rows) / 2, 1));
  // Screen pixels per cell, at least 1, so that the marker keeps a size when the view is zoomed
  // far out.
  const int32_t pitchX = std::max(int32_t(std::lround(h.CellX * ScaleX)), 1);
  const int32_t pitchY = std::max(int32_t(std::lround(h.CellY * ScaleY)), 1);
  auto marker = [&](int32_t c, int32_t r) {
    MarkReliefCell(h, c, r, ll * pitchY, kk * pitchX, ll * pitchY, kk * pitchX);
  };
  TDiagnosisRasters d;
  // The value -1 means that no marker stands yet, and 0xFF matches no earlier button state, so the
  // first cell found under the pointer is always handled.
  int32_t shownColumn = -1, shownRow = -1, lastColumn = -1, lastRow = -1;
  uint8_t lastButtons = 0xFF;
  for (;;) {
    WriteStatusLine(1, GetText(kStatusText, -40), 260, kBlack);
    int32_t column = -1, row = -1;
    CellUnderCursor(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellX, h.CellY, row);
    const uint8_t buttons = GetMouseButtons();
    // Tested before the position, so that the right button ends the view even when the pointer is
    // off the relief.
    if (buttons == kButtonRight) break;
    if (column < 0) continue;
    if (column > 0) --column;
    if (row > 0) --row;
    column = std::clamp(column, kk, std::max(int32_t(h.Columns) - kk - 1, kk));
    row = std::clamp(row, ll, std::max(int32_t(h.Rows) - ll - 1, ll));
    // Nothing is done while cell and buttons stay the same. Holding the left button still
    // diagnoses once; dragging it diagnoses again at each new cell.
    if (column == lastColumn && row == lastRow && buttons == lastButtons) continue;
    lastColumn = column;
    lastRow = row;
    lastButtons = buttons;
    // Each marker is drawn a second time at its own cell before the next one appears, and once
    // more after the loop. These pairs must be kept when the loop is changed.
    if (shownColumn >= 0) marker(shownColumn, shownRow);
    marker(column, row);
    shownColumn = column;
    shownRow = row;
    // Clicks outside the relief view, such as on the panels, move the marker at most and start no
    // diagnosis.
    const bool inside = CursorX > ScreenLeft && CursorY > ScreenTop && CursorX < ScreenRight &&
                        CursorY < ScreenBottom;
    if (buttons != kButtonLeft || !inside) continue;
    if (!ReadDiagnosisSection(reliefName, column, row, kk, ll, d.Section)) continue;
    // The section is shown before the diagnosis starts, so the first panel need not wait for the
    // tool filter.
    ShowDiagnosisPanel(d.Section, px1, py[0], px2, int16_t(py[1] - 20), true,
                       DiagnosisHeightRange(d.Section));
    DiagnoseSection(d, tool, step);
    const TReliefRaster* shown[3] = {&d.Offset, &d.Cut, &d.Remainder};
    for (int i = 1; i <= 3; ++i)
      ShowDiagnosisPanel(*shown[i - 1], px1, py[i], px2, int16_t(py[i + 1] - 20), false,
                         DiagnosisHeightRange(*shown[i - 1]));
    FreeRaster(d.Offset);
    FreeRaster(d.Cut);
    FreeRaster(d.Remainder);
  }
  if (shownColumn >= 0) marker(shownColumn, shownRow);
  FreeRaster(d.Section);
  WaitMouseRelease();
  CloseWindow(w);
  ResetStatusLine();
}

void ReliefMillingDiagnosisCommand() {
  int16_t tool = 0;
  float stepOver = 0;
  uint8_t exitCode = 0;
  MillingDiagnosisDialog(tool, stepOver, exitCode);
  if (exitCode == kCancelled || tool < 0 || tool > kLastTool) return;
  MillingDiagnosisView(CurrentReliefName(), tool, stepOver);
}

}  // namespace zarn
