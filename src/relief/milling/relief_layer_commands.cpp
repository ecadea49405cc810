// Layer milling and layer outlines of the current relief (see
// relief_layer_commands.h).
#include "relief/milling/relief_layer_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "construct/relief_projection.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/tool_list.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "raster/patterns/relief_levels.h"
#include "relief/filter/relief_limits.h"
#include "relief/milling/relief_layer_milling.h"
#include "relief/milling/relief_milling_commands.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_info.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/relief_reduction.h"
#include "relief/tooling/tool_shape_filter.h"
#include "shell/path_layers.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr int16_t kPathColour = 13;
constexpr int16_t kLastTool = 199;
// Upper limit of the layers field and of the stored value. Together with the 999 for the step over
// and tool 199 it keeps the casts to int16_t in LayerValuesToPass free of overflow.
constexpr int32_t kMostLayers = 1000;
constexpr uint16_t kTextIncompleteTool = 508;
constexpr int16_t kMillingTitle = 1792, kOutlineTitle = 1802;
// Labels by dialog row, index row - 1. The outline dialog uses the first two and puts
// kReductionText in place of the third; the entries of rows 4 and 6 also head their yes/no menus.
constexpr int16_t kRowTexts[8] = {1793, 1794, 1795, 2612, 1796, 2613, 1797, 1798};
constexpr int16_t kClearingQuestion = 1801;
constexpr int16_t kDepthText = 1799, kPercentText = 1800, kSpacingText = 210;
constexpr int16_t kParameterText = 1456, kReductionText = 3094;
constexpr int16_t kParameterTitle = 2373, kRampText = 1881, kReductionFieldText = 3093;
constexpr int16_t kFirstLevelText = 3095;
constexpr int16_t kBlack = 274, kWhite = 15, kGrey = 7, kInfoColour = 5;
constexpr uint8_t kDialogCursorMode = 4;
// The fixed allowance the outline dialog's depth line subtracts.
constexpr float kOutlineAllowance = 0.2f;
constexpr size_t kRampByte = kRampAngleByte;
// Section 0 is handled as one block of this size: a single value is changed by reading the block,
// patching its bytes and writing the block back.
constexpr uint16_t kSection0Bytes = 256;

// Window geometry (pixels; text rows of 16 pixels).
constexpr int16_t kLeft = 0, kRight = 448, kTop = 160;
// The bottoms follow from the row count. With 8 rows the last is text row 23, the info lines take
// rows 25 to 27 (pixels 400 to 447) and the parameter button starts at 448. With 3 rows the two
// info lines end at pixel 351.
constexpr int16_t kMillingBottom = 478, kOutlineBottom = 382;
// Counted from the top of the screen, not of the window: row 16 is pixel 256, just below the
// picture, which ends at 160 + 28 + 63 = 251. Moving kTop therefore means moving this too.
constexpr int16_t kFirstRow = 16;          // text row of dialog row 1
constexpr int16_t kValueColumn = 20;
constexpr int16_t kValueWidth = 8;

bool ValidTool(int32_t n) { return n >= 0 && n <= kLastTool; }

// The usable-tool check of both dialogs: a radius, both feeds and a station.
bool ToolUsable(const TToolRec& t) {
  return (t.TipRadius > 0 || t.BallRadius > 0) && t.FeedXY > 0 && t.PlungeFeed > 0 &&
         t.Station != 0;
}

std::string Number(float v, int decimals) {
  std::string t;
  RealToText(1, uint8_t(decimals), t, v);
  return t;
}

// State of one open dialog, shared by both commands. Outline selects the variant: then V serves
// with its Tool and Layers alone, row 3 edits Reduction, and StepOver just feeds the info lines.
struct TLayerDialog {
  TWindowRec Window;
  TButtonRec Cancel, Ok, ToolArea, Parameter, Rows[8];
  bool Outline = false;
  int RowCount = 8;
  TLayerMillingValues V;
  int16_t Reduction = 1;
  int32_t StepOver = 50;  // the outline dialog's (not shown)
  // Number last handled by DrawTool. While it equals V.Tool and is valid, Tool holds the matching
  // record; -1 stands for no tool drawn yet.
  int32_t ShownTool = -1;
  TToolRec Tool{};
  TReliefHeader Header{};
};

// The paint function takes no arguments, so it finds the open dialog here. The pointer is set
// before the window opens and cleared after it closes.
TLayerDialog* Shown = nullptr;

int16_t RowOf(int r) { return int16_t(kFirstRow + r - 1); }

