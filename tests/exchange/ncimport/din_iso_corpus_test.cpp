// LinuxCNC's sample programs (Debian's linuxcnc-uspace, which
// scripts/bootstrap installs) through the DIN/ISO reader: programs no one
// here wrote. Parameters, expressions and o-words are not read by this
// reader; their lines are skipped and counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/import_postprocess.h"
#include "exchange/ncimport/din_iso_import.h"
#include "foundation/element_file_utils.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"
#include "support/arc_steps.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Records;
constexpr double kPi = std::numbers::pi;
const fs::path kSamples = "/usr/share/linuxcnc/ncfiles";

class DinIsoCorpusTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    if (!fs::is_directory(kSamples)) GTEST_SKIP() << "LinuxCNC's sample programs are not installed";
    // The K question of programs with K words is answered yes.
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
  }
  void TearDown() override {
    platform::UseHeadlessBackend(800, 600);
    ClearKeyQueue();
    SilentProgramFolder::TearDown();
  }
  static Records Read(const fs::path& file, uint8_t options, TDinIsoResult& result) {
    Records r;
    result = ReadDinIsoProgram(file.string(), options, r);
    return r;
  }
};

void ExpectRecords(const Records& got, const Records& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(int(got[i].Op), int(want[i].Op)) << what << " #" << i;
    if (want[i].Op >= 1 && want[i].Op <= 9) continue;
    if (want[i].Op >= kOpToolFirst) continue;
    EXPECT_NEAR(got[i].X, want[i].X, 1e-4) << what << " #" << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-4) << what << " #" << i;
    EXPECT_NEAR(got[i].Z, want[i].Z, 1e-4) << what << " #" << i;
  }
}

bool IsPoint(uint8_t op) { return op == kOpMove || op == kOpDraw || op == kOpDraw3D || op == kOpMove3D; }

std::string Cased(std::string text, bool upper) {
  for (char& c : text) c = char(upper ? std::toupper(uint8_t(c)) : std::tolower(uint8_t(c)));
  return text;
}

// Every sample program reads to its end or to a word it cannot read, with
// finite records in which every arc has a point to start from; its twin in
// lower case reads as its twin in upper case does; one stopped by a word
// names the word and its line; and one that draws nothing is never a
// silent import.
TEST_F(DinIsoCorpusTest, EverySampleProgramDrawsOrSaysWhyNot) {
  int programs = 0, withSkippedLines = 0, drawn = 0, stopped = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSamples)) {
    if (entry.path().extension() != ".ngc") continue;
    const std::string name = entry.path().string();
    ++programs;
    for (uint8_t options : {uint8_t(kDinIso3D | 1), uint8_t(kDinIsoInch | 2)}) {
      TDinIsoResult result;
      const Records r = Read(entry.path(), options, result);
      EXPECT_TRUE(result.Error == kDinIsoRunning || result.Error == kDinIsoBadNumber) << name;
      bool point = false;
      for (const TElementRec& q : r) {
        ASSERT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.Z)) << name;
        point = point || IsPoint(q.Op);
        ASSERT_TRUE(q.Op != 13 || point) << name << ": an arc before any point";
      }
      if (result.Error == kDinIsoBadNumber) {
        EXPECT_GT(result.ErrorLine, 0) << name;
        EXPECT_FALSE(result.ErrorWord.empty()) << name;
      }
      if (options & kDinIso3D) {
        if (result.LinesNotRead > 0) ++withSkippedLines;
        if (result.Drawn) ++drawn;
        if (result.Error == kDinIsoBadNumber) ++stopped;
      }
    }
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TDinIsoResult upper, lower;
    WriteFile("upper.ngc", Cased(text, true));
    WriteFile("lower.ngc", Cased(text, false));
    const Records u = Read(Path("upper.ngc"), 2, upper), l = Read(Path("lower.ngc"), 2, lower);
    EXPECT_EQ(lower.Error, upper.Error) << name;
    ASSERT_EQ(l.size(), u.size()) << name;
    for (size_t i = 0; i < u.size(); ++i)
      ASSERT_TRUE(l[i].Op == u[i].Op && l[i].X == u[i].X && l[i].Y == u[i].Y && l[i].Z == u[i].Z) << name << " #" << i;
    TDinIsoResult result;
    Read(entry.path(), kDinIso3D | 1, result);
    if (result.Drawn && result.Error == kDinIsoRunning) continue;
    // Its boxes are answered with Enter (a K question with yes).
    SilentMode = 0;
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
    const uint32_t before = LastMessageBox().shownCount;
    DinIsoImport(name, "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer);
    EXPECT_GE(LastMessageBox().shownCount - before, 1u) << name << ": a silent import";
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
    SilentMode = 1;
  }
  EXPECT_GE(programs, 150);
  EXPECT_GE(withSkippedLines, 20);
  // Most of the others are subprograms of parameters and o-words.
  EXPECT_GE(drawn, 30);
  EXPECT_GT(stopped, 0);
}

