// The converter that builds the language text file from its readable source.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Runs the text converter as a separate program and compares its exit status, its messages and the
// bytes of OUT.TX0. The number before a text is its place in the file, and numbers without a text
// become blank records. Convert writes the source and starts the program, while Record builds the
// bytes a text should give.
class MakeTextsTest : public zarn::testing::TempProgramFolder {
 protected:
  // Runs the converter on `source`; its exit status, its messages in `errors`.
  int Convert(const std::string& source, const std::vector<std::string>& options = {}) {
    WriteFile("texts.txt", source);
    std::vector<std::string> args{ZARN_MAKE_TEXTS};
    // Options come before texts.txt, so a further source passed among them is read first.
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(Path("texts.txt"));
    args.push_back(Path("OUT.TX0"));
    return zarn::testing::RunProgramErrors(args, errors, Path("run"));
  }
  static std::string Record(const std::string& text) {
    std::string r = text;
    // Padding to 40 and the CR LF make 42 bytes, so text n starts at byte n * 42.
    r.resize(40, ' ');
    return r + "\r\n";
  }
  std::string errors;
};

TEST_F(MakeTextsTest, WritesFixedRecordsInTheDosCodePage) {
  // Numbers 0, 2 and 5 are missing and 7 has no text, yet all four need a record. Only one blank
  // or tab after the number is the separator; further blanks belong to the text, as in text 3.
  const std::string source =
      "# a comment\n"
      "\n"
      "   # an indented comment\n"
      "1 Plain text\r\n"
      "3\t  two leading blanks\n"
      "4 Ma\xC3\x9F \xC3\xBC" "ber \xC3\x84 \xC3\xA9\n"  // Maß über Ä é
      "6 1234567890123456789012345678901234567890\n"
      "7\n";
  // The minimum of 5 is no limit: text 7 makes the file eight records long.
  ASSERT_EQ(Convert(source, {"--min-records", "5"}), 0) << errors;
  const std::string expect = Record("") + Record("Plain text") + Record("") +
                             Record("  two leading blanks") +
                             Record("Ma\xE1 \x81" "ber \x8E \x82") + Record("") +
                             Record("1234567890123456789012345678901234567890") + Record("");
  EXPECT_EQ(ReadFile("OUT.TX0"), expect);
}

TEST_F(MakeTextsTest, FileReachesTheMinimumRecordCount) {
  ASSERT_EQ(Convert("2 two\n"), 0) << errors;
  const std::string out = ReadFile("OUT.TX0");
  // Without the option the file has at least 4200 records. Counting starts at 0, so text 5000
  // below needs 5001.
  EXPECT_EQ(out.size(), 4200u * 42u);
  EXPECT_EQ(out.substr(2 * 42, 42), Record("two"));
  ASSERT_EQ(Convert("5000 far\n", {"--min-records", "10"}), 0) << errors;
  EXPECT_EQ(ReadFile("OUT.TX0").size(), 5001u * 42u);
}

TEST_F(MakeTextsTest, FaultsFailLoudlyAndLeaveTheTargetAlone) {
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      {"0 again\n", "text 0 is given twice (first at "},
      {"9 12345678901234567890123456789012345678901\n", "is 41 characters long"},
      {"5 price \xE2\x82\xAC\n", "U+20AC has no place in code page 850"},
      {"5 bad \xFF byte\n", "invalid UTF-8"},
      {"5 cut \xC3\n", "truncated UTF-8"},
      {"5 overlong \xC0\xAF\n", "invalid UTF-8"},
      {"5 tab\tinside\n", "U+0009 has no place"},
      {"12x text\n", "must be followed by a blank or a tab"},
      {" 12 text\n", "must start with its number"},
      {"text without number\n", "expected a text number"},
      {"40000 big\n", "too large"},
  };
  for (const Case& c : cases) {
    WriteFile("OUT.TX0", "previous");
    EXPECT_EQ(Convert("0 fine\n" + c.source), 1) << c.source;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.source << "\n" << errors;
    EXPECT_NE(errors.find("texts.txt:2: "), std::string::npos) << errors;
    EXPECT_EQ(ReadFile("OUT.TX0"), "previous") << c.source;
    EXPECT_FALSE(Exists("OUT.TX0.tmp"));
  }
}

TEST_F(MakeTextsTest, EveryFaultOfOneRunIsReported) {
  EXPECT_EQ(Convert("1 a\n1 b\n2 \xE2\x82\xAC\n"), 1);
  EXPECT_NE(errors.find("texts.txt:2: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("texts.txt:3: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("2 error(s)"), std::string::npos) << errors;
}

TEST_F(MakeTextsTest, SeveralSourcesMakeOneFileAndShareTheNumbers) {
  WriteFile("more.txt", "2 second\n");
  const std::string more = Path("more.txt");
  ASSERT_EQ(Convert("1 first\n", {"--min-records", "3", more}), 0) << errors;
  EXPECT_EQ(ReadFile("OUT.TX0"), Record("") + Record("first") + Record("second"));
  EXPECT_EQ(Convert("2 again\n", {more}), 1);
  EXPECT_NE(errors.find("text 2 is given twice (first at " + Path("more.txt") + ":1)"),
            std::string::npos)
      << errors;
}

TEST_F(MakeTextsTest, BadArgumentsAreRefused) {
  EXPECT_EQ(Convert("1 a\n", {"--min-records", "-3"}), 2);
  // With no value given, the option is followed by the path of texts.txt, which is no number.
  EXPECT_EQ(Convert("1 a\n", {"--min-records"}), 2);
  EXPECT_EQ(Convert("1 a\n", {"--unknown"}), 2);
  EXPECT_FALSE(Exists("OUT.TX0"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
