#include "ui/status_line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

int16_t StatusLineWidth = 0;
uint8_t MenuDisplayFlags = 7;
uint32_t StatusBarColour = 0x00E0D0C0;
std::function<void(std::string& result)> CalculatorHook;

bool FitCalculatorResult(std::string& result, size_t width) {
  if (result.size() <= width) return true;
  const size_t first = result.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  std::string t = result.substr(first, result.find_last_not_of(' ') - first + 1);
  if (t.size() > width) {
    const size_t point = t.find('.');
    if (t.find_first_of("Ee") != std::string::npos || point == std::string::npos ||
        point >= width)
      return false;
    t.resize(width);
    if (t.back() == '.') t.pop_back();
  }
  result = t;
  return true;
}

uint8_t StatusState = 0;
int16_t InfoWidth = 0;
int16_t EditColumn = 1;
int16_t EditWidth = 1;
int16_t EditCursor = 1;
uint8_t CursorShown = 0;
int16_t BlinkStamp = 0;

namespace {

constexpr size_t kMaxTextLength = 255;
// The cursor is shown this long and hidden this long (hundredths of a second).
constexpr int16_t kBlinkShown = 50;
constexpr int16_t kBlinkHidden = 15;
// The information text's band and the icon beside it.
constexpr int16_t kInfoTop = 19;
constexpr int16_t kInfoBottom = 31;
constexpr int16_t kIconSize = 16;
// The input area of row 2.
constexpr int16_t kEditAreaTop = 34;
constexpr int16_t kEditAreaBottom = 47;

// A prompt too long for its row goes on in the other one; an input after a
// prompt of two rows keeps at least this many cells.
constexpr int32_t kLeastInput = 10;
// The right end of the prompt text in each of the band's two rows (0:
// nothing there), whether row 2 holds an input and where what is typed
// there ends: an information text keeps clear of them all. InfoRow is the
// row the information text stands in.
int32_t RowTextRight[2] = {0, 0};
bool InputShown = false;
int32_t InputRight = 0;
int InfoRow = 0;
// Line 0 while its end goes on in row 2, with its colour: a line 1 that
// its caller writes next takes row 2 back, and line 0 then keeps to row 1.
bool LineZeroContinued = false;
std::string LineZeroText;
int16_t LineZeroColour = 0;
// Line 1 stands over both rows (its start in row 1): written again, as a
// loop does on every pass, it takes both rows again.
bool LineOneSpans = false;
// Line 1 in the UI font stands in row 2 (alone or going on from row 1),
// with its text and colour: a line 2 written next takes row 2, and line 1
// goes up to row 1.
bool LineOneInRowTwo = false;
std::string LineOneText;
int16_t LineOneColour = 0;
// Line 2 holds row 2 (line 1 keeps to row 1 meanwhile), or over both rows.
bool LineTwoShown = false;
bool LineTwoSpans = false;

void ForgetRowTexts() {
  RowTextRight[0] = RowTextRight[1] = 0;
  InputShown = false;
  InfoRow = 0;
  InputRight = 0;
  LineZeroContinued = false;
  LineOneSpans = false;
  LineOneInRowTwo = false;
  LineTwoShown = false;
  LineTwoSpans = false;
}

// The pixels between the band's frame and the text rows: row 1's text
// (UI font from y 21, text cells from y 20) ends above y 36, row 2's starts
// below it.
constexpr int32_t kRowTop[2] = {19, 36};
constexpr int32_t kRowBottom[2] = {35, 48};

// The longest start of the text that takes at most `room` pixels in the UI font.
std::string FitToRoom(const std::string& text, int32_t room) {
  size_t n = text.size();
  while (n > 0 && TextWidthArial(text.substr(0, n)) > room) --n;
  return text.substr(0, n);
}

// The text parted for two rows that each pass `fits`: the first broken
// after its last blank that fits (or where the fit ends when there is
// none), the second what is left without its leading blanks, cut to fit.
template <typename Fits>
std::pair<std::string, std::string> SplitForTwoRows(const std::string& text, Fits fits) {
  size_t cut = text.size();
  while (cut > 1 && !fits(text.substr(0, cut))) --cut;
  if (cut < text.size()) {
    const size_t blank = text.rfind(' ', cut);
    const size_t first = text.find_first_not_of(' ');
    if (blank != std::string::npos && first != std::string::npos && blank > first) cut = blank;
  }
  std::string head = text.substr(0, cut), tail = text.substr(cut);
  head.erase(head.find_last_not_of(' ') + 1);
  tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
  tail.erase(tail.find_last_not_of(' ') + 1);
  while (!tail.empty() && !fits(tail)) tail.pop_back();
  return {head, tail};
}

// A prompt too long for row 1's cells is written in the narrower UI font:
// in row 1 alone when it fits, the input below it (and an information text
// beside that); else over both rows, broken at a blank, the input after its
// end in row 2 (what still finds no room there is cut). Sets
// RowTextRight[0] and EditColumn.
void ShowPromptInUiFont(const std::string& prompt) {
  const int32_t room = StatusLineWidth - 10;
  const int32_t inputFrom = StatusLineWidth / 8 - kLeastInput;
  std::string words = prompt;
  words.erase(0, std::min(words.find_first_not_of(' '), words.size()));
  words.erase(words.find_last_not_of(' ') + 1);
  // The first column right of a text ending at x: at least 6 pixels clear.
  auto columnAfter = [](int32_t x) { return (x + 6 + 7) / 8; };
  SetColor(kStatusBlack);
  if (TextWidthArial(words) <= room) {
    OutTextArial(8, kStatusTextY, words);
    RowTextRight[0] = 8 + TextWidthArial(words);
    EditColumn = 1;
    return;
  }
  auto [head, tail] =
      SplitForTwoRows(words, [&](const std::string& t) { return TextWidthArial(t) <= room; });
  while (!tail.empty() && columnAfter(8 + TextWidthArial(tail)) > inputFrom) tail.pop_back();
  OutTextArial(8, kStatusTextY, head);
  OutTextArial(8, 16 + kStatusTextY, tail);
  RowTextRight[0] = 8 + TextWidthArial(head);
  EditColumn = int16_t(tail.empty() ? 1 : columnAfter(8 + TextWidthArial(tail)));
}

// The texts of the band's two rows are wiped (an information text right
// of them stays) and forgotten.
void EmptyBothRows() {
  HideCursor();
  for (int row = 0; row < 2; ++row) {
    if (RowTextRight[row] > 0)
      FillBarRGB(2, kRowTop[row], std::min<int32_t>(RowTextRight[row] + 1, StatusLineWidth - 3),
                 kRowBottom[row], 0x00FFFFFF);
    RowTextRight[row] = 0;
  }
}

// The text of one row is wiped (an information text right of it stays)
// and forgotten.
void EmptyRow(int row) {
  HideCursor();
  if (RowTextRight[row] > 0)
    FillBarRGB(2, kRowTop[row], std::min<int32_t>(RowTextRight[row] + 1, StatusLineWidth - 3),
               kRowBottom[row], 0x00FFFFFF);
  RowTextRight[row] = 0;
}

// A line gives row 2 back to the line its caller writes next: the two rows
// are emptied and the line stands in row 1 alone, as far as it fits.
void KeepToRowOne(const std::string& text, int16_t colour) {
  EmptyBothRows();
  int32_t room = StatusLineWidth - 10;
  if (InfoWidth > 0 && InfoRow == 0) room = StatusLineWidth - 2 - InfoWidth - 4 - 8;
  const std::string shown = FitToRoom(text, room);
  SetColor(colour);
  OutTextArial(8, kStatusTextY, shown);
  RowTextRight[0] = 8 + TextWidthArial(shown);
  RowTextRight[1] = 0;
}

void KeepLineZeroToRowOne() {
  LineZeroContinued = false;
  KeepToRowOne(LineZeroText, LineZeroColour);
}

// Line 2 takes row 2: a line 0 going on there keeps to row 1, and so does a
// line 1 standing there when row 1 is free or its own; else line 1 goes.
void GiveRowTwoToLineTwo() {
  if (LineZeroContinued) {
    KeepLineZeroToRowOne();
  } else if (LineOneInRowTwo && (RowTextRight[0] == 0 || LineOneSpans)) {
    KeepToRowOne(LineOneText, LineOneColour);
  } else if (LineOneInRowTwo) {
    EmptyRow(1);
  }
  LineOneInRowTwo = LineOneSpans = false;
}

// Cursor line columns: before cell sc, 2 pixels further left beyond the field.
int32_t EditCursorX(int16_t sc, int16_t p, int16_t w) {
  int32_t x = 8 * int32_t(sc) - 8;
  if (p > w) x -= 2;
  return x;
}

void DrawEditCursorLines(int16_t sc, int16_t r, int16_t p, int16_t w) {
  const int32_t x = EditCursorX(sc, p, w);
  const int32_t top = 16 * int32_t(r) + 5;
  const int32_t bottom = 16 * int32_t(r) + 15;
  DrawLine(x, top, x, bottom);
  DrawLine(x + 1, top, x + 1, bottom);
}

// The key that follows a 0 in the queue; 255 should it be missing.
uint8_t ReadScanCode() { return KeyPressed() ? ReadKey() : kNoKey; }

void HandleExtendedKey(std::string& text) {
  const int16_t length = int16_t(text.size());
  switch (ReadScanCode()) {
    case 19: {  // Alt+R
      if (!CalculatorHook) break;
      std::string result;
      CalculatorHook(result);
      if (!result.empty() && !FitCalculatorResult(result, kMaxTextLength)) {
        Beep();
      } else if (!result.empty()) {
        text = result;
        EditCursor = int16_t(text.size() + 1);
        ClearStatusEdit();
      }
      break;
    }
    case 71:  // Home
      EditCursor = 1;
      break;
    case 75:  // Left
      EraseEditCursor(EditColumn + EditCursor, kStatusEditRow, EditCursor, EditWidth);
      EditCursor = std::max<int16_t>(1, int16_t(EditCursor - 1));
      break;
    case 77:  // Right
      EraseEditCursor(EditColumn + EditCursor, kStatusEditRow, EditCursor, EditWidth);
      if (EditCursor - 1 < length) ++EditCursor;
      break;
    case 79:  // End
      EditCursor = int16_t(length + 1);
      break;
    case 83:  // Del
      if (EditCursor >= 1 && EditCursor <= length) text.erase(size_t(EditCursor - 1), 1);
      ClearStatusEdit();
      break;
    default:
      break;
  }
}

}  // namespace

