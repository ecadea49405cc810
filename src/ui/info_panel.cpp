/*
 * Draws a message box and waits for its answer, draws a panel of label and value rows, and tests
 * for Escape during long work. The message box is modal: it opens a window, polls mouse and keys
 * in a loop and closes the window before it returns. The information panel opens no window and
 * waits for nothing. CheckEscAbortView wraps CheckEscAbort and puts the viewport back when the
 * work goes on; a confirmed abort is passed on through PendingErrorCode and the return value.
 */
#include "ui/info_panel.h"

#include <algorithm>
#include <array>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "foundation/work_poll.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

std::function<std::string()> AbortTimeSource;

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kBlue = 1;
constexpr int16_t kLightGrey = 260;

// The question of the Escape test and the title of the information panel.
constexpr int16_t kAbortQuestionText = 29;
constexpr int16_t kInfoTitleText = 2674;
constexpr const char* kAbortLogText = "Abbruch mit Esc-Taste";

// Message box geometry.
constexpr int16_t kLineHeight = 16;
constexpr int16_t kFirstLineDy = 46;
constexpr int16_t kButtonTopDy = 32;     // above the bottom edge
constexpr int16_t kButtonBottomDy = 8;
constexpr int16_t kButtonInset = 8;

// Information panel geometry and font size (height 12, width 7).
constexpr int16_t kInfoWidth = 320;
// Leaves 208 pixels for a label that starts 8 from the left edge, and 104 from the value to the
// right edge of the panel.
constexpr int16_t kInfoValueDx = 216;
constexpr int16_t kInfoCharWidth = 7;
constexpr int16_t kInfoCharHeight = 12;

// Coordinates are worked out in 32 bits and narrowed here for the 16-bit fields; the result has to
// fit.
int16_t I16(int32_t v) { return int16_t(v); }
// Whole cells of 8 pixels, rounded up: 64 pixels give 8 cells, 65 give 9.
int32_t CellsFor(int32_t pixels) { return (pixels + 7) / 8; }

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

std::vector<std::string> SplitMessageLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size() && lines.size() < kMessageMaxLines) {
    const size_t end = text.find_first_of("\r\n", i);
    lines.push_back(Cut(text.substr(i, end == std::string::npos ? std::string::npos : end - i),
                        kMessageLineLength));
    if (end == std::string::npos) break;
    // Skips the whole run of breaks, so "A\r\n\r\nB" gives two lines and a break at the end adds
    // none. A break at the very start still gives an empty first line, since the text before it is
    // taken first.
    i = text.find_first_not_of("\r\n", end);
    if (i == std::string::npos) break;
  }
  return lines;
}

