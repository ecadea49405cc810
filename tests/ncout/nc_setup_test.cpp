// The NC output set-up: file naming, the settings dialog, the dialect
// chooser and the hand-off set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ncout/dialect_chooser.h"
#include "ncout/nc_dialect_params.h"
#include "ncout/nc_file_name.h"
#include "ncout/nc_handoff_setup.h"
#include "ncout/nc_settings_dialog.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "ui/own_windows.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using platform::Framebuffer;

constexpr int32_t kW = 1024, kH = 768;

class NcSetupTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    platform::UseHeadlessBackend(kW, kH);
    SetFullViewPort();
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    HideCursor();
    MouseButtonState = 0;
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName));
    OpenTextFile();
    LoadBitmapStore(ZARN_SHIPPED);
    WriteDefaultSection(kNcSettingsSection);
    WriteDefaultSection(kExportFolderSection);
    ClearKeyQueue();
    SilentMode = 0;
    Framebuffer().Fill(0x00336699);
  }
  void TearDown() override {
    ClearKeyQueue();
    CloseTextFile();
    SilentMode = 0;
    platform::UseHeadlessBackend(kW, kH);
    TempProgramFolder::TearDown();
  }
  static std::vector<uint8_t> Section14() {
    const uint8_t* p = SettingsBlock.bytes + GetSectionOffset(kNcSettingsSection);
    return std::vector<uint8_t>(p, p + sizeof(TExternalSetupRec));
  }
  static TExternalSetupRec Stored() {
    TExternalSetupRec s{};
    ReadNcSetup(s);
    return s;
  }
  template <typename F>
  static void Change(F f) {
    TExternalSetupRec s = Stored();
    f(s);
    WriteNcSetup(s);
  }
  // Opens the settings dialog with a rotary diameter of 50 in a dialect,
  // takes the steps and keeps the picture once they have run out; the
  // dialog is then cancelled. `d` gets the dialog's layout.
  platform::Surface ShowSettings(int16_t dialect, std::deque<platform::Message> steps,
                                 TPostSettingsDialogRec& d, const std::string& file) {
    Change([dialect](TExternalSetupRec& s) {
      s.CurrentDialect = dialect;
      s.RotaryDiameter = 50.0f;
    });
    InitPostSettingsRecord(d, kW);
    platform::Surface shot;
    testing::UseInput(std::make_unique<testing::SnapshotWhenDone>(std::move(steps), shot, 2));
    EXPECT_EQ(PostProcessorSettings(), -1);
    platform::UseHeadlessBackend(kW, kH);
    SaveShot(shot, file);
    return shot;
  }
  static void SaveShot(const platform::Surface& shot, const std::string& name) {
    if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
      platform::SaveSurfaceBmp(shot, std::string(dir) + "/" + name);
  }
};

