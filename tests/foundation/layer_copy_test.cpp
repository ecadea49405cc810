/*
 * Checks two ways of copying layer files: toolpath layers gathered into one output as blocks whose
 * opening records receive extents and a count, and drawing layers copied while links are rewritten
 * and a box is measured. The tests encode records to bytes, store them as a layer file in a
 * temporary folder, run the copy and decode the output after closing it. Global state such as
 * WorkFolder, HighestLayer, WorkArea and the record buffer feeds the copy, so the fixture or the
 * test sets it first.
 */
#include "foundation/layer_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/headless_window.h"
#include "../support/temp_program_folder.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Records are packed back to back at a stride of kElementRecSize, so an empty list gives an empty
// string.
std::string Bytes(const std::vector<TElementRec>& records) {
  std::string out(records.size() * kElementRecSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + i * kElementRecSize);
  return out;
}

std::vector<TElementRec> Records(const std::string& bytes) {
  std::vector<TElementRec> out;
  // The bound needs a whole record to be left, so a shorter tail is dropped instead of being read
  // past the end.
  for (size_t i = 0; i + kElementRecSize <= bytes.size(); i += kElementRecSize)
    out.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + i));
  return out;
}

// The twelve records that open a toolpath block, as the path generators write them.
std::vector<TElementRec> BlockHeader() {
  std::vector<TElementRec> h = {MakeElementRec(1, 0, 0, 0), MakeElementRec(5, 0, 0, 0),
                                MakeElementRec(6, 1, 2, 3), MakeElementRec(7, 4, 0, 6)};
  // Ops 150 to 157 add eight records to the four above, which makes the twelve.
  for (uint8_t op = 150; op < 158; ++op) h.push_back(MakeElementRec(op, 0, 0, 0));
  return h;
}

// Gives 16 records, or 17 with the closing op 9. The corners span X 5 to 15 and Y -2 to 3, the
// extents the tests look for.
std::vector<TElementRec> SquareLayer(bool closed) {
  std::vector<TElementRec> r = BlockHeader();
  r.push_back(MakeElementRec(11, 5, -2, 0));
  r.push_back(MakeElementRec(10, 15, -2, -1));
  r.push_back(MakeElementRec(10, 15, 3, -1));
  r.push_back(MakeElementRec(10, 5, 3, -1));
  if (closed) r.push_back(MakeElementRec(9, 0, 0, 0));
  return r;
}

class LayerCopyTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    // Set above the highest layer number used here, which is 7.
    HighestLayer = 9;
    AllocRecordBuffer(1, 1);
  }
  void TearDown() override {
    // Teardown runs against the order of SetUp: open files and the buffer go first, the base class
    // last.
    CloseOpenElementFiles();
    AllocRecordBuffer(1, 0);
    TempProgramFolder::TearDown();
  }
  std::string ToolpathFile(int16_t n) {
    std::string name;
    ToolpathLayerFileName(n, name);
    // WriteFile takes a name relative to the work folder, so the prefix is cut off. This relies on
    // the full name starting with WorkFolder.
    return name.substr(WorkFolder.size());
  }
  // Collects the given toolpath layers into "OUT.TMP" and returns its records.
  std::vector<TElementRec> Collect(std::initializer_list<int16_t> layers) {
    TLayerCollectState state;
    OpenElementFile(WorkFolder + "OUT.TMP", 2, state.Output, 2);
    EXPECT_NE(state.Output, 0);
    state.Kind = 1;
    // One state is passed through all the calls, so the blocks land in a single file in the order
    // of the list.
    for (int16_t n : layers) AppendLayerBlock(n, state);
    CloseFile(state.Output);
    return Records(ReadFile("OUT.TMP"));
  }
};

