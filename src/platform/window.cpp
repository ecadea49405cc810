/*
 * Runs a pull-style message loop over one process-wide window record. A class is registered and
 * the window opened from it; after that PeekMessageRemove yields messages, TranslateKeyMessage may
 * add characters, and DispatchToWindow calls the window procedure, which draws into the shared
 * framebuffer between BeginPaint and EndPaint. Peeking also drives the rest: when the queue holds
 * nothing suitable it delivers a pending paint, or else presents the frame and polls the backend.
 * The state has no lock, so these calls belong on one thread.
 */
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/audio.h"
#include "platform/backends.h"
#include "platform/clock.h"

namespace zarn::platform {
namespace {

struct WindowState {
  // Null until UseBackend or CurrentBackend sets it. Functions such as SetTitle test it and do
  // nothing without one, rather than create it.
  std::unique_ptr<Backend> backend;
  struct WindowClass {
    WindowProc proc = nullptr;
    Surface icon;  // empty: none
  };
  std::map<std::string, WindowClass> classes;
  WindowHandle main = 0;
  Surface mainIcon;
  // Taken from the class when the window opens, so registering the class again does not change an
  // open window.
  WindowProc proc = nullptr;
  std::deque<Message> queue;
  Surface frame;
  bool hasUpdate = false;
  bool paintDelivered = false;  // a paint message for the current update box is out
  // Meaningful only while hasUpdate is set.
  Rect update{};
  uint32_t emptyPolls = 0;
  uint64_t lastPresent = 0;
  PointerShape pointer = PointerShape::Arrow;
  std::function<bool()> typedKeysTaken;
};

// Never deleted, so code that runs during static destruction can still reach it.
WindowState& State() {
  static WindowState* state = new WindowState();  // lives to the end of the process
  return *state;
}

// Empty and "0" count as unset; any other text, even "no", counts as set.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

}  // namespace

void UseBackend(std::unique_ptr<Backend> backend) {
  State().backend = std::move(backend);
  State().pointer = PointerShape::Arrow;  // a new window starts with the arrow
  // A new source of input has not been polled yet: paced input counts its
  // waits from here, not from the idle polls of the source before it.
  State().emptyPolls = 0;
}

void UseHeadlessBackend(int32_t w, int32_t h) { UseBackend(MakeHeadlessBackend(w, h, "")); }

// The backend is chosen at the first call and then kept; one installed earlier by UseBackend
// bypasses the environment. A script takes precedence over ZARN_HEADLESS, and both silence the
// audio.
Backend& CurrentBackend() {
  WindowState& s = State();
  if (!s.backend) {
    const char* script = std::getenv("ZARN_SCRIPT");
    if (script != nullptr && *script != '\0') {
      s.backend = MakeHeadlessBackend(0, 0, script);
      SetAudioSilent(true);
    } else if (EnvSet("ZARN_HEADLESS")) {
      s.backend = MakeHeadlessBackend(0, 0, "");
      SetAudioSilent(true);
    } else {
      s.backend = MakeSdlBackend();
    }
  }
  return *s.backend;
}

bool RegisterWindowClass(const std::string& className, WindowProc proc, const Surface* icon) {
  if (className.empty() || proc == nullptr) return false;
  State().classes[className] = {proc, icon != nullptr ? *icon : Surface()};
  return true;
}

// The picture stays in the state after the window is destroyed, so the handle is tested as well.
// The next window opened overwrites what the pointer refers to.
const Surface* MainWindowIcon() {
  const WindowState& s = State();
  return s.main != 0 && s.mainIcon.width > 0 ? &s.mainIcon : nullptr;
}

WindowHandle OpenTopWindow(const std::string& className, const std::string& titleUtf8,
                              int32_t w, int32_t h, ShowMode mode) {
  WindowState& s = State();
  auto it = s.classes.find(className);
  // One window at a time: a second open gives 0 until DestroyTopWindow clears the handle.
  if (it == s.classes.end() || s.main != 0) return 0;
  // The backend may change the size. If 800 by 600 is asked for and 1920 by 1080 comes back, the
  // framebuffer gets 1920 by 1080.
  int32_t cw = w, ch = h;
  if (!CurrentBackend().Open(titleUtf8, cw, ch, mode)) return 0;
  s.proc = it->second.proc;
  s.main = 1;
  s.mainIcon = it->second.icon;
  if (s.mainIcon.width > 0 && s.mainIcon.height > 0) CurrentBackend().SetIcon(s.mainIcon);
  s.frame = Surface(cw, ch, RgbToPixel(SystemColour(15)));
  // Messages left from an earlier window, a quit among them, are dropped. The frame must already
  // have its new size here, because InvalidateClient clips to it.
  s.queue.clear();
  InvalidateClient(nullptr);
  return s.main;
}

bool DestroyTopWindow(WindowHandle window) {
  WindowState& s = State();
  if (window == 0 || window != s.main) return false;
  // Sent directly and before the handle is cleared, since DispatchToWindow ignores a window that
  // is not the current one. The backend is still open while the procedure handles it.
  DispatchToWindow(Message{window, kMsgDestroy, 0, 0, 0});
  if (s.backend) s.backend->Close();
  s.main = 0;
  return true;
}

WindowHandle MainWindowHandle() { return State().main; }

intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  switch (message) {
    case kMsgClose:
      DestroyTopWindow(window);
      return 0;
    case kMsgSysKeyDown:
      // Alt+F4 asks the window to close, as the system menu would.
      if (wParam == kVkF4 && (uint32_t(lParam) & kKeyAltBit) != 0) {
        // Posted rather than destroying at once, so the window procedure sees the close message
        // and can act on it first.
        PostMessageTo(window, kMsgClose, 0, 0);
      }
      return 0;
    case kMsgEraseBackground:
      return 1;
    default:
      return 0;
  }
}

