/*
 * Finds numbered entries in a plain text file and shows them in a text page window, in the text
 * editor or in a small popup. The full display goes through CollectHelpEntry, which tries the main
 * file, then the fallback, puts a message in place of a missing entry and expands includes;
 * ShowHelpEntry then picks window or editor. The popup and HelpEntryText read the main file
 * directly and so get neither fallback nor includes. ShowHelpPopup and CloseHelpPopup share the
 * caller's window record, whose Rows field tells whether a popup is open.
 */
#include "ui/help_viewer.h"

#include <algorithm>
#include <cstdio>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/picture_files.h"
#include "ui/text_file_editing.h"
#include "ui/text_page_window.h"

namespace zarn {

uint8_t HelpMode = 0;

namespace {

constexpr uint32_t kBlackRGB = 0x000000;
// Red is the lowest byte of these colour values, so 0x0000FF is red, not blue.
constexpr uint32_t kRedRGB = 0x0000FF;
// Takes effect on tall screens: with ScreenLastRow 767 the row limit would be 767 / 14 - 4 = 50
// and is cut to 40.
constexpr int kPopupMaxRows = 40;

// The entry number of a header line, or -1 when the line is no header.
int32_t HeaderNumber(const std::string& line) {
  if (line.empty() || line[0] != '#') return -1;
  int32_t errorPos = 0;
  const int32_t n = ParseInt(line.substr(1, 4), errorPos);
  return errorPos == 0 ? n : -1;
}

// The number of an include line, or 0 when it names no usable entry.
int32_t IncludeNumber(const std::string& line) {
  // "$0042" gives 42; "$0000", "$9999" and a number that does not parse give 0, which makes
  // ExpandHelpIncludes drop the line.
  int32_t errorPos = 0;
  const int32_t n = ParseInt(line.substr(1, 4), errorPos);
  return errorPos == 0 && n >= 1 && n <= 9998 ? n : 0;
}

// An empty line yields a blank, which matches no mark, so callers need no test for emptiness.
char Mark(const std::string& line) { return line.empty() ? ' ' : line[0]; }

}  // namespace

// Lines and count are reset even on failure, but header is written only once the entry is found.
// True does not promise any lines: a header directly followed by another '#' line gives count 0.
bool ReadHelpEntry(const std::string& fileName, int32_t n, std::string& header,
                   std::vector<std::string>& lines, int32_t& count) {
  lines.clear();
  count = 0;
  if (!IsFilePresent(fileName)) return false;
  TFileVar f;
  Assign(f, fileName);
  if (!ResetTX(f)) return false;
  std::string line;
  bool found = false;
  while (!Eof(f)) {
    ReadLn(f, line, 255);
    // The first header with the number wins; a later duplicate is never reached.
    if (HeaderNumber(line) == n) {
      found = true;
      break;
    }
  }
  if (!found) {
    Close(f);
    return false;
  }
  header = line;
  while (!Eof(f) && count < kHelpTextMaxLines) {
    ReadLn(f, line, 255);
    // Any '#' line ends the entry, even one whose number does not parse.
    if (Mark(line) == '#') break;
    lines.push_back(line.substr(0, kHelpTextChars));
    ++count;
  }
  Close(f);
  return true;
}

void ExpandHelpIncludes(std::vector<std::string>& lines) {
  if (std::none_of(lines.begin(), lines.end(),
                   [](const std::string& l) { return Mark(l) == '$'; }))
    return;
  // Built apart from the input so that included lines are appended without being looked at again;
  // a '$' line among them stays as it is, and entries that include each other cannot loop.
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (Mark(line) != '$') {
      out.push_back(line);
      continue;
    }
    const int32_t n = IncludeNumber(line);
    if (n == 0) continue;
    std::string header;
    std::vector<std::string> included;
    int32_t count = 0;
    if (!ReadHelpEntry(kHelpFileName, n, header, included, count)) continue;
    out.insert(out.end(), included.begin(), included.end());
  }
  if (out.size() > size_t(kHelpTextSlots)) out.resize(size_t(kHelpTextSlots));
  lines = std::move(out);
}

