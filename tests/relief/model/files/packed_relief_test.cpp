#include "relief/model/files/packed_relief.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "relief/model/relief_fixture.h"
#include "relief/model/files/relief_commands.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

std::string Hex(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    bytes += char(std::stoi(text.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return bytes;
}
std::string I16(int16_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string F32(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

// The packed header of "Plate" and its three rows.
const char* kPlateHeader =
    "01 02 00 03 03 00 04 05 00 05 D8 FF 06 2C 01 07 CD CC 4C 3E 08 CD CC CC 3E 09 CD CC 4C 3D "
    "0A 00 00 20 41 0B 00 00 A0 C0 0C 00 00 C0 3F 0E 05 50 6C 61 74 65 3C";
const char* kPlateRows = "00 0A 00 40 02 81 3F 2C 01 0B 00 D8 FF 83";

class PackedReliefTest : public testing::ReliefFixture {
 protected:
  // A packed file of the header text (hex) and rows (raw bytes).
  void WritePacked(const std::string& name, const std::string& headerHex,
                   const std::string& rows) const {
    WriteFile(name, Hex(headerHex) + rows);
  }
};

TEST_F(PackedReliefTest, PlatePacksToItsSixtySevenBytesAndUnpacksBack) {
  WritePlate("plate.tmr");
  PackRelief(Path("plate.tmr"), Path("A.ZRP"));
  const std::string packed = ReadFile("A.ZRP");
  EXPECT_EQ(packed.size(), 67u);
  EXPECT_EQ(packed, Hex(kPlateHeader) + Hex(kPlateRows));

  UnpackPackedRelief(Path("A.ZRP"), Path("back.tmr"));
  std::string expected = ReadFile("plate.tmr");
  ASSERT_EQ(expected.size(), 158u);
  std::memset(expected.data() + 34, 0, 8);  // min Z and max Z are not stored
  EXPECT_EQ(ReadFile("back.tmr"), expected);
}

TEST_F(PackedReliefTest, RowsPackIntoRunsSingleValuesRawRowsAndRepeats) {
  struct Case {
    std::vector<int16_t> row;
    std::string codes;
  };
  const std::vector<Case> cases = {
      // a difference run with a single zero difference
      {{100, 101, 101, 102}, "00 64 00 42 01 00 01"},
      // two zero differences start a repeat run
      {{100, 101, 101, 101, 102}, "00 64 00 40 01 81 40 01"},
      // 0, 200, 0 codes to 9 bytes, more than 6: the raw row
      {{0, 200, 0}, "0A 00 00 C8 00 00 00"},
      // one column is always raw
      {{-7}, "0A F9 FF"},
      // a difference of exactly 127 still runs; -128 is a single value
      {{0, 127, -1, -1, -1, -1}, "00 00 00 40 7F 3F FF FF 82"},
  };
  for (const Case& c : cases) {
    TReliefHeader h{};
    FillReliefHeader(h, 1, int32_t(c.row.size()), -100, 300, 1, 1, 0.5f, 0, 0, 0, "");
    WriteRelief("r.tmr", h, {c.row});
    PackRelief(Path("r.tmr"), Path("r.zrp"));
    const std::string packed = ReadFile("r.zrp");
    const size_t rowsAt = packed.find('\x3c') + 1;
    EXPECT_EQ(packed.substr(rowsAt), Hex(c.codes)) << c.codes;
  }
  // 130 equal cells: repeat runs of 64, 64 and 1; an identical row is 11.
  std::vector<int16_t> flat(130, -32767);
  TReliefHeader h{};
  FillReliefHeader(h, 2, 130, -100, 300, 1, 1, 0.5f, 0, 0, 0, "");
  WriteRelief("flat.tmr", h, {flat, flat});
  PackRelief(Path("flat.tmr"), Path("flat.zrp"));
  const std::string packed = ReadFile("flat.zrp");
  EXPECT_EQ(packed.substr(packed.find('\x3c') + 1), Hex("00 01 80 BF BF 80 0B"));
}

TEST_F(PackedReliefTest, AnUntrustedRangeIsRecomputedFromTheCells) {
  // Flag 255 after the first field, max 1000 instead of 300.
  std::string header = kPlateHeader;
  header.replace(header.find("06 2C 01"), 8, "06 E8 03");
  header.insert(9, "02 FF 00 ");
  WritePacked("r.zrp", header, Hex(kPlateRows));
  UnpackPackedRelief(Path("r.zrp"), Path("r.tmr"));
  const TReliefHeader h = HeaderOf("r.tmr");
  EXPECT_EQ(h.Flag, 0);
  EXPECT_EQ(h.MinHeight, -40);
  EXPECT_EQ(h.MaxHeight, 300);
  EXPECT_EQ(ReadFile("r.tmr").size(), 158u);
}

TEST_F(PackedReliefTest, DamagedStreamsStillGiveTheHeadersSize) {
  const std::vector<int16_t> top = {10, 12, 12, 12, 300}, zero(5, 0);
  // Five rows under a header of three: the first three.
  WritePacked("five.zrp", kPlateHeader, Hex(kPlateRows) + Hex("0B 0B"));
  EXPECT_EQ(UnpackPackedRelief(Path("five.zrp"), Path("five.tmr")), TUnpacked::Whole);
  EXPECT_EQ(ReadFile("five.tmr").size(), 158u);
  EXPECT_EQ(RowsOf("five.tmr", 5), (std::vector<std::vector<int16_t>>{
                                       top, top, std::vector<int16_t>(5, -40)}));
  // Two rows: the third is zero.
  WritePacked("two.zrp", kPlateHeader, Hex("00 0A 00 40 02 81 3F 2C 01 0B"));
  EXPECT_EQ(UnpackPackedRelief(Path("two.zrp"), Path("two.tmr")), TUnpacked::CutShort);
  EXPECT_EQ(ReadFile("two.tmr").size(), 158u);
  EXPECT_EQ(RowsOf("two.tmr", 5), (std::vector<std::vector<int16_t>>{top, top, zero}));
  // A first row coded 11 repeats nothing: a zero row.
  WritePacked("first.zrp", kPlateHeader, Hex("0B 00 0A 00 40 02 81 3F 2C 01"));
  EXPECT_EQ(UnpackPackedRelief(Path("first.zrp"), Path("first.tmr")), TUnpacked::CutShort);
  EXPECT_EQ(RowsOf("first.tmr", 5), (std::vector<std::vector<int16_t>>{zero, top, zero}));
  // A row cut after two cells: the two cells and zeros, said by the
  // caller, not here.
  WritePacked("cut.zrp", kPlateHeader, Hex("00 0A 00 40 02 00 D8 FF 83"));
  TUnpacked cut = TUnpacked::Whole;
  const uint32_t boxes = testing::CountMessageBoxes(
      [&] { cut = UnpackPackedRelief(Path("cut.zrp"), Path("cut.tmr")); });
  EXPECT_EQ(boxes, 0u);
  EXPECT_EQ(cut, TUnpacked::CutShort);
  EXPECT_EQ(RowsOf("cut.tmr", 5),
            (std::vector<std::vector<int16_t>>{{10, 12, 0, 0, 0}, zero, zero}));
  EXPECT_EQ(ReadFile("cut.tmr").size(), 158u);
  // Empty, one-byte and missing files write nothing.
  WriteFile("keep.tmr", "old");
  WriteFile("one.zrp", "\x01");
  WriteFile("none.zrp", "");
  for (const char* name : {"one.zrp", "none.zrp", "missing.zrp"})
    EXPECT_EQ(UnpackPackedRelief(Path(name), Path("keep.tmr")), TUnpacked::Unreadable) << name;
  EXPECT_EQ(ReadFile("keep.tmr"), "old");
}

// A packed header: rows, columns, range, cells 0.5 mm, step 0.01.
std::string PackedHeader(int16_t rows, int16_t columns, int16_t low, int16_t high,
                         int16_t flag = 0) {
  std::string h = "\x01" + I16(2);
  if (flag != 0) h += "\x02" + I16(flag);
  h += "\x03" + I16(rows) + "\x04" + I16(columns) + "\x05" + I16(low) + "\x06" + I16(high);
  h += "\x07" + F32(0.5f) + "\x08" + F32(0.5f) + "\x09" + F32(0.01f);
  h += std::string("\x0e\x04name", 6);
  return h + "\x3c";
}

std::vector<int16_t> CellsOf(const std::string& bytes) {
  std::vector<int16_t> cells(bytes.size() > 128 ? (bytes.size() - 128) / 2 : 0);
  if (!cells.empty()) std::memcpy(cells.data(), bytes.data() + 128, cells.size() * 2);
  return cells;
}

TEST_F(PackedReliefTest, AHeaderDeclaringMoreThanAReliefMayHoldIsRefused) {
  // 65535 x 32768 cells (4 GiB) from a first row of repeat runs and one
  // byte per repeated row; 32768 x 16384 cells are one byte beyond the
  // 1 GiB a relief may hold. Either is refused before anything is written.
  std::string rows = std::string("\x00", 1) + I16(9);
  for (int i = 0; i < 1024; ++i) rows += "\xbf";
  rows += std::string(5000, '\x0b');
  for (const auto& [r, c] : {std::pair<int, int>{32768, 65535}, {16384, 32768}}) {
    WriteFile("huge.zrp", PackedHeader(int16_t(r), int16_t(c), 0, 9) + rows);
    WriteFile("keep.tmr", "old");
    TUnpacked unpacked = TUnpacked::Whole;
    const uint32_t boxes = testing::CountMessageBoxes(
        [&] { unpacked = UnpackPackedRelief(Path("huge.zrp"), Path("keep.tmr")); });
    EXPECT_EQ(unpacked, TUnpacked::TooLarge) << r;
    EXPECT_EQ(boxes, 1u) << r;
    EXPECT_EQ(LastMessageBox().text, GetText(4105, -39)) << r;
    EXPECT_EQ(ReadFile("keep.tmr"), "old") << r;
  }
}

TEST_F(PackedReliefTest, PackedRowsUnpackByTheirCodes) {
  // Row 1: 100, 101, 101, 102 as a difference run; row 2 a repeat of it;
  // row 3: a value, a repeat run of two and a single value; row 4 raw.
  std::string rows = std::string("\x00", 1) + I16(100) + std::string("\x42\x01\x00\x01", 4);
  rows += "\x0b";
  rows += std::string("\x00", 1) + I16(-32767) + "\x81" + "\x3f" + I16(7);
  rows += "\x0a" + I16(1) + I16(2) + I16(3) + I16(4);
  WriteFile("a.zrp", PackedHeader(4, 4, 0, 200) + rows);
  UnpackPackedRelief(Path("A.ZRP"), Path("out.tmr"));
  const TReliefHeader h = HeaderOf("out.tmr");
  EXPECT_EQ(h.Format, 2);
  EXPECT_EQ(h.Rows, 4);
  EXPECT_EQ(h.Columns, 4);
  EXPECT_EQ(h.MaxHeight, 200);
  EXPECT_EQ(h.Name[0], 4);
  EXPECT_EQ(CellsOf(ReadFile("out.tmr")),
            (std::vector<int16_t>{100, 101, 101, 102, 100, 101, 101, 102, -32767, -32767, -32767,
                                  7, 1, 2, 3, 4}));
}

TEST_F(PackedReliefTest, PackedFilesThatLieOrBreakOffStaySafe) {
  // A range not to be trusted comes from the cells written.
  WriteFile("range.zrp", PackedHeader(1, 3, 0, 0, 255) + std::string("\x00", 1) + I16(-5) +
                             "\x41\x0a\x05");
  UnpackPackedRelief(Path("range.zrp"), Path("range.tmr"));
  EXPECT_EQ(CellsOf(ReadFile("range.tmr")), (std::vector<int16_t>{-5, 5, 10}));
  EXPECT_EQ(HeaderOf("range.tmr").MinHeight, -5);
  EXPECT_EQ(HeaderOf("range.tmr").MaxHeight, 10);
  EXPECT_EQ(HeaderOf("range.tmr").Flag, 0);
  // One byte per repeated row cannot grow the target past the header's rows.
  WriteFile("many.zrp", PackedHeader(2, 1000, 0, 9) + "\x0a" + std::string(2000, '\x01') +
                            std::string(100000, '\x0b'));
  UnpackPackedRelief(Path("many.zrp"), Path("many.tmr"));
  EXPECT_EQ(CellsOf(ReadFile("many.tmr")).size(), 2000u);
  // Garbage: a header of stray tags and codes of every kind, no crash.
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk += char((i * 37 + 11) & 0xFF);
  WriteFile("junk.zrp", junk);
  testing::CountMessageBoxes([&] { UnpackPackedRelief(Path("junk.zrp"), Path("junk.tmr")); });
  EXPECT_TRUE(Exists("junk.tmr"));
}

// Opening a relief file says what became of it: a packed file cut short
// opens with its missing cells 0 and says it is damaged; a float relief cut
// short is refused in float mode as in 16-bit mode; a packed file that
// cannot be unpacked on a full disk is a write error, and the relief stays.
TEST_F(PackedReliefTest, OpeningSaysWhatBecameOfTheFile) {
  UseReliefFileTexts();
  ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
  ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
  ReliefFileRoutines().UpdateWindowTitle = [] {};
  TReliefHeader plate = PlateHeader();
  plate.MinZ = plate.MaxZ = 0;  // not stored in a packed file
  auto relief = [&](const std::vector<std::vector<int16_t>>& rows) {
    std::string bytes = Bytes(&plate, sizeof plate);
    for (const auto& row : rows) bytes += Bytes(row.data(), row.size() * 2);
    return bytes;
  };
  const std::vector<int16_t> top = {10, 12, 12, 12, 300}, zero(5, 0);
  WritePlate("plate.tmr");
  const std::string plateBytes = ReadFile("plate.tmr");
  const TReliefHeader ramp = HeaderFloat(2, 2, 0.0f, 1.0f);
  // 100 x 100 cells of 20 128 bytes, packed into a few hundred.
  WriteRelief("big.tmr", Header16(100, 100, 0, 99, 0.01f),
              std::vector<std::vector<int16_t>>(100, std::vector<int16_t>(100, 99)));
  PackRelief(Path("big.tmr"), Path("FULL.ZRP"));
  const std::string full = ReadFile("FULL.ZRP");
  ASSERT_LT(full.size(), 1000u);

  struct Case {
    const char* what;
    bool floatMode;
    const char* name;
    std::string bytes;
    rlim_t disk;           // bytes a file may hold, 0: no limit
    std::string opened;    // the relief afterwards, empty: the one before
    const char* message;
  };
  const Case cases[] = {
      {"a packed stream that ends before its rows", false, "CUT.ZRP",
       Hex(kPlateHeader) + Hex("00 0A 00 40 02 81 3F 2C 01"), 0, relief({top, zero, zero}),
       "Relief file damaged: wrong file length!"},
      {"a packed row that breaks off", false, "ROW.ZRP",
       Hex(kPlateHeader) + Hex("00 0A 00 40 02 00 D8 FF 83"), 0,
       relief({{10, 12, 0, 0, 0}, zero, zero}), "Relief file damaged: wrong file length!"},
      {"float mode, a float relief cut short", true, "CUT.ZRS",
       Bytes(&ramp, sizeof ramp) + F32(0) + F32(1) + F32(1), 0, "", "The file cannot be read!"},
      {"float mode, a 16-bit relief cut short", true, "CUT.ZRL", plateBytes.substr(0, 150), 0, "",
       "The file cannot be read!"},
      {"a whole packed relief on a full disk", false, "FULL.ZRP", full, 4096, "",
       "Error writing the file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FloatReliefMode = c.floatMode;
    WriteFile(c.name, c.bytes);
    WriteMark(CurrentReliefName(), 7);
    const std::string before = ReadFile(CurrentReliefName());
    bool opened = !c.opened.empty();
    uint32_t boxes = 0;
    {
      std::optional<testing::FileSizeLimit> disk;
      if (c.disk != 0) disk.emplace(c.disk);
      boxes = testing::CountBoxesAnsweringEach([&] { opened = OpenReliefFile(Path(c.name)); });
    }
    EXPECT_EQ(opened, !c.opened.empty());
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, c.message);
    EXPECT_TRUE(ReadFile(CurrentReliefName()) == (c.opened.empty() ? before : c.opened));
    EXPECT_FALSE(Exists("RELNEU.TMP"));
  }
  FloatReliefMode = false;
}

// Esc during the unpack, the abort confirmed: the half-read relief is not
// opened; nothing more is said and no scratch copy is left.
TEST_F(PackedReliefTest, AnUnpackStoppedWithEscIsNotOpened) {
  UseReliefFileTexts();
  ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
  ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
  ReliefFileRoutines().UpdateWindowTitle = [] {};
  WriteRelief("big.tmr", Header16(100, 100, 0, 99, 0.01f),
              std::vector<std::vector<int16_t>>(100, std::vector<int16_t>(100, 99)));
  PackRelief(Path("big.tmr"), Path("BIG.ZRP"));
  WriteMark(CurrentReliefName(), 7);
  const std::string before = ReadFile(CurrentReliefName());
  const uint32_t shown = LastMessageBox().shownCount;
  ClearKeyQueue();
  PushKey(27);
  PushKey('J');
  EXPECT_FALSE(OpenReliefFile(Path("BIG.ZRP")));
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);  // the abort question only
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_FALSE(Exists("RELNEU.TMP"));
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
