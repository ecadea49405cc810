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
#include <memory>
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

using testing::AnyDark;
using testing::Bluish;
using testing::Click;
using testing::Idle;

std::string Key(const char* name, int idle = 3) {
  return std::string("key ") + name + "\n" + Idle(idle);
}
std::string Typed(const char* text) {
  return Idle(10) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}

// The settings of the run: the machine as the remembered export and a
// MIMAKI record as `adjust` leaves it.
template <typename F>
void PrepareProgramFolder(const testing::ScriptedRun& run, F adjust) {
  WriteDefaultSettings();
  RememberExport(3200);
  TMachineRec rec{};
  ReadMachineRec(rec);
  rec.Type = 0;
  adjust(rec);
  WriteMachineRec(rec);
  std::ofstream(run.home / "ZARN.PAR", std::ios::binary)
      .write(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);
}

// A simulated controller as the device of port 1 of the run's program
// folder, answering through `model`.
std::unique_ptr<testing::SimulatedController> ControllerOfTheRun(const testing::ScriptedRun& run,
                                                                 testing::ControllerModel* model) {
  const std::string keptFolder = ProgramFolder;
  ProgramFolder = run.home.string() + "/";
  auto sim = std::make_unique<testing::SimulatedController>(1);
  ProgramFolder = keptFolder;
  sim->SetModel(model);
  return sim;
}

TEST(MachineWindowRun, ARectangleGoesToTheLangMcgControllerThroughTheWindow) {
  testing::ScriptedRun run("machine-window");
  // Port 2 (the type menu and serial page change it); two copies with a
  // pause between them: the run status stands still there.
  PrepareProgramFolder(run, [](TMachineRec& rec) {
    rec.ComPort = 2;
    rec.RepeatCount = 1;
    rec.PauseAtOpen = 'J';
  });
  testing::McgModel model;
  const auto controller = ControllerOfTheRun(run, &model);
  testing::SimulatedController& sim = *controller;
  ASSERT_TRUE(sim.Ready());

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

// A MIMAKI plotter whose buffer fills: odd parity, XON/XOFF on port 1. Once
// the first byte of the set-up line is in, the plotter holds the link with
// XOFF for good; the waiting message shows in the status line, Escape and
// one "Yes" end the run. A second "Run job" on the same port then sends the
// whole job.
size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

TEST(MachineWindowXoffRun, AHeldPlotterStopsAtOneYesAndTheNextJobRuns) {
  testing::ScriptedRun run("machine-xoff");
  PrepareProgramFolder(run, [](TMachineRec& rec) {
    rec.ComPort = 1;
    rec.Parity = 'O';
    rec.Handshake = 3;
    // A pause before every byte, so that the XOFF is in long before the
    // set-up line is out.
    rec.ByteDelay = 10;
    rec.RepeatCount = 0;
    rec.PauseAtOpen = 'N';
  });
  testing::XoffAfterBytes model(1);
  const auto controller = ControllerOfTheRun(run, &model);
  testing::SimulatedController& sim = *controller;
  ASSERT_TRUE(sim.Ready());

  const char* shots = std::getenv("ZARN_LOOK");
  auto shot = [&](const char* name) {
    return shots ? "snapshot " + std::string(shots) + "/" + name + "\n" : run.Shot(name);
  };
  // The wait looks for Escape only once its message shows, so the steps
  // after "Run job" are taken up while the message stands.
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Draw, "Rectangle X/Y": corner (10, 10), size 50 x 30.
      Click("70 10", 5) + Click("140 181", 20) + Typed("10 10") + Typed("50 30") + Key("Esc", 10) +
      // Output, "Compute toolpaths"; File, "Export...": the machine window.
      Click("310 10", 5) + Click("372 28", 100) + Click("15 10", 5) + Click("60 147", 60) +
      // Run the job; it is held within the set-up line.
      Click("660 211", 20) + shot("waiting.bmp") + Key("Esc", 20) + Key("Y", 100) +
      shot("stopped.bmp") +
      // The second job.
      Click("660 211", 400) + shot("second.bmp") + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  const std::string setUp = "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r";
  const std::string received = sim.Received();
  const size_t second = received.find(setUp);
  ASSERT_NE(second, std::string::npos) << received;
  EXPECT_GT(second, 0u) << received;
  // The first job ended within its held line; the second sent the
  // rectangle's moves whole.
  EXPECT_EQ(Count(received.substr(0, second), "\r"), 0u) << received;
  EXPECT_EQ(Count(received, setUp), 1u) << received;
  EXPECT_GE(Count(received.substr(second), "ZM"), 5u) << received;

  if (shots) return;
  platform::Surface waiting;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "waiting.bmp").string(), waiting),
            platform::BmpError::None);
  // "Waiting for the machine (Esc = stop)" on its coloured bar.
  EXPECT_TRUE(testing::LegibleText(waiting, 8, 36, 8 + 8 * 36 - 1, 47, 36));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