void CollectHelpEntry(int32_t n, std::string& header, std::vector<std::string>& lines) {
  int32_t count = 0;
  header.clear();
  lines.clear();
  if (IsFilePresent(kHelpFileName)) ReadHelpEntry(kHelpFileName, n, header, lines, count);
  // Tests for lines, not for the result of the first read: an entry with a header but no text in
  // the main file also goes to the fallback.
  if (lines.empty() && IsFilePresent(kHelpFallbackFileName))
    ReadHelpEntry(kHelpFallbackFileName, n, header, lines, count);
  if (lines.empty()) {
    // A header of our own, so that the box says whose help is missing
    // rather than show an empty title in quotes.
    char number[8];
    // The clamp keeps the number at four digits, so "#0042 " is six characters plus the terminator
    // and fits the buffer. The title then starts at index 6, where WriteHelpForEditor cuts it out.
    std::snprintf(number, sizeof number, "#%04d ", int(std::clamp<int32_t>(n, 0, 9999)));
    header = number + GetText(kTextHelpCaption, -18);
    lines = {kHelpNotFound};
  }
  ExpandHelpIncludes(lines);
}

void WriteHelpForEditor(const std::string& fileName, const std::string& header,
                        const std::vector<std::string>& lines) {
  TFileVar f;
  Assign(f, fileName);
  RewriteT(f);
  if (!f.IsOpen()) return;
  // The size test is needed because substr throws when its start lies beyond the end; a short
  // header gives an empty first line.
  unchecked::WriteLn(f, header.size() > 6 ? header.substr(6, 18) : std::string());
  for (const std::string& line : lines) {
    const char mark = Mark(line);
    if (mark == '&') continue;
    unchecked::WriteLn(f, mark == '!' || mark == '%' || mark == '|' ? line.substr(1) : line);
  }
  Close(f);
}

bool HelpInTextEditor() {
  // Byte 106 is the last of the 107 read. The zeroed buffer makes any byte that ReadSection does
  // not fill count as 0, which selects the window.
  uint8_t general[107] = {};
  ReadSection(0, general, sizeof general);
  return (general[106] & 1) != 0;
}

uint8_t ShowHelpEntry(int16_t n) {
  HideCursor();
  std::string header;
  std::vector<std::string> lines;
  CollectHelpEntry(n, header, lines);
  if (HelpInTextEditor()) {
    const std::string path = ProgramFolder + kHelpEditorFileName;
    WriteHelpForEditor(path, header, lines);
    EditTextFile(ExpandPath(path), 75, 0);
    CommandCode = 0;
  } else {
    OpenTextPage(header, int16_t(lines.size()), lines);
    ShowDFenster(0);
    FreeTextPage();
  }
  return 0;
}

void ShowHelp(int16_t n) {
  int16_t entry = n;
  ShowHelpFor(entry, true);
}

void ShowHelpFor(int16_t& n, bool show) {
  if (!show) return;
  // HelpMode is cleared only after the entry has been shown; with show false it keeps its value.
  ShowHelpEntry(n);
  HelpMode = 0;
}

void ShowCommandHelp() {
  int16_t code = CommandCode;
  ShowHelpFor(code, true);
}

