// The state the transform and copy tests start from: the drawing-file
// fixture (default settings, 16 empty layers, the cancelling input) with a
// drawing area of known pixels showing the world box (0, 0)-(100, 100), an
// empty selection and clipboard, and helpers to put a selection in place
// and to turn world points into client pixels for clicks.
#pragma once

#include <string>

#include "drawing/drawing_file_fixture.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn::testing {

class TransformFixture : public DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    PixelMargin = 8;
    PixelAspect = 1.0f;
    FitViewToBox(TBoxRec{{1, 0, 0}, {5, 100, 100}});
    SelectionActive = 0;
    for (const char* name : {kSelectionFileName, "VekArZwC.TMP", "VekArZw.TMP", "VekAR2.TMP"})
      WriteFile(name, "");
    AllocUndoStores();
    StatusLineWidth = 600;
  }

  // The parts one after the other, each after a few quiet rounds and each
  // step handed out only while no key waits, so that typed text arrives
  // after the command has emptied the key queue for its next input.
  static void Feed(const std::vector<std::deque<platform::Message>>& parts) {
    FeedWith<PacedInput>(parts);
  }
  // The same, with every message box answered by Enter the moment it shows.
  static void FeedAnsweringBoxes(const std::vector<std::deque<platform::Message>>& parts) {
    FeedWith<BoxAnsweringInput>(parts);
  }
  static std::deque<platform::Message> Typed(const std::string& text) {
    std::deque<platform::Message> feed;
    AppendTyped(feed, text + "\r");
    return feed;
  }
  class BoxAnsweringInput : public PacedInput {
   public:
    using PacedInput::PacedInput;
    void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
      if (LastMessageBox().shownCount != answered_) {
        answered_ = LastMessageBox().shownCount;
        queue.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t('\r'), 1, 0});
        return;
      }
      PacedInput::Poll(queue, waiting);
    }

   private:
    uint32_t answered_ = LastMessageBox().shownCount;
  };
  template <typename Input>
  static void FeedWith(const std::vector<std::deque<platform::Message>>& parts) {
    SettleInput();
    MouseButtonState = 0;
    std::deque<InputStep> steps;
    for (const auto& part : parts) {
      for (int i = 0; i < 6; ++i) steps.push_back(std::function<void()>([] {}));
      for (const platform::Message& m : part) steps.push_back(m);
    }
    UseInput(std::make_unique<Input>(std::move(steps), Pacing(true)));
  }

  void TearDown() override {
    FreeUndoStores();
    SelectionActive = 0;
    DrawingFileFixture::TearDown();
  }

  // The records become the active selection.
  void Select(const Records& r) {
    PutRecords(kSelectionFileName, r);
    SelectionActive = 1;
  }
  Records Selection() const { return GetRecords(kSelectionFileName); }
  Records LayerRecords(int n) const { return GetRecords("Layer" + std::to_string(n) + ".TMP"); }

  // The client pixel of a world point.
  static platform::Point Pixel(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, x, y);
    return platform::Point{sx, sy};
  }
};

}  // namespace zarn::testing
