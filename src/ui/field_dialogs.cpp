/*
 * Runs a modal form of labelled fields held in the caller's array, edited in place. The public
 * entry points end in RunFieldDialogIn, which measures the texts and pictures into a Dialog,
 * places and draws it, then alternates EditStep with FieldDialogClick; the exit code passed
 * between them decides whether to move, stay or finish. Cancel restores saved copies of the
 * values. The outcome also goes into the last record of the array, where AskFourValues picks it
 * up. ViewInterrupt signals a repaint throughout, so it is cleared on entry and set again at the
 * end if needed.
 */
#include "ui/field_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/clock.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/layer_chooser.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

// Receives the tool number by reference and may change it. Both hooks may stay empty: they are
// tested before each call.
std::function<void(int16_t& tool, uint8_t listMode)> ToolTableEditorHook;
std::function<void(int16_t tool, int16_t x1, int16_t y1, int16_t x2, int16_t y2)>
    ToolPictureHook;

namespace {

constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;
constexpr int16_t kGreen = 2;
constexpr int16_t kRed = 4;
constexpr int16_t kLightBlue = 9;
constexpr int16_t kGreyInk = 8;
constexpr int16_t kPictureBandColour = 510;
constexpr int16_t kYesNoWidth = 5;
constexpr size_t kEditBufferLength = 40;

int16_t I16(int32_t v) { return int16_t(v); }
// Down to a multiple of step, also for negative values.
int32_t FloorTo(int32_t v, int32_t step) { return (v / step - (v % step < 0 ? 1 : 0)) * step; }
// The negated test also catches NaN, so NaN and values too large for 32 bits give 0 instead of an
// undefined conversion.
int32_t RoundValue(float v) {
  if (!(v > -2.0e9f && v < 2.0e9f)) return 0;
  return int32_t(std::nearbyint(v));
}
std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }
std::string PadTo(std::string s, size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  return s;
}
// Yes is exactly 1; every other value shows as No.
std::string YesNoOf(float value) {
  return GetText(value == 1.0f ? kYesTextNumber : kNoTextNumber, kYesNoWidth);
}

// Everything one run of the dialog keeps.
struct Dialog {
  explicit Dialog(TFieldDescArray& f) : fields(f) {}
  TFieldDescArray& fields;
  int n = 0;
  bool movable = false;
  int16_t placement = 0;
  // L and M count the text columns of labels and values, P the text rows of the picture band. 15
  // and 8 are the least widths; RunFieldDialogIn widens them to the longest label and the widest
  // field.
  int L = 15, M = 8, P = 0, rows = 0;
  int H = 0;  // text columns of the hints right of the value cells, margins included
  // Fields stand in columns of `perColumn` rows, filled top to bottom and
  // left to right; one column holds them all.
  int columns = 1, perColumn = 1;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int picW = 0, picH = 0;
  int toolField = -1;  // 1-based, -1 none
  int16_t toolNumber = -1;
  uint8_t toolListMode = 0;
  TWindowRec window;
  TButtonRec okButton, cancelButton;
  std::string title;

  // Field numbers are 1-based throughout the dialog, array indices 0-based.
  TFieldDescRec& F(int i) { return fields[size_t(i - 1)]; }
  // Text cells are 8 pixels wide and 16 high, so X1 = 80 gives column 11. The divisions are exact
  // because PlaceFieldDialog aligns the corner to whole cells.
  int C0() const { return X1 / 8 + 1; }
  int R0() const { return Y1 / 16 + 1 + P; }
  // Text columns of one field column: margin, labels, gap, values, margin.
  int Stride() const { return L + 3 + M + H; }
  // With 7 fields in columns of 3, field 5 gets column 4 / 3 = 1 and, in RowOf, the second row of
  // that column.
  int ColumnOf(int i) const { return (i - 1) / perColumn; }
  int RowOf(int i) const { return R0() + (i - 1) % perColumn + 1; }
  int LabelColumn(int i) const { return C0() + ColumnOf(i) * Stride(); }
  // M is capped at the longest field text, so a wider field is narrowed to it here.
  int CellWidth(const TFieldDescRec& f) const { return std::min<int>(f.Width, M); }
  // Narrow cells are pushed right so that all values of a field column end at the same place: with
  // M = 8, a cell of width 5 starts 3 columns further right than one of width 8.
  int ValueColumn(int i) const {
    return LabelColumn(i) + L + 1 + M - CellWidth(fields[size_t(i - 1)]);
  }
};

