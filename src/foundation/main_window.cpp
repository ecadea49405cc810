/*
 * Turns window messages into state that callers poll: a queue of key bytes, the mouse buttons and
 * position, and the summed wheel turns. MainWindowProc fills this state while PumpMessages
 * dispatches; PollMouse, KeyPressed and ReadKey pump first and read afterwards, so calling them
 * can also run a repaint or the close hook. A key is queued as one character byte, or as 0
 * followed by a code. PaintMainWindow calls the paint hooks only while ViewType is below 254,
 * which its starting value is not.
 */
#include "foundation/main_window.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/platform_helpers.h"
#include "foundation/work_poll.h"
#include "platform/audio.h"
#include "platform/backends.h"
#include "platform/clock.h"

namespace zarn {

platform::WindowHandle MainWindow = 0;
const char* const MainWindowClassName = "Zarn";
uint8_t ViewType = 254;
uint8_t ViewInterrupt = 0;
uint32_t MainWindowPaintCount = 0;
int16_t CommandCode = 0;
uint8_t CodePageConversion = 1;
int16_t ProductLine = 0;

std::function<void()> PrePaintHook;
std::function<void()> RepaintHook;
std::function<void()> CloseHook;

// Only the first KeyCount entries count; KeyShifted must move in step with them.
uint8_t KeyQueue[kKeyQueueSize] = {};
// Whether Shift was held when each queued key arrived.
uint8_t KeyShifted[kKeyQueueSize] = {};
int16_t KeyCount = 0;

uint8_t MouseButtonState = 0;
uint8_t MouseKeyFlags = 0;
uint8_t ShiftKeyHeld = 0;
uint8_t LastKeyShifted = 0;
int16_t MouseX = 0;
int16_t MouseY = 0;
int16_t WheelDelta = 0;

namespace {

// Windows ANSI and DOS code of the characters the program converts, in table order.
struct CodePair {
  uint8_t ansi, oem;
};
constexpr CodePair kCodePairs[] = {
    {176, 248}, {177, 241}, {178, 253}, {182, 227}, {196, 142}, {214, 153},
    {220, 154}, {223, 225}, {228, 132}, {246, 148}, {252, 129},
};

// Scan codes of Alt with the letters A..Z.
constexpr uint8_t kAltLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The window styles of the class and the window, kept for completeness of the
// creation record; the platform window has one fixed look.
constexpr uint32_t kOverlappedWindowStyle = 0x00CF0000;

}  // namespace

// Bytes outside the table pass unchanged, so 228 and 132 both give 132 and the way back cannot
// tell them apart. As the pairs stand, no result equals the ansi code of a later pair; an added
// pair could start such a chain.
uint8_t AnsiToOemChar(uint8_t c) {
  // Applied from the first pair to the last, so a converted character may convert again.
  for (const CodePair& p : kCodePairs) {
    if (c == p.ansi) c = p.oem;
  }
  return c;
}

uint8_t OemToAnsiChar(uint8_t c) {
  // The switch governs this direction only; typed characters are converted in any case.
  if (CodePageConversion == 0) return c;
  // Runs backwards, so a chain made by AnsiToOemChar would be undone in reverse order.
  for (int i = int(std::size(kCodePairs)) - 1; i >= 0; --i) {
    if (c == kCodePairs[i].oem) c = kCodePairs[i].ansi;
  }
  return c;
}

void CreateMainWindow(uint32_t extraStyle, int16_t showMode) {
  // While this is 0, PaintMainWindow returns at once, so a paint message that comes while the
  // window is being opened draws nothing.
  DrawingState = 0;
  // The class carries the icon of the product line (a library picture named
  // like the product); without that picture the window has none.
  const platform::Surface* icon = FindNamedBitmap(false, GetProductName());
  if (!platform::RegisterWindowClass(MainWindowClassName, &MainWindowProc, icon)) {
    platform::ExitProgram(1);
  }
  (void)(kOverlappedWindowStyle | extraStyle);
  platform::ShowMode mode = showMode == 1   ? platform::kShowHidden
                            : showMode == 2 ? platform::kShowNormal
                                            : platform::kShowMaximised;
  MainWindow = platform::OpenTopWindow(MainWindowClassName, "", 800, 600, mode);
  if (MainWindow == 0) platform::ExitProgram(2);
  // Scripted typing waits until the keys typed so far have been read.
  platform::SetTypedKeysProbe([] { return KeyCount == 0; });
  AllocatePalette(PaletteSize + 1);
  CurrentColourNumber = 0;
  MouseButtonState = 0;
  PaintMainWindow();
}

// Drawing and palette are ended while the window still exists. This way out gives exit code 0,
// whereas a quit message met in PumpMessages gives 255.
void CloseMainWindow() {
  EndDrawing();
  FreePalette();
  platform::DestroyTopWindow(MainWindow);
  MainWindow = 0;
  platform::ExitProgram(0);
}

void PaintMainWindow() {
  platform::Rect update;
  if (DrawingState == 0 || !platform::GetUpdateRect(update)) return;
  ++MainWindowPaintCount;
  const bool hooks = ViewType < 254;
  // Runs before BeginPaint and before the canvas is swapped, so the hook still works with the
  // ordinary canvas.
  if (hooks && PrePaintHook) PrePaintHook();
  platform::BeginPaint();
  if (hooks) {
    platform::Canvas paint(&platform::Framebuffer());
    paint.pen = CurrentCanvas().pen;
    paint.brush = CurrentCanvas().brush;
    paint.font = CurrentCanvas().font;
    paint.palette = CurrentCanvas().palette;
    paint.textColour = CurrentCanvas().textColour;
    // The temporary canvas lives only in this block, so the previous one must be current again
    // before the block ends, or the current canvas would be a dead object.
    platform::Canvas* previous = SwapCurrentCanvas(&paint);
    SetBackgroundColour(260);
    SetTransparentText(true);
    ViewInterrupt = 0;
    if (RepaintHook) RepaintHook();
    SwapCurrentCanvas(previous);
  }
  platform::EndPaint();
  if (hooks) SetFullViewPort();
}

intptr_t MainWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam) {
  using namespace platform;
  const uint32_t lp = uint32_t(lParam);
  switch (message & 0xFFFF) {
    case kMsgDestroy:
      PostQuit(0);
      return 0;
    case kMsgPaint:
      PaintMainWindow();
      return 0;
    case kMsgClose:
      // The message counts as handled even without a hook, so the default handling never sees a
      // close request; what follows from it is up to the hook.
      if (CloseHook) CloseHook();
      return 0;
    case kMsgKeyDown:
      QueueExtendedKey(uint32_t(wParam), lParam);
      return 0;
    case kMsgKeyUp:
      HandleKeyUp(uint32_t(wParam), lParam);
      return 0;
    case kMsgChar:
      PushKey(AnsiToOemChar(uint8_t(wParam)));
      return 0;
    case kMsgSysChar:
      if (lp & kKeyAltBit) QueueAltKey(uint8_t(wParam));
      return 0;
    case kMsgMouseMove:
    case kMsgLeftDown:
    case kMsgLeftUp:
    case kMsgRightDown:
    case kMsgRightUp:
      // Left (1) becomes 2, right (2) becomes 4, both together 6; the codes leave 1 free for the
      // middle button.
      MouseButtonState = uint8_t((wParam & 3) * 2);
      MouseKeyFlags = uint8_t(wParam);
      // The cast through 16 bits keeps the sign, so a position left of the window stays negative:
      // 0xFFFB gives -5.
      MouseX = int16_t(uint16_t(lp));
      MouseY = int16_t(uint16_t(lp >> 16));
      return 0;
    case kMsgMiddleDown:
    case kMsgMiddleUp:
      if (wParam & kKeyStateMiddle) {
        MouseButtonState = 1;
        // A code of its own for the middle button, which UpdateMouseButtons turns back into state
        // 1.
        MouseKeyFlags = 128;
        MouseX = int16_t(uint16_t(lp));
        MouseY = int16_t(uint16_t(lp >> 16));
      }
      return 0;
    case kMsgWheel: {
      // Turns that come before the reader looks all count; -32768 stays
      // out of reach (the zoom takes it for no turn).
      const int32_t sum = int32_t(WheelDelta) + int16_t(uint16_t(wParam >> 16));
      WheelDelta = int16_t(std::clamp(sum, -32767, 32767));
      return 0;
    }
    case kMsgMciNotify:
      return 0;
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

void PumpMessages() {
  platform::Message m;
  while (platform::PeekMessageRemove(m, MainWindow)) {
    if (m.message == platform::kMsgQuit) platform::ExitProgram(255);
    platform::TranslateKeyMessage(m);
    platform::DispatchToWindow(m);
  }
}

// Flags with a Shift or Ctrl bit match no case and keep the state the message set. Shift with the
// right button gives flags 6 and state 4, which the last line turns into 1, the same as the middle
// button.
void UpdateMouseButtons() {
  switch (MouseKeyFlags) {
    case 0: MouseButtonState = 0; break;
    case 1: MouseButtonState = 2; break;
    case 2: MouseButtonState = 4; break;
    case 128: MouseButtonState = 1; break;
    default: break;
  }
  if (MouseButtonState == 4 && !IsShiftUp()) MouseButtonState = 1;
}

uint8_t PollMouse(int16_t& x, int16_t& y) {
  PumpMessages();
  x = MouseX;
  y = MouseY;
  UpdateMouseButtons();
  return MouseButtonState;
}

uint8_t PollMouseButtons() {
  PumpMessages();
  UpdateMouseButtons();
  return MouseButtonState;
}

// Neither pumps nor applies the Shift rule: it gives the state as the last message or poll left
// it.
uint8_t GetMouseButtons() { return MouseButtonState; }

bool IsShiftUp() { return (MouseKeyFlags & 4) == 0; }
bool IsCtrlUp() { return (MouseKeyFlags & 8) == 0; }

bool KeyPressed() {
  PumpMessages();
  return KeyCount > 0;
}

bool KeyPressedDuringWork() {
  // Must stay alive until KeyPressed has finished pumping, hence a named object and not a
  // temporary.
  const platform::WorkPoll work;
  return KeyPressed();
}

// Waits until a key is there, handling messages meanwhile. An extended key takes two calls: the
// first gives 0, the second its code. LastKeyShifted tells of Shift when the key was queued, not
// when it is read.
uint8_t ReadKey() {
  while (!KeyPressed()) {
  }
  uint8_t k = KeyQueue[0];
  LastKeyShifted = KeyShifted[0];
  for (int i = 1; i < KeyCount; ++i) {
    KeyQueue[i - 1] = KeyQueue[i];
    KeyShifted[i - 1] = KeyShifted[i];
  }
  --KeyCount;
  return k;
}

// Drops only what is queued already; key messages not yet pumped still arrive afterwards.
void ClearKeyQueue() { KeyCount = 0; }

// A key that finds the queue full is lost with a beep; those waiting are kept.
void PushKey(uint8_t key) {
  if (KeyCount < kKeyQueueSize) {
    KeyShifted[KeyCount] = ShiftKeyHeld;
    KeyQueue[KeyCount++] = key;
  } else {
    platform::Beep(0);
  }
}

void PushExtendedKey(uint8_t scanCode) {
  // Both bytes or neither: a lone 0 would pair with whatever comes next.
  if (KeyCount <= kKeyQueueSize - 2) {
    KeyShifted[KeyCount] = KeyShifted[KeyCount + 1] = ShiftKeyHeld;
    KeyQueue[KeyCount++] = 0;
    KeyQueue[KeyCount++] = scanCode;
  } else {
    platform::Beep(0);
  }
}

void QueueExtendedKey(uint32_t virtualKey, intptr_t lParam) {
  const uint32_t lp = uint32_t(lParam);
  // Comes before the repeat test, so Shift is noted whatever the repeat count.
  if (virtualKey == platform::kVkShift) ShiftKeyHeld = 1;
  if ((lp & 0xFFFF) != 1) return;
  const uint32_t scan = (lp >> 16) & 0xFF;
  switch (virtualKey) {
    case platform::kVkControl:
      // Sets the bit IsCtrlUp tests, so Ctrl is known without waiting for a mouse message.
      MouseKeyFlags = 8;
      return;
    case platform::kVkPrior:
    case platform::kVkNext:
    case platform::kVkEnd:
    case platform::kVkHome:
    case platform::kVkLeft:
    case platform::kVkUp:
    case platform::kVkRight:
    case platform::kVkDown:
      // Only the 8-bit scan code is compared, so auto-repeated cursor keys pass, unlike the
      // function keys below.
      if (scan == 71 || scan == 72 || scan == 73 || scan == 75 || scan == 77 || scan == 79 ||
          scan == 80 || scan == 81) {
        uint8_t code = uint8_t(scan);
        // With Ctrl held, 71 and 79 are queued as 254 and 255, so the reader can tell them from
        // the plain keys.
        if (!IsCtrlUp()) {
          if (scan == 71) code = 254;
          if (scan == 79) code = 255;
        }
        PushExtendedKey(code);
      }
      return;
    case platform::kVkDelete:
      if (scan == 83) PushExtendedKey(83);
      return;
    default:
      if (virtualKey >= platform::kVkF1 && virtualKey <= platform::kVkF1 + 8) {
        // The whole upper word must be the bare scan code: an auto-repeated
        // key carries the previous-state bit and is ignored.
        const uint32_t high = lp >> 16;
        // A repeated first function key has 0x4000 + 59 = 16443 here and falls outside the range.
        if (high >= 59 && high <= 67) PushExtendedKey(uint8_t(high));
      }
      return;
  }
}

void HandleKeyUp(uint32_t virtualKey, intptr_t lParam) {
  if (virtualKey == platform::kVkShift) ShiftKeyHeld = 0;
  if ((uint32_t(lParam) & 0xFFFF) == 1 && virtualKey == platform::kVkControl) MouseKeyFlags = 0;
}

// Letters give the same code in either case: 'c' becomes 'C', index 2, scan code 46. Digits run on
// from 120, so '3' gives 122, '9' gives 128 and '0' follows with 129. Other characters queue
// nothing.
void QueueAltKey(uint8_t character) {
  uint8_t c = character;
  if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') {
    PushExtendedKey(kAltLetterScan[c - 'A']);
  } else if (c >= '1' && c <= '9') {
    PushExtendedKey(uint8_t(120 + (c - '1')));
  } else if (c == '0') {
    PushExtendedKey(129);
  }
}

void SetMousePos(int16_t x, int16_t y) { platform::WarpPointer(x, y); }

void CaptureMouse() { platform::SetCapture(true); }
void ReleaseMouse() { platform::SetCapture(false); }

void SetWindowCaption(const std::string& caption) {
  // Works on a copy, as the conversion changes the string in place; the title is handed on as
  // UTF-8.
  std::string ansi = caption;
  OemToAnsiStr(ansi);
  platform::SetTitle(platform::Cp1252ToUtf8(ansi));
}

// Gives the last valid column and row, not the size: a client area 800 wide gives 799.
void GetClientSize(int16_t& lastColumn, int16_t& lastRow) {
  platform::Size s = platform::ClientSize();
  lastColumn = int16_t(s.cx - 1);
  lastRow = int16_t(s.cy - 1);
}

void GetWindowOrigin(int16_t& left, int16_t& top) {
  platform::Point p = platform::WindowOrigin();
  left = int16_t(p.x);
  top = int16_t(p.y);
}

// Says yes for every rectangle, so a repaint that asks first leaves nothing out.
bool RectNeedsRepaint(int16_t, int16_t, int16_t, int16_t) { return true; }

void Delay(uint32_t milliseconds) { platform::SleepMs(milliseconds); }

}  // namespace zarn
