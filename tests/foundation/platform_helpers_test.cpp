/*
 * Checks the helpers that stand between the program and the system: clock and date texts, drives,
 * files and folders, searches, paths, starting programs, a settings store and some arithmetic.
 * Most tests run in a temporary program folder and compare small tables of inputs with exact
 * results, including the numeric error codes in LastIOResult and the search results. The clock,
 * the window backend, the product line and the view type are process-wide, so tests that replace
 * them put them back. The launch tests use a manual clock and a scripted backend to count how long
 * the wait goes on.
 */
#include "foundation/platform_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "foundation/main_window.h"
#include "platform/clock.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/quiet_backend.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using PlatformHelpersTest = zarn::testing::TempProgramFolder;

TEST_F(PlatformHelpersTest, ProductNameByProductLine) {
  // The product line is global, so it is saved here and restored at the end.
  const int16_t saved = ProductLine;
  struct Case {
    int16_t line;
    const char* name;
  } cases[] = {{0, "Zarn"}, {1, "Zarn"}, {2, ""}, {12, "Plexa"}, {13, "Meldrovane-3D"}, {-1, ""}};
  for (const Case& c : cases) {
    ProductLine = c.line;
    EXPECT_EQ(GetProductName(), c.name) << c.line;
  }
  ProductLine = saved;
}

TEST_F(PlatformHelpersTest, TimeAndDateTexts) {
  // The shape is fixed: two digits per field and a closing " h " make 11 characters. Dates keep
  // the last two digits of the year and two trailing blanks, which makes 10.
  EXPECT_EQ(FormatTimeText(9, 5, 7), "09:05:07 h ");
  EXPECT_EQ(FormatTimeText(23, 59, 59), "23:59:59 h ");
  EXPECT_EQ(FormatDateText(3, 7, 2024), "03.07.24  ");
  EXPECT_EQ(FormatDateText(31, 12, 1999), "31.12.99  ");
  // The live texts have the same shape.
  const std::string t = GetTimeText();
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t.substr(8), " h ");
  const std::string d = GetDateText();
  ASSERT_EQ(d.size(), 10u);
  EXPECT_EQ(d[2], '.');
  EXPECT_EQ(d.substr(8), "  ");
  uint16_t year, month, day, weekday, h, m, s, hs;
  GetDate(year, month, day, weekday);
  // The weekday counts from 1, not 0.
  EXPECT_GE(weekday, 1);
  EXPECT_LE(weekday, 7);
  GetTime(h, m, s, hs);
  EXPECT_LT(hs, 100);
}

TEST_F(PlatformHelpersTest, SecondsStampCountsMonthsOf31Days) {
  // With month, day and time at 0, just the year part is left. A year is 12 * 31 * 86400 =
  // 32140800 seconds.
  auto stamp = [](uint16_t y) { return SecondsStampOf(y, 0, 0, 0, 0, 0); };
  EXPECT_EQ(stamp(1990), 0u);
  EXPECT_EQ(stamp(2024), 34u * 32140800u);
  EXPECT_EQ(stamp(2049), 59u * 32140800u);
  // The base year moves: 2049 counts from 1990, 2099 from 2050 and 2150 from 2100, while 2151
  // counts from 1990 again.
  EXPECT_EQ(stamp(2050), 0u);
  EXPECT_EQ(stamp(2099), 49u * 32140800u);
  EXPECT_EQ(stamp(2100), 0u);
  EXPECT_EQ(stamp(2150), 50u * 32140800u);
  EXPECT_EQ(stamp(2151), 161u * 32140800u);
  // Years before 1990 wrap as 16-bit, the product as 32-bit.
  EXPECT_EQ(stamp(1989), uint32_t(65535u * 32140800u));
  // Month and day are not reduced by one, so month 1 adds a full 31 days, 2678400 seconds, and day
  // 1 a further 86400.
  EXPECT_EQ(SecondsStampOf(1990, 1, 1, 1, 1, 1), 2678400u + 86400u + 3600u + 60u + 1u);
  // Day 31 of a month and day 1 of the next are one day apart.
  EXPECT_EQ(SecondsStampOf(2024, 2, 1, 0, 0, 0) - SecondsStampOf(2024, 1, 31, 0, 0, 0), 86400u);
}

