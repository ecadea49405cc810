/*
 * Checks which files, settings and globals ClearWorkFiles resets for each group flag, and how
 * FinishInterruptedClearing completes a clearing from the mark file left on disk. The fixture
 * starts each test in a temporary folder with the drawing name OLD.LG1, which serves as a
 * telltale: a clearing that does any work drops it, one that does nothing keeps it. Some files are
 * emptied and others deleted, so the tests check content and existence separately. The last test
 * covers the transform dialog's start values and needs no files.
 */
#include "ui/work_file_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "support/quiet_backend.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using zarn::testing::TitleBackend;

// 26 bytes make two element records of 13 bytes, which agrees with the record count of 2 the tests
// set beside it.
const std::string kSomeRecords(26, '\x0A');

class WorkFileCleanupTest : public zarn::testing::TempProgramFolder {
 protected:
  // The name and the option are set after the defaults, which would overwrite them. With
  // HighestLayer at 4 the layer loops cover files 0 to 4.
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    WriteDefaultSettings();
    ApplySettings();
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    HighestLayer = 4;
    CurrentLayer = 0;
    SelectionActive = 0;
    SetDrawingName("OLD.LG1");
    SetToolResetOption(false);
  }
  static void SetDrawingName(const std::string& name) {
    uint8_t section[256] = {};
    section[0] = uint8_t(name.size());
    std::memcpy(section + 1, name.data(), name.size());
    WriteSection(26, section, sizeof section);
  }
  static std::string DrawingName() {
    uint8_t section[256] = {};
    ReadSection(26, section, sizeof section);
    return std::string(reinterpret_cast<char*>(section + 1), section[0]);
  }
  // The option is byte 107 of section 0; the rest of the section is read first and written back as
  // it was.
  static void SetToolResetOption(bool on) {
    uint8_t general[153];
    ReadSection(0, general, sizeof general);
    general[107] = on ? 1 : 0;
    WriteSection(0, general, sizeof general);
  }
  // The folder helpers take names relative to the temporary folder, while the name functions give
  // full paths. The prefix is cut by length alone, so the name must begin with WorkFolder.
  std::string Relative(const std::string& full) const { return full.substr(WorkFolder.size()); }
  std::string LayerFile(int16_t n) const {
    std::string name;
    LayerFileName(n, name);
    return Relative(name);
  }
  std::string ToolpathFile(int16_t n) const {
    std::string name;
    ToolpathLayerFileName(n, name);
    return Relative(name);
  }
  std::string PathFile(int16_t n) const {
    std::string name;
    PathLayerFilePath(n, name);
    return Relative(name);
  }
};