using Clicks = std::deque<platform::Message>;
void Add(Clicks& steps, int x, int y) {
  for (const platform::Message& m : testing::ClickAt(x, y)) steps.push_back(m);
}
void Add(Clicks& steps, const TButtonRec& b) { Add(steps, (b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2); }

// --- NC file name -------------------------------------------------------------------------

TEST_F(NcSetupTest, ExtensionOfEveryDialectAsTheTableLists) {
  const std::map<std::string, std::vector<int>> table = {
      {".DNC", {1}},
      {".PGM", {2, 78}},
      {".NC", {3, 6, 13, 41, 43, 56, 58, 67, 70, 71, 92, 95, 100, 104, 107, 110, 112}},
      {".TXT", {4, 11, 14, 15, 18, 23, 24, 27, 30, 33, 38, 42, 44, 46, 49, 53, 76, 85, 87, 96, 97, 116}},
      {".PRG", {5, 57, 65}},
      {".ISO", {7, 8, 10, 16, 17, 19, 50, 61, 77}},
      {".NCP", {9, 106}},
      {".DIN", {20, 37, 39, 55, 59, 66, 88, 91, 101, 108, 109, 115, 117, 118}},
      {".CNC", {21, 25, 29, 45, 80, 81, 94, 113}},
      {".HNC", {22}},
      {".T", {26}},
      {".EIA", {28, 32, 60, 89}},
      {".SBL", {31}},
      {".DID", {34, 35}},
      {".MPF", {36, 51, 72, 74, 75, 83}},
      {".ROD", {40}},
      {".H", {47, 54, 68, 69, 73, 93, 99, 105, 114}},
      {".KNC", {48}},
      {".DAT", {52}},
      {".HS1", {63}},
      {".SPF", {64}},
      {".GIO", {79}},
      {".S4G", {82}},
      {".MIN", {84}},
      {".TAP", {86, 90, 98, 111}},
      {"", {12, 62, 102, 103, 119, 120, 121, 500, -1}},
  };
  std::map<int, std::string> expected;
  for (const auto& [ext, dialects] : table)
    for (int d : dialects) EXPECT_TRUE(expected.emplace(d, ext).second) << d << " listed twice";
  for (int d = 1; d < 120; ++d) EXPECT_TRUE(expected.count(d)) << d << " not listed";
  for (const auto& [d, ext] : expected) EXPECT_EQ(NcExtension(int16_t(d)), ext) << d;
  // Dialect 0 takes the extension of its parameters.
  EXPECT_EQ(NcExtension(0), ".TXT");
  Change([](TExternalSetupRec& s) { StoreShortString(s.Dialect0Extension, "NC"); });
  EXPECT_EQ(NcExtension(0), ".NC");
}

TEST_F(NcSetupTest, NumberedProgramNames) {
  struct Case {
    const char* name;
    bool digits;         // CheckDigitsName
    bool oNumberWarns;   // CheckONumberName warns (and still accepts)
  } cases[] = {
      {"/nc/1234.TXT", true, true},
      {"/nc/A123.TXT", false, true},
      {"/nc/12345678901234567890.TXT", true, true},
      {"/nc/1234", true, true},
      {"/nc/.TXT", false, true},
      {"/nc/O1234", false, false},
      {"/nc/o12.NC", false, false},
      {"/nc/O12345", false, true},
      {"/nc/P1234", false, true},
      {"/nc/OX12", false, true},
  };
  for (const Case& c : cases) {
    bool result = true;
    EXPECT_EQ(testing::CountMessageBoxes([&] { result = CheckDigitsName(c.name); }), c.digits ? 0u : 1u)
        << c.name;
    EXPECT_EQ(result, c.digits) << c.name;
    EXPECT_EQ(testing::CountMessageBoxes([&] { result = CheckONumberName(c.name); }),
              c.oNumberWarns ? 1u : 0u)
        << c.name;
    EXPECT_TRUE(result) << c.name;
  }
}

// The save dialog on the screen: a typed name gets the dialect's extension,
// becomes the export folder and the stored NC file name; a refused or
// cancelled name leaves the settings alone.
TEST_F(NcSetupTest, FileNameThroughTheSaveDialog) {
  fs::create_directories(Path("nc"));
  uint8_t folder[256] = {};
  StoreShortString(folder, Path("nc") + "/");
  WriteSection(kExportFolderSection, folder, sizeof folder);
  auto run = [&](const char* typed, uint8_t dialect) {
    testing::UseScriptedInput({});
    for (const char* c = typed; *c; ++c) PushKey(uint8_t(*c));
    std::string name = "old";
    NcFileName(name, 255, dialect);
    platform::UseHeadlessBackend(kW, kH);
    return name;
  };
  EXPECT_EQ(run("1234\r", 14), Path("nc") + "/1234.TXT");
  EXPECT_EQ(StoredShortString(Stored().AutoExportDataFile), Path("nc") + "/1234.TXT");

  const std::vector<uint8_t> before = Section14();
  SilentMode = 1;  // the warning of the refused name
  EXPECT_EQ(run("A123\r", 14), "");
  SilentMode = 0;
  EXPECT_EQ(Section14(), before);
  EXPECT_EQ(run("", 3), "");  // cancelled by the scripted right click
  EXPECT_EQ(Section14(), before);

  // Another folder becomes the export folder; dialect 62 keeps a name that
  // breaks its rule.
  fs::create_directories(Path("nc/sub"));
  SilentMode = 1;
  EXPECT_EQ(run("sub\rP77\r", 62), Path("nc/sub") + "/P77");
  SilentMode = 0;
  ReadSection(kExportFolderSection, folder, sizeof folder);
  EXPECT_EQ(StoredShortString(folder), Path("nc/sub") + "/");
  Change([](TExternalSetupRec& s) { StoreShortString(s.Dialect0Extension, "NC"); });
  EXPECT_EQ(run("part\r", 0), Path("nc/sub") + "/part.NC");
}

// --- Dialect chooser ------------------------------------------------------------------------

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int x = std::toupper(static_cast<unsigned char>(a[i]));
    const int y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

TEST_F(NcSetupTest, ChooserListsInNumberAndNameOrder) {
  const TExternalSetupRec s = Stored();
  TDialectChooserState chooser;
  ASSERT_EQ(chooser.List().size(), 120u);
  for (int d = 0; d < 120; ++d) EXPECT_EQ(chooser.List()[size_t(d)], DialectName(s, d)) << d;
  EXPECT_EQ(chooser.RowText(0), DialectName(s, 0));
  chooser.Scroll(500);  // the last position
  EXPECT_EQ(chooser.Position(), 102);
  EXPECT_EQ(chooser.RowText(0), DialectName(s, 102));
  EXPECT_EQ(chooser.RowText(17), DialectName(s, 119));

  chooser.NameOrder();
  EXPECT_TRUE(chooser.Sorted());
  EXPECT_EQ(chooser.Position(), 0);
  std::vector<std::string> names(chooser.List());
  std::vector<std::string> slots;
  for (int d = 0; d < 120; ++d) slots.push_back(DialectName(s, d));
  EXPECT_TRUE(std::is_permutation(names.begin(), names.end(), slots.begin()));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), LessIgnoringCase));
}