bool IsDisabled(const TFieldDescRec& f) { return f.Disabled && f.Disabled(); }

// Being disabled outranks the kind, so a disabled layer field turns grey on white rather than
// keeping its layer colour. Kinds 'C' and 'c' differ only in whether Yes is the green or the red
// answer.
void ValueColours(const TFieldDescRec& f, int16_t& ink, int16_t& box) {
  ink = kBlack;
  box = kWhite;
  if (IsDisabled(f)) {
    ink = kGreyInk;
    return;
  }
  switch (f.Kind) {
    case 'C': ink = f.Value == 1.0f ? kGreen : kRed; break;
    case 'c': ink = f.Value == 1.0f ? kRed : kGreen; break;
    case 'R': ink = kLightBlue; break;
    case 'L':
    case 'W': {
      const int16_t layer = I16(RoundValue(f.Value));
      box = LayerColour(layer);
      ink = ContrastTextColour(layer);
      break;
    }
    default: break;
  }
}

std::string ShownValue(const Dialog& d, const TFieldDescRec& f) {
  return Cut(FormatFieldValue(f), size_t(d.M));
}

void DrawValue(Dialog& d, int i, bool highlighted) {
  TFieldDescRec& f = d.F(i);
  // Refresh may change the record, so it has to run before the colours and the text are taken from
  // it.
  if (f.Refresh) f.Refresh(f);
  int16_t ink = kBlack, box = kWhite;
  ValueColours(f, ink, box);
  WriteTextCell(I16(d.ValueColumn(i)), I16(d.RowOf(i)), ShownValue(d, f), highlighted, ink, box);
  ResetWriteMode();
}

// Repaints the band above the fields for the current field. Clearing it first removes the picture
// of the field that was current before. Pictures stand on the bottom line of the band, and a
// drawing callback takes precedence over a picture file.
void DrawFieldPicture(Dialog& d, int current) {
  if (d.P < 1) return;
  const int16_t band = I16(d.Y1 + 29 + 16 * d.P);
  SetFillStyle(1, kPictureBandColour);
  DrawFilledRect(d.X1 + 6, d.Y1 + 29, d.X2 - 6, band);
  SetColor(kBlack);
  DrawLine(d.X1 + 6, band, d.X2 - 6, band);
  const TFieldDescRec& f = d.F(current);
  if (f.DrawPicture && f.PictureWidth > 1 && f.PictureHeight > 1) {
    f.DrawPicture(I16(d.X1 + 6), I16(band - f.PictureHeight), I16(d.X1 + 5 + f.PictureWidth),
                  I16(band - 1));
  } else if (!f.Picture.empty() && f.PictureWidth > 1 && f.PictureHeight > 1) {
    DrawDialogPicture(f.Picture, I16(d.X1 + 6), I16(band - f.PictureHeight), f.PictureWidth,
                      f.PictureHeight, 256);
  }
  // The tool picture sits at the right end whichever field is current. It reaches 143 pixels up
  // from the bottom line, which is why a dialog with a tool field has at least 9 band rows (144
  // pixels).
  if (d.toolField > 0 && ToolPictureHook) {
    ToolPictureHook(d.toolNumber, I16(d.X2 - 110), I16(band - 143), I16(d.X2 - 6),
                    I16(band - 1));
  }
}

void DrawFieldDialog(Dialog& d) {
  d.cancelButton.State = 1;
  d.okButton.State = 1;
  DrawDialogFrame(d.window, d.title, false, d.cancelButton, d.okButton);
  for (int i = 1; i <= d.n; ++i) {
    const TFieldDescRec& f = d.F(i);
    const int row = d.RowOf(i);
    // Right pixel edge of the whole field column, hints included; the inset box below stops H text
    // columns short of it.
    const int right = d.X1 + (d.ColumnOf(i) + 1) * d.Stride() * 8;
    WriteTextCellTransparent(I16(d.LabelColumn(i)), I16(row), f.Label, false, kBlack, kBlack);
    DrawInsetField(I16((d.LabelColumn(i) + d.L) * 8 + 6), I16(16 * row + 2),
                   I16(right - 6 - 8 * d.H), I16(16 * (row + 1) + 1), 0);
    if (!f.Hint.empty()) {
      WriteTextCellTransparent(I16(d.LabelColumn(i) + d.L + d.M + 3), I16(row), f.Hint, false,
                               kBlack, kBlack);
    }
    DrawValue(d, i, false);
  }
  ResetWriteMode();
  // The dialog has just been painted, so a pending repaint is satisfied. Left set, the flag would
  // end EditYesNo before it read a key.
  ViewInterrupt = 0;
}

