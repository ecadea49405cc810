// Projection onto the relief: the bilinear depth at a point (from memory and
// from the file, with the last column and the top row giving 0), the
// Z-correction record of shifted STL reliefs, the resampling of a segment
// with runs at one depth reduced to their last sample, and the raster
// projection of the milling diagnosis.
#include "relief/milling/relief_projection_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/relief_fixture.h"
#include "support/element_file_io.h"
#include "support/record_checks.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;

class ReliefProjectionPathsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    ZWarning = 0;
  }
  void TearDown() override {
    ZWarning = 0;
    ReliefFixture::TearDown();
  }
  // 3 x 3 cells of 1 mm at (0, 0), step 0.01, rows from the top (0, 0, 0),
  // (0, 100, 200), (0, 100, 200).
  void WriteRamp(const std::string& name = "Ramp") {
    TReliefHeader h{};
    FillReliefHeader(h, 3, 3, 0, 200, 1.0f, 1.0f, 0.01f, 0, 0, 0, name.c_str());
    WriteRelief(CurrentReliefName(), h, {{0, 0, 0}, {0, 100, 200}, {0, 100, 200}});
  }
  // The same relief held in memory (top row first).
  static void RampRaster(TReliefRaster& raster) {
    FillReliefHeader(raster.Header, 3, 3, 0, 200, 1.0f, 1.0f, 0.01f, 0, 0, 0, "Ramp");
    ASSERT_TRUE(AllocReliefRaster(raster));
    const int16_t cells[3][3] = {{0, 0, 0}, {0, 100, 200}, {0, 100, 200}};
    for (size_t r = 0; r < 3; ++r)
      for (size_t c = 0; c < 3; ++c) raster.Rows[r].get()[c] = cells[r][c];
  }
  // 4 x 4 cells of 1 mm all at the highest count: depth 0 everywhere.
  void WriteFlat(const std::string& name) {
    TReliefHeader h{};
    FillReliefHeader(h, 4, 4, 100, 100, 1.0f, 1.0f, 0.01f, 0, 0, 0, name.c_str());
    WriteRelief(CurrentReliefName(), h, std::vector<std::vector<int16_t>>(4, {100, 100, 100, 100}));
  }
  static TReliefSettingsBytes Steps(float x, float y) {
    TReliefSettingsBytes s(2862, 0);
    SetSettingsFloat(s, kProjStepXByte, x);
    SetSettingsFloat(s, kProjStepYByte, y);
    return s;
  }
};

TEST_F(ReliefProjectionPathsTest, DepthIsBilinearAndZeroOnTheLastColumnAndTopRow) {
  WriteRamp();
  TReliefRaster raster;
  RampRaster(raster);
  TReliefRowCache file;
  ASSERT_TRUE(file.Open(CurrentReliefName()));
  const struct {
    double x, y;
    uint8_t zWarning;
    double depth;
  } cases[] = {
      // a = 100, b = 200, u = 100, w = 200 at fx = fy = 0.5: 150 counts.
      {1.5, 0.5, 0, (200 - 150) * 0.01},
      {1.5, 0.5, 1, -150 * 0.01},
      // a = 0, b = 100, u = 0, w = 100: 50 counts; the cached rows serve.
      {0.5, 0.5, 0, (200 - 50) * 0.01},
      // Upper row pair (R = 1): a = 0, b = 100, u = 0, w = 0 at fy = 0.5.
      {0.5, 1.5, 0, (200 - 25) * 0.01},
      {2.0, 0.5, 0, 0},   // the last column
      {0.5, 2.0, 0, 0},   // the top row
      {-0.5, 0.5, 0, 0},  // outside
  };
  for (const auto& c : cases) {
    ZWarning = c.zWarning;
    EXPECT_NEAR(ReliefHeightAtRaster(raster, c.x, c.y), c.depth, 1e-6) << c.x << " " << c.y;
    EXPECT_NEAR(ReliefHeightAtFile(file, c.x, c.y), c.depth, 1e-6) << c.x << " " << c.y;
  }
  FreeRaster(raster);
}

TEST_F(ReliefProjectionPathsTest, ShiftedStlReliefStartsWithItsZCorrection) {
  const struct {
    const char* name;
    uint8_t zWarning;
    bool record;
  } cases[] = {{"STL #ZKORR -2.5", 1, true}, {"STL #ZKORR -2.5", 0, false},
               {"STL #ZKORR abc", 1, false}, {"STL #ZKOR -2.5", 1, false}};
  for (const auto& c : cases) {
    WriteFlat(c.name);
    ZWarning = c.zWarning;
    PutRecords("in.tmp", {Move(1, 1), Draw(1.5f, 1)});
    CreateEmptyFile(Path("out.tmp"));
    TReliefSettingsBytes s = Steps(0.25f, 0.25f);
    uint8_t abort = 0;
    ProjectFileOntoRelief(s, Path("in.tmp"), Path("out.tmp"), 0.2f, abort);
    const testing::Records out = GetRecords("out.tmp");
    ASSERT_FALSE(out.empty()) << c.name;
    EXPECT_EQ(out[0].Op == kOpZCorrection, c.record) << c.name << " " << int(c.zWarning);
    if (c.record) {
      EXPECT_FLOAT_EQ(out[0].Z, -2.5f);
    }
  }
}

