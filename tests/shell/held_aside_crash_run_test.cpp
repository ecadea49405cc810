// Commands that put the user's work aside while they run (the relief in
// its backup, the free contours' copy), stopped before each of their file
// calls as a kill stops them, and started again in the same folder: the
// user's contours and relief are as before the command or as after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/close_box_run.h"
#include "support/element_file_io.h"
#include "support/crash_points.h"
#include "support/relief_insert_steps.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::CrashPointRun;
using testing::FileBytes;
using testing::Idle;
using testing::TCrashPoint;

// The second start: its message (if any) answered, the start key, then the
// window closed.
const std::string kRestart = Idle(60) + "key Enter\n" + Idle(20) + "close\n" + Idle(20);

// The relief, the drawing's layers and the relief objects' properties.
const std::vector<std::string> kUserFiles = {"RELAR0.TMR", "Layer0.TMP", "Layer1.TMP",
                                             "Layer2.TMP", "EIGENSCH.TMP"};

// The sizes of the files, for a failure's message.
std::string Sizes(const std::map<std::string, std::string>& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += " " + name + ":" + std::to_string(bytes.size());
  return text;
}

// What a start reads after a relief command: the relief, its backup and
// journal, the objects' properties and rasters, the layers, the selection
// and the parked free contours (with their temporary siblings), and the
// records; the relief's own work copies are left out.
std::vector<std::string> ReliefRowStops() {
  return testing::WithStartRecords({"RELAR0.TMR", "RELAR0.BAK", "RELJOUR.TMP", "EIGENSCH.*",
                                    "RO*.TMR", "Layer*", "VekAR1.TMP*", "VekArZw*"});
}

// Runs `command` stopped at each of its calls: after every stop and a
// second start the user's files are as a whole run closed before the
// command's first step (`before`) or after its last leaves them. `changes`,
// when given: the command's whole run changes them (a command closed while
// it waits changes nothing). `size`: the window's, for the command's
// clicks; `files`: the ones compared; `stopsAt`, when given: the files
// whose calls it stops at (every call otherwise).
void ExpectBeforeOrAfter(const char* tag, const CrashPointRun::TLay& lay,
                         const std::string& upTo, const std::string& command,
                         std::optional<bool> changes, const std::string& size = "800x600",
                         const std::vector<std::string>& files = kUserFiles,
                         const std::vector<std::string>& stopsAt = {}) {
  CrashPointRun crash(tag, size);
  crash.StopOnlyAt(stopsAt);
  crash.RunWhole(lay, testing::Started() + upTo + "close\n", kRestart);
  const auto before = FileBytes(crash.Home(), files);
  const testing::TUserRecords usersBefore = testing::UserRecordsOf(crash.Home());
  crash.RunWhole(lay, testing::Started() + upTo + command + "close\n", kRestart);
  const auto after = FileBytes(crash.Home(), files);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(crash.Home());
  if (changes) ASSERT_EQ(before != after, *changes) << "the command's whole run";
  const uint64_t calls = crash.ForEveryCall(
      lay, testing::Started() + upTo + "stops\n" + command + "close\n", kRestart,
      [&](const TCrashPoint& point, const fs::path& home) {
        const auto now = FileBytes(home, files);
        EXPECT_TRUE(now == before || now == after)
            << "after a stop before call " << point.line << ":" << Sizes(now) << "; before:"
            << Sizes(before) << "; after:" << Sizes(after);
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
      });
  EXPECT_LE(calls, 150u);
}

// A block relief of 60 x 60 cells and a rectangle in layer 0.
void ReliefAndRectangle(const fs::path& home) {
  testing::WriteBlockRelief((home / "RELAR0.TMR").string(), 60, 0.5f, 20, 40, 300);
  testing::WriteClosedRectangle((home / "Layer0.TMP").string(), 5, 5, 20, 15);
}

// In the relief module at 800 x 600: Textures, Filter, "Smooth".
std::string Smooth() {
  return "key Alt+T\n" + Idle(20) + Click("132 351", 0) + "settle\n" + Idle(20) +
         Click("418 399", 0) + "settle\n" + Idle(30);
}

TEST(HeldAsideCrashRun, SmoothOnARelief) {
  ExpectBeforeOrAfter("crash-smooth", ReliefAndRectangle, testing::InReliefModule(), Smooth(),
                      true);
}

