// Slicing a relief into a 1-bit raster, the slope map, and the contours at
// a level traced without touching the user's scan.
#include "relief/texture/relief_slicing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/record_lists.h"
#include "raster/scan/scan_raster.h"
#include "../model/relief_fixture.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Small hand-made reliefs go through slicing, slope mapping and contour tracing, and the tests
// compare the resulting bytes, header fields and records with values worked by hand. A slice to a
// scan file also reports its size through the globals ScanWidth and ScanHeight, so the fixture
// saves both before a test and puts them back afterwards. Most slicing tests share one ramp
// relief, for which the expected raster follows from the two bytes of a single row. The failure
// tests put known contents in place first and check that a refused call leaves them as they were.
class ReliefSlicingTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    width_ = ScanWidth;
    height_ = ScanHeight;
  }
  void TearDown() override {
    ScanWidth = width_;
    ScanHeight = height_;
    ReliefFixture::TearDown();
  }
  // 3 rows x 13 columns, every row 0, 1, ..., 12; step 0.1, Z offset 0.
  void WriteRamp(const std::string& name) const {
    // The arguments are rows, columns, lowest height, highest height and height step; the heights
    // must agree with the cells written below, because the slice level is held between limits
    // taken from the header.
    TReliefHeader h = Header16(3, 13, 0, 12, 0.1f);
    std::vector<int16_t> row;
    for (int16_t c = 0; c <= 12; ++c) row.push_back(c);
    WriteRelief(name, h, {row, row, row});
  }
  // The raster has a margin of one empty pixel around the relief: 13 + 2 = 15 pixels, rounded up
  // to 16, give 2 bytes a row, and 3 + 2 rows give 10 bytes. Column c lands on bit c + 1, counted
  // from the high bit. At level 5 columns 5 to 12 fill bits 6 to 13, which is 03 FC.
  static std::string Expected(uint8_t a, uint8_t b) {
    // Parentheses matter here: they ask for two zero bytes, while braces would build a string from
    // the characters 2 and 0.
    std::string s(2, '\0');
    s += std::string{char(a), char(b)} + std::string{char(a), char(b)} +
         std::string{char(a), char(b)};
    return s + std::string(2, '\0');
  }
  int32_t width_ = 0, height_ = 0;
};

TEST_F(ReliefSlicingTest, ScanRowsHoldTheCellsAtOrAboveTheLevel) {
  WriteRamp("ramp.tmr");
  struct Case {
    uint8_t fromZero;
    float depth;
    uint8_t a, b;
  };
  // Level 5; level Round(0.5) = 0 raised to min + 2; level 12 - 3 = 9.
  for (const Case& c : {Case{1, -0.5f, 0x03, 0xFC}, Case{1, -0.05f, 0x1F, 0xFC},
                        Case{0, 0.3f, 0x00, 0x3C}}) {
    SCOPED_TRACE(c.depth);
    // Zeroed in each round, so that the sizes checked below can only come from this call.
    ScanWidth = ScanHeight = 0;
    ASSERT_EQ(SliceReliefToScan("ramp.tmr", "slice.tmp", c.fromZero, c.depth), 1);
    EXPECT_EQ(ReadFile("slice.tmp"), Expected(c.a, c.b));
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 5);
    TScanImage image;
    int64_t set = 0;
    ASSERT_EQ(SliceReliefToImage("ramp.tmr", c.fromZero, c.depth, image, set), 1);
    EXPECT_EQ(std::string(image.bits.begin(), image.bits.end()), Expected(c.a, c.b));
    // The two bytes are joined into one 16-bit row and its set bits counted: 03 FC has 8, one for
    // each height from 5 to 12, so three rows give 24.
    EXPECT_EQ(set, 3 * std::popcount(unsigned(c.a) << 8 | c.b));
  }
}

TEST_F(ReliefSlicingTest, LevelIsHeldBetweenMinPlusTwoAndMax) {
  TReliefHeader h = Header16(1, 1, 10, 50, 0.1f);
  EXPECT_EQ(SliceLevel(h, 1, 100.0f), 12);  // far below the relief
  EXPECT_EQ(SliceLevel(h, 1, -100.0f), 50);  // far above it
  // With a first argument of 0 the depth is measured down from the highest cell: 50 - 1.0 / 0.1 =
  // 40.
  EXPECT_EQ(SliceLevel(h, 0, 1.0f), 40);
  h.ZOffset = 1.0f;
  EXPECT_EQ(SliceLevel(h, 1, -3.0f), 20);  // (3 - 1) / 0.1
}

