// Probing end to end in the real program: a job exported to the machine
// window of a LANG MCG with automatic probing, the clamping positions opened
// from it, F2 and "Probe a rectangle" from the probe menu, the four sides
// of a work piece probed against the simulated controller, the centre
// accepted and kept as clamping position 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/dispatch/exchange_menus.h"
#include "foundation/folders.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "machine/machine_record.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/controller_models.h"
#include "support/pixel_checks.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::AnyBluish;
using testing::AnyDark;
using testing::Click;
using testing::Idle;

std::string Key(const char* name, int idle = 3) {
  return std::string("key ") + name + "\n" + Idle(idle);
}
std::string Typed(const char* text) {
  return Idle(10) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}

// A LANG MCG with automatic probing on port 1, 0.01 mm a step, the four
// start points of the rectangle probing outside a piece from X 20 to 80
// and Y 10 to 40.
void PrepareProgramFolder(const testing::ScriptedRun& run) {
  WriteDefaultSettings();
  RememberExport(3200);
  TMachineRec rec{};
  ReadMachineRec(rec);
  rec.Type = 2;
  ApplySerialPresets(rec);
  rec.ComPort = 1;
  rec.AutoProbing = 'J';
  rec.ReferenceAtOpen = 'N';
  rec.PauseAtOpen = 'N';
  std::memcpy(rec.AxisLetters, "XYZA", 4);
  for (int i = 0; i < 4; ++i) rec.AxisFactor[i] = 0.01f;
  rec.TravelX = rec.TravelY = 300;
  rec.TravelZ = 100;
  const float starts[4][3] = {{10, 25, 5}, {50, 0, 5}, {90, 25, 5}, {50, 50, 5}};
  std::memcpy(rec.RectProbeStart, starts, sizeof starts);
  rec.ProbingTravel = 20;
  rec.ClampIndex = 1;
  TClampPosRec& clamp = *MachineClamp(rec, 1);
  clamp.X = clamp.Y = 0;
  WriteMachineRec(rec);
  std::ofstream(run.home / "ZARN.PAR", std::ios::binary)
      .write(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);
}

// Where the probing dialog stands in a window of 800 x 600: its corner at
// (200, 96), the picture 16 and 40 pixels in, the buttons at the right.
std::string Marker(int x, int y) {
  return std::to_string(200 + 16 + x + 5) + " " + std::to_string(96 + 40 + y + 5);
}
const char* const kProbeButton = "511 178";
const char* const kAcceptButton = "511 210";

TEST(ProbeRun, ARectangleProbedOnTheLangMcgBecomesClampingPositionOne) {
  testing::ScriptedRun run("probe-run");
  PrepareProgramFolder(run);
  const std::string keptFolder = ProgramFolder;
  ProgramFolder = run.home.string() + "/";
  testing::McgModel model;
  testing::SimulatedController sim(1);
  ProgramFolder = keptFolder;
  ASSERT_TRUE(sim.Ready());
  model.SetWorkPieceXY(2000, 1000, 8000, 4000);
  sim.SetModel(&model);

  const char* shots = std::getenv("ZARN_LOOK");
  auto shot = [&](const char* name) {
    return shots ? "snapshot " + std::string(shots) + "/" + name + "\n" : run.Shot(name);
  };
  // Each side: its marker, then the probe button; the probe search looks
  // for Esc once a step, each look a round of the script (a probe here takes
  // fewer than 150; the rounds left over pass in the dialog).
  std::string probing;
  const int markers[4][2] = {{3, 36}, {46, 69}, {88, 36}, {46, 2}};
  for (const auto& m : markers)
    probing += Click(Marker(m[0], m[1]).c_str(), 5) + Click(kProbeButton, 600);
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Draw, "Rectangle X/Y": corner (10, 10), size 50 x 30.
      Click("70 10", 5) + Click("140 181", 20) + Typed("10 10") + Typed("50 30") + Key("Esc", 10) +
      // Output, "Compute toolpaths".
      Click("310 10", 5) + Click("372 28", 100) +
      // File, "Export...": the machine window; "Clamping, extras".
      Click("15 10", 5) + Click("60 147", 60) + Click("680 127", 20) + shot("extras.bmp") +
      // The clamping positions: F2 with the pointer at (100, 300) opens the
      // probe menu there; "Probe a rectangle".
      "move 100 300\n" + Idle(5) + Key("F2", 10) + shot("menu.bmp") + Click("420 327", 20) +
      shot("dialog.bmp") + probing + shot("probed.bmp") +
      // Accepted, the box confirmed, the clamping positions kept with F1.
      Click(kAcceptButton, 10) + Key("Enter", 10) + shot("clamp.bmp") + Key("F1", 10) +
      Key("Esc", 10) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // Each side was probed from its start towards the piece: the probe came
  // to rest on the left edge (X 20), the front (Y 10), the right edge (X 80)
  // and the back (Y 40), each within the last step of 0.001 mm.
  bool left = false, front = false, right = false, back = false;
  for (const auto& p : model.Feeds()) {
    left = left || (p.y == 2500 && p.x >= 2000 && p.x <= 2001);
    right = right || (p.y == 2500 && p.x >= 7999 && p.x <= 8000);
    front = front || (p.x == 5000 && p.y >= 1000 && p.y <= 1001);
    back = back || (p.x == 5000 && p.y >= 3999 && p.y <= 4000);
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(front);
  EXPECT_TRUE(right);
  EXPECT_TRUE(back);

  // Clamping position 1 holds the centre (50, 25), saved with the record.
  std::ifstream par(run.home / "ZARN.PAR", std::ios::binary);
  par.read(reinterpret_cast<char*>(SettingsBlock.bytes), kSettingsSize);
  TMachineRec rec{};
  ReadMachineRec(rec);
  EXPECT_EQ(+rec.ClampIndex, 1);
  EXPECT_NEAR(MachineClamp(rec, 1)->X, 50, 0.002);
  EXPECT_NEAR(MachineClamp(rec, 1)->Y, 25, 0.002);

  if (shots) return;
  platform::Surface dialog, probed;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "dialog.bmp").string(), dialog), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "probed.bmp").string(), probed), platform::BmpError::None);
  // The centre X and Y fields (rows 20 and 21, columns 63 to 70): grey
  // 0.000 before probing, the measured values in blue after.
  for (int row : {20, 21}) {
    EXPECT_FALSE(AnyBluish(dialog, 504, row * 16 + 5, 567, row * 16 + 15)) << row;
    EXPECT_TRUE(AnyBluish(probed, 504, row * 16 + 5, 567, row * 16 + 15)) << row;
  }
  // The hint row (row 23) holds its text.
  EXPECT_TRUE(AnyDark(probed, 216, 23 * 16 + 5, 400, 23 * 16 + 15));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