// The plasma samples have no Z word anywhere. Read with I and J relative
// to the arc's start (as the controller they were written for reads them)
// and expanded as the import does, their drawings span what their moves
// and arcs span, worked out by hand: the wrench from the leftmost point of
// the arc about (7.553, 11.027) to the right of the arc of radius 6 about
// (147.739, 27.45), from the bottom of the arc about (22.748, 27.36) to the
// top of the arc about (22.733, 27.39); plasmatest's parts from (5.41, 9.25)
// to (593.898, 310.75).
TEST_F(DinIsoCorpusTest, PlasmaSamplesImportWithTheirExtents) {
  const testing::ArcStepsFor steps(8, 4, 80);
  struct Case {
    const char* file;
    double minX, minY, maxX, maxY;
  } cases[] = {
      {"plasmac/metric_wrench.ngc", 4.9157, 2.4202, 153.739, 52.4301},
      {"plasmatest.ngc", 5.41, 9.25, 593.8979, 310.75},
  };
  for (const Case& c : cases) {
    TDinIsoResult result;
    const Records read = Read(kSamples / c.file, 2, result);
    EXPECT_EQ(result.Error, kDinIsoRunning) << c.file;
    EXPECT_TRUE(result.Drawn) << c.file;
    SaveRecordList("read.TMP", TidyFlatMoves(read));
    ExpandCurveRecords("read.TMP", "drawn.TMP", 1, 0);
    const Records drawn = LoadRecordList("drawn.TMP");
    ASSERT_GT(drawn.size(), 10u) << c.file;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const TElementRec& q : drawn) {
      ASSERT_TRUE(q.Op == kOpMove || q.Op == kOpDraw) << c.file;
      x0 = std::min(x0, double(q.X));
      y0 = std::min(y0, double(q.Y));
      x1 = std::max(x1, double(q.X));
      y1 = std::max(y1, double(q.Y));
    }
    // The expanded arcs cut their extreme points by less than 0.01 mm.
    EXPECT_NEAR(x0, c.minX, 0.01) << c.file;
    EXPECT_NEAR(y0, c.minY, 0.01) << c.file;
    EXPECT_NEAR(x1, c.maxX, 0.01) << c.file;
    EXPECT_NEAR(y1, c.maxY, 0.01) << c.file;
  }
}

