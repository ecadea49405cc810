#include "exchange/ncimport/din_iso_import.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Records;
constexpr double kPi = std::numbers::pi;

// Options bytes: 2D with relative, absolute or automatic centres.
constexpr uint8_t kFlatRelative = 2;
constexpr uint8_t kFlatAbsolute = 3;
constexpr uint8_t kFlatAutomatic = 1;
constexpr uint8_t k3DAbsolute = kDinIso3D | 3;

class DinIsoImportTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    testing::OpenShippedTexts();
    savedHighest_ = HighestLayer;
    savedCurrent_ = CurrentLayer;
    HighestLayer = 15;
    CurrentLayer = 0;
  }
  void TearDown() override {
    platform::UseHeadlessBackend(800, 600);
    ClearKeyQueue();
    HighestLayer = savedHighest_;
    CurrentLayer = savedCurrent_;
    SilentProgramFolder::TearDown();
  }

  Records Read(const std::string& program, uint8_t options, TDinIsoResult* result = nullptr) {
    WriteFile("prog.nc", program);
    Records records;
    const TDinIsoResult r = ReadDinIsoProgram("prog.nc", options, records);
    if (result) *result = r;
    return records;
  }

  // The message boxes of the import get these letters, one a box, handed
  // out only once the program waits for input (the reader's Esc polls
  // between lines see none of them).
  void AnswerBoxes(const std::string& letters) {
    std::deque<platform::Message> feed;
    testing::AppendTyped(feed, letters);
    testing::PacingRules rules = testing::Pacing(true, true);
    rules.waits = 400;
    testing::UseInput(std::make_unique<testing::PacedInput>(testing::AsSteps(std::move(feed)), rules));
  }

  int16_t savedHighest_ = 0, savedCurrent_ = 0;
};

void ExpectRecord(const TElementRec& r, uint8_t op, double x, double y, double z,
                  const std::string& what) {
  EXPECT_EQ(int(r.Op), int(op)) << what;
  EXPECT_NEAR(r.X, x, 1e-4) << what;
  EXPECT_NEAR(r.Y, y, 1e-4) << what;
  EXPECT_NEAR(r.Z, z, 1e-4) << what;
}

TEST_F(DinIsoImportTest, ArcsGiveRadiusStartAngleAndSweepAroundTheirCentre) {
  struct Case {
    uint8_t options;
    std::string program;
    bool written;
    double r, a0, sweep;
  } cases[] = {
      {kFlatRelative, "G0 X0 Y10 Z0\nG2 X10 Y0 I0 J-10\n", true, 10, kPi / 2, -kPi / 2},
      {kFlatRelative, "G0 X0 Y10 Z0\nG3 X10 Y0 I0 J-10\n", true, 10, kPi / 2, 3 * kPi / 2},
      {kFlatRelative, "G0 X10 Y0 Z0\nG2 X0 Y10 I-10 J0\n", true, 10, 0, -3 * kPi / 2},
      {kFlatRelative, "G0 X10 Y0 Z0\nG3 X0 Y10 I-10 J0\n", true, 10, 0, kPi / 2},
      {kFlatAbsolute, "G0 X0 Y10 Z0\nG2 X10 Y0 I0 J0\n", true, 10, kPi / 2, -kPi / 2},
      // A full circle turns once.
      {kFlatRelative, "G0 X0 Y10 Z0\nG3 X0 Y10 I0 J-10\n", true, 10, kPi / 2, 2 * kPi},
      // R arcs: the short way round, the centre left of the chord for G3.
      {kFlatRelative, "G0 X0 Y10 Z0\nG2 X10 Y0 R10\n", true, 10, kPi / 2, -kPi / 2},
      {kFlatRelative, "G0 X0 Y10 Z0\nG3 X10 Y0 R10\n", true, 10, kPi, kPi / 2},
      // A chord of 14.14 is longer than 2 |R|.
      {kFlatRelative, "G0 X0 Y10 Z0\nG2 X10 Y0 R5\n", false, 0, 0, 0},
      // The modes stay from line to line: the G3 goes on with the next line.
      {kFlatRelative, "G0 X0 Y10 Z0\nG3\nX10 Y0 I0 J-10\n", true, 10, kPi / 2, 3 * kPi / 2},
  };
  for (const Case& c : cases) {
    const Records r = Read(c.program, c.options);
    ASSERT_GE(r.size(), 1u) << c.program;
    ExpectRecord(r[0], kOpMove, r[0].X, r[0].Y, 0, c.program);
    if (!c.written) {
      EXPECT_EQ(r.size(), 1u) << c.program;
      continue;
    }
    ASSERT_EQ(r.size(), 2u) << c.program;
    ExpectRecord(r[1], 13, c.r, c.a0, c.sweep, c.program);
  }
}

