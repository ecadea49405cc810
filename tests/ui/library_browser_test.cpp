#include "ui/library_browser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(LibraryListTest, PatternExtensionsUpToEight) {
  EXPECT_EQ(ParsePatternExtensions("*.pcx;*.tif"), (Names{".PCX", ".TIF"}));
  EXPECT_EQ(ParsePatternExtensions("*.*"), (Names{"."}));
  EXPECT_EQ(ParsePatternExtensions(
                "*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.pcx;*.stl;*.dxf;*.zrl;*.zrp;*.rlf"),
            (Names{".BMP", ".GIF", ".JPG", ".JPEG", ".TIF", ".TIFF", ".PCX", ".STL"}));
  EXPECT_TRUE(ParsePatternExtensions("").empty());
}

TEST(LibraryListTest, NamesSortWithoutCaseKeepingTheFoundOrderOnTies) {
  Names names{"b.SLD", "A.sld", "a.SLD"};
  SortFileNames(names);
  EXPECT_EQ(names, (Names{"A.sld", "a.SLD", "b.SLD"}));
  names = {"a.SLD", "b.SLD", "A.sld"};
  SortFileNames(names);
  EXPECT_EQ(names, (Names{"a.SLD", "A.sld", "b.SLD"}));
  // Code-page umlauts sort by their capitals: "\x84" (a umlaut) as "\x8E".
  names = {"\x8E" "b.SLD", "\x84" "a.SLD", "z.SLD"};
  SortFileNames(names);
  EXPECT_EQ(names, (Names{"z.SLD", "\x84" "a.SLD", "\x8E" "b.SLD"}));
}

// Paging with count = files + 1: page down stops at count - 8, row down at
// count - 4, both never move back; page and row up stop at 1.
TEST(LibraryListTest, PagingStopsAtTheEnds) {
  struct Case {
    int first, count, control, expected;
  } cases[] = {
      {1, 6, 3, 1},    {1, 6, 4, 2},    {2, 6, 4, 2},    {2, 6, 2, 1},   {1, 6, 1, 1},
      {1, 31, 3, 13},  {13, 31, 3, 23}, {23, 31, 3, 23}, {23, 31, 4, 27}, {27, 31, 4, 27},
      {27, 31, 2, 15}, {15, 31, 1, 11}, {3, 31, 2, 1},   {3, 31, 1, 1},  {5, 31, 9, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LibraryPageMove(c.first, c.count, c.control), c.expected)
        << c.first << " " << c.count << " " << c.control;
}

class LibraryBrowserTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(1024, 768);
    platform::UseHeadlessBackend(1024, 768);
    SetFullViewPort();
    WriteFile(kTextFileName,
              testing::MakeTextFile({{192, "OK"},
                                     {668, "Cancel"},
                                     {2044, "Library"},
                                     {3722, "Screen too small for the library."},
                                     {3723, "It needs at least 773 x 553 pixels."}},
                                    3800));
    OpenTextFile();
    ClearKeyQueue();
    fs::create_directories(Path("lib/folder.SLD"));
    const testing::Records square{testing::Move(0, 0), testing::Draw(40, 0), testing::Draw(40, 20),
                                  testing::Draw(0, 20), testing::Draw(0, 0)};
    for (const char* name : {"lib/b.LG1", "lib/A.lg1"}) testing::PutRecords(name, square);
    std::string shortRecords;  // .Z2R: op, X, Y
    for (const TElementRec& r : square) {
      shortRecords += static_cast<char>(r.Op);
      shortRecords.append(reinterpret_cast<const char*>(&r.X), 4);
      shortRecords.append(reinterpret_cast<const char*>(&r.Y), 4);
    }
    WriteFile("lib/c.Z2R", shortRecords);
    WriteFile("lib/d.pro", std::string("\x02") + std::string(79, ' ') + "Shop sign\rBlue\r");
    WriteFile("lib/note.txt", "not listed");
    WriteFile("lib/noext", "");
  }
  void TearDown() override {
    platform::UseHeadlessBackend(1024, 768);
    testing::SettleInput();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }
  std::string Folder() { return Path("lib") + "/"; }
  // The centre of a tile of the browser window.
  static platform::Point TileCentre(int tile) {
    const TButtonRec t = LibraryTile(1, static_cast<int16_t>(TopBandHeight + 1), tile);
    return {(t.X1 + t.X2) / 2, (t.Y1 + t.Y2) / 2};
  }
  static platform::Point OkCentre() { return {772 - 224 + 46, TopBandHeight + 1 + 464 + 14}; }
  static platform::Point EscCentre() { return {772 - 124 + 46, TopBandHeight + 1 + 464 + 14}; }
};