void ButtonMessageBox(const std::string& title, const std::string& text,
                      const std::string& caption1, const std::string& icon1,
                      const std::string& caption2, const std::string& icon2,
                      const std::string& caption3, const std::string& icon3, int16_t answerF1,
                      int16_t answerF2, int16_t& answer) {
  HideCursor();
  const std::string shownTitle = Cut(title, kMessageTitleLength);
  const std::vector<std::string> lines = SplitMessageLines(text);
  if (lines.empty()) return;

  const std::array<std::string, 3> captions = {Cut(caption1, kMessageCaptionLength),
                                               Cut(caption2, kMessageCaptionLength),
                                               Cut(caption3, kMessageCaptionLength)};
  const std::array<std::string, 3> icons = {icon1, icon2, icon3};
  int32_t widest = 0;
  for (size_t i = 0; i < 3; ++i) {
    // All three buttons get the width of the widest caption; an icon adds its 16 pixels.
    widest = std::max(widest, int32_t(TextWidthArial(captions[i])) + (icons[i].empty() ? 0 : 16));
  }
  const int32_t cw = CellsFor(widest + 16);
  int32_t boxWidth = TextWidthArial(shownTitle) + 24;
  for (const std::string& line : lines) boxWidth = std::max(boxWidth, TextWidthArial(line) + 16);
  // The 4 spare cells are the insets and gaps. With widest 50, cw is 9 cells (72 pixels) and the
  // box at least 31 cells (248 pixels): 8 at each edge and 8 between neighbouring buttons.
  const int32_t ww = std::max(CellsFor(boxWidth), 3 * cw + 4);

  const int32_t n = int32_t(lines.size());
  const int32_t cx = (int32_t(ScreenLeft) + ScreenRight) / 2;
  const int32_t cy = (int32_t(ScreenTop) + ScreenBottom) / 2;
  const int16_t x1 = I16(cx - 4 * ww), x2 = I16(cx + 4 * ww);
  // The height is 16 * n + 93. For two lines the box runs from cy - 63 to cy + 62, the text starts
  // at 46 and 62 below the top, and the buttons at 93.
  const int16_t y1 = I16(cy - (8 * n + 47)), y2 = I16(cy + 8 * n + 46);
  TWindowRec window;
  window.X1 = x1;
  window.X2 = x2;
  window.Y1 = y1;
  window.Y2 = y2;
  window.Rows = I16((int32_t(y2) - y1 + 15) / 16);
  OpenWindow(window);
  DrawCaptionPanel(x1, y1, x2, y2, shownTitle);

  SetColor(kBlack);
  for (int32_t i = 0; i < n; ++i) {
    OutTextArial(x1 + 8, y1 + kFirstLineDy + kLineHeight * i, lines[size_t(i)]);
  }

  TButtonRec cancel;
  DrawCancelButton(I16(x2 - 26), I16(y1 + 4), cancel);
  std::array<TButtonRec, 3> buttons;
  const int16_t buttonWidth = I16(8 * cw);
  const int16_t starts[3] = {I16(x1 + kButtonInset), I16(cx - 4 * cw),
                             I16(x2 - kButtonInset - buttonWidth)};
  for (size_t i = 0; i < 3; ++i) {
    TButtonRec& b = buttons[i];
    b.State = 1;
    b.X1 = starts[i];
    b.X2 = I16(starts[i] + buttonWidth);
    b.Y1 = I16(y2 - kButtonTopDy);
    b.Y2 = I16(y2 - kButtonBottomDy);
    if (icons[i].empty()) {
      DrawButton(captions[i], b, kLightGrey, kBlack, false);
    } else {
      DrawIconButton(captions[i], icons[i], b, kLightGrey, kBlack, false);
    }
  }
  ResetWriteMode();

  const std::string& last = lines.back();
  // The list has at least one line here, but that line may be empty (a text of breaks alone), and
  // back() must not be called on an empty string.
  if (!last.empty() && (last.back() == '!' || last.back() == '?')) SignalAttention();

  ShowArrowCursor();
  // The loop tests whether a button is down, so one still held from before the box opened would
  // count as an answer at once.
  WaitMouseRelease();
  for (;;) {
    TrackMouse();
    // Only the left button alone presses a button; with the right one down as well, the next
    // branch cancels. A left click beside the buttons changes nothing and the loop goes on.
    if (MouseButtonState == kButtonLeft) {
      if (ButtonContains(cancel, MouseX, MouseY)) {
        answer = 0;
        break;
      }
      const auto hit = std::find_if(buttons.begin(), buttons.end(), [](const TButtonRec& b) {
        return ButtonContains(b, MouseX, MouseY);
      });
      if (hit != buttons.end()) {
        answer = int16_t(hit - buttons.begin() + 1);
        break;
      }
    } else if ((MouseButtonState & kButtonRight) != 0) {
      answer = 0;
      break;
    } else if (InputKey == 59) {
      answer = answerF1;
      break;
    } else if (InputKey == kKeyF2) {
      answer = answerF2;
      break;
    }
  }
  CloseWindow(window);
}

// Shortens the caller's string itself and returns a copy. It measures with the character size
// ShowInfoPairs draws with; that function does not cut, so long texts have to pass through here
// first.
std::string CutToInfoWidth(std::string& s, int32_t pixelWidth) {
  while (!s.empty() && TextWidthArialSized(s, kInfoCharWidth, kInfoCharHeight) > pixelWidth)
    s.pop_back();
  return s;
}