TEST_F(DinIsoImportTest, InchProgramsScaleCoordinatesAndRadiiButNotAngles) {
  const Records r = Read("G0 X0 Y1 Z0\nG2 X1 Y0 I0 J-1\nG1 X2 Y0 Z0\n", kFlatRelative | kDinIsoInch);
  ASSERT_EQ(r.size(), 3u);
  ExpectRecord(r[0], kOpMove, 0, 25.4, 0, "rapid");
  ExpectRecord(r[1], 13, 25.4, kPi / 2, -kPi / 2, "arc");
  ExpectRecord(r[2], kOpDraw, 50.8, 0, 0, "line");
}

TEST_F(DinIsoImportTest, WordsCommentsAndModesOfALine) {
  struct Case {
    std::string program;
    Records expected;  // 3D, absolute centres
  } cases[] = {
      // No G word: linear mode; Z negated into a depth.
      {"X1 Y2 Z-3\n", {{kOpDraw3D, 1, 2, 3}}},
      // Nothing before X and Y have both been given; Z starts at 0.
      {"G0 X1\nG1 Y2\n", {{kOpDraw3D, 1, 2, 0}}},
      // The comment hides Z5; the Z of the line before holds.
      {"G0 X0 Y0 Z1\nG1 X10 Y20 (Z5)\n", {{kOpMove3D, 0, 0, -1}, {kOpDraw3D, 10, 20, -1}}},
      // "%" lines and lines without address letters do nothing.
      {"%\nN10 M3\nG1 X1 Y1 Z0\n", {{kOpDraw3D, 1, 1, 0}}},
      // G1 as the last word; G17, G90, G40 keep the mode.
      {"G0 X0 Y0 Z0 G1\nG17 G90 G40 X5\n", {{kOpDraw3D, 0, 0, 0}, {kOpDraw3D, 5, 0, 0}}},
      // G30 stops motions until the next G0-G3.
      {"G1 X1 Y1 Z0\nG30\nX5\nG1 X6\n", {{kOpDraw3D, 1, 1, 0}, {kOpDraw3D, 6, 1, 0}}},
      // A bare G at the end stops the motions; G98 ends the line.
      {"G1 X1 Y1 Z0\nX2 G\nX4\nG1 X3 G98 X9\n", {{kOpDraw3D, 1, 1, 0}, {kOpDraw3D, 3, 1, 0}}},
      // A repeated record is written once; commas are points.
      {"G1 X1,5 Y1 Z0\nG1 X1.5 Y1 Z0\n", {{kOpDraw3D, 1.5f, 1, 0}}},
  };
  for (const Case& c : cases) {
    const Records r = Read(c.program, k3DAbsolute);
    ASSERT_EQ(r.size(), c.expected.size()) << c.program;
    for (size_t i = 0; i < r.size(); ++i)
      ExpectRecord(r[i], c.expected[i].Op, c.expected[i].X, c.expected[i].Y, c.expected[i].Z, c.program);
  }
}

