// The start itself killed. A session is killed where it holds the user's
// contours aside (a module's park, a merge set, the rest of Deselect
// picked) or inside its exit's clearing; the next start is stopped before
// each of its calls on the drawing's files and the records that describe
// them, and a third start follows: every contour of the user's stands once
// in its own layer, or, only where the start said so, twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fonts/text_line_file.h"
#include "support/close_box_run.h"
#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"
#include "support/small_contour_drawing.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::BoxDragged;
using testing::Click;
using testing::DeselectPickedFromTheMenu;
using testing::Idle;
using testing::LayerTwoMadeCurrent;
using testing::TimesIn;

using TDrawing = testing::SmallContourDrawing;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
// A start's messages left unanswered, the window closed (a box first).
const std::string kAnotherStart = Idle(80) + "close\n" + Idle(20) + "close\n" + Idle(20);
// The session killed before the first call of its close: as it waited.
const std::string kKilledWaiting = "stops\nclose\n" + Idle(20);
uint64_t FirstCall(const std::vector<std::string>&) { return 1; }

std::string At(float x, float y) { return testing::PixelAt(x, y); }

// The calls on the drawing's files and their records: the layers, the
// selection, the parked files, the marks and the holds' record.
bool OnTheUsersFiles(const std::string& line) {
  for (const char* name : {"/Layer", "/VekAR", "/VekAr", "/VekHold"})
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// Each contour once in its layer, nothing left selected; a contour twice
// only where the start's log says a parked selection came back whole.
void ExpectEveryContourOnceInItsLayer(const fs::path& home, const TDrawing& d, int layerOfA,
                                      int layerOfS2) {
  const std::string log = testing::ReadWholeFile(home / "MENUREC.TXT");
  const bool announced = log.find("Geparkte Auswahl ganz zurueck") != std::string::npos;
  const std::string layers[] = {testing::ReadWholeFile(home / "Layer0.TMP"),
                                testing::ReadWholeFile(home / "Layer1.TMP"),
                                testing::ReadWholeFile(home / "Layer2.TMP")};
  const auto expectIn = [&](const testing::Records& contour, int layer, const char* name) {
    for (int n = 0; n < 3; ++n) {
      const size_t times = TimesIn(layers[n], contour);
      if (n != layer) EXPECT_EQ(times, 0u) << name << " in layer " << n;
      else if (announced) EXPECT_TRUE(times == 1 || times == 2) << name << " " << times << " times";
      else EXPECT_EQ(times, 1u) << name << " in layer " << n;
    }
  };
  expectIn(d.A, layerOfA, "A");
  expectIn(d.B, layerOfA, "B");
  expectIn(d.C, layerOfA, "C");
  expectIn(d.Square2, layerOfS2, "the square");
  EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
}

struct TKilledSession {
  const char* tag;
  std::string upTo;  // from the start to where the command holds the contours
  testing::CrashPointRun::TCallPick killAt;
  int layerOfA, layerOfS2;  // where the contours belong
};

void ExpectTheStartLosesNothing(const TKilledSession& s, const TDrawing& d) {
  testing::CrashPointRun crash(s.tag);
  const uint64_t stops = crash.ForEveryCallOfTheStart(
      [&](const fs::path& home) { d.Write(home); }, s.upTo, s.killAt, kAnotherStart,
      OnTheUsersFiles, kAnotherStart,
      [&](const testing::TCrashPoint&, const fs::path& home) {
        ExpectEveryContourOnceInItsLayer(home, d, s.layerOfA, s.layerOfS2);
      });
  EXPECT_GT(stops, 0u);
}

// The call after the pick's cut has replaced the rest file.
uint64_t AfterThePick(const std::vector<std::string>& calls) {
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].find("rename") != std::string::npos &&
        calls[i].find("/VekARH0.TMP") != std::string::npos &&
        calls[i].find("/VekARH0.TMP.") == std::string::npos)
      return i + 2;
  return 0;
}

