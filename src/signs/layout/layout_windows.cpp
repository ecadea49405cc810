// The row and table layout dialogs: windows at the right screen edge with
// head fields, a scrolling table of rows or columns and a scroll bar. Every
// change runs its layout rule at once and the preview and the window are
// drawn again.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "signs/layout/layout_dialogs.h"
#include "signs/layout/layout_lines.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/dialog_frames.h"
#include "ui/drawing_frame.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// Edits a row or a column template in a modal window and turns the result into text lines once OK
// is chosen. One window class holds the loop that edits, scrolls and draws; the two functions at
// the end fill its callbacks with the fields, labels and preview of their variant. The callbacks
// work on the caller's settings record by reference and on the rows or columns in LayoutState in
// place, so a change reaches the data before the next drawing. The field list is rebuilt from that
// data on every drawing and every pass of the loop, hence the cursor is an index into it.
constexpr int16_t kWindowWidth = 332;
constexpr int16_t kWindowTop = 16;      // below the drawing area's top
constexpr int16_t kWindowBottom = 383;  // likewise
constexpr int16_t kScrollBarWidth = 14;
// One unit of the last decimal that Number3 shows. 12.3456 is shown as 12.346, and that text read
// back differs by 0.0004, which must not count as an edit and run a layout rule.
constexpr float kChangedBy = 0.001f;

enum class Cell { Shown, Number, Integer, Letter, Font };

// One value of the window: where it stands, how it is edited and what a
// change does. The layout records are packed: values pass through copies.
struct Field {
  Cell kind = Cell::Number;
  // Absolute text cells of 8 by 16 pixels on the screen, not offsets in the window; Column() and
  // Row() of the window turn offsets into them.
  int16_t column = 0, row = 0, width = 8;
  float lo = 0, hi = 0;
  int32_t tableRow = 0;  // 0 a head field, else the row or column number
  int16_t tableColumn = 0;
  std::function<float()> get;
  std::function<void(float)> apply;  // runs the rule of the field
  // Changes the text colour and nothing else. Edit does not ask it, so a greyed header height of 0
  // can still be entered and raised.
  std::function<bool()> grey;
  std::function<std::string()> text;  // shown values of letters, fonts, shown fields
};

std::string Number3(float v) {
  std::string t;
  RealToText(8, 3, t, v);
  return t;
}

// Any letter but L and R gives text 654, the one for 'Z', so an unknown alignment still shows
// something.
std::string AlignmentText(char letter) {
  return PadRight(GetText(letter == 'L' ? 653 : letter == 'R' ? 655 : 654, -8), 8);
}

// The callbacks hold references to locals of the function that opens the window, so the window
// must not outlive them. The order is: set the callbacks and the table's top row, then Open, Run
// and Close. build has to deliver at least one field, because Run takes size() - 1 as the last
// index.
class LayoutWindow {
 public:
  LayoutWindow(std::string caption, int32_t pageRows, bool withReset)
      : caption_(std::move(caption)), pageRows_(pageRows), withReset_(withReset) {
    const TScreenAreaRec area = DrawingArea();
    window_.X2 = int16_t(ScreenLastColumn);
    window_.X1 = int16_t(window_.X2 - kWindowWidth);
    window_.Y1 = int16_t(area.Top + kWindowTop);
    window_.Y2 = int16_t(area.Top + kWindowBottom);
    // The height of 367 pixels holds 22 whole text rows; with the 2 added this is 24.
    window_.Rows = int16_t((window_.Y2 - window_.Y1) / 16 + 2);
    // Rounds up to the first text column at least 8 pixels inside the left edge: X1 = 691 gives
    // 706 / 8 = 88, which starts at pixel 704. The next line does the same for the rows with 27
    // pixels from the top: Y1 = 16 gives 58 / 16 = 3, pixel 48.
    firstColumn_ = int16_t((window_.X1 + 15) / 8);
    firstRow_ = int16_t((window_.Y1 + 27 + 15) / 16);
  }

  int16_t Column(int16_t c) const { return int16_t(firstColumn_ + c); }
  int16_t Row(int16_t r) const { return int16_t(firstRow_ + r); }
  int32_t first = 1;  // first table row shown
  bool accepted = false;  // the field now applied was accepted by Enter or a click on it

  // The variant's content, rebuilt before every drawing.
  std::function<void(std::vector<Field>&)> build;
  std::function<void()> preview;
  std::function<void(int32_t)> enterTableRow;  // the cursor came to table row k
  std::function<void()> reset;
  std::function<int32_t()> tableCount;
  std::function<void(LayoutWindow&)> drawStatic;  // labels, grooves, table head

