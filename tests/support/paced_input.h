// A backend that hands out one step at a time, and the next only once the
// program has read every key and waited for input again. When the steps are
// used up and the program has waited a while (so it drew what they caused),
// it keeps a copy of the screen when asked to and hands out the closing
// steps; after those, right clicks end any loop that still waits.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "foundation/main_window.h"
#include "platform/canvas.h"
#include "support/quiet_backend.h"

namespace zarn::testing {

struct PacingRules {
  uint32_t waits = 2;  // empty polls before a step is handed out
  uint32_t polls = 0;  // polls of this backend before the first step
  std::function<void()> beforeStep;  // runs just before each step is handed out
};

class PacedInput : public QuietBackend {
 public:
  explicit PacedInput(std::deque<platform::Message> steps, platform::Surface* shot = nullptr,
                      std::deque<platform::Message> closing = {}, PacingRules rules = {})
      : steps_(std::move(steps)), closing_(std::move(closing)), shot_(shot),
        rules_(std::move(rules)) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (++polls_ < rules_.polls || waiting < rules_.waits || KeyCount > 0) return;
    if (!steps_.empty()) {
      if (rules_.beforeStep) rules_.beforeStep();
      queue.push_back(steps_.front());
      steps_.pop_front();
      return;
    }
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
    queue.push_back(RescueRightClick(extra_));
  }

 private:
  std::deque<platform::Message> steps_, closing_;
  platform::Surface* shot_;
  PacingRules rules_;
  bool shotTaken_ = false;
  uint32_t extra_ = 0;
  uint32_t polls_ = 0;
};

}  // namespace zarn::testing