// Yes/no editing: keys and buttons until an exit code comes.
void EditYesNo(Dialog& d, int current, uint8_t& exitCode) {
  // Editing works directly on f.Value; a cancelled answer is undone only at the end of
  // RunFieldDialogIn. A repaint ends the loop with the exit code still kExitNone.
  TFieldDescRec& f = d.F(current);
  exitCode = kExitNone;
  DrawValue(d, current, true);
  // Otherwise the click that selected this field would count as a new one and leave it at once.
  WaitMouseRelease();
  while (exitCode == kExitNone && ViewInterrupt == 0) {
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons != kButtonNone) {
      // A left click passes on its own button code; the dialog loop then polls the mouse again in
      // FieldDialogClick to find what was hit.
      exitCode = buttons == kButtonRight    ? kExitCancel
                 : buttons == kButtonMiddle ? kExitF2
                                            : buttons;
      break;
    }
    if (!KeyPressed()) {
      // Gives up the processor while neither a key nor a button is waiting.
      platform::SleepMs(1);
      continue;
    }
    uint8_t key = ReadKey();
    // Letters are compared as capitals: 'j' (106) becomes 'J' (74).
    if (key >= 'a' && key <= 'z') key = uint8_t(key - 32);
    // A zero byte announces a function key, whose code ReadFunctionKey turns into an exit code.
    if (key == 0) {
      ReadFunctionKey(exitCode);
    } else if (key == 'J' || key == 'O' || key == 'Y') {
      f.Value = 1.0f;
    } else if (key == 'N') {
      f.Value = 0.0f;
    } else if (key == 9) {
      exitCode = kExitDown;
    } else if (key == 13) {
      exitCode = kExitAccept;
    } else if (key == 27) {
      exitCode = kExitCancel;
    }
    DrawValue(d, current, true);
  }
}


// One edit of the current field; returns stay (0 leaves the field).
int EditStep(Dialog& d, int current, int previous, uint8_t& exitCode, bool& endByYes) {
  // The caller repeats the step while the result is not 0, so a number that cannot be read or is
  // out of range keeps the user in the field. Each repeat builds the edit text anew from f.Value.
  TFieldDescRec& f = d.F(current);
  DrawFieldPicture(d, current);
  std::string buffer = Cut(FormatFieldValue(f), kEditBufferLength);
  const int16_t column = I16(d.ValueColumn(current));
  const int16_t row = I16(d.RowOf(current));
  const int16_t width = I16(d.CellWidth(f));
  int stay = -1;
  switch (f.Kind) {
    case 'I':
    case 'R':
    case 'S':
    case 'L':
    case 'W': {
      if (f.Kind == 'L' || f.Kind == 'W') {
        // The shown '#' is no part of the number.
        if (!buffer.empty() && buffer[0] == '#') buffer[0] = ' ';
      }
      EditField(column, row, width, kFieldNumber, buffer, kBlack, kWhite, exitCode);
      // The chooser replaces the typed text, which is not evaluated. Exit code none then keeps
      // this field current, so the chosen layer is shown and can be edited further.
      if (f.Kind == 'L' && exitCode == kExitF2) {
        int16_t layer = I16(std::max(0, RoundValue(f.Value)));
        if (ChooseLayerNumber(layer)) f.Value = layer;
        exitCode = kExitNone;
        stay = 0;
        break;
      }
      // Only passes the request on: the dialog loop opens the tool table, because it also has to
      // update the tool number and redraw the tool field.
      if (f.Kind == 'W' && exitCode == kExitF2) {
        exitCode = kExitToolTable;
        stay = 0;
        break;
      }
      int16_t errorPos = 0;
      f.Value = EvalNumberInput(buffer, errorPos);
      // A nonzero error position makes the caller edit the field again.
      stay = errorPos;
      // Written as a negated comparison so that NaN counts as out of range too.
      if (f.Value > f.Max || !(f.Value >= f.Min)) {
        if (exitCode == kExitCancel) {
          f.Value = f.Min;
          stay = 0;
        } else {
          stay = -1;
          // A tool number is pulled to the nearer limit at once, while other kinds show the
          // rejected value again: with limits 0 to 50, an entry of 70 comes back as 50 in a 'W'
          // field and as 70 in an 'I' field.
          if (f.Kind == 'W') f.Value = std::clamp(std::isnan(f.Value) ? f.Min : f.Value, f.Min, f.Max);
        }
      }
      // Keeps the number that DrawFieldPicture hands to the tool picture in step with the field.
      if (f.Kind == 'W' && current == d.toolField) d.toolNumber = I16(RoundValue(f.Value));
      break;
    }
    case 'T': {
      // Edits a copy, so that cancel leaves the field's text alone.
      std::string text = f.Text;
      EditField(column, row, width, f.Width == 1 ? kFieldUpper : kFieldText, text, kBlack, kWhite,
                exitCode);
      if (exitCode != kExitCancel) f.Text = Cut(text, kFieldTextLength);
      stay = 0;
      break;
    }
    case 'A': {
      if (f.List) {
        TChoiceListRec& list = *f.List;
        list.Column = column;
        list.Row = row;
        list.Width = width;
        list.Selected = I16(RoundValue(f.Value));
        // The flag is false on the very first edit, where previous equals current and the code is
        // accept; arriving from another field makes it true.
        RunChoiceList(list, previous != current || exitCode != kExitAccept);
        float v = float(list.Selected);
        // The limits are applied after the list has returned, the minimum last.
        if (v > f.Max) v = f.Max;
        if (v < f.Min) v = f.Min;
        f.Value = v;
        exitCode = list.ExitCode;
      }
      stay = 0;
      break;
    }
    case 'B':
    case 'C':
    case 'c':
    case 'D':
      EditYesNo(d, current, exitCode);
      stay = 0;
      // Yes in a 'D' field finishes the whole dialog, whichever key or button left the field.
      if (f.Kind == 'D' && f.Value == 1.0f) endByYes = true;
      break;
    default:
      // Kinds without an editor leave the exit code as it came in, so an accept that led here goes
      // on to the next field.
      stay = 0;
      break;
  }
  return stay;
}