std::string RowValue(const TLayerDialog& d, int r) {
  std::string t;
  // Row 3 of the outline dialog shows the name of the reduction level. The clamp keeps the text
  // number within the six level texts: level 4 gives 3095 + 3 = 3098.
  if (d.Outline && r == 3) {
    const int16_t level = std::clamp<int16_t>(d.Reduction, 1, 6);
    return GetText(int16_t(kFirstLevelText + level - 1), -8);
  }
  switch (r) {
    case 1: LongToText(d.V.Tool, kValueWidth, t); break;
    case 2: LongToText(d.V.Layers, kValueWidth, t); break;
    case 3: LongToText(d.V.StepOver, kValueWidth, t); break;
    case 4: YesNoText(d.V.Border, t); break;
    case 5: RealToText(kValueWidth, 3, t, d.V.Angle); break;
    case 6: YesNoText(d.V.Outline, t); break;
    case 7: YesNoText(d.V.Clearing, t); break;
    default: RealToText(kValueWidth, 3, t, d.V.Allowance); break;
  }
  return t;
}

void DrawInfo(TLayerDialog& d) {
  // Loads the record if the number has changed since the last DrawTool, so the figures below
  // belong to the number now in the field. ShownTool stays as it is, which leaves the picture
  // still due.
  if (ValidTool(d.V.Tool) && d.V.Tool != d.ShownTool) GetToolRec(d.Tool, int16_t(d.V.Tool));
  const float allowance = d.Outline ? kOutlineAllowance : d.V.Allowance;
  const int32_t stepOver = d.Outline ? d.StepOver : d.V.StepOver;
  const TLayerInfo info =
      LayerInfo(d.Header, d.Tool, ValidTool(d.V.Tool), d.V.Layers, stepOver, allowance);
  // One text row stays empty under the last field: row 25 for eight fields, row 20 for three.
  const int16_t first = int16_t(RowOf(d.RowCount) + 2);
  const std::string lines[3] = {GetText(kDepthText, -39) + " " + Number(info.DepthPerLayer, 3),
                                GetText(kPercentText, -39) + " " + Number(info.Percent, 3),
                                GetText(kSpacingText, -39) + " " + Number(info.Spacing, 3)};
  const int count = d.Outline ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    const int16_t y = int16_t((first + i) * 16);
    // The text is drawn transparently once DrawRows has run, so the strip is filled first;
    // otherwise new digits would lie over the old ones.
    SetColor(int16_t(260));
    DrawFilledRect(d.Window.X1 + 4, y, d.Window.X1 + 250, y + 15);
    SetColor(kInfoColour);
    OutTextArial(d.Window.X1 + 8, y, lines[i]);
  }
}

void DrawTool(TLayerDialog& d) {
  const TButtonRec& a = d.ToolArea;
  // Set before the range check, so that an invalid number also counts as drawn and the input loop
  // does not draw the empty field again each round.
  d.ShownTool = d.V.Tool;
  if (!ValidTool(d.V.Tool)) {
    DrawInsetField(int16_t(a.X1), int16_t(a.Y1), int16_t(a.X2), int16_t(a.Y2), 1);
    return;
  }
  GetToolRec(d.Tool, int16_t(d.V.Tool));
  DrawToolPicture(int16_t(a.X1), int16_t(a.Y1), int16_t(a.X2), 0, d.Tool, int16_t(a.Y2));
}

void DrawRows(TLayerDialog& d, int current) {
  SetTransparentText(true);
  for (int r = 1; r <= d.RowCount; ++r) {
    // The angle and the outline answer serve the parallel lines only.
    const bool idle = !d.Outline && (r == 5 || r == 6) && d.V.Clearing == 'J';
    // The same glyphs again in the new colour cover the old ones.
    SetColor(idle ? kGrey : kBlack);
    // Label and value switch together: RowValue has the same special case for row 3 of the outline
    // dialog.
    const int16_t label = d.Outline && r == 3 ? kReductionText : kRowTexts[r - 1];
    OutTextArial(d.Window.X1 + 8, RowOf(r) * 16, GetText(label, -19));
    const TButtonRec& b = d.Rows[r - 1];
    DrawInsetField(int16_t(b.X1), int16_t(b.Y1), int16_t(b.X2), int16_t(b.Y2), 1);
    // The row equal to current is marked as the one being edited; PaintLayerDialog passes 0, which
    // marks none.
    WriteTextCell(kValueColumn, RowOf(r), RowValue(d, r), r == current, idle ? kGrey : kBlack,
                  kWhite);
  }
}

