// The ellipsoid dome: the cap's cells, its base, the accept rule, the
// spinner limits and the command's stored object.
#include "relief/construct/ellipsoid_dome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/message_boxes.h"
#include "surface_kinds_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

class EllipsoidDomeTest : public testing::SurfaceKindsFixture {
 protected:
  void TearDown() override {
    // The replaced menu routine holds this test object's address, so it has to go before the
    // object does.
    ResetDomeRoutines();
    SurfaceKindsFixture::TearDown();
  }
  // The menu answered by item numbers, one a round (0 closes it); the field
  // dialog gives the centre, H and the radii.
  void Answer(std::vector<int16_t> items, float x, float y, float h, float rx, float ry) {
    // The round is taken from the size of menus_, so a second command in the same test continues
    // the count unless menus_ is cleared first. The menu is copied before Selected is set, which
    // keeps it as the command offered it.
    DomeRoutines().RunMenu = [this, items](TMenuRec& menu) {
      menus_.push_back(menu);
      const size_t round = menus_.size() - 1;
      menu.Selected = round < items.size() ? items[round] : 0;
    };
    // The values are captured by copy because the dialog runs after Answer has returned.
    DomeRoutines().FieldDialog = [=](float& cx, float& cy, float& ch, float& crx, float& cry) {
      cx = x;
      cy = y;
      ch = h;
      crx = rx;
      cry = ry;
      return true;
    };
  }
  static constexpr int16_t kFields = 6, kAccept = 14;
  std::vector<TMenuRec> menus_;
};

TEST_F(EllipsoidDomeTest, CapOfHeightThreeOnRadiusFiveHasItsTopAndBaseCircle) {
  TReliefRaster raster;
  EmptyRaster(raster);
  int32_t row = 0;
  // The sphere's centre lies 5 - 3 = 2 mm below the base, so the top cell is (5 - 2) / 0.01 = 300
  // counts.
  DomeFill(raster, row, 0, 20, 15, -3, 5, 5, 0);
  EXPECT_EQ(RasterCell(raster, 20, 15), 300);
  // sqrt(25 - 4.5^2) - 2 = 0.179 at 4.5 mm; the base circle of radius
  // sqrt(21) = 4.583 leaves 5 mm empty, in X and Y alike.
  EXPECT_EQ(RasterCell(raster, 24.5f, 15), 18);
  EXPECT_EQ(RasterCell(raster, 20, 10.5f), 18);
  EXPECT_EQ(RasterCell(raster, 25, 15), -32767);
  EXPECT_EQ(RasterCell(raster, 20, 20), -32767);
  double bx = 0, by = 0;
  DomeBaseHalfWidths(-3, 5, 5, bx, by);
  EXPECT_NEAR(by, 4.583, 0.001);
  FreeRaster(raster);
}

TEST_F(EllipsoidDomeTest, RadiusXTenStretchesTheBaseAlongX) {
  double bx = 0, by = 0;
  // The base is the circle of the RY sphere stretched by RX / RY: 4.583 x 10 / 5 = 9.165.
  DomeBaseHalfWidths(-3, 10, 5, bx, by);
  EXPECT_NEAR(bx, 9.165, 0.001);
  EXPECT_NEAR(by, 4.583, 0.001);
  TReliefRaster raster;
  EmptyRaster(raster);
  int32_t row = 0;
  DomeFill(raster, row, 0, 20, 15, -3, 10, 5, 0);
  // X distances count half: 9 mm along X is 4.5 mm in the sphere.
  EXPECT_EQ(RasterCell(raster, 29, 15), 18);
  EXPECT_EQ(RasterCell(raster, 29.5f, 15), -32767);
  EXPECT_EQ(RasterCell(raster, 20, 19.5f), 18);
  FreeRaster(raster);
}

TEST_F(EllipsoidDomeTest, ACentreTenAboveTheReliefSetsNoCell) {
  TReliefRaster raster;
  EmptyRaster(raster);
  int32_t row = 0;
  // The base reaches only 4.583 mm down from Y 40, to about 35.4, which is still above the relief.
  DomeFill(raster, row, 0, 20, 40, -3, 5, 5, 0);
  for (const auto& r : raster.Rows)
    for (size_t c = 0; c < kColumns; ++c) ASSERT_EQ(r[c], -32767);
  FreeRaster(raster);
}

TEST_F(EllipsoidDomeTest, AcceptRuleWarnsEndsOrClamps) {
  struct Case {
    float s, rx, ry;
    uint32_t boxes;
    bool stored;
    float storedS;
  };
  // The clamp leaves the height 0.001 below the smaller radius and keeps the sign: -6 on radius 5
  // becomes -4.999. storedS is compared only where the values are accepted.
  const Case cases[] = {
      {-3, 5, 5, 0, true, -3},            // below both radii
      {-6, 5, 5, 1, true, -4.999f},       // warned, then clamped
      {12, 10, 10, 1, true, 9.999f},      // a dish keeps its sign
      {0, 5, 5, 0, false, 0},             // no height: ends silently
      {-3, 0.0005f, 5, 1, false, -3},     // radius too small: warned, ends
  };
  for (const Case& c : cases) {
    float s = c.s;
    bool stored = false;
    const uint32_t boxes =
        testing::CountMessageBoxes([&] { stored = AcceptDomeValues(s, c.rx, c.ry); });
    EXPECT_EQ(boxes, c.boxes) << c.s;
    EXPECT_EQ(stored, c.stored) << c.s;
    if (c.stored) {
      EXPECT_NEAR(s, c.storedS, 1e-5) << c.s;
    }
  }
}