bool StrictlyInside(const TButtonRec& b, int16_t x, int16_t y) {
  return b.X1 < x && x < b.X2 && b.Y1 < y && y < b.Y2;
}

// A left click in the dialog; leaves exitCode alone when it hits nothing.
void FieldDialogClick(Dialog& d, int& current, uint8_t& exitCode) {
  // Needs the button still held, since it polls the mouse itself. The tests run from specific to
  // general: buttons, title strip, tool picture, then the field area.
  int16_t x = 0, y = 0;
  if (PollMouse(x, y) != kButtonLeft) return;
  if (StrictlyInside(d.okButton, x, y)) {
    exitCode = kExitF1;
  } else if (StrictlyInside(d.cancelButton, x, y)) {
    exitCode = kExitCancel;
  } else if (d.movable && d.X1 < x && x < d.X2 && d.Y1 < y && y < d.Y1 + 22) {
    // All cells are computed from X1 and Y1, so the dialog's corners must follow the window by the
    // same distance before everything is redrawn.
    const int16_t oldX = d.window.X1, oldY = d.window.Y1;
    DragWindow(d.window);
    d.X1 = I16(d.X1 + d.window.X1 - oldX);
    d.X2 = I16(d.X2 + d.window.X1 - oldX);
    d.Y1 = I16(d.Y1 + d.window.Y1 - oldY);
    d.Y2 = I16(d.Y2 + d.window.Y1 - oldY);
    DrawFieldDialog(d);
    exitCode = kExitNone;
  } else if (d.toolField > 0 && d.X2 - 110 < x && x < d.X2 - 6 &&
             d.Y1 + 29 + 16 * d.P - 143 < y && y < d.Y1 + 29 + 16 * d.P - 1) {
    // Clicking the tool picture acts like F2 in a tool field.
    exitCode = kExitToolTable;
  } else if (d.X1 < x && x < d.X2 && d.Y1 + 16 * (d.P + 2) < y && y < d.Y2) {
    // The minimum puts clicks on the right margin into the last column, and those below the last
    // row into that row.
    const int column = std::min((x - d.X1) / (d.Stride() * 8), d.columns - 1);
    const int row = std::min((y - d.Y1 - 16 * (d.P + 2)) / 16 + 1, d.perColumn);
    // The last column may be partly empty: with 7 fields in columns of 3, its third row would be
    // field 9 and becomes 7.
    current = std::clamp(column * d.perColumn + row, 1, d.n);
    // Without this the code of the edit just ended would move the selection on from the clicked
    // field.
    exitCode = kExitNone;
  }
}

}  // namespace

