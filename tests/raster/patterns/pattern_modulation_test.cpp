#include "raster/patterns/pattern_modulation.h"

#include <gtest/gtest.h>

#include "foundation/silent_files.h"
#include "pattern_fixture.h"
#include "raster/patterns/pattern_files.h"
#include "relief/model/files/relief_files.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

class PatternModulationTest : public testing::PatternFixture {
 protected:
  Records Modulate(const Records& pattern, float hint = 0) {
    PutRecords("flat.TMP", pattern);
    TReliefHeader h{};
    ReadReliefHeader("R.TMR", h);
    float greatest = -1;
    ModulatePatternByRelief("flat.TMP", "mod.TMP", "R.TMR", 0.01f, greatest, hint, 0, h);
    greatest_ = greatest;
    return GetRecords("mod.TMP");
  }
  float greatest_ = 0;
};

void ExpectRecords(const Records& got, const Records& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Op, want[i].Op);
    EXPECT_FLOAT_EQ(got[i].X, want[i].X);
    EXPECT_FLOAT_EQ(got[i].Y, want[i].Y);
    EXPECT_FLOAT_EQ(got[i].Z, want[i].Z);
  }
}

TEST_F(PatternModulationTest, OverAFlatReliefAStraightSegmentKeepsItsEndsAndAShortOneItsEnd) {
  // Counts 50 everywhere, the highest 50: depth 0 below the highest point.
  WriteFlatRelief("R.TMR", 10, 10, 50);
  const Records out = Modulate({Move(0.5f, 0.5f), Draw(8.5f, 0.5f), Draw(8.7f, 0.6f)});
  // The 8 mm segment is sampled 9 times at the 1 mm cells and thinned to
  // its end; the 0.2 mm one is shorter than a step: only its end.
  ExpectRecords(out, {Move(0.5f, 0.5f), Draw3D(0.5f, 0.5f, 0), Draw3D(8.5f, 0.5f, 0),
                      Draw3D(8.7f, 0.6f, 0)});
}

TEST_F(PatternModulationTest, BilinearDepthAndZeroInTheLastColumnAndTopRow) {
  // Rows from the top: 10 20 30 / 40 50 60 / 70 80 90, step 0.1, highest 90.
  WriteSteppedRelief("R.TMR", {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}});
  TReliefHeader h{};
  ReadReliefHeader("R.TMR", h);
  TReliefSampler s;
  ASSERT_TRUE(s.Load("R.TMR", h));
  // (0.5, 0.5) lies between 70, 80 (bottom row) and 40, 50: height 60,
  // depth (90 - 60) x 0.1 below the highest cell.
  EXPECT_FLOAT_EQ(s.SampleReliefDepth(0.5f, 0.5f), 3.0f);
  EXPECT_FLOAT_EQ(s.SampleReliefDepth(2.0f, 0.5f), 0.0f);   // last column
  EXPECT_FLOAT_EQ(s.SampleReliefDepth(0.5f, 2.0f), 0.0f);   // top row
  EXPECT_FLOAT_EQ(s.SampleReliefDepth(-5.0f, 0.5f), 0.0f);  // outside
  EXPECT_FLOAT_EQ(s.GreatestDepth, 3.0f);
  // Measured from Z = 0: depth = -height.
  DepthFromZeroFlag = 1;
  EXPECT_FLOAT_EQ(s.SampleReliefDepth(0.5f, 0.5f), -6.0f);
}

TEST_F(PatternModulationTest, ASlopeKeepsTheSamplesWhereTheDepthBends) {
  // A ridge across X: counts 0 50 100 50 0, highest 100, step 0.1.
  WriteSteppedRelief("R.TMR", std::vector<std::vector<int16_t>>(
                                  4, std::vector<int16_t>{0, 50, 100, 50, 0}));
  const Records out = Modulate({Move(0, 1), Draw(4, 1)});
  // Five samples at x = 0.8 .. 4 (depths 6, 2, 2, 6 and 0 in the last
  // column); the run bends at 1.6 and 2.4, so those stay, 0.8 and 3.2 go.
  const Records want = {Move(0, 1), Draw3D(0, 1, 10), Draw3D(1.6f, 1, 2), Draw3D(2.4f, 1, 2),
                        Draw3D(4, 1, 0)};
  ASSERT_EQ(out.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].Op, want[i].Op);
    EXPECT_NEAR(out[i].X, want[i].X, 1e-5);
    EXPECT_NEAR(out[i].Z, want[i].Z, 1e-4);
  }
  EXPECT_FLOAT_EQ(greatest_, 10.0f);
}

TEST_F(PatternModulationTest, ACellSizeBelowOneThousandthIsRefused) {
  WriteFlatRelief("R.TMR", 4, 4, 0);
  TReliefHeader h{};
  ReadReliefHeader("R.TMR", h);
  h.CellX = 0.0005f;
  PutRecords("flat.TMP", {Move(0, 0), Draw(1, 0)});
  float g = 0;
  const uint32_t boxes = testing::CountMessageBoxes(
      [&] { ModulatePatternByRelief("flat.TMP", "mod.TMP", "R.TMR", 0.01f, g, 0, 0, h); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_FALSE(Exists("mod.TMP"));
}

TEST_F(PatternModulationTest, MeanderJoinAlternatesTheLinesIntoOnePath) {
  auto line = [](float y) {
    return Records{Move(0, y), Draw3D(0, y, 1), Draw3D(5, y, 2), Draw3D(10, y, 3)};
  };
  Records in;
  for (float y : {0.0f, 1.0f, 2.0f, 3.0f}) {
    const Records l = line(y);
    in.insert(in.end(), l.begin(), l.end());
  }
  PutRecords("M.TMP", in);
  JoinLinesToMeander("M.TMP");
  ExpectRecords(GetRecords("M.TMP"),
                {// line 1 forward with its move
                 Move(0, 0), Draw3D(0, 0, 1), Draw3D(5, 0, 2), Draw3D(10, 0, 3),
                 // line 2 backward without its move
                 Draw3D(10, 1, 3), Draw3D(5, 1, 2), Draw3D(0, 1, 1),
                 // line 3 forward without its move
                 Draw3D(0, 2, 1), Draw3D(5, 2, 2), Draw3D(10, 2, 3),
                 // line 4 backward without its move
                 Draw3D(10, 3, 3), Draw3D(5, 3, 2), Draw3D(0, 3, 1)});
  EXPECT_FALSE(Exists("M.BAK"));
  // One line comes back unchanged.
  PutRecords("One.TMP", line(0));
  JoinLinesToMeander("One.TMP");
  ExpectRecords(GetRecords("One.TMP"), line(0));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
