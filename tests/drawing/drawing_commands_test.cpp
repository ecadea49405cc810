// Opening and saving drawings: the recent-file list, save and save as, the
// exit check's save and the drawing named on the command line.
#include "drawing/drawing_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawing/drawing_file_fixture.h"
#include "drawing/left_selection.h"
#include "drawing/selection.h"
#include "exchange/startup_document.h"
#include "shell/exit_check.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"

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

// The user's selection for a test: `records` selected (cut out of their
// layer), parked by a module when `parked`; the state goes back at the end.
class SelectionState {
 public:
  SelectionState() : marks_(CurrentSelectionMarks()), active_(SelectionActive) {}
  ~SelectionState() {
    SelectionActive = active_;
    RestoreSelectionMarks(marks_);
  }
  static void Select(const testing::Records& records) {
    testing::PutRecords(kSelectionFileName, records);
    SelectionActive = 1;
    MarkSelectionUserRecords();
  }

 private:
  TSelectionMarks marks_;
  uint8_t active_;
};

const testing::Records kSquare = {Move(1, 1), Draw(5, 1), Draw(5, 5), Draw(1, 1)};
const testing::Records kLine = {Move(7, 7), Draw(9, 9)};

TEST_F(DrawingCommandsTest, SaveWritesAParkedSelectionWithItsLayerAndLeavesItParked) {
  const SelectionState guard;
  PutLayer(0, kSquare);
  SelectionState::Select(kLine);
  ASSERT_TRUE(ParkSelectionForModule());
  const std::string parked = ReadFile("VekArZw.TMP");
  ASSERT_EQ(parked, RecordBytes(kLine));
  Keys("job\r");
  ASSERT_TRUE(SaveDrawing(1));
  // The module runs on: the parked records stay where they are.
  EXPECT_EQ(ReadFile("VekArZw.TMP"), parked);
  EXPECT_TRUE(SelectionParked());
  EXPECT_EQ(Layer(0), RecordBytes(kSquare));
  // The file holds them after the layer's own.
  PutLayer(0, {});
  ASSERT_TRUE(LoadDrawing(Path("job.SLD")));
  EXPECT_EQ(Layer(0), RecordBytes(testing::Joined({kSquare, kLine})));
}

TEST_F(DrawingCommandsTest, ASaveWhoseSelectionCannotGoBackWritesNothing) {
  const SelectionState guard;
  PutLayer(0, kSquare);
  Keys("job\r");
  ASSERT_TRUE(SaveDrawing(1));
  const std::string old = ReadFile("job.SLD");
  const std::vector<std::string> recent = ReadRecentFiles();
  SetCurrentDrawingName(Path("job.SLD"));
  // Everything selected; the layer cannot take it back on the full disk.
  const testing::Records many(3000, Draw(2, 2));
  PutLayer(0, {});
  SelectionState::Select(testing::Joined({kSquare, many}));
  {
    testing::FileSizeLimit limit(1000);
    EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_FALSE(SaveDrawing(0)); }), 1u);
  }
  EXPECT_EQ(ReadFile("job.SLD"), old);
  EXPECT_EQ(CurrentDrawingName(), Path("job.SLD"));
  EXPECT_EQ(ReadRecentFiles(), recent);
  // The selection stays the user's, counted as the drawing's content.
  EXPECT_EQ(ReadFile(kSelectionFileName), RecordBytes(testing::Joined({kSquare, many})));
  EXPECT_TRUE(SelectionHoldsUserRecords());
  {
    testing::FileSizeLimit limit(1000);
    // The layers are empty, the drawing is not.
    EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_TRUE(DrawingHasContent()); }), 1u);
    // Nothing is cleared or replaced while it stands outside its layer: no
    // question comes.
    ClearKeyQueue();
    PushKey(13);
    const uint32_t shown = LastMessageBox().shownCount;
    EXPECT_EQ(ReadyToClearDrawing(TClearQuestion::kOpen, true), TClearAnswer::kCancel);
    EXPECT_EQ(LastMessageBox().shownCount, shown + 1);  // the write error only
    ClearKeyQueue();
  }
  EXPECT_EQ(ReadFile(kSelectionFileName), RecordBytes(testing::Joined({kSquare, many})));
}

// The route's question, and what its answers do: a close or Escape and a
// wanted save that did not happen cancel; the relief the route empties is
// asked about and saved with the drawing.
TEST_F(DrawingCommandsTest, TheQuestionBeforeAClearingCancelsOnEscapeAndOnAFailedSave) {
  const SelectionState guard;
  int reliefSaves = 0;
  bool reliefWritten = true;
  const std::function<bool()> keptHook = SaveReliefHook;
  SaveReliefHook = [&] {
    ++reliefSaves;
    return reliefWritten;
  };
  struct Case {
    const char* name;
    bool drawing, relief;
    TClearQuestion question;
    bool reliefGoes;
    const char* keys;
    bool reliefSaved;
    TClearAnswer want;
    uint32_t boxes;
  };
  const Case cases[] = {
      {"empty", false, false, TClearQuestion::kOpen, true, "", true, TClearAnswer::kNothing, 0},
      {"relief kept", false, true, TClearQuestion::kStartNew, false, "", true,
       TClearAnswer::kNothing, 0},
      {"escape", true, false, TClearQuestion::kStartNew, false, "\x1b", true,
       TClearAnswer::kCancel, 1},
      {"no", true, false, TClearQuestion::kStartNew, false, "N", true, TClearAnswer::kDiscard, 1},
      {"save as escaped", true, false, TClearQuestion::kStartNew, false, "Y\x1b", true,
       TClearAnswer::kCancel, 1},
      {"saved", true, false, TClearQuestion::kOpen, true, "Ya\r", true, TClearAnswer::kSaved, 1},
      {"relief only", false, true, TClearQuestion::kOpen, true, "\x1b", true,
       TClearAnswer::kCancel, 1},
      {"relief saved", true, true, TClearQuestion::kOpen, true, "Yb\r", true,
       TClearAnswer::kSaved, 1},
      {"relief not saved", false, true, TClearQuestion::kOpen, true, "Y", false,
       TClearAnswer::kCancel, 1},
      {"project", true, false, TClearQuestion::kProject, true, "", true, TClearAnswer::kNothing,
       0},
  };
  for (const Case& c : cases) {
    PutLayer(0, c.drawing ? kSquare : testing::Records{});
    WriteFile("RELAR0.TMR", c.relief ? std::string(200, 'r') : "");
    reliefWritten = c.reliefSaved;
    reliefSaves = 0;
    Keys(c.keys);
    const uint32_t shown = LastMessageBox().shownCount;
    EXPECT_EQ(ReadyToClearDrawing(c.question, c.reliefGoes), c.want) << c.name;
    EXPECT_EQ(LastMessageBox().shownCount - shown, c.boxes) << c.name;
    // The relief is saved only when Yes was answered over one.
    EXPECT_EQ(reliefSaves, c.relief && c.keys[0] == 'Y' ? 1 : 0) << c.name;
    // Nothing here clears anything.
    EXPECT_EQ(Layer(0), c.drawing ? RecordBytes(kSquare) : "") << c.name;
  }
  EXPECT_TRUE(Exists("a.SLD"));
  EXPECT_TRUE(Exists("b.SLD"));
  SaveReliefHook = keptHook;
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