TEST_F(NcSetupTest, ChooserPickScrollOkAndEsc) {
  const TExternalSetupRec s = Stored();
  TDialectChooserState chooser;
  chooser.NameOrder();
  chooser.Scroll(40);
  const std::string picked = chooser.RowText(5);
  chooser.ClickRow(5);
  EXPECT_EQ(ChosenDialectName, picked);
  EXPECT_EQ(chooser.PickedLabel(), " " + picked);
  chooser.Scroll(0);  // empties the label, keeps the pick
  EXPECT_EQ(chooser.PickedLabel(), "");
  chooser.Ok();
  ASSERT_GE(ChosenDialectIndex, 0);
  EXPECT_EQ(DialectName(s, ChosenDialectIndex), picked);

  chooser.ClickRow(2);
  chooser.NumberOrder();  // switching the order clears the pick
  EXPECT_EQ(ChosenDialectName, "");
  EXPECT_EQ(ChosenDialectIndex, -1);
  chooser.Ok();  // nothing picked
  EXPECT_EQ(ChosenDialectIndex, -1);
  chooser.ClickRow(3);
  chooser.Esc();
  EXPECT_EQ(ChosenDialectName, "");
  EXPECT_EQ(ChosenDialectIndex, -1);

  // A name no slot holds any more leaves the index at -1.
  chooser.ClickRow(4);
  Change([](TExternalSetupRec& t) { StoreShortString(t.DialectNames[4], "Renamed"); });
  chooser.Ok();
  EXPECT_EQ(ChosenDialectIndex, -1);
}

// The chooser window: the fourth row and OK give dialect 3; Esc after a
// click gives nothing; the screen is put back.
TEST_F(NcSetupTest, ChooserWindowClicks) {
  const platform::Surface before = Framebuffer();
  Clicks steps;
  Add(steps, 140, 54 + 30 + 3 * 20 + 10);  // row 4
  Add(steps, 345, 54 + 25 + 300);           // OK
  testing::UseScriptedInput(steps);
  RunDialectChooser();
  EXPECT_EQ(ChosenDialectIndex, 3);
  EXPECT_EQ(ChosenDialectName, DialectName(Stored(), 3));
  EXPECT_EQ(Framebuffer().pixels, before.pixels);

  steps.clear();
  Add(steps, 140, 54 + 30 + 3 * 20 + 10);
  Add(steps, 345, 54 + 25 + 350);  // Esc
  testing::UseScriptedInput(steps);
  RunDialectChooser();
  EXPECT_EQ(ChosenDialectIndex, -1);
  EXPECT_EQ(ChosenDialectName, "");
  platform::UseHeadlessBackend(kW, kH);
}

// --- Settings dialog -----------------------------------------------------------------------

TEST_F(NcSetupTest, RotaryDiameterRule) {
  struct Case {
    int16_t dialect;
    float stored, kept;
    int colour;
  } cases[] = {
      {0, 0.0004f, 0.0f, 0}, {0, -0.0009f, 0.0f, 0}, {0, 0.001f, 0.001f, 1},
      {0, -50.0f, -50.0f, 1}, {39, 50.0f, 0.0f, 2},   {108, 0.0f, 0.0f, 2},
  };
  for (const Case& c : cases) {
    Change([&](TExternalSetupRec& s) {
      s.CurrentDialect = c.dialect;
      s.RotaryDiameter = c.stored;
    });
    TPostSettingsDialogRec d;
    InitPostSettingsRecord(d, kW);
    EXPECT_EQ(ApplyRotaryRule(d), c.colour) << c.stored;
    EXPECT_EQ(+d.Setup.RotaryDiameter, c.kept) << c.stored;
    if (c.kept == 0.0f) {
      EXPECT_EQ(SettingsRowText(d, kRotaryRow), "    0.000") << c.stored;
    }
    ConfirmPostSettings(d);
    EXPECT_EQ(+Stored().RotaryDiameter, c.kept) << c.stored;
    EXPECT_EQ(PostSettingsResult(d), c.dialect);
  }
}

TEST_F(NcSetupTest, RowNavigationSkipsALockedRotaryRow) {
  TPostSettingsDialogRec open, locked;
  InitPostSettingsRecord(open, kW);
  Change([](TExternalSetupRec& s) { s.CurrentDialect = 39; });
  InitPostSettingsRecord(locked, kW);
  ASSERT_TRUE(RotaryRowLocked(locked));
  ASSERT_FALSE(RotaryRowLocked(open));
  constexpr uint8_t kEnter = 2, kCancel = 3, kUp = 4, kTab = 5, kPgDn = 6, kPgUp = 7, kF1 = 8;
  struct Case {
    int16_t row;
    uint8_t exit;
    int16_t openNext, lockedNext;
  } cases[] = {
      {9, kEnter, 10, 11}, {9, kTab, 10, 11}, {9, kPgDn, 10, 11}, {11, kUp, 10, 9},
      {11, kPgUp, 10, 9},  {16, kEnter, 16, 16}, {8, kPgUp, 8, 8}, {12, kCancel, -1, -1},
      {12, kF1, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextSettingsRow(open, c.row, c.exit), c.openNext) << c.row << " " << int(c.exit);
    EXPECT_EQ(NextSettingsRow(locked, c.row, c.exit), c.lockedNext) << c.row << " " << int(c.exit);
  }
  EXPECT_EQ(FirstEditedRow(locked, kRotaryRow), 11);
  EXPECT_EQ(FirstEditedRow(open, kRotaryRow), kRotaryRow);
  EXPECT_EQ(FirstEditedRow(locked, 16), 16);
}

