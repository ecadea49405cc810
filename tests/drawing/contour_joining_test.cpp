// Joining, continuing, closing and deleting contours of the current layer,
// driven with typed points.
#include "drawing/contour_joining.h"

#include <gtest/gtest.h>

#include "drawing/transform_fixture.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::GetRecords;
using testing::PutRecords;
using testing::Records;
using testing::RecordBytes;

class ContourJoiningTest : public testing::TransformFixture {};

TEST_F(ContourJoiningTest, JoinAtEndPointsMergesUpToTheGapAndBridgesBeyond) {
  struct Case {
    const char* what;
    Records layer;
    Records joined;
  };
  const Case cases[] = {
      {"gap 0.01 merges", {Move(-10, 0), Draw(0, 0), Move(0.01f, 0), Draw(10, 0)},
       {Move(-10, 0), Draw(0, 0), Draw(10, 0)}},
      {"gap of exactly 0.02 merges", {Move(-10, 0), Draw(0, 0), Move(0.02f, 0), Draw(10, 0)},
       {Move(-10, 0), Draw(0, 0), Draw(10, 0)}},
      {"gap 0.03 gets a bridge", {Move(-10, 0), Draw(0, 0), Move(0.03f, 0), Draw(10, 0)},
       {Move(-10, 0), Draw(0, 0), Draw(0.03f, 0), Draw(10, 0)}},
      // The second contour's end lies at the joint: it is reversed, every
      // record after its move-to op 10, Z kept.
      {"end to end reverses the second",
       {Move(-10, 0), Draw(0, 0), Move(10, 5, 7), Draw(10, 0, 3), Draw(0.01f, 0, 2)},
       {Move(-10, 0), Draw(0, 0), Draw(10, 0, 3), Draw(10, 5, 7)}},
      // Start to start: the first contour picked is the one nearer the click.
      {"start to start", {Move(0, 0), Draw(0, 10), Move(0.5f, 0), Draw(10, 0)},
       {Move(10, 0), Draw(0.5f, 0), Draw(0, 0), Draw(0, 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutLayer(0, c.layer);
    Feed({Typed("0 0")});
    JoinAtEndPoints();
    EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(c.joined));
    EXPECT_TRUE(Selection().empty());
  }
}

TEST_F(ContourJoiningTest, JoinAtEndPointsClosesASingleContour) {
  // Ends within 0.02: the last point moves onto the start, no record added.
  PutLayer(0, {Move(0, 0, 5), Draw(10, 0), Draw(10, 10), Draw(0.01f, 0.01f)});
  Feed({Typed("0 0")});
  JoinAtEndPoints();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(0, 0, 5), Draw(10, 0), Draw(10, 10), Draw(0, 0, 5)}));
  // Farther apart: a closing record, a copy of the start as op 10.
  PutLayer(0, {Move(0, 0), Draw(10, 0), Draw(10, 10)});
  Feed({Typed("9 9")});
  JoinAtEndPoints();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 0)}));
}

TEST_F(ContourJoiningTest, JoinAtEndPointsMovesTheResultToTheEndAndUndoRestores) {
  const Records other = {Move(50, 50), Draw(60, 60)};
  Records layer = {Move(-10, 0), Draw(0, 0)};
  layer.insert(layer.end(), other.begin(), other.end());
  layer.push_back(Move(0, 0));
  layer.push_back(Draw(10, 0));
  PutLayer(0, layer);
  const std::string before = Layer(0);
  Feed({Typed("0 0")});
  JoinAtEndPoints();
  Records expected = other;
  for (const TElementRec& r : Records{Move(-10, 0), Draw(0, 0), Draw(10, 0)}) expected.push_back(r);
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(expected));
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(Layer(0), before);
}

TEST_F(ContourJoiningTest, JoinTwoLinesJoinsTheNearestEndOrClosesTheLine) {
  // The first line picked near its start: reversed, so the joint grows from
  // the picked end; the second point lies nearest the second line's end,
  // which is reversed to start there.
  PutLayer(0, {Move(10, 0), Draw(0, 0), Move(30, 0), Draw(20, 0)});
  Feed({Typed("9 0"), Typed("19 0")});
  JoinTwoLines();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(0, 0), Draw(10, 0), Draw(20, 0), Draw(30, 0)}));
  // No other end lies nearer the point than the line's own start: the line
  // is closed with a copy of its start record (its Z kept).
  PutLayer(0, {Move(0, 0, 4), Draw(10, 0), Draw(10, 10), Move(40, 40), Draw(50, 50)});
  Feed({Typed("10 10"), Typed("1 1")});
  JoinTwoLines();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(40, 40), Draw(50, 50), Move(0, 0, 4), Draw(10, 0), Draw(10, 10),
                         Draw(0, 0, 4)}));
}