TEST_F(LayerCopyTest, ClosedBlockGetsExtentsCountAndEndInPlaceOfItsOp9) {
  WriteFile(ToolpathFile(0), Bytes(SquareLayer(true)));
  const std::vector<TElementRec> out = Collect({0});
  ASSERT_EQ(out.size(), 17u);
  EXPECT_EQ(out[0].Op, 1);
  EXPECT_FLOAT_EQ(out[0].X, 5);
  EXPECT_FLOAT_EQ(out[0].Y, -2);
  // The count is kept in the raw bits of Z, not as a float: 12 header records, 4 points and the
  // end record make 17.
  EXPECT_EQ(ElementRecRawZ(out[0]), 17);
  EXPECT_EQ(out[1].Op, 5);
  EXPECT_FLOAT_EQ(out[1].X, 15);
  EXPECT_FLOAT_EQ(out[1].Y, 3);
  EXPECT_FLOAT_EQ(out[1].Z, 5);  // op 5 keeps min X in Z
  EXPECT_EQ(out[3].Op, 7);
  EXPECT_FLOAT_EQ(out[3].X, 4);  // only Y of op 7 changes
  EXPECT_FLOAT_EQ(out[3].Y, -2);
  EXPECT_FLOAT_EQ(out[3].Z, 6);
  EXPECT_FLOAT_EQ(out[2].X, 1);  // op 6 untouched
  EXPECT_EQ(out[16].Op, 9);
  // Record 15 is still the last corner, so the block holds one op 9 and not a second one behind
  // it.
  EXPECT_FLOAT_EQ(out[15].X, 5);
  EXPECT_FLOAT_EQ(out[15].Y, 3);
}

TEST_F(LayerCopyTest, OpenBlockGetsEndRecordAppendedAndCounted) {
  WriteFile(ToolpathFile(0), Bytes(SquareLayer(false)));
  const std::vector<TElementRec> out = Collect({0});
  // The file holds 16 records; the 17th is the end record that the copy adds.
  ASSERT_EQ(out.size(), 17u);
  EXPECT_EQ(ElementRecRawZ(out[0]), 17);
  EXPECT_EQ(out[16].Op, 9);
  EXPECT_FLOAT_EQ(out[16].X, 0);
}

TEST_F(LayerCopyTest, HeaderOnlyAndMissingLayersAddNothing) {
  WriteFile(ToolpathFile(1), Bytes(BlockHeader()));
  // Layer 1 has a header but no points and layer 2 has no file. Neither leaves even a header in
  // the output.
  EXPECT_TRUE(Collect({1, 2}).empty());
}

TEST_F(LayerCopyTest, SecondBlockCountsFromItsOwnStart) {
  WriteFile(ToolpathFile(0), Bytes(SquareLayer(true)));
  std::vector<TElementRec> second = BlockHeader();
  second.push_back(MakeElementRec(11, -1, 20, 0));
  second.push_back(MakeElementRec(10, 2, 30, -1));
  WriteFile(ToolpathFile(3), Bytes(second));
  const std::vector<TElementRec> out = Collect({0, 1, 3});
  // Layer 1 has no file, so the second block follows at index 17. It has 12 header records, 2
  // points and an added end record, 15 in all.
  ASSERT_EQ(out.size(), 17u + 15u);
  EXPECT_EQ(ElementRecRawZ(out[0]), 17);
  EXPECT_EQ(out[17].Op, 1);
  EXPECT_EQ(ElementRecRawZ(out[17]), 15);
  EXPECT_FLOAT_EQ(out[17].X, -1);
  EXPECT_FLOAT_EQ(out[17].Y, 20);
  // Extents start afresh for the block: carried over from the first one, the maximum X would be 15
  // and the minimum Y -2.
  EXPECT_FLOAT_EQ(out[18].X, 2);
  EXPECT_FLOAT_EQ(out[18].Y, 30);
  EXPECT_EQ(out[31].Op, 9);
}

TEST_F(LayerCopyTest, LayerFileByKindPicksTheFamily) {
  std::string name, expected;
  LayerFileByKind(4, 1, name);
  ToolpathLayerFileName(4, expected);
  EXPECT_EQ(name, expected);
  // 0x12 & 7 is 2, which selects the path family; kind 3 below clears the name instead.
  LayerFileByKind(4, 0x12, name);  // only the low three bits count
  PathLayerFilePath(4, expected);
  EXPECT_EQ(name, expected);
  LayerFileByKind(4, 3, name);
  EXPECT_EQ(name, "");
}

