#include "geometry/stamp_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "foundation/checked_files.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

TElementRec Rec(uint8_t op, float x, float y, float z) { return {op, x, y, z}; }

void ExpectRecords(const Records& got, const Records& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Op, want[i].Op);
    EXPECT_NEAR(float(got[i].X), float(want[i].X), 1e-3);
    EXPECT_NEAR(float(got[i].Y), float(want[i].Y), 1e-3);
    EXPECT_NEAR(float(got[i].Z), float(want[i].Z), 1e-3);
  }
}

using StampPaths = TempProgramFolder;

// Ratios -0.5, 1, 1, -0.5 along the X axis with factor 1 and depth 1: the
// path enters the material at 1/3 of the first stretch, runs at full depth
// and leaves at 2/3 of the last one. Mode A leaves the flat bottom out.
TEST_F(StampPaths, FlankConversionSplitsWhereThePathLeavesTheMaterial) {
  PutRecords("RAW.TMP", {Move(0, 0, -0.5f), Draw(5, 0, 1), Draw(10, 0, 1), Draw(15, 0, -0.5f)});
  ConvertFlankPaths("RAW.TMP", "OUT.TMP", 1.0f, 1.0f, ' ', -1);
  const float in = 5.0f / 3.0f, out = 10.0f + 10.0f / 3.0f;
  ExpectRecords(GetRecords("OUT.TMP"),
                {Rec(kOpMove, in, 0, 0), Rec(kOpDraw3D, in, 0, 0), Rec(kOpDraw3D, 5, 0, 1),
                 Rec(kOpDraw, 10, 0, 1), Rec(kOpDraw3D, out, 0, 0)});

  ConvertFlankPaths("RAW.TMP", "A.TMP", 1.0f, 1.0f, 'A', -1);
  const float down = in + (5.0f - in) * 0.98f, up = 10.0f + (out - 10.0f) * 0.02f;
  ExpectRecords(GetRecords("A.TMP"),
                {Rec(kOpMove, in, 0, 0), Rec(kOpDraw3D, in, 0, 0), Rec(kOpDraw3D, down, 0, 0.98f),
                 Rec(kOpMove, up, 0, 0), Rec(kOpDraw3D, up, 0, 0.98f), Rec(kOpDraw3D, out, 0, 0)});
}

TEST_F(StampPaths, FlankWithoutSlopeIsRefused) {
  TStampLayerRec p{};
  p.PlungeDepth = 1.0f;
  for (float inner : {2.0f, 3.0f}) {
    p.TipRadius = inner;
    p.Width = 2.0f;
    PendingErrorCode = 0;
    CutDepthFlank("OUT.TMP", 0, p, 0.0f, 3.0f);
    EXPECT_EQ(PendingErrorCode, kFlankBadParameters);
  }
  EXPECT_FALSE(std::ifstream("OUT.TMP").good());
}

TEST_F(StampPaths, CornerLiftsGoUpIntoEachSharpCornerOfTheGroove) {
  TStampLayerRec p{};
  p.PlungeDepth = 1.0f;
  p.Width = 1.0f;
  p.FlankAngle = 45.0f;
  PutRecords("SQ.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)});
  AddCornerLifts("SQ.TMP", "OUT.TMP", 0, p);
  const Records r = GetRecords("OUT.TMP");
  ASSERT_EQ(r.size(), 13u);
  // After (10, 0): up to the tip where the two moved edges meet, and back.
  EXPECT_EQ(r[1].Op, kOpDraw);
  EXPECT_EQ(float(r[1].Z), 1.0f);
  ExpectRecords({r[2], r[3]}, {Rec(kOpDraw3D, 11, -1, 0), Rec(kOpDraw3D, 10, 0, 1)});
  // The closing corner at (0, 0) is lifted too.
  ExpectRecords({r[11], r[12]}, {Rec(kOpDraw3D, -1, -1, 0), Rec(kOpDraw3D, 0, 0, 1)});

  // A single straight path passes with Z = depth only.
  PutRecords("LINE.TMP", {Move(0, 0), Draw(5, 5)});
  AddCornerLifts("LINE.TMP", "L.TMP", 0, p);
  ExpectRecords(GetRecords("L.TMP"), {Rec(kOpMove, 0, 0, 0), Rec(kOpDraw, 5, 5, 1)});

  p.PlungeDepth = 0.005f;
  AddCornerLifts("LINE.TMP", "NONE.TMP", 0, p);
  EXPECT_EQ(PendingErrorCode, kFlankBadParameters);
  EXPECT_FALSE(std::ifstream("NONE.TMP").good());
}

TEST_F(StampPaths, ContourStartsMoveToTheLongestSegmentOrTheSharpestCorner) {
  PutRecords("R.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 2), Draw(0, 2), Draw(0, 0)});
  MoveContourStarts("R.TMP", 0, 3, -1);
  ExpectRecords(GetRecords("R.TMP"), {Rec(kOpMove, 5, 0, 0), Rec(kOpDraw, 10, 0, 0),
                                      Rec(kOpDraw, 10, 2, 0), Rec(kOpDraw, 0, 2, 0),
                                      Rec(kOpDraw, 0, 0, 0), Rec(kOpDraw, 5, 0, 0)});
  // A triangle with one sharp corner at (10, 0): the contour restarts there.
  PutRecords("T.TMP", {Move(0, 0), Draw(10, 0), Draw(0, 3), Draw(0, 0)});
  MoveContourStarts("T.TMP", 0, 2, -1);
  const Records t = GetRecords("T.TMP");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].Op, kOpMove);
  EXPECT_EQ(float(t[0].X), 10.0f);
  EXPECT_EQ(float(t[3].X), 10.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
