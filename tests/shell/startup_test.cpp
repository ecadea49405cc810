// The start-up checks: program location, write test, warnings, installation
// report, the attributes of the work files and the exit check with nothing
// to ask about.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/exit_check.h"
#include "support/text_file.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using zarn::testing::MakeTextFile;

using StartUpTest = testing::TempProgramFolder;

TEST(StartUpLocation, ProgramInsideTheSystemFolderIsFoundByItsFirstFolder) {
  struct Case {
    const char* program;
    const char* system;
    bool inside;
  } cases[] = {
      {"/usr/bin/zarn", "/usr/bin/", true},
      // Only the first folder counts, and case does not.
      {"/usr/local/zarn/zarn", "/USR/bin/", true},
      {"/home/ann/zarn/zarn", "/usr/bin/", false},
      {"/opt/zarn", "/usr/bin/", false},
      // A reported 32-bit folder still finds the program in the 64-bit one.
      {"C:/Program Files/Zarn/zarn.exe", "C:/Program Files (x86)/", true},
      {"D:/Tools/zarn.exe", "C:/Program Files (x86)/", false},
      // Umlauts of the code page are compared upper-cased too.
      {"/\x84pfel/zarn", "/\x8E" "PFEL/x/", true},
      {"", "/usr/bin/", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgramInSystemFolder(c.program, c.system), c.inside) << c.program << " " << c.system;
}

TEST(StartUpLocation, OnlyAProgramFolderInASystemFolderIsWarnedAbout) {
  struct Case {
    const char* folder;
    bool system;
  } cases[] = {
      {"/usr/share/zarn/", true},
      {"/opt/zarn", true},
      {"/var/lib/zarn/", true},
      {"/etc/", true},
      {"/home/ann/.local/share/zarn/", false},
      {"/tmp/zarn-test/", false},
      // Only whole folder names count.
      {"/usr2/zarn/", false},
      {"/optical/zarn/", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderIsSystemFolder(c.folder), c.system) << c.folder;

  // The program file may lie under /usr (the test program's may not): what
  // counts is the program folder.
  const std::string saved = ProgramFolder;
  ProgramFolder = "/home/ann/.local/share/zarn/";
  EXPECT_FALSE(CheckProgramFolderLocation());
  ProgramFolder = "/usr/share/zarn/";
  EXPECT_TRUE(CheckProgramFolderLocation());
  ProgramFolder = saved;
}

TEST_F(StartUpTest, WriteTestPassesAndLeavesNothingBehind) {
  PendingErrorCode = 7;
  EXPECT_TRUE(WriteTest());
  EXPECT_FALSE(Exists("ZN-TestNam.bak"));
  EXPECT_EQ(PendingErrorCode, 7);
  PendingErrorCode = 0;
}

TEST_F(StartUpTest, WriteTestFailsWhenTheTestFileCannotBeMade) {
  // A folder of that name stands where the test file would be written.
  fs::create_directory(Path("ZN-TestNam.bak"));
  EXPECT_FALSE(WriteTest());
  EXPECT_GT(PendingErrorCode, 0);
  PendingErrorCode = 0;
}

TEST_F(StartUpTest, WarningTextsFollowTheBits) {
  WriteFile(kTextFileName, MakeTextFile({{4732, "Program folder:"},
                                         {1505, "In a system folder!"},
                                         {4021, "Not writable"},
                                         {4022, "or bad settings."},
                                         {4079, "Files there may be read only:"},
                                         {4080, "move it."}},
                                        4800));
  OpenTextFile();
  ASSERT_TRUE(TextFileVar.IsOpen());
  const std::string where = "Program folder: " + ProgramFolder;
  EXPECT_EQ(StartUpWarningText(0), "");
  EXPECT_EQ(StartUpWarningText(1), "F:  1\r\nIn a system folder!\r\n" + where +
                                       "\r\nFiles there may be read only:\r\nmove it.");
  for (uint8_t bits : {2, 4, 6})
    EXPECT_EQ(StartUpWarningText(bits),
              "F:  " + std::to_string(bits) + "\r\nNot writable\r\nor bad settings.");
  for (uint8_t bits : {3, 5, 7})
    EXPECT_EQ(StartUpWarningText(bits),
              "F:  " + std::to_string(bits) + "\r\nIn a system folder!\r\n" + where +
                  "\r\nNot writable\r\nFiles there may be read only:\r\nmove it.");
  CloseTextFile();
}

TEST_F(StartUpTest, InstallationReportOfAnEmptyFolderListsEveryFileAsMissing) {
  testing::OpenShippedTexts();
  fs::remove(Path(kTextFileName));  // open, yet missing from the folder
  int missing = 0;
  const std::vector<std::string> lines = InstallationReport(missing);
  EXPECT_EQ(missing, int(lines.size()));
  ASSERT_FALSE(lines.empty());
  // The quoted name in 20 characters, a blank and the role, in 40 in all;
  // the fonts first, found by their pattern.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\"*.ZZE\"" + std::string(13, ' ') + " Fonts" + std::string(14, ' ') +
                          " :  0 = missing");
  EXPECT_EQ(lines[1], "\"Z4Help.TXT\"" + std::string(8, ' ') + " Help texts" +
                          std::string(9, ' ') + " :  0 = missing");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 40u + 4u + 11u) << line;
    EXPECT_EQ(line.substr(40), " :  0 = missing");
  }
  // A file of ten bytes or less does not count.
  WriteFile("Z4Help.TXT", "#0001 x\r\n");
  InstallationReport(missing);
  EXPECT_EQ(missing, int(lines.size()));
  CloseTextFile();
}

