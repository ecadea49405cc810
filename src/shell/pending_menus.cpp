/*
 * Shows a command's name in a small window at the pointer and takes it away again, with one window
 * record shared by the three routines.
 */
#include "shell/pending_menus.h"

#include <algorithm>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "shell/menu_file.h"
#include "ui/own_windows.h"

namespace zarn {

namespace {

// A Background other than 0 marks the window as open.
TWindowRec helpWindow;

}  // namespace

void ShowHelpPopup(int16_t n) {
  CloseHelpPopup();
  std::string text = CommandName(n);
  if (text.empty()) text = "Help " + std::to_string(n);
  const int16_t width = int16_t(TextWidthTahoma(text) + 10);
  const int16_t height = 22;
  int16_t x = int16_t(MouseX + 12);
  int16_t y = int16_t(MouseY + 18);
  // The limits at the right and bottom come first and those at 0 last, so a text wider than the
  // screen still starts at its left edge.
  x = std::min<int16_t>(x, int16_t(ScreenLastColumn - width));
  y = std::min<int16_t>(y, int16_t(ScreenLastRow - height));
  x = std::max<int16_t>(x, 0);
  y = std::max<int16_t>(y, 0);
  HideCursor();
  helpWindow = TWindowRec{};
  helpWindow.X1 = x;
  helpWindow.X2 = int16_t(x + width);
  helpWindow.Y1 = y;
  helpWindow.Y2 = int16_t(y + height);
  helpWindow.Rows = RowsForHeight(int16_t(height + 1));
  OpenWindow(helpWindow);
  FillBarRGB(x, y, x + width, y + height, 0xE1FFFF);
  SetColor(274);
  DrawRectOutline(x, y, x + width, y + height);
  OutTextTahoma(x + 5, y + 5, text);
}

void CloseHelpPopup() {
  if (helpWindow.Background == 0) return;
  HideCursor();
  CloseWindow(helpWindow);
  // The cleared record makes a second close do nothing.
  helpWindow = TWindowRec{};
}

bool HelpPopupOpen() { return helpWindow.Background != 0; }

}  // namespace zarn
