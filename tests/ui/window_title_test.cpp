/*
 * Checks the caption text that BuildWindowTitle composes and that UpdateWindowTitle and
 * SaveWorkArea pass on to the window. The fixture's helpers write the settings sections or the
 * relief file the title is built from, so a test changes one input and builds the title again.
 * WorkArea, CurrentLayer and ModuleMode are shared globals, which is why the fixture sets them to
 * a known state before each test. Tests of the caption itself install a TitleBackend first and put
 * the headless backend back before they compare.
 */
#include "ui/window_title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/quiet_backend.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using zarn::testing::TitleBackend;

// Fresh default settings and an empty drawing (no drawing name), as after
// the start of a new drawing.
class WindowTitleTest : public zarn::testing::TempProgramFolder {
 protected:
  // The order matters: the defaults are written and applied first, then the drawing name is
  // cleared, because the defaults put a folder name there. Layer and mode are globals and would
  // otherwise carry over from an earlier test.
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::OpenShippedTexts();  // the sign kinds and "NO TOOL!" in the words shown
    zarn::testing::EnsureHeadlessWindow(800, 600);
    WriteDefaultSettings();
    ApplySettings();
    SetDrawingName("");
    CurrentLayer = 0;
    ModuleMode = 0;
    ProductLine = 0;
  }
  // ModuleMode is reset here because the relief test leaves it at 1 and other tests in the same
  // program share it.
  void TearDown() override {
    CloseTextFile();
    ModuleMode = 0;
    TempProgramFolder::TearDown();
  }

  // Section 26 holds a length byte followed by the characters, so a name may have at most 255. The
  // zeroed buffer keeps remains of an earlier, longer name out of the section.
  static void SetDrawingName(const std::string& name) {
    uint8_t section[256] = {};
    section[0] = uint8_t(name.size());
    std::memcpy(section + 1, name.data(), name.size());
    WriteSection(26, section, sizeof section);
  }
  // The kind is a 16-bit value at byte 108 of section 3. The section is read and written back
  // whole because it also holds the work area and the margins.
  static void SetSignKind(int16_t kind) {
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    std::memcpy(display + 108, &kind, sizeof kind);
    WriteSection(3, display, sizeof display);
  }
  // The byte count passes through uint16_t, so the 200 records together must stay below 65536
  // bytes.
  static std::vector<TToolRec> Tools() {
    std::vector<TToolRec> tools(200);
    ReadSection(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRec)));
    return tools;
  }
  // Rewrites the whole tool table with one record changed. The name field takes a length byte and
  // at most 40 characters; station and depth decide together whether the slot counts as a tool.
  static void SetTool(int index, const std::string& name, uint16_t station, float depth) {
    std::vector<TToolRec> tools = Tools();
    TToolRec& t = tools[size_t(index)];
    std::memset(t.Name, 0, sizeof t.Name);
    t.Name[0] = uint8_t(name.size());
    std::memcpy(t.Name + 1, name.data(), name.size());
    t.Station = station;
    t.PlungeDepth = depth;
    WriteSection(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRec)));
  }
  // A relief work file: the 128-byte header (and `extra` height bytes).
  void WriteRelief(const std::string& tag, const std::string& name, uint16_t rows, uint16_t columns,
                   float cellX, float cellY, size_t length = 128) {
    // Each text has a length byte before it: the tag at 55 with room for 8 characters, the name at
    // 64 with room for 63, which ends the header at 128. A shorter length must still reach past
    // the name; 100 does for "Dome", which ends at byte 69.
    std::string header(length, '\0');
    std::memcpy(&header[2], &rows, 2);
    std::memcpy(&header[4], &columns, 2);
    std::memcpy(&header[10], &cellX, 4);
    std::memcpy(&header[14], &cellY, 4);
    header[55] = char(tag.size());
    header.replace(56, tag.size(), tag);
    header[64] = char(name.size());
    header.replace(65, name.size(), name);
    WriteFile("RELAR0.TMR", header.substr(0, length));
  }
};

TEST_F(WindowTitleTest, DefaultsAndAnEmptyDrawing) {
  EXPECT_EQ(BuildWindowTitle(8011.0f), "Zarn 8.011 - [] - {100.000mm x 100.000mm} - \"NO TOOL!\"");
  EXPECT_EQ(BuildWindowTitle(kProgramVersion), BuildWindowTitle(8011.0f));
}

TEST_F(WindowTitleTest, TheCaptionIsSetOnTheWindow) {
  std::string title;
  platform::UseBackend(std::make_unique<TitleBackend>(&title));
  SetDrawingName("M\x81hle.LG1");  // the drawing name in the DOS code page
  UpdateWindowTitle(8011.0f);
  // Swapped back before the local string that the TitleBackend writes to goes out of scope.
  platform::UseHeadlessBackend(800, 600);
  EXPECT_EQ(title, "Zarn 8.011 - [M\xC3\xBChle.LG1] - {100.000mm x 100.000mm} - \"NO TOOL!\"");
}