// A plasma or laser program has no Z anywhere: it starts at (0, 0, 0), its
// moves draw once X and Y are known, and its first arc starts at the origin
// (written as a move, or the arc would have no start). Lower-case words are
// the same words.
TEST_F(DinIsoImportTest, ProgramsWithoutZWordsDrawFromTheOriginInEitherCase) {
  const std::string program = "G2 X10 Y0 I5 J0\nG0 X20 Y0\nG1 X30 Y0 (Cut)\nG3 X30 Y0 I-5 J0\n";
  std::string lower = program;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  for (const std::string& text : {program, lower}) {
    const Records r = Read(text, kFlatRelative);
    ASSERT_EQ(r.size(), 5u) << text;
    ExpectRecord(r[0], kOpMove, 0, 0, 0, text);
    ExpectRecord(r[1], 13, 5, kPi, -kPi, text);
    ExpectRecord(r[2], kOpMove, 20, 0, 0, text);
    ExpectRecord(r[3], kOpDraw, 30, 0, 0, text);
    ExpectRecord(r[4], 13, 5, 0, 2 * kPi, text);
  }
  // Imported, the first arc runs from the origin over (5, 5) to (10, 0).
  WriteFile("prog.nc", "G2 X10 Y0 I5 J0\n");
  DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer);
  const Records got = GetRecords("Layer0.TMP");
  ASSERT_GE(got.size(), 3u);
  ExpectRecord(got[0], kOpMove3D, 0, 0, 0, "start");
  ExpectRecord(got.back(), kOpDraw3D, 10, 0, 0, "end");
  for (const TElementRec& q : got) {
    EXPECT_TRUE(q.X >= -1e-3f && q.X <= 10.001f && q.Y >= -1e-3f && q.Y <= 5.001f) << q.X << " " << q.Y;
  }
}

TEST_F(DinIsoImportTest, ToolWordsOpenToolBlocksWithTheFeedInMetresAndTheSpindleSpeed) {
  struct Case {
    std::string words;
    float feed, spindle;
    float station;
  } cases[] = {
      {"T2 F3000 S12000", 3.0f, 12000.0f, 2},
      {"T1 F1500 S0", 1.5f, 0.0f, 1},
      {"T3 F25", 25.0f, 0.0f, 3},
      {"T0 F30", 30.0f, 0.0f, 1},  // T0 is tool 1
  };
  for (const Case& c : cases) {
    const Records r = Read(c.words + "\nG1 X1 Y1 Z-1\nT5\nG1 X2\n", k3DAbsolute);
    // header, the draw, op 9; the second header, the T line's own draw (X,
    // Y and Z all stand), the draw, op 9
    ASSERT_EQ(r.size(), 2u * (kHeaderRecords + 2) + 1) << c.words;
    EXPECT_EQ(int(r[0].Op), 1);
    EXPECT_EQ(int(r[10].Op), 156);
    EXPECT_FLOAT_EQ(r[10].X, c.feed) << c.words;
    EXPECT_FLOAT_EQ(r[11].X, c.spindle) << c.words;
    EXPECT_FLOAT_EQ(r[11].Z, c.station) << c.words;
    ExpectRecord(r[12], kOpDraw3D, 1, 1, 1, c.words);
    EXPECT_EQ(int(r[13].Op), int(kOpBlockEnd));
    EXPECT_FLOAT_EQ(r[14 + 11].Z, 5.0f) << c.words;
    ExpectRecord(r[26], kOpDraw3D, 1, 1, 1, c.words);
    ExpectRecord(r[27], kOpDraw3D, 2, 1, 1, c.words);
    EXPECT_EQ(int(r.back().Op), int(kOpBlockEnd));
  }
  // In 2D a T word changes nothing.
  EXPECT_EQ(Read("T2 F3000\nG1 X1 Y1 Z-1\n", kFlatAbsolute).size(), 1u);
}

