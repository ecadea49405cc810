// A headless backend that hands out a prepared list of input messages
// slowly: one message, then one empty pump, then the next. A poll of the
// pointer code pumps twice (the mouse, then the key queue), so each poll of
// a loop sees exactly one step (a drag's moves before its release, a button
// going down before it goes up).
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "foundation/main_window.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "support/quiet_backend.h"

namespace zarn::testing {

class ScriptedInput : public QuietBackend {
 public:
  explicit ScriptedInput(std::deque<platform::Message> steps) : steps_(std::move(steps)) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    // `waiting` counts the empty polls since the last message.
    if (waiting < 2) return;
    if (steps_.empty()) {
      // Run out: right clicks end any loop that still waits, so a failing
      // test fails instead of hanging.
      queue.push_back(RescueRightClick(extra_));
      return;
    }
    queue.push_back(steps_.front());
    steps_.pop_front();
  }
  bool Exhausted() const { return steps_.empty(); }

 private:
  std::deque<platform::Message> steps_;
  uint32_t extra_ = 0;
};

// Message builders.
inline platform::Message MouseMessage(uint32_t message, int32_t x, int32_t y, uint32_t keys) {
  return platform::Message{MainWindow, message, keys, platform::MouseParam(x, y), 0};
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

// Installs the steps as the input of the main window; the caller puts the
// plain headless backend back with UseHeadlessBackend afterwards.
inline void UseScriptedInput(std::deque<platform::Message> steps) {
  platform::UseBackend(std::make_unique<ScriptedInput>(std::move(steps)));
}

}  // namespace zarn::testing