// --- The band ---------------------------------------------------------------------------

void ClearStatusLine() {
  HideCursor();
  DrawInsetField(0, kStatusTop, StatusLineWidth, int16_t(TopBandHeight - 1), 0);
  SetColorMode(platform::kRop2CopyPen, kStatusBlack);
  InfoWidth = 0;
  ForgetRowTexts();
  if ((EditColumn + 25) * 8 > StatusLineWidth) {
    DrawTopButtonBar();
    EditColumn = 1;
  }
  StatusState = 1;
}

void DrawIdleStatusLine() {
  HideCursor();
  FillBarRGB(0, kStatusTop, StatusLineWidth, TopBandHeight - 2, StatusBarColour);
  SetColorMode(platform::kRop2CopyPen, kStatusBlack);
  SetLineStyle(0, 0xFFFF, 1);
  DrawLine(0, TopBandHeight - 1, ScreenLastColumn, TopBandHeight - 1);
  DrawTopButtonBar();
  ForgetRowTexts();
  StatusState = 0;
}

void ResetStatusLine() { DrawIdleStatusLine(); }

void RefreshStatusLine() {
  if (MenuDisplayFlags == 0) {
    ClearStatusLine();
  } else if (StatusState != 0) {
    ResetStatusLine();
  }
}

void WriteStatusLine(int16_t n, const std::string& text, int16_t background, int16_t textColour) {
  // Text cells from column 1 to the band's last whole cell.
  const size_t cells = size_t(std::max(0, StatusLineWidth / 8 - 1));
  // Pixels from the text's start at x 8 to the field's inner edge.
  const int32_t room = StatusLineWidth - 10;
  if (StatusState == 0) ClearStatusLine();
  if (n <= 0) {
    ClearStatusLine();
    n = int16_t(std::abs(int32_t(n)));
  }
  n = std::min<int16_t>(n, 2);
  const bool cellLine = n == 1 && background != kStatusWhite;
  if (n == 1 && LineZeroContinued) KeepLineZeroToRowOne();
  if (n == 2 && !LineTwoShown) GiveRowTwoToLineTwo();
  // A line written again over both rows it took: the other row is its own,
  // so both are emptied and it takes them again, not the one row it would
  // otherwise be cut to.
  if ((n == 0 && LineZeroContinued) || (n == 1 && LineOneSpans) || (n == 2 && LineTwoSpans)) {
    EmptyBothRows();
    LineZeroContinued = LineOneSpans = LineTwoSpans = false;
  }
  // The band's row of the line: line 0 in row 1, line 1 and line 2 in row
  // 2, and line 1 in row 1 while line 2 holds row 2.
  const int row = n == 0 || (n == 1 && LineTwoShown && !cellLine) ? 0 : 1;
  // A line written over a row that another line went on into leaves that
  // line the row it started in.
  if (row == 0) LineOneSpans = LineTwoSpans = false;
  if (cellLine) LineTwoShown = LineOneInRowTwo = false;
  // A line of the band too long for its row takes both rows when the
  // other one is free.
  const bool otherFree = row == 0 ? RowTextRight[1] == 0 && !InputShown
                                  : RowTextRight[0] == 0 && InfoWidth == 0;
  if (cellLine) {
    if (otherFree && text.size() > cells) {
      const auto [head, tail] =
          SplitForTwoRows(text, [&](const std::string& t) { return t.size() <= cells; });
      WriteTextCell(1, kStatusEditRow - 1, head, false, textColour, background);
      WriteTextCell(1, kStatusEditRow, tail, false, textColour, background);
      RowTextRight[0] = 8 + 8 * int32_t(head.size());
      RowTextRight[1] = 8 + 8 * int32_t(tail.size());
      LineOneSpans = true;
    } else {
      const std::string shown = text.substr(0, std::min(text.size(), cells));
      WriteTextCell(1, kStatusEditRow, shown, false, textColour, background);
      RowTextRight[1] = 8 + 8 * int32_t(shown.size());
    }
    ResetWriteMode();
    MovePending = 1;
    StatusState |= 2;
    return;
  }
  // What the row showed before goes first, so that a shorter text leaves
  // nothing of a longer one.
  EmptyRow(row);
  SetColor(textColour);
  if (otherFree && TextWidthArial(text) > room) {
    const auto [head, tail] = SplitForTwoRows(
        text, [&](const std::string& t) { return TextWidthArial(t) <= room; });
    OutTextArial(8, kStatusTextY, head);
    OutTextArial(8, 16 + kStatusTextY, tail);
    RowTextRight[0] = 8 + TextWidthArial(head);
    RowTextRight[1] = 8 + TextWidthArial(tail);
    if (n == 0) {
      LineZeroContinued = true;
      LineZeroText = text;
      LineZeroColour = textColour;
    } else if (n == 1) {
      LineOneSpans = true;
    } else {
      LineTwoSpans = true;
    }
  } else {
    const std::string shown = FitToRoom(text, room);
    OutTextArial(8, 16 * row + kStatusTextY, shown);
    RowTextRight[row] = 8 + TextWidthArial(shown);
  }
  if (n == 1 && row == 1) {
    LineOneInRowTwo = true;
    LineOneText = text;
    LineOneColour = textColour;
  }
  if (n == 2) LineTwoShown = true;
  ResetWriteMode();
  MovePending = 1;
  StatusState |= 2;
}