TEST_F(WorkFileCleanupTest, EverythingEmptiesLayersSavesSettingsAndRebuildsTheCaption) {
  for (int16_t i = 0; i <= HighestLayer; ++i) {
    WriteFile(LayerFile(i), kSomeRecords);
    LayerRecordCounts[i] = 2;
  }
  // Layer 15 lies above HighestLayer, which shows that the clearing of toolpath files does not
  // stop at that limit.
  WriteFile(ToolpathFile(15), kSomeRecords);
  WriteFile(PathFile(3), kSomeRecords);
  WriteFile("RELAR1.TMR", "x");
  WriteFile("LG_LDP.TMP", "x");
  WriteFile("EIGENSCH.TMP", "x");
  WriteFile("RAHMEN.TMP", kSomeRecords);
  WriteFile(kSelectionFileName, kSomeRecords);
  SelectionActive = 1;
  WorkArea.Min.Op = 1;
  ViewStored = 0;
  // Removed so that finding the file afterwards proves the clearing saved the settings.
  std::filesystem::remove(Path("ZARN.PAR"));

  std::string title;
  platform::UseBackend(std::make_unique<TitleBackend>(&title));
  ClearWorkFiles(kClearEverything);
  platform::UseHeadlessBackend(800, 600);

  for (int16_t i = 0; i <= HighestLayer; ++i) {
    EXPECT_TRUE(Exists(LayerFile(i))) << i;
    EXPECT_EQ(ReadFile(LayerFile(i)), "") << i;
    EXPECT_EQ(LayerRecordCounts[i], 0) << i;
  }
  // This file was not written above, so the clearing has to create it empty.
  EXPECT_TRUE(Exists(ToolpathFile(0)));
  EXPECT_EQ(ReadFile(ToolpathFile(15)), "");
  EXPECT_FALSE(Exists(PathFile(3)));
  EXPECT_FALSE(Exists("RELAR1.TMR"));
  EXPECT_FALSE(Exists("LG_LDP.TMP"));
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "");
  EXPECT_EQ(ReadFile("RAHMEN.TMP"), "");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), "");
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(WorkArea.Min.Op, 0);
  // A new sign: the header alone.
  EXPECT_EQ(ReadFile("ZS01.TMP").size(), size_t(kSignHeaderSize));
  // The empty work area is shown with the drawing view.
  EXPECT_EQ(ViewType, kViewDrawing);
  EXPECT_EQ(ViewStored, 1);
  EXPECT_FLOAT_EQ(StoredView.Max.X, WorkArea.Max.X);
  EXPECT_FLOAT_EQ(StoredView.Max.Y, WorkArea.Max.Y);
  // Saved, with the drawing name gone, and the caption built from it.
  EXPECT_EQ(DrawingName(), "");
  ASSERT_TRUE(Exists("ZARN.PAR"));
  const std::string saved = ReadFile("ZARN.PAR");
  ASSERT_EQ(saved.size(), size_t(kSettingsSize));
  // Byte 0 of section 26 is the name's length, so zero means no name in the saved file, not just
  // in memory.
  EXPECT_EQ(saved[size_t(GetSectionOffset(26))], '\0');
  EXPECT_NE(title.find("[]"), std::string::npos) << title;
  EXPECT_EQ(title.find("OLD.LG1"), std::string::npos) << title;
}

// Tools with the option off and an empty request both leave no group to clear, so the closing
// steps that drop the name and save the settings must not run.
TEST_F(WorkFileCleanupTest, ToolsAloneWithTheOptionOffDoesNothingAtAll) {
  WriteFile(LayerFile(0), kSomeRecords);
  std::filesystem::remove(Path("ZARN.PAR"));
  ClearWorkFiles(kClearTools);
  ClearWorkFiles(0);
  EXPECT_FALSE(Exists("ZARN.PAR"));
  EXPECT_EQ(DrawingName(), "OLD.LG1");
  EXPECT_EQ(ReadFile(LayerFile(0)), kSomeRecords);
}

TEST_F(WorkFileCleanupTest, ToolsResetWhenTheOptionIsOn) {
  SetToolResetOption(true);
  std::vector<uint8_t> tools(kSectionSizes[15]);
  ReadSection(15, tools.data(), uint16_t(tools.size()));
  const std::vector<uint8_t> defaults = tools;
  // The filler differs from the defaults, so bytes that were reset can be told from bytes left
  // alone.
  std::fill(tools.begin(), tools.end(), 0x55);
  WriteSection(15, tools.data(), uint16_t(tools.size()));
  ClearWorkFiles(kClearTools);
  ReadSection(15, tools.data(), uint16_t(tools.size()));
  // Tools 0 to 49 are back to their defaults (name at byte 1), the rest untouched.
  EXPECT_EQ(std::memcmp(tools.data() + 1, defaults.data() + 1, 20), 0);
  // Records are 140 bytes long, so this is byte 7001, the start of the name in tool 50, the first
  // one not reset.
  EXPECT_EQ(tools[50 * 140 + 1], 0x55);
  EXPECT_TRUE(Exists("ZARN.PAR"));
}