  void Open() {
    OpenWindow(window_);
    Draw();
  }
  void Close() { CloseWindow(window_); }

  // Runs the window; true on OK.
  bool Run(int16_t startField) {
    size_t at = size_t(startField);
    uint8_t entered = kExitNone;
    int32_t lastTableRow = -1;
    // One pass edits one field. Clicks are examined after the edit, so the field being left has
    // already applied its value. A click on none of the tested places falls through, and the
    // editor's exit code decides where the cursor goes.
    while (true) {
      Rebuild();
      // The list may be shorter than when the index was taken, since the row count and the scroll
      // position decide which table fields exist.
      at = std::min(at, fields_.size() - 1);
      Field& f = fields_[at];
      // Head fields count as row 0, so leaving the table and coming back to the same row calls
      // enterTableRow again, while moving between the columns of a row does not.
      if (f.tableRow != lastTableRow) {
        lastTableRow = f.tableRow;
        if (f.tableRow > 0 && enterTableRow) enterTableRow(f.tableRow);
      }
      uint8_t exit = kExitNone;
      Edit(f, entered, exit);
      int16_t x = 0, y = 0;
      const uint8_t button = PollMouse(x, y);
      if (button == kButtonRight) exit = kExitCancel;
      if (ViewInterrupt != 0) {
        // A repaint of the main window: the window is drawn again, the
        // interrupted field edited anew.
        ViewInterrupt = 0;
        Draw();
        continue;
      }
      if (button == kButtonLeft) {
        if (ButtonContains(cancel_, x, y)) {
          exit = kExitCancel;
        } else if (ButtonContains(ok_, x, y)) {
          exit = kExitF1;
        } else if (withReset_ && ButtonContains(resetButton_, x, y)) {
          WaitMouseRelease();
          if (reset) reset();
          Draw();
          continue;
        } else if (ClickScroll(x, y)) {
          WaitMouseRelease();
          // The index stays while the rows move under it: when first goes from 1 to 2, a cursor on
          // the weight of row 4 is then on the weight of row 5, at the same place on the screen.
          continue;
        } else if (const int hit = FieldAt(x, y); hit >= 0) {
          WaitMouseRelease();
          at = size_t(hit);
          entered = kExitNone;
          continue;
        }
      }
      if (exit == kExitCancel) return false;
      if (exit == kExitF1) return true;
      // Tells the next Edit from which side the cursor came, so that a field without input can
      // pass it on in the same direction.
      entered = exit;
      at = Move(at, exit);
    }
  }

  void Draw() {
    // The preview paints the drawing area, part of which lies under the window, so it must come
    // before the frame. DrawDialogFrame in turn supplies the boxes of cancel_ and ok_, from which
    // the reset button is placed and which Run tests clicks against.
    if (preview) preview();
    SetFullViewPort();
    Rebuild();
    DrawDialogFrame(window_, caption_, false, cancel_, ok_);
    if (withReset_) {
      resetButton_.State = 1;
      resetButton_.X1 = int16_t(ok_.X1 - 24);
      resetButton_.X2 = int16_t(ok_.X1 - 2);
      resetButton_.Y1 = ok_.Y1;
      resetButton_.Y2 = ok_.Y2;
      DrawIconOnlyButton("_REPARATUR", resetButton_, 260, false);
    }
    if (drawStatic) drawStatic(*this);
    for (const Field& f : fields_) ShowField(f);
    DrawScrollBar();
  }

  void Label(int16_t c, int16_t r, const std::string& text, int16_t colour = 0) const {
    WriteTextCellPlain(Column(c), Row(r), text, colour, 260);
  }
  void Groove(int16_t r) const {
    DrawGrooveLine(int16_t(window_.X1 + 6), int16_t(Row(r) * 16 + 8), int16_t(window_.X2 - 6));
  }
  int16_t TableTop() const { return tableTop_; }
  void SetTable(int16_t top) { tableTop_ = top; }

 private:
  void Rebuild() {
    fields_.clear();
    if (build) build(fields_);
  }