void ShowStatusInfo(const std::string& iconName, const std::string& fullText) {
  if (StatusState == 0) ClearStatusLine();
  const int16_t iconWidth = iconName.empty() ? 0 : kIconSize;
  auto widthOf = [&](const std::string& t) { return int16_t(TextWidthArial(t) + 8 + iconWidth); };
  // Row 1 unless the prompt there would be covered; then row 2, right of
  // the prompt's end there and of what has been typed (the input keeps its
  // width: what is typed into the text is drawn over it).
  const int row = RowTextRight[0] + 4 <= StatusLineWidth - 2 - widthOf(fullText) ? 0 : 1;
  const int32_t taken = row == 0    ? RowTextRight[0]
                        : InputShown ? std::max(8 * (EditColumn + 1), InputRight + 8)
                                     : RowTextRight[1];
  // What still finds no room goes, item by item from the end: a cut number
  // would read as another one.
  std::string text = fullText;
  while (taken + 4 > StatusLineWidth - 2 - widthOf(text) && !text.empty()) {
    const size_t blank = text.find_last_of(' ');
    text.erase(blank == std::string::npos ? 0 : blank);
    text.erase(text.find_last_not_of(' ') + 1);
  }
  const int16_t w = text.empty() ? int16_t(0) : widthOf(text);
  const int32_t left = StatusLineWidth - 2 - w;
  int16_t oldWidth = InfoWidth;
  if (oldWidth > 0 && (InfoRow != row || w == 0)) {
    const int32_t top = kInfoTop + 16 * InfoRow;
    FillBarRGB(StatusLineWidth - 2 - oldWidth, top, StatusLineWidth - 3,
               top + kInfoBottom - kInfoTop, 0x00FFFFFF);
    oldWidth = 0;
  }
  InfoWidth = w;
  InfoRow = row;
  if (w == 0) return;
  const int32_t top = kInfoTop + 16 * row;
  const int16_t blankFrom =
      int16_t(std::max<int32_t>(StatusLineWidth - 2 - std::max(w, oldWidth), taken + 4));
  const int16_t blankTo = int16_t(StatusLineWidth - 3 - iconWidth);
  if (blankTo >= blankFrom)
    FillBarRGB(blankFrom, top, blankTo, top + kInfoBottom - kInfoTop, 0x00FFFFFF);
  if (!iconName.empty()) {
    DrawBitmapResource(StatusLineWidth - 18, top, kIconSize, kIconSize, iconName,
                       platform::kRop3SrcCopy);
  }
  SetColorMode(platform::kRop2CopyPen, kStatusInfoColour);
  OutTextArial(left, kStatusTextY + 16 * row, text);
  ResetWriteMode();
  MovePending = 1;
}