TEST_F(WorkFileCleanupTest, OnlyTheGroupsAskedForAreCleared) {
  WriteFile(LayerFile(0), kSomeRecords);
  WriteFile(ToolpathFile(2), kSomeRecords);
  WriteFile("EIGENSCH.TMP", "x");
  LayerRecordCounts[0] = 2;
  ClearWorkFiles(kClearToolpathLayers);
  EXPECT_EQ(ReadFile(ToolpathFile(2)), "");
  EXPECT_EQ(ReadFile(LayerFile(0)), kSomeRecords);
  // The count must stay with the file: a layer whose records remain may not be counted as empty.
  EXPECT_EQ(LayerRecordCounts[0], 2);
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "x");
  EXPECT_EQ(DrawingName(), "");  // the closing steps run for any group
}

TEST_F(WorkFileCleanupTest, ReliefClearsItsFilesAndResetsItsFirstValue) {
  WriteFile("RELAR0.TMR", "xyz");
  WriteFile("RELAR0.BAK", "x");
  WriteFile("Hintergr.TMH", "x");
  WriteFile("VekArZw.TMP", "x");
  ClearWorkFiles(kClearRelief);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), "");
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  EXPECT_FALSE(Exists("Hintergr.TMH"));
  EXPECT_EQ(ReadFile("VekArZw.TMP"), "");
  // Starts at a value other than the expected 10, so a read that fills nothing cannot pass.
  float first = 0;
  ReadSection(58, &first, sizeof first);
  EXPECT_FLOAT_EQ(first, 10.0f);
}

// A kill in the middle of a clearing: layer 0 already emptied, layer 1 not
// yet. The mark left on disk finishes the same groups at the next start and
// drops the drawing's name; what the groups leave alone stays.
TEST_F(WorkFileCleanupTest, AClearingAKillCutShortIsFinishedAtTheStart) {
  WriteFile(LayerFile(1), kSomeRecords);
  WriteFile("RELAR0.TMR", "xyz");
  const uint16_t groups = kClearDrawing | kClearSelection;
  // The mark is the 16-bit group mask, low byte first.
  WriteFile(kClearingMarkName, std::string{char(groups & 0xFF), char(groups >> 8)});
  EXPECT_TRUE(FinishInterruptedClearing());
  EXPECT_EQ(ReadFile(LayerFile(1)), "");
  EXPECT_EQ(DrawingName(), "");
  // The relief group is not in the mark, so its file keeps its content.
  EXPECT_EQ(ReadFile("RELAR0.TMR"), "xyz");
  EXPECT_FALSE(Exists(kClearingMarkName));
  // The first call removed the mark, so a second start finds nothing to finish.
  EXPECT_FALSE(FinishInterruptedClearing());
}

// A whole clearing leaves no mark; a torn or empty one clears nothing.
TEST_F(WorkFileCleanupTest, OnlyAWholeMarkFinishesAClearing) {
  WriteFile(LayerFile(0), kSomeRecords);
  ClearWorkFiles(kClearHelpLines);
  EXPECT_FALSE(Exists(kClearingMarkName));
  // The completed clearing above dropped the name; it is set again so the loop can show that bad
  // marks leave it alone.
  SetDrawingName("OLD.LG1");
  // One byte is too short, two zero bytes name no group, and three bytes are too long. The lengths
  // are given explicitly because a plain literal would end at its first zero byte.
  for (const std::string& mark : {std::string("\x02"), std::string(2, '\0'), std::string("\x02\0\0", 3)}) {
    WriteFile(kClearingMarkName, mark);
    EXPECT_FALSE(FinishInterruptedClearing());
    // A rejected mark is deleted too, so it is not met again at the next start.
    EXPECT_FALSE(Exists(kClearingMarkName));
  }
  EXPECT_EQ(ReadFile(LayerFile(0)), kSomeRecords);
  EXPECT_EQ(DrawingName(), "OLD.LG1");
}

TEST(TransformDialogStateTest, ResetPutsBackTheStartChoices) {
  // None of these values equals its start value, so a field the reset missed would show.
  TransformDialogChoices = {9, 9, 9, 9};
  TransformDialogOffsets = {1, 2, 3};
  ResetTransformDialogState();
  EXPECT_EQ(TransformDialogChoices, (std::array<uint8_t, 4>{1, 2, 5, 1}));
  EXPECT_EQ(TransformDialogOffsets, (std::array<float, 3>{0, 0, 0}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
