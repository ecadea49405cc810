// The machine window's set-up pages and type menu with the dialogs, menus
// and position input replaced by a user who edits the fields as the dialog
// engine reports them: record 20 holds the exit code and whether a value
// changed, F2 leaves its exit code in the field it was pressed on.
#include "machine/machine_setup_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machine/machine_window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// One showing of a dialog: what the user does, how he leaves, and the
// field (0-based) on which he pressed F2.
struct Round {
  std::function<void(TFieldDescArray&)> edit;
  uint8_t exit = 8;
  int f2 = -1;
};

class MachinePagesTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName,
              testing::MakeTextFile({{143, "Port"}, {887, "Parity"}, {1077, "Delay"},
                                     {722, "X"}, {914, "Step and repeat off:"},
                                     {915, "repeat count set."}, {2523, "Factor"},
                                     {5858, "Not written."}},
                                    6000));
    OpenTextFile();
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    WriteDefaultSection(kMachineSection);
    ReadMachineRec(rec_);
    window_.Machine = &rec_;
    window_.Type = rec_.Type;
    TMachinePageRoutines& r = MachinePageRoutines();
    r.RunDialog = [this](const std::string& title, TFieldDescArray& fields, uint16_t flags,
                         const std::string&, int16_t, int16_t) {
      titles_.push_back(title);
      shown_.emplace_back();
      const int n = flags & kFieldCountMask;
      for (int i = 0; i < n; ++i) shown_.back().push_back(fields[size_t(i)].Label);
      Round round;
      if (!rounds_.empty() && titles_.size() < 10) {
        round = rounds_.front();
        rounds_.pop_front();
      } else {
        round.exit = 3;
      }
      std::vector<std::string> texts;
      std::vector<float> values;
      for (int i = 0; i < n; ++i) {
        texts.push_back(fields[size_t(i)].Text);
        values.push_back(fields[size_t(i)].Value);
      }
      if (round.edit) round.edit(fields);
      bool changed = false;
      for (int i = 0; i < n; ++i) {
        TFieldDescRec& f = fields[size_t(i)];
        f.Decimals = 0;
        if (round.exit == 3) {
          f.Text = texts[size_t(i)];
          f.Value = values[size_t(i)];
        }
        changed = changed || f.Text != texts[size_t(i)] || f.Value != values[size_t(i)];
      }
      if (round.f2 >= 0) fields[size_t(round.f2)].Decimals = 9;
      fields[kFieldRecordCount - 1].Decimals = round.exit;
      fields[kFieldRecordCount - 1].Width = changed ? 1 : 0;
    };
    r.RunMenu = [this](TMenuRec& menu) {
      menus_.push_back(menu.Items);
      menu.Selected = menuChoices_.empty() ? 0 : menuChoices_.front();
      if (!menuChoices_.empty()) menuChoices_.pop_front();
    };
    r.PositionInput = [this](const std::string&, const std::string&, uint8_t flags, uint8_t,
                             float&, float&, float& z, float&, float, TMachineRec&,
                             const TToolRec*, uint8_t) {
      positionFlags_.push_back(flags);
      if (!takenZ_.empty()) {
        z = takenZ_.front();
        takenZ_.pop_front();
      }
    };
    r.Warning = [this](const std::string& text) { warnings_.push_back(text); };
    r.AskYesNo = [](const std::string&) { return true; };
    r.VavInit = [] {};
  }
  void TearDown() override {
    ResetMachinePageRoutines();
    CloseTextFile();
    SilentProgramFolder::TearDown();
  }
  void UseType(uint8_t type) {
    rec_.Type = type;
    window_.Type = type;
    WriteMachineRec(rec_);
  }
  static TMachineRec Stored() {
    TMachineRec out{};
    ReadMachineRec(out);
    return out;
  }
  static std::function<void(TFieldDescArray&)> Texts(std::vector<std::string> texts) {
    return [texts](TFieldDescArray& f) {
      for (size_t i = 0; i < texts.size(); ++i) f[i].Text = texts[i];
    };
  }

  TMachineRec rec_{};
  TMachineWindowRec window_;
  std::deque<Round> rounds_;
  std::deque<int> menuChoices_;
  std::vector<std::string> titles_, warnings_;
  std::vector<std::vector<std::string>> shown_;
  std::vector<std::array<std::string, kMenuItemCount + 1>> menus_;
  std::vector<uint8_t> positionFlags_;
  std::deque<float> takenZ_;  // the Z each position input hands back
};

