/*
 * Checks the file layer that reports failures solely through ReliefState, with a code per kind of
 * operation such as 1001 for opening or 1006 for renaming. It must leave no trace in the channels
 * of the checked layer: PendingErrorCode, MENUREC.TXT and LastIOResult. ReliefState keeps its
 * value between calls, and a positive one stops later renames, so it has to be 0 at the start of a
 * sequence. The remaining tests cover searches, path splitting, number parsing and system queries
 * from the same layer.
 */
#include "foundation/silent_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <vector>

#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// ReliefState is global and a leftover positive value would turn renames into no-ops, so it is
// cleared before and after each test.
class SilentFilesTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    ReliefState = 0;
  }
  void TearDown() override {
    ReliefState = 0;
    TempProgramFolder::TearDown();
  }
  // Nothing of this layer may reach the checked layer's channels.
  void ExpectNoCheckedTraces() {
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_FALSE(Exists("MENUREC.TXT"));
    EXPECT_EQ(LastIOResult, 0);
  }
};

TEST_F(SilentFilesTest, FailuresSetTheReliefStateOnly) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture anything and get the file variable
    // as their argument.
    void (*run)(TFileVar&);
    int16_t state;
  } cases[] = {
      {"reset", [](TFileVar& f) { ResetFileQuiet(f, 1, 0); }, 1001},
      {"reset text", [](TFileVar& f) { EXPECT_FALSE(ResetTextQuiet(f)); }, 1001},
      {"close", [](TFileVar& f) { CloseFileQuiet(f); }, 1004},
      {"create", [](TFileVar& f) {
         // The folder does not exist, so creating the file must fail.
         f.name = "no/such/folder/X.TMR";
         RewriteFileQuiet(f, 1);
       }, 1008},
      {"read", [](TFileVar& f) {
         char b[4];
         // The count starts at 9 so that the 0 expected afterwards must have been set by the
         // failing call; the same goes for the write below.
         uint32_t n = 9;
         BlockReadQuiet(f, b, 4, n);
         EXPECT_EQ(n, 0u);
       }, 1011},
      {"write", [](TFileVar& f) {
         uint32_t n = 9;
         BlockWriteQuiet(f, "abcd", 4, n);
         EXPECT_EQ(n, 0u);
       }, 1011},
  };
  for (const Case& c : cases) {
    ReliefState = 0;
    TFileVar f;
    f.name = "MISSING.TMR";
    c.run(f);
    EXPECT_EQ(ReliefState, c.state) << c.what;
    EXPECT_EQ(FileMode, 2) << c.what;
    ExpectNoCheckedTraces();
  }
}

TEST_F(SilentFilesTest, AStaleIOResultIsClearedBeforeOpening) {
  WriteFile("R.TMR", std::string(40, 'r'));
  // An old error left here would make a successful open look like a failure unless the call clears
  // it first.
  LastIOResult = 103;
  TFileVar f;
  f.name = "r.tmr";
  ResetFileQuiet(f, 4, 0);
  EXPECT_EQ(ReliefState, 0);
  std::vector<char> buffer(100 * 4);
  uint32_t n = 0;
  // Counts are in records of the size given at opening: 40 bytes are 10 records of 4. Asking for
  // 100 and getting 10 is no failure, so the caller has to look at n.
  BlockReadQuiet(f, buffer.data(), 100, n);
  EXPECT_EQ(n, 10u);
  CloseFileQuiet(f);
  EXPECT_EQ(ReliefState, 0);
  ExpectNoCheckedTraces();
}

TEST_F(SilentFilesTest, WrittenBlocksAreCounted) {
  TFileVar f;
  f.name = "W.TMR";
  RewriteFileQuiet(f, 2);
  uint32_t n = 0;
  BlockWriteQuiet(f, "aabbcc", 3, n);
  // Three records of 2 bytes each; n does not count bytes.
  EXPECT_EQ(n, 3u);
  CloseFileQuiet(f);
  EXPECT_EQ(ReadFile("W.TMR"), "aabbcc");
  EXPECT_EQ(ReliefState, 0);
}

// A positive state means an earlier step failed, perhaps while writing the source. Renaming then
// could replace a good target with a bad file, so both files must stay as they are.
TEST_F(SilentFilesTest, RenameWhileTheStateIsPositiveTouchesNothing) {
  WriteFile("RELAR1.BAK", "source");
  WriteFile("RELAR0.TMR", "target");
  ReliefState = 1011;
  RenameFileQuiet("RELAR1.BAK", "RELAR0.TMR");
  EXPECT_EQ(ReliefState, 1011);
  EXPECT_EQ(ReadFile("RELAR1.BAK"), "source");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), "target");
}