// Worked through by hand, 3D, centres relative to the arc's start: tool 3
// opens the first block at the rapid after it; a line holding only F in an
// arc mode draws the arc again (I and J keep their values), here as a full
// circle; "G3 I -20" is a full circle about (50, 50).
TEST_F(DinIsoCorpusTest, GmoccapyTwoToolsGivesItsRapidsPlungesAndCircles) {
  TDinIsoResult result;
  const Records r =
      Read(kSamples / "gmoccapy_2_tools_with_cutter_radius_compensation.ngc", kDinIso3D | 2, result);
  EXPECT_EQ(result.Error, kDinIsoRunning);
  Records want;
  auto block = [&](float innerR, float outerR, float plunge) {
    for (int k = 0; k < kHeaderRecords; ++k) want.push_back({uint8_t(k == 0 ? 1 : 0), 0, 0, 0});
    want.push_back({kOpMove3D, 50, 50, -30});
    want.push_back({kOpMove3D, 50, 50, -10});
    want.push_back({kOpDraw3D, 50, 50, plunge});
    want.push_back({13, innerR, float(kPi), float(kPi)});
    want.push_back({13, innerR, float(kPi), float(2 * kPi)});
    want.push_back({13, outerR, 0, float(2 * kPi)});
    want.push_back({13, innerR, 0, float(kPi)});
  };
  block(10, 20, 0);
  // "G0 X50 Y50" before any Z word: a rapid at the start depth 0.
  want.insert(want.begin() + kHeaderRecords, {kOpMove3D, 50, 50, 0});
  want.push_back({kOpMove3D, 50, 50, -30});
  want.push_back({kOpBlockEnd, 0, 0, 0});
  // The second block: the rapid of the T1 line itself (all of X, Y and Z
  // stand), then as above.
  const size_t second = want.size();
  for (int k = 0; k < kHeaderRecords; ++k) want.push_back({uint8_t(k == 0 ? 1 : 0), 0, 0, 0});
  want.push_back({kOpMove3D, 50, 50, -30});
  Records rest;
  std::swap(rest, want);
  block(7.5f, 15, -1);
  want.erase(want.begin(), want.begin() + kHeaderRecords + 1);  // the T1 line's rapid stands already
  rest.insert(rest.end(), want.begin(), want.end());
  rest.push_back({kOpMove3D, 50, 50, -30});
  rest.push_back({kOpBlockEnd, 0, 0, 0});
  ASSERT_EQ(r.size(), rest.size());
  // The headers: op 1 opens each; the stations are 3 and 1.
  for (size_t at : {size_t(0), second}) {
    EXPECT_EQ(int(r[at].Op), 1);
    EXPECT_EQ(int(r[at + 11].Op), 157);
  }
  EXPECT_FLOAT_EQ(r[11].Z, 3);
  EXPECT_FLOAT_EQ(r[second + 11].Z, 1);
  for (size_t i = 0; i < r.size(); ++i)
    if (rest[i].Op == 1 || rest[i].Op == 0) rest[i] = r[i];
  ExpectRecords(r, rest, "gmoccapy");
}

// Worked through by hand: the part outline of comp-g1.ngc (the inch
// program read as written, its G20 being a word this reader does not act
// on), 3D, relative centres, up to the tool change. The second arc's J
// stays -1 from the first: I and J keep their values from line to line.
// The T4 line, still in G2 mode, draws the last arc again as a full circle
// (a tool change waits for a G0 or G1), then the G0 opens tool 4's block.
TEST_F(DinIsoCorpusTest, CompG1GivesItsPartOutline) {
  TDinIsoResult result;
  const Records r = Read(kSamples / "comp-g1.ngc", kDinIso3D | 2, result);
  ASSERT_GE(r.size(), 10u);
  const double a = std::acos(-0.6);  // start of the last arc about (2, 2)
  ExpectRecords(Records(r.begin(), r.begin() + 9),
                {{kOpMove3D, 2, 3, -1},
                 {kOpDraw3D, 2, 3, 0},
                 {13, 1, float(kPi / 2), float(-kPi / 2)},
                 {kOpDraw3D, 3, -1, 0},
                 {13, float(std::sqrt(2.0)), float(kPi / 4), float(-7 * kPi / 4)},
                 {kOpDraw3D, -3, -2, 0},
                 {kOpDraw3D, 1.4f, 2.8f, 0},
                 {13, 1, float(a), float(kPi / 2 - a)},
                 {13, 1, float(a), float(-2 * kPi)}},
                "comp-g1");
  EXPECT_EQ(int(r[9].Op), 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
