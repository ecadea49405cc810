/*
 * Checks the VN3, DIG and dot-three writers and the VN3 and DIG readers against files kept in a
 * temporary program folder. Records go in through PutRecords, a converter runs, and the result is
 * compared as rows of op and coordinates or byte for byte. The readers append to a layer file that
 * must already exist, so its earlier content is part of the expected result. HighestLayer is
 * shared global state that steers the layer numbering on import, so the fixture puts it back after
 * each test.
 */
#include "exchange/machines/baublys_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

// Op, X, Y, Z of each record.
std::vector<std::vector<double>> Rows(const Records& records) {
  // Floats are widened to double unrounded, so an expected fraction such as 0.2f needs its suffix:
  // a plain 0.2 is a different double and would not match.
  std::vector<std::vector<double>> out;
  for (const TElementRec& r : records) out.push_back({double(r.Op), r.X, r.Y, r.Z});
  return out;
}

// Builds one 30-byte entry: the letter at byte 0, X at 1 to 4, Y at 5 to 8, the pen at 29, zeros
// between. The numbers are stored low byte first; 346 becomes 5A 01 00 00. The cast to unsigned
// gives negative values their two's complement bytes, so -200 becomes 38 FF FF FF.
std::string DigEntry(char first, int32_t x, int32_t y, uint8_t pen) {
  std::string e(30, '\0');
  e[0] = first;
  for (int k = 0; k < 4; ++k) {
    e[size_t(1 + k)] = char(uint32_t(x) >> (8 * k));
    e[size_t(5 + k)] = char(uint32_t(y) >> (8 * k));
  }
  e[29] = char(pen);
  return e;
}

class BaublysTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    savedHighest_ = HighestLayer;
  }
  void TearDown() override {
    HighestLayer = savedHighest_;
    SilentProgramFolder::TearDown();
  }
  int16_t savedHighest_ = 0;
};

TEST_F(BaublysTest, Vn3ExportHasTheHeaderBoundsAndSwappedOps) {
  PutRecords("job.TMP", {Move(1, 2), Draw(4, 6)});
  ASSERT_TRUE(WriteVn3File("job.TMP", Path("a.VN3")));
  // Op 0 opens the file, ops 1 and 2 carry the lowest and highest corner, here (1, 2) and (4, 6).
  // Moves, op 11 in element files, come out as 10, and draws, op 10, as 11.
  EXPECT_EQ(Rows(GetRecords("a.VN3")), (std::vector<std::vector<double>>{
                                           {0, 0, 0, 0}, {1, 1, 2, 0}, {2, 4, 6, 0},
                                           {10, 1, 2, 0}, {11, 4, 6, 0}}));
  // Tool records: the depth kind, shape and depths, one tool record per
  // change of station; no geometry leaves the bounds at 0.
  PutRecords("tools.TMP", {{150, 3, 0.2f, 30}, {156, 1, 0.5f, 2}, {157, 9, 9, 3}, {157, 8, 8, 3},
                           {157, 7, 7, 4}, {kOpLayer, 1, 0, 0}});
  ASSERT_TRUE(WriteVn3File("tools.TMP", Path("b.VN3")));
  // Op 150 turns into 5 without its X, 156 into 3, and 157 into 4 with the station from Z.
  // Stations 3, 3, 4 leave two records, and the layer record leaves none.
  EXPECT_EQ(Rows(GetRecords("b.VN3")), (std::vector<std::vector<double>>{
                                           {0, 1, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0},
                                           {5, 0.2f, 30, 0}, {3, 0.5f, 2, 0}, {4, 3, 0, 0},
                                           {4, 4, 0, 0}}));
}

TEST_F(BaublysTest, FreeSpaceIsThatOfTheTargetsOwnFolder) {
  // A target in the program folder, a path without any drive letter.
  EXPECT_TRUE(EnoughFreeSpaceFor(Path("job.VN3"), 13 * 2));
  // No disk can hold this many bytes, so the answer must be no even where the small request fits.
  EXPECT_FALSE(EnoughFreeSpaceFor(Path("job.VN3"), std::numeric_limits<int64_t>::max()));
  EXPECT_FALSE(EnoughFreeSpaceFor(Path("no-such-folder/job.VN3"), 13));
}

TEST_F(BaublysTest, Vn3ImportConvertsOpsAndCountsLayersAtDepthRecords) {
  // With layers 0 and 1 only, the three depth records (op 3) must be numbered 0, 1 and then 0
  // again.
  HighestLayer = 1;
  PutRecords("in.VN3", {{0, 1, 0, 0}, {1, 0, 0, 0}, {2, 9, 9, 9}, {5, 0.25f, 15, 0},
                        {3, 0.5f, 2, 0}, {10, 1, 1, 7}, {11, 2, 1, 7}, {20, 3, 1, 0.4f},
                        {4, 6, 0, 0}, {3, 1, 3, 0}, {3, 2, 4, 0}, {77, 1, 1, 1}});
  PutRecords("layer.TMP", {Move(0, 0)});
  ASSERT_TRUE(ImportVn3(Path("in.VN3"), "layer.TMP"));
  // The first row is the move already in the layer file. Each op 3 gives a layer record (128)
  // followed by its 156; the header ops 0 to 2 and the unknown 77 give nothing. Flat moves and
  // draws lose their Z of 7, while op 20 keeps its 0.4 as op 12.
  EXPECT_EQ(Rows(GetRecords("layer.TMP")),
            (std::vector<std::vector<double>>{
                {11, 0, 0, 0}, {150, 0, 0.25f, 15}, {128, 0, 0, 0}, {156, 10, 0.5f, 2},
                {11, 1, 1, 0}, {10, 2, 1, 0}, {12, 3, 1, 0.4f}, {157, 6, 0, 0},
                {128, 1, 0, 0}, {156, 10, 1, 3}, {128, 0, 0, 0}, {156, 10, 2, 4}}));
}

