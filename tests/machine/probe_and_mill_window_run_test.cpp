// Probe-and-mill through the machine window in the real program: a
// rectangle drawn and its toolpaths computed, File -> Export into the
// window of a LANG MCG machine on port 1 (a simulated controller with a
// tilted plate), "Probe and mill", "Probe + mill". The controller
// records the milled path, which follows the plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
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

// A prepared program folder and a LANG MCG simulator on port 1 whose plate
// falls away 1 mm per 10 mm in +X from Z 1.5 (clamping position 1); the
// 30 mm probe in the spindle touches it 30 mm higher.
struct TiltedPlateRun {
  explicit TiltedPlateRun(const char* name) : run(name) {
    PrepareProgramFolder(run);
    const std::string keptFolder = ProgramFolder;
    ProgramFolder = run.home.string() + "/";
    sim = std::make_unique<testing::SimulatedController>(1);
    ProgramFolder = keptFolder;
    model.SetSurface([](int32_t x, int32_t) { return 150 + x / 10 - 3000; });
    sim->SetModel(&model);
  }
  // With ZARN_LOOK set, the pictures go to that folder to be looked at.
  std::string Shot(const char* name) const {
    const char* shots = std::getenv("ZARN_LOOK");
    return shots ? "snapshot " + std::string(shots) + "/" + name + "\n" : run.Shot(name);
  }
  // Every feed lies 0.2 deep below the probed plate: machine Z = 0.2 +
  // 0.1 x + clamping Z 1.5 - tool length 1.0, in steps 70 + x / 10.
  void ExpectFeedsFollowThePlate() const {
    for (const auto& f : model.Feeds()) EXPECT_NEAR(f.z, 70 + f.x / 10.0, 1.0) << f.x << " " << f.y;
  }

  testing::ScriptedRun run;
  testing::McgModel model;
  std::unique_ptr<testing::SimulatedController> sim;
};

TEST(ProbeAndMillWindowRun, TheMilledRectangleFollowsATiltedPlate) {
  TiltedPlateRun t("probe-and-mill");
  ASSERT_TRUE(t.sim->Ready());
  auto shot = [&](const char* name) { return t.Shot(name); };
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Draw, "Rectangle X/Y": corner (10, 10), size 50 x 30.
      Click("70 10", 5) + Click("140 181", 20) + Typed("10 10") + Typed("50 30") + Key("Esc", 10) +
      // Output, "Compute toolpaths"; File, "Export...": the machine window.
      Click("310 10", 5) + Click("372 28", 100) + Click("15 10", 5) + Click("60 147", 60) +
      shot("window.bmp") +
      // "Probe and mill", its menu: "Probe + mill". The probe goes in,
      // the plate is probed, the milling tool goes in, the job runs.
      Click("660 245", 30) + shot("menu.bmp") + Click("700 314", 40) + shot("insert.bmp") +
      Key("Enter", 200) + shot("probed.bmp") + Key("Enter", 300) + shot("milled.bmp") +
      // The menu is back: closed with the right button.
      "click 700 500 right\n" + Idle(30) + shot("after.bmp") + "close\n";
  EXPECT_EQ(t.run.Run(script), 0);

  const testing::McgModel& model = t.model;
  ASSERT_FALSE(model.Probes().empty());
  ASSERT_GE(model.Feeds().size(), 4u);
  t.ExpectFeedsFollowThePlate();
  // The rectangle's corners at machine X 10 and 60 (and the clamping X) are
  // cut 5 mm apart in depth.
  int32_t lowX = model.Feeds()[0].x, highX = lowX;
  for (const auto& f : model.Feeds()) lowX = std::min(lowX, f.x), highX = std::max(highX, f.x);
  EXPECT_EQ(highX - lowX, 5000);
}

// The same run with a typed text line as the job: Text, "Text" opens the
// sign editor, the height button takes 10, "ZARN" is typed in the shipped
// stroke face, Escape ends the typing and "Back" the editor.
TEST(ProbeAndMillWindowRun, AMilledTextLineFollowsATiltedPlate) {
  TiltedPlateRun t("probe-and-mill-text");
  ASSERT_TRUE(t.sim->Ready());
  auto shot = [&](const char* name) { return t.Shot(name); };
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      Click("139 10", 5) + Click("172 28", 30) + Click("700 161", 30) + "text \"10\"\n" +
      Idle(5) + "key Enter\n" + Idle(30) + "text \"ZARN\"\n" + Idle(20) + "key Esc\n" +
      Idle(10) + "key B\n" + Idle(30) + shot("text.bmp") +
      // Output, "Compute toolpaths"; File, "Export...": the machine window.
      Click("310 10", 5) + Click("372 28", 100) + Click("15 10", 5) + Click("60 147", 60) +
      shot("window.bmp") +
      // "Probe and mill", "Probe + mill"; probe in, plate probed, the
      // milling tool in, the job run; the menu closed with the right button.
      Click("660 245", 30) + Click("700 314", 40) + Key("Enter", 40) + shot("probing.bmp") + Idle(160) +
      shot("probed.bmp") +
      Key("Enter", 300) + shot("milled.bmp") + "click 700 500 right\n" + Idle(30) + "close\n";
  EXPECT_EQ(t.run.Run(script), 0);

  // Z, A, R and N have three strokes or more each: at least 12 feeds.
  const testing::McgModel& model = t.model;
  ASSERT_FALSE(model.Probes().empty());
  ASSERT_GE(model.Feeds().size(), 12u);
  t.ExpectFeedsFollowThePlate();
  // Four letters 10 high are more than 20 mm (2000 steps) wide, so the cut
  // spans more than 2 mm (200 steps) of depth across the line; the probes,
  // 5 mm apart, reach to within one spacing of both ends of the cut.
  int32_t lowX = model.Feeds()[0].x, highX = lowX, lowZ = model.Feeds()[0].z, highZ = lowZ;
  for (const auto& f : model.Feeds()) {
    lowX = std::min(lowX, f.x), highX = std::max(highX, f.x);
    lowZ = std::min(lowZ, f.z), highZ = std::max(highZ, f.z);
  }
  EXPECT_GT(highX - lowX, 2000);
  EXPECT_GT(highZ - lowZ, 200);
  int32_t probeLow = model.Probes()[0].x, probeHigh = probeLow;
  for (const auto& p : model.Probes()) probeLow = std::min(probeLow, p.x), probeHigh = std::max(probeHigh, p.x);
  EXPECT_LE(probeLow, lowX + 500);
  EXPECT_GE(probeHigh, highX - 500);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