TEST_F(PlatformHelpersTest, TicksComeFromTheInstalledClock) {
  platform::ManualClock clock;
  platform::SetClock(&clock);
  const uint32_t before = GetTicks();
  clock.Advance(250);
  EXPECT_EQ(GetTicks() - before, 250u);
  // The manual clock is a local object, so its pointer must be withdrawn before the test returns.
  platform::SetClock(nullptr);
}

TEST_F(PlatformHelpersTest, DriveNumbers) {
  struct Case {
    uint8_t letter;
    int32_t drive;
  } cases[] = {{'A', 1}, {'C', 3}, {'Z', 26}, {'[', 26}, {'@', 0}, {'/', 0}, {0, 0}, {200, 26}};
  // Letters count from A as 1 and are held within 0 to 26: '[' follows 'Z' and would give 27, '@'
  // comes just before 'A' and gives 0.
  for (const Case& c : cases) EXPECT_EQ(DriveNumberOfLetter(c.letter), c.drive) << int(c.letter);
  EXPECT_GE(DiskFreeBytes(0), 0);
  EXPECT_GE(DiskFreeOnDrive('C'), 0);
  // Drive numbers outside the range report -1, so an answer of 0 can still mean a full disk.
  EXPECT_EQ(DiskFreeBytes(27), -1);
  EXPECT_EQ(DiskFreeBytes(-1), -1);
}

TEST_F(PlatformHelpersTest, FreeMemoryIsClamped) {
  EXPECT_GT(GetFreeMemory(), 0u);
  // The ceiling of INT32_MAX keeps the figure positive when it is stored in a signed 32-bit
  // variable.
  EXPECT_LE(GetFreeMemory(), uint32_t(INT32_MAX));
  EXPECT_LE(QueryFreeMemory(), uint32_t(INT32_MAX));
}

TEST_F(PlatformHelpersTest, ExistenceTestsIgnoreCase) {
  fs::create_directory(Path("Folder"));
  WriteFile("Folder/File.TXT", "x");
  // Backslashes separate folders and case is ignored. Folders, wildcards and an empty name do not
  // count as a present file.
  EXPECT_TRUE(IsFilePresent("FOLDER\\file.txt"));
  EXPECT_FALSE(IsFilePresent("folder"));
  EXPECT_FALSE(IsFilePresent("folder\\*.txt"));
  EXPECT_FALSE(IsFilePresent(""));
  EXPECT_TRUE(DirExists("FOLDER"));
  EXPECT_TRUE(DirExists(Path("folder") + "/"));
  EXPECT_FALSE(DirExists("folder\\file.txt"));
}

TEST_F(PlatformHelpersTest, FolderCreation) {
  fs::create_directory(Path("Existing"));
  ForceFolder("EXISTING\\a\\b");
  EXPECT_TRUE(fs::is_directory(Path("Existing/a/b")));
  // The first part is matched with the existing folder despite its spelling, so no second folder
  // named EXISTING appears beside it.
  EXPECT_FALSE(fs::exists(Path("EXISTING")));
  ForceFolder(Path("x/y/z/"));
  EXPECT_TRUE(fs::is_directory(Path("x/y/z")));
  EXPECT_EQ(LastIOResult, 0);

  MakeFolder("One");
  EXPECT_TRUE(fs::is_directory(Path("One")));
  EXPECT_EQ(LastIOResult, 0);
  MakeFolder("one");  // exists under another spelling
  EXPECT_EQ(LastIOResult, 5);
  // Reset by hand so that the next check sees the code of the next call and not an older one.
  LastIOResult = 0;
  MakeFolder("missing\\child");
  // Unlike ForceFolder, MakeFolder does not create missing parents: it reports 3 for them, and 5
  // for a name already taken.
  EXPECT_EQ(LastIOResult, 3);
  LastIOResult = 0;

  ChangeDir("ONE");
  EXPECT_EQ(fs::current_path(), root_ / "One");
  ChangeDir("nowhere");
  EXPECT_EQ(LastIOResult, 3);
  // The failures above are recorded in LastIOResult alone and raise no pending error.
  EXPECT_EQ(PendingErrorCode, 0);
}

