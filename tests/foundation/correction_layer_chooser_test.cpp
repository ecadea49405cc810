/*
 * Drives ChooseCorrectionLayers with scripted clicks and keys, then checks what it leaves in
 * settings section 7 and in the layer buttons. The fixture first prepares what the dialog reads: a
 * text file, sixteen palette colours and a section 7 with the layers switched on. A test may then
 * change that section or write toolpath files, and must do so before the dialog runs. Two tests
 * skip the dialog and call InspectToolpathLayer on a single file. The clicks are computed from the
 * 800 x 600 window size, so a change to the dialog's layout has to be followed in the position
 * helpers.
 */
#include "foundation/correction_layer_chooser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "ui/choice_fields.h"
#include "ui/element_display.h"
#include "ui/own_windows.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int32_t kW = 800, kH = 600;

// Encodes the records back to back, record i at byte i * kElementRecSize, which gives the content
// of a toolpath file.
std::string Records(const std::vector<TElementRec>& records) {
  std::string bytes(records.size() * kElementRecSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * kElementRecSize);
  return bytes;
}

// A toolpath block header of a tool in colour number `colour`, then `draws`
// records of the op.
std::vector<TElementRec> Toolpath(int32_t colour, int draws, uint8_t op = kOpDraw) {
  // The twelve header records take indexes 0 to 11, the move is index 12 and the draws start at
  // 13, so Toolpath(4, 3) has 16 records. The tests rely on these positions when they patch single
  // records.
  std::vector<TElementRec> r;
  const uint8_t ops[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (uint8_t o : ops) r.push_back(MakeElementRec(o, 0, 0, 0));
  // Index 5 is the record with op 151. Its raw Z holds the tool colour as an RGB value, which the
  // inspection test reads back with ToolRecordColour.
  SetElementRecRawZ(r[5], int32_t(DosColourToRGB(colour)));
  r.push_back(MakeElementRec(kOpMove, 0, 0, 0));
  for (int i = 0; i < draws; ++i) r.push_back(MakeElementRec(op, float(i), 1, 0));
  return r;
}

// Colours 0 to 15 of the screen palette, as the program sets them at start.
const TColourTriple kFixedColours[16] = {
    {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

using testing::ClickAt;

class CorrectionLayerChooserTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    // Only the texts the tests check or the window shows by name are filled in; the numbers are
    // the record positions in the text file.
    const std::map<int, std::string> texts = {
        {kYesTextNumber, "Yes"},
        {kNoTextNumber, "No"},
        {188, "Select layers"},
        {671, "Clear the area inside the contours"},
        {920, "Toolpath layers for tool correction"},
        {1284, "Correct 3D paths as well"},
        {1439, "Drilling"},
        {1440, "Clearing"}};
    std::string file;
    // Each text is padded or cut to kTextWidth characters and followed by a line end, so text n
    // starts at n * (kTextWidth + 2). Numbers without a text still need their blank record, or the
    // later ones would move.
    for (int n = 0; n < 1500; ++n) {
      auto it = texts.find(n);
      std::string rec = it == texts.end() ? "" : it->second;
      rec.resize(kTextWidth, ' ');
      file += rec + "\r\n";
    }
    WriteFile(kTextFileName, file);
    OpenTextFile();
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    // The layer buttons are painted in palette colours; the palette is put
    // back afterwards, since other tests read it.
    const auto& palette = CurrentPalette();
    // Decides how TearDown cleans up: a palette that was there gets its sixteen colours back,
    // while one allocated here is freed.
    hadPalette_ = palette.size() >= 16;
    if (hadPalette_) {
      for (int i = 0; i < 16; ++i)
        savedColours_[i] = {palette[size_t(i)].red, palette[size_t(i)].green,
                            palette[size_t(i)].blue};
    } else {
      AllocatePalette(256);
    }
    SetPaletteColours(kFixedColours, 0, 16);
    HideCursor();
    CursorMode = kCursorArrow;
    MouseButtonState = 0;
    ViewInterrupt = 0;
    HighestLayer = 31;
    // Clearing the whole block first keeps settings of an earlier test out of this one.
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    TCorrectionSettingsRec s;
    InitCorrectionSettings(s);
    // Starting with every layer on means that one click must turn a switch to 0. The two options
    // start at 0 and 1, so the options test can show a change in both directions.
    for (uint8_t& b : s.LayerSwitches) b = 1;
    s.ChooserOption1 = 0;
    s.ChooserOption2 = 1;
    WriteSection(7, &s, sizeof s);
  }
  void TearDown() override {
    // The scripted backend goes first, in case a test ended before putting the headless one back.
    // The text file is closed before the base class clears up the folder it lies in.
    platform::UseHeadlessBackend(kW, kH);
    ClearKeyQueue();
    CloseTextFile();
    if (hadPalette_) SetPaletteColours(savedColours_, 0, 16);
    else FreePalette();
    InitGreyImageHeader();  // the palette colours also went into the grey table
    TempProgramFolder::TearDown();
  }

  bool hadPalette_ = false;
  TColourTriple savedColours_[16] = {};

  // Reads a new copy on each call, so a copy taken before a run can be compared with one taken
  // after it.
  TCorrectionSettingsRec Section7() const {
    TCorrectionSettingsRec s;
    ReadSection(7, &s, sizeof s);
    return s;
  }
  // The name comes from ToolpathLayerFileName, so the tests need not know how it is formed. The
  // stream is a temporary and closes at the end of the statement, so the file is complete before
  // the dialog opens it.
  void WriteLayer(int n, const std::vector<TElementRec>& records) {
    std::string name;
    ToolpathLayerFileName(int16_t(n), name);
    std::ofstream(name, std::ios::binary) << Records(records);
  }
  // Runs the dialog to its end on the given messages, then puts the plain headless backend back so
  // that no scripted input reaches later code.
  void Run(std::deque<platform::Message> steps) {
    testing::UseScriptedInput(std::move(steps));
    ChooseCorrectionLayers();
    platform::UseHeadlessBackend(kW, kH);
  }
  // The layer button's middle; the window lies at the top right.
  static std::pair<int32_t, int32_t> LayerMiddle(int i) {
    // Buttons fill columns of three from top to bottom. Button 7 is in column 2, row 1: x1 = 799 -
    // 448 + 16 + 208 = 575 and y1 = 48 + 20 = 68, so its middle is (627, 78).
    const int32_t x1 = (kW - 1) - 448 + 16 + 104 * (i / 3);
    const int32_t y1 = 48 + 20 * (i % 3);
    return {x1 + 52, y1 + 10};
  }
  static std::deque<platform::Message> ClickLayer(int i) {
    auto [x, y] = LayerMiddle(i);
    return ClickAt(x, y);
  }
  // OK and Cancel are the icons at the right of the title band.
  static std::deque<platform::Message> ClickOk() { return ClickAt(kW - 1 - 48 + 11, 15); }
  // With a width of 800 this clicks at x = 784, and ClickOk at x = 762.
  static std::deque<platform::Message> ClickCancel() { return ClickAt(kW - 1 - 26 + 11, 15); }
  // Puts the parts one after another, so the messages arrive in the order in which the clicks are
  // listed.
  static std::deque<platform::Message> Join(std::initializer_list<std::deque<platform::Message>> parts) {
    std::deque<platform::Message> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};

TEST_F(CorrectionLayerChooserTest, InspectionTellsTwoAndThreeDimensionalPaths) {
  struct Case {
    const char* what;
    std::vector<TElementRec> records;
    uint8_t kind;
    const char* label;
    bool toolColour;
  };
  // 13 + 540 gives 553 records, enough for index 530 to exist.
  std::vector<TElementRec> late3D = Toolpath(4, 540);
  late3D[530].Op = kOpDraw3D;  // beyond the 500 records inspected
  std::vector<TElementRec> early3D = Toolpath(4, 2);
  early3D[11].Op = kOpDraw3D;  // a header slot, before record 12
  const Case cases[] = {
      {"short", std::vector<TElementRec>(5, MakeElementRec(kOpDraw, 1, 1, 0)), kLayerKindNoData,
       "-        # 3", false},
      {"2D", Toolpath(4, 3), kLayerKind2D, "2D       # 3", true},
      {"3D", Toolpath(9, 3, kOpDraw3D), kLayerKind3D, "3D       # 3", true},
      {"3D only in the header", early3D, kLayerKind2D, "2D       # 3", true},
      {"3D beyond 500 records", late3D, kLayerKind2D, "2D       # 3", true},
  };
  for (const Case& c : cases) {
    WriteFile("probe.TMP", Records(c.records));
    TCorrectionLayerButton b;
    InspectToolpathLayer("probe.TMP", 3, b);
    EXPECT_EQ(b.Kind, c.kind) << c.what;
    EXPECT_EQ(b.Label, c.label) << c.what;
    // A file of five records has no record 5 to take a tool colour from, so the fixed colour
    // number 260 is expected there.
    const int16_t colour = c.toolColour ? ToolRecordColour(c.records[5]) : 260;
    EXPECT_EQ(b.Colour, colour) << c.what;
  }
  // Even the file that is too short must not leave an error pending.
  EXPECT_EQ(PendingErrorCode, 0);
}

// For these two numbers the label is text 1439 or 1440 from the fixture's text file, in place of
// the usual "2D" and layer number.
TEST_F(CorrectionLayerChooserTest, LayersTenAndElevenAreNamedByText) {
  WriteFile("probe.TMP", Records(Toolpath(2, 3)));
  TCorrectionLayerButton b;
  InspectToolpathLayer("probe.TMP", 10, b);
  EXPECT_EQ(b.Label, "Drilling");
  InspectToolpathLayer("probe.TMP", 11, b);
  EXPECT_EQ(b.Label, "Clearing");
}

// Layer 2 is the only one with a file. Layers 0 and 4 have none, yet both count as 2D, and layer 4
// also carries the off bit because its switch is 0. The buttons can still be read after Cancel.
TEST_F(CorrectionLayerChooserTest, MissingFilesShowADashAndFollowTheirSwitch) {
  TCorrectionSettingsRec s = Section7();
  s.LayerSwitches[4] = 0;
  WriteSection(7, &s, sizeof s);
  WriteLayer(2, Toolpath(4, 3));
  Run(ClickCancel());
  EXPECT_EQ(CorrectionLayerButton(0).Label, "-");
  EXPECT_EQ(CorrectionLayerButton(0).Kind, kLayerKind2D);
  EXPECT_EQ(CorrectionLayerButton(4).Kind, kLayerKind2D | kLayerKindOff);
  EXPECT_EQ(CorrectionLayerButton(2).Label, "2D       # 2");
}

TEST_F(CorrectionLayerChooserTest, OkWritesTheToggledSwitchAndNothingElse) {
  const TCorrectionSettingsRec before = Section7();
  Run(Join({ClickLayer(1), ClickOk()}));
  TCorrectionSettingsRec expected = before;
  expected.LayerSwitches[1] = 0;
  const TCorrectionSettingsRec after = Section7();
  // Comparing the whole record also catches a change in a field that the test does not name.
  EXPECT_EQ(std::memcmp(&expected, &after, sizeof after), 0);
  // The off bit is masked out because Kind also holds the kind of path in its other bits.
  EXPECT_EQ(CorrectionLayerButton(1).Kind & kLayerKindOff, kLayerKindOff);
}

TEST_F(CorrectionLayerChooserTest, TogglingTwiceRestoresTheSwitch) {
  const TCorrectionSettingsRec before = Section7();
  Run(Join({ClickLayer(7), ClickLayer(7), ClickOk()}));
  const TCorrectionSettingsRec after = Section7();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
}

// Tries both ways of leaving without saving. The right click at x = 10 is far to the left of the
// window, and it too must drop the toggle of layer 5.
TEST_F(CorrectionLayerChooserTest, CancelAndRightClickLeaveTheSection) {
  const TCorrectionSettingsRec before = Section7();
  Run(Join({ClickLayer(0), ClickLayer(11), ClickCancel()}));
  TCorrectionSettingsRec after = Section7();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
  Run(Join({ClickLayer(5), {testing::RightDown(10, 300), testing::RightUp(10, 300)}}));
  after = Section7();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
}

TEST_F(CorrectionLayerChooserTest, OptionsAreEditedInTheirRowsByLetter) {
  // Option 1 from yes to no, Enter moves on to option 2, yes, Escape ends.
  // Each step waits until the keys before it have been read.
  auto steps = ClickAt(400, 120);
  // The letter n stores 1 and j stores 0, so the options end as 1 and 0, the reverse of what SetUp
  // wrote.
  for (char c : std::string("n\rj\x1b"))
    steps.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t(c), 1, 0});
  for (const auto& m : ClickOk()) steps.push_back(m);
  platform::UseBackend(std::make_unique<testing::PacedInput>(std::move(steps)));
  ChooseCorrectionLayers();
  platform::UseHeadlessBackend(kW, kH);
  const TCorrectionSettingsRec s = Section7();
  // The unary plus hands the macro a plain value instead of a reference to the record's field.
  EXPECT_EQ(+s.ChooserOption1, 1);
  EXPECT_EQ(+s.ChooserOption2, 0);
}