void ShowInfoPairs(const std::string& label1, const std::string& value1,
                   const std::string& label2, const std::string& value2,
                   const std::string& label3, const std::string& value3,
                   const std::string& label4, const std::string& value4,
                   const std::string& label5, const std::string& value5,
                   const std::string& label6, const std::string& value6,
                   const std::string& label7, const std::string& value7) {
  // Pointers to the arguments, label and value in turn: pair p has its label at 2 * p and its
  // value at 2 * p + 1.
  const std::array<const std::string*, 14> texts = {&label1, &value1, &label2, &value2,
                                                    &label3, &value3, &label4, &value4,
                                                    &label5, &value5, &label6, &value6,
                                                    &label7, &value7};
  auto shown = [&](size_t pair) {
    return !texts[2 * pair]->empty() || !texts[2 * pair + 1]->empty();
  };
  // Four rows cover the caption and the margins. Three shown pairs make 7 rows, so the panel ends
  // 7 * 16 - 11 = 101 below its top.
  int32_t rows = 4;
  for (size_t p = 0; p < 7; ++p) rows += shown(p) ? 1 : 0;

  const int16_t x1 = ScreenLeft, y1 = ScreenTop;
  const int16_t x2 = I16(x1 + kInfoWidth);
  const int16_t y2 = I16(y1 + 16 * rows - 11);
  DrawCaptionPanel(x1, y1, x2, y2, GetText(kInfoTitleText, -39));

  // Text rows sit on a 16-pixel grid of the screen, not of the panel: a top of 0 puts the first
  // row at 48, a top of 20 puts it at 64.
  int32_t y = (y1 / 16) * 16 + 48;
  for (size_t p = 0; p < 7; ++p) {
    // An empty pair is skipped before y advances, so the rows close up without a gap.
    if (!shown(p)) continue;
    SetColor(kBlack);
    OutTextArialSized(x1 + 8, y, *texts[2 * p], kInfoCharWidth, kInfoCharHeight);
    SetColor(kBlue);
    OutTextArialSized(x1 + kInfoValueDx, y, *texts[2 * p + 1], kInfoCharWidth, kInfoCharHeight);
    y += 16;
  }
  ResetWriteMode();
}

bool CheckEscAbort() {
  if (!KeyPressedDuringWork()) return false;
  const uint8_t key = ReadKey();
  // An extended key goes whole, or its scan code would come next as a key.
  if (key == 0 && KeyPressed()) ReadKey();
  if (key != 27) return false;
  // Starts as no, so the work is given up only when the question sets it.
  bool yes = false;
  AskYesNoText(kAbortQuestionText, yes);
  if (!yes) return false;
  PendingErrorCode = 1;
  // An empty std::function tests as false; calling it would throw.
  const std::string time = AbortTimeSource ? AbortTimeSource() : GetTimeText();
  AppendLogLine(uint16_t(CommandCode), time + " " + kAbortLogText);
  return true;
}

// After a confirmed abort the full viewport stays set, so a caller that still draws into its
// smaller one must set it again.
bool CheckEscAbortView() {
  int16_t kept[4];
  // Copied before SetFullViewPort, since the remembered values may change with the new viewport or
  // while the question is on screen.
  std::copy(std::begin(RememberedViewPort), std::end(RememberedViewPort), kept);
  const int16_t lastColumn = ScreenLastColumn, lastRow = ScreenLastRow;
  SetFullViewPort();
  if (CheckEscAbort()) return true;
  // Both the last column and the last row must differ to count as a change. A kept viewport that
  // starts left of and above the screen is then not restored, because it was laid out for the old
  // size.
  const bool screenChanged = lastColumn != ScreenLastColumn && lastRow != ScreenLastRow;
  if (!(screenChanged && kept[0] < 0 && kept[1] < 0)) {
    SetViewPort(kept[0], kept[1], kept[2], kept[3]);
  }
  return false;
}

}  // namespace zarn
