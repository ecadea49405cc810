/*
 * Checks the two log lines that sum up the correction settings, and the dialog that edits those
 * settings. A dialog test stores a settings record in its section, queues typed keys, runs the
 * dialog and reads the section back. The keys have to be queued before the dialog opens, because
 * the call returns only once the dialog has ended. Message boxes are counted as a difference,
 * since the counter may already stand above zero. The log text shows whether the dialog was
 * accepted or cancelled.
 */
#include "geometry/correction_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "ui/choice_fields.h"
#include "ui/field_dialogs.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

// The record is filled byte for byte from the section, so its layout is also the layout of the
// stored settings.
TCorrectionSettingsRec Section7() {
  TCorrectionSettingsRec s;
  ReadSection(kCorrectionSection, &s, kCorrectionSectionSize);
  return s;
}

void StoreSection7(const TCorrectionSettingsRec& s) {
  WriteSection(kCorrectionSection, &s, kCorrectionSectionSize);
}

TEST(CorrectionLogLines, FirstLineShowsAnglesCompactlyAndTheSide) {
  TCorrectionSettingsRec s;
  InitCorrectionSettings(s);
  s.CornerAngle = 90.5f;
  s.CentreCornerAngle = 45.0f;
  s.Side = 1;
  s.HatchOverlap = 0.0f;
  s.RingOverlap = 0.0f;
  // The hex escapes end at Z and O because neither is a hex digit; a letter from A to F there
  // would be read as part of the number. Values lose their trailing zeros, so 45.0 prints as 45.
  EXPECT_EQ(CorrectionLogLine1(s), "AKor A2=90.5 A3=45 GL=1 \x9AZ=0 \x9AO=0");
  s.CornerAngle = 12.125f;
  s.Side = 7;  // any non-zero byte is the right side
  s.RingOverlap = 33.333f;
  EXPECT_EQ(CorrectionLogLine1(s), "AKor A2=12.125 A3=45 GL=1 \x9AZ=0 \x9AO=33.333");
}

TEST(CorrectionLogLines, SecondLineShowsSwitchesAndChoicesUnpadded) {
  TCorrectionSettingsRec s;
  InitCorrectionSettings(s);
  s.CrossingCheck = 1;
  s.MergeOrder = 0;
  // A switch byte of 2 is logged as 1, while the choices 6 and 3 below appear as their own values.
  s.AlwaysLinkRings = 2;
  s.TravelSort = 0;
  s.PointReduction = 6;
  s.GroupingMode = 3;
  s.OrderLevels = 1;
  EXPECT_EQ(CorrectionLogLine2(s), "AKor DC=1 AZ=0 AV=1 AN=0 PN=6 BL=3 SI=1");
}

TEST(CorrectionLogLines, HugeValuesAreCutToEightyCharacters) {
  TCorrectionSettingsRec s;
  InitCorrectionSettings(s);
  // This value lies outside the range of a 32-bit integer. Only the length limit and the start of
  // the line are checked, not the digits.
  s.CornerAngle = s.CentreCornerAngle = s.HatchOverlap = s.RingOverlap = -3.0e9f;
  EXPECT_LE(CorrectionLogLine1(s).size(), 80u);
  EXPECT_EQ(CorrectionLogLine1(s).substr(0, 8), "AKor A2=");
}

class CorrectionSettingsTest : public zarn::testing::TempProgramFolder {
 protected:
  // Prepares what the dialog works with: a window, the text file, the interface globals and the
  // settings section. The text file has to be written before it is opened, and the section is
  // stored last because the whole block is zeroed first.
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    const std::map<int, std::string> texts = {
        {kYesTextNumber, "Yes"}, {kNoTextNumber, "No"}, {514, "Correction"},
        {515, "Corner angle"},   {1505, "Attention"},   {2452, "Only one"},
        {3877, "Apart and"},     {3878, "rounding"},    {269, "Scale 1"},
        {2482, "Nested"},        {2483, "All"},         {2783, "1 level"},
        {2784, "2 levels"},      {2785, "3 levels"}};
    std::string file;
    for (int n = 0; n < 4000; ++n) {
      auto it = texts.find(n);
      std::string rec = it == texts.end() ? "" : it->second;
      // Each text fills a record of fixed width plus a line end, so its number gives its position.
      // Numbers outside the map need blank records too, or the texts after them would shift.
      rec.resize(kTextWidth, ' ');
      file += rec + "\r\n";
    }
    WriteFile(kTextFileName, file);
    OpenTextFile();
    zarn::testing::UseFieldFeed({});
    PumpMessages();
    ResetUiColours();
    InitOwnWindows();
    ViewType = 254;
    ViewInterrupt = 0;
    MouseButtonState = 0;
    SoftwareCursorShown = 0;
    CursorMode = kCursorArrow;
    ToolTableEditorHook = nullptr;
    ClearKeyQueue();
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    TCorrectionSettingsRec s;
    InitCorrectionSettings(s);
    // Set after the defaults so that typed keys start from known switches; a j on a switch that is
    // 0 turns it on.
    s.TravelSort = 0;
    s.KeepClearingApart = 0;
    s.CornerRounding = 0;
    s.PointReduction = 2;
    s.GroupingMode = 1;
    s.OrderLevels = 1;
    StoreSection7(s);
  }
  void TearDown() override {
    CloseTextFile();
    // Replaces the paced input installed by Feed, so no leftover key reaches a later test.
    UseHeadlessBackend(800, 600);
    TempProgramFolder::TearDown();
  }

  // Typed keys, one message each; a pointer move first for the waits on
  // released buttons.
  void Feed(const std::string& typed) {
    std::deque<Message> steps;
    steps.push_back(zarn::testing::MouseAt(kMsgMouseMove, 0, 5, 5));
    zarn::testing::AppendTyped(steps, typed);
    // Each key waits until the keys before it have been read, so a key
    // meant for the question box is not taken by the dialog.
    platform::UseBackend(std::make_unique<zarn::testing::PacedInput>(std::move(steps)));
  }

  // Tab through fields 1 to 11, then the answers for the switches AN, 28
  // and 29 (each "j\t" or "\t"; Enter on the last field ends the dialog).
  static std::string Pass(const std::string& an, const std::string& apart,
                          const std::string& rounding) {
    // Eleven tabs lead to field 12, the AN switch. The two switches after it are fields 13 and 14,
    // and 14 is the last.
    return std::string(11, '\t') + an + apart + rounding;
  }
};