// Paints the whole window, both as the window's paint callback and directly after opening. It must
// run before the input loop, because Place does not set Cancel and Ok; their records are handed to
// the button calls here.
void PaintLayerDialog() {
  if (Shown == nullptr) return;
  TLayerDialog& d = *Shown;
  const TWindowRec& w = d.Window;
  DrawGradientPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(d.Outline ? kOutlineTitle : kMillingTitle, -39));
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Cancel);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Ok);
  // Width of the picture, centred in the window: 192 pixels start at 224 - 96 = 128, 80 pixels at
  // 184.
  const int16_t pw = d.Outline ? 80 : 192;
  DrawBitmapResource((w.X1 + w.X2) / 2 - pw / 2, w.Y1 + 28, pw, 63,
                     d.Outline ? "RelNurSchicht" : "RelSchichtBild", platform::kRop3SrcCopy);
  if (!d.Outline)
    DrawIconButton(GetText(kParameterText, -12), "", d.Parameter, 260, kBlack, false);
  DrawRows(d, 0);
  DrawTool(d);
  DrawInfo(d);
}

// Sets the click areas from the window corners, which must be filled in beforehand. DrawRows draws
// the field frames from the same rectangles, so picture and click area stay together.
void Place(TLayerDialog& d) {
  const TWindowRec& w = d.Window;
  for (int r = 1; r <= d.RowCount; ++r) {
    const int32_t y = RowOf(r) * 16;
    // Text cells are 8 by 16 pixels. Columns 20 to 27 become x 158 to 225 with a small margin, and
    // row 1 becomes y 255 to 272.
    d.Rows[r - 1] =
        ActiveButton(kValueColumn * 8 - 2, y - 1, (kValueColumn + kValueWidth) * 8 + 1, y + 16);
  }
  d.ToolArea = ActiveButton(w.X1 + 256, RowOf(1) * 16, w.X2 - 8, RowOf(1) * 16 + 120);
  d.Parameter = ActiveButton(w.X2 - 120, w.Y2 - 30, w.X2 - 8, w.Y2 - 8);
}

void ChooseTool(TLayerDialog& d) {
  // The table works on an int16_t, so the number is clamped into 0 to 199 before it is narrowed.
  int16_t n = int16_t(std::clamp<int32_t>(d.V.Tool, 0, kLastTool));
  EditToolTable(n, kLastTool, kListPlain);
  d.V.Tool = n;
  // Called even when the number is unchanged, so record and picture are read again after the table
  // has been open.
  DrawTool(d);
}

// Page Down lowers and Page Up raises the value by one, stopping at the limits: 1 layer stays 1.
// The input loop does not act on these exit codes, so the same row is edited again with the new
// value.
void StepWithPage(int32_t& v, uint8_t exit, int32_t low, int32_t high) {
  if (exit == kExitPageDown) v = std::max(v - 1, low);
  if (exit == kExitPageUp) v = std::min(v + 1, high);
}

// Edits a 'J'/'N' answer in the cell, or through a menu on F2, and returns the key that ended the
// cell input.
uint8_t EditAnswer(char& answer, int16_t row, int16_t question) {
  std::string yes, no;
  YesNoText('J', yes);
  YesNoText('N', no);
  uint8_t exit = kExitNone;
  EditLetterChoice(answer, 'J', yes, 'N', no, '\0', "", '\0', "", '\0', "", '\0', "",
                   kValueColumn, row, exit);
  if (exit == kExitF2) {
    // The menu works on a copy, so a result other than 'J' or 'N' leaves the answer as it was.
    char a = answer;
    AskYesNoMenu(kRight, int16_t(row * 16), GetText(question, -39), a);
    if (a == 'J' || a == 'N') answer = a;
  }
  // Whatever is not 'J' becomes 'N', so the code behind can rely on just these two letters.
  if (answer != 'J') answer = 'N';
  return exit;
}

