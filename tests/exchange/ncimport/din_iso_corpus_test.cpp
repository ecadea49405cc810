// LinuxCNC's sample programs (Debian's linuxcnc-uspace, which
// scripts/bootstrap installs) through the DIN/ISO reader: programs no one
// here wrote. Parameters, expressions and o-words are not read by this
// reader; their lines are skipped and counted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/ncimport/din_iso_import.h"
#include "foundation/element_file_utils.h"
#include "machining/toolpath_header.h"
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

TEST_F(DinIsoCorpusTest, EverySampleProgramReadsToTheEndWithFiniteRecords) {
  int programs = 0, withSkippedLines = 0, drawn = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSamples)) {
    if (entry.path().extension() != ".ngc") continue;
    ++programs;
    for (uint8_t options : {uint8_t(kDinIso3D | 1), uint8_t(kDinIsoInch | 2)}) {
      TDinIsoResult result;
      const Records r = Read(entry.path(), options, result);
      EXPECT_TRUE(result.Error == kDinIsoRunning || result.Error == kDinIsoBadNumber) << entry.path();
      for (const TElementRec& q : r)
        ASSERT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.Z)) << entry.path();
      if (options & kDinIso3D) {
        if (result.LinesNotRead > 0) ++withSkippedLines;
        if (result.Drawn) ++drawn;
      }
    }
  }
  EXPECT_GE(programs, 150);
  EXPECT_GE(withSkippedLines, 20);
  EXPECT_GT(drawn, 0);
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
