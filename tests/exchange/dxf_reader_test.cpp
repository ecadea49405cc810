#include "exchange/dxf_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_records.h"
#include "foundation/texts.h"
#include "support/build_paths.h"
#include "support/arc_steps.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Records;

constexpr double kPi = 3.14159265358979323846;

std::string FixtureText(const std::string& name) {
  std::ifstream in(std::string(ZARN_FIXTURES) + "/dxf/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PutText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

// A DXF text from "code value" pairs written one per line as "code\nvalue".
std::string Dxf(const std::vector<std::pair<int, std::string>>& pairs) {
  std::string s;
  for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

struct ReadResult {
  uint8_t warnings = 0;
  uint8_t result = 255;
  DxfSkippedKinds skipped;
  Records records;
  std::vector<TTextLineRec> texts;
  std::vector<TLineTypeFileRec> lineTypes;
};

template <typename T>
std::vector<T> ReadRaw(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<T> v(bytes.size() / sizeof(T));
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
  return v;
}

ReadResult ReadText(const std::string& text) {
  PutText("in.dxf", text);
  ReadResult r;
  ReadDxfFile("in.dxf", "VekAR3.TMP", "VekAR2.TMP", r.warnings, r.result, "Linetype.TMP", &r.skipped);
  r.records = GetRecords("VekAR3.TMP");
  r.texts = ReadRaw<TTextLineRec>("VekAR2.TMP");
  r.lineTypes = ReadRaw<TLineTypeFileRec>("Linetype.TMP");
  return r;
}

int CountOp(const Records& records, uint8_t op) {
  int n = 0;
  for (const TElementRec& r : records) n += r.Op == op;
  return n;
}

bool HasRecord(const Records& records, uint8_t op, float x, float y, float z = NAN) {
  for (const TElementRec& r : records)
    if (r.Op == op && std::fabs(r.X - x) < 1e-3 && std::fabs(r.Y - y) < 1e-3 &&
        (std::isnan(z) || std::fabs(r.Z - z) < 1e-3))
      return true;
  return false;
}

int Skipped(const ReadResult& r, const std::string& kind) {
  for (const auto& [name, count] : r.skipped)
    if (name == kind) return count;
  return 0;
}

std::string ShortString(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The 12 name bytes of an op-152/153 record.
std::string NameBytes(const TElementRec& r) {
  uint8_t b[12];
  std::memcpy(b, &r.X, 12);
  return std::string(reinterpret_cast<const char*>(b + 1), std::min<size_t>(b[0], 11));
}

// An entity list of the ENTITIES section, and blocks before it.
std::string Drawing(const std::string& blocks, const std::string& entities) {
  return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
         "0\nENDSEC\n0\nEOF\n";
}

std::string Line(float x1, float y1, float x2, float y2, const std::string& layer = "0") {
  return Dxf({{0, "LINE"}, {8, layer}, {10, std::to_string(x1)}, {20, std::to_string(y1)},
              {11, std::to_string(x2)}, {21, std::to_string(y2)}});
}

std::string Insert(const std::string& block, float x = 0, float y = 0, const std::string& more = "") {
  return Dxf({{0, "INSERT"}, {8, "0"}, {2, block}, {10, std::to_string(x)}, {20, std::to_string(y)}}) + more;
}

// Version warnings stay quiet except where a test counts them.
class DxfReaderTest : public testing::SilentProgramFolder {};

// Files of every version ezdxf writes, from R12 to R2018: each kind the reader
// takes lands where it should, and the kinds it does not take are counted.
TEST_F(DxfReaderTest, ReadsEzdxfFilesOfEveryVersion) {
  for (const char* version : {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"}) {
    SCOPED_TRACE(version);
    const std::string text = FixtureText(std::string("entities_") + version + ".dxf");
    ASSERT_FALSE(text.empty());
    const ReadResult r = ReadText(text);
    const bool modern = std::string(version) != "R12";
    EXPECT_EQ(r.result, kDxfDone);
    EXPECT_EQ(r.warnings, kDxf3DEntities);  // the SOLID, nothing unknown
    // LINE on layer PARTS.
    EXPECT_TRUE(HasRecord(r.records, kOpMove, 0, 0));
    EXPECT_TRUE(HasRecord(r.records, kOpDraw, 10, 0));
    // CIRCLE: a move to its rightmost point and a full clockwise arc.
    EXPECT_TRUE(HasRecord(r.records, kOpMove, 25, 0));
    EXPECT_TRUE(HasRecord(r.records, 13, 5, 0, float(-2 * kPi)));
    // ARC 0 to 90 degrees about (40, 0).
    EXPECT_TRUE(HasRecord(r.records, kOpMove, 45, 0));
    EXPECT_TRUE(HasRecord(r.records, 13, 5, 0, float(kPi / 2)));
    // SOLID corners in the order 1, 2, 4, 3.
    EXPECT_TRUE(HasRecord(r.records, kOpDraw, 70, 10));
    // The closed polyline: its bulge-1 side a half circle of radius 5 from
    // (10, 30) back round to (10, 20), its closing side back to vertex 1.
    EXPECT_TRUE(HasRecord(r.records, 13, 5, float(kPi * 1.5), float(kPi)));
    EXPECT_TRUE(HasRecord(r.records, kOpMove, 0, 30));
    EXPECT_TRUE(HasRecord(r.records, kOpDraw, 0, 20));
    // The block, inserted at (100, 0) turned by 90 degrees about its base (1, 1).
    EXPECT_TRUE(HasRecord(r.records, kOpMove, 100, 0));
    EXPECT_TRUE(HasRecord(r.records, kOpDraw, 100, 2));
    EXPECT_TRUE(HasRecord(r.records, kOpMove, 100.5f, 0));
    // The compact polyline: read with its bulge.
    EXPECT_EQ(HasRecord(r.records, kOpMove, 10, 40), modern);
    EXPECT_EQ(CountOp(r.records, 13), modern ? 5 : 4);
    // The layer switch of PARTS with its name.
    EXPECT_GE(CountOp(r.records, kOpLayer), 2);
    // The text with its style's font.
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(ShortString(r.texts[0].Text), "Zarn");
    EXPECT_FLOAT_EQ(r.texts[0].X, 80);
    EXPECT_FLOAT_EQ(r.texts[0].Height, 2.5f);
    EXPECT_EQ(ShortString(r.texts[0].FontFile), FontFileName("NOTES").substr(0, 12));
    // What is not read is counted by kind.
    for (const char* kind : {"SPLINE", "ELLIPSE", "MTEXT", "HATCH"}) EXPECT_EQ(Skipped(r, kind), modern ? 1 : 0) << kind;
  }
}

TEST_F(DxfReaderTest, LineEndsOfEveryKindReadTheSame) {
  const std::string lf = FixtureText("entities_R2000.dxf");
  ASSERT_EQ(lf.find('\r'), std::string::npos);
  std::string crlf, cr;
  for (char c : lf) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  const Records expected = ReadText(lf).records;
  ASSERT_GT(expected.size(), 30u);
  for (const std::string* text : {&crlf, &cr}) {
    const ReadResult r = ReadText(*text);
    EXPECT_EQ(r.result, kDxfDone);
    ASSERT_EQ(r.records.size(), expected.size());
    EXPECT_EQ(std::memcmp(r.records.data(), expected.data(), expected.size() * sizeof(TElementRec)), 0);
  }
}

TEST_F(DxfReaderTest, VersionWarningNamesR13AndStillReads) {
  const testing::ScopedShippedTexts texts;
  const std::string header = Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1012"}, {0, "ENDSEC"}});
  EXPECT_EQ(DxfVersionOfText(header), 1012);
  EXPECT_EQ(DxfVersionOfText(Dxf({{9, "$ACADVER"}, {1, "AC1009"}})), 1009);
  EXPECT_EQ(DxfVersionOfText(Dxf({{0, "SECTION"}})), 0);
  const std::string warning = DxfVersionWarningText(1012, "1012");
  EXPECT_EQ(warning.rfind("1012 Ver. 13 (R13 DXF)\r\n", 0), 0u);
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 6);
  EXPECT_EQ(DxfVersionWarningText(1014, "1014").rfind("1014 Ver. 14 (R14 DXF)", 0), 0u);

  SilentMode = 0;
  PutText("r13.dxf", header + Drawing("", Line(0, 0, 5, 0)));
  EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_EQ(CheckDxfVersion("r13.dxf"), 1012); }), 1u);
  PutText("r12.dxf", Dxf({{9, "$ACADVER"}, {1, "AC1009"}}));
  EXPECT_EQ(testing::CountMessageBoxes([] { CheckDxfVersion("r12.dxf"); }), 0u);
  ReadResult r;
  EXPECT_EQ(testing::CountMessageBoxes([&] { r = ReadText(header + Drawing("", Line(0, 0, 5, 0))); }), 1u);
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 5, 0));
}