// Edits one row in place in d and returns the exit code of its editor; moving to another row is
// left to RunLayerDialog.
uint8_t EditRow(TLayerDialog& d, int row) {
  uint8_t exit = kExitNone;
  const int16_t r = RowOf(row);
  switch (row) {
    case 1:
      EditLongField(d.V.Tool, kLastTool, 0, kValueColumn, r, exit);
      StepWithPage(d.V.Tool, exit, 0, kLastTool);
      if (exit == kExitF2) ChooseTool(d);
      break;
    case 2:
      EditLongField(d.V.Layers, kMostLayers, 1, kValueColumn, r, exit);
      StepWithPage(d.V.Layers, exit, 1, kMostLayers);
      break;
    case 3:
      if (d.Outline) {
        // The level travels through the choice field as a digit: 3 becomes '3' and is turned back
        // by subtracting '0'. The clamp makes sure that the starting letter is one of the six
        // choices.
        char c = char('0' + std::clamp<int16_t>(d.Reduction, 1, 6));
        std::string t[6];
        for (int i = 0; i < 6; ++i) t[i] = GetText(int16_t(kFirstLevelText + i), -8);
        EditLetterChoice(c, '1', t[0], '2', t[1], '3', t[2], '4', t[3], '5', t[4], '6', t[5],
                         kValueColumn, r, exit);
        if (c >= '1' && c <= '6') d.Reduction = int16_t(c - '0');
      } else {
        // Same limits as the clamp in LayerValuesFromPass; the page keys do not step this row.
        EditLongField(d.V.StepOver, 999, 1, kValueColumn, r, exit);
      }
      break;
    case 4: exit = EditAnswer(d.V.Border, r, kRowTexts[3]); break;
    // With clearing 'J' the row reports kExitDown without any input, so moving down from row 4
    // lands on row 6. Row 6 is grey as well then, but it can still be edited.
    case 5:
      // The line angle serves the parallel lines only.
      if (d.V.Clearing == 'J') return kExitDown;
      EditRealField(d.V.Angle, kValueColumn, r, 360.0f, -360.0f, 3, exit);
      break;
    case 6: exit = EditAnswer(d.V.Outline, r, kRowTexts[5]); break;
    case 7: exit = EditAnswer(d.V.Clearing, r, kClearingQuestion); break;
    default: EditRealField(d.V.Allowance, kValueColumn, r, 1000.0f, 0.0f, 3, exit); break;
  }
  return exit;
}

// The input loop of both dialogs; the exit code.
uint8_t RunLayerDialog(TLayerDialog& d) {
  HideCursor();
  CursorMode = kDialogCursorMode;
  TWindowRec& w = d.Window;
  w.X1 = kLeft;
  w.X2 = kRight;
  w.Y1 = kTop;
  w.Y2 = d.Outline ? kOutlineBottom : kMillingBottom;
  w.Rows = d.Outline ? 14 : 20;
  // Needs the corners set above. Shown has to be set before the window opens, since the paint
  // function returns at once while it is null.
  Place(d);
  Shown = &d;
  OpenWindowWithPaint(PaintLayerDialog, w);
  PaintLayerDialog();
  ShowArrowCursor();
  int row = 1;
  uint8_t exitCode = 0;
  while (exitCode != kLayerDialogCancelled && exitCode != kLayerDialogAccepted) {
    // Catches a number typed or stepped in row 1, and reloads picture and record before the info
    // lines are worked out.
    if (d.V.Tool != d.ShownTool) DrawTool(d);
    DrawRows(d, row);
    DrawInfo(d);
    const uint8_t exit = EditRow(d, row);
    // A pressed button is handled before the key code, as a click can end the input of any row.
    if (MouseButtonState == kButtonLeft) {
      // The position is copied before WaitMouseRelease, since the pointer may move until the
      // button is let go.
      const int16_t x = MouseX, y = MouseY;
      if (ButtonContains(d.Cancel, x, y)) {
        exitCode = kLayerDialogCancelled;
      } else if (ButtonContains(d.Ok, x, y)) {
        exitCode = kLayerDialogAccepted;
      } else {
        WaitMouseRelease();
        if (ButtonContains(d.ToolArea, x, y)) ChooseTool(d);
        if (!d.Outline && ButtonContains(d.Parameter, x, y)) {
          DrawIconButton(GetText(kParameterText, -12), "", d.Parameter, 260, kBlack, true);
          // This dialog writes section 0 itself, so its values stay even if the layer dialog is
          // cancelled afterwards.
          MillingReductionParameters();
          DrawIconButton(GetText(kParameterText, -12), "", d.Parameter, 260, kBlack, false);
          row = 1;
        }
        for (int r = 1; r <= d.RowCount; ++r)
          if (ButtonContains(d.Rows[r - 1], x, y)) row = r;
      }
      continue;
    }
    // After an interruption of the view the flag is cleared and the same row is drawn and edited
    // again; the exit code of that round is dropped.
    if (ViewInterrupt != 0) {
      ViewInterrupt = 0;
      continue;
    }
    switch (exit) {
      case kExitAccept:
      case kExitDown: row = std::min(row + 1, d.RowCount); break;
      case kExitUp:
        // Without the step to row 4 below, going up from row 6 would reach the idle row 5, whose
        // kExitDown leads straight back to 6.
        row = std::max(row - 1, 1);
        // Going up over the idle angle row.
        if (!d.Outline && row == 5 && d.V.Clearing == 'J') row = 4;
        break;
      case kExitCancel: exitCode = kLayerDialogCancelled; break;
      case kExitF1: exitCode = kLayerDialogAccepted; break;
      default: break;
    }
  }
  CloseWindowWithPaint(w);
  // Cleared after closing because the callers free the dialog record soon after this function
  // returns.
  Shown = nullptr;
  if (exitCode == kLayerDialogAccepted) {
    // The record is read once more for the final number. A tool that fails the check turns OK into
    // a cancel, so callers need to test for one code only.
    if (ValidTool(d.V.Tool)) GetToolRec(d.Tool, int16_t(d.V.Tool));
    if (!ValidTool(d.V.Tool) || !ToolUsable(d.Tool)) {
      ShowError(kTextIncompleteTool);
      exitCode = kLayerDialogCancelled;
    }
  }
  return exitCode;
}

