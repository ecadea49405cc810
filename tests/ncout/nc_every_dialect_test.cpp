// Every controller dialect writes a complete program of a small machining
// file: the export succeeds, no template name is left unexpanded, and the
// program ends as the dialect's end codes say.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "foundation/main_window.h"
#include "foundation/settings_defaults.h"
#include "foundation/texts.h"
#include "ncout/nc_export.h"
#include "ncout/nc_settings.h"
#include "platform/clock.h"
#include "support/rs274_check.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::NameRecord;
using testing::PutRecords;
using testing::Records;

// One tool (V30, station 1, 18000 rpm, 0.5 deep, clearance 2) and one
// contour from (10, 10) over (20, 10) to (20, 20).
Records FixturePath() {
  // Twelve header records, a move to the start, two cuts and the closing record. Record 156 holds
  // the feed 1.5, the depth 0.5 and the clearance 2; record 155 holds the plunge feed 0.3.
  return {
      {1, 10, 10, 0},    {5, 20, 20, 0},     {6, 0, 0, 0},     {7, 0, 0, 0},
      {150, 1.5f, 0.1f, 30}, {151, 0, 0, 0}, NameRecord(152, "V30"), {153, 0, 0, 0},
      {154, 0, 0, 0},    {155, 0, 0, 0.3f},  {156, 1.5f, 0.5f, 2.0f}, {157, 18000, 0, 1},
      {11, 10, 10, 0},   {10, 20, 10, 0},    {10, 20, 20, 0},  {9, 0, 0, 0},
  };
}

