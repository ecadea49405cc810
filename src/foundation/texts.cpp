/*
 * Looks up numbered texts in a file of fixed-size records and runs modal message boxes that it
 * paints into the program's own drawing area. OpenTextFile has to run before a text can be read,
 * since the readers turn a number into a byte position in the shared TextFileVar. The public show
 * and ask functions funnel into MessageBoxWith, which picks the buttons and fills gLastBox, and
 * RunBox then lays out, paints and polls until a button index comes back. One BoxInput travels
 * through that whole path, so a close request seen while waiting for the mouse still decides the
 * box that follows.
 */
#include "foundation/texts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/yes_no_answer.h"
#include "platform/audio.h"
#include "platform/backends.h"
#include "platform/window.h"

namespace zarn {

const char* const kTextFileName = "ZARN.TX0";
TFileVar TextFileVar;
// Nonzero keeps ShowWarning, ShowWarningBuffer and ShowError from opening a box and makes
// AskYesNoTwoLines answer false. ShowMessageBox, ShowErrorText and AskYesNo do not look at it.
uint8_t SilentMode = 0;

namespace {

constexpr size_t kShortStringMax = 255;

// Cuts a text to its first 255 bytes. The two buffer-based functions bypass it for their body text
// and cut only the caption.
std::string Short(const std::string& s) {
  return s.size() > kShortStringMax ? s.substr(0, kShortStringMax) : s;
}

// A string of nothing but blanks finds no last character and is emptied entirely. Only spaces
// count, not tabs or line ends.
void TrimRightBlanks(std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts by number

void OpenTextFile() {
  Assign(TextFileVar, ProgramFolder + kTextFileName);
  // Record size 1 makes file positions plain byte offsets, which is what ReadTextAt computes.
  Reset(TextFileVar, 1, 0);
}

void CloseTextFile() {
  // The check lets this be called when the file was never opened or is already closed.
  if (TextFileVar.IsOpen()) Close(TextFileVar);
}

namespace {

// |w| characters from byte `position` of the text file; characters the file
// does not hold stay blank.
std::string ReadTextAt(int64_t position, int16_t w) {
  // Widening to 32 bits before taking the absolute value keeps w = -32768 valid, as its positive
  // counterpart does not fit in 16 bits. The cap limits a single read to kTextWidth characters.
  const int32_t count = std::min<int32_t>(std::abs(int32_t(w)), kTextWidth);
  std::string text(size_t(count), ' ');
  if (count == 0) return text;
  // The file is opened with record size 1; the buffer holds `count` records
  // of whatever size it has, so a differently opened file cannot overrun it.
  const uint32_t recordSize = std::max<uint32_t>(TextFileVar.recordSize, 1);
  std::vector<char> buffer(size_t(count) * recordSize);
  // A failed seek (a negative position) is left for the checked read to report.
  unchecked::Seek(TextFileVar, position);
  uint32_t got = 0;
  BlockRdL(TextFileVar, buffer.data(), uint32_t(count), got);
  // Copies no more than the bytes read and no more than the string holds, so a short read near the
  // end of the file leaves the blanks in place.
  std::memcpy(text.data(), buffer.data(), std::min<size_t>(got, size_t(count)));
  // The sign of w is only a switch: 39 gives a text padded to its full width, -39 the same text
  // without its trailing blanks.
  if (w < 0) TrimRightBlanks(text);
  return text;
}

}  // namespace

// The product is formed in 64 bits, so a large number cannot overflow. A negative n gives a
// negative position.
std::string GetText(int16_t n, int16_t w) { return ReadTextAt(int64_t(n) * kTextRecordSize, w); }

// The unsigned number reaches records above 32767, which GetText would take as negative. The
// positive width keeps trailing blanks.
std::string GetTextRaw(uint16_t n) { return ReadTextAt(int64_t(n) * kTextRecordSize, 39); }

std::string GetTextIndented(int16_t n, int16_t w) { return "  " + GetText(n, w); }

// ---------------------------------------------------------------------------
// Message boxes

namespace {

// The hotkeys must be capitals, because ButtonOfLetter raises the typed key before comparing. The
// first hotkey must also be the first letter of the label, since DrawButton underlines that
// letter.
struct ButtonSpec {
  int32_t id;
  const char* label;
  char hotkey;
  char hotkey2;  // a second letter (J for Ja), 0 when none
};

constexpr ButtonSpec kOkButton{kIdOk, "OK", 'O', 0};
constexpr ButtonSpec kCancelButton{kIdCancel, "Cancel", 'C', 0};
constexpr ButtonSpec kAbortButton{kIdAbort, "Abort", 'A', 0};
constexpr ButtonSpec kRetryButton{kIdRetry, "Retry", 'R', 0};
constexpr ButtonSpec kIgnoreButton{kIdIgnore, "Ignore", 'I', 0};
constexpr ButtonSpec kYesButton{kIdYes, "Yes", 'Y', 'J'};
constexpr ButtonSpec kNoButton{kIdNo, "No", 'N', 0};

// The low four bits of the flags choose the set, and the order here is both the order on screen
// and the meaning of every button index. Unknown values fall back to OK, so the list is never
// empty, which the callers rely on when they compute size() - 1.
std::vector<ButtonSpec> ButtonsOf(uint16_t flags) {
  switch (flags & 0x000F) {
    case kMbOkCancel: return {kOkButton, kCancelButton};
    case kMbAbortRetryIgnore: return {kAbortButton, kRetryButton, kIgnoreButton};
    case kMbYesNoCancel: return {kYesButton, kNoButton, kCancelButton};
    case kMbYesNo: return {kYesButton, kNoButton};
    case kMbRetryCancel: return {kRetryButton, kCancelButton};
    default: return {kOkButton};
  }
}

// Retry, Cancel and No answer false. Abort counts as true, so a caller that must tell Abort from
// Ignore has to read the answer id in the record.
bool ResultOf(int32_t id) {
  return id == kIdOk || id == kIdAbort || id == kIdIgnore || id == kIdYes;
}

// The button Escape and a close request choose: the last one that answers
// false, or the only button of an OK box.
size_t EscapeIndex(const std::vector<ButtonSpec>& buttons) {
  // Counts down with an unsigned index, testing before the decrement so that it stops after 0.
  // Yes/No/Cancel gives index 2 (Cancel), and Abort/Retry/Ignore gives 1 (Retry), because Ignore
  // answers true.
  for (size_t i = buttons.size(); i-- > 0;) {
    if (!ResultOf(buttons[i].id)) return i;
  }
  return 0;
}

// Describes the latest box only; each new box overwrites it, while shownCount keeps rising.
TMessageBoxRecord gLastBox;

// Colours of the box (0x00BBGGRR).
constexpr platform::ColourRef kFrameColour = platform::MakeRgb(64, 64, 64);
constexpr platform::ColourRef kCaptionColour = platform::MakeRgb(36, 72, 140);
constexpr platform::ColourRef kCaptionTextColour = platform::MakeRgb(255, 255, 255);
constexpr platform::ColourRef kBodyColour = platform::MakeRgb(240, 240, 240);
constexpr platform::ColourRef kTextColour = platform::MakeRgb(0, 0, 0);
constexpr platform::ColourRef kButtonFace = platform::MakeRgb(225, 225, 225);
constexpr platform::ColourRef kButtonBorder = platform::MakeRgb(160, 160, 160);
constexpr platform::ColourRef kFocusBorder = platform::MakeRgb(0, 100, 200);
constexpr platform::ColourRef kIconFill = platform::MakeRgb(255, 200, 0);
constexpr platform::ColourRef kIconEdge = platform::MakeRgb(120, 80, 0);
constexpr platform::ColourRef kIconMark = platform::MakeRgb(0, 0, 0);

// Geometry in pixels.
constexpr int32_t kCaptionHeight = 22;
constexpr int32_t kMargin = 14;
constexpr int32_t kIconSize = 32;
constexpr int32_t kLineHeight = 16;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kButtonMinWidth = 76;
constexpr int32_t kButtonGap = 8;
constexpr int32_t kMinBoxWidth = 220;
constexpr int32_t kScreenMargin = 8;
constexpr int32_t kMaxTextWidth = 520;

// All positions are client pixels, and the rectangles exclude their right and bottom edges. The
// entries of buttons match the ButtonSpec list index by index.
struct BoxLayout {
  platform::Rect box;
  int32_t iconX = 0, iconY = 0;
  int32_t textX = 0, textY = 0;
  std::vector<std::string> lines;
  std::vector<platform::Rect> buttons;
};

// Splits at CR LF, and at a lone CR or LF as well.
std::vector<std::string> SplitLines(const std::string& text) {
  // Starting with one line means an empty text still yields one empty line, and lines.back() is
  // valid from the first character on.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair, so that the pair makes one break and not an extra empty
      // line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

int32_t TextWidthOf(const std::string& s) { return TextWidthTahoma(s); }

// Breaks a line that is wider than `width` at blanks, and inside a word
// that alone is too wide.
void WrapLine(const std::string& line, int32_t width, std::vector<std::string>& out) {
  // A line that fits is passed on untouched, including its leading blanks. In a line that must be
  // wrapped, leading blanks are lost because an empty word leaves current empty.
  if (TextWidthOf(line) <= width) {
    out.push_back(line);
    return;
  }
  std::string current;
  size_t i = 0;
  while (i < line.size()) {
    size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(i, end - i);
    const std::string joined = current.empty() ? word : current + " " + word;
    if (TextWidthOf(joined) <= width) {
      current = joined;
    } else {
      if (!current.empty()) out.push_back(current);
      current.clear();
      // Reached when the word does not fit behind current. A word of normal width simply becomes
      // the start of the next line; one wider than the whole line is cut character by character.
      // The test for an empty current guarantees at least one character per line, however narrow
      // the width.
      for (char c : word) {
        if (!current.empty() && TextWidthOf(current + c) > width) {
          out.push_back(current);
          current.clear();
        }
        current.push_back(c);
      }
    }
    // Steps over the blank. After the last word, end equals the size, so i passes it and the loop
    // ends.
    i = end + 1;
  }
  if (!current.empty()) out.push_back(current);
}

// Leaves 12 pixels on each side of the label: a 60-pixel label gives 84, while a 40-pixel one is
// raised to the minimum of 76.
int32_t ButtonWidth(const ButtonSpec& b) {
  return std::max(kButtonMinWidth, TextWidthOf(b.label) + 24);
}

BoxLayout LayOut(const std::string& caption, const std::string& text,
                 const std::vector<ButtonSpec>& buttons, platform::Size client) {
  BoxLayout l;
  // The lower limits keep the later arithmetic usable in a tiny client area. For a client 800
  // wide, maxWidth is 784; the text starts 60 from the box's left edge, which would leave 710 for
  // it, and the cap brings that to 520.
  const int32_t maxWidth = std::max(client.cx - 2 * kScreenMargin, 80);
  const int32_t maxHeight = std::max(client.cy - 2 * kScreenMargin, 80);
  const int32_t textLeft = kMargin + kIconSize + kMargin;
  // Long texts wrap at a readable line length rather than across the screen.
  const int32_t maxTextWidth = std::clamp(maxWidth - textLeft - kMargin, 40, kMaxTextWidth);

  for (const std::string& line : SplitLines(text)) WrapLine(line, maxTextWidth, l.lines);
  while (l.lines.size() > 1 && l.lines.back().empty()) l.lines.pop_back();
  int32_t textWidth = 0;
  for (const std::string& line : l.lines) textWidth = std::max(textWidth, TextWidthOf(line));

  int32_t buttonsWidth = 0;
  for (const ButtonSpec& b : buttons) buttonsWidth += ButtonWidth(b) + kButtonGap;
  // Takes back the gap counted after the last button.
  buttonsWidth -= kButtonGap;

  int32_t width = std::max({kMinBoxWidth, textLeft + textWidth + kMargin,
                            buttonsWidth + 2 * kMargin, TextWidthOf(caption) + 2 * kMargin});
  // The client area wins over the content, so a long caption can be wider than the box.
  width = std::min(width, maxWidth);

  // Lines that do not fit on the screen are left out.
  const int32_t fixedHeight = kCaptionHeight + kMargin + kMargin + kButtonHeight + kMargin;
  // The fixed parts take 88 pixels. A client 600 high allows a box of 584, which leaves 496 or 31
  // lines; at least one line is always kept.
  const int32_t maxLines = std::max((maxHeight - fixedHeight) / kLineHeight, 1);
  if (int32_t(l.lines.size()) > maxLines) l.lines.resize(size_t(maxLines));
  // The text area is never lower than the icon, so one line and two lines give the same box
  // height.
  const int32_t textHeight = std::max(int32_t(l.lines.size()) * kLineHeight, kIconSize);
  const int32_t height = fixedHeight + textHeight;

  // When the box is larger than the client area, its top left corner stays visible.
  const int32_t left = std::max((client.cx - width) / 2, 0);
  const int32_t top = std::max((client.cy - height) / 2, 0);
  l.box = platform::Rect{left, top, left + width, top + height};
  l.iconX = left + kMargin;
  l.iconY = top + kCaptionHeight + kMargin;
  l.textX = left + textLeft;
  // Short texts stand beside the middle of the icon.
  l.textY = l.iconY + std::max((kIconSize - int32_t(l.lines.size()) * kLineHeight) / 2, 0);

  int32_t x = left + (width - buttonsWidth) / 2;
  const int32_t y = top + height - kMargin - kButtonHeight;
  for (const ButtonSpec& b : buttons) {
    const int32_t w = ButtonWidth(b);
    l.buttons.push_back(platform::Rect{x, y, x + w, y + kButtonHeight});
    x += w + kButtonGap;
  }
  return l;
}

// Puts the caller's drawing state back however the box leaves it.
class DeviceStateKeeper {
 public:
  // canvas_ refers to the live canvas while kept_ is a full copy of it, taken before the box
  // changes anything. The colour number and the viewport live outside the canvas and are saved
  // separately.
  DeviceStateKeeper() : canvas_(CurrentCanvas()), kept_(CurrentCanvas()) {
    colour_ = CurrentColourNumber;
    std::memcpy(viewPort_, RememberedViewPort, sizeof viewPort_);
  }
  ~DeviceStateKeeper() {
    canvas_ = kept_;
    CurrentColourNumber = colour_;
    std::memcpy(RememberedViewPort, viewPort_, sizeof viewPort_);
  }
  // A copy would restore the state a second time, possibly over later changes.
  DeviceStateKeeper(const DeviceStateKeeper&) = delete;
  DeviceStateKeeper& operator=(const DeviceStateKeeper&) = delete;

 private:
  platform::Canvas& canvas_;
  platform::Canvas kept_;
  int16_t colour_ = 0;
  int16_t viewPort_[4] = {};
};

// Whole client area, copy mode, solid pen, text from the top left.
void PrepareCanvas() {
  platform::Canvas& c = CurrentCanvas();
  c.SetOrigin(0, 0);
  c.ClearClip();
  c.pen = platform::PenRec{};
  c.brush = platform::BrushRec{};
  c.rop2 = platform::kRop2CopyPen;
  c.opaqueBackground = false;
  c.alignH = platform::AlignH::Left;
  c.alignV = platform::AlignV::Top;
}

// The rectangle excludes its right and bottom edges while the bar is given its last pixels: left
// 10 and right 20 fill columns 10 to 19.
void Fill(const platform::Rect& r, platform::ColourRef colour) {
  FillBarRGB(r.left, r.top, r.right - 1, r.bottom - 1, colour);
}

void Outline(const platform::Rect& r, platform::ColourRef colour) {
  SetPenRGB(colour);
  DrawRectOutline(r.left, r.top, r.right - 1, r.bottom - 1);
}

// The text routines place the text's top three pixels above y.
constexpr int32_t kTextOffset = 3;

// A triangle with its tip at the top centre, and two small bars on it that form the stroke and the
// dot of an exclamation mark.
void DrawWarningIcon(int32_t x, int32_t y) {
  const int32_t points[] = {x + kIconSize / 2, y + 1, x + kIconSize - 1, y + kIconSize - 3,
                            x, y + kIconSize - 3};
  SetFillRGB(kIconFill);
  SetPenRGB(kIconEdge);
  DrawPolygon(3, points);
  const int32_t mx = x + kIconSize / 2;
  FillBarRGB(mx - 1, y + 10, mx + 1, y + 20, kIconMark);
  FillBarRGB(mx - 1, y + 23, mx + 1, y + 25, kIconMark);
}

void DrawButton(const ButtonSpec& b, const platform::Rect& r, bool focused) {
  Fill(r, kButtonFace);
  Outline(r, focused ? kFocusBorder : kButtonBorder);
  if (focused) {
    // Focus shows as a border two pixels thick, the second outline lying one pixel inside the
    // first.
    Outline(platform::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kFocusBorder);
  }
  const std::string label = b.label;
  const int32_t w = TextWidthOf(label);
  const int32_t x = r.left + (r.right - r.left - w) / 2;
  const int32_t y = r.top + (kButtonHeight - 14) / 2;
  SetColorRGB(kTextColour);
  OutTextTahoma(x, y + kTextOffset, label);
  // The hotkey letter is underlined, as on the desktop's own buttons.
  const int32_t hw = TextWidthOf(label.substr(0, 1));
  SetPenRGB(kTextColour);
  DrawLine(x, y + 14, x + hw, y + 14);
}

// Repaints the complete box, so the same call serves the first display, a focus change and a
// repaint of the view behind it.
void DrawBox(const BoxLayout& l, const std::string& caption,
             const std::vector<ButtonSpec>& buttons, size_t focus) {
  PrepareCanvas();
  const platform::Rect& b = l.box;
  Fill(b, kBodyColour);
  Fill(platform::Rect{b.left, b.top, b.right, b.top + kCaptionHeight}, kCaptionColour);
  Outline(b, kFrameColour);
  // A caption wider than the box is cut at the box's edge.
  CurrentCanvas().SetClip(platform::Rect{b.left + 1, b.top + 1, b.right - 1, b.top + kCaptionHeight});
  SetColorRGB(kCaptionTextColour);
  OutTextTahomaBold(b.left + 8, b.top + (kCaptionHeight - 14) / 2 + kTextOffset, caption);
  // The clip must go before the body is drawn, or the icon, lines and buttons would be cut to the
  // caption strip.
  CurrentCanvas().ClearClip();
  DrawWarningIcon(l.iconX, l.iconY);
  SetColorRGB(kTextColour);
  for (size_t i = 0; i < l.lines.size(); ++i) {
    OutTextTahoma(l.textX, l.textY + int32_t(i) * kLineHeight + kTextOffset, l.lines[i]);
  }
  for (size_t i = 0; i < buttons.size(); ++i) DrawButton(buttons[i], l.buttons[i], i == focus);
}

// What arrives while a box waits. Keys go to the key queue through the
// window procedure as usual; clicks and close requests are taken here.
struct BoxInput {
  struct Click {
    bool down;
    int32_t x, y;
  };
  std::vector<Click> clicks;
  bool closeRequested = false;
  bool repainted = false;
  // Left with Escape, by a close request or for want of a window: no button
  // was chosen.
  bool left = false;
};

// Empties the message queue and returns without waiting for more; the callers loop around it.
void PumpBoxMessages(BoxInput& in) {
  platform::Message m;
  while (platform::PeekMessageRemove(m, MainWindow)) {
    if (m.message == platform::kMsgQuit) platform::ExitProgram(255);
    const uint32_t msg = m.message & 0xFFFF;
    if (msg == platform::kMsgClose) {
      // The close hook would end the program under the box; the box answers
      // first and passes the request on afterwards.
      in.closeRequested = true;
      continue;
    }
    if (msg == platform::kMsgLeftDown || msg == platform::kMsgLeftUp) {
      // The low word holds x and the high word y. The signed 16-bit step keeps positions left of
      // or above the client area negative, so 0xFFFF becomes -1 and not 65535.
      const uint32_t lp = uint32_t(m.lParam);
      in.clicks.push_back(BoxInput::Click{msg == platform::kMsgLeftDown,
                                          int32_t(int16_t(uint16_t(lp))),
                                          int32_t(int16_t(uint16_t(lp >> 16)))});
    }
    // Only notes the paint. The dispatch below lets the window handle it, and RunBox draws the box
    // on top once the queue is empty.
    if (msg == platform::kMsgPaint) in.repainted = true;
    platform::TranslateKeyMessage(m);
    platform::DispatchToWindow(m);
  }
}

// Takes a key without pumping, so that no close request slips past the box.
uint8_t TakeKey() {
  // The queue must not be empty here; callers test KeyCount first. The remaining keys move down
  // one place.
  const uint8_t k = KeyQueue[0];
  for (int i = 1; i < KeyCount; ++i) KeyQueue[i - 1] = KeyQueue[i];
  --KeyCount;
  return k;
}

// Waits until no mouse button is held, then forgets the clicks gathered meanwhile, so that the
// click which led to the box cannot act on it. A close request ends the wait early and stays set
// in the input.
void WaitForButtonsReleased(BoxInput& in) {
  if (MainWindow == 0) return;
  for (;;) {
    PumpBoxMessages(in);
    UpdateMouseButtons();
    if (MouseButtonState == 0 || in.closeRequested) break;
  }
  in.clicks.clear();
}

// Gives -1 outside all buttons. The right and bottom edges are excluded, matching what Fill
// paints.
int32_t HitButton(const BoxLayout& l, int32_t x, int32_t y) {
  for (size_t i = 0; i < l.buttons.size(); ++i) {
    const platform::Rect& r = l.buttons[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int32_t(i);
  }
  return -1;
}

// Letters work in either case, so j and J both choose Yes. Any other key gives -1, which leaves
// the box waiting.
int32_t ButtonOfLetter(const std::vector<ButtonSpec>& buttons, uint8_t key) {
  const char c = char(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (c == buttons[i].hotkey || (buttons[i].hotkey2 != 0 && c == buttons[i].hotkey2)) {
      return int32_t(i);
    }
  }
  return -1;
}

constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeySpace = 32;
// Arrow keys arrive as two entries in the key queue, a 0 and then one of these scan codes.
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;

// Runs one box and gives the index of the chosen button.
size_t RunBox(const std::string& caption, const std::string& text,
              const std::vector<ButtonSpec>& buttons, size_t defaultIndex, BoxInput& in) {
  const size_t escape = EscapeIndex(buttons);
  // The close request came before the box was drawn, so nothing is painted and the escape button
  // answers at once.
  if (in.closeRequested) {
    in.left = true;
    return escape;
  }

  DeviceStateKeeper keep;
  PrepareCanvas();
  const BoxLayout layout = LayOut(caption, text, buttons, platform::ClientSize());
  gLastBox.box = layout.box;
  gLastBox.buttons = layout.buttons;
  const platform::Rect& b = layout.box;
  // The pixels under the box must be saved before DrawBox covers them. The bitmap belongs to this
  // function until the paste at the end frees it.
  BitmapHandle under = CopyScreenToBitmap(b.left, b.top, b.right - 1, b.bottom - 1);
  size_t focus = defaultIndex;
  DrawBox(layout, caption, buttons, focus);
  platform::PresentFrame(true);

  int32_t chosen = -1;
  int32_t pressed = -1;
  while (chosen < 0) {
    PumpBoxMessages(in);
    if (in.closeRequested) {
      chosen = int32_t(escape);
      in.left = true;
      break;
    }
    if (in.repainted) {
      in.repainted = false;
      // A full repaint drew the view over the box: what lies under the box
      // now is the new view, so it is kept instead of the old one.
      if (ViewType < 254 && RepaintHook) {
        PrepareCanvas();
        // The earlier copy is released before the handle is overwritten.
        FreeBitmap(under);
        under = CopyScreenToBitmap(b.left, b.top, b.right - 1, b.bottom - 1);
      }
      DrawBox(layout, caption, buttons, focus);
    }
    for (const BoxInput::Click& c : in.clicks) {
      const int32_t hit = HitButton(layout, c.x, c.y);
      if (c.down) {
        // Remembers the button under the press, or -1 outside. A choice needs press and release on
        // the same button, so sliding off before letting go cancels it.
        pressed = hit;
      } else if (pressed >= 0 && hit == pressed) {
        chosen = hit;
        break;
      } else {
        pressed = -1;
      }
    }
    in.clicks.clear();
    // Collects the effect of all waiting keys, so several moves cost one redraw. Tab followed by
    // Enter in one batch chooses the newly focused button, not the one still shown.
    size_t newFocus = focus;
    while (chosen < 0 && KeyCount > 0) {
      const uint8_t k = TakeKey();
      if (k == 0) {
        // TakeKey may not run on an empty queue, so the scan code is fetched only if one is there.
        if (KeyCount == 0) break;
        const uint8_t scan = TakeKey();
        // Adding the size before subtracting keeps the unsigned index from wrapping: from focus 0
        // of three buttons, (0 + 3 - 1) % 3 gives 2.
        if (scan == kScanLeft) newFocus = (newFocus + buttons.size() - 1) % buttons.size();
        if (scan == kScanRight) newFocus = (newFocus + 1) % buttons.size();
      } else if (k == kKeyEnter || k == kKeySpace) {
        chosen = int32_t(newFocus);
      } else if (k == kKeyEscape) {
        chosen = int32_t(escape);
        // The index alone cannot tell Escape from a click on No; this flag does.
        in.left = true;
      } else if (k == kKeyTab) {
        newFocus = (newFocus + 1) % buttons.size();
      } else {
        chosen = ButtonOfLetter(buttons, k);
      }
    }
    if (chosen < 0 && newFocus != focus) {
      focus = newFocus;
      DrawBox(layout, caption, buttons, focus);
      platform::PresentFrame(true);
    }
  }

  // Messages handled during the wait may have changed the origin or clip, and the saved pixels
  // must land at client coordinates. The caller's own state returns only afterwards, when keep is
  // destroyed.
  PrepareCanvas();
  PasteBitmapAndFree(b.left, b.top, under);
  platform::PresentFrame(true);
  return size_t(chosen);
}

bool MessageBoxWith(const std::string& caption, const std::string& text, uint16_t flags,
                    BoxInput& in) {
  const uint16_t shownFlags = uint16_t(flags | kMbIconWarning | kMbSystemModal);
  const std::vector<ButtonSpec> buttons = ButtonsOf(shownFlags);
  // Bits 8 and 9 number the default button from 0. A number beyond the last button is lowered to
  // it: 0x200 asks for index 2, which becomes 1 in a Yes/No box.
  const size_t defaultIndex =
      std::min<size_t>((shownFlags >> 8) & 0x3, buttons.size() - 1);

  gLastBox.caption = caption;
  gLastBox.text = text;
  gLastBox.flags = shownFlags;
  // Clears the geometry of the previous box, so the record shows an empty rectangle when this one
  // is never painted.
  gLastBox.box = platform::Rect{};
  gLastBox.buttons.clear();
  ++gLastBox.shownCount;

  size_t chosen = 0;
  if (MainWindow == 0 || DrawingState != 2) {
    // No window to show it in: the message goes to the error stream and the
    // box answers as Escape would, so nothing waits for an answer that
    // cannot come.
    std::string line = caption + ": " + text;
    // The conversion works on a separate string, so the record keeps the text as the caller passed
    // it.
    OemToAnsiStr(line);
    std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(line).c_str());
    chosen = EscapeIndex(buttons);
    in.left = true;
  } else {
    chosen = RunBox(caption, text, buttons, defaultIndex, in);
    // Posted only after the box is gone, so the window's usual close handling now gets the request
    // that the pump held back.
    if (in.closeRequested) platform::PostMessageTo(MainWindow, platform::kMsgClose, 0, 0);
  }
  gLastBox.answer = buttons[chosen].id;
  gLastBox.result = ResultOf(buttons[chosen].id);
  return gLastBox.result;
}

}  // namespace

// Refers to the live record, which the next box changes; copy it to keep it.
const TMessageBoxRecord& LastMessageBox() { return gLastBox; }

bool ShowMessageBox(const std::string& caption, const std::string& text, uint16_t flags) {
  BoxInput in;
  return MessageBoxWith(Short(caption), Short(text), flags, in);
}

// A null text shows an empty body. The length is bounded by the buffer size even without a
// terminator, and the body is not cut to 255 bytes.
bool ShowMessageBoxLong(const std::string& caption, const char* text, uint16_t flags) {
  const std::string body = text == nullptr ? std::string()
                                           : std::string(text, strnlen(text, kTextBufferSize - 1));
  BoxInput in;
  return MessageBoxWith(Short(caption), body, flags, in);
}

TYesNoAnswer AskYesNoOrLeave(const std::string& text) {
  BoxInput in;
  WaitForButtonsReleased(in);
  const bool yes =
      MessageBoxWith(Short(GetProductName()), Short(text), kMbIconWarning | kMbYesNo, in);
  // Must be tested before the answer, because leaving also yields false and would otherwise look
  // like a deliberate No. Without a window the result is kLeft too.
  if (in.left) return TYesNoAnswer::kLeft;
  return yes ? TYesNoAnswer::kYes : TYesNoAnswer::kNo;
}

// A close request or Escape counts as No here.
bool AskYesNo(const std::string& text) { return AskYesNoOrLeave(text) == TYesNoAnswer::kYes; }

// The answer is both stored and returned. The negative width drops the blanks that pad the text in
// the file.
bool AskYesNoText(int16_t n, bool& answer) {
  answer = AskYesNo(GetText(n, -39));
  return answer;
}

void AskYesNoTwoLines(const std::string& first, const std::string& second, bool& answer) {
  if (SilentMode != 0) {
    answer = false;
    return;
  }
  // The 255-byte limit applies to both lines together with the break, so a long first line
  // shortens or removes the second.
  answer = AskYesNo(first + "\r\n" + second);
}

void ShowWarning(const std::string& text) {
  if (SilentMode != 0) return;
  BoxInput in;
  WaitForButtonsReleased(in);
  MessageBoxWith(Short(GetProductName()), Short(text), kMbIconWarning | kMbOk, in);
}

void AppendToTextBuffer(char (&buffer)[kTextBufferSize], int16_t& length, const std::string& s) {
  // One byte is reserved for the terminator. A length outside the buffer is pulled into range
  // first, at most 255 bytes are added per call, and what does not fit is dropped without notice.
  const int32_t limit = int32_t(kTextBufferSize) - 1;
  int32_t len = std::clamp<int32_t>(length, 0, limit);
  int32_t add = int32_t(std::min(s.size(), kShortStringMax));
  if (len + add >= int32_t(kTextBufferSize)) add = limit - len;
  if (add > 0) {
    std::memcpy(buffer + len, s.data(), size_t(add));
    len += add;
  }
  buffer[len] = '\0';
  length = int16_t(len);
}

void ShowWarningBuffer(const char (&buffer)[kTextBufferSize]) {
  if (SilentMode != 0) return;
  BoxInput in;
  WaitForButtonsReleased(in);
  const std::string body(buffer, strnlen(buffer, kTextBufferSize - 1));
  MessageBoxWith(Short(GetProductName()), body, kMbIconWarning | kMbOk, in);
}

std::string ErrorText(uint16_t n) {
  std::string text;
  // Numbers up to 10000 are text numbers and fit the signed parameter. Above that, the excess is a
  // file error code padded to three places: 10005 gives " File-Error IOResult=  5".
  if (n <= 10000) {
    text = GetText(int16_t(n), -39);
  } else {
    std::string number = std::to_string(n - 10000);
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    text = " File-Error IOResult=" + number;
  }
  if (text.size() > size_t(kTextWidth)) text.resize(size_t(kTextWidth));
  return text;
}

void ShowError(uint16_t n) {
  if (SilentMode != 0) return;
  ShowMessageBox("Error", ErrorText(n), kMbIconWarning | kMbOk);
}

// Unlike ShowError, this one appears in silent mode as well.
void ShowErrorText(const std::string& text) {
  ShowMessageBox("Error", text, kMbIconWarning | kMbOk);
}

void BeepByKind(int16_t kind) {
  // 2 to 6 name the desktop's sounds; every other kind is the plain beep.
  platform::Beep(kind >= 2 && kind <= 6 ? kind : 0);
}

}  // namespace zarn
