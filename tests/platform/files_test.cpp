/*
 * Checks how DOS-style names are carried over to a case-sensitive host file system: separators,
 * lookup regardless of case, names for new files, renaming, error numbers and wildcards. Each test
 * starts from the fixture's folder and fills it through WriteFile. The functions under test then
 * take relative names for the same files, so that folder has to be the working directory.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_program_folder.h"

namespace zarn::platform {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using FilesTest = zarn::testing::TempProgramFolder;

TEST_F(FilesTest, ToHostPath) {
  EXPECT_EQ(ToHostPath("C:\\A\\B.TXT"), "C:/A/B.TXT");
  // The length of 5 carries the view past the NUL to the c. The result ends at the NUL all the
  // same.
  EXPECT_EQ(ToHostPath(std::string_view("a\\b\0c", 5)), "a/b");
  EXPECT_EQ(ToHostPath(""), "");
}

TEST_F(FilesTest, FindFileCaseInsensitiveWalksEveryComponent) {
  fs::create_directories(Path("Data/Fonts"));
  WriteFile("Data/Fonts/Stroke.FNT", "");
  // Dot components stay in the answer instead of being folded away, and a trailing separator is
  // kept. A miss in a folder or in the last name gives an empty string.
  struct Case {
    std::string asked;
    std::string found;
  } cases[] = {
      {"DATA\\FONTS\\STROKE.FNT", "Data/Fonts/Stroke.FNT"},
      {"data/fonts/stroke.fnt", "Data/Fonts/Stroke.FNT"},
      {"Data/Fonts/Stroke.FNT", "Data/Fonts/Stroke.FNT"},
      {"./data/./FONTS/../fonts/stroke.fnt", "./Data/./Fonts/../Fonts/Stroke.FNT"},
      {"DATA\\FONTS\\", "Data/Fonts/"},
      {"data/missing.fnt", ""},
      {"missing/stroke.fnt", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFileCaseInsensitive(c.asked), c.found) << c.asked;
  EXPECT_EQ(FindFileCaseInsensitive(Path("DATA/fonts/STROKE.fnt")), Path("Data/Fonts/Stroke.FNT"));
}

TEST_F(FilesTest, AnExactNameWinsOverOtherSpellings) {
  // The three names differ only in case, so they stay three files only on a case-sensitive file
  // system.
  WriteFile("abc", "1");
  WriteFile("ABC", "2");
  WriteFile("Abc", "3");
  EXPECT_EQ(FindFileCaseInsensitive("ABC"), "ABC");
  EXPECT_EQ(FindFileCaseInsensitive("Abc"), "Abc");
  // Otherwise the first in byte order.
  EXPECT_EQ(FindFileCaseInsensitive("aBC"), "ABC");
}

TEST_F(FilesTest, NamesWithOddBytesMatchOnlyExactlyBeyondAscii) {
  // Case folding covers ASCII letters: X finds x, but the byte C4 does not find E4, although they
  // are one letter's two cases in Latin-1.
  WriteFile("\xE4x.TXT", "");
  EXPECT_EQ(FindFileCaseInsensitive("\xE4X.txt"), "\xE4x.TXT");
  EXPECT_EQ(FindFileCaseInsensitive("\xC4X.txt"), "");
}

TEST_F(FilesTest, ResolvePathForCreateKeepsTheNewName) {
  fs::create_directory(Path("Work"));
  WriteFile("Work/Old.TXT", "");
  // The existing folder takes its spelling from the disk, while the new last name stays as typed.
  EXPECT_EQ(ResolvePathForCreate("WORK\\New.Txt"), "Work/New.Txt");
  EXPECT_EQ(ResolvePathForCreate("work\\old.txt"), "Work/Old.TXT");
  // With no folder to match, just the separator changes.
  EXPECT_EQ(ResolvePathForCreate("NoFolder\\X"), "NoFolder/X");
}

TEST_F(FilesTest, DosErrorNumbers) {
  struct Case {
    int err;
    int16_t dos;
  } cases[] = {{0, 0},       {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5},
               {EROFS, 5},   {EBADF, 6},   {EINVAL, 12}, {ENODEV, 15}, {EXDEV, 17},
               {ENOSPC, 101}, {EIO, 101},  {EFBIG, 101}};
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.dos) << c.err;
}

TEST_F(FilesTest, RenameReplacingRemovesAnotherSpellingOnlyAfterTheMove) {
  WriteFile("new.par", "new");
  WriteFile("zarn.par", "old");
  // Both names are given in another spelling than the disk has. The source is still found, and the
  // target ends up spelled as asked.
  EXPECT_EQ(RenameReplacing("NEW.PAR", "ZARN.PAR"), 0);
  EXPECT_EQ(ReadFile("ZARN.PAR"), "new");
  EXPECT_FALSE(Exists("zarn.par"));
  EXPECT_FALSE(Exists("new.par"));
  // A change of spelling of one file keeps it.
  EXPECT_EQ(RenameReplacing("zarn.par", "Zarn.Par"), 0);
  EXPECT_EQ(ReadFile("Zarn.Par"), "new");
  EXPECT_FALSE(Exists("ZARN.PAR"));
  // A missing source changes nothing.
  EXPECT_EQ(RenameReplacing("gone", "Zarn.Par"), ENOENT);
  EXPECT_EQ(ReadFile("Zarn.Par"), "new");
}

TEST_F(FilesTest, DosWildcards) {
  // The pattern has to use up the whole name, so *.TXT refuses a.txt.bak. A closing .* also
  // accepts a name without a dot: FOO.* takes FOO but not FOOBAR.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},      {"*.*", "a.b.c", true},      {"*", ".hidden", true},
      {"*.TXT", "a.txt", true},     {"*.TXT", "a.txt.bak", false}, {"?.DAT", "c.dat", true},
      {"?.DAT", "cc.dat", false},   {"A*B", "AxxB", true},       {"A*B", "AxxBx", false},
      {"RO*.TMR", "ro12.tmr", true}, {"FOO.*", "FOO", true},     {"FOO.*", "FOOBAR", false},
      {"", "", true},               {"", "x", false},            {"**a", "bba", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchDosWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn::platform