// The end codes and trailer of each dialect, block numbers left out; an
// empty text marks the dialects that write none.
std::map<int32_t, std::string> ExpectedEnds() {
  // Keyed by dialect number. A new dialect needs an entry here, an empty one if it writes no end
  // code, or the size check at the start of the test fails.
  std::map<int32_t, std::string> e;
  // Assigns one ending to several dialects. A number listed twice silently keeps the later text,
  // and if another number is missing the size gives it away.
  const auto set = [&e](std::initializer_list<int32_t> dialects, const std::string& end) {
    for (int32_t d : dialects) e[d] = end;
  };
  set({0}, "M30\r\n%\r\n");
  set({1}, "M30 *\r\nN9999 %TEST G71 *\r\n");
  set({2, 78}, "M9\r\nM30\r\n");
  set({3}, "#\r\n");
  set({4}, "M2\r\n");
  set({6, 41}, "M30\r\n?\r\n0000\r\n\x04\r\n");
  set({9, 106}, "SPINDLE CW RPM0 TIME2000\r\nPROGEND\r\n");
  set({11}, "M30\r\n\x04");
  set({12}, "G79 Y0\r\nM30\r\n");
  set({13, 21, 30, 35, 48, 50}, "");
  set({14}, "M02\r\n!\r\n");
  set({16}, "%1\r\n");
  set({18}, "G44\r\nM30\r\n");
  set({20, 39}, "M101\r\nM30\r\n");
  set({22}, "L R F M30\r\nEND PGM TEST MM\r\n\x03\r\n\x1a");
  set({23, 25, 29, 80, 81, 113}, "M02\r\n");
  set({26}, "G49\r\nM01\r\nM30\r\n");
  set({31}, "WTT 111\r\n@\r\n");
  set({32}, "G13.1\r\nG50 H0.\r\nG28 U0.\r\nG28 W0.\r\nM99\r\n");
  set({34}, "M11\r\nM30\r\n");
  set({36}, "L_ENDE\r\nM30\r\n");
  set({37, 77}, "M30\r\n");
  set({38, 85, 94, 95, 110, 112, 116}, "M30\r\n%\r\n");
  set({40}, "Xcall $kontroll\r\nEndIf\r\nM30\r\n");
  set({42}, "M01\r\nM30\r\n");
  set({43}, "M98 P98\r\nM2\r\n");
  set({44}, "\r\nPTP HOME\r\nEND\r\n");
  set({45}, "M30\r\nM02\r\n");
  set({46}, "M30\r\n%%%%\r\n");
  set({47}, "L R F M30\r\nEND PGM TEST MM\r\n");
  set({49}, "G0 G76 Z0 M5 M70\r\nG76 Y1100\r\nM30\r\n\x03\r\r\nR\r\n");
  set({52}, "M30\r\n \r\n");
  set({53}, "G54\r\nT0 M66\r\nM30\r\n\x04");
  set({54}, "L R F M30 M31\r\nEND PGM TEST MM\r\n");
  set({55}, "M05\r\nM09\r\nM101\r\nM30\r\n");
  set({56}, "S0 M5\r\nM30\r\n");
  set({59}, "M05\r\nM11\r\nG0 Z10\r\nM101\r\nM99\r\nM30\r\n");
  set({60, 118}, "M30\r\n%\r\n");
  set({61}, "G00 G28 G91 Z0 Y0\r\nM30\r\n%\x14\r\n");
  set({62}, "M5\r\nM9\r\nM30\r\n");
  set({63}, "M5\r\nM99\r\n");
  set({64}, "M17\r\n");
  set({66}, "M30\r\nM5\r\nM2\r\n");
  set({68}, "TOOL CALL0\r\nCYCL DEF 32.0 TOLERANZ\r\nCYCL DEF 32.1\r\nM30\r\nEND PGM 9001 MM\r\n");
  set({69, 70, 71, 73, 93, 105, 114}, "L M30\r\nEND PGM TEST MM\r\n");
  set({74},
      "DIAMON\r\nTRANS\r\nTRAFOOF\r\nSETMS()\r\nG54\r\nG0 G95 X300 D0\r\nG0 Z150 D0\r\nM2=5\r\n"
      "M30\r\n");
  set({75},
      "TRAFOOF\r\nTRANS\r\nDIAMON\r\nSETMS()\r\nG54\r\nG0 G95 X300 D0\r\nG0 Z150 D0\r\nM2=5\r\n"
      "M30\r\n");
  set({76}, "M2\r\n\r\n");
  set({79}, "M02\r\n]\r\n");
  set({84}, "M5\r\nM30\r\n%\r\n");
  set({87, 98}, "M30\r\n?\r\n0000\r\n");
  set({89}, "M99\r\n");
  set({90}, "M05\r\nG91 G28 Z0.\r\nG49\r\nM02\r\n%\r\n");
  set({91}, "G115\r\nM05\r\nM09\r\nM11\r\nM101\r\nM99\r\nM30\r\n");
  set({92}, "M05\r\nG04 Q9\r\nM9\r\nM60\r\nM30\r\n");
  set({96}, "M30\r\n%1\r\n");
  set({97}, "T0 M6\r\nG51\r\nM30\r\n\x04");
  set({99}, "TOOL CALL0\r\nM30\r\nEND PGM TEST MM\r\n");
  set({101}, "S2T0\r\nH52\r\nG0 X=P1778 Y-1\r\nG22 L9059\r\nM161\r\nM30\r\n");
  set({102},
      "M61\r\nM9\r\nG107 C0\r\nG01 X250 T00 F12000\r\nG01 Z150\r\nM25\r\nG99\r\nM30\r\n%\r\n");
  set({103}, "G113\r\nM61\r\nM9\r\nG01 X250 T00 F12000\r\nG01 Z150\r\nM25\r\nM30\r\n%\r\n");
  set({108, 109}, "M101\r\nM30\r\n");
  set({5, 7, 8, 10, 15, 17, 19, 27, 28, 33, 51, 57, 58, 65, 67, 72, 82, 83, 86, 88, 100, 104,
       107, 111, 115, 117},
      "M30\r\n");
  set({24, 119}, "M30;\r\n");
  return e;
}

