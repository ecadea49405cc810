#include "raster/patterns/depth_bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "pattern_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw3D;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

class PatternBandTest : public testing::PatternFixture {
 protected:
  // Runs the passes over the modulated records into an empty path file.
  Records Passes(const Records& modulated, float low, float high, float ramp, int32_t passes) {
    PutRecords("mod.TMP", modulated);
    CreateEmptyFileQuiet("path.TMP");
    const TElementRec extent[2] = {{kOpDraw, 0, 0, low}, {kOpDraw, 40, 10, high}};
    WriteReliefInfeedPasses("mod.TMP", "path.TMP", extent, 0.1f, 0, ramp, passes);
    return GetRecords("path.TMP");
  }
};

void ExpectRecords(const Records& got, const Records& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Op, want[i].Op);
    EXPECT_NEAR(got[i].X, want[i].X, 1e-4);
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-4);
    EXPECT_NEAR(got[i].Z, want[i].Z, 1e-4);
  }
}

// A line on the surface of a flat relief.
const Records kSurfaceLine = {Move(0, 0), Draw3D(0, 0, 0), Draw3D(5, 0, 0)};
// One band of it: the run enters from its move and keeps its end.
const Records kSurfaceBand = {Move(0, 0), Draw3D(0, 0, 0), Draw3D(0, 0, 0), Draw3D(5, 0, 0)};

TEST_F(PatternBandTest, AFlatReliefRepeatsTheTopLayerInEveryBandOfTheClampedCount) {
  const struct {
    int32_t asked;
    size_t bands;
  } cases[] = {{-3, 1}, {0, 1}, {3, 3}, {100, 100}, {101, 100}, {150, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const Records r = Passes(kSurfaceLine, 0, 0, 90, c.asked);
    ASSERT_EQ(r.size(), 4 * c.bands);
    for (size_t b = 0; b < c.bands; ++b)
      ExpectRecords(Records(r.begin() + long(4 * b), r.begin() + long(4 * b + 4)), kSurfaceBand);
  }
}

TEST_F(PatternBandTest, ADeepRunIsEnteredByARampOutAndBackAtTheLeastAngleOfFiveDegrees) {
  // One band 2 mm deep; a run that starts 2 mm down.
  const Records deep = {Move(0, 0), Draw3D(0, 0, 2), Draw3D(30, 0, 2)};
  // Ramp length 2 / tan 5 degrees; the ramp covers half of it out and back.
  const float half = float(1.0 / std::tan(5 * std::numbers::pi / 180));
  const Records ramped = {Move(0, 0),           Draw3D(0, 0, 0), Draw3D(half, 0, 1),
                          Draw3D(0, 0, 2),      Draw3D(half, 0, 2), Draw3D(30, 0, 2)};
  ExpectRecords(Passes(deep, 0, 2, 5, 1), ramped);
  ExpectRecords(Passes(deep, 0, 2, 4, 1), ramped);
  // Steeper than 88 degrees: the band as it is, plunged.
  for (float angle : {89.0f, 90.0f})
    ExpectRecords(Passes(deep, 0, 2, angle, 1),
                  {Move(0, 0), Draw3D(0, 0, 2), Draw3D(0, 0, 2), Draw3D(30, 0, 2)});
}

TEST_F(PatternBandTest, TheTopAllowanceSkipsSurfacePointsOfTheFirstBand) {
  PutRecords("mod.TMP", {Move(0, 0), Draw3D(0, 0, 0.05f), Draw3D(5, 0, 0.05f),
                         Draw3D(10, 0, 1)});
  const TElementRec extent[2] = {{kOpDraw, 0, 0, 0}, {kOpDraw, 10, 10, 1}};
  CreateEmptyFileQuiet("path.TMP");
  WriteReliefInfeedPasses("mod.TMP", "path.TMP", extent, 0.1f, 1, 90, 1);
  // Top 0.1002: only the descent to 1 mm is cut, entered from (5, 0).
  ExpectRecords(GetRecords("path.TMP"),
                {Move(5, 0), Draw3D(5, 0, 0.05f), Draw3D(10, 0, 1)});
}

TEST_F(PatternBandTest, EscConfirmedStopsTheBandsAndKeepsThoseWrittenBefore) {
  ClearKeyQueue();
  PushKey('x');  // read and ignored in the first band
  PushKey(27);   // the second band: Esc, confirmed
  PushKey('J');
  const Records r = Passes(kSurfaceLine, 0, 0, 90, 3);
  ExpectRecords(r, kSurfaceBand);
  EXPECT_EQ(ReliefState, 1);
  EXPECT_EQ(LastMessageBox().text, "Abort the current operation?");
  ClearKeyQueue();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
