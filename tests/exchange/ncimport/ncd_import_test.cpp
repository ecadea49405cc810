#include "exchange/ncimport/ncd_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "foundation/element_file_utils.h"
#include "support/corpora.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Records;

class NcdImportTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    savedHighest_ = HighestLayer;
    savedCurrent_ = CurrentLayer;
    HighestLayer = 15;
    CurrentLayer = 0;
  }
  void TearDown() override {
    HighestLayer = savedHighest_;
    CurrentLayer = savedCurrent_;
    SilentProgramFolder::TearDown();
  }
  static Records Layer(int16_t n) {
    std::string name;
    LayerFileName(n, name);
    return GetRecords(name);
  }
  int16_t savedHighest_ = 0, savedCurrent_ = 0;
};

// The holes of a record list as "x,y" pairs (a move and a zero-length draw
// each), layer switches as "L<n>".
std::string Holes(const Records& r) {
  std::string s;
  for (size_t i = 0; i < r.size(); ++i) {
    char piece[64];
    if (r[i].Op == kOpLayer) {
      std::snprintf(piece, sizeof piece, "L%g ", double(r[i].X));
    } else if (r[i].Op == kOpMove && i + 1 < r.size() && r[i + 1].Op == kOpDraw &&
               r[i + 1].X == r[i].X && r[i + 1].Y == r[i].Y) {
      std::snprintf(piece, sizeof piece, "%g,%g ", double(r[i].X), double(r[i].Y));
      ++i;
    } else {
      std::snprintf(piece, sizeof piece, "?%d ", int(r[i].Op));
    }
    s += piece;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

TEST_F(NcdImportTest, FixedDigitCoordinatesWithSignAndDecimalPoint) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"012", 12},     {"0125", 12.5},     {"0034", 3.4},    {"0125000", 12.5},
      {"00345", 3.45}, {"01250009", 12.5},  // beyond the seventh digit ignored
      {"-0125000", -12.5}, {"+012", 12}, {"12.5", 12.5}, {"-0.75", -0.75},
      {"", 0},         {"1.2.3", 0},
  };
  for (const Case& c : cases) {
    size_t end = 0;
    EXPECT_NEAR(NcdFixedDigitValue("X" + c.text, 1, end), c.value, 1e-9) << c.text;
  }
}

TEST_F(NcdImportTest, FirstReaderPutsHolesOnTheLayersOfTheToolsAfterTheHeader) {
  WriteFile("a.ncd",
            "M48\nT2\n%\nX012Y034\nT4\nX-012Y034\n\n   X0125000Y0034500\nT60\nX001Y001\nT1\nX002\n");
  ASSERT_TRUE(ReadNcdGerber("a.ncd"));
  // T2 before "%" changes nothing: the first hole is on layer 0.
  EXPECT_EQ(Holes(Layer(0)), "12,34 2,0");
  // T4 puts the following holes on layer 3; the sign is honoured; the empty
  // line adds nothing.
  EXPECT_EQ(Holes(Layer(3)), "-12,34 12.5,3.45");
  // T60 with HighestLayer 15: layer 15.
  EXPECT_EQ(Holes(Layer(15)), "1,1");
}

TEST_F(NcdImportTest, SecondReaderTakesTheUnitOfItsHeaderAndKeepsXAndYFromLineToLine) {
  struct Case {
    std::string file;
    std::string holes;
  } cases[] = {
      {"METRIC\n%\nX2500Y500\n", "2.5,0.5"},
      {"METRIC\n%\nX12500Y3000\n", "12.5,3"},
      {"INCH\n%\nX12500\nY5000\n", "31.75,0 31.75,12.7"},
      // A decimal point: a value in the file's unit.
      {"INCH\n%\nX2.5\n", "63.5,0"},
      {"METRIC\n%\nX2.5Y-1.25\n", "2.5,-1.25"},
      // Tools after the header switch layers; T0 adds none; before "%" none.
      {"M48\nT1C0.8\n%\nT3\nX1000Y1000\nT0\nX2000\n", "L2 1,1 2,1"},
      // The default unit is thousandths of a millimetre; empty lines add nothing.
      {"%\nX1000Y2000\n\nY3000\n", "1,2 1,3"},
  };
  for (const Case& c : cases) {
    WriteFile("b.ncd", c.file);
    testing::PutRecords("target.TMP", {});
    ASSERT_TRUE(ReadNcdExcellon("b.ncd", "target.TMP"));
    EXPECT_EQ(Holes(GetRecords("target.TMP")), c.holes) << c.file;
  }
}

