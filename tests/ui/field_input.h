// Input for the field tests: a backend that hands over one prepared message
// each time the program has found its queue empty twice (so keys can arrive
// after a routine has emptied the key queue), and that ends a field with a
// right click when the list has run out and the program still waits a long
// time, so that a failing test fails instead of hanging.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "foundation/main_window.h"
#include "platform/window.h"
#include "support/quiet_backend.h"

namespace zarn::testing {

class FieldFeed : public QuietBackend {
 public:
  explicit FieldFeed(std::deque<platform::Message> feed) : feed_(std::move(feed)) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (!feed_.empty()) {
      if (waiting < 2) return;
      queue.push_back(feed_.front());
      feed_.pop_front();
      return;
    }
    if (waiting < 20000) return;
    ++rescues;
    queue.push_back(platform::Message{MainWindow, platform::kMsgRightDown,
                                      platform::kKeyStateRight, platform::MouseParam(0, 0), 0});
  }
  bool Exhausted() const { return feed_.empty(); }
  // Right clicks sent because the program still waited after the list.
  int rescues = 0;

 private:
  std::deque<platform::Message> feed_;
};

// Installs the feed as the main window's input and returns it (owned by the
// platform layer until the next backend replaces it).
inline FieldFeed* UseFieldFeed(std::deque<platform::Message> feed) {
  auto backend = std::make_unique<FieldFeed>(std::move(feed));
  FieldFeed* raw = backend.get();
  platform::UseBackend(std::move(backend));
  return raw;
}

inline platform::Message MouseAt(uint32_t message, uintptr_t keys, int32_t x = 100,
                                 int32_t y = 100) {
  return platform::Message{MainWindow, message, keys, platform::MouseParam(x, y), 0};
}

// One character message per byte (cp1252, as the window delivers typed text).
inline void AppendTyped(std::deque<platform::Message>& feed, const std::string& typed) {
  for (char c : typed) {
    feed.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t(c), 1, 0});
  }
}

// A key of the cursor block or a function key, as its key-down message.
inline platform::Message KeyDown(uint32_t virtualKey, uint32_t scan) {
  return platform::Message{MainWindow, platform::kMsgKeyDown, virtualKey,
                           intptr_t(1u | (scan << 16)), 0};
}

}  // namespace zarn::testing