class SearchTest : public PlatformHelpersTest {
 protected:
  // The names cover the cases a search must tell apart: both letter cases, a leading dot that
  // marks a hidden file, and a folder that looks like a text file.
  void SetUp() override {
    PlatformHelpersTest::SetUp();
    WriteFile("a.txt", "12345");
    WriteFile("B.TXT", "");
    WriteFile("c.dat", "");
    WriteFile(".hidden.txt", "");
    fs::create_directory(Path("Sub.txt"));
    WriteFile("Sub.txt/inner.txt", "");
  }
  std::vector<std::string> Names(const std::string& pattern, int32_t mask) {
    std::vector<std::string> names;
    TSearchRec rec;
    int32_t r = SearchFirst(pattern, mask, rec);
    for (; r == 0; r = SearchNext(rec)) names.push_back(rec.name);
    // A search that found something must end with 18. One that fails at once has its own code, so
    // it is not checked here.
    if (!names.empty()) {
      EXPECT_EQ(r, 18);
    }
    SearchClose(rec);
    return names;
  }
};

TEST_F(SearchTest, AttributesAndWildcards) {
  using V = std::vector<std::string>;
  // Ordinary files are found with a mask of 0; the mask adds hidden files or folders to them.
  // Results come in byte order, so capitals precede small letters.
  EXPECT_EQ(Names("*.TXT", 0), (V{"B.TXT", "a.txt"}));
  EXPECT_EQ(Names("*.txt", kAttrHidden), (V{".hidden.txt", "B.TXT", "a.txt"}));
  EXPECT_EQ(Names("*.txt", kAttrDirectory), (V{"B.TXT", "Sub.txt", "a.txt"}));
  EXPECT_EQ(Names("*.*", kAttrDirectory), (V{".", "..", "B.TXT", "Sub.txt", "a.txt", "c.dat"}));
  EXPECT_EQ(Names("?.DAT", kAttrAnyFile), (V{"c.dat"}));
  EXPECT_EQ(Names("SUB.TXT\\*", kAttrAnyFile), (V{".", "..", "inner.txt"}));
  EXPECT_EQ(Names("a.txt", 0), (V{"a.txt"}));
}

TEST_F(SearchTest, RecordFields) {
  TSearchRec rec;
  ASSERT_EQ(SearchFirst("A.TXT", 0, rec), 0);
  EXPECT_EQ(rec.name, "a.txt");
  EXPECT_EQ(rec.size, 5);
  EXPECT_EQ(rec.attr, kAttrArchive);
  EXPECT_NE(rec.time, -1);
  // The year sits in the top seven bits, counted from 1980: 2024 is stored as 44. The unsigned
  // cast matters from 2044 on, when 64 sets the sign bit.
  EXPECT_GE((uint32_t(rec.time) >> 25) + 1980, 2000u);
  EXPECT_EQ(SearchNext(rec), 18);
  SearchClose(rec);
  // With the write permission gone, the read-only attribute joins the archive one.
  fs::permissions(Path("B.TXT"), fs::perms::owner_read);
  ASSERT_EQ(SearchFirst("b.txt", 0, rec), 0);
  EXPECT_EQ(rec.attr, kAttrArchive | kAttrReadOnly);
  ASSERT_EQ(SearchFirst("sub.txt", kAttrDirectory, rec), 0);
  EXPECT_EQ(rec.attr, kAttrDirectory);
}

