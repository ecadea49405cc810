// The font choice dialog: the catalogue as a list with a scroll bar of four
// arrow buttons and a preview of the sample text in the selected font.
#include <algorithm>
#include <string>

#include "fonts/font_catalogue.h"
#include "fonts/font_file.h"
#include "fonts/glyph_render.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr int16_t kWidth = 478;
constexpr int16_t kTop = 65;
constexpr int16_t kRows = 26;
constexpr int32_t kListRows = 15;
constexpr int16_t kRowHeight = 16;
constexpr int16_t kPreviewHeight = 80;
constexpr int16_t kArrowWidth = 20;
constexpr uint32_t kRepeatFirstMs = 400;
constexpr uint32_t kRepeatNextMs = 50;
constexpr uint32_t kDoubleClickMs = 400;
constexpr uint8_t kKeyEnter = 13, kKeyEscape = 27;
constexpr int16_t kWhite = 261, kBlack = 274, kLightGrey = 260, kGrey = 272;
constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanPageUp = 73, kScanPageDown = 81;

// The edges do not count as inside. For the list this keeps y - y1 between 1 and 239, so dividing
// by the row height of 16 gives a row from 0 to 14.
struct Box {
  int16_t x1, y1, x2, y2;
  bool Contains(int16_t x, int16_t y) const { return x > x1 && x < x2 && y > y1 && y < y2; }
};

// Runs the dialog as one modal loop over the catalogue. selected_ and first_ count from 1 and
// index the vectors with minus one; first_ is the entry in the top row. Select moves the selection
// and pulls first_ along, while Scroll moves only first_, so the selected entry may lie outside
// the visible rows.
class FontChoice {
 public:
  FontChoice(const std::string& current, const std::string& sample) : sample_(sample) {
    ReadFontCatalogue(c_);
    n_ = int32_t(c_.Files.size());
    // Catalogue entries carry no folder, so the folder is cut off before comparing. Without a
    // separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole string.
    const std::string bare = current.substr(current.find_last_of("\\/") + 1);
    // Entry 1 is the choice when the current font is not in the list.
    selected_ = 1;
    for (int32_t i = 0; i < n_; ++i)
      if (c_.Files[size_t(i)] == bare) selected_ = i + 1;
    // The selected entry goes to the top row unless that would leave rows empty at the end. With
    // 40 fonts, selecting 30 gives min(30, 26) = 26 and shows 26 to 40; short lists are held at 1.
    first_ = std::max(1, std::min(selected_, n_ - 14));
  }

  // Returns the chosen file name, or an empty string after Escape, Cancel or the right button, and
  // also after OK or Enter on an empty list. Keys are handled before the mouse in each round.
  std::string Run() {
    Open();
    std::string result;
    bool done = false;
    while (!done) {
      PumpMessages();
      if (KeyPressed()) {
        done = Key(result);
        continue;
      }
      int16_t x = 0, y = 0;
      const uint8_t buttons = PollMouse(x, y);
      if (buttons & 2) break;  // the right button: no choice
      if (!(buttons & 1)) continue;
      done = Click(x, y, result);
    }
    CloseWindow(window_);
    return result;
  }

 private:
  void Open() {
    window_.X2 = ScreenLastColumn;
    window_.X1 = int16_t(window_.X2 - kWidth);
    window_.Y1 = kTop;
    window_.Y2 = int16_t(kTop + kRows * kRowHeight);
    window_.Rows = kRows;
    OpenWindow(window_);
    ok_.State = cancel_.State = 1;
    DrawOkCancelPanel(window_.X1, window_.Y1, window_.X2, window_.Y2,
                      GetText(350, -39) + " " + GetText(757, -39), ok_, cancel_);
    // The list and arrows are placed from the window corner and the preview from both, so these
    // boxes must be set in this order before anything is drawn.
    list_ = {int16_t(window_.X1 + 8), int16_t(window_.Y1 + 32),
             int16_t(window_.X2 - 12 - kArrowWidth), int16_t(window_.Y1 + 32 + kListRows * kRowHeight)};
    const int16_t arrowHeight = int16_t(kListRows * kRowHeight / 4);
    for (int i = 0; i < 4; ++i)
      arrows_[i] = {int16_t(list_.x2 + 2), int16_t(list_.y1 + i * arrowHeight),
                    int16_t(list_.x2 + 2 + kArrowWidth), int16_t(list_.y1 + (i + 1) * arrowHeight)};
    preview_ = {list_.x1, int16_t(list_.y2 + 8), arrows_[0].x2,
                int16_t(list_.y2 + 8 + kPreviewHeight)};
    DrawArrows();
    DrawList();
    Preview();
  }

