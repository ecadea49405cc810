// Paced test input: the one backend that hands prepared input to the program
// one step at a time, and the message builders the tests write their steps
// with.
//
// A step is handed out only once the program has polled in vain a few times
// (so each step is taken up only after the previous one was handled); an
// action step runs inside the poll and hands out nothing. When the steps are
// used up the backend can keep a copy of the screen, hands out closing
// steps, and finally rescues a loop that still waits (right clicks, or clicks
// at given points after a long wait), so that a failing test fails instead
// of hanging. The presets below (ScriptedInput, FieldFeed, PanelFeed,
// RecordedInput) are the pacings the tests use.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/main_window.h"
#include "platform/backends.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/quiet_backend.h"

namespace zarn::testing {

using InputStep = std::variant<platform::Message, std::function<void()>>;

struct PacingRules {
  uint32_t waits = 2;  // empty polls before a step is handed out
  uint32_t polls = 0;  // polls of this backend before the first step
  std::function<void()> beforeStep;  // runs just before each step is handed out
  // Hand a step out only while the key queue is empty.
  bool waitForKeys = true;
  // Count the empty polls here rather than take the platform's count, which
  // runs on across backends and would hand the first step over at once.
  bool ownCount = false;
  // Rescue after the steps: 0 right clicks at once (down, up, in turn);
  // otherwise only after this many empty polls, then the rescue points in
  // turn (down and up; a negative x is a right click), or without points a
  // right button going down at (0, 0).
  uint32_t rescueAfter = 0;
  std::vector<platform::Point> rescuePoints{};
};

// Rules by their switches, the pacing of two empty polls a step kept.
inline PacingRules Pacing(bool waitForKeys, bool ownCount = false, uint32_t rescueAfter = 0,
                          std::vector<platform::Point> rescuePoints = {}) {
  PacingRules rules;
  rules.waitForKeys = waitForKeys;
  rules.ownCount = ownCount;
  rules.rescueAfter = rescueAfter;
  rules.rescuePoints = std::move(rescuePoints);
  return rules;
}

inline std::deque<InputStep> AsSteps(std::deque<platform::Message> messages) {
  return std::deque<InputStep>(std::make_move_iterator(messages.begin()),
                               std::make_move_iterator(messages.end()));
}

// While a paced backend is the input and no test installed a clock of its
// own, time passes by the backend's polls and the program's waits, as in a
// scripted run of the whole program: a held button repeats, a cursor blinks
// and two clicks make a double click after as many polls on a loaded machine
// as on an idle one, and a wait for a rescue takes no time.
class PollClock : public platform::Clock {
 public:
  explicit PollClock(uint64_t now) : now_(now) {}
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  void Tick() { now_ += platform::kScriptPollMs; }

 private:
  uint64_t now_;
};

class PacedInput : public QuietBackend {
 public:
  explicit PacedInput(std::deque<platform::Message> steps, platform::Surface* shot = nullptr,
                      std::deque<platform::Message> closing = {}, PacingRules rules = {})
      : PacedInput(AsSteps(std::move(steps)), std::move(rules), shot, std::move(closing)) {}
  PacedInput(std::deque<InputStep> steps, PacingRules rules, platform::Surface* shot = nullptr,
             std::deque<platform::Message> closing = {},
             std::vector<platform::Surface>* frames = nullptr)
      : steps_(std::move(steps)), closing_(std::move(closing)), shot_(shot), frames_(frames),
        rules_(std::move(rules)) {}
  ~PacedInput() override {
    if (clock_ && &platform::CurrentClock() == clock_.get()) platform::SetClock(nullptr);
  }

  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    PassTime();
    const uint32_t idle = rules_.ownCount ? idle_++ : waiting;
    if (++polls_ < rules_.polls) return;
    const bool keysWaiting = rules_.waitForKeys && KeyCount > 0;
    if (!steps_.empty()) {
      if (idle < rules_.waits || keysWaiting) return;
      HandOut(queue);
      idle_ = 0;
      return;
    }
    if (rules_.rescueAfter == 0 && (idle < rules_.waits || keysWaiting)) return;
    if (shot_ != nullptr && !shotTaken_) {
      if (waiting < 10) return;
      *shot_ = platform::Framebuffer();
      shotTaken_ = true;
    }
    if (!closing_.empty()) {
      queue.push_back(closing_.front());
      closing_.pop_front();
      return;
    }
    Rescue(queue, idle);
  }