// Reads a float at a byte offset of section 0. It is copied with memcpy because the offset need
// not be aligned, and the value is returned without a range check.
float SectionZeroFloat(size_t at) {
  uint8_t bytes[kSection0Bytes]{};
  ReadSection(0, bytes, kSection0Bytes);
  float v;
  std::memcpy(&v, bytes + at, sizeof v);
  return v;
}

// Steps 1 to 3 of both commands: the depth box; false when they end.
bool TakeDepthBox(TElementRec (&box)[2]) {
  if (!ReliefPresent()) return false;
  CurrentReliefFrame(box, ZWarning != 0);
  const TBox3DRec frame{box[0], box[1]};
  if (!WarnIfZValues(frame)) return false;
  if (ZWarning != 0) {
    // Both heights are saved first because they change places with their signs reversed: -3 to 1
    // becomes -1 to 3, so the lower value stays in box[0].
    const float z1 = box[0].Z, z2 = box[1].Z;
    box[0].Z = -z2;
    box[1].Z = -z1;
  } else {
    // The range is moved to start at 0: 2 to 5 becomes 0 to 3. The upper value must be worked out
    // before the lower one is zeroed.
    box[1].Z = box[1].Z - box[0].Z;
    box[0].Z = 0.0f;
  }
  return true;
}

}  // namespace

// Brings stored values into the ranges of the dialog fields, whatever the pass holds. An unknown
// letter counts as 'N' for border and outline, but as 'J' for clearing.
TLayerMillingValues LayerValuesFromPass(const TToolPlanRec& p) {
  TLayerMillingValues v;
  v.Tool = std::clamp<int32_t>(p.Tool, 0, kLastTool);
  v.Layers = std::clamp<int32_t>(p.Layers, 1, kMostLayers);
  v.StepOver = std::clamp<int32_t>(p.StepOver, 1, 999);
  v.Border = p.Bytes11[1] == 'J' ? 'J' : 'N';
  v.Outline = p.Bytes11[2] == 'J' ? 'J' : 'N';
  // The finite test is needed besides the clamp, because a NaN passes through std::clamp
  // unchanged.
  v.Angle = std::isfinite(p.Angle) ? std::clamp(float(p.Angle), -360.0f, 360.0f) : 0.0f;
  v.Clearing = p.Bytes22[0] == 'N' ? 'N' : 'J';
  float a;
  // The allowance lies as a raw float in bytes 1 to 4 of Bytes22, behind the clearing letter.
  // LayerValuesToPass must use the same place.
  std::memcpy(&a, &p.Bytes22[1], sizeof a);
  v.Allowance = std::isfinite(a) ? std::clamp(a, 0.0f, 1000.0f) : 0.0f;
  return v;
}

// Writes the values back to where LayerValuesFromPass finds them. Other fields of p are kept, so p
// should be the pass read before.
void LayerValuesToPass(const TLayerMillingValues& v, TToolPlanRec& p) {
  p.Tool = int16_t(v.Tool);
  p.Opened = uint8_t(kExactToolCorrection);
  p.StepOver = int16_t(v.StepOver);
  p.Layers = int16_t(v.Layers);
  p.Bytes11[1] = uint8_t(v.Border);
  p.Bytes11[2] = uint8_t(v.Outline);
  p.Angle = v.Angle;
  p.Bytes22[0] = uint8_t(v.Clearing);
  std::memcpy(&p.Bytes22[1], &v.Allowance, sizeof v.Allowance);
}

// Path spacing as a percentage of the tool size: tip 1, growth 0.1, ball 0 and 50 percent give
// 0.55.
float LayerPathSpacing(float tip, float cellGrowth, float ball, int32_t stepOver) {
  return (tip + cellGrowth + ball) * float(stepOver) / 100;
}

// The part of the allowance that is added to the tip radius: whole up to 0.2, a quarter of the
// rest beyond. 0.2 gives 0.2 and 1.0 gives 0.2 + 0.8 * 0.25 = 0.4, without a jump at the limit.
float AllowanceShare(float a) { return a <= 0.2f ? a : 0.2f + (a - 0.2f) * 0.25f; }

