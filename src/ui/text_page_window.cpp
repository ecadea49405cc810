/*
 * Measures marked text lines, draws them as a page and runs that page in a modal window.
 * OpenTextPage builds the shared TextPage, ShowDFenster shows it until the user closes it, and
 * FreeTextPage drops it, in that order. While the window runs, a scroll offset in pixels is the
 * only state that changes, and DrawTextPage repaints the content from it. ParsePictureLine alone
 * decides how many rows a picture takes, so measuring, scrolling and drawing agree. ScrollBarHit
 * repeats the thumb formula of DrawVerticalScrollBar, so the two must be changed together.
 */
#include "ui/text_page_window.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"

namespace zarn {

// Owns the page: OpenTextPage replaces whatever was there, and ShowDFenster returns at once while
// it is null.
std::unique_ptr<TTextPage> TextPage;

namespace {

constexpr int16_t kCaptionHeight = 22;  // title band of the window
constexpr int16_t kBorder = 2;
// Red sits in the lowest byte and blue in the third, so 0x0000FF is red.
constexpr uint32_t kBlackRGB = 0x000000;
constexpr uint32_t kWhiteRGB = 0xFFFFFF;
constexpr uint32_t kRedRGB = 0x0000FF;   // colour 12
constexpr uint32_t kBlueRGB = 0x800000;  // colour 1
constexpr uint8_t kKeyEsc = 27;

// The rows a line takes on the page.
int16_t RowsOfLine(const std::string& line) {
  if (!line.empty() && line[0] == '&') {
    std::string name;
    int16_t w = 0, h = 0, rows = 0;
    ParsePictureLine(line, name, w, h, rows);
    return rows;
  }
  return 1;
}

// Ten plain lines and one picture of the default height (6 rows) make 16 rows, thus 16 * 14 + 27 =
// 251 pixels. The 27 is the same margin OpenTextPage adds to the window height.
int32_t PageHeight(const TTextPage& page) {
  int32_t rows = 0;
  for (const std::string& line : page.Lines) rows += RowsOfLine(line);
  return std::max<int32_t>(rows, page.Count) * kTextPageRowHeight + 27;
}

}  // namespace

std::string HelpHeaderTitle(const std::string& header) {
  // The length test keeps substr from throwing on a header shorter than six characters.
  std::string title = header.size() > 6 ? header.substr(6, 18) : std::string();
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

void DrawHelpText(int32_t x, int32_t y, const std::string& s, uint32_t rgb, bool fixed) {
  SetColorRGB(rgb);
  SetTransparentText(true);
  if (fixed) {
    OutTextXY(x, y, s);
  } else {
    OutTextArial(x, y, s);
  }
  ResetWriteMode();
}

// The first character is dropped unchecked, so callers test for '&' themselves. "&PIC 100 50"
// gives the name PIC, 100 x 50 pixels and 4 rows, since 50 is 3 * 14 with 8 left over.
void ParsePictureLine(const std::string& line, std::string& name, int16_t& width,
                      int16_t& height, int16_t& lineCount) {
  std::string rest = line.empty() ? std::string() : line.substr(1);
  const size_t blank = rest.find(' ');
  name = rest.substr(0, blank);
  width = kDefaultPictureWidth;
  height = kDefaultPictureHeight;
  if (blank != std::string::npos) {
    char* end = nullptr;
    const char* p = rest.c_str() + blank;
    const long w = std::strtol(p, &end, 10);
    // strtol leaves end at its start when it finds no number. Both values must be read and lie in
    // 1 to 32767, otherwise both defaults stay: "&PIC 100" is still 256 x 80.
    if (end != p) {
      const char* q = end;
      const long h = std::strtol(q, &end, 10);
      if (end != q && w > 0 && h > 0 && w < 32768 && h < 32768) {
        width = int16_t(w);
        height = int16_t(h);
      }
    }
  }
  lineCount = int16_t(height / kTextPageRowHeight + (height % kTextPageRowHeight != 0 ? 1 : 0));
}

void OpenTextPage(const std::string& header, int16_t count, const std::vector<std::string>& lines) {
  TextPage = std::make_unique<TTextPage>();
  TTextPage& page = *TextPage;
  // A count above the number of lines is cut to it and a negative one becomes 0, so the loop
  // cannot index past the end.
  page.Count = std::clamp<int32_t>(count, 0, int32_t(lines.size()));
  for (int32_t i = 0; i < page.Count; ++i) {
    std::string line = lines[size_t(i)].substr(0, kTextPageLineChars);
    // An empty line is a plain line (its blank is never drawn).
    page.Lines.push_back(line);
  }
  page.Title = "'" + HelpHeaderTitle(header) + "'";
  int32_t w = TextWidthArial(page.Title) + 48;
  // Counts one row less than the page has, because the 27 pixels added below already hold the last
  // one. Ten plain lines give 9 and a height of 9 * 14 + 27 = 153; the tenth line starts at 14 +
  // 126 = 140.
  int32_t rows = -1;
  for (const std::string& line : page.Lines) {
    const char mark = line.empty() ? ' ' : line[0];
    if (mark == '%') {
      w = std::max<int32_t>(w, int32_t(line.size()) * 8);
      ++rows;
    } else if (mark == '&') {
      std::string name;
      int16_t pw = 0, ph = 0, n = 0;
      ParsePictureLine(line, name, pw, ph, n);
      w = std::max<int32_t>(w, pw);
      rows += n;
    } else {
      w = std::max<int32_t>(w, TextWidthArial(line));
      ++rows;
    }
  }
  const int32_t screenRows = ScreenLastRow / kTextPageRowHeight;
  // With ScreenLastRow 599 there are 42 rows and 38 may show; with 767 there are 54 and the limit
  // is 45.
  const int32_t visible = screenRows > 49 ? 45 : screenRows - 4;
  if (rows > visible) {
    page.Scroll = 1;
    // The bar takes its width from the client area, so the window grows by as much to leave the
    // text its room.
    w += kTextPageScrollBar;
    rows = visible;
  }
  w = std::min<int32_t>(w, ScreenLastColumn - 8);
  page.X1 = 0;
  page.Y1 = 0;
  page.X2 = int16_t(w + 14);
  page.Y2 = int16_t(kTextPageRowHeight * rows + 27);
  page.Icon = 0;
  page.TextX = 8;
  page.TextY = 14;
  // A button still held from opening the page would otherwise be taken by ShowDFenster as a click
  // in it.
  WaitMouseRelease();
  HideCursor();
}

void FreeTextPage() { TextPage.reset(); }

void DrawTextPage(const TTextPage& page, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  int32_t scroll) {
  SetViewPort(x1, y1, x2, y2);
  const int32_t bottom = kTextPageRowHeight * (page.Count + 2) - 1;
  // Filled at least to the client height, so a short or far scrolled page leaves no unpainted
  // strip at the bottom.
  FillBarRGB(0, 0, x2 - x1, std::max<int32_t>(bottom - scroll, y2 - y1), UiColour[11]);
  DrawLogo(0, int16_t(-scroll), int16_t(x2 - x1), int16_t(bottom - scroll), 3.0f);
  // Counts rows, not lines: a picture moves the lines after it down by all the rows it takes.
  int32_t r = 0;
  for (const std::string& line : page.Lines) {
    const int32_t x = page.TextX;
    const int32_t y = page.TextY + kTextPageRowHeight * r - scroll;
    const char mark = line.empty() ? ' ' : line[0];
    int32_t advance = 1;
    // Lines starting up to 8 rows (112 pixels) above the view are still drawn, so a default
    // picture of 80 pixels keeps showing its lower part while it scrolls out.
    if (y > -kTextPageRowHeight * 8 && y < y2 - y1 + kTextPageRowHeight) {
      switch (mark) {
        case '!': DrawHelpText(x, y, line.substr(1), kRedRGB, false); break;
        case '|': DrawHelpText(x, y, line.substr(1), kBlueRGB, false); break;
        case '%': DrawHelpText(x, y, line.substr(1), kBlackRGB, true); break;
        case '&': {
          std::string name;
          int16_t w = 0, h = 0, n = 0;
          ParsePictureLine(line, name, w, h, n);
          DrawBitmapResource(x, y, w, h, name, platform::kRop3SrcCopy);
          advance = n;
          break;
        }
        default: DrawHelpText(x, y, line, kBlackRGB, false); break;
      }
    } else if (mark == '&') {
      std::string name;
      int16_t w = 0, h = 0, n = 0;
      ParsePictureLine(line, name, w, h, n);
      advance = n;
    }
    r += advance;
  }
  // ShowDFenster draws the scroll bar next in screen coordinates, so the viewport must not stay on
  // the client area.
  SetFullViewPort();
}

void DrawVerticalScrollBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t position,
                           int32_t range, int32_t page) {
  // The arrow boxes are square: as high as the bar is wide.
  const int16_t arrow = int16_t(x2 - x1);
  FillBarRGB(x1, y1, x2, y2, UiColour[10]);
  for (int end = 0; end < 2; ++end) {
    const int16_t top = end == 0 ? y1 : int16_t(y2 - arrow);
    FillBarRGB(x1, top, x2, top + arrow, SurfaceColour());
    DrawRaisedFrame(x1, top, x2, int16_t(top + arrow));
    // A small triangle pointing up or down.
    const int32_t cx = (x1 + x2) / 2, cy = top + arrow / 2;
    // The sign turns the triangle over: with -1 the base lies at cy + 2 and the tip at cy - 2,
    // pointing up.
    const int32_t d = end == 0 ? -1 : 1;
    const int32_t pts[] = {cx - 4, cy - 2 * d, cx + 4, cy - 2 * d, cx, cy + 2 * d};
    SetColor(0);
    SetFillRGB(kBlackRGB);
    DrawPolygon(3, pts);
  }
  const int32_t track = y2 - y1 - 2 * arrow;
  if (range <= page || track <= 8) return;
  // A track of 400 with 300 of 1200 pixels visible gives a thumb of 100. Position 450 of at most
  // 900 then puts it 300 * 450 / 900 = 150 below the upper arrow box. On long pages the thumb
  // stops shrinking at 18 pixels.
  const int32_t thumb = std::max<int32_t>(kTextPageScrollBar, track * page / range);
  const int32_t top = y1 + arrow + (track - thumb) * position / std::max(1, range - page);
  FillBarRGB(x1, top, x2, top + thumb, SurfaceColour());
  DrawRaisedFrame(x1, int16_t(top), x2, int16_t(top + thumb));
}

// The sign is the direction and the size tells line from page, which ShowDFenster relies on. The
// arrow boxes are tested first, so they work even where the track is too short for a thumb; the
// track itself then yields 0.
int ScrollBarHit(int16_t y1, int16_t y2, int32_t position, int32_t range, int32_t page,
                 int16_t y) {
  const int32_t arrow = kTextPageScrollBar;
  if (y < y1 + arrow) return -1;
  if (y > y2 - arrow) return 1;
  const int32_t track = y2 - y1 - 2 * arrow;
  if (range <= page || track <= 8) return 0;
  const int32_t thumb = std::max<int32_t>(kTextPageScrollBar, track * page / range);
  const int32_t top = y1 + arrow + (track - thumb) * position / std::max(1, range - page);
  if (y < top) return -2;
  if (y > top + thumb) return 2;
  return 0;
}

void ShowDFenster(int16_t mode) {
  if (mode != 0 || !TextPage) return;
  TTextPage& page = *TextPage;
  const int16_t clientW = int16_t(page.X2 - page.X1), clientH = int16_t(page.Y2 - page.Y1);
  TWindowRec w;
  w.X1 = std::max<int16_t>(0, page.X1);
  w.Y1 = std::max<int16_t>(0, page.Y1);
  w.X2 = std::min<int16_t>(ScreenLastColumn, int16_t(w.X1 + clientW + 2 * kBorder));
  // Caption and two borders add 22 + 4 = 26 pixels to the client height, so a client of 153 needs
  // 179 before the screen limit applies.
  w.Y2 = std::min<int16_t>(ScreenLastRow, int16_t(w.Y1 + clientH + kCaptionHeight + 2 * kBorder));
  w.Rows = RowsForHeight(int16_t(w.Y2 - w.Y1 + 2));
  const int16_t cx1 = int16_t(w.X1 + kBorder), cy1 = int16_t(w.Y1 + kBorder + kCaptionHeight);
  const int16_t cx2 = int16_t(w.X2 - kBorder), cy2 = int16_t(w.Y2 - kBorder);
  const int16_t textX2 = page.Scroll ? int16_t(cx2 - kTextPageScrollBar) : cx2;
  // Without a scroll bar the range is 0, so maxScroll is 0 too and the wheel cannot move the page.
  const int32_t range = page.Scroll ? PageHeight(page) : 0;
  const int32_t visible = cy2 - cy1;
  const int32_t maxScroll = std::max<int32_t>(0, range - visible);
  const int16_t closeX1 = int16_t(w.X2 - kBorder - 20), closeY1 = int16_t(w.Y1 + kBorder + 2);
  HideCursor();
  OpenWindow(w);
  // An Escape typed before the window opened would otherwise close it at once.
  ClearKeyQueue();
  int32_t scroll = 0;
  bool redraw = true, done = false;
  while (!done) {
    if (redraw) {
      FillBarRGB(w.X1, w.Y1, w.X2, w.Y2, SurfaceColour());
      DrawRaisedFrame(w.X1, w.Y1, w.X2, w.Y2);
      DrawTitleBar(int16_t(w.X1 + kBorder), int16_t(w.Y1 + kBorder), int16_t(w.X2 - kBorder),
                   int16_t(w.Y1 + kBorder + kCaptionHeight - 1), page.Title);
      FillBarRGB(closeX1, closeY1, closeX1 + 17, closeY1 + 17, SurfaceColour());
      DrawRaisedFrame(closeX1, closeY1, int16_t(closeX1 + 17), int16_t(closeY1 + 17));
      SetColor(0);
      DrawLine(closeX1 + 5, closeY1 + 5, closeX1 + 12, closeY1 + 12);
      DrawLine(closeX1 + 12, closeY1 + 5, closeX1 + 5, closeY1 + 12);
      DrawTextPage(page, cx1, cy1, textX2, cy2, scroll);
      if (page.Scroll)
        DrawVerticalScrollBar(int16_t(textX2 + 1), cy1, cx2, cy2, scroll, range, visible);
      redraw = false;
    }
    PumpMessages();
    if (KeyPressed()) {
      // Keys have no effect on the page; Escape closes it like the close box.
      const uint8_t key = ReadKey();
      // A zero byte announces a second one. It has to be read here, or the next turn would take it
      // for a key of its own and a 27 would close the window.
      if (key == 0) {
        ReadKey();
      } else if (key == kKeyEsc) {
        done = true;
      }
      continue;
    }
    if (WheelDelta != 0) {
      scroll = std::clamp<int32_t>(scroll - (WheelDelta > 0 ? 3 : -3) * kTextPageRowHeight, 0,
                                   maxScroll);
      // The delta is shared state and must be used up, or each turn would scroll another three
      // rows (42 pixels).
      WheelDelta = 0;
      redraw = true;
      continue;
    }
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons != kButtonLeft) continue;
    // Waiting here makes one press one action; x and y still hold the place of the press.
    WaitMouseRelease();
    if (x >= closeX1 && x <= closeX1 + 17 && y >= closeY1 && y <= closeY1 + 17) {
      done = true;
    } else if (page.Scroll && x > textX2 && x <= cx2 && y >= cy1 && y <= cy2) {
      const int hit = ScrollBarHit(cy1, cy2, scroll, range, visible, y);
      // A page step keeps one row in view for orientation: with 600 visible pixels it moves 586.
      const int32_t step = (hit == -2 || hit == 2) ? visible - kTextPageRowHeight
                                                    : kTextPageRowHeight;
      if (hit != 0) {
        scroll = std::clamp<int32_t>(scroll + (hit < 0 ? -step : step), 0, maxScroll);
        redraw = true;
      }
    }
    if (ViewInterrupt == 1) ViewInterrupt = 0;
  }
  CloseWindow(w);
  ClearKeyQueue();
  WaitMouseRelease();
}

}  // namespace zarn
