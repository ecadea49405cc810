// Row, tile and polar copies of the selection, the selection saved with a
// reference point, and the copies of the whole job.
#include "drawing/array_copies.h"

#include <gtest/gtest.h>

#include "drawing/job_copies.h"
#include "drawing/transform_fixture.h"
#include "foundation/element_file_utils.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::RecordBytes;

class ArrayCopiesTest : public testing::TransformFixture {};

using Offsets = std::vector<std::pair<float, float>>;

TEST(ArrayLimitsTest, StepsCountsAndExtents) {
  struct Case {
    uint8_t kind;
    float x, y;
    int32_t first, second;
    bool accepted;
  } cases[] = {
      {kArrayRow, 999, 0, 10, 1, true},    // 9990
      {kArrayRow, 1000, 0, 10, 1, false},  // 10000
      {kArrayRow, 5, 0, 1, 1, false},      // a row of one
      {kArrayRow, 0, 0, 2, 1, false},      // no step
      {kArrayRow, 5, 0, 2, 7, true},       // a row ignores the second count
      {kArrayTiles, 10, 5000, 1, 2, false},
      {kArrayTiles, 10, 4999, 1, 2, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArrayParametersAccepted(c.kind, c.x, c.y, c.first, c.second), c.accepted)
        << c.x << " " << c.y << " " << c.first;
  // Bytes against bytes: 13 bytes a record.
  EXPECT_TRUE(CopiesFitOnDisk(100, 10, 13001));
  EXPECT_FALSE(CopiesFitOnDisk(100, 10, 13000));
}

TEST(ArrayLimitsTest, TilesFollowTheSerpentine) {
  EXPECT_EQ(ArrayOffsets(kArrayTiles, 3, 2, 1, 1),
            (Offsets{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
  EXPECT_EQ(ArrayOffsets(kArrayRow, 3, 1, 2, -1), (Offsets{{0, 0}, {2, -1}, {4, -2}}));
  // The job copies leave out the layer's own place.
  EXPECT_EQ(JobCopyOffsets(kArrayTiles, 2, 2, 1, 1), (Offsets{{1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(JobCopyOffsets(kArrayRow, 3, 1, 5, 0), (Offsets{{5, 0}, {10, 0}}));
}

TEST_F(ArrayCopiesTest, RowFromTheDialogReplacesTheSelection) {
  PutLayer(0, {Move(90, 90), Draw(95, 95)});
  // A curve-definition record is copied unchanged.
  Select({Move(0, 0), Draw(2, 1), TElementRec{18, 7, 7, 0}});
  Feed({Typed("3\r10\r0")});
  ArrayCopy(kArrayRow);
  EXPECT_EQ(SelectionActive, 0);
  const Records r = LayerRecords(0);
  ASSERT_EQ(r.size(), 2u + 9u);
  EXPECT_EQ(RecordBytes({r[2], r[3], r[4]}),
            RecordBytes({Move(0, 0), Draw(2, 1), TElementRec{18, 7, 7, 0}}));
  EXPECT_EQ(RecordBytes({r[8], r[9], r[10]}),
            RecordBytes({Move(20, 0), Draw(22, 1), TElementRec{18, 7, 7, 0}}));
}

TEST_F(ArrayCopiesTest, PolarStartAngleAndASingleCopy) {
  TPolarParams p;
  p.CentreX = 10, p.CentreY = 10;
  p.RefX = 10, p.RefY = 5;  // straight below the centre
  PolarFromCentre(p);
  EXPECT_FLOAT_EQ(p.Radius, 5);
  EXPECT_FLOAT_EQ(p.StartAngle, -90);
  p.RefX = 15, p.RefY = 5;
  PolarFromCentre(p);
  EXPECT_FLOAT_EQ(p.StartAngle, 315);
  p.TotalAngle = 360;
  p.Count = 4;
  PolarSetCount(p, 1);
  EXPECT_EQ(p.StepAngle, 0);
  PolarSetStep(p, 30);
  EXPECT_EQ(p.TotalAngle, 30);
  PolarSetRadius(p, float(p.Radius * 2));
  EXPECT_TRUE(p.RadiusTyped);
  EXPECT_FLOAT_EQ(p.RefX, 20);
  // A count of 1: one copy, on the selection's own place at the computed start.
  Select({Move(14, 4), Draw(16, 6)});
  TPolarParams one;
  one.CentreX = 10, one.CentreY = 10, one.RefX = 15, one.RefY = 5;
  PolarFromCentre(one);
  one.Count = 1;
  one.StepAngle = 0;
  AppendPolarCopies(one);
  const Records r = LayerRecords(0);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0].X, 14, 1e-4);
  EXPECT_NEAR(r[1].Y, 6, 1e-4);
  EXPECT_EQ(SelectionActive, 0);
}

TEST_F(ArrayCopiesTest, PolarCopiesTurnWithTheCircle) {
  Select({Move(19, 10), Draw(21, 10)});  // a bar across the circle's right
  TPolarParams p;
  p.CentreX = 10, p.CentreY = 10, p.RefX = 20, p.RefY = 10;
  PolarFromCentre(p);
  p.Count = 4, p.StepAngle = 90, p.TotalAngle = 360, p.Rotate = 'J';
  AppendPolarCopies(p);
  const Records r = LayerRecords(0);
  ASSERT_EQ(r.size(), 8u);
  // The second copy stands above the centre, turned upright.
  EXPECT_NEAR(r[2].X, 10, 1e-4);
  EXPECT_NEAR(r[2].Y, 19, 1e-4);
  EXPECT_NEAR(r[3].Y, 21, 1e-4);
}

TEST_F(ArrayCopiesTest, SavedSelectionStartsAtTheReference) {
  TElementRec tool{150, 2, 0.5f, 30};
  Select({tool, Move(10, 10), Draw(20, 15)});
  WriteSelectionWithReference(Path("out.TMP"), 10, 5, 3);
  EXPECT_EQ(RecordBytes(testing::GetRecords("out.TMP")), RecordBytes({Move(0, 5), Draw(10, 10)}));
  WriteSelectionWithReference(Path("out.TMP"), 10, 5, 2);
  EXPECT_EQ(RecordBytes(testing::GetRecords("out.TMP")),
            RecordBytes({tool, Move(0, 5), Draw(10, 10)}));
}

TEST_F(ArrayCopiesTest, JobCopiesKeepOneHeaderOnToolpathLayers) {
  Records layer;
  for (int i = 0; i < 12; ++i) layer.push_back(TElementRec{uint8_t(i < 2 ? (i == 0 ? 1 : 5) : 150), 0, 0, 0});
  const Records block = {TElementRec{kOpBoxMin, 1, 1, 0}, TElementRec{kOpBoxMax, 4, 4, 0},
                         TElementRec{156, 0, 1, 0}, Move(1, 1), Draw(4, 4),
                         TElementRec{kOpBlockEnd, 0, 0, 0}};
  for (const TElementRec& r : block) layer.push_back(r);
  std::string name;
  ToolpathLayerFileName(2, name);
  testing::PutRecords(name, layer);
  // A row of 3 at a step of 50.
  Feed({Typed("3\r50\r0")});
  JobCopies(kArrayRow, kJobToolpaths);
  const Records r = testing::GetRecords(name);
  ASSERT_EQ(r.size(), 12u + 3 * block.size());
  EXPECT_EQ(RecordBytes(Records(r.begin(), r.begin() + 18)), RecordBytes(layer));
  EXPECT_EQ(+r[18].X, 51);   // the block box moves with the block
  EXPECT_EQ(+r[20].Y, 1);    // the tool record does not
  EXPECT_EQ(+r[21].X, 51);
  EXPECT_EQ(+r[28].X, 104);
  EXPECT_EQ(r[23].Op, kOpBlockEnd);
}

TEST_F(ArrayCopiesTest, JobCopiesOfTheCurrentDrawingLayerAreUndone) {
  PutLayer(0, {Move(1, 1), Draw(2, 2)});
  const std::string before = Layer(0);
  WorkArea = TBoxRec{{1, 0, 0}, {5, 10, 10}};
  Feed({Typed("2\r20\r0")});
  JobCopies(kArrayRow, kJobDrawing);
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(1, 1), Draw(2, 2), Move(21, 1), Draw(22, 2)}));
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(Layer(0), before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