std::string HelpEntryText(int16_t n) {
  std::string header;
  std::vector<std::string> lines;
  int32_t count = 0;
  // The text is raw: marks and '$' lines stay in. An entry without lines gives an empty string,
  // not "no data".
  if (!ReadHelpEntry(kHelpFileName, n, header, lines, count)) return "no data";
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

THelpPopupPage MeasureHelpPopup(const std::string& header, const std::vector<std::string>& lines) {
  THelpPopupPage p;
  int32_t w = std::max<int32_t>(208, TextWidthArial("'" + HelpHeaderTitle(header) + "'") + 48);
  int32_t page = 0, k = 0;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '|') break;
    ++page;
    // A picture line belongs to the page but takes no text row, so page and k are counted apart.
    if (line[0] == '&') continue;
    ++k;
    w = std::max<int32_t>(w, line[0] == '%' ? int32_t(line.size()) * 8 : TextWidthArial(line));
  }
  const int32_t count = int32_t(lines.size());
  // Adds a row for the hint when more lines follow. With 10 lines, 4 of them on the page and one
  // of those a picture, k is 3 and becomes 4.
  if (k + 1 < count) ++k;
  k = std::min<int32_t>(k, std::min<int32_t>(ScreenLastRow / 14 - 4, kPopupMaxRows));
  p.Rows = int16_t(std::max<int32_t>(k, 0));
  p.PageLines = int16_t(page);
  p.Width = std::min<int32_t>(w, ScreenLastColumn - 8);
  // A row left after the page's lines carries the hint.
  int32_t shown = 0, rows = 0;
  for (int32_t i = 0; i < page && rows < p.Rows; ++i) {
    ++shown;
    if (lines[size_t(i)][0] != '&') ++rows;
  }
  // The extra 1 stands for the '|' line: 4 page lines and a closing '|' (count 5) give no hint,
  // one more line behind it (count 6) does. A page cut by the row limit fills all rows and leaves
  // no room for one.
  p.Hint = rows < p.Rows && shown + 1 < count;
  return p;
}

bool ShowHelpPopup(int16_t n, TWindowRec& window) {
  window.Rows = 0;
  std::string header;
  std::vector<std::string> lines;
  int32_t count = 0;
  if (!ReadHelpEntry(kHelpFileName, n, header, lines, count) || lines.empty()) return false;
  HideCursor();
  const THelpPopupPage p = MeasureHelpPopup(header, lines);
  if (p.Rows <= 0) return false;
  const int32_t width = p.Width + 16, height = 14 * p.Rows + 13;
  window = TWindowRec{};
  window.X1 = int16_t(std::max<int32_t>(0, MouseX - width));
  int32_t y1 = MouseY + 32;
  // Flips the popup above the pointer when it would pass the lower edge. For 10 rows the height is
  // 153; with MouseY 500 and ScreenBottom 599, 532 + 153 is too far, so y1 becomes 315 and the
  // popup ends 32 above the pointer.
  if (y1 + height > ScreenBottom) y1 = MouseY - height - 32;
  window.Y1 = int16_t(std::max<int32_t>(0, y1));
  window.X2 = int16_t(window.X1 + width);
  window.Y2 = int16_t(window.Y1 + height);
  window.Rows = int16_t(p.Rows + 1);
  OpenWindow(window);
  DrawFramedPanel(window.X1, window.Y1, window.X2, window.Y2);
  ShowCornerArchivePicture(window.X1, window.Y1, window.X2, window.Y2, "_VornekG.BMP", 0, 2.8f,
                           97, 60, -1);
  const int32_t x = window.X1 + 8;
  int32_t row = 0;
  for (int32_t i = 0; i < p.PageLines && row < p.Rows; ++i) {
    const std::string& line = lines[size_t(i)];
    const int32_t y = window.Y1 + 8 + 14 * row;
    // Reading the first character is valid because the page ends before the first empty line. The
    // continue acts on the for loop and skips the row count, so a picture leaves no gap.
    switch (line[0]) {
      case '&': continue;
      case '!': DrawHelpText(x, y, line.substr(1), kRedRGB, false); break;
      case '%': DrawHelpText(x, y, line.substr(1), kBlackRGB, true); break;
      default: DrawHelpText(x, y, line, kBlackRGB, false); break;
    }
    ++row;
  }
  // After the loop, row is the number of rows drawn, so the hint lands in the free row that
  // MeasureHelpPopup kept for it.
  if (p.Hint) {
    SetColorRGB(kRedRGB);
    SetTransparentText(true);
    OutTextArialSized(x, window.Y1 + 8 + 14 * row + 4, GetText(kTextMoreHelp, -39), 6, 12);
    ResetWriteMode();
  }
  return true;
}

void CloseHelpPopup(TWindowRec& window) {
  if (window.Rows > 0 && window.Background != 0) CloseWindow(window);
  // Makes a second call do nothing.
  window.Rows = 0;
}

}  // namespace zarn
