// Clearing and blanking the text lines of the sign: the question, the undo
// snapshot, and what is left of the text-line file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawing/drawing_file_fixture.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/texts.h"
#include "shell/exit_check.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class TextLineCommandsTest : public testing::DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    WriteFile(kTextFileName, testing::MakeTextFile({{1019, "Remove them and go on?"},
                                                    {3307, "Every text line is cleared."},
                                                    {3308, "Every text becomes blank."}},
                                                   5000));
    OpenTextFile();
    AllocUndoStores();
  }
  void TearDown() override {
    FreeUndoStores();
    DrawingFileFixture::TearDown();
  }
  // Runs the command with the answer key waiting; the boxes it showed.
  template <typename F>
  uint32_t Answer(uint8_t key, F command) {
    ClearKeyQueue();
    PushKey(key);
    const uint32_t before = LastMessageBox().shownCount;
    command();
    ClearKeyQueue();
    return LastMessageBox().shownCount - before;
  }
  int16_t LineCount() const {
    TDrawingHeaderRec h;
    const std::string b = ReadFile(kTextLineFileName);
    std::memcpy(&h, b.data(), sizeof h);
    return h.LineCount;
  }
};

TEST_F(TextLineCommandsTest, ClearingAsksThenLeavesAnEmptySignThatUndoBringsBack) {
  // Without text lines nothing is asked.
  EXPECT_EQ(Answer('Y', [] { ClearAllTextLines(); }), 0u);

  AddTextLine("ABC");
  AddTextLine("DEF", 2);
  const std::string before = ReadFile(kTextLineFileName);
  // No keeps the lines.
  EXPECT_EQ(Answer('N', [] { ClearAllTextLines(); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Every text line is cleared.\r\nRemove them and go on?");
  EXPECT_EQ(ReadFile(kTextLineFileName), before);
  // Yes: the header alone, no line.
  EXPECT_EQ(Answer('Y', [] { ClearAllTextLines(); }), 1u);
  EXPECT_EQ(ReadFile(kTextLineFileName).size(), size_t(kSignHeaderSize));
  EXPECT_EQ(LineCount(), 0);
  // The snapshot taken before brings the lines back.
  UndoRedo(0);
  EXPECT_EQ(ReadFile(kTextLineFileName), before);
}

TEST_F(TextLineCommandsTest, BlankingKeepsEveryLineWithOneBlankAsItsText) {
  AddTextLine("ABC");
  AddTextLine("DEFG", 2);
  const std::string first = TextLineBytes(1), second = TextLineBytes(2);
  EXPECT_EQ(Answer('Y', [] { BlankAllTextLines(); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Every text becomes blank.\r\nRemove them and go on?");
  EXPECT_EQ(LineCount(), 2);
  // Byte 57 is the text's length byte: 1, then one blank; everything else
  // (position, font, format, layer) stays.
  for (const auto& [now, was] : {std::pair{TextLineBytes(1), first}, {TextLineBytes(2), second}}) {
    ASSERT_EQ(now.size(), 160u);
    EXPECT_EQ(now[57], '\x01');
    EXPECT_EQ(now[58], ' ');
    EXPECT_EQ(now.substr(0, 57), was.substr(0, 57));
    EXPECT_EQ(now.substr(57 + 101), was.substr(57 + 101));
  }
  UndoRedo(0);
  EXPECT_EQ(TextLineBytes(1), first);
  EXPECT_EQ(TextLineBytes(2), second);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