void PostMessageTo(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                   uint32_t translatedChar) {
  State().queue.push_back(Message{window, message, wParam, lParam, translatedChar});
}

// The exit code travels in wParam. The message belongs to no window, so it is for the loop itself:
// DispatchToWindow would ignore it.
void PostQuit(int32_t code) { PostMessageTo(0, kMsgQuit, uintptr_t(code), 0); }

namespace {
// A count rather than a flag, so that nested WorkPoll objects work: resting is allowed again only
// when the last one is gone.
int g_workPolls = 0;
}  // namespace

WorkPoll::WorkPoll() { ++g_workPolls; }
WorkPoll::~WorkPoll() { --g_workPolls; }
bool PollMayRest() { return g_workPolls == 0; }

bool PeekMessageRemove(Message& out, WindowHandle window) {
  WindowState& s = State();
  auto take = [&]() -> bool {
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
      // Messages for other windows are passed over and keep their order.
      if (it->message == kMsgQuit || it->window == window || window == 0) {
        out = *it;
        s.queue.erase(it);
        return true;
      }
    }
    return false;
  };
  if (take()) {
    s.emptyPolls = 0;
    return true;
  }
  // Paint is made from the update flag and never queued, so several invalidations before it give
  // one message and queued input goes first. The flag paintDelivered stops it from repeating until
  // BeginPaint or a new invalidation.
  if (s.hasUpdate && !s.paintDelivered && s.main != 0) {
    s.paintDelivered = true;
    out = Message{s.main, kMsgPaint, 0, 0, 0};
    return true;
  }
  // Shows the latest drawing before the poll, in which a backend may rest.
  PresentFrame(false);
  if (s.backend) s.backend->Poll(s.queue, s.emptyPolls);
  if (take()) {
    s.emptyPolls = 0;
    return true;
  }
  // Stops counting near the top instead of wrapping, as a wrap to 0 would look like fresh
  // activity.
  if (s.emptyPolls < 0xFFFFFFF0u) ++s.emptyPolls;
  return false;
}

// The character goes to the front so that it precedes input already waiting: a queue holding the
// key-up becomes character, key-up.
void TranslateKeyMessage(const Message& m) {
  if (m.translatedChar == 0) return;
  if (m.message == kMsgKeyDown) {
    State().queue.push_front(Message{m.window, kMsgChar, m.translatedChar, m.lParam, 0});
  } else if (m.message == kMsgSysKeyDown) {
    State().queue.push_front(Message{m.window, kMsgSysChar, m.translatedChar, m.lParam, 0});
  }
}

// Messages still queued for a destroyed window end here with 0, because its handle no longer
// matches.
intptr_t DispatchToWindow(const Message& m) {
  WindowState& s = State();
  if (m.window == 0 || m.window != s.main || s.proc == nullptr) return 0;
  return s.proc(m.window, m.message, m.wParam, m.lParam);
}

size_t PendingMessageCount() { return State().queue.size(); }

void SetTypedKeysProbe(std::function<bool()> probe) { State().typedKeysTaken = std::move(probe); }

// Without a probe the answer is true.
bool TypedKeysTaken() {
  const WindowState& s = State();
  return !s.typedKeysTaken || s.typedKeysTaken();
}

Surface& Framebuffer() { return State().frame; }

Size ClientSize() { return Size{State().frame.width, State().frame.height}; }

Point WindowOrigin() { return State().backend ? State().backend->WindowOrigin() : Point{}; }

Point ClientToScreen(Point client) {
  Point o = WindowOrigin();
  return Point{client.x + o.x, client.y + o.y};
}

void SetTitle(const std::string& utf8) {
  if (State().backend) State().backend->SetTitle(utf8);
}

void WarpPointer(int32_t clientX, int32_t clientY) {
  if (State().backend) State().backend->WarpPointer(clientX, clientY);
}

void SetCapture(bool on) {
  if (State().backend) State().backend->SetCapture(on);
}

void SetPointerShape(PointerShape shape) {
  WindowState& s = State();
  if (shape == s.pointer) return;
  s.pointer = shape;
  if (s.backend) s.backend->SetPointer(shape);
}

PointerShape CurrentPointer() { return State().pointer; }