TEST_F(LayerCopyTest, DrawingLayerCopyTurnsPenUpLinksIntoMovesAndMeasures) {
  WorkArea = TBoxRec{MakeProfilePointRec(1, 0, 0), MakeProfilePointRec(5, 100, 50)};
  std::string layer;
  LayerFileName(2, layer);
  const std::vector<TElementRec> in = {
      MakeElementRec(11, -5, 3, 7),     MakeElementRec(10, 10, 3, -1),
      MakeElementRec(10, 20, 60, -10000), MakeElementRec(10, 30, 10, -10001),
      MakeElementRec(150, 1, 2, 3),     MakeElementRec(12, 40, 70, -2),
      MakeElementRec(27, 150, 5, 1)};
  WriteFile(layer.substr(WorkFolder.size()), Bytes(in));
  int16_t output = 0;
  OpenElementFile(WorkFolder + "SIGN.TMP", 2, output, 2);
  ASSERT_NE(output, 0);
  TBoxRec box{};
  CopyDrawingLayer(2, output, box);
  CloseFile(output);
  const std::vector<TElementRec> out = Records(ReadFile("SIGN.TMP"));
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out[0].Op, 11);
  // Z values of -10000 and -10001 turn op 10 into op 11 with Z 0, while the op 10 with Z -1 stays
  // as it was.
  EXPECT_FLOAT_EQ(out[0].Z, 7);  // the pending move is only drawn with Z 0, not changed
  EXPECT_EQ(out[1].Op, 10);
  EXPECT_FLOAT_EQ(out[1].Z, -1);
  EXPECT_EQ(out[2].Op, 11);
  EXPECT_FLOAT_EQ(out[2].Z, 0);
  EXPECT_EQ(out[3].Op, 11);
  EXPECT_FLOAT_EQ(out[3].Z, 0);
  EXPECT_EQ(out[4].Op, 150);
  EXPECT_EQ(out[5].Op, 12);
  // The box starts as the work area and takes in every drawn point.
  EXPECT_FLOAT_EQ(box.Min.X, -5);
  // No point lies below 0, so this edge is still the work area's. The -5 comes from the op 11, 150
  // from the op 27 and 70 from the op 12.
  EXPECT_FLOAT_EQ(box.Min.Y, 0);
  EXPECT_FLOAT_EQ(box.Max.X, 150);
  EXPECT_FLOAT_EQ(box.Max.Y, 70);
}

TEST_F(LayerCopyTest, DrawingLayerCopyOfMissingLayerKeepsWorkArea) {
  WorkArea = TBoxRec{MakeProfilePointRec(1, 1, 2), MakeProfilePointRec(5, 3, 4)};
  int16_t output = 0;
  OpenElementFile(WorkFolder + "SIGN.TMP", 2, output, 2);
  TBoxRec box{};
  CopyDrawingLayer(7, output, box);
  CloseFile(output);
  EXPECT_FLOAT_EQ(box.Min.X, 1);
  EXPECT_FLOAT_EQ(box.Max.Y, 4);
  EXPECT_TRUE(ReadFile("SIGN.TMP").empty());
  // The pending error is global, so it is cleared here to keep it out of later tests.
  PendingErrorCode = 0;
}

TEST(LayerCopyBoxTest, ExtendBoxByPointTakesEachAxisSeparately) {
  float minX = kCollectEmptyLow, minY = kCollectEmptyLow;
  float maxX = kCollectEmptyHigh, maxY = kCollectEmptyHigh;
  // Starting from the empty limits, this point sets all four edges. The next one, (-1, 2), moves
  // just minX and maxY.
  ExtendBoxByPoint(3, -7, minX, minY, maxX, maxY);
  ExtendBoxByPoint(-1, 2, minX, minY, maxX, maxY);
  EXPECT_FLOAT_EQ(minX, -1);
  EXPECT_FLOAT_EQ(minY, -7);
  EXPECT_FLOAT_EQ(maxX, 3);
  EXPECT_FLOAT_EQ(maxY, 2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
