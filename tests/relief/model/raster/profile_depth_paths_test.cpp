// Contour-distance profile paths: the depths of a clearing line by its
// distance from a contour, the runs of one height merged, the clearing
// lines of the contours, and the stamp command's refusal without data.
#include "relief/model/raster/profile_depth_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;

void PutPoints(const std::string& name, const std::vector<TProfilePointRec>& r) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * 9));
}

class ProfileDepthPathsTest : public testing::DialogFolder {
 protected:
  ProfileDepthPathsTest() : DialogFolder({{42, "No data"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ReliefState = 0;
  }
};

TEST_F(ProfileDepthPathsTest, DepthsFollowTheDistanceFromTheContour) {
  // The profile rises 0.5 per mm to 1 at 2 mm; the clearing line runs from
  // 1 to 4 mm beside the contour, sampled every 0.5 (walk step 0.505: 6
  // samples). From distance 2 on the height stays 1: that run is merged
  // into its first and last point.
  PutRecords("CONT.TMP", {Move(0, 0), Draw(5, 0)});
  PutPoints("PATH.Z2R", {{kOpMove, 5, 1}, {kOpDraw, 5, 4}});
  PutRecords(kDepthProfileFile, {Move(0, 0), Draw(1, 0.5f), Draw(2, 1.0f)});
  PutRecords("OUT.TMP", {Move(9, 9)});
  ProfileDepthPaths("CONT.TMP", "PATH.Z2R", "OUT.TMP", 0.5f);
  EXPECT_EQ(PendingErrorCode, 0);
  const testing::Records r = GetRecords("OUT.TMP");
  const TElementRec expected[] = {Move(9, 9),           {kOpMove, 5, 1, 0},
                                  {kOpDraw3D, 5, 1, 0.5f}, {kOpDraw3D, 5, 1.5f, 0.75f},
                                  {kOpDraw3D, 5, 2, 1.0f}, {kOpDraw3D, 5, 4, 1.0f}};
  ASSERT_EQ(r.size(), std::size(expected));
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].Op, expected[i].Op) << i;
    EXPECT_NEAR(r[i].X, expected[i].X, 1e-4) << i;
    EXPECT_NEAR(r[i].Y, expected[i].Y, 1e-4) << i;
    EXPECT_NEAR(r[i].Z, expected[i].Z, 0.001) << i;
  }
}

TEST_F(ProfileDepthPathsTest, ALineFarFromTheContoursKeepsOnlyItsEnds) {
  // Every sample lies farther than the profile's length: the end height 1.
  PutRecords("CONT.TMP", {Move(0, 0), Draw(5, 0)});
  PutPoints("PATH.Z2R", {{kOpMove, 0, 10}, {kOpDraw, 5, 10}, {kOpDraw, 5, 10}});
  PutRecords(kDepthProfileFile, {Move(0, 0), Draw(1, 0.5f), Draw(2, 1.0f)});
  ProfileDepthPaths("CONT.TMP", "PATH.Z2R", "NEW.TMP", 0.5f);
  const testing::Records r = GetRecords("NEW.TMP");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_FLOAT_EQ(float(r[1].Z), 1);
  EXPECT_FLOAT_EQ(float(r[1].X), 0);
  EXPECT_FLOAT_EQ(float(r[2].X), 5);
  EXPECT_FLOAT_EQ(float(r[2].Z), 1);
}

TEST_F(ProfileDepthPathsTest, DamagedPathRecordsAreWalkedOver) {
  // A point 10^30 away and one that is no number give no samples: only the
  // start and its depth are written.
  PutRecords("CONT.TMP", {Move(0, 0), Draw(5, 0)});
  PutPoints("PATH.Z2R", {{kOpMove, 0, 10}, {kOpDraw, 1e30f, 10}, {kOpDraw, std::nanf(""), 10}});
  PutRecords(kDepthProfileFile, {Move(0, 0), Draw(1, 0.5f), Draw(2, 1.0f)});
  ProfileDepthPaths("CONT.TMP", "PATH.Z2R", "NEW.TMP", 0.5f);
  const testing::Records r = GetRecords("NEW.TMP");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_EQ(r[1].Op, kOpDraw3D);
  EXPECT_FLOAT_EQ(float(r[1].Z), 1);
}

TEST_F(ProfileDepthPathsTest, FewerThanFourContourRecordsMakeNoClearingLines) {
  PutPoints(kHatchLineFile, {{kOpMove, 0, 0}, {kOpDraw, 1, 0}});
  PutRecords("CONT.TMP", {Move(0, 0), Draw(1, 0), Draw(1, 1)});
  ContourHatchFile("CONT.TMP", 0.5f);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile(kHatchLineFile).size(), 0u);
  EXPECT_FALSE(Exists(kHatchContourCopy));

  // A closed square is filled with lines 0.5 apart.
  PutRecords("SQUARE.TMP", testing::Square(0, 0, 2, 2));
  ContourHatchFile("SQUARE.TMP", 0.5f);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile(kHatchContourCopy).size(), 5u * 9);
  EXPECT_GT(ReadFile(kHatchLineFile).size(), 0u);
}

TEST_F(ProfileDepthPathsTest, TheStampCommandWithoutHelpLayerDataShowsErrorFortyTwo) {
  PutRecords(kStampHelpLayer, {});
  std::deque<platform::Message> steps;
  Key(steps, "Enter");
  Feed(steps);
  const uint32_t shown = LastMessageBox().shownCount;
  StampProfilePathsCommand();
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_NE(LastMessageBox().text.find("No data"), std::string::npos);
  std::string layer11;
  ToolpathLayerFileName(11, layer11);
  EXPECT_FALSE(std::filesystem::exists(layer11));
  EXPECT_FALSE(Exists("SPVERL.TMP"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
