/*
 * Checks how the program folder is chosen, filled from the shipped data and refreshed when that
 * data changes. The tests point ZARN_HOME and ZARN_DATA into a temporary folder, run the set-up or
 * one of its steps, and read the resulting files back. A stamp file in the program folder records
 * which shipped data it was filled from: a matching stamp leaves the files alone, a different or
 * absent one replaces program files but keeps the user's. Environment variables and several
 * globals outlive a test, so the fixtures save or reset them.
 */
#include "foundation/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "foundation/settings_file.h"
#include "foundation/shipped_data.h"
#include "support/file_size_limit.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// Runs each test with the four folder variables unset and puts their former values back
// afterwards, so results don't depend on the environment of whoever runs them.
class FoldersTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    for (const char* name : kVars) {
      const char* v = std::getenv(name);
      // The optional keeps an unset variable apart from one set to an empty string; TearDown
      // unsets the first and restores the second. The value is copied because the pointer from
      // getenv may not survive later changes.
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    TempProgramFolder::TearDown();
  }
  static constexpr const char* kVars[] = {"ZARN_HOME", "XDG_DATA_HOME", "HOME", "ZARN_DATA"};
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(FoldersTest, ChooseProgramFolderByPrecedence) {
  setenv("HOME", "/home/u/", 1);
  EXPECT_EQ(ChooseProgramFolder(), "/home/u/.local/share/zarn");
  setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(ChooseProgramFolder(), "/home/u/.local/share/zarn");
  setenv("XDG_DATA_HOME", "/xdg/", 1);
  EXPECT_EQ(ChooseProgramFolder(), "/xdg/zarn");
  // ZARN_HOME wins over both others and is taken as the folder itself, with no zarn appended; all
  // trailing slashes go, not just one.
  setenv("ZARN_HOME", "/z/home//", 1);
  EXPECT_EQ(ChooseProgramFolder(), "/z/home");
}

TEST_F(FoldersTest, ShippedDataFolder) {
  EXPECT_EQ(fs::path(ShippedDataFolder()).filename(), "zarn");
  setenv("ZARN_DATA", "/ship/", 1);
  EXPECT_EQ(ShippedDataFolder(), "/ship");
}

TEST_F(FoldersTest, SetUpSeedsMissingFilesAndEntersTheFolder) {
  fs::create_directories(Path("ship/ZMedia"));
  WriteFile("ship/ZARN.TX0", "shipped texts");
  WriteFile("ship/ZARN.PAR", "shipped settings");
  WriteFile("ship/ZMedia/start.wav", "wave");
  fs::create_directories(Path("home/deep"));
  WriteFile("home/deep/zarn.par", "user settings");  // another spelling: the user's
  setenv("ZARN_HOME", Path("home/deep").c_str(), 1);
  setenv("ZARN_DATA", Path("ship").c_str(), 1);

  ASSERT_TRUE(SetUpProgramFolder());
  // ProgramFolder and WorkFolder end in a slash, so a file name can be appended directly, whereas
  // ChooseProgramFolder returns its path without one.
  const std::string folder = Path("home/deep") + "/";
  EXPECT_EQ(ProgramFolder, folder);
  EXPECT_EQ(WorkFolder, folder);
  EXPECT_EQ(fs::current_path(), fs::path(Path("home/deep")));
  EXPECT_EQ(ReadFile("home/deep/ZARN.TX0"), "shipped texts");
  EXPECT_EQ(ReadFile("home/deep/ZMedia/start.wav"), "wave");
  EXPECT_EQ(ReadFile("home/deep/zarn.par"), "user settings");
  // The existing zarn.par counts as ZARN.PAR despite its case, so no second settings file may
  // appear beside it.
  EXPECT_FALSE(Exists("home/deep/ZARN.PAR"));

  // A second start copies nothing over what the user changed.
  WriteFile("home/deep/ZARN.TX0", "edited");
  // The result is the number of files copied; an edited file still counts as present.
  EXPECT_EQ(CopyMissingFiles(Path("ship"), Path("home/deep")), 0);
  EXPECT_EQ(ReadFile("home/deep/ZARN.TX0"), "edited");
  // Only the shipped files and the stamp are there, no leftovers of the copying.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("home/deep")), fs::directory_iterator()), 4);
  EXPECT_TRUE(Exists(std::string("home/deep/") + kShippedStampFile));
}

// --- Refreshing the shipped data ------------------------------------------------------------

