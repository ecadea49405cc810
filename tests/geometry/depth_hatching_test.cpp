// Hatching with a depth profile: every hatch point takes the profile height
// at its distance from the contours; lines beyond the profile keep only the
// points where the height changes; tiny contour files and engine errors
// leave the target alone.
#include "geometry/depth_hatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "relief/model/profiles/profile_curves.h"
#include "toolpaths/hatch_engine.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

using testing::Square;

// Distance from the nearest edge of the axis-parallel square, from inside.
float InsideDistance(float x, float y, float x0, float y0, float x1, float y1) {
  return std::min({x - x0, x1 - x, y - y0, y1 - y});
}

class DepthHatchingTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    LoadProfileHeightsHook = LoadProfileHeights;
    HatchContoursHook = HatchInsideContours;
    // Height d up to d = 2, then 2.
    testing::PutRecords(kDepthProfileFile, {Move(0, 0), Draw(2, 2)});
  }
  void TearDown() override {
    LoadProfileHeightsHook = nullptr;
    HatchContoursHook = nullptr;
    SilentProgramFolder::TearDown();
  }
};

TEST_F(DepthHatchingTest, EveryPointTakesTheProfileHeightAtItsDistance) {
  testing::PutRecords("C.TMP", Square(0, 0, 10, 10));
  HatchWithDepthProfile("C.TMP", "", "OUT.TMP", 1.0f, 1.0f);
  EXPECT_EQ(PendingErrorCode, 0);
  const Records out = testing::GetRecords("OUT.TMP");
  ASSERT_GT(out.size(), 20u);
  int deep = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t op = out[i].Op;
    const float x = out[i].X, y = out[i].Y, z = out[i].Z;
    ASSERT_GE(x, 0.0f);
    ASSERT_LE(x, 10.0f);
    if (op == kOpMove) {
      EXPECT_EQ(z, 0.0f);
      ASSERT_LT(i + 1, out.size());
      const TElementRec next = out[i + 1];
      EXPECT_EQ(next.Op, kOpDraw3D);
      EXPECT_TRUE(next.X == x && next.Y == y);
      continue;
    }
    ASSERT_EQ(op, kOpDraw3D) << i;
    const float d = std::min(InsideDistance(x, y, 0, 0, 10, 10), 2.0f);
    EXPECT_NEAR(z, d, 0.002f) << "at " << x << ", " << y;
    if (z == 2.0f) ++deep;
  }
  EXPECT_GT(deep, 0);
}

TEST_F(DepthHatchingTest, ALineBeyondTheProfileKeepsTheEndHeightAndFewPoints) {
  testing::PutRecords("C.TMP", Square(0, 0, 20, 20));
  testing::PutRecords("H.TMP", {Move(8, 10), Draw(12, 10)});
  HatchWithDepthProfile("C.TMP", "H.TMP", "OUT.TMP", 1.0f, 1.0f);
  const Records recs = testing::GetRecords("OUT.TMP");
  struct P { uint8_t op; float x, y, z; };
  std::vector<P> out;
  for (const TElementRec& r : recs) out.push_back({r.Op, r.X, r.Y, r.Z});
  // The move, its height, the first step of the line (a new height for a
  // fresh segment) and the held end point.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].op, kOpMove);
  EXPECT_EQ(out[0].z, 0.0f);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].z, 2.0f);
  EXPECT_EQ(out[1].x, 8.0f);
  EXPECT_EQ(out[3].x, 12.0f);
  EXPECT_EQ(out[3].y, 10.0f);
}

TEST_F(DepthHatchingTest, TinyContourFilesAndEngineErrorsLeaveTheTargetAlone) {
  // Lines of an earlier run must not be taken for this one.
  testing::PutRecords("C.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 10)});
  testing::PutRecords("OLD.TMP", {Move(1, 1), Draw(2, 1)});
  CopyElementsToPoints("OLD.TMP", kDepthHatchLinesFile, false);
  HatchWithDepthProfile("C.TMP", "", "OUT.TMP", 1.0f, 1.0f);
  EXPECT_TRUE(testing::GetRecords("OUT.TMP").empty());

  testing::PutRecords("C.TMP", Square(0, 0, 10, 10));
  HatchWithDepthProfile("C.TMP", "", "OUT.TMP", 1.0f, 0.0f);
  EXPECT_EQ(PendingErrorCode, 20 + kHatchNoData);
  EXPECT_TRUE(testing::GetRecords("OUT.TMP").empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