TEST_F(WindowTitleTest, DrawingNameComesFromTheSettingsAsStored) {
  // The defaults name the current folder until a new drawing clears it.
  WriteDefaultSettings();
  const std::string title = BuildWindowTitle(8011.0f);
  // Only the start of the path is compared, since the temporary folder differs from run to run.
  EXPECT_NE(title.find(" - [/"), std::string::npos) << title;
  SetDrawingName("C:\\ZARN\\SCHILD.LG1");
  EXPECT_EQ(BuildWindowTitle(8011.0f),
            "Zarn 8.011 - [C:\\ZARN\\SCHILD.LG1] - {100.000mm x 100.000mm} - \"NO TOOL!\"");
}

TEST_F(WindowTitleTest, SignKindStandsBetweenProductAndVersion) {
  // Kinds 1 to 7 have a text; 0, 8, 9 and -1 cover both sides of that range and add nothing.
  const struct {
    int16_t kind;
    const char* text;
  } cases[] = {{0, ""},
               {1, " (label)"},
               {2, " (plate)"},
               {3, " (serial plate)"},
               {4, " (panel)"},
               {5, " (2D-mill)"},
               {6, " (3D-stamp)"},
               {7, " (relief)"},
               {8, ""},
               {9, ""},
               {-1, ""}};
  for (const auto& c : cases) {
    SetSignKind(c.kind);
    EXPECT_EQ(BuildWindowTitle(8011.0f).rfind("Zarn" + std::string(c.text) + " 8.011 - [", 0), 0u)
        << c.kind;
  }
}

TEST_F(WindowTitleTest, VersionAndWorkAreaSizes) {
  // The version is given in thousandths, so 5 needs zero padding to read 0.005. Searching
  // backwards from position 0 can match only at the start.
  EXPECT_EQ(BuildWindowTitle(12345.0f).rfind("Zarn 12.345 - [", 0), 0u);
  EXPECT_EQ(BuildWindowTitle(5.0f).rfind("Zarn 0.005 - [", 0), 0u);
  WorkArea.Min.X = 10.0f;
  WorkArea.Max.X = 307.5f;
  WorkArea.Min.Y = -20.0f;
  WorkArea.Max.Y = -19.5f;
  const std::string title = BuildWindowTitle(8011.0f);
  EXPECT_NE(title.find("{297.500mm x 0.500mm}"), std::string::npos) << title;
  // A size is cut to 10 characters.
  WorkArea.Min.X = 0.0f;
  // The nearest float is 123456792, and its text with three decimals keeps just the point after 10
  // characters.
  WorkArea.Max.X = 123456789.0f;
  const std::string wide = BuildWindowTitle(8011.0f);
  EXPECT_NE(wide.find("{123456792.mm x"), std::string::npos) << wide;
}

TEST_F(WindowTitleTest, ToolOfTheCurrentLayer) {
  // A tool with a station or a depth shows its name, trimmed of blanks.
  SetTool(3, "V-Cutter 60  ", 2, 0.0f);
  CurrentLayer = 3;
  EXPECT_EQ(BuildWindowTitle(8011.0f),
            "Zarn 8.011 - [] - {100.000mm x 100.000mm} - \"V-Cutter 60\"");
  // Station 0 and depth 0.0: no tool.
  SetTool(3, "V-Cutter 60", 0, 0.0f);
  EXPECT_NE(BuildWindowTitle(8011.0f).find("\"NO TOOL!\""), std::string::npos);
  SetTool(3, "Ball 2", 0, 1.5f);
  EXPECT_NE(BuildWindowTitle(8011.0f).find("- \"Ball 2\""), std::string::npos);
  // A named tool with an empty name adds nothing.
  SetTool(3, "", 4, 0.0f);
  // Station 4 makes the slot count as a tool, so "NO TOOL!" is not shown either, and the separator
  // goes with the empty name.
  EXPECT_EQ(BuildWindowTitle(8011.0f), "Zarn 8.011 - [] - {100.000mm x 100.000mm}");
}

TEST_F(WindowTitleTest, ALongToolNameLosesItsClosingQuote) {
  const std::string name28 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12";
  SetTool(0, name28, 1, 0.0f);
  const std::string title = BuildWindowTitle(8011.0f);
  const std::string piece = title.substr(title.find("mm}") + 3);
  // The piece is limited to 30 characters: four for the separator and opening quote leave 26 of
  // the 28 letters, and the closing quote falls off.
  EXPECT_EQ(piece.size(), 30u);
  EXPECT_EQ(piece, " - \"" + name28.substr(0, 26));
  // The name itself is cut to 30 characters before the piece is built.
  SetTool(0, std::string(40, 'X'), 1, 0.0f);
  const std::string longTitle = BuildWindowTitle(8011.0f);
  EXPECT_EQ(longTitle.substr(longTitle.find("mm}") + 3), " - \"" + std::string(26, 'X'));
}

