#include "exchange/machines/sor_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "support/font_fixture.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class SorReaderTest : public testing::TempProgramFolder {
 protected:
  struct Result {
    std::vector<TElementRec> records;
    int16_t code;
    std::string unknown;
  };
  Result Run(const std::string& program) {
    WriteFile("p.sor", program);
    Result r{};
    ReadSorProgram(Path("p.sor"), Path("out.tmp"), r.unknown, r.code, 255);
    r.records = testing::DecodeElementRecords(ReadFile("out.tmp"));
    return r;
  }
  // Op, X and Y of each record, rounded to thousandths.
  static std::vector<std::array<double, 3>> Points(const std::vector<TElementRec>& records) {
    std::vector<std::array<double, 3>> out;
    for (const TElementRec& r : records)
      out.push_back({double(r.Op), std::round(r.X * 1000) / 1000, std::round(r.Y * 1000) / 1000});
    return out;
  }
};

TEST_F(SorReaderTest, MovesDrawsAndRectanglesOfTheMainProgram) {
  const Result r = Run(
      "D 1 1\nPR MAIN\nM 5 5\nD 10 5\nM 5 5\nD 5 10\nMR 1 0\nM 20 20\nDR 2,5 0\n"
      "RQ 0 0 2 1\nD3A 1 2 3\nWZ 4\nFOO 1\nEND\nD 99 99\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.unknown, "FOO ");
  // The second move to (5, 5) is dropped; the move by MR is overtaken by M.
  EXPECT_EQ(Points(r.records), (std::vector<std::array<double, 3>>{
                                   {11, 5, 5}, {10, 10, 5}, {10, 5, 10},
                                   {11, 20, 20}, {10, 22.5, 20},
                                   {11, 0, 0}, {10, 2, 0}, {10, 2, 1}, {10, 0, 1}, {10, 0, 0},
                                   {12, 1, 2}, {128, 4, 0}}));
  const float depth = r.records[10].Z;
  EXPECT_EQ(depth, -3.0f);
}

TEST_F(SorReaderTest, CirclesArcsAndCollinearPoints) {
  const Result circle = Run("PR MAIN\nM 0 0\nOK 5\nEND\n");
  ASSERT_GT(circle.records.size(), 8u);
  EXPECT_EQ(Points({circle.records.front()})[0], (std::array<double, 3>{11, 5, 0}));
  EXPECT_EQ(Points({circle.records.back()})[0], (std::array<double, 3>{10, 5, 0}));
  for (const TElementRec& p : circle.records) EXPECT_NEAR(std::hypot(p.X, p.Y), 5.0, 1e-3);
  // Counter-clockwise: the second point lies above the X axis.
  EXPECT_GT(double(circle.records[1].Y), 0.0);

  const Result line = Run("PR MAIN\nM 0 0\nOP 0 0 1 1 2 2\nEND\n");
  EXPECT_EQ(line.code, 0);
  EXPECT_TRUE(line.records.empty());

  // A quarter arc by its centre from (10, 0) to (0, 10), counter-clockwise.
  const Result arc = Run("PR MAIN\nM 10 0\nO 0 0 10 0 10 +\nEND\n");
  ASSERT_GE(arc.records.size(), 3u);
  EXPECT_NEAR(arc.records.back().X, 0.0, 1e-3);
  EXPECT_NEAR(arc.records.back().Y, 10.0, 1e-3);
  for (const TElementRec& p : arc.records) EXPECT_GE(double(p.Y), -1e-3);
  EXPECT_EQ(Run("PR MAIN\nM 10 0\nO 0 0 10 0 10\nEND\n").code, 1);
}

TEST_F(SorReaderTest, ARadiusRoundsTheNextCorner) {
  const Result r = Run("PR MAIN\nM 0 0\nD 10 0\nR 2\nD 10 10\nEND\n");
  EXPECT_EQ(r.code, 0);
  ASSERT_GE(r.records.size(), 5u);
  EXPECT_EQ(Points({r.records[0], r.records[1]}),
            (std::vector<std::array<double, 3>>{{11, 0, 0}, {10, 8, 0}}));
  // The quarter circle about (8, 2) ends at (10, 2); then the draw to (10, 10).
  for (size_t i = 2; i + 1 < r.records.size(); ++i)
    EXPECT_NEAR(std::hypot(r.records[i].X - 8.0, r.records[i].Y - 2.0), 2.0, 1e-3);
  EXPECT_EQ(Points({r.records[r.records.size() - 2], r.records.back()}),
            (std::vector<std::array<double, 3>>{{10, 10, 2}, {10, 10, 10}}));
  // A radius too large for segments 10 long.
  EXPECT_EQ(Run("PR MAIN\nM 0 0\nD 10 0\nR 20\nD 10 10\nEND\n").code, 8);
}

TEST_F(SorReaderTest, SubprogramsRunScaledTurnedAndRepeated) {
  // The side runs twice, doubled: the second run starts at the end of the
  // first, turned by 90 degrees.
  const Result r =
      Run("PR MAIN\nM 0 0\nCALL SIDE 2 1 0 90 0 1\nEND\nPR SIDE\nM 0 0\nD 1 0\nEND\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Points(r.records), (std::vector<std::array<double, 3>>{
                                   {11, 0, 0}, {10, 2, 0}, {10, 2, 2}}));
  // Unknown names are skipped without a failure.
  const Result none = Run("PR MAIN\nM 0 0\nCALL NONE 1 1 0 0 0 0\nD 1 0\nEND\n");
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.records.size(), 2u);
  // A program that calls itself stops at the depth limit with its own code:
  // the runs at depths 1 to 64 each drew one step, and what was drawn stays.
  const Result loop = Run("PR MAIN\nCALL SELF 1 1 0 0 0 0\nEND\n"
                          "PR SELF\nDR 1 0\nCALL SELF 1 1 0 0 0 0\nEND\n");
  EXPECT_EQ(loop.code, kSorCallsTooDeep);
  EXPECT_EQ(loop.records.size(), 64u);
}

