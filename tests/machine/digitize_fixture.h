// The frame of the digitizing and probe-and-mill tests: a LANG MCG machine
// on the simulated controller (0.01 mm a step), clamping position 1 at
// (100, 50, 40), the probing parameters of section 16 and the texts the
// commands show.
#pragma once

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "job_fixture.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/surface_scan.h"
#include "support/controller_models.h"
#include "support/paced_input.h"

namespace zarn::testing {

// Puts a job test on a simulated machine whose work surface is a function. A test calls Surface()
// with a depth in millimetres, runs a command against model_, then compares positions with
// StepsAt() and reads probes_ to see how often the surface was asked for.
class DigitizeTest : public JobRunTest {
 protected:
  // The base set-up comes first, since the lines below replace its text file and overwrite fields
  // of its record.
  void SetUp() override {
    JobRunTest::SetUp();
    // The text file is closed before it is rewritten and opened again afterwards, so the commands
    // find the entries listed here.
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{8, "Write error"},
                                           {15, "Mill it?"},
                                           {29, "Stop?"},
                                           {42, "No data!"},
                                           {58, "Invalid values or data!"},
                                           {821, "Change the tool by hand:"},
                                           {822, "insert the tool of station "},
                                           {824, "Tool of station"},
                                           {825, ": jog down"},
                                           {836, "The job leaves the travel:"},
                                           {855, "Take them as they were?"},
                                           {877, "travel"},
                                           {1104, "Start the next run?"},
                                           {1784, "Tool change"},
                                           {606, "as drawing"},
                                           {759, "Waiting for the machine"},
                                           {823, "and confirm."},
                                           {835, "Serial link fault no."},
                                           {1209, "Park now?"},
                                           {1423, "Layer"},
                                           {2148, "Teach-in"},
                                           {2149, "Take Z"},
                                           {5970, "Scan field too wide!"}},
                                          6000));
    OpenTextFile();
    rec_.Type = 2;
    rec_.McgOpenValue = 7;
    rec_.ReferenceAtOpen = 'N';
    rec_.SpindleOutput = 0;
    rec_.McgFlapWhilePaused = 'N';
    rec_.ToolLengthMode = 3;
    rec_.ParkX = 5;
    rec_.ParkY = 7;
    rec_.ParkZ = 0;
    // With the clamping position at (100, 50, 40), these limits leave 200 mm in X, 150 mm in Y and
    // 20 mm in Z for a job.
    rec_.TravelX = 300;
    rec_.TravelY = 200;
    rec_.TravelZ = 60;
    rec_.TravelA = 360;
    std::memcpy(rec_.AxisLetters, "XYZA", 4);
    TClampPosRec& clamp = *MachineClamp(rec_, 1);
    clamp.X = 100;
    clamp.Y = 50;
    clamp.Z = 40;
    rec_.StationInSpindle = 1;
    // Station 1 is in the spindle with length 0, so adding its tool length to a height changes
    // nothing.
    SetStationToolLength(rec_, 1, 0.0f);
    WriteDefaultSection(kScanParamSection);
    WriteDefaultSection(5);
  }
  void TearDown() override {
    // The driver state goes before the base class takes down what it set up.
    FreeMcgState();
    JobRunTest::TearDown();
  }

  // A surface given in machine millimetres (Z downwards), counted as it is
  // probed.
  void Surface(std::function<double(double x, double y)> depth) {
    // The lambda keeps its own copy of depth, so the caller's function may go out of scope. It
    // also holds this, so the fixture must outlive its use. Steps 1250 reach depth as 12.5 mm, and
    // a result of 3.2 mm goes back as 320 steps.
    model_.SetSurface([this, depth](int32_t x, int32_t y) {
      // Counts calls, not distinct points: a place probed twice counts twice.
      ++probes_;
      return int32_t(std::lround(depth(x / 100.0, y / 100.0) * 100));
    });
  }
  // Take shownCount before the action that raises the box; the step then waits for a newer one and
  // ignores a box already shown.
  static std::function<bool()> BoxAfter(uint32_t shown) {
    return [shown] { return LastMessageBox().shownCount > shown; };
  }

  McgModel model_;
  std::atomic<int> probes_{0};
};

// Machine millimetres as controller steps.
inline McgModel::Position StepsAt(double x, double y, double z) {
  // Rounds to the nearest step, halves away from zero: 0.125 mm gives 13. Plain truncation would
  // turn 0.29 mm into 28, because 0.29 * 100 falls just below 29.
  return {int32_t(std::lround(x * 100)), int32_t(std::lround(y * 100)), int32_t(std::lround(z * 100))};
}

}  // namespace zarn::testing
