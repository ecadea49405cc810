/*
 * Shows a modal window in which one click picks one of five operations. LayOutMergeDialog derives
 * each rectangle from the right edge and the fixed top and bottom, and both the drawing and
 * MergeDialogHit read that one layout, so what is seen and what is clicked agree. RunMergeDialog
 * opens the window, draws it, polls the mouse and closes it again. The operation number ties the
 * steps together: it indexes kFaces for picture, caption and cell, indexes the layout's buttons,
 * and is the value returned.
 */
#include "geometry/merge_dialog.h"

#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/dialog_frames.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kBlack = 274;
constexpr uint16_t kTextMergeTitle = 2157;
constexpr const char* kMergePicture = "Verschmelzen";

struct TOperationFace {
  const char* Picture;
  uint16_t Label;
  // Tells operations 4 and 5 apart, which share label 2160.
  const char* Suffix;
  int Row, Column;  // the cell in the window's grid
};
// In the order of the merge command's operation table.
constexpr TOperationFace kFaces[kMergeOperationCount + 1] = {
    {"", 0, "", 0, 0},
    {"VerschmAusstanz", 611, "", 0, 1},
    {"VerschmSumme", 2158, "", 1, 0},
    {"VerschmGemeins", 2159, "", 1, 1},
    {"VerschmDiff1", 2160, " 1", 2, 0},
    {"VerschmDiff2", 2160, " 2", 2, 1},
};

// The grid below the caption bar: two columns, three rows of 99 pixels.
constexpr int16_t kGridTop = 28;
constexpr int16_t kRowHeight = 99;
// Two columns and a 4 pixel border at each side fill the window: 4 + 2 * 114 + 4 = 236, so a new
// width must change kMergeDialogWidth too.
constexpr int16_t kColumnWidth = 114;
// A button fills its cell less 5 pixels at each side: the picture 4 pixels
// below its top, centred, and the caption under it.
constexpr int16_t kCellMargin = 5;
constexpr int16_t kButtonWidth = kColumnWidth - 2 * kCellMargin;
constexpr int16_t kButtonHeight = kRowHeight - 2 * kCellMargin;
constexpr int16_t kPictureInsetX = (kButtonWidth - kMergePictureWidth) / 2;
constexpr int16_t kPictureInsetY = 4;
// 4 + 64 + 4 = 72, which leaves 17 of the button's 89 pixels for the caption.
constexpr int16_t kCaptionOffset = kPictureInsetY + kMergePictureHeight + 4;

int16_t CellX(const TMergeDialogLayout& l, int column) {
  return int16_t(l.Window.X1 + 4 + column * kColumnWidth);
}
int16_t CellY(const TMergeDialogLayout& l, int row) {
  return int16_t(l.Window.Y1 + kGridTop + row * kRowHeight);
}

std::string OperationCaption(int op) {
  return GetText(kFaces[op].Label, -29) + kFaces[op].Suffix;
}

// The button face goes first with a blank caption, since picture and text are then painted over
// it. Pressed, both move one pixel right and down.
void DrawOperationButton(const TMergeDialogLayout& l, int op, bool pressed) {
  const TButtonRec& b = l.Buttons[size_t(op)];
  DrawButton(" ", b, kSurfaceFill, kBlack, pressed);
  const int16_t shift = pressed ? 1 : 0;
  DrawBitmapResource(b.X1 + kPictureInsetX + shift, b.Y1 + kPictureInsetY + shift,
                     kMergePictureWidth, kMergePictureHeight, kFaces[op].Picture,
                     platform::kRop3SrcCopy);
  const std::string caption = OperationCaption(op);
  const int32_t x = b.X1 + (kButtonWidth - TextWidthArial(caption)) / 2;
  SetColor(kBlack);
  OutTextArial(x + shift, b.Y1 + kCaptionOffset + shift, caption);
}

