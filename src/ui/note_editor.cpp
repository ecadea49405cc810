/*
 * Lets the user edit a note of several lines in a window with OK and Cancel. TNoteMemo holds the
 * lines and the cursor and does no drawing; EditNoteText feeds it keys and clicks, TScroll moves
 * the visible part after the cursor, and DrawEditor paints the result. The size limit is not
 * applied while typing: OK passes the text through NoteEditorCloseQuery, which asks before a
 * surplus is removed. The caller's text changes only when that succeeds.
 */
#include "ui/note_editor.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/buttons.h"
#include "ui/file_selection.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr uint8_t kKeyEnter = 13, kKeyEsc = 27, kKeyBackspace = 8, kKeyTab = 9;
constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77, kScanHome = 71,
                  kScanEnd = 79, kScanDelete = 83;

}  // namespace

TNoteMemo::TNoteMemo(const std::string& text) { SetText(text); }

void TNoteMemo::SetText(const std::string& text) {
  lines_ = SplitNoteLines(text);
  // There has to be at least one line at all times, since Key and MoveTo index lines_ with row_
  // without testing for an empty list.
  if (lines_.empty()) lines_.emplace_back();
  // The cursor starts behind the text, where a note is usually continued
  // (a stored note always has four lines, the last ones often empty).
  row_ = static_cast<int>(lines_.size()) - 1;
  while (row_ > 0 && lines_[static_cast<size_t>(row_)].empty()) --row_;
  // A note of "A", "BC" and two empty lines starts in row 1 at column 2, an empty note in row 0 at
  // column 0.
  column_ = static_cast<int>(lines_[static_cast<size_t>(row_)].size());
}

// Breaks stand between lines and not behind the last one, so a single empty line gives an empty
// text.
std::string TNoteMemo::Text() const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines_[i];
  }
  return text;
}

// The row is settled first because the column's limit is the length of the new line: from column
// 10 into a line of 4 characters the cursor lands at 4, and the old column is not remembered.
void TNoteMemo::MoveTo(int row, int column) {
  row_ = std::clamp(row, 0, static_cast<int>(lines_.size()) - 1);
  column_ = std::clamp(column, 0, static_cast<int>(lines_[static_cast<size_t>(row_)].size()));
}

// Each branch leaves row_ on an existing line and column_ between 0 and that line's length.
// scanCode counts only when key is 0, and control codes without a branch do nothing.
void TNoteMemo::Key(uint8_t key, uint8_t scanCode) {
  std::string& line = lines_[static_cast<size_t>(row_)];
  if (key == 0) {
    switch (scanCode) {
      case kScanUp: MoveTo(row_ - 1, column_); break;
      case kScanDown: MoveTo(row_ + 1, column_); break;
      case kScanHome: column_ = 0; break;
      case kScanEnd: column_ = static_cast<int>(line.size()); break;
      case kScanLeft:
        if (column_ > 0) {
          --column_;
        } else if (row_ > 0) {
          // A column far to the right, which MoveTo cuts back to the end of the line above.
          MoveTo(row_ - 1, 1 << 20);
        }
        break;
      case kScanRight:
        if (column_ < static_cast<int>(line.size())) {
          ++column_;
        } else if (row_ + 1 < static_cast<int>(lines_.size())) {
          MoveTo(row_ + 1, 0);
        }
        break;
      case kScanDelete:
        if (column_ < static_cast<int>(line.size())) {
          line.erase(static_cast<size_t>(column_), 1);
        } else if (row_ + 1 < static_cast<int>(lines_.size())) {
          // At the end of a line Delete pulls up the next one. The reference line stays valid,
          // since erasing a later element does not move it.
          line += lines_[static_cast<size_t>(row_ + 1)];
          lines_.erase(lines_.begin() + row_ + 1);
        }
        break;
      default: break;
    }
    return;
  }
  if (key == kKeyEnter) {
    // The rest is copied before the insert, which may move the lines in memory, so line must not
    // be used after it. Enter at column 2 of "abcd" gives "ab" and "cd" with the cursor before the
    // c.
    std::string rest = line.substr(static_cast<size_t>(column_));
    line.resize(static_cast<size_t>(column_));
    lines_.insert(lines_.begin() + row_ + 1, rest);
    MoveTo(row_ + 1, 0);
  } else if (key == kKeyBackspace) {
    if (column_ > 0) {
      line.erase(static_cast<size_t>(--column_), 1);
    } else if (row_ > 0) {
      // Measured before joining, because the cursor belongs at the seam: "ab" and "cd" become
      // "abcd" with the cursor at column 2.
      const int joinAt = static_cast<int>(lines_[static_cast<size_t>(row_ - 1)].size());
      lines_[static_cast<size_t>(row_ - 1)] += line;
      lines_.erase(lines_.begin() + row_);
      MoveTo(row_ - 1, joinAt);
    }
  } else if (key >= 32) {
    line.insert(line.begin() + column_, static_cast<char>(key));
    ++column_;
  }
}