TEST_F(MachinePagesTest, AxisLettersAreStoredBySignAndAWrongSetShowsThePageAgain) {
  UseType(2);  // three axes
  rounds_ = {{Texts({"+Z", "-Z", "+X"})}, {Texts({"-Y", "+X", "+Z"})}};
  EditAxisLettersPage(rec_, window_);
  ASSERT_EQ(titles_.size(), 2u);
  EXPECT_EQ(shown_[0].size(), 3u);
  EXPECT_EQ(std::string(Stored().AxisLetters, 4), "yXZA");

  // Two axes (MIMAKI): the same letter twice and a Z are refused; a letter
  // in lower case after its sign is taken.
  UseType(0);
  titles_.clear();
  rounds_ = {{Texts({"+X", "-X"})}, {Texts({"+Y", "+Z"})}, {Texts({"+y", "-x"})}};
  EditAxisLettersPage(rec_, window_);
  EXPECT_EQ(titles_.size(), 3u);
  EXPECT_EQ(std::string(Stored().AxisLetters, 4), "YxZA");
}

TEST(MachineAxisLetters, ParseAndRule) {
  const struct {
    const char* text;
    bool good;
    char letter;
  } cases[] = {{"+X", true, 'X'}, {"-X", true, 'x'}, {"-a", true, 'a'}, {"+z", true, 'Z'},
               {"X", false, ' '},  {"*Y", false, ' '}, {"+B", false, ' '}, {"", false, ' '}};
  for (const auto& c : cases) {
    char letter = '?';
    EXPECT_EQ(ParseAxisLetter(c.text, letter), c.good) << c.text;
    EXPECT_EQ(letter, c.letter) << c.text;
  }
  EXPECT_EQ(AxisLetterText('y'), "-Y");
  EXPECT_EQ(AxisLetterText('A'), "+A");
  EXPECT_TRUE(AxisLettersValid("xY", 2));
  EXPECT_FALSE(AxisLettersValid("xA", 2));
  EXPECT_TRUE(AxisLettersValid("XyZ", 2));  // only the first two count
  EXPECT_TRUE(AxisLettersValid("yXZ", 3));
  EXPECT_FALSE(AxisLettersValid("XYa", 3));
  EXPECT_FALSE(AxisLettersValid("XYZz", 4));
  EXPECT_TRUE(AxisLettersValid("AZYX", 4));
}

TEST_F(MachinePagesTest, KuhlmannSerialPageForcesItsLineAndShowsPortAndDelayOnly) {
  UseType(5);
  rec_.Baud = 19200, rec_.Parity = 'E', rec_.StopBits = 2, rec_.DataBits = 7, rec_.Handshake = 3;
  rounds_ = {{[](TFieldDescArray& f) { f[1].Value = 4; }}};
  EditSerialPage(rec_, window_);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], (std::vector<std::string>{"Port", "Delay"}));
  const TMachineRec s = Stored();
  EXPECT_EQ(+s.Baud, 9600);
  EXPECT_EQ(+s.Parity, 'O');
  EXPECT_EQ(+s.StopBits, 1);
  EXPECT_EQ(+s.DataBits, 8);
  EXPECT_EQ(+s.Handshake, 1);
  EXPECT_EQ(+s.ByteDelay, 4);
}

