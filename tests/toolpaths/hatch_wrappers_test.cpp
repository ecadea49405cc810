// The services around the hatch engine: group-wise hatching, the element
// file hatched in place, and the contour turned to start at its top.
#include "toolpaths/hatch_wrappers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/engine_files.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;
using Points = std::vector<TProfilePointRec>;

class HatchWrappers : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
  }
};

void AddSquare(Points& p, float x0, float y0, float x1, float y1) {
  for (const TElementRec& r : testing::Square(x0, y0, x1, y1)) p.push_back({r.Op, r.X, r.Y});
}

THatchParamRec Params(uint8_t linked) {
  THatchParamRec p{};
  p.Step = 1;
  p.BoxFromContours = 1;
  p.Linked = linked;
  return p;
}

TEST_F(HatchWrappers, GroupsAreHatchedFromTheUpperLeftAndNeverLinked) {
  // The lower-right square comes first in the file; each has a hole.
  Points in;
  AddSquare(in, 30, 0, 40, 10);
  AddSquare(in, 33, 3, 37, 7);
  AddSquare(in, 0, 30, 10, 40);
  AddSquare(in, 3, 33, 7, 37);
  SaveWorkRecords("IN.Z2R", in);
  THatchParamRec p = Params(1);
  uint8_t code = 99;
  HatchByIsland("IN.Z2R", "OUT.Z2R", -1, p, 0, code);
  EXPECT_EQ(code, 0);
  const Points out = LoadWorkRecords<TProfilePointRec>("OUT.Z2R");
  ASSERT_FALSE(out.empty());
  // The upper-left group's lines all come before the other group's, and no
  // draw record joins a point of one group to a point of the other.
  bool inSecond = false;
  for (size_t i = 0; i < out.size(); ++i) {
    const bool second = out[i].X > 20;
    if (second) inSecond = true;
    EXPECT_FALSE(inSecond && !second) << i;
    if (i > 0 && out[i].Op == kOpDraw) {
      EXPECT_EQ(out[i - 1].X > 20, second) << i;
    }
    // Nothing inside the holes.
    const float x = out[i].X, y = out[i].Y;
    EXPECT_FALSE(x > 3.01f && x < 6.99f && y > 33.01f && y < 36.99f) << i;
  }
  EXPECT_TRUE(inSecond);
}

TEST_F(HatchWrappers, LongerSideDecidesTheDirectionAndContoursFollow) {
  Points in;
  AddSquare(in, 0, 0, 4, 20);  // tall and narrow
  SaveWorkRecords("IN.Z2R", in);
  THatchParamRec p = Params(0);
  uint8_t code = 99;
  HatchByIsland("IN.Z2R", "OUT.Z2R", -1, p, kIslandAppendContours | kIslandAlongLongerSide, code);
  EXPECT_EQ(code, 0);
  EXPECT_FLOAT_EQ(p.Angle, float(std::numbers::pi / 2));
  const Points out = LoadWorkRecords<TProfilePointRec>("OUT.Z2R");
  ASSERT_GT(out.size(), 5u);
  // Lines run vertically: both ends of every segment share their X.
  for (size_t i = 0; i + 5 < out.size(); i += 2) EXPECT_NEAR(+out[i].X, +out[i + 1].X, 1e-3) << i;
  // The contour follows, entered with a move (unlinked lines).
  const Points tail(out.end() - 5, out.end());
  EXPECT_EQ(+tail[0].Op, kOpMove);
  EXPECT_EQ(+tail[2].X, 4.0f);
  // Three records or fewer: nothing, code 0.
  SaveWorkRecords("IN.Z2R", Points(in.begin(), in.begin() + 3));
  HatchByIsland("IN.Z2R", "OUT.Z2R", -1, p, 0, code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(LoadWorkRecords<TProfilePointRec>("OUT.Z2R").empty());
}

TEST_F(HatchWrappers, ElementFileGetsLinesInFrontOrStaysOnFailure) {
  const Records square = testing::Square(0, 0, 10, 10);
  testing::PutRecords("E.TMP", square);
  EXPECT_EQ(HatchElementFile("E.TMP", -1, 1.0f), 0);
  const Records r = testing::GetRecords("E.TMP");
  ASSERT_GT(r.size(), square.size() + 4);
  EXPECT_EQ(+r[0].Op, kOpMove);
  // Line ends keep half a step from the contour; the square follows whole.
  EXPECT_NEAR(std::min(+r[0].X, +r[1].X), 0.5f, 1e-3f);
  const Records tail(r.end() - long(square.size()), r.end());
  for (size_t i = 0; i < square.size(); ++i) EXPECT_EQ(+tail[i].X, +square[i].X);
  // A step of 0 fails with code 21 and leaves the file alone.
  testing::PutRecords("E.TMP", square);
  EXPECT_EQ(HatchElementFile("E.TMP", -1, 0.0f), kHatchNoData);
  EXPECT_EQ(testing::GetRecords("E.TMP").size(), square.size());
}

TEST_F(HatchWrappers, ContourStartsAtItsHighestPoint) {
  testing::PutRecords("C.TMP", testing::Square(0, 0, 10, 10));
  RotateContourStart("C.TMP");
  const Records r = testing::GetRecords("C.TMP");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(+r[0].Op, kOpMove);
  EXPECT_EQ(+r[0].X, 10.0f);
  EXPECT_EQ(+r[0].Y, 10.0f);
  EXPECT_EQ(+r[4].X, 10.0f);
  EXPECT_EQ(+r[4].Y, 10.0f);
  // Point and element files convert both ways without losing a record.
  PointFileToElementFile("IN.Z2R", "X.TMP", false);
  ElementFileToPointFile("C.TMP", "C.Z2R", false);
  const Points p = LoadWorkRecords<TProfilePointRec>("C.Z2R");
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(+p[1].Y, +r[1].Y);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
