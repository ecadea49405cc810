#include "drawing/left_selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "drawing/selection_parking.h"
#include "foundation/held_aside.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "geometry/line_patterns.h"
#include "geometry/record_lists.h"
#include "platform/window.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::RecordBytes;

// The user's drawing before it was selected, what the layer held besides,
// and a module's own pick (an object's outline).
const std::string kUsers =
    RecordBytes({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 0), Move(20, 0), Draw(30, 0)});
const std::string kLayerRest = RecordBytes({Move(50, 50), Draw(60, 60)});
const std::string kModulePick = RecordBytes(testing::Square(5, 5, 6, 6));

class LeftSelectionTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, testing::MakeTextFile({{8, "Error writing the file (disk full?)!"},
                                                    {10171, "Left behind"},
                                                    {10172, "is back in layer"},
                                                    {10173, "could not go back"}},
                                                   10200));
    OpenTextFile();
    ASSERT_TRUE(TextFileVar.IsOpen());
    SilentMode = 0;
    HighestLayer = 2;
    CurrentLayer = 1;
    SelectionActive = 0;
    for (int16_t i = 0; i <= HighestLayer; ++i) WriteFile(LayerFileNameBare(i), "");
    WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
    WriteFile(kSelectionFileName, "");
    WriteFile(kIntermediateFile, "");
    ClearKeyQueue();
  }
  void TearDown() override {
    ClearKeyQueue();
    CloseTextFile();
    SelectionActive = 0;
    HighestLayer = 0;
    CurrentLayer = 0;
    TempProgramFolder::TearDown();
  }

  // Runs the start's recovery with Enter keys waiting for its boxes; how
  // many boxes it showed is kept.
  LeftSelection Recover() {
    const uint32_t before = LastMessageBox().shownCount;
    ClearKeyQueue();
    for (int i = 0; i < 3; ++i) PushKey(13);
    const LeftSelection result = RecoverLeftSelection();
    ClearKeyQueue();
    shown_ = LastMessageBox().shownCount - before;
    return result;
  }
  uint32_t shown_ = 0;

  // A kill: only the disk reaches the next start, whose current layer is 0.
  void Kill() {
    const std::string record =
        FileExists(kHeldAsideRecordName) ? ReadFile(kHeldAsideRecordName) : std::string();
    ForgetHeldAside();
    if (!record.empty()) WriteFile(kHeldAsideRecordName, record);
    SelectionActive = 0;
    RestoreSelectionMarks({});
    CurrentLayer = 0;
  }
};

// The mark a marking routine leaves: the selection file's first `bytes`
// bytes (all of them with -1) are the user's, of the layer.
void MarkSelectionAsUsers(int16_t layer, int64_t bytes = -1) {
  TSelectionMark mark;
  ASSERT_TRUE(StampLeadingBytes(SelectionFilePath(), bytes, mark.Selection));
  mark.Layer = layer;
  ASSERT_TRUE(WriteSelectionMark(mark));
}

