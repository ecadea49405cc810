// A headless backend for looking at what a modal window shows. While the
// program waits for input it watches the screen; once the screen has changed
// since the first wait (a window drawn after some waiting of its own), or
// after a number of waits with no change (a window drawn before its first
// wait), it keeps a copy of the screen and answers with one key stroke.
#pragma once

#include <deque>
#include <string>

#include "foundation/main_window.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "support/quiet_backend.h"

namespace zarn::testing {

class SnapshotBackend : public QuietBackend {
 public:
  SnapshotBackend(platform::Surface* shot, std::string answerKey)
      : shot_(shot), key_(std::move(answerKey)) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t) override {
    if (done_) return;
    const platform::Surface& frame = platform::Framebuffer();
    if (polls_++ == 0) {
      first_ = frame;
      return;
    }
    if (frame.pixels == first_.pixels && polls_ < kPatience) return;
    done_ = true;
    *shot_ = frame;
    platform::KeyInfo key;
    if (platform::LookupKeyName(key_, key)) {
      platform::QueueKeyStroke(queue, MainWindow, key, false, false, false);
    }
  }

 private:
  platform::Surface* shot_;
  std::string key_;
  static constexpr int kPatience = 20;
  platform::Surface first_;
  int polls_ = 0;
  bool done_ = false;
};

}  // namespace zarn::testing
