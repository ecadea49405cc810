/*
 * Edits one line of text in place until a key, a mouse button, the wheel or a change of view gives
 * an exit code. EditField makes a FieldEditor that works directly on the caller's text and exit
 * byte. Its Run loop hands each key to HandleKey, which sorts it into characters, control keys and
 * extended keys, and then redraws the box. Since the text changes as it is typed, kExitCancel does
 * not bring the old text back: a caller that wants it must keep a copy.
 */
#include "ui/line_editor.h"

#include <algorithm>

#include "foundation/clipboard_transfer.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {
namespace {

// Text beyond this is cut off when editing starts and after a paste, even before the field's own
// length is looked at.
constexpr size_t kMaxTextLength = 255;

// The WheelEndsFields alive.
int WheelEndingScopes = 0;

// Scan codes of the extended keys the editor knows.
constexpr uint8_t kScanAltE = 18;
constexpr uint8_t kScanAltR = 19;
// F1 to F8 are consecutive, so scan - 51 turns 59..66 into the exit codes 8..15.
constexpr uint8_t kScanF1 = 59;
constexpr uint8_t kScanF8 = 66;
constexpr uint8_t kScanF9 = 67;
constexpr uint8_t kScanF10 = 68;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPageUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPageDown = 81;
constexpr uint8_t kScanDel = 83;
constexpr uint8_t kScanCtrlHome = 254;
constexpr uint8_t kScanCtrlEnd = 255;

// Alt+letter in a plain text field: the symbol character it inserts (scan
// codes of the US layout; the cell writer draws the codes as symbols).
struct SymbolKey {
  uint8_t scan;
  uint8_t symbol;
};
constexpr SymbolKey kSymbolKeys[] = {
    {20, 31}, {21, 27}, {22, 22}, {25, 4},  {31, 19}, {33, 219}, {34, 24},
    {35, 30}, {37, 25}, {44, 8},  {45, 26}, {47, 29}, {49, 15},
};

// The key after a 0 in the queue; 0 (no known key) should it be missing.
uint8_t ReadScanCode() { return KeyPressed() ? ReadKey() : 0; }

// The letters a to z lie at a fixed distance from their capitals, the DOS umlauts do not (129 to
// 154, but 132 to 142), so these are listed one by one.
uint8_t UpperCaseKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 'A');
  switch (c) {
    case 129: return 154;  // u umlaut
    case 132: return 142;  // a umlaut
    case 148: return 153;  // o umlaut
    default: return c;
  }
}

