/*
 * Checks the import at three depths. The line type tests read a file with ReadDxfFile, copy its
 * records to VekAR1.TMP and let ApplyLineTypes cut them there, with Walk() turning the result into
 * a short string. The layer and text test runs the whole of ImportDxfFile and looks at the layer
 * files and the text line file. The report test only builds the message from warning bits and
 * skipped kinds.
 */
#include "exchange/dxf_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "support/build_paths.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::Records;

std::string FixturePath(const std::string& name) { return std::string(ZARN_FIXTURES) + "/dxf/" + name; }

class DxfImportTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    // Both layer globals outlive the test. They are set to fixed values here and put back in
    // TearDown.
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

  // The reader's element records expanded into VekAR1.TMP, as the import has them.
  void ReadForLineTypes(const std::string& path) {
    uint8_t warnings = 0, result = 255;
    ReadDxfFile(path, "VekAR3.TMP", "VekAR2.TMP", warnings, result, "Linetype.TMP");
    // A failed ASSERT leaves only this helper, not the calling test, and VekAR1.TMP is then not
    // renewed.
    ASSERT_EQ(result, kDxfDone);
    std::filesystem::copy_file("VekAR3.TMP", "VekAR1.TMP", std::filesystem::copy_options::overwrite_existing);
  }

  int16_t savedHighest_ = 0, savedCurrent_ = 0;
};

// Moves and draws along the X axis as "M0 D10 ..." (X rounded to 0.001).
std::string Walk(const Records& records) {
  std::string s;
  for (const TElementRec& r : records) {
    if (r.Op != kOpMove && r.Op != kOpDraw) continue;
    char piece[40];
    // A point off the X axis gets 1e6 added to its X, so it can't pass for one on the axis:
    // Draw(10, 1) prints as "D1.00001e+06".
    std::snprintf(piece, sizeof piece, "%s%c%g", s.empty() ? "" : " ", r.Op == kOpMove ? 'M' : 'D',
                  std::round(double(r.X) * 1000) / 1000 + (std::fabs(r.Y) > 1e-4 ? 1e6 : 0));
    s += piece;
  }
  return s;
}

TEST_F(DxfImportTest, LineTypeCutsALineIntoDashesAndGaps) {
  // Pattern (5, -2.5) with $LTSCALE 2 on a 30 mm line, beside CONTINUOUS.
  ReadForLineTypes(FixturePath("linetypes.dxf"));
  ApplyLineTypes();
  EXPECT_FALSE(std::filesystem::exists("Linetype.TMP"));
  // Scaled by 2, the pattern is a dash of 10 and a gap of 5. The second gap ends exactly at 30, so
  // the walk closes with a move.
  EXPECT_EQ(Walk(GetRecords("VekAR1.TMP")), "M0 D10 M15 D25 M30");
}

TEST_F(DxfImportTest, WithOneLineTypeOrAPatternOfDotsLinesStaySolid) {
  // The line names DASHED, but as the only line type in the table it isn't applied.
  const std::string one =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n73\n2\n40\n7.5\n49\n5\n49\n-2.5\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n6\nDASHED\n10\n0\n20\n0\n11\n30\n21\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream("one.dxf", std::ios::binary) << one;
  ReadForLineTypes("one.dxf");
  ApplyLineTypes();
  EXPECT_EQ(Walk(GetRecords("VekAR1.TMP")), "M0 D30");

  // Dots only never advance along the line: drawn solid, not walked forever.
  std::string dots = one;
  dots.replace(dots.find("49\n5\n49\n-2.5"), 12, "49\n0\n49\n0.0");
  // A second line type is added so that the single-type case above can't be what keeps this line
  // solid.
  dots.replace(dots.find("0\nLTYPE\n2\nDASHED"), 16, "0\nLTYPE\n2\nCONT\n0\nLTYPE\n2\nDASHED");
  std::ofstream("dots.dxf", std::ios::binary | std::ios::trunc) << dots;
  ReadForLineTypes("dots.dxf");
  ApplyLineTypes();
  EXPECT_EQ(Walk(GetRecords("VekAR1.TMP")), "M0 D30");
}

TEST_F(DxfImportTest, ImportSendsLayersToLayerFilesAndTextsToTheTextLines) {
  ImportDxfFile(FixturePath("entities_R2000.dxf"), false);
  // Layer 0 of the file is layer 0; PARTS (after 0 and Defpoints) is layer 2.
  std::string layer0, layer1;
  LayerFileName(0, layer0);
  // Despite their names, layer1 and l1 stand for layer 2.
  LayerFileName(2, layer1);
  const Records l1 = GetRecords(layer1);
  ASSERT_GE(l1.size(), 2u);
  EXPECT_EQ(l1.front().Op, kOpMove);
  EXPECT_FLOAT_EQ(l1.back().X, 10);
  EXPECT_GT(GetRecords(layer0).size(), 50u);  // circles and arcs as points
  TDrawingHeaderRec header;
  ReadSignHeader(header);
  ASSERT_EQ(int(header.LineCount), 1);
  const std::vector<uint8_t> bytes = ReadFileBytes(kTextLineFileName);
  // Makes sure a full slot lies behind the header before memcpy reads it.
  ASSERT_GE(bytes.size(), size_t(kSignHeaderSize + kTextSlotSize));
  TTextLineRec line;
  std::memcpy(&line, bytes.data() + kSignHeaderSize, sizeof line);
  // The first byte of Text is the length, and the characters follow it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.Text + 1), line.Text[0]), "Zarn");
  EXPECT_FLOAT_EQ(line.FrameWidth, 1.0f);
}

TEST_F(DxfImportTest, ReportNamesEverySkippedKindAndTheMends) {
  EXPECT_EQ(DxfImportReport(0, {}), "");
  const std::string report =
      DxfImportReport(kDxfSelfInsert | kDxfExpansionCut, {{"SPLINE", 3}, {"HATCH", 1}});
  // Only names and counts are looked for here; the wording is compared below, once the shipped
  // texts are open.
  EXPECT_NE(report.find("SPLINE: 3"), std::string::npos);
  EXPECT_NE(report.find("HATCH: 1"), std::string::npos);
  // Five lines make four line breaks, as none follows the last line.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4);  // 2 warnings, heading, 2 kinds
  // Insertions of blocks the file does not define are named too, in the
  // shipped wording.
  std::filesystem::copy_file(std::filesystem::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName),
                             std::filesystem::copy_options::overwrite_existing);
  // Opened only after the shipped file has been copied to its place.
  OpenTextFile();
  EXPECT_EQ(DxfImportReport(kDxfUnknownBlock, {}), "Insertions of unknown blocks left out");
  CloseTextFile();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