  // Line up, page up, page down, line down: one or two triangles each.
  void DrawArrows() {
    for (int i = 0; i < 4; ++i) {
      const Box& b = arrows_[i];
      SetColorMode(platform::kRop2CopyPen, kLightGrey);
      SetFillStyle(1, kLightGrey);
      DrawFilledRect(b.x1, b.y1, b.x2, b.y2);
      SetColor(kGrey);
      DrawRectOutline(b.x1, b.y1, b.x2, b.y2);
      SetColor(kBlack);
      SetFillStyle(1, kBlack);
      const int32_t cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
      const int32_t up = i < 2 ? -1 : 1;
      const int marks = (i == 1 || i == 2) ? 2 : 1;
      for (int m = 0; m < marks; ++m) {
        // The tip lies 4 pixels from the centre for a single triangle. A pair is shifted back by
        // 3, giving tips at 1 and 7, so the two together sit nearer the middle.
        const int32_t tip = cy + up * (4 + 6 * m) - (marks == 2 ? up * 3 : 0);
        const int32_t points[] = {cx - 5, tip - up * 5, cx + 5, tip - up * 5, cx, tip};
        DrawPolygon(3, points);
      }
    }
  }

  void DrawList() {
    SetColorMode(platform::kRop2CopyPen, kWhite);
    SetFillStyle(1, kWhite);
    DrawFilledRect(list_.x1, list_.y1, list_.x2, list_.y2);
    SetColor(kGrey);
    DrawRectOutline(list_.x1, list_.y1, list_.x2, list_.y2);
    // The second condition leaves the rows after the last entry blank, and with an empty catalogue
    // nothing is drawn in the box.
    for (int32_t r = 0; r < kListRows && first_ + r <= n_; ++r) {
      const int32_t entry = first_ + r;
      const int16_t y = int16_t(list_.y1 + r * kRowHeight);
      const bool inverted = entry == selected_;
      if (inverted) {
        SetFillStyle(1, kBlack);
        DrawFilledRect(list_.x1 + 1, y + 1, list_.x2 - 1, y + kRowHeight);
      }
      SetColor(inverted ? kWhite : kBlack);
      SetTransparentText(true);
      OutTextXY(list_.x1 + 4, y, FontListRow(c_.Files[size_t(entry - 1)], c_.Names[size_t(entry - 1)]));
    }
    ResetWriteMode();
  }

  // The sample in the selected font, drawn into the preview strip.
  void Preview() {
    // Glyphs are first rendered as element records into a scratch file and then replayed as screen
    // lines. The selected font becomes the loaded font, which the character functions below use
    // without being told its name.
    const Box& b = preview_;
    SetColorMode(platform::kRop2CopyPen, kWhite);
    SetFillStyle(1, kWhite);
    DrawFilledRect(b.x1, b.y1, b.x2, b.y2);
    SetColor(kGrey);
    DrawRectOutline(b.x1, b.y1, b.x2, b.y2);
    if (selected_ < 1 || selected_ > n_) return;
    std::string text = sample_.substr(0, 30);
    // The literal is split because a hex escape takes in every hex digit that follows, and the a
    // of abc or the 1 of 123 would join the code before it.
    if (text.empty()) text = "ABC\x8e" "abc\x94" "123\x81" "!&?\xe1";
    LoadFontFile(c_.Files[size_t(selected_ - 1)]);
    const float height = float(b.y2 - b.y1);
    // The strip's height stands for 18 font units: 80 pixels give about 4.44 pixels per unit, and
    // its width of 460 pixels gives 103.5 usable units.
    const float s = height / 18.0f;
    const float usable = float(b.x2 - b.x1) / height * 18.0f;
    const std::string scratch = WorkFolder + "VekAR2.TMP";
    AllocRecordBuffer(1, 1);
    int16_t h = 0;
    OpenElementFile(scratch, 2, h, 0);
    if (h != 0) {
      TGlyphPlacementRec p{};
      p.Handle = h;
      p.OriginX = 1;
      p.OriginY = 5;
      p.Scale = 1;
      p.WidthFactor = 1;
      for (char ch : text) {
        // Tests only the start of a glyph, so the last one may run past the edge; the clip set
        // before drawing cuts it off.
        if (p.OriginX > usable) break;
        const uint8_t code = uint8_t(ch);
        if (!CharDefined(code)) continue;
        p.Character = code;
        RenderGlyph(p);
        p.OriginX += CharAdvance(code) + 2.5f;
      }
      CloseFile(h);
    }
    OpenElementFile(scratch, 1, h, 0);
    IntersectClip(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1);
    SetColorMode(platform::kRop2CopyPen, 13);
    uint16_t count = 0;
    // A full block means more records may follow; a shorter one, including an empty one, ends the
    // loop.
    do {
      ReadElementRecords(h, kElementBlock, count);
      for (uint16_t i = 0; i < count; ++i) {
        const TElementRec& r = ElementBuffer[i];
        // Font y grows upwards and screen y downwards, hence the subtraction from the lower edge.
        const int32_t x = b.x1 + int32_t(r.X * s), y = b.y2 - 2 - int32_t(r.Y * s);
        if (r.Op == kOpMove) MoveToXY(x, y);
        if (r.Op == kOpDraw) LineToXY(x, y);
      }
    } while (count == kElementBlock);
    if (h != 0) CloseFile(h);
    AllocRecordBuffer(1, 0);
    SetFullViewPort();
    ResetWriteMode();
  }

