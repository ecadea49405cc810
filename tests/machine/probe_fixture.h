// The frame of the probing tests: the driver frame with the texts of the
// probing dialogs, the clamping positions and the position window, gated
// input steps, and where the probing dialog puts its buttons and markers on
// this screen.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "driver_fixture.h"
#include "foundation/texts.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/jog_window.h"
#include "support/controller_models.h"
#include "support/paced_input.h"
#include "support/quiet_backend.h"
#include "ui/own_windows.h"

namespace zarn::testing {

class ProbeTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{15, "Go on?"},
                                           {29, "Stop?"},
                                           {759, "Waiting for the machine"},
                                           {835, "Serial link fault no."},
                                           {855, "Take them as they were?"},
                                           {1209, "Park now?"},
                                           {1560, "About the set-up"},
                                           {1569, "Reference tool"},
                                           {1575, "Tool-length mode"},
                                           {1583, "Probe position"},
                                           {1588, "Measure the reference"},
                                           {1593, "Type the reference"},
                                           {1598, "Clamping position 1"},
                                           {1604, "Wrong type"},
                                           {1605, "for the set-up"},
                                           {1927, "Park?"},
                                           {2152, "Measured"},
                                           {3026, "Measure the position"},
                                           {3031, "Probe menu"},
                                           {3032, "By jogging"},
                                           {3033, "Rectangle"},
                                           {3034, "Circle"},
                                           {3035, "Z level"},
                                           {3036, "F2: teach by jogging"},
                                           {3037, "Centre X only"},
                                           {3038, "Centre Y only"},
                                           {3039, "Centre X and Y"},
                                           {3040, "Nothing measured"},
                                           {3041, "no centre"},
                                           {3044, "Automatic: on"},
                                           {3045, "Automatic: off"},
                                           {3046, "Not automatic"},
                                           {3049, "Bad axis letter"},
                                           {3074, "Start points unset"},
                                           {3077, "Bore"},
                                           {3078, "Rectangle, offset"},
                                           {5930, "On one line"},
                                           {5931, "No contact"},
                                           {5935, "Probe anyway?"}},
                                          6000));
    OpenTextFile();
    std::memcpy(rec_.AxisLetters, "XYZA", 4);
    rec_.TravelX = rec_.TravelY = 300;
    rec_.TravelZ = 200;
    rec_.TravelA = 360;
  }
  void TearDown() override {
    FreeMcgState();
    SettleInput();
    // No input of these tests (a backend that answers every box) stays
    // for the next one.
    UseInput(std::make_unique<QuietBackend>());
    DriverTest::TearDown();
  }

  // A LANG MCG with automatic probing against the simulator.
  void UseMcg() {
    rec_.Type = 2;
    rec_.AutoProbing = 'J';
    rec_.McgOpenValue = 7;
    rec_.ReferenceAtOpen = 'N';
    rec_.SpindleOutput = 0;
    rec_.PauseAtOpen = 'N';
  }

  using Step = GatedInput::Step;
  static std::function<bool()> BoxAfter(uint32_t shown) {
    return [shown] { return LastMessageBox().shownCount > shown; };
  }
  static std::function<bool()> JogOpen() {
    return [] { return LastJogWindow().open; };
  }
  // A click: the pointer first, then the button down and up; each only
  // while the link is closed, so that no part of it arrives during a probe.
  static void AddClick(std::deque<Step>& steps, int32_t x, int32_t y) {
    const auto idle = [] { return !ComPortOpen; };
    steps.push_back({idle, MoveTo(x, y)});
    steps.push_back({idle, LeftDown(x, y)});
    steps.push_back({idle, LeftUp(x, y)});
  }
  static void AddKeys(std::deque<Step>& steps, const std::string& keys,
                      std::function<bool()> gate = nullptr) {
    for (char c : keys) steps.push_back({gate, CharKey(c)});
  }
  static void AddKey(std::deque<Step>& steps, const std::string& name,
                     std::function<bool()> gate = nullptr) {
    for (const platform::Message& m : KeyStrokeOf(name)) {
      steps.push_back({gate, m});
      gate = nullptr;
    }
  }
  GatedInput* Use(std::deque<Step> steps) {
    return UseInput(std::make_unique<GatedInput>(std::move(steps)));
  }

  // The probing dialog on this screen: its top-left corner, the centres of
  // its three buttons (edit values, probe, accept) and of a marker box.
  static void DialogCorner(int16_t& x1, int16_t& y1) {
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    x1 = int16_t((cx - 192) / 8 * 8);
    y1 = int16_t(cy - 192);
  }
  static platform::Point DialogButton(int index) {
    int16_t x1 = 0, y1 = 0;
    DialogCorner(x1, y1);
    return {x1 + 383 - 132 + 60, y1 + 36 + 32 * index + 14};
  }
  static platform::Point Marker(int16_t mx, int16_t my) {
    int16_t x1 = 0, y1 = 0;
    DialogCorner(x1, y1);
    return {x1 + 16 + mx + 5, y1 + 40 + my + 5};
  }

  McgModel model_;
};

}  // namespace zarn::testing
