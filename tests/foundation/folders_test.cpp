#include "foundation/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "support/temp_program_folder.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

class FoldersTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    for (const char* name : kVars) {
      const char* v = std::getenv(name);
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
  const std::string folder = Path("home/deep") + "/";
  EXPECT_EQ(ProgramFolder, folder);
  EXPECT_EQ(WorkFolder, folder);
  EXPECT_EQ(fs::current_path(), fs::path(Path("home/deep")));
  EXPECT_EQ(ReadFile("home/deep/ZARN.TX0"), "shipped texts");
  EXPECT_EQ(ReadFile("home/deep/ZMedia/start.wav"), "wave");
  EXPECT_EQ(ReadFile("home/deep/zarn.par"), "user settings");
  EXPECT_FALSE(Exists("home/deep/ZARN.PAR"));

  // A second start copies nothing over what the user changed.
  WriteFile("home/deep/ZARN.TX0", "edited");
  EXPECT_EQ(CopyMissingFiles(Path("ship"), Path("home/deep")), 0);
  EXPECT_EQ(ReadFile("home/deep/ZARN.TX0"), "edited");
  // Only the shipped files are there, no leftovers of the copying.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("home/deep")), fs::directory_iterator()), 3);
}

TEST_F(FoldersTest, SetUpCreatesTheFolderWithItsParents) {
  setenv("ZARN_HOME", Path("a/b/c").c_str(), 1);
  setenv("ZARN_DATA", Path("no-shipped-files").c_str(), 1);
  ASSERT_TRUE(SetUpProgramFolder());
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_EQ(ProgramFolder, Path("a/b/c") + "/");
}

TEST_F(FoldersTest, SetUpFailsWhenTheFolderCannotBeMade) {
  WriteFile("file", "");
  setenv("ZARN_HOME", Path("file/sub").c_str(), 1);
  const std::string before = ProgramFolder;
  EXPECT_FALSE(SetUpProgramFolder());
  EXPECT_EQ(ProgramFolder, before);
}

}  // namespace
}  // namespace zarn
