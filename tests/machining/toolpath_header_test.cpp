/*
 * Checks the header in front of a tool path block: which records it holds, in what order, and how
 * a tool is read back out of them. Some tests write blocks into PATH.TMP, read the whole file back
 * and compare records by index; others build a header in memory and touch no file. A block is
 * twelve header records, its path records and one closing record, so its count is the path length
 * plus 13. Several float fields carry integers or plain bit patterns, and those are compared by
 * their bits.
 */
#include "machining/toolpath_header.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/element_files.h"
#include "machining/header_tools.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::MakeTool;
using testing::NameOf;
using testing::PutRecords;
using testing::Records;

// X lies one byte into the record, straight behind Op, so it is not aligned for a 32-bit read.
// Copying the bytes avoids that and also keeps NaN patterns intact, which loading X as a float
// might not.
uint32_t RawX(const TElementRec& r) {
  uint32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + 1, 4);
  return v;
}

// GoogleTest builds a new fixture object for each test, so a test may change tool_ without
// affecting the next one.
class ToolpathHeaderTest : public testing::ToolTableFolder {
 protected:
  // On return start holds the index of the block's first record: 0 in an empty file, 13 behind a
  // block without path records.
  void AppendBlock(const std::string& name, const TToolRec& tool, uint16_t number,
                   const Records& path, const TBoxRec& box, int32_t& start) {
    testing::AppendToolBlock(name, tool, number, path, box, start);
  }
  // Record indexes in the tests below count from 0: the tool records are 4 to 11 (ops 150 to 157),
  // and the values set here are expected there.
  TToolRec tool_ = [] {
    TToolRec t = MakeTool({"Engraver 30", 3, 0.1f, 15.0f, 0.0f, 1.5f, 0.2f});
    t.Colour = 4;
    t.FeedXY = 1.5f;
    t.PlungeFeed = 0.5f;
    t.ClearanceHeight = 2.0f;
    t.SpindleSpeed = 18000.0f;
    t.ToolLife = 250.0f;
    return t;
  }();
  // Lowest corner, then highest. The lowest corner is spread over the header: X goes into records
  // 0 and 1, Y into records 0 and 3.
  TBoxRec box_{{1, 10.0f, 20.0f}, {5, 30.0f, 45.0f}};
};

TEST_F(ToolpathHeaderTest, BlockWithFourPathRecordsHasTheSeventeenRecordLayout) {
  PutRecords("PATH.TMP", {});
  const Records path = {testing::Move(10, 20, 0), testing::Draw(30, 20, 0.2f),
                        testing::Draw(30, 45, 0.2f), testing::Draw(10, 20, 0.2f)};
  int32_t start = -1;
  AppendBlock("PATH.TMP", tool_, 7, path, box_, start);
  EXPECT_EQ(start, 0);

  const Records r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), 17u);
  // Twelve header ops, the move (11), three draws (10) and the closing record (9): 12 + 4 + 1 =
  // 17.
  const uint8_t ops[17] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157, 11, 10, 10, 10, 9};
  for (size_t i = 0; i < 17; ++i) EXPECT_EQ(r[i].Op, ops[i]) << i;
  // Op 1: lowest corner and the count as a raw integer, not as a float 17.0.
  EXPECT_FLOAT_EQ(float(r[0].X), 10.0f);
  EXPECT_FLOAT_EQ(float(r[0].Y), 20.0f);
  EXPECT_EQ(ElementRecRawZ(r[0]), 17);
  EXPECT_EQ(HeaderRecordCount(r[0]), 17);
  // Op 5: highest corner and the lowest X again; op 6; op 7 lowest Y and path number.
  EXPECT_FLOAT_EQ(float(r[1].X), 30.0f);
  EXPECT_FLOAT_EQ(float(r[1].Y), 45.0f);
  EXPECT_FLOAT_EQ(float(r[1].Z), 10.0f);
  EXPECT_FLOAT_EQ(float(r[2].X), 1.0f);
  EXPECT_FLOAT_EQ(float(r[3].X), 1.0f);
  EXPECT_FLOAT_EQ(float(r[3].Y), 20.0f);
  EXPECT_EQ(ElementRecRawZ(r[3]), 7);
  // The tool records.
  EXPECT_FLOAT_EQ(float(r[4].X), 1.5f);
  EXPECT_FLOAT_EQ(float(r[4].Y), 0.1f);
  EXPECT_FLOAT_EQ(float(r[4].Z), 15.0f);
  EXPECT_EQ(float(r[5].Y), 0.0f);
  EXPECT_EQ(uint32_t(ElementRecRawZ(r[5])), 0x000080u);
  // The kind is compared by its bits, because the field is written as a pattern and not converted
  // from a number.
  EXPECT_EQ(RawX(r[9]), KindBits(50.0f));
  EXPECT_EQ(float(r[9].Y), 0.0f);
  EXPECT_FLOAT_EQ(float(r[9].Z), 0.5f);
  EXPECT_FLOAT_EQ(float(r[10].X), 1.5f);
  EXPECT_FLOAT_EQ(float(r[10].Y), 0.2f);
  EXPECT_FLOAT_EQ(float(r[10].Z), 2.0f);
  EXPECT_FLOAT_EQ(float(r[11].X), 18000.0f);
  EXPECT_FLOAT_EQ(float(r[11].Y), 250.0f);
  EXPECT_FLOAT_EQ(float(r[11].Z), 3.0f);
  // Name pieces: length 11, ten characters padded with blanks, a zero.
  const uint8_t* n152 = reinterpret_cast<const uint8_t*>(&r[6]) + 1;
  EXPECT_EQ(n152[0], 11);
  // Eleven bytes are compared on purpose: ten characters and the zero that fills the last of the
  // record's twelve data bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(n152 + 1), 11),
            std::string("Engraver 3") + '\0');
  const uint8_t* n153 = reinterpret_cast<const uint8_t*>(&r[7]) + 1;
  // The eleventh character of "Engraver 30" spills into the second piece, where nine blanks fill
  // it up to ten.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(n153 + 1), 10), "0         ");
}

