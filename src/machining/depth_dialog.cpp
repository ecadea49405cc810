/*
 * Runs a table dialog of passes, split mode and plunge angle per layer, with one mirror depth
 * below it. RunDepthDialog works on its own copy of the rows and loops: the picture of the current
 * row is drawn, EditCurrent runs one field, TakeClick looks for a click, and otherwise
 * MoveDepthCursor picks the next cell from the field's exit code. Texts and cell buttons are
 * placed from the window's corner, so after a drag DrawDepthDialog draws everything and places the
 * buttons anew.
 */
#include "machining/depth_dialog.h"

#include <algorithm>
#include <array>
#include <memory>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_picture.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 15;
constexpr int16_t kGrey = 7;
// The row after the eleven layers; it stands for the mirror depth and has no entry in Rows.
constexpr int16_t kMirrorRow = 12;
// Text columns of the three cells and of the mirror depth.
constexpr int16_t kCellColumns[3] = {8, 18, 28};
constexpr int16_t kMirrorColumn = 38;
constexpr int16_t kMirrorTextRow = 15;
// Buttons: 0 title band, 1 cancel, 2 OK, 3 picture, 4..36 the cells, 37 the mirror depth.
constexpr size_t kButtonCount = 38;

struct TDepthDialogState {
  TWindowRec Window;
  int16_t Row = 1;
  int16_t Column = 1;
  std::array<TButtonRec, kButtonCount> Buttons{};
  TDepthRowRec Rows[kDepthRows]{};
  float Mirror = 0;
  // Row whose picture is on the screen; -1 makes DrawRowPicture draw again.
  int16_t PictureRow = -1;
};

// Text cells move with the window.
int16_t ColumnOf(const TDepthDialogState& d, int16_t column) {
  // A text cell is 8 pixels wide and 16 high. The remainder of X1 / 8 is lost, so the cells fit
  // the panel only while the window stands on the cell grid.
  return int16_t(d.Window.X1 / 8 + column);
}
int16_t RowOf(const TDepthDialogState& d, int16_t textRow) {
  return int16_t(d.Window.Y1 / 16 + textRow);
}

bool RowEditable(const TDepthDialogState& d, int16_t row) {
  // Row 12 fails the range test before Rows is indexed. Row 1 is open even when it is not used.
  return row == 1 || (row >= 2 && row <= kDepthRows && d.Rows[row - 1].Used != 0);
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void DrawDepthRow(TDepthDialogState& d, int16_t k) {
  const TDepthRowRec& r = d.Rows[k - 1];
  const int16_t row = RowOf(d, int16_t(2 + k));
  if (r.Used != 0 || k == 1) {
    std::string passes;
    IntToText(r.Passes, 8, passes);
    std::string angle;
    RealToText(8, 3, angle, r.PlungeAngle);
    WriteTextCell(ColumnOf(d, kCellColumns[0]), row, passes, false, kBlack, kWhite);
    // Any mode but 'V' is shown as 'L'. The seven blanks put the letter where EditCurrent edits
    // it, at column + 7.
    WriteTextCell(ColumnOf(d, kCellColumns[1]), row,
                  std::string(7, ' ') + char(r.StepMode == 'V' ? 'V' : 'L'), false, kBlack,
                  kWhite);
    WriteTextCell(ColumnOf(d, kCellColumns[2]), row, RightAligned(angle, 8), false, kBlack,
                  kWhite);
  } else {
    for (int16_t c : kCellColumns)
      WriteTextCell(ColumnOf(d, c), row, std::string(8, ' '), false, kBlack, kGrey);
  }
}

void DrawMirror(TDepthDialogState& d) {
  std::string text;
  RealToText(8, 3, text, d.Mirror);
  WriteTextCell(ColumnOf(d, kMirrorColumn), RowOf(d, kMirrorTextRow), RightAligned(text, 8), false,
                kBlack, kWhite);
}

void PlaceButtons(TDepthDialogState& d) {
  const TWindowRec& w = d.Window;
  d.Buttons[0] = ActiveButton(w.X1, w.Y1, w.X2 - 50, w.Y1 + 24);
  d.Buttons[3] = ActiveButton(w.X1 + 304, w.Y1 + 30, w.X1 + 420, w.Y1 + 226);
  for (int16_t k = 1; k <= kDepthRows; ++k) {
    for (int16_t c = 0; c < 3; ++c) {
      const int16_t x = int16_t(ColumnOf(d, kCellColumns[c]) * 8);
      const int16_t y = int16_t(RowOf(d, int16_t(2 + k)) * 16);
      // Three buttons for each row from index 4: row 6 with c = 1 gives 4 + 5 * 3 + 1 = 20.
      // TakeClick reverses this formula, so both must change together.
      d.Buttons[size_t(4 + (k - 1) * 3 + c)] = ActiveButton(x, y, x + 63, y + 15);
    }
  }
  const int16_t x = int16_t(ColumnOf(d, kMirrorColumn) * 8);
  const int16_t y = int16_t(RowOf(d, kMirrorTextRow) * 16);
  d.Buttons[37] = ActiveButton(x, y, x + 63, y + 15);
}

void DrawDepthDialog(TDepthDialogState& d) {
  TWindowRec& w = d.Window;
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(742, -39), 12);
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), d.Buttons[1]);
  DrawOkButton(int16_t(w.X2 - 48), int16_t(w.Y1 + 4), d.Buttons[2]);
  DrawBitmapResource(w.X1 + 112, w.Y1 + 32, 16, 16, "SpanTiefen", platform::kRop3SrcCopy);
  DrawBitmapResource(w.X1 + 176, w.Y1 + 32, 32, 16, "SpanAufteil", platform::kRop3SrcCopy);
  DrawBitmapResource(w.X1 + 272, w.Y1 + 32, 16, 16, "SpanEintWi", platform::kRop3SrcCopy);
  static constexpr const char* kLabels[kDepthRows] = {
      "WerkzeugF0", "WerkzeugF0", "WerkzeugF1", "WerkzeugF2", "WerkzeugF2", "WerkzeugF3",
      "WerkzeugF4", "WerkzeugF5", "WerkzeugF5", "WerkzeugF6", "AbraeumVerf"};
  for (int16_t k = 1; k <= kDepthRows; ++k) {
    const int32_t y = RowOf(d, int16_t(2 + k)) * 16;
    DrawBitmapResource(w.X1 + 8, y, k == kDepthRows ? 32 : 16, 16, kLabels[k - 1],
                       platform::kRop3SrcCopy);
    DrawDepthRow(d, k);
  }
  DrawBitmapResource(w.X1 + 8, w.Y1 + 244, 32, 16, "Spiegeltiefe", platform::kRop3SrcCopy);
  SetColor(kBlack);
  SetTransparentText(true);
  OutTextArial(w.X1 + 64, w.Y1 + 244, GetText(1879, -39));
  DrawMirror(d);
  PlaceButtons(d);
  // The new panel has covered the picture, so it must be drawn again even for the same row.
  d.PictureRow = -1;
}

