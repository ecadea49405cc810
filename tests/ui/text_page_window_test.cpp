/*
 * Checks how a text page window is laid out: how a picture line is parsed into a name, a size and
 * a number of text rows, and how the window's extent follows from its lines. The window tests open
 * a page on a headless screen of known size, read its box through the shared TextPage pointer and
 * close it with FreeTextPage, which sets that pointer back to null.
 */
#include "ui/text_page_window.h"

#include <gtest/gtest.h>

#include "foundation/drawing_device.h"
#include "support/headless_window.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(TextPageWindow, PictureLinesTakeTheirRows) {
  struct Case {
    const char* line;
    const char* name;
    int width, height, rows;
  } cases[] = {
      {"&Zarn 100 30", "Zarn", 100, 30, 3},  // 30 div 14 = 2, remainder 2
      {"&Zarn 100 28", "Zarn", 100, 28, 2},
      {"&Logo", "Logo", 256, 80, 6},          // the default size
      {"&Logo 12", "Logo", 256, 80, 6},
      {"&Logo -5 20", "Logo", 256, 80, 6},
  };
  for (const Case& c : cases) {
    std::string name;
    int16_t w = 0, h = 0, rows = 0;
    ParsePictureLine(c.line, name, w, h, rows);
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(w, c.width) << c.line;
    EXPECT_EQ(h, c.height) << c.line;
    EXPECT_EQ(rows, c.rows) << c.line;
  }
}

TEST(TextPageWindow, ALongPageGetsAScrollBarAndTheScreensRows) {
  testing::EnsureHeadlessWindow(800, 601);  // largest Y 600
  std::vector<std::string> lines(60, "short");
  OpenTextPage("#0001 Title", 60, lines);
  ASSERT_NE(TextPage, nullptr);
  EXPECT_EQ(TextPage->Scroll, 1);
  EXPECT_EQ(TextPage->Y2 - TextPage->Y1, 14 * 38 + 27);  // 600 div 14 - 4 rows
  const int16_t scrolledWidth = int16_t(TextPage->X2 - TextPage->X1);
  OpenTextPage("#0001 Title", 10, lines);
  EXPECT_EQ(TextPage->Scroll, 0);
  EXPECT_EQ(TextPage->Y2 - TextPage->Y1, 14 * 9 + 27);
  // Both pages hold the same text, so the 18 pixels of difference are the room the scroll bar
  // takes.
  EXPECT_EQ(scrolledWidth, TextPage->X2 - TextPage->X1 + 18);
  FreeTextPage();
  EXPECT_EQ(TextPage, nullptr);
}

TEST(TextPageWindow, TitlesAndWidths) {
  testing::EnsureHeadlessWindow(800, 600);
  OpenTextPage("#01", 1, {"x"});
  // The six characters before the title text are dropped, so a heading shorter than that leaves
  // just the two quotes.
  EXPECT_EQ(TextPage->Title, "''");
  OpenTextPage("#0001 A title of more than eighteen", 2,
               {"%" + std::string(60, 'm'), "&Zarn 100 30"});
  EXPECT_EQ(TextPage->Title, "'A title of more th'");
  // A fixed-pitch line is 8 pixels a character, the mark included.
  EXPECT_EQ(TextPage->X2 - TextPage->X1, 61 * 8 + 14);
  EXPECT_EQ(TextPage->Y2 - TextPage->Y1, 14 * 3 + 27);  // rows -1 + 1 + 3
  FreeTextPage();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