// Damaged and hostile files: never a crash, always a clear result.
TEST_F(DxfReaderTest, FileCutAtEvery101stByteReadsSafely) {
  const std::string text = FixtureText("entities_R2018.dxf");
  for (size_t cut = 101; cut < text.size(); cut += 101) {
    const ReadResult r = ReadText(text.substr(0, cut));
    ASSERT_TRUE(r.result == kDxfDone || r.result == kDxfBadGroupCode) << cut;
    if (r.result == kDxfDone) {
      EXPECT_TRUE(r.warnings & kDxfNoEndOfFile) << cut;
    }
  }
}

TEST_F(DxfReaderTest, SelfInsertingBlockIsLeftOutWithAWarning) {
  const std::string block = Dxf({{0, "BLOCK"}, {2, "LOOP"}, {10, "0"}, {20, "0"}}) + Line(0, 0, 1, 0) +
                            Insert("LOOP", 5, 5) + Dxf({{0, "ENDBLK"}});
  const ReadResult r = ReadText(Drawing(block, Insert("LOOP", 10, 0)));
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_TRUE(r.warnings & kDxfSelfInsert);
  EXPECT_EQ(CountOp(r.records, kOpDraw), 1);
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 11, 0));
}

TEST_F(DxfReaderTest, NestedInsertsAreFlattenedAndCapped) {
  // A chain 100 deep: block k inserts block k-1 shifted by 1 and adds a line.
  std::string chain = Dxf({{0, "BLOCK"}, {2, "B0"}}) + Line(0, 0, 1, 0) + Dxf({{0, "ENDBLK"}});
  for (int k = 1; k < 100; ++k)
    chain += Dxf({{0, "BLOCK"}, {2, "B" + std::to_string(k)}}) + Insert("B" + std::to_string(k - 1), 0, 1) +
             Line(0, 0, 1, 0) + Dxf({{0, "ENDBLK"}});
  ReadResult r = ReadText(Drawing(chain, Insert("B99")));
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_EQ(r.warnings & kDxfExpansionCut, 0);
  EXPECT_EQ(CountOp(r.records, kOpDraw), 100);
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 1, 99));

  // Doubling at every level would make 2^100 copies: cut at the cap.
  std::string doubling = Dxf({{0, "BLOCK"}, {2, "D0"}}) + Line(0, 0, 1, 0) + Dxf({{0, "ENDBLK"}});
  for (int k = 1; k < 100; ++k)
    doubling += Dxf({{0, "BLOCK"}, {2, "D" + std::to_string(k)}}) + Insert("D" + std::to_string(k - 1), 0, 0) +
                Insert("D" + std::to_string(k - 1), 0, 1) + Dxf({{0, "ENDBLK"}});
  r = ReadText(Drawing(doubling, Insert("D99")));
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_TRUE(r.warnings & kDxfExpansionCut);
  EXPECT_LE(CountOp(r.records, kOpDraw), kDxfMaxBlockEntities);
}

