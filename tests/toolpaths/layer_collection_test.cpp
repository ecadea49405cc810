/*
 * Checks how toolpath layer files are gathered into one file and how paths are copied into a
 * drawing layer. The tests write layer files with known headers and short paths, call the
 * collector or the copy command, and read the records back. A collected block consists of twelve
 * header records, the path and one end record, and its first records carry the extents and the
 * record count. Message boxes are counted to show whether the user was asked.
 */
#include "toolpaths/layer_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "ui/layer_chooser.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

class LayerCollectionTest : public testing::DialogFolder {
 protected:
  LayerCollectionTest()
      : DialogFolder({{42, "No data: layer or selection is empty!"},
                      {2082, "Keep them or empty the layer first?"},
                      {2083, "Cancel"},
                      {2084, "Keep and append"},
                      {2085, "Empty the layer"},
                      {5150, "Copy the paths into a layer"},
                      {5151, "The chosen layer holds contours."}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ResetToolTable();
    HighestLayer = 15;
  }
  // The first twelve records of a toolpath header.
  static Records Header(int16_t tool) {
    // The header is built from the tool stored in the table, so the table has to be in a known
    // state first, as SetUp provides.
    TToolRec t{};
    GetToolRec(t, tool);
    TElementFileHeader h{};
    BuildElementFileHeader(1, t, h, 0);
    return Records(h.Records, h.Records + kHeaderRecords);
  }
  static Records WithPath(Records r, const Records& path) {
    r.insert(r.end(), path.begin(), path.end());
    return r;
  }
  static std::string Toolpath(int16_t n) {
    std::string name;
    ToolpathLayerFileName(n, name);
    return name;
  }
  // The X of the first move of each block of a collected file.
  static std::vector<float> BlockMoves(const Records& r) {
    std::vector<float> out;
    bool inBlock = false;
    for (const TElementRec& e : r) {
      // The kOpBoxMin record arms the flag and the first move clears it, so a block of several
      // contours still gives one value.
      if (e.Op == kOpBoxMin) inBlock = true;
      if (e.Op == kOpMove && inBlock) {
        out.push_back(float(e.X));
        inBlock = false;
      }
    }
    return out;
  }
};

TEST_F(LayerCollectionTest, BlockHeaderGetsTheExtentsAndTheRecordCount) {
  PutRecords(Toolpath(2), WithPath(Header(2), {Move(1, 2), Draw(5, 7)}));
  CollectLayerFiles("T.TMP", 1 | kCollectUpwards);
  const Records r = GetRecords("T.TMP");
  // Twelve header records, two path records and the added end record make 15, the same number kept
  // in the raw Z of the first record.
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(float(r[0].X), 1.0f);
  EXPECT_EQ(float(r[0].Y), 2.0f);
  EXPECT_EQ(ElementRecRawZ(r[0]), 15);
  EXPECT_EQ(r[1].Op, kOpBoxMax);
  EXPECT_EQ(float(r[1].X), 5.0f);
  EXPECT_EQ(float(r[1].Y), 7.0f);
  EXPECT_EQ(float(r[1].Z), 1.0f);  // the lower-left X
  EXPECT_EQ(float(r[3].Y), 2.0f);
  EXPECT_EQ(r[14].Op, kOpBlockEnd);
  EXPECT_EQ(float(r[14].X), 0.0f);
  // The path stands unchanged between header and end.
  EXPECT_EQ(r[12].Op, kOpMove);
  EXPECT_EQ(float(r[13].Y), 7.0f);
}

TEST_F(LayerCollectionTest, LayersAreWalkedDownwardsUnlessUpwardsAndLayerTenCanComeLast) {
  for (int16_t n : {0, 2, 10, 15}) {
    // Each path starts at the X of its layer number, so the order of the blocks can be read off
    // the moves.
    PutRecords(Toolpath(n), WithPath(Header(n), {Move(float(n), 0), Draw(float(n), 1)}));
  }
  struct Case {
    uint16_t flags;
    std::vector<float> order;
  };
  const std::vector<Case> cases = {
      {1, {15, 10, 2, 0}},
      {1 | kCollectUpwards, {0, 2, 10, 15}},
      {1 | kCollectLayer10Last, {15, 2, 0, 10}},
      {1 | kCollectUpwards | kCollectLayer10Last, {0, 2, 15, 10}},
      // Path layers: none of them exists.
      {2, {}},
  };
  // The cases share T.TMP without clearing it. The last one expects nothing although the case
  // before left four blocks, so a run without kCollectAppend has to replace the old content.
  for (const Case& c : cases) {
    CollectLayerFiles("T.TMP", c.flags);
    EXPECT_EQ(BlockMoves(GetRecords("T.TMP")), c.order) << c.flags;
  }
}

// Layer 1 holds the twelve header records alone and adds nothing. Layer 3 brings its own end
// record, so its 15 records stay 15.
TEST_F(LayerCollectionTest, HeaderOnlyFilesAreLeftOutAndAnEndRecordIsNotDoubled) {
  PutRecords(Toolpath(1), Header(1));
  PutRecords(Toolpath(3),
             WithPath(Header(3), {Move(0, 0), Draw(4, 4), TElementRec{kOpBlockEnd, 0, 0, 0}}));
  CollectLayerFiles("T.TMP", 1);
  const Records r = GetRecords("T.TMP");
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(ElementRecRawZ(r[0]), 15);
  int ends = 0;
  for (const TElementRec& e : r) ends += e.Op == kOpBlockEnd ? 1 : 0;
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(r.back().Op, kOpBlockEnd);
}

TEST_F(LayerCollectionTest, AppendingCountsTheBlockFromItsOwnStart) {
  PutRecords("T.TMP", {Move(50, 50), Draw(60, 60)});
  PutRecords(Toolpath(4), WithPath(Header(4), {Move(1, 1), Draw(2, 3)}));
  CollectLayerFiles("T.TMP", 1 | kCollectAppend);
  const Records r = GetRecords("T.TMP");
  ASSERT_EQ(r.size(), 17u);
  EXPECT_EQ(float(r[0].X), 50.0f);
  EXPECT_EQ(r[2].Op, kOpBoxMin);
  // The count is 15 and not the file's 17, and the maximum below is (2, 3) and not (60, 60):
  // records already in the file enter neither.
  EXPECT_EQ(ElementRecRawZ(r[2]), 15);
  EXPECT_EQ(float(r[3].X), 2.0f);
  EXPECT_EQ(float(r[3].Y), 3.0f);
}

TEST_F(LayerCollectionTest, CopyIntoAnEmptyDrawingLayerAppendsWithoutAsking) {
  std::string path;
  PathLayerFilePath(5, path);
  PutRecords(path, WithPath(Header(5), {Move(1, 1), Draw(2, 2)}));
  std::string layer4;
  LayerFileName(4, layer4);
  PutRecords(layer4, {});
  LayerRecordCounts[4] = 0;
  CurrentLayer = 0;
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChooseAny, 0);
  const TButtonRec cell = LayerPanelCell(g, 4);
  // The click is handed over before the command starts, because the chooser takes it inside that
  // call. The centre of the cell for layer 4 picks that layer.
  testing::UseScriptedInput(testing::ClickAt((cell.X1 + cell.X2) / 2, (cell.Y1 + cell.Y2) / 2));
  // The counter keeps running from box to box, so only the difference tells whether one came up.
  const uint32_t shown = LastMessageBox().shownCount;
  CopyPathsToLayer(2);
  testing::SettleInput();
  const uint32_t boxes = LastMessageBox().shownCount - shown;
  EXPECT_EQ(boxes, 0u);
  const Records r = GetRecords(layer4);
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(ElementRecRawZ(r[0]), 15);
  EXPECT_EQ(LayerRecordCounts[4], 15);
  EXPECT_EQ(CurrentLayer, 0);
}

TEST_F(LayerCollectionTest, CopyWithoutPathsShowsErrorFortyTwo) {
  const uint32_t boxes = testing::CountMessageBoxes([] { CopyPathsToLayer(1); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "No data: layer or selection is empty!");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