// A flat relief of 44 x 44 cells of 0.75 mm (few rows, so few writes of its
// copies) and in layer 0 a rectangle from (10, 10)
// to (30, 20) with a smaller one in it; both selected, the relief tab: they
// are the free contours, parked under the mark.
void TwoRectangles(const fs::path& home) {
  testing::WriteFlatRelief((home / "RELAR0.TMR").string(), 44, 0.75f);
  const std::string layer = (home / "Layer0.TMP").string();
  testing::WriteClosedRectangle(layer, 10, 10, 30, 20);
  testing::WriteClosedRectangle(layer, 15, 12, 20, 16, true);
}
std::string ReliefModuleWithBothSelected() {
  return "key Ctrl+A\n" + Idle(10) + testing::InReliefModule();
}

std::string PlateauMenu() {
  return "key Alt+V\n" + Idle(20) + Click("250 79", 0) + "settle\n" + Idle(30) +
         Click("150 543", 0) + "settle\n" + Idle(30);
}

// VTR, "Plateau with edge", the larger rectangle picked at its lower edge
// (y 543 at 800 x 600): the command waits in its menu, the picked contour
// cut out of the free contours, until the close.
TEST(HeldAsideCrashRun, APlateauPickInsideTheReliefModule) {
  ExpectBeforeOrAfter("crash-plateau", TwoRectangles, ReliefModuleWithBothSelected(),
                      PlateauMenu(), false);
}

// Exchange, "Extract by contours", the larger rectangle picked: the
// command waits in its Save-as dialog until the close.
TEST(HeldAsideCrashRun, ExtractByContoursInItsSaveAsDialog) {
  ExpectBeforeOrAfter("crash-extract", TwoRectangles, ReliefModuleWithBothSelected(),
                      "key Alt+E\n" + Idle(20) + Click("320 249", 0) + "settle\n" + Idle(30) +
                          Click("150 543", 0) + "settle\n" + Idle(30),
                      false, "800x600", kUserFiles, ReliefRowStops());
}

// A plateau made on the larger rectangle, then Objects, "Recompute
// objects": the relief emptied and the object merged again.
TEST(HeldAsideCrashRun, Recompute) {
  ExpectBeforeOrAfter("crash-recompute", TwoRectangles,
                      ReliefModuleWithBothSelected() + PlateauMenu() + Click("94 380", 0) +
                          "settle\n" + Idle(60),
                      "key Alt+O\n" + Idle(20) + Click("122 164", 12) + "settle\n" + Idle(30),
                      std::nullopt, "800x600", kUserFiles, ReliefRowStops());
}

// A block relief of 80 x 80 cells of 0.5 mm raised 5 mm on its middle
// half, and in layer 0 a square, a pentagon and a triangle (few records, so
// that the close's give-back is one write: a give-back cut short is a row
// of its own).
void BlockReliefAndDrawing(const fs::path& home) {
  testing::WriteBlockRelief((home / "RELAR0.TMR").string(), 80, 0.5f, 20, 60, 500);
  testing::PutRecords((home / "Layer0.TMP").string(),
                      testing::Joined({testing::Square(10, 10, 20, 20),
                                       {testing::Move(75, 55), testing::Draw(62, 74),
                                        testing::Draw(40, 67), testing::Draw(40, 43),
                                        testing::Draw(62, 36), testing::Draw(75, 55)},
                                       {testing::Move(70, 10), testing::Draw(90, 10),
                                        testing::Draw(80, 25), testing::Draw(70, 10)}}));
}

// With A, B and C selected and parked in the relief module: Textures,
// "Magic wand", "absolute", the floor picked beside the block and the level
// chooser's OK; the traced outline goes behind the parked contours.
TEST(HeldAsideCrashRun, MagicWandAfterSelectAll) {
  ExpectBeforeOrAfter("crash-wand", BlockReliefAndDrawing, ReliefModuleWithBothSelected(),
                      "key Alt+T\n" + Idle(20) + testing::Settled("148 249") +
                          testing::Settled("178 255") + testing::Settled("60 575") +
                          testing::Settled("761 94"),
                      true);
}

// Insert relief at 1280 x 800 on a flat relief of 80 x 80 cells: the tool
// tip placed at (30, 20) and stamped by "Calculate". The stamp and the
// object that records it (its property record, its rectangle in the
// relief's drawing layer, 15) come together or not at all.
TEST(HeldAsideCrashRun, InsertRelief) {
  ExpectBeforeOrAfter(
      "crash-insert",
      [](const fs::path& home) {
        testing::WriteFlatRelief((home / "RELAR0.TMR").string(), 80, 0.5f);
        testing::WriteToolTip(home / "TOOL.ZRL");
      },
      testing::ReliefTabAt1280(),
      testing::ToolTipInsertedAtThirtyTwenty() + "settle\n" + Idle(60), true, "1280x800",
      {"RELAR0.TMR", "EIGENSCH.TMP", "Layer15.TMP"});
}