TEST_F(DinIsoImportTest, FlatTidyUpCollapsesMovesAndDropsTheFirstDrawOnTheMove) {
  // The Part's example: G0 X5 Y5 Z5, G1 Z-1, G1 X10 give a move and a draw.
  const Records read = Read("G0 X5 Y5 Z5\nG1 Z-1\nG1 X10\n", kFlatAbsolute);
  ASSERT_EQ(read.size(), 3u);
  const Records tidy = TidyFlatMoves(read);
  ASSERT_EQ(tidy.size(), 2u);
  ExpectRecord(tidy[0], kOpMove, 5, 5, 0, "move");
  ExpectRecord(tidy[1], kOpDraw, 10, 5, 0, "draw");
  // A first rapid to X0 Y0 is the start record already.
  EXPECT_TRUE(Read("G0 X0 Y0 Z0\n", kFlatAbsolute).empty());

  using testing::Draw;
  using testing::Move;
  struct Case {
    Records in, out;
  } cases[] = {
      {{Move(1, 0), Move(2, 0), Draw(3, 0)}, {Move(2, 0), Draw(3, 0)}},
      {{Draw(1, 0), Move(2, 0)}, {Draw(1, 0)}},
      {{Move(1, 0), Draw(4, 0), Move(5, 0), Draw(6, 0)}, {Move(1, 0), Draw(4, 0), Move(5, 0), Draw(6, 0)}},
      {{Move(1, 0), Draw(1, 0)}, {Move(1, 0), Draw(1, 0)}},
      {{Move(1, 0), {13, 2, 0, 1}, Draw(3, 0)}, {Move(1, 0), {13, 2, 0, 1}, Draw(3, 0)}},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Records out = TidyFlatMoves(cases[k].in);
    ASSERT_EQ(out.size(), cases[k].out.size()) << k;
    for (size_t i = 0; i < out.size(); ++i)
      ExpectRecord(out[i], cases[k].out[i].Op, cases[k].out[i].X, cases[k].out[i].Y, cases[k].out[i].Z,
                   std::to_string(k));
  }
}

TEST_F(DinIsoImportTest, AutomaticCentresCountTheReadingsThatFit) {
  // First arc: (I, J) = (0, 0) is a point at distance 10 from both ends:
  // absolute. Second: I0 J-10 from (10, 0) fits only the relative reading.
  TDinIsoResult result;
  Read("G0 X0 Y10 Z0\nG2 X10 Y0 I0 J0\nG2 X0 Y-10 I-10 J0\n", kFlatAutomatic, &result);
  EXPECT_EQ(result.AbsoluteArcs, 1);
  EXPECT_EQ(result.RelativeArcs, 1);
}

TEST_F(DinIsoImportTest, DamagedProgramsEndWithTheirErrorAndKeepWhatWasReadBefore) {
  struct Case {
    std::string tail;
    uint8_t error;
  } cases[] = {
      {"G1 X10 Y", kDinIsoBadNumber},           // cut in the middle of a line
      {"G1 X1.2.3", kDinIsoBadNumber},          // garbage number
      {"G1 XNaN Y0", kDinIsoBadNumber},         // not a number
      {"G1 X-", kDinIsoBadNumber},              // a sign alone
      {"G1 X99999999999", kDinIsoBadNumber},    // too large for a drawing
      {"G1 X" + std::string(5000, '9'), kDinIsoBadNumber},  // overlong line, cut at 255
      {std::string("G1 X\0\xff", 6), kDinIsoBadNumber},
  };
  for (const Case& c : cases) {
    WriteFile("prog.nc", "G0 X1 Y1 Z5\nG1 Z-1\nG1 X10\n" + c.tail);
    const TDinIsoResult r = DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer);
    EXPECT_EQ(r.Error, c.error) << c.tail.substr(0, 20);
    const Records got = GetRecords("Layer0.TMP");
    ASSERT_EQ(got.size(), 3u) << c.tail.substr(0, 20);
    ExpectRecord(got[0], kOpMove3D, 1, 1, -5, "rapid");
    ExpectRecord(got[1], kOpDraw3D, 1, 1, 1, "plunge");
    ExpectRecord(got[2], kOpDraw3D, 10, 1, 1, "line");
  }
  // The error names the word and its line as the program spells them.
  SilentMode = 0;
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  WriteFile("prog.nc", "G1 X1 Y1\n(note)\ng1 x1.2.3 y0\n");
  EXPECT_EQ(DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer).Error, kDinIsoBadNumber);
  EXPECT_NE(LastMessageBox().text.find("Stopped in line 3: x1.2.3"), std::string::npos) << LastMessageBox().text;
  SilentMode = 1;
  // A program that cannot be opened leaves the target as it was.
  testing::PutRecords("Layer0.TMP", {testing::Move(7, 7)});
  EXPECT_EQ(DinIsoImport("missing.nc", "Layer0.TMP", kDinIsoNoDialog).Error, kDinIsoCannotOpen);
  EXPECT_EQ(GetRecords("Layer0.TMP").size(), 1u);
}

