/*
 * Runs the window in which the selection is transformed by typed values, from the command through
 * the editing loop to ApplyTransform. The three shown values belong to the current mode, while
 * each mode has slots of its own in the state; StoreShownValues carries them there before a mode,
 * reference or option changes, and LoadShownValues fetches the new ones after it. Each round of
 * the loop lays the buttons out again before drawing, because their places and states depend on
 * the window and the mode. Mode, options and values are kept for the next opening, also after a
 * cancel.
 */
#include "drawing/transform_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/work_file_cleanup.h"

namespace zarn {

namespace {

// Geometry inside the window.
constexpr int16_t kModeTop = 28;       // mode buttons
// The value rows start below the mode title; in each row the label stands
// left, then the minus button, the field and the plus button, none on
// another.
// The rows stand on text rows (16 pixels) wherever the window was dragged:
// the first one on the first text row at least 68 pixels below the top.
constexpr int16_t kRowsTop = 68;
constexpr int16_t kModeTitleTop = 53;
constexpr int16_t kOptionTop = 176;
constexpr int16_t kReferenceTop = 206;
constexpr int16_t kActionTop = 300;

// Rotation needs the angle and both centre coordinates. The other modes have two rows and, except
// for the slant, a third for Z when 3D is shown.
int RowCount(const TTransformDialogRec& d) {
  if (d.Mode == kTransformRotate) return 3;
  if (d.Show3D && d.Mode != kTransformSlant) return 3;
  return 2;
}

void RowRange(const TTransformDialogRec& d, int row, float& min, float& max) {
  min = -10000, max = 10000;
  if (d.Mode == kTransformRotate && row == 0) min = -360, max = 360;
  // The slant stops at 45 degrees, where the tangent is 1; towards 90 it would grow without limit.
  if (d.Mode == kTransformSlant) min = -45, max = 45;
}

std::string RowLabel(const TTransformDialogRec& d, int row) {
  switch (d.Mode) {
    case kTransformRotate: return row == 0 ? GetText(2872, -8) : row == 1 ? "X" : "Y";
    case kTransformSlant: return row == 0 ? "H" : "V";
    default: return row == 0 ? "X" : row == 1 ? "Y" : "Z";
  }
}

int16_t RowTextRow(const TTransformDialogRec& d, int row) {
  // With the window top at 32 this is (32 + 68 + 15) / 16 = 7, so pixel 112 is the first text row
  // at or below 100. Rows stand two text rows apart.
  return int16_t((d.Window.Y1 + kRowsTop + 15) / 16 + 2 * row);
}
// The column is rounded down to a text cell, so the buttons beside the field take their places
// from it and not from the window edge.
int16_t FieldColumn(const TTransformDialogRec& d) { return int16_t((d.Window.X1 + 80) / 8); }

void DrawButtonFace(const TButtonRec& b, const std::string& text, bool pressed) {
  // State 0 means neither drawn nor clickable, so a button that the mode does not offer vanishes
  // in both ways.
  if (b.State == 0) return;
  SetFillStyle(1, 7);
  SetColor(7);
  DrawFilledRect(b.X1, b.Y1, b.X2, b.Y2);
  if (pressed) DrawSunkenFrame(b.X1, b.Y1, b.X2, b.Y2);
  else DrawRaisedFrame(b.X1, b.Y1, b.X2, b.Y2);
  SetColor(274);
  SetTransparentText(true);
  const int16_t w = TextWidthArial(text);
  OutTextArial((b.X1 + b.X2 - w) / 2, b.Y1 + (b.Y2 - b.Y1 - 14) / 2, text);
}

void DrawRowValue(const TTransformDialogRec& d, int row) {
  std::string text;
  RealToText(8, 3, text, d.Values[row]);
  WriteTextCell(FieldColumn(d), RowTextRow(d, row), text, false, 274, 261);
  ResetWriteMode();
}

void DrawDialog(TTransformDialogRec& d) {
  const TWindowRec& w = d.Window;
  HideCursor();
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(1004, -20), 3);
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Buttons[kTdClose]);
  static const char* const kModeIcons[5] = {"UmfPosit", "UmfDreh", "SkalierProz", "UmfGroesse",
                                            "UmfNeigen"};
  static const char* const kModeLetters[5] = {"P", "R", "%", "S", "N"};
  for (int m = 0; m < 5; ++m) {
    const TButtonRec& b = d.Buttons[kTdFirstMode + m];
    DrawButtonFace(b, kModeLetters[m], d.Mode == m + 1);
    DrawBitmapResource(b.X1 + 7, b.Y1 + 5, 16, 16, kModeIcons[m], 0x00CC0020);
  }
  SetColor(274);
  SetTransparentText(true);
  OutTextArial(w.X1 + 8, w.Y1 + kModeTitleTop, GetText(int16_t(998 + d.Mode), -20));
  // All three strips are cleared, also those the mode does not use; otherwise the third row of the
  // rotation would remain after a change to a mode with two.
  for (int row = 0; row < 3; ++row) {
    const int16_t y = int16_t(RowTextRow(d, row) * 16);
    SetFillStyle(1, 7);
    SetColor(7);
    DrawFilledRect(w.X1 + 4, y, w.X2 - 4, y + 19);
    if (row >= RowCount(d)) continue;
    SetColor(274);
    OutTextArial(w.X1 + 8, y + 2, RowLabel(d, row));
    const TButtonRec& minus = d.Buttons[kTdFirstRow + 3 * row];
    const TButtonRec& plus = d.Buttons[kTdFirstRow + 3 * row + 2];
    // In percent mode a single button mirrors the value, and the minus button is off in the layout
    // as well.
    if (d.Mode == kTransformPercent) {
      DrawButtonFace(plus, "<>", false);
    } else {
      DrawButtonFace(minus, "-", false);
      DrawButtonFace(plus, "+", false);
    }
    DrawRowValue(d, row);
  }
  const bool kindOption = d.Mode == kTransformPosition || d.Mode == kTransformRotate ||
                          d.Mode == kTransformSlant;
  const std::string option = kindOption ? GetText(d.InputKind == kInputAbsolute ? 336 : 337, -20)
                                        : GetText(d.KeepProportions ? 2817 : 2818, -20);
  DrawButtonFace(d.Buttons[kTdOption], option, false);
  // The reference points on the picture of a box.
  const TButtonRec& first = d.Buttons[kTdFirstReference];
  const TButtonRec& last = d.Buttons[kTdFirstReference + 8];
  SetFillStyle(1, 15);
  SetColor(274);
  DrawFilledRect(first.X1 - 6, first.Y1 - 6, last.X2 + 6, last.Y2 + 6);
  // The outline runs through the middle of the handles, which are 10 pixels wide, hence the 5.
  DrawRectOutline(first.X1 + 5, first.Y1 + 5, last.X1 + 5, last.Y1 + 5);
  for (int k = 0; k < 9; ++k) {
    const TButtonRec& b = d.Buttons[kTdFirstReference + k];
    SetFillStyle(1, d.Reference == k + 1 ? 12 : 15);
    SetColor(274);
    DrawFilledRect(b.X1, b.Y1, b.X2, b.Y2);
    DrawRectOutline(b.X1, b.Y1, b.X2, b.Y2);
  }
  if (d.DuplicateOffered) DrawButtonFace(d.Buttons[kTdDuplicate], GetText(1005, -12), false);
  DrawButtonFace(d.Buttons[kTdApply], GetText(1006, -12), false);
  ResetWriteMode();
}

}  // namespace