// The session's end with the save question on: "Yes", the drawing (a
// rectangle in layer 0, one in layer 2) saved as A.SLD, then the work files cleared. After a stop anywhere and a second
// start (its own question at the end left with Escape) the drawing is
// whole or cleared, never half cleared under the name A.SLD, and A.SLD,
// once there, is the whole save byte for byte.
TEST(HeldAsideCrashRun, TheExitsClearingAfterASave) {
  const testing::ScriptedRun first("crash-exit-first");
  ASSERT_EQ(first.Run(testing::Started() + "close\n"), 0);
  testing::AskAtTheEnd(first.home);
  const auto lay = [&](const fs::path& home) {
    fs::copy(first.home, home, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    testing::WriteClosedRectangle((home / "Layer0.TMP").string(), 10, 10, 30, 20);
    testing::WriteClosedRectangle((home / "Layer2.TMP").string(), 40, 10, 60, 20);
  };
  const std::string restart = kRestart + "key Esc\n" + Idle(5);
  CrashPointRun crash("crash-exit");
  // The save as dialog opens in the first session's folder: the name typed
  // with its folder.
  const std::string yes = "close\n" + Idle(30) + "key Y\n" + Idle(30) + "text \"" +
                          (crash.Home() / "A").string() + "\"\n" + Idle(5) + "key Enter\n" +
                          Idle(60);
  crash.RunWhole(lay, testing::Started() + "close\n" + Idle(20) + "key Esc\n" + Idle(5), restart);
  const auto before = testing::UserFiles(crash.Home());
  const testing::TUserRecords usersBefore = testing::UserRecordsOf(crash.Home(), {"A.SLD"});
  ASSERT_FALSE(fs::exists(crash.Home() / "A.SLD"));
  crash.RunWhole(lay, testing::Started() + yes, restart);
  const auto after = testing::UserFiles(crash.Home());
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(crash.Home(), {"A.SLD"});
  ASSERT_NE(before, after) << "the whole run cleared nothing";
  ASSERT_EQ(usersAfter.pools.at("A.SLD").size(), 2u) << "the two rectangles not read from A.SLD";
  const std::string saved = testing::ReadWholeFile(crash.Home() / "A.SLD");
  ASSERT_GT(saved.size(), 0u);
  const uint64_t calls = crash.ForEveryCall(
      lay, testing::Started() + "stops\n" + yes, restart,
      [&](const TCrashPoint& point, const fs::path& home) {
        const auto now = testing::UserFiles(home);
        EXPECT_TRUE(now == before || now == after)
            << "half cleared after a stop before call " << point.line << ":" << Sizes(now)
            << "; before:" << Sizes(before) << "; after:" << Sizes(after);
        if (fs::exists(home / "A.SLD"))
          EXPECT_TRUE(testing::ReadWholeFile(home / "A.SLD") == saved)
              << "A.SLD is not the whole save: " << fs::file_size(home / "A.SLD") << " bytes";
        // The drawing in the layers, in A.SLD or in both, never in neither.
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
      });
  EXPECT_LE(calls, 150u);
}

// Two dome objects, their outlines in layer 0 (each a square whose first
// point, the dome's centre, carries the object's number): object 1 at
// (30, 20), 3 mm high and of radius 5, object 2 at (55, 40), 2 mm high and
// of radius 4, listed in EIGENSCH.TMP; a flat relief under them.
void TwoDomeOutlines(const fs::path& home) {
  testing::WriteFlatRelief((home / "RELAR0.TMR").string(), 160, 0.5f);
  testing::PutRecords((home / "Layer0.TMP").string(),
                      testing::Joined({{testing::Move(30, 20, -1001), testing::Draw(35, 20),
                                        testing::Draw(35, 25), testing::Draw(30, 25),
                                        testing::Draw(30, 20)},
                                       {testing::Move(55, 40, -1002), testing::Draw(60, 40),
                                        testing::Draw(60, 45), testing::Draw(55, 45),
                                        testing::Draw(55, 40)}}));
  std::ofstream(home / "EIGENSCH.TMP", std::ios::binary)
      << "#000001\r\nELLIPS 3 5 5 4\r\n#000002\r\nELLIPS 2 4 4 4\r\n";
}

// At 1280 x 800 in the relief module: Objects, "New relief"; its form
// offers the work area of 100 x 100 mm, cells of 0.2 mm and layer 0.
std::string NewReliefForm() {
  return "key Alt+O\n" + Idle(20) + Click("110 28", 30) + "settle\n" + Idle(10);
}
// The form's check mark: the relief made, then its objects merged into it.
std::string NewReliefMade() { return Click("731 270", 20) + "settle\n" + Idle(30); }

// Whether a file name is an object's raster: RO, six digits, ".TMR".
bool IsObjectRaster(const std::string& name) {
  return name.size() == 12 && name.rfind("RO", 0) == 0 && name.compare(8, 4, ".TMR") == 0 &&
         std::all_of(name.begin() + 2, name.begin() + 8,
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The relief, the object list and every object's raster in a folder.
std::map<std::string, std::string> ReliefJob(const fs::path& home) {
  std::vector<std::string> names = {"RELAR0.TMR", "EIGENSCH.TMP"};
  for (const auto& e : fs::directory_iterator(home))
    if (const std::string name = e.path().filename().string(); IsObjectRaster(name))
      names.push_back(name);
  return FileBytes(home, names);
}

// What a start should have settled once no record names it: a raster
// aside, or a copy of the relief the recompute inside the command keeps
// (RELAR03.BAK and its parts).
std::vector<std::string> ReliefLeftovers(const fs::path& home) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(home)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".TMK" || name.rfind("RELAR03", 0) == 0) left.push_back(name);
  }
  return left;
}