TEST_F(SearchTest, AFailedSearchIsSafe) {
  TSearchRec rec;
  // No match gives 2 and a missing folder gives 3. The failed record is marked with time -1, and
  // SearchNext answers -1 for it before and after closing.
  EXPECT_EQ(SearchFirst("*.none", kAttrAnyFile, rec), 2);
  EXPECT_EQ(rec.time, -1);
  EXPECT_EQ(SearchNext(rec), -1);
  SearchClose(rec);
  EXPECT_EQ(SearchNext(rec), -1);
  EXPECT_EQ(SearchFirst("nowhere\\*.*", kAttrAnyFile, rec), 3);
  EXPECT_EQ(SearchFirst("", kAttrAnyFile, rec), 2);
  // A used record reused for a failing search is marked again.
  ASSERT_EQ(SearchFirst("*.dat", 0, rec), 0);
  EXPECT_EQ(SearchFirst("*.none", 0, rec), 2);
  EXPECT_EQ(SearchNext(rec), -1);
}

TEST_F(PlatformHelpersTest, ExpandPath) {
  const std::string cwd = fs::current_path().string();
  // The work is done on the text, so the path need not exist. An empty path gives the current
  // folder with a slash, a final slash is kept, and ".." cannot climb above the root.
  EXPECT_EQ(ExpandPath(""), cwd + "/");
  EXPECT_EQ(ExpandPath("a\\b.txt"), cwd + "/a/b.txt");
  EXPECT_EQ(ExpandPath("x/../y"), cwd + "/y");
  EXPECT_EQ(ExpandPath("/a/./b//c/"), "/a/b/c/");
  EXPECT_EQ(ExpandPath("/.."), "/");
}

TEST_F(PlatformHelpersTest, PathParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* ext;
    const char* name;
  } cases[] = {
      {"/A/B.C.TXT", "/A/", ".TXT", "B.C"},
      {"C:\\A\\B.C.TXT", "C:/A/", ".TXT", "B.C"},
      {"C:NAME.X", "C:", ".X", "NAME"},
      {"/A/.profile", "/A/", ".profile", ".profile"},
      {"/A/noext", "/A/", "", "noext"},
      {"/A.B/noext", "/A.B/", "", "noext"},
      {"", "", "", ""},
  };
  // D gives the folder with its slash, E the extension with its dot and N the bare name. A dot
  // inside a folder name does not count, and for ".profile" the whole name serves as both E and N.
  for (const Case& c : cases) {
    std::string out;
    GetPathPart(c.path, 'D', out);
    EXPECT_EQ(out, c.folder) << c.path;
    EXPECT_EQ(GetDirPart(c.path), c.folder) << c.path;
    GetPathPart(c.path, 'E', out);
    EXPECT_EQ(out, c.ext) << c.path;
    GetPathPart(c.path, 'N', out);
    EXPECT_EQ(out, c.name) << c.path;
    // The selector is case-sensitive: a small 'd' is no known part and leaves the output as it
    // was.
    out = "kept";
    GetPathPart(c.path, 'd', out);
    EXPECT_EQ(out, "kept") << c.path;
  }
  std::string folder, name, ext;
  // The numbers cap the length of the part before them, so "/folder/" is cut to three characters
  // and "name" to two.
  SplitPath("/folder/name.ext", folder, 3, name, 2, ext, 3);
  EXPECT_EQ(folder, "/fo");
  EXPECT_EQ(name, "na");
  EXPECT_EQ(ext, ".ex");
}