TEST(StartCrashRun, DeselectPickedKilledWhileItWaits) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing({"start-deselect-waiting",
                              kStarted + "key Ctrl+A\n" + Idle(10) +
                                  DeselectPickedFromTheMenu() + kKilledWaiting,
                              FirstCall, 0, 2},
                             d);
}

// Layer 2 current: the parked square goes back to layer 2, not to the
// layer a start makes current.
TEST(StartCrashRun, DeselectPickedInLayer2KilledWhileItWaits) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing({"start-deselect-layer2-waiting",
                              kStarted + LayerTwoMadeCurrent() + "key Ctrl+A\n" + Idle(10) +
                                  DeselectPickedFromTheMenu() + kKilledWaiting,
                              FirstCall, 0, 2},
                             d);
}

TEST(StartCrashRun, DeselectPickedKilledAfterABoxRoundC) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing(
      {"start-deselect-picked",
       kStarted + "key Ctrl+A\n" + Idle(10) + DeselectPickedFromTheMenu() + "stops\n" +
           BoxDragged(78, 7, 97, 28) + "close\n" + Idle(20),
       AfterThePick, 0, 2},
      d);
}

TEST(StartCrashRun, DeselectPickedInLayer2KilledAfterABoxRoundTheSquare) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing(
      {"start-deselect-layer2",
       kStarted + LayerTwoMadeCurrent() + "key Ctrl+A\n" + Idle(10) +
           DeselectPickedFromTheMenu() + "stops\n" + BoxDragged(28, 68, 42, 82) + "close\n" +
           Idle(20),
       AfterThePick, 0, 2},
      d);
}

// Edit, "Merge contours", "Union"; set A picked at C's lower edge and
// ended with the right button, then B picked at its right-hand point: the
// session killed while set B waits for its right button.
TEST(StartCrashRun, MergeContoursKilledWhileSetBIsPicked) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing(
      {"start-merge-set-b",
       kStarted + Click("40 10", 10) + Click("100 351", 30) + Click("447 270", 30) + "click " +
           At(88, 10) + "\n" + Idle(20) + "press " + At(88, 10) + " right\n" + Idle(3) +
           "release " + At(88, 10) + " right\n" + Idle(20) + "click " + At(70, 55) + "\n" +
           Idle(20) + kKilledWaiting,
       FirstCall, 0, 2},
      d);
}

// Everything of the current layer selected, then a module entered, which
// parks the selection under its mark; the session killed inside it.
TEST(StartCrashRun, TheReliefModulesParkOfLayer0) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing({"start-relief-layer0",
                              kStarted + "key Ctrl+A\n" + Idle(10) + "click 723 109\nsettle\n" +
                                  Idle(50) + kKilledWaiting,
                              FirstCall, 0, 2},
                             d);
}

TEST(StartCrashRun, TheReliefModulesParkOfLayer2) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing({"start-relief-layer2",
                              kStarted + LayerTwoMadeCurrent() + "key Ctrl+A\n" + Idle(10) +
                                  "click 723 109\nsettle\n" + Idle(50) + kKilledWaiting,
                              FirstCall, 0, 2},
                             d);
}

TEST(StartCrashRun, TheFontEditorsParkOfLayer0) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing({"start-font-layer0",
                              kStarted + "key Ctrl+A\n" + Idle(20) + Click("216 10", 20) +
                                  Click("255 215", 60) + kKilledWaiting,
                              FirstCall, 0, 2},
                             d);
}

TEST(StartCrashRun, TheFontEditorsParkOfLayer2) {
  const TDrawing d(301);
  ExpectTheStartLosesNothing({"start-font-layer2",
                              kStarted + LayerTwoMadeCurrent() + "key Ctrl+A\n" + Idle(20) +
                                  Click("216 10", 20) + Click("255 215", 60) + kKilledWaiting,
                              FirstCall, 0, 2},
                             d);
}

