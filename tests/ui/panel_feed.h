// Input for tests of panels that only their own icons end: a backend that
// hands over one prepared message each time the program has found its queue
// empty twice, and, when the list has run out and the program still waits a
// long time, clicks the rescue points in turn (the Cancel icons of the
// panels that may be open; a negative x is a right click) so that a failing
// test fails instead of hanging.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/main_window.h"
#include "platform/window.h"
#include "support/quiet_backend.h"

namespace zarn::testing {

class PanelFeed : public QuietBackend {
 public:
  PanelFeed(std::deque<platform::Message> feed, std::vector<platform::Point> rescue)
      : feed_(std::move(feed)), rescue_(std::move(rescue)) {}
  // The polls are counted here rather than taken from `waiting`, which runs
  // on across backends and would hand the first message over at once.
  void Poll(std::deque<platform::Message>& queue, uint32_t /*waiting*/) override {
    const uint32_t waiting = idle_++;
    if (!feed_.empty()) {
      if (waiting < 2) return;
      queue.push_back(feed_.front());
      feed_.pop_front();
      idle_ = 0;
      return;
    }
    if (waiting < 20000 || rescue_.empty()) return;
    idle_ = 0;
    ++rescues;
    const bool down = rescues % 2 == 1;
    const platform::Point at = rescue_[size_t((rescues - 1) / 2) % rescue_.size()];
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
  bool Exhausted() const { return feed_.empty(); }
  // Clicks sent because the program still waited after the list.
  int rescues = 0;

 private:
  std::deque<platform::Message> feed_;
  std::vector<platform::Point> rescue_;
  uint32_t idle_ = 0;  // polls since the last message handed over
};

inline platform::Message Mouse(uint32_t message, int32_t x, int32_t y, uint32_t keys) {
  return platform::Message{MainWindow, message, keys, platform::MouseParam(x, y), 0};
}
// A left click at (x, y): the pointer moves there first (a poll may see the
// button before it reads the position), the button goes down, stays down
// for a few polls (as a real press does, so that every spinner of a panel
// gets its turn while it is held) and goes up.
inline void Click(std::deque<platform::Message>& feed, int32_t x, int32_t y) {
  feed.push_back(Mouse(platform::kMsgMouseMove, x, y, 0));
  feed.push_back(Mouse(platform::kMsgLeftDown, x, y, platform::kKeyStateLeft));
  for (int i = 0; i < 4; ++i)
    feed.push_back(Mouse(platform::kMsgMouseMove, x, y, platform::kKeyStateLeft));
  feed.push_back(Mouse(platform::kMsgLeftUp, x, y, 0));
}

inline void RightClick(std::deque<platform::Message>& feed) {
  feed.push_back(Mouse(platform::kMsgRightDown, 10, 10, platform::kKeyStateRight));
  feed.push_back(Mouse(platform::kMsgRightUp, 10, 10, 0));
}

// Installs the feed as the main window's input and returns it (owned by the
// platform layer until the next backend replaces it).
inline PanelFeed* UsePanelFeed(std::deque<platform::Message> feed,
                               std::vector<platform::Point> rescue) {
  auto backend = std::make_unique<PanelFeed>(std::move(feed), std::move(rescue));
  PanelFeed* raw = backend.get();
  platform::UseBackend(std::move(backend));
  return raw;
}

}  // namespace zarn::testing