TEST_F(PlatformHelpersTest, LastCharPosAndNameWithoutExt) {
  struct Case {
    const char* s;
    int32_t pos;
  } cases[] = {{"", 0}, {".abc", 1}, {"a.b", 2}, {"abc", 1}, {"a..", 3}, {".", 1}};
  // Positions count from 1. A missing character also gives 1 and an empty string 0, so 1 alone
  // does not prove that the character is there.
  for (const Case& c : cases) EXPECT_EQ(LastCharPos('.', c.s), c.pos) << c.s;
  // A dot in first place does not start an extension, so the name stays whole.
  EXPECT_EQ(NameWithoutExt(".x"), ".x");
  EXPECT_EQ(NameWithoutExt("noext"), "noext");
  EXPECT_EQ(NameWithoutExt("/d.d/a.b.c"), "a.b");
}

TEST_F(PlatformHelpersTest, ProgramFileAndSystemFolders) {
  std::string path;
  GetProgramFilePath(path, 255);
  // Ties the test to the name of the test binary; renaming the build target makes it fail.
  EXPECT_EQ(fs::path(path).filename(), "zarn_tests");
  GetProgramFilePath(path, 3);
  EXPECT_EQ(path.size(), 3u);
  EXPECT_FALSE(GetWindowsFolder().empty());
  const std::string programs = GetProgramFilesFolder();
  // The folder may be unknown, which gives an empty string; when there is one it ends in a slash,
  // so names can be appended directly.
  if (!programs.empty()) {
    EXPECT_EQ(programs.back(), '/');
  }
}

TEST_F(PlatformHelpersTest, RunAndWaitGivesTheExitCode) {
  EXPECT_EQ(RunAndWait({"/bin/sh", "-c", "exit 3"}, true), 3);
  EXPECT_EQ(RunAndWait({"/bin/true"}, false), 0);
  EXPECT_EQ(RunAndWait({"/bin/false"}, false), 1);
  // A program that cannot be started and an empty argument list both give -1, which is distinct
  // from an exit code.
  EXPECT_EQ(RunAndWait({"/no/such/program"}, false), -1);
  EXPECT_EQ(RunAndWait({}, false), -1);
  // Death by a signal is reported as 128 plus the signal number, here 137.
  EXPECT_EQ(RunAndWait({"sh", "-c", "kill -9 $$"}, false), 128 + 9);
}

TEST_F(PlatformHelpersTest, ArgumentsAreNeverSplitOrInterpreted) {
  // Each argument reaches the program as one piece, blanks, quotes and all.
  const std::string odd = "a b; touch INJECTED 'q' \"$HOME\"";
  // The script succeeds when it gets exactly one argument equal to EXPECTED. The extra "sh" in the
  // calls fills $0, so the tested text arrives as $1.
  const std::string check = "[ \"$#\" -eq 1 ] && [ \"$1\" = \"$EXPECTED\" ]";
  setenv("EXPECTED", odd.c_str(), 1);
  EXPECT_EQ(RunAndWait({"/bin/sh", "-c", check, "sh", odd}, true), 0);
  EXPECT_EQ(RunAndWait({"/bin/sh", "-c", check, "sh", "a", "b"}, true), 1);
  unsetenv("EXPECTED");
  EXPECT_EQ(RunAndWait({"/bin/echo", odd}, true), 0);
  // The file would exist if a shell had run the part of the text after the semicolon as a command.
  EXPECT_FALSE(Exists("INJECTED"));
}

TEST_F(PlatformHelpersTest, RunCommandNoWaitReportsWhetherItStarted) {
  // The answer tells whether the program started, not how it ended, since nothing waits for it.
  EXPECT_TRUE(RunCommandNoWait({"/bin/true"}));
  EXPECT_FALSE(RunCommandNoWait({"/no/such/program"}));
  EXPECT_FALSE(RunCommandNoWait({}));
  EXPECT_FALSE(OpenDocument(""));
}

