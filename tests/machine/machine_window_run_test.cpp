// The machine window end to end in the real program: a rectangle drawn and
// its toolpaths computed from an empty program folder, File -> Export with
// the machine as the remembered export, the LANG MCG type chosen on the
// type menu, port 1 set on the serial page (its device a simulated
// controller on a pseudo-terminal), the job run in two copies. The
// controller records the rectangle's moves in machine steps; the snapshots
// show the machine page, the serial page and the run status, taken while
// the run waits between the copies.
#include <gtest/gtest.h>

#include <cstdlib>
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
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

std::string Key(const char* name, int idle = 3) {
  return std::string("key ") + name + "\n" + Idle(idle);
}
std::string Typed(const char* text) {
  return Idle(10) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}

bool Bluish(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return b > r + 40 && b > g + 20;
}

// Any near-black pixel in the box.
bool AnyDark(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      const uint32_t p = s.At(x, y);
      if (((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60) return true;
    }
  return false;
}

// The settings of the run: the machine as the remembered export, a MIMAKI
// record on port 2, and the simulated controller as the device of port 1.
void PrepareProgramFolder(const testing::ScriptedRun& run) {
  WriteDefaultSettings();
  RememberExport(3200);
  TMachineRec rec{};
  ReadMachineRec(rec);
  rec.Type = 0;
  rec.ComPort = 2;
  // Two copies with a pause between them: the run status stands still there.
  rec.RepeatCount = 1;
  rec.PauseAtOpen = 'J';
  WriteMachineRec(rec);
  std::ofstream(run.home / "ZARN.PAR", std::ios::binary)
      .write(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);
}

TEST(MachineWindowRun, ARectangleGoesToTheLangMcgControllerThroughTheWindow) {
  testing::ScriptedRun run("machine-window");
  PrepareProgramFolder(run);
  const std::string keptFolder = ProgramFolder;
  ProgramFolder = run.home.string() + "/";
  testing::McgModel model;
  testing::SimulatedController sim(1);
  ProgramFolder = keptFolder;
  ASSERT_TRUE(sim.Ready());
  sim.SetModel(&model);

  const char* shots = std::getenv("ZARN_LOOK");
  auto shot = [&](const char* name) {
    return shots ? "snapshot " + std::string(shots) + "/" + name + "\n" : run.Shot(name);
  };
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Draw, "Rectangle X/Y": corner (10, 10), size 50 x 30.
      Click("70 10", 5) + Click("140 181", 20) + Typed("10 10") + Typed("50 30") + Key("Esc", 10) +
      // Output, "Compute toolpaths".
      Click("310 10", 5) + Click("372 28", 100) + shot("paths.bmp") +
      // File, "Export...": the machine window.
      Click("15 10", 5) + Click("60 147", 60) + shot("window.bmp") +
      // The type menu: LANG MCG.
      Click("680 76", 10) + shot("types.bmp") + Click("720 125", 20) + shot("mcg.bmp") +
      // The set-up pages: the general page left, port 1 on the serial page.
      Click("680 93", 20) + Key("Esc", 10) + Click("539 82", 20) + "text \"1\"\n" + Idle(10) +
      shot("serial.bmp") + Key("F1", 10) + Click("673 55", 10) +
      // Run the job. The question between the copies waits for its key,
      // however many rounds the first copy took: plenty of idle rounds
      // before the snapshot and the answer.
      Click("660 211", 300) + shot("status.bmp") + Key("Y", 300) + shot("after.bmp") + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // Both copies of the rectangle (10, 10) - (60, 40) at 0.01 mm a step, cut
  // from its first corner at Z 0.2 deep + 1.5 (clamping position 1) - 1.0
  // (the tool length of station 1): 70 steps.
  using P = testing::McgModel::Position;
  const std::vector<P> rectangle = {
      {1000, 1000, 70}, {6000, 1000, 70}, {6000, 4000, 70}, {1000, 4000, 70}, {1000, 1000, 70}};
  std::vector<P> twice = rectangle;
  twice.insert(twice.end(), rectangle.begin(), rectangle.end());
  EXPECT_EQ(model.Feeds(), twice);

  // The type menu and the serial page saved the record.
  std::ifstream par(run.home / "ZARN.PAR", std::ios::binary);
  par.read(reinterpret_cast<char*>(SettingsBlock.bytes), kSettingsSize);
  TMachineRec rec{};
  ReadMachineRec(rec);
  EXPECT_EQ(+rec.Type, 2);
  EXPECT_EQ(+rec.ComPort, 1);
  EXPECT_EQ(+rec.Parity, 'N');  // the LANG MCG line, forced by the serial page
  EXPECT_EQ(+rec.DataBits, 8);

  if (shots) return;
  platform::Surface window, serial, status, after;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "window.bmp").string(), window), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "serial.bmp").string(), serial), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "status.bmp").string(), status), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "after.bmp").string(), after), platform::BmpError::None);
  // "Digitize surface" (side button 14) is grey for the MIMAKI and black
  // once the LANG MCG is chosen.
  EXPECT_FALSE(AnyDark(window, 650, 307, 730, 320));
  EXPECT_TRUE(AnyDark(after, 650, 307, 730, 320));
  // The serial page's title bar over the drawing, the run status window's
  // caption over the side menu.
  EXPECT_TRUE(Bluish(serial.At(300, 254)));
  EXPECT_FALSE(Bluish(window.At(300, 254)));
  EXPECT_TRUE(Bluish(status.At(700, 66)));
  EXPECT_FALSE(Bluish(after.At(700, 66)));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