void TransformDialogOrigin(int16_t& x1, int16_t& y1) {
  x1 = int16_t(ScreenLastColumn - kTransformDialogWidth);
  // The top lies on the next full text row: a ScreenTop of 40 gives 48.
  y1 = int16_t((ScreenTop / 16 + 1) * 16);
}

void LayoutTransformDialog(TTransformDialogRec& d, int16_t x1, int16_t y1) {
  TWindowRec& w = d.Window;
  // The corner has to be set first, since the field column and the text rows below are worked out
  // from it.
  w.X1 = x1, w.Y1 = y1;
  w.X2 = int16_t(x1 + kTransformDialogWidth);
  w.Y2 = int16_t(y1 + kTransformDialogHeight);
  auto& b = d.Buttons;
  b.fill(TButtonRec{});
  b[kTdTitle] = TButtonRec{1, w.X1, w.Y1, int16_t(w.X2 - 28), int16_t(w.Y1 + 22)};
  b[kTdClose] = TButtonRec{1, int16_t(w.X2 - 26), int16_t(w.Y1 + 4), int16_t(w.X2 - 4),
                           int16_t(w.Y1 + 26)};
  for (int m = 0; m < 5; ++m)
    b[kTdFirstMode + m] = TButtonRec{1, int16_t(w.X1 + 6 + 33 * m), int16_t(w.Y1 + kModeTop),
                                     int16_t(w.X1 + 36 + 33 * m), int16_t(w.Y1 + kModeTop + 24)};
  const int16_t column = FieldColumn(d);
  for (int row = 0; row < 3; ++row) {
    const int16_t y = int16_t(RowTextRow(d, row) * 16);
    const bool shown = row < RowCount(d);
    // The step buttons need a shown row and a mode other than percent; the field and the right
    // button need only the shown row.
    const uint8_t steps = shown && d.Mode != kTransformPercent ? 1 : 0;
    b[kTdFirstRow + 3 * row] = TButtonRec{steps, int16_t(column * 8 - 24), int16_t(y + 1),
                                          int16_t(column * 8 - 4), int16_t(y + 19)};
    // The field is 64 pixels wide, which is the eight characters of 8 pixels that the editor
    // writes.
    b[kTdFirstRow + 3 * row + 1] = TButtonRec{uint8_t(shown ? 1 : 0), int16_t(column * 8),
                                              int16_t(y + 4), int16_t(column * 8 + 63),
                                              int16_t(y + 15)};
    b[kTdFirstRow + 3 * row + 2] = TButtonRec{uint8_t(shown ? 1 : 0), int16_t(column * 8 + 68),
                                              int16_t(y + 1), int16_t(column * 8 + 92),
                                              int16_t(y + 19)};
  }
  const bool optionActive = d.Mode >= kTransformPosition && d.Mode <= kTransformSize;
  b[kTdOption] = TButtonRec{1, int16_t(w.X1 + 8), int16_t(w.Y1 + kOptionTop),
                            int16_t(w.X2 - 8), int16_t(w.Y1 + kOptionTop + 22)};
  if (!optionActive) b[kTdOption].State = 1;  // shown; its click does nothing
  for (int k = 0; k < 9; ++k) {
    const int16_t x = int16_t(w.X1 + 58 + 28 * (k % 3));
    const int16_t y = int16_t(w.Y1 + kReferenceTop + 28 * (k / 3));
    b[kTdFirstReference + k] = TButtonRec{1, x, y, int16_t(x + 10), int16_t(y + 10)};
  }
  b[kTdDuplicate] = TButtonRec{uint8_t(d.DuplicateOffered ? 1 : 0), int16_t(w.X1 + 8),
                               int16_t(w.Y1 + kActionTop), int16_t(w.X1 + 84),
                               int16_t(w.Y1 + kActionTop + 30)};
  b[kTdApply] = TButtonRec{1, int16_t(w.X1 + 92), int16_t(w.Y1 + kActionTop),
                           int16_t(w.X2 - 8), int16_t(w.Y1 + kActionTop + 30)};
}