// Where the program ended, what the selection file, the intermediate and the
// mark held then, and which records are the user's selection.
TEST_F(LeftSelectionTest, TheStartGivesTheUsersSelectionBackFromWhereverItWasLeft) {
  struct Case {
    const char* where;
    const char* mark;  // nullptr: none
    bool marked;       // the selection file carries the user's mark
    std::string selection, intermediate;
    std::string users;  // what must go back to the layer
  };
  const std::string torn = kUsers.substr(0, 13 * 2 + 5);
  const Case cases[] = {
      {"anything selected, no module", nullptr, true, kUsers, "", kUsers},
      {"a command's scratch in the selection file", nullptr, false, kUsers, "", ""},
      {"scratch left in the intermediate by a command", nullptr, true, kUsers, kModulePick, kUsers},
      {"only scratch in the intermediate", nullptr, false, "", kModulePick, ""},
      {"inside a module, its own pick selected", "M", false, kModulePick, kUsers, kUsers},
      {"inside a module entered without a selection", "M", false, kModulePick, "", ""},
      {"parking, the intermediate torn", "P", true, kUsers, torn, kUsers},
      {"parking, the selection already dropped", "P", false, "", kUsers, kUsers},
      {"taking back, the selection torn", "U", false, torn, kUsers, kUsers},
      {"taking back, the intermediate already emptied", "U", true, kUsers, "", kUsers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
    WriteFile(kSelectionFileName, c.selection);
    WriteFile(kIntermediateFile, c.intermediate);
    if (c.mark) WriteFile(kParkMarkFileName, c.mark);
    RemoveSelectionMark();
    if (c.marked) MarkSelectionAsUsers(CurrentLayer);
    SelectionActive = 0;
    const LeftSelection result = Recover();
    EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest + c.users);
    EXPECT_EQ(ReadFile(kSelectionFileName), "");
    EXPECT_EQ(SelectionActive, 0);
    EXPECT_FALSE(FileExists(kParkMarkFileName));
    EXPECT_FALSE(FileExists(kSelectionMarkFileName));
    if (c.users.empty()) {
      EXPECT_EQ(result, LeftSelection::None);
      EXPECT_EQ(shown_, 0u);
    } else {
      EXPECT_EQ(result, LeftSelection::GivenBack);
      EXPECT_EQ(shown_, 1u);
      EXPECT_EQ(LastMessageBox().text, "Left behind\r\nis back in layer 1.");
    }
    // A command's scratch stays what it was; a parked selection has gone.
    EXPECT_EQ(ReadFile(kIntermediateFile), c.mark ? "" : c.intermediate);
  }
}

TEST_F(LeftSelectionTest, ASelectionTheLayerCannotTakeStaysSelectedWholeAndTheUserIsTold) {
  for (const char* mark : {static_cast<const char*>(nullptr), "M"}) {
    SCOPED_TRACE(mark ? "parked by a module" : "in the selection file");
    WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
    WriteFile(kSelectionFileName, mark ? kModulePick : kUsers);
    WriteFile(kIntermediateFile, mark ? kUsers : "");
    if (mark) WriteFile(kParkMarkFileName, mark);
    RemoveSelectionMark();
    if (!mark) MarkSelectionAsUsers(CurrentLayer);
    SelectionActive = 0;
    LeftSelection result{};
    {
      // The layer takes two records more than it holds.
      const testing::FileSizeLimit full(kLayerRest.size() + 2 * 13);
      result = Recover();
    }
    EXPECT_EQ(result, LeftSelection::KeptSelected);
    EXPECT_EQ(SelectionActive, 1);
    EXPECT_EQ(ReadFile(kSelectionFileName), kUsers);
    EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest);
    // Text 8, then the start's own message.
    EXPECT_EQ(shown_, 2u);
    EXPECT_EQ(LastMessageBox().text.rfind("Left behind\r\ncould not go back", 0), 0u);
  }
}

