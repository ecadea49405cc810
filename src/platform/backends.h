// The two window backends and what they share.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/window.h"

namespace zarn::platform {

// Headless: a framebuffer without a screen. With a script path it reads its
// input from that file (syntax in tests/README.md); w or h of 0 take the
// ZARN_SIZE setting ("WxH") or 1280 x 800.
std::unique_ptr<Backend> MakeHeadlessBackend(int32_t w, int32_t h, const std::string& scriptPath);
// The empty polls a scripted click lets pass before each of its later
// messages (the press after the pointer's move, the release after the press).
inline constexpr uint32_t kScriptHoldPolls = 20;
// The empty polls before each character of a scripted text (which also
// waits until the program's key queue is empty: a window that pumps a few
// times and then empties its queue loses nothing), and the polls after which
// a character that the program does not take up is typed all the same.
inline constexpr uint32_t kScriptTypePolls = kScriptHoldPolls;
inline constexpr uint32_t kScriptTypeStallPolls = 5000;
// The milliseconds a scripted run's clock moves on at each look for input
// (its waits move it by their own length).
inline constexpr uint32_t kScriptPollMs = 1;

// Whether the program has taken up every character typed so far (its key
// queue is empty). The main window installs the probe; a scripted text is
// typed one character at a time, each only once this holds. Without a probe
// it always holds.
void SetTypedKeysProbe(std::function<bool()> probe);
bool TypedKeysTaken();

// Polls made inside a WorkPoll scope come from a computation that looks for
// Escape between its steps: a backend never rests in them (only a program
// that waits for input may), and may look at the system's queue less often.
class WorkPoll {
 public:
  WorkPoll();
  ~WorkPoll();
  WorkPoll(const WorkPoll&) = delete;
  WorkPoll& operator=(const WorkPoll&) = delete;
};
// False while a WorkPoll scope is open.
bool PollMayRest();

// The real window through SDL. When no display can be opened it says so and
// ends the program.
std::unique_ptr<Backend> MakeSdlBackend();

// A key as the messages describe it.
struct KeyInfo {
  uint32_t vk = 0;
  uint32_t scan = 0;      // scan code of the PC keyboard
  bool extended = false;  // keys of the separate cursor block
  uint8_t plain = 0;      // cp1252 character without Shift (0: none)
  uint8_t shifted = 0;    // with Shift
};

// Looks a key up by its script name (Enter, Esc, Tab, Backspace, Delete, Insert,
// Up, Down, Left, Right, Home, End, PgUp, PgDn, Space, F1..F12, a letter or a
// digit); false for an unknown name.
bool LookupKeyName(const std::string& name, KeyInfo& out);

// The key messages of one stroke of `key` with the modifiers, as a backend posts them.
void QueueKeyStroke(std::deque<Message>& queue, WindowHandle window, const KeyInfo& key,
                    bool shift, bool ctrl, bool alt);

// cp1252 bytes of a UTF-8 text; characters outside the set become '?'.
std::string Utf8ToCp1252(const std::string& utf8);
std::string Cp1252ToUtf8(const std::string& text);

}  // namespace zarn::platform
