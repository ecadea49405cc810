/*
 * Draws dialog panels with small icon buttons in the title bar and tests the mouse against them.
 * Drawing an icon stores its rectangle in the caller's TButtonRec, and the hit tests read that
 * rectangle later, so a button must be drawn before it can be tested. CheckOkCancelClick and
 * PickListRow poll the mouse themselves; MouseInButton and ButtonClicked use the shared pointer
 * variables as they stand.
 */
#include "ui/dialog_frames.h"

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "platform/canvas.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"

namespace zarn {
namespace {

constexpr int16_t kButtonFace = 260;
constexpr int16_t kBlackText = 274;
constexpr int16_t kIconPicture = 16;
constexpr int16_t kIconInset = 3;
// Icons sit 4 pixels below the window's top; Cancel 26 pixels left of the
// right edge, each further icon 22 pixels further left.
constexpr int16_t kIconTop = 4;
constexpr int16_t kCancelFromRight = 26;
constexpr int16_t kIconStep = 22;
// A caption leaves this much of the width for the icons.
constexpr int16_t kCaptionReserve = 60;
constexpr int16_t kRowHeight = 16;

// Sums of 16-bit values are worked out in int; this cuts the result back to 16 bits, so
// coordinates must stay within -32768 to 32767.
int16_t I16(int32_t v) { return int16_t(v); }

// All four edges are outside. Neighbouring title icons share an edge column, and a click on it
// hits neither.
bool StrictlyInside(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x1 < x && x < x2 && y1 < y && y < y2;
}

// The list row under y, limited to the list.
int32_t RowAt(int32_t y, int32_t y1, int32_t firstRow, int32_t lastRow) {
  // With y1 = 100 and firstRow = 5, y = 133 gives 5 + 33 / 16 = 7. The lower limit is applied
  // last, so a list with lastRow below firstRow yields firstRow.
  int32_t row = firstRow + (y - y1) / kRowHeight;
  if (row > lastRow) row = lastRow;
  if (row < firstRow) row = firstRow;
  return row;
}

// For x2 = 200 Cancel starts at 174 and OK at 152; OK is 22 wide and so ends exactly where Cancel
// begins.
void DrawCancelAndOk(int16_t x2, int16_t y1, TButtonRec& cancelButton, TButtonRec& okButton) {
  DrawCancelButton(I16(x2 - kCancelFromRight), I16(y1 + kIconTop), cancelButton);
  DrawOkButton(I16(x2 - kCancelFromRight - kIconStep), I16(y1 + kIconTop), okButton);
}

}  // namespace

void DrawTitleIcon(TButtonRec& button, int16_t x, int16_t y, const std::string& iconName) {
  // A switched-off button also keeps its old rectangle, so hit tests that ignore State still see
  // the former place.
  if (button.State == 0) return;
  button.X1 = x;
  button.Y1 = y;
  button.X2 = I16(x + kTitleIconSize);
  button.Y2 = I16(y + kTitleIconSize);
  DrawButton("", button, kButtonFace, kBlackText, false);
  DrawBitmapResource(x + kIconInset, y + kIconInset, kIconPicture, kIconPicture, iconName,
                     platform::kRop3SrcCopy);
}

void DrawCancelButton(int16_t x, int16_t y, TButtonRec& button) {
  // The State must be set first, as DrawTitleIcon returns at once on 0.
  button.State = 1;
  DrawTitleIcon(button, x, y, kCancelIconName);
}

void DrawOkButton(int16_t x, int16_t y, TButtonRec& button) {
  button.State = 1;
  DrawTitleIcon(button, x, y, kOkIconName);
}

void OpenOkCancelWindow(TWindowRec& window, int16_t row, int16_t column, int16_t rows,
                        const std::string& caption, TButtonRec& cancelButton,
                        TButtonRec& okButton) {
  window.X1 = 0;
  window.X2 = I16(8 * int32_t(column));
  window.Y1 = I16(kRowHeight * int32_t(row));
  // The last pixel line belongs to the window: row 2 with 10 rows spans Y 32 to 191.
  window.Y2 = I16(kRowHeight * int32_t(row) + kRowHeight * int32_t(rows) - 1);
  window.Rows = rows;
  // Needs the finished rectangle, and must come before the panel so that the saved background is
  // the one underneath it.
  OpenWindow(window);
  DrawWindowPanel(window.X1, window.Y1, window.X2, window.Y2, caption, 1);
  DrawCancelAndOk(window.X2, window.Y1, cancelButton, okButton);
}

// The OK button comes before Cancel here, the reverse of OpenOkCancelWindow. Both have the same
// type, so swapped arguments would still compile.
void DrawOkCancelPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption,
                       TButtonRec& okButton, TButtonRec& cancelButton) {
  DrawWindowPanel(x1, y1, x2, y2, caption, 1);
  DrawCancelAndOk(x2, y1, cancelButton, okButton);
}