// An end inside a step of the selection: the mark on disk says which step
// and how far, and the start leaves every contour once, in its layer.
TEST_F(LeftSelectionTest, TheStartSettlesTheMarkedStepAnEndCameInside) {
  const std::string layerFile = LayerFileNameBare(CurrentLayer);
  const int64_t rest = int64_t(kLayerRest.size()), users = int64_t(kUsers.size());
  struct Case {
    const char* where;
    std::string layer, selection;
    std::function<void(TSelectionMark&)> step;  // what the mark says beyond the selection
    std::string layerAfter;
    std::string other = "", otherAfter = "";  // layer 0 (not the selection's) before, after
  };
  const auto cut = [&](TSelectionMark& m) {
    m.CutSource = WorkFolder + layerFile;
    m.CutBefore = rest + users;
    m.CutAfter = rest;
  };
  const auto append = [&](TSelectionMark& m) {
    m.AppendTarget = WorkFolder + layerFile;
    m.AppendFrom = rest;
  };
  // What a command built from the selection to replace it: a vertex more.
  const std::string result = RecordBytes(
      {Move(0, 0), Draw(5, -1), Draw(10, 0), Draw(10, 10), Draw(0, 0), Move(20, 0), Draw(30, 0)});
  const auto replace = [&](TSelectionMark& m) {
    append(m);
    m.Replacement = StampOfBytes(result.data(), result.size());
  };
  const auto none = [](TSelectionMark&) {};
  // A copy of the selection appended to another layer, the selection kept.
  const std::string otherFile = LayerFileNameBare(0);
  const auto copyToOther = [&](TSelectionMark& m) {
    m.AppendTarget = WorkFolder + otherFile;
    m.AppendFrom = int64_t(kModulePick.size());
  };
  const Case cases[] = {
      {"a pick, ended before its source was cut", kLayerRest + kUsers, kUsers, cut, kLayerRest + kUsers},
      {"a pick, ended after its source was cut", kLayerRest, kUsers, cut, kLayerRest + kUsers},
      {"a give-back torn inside its append", kLayerRest + kUsers.substr(0, 13 * 2), kUsers, append,
       kLayerRest + kUsers},
      {"a give-back ended before the selection was dropped", kLayerRest + kUsers, kUsers, append,
       kLayerRest + kUsers},
      {"a give-back's note, the layer grown since by other records", kLayerRest + kModulePick,
       kUsers, append, kLayerRest + kModulePick + kUsers},
      {"records behind the marked ones", kLayerRest, kUsers + kModulePick, none,
       kLayerRest + kUsers},
      {"a replacement ended before its append", kLayerRest, kUsers, replace, kLayerRest + kUsers},
      {"a replacement torn inside its append", kLayerRest + result.substr(0, 13 * 3 + 5), kUsers,
       replace, kLayerRest + kUsers},
      {"a replacement ended before the selection was dropped", kLayerRest + result, kUsers,
       replace, kLayerRest + result},
      {"a copy into another layer torn inside its append", kLayerRest, kUsers, copyToOther,
       kLayerRest + kUsers, kModulePick + kUsers.substr(0, 13 * 2 + 4), kModulePick},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    WriteFile(layerFile, c.layer);
    WriteFile(otherFile, c.other);
    WriteFile(kSelectionFileName, c.selection);
    TSelectionMark mark;
    ASSERT_TRUE(StampLeadingBytes(SelectionFilePath(), users, mark.Selection));
    mark.Layer = CurrentLayer;
    c.step(mark);
    ASSERT_TRUE(WriteSelectionMark(mark));
    SelectionActive = 0;
    Recover();
    EXPECT_EQ(ReadFile(layerFile), c.layerAfter);
    EXPECT_EQ(ReadFile(otherFile), c.otherAfter);
    EXPECT_EQ(ReadFile(kSelectionFileName), "");
    EXPECT_FALSE(FileExists(kSelectionMarkFileName));
  }
}

// The session's half of a replacement: the step stands in the mark on disk
// while the result is appended, and goes with the selection once it stands
// whole; a short write leaves the selection and its mark as they were.
TEST_F(LeftSelectionTest, AReplacementStandsInTheMarkWhileItsResultIsAppended) {
  std::string layer;
  LayerFileName(CurrentLayer, layer);
  const std::string result = RecordBytes({Move(1, 1), Draw(2, 2)});
  const TBytesStamp stamp = StampOfBytes(result.data(), result.size());
  WriteFile(kSelectionFileName, kUsers);
  MarkSelectionAsUsers(CurrentLayer);
  TSelectionMark before;
  ASSERT_TRUE(ReadSelectionMark(before));
  const auto appendIf = [&](bool whole) {
    return [&, whole] {
      TSelectionMark step;
      EXPECT_TRUE(ReadSelectionMark(step));
      EXPECT_EQ(step.AppendTarget, layer);
      EXPECT_EQ(step.AppendFrom, int64_t(kLayerRest.size()));
      EXPECT_EQ(step.Replacement, stamp);
      if (whole) WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest + result);
      return whole;
    };
  };
  EXPECT_FALSE(ReplaceSelectionBy(layer, stamp, appendIf(false)));
  EXPECT_EQ(ReadFile(kSelectionFileName), kUsers);
  TSelectionMark after;
  ASSERT_TRUE(ReadSelectionMark(after));
  EXPECT_EQ(SelectionMarkText(after), SelectionMarkText(before));

  EXPECT_TRUE(ReplaceSelectionBy(layer, stamp, appendIf(true)));
  EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest + result);
  EXPECT_EQ(ReadFile(kSelectionFileName), "");
  EXPECT_FALSE(FileExists(kSelectionMarkFileName));
}