  void ShowField(const Field& f) const {
    const bool grey = f.grey && f.grey();
    std::string shown;
    // A text callback wins over the number. Letters and fonts need it, as their get returns a
    // character code or a constant.
    if (f.text) {
      shown = f.text();
    } else if (f.kind == Cell::Integer) {
      shown = PadLeft(std::to_string(std::lround(f.get())), f.width);
    } else {
      shown = Number3(f.get());
    }
    if (f.kind != Cell::Shown) DrawInsetCellField(f.column, f.row, f.width);
    // Padding wipes the rest of a longer value drawn before, and the cut keeps a long one from
    // running into the next column.
    WriteTextCellPlain(f.column, f.row, PadRight(shown, f.width).substr(0, size_t(f.width)),
                       grey ? 7 : 0, f.kind == Cell::Shown ? 260 : 15);
  }

  // f lies inside fields_, which Draw clears and refills. Each branch must therefore finish with f
  // before it calls Draw and return afterwards without touching it.
  void Edit(Field& f, uint8_t entered, uint8_t& exit) {
    const uint8_t onward = entered == kExitUp ? kExitUp : kExitDown;
    switch (f.kind) {
      case Cell::Shown: exit = onward; return;
      case Cell::Font: {
        // The chooser opens on arrival; afterwards the cursor goes down, so
        // that moving up does not open it again and again.
        f.apply(0);
        Draw();
        exit = kExitDown;
        return;
      }
      case Cell::Letter: {
        char ch = char(f.get());
        EditLetterChoice(ch, 'L', GetText(653, -8), 'Z', GetText(654, -8), 'R', GetText(655, -8),
                         '\0', "", '\0', "", '\0', "", f.column, f.row, exit);
        // The letter travels through get and apply as a float, which holds a character code
        // exactly. Anything but the three alignment letters is dropped here and the old one stays.
        if (ch != char(f.get()) && (ch == 'L' || ch == 'Z' || ch == 'R')) {
          f.apply(float(ch));
          Draw();
        }
        return;
      }
      case Cell::Integer: {
        int16_t v = int16_t(std::lround(f.get()));
        EditIntField(v, int16_t(f.hi), int16_t(f.lo), f.width, f.column, f.row, exit);
        // Both sides are rounded in the same way, so an untouched count does not look changed; on
        // cancel the typed value is dropped.
        if (exit != kExitCancel && v != std::lround(f.get())) {
          f.apply(float(v));
          Draw();
        }
        return;
      }
      case Cell::Number: {
        const float before = f.get();
        float v = before;
        EditRealField3(v, f.column, f.row, f.hi, f.lo, exit);
        if (exit == kExitCancel) return;
        // A click ends the field too; only Enter or a click on the field
        // itself accepts it.
        int16_t x = 0, y = 0;
        const bool clicked = PollMouse(x, y) == kButtonLeft;
        // The cell range is half open: a field at column 40 with width 8 takes x from 320 to 383,
        // and 384 belongs to the next cell.
        const bool onField = x >= f.column * 8 && x < (f.column + f.width) * 8 &&
                             y >= f.row * 16 && y < f.row * 16 + 16;
        // An accept exit while the button is down outside the field means the user went elsewhere:
        // a changed value is still applied, but not as a confirmed one.
        const bool byEnter = exit == kExitAccept && (!clicked || onField);
        // A table value counts as changed by more than 0.001 (a width or gap
        // also when its lock was switched: its rule decides).
        if (std::fabs(v - before) > kChangedBy || (f.tableRow > 0 && byEnter)) {
          // Must be set before apply, because the width and gap fields of the table dialog read it
          // there to decide whether to offer the lock.
          accepted = byEnter;
          f.apply(v);
          Draw();
        }
        return;
      }
    }
  }