// Without path records the count is 12 + 1 = 13. The second block has one move, so it counts 14,
// starts at 13 and brings the file to 27 records.
TEST_F(ToolpathHeaderTest, EmptyBlockCountsThirteenAndASecondBlockStartsBehindTheFirst) {
  PutRecords("PATH.TMP", {});
  int32_t start = -1;
  AppendBlock("PATH.TMP", tool_, 0, {}, box_, start);
  Records r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(ElementRecRawZ(r[0]), 13);
  EXPECT_EQ(r[11].Op, 157);
  EXPECT_EQ(r[12].Op, kOpBlockEnd);

  AppendBlock("PATH.TMP", tool_, 2, {testing::Move(1, 1)}, box_, start);
  EXPECT_EQ(start, 13);
  r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), 27u);
  EXPECT_EQ(ElementRecRawZ(r[13]), 14);
  // Record 16 is the second block's fourth record (13 + 3), the one that carries the path number.
  EXPECT_EQ(ElementRecRawZ(r[16]), 2);
  EXPECT_EQ(r[26].Op, kOpBlockEnd);
}

TEST_F(ToolpathHeaderTest, PatchWritesOnlyTheFirstFourRecordsAndTheClosingRecord) {
  // Records 5-12 changed on disk after the header was written stay changed.
  PutRecords("PATH.TMP", {});
  int16_t h = 0;
  OpenElementFile("PATH.TMP", 1, h, 2);
  ASSERT_NE(h, 0);
  TElementFileHeader header;
  int32_t start = 0, end = 0;
  WriteElementFileHeader(1, h, tool_, KindBits(kKindDrilling), header, start, end);
  // Positions count in records, so this lands on the op 150 record, the first one the patch must
  // leave alone.
  Seek(ElementFiles[h], 4);
  const TElementRec marker = MakeElementRec(150, 99.0f, 98.0f, 97.0f);
  uint16_t written = 0;
  BlockWrite(ElementFiles[h], &marker, 1, written);
  // The seek moved the file position away from the end, so the end is taken from the file size
  // before the patch puts the closing record there.
  end = FileSize(ElementFiles[h]);
  PatchElementFileHeader(h, box_, header, start, end);
  CloseFile(h);
  const Records r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), 13u);
  // A patch that wrote the whole header again would bring back the 1.5 of tool_ here.
  EXPECT_FLOAT_EQ(float(r[4].X), 99.0f);
  EXPECT_EQ(ElementRecRawZ(r[0]), 13);
}