void OpenTransformState(TTransformDialogRec& d, const TBoxRec& box, bool duplicateOffered) {
  d.Box = box;
  d.DuplicateOffered = duplicateOffered;
  // Remembered choices are brought into their valid ranges, because the mode and the reference are
  // used to pick buttons and texts.
  d.Mode = std::clamp<uint8_t>(TransformDialogChoices[0], 1, 5);
  d.InputKind = TransformDialogChoices[1] == kInputAbsolute ? kInputAbsolute : kInputRelative;
  d.Reference = std::clamp<uint8_t>(TransformDialogChoices[2], 1, 9);
  d.ApplyKind = TransformDialogChoices[3] == kApplyDuplicate ? kApplyDuplicate : kApplyTransform;
  double cx = 0, cy = 0;
  BoxPoint(box, 5, cx, cy);
  d.ShiftX = d.ShiftY = 0;
  d.Angle = 0, d.CentreRelX = d.CentreRelY = 0;
  // The absolute centre starts in the middle of the box, and the sizes below start as the box's
  // own, so unchanged values leave the size as it is.
  d.CentreAbsX = float(cx), d.CentreAbsY = float(cy);
  d.PercentX = d.PercentY = 100;
  d.SizeX = box.Max.X - box.Min.X, d.SizeY = box.Max.Y - box.Min.Y;
  d.SlantH = d.SlantV = 0;
  // The last values go into the slots of the last mode.
  for (int i = 0; i < 3; ++i) d.Values[i] = TransformDialogOffsets[size_t(i)];
  // The remembered numbers go through the slots and back. This also sets the step, and an absolute
  // position is replaced by the point of the present box.
  StoreShownValues(d);
  LoadShownValues(d);
}