  // The next field after an exit code; scrolls the table when the cursor
  // leaves its visible rows.
  size_t Move(size_t at, uint8_t exit) {
    // A copy, because scrollTo and Draw rebuild fields_ while its row and column are still needed.
    const Field f = fields_[at];
    const int32_t count = tableCount ? tableCount() : 0;
    // Finds a cell among the visible rows and gives the old index back if it is not there. That is
    // why the branches below scroll first and look up afterwards.
    auto find = [&](int32_t tableRow, int16_t tableColumn) -> size_t {
      for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].tableRow == tableRow && fields_[i].tableColumn == tableColumn) return i;
      return at;
    };
    // Moves the page by the least amount that shows row k: with 10 rows a page and first = 1, k =
    // 11 gives first = 2. The clamp keeps the last page full, so 12 rows allow first to reach 3 at
    // most.
    auto scrollTo = [&](int32_t k) {
      if (k < first) first = k;
      if (k >= first + pageRows_) first = k - pageRows_ + 1;
      first = std::clamp<int32_t>(first, 1, std::max<int32_t>(1, count - pageRows_ + 1));
      Draw();
    };
    const int16_t lastColumn = LastTableColumn();
    switch (exit) {
      case kExitAccept:
      case kExitDown: {
        // The builders put the head fields before the table, so stepping past the last one enters
        // the table at its top visible row, which need not be row 1.
        if (f.tableRow == 0) return std::min(at + 1, fields_.size() - 1);
        int32_t k = f.tableRow;
        int16_t c = f.tableColumn;
        // Enter walks along the columns and wraps to column 1 of the next row; Down keeps the
        // column. In the last row Down stays where it is, and so does Enter in the last column.
        if (exit == kExitAccept && c < lastColumn) {
          ++c;
        } else {
          if (k >= count) return at;
          ++k;
          if (exit == kExitAccept) c = 1;
        }
        if (k >= first + pageRows_) scrollTo(k);
        Rebuild();
        return find(k, c);
      }
      case kExitUp: {
        if (f.tableRow == 0) return at > 0 ? at - 1 : 0;
        const int32_t k = f.tableRow - 1;
        // Up from row 1 leaves the table for the last head field, whatever column the cursor was
        // in.
        if (k < 1) return LastHeadField();
        if (k < first) scrollTo(k);
        Rebuild();
        return find(k, f.tableColumn);
      }
      case kExitPageDown:
      case kExitPageUp: {
        if (f.tableRow == 0) return at;
        const int32_t step = exit == kExitPageDown ? pageRows_ : -pageRows_;
        // Cursor and page move by the same step but are limited separately. With 12 rows, 10 a
        // page and the cursor on row 4, page down asks for row 14 and gets 12, while first asks
        // for 11 and gets 3. The clamp in the lookup keeps the row within the new page.
        const int32_t k = std::clamp<int32_t>(f.tableRow + step, 1, std::max<int32_t>(count, 1));
        first = std::clamp<int32_t>(first + step, 1, std::max<int32_t>(1, count - pageRows_ + 1));
        Draw();
        return find(std::clamp<int32_t>(k, first, first + pageRows_ - 1), f.tableColumn);
      }
      default: return at;
    }
  }

  int16_t LastTableColumn() const {
    int16_t c = 0;
    for (const Field& f : fields_)
      if (f.tableRow > 0) c = std::max(c, f.tableColumn);
    return c;
  }
  size_t LastHeadField() const {
    size_t last = 0;
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].tableRow == 0 && fields_[i].kind != Cell::Shown) last = i;
    return last;
  }

  int FieldAt(int16_t x, int16_t y) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
      const Field& f = fields_[i];
      if (f.kind == Cell::Shown) continue;
      if (x >= f.column * 8 && x < (f.column + f.width) * 8 && y >= f.row * 16 &&
          y < f.row * 16 + 16)
        return int(i);
    }
    return -1;
  }

  // The bar beside the table rows: an arrow at each end and the thumb.
  void BarBox(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) const {
    x2 = int16_t(window_.X2 - 6);
    x1 = int16_t(x2 - kScrollBarWidth);
    y1 = int16_t(Row(tableTop_) * 16);
    // Ends one pixel above the row that follows the page, so 10 rows give a bar with y2 - y1 =
    // 159.
    y2 = int16_t(Row(int16_t(tableTop_ + pageRows_)) * 16 - 1);
  }
  void DrawScrollBar() const {
    if (!tableCount) return;
    int16_t x1, y1, x2, y2;
    BarBox(x1, y1, x2, y2);
    DrawInsetField(x1, y1, x2, y2, 1);
    TButtonRec up{1, x1, y1, x2, int16_t(y1 + kScrollBarWidth)};
    TButtonRec down{1, x1, int16_t(y2 - kScrollBarWidth), x2, y2};
    DrawButton("", up, 260, 0, false);
    DrawButton("", down, 260, 0, false);
    SetColorMode(platform::kRop2CopyPen, 0);
    SetFillStyle(1, 0);
    const int32_t mx = (x1 + x2) / 2;
    const int32_t upArrow[] = {mx, y1 + 4, x1 + 3, y1 + kScrollBarWidth - 4,
                               x2 - 3, y1 + kScrollBarWidth - 4};
    const int32_t downArrow[] = {mx, y2 - 4, x1 + 3, y2 - kScrollBarWidth + 4,
                                 x2 - 3, y2 - kScrollBarWidth + 4};
    DrawPolygon(3, upArrow);
    DrawPolygon(3, downArrow);
    ResetWriteMode();
    const int32_t count = std::max<int32_t>(tableCount(), 1);
    const int32_t track = y2 - y1 - 2 * kScrollBarWidth;
    // With 10 of 40 rows visible and y2 - y1 = 159, the track is 131 and the thumb 131 * 10 / 40 =
    // 32 high. At first = 31 it is moved by (131 - 32) * 30 / 30 = 99, the end of the track. When
    // all rows fit, the offset is 0 and the division by count - pageRows_ is not reached.
    const int32_t thumb = std::max<int32_t>(8, track * std::min(pageRows_, count) / count);
    const int32_t top = y1 + kScrollBarWidth +
                        (count > pageRows_ ? (track - thumb) * (first - 1) / (count - pageRows_) : 0);
    DrawRaisedFrame(int16_t(x1 + 1), int16_t(top), int16_t(x2 - 1), int16_t(top + thumb - 1));
  }
  // A click on an arrow moves the page by one row. Track and thumb do not react and give false. An
  // arrow gives true even when first is already at its limit, so Run does not go on to look for a
  // field there.
  bool ClickScroll(int16_t x, int16_t y) {
    if (!tableCount) return false;
    int16_t x1, y1, x2, y2;
    BarBox(x1, y1, x2, y2);
    if (x < x1 || x > x2) return false;
    const int32_t count = tableCount();
    int32_t step = 0;
    if (y >= y1 && y <= y1 + kScrollBarWidth) step = -1;
    if (y >= y2 - kScrollBarWidth && y <= y2) step = 1;
    if (step == 0) return false;
    first = std::clamp<int32_t>(first + step, 1, std::max<int32_t>(1, count - pageRows_ + 1));
    Draw();
    return true;
  }

  std::string caption_;
  int32_t pageRows_;
  bool withReset_;
  TWindowRec window_{};
  TButtonRec cancel_{}, ok_{}, resetButton_{};
  int16_t firstColumn_ = 0, firstRow_ = 0, tableTop_ = 0;
  std::vector<Field> fields_;
};

