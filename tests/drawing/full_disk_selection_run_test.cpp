// The real program on a disk that fills after the user has picked the
// polygon of layer 0: the commands that give the selection back before they
// work on the layers (the machining output, the stamp module, the DXF import)
// cannot, and say so; they stop rather than going on and emptying the
// selection, so the polygon stays selected until the close, which cannot
// give it back either and says so again; the next start gives it back. (A
// picture of the screen cannot be written on that disk; the unit tables see
// the boxes.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/contour_disk_fixture.h"
#include "support/file_size_limit.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);

// A line from (60, 80) to (90, 90) on layer 0.
const char* const kLineDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n60.0\n20\n80.0\n30\n0.0\n11\n90.0\n21\n90.0\n"
    "31\n0.0\n0\nENDSEC\n0\nEOF\n";

std::string Bytes(const testing::Records& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TElementRec));
}

// Runs the steps after the polygon was picked, on a disk on which layer 0
// can take the polygon back only up to its last record, and closes; the
// program folder afterwards.
void RunOnFullDisk(const testing::ScriptedRun& run, const std::string& steps,
                   const char* loggedCode) {
  // A first run lays out the program folder, so that the second one, on
  // the full disk, writes nothing but what the commands write.
  ASSERT_EQ(run.Run(kStarted + "close\n"), 0);
  const std::string home = run.home.string() + "/";
  testing::WriteContourDrawing(home);
  std::ofstream(run.home / "A.DXF") << kLineDxf;

  const testing::DiskContours& c = testing::UserContours();
  const int64_t rest = testing::BytesOf(c.Square0) + testing::BytesOf(c.Triangle);
  const rlim_t limit = testing::FullDiskLimits(rest, testing::BytesOf(c.Polygon))[2];
  // The polygon picked at its right-hand point (75, 55); the steps, whose
  // first box is the write error of the give-back; then the window closed,
  // and the give-back's write error of the close answered.
  const std::string script = kStarted + Click("435 298", 20) + steps + "close\n" + Idle(20) +
                             "key Enter\n" + Idle(20);
  int code = -1;
  {
    const testing::FileSizeLimit full(limit);
    code = run.Run(script);
  }
  EXPECT_EQ(code, 0);
  const std::string log = testing::ReadWholeFile(run.home / "MENUREC.TXT");
  // The command was reached (a moved menu fails here, not silently).
  EXPECT_NE(log.find(std::string("#") + loggedCode + " : "), std::string::npos) << loggedCode;
  // Every contour whole; the polygon still the selection, byte for byte.
  EXPECT_TRUE(testing::UserContoursStandWhole(true, home));
  EXPECT_TRUE(testing::ReadWholeFile(run.home / "VekAR1.TMP") == Bytes(c.Polygon));
  EXPECT_TRUE(testing::ReadWholeFile(run.home / "Layer0.TMP") ==
              Bytes(testing::Joined({c.Square0, c.Triangle})));
  // The failed write was reported to the user (the report logs its code).
  EXPECT_NE(log.find("IOFehler 1011"), std::string::npos);
  // A second start with room again gives the polygon back to layer 0 (its
  // message answered): every contour whole in the layers.
  ASSERT_EQ(run.Run(Idle(60) + "key Enter\n" + Idle(20) + kStarted + "close\n" + Idle(20)), 0);
  EXPECT_TRUE(testing::UserContoursStandWhole(false, home));
  EXPECT_TRUE(testing::ReadWholeFile(run.home / "VekAR1.TMP").empty());
}

TEST(FullDiskSelectionRun, TheMachiningOutputKeepsTheSelection) {
  const testing::ScriptedRun run("fulldiskoutput");
  // Output, "Machining output" (code 3198); the write error answered. Had
  // the output gone on: "Export" in its layer list, its target menu left.
  RunOnFullDisk(run,
                Click("310 10", 10) + Click("368 96", 30) + "key Enter\n" + Idle(30) +
                    Click("598 25", 60) + "key Esc\n" + Idle(30),
                "3198");
}

TEST(FullDiskSelectionRun, TheStampModuleKeepsTheSelection) {
  const testing::ScriptedRun run("fulldiskstamp");
  // Modules, "Stamp" (code 9929); the write error answered. Had the module
  // been entered: its "Back".
  RunOnFullDisk(run,
                Click("216 10", 10) + Click("243 62", 30) + "key Enter\n" + Idle(30) + "key B\n" +
                    Idle(30),
                "9929");
}

TEST(FullDiskSelectionRun, TheDxfImportKeepsTheSelection) {
  const testing::ScriptedRun run("fulldiskdxf");
  // File, "Import...", "DXF" (code 9925); the write error answered. Had the
  // import gone on: A.DXF below the four folders of the file list, opened,
  // and its questions answered. (Arrows and Enter do nothing in the drawing.)
  std::string open;
  for (int i = 0; i < 4; ++i) open += "key Down\n" + Idle(3);
  RunOnFullDisk(run,
                Click("16 10", 10) + Click("62 130", 30) + Click("195 178", 30) + "key Enter\n" +
                    Idle(30) + open + "key Enter\n" + Idle(60) + "key Enter\n" + Idle(30) +
                    "key Enter\n" + Idle(30),
                "9925");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
