/*
 * Runs small jobs through the general machine calls and compares the NC program text they produce
 * with lines worked out by hand; only number formatting is tested by a direct call. The fixture
 * prepares a machine record and a tool table, and a test picks the variant before MachineOpen,
 * because the variant decides the words, numbering and header. Speeds and moves follow, then a
 * close. The file is read after the close, since until then an earlier program of the same name
 * stays in place.
 */
#include "machine/drivers/din_iso_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "machine/machine_dispatch.h"
#include "machine/serial_link.h"
#include "machine_record_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class DinIsoDriverTest : public testing::MachineRecordFolder {
 protected:
  void SetUp() override {
    MachineRecordFolder::SetUp();
    rec_.Type = 3;
    rec_.DinVariant = 6;
    SetMachineFileName(rec_, "JOB7.NC");
    rec_.ParkX = 0;
    rec_.ParkY = 0;
    // The retract height, seen as "G0 Z4" before the "G0 X0 Y0" that parks the machine.
    rec_.ParkZ = 4;
    rec_.Aux2 = 'N';
    rec_.SpindleControl = 'J';
    rec_.ToolChanger = 'N';
    rec_.ClampIndex = 1;
    // The program goes to this position at its start, even if the job makes no move, hence "G0 X5
    // Y7" in the expected texts. A later move to X 5 or Y 7 writes no word for that axis.
    MachineClamp(rec_, 1)->X = 5;
    MachineClamp(rec_, 1)->Y = 7;
    // Zero keeps Y a linear axis; the rotary test sets a radius here and gets A words instead.
    rec_.RotaryScale = 0;
    std::memset(tools_.data(), 0, tools_.size() * sizeof(TToolRec));
    // The other entries keep station 0 and get no header lines, so Body() counts one tool by
    // default.
    tools_[0].Station = 2;
    tools_[0].SpindleSpeed = 12000;
  }

  // The lines of the program file, each checked to end with CR LF.
  std::vector<std::string> Lines(const std::string& name = "JOB7.NC") {
    const std::string text = ReadFile(name);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "last line without CR LF";
      // Without this exit the loop would not end: npos + 2 wraps round to 1 and the search starts
      // again.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // The lines after the header comments (one date line and four per tool).
  std::vector<std::string> Body(size_t tools = 1) {
    std::vector<std::string> all = Lines();
    // One tool gives 5 header lines, two give 9. Variant 6, and a job opened without tools, start
    // with program lines at once, so those tests read the whole file.
    const size_t header = 1 + 4 * tools;
    EXPECT_GE(all.size(), header);
    // The check above does not stop the test, so a short file must return here before the iterator
    // runs past the end.
    if (all.size() < header) return {};
    EXPECT_EQ(all[0].substr(0, 2), "( ");
    return std::vector<std::string>(all.begin() + long(header), all.end());
  }

  std::vector<TToolRec> tools_ = std::vector<TToolRec>(200);
};

TEST_F(DinIsoDriverTest, NumbersOfTheVariants) {
  struct Case {
    double value;
    int16_t variant;
    const char* text;
  };
  // Three decimals at most, trailing zeros dropped, and no "-0" for a tiny negative value. Variant
  // 4 keeps the point on whole numbers. Variant 9 writes whole thousandths, where -0.0125 is -12.5
  // and becomes -12.
  const Case cases[] = {
      {12.5, 0, "12.5"},   {12, 0, "12"},        {12, 4, "12."},    {12.5, 4, "12.5"},
      {-0.25, 0, "-0.25"}, {0.0004, 0, "0"},     {-0.0004, 0, "0"}, {3.14159, 3, "3.142"},
      {12.5, 9, "12500"},  {-0.0125, 9, "-12"}, {1000, 13, "1000"},
  };
  for (const Case& c : cases) EXPECT_EQ(DinNumberText(c.value, c.variant), c.text) << c.value;
}

TEST_F(DinIsoDriverTest, VariantSixJobWorkedByHand) {
  MachineOpen(rec_, tools_.data());
  // Speeds are multiplied by 60 for the F word: 50 gives F3000.
  MachineSetSpeedXY(rec_, 50);
  MachineMove(rec_, 1, 5, 7, 0);
  // The counted step puts "N2" on the next line written.
  MachineCountStep(rec_);
  // Depth is positive downwards in the call and negative in the program: 2 becomes Z-2. The first
  // argument picks G1 for 0 and G0 for 1.
  MachineMove(rec_, 0, 5, 7, 2);
  MachineMove(rec_, 0, 25, 7, 2);
  MachineClose(rec_, false);
  EXPECT_EQ(ReadFile("JOB7.NC"),
            "N1 JOB7*%\r\n"
            "G64 G17 G90 S12000 M3 T2\r\n"
            "G0 X5 Y7\r\n"
            "N2 G1 Z-2 F3000 M3\r\n"
            "G1 X25\r\n"
            "G0 Z4\r\n"
            "G0 X0 Y0\r\n"
            "M30\r\n"
            "?\r\n"
            "0000\r\n");
  // A finished close leaves no partial file behind and releases the driver's state.
  EXPECT_FALSE(Exists("JOB7.NC.part"));
  EXPECT_EQ(DriverStateBlock, nullptr);
  EXPECT_EQ(MachineErrorWord, 0);
}