TEST_F(LibraryBrowserTest, ListsTheFilesOfThePatternSorted) {
  EXPECT_EQ(CollectLibraryFiles(Folder(), ParsePatternExtensions("*.lg1;*.z2r;*.pro;*.sld")),
            (Names{"A.lg1", "b.LG1", "c.Z2R", "d.pro"}));
  EXPECT_TRUE(CollectLibraryFiles(Folder(), ParsePatternExtensions("*.*")).empty());
  EXPECT_TRUE(CollectLibraryFiles(Path("missing"), {".SLD"}).empty());
}

// A tile picks its file and OK takes it; a click on an empty tile selects
// nothing, so OK does not end the browser until a file is chosen.
TEST_F(LibraryBrowserTest, ATileAndOkChooseTheFile) {
  std::deque<platform::Message> feed;
  const platform::Point empty = TileCentre(12), second = TileCentre(2), ok = OkCentre();
  testing::Click(feed, empty.x, empty.y);
  testing::Click(feed, ok.x, ok.y);
  testing::Click(feed, second.x, second.y);
  testing::Click(feed, ok.x, ok.y);
  testing::UseScriptedInput(feed);
  std::string chosen = "old";
  EXPECT_TRUE(BrowseLibrary(Folder(), "*.lg1;*.z2r;*.pro", chosen));
  EXPECT_EQ(chosen, Folder() + "b.LG1");
  // A wheel turn toward the user pages down: with 11 files page down stops
  // at count 12 - 8, so the first tile then shows the fourth file.
  for (int i = 0; i < 9; ++i) testing::PutRecords("lib/z" + std::to_string(i) + ".lg1", {});
  feed.clear();
  feed.push_back(platform::Message{MainWindow, platform::kMsgWheel, uintptr_t(uint16_t(-120)) << 16,
                                   platform::MouseParam(300, 300), 0});
  // The new page pumps messages while it draws: the pointer rests meanwhile.
  for (int i = 0; i < 30; ++i) feed.push_back(testing::MoveTo(300, 300));
  testing::Click(feed, TileCentre(1).x, TileCentre(1).y);
  for (const platform::Message& m : testing::KeyStrokeOf("Enter")) feed.push_back(m);
  testing::UseScriptedInput(feed);
  EXPECT_TRUE(BrowseLibrary(Folder(), "*.lg1", chosen));
  EXPECT_EQ(chosen, Folder() + "z1.lg1");  // A.lg1 b.LG1 z0 [z1] z2 ...
}

// Esc, and a right click with nothing selected (its menu then cancelled),
// end without a file; so does a folder without matching files.
TEST_F(LibraryBrowserTest, EscAndTheRightButtonChooseNothing) {
  std::deque<platform::Message> feed;
  const platform::Point first = TileCentre(1), esc = EscCentre();
  testing::Click(feed, first.x, first.y);
  testing::Click(feed, esc.x, esc.y);
  testing::UseScriptedInput(feed);
  std::string chosen = "old";
  EXPECT_FALSE(BrowseLibrary(Folder(), "*.lg1", chosen));
  EXPECT_EQ(chosen, "");
  // Enter without a selection does nothing; Escape ends.
  testing::UseScriptedInput(testing::KeyStrokeOf("Enter"));
  feed = testing::KeyStrokeOf("Enter");
  for (const platform::Message& m : testing::KeyStrokeOf("Esc")) feed.push_back(m);
  testing::UseScriptedInput(feed);
  EXPECT_FALSE(BrowseLibrary(Folder(), "*.lg1", chosen));
  testing::UseScriptedInput({});  // the run-out's right clicks: the menu, then its cancel
  EXPECT_FALSE(BrowseLibrary(Folder(), "*.lg1", chosen));
  EXPECT_FALSE(BrowseLibrary(Folder(), "*.sld", chosen));
  EXPECT_EQ(chosen, "");
}