// Circles count in the caps as the points they expand to. With 159 points
// per radian for radii summing above 500, a circle of radius 1000 (or of
// radius 1 inserted at scale 1000) is a move and 999 points: 2^14 of them
// would be 16.4 million records, past the caps (a million for one
// insertion, 4 million in all), and are refused before anything is copied;
// 2^9 of them (half a million records) are written.
TEST_F(DxfReaderTest, CirclesCountThePointsTheyExpandToInTheCaps) {
  const testing::ArcStepsFor steps(8, 1, 80);
  auto levels = [](const std::string& radius) {
    std::string s = Dxf({{0, "BLOCK"}, {2, "C0"}}) +
                    Dxf({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, radius}}) + Dxf({{0, "ENDBLK"}});
    for (int k = 1; k <= 14; ++k)
      s += Dxf({{0, "BLOCK"}, {2, "C" + std::to_string(k)}}) + Insert("C" + std::to_string(k - 1), 0, 0) +
           Insert("C" + std::to_string(k - 1), 0, 1) + Dxf({{0, "ENDBLK"}});
    return s;
  };
  const std::string large = levels("1000"), small = levels("1");
  const std::string scaled = Dxf({{41, "1000"}, {42, "1000"}});
  struct Case {
    std::string what, text;
    bool cut;
    int circles;
  } cases[] = {
      {"2^14 circles of radius 1000", Drawing(large, Insert("C14") + Line(5, 5, 6, 6)), true, 0},
      {"2^14 circles of radius 1 at scale 1000", Drawing(small, Insert("C14", 0, 0, scaled) + Line(5, 5, 6, 6)),
       true, 0},
      {"2^9 circles of radius 1000", Drawing(large, Insert("C9") + Line(5, 5, 6, 6)), false, 512},
      // Radius 1 wants 2 points per radian: a move and 13 points a circle.
      {"2^14 circles of radius 1", Drawing(small, Insert("C14") + Line(5, 5, 6, 6)), false, 16384},
  };
  for (const Case& c : cases) {
    const ReadResult r = ReadText(c.text);
    EXPECT_EQ(r.result, kDxfDone) << c.what;
    EXPECT_EQ(bool(r.warnings & kDxfExpansionCut), c.cut) << c.what;
    EXPECT_EQ(CountOp(r.records, 13) + CountOp(r.records, 21), c.circles) << c.what;
    EXPECT_TRUE(HasRecord(r.records, kOpDraw, 6, 6)) << c.what;
  }
}

