/*
 * Covers the text editor at three levels: searching and editing on the bare state, loading, saving
 * and PDF output on files in a temporary folder, and the whole editor run in a headless window
 * from a prepared queue of messages. The window tests judge mainly by the file left on disk, so
 * their feeds must also close the editor and answer the save question after an edit. Lines end in
 * LF in memory and in CR LF once saved, which also shows whether a file was written at all.
 */
#include "ui/text_editor.h"

#include <gtest/gtest.h>

#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/clipboard.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "ui/text_file_editing.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(TextEditorFind, WithAndWithoutMatchCase) {
  EXPECT_EQ(FindTextPos("xABCx", "abc", 0, false), 1);
  EXPECT_EQ(FindTextPos("xABCx", "abc", 0, true), -1);
  EXPECT_EQ(FindTextPos("xABCx", "ABC", 2, true), -1);
  EXPECT_EQ(FindTextPos("\xC4rger \xE4rger", "\xE4rger", 0, false), 0);  // Windows case rules
  EXPECT_EQ(FindTextPos("", "a", 0, false), -1);
  EXPECT_EQ(FindTextPos("abc", "", 0, false), -1);
  EXPECT_EQ(FindTextPos("abc", "c", 3, false), -1);
  EXPECT_EQ(FindTextPos("abc", "cd", 0, false), -1);  // runs past the end

  TTextEditorState s("xABCx abc");
  // Offset 7 lies behind the start of both matches, 1 and 6, so a search from the caret would find
  // nothing.
  s.MoveCaret(7, false);  // the caret alone does not move the search start
  ASSERT_TRUE(s.Find("abc", false));
  EXPECT_EQ(s.SelStart(), 1);
  EXPECT_EQ(s.SelLength(), 3);
  ASSERT_TRUE(s.Find("abc", false));  // on behind the selection
  EXPECT_EQ(s.SelStart(), 6);
  EXPECT_FALSE(s.Find("abc", false));
  EXPECT_EQ(s.SelStart(), 6);  // no match changes nothing
}

TEST(TextEditorReplace, ReplaceAllDoesNotSearchItsReplacementsAgain) {
  TTextEditorState s("aaa");
  // The search goes on behind each inserted text, so three matches give six letters. Searching the
  // inserted text too would find another "a" every time and not end.
  EXPECT_EQ(s.ReplaceAll("a", "aa", true), 3);
  EXPECT_EQ(s.Text(), "aaaaaa");
  EXPECT_TRUE(s.Modified());
  // Replace skips a selected match and selects what it put in.
  TTextEditorState r("one two one two");
  r.Select(0, 3);
  ASSERT_TRUE(r.Replace("one", "1", false));
  EXPECT_EQ(r.Text(), "one two 1 two");
  EXPECT_EQ(r.SelStart(), 8);
  EXPECT_EQ(r.SelLength(), 1);
  // One Undo takes back the whole replacement, the removed "one" and the inserted "1" together.
  r.Undo();
  EXPECT_EQ(r.Text(), "one two one two");
}

TEST(TextEditorState, EditingKeysUndoAndClipboard) {
  // Emptied first so that the text pasted below can only come from Cut.
  platform::ClearClipboard();
  TTextEditorState s("line one\nline two");
  s.MoveCaret(s.OffsetAt(1, 4), false);
  s.MoveCaret(s.OffsetAt(1, 8), true);  // " two" selected
  EXPECT_EQ(s.SelectedText(), " two");
  s.Cut();
  EXPECT_EQ(s.Text(), "line one\nline");
  s.MoveCaret(4, false);
  s.Paste();
  EXPECT_EQ(s.Text(), "line two one\nline");
  // Paste leaves the caret behind " two", at offset 8. Backspace takes the "o" before it and
  // DeleteForward the blank after it, which joins "tw" and "one".
  s.Backspace();
  s.DeleteForward();
  EXPECT_EQ(s.Text(), "line twone\nline");
  EXPECT_EQ(s.LineCount(), 2);
  EXPECT_EQ(s.LineOf(14), 1);
  s.Undo();
  s.Undo();
  s.Undo();
  EXPECT_EQ(s.Text(), "line one\nline");
}

