/*
 * Runs the output settings panel on one record that holds a private copy of the settings section,
 * the chosen dialect and the screen geometry. PostProcessorSettings opens the window, loops over
 * mouse input and returns the result; clicks lead to row editing, the dialect chooser, the
 * parameter dialog or one of the two exits. Edits change the copy, and ConfirmPostSettings writes
 * it back. Each redraw derives the geometry again from the window rectangle. The rotary rule has
 * to run after a change of dialect or diameter, and drawing the rotary label applies it too.
 */
#include "ncout/nc_settings_dialog.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ncout/dialect_chooser.h"
#include "ncout/nc_dialect_params.h"
#include "ncout/nc_file_name.h"
#include "ui/choice_fields.h"
#include "ui/choice_lists.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/ui_colours.h"

namespace zarn {

// Global because the paint routine takes no arguments and finds the record here. It owns the
// record from OpenPostSettingsDialog until the reset in PostProcessorSettings.
std::unique_ptr<TPostSettingsDialogRec> PostSettingsDialog;

namespace {

constexpr int16_t kPanelWidth = 352, kPanelTop = 96, kPanelBottom = 376, kWindowTop = 70;
// The Singles nearest to the decimal limits of the rows.
constexpr float kPositionLimit = 9999.999f, kRotaryLimit = 999.999f;
constexpr uint32_t kBlackRGB = 0, kWhiteRGB = 0x00FFFFFF, kRotaryRGB = 0x009900FF;
constexpr uint32_t kDisabledRGB = 0x00808080, kLockedValueRGB = 0x00C0C0C0;
constexpr int16_t kBlack = 274, kSurfaceFill = 260;
constexpr int16_t kValueWidth = 9;

int16_t I16(int32_t v) { return int16_t(v); }

void SetBox(TButtonRec& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  b.State = 1;
  b.X1 = I16(x1);
  b.Y1 = I16(y1);
  b.X2 = I16(x2);
  b.Y2 = I16(y2);
}

// Columns count text cells of 8 pixels: a panel at X1 = 672 has its labels at column 672 / 8 + 3 =
// 87 and its values at column 117, pixel 936.
int16_t LabelColumn(const TPostSettingsDialogRec& d) { return I16(d.X1 / 8 + 3); }
int16_t ValueColumn(const TPostSettingsDialogRec& d) { return I16(LabelColumn(d) + 30); }
// Text rows are 16 pixels high: with Y1 = 96, row 8 lands on text row 96 / 16 + 3 = 9 and row 16
// on 17. The integer division snaps the rows of a dragged panel to the text grid.
int16_t TextRowOf(const TPostSettingsDialogRec& d, int16_t row) {
  return I16(d.Y1 / 16 + 3 + (row - kFirstSettingsRow));
}

// The table is indexed without a check, so the row must lie in 8 to 16. Its order has to match the
// cases of SettingsRowText and EditRow.
int16_t RowLabel(int16_t row) {
  static constexpr int16_t kLabels[] = {228, 229, 222, 573, 220, 221, 227, 329, 980};
  return kLabels[row - kFirstSettingsRow];
}

// Places every button of the dialog from the panel rectangle.
void PlaceButtons(TPostSettingsDialogRec& d) {
  const TWindowRec& w = d.Window;
  // The title band stops one pixel left of the OK icon, which starts at X2 - 48. The click search
  // takes the first match, so an overlap would turn icon clicks into window drags.
  SetBox(d.Buttons[0], w.X1, w.Y1, w.X2 - 49, w.Y1 + 22);
  SetBox(d.Buttons[1], d.X2 - 26, w.Y1 + 4, d.X2 - 4, w.Y1 + 26);
  SetBox(d.Buttons[2], d.X2 - 48, w.Y1 + 4, d.X2 - 26, w.Y1 + 26);
  const int32_t bottom = d.Y1 + 216;
  SetBox(d.Buttons[3], d.X1 + 8, bottom, d.X1 + 118, bottom + 48);
  SetBox(d.Buttons[4], d.X1 + 122, bottom, d.X1 + 232, bottom + 48);
  SetBox(d.Buttons[5], d.X1 + 236, bottom, d.X1 + 346, bottom + 48);
  const int32_t labelX = LabelColumn(d) * 8;
  const int32_t boxTop = (d.Y1 / 16 + 1) * 16 - 6;
  SetBox(d.Buttons[6], labelX - 10, boxTop, d.X1 + 276, boxTop + 28);
  const int32_t extX = (LabelColumn(d) + 35) * 8 - 8;
  SetBox(d.Buttons[7], extX, boxTop, extX + 56, boxTop + 28);
  for (int16_t row = kFirstSettingsRow; row <= kLastSettingsRow; ++row) {
    const int32_t y = TextRowOf(d, row) * 16;
    // The button index of a value row is the row number itself, which lets the click loop pass a
    // hit straight on as a row. A height of y to y + 15 fills one text row without touching the
    // next.
    SetBox(d.Buttons[row], labelX, y, d.X1 + d.ContentWidth - 4, y + 15);
  }
}

}  // namespace

// --- The record ------------------------------------------------------------------------

void InitPostSettingsRecord(TPostSettingsDialogRec& d, int16_t screenWidth) {
  d = TPostSettingsDialogRec{};
  // The section is read first because the dialect, its name and the rotary rule all come from it.
  // PlaceButtons runs last, since it needs both the panel and the window rectangle.
  ReadNcSetup(d.Setup);
  d.Dialect = d.Setup.CurrentDialect;
  d.DialectName = DialectName(d.Setup, d.Dialect);
  d.X1 = I16(screenWidth - kPanelWidth);
  d.X2 = I16(d.X1 + kPanelWidth);
  d.Y1 = kPanelTop;
  d.Y2 = kPanelBottom;
  d.Window.X1 = d.X1;
  d.Window.X2 = d.X2;
  d.Window.Y1 = kWindowTop;
  d.Window.Y2 = kPanelBottom;
  d.Window.Rows = I16((kPanelBottom - kWindowTop) / 16 + 1);
  ApplyRotaryRule(d);
  PlaceButtons(d);
}

bool RotaryRowLocked(const TPostSettingsDialogRec& d) {
  const TDialectParamRec* params = DialectParams(d.Setup, d.Dialect);
  // A dialect number outside the table, such as -1 for none, has no parameter record and counts as
  // unlocked.
  return params != nullptr && params->RotaryLocked != 0;
}

int ApplyRotaryRule(TPostSettingsDialogRec& d) {
  // The lock is tested first and wins over any value. It clears the diameter in the copy, so a
  // later switch to an unlocked dialect starts from 0 and not from the earlier diameter. Without a
  // lock, -50 is kept and gives 1, while 0.0005 becomes 0 and gives 0.
  if (RotaryRowLocked(d)) {
    d.Setup.RotaryDiameter = 0.0f;
    return 2;
  }
  if (std::fabs(d.Setup.RotaryDiameter) >= 0.001f) return 1;
  d.Setup.RotaryDiameter = 0.0f;
  return 0;
}

std::string BlockNumberingText(int16_t mode) {
  switch (mode) {
    case 0: return " " + GetText(269, -8);
    case 1: return "1,2,3,...";
    case 2: return "G0:1,2,..";
    case 3: return "10,20,...";
    case 4: return "TOOL:1,2.";
    default: return {};
  }
}

std::string SettingsRowText(const TPostSettingsDialogRec& d, int16_t row) {
  const TExternalSetupRec& s = d.Setup;
  std::string text;
  auto number = [&](float v) { RealToText(kValueWidth, 3, text, v); };
  switch (row) {
    case 8: number(s.ParkPosX); break;
    case 9: number(s.ParkPosY); break;
    case 10: number(s.RotaryDiameter); break;
    case 11: text = "    " + GetText(s.CoolantOn != 0 ? 100 : 101, -5); break;
    case 12: number(s.ToolChangePosX); break;
    case 13: number(s.ToolChangePosY); break;
    case 14: number(s.ClearanceZ); break;
    case 15: text = BlockNumberingText(s.BlockNumbering); break;
    case 16: IntToText(s.ReplacementToolStep, kValueWidth, text); break;
    default: break;
  }
  return text;
}

int16_t NextSettingsRow(const TPostSettingsDialogRec& d, int16_t row, uint8_t exit) {
  int16_t step = 0;
  switch (exit) {
    case kExitAccept:
    case kExitDown:
    case kExitPageDown: step = 1; break;
    case kExitUp:
    case kExitPageUp: step = -1; break;
    default: return -1;
  }
  // The clamp holds the end rows: accepting row 16 returns 16 again, so the last row is edited
  // once more and the editing goes on.
  int16_t next = std::clamp<int16_t>(I16(row + step), kFirstSettingsRow, kLastSettingsRow);
  // With the rotary row locked, going down from 9 gives 10 and then 11, and going up from 11 gives
  // 10 and then 9. Row 10 lies at neither end of the range, so the second step needs no clamp.
  if (next == kRotaryRow && RotaryRowLocked(d)) next = I16(next + step);
  return next;
}

int16_t FirstEditedRow(const TPostSettingsDialogRec& d, int16_t row) {
  return row == kRotaryRow && RotaryRowLocked(d) ? NextSettingsRow(d, row, kExitAccept) : row;
}

bool TakeDialectChoice(TPostSettingsDialogRec& d, int32_t index, const std::string& name) {
  // A refused choice returns before anything is assigned, leaving dialect, name and copy in step
  // with each other.
  if (index < 0 || index > 119 || name.empty()) return false;
  d.Dialect = index;
  d.DialectName = name;
  d.Setup.CurrentDialect = int16_t(index);
  // Must follow the assignment of Dialect, because the rule looks up the lock of the new dialect.
  ApplyRotaryRule(d);
  return true;
}

void ConfirmPostSettings(TPostSettingsDialogRec& d) {
  // Writes the whole section, so the dialect choice, the row values and the rest of the copy are
  // stored together.
  WriteNcSetup(d.Setup);
  d.ExitState = kPostSettingsOk;
}

void CancelPostSettings(TPostSettingsDialogRec& d) { d.ExitState = kPostSettingsCancel; }

int16_t PostSettingsResult(const TPostSettingsDialogRec& d) {
  return d.ExitState == kPostSettingsCancel ? int16_t(-1) : d.Setup.CurrentDialect;
}

// --- The screen ------------------------------------------------------------------------

namespace {

void BoxText(const TButtonRec& b, int dx, const std::string& text) {
  FillBarRGB(b.X1, b.Y1, b.X2, b.Y2, kWhiteRGB);
  DrawSunkenFrame(b.X1, b.Y1, b.X2, b.Y2);
  SetColorRGB(kBlackRGB);
  SetTransparentText(true);
  OutTextArial(b.X1 + dx, b.Y1 + 10, text);
  ResetWriteMode();
}

void DrawDialectBoxes(TPostSettingsDialogRec& d) {
  BoxText(d.Buttons[6], 10, d.DialectName);
  // The extension is worked out from the unsaved copy, so it follows a new dialect before OK is
  // pressed.
  BoxText(d.Buttons[7], 18, NcExtension(int16_t(d.Dialect), d.Setup));
}

void DrawRowLabel(TPostSettingsDialogRec& d, int16_t row) {
  uint32_t rgb = kBlackRGB;
  if (row == kRotaryRow) {
    // This changes the record as well as picking the colour: it may set the diameter to 0. The
    // label is therefore drawn before the value, which then shows the diameter the rule left.
    const int colour = ApplyRotaryRule(d);
    rgb = colour == 1 ? kRotaryRGB : colour == 2 ? kDisabledRGB : kBlackRGB;
  }
  const int16_t column = LabelColumn(d), textRow = TextRowOf(d, row);
  ClearTextCells(column, textRow, 29, SurfaceColour());
  WriteTextCellRGB(column, textRow, GetText(RowLabel(row), -29), false, rgb, rgb);
}

void DrawRowValue(TPostSettingsDialogRec& d, int16_t row) {
  const bool grey = row == kRotaryRow && RotaryRowLocked(d);
  // Padding to the full nine cells lets a shorter text cover what a longer one left behind.
  WriteTextCellRGBBox(ValueColumn(d), TextRowOf(d, row),
                      PadRight(SettingsRowText(d, row), kValueWidth), false,
                      grey ? kLockedValueRGB : kBlackRGB, kWhiteRGB);
}

void DrawPostSettingsRows(TPostSettingsDialogRec& d) {
  const int32_t x1 = LabelColumn(d) * 8 - 6, y1 = TextRowOf(d, kFirstSettingsRow) * 16 - 2;
  const int32_t x2 = d.X1 + d.ContentWidth - 2, y2 = TextRowOf(d, kLastSettingsRow) * 16 + 18;
  FillBarRGB(x1, y1, x2, y2, SurfaceColour());
  DrawSunkenFrame(I16(x1), I16(y1), I16(x2), I16(y2));
  for (int16_t row = kFirstSettingsRow; row <= kLastSettingsRow; ++row) {
    DrawRowLabel(d, row);
    DrawRowValue(d, row);
  }
}

void DrawBottomButton(TPostSettingsDialogRec& d, int index, bool pressed) {
  switch (index) {
    case 3: DrawIconButton(GetText(2832, -10), "Parameter", d.Buttons[3], kSurfaceFill, kBlack, pressed); break;
    case 4: DrawIconButton(GetText(192, -8), "OK", d.Buttons[4], kSurfaceFill, kBlack, pressed); break;
    case 5: DrawIconButton(GetText(609, -16), "ABBRUCH", d.Buttons[5], kSurfaceFill, kBlack, pressed); break;
    default: break;
  }
}

void DrawPostSettingsDialog() {
  // The window code holds this routine as its paint callback, so it checks that a record exists
  // before using it.
  if (!PostSettingsDialog) return;
  TPostSettingsDialogRec& d = *PostSettingsDialog;
  const TWindowRec& w = d.Window;
  // Dragging is done on the window rectangle alone, so the panel and then the buttons are derived
  // from it again. The 26 pixels match the opening position, where the window starts at 70 and the
  // panel at 96.
  d.X1 = w.X1;
  d.X2 = w.X2;
  d.Y1 = I16(w.Y1 + 26);
  d.Y2 = w.Y2;
  PlaceButtons(d);
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(2833, -39) + "  " + GetText(757, -29), 2);
  DrawCancelButton(I16(d.X2 - 26), I16(w.Y1 + 4), d.Buttons[1]);
  DrawOkButton(I16(d.X2 - 48), I16(w.Y1 + 4), d.Buttons[2]);
  DrawDialectBoxes(d);
  DrawPostSettingsRows(d);
  for (int i = 3; i <= 5; ++i) DrawBottomButton(d, i, false);
}

void OpenPostSettingsDialog() {
  HideCursor();
  CursorMode = kCursorArrow;
  // The record has to exist and be filled before the window is opened, since both the window
  // rectangle and the paint routine depend on it.
  PostSettingsDialog = std::make_unique<TPostSettingsDialogRec>();
  InitPostSettingsRecord(*PostSettingsDialog, I16(ScreenLastColumn + 1));
  OpenWindowWithPaint(DrawPostSettingsDialog, PostSettingsDialog->Window);
  DrawPostSettingsDialog();
}

void EditRow(TPostSettingsDialogRec& d, int16_t row, bool listOpen, uint8_t& exit) {
  TExternalSetupRec& s = d.Setup;
  const int16_t column = ValueColumn(d), textRow = TextRowOf(d, row);
  // The section's fields are packed: each is edited in a local copy.
  auto real = [&](size_t offset, float min, float max) {
    uint8_t* field = reinterpret_cast<uint8_t*>(&s) + offset;
    float v;
    std::memcpy(&v, field, sizeof v);
    // The editor takes the upper limit before the lower one, the reverse of this helper's own
    // parameters. Whatever it leaves in v is copied back regardless of the exit code.
    EditRealFieldWidth(v, column, textRow, max, min, kValueWidth, 3, exit);
    std::memcpy(field, &v, sizeof v);
  };
  switch (row) {
    case 8: real(offsetof(TExternalSetupRec, ParkPosX), -kPositionLimit, kPositionLimit); break;
    case 9: real(offsetof(TExternalSetupRec, ParkPosY), -kPositionLimit, kPositionLimit); break;
    case 10: real(offsetof(TExternalSetupRec, RotaryDiameter), -kRotaryLimit, kRotaryLimit); break;
    case 11: {
      const std::string yes = "    " + GetText(100, -5), no = "    " + GetText(101, -5);
      // The flag is edited as a letter: J, O and Y share the yes text and N has the no text. The
      // result is folded back to 1 or 0.
      char ch = s.CoolantOn != 0 ? 'J' : 'N';
      EditLetterChoice(ch, 'J', yes, 'O', yes, 'Y', yes, 'N', no, '\0', "", '\0', "", column,
                       textRow, exit);
      s.CoolantOn = IsYesLetter(ch) ? 1 : 0;
      break;
    }
    case 12: real(offsetof(TExternalSetupRec, ToolChangePosX), -kPositionLimit, kPositionLimit); break;
    case 13: real(offsetof(TExternalSetupRec, ToolChangePosY), -kPositionLimit, kPositionLimit); break;
    case 14: real(offsetof(TExternalSetupRec, ClearanceZ), 0.0f, kPositionLimit); break;
    case 15: {
      TChoiceListRec list;
      list.Column = column;
      list.Row = textRow;
      list.Width = 8;
      for (int16_t m = 0; m <= 4; ++m) list.Entries[size_t(m + 1)] = BlockNumberingText(m);
      // List entries count from 1 while modes count from 0, so mode 2 selects entry 3. A stored
      // mode outside 0 to 4 is clamped first: 7 becomes 4 and selects entry 5.
      list.Selected = I16(std::clamp<int16_t>(int16_t(s.BlockNumbering), 0, 4) + 1);
      RunChoiceList(list, listOpen);
      s.BlockNumbering = I16(list.Selected - 1);
      // A picked entry counts as an accepted field, so NextSettingsRow moves on to the row below.
      // Other list exits are passed through unchanged.
      exit = list.ExitCode == kChoicePicked ? kExitAccept : list.ExitCode;
      break;
    }
    case 16: {
      int16_t step = s.ReplacementToolStep;
      EditIntField(step, 1000, 0, kValueWidth, column, textRow, exit);
      s.ReplacementToolStep = step;
      break;
    }
    // An unknown row reports a cancel, which ends the loop in EditPostSettingsRows.
    default: exit = kExitCancel; break;
  }
}

void EditPostSettingsRows(TPostSettingsDialogRec& d, int16_t start) {
  HideCursor();
  WaitMouseRelease();
  CursorMode = kCursorArrow;
  bool listVisited = false;
  int16_t row = FirstEditedRow(d, start);
  while (row >= kFirstSettingsRow) {
    uint8_t exit = kExitAccept;
    // The list is asked to open by itself on the first visit to row 15 within one editing run.
    // Coming back to the row with the arrow keys does not request that again.
    EditRow(d, row, row == 15 && !listVisited, exit);
    if (row == 15) listVisited = true;
    // The label goes first because drawing it applies the rotary rule to the diameter just
    // entered; the value below then shows the result.
    if (row == kRotaryRow) DrawRowLabel(d, row);
    DrawRowValue(d, row);
    // A left click also ends the editing, with the button possibly still down. The click loop can
    // then treat the same press as a hit on another row or button.
    if (exit == kExitCancel || exit == kExitF1 || MouseButtonState == kButtonLeft) break;
    row = NextSettingsRow(d, row, exit);
  }
}

void ChooseDialect(TPostSettingsDialogRec& d) {
  RunDialectChooser();
  // The chooser leaves its result in globals, and a refused one changes nothing. After an accepted
  // choice the rotary row is redrawn too, as the new dialect may lock or release it.
  if (TakeDialectChoice(d, ChosenDialectIndex, ChosenDialectName)) {
    DrawDialectBoxes(d);
    DrawRowLabel(d, kRotaryRow);
    DrawRowValue(d, kRotaryRow);
  }
}

void PressAndRelease(TPostSettingsDialogRec& d, int index) {
  // Buttons 3 to 5 are the wide ones at the bottom; below that only the icons 1 and 2 are passed
  // in. The button stays drawn as pressed, so a caller that keeps the dialog open has to redraw
  // it.
  if (index >= 3) {
    DrawBottomButton(d, index, true);
  } else {
    DrawIconOnlyButton(index == 1 ? "Abbruch" : "OK", d.Buttons[index], kSurfaceFill, true);
  }
  WaitMouseRelease();
}

void RunPostSettingsDialog(TPostSettingsDialogRec& d) {
  d.ExitState = kPostSettingsRunning;
  WaitMouseRelease();
  while (d.ExitState != kPostSettingsOk && d.ExitState != kPostSettingsCancel) {
    TrackMouse();
    if (MouseButtonState == kButtonRight) {
      WaitMouseRelease();
      CancelPostSettings(d);
      break;
    }
    if (MouseButtonState != kButtonLeft) continue;
    int hit = -1;
    // The first button that contains the cursor wins, and -1 remains for a click beside all of
    // them.
    for (int i = 0; i < kPostSettingsButtons && hit < 0; ++i)
      if (d.Buttons[i].State != 0 && ButtonContains(d.Buttons[i], CursorX, CursorY)) hit = i;
    switch (hit) {
      case 0:
        DragWindow(d.Window);
        // The redraw also moves the button rectangles; without it, clicks would still be tested
        // against the old position.
        DrawPostSettingsDialog();
        break;
      case 1:
      case 5:
        PressAndRelease(d, hit);
        CancelPostSettings(d);
        break;
      case 2:
      case 4:
        PressAndRelease(d, hit);
        ConfirmPostSettings(d);
        break;
      case 3:
        PressAndRelease(d, hit);
        // Works from the private copy, the same one ConfirmPostSettings writes as a whole.
        DialectParameterDialog(d.Setup);
        DrawBottomButton(d, 3, false);
        break;
      case 6:
      case 7:
        WaitMouseRelease();
        ChooseDialect(d);
        WaitMouseRelease();
        break;
      case -1:
        WaitMouseRelease();
        break;
      default:
        // Indices 0 to 7 have their own cases, so what arrives here is 8 to 16, a row number.
        EditPostSettingsRows(d, int16_t(hit));
        d.ExitState = kPostSettingsRunning;
        // If a click ended the editing and the button is still down, there is no wait for release,
        // and the next pass of the loop handles that click.
        if (MouseButtonState != kButtonLeft) WaitMouseRelease();
        break;
    }
  }
}

}  // namespace

int16_t PostProcessorSettings() {
  OpenPostSettingsDialog();
  TPostSettingsDialogRec& d = *PostSettingsDialog;
  RunPostSettingsDialog(d);
  // The result is taken while the record still exists. The window is closed before the reset as
  // well, because d refers into the record and is invalid afterwards.
  const int16_t result = PostSettingsResult(d);
  CloseWindowWithPaint(d.Window);
  PostSettingsDialog.reset();
  return result;
}

}  // namespace zarn