bool NoteEditorCloseQuery(std::string& text, const std::function<bool()>& ask) {
  // The question comes up for a note that is too long and for no other; a refusal leaves text as
  // it was. A note that fits goes through TrimNoteText as well.
  if (NoteTooLong(text) && !ask()) return false;
  text = TrimNoteText(text);
  return true;
}

bool AskTrimNote(const TNoteEditorTexts& texts) {
  BeepByKind(3);
  return ShowMessageBox(texts.QueryCaption, texts.QueryText, kMbYesNo);
}

// --- The window ------------------------------------------------------------------------

namespace {

constexpr int16_t kFormW = 442, kFormH = 178 + 24;  // client area below a caption bar
constexpr int16_t kCaptionH = 24, kCellW = 8, kRowH = 16;
constexpr int16_t kMemoW = 425, kMemoH = 113;
// 109 / 16 gives 6 rows and, below, 417 / 8 gives 52 columns, so a line of 50 characters and the
// cursor behind it show without scrolling.
constexpr int kMemoRows = (kMemoH - 4) / kRowH;
constexpr int kMemoColumns = (kMemoW - 8) / kCellW;

// Tab goes through these in order and from Cancel back to Memo.
enum class TFocus { Memo, Ok, Cancel };

// Computed once per call and used both for drawing and for testing clicks, so that the two agree.
struct TEditorLayout {
  TWindowRec Window;
  int16_t MemoX1, MemoY1, MemoX2, MemoY2;
  TButtonRec Ok, Cancel;
};

TButtonRec ButtonAt(int x, int y, int w, int h) {
  TButtonRec b;
  b.State = 1;
  b.X1 = static_cast<int16_t>(x);
  b.Y1 = static_cast<int16_t>(y);
  b.X2 = static_cast<int16_t>(x + w);
  b.Y2 = static_cast<int16_t>(y + h);
  return b;
}

TEditorLayout EditorLayout() {
  TEditorLayout l{};
  int16_t cx = 0, cy = 0;
  GetScreenCentre(cx, cy);
  // On a screen smaller than the form the corner would become negative; 0 keeps the start of the
  // title bar in view.
  const int x1 = std::max(0, cx - kFormW / 2), y1 = std::max(0, cy - kFormH / 2);
  l.Window.X1 = static_cast<int16_t>(x1);
  l.Window.Y1 = static_cast<int16_t>(y1);
  l.Window.X2 = static_cast<int16_t>(x1 + kFormW);
  l.Window.Y2 = static_cast<int16_t>(y1 + kFormH);
  l.Window.Rows = static_cast<int16_t>(kFormH / 16 + 2);
  const int top = y1 + kCaptionH;
  l.MemoX1 = static_cast<int16_t>(x1 + 8);
  l.MemoY1 = static_cast<int16_t>(top + 8);
  l.MemoX2 = static_cast<int16_t>(l.MemoX1 + kMemoW);
  l.MemoY2 = static_cast<int16_t>(l.MemoY1 + kMemoH);
  l.Ok = ButtonAt(x1 + 112, top + 136, 81, 25);
  l.Cancel = ButtonAt(x1 + 248, top + 136, 81, 25);
  return l;
}

// The first row and column shown, moved so that the cursor stays visible.
struct TScroll {
  int Row = 0, Column = 0;
  // Scrolls by the least amount: from Row 0 with 6 rows, a cursor in row 6 gives Row 1 and shows
  // rows 1 to 6. It has to run before DrawEditor, which places the cursor bar relative to the
  // scroll position.
  void Follow(const TNoteMemo& memo) {
    if (memo.Row() < Row) Row = memo.Row();
    if (memo.Row() >= Row + kMemoRows) Row = memo.Row() - kMemoRows + 1;
    if (memo.Column() < Column) Column = memo.Column();
    if (memo.Column() >= Column + kMemoColumns) Column = memo.Column() - kMemoColumns + 1;
  }
};

void DrawEditor(const TEditorLayout& l, const TNoteEditorTexts& texts, const TNoteMemo& memo,
                const TScroll& scroll, TFocus focus) {
  const TWindowRec& w = l.Window;
  FillBarRGB(w.X1, w.Y1, w.X2, w.Y2, ColourOfNumber(260));
  DrawRaisedFrame(w.X1, w.Y1, w.X2, w.Y2);
  DrawTitleBar(static_cast<int16_t>(w.X1 + 2), static_cast<int16_t>(w.Y1 + 2),
               static_cast<int16_t>(w.X2 - 2), static_cast<int16_t>(w.Y1 + kCaptionH - 2),
               texts.FormCaption);
  FillBarRGB(l.MemoX1, l.MemoY1, l.MemoX2, l.MemoY2, 0x00FFFFFF);
  DrawSunkenFrame(static_cast<int16_t>(l.MemoX1 - 1), static_cast<int16_t>(l.MemoY1 - 1),
                  static_cast<int16_t>(l.MemoX2 + 1), static_cast<int16_t>(l.MemoY2 + 1));
  // From here to SetFullViewPort coordinates count from inside the memo's frame. The buttons use
  // screen coordinates, so the reset has to come before them.
  SetViewPort(l.MemoX1 + 1, l.MemoY1 + 1, l.MemoX2 - 1, l.MemoY2 - 1);
  SetTransparentText(true);
  SetColorRGB(0);
  const std::vector<std::string>& lines = memo.Lines();
  for (int r = 0; r < kMemoRows; ++r) {
    const int i = scroll.Row + r;
    if (i >= static_cast<int>(lines.size())) break;
    const std::string& line = lines[static_cast<size_t>(i)];
    // Lines that end left of the visible part are skipped; substr would throw for a start behind
    // the end.
    if (static_cast<int>(line.size()) > scroll.Column)
      OutTextXY(3, 2 + r * kRowH,
                line.substr(static_cast<size_t>(scroll.Column), static_cast<size_t>(kMemoColumns)));
  }
  if (focus == TFocus::Memo) {
    // The offsets 3 and 2 are those of the text, so the bar stands just before its character:
    // column 5 without scrolling gives x 43.
    const int cx = 3 + (memo.Column() - scroll.Column) * kCellW;
    const int cy = 2 + (memo.Row() - scroll.Row) * kRowH;
    FillBarRGB(cx, cy, cx + 1, cy + kRowH - 2, 0);
  }
  SetFullViewPort();
  ResetWriteMode();
  DrawButton(texts.Ok, l.Ok, 260, 274, false);
  DrawButton(texts.Cancel, l.Cancel, 260, 274, false);
  // Null while the memo has the focus, which then shows by its cursor bar.
  const TButtonRec* focused =
      focus == TFocus::Ok ? &l.Ok : focus == TFocus::Cancel ? &l.Cancel : nullptr;
  if (focused != nullptr) {
    SetColorRGB(0);
    DrawRectOutline(focused->X1 + 4, focused->Y1 + 4, focused->X2 - 5, focused->Y2 - 5);
  }
}

// Each text falls back on its own, so a caller may supply just some of them.
TNoteEditorTexts WithDefaults(const TNoteEditorTexts& given) {
  TNoteEditorTexts t = given;
  if (t.Ok.empty()) t.Ok = "OK";
  if (t.Cancel.empty()) t.Cancel = "Cancel";
  if (t.QueryCaption.empty()) t.QueryCaption = "Question";
  if (t.FormCaption.empty()) t.FormCaption = "File note - at most 4 x 50 characters";
  if (t.QueryText.empty())
    t.QueryText = "The file note holds at most 4 x 50 characters. Remove the surplus?";
  return t;
}

}  // namespace