TEST_F(DxfReaderTest, BlocksAreFoundWhereverTheSectionDefinesThem) {
  // OUTER inserts INNER, which the section defines only after it.
  const std::string blocks =
      Dxf({{0, "BLOCK"}, {2, "OUTER"}, {10, "0"}, {20, "0"}}) + Insert("INNER", 10, 0) +
      Line(0, 0, 0, 1) + Dxf({{0, "ENDBLK"}}) +
      Dxf({{0, "BLOCK"}, {2, "INNER"}, {10, "0"}, {20, "0"}}) + Line(0, 0, 1, 0) +
      Dxf({{0, "ENDBLK"}});
  ReadResult r = ReadText(Drawing(blocks, Insert("OUTER", 0, 5)));
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_EQ(r.warnings & (kDxfUnknownBlock | kDxfSelfInsert | kDxfExpansionCut), 0);
  EXPECT_EQ(CountOp(r.records, kOpDraw), 2);
  EXPECT_TRUE(HasRecord(r.records, kOpMove, 10, 5));  // INNER's line, placed twice over
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 11, 5));
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 0, 6));   // OUTER's own line

  // A name no block has: left out, and the warning says so.
  r = ReadText(Drawing(blocks, Insert("NOWHERE", 0, 0) + Line(0, 0, 2, 0)));
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_TRUE(r.warnings & kDxfUnknownBlock);
  EXPECT_EQ(CountOp(r.records, kOpDraw), 1);
  // So is one inside a block.
  const std::string lost = Dxf({{0, "BLOCK"}, {2, "LOST"}}) + Insert("GONE") + Line(0, 0, 3, 0) +
                           Dxf({{0, "ENDBLK"}});
  r = ReadText(Drawing(lost, Insert("LOST")));
  EXPECT_TRUE(r.warnings & kDxfUnknownBlock);
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 3, 0));
}

TEST_F(DxfReaderTest, AnExpansionPastTheCapsIsRefusedBeforeAnythingIsCopied) {
  // 24 levels, each inserting the one below twice: 2^24 lines, more than
  // the caps allow. Nothing of it is written; the line beside it is.
  std::string levels = Dxf({{0, "BLOCK"}, {2, "L0"}}) + Line(0, 0, 1, 0) + Dxf({{0, "ENDBLK"}});
  for (int k = 1; k <= 24; ++k)
    levels += Dxf({{0, "BLOCK"}, {2, "L" + std::to_string(k)}}) + Insert("L" + std::to_string(k - 1), 0, 0) +
              Insert("L" + std::to_string(k - 1), 0, 1) + Dxf({{0, "ENDBLK"}});
  ReadResult r = ReadText(Drawing(levels, Insert("L24") + Line(5, 5, 6, 6)));
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_TRUE(r.warnings & kDxfExpansionCut);
  EXPECT_EQ(CountOp(r.records, kOpDraw), 1);
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 6, 6));
  // Ten levels make 1024 lines, all written.
  r = ReadText(Drawing(levels, Insert("L10")));
  EXPECT_EQ(r.warnings & kDxfExpansionCut, 0);
  EXPECT_EQ(CountOp(r.records, kOpDraw), 1024);
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 1, 10));
  // Two blocks inserting each other: each insertion writes its own line
  // and the circle is left out with the self-insertion warning.
  const std::string circle = Dxf({{0, "BLOCK"}, {2, "A"}}) + Line(0, 0, 1, 0) + Insert("B", 0, 1) +
                             Dxf({{0, "ENDBLK"}}) + Dxf({{0, "BLOCK"}, {2, "B"}}) +
                             Line(0, 0, 2, 0) + Insert("A", 0, 1) + Dxf({{0, "ENDBLK"}});
  r = ReadText(Drawing(circle, Insert("A")));
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_TRUE(r.warnings & kDxfSelfInsert);
  EXPECT_EQ(CountOp(r.records, kOpDraw), 2);
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 1, 0));
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 2, 1));
}