// Codes 1 to 9 form a grid read row by row from the top left, so 5 is the middle; other codes are
// centred as well. Left and top positions follow the drawing area, right and bottom ones the
// screen's last column and row.
TDialogPlacement PlaceFieldDialog(int16_t placement, int16_t width, int16_t rows) {
  int16_t cx = 0, cy = 0;
  GetScreenCentre(cx, cy);
  const TScreenAreaRec area = DrawingArea();
  const int32_t ax = area.Left, ay = area.Top;
  const int32_t sw = ScreenLastColumn, sh = ScreenLastRow;
  const int32_t w = width, h = int32_t(rows) * 16 - 8;
  const int32_t centreX = cx - w / 2;
  const int32_t middleY = (cy / 16 - rows / 2) * 16;
  int32_t x = centreX, y = middleY;
  switch (placement) {
    case 1: x = ax; y = ay; break;
    case 2: x = centreX; y = ay; break;
    case 3: x = sw - w; y = ay; break;
    case 4: x = ax; y = middleY; break;
    case 5: x = centreX; y = middleY; break;
    case 6: x = sw - w; y = middleY; break;
    case 7: x = ax; y = sh - h; break;
    case 8: x = centreX; y = sh - h; break;
    case 9: x = sw - w; y = sh - h; break;
    default: break;
  }
  TDialogPlacement p;
  // Snapping to whole text cells keeps frame and text aligned: x = 203 becomes 200, and -3 becomes
  // -8. The far corner is taken from the snapped one, so the size does not change.
  p.X1 = I16(FloorTo(x, 8));
  p.Y1 = I16(FloorTo(y, 16));
  p.X2 = I16(p.X1 + w);
  p.Y2 = I16(p.Y1 + h);
  return p;
}

std::string FormatFieldValue(const TFieldDescRec& f) {
  std::string text;
  switch (f.Kind) {
    case 'A':
      if (f.List) {
        const int32_t k = RoundValue(f.Value);
        // A value outside the list gives an empty text instead of an access past the entries.
        if (k >= 1 && k <= kChoiceEntryCount) text = f.List->Entries[size_t(k)];
      }
      break;
    case 'B':
    case 'C':
    case 'c':
    case 'D':
      text = YesNoOf(f.Value);
      break;
    case 'I':
    case 'L':
    case 'W':
      RealToText(f.Width, 0, text, float(RoundValue(f.Value)));
      // The mark replaces the first character instead of lengthening the text; EditStep turns it
      // back into a blank before editing.
      if (f.Kind != 'I' && !text.empty()) text[0] = '#';
      break;
    case 'R':
    case 'S':
      RealToText(f.Width, f.Decimals, text, f.Value);
      break;
    case 'T':
    case 'F':
      // Pads short texts but does not cut long ones; ShownValue does that for the display.
      text = PadTo(f.Text, f.Width);
      break;
    default:
      break;
  }
  return text;
}