// Turns the level into a reduction value, a fraction of the percentage s that grows with the
// level. For s = 1.6, levels 2 to 6 give 0.05, 0.1, 0.16, 0.267 and 0.4; level 1 gives 0.
float LayerMillingReduction(int16_t level, float tip, float ball, int32_t stepOver) {
  if (level == 1) return 0.0f;
  const float s = PercentOfSum(tip, ball, float(stepOver));
  switch (level) {
    case 2: return s / 32;
    case 3: return s / 16;
    case 4: return s / 10;
    case 5: return s / 6;
    default: return s / 4;
  }
}

// Finer than the milling series at levels 2 to 5 and equal at 6: s = 1.6 gives 0.025, 0.05, 0.1,
// 0.2 and 0.4.
float LayerOutlineReduction(int16_t level, float tip, float ball, int32_t stepOver) {
  if (level == 1) return 0.0f;
  const float s = PercentOfSum(tip, ball, float(stepOver));
  switch (level) {
    case 2: return s / 64;
    case 3: return s / 32;
    case 4: return s / 16;
    case 5: return s / 8;
    default: return s / 4;
  }
}

TLayerInfo LayerInfo(const TReliefHeader& h, const TToolRec& tool, bool validTool,
                     int32_t layers, int32_t stepOver, float allowance) {
  TLayerInfo info;
  const float range = float(int32_t(h.MaxHeight) - h.MinHeight) * h.HeightStep;
  // A height range of 5.2 with allowance 0.2 and 5 layers gives 1.0 per layer; for a tool size of
  // 2 that is 50 percent. Fewer than one layer counts as one, which avoids a division by zero.
  info.DepthPerLayer = (range - allowance) / float(std::max(layers, int32_t(1)));
  const float size = tool.TipRadius + tool.BallRadius;
  // An invalid tool or one of size 0 shows 0 percent instead of dividing by zero.
  info.Percent = validTool && size > 0 ? info.DepthPerLayer * 100 / size : 0.0f;
  info.Spacing = size * float(stepOver) / 100;
  return info;
}

int16_t ReadReductionLevel() {
  uint8_t bytes[kSection0Bytes]{};
  ReadSection(0, bytes, kSection0Bytes);
  int16_t level;
  std::memcpy(&level, bytes + kReductionLevelByte, sizeof level);
  return level;
}

void WriteReductionLevel(int16_t level) {
  uint8_t bytes[kSection0Bytes]{};
  // The section is read first so that its other bytes are written back unchanged.
  ReadSection(0, bytes, kSection0Bytes);
  std::memcpy(bytes + kReductionLevelByte, &level, sizeof level);
  WriteSection(0, bytes, kSection0Bytes);
}

void MillingReductionParameters() {
  TFieldDescArray f;
  f[0].Label = GetText(kRampText, -29);
  f[0].Kind = 'S';
  f[0].Width = 8;
  f[0].Decimals = 3;
  f[0].Min = 10;
  f[0].Max = 90;
  f[0].Value = std::clamp(SectionZeroFloat(kRampByte), 10.0f, 90.0f);
  // The clamp has already brought infinities to a limit; what is left to catch here is a NaN,
  // which becomes 10.
  if (!std::isfinite(f[0].Value)) f[0].Value = 10;
  f[1].Label = GetText(kReductionFieldText, -29);
  f[1].Kind = 'A';
  f[1].Width = 8;
  f[1].Min = 1;
  f[1].Max = 6;
  f[1].Value = float(std::clamp<int16_t>(ReadReductionLevel(), 1, 6));
  // The choice list is indexed by the field value itself, so the entries run from 1 to 6 like Min
  // and Max.
  f[1].List = std::make_unique<TChoiceListRec>();
  f[1].List->Width = 8;
  for (int i = 1; i <= 6; ++i)
    f[1].List->Entries[size_t(i)] = GetText(int16_t(kFirstLevelText + i - 1), -8);
  RunFieldDialogPlain(GetText(kParameterTitle, -39), f, 2);
  // The exit code of the field dialog is taken from Decimals of the last record of the array, well
  // apart from the two fields in use.
  if (f[kFieldRecordCount - 1].Decimals == kLayerDialogCancelled) return;
  uint8_t bytes[kSection0Bytes]{};
  // Read again after the dialog, so that just the ramp angle and the level are replaced in the
  // current contents.
  ReadSection(0, bytes, kSection0Bytes);
  const float ramp = f[0].Value;
  const int16_t level = int16_t(std::lround(f[1].Value));
  std::memcpy(bytes + kRampByte, &ramp, sizeof ramp);
  std::memcpy(bytes + kReductionLevelByte, &level, sizeof level);
  WriteSection(0, bytes, kSection0Bytes);
}

