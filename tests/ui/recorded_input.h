// A scripted input like ScriptedInput (one step per poll of the pointer
// code) that also keeps a copy of the screen as it stood when each step was
// handed out, and takes actions as steps: an action runs inside the poll
// (to raise a view interrupt, say) and hands out nothing.
#pragma once

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/main_window.h"
#include "platform/backends.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/quiet_backend.h"
#include "ui/scripted_input.h"

namespace zarn::testing {

using InputStep = std::variant<platform::Message, std::function<void()>>;

class RecordedInput : public QuietBackend {
 public:
  RecordedInput(std::deque<InputStep> steps, std::vector<platform::Surface>* frames)
      : steps_(std::move(steps)), frames_(frames) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (waiting < 2) return;
    if (steps_.empty()) {
      // Run out: right clicks end any loop that still waits.
      queue.push_back(RescueRightClick(extra_));
      return;
    }
    InputStep step = std::move(steps_.front());
    steps_.pop_front();
    if (frames_ != nullptr) frames_->push_back(platform::Framebuffer());
    if (auto* action = std::get_if<std::function<void()>>(&step)) {
      (*action)();
      return;
    }
    queue.push_back(std::get<platform::Message>(step));
  }

 private:
  std::deque<InputStep> steps_;
  std::vector<platform::Surface>* frames_;
  uint32_t extra_ = 0;
};

inline void UseRecordedInput(std::deque<InputStep> steps,
                             std::vector<platform::Surface>* frames = nullptr) {
  platform::UseBackend(std::make_unique<RecordedInput>(std::move(steps), frames));
}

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

inline std::deque<platform::Message> ClickAt(int32_t x, int32_t y) {
  return {MoveTo(x, y), LeftDown(x, y), LeftUp(x, y)};
}

inline std::deque<platform::Message> RightClickAt(int32_t x, int32_t y) {
  return {MoveTo(x, y), RightDown(x, y), RightUp(x, y)};
}

inline std::deque<platform::Message> KeyStrokeOf(const std::string& name) {
  std::deque<platform::Message> out;
  platform::KeyInfo key;
  if (platform::LookupKeyName(name, key)) platform::QueueKeyStroke(out, MainWindow, key, false, false, false);
  return out;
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

// With ZARN_SAVE_FRAMES naming a folder, the frame is saved there as a BMP
// to be looked at.
inline void SaveFrameForLooking(const platform::Surface& frame, const std::string& name) {
  if (const char* folder = std::getenv("ZARN_SAVE_FRAMES"))
    platform::SaveSurfaceBmp(frame, std::string(folder) + "/" + name + ".bmp");
}

// A backdrop that shows any pixel put back in the wrong place.
inline void PaintNoise(platform::Surface& s) {
  uint32_t v = 12345u;
  for (platform::Pixel& p : s.pixels) {
    v = v * 1103515245u + 12345u;
    p = (v >> 8) & 0x00FFFFFFu;
  }
}

}  // namespace zarn::testing
