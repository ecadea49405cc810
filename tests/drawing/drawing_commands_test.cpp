// Opening and saving drawings: the recent-file list, save and save as, the
// exit check's save and the drawing named on the command line.
#include "drawing/drawing_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawing/drawing_file_fixture.h"
#include "exchange/startup_document.h"
#include "shell/exit_check.h"
#include "support/file_size_limit.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::RecordBytes;

class DrawingCommandsTest : public testing::DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    // The dialogs start in the program folder.
    uint8_t folder[256] = {};
    const std::string path = Path("");
    folder[0] = uint8_t(path.size());
    std::memcpy(folder + 1, path.data(), path.size());
    WriteSection(9, folder, sizeof folder);
  }
  // Keys for the dialogs a command opens, each after the previous was used.
  void Keys(const std::string& keys) {
    ClearKeyQueue();
    for (char c : keys) PushKey(uint8_t(c));
  }
};

TEST_F(DrawingCommandsTest, RecentListKeepsTenOpenableNamesMostRecentFirst) {
  for (int i = 0; i < 11; ++i) AddRecentFile("/d/f" + std::to_string(i) + ".SLD", false);
  std::vector<std::string> names = ReadRecentFiles();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], "/d/f10.SLD");
  EXPECT_EQ(names[9], "/d/f1.SLD");
  AddRecentFile("/d/f5.SLD", false);
  names = ReadRecentFiles();
  EXPECT_EQ(names[0], "/d/f5.SLD");
  EXPECT_EQ(std::count(names.begin(), names.end(), "/d/f5.SLD"), 1);
  EXPECT_EQ(names.size(), 10u);
  // A lower-case extension, another kind or a missing file with the check
  // are not listed.
  for (const char* n : {"/d/low.sld", "/d/x.DXF"}) AddRecentFile(n, false);
  AddRecentFile(Path("gone.LG1"), true);
  EXPECT_EQ(ReadRecentFiles()[0], "/d/f5.SLD");
  EXPECT_TRUE(IsDrawingName("/d/a.SLD"));
  EXPECT_FALSE(IsDrawingName("/d/a.sld"));
  EXPECT_FALSE(IsDrawingName("a.LG1"));
}

TEST_F(DrawingCommandsTest, SaveAsWritesTheFileAndMakesItCurrent) {
  EXPECT_FALSE(SaveDrawing(1));  // an empty drawing is never saved
  PutLayer(0, {Move(1, 1), Draw(5, 5)});
  Keys("job\r");
  ASSERT_TRUE(SaveDrawing(1));
  EXPECT_TRUE(Exists("job.SLD"));
  EXPECT_EQ(CurrentDrawingName(), Path("job.SLD"));
  EXPECT_EQ(ReadRecentFiles().at(0), Path("job.SLD"));
  // Save under the current name asks nothing.
  PutLayer(0, {Move(1, 1), Draw(6, 6)});
  ClearKeyQueue();
  ASSERT_TRUE(SaveDrawing(0));
  PutLayer(0, {});
  ASSERT_TRUE(LoadDrawing(Path("job.SLD")));
  EXPECT_EQ(Layer(0), RecordBytes({Move(1, 1), Draw(6, 6)}));

  // A save that cannot complete keeps the old file and the old name.
  const std::string old = ReadFile("job.SLD");
  PutLayer(0, testing::Records(3000, Draw(2, 2)));
  {
    testing::FileSizeLimit limit(old.size() + 10);
    EXPECT_FALSE(Answering([] { return SaveDrawing(0); }));
  }
  EXPECT_EQ(CurrentDrawingName(), Path("job.SLD"));
  EXPECT_EQ(ReadFile("job.SLD"), old);
}