TEST_F(MachinePagesTest, ParityIsAFieldOfTheMimakiPageOnlyAndIsCheckedUpperCased) {
  UseType(0);
  // Port and baud keep their values; only the parity letter is typed.
  rounds_ = {{[](TFieldDescArray& f) { f[2].Text = "Q"; }},
             {[](TFieldDescArray& f) { f[2].Text = "o"; }}};
  EditSerialPage(rec_, window_);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].size(), 7u);
  EXPECT_EQ(shown_[0][2], "Parity");
  EXPECT_EQ(+Stored().Parity, 'O');

  UseType(2);
  shown_.clear();
  rounds_ = {{}};
  EditSerialPage(rec_, window_);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].size(), 3u);
  for (const std::string& label : shown_[0]) EXPECT_NE(label, "Parity");
}

TEST_F(MachinePagesTest, RepeatCountSwitchesStepAndRepeatOffWithAWarning) {
  UseType(2);
  // Step and repeat is the first field, the repeat count the eighth (the
  // field before it is hidden on a LANG MCG page).
  rounds_ = {{[](TFieldDescArray& f) {
    f[0].Value = 1;
    f[7].Value = 2;
  }}};
  EditStepRepeatPage(rec_, window_);
  const TMachineRec s = Stored();
  EXPECT_EQ(+s.StepRepeat, 'N');
  EXPECT_EQ(+s.RepeatCount, 2);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "Step and repeat off:\r\nrepeat count set.");

  // With step and repeat on and the count back at 0, nothing is said.
  warnings_.clear();
  rounds_ = {{[](TFieldDescArray& f) {
    f[0].Value = 1;
    f[7].Value = 0;
  }}};
  EditStepRepeatPage(rec_, window_);
  EXPECT_EQ(+Stored().StepRepeat, 'J');
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(MachinePagesTest, F2OnAnAxisFactorTakesTheStandardFactorAndShowsThePageAgain) {
  // LANG MCG: the drive menu, item 4 "8 mm / 3200 steps" on the Y factor
  // (the fifth shown field: X, Y, Z travel, X factor, Y factor).
  testing::OpenShippedTexts();
  UseType(2);
  rounds_ = {{nullptr, 9, 4}, {}};
  menuChoices_ = {4};
  EditAxesPage(rec_, window_);
  ASSERT_EQ(titles_.size(), 2u);
  ASSERT_EQ(menus_.size(), 1u);
  EXPECT_EQ(menus_[0][4], "8 mm / 3200 steps");
  EXPECT_FLOAT_EQ(+Stored().AxisFactor[1], 0.0025f);
  EXPECT_FLOAT_EQ(+Stored().AxisFactor[0], 0.01f);

  // MIMAKI: F2 on the X factor puts 0.01 in; F2 on the work-area check
  // (the last field) ends the page without touching a factor.
  UseType(0);
  rec_.AxisFactor[0] = 0.02f;
  WriteMachineRec(rec_);
  titles_.clear();
  rounds_ = {{nullptr, 9, 3}, {nullptr, 9, 6}};
  EditAxesPage(rec_, window_);
  EXPECT_EQ(titles_.size(), 2u);
  EXPECT_FLOAT_EQ(+Stored().AxisFactor[0], 0.01f);

  // A cancel after a factor was set goes back to the record before the page.
  rec_.AxisFactor[2] = 0.05f;
  WriteMachineRec(rec_);
  rounds_ = {{nullptr, 9, 5}, {nullptr, 3}};
  EditAxesPage(rec_, window_);
  EXPECT_FLOAT_EQ(+rec_.AxisFactor[2], 0.05f);
  EXPECT_FLOAT_EQ(+Stored().AxisFactor[2], 0.05f);
}

TEST(MachineStandardFactor, FixedFactorsByType) {
  EXPECT_FLOAT_EQ(StandardAxisFactor(0, 0.5f), 0.01f);
  EXPECT_FLOAT_EQ(StandardAxisFactor(9, 0.5f), 0.01f);
  EXPECT_FLOAT_EQ(StandardAxisFactor(4, 0.5f), 0.001f);
  EXPECT_FLOAT_EQ(StandardAxisFactor(6, 0.5f), 0.5f);
}

