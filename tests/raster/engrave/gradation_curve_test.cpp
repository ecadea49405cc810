/*
 * Checks the depth curve that a gradation value builds and its use on a whole element file. The
 * first tests fill a table with BuildGradationTable and read it back directly or through
 * MapDepthThroughGradation. The file tests write records to a temporary folder, run
 * ApplyGradationToFile on them in place and read them again.
 */
#include "raster/engrave/gradation_curve.h"

#include <gtest/gtest.h>

#include <string>

#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using GradationFileTest = testing::TempProgramFolder;

TEST(GradationCurve, ZeroIsTheIdentity) {
  TProfileTableRec t;
  BuildGradationTable(t, 0.0f);
  // Entry k stands for the fraction k / 9999 of the full depth, so with gradation 0 entry 5000
  // must hold about 0.50005.
  for (int k : {1, 1000, 2500, 5000, 7777, 9998, 9999}) EXPECT_NEAR(t.Heights[size_t(k)], k / 9999.0, 1e-5) << k;
}

TEST(GradationCurve, PositiveSteepensTheMiddleNegativeFlattensIt) {
  struct Case {
    float gradation;
    int sign;  // +1: 0.25 pushed down and 0.75 up
  };
  for (const Case c : {Case{0.5f, 1}, Case{-0.5f, -1}}) {
    TProfileTableRec t;
    BuildGradationTable(t, c.gradation);
    EXPECT_NEAR(MapDepthThroughGradation(t, 0.5f, 1.0f), 0.5f, 1e-3) << c.gradation;
    // The sign folds both cases into one check: at 0.5 the value for 0.25 must fall below 0.24, at
    // -0.5 it must rise above 0.26.
    EXPECT_LT(c.sign * (MapDepthThroughGradation(t, 0.25f, 1.0f) - 0.25f), -0.01f) << c.gradation;
    EXPECT_GT(c.sign * (MapDepthThroughGradation(t, 0.75f, 1.0f) - 0.75f), 0.01f) << c.gradation;
    // Point symmetry about (0.5, 0.5): f(0.25) + f(0.75) = 1.
    EXPECT_NEAR(MapDepthThroughGradation(t, 0.25f, 1.0f) + MapDepthThroughGradation(t, 0.75f, 1.0f),
                1.0f, 1e-3);
  }
}

TEST_F(GradationFileTest, SmallGradationOrZeroDepthLeavesTheFileByteForByte) {
  testing::PutRecords(Path("p.TMP"), {{11, 0, 0, 0}, {12, 1, 0, 0.3f}, {12, 2, 0, 0.7f}});
  const std::string before = ReadFile("p.TMP");
  // A gradation of 0.01 already counts as none, although the depths 0.3 and 0.7 could be bent.
  ApplyGradationToFile(Path("p.TMP"), 0.01f, 1.0f);
  EXPECT_EQ(ReadFile("p.TMP"), before);
  ApplyGradationToFile(Path("p.TMP"), 0.5f, 0.0f);
  EXPECT_EQ(ReadFile("p.TMP"), before);
}

TEST_F(GradationFileTest, OnlyDepthsAreBentAndDepthsBeyondFullDepthAreTakenAsIt) {
  // Full depth 2: a depth of 3 counts as 2 and maps to 2 x Heights[9999] = 2;
  // 1 is the middle and stays 1; 0.5 (a quarter) lies below 0.5 at g = 0.5.
  testing::PutRecords(Path("p.TMP"), {{11, 0, 0, 0.5f}, {12, 1, 0, 3.0f}, {12, 2, 0, 1.0f},
                                      {12, 3, 0, 0.5f}, {10, 4, 0, 0.5f}});
  ApplyGradationToFile(Path("p.TMP"), 0.5f, 2.0f);
  const auto r = testing::GetRecords(Path("p.TMP"));
  ASSERT_EQ(r.size(), 5u);
  EXPECT_FLOAT_EQ(r[0].Z, 0.5f);
  EXPECT_NEAR(r[1].Z, 2.0f, 1e-6);
  EXPECT_NEAR(r[2].Z, 1.0f, 2e-3);
  // A quarter of the depth maps below 0.24, as the curve test shows, and 0.24 x 2 = 0.48 stays
  // under this bound.
  EXPECT_LT(r[3].Z, 0.49f);
  EXPECT_FLOAT_EQ(r[4].Z, 0.5f);
  EXPECT_FLOAT_EQ(r[3].X, 3.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