void LayerMillingDialog(TLayerMillingValues& values, const TReliefHeader& header, TToolRec& tool,
                        uint8_t& exitCode) {
  auto d = std::make_unique<TLayerDialog>();
  d->V = values;
  d->Header = header;
  exitCode = RunLayerDialog(*d);
  // Copied back after a cancel too, so the caller must look at exitCode before using them.
  values = d->V;
  tool = d->Tool;
}

void LayerOutlineDialog(int32_t& toolNumber, int32_t& layers, int16_t& reductionLevel,
                        int32_t stepOver, const TReliefHeader& header, TToolRec& tool,
                        uint8_t& exitCode) {
  auto d = std::make_unique<TLayerDialog>();
  d->Outline = true;
  d->RowCount = 3;
  d->V.Tool = toolNumber;
  d->V.Layers = layers;
  d->Reduction = reductionLevel;
  d->StepOver = stepOver;
  d->Header = header;
  exitCode = RunLayerDialog(*d);
  toolNumber = d->V.Tool;
  layers = d->V.Layers;
  reductionLevel = d->Reduction;
  tool = d->Tool;
  // Has to be stored before milling: MillCurrentReliefOutlines gets no level as an argument and
  // reads it from section 0.
  if (exitCode != kLayerDialogCancelled) WriteReductionLevel(reductionLevel);
}

// Reduces the relief, filters it with the tool shape, adds the border if wanted and mills it into
// path layer 0. Returns 0 or the code of the step that failed; with a border, box is widened for
// the caller as well.
int32_t MillCurrentReliefInLayers(const TLayerMillingValues& v, const TToolRec& chosen,
                                  TElementRec (&box)[2]) {
  // A working copy, since its radii grow below. r and b keep the chosen radii for the spacing at
  // the end.
  TToolRec tool = chosen;
  const float r = tool.TipRadius, b = tool.BallRadius;
  const float share = AllowanceShare(v.Allowance);
  tool.TipRadius = r + share;
  ReduceCurrentReliefForTool(
      LayerMillingReduction(ReadReductionLevel(), tool.TipRadius, b, v.StepOver));
  TReliefHeader reduced{};
  // Read after the reduction, because the growth below needs the cell sizes of the reduced relief.
  ReadReducedReliefHeader(reduced);
  SaveRelief1Backup();
  float shaft = tool.ShaftRadius, tip = tool.TipRadius;
  GrowByCellSize(shaft, tip, kExactToolCorrection, reduced.CellY, reduced.CellX);
  tool.ShaftRadius = shaft;
  tool.TipRadius = tip;
  ToolShapeFilter(MillingReliefBackupName(), MillingReliefName(), kExactToolCorrection,
                  tool.TipRadius, tool.FlankAngle, tool.BallRadius, tool.ShaftRadius);
  const int32_t result = TakeReliefResult();
  if (result != 0) return result;
  if (v.Border == 'J') {
    const float w = ToolWidthAtDepth(tool);
    // The bordered relief goes to the backup file and is then copied back to the milling file,
    // which the later steps use.
    AddBorderToReliefFile('J', MillingReliefName(), MillingReliefBackupName(), 0.0f, w);
    const int32_t border = TakeReliefResult();
    if (border != 0) return border;
    // A short copy (shown as a write error) must not be milled.
    if (CopyFileBlocks(MillingReliefBackupName(), MillingReliefName())) return 4;
    // The box follows the relief by the border width on all four sides: with w = 2, X from 0 to
    // 100 becomes -2 to 102.
    box[0].X = box[0].X - w;
    box[0].Y = box[0].Y - w;
    box[1].X = box[1].X + w;
    box[1].Y = box[1].Y + w;
  }
  DrawIdleStatusLine();
  BeginReliefPathLayer(0, int16_t(v.Tool));
  // The spacing of the tool without its allowance share.
  const float spacing = LayerPathSpacing(r, tool.TipRadius - share - r, b, v.StepOver);
  // Taking share and r off the final tip radius leaves the cell growth: r 0.5, share 0.4 and a
  // final tip of 1.0 leave 0.1. With ball 0 and 50 percent the spacing is (0.5 + 0.1) / 2 = 0.3.
  MillReliefInLayers(PathLayerFileName(0), v.Outline == 'J', v.Clearing, spacing, v.Angle,
                     v.Allowance, v.Layers, box, reduced, kPathColour);
  return 0;
}

