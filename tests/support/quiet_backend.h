// The common ground of the test backends: an 800 x 600 window that shows
// nothing anywhere and gives no input. A test backend derives from it and
// overrides Poll (and whatever else it watches).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "foundation/main_window.h"
#include "platform/backends.h"
#include "platform/window.h"

namespace zarn::testing {

class QuietBackend : public platform::Backend {
 public:
  bool Open(const std::string&, int32_t& w, int32_t& h, platform::ShowMode) override {
    w = 800;
    h = 600;
    return true;
  }
  void Poll(std::deque<platform::Message>&, uint32_t) override {}
  void Present(const platform::Surface&) override {}
  void SetTitle(const std::string&) override {}
  platform::Point WindowOrigin() override { return {}; }
  void WarpPointer(int32_t, int32_t) override {}
  void SetCapture(bool) override {}
  void Close() override {}
};

// Once a backend's steps have run out, right clicks (button down, then up,
// in turn) end any loop that still waits, so that a failing test fails
// instead of hanging. `count` is the backend's own counter.
inline platform::Message RescueRightClick(uint32_t& count) {
  const bool down = (++count % 2) == 1;
  return platform::Message{MainWindow, down ? platform::kMsgRightDown : platform::kMsgRightUp,
                           down ? platform::kKeyStateRight : 0u, platform::MouseParam(0, 0), 0};
}

// A backend that only keeps the last window title it was given.
class TitleBackend : public QuietBackend {
 public:
  explicit TitleBackend(std::string* title) : title_(title) {}
  void SetTitle(const std::string& utf8) override { *title_ = utf8; }

 private:
  std::string* title_;
};

}  // namespace zarn::testing