TEST_F(MachinePagesTest, GeneralPageWithoutToolMeasuringClearsTheStationLengths) {
  UseType(2);
  rec_.ToolMeasuring = 5;
  rec_.ToolLengthMode = 1;
  rec_.ToolChanger = 'J';
  SetStationToolLength(rec_, 7, 42.0f);
  // Tool measuring is the last field of the LANG MCG page (mask 0x2E7F:
  // fields 1-7, 10-12 and 14 of the page shown).
  rounds_ = {{[](TFieldDescArray& f) { f[10].Value = 0; }}};
  EditGeneralPage(rec_, window_);
  ASSERT_EQ(shown_.size(), 1u);
  ASSERT_EQ(shown_[0].size(), 11u);
  const TMachineRec s = Stored();
  EXPECT_EQ(+s.ToolMeasuring, 0);
  EXPECT_EQ(+s.ToolLengthMode, 3);
  EXPECT_EQ(+s.ToolChanger, 'N');
  EXPECT_EQ(StationToolLength(s, 7), 0.0f);
}

TEST_F(MachinePagesTest, ParkPageOfAKuhlmannZeroesTheHiddenZAndA) {
  UseType(5);
  rec_.ParkZ = 12.0f;
  rec_.ParkA = 90.0f;
  rounds_ = {{[](TFieldDescArray& f) { f[1].Value = 100; }, 9, 2}};
  EditParkPage(rec_, window_);
  ASSERT_EQ(shown_[0].size(), 3u);
  const TMachineRec s = Stored();
  EXPECT_EQ(+s.ParkX, 100.0f);
  EXPECT_EQ(+s.ParkZ, 0.0f);
  EXPECT_EQ(+s.ParkA, 0.0f);
  // X and Y were shown, F2 on Y asks for the position with the machine.
  ASSERT_EQ(positionFlags_.size(), 1u);
  EXPECT_EQ(positionFlags_[0], 1 + 2 + 16 + 64);
}

TEST_F(MachinePagesTest, ToolProbePageMeasuresTheLengthReferenceWithF2) {
  // Kuhlmann (mask 0x7ED): mode, tool in use, probing travel, probing
  // speed, probe check, probe X, Y, Z and the reference; the flap and the
  // probe lift hidden.
  UseType(5);
  rec_.ToolInUse = 3;
  SetStationToolLength(rec_, 3, 25.0f);
  rec_.ToolProbeX = 7.0f;
  // F2 on the reference (the last field); the page's own position input
  // hands back no Z, the measuring one Z 12.5.
  takenZ_ = {0.0f, 12.5f};
  rounds_ = {{nullptr, 9, 8}};
  EditToolProbePage(rec_, window_);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].size(), 9u);
  ASSERT_EQ(positionFlags_.size(), 2u);
  EXPECT_EQ(positionFlags_[0], 1 + 2 + 4 + 64);  // X, Y, Z shown; no F2 on them
  EXPECT_EQ(positionFlags_[1], 4 + 16 + 64);
  // 12.5 + the length 25 of tool 3, written although nothing was typed.
  EXPECT_FLOAT_EQ(+Stored().LengthReference, 37.5f);
  EXPECT_FLOAT_EQ(+Stored().ToolProbeX, 7.0f);
}

TEST_F(MachinePagesTest, PreviewAnglesAreStoredOnlyWhenThePanelIsLeftWithOk) {
  UseType(2);
  uint8_t panelExit = 3;
  MachinePageRoutines().ViewAnglePanel = [&](float& turn, float& tilt, int16_t& projection,
                                             uint8_t& style, uint8_t& exitState) {
    EXPECT_EQ(projection, -1);
    turn = 30.0f, tilt = 50.0f, style = 2;
    exitState = panelExit;
  };
  // Preview on, box and the angle question: three fields; yes to the angles.
  rounds_ = {{[](TFieldDescArray& f) { f[2].Value = 1; }}};
  EditPreviewPage(rec_);
  ASSERT_EQ(shown_[0].size(), 3u);
  EXPECT_FLOAT_EQ(+Stored().PreviewTurn, 20.0f);  // the panel was cancelled
  panelExit = 2;
  rounds_ = {{[](TFieldDescArray& f) { f[2].Value = 1; }}};
  EditPreviewPage(rec_);
  const TMachineRec s = Stored();
  EXPECT_FLOAT_EQ(+s.PreviewTurn, 30.0f);
  EXPECT_FLOAT_EQ(+s.PreviewTilt, 50.0f);
  EXPECT_EQ(+s.PreviewLineStyle, 2);
}

