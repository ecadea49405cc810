// A selection step stopped before each of its file-changing calls in turn,
// as a kill stops it, then a second start in the same folder: every contour
// of the user's stands whole in its layer, once, as before the step or as
// after it, with no torn piece and no scratch records. Deselect picked too:
// it parks the selection, cuts the box's pick out of the parked file, gives
// the pick back to its layer and selects the rest again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/small_contour_drawing.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Idle;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
// The second start: whatever it tells is left unanswered, the window closed.
const std::string kRestart = Idle(80) + "close\n" + Idle(20);

using TDrawing = testing::SmallContourDrawing;
using testing::TimesIn;

// Layer 0 holds A, B and C once each and nothing else; nothing waits
// selected.
void ExpectLayer0Whole(const fs::path& home, const TDrawing& d) {
  const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
  EXPECT_EQ(TimesIn(layer, d.A), 1u);
  EXPECT_EQ(TimesIn(layer, d.B), 1u);
  EXPECT_EQ(TimesIn(layer, d.C), 1u);
  EXPECT_EQ(layer.size(), testing::RecordBytes(d.Layer0()).size());
  EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
}

std::string At(float x, float y) { return testing::PixelAt(x, y); }

TEST(SelectionMarkCrashRun, AGiveBackByEscapeAfterAPick) {
  const TDrawing d(201);
  testing::CrashPointRun run("mark-crash-giveback");
  const std::string script = kStarted + "click " + At(70, 55) + "\n" + Idle(20) + "stops\n" +
                             "key Esc\n" + Idle(20) + "close\n" + Idle(20);
  const auto lay = [&](const fs::path& home) { d.Write(home); };
  // A give-back changes no record: the drawing as laid is before and after.
  const testing::TUserRecords laid = testing::UserRecordsLaid(run, lay);
  const uint64_t calls = run.ForEveryCall(
      lay, script, kRestart, [&](const testing::TCrashPoint&, const fs::path& home) {
        ExpectLayer0Whole(home, d);
        testing::ExpectUserRecordsOnce(laid, laid, home);
      });
  EXPECT_GT(calls, 0u);
}

TEST(SelectionMarkCrashRun, SelectAll) {
  const TDrawing d(201);
  testing::CrashPointRun run("mark-crash-selectall");
  const std::string script = kStarted + "stops\n" + "key Ctrl+A\n" + Idle(20) + "close\n" + Idle(20);
  const auto lay = [&](const fs::path& home) { d.Write(home); };
  const testing::TUserRecords laid = testing::UserRecordsLaid(run, lay);
  const uint64_t calls = run.ForEveryCall(
      lay, script, kRestart, [&](const testing::TCrashPoint&, const fs::path& home) {
        ExpectLayer0Whole(home, d);
        testing::ExpectUserRecordsOnce(laid, laid, home);
      });
  EXPECT_GT(calls, 0u);
}

// Ctrl+A in the layer the row makes current (layer 0 when it makes none),
// the selection's menu, "Deselect picked", a box dragged round some of the
// layer's contours; the window closed. The stops count from the menu on.
struct TDeselectPick {
  const char* tag;
  std::string current;  // the steps that make the layer current
  float box[4];         // its corners, world points
  const char* layer;    // the layer's file
  // What the whole run leaves there, in order: the pick went back first,
  // the rest at the close.
  std::vector<testing::Records> afterwards;
};

void ExpectDeselectPickedLosesNothing(const TDeselectPick& row) {
  const TDrawing d(301);
  testing::CrashPointRun run(row.tag);
  const auto lay = [&](const fs::path& home) { d.Write(home); };
  const std::string script = kStarted + row.current + "key Ctrl+A\n" + Idle(10) + "stops\n" +
                             testing::DeselectPickedFromTheMenu() +
                             testing::BoxDragged(row.box[0], row.box[1], row.box[2], row.box[3]) +
                             "close\n" + Idle(20);
  const std::string restart = testing::RestartAnswered();
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  std::string afterwards;
  for (const testing::Records& contour : row.afterwards)
    afterwards += testing::RecordBytes(contour);
  ASSERT_EQ(testing::ReadWholeFile(run.Home() / row.layer), afterwards) << "the whole run";
  const uint64_t calls = run.ForEveryCall(
      lay, script, restart, [&](const testing::TCrashPoint&, const fs::path& home) {
        EXPECT_TRUE(testing::HoldsWholeRecords(home / row.layer));
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
      });
  EXPECT_GT(calls, 0u);
}