// Leaves tableRow at 0, which is what marks a head field for Move and Run.
Field Head(const LayoutWindow& w, int16_t r, Cell kind, float lo, float hi,
           std::function<float()> get, std::function<void(float)> apply) {
  Field f;
  f.kind = kind;
  f.column = w.Column(28);
  f.row = w.Row(r);
  f.width = 8;
  f.lo = lo;
  f.hi = hi;
  f.get = std::move(get);
  f.apply = std::move(apply);
  return f;
}

// Has to run after the lines were written, since the sign header is loaded again here before the
// texts are drawn. The work area is cleared in between, so nothing of the preview stays behind.
void CloseLayoutWindow(LayoutWindow& w) {
  w.Close();
  LoadSignHeader();
  ResetStatusLine();
  ClearDrawingArea();
  DrawWorkArea(true);
  DrawSignTexts();
}

void ShowPlateOfLayout() {
  InitLayoutState();
  WorkArea = LayoutState->PlateBox;
  FitViewToBox(WorkArea);
}

std::string FontPart(const TSignLayoutRec& s) {
  const std::string name = LayoutFontName(s);
  // Keeps what stands before the first dot; without a dot find gives npos and the whole name
  // stays. 13 characters leave one cell free in the field's 14.
  return name.substr(0, name.find('.')).substr(0, 13);
}

// The font of the layout: its name part, the chooser on arrival.
Field FontField(const LayoutWindow& w, TSignLayoutRec& s) {
  // Edit calls apply with a dummy 0 for a font, so the argument is ignored and the chooser works
  // on s directly.
  Field font = Head(w, 3, Cell::Font, 0, 0, [] { return 0.0f; }, [&s](float) { ChooseLayoutFont(s); });
  font.column = w.Column(22);
  font.width = 14;
  font.text = [&s] { return FontPart(s); };
  return font;
}

}  // namespace

