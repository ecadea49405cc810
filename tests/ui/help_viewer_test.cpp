#include "ui/help_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/menu_file.h"
#include "shell/startup.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/point_input.h"
#include "ui/text_page_window.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Escape once the help window is open: the window empties the key queue
// when it opens, so a few pointer moves go first.
std::deque<platform::Message> EscapeWhenOpen() {
  std::deque<platform::Message> feed;
  for (int i = 0; i < 6; ++i) feed.push_back(testing::MoveTo(700, 500));
  for (const platform::Message& m : testing::KeyStrokeOf("Esc")) feed.push_back(m);
  return feed;
}

class HelpViewerTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    WriteFile("Z4HELP.TXT",
              "#0012 Included\r\nline of twelve\r\n$0013\r\n"
              "#0013 Deeper\r\nnot reached from 20\r\n"
              "#0020 Save drawing      x\r\nfirst\r\n$0012\r\n$0000\r\n$9999\r\n$abcd\r\nlast\r\n"
              "#0030 Marks\r\n!red\r\n%fixed\r\n&Zarn 100 30\r\n|blue\r\nplain\r\n"
              "#0040 Empty\r\n"
              "#0050 End\r\nno line end at the close");
  }
  std::vector<std::string> Lines(int n, const std::string& file = "Z4HELP.TXT") {
    std::string header;
    std::vector<std::string> lines;
    int32_t count = 0;
    found_ = ReadHelpEntry(file, n, header, lines, count);
    header_ = header;
    EXPECT_EQ(count, int32_t(lines.size()));
    return lines;
  }
  bool found_ = false;
  std::string header_;
};

TEST_F(HelpViewerTest, EntriesAreFoundByTheirHeaderAndEndAtTheNextOne) {
  EXPECT_EQ(Lines(13), std::vector<std::string>{"not reached from 20"});
  EXPECT_EQ(header_, "#0013 Deeper");
  // The last entry keeps its last line without a line end.
  EXPECT_EQ(Lines(50), std::vector<std::string>{"no line end at the close"});
  EXPECT_TRUE(Lines(40).empty());
  EXPECT_TRUE(found_);
  EXPECT_TRUE(Lines(77).empty());
  EXPECT_FALSE(found_);
  EXPECT_TRUE(Lines(1, "MISSING.TXT").empty());
  EXPECT_FALSE(found_);
}

TEST_F(HelpViewerTest, IncludesGoOneLevelDeepAndBadNumbersDisappear) {
  std::vector<std::string> lines = Lines(20);
  ExpandHelpIncludes(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "line of twelve", "$0013", "last"}));
}

TEST_F(HelpViewerTest, EntriesAreCutAt400LinesOf100Characters) {
  std::string file = "#0001 Long\r\n";
  for (int i = 0; i < 450; ++i) file += std::to_string(i) + std::string(120, 'x') + "\r\n";
  WriteFile("LONG.TXT", file);
  const std::vector<std::string> lines = Lines(1, "LONG.TXT");
  ASSERT_EQ(lines.size(), 400u);
  EXPECT_EQ(lines[399].substr(0, 3), "399");
  EXPECT_EQ(lines[0].size(), 100u);
}

TEST_F(HelpViewerTest, TheFallbackFileAndTheNotFoundLine) {
  WriteFile("Z4Helpde.txt", "#0040 Aus dem Ersatz\r\nErsatzzeile\r\n");
  std::string header;
  std::vector<std::string> lines;
  CollectHelpEntry(40, header, lines);  // found in the main file, but empty
  EXPECT_EQ(lines, std::vector<std::string>{"Ersatzzeile"});
  EXPECT_EQ(header, "#0040 Aus dem Ersatz");
  WriteFile(kTextFileName, testing::MakeTextFile({{4937, "Help"}}, 5000));
  OpenTextFile();
  CollectHelpEntry(4242, header, lines);
  CloseTextFile();
  EXPECT_EQ(lines, std::vector<std::string>{"Help not found!"});
  // The box's caption names the help (text 4937) instead of an empty title.
  EXPECT_EQ(header, "#4242 Help");
  EXPECT_EQ(HelpHeaderTitle(header), "Help");
}

TEST_F(HelpViewerTest, TheEditorCopyLosesItsMarksAndPictures) {
  WriteHelpForEditor(Path("Z4HELP.TMP"), "#0030 Marks", Lines(30));
  EXPECT_EQ(ReadFile("Z4HELP.TMP"), "Marks\r\nred\r\nfixed\r\nblue\r\nplain\r\n");
}

TEST_F(HelpViewerTest, EntryTextJoinsTheLines) {
  EXPECT_EQ(HelpEntryText(13), "not reached from 20");
  EXPECT_EQ(HelpEntryText(12), "line of twelve\r\n$0013");
  EXPECT_EQ(HelpEntryText(99), "no data");
}