void ShowStatusInfoText(const std::string& text) { ShowStatusInfo("", text); }

// --- One-line input ------------------------------------------------------------------------

void ShowInputPrompt(const std::string& prompt) {
  HideCursor();
  ClearStatusLine();
  SetColorMode(platform::kRop2CopyPen, kStatusBlack);
  std::string shown = prompt;
  if (shown.empty() || shown[0] != ' ') shown.insert(shown.begin(), ' ');
  // The clear reaches only the status line's width.
  const size_t most = size_t(std::max(1, StatusLineWidth / 8));
  EditColumn = 1;
  if (shown.size() <= most) {
    OutTextXY(0, kStatusTextY, shown);
    RowTextRight[0] = 8 * int32_t(shown.size());
  } else {
    ShowPromptInUiFont(prompt);
  }
  InputShown = true;
  InputRight = 8 * EditColumn;
  EditWidth = std::max<int16_t>(1, int16_t(StatusLineWidth / 8 - EditColumn));
  EditCursor = 1;
  CursorShown = 0;
  MovePending = 1;
}

void StatusInputStep(std::string& text) {
  if (text.empty()) {
    // The poll reads the key: upper-cased, and Enter/J/O/Y or Esc/N already
    // turned into a click.
    PollInput();
    if (ViewInterrupt == 1) MouseButtonState = kButtonRight;
  } else {
    HideCursor();
    for (;;) {
      PollMouseButtons();
      if (ViewInterrupt == 1) MouseButtonState = kButtonRight;
      BlinkEditCursor(int16_t(EditColumn + EditCursor), kStatusEditRow, EditCursor, EditWidth);
      if (MouseButtonState != kButtonNone || KeyPressed()) break;
      platform::SleepMs(1);
    }
    if (MouseButtonState == kButtonNone) InputKey = ReadKey();
  }
  if (MouseButtonState != kButtonNone || InputKey == kNoKey) {
    BlinkEditCursor(int16_t(EditColumn + EditCursor), kStatusEditRow, EditCursor, EditWidth);
    return;
  }
  // The cursor leaves its place before the key is handled, so that neither a
  // stale copy nor an XOR-inverted one stays behind when it moves or the key
  // changes nothing.
  EraseEditCursor(int16_t(EditColumn + EditCursor), kStatusEditRow, EditCursor, EditWidth);
  CursorShown = 0;

  if (ExtendedKey == 0 && InputKey >= 32 && int32_t(text.size()) < EditWidth &&
      text.size() < kMaxTextLength) {
    const size_t at = std::min(text.size(), size_t(std::max<int16_t>(1, EditCursor) - 1));
    text.insert(text.begin() + std::ptrdiff_t(at), char(InputKey));
    EditCursor = int16_t(at + 2);
  }
  switch (InputKey) {
    case 13:
      MouseButtonState = kButtonLeft;
      break;
    case 27:
      MouseButtonState = kButtonRight;
      break;
    case 25:  // Ctrl+Y
      text.clear();
      EditCursor = 1;
      ClearStatusEdit();
      break;
    case 8:  // Backspace
      if (EditCursor > 1) {
        --EditCursor;
        if (size_t(EditCursor) <= text.size()) text.erase(size_t(EditCursor - 1), 1);
        ClearStatusEdit();
      }
      break;
    case 0:
      HandleExtendedKey(text);
      break;
    default:
      break;
  }
  WriteTextCell(EditColumn, kStatusEditRow, text, false, kStatusBlack, kStatusWhite);
  InputRight = 8 * (EditColumn + int32_t(text.size()));
  ResetWriteMode();
  ShowStatusCursor(int16_t(EditColumn + EditCursor));
}