  bool Exhausted() const { return steps_.empty(); }
  // Rescues sent after the steps had run out (the late kind only).
  int rescues = 0;

 private:
  // The clock is installed at the first poll, not when the backend is made:
  // the backend it replaces takes its own clock away only once this one is
  // in. It goes on from the time the program last read.
  void PassTime() {
    if (platform::RealClockInstalled()) {
      clock_ = std::make_unique<PollClock>(platform::CurrentClock().NowMs());
      platform::SetClock(clock_.get());
    }
    if (clock_ && &platform::CurrentClock() == clock_.get()) clock_->Tick();
  }

  void HandOut(std::deque<platform::Message>& queue) {
    if (rules_.beforeStep) rules_.beforeStep();
    InputStep step = std::move(steps_.front());
    steps_.pop_front();
    if (frames_ != nullptr) frames_->push_back(platform::Framebuffer());
    if (auto* action = std::get_if<std::function<void()>>(&step)) {
      (*action)();
      return;
    }
    queue.push_back(std::get<platform::Message>(step));
  }

  void Rescue(std::deque<platform::Message>& queue, uint32_t idle) {
    if (rules_.rescueAfter == 0) {
      queue.push_back(RescueRightClick(extra_));
      return;
    }
    if (idle < rules_.rescueAfter) return;
    if (rules_.rescuePoints.empty()) {
      ++rescues;
      queue.push_back(platform::Message{MainWindow, platform::kMsgRightDown,
                                        platform::kKeyStateRight, platform::MouseParam(0, 0), 0});
      return;
    }
    idle_ = 0;
    ++rescues;
    const bool down = rescues % 2 == 1;
    const platform::Point at =
        rules_.rescuePoints[size_t((rescues - 1) / 2) % rules_.rescuePoints.size()];
    if (at.x < 0) {  // a right click, which ends menus and lists
      queue.push_back(platform::Message{MainWindow,
                                        down ? platform::kMsgRightDown : platform::kMsgRightUp,
                                        down ? platform::kKeyStateRight : 0u,
                                        platform::MouseParam(0, 0), 0});
      return;
    }
    queue.push_back(platform::Message{MainWindow,
                                      down ? platform::kMsgLeftDown : platform::kMsgLeftUp,
                                      down ? platform::kKeyStateLeft : 0u,
                                      platform::MouseParam(at.x, at.y), 0});
  }

  std::deque<InputStep> steps_;
  std::deque<platform::Message> closing_;
  platform::Surface* shot_;
  std::vector<platform::Surface>* frames_;
  PacingRules rules_;
  bool shotTaken_ = false;
  uint32_t extra_ = 0;
  uint32_t polls_ = 0;
  uint32_t idle_ = 0;
  std::unique_ptr<PollClock> clock_;
};

// Input for long runs that poll on their own (a machine job, say) and would
// swallow a key meant for a window that is not open yet: each step waits
// for its gate (a box showing, a window open, the run at a point), an empty
// key queue and two empty polls; an action step runs inside the poll. Once
// the steps are used up a loop still waiting long after is rescued with
// Escape and "J" in turn, so that a failing test fails instead of hanging.
class GatedInput : public QuietBackend {
 public:
  struct Step {
    std::function<bool()> gate;
    InputStep input;
  };
  explicit GatedInput(std::deque<Step> steps) : steps_(std::move(steps)) {}

  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (KeyCount > 0) return;
    if (!steps_.empty()) {
      Step& step = steps_.front();
      if (waiting < 2 || (step.gate && !step.gate())) return;
      InputStep input = std::move(step.input);
      steps_.pop_front();
      if (auto* action = std::get_if<std::function<void()>>(&input)) (*action)();
      else queue.push_back(std::get<platform::Message>(input));
      return;
    }
    if (waiting < 20000 || waiting % 1000 != 0) return;
    ++rescues;
    queue.push_back(platform::Message{MainWindow, platform::kMsgChar, rescues % 2 ? 27u : uint32_t('J'), 1, 0});
  }

  bool Exhausted() const { return steps_.empty(); }
  int rescues = 0;

 private:
  std::deque<Step> steps_;
};

// A typed character as a step's input.
inline platform::Message CharKey(char c) {
  return platform::Message{MainWindow, platform::kMsgChar, uint8_t(c), 1, 0};
}