TEST_F(DinIsoImportTest, AppendModeKeepsTheLayerAndDropsToolBlocksUnlessAskedToKeepThem) {
  testing::PutRecords("Layer0.TMP", {testing::Move(7, 7), testing::Draw(8, 8)});
  WriteFile("prog.nc", "T1\nG0 X1 Y1 Z5\nG1 Z-1\n");
  DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer | kDinIsoAppend);
  const Records got = GetRecords("Layer0.TMP");
  ASSERT_EQ(got.size(), 4u);
  ExpectRecord(got[0], kOpMove, 7, 7, 0, "kept");
  ExpectRecord(got[2], kOpMove3D, 1, 1, -5, "rapid");
  ExpectRecord(got[3], kOpDraw3D, 1, 1, 1, "plunge");
}

TEST_F(DinIsoImportTest, TheKQuestionStopsWithoutAResultWhenAnsweredNo) {
  SilentMode = 0;
  WriteFile("prog.nc", "G1 X1 Y1 Z0 K1\nG1 X2\n");
  testing::PutRecords("Layer0.TMP", {testing::Move(7, 7)});
  AnswerBoxes("N");
  TDinIsoResult r = DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer);
  EXPECT_EQ(r.Error, kDinIsoStoppedAtK);
  EXPECT_NE(LastMessageBox().text.find("K words are not read"), std::string::npos);
  EXPECT_EQ(GetRecords("Layer0.TMP").size(), 1u);

  // Yes goes on; the K line itself was read without its block (K clears
  // the number flag), the next line draws.
  AnswerBoxes("J");
  r = DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer);
  EXPECT_EQ(r.Error, kDinIsoRunning);
  const Records got = GetRecords("Layer0.TMP");
  ASSERT_EQ(got.size(), 1u);
  ExpectRecord(got[0], kOpDraw3D, 2, 1, 0, "after K");
}

TEST_F(DinIsoImportTest, DepthShiftOfferMovesTheHighestCutToZero) {
  SilentMode = 0;
  // The linear moves reach up to Z 5: the offer shifts by -5.
  WriteFile("prog.nc", "G0 X0 Y0 Z9\nG1 X1 Y1 Z5\nG1 X2 Z2\n");
  AnswerBoxes("J");
  DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog);
  EXPECT_NE(LastMessageBox().text.find("-5.000mm"), std::string::npos) << LastMessageBox().text;
  const Records got = GetRecords("Layer0.TMP");
  ASSERT_EQ(got.size(), 3u);
  ExpectRecord(got[0], kOpMove3D, 0, 0, -4, "rapid");
  ExpectRecord(got[1], kOpDraw3D, 1, 1, 0, "top");
  ExpectRecord(got[2], kOpDraw3D, 2, 1, 3, "deeper");
}