// A transform replaces the user's selection by a copy beside it and notes
// the copy's bytes in the mark first: the start gives back the selection
// whether the end came before the rename or after it. Bytes of the marked
// size written over it without a note are no longer the user's: scratch.
TEST_F(LeftSelectionTest, ATransformedSelectionIsStillTheUsersAndOtherBytesAreScratch) {
  std::string moved = kUsers;
  moved[5] = char(moved[5] ^ 1);  // a coordinate of the first record changed
  const std::string beside = WorkFolder + "VekAR1.NEW";
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "after the rename" : "before the rename");
    WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
    WriteFile(kSelectionFileName, kUsers);
    MarkSelectionAsUsers(CurrentLayer);
    WriteFile("VekAR1.NEW", moved);
    ASSERT_TRUE(NoteSelectionRewrite(beside));
    if (renamed) RenameWorkFile(beside, SelectionFilePath());
    SelectionActive = 0;
    EXPECT_EQ(Recover(), LeftSelection::GivenBack);
    EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest + (renamed ? moved : kUsers));
    DeleteFileIfExists(beside);
  }

  WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
  WriteFile(kSelectionFileName, kUsers);
  MarkSelectionAsUsers(CurrentLayer);
  WriteFile(kSelectionFileName, moved);
  SelectionActive = 0;
  EXPECT_EQ(Recover(), LeftSelection::None);
  EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest);
  EXPECT_EQ(ReadFile(kSelectionFileName), "");

  WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
  WriteFile(kSelectionFileName, kUsers);
  MarkSelectionAsUsers(CurrentLayer);
  WriteFile(kSelectionFileName, kModulePick);
  SelectionActive = 0;
  EXPECT_EQ(Recover(), LeftSelection::None);
  EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest);
  EXPECT_EQ(ReadFile(kSelectionFileName), "");
}

TEST_F(LeftSelectionTest, TheSelectionGoesBackToItsOwnLayerAndAParkedOneBesideItToo) {
  // Selected in layer 2 while layer 1 is current at the start.
  WriteFile(kSelectionFileName, kUsers);
  MarkSelectionAsUsers(2);
  SelectionActive = 0;
  EXPECT_EQ(Recover(), LeftSelection::GivenBack);
  EXPECT_EQ(ReadFile(LayerFileNameBare(2)), kUsers);
  EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest);
  EXPECT_EQ(LastMessageBox().text, "Left behind\r\nis back in layer 2.");

  // A selection made in layer 2 while a selection of layer 0 waited parked
  // (a module's exit could not take it back): both go back, each to its layer.
  WriteFile(LayerFileNameBare(2), "");
  WriteFile(kSelectionFileName, kUsers);
  MarkSelectionAsUsers(2);
  WriteFile(kIntermediateFile, kModulePick);
  WriteFile(kParkMarkFileName, "M0");
  SelectionActive = 0;
  EXPECT_EQ(Recover(), LeftSelection::GivenBack);
  EXPECT_EQ(ReadFile(LayerFileNameBare(2)), kUsers);
  EXPECT_EQ(ReadFile(LayerFileNameBare(0)), kModulePick);
  EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest);
  EXPECT_EQ(ReadFile(kSelectionFileName), "");
  EXPECT_EQ(ReadFile(kIntermediateFile), "");
  EXPECT_FALSE(FileExists(kParkMarkFileName));
}

