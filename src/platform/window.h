// The one top-level window, its message queue and its client framebuffer.
//
// The system's window procedure receives the classic desktop messages (paint,
// close, key down with virtual-key code and scan-code bits, characters, mouse
// moves and buttons with key-state bits, wheel); a backend turns the events of
// the real window (SDL) or of a script (headless) into those messages.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/canvas.h"

namespace zarn::platform {

// Message numbers.
inline constexpr uint32_t kMsgNull = 0;
inline constexpr uint32_t kMsgDestroy = 2;
inline constexpr uint32_t kMsgPaint = 15;
inline constexpr uint32_t kMsgClose = 16;
inline constexpr uint32_t kMsgQuit = 18;
inline constexpr uint32_t kMsgEraseBackground = 20;
inline constexpr uint32_t kMsgNcPaint = 133;
inline constexpr uint32_t kMsgKeyDown = 256;
inline constexpr uint32_t kMsgKeyUp = 257;
inline constexpr uint32_t kMsgChar = 258;
inline constexpr uint32_t kMsgSysKeyDown = 260;
inline constexpr uint32_t kMsgSysKeyUp = 261;
inline constexpr uint32_t kMsgSysChar = 262;
inline constexpr uint32_t kMsgMouseMove = 512;
inline constexpr uint32_t kMsgLeftDown = 513;
inline constexpr uint32_t kMsgLeftUp = 514;
inline constexpr uint32_t kMsgRightDown = 516;
inline constexpr uint32_t kMsgRightUp = 517;
inline constexpr uint32_t kMsgMiddleDown = 519;
inline constexpr uint32_t kMsgMiddleUp = 520;
inline constexpr uint32_t kMsgWheel = 522;
inline constexpr uint32_t kMsgMciNotify = 953;

// Key-state bits in the wParam of mouse messages.
inline constexpr uint32_t kKeyStateLeft = 1;
inline constexpr uint32_t kKeyStateRight = 2;
inline constexpr uint32_t kKeyStateShift = 4;
inline constexpr uint32_t kKeyStateCtrl = 8;
inline constexpr uint32_t kKeyStateMiddle = 16;

// Virtual-key codes; letters and digits are their upper-case ASCII codes.
inline constexpr uint32_t kVkBack = 8;
inline constexpr uint32_t kVkTab = 9;
inline constexpr uint32_t kVkReturn = 13;
inline constexpr uint32_t kVkShift = 16;
inline constexpr uint32_t kVkControl = 17;
inline constexpr uint32_t kVkMenu = 18;
inline constexpr uint32_t kVkEscape = 27;
inline constexpr uint32_t kVkSpace = 32;
inline constexpr uint32_t kVkPrior = 33;
inline constexpr uint32_t kVkNext = 34;
inline constexpr uint32_t kVkEnd = 35;
inline constexpr uint32_t kVkHome = 36;
inline constexpr uint32_t kVkLeft = 37;
inline constexpr uint32_t kVkUp = 38;
inline constexpr uint32_t kVkRight = 39;
inline constexpr uint32_t kVkDown = 40;
inline constexpr uint32_t kVkInsert = 45;
inline constexpr uint32_t kVkDelete = 46;
inline constexpr uint32_t kVkF1 = 112;
inline constexpr uint32_t kVkF4 = 115;
inline constexpr uint32_t kVkF10 = 121;
inline constexpr uint32_t kVkF11 = 122;
inline constexpr uint32_t kVkF12 = 123;

// Bits of the lParam of key messages.
constexpr uint32_t kKeyExtendedBit = 1u << 24;
constexpr uint32_t kKeyAltBit = 1u << 29;
constexpr uint32_t kKeyPreviousBit = 1u << 30;
constexpr uint32_t kKeyTransitionBit = 1u << 31;
// lParam of a key message: repeat count, scan code and flag bits.
constexpr intptr_t KeyParam(uint32_t scan, uint32_t flags = 0, uint32_t repeat = 1) {
  return intptr_t(uint32_t((repeat & 0xFFFF) | ((scan & 0xFF) << 16) | flags));
}
// lParam of a mouse message: two 16-bit client coordinates.
constexpr intptr_t MouseParam(int32_t x, int32_t y) {
  return intptr_t(uint32_t((uint32_t(x) & 0xFFFF) | ((uint32_t(y) & 0xFFFF) << 16)));
}

using WindowHandle = uint32_t;  // 0 is none
using WindowProc = intptr_t (*)(WindowHandle, uint32_t, uintptr_t, intptr_t);

struct Message {
  WindowHandle window = 0;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  // The character that translating this key-down message produces (0: none).
  uint32_t translatedChar = 0;
};

// Show modes.
enum ShowMode { kShowHidden = 0, kShowNormal = 1, kShowMaximised = 3 };

// The shapes of the desktop pointer over the client area.
enum class PointerShape : uint8_t {
  Arrow,
  Hidden,  // the program draws its own pointer
  Cross,
  Relief,  // the relief module's pointer picture
  Help,    // an arrow with a question mark
};

// The source of input messages and the presenter of the framebuffer.
class Backend {
 public:
  virtual ~Backend() = default;
  // Creates the window; the client size it gets is returned through w and h.
  virtual bool Open(const std::string& titleUtf8, int32_t& w, int32_t& h, ShowMode mode) = 0;
  // Called when the message queue is empty: append what arrived since. `waiting`
  // is the number of empty polls in a row, so a backend may rest a little
  // while the program only waits.
  virtual void Poll(std::deque<Message>& queue, uint32_t waiting) = 0;
  virtual void Present(const Surface& frame) = 0;
  virtual void SetTitle(const std::string& utf8) = 0;
  virtual Point WindowOrigin() = 0;
  virtual void WarpPointer(int32_t clientX, int32_t clientY) = 0;
  virtual void SetCapture(bool on) = 0;
  virtual void Close() = 0;
  // Shows the pointer shape over the client area (backends without a pointer
  // ignore it).
  virtual void SetPointer(PointerShape) {}
  // Shows the picture as the window's icon; the button grey (192, 192, 192)
  // is transparent. Backends without a visible window ignore it.
  virtual void SetIcon(const Surface& icon) { (void)icon; }
};

// Backend selection. ZARN_SCRIPT or ZARN_HEADLESS=1 choose the headless backend;
// otherwise the real window. UseBackend installs one explicitly (tests).
void UseBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();
// A headless backend of the given client size with no input of its own.
void UseHeadlessBackend(int32_t w = 800, int32_t h = 600);

// A window class: its window procedure and, when given, the icon that every
// window of the class shows.
bool RegisterWindowClass(const std::string& className, WindowProc proc,
                         const Surface* icon = nullptr);
WindowHandle OpenTopWindow(const std::string& className, const std::string& titleUtf8,
                              int32_t w, int32_t h, ShowMode mode);
bool DestroyTopWindow(WindowHandle window);
WindowHandle MainWindowHandle();
// The icon the open main window got from its class; null without one.
const Surface* MainWindowIcon();
intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam);