namespace {

// The engine for fields in columns of columnRows rows (0 or n and more: one
// column). In one column the page keys step like the arrow keys; in several
// they go to the same row of the next or previous column.
void RunFieldDialogIn(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                      int columnRows, int16_t placement, int startField, uint8_t& exitCode) {
  // Put back after every step of the loop, so that a command code set while editing does not
  // outlast it.
  const int16_t savedCommand = CommandCode;
  // This is what the caller gets when the count is 0 and no dialog opens.
  exitCode = kExitCancel;
  const int n = std::min<int>(flags & kFieldCountMask, kMaxDialogFields);
  if (n == 0) {
    WaitMouseRelease();
    return;
  }
  const bool clickOutside = (flags & kClickOutsideMode) != 0;
  HideCursor();

  Dialog d(fields);
  d.n = n;
  d.perColumn = columnRows >= 1 && columnRows < n ? columnRows : n;
  // Rounds up: 7 fields in columns of 3 need (7 + 2) / 3 = 3 columns.
  d.columns = (n + d.perColumn - 1) / d.perColumn;
  d.placement = placement;
  // Placement 0 is centred like 5, but its title strip cannot be dragged.
  d.movable = placement != 0;
  for (int i = 1; i <= n; ++i) {
    const TFieldDescRec& f = d.F(i);
    // The low four bits mark the tool field and the high four carry its list mode: 0x21 is a tool
    // field with mode 2. The first one found is used.
    if ((f.ToolLink & 0x0F) == 1) {
      d.toolField = i;
      d.toolNumber = I16(RoundValue(f.Value));
      d.toolListMode = uint8_t(f.ToolLink >> 4);
      break;
    }
  }
  for (int i = 1; i <= n; ++i) {
    const TFieldDescRec& f = d.F(i);
    if (f.Picture.empty() && !f.DrawPicture) continue;
    // The band is sized for the largest picture of all fields, so the dialog keeps its size while
    // the user moves through them.
    d.picW = std::max<int>(d.picW, f.PictureWidth);
    d.picH = std::max<int>(d.picH, f.PictureHeight);
  }
  for (int i = 1; i <= n; ++i) {
    d.L = std::max<int>(d.L, int(d.F(i).Label.size()));
    d.M = std::max<int>(d.M, d.F(i).Width);
  }
  d.M = std::min(d.M, int(kFieldTextLength));
  for (int i = 1; i <= n; ++i) {
    const int hint = int(d.F(i).Hint.size());
    if (hint > 0) d.H = std::max(d.H, hint + 2);
  }
  // A long title widens the labels of every column alike.
  const auto widenTo = [&d](int characters) {
    const int missing = characters - d.columns * d.Stride();
    // The missing columns are shared out, rounded up: two columns of 26 hold 52 characters, so a
    // need of 57 adds 3 to each label and gives 58.
    if (missing > 0) d.L += (missing + d.columns - 1) / d.columns;
  };
  widenTo(int(title.size()) + 3);

  std::array<std::string, kFieldRecordCount> savedText;
  std::array<float, kFieldRecordCount> savedValue{};
  for (int i = 1; i <= n; ++i) {
    // Cut before the copy is saved, so that shortening alone does not count as a change later.
    d.F(i).Text = Cut(d.F(i).Text, size_t(d.M));
    savedText[size_t(i - 1)] = d.F(i).Text;
    savedValue[size_t(i - 1)] = d.F(i).Value;
  }
  d.rows = d.perColumn + 3;
  int a = 0;
  // Pixels to text columns, rounded up: a picture 100 wide takes 13. The tool picture beside it
  // takes another 13.
  if (d.picW >= 2 && d.picH >= 2) a = (d.picW + 7) / 8;
  if (d.toolField > 0) a += 13;
  widenTo(a + 1);
  // Height in text rows, rounded up: 100 pixels take 7. It must be settled before the placement,
  // which needs the final row count.
  if (d.picW > 1 && d.picH > 1) d.P = (d.picH + 15) / 16;
  if (d.toolField > 0) d.P = std::max(d.P, 9);
  d.rows += d.P;

  const TDialogPlacement place =
      PlaceFieldDialog(placement, I16(d.columns * d.Stride() * 8), I16(d.rows));
  d.X1 = place.X1;
  d.Y1 = place.Y1;
  d.X2 = place.X2;
  d.Y2 = place.Y2;
  d.title = title;
  TrimRight(d.title);

  // The repaint flag: cleared while the dialog runs so that a repaint can be
  // seen; set again at the end when it was set before or a repaint came.
  const uint8_t startInterrupt = ViewInterrupt;
  bool repaintSeen = false;
  ViewInterrupt = 0;

  int current = 1;
  bool reopen = false;
  do {
    // Each pass opens a fresh window. The entered values survive a reopening because they live in
    // the field records, and a dragged dialog returns to its last place, but the selection goes
    // back to the start field.
    d.window = TWindowRec{};
    d.window.X1 = d.X1;
    d.window.X2 = d.X2;
    d.window.Y1 = d.Y1;
    d.window.Y2 = d.Y2;
    d.window.Rows = I16(d.rows + 1);
    OpenWindow(d.window);
    DrawFieldDialog(d);
    ShowArrowCursor();
    current = startField >= 1 && startField <= n ? startField : 1;
    int previous = current;
    exitCode = kExitAccept;
    WaitMouseRelease();
    bool endByYes = false;
    for (;;) {
      while (EditStep(d, current, previous, exitCode, endByYes) != 0) {
      }
      DrawValue(d, current, false);
      // Fields that depend on the one just edited may have turned grey or back.
      for (int i = 1; i <= n; ++i) {
        if (i != current && d.F(i).Disabled) DrawValue(d, i, false);
      }
      previous = current;
      // The field before the click or move, to fall back on when the target turns out to be
      // disabled.
      const int was = current;
      if (ViewInterrupt != 0) {
        // A repaint interrupted the edit, so its exit code must neither move the selection nor end
        // the dialog. Redrawing clears the flag again.
        exitCode = kExitNone;
        repaintSeen = true;
        DrawFieldDialog(d);
      }
      FieldDialogClick(d, current, exitCode);
      CommandCode = savedCommand;
      switch (exitCode) {
        // A code of 1 that FieldDialogClick left alone becomes an accept without a step, so the
        // same field is edited again.
        case 1: exitCode = kExitAccept; break;
        // Accepting the last field makes current n + 1, which ends the loop below; Down stops at n
        // instead.
        case kExitAccept: ++current; break;
        case kExitUp:
          if (current > 1) --current;
          break;
        case kExitDown:
          if (current < n) ++current;
          break;
        case kExitPageUp:
          if (d.columns == 1) {
            if (current > 1) --current;
          } else if (current > d.perColumn) {
            current -= d.perColumn;
          }
          break;
        case kExitPageDown:
          if (d.columns == 1) {
            if (current < n) ++current;
          } else if (d.ColumnOf(current) < d.columns - 1) {
            // The column to the right may be shorter: from field 5 of 7 in columns of 3, the same
            // row would be 8, so the last field is taken.
            current = std::min(current + d.perColumn, n);
          }
          break;
        case kExitToolTable:
          if (d.toolField > 0) {
            TFieldDescRec& tool = d.F(d.toolField);
            // The hook gets a copy by reference, and the result is written back to the field and
            // to the number used for the tool picture.
            int16_t number = I16(RoundValue(tool.Value));
            if (ToolTableEditorHook) ToolTableEditorHook(number, d.toolListMode);
            tool.Value = number;
            d.toolNumber = number;
            DrawValue(d, d.toolField, false);
            exitCode = kExitNone;
          }
          break;
        default: break;
      }
      // A disabled field is passed over in the direction of the move; a click
      // on it, or a move that finds no enabled field short of the end, stays.
      if (current != was && current >= 1 && current <= n && IsDisabled(d.F(current))) {
        const int step = current > was ? 1 : -1;
        int next = current;
        while (next >= 1 && next <= n && IsDisabled(d.F(next))) next += step;
        // Only accept may run off the end. With fields 3 and 4 of 4 disabled, accepting field 2
        // finishes the dialog, while Down stays on 2.
        const bool endsDialog = next > n && exitCode == kExitAccept;
        current = (exitCode == kExitNone || next < 1 || (next > n && !endsDialog)) ? was : next;
      }
      // A click beyond the frame ends the dialog but sets no exit code of its own; the one from
      // this step stands.
      if (clickOutside) {
        int16_t x = 0, y = 0;
        if (PollMouse(x, y) == kButtonLeft &&
            (x < d.X1 || x > d.X2 || y < d.Y1 || y > d.Y2)) {
          break;
        }
      }
      if (exitCode == kExitCancel || exitCode == kExitF1 || exitCode == kExitF2 ||
          exitCode == kExitF3 || endByYes || current > n) {
        break;
      }
    }
    CloseWindow(d.window);
    // A repaint pending once the window is closed opens the dialog again, even after an exit code
    // that ended it.
    reopen = ViewInterrupt != 0;
    if (reopen) {
      repaintSeen = true;
      ViewInterrupt = 0;
    }
  } while (reopen);
  ViewInterrupt = repaintSeen ? uint8_t(2) : startInterrupt;

  // From here on Decimals is an output, so a caller that runs the same array again has to set it
  // anew.
  for (TFieldDescRec& f : fields) f.Decimals = 0;
  // After an accept past the last field current is n + 1, which is no field of the dialog.
  const int shownCurrent = std::min(current, n);
  if (exitCode > kExitF1) d.F(shownCurrent).Decimals = exitCode;
  for (int i = 1; i <= n; ++i) {
    // The choice lists are released, so they too must be supplied again for another run.
    if (d.F(i).Kind == 'A') d.F(i).List.reset();
  }
  // The last record carries the outcome: Min the field reached (n + 1 after accepting the last),
  // Decimals the exit code, Width 1 if a text or value changed. Cancel restores everything and
  // leaves Width 0.
  TFieldDescRec& result = fields[kFieldRecordCount - 1];
  result.Min = float(current);
  result.Decimals = exitCode;
  result.Width = 0;
  for (int i = 1; i <= n; ++i) {
    TFieldDescRec& f = d.F(i);
    if (exitCode == kExitCancel) {
      f.Text = savedText[size_t(i - 1)];
      f.Value = savedValue[size_t(i - 1)];
    } else if (f.Text != savedText[size_t(i - 1)] || f.Value != savedValue[size_t(i - 1)]) {
      result.Width = 1;
    }
  }
  // In click-outside mode the button may still be down on return, so the caller can see the same
  // click.
  if (!clickOutside) WaitMouseRelease();
}

}  // namespace