  void Select(int32_t entry) {
    if (n_ == 0) return;
    // Clamping lets callers pass any target, such as selected_ - 15 from page up near the top. The
    // two tests after it scroll just far enough: entry 20 with first_ at 1 moves first_ to 6.
    selected_ = std::clamp(entry, 1, n_);
    if (selected_ < first_) first_ = selected_;
    if (selected_ >= first_ + kListRows) first_ = selected_ - kListRows + 1;
    DrawList();
    Preview();
  }

  bool Key(std::string& result) {
    const uint8_t key = ReadKey();
    if (key == kKeyEnter) {
      if (n_ > 0) result = c_.Files[size_t(selected_ - 1)];
      return true;
    }
    if (key == kKeyEscape) return true;
    // A zero byte announces an extended key, whose scan code is fetched by a second ReadKey. Other
    // keys are ignored.
    if (key != 0) return false;
    switch (ReadKey()) {
      case kScanUp: Select(selected_ - 1); break;
      case kScanDown: Select(selected_ + 1); break;
      case kScanPageUp: Select(selected_ - kListRows); break;
      case kScanPageDown: Select(selected_ + kListRows); break;
      default: break;
    }
    return false;
  }

  // One step of an arrow button; false when it cannot move.
  bool Scroll(int arrow) {
    const int32_t t = first_;
    switch (arrow) {
      case 0: if (t > 1) first_ = t - 1; break;
      case 1: if (t > 1) first_ = t < 16 ? 1 : t - 15; break;
      // A page is 15 entries, but near the end it stops at n_ - 13, the same last position that
      // line down reaches. With 40 fonts and first_ at 20 it goes to 27 instead of 35.
      case 2: if (n_ + 1 >= t + 15) first_ = n_ + 1 < t + 30 ? n_ - 13 : t + 15; break;
      default: if (n_ + 1 >= t + 15) first_ = t + 1; break;
    }
    first_ = std::max(1, first_);
    if (first_ == t) return false;
    DrawList();
    return true;
  }

  bool Click(int16_t x, int16_t y, std::string& result) {
    // Waiting for the release keeps this press from also acting on what is on screen after the
    // dialog closes.
    if (ok_.State && x > ok_.X1 && x < ok_.X2 && y > ok_.Y1 && y < ok_.Y2) {
      WaitMouseRelease();
      if (n_ > 0) result = c_.Files[size_t(selected_ - 1)];
      return true;
    }
    if (cancel_.State && x > cancel_.X1 && x < cancel_.X2 && y > cancel_.Y1 && y < cancel_.Y2) {
      WaitMouseRelease();
      return true;
    }
    for (int i = 0; i < 4; ++i) {
      if (!arrows_[i].Contains(x, y)) continue;
      // Held, the button repeats: first after 0.4 s, then every 0.05 s.
      uint32_t next = GetTicks() + kRepeatFirstMs;
      Scroll(i);
      while (GetMouseButtons() & 1) {
        PumpMessages();
        if (GetTicks() >= next) {
          Scroll(i);
          next = GetTicks() + kRepeatNextMs;
        }
      }
      return false;
    }
    if (!list_.Contains(x, y)) return false;
    const int32_t row = (y - list_.y1) / kRowHeight + first_;
    // Clicks on blank rows below the last entry select nothing.
    if (row > n_) return false;
    Select(row);
    if (WaitDoubleClick()) {
      result = c_.Files[size_t(selected_ - 1)];
      return true;
    }
    return false;
  }

  // After the first press ends, a new press within 0.4 s is a double click.
  static bool WaitDoubleClick() {
    WaitMouseRelease();
    const uint32_t until = GetTicks() + kDoubleClickMs;
    while (GetTicks() < until) {
      PumpMessages();
      if (GetMouseButtons() & 1) {
        WaitMouseRelease();
        return true;
      }
      // The key is not read here, so the loop in Run still finds it.
      if (KeyPressed()) break;
    }
    return false;
  }

  TFontCatalogue c_;
  std::string sample_;
  int32_t n_ = 0;
  int32_t first_ = 1;
  int32_t selected_ = 1;
  TWindowRec window_;
  TButtonRec ok_, cancel_;
  Box list_{}, preview_{};
  Box arrows_[4]{};
};

}  // namespace

void ChooseFont(std::string& fontFile, const std::string& sample) {
  FontChoice choice(fontFile, sample);
  fontFile = choice.Run();
}

}  // namespace zarn
