// The text-list menu's lists: a file fills the sign's lines in order or
// is appended after the present texts; its lines are decoded like the
// serial-sign data (UTF-8 or Windows-1252) into the program's code page.
#include "signs/editor/text_list_menu.h"

#include <gtest/gtest.h>

#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "signs/scale_fixture.h"
#include "signs/sign_settings.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::SignLine;
using testing::V;

class TextListMenuLists : public testing::ScaleFolder {
 protected:
  void TearDown() override {
    FreeUndoStores();
    ScaleFolder::TearDown();
  }
  void FourLines() {
    WriteSign({SignLine("one", 10, 90), SignLine("two", 10, 75), SignLine("three", 10, 60),
               SignLine("four", 10, 45)});
  }
  std::string Text(int n) const { return TextLineText(StoredLine(n)); }
};

TEST_F(TextListMenuLists, OpenedListFillsInOrderAndBlanksTheRest) {
  FourLines();
  FillLinesFromFile("K\xC3\xB6ln\r\nGraz\r\n");  // UTF-8
  EXPECT_EQ(V(StoredHeader().LineCount), 4);
  EXPECT_EQ(Text(1), "K\x94ln");  // code page 850
  EXPECT_EQ(Text(2), "Graz");
  EXPECT_EQ(Text(3), " ");
  EXPECT_EQ(Text(4), " ");
  // The lines keep their places and fonts.
  EXPECT_FLOAT_EQ(StoredLine(4).Y, 45);
  EXPECT_EQ(TextLineFont(StoredLine(4)), testing::kSignFont);
}

TEST_F(TextListMenuLists, LongerListAddsLinesUnderTheLast) {
  WriteSign({SignLine("one", 10, 90)});
  FillLinesFromFile("a\nb\nc\n");
  EXPECT_EQ(V(StoredHeader().LineCount), 3);
  EXPECT_EQ(Text(3), "c");
  EXPECT_LT(StoredLine(3).Y, StoredLine(2).Y);
}

TEST_F(TextListMenuLists, AppendedListKeepsEveryTextAndAddsItsLinesAfter) {
  FourLines();
  AppendLinesFromFile("M\xFCller\r\nEnd\r\n");  // Windows-1252
  EXPECT_EQ(V(StoredHeader().LineCount), 6);
  const char* want[] = {"one", "two", "three", "four", "M\x81ller", "End"};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(Text(n), want[n - 1]) << n;
}

TEST_F(TextListMenuLists, EmptyingAllTextsKeepsTheLinesTheirFontsAndPlaces) {
  FourLines();
  const TTextLineRec before = StoredLine(3);
  bool done = false;
  const uint32_t boxes = testing::CountMessageBoxes([&] { done = EmptyAllTexts(); });
  ASSERT_TRUE(done);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(V(StoredHeader().LineCount), 4);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(Text(n), " ") << n;
  const TTextLineRec after = StoredLine(3);
  EXPECT_EQ(V(after.X), V(before.X));
  EXPECT_EQ(V(after.Y), V(before.Y));
  EXPECT_EQ(V(after.Height), V(before.Height));
  EXPECT_EQ(TextLineFont(after), TextLineFont(before));

  // Without lines there is no question and nothing happens.
  WriteSign({});
  const uint32_t none = testing::CountMessageBoxes([&] { done = EmptyAllTexts(); });
  EXPECT_FALSE(done);
  EXPECT_EQ(none, 0u);
}

TEST_F(TextListMenuLists, RowItemsShowTheNextRowNumber) {
  TSignSettingsRec s = ReadSignSettings();
  s.SpreadsheetRows = 6;
  s.SpreadsheetLastRow = 2;
  WriteSignSettings(s);
  EXPECT_NE(NextRowLabel(3995).find("#:3"), std::string::npos);
  s.SpreadsheetRows = 0;
  WriteSignSettings(s);
  EXPECT_NE(NextRowLabel(3995).find("#:0"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