void DrawDialogFrame(TWindowRec& window, const std::string& caption, bool whiteField,
                     TButtonRec& cancelButton, TButtonRec& okButton) {
  std::string shown = caption;
  // A window 200 pixels wide leaves 140 for the caption. In a very narrow window the room can be
  // negative; the loop then stops at one character.
  const int32_t room = int32_t(window.X2) - window.X1 - kCaptionReserve;
  while (shown.size() > 1 && TextWidthArial(shown) > room) shown.pop_back();
  DrawWindowPanel(window.X1, window.Y1, window.X2, window.Y2, shown, 3);
  // The icons end at Y1 + 4 + 22 = Y1 + 26, so the inner area starts one pixel below them.
  const int16_t x1 = I16(window.X1 + 4), y1 = I16(window.Y1 + 27);
  const int16_t x2 = I16(window.X2 - 4), y2 = I16(window.Y2 - 4);
  if (whiteField) {
    DrawInsetField(x1, y1, x2, y2, 0);
  } else {
    DrawSunkenFrame(x1, y1, x2, y2);
  }
  DrawCancelAndOk(window.X2, window.Y1, cancelButton, okButton);
}

void DrawFileIconsFrame(int16_t x1, int16_t y1, int16_t x2, int16_t style,
                        const std::string& caption, int16_t y2, TButtonRec& cancelButton,
                        TButtonRec& okButton, TButtonRec& saveAsButton, TButtonRec& openButton,
                        TButtonRec& helpButton) {
  DrawWindowPanel(x1, y1, x2, y2, caption, style);
  struct Icon {
    // A reference, so that DrawTitleIcon stores the rectangle in the caller's record and not in a
    // copy.
    TButtonRec& button;
    const char* name;
  };
  const Icon icons[] = {{cancelButton, kCancelIconName}, {okButton, kOkIconName},
                        {saveAsButton, kSaveAsIconName}, {openButton, kOpenIconName},
                        {helpButton, kHelpIconName}};
  int16_t x = I16(x2 - kCancelFromRight);
  for (const Icon& icon : icons) {
    DrawTitleIcon(icon.button, x, I16(y1 + kIconTop), icon.name);
    // The position moves on even when an icon was skipped, so each icon keeps its fixed place and
    // a switched-off one leaves a gap.
    x = I16(x - kIconStep);
  }
}

void CheckOkCancelClick(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t firstRow,
                        int32_t lastRow, const TButtonRec& okButton,
                        const TButtonRec& cancelButton, int32_t& row, uint8_t& exit) {
  int16_t x = 0, y = 0;
  // Without the left button row and exit stay untouched, so the caller must give both a value
  // before the call.
  if (PollMouse(x, y) != kButtonLeft) return;
  if (StrictlyInside(x, y, okButton.X1, okButton.Y1, okButton.X2, okButton.Y2)) {
    exit = kExitF1;
  } else if (StrictlyInside(x, y, cancelButton.X1, cancelButton.Y1, cancelButton.X2,
                            cancelButton.Y2)) {
    exit = kExitCancel;
  } else if (StrictlyInside(x, y, x1, y1, x2, y2)) {
    // The pointer is strictly below y1 here, so the row offset cannot be negative.
    row = RowAt(y, y1, firstRow, lastRow);
  }
}

void PickListRow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t firstRow,
                 int16_t lastRow, int16_t& row) {
  int16_t x = 0, y = 0;
  if (PollMouse(x, y) != kButtonLeft) return;
  if (StrictlyInside(x, y, x1, y1, x2, y2)) row = I16(RowAt(y, y1, firstRow, lastRow));
}

bool MouseInButton(const TButtonRec& button) { return ButtonContains(button, MouseX, MouseY); }

bool ButtonClicked(const TButtonRec& button) {
  return MouseButtonState == kButtonLeft && MouseInButton(button);
}

void SetMenuPictureFile(const std::string& fileName, int16_t width, int16_t height,
                        TMenuRec& menu) {
  // Tested before any field is written, so picture name and size change together or not at all.
  if (!FileExists(fileName)) return;
  menu.Picture = fileName;
  menu.PictureWidth = width;
  menu.PictureHeight = height;
}

}  // namespace zarn
