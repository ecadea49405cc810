// The session log: the start block, the settings lines and the command lines.
#include "shell/session_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Reads back what the session log functions write and compares it line by line. The fixture stores
// the default settings; a test then changes settings bytes, the menu file or the global
// CommandCode, calls a log function and splits the log into lines. A line starts with # and a
// four-digit number, followed by its text. MenuRecord builds the fixed-width records in which
// command texts are looked up by their code.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline stops at the line feed and leaves the carriage return of a CR LF pair in the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// One 42-byte record of the menu file: the item text in columns 1-19 and the
// code field in columns 37-40.
std::string MenuRecord(const std::string& text, const std::string& codeField) {
  std::string rec = text;
  // Padding to 36 puts the code at offset 36, which is column 37; the second padding to 40 and the
  // CR LF make the 42 bytes.
  rec.resize(36, ' ');
  rec += codeField;
  rec.resize(40, ' ');
  return rec + "\r\n";
}

class SessionLogTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    WriteDefaultSettings();
  }
};

TEST_F(SessionLogTest, KeepsTheLastThousandLinesAndAppendsTheStartBlock) {
  // These counts lie on both sides of the limit: with 1000 old lines nothing is dropped and old 0
  // stays first, with 1001 old 0 goes and old 1 leads.
  for (int before : {1000, 1001}) {
    std::string old;
    for (int i = 0; i < before; ++i) old += "#0000 : old " + std::to_string(i) + "\r\n";
    WriteFile("MENUREC.TXT", old);
    WriteSessionLog();
    const std::vector<std::string> lines = Lines(Log());
    // The checks below read up to index 1003, so a shorter log has to stop the test here.
    ASSERT_GT(lines.size(), 1003u) << before;
    // Exactly the last 1000 earlier lines stay, oldest first.
    EXPECT_EQ(lines[0], "#0000 : old " + std::to_string(before - 1000)) << before;
    EXPECT_EQ(lines[999], "#0000 : old " + std::to_string(before - 1)) << before;
    EXPECT_EQ(lines[1000], "#0000 : ----------");
    EXPECT_TRUE(StartsWith(lines[1001], "#0000 : Start Ver.: 8.011.3 180921: ")) << lines[1001];
    EXPECT_EQ(lines[1002], "#0000 : AktVerz=" + WorkFolder);
    EXPECT_TRUE(StartsWith(lines[1003], "#9800 : EPar KA=")) << lines[1003];
    EXPECT_TRUE(StartsWith(lines.back(), "#0000 : Comp: ")) << lines.back();
    EXPECT_NE(lines.back().find(";  User: "), std::string::npos);
    EXPECT_NE(lines.back().find(";  Mail: "), std::string::npos);
  }
}

TEST_F(SessionLogTest, AMissingLogIsCreatedWithTheBlockAlone) {
  WriteSessionLog();
  const std::vector<std::string> lines = Lines(Log());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "#0000 : ----------");
  // The settings lines appear in their order.
  std::vector<std::string> numbers;
  for (const std::string& line : lines) numbers.push_back(line.substr(0, 5));
  const std::vector<std::string> wanted = {"#9800", "#9801", "#9802", "#9803", "#9804"};
  // std::search finds the five numbers only as an unbroken run, so a line between them or a
  // changed order fails.
  auto it = std::search(numbers.begin(), numbers.end(), wanted.begin(), wanted.end());
  EXPECT_NE(it, numbers.end());
}

TEST_F(SessionLogTest, SettingsLinesShowTheStoredValues) {
  uint8_t display[122];
  ReadSection(3, display, sizeof display);
  // EX and EY are four-byte floats at offsets 0 and 4, and KA and SA are the single bytes at 8 and
  // 9.
  StoreFloatLE(display + 0, 1.5f);
  StoreFloatLE(display + 4, 2.25f);
  display[8] = 26;
  display[9] = 10;
  StoreFloatLE(display + 53, 0.5f);
  display[57] = 6;
  display[58] = 0xFF;  // -1: the current layer
  display[59] = 0xFF;
  WriteSection(3, display, sizeof display);
  uint8_t general[153];
  ReadSection(0, general, sizeof general);
  StoreFloatLE(general + 27, 0.125f);
  // Whole bytes are written here, so flags that the defaults may have set in them are cleared as
  // well.
  general[103] = 0x08;
  general[104] = 0x14;  // bits 2 and 4
  WriteSection(0, general, sizeof general);

  LogDisplaySettings();
  LogOptionFlags();
  const std::vector<std::string> lines = Lines(Log());
  // The two calls give three lines. The second one draws on both sections: FR and FL come from
  // display bytes 57 to 59 and KT from the float at 27 of the general section.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "#9800 : EPar KA=26 SA=10 EX=1.500 EY=2.250 CK=0.500");
  EXPECT_EQ(lines[1], "#9801 : EPar FR=6.000 FL=-1 KT=0.125");
  EXPECT_EQ(lines[2], "#9802 : FPar LF=1 FS=1 FK=0 KF=1");
}

TEST_F(SessionLogTest, CommandTextsComeFromTheTableOrTheMenuFile) {
  WriteFile("ZARN.TXT", MenuRecord("Open file", "3011") + MenuRecord("Save", "3113") +
                            MenuRecord("Broken", "ab12") + MenuRecord("Later", "3200"));
  struct Case {
    int32_t code;
    std::string text;
  } cases[] = {
      {3011, "Open file"},
      {3113, "Save"},
      // The search stops at the record whose code field is not a number.
      {3200, ""},
      {1234, ""},
      // Fixed texts win over the menu file.
      {41, "markieren"},
      {1093, "CAD-Parameter"},
      {1306, "Fr\x84serSpur"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLogText(c.code), c.text) << c.code;
  // Running into the record with the unreadable code must not leave an error behind for the rest
  // of the program.
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(SessionLogTest, CommandLinesCarryTheCodeAndSkipTheLayerButton) {
  WriteFile("ZARN.TXT", MenuRecord("Open file", "3011"));
  for (int16_t code : {0, 7926, 7927, 3011, 5555}) {
    CommandCode = code;
    LogCommand();
  }
  CommandCode = 0;
  const std::vector<std::string> lines = Lines(Log());
  // Five codes give three lines: 0 and 7926 write nothing, while 5555 is logged although no text
  // is found for it.
  ASSERT_EQ(lines.size(), 3u);
  // "#nnnn : dd.mm.yy  hh:mm:ss h  text"
  const auto body = [](const std::string& line) { return line.substr(8 + 10 + 11 + 1); };
  EXPECT_EQ(lines[0].substr(0, 8), "#7927 : ");
  // body skips 30 characters: 8 for the number, 10 for the date with two blanks, and 12 for the
  // time, the hundredths digit and the blanks around it.
  EXPECT_EQ(body(lines[0]), "SetAktLayer");
  EXPECT_EQ(lines[1].substr(0, 8), "#3011 : ");
  EXPECT_EQ(body(lines[1]), "Open file");
  EXPECT_EQ(lines[2].substr(0, 8), "#5555 : ");
  EXPECT_EQ(body(lines[2]), "");
}

TEST_F(SessionLogTest, LoggingKeepsThePendingErrorCode) {
  // A nonzero code is set first because only then can the test tell a code that was kept from one
  // that was reset.
  PendingErrorCode = 1007;
  CommandCode = 41;
  LogCommand();
  LogDisplaySettings();
  CommandCode = 0;
  EXPECT_EQ(PendingErrorCode, 1007);
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
