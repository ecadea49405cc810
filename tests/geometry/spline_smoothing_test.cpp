// Akima smoothing: a straight run stays straight and evenly stepped, every
// input point is passed through, and the subdivision limit holds.
#include "geometry/spline_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TElementRec P(float x, float y, float z = 0) { return TElementRec{kOpDraw3D, x, y, z}; }

TEST(SmoothPointsAkima, ThreeCollinearPointsGiveNineRecordsOnTheLine) {
  const TElementRec in[] = {P(0, 0), P(1, 0), P(2, 0)};
  std::vector<TElementRec> out(1 + 80 * 2);
  int32_t n = 0;
  SmoothPointsAkima(in, 3, 4, out.data(), n);
  ASSERT_EQ(n, 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(+out[i].X, 0.25 * i, 1e-5);
    EXPECT_NEAR(+out[i].Y, 0, 1e-5);
    EXPECT_NEAR(+out[i].Z, 0, 1e-5);
  }
}

TEST(SmoothPointsAkima, PassesThroughEveryPointAndCapsSubdivisions) {
  const TElementRec in[] = {P(0, 0, 0), P(3, 1, -1), P(5, 4, -2), P(5, 4, -2), P(9, 2, 0),
                            P(12, 7, 1)};
  std::vector<TElementRec> out(1 + 80 * 5);
  int32_t n = 0;
  SmoothPointsAkima(in, 6, 200, out.data(), n);
  ASSERT_EQ(n, 1 + 80 * 5);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(+out[80 * k].X, +in[k].X) << k;
    EXPECT_EQ(+out[80 * k].Y, +in[k].Y) << k;
    EXPECT_EQ(+out[80 * k].Z, +in[k].Z) << k;
  }
  for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(+out[i].X) && std::isfinite(+out[i].Y));
  // Two points only: the first alone.
  SmoothPointsAkima(in, 2, 4, out.data(), n);
  EXPECT_EQ(n, 1);
}

TEST(AkimaTangent, WeighsTheFlatterSideAndFallsBackToTheMean) {
  EXPECT_FLOAT_EQ(AkimaTangent(1, 1, 1, 1), 1);
  EXPECT_FLOAT_EQ(AkimaTangent(0, 0, 1, 1), 0.5f);  // both weights 0
  EXPECT_FLOAT_EQ(AkimaTangent(0, 0, 0, 1), 0);     // w2 = 0: the left slope
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
