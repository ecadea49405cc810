// Deleting, moving and giving depth to single vertices and to the vertices
// in a rectangle, on records in memory and through the commands with clicks.
#include "drawing/vertex_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/transform_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::PutRecords;
using testing::RecordBytes;
using testing::Records;
using testing::Square;

class VertexEditTest : public testing::TransformFixture {};

// Closed square (0,0)-(10,10) counter-clockwise.
Records Closed() { return Square(0, 0, 10, 10); }

TEST(VertexRecordsTest, DeletingOneVertex) {
  const struct {
    const char* what;
    Records contour;
    int32_t index;
    bool kept;
    Records expected;
  } cases[] = {
      {"two records: the contour goes", {Move(0, 0), Draw(5, 0)}, 1, false, {}},
      {"closing vertex: still closed, from the vertex before", Closed(), 4, true,
       {Move(0, 10), Draw(10, 0), Draw(10, 10), Draw(0, 10)}},
      {"start with a depth behind it: unchanged",
       {Move(0, 0, 3), Draw3D(4, 0, 1), Draw(8, 0)}, 0, true,
       {Move(0, 0, 3), Draw3D(4, 0, 1), Draw(8, 0)}},
      {"start of an open contour", {Move(0, 0, 3), Draw(4, 0), Draw(8, 0)}, 0, true,
       {Move(4, 0), Draw(8, 0)}},
      {"doubled start of a closed contour",
       {Move(0, 0), Draw3D(0, 0, 2), Draw3D(5, 0, 2), Draw(5, 5), Draw(0, 0)}, 1, true,
       {Move(5, 0), Draw3D(5, 0, 2), Draw(5, 5)}},
      {"a middle vertex", {Move(0, 0), Draw(4, 0), Draw(8, 0)}, 1, true,
       {Move(0, 0), Draw(8, 0)}},
  };
  for (const auto& c : cases) {
    Records r = c.contour;
    EXPECT_EQ(DeleteContourVertex(r, c.index), c.kept) << c.what;
    if (c.kept) {
      EXPECT_EQ(RecordBytes(r), RecordBytes(c.expected)) << c.what;
    }
  }
}

TEST(VertexRecordsTest, DeletingInABoxStartsACutContourAnew) {
  // The first contour loses its start (tag 5), the second its middle; the
  // third keeps one point only and is dropped. A header record goes too.
  const Records records = {Move(0, 0, 5), Draw(10, 0),  Draw(20, 0),    Move(30, 20),
                           Draw(1, 1),    Draw(30, 30), {151, 0, 0, 1}, Move(1, 0),
                           Draw(40, 40)};
  const TBoxRec box{{1, -1, -1}, {5, 2, 2}};
  EXPECT_EQ(RecordBytes(DeleteVerticesInBox(records, box)),
            RecordBytes({Move(10, 0, 5), Draw(20, 0), Move(30, 20), Draw(30, 30)}));
}

TEST(VertexRecordsTest, MovingAVertexKeepsClosedContoursClosed) {
  Records r = Closed();
  MoveContourVertex(r, 4, 1, -1);
  EXPECT_EQ(RecordBytes(r),
            RecordBytes({Move(1, -1), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(1, -1)}));
  // A doubled start moves with its move-to.
  r = {Move(0, 0, 4), Draw3D(0, 0, 2), Draw(5, 0)};
  MoveContourVertex(r, 0, 1, 1);
  EXPECT_EQ(RecordBytes(r), RecordBytes({Move(1, 1, 4), Draw3D(1, 1, 2), Draw(5, 0)}));
  // In a box: the points inside, edges included.
  r = {Move(0, 0), Draw(5, 0), Draw(5, 5)};
  MoveVerticesInBox(r, TBoxRec{{1, 5, 0}, {5, 6, 5}}, 1, 2);
  EXPECT_EQ(RecordBytes(r), RecordBytes({Move(0, 0), Draw(6, 2), Draw(6, 7)}));
}

TEST(VertexRecordsTest, DepthOnTheStartAndOnTheLastVertex) {
  const struct {
    const char* what;
    Records contour;
    int32_t index;
    Records expected;
    int32_t at;
  } cases[] = {
      {"start: a depth draw-to after the move-to", {Move(0, 0, 4), Draw(5, 0)}, 0,
       {Move(0, 0, 4), Draw3D(0, 0, 3), Draw(5, 0)}, 1},
      {"doubled start", {Move(0, 0), Draw3D(0, 0, 1), Draw(5, 0)}, 0,
       {Move(0, 0), Draw3D(0, 0, 3), Draw(5, 0)}, 1},
      {"second vertex: the start doubled by a plain draw-to",
       {Move(0, 0, 4), Draw(5, 0), Draw(9, 0)}, 1,
       {Move(0, 0, 4), Draw(0, 0, 4), Draw3D(5, 0, 3), Draw(9, 0)}, 2},
      {"last of a closed contour: the start too", Closed(), 4,
       {Move(0, 0), Draw3D(0, 0, 3), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw3D(0, 0, 3)},
       5},
      {"a middle vertex", Closed(), 2,
       {Move(0, 0), Draw(10, 0), Draw3D(10, 10, 3), Draw(0, 10), Draw(0, 0)}, 2},
  };
  for (const auto& c : cases) {
    Records r = c.contour;
    EXPECT_EQ(SetContourVertexDepth(r, c.index, 3), c.at) << c.what;
    EXPECT_EQ(RecordBytes(r), RecordBytes(c.expected)) << c.what;
  }
}