TEST_F(PlatformHelpersTest, LaunchProgramReturnsToTheProgramFolder) {
  zarn::testing::EnsureHeadlessWindow(320, 200);
  platform::ManualClock clock;
  platform::SetClock(&clock);
  fs::create_directory(Path("elsewhere"));
  fs::current_path(Path("elsewhere"));
  // With 0 there is no wait for a repaint; the call below passes 1 and does wait.
  LaunchProgram({"/bin/true"}, 0);
  EXPECT_EQ(fs::current_path(), root_);
  EXPECT_EQ(ViewInterrupt, 0);
  // Waiting ends after at least six quiet polls, even without a repaint.
  fs::current_path(Path("elsewhere"));
  const uint32_t before = GetTicks();
  LaunchProgram({"/bin/true"}, 1);
  // Six polls of 20 ticks make 120. The test never advances the manual clock itself, so the wait
  // must be what moves it.
  EXPECT_GE(GetTicks() - before, 6u * 20u);
  EXPECT_EQ(fs::current_path(), root_);
  platform::SetClock(nullptr);
}

// Counts its polls; asks for a repaint at one of them and holds the left
// button from poll 1 up to another.
class RepaintAndButton : public zarn::testing::QuietBackend {
 public:
  // A 0 switches either event off: polls is already 1 at the first comparison, and the button
  // needs releaseAt above 0.
  RepaintAndButton(int repaintAt, int releaseAt) : repaintAt_(repaintAt), releaseAt_(releaseAt) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t) override {
    ++polls;
    if (polls == repaintAt_) platform::InvalidateClient(nullptr);
    // Poll 1 sends the press and poll releaseAt the release; the polls between send nothing, so
    // the button counts as held.
    if (releaseAt_ > 0 && (polls == 1 || polls == releaseAt_)) {
      const bool down = polls == 1;
      queue.push_back(platform::Message{MainWindow, down ? platform::kMsgLeftDown : platform::kMsgLeftUp,
                                        down ? platform::kKeyStateLeft : 0u,
                                        platform::MouseParam(5, 5), 0});
    }
  }
  int polls = 0;

 private:
  int repaintAt_, releaseAt_;
};

TEST_F(PlatformHelpersTest, LaunchProgramWaitsForARepaintAndReleasedButtons) {
  zarn::testing::EnsureHeadlessWindow(320, 200);
  platform::ManualClock clock;
  platform::SetClock(&clock);
  const uint8_t savedView = ViewType;
  ViewType = 254;  // the paint runs no drawing hooks
  struct Case {
    const char* what;
    int repaintAt, releaseAt;
    int atLeast, below;  // backend polls the wait takes
  } cases[] = {
      {"a repaint soon ends the wait soon", 10, 0, 10 + 6, 40},
      {"a held button keeps it waiting", 5, 60, 60 + 6, 100},
      {"no repaint: it gives up after its limit", 0, 0, 250, 400},
  };
  // With a repaint at poll 10 the wait needs six more quiet polls, so at least 16. With the button
  // held until poll 60 it needs at least 66.
  for (const Case& c : cases) {
    // Handles leftover messages before the counting backend goes in, so that an old paint is not
    // counted for this case.
    PumpMessages();
    auto backend = std::make_unique<RepaintAndButton>(c.repaintAt, c.releaseAt);
    // Ownership moves to the platform with the next call, so this plain pointer is kept to read
    // the count and is used until the following backend replaces it.
    RepaintAndButton* b = backend.get();
    platform::UseBackend(std::move(backend));
    const uint32_t paints = MainWindowPaintCount;
    LaunchProgram({"/bin/true"}, 1);
    EXPECT_GE(b->polls, c.atLeast) << c.what;
    EXPECT_LT(b->polls, c.below) << c.what;
    EXPECT_EQ(MainWindowPaintCount - paints, c.repaintAt > 0 ? 1u : 0u) << c.what;
    EXPECT_EQ(MouseButtonState, 0) << c.what;
  }
  ViewType = savedView;
  platform::UseHeadlessBackend(320, 200);
  platform::SetClock(nullptr);
}

TEST_F(PlatformHelpersTest, UserAndComputerNames) {
  EXPECT_FALSE(GetWindowsUserName().empty());
  EXPECT_LE(GetComputerNameStr().size(), 15u);
}

