// Counting the message boxes a routine shows, with Enter keys waiting to
// answer each of them.
#pragma once

#include <cstdint>

#include <deque>
#include <memory>

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/quiet_backend.h"

namespace zarn::testing {

// Runs f with four Enter keys queued; the number of boxes it showed.
template <typename F>
uint32_t CountMessageBoxes(F f) {
  ClearKeyQueue();
  for (int i = 0; i < 4; ++i) PushKey(13);
  const uint32_t before = LastMessageBox().shownCount;
  f();
  ClearKeyQueue();
  return LastMessageBox().shownCount - before;
}

// A backend that answers every message box the moment it is shown, with
// one typed letter (J: yes), however many input polls the routine made
// before it; other input it gives none but the messages handed in first,
// one per poll (the keys that end a dialog before the boxes come). Install
// it with UseInput.
class AnswerEachBox : public QuietBackend {
 public:
  explicit AnswerEachBox(char letter, std::deque<platform::Message> first = {})
      : letter_(letter), first_(std::move(first)) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t) override {
    if (!first_.empty()) {
      queue.push_back(first_.front());
      first_.pop_front();
      return;
    }
    const uint32_t shown = LastMessageBox().shownCount;
    if (shown == answered_) return;
    answered_ = shown;
    queue.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t(letter_), 1, 0});
  }

 private:
  char letter_;
  std::deque<platform::Message> first_;
  uint32_t answered_ = LastMessageBox().shownCount;
};

// Runs f with every message box answered by Enter the moment it shows,
// however much other input f takes (a merge that looks for Esc every few
// rows would swallow keys queued in advance); the number of boxes it
// showed. The answering backend stays installed for the rest of the test.
template <typename F>
uint32_t CountBoxesAnsweringEach(F f) {
  platform::UseBackend(std::make_unique<AnswerEachBox>('\r'));
  const uint32_t before = LastMessageBox().shownCount;
  f();
  return LastMessageBox().shownCount - before;
}

}  // namespace zarn::testing
