// The program's own dialogs carry OK and Cancel as small icon buttons at the
// right end of their title bar, with further icons (save as, open, help) to
// their left. Here: the icon button, the frames that draw a dialog panel with
// those icons, the hit tests every own dialog uses on its buttons, the click
// test of the OK/Cancel windows with a list of rows, and a helper that gives
// a picture menu a picture file.
//
// The OK/Cancel windows report clicks with the line editor's exit codes: the
// OK icon gives 8 (the same as F1, which dialogs take as accept), Cancel 3.
#pragma once

#include <cstdint>
#include <string>

#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

struct TMenuRec;

// A title icon is 22 x 22 pixels with its 16 x 16 picture 3 pixels in.
inline constexpr int16_t kTitleIconSize = 22;
// The icons' pictures.
inline constexpr const char* kCancelIconName = "Abbruch";
inline constexpr const char* kOkIconName = "OK";
inline constexpr const char* kSaveAsIconName = "SpeichUnter";
inline constexpr const char* kOpenIconName = "OEFFNEN";
inline constexpr const char* kHelpIconName = "KHilfe";

// Nothing while the button's State is 0; otherwise its rectangle becomes
// (x, y)-(x + 22, y + 22), drawn as a plain light-grey button with the
// named picture at (x + 3, y + 3). A missing picture draws nothing.
void DrawTitleIcon(TButtonRec& button, int16_t x, int16_t y, const std::string& iconName);
// State 1, then the "Abbruch" or "OK" icon at (x, y).
void DrawCancelButton(int16_t x, int16_t y, TButtonRec& button);
void DrawOkButton(int16_t x, int16_t y, TButtonRec& button);

// Opens a window from x = 0 to 8 column and from y = 16 row over `rows` text
// rows, with its background saved, drawn as a panel of style 1 with the
// caption; Cancel at (X2 - 26, Y1 + 4), OK at (X2 - 48, Y1 + 4).
void OpenOkCancelWindow(TWindowRec& window, int16_t row, int16_t column, int16_t rows,
                        const std::string& caption, TButtonRec& cancelButton,
                        TButtonRec& okButton);
// The same panel without a window.
void DrawOkCancelPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption,
                       TButtonRec& okButton, TButtonRec& cancelButton);
// The frame of a dialog window the caller has opened: a panel of style 3
// with the caption (shortened until it fits the width less 60 pixels, at
// least one character kept), the inner area (X1 + 4, Y1 + 27)-(X2 - 4, Y2 - 4)
// a white inset field or a sunken frame, and both icons active.
void DrawDialogFrame(TWindowRec& window, const std::string& caption, bool whiteField,
                     TButtonRec& cancelButton, TButtonRec& okButton);
// A panel of the given style with up to five title icons from the right, 22
// pixels apart at y = Y1 + 4: Cancel, OK, save as, open, help. Only icons
// whose State the caller set are drawn.
void DrawFileIconsFrame(int16_t x1, int16_t y1, int16_t x2, int16_t style,
                        const std::string& caption, int16_t y2, TButtonRec& cancelButton,
                        TButtonRec& okButton, TButtonRec& saveAsButton, TButtonRec& openButton,
                        TButtonRec& helpButton);

// Polls the mouse; with the left button down: strictly inside the OK icon
// exit 8, else strictly inside the Cancel icon exit 3, else strictly inside
// the list (x1, y1)-(x2, y2) the row under the pointer (16 pixels a row from
// firstRow, limited to lastRow) and exit unchanged. States are not tested.
void CheckOkCancelClick(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t firstRow,
                        int32_t lastRow, const TButtonRec& okButton,
                        const TButtonRec& cancelButton, int32_t& row, uint8_t& exit);
// The list part alone.
void PickListRow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t firstRow,
                 int16_t lastRow, int16_t& row);
// The last known pointer lies in the rectangle, edges included; State is not looked at.
bool MouseInButton(const TButtonRec& button);
// The button state is 2 (left) and MouseInButton.
bool ButtonClicked(const TButtonRec& button);

// When the file exists, the menu shows it as its picture of width x height;
// otherwise the menu is left as it is.
void SetMenuPictureFile(const std::string& fileName, int16_t width, int16_t height,
                        TMenuRec& menu);

}  // namespace zarn