bool EditNoteText(std::string& text, const TNoteEditorTexts& given) {
  const TNoteEditorTexts texts = WithDefaults(given);
  TNoteMemo memo(text);
  TScroll scroll;
  TFocus focus = TFocus::Memo;
  const TEditorLayout layout = EditorLayout();
  // A copy that can be changed, as layout is const; opening and closing work on this same record.
  TWindowRec window = layout.Window;
  HideCursor();
  OpenWindow(window);
  enum class TEnd { Running, Ok, Cancel } end = TEnd::Running;
  bool redraw = true;
  auto tryOk = [&] {
    // Works on a copy, so a refusal leaves the caller's text and the memo as they were and editing
    // goes on.
    std::string result = memo.Text();
    if (NoteEditorCloseQuery(result, [&] { return AskTrimNote(texts); })) {
      text = result;
      end = TEnd::Ok;
    }
    redraw = true;  // the question box covered the window
  };
  while (end == TEnd::Running) {
    // Painting is tied to the flag, so passes without input draw nothing.
    if (redraw) {
      scroll.Follow(memo);
      DrawEditor(layout, texts, memo, scroll, focus);
      redraw = false;
    }
    PumpMessages();
    if (KeyPressed()) {
      const uint8_t key = ReadKey();
      // The scan code is fetched together with its 0, before any branch; left in the queue it
      // would be read as a key of its own.
      const uint8_t scan = key == 0 ? ReadKey() : 0;
      redraw = true;
      // Esc and Tab are tested before the focus and so do not reach the memo. Enter acts as a
      // press on a focused button, but splits the line in the memo.
      if (key == kKeyEsc) {
        end = TEnd::Cancel;
      } else if (key == kKeyTab) {
        focus = focus == TFocus::Memo ? TFocus::Ok
                : focus == TFocus::Ok ? TFocus::Cancel
                                      : TFocus::Memo;
      } else if (focus == TFocus::Ok && (key == kKeyEnter || key == ' ')) {
        tryOk();
      } else if (focus == TFocus::Cancel && (key == kKeyEnter || key == ' ')) {
        end = TEnd::Cancel;
      } else if (focus == TFocus::Memo) {
        memo.Key(key, scan);
      }
      // Waiting keys go first; the mouse is polled once the queue is empty.
      continue;
    }
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons == kButtonRight) {  // as everywhere in the program: the right button cancels
      // Waiting for the release keeps this press from acting a second time in the input loop of
      // the caller.
      WaitMouseRelease();
      end = TEnd::Cancel;
    } else if (buttons == kButtonLeft) {
      WaitMouseRelease();
      redraw = true;
      if (ButtonContains(layout.Ok, x, y)) {
        tryOk();
      } else if (ButtonContains(layout.Cancel, x, y)) {
        end = TEnd::Cancel;
      } else if (x >= layout.MemoX1 && x <= layout.MemoX2 && y >= layout.MemoY1 &&
                 y <= layout.MemoY2) {
        focus = TFocus::Memo;
        // Half a cell is added so that a click goes to the nearer gap between characters: 3 pixels
        // into the cell of column 5 gives (43 + 4) / 8 = 5, and 5 pixels into it (45 + 4) / 8 = 6.
        // MoveTo pulls clicks behind a line or below the last one back into the text.
        memo.MoveTo(scroll.Row + (y - layout.MemoY1 - 2) / kRowH,
                    scroll.Column + (x - layout.MemoX1 - 3 + kCellW / 2) / kCellW);
      }
    }
  }
  CloseWindow(window);
  return end == TEnd::Ok;
}

}  // namespace zarn