TEST_F(EllipsoidDomeTest, HeightSpinnerStaysBelowTheSmallerRadius) {
  // The smaller radius, 4, sets both limits: 4 - 0.001 = 3.999 either way.
  const TDomeSpinnerLimits h = DomeSpinnerLimits(2, 3, 4, 7);
  EXPECT_NEAR(h.Min, -3.999f, 1e-6);
  EXPECT_NEAR(h.Max, 3.999f, 1e-6);
  EXPECT_FLOAT_EQ(h.Step, 0.1f);
  // The joint spinner keeps RY above its minimum when RY is the smaller.
  const TDomeSpinnerLimits joint = DomeSpinnerLimits(5, 3, 8, 5);
  EXPECT_NEAR(joint.Min, 3.01f, 1e-6);
}

TEST_F(EllipsoidDomeTest, AcceptedDomeIsComputedAndStoredWithSNegated) {
  // Round 0 opens the field dialog and round 1 accepts, so the first menu shows the starting
  // height and the second the typed one.
  Answer({kFields, kAccept}, 20, 15, 3, 5, 5);
  DomeCommand();
  ASSERT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[0].Items[2], "Height H -0.1");
  EXPECT_EQ(menus_[1].Items[2], "Height H 3");
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nELLIPS -3 5 5 4\r\n");
  EXPECT_EQ(CellAt(20, 15), 300);
  const testing::Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(layer.size(), 2u);
  EXPECT_EQ(layer[0].Op, kOpMove);
  // The floats are copied out first because EXPECT_LT takes its arguments by reference, which
  // packed record fields don't allow.
  const float tag = layer[0].Z, x = layer[1].X, y = layer[1].Y;
  EXPECT_LT(tag, -1000);
  EXPECT_EQ(layer[1].Op, kOpDraw);
  EXPECT_FLOAT_EQ(x, 20);
  EXPECT_FLOAT_EQ(y, 15);
}

TEST_F(EllipsoidDomeTest, TooHighDomeWarnsOnceAndStoresTheClampedHeight) {
  Answer({kFields, kAccept}, 20, 15, 6, 5, 5);
  EXPECT_EQ(testing::CountMessageBoxes([] { DomeCommand(); }), 1u);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nELLIPS -4.999 5 5 4\r\n");
  // The relief gets the clamped height too: 4.999 / 0.01 = 499.9, rounded to 500.
  EXPECT_EQ(CellAt(20, 15), 500);
}

TEST_F(EllipsoidDomeTest, NoHeightOrTinyRadiusStoresAndComputesNothing) {
  Answer({kFields, kAccept}, 20, 15, 0, 5, 5);
  EXPECT_EQ(testing::CountMessageBoxes([] { DomeCommand(); }), 0u);
  // Without this the second command would start at round 2, past the end of the items, and its
  // menu would close before any value was accepted.
  menus_.clear();
  Answer({kFields, kAccept}, 20, 15, 3, 0.0005f, 5);
  EXPECT_EQ(testing::CountMessageBoxes([] { DomeCommand(); }), 1u);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "");
  EXPECT_TRUE(testing::GetRecords(ReliefDrawingLayerFile).empty());
  EXPECT_EQ(CellAt(20, 15), 0);
}

TEST_F(EllipsoidDomeTest, ReEditOfAClosedSquareDoesNothing) {
  WriteFile(kPropertyStoreName, "#000001\r\nELLIPS -3 5 5 4\r\n");
  testing::Records square = testing::Square(4, 4, 14, 14);
  // The tag is -1000 less the object number, so the square points at the stored object 1 and only
  // its shape can be the reason for refusing it.
  square[0].Z = -1001;
  testing::PutRecords(kSelectionFile, square);
  Answer({kAccept}, 20, 15, 3, 5, 5);
  DomeReEdit();
  EXPECT_TRUE(menus_.empty());
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nELLIPS -3 5 5 4\r\n");
}

TEST_F(EllipsoidDomeTest, ReEditKeepsThePointAndRewritesTheLine) {
  WriteFile(kPropertyStoreName, "#000001\r\nELLIPS -3 5 5 4\r\n");
  // A dome's outline is a tagged move-to and one draw record on the same point, unlike the closed
  // square above.
  const testing::Records outline = {Move(20, 15, -1001), Draw(20, 15)};
  testing::PutRecords(kSelectionFile, outline);
  testing::PutRecords(ReliefDrawingLayerFile, outline);
  Answer({kFields, kAccept}, 20, 15, 2, 6, 5);
  DomeReEdit();
  ASSERT_EQ(menus_.size(), 2u);
  // The first menu comes from the stored line, before the dialog changes RX to 6.
  EXPECT_EQ(menus_[0].Items[3], "Radius X 5");
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nELLIPS -2 6 5 4\r\n");
  // Still two records: the re-edit has not appended a second outline to the layer.
  EXPECT_EQ(testing::GetRecords(ReliefDrawingLayerFile).size(), 2u);
  // A re-edit computes nothing.
  EXPECT_EQ(CellAt(20, 15), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
