/*
 * Checks how a closed region on file becomes hatch lines, from its bounding box through the hatch
 * parameters to the records written. The tests put region, extra contour and result files into a
 * temporary folder, call a hatch function and read the files back. The linked variant overwrites
 * the region file with its lines, while the one-way variant appends them to a separate result
 * file. Failures arrive in PendingErrorCode, which the tests clear themselves between failing
 * calls.
 */
#include "toolpaths/region_hatching.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_files.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

// Five records: the last draw repeats the start, because the contour has to be closed explicitly.
Records SquareRecords(float x0, float y0, float x1, float y1) {
  return {Move(x0, y0), Draw(x1, y0), Draw(x1, y1), Draw(x0, y1), Draw(x0, y0)};
}

class RegionHatching : public TempProgramFolder {
 protected:
  // An inverted box, which adds nothing when united with another, so passing it leaves the
  // contours' own box in force.
  TBoxRec Empty() {
    TBoxRec b;
    InitBox(b);
    return b;
  }
  bool Exists(const char* name) { return std::ifstream(name).good(); }
};

TEST_F(RegionHatching, HatchBoxIsTheContoursGrownByAQuarterStepUnitedWithTheGivenBox) {
  PutRecords("REG.TMP", SquareRecords(0, 0, 10, 10));
  float x0, y0, x1, y1;
  ConvertToPointFileWithBox("REG.TMP", "P.Z2R", x0, y0, x1, y1);
  EXPECT_EQ(x0, 0.0f);
  EXPECT_EQ(y1, 10.0f);
  // A quarter of the step 1.0 is 0.25, so the contour's range 0 to 10 becomes -0.25 to 10.25.
  THatchParamRec p = RegionHatchParams(Empty(), x0, y0, x1, y1, 1.0f, 0.0f, 0, 1);
  EXPECT_FLOAT_EQ(p.MinX, -0.25f);
  EXPECT_FLOAT_EQ(p.MinY, -0.25f);
  EXPECT_FLOAT_EQ(p.MaxX, 10.25f);
  EXPECT_FLOAT_EQ(p.MaxY, 10.25f);
  EXPECT_FLOAT_EQ(p.Offset, 0.25f);
  EXPECT_EQ(p.Linked, 1);
  EXPECT_EQ(p.OneDirection, 0);
  // A given box wins where it reaches further out.
  TBoxRec big{{kOpBoxMin, -5, 1}, {kOpBoxMax, 3, 20}};
  // Each side is decided separately, and the given box is not grown: MaxY is the larger of 10.25
  // and 20, MinY the smaller of -0.25 and 1.
  p = RegionHatchParams(big, x0, y0, x1, y1, 1.0f, 0.0f, 0, 0);
  EXPECT_FLOAT_EQ(p.MinX, -5.0f);
  EXPECT_FLOAT_EQ(p.MinY, -0.25f);
  EXPECT_FLOAT_EQ(p.MaxX, 10.25f);
  EXPECT_FLOAT_EQ(p.MaxY, 20.0f);
  EXPECT_EQ(p.OneDirection, 1);
  // Moves do not count; a file without draws gives the inverted box.
  PutRecords("M.TMP", {Move(50, 50)});
  ConvertToPointFileWithBox("M.TMP", "P.Z2R", x0, y0, x1, y1);
  EXPECT_EQ(x0, 10000.0f);
  EXPECT_EQ(x1, -10000.0f);
}

TEST_F(RegionHatching, LinkedHatchReplacesTheRegionAndOneWayAppendsToTheResult) {
  PutRecords("REG.TMP", SquareRecords(0, 0, 10, 10));
  HatchRegionLinked("REG.TMP", "", 1, 1.0f, 0.0f, Empty(), -1);
  EXPECT_EQ(PendingErrorCode, 0);
  Records r = GetRecords("REG.TMP");
  ASSERT_GT(r.size(), 20u);
  EXPECT_EQ(r[0].Op, kOpMove);
  for (const TElementRec& e : r) {
    // The lines stop a quarter step inside the contour, at 0.25 and 9.75.
    EXPECT_GE(float(e.X), 0.25f - 1e-4f);
    EXPECT_LE(float(e.X), 9.75f + 1e-4f);
  }
  EXPECT_FALSE(Exists(kHatchRegionPointsFile));
  EXPECT_FALSE(Exists(kHatchRegionLinesFile));

  PutRecords("REG.TMP", SquareRecords(0, 0, 10, 10));
  PutRecords("RES.TMP", {Move(-1, -1), Draw(-2, -2)});
  HatchRegionOneWay("REG.TMP", "RES.TMP", "", 1, 1.0f, 0.0f, Empty(), -1);
  r = GetRecords("RES.TMP");
  ASSERT_GT(r.size(), 10u);
  EXPECT_EQ(float(r[1].X), -2.0f);  // the result's own records stay in front
  // Behind the two older records the lines are pairs of start and end, so a rising X within each
  // pair shows that they run the same way.
  for (size_t i = 2; i + 1 < r.size(); i += 2) EXPECT_LT(float(r[i].X), float(r[i + 1].X));
  EXPECT_EQ(GetRecords("REG.TMP").size(), 5u);
}