TEST_F(CorrectionSettingsTest, BothExclusiveSwitchesAndNoBringsTheDialogBackWithBothOn) {
  const uint32_t boxes = LastMessageBox().shownCount;
  // First pass turns both on; No; the second pass keeps them (Enter only)
  // and the question comes again; Yes turns sorting by travel off.
  Feed(Pass("j\t", "j\t", "\r") + "n" + std::string(13, '\t') + "\r" + "j");
  EditCorrectionSettings(0, 0);
  // The second box proves that No left both switches on: had either been cleared, the question
  // would not have come again.
  EXPECT_EQ(LastMessageBox().shownCount - boxes, 2u);
  const TCorrectionSettingsRec s = Section7();
  EXPECT_EQ(+s.TravelSort, 0);
  EXPECT_EQ(+s.KeepClearingApart, 1);
  EXPECT_NE(Log().find("#9803 : AKor A2="), std::string::npos);
  EXPECT_NE(Log().find("#9804 : AKor DC="), std::string::npos);
}

TEST_F(CorrectionSettingsTest, KeepingApartTurnsCornerRoundingOffAfterAWarning) {
  const uint32_t boxes = LastMessageBox().shownCount;
  // Sorting by travel is tabbed over and stays 0, so the question about exclusive switches does
  // not come up. The last Enter closes the warning.
  Feed(Pass("\t", "j\t", "j\r") + "\r");
  EditCorrectionSettings(0, 0);
  EXPECT_EQ(LastMessageBox().shownCount - boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("Apart and"), std::string::npos);
  const TCorrectionSettingsRec s = Section7();
  EXPECT_EQ(+s.KeepClearingApart, 1);
  EXPECT_EQ(+s.CornerRounding, 0);
}

TEST_F(CorrectionSettingsTest, AcceptedValuesAreWrittenAndOtherBytesKept) {
  TCorrectionSettingsRec before = Section7();
  // No key typed below touches these two fields; they show that the dialog keeps the rest of the
  // section as it found it.
  before.LayerSwitches[3] = 0;
  before.CutterTool = 17;
  StoreSection7(before);
  // A2 becomes 120, GL yes, DC yes.
  Feed("120\t\tj\t\t\t\tj\t" + std::string(6, '\t') + "\r");
  // By field, 120 goes into field 1, the first j into field 3 and the second j into field 7. Six
  // more tabs pass fields 8 to 13, and Enter on field 14 accepts.
  EditCorrectionSettings(0, 0);
  const TCorrectionSettingsRec s = Section7();
  EXPECT_EQ(+s.CornerAngle, 120.0f);
  EXPECT_EQ(+s.Side, 1);
  EXPECT_EQ(+s.CrossingCheck, 1);
  EXPECT_EQ(+s.PointReduction, 2);
  EXPECT_EQ(+s.LayerSwitches[3], 0);
  EXPECT_EQ(+s.CutterTool, 17);
  EXPECT_EQ(+s.ChooserOption1, +before.ChooserOption1);
}

TEST_F(CorrectionSettingsTest, CancelWritesAndLogsNothing) {
  const TCorrectionSettingsRec before = Section7();
  // Enter after 150 only leaves the first field. Escape then ends the dialog, and the typed 150
  // must be dropped.
  Feed("150\r\x1b");
  EditCorrectionSettings(0, 0);
  const TCorrectionSettingsRec after = Section7();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(Log().find("9803"), std::string::npos);
}

TEST_F(CorrectionSettingsTest, LogWritesBothLinesUnderTheirNumbers) {
  TCorrectionSettingsRec s = Section7();
  s.CornerAngle = 90.5f;
  s.CentreCornerAngle = 45.0f;
  s.Side = 1;
  s.HatchOverlap = 0.0f;
  s.RingOverlap = 0.0f;
  // The logging call takes no argument and works from the stored section, so the values have to be
  // there first.
  StoreSection7(s);
  LogCorrectionSettings();
  EXPECT_NE(Log().find("#9803 : AKor A2=90.5 A3=45 GL=1 \x9AZ=0 \x9AO=0\r\n"), std::string::npos);
  // The expected text comes from the formatter itself, so this checks the number, the prefix and
  // the line end; the wording has its own test above.
  EXPECT_NE(Log().find("#9804 : " + CorrectionLogLine2(s) + "\r\n"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
