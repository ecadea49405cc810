// The relief wizard: its default milling passes (only when no pass has a
// tool), the start tools read into an empty table only, the step menu's
// rules (steps out of order do nothing, next and back sound at the ends,
// a failed export goes back to milling, a good one to the start, the
// current step marked), a relief set refused with a message, the relief
// module flag given back when the wizard ends, and the shipped sample
// reliefs that the first IMPORT opens on.
#include "relief/module/relief_wizard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/shipped_data.h"
#include "machining/tool_files.h"
#include "machining/tool_table.h"
#include "relief/model/relief_fixture.h"
#include "relief/texture/new_relief.h"
#include "shell/startup.h"
#include "support/build_paths.h"
#include "support/message_boxes.h"
#include "ui/picture_menus.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr uint8_t kCurrentStepColour = 113;

class ReliefWizardTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    ResetReliefWizardRoutines();
    ReliefWizardStep = 0;
    TReliefWizardRoutines& w = ReliefWizardRoutines();
    w.RunMenu = [this](TMenuRec& menu) {
      int marked = 0;
      for (int i = 1; i <= 9; ++i)
        if (menu.Colours[size_t(i)] == kCurrentStepColour) marked = i;
      markedItems.push_back(marked);
      menu.Selected = int16_t(choices.empty() ? 0 : choices.front());
      if (!choices.empty()) choices.pop_front();
    };
    w.SignalAttention = [this] { ++sounds; };
    w.ExportReliefPaths = [this] {
      const bool ok = exportResults.front();
      exportResults.pop_front();
      return ok;
    };
    w.ReliefWizardMillingStep = [](bool) { return true; };
    w.ReliefFilterMenu = [] {};
    w.ReliefMirrorMenu = [] {};
    TReliefHeader h{};
    FillReliefHeader(h, 2, 2, 0, 10, 1, 1, 0.01f, 0, 0, 0, "W");
    WriteRelief(CurrentReliefName(), h, {{0, 10}, {10, 0}});
  }
  void TearDown() override {
    ResetReliefWizardRoutines();
    ReliefWizardStep = 0;
    ReliefModuleActive = 0;
    CommandCode = 0;
    ReliefFixture::TearDown();
  }
  std::deque<int> choices;
  std::deque<bool> exportResults;
  std::vector<int> markedItems;
  int sounds = 0;
};

TEST_F(ReliefWizardTest, DefaultPassesOnlyWhenNoPassHasATool) {
  uint8_t s[kMillingPassBytes];
  std::memset(s, 0x11, sizeof s);
  const int16_t none = -1;
  for (size_t at : {0, 29, 58}) std::memcpy(s + at, &none, 2);
  WriteSection(kMillingPassSection, s, sizeof s);
  SetDefaultMillingPasses();
  uint8_t after[kMillingPassBytes];
  ReadSection(kMillingPassSection, after, sizeof after);
  int16_t tool = 0;
  std::memcpy(&tool, after + 58, 2);
  EXPECT_EQ(tool, 8);
  EXPECT_EQ(after[61], 'H');
  EXPECT_EQ(after[62], 'A');
  float f76 = 0, f81 = 0;
  std::memcpy(&f76, after + 76, 4);
  std::memcpy(&f81, after + 81, 4);
  EXPECT_FLOAT_EQ(f76, 5.0f);
  EXPECT_FLOAT_EQ(f81, 0.5f);
  EXPECT_EQ(after[56], 1);
  EXPECT_EQ(after[27], 0);

  // Pass 1 with tool 3: the section stays byte for byte.
  const int16_t three = 3;
  std::memcpy(s, &three, 2);
  WriteSection(kMillingPassSection, s, sizeof s);
  SetDefaultMillingPasses();
  ReadSection(kMillingPassSection, after, sizeof after);
  EXPECT_EQ(std::memcmp(after, s, sizeof s), 0);
}

TEST_F(ReliefWizardTest, StepsOutOfOrderDoNothingAndTheEndsSound) {
  ReliefWizardStep = 1;
  // Milling at step 1, back, back, back at 0, then four times next, next at
  // 4, and a cancel that keeps the step.
  choices = {4, 7, 7, 6, 6, 6, 6, 6, 0};
  ReliefWizardStepMenu(false, 6002);
  EXPECT_EQ(markedItems, (std::vector<int>{2, 2, 1, 1, 2, 3, 4, 5, 5}));
  EXPECT_EQ(sounds, 2);
  EXPECT_EQ(ReliefWizardStep, 4);
}

TEST_F(ReliefWizardTest, FailedExportGoesBackToMillingAndAGoodOneToTheStart) {
  ReliefWizardStep = 4;
  exportResults = {false, true};
  choices = {5, 6, 5, 0};
  ReliefWizardStepMenu(false, 6002);
  EXPECT_EQ(markedItems, (std::vector<int>{5, 4, 5, 1}));
  EXPECT_EQ(ReliefWizardStep, 0);
  EXPECT_TRUE(exportResults.empty());
}