void StoreShownValues(TTransformDialogRec& d) {
  const float* v = d.Values;
  switch (d.Mode) {
    case kTransformPosition:
      // An absolute position has no slot: it is read from the box on each load, so a typed one is
      // lost when the mode, the reference or the input kind changes.
      if (d.InputKind == kInputRelative) {
        d.ShiftX = v[0], d.ShiftY = v[1];
      }
      break;
    case kTransformRotate:
      d.Angle = v[0];
      if (d.InputKind == kInputRelative) d.CentreRelX = v[1], d.CentreRelY = v[2];
      else d.CentreAbsX = v[1], d.CentreAbsY = v[2];
      break;
    case kTransformPercent: d.PercentX = v[0], d.PercentY = v[1]; break;
    case kTransformSize: d.SizeX = v[0], d.SizeY = v[1]; break;
    case kTransformSlant: d.SlantH = v[0], d.SlantV = v[1]; break;
    default: break;
  }
}

void LoadShownValues(TTransformDialogRec& d) {
  float* v = d.Values;
  v[2] = 0;
  switch (d.Mode) {
    case kTransformPosition:
      if (d.InputKind == kInputAbsolute) {
        double x = 0, y = 0;
        // The coordinates shown are those of the chosen reference point, which is why choosing
        // another one loads the values again.
        BoxPoint(d.Box, d.Reference, x, y);
        v[0] = float(x), v[1] = float(y);
      } else {
        v[0] = d.ShiftX, v[1] = d.ShiftY;
      }
      break;
    case kTransformRotate:
      v[0] = d.Angle;
      v[1] = d.InputKind == kInputRelative ? d.CentreRelX : d.CentreAbsX;
      v[2] = d.InputKind == kInputRelative ? d.CentreRelY : d.CentreAbsY;
      break;
    case kTransformPercent: v[0] = d.PercentX, v[1] = d.PercentY; break;
    case kTransformSize: v[0] = d.SizeX, v[1] = d.SizeY; break;
    case kTransformSlant: v[0] = d.SlantH, v[1] = d.SlantV; break;
    default: break;
  }
  // Degrees and percent step by 1, lengths and slant angles by 0.1.
  d.Step = (d.Mode == kTransformRotate || d.Mode == kTransformPercent) ? 1.0f : 0.1f;
}

void ChooseTransformMode(TTransformDialogRec& d, uint8_t mode) {
  // Storing has to come before the mode changes, because the slots are picked by the mode; the
  // other way round an angle could end up as a width.
  StoreShownValues(d);
  d.Mode = std::clamp<uint8_t>(mode, 1, 5);
  LoadShownValues(d);
}

void ChooseReference(TTransformDialogRec& d, uint8_t reference) {
  StoreShownValues(d);
  d.Reference = std::clamp<uint8_t>(reference, 1, 9);
  LoadShownValues(d);
}

