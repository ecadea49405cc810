// The jog and position window: the operator moves the machine step by step
// with its two pads, keys or the machine's hand control and takes X, Y, Z
// and A as the result.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "machine/machine_record.h"

namespace zarn {

// Position input flags.
constexpr uint8_t kJogX = 1;
constexpr uint8_t kJogY = 2;
constexpr uint8_t kJogZ = 4;
constexpr uint8_t kJogA = 8;
constexpr uint8_t kJogEnabled = 16;
constexpr uint8_t kJogNoParkQuestion = 32;
constexpr uint8_t kJogCheckStation = 64;
constexpr uint8_t kJogParkAroundWork = 128;
// Probe mode bits.
constexpr uint8_t kJogFollowMode = 1;
constexpr uint8_t kJogMeasureMode = 2;
constexpr uint8_t kJogNoLift = 4;

// Opens the link, runs the window and writes the enabled values back; the
// link is closed and its failures reported before it returns. `length` is
// passed by every caller and not read.
void RunPositionInput(const std::string& title, const std::string& prompt, uint8_t flags,
                      uint8_t mode, float& x, float& y, float& z, float& a, float length,
                      TMachineRec& machine, const TToolRec* openArgument, uint8_t work);
// The window alone; the link must be open. OK writes the taken values into
// all four variables; a cancel leaves them and sets the pending error code 1.
void JogWindow(const std::string& title, const std::string& prompt, float& x, float& y, float& z,
               float& a, TMachineRec& machine, uint8_t mode, uint8_t flags);
void InputPointPosition(TMachineRec& machine, TElementRec& point);

// What the last jog window showed, kept for diagnostics and tests (the
// window never reads it): its title, its prompt, whether it is open now.
struct TJogWindowRecord {
  std::string title;
  std::string prompt;
  bool open = false;
  uint32_t openedCount = 0;
};
const TJogWindowRecord& LastJogWindow();

}  // namespace zarn