// Installs a backend as the main window's input and returns it (owned by
// the platform layer until the next backend replaces it).
template <typename T>
T* UseInput(std::unique_ptr<T> backend) {
  T* raw = backend.get();
  platform::UseBackend(std::move(backend));
  return raw;
}

// --- The pacings the tests use -------------------------------------------------------

// One message after two empty looks for input (a poll of the pointer code
// looks once, for the pointer and the keys together), so each poll of a loop
// sees at most one step; right clicks at once when they run out.
class ScriptedInput : public PacedInput {
 public:
  explicit ScriptedInput(std::deque<platform::Message> steps)
      : PacedInput(AsSteps(std::move(steps)), Pacing(false)) {}
};

// The same, keeping a copy of the screen as it stood when each step was
// handed out, with actions among the steps (to raise a view interrupt, say).
class RecordedInput : public PacedInput {
 public:
  RecordedInput(std::deque<InputStep> steps, std::vector<platform::Surface>* frames)
      : PacedInput(std::move(steps), Pacing(false), nullptr, {}, frames) {}
};

// ScriptedInput with no steps, keeping the screen as the program shows it each
// time it waits with nothing queued (so the copy is of the last complete
// picture) until the rescue click ends the window.
class ShotThenCancel : public ScriptedInput {
 public:
  explicit ShotThenCancel(platform::Surface* shot) : ScriptedInput({}), shot_(shot) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (waiting >= 2) *shot_ = platform::Framebuffer();
    ScriptedInput::Poll(queue, waiting);
  }

 private:
  platform::Surface* shot_;
};

// The input fields: keys may arrive after a routine emptied the key queue;
// when the steps have run out and the program still waits a long time, a
// right button press ends the field.
class FieldFeed : public PacedInput {
 public:
  explicit FieldFeed(std::deque<platform::Message> feed)
      : PacedInput(AsSteps(std::move(feed)), Pacing(false, false, 20000)) {}
};

// Panels that only their own icons end: after a long wait the rescue points
// are clicked in turn (the Cancel icons of the panels that may be open; a
// negative x is a right click).
class PanelFeed : public PacedInput {
 public:
  PanelFeed(std::deque<platform::Message> feed, std::vector<platform::Point> rescue)
      : PacedInput(AsSteps(std::move(feed)),
                   Pacing(false, true, rescue.empty() ? UINT32_MAX : 20000, std::move(rescue))) {}
};

// Scripted input that keeps a copy of the screen once its steps have run out
// and the program has waited `quietPolls` times (the window it looks at is
// still open and drawn), then ends the loop as ScriptedInput does.
class SnapshotWhenDone : public ScriptedInput {
 public:
  SnapshotWhenDone(std::deque<platform::Message> steps, platform::Surface& snapshot,
                   uint32_t quietPolls = 0)
      : ScriptedInput(std::move(steps)), snapshot_(snapshot), quietPolls_(quietPolls) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (Exhausted() && !taken_ && waiting >= quietPolls_) {
      snapshot_ = platform::Framebuffer();
      taken_ = true;
    }
    ScriptedInput::Poll(queue, waiting);
  }

 private:
  platform::Surface& snapshot_;
  uint32_t quietPolls_;
  bool taken_ = false;
};

inline void UseScriptedInput(std::deque<platform::Message> steps) {
  UseInput(std::make_unique<ScriptedInput>(std::move(steps)));
}
inline void UseRecordedInput(std::deque<InputStep> steps,
                             std::vector<platform::Surface>* frames = nullptr) {
  UseInput(std::make_unique<RecordedInput>(std::move(steps), frames));
}
inline FieldFeed* UseFieldFeed(std::deque<platform::Message> feed) {
  return UseInput(std::make_unique<FieldFeed>(std::move(feed)));
}
inline PanelFeed* UsePanelFeed(std::deque<platform::Message> feed,
                               std::vector<platform::Point> rescue) {
  return UseInput(std::make_unique<PanelFeed>(std::move(feed), std::move(rescue)));
}

// --- Messages --------------------------------------------------------------------------