bool IsNumberStart(uint8_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// One field being edited.
class FieldEditor {
 public:
  // A length of 0 or less becomes 1 and one above 255 becomes 255. text and exit are held as
  // references and must outlive the editor.
  FieldEditor(int16_t column, int16_t row, int16_t maxLength, uint8_t kind, std::string& text,
              int16_t background, int16_t textColour, uint8_t& exit)
      : column_(column),
        row_(row),
        max_(std::clamp<int16_t>(maxLength, 1, int16_t(kMaxTextLength))),
        kind_(kind),
        text_(text),
        background_(background),
        textColour_(textColour),
        exit_(exit) {}

  void Run() {
    exit_ = kExitNone;
    if (text_.size() > kMaxTextLength) text_.resize(kMaxTextLength);
    cursor_ = Length() + 1;
    // From kFieldNumber on, the first key may replace the text, provided it can start a number.
    firstKey_ = kind_ >= kFieldNumber;
    // The click that opened the field may still be held; without this wait the loop would take it
    // for an exit at once.
    WaitMouseRelease();
    HideCursor();
    Redraw();
    while (exit_ == kExitNone) {
      const uint8_t buttons = PollMouseButtons();
      if (buttons > 0) {
        // A value of 1 gives kExitF2, 2 and 3 give kExitAccept, and anything from 4 up cancels,
        // even when lower bits are set too.
        exit_ = buttons == 1 ? kExitF2 : buttons >= 4 ? kExitCancel : kExitAccept;
        break;
      }
      if (WheelEndingScopes > 0 && WheelDelta != 0) {
        exit_ = kExitWheel;
        break;
      }
      if (KeyPressed()) {
        HandleKey(ReadKey());
        // Any key ends the first-key rule, even a cursor key: Home followed by 7 inserts the 7,
        // while 7 pressed at once replaces the text.
        firstKey_ = false;
        if (exit_ != kExitNone) break;
        Redraw();
      } else {
        // Sleeping only without a waiting key lets queued keys pass without delay, while an idle
        // field does not keep the processor busy.
        platform::SleepMs(1);
      }
      BlinkEditCursor(CursorColumn(), row_, cursor_, max_);
      if (ViewInterrupt != 0) exit_ = kExitCancel;
    }
    // Leaving: the cursor goes with the refilled box.
    FillBox();
    DrawText();
    CursorShown = 0;
  }

 private:
  int16_t Length() const { return int16_t(text_.size()); }
  int16_t CursorColumn() const { return int16_t(column_ + cursor_); }

  // Covers max_ cells of 8 pixels and the lower 12 lines of the text row: column 10, row 2 and
  // length 5 fill x 80 to 119 and y 36 to 47.
  void FillBox() {
    const int32_t x1 = 8 * int32_t(column_);
    const int32_t x2 = 8 * (int32_t(column_) + max_) - 1;
    const int32_t y1 = 16 * int32_t(row_) + 4;
    const int32_t y2 = 16 * int32_t(row_) + 15;
    if (background_ == kPanelFillColourNumber) {
      FillBarRGB(x1, y1, x2, y2, PanelColour);
      return;
    }
    // Without a pen, so that a dashed or wide pen of earlier drawing cannot show.
    SetFillStyle(1, background_);
    platform::Canvas& canvas = CurrentCanvas();
    // The canvas serves other drawing as well, so its pen style is put back once the box is
    // filled.
    const platform::PenStyle keep = canvas.pen.style;
    canvas.pen.style = platform::PenStyle::Null;
    DrawFilledRect(x1, y1, x2, y2);
    canvas.pen.style = keep;
  }

  void DrawText() {
    // Masking concerns the display alone; text_ keeps the real characters.
    const std::string shown = kind_ == kFieldPassword ? std::string(text_.size(), '*') : text_;
    WriteTextCell(column_, row_, shown, false, textColour_, background_);
    ResetWriteMode();
  }

  // Box, text and the cursor at its place, shown afresh.
  void Redraw() {
    FillBox();
    DrawText();
    DrawEditCursor(CursorColumn(), row_, cursor_, max_);
    // The cursor has just been drawn whatever its blink phase was, so the flag and the time stamp
    // are set to match.
    CursorShown = 1;
    BlinkStamp = CurrentHundredths();
  }

  // cursor_ is one more than the index it stands at: "AB" with cursor_ 2 and an x gives "AxB" and
  // cursor_ 3. Callers check HasRoom first.
  void Insert(uint8_t c) {
    text_.insert(text_.begin() + (cursor_ - 1), char(c));
    ++cursor_;
  }

  bool HasRoom() const { return Length() < max_; }

  // The key is translated before it is sorted, so in kinds 2 to 4 a comma pressed first already
  // counts as a point and replaces the text.
  void HandleKey(uint8_t key) {
    if (kind_ == kFieldUpper || kind_ == kFieldPassword) key = UpperCaseKey(key);
    if (key == ',' && kind_ >= kFieldNumber && kind_ <= kFieldNumberDel) key = '.';
    if (key >= 32) {
      HandleCharacter(key);
    } else if (key == 0) {
      HandleExtendedKey(ReadScanCode());
    } else {
      HandleControlKey(key);
    }
  }

  void HandleCharacter(uint8_t c) {
    // A one-cell field takes each character as its new content, so nothing has to be deleted
    // first. In a longer number field a first key 7 turns "12.5" into "7", while a letter is
    // inserted.
    if (max_ == 1 || (firstKey_ && IsNumberStart(c))) {
      text_.assign(1, char(c));
      cursor_ = 2;
    } else if (HasRoom()) {
      Insert(c);
    } else {
      Beep();
    }
  }

  // The first switch serves all field kinds. Keys it does not know fall through to the second,
  // which is reached by plain text fields alone.
  void HandleControlKey(uint8_t key) {
    switch (key) {
      case 13:
      case 9:
        exit_ = kExitAccept;
        return;
      case 27:
        exit_ = kExitCancel;
        return;
      case 8:  // Backspace
        if (cursor_ > 1) {
          // cursor_ moves first, so that it names the character to delete: in "ABC" cursor_ 3
          // becomes 2, and index 1, the B, goes.
          --cursor_;
          text_.erase(size_t(cursor_ - 1), 1);
        }
        return;
      case 1:  // Ctrl+A: cut the whole text
        CopyTextToClipboard(text_);
        text_.clear();
        cursor_ = 1;
        return;
      case 3:  // Ctrl+C
        CopyTextToClipboard(text_);
        return;
      case 22:  // Ctrl+V: appended behind the text, cut to the field
        PasteClipboard();
        return;
      case 25:  // Ctrl+Y
        text_.clear();
        cursor_ = 1;
        // Other kinds are emptied too but stay open for new input.
        if (kind_ == kFieldText) exit_ = kExitCtrlY;
        return;
      default:
        break;
    }
    if (kind_ != kFieldText) return;
    switch (key) {
      case 2:  // Ctrl+B reports where the cursor stands
        // The cap keeps the sum within a byte: position 4 gives 159, and from position 100 on the
        // code is 255. Without it position 101 would wrap to 0, which is kExitNone, and the field
        // would go on.
        exit_ = uint8_t(std::min(255, kExitCtrlBBase + int32_t(cursor_)));
        break;
      case 5:
        exit_ = kExitCtrlE;
        break;
      case 12:
        exit_ = kExitCtrlL;
        break;
      case 19:
        exit_ = kExitCtrlS;
        break;
      case 11:
        ReadCtrlKLetter();
        break;
      default:
        break;
    }
  }

  // With max_ 5, the text "abc" and the clipboard "defg" first give "abcdefg" with cursor_ 8; as
  // that exceeds 5, the text becomes "abcde" and cursor_ 6, the place behind the last cell.
  void PasteClipboard() {
    std::string clip;
    GetClipboardText(clip);
    text_ += clip;
    if (text_.size() > kMaxTextLength) text_.resize(kMaxTextLength);
    cursor_ = int16_t(Length() + 1);
    if (cursor_ > max_) {
      if (Length() > max_) text_.resize(size_t(max_));
      cursor_ = int16_t(max_ + 1);
    }
  }

  // Ctrl+K takes one more key: a letter or Ctrl+letter names the exit. A
  // mouse button while waiting gives up, so that the button still ends the field.
  void ReadCtrlKLetter() {
    while (!KeyPressed()) {
      if (PollMouseButtons() != 0) return;
      platform::SleepMs(1);
    }
    const uint8_t k = ReadKey();
    // The three forms of a letter give the same code: A is 1 + 18, 65 - 46 or 97 - 78, each 19,
    // and Z comes to 44.
    if (k >= 1 && k <= 26) {
      exit_ = uint8_t(18 + k);
    } else if (k >= 'A' && k <= 'Z') {
      exit_ = uint8_t(k - 46);
    } else if (k >= 'a' && k <= 'z') {
      exit_ = uint8_t(k - 78);
    } else if (k == 0) {
      ReadScanCode();  // an extended key names nothing; its scan code goes too
    }
  }

  void HandleExtendedKey(uint8_t scan) {
    switch (scan) {
      case kScanAltE:
        exit_ = kExitAltE;
        return;
      case kScanAltR:
        if (kind_ >= kFieldNumber) RunCalculator();
        return;
      case kScanHome:
        cursor_ = 1;
        return;
      case kScanEnd:
        cursor_ = int16_t(Length() + 1);
        return;
      case kScanUp:
        exit_ = kExitUp;
        return;
      case kScanPageUp:
        exit_ = kExitPageUp;
        return;
      case kScanDown:
        exit_ = kExitDown;
        return;
      case kScanPageDown:
        exit_ = kExitPageDown;
        return;
      case kScanLeft:
        // Ctrl is tested first, so Ctrl+Left leaves the field in every kind. Without Ctrl, kind 3
        // leaves with its own code and the others move the cursor, which stops before the first
        // character.
        if (!IsCtrlUp()) {
          exit_ = kExitCtrlLeft;
        } else if (kind_ == kFieldNumberArrows) {
          exit_ = kExitLeft;
        } else if (cursor_ > 1) {
          --cursor_;
        }
        return;
      case kScanRight:
        if (!IsCtrlUp()) {
          exit_ = kExitCtrlRight;
        } else if (kind_ == kFieldNumberArrows) {
          exit_ = kExitRight;
        } else if (cursor_ - 1 < Length()) {
          ++cursor_;
        }
        return;
      case kScanDel:
        // Kinds 3 and 4 leave Del to the caller; the others remove the character at the cursor,
        // and behind the text nothing happens.
        if (kind_ == kFieldNumberArrows || kind_ == kFieldNumberDel) {
          exit_ = kExitDel;
        } else if (cursor_ <= Length()) {
          text_.erase(size_t(cursor_ - 1), 1);
        }
        return;
      case kScanCtrlHome:
        exit_ = kExitCtrlHome;
        return;
      case kScanCtrlEnd:
        exit_ = kExitCtrlEnd;
        return;
      case kScanF9:
        if (HelpHook) HelpHook();
        return;
      case kScanF10:
        exit_ = kExitF10;
        return;
      default:
        break;
    }
    if (scan >= kScanF1 && scan <= kScanF8) {
      exit_ = uint8_t(scan - 51);
      return;
    }
    // Symbols need room just as typed characters do, but a full field ignores them without a beep.
    if (kind_ != kFieldText || !HasRoom()) return;
    const uint8_t symbol = AltSymbolCharacter(scan);
    if (symbol != 0) Insert(symbol);
  }

  // Without a hook, or with an empty result, the text stays as it is. A result that fits replaces
  // the whole text, wherever the cursor stood.
  void RunCalculator() {
    if (!CalculatorHook) return;
    std::string result;
    CalculatorHook(result);
    if (result.empty()) return;
    // A result the field cannot hold is refused as an out-of-range entry
    // is: with the signal, the text unchanged.
    if (!FitCalculatorResult(result, size_t(std::max<int16_t>(max_, 0)))) {
      Beep();
      return;
    }
    text_ = result;
    cursor_ = int16_t(Length() + 1);
  }

  const int16_t column_;
  const int16_t row_;
  const int16_t max_;
  const uint8_t kind_;
  std::string& text_;
  const int16_t background_;
  const int16_t textColour_;
  uint8_t& exit_;
  int16_t cursor_ = 1;  // 1 = before the first character
  bool firstKey_ = false;
};

}  // namespace

