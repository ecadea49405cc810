// The choice of an installed TrueType face for the import: ten rows of
// family, style and a sample drawn in the row's own face, a scroll bar, a
// search field, the current choice, OK and Esc.
#include <algorithm>
#include <string>

#include "fonts/truetype_import.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/truetype_faces.h"
#include "ui/own_windows.h"

namespace zarn {

// What the form hands to the import; empty display: nothing chosen.
std::string ChosenFontDisplay;
std::string ChosenFontData;

namespace {

constexpr int16_t kClientWidth = 464, kClientHeight = 377;
constexpr int32_t kVisibleRows = 10;
constexpr int16_t kTextNoFonts = 9850, kTextTitle = 9851, kTextFont = 350, kTextStyle = 9853,
                  kTextSample = 9854, kTextSelection = 9855;
constexpr uint32_t kFormGrey = 0xF0F0F0, kCream = 0xF0FBFF, kNavy = 0x800000, kBlackRGB = 0,
                   kButtonFace = 0xE1E1E1, kBorder = 0xA0A0A0;
// The literal is split because a hexadecimal escape takes in the hex digits that follow it:
// written in one piece, "\x8Eabc" would be a single oversized escape.
constexpr const char* kSample = "ABC\x8E" "abc\x94" "123\x81";  // ABCÄabcö123ü
constexpr uint8_t kKeyEnter = 13, kKeyEscape = 27, kKeyBack = 8;
constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanPageUp = 73, kScanPageDown = 81;

struct Box {
  int32_t x1, y1, x2, y2;
  // The right and bottom edges lie outside the box: with x1 = 8 and x2 = 168, x = 167 is a hit and
  // 168 is not.
  bool Contains(int32_t x, int32_t y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

// Run fills FontRows, opens the window and then handles one key or one new click per turn of its
// loop; Key and Click answer 1 for OK, -1 for cancelled and 0 for going on. Choosing a row puts
// its data into ChosenFontData at once, while ChosenFontDisplay is filled by Accept alone, so an
// empty display still means that nothing was confirmed. The boxes are screen coordinates worked
// out in Open, which has to run before any drawing or hit test.
class TrueTypeChoice {
 public:
  // Returns true when a row was chosen (ChosenFontDisplay / ChosenFontData).
  bool Run() {
    // Taken before Open, whose first drawing already looks up the samples' font files in this
    // list.
    styles_ = platform::ListTrueTypeStyles();
    std::vector<std::string> families, data;
    EnumerateTrueTypeFamilies(families, data);
    BuildFontRowList(families, data);
    if (FontRows.empty()) {
      // The dialog closes as cancelled; the program goes on.
      ShowErrorText(GetText(kTextNoFonts, -39));
      // This way out comes before Open, so there is no window to close.
      return false;
    }
    Open();
    bool result = false;
    uint8_t held = 1;  // a button still held from the menu is not a click
    while (true) {
      PumpMessages();
      if (KeyPressed()) {
        int done = Key();
        if (done != 0) {
          result = done > 0;
          break;
        }
        continue;
      }
      int16_t x = 0, y = 0;
      const uint8_t buttons = PollMouse(x, y);
      // A click is the change from up to down. While the left button stays down over several
      // polls, held has its bit set too, so a row or button reacts once.
      const bool pressed = (buttons & 1) && !(held & 1);
      held = buttons;
      if (!pressed) continue;
      const int done = Click(x, y);
      if (done != 0) {
        result = done > 0;
        break;
      }
    }
    CloseWindow(window_);
    return result;
  }

 private:
  void Open() {
    // Centred, but not pushed past the left or top edge when the screen is smaller than the form.
    // The extra 24 pixels of height are the caption strip above the client area.
    const int32_t x1 = std::max(0, (ScreenLastColumn - kClientWidth) / 2);
    const int32_t y1 = std::max(0, (ScreenLastRow - kClientHeight - 24) / 2);
    window_.X1 = int16_t(x1);
    window_.Y1 = int16_t(y1);
    window_.X2 = int16_t(x1 + kClientWidth);
    window_.Y2 = int16_t(y1 + kClientHeight + 24);
    window_.Rows = int16_t((kClientHeight + 24) / 16 + 2);
    OpenWindow(window_);
    ox_ = x1;
    oy_ = y1 + 24;
    FillBarRGB(window_.X1, window_.Y1, window_.X2, window_.Y2, kFormGrey);
    FillBarRGB(window_.X1, window_.Y1, window_.X2, oy_ - 1, 0x996633);
    SetColorRGB(0xFFFFFF);
    SetTransparentText(true);
    OutTextTahomaBold(window_.X1 + 6, window_.Y1 + 6, "  " + GetText(kTextTitle, -39));
    SetColorRGB(kBorder);
    DrawRectOutline(window_.X1, window_.Y1, window_.X2, window_.Y2);
    // The 248 pixels hold a heading of 20, ten rows of 22 and 8 to spare.
    panel_ = {ox_, oy_ + 8, ox_ + kClientWidth, oy_ + 8 + 248};
    scroll_ = {ox_ + 440, panel_.y1 + 18, ox_ + 458, panel_.y1 + 18 + 22 * kVisibleRows};
    edit_ = {ox_ + 8, oy_ + 266, ox_ + 228, oy_ + 288};
    ok_ = {ox_ + 260, oy_ + 336, ox_ + 350, oy_ + 364};
    esc_ = {ox_ + 364, oy_ + 336, ox_ + 454, oy_ + 364};
    first_ = 0;
    search_.clear();
    // The ">" stands for no choice yet: the selection line shows it and Accept refuses it.
    choice_ = ">";
    ChosenFontData.clear();
    okEnabled_ = false;
    DrawAll();
  }

  // Rows are 20 pixels high at a pitch of 22, so row 3 starts 86 below the panel's top and the
  // 2-pixel gaps hit nothing. The box spans the family column, which is therefore the part of a
  // row that takes clicks.
  Box RowBox(int32_t k) const {
    const int32_t y = panel_.y1 + 20 + 22 * k;
    return {ox_ + 8, y, ox_ + 168, y + 20};
  }

  void Text(int32_t x, int32_t y, const std::string& s, uint32_t rgb, bool bold = false) {
    SetColorRGB(rgb);
    SetTransparentText(true);
    if (bold)
      OutTextTahomaBold(x, y, s);
    else
      OutTextTahoma(x, y, s);
  }

  void Button(const Box& b, const std::string& caption, bool enabled) {
    FillBarRGB(b.x1, b.y1, b.x2, b.y2, kButtonFace);
    SetColorRGB(kBorder);
    DrawRectOutline(b.x1, b.y1, b.x2, b.y2);
    // The caption is centred by reckoning 8 pixels a character: "OK" starts 8 pixels left of the
    // middle.
    Text((b.x1 + b.x2) / 2 - 8 * int32_t(caption.size()) / 2, b.y1 + 8, caption,
         enabled ? kBlackRGB : kBorder, true);
  }

  void DrawRows() {
    FillBarRGB(panel_.x1, panel_.y1, panel_.x2, panel_.y2, kCream);
    Text(ox_ + 8, panel_.y1 + 2, GetText(kTextFont, -20), kBlackRGB);
    Text(ox_ + 176, panel_.y1 + 2, GetText(kTextStyle, -7), kBlackRGB);
    Text(ox_ + 236, panel_.y1 + 2, GetText(kTextSample, -20), kBlackRGB);
    for (int32_t k = 0; k < kVisibleRows; ++k) {
      const int32_t i = first_ + k;
      if (i >= int32_t(FontRows.size())) break;
      const std::string& d = FontRows[size_t(i)].Display;
      const size_t tab = d.find('\t');
      // Style codes are padded to two characters ("N ", "B "), so style[0] and style[1] below both
      // exist.
      const std::string family = d.substr(0, tab), style = d.substr(tab + 1, 2);
      const Box r = RowBox(k);
      Text(r.x1, r.y1 + 3, family.substr(0, 22), kNavy);
      Text(ox_ + 176, r.y1 + 3, style, kBlackRGB, true);
      const bool bold = style[0] == 'B', italic = style[1] == 'I';
      platform::FontRec face;
      // Stays in force when the listing has no style that matches the row in family, bold and
      // italic.
      face.face = "Tahoma";
      for (const platform::TrueTypeStyle& s : styles_)
        if (s.Family == family && s.Bold == bold && s.Italic == italic) face.face = s.File;
      face.height = 16;
      face.weight = bold ? 700 : 400;
      SetColorRGB(kBlackRGB);
      SetTransparentText(true);
      // A wide sample is cut off at 436, short of the scroll bar at 440. The clip must be gone
      // before the next row, whose family and style lie outside it.
      IntersectClip(ox_ + 236, r.y1, ox_ + 436, r.y1 + 22);
      OutTextInFont(ox_ + 236, r.y1 + 2 + (k >= 2 ? 2 : 0), kSample, face);
      SetFullViewPort();
    }
  }

  void DrawScrollBar() {
    FillBarRGB(scroll_.x1, scroll_.y1, scroll_.x2, scroll_.y2, 0xF0F0F0);
    SetColorRGB(kBorder);
    DrawRectOutline(scroll_.x1, scroll_.y1, scroll_.x2, scroll_.y2);
    const int32_t rows = int32_t(FontRows.size());
    if (rows < kVisibleRows) return;  // disabled
    // With exactly ten rows the difference is 0; the lower limit of 1 keeps the division below
    // defined and leaves the thumb at the top.
    const int32_t range = std::max(1, rows - kVisibleRows);
    const int32_t span = scroll_.y2 - scroll_.y1 - 20;
    // The 20-pixel thumb travels 200 of the track's 220 pixels: with 30 rows and first_ = 5 it
    // stands 200 * 5 / 20 = 50 pixels down.
    const int32_t top = scroll_.y1 + span * first_ / range;
    FillBarRGB(scroll_.x1 + 2, top + 1, scroll_.x2 - 2, top + 19, 0xC0C0C0);
  }

  void DrawBottom() {
    FillBarRGB(ox_, panel_.y2 + 1, ox_ + kClientWidth, oy_ + kClientHeight, kFormGrey);
    FillBarRGB(edit_.x1, edit_.y1, edit_.x2, edit_.y2, kCream);
    SetColorRGB(kBorder);
    DrawRectOutline(edit_.x1, edit_.y1, edit_.x2, edit_.y2);
    Text(edit_.x1 + 4, edit_.y1 + 6, search_ + "_", kNavy);
    Text(ox_ + 8, oy_ + 302, GetText(kTextSelection, -9), kBlackRGB);
    // The tab is replaced in a copy, because the import later splits choice_ at that tab into
    // family and style.
    std::string shown = choice_;
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    Text(ox_ + 80, oy_ + 302, shown, kNavy, true);
    Button(ok_, "OK", okEnabled_);
    Button(esc_, "Esc", true);
  }

  void DrawAll() {
    DrawRows();
    DrawScrollBar();
    DrawBottom();
  }

  void ShowFrom(int32_t f) {
    const int32_t rows = int32_t(FontRows.size());
    // With 25 rows first_ stays within 0..15. The inner max covers lists shorter than ten rows,
    // where std::clamp would get an upper bound below its lower one.
    first_ = std::clamp(f, 0, std::max(0, rows - kVisibleRows));
    DrawRows();
    DrawScrollBar();
  }

  void Choose(int32_t i) {
    choice_ = FontRows[size_t(i)].Display;
    ChosenFontData = FontRows[size_t(i)].FontData;
    okEnabled_ = !choice_.empty();
    DrawBottom();
  }

  // Without a match the earlier choice and the scroll position stay, and just the search field is
  // redrawn.
  void SearchChanged() {
    const int32_t i = FindFontRow(search_);
    if (i >= 0) {
      Choose(i);
      const int32_t rows = int32_t(FontRows.size());
      // The row found goes to the top unless the list ends too soon: of 25 rows, row 20 gives a
      // first row of 15 and so appears sixth.
      ShowFrom(rows < kVisibleRows ? 0 : std::min(i, rows - kVisibleRows));
    }
    DrawBottom();
  }

  // 1 OK, -1 cancelled, 0 going on.
  int Accept() {
    // Enter gets here without passing the greyed button, so the state is tested again; 0 keeps the
    // form open.
    if (!okEnabled_ || choice_.empty() || choice_ == ">") return 0;
    ChosenFontDisplay = choice_;
    return 1;
  }
  int Cancel() {
    ChosenFontDisplay.clear();
    ChosenFontData.clear();
    return -1;
  }

  int Key() {
    const uint8_t key = ReadKey();
    if (key == 0) {
      // A zero byte announces an extended key whose scan code is the next byte; KeyPressed is
      // asked first so that a lone zero does not wait for another key.
      const uint8_t scan = KeyPressed() ? ReadKey() : 0;
      if (scan == kScanUp) ShowFrom(first_ - 1);
      if (scan == kScanDown) ShowFrom(first_ + 1);
      if (scan == kScanPageUp) ShowFrom(first_ - kVisibleRows);
      if (scan == kScanPageDown) ShowFrom(first_ + kVisibleRows);
      return 0;
    }
    if (key == kKeyEnter) return Accept();
    if (key == kKeyEscape) return Cancel();
    if (key == kKeyBack) {
      if (!search_.empty()) search_.pop_back();
    } else if (key >= 32 && search_.size() < 40) {
      search_.push_back(char(key));
    } else {
      return 0;
    }
    SearchChanged();
    return 0;
  }

  int Click(int32_t x, int32_t y) {
    for (int32_t k = 0; k < kVisibleRows; ++k)
      if (RowBox(k).Contains(x, y) && first_ + k < int32_t(FontRows.size())) {
        Choose(first_ + k);
        return 0;
      }
    if (scroll_.Contains(x, y) && int32_t(FontRows.size()) >= kVisibleRows) {
      const int32_t range = int32_t(FontRows.size()) - kVisibleRows;
      // Dividing by the height less one lets the lowest pixel reach the end: with 30 rows the
      // range is 20, and y offsets of 0, 110 and 219 give first rows 0, 10 and 20.
      ShowFrom(range * (y - scroll_.y1) / std::max(1, scroll_.y2 - scroll_.y1 - 1));
      return 0;
    }
    if (ok_.Contains(x, y)) return Accept();
    if (esc_.Contains(x, y)) return Cancel();
    return 0;
  }

  std::vector<platform::TrueTypeStyle> styles_;
  TWindowRec window_;
  int32_t ox_ = 0, oy_ = 0;
  Box panel_{}, scroll_{}, edit_{}, ok_{}, esc_{};
  int32_t first_ = 0;
  std::string search_, choice_;
  bool okEnabled_ = false;
};

}  // namespace

// The display is cleared before the form runs because Run can return early without touching it,
// and a name from an earlier import would otherwise remain.
void ImportWindowsFont() {
  ChosenFontDisplay.clear();
  TrueTypeChoice form;
  if (form.Run() && !ChosenFontDisplay.empty())
    RunWindowsFontImport(ChosenFontDisplay, ChosenFontData);
}

}  // namespace zarn