// The paint callback takes no argument and finds the dialog here. The pointer is set before the
// window opens and cleared after it closes, while the state still exists.
TDepthDialogState* PaintedDialog = nullptr;
void PaintDepthDialog() {
  if (PaintedDialog != nullptr) DrawDepthDialog(*PaintedDialog);
}

void DrawRowPicture(TDepthDialogState& d) {
  if (d.PictureRow == d.Row) return;
  d.PictureRow = d.Row;
  const TWindowRec& w = d.Window;
  if (d.Row >= 1 && d.Row <= kDepthRows && d.Rows[d.Row - 1].Used != 0) {
    DrawToolPicture(int16_t(w.X1 + 304), int16_t(w.Y1 + 30), int16_t(w.X1 + 420), 0,
                    d.Rows[d.Row - 1].Tool, int16_t(w.Y1 + 226));
  } else {
    FillBarRGB(w.X1 + 304, w.Y1 + 30, w.X1 + 420, w.Y1 + 226, 0x00FFFFFF);
  }
}

void EditCurrent(TDepthDialogState& d, uint8_t& exit) {
  // An unused row has no field of its own, so the mirror depth is edited in its place. Row stays
  // as it is, and the next key goes on from there.
  if (!RowEditable(d, d.Row) || d.Row == kMirrorRow) {
    EditRealField3(d.Mirror, ColumnOf(d, kMirrorColumn), RowOf(d, kMirrorTextRow), 10000, 0,
                   exit);
    DrawMirror(d);
    return;
  }
  TDepthRowRec& r = d.Rows[d.Row - 1];
  const int16_t column = ColumnOf(d, kCellColumns[d.Column - 1]);
  const int16_t row = RowOf(d, int16_t(2 + d.Row));
  switch (d.Column) {
    case 1: {
      // A copy is edited because a member of a packed record may be misaligned for a plain
      // reference.
      int16_t passes = r.Passes;
      EditIntField(passes, 99, 1, 8, column, row, exit);
      r.Passes = passes;
      break;
    }
    case 2: {
      char mode = r.StepMode == 'V' ? 'V' : 'L';
      EditLetterField(mode, "VL", int16_t(column + 7), row, exit);
      // F2 opens the menu; leaving it without a choice keeps the letter from the field.
      if (exit == kExitF2) {
        uint8_t chosen = uint8_t(mode);
        ChooseSplitMethod(chosen);
        mode = char(chosen);
      }
      r.StepMode = uint8_t(mode);
      break;
    }
    default: {
      float angle = r.PlungeAngle;
      EditRealField3(angle, column, row, 90, 5, exit);
      r.PlungeAngle = angle;
      break;
    }
  }
  DrawDepthRow(d, d.Row);
}

