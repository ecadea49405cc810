/*
 * Checks that the work area's outline is added to the current layer's file behind what it already
 * holds, as a closed contour that costs one undo level. The fixture allocates the undo stores
 * after the folder is set up and frees them before it is torn down.
 */
#include "toolpaths/work_area_frame.h"

#include <gtest/gtest.h>

#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;

class WorkAreaFrameTest : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    AllocUndoStores();
  }
  void TearDown() override {
    FreeUndoStores();
    ToolTableFolder::TearDown();
  }
};

TEST_F(WorkAreaFrameTest, FrameIsAppendedAsOneClosedContour) {
  // The first value is the record's op, so the area runs from (0, -5) to (300, 200).
  WorkArea.Min = {1, 0, -5};
  WorkArea.Max = {5, 300, 200};
  CurrentLayer = 2;
  std::string layer;
  CurrentLayerFileName(layer);
  PutRecords(layer, {Move(1, 1), Draw(2, 2)});
  AddWorkAreaFrame();
  const testing::Records r = GetRecords(layer);
  ASSERT_EQ(r.size(), 7u);
  const testing::Records frame = {Move(0, -5), Draw(300, -5), Draw(300, 200), Draw(0, 200),
                                  Draw(0, -5)};
  // The two records put down beforehand stay in front, so the frame starts at index 2 and 2 + 5
  // gives the 7.
  for (size_t i = 0; i < frame.size(); ++i) {
    EXPECT_EQ(+r[i + 2].Op, +frame[i].Op) << i;
    EXPECT_FLOAT_EQ(r[i + 2].X, frame[i].X) << i;
    EXPECT_FLOAT_EQ(r[i + 2].Y, frame[i].Y) << i;
    EXPECT_FLOAT_EQ(r[i + 2].Z, 0) << i;
  }
  EXPECT_EQ(UndoLevelsInUse(), 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
