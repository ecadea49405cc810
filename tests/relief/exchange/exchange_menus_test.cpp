/*
 * Runs the relief import and export menus without a screen. The menu runner is replaced by one
 * that keeps a copy of the menu and answers with the item number in pick, and the file dialog by
 * one that notes the extension asked for and returns an empty name. A chosen item therefore goes
 * as far as its file dialog and ends there as cancelled. The tests then compare the item texts,
 * the extensions asked for and the relief files left behind.
 */
#include "relief/exchange/exchange_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "relief/view/relief_pictures.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ExchangeMenusTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    // Closed before the file is replaced, so that OpenTextFile below takes up the texts written
    // here.
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{42, "No data!"},
                                                    {2227, "Relief import"},
                                                    {2230, "LG1 lines"},
                                                    {2232, "PCX grey"},
                                                    {2233, "BMP grey"},
                                                    {2234, "Relief export"},
                                                    {2235, "Writes the relief"},
                                                    {4163, "JPG grey"}},
                                                   4200));
    OpenTextFile();
    // The reset comes first; after the assignments it would drop the replacements made below.
    ResetReliefFileRoutines();
    ReliefFileRoutines().SelectFileName = [this](const std::string&, const std::string& ext,
                                                 uint8_t, uint8_t, std::string& name) {
      asked.push_back(ext);
      name.clear();  // every file dialog cancelled
    };
    ReliefFileRoutines().UpdateWindowTitle = [this] { ++titles; };
    ExchangeMenuRoutines().RunMenu = [this](TMenuRec& menu) {
      ++menus;
      // Copied before the answer goes in, so shown.Selected still holds the item the menu was
      // opened on.
      shown = menu;
      menu.Selected = pick;
    };
  }
  void TearDown() override {
    // The replaced RunMenu holds this fixture's pointer and must not outlive it.
    ResetExchangeMenuRoutines();
    ReliefFixture::TearDown();
  }
  int16_t pick = 0;
  int menus = 0;
  int titles = 0;
  TMenuRec shown;
  // Grows over all commands of a test, so a later check looks at the last entry or counts the
  // earlier ones.
  std::vector<std::string> asked;
};

TEST_F(ExchangeMenusTest, FullImportMenuItems) {
  testing::OpenShippedTexts();  // the items in the words shown
  TMenuRec menu;
  TMenuInfoLines info;
  BuildReliefImportMenu(menu, info, false);
  EXPECT_EQ(menu.Title, "Relief import");
  EXPECT_EQ(menu.Picture, "ReliefImport");
  EXPECT_EQ(menu.PictureWidth, 60);
  EXPECT_EQ(menu.PictureHeight, 36);
  EXPECT_EQ(menu.Selected, 1);
  EXPECT_EQ(menu.Items[1], "LANG (*.RLF)");
  EXPECT_EQ(menu.Items[2], "LG1 lines (*.LG1)");
  EXPECT_EQ(menu.Items[16], "Laser scan (*.DAT)");
  EXPECT_EQ(menu.Icons[16], "_LSCANDAT");
  EXPECT_TRUE(menu.Items[17].empty());
  EXPECT_EQ(menu.Items[6], "DXF support points (*.DXF)");
  EXPECT_EQ(menu.Items[15], "Photo (PCX,BMP,GIF,JPG,TIF)");
  // A Windows-1252 name reaches the menu in the code page it draws from:
  // the u umlaut is 0x81 there, the sharp s 0xE1.
  EXPECT_EQ(menu.Items[12], "Gau\xE1-Kr\x81ger (*.*)");
  BuildReliefExportMenu(menu, info, false);
  EXPECT_EQ(menu.Items[3], "STL (closed)");
  EXPECT_EQ(menu.Items[4], "STL (connected)");
  EXPECT_EQ(menu.Items[6], "ISO points");
  EXPECT_EQ(menu.Items[7], "Save as PCX picture");
  EXPECT_EQ(menu.Items[11], "VDA");
  EXPECT_EQ(menu.Items[12], "Laser scan (*.DAT)");
  EXPECT_EQ(info[0], "Writes the current relief");
  EXPECT_TRUE(info[3].empty());
}

TEST_F(ExchangeMenusTest, ImportMenuEmptiesTheWorkReliefOnlyAfterAChoice) {
  WriteFile("RELAR1.TMR", "milling relief");
  pick = 0;  // left with Esc
  ReliefImportMenu();
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(ReadFile("RELAR1.TMR"), "milling relief");
  EXPECT_EQ(titles, 1);
  // The choice alone empties the work relief: the cancelled file dialog comes too late to keep it.
  // The title is renewed on both ways out, hence 1 and then 2.
  pick = 16;  // the scanner import, its file dialog cancelled
  ReliefImportMenu();
  EXPECT_EQ(asked, (std::vector<std::string>{".DAT"}));
  EXPECT_EQ(ReadFile("RELAR1.TMR"), "");
  EXPECT_EQ(titles, 2);
}

TEST_F(ExchangeMenusTest, CancelledStlImportLeavesTheZOffset) {
  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  pick = 1;
  ReliefImportShortMenu();
  EXPECT_EQ(shown.Items[1], "STL (*.STL)");
  EXPECT_EQ(asked.size(), 1u);
  // Comparing the whole file covers the header too, where a shifted height would show.
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
}

TEST_F(ExchangeMenusTest, ExportMenusNeedReliefData) {
  // The file exists but has 0 rows and 0 columns, which counts as no data.
  WriteRelief("RELAR0.TMR", Header16(0, 0, 0, 0, 0.01f), {});
  for (auto menu : {ReliefExportMenu, ReliefExportShortMenu}) {
    EXPECT_EQ(testing::CountMessageBoxes(menu), 1u);
    EXPECT_EQ(LastMessageBox().text, "No data!");
  }
  // The refusal comes before the menu is run.
  EXPECT_EQ(menus, 0);
  WritePlate("RELAR0.TMR");
  // Item numbers belong to their menu: 3 is BMP here but a closed STL in the full export menu.
  pick = 3;
  ReliefExportShortMenu();
  EXPECT_EQ(shown.Items[3], "BMP grey");
  EXPECT_EQ(asked, (std::vector<std::string>{".BMP"}));
  pick = 10;
  ReliefExportMenu();
  EXPECT_EQ(asked.back(), ".TIF");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
