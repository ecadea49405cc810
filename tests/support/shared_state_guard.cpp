// Every test leaves the state the program keeps in globals as it found it:
// the suites run in one process, in any order. After each test this guard
// puts back what a test may leave behind without meaning to (an input
// backend it installed, a clock, a held mouse button, a key, a line in the
// status line, an open port, a text alignment), so no test depends on which
// ran before it.
#include <gtest/gtest.h>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "machine/serial_link.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class SharedStateGuard : public ::testing::EmptyTestEventListener {
  struct Kept {
    uint8_t statusState = 0;
    uint8_t mouseButtons = 0, mouseFlags = 0;
    int16_t mouseX = 0, mouseY = 0, commandCode = 0, linkState = 0;
    int32_t busyDelay = 2000, pendingError = 0;
    uint16_t machineError = 0;
    uint8_t viewInterrupt = 0, viewType = 254;
    platform::AlignH alignH = platform::AlignH::Left;
    platform::AlignV alignV = platform::AlignV::Top;
  };

  void OnTestStart(const ::testing::TestInfo&) override {
    kept_.statusState = StatusState;
    kept_.mouseButtons = MouseButtonState;
    kept_.mouseFlags = MouseKeyFlags;
    kept_.mouseX = MouseX;
    kept_.mouseY = MouseY;
    kept_.commandCode = CommandCode;
    kept_.linkState = LinkState;
    kept_.busyDelay = BusyMessageDelay;
    kept_.pendingError = PendingErrorCode;
    kept_.machineError = MachineErrorWord;
    kept_.viewInterrupt = ViewInterrupt;
    kept_.viewType = ViewType;
    if (MainWindow != 0) {
      kept_.alignH = CurrentCanvas().alignH;
      kept_.alignV = CurrentCanvas().alignV;
    }
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    // A clock a test installed lives on its stack.
    if (!platform::RealClockInstalled()) platform::SetClock(nullptr);
    CloseComPort();
    if (MainWindow != 0) {
      // The input a test installed would answer the next test's questions.
      const platform::Size size = platform::ClientSize();
      platform::UseHeadlessBackend(size.cx, size.cy);
      CurrentCanvas().alignH = kept_.alignH;
      CurrentCanvas().alignV = kept_.alignV;
    }
    ClearKeyQueue();
    StatusState = kept_.statusState;
    MouseButtonState = kept_.mouseButtons;
    MouseKeyFlags = kept_.mouseFlags;
    MouseX = kept_.mouseX;
    MouseY = kept_.mouseY;
    CommandCode = kept_.commandCode;
    LinkState = kept_.linkState;
    BusyMessageDelay = kept_.busyDelay;
    PendingErrorCode = kept_.pendingError;
    MachineErrorWord = kept_.machineError;
    ViewInterrupt = kept_.viewInterrupt;
    ViewType = kept_.viewType;
  }

  Kept kept_;
};

const bool kGuardInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateGuard);
  return true;
}();

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