void RunFieldDialog(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                    int16_t placement, uint8_t& exitCode) {
  RunFieldDialogIn(title, fields, flags, 0, placement, 1, exitCode);
}

void RunFieldDialogFrom(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                        int16_t placement, int16_t startField, uint8_t& exitCode) {
  RunFieldDialogIn(title, fields, flags, 0, placement, startField, exitCode);
}

void RunFieldDialogColumns(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                           int16_t columnRows, int16_t placement, uint8_t& exitCode) {
  RunFieldDialogIn(title, fields, flags, columnRows, placement, 1, exitCode);
}

void RunFieldDialogEx(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                      const std::string& picture, int16_t pictureWidth, int16_t pictureHeight,
                      int16_t placement) {
  const int n = std::min<int>(flags & kFieldCountMask, kMaxDialogFields);
  for (int i = 0; i < n; ++i) {
    fields[size_t(i)].Picture = Cut(picture, kFieldPictureLength);
    fields[size_t(i)].PictureWidth = pictureWidth;
    fields[size_t(i)].PictureHeight = pictureHeight;
    // These dialogs have no tool field, whatever the caller left in the records.
    fields[size_t(i)].ToolLink = 0;
  }
  // Placement 1 means centred here, not top left; the two wrappers below rely on it.
  if (placement == 1) placement = 5;
  uint8_t exitCode = 0;
  RunFieldDialog(title, fields, flags, placement, exitCode);
}