TEST_F(LibraryBrowserTest, ScreenTooSmallSaysSo) {
  testing::EnsureHeadlessWindow(760, 560);
  testing::UseScriptedInput(testing::KeyStrokeOf("Enter"));
  const uint32_t shown = LastMessageBox().shownCount;
  std::string chosen;
  EXPECT_FALSE(BrowseLibrary(Folder(), "*.lg1", chosen));
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text,
            "Screen too small for the library.\r\nIt needs at least 773 x 553 pixels.");
  testing::EnsureHeadlessWindow(1024, 768);
}

// What the user sees: the tiles with their pictures and names, the
// selected name in its own colour, the scroll bar, OK and Esc.
TEST_F(LibraryBrowserTest, TilesShowPicturesAndNames) {
  if (CurrentPalette().size() < 256) AllocatePalette(256);
  BuildBasePalette();  // the program's colours: names blue, the selected one red
  platform::Framebuffer().Fill(0x00336699);
  std::vector<platform::Surface> frames;
  std::deque<testing::InputStep> steps;
  const platform::Point second = TileCentre(2), esc = EscCentre();
  std::deque<platform::Message> click;
  testing::Click(click, second.x, second.y);
  for (const platform::Message& m : click) steps.push_back(m);
  steps.push_back(std::function<void()>([] {}));
  for (const platform::Message& m : testing::ClickAt(esc.x, esc.y)) steps.push_back(m);
  testing::UseRecordedInput(std::move(steps), &frames);
  std::string chosen;
  EXPECT_FALSE(BrowseLibrary(Folder(), "*.lg1;*.z2r;*.pro", chosen));
  ASSERT_GT(frames.size(), 8u);
  const platform::Surface& shot = frames[frames.size() - 3];
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/library_browser.bmp");
  // Each of the four tiles holds dark picture pixels; the fifth stays white.
  auto darkIn = [&](int tile) {
    const TButtonRec t = LibraryTile(1, static_cast<int16_t>(TopBandHeight + 1), tile);
    int dark = 0;
    for (int y = t.Y1 + 2; y < t.Y2 - 1; ++y)
      for (int x = t.X1 + 2; x < t.X2 - 1; ++x)
        if ((shot.At(x, y) & platform::kPixelMask) != 0x00FFFFFFu) ++dark;
    return dark;
  };
  for (int tile = 1; tile <= 4; ++tile) EXPECT_GT(darkIn(tile), 40) << tile;
  EXPECT_EQ(darkIn(5), 0);
  // The selected name (the second) is red, the others are not.
  auto redIn = [&](int tile) {
    const TButtonRec t = LibraryTile(1, static_cast<int16_t>(TopBandHeight + 1), tile);
    int red = 0;
    for (int y = t.Y2 + 1; y < t.Y2 + 13; ++y)
      for (int x = t.X1; x < t.X1 + 60; ++x) {
        const uint32_t p = shot.At(x, y) & platform::kPixelMask;
        if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x80) ++red;  // 0x00RRGGBB
      }
    return red;
  };
  EXPECT_GT(redIn(2), 5);
  EXPECT_EQ(redIn(1), 0);
  // The window is gone again.
  EXPECT_EQ(platform::Framebuffer().At(300, 300) & platform::kPixelMask, 0x00336699u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