void ToggleOption(TTransformDialogRec& d) {
  // The slant has no option, so a click there changes nothing.
  if (d.Mode > kTransformSize) return;
  StoreShownValues(d);
  if (d.Mode == kTransformPosition || d.Mode == kTransformRotate)
    d.InputKind = d.InputKind == kInputAbsolute ? kInputRelative : kInputAbsolute;
  else
    d.KeepProportions = !d.KeepProportions;
  LoadShownValues(d);
}

void StepRow(TTransformDialogRec& d, int row, int direction) {
  if (row < 0 || row >= RowCount(d)) return;
  float min = 0, max = 0;
  auto add = [&](int r, float amount) {
    // Each row is held in its own range, so a coupled row stops at its limit even when the clicked
    // one can still move.
    RowRange(d, r, min, max);
    d.Values[r] = std::clamp(d.Values[r] + amount, min, max);
  };
  const bool keep = d.KeepProportions &&
                    (d.Mode == kTransformPercent || d.Mode == kTransformSize) && row < 2;
  if (d.Mode == kTransformPercent) {
    // The row button mirrors.
    d.Values[row] = -d.Values[row];
    // With kept proportions both signs turn, 100 and 50 becoming -100 and -50. The range is the
    // same on both sides of zero, so no clamping is needed.
    if (keep) d.Values[1 - row] = -d.Values[1 - row];
    return;
  }
  const float step = float(direction) * d.Step;
  add(row, step);
  if (keep) add(1 - row, row == 0 ? step : -step);
}

void TypedRowValue(TTransformDialogRec& d, int row, float value) {
  if (row < 0 || row >= RowCount(d)) return;
  float min = 0, max = 0;
  RowRange(d, row, min, max);
  value = std::clamp(value, min, max);
  // The old value is needed for the ratio and has to be read before it is overwritten.
  const float old = d.Values[row];
  d.Values[row] = value;
  const bool keep = d.KeepProportions &&
                    (d.Mode == kTransformPercent || d.Mode == kTransformSize) && row < 2;
  // A size of 50 by 20 with the width typed as 100 has the ratio 2, so the height becomes 40. From
  // an old value of 0 no ratio can be formed, and the other row stays.
  if (keep && old != 0) {
    const int other = 1 - row;
    RowRange(d, other, min, max);
    d.Values[other] = std::clamp(d.Values[other] * (value / old), min, max);
  }
}

void CloseTransformState(const TTransformDialogRec& d) {
  TransformDialogChoices = {d.Mode, d.InputKind, d.Reference, d.ApplyKind};
  TransformDialogOffsets = {d.Values[0], d.Values[1], d.Values[2]};
}