TEST_F(MachinePagesTest, ChoosingTheTypeAppliesItsPresetsOnlyWhenItChanges) {
  UseType(2);
  rec_.AxisFactor[0] = rec_.AxisFactor[3] = 0.005f;
  menuChoices_ = {4};
  ChooseMachineType(rec_, window_);
  ASSERT_EQ(menus_.size(), 1u);
  EXPECT_EQ(menus_[0][4], "Gravograph");
  TMachineRec s = Stored();
  EXPECT_EQ(+s.Type, 8);
  EXPECT_FLOAT_EQ(+s.MaxFeed, 3.6f);
  EXPECT_EQ(+s.MaxSpindle, 60000.0f);
  EXPECT_EQ(+s.MinSpindle, 5000.0f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(+s.AxisFactor[i], 0.01f) << i;
  EXPECT_EQ(+s.Baud, 19200);
  EXPECT_EQ(window_.Type, 8);

  // Gravograph again: nothing is saved.
  rec_.MaxFeed = 5.0f;
  menuChoices_ = {4};
  ChooseMachineType(rec_, window_);
  EXPECT_FLOAT_EQ(+Stored().MaxFeed, 3.6f);
  // No choice: the record stays as it is.
  menuChoices_ = {0};
  ChooseMachineType(rec_, window_);
  EXPECT_EQ(+rec_.Type, 8);
}

TEST_F(MachinePagesTest, ParameterFilesLoadSaveAndReset) {
  UseType(2);
  TMachineRec other = rec_;
  other.Type = 9;
  other.Unused2815 = 'Q';
  const std::string pam = Path("SET.PAM");
  std::ofstream(pam, std::ios::binary).write(reinterpret_cast<const char*>(&other), sizeof other);
  MachinePageRoutines().SelectFile = [&](const std::string&, const std::string& ext, uint8_t,
                                         uint8_t, std::string& chosen) {
    EXPECT_EQ(ext, ".PAM");
    chosen = pam;
  };
  menuChoices_ = {1};
  ParameterFileMenu(window_);
  EXPECT_EQ(+rec_.Type, 9);
  EXPECT_EQ(+Stored().Unused2815, 'Q');
  EXPECT_EQ(window_.Type, 2);  // the window keeps its type until opened again

  // Saved again under the same name: the same 4075 bytes.
  rec_.Unused2816 = 'W';
  menuChoices_ = {2};
  ParameterFileMenu(window_);
  std::ifstream in(pam, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 4075u);
  EXPECT_EQ(std::memcmp(bytes.data(), &rec_, 4075), 0);

  // A file that cannot be written is said so; the old one stays.
  const std::string missing = Path("nowhere/SET.PAM");
  MachinePageRoutines().SelectFile = [&](const std::string&, const std::string&, uint8_t,
                                         uint8_t, std::string& chosen) { chosen = missing; };
  menuChoices_ = {2};
  ParameterFileMenu(window_);
  EXPECT_EQ(warnings_, std::vector<std::string>{"Not written."});

  // Reset: the defaults come back (type 2, 'K' at byte 2815).
  menuChoices_ = {3};
  ParameterFileMenu(window_);
  EXPECT_EQ(+rec_.Type, 2);
  EXPECT_EQ(+rec_.Unused2815, 'K');
  EXPECT_EQ(+Stored().Unused2816, 'R');
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