class TextEditorFiles : public testing::TempProgramFolder {};

TEST_F(TextEditorFiles, LinesAreReadAnyWayAndWrittenWithCrLf) {
  WriteFile("in.txt", "a\r\nb\nc\rd\r\n");
  TTextEditorState s;
  ASSERT_TRUE(s.Load(Path("in.txt")));
  // The final line end does not make an empty fifth line. SaveTo puts a line end after the last
  // line again, so the file ends in CR LF.
  EXPECT_EQ(s.Text(), "a\nb\nc\nd");
  ASSERT_TRUE(s.SaveTo(Path("out.txt")));
  EXPECT_EQ(ReadFile("out.txt"), "a\r\nb\r\nc\r\nd\r\n");
  EXPECT_FALSE(s.Load(Path("missing.txt")));
  // A failed Load must leave the text that was there before.
  EXPECT_EQ(s.Text(), "a\nb\nc\nd");
  EXPECT_FALSE(s.SaveTo(Path("no/such/folder/x.txt")));
}

TEST_F(TextEditorFiles, SaveAsAddsTheDefaultExtension) {
  EXPECT_EQ(SaveAsName("/tmp/bericht", nullptr), "/tmp/bericht.txt");
  EXPECT_EQ(SaveAsName("/tmp/bericht", ".log"), "/tmp/bericht.log");
  EXPECT_EQ(SaveAsName("/tmp/bericht.doc", nullptr), "/tmp/bericht.doc");
  // The dot in the folder name does not count as an extension; only the last part of the path is
  // looked at.
  EXPECT_EQ(SaveAsName("/tmp.d/bericht", nullptr), "/tmp.d/bericht.txt");
}