TEST_F(PlatformHelpersTest, WithoutAStoreTheLookUpsAreEmpty) {
  // The list starts filled to show that it is cleared even when no client is found. A missing
  // store still counts as a successful look-up.
  std::vector<std::string> list{"stale"};
  EXPECT_TRUE(ListMailClients(list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(GetDefaultMailClient(), "-");
  EXPECT_EQ(GetControlProgramPath(), "");
  EXPECT_FALSE(ReadStoreValue("anything").has_value());
}

TEST_F(PlatformHelpersTest, TheSettingsStoreAnswersLookUps) {
  // Mixes line endings, blanks around the equals sign, an empty list entry, a line without an
  // equals sign and one without a key. The valid values must still come out trimmed.
  WriteFile("settings-store.txt",
            "# notes stay\r\ncontrol-program = /opt/cnc/run \r\nmail-clients= Thunder ; ;Evo;\n"
            "broken line\n=no key\n");
  EXPECT_EQ(GetControlProgramPath(), "/opt/cnc/run");
  std::vector<std::string> list;
  EXPECT_TRUE(ListMailClients(list));
  EXPECT_EQ(list, (std::vector<std::string>{"Thunder", "Evo"}));
  EXPECT_EQ(GetDefaultMailClient(), "Thunder");

  EXPECT_TRUE(WriteStoreValue(kStoreMailClients, "Other"));
  EXPECT_TRUE(WriteStoreValue("new-key", "v=1"));
  EXPECT_EQ(GetDefaultMailClient(), "Other");
  // The line is split at its first equals sign, so a value may contain more of them.
  EXPECT_EQ(ReadStoreValue("new-key"), "v=1");
  EXPECT_EQ(GetControlProgramPath(), "/opt/cnc/run");
  // Writing changes or adds one entry and keeps the others, comment lines included.
  EXPECT_NE(ReadFile("settings-store.txt").find("# notes stay"), std::string::npos);
  // Keys and values that would break the line format are refused.
  EXPECT_FALSE(WriteStoreValue("a=b", "x"));
  EXPECT_FALSE(WriteStoreValue("key", "two\nlines"));
  EXPECT_FALSE(WriteStoreValue("", "x"));
  // Such a line would read back as a comment, so the value would be lost.
  EXPECT_FALSE(WriteStoreValue("#key", "x"));
}

TEST_F(PlatformHelpersTest, AnUnreadableStoreFailsTheMailLookUp) {
  // A folder in place of the file cannot be read. Unlike a missing store this makes the look-up
  // fail, though the list is still cleared.
  fs::create_directory(Path("settings-store.txt"));
  std::vector<std::string> list{"stale"};
  EXPECT_FALSE(ListMailClients(list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(GetDefaultMailClient(), "-");
  EXPECT_FALSE(WriteStoreValue("k", "v"));
}

TEST_F(PlatformHelpersTest, ArithmeticAndSubstrings) {
  EXPECT_EQ(MultiplyWide(INT32_MAX, INT32_MAX), int64_t(INT32_MAX) * INT32_MAX);
  // The result, 2147483648, is one more than a 32-bit integer holds, so the product has to be
  // formed in 64 bits.
  EXPECT_EQ(MultiplyWide(INT32_MIN, -1), -int64_t(INT32_MIN));
  EXPECT_EQ(MultiplyWide(-3, 4), -12);
  struct Case {
    int32_t start, count;
    const char* out;
  } cases[] = {{1, 3, "abc"}, {0, 2, "ab"}, {4, 10, "def"}, {7, 1, ""}, {2, -1, ""}, {-5, 1, "a"}};
  // Positions count from 1 and a smaller start is raised to 1 without shortening the count: start
  // 0 with count 2 gives "ab". A count past the end is cut, and a negative count or a start beyond
  // the text gives nothing.
  for (const Case& c : cases) EXPECT_EQ(CopyLongStr("abcdef", c.start, c.count), c.out);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