TEST(SelectionMarkCrashRun, DeselectPickedWithABoxRoundTheTriangleOfLayer0) {
  const TDrawing d(301);
  ExpectDeselectPickedLosesNothing(
      {"mark-crash-deselect-layer0", "", {78, 7, 97, 28}, "Layer0.TMP", {d.C, d.A, d.B}});
}

TEST(SelectionMarkCrashRun, DeselectPickedWithABoxRoundTheSquareOfLayer2) {
  const TDrawing d(301);
  ExpectDeselectPickedLosesNothing({"mark-crash-deselect-layer2", testing::LayerTwoMadeCurrent(),
                                    {28, 68, 42, 82}, "Layer2.TMP", {d.Square2}});
}

// Each stop leaves layer 0 as before the command or as after it, and no
// record of the command's scratch waits selected.
void ExpectLayer0BeforeOrAfter(const fs::path& home, const std::string& before,
                               const std::string& after) {
  const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
  EXPECT_TRUE(layer == before || layer == after)
      << "layer 0 holds " << layer.size() << " bytes, before " << before.size() << ", after "
      << after.size();
  EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
}

TEST(SelectionMarkCrashRun, MachiningOutputCollectsItsJobInTheSelectionFile) {
  const TDrawing d(201);
  testing::CrashPointRun run("mark-crash-output");
  // The job is collected in the selection file: the stops are there, at the
  // layers and at the records, not at the preview's picture or the settings.
  run.StopOnlyAt(testing::WithStartRecords({"Layer*", "VekAR1.TMP*"}));
  const auto lay = [&](const fs::path& home) { d.Write(home); };
  // Output, "Machining output" (code 3198): the job is collected, "Export"
  // in its layer list, its target menu left.
  const std::string script = kStarted + "stops\n" + testing::Click("310 10", 10) +
                             testing::Click("368 96", 30) + testing::Click("598 25", 60) +
                             "key Esc\n" + Idle(30) + "close\n" + Idle(20);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, kRestart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  const std::string after = testing::ReadWholeFile(run.Home() / "Layer0.TMP");
  const std::string before = testing::RecordBytes(d.Layer0());
  const uint64_t calls = run.ForEveryCall(lay, script, kRestart,
                                          [&](const testing::TCrashPoint&, const fs::path& home) {
                                            ExpectLayer0BeforeOrAfter(home, before, after);
                                            testing::ExpectUserRecordsOnce(usersBefore,
                                                                           usersAfter, home);
                                          });
  EXPECT_GT(calls, 0u);
}

TEST(SelectionMarkCrashRun, TheDxfImportWorksInTheSelectionFile) {
  const TDrawing d(201);
  testing::CrashPointRun run("mark-crash-dxf");
  const auto lay = [&](const fs::path& home) {
    d.Write(home);
    // A line from (60, 80) to (90, 90) on layer 0.
    std::ofstream(home / "A.DXF")
        << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n60.0\n20\n80.0\n30\n0.0\n11\n90.0\n"
           "21\n90.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";
  };
  // File, "Import...", "DXF" (code 9925); A.DXF below the four folders of
  // the file list, opened, and its questions answered.
  std::string open;
  for (int i = 0; i < 4; ++i) open += "key Down\n" + Idle(3);
  const std::string script = kStarted + "stops\n" + testing::Click("16 10", 10) +
                             testing::Click("62 130", 30) + testing::Click("195 178", 30) + open +
                             "key Enter\n" + Idle(60) + "key Enter\n" + Idle(30) + "key Enter\n" +
                             Idle(30) + "close\n" + Idle(20);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, kRestart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  const std::string after = testing::ReadWholeFile(run.Home() / "Layer0.TMP");
  const std::string before = testing::RecordBytes(d.Layer0());
  ASSERT_GT(after.size(), before.size()) << "the import added nothing";
  const uint64_t calls = run.ForEveryCall(lay, script, kRestart,
                                          [&](const testing::TCrashPoint&, const fs::path& home) {
                                            ExpectLayer0BeforeOrAfter(home, before, after);
                                            testing::ExpectUserRecordsOnce(usersBefore,
                                                                           usersAfter, home);
                                          });
  EXPECT_GT(calls, 0u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