namespace {

// Runs the open dialog; true when it ended with duplicate or apply.
bool RunDialog(TTransformDialogRec& d) {
  int row = 0;
  for (;;) {
    LayoutTransformDialog(d, d.Window.X1, d.Window.Y1);
    DrawDialog(d);
    const int rows = RowCount(d);
    // A mode with fewer rows may have been chosen since the last round.
    row = std::clamp(row, 0, rows - 1);
    float min = 0, max = 0;
    RowRange(d, row, min, max);
    float value = d.Values[row];
    uint8_t exit = 0;
    EditRealFieldWidth(value, FieldColumn(d), RowTextRow(d, row), max, min, 8, 3, exit);
    // The edited number is taken over before the click is looked at, so a click on apply or on
    // another mode does not lose what was just typed. Comparing first keeps an untouched row from
    // scaling its partner.
    if (value != d.Values[row]) TypedRowValue(d, row, value);
    if (MouseButtonState == kButtonRight) return false;
    if (MouseButtonState == kButtonLeft) {
      int hit = -1;
      for (int n = 0; n < kTransformButtons && hit < 0; ++n)
        if (d.Buttons[n].State != 0 && ButtonContains(d.Buttons[n], MouseX, MouseY)) hit = n;
      if (hit == kTdTitle) {
        const int16_t x = d.Window.X1, y = d.Window.Y1;
        DragWindow(d.Window);
        // A dragged window goes straight to a new layout, since the button places are still those
        // of the old position.
        if (d.Window.X1 != x || d.Window.Y1 != y) continue;
      }
      // Waiting for the release keeps one press from being handled again in the next round.
      WaitMouseRelease();
      if (hit == kTdClose) return false;
      if (hit == kTdDuplicate) {
        d.ApplyKind = kApplyDuplicate;
        return true;
      }
      if (hit == kTdApply) {
        d.ApplyKind = kApplyTransform;
        return true;
      }
      if (hit >= kTdFirstMode && hit < kTdFirstMode + 5) {
        ChooseTransformMode(d, uint8_t(hit - kTdFirstMode + 1));
        row = 0;
      } else if (hit == kTdOption) {
        ToggleOption(d);
      } else if (hit >= kTdFirstReference && hit < kTdFirstReference + 9) {
        ChooseReference(d, uint8_t(hit - kTdFirstReference + 1));
      } else if (hit >= kTdFirstRow && hit < kTdOption) {
        // Three buttons belong to a row: the sixth one, offset 5, gives row 1 and part 2, its plus
        // button. Part 1 is the field itself, and a click there only moves the editing to it.
        const int r = (hit - kTdFirstRow) / 3, part = (hit - kTdFirstRow) % 3;
        if (part == 1) row = r;
        else StepRow(d, r, part == 0 ? -1 : 1);
      }
      continue;
    }
    switch (exit) {
      case kExitCancel: return false;
      case kExitF1:
        d.ApplyKind = kApplyTransform;
        return true;
      case kExitUp: row = row > 0 ? row - 1 : 0; break;
      case kExitPageDown: row = rows - 1; break;
      case kExitPageUp: row = 0; break;
      // From the last row it goes on to the first, so Enter does not close the dialog; F1 or a
      // button does.
      default: row = row + 1 < rows ? row + 1 : 0; break;  // Enter, Tab, Down
    }
  }
}

}  // namespace

void TransformDialog(TSelectionHandles& handles, TBoxRec& box, bool duplicateOffered) {
  // Without an active selection or with an empty file nothing opens, and the box and the handles
  // stay untouched.
  if (SelectionActive == 0 || CountElementRecords(SelectionFilePath()) <= 0) return;
  SelectionBox(box);
  TTransformDialogRec d;
  OpenTransformState(d, box, duplicateOffered);
  int16_t x1 = 0, y1 = 0;
  TransformDialogOrigin(x1, y1);
  LayoutTransformDialog(d, x1, y1);
  d.Window.Rows = RowsForHeight(int16_t(kTransformDialogHeight + 2));
  OpenWindow(d.Window);
  const bool accepted = RunDialog(d);
  // Also done after a cancel, though only the shown values and the choices outlive the dialog.
  StoreShownValues(d);
  CloseWindow(d.Window);
  if (accepted) {
    // The values go over by position: for a rotation X is the angle and Y and Z are the centre.
    // ApplyTransform may change this copy, not the dialog's state.
    TTransformValues v{d.Mode, d.InputKind, d.Reference, d.ApplyKind,
                       d.Values[0], d.Values[1], d.Values[2]};
    ApplyTransform(v, box);
    // An absolute position is kept as the shift it became, so that the
    // same values applied again move nothing. The rotation keeps the centre
    // as typed: its absolute form under the relative input kind would move
    // the centre on the next run.
    if (d.Mode == kTransformPosition) d.Values[0] = v.X, d.Values[1] = v.Y;
  }
  CloseTransformState(d);
  // The old handles belong to the box before the transform, so they are all switched off.
  handles.fill(TButtonRec{});
  WaitMouseRelease();
}

void TransformCommand() {
  if (!EnsureSelectionClean()) return;
  TBoxRec box{};
  SelectionBox(box);
  // The handles have to be hidden first, because the dialog empties the button records that say
  // where they are drawn.
  HideSelectionHandles(SelectionHandles, SelectionHandleBox);
  TransformDialog(SelectionHandles, box, true);
  // Queued after a cancel as well.
  QueueSelectLayer();
}

}  // namespace zarn