TEST_F(SorReaderTest, FailuresHaveTheirCodes) {
  EXPECT_EQ(Run("M 0 0\nD 1 1\n").code, 4);
  EXPECT_TRUE(Run("M 0 0\nD 1 1\n").records.empty());
  EXPECT_EQ(Run("PR MAIN\nPR OTHER\nEND\n").code, 2);
  EXPECT_EQ(Run("PR MAIN\nM 1\nEND\n").code, 6);
  EXPECT_EQ(Run("PR MAIN\nM 1.2.3 4\nEND\n").code, 7);
  // The first line M 0 0 is written (the start is no move).
  EXPECT_EQ(Run("PR MAIN\nM 0 0\nD 1 0\nEND\n").records.size(), 2u);
  // Bytes of every kind and lines of any length do not upset it.
  std::string junk = "PR MAIN\n";
  for (int i = 0; i < 3000; ++i) junk += char((i * 53 + 7) & 0xFF);
  EXPECT_NO_FATAL_FAILURE(Run(junk + "\nEND\n"));
}

TEST_F(SorReaderTest, RoundedCornerAndTurnedRepeatsOfTheWorkedExamples) {
  // R 5 at the corner (20, 0): the tangent points lie 5 before and after it,
  // the arc about (15, 5) joins them.
  const Result corner = Run("PR MAIN\nM 0 0\nD 20 0\nR 5\nD 20 20\nEND\n");
  EXPECT_EQ(corner.code, 0);
  ASSERT_GE(corner.records.size(), 5u);
  EXPECT_EQ(Points({corner.records[0], corner.records[1]}),
            (std::vector<std::array<double, 3>>{{11, 0, 0}, {10, 15, 0}}));
  for (size_t i = 2; i + 1 < corner.records.size(); ++i)
    EXPECT_NEAR(std::hypot(corner.records[i].X - 15.0, corner.records[i].Y - 5.0), 5.0, 1e-3);
  EXPECT_EQ(Points({corner.records[corner.records.size() - 2], corner.records.back()}),
            (std::vector<std::array<double, 3>>{{10, 20, 5}, {10, 20, 20}}));

  // Three runs of a one-line side, turned by 0, 120 and 240 degrees, each
  // from where the last ended: an equilateral triangle back to the start.
  const Result turned =
      Run("PR MAIN\nM 0 0\nCALL SUB 1 1 0 120 0 2\nEND\nPR SUB\nD 10 0\nEND\n");
  EXPECT_EQ(turned.code, 0);
  EXPECT_EQ(Points(turned.records), (std::vector<std::array<double, 3>>{
                                        {11, 0, 0}, {10, 10, 0}, {10, 5, 8.66f}, {10, 0, 0}}));
}

TEST_F(SorReaderTest, AnUnreadableProgramGivesTheFileCodeAndAnEmptyOutput) {
  // An older result of the same name must not survive.
  WriteFile("out.tmp", std::string(26, 'x'));
  std::string unknown;
  int16_t code = 0;
  ReadSorProgram(Path("missing.sor"), Path("out.tmp"), unknown, code, 255);
  EXPECT_EQ(code, kSorFileUnreadable);
  EXPECT_TRUE(Exists("out.tmp"));
  EXPECT_EQ(ReadFile("out.tmp"), "");
  // A program that ran leaves no line work file behind.
  EXPECT_EQ(Run("PR MAIN\nM 0 0\nD 1 0\nEND\n").code, 0);
  EXPECT_FALSE(Exists(kSorLineWorkFile));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