TEST_F(DxfReaderTest, EntitiesWhoseGeometryOverflowsAreSkippedAndCounted) {
  const std::string outOfRange = GetText(4467, -40);
  // A bulge of 10^30 between points at 10^308 (read as the float range).
  const std::string bulging = Dxf({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"},
                                   {10, "1e308"}, {20, "1e308"}, {42, "1e30"},
                                   {10, "-1e308"}, {20, "1e308"}});
  // A circle reaching past the float range.
  const std::string wide = Dxf({{0, "CIRCLE"}, {8, "0"}, {10, "3e38"}, {20, "0"}, {40, "3e38"}});
  // A block line at 10^30, inserted ten billion times larger.
  const std::string far = Dxf({{0, "BLOCK"}, {2, "FAR"}}) + Line(1e30f, 0, 1e30f, 1) +
                          Dxf({{0, "ENDBLK"}});
  const ReadResult r = ReadText(Drawing(
      far, bulging + wide + Insert("FAR", 0, 0, Dxf({{41, "1e10"}, {42, "1e10"}})) + Line(0, 0, 4, 0)));
  EXPECT_EQ(r.result, kDxfDone);
  for (const TElementRec& rec : r.records)
    EXPECT_TRUE(std::isfinite(rec.X) && std::isfinite(rec.Y) && std::isfinite(rec.Z)) << int(rec.Op);
  EXPECT_EQ(Skipped(r, "LWPOLYLINE " + outOfRange), 1);
  EXPECT_EQ(Skipped(r, "CIRCLE " + outOfRange), 1);
  EXPECT_EQ(Skipped(r, "LINE " + outOfRange), 1);
  EXPECT_EQ(CountOp(r.records, kOpDraw), 1);
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 4, 0));
}

TEST_F(DxfReaderTest, BadNumbersReadZeroAndABadGroupCodeStops) {
  ReadResult r = ReadText(Drawing("", Dxf({{0, "LINE"}, {10, "abc"}, {20, "2"}, {11, "1e999"}, {21, "4x"}})));
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_TRUE(HasRecord(r.records, kOpMove, 0, 2));
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 0, 0));
  r = ReadText("0\nSECTION\nX1\nENTITIES\n");
  EXPECT_EQ(r.result, kDxfBadGroupCode);
  r = ReadText("");
  EXPECT_EQ(r.result, kDxfDone);
  ReadDxfFile("missing.dxf", "a.tmp", "b.tmp", r.warnings, r.result, "c.tmp");
  EXPECT_EQ(r.result, kDxfCannotRead);
}

// The file dialog hands on the extension in capitals; a file written with
// small letters is still the one read.
TEST_F(DxfReaderTest, AFileIsFoundUnderItsNameInAnyCase) {
  PutText("lower.dxf", Dxf({{9, "$ACADVER"}, {1, "AC1009"}}) + Drawing("", Line(0, 0, 5, 0)));
  ReadResult r;
  ReadDxfFile("lower.DXF", "VekAR3.TMP", "VekAR2.TMP", r.warnings, r.result, "Linetype.TMP");
  EXPECT_EQ(r.result, kDxfDone);
  EXPECT_TRUE(HasRecord(GetRecords("VekAR3.TMP"), kOpDraw, 5, 0));
  EXPECT_EQ(CheckDxfVersion("LOWER.DXF"), 1009);
}

