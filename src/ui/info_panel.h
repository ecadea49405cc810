// Three small helpers every command uses to talk to the user outside its own
// dialog: the toolkit's message box with a title, up to six text lines and
// three buttons over the middle of the drawing area; the information panel
// of label/value pairs at the top left of the drawing area; and the Escape
// test through which long loops let the user abort after a confirming
// question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zarn {

// Longest title, text line and button caption of the message box.
inline constexpr size_t kMessageTitleLength = 29;
inline constexpr size_t kMessageLineLength = 80;
inline constexpr size_t kMessageCaptionLength = 16;
inline constexpr size_t kMessageMaxLines = 6;

// The text of the message box split into its lines: each runs up to the next
// CR or LF and is cut to 80 characters; a run of CR and LF characters
// separates two lines; at most six lines are taken.
std::vector<std::string> SplitMessageLines(const std::string& text);

// The message box. An icon name (a 16 x 16 picture) gives an icon button,
// an empty one a plain text button. answer: 0 for the Cancel icon in the
// title bar or a right click (also Esc and N), 1 to 3 for the buttons
// (Enter, J, O and Y click where the pointer is), answerF1 and answerF2 for
// F1 and F2. An empty text shows nothing and leaves answer as it is.
void ButtonMessageBox(const std::string& title, const std::string& text,
                      const std::string& caption1, const std::string& icon1,
                      const std::string& caption2, const std::string& icon2,
                      const std::string& caption3, const std::string& icon3, int16_t answerF1,
                      int16_t answerF2, int16_t& answer);

// Drops characters from the end of s until the information panel draws it at
// most `pixelWidth` wide; returns it.
std::string CutToInfoWidth(std::string& s, int32_t pixelWidth);

// Draws the information panel at the top left of the drawing area, titled
// with text 2674: one row per pair whose label or value is not empty, the
// label in black and the value in blue. Returns at once; the panel stays on
// the screen until the caller redraws.
void ShowInfoPairs(const std::string& label1, const std::string& value1,
                   const std::string& label2 = "", const std::string& value2 = "",
                   const std::string& label3 = "", const std::string& value3 = "",
                   const std::string& label4 = "", const std::string& value4 = "",
                   const std::string& label5 = "", const std::string& value5 = "",
                   const std::string& label6 = "", const std::string& value6 = "",
                   const std::string& label7 = "", const std::string& value7 = "");

// Where the Escape test takes the time of its log line from ("hh:mm:ss h ");
// empty: the wall clock. Tests put a fixed time here.
extern std::function<std::string()> AbortTimeSource;

// Reads a waiting key. Any key but Escape is swallowed and gives false; for
// Escape the user is asked (text 29) whether to abort. On yes the pending
// error code becomes 1 (user abort), the session log gets a line under the
// current command code (the time, a blank and "Abbruch mit Esc-Taste"), and
// the result is true.
bool CheckEscAbort();
// CheckEscAbort with the full-screen viewport set, for loops that draw into
// a smaller one. Unless the abort is confirmed, the viewport kept before is
// set again (not when it was larger than the screen and the screen's size
// has changed meanwhile).
bool CheckEscAbortView();

}  // namespace zarn