TEST_F(DinIsoDriverTest, VariantZeroFeedsCoolantAndRepeatedTargets) {
  rec_.DinVariant = 0;
  MachineOpen(rec_, tools_.data());
  MachineSetSpeedXY(rec_, 50);
  MachineMove(rec_, 0, 5, 7, 1);
  // The feed set last applies to the next cutting move, even a sideways one. Zero is not written
  // as F0 but raised to F10.
  MachineSetSpeedZ(rec_, 0);
  MachineMove(rec_, 0, 20, 7, 1);
  // The same target again writes nothing, also after a new feed and speed.
  MachineSetSpeedXY(rec_, 100);
  // Speed and feed wait until a line is really written, so both appear with the move to Y 8: 100 *
  // 60 gives F6000.
  MachineSetSpindleSpeed(rec_, 9000);
  MachineMove(rec_, 0, 20, 7, 1);
  MachineMove(rec_, 0, 20, 8, 1);
  MachineCloseFinal(rec_);
  EXPECT_EQ(Body(), (std::vector<std::string>{"N1 T2 G17 S12000 M6", "G0 G40 G90 X5 Y7",
                                              "G1 Z-1 F3000", "G1 X20 F10", "G1 Y8 S9000 F6000",
                                              "M9", "S0", "G0 Z4", "G0 X0 Y0", "M30"}));
}

TEST_F(DinIsoDriverTest, HeaderCommentsListTheTools) {
  rec_.DinVariant = 0;
  // The first byte holds the length of the name; left at 0, as for the second tool, the name comes
  // out empty.
  tools_[0].Name[0] = 5;
  std::memcpy(tools_[0].Name + 1, "V-Bit", 5);
  tools_[0].PathUsed = 1234.4f;
  tools_[0].PlungeDepth = 1.5f;
  tools_[0].FeedXY = 3;
  // The fifth infeed, counted from 0, shows as Zu5.
  tools_[0].Infeed[4] = 0.25f;
  tools_[1].Station = 4;
  MachineOpen(rec_, tools_.data());
  MachineCloseFinal(rec_);
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[1], "( WSt=     2  Weg=  1234  FrText=V-Bit  ---)");
  EXPECT_EQ(lines[2], "( FEt= 1.500  Off= 0.000  FrS= 0.000  FWi= 0.000)");
  EXPECT_EQ(lines[3], "( FrK= 0.000  VXY= 3.000  EVZ= 0.000  Spd= 12000)");
  EXPECT_EQ(lines[4], "( Zu1= 0.000  Zu2= 0.000  Zu3= 0.000  Zu4= 0.000  Zu5= 0.250)");
  EXPECT_EQ(lines[5], "( WSt=     4  Weg=     0  FrText=  ---)");
  EXPECT_EQ(lines[9], "N1 T2 G17 S12000 M6");
}

TEST_F(DinIsoDriverTest, VariantNineNumbersEveryLine) {
  rec_.DinVariant = 9;
  // With no tool table there is no comment header, so numbering can be checked from the first
  // line.
  MachineOpen(rec_, nullptr);
  MachineSetSpeedXY(rec_, 50);
  MachineMove(rec_, 0, 6, 7, 0);
  MachineCloseFinal(rec_);
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 6u);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].substr(0, lines[i].find(' ') + 1), "N" + std::to_string(i + 1) + " ") << i;
  EXPECT_EQ(lines[0], "N1 IMF_PBL");
  EXPECT_EQ(lines[2], "N3 FASTVEL 16700");
  EXPECT_EQ(lines[3], "N4 FASTABS X5000 Y7000");
  // Feed and coolant on lines of their own, then the move.
  EXPECT_EQ(lines[4], "N5 VEL 50000");
  EXPECT_EQ(lines[5], "N6 COOLANT OFF");
  EXPECT_EQ(lines[6], "N7 MOVEABS X6000");
  // The last number equals the number of lines, so none was skipped or used twice.
  EXPECT_EQ(lines.back(), "N" + std::to_string(lines.size()) + " PROGEND");
}

