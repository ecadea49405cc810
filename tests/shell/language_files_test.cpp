/*
 * Checks how language variants and menu sets are found and copied over the program's working
 * files. Each test starts in a temporary program folder with old working files in place, the text
 * and menu files open, and puts variant files beside them. The calls under test are then judged by
 * the bytes of the working files, by whether the open files are usable again, and by the words
 * kept in the settings sections.
 */
#include "shell/language_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/startup.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class LanguageFilesTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    // The folder comes first, since the files written below go into it, and they must exist before
    // they are opened.
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    LoadSettings();
    WriteFile("ZARN.TX0", testing::MakeTextFile({{1, "old texts"}}, 10));
    WriteFile("ZARN.TXT", "old menus, long enough");
    WriteFile("Z4HELP.TXT", "#0001 old help\r\n");
    OpenTextFile();
    Assign(MenuFileVar, Path("ZARN.TXT"));
    Reset(MenuFileVar, 1, 0);
  }
  void TearDown() override {
    // Both files lie in the temporary folder, so they are closed before the base class ends its
    // work with it.
    CloseTextFile();
    if (MenuFileVar.IsOpen()) Close(MenuFileVar);
    TempProgramFolder::TearDown();
  }
  // Reads the section from its start through the wanted word, so offset may be at most 198 with
  // this buffer.
  static int16_t StoredWord(int section, int offset) {
    uint8_t bytes[200] = {};
    ReadSection(int16_t(section), bytes, uint16_t(offset + 2));
    int16_t v = 0;
    std::memcpy(&v, bytes + offset, 2);
    return v;
  }
  // Gives the table index for a code, or -1 when the table lacks it.
  static int VariantIndex(const char* code) {
    for (int i = 0; i < kLanguageCount; ++i)
      if (std::string(kLanguageVariants[size_t(i)].Code) == code) return i;
    return -1;
  }
};

TEST_F(LanguageFilesTest, ChoosingALanguageReplacesOnlyTheFilesOfItsVariant) {
  const std::string english = testing::MakeTextFile({{1, "new texts"}}, 10);
  WriteFile("ZARN_EN.TX0", english);
  uint8_t display[110] = {};
  ReadSection(3, display, sizeof display);
  // A value other than 0 makes the 0 expected at the end proof that the language change wrote this
  // word.
  display[108] = 5;
  WriteSection(3, display, sizeof display);
  ApplyLanguage(VariantIndex("EN"));
  EXPECT_EQ(ReadFile("ZARN.TX0"), english);
  EXPECT_EQ(GetText(1, -20), "new texts");  // the text file is open again
  EXPECT_EQ(ReadFile("ZARN.TXT"), "old menus, long enough");
  EXPECT_EQ(ReadFile("Z4HELP.TXT"), "#0001 old help\r\n");
  EXPECT_TRUE(MenuFileVar.IsOpen());
  EXPECT_EQ(StoredWord(0, 151), 2);
  EXPECT_EQ(LanguageIndex, 2);
  EXPECT_EQ(StoredWord(3, 108), 0);
}

TEST_F(LanguageFilesTest, SmallVariantsAreNotOffered) {
  WriteFile("ZARN7_FR.TXT", "0123456789");  // 10 bytes: missing
  EXPECT_FALSE(HasLanguageFiles("FR"));
  EXPECT_TRUE(OfferedLanguages().empty());
  // E1, Pt and ES alone open no menu.
  for (const char* name : {"ZARN_E1.TX0", "Z4HELPPt.TXT", "ZARN7_ES.TXT"})
    WriteFile(name, "more than ten bytes");
  EXPECT_TRUE(HasLanguageFiles("E1"));
  EXPECT_TRUE(OfferedLanguages().empty());
  // A fourth variant fills the list, and the three that opened no menu by themselves now appear in
  // it too.
  WriteFile("Z4HELPIT.TXT", "more than ten bytes");
  const std::vector<int> offered = OfferedLanguages();
  ASSERT_EQ(offered.size(), 4u);  // in the order of the table
  EXPECT_STREQ(kLanguageVariants[size_t(offered[0])].Code, "E1");
  EXPECT_STREQ(kLanguageVariants[size_t(offered[1])].Code, "IT");
  EXPECT_STREQ(kLanguageVariants[size_t(offered[3])].Code, "ES");
}

TEST_F(LanguageFilesTest, AMenuSetPrefersItsDashVariant) {
  WriteFile("ZARN7_-E.TXT", "dash menus of set two");
  WriteFile("ZARN7__E.TXT", "underscore menus of set two");
  WriteFile("ZARN7_-F.TXT", "dash only for set four");
  TMenuSetTable table;
  ScanMenuSets(table);
  EXPECT_FALSE(table[0].Present);
  EXPECT_TRUE(table[2].Present);
  EXPECT_EQ(table[2].Code, "-E");
  // ZARN7_-F.TXT exists, but without ZARN7__F.TXT beside it the set is not present.
  EXPECT_FALSE(table[4].Present);  // set 4 counts only with its "_" variant
  ApplyMenuSet(table, 2);
  EXPECT_EQ(ReadFile("ZARN.TXT"), "dash menus of set two");
  EXPECT_TRUE(MenuFileVar.IsOpen());
  // The same word that choosing a language sets to 0 now holds the number of the chosen set.
  EXPECT_EQ(StoredWord(3, 108), 2);
}

TEST_F(LanguageFilesTest, AFailedCopyLeavesTheWorkingFileWhole) {
  EXPECT_FALSE(CopyLanguageFile("ZARN_XX.TX0", "ZARN.TXT"));
  EXPECT_NE(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile("ZARN.TXT"), "old menus, long enough");
  // The error code is global, so it is cleared here to keep it from reaching later tests.
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