// --- Timing and the input cursor ----------------------------------------------------------

int16_t CurrentHundredths() {
  // From the tick counter, so that the blink follows the program's clock.
  return int16_t((platform::TickCount() / 10u) % 100u);
}

bool TimeElapsed(int16_t& stamp, int16_t n) {
  const int16_t now = CurrentHundredths();
  int32_t d = int32_t(now) - int32_t(stamp);
  if (d < 0) d += 100;
  if (d < n) return false;
  stamp = now;
  return true;
}

void DrawEditCursor(int16_t sc, int16_t r, int16_t p, int16_t w) {
  SetLineStyle(0, 0xFFFF, 1);
  SetColorMode(platform::kRop2XorPen, kStatusWhite);
  DrawEditCursorLines(sc, r, p, w);
  ResetWriteMode();
}

void EraseEditCursor(int16_t sc, int16_t r, int16_t p, int16_t w) {
  SetLineStyle(0, 0xFFFF, 1);
  SetColorMode(platform::kRop2CopyPen, kStatusWhite);
  DrawEditCursorLines(sc, r, p, w);
}

void BlinkEditCursor(int16_t sc, int16_t r, int16_t p, int16_t w) {
  if (!TimeElapsed(BlinkStamp, CursorShown != 0 ? kBlinkShown : kBlinkHidden)) return;
  CursorShown = CursorShown != 0 ? 0 : 1;
  DrawEditCursor(sc, r, p, w);
}

void ShowStatusCursor(int16_t sc) {
  DrawEditCursor(sc, kStatusEditRow, EditCursor, EditWidth);
  CursorShown = 1;
}

void ClearStatusEdit() {
  SetFillStyle(1, kStatusWhite);
  DrawFilledRect(8 * EditColumn, kEditAreaTop, 8 * (EditColumn + EditWidth) - 1, kEditAreaBottom);
}

}  // namespace zarn
