// Contour simplification: rounded-off corners come back sharp, open
// polylines keep their ends, and files it cannot take are refused.
#include "geometry/contour_simplify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "drawing/transform_fixture.h"
#include "foundation/settings_file.h"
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

// "Smooth paths" on a layer: it removes what the smoothing removes (a
// contour of no length, a closed one within the neighbourhood distance of a
// point) and nothing else: a point of the drawing (a lone move-to) stays,
// and a layer the smoothing refuses (3D points) is left as it was.
class SmoothPathsRunTest : public testing::TransformFixture {
 protected:
  void Run(uint8_t mode, bool messageBox = false) {
    uint8_t section[28] = {};
    const float resolution = 400;  // t = 0.0635 mm
    std::memcpy(section, &resolution, 4);
    section[25] = mode;
    section[27] = 'N';
    WriteSection(23, section, sizeof section);
    // The dialog as it stands, and the Enter for a message.
    if (messageBox) {
      Feed({Typed("\r\r"), Typed("")});
    } else {
      Feed({Typed("\r\r")});
    }
    SmoothPathsCommand();
  }
};

TEST_F(SmoothPathsRunTest, DegenerateContoursGoAndPointsStay) {
  const Records square{Move(40, 40), Draw(60, 40), Draw(60, 60), Draw(40, 60), Draw(40, 40)};
  for (const uint8_t mode : {uint8_t(0), uint8_t(2)}) {
    Records layer{Move(50, 50), Move(10, 10), Draw(10, 10), Move(30, 30), Draw(30.001f, 30),
                  Draw(30, 30), Move(0, 0), Draw(20, 0)};
    layer.insert(layer.end(), square.begin(), square.end());
    layer.push_back(Move(70, 5));
    PutLayer(0, layer);
    Run(mode);
    const auto contours = testing::SplitContours(LayerRecords(0));
    int points = 0, lines = 0, squares = 0;
    for (const Records& c : contours) {
      if (c.size() == 1) {
        // On the 0.001 grid the file was snapped to.
        const auto at = [&](float x, float y) {
          return std::fabs(c[0].X - x) < 1e-3f && std::fabs(c[0].Y - y) < 1e-3f;
        };
        EXPECT_TRUE(at(50, 50) || at(70, 5)) << +c[0].X << " " << +c[0].Y;
        ++points;
      } else if (c.front().Y == 0 && c.back().Y == 0) {
        EXPECT_NEAR(+c.back().X, 20.0f, 1e-3);
        ++lines;
      } else {
        EXPECT_GE(+c.front().X, 39.9f) << "mode " << int(mode);
        ++squares;
      }
    }
    EXPECT_EQ(points, 2) << "mode " << int(mode);
    EXPECT_EQ(lines, 1) << "mode " << int(mode);
    EXPECT_EQ(squares, 1) << "mode " << int(mode);
  }
  // 3D points: the smoothing stops with its message; the layer stays whole
  // (snapped to the grid, the step before).
  const Records deep{Move(0, 0), TElementRec{kOpDraw3D, 5, 5, -1}, Draw(9, 0), Move(3, 3)};
  PutLayer(0, deep);
  Run(2, true);
  const Records after = LayerRecords(0);
  ASSERT_EQ(after.size(), deep.size());
  for (size_t i = 0; i < deep.size(); ++i) {
    EXPECT_EQ(+after[i].Op, +deep[i].Op) << i;
    EXPECT_NEAR(+after[i].X, +deep[i].X, 1e-3) << i;
    EXPECT_NEAR(+after[i].Y, +deep[i].Y, 1e-3) << i;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