TEST_F(HelpViewerTest, PopupPages) {
  testing::EnsureHeadlessWindow(800, 600);
  struct Case {
    std::vector<std::string> lines;
    int rows;
    bool hint;
  } cases[] = {
      {{"one", "two"}, 2, false},             // the whole entry fits
      {{"one", "|more", "x"}, 2, true},       // a first page and the hint
      {{"", "after"}, 1, true},               // only the hint
      {{""}, 0, false},                       // nothing to show
      {{"one", "&Pic 10 10", "two", "", "x"}, 3, true},  // pictures take no row
  };
  for (const Case& c : cases) {
    const THelpPopupPage p = MeasureHelpPopup("#0001 T", c.lines);
    EXPECT_EQ(p.Rows, c.rows) << c.lines[0];
    EXPECT_EQ(p.Hint, c.hint) << c.lines[0];
  }
  // A page longer than the screen's row limit (600 / 14 - 4 = 38) is cut
  // there and shows no hint.
  std::vector<std::string> longPage(60, "line");
  longPage.push_back("");
  longPage.push_back("rest");
  const THelpPopupPage p = MeasureHelpPopup("#0001 T", longPage);
  EXPECT_EQ(p.Rows, 38);
  EXPECT_FALSE(p.Hint);
}

TEST_F(HelpViewerTest, ShowHelpEntryShowsTheEntryInTheTextPageWindow) {
  testing::EnsureHeadlessWindow(800, 600);
  std::vector<TDrawCall> calls;
  RecordDrawing(&calls);
  testing::UseFieldFeed(EscapeWhenOpen());
  HelpMode = 1;
  int16_t n = 30;
  ShowHelpFor(n, true);
  RecordDrawing(nullptr);
  testing::SettleInput();
  EXPECT_EQ(HelpMode, 0);
  EXPECT_EQ(TextPage, nullptr);
  std::vector<std::string> texts;
  for (const TDrawCall& c : calls)
    if (c.op == "OutTextArial" || c.op == "OutTextXY") texts.push_back(c.text);
  for (const char* wanted : {"red", "fixed", "blue", "plain"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << wanted;
}

TEST_F(HelpViewerTest, WithTheEditorOptionTheEntryGoesToTheEditor) {
  testing::EnsureHeadlessWindow(800, 600);
  uint8_t general[153] = {};
  ReadSection(0, general, sizeof general);
  const uint8_t kept = general[106];
  general[106] |= 1;
  WriteSection(0, general, sizeof general);
  testing::UseFieldFeed(testing::KeyStrokeOf("Esc"));
  CommandCode = 30;
  ShowHelpEntry(30);
  testing::SettleInput();
  EXPECT_EQ(CommandCode, 0);
  EXPECT_EQ(ReadFile("Z4HELP.TMP"), "Marks\r\nred\r\nfixed\r\nblue\r\nplain\r\n");
  // The settings outlive the test's folder: the next help goes to the window again.
  general[106] = kept;
  WriteSection(0, general, sizeof general);
}

TEST(ShippedHelp, EveryEntryReadsAndTheBuiltCommandsHaveTheirHelp) {
  const std::string file = std::string(ZARN_SHIPPED) + "/Z4Help.TXT";
  std::ifstream in(file, std::ios::binary);
  std::string line;
  int entries = 0;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    EXPECT_LE(line.size(), 101u) << line;
    if (line[0] == '#') ++entries;
  }
  EXPECT_GT(entries, 40);
  // Besides menu commands, these entries are asked for by the program itself
  // (the coordinate input's question, the help menu, tool and import
  // warnings, machine menus' help rows, editors' help buttons).
  for (int code : {1, 38, 43, 106, 1090, 1091, 3098, 8800, 9999, int(kCoordinateHelpCommand),
                   7801, 7803, 7905, 7906, 3006, 3109, 3119, 1318, 1319, 1344, 803, 804, 944,
                   1734, 1738, 1741, 1753, 1754, 1757, 1763, 1764, 1766, 1787, 1788, 1790,
                   1791, 1792, 1793, 1798, 3312, 6006, 7806, 7807, 7913, 8795}) {
    std::string header;
    std::vector<std::string> lines;
    int32_t count = 0;
    EXPECT_TRUE(ReadHelpEntry(file, code, header, lines, count)) << code;
    EXPECT_GT(count, 0) << code;
  }
}

// Every command that a shipped menu page offers has its entry in the shipped
// help file: F9 and the command show what it does, never "Help not found!".
TEST(ShippedHelp, EveryCommandOfTheShippedMenusHasItsHelp) {
  const std::string help = std::string(ZARN_SHIPPED) + "/Z4Help.TXT";
  std::ifstream in(std::string(ZARN_SHIPPED) + "/" + kMenuFileName, std::ios::binary);
  ASSERT_TRUE(in);
  const std::string menus((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(menus.size() % kMenuRecordSize, 0u);
  size_t asked = 0;
  std::vector<std::string> missing;
  for (size_t at = 0; at < menus.size(); at += kMenuRecordSize) {
    TMenuPageRec record;
    std::copy_n(menus.begin() + long(at), kMenuRecordChars, record.chars.begin());
    const int32_t page = int32_t(at / kMenuPageBytes);
    const int16_t code = record.Code();
    // The command bar's page links only switch the side menu.
    if (code <= 0 || (page == 0 && code >= 9900)) continue;
    ++asked;
    std::string header;
    std::vector<std::string> lines;
    int32_t count = 0;
    if (!ReadHelpEntry(help, code, header, lines, count) || count == 0)
      missing.push_back(std::to_string(code) + " (page " + std::to_string(page) + " \"" +
                        record.Text() + "\")");
  }
  EXPECT_GT(asked, 300u);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