TEST_F(ReliefProjectionPathsTest, SegmentIsSampledByTheStepAndFlatRunsKeepTheirLastSample) {
  WriteFlat("Flat");
  // The header records: op 155 becomes kind 33, op 156 sets the depth of
  // flat draws that follow.
  PutRecords("in.tmp", {{155, 5, 0, 0}, {156, 1, 0.7f, 0}, Move(0.5f, 0.5f), Draw(1.5f, 0.5f)});
  WriteFile("out.tmp", "");
  TReliefSettingsBytes s = Steps(0.25f, 0.25f);
  uint8_t abort = 0;
  ProjectFileOntoRelief(s, Path("in.tmp"), Path("out.tmp"), 0.2f, abort);
  const testing::Records out = GetRecords("out.tmp");
  // 1 mm at 0.25: four samples, of which the third and fourth are written.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].Op, 155);
  EXPECT_FLOAT_EQ(out[0].X, 33.0f);
  EXPECT_EQ(out[1].Op, 156);
  EXPECT_EQ(out[2].Op, kOpMove);
  EXPECT_FLOAT_EQ(out[2].X, 0.5f);
  const float xs[3] = {0.5f, 1.25f, 1.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[size_t(3 + i)].Op, kOpDraw3D);
    EXPECT_FLOAT_EQ(out[size_t(3 + i)].X, xs[i]);
    EXPECT_FLOAT_EQ(out[size_t(3 + i)].Z, 0.7f);
  }
  EXPECT_FLOAT_EQ(SettingsFloat(s, kProjZMaxByte), 0.7f);
  EXPECT_EQ(abort, 0);
}

TEST_F(ReliefProjectionPathsTest, SegmentOnARampWritesEverySampleThatChangesDepth) {
  WriteRamp();
  PutRecords("in.tmp", {Move(0.5f, 0.5f), Draw(1.5f, 0.5f)});
  WriteFile("out.tmp", "");
  TReliefSettingsBytes s = Steps(0.5f, 0.5f);
  uint8_t abort = 0;
  ProjectFileOntoRelief(s, Path("in.tmp"), Path("out.tmp"), 0, abort);
  const testing::Records out = GetRecords("out.tmp");
  // Start at 50 counts (1.5 mm), samples at 100 (1.0) and 150 (0.5).
  ASSERT_EQ(out.size(), 4u);
  const float depths[3] = {1.5f, 1.0f, 0.5f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[size_t(1 + i)].Z, depths[i], 1e-5) << i;
  EXPECT_NEAR(SettingsFloat(s, kProjZMaxByte), 1.5f, 1e-5);
}

TEST_F(ReliefProjectionPathsTest, PointsThatAreNoNumbersAreLeftOut) {
  // Depth 0 everywhere; steps of 1 mm take every segment in one sample. A
  // damaged move still ends its contour: the next point starts one.
  WriteFlat("Flat");
  const float nan = std::nanf(""), inf = INFINITY;
  PutRecords("in.tmp", {Move(0.5f, 0.5f), Draw(1.5f, 0.5f), Draw(nan, 0.5f), Draw(1.5f, inf),
                        {kOpDraw3D, 2, 0.5f, nan}, Draw(2.5f, 0.5f), Move(nan, 1),
                        Draw(0.5f, 1.5f), Draw(1.5f, 1.5f)});
  WriteFile("out.tmp", "");
  TReliefSettingsBytes s = Steps(1, 1);
  uint8_t abort = 0;
  ProjectFileOntoRelief(s, Path("in.tmp"), Path("out.tmp"), 0.2f, abort);
  const testing::Records want = {{kOpMove, 0.5f, 0.5f, 0},      {kOpDraw3D, 0.5f, 0.5f, 0.2f},
                                 {kOpDraw3D, 1.5f, 0.5f, 0.2f}, {kOpDraw3D, 2.5f, 0.5f, 0.2f},
                                 {kOpMove, 0.5f, 1.5f, 0.2f},   {kOpDraw3D, 0.5f, 1.5f, 0.2f},
                                 {kOpDraw3D, 0.5f, 1.5f, 0.2f}, {kOpDraw3D, 1.5f, 1.5f, 0.2f}};
  testing::ExpectRecordsEqual(GetRecords("out.tmp"), want);
}

TEST_F(ReliefProjectionPathsTest, RasterProjectionSamplesDrawsOnlyAndLiftsTheDepth) {
  WriteRamp();
  PutRecords("in.tmp", {{155, 5, 0, 0}, Move(0, 0.5f), Draw(1.5f, 0.5f), Draw(1.5f, 0.5f)});
  TReliefRaster raster;  // held by the caller: used as it is and kept
  RampRaster(raster);
  int32_t abortCode = -1;
  float deepest = 0;
  ProjectPathOntoReliefRaster(Path("in.tmp"), Path("out.tmp"), CurrentReliefName(), raster,
                              0.1f, 0.0f, abortCode, deepest);
  EXPECT_EQ(raster.Rows.size(), 3u);
  EXPECT_EQ(abortCode, 0);
  const testing::Records out = GetRecords("out.tmp");
  // Step 1 mm: n = trunc(1.5) + 1 = 2, one sample between; the repeated
  // end point is not written again, op 155 is left out.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].Op, kOpMove);
  const float xs[3] = {0, 0.75f, 1.5f}, depths[3] = {2.0f - 0.1f, 1.25f - 0.1f, 0.5f - 0.1f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[size_t(1 + i)].Op, kOpDraw3D);
    EXPECT_FLOAT_EQ(out[size_t(1 + i)].X, xs[i]);
    EXPECT_NEAR(out[size_t(1 + i)].Z, depths[i], 1e-5);
  }
  EXPECT_NEAR(deepest, 1.9f, 1e-5);
  FreeRaster(raster);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
