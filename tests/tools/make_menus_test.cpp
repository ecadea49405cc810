// The converter that builds the menu file ZARN.TXT from its readable pages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Runs the menu converter as a separate program on small sources and checks its exit status, its
// messages and the bytes of ZARN.TXT. Convert writes the source and starts the program; the
// messages reach the tests through `errors`. Record, Blank and BlankPage spell out the expected
// layout on their own, so a change of the file format has to be made here too.
class MakeMenusTest : public zarn::testing::TempProgramFolder {
 protected:
  // Runs the converter on `source` (and `more` files); its exit status, its
  // messages in `errors`.
  int Convert(const std::string& source, const std::vector<std::string>& more = {}) {
    WriteFile("a.menu", source);
    std::vector<std::string> args{ZARN_MAKE_MENUS, Path("a.menu")};
    args.insert(args.end(), more.begin(), more.end());
    // The target is the last argument and the sources stand before it, a.menu first; this order
    // decides which of two equal pages counts as the repeat.
    args.push_back(Path("ZARN.TXT"));
    return zarn::testing::RunProgramErrors(args, errors, Path("run"));
  }
  // A record as the file holds it: text in columns 1-19, row flag 29,
  // hotkey 36, code right-aligned in 37-40, CR LF.
  static std::string Record(const std::string& text, char flag, char key,
                            const std::string& code) {
    // Columns count from 1 and indexes from 0, so column 29 is r[28]. `code` must be exactly four
    // characters, such as "  12", or the record loses its length of 42 bytes.
    std::string r(40, ' ');
    r.replace(0, text.size(), text);
    r[28] = flag;
    r[35] = key;
    r.replace(36, 4, code);
    return r + "\r\n";
  }
  static std::string Blank() { return Record("", ' ', ' ', "   0"); }
  // 26 records of 42 bytes make the 1092 bytes by which the tests step from page to page.
  static std::string BlankPage() {
    std::string p;
    for (int i = 0; i < 26; ++i) p += Blank();
    return p;
  }
  std::string errors;
};

TEST_F(MakeMenusTest, WritesPagesOfFixedRecordsByteForByte) {
  // Page 1 is not given and must come out blank, and the lone "-" makes a blank record. The
  // literal is split before "ber" because the hex escape would otherwise take the b and the e as
  // further digits.
  const std::string source =
      "# a comment\n"
      "\n"
      "page 0   the bar\n"
      "File | F | 9902\r\n"
      "page 2\n"
      "  Open...  |  o | 3011\n"
      "-\n"
      "Ma\xC3\x9F \xC3\xBC" "ber | | 7 | 2\n"  // Maß über
      "| | 0 | 0\n"
      "1234567890123456789 | Z | 9999 | 3\n";
  ASSERT_EQ(Convert(source), 0) << errors;
  std::string page0 = Record("File", ' ', 'F', "9902");
  for (int i = 1; i < 26; ++i) page0 += Blank();
  std::string page2 = Record("Open...", ' ', 'o', "3011") + Blank() +
                      Record("Ma\xE1 \x81" "ber", '2', ' ', "   7") +
                      Record("", '0', ' ', "   0") +
                      Record("1234567890123456789", '3', 'Z', "9999");
  for (int i = 5; i < 26; ++i) page2 += Blank();
  const std::string out = ReadFile("ZARN.TXT");
  // The highest page sets the size: page 2 needs three pages. A wrong size ends the test here,
  // since substr throws when its start lies past the end.
  ASSERT_EQ(out.size(), 3u * 1092u);
  EXPECT_EQ(out.substr(0, 1092), page0);
  EXPECT_EQ(out.substr(1092, 1092), BlankPage());
  EXPECT_EQ(out.substr(2184, 1092), page2);
}