TEST_F(ReliefWizardTest, ReliefSetIsRefusedWithAMessageAndTheStepStays) {
  ReliefWizardRoutines().ImportReliefSource = &ImportReliefSource;
  ReliefWizardRoutines().SelectFileName = [](const std::string&, const std::string&, uint8_t,
                                             uint8_t, std::string& name) {
    name = "/tmp/SET.ZRS";
  };
  choices = {1, 9};
  EXPECT_EQ(testing::CountMessageBoxes([] { ReliefWizardStepMenu(false, 6002); }), 1u);
  EXPECT_EQ(markedItems, (std::vector<int>{1, 1}));
  EXPECT_EQ(ReliefWizardStep, 0);
}

// The samples as the program installs them into a fresh program folder:
// the IMPORT step's file choice opens in the samples folder, and each
// sample unpacks into the current relief. Heights by hand (cells of 0.5
// mm, step 0.01 mm, ground 0): the dome of the sphere R 30 and height 8 is
// 800 at its centre (25, 25) and sqrt(30^2 - 20^2) - 22 = 0.3607 mm, 36
// counts, 20 mm to its right; the rosette's centre dome is 6 mm high, its
// petals of R 8 and 4 mm sit 18 mm out (a petal at (48, 30)); the knob
// tile's knobs of 2 mm stand every 10 mm from 5 mm on, 4.47 mm wide at
// their base, so its edge rows and columns are ground and it repeats.
TEST_F(ReliefWizardTest, TheShippedSamplesAreTheFirstImportFolderAndLoad) {
  ASSERT_GE(RefreshShippedData(ZARN_SHIPPED, root_.string()), 0);
  const std::string samples = ExpandPath("") + kSamplesFolderName + "/";
  ASSERT_TRUE(std::filesystem::is_directory(samples));
  SetSamplesImportFolder();
  EXPECT_EQ(ReadFolderSection(kWizardImportFolderSection), samples);

  struct Case {
    const char* file;
    uint16_t cells;
    int16_t max;
    // (row from the bottom, column, count)
    std::vector<std::array<int, 3>> cells_;
  };
  const Case cases[] = {
      {"KUPPEL.ZRP", 100, 800, {{50, 50, 800}, {50, 90, 36}, {0, 0, 0}, {90, 50, 36}}},
      {"ROSETTE.ZRP", 120, 600, {{60, 60, 600}, {60, 96, 400}, {96, 60, 400}, {0, 0, 0}}},
      {"NOPPEN.ZRP", 80, 200, {{10, 10, 200}, {70, 30, 200}, {0, 40, 0}, {79, 79, 0}, {10, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string opened;
    ReliefWizardRoutines().SelectFileName = [&](const std::string& folder, const std::string&,
                                                uint8_t, uint8_t, std::string& name) {
      opened = folder;
      name = folder + c.file;
    };
    // Each import stores its file's folder, the samples folder again.
    EXPECT_TRUE(ImportReliefSource(false));
    EXPECT_EQ(opened, samples);
    const TReliefHeader h = HeaderOf(CurrentReliefName());
    ASSERT_EQ(h.Rows, c.cells);
    ASSERT_EQ(h.Columns, c.cells);
    EXPECT_FLOAT_EQ(h.CellX, 0.5f);
    EXPECT_FLOAT_EQ(h.HeightStep, 0.01f);
    EXPECT_EQ(h.MaxHeight, c.max);
    const auto rows = RowsOf(CurrentReliefName(), c.cells);
    ASSERT_EQ(rows.size(), c.cells);
    for (const auto& [row, column, count] : c.cells_)
      EXPECT_EQ(rows[size_t(c.cells - 1 - row)][size_t(column)], count) << row << " " << column;
  }
}

// IMPORT of a relief file that is damaged or empty: the relief, its backup
// and its object files stay byte for byte, the file is said to be
// unreadable, and the wizard stays at its first step. A whole file is taken
// and the wizard goes on.
TEST_F(ReliefWizardTest, ADamagedOrEmptyReliefFileKeepsTheReliefAndTheFirstStep) {
  ReliefWizardRoutines().ImportReliefSource = &ImportReliefSource;
  std::string chosen;
  ReliefWizardRoutines().SelectFileName = [&](const std::string&, const std::string&, uint8_t,
                                              uint8_t, std::string& name) { name = chosen; };
  TReliefHeader huge{};
  FillReliefHeader(huge, 30000, 30000, 0, 10, 1, 1, 0.01f, 0, 0, 0, "Huge");
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"EMPTY.ZRL", ""},
      {"HUGE.ZRL", Bytes(&huge, sizeof huge) + std::string(8, '\x01')},
      {"EMPTY.ZRP", ""},
      {"ONE.ZRP", "P"},
      {"JUNK.RLF", "not a relief at all"},
  };
  const std::string relief = ReadFile(CurrentReliefName());
  WriteFile("RELAR0.BAK", "the undo copy");
  WriteFile("RO1.TMR", "object one");
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    WriteFile(f.name, f.bytes);
    chosen = Path(f.name);
    choices = {1, 9};
    markedItems.clear();
    ReliefWizardStep = 0;
    EXPECT_EQ(testing::CountMessageBoxes([] { ReliefWizardStepMenu(false, 6002); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "The file cannot be read!");
    EXPECT_EQ(ReliefWizardStep, 0);
    EXPECT_EQ(markedItems, (std::vector<int>{1, 1}));
    EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
    EXPECT_EQ(ReadFile("RELAR0.BAK"), "the undo copy");
    EXPECT_EQ(ReadFile("RO1.TMR"), "object one");
  }
  // A whole relief file is taken: the relief before becomes the backup,
  // the objects of the relief before go.
  WritePlate("PLATE.ZRL");
  chosen = Path("PLATE.ZRL");
  choices = {1, 0};
  ReliefWizardStepMenu(false, 6002);
  EXPECT_EQ(ReliefWizardStep, 1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), ReadFile("PLATE.ZRL"));
  EXPECT_EQ(ReadFile("RELAR0.BAK"), relief);
  EXPECT_FALSE(Exists("RO1.TMR"));
}

// IMPORT of a DXF of 3D faces given up on the new relief's form: no
// import, so the wizard stays at its first step with the relief as it was,
// and says nothing about the file, whose faces were fine.
TEST_F(ReliefWizardTest, ADxfImportCancelledOnTheFormStaysAtTheFirstStepWithoutAMessage) {
  ReliefWizardRoutines().ImportReliefSource = &ImportReliefSource;
  ReliefWizardRoutines().SelectFileName = [this](const std::string&, const std::string&, uint8_t,
                                                 uint8_t, std::string& name) {
    name = Path("FACE.DXF");
  };
  WriteFile("FACE.DXF",
            "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n0\n20\n0\n30\n2\n11\n9\n21\n0\n31\n2\n"
            "12\n9\n22\n9\n32\n2\n13\n0\n23\n9\n33\n2\n0\nENDSEC\n0\nEOF\n");
  NewReliefRoutines().RunForm = [](const std::string&, TFieldDescArray& f, uint16_t) {
    f[kFieldRecordCount - 1].Decimals = 3;  // cancelled
  };
  const std::string relief = ReadFile(CurrentReliefName());
  choices = {1, 9};
  EXPECT_EQ(testing::CountMessageBoxes([] { ReliefWizardStepMenu(false, 6002); }), 0u);
  EXPECT_EQ(ReliefWizardStep, 0);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  ResetNewReliefRoutines();
  PendingErrorCode = 0;
}

class WizardEntryTest : public ReliefWizardTest {
 protected:
  // A start tool file of five tools named T0 .. T4.
  void WriteStartTools() {
    std::string bytes(size_t(kToolFileNoteBytes), '\0');
    for (int i = 0; i < 5; ++i) {
      TToolRec t{};
      InitToolRec(t, 0);
      t.Name[0] = 2;
      t.Name[1] = 'T';
      t.Name[2] = uint8_t('0' + i);
      t.PlungeDepth = 0.5f;
      bytes.append(reinterpret_cast<const char*>(&t), sizeof t);
    }
    WriteFile(kStartToolFile, bytes);
  }
  void RunWizardToItsEnd() {
    choices = {9};
    ReliefWizardRoutines().MainInputLoop = [] { CommandCode = 9998; };
    ReliefWizardRoutines().CheckInstallation = [] {};
    ReliefWizard();
  }
  static std::string ToolName(int16_t n) {
    TToolRec t{};
    GetToolRec(t, n);
    return std::string(reinterpret_cast<const char*>(t.Name + 1), t.Name[0]);
  }
};

TEST_F(WizardEntryTest, StartToolsFillAnEmptyTableAndTheModuleFlagIsGivenBack) {
  ResetToolTable();
  WriteStartTools();
  RunWizardToItsEnd();
  for (int16_t n = 0; n < 5; ++n) EXPECT_EQ(ToolName(n), std::string("T") + char('0' + n));
  EXPECT_TRUE(ToolName(5).empty());
  EXPECT_EQ(ReliefModuleActive, 0);
}

TEST_F(WizardEntryTest, StartToolsAreNotReadWhenATableToolIsDefined) {
  ResetToolTable();
  TToolRec mine{};
  InitToolRec(mine, 0);
  mine.Name[0] = 1;
  mine.Name[1] = 'M';
  SetToolRec(mine, 3);
  WriteStartTools();
  RunWizardToItsEnd();
  EXPECT_TRUE(ToolName(0).empty());
  EXPECT_EQ(ToolName(3), "M");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
