#include "toolpaths/contour_groups.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/checked_files.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::Records;
using testing::Square;

class ContourGroups : public testing::TempProgramFolder {
 protected:
  // A (0,0)-(10,10), B (2,2)-(8,8) inside it and C (20,0)-(30,10) beside,
  // each from its lower-left corner; C's move-to has Z = cZ.
  static Records ThreeSquares(float cZ = 0) {
    Records r = Square(0, 0, 10, 10);
    const Records b = Square(2, 2, 8, 8), c = Square(20, 0, 30, 10);
    r.insert(r.end(), b.begin(), b.end());
    r.insert(r.end(), c.begin(), c.end());
    r[10].Z = cZ;
    return r;
  }
  // The ordered file as the lower-left X of each contour, -1 for a separator.
  static std::vector<float> Layout(const Records& r) {
    std::vector<float> out;
    for (const TElementRec& e : r) {
      if (e.Op == kOpLayer) out.push_back(-1);
      else if (e.Op == kOpMove) out.push_back(float(e.X));
    }
    return out;
  }
};

TEST_F(ContourGroups, OneCellGroupsTheInnerSquareBeforeItsOuterOne) {
  testing::PutRecords("SRC.TMP", ThreeSquares());
  OrderContoursForOutput("SRC.TMP", "ORD.TMP", -1, 1, 2);
  EXPECT_EQ(PendingErrorCode, 0);
  const Records ordered = GetRecords("ORD.TMP");
  EXPECT_EQ(Layout(ordered), (std::vector<float>{2, 0, -1, 20, -1}));
  ASSERT_EQ(ordered.size(), 17u);
  EXPECT_EQ(+ordered[10].Op, +kOpLayer);
  EXPECT_EQ(ordered[10].X + ordered[10].Y + ordered[10].Z, 0);
  // Read back: two groups, then the end.
  std::vector<TElementRec> buffer;
  int32_t count = 0, position = 0;
  bool last = false;
  ASSERT_TRUE(LoadNextContourGroup("ORD.TMP", buffer, count, last, position));
  EXPECT_EQ(count, 10);
  EXPECT_FALSE(last);
  EXPECT_EQ(position, 11);
  ASSERT_TRUE(LoadNextContourGroup("ORD.TMP", buffer, count, last, position));
  EXPECT_EQ(count, 5);
  EXPECT_FLOAT_EQ(buffer[0].X, 20);
  EXPECT_FALSE(last);
  EXPECT_FALSE(LoadNextContourGroup("ORD.TMP", buffer, count, last, position));
  EXPECT_EQ(count, 0);
}

TEST_F(ContourGroups, TheDeferredMarkIsComparedByItsLowByte) {
  // C marked -4 (nesting mark 252) never leads: the final pass writes it.
  testing::PutRecords("SRC.TMP", ThreeSquares(-4));
  OrderContoursForOutput("SRC.TMP", "ORD.TMP", -1, -4, 2);
  EXPECT_EQ(Layout(GetRecords("ORD.TMP")), (std::vector<float>{2, 0, -1, 20}));
  std::vector<TElementRec> buffer;
  int32_t count = 0, position = 0;
  bool last = false;
  ASSERT_TRUE(LoadNextContourGroup("ORD.TMP", buffer, count, last, position));
  ASSERT_TRUE(LoadNextContourGroup("ORD.TMP", buffer, count, last, position));
  EXPECT_EQ(count, 5);
  EXPECT_FLOAT_EQ(buffer[0].X, 20);
  EXPECT_TRUE(last);
  // The mark 1 defers nothing, whatever the Z.
  OrderContoursForOutput("SRC.TMP", "ORD.TMP", -1, 1, 2);
  EXPECT_EQ(Layout(GetRecords("ORD.TMP")), (std::vector<float>{2, 0, -1, 20, -1}));
  // The mark 0 defers nothing either, and has no final pass: no contour is lost.
  testing::PutRecords("SRC.TMP", ThreeSquares());
  OrderContoursForOutput("SRC.TMP", "ORD.TMP", -1, 0, 2);
  EXPECT_EQ(Layout(GetRecords("ORD.TMP")), (std::vector<float>{2, 0, -1, 20, -1}));
}