// A left click: exit code 3 or 8 for the title buttons, a new current cell
// (exit 0), or the window dragged. True when the click was used.
bool TakeClick(TDepthDialogState& d, uint8_t& exit) {
  if (MouseButtonState != kButtonLeft) return false;
  const int16_t x = MouseX, y = MouseY;
  if (ButtonContains(d.Buttons[1], x, y)) {
    exit = kExitCancel;
    return true;
  }
  if (ButtonContains(d.Buttons[2], x, y)) {
    exit = kExitF1;
    return true;
  }
  for (size_t b = 4; b < kButtonCount; ++b) {
    if (!ButtonContains(d.Buttons[b], x, y)) continue;
    if (b == 37) {
      d.Row = kMirrorRow;
    } else {
      // For b = 20 this gives row 16 / 3 + 1 = 6 and column 16 % 3 + 1 = 2.
      d.Row = int16_t((b - 4) / 3 + 1);
      d.Column = int16_t((b - 4) % 3 + 1);
    }
    // With this code the main loop starts again at the clicked cell and does not call
    // MoveDepthCursor.
    exit = kExitNone;
    // Without the wait, a button still held would be taken as another click in the next round.
    WaitMouseRelease();
    return true;
  }
  if (ButtonContains(d.Buttons[0], x, y)) {
    DragWindow(d.Window);
    DrawDepthDialog(d);
    exit = kExitNone;
    return true;
  }
  return false;
}

}  // namespace

// Forward steps run through the three columns and then to the next row, so (4,3) goes to (5,1),
// and backward steps return the same way. Both ends stop without wrapping. Unused rows are not
// skipped, and on row 12 the column still counts although there is a single field.
void MoveDepthCursor(uint8_t exit, int16_t& row, int16_t& column) {
  switch (exit) {
    case kExitAccept:
    case kExitDown:
      if (column < 3) {
        ++column;
      } else if (row < kMirrorRow) {
        ++row;
        column = 1;
      }
      break;
    case kExitUp:
      if (column > 1) {
        --column;
      } else if (row > 1) {
        --row;
        column = 3;
      }
      break;
    case kExitPageDown:
      if (row < kMirrorRow) ++row;
      break;
    case kExitPageUp:
      if (row > 1) --row;
      break;
    default: break;
  }
}

void ChooseSplitMethod(uint8_t& stepMode) {
  TMenuRec menu;
  InitMenu(menu);
  // The dialog opens 424 pixels wide at the left edge, so the menu starts beside it.
  menu.X = 424;
  menu.Y = 0;
  menu.Title = GetText(1732, -39);
  menu.Items[1] = GetText(1733, -39);
  menu.Icons[1] = "SpanVLinear";
  menu.Items[2] = GetText(1734, -39);
  menu.Icons[2] = "SpanVVolum";
  RunMenu(menu);
  if (menu.Selected == 1) stepMode = 'L';
  if (menu.Selected == 2) stepMode = 'V';
}

void RunDepthDialog(TDepthRowRec (&rows)[kDepthRows], float& mirrorDepth, uint8_t& exitCode) {
  HideCursor();
  auto d = std::make_unique<TDepthDialogState>();
  std::copy(std::begin(rows), std::end(rows), std::begin(d->Rows));
  d->Mirror = mirrorDepth;
  d->Window.X1 = 0;
  d->Window.Y1 = 0;
  d->Window.X2 = 424;
  d->Window.Y2 = 271;
  // 17 rows of 16 pixels make 272, which gives Y2 = 271.
  d->Window.Rows = 17;
  d->Window.CellAligned = 1;
  PaintedDialog = d.get();
  OpenWindowWithPaint(PaintDepthDialog, d->Window);
  DrawDepthDialog(*d);
  ShowArrowCursor();
  exitCode = 0;
  while (exitCode != kExitCancel && exitCode != kExitF1) {
    DrawRowPicture(*d);
    uint8_t exit = 0;
    EditCurrent(*d, exit);
    if (TakeClick(*d, exit)) {
      exitCode = exit;
      continue;
    }
    if (exit == kExitCancel || exit == kExitF1) {
      exitCode = exit;
      continue;
    }
    MoveDepthCursor(exit, d->Row, d->Column);
    // An interrupt raised during the edit is dropped here, so it does not carry over to the next
    // field.
    if (ViewInterrupt != 0) ViewInterrupt = 0;
  }
  std::copy(std::begin(d->Rows), std::end(d->Rows), std::begin(rows));
  mirrorDepth = d->Mirror;
  CloseWindowWithPaint(d->Window);
  PaintedDialog = nullptr;
}

}  // namespace zarn
