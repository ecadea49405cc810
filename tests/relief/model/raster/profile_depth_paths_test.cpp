// Contour-distance profile paths: the depths of a clearing line by its
// distance from a contour, the runs of one height merged, the clearing
// lines of the contours, and the stamp command's refusal without data.
#include "relief/model/raster/profile_depth_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/contour_engine_hooks.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "geometry/correction_settings.h"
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

// The layered form. The stamp's text layers come from a hook: layer 0 is a
// square 20 mm wide (far from every sample below), the further layers lie
// near the clearing line x = 10, which the last layer's hook puts in place
// of the square's own clearing lines. The profile rises 0.5 per mm to the
// end height 1 at L = 2 mm; the step is 0.5.
class LayeredProfilePathsTest : public ProfileDepthPathsTest {
 protected:
  void SetUp() override {
    ProfileDepthPathsTest::SetUp();
    PutRecords(kDepthProfileFile, {Move(0, 0), Draw(1, 0.5f), Draw(2, 1.0f)});
  }
  void TearDown() override {
    RenderSignToFileHook = nullptr;
    ProfileDepthPathsTest::TearDown();
  }
  // Step 0.5 and the (mode, percentage) of text layers 1 to 3.
  static void Layers(std::array<std::pair<uint8_t, uint8_t>, 3> layers) {
    uint8_t section[kCorrectionSectionSize] = {};
    ReadSection(kCorrectionSection, section, sizeof section);
    const float step = 0.5f;
    std::memcpy(section + 30, &step, 4);
    for (size_t i = 0; i < 3; ++i) {
      section[46 + 2 * i] = layers[i].first;
      section[47 + 2 * i] = layers[i].second;
    }
    WriteSection(kCorrectionSection, section, sizeof section);
  }
  void Contours(std::vector<testing::Records> layers, testing::Records path) {
    RenderSignToFileHook = [layers, path](const std::string& file, int16_t layer) {
      PutRecords(file, layers.at(size_t(layer)));
      if (size_t(layer) + 1 == layers.size()) {
        std::vector<TProfilePointRec> points;
        for (const TElementRec& r : path) points.push_back({r.Op, r.X, r.Y});
        PutPoints(kHatchLineFile, points);
      }
    };
  }
  static void Expect(const testing::Records& r, const std::vector<TElementRec>& expected) {
    ASSERT_EQ(r.size(), expected.size());
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].Op, expected[i].Op) << i;
      EXPECT_NEAR(r[i].X, expected[i].X, 1e-4) << i;
      EXPECT_NEAR(r[i].Y, expected[i].Y, 1e-4) << i;
      EXPECT_NEAR(r[i].Z, expected[i].Z, 0.002) << i;
    }
  }
};

TEST_F(LayeredProfilePathsTest, AHalfWeightedLayerActsToHalfTheLengthAndBlendsWithTheEnd) {
  // Layer 1, mode 3 at 50 %: the line (5, 10)-(10, 10) densified with
  // weight 0.5, its last point at (10, 10). A sample d from it gets
  // h(d / 0.5) x 0.5 + 0.5 x 1 while d < L x 0.5 = 1, else the end height.
  Layers({{{3, 50}, {0, 0}, {0, 0}}});
  Contours({testing::Square(0, 0, 20, 20), {Move(5, 10), Draw(10, 10)}},
           {Move(10, 8), Draw(10, 10)});
  LayeredProfileDepthPaths("OUT.TMP");
  EXPECT_EQ(PendingErrorCode, 0);
  // Samples every 0.4 from y 8: d = 2, 1.6 and 1.2 give 1 (one run, its
  // first and last point); d = 0.8: h(1.6) = 0.8 -> 0.9; d = 0.4: 0.7; d = 0: 0.5.
  Expect(GetRecords("OUT.TMP"), {{kOpMove, 10, 8, 0},
                                 {kOpDraw3D, 10, 8, 1},
                                 {kOpDraw3D, 10, 8.8f, 1},
                                 {kOpDraw3D, 10, 9.2f, 0.9f},
                                 {kOpDraw3D, 10, 9.6f, 0.7f},
                                 {kOpDraw3D, 10, 10, 0.5f}});
}

TEST_F(LayeredProfilePathsTest, WeightedLayersMeasureAgainstTheMainContoursOnly) {
  // Layer 1, mode 1 at 50 %, far from the square: z = 1 x (1 - 0.5), weight
  // 1 - z / 1 = 0.5. Layer 2, mode 2 at 75 %, 1.75 mm beside layer 1's
  // last point: measured against the square alone z = 1 - 0.75 = 0.25, so
  // weight 0.75 (against layer 1's points it would be 1). Its points are
  // (10, 11.75) and (10, 12), acting up to 1.5 mm.
  Layers({{{1, 50}, {2, 75}, {0, 0}}});
  Contours({testing::Square(0, 0, 20, 20), {Move(5, 10), Draw(10, 10)},
            {Move(10, 11.5f), Draw(10, 12)}},
           {Move(10, 10), Draw(10, 12)});
  LayeredProfileDepthPaths("OUT.TMP");
  EXPECT_EQ(PendingErrorCode, 0);
  // y 10.4: layer 1 at 0.4 gives 0.7. y 10.8: layer 2 at 0.95 gives
  // h(1.2667) x 0.75 + 0.25 = 0.725, below layer 1's 0.9. y 11.2: 0.55 from
  // layer 2: 0.525. y 11.6: 0.15: 0.325. y 12: on layer 2: 0.25.
  Expect(GetRecords("OUT.TMP"), {{kOpMove, 10, 10, 0},
                                 {kOpDraw3D, 10, 10, 0.5f},
                                 {kOpDraw3D, 10, 10.4f, 0.7f},
                                 {kOpDraw3D, 10, 10.8f, 0.725f},
                                 {kOpDraw3D, 10, 11.2f, 0.525f},
                                 {kOpDraw3D, 10, 11.6f, 0.325f},
                                 {kOpDraw3D, 10, 12, 0.25f}});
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