TEST_F(SilentFilesTest, RenameReplacesTheTargetInOneStep) {
  // Only positive values block the rename. Zero and negative ones let it through and are left
  // unchanged.
  for (int16_t state : {0, -2}) {
    WriteFile("RELAR1.BAK", "source");
    // The old target differs from the requested name in case alone. It still has to be replaced,
    // and the result carries the name as given in the call.
    WriteFile("relar0.tmr", "target");
    ReliefState = state;
    RenameFileQuiet("RELAR1.BAK", "RELAR0.TMR");
    EXPECT_EQ(ReliefState, state);
    EXPECT_EQ(ReadFile("RELAR0.TMR"), "source");
    EXPECT_FALSE(Exists("RELAR1.BAK"));
    EXPECT_FALSE(Exists("relar0.tmr"));
    // Clears the result, so the next round again starts with just the lower-case target.
    fs::remove(Path("RELAR0.TMR"));
  }
}

TEST_F(SilentFilesTest, AFailedRenameKeepsTheTarget) {
  WriteFile("RELAR0.TMR", "target");
  RenameFileQuiet("NONE.BAK", "RELAR0.TMR");
  EXPECT_EQ(ReliefState, 1006);
  // Shows that the target is not deleted ahead of a rename that may fail.
  EXPECT_EQ(ReadFile("RELAR0.TMR"), "target");
  ExpectNoCheckedTraces();
}

TEST_F(SilentFilesTest, DeleteFileQuiet) {
  WriteFile("Del.TMP", "x");
  DeleteFileQuiet("DEL.TMP");
  EXPECT_FALSE(Exists("Del.TMP"));
  DeleteFileQuiet("DEL.TMP");  // gone: nothing to do, no failure
  EXPECT_EQ(ReliefState, 0);
  EXPECT_TRUE(FileExistsQuiet("MENUREC.TXT") == false);
  WriteFile("Here.TMP", "x");
  EXPECT_TRUE(FileExistsQuiet("here.tmp"));
  EXPECT_TRUE(FileExistsPath(Path("HERE.TMP")));
  EXPECT_EQ(ReliefState, 0);
}

// With a maximum of 10, the 30 letters give the first 10 and the other 20 are dropped up to the
// line feed. The 300 letters read with 255 arrive in two pieces of 255 and 45, without loss.
// Reading at the end of the file gives an empty text and sets no failure.
TEST_F(SilentFilesTest, ReadLineQuietCutsAndSkipsToTheLineFeed) {
  WriteFile("L.TXT", std::string(30, 'a') + "\r\nnext\n" + std::string(300, 'b') + "\n");
  TFileVar f;
  f.name = "L.TXT";
  ASSERT_TRUE(ResetTextQuiet(f));
  std::string s;
  ReadLineQuiet(f, s, 10);
  EXPECT_EQ(s, std::string(10, 'a'));
  ReadLineQuiet(f, s, 255);
  EXPECT_EQ(s, "next");
  // 255 characters end a line even without its line feed.
  ReadLineQuiet(f, s, 255);
  EXPECT_EQ(s, std::string(255, 'b'));
  ReadLineQuiet(f, s, 255);
  EXPECT_EQ(s, std::string(45, 'b'));
  EXPECT_TRUE(Eof(f));
  ReadLineQuiet(f, s, 255);
  EXPECT_EQ(s, "");
  EXPECT_EQ(ReliefState, 0);
}

TEST_F(SilentFilesTest, ReadLineQuietOnAClosedFileEnds) {
  TFileVar f;
  f.name = "X.TXT";
  // Old content must be cleared, so that a caller who ignores the state does not take it for a
  // line just read.
  std::string s = "old";
  ReadLineQuiet(f, s, 255);
  EXPECT_EQ(s, "");
  EXPECT_EQ(ReliefState, 1007);
  ExpectNoCheckedTraces();
}

TEST_F(SilentFilesTest, SearchesThatNeverStartedDoNothing) {
  TSearchRec rec;
  EXPECT_NE(FindFirstQuiet("*.NONE", kAttrAnyFile, rec), 0);
  // A time of -1 marks a record without a running search. FindNextQuiet and FindCloseQuiet can
  // then be called on it without effect.
  EXPECT_EQ(rec.time, -1);
  EXPECT_EQ(FindNextQuiet(rec), -1);
  FindCloseQuiet(rec);
  EXPECT_EQ(rec.time, -1);
}

TEST_F(SilentFilesTest, SearchFindsMatchesInOrder) {
  WriteFile("RO1.TMR", "1");
  WriteFile("ro2.tmr", "22");
  WriteFile("other.dat", "");
  TSearchRec rec;
  std::vector<std::string> names;
  // A result of 0 means that rec holds a match. The pattern ignores case, and the search is closed
  // once after the loop.
  for (int32_t r = FindFirstQuiet("*.TMR", 0, rec); r == 0; r = FindNextQuiet(rec))
    names.push_back(rec.name);
  FindCloseQuiet(rec);
  EXPECT_EQ(names, (std::vector<std::string>{"RO1.TMR", "ro2.tmr"}));
}

TEST_F(SilentFilesTest, GetFileSizeQuiet) {
  WriteFile("Size.DAT", std::string(1234, 's'));
  LastIOResult = 5;
  EXPECT_EQ(GetFileSizeQuiet("SIZE.DAT"), 1234);
  EXPECT_EQ(LastIOResult, 0);
  // An empty name and a missing file both give 0, the same as an empty file would, so the result
  // does not tell whether the file exists. With a pattern, the size of a matching file is
  // returned.
  EXPECT_EQ(GetFileSizeQuiet(""), 0);
  EXPECT_EQ(GetFileSizeQuiet("NONE.DAT"), 0);
  EXPECT_EQ(GetFileSizeQuiet("*.DAT"), 1234);
}