inline platform::Message MouseMessage(uint32_t message, int32_t x, int32_t y, uint32_t keys) {
  return platform::Message{MainWindow, message, keys, platform::MouseParam(x, y), 0};
}
inline platform::Message Mouse(uint32_t message, int32_t x, int32_t y, uint32_t keys) {
  return MouseMessage(message, x, y, keys);
}
inline platform::Message MouseAt(uint32_t message, uintptr_t keys, int32_t x = 100,
                                 int32_t y = 100) {
  return MouseMessage(message, x, y, uint32_t(keys));
}
inline platform::Message MoveWithLeft(int32_t x, int32_t y) {
  return MouseMessage(platform::kMsgMouseMove, x, y, platform::kKeyStateLeft);
}
inline platform::Message LeftDown(int32_t x, int32_t y) {
  return MouseMessage(platform::kMsgLeftDown, x, y, platform::kKeyStateLeft);
}
inline platform::Message LeftUp(int32_t x, int32_t y) {
  return MouseMessage(platform::kMsgLeftUp, x, y, 0);
}
inline platform::Message RightDown(int32_t x, int32_t y) {
  return MouseMessage(platform::kMsgRightDown, x, y, platform::kKeyStateRight);
}
inline platform::Message RightUp(int32_t x, int32_t y) {
  return MouseMessage(platform::kMsgRightUp, x, y, 0);
}
inline platform::Message MoveTo(int32_t x, int32_t y) {
  return MouseMessage(platform::kMsgMouseMove, x, y, 0);
}
// Wheel notches (positive away from the user) as one wheel message.
inline platform::Message WheelNotches(int notches) {
  return platform::Message{MainWindow, platform::kMsgWheel,
                           uintptr_t(uint16_t(int16_t(120 * notches))) << 16, 0, 0};
}

// A key of the cursor block or a function key, as its key-down message.
inline platform::Message KeyDown(uint32_t virtualKey, uint32_t scan) {
  return platform::Message{MainWindow, platform::kMsgKeyDown, virtualKey,
                           intptr_t(1u | (scan << 16)), 0};
}

// One character message per byte (cp1252, as the window delivers typed text).
inline void AppendTyped(std::deque<platform::Message>& feed, const std::string& typed) {
  for (char c : typed) {
    feed.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t(c), 1, 0});
  }
}

// The messages of one stroke of a named key (names as in LookupKeyName).
inline std::deque<platform::Message> KeyStrokeOf(const std::string& name) {
  std::deque<platform::Message> out;
  platform::KeyInfo key;
  if (platform::LookupKeyName(name, key))
    platform::QueueKeyStroke(out, MainWindow, key, false, false, false);
  return out;
}

// A left click at (x, y) for panels: the pointer moves there first (a poll
// may see the button before it reads the position), the button goes down,
// stays down for a few polls (as a real press does, so that every spinner of
// a panel gets its turn while it is held) and goes up.
inline void Click(std::deque<platform::Message>& feed, int32_t x, int32_t y) {
  feed.push_back(MoveTo(x, y));
  feed.push_back(LeftDown(x, y));
  for (int i = 0; i < 4; ++i) feed.push_back(MoveWithLeft(x, y));
  feed.push_back(LeftUp(x, y));
}
inline void RightClick(std::deque<platform::Message>& feed) {
  feed.push_back(RightDown(10, 10));
  feed.push_back(RightUp(10, 10));
}

// A plain click and a right click at (x, y): move, press, release.
inline std::deque<platform::Message> ClickAt(int32_t x, int32_t y) {
  return {MoveTo(x, y), LeftDown(x, y), LeftUp(x, y)};
}
inline std::deque<platform::Message> RightClickAt(int32_t x, int32_t y) {
  return {MoveTo(x, y), RightDown(x, y), RightUp(x, y)};
}

// The parts one after the other as steps.
inline std::deque<InputStep> Steps(std::initializer_list<std::deque<platform::Message>> parts) {
  std::deque<InputStep> out;
  for (const auto& part : parts)
    for (const platform::Message& m : part) out.push_back(m);
  return out;
}

// A few polls with nothing after the last step, so that the right clicks of
// the run-out never arrive in the same turn as a key.
inline void AddQuietPolls(std::deque<InputStep>& steps) {
  for (int i = 0; i < 4; ++i) steps.push_back(std::function<void()>([] {}));
}

// After a run: the messages it left unread are taken (a key's release, the
// rest of a click), every button is let go (a right click ends a list on its
// way down) and the key queue is emptied, so that the next run starts afresh.
inline void SettleInput() {
  PumpMessages();
  for (uint32_t up : {platform::kMsgLeftUp, platform::kMsgRightUp})
    MainWindowProc(MainWindow, up, 0, platform::MouseParam(MouseX, MouseY));
  ClearKeyQueue();
}

}  // namespace zarn::testing