void PostMessageTo(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                   uint32_t translatedChar = 0);
void PostQuit(int32_t code);
// Takes the next message for the window (a quit message always), asking the
// backend when the queue is empty; a pending repaint comes as a paint message
// once the queue is empty. False when nothing is waiting.
bool PeekMessageRemove(Message& out, WindowHandle window);
// Turns a key-down message with a character into a character message (system
// character with Alt) at the front of the queue.
void TranslateKeyMessage(const Message& m);
intptr_t DispatchToWindow(const Message& m);
size_t PendingMessageCount();

// The client area.
Surface& Framebuffer();
Size ClientSize();
Point WindowOrigin();
Point ClientToScreen(Point client);
void SetTitle(const std::string& utf8);
void WarpPointer(int32_t clientX, int32_t clientY);
void SetCapture(bool on);
// The desktop pointer's shape over the client area; the backend is told only
// of changes. Arrow until set.
void SetPointerShape(PointerShape shape);
PointerShape CurrentPointer();
// Called by the backend when the client area changes size.
void ResizeClient(int32_t w, int32_t h);

// Repaint bookkeeping: the update region is kept as one bounding box.
void InvalidateClient(const Rect* area);
bool GetUpdateRect(Rect& out);
// Starts a repaint: the update box is validated and returned (empty when there was none).
Rect BeginPaint();
void EndPaint();

// Presents the framebuffer through the backend (at most every 15 ms unless forced).
void PresentFrame(bool force = false);

// The current folder when the process started, before the program changed
// into its program folder.
const std::string& StartFolder();

// Ends the process; the program's end is always through here.
[[noreturn]] void ExitProgram(int32_t code);

// The colour of a desktop system colour index (fixed stand-in values).
ColourRef SystemColour(int32_t index);

}  // namespace zarn::platform