TEST_F(MakeMenusTest, PagesOfSeveralSourcesMakeOneFile) {
  WriteFile("b.menu", "page 1\nSecond | | 12\n");
  const std::vector<std::string> more{Path("b.menu")};
  // Page 3 is read before page 1, yet each page lands at its number times 1092, whatever the order
  // of the sources.
  ASSERT_EQ(Convert("page 3\nFourth | | 4\n", more), 0) << errors;
  const std::string out = ReadFile("ZARN.TXT");
  ASSERT_EQ(out.size(), 4u * 1092u);
  EXPECT_EQ(out.substr(0, 1092), BlankPage());
  EXPECT_EQ(out.substr(1092, 42), Record("Second", ' ', ' ', "  12"));
  EXPECT_EQ(out.substr(3 * 1092, 42), Record("Fourth", ' ', ' ', "   4"));
  // b.menu remains from the run before and is read after a.menu, so its page 1 is the one reported
  // as the repeat.
  EXPECT_EQ(Convert("page 1\nAgain | | 1\n", more), 1);
  EXPECT_NE(errors.find(Path("b.menu") + ":1: page 1 is given twice (first at " +
                        Path("a.menu") + ":1)"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("1 error(s)"), std::string::npos) << errors;
}

TEST_F(MakeMenusTest, FaultsFailLoudlyAndLeaveTheTargetAlone) {
  std::string full = "page 5\n";
  for (int i = 0; i < 27; ++i) full += "Item | | 1\n";
  struct Case {
    std::string source;
    std::string where;
    std::string message;
  } cases[] = {
      {"page 4\n12345678901234567890 | | 1\n", "a.menu:3: ", "20 characters long (at most 19)"},
      {"page 0\n12345678901234567 | | 9902\n", "a.menu:3: ", "(at most 16 on the command bar)"},
      {"page 4\nEuro \xE2\x82\xAC | | 1\n", "a.menu:3: ", "U+20AC has no place"},
      {"page 4\nBad \xFF | | 1\n", "a.menu:3: ", "invalid UTF-8"},
      {"page 4\nText | | 10000\n", "a.menu:3: ", "command code must be a number"},
      {"page 4\nText | | -5\n", "a.menu:3: ", "command code must be a number"},
      {"page 4\nText | | \n", "a.menu:3: ", "command code must be a number"},
      {"page 4\nText | AB | 1\n", "a.menu:3: ", "hotkey must be one character"},
      {"page 4\nText | | 1 | 22\n", "a.menu:3: ", "row flag must be one character"},
      {"page 4\nText only\n", "a.menu:3: ", "expected TEXT | HOTKEY | CODE"},
      {"page 4\nA | B | 1 | 2 | 3\n", "a.menu:3: ", "expected TEXT | HOTKEY | CODE"},
      {"page 100\n", "a.menu:2: ", "expected a page number"},
      {"page x\n", "a.menu:2: ", "expected a page number"},
      {"page\n", "a.menu:2: ", "expected a page number"},
      {"page 7\n", "a.menu:2: ", "page 7 is given twice"},
      {full, "a.menu:29: ", "page 5 has more than 26 records"},
  };
  for (const Case& c : cases) {
    WriteFile("ZARN.TXT", "previous");
    // The added first line moves each case down by one, so a fault in a case's second line is
    // expected at a.menu:3. It also makes the case "page 7" a repeat.
    EXPECT_EQ(Convert("page 7\n" + c.source), 1) << c.source;
    EXPECT_NE(errors.find(c.where + ""), std::string::npos) << c.source << "\n" << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.source << "\n" << errors;
    EXPECT_EQ(ReadFile("ZARN.TXT"), "previous") << c.source;
    EXPECT_FALSE(Exists("ZARN.TXT.tmp"));
  }
}

TEST_F(MakeMenusTest, EveryFaultOfOneRunIsReportedAndEmptySourcesRefused) {
  EXPECT_EQ(Convert("page 1\nA | | x\nB | | 1\nC | XY | 1\n"), 1);
  EXPECT_NE(errors.find("a.menu:2: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("a.menu:4: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("2 error(s)"), std::string::npos) << errors;
  EXPECT_EQ(Convert("Text | | 1\npage 1\n"), 1);
  EXPECT_NE(errors.find("a.menu:1: a record before the first \"page\" line"), std::string::npos)
      << errors;
  EXPECT_EQ(Convert("# nothing\n"), 1);
  EXPECT_NE(errors.find("no menu page"), std::string::npos) << errors;
  EXPECT_FALSE(Exists("ZARN.TXT"));
}

TEST_F(MakeMenusTest, BadArgumentsAreRefused) {
  std::string said;
  // Bad arguments give 2, a faulty source 1. Convert adds a source and a target to its calls, so
  // the program is started directly here.
  EXPECT_EQ(zarn::testing::RunProgramErrors({ZARN_MAKE_MENUS, "--x"}, said, Path("run")), 2);
  EXPECT_EQ(zarn::testing::RunProgramErrors({ZARN_MAKE_MENUS, "only.menu"}, said, Path("run")), 2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
