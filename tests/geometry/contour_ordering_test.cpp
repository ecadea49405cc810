/*
 * Checks how a file of move and draw records is cut into numbered contour entries, and how such
 * contours are then chained by nearest start point. Tests write small record files into a
 * temporary program folder, run the call and read back either the index or the result file. The
 * index hands out entries through one working copy, so an entry has to be selected before its
 * fields are read. The ordering takes file names and reports a failed build through the global
 * ReliefState, which is why that is reset between tests. A plain greedy search is the reference
 * for random input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "drawing/drawing_layers.h"
#include "foundation/silent_files.h"
#include "geometry/contour_index.h"
#include "geometry/nearest_ordering.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

// The layer distance travels in Z; X and Y stay zero.
TElementRec Layer(float z) { return {kOpLayer, 0, 0, z}; }

// Holds one index per test, initialised before use and freed before the base class tears its
// folder down.
class ContourIndexTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    index = std::make_unique<TContourIndex>();
    InitContourIndex(*index);
  }
  void TearDown() override {
    FreeContourIndex(*index);
    TempProgramFolder::TearDown();
  }
  // Writes the records, indexes them and returns the number of the last entry, so a file with two
  // contours gives 1.
  int32_t Build(const Records& recs, float link = 1.0f) {
    PutRecords("IDX.TMP", recs);
    TFileVar f;
    f.name = "IDX.TMP";
    ResetFileQuiet(f, kElementRecSize, 0);
    // No test expects this start value, so a build that leaves it untouched shows up as a failure.
    int32_t last = -7;
    BuildContourIndex(f, last, *index, link);
    CloseFileQuiet(f);
    return last;
  }
  // Returns a copy because the next select reuses Work; that lets a test hold two entries side by
  // side.
  TContourEntryRec Entry(int32_t n) {
    SelectContourEntry(*index, n);
    return index->Work;
  }
  std::unique_ptr<TContourIndex> index;
};

TEST_F(ContourIndexTest, LoneMoveIsDroppedButWidensTheWholeBox) {
  // Records 0 to 2 become entry 0, records 4 and 5 become entry 1. Record 3, the move to (50, 60),
  // has no draw after it and gets no entry.
  ASSERT_EQ(Build({Move(0, 0, -4.4f), Draw(1, 0), Draw(1, 2), Move(50, 60), Move(5, 5, -4.6f),
                   Draw(6, 7)}),
            1);
  EXPECT_EQ(ReliefState, 0);
  const TContourEntryRec a = Entry(0), b = Entry(1);
  EXPECT_EQ(+a.FirstRecord, 0);
  EXPECT_EQ(+a.LastRecord, 2);
  EXPECT_EQ(+a.EndX, 1.0f);
  EXPECT_EQ(+a.EndY, 2.0f);
  EXPECT_EQ(+a.Ymax, 2.0f);
  EXPECT_EQ(+a.MidY, 1.0f);
  EXPECT_EQ(+a.KindMark, kKindOuter);  // -4.4 rounds to -4
  EXPECT_EQ(+b.FirstRecord, 4);
  EXPECT_EQ(+b.LastRecord, 5);
  EXPECT_EQ(+b.StartX, 5.0f);
  EXPECT_EQ(+b.KindMark, kKindHole);  // -4.6 rounds to -5
  EXPECT_EQ(+index->WholeBox.Max.X, 50.0f);
  EXPECT_EQ(+index->WholeBox.Max.Y, 60.0f);
}

TEST_F(ContourIndexTest, TrailingMoveIsDroppedAndLayerSwitchSetsLinkDistance) {
  // The default link of 1 holds for the first contour. The switch with Z 10 turns it into 7, which
  // is 0.7 times Z. The last move would have been entry 3, but the count stops at 2.
  EXPECT_EQ(Build({Move(0, 0), Draw(1, 0), Layer(10), Move(2, 0), Draw(3, 0), Layer(-3),
                   Move(4, 0), Draw(5, 0), Move(9, 9)}),
            2);
  EXPECT_FLOAT_EQ(+Entry(0).LinkDistance, 1.0f);
  EXPECT_FLOAT_EQ(+Entry(1).LinkDistance, 7.0f);
  EXPECT_FLOAT_EQ(+Entry(2).LinkDistance, 7.0f);  // Z <= 0 leaves the distance
  EXPECT_EQ(+Entry(1).EndX, 3.0f);
}

TEST_F(ContourIndexTest, SmallAndEmptyFilesAndPageAccess) {
  EXPECT_EQ(Build({}), -1);
  EXPECT_EQ(ReliefState, 1103);
  // The result 0 is also what one good contour gives, so the state has to be read as well to
  // notice that two records are too few.
  EXPECT_EQ(Build({Move(0, 0), Draw(1, 1)}), 0);
  EXPECT_EQ(ReliefState, 1103);
  ASSERT_EQ(Build({Move(0, 0), Draw(1, 0), Draw(1, 1), Draw(0, 0)}), 0);
  index->Work.Group = 99;  // a change to the working copy of the current entry
  // Entry 0 is already current, so selecting it again must keep the working copy instead of
  // loading it afresh.
  SelectContourEntry(*index, 0);
  EXPECT_EQ(+index->Work.Group, 99);
  EXPECT_EQ(index->Missing, 0);
  SelectContourEntry(*index, kContourPageEntries);  // page 1 was never written
  EXPECT_EQ(index->Missing, kContourEntryMissing);
  // Makes an entry on another page current, so the next select has to fetch entry 0 from its page.
  ChangeContourEntry(*index, 2 * kContourPageEntries + 3);
  SelectContourEntry(*index, 0);
  EXPECT_EQ(+index->Work.Group, 0);  // Select never stored the change
}

class NearestOrdering : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    // The global would otherwise still hold the 1103 of an earlier failed build.
    ReliefState = 0;
  }
  static Records Line(float x0, float y0, float x1, float y1) { return {Move(x0, y0), Draw(x1, y1)}; }
  // The order of the parts decides the entry numbers, on which the tie and restart rules depend.
  static Records Cat(std::initializer_list<Records> parts) {
    Records all;
    for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};

TEST_F(NearestOrdering, NearLinksPenDownFarStartsNewChain) {
  // Ends at (1, 0): the next start is 1 away, the one after 7 away from its
  // end (3, 0) (link distance 10: threshold 7).
  PutRecords("SRC.TMP", Cat({Line(0, 0, 1, 0), Line(10, 0, 11, 0), Line(2, 0, 3, 0)}));
  PutRecords("RES.TMP", {Move(-5, -5), Draw(-6, -6)});
  OrderContoursNearest("SRC.TMP", "RES.TMP", "", 10.0f, 12, 0, 1);
  const Records out = GetRecords("RES.TMP");
  // Two earlier records plus three contours of two records each.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(+out[0].X, -5.0f);  // earlier records kept
  EXPECT_EQ(+out[2].Op, kOpMove);
  EXPECT_EQ(+out[4].X, 2.0f);
  EXPECT_EQ(+out[4].Op, kOpDraw);  // 1 away: linked pen-down
  EXPECT_EQ(+out[6].X, 10.0f);
  EXPECT_EQ(+out[6].Op, kOpMove);  // 7 away: a new chain
  // A finished run removes its source file.
  EXPECT_FALSE(FileExistsQuiet("SRC.TMP"));
}

TEST_F(NearestOrdering, SevenAwayStartsANewChainButAlwaysLinkJoins) {
  for (uint8_t always : {0, 1}) {
    // Both files are set up in each round, because the run deletes the source and appends to the
    // result. The gap from (1, 0) to (8, 0) is 7, equal to the threshold of 0.7 times 10, and only
    // a smaller gap links by itself.
    PutRecords("SRC.TMP", Cat({Line(0, 0, 1, 0), Line(8, 0, 9, 0)}));
    CreateEmptyFileQuiet("RES.TMP");
    OrderContoursNearest("SRC.TMP", "RES.TMP", "", 10.0f, 12, always, 1);
    const Records out = GetRecords("RES.TMP");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(+out[2].Op, always ? kOpDraw : kOpMove) << int(always);
  }
}

TEST_F(NearestOrdering, TiesFollowScanOrderAndOnlyPointsAreCopied) {
  // From A's end (0, 1) the starts of B (1, 1) and C (-1, 1) are equally near:
  // forward takes the lower entry number, backward the higher.
  const Records a = Line(0, 0, 0, 1), b = Line(1, 1, 1, 2), c = Line(-1, 1, -1, 2);
  PutRecords("SRC.TMP", Cat({a, Records{Layer(10)}, b, c}));
  CreateEmptyFileQuiet("RES.TMP");
  OrderContoursNearest("SRC.TMP", "RES.TMP", "", 100.0f, 12, 1, 1);
  Records out = GetRecords("RES.TMP");
  ASSERT_EQ(out.size(), 6u);  // the layer switch does not reach the result
  EXPECT_EQ(+out[2].X, 1.0f);
  PutRecords("SRC.TMP", Cat({b, c, a}));
  CreateEmptyFileQuiet("RES.TMP");
  OrderContoursNearest("SRC.TMP", "RES.TMP", "", 100.0f, 12, 1, 0);
  out = GetRecords("RES.TMP");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(+out[0].X, 0.0f);   // backward starts at the last entry
  EXPECT_EQ(+out[2].X, -1.0f);  // entry 1 before entry 0
}

TEST_F(NearestOrdering, ObstacleBreaksTheChainAtTheFirstRemainingContour) {
  // The nearest contour lies behind a wall; the chain breaks and restarts at
  // the lowest-numbered remaining contour, not the nearest.
  PutRecords("SRC.TMP", Cat({Line(0, 0, 1, 0), Line(20, 0, 21, 0), Line(2, 0, 3, 0)}));
  PutRecords("WALL.TMP", Line(1.5f, -1, 1.5f, 1));
  CreateEmptyFileQuiet("RES.TMP");
  // Always-link is on, so distance cannot end the chain here. Only the wall at X 1.5 can, because
  // the link from (1, 0) to (2, 0) would cross it.
  OrderContoursNearest("SRC.TMP", "RES.TMP", "WALL.TMP", 100.0f, 12, 1, 1);
  const Records out = GetRecords("RES.TMP");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(+out[2].X, 20.0f);
  EXPECT_EQ(+out[2].Op, kOpMove);
  EXPECT_TRUE(LinkCrossesContours({}, 0, 0, 1, 1) == false);
}

TEST_F(NearestOrdering, MatchesBruteForceGreedyOnRandomContours) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0, 100);
  for (int round = 0; round < 5; ++round) {
    Records src;
    std::vector<std::array<float, 4>> c;
    // The last rounds: many contours on whole numbers, so distances tie often.
    const int count = round < 3 ? 60 : 1500;
    auto v = [&]() { return round < 3 ? u(rng) : std::floor(u(rng)); };
    for (int k = 0; k < count; ++k) {
      const float x = v(), y = v(), ex = v(), ey = v();
      c.push_back({x, y, ex, ey});
      src.push_back(Move(x, y));
      // The extra point makes each contour three records long, which the index 3 * written below
      // relies on.
      src.push_back(Draw((x + ex) / 2, y));
      src.push_back(Draw(ex, ey));
    }
    PutRecords("SRC.TMP", src);
    CreateEmptyFileQuiet("RES.TMP");
    OrderContoursNearest("SRC.TMP", "RES.TMP", "", 30.0f, 12, 0, 1);
    const Records out = GetRecords("RES.TMP");
    ASSERT_EQ(out.size(), src.size());
    // Oracle: greedy nearest start from contour 0, new chain at the first
    // remaining contour whenever the nearest is 21 or more away.
    std::vector<bool> used(c.size());
    float cx = c[0][0], cy = c[0][1];
    bool start = true;
    size_t written = 0;
    while (written < c.size()) {
      size_t best = 0;
      float bd = 1e20f;
      for (size_t k = 0; k < c.size(); ++k) {
        if (used[k]) continue;
        // Worked out in double and rounded to float, so distances that come out as the same float
        // count as a tie.
        const float d = float(std::hypot(double(c[k][0]) - cx, double(c[k][1]) - cy));
        // The strict comparison keeps the lowest number among ties, as the forward scan does.
        if (d < bd) bd = d, best = k;
      }
      // The link of 30 gives the threshold 21. If the nearest start is not below it, the position
      // jumps to the start of the first unused contour, so the next pass finds that one at
      // distance 0 and expects a move. The start flag keeps that pass from breaking the chain
      // again.
      if (!start && !(bd < 21.0f)) {
        start = true;
        for (size_t k = 0; k < c.size(); ++k)
          if (!used[k]) { cx = c[k][0], cy = c[k][1]; break; }
        continue;
      }
      const TElementRec& r = out[3 * written];
      ASSERT_EQ(+r.X, c[best][0]) << round << " " << written;
      ASSERT_EQ(+r.Op, start ? kOpMove : kOpDraw);
      used[best] = true;
      cx = c[best][2], cy = c[best][3];
      start = false;
      ++written;
    }
  }
}

TEST_F(NearestOrdering, FailedBuildKeepsTheSource) {
  PutRecords("SRC.TMP", Line(0, 0, 1, 1));  // fewer than 4 records
  CreateEmptyFileQuiet("RES.TMP");
  OrderContoursNearest("SRC.TMP", "RES.TMP", "", 10.0f, 12, 0, 1);
  EXPECT_EQ(ReliefState, 1103);
  // Unlike a finished run, a failed build must leave the contours on disk, since none of them has
  // reached the result.
  EXPECT_TRUE(FileExistsQuiet("SRC.TMP"));
  EXPECT_TRUE(GetRecords("RES.TMP").empty());
  OrderContoursNearest("NONE.TMP", "RES.TMP", "NOWALL.TMP", 10.0f, 12, 0, 1);  // no crash
  ReliefState = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