// The extension starts at the last dot but the name ends at the first, so for "Relief.Copy.TMR"
// the middle part ".Copy" is in neither, and joining the parts does not rebuild the path.
// Backslashes become slashes, and the folder keeps its final one.
TEST_F(SilentFilesTest, PathParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* ext;
    const char* name;
  } cases[] = {
      {"/r/Relief.Copy.TMR", "/r/", ".TMR", "Relief"},
      {"C:\\R\\A.B", "C:/R/", ".B", "A"},
      {"/r/NoDot", "/r/", "", "NoDot"},
      {"plain.txt", "", ".txt", "plain"},
      {"/r/.hidden", "/r/", ".hidden", ""},
  };
  for (const Case& c : cases) {
    std::string part = "junk";
    FileNamePart(c.path, 'D', part);
    EXPECT_EQ(part, c.folder) << c.path;
    FileNamePart(c.path, 'E', part);
    EXPECT_EQ(part, c.ext) << c.path;
    FileNamePart(c.path, 'N', part);
    EXPECT_EQ(part, c.name) << c.path;
    // An unknown selector clears the result, so no part from the call before is left in it.
    FileNamePart(c.path, 'X', part);
    EXPECT_EQ(part, "") << c.path;
  }
  std::string name;
  NameWithoutExtQuiet("/a/b.c.d", name);
  EXPECT_EQ(name, "b");
}

TEST_F(SilentFilesTest, SplitPathQuietCutsEachPartToItsMaximum) {
  std::string folder, ext, name;
  // Mind the order of the limits: the folder's maximum of 4 follows its string, while the 3 for
  // the extension and the 5 for the name stand before theirs. The dot counts towards the
  // extension, giving ".Ex".
  SplitPathQuiet("/folder/LongName.Extension", folder, 4, 3, ext, 5, name);
  EXPECT_EQ(folder, "/fol");
  EXPECT_EQ(ext, ".Ex");
  EXPECT_EQ(name, "LongN");
  SplitPathQuiet("/folder/LongName.Extension", folder, 255, 255, ext, 255, name);
  EXPECT_EQ(folder, "/folder/");
  EXPECT_EQ(ext, ".Extension");
  EXPECT_EQ(name, "LongName");
}

// Everything from the first dot of the name is replaced, so "RELAR0.x.TMR" loses ".x" as well.
// Names that differ only after that dot share one backup name.
TEST_F(SilentFilesTest, MakeBakNameQuiet) {
  std::string bak;
  MakeBakNameQuiet("/p/RELAR0.x.TMR", bak);
  EXPECT_EQ(bak, "/p/RELAR0.BAK");
  MakeBakNameQuiet("Relief", bak);
  EXPECT_EQ(bak, "Relief.BAK");
}

TEST_F(SilentFilesTest, ExpandPathQuietOfNothingIsTheCurrentFolder) {
  std::string path;
  ExpandPathQuiet("", path);
  EXPECT_EQ(path, fs::current_path().string() + "/");
  ExpandPathQuiet("a\\b.txt", path);
  EXPECT_EQ(path, fs::current_path().string() + "/a/b.txt");
}

// Leading blanks are accepted and trailing ones are not: in "1.5 " the blank at position 4 is the
// error. A text that ends too early gives the position after its end, and a value beyond the
// double range gives that of its last character, 5 for "1e999". The value is 0 on each error.
TEST_F(SilentFilesTest, StrToFloatQuiet) {
  struct Case {
    const char* text;
    double value;
    int32_t errorPos;
  } cases[] = {
      {"1.5", 1.5, 0},     {"  -2e3", -2000, 0}, {"+.25", 0.25, 0}, {"7.", 7, 0},
      {"1E-2", 0.01, 0},   {"", 0, 1},           {"abc", 0, 1},     {"1.5x", 0, 4},
      {"1.5 ", 0, 4},      {"1e", 0, 3},         {"-", 0, 2},       {"1,5", 0, 2},
      {"1e999", 0, 5},     {"nan", 0, 1},
  };
  for (const Case& c : cases) {
    int32_t pos = -7;
    const double v = StrToFloatQuiet(c.text, pos);
    EXPECT_EQ(pos, c.errorPos) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

TEST_F(SilentFilesTest, SystemQueriesStayInRange) {
  EXPECT_GE(DiskFreeClamped(0), 0);
  // -1 stands for a drive that cannot be queried, which keeps it apart from a full one with 0
  // bytes free.
  EXPECT_EQ(DiskFreeClamped(27), -1);
  // A size that wrapped around into the negative range would fail here.
  EXPECT_GT(AvailablePhysicalMemory(), 0);
  EXPECT_LE(AvailablePhysicalMemory(), INT32_MAX);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