// The relief job made by the program: New relief with cells of 0.5 mm typed
// (201 x 201 cells), which merges both domes and writes their rasters. Then
// New relief again with the cells the form offers (501 x 501), stopped at
// each call on the relief, its backup and journal, the object list, the
// rasters (and their asides) and the records a start reads: after a second
// start the relief, the object list and every raster stand all as the job
// had them or all as the new relief has them, nothing is left aside, and
// layer 0 keeps the outlines.
TEST(HeldAsideCrashRun, NewReliefOverAReliefWithTwoObjects) {
  CrashPointRun crash("crash-new-relief", "1280x800");
  const std::string inModule = testing::IntoReliefModule() + "settle\n";
  const auto lay = crash.AfterRun(
      TwoDomeOutlines, inModule + NewReliefForm() +
                           "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\ntext \"0.5\"\n"
                           "key Tab\ntext \"0.5\"\n" +
                           NewReliefMade() + "close\n");
  crash.StopOnlyAt(testing::WithStartRecords({"RELAR0.TMR", "RELAR0.BAK", "RELAR0.NEU",
                                              "RELJOUR.TMP", "EIGENSCH.TMP", "RO*.TMR",
                                              "RO*.TMK"}));
  crash.RunWhole(lay, inModule + "close\n", kRestart);
  const auto before = ReliefJob(crash.Home());
  const testing::TUserRecords layers = testing::UserRecordsOf(crash.Home());
  crash.RunWhole(lay, inModule + NewReliefForm() + NewReliefMade() + "close\n", kRestart);
  const auto after = ReliefJob(crash.Home());
  // A relief file is a header of 128 bytes and two bytes a cell; each
  // raster is as large as its relief.
  const std::vector<std::string> names = {"EIGENSCH.TMP", "RELAR0.TMR", "RO000001.TMR",
                                          "RO000002.TMR"};
  for (const auto* job : {&before, &after}) {
    std::vector<std::string> have;
    for (const auto& [name, bytes] : *job) have.push_back(name);
    ASSERT_EQ(have, names) << "in the job " << (job == &before ? "before" : "after");
  }
  for (const char* name : {"RELAR0.TMR", "RO000001.TMR", "RO000002.TMR"}) {
    EXPECT_EQ(before.at(name).size(), 128u + 201u * 201u * 2u) << name;
    EXPECT_EQ(after.at(name).size(), 128u + 501u * 501u * 2u) << name;
  }
  EXPECT_EQ(after.at("EIGENSCH.TMP"), before.at("EIGENSCH.TMP"));
  EXPECT_TRUE(ReliefLeftovers(crash.Home()).empty());

  uint64_t stops = 0;
  crash.ForEveryCall(lay, inModule + "stops\n" + NewReliefForm() + NewReliefMade() + "close\n",
                     kRestart, [&](const TCrashPoint& point, const fs::path& home) {
                       ++stops;
                       const auto now = ReliefJob(home);
                       EXPECT_TRUE(now == before || now == after)
                           << "after a stop before call " << point.line << ":" << Sizes(now)
                           << "; before:" << Sizes(before) << "; after:" << Sizes(after);
                       std::string left;
                       for (const std::string& name : ReliefLeftovers(home)) left += " " + name;
                       EXPECT_TRUE(left.empty()) << "left over:" << left;
                       testing::ExpectUserRecordsOnce(layers, layers, home);
                     });
  // Lean: the relief's whole-file writes go through a temporary, which no
  // start reads, so their calls are not stopped at.
  EXPECT_GT(stops, 0u);
  EXPECT_LE(stops, 60u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