TEST_F(ToolpathHeaderTest, RawFieldsKeepEveryBitPattern) {
  // A count whose bits are a signalling NaN as a float must come back as it went in.
  TElementRec r{};
  // Passing through a float register can set the quiet bit of a signalling NaN, turning 0x7F800001
  // into 0x7FC00001. The value 1 would be lost just as easily by a conversion to 1.0.
  for (int32_t v : {1, 13, 0x7F800001, int32_t(0xFF800001u), 0x00FFFFFF}) {
    SetElementRecRawZ(r, v);
    EXPECT_EQ(ElementRecRawZ(r), v);
  }
  TElementFileHeader h;
  // The path number is 16 bits wide and its field 32; widened with its sign, 65535 would come back
  // as -1.
  BuildElementFileHeader(65535, tool_, h, 0x7F800001u);
  EXPECT_EQ(RawX(h.Records[9]), 0x7F800001u);
  EXPECT_EQ(ElementRecRawZ(h.Records[3]), 65535);  // zero-extended
}

TEST_F(ToolpathHeaderTest, HeaderColoursFollowTheHeaderTable) {
  // A new header turns colour 15 into 0x800000, while a rewritten one gets 0xFFFFFF, so the two
  // ways must not share one table. Colours 0 and 32 both give 0.
  for (uint16_t colour : {uint16_t(0), uint16_t(32), uint16_t(15)}) {
    tool_.Colour = colour;
    TElementFileHeader h;
    BuildElementFileHeader(0, tool_, h, 0);
    EXPECT_EQ(uint32_t(ElementRecRawZ(h.Records[5])), colour == 15 ? 0x800000u : 0u) << colour;
  }
}

// --- The tool of a header -----------------------------------------------------------------