// The settings are a local copy that cancel simply drops. The rows belong to LayoutState and are
// edited in place, so they need a backup to be undone.
bool EditRowLayout() {
  InitLayoutState();
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  EnsureLayoutRows();
  TLayoutRowRec* rows = LayoutState->Rows.get();
  if (LayoutState->RowsNeedInit) {
    InitLayoutRows(s, rows);
    LayoutState->RowsNeedInit = 0;
  }
  ShowPlateOfLayout();
  // Taken after a pending initialisation: cancel returns to the freshly initialised rows, which
  // fits RowsNeedInit having been set to 0.
  const RowListBackup backup(rows);
  constexpr int32_t kPage = 10;
  LayoutWindow w(GetText(3810, -39) + "  [1/1]", kPage, true);
  w.SetTable(9);
  // The plus turns the member of the packed record into a plain value, as clamp takes its
  // arguments by reference. The lower limit 1 keeps at least one table row for the cursor.
  auto count = [&] { return std::clamp<int32_t>(+s.RowCount, 1, kLayoutMaxRows); };
  auto report = [](bool problem) {
    if (problem) {
      bool answer = false;
      AskYesNoText(kTextRedistribution, answer);
    }
  };
  w.tableCount = count;
  w.preview = [&] { DrawRowLayoutPreview(rows, s); };
  w.enterTableRow = [](int32_t k) { ShowLineTextInStatus(k); };
  // Overwrites the rows in place. The backup is older, so a later cancel still brings back the
  // rows the dialog started with.
  w.reset = [&] {
    if (AskYesNo(GetText(3832, -39) + "\n" + GetText(1019, -39))) InitLayoutRows(s, rows);
  };
  w.drawStatic = [&](LayoutWindow& win) {
    win.Label(0, 0, PadRight(GetText(3825, -26), 28) + Number3(s.PlateWidth));
    win.Label(0, 1, PadRight(GetText(3826, -26), 28) + Number3(s.PlateHeight));
    win.Groove(2);
    win.Label(0, 3, PadRight(GetText(3827, -26), 27));
    win.Label(0, 4, PadRight(GetText(3828, -26), 27));
    win.Label(0, 5, PadRight(GetText(3829, -26), 27));
    win.Label(0, 6, PadRight(GetText(3830, -26), 27));
    win.Groove(7);
    win.Label(0, 8, PadRight(GetText(3821, -4), 5) + PadRight(GetText(3822, -8), 9) +
                        PadRight(GetText(3823, -8), 9) + PadRight(GetText(3824, -8), 9),
              1);
    for (int16_t i = 0; i < kPage; ++i) {
      const int32_t k = w.first + i;
      win.Label(0, int16_t(9 + i), k <= count() ? PadLeft(std::to_string(k), 4) : "    ");
    }
  };
  w.build = [&](std::vector<Field>& out) {
    out.push_back(FontField(w, s));
    out.push_back(Head(w, 4, Cell::Integer, 1, float(kLayoutMaxRows),
                       [&] { return float(count()); },
                       [&](float v) { report(ApplyRowEdit(s, rows, RowField::Count, 0, v)); }));
    out.push_back(Head(w, 5, Cell::Number, 10, 99, [&] { return float(s.Percent); },
                       [&](float v) { report(ApplyRowEdit(s, rows, RowField::Percent, 0, v)); }));
    Field align = Head(w, 6, Cell::Letter, 0, 0, [&] { return float(s.Alignment); },
                       [&](float v) { s.Alignment = char(v); });
    align.text = [&] { return AlignmentText(s.Alignment); };
    out.push_back(align);
    // The extra 0.001 keeps exactly half the plate inside the range despite rounding: a plate of
    // 100 allows 50.001.
    const float half = s.PlateHeight / 2 + 0.001f;
    for (int16_t i = 0; i < kPage; ++i) {
      const int32_t k = w.first + i;
      if (k > count()) break;
      const RowField kinds[3] = {RowField::Weight, RowField::Height, RowField::Gap};
      const float lo[3] = {0.05f, 0.1f, 0}, hi[3] = {20, half, half};
      for (int16_t c = 0; c < 3; ++c) {
        Field f;
        f.kind = Cell::Number;
        f.column = w.Column(int16_t(5 + 9 * c));
        f.row = w.Row(int16_t(9 + i));
        f.lo = lo[c];
        f.hi = hi[c];
        f.tableRow = k;
        f.tableColumn = int16_t(c + 1);
        f.get = [&, k, c] {
          return c == 0 ? float(rows[k].Weight) : c == 1 ? float(rows[k].Height) : float(rows[k].Gap);
        };
        // k, c and the array kinds are copied because they belong to this loop and are gone when
        // the field is edited; the rest refers to variables that last as long as the dialog.
        f.apply = [&, k, c, kinds](float v) {
          const float old = c == 0 ? float(rows[k].Weight)
                                   : c == 1 ? float(rows[k].Height) : float(rows[k].Gap);
          // Edit calls apply for a table cell confirmed by Enter even if nothing changed. Without
          // this test a plain Enter would run the row rule again.
          if (std::fabs(v - old) > kChangedBy) report(ApplyRowEdit(s, rows, kinds[c], k, v));
        };
        out.push_back(f);
      }
    }
  };
  HideCursor();
  ShowLineTextInStatus(1);
  w.Open();
  SetArrowCursor();
  // Index 0 is the font field, which would open its chooser at once.
  const bool accepted = w.Run(1);  // the row count
  if (accepted) {
    // The undo state must be saved while the old lines are still in place.
    SaveUndo(kUndoTextLines);
    WriteLayoutSettings(s);
    WriteRowLayoutLines(rows, s);
  } else {
    backup.Restore(rows);
  }
  CloseLayoutWindow(w);
  return accepted;
}