TEST_F(NcSetupTest, RowTexts) {
  TPostSettingsDialogRec d;
  InitPostSettingsRecord(d, kW);
  EXPECT_EQ(SettingsRowText(d, 14), "   10.000");
  EXPECT_EQ(SettingsRowText(d, 11), "    Yes");
  EXPECT_EQ(SettingsRowText(d, 15), "TOOL:1,2.");
  EXPECT_EQ(SettingsRowText(d, 16), "       10");
  d.Setup.CoolantOn = 0;
  d.Setup.BlockNumbering = 0;
  EXPECT_EQ(SettingsRowText(d, 11), "    No");
  EXPECT_EQ(SettingsRowText(d, 15), " none");
  // The panel stands at the right edge.
  EXPECT_EQ(+d.X1, kW - 352);
  EXPECT_EQ(+d.Window.Y1, 70);
  EXPECT_EQ(+d.Buttons[8].Y1, (96 / 16 + 3) * 16);
}

TEST_F(NcSetupTest, DialectChoiceIsCheckedBeforeItIsTaken) {
  TPostSettingsDialogRec d;
  InitPostSettingsRecord(d, kW);
  EXPECT_FALSE(TakeDialectChoice(d, 120, "x"));
  EXPECT_FALSE(TakeDialectChoice(d, -1, "x"));
  EXPECT_FALSE(TakeDialectChoice(d, 5, ""));
  EXPECT_EQ(+d.Setup.CurrentDialect, 0);
  EXPECT_TRUE(TakeDialectChoice(d, 39, DialectName(d.Setup, 39)));
  EXPECT_EQ(+d.Setup.CurrentDialect, 39);
  EXPECT_EQ(d.Dialect, 39);
}

// The whole dialog on the screen: the dialect box opens the chooser, a row
// and OK pick dialect 5; then OK stores it, while Cancel (the button, the
// icon or a right click) leaves section 14 as it was.
TEST_F(NcSetupTest, SettingsDialogOkAndCancel) {
  Change([](TExternalSetupRec& s) { s.RotaryDiameter = 0.0004f; });
  TPostSettingsDialogRec layout;
  InitPostSettingsRecord(layout, kW);
  auto run = [&](int finish) {
    Clicks steps;
    Add(steps, layout.Buttons[6]);
    Add(steps, 140, 54 + 30 + 5 * 20 + 10);  // row 6: dialect 5
    Add(steps, 345, 54 + 25 + 300);           // the chooser's OK
    if (finish >= 0) Add(steps, layout.Buttons[finish]);
    testing::UseScriptedInput(steps);
    const int16_t result = PostProcessorSettings();
    platform::UseHeadlessBackend(kW, kH);
    return result;
  };
  const std::vector<uint8_t> before = Section14();
  for (int cancel : {5, 1, -1}) {  // "ABBRUCH", the icon, the right click
    EXPECT_EQ(run(cancel), -1) << cancel;
    EXPECT_EQ(ChosenDialectIndex, 5) << cancel;  // the chooser did pick
    EXPECT_EQ(Section14(), before) << cancel;
  }
  EXPECT_EQ(run(4), 5);
  TExternalSetupRec after = Stored();
  EXPECT_EQ(+after.CurrentDialect, 5);
  EXPECT_EQ(+after.RotaryDiameter, 0.0f);
  // Nothing else changed.
  after.CurrentDialect = 0;
  after.RotaryDiameter = 0.0004f;
  EXPECT_EQ(std::memcmp(&after, before.data(), before.size()), 0);
  EXPECT_EQ(PostSettingsDialog, nullptr);
}


// Pixels of one colour inside a box of the picture.
int CountColour(const platform::Surface& shot, const TButtonRec& b, uint32_t rgb) {
  int n = 0;
  if (shot.width <= b.X2 || shot.height <= b.Y2) return -1;
  for (int y = b.Y1; y <= b.Y2; ++y)
    for (int x = b.X1; x <= b.X2; ++x) n += (shot.At(x, y) & platform::kPixelMask) == rgb;
  return n;
}