TEST_F(WindowTitleTest, DamagedToolNamesAndLayersStayInBounds) {
  std::vector<TToolRec> tools = Tools();
  tools[0].Name[0] = 255;  // more than the 40 characters the field holds
  std::memset(tools[0].Name + 1, 'N', 40);
  tools[0].Station = 1;
  WriteSection(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRec)));
  const std::string title = BuildWindowTitle(8011.0f);
  EXPECT_EQ(title.substr(title.find("mm}") + 3), " - \"" + std::string(26, 'N'));
  // A layer outside 0 to 199 has no tool record, so the whole piece is missing. An unused slot
  // inside the range, such as 199 below, shows "NO TOOL!" instead.
  for (int16_t layer : {int16_t(-1), int16_t(200), int16_t(32767)}) {
    CurrentLayer = layer;
    EXPECT_EQ(BuildWindowTitle(8011.0f), "Zarn 8.011 - [] - {100.000mm x 100.000mm}");
  }
  CurrentLayer = 199;
  EXPECT_NE(BuildWindowTitle(8011.0f).find("NO TOOL!"), std::string::npos);
}

TEST_F(WindowTitleTest, ReliefModeShowsTheReliefInstead) {
  ModuleMode = 1;
  SetSignKind(2);  // the sign kind belongs to the drawing modes only
  EXPECT_EQ(BuildWindowTitle(8011.0f), "Zarn 8.011 - {0.0mm x 0.0mm}");

  // Sizes count the gaps between grid points: 100 gaps of 0.1 across and 50 of 0.25 down.
  WriteRelief("", "Dome", 51, 101, 0.1f, 0.25f);
  EXPECT_EQ(BuildWindowTitle(8011.0f), "Zarn 8.011 - {10.000mm x 12.500mm} - \"Dome\"");

  // No rows gives a height of 0, not minus one cell.
  WriteRelief("R7", "Dome", 0, 3, 2.0f, 2.0f);
  EXPECT_EQ(BuildWindowTitle(8011.0f), "Zarn 8.011 - {4.000mm x 0.000mm} - \"R7 : Dome\"");

  // A header of hostile string lengths reads within its fields.
  std::string header(128, '\0');
  // Both lengths exceed their fields and are cut to 8 and 63. The expected strings are built by
  // count because they consist of zero bytes.
  header[55] = char(200);
  header[64] = char(250);
  WriteFile("RELAR0.TMR", header);
  const std::string prefix = "Zarn 8.011 - {0.000mm x 0.000mm} - \"";
  EXPECT_EQ(BuildWindowTitle(8011.0f),
            prefix + std::string(8, '\0') + " : " + std::string(63, '\0') + "\"");

  // A file shorter than the header: sizes unknown, no text.
  WriteRelief("R7", "Dome", 51, 101, 0.1f, 0.25f, 100);
  EXPECT_EQ(BuildWindowTitle(8011.0f), "Zarn 8.011 - {0.0mm x 0.0mm}");
  // A missing or short relief file must not leave an error behind for later code to report.
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(WindowTitleTest, SavingTheWorkAreaStoresItAndRebuildsTheTitle) {
  std::string title;
  uint8_t before[122];
  ReadSection(3, before, sizeof before);
  WorkArea = TBoxRec{{1, -5.0f, -6.0f}, {5, 250.0f, 120.0f}};
  WorkMargins = TBoxRec{{5, 1.0f, 2.0f}, {0, 3.0f, 4.0f}};
  platform::UseBackend(std::make_unique<TitleBackend>(&title));
  SaveWorkArea();
  platform::UseHeadlessBackend(800, 600);
  uint8_t after[122];
  ReadSection(3, after, sizeof after);
  // In section 3 the work area takes bytes 14 to 31 and the margins 32 to 49; the bytes before and
  // after must come through the save unchanged.
  EXPECT_EQ(std::memcmp(after, before, 14), 0);
  EXPECT_EQ(std::memcmp(after + 14, &WorkArea, 18), 0);
  EXPECT_EQ(std::memcmp(after + 32, &WorkMargins, 18), 0);
  EXPECT_EQ(std::memcmp(after + 50, before + 50, 122 - 50), 0);
  EXPECT_EQ(title, "Zarn 8.011 - [] - {255.000mm x 126.000mm} - \"NO TOOL!\"");
  // Applying the settings again brings the same box back.
  WorkArea = TBoxRec{};
  ApplySettings();
  EXPECT_EQ(float(WorkArea.Max.X), 250.0f);
  EXPECT_EQ(int(WorkArea.Min.Op), 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
