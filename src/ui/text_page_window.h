// The text page window: a page of help text in a modal window of its own,
// each line drawn by the rule its first character selects ('!' red, '|'
// blue, '%' fixed pitch, '&' a picture, anything else plain), on the light
// help background with the logo in the lower right corner. A page taller
// than the screen gets a vertical scroll bar; the wheel and the bar scroll
// it. The window closes with the close box of its title bar (or Escape);
// other keys typed while it is open are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn {

inline constexpr int kTextPageLineChars = 100;
inline constexpr int kTextPageRowHeight = 14;
// The size of a picture line that names no width or height.
inline constexpr int16_t kDefaultPictureWidth = 256;
inline constexpr int16_t kDefaultPictureHeight = 80;
// Width of the vertical scroll bar.
inline constexpr int16_t kTextPageScrollBar = 18;

struct TTextPage {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::string Title;  // at most 40 characters, in single quotes
  int32_t Icon = 0;
  int32_t Count = 0;
  std::vector<std::string> Lines;  // each at most 100 characters
  uint8_t Scroll = 0;              // 1: not all lines fit
  int16_t TextX = 8, TextY = 14;
};

// The page while one is open, null otherwise.
extern std::unique_ptr<TTextPage> TextPage;

// Splits "&name width height" into its parts; a missing or unreadable width
// or height gives 256 x 80. lineCount: the rows the picture takes (height
// div 14, one more for a remainder).
void ParsePictureLine(const std::string& line, std::string& name, int16_t& width,
                      int16_t& height, int16_t& lineCount);

// Creates the page for the header line and the lines, sizes its window for
// the screen (ScreenLastColumn, ScreenLastRow) and hides the cursor.
void OpenTextPage(const std::string& header, int16_t count, const std::vector<std::string>& lines);
// Shows the page in its window until the user closes it (mode 0: the text
// page, the only mode).
void ShowDFenster(int16_t mode);
void FreeTextPage();

// The title of a help header line: its characters 7 to 24 without
// trailing blanks.
std::string HelpHeaderTitle(const std::string& header);
// One line of help text at (x, y): in the UI font, or in the fixed-pitch
// screen font (8 pixels a character).
void DrawHelpText(int32_t x, int32_t y, const std::string& s, uint32_t rgb, bool fixed);

// Draws the page's content with its top scrolled by `scroll` pixels into the
// client rectangle (x1, y1)-(x2, y2).
void DrawTextPage(const TTextPage& page, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  int32_t scroll);

// A vertical scroll bar in (x1, y1)-(x2, y2): the track, an arrow box at
// each end and the thumb for `position` within `range` of which `page` is
// shown. ScrollBarHit tells what a click at y does: -2 page up, -1 line up,
// 1 line down, 2 page down, 0 on the thumb.
void DrawVerticalScrollBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t position,
                           int32_t range, int32_t page);
int ScrollBarHit(int16_t y1, int16_t y2, int32_t position, int32_t range, int32_t page,
                 int16_t y);

}  // namespace zarn