// What the user sees: the dialect's name and extension in white boxes, the
// rows with their values, the rotary label highlighted while an axis is
// set; over it the chooser with the list and the picked name.
TEST_F(NcSetupTest, SettingsDialogAndChooserOnTheScreen) {
  TPostSettingsDialogRec d;
  platform::Surface shot = ShowSettings(3, {}, d, "nc_settings_dialog.bmp");
  constexpr uint32_t kWhite = 0x00FFFFFF, kBlack = 0;
  // The name box and the extension box: white, with black writing.
  for (int b : {6, 7}) {
    TButtonRec inner = d.Buttons[b];
    inner.X1 = int16_t(inner.X1 + 3);
    inner.Y1 = int16_t(inner.Y1 + 3);
    inner.X2 = int16_t(inner.X2 - 3);
    inner.Y2 = int16_t(inner.Y2 - 3);
    EXPECT_GT(CountColour(shot, inner, kWhite), 200) << b;
    EXPECT_GT(CountColour(shot, inner, kBlack), 20) << b;
  }
  // The rotary label in its highlight (red FF, green 00, blue 99), the
  // others black.
  TButtonRec label = d.Buttons[kRotaryRow];
  label.X2 = int16_t(label.X1 + 29 * 8);
  EXPECT_GT(CountColour(shot, label, 0x00FF0099), 20);
  label = d.Buttons[9];
  label.X2 = int16_t(label.X1 + 29 * 8);
  EXPECT_EQ(CountColour(shot, label, 0x00FF0099), 0);
  EXPECT_GT(CountColour(shot, label, kBlack), 20);

  // The chooser over the dialog, after a click on a name.
  Clicks steps;
  Add(steps, d.Buttons[6]);
  Add(steps, 140, 54 + 30 + 2 * 20 + 10);
  shot = ShowSettings(3, steps, d, "dialect_chooser.bmp");
  TButtonRec row{1, 40, 54 + 30, 240, 54 + 30 + 19};
  EXPECT_GT(CountColour(shot, row, kWhite), 2000);
  EXPECT_GT(CountColour(shot, row, kBlack), 20);
  TButtonRec picked{1, 38, 54 + 406, 230, 54 + 429};
  EXPECT_GT(CountColour(shot, picked, 0x00E8E8E8), 1000);
  EXPECT_GT(CountColour(shot, picked, kBlack), 20);
}

// A dialect that locks the rotary axis shows the row greyed and 0; the
// parameter dialog of dialect 0 lists its eight fields, and leaving it with
// Cancel stores nothing.
TEST_F(NcSetupTest, LockedRowAndParameterDialogOnTheScreen) {
  TPostSettingsDialogRec d;
  platform::Surface shot = ShowSettings(39, {}, d, "nc_settings_locked.bmp");
  TButtonRec value = d.Buttons[kRotaryRow];
  value.X1 = int16_t((d.X1 / 8 + 33) * 8);
  value.X2 = int16_t(value.X1 + 9 * 8 - 1);
  EXPECT_GT(CountColour(shot, value, 0x00C0C0C0), 10);  // "0.000" in grey
  EXPECT_EQ(CountColour(shot, value, 0), 0);

  TExternalSetupRec s = Stored();
  s.CurrentDialect = 0;
  const TExternalSetupRec before = s;
  testing::UseInput(std::make_unique<testing::SnapshotWhenDone>(Clicks{}, shot, 2));
  DialectParameterDialog(s);
  platform::UseHeadlessBackend(kW, kH);
  SaveShot(shot, "dialect_parameters.bmp");
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
  EXPECT_NE(shot.pixels, platform::Surface{}.pixels);
}

// Editing the rows on the screen: a click on a row edits it, Enter moves on,
// Esc ends the editing, OK stores. With a locked rotary axis a click on its
// row starts at the coolant row.
TEST_F(NcSetupTest, RowsEditedOnTheScreen) {
  auto run = [&](int16_t dialect, int row, const std::string& typed) {
    Change([dialect](TExternalSetupRec& s) { s.CurrentDialect = dialect; });
    TPostSettingsDialogRec d;
    InitPostSettingsRecord(d, kW);
    Clicks steps;
    Add(steps, d.Buttons[row]);
    testing::AppendTyped(steps, typed);
    for (const platform::Message& m : testing::KeyStrokeOf("Esc")) steps.push_back(m);
    Add(steps, d.Buttons[4]);
    // Each key only once the one before it was read: a field empties the
    // key queue when it opens.
    testing::UseInput(std::make_unique<testing::PacedInput>(steps, nullptr,
                                                            std::deque<platform::Message>{},
                                                            testing::Pacing(true, true)));
    const int16_t result = PostProcessorSettings();
    platform::UseHeadlessBackend(kW, kH);
    return result;
  };
  EXPECT_EQ(run(0, 8, "25\r-4\r"), 0);
  TExternalSetupRec s = Stored();
  EXPECT_EQ(+s.ParkPosX, 25.0f);
  EXPECT_EQ(+s.ParkPosY, -4.0f);
  EXPECT_EQ(+s.RotaryDiameter, 0.0f);

  Change([](TExternalSetupRec& t) { t.RotaryDiameter = 80.0f; });
  EXPECT_EQ(run(39, kRotaryRow, "N\r3\r"), 39);
  s = Stored();
  EXPECT_EQ(+s.CoolantOn, 0);
  EXPECT_EQ(+s.ToolChangePosX, 3.0f);
  EXPECT_EQ(+s.RotaryDiameter, 0.0f);
}