TEST_F(ReliefSlicingTest, AThousandColumnsGiveRowsOf126Bytes) {
  TReliefHeader h = Header16(2, 1000, 0, 1, 1.0f);
  WriteRelief("wide.tmr", h, {std::vector<int16_t>(1000, 1), std::vector<int16_t>(1000, 0)});
  ASSERT_EQ(SliceReliefToScan("wide.tmr", "slice.tmp", 0, 0.0f), 1);
  // 1000 columns and the two margin pixels make 1002, and the next multiple of 8 is 1008, or 126
  // bytes. The reported width is the padded one.
  EXPECT_EQ(ScanWidth, 1008);
  EXPECT_EQ(ReadFile("slice.tmp").size(), 126u * 4u);
}

TEST_F(ReliefSlicingTest, UnreadableReliefOrBadDepthIsRefused) {
  WriteFile("short.tmr", std::string(40, '\0'));
  WriteRamp("ramp.tmr");
  TScanImage image;
  int64_t set = 0;
  EXPECT_EQ(SliceReliefToScan("missing.tmr", "slice.tmp", 1, 1.0f), -1);
  EXPECT_EQ(SliceReliefToImage("short.tmr", 1, 1.0f, image, set), -1);
  EXPECT_EQ(SliceReliefToImage("ramp.tmr", 1, std::nanf(""), image, set), -1);
  // Only the first call names an output file, so this shows that a missing relief does not create
  // one.
  EXPECT_FALSE(Exists("slice.tmp"));
}

TEST_F(ReliefSlicingTest, AShortReliefGivesNoImage) {
  // A header of 1000 x 1000 cells over 10 of them, and the ramp without its
  // last row: -1, an empty image and no pixel set.
  TReliefHeader h = Header16(1000, 1000, 0, 1, 1.0f);
  WriteRelief("thin.tmr", h, {std::vector<int16_t>(10, 1)});
  WriteRamp("ramp.tmr");
  const std::string ramp = ReadFile("ramp.tmr");
  WriteFile("short.tmr", ramp.substr(0, ramp.size() - 13 * 2));
  for (const char* name : {"thin.tmr", "short.tmr"}) {
    TScanImage image;
    // Starts at -1 so that the 0 expected below proves the failing call wrote the count.
    int64_t set = -1;
    EXPECT_EQ(SliceReliefToImage(name, 0, 0.0f, image, set), -1) << name;
    EXPECT_EQ(set, 0) << name;
    EXPECT_EQ(image.height, 0) << name;
    EXPECT_TRUE(image.bits.empty()) << name;
  }
}

