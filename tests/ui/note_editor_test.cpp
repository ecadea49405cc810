#include "ui/note_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "foundation/texts.h"
#include "platform/canvas.h"
#include "support/headless_window.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr uint8_t kLeft = 75, kDelete = 83, kEnd = 79, kUp = 72;

TEST(NoteMemoTest, KeysEditLinesAndJoinThem) {
  TNoteMemo memo("ab\r\ncd");  // the cursor starts behind the text
  memo.Key('X', 0);
  EXPECT_EQ(memo.Text(), "ab\r\ncdX");
  memo.Key(0, kUp);
  memo.Key(0, kEnd);
  memo.Key(13, 0);  // Enter at a line end opens an empty line
  memo.Key('Y', 0);
  EXPECT_EQ(memo.Text(), "ab\r\nY\r\ncdX");
  memo.Key(8, 0);
  memo.Key(8, 0);  // Backspace at the line start joins it to the one above
  EXPECT_EQ(memo.Text(), "ab\r\ncdX");
  EXPECT_EQ(memo.Row(), 0);
  EXPECT_EQ(memo.Column(), 2);
  memo.Key(0, kDelete);  // Delete at the line end joins the next one
  EXPECT_EQ(memo.Text(), "abcdX");
  memo.Key(0, kLeft);
  memo.Key(0, kLeft);
  memo.Key(13, 0);     // Enter in the middle splits
  EXPECT_EQ(memo.Text(), "\r\nabcdX");
  TNoteMemo stored("old\r\n\r\n\r\n");  // behind the last line that holds text
  EXPECT_EQ(stored.Row(), 0);
  EXPECT_EQ(stored.Column(), 3);
  TNoteMemo empty("");
  empty.Key(8, 0);
  empty.Key(0, kDelete);
  empty.Key(0, kLeft);
  EXPECT_EQ(empty.Text(), "");
}

// OK: empty lines at the end go without a question; more than four lines or
// a line of 51 characters ask, Yes cuts, No keeps everything and the form open.
TEST(NoteMemoTest, OkCutsToFourLinesOfFiftyOnlyAfterYes) {
  const std::string five = "1\r\n2\r\n3\r\n4\r\n5";
  const std::string longLine = std::string(51, 'x');
  struct Case {
    std::string text;
    bool answer;
    bool asked, closes;
    std::string result;
  } cases[] = {
      {"a\r\n\r\n\r\n", false, false, true, "a\r\n\r\n\r\n"},
      {"a", false, false, true, "a\r\n\r\n\r\n"},
      {five, true, true, true, "1\r\n2\r\n3\r\n4"},
      {five, false, true, false, five},
      {longLine, true, true, true, std::string(50, 'x') + "\r\n\r\n\r\n"},
      {"1\r\n2\r\n3\r\n4\r\n\r\n", false, false, true, "1\r\n2\r\n3\r\n4"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    bool asked = false;
    EXPECT_EQ(NoteEditorCloseQuery(text, [&] { asked = true; return c.answer; }), c.closes)
        << c.text;
    EXPECT_EQ(asked, c.asked) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

class NoteEditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureHeadlessWindow(1024, 768);
    platform::UseHeadlessBackend(1024, 768);
    SetFullViewPort();
    ClearKeyQueue();
  }
  void TearDown() override {
    platform::UseHeadlessBackend(1024, 768);  // no longer records into a test's frames
    testing::SettleInput();
  }
  static std::deque<platform::Message> Keys(const std::string& typed,
                                            std::initializer_list<const char*> then) {
    std::deque<platform::Message> feed;
    testing::AppendTyped(feed, typed);
    for (const char* name : then)
      for (const platform::Message& m : testing::KeyStrokeOf(name)) feed.push_back(m);
    return feed;
  }
};

TEST_F(NoteEditorWindowTest, CancelLeavesTheTextUnchanged) {
  std::string text = "kept";
  testing::UseScriptedInput(Keys("typed", {"Esc"}));
  EXPECT_FALSE(EditNoteText(text, {}));
  EXPECT_EQ(text, "kept");
  // Cancel by its button after a change, and by the right button.
  testing::UseScriptedInput(Keys("more", {"Tab", "Tab", "Enter"}));
  EXPECT_FALSE(EditNoteText(text, {}));
  EXPECT_EQ(text, "kept");
  testing::UseScriptedInput(Keys("more", {}));  // then the run-out's right click
  EXPECT_FALSE(EditNoteText(text, {}));
  EXPECT_EQ(text, "kept");
}

TEST_F(NoteEditorWindowTest, OkReturnsTheEditedNote) {
  std::string text = "first";
  std::deque<platform::Message> feed = Keys("second", {"Tab", "Enter"});
  std::deque<platform::Message> all = Keys("!", {"Enter"});
  all.insert(all.end(), feed.begin(), feed.end());
  testing::UseScriptedInput(all);
  EXPECT_TRUE(EditNoteText(text, {}));
  EXPECT_EQ(text, "first!\r\nsecond\r\n\r\n");
}

// Five lines: the question comes; No leaves the form open with all five,
// Yes afterwards keeps the first four.
TEST_F(NoteEditorWindowTest, TooLongAsksAndNoKeepsEditing) {
  std::string text = "1\r\n2\r\n3\r\n4\r\n5";
  const uint32_t shown = LastMessageBox().shownCount;
  std::deque<platform::Message> feed = Keys("", {"Tab", "Enter", "N", "Enter", "Y"});
  testing::UseScriptedInput(feed);
  EXPECT_TRUE(EditNoteText(text, {"OK", "Cancel", "Query", "Note", "Cut it?"}));
  EXPECT_EQ(LastMessageBox().shownCount, shown + 2);
  EXPECT_EQ(LastMessageBox().caption, "Query");
  EXPECT_EQ(LastMessageBox().text, "Cut it?");
  EXPECT_EQ(text, "1\r\n2\r\n3\r\n4");
}

// What the user sees: caption, the text in the white field, OK and Cancel.
TEST_F(NoteEditorWindowTest, WindowShowsTheNote) {
  platform::Framebuffer().Fill(0x00336699);
  std::vector<platform::Surface> frames;
  std::deque<testing::InputStep> steps;
  steps.push_back(std::function<void()>([] {}));
  for (const platform::Message& m : testing::KeyStrokeOf("Esc")) steps.push_back(m);
  testing::UseRecordedInput(std::move(steps), &frames);
  std::string text = "Sign for the bakery\r\nred letters, 40 mm";
  EXPECT_FALSE(EditNoteText(text, {"OK", "Cancel", "", "File note - at most 4 x 50 characters", ""}));
  ASSERT_FALSE(frames.empty());
  const platform::Surface& shot = frames.back();
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/note_editor.bmp");
  // The window stands centred; its memo field is white with dark text in it.
  int top = 0;
  while (top < shot.height && (shot.At(512, top) & platform::kPixelMask) == 0x00336699u) ++top;
  ASSERT_LT(top, shot.height);
  int dark = 0, white = 0;
  for (int y = top + 34; y < top + 70; ++y)
    for (int x = 512 - 210; x < 512 + 200; ++x) {
      const uint32_t p = shot.At(x, y) & platform::kPixelMask;
      if (p == 0) ++dark;
      if (p == 0x00FFFFFFu) ++white;
    }
  EXPECT_GT(dark, 100);
  EXPECT_GT(white, 5000);
  EXPECT_EQ(platform::Framebuffer().At(512, top + 50) & platform::kPixelMask, 0x00336699u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