void RunFieldDialogPicture(const std::string& title, TFieldDescArray& fields, uint16_t count,
                           const std::string& picture, int16_t pictureWidth,
                           int16_t pictureHeight) {
  RunFieldDialogEx(title, fields, count, picture, pictureWidth, pictureHeight, 1);
}

void RunFieldDialogPlain(const std::string& title, TFieldDescArray& fields, uint16_t count) {
  RunFieldDialogEx(title, fields, count, "", 0, 0, 1);
}

void AskFourValues(const std::string& title, const std::string& label1, float& value1,
                   const std::string& label2, float& value2, const std::string& label3,
                   float& value3, const std::string& label4, float& value4, int16_t count,
                   uint8_t& exitCode) {
  // Bit patterns of the floats next to -10000 and 10000 on the side of zero, about 9999.999 in
  // size; the upper one fills the width of 8 at 3 decimals.
  const uint32_t lowBits = 0xC61C3FFFu, highBits = 0x461C3FFFu;
  float low = 0.0f, high = 0.0f;
  std::memcpy(&low, &lowBits, sizeof low);
  std::memcpy(&high, &highBits, sizeof high);
  TFieldDescArray fields;
  const std::string* labels[4] = {&label1, &label2, &label3, &label4};
  float* values[4] = {&value1, &value2, &value3, &value4};
  // A count outside 1 to 4 is pulled into range, so at least one value is asked for.
  const int n = std::clamp<int>(count, 1, 4);
  for (int i = 0; i < 4; ++i) {
    TFieldDescRec& f = fields[size_t(i)];
    f.Label = Cut(*labels[i], kFieldLabelLength);
    f.Kind = 'S';
    f.Width = 8;
    f.Decimals = 3;
    f.Min = low;
    f.Max = high;
    f.Value = *values[i];
  }
  RunFieldDialogEx(title, fields, uint16_t(n), "", 0, 0, 1);
  // Records beyond count were filled with their values and come back unchanged.
  for (int i = 0; i < 4; ++i) *values[i] = fields[size_t(i)].Value;
  // RunFieldDialogEx returns no exit code, so it is read from the outcome record.
  exitCode = fields[kFieldRecordCount - 1].Decimals;
}

}  // namespace zarn