uint8_t AltSymbolCharacter(uint8_t scan) {
  for (const SymbolKey& s : kSymbolKeys)
    if (s.scan == scan) return s.symbol;
  return 0;
}

// To be called right after a 0 was read, because it takes the next key from the queue whatever
// that is. The codes match those of HandleExtendedKey, so a change to one belongs in the other
// too.
void ReadFunctionKey(uint8_t& exit) {
  const uint8_t scan = ReadScanCode();
  if (scan >= kScanF1 && scan <= kScanF8) {
    exit = uint8_t(scan - 51);
    return;
  }
  switch (scan) {
    case kScanF10: exit = kExitF10; break;
    case kScanUp: exit = kExitUp; break;
    case kScanPageUp: exit = kExitPageUp; break;
    case kScanDown: exit = kExitDown; break;
    case kScanPageDown: exit = kExitPageDown; break;
    case kScanF9:
      if (HelpHook) HelpHook();
      break;
    default: break;
  }
}

// A counter and not a flag: when one scope ends inside another, 2 goes to 1 and the wheel still
// ends fields.
WheelEndsFields::WheelEndsFields() { ++WheelEndingScopes; }
WheelEndsFields::~WheelEndsFields() { --WheelEndingScopes; }

void EditField(int16_t column, int16_t row, int16_t maxLength, uint8_t kind, std::string& text,
               int16_t background, int16_t textColour, uint8_t& exit) {
  // The editor lives for this one call, so neither cursor position nor first-key state carries
  // over to the next field.
  FieldEditor(column, row, maxLength, kind, text, background, textColour, exit).Run();
}

}  // namespace zarn
