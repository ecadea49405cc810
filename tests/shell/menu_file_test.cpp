// Reading the menu file: records, pages, command names and the menu record
// helpers.
#include <gtest/gtest.h>

#include <string>

#include "foundation/checked_files.h"
#include "shell/menu_file.h"
#include "shell/menu_fixture.h"
#include "foundation/main_window.h"
#include "shell/input_loop.h"
#include "shell/menu_tables.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/pointer_input.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Gives each test a menu file of its own in the temporary folder, built from bytes, and a way to
// make single records without any file.
class MenuFileTest : public testing::TempProgramFolder {
 protected:
  void TearDown() override {
    // The file is closed while its folder still exists; a test that closed it already does no harm
    // here.
    testing::CloseMenuFileIfOpen();
    TempProgramFolder::TearDown();
  }
  // May be called again within a test: the new bytes then replace the menu file set up before.
  void UseBytes(const std::string& bytes) {
    WriteFile("ZARN.TXT", bytes);
    testing::OpenMenuFileAt(Path("ZARN.TXT"));
  }
  // Copies at most 40 characters, the length of a record; with shorter text the remaining columns
  // keep the record's initial content.
  static TMenuPageRec FromText(const std::string& chars) {
    TMenuPageRec r;
    for (size_t i = 0; i < chars.size() && i < 40; ++i) r.chars[i] = chars[i];
    return r;
  }
};