// The outline counterpart of MillCurrentReliefInLayers: the tool goes into the filter with its own
// radii, without allowance share, cell growth or border.
int32_t MillCurrentReliefOutlines(int32_t toolNumber, int32_t layers, int32_t stepOver,
                                  float angle, const TToolRec& tool, TElementRec (&box)[2]) {
  ReduceCurrentReliefForTool(
      LayerOutlineReduction(ReadReductionLevel(), tool.TipRadius, tool.BallRadius, stepOver));
  TReliefHeader reduced{};
  ReadReducedReliefHeader(reduced);
  SaveRelief1Backup();
  ToolShapeFilter(MillingReliefBackupName(), MillingReliefName(), kExactToolCorrection,
                  tool.TipRadius, tool.FlankAngle, tool.BallRadius, tool.ShaftRadius);
  const int32_t result = TakeReliefResult();
  // Comes before the test of the result, so the previous path is removed even when the filter
  // failed.
  DeletePathLayerFiles(0);
  if (result != 0) return result;
  BeginReliefPathLayer(0, int16_t(toolNumber));
  TReliefLevelParams p;
  p.WithContours = 0;
  p.HatchAngle = angle;
  p.Step = PercentOfSum(tool.TipRadius, tool.BallRadius, float(stepOver));
  p.Allowance = 0;
  p.Strategy = 'S';
  p.ThickenPasses = 1;
  p.TracerStrength = 20;
  p.LevelCount = int16_t(std::clamp<int32_t>(layers, 1, kMostLayers));
  p.Reverse = 0;
  p.DepthRange[0] = box[0];
  p.DepthRange[1] = box[1];
  p.Header = reduced;
  // The angle that MillingReductionParameters stores; the outline dialog itself has no button for
  // it.
  p.RampAngle = SectionZeroFloat(kRampByte);
  p.Colour = kPathColour;
  MillReliefLevels(MillingReliefName(), PathLayerFileName(0), p);
  return 0;
}

void ReliefLayerMillingCommand() {
  TElementRec box[2]{};
  if (!TakeDepthBox(box)) return;
  HideCursor();
  ShowCurrentReliefInfo(0);
  TToolPlanRec passes[3];
  ReadReliefPasses(passes);
  TReliefHeader header{};
  ReadCurrentReliefHeader(header);
  TLayerMillingValues v = LayerValuesFromPass(passes[0]);
  TToolRec tool{};
  uint8_t exitCode = 0;
  LayerMillingDialog(v, header, tool, exitCode);
  // Closed before the exit code is tested, so the info goes away on both ways out.
  CloseReliefInfo();
  if (exitCode == kLayerDialogCancelled) {
    ResetStatusLine();
    ClearProgressBar();
    return;
  }
  // Just the first pass is changed, but all three were read and are written back together.
  LayerValuesToPass(v, passes[0]);
  WriteReliefPasses(passes);
  SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
  ResetStatusLine();
  // The old path goes before the milling starts, so after an early error return it is not left
  // over as if it were the new one.
  DeletePathLayerFiles(0);
  const int32_t result = MillCurrentReliefInLayers(v, tool, box);
  MarkReliefPathIfWritten(box[1].Z);
  ShowReliefResultMessage(result);
  ResetStatusLine();
  ClearProgressBar();
}

void ReliefLayerOutlineCommand() {
  TElementRec box[2]{};
  if (!TakeDepthBox(box)) return;
  HideCursor();
  ShowCurrentReliefInfo(0);
  TToolPlanRec passes[3];
  ReadReliefPasses(passes);
  TReliefHeader header{};
  ReadCurrentReliefHeader(header);
  // Step over and line angle come from the stored first pass and cannot be changed in this dialog;
  // just tool, layers and correction are written back below.
  const TLayerMillingValues v = LayerValuesFromPass(passes[0]);
  int32_t toolNumber = v.Tool, layers = v.Layers;
  int16_t level = ReadReductionLevel();
  TToolRec tool{};
  uint8_t exitCode = 0;
  LayerOutlineDialog(toolNumber, layers, level, v.StepOver, header, tool, exitCode);
  CloseReliefInfo();
  if (exitCode == kLayerDialogCancelled) return;
  passes[0].Tool = int16_t(toolNumber);
  passes[0].Layers = int16_t(layers);
  passes[0].Opened = uint8_t(kExactToolCorrection);
  WriteReliefPasses(passes);
  SetViewAndRedraw(CurrentReliefName(), WorkArea, kReliefView);
  DrawIdleStatusLine();
  StartWorkTimer();
  const int32_t result =
      MillCurrentReliefOutlines(toolNumber, layers, v.StepOver, v.Angle, tool, box);
  MarkReliefPathIfWritten(box[1].Z);
  ShowWorkTime();
  ShowReliefResultMessage(result);
}

}  // namespace zarn