// A command that gives the user's selection new bytes replaces it so that
// its mark follows them: an end right after the write, before the command
// closes, finds the new selection the user's, and the start gives it back
// whole to its layer (written in place, it was taken for scratch and lost).
TEST_F(LeftSelectionTest, ASelectionACommandRewroteGoesBackWholeAfterAnEndRightAfterTheWrite) {
  TLinePatternRec dashes{};
  dashes.Count = 2;
  dashes.Dashes[0] = 2;
  dashes.Dashes[1] = -2;
  dashes.Total = 4;
  struct Case {
    const char* what;
    testing::Records selection;
    std::function<void()> run;
    testing::Records after;
  };
  const Case cases[] = {
      // Dashes of 2 and gaps of 2 along 9 units: the last dash cut short.
      {"a line pattern",
       {Move(0, 0), Draw(9, 0)},
       [&] { EXPECT_TRUE(ApplyLinePatternToFile(kSelectionFileName, kSelectionFileName, dashes, 0)); },
       {Move(0, 0), Draw(2, 0), Move(4, 0), Draw(6, 0), Move(8, 0), Draw(9, 0)}},
      // The dot at 1 lies within 2 of the one at 0.
      {"the dots thinned",
       {Move(0, 0), Draw(0, 0), Move(1, 0), Draw(1, 0), Move(5, 0), Draw(5, 0)},
       [] { ThinDots(2.0f); },
       {Move(0, 0), Draw(0, 0), Move(5, 0), Draw(5, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
    WriteFile(kSelectionFileName, RecordBytes(c.selection));
    RemoveSelectionMark();
    SelectionActive = 1;
    MarkSelectionUserRecords();
    c.run();
    EXPECT_EQ(ReadFile(kSelectionFileName), RecordBytes(c.after));
    // The end: nothing the session held in memory reaches the start.
    SelectionActive = 0;
    RestoreSelectionMarks({});
    EXPECT_EQ(Recover(), LeftSelection::GivenBack);
    EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest + RecordBytes(c.after));
    EXPECT_EQ(ReadFile(kSelectionFileName), "");
  }
}

// A routine handed the selection file may change it by any file call (a
// truncating write, a rename of its result over it, an erase) with no step
// recorded. Whatever the call, the user's bytes are kept first: an end
// before the command marks the new selection finds it given back as it was
// before the command; an append behind the user's bytes needs no copy; a
// command that marks its result leaves that result the user's.
TEST_F(LeftSelectionTest, AnUnrecordedChangeOfTheUsersSelectionIsUndoneByTheNextStart) {
  const testing::Records result = {Move(100, 100), Draw(110, 100)};
  const std::string kept = WorkFolder + kSelectionKeptFileName;
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"rewritten in place", [&] { SaveRecordList(SelectionFilePath(), result); }},
      {"a result renamed over it",
       [&] {
         SaveRecordList(WorkFolder + "VekAR9.TMP", result);
         RenameWorkFile(WorkFolder + "VekAR9.TMP", SelectionFilePath());
       }},
      {"erased", [] { DeleteFileIfExists(SelectionFilePath()); }},
      {"cut short", [] { TruncateBytes(SelectionFilePath(), 3 * int64_t(sizeof(TElementRec))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
    WriteFile(kSelectionFileName, kUsers);
    RemoveSelectionMark();
    SelectionActive = 1;
    MarkSelectionUserRecords();
    c.change();
    EXPECT_TRUE(FileExists(kept));
    // The end: nothing the session held in memory reaches the start.
    SelectionActive = 0;
    RestoreSelectionMarks({});
    EXPECT_EQ(Recover(), LeftSelection::GivenBack);
    EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest + kUsers);
    EXPECT_EQ(ReadFile(kSelectionFileName), "");
    EXPECT_FALSE(FileExists(kept));
  }

  // Records appended behind the user's: no copy; the start drops them.
  WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
  WriteFile(kSelectionFileName, kUsers);
  RemoveSelectionMark();
  SelectionActive = 1;
  MarkSelectionUserRecords();
  WriteFile(LayerFileNameBare(2), RecordBytes(result));
  std::string layer2;
  LayerFileName(2, layer2);
  ASSERT_TRUE(CopyComplete(layer2, SelectionFilePath(), 0, 0));
  EXPECT_EQ(ReadFile(kSelectionFileName), kUsers + RecordBytes(result));
  EXPECT_FALSE(FileExists(kept));
  SelectionActive = 0;
  RestoreSelectionMarks({});
  EXPECT_EQ(Recover(), LeftSelection::GivenBack);
  EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest + kUsers);
  WriteFile(LayerFileNameBare(2), "");

  // The command ends and marks what it made: that is the user's now.
  WriteFile(LayerFileNameBare(CurrentLayer), kLayerRest);
  WriteFile(kSelectionFileName, kUsers);
  RemoveSelectionMark();
  SelectionActive = 1;
  MarkSelectionUserRecords();
  SaveRecordList(SelectionFilePath(), result);
  ASSERT_TRUE(FileExists(kept));
  KeepSelectionMarkCurrent();
  EXPECT_FALSE(FileExists(kept));
  SelectionActive = 0;
  RestoreSelectionMarks({});
  EXPECT_EQ(Recover(), LeftSelection::GivenBack);
  EXPECT_EQ(ReadFile(LayerFileNameBare(CurrentLayer)), kLayerRest + RecordBytes(result));
}

// A killed session's state as the start finds it: its holds as recorded, a
// park mark, a selection and its mark. Every record of the user's comes
// back once, to the layer it was taken from, whatever the record no longer
// matches; a put-back the disk has no room for waits for a later start.
TEST_F(LeftSelectionTest, TheStartDropsOnlyWhatItsRecordsShowIsNotTheUsers) {
  const std::string a = RecordBytes(testing::Square(0, 0, 1, 1));
  const std::string b = RecordBytes({Move(5, 5), Draw(9, 9), Draw(5, 9), Draw(5, 5)});
  const std::string c = RecordBytes({Move(20, 0), Draw(30, 0), Draw(25, 5), Draw(20, 0)});
  const std::string rest = WorkFolder + kDeselectRestFileName;
  const std::string setA = WorkFolder + "VekARA.TMP";
  const auto layerPath = [](int16_t n) {
    std::string name;
    LayerFileName(n, name);
    return name;
  };
  // The user's selection in `layer`, current then, as a marking routine
  // leaves it.
  const auto selected = [&](int16_t layer, const std::string& bytes) {
    CurrentLayer = layer;
    WriteFile(kSelectionFileName, bytes);
    RemoveSelectionMark();
    SelectionActive = 1;
    MarkSelectionUserRecords();
  };
  // Records picked from `source` into the selection, its cut done or not.
  const auto picked = [&](const std::string& source, const std::string& bytes, int64_t before,
                          bool cut) {
    WriteFile(kSelectionFileName, bytes);
    ASSERT_TRUE(BeginCutIntoSelection(source, before, before - int64_t(bytes.size()), 0));
    if (cut) EndCutIntoSelection(source);
  };
  struct Case {
    const char* where;
    std::function<void()> session;  // up to the kill
    std::vector<std::pair<int16_t, std::string>> layers;  // what each layer holds after the start
    int32_t givenWhole = 0;
  };
  const Case cases[] = {
      {"Deselect picked, the pick cut A out of the parked rest, its hold not re-recorded",
       [&] {
         selected(0, a + b + c);
         ASSERT_TRUE(ParkSelection(rest, true));
         DropSelection();
         WriteFile(kDeselectRestFileName, b + c);
         picked(rest, a, int64_t((a + b + c).size()), true);
       },
       {{0, b + c + a}, {1, kLayerRest}},
       1},
      {"Deselect picked, a pick whose cut the kill came before",
       [&] {
         selected(0, a + b + c);
         ASSERT_TRUE(ParkSelection(rest, true));
         DropSelection();
         picked(rest, a, int64_t((a + b + c).size()), false);
       },
       {{0, a + b + c}, {1, kLayerRest}}},
      {"Deselect picked waiting in layer 2", [&] {
         selected(2, c);
         ASSERT_TRUE(ParkSelection(rest, true));
         DropSelection();
       },
       {{0, ""}, {1, kLayerRest}, {2, c}}},
      {"Merge contours, set B picked from the layer, its cut not done",
       [&] {
         WriteFile(LayerFileNameBare(2), a + b);
         selected(2, c);
         ASSERT_TRUE(ParkSelection(setA, true));
         DropSelection();
         picked(layerPath(2), b, int64_t((a + b).size()), false);
       },
       {{0, ""}, {1, kLayerRest}, {2, a + b + c}}},
      {"Merge contours, set B picked from the layer, its cut done",
       [&] {
         WriteFile(LayerFileNameBare(2), a);
         selected(2, c);
         ASSERT_TRUE(ParkSelection(setA, true));
         DropSelection();
         picked(layerPath(2), b, int64_t((a + b).size()), true);
       },
       {{0, ""}, {1, kLayerRest}, {2, a + c + b}}},
      {"a module's park, nothing parked any more and the selection marked",
       [&] {
         selected(2, a + b);
         WriteFile(kIntermediateFile, "");
         WriteFile(kParkMarkFileName, "M2");
       },
       {{0, ""}, {1, kLayerRest}, {2, a + b}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    for (int16_t i = 0; i <= HighestLayer; ++i) WriteFile(LayerFileNameBare(i), "");
    WriteFile(LayerFileNameBare(1), kLayerRest);
    WriteFile(kSelectionFileName, "");
    WriteFile(kIntermediateFile, "");
    k.session();
    Kill();
    const TRecordedPutBacks putBack = PutBackRecordedHolds();
    EXPECT_EQ(putBack.GivenWhole, k.givenWhole);
    EXPECT_EQ(putBack.Kept, 0);
    Recover();
    for (const auto& [layer, bytes] : k.layers)
      EXPECT_EQ(ReadFile(LayerFileNameBare(layer)), bytes) << "layer " << layer;
    EXPECT_EQ(ReadFile(kSelectionFileName), "");
    EXPECT_FALSE(FileExists(kParkMarkFileName));
    EXPECT_FALSE(FileExists(kHeldAsideRecordName));
    DeleteFileIfExists(rest);
    DeleteFileIfExists(setA);
  }
}

// The start's put-back with the disk full: nothing renamed over the
// selection before its mark is written, the hold or the park mark kept, the
// user told with text 8; a later start with room gives everything back.
TEST_F(LeftSelectionTest, APutBackTheDiskHasNoRoomForWaitsForALaterStart) {
  const std::string users = kUsers;
  struct Case {
    const char* where;
    std::function<void()> session;
    const char* waits;  // the file the records wait in
  };
  const Case cases[] = {
      {"Deselect picked waiting",
       [&] {
         CurrentLayer = 2;
         WriteFile(kSelectionFileName, users);
         RemoveSelectionMark();
         SelectionActive = 1;
         MarkSelectionUserRecords();
         ASSERT_TRUE(ParkSelection(WorkFolder + kDeselectRestFileName, true));
         DropSelection();
       },
       kDeselectRestFileName},
      {"a module's park with its own pick selected",
       [&] {
         WriteFile(kIntermediateFile, users);
         WriteFile(kParkMarkFileName, "M2");
         WriteFile(kSelectionFileName, kModulePick);
       },
       kIntermediateFile},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    for (int16_t i = 0; i <= HighestLayer; ++i) WriteFile(LayerFileNameBare(i), "");
    WriteFile(kSelectionFileName, "");
    WriteFile(kIntermediateFile, "");
    k.session();
    const bool held = FileExists(kHeldAsideRecordName);
    Kill();
    {
      // No file can grow beyond a few bytes: not even a mark.
      const testing::FileSizeLimit full(8);
      const TRecordedPutBacks putBack = PutBackRecordedHolds();
      EXPECT_EQ(putBack.Kept, held ? 1 : 0);
      Recover();
    }
    EXPECT_EQ(ReadFile(k.waits), users);
    EXPECT_EQ(ReadFile(LayerFileNameBare(2)), "");
    EXPECT_EQ(FileExists(kHeldAsideRecordName), held);
    // A later start with room.
    Kill();
    EXPECT_EQ(PutBackRecordedHolds().Kept, 0);
    EXPECT_EQ(Recover(), LeftSelection::GivenBack);
    EXPECT_EQ(ReadFile(LayerFileNameBare(2)), users);
    EXPECT_EQ(ReadFile(kSelectionFileName), "");
    EXPECT_FALSE(FileExists(kHeldAsideRecordName));
    EXPECT_FALSE(FileExists(kParkMarkFileName));
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