// --- Dialect parameters ----------------------------------------------------------------------

std::vector<std::string> Entries(const TFieldDescRec& f) {
  std::vector<std::string> out;
  if (!f.List) return out;
  for (int i = 1; i <= 11 && !f.List->Entries[size_t(i)].empty(); ++i)
    out.push_back(f.List->Entries[size_t(i)]);
  return out;
}

TEST_F(NcSetupTest, ParameterFieldsPerDialect) {
  const TExternalSetupRec s = Stored();
  struct Case {
    int dialect;
    int count;
    TParamDialogKind kind;
  } cases[] = {
      {0, 8, TParamDialogKind::Common},  {5, 6, TParamDialogKind::Common},
      {25, 4, TParamDialogKind::Common}, {55, 7, TParamDialogKind::Common},
      {77, 7, TParamDialogKind::Common}, {22, 3, TParamDialogKind::Common},
      {39, 3, TParamDialogKind::Axis},   {100, 1, TParamDialogKind::ToolChangeOnly},
      {74, 0, TParamDialogKind::None},   {103, 0, TParamDialogKind::None},
  };
  for (const Case& c : cases) {
    TFieldDescArray f;
    EXPECT_EQ(BuildDialectParamFields(s, c.dialect, f), c.count) << c.dialect;
    EXPECT_EQ(ParamDialogKind(c.dialect), c.kind) << c.dialect;
  }
  TFieldDescArray f;
  BuildDialectParamFields(s, 25, f);
  EXPECT_EQ(Entries(f[0]), (std::vector<std::string>{PadLeft(GetText(3475, -20), 8),
                                                     PadLeft(GetText(1580, -20), 8)}));
  EXPECT_EQ(f[0].Max, 2.0f);
  BuildDialectParamFields(s, 22, f);
  EXPECT_EQ(Entries(f[0]),
            (std::vector<std::string>{"      M6", "     M66", PadLeft(GetText(1862, -20), 8), "     M00"}));
  BuildDialectParamFields(s, 0, f);
  EXPECT_EQ(f[3].Label, GetText(3292, -29));
  EXPECT_EQ(f[4].Text, "G90 G40 G17");
  EXPECT_EQ(f[7].Text, "TXT");
  BuildDialectParamFields(s, 37, f);
  EXPECT_EQ(f[4].Label, GetText(3747, -29) + " M30/M99");
}

TEST_F(NcSetupTest, ParameterFieldsAreStoredWhereTheyBelong) {
  Change([](TExternalSetupRec& s) {
    s.DialectParams[57].RotaryWrappedAxis = 0;
    s.RotaryScale = 1.0f;
  });
  TExternalSetupRec s = Stored();
  TFieldDescArray f;
  BuildDialectParamFields(s, 57, f);
  EXPECT_EQ(f[2].Value, 2.0f);  // a wrapped axis of 0 shows as Y
  f[0].Value = 4.0f;
  f[3].Value = 1.0f;
  f[4].Value = 1.0f;
  StoreDialectParamFields(s, 57, f);
  EXPECT_EQ(+s.DialectParams[57].ToolChangeCode, 4);
  EXPECT_EQ(+s.DialectParams[57].RotaryWrappedAxis, 2);
  EXPECT_EQ(+s.DialectParams[57].CoolantOptionA, 1);
  EXPECT_EQ(+s.DialectParams[57].CoolantOptionB, 1);

  BuildDialectParamFields(s, 9, f);
  EXPECT_EQ(f[3].Value, 1000.0f);  // the rotary scale in thousandths
  f[3].Value = 2500.0f;
  StoreDialectParamFields(s, 9, f);
  EXPECT_EQ(+s.RotaryScale, 2.5f);

  BuildDialectParamFields(s, 0, f);
  f[4].Text = "G90 G17 G40 G49 G80";  // cut to 16
  f[7].Text = "CNC";
  f[5].Value = 1.0f;
  StoreDialectParamFields(s, 0, f);
  EXPECT_EQ(StoredShortString(s.StartLine), "G90 G17 G40 G49 ");
  EXPECT_EQ(StoredShortString(s.Dialect0Extension), "CNC");
  EXPECT_EQ(+s.ArcFormat, 1);

  BuildDialectParamFields(s, 39, f);
  f[1].Value = -0.2f;
  f[2].Value = 0.0f;
  StoreDialectParamFields(s, 39, f);
  EXPECT_EQ(+s.DialectParams[39].DirectionSignA, -1.0f);
  EXPECT_EQ(+s.DialectParams[39].DirectionSignB, 1.0f);

  Change([](TExternalSetupRec& t) { t.AuxDevice = 0; });
  s = Stored();
  BuildDialectParamFields(s, 77, f);
  EXPECT_EQ(f[3].Value, 1.0f);  // an auxiliary device below 1 opens as the laser
}

