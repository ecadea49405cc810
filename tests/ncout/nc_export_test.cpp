#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ncout/nc_export.h"
#include "ncout/nc_settings.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/rs274_check.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::NameRecord;
using testing::PutRecords;
using testing::Records;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Numbered(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i)
    text += "N" + std::to_string(i + 1) + " " + lines[i] + "\r\n";
  return text;
}

TElementRec Rec(uint8_t op, float x = 0, float y = 0, float z = 0) { return {op, x, y, z}; }

// The block header of one tool: V30 engraver, tip radius 0.1, flank 30,
// shaft radius 1.5, plunge feed 0.3, XY feed 1.5, depth 0.5, clearance 2,
// 18000 rpm, station 1.
Records Header() {
  return {Rec(1, 10, 10), Rec(5, 20, 20), Rec(6), Rec(7), Rec(150, 1.5f, 0.1f, 30),
          Rec(151), NameRecord(152, "V30"), NameRecord(153, ""), Rec(154), Rec(155, 0, 0, 0.3f),
          Rec(156, 1.5f, 0.5f, 2.0f), Rec(157, 18000, 0, 1)};
}

class DinIsoExportTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName),
                  fs::copy_options::overwrite_existing);
    OpenTextFile();
    WriteDefaultSection(0);
    WriteDefaultSection(14);
    WriteDefaultSection(15);
    // The plain set-up: no end position, no block numbers, no header
    // comments, no extra end line.
    EditSetup([](TExternalSetupRec& s) {
      s.ToolChangePosX = s.ToolChangePosY = -1;
      s.BlockNumbering = 0;
      s.DialectParams[0].HeaderComments = 2;
      StoreShortString(s.EndLine, "");
    });
    SilentMode = 1;
  }
  void TearDown() override {
    SilentMode = 0;
    ClearKeyQueue();
    platform::UseHeadlessBackend(800, 600);
    CloseTextFile();
    TempProgramFolder::TearDown();
  }

  template <typename Edit>
  void EditSetup(Edit edit) {
    TExternalSetupRec s;
    ReadNcSetup(s);
    edit(s);
    WriteNcSetup(s);
  }

  static void SetArcTolerance(float t) {
    uint8_t head[31];
    ReadSection(0, head, sizeof head);
    std::memcpy(head + 27, &t, 4);
    WriteSection(0, head, sizeof head);
  }

  std::string Export(const Records& path, int32_t dialect = 0, const std::string& name = "OUT") {
    PutRecords("PATH.TMP", path);
    DinIsoExport("PATH.TMP", Path(name + ".NC"), name, dialect, true);
    return ReadFile(name + ".NC");
  }
};

Records FixturePath() {
  Records path = Header();
  for (const TElementRec& r : {Rec(11, 10, 10), Rec(10, 20, 10), Rec(10, 20, 20), Rec(9)})
    path.push_back(r);
  return path;
}

// The lines worked out from the writer's rules: the set-up (start line, tool,
// spindle, the start point 0,0 of the settings and the safe height 10), the
// approach (retract to the block's clearance 2, positioning, plunge with the
// plunge feed 0.3 m/min and the coolant word after the tool call), the two
// cuts with the XY feed 1.5 m/min, and the end (coolant and spindle off,
// retract to the safe height, M30).
const std::vector<std::string> kFixtureProgram = {
    "G90 G40 G17", "T1",         "S18000 M3",       "G0 X0 Y0",  "G0 Z10",
    "G0 Z2",       "G0 X10 Y10", "G1 Z-0.5 F300 M8", "G1 X20 F1500", "G1 Y20",
    "M9",          "S0",         "G0 Z10",          "M30"};