TEST_F(TextEditorFiles, PdfHoldsEveryPage) {
  std::string text;
  for (int i = 0; i < 130; ++i) text += "line (" + std::to_string(i) + ")\n";
  ASSERT_TRUE(WriteTextPdf(Path("out.pdf"), "Title", text));
  const std::string pdf = ReadFile("out.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
  // The 130 lines need three pages, and the last line, number 129, must be among them. Its
  // parentheses carry backslashes because bare ones delimit a PDF string.
  EXPECT_NE(pdf.find("/Count 3"), std::string::npos);
  EXPECT_NE(pdf.find("(line \\(129\\)) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

class TextEditorWindow : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    WriteFile("list.txt", "alpha\nbeta\n");  // saving would make the line ends CR LF
  }
  // Runs the editor on list.txt until the feed closes it. The feed therefore has to end with Esc,
  // followed by Y or N if the text was changed.
  void Run(std::deque<platform::Message> feed) {
    testing::UseFieldFeed(std::move(feed));
    TTextEditorParamRec p;
    // The parameter record only points at these characters, so the string must live until
    // RunTextEditor returns.
    const std::string name = Path("list.txt");
    p.FileName = name.c_str();
    RunTextEditor(p);
    testing::SettleInput();
  }
  static std::deque<platform::Message> Keys(std::initializer_list<const char*> names) {
    std::deque<platform::Message> out;
    for (const char* n : names)
      for (const platform::Message& m : testing::KeyStrokeOf(n)) out.push_back(m);
    return out;
  }
};

TEST_F(TextEditorWindow, ClosingWithoutEditsWritesNothing) {
  // The counter is compared with its value before the run, since earlier message boxes may have
  // raised it already.
  const uint32_t boxes = LastMessageBox().shownCount;
  Run(Keys({"Down", "End", "Esc"}));
  EXPECT_EQ(ReadFile("list.txt"), "alpha\nbeta\n");
  EXPECT_EQ(LastMessageBox().shownCount, boxes);
}

TEST_F(TextEditorWindow, AnEditIsSavedOnYesAndDroppedOnNo) {
  std::deque<platform::Message> feed = Keys({"End"});
  testing::AppendTyped(feed, "!");
  for (const auto& m : Keys({"Esc", "N"})) feed.push_back(m);
  Run(feed);
  EXPECT_EQ(ReadFile("list.txt"), "alpha\nbeta\n");
  feed = Keys({"End"});
  testing::AppendTyped(feed, "!");
  // Down goes from column 6 of "alpha!" to the end of the shorter "beta", so Backspace removes its
  // "a" and leaves "bet".
  for (const auto& m : Keys({"Down", "Backspace", "Esc", "Y"})) feed.push_back(m);
  Run(feed);
  EXPECT_EQ(ReadFile("list.txt"), "alpha!\r\nbet\r\n");
}

TEST_F(TextEditorWindow, FindSelectsTheMatchForTyping) {
  std::deque<platform::Message> feed;
  // The literal is split because B and E are hex digits and would otherwise be read as part of the
  // \x06 escape. The capitals find "beta", so the panel starts without matching case.
  testing::AppendTyped(feed, "\x06" "BETA");  // Ctrl+F, then the search text
  for (const auto& m : Keys({"Enter"})) feed.push_back(m);
  testing::AppendTyped(feed, "X");  // the match is selected: typing replaces it
  // Escape closes the panel, the second one the editor.
  for (const auto& m : Keys({"Esc", "Esc", "Y"})) feed.push_back(m);
  Run(feed);
  EXPECT_EQ(ReadFile("list.txt"), "alpha\r\nX\r\n");
}

TEST_F(TextEditorWindow, ShiftWithACursorKeySelects) {
  std::deque<platform::Message> feed = Keys({"Down"});
  // Shift goes down and up as separate messages around End, so that it is still held when End
  // moves the caret from the start of "beta" to its end.
  feed.push_back(testing::KeyDown(platform::kVkShift, 42));
  for (const auto& m : Keys({"End"})) feed.push_back(m);
  feed.push_back(platform::Message{MainWindow, platform::kMsgKeyUp, platform::kVkShift,
                                   intptr_t(1u | (42u << 16)), 0});
  testing::AppendTyped(feed, "X");  // replaces the selected "beta"
  for (const auto& m : Keys({"Esc", "Y"})) feed.push_back(m);
  Run(feed);
  EXPECT_EQ(ReadFile("list.txt"), "alpha\r\nX\r\n");
}

TEST_F(TextEditorWindow, ProgramListsAreMadeWhenMissingAndTheFolderIsRemembered) {
  LoadSettings();
  // The section holds a length byte followed by the characters, here 3 and "abc". A cancelled
  // dialog must leave it alone, while opening list 2 sets the length to 0.
  uint8_t folder[256] = {3, 'a', 'b', 'c'};
  WriteSection(11, folder, sizeof folder);
  testing::UseFieldFeed(Keys({"Esc"}));  // the file dialog is cancelled
  EditProgramList(0);
  testing::SettleInput();
  ReadSection(11, folder, sizeof folder);
  EXPECT_EQ(folder[0], 3);
  testing::UseFieldFeed(Keys({"Esc"}));  // closes the editor
  EditProgramList(2);
  testing::SettleInput();
  EXPECT_TRUE(Exists("LAYERINH.TXT"));
  EXPECT_EQ(ReadFile("LAYERINH.TXT"), "");
  ReadSection(11, folder, sizeof folder);
  EXPECT_EQ(folder[0], 0);
  PendingErrorCode = 0;
}

TEST_F(TextEditorWindow, PlacementFollowsTheDrawingArea) {
  ScreenRight = 700;
  ScreenTop = 40;
  ScreenBottom = 560;
  TEditorTexts texts;
  TTextEditorParamRec p = BuildEditorParams("x.txt", 75, 0, texts);
  // 75 percent of the 800 pixel window is 600, and the editor is set against ScreenRight: 700 -
  // 600 gives Left 100.
  EXPECT_EQ(p.Width, 600);
  EXPECT_EQ(p.Left, 100);
  EXPECT_EQ(p.Top, 44);
  EXPECT_EQ(p.Height, 560 + 20 - 44);
  p = BuildEditorParams("x.txt", 100, 10, texts);
  // At 100 percent the width is 800 and 700 - 800 would be negative, so Left stops at 0. The 10
  // now sets the height, where 0 let it reach down past ScreenBottom.
  EXPECT_EQ(p.Left, 0);
  EXPECT_EQ(p.Height, 160);
  EXPECT_STREQ(p.FileName, "x.txt");
  EXPECT_EQ(p.FontSize, -12);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