TEST_F(ToolpathHeaderTest, HeaderToolRoundTripsWithItsNameCutToTwentyCharacters) {
  // The name has two records of ten characters each. The 25 letters lose their last five, and
  // "V30" comes back with 17 blanks because the padding is not stripped.
  struct {
    const char* name;
    std::string back;
  } cases[] = {{"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
               {"V30", "V30" + std::string(17, ' ')}};
  for (const auto& c : cases) {
    TToolRec t = tool_;
    std::memset(t.Name, 0, sizeof t.Name);
    // Tool names start with a length byte, and the characters follow from index 1.
    t.Name[0] = uint8_t(std::strlen(c.name));
    std::memcpy(t.Name + 1, c.name, t.Name[0]);
    TElementFileHeader h;
    BuildElementFileHeader(0, t, h, KindBits(kKindDrilling));
    TToolRec back;
    ReadToolFromHeaderRecords(h.Records, back);
    EXPECT_EQ(NameOf(back), c.back);
    EXPECT_FLOAT_EQ(float(back.TipRadius), 0.1f);
    EXPECT_FLOAT_EQ(float(back.PlungeDepth), 0.2f);
    EXPECT_EQ(int(back.Station), 3);
    EXPECT_EQ(int(back.Colour), 6);  // 4 is written as 0x000080, which reads as 6
    EXPECT_EQ(back.MachiningKind, 70);
  }
}

// Values outside 0 to 255 and NaN become 0 instead of wrapping: 300 cut to its low byte would be
// 44. The fraction of 255.4 is dropped.
TEST_F(ToolpathHeaderTest, MachiningKindAndMarkerAreReadAsBytes) {
  struct {
    float x, y;
    uint8_t kind, marker;
  } cases[] = {{70.0f, 1.0f, 70, 1}, {300.0f, -1.0f, 0, 0}, {255.4f, 0.0f, 255, 0},
               {std::nanf(""), 256.0f, 0, 0}};
  for (const auto& c : cases) {
    TToolRec t = tool_;
    ReadToolFromHeader(MakeElementRec(155, c.x, c.y, 0.7f), t);
    EXPECT_EQ(t.MachiningKind, c.kind) << c.x;
    EXPECT_EQ(t.DepthPassMarker, c.marker) << c.y;
    EXPECT_FLOAT_EQ(float(t.PlungeFeed), 0.7f);
  }
  // Op 154 and others change nothing.
  TToolRec t = tool_;
  ReadToolFromHeader(MakeElementRec(154, 9, 9, 9), t);
  ReadToolFromHeader(MakeElementRec(10, 9, 9, 9), t);
  // The comparison covers the whole record, so a change to any field shows, not just to the three
  // that op 155 sets.
  EXPECT_EQ(std::memcmp(&t, &tool_, sizeof t), 0);
}

TEST_F(ToolpathHeaderTest, RewrittenHeaderCarriesWhiteAndKeepsKindAndMarker) {
  PutRecords("PATH.TMP", {});
  int32_t start = 0;
  AppendBlock("PATH.TMP", tool_, 0, {testing::Move(1, 1)}, box_, start);
  // The block has a link and a depth-pass marker.
  Records r = GetRecords("PATH.TMP");
  // A newly appended block has 0 in both fields, so they are filled by hand. The rewrite must
  // clear the first and keep the second.
  r[5].Y = 142.0f;
  r[9].Y = 1.0f;
  PutRecords("PATH.TMP", r);

  // The name is exactly twenty characters long, so it comes back neither cut nor padded.
  TToolRec white = testing::MakeTool({"Rewritten tool name!", 5, 0.4f, 0, 0, 2.0f, 1.0f});
  white.Colour = 15;
  TFileVar f;
  Assign(f, "PATH.TMP");
  Reset(f, kElementRecSize, 2);
  // The 4 is the record number of the op 150 record, where the tool records start, and not that of
  // the block's first record.
  WriteToolIntoHeader(f, 4, white);
  // The file is closed before it is read again, so that the changes are on disk by then.
  Close(f);

  r = GetRecords("PATH.TMP");
  ASSERT_EQ(r.size(), 14u);
  EXPECT_EQ(uint32_t(ElementRecRawZ(r[5])), 0xFFFFFFu);
  EXPECT_EQ(float(r[5].Y), 0.0f);
  EXPECT_EQ(RawX(r[9]), KindBits(kKindContour));
  EXPECT_EQ(float(r[9].Y), 1.0f);
  EXPECT_FLOAT_EQ(float(r[8].X), 2.0f);  // op 154 carries the shape now
  EXPECT_FLOAT_EQ(float(r[11].Z), 5.0f);

  TToolRec back;
  ReadToolFromFileHeader("PATH.TMP", back);
  EXPECT_EQ(NameOf(back), "Rewritten tool name!");
  EXPECT_EQ(int(back.Colour), 15);
  EXPECT_EQ(int(back.Station), 5);
  EXPECT_EQ(back.DepthPassMarker, 1);
}

// Different numbers may share a colour (1 and 29, 4 and 20, 14 and 28), so the number cannot be
// recovered for certain from the RGB value. Both -1 and 32 give 0.
TEST_F(ToolpathHeaderTest, ColourNumbersOfRewrittenHeaders) {
  struct {
    int32_t colour;
    uint32_t rgb;
  } cases[] = {{1, 0x800000}, {29, 0x800000}, {16, 0x008000}, {4, 0x000080}, {20, 0x000080},
               {7, 0xC0C0C0}, {14, 0x00FFFF}, {28, 0x00FFFF}, {15, 0xFFFFFF}, {0, 0},
               {32, 0},       {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(ColourNumberToRgb(c.colour), c.rgb) << c.colour;
}

TEST_F(ToolpathHeaderTest, CollectFileToolsFindsEveryHeaderAndItsToolRecord) {
  PutRecords("PATH.TMP", {testing::Move(0, 0)});  // a record before the first header
  int32_t start = 0;
  // The station is also the number of draws in the block, so the blocks differ in length: 15, 14
  // and 17 records.
  for (uint16_t station : {2, 1, 4}) {
    TToolRec t = tool_;
    t.Station = station;
    AppendBlock("PATH.TMP", t, 0, Records(station, testing::Draw(1, 1)), box_, start);
  }
  TToolArray tools;
  for (auto& t : tools) InitToolRec(t, 0);
  TRecordNumbers records{};
  uint16_t count = 0;
  int16_t h = 0;
  OpenElementFile("PATH.TMP", 1, h, 0);
  CollectFileTools(tools, records, count, h);
  CloseFile(h);
  ASSERT_EQ(count, 3);
  // Each entry is the block's start plus 4. The blocks start at 1, 16 and 30 because of the
  // leading move, which gives 5, 20 and 34.
  EXPECT_EQ(records[0], 5);
  EXPECT_EQ(records[1], 1 + 15 + 4);
  EXPECT_EQ(records[2], 1 + 15 + 14 + 4);
  EXPECT_EQ(int(tools[0].Station), 2);
  EXPECT_EQ(int(tools[1].Station), 1);
  EXPECT_EQ(int(tools[2].Station), 4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