// The call that empties layer 2 once the clearing's mark is in place: layer
// 0 emptied already, layer 2 and the rest not yet.
uint64_t WithTheLayersHalfCleared(const std::vector<std::string>& calls) {
  const std::string mark = std::string("/") + kClearingMarkName;
  bool marked = false;
  for (size_t i = 0; i < calls.size(); ++i) {
    marked = marked || (calls[i].find("rename") != std::string::npos &&
                        calls[i].find(mark) != std::string::npos);
    if (marked && calls[i].find("/Layer2.TMP") != std::string::npos) return i + 1;
  }
  return 0;
}

// The session's end with the save question on: "Yes", the drawing saved as
// A.SLD, then the work files cleared; the session killed inside the
// clearing with the layers half cleared. The save is renamed into place
// before the clearing begins, so A.SLD is the whole save whatever a later
// start is stopped at; the layers stand as before the exit or cleared, each
// contour once. Nothing was held or selected, so no start says it gave
// anything back, nor that it found damaged data; the texts' settings stay
// as a whole exit leaves them (only their notes go).
TEST(StartCrashRun, TheExitsClearingAfterASave) {
  const TDrawing d(301);
  testing::CrashPointRun crash("start-exit-clearing");
  const testing::CrashPointRun::TLay drawn =
      crash.AfterFirstStart([&](const fs::path& home) { d.Write(home); });
  const testing::CrashPointRun::TLay lay = [&](const fs::path& home) {
    drawn(home);
    testing::AskAtTheEnd(home);
  };
  // The save-as dialog opens in another folder: the name typed with its own.
  const std::string yes = "close\n" + Idle(30) + "key Y\n" + Idle(30) + "text \"" +
                          (crash.Home() / "A").string() + "\"\n" + Idle(5) + "key Enter\n" +
                          Idle(60);
  // A later start's question at its end left with Escape.
  const std::string kept = kAnotherStart + "key Esc\n" + Idle(5);
  const testing::TUserRecords before = testing::UserRecordsLaid(crash, lay);
  crash.RunWhole(lay, kStarted + yes, kept);
  const testing::TUserRecords after = testing::UserRecordsOf(crash.Home(), {"A.SLD"});
  ASSERT_EQ(after.pools.at("A.SLD").size(), 4u) << "the four contours not read from A.SLD";
  ASSERT_TRUE(after.pools.at(testing::kDrawingPool).empty()) << "the whole run cleared nothing";
  const std::string saved = testing::ReadWholeFile(crash.Home() / "A.SLD");
  const std::string texts = testing::ReadWholeFile(crash.Home() / kTextLineFileName);
  // Besides the layers and the selection's records: the clearing's mark,
  // the saved drawing, the texts' file and the settings, which hold the
  // drawing's name.
  const auto onTheDrawingsFiles = [](const std::string& line) {
    for (const std::string& name : {std::string("/") + kClearingMarkName, std::string("/A.SLD"),
                                   std::string("/") + kTextLineFileName, std::string("/ZARN.PAR")})
      if (line.find(name) != std::string::npos) return true;
    return OnTheUsersFiles(line);
  };
  const uint64_t stops = crash.ForEveryCallOfTheStart(
      lay, kStarted + "stops\n" + yes, WithTheLayersHalfCleared, kept, onTheDrawingsFiles, kept,
      [&](const testing::TCrashPoint&, const fs::path& home) {
        const std::string now = testing::ReadWholeFile(home / "A.SLD");
        EXPECT_TRUE(now == saved) << "A.SLD is not the whole save: " << now.size() << " bytes";
        testing::ExpectUserRecordsOnce(before, after, home);
        const std::string log = testing::ReadWholeFile(home / "MENUREC.TXT");
        for (const char* said : {"Auswahl der letzten Sitzung", "Beiseite gelegte Dateien",
                                 "Geparkte Auswahl", "Layerdatenfehler"})
          EXPECT_EQ(log.find(said), std::string::npos) << "the log says: " << said;
        EXPECT_TRUE(testing::ReadWholeFile(home / kTextLineFileName) == texts)
            << "the texts' settings are not as the exit's clearing leaves them";
      });
  EXPECT_GT(stops, 0u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