TEST_F(ContourGroups, RowsRingsAndStartsOutsideTheLeader) {
  // Two squares in one row come out left first, each its own group; the
  // headers of the source are dropped.
  Records r = {{kOpBoxMin, 0, 0, 0}, {kOpBoxMax, 30, 10, 0}, {157, 1, 2, 3}};
  const Records right = Square(20, 0, 30, 10), left = Square(0, 0, 10, 10);
  r.insert(r.end(), right.begin(), right.end());
  r.insert(r.end(), left.begin(), left.end());
  r.push_back({kOpBlockEnd, 0, 0, 0});
  testing::PutRecords("SRC.TMP", r);
  OrderContoursForOutput("SRC.TMP", "ORD.TMP", -1, 1, 0);
  EXPECT_EQ(Layout(GetRecords("ORD.TMP")), (std::vector<float>{0, -1, 20, -1}));
  EXPECT_EQ(GetRecords("ORD.TMP").size(), 12u);
  // A contour inside the leader's box that starts outside the leader (an L
  // shape with its notch) is a group of its own.
  Records l = {Move(0, 0), Draw(10, 0), Draw(10, 4), Draw(4, 4), Draw(4, 10), Draw(0, 10),
               Draw(0, 0)};
  const Records notch = {Move(6, 6), Draw(8, 6), Draw(8, 8), Draw(6, 6)};
  l.insert(l.end(), notch.begin(), notch.end());
  testing::PutRecords("SRC.TMP", l);
  OrderContoursForOutput("SRC.TMP", "ORD.TMP", -1, 1, 2);
  EXPECT_EQ(Layout(GetRecords("ORD.TMP")), (std::vector<float>{0, -1, 6, -1}));
}

TEST_F(ContourGroups, RayThroughAVertexFarOutStillCounts) {
  // Far from the origin a single-precision nudge of 0.0002 no longer moves
  // the line; the inner start lies level with the outer corner.
  const float o = 5000;
  Records r = {Move(o, o), Draw(o + 10, o + 2), Draw(o + 10, o + 10), Draw(o, o + 10), Draw(o, o)};
  const Records inner = {Move(o + 5, o + 2), Draw(o + 6, o + 3), Draw(o + 5, o + 4), Draw(o + 5, o + 2)};
  r.insert(r.end(), inner.begin(), inner.end());
  testing::PutRecords("SRC.TMP", r);
  OrderContoursForOutput("SRC.TMP", "ORD.TMP", -1, 1, 2);
  EXPECT_EQ(Layout(GetRecords("ORD.TMP")), (std::vector<float>{o + 5, o, -1}));
}

TEST_F(ContourGroups, CopyingGroupsAndTooFewRecords) {
  testing::PutRecords("SRC.TMP", ThreeSquares(-4));
  OrderContoursForOutput("SRC.TMP", "ORD.TMP", -1, -4, 2);
  int32_t position = 0;
  bool last = false;
  ASSERT_TRUE(CopyNextContourGroup("ORD.TMP", "GRP.TMP", position, last));
  EXPECT_EQ(Layout(GetRecords("GRP.TMP")), (std::vector<float>{2, 0}));
  EXPECT_FALSE(last);
  ASSERT_TRUE(CopyNextContourGroup("ORD.TMP", "GRP.TMP", position, last));
  EXPECT_EQ(Layout(GetRecords("GRP.TMP")), (std::vector<float>{20}));
  EXPECT_TRUE(last);
  EXPECT_FALSE(CopyNextContourGroup("ORD.TMP", "GRP.TMP", position, last));
  // Fewer than 4 records: code 1103 and no target.
  testing::PutRecords("SRC.TMP", {Move(0, 0), Draw(1, 1), Draw(2, 2)});
  OrderContoursForOutput("SRC.TMP", "NEW.TMP", -1, 1, 0);
  EXPECT_EQ(PendingErrorCode, 1103);
  EXPECT_FALSE(std::filesystem::exists("NEW.TMP"));
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