TEST_F(NcdImportTest, DamagedDrillFilesNeverCrashAndKeepTheHolesBeforeTheDamage) {
  struct Case {
    std::string tail;
  } cases[] = {
      {"X"},                                  // truncated word
      {"X12a3Y\x01\xff"},                     // garbage
      {"X99999999999999999999Y1"},            // too large for an integer
      {"T99999999999999"},                    // huge tool number
      {"X" + std::string(10000, '7')},        // overlong line
      {std::string("Y\0\0", 3)},
  };
  for (const Case& c : cases) {
    WriteFile("d.ncd", "METRIC\n%\nX1000Y1000\n" + c.tail);
    testing::PutRecords("target.TMP", {});
    ASSERT_TRUE(ReadNcdExcellon("d.ncd", "target.TMP"));
    const Records r = GetRecords("target.TMP");
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(Holes(Records(r.begin(), r.begin() + 2)), "1,1");
    for (const TElementRec& q : r) EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y));
    WriteFile("d.ncd", "%\nX001Y001\n" + c.tail);
    ASSERT_TRUE(ReadNcdGerber("d.ncd"));
  }
  EXPECT_FALSE(ReadNcdExcellon("missing.ncd", "target.TMP"));
}


// gerbv's example drill files (fetched by scripts/bootstrap): every one
// reads through both readers; ekf2/drill1.exc, worked through by hand
// (no INCH line: thousandths of a millimetre; T7 is layer 6, tools above
// 16 go to layer 15), gives exactly its holes.
TEST_F(NcdImportTest, GerbvExampleDrillFilesImport) {
  namespace fs = std::filesystem;
  const fs::path examples = fs::path(ZARN_CORPORA) / "gerbv/usr/share/doc/gerbv/examples";
  if (!fs::is_directory(examples)) GTEST_SKIP() << "no gerbv examples in " << examples;
  int files = 0, withHoles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(examples)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = char(std::tolower(uint8_t(ch)));
    if (ext != ".exc" && ext != ".drl" && ext != ".cnc" && ext != ".ncd") continue;
    ++files;
    testing::PutRecords("target.TMP", {});
    ASSERT_TRUE(ReadNcdExcellon(entry.path().string(), "target.TMP")) << entry.path();
    const Records r = GetRecords("target.TMP");
    if (!r.empty()) ++withHoles;  // one of them is a packed binary file
    for (const TElementRec& q : r) EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y)) << entry.path();
    ASSERT_TRUE(ReadNcdGerber(entry.path().string())) << entry.path();
  }
  EXPECT_GE(files, 8);
  EXPECT_GE(withHoles, files - 1);

  testing::PutRecords("target.TMP", {});
  ASSERT_TRUE(ReadNcdExcellon((examples / "ekf2/drill1.exc").string(), "target.TMP"));
  EXPECT_EQ(Holes(GetRecords("target.TMP")),
            "L6 23.268,17.868 23.268,12.368 L7 17.339,14.709 L13 26.4,13.4 L8 51.203,13.4 "
            "L6 23.268,17.868 23.268,12.368 L15 39.4,45.219 23.589,45.219 "
            "L15 66.496,41.024 53.465,25.236 42.75,41.4 L15 16.705,35.087 16.705,30.583 "
            "L15 76.614,21.024 74.252,21.024");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
