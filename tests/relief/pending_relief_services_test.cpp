#include "relief/model/pending_relief_services.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarn {
namespace {

TEST(RotatePointTwoPlanes, TurnsInXYThenTiltsInYZ) {
  float x = 2, y = 1, z = 0;
  RotatePointTwoPlanes(x, y, z, 0, 0, 1, 1, 0);  // both 0: unchanged
  EXPECT_EQ(x, 2);
  // A quarter turn about (1, 1, 0) takes (2, 1) to (1, 2); a quarter tilt
  // then takes Y 2 (1 from the centre) to Z 1.
  RotatePointTwoPlanes(x, y, z, float(M_PI / 2), float(M_PI / 2), 1, 1, 0);
  EXPECT_NEAR(x, 1, 1e-6);
  EXPECT_NEAR(y, 1, 1e-6);
  EXPECT_NEAR(z, 1, 1e-6);
}

}  // namespace
}  // namespace zarn