TEST_F(DinIsoDriverTest, WordsPeculiarToVariants) {
  struct Case {
    int16_t variant;
    float spindle;
    std::function<void(TMachineRec&)> steps;
    std::vector<std::string> expected;  // lines that must appear, in this order
  };
  const Case cases[] = {
      {2, 12000, [](TMachineRec&) {}, {"G0 X5 Y7", "G1 Z0 F800"}},
      {4, 60000, [](TMachineRec&) {}, {"M03 S100 R Z0.0"}},
      {4, 27000, [](TMachineRec&) {}, {"M03 S50 R Z0.0"}},
      // The retract line of the variant-4 tool change joins "R Z1." and the safe Z.
      {4, 27000,
       [](TMachineRec& r) {
         // The "M03 S50 R" after the change is left open, and the words of the following move
         // complete it as "R X9.".
         MachineChangeTool(3, r);
         MachineMove(r, 1, 9, 7, 0);
       },
       {"R Z1.4.", "M05", "G49 R", "M1201", "T3 M06", "G48 R", "M03 S50 R X9."}},
      {0, 12000, [](TMachineRec& r) { MachineOptionalStop(r); },
       {"G0 G40 G90 X5 Y7", "M05", "M09", "G0 Z4", "M01", "M03", "M9"}},
      {6, 12000,
       [](TMachineRec& r) {
         // Station 1005 is written as TT5, that is, less 1000.
         MachineChangeTool(1005, r);
         MachineMove(r, 1, 9, 7, 0);
       },
       {"G0 Z4", "TT5 S12000 M6", "G0 X9"}},
      {11, 12000,
       [](TMachineRec& r) {
         // Variant 11 swaps the axes: the Y target 9 becomes Z9 and the depth 2 becomes Y-2.
         MachineSetSpeedXY(r, 50);
         MachineMove(r, 0, 5, 9, 2);
       },
       {"G0 X5 Y7", "G1 Z9 Y-2 F3000 M9", "M30"}},
      {10, 12000,
       [](TMachineRec& r) {
         // The first change writes T3 without M6; the second retracts to Z4 and writes M6 before
         // T4.
         MachineChangeTool(3, r);
         MachineMove(r, 1, 9, 7, 0);
         MachineChangeTool(4, r);
         MachineMove(r, 1, 8, 7, 0);
       },
       {"T3 S12000 M3", "G0 X9", "G0 Z4", "M6", "T4 S12000 M3", "G0 X8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    rec_.DinVariant = c.variant;
    tools_[0].SpindleSpeed = c.spindle;
    MachineOpen(rec_, tools_.data());
    c.steps(rec_);
    MachineCloseFinal(rec_);
    const std::vector<std::string> lines = Lines();
    // The search goes only forwards, so the order counts while other lines may stand between.
    // After one missing line it is at the end, and the remaining ones of that case fail too.
    size_t at = 0;
    for (const std::string& want : c.expected) {
      while (at < lines.size() && lines[at] != want) ++at;
      EXPECT_LT(at, lines.size()) << "missing or out of order: " << want;
    }
  }
}

TEST_F(DinIsoDriverTest, RotaryAxisAndLongMovesWrittenWhole) {
  rec_.DinVariant = 0;
  // Y becomes an angle, the distance divided by this radius: 10 / 10 is one radian, or 57.296
  // degrees.
  rec_.RotaryScale = 10;
  MachineOpen(rec_, tools_.data());
  MachineSetSpeedXY(rec_, 50);
  MachineMove(rec_, 0, 5, 10, 0);
  MachineCloseFinal(rec_);
  const std::vector<std::string> body = Body();
  ASSERT_GE(body.size(), 3u);
  EXPECT_EQ(body[2], "G1 A57.296 F3000");

  // A radius equal to one radian in degrees writes the Y value as it is.
  rec_.RotaryScale = 57.29578f;
  MachineOpen(rec_, tools_.data());
  MachineSetSpeedXY(rec_, 50);
  MachineMove(rec_, 0, -12345.678f, -2345.678f, 3456.789f);
  MachineCloseFinal(rec_);
  const std::vector<std::string> again = Body();
  ASSERT_GE(again.size(), 3u);
  EXPECT_EQ(again[2], "G1 X-12345.678 A-2345.678 Z-3456.789 F3000");
  // The line has 42 characters, so cutting it at 40 would be noticed.
  EXPECT_GT(again[2].size(), 40u);
}

TEST_F(DinIsoDriverTest, AFileThatCannotBeCreatedIsReportedAndNothingIsLeft) {
  SetMachineFileName(rec_, "no-folder/JOB.NC");
  MachineOpen(rec_, tools_.data());
  EXPECT_EQ(PendingErrorCode, 1008);
  // Moves and the close must stay harmless after a failed open, since a caller may go on with the
  // job.
  MachineMove(rec_, 0, 5, 7, 2);
  MachineCloseFinal(rec_);
  EXPECT_FALSE(Exists("no-folder"));
  EXPECT_EQ(DriverStateBlock, nullptr);
  EXPECT_EQ(MachineErrorWord, 0);
}

TEST_F(DinIsoDriverTest, AnUnfinishedProgramDoesNotReplaceTheFile) {
  WriteFile("JOB7.NC", "old program\r\n");
  MachineOpen(rec_, tools_.data());
  MachineMove(rec_, 0, 5, 7, 2);
  // A new open before the close gives the first program up.
  MachineOpen(rec_, tools_.data());
  // Neither the abandoned program nor the one still open has touched the old file; only the close
  // below replaces it.
  EXPECT_EQ(ReadFile("JOB7.NC"), "old program\r\n");
  MachineCloseFinal(rec_);
  EXPECT_EQ(Lines().front(), "N1 JOB7*%");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