TEST_F(DinIsoImportTest, ProgramsWithoutMovesWarnAndEmptyTheTargetInReplaceMode) {
  WriteFile("prog.nc", "%\nN10 M3 S1000\n(only words)\n");
  testing::PutRecords("Layer0.TMP", {testing::Move(7, 7)});
  const TDinIsoResult r = DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog);
  EXPECT_FALSE(r.Drawn);
  EXPECT_TRUE(GetRecords("Layer0.TMP").empty());
  testing::PutRecords("Layer0.TMP", {testing::Move(7, 7)});
  DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoAppend);
  EXPECT_EQ(GetRecords("Layer0.TMP").size(), 1u);
}

TEST_F(DinIsoImportTest, ParameterAndOWordLinesAreSkippedAndCounted) {
  TDinIsoResult result;
  const Records r = Read(
      "#1 = 5\no100 sub\nG1 X#1 Y0 Z0\nG1 X[1+2] Y0 Z0\nO100 endsub\nG1 X4 Y0 Z0 (#7 in a comment)\n",
      k3DAbsolute, &result);
  EXPECT_EQ(result.LinesNotRead, 5);
  EXPECT_EQ(result.Error, kDinIsoRunning);
  ASSERT_EQ(r.size(), 1u);
  ExpectRecord(r[0], kOpDraw3D, 4, 0, 0, "plain line");
}


TEST_F(DinIsoImportTest, AFullDiskLeavesTheLayerFileAsItWas) {
  // A circle of radius 50 expands into some hundred points: more than the
  // 2000 bytes the disk takes, while the read records (a few) fit.
  WriteFile("prog.nc", "G0 X50 Y0 Z0\nG3 X50 Y0 I-50 J0\n");
  const Records old = {testing::Move(7, 7), testing::Draw(8, 8)};
  for (uint8_t flags : {uint8_t(0), kDinIsoAppend}) {
    testing::PutRecords("Layer0.TMP", old);
    TDinIsoResult r;
    {
      testing::FileSizeLimit limit(2000);
      r = DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer | flags);
    }
    EXPECT_EQ(r.Error, kDinIsoWriteFailed) << int(flags);
    EXPECT_EQ(GetRecords("Layer0.TMP").size(), old.size()) << int(flags);
  }
  // Without the limit the same import writes the circle.
  testing::PutRecords("Layer0.TMP", old);
  EXPECT_EQ(DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer).Error,
            kDinIsoRunning);
  EXPECT_GT(GetRecords("Layer0.TMP").size() * sizeof(TElementRec), 2000u);
}


TEST_F(DinIsoImportTest, ArcsFittingBothReadingsAreWarnedAboutUnlessOneOutnumbersTheOther) {
  SilentMode = 0;
  // From (0, 10) to (10, 0) about (0, 0): only the absolute reading fits.
  const std::string absolute = "G0 X0 Y10 Z0\nG2 X10 Y0 I0 J0\n";
  // From (10, 0) to (0, -10) with I-10: only the relative reading fits.
  const std::string relative = "G0 X10 Y0 Z0\nG2 X0 Y-10 I-10 J0\n";
  struct Case {
    int absolutes, relatives;
    bool warned;
  } cases[] = {{5, 10, true}, {2000, 1, false}};
  for (const Case& c : cases) {
    std::string program;
    for (int i = 0; i < c.absolutes; ++i) program += absolute;
    for (int i = 0; i < c.relatives; ++i) program += relative;
    WriteFile("prog.nc", program);
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
    const uint32_t before = LastMessageBox().shownCount;
    const TDinIsoResult r = DinIsoImport("prog.nc", "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer);  // automatic reading
    EXPECT_EQ(r.AbsoluteArcs, c.absolutes);
    EXPECT_EQ(r.RelativeArcs, c.relatives);
    EXPECT_EQ(LastMessageBox().shownCount - before, c.warned ? 1u : 0u) << c.absolutes;
    if (c.warned) {
      EXPECT_NE(LastMessageBox().text.find("fit both the"), std::string::npos);
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