void DrawMergeDialog(TMergeDialogLayout& l) {
  const TWindowRec& w = l.Window;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(kTextMergeTitle, -29));
  // These offsets repeat the ones LayOutMergeDialog uses for the icon's click area; change both
  // together.
  DrawCancelButton(int16_t(w.X2 - 26), int16_t(w.Y1 + 4), l.Cancel);
  DrawBitmapResource(l.PictureX, l.PictureY, kMergePictureWidth, kMergePictureHeight,
                     kMergePicture, platform::kRop3SrcCopy);
  DrawGrooveLineV(l.ColumnX, CellY(l, 0), int16_t(w.Y2 - 4));
  for (int16_t y : l.RowY) DrawGrooveLine(int16_t(w.X1 + 4), y, int16_t(w.X2 - 4));
  for (int op = 1; op <= kMergeOperationCount; ++op) DrawOperationButton(l, op, false);
}

}  // namespace

// With rightEdge 1000 the window starts at 764, the columns at 768 and 882, and the buttons span
// 773 to 877 and 887 to 991.
TMergeDialogLayout LayOutMergeDialog(int16_t rightEdge) {
  TMergeDialogLayout l;
  l.Window.X2 = rightEdge;
  l.Window.X1 = int16_t(rightEdge - kMergeDialogWidth);
  l.Window.Y1 = kMergeDialogTop;
  l.Window.Y2 = kMergeDialogBottom;
  l.Window.Rows = RowsForHeight(int16_t(kMergeDialogBottom - kMergeDialogTop + 2));
  l.Cancel = ActiveButton(l.Window.X2 - 26, l.Window.Y1 + 4, l.Window.X2 - 4, l.Window.Y1 + 26);
  for (int op = 1; op <= kMergeOperationCount; ++op) {
    const int16_t x = int16_t(CellX(l, kFaces[op].Column) + kCellMargin);
    const int16_t y = int16_t(CellY(l, kFaces[op].Row) + kCellMargin);
    l.Buttons[size_t(op)] = ActiveButton(x, y, x + kButtonWidth, y + kButtonHeight);
  }
  // Cell (0, 0) holds no button; the same insets line its picture up with those on the buttons.
  l.PictureX = int16_t(CellX(l, 0) + kCellMargin + kPictureInsetX);
  l.PictureY = int16_t(CellY(l, 0) + kCellMargin + kPictureInsetY);
  l.ColumnX = CellX(l, 1);
  l.RowY[0] = CellY(l, 1);
  l.RowY[1] = CellY(l, 2);
  return l;
}

// Buttons stand 10 pixels apart; a click between them or on the merge picture gives 0, which
// leaves the window open.
int MergeDialogHit(const TMergeDialogLayout& layout, int32_t x, int32_t y) {
  if (ButtonContains(layout.Cancel, x, y)) return -1;
  for (int op = 1; op <= kMergeOperationCount; ++op) {
    if (ButtonContains(layout.Buttons[size_t(op)], x, y)) return op;
  }
  return 0;
}

// The loop is left only by break, so each way out passes the code that closes the window and
// restores the cursor mode.
int RunMergeDialog() {
  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kCursorArrow;
  // The window stands at the right edge of the drawing area, beside the side panel.
  TMergeDialogLayout layout = LayOutMergeDialog(int16_t(SidePanelX - 1));
  OpenWindow(layout.Window);
  DrawMergeDialog(layout);

  int chosen = 0;
  // A button still held from before the window opened must not count as a choice.
  WaitMouseRelease();
  for (;;) {
    TrackMouse();
    if (MouseButtonState == kButtonRight) break;
    if (MouseButtonState != kButtonLeft) continue;
    const int hit = MergeDialogHit(layout, CursorX, CursorY);
    if (hit < 0) break;
    if (hit > 0) {
      HideCursor();
      DrawOperationButton(layout, hit, true);
      chosen = hit;
      break;
    }
    // Without this wait one held press on an empty spot would be tested again and again.
    WaitMouseRelease();
  }
  // The pressed look stays until the release, and the press that closed the window is over before
  // the caller goes on.
  WaitMouseRelease();
  HideCursor();
  CloseWindow(layout.Window);
  CursorMode = keepMode;
  return chosen;
}

}  // namespace zarn