bool EditTableLayout() {
  InitLayoutState();
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  EnsureLayoutColumns();
  TLayoutStateRec& state = *LayoutState;
  TLayoutColumnRec* columns = state.Columns.get();
  // Set before the initialisation that takes it as input, and again on every opening, so an
  // earlier value does not carry over.
  state.ColumnShare = 0.8f;
  if (state.ColumnsNeedInit) {
    InitLayoutColumns(s, state.ColumnShare, columns);
    state.ColumnsNeedInit = 0;
  }
  ShowPlateOfLayout();
  // Row height and gap are worked out from the stored percentage at every opening, before the
  // fields and the preview read them.
  TableHeightFromPercent(s, state.TableRowHeight, state.TableRowGap);
  constexpr int32_t kPage = 5;
  LayoutWindow w(GetText(3838, -39), kPage, false);
  w.SetTable(14);
  auto count = [&] { return std::clamp<int32_t>(+s.ColumnCount, 1, kLayoutMaxColumns); };
  w.tableCount = count;
  w.preview = [&] {
    // Draw runs the preview before it rebuilds the fields. Clearing the gap here means that after
    // a change of the column count the new last column has none, both on the screen and when the
    // lines are written.
    columns[count()].Gap = 0;
    DrawTableLayoutPreview(columns, s, state.TableRowGap, state.TableRowHeight);
  };
  auto warn = [](bool capped) {
    if (capped) ShowWarning(GetText(kTextPercentCapped, -39));
  };
  w.drawStatic = [&](LayoutWindow& win) {
    static constexpr int16_t kLabels[] = {3825, 3826, 0,    3827, 3839, 3840,
                                          3841, 3842, 3843, 3844, 3845, 3846};
    for (int16_t r = 0; r < 12; ++r) {
      if (kLabels[r] == 0) continue;
      // The same condition as in the grey callbacks of the fields in these rows; change both
      // together.
      const bool grey = ((r == 8 || r == 9) && s.HeaderHeight == 0) ||
                        ((r == 10 || r == 11) && s.FooterHeight == 0);
      win.Label(0, r, PadRight(GetText(kLabels[r], -26), 27), grey ? 7 : 0);
    }
    win.Label(28, 0, Number3(s.PlateWidth));
    win.Label(28, 1, Number3(s.PlateHeight));
    win.Groove(2);
    win.Groove(12);
    win.Label(0, 13, PadRight(GetText(3834, -3), 4) + PadRight(GetText(3835, -8), 10) +
                         PadRight(GetText(3836, -8), 10) + PadRight(GetText(3837, -8), 8),
              1);
    for (int16_t i = 0; i < kPage; ++i) {
      const int32_t k = w.first + i;
      win.Label(0, int16_t(14 + i), k <= count() ? PadLeft(std::to_string(k), 3) : "   ");
      if (k > count()) {
        win.Label(12, int16_t(14 + i), " ");
        win.Label(22, int16_t(14 + i), " ");
        continue;
      }
      const bool lastGap = k == count();
      // The marks stand in the cell right behind their field: 4 + 8 = 12 for the width and 14 + 8
      // = 22 for the gap. The last column has no gap to lock and shows the open mark.
      win.Label(12, int16_t(14 + i), columns[k].WidthLocked ? "!" : "~",
                columns[k].WidthLocked ? 12 : 0);
      win.Label(22, int16_t(14 + i), !lastGap && columns[k].GapLocked ? "!" : "~",
                !lastGap && columns[k].GapLocked ? 12 : 0);
    }
  };
  w.build = [&](std::vector<Field>& out) {
    out.push_back(FontField(w, s));
    const float halfH = s.PlateHeight / 2, halfW = s.PlateWidth / 2;
    out.push_back(Head(w, 4, Cell::Integer, 1, float(kLayoutMaxColumns),
                       [&] { return float(count()); },
                       [&](float v) { ApplyTableEdit(s, state, TableField::Columns, 0, v); }));
    // Each column takes its share of kLayoutMaxRows, so rows times columns cannot exceed that
    // limit; the integer division rounds down.
    out.push_back(Head(w, 5, Cell::Integer, 1, float(kLayoutMaxRows / count()),
                       [&] { return float(s.TableRows); },
                       [&](float v) { ApplyTableEdit(s, state, TableField::Rows, 0, v); }));
    out.push_back(Head(w, 6, Cell::Number, 0.1f, halfH, [&] { return state.TableRowHeight; },
                       [&](float v) { warn(ApplyTableEdit(s, state, TableField::RowHeight, 0, v)); }));
    out.push_back(Head(w, 7, Cell::Number, 10, 99, [&] { return float(s.Percent); },
                       [&](float v) { ApplyTableEdit(s, state, TableField::Percent, 0, v); }));
    // The order has to match the labels in rows 8 to 11 and the tests on i below, where 0 and 1
    // are the header and 2 and 3 the footer.
    const TableField around[4] = {TableField::HeaderHeight, TableField::HeaderGap,
                                  TableField::FooterGap, TableField::FooterHeight};
    for (int16_t i = 0; i < 4; ++i) {
      Field f = Head(
          w, int16_t(8 + i), Cell::Number, 0, halfH,
          [&, i] {
            return i == 0 ? float(s.HeaderHeight)
                          : i == 1 ? float(s.HeaderGap)
                                   : i == 2 ? float(s.FooterGap) : float(s.FooterHeight);
          },
          [&, i, around](float v) { warn(ApplyTableEdit(s, state, around[i], 0, v)); });
      f.grey = [&, i] { return i < 2 ? s.HeaderHeight == 0 : s.FooterHeight == 0; };
      out.push_back(f);
    }
    for (int16_t i = 0; i < kPage; ++i) {
      const int32_t k = w.first + i;
      if (k > count()) break;
      for (int16_t c = 0; c < 3; ++c) {
        Field f;
        f.column = w.Column(int16_t(c == 0 ? 4 : c == 1 ? 14 : 24));
        f.row = w.Row(int16_t(14 + i));
        f.tableRow = k;
        f.tableColumn = int16_t(c + 1);
        if (c == 2) {
          f.kind = Cell::Letter;
          f.get = [&, k] { return float(columns[k].Alignment); };
          f.apply = [&, k](float v) { columns[k].Alignment = char(v); };
          f.text = [&, k] { return AlignmentText(columns[k].Alignment); };
          out.push_back(f);
          continue;
        }
        const bool gap = c == 1;
        const bool last = gap && k == count();
        // The last column's gap stays 0: a field that takes nothing else.
        f.kind = Cell::Number;
        f.lo = last ? 0.0f : gap ? 0.01f : 0.05f;
        f.hi = last ? 0.0f : halfW;
        f.get = [&, k, gap, last] {
          return last ? 0.0f : gap ? float(columns[k].Gap) : float(columns[k].Width);
        };
        f.apply = [&, k, gap, last](float v) {
          if (last) return;
          // Accepted by Enter: the lock may be switched; the rule runs when
          // the value or the lock changed.
          uint8_t lock = gap ? columns[k].GapLocked : columns[k].WidthLocked;
          // The lock is offered after a confirmed entry alone; when the cursor just moves on, the
          // short circuit skips the question.
          const bool lockChanged = w.accepted && ChooseLockState(lock);
          // Stored before the rule runs, because ApplyTableEdit gets the whole state and should
          // find the new lock in it.
          if (gap) columns[k].GapLocked = lock;
          else columns[k].WidthLocked = lock;
          const float old = gap ? float(columns[k].Gap) : float(columns[k].Width);
          if (!lockChanged && std::fabs(v - old) <= kChangedBy) return;
          if (ApplyTableEdit(s, state, gap ? TableField::Gap : TableField::Width, k, v))
            BeepByKind(4);
        };
        out.push_back(f);
      }
    }
  };
  HideCursor();
  w.Open();
  SetArrowCursor();
  const bool accepted = w.Run(1);  // the column count
  // Cancel writes nothing; the columns keep what was edited.
  if (accepted) {
    SaveUndo(kUndoTextLines);
    WriteLayoutSettings(s);
    WriteTableLayoutLines(columns, s, state.TableRowGap, state.TableRowHeight);
  }
  CloseLayoutWindow(w);
  return accepted;
}

}  // namespace zarn