TEST_F(MenuFileTest, RecordsAreFoundByPageAndIndex) {
  // Page 3 begins with an empty record, so "Export" must be found at index 1 and index 0 must read
  // as blank with code 0.
  UseBytes(testing::MenuFileBytes({{0, {{"File", 9902, 'f'}}},
                                   {3, {{}, {"Export", 3196, 'e', '2'}}}}));
  const TMenuPageRec bar = ReadMenuRecord(0, 0);
  EXPECT_EQ(bar.Text(), "File");
  // The key was written as a small 'f' and comes back as a capital.
  EXPECT_EQ(bar.Hotkey(), 'F');
  EXPECT_EQ(bar.Code(), 9902);
  const TMenuPageRec r = ReadMenuRecord(3, 1);
  EXPECT_EQ(r.Text(), "Export");
  EXPECT_EQ(r.RowFlag(), '2');
  EXPECT_EQ(r.Code(), 3196);
  const auto page = ReadMenuPage(3);
  EXPECT_EQ(page[0].Text(), "");
  EXPECT_EQ(page[0].Code(), 0);
  EXPECT_EQ(page[1].Text(), "Export");
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(MenuFileTest, ShortAndMissingRecordsReadAsBlanks) {
  std::string bytes = testing::MenuFileBytes({{0, {{"File", 9902}}}});
  // A record takes 42 bytes in the file, so 72 bytes hold record 0 whole and a torn record 1,
  // which must read as blank instead of giving half a text.
  bytes.resize(42 + 30);  // record 1 is cut to 30 bytes
  UseBytes(bytes);
  EXPECT_EQ(ReadMenuRecord(0, 0).Code(), 9902);
  EXPECT_EQ(ReadMenuRecord(0, 1).Text(), "");
  EXPECT_EQ(ReadMenuRecord(0, 1).Code(), 0);
  EXPECT_EQ(ReadMenuRecord(7, 0).Code(), 0);  // far past the end
  EXPECT_EQ(ReadMenuRecord(-1, 0).Code(), 0);
  // Indexes on a page run from 0 to 25, so 26 is the first one beyond it and must not run on into
  // the next page.
  EXPECT_EQ(ReadMenuRecord(0, 26).Code(), 0);
  EXPECT_EQ(ReadMenuPage(5)[25].Text(), "");
}

TEST_F(MenuFileTest, WithoutAFileEverythingIsBlank) {
  testing::CloseMenuFileIfOpen();
  EXPECT_EQ(ReadMenuRecord(0, 0).Text(), "");
  EXPECT_EQ(CommandName(0), "");
  EXPECT_EQ(PendingErrorCode, 0);
}

// Blanks before or after the number are allowed, as in "  12" and "12  ", but a blank between
// digits, a letter or a lone minus sign makes the whole code 0.
TEST_F(MenuFileTest, CodesReadOnlyWholeNumbers) {
  struct Case {
    std::string code;  // columns 37-40
    int16_t value;
  } cases[] = {{"9902", 9902}, {"  12", 12}, {"12  ", 12}, {" 7 ", 7},  {"    ", 0},
               {"-12 ", -12},  {"1 2 ", 0},  {"12ab", 0},  {"\xFF\xFF\xFF\xFF", 0},
               {"0000", 0},    {"-   ", 0}};
  for (const Case& c : cases) {
    // 36 blanks put the code into columns 37-40.
    std::string chars(36, ' ');
    chars += c.code;
    EXPECT_EQ(FromText(chars).Code(), c.value) << "[" << c.code << "]";
  }
  std::string text = "A name longer than nineteen";
  text.resize(40, ' ');
  EXPECT_EQ(FromText(text).Text(), "A name longer than");  // column 19 is a blank
  // The bar's text is shorter: it ends after 16 characters, in the middle of "than".
  EXPECT_EQ(FromText(text).BarText(), "A name longer th");
}

TEST_F(MenuFileTest, CommandNameIsTheFirstRecordWithTheCode) {
  UseBytes(testing::MenuFileBytes(
      {{0, {{"File", 9902}}}, {2, {{"Open...", 3011}}}, {5, {{"Open again", 3011}, {"Copy", 68}}}}));
  // Code 3011 stands on pages 2 and 5 with different names; the earlier page wins.
  EXPECT_EQ(CommandName(3011), "Open...");
  EXPECT_EQ(CommandName(68), "Copy");
  EXPECT_EQ(CommandName(1234), "");
  EXPECT_EQ(CommandName(9902), "File");
}

TEST(MenuRecTest, InitMenuRecSetsTheShellsDefaults) {
  TMenuRec m;
  // These fields are filled beforehand so that the checks below show them being reset, not merely
  // left at their initial values.
  m.Items[3] = "x";
  m.Options = 5;
  m.Picture = "p";
  InitMenuRec(m);
  EXPECT_EQ(m.X, 0);
  EXPECT_EQ(m.Y, 0);
  EXPECT_EQ(m.Selected, -1);
  EXPECT_EQ(m.Title, "");
  EXPECT_EQ(m.Items[3], "");
  EXPECT_EQ(m.Colours[1], 129);
  EXPECT_EQ(m.Colours[26], 129);
  EXPECT_EQ(m.ArrowKeysClose, 0);
  EXPECT_EQ(m.Options, 0);
  EXPECT_EQ(m.Style, 20);
  EXPECT_EQ(m.Picture, "");
  EXPECT_EQ(m.PictureWidth, 0);
  EXPECT_EQ(m.InfoLines, nullptr);
}

// Items 2 and 3 lie between the texts at 1 and 4 and become separators, while item 5 follows the
// last text and stays empty. A menu with no text gets no separators at all.
TEST(MenuRecTest, TrimMenuItemsMakesSeparatorsBeforeTheLastText) {
  TMenuRec m;
  InitMenuRec(m);
  m.Items[1] = "A";
  m.Items[4] = "B";
  TrimMenuItems(m);
  EXPECT_EQ(m.Items[2], std::string(1, kMenuSeparator));
  EXPECT_EQ(m.Items[3], std::string(1, kMenuSeparator));
  EXPECT_EQ(m.Items[5], "");
  TMenuRec empty;
  InitMenuRec(empty);
  TrimMenuItems(empty);
  EXPECT_EQ(empty.Items[1], "");
}

// Opens page 3 as a pop-up and plays scripted mouse input at it; the outcome is read from
// CommandCode and ReadyFlag.
class PopupMenuTest : public MenuFileTest {
 protected:
  void SetUp() override {
    MenuFileTest::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    SidePanelX = 800 - 176;  // the pop-up opens under the bar, left of the side panel
    UseBytes(testing::MenuFileBytes({{3, {{"Export", 3196}, {}, {"Import", 9925}}}}));
    // A code that no item carries, so a test can tell whether the pop-up set or cleared it.
    CommandCode = 77;
    ReadyFlag = 0;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
  }
  void TearDown() override {
    platform::UseHeadlessBackend(800, 600);
    ReleaseMenuTables();
    MenuFileTest::TearDown();
  }
};

TEST_F(PopupMenuTest, AChosenItemMakesItsCodeReady) {
  // The point (60, 28) lies on the first item, "Export", when the pop-up is opened at 20.
  testing::UseScriptedInput({testing::MoveTo(60, 28), testing::LeftDown(60, 28),
                             testing::LeftUp(60, 28)});
  PopupMenuPage(20, 3);
  EXPECT_EQ(CommandCode, 3196);
  EXPECT_EQ(ReadyFlag, 1);
}

TEST_F(PopupMenuTest, NoChoiceClearsTheCode) {
  // The right button is pressed over the same item that a left click would choose, yet it counts
  // as no choice.
  testing::UseScriptedInput({testing::RightDown(60, 28), testing::RightUp(60, 28)});
  PopupMenuPage(20, 3);
  EXPECT_EQ(CommandCode, 0);
  EXPECT_EQ(ReadyFlag, 0);
}

// Blank records in a row make one gap: the item after them lies on the row
// below the gap.
TEST_F(PopupMenuTest, BlankRecordsInARowMakeOneGap) {
  // Replaces the page from the set-up. "Export" is hit at y 28 and "OK" at y 62, 34 pixels lower:
  // two rows of 17, one for the gap and one for the item. If each of the four blanks kept a row,
  // "OK" would lie much lower and the click would miss it.
  UseBytes(testing::MenuFileBytes({{3, {{"Export", 3196}, {}, {}, {}, {}, {"OK", 4711}}}}));
  testing::UseScriptedInput({testing::MoveTo(60, 62), testing::LeftDown(60, 62),
                             testing::LeftUp(60, 62)});
  PopupMenuPage(20, 3);
  EXPECT_EQ(CommandCode, 4711);
  EXPECT_EQ(ReadyFlag, 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