TEST_F(RegionHatching, ExtraContoursJoinTheRegionAndFollowTiltedLines) {
  const Records island = SquareRecords(4, 4, 6, 6);
  PutRecords("ISL.TMP", island);
  // Writes the region anew for each run, because the call replaces it with the hatch.
  auto linked = [&](uint8_t frameGiven, float angle) {
    PutRecords("REG.TMP", SquareRecords(0, 0, 10, 10));
    HatchRegionLinked("REG.TMP", "ISL.TMP", frameGiven, 1.0f, angle, Empty(), -1);
    return GetRecords("REG.TMP");
  };
  // Samples about a hundred points along each draw. The tested band, 4.3 to 5.7, leaves out lines
  // close to the island's edge, yet its height of 1.4 exceeds the step of 1, so level lines
  // filling the island cannot miss it.
  auto crossesIsland = [](const Records& r) {
    for (size_t i = 1; i < r.size(); ++i) {
      if (r[i].Op != kOpDraw) continue;
      for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
        const float x = r[i - 1].X + (r[i].X - r[i - 1].X) * t;
        const float y = r[i - 1].Y + (r[i].Y - r[i - 1].Y) * t;
        if (x > 4.3f && x < 5.7f && y > 4.3f && y < 5.7f) return true;
      }
    }
    return false;
  };
  auto endsWithIsland = [&](const Records& r) {
    // Without this check the unsigned subtraction below would wrap around for a short result.
    if (r.size() < island.size()) return false;
    for (size_t i = 0; i < island.size(); ++i) {
      const TElementRec& e = r[r.size() - island.size() + i];
      if (e.Op != island[i].Op || float(e.X) != float(island[i].X)) return false;
    }
    return true;
  };
  Records r = linked(0, 0.0f);
  ASSERT_GT(r.size(), 20u);
  EXPECT_FALSE(crossesIsland(r));
  EXPECT_FALSE(endsWithIsland(r));  // angle 0: the island does not follow the lines
  r = linked(0, 0.5f);
  EXPECT_TRUE(endsWithIsland(r));
  // Frame given: the extra file is not added to the region first.
  r = linked(1, 0.0f);
  EXPECT_TRUE(crossesIsland(r));
}

TEST_F(RegionHatching, EngineFailuresBecomeHatchCodesAndTouchNothing) {
  const Records square = SquareRecords(0, 0, 10, 10);
  PutRecords("REG.TMP", square);
  PutRecords("RES.TMP", {Move(1, 1)});
  HatchRegionLinked("REG.TMP", "", 1, 1.0f, 7.0f, Empty(), -1);
  EXPECT_EQ(PendingErrorCode, 45);
  EXPECT_EQ(GetRecords("REG.TMP").size(), square.size());
  // Cleared so that the next check cannot pass on the code left by the linked call.
  PendingErrorCode = 0;
  HatchRegionOneWay("REG.TMP", "RES.TMP", "", 1, 1.0f, 7.0f, Empty(), -1);
  EXPECT_EQ(PendingErrorCode, 45);
  EXPECT_EQ(GetRecords("RES.TMP").size(), 1u);
  // A step of 0 from a caller's settings: the engine's no-data code, no hang.
  PendingErrorCode = 0;
  HatchRegionOneWay("REG.TMP", "RES.TMP", "", 1, 0.0f, 0.0f, Empty(), -1);
  EXPECT_EQ(PendingErrorCode, 41);
  EXPECT_FALSE(Exists(kHatchRegionPointsFile));
  EXPECT_FALSE(Exists(kHatchRegionLinesFile));
  // Fewer than four records: left alone, nothing reported.
  PendingErrorCode = 0;
  PutRecords("TINY.TMP", {Move(0, 0), Draw(1, 0), Draw(0, 1)});
  HatchRegionLinked("TINY.TMP", "", 1, 1.0f, 0.0f, Empty(), -1);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(GetRecords("TINY.TMP").size(), 3u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
