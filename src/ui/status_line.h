// The status line: the two-row band at the top of the main window, under the
// title area and left of the top button row. Commands show their prompts and
// short information texts in it and let the user type one line of input into
// its second row. The band runs from y = 17 to TopBandHeight - 1 and from
// x = 0 to StatusLineWidth; its text cells are 8 x 16 pixels (column c at
// x = 8 c, row r at y = 16 r).
//
// A typed or clicked answer is asked for like this: ShowInputPrompt; wait
// until no button is held; empty the key queue; text := ""; repeat
// StatusInputStep(text) until the button state is above 0; state 4 means
// cancelled, anything else accepted (with the text, or the pointer's world
// point when the text is empty); ClearStatusLine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zarn {

// --- Shared with the shell ---------------------------------------------------------

// The status line's right end: the screen width less the top button row; the
// top button bar sets it whenever it is laid out.
extern int16_t StatusLineWidth;
// The shell's menu display flags (7 after start-up, 0 in the text-line mode of
// the sign editor): 0 keeps the status line as the white field, any other
// value gives the idle bar colour. Bit value 2 shows the selection button active.
extern uint8_t MenuDisplayFlags;
// Fill of the idle status line (0x00BBGGRR); the colour schemes set it.
extern uint32_t StatusBarColour;
// The pocket calculator that Alt+R opens while an input is being typed: it
// leaves the number it was closed with in its argument, or an empty text.
// Installed by the calculator; while empty, Alt+R does nothing.
extern std::function<void(std::string& result)> CalculatorHook;
// Whether a calculator result can go into a field of `width` characters.
// A result that fits is kept (or kept without its blanks); one that is too
// long loses decimals only: a result whose whole part or exponent would be
// cut ("1.5000000E+0007" in 8 characters) does not fit, and the field must
// keep its value.
bool FitCalculatorResult(std::string& result, size_t width);

// --- The status line's own state ----------------------------------------------------

// 0 idle (bar colour); bit 0 cleared to the white field; bit 1 a line was
// written by WriteStatusLine.
extern uint8_t StatusState;
// Bit 1 of StatusState: a command left a line there to be read.
inline constexpr uint8_t kStatusLineWritten = 0x02;
// Pixel width of the last information text at the right end (0 after a clear).
extern int16_t InfoWidth;
// Text column at which the input of row 2 starts (1 after every prompt).
extern int16_t EditColumn;
// Most characters of the input.
extern int16_t EditWidth;
// Cursor position in the input, 1-based (1 = before the first character).
extern int16_t EditCursor;
// 1 while the blinking input cursor is drawn.
extern uint8_t CursorShown;
// Hundredths-of-a-second stamp of the last blink.
extern int16_t BlinkStamp;

// Colour numbers of the band.
constexpr int16_t kStatusWhite = 261;
constexpr int16_t kStatusBlack = 274;
constexpr int16_t kStatusInfoColour = 13;
// The band starts below the title band; row 1 text is drawn at y = 21.
constexpr int16_t kStatusTop = 17;
constexpr int16_t kStatusTextY = 21;
// The text row of the input.
constexpr int16_t kStatusEditRow = 2;

// --- The band --------------------------------------------------------------------------

// The white inset field; a stale input column that would no longer fit
// returns to 1 (the top bar is drawn again). StatusState becomes 1.
void ClearStatusLine();
// The idle look: the band in StatusBarColour, a black line under it, the top
// bar drawn again. StatusState becomes 0.
void DrawIdleStatusLine();
void ResetStatusLine();
// The white field while the menu display flags are 0; otherwise the idle
// look, when the band is not idle already.
void RefreshStatusLine();

// Line n of the band (n <= 0: clear first and use |n|). Line 1 on a
// background other than white is a text-cell line at column 1, row 2; every
// other line is drawn in the UI font from x 8 without a background, in its
// row of the band: line 0 in row 1 (y 21), lines 1 and 2 in row 2 (y 37).
// What the row showed before is wiped first. A line too long for its row
// goes on in the other row while that one is free (a coloured line 1 in the
// cells of rows 1 and 2); a line 1 or 2 written after a line that went on
// in row 2 takes row 2 back, and that line keeps to row 1. Line 2 written
// after a line 1 in row 2 takes row 2 and line 1 moves up to row 1 (while
// row 1 is free), where it is written again while line 2 stands. What still
// finds no room is cut at the band's edge.
void WriteStatusLine(int16_t n, const std::string& text, int16_t background, int16_t textColour);
// A right-aligned information text in row 1, with a 16 x 16 icon at the
// right end when iconName is not empty. It overwrites the last one entirely.
void ShowStatusInfo(const std::string& iconName, const std::string& text);
void ShowStatusInfoText(const std::string& text);

// --- One-line input ----------------------------------------------------------------------

// Clears the band and draws the prompt (with one blank in front unless it
// starts with one); the input then starts at column 1 of row 2, empty. A
// prompt too long for row 1's cells is written in the narrower UI font, in
// row 1 when it fits there, else over both rows with the input after it.
void ShowInputPrompt(const std::string& prompt);
// One step of the editor in row 2. The result is reported through the mouse
// button state: 2 accepted (Enter, or J/O/Y/Enter while nothing is typed),
// 4 cancelled (Esc, N while nothing is typed, or the view changed under the input).
void StatusInputStep(std::string& text);

// --- Timing and the input cursor ------------------------------------------------------------

// Whether n hundredths of a second have passed since stamp (measured within
// one second); when they have, stamp becomes the present hundredths.
bool TimeElapsed(int16_t& stamp, int16_t n);
// The hundredths of the present second.
int16_t CurrentHundredths();
// The two-pixel cursor before cell column sc of text row r (2 pixels further
// left when the position p is beyond the field width w), in XOR.
void DrawEditCursor(int16_t sc, int16_t r, int16_t p, int16_t w);
// The same lines in white.
void EraseEditCursor(int16_t sc, int16_t r, int16_t p, int16_t w);
// Shown for half a second, hidden for 0.15 s.
void BlinkEditCursor(int16_t sc, int16_t r, int16_t p, int16_t w);
// The input cursor at column sc of row 2.
void ShowStatusCursor(int16_t sc);
// The input area of row 2 in white.
void ClearStatusEdit();

}  // namespace zarn