class ShippedDataTest : public FoldersTest {
 protected:
  void SetUp() override {
    FoldersTest::SetUp();
    // This flag is a global, so a true value left by an earlier test would make the checks below
    // meaningless.
    ShippedDataRefreshed = false;
    fs::create_directories(Path("ship/icons"));
    fs::create_directories(Path("home/PROJECT"));
    setenv("ZARN_HOME", Path("home").c_str(), 1);
    setenv("ZARN_DATA", Path("ship").c_str(), 1);
  }
  void TearDown() override {
    ShippedDataRefreshed = false;
    FoldersTest::TearDown();
  }
  void Ship(const std::string& name, const std::string& bytes) { WriteFile("ship/" + name, bytes); }
  void Have(const std::string& name, const std::string& bytes) { WriteFile("home/" + name, bytes); }
  std::string Home(const std::string& name) const { return ReadFile("home/" + name); }
  // Counts regular files at any depth and leaves out folders, so a stray temporary file shows up
  // wherever it was left.
  size_t FilesAtHome() const {
    size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(Path("home"));
         it != fs::recursive_directory_iterator(); ++it)
      n += it->is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(ShippedDataTest, AnUpdateReplacesTheProgramFilesAndNothingOfTheUsers) {
  Ship("ZARN.TX0", "texts of version 2");
  Ship("ZARN.TXT", "menus 2");
  Ship("icons/new.bmp", "icon");
  Ship("GSTROKE.ZZE", "shipped font 2");
  Ship("ZARN.PAR", "shipped settings");
  Ship("PROJECT/Sample.VEK", "sample 2");
  // An older program folder without a stamp: stale texts, the user's files.
  Have("ZARN.TX0", "old texts");
  Have("zarn.txt", "old menus");  // another spelling: replaced in its own name
  Have("gstroke.zze", "shipped font 1");
  Have("GMINE.ZZE", "the user's own font");
  Have("ZARN.PAR", "user settings");
  Have("Layer1.TMP", "a drawing");
  Have("PROJECT/Sample.VEK", "the user's sample");

  ASSERT_TRUE(SetUpProgramFolder());
  EXPECT_TRUE(ShippedDataRefreshed);
  EXPECT_EQ(Home("ZARN.TX0"), "texts of version 2");
  EXPECT_EQ(Home("zarn.txt"), "menus 2");
  EXPECT_EQ(Home("icons/new.bmp"), "icon");
  EXPECT_EQ(Home("gstroke.zze"), "shipped font 2");
  EXPECT_EQ(Home("GMINE.ZZE"), "the user's own font");
  EXPECT_EQ(Home("ZARN.PAR"), "user settings");
  EXPECT_EQ(Home("Layer1.TMP"), "a drawing");
  EXPECT_EQ(Home("PROJECT/Sample.VEK"), "the user's sample");
  EXPECT_EQ(Home(kShippedStampFile), ShippedDataStamp(Path("ship")) + "\n");
  const size_t files = FilesAtHome();

  // The same shipped data again: nothing is touched, not even an edited text.
  ShippedDataRefreshed = false;
  Have("ZARN.TX0", "edited by hand");
  ASSERT_TRUE(SetUpProgramFolder());
  EXPECT_FALSE(ShippedDataRefreshed);
  EXPECT_EQ(Home("ZARN.TX0"), "edited by hand");

  // The next update brings its texts and a new font; no stray files remain.
  Ship("ZARN.TX0", "texts of version 3");
  Ship("GNEW.ZZE", "a new font");
  ASSERT_TRUE(SetUpProgramFolder());
  EXPECT_TRUE(ShippedDataRefreshed);
  EXPECT_EQ(Home("ZARN.TX0"), "texts of version 3");
  EXPECT_EQ(Home("GNEW.ZZE"), "a new font");
  EXPECT_EQ(Home("GMINE.ZZE"), "the user's own font");
  // GNEW.ZZE is the one file added; the new texts replaced the old ones in place.
  EXPECT_EQ(FilesAtHome(), files + 1);
}

TEST_F(ShippedDataTest, TheStampFollowsEveryFileOfTheShippedFolder) {
  // The fixture has already made ship/icons, so folders without files also give an empty stamp.
  EXPECT_EQ(ShippedDataStamp(Path("ship")), "");  // nothing shipped
  EXPECT_EQ(ShippedDataStamp(Path("absent")), "");
  Ship("a.txt", "one");
  const std::string first = ShippedDataStamp(Path("ship"));
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(ShippedDataStamp(Path("ship")), first);
  // The new text is as long as the old one, so a stamp built on names and sizes alone would fail
  // here.
  Ship("a.txt", "two");
  const std::string changed = ShippedDataStamp(Path("ship"));
  EXPECT_NE(changed, first);
  // Even an empty file in a subfolder has to change the stamp.
  Ship("icons/b.bmp", "");
  EXPECT_NE(ShippedDataStamp(Path("ship")), changed);
  // Which files stay the user's.
  for (const char* name : {"ZARN.PAR", "zarn.par", "x/Tools.PAR", "VekAR1.TMP", "MENUREC.TXT",
                           "PROJECT/a.VEK", "project/b.bmp", kShippedStampFile})
    EXPECT_TRUE(IsUserFile(name)) << name;
  for (const char* name : {"ZARN.TX0", "ZARN.TXT", "Z4Help.TXT", "GSTROKE.ZZE", "ZMedia/start.WAV",
                           "icons/index.txt", "unlha"})
    EXPECT_FALSE(IsUserFile(name)) << name;
}

TEST_F(ShippedDataTest, ACutShortRefreshLeavesWholeFilesAndIsDoneAgain) {
  Ship("ZARN.TX0", std::string(4000, 'n'));
  Have("ZARN.TX0", "old texts");
  {
    // No file can grow beyond 100 bytes: the copy of the texts fails.
    zarn::testing::FileSizeLimit limit(100);
    EXPECT_EQ(RefreshShippedData(Path("ship"), Path("home")), -1);
  }
  EXPECT_EQ(Home("ZARN.TX0"), "old texts");
  // Without a stamp the folder still counts as out of date, which is what makes the next refresh
  // do the work again.
  EXPECT_FALSE(Exists(std::string("home/") + kShippedStampFile));
  EXPECT_EQ(FilesAtHome(), 1u);  // no half-written temporary file
  // The results run -1 for a failed copy, 1 for the one file now copied, and 0 once the stamp
  // matches.
  EXPECT_EQ(RefreshShippedData(Path("ship"), Path("home")), 1);
  EXPECT_EQ(Home("ZARN.TX0"), std::string(4000, 'n'));
  EXPECT_EQ(RefreshShippedData(Path("ship"), Path("home")), 0);
}

TEST_F(ShippedDataTest, TheChosenLanguageAndMenuSetGoOverTheFreshFiles) {
  Have("ZARN.TX0", "fresh english texts");
  Have("ZARN.TXT", "fresh menus");
  Have("Z4HELP.TXT", "fresh help");
  Have("ZARN_FR.TX0", "textes francais");
  Have("Z4HELPFR.TXT", "tiny");  // 10 bytes or less: missing
  Have("ZARN7_FR.TXT", "menus francais");
  Have("ZARN7__E.TXT", "the second menu set");
  // The set-up is not run here, so the folder is assigned directly, with the trailing slash it
  // normally carries.
  ProgramFolder = Path("home") + "/";
  const int16_t savedLanguage = LanguageIndex;
  LanguageIndex = 5;  // FR
  // With the settings zeroed no menu set is chosen, so the menus of the language stay in place in
  // the first half.
  std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
  ReapplyLanguageChoice();
  EXPECT_EQ(Home("ZARN.TX0"), "textes francais");
  EXPECT_EQ(Home("ZARN.TXT"), "menus francais");
  // The French help has just 4 bytes and is treated as missing, so the fresh help stays instead of
  // being overwritten by a stub.
  EXPECT_EQ(Home("Z4HELP.TXT"), "fresh help");

  // Menu set 2 ("E") was chosen after the language.
  uint8_t display[110] = {};
  // The section is read first and written back whole, so byte 108, the menu set, is the one value
  // that changes.
  ReadSection(3, display, sizeof display);
  display[108] = 2;
  WriteSection(3, display, sizeof display);
  ReapplyLanguageChoice();
  // The menu set goes over ZARN.TXT after the language does; in the other order the French menus
  // would win.
  EXPECT_EQ(Home("ZARN.TXT"), "the second menu set");
  LanguageIndex = savedLanguage;
}

TEST_F(FoldersTest, SetUpCreatesTheFolderWithItsParents) {
  setenv("ZARN_HOME", Path("a/b/c").c_str(), 1);
  // An absent shipped folder is no failure: the program folder is still made and entered in
  // ProgramFolder.
  setenv("ZARN_DATA", Path("no-shipped-files").c_str(), 1);
  ASSERT_TRUE(SetUpProgramFolder());
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_EQ(ProgramFolder, Path("a/b/c") + "/");
}

TEST_F(FoldersTest, SetUpFailsWhenTheFolderCannotBeMade) {
  // A plain file stands where a parent folder is needed, so creating the folder must fail.
  // ProgramFolder has to keep its old value then.
  WriteFile("file", "");
  setenv("ZARN_HOME", Path("file/sub").c_str(), 1);
  const std::string before = ProgramFolder;
  EXPECT_FALSE(SetUpProgramFolder());
  EXPECT_EQ(ProgramFolder, before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
