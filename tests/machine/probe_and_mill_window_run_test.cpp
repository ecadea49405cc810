// Probe-and-mill through the machine window in the real program: a
// rectangle drawn and its toolpaths computed, File -> Export into the
// window of a LANG MCG machine on port 1 (a simulated controller with a
// tilted plate), "Probe and mill", "tasten + fräsen". The controller
// records the milled path, which follows the plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "exchange/dispatch/exchange_menus.h"
#include "foundation/folders.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "machine/machine_record.h"
#include "machine/surface_scan.h"
#include "support/controller_models.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

std::string Key(const char* name, int idle = 3) { return std::string("key ") + name + "\n" + Idle(idle); }
std::string Typed(const char* text) {
  return Idle(10) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}

void PrepareProgramFolder(const testing::ScriptedRun& run) {
  WriteDefaultSettings();
  RememberExport(3200);
  TMachineRec rec{};
  ReadMachineRec(rec);
  const uint8_t before = rec.Type;
  rec.Type = 2;
  ApplyTypePresets(rec, before);
  ApplySerialPresets(rec);
  rec.ComPort = 1;
  rec.ReferenceAtOpen = 'N';
  rec.ToolLengthMode = 3;
  rec.RepeatCount = 0;
  rec.PauseAtOpen = 'N';
  rec.CheckWorkArea = 'N';
  WriteMachineRec(rec);
  TScanParamRec p{};
  ReadScanParams(p);
  p.StepX = 5;
  p.MinTravel = 3;
  p.MaxTravel = 10;
  p.ProbeLength = 30;
  WriteScanParams(p);
  std::ofstream(run.home / "ZARN.PAR", std::ios::binary)
      .write(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);
}

TEST(ProbeAndMillWindowRun, TheMilledRectangleFollowsATiltedPlate) {
  testing::ScriptedRun run("probe-and-mill");
  PrepareProgramFolder(run);
  const std::string keptFolder = ProgramFolder;
  ProgramFolder = run.home.string() + "/";
  testing::McgModel model;
  testing::SimulatedController sim(1);
  ProgramFolder = keptFolder;
  ASSERT_TRUE(sim.Ready());
  // The plate falls away 1 mm per 10 mm in +X from Z 1.5 (clamping position
  // 1); the 30 mm probe in the spindle touches it 30 mm higher.
  model.SetSurface([](int32_t x, int32_t) { return 150 + x / 10 - 3000; });
  sim.SetModel(&model);

  const char* shots = std::getenv("ZARN_LOOK");
  auto shot = [&](const char* name) {
    return shots ? "snapshot " + std::string(shots) + "/" + name + "\n" : run.Shot(name);
  };
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Draw, "Rectangle X/Y": corner (10, 10), size 50 x 30.
      Click("70 10", 5) + Click("140 181", 20) + Typed("10 10") + Typed("50 30") + Key("Esc", 10) +
      // Output, "Compute toolpaths"; File, "Export...": the machine window.
      Click("310 10", 5) + Click("372 28", 100) + Click("15 10", 5) + Click("60 147", 60) +
      shot("window.bmp") +
      // "Probe and mill", its menu: "tasten + fräsen". The probe goes in,
      // the plate is probed, the milling tool goes in, the job runs.
      Click("660 245", 30) + shot("menu.bmp") + Click("700 314", 40) + shot("insert.bmp") +
      Key("Enter", 200) + shot("probed.bmp") + Key("Enter", 300) + shot("milled.bmp") +
      // The menu is back: closed with the right button.
      "click 700 500 right\n" + Idle(30) + shot("after.bmp") + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // Every feed lies 0.2 deep below the probed plate: machine Z = 0.2 +
  // 0.1 x + clamping Z 1.5 - tool length 1.0, in steps 70 + x / 10.
  ASSERT_FALSE(model.Probes().empty());
  ASSERT_GE(model.Feeds().size(), 4u);
  for (const auto& f : model.Feeds()) EXPECT_NEAR(f.z, 70 + f.x / 10.0, 1.0) << f.x << " " << f.y;
  // The rectangle's corners at machine X 10 and 60 (and the clamping X) are
  // cut 5 mm apart in depth.
  int32_t lowX = model.Feeds()[0].x, highX = lowX;
  for (const auto& f : model.Feeds()) lowX = std::min(lowX, f.x), highX = std::max(highX, f.x);
  EXPECT_EQ(highX - lowX, 5000);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