TEST_F(DxfReaderTest, LayerNamesAndPlacedEntities) {
  const testing::ScopedShippedTexts texts;
  const std::string tables = Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                                  {0, "LAYER"}, {2, "0"}, {0, "LAYER"}, {2, "CONTOURS"}, {0, "ENDTAB"},
                                  {0, "ENDSEC"}});
  const std::string block = Dxf({{0, "BLOCK"}, {2, "RING"}, {10, "0"}, {20, "0"}, {0, "CIRCLE"}, {8, "0"},
                                 {10, "0"}, {20, "0"}, {40, "3"}, {0, "POINT"}, {8, "0"}, {10, "1"},
                                 {20, "0"}, {0, "ENDBLK"}});
  const std::string entities =
      Line(0, 0, 4, 0, "CONTOURS") + Insert("RING", 10, 0, Dxf({{41, "2"}, {42, "1"}})) +
      Insert("RING", 20, 0, Dxf({{50, "90"}, {66, "1"}, {0, "ATTRIB"}, {1, "x"}, {0, "SEQEND"}})) +
      Dxf({{0, "LINE"}, {8, "0"}, {67, "1"}, {10, "7"}, {20, "7"}, {11, "8"}, {21, "8"}}) +
      Dxf({{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "2"}, {1, "Hi"}, {72, "1"}, {11, "5"}, {21, "6"}});
  const ReadResult r = ReadText(tables + Drawing(block, entities));
  EXPECT_EQ(r.result, kDxfDone);
  // Layer CONTOURS (index 1): the name padded to 10, an empty second piece.
  size_t at = 0;
  while (at < r.records.size() && !(r.records[at].Op == kOpLayer && r.records[at].X == 1)) ++at;
  ASSERT_LT(at + 2, r.records.size());
  EXPECT_EQ(r.records[at + 1].Op, 152);
  EXPECT_EQ(NameBytes(r.records[at + 1]), std::string("CONTOURS  ") + '\0');
  EXPECT_EQ(r.records[at + 2].Op, 153);
  EXPECT_EQ(NameBytes(r.records[at + 2]), std::string(1, '\0'));
  // ScaleX 2: the circle becomes an ellipse with radii 6 and 3.
  EXPECT_TRUE(HasRecord(r.records, kOpMove, 16, 0));
  EXPECT_TRUE(HasRecord(r.records, 20, 6, 3));
  // Turned by 90 degrees: the point goes to (20, 1); the block once despite its ATTRIB and SEQEND.
  EXPECT_TRUE(HasRecord(r.records, kOpDraw, 20, 1));
  EXPECT_EQ(CountOp(r.records, 20) + CountOp(r.records, 13), 2);
  // Paper space is left out and counted.
  EXPECT_FALSE(HasRecord(r.records, kOpDraw, 8, 8));
  EXPECT_EQ(Skipped(r, "paper space"), 1);
  // A centred text takes its place from its alignment point.
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts[0].Alignment, 90);
  EXPECT_FLOAT_EQ(r.texts[0].X, 5);
  EXPECT_FLOAT_EQ(r.texts[0].Y, 6);
}

TEST_F(DxfReaderTest, TextsAreTakenIntoTheProgramsCodePage) {
  auto text = [](const std::string& header, const std::string& value) {
    const ReadResult r = ReadText(header + Drawing("", Dxf({{0, "TEXT"}, {40, "1"}, {1, value}})));
    return r.texts.size() == 1 ? ShortString(r.texts[0].Text) : std::string("?none");
  };
  // Windows-1252 (no code page named): sharp s 0xDF becomes 0xE1.
  EXPECT_EQ(text("", "Ma\xDF"), "Ma\xE1");
  // DOS 850 is the program's own code page already.
  EXPECT_EQ(text(Dxf({{9, "$DWGCODEPAGE"}, {3, "dos850"}}), "Ma\xE1"), "Ma\xE1");
  // From AC1021 on the text is UTF-8.
  EXPECT_EQ(text(Dxf({{9, "$ACADVER"}, {1, "AC1021"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}}), "Ma\xC3\x9F"),
            "Ma\xE1");
}

TEST_F(DxfReaderTest, LineTypeTableIsScaled) {
  const ReadResult r = ReadText(FixtureText("linetypes.dxf"));
  EXPECT_EQ(r.result, kDxfDone);
  ASSERT_GE(r.lineTypes.size(), 2u);
  const TLineTypeFileRec& dashed = r.lineTypes.back();
  EXPECT_EQ(dashed.ItemCount, 2);
  EXPECT_FLOAT_EQ(dashed.PatternLength, 15);
  EXPECT_FLOAT_EQ(dashed.Dashes[0], 10);
  EXPECT_FLOAT_EQ(dashed.Dashes[1], -5);
  EXPECT_TRUE(HasRecord(r.records, 22, float(r.lineTypes.size() - 1), 0));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
