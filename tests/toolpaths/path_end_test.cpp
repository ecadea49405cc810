// Path end adjustments: the feed record before the end of a path and the
// depth of a path's last stretch.
#include "toolpaths/path_end.h"

#include <gtest/gtest.h>

#include "foundation/settings_file.h"
#include "support/tool_fixture.h"
#include "toolpaths/toolpath_values.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

class PathEnd : public testing::ToolTableFolder {
 protected:
  void SetEndStretch(float percent, float length) {
    uint8_t s[kToolpathValuesSize];
    ReadSection(kToolpathValuesSection, s, kToolpathValuesSize);
    StoreFloatLE(s + 24, percent);
    StoreFloatLE(s + 28, length);
    WriteSection(kToolpathValuesSection, s, kToolpathValuesSize);
  }
  // An L-shaped path: 20 along X, then 10 up.
  const Records path_ = {testing::Move(0, 0), testing::Draw(20, 0), testing::Draw(20, 10)};
};

TEST_F(PathEnd, FeedRecordGoesTheStretchBeforeTheEnd) {
  testing::PutRecords("P.TMP", path_);
  ReduceFeedAtPathEnd("P.TMP", 7, 2.0f, 1.0f, 1.0f);  // defaults: nothing
  EXPECT_EQ(testing::GetRecords("P.TMP").size(), path_.size());

  SetEndStretch(50, 4);
  ReduceFeedAtPathEnd("P.TMP", 7, 2.0f, 1.0f, 1.0f);
  Records r = testing::GetRecords("P.TMP");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(+r[2].Op, kOpDraw);  // interpolated 4 before the end
  EXPECT_FLOAT_EQ(+r[2].Y, 6.0f);
  EXPECT_EQ(+r[3].Op, 156);
  EXPECT_FLOAT_EQ(+r[3].X, 0.5f);
  EXPECT_FLOAT_EQ(+r[3].Y, 2.0f);
  EXPECT_EQ(ElementRecRawZ(r[3]), 7);
  EXPECT_FLOAT_EQ(+r[4].Y, 10.0f);

  // A stretch ending within 0.01 of a vertex puts the record behind it.
  testing::PutRecords("P.TMP", path_);
  SetEndStretch(50, 10.005f);
  ReduceFeedAtPathEnd("P.TMP", 7, 2.0f, 1.0f, 1.0f);
  r = testing::GetRecords("P.TMP");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(+r[2].Op, 156);
  EXPECT_FLOAT_EQ(+r[1].X, 20.0f);

  // Smaller than the size across its own orientation: nothing.
  testing::PutRecords("P.TMP", path_);
  ReduceFeedAtPathEnd("P.TMP", 7, 2.0f, 1.0f, 12.0f);
  EXPECT_EQ(testing::GetRecords("P.TMP").size(), path_.size());
}

TEST_F(PathEnd, PathSizeIsMeasuredAlongItsLongestSegment) {
  // A thin diagonal path: wide along the diagonal, narrow across it.
  const TElementArray a = testing::ArrayOf(
      {testing::Move(0, 0), testing::Draw(10, 10), testing::Draw(10.5f, 9.5f)});
  EXPECT_TRUE(PathLargerThan(a, 0.5f));
  EXPECT_FALSE(PathLargerThan(a, 1.0f));
  EXPECT_FALSE(PathLargerThan(testing::ArrayOf({testing::Move(0, 0)}), 0.0f));
}

TEST_F(PathEnd, TailDepthTurnsTheLastStretchIntoDepthRecords) {
  TElementArray a = testing::ArrayOf(path_);
  bool had = true;
  SetTailDepth(a, had, 1.5f, 4);
  EXPECT_FALSE(had);
  Records r = testing::RecordsOf(a);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(+r[2].Op, kOpDraw);
  EXPECT_FLOAT_EQ(+r[2].Y, 6.0f);
  for (size_t i = 3; i < 5; ++i) {
    EXPECT_EQ(+r[i].Op, kOpDraw3D);
    EXPECT_EQ(+r[i].Z, 1.5f);
  }
  EXPECT_FLOAT_EQ(+r[3].Y, 6.0f);
  // A second run finds the op-12 records and changes nothing.
  SetTailDepth(a, had, 2.5f, 4);
  EXPECT_TRUE(had);
  EXPECT_EQ(testing::RecordsOf(a).size(), 5u);
  // Shorter than the length: the whole path goes down.
  TElementArray b = testing::ArrayOf(path_);
  SetTailDepth(b, had, 1.0f, 100);
  r = testing::RecordsOf(b);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(+r[1].Op, kOpDraw3D);
  EXPECT_EQ(+r[1].X, 0.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