TEST_F(StartUpTest, AFolderSeededWithTheShippedFilesPassesTheInstallationCheck) {
  ASSERT_GT(CopyMissingFiles(ZARN_SHIPPED, root_.string()), 0);
  OpenTextFile();
  int missing = 0;
  const std::vector<std::string> lines = InstallationReport(missing);
  EXPECT_EQ(missing, 0);
  for (const std::string& line : lines) EXPECT_EQ(line.substr(40), " :  1 = present") << line;
  // Nothing missing: no report file.
  CheckInstallation();
  EXPECT_FALSE(Exists("FehlerDatei.TXT"));
  CloseTextFile();
}

TEST_F(StartUpTest, NoPackerProgramIsShippedOrAskedFor) {
  // Archives go through the archive library: the old packer front end is
  // neither shipped nor required by the installation check.
  EXPECT_FALSE(fs::exists(fs::path(ZARN_SHIPPED) / "unlha"));
  int missing = 0;
  for (const std::string& line : InstallationReport(missing)) {
    EXPECT_EQ(line.find("unlha"), std::string::npos) << line;
    EXPECT_EQ(line.find("Packer"), std::string::npos) << line;
  }
}

TEST_F(StartUpTest, MissingFilesAreReportedInTheReportFile) {
  testing::EnsureHeadlessWindow();
  ASSERT_GT(CopyMissingFiles(ZARN_SHIPPED, root_.string()), 0);
  OpenTextFile();
  fs::remove(Path("Z4Help.TXT"));
  const uint32_t shown = LastMessageBox().shownCount;
  // One key for the warning, one that closes the editor showing the report.
  ClearKeyQueue();
  PushKey(13);
  PushKey(27);
  CheckInstallation();
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text,
            "Files of the \"minimal installation\"\r\nare missing. The results of the check\r\n"
            "are in the following list.\r\nIf in doubt, send this list to\r\n"
            "support@zarn-cad.example");
  EXPECT_EQ(KeyCount, 0);
  const std::string report = ReadFile("FehlerDatei.TXT");
  // The shipped fonts are there; the help texts are not.
  EXPECT_EQ(report.find("\"*.ZZE\""), 0u);
  EXPECT_NE(report.find("\"Z4Help.TXT\"" + std::string(8, ' ') + " Help texts" +
                        std::string(9, ' ') + " :  0 = missing\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("\"ZARN.TX0\""), std::string::npos);
  EXPECT_NE(report.find(" :  1 = present\r\n"), std::string::npos);
  CloseTextFile();
}

TEST_F(StartUpTest, OnlyTheProgramsOwnFilesAreMadeWritable) {
  const auto mode = [this](const std::string& name) {
    struct stat st {};
    ::stat(Path(name).c_str(), &st);
    return st.st_mode & 0777;
  };
  fs::create_directory(Path("PROJECT"));
  for (const char* name : {"Layer0.TMP", "RELAR0.TMR", "ZARN.PAR", "MENUREC.TXT", "notes.txt",
                           "PROJECT/job.PRO", "PROJECT/readme.txt"}) {
    WriteFile(name, "x");
    fs::permissions(Path(name), fs::perms(0444));
  }
  ResetWorkFileAttributes(WorkFolder);
  ResetWorkFileAttributes(WorkFolder + "PROJECT/");
  for (const char* name : {"Layer0.TMP", "RELAR0.TMR", "ZARN.PAR", "MENUREC.TXT", "PROJECT/job.PRO"})
    EXPECT_NE(mode(name) & 0200, 0u) << name;
  for (const char* name : {"notes.txt", "PROJECT/readme.txt"}) EXPECT_EQ(mode(name), 0444u) << name;
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(StartUpTest, ExitCheckWithoutWorkDataAsksNothingAndClearsNothing) {
  testing::EnsureHeadlessWindow();
  WriteDefaultSettings();
  // A relief only counts at the end of the session; the frame is kept.
  WriteFile("RELAR0.TMR", std::string(200, 'r'));
  WriteFile("RAHMEN.TMP", std::string(26, 'f'));
  const uint32_t shown = LastMessageBox().shownCount;
  EXPECT_EQ(ExitCheck(0, 0), 2);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  EXPECT_EQ(ReadFile("RELAR0.TMR").size(), 200u);
  EXPECT_EQ(ReadFile("RAHMEN.TMP").size(), 26u);
  EXPECT_EQ(ExistingWorkData(0), 0);
  EXPECT_EQ(ExistingWorkData(-1), 4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