// --- Hand-off set-up ---------------------------------------------------------------------------

TEST_F(NcSetupTest, AutoExportIsSetForTargetsFourToEight) {
  for (int16_t t = 0; t <= 9; ++t) {
    Change([t](TExternalSetupRec& s) { s.AutoExportTarget = t; });
    EXPECT_EQ(IsAutoExportSet(), t >= 4 && t <= 8) << t;
  }
}

TEST_F(NcSetupTest, ControlProgramReadiness) {
  WriteFile("winpcnc", "#!/bin/sh\n");
  struct Case {
    int16_t target;
    const char* program;
    const char* data;
    bool notReady;
  } cases[] = {
      {6, "", "", false},
      {7, "/missing/program", "", false},
      {4, "winpcnc", "/tmp/WINPCNC.TMP", false},
      {8, "winpcnc", "/tmp/WINPCNC.TMP", false},
      {4, "winpcnc", "", true},
      {4, "", "/tmp/WINPCNC.TMP", true},
      {5, "missing", "/tmp/WINPCNC.TMP", true},
      {0, "", "", true},
  };
  for (const Case& c : cases) {
    Change([&](TExternalSetupRec& s) {
      s.AutoExportTarget = c.target;
      StoreShortString(s.WinPcNcProgram, *c.program ? Path(c.program) : "");
      StoreShortString(s.AutoExportDataFile, c.data);
    });
    bool notReady = false;
    EXPECT_EQ(testing::CountMessageBoxes([&] { notReady = CheckControlProgram(); }),
              c.notReady ? 1u : 0u)
        << c.target << " " << c.program << " " << c.data;
    EXPECT_EQ(notReady, c.notReady) << c.target << " " << c.program << " " << c.data;
  }
}

TEST_F(NcSetupTest, WinPcNcProgramIsFoundFromTheStore) {
  fs::create_directories(Path("cnc"));
  WriteFile("cnc/winpcnc", "x");
  TExternalSetupRec s = Stored();
  // A program already set fills in the data file beside it, without asking.
  StoreShortString(s.WinPcNcProgram, Path("cnc/winpcnc"));
  EXPECT_EQ(testing::CountMessageBoxes([&] { FindWinPcNcProgram(s); }), 0u);
  EXPECT_EQ(StoredShortString(s.AutoExportDataFile), Path("cnc") + "/WINPCNC.TMP");

  // Otherwise the question; yes takes the installed program from the store.
  ASSERT_TRUE(WriteStoreValue(kStoreControlProgram, Path("cnc/winpcnc")));
  TExternalSetupRec t = Stored();
  StoreShortString(t.AutoExportDataFile, "kept");
  ClearKeyQueue();
  PushKey('N');
  FindWinPcNcProgram(t);  // declined
  EXPECT_EQ(StoredShortString(t.WinPcNcProgram), StoredShortString(Stored().WinPcNcProgram));
  EXPECT_EQ(StoredShortString(t.AutoExportDataFile), "kept");
  EXPECT_EQ(testing::CountMessageBoxes([&] { FindWinPcNcProgram(t); }), 1u);  // Enter: yes
  EXPECT_EQ(StoredShortString(t.WinPcNcProgram), Path("cnc/winpcnc"));
  EXPECT_EQ(StoredShortString(t.AutoExportDataFile), Path("cnc") + "/WINPCNC.TMP");
}

// The programs are started with one argument per element: a path with
// blanks and shell characters stays one argument, and a program that is
// not there is not started at all.
TEST_F(NcSetupTest, HandOffArgumentVectors) {
  fs::create_directories(Path("Program Files"));
  WriteFile("Program Files/ctl;rm -rf", "x");
  const std::string program = Path("Program Files/ctl;rm -rf");
  const std::string data = Path("jobs/my job $(x).ncp");
  TExternalSetupRec s = Stored();
  for (auto* field : {&s.EditaskProgram, &s.GPiloteProgram, &s.RemoteProgram, &s.WinPcNcProgram,
                      &s.LaserProgram})
    StoreShortString(*field, program);
  StoreShortString(s.AutoExportDataFile, data);
  struct Case {
    int16_t target;
    std::vector<std::string> argv;
  } cases[] = {
      {kTargetEditask, {program, "my job $(x).ncp"}},
      {kTargetGPilote, {program, data}},
      {kTargetRemote, {program, data, "/RESTORE"}},
      {kTargetWinPcNcDin, {program}},
      {kTargetWinPcNcHpgl, {program}},
      {kTargetLaserDxf, {program}},
      {kTargetLaserHpgl, {program}},
      {kTargetAutoExport, {}},
      {kTargetKinetic, {}},
      {kTargetMach3, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"stale"};
    EXPECT_EQ(HandOffCommand(s, c.target, argv), !c.argv.empty()) << c.target;
    EXPECT_EQ(argv, c.argv) << c.target;
  }
  // An empty data file: Editask gets its default name.
  StoreShortString(s.AutoExportDataFile, "");
  std::vector<std::string> argv;
  ASSERT_TRUE(HandOffCommand(s, kTargetEditask, argv));
  EXPECT_EQ(argv.back(), "isel.ncp");
  // Programs that are not usable: missing, a folder, a relative name, the
  // Windows default.
  for (const std::string& bad : {Path("missing.exe"), Path("Program Files"), std::string("ctl"),
                                 std::string("C:\\Programme\\EdiTasc\\EtOpen.EXE")}) {
    StoreShortString(s.GPiloteProgram, bad);
    EXPECT_FALSE(HandOffCommand(s, kTargetGPilote, argv)) << bad;
    EXPECT_TRUE(argv.empty()) << bad;
  }
}