TEST(VertexRecordsTest, DepthInABoxReachesTheStartOfTheLastContourInTheFile) {
  // The box holds the closing corner (0,0) of both squares' first one and
  // the closing corner of the second, the file's last record.
  Records records = Square(0, 0, 10, 10);
  for (const TElementRec& e : Square(20, 0, 30, 10)) records.push_back(e);
  SetDepthInBox(records, TBoxRec{{1, -1, -1}, {5, 1, 1}}, 2);
  SetDepthInBox(records, TBoxRec{{1, 19, -1}, {5, 21, 1}}, 4);
  EXPECT_EQ(RecordBytes(records),
            RecordBytes({Move(0, 0), Draw3D(0, 0, 2), Draw(10, 0), Draw(10, 10), Draw(0, 10),
                         Draw3D(0, 0, 2), Move(20, 0), Draw3D(20, 0, 4), Draw(30, 0),
                         Draw(30, 10), Draw(20, 10), Draw3D(20, 0, 4)}));
}

TEST_F(VertexEditTest, AClickDeletesOneVertexADragEveryVertexInTheRectangle) {
  PutRecords("Layer0.TMP", {Move(10, 10), Draw(30, 10), Draw(50, 10), Draw(70, 10)});
  // A press beside (30, 10) released 3 pixels away is still a click: that
  // vertex goes; the contour moves to the end.
  const platform::Point p = Pixel(30.5f, 10.5f);
  Feed({{testing::MoveTo(p.x, p.y), testing::LeftDown(p.x, p.y),
         testing::MoveWithLeft(p.x + 1, p.y + 1), testing::MoveWithLeft(p.x + 3, p.y + 3),
         testing::LeftUp(p.x + 3, p.y + 3)}});
  DeleteVertices(0);
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(10, 10), Draw(50, 10), Draw(70, 10)}));
  EXPECT_TRUE(Selection().empty());
  // A drag around (50, 10) and (70, 10).
  const platform::Point a = Pixel(45, 5), b = Pixel(75, 15);
  std::deque<platform::Message> drag = {testing::MoveTo(a.x, a.y), testing::LeftDown(a.x, a.y)};
  for (int i = 1; i <= 5; ++i)
    drag.push_back(testing::MoveWithLeft(a.x + (b.x - a.x) * i / 5, a.y + (b.y - a.y) * i / 5));
  drag.push_back(testing::LeftUp(b.x, b.y));
  Feed({drag});
  DeleteVertices(0);
  EXPECT_TRUE(LayerRecords(0).empty());
  // Undo brings back the two records the drag removed with their contour.
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(10, 10), Draw(50, 10), Draw(70, 10)}));
}

TEST_F(VertexEditTest, AVertexMovedWithTheMouseOrByTypedCoordinates) {
  PutRecords("Layer0.TMP", Square(10, 10, 50, 50));
  // The closing corner (10, 10) is picked: the start moves with it.
  const platform::Point p = Pixel(10, 10), q = Pixel(20, 5);
  Feed({testing::ClickAt(p.x, p.y), {testing::MoveTo(q.x, q.y)}, testing::ClickAt(q.x, q.y)});
  MoveVertices();
  Records r = LayerRecords(0);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_NEAR(+r[0].X, 20, 0.5);
  EXPECT_NEAR(+r[0].Y, 5, 0.5);
  EXPECT_EQ(+r[4].X, +r[0].X);
  EXPECT_EQ(+r[4].Y, +r[0].Y);
  // Typed coordinates put the corner (50, 50) exactly.
  const platform::Point c = Pixel(50, 50);
  Feed({testing::ClickAt(c.x, c.y), Typed("60 70")});
  MoveVertices();
  r = LayerRecords(0);
  EXPECT_EQ(+r[2].X, 60);
  EXPECT_EQ(+r[2].Y, 70);
  // The right button leaves the contour as it was.
  const std::string before = ReadFile("Layer0.TMP");
  Feed({testing::ClickAt(c.x, c.y), testing::RightClickAt(q.x, q.y)});
  MoveVertices();
  EXPECT_EQ(ReadFile("Layer0.TMP"), before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
