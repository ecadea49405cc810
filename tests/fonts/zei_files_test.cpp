// ZEI files: the record values, decoding a character, the conversion into a
// font, the export of drawings as numbered series and their import. ZEI
// files are built byte by byte here; every expected value and byte is
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/zei_drawings.h"
#include "fonts/zei_font.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"
#include "support/font_editor_screen.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr float kPi = 3.14159265358979f;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A ZEI file: the name string, the table with the data offsets of every
// character (index -> data), the data.
Bytes ZeiFile(const std::vector<std::pair<int, Bytes>>& characters,
              const std::vector<std::pair<int, std::pair<int, int>>>& widths = {}) {
  Bytes out(627, 0);
  out[0] = 20;
  std::memcpy(out.data() + 1, "ubu 86            20", 20);
  Bytes data;
  for (int i = 0; i <= 100; ++i) {
    for (const auto& [index, bytes] : characters)
      if (index == i - 1) data.insert(data.end(), bytes.begin(), bytes.end());
    uint8_t* e = out.data() + 21 + 6 * i;
    const uint16_t at = uint16_t(i == 0 ? 0 : data.size());
    e[4] = uint8_t(at);
    e[5] = uint8_t(at >> 8);
  }
  for (const auto& [index, w] : widths) {
    uint8_t* e = out.data() + 21 + 6 * index;
    e[1] = uint8_t(w.second);
    e[2] = uint8_t(w.first);
    e[3] = uint8_t(w.first >> 8);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Records: an absolute point (type 2), a relative step (type 1), an arc.
Bytes Abs(char letter, uint16_t xw, uint8_t xh, uint16_t yw, uint8_t yh, uint8_t type = 2) {
  return {10, type, uint8_t(xw), uint8_t(xw >> 8), xh, uint8_t(letter), uint8_t(yw),
          uint8_t(yw >> 8), yh, 10};
}
Bytes Arc(uint16_t rw, uint8_t rh, uint16_t startWhole, uint8_t startH, uint16_t sweepWhole,
          uint8_t sweepH) {
  return {13, 3, uint8_t(rw), uint8_t(rw >> 8), rh, startH, uint8_t(startWhole),
          uint8_t(startWhole >> 8), uint8_t(sweepWhole), uint8_t(sweepWhole >> 8), sweepH, 101,
          13};
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class ZeiFilesTest : public testing::FontEditorScreen {
 protected:
  void TearDown() override {
    ReleaseZeiBuffer();
    FontEditorScreen::TearDown();
  }
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void Load(const Bytes& bytes) {
    Write("IN.ZEI", bytes);
    ASSERT_TRUE(LoadZeiFile(Path("IN.ZEI")));
  }
  static void ExpectRecords(const std::vector<TElementRec>& got,
                            const std::vector<TElementRec>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(int(got[i].Op), int(want[i].Op)) << i;
      EXPECT_NEAR(got[i].X, want[i].X, 1e-5) << i;
      EXPECT_NEAR(got[i].Y, want[i].Y, 1e-5) << i;
      EXPECT_NEAR(got[i].Z, want[i].Z, 1e-5) << i;
    }
  }
};

TEST(ZeiValues, WholeAndHundredthsWithTheSignInTheHundredths) {
  struct Case {
    uint16_t whole;
    uint8_t h;
    float value;
  } cases[] = {{1, 150, -1.5f}, {3, 125, -3.25f}, {2, 50, 2.5f}, {0, 7, 0.07f}, {5, 0, 5.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ZeiSignedValue(c.whole, c.h), c.value);
  struct Field {
    double value;
    uint16_t whole;
    uint8_t h;
  } fields[] = {{5.559, 5, 55}, {-2.25, 2, 125}, {-1.2f, 1, 120}, {0.07f, 0, 7}, {10.256, 10, 25}};
  for (const Field& f : fields) {
    uint16_t w = 0;
    uint8_t h = 0;
    ZeiValueFields(f.value, w, h);
    EXPECT_EQ(w, f.whole) << f.value;
    EXPECT_EQ(h, f.h) << f.value;
  }
}

TEST_F(ZeiFilesTest, DecodingStepsArcsAndTheMoveRules) {
  Load(ZeiFile({
      // 0: move (1, 0), relative draw by (-1.50, 2), a record of length 0
      // (the walk goes on one byte later, at a skipped type-4 record of
      // length 4), arc r 2.50 from 90 degrees over 180.
      {0, Cat({Abs('A', 1, 0, 0, 0), Abs('E', 1, 150, 2, 0, 1), {0, 4, 4, 0, 0},
               Arc(2, 50, 90, 0, 180, 0)})},
      // 1: two moves in a row, the same point twice, a final move.
      {1, Cat({Abs('A', 1, 0, 1, 0), Abs('A', 3, 125, 0, 0), Abs('E', 4, 0, 0, 0),
               Abs('E', 4, 0, 0, 0), Abs('A', 9, 0, 9, 0)})},
  }));
  bool error = false;
  ExpectRecords(DecodeZeiCharacter(0, error),
                {{11, 1, 0, 0}, {10, -0.5f, 2, 0}, {13, 2.5f, kPi / 2, kPi}});
  ExpectRecords(DecodeZeiCharacter(1, error), {{11, -3.25f, 0, 0}, {10, 4, 0, 0}});
  EXPECT_FALSE(error);
  EXPECT_TRUE(ZeiCharPresent(1));
  EXPECT_FALSE(ZeiCharPresent(2));
  EXPECT_FALSE(ZeiCharPresent(100));

  // An unknown record type sets the error and ends the walk.
  Load(ZeiFile({{0, Cat({Abs('A', 1, 0, 0, 0), {3, 77, 3}, Abs('E', 2, 0, 0, 0)})}}));
  error = false;
  EXPECT_TRUE(DecodeZeiCharacter(0, error).empty());  // only the move, which is dropped
  EXPECT_TRUE(error);
}

TEST_F(ZeiFilesTest, HostileTablesAndLongFilesStayInsideTheImage) {
  // Entry 1 points far beyond the data and the image: the walk of character 0
  // stops at the end of the image; the record bytes there read as 0.
  Bytes f = ZeiFile({{0, Abs('E', 1, 0, 1, 0)}});
  f[21 + 6 + 4] = 0xFF;
  f[21 + 6 + 5] = 0xFF;
  Load(f);
  bool error = false;
  const std::vector<TElementRec> got = DecodeZeiCharacter(0, error);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].Op, 10);

  // A file longer than 50000 bytes is cut, and the user is told.
  Bytes big = ZeiFile({{0, Abs('E', 1, 0, 1, 0)}});
  big.resize(60000, 4);
  Write("BIG.ZEI", big);
  bool loaded = true;
  EXPECT_EQ(testing::CountMessageBoxes([&] { loaded = LoadZeiFile(Path("BIG.ZEI")); }), 1u);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(ZeiCharPresent(0));

  // An empty file leaves the empty image: no character holds data.
  Write("EMPTY.ZEI", {});
  EXPECT_TRUE(LoadZeiFile(Path("EMPTY.ZEI")));
  EXPECT_FALSE(ZeiCharPresent(0));
}

TEST_F(ZeiFilesTest, TheFontTakesWidthsShortRecordsAndWarnsOfRange) {
  Load(ZeiFile({{33, Cat({Abs('A', 0, 0, 0, 0), Abs('E', 2, 0, 3, 0)})},
                {34, Cat({Abs('A', 0, 0, 0, 0), Abs('E', 400, 0, 1, 0)})},
                {97, Cat({Abs('A', 0, 0, 0, 0), Abs('E', 1, 0, 1, 0)})}},
               {{33, {5, 75}}}));
  uint32_t boxes = 0;
  bool ok = false;
  boxes = testing::CountMessageBoxes(
      [&] { ok = ZeiToFont(Path("IN.ZEI"), Path("OUT.ZZE"), true); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(boxes, 1u);  // the range warning: 400 x 100 does not fit
  EXPECT_NE(LastMessageBox().text.find("A character exceeds the font's range!"), std::string::npos);
  EXPECT_EQ(GetCurrentFontFile(), "OUT.ZZE");  // still made current
  const std::vector<uint8_t> bytes = ReadFileBytes(Path("OUT.ZZE"));
  TFontFileHeaderRec h;
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_EQ(CharWidthStored(h, 65), 575);
  const uint8_t* data = bytes.data() + kFontHeaderSize;
  // "A": move (0, 0), draw (2, 3) as short records in hundredths.
  const int32_t a = CharOffset(h, 65);
  const uint8_t want[] = {11, 0, 0, 0, 0, 10, 200, 0, 44, 1};
  ASSERT_EQ(CharOffset(h, 66) - a, 10);
  EXPECT_EQ(std::memcmp(data + a, want, 10), 0);
  // "B": X = 400 is stored as 32767.
  const int32_t b = CharOffset(h, 66);
  EXPECT_EQ(int(data[b + 6] | data[b + 7] << 8), 32767);
  // Index 97 (code 129) is not converted; 128 to 255 are empty.
  for (int c = 128; c <= 255; ++c) EXPECT_EQ(CharOffset(h, c + 1), CharOffset(h, c)) << c;
}

TEST_F(ZeiFilesTest, ExportWritesTheRecordsCutToHundredths) {
  SaveRecordList(Path("SRC.TMP"), {{11, 0, 0, 0}, {10, 5.559f, -2.25f, 0}, {10, -1.2f, 0.07f, 0}});
  int32_t number = 0;
  bool error = true;
  ElementsToZei(Path("SRC.TMP"), Path("OUT"), number, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(number, 1);
  const std::vector<uint8_t> f = ReadFileBytes(Path("OUT01.ZEI"));
  ASSERT_EQ(f.size(), 658u);
  EXPECT_EQ(f[0], 20);
  EXPECT_EQ(std::string(f.begin() + 1, f.begin() + 21), "ubu 86            20");
  for (int e = 0; e <= 100; ++e) {
    const int at = f[21 + 6 * e + 4] | f[21 + 6 * e + 5] << 8;
    EXPECT_EQ(at, e >= 34 ? 30 : 0) << e;
  }
  const uint8_t want[] = {0x0A, 0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x0A,
                          0x0A, 0x02, 0x05, 0x00, 0x37, 0x45, 0x02, 0x00, 0x7D, 0x0A,
                          0x0A, 0x02, 0x01, 0x00, 0x78, 0x45, 0x00, 0x00, 0x07, 0x0A, 0x00};
  EXPECT_EQ(std::memcmp(f.data() + 627, want, sizeof want), 0);
}

TEST_F(ZeiFilesTest, ALongExportContinuesInTheNextFileFromTheLastPoint) {
  // 4600 draws of 10 bytes pass 45000: the first file ends after the draw
  // that passed it, the second starts with a move there.
  std::vector<TElementRec> src{{11, 0, 0, 0}};
  for (int i = 1; i <= 4600; ++i) src.push_back({10, float(i % 50), float(i / 50), 0});
  SaveRecordList(Path("SRC.TMP"), src);
  int32_t number = 0;
  bool error = false;
  ElementsToZei(Path("SRC.TMP"), Path("L"), number, error);
  EXPECT_EQ(number, 2);
  const std::vector<uint8_t> f1 = ReadFileBytes(Path("L01.ZEI"));
  const std::vector<uint8_t> f2 = ReadFileBytes(Path("L02.ZEI"));
  // Move plus 4500 draws = 45010 bytes > 45000.
  EXPECT_EQ(f1.size(), 628u + 45010u);
  // The draw 4500 ends at (0, 90); the second file moves there first.
  const uint8_t move[] = {10, 2, 0, 0, 0, 'A', 90, 0, 0, 10};
  EXPECT_EQ(std::memcmp(f2.data() + 627, move, 10), 0);
  EXPECT_EQ(f2.size(), 628u + 10u + 100u * 10u);
}

TEST(ZeiNames, BlockLettersAndSeriesNames) {
  const std::pair<int, char> cases[] = {{0, '1'},  {8, '9'},  {9, '0'},  {10, 'A'}, {11, 'S'},
                                        {12, 'B'}, {28, 'R'}, {29, 'T'}, {30, 'U'}, {34, 'Y'},
                                        {35, 'Z'}, {200, 'Z'}};
  for (const auto& [p, letter] : cases) EXPECT_EQ(ZeiBlockLetter(p), letter) << p;
  EXPECT_EQ(ZeiSeriesName("A/SIGN", 7), "A/SIGN07.ZEI");
  EXPECT_EQ(ZeiSeriesName("A/SIGN", 12), "A/SIGN12.ZEI");
}

TEST_F(ZeiFilesTest, AnExportedDrawingReadsBackThroughTheImport) {
  // An arc from -30 degrees over 90 and two lines; read back as character 33.
  SaveRecordList(Path("SRC.TMP"),
                 {{11, 1, 2, 0}, {10, 4, 2, 0}, {13, 3, -kPi / 6, kPi / 2}, {10, 1, 2, 0}});
  int32_t number = 0;
  bool error = false;
  ElementsToZei(Path("SRC.TMP"), Path("RT"), number, error);
  ASSERT_TRUE(LoadZeiFile(Path("RT01.ZEI")));
  bool decodeError = false;
  const std::vector<TElementRec> arcs = DecodeZeiCharacter(33, decodeError);
  ASSERT_EQ(arcs.size(), 4u);
  EXPECT_EQ(arcs[2].Op, 13);
  EXPECT_NEAR(arcs[2].Y, -kPi / 6, 1e-4);  // the start angle keeps its sign
  EXPECT_NEAR(arcs[2].Z, kPi / 2, 1e-4);

  SaveRecordList(Path("OUT.TMP"), {});
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(Path("OUT.TMP"), 1, h, 2);
  ASSERT_NE(h, 0);
  TZeiPlacement pl;
  pl.Draw = false;
  pl.ArcResolution = 10;
  ZeiToElements(h, 33, pl);
  CloseFile(h);
  AllocRecordBuffer(1, 0);
  const std::vector<TElementRec> back = LoadRecordList(Path("OUT.TMP"));
  // The start move at (0, 0) is replaced by the move of the drawing; the
  // arc comes as lines ending where it ends, then the last line.
  ASSERT_GE(back.size(), 5u);
  ExpectRecords({back[0], back[1]}, {{11, 1, 2, 0}, {10, 4, 2, 0}});
  const float endX = 4 + 3 * (std::cos(kPi / 3) - std::cos(-kPi / 6));
  const float endY = 2 + 3 * (std::sin(kPi / 3) - std::sin(-kPi / 6));
  EXPECT_NEAR(back[back.size() - 2].X, endX, 0.02);
  EXPECT_NEAR(back[back.size() - 2].Y, endY, 0.02);
  ExpectRecords({back.back()}, {{10, 1, 2, 0}});
}

// The file dialog answered by typed keys (the name, Enter), then Enter for
// any box that follows.
void TypeIntoDialog(const std::string& name) {
  ClearKeyQueue();
  for (char c : name) PushKey(uint8_t(c));
  PushKey(13);
  PushKey(13);
}

// A toolpath block: the header with its path number in op 7 Z, a move, a
// line, the end record.
std::vector<TElementRec> Block(int32_t pathNumber, float x) {
  std::vector<TElementRec> b;
  for (uint8_t op : {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157})
    b.push_back(TElementRec{op, 0, 0, 0});
  SetElementRecRawZ(b[3], pathNumber);
  b.push_back({11, x, 0, 0});
  b.push_back({10, x + 1, 1, 0});
  b.push_back({9, 0, 0, 0});
  return b;
}

TEST_F(ZeiFilesTest, TheBlockExportNamesEachSeriesByItsPathNumber) {
  std::vector<TElementRec> src = Block(12, 1);
  const std::vector<TElementRec> second = Block(30, 5);
  src.insert(src.end(), second.begin(), second.end());
  SaveRecordList(Path("BLOCKS.TMP"), src);
  testing::UseScriptedInput({});
  const int16_t kept = HighestLayer;
  HighestLayer = 31;
  TypeIntoDialog("PLATE");
  ZeiBlockExport(Path("BLOCKS.TMP"));
  // The name part is cut to 5 characters: PLATE + B (12) and U (30).
  EXPECT_TRUE(fs::exists(Path("PLATEB01.ZEI")));
  EXPECT_TRUE(fs::exists(Path("PLATEU01.ZEI")));
  // With 20 layers the path number 30 is cut to 20: "J".
  HighestLayer = 20;
  TypeIntoDialog("OTHER");
  ZeiBlockExport(Path("BLOCKS.TMP"));
  HighestLayer = kept;
  EXPECT_TRUE(fs::exists(Path("OTHERJ01.ZEI")));
  EXPECT_FALSE(fs::exists(Path("OTHERU01.ZEI")));
}

TEST_F(ZeiFilesTest, AProjectImportAppendsOneBlockPerLetterGroup) {
  // Groups "S" (files 01 to 03) and "A" (01) of the project SIGN.
  for (const char* name : {"SIGNS", "SIGNA"}) {
    SaveRecordList(Path("SRC.TMP"), {{11, 0, 0, 0}, {10, 2, 1, 0}});
    int32_t n = 0;
    bool error = false;
    ElementsToZei(Path("SRC.TMP"), Path(name), n, error);
  }
  fs::copy_file(Path("SIGNS01.ZEI"), Path("SIGNS02.ZEI"));
  fs::copy_file(Path("SIGNS01.ZEI"), Path("SIGNS03.ZEI"));
  SaveRecordList(Path("TARGET.TMP"), {});
  testing::UseScriptedInput({});
  TypeIntoDialog("SIGNS01.ZEI");
  ZeiProjectImport(Path("TARGET.TMP"));
  const std::vector<TElementRec> got = LoadRecordList(Path("TARGET.TMP"));
  // Each block: 12 header records, the path and the end record. Every file
  // of a group gives its move and line: "S" 3 x 2, "A" 2 records.
  ASSERT_EQ(got.size(), 19u + 15u);
  const size_t starts[2] = {0, 19};
  const int32_t counts[2] = {19, 15};
  for (int b = 0; b < 2; ++b) {
    const TElementRec* r = got.data() + starts[b];
    EXPECT_EQ(int(r[0].Op), 1);
    EXPECT_EQ(ElementRecRawZ(r[0]), counts[b]);
    EXPECT_EQ(int(r[3].Op), 7);
    EXPECT_FLOAT_EQ(float(r[3].X), float(b));
    EXPECT_EQ(ElementRecRawZ(r[3]), b);
    EXPECT_FLOAT_EQ(float(r[11].Z), float(b + 1));  // the changer station
    EXPECT_FLOAT_EQ(float(r[1].X), 2.0f);           // highest corner
    EXPECT_FLOAT_EQ(float(r[1].Y), 1.0f);
    EXPECT_EQ(int(r[counts[b] - 1].Op), 9);
  }
}

TEST_F(ZeiFilesTest, AProjectNameWithoutTheLetterPatternIsRefused) {
  SaveRecordList(Path("SRC.TMP"), {{11, 0, 0, 0}, {10, 2, 1, 0}});
  int32_t n = 0;
  bool error = false;
  ElementsToZei(Path("SRC.TMP"), Path("SIGNQ"), n, error);
  SaveRecordList(Path("TARGET.TMP"), {});
  // The box is answered the moment it shows.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  TypeIntoDialog("SIGNQ01.ZEI");
  const uint32_t before = LastMessageBox().shownCount;
  ZeiProjectImport(Path("TARGET.TMP"));
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, GetText(3, -39));
  EXPECT_TRUE(LoadRecordList(Path("TARGET.TMP")).empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