TEST_F(ContourJoiningTest, CancelledBandReturnsTheLineReversedWhenItsStartWasPicked) {
  PutLayer(0, {Move(0, 0), Draw(10, 0)});
  const platform::Point away = Pixel(50, 50);
  Feed({Typed("1 0"), testing::RightClickAt(away.x, away.y)});
  JoinTwoLines();
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes({Move(10, 0), Draw(0, 0)}));
  EXPECT_TRUE(Selection().empty());
}

TEST_F(ContourJoiningTest, ContinueContourGrowsFromThePickedEnd) {
  PutLayer(0, {Move(0, 0), Draw(10, 0)});
  Feed({Typed("1 0"), Typed("0 5")});
  ContinueContour();
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes({Move(10, 0), Draw(0, 0), Draw(0, 5)}));
  // A cancelled band brings the contour back without a new segment.
  PutLayer(0, {Move(0, 0), Draw(10, 0)});
  const platform::Point away = Pixel(50, 50);
  Feed({Typed("9 0"), testing::RightClickAt(away.x, away.y)});
  ContinueContour();
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes({Move(0, 0), Draw(10, 0)}));
}

TEST_F(ContourJoiningTest, CutByNearestEndTakesTheEarlierCandidateOnATie) {
  PutRecords("L.TMP", {Move(0, 0), Draw(5, 0), Move(10, 0), Draw(15, 0), TElementRec{9, 0, 0, 0}});
  bool isStart = false, found = false;
  // (7.5, 0) is 2.5 from the first line's end and the second line's start.
  ASSERT_TRUE(CutContourByNearestEnd(Path("L.TMP"), Path("T.TMP"), TProfilePointRec{10, 7.5f, 0},
                                     isStart, found, 10000));
  ASSERT_TRUE(found);
  EXPECT_FALSE(isStart);
  EXPECT_EQ(RecordBytes(GetRecords("T.TMP")), RecordBytes({Move(0, 0), Draw(5, 0)}));
  // The contour reaches up to the next move-to, other ops included.
  ASSERT_TRUE(CutContourByNearestEnd(Path("L.TMP"), Path("T.TMP"), TProfilePointRec{10, 10, 0},
                                     isStart, found, 1));
  ASSERT_TRUE(found);
  EXPECT_TRUE(isStart);
  EXPECT_EQ(GetRecords("T.TMP").size(), 3u);
  EXPECT_TRUE(GetRecords("L.TMP").empty());
  // Nothing strictly below the maximum: nothing moves.
  PutRecords("L.TMP", {Move(0, 0), Draw(5, 0)});
  ASSERT_TRUE(CutContourByNearestEnd(Path("L.TMP"), Path("T.TMP"), TProfilePointRec{10, 6, 0},
                                     isStart, found, 1));
  EXPECT_FALSE(found);
  EXPECT_EQ(GetRecords("L.TMP").size(), 2u);
}

TEST_F(ContourJoiningTest, DeleteContourAtPointTakesTheNearestSegmentsContour) {
  PutLayer(0, {Move(0, 0), Draw(10, 0), Move(0, 50), Draw(10, 50), Draw(10, 60)});
  Feed({Typed("12 55")});
  DeleteContourAtPoint(Path("Layer0.TMP"));
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes({Move(0, 0), Draw(10, 0)}));
  // Without any segment the first record of the file goes.
  PutLayer(0, {Move(0, 0), Move(5, 5)});
  Feed({Typed("5 5")});
  DeleteContourAtPoint(Path("Layer0.TMP"));
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes({Move(5, 5)}));
}

TEST_F(ContourJoiningTest, DeleteOnAnEmptyFileShowsTheNothingToDoError) {
  PutLayer(0, {});
  EXPECT_EQ(testing::CountMessageBoxes([&] { DeleteContourAtPoint(Path("Layer0.TMP")); }), 1u);
  EXPECT_TRUE(LayerRecords(0).empty());
  EXPECT_TRUE(Selection().empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