TEST_F(DinIsoExportTest, FixturePathGivesThePlainProgramLineForLine) {
  const Records path = FixturePath();
  const std::string program = Export(path);
  EXPECT_EQ(program, Lines(kFixtureProgram));
  EXPECT_EQ(testing::CheckRs274(program), std::vector<std::string>{});

  // The arc fitting worked on scratch copies: the path file is as it was
  // and both scratch files are empty.
  EXPECT_EQ(testing::GetRecords("PATH.TMP").size(), path.size());
  EXPECT_EQ(std::memcmp(testing::GetRecords("PATH.TMP").data(), path.data(),
                        path.size() * sizeof(TElementRec)),
            0);
  EXPECT_TRUE(Exists("VekAR2.TMP"));
  EXPECT_EQ(ReadFile("VekAR2.TMP"), "");
  EXPECT_EQ(ReadFile("VekAR3.TMP"), "");
  EXPECT_FALSE(Exists("OUT.NC.part"));
}

TEST_F(DinIsoExportTest, EveryLineIsNumberedFromN1InBlockNumberMode1) {
  EditSetup([](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  const std::string program = Export(FixturePath());
  EXPECT_EQ(program, Numbered(kFixtureProgram));
  EXPECT_EQ(testing::CheckRs274(program), std::vector<std::string>{});
}

TEST_F(DinIsoExportTest, FittedArcsAreWellFormedAndEndOnTheirCircle) {
  // A half circle of radius 20 about (50, 50) as 60 chords, then a straight
  // cut: the writer fits arcs into it and writes G2/G3 with I and J.
  Records path = Header();
  path.push_back(Rec(11, 70, 50));
  for (int k = 1; k <= 60; ++k) {
    const double a = M_PI * k / 60;
    path.push_back(Rec(10, float(50 + 20 * std::cos(a)), float(50 + 20 * std::sin(a))));
  }
  path.push_back(Rec(10, 30, 20));
  path.push_back(Rec(9));
  const std::string program = Export(path);
  EXPECT_NE(program.find("G3 "), std::string::npos) << program;
  EXPECT_NE(program.find(" I"), std::string::npos);
  EXPECT_EQ(testing::CheckRs274(program), std::vector<std::string>{}) << program;
  EXPECT_NE(program.find("G3 X30 I-20.0000 J0.0000 F1500\r\nG1 Y20\r\n"), std::string::npos)
      << program;
  EXPECT_EQ(ReadFile("VekAR2.TMP"), "");
}

TEST_F(DinIsoExportTest, ChecksOfTheRs274Checker) {
  // The checker itself must catch what it claims to catch.
  struct Case {
    const char* program;
    const char* fault;
  } cases[] = {
      {"G0 G1 X1\r\nM30\r\n", "modal group"},
      {"G1 X1 X2 F100\r\nM30\r\n", "repeated address"},
      {"G1 F100\r\nG2 X10 I3 J0\r\nM30\r\n", "radius"},
      {"G1 X10 F100\r\n", "no program end"},
      {"G1 X10\r\nM30\r\n", "without a feed"},
      {"M3 M5 S100\r\nM30\r\n", "modal group"},
      // What a writer must never hand a controller.
      {"G1 F100\r\nG2 X10 Inan Jnan\r\nM30\r\n", "out of range: I"},
      {"G1 X5 F100\r\nG2 X10 I0 J0\r\nM30\r\n", "zero-radius"},
      {"G1 X5 Y5 F100\r\nG3 X10 Y5.0000 I2.5 J-0.0000\r\nM30\r\n", "negative zero: J"},
      {"G1 X300000000000000000000000000000000000000 F100\r\nM30\r\n", "out of range: X"},
      {"G1 F100\r\nG2 X10 Y1 I5 J0\r\nM30\r\n", "radius differs"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> faults = testing::CheckRs274(c.program);
    ASSERT_FALSE(faults.empty()) << c.program;
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
  EXPECT_EQ(testing::CheckRs274("G1 X0 Y0 F100\r\nG2 X10 I5 J0.0009\r\nM30\r\n"),
            std::vector<std::string>{});
}

TEST_F(DinIsoExportTest, DamagedArcsGoOutAsStraightFeedsAndNoWordIsMinusZero) {
  // Arc records as the fitting leaves them (centre, then the cut to the
  // end), the fitting itself off.
  SetArcTolerance(0);
  Records path = Header();
  path.push_back(Rec(11, 10, 10));
  // A centre that is no number.
  path.push_back(Rec(19, NAN, NAN, 0));
  path.push_back(Rec(10, 20, 10));
  // Radius 0: the centre on the start point (20, 10).
  path.push_back(Rec(19, 20, 10, 1));
  path.push_back(Rec(10, 25, 10));
  // The end 0.385 mm off the circle of radius 5 about (30, 10).
  path.push_back(Rec(19, 30, 10, 0));
  path.push_back(Rec(10, 35, 12));
  // A good counter-clockwise quarter about (35, 17), radius 5.
  path.push_back(Rec(19, 35, 17, 1));
  path.push_back(Rec(10, 40, 17));
  // A half circle whose centre lies 0.0000076 left of the start: I rounds
  // to zero from below.
  path.push_back(Rec(19, 39.99999f, 22, 0));
  path.push_back(Rec(10, 40, 27));
  path.push_back(Rec(9));
  const std::string program = Export(path);
  EXPECT_EQ(program, Lines({"G90 G40 G17", "T1", "S18000 M3", "G0 X0 Y0", "G0 Z10", "G0 Z2",
                            "G0 X10 Y10", "G1 Z-0.5 F300 M8", "G1 X20 F1500", "G1 X25",
                            "G1 X35 Y12", "G3 X40 Y17 I0.0000 J5.0000", "G2 Y27 I0.0000 J5.0000",
                            "M9", "S0", "G0 Z10", "M30"}));
  EXPECT_EQ(testing::CheckRs274(program), std::vector<std::string>{});
}

TEST_F(DinIsoExportTest, ACoordinateBeyondTheRangeStopsTheExportNamingItsRecord) {
  SetArcTolerance(0);
  // Header records 1 to 12, the move-to 13, the cuts from 14 on.
  struct Case {
    TElementRec bad;
    const char* what;
  } cases[] = {
      {Rec(10, 3.0e38f, 20), "3e38 from a damaged path"},
      {Rec(10, 20, NAN), "no number"},
      {Rec(12, 20, 20, -INFINITY), "an infinite depth"},
      {Rec(11, 1000001, 0), "just beyond 10^6 mm"},
  };
  SilentMode = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records path = Header();
    for (const TElementRec& r : {Rec(11, 10, 10), Rec(10, 20, 10), c.bad, Rec(10, 20, 20), Rec(9)})
      path.push_back(r);
    PutRecords("PATH.TMP", path);
    const uint32_t boxes = testing::CountMessageBoxes(
        [&] { EXPECT_FALSE(DinIsoExport("PATH.TMP", Path("OUT.NC"), "OUT", 0, true)); });
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, UnwritableRecordText(15));
    EXPECT_NE(LastMessageBox().text.find("record 15"), std::string::npos) << LastMessageBox().text;
    EXPECT_FALSE(Exists("OUT.NC"));
    EXPECT_FALSE(Exists("OUT.NC.part"));
  }
  // At 10^6 mm the program is written.
  Records path = Header();
  for (const TElementRec& r : {Rec(11, 10, 10), Rec(10, 1000000, 10), Rec(9)}) path.push_back(r);
  const std::string program = Export(path);
  EXPECT_NE(program.find("G1 X1000000 F1500\r\n"), std::string::npos) << program;
  EXPECT_EQ(testing::CheckRs274(program), std::vector<std::string>{});
}

TEST_F(DinIsoExportTest, AShortWriteLeavesNoProgramAndKeepsAnOlderOne) {
  SetArcTolerance(0);
  WriteFile("OUT.NC", "older program");
  PutRecords("PATH.TMP", FixturePath());
  auto exportUnderLimit = [&] {
    testing::FileSizeLimit limit(100);
    return testing::CountMessageBoxes(
        [&] { EXPECT_FALSE(DinIsoExport("PATH.TMP", Path("OUT.NC"), "OUT", 0, true)); });
  };
  SilentMode = 0;
  const uint32_t boxes = exportUnderLimit();
  EXPECT_EQ(boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find(GetText(8, -30)), std::string::npos) << LastMessageBox().text;
  EXPECT_EQ(ReadFile("OUT.NC"), "older program");
  EXPECT_FALSE(Exists("OUT.NC.part"));

  // Without an older program nothing at all stands under the name.
  std::filesystem::remove(Path("OUT.NC"));
  exportUnderLimit();
  EXPECT_FALSE(Exists("OUT.NC"));
  EXPECT_FALSE(Exists("OUT.NC.part"));
}

TEST_F(DinIsoExportTest, AutomaticExportWithoutStoredNameWarnsAndWritesNothing) {
  EditSetup([](TExternalSetupRec& s) { StoreShortString(s.AutoExportDataFile, ""); });
  PutRecords("PATH.TMP", FixturePath());
  SilentMode = 0;
  const uint32_t boxes = testing::CountMessageBoxes([] { ExportDinIsoAuto("PATH.TMP"); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, GetText(1675, -40));
  EXPECT_FALSE(GetText(1675, -40).empty());
  for (const auto& entry : std::filesystem::directory_iterator(root_))
    EXPECT_NE(entry.path().extension(), ".NC") << entry.path();

  // With a stored name the same call writes the program there.
  EditSetup([&](TExternalSetupRec& s) { StoreShortString(s.AutoExportDataFile, Path("A.NC")); });
  SilentMode = 1;
  ExportDinIsoAuto("PATH.TMP");
  EXPECT_EQ(ReadFile("A.NC"), Lines(kFixtureProgram));
}

TEST_F(DinIsoExportTest, EscapeCutsTheProgramShortButItStillEndsProperly) {
  SetArcTolerance(0);
  // Three blocks of records: the Escape test after the first block stops.
  Records path = Header();
  path.push_back(Rec(11, 0, 0));
  for (int k = 0; k < 12000; ++k) path.push_back(Rec(10, float(k % 2 ? 10 : 0), float(k) * 0.01f));
  path.push_back(Rec(9));
  PutRecords("PATH.TMP", path);
  // Escape already waiting when the run starts (so the first check after a
  // block finds it, however many idle polls came before), then Enter for the
  // question box, yes, Enter for the closing warning.
  testing::EnsureHeadlessWindow(800, 600);
  std::deque<platform::Message> feed = testing::KeyStrokeOf("Enter");
  feed.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t('J'), 1, 0});
  for (const platform::Message& m : testing::KeyStrokeOf("Enter")) feed.push_back(m);
  platform::UseBackend(std::make_unique<testing::PacedInput>(std::move(feed)));
  SilentMode = 0;
  ClearKeyQueue();
  for (const platform::Message& m : testing::KeyStrokeOf("Esc"))
    platform::PostMessageTo(m.window, m.message, m.wParam, m.lParam, m.translatedChar);
  const bool complete = DinIsoExport("PATH.TMP", Path("OUT.NC"), "OUT", 0, true);
  EXPECT_TRUE(complete);
  const std::string program = ReadFile("OUT.NC");
  EXPECT_NE(LastMessageBox().text.find("cut short"), std::string::npos) << LastMessageBox().text;
  size_t cuts = 0;
  for (size_t at = program.find("G1 "); at != std::string::npos; at = program.find("G1 ", at + 1))
    ++cuts;
  // The loop stops after the block of 5000 records in which Escape came.
  EXPECT_LT(cuts, 11000u);
  // (The first cut goes to the plunge point and writes nothing.)
  EXPECT_EQ(cuts % 5000, 4987u) << cuts;
  const std::string end = "\r\nM9\r\nS0\r\nG0 Z10\r\nM30\r\n";
  EXPECT_EQ(program.substr(program.size() - end.size()), end);
  EXPECT_EQ(testing::CheckRs274(program), std::vector<std::string>{});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