TEST_F(CorrectionLayerChooserTest, SnapshotOfTheWindow) {
  WriteLayer(0, Toolpath(4, 3));
  WriteLayer(1, Toolpath(9, 3, kOpDraw3D));
  WriteLayer(3, Toolpath(2, 3));
  // Four records are fewer than the header alone has, so this layer has a file but no usable
  // toolpath.
  WriteFile("WLayer5.TMP", Records(std::vector<TElementRec>(4, MakeElementRec(kOpDraw, 0, 0, 0))));
  TCorrectionSettingsRec s = Section7();
  s.LayerSwitches[3] = 0;
  WriteSection(7, &s, sizeof s);
  platform::Surface shot;
  // Copies the frame while the dialog is still open: after the script has run out and once the
  // waiting count reaches 2. The taken_ flag keeps later polls from overwriting the picture. The
  // copy goes into the test's own surface, which outlives the backend.
  struct Shooter : testing::ScriptedInput {
    Shooter(std::deque<platform::Message> steps, platform::Surface& shot)
        : ScriptedInput(std::move(steps)), shot_(shot) {}
    void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
      if (Exhausted() && !taken_ && waiting >= 2) {
        shot_ = platform::Framebuffer();
        taken_ = true;
      }
      ScriptedInput::Poll(queue, waiting);
    }
    platform::Surface& shot_;
    bool taken_ = false;
  };
  platform::UseBackend(std::make_unique<Shooter>(
      std::deque<platform::Message>{testing::MoveTo(10, 400)}, shot));
  ChooseCorrectionLayers();
  platform::UseHeadlessBackend(kW, kH);
  // Stops the test here if no picture was taken, since the lines below read pixels by position.
  ASSERT_EQ(shot.width, kW);
  // The window's title band and the layer fields differ from the backdrop
  // left of the window.
  const platform::Pixel outside = shot.At(100, 100);
  EXPECT_NE(shot.At(kW - 200, 10), outside);
  // The points lie 12 pixels inside the left edge of each button. Layer 0 is on with tool colour
  // 4, layer 3 is off with tool colour 2, so the two must look different.
  EXPECT_NE(shot.At(LayerMiddle(0).first - 40, LayerMiddle(0).second), shot.At(LayerMiddle(3).first - 40, LayerMiddle(3).second));
  // The picture is written to disk only when the environment variable names a folder.
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/correction_layer_chooser.bmp");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