class EveryDialectExport : public testing::TempProgramFolder {
 protected:
  // The base class goes first because it provides the folder that the settings sections and the
  // exported files are written to.
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    // Arc fitting on (section 0), the default tool table.
    WriteDefaultSection(0);
    WriteDefaultSection(15);
    // The code under test gets a clock that the test controls, so the run does not depend on the
    // time of day.
    platform::SetClock(&clock_);
    SilentMode = 1;
  }
  // SilentMode, the key queue and the clock pointer are global and outlive the fixture. The
  // pointer has to be cleared before clock_ is destroyed, or later tests would use a dead object.
  void TearDown() override {
    SilentMode = 0;
    ClearKeyQueue();
    platform::SetClock(nullptr);
    TempProgramFolder::TearDown();
  }
  platform::ManualClock clock_;
};

TEST_F(EveryDialectExport, WritesACompleteProgramEndingWithItsEndCodes) {
  const std::map<int32_t, std::string> ends = ExpectedEnds();
  // An assertion, because the loop below looks up each dialect with at(), which throws when the
  // entry is missing.
  ASSERT_EQ(ends.size(), size_t(kDialectCount));
  // Dialects 11, 12 and 14 number every line, whatever the settings.
  const std::regex blockNumbers("(^|\n)N[0-9]+ ");
  // Finds an end code on the last line, also with a block end sign behind it, as in "M30;" or "M30
  // *". It serves the dialects whose expected end is empty.
  const std::regex anyEndCode("(M30|M02|M2|M99|M17)[; *]*\r\n$");
  PutRecords("PATH.TMP", FixturePath());
  for (int32_t dialect = 0; dialect < kDialectCount; ++dialect) {
    SCOPED_TRACE(::testing::Message() << "dialect " << dialect);
    // The defaults are written again in each pass, so no setting left by one dialect's export
    // reaches the next.
    WriteDefaultSection(kNcSettingsSection);
    TExternalSetupRec setup;
    ReadNcSetup(setup);
    // Block numbers are switched off because the expected ends are listed without them.
    setup.BlockNumbering = 0;
    setup.ToolChangePosX = setup.ToolChangePosY = -1;  // no end position
    WriteNcSetup(setup);
    // The questions of dialects 12 and 31 and the header-lines window of
    // dialect 35 are answered by keys.
    ClearKeyQueue();
    // The export asks its questions while it runs, so the answers must be queued before the call:
    // 13 is Enter, 27 is Escape. Clearing the queue first keeps an unused key from answering for a
    // later dialect.
    if (dialect == 12 || dialect == 31) PushKey(13);
    if (dialect == 35) PushKey(27);

    // A failed export ends the whole test, so the dialects after it are not tried. The EXPECT
    // checks below let the loop go on.
    ASSERT_TRUE(DinIsoExport("PATH.TMP", "OUT.NC", "TEST", dialect, true));
    std::string program = ReadFile("OUT.NC");
    // "{?" opens a template name, so finding it means that a name was copied out instead of being
    // replaced.
    EXPECT_EQ(program.find("{?"), std::string::npos) << program;
    // The standard dialect is what a standard RS-274 interpreter reads.
    if (dialect == 0) {
      EXPECT_EQ(testing::CheckRs274(program), std::vector<std::string>{}) << program;
    }
    // Removes the number at the start of each line but keeps the line feed before it: "\nN12 M30"
    // becomes "\nM30".
    if (dialect == 11 || dialect == 12 || dialect == 14)
      program = std::regex_replace(program, blockNumbers, "$1");
    const std::string& end = ends.at(dialect);
    if (end.empty()) {
      // For these dialects an end code on the last line is the failure.
      EXPECT_FALSE(std::regex_search(program, anyEndCode)) << program;
    } else {
      // The sizes are unsigned: with a program shorter than its expected end the subtraction below
      // would wrap round and substr would throw.
      ASSERT_GE(program.size(), end.size()) << program;
      EXPECT_EQ(program.substr(program.size() - end.size()), end) << program;
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
