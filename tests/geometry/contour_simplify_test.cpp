// Contour simplification: rounded-off corners come back sharp, open
// polylines keep their ends, and files it cannot take are refused.
#include "geometry/contour_simplify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

// A square of side 20 whose corners are rounded with radius 0.2 (five arc
// points each), the sides stepped every 1.
Records RoundedSquare() {
  const double r = 0.2, s = 20;
  const double cx[] = {s - r, s - r, r, r}, cy[] = {r, s - r, s - r, r};
  Records out;
  for (int c = 0; c < 4; ++c) {
    const double a0 = (c - 1) * std::numbers::pi / 2;
    for (int k = 0; k <= 4; ++k) {
      const double a = a0 + k * std::numbers::pi / 8;
      out.push_back(Draw(float(cx[c] + r * std::cos(a)), float(cy[c] + r * std::sin(a))));
    }
    // The next side, stepped every 1.
    const double x0 = cx[c] + r * std::cos(a0 + std::numbers::pi / 2);
    const double y0 = cy[c] + r * std::sin(a0 + std::numbers::pi / 2);
    const int n = (c + 1) % 4;
    const double x1 = cx[n] + r * std::cos(a0 + std::numbers::pi / 2);
    const double y1 = cy[n] + r * std::sin(a0 + std::numbers::pi / 2);
    for (int k = 1; k < 20; ++k) {
      out.push_back(Draw(float(x0 + (x1 - x0) * k / 20), float(y0 + (y1 - y0) * k / 20)));
    }
  }
  out.insert(out.begin(), Move(out.back().X, out.back().Y));
  out.push_back(Draw(out[0].X, out[0].Y));
  return out;
}

class ContourSimplify : public testing::TempProgramFolder {};

TEST_F(ContourSimplify, RoundedCornersComeBackSharp) {
  testing::PutRecords("S.TMP", RoundedSquare());
  SimplifyContourFile("S.TMP", "T.TMP", 0, 2, 0.5f);
  EXPECT_EQ(SimplifyStatus, kSimplifyFine);
  const Records out = testing::GetRecords("T.TMP");
  ASSERT_FALSE(out.empty());
  const double corners[4][2] = {{20, 0}, {20, 20}, {0, 20}, {0, 0}};
  for (const auto& c : corners) {
    double best = 1e9;
    for (const TElementRec& r : out) best = std::min(best, std::hypot(r.X - c[0], r.Y - c[1]));
    EXPECT_LT(best, 0.01) << c[0] << " " << c[1];
  }
  EXPECT_NEAR(+out.back().X, +out.front().X, 0.001);
  EXPECT_NEAR(+out.back().Y, +out.front().Y, 0.001);
}

TEST_F(ContourSimplify, OpenPolylineKeepsItsEndsAndSinglePointsGo) {
  testing::PutRecords("S.TMP", {Move(0, 0), Draw(3, 0.1f), Draw(6, -0.1f), Draw(9, 0.05f),
                                Draw(12, 1), Move(30, 30)});
  SimplifyContourFile("S.TMP", "T.TMP", 1, 2, 0.2f);
  const Records out = testing::GetRecords("T.TMP");
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.front().Op, kOpMove);
  EXPECT_EQ(+out.front().X, 0.0f);
  EXPECT_EQ(+out.back().X, 12.0f);
  EXPECT_EQ(+out.back().Y, 1.0f);
  for (const TElementRec& r : out) EXPECT_LT(+r.X, 29.0f);  // the lone move is dropped
}

TEST_F(ContourSimplify, ThreeDimensionalPointsAreRefused) {
  testing::PutRecords("S.TMP", {Move(0, 0), TElementRec{kOpDraw3D, 5, 5, -1}, Draw(9, 0)});
  const uint32_t boxes =
      testing::CountMessageBoxes([] { SimplifyContourFile("S.TMP", "T.TMP", 0, 2, 0.2f); });
  EXPECT_EQ(SimplifyStatus, kSimplify3D);
  EXPECT_EQ(boxes, 1u);
  EXPECT_TRUE(testing::GetRecords("T.TMP").empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