void ResizeClient(int32_t w, int32_t h) {
  WindowState& s = State();
  // A size of zero or less is ignored and the last frame kept; an unchanged size causes no
  // repaint.
  if (w <= 0 || h <= 0 || (w == s.frame.width && h == s.frame.height)) return;
  s.frame.Resize(w, h, RgbToPixel(SystemColour(15)));
  InvalidateClient(nullptr);
}

// The area is clipped to the frame and then merged into one box. (0,0,10,10) and (90,90,100,100)
// give (0,0,100,100), so the pixels between are repainted too. An area wholly outside changes
// nothing.
void InvalidateClient(const Rect* area) {
  WindowState& s = State();
  Rect full{0, 0, s.frame.width, s.frame.height};
  Rect r = area ? *area : full;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, full.right);
  r.bottom = std::min(r.bottom, full.bottom);
  if (r.Empty()) return;
  if (s.hasUpdate) {
    s.update.left = std::min(s.update.left, r.left);
    s.update.top = std::min(s.update.top, r.top);
    s.update.right = std::max(s.update.right, r.right);
    s.update.bottom = std::max(s.update.bottom, r.bottom);
  } else {
    s.update = r;
    s.hasUpdate = true;
  }
  // The box may have grown after a paint message went out, so another one is allowed.
  s.paintDelivered = false;
}

bool GetUpdateRect(Rect& out) {
  WindowState& s = State();
  if (!s.hasUpdate) return false;
  out = s.update;
  return true;
}

// The flags are cleared before drawing starts, so an invalidation made during the paint opens a
// new box and gets its own message.
Rect BeginPaint() {
  WindowState& s = State();
  Rect r = s.hasUpdate ? s.update : Rect{};
  s.hasUpdate = false;
  s.paintDelivered = false;
  return r;
}

void EndPaint() { PresentFrame(true); }

void PresentFrame(bool force) {
  WindowState& s = State();
  if (!s.backend || s.main == 0) return;
  uint64_t now = CurrentClock().NowMs();
  // An early unforced call is skipped, not remembered; a later idle peek shows the frame. After a
  // present at 1000, a call at 1014 is skipped and one at 1015 goes through.
  if (!force && now - s.lastPresent < 15) return;
  s.lastPresent = now;
  s.backend->Present(s.frame);
}

// std::exit does not unwind the stack, so sound is closed explicitly here rather than left to
// local objects.
void ExitProgram(int32_t code) {
  std::fflush(stdout);
  std::fflush(stderr);
  SoundCloseAll();
  std::exit(code);
}

ColourRef SystemColour(int32_t index) {
  // A plain, light desktop scheme.
  static const ColourRef kColours[31] = {
      MakeRgb(200, 200, 200),  // 0 scroll bar
      MakeRgb(58, 110, 165),   // 1 desktop
      MakeRgb(10, 36, 106),    // 2 active caption
      MakeRgb(128, 128, 128),  // 3 inactive caption
      MakeRgb(240, 240, 240),  // 4 menu
      MakeRgb(255, 255, 255),  // 5 window
      MakeRgb(100, 100, 100),  // 6 window frame
      MakeRgb(0, 0, 0),        // 7 menu text
      MakeRgb(0, 0, 0),        // 8 window text
      MakeRgb(255, 255, 255),  // 9 caption text
      MakeRgb(212, 208, 200),  // 10 active border
      MakeRgb(212, 208, 200),  // 11 inactive border
      MakeRgb(128, 128, 128),  // 12 application workspace
      MakeRgb(10, 36, 106),    // 13 highlight
      MakeRgb(255, 255, 255),  // 14 highlight text
      MakeRgb(212, 208, 200),  // 15 button face
      MakeRgb(128, 128, 128),  // 16 button shadow
      MakeRgb(128, 128, 128),  // 17 grey text
      MakeRgb(0, 0, 0),        // 18 button text
      MakeRgb(212, 208, 200),  // 19 inactive caption text
      MakeRgb(255, 255, 255),  // 20 button highlight
      MakeRgb(64, 64, 64),     // 21 3D dark shadow
      MakeRgb(227, 227, 227),  // 22 3D light
      MakeRgb(0, 0, 0),        // 23 info text
      MakeRgb(255, 255, 225),  // 24 info background
      MakeRgb(181, 181, 181),  // 25
      MakeRgb(0, 102, 204),    // 26 hot light
      MakeRgb(166, 202, 240),  // 27 gradient active caption
      MakeRgb(192, 192, 192),  // 28 gradient inactive caption
      MakeRgb(49, 106, 197),   // 29 menu highlight
      MakeRgb(236, 233, 216),  // 30 menu bar
  };
  // An index outside the table gives 0.
  if (index < 0 || index > 30) return 0;
  return kColours[index];
}

namespace {
// Taken while the process starts, before any code can change the folder.
const std::string g_startFolder = [] {
  // With the error code a failure gives an empty path; an exception during static initialisation
  // would end the process.
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}();
}  // namespace

const std::string& StartFolder() { return g_startFolder; }

}  // namespace zarn::platform