TEST_F(BaublysTest, DamagedVn3AndDigFilesAppendNothing) {
  PutRecords("layer.TMP", {Move(0, 0)});
  const std::string good = ReadFile("layer.TMP");
  PutRecords("nan.VN3", {{11, std::numeric_limits<float>::quiet_NaN(), 1, 0}});
  PutRecords("cut.VN3", {{11, 1, 1, 0}});
  // Nine bytes are less than one 13-byte record.
  WriteFile("cut.VN3", ReadFile("cut.VN3").substr(0, 9));
  // One whole entry followed by three stray bytes: even the whole one must not reach the layer.
  WriteFile("cut.DIG", DigEntry('G', 100, 100, 0) + "G12");
  // Silent mode is off only while the boxes are counted; each failed import must show exactly one.
  SilentMode = 0;
  for (const char* name : {"nan.VN3", "cut.VN3", "missing.VN3"}) {
    bool ok = true;
    EXPECT_EQ(testing::CountMessageBoxes([&] { ok = ImportVn3(Path(name), "layer.TMP"); }), 1u) << name;
    EXPECT_FALSE(ok) << name;
  }
  bool ok = true;
  EXPECT_EQ(testing::CountMessageBoxes([&] { ok = ImportDig(Path("cut.DIG"), "layer.TMP"); }), 1u);
  EXPECT_FALSE(ok);
  SilentMode = 1;
  EXPECT_EQ(ReadFile("layer.TMP"), good);
}

TEST_F(BaublysTest, DigEntriesInHundredthsWithThePenByte) {
  // The move to the end of the last draw is dropped, as is a repeated point.
  PutRecords("job.TMP", {Move(0, 0), Draw(3.456f, 1), Move(3.456f, 1), Draw(12.345f, -2),
                         Draw(12.345f, -2), Draw3D(1, 1, 0.5f), {kOpLayer, 2, 0, 0}});
  ASSERT_TRUE(WriteDigFile("job.TMP", Path("a.DIG")));
  std::string closing(30, '\0');
  closing[0] = '#';
  // Coordinates are rounded to hundredths, 3.456 to 346. Pen 1 marks the move and 0 the draws; the
  // 3D draw loses its depth, and the layer record has no entry.
  EXPECT_EQ(ReadFile("a.DIG"), DigEntry('G', 0, 0, 1) + DigEntry('G', 346, 100, 0) +
                                   DigEntry('G', 1235, -200, 0) + DigEntry('G', 100, 100, 0) + closing);

  // Either case of the letter G is read as a point, and the pen byte decides between move (1) and
  // draw (0). The K entry and the closing # add no record.
  WriteFile("in.DIG", DigEntry('G', 150, -250, 1) + DigEntry('g', 300, 0, 0) +
                          DigEntry('K', 999, 999, 0) + closing);
  PutRecords("layer.TMP", {});
  ASSERT_TRUE(ImportDig(Path("in.DIG"), "layer.TMP"));
  EXPECT_EQ(Rows(GetRecords("layer.TMP")),
            (std::vector<std::vector<double>>{{11, 1.5, -2.5, 0}, {10, 3, 0, 0}}));
  WriteFile("k.DIG", DigEntry('K', 1, 1, 0));
  PutRecords("k.TMP", {});
  ImportDig(Path("k.DIG"), "k.TMP");
  EXPECT_TRUE(GetRecords("k.TMP").empty());
}

TEST_F(BaublysTest, DotThreeStreamsInBothDialects) {
  PutRecords("job.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw3D(0, 10, 2), Move(5, 5)});
  const std::string c = "\x1C\xC7";
  // The literal is split because a digit right after a hex escape would be taken as part of it;
  // the same holds for the 3 after C2.
  const std::string trailer = "\x1C\xA3" "0\x1C\xFF\x1A\r\n";
  ASSERT_TRUE(WriteDotThreeFile("job.TMP", Path("SQ.3"), 2));
  // Dialect 2 is flat: the first point uses EAO, the others EA, and the depth of the 3D draw is
  // lost. The final move, with no draw after it, is not written.
  EXPECT_EQ(ReadFile("SQ.3"), "\xC2" "3 SQ" + c + "EAO 0 0" + c + "EA 10 0" + c + "EA 10 10" + c +
                                  "EA 0 10" + trailer);
  ASSERT_TRUE(WriteDotThreeFile("job.TMP", Path("SQ.3"), 1));
  // Dialect 1 repeats the start as a DA point and gives each DA a third value, 0 for flat draws
  // and -1 for the 3D draw of depth 2.
  EXPECT_EQ(ReadFile("SQ.3"), "\xC2" "3 SQ" + c + "EAO 0 0" + c + "DA 0 0 0" + c + "DA 10 0 0" +
                                  c + "DA 10 10 0" + c + "DA 0 10 -1" + trailer);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