TEST_F(ReliefSlicingTest, TheMagicWandToldOfADamagedReliefTracesNothing) {
  testing::OpenShippedTexts();
  WriteRamp(CurrentReliefName());
  const std::string cut = ReadFile(CurrentReliefName());
  WriteFile(CurrentReliefName(), cut.substr(0, cut.size() - 13 * 2));
  WriteFile("VekArZw.TMP", std::string(13, '\x0b'));
  EXPECT_EQ(testing::CountMessageBoxes([] { ReliefContoursCommand(); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Relief file damaged: wrong file length!");
  EXPECT_EQ(ReadFile("VekArZw.TMP"), std::string(13, '\x0b'));
}

TEST_F(ReliefSlicingTest, AShortReliefOrAFailedWriteGivesNoScan) {
  // The ramp without its last row, and the whole ramp with the disk full
  // after 6 of its 10 scan bytes: -1, the older scan and the geometry stay.
  WriteRamp("ramp.tmr");
  const std::string ramp = ReadFile("ramp.tmr");
  WriteFile("short.tmr", ramp.substr(0, ramp.size() - 13 * 2));
  WriteFile("slice.tmp", "older scan");
  // Values no slice of the ramp would give (16 and 5), so an early update of the globals would
  // show.
  ScanWidth = 111;
  ScanHeight = 222;
  EXPECT_EQ(SliceReliefToScan("short.tmr", "slice.tmp", 1, -0.5f), -1);
  EXPECT_EQ(ReadFile("slice.tmp"), "older scan");
  {
    // The limit lasts only for this block, so the later retry can write its file in full.
    testing::FileSizeLimit full(6);
    EXPECT_EQ(SliceReliefToScan("ramp.tmr", "slice.tmp", 1, -0.5f), -1);
  }
  PendingErrorCode = 0;  // the failed write's code, for the caller to tell
  EXPECT_EQ(ReadFile("slice.tmp"), "older scan");
  EXPECT_EQ(ScanWidth, 111);
  EXPECT_EQ(ScanHeight, 222);
  // Nothing else whose name begins with that of the scan may remain, such as a partly written
  // file.
  EXPECT_EQ(testing::FilesBeginning(".", "slice.tmp"), std::vector<std::string>{"slice.tmp"});
  // Whole, it replaces the older scan.
  EXPECT_EQ(SliceReliefToScan("ramp.tmr", "slice.tmp", 1, -0.5f), 1);
  EXPECT_EQ(ReadFile("slice.tmp"), Expected(0x03, 0xFC));
  EXPECT_EQ(ScanHeight, 5);
}

TEST_F(ReliefSlicingTest, SlopeMapHoldsAnglesInHundredthsOfADegree) {
  TReliefHeader h = Header16(3, 4, 0, 100, 0.01f);
  h.OriginX = 5;
  h.ZOffset = 2;
  // The one rise, between the second and third columns, is 100 counts of 0.01 mm, or 1 mm over a 1
  // mm cell: 45 degrees, stored as 4500. It is entered in the left cell of the pair.
  const std::vector<int16_t> row{0, 0, 100, 100};
  WriteRelief("src.tmr", h, {row, row, row});
  SlopeRaster("src.tmr", "slope.tmr", 2);
  const TReliefHeader s = HeaderOf("slope.tmr");
  EXPECT_FLOAT_EQ(s.HeightStep, 0.01f);
  EXPECT_EQ(s.MinHeight, 0);
  EXPECT_EQ(s.MaxHeight, 4500);
  EXPECT_FLOAT_EQ(s.OriginX, 5.0f);
  EXPECT_FLOAT_EQ(s.ZOffset, 2.0f);
  for (const auto& r : RowsOf("slope.tmr", 4)) EXPECT_EQ(r, (std::vector<int16_t>{0, 4500, 0, 0}));
}

TEST_F(ReliefSlicingTest, SlopeAlongYStartsAtZeroAndAVerticalStepIsNinetyDegrees) {
  TReliefHeader h = Header16(2, 3, 0, 1000, 1.0f);
  WriteRelief("src.tmr", h, {{0, 0, 0}, {1000, 0, 0}});
  SlopeRaster("src.tmr", "slope.tmr", 1);
  const auto rows = RowsOf("slope.tmr", 3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<int16_t>{0, 0, 0}));  // the first row is its own previous
  // The angle is about 89.94 degrees, so even this steep step stays just short of 9000.
  EXPECT_EQ(rows[1][0], 8994);  // arctan(1000 mm / 1 mm)
}

TEST_F(ReliefSlicingTest, LevelContoursLeaveTheUsersScanAlone) {
  // A plateau of 4 x 4 cells inside a 10 x 10 relief.
  TReliefHeader h = Header16(10, 10, 0, 100, 0.01f);
  std::vector<std::vector<int16_t>> rows(10, std::vector<int16_t>(10, 0));
  for (int r = 3; r < 7; ++r)
    for (int c = 3; c < 7; ++c) rows[size_t(r)][size_t(c)] = 100;
  WriteRelief("plateau.tmr", h, rows);
  // Eight bytes are one row of 64 pixels, matching the geometry set below. File, stored geometry
  // and globals are all given known values, since tracing could disturb each separately.
  const std::string scan = "\x12\x34\x56\x78\x9A\xBC\xDE\xF0";
  WriteFile(kScanFileName, scan);
  TScanGeometryRec geometry{};
  geometry.Width = 64;
  geometry.Height = 1;
  WriteScanGeometryRec(geometry);
  ScanWidth = 64;
  ScanHeight = 1;
  ASSERT_TRUE(ReliefLevelToContours("plateau.tmr", h, 0.5f, 0, 2, "out.tmp"));
  EXPECT_EQ(ReadFile(kScanFileName), scan);
  EXPECT_EQ(ReadScanGeometryRec().Width, 64);
  EXPECT_EQ(ScanWidth, 64);
  // One closed contour around the plateau, between cells 2..7.
  const auto records = LoadRecordList("out.tmp");
  ASSERT_GE(records.size(), 4u);
  for (const TElementRec& r : records) {
    const float x = r.X, y = r.Y;
    EXPECT_GE(x, 2.0f);
    EXPECT_LE(x, 7.0f);
    EXPECT_GE(y, 2.0f);
    EXPECT_LE(y, 7.0f);
  }
  // The contours traced above are still in the output file, so the empty result shows that a
  // missing relief does not leave old contours behind.
  SliceToContours("missing.tmr", "out.tmp", h, 0.5f);
  EXPECT_EQ(ReadFile("out.tmp"), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
