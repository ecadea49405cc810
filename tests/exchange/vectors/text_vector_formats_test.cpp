/*
 * Checks that element records survive the trip to .mcr macros and ASCII vector lines and back, and
 * how the readers treat odd input. An export test puts records into src.TMP, runs the writer and
 * compares the text line by line; an import test hands text or an exported file to the reader and
 * looks at the records left in target.TMP. The fixture pins the current layer and the arc
 * tolerance, because both are shared state outside the files, and the last test feeds the line
 * reader directly from a string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/vectors/ascii_vectors.h"
#include "exchange/vectors/cadd_macro.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

// Splits at CR LF only. Text behind the last CR LF is not returned but fails the size check, so an
// export that forgets its final line end is noticed even if the lines match.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return out;
}

// Op, X and Y are compared, Z is not. With the default tolerance of 0 the coordinates must match
// exactly. The size check leaves only this helper, so the calling test goes on after a wrong
// count.
void ExpectRecords(const Records& got, const Records& want, float tolerance = 0) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(int(got[i].Op), int(want[i].Op)) << i;
    EXPECT_NEAR(got[i].X, want[i].X, tolerance) << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, tolerance) << i;
  }
}

// CurrentLayer and ArcStepFactor are globals that outlive a test, so they are saved here and put
// back before the base class tears down.
class TextVectorTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    savedLayer_ = CurrentLayer;
    savedSteps_ = ArcStepFactor;
    CurrentLayer = 0;
    SetArcTolerance(0);
  }
  void TearDown() override {
    CurrentLayer = savedLayer_;
    ArcStepFactor = savedSteps_;
    SilentProgramFolder::TearDown();
  }
  // The whole section is read first and written back, so only the four bytes from offset 27 change
  // and the other settings keep their values.
  static void SetArcTolerance(float t) {
    std::vector<uint8_t> general(kSectionSizes[0]);
    ReadSection(0, general.data(), uint16_t(general.size()));
    std::memcpy(general.data() + 27, &t, sizeof t);
    WriteSection(0, general.data(), uint16_t(general.size()));
  }
  // The target is emptied on each call, so a test can import several texts in a row and see only
  // the records of the latest one.
  Records ImportMcr(const std::string& text) {
    WriteFile("in.mcr", text);
    PutRecords("target.TMP", {});
    ReadMcrFile("in.mcr", "target.TMP");
    return GetRecords("target.TMP");
  }
  int16_t savedLayer_ = 0;
  int16_t savedSteps_ = 0;
};

TEST_F(TextVectorTest, ShortNumbersDropUpToThreeTrailingZeros) {
  // The expected texts come from three decimals with the zeros at the end cut: 12.500 gives 12.5,
  // and 12.000 loses its point as well and gives 12.
  const std::pair<double, const char*> cases[] = {
      {12.0, "12"}, {12.5, "12.5"}, {12.34, "12.34"}, {-3.125, "-3.125"}, {0, "0"},
      {-1.25, "-1.25"}, {100000.5, "100000.500"},  // needs 10 characters: keeps its decimals
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(FormatShortNumber(v), want) << v;
}

TEST_F(TextVectorTest, MacroExportWritesOneLinePerSegmentAndLayerSwitches) {
  PutRecords("src.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 5.5f), {kOpLayer, 250, 0, 0},
                         {kOpLayer, 250, 0, 0}, {kOpLayer, 0, 0, 0}});
  // Each draw becomes an LI pair that repeats its start point, and the move itself gets no line.
  // Layer 250 comes out as 199, and the second switch to 250 writes nothing because that layer is
  // already set.
  ASSERT_TRUE(WriteMcrFile("out.mcr", "src.TMP"));
  const std::vector<std::string> want = {
      "UN,M;", "OD,--,RB,--,MO,OR,--,TS,J,L,!;", "YC,  0;", "LC, 15;", "LT,  0;", "LW,  0;",
      "LI, 0, 0;", "    10, 0;", "LI, 10, 0;", "    10, 5.5;", "YC,  199;", "YC,  0;",
      "PU;", "RB,++;", "OD,++;", "OR,--;", "TS,J,L,!;", "UN,M;"};
  EXPECT_EQ(Lines(ReadFile("out.mcr")), want);
}

TEST_F(TextVectorTest, MacroRoundTripMovesOnlyWhereALineLeavesThePreviousEnd) {
  PutRecords("src.TMP", {Move(5, 5), Draw(10, 5), Draw(10, 8), Move(20, 20), Draw(30, 20)});
  ASSERT_TRUE(WriteMcrFile("out.mcr", "src.TMP"));
  PutRecords("target.TMP", {});
  ReadMcrFile("out.mcr", "target.TMP");
  // The second LI starts at (10, 5), where the first one ended, so the import adds no move there.
  // The third starts at (20, 20), away from (10, 8), and gets one.
  ExpectRecords(GetRecords("target.TMP"),
                {Move(5, 5), Draw(10, 5), Draw(10, 8), Move(20, 20), Draw(30, 20)});
}

TEST_F(TextVectorTest, MacroTwoPointCircleAndThreePointArc) {
  ArcStepFactor = 4;  // 4 steps per radian: a full turn in round(8 pi) = 25 draws
  // The two points are the ends of a diameter: centre (10, 0), radius 10. The turn starts at the
  // second point, (20, 0).
  Records c = ImportMcr("C2, 0, 0;\r\n    20, 0;\r\n");
  ASSERT_EQ(c.size(), 26u);
  // The last draw has to land on the start itself: 25 steps of 0.25 reach only 6.25 of the 6.283
  // radians and would leave a gap of about 0.33.
  ExpectRecords({c.front(), c.back()}, {Move(20, 0), Draw(20, 0)}, 1e-4f);
  for (const TElementRec& r : c) EXPECT_NEAR(std::hypot(r.X - 10.0, r.Y), 10.0, 1e-4);
  // The second draw stands a quarter radian on.
  EXPECT_NEAR(c[1].X, 10 + 10 * std::cos(0.25), 1e-4);
  EXPECT_NEAR(c[1].Y, 10 * std::sin(0.25), 1e-4);

  // From (10, 0) through (0, 10) to (-10, 0): the upper half of the circle
  // about the origin, counter-clockwise (sweep pi: round(4 pi) = 13 steps).
  Records a = ImportMcr("A3, 10, 0;\r\n0, 10;\r\n-10, 0;\r\n");
  ASSERT_EQ(a.size(), 14u);
  EXPECT_EQ(a[0].Op, kOpMove);
  // The first point was raised by 0.001 because its Y equals the third's.
  EXPECT_NEAR(a[0].Y, 0.001, 1e-5);
  // The raised first point shifts the circle a little, hence the wider tolerance at the end of the
  // arc.
  EXPECT_NEAR(a.back().X, -10, 2e-3);
  EXPECT_NEAR(a.back().Y, 0, 2e-3);
  // A sweep the wrong way round would run through the lower half and give a Y near -10.
  for (const TElementRec& r : a) EXPECT_GE(testing::V(r.Y), -1e-3f);

  // No circle passes through three points on one line, so the command adds no record at all.
  EXPECT_TRUE(ImportMcr("A3, 0, 0;\r\n1, 1;\r\n2, 2;\r\n").empty()) << "collinear points";
  // Unknown commands change nothing; a missing value ends the reading
  // after its command.
  ExpectRecords(ImportMcr("XX, 1, 2;\r\nPO, 3, 4;\r\nLI, 7;\r\n\r\nPO, 9, 9;\r\n"),
                {Move(3, 4), Draw(3, 4), Move(7, 0), Draw(0, 0)});
}

TEST_F(TextVectorTest, AsciiExportAndImportRoundTrip) {
  PutRecords("src.TMP", {Move(1.5f, 2), Draw(4, -1.25f), {kOpLayer, 3, 0, 0}, {9, 1, 1, 1}});
  ASSERT_TRUE(WriteAsciiVectors("src.TMP", "out.txt"));
  // The record with op 9 has no line of its own in this format and is left out without stopping
  // the export.
  EXPECT_EQ(Lines(ReadFile("out.txt")),
            (std::vector<std::string>{"PA 1.5 2 0", "PE 4 -1.25 0", "BT 3 0 0"}));
  PutRecords("target.TMP", {});
  ReadAsciiVectors("out.txt", "target.TMP");
  const Records got = GetRecords("target.TMP");
  ExpectRecords(got, {Move(1.5f, 2), Draw(4, -1.25f), {kOpLayer, 3, 0, 0}});
}

TEST_F(TextVectorTest, AsciiToolNameOfTwelveCharactersIsOneLine) {
  // Packs a length byte and up to 11 characters into the 12 bytes of X, Y and Z, the way a text
  // record carries its piece of a name.
  auto piece = [](uint8_t op, const std::string& s) {
    TElementRec r{op, 0, 0, 0};
    uint8_t bytes[12] = {uint8_t(s.size())};
    std::memcpy(bytes + 1, s.data(), s.size());
    std::memcpy(&r.X, bytes, 12);
    return r;
  };
  // Ten characters in the first piece and two in the second make the twelve; the writer has to
  // join both records before it ends the line.
  PutRecords("src.TMP", {Move(0, 0), piece(152, "V-cutter 9"), piece(153, "0X")});
  ASSERT_TRUE(WriteAsciiVectors("src.TMP", "out.txt"));
  EXPECT_EQ(Lines(ReadFile("out.txt")), (std::vector<std::string>{"PA 0 0 0", "W3 V-cutter 90X"}));
}

TEST_F(TextVectorTest, AsciiImportSkipsUnknownLinesAndStopsAtAMissingValue) {
  WriteFile("in.txt",
            "PA 0 0 0\r\npe 5 5 0\r\nZZ 1 1 1\r\n  PE 1 2 0\r\nPE 2 3\r\nPE 9 9 0\r\n");
  PutRecords("target.TMP", {});
  // Silent mode goes off so that the message about the incomplete line can be counted.
  SilentMode = 0;
  // Lower-case "pe" and "ZZ" are passed over and leading blanks are allowed. "PE 2 3" lacks its
  // third value, which ends the reading with one message, so the valid line behind it is not taken
  // while the records before it stay.
  EXPECT_EQ(testing::CountMessageBoxes([] { ReadAsciiVectors("in.txt", "target.TMP"); }), 1u);
  EXPECT_EQ(LastMessageBox().text, ErrorText(28));
  ExpectRecords(GetRecords("target.TMP"), {Move(0, 0), Draw(1, 2)});

  // A line over 80 characters goes on as a line of its own.
  WriteFile("long.txt", "PA 1 1 0" + std::string(72, ' ') + "PE 2 2 0\n");
  PutRecords("target.TMP", {});
  // The first command has 8 characters and 72 blanks follow, exactly 80, so "PE 2 2 0" begins the
  // next piece.
  ReadAsciiVectors("long.txt", "target.TMP");
  ExpectRecords(GetRecords("target.TMP"), {Move(1, 1), Draw(2, 2)});
}

TEST_F(TextVectorTest, LineReaderTakesCrLfOnceAndDropsAnUnendedRest) {
  // CR LF, LF and a lone CR each end a line. The last run is 301 characters long: 255 come back as
  // a full line, and the remaining 46 have no line end and are dropped.
  std::istringstream in("a\r\nb\n\nc\rd" + std::string(300, 'x'));
  CrLfLineReader reader(in, 255);
  std::vector<std::string> got;
  for (std::string line; reader.Next(line);) got.push_back(line);
  // "\n\n": the second LF belongs to the first line end.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d" + std::string(254, 'x')}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