// The full target menu picks WinPC-NC; its set-up menu fills the data file
// beside the existing program, "Clear the paths" empties both, and leaving
// with a right click saves that.
TEST_F(NcSetupTest, TargetMenuAndWinPcNcSetUp) {
  WriteFile("winpcnc", "x");
  Change([&](TExternalSetupRec& s) { StoreShortString(s.WinPcNcProgram, Path("winpcnc")); });
  // Picture menus open at the pointer, 32 pixels higher; items are 21 high
  // below a title band of 24.
  auto item = [](int x, int y, int n) { return std::pair<int, int>{x + 30, y - 32 + 28 + 21 * (n - 1) + 10}; };
  CursorX = 100;
  CursorY = 232;
  const std::vector<uint8_t> before = Section14();
  testing::UseScriptedInput({});
  ExternalProgramMenu();  // closed at once: nothing changes
  EXPECT_EQ(Section14(), before);

  CursorX = 100;
  CursorY = 232;
  Clicks steps;
  const auto [x1, y1] = item(100, 232, 5);  // "WinPC-NC + DIN/ISO"
  Add(steps, x1, y1);
  const auto [x2, y2] = item(x1, y1, 3);    // "Clear the paths"
  Add(steps, x2, y2);
  testing::UseScriptedInput(steps);
  ExternalProgramMenu();
  platform::UseHeadlessBackend(kW, kH);
  const TExternalSetupRec s = Stored();
  EXPECT_EQ(+s.AutoExportTarget, kTargetWinPcNcDin);
  EXPECT_EQ(StoredShortString(s.WinPcNcProgram), "");
  EXPECT_EQ(StoredShortString(s.AutoExportDataFile), "");

  // Without the clearing the data file beside the program is kept.
  Change([&](TExternalSetupRec& t) { StoreShortString(t.WinPcNcProgram, Path("winpcnc")); });
  CursorX = 100;
  CursorY = 232;
  steps.clear();
  Add(steps, x1, y1);
  testing::UseScriptedInput(steps);
  ExternalProgramMenu();
  platform::UseHeadlessBackend(kW, kH);
  EXPECT_EQ(StoredShortString(Stored().AutoExportDataFile), Path("") + "WINPCNC.TMP");
}


// The positions dialog stores the numbers as typed and the coolant switch
// as 0 or 1; Cancel leaves the section as it was. The short menu's last
// item opens it, Mach3 becomes the target by its item.
TEST_F(NcSetupTest, PositionsDialogAndShortMenu) {
  auto typed = [](const std::string& text) {
    std::deque<platform::Message> steps{testing::MouseAt(platform::kMsgMouseMove, 0, 5, 5)};
    testing::AppendTyped(steps, text);
    return steps;
  };
  const std::vector<uint8_t> before = Section14();
  std::deque<platform::Message> steps = typed("12.5\r-3\r");
  for (const platform::Message& m : testing::KeyStrokeOf("Esc")) steps.push_back(m);
  testing::UseFieldFeed(steps);
  MachinePositionsDialog();
  EXPECT_EQ(Section14(), before);

  steps = typed("12.5\r-3\r7\rN");
  for (const platform::Message& m : testing::KeyStrokeOf("F1")) steps.push_back(m);
  testing::UseFieldFeed(steps);
  MachinePositionsDialog();
  TExternalSetupRec s = Stored();
  EXPECT_EQ(+s.ParkPosX, 12.5f);
  EXPECT_EQ(+s.ParkPosY, -3.0f);
  EXPECT_EQ(+s.RotaryDiameter, 7.0f);
  EXPECT_EQ(+s.CoolantOn, 0);
  platform::UseHeadlessBackend(kW, kH);

  // The short menu: item 5 is Mach3 (its set-up menu is then closed).
  CursorX = 100;
  CursorY = 232;
  Clicks clicks;
  Add(clicks, 130, 232 - 32 + 28 + 21 * 4 + 10);
  testing::UseScriptedInput(clicks);
  AutoExportMenu();
  platform::UseHeadlessBackend(kW, kH);
  EXPECT_EQ(+Stored().AutoExportTarget, kTargetMach3);
}


}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