TEST_F(DrawingCommandsTest, ExitCheckSavesBeforeItClears) {
  // Only a relief: a new drawing asks nothing and keeps it.
  WriteFile("RELAR0.TMR", std::string(200, 'r'));
  const uint32_t shown = LastMessageBox().shownCount;
  EXPECT_EQ(ExitCheck(0, 0), 2);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  EXPECT_EQ(ReadFile("RELAR0.TMR").size(), 200u);

  // Yes (save): the save as writes the file, then the drawing goes.
  PutLayer(0, {Move(1, 1), Draw(5, 5)});
  Keys("Yjob\r");
  EXPECT_EQ(ExitCheck(0, 2), 1);
  EXPECT_TRUE(Exists("job.SLD"));
  EXPECT_EQ(Layer(0), "");
  EXPECT_EQ(ReadFile("RELAR0.TMR").size(), 200u);

  // A save as that is cancelled clears nothing and counts as a cancel.
  PutLayer(0, {Move(1, 1), Draw(5, 5)});
  Keys("Y");
  EXPECT_EQ(ExitCheck(0, 2), 0);
  EXPECT_EQ(Layer(0).size(), 26u);
  // Escape on the yes/no question is a cancel, not a No: nothing goes.
  Keys("\x1b");
  EXPECT_EQ(ExitCheck(0, 2), 0);
  EXPECT_EQ(Layer(0).size(), 26u);
  // No (discard) clears without saving.
  Keys("N");
  EXPECT_EQ(ExitCheck(0, 2), 2);
  EXPECT_EQ(Layer(0), "");
}

TEST_F(DrawingCommandsTest, StartupDocumentOpensAnyCaseOfTheKnownExtensions) {
  PutLayer(0, {Move(1, 1), Draw(5, 5)});
  Keys("job\r");
  ASSERT_TRUE(SaveDrawing(1));
  PutLayer(0, {});
  std::rename(Path("job.SLD").c_str(), Path("low.sld").c_str());
  OpenStartupDocument({Path("low.sld")});
  EXPECT_EQ(Layer(0), RecordBytes({Move(1, 1), Draw(5, 5)}));
  EXPECT_EQ(CurrentDrawingName(), Path("low.sld"));

  testing::PutRecords("pts.TMP", {Move(3, 3), Draw(4, 4)});
  std::rename(Path("pts.TMP").c_str(), Path("pts.LG1").c_str());
  ClearKeyQueue();
  PushKey('N');  // the question whether to save the drawing open now
  OpenStartupDocument({Path("pts.LG1")});
  EXPECT_EQ(Layer(0), RecordBytes({Move(3, 3), Draw(4, 4)}));
  // Other extensions and missing files are ignored.
  OpenStartupDocument({Path("pts.DXF")});
  OpenStartupDocument({Path("none.SLD")});
  OpenStartupDocument({});
  EXPECT_EQ(Layer(0), RecordBytes({Move(3, 3), Draw(4, 4)}));
}

TEST_F(DrawingCommandsTest, FileNoteEditsTheHeaderOrLeavesItExactly) {
  const auto note = [](int i) {
    return std::string(reinterpret_cast<const char*>(&SignHeader.Notes[i][1]), SignHeader.Notes[i][0]);
  };
  SignHeader.Notes[1][0] = 2;
  std::memcpy(&SignHeader.Notes[1][1], "ab", 2);
  const TDrawingHeaderRec before = SignHeader;
  const auto feed = [](const std::string& first, const std::string& key, const std::string& second,
                       const std::string& last) {
    std::deque<platform::Message> f;
    testing::AppendTyped(f, first);
    for (const auto& m : testing::KeyStrokeOf(key)) f.push_back(m);
    testing::AppendTyped(f, second);
    for (const auto& m : testing::KeyStrokeOf(last)) f.push_back(m);
    testing::UseFieldFeed(std::move(f));
  };
  feed("Q", "Enter", "Z", "Esc");  // typed, then cancelled
  EditFileNote();
  EXPECT_EQ(std::memcmp(&SignHeader, &before, sizeof before), 0);

  feed("X", "Enter", "Y", "F1");  // line 1 "X", line 2 "abY", OK
  EditFileNote();
  EXPECT_EQ(note(0), "X");
  EXPECT_EQ(note(1), "abY");
  TDrawingHeaderRec stored;
  const std::string sign = ReadFile("ZS01.TMP");
  std::memcpy(&stored, sign.data(), sizeof stored);
  EXPECT_EQ(std::memcmp(stored.Notes, SignHeader.Notes, sizeof stored.Notes), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
