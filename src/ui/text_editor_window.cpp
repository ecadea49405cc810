// The window of the text editor: caption, menu bar with its drop-down
// menus, the text with both scroll bars, and the find and replace panel.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "ui/file_dialog.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_editor.h"
#include "ui/text_page_window.h"
#include "ui/ui_colours.h"

namespace zarn {

namespace {

// Runs one modal editor window from opening to closing. Run places the window, loads the caller's
// file and then loops, handing one key, wheel turn or mouse press per pass to Key, its own scroll
// step or Click. Menu choices and most shortcuts meet in Command, which checks Enabled before it
// changes the text state or opens a dialog. Draw repaints everything from that state and records
// the boxes of the menus and buttons as it goes, and Click tests these boxes, so a Draw has to
// come between a change of layout and the next click. The loop ends when Close sets done_.
constexpr uint32_t kBlackRGB = 0x000000;
constexpr uint32_t kWhiteRGB = 0xFFFFFF;
constexpr uint32_t kGreyRGB = 0x808080;
constexpr uint32_t kSelectionRGB = 0x00A05A28;  // dark blue behind selected text
// The colours hold red in the lowest byte: 0x00C08040 is red 0x40, green 0x80, blue 0xC0.
constexpr uint32_t kMenuHighlightRGB = 0x00C08040;
constexpr int16_t kCaption = 22, kMenuBar = 20, kBar = 16, kBorder = 3;
// The text box gives up this height while the panel is open. The panel starts 77 pixels above the
// window's lower edge and holds fields at 6 and 30 and the case box from 54 to 66, so a further
// row needs a larger value here.
constexpr int16_t kFindPanelHeight = 76;

// Keys as the key queue gives them.
constexpr uint8_t kCtrlA = 1, kCtrlC = 3, kCtrlF = 6, kCtrlN = 14, kCtrlO = 15, kCtrlP = 16,
                  kCtrlR = 18, kCtrlS = 19, kCtrlV = 22, kCtrlX = 24, kCtrlZ = 26;
constexpr uint8_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27;
// These are the second byte that follows a key byte of 0. They must be tested together with key ==
// 0, because the numbers overlap with characters: 80 is cursor down here, but 'P' as a key.
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
                  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanDelete = 83, kScanF3 = 61,
                  kScanCtrlHome = 254, kScanCtrlEnd = 255;
// Alt with D (Datei) and B (Bearbeiten).
constexpr uint8_t kScanAltD = 32, kScanAltB = 48;

// The menu items in the order of the caption list; -1 marks a separator.
enum Item : int {
  // The values index MenuCaptions, kOwnCaptions and kShortcuts, so a new item needs an entry at
  // the same place in each of them and a higher kEditorMenuCaptions. kDatei and kBearbeiten are
  // the titles in the menu bar and stand in neither item list.
  kDatei = 0, kNeu, kOeffnen, kSpeichernUnter, kDruckeinrichtung, kDrucken, kBeenden,
  kBearbeiten, kRueckgaengig, kAusschneiden, kKopieren, kEinfuegen, kLoeschen, kSuchen,
  kWeitersuchen, kErsetzen, kAllesMarkieren
};
// The language texts of the items the caller names none for.
constexpr int16_t kOwnCaptions[kEditorMenuCaptions] = {
    692, 747, 598, 597, 9933, 9934, 3369, 3370, 3371, 3372, 3373, 3374, 3375, 3376, 3377, 3378,
    3379};
// For display in the menu only; the keys themselves are decoded in Key, so a changed shortcut has
// to be changed in both places.
constexpr const char* kShortcuts[kEditorMenuCaptions] = {
    "", "Ctrl+N", "Ctrl+O", "Ctrl+S", "", "Ctrl+P", "", "", "Ctrl+Z", "Ctrl+X", "Ctrl+C",
    "Ctrl+V", "Ctrl+Del", "Ctrl+F", "F3", "Ctrl+R", "Ctrl+A"};
// The order here is the order on screen and the order in which the cursor keys walk. DrawMenu and
// MenuKey both skip the -1 entries when they count, which keeps their item numbers equal.
const std::vector<int> kFileItems = {kNeu, -1, kOeffnen, kSpeichernUnter, -1, kDruckeinrichtung,
                                     kDrucken, -1, kBeenden};
const std::vector<int> kEditItems = {kRueckgaengig, -1, kAusschneiden, kKopieren, kEinfuegen,
                                     kLoeschen, -1, kSuchen, kWeitersuchen, kErsetzen, -1,
                                     kAllesMarkieren};

// Drops an '&' that stands before another character and keeps the first of a doubled one: "&Datei"
// becomes "Datei" and "A&&B" becomes "A&B". An '&' at the very end stays.
std::string WithoutAmpersand(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
    out += s[i];
  }
  return out;
}

// Both edges belong to the box, so {10, 10, 12, 12} is three pixels wide. A default box holds just
// the point 0,0, which is how controls that are not shown are put out of reach.
struct TBox {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Has(int32_t x, int32_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// A text of the Windows character set in the DOS code page of the boxes.
std::string Dos(const std::string& ansi) {
  // The conversion goes byte for byte, so the length stays the same.
  std::string dos = ansi;
  for (char& c : dos) c = char(AnsiToOemChar(uint8_t(c)));
  return dos;
}

// Plain text in the UI font, in the Windows character set.
void Label(int32_t x, int32_t y, const std::string& ansi, uint32_t rgb) {
  const std::string dos = Dos(ansi);
  SetColorRGB(rgb);
  SetTransparentText(true);
  OutTextArial(x, y, dos);
  ResetWriteMode();
}

// Measures the converted text, the same bytes Label draws; measuring the unconverted ones could
// give another width for umlauts.
int32_t LabelWidth(const std::string& ansi) { return TextWidthArial(Dos(ansi)); }

// Holds the view (first line and column, open menu, panel and its focus) around a TTextEditorState
// that holds the text. Positions in the view are lines and columns, positions in the state are
// byte offsets, and KeepCaretVisible and OffsetAtPoint translate between them.
class TEditorWindow {
 public:
  explicit TEditorWindow(const TTextEditorParamRec& p) : p_(p) {}
  void Run();

 private:
  // Layout.
  void Place();
  TBox TextBox() const;
  // Counts whole rows only; DrawText adds one for the row cut off at the lower edge. It can be 0
  // in a very low window, so callers that need a step or a page raise it to at least 1.
  int32_t VisibleRows() const { return (TextBox().y2 - TextBox().y1) / cellH_; }
  int32_t VisibleColumns() const { return (TextBox().x2 - TextBox().x1 - 4) / cellW_; }
  // Drawing.
  void Draw();
  void DrawText();
  void DrawMenu(int menu);
  void DrawFindPanel();
  void KeepCaretVisible();
  // Input.
  void Key(uint8_t key, uint8_t scan);
  void Click(int16_t x, int16_t y);
  void MenuKey(uint8_t key, uint8_t scan);
  void PanelKey(uint8_t key, uint8_t scan);
  void Command(int item);
  bool Enabled(int item) const;
  std::string Caption(int item) const {
    return WithoutAmpersand(RawCaption(item));
  }
  // Keeps the '&', since MenuKey finds the letter that chooses an item by it; Caption is the form
  // to draw and measure.
  std::string RawCaption(int item) const {
    return EditorText(p_.MenuCaptions[item], EditorLanguageText(kOwnCaptions[item], 29));
  }
  int32_t OffsetAtPoint(int32_t x, int32_t y) const;
  // Commands.
  void Close();
  void OpenFile();
  void SaveAs();
  void Print();
  void PrinterSetup();
  void FindNext();
  void ShowFileError(const char* given, int16_t own, const std::string& name);
  void ShowLoadError(const std::string& name);
  void ShowSaveError(const std::string& name);
  bool PickFile(int32_t mode, std::string& name);

  // A reference, not a copy: the caller's record and the strings it points to must stay alive
  // until Run returns.
  const TTextEditorParamRec& p_;
  TTextEditorState s_;
  TWindowRec w_;
  platform::FontRec font_{"Courier New", 15, 8, 400, 0, true};
  int32_t cellW_ = 8, cellH_ = 16;
  int32_t top_ = 0, left_ = 0;  // first shown line and column
  // The highlighted item, counted without separators: in the file menu 0 is kNeu and 1 is
  // kOeffnen, although a separator lies between them.
  int openMenu_ = -1, menuItem_ = 0;
  TBox menuTitles_[2];
  // Filled by DrawMenu for the menu drawn last and left standing when it closes, so it counts only
  // while openMenu_ is 0 or higher.
  std::vector<std::pair<TBox, int>> menuItems_;
  bool done_ = false;
  // The find and replace panel.
  int panel_ = 0;       // 0 closed, 1 find, 2 replace
  int panelFocus_ = 0;  // 0 the search text, 1 the replacement, 2 the text
  std::string search_, replacement_;
  bool matchCase_ = false;
  TBox findField_, replaceField_, caseBox_, findButton_, replaceButton_, allButton_, closeButton_;
  TBox closeBox_;
};

// Sets the window rectangle, the text font and the cell size. It has to run before anything that
// uses TextBox or the visible rows and columns.
void TEditorWindow::Place() {
  const int32_t screenW = ScreenLastColumn + 1, screenH = ScreenLastRow + 1;
  int32_t left = 308, top = 194, width = 536 + 2 * kBorder, height = 351 + kCaption + kMenuBar;
  // The caller's rectangle is taken whole or not at all: one value out of range, such as a width
  // of 50, brings back the default place for all four.
  if (p_.Left >= 0 && p_.Left < screenW - 50 && p_.Top >= 0 && p_.Top < screenH - 50 &&
      p_.Width > 50 && p_.Width <= screenW && p_.Height > 50 && p_.Height <= screenH) {
    left = p_.Left;
    top = p_.Top;
    width = p_.Width;
    height = p_.Height;
  }
  w_ = TWindowRec{};
  // Keeps the upper left corner at least 200 pixels from the right and 150 from the lower screen
  // edge. On a screen 800 wide a left of 740 becomes 600, and X2 is then cut to 799 at most.
  w_.X1 = int16_t(std::clamp(left, 0, std::max(0, screenW - 200)));
  w_.Y1 = int16_t(std::clamp(top, 0, std::max(0, screenH - 150)));
  w_.X2 = int16_t(std::min(w_.X1 + width, screenW - 1));
  w_.Y2 = int16_t(std::min(w_.Y1 + height, screenH - 1));
  w_.Rows = RowsForHeight(int16_t(w_.Y2 - w_.Y1 + 2));
  if (p_.FontName != nullptr && std::string(p_.FontName).size() > 2) font_.face = p_.FontName;
  // Points to pixels at 96 dpi: 12 points give 16 pixels. The width follows in the 8 to 15 ratio
  // of the default font, here 16 * 8 / 15 = 8.
  if (p_.FontSize >= 8 && p_.FontSize <= 99) font_.height = p_.FontSize * 4 / 3;
  font_.width = font_.height * 8 / 15;
  platform::Canvas& c = CurrentCanvas();
  const platform::FontRec saved = c.font;
  c.font = font_;
  // The cell is measured from the font actually selected, as the mean over ten letters. The lower
  // bounds keep cellW_ and cellH_ above zero, because both are used as divisors. The canvas is
  // shared, so its font is put back afterwards.
  cellW_ = std::max<int32_t>(4, c.TextExtent("MMMMMMMMMM").cx / 10);
  cellH_ = std::max<int32_t>(10, c.Metrics().height + 1);
  c.font = saved;
}

// Worked out anew on each call, so opening or closing the panel changes the visible rows at once.
// The strips of kBar pixels to the right and below are left for the scroll bars.
TBox TEditorWindow::TextBox() const {
  TBox b;
  b.x1 = w_.X1 + kBorder;
  b.y1 = w_.Y1 + kCaption + kMenuBar;
  b.x2 = w_.X2 - kBorder - kBar;
  b.y2 = w_.Y2 - kBorder - kBar - (panel_ != 0 ? kFindPanelHeight : 0);
  return b;
}

void TEditorWindow::KeepCaretVisible() {
  const int32_t line = s_.LineOf(s_.Caret());
  const int32_t column = s_.Caret() - s_.LineStart(line);
  const int32_t rows = std::max(1, VisibleRows()), columns = std::max(1, VisibleColumns());
  if (line < top_) top_ = line;
  if (line >= top_ + rows) top_ = line - rows + 1;
  if (column < left_) left_ = std::max(0, column - 8);
  if (column >= left_ + columns) left_ = column - columns + 8;
}

// Paints from back to front: the open menu comes last because it hangs over the text and may reach
// the panel.
void TEditorWindow::Draw() {
  const std::string caption = EditorText(p_.Caption, EditorLanguageText(1651, 39) + " - []");
  FillBarRGB(w_.X1, w_.Y1, w_.X2, w_.Y2, SurfaceColour());
  DrawRaisedFrame(w_.X1, w_.Y1, w_.X2, w_.Y2);
  DrawTitleBar(int16_t(w_.X1 + 2), int16_t(w_.Y1 + 2), int16_t(w_.X2 - 2),
               int16_t(w_.Y1 + kCaption - 1), Dos(caption));
  closeBox_ = {w_.X2 - 22, w_.Y1 + 3, w_.X2 - 5, w_.Y1 + 20};
  FillBarRGB(closeBox_.x1, closeBox_.y1, closeBox_.x2, closeBox_.y2, SurfaceColour());
  DrawRaisedFrame(int16_t(closeBox_.x1), int16_t(closeBox_.y1), int16_t(closeBox_.x2),
                  int16_t(closeBox_.y2));
  SetColor(0);
  DrawLine(closeBox_.x1 + 5, closeBox_.y1 + 5, closeBox_.x2 - 5, closeBox_.y2 - 5);
  DrawLine(closeBox_.x2 - 5, closeBox_.y1 + 5, closeBox_.x1 + 5, closeBox_.y2 - 5);
  // The menu bar.
  int32_t x = w_.X1 + 6;
  for (int m = 0; m < 2; ++m) {
    const std::string title = Caption(m == 0 ? kDatei : kBearbeiten);
    const int32_t width = LabelWidth(title) + 16;
    // Click compares against these boxes, and DrawMenu hangs the menu below them, so they must be
    // set before DrawMenu runs.
    menuTitles_[m] = {x, w_.Y1 + kCaption, x + width, w_.Y1 + kCaption + kMenuBar - 2};
    if (openMenu_ == m)
      FillBarRGB(x, menuTitles_[m].y1, x + width, menuTitles_[m].y2, kMenuHighlightRGB);
    Label(x + 8, w_.Y1 + kCaption + 2, title, openMenu_ == m ? kWhiteRGB : kBlackRGB);
    x += width;
  }
  DrawText();
  if (panel_ != 0) DrawFindPanel();
  if (openMenu_ >= 0) DrawMenu(openMenu_);
}

// Also called on its own while the mouse drags a selection, so it sets the view port and font
// itself and restores both. Between SetViewPort and SetFullViewPort coordinates count from the
// corner of the text box.
void TEditorWindow::DrawText() {
  const TBox b = TextBox();
  FillBarRGB(b.x1, b.y1, b.x2, b.y2, kWhiteRGB);
  DrawSunkenFrame(int16_t(b.x1 - 1), int16_t(b.y1 - 1), int16_t(b.x2 + kBar + 1),
                  int16_t(b.y2 + kBar + 1));
  platform::Canvas& c = CurrentCanvas();
  const platform::FontRec saved = c.font;
  SetViewPort(b.x1, b.y1, b.x2, b.y2);
  c.font = font_;
  const int32_t rows = VisibleRows() + 1;
  const int32_t selStart = s_.SelStart(), selEnd = s_.SelStart() + s_.SelLength();
  for (int32_t r = 0; r < rows && top_ + r < s_.LineCount(); ++r) {
    const int32_t line = top_ + r;
    const int32_t start = s_.LineStart(line);
    std::string text = s_.LineText(line);
    // A tab takes one blank cell, like any other character. One byte is thus one column
    // throughout, which the caret and the mouse position rely on.
    for (char& ch : text)
      if (ch == '\t') ch = ' ';
    const int32_t y = r * cellH_;
    const int32_t first = left_;
    // Two more than the whole columns, so that the character cut off at the right edge appears
    // too. The count is zero or negative when the line ends left of left_, and then no character
    // is drawn.
    const int32_t count = std::min<int32_t>(int32_t(text.size()) - first, VisibleColumns() + 2);
    // The selection behind the characters of this line (and its line break).
    const int32_t from = std::max(selStart, start + first);
    // The added 1 stands for the line break, shown as one more coloured cell. For "hello" at
    // offset 100 with 102 to 110 selected, from is 102 and to is 106: four cells, the last of them
    // behind the text.
    const int32_t to = std::min(selEnd, start + int32_t(text.size()) + 1);
    if (to > from) {
      const int32_t x1 = 2 + (from - start - first) * cellW_;
      const int32_t x2 = 2 + (to - start - first) * cellW_ - 1;
      FillBarRGB(std::max(0, x1), y, x2, y + cellH_ - 1, kSelectionRGB);
    }
    if (count > 0) {
      // Characters inside the selection are white, the rest black.
      for (int32_t i = 0; i < count; ++i) {
        const int32_t offset = start + first + i;
        const bool selected = offset >= selStart && offset < selEnd;
        c.textColour = selected ? kWhiteRGB : kBlackRGB;
        // Each character goes to its own cell instead of the line being drawn in one call. This
        // keeps the columns in place whatever font the caller names, and lets the colour change
        // inside a line.
        c.TextOut(2 + i * cellW_, y, std::string_view(&text[size_t(first + i)], 1));
      }
    }
  }
  // The caret.
  const int32_t line = s_.LineOf(s_.Caret());
  const int32_t cx = 2 + (s_.Caret() - s_.LineStart(line) - left_) * cellW_;
  const int32_t cy = (line - top_) * cellH_;
  // The caret is hidden while a panel field has the focus, which shows its own "|" instead.
  if (panelFocus_ == 2 || panel_ == 0) FillBarRGB(cx, cy, cx + 1, cy + cellH_ - 1, kBlackRGB);
  c.font = saved;
  SetFullViewPort();
  // The scroll bars.
  const int32_t lines = s_.LineCount();
  DrawVerticalScrollBar(int16_t(b.x2 + 1), int16_t(b.y1), int16_t(b.x2 + kBar), int16_t(b.y2),
                        top_, std::max(lines, VisibleRows()), VisibleRows());
  FillBarRGB(b.x1, b.y2 + 1, b.x2, b.y2 + kBar, UiColour[10]);
  int32_t longest = 0;
  // Looks at every line on each repaint, so the cost of drawing grows with the length of the whole
  // text, not just with the part shown.
  for (int32_t i = 0; i < lines; ++i) longest = std::max(longest, s_.LineLength(i));
  const int32_t track = b.x2 - b.x1;
  const int32_t columns = std::max(1, VisibleColumns());
  // One column more than the longest line, for the caret behind its last character. With a longest
  // line of 119, 60 columns and a track of 500 pixels, range is 120 and the thumb 250; left_ 30
  // then puts it 250 * 30 / 60 = 125 pixels in.
  const int32_t range = std::max(longest + 1, columns);
  const int32_t thumb = std::max<int32_t>(kBar, track * columns / range);
  const int32_t tx = b.x1 + (track - thumb) * left_ / std::max(1, range - columns);
  FillBarRGB(tx, b.y2 + 1, std::min(tx + thumb, b.x2), b.y2 + kBar, SurfaceColour());
  DrawRaisedFrame(int16_t(tx), int16_t(b.y2 + 1), int16_t(std::min(tx + thumb, b.x2)),
                  int16_t(b.y2 + kBar));
  FillBarRGB(b.x2 + 1, b.y2 + 1, b.x2 + kBar, b.y2 + kBar, SurfaceColour());
}

// Draws the menu and rebuilds the boxes that Click tests. The width comes from the widest caption
// plus shortcut and the height from the list, 20 pixels an item and 8 a separator: the file menu
// with six items and three separators is 6 + 120 + 24 = 150 high.
void TEditorWindow::DrawMenu(int menu) {
  const std::vector<int>& items = menu == 0 ? kFileItems : kEditItems;
  int32_t width = 0;
  for (int item : items)
    if (item >= 0)
      width = std::max(width, LabelWidth(Caption(item)) + 40 + LabelWidth(kShortcuts[item]));
  width = std::max<int32_t>(width, 160);
  int32_t height = 6;
  for (int item : items) height += item < 0 ? 8 : 20;
  const int32_t x1 = menuTitles_[menu].x1, y1 = menuTitles_[menu].y2 + 1;
  FillBarRGB(x1, y1, x1 + width, y1 + height, SurfaceColour());
  DrawRaisedFrame(int16_t(x1), int16_t(y1), int16_t(x1 + width), int16_t(y1 + height));
  menuItems_.clear();
  int32_t y = y1 + 3;
  int index = 0;
  for (int item : items) {
    if (item < 0) {
      DrawGrooveLine(int16_t(x1 + 4), int16_t(y + 3), int16_t(x1 + width - 4));
      y += 8;
      continue;
    }
    const TBox box{x1 + 2, y, x1 + width - 2, y + 19};
    const bool highlighted = index == menuItem_;
    if (highlighted) FillBarRGB(box.x1, box.y1, box.x2, box.y2, kMenuHighlightRGB);
    const uint32_t rgb = !Enabled(item) ? kGreyRGB : highlighted ? kWhiteRGB : kBlackRGB;
    Label(x1 + 12, y + 3, Caption(item), rgb);
    const std::string shortcut = kShortcuts[item];
    Label(x1 + width - 10 - LabelWidth(shortcut), y + 3, shortcut, rgb);
    menuItems_.push_back({box, item});
    y += 20;
    ++index;
  }
}

void TEditorWindow::DrawFindPanel() {
  const TBox b = TextBox();
  const int32_t y1 = b.y2 + kBar + 2, x1 = b.x1;
  FillBarRGB(x1, y1, w_.X2 - kBorder, w_.Y2 - kBorder, SurfaceColour());
  DrawGrooveLine(int16_t(x1), int16_t(y1), int16_t(w_.X2 - kBorder));
  // Places a field and stores its box in one step, so what is drawn and what can be clicked cannot
  // differ.
  auto field = [&](TBox& box, int32_t y, const std::string& label, const std::string& value,
                   bool focused) {
    Label(x1 + 6, y + 2, label, kBlackRGB);
    box = {x1 + 110, y, std::min<int32_t>(x1 + 330, w_.X2 - 130), y + 20};
    FillBarRGB(box.x1, box.y1, box.x2, box.y2, kWhiteRGB);
    DrawSunkenFrame(int16_t(box.x1 - 1), int16_t(box.y1 - 1), int16_t(box.x2 + 1),
                    int16_t(box.y2 + 1));
    Label(box.x1 + 3, y + 2, value + (focused ? "|" : ""), kBlackRGB);
  };
  field(findField_, y1 + 6, EditorLanguageText(9941, 14), search_, panelFocus_ == 0);
  if (panel_ == 2) {
    field(replaceField_, y1 + 30, EditorLanguageText(9942, 14), replacement_, panelFocus_ == 1);
  } else {
    // Clears the box left from the replace form, or a click at its old place would still move the
    // focus to a field that is not shown.
    replaceField_ = {};
  }
  caseBox_ = {x1 + 6, y1 + 54, x1 + 18, y1 + 66};
  FillBarRGB(caseBox_.x1, caseBox_.y1, caseBox_.x2, caseBox_.y2, kWhiteRGB);
  DrawSunkenFrame(int16_t(caseBox_.x1), int16_t(caseBox_.y1), int16_t(caseBox_.x2),
                  int16_t(caseBox_.y2));
  if (matchCase_) Label(caseBox_.x1 + 2, caseBox_.y1 - 2, "x", kBlackRGB);
  Label(caseBox_.x2 + 6, caseBox_.y1 - 2, EditorLanguageText(9943, 39), kBlackRGB);
  auto button = [&](TBox& box, int32_t x, int32_t y, const std::string& text) {
    box = {x, y, x + 100, y + 20};
    FillBarRGB(box.x1, box.y1, box.x2, box.y2, SurfaceColour());
    DrawRaisedFrame(int16_t(box.x1), int16_t(box.y1), int16_t(box.x2), int16_t(box.y2));
    Label(x + (100 - LabelWidth(text)) / 2, y + 2, text, kBlackRGB);
  };
  // Both buttons together take 208 pixels from bx, so in a narrow window they move left until 10
  // pixels remain before the border.
  const int32_t bx = std::min<int32_t>(x1 + 345, w_.X2 - kBorder - 218);
  button(findButton_, bx, y1 + 6, EditorLanguageText(3377, 14));
  button(closeButton_, bx + 108, y1 + 6, EditorLanguageText(9944, 14));
  if (panel_ == 2) {
    button(replaceButton_, bx, y1 + 30, EditorLanguageText(3378, 14));
    button(allButton_, bx + 108, y1 + 30, EditorLanguageText(9945, 14));
  } else {
    replaceButton_ = allButton_ = {};
  }
}

// Decides both the grey items in the menu and whether Command acts. For kEinfuegen it fetches the
// clipboard text on each call, which happens on every repaint while the edit menu is open.
bool TEditorWindow::Enabled(int item) const {
  switch (item) {
    case kRueckgaengig: return s_.CanUndo();
    case kAusschneiden:
    case kKopieren:
    case kLoeschen: return s_.SelLength() > 0;
    case kEinfuegen: {
      std::string clip;
      return platform::GetClipboardText(clip) && !clip.empty();
    }
    case kAllesMarkieren: return !s_.Text().empty();
    default: return true;
  }
}

void TEditorWindow::ShowFileError(const char* given, int16_t own, const std::string& name) {
  // The caller's caption and text are used only as a pair; if either is missing both come from the
  // language texts, so the two never mix languages.
  const bool callers = p_.ErrorCaption != nullptr && given != nullptr;
  const std::string caption = callers ? p_.ErrorCaption : EditorLanguageText(3382, 20);
  const std::string text = callers ? given : EditorLanguageText(own, 39);
  ShowMessageBox(GetProductName(), Dos(caption + ":\r\n" + text + "\r\n" + name), kMbOk);
}

void TEditorWindow::ShowLoadError(const std::string& name) {
  ShowFileError(p_.LoadErrorText, 3383, name);
}

void TEditorWindow::ShowSaveError(const std::string& name) {
  ShowFileError(p_.SaveErrorText, 3384, name);
}

// Ends the loop at once when nothing was changed, otherwise asks. Yes ends it only after the file
// was written: when saving fails the window stays open and the text is not lost. On Cancel neither
// branch applies and editing goes on.
void TEditorWindow::Close() {
  if (!s_.Modified()) {
    done_ = true;
    return;
  }
  std::string caption = EditorLanguageText(3380, 20), text = EditorLanguageText(3381, 39);
  if (p_.QueryCaption != nullptr && p_.QueryText != nullptr) {
    caption = p_.QueryCaption;
    text = p_.QueryText;
  }
  ShowMessageBox(Dos(caption), Dos(text), kMbYesNoCancel);
  const int32_t answer = LastMessageBox().answer;
  if (answer == kIdNo) {
    done_ = true;
  } else if (answer == kIdYes) {
    const std::string name = p_.FileName != nullptr ? p_.FileName : "";
    if (s_.SaveTo(name)) {
      done_ = true;
    } else {
      ShowSaveError(name);
    }
  }
}

// Asks for a name, mode 0 for opening and 1 for saving. FileName goes in as the folder of the
// caller's file and comes back as the choice. False means cancelled or an empty name, and callers
// must then do nothing.
bool TEditorWindow::PickFile(int32_t mode, std::string& name) {
  TFileDialogParams d;
  d.Mode = mode;
  d.Title = WithoutAmpersand(Caption(mode == 0 ? kOeffnen : kSpeichernUnter));
  while (!d.Title.empty() && d.Title.back() == '.') d.Title.pop_back();
  d.FileName = GetDirPart(p_.FileName != nullptr ? p_.FileName : "");
  std::string filter = EditorText(p_.Filter, EditorLanguageText(3385, 20) + " (*.txt)|*.txt|" +
                                                  EditorLanguageText(3386, 20) + "|*.*");
  // The filter is a list of name and pattern pairs, each part closed by '|'. The editor's own text
  // ends in "*.*", so the last bar is added here.
  if (!filter.empty() && filter.back() != '|') filter += '|';
  d.Filter = filter;
  d.OkText = mode == 0 ? GetText(598, -29) : GetText(739, -12);
  d.CancelText = GetText(668, -12);
  d.FileTypeLabelText = GetText(3295, -12);
  d.FileNameLabelText = GetText(3296, -12);
  d.LookInText = GetText(3304, -12);
  if (!RunFileDialog(d)) return false;
  name = d.FileName;
  return !name.empty();
}

void TEditorWindow::OpenFile() {
  std::string name;
  if (!PickFile(0, name)) return;
  // Loads into a separate state and passes on just the text, so the text being edited is replaced
  // only after the whole file was read.
  TTextEditorState loaded("");
  if (!loaded.Load(name)) {
    ShowLoadError(name);
    return;
  }
  s_.SetText(loaded.Text());
  top_ = left_ = 0;
}

void TEditorWindow::SaveAs() {
  std::string name;
  if (!PickFile(1, name)) return;
  // The extension is added before writing, so an error message shows the name that was really
  // tried.
  name = SaveAsName(name, p_.DefaultExt);
  if (!s_.SaveTo(name)) ShowSaveError(name);
}

void TEditorWindow::PrinterSetup() {
  // Each case has two consecutive texts for the two lines of the message: 9935 and 9936 with a
  // print service, 9937 and 9938 without.
  const int16_t first = HasPrintService() ? 9935 : 9937;
  ShowMessageBox(GetProductName(), GetText(first, -39) + "\r\n" + GetText(int16_t(first + 1), -39),
                 kMbOk);
}

void TEditorWindow::Print() {
  const std::string title = EditorText(p_.PrintTitle, EditorLanguageText(1651, 39));
  if (HasPrintService()) {
    if (!ShowMessageBox(GetProductName(), GetText(9939, -39), kMbOkCancel))
      return;
    // lp needs a file, so the text as it stands in the editor, saved or not, goes through a
    // temporary one.
    const std::string temp = ProgramFolder + "ZEDPRINT.TMP";
    if (!s_.SaveTo(temp) ||
        RunAndWait({"lp", "-t", title, "--", ExpandPath(temp)}, true) != 0)
      ShowMessageBox(GetProductName(), GetText(9940, -39), kMbOk);
    // Must come after RunAndWait has returned, since lp reads this file.
    std::remove(temp.c_str());
    return;
  }
  TFileDialogParams d;
  d.Mode = 1;
  d.Title = WithoutAmpersand(Caption(kDrucken));
  d.FileName = ProgramFolder;
  d.Filter = "PDF (*.pdf)|*.pdf|";
  d.OkText = GetText(739, -12);
  d.CancelText = GetText(668, -12);
  d.FileTypeLabelText = GetText(3295, -12);
  d.FileNameLabelText = GetText(3296, -12);
  d.LookInText = GetText(3304, -12);
  if (!RunFileDialog(d) || d.FileName.empty()) return;
  const std::string name = SaveAsName(d.FileName, ".pdf");
  if (!WriteTextPdf(name, title, s_.Text())) ShowSaveError(name);
}

void TEditorWindow::FindNext() {
  // Without a search text F3 or Weitersuchen opens the panel instead. The maximum keeps an open
  // replace panel as it is.
  if (search_.empty()) {
    panel_ = std::max(panel_, 1);
    panelFocus_ = 0;
    return;
  }
  // A match moves the focus to the text, so the next key works on the selected match; without one
  // the focus stays where it was.
  if (s_.Find(search_, matchCase_)) panelFocus_ = 2;
}

void TEditorWindow::Command(int item) {
  // The one check for menu, mouse and shortcuts alike, so that Ctrl+X without a selection does as
  // little as the grey menu item.
  if (!Enabled(item)) return;
  switch (item) {
    case kNeu:
      s_.SetText("");
      top_ = left_ = 0;
      break;
    case kOeffnen: OpenFile(); break;
    case kSpeichernUnter: SaveAs(); break;
    case kDruckeinrichtung: PrinterSetup(); break;
    case kDrucken: Print(); break;
    case kBeenden: Close(); break;
    case kRueckgaengig: s_.Undo(); break;
    case kAusschneiden: s_.Cut(); break;
    case kKopieren: s_.Copy(); break;
    case kEinfuegen: s_.Paste(); break;
    case kLoeschen: s_.DeleteSelection(); break;
    case kSuchen:
      panel_ = 1;
      panelFocus_ = 0;
      break;
    case kWeitersuchen: FindNext(); break;
    case kErsetzen:
      panel_ = 2;
      panelFocus_ = 0;
      break;
    case kAllesMarkieren: s_.SelectAll(); break;
    default: break;
  }
  KeepCaretVisible();
}

void TEditorWindow::MenuKey(uint8_t key, uint8_t scan) {
  const std::vector<int>& items = openMenu_ == 0 ? kFileItems : kEditItems;
  const int count = int(std::count_if(items.begin(), items.end(), [](int i) { return i >= 0; }));
  if (key == kKeyEsc) {
    openMenu_ = -1;
  } else if (key == 0 && scan == kScanDown) {
    // Both directions wrap round: with six items, down from 5 gives 6 % 6 = 0 and up from 0 gives
    // 5 % 6 = 5. Adding count first keeps the value from going negative.
    menuItem_ = (menuItem_ + 1) % count;
  } else if (key == 0 && scan == kScanUp) {
    menuItem_ = (menuItem_ + count - 1) % count;
  } else if (key == 0 && (scan == kScanLeft || scan == kScanRight)) {
    // With two menus, left and right both lead to the other one.
    openMenu_ = 1 - openMenu_;
    menuItem_ = 0;
  } else if (key == kKeyEnter) {
    int index = 0;
    for (int item : items) {
      if (item < 0) continue;
      if (index++ == menuItem_) {
        // The menu is closed before the command runs, because the command may open a dialog or end
        // the editor. A disabled item therefore closes the menu too, without doing anything.
        openMenu_ = -1;
        Command(item);
        return;
      }
    }
  } else if (key != 0) {
    // The marked letter of an item chooses it.
    const char letter = char(std::toupper(static_cast<unsigned char>(key)));
    for (int item : items) {
      if (item < 0) continue;
      const std::string text = RawCaption(item);
      const size_t amp = text.find('&');
      if (amp != std::string::npos && amp + 1 < text.size() &&
          std::toupper(static_cast<unsigned char>(text[amp + 1])) == letter) {
        openMenu_ = -1;
        Command(item);
        return;
      }
    }
  }
}

void TEditorWindow::PanelKey(uint8_t key, uint8_t scan) {
  // Called only with the focus on 0 or 1, so anything but the search field means the replacement.
  std::string& field = panelFocus_ == 0 ? search_ : replacement_;
  if (key == kKeyEsc) {
    panel_ = 0;
    panelFocus_ = 2;
  } else if (key == kKeyTab) {
    // The replace form goes from 0 to 1 to 2, the find form from 0 straight to 2. From there on
    // keys belong to the text, where Tab inserts a tab.
    panelFocus_ = panel_ == 2 ? (panelFocus_ + 1) % 3 : (panelFocus_ == 0 ? 2 : 0);
  } else if (key == kKeyEnter) {
    FindNext();
  } else if (key == kKeyBackspace) {
    if (!field.empty()) field.pop_back();
  } else if (key == 0 && scan == kScanF3) {
    FindNext();
  } else if (key >= 32) {
    // Keys arrive in the DOS code page, while the text is kept in the Windows one; without the
    // conversion a typed umlaut would not match the same letter in the file.
    field += char(OemToAnsiChar(key));
  }
}

// Offers a key to the open menu first, then to the shortcuts that work everywhere, then to a
// focused panel field and last to the text. Undo, clipboard and select-all keys come after the
// panel on purpose of that order: in a field they do not touch the text.
void TEditorWindow::Key(uint8_t key, uint8_t scan) {
  if (openMenu_ >= 0) {
    MenuKey(key, scan);
    return;
  }
  // Shortcuts work wherever the focus is.
  switch (key) {
    case kCtrlN: Command(kNeu); return;
    case kCtrlO: Command(kOeffnen); return;
    case kCtrlS: Command(kSpeichernUnter); return;
    case kCtrlP: Command(kDrucken); return;
    case kCtrlF: Command(kSuchen); return;
    case kCtrlR: Command(kErsetzen); return;
    default: break;
  }
  if (key == 0 && (scan == kScanAltD || scan == kScanAltB)) {
    openMenu_ = scan == kScanAltD ? 0 : 1;
    menuItem_ = 0;
    return;
  }
  if (key == 0 && scan == kScanF3) {
    FindNext();
    return;
  }
  if (panel_ != 0 && panelFocus_ != 2) {
    PanelKey(key, scan);
    return;
  }
  const bool extend = LastKeyShifted != 0;
  const int32_t line = s_.LineOf(s_.Caret());
  const int32_t column = s_.Caret() - s_.LineStart(line);
  // One row less than a page, so a line of the old view stays visible as a guide.
  const int32_t page = std::max(1, VisibleRows() - 1);
  if (key == 0) {
    switch (scan) {
      // At offset 0 this passes -1, and cursor right at the end passes one more than the length,
      // so MoveCaret has to cope with offsets outside the text. Likewise OffsetAt gets negative
      // lines from cursor up and page up.
      case kScanLeft: s_.MoveCaret(s_.Caret() - 1, extend); break;
      case kScanRight: s_.MoveCaret(s_.Caret() + 1, extend); break;
      case kScanUp: s_.MoveCaret(s_.OffsetAt(line - 1, column), extend); break;
      case kScanDown:
        if (line + 1 < s_.LineCount()) s_.MoveCaret(s_.OffsetAt(line + 1, column), extend);
        break;
      case kScanPgUp:
        s_.MoveCaret(s_.OffsetAt(line - page, column), extend);
        // The view moves by the same amount as the caret, which keeps the caret on its screen row
        // where the text allows it; KeepCaretVisible corrects the rest.
        top_ = std::max(0, top_ - page);
        break;
      case kScanPgDn:
        s_.MoveCaret(s_.OffsetAt(std::min(line + page, s_.LineCount() - 1), column), extend);
        top_ = std::min(top_ + page, std::max(0, s_.LineCount() - 1));
        break;
      case kScanHome: s_.MoveCaret(s_.LineStart(line), extend); break;
      case kScanEnd: s_.MoveCaret(s_.LineStart(line) + s_.LineLength(line), extend); break;
      case kScanCtrlHome: s_.MoveCaret(0, extend); break;
      case kScanCtrlEnd: s_.MoveCaret(int32_t(s_.Text().size()), extend); break;
      case kScanDelete:
        // With Ctrl only a selection is deleted, as the menu item does; without it DeleteForward
        // runs.
        if (!IsCtrlUp()) {
          Command(kLoeschen);
        } else {
          s_.DeleteForward();
        }
        break;
      default: break;
    }
    KeepCaretVisible();
    return;
  }
  switch (key) {
    case kCtrlZ: Command(kRueckgaengig); return;
    case kCtrlX: Command(kAusschneiden); return;
    case kCtrlC: Command(kKopieren); return;
    case kCtrlV: Command(kEinfuegen); return;
    case kCtrlA: Command(kAllesMarkieren); return;
    case kKeyEsc:
      // The first Esc closes the panel and a second one the editor.
      if (panel_ != 0) {
        panel_ = 0;
      } else {
        Close();
      }
      return;
    case kKeyEnter: s_.ReplaceSelection("\n"); break;
    case kKeyBackspace: s_.Backspace(); break;
    case kKeyTab: s_.ReplaceSelection("\t"); break;
    default:
      // Control codes without a meaning of their own are dropped here, so they do not get into the
      // text.
      if (key >= 32) s_.ReplaceSelection(std::string(1, char(OemToAnsiChar(key))));
      break;
  }
  KeepCaretVisible();
}

int32_t TEditorWindow::OffsetAtPoint(int32_t x, int32_t y) const {
  const TBox b = TextBox();
  const int32_t line = top_ + std::max(0, (y - b.y1)) / cellH_;
  // Half a cell is added to find the nearest gap between characters. With cells of 8 and the box
  // at 100, character 2 covers 118 to 125: a click at 121 gives (121 - 102 + 4) / 8 = 2, one at
  // 122 gives 3, behind it.
  const int32_t column = left_ + std::max(0, (x - b.x1 - 2 + cellW_ / 2)) / cellW_;
  return s_.OffsetAt(std::min(line, s_.LineCount() - 1), column);
}

// Tests the areas from front to back: open menu, menu titles, close box, text, scroll bars, panel.
// The menu must come first because it covers the text.
void TEditorWindow::Click(int16_t x, int16_t y) {
  if (openMenu_ >= 0) {
    for (const auto& [box, item] : menuItems_) {
      if (box.Has(x, y)) {
        WaitMouseRelease();
        openMenu_ = -1;
        Command(item);
        return;
      }
    }
  }
  for (int m = 0; m < 2; ++m) {
    if (menuTitles_[m].Has(x, y)) {
      // Run looks at the state of the button, not at single presses. Without waiting, a button
      // held down would open and close the menu again on each pass.
      WaitMouseRelease();
      openMenu_ = openMenu_ == m ? -1 : m;
      menuItem_ = 0;
      return;
    }
  }
  // A click beside the menu closes it and still takes effect on what lies there.
  openMenu_ = -1;
  if (closeBox_.Has(x, y)) {
    WaitMouseRelease();
    Close();
    return;
  }
  const TBox b = TextBox();
  if (b.Has(x, y)) {
    // Press, drag and release select; Shift with the press extends.
    s_.MoveCaret(OffsetAtPoint(x, y), ShiftKeyHeld != 0 || !IsShiftUp());
    panelFocus_ = 2;
    while (PollMouseButtons() == kButtonLeft) {
      int16_t mx = 0, my = 0;
      PollMouse(mx, my);
      const int32_t at = OffsetAtPoint(mx, my);
      if (at != s_.Caret()) {
        s_.MoveCaret(at, true);
        // Dragging above or below the box scrolls by one line. The same pointer position then lies
        // over another line, which gives a new offset, so scrolling goes on without moving the
        // mouse until the offset no longer changes.
        if (my > b.y2 && top_ + VisibleRows() < s_.LineCount()) ++top_;
        if (my < b.y1 && top_ > 0) --top_;
        // Needed here because Run repaints only after Click has returned, which is when the button
        // is released.
        DrawText();
      }
    }
    return;
  }
  WaitMouseRelease();
  if (x > b.x2 && x <= b.x2 + kBar && y >= b.y1 && y <= b.y2) {
    const int hit = ScrollBarHit(int16_t(b.y1), int16_t(b.y2), top_,
                                 std::max(s_.LineCount(), VisibleRows()), VisibleRows(), y);
    // The sign of hit gives the direction, and 2 a page instead of a line. The limit keeps the
    // last page full: with 100 lines and 20 rows top_ stops at 80.
    const int32_t step = (hit == 2 || hit == -2) ? std::max(1, VisibleRows() - 1) : 1;
    top_ = std::clamp(top_ + (hit < 0 ? -step : hit > 0 ? step : 0), 0,
                      std::max(0, s_.LineCount() - VisibleRows()));
    return;
  }
  if (x >= b.x1 && x <= b.x2 && y > b.y2 && y <= b.y2 + kBar) {
    const int32_t columns = std::max(1, VisibleColumns());
    left_ = std::max(0, left_ + (x < (b.x1 + b.x2) / 2 ? -columns / 2 : columns / 2));
    return;
  }
  if (panel_ == 0) return;
  if (findField_.Has(x, y)) {
    panelFocus_ = 0;
  } else if (replaceField_.Has(x, y)) {
    panelFocus_ = 1;
  } else if (caseBox_.Has(x, y)) {
    matchCase_ = !matchCase_;
  } else if (findButton_.Has(x, y)) {
    FindNext();
  } else if (replaceButton_.Has(x, y)) {
    s_.Replace(search_, replacement_, matchCase_);
  } else if (allButton_.Has(x, y)) {
    s_.ReplaceAll(search_, replacement_, matchCase_);
  } else if (closeButton_.Has(x, y)) {
    panel_ = 0;
    panelFocus_ = 2;
  }
  KeepCaretVisible();
}

void TEditorWindow::Run() {
  Place();
  const std::string fileName = p_.FileName != nullptr ? p_.FileName : "";
  bool loadFailed = false;
  if (!s_.Load(fileName)) loadFailed = true;
  // Whatever loading did to the flag, closing without an edit must not ask to save.
  s_.SetModified(false);
  HideCursor();
  OpenWindow(w_);
  Draw();
  // Reported only after the first Draw, so the message appears over the finished editor window.
  if (loadFailed) {
    ShowLoadError(fileName);
    Draw();
  }
  bool redraw = false;
  while (!done_) {
    // Painting waits for the next pass, so an event that closes the editor does not paint it once
    // more.
    if (redraw) {
      Draw();
      redraw = false;
    }
    PumpMessages();
    if (KeyPressed()) {
      const uint8_t key = ReadKey();
      // A key byte of 0 announces a second byte with the scan code. Both must be read together, or
      // the scan code would be taken for a character next time.
      const uint8_t scan = key == 0 ? ReadKey() : 0;
      Key(key, scan);
      redraw = true;
      continue;
    }
    if (WheelDelta != 0) {
      // Moves the view by three lines and leaves the caret alone; the next cursor key brings the
      // view back to it.
      top_ = std::clamp(top_ - (WheelDelta > 0 ? 3 : -3), 0,
                        std::max(0, s_.LineCount() - VisibleRows()));
      WheelDelta = 0;
      redraw = true;
      continue;
    }
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons == kButtonLeft) {
      Click(x, y);
      redraw = true;
    } else if (buttons == kButtonRight) {
      WaitMouseRelease();
    }
  }
  CloseWindow(w_);
  // Drops keys still waiting, so they do not reach whatever runs after the editor.
  ClearKeyQueue();
}

// Shared by all calls of RunTextEditor; a plain bool without a lock, so it guards against nested
// calls on one thread, not against calls from several.
bool g_editorRunning = false;

}  // namespace

void RunTextEditor(const TTextEditorParamRec& params) {
  // One editor at a time.
  if (g_editorRunning) return;
  g_editorRunning = true;
  TEditorWindow window(params);
  window.Run();
  g_editorRunning = false;
}

}  // namespace zarn
