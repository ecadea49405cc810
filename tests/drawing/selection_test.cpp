#include "drawing/selection.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "drawing/orientation.h"
#include "drawing/selection_mark.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "shell/command_note.h"
#include "shell/context_menu.h"
#include "signs/editor/sign_entries.h"
#include "support/text_file.h"
#include "support/headless_window.h"
#include "support/file_size_limit.h"
#include "support/temp_program_folder.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"
#include "support/paced_input.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TElementRec M(float x, float y, float z = 0) { return TElementRec{kOpMove, x, y, z}; }
TElementRec D(float x, float y, float z = 0) { return TElementRec{kOpDraw, x, y, z}; }

std::string Bytes(const std::vector<TElementRec>& records) {
  std::string out;
  for (const TElementRec& r : records) {
    uint8_t b[13];
    EncodeElementRec(r, b);
    out.append(reinterpret_cast<const char*>(b), 13);
  }
  return out;
}

using zarn::testing::MakeTextFile;

constexpr const char* kWriteError = "Error writing the file (disk full?)!";
constexpr const char* kNoData = "No data: layer or selection is empty!";

const std::string kSquare = Bytes({M(0, 0), D(10, 0), D(10, 10), D(0, 10), D(0, 0)});
const std::string kLine = Bytes({M(0, 50), D(100, 50)});
const std::string kTriangle = Bytes({M(40, 0), D(60, 0), D(50, 20), D(40, 0)});

using testing::FileSizeLimit;

class SelectionTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName,
              MakeTextFile({{8, kWriteError}, {42, kNoData}, {82, "Select"}}, 3400));
    OpenTextFile();
    ASSERT_TRUE(TextFileVar.IsOpen());
    SilentMode = 0;
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    HighestLayer = 2;
    CurrentLayer = 1;
    SelectionActive = 0;
    for (int16_t i = 0; i <= HighestLayer; ++i) WriteFile(LayerFileNameBare(i), "");
    WriteFile(kSelectionFileName, "");
    WriteFile(kClipboardFile, "");
    WriteFile(kIntermediateFile, "");
    AllocUndoStores();
    ClearKeyQueue();
  }
  void TearDown() override {
    platform::UseHeadlessBackend(800, 600);
    FreeUndoStores();
    ClearKeyQueue();
    CloseTextFile();
    SelectionActive = 0;
    HighestLayer = 0;
    CurrentLayer = 0;
    TempProgramFolder::TearDown();
  }

  std::string Layer() { return ReadFile(LayerFileNameBare(CurrentLayer)); }
  void SetLayer(const std::string& bytes) { WriteFile(LayerFileNameBare(CurrentLayer), bytes); }
  std::string Selection() { return ReadFile(kSelectionFileName); }
  std::string Clipboard() { return ReadFile(kClipboardFile); }

  // Runs the call with Enter waiting for a message box; the text of the box
  // shown, empty when none came up.
  std::string BoxShownBy(const std::function<void()>& call) {
    const uint32_t shown = LastMessageBox().shownCount;
    ClearKeyQueue();
    PushKey(13);
    call();
    ClearKeyQueue();
    return LastMessageBox().shownCount > shown ? LastMessageBox().text : std::string();
  }
};

TEST_F(SelectionTest, SelectAllMovesTheLayerIntoTheSelection) {
  SetLayer(kSquare + kLine);
  WriteFile(kSelectionFileName, kTriangle);  // stale: no selection is active
  SelectAll();
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(Selection(), kSquare + kLine);
  EXPECT_EQ(Layer(), "");
}

TEST_F(SelectionTest, SelectAllJoinsAnActiveSelection) {
  SetLayer(kLine);
  WriteFile(kSelectionFileName, kTriangle);
  SelectionActive = 1;
  SelectAll();
  EXPECT_EQ(Selection(), kTriangle + kLine);
}

TEST_F(SelectionTest, NothingToWorkOnShowsText42AndChangesNothing) {
  WriteFile(kClipboardFile, kLine);
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"select all on an empty layer", [] { SelectAll(); }},
      {"deselect picked without a selection", [] { DeselectPicked(); }},
      {"ensure selection on an empty layer", [] { EXPECT_FALSE(EnsureSelection()); }},
  };
  for (const Case& c : cases) {
    EXPECT_NE(BoxShownBy(c.call).find(kNoData), std::string::npos) << c.what;
    EXPECT_EQ(SelectionActive, 0) << c.what;
    EXPECT_EQ(Layer(), "") << c.what;
    EXPECT_EQ(Clipboard(), kLine) << c.what;
  }
}

TEST_F(SelectionTest, CopyCutAndPaste) {
  WriteFile(kSelectionFileName, kSquare);
  SelectionActive = 1;
  CopySelection();
  EXPECT_EQ(Clipboard(), kSquare);
  EXPECT_EQ(Selection(), kSquare);
  EXPECT_EQ(SelectionActive, 1);

  WriteFile(kSelectionFileName, kLine);
  CutSelection();
  EXPECT_EQ(Clipboard(), kLine);
  EXPECT_EQ(Selection(), "");
  EXPECT_EQ(SelectionActive, 0);

  // Pasting twice puts the same elements twice; the clipboard stays.
  PasteClipboard();
  PasteClipboard();
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(Selection(), kLine + kLine);
  EXPECT_EQ(Clipboard(), kLine);
  EXPECT_EQ(Layer(), "");
}

TEST_F(SelectionTest, CutAndCopyWithoutSelectionKeepTheClipboard) {
  WriteFile(kClipboardFile, kTriangle);
  WriteFile(kSelectionFileName, kSquare);  // stale
  CopySelection();
  EXPECT_EQ(Clipboard(), kTriangle);
  CutSelection();
  EXPECT_EQ(Clipboard(), kTriangle);
}

TEST_F(SelectionTest, PasteOfAnEmptyClipboardDoesNothing) {
  WriteFile(kSelectionFileName, kSquare);  // stale
  PasteClipboard();
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(Selection(), kSquare);
  ClearClipboardFile();
  EXPECT_EQ(Clipboard(), "");
}

TEST_F(SelectionTest, ReturningAppendsAtTheEndOfTheTarget) {
  SetLayer(kSquare);
  WriteFile(kSelectionFileName, kLine);
  SelectionActive = 1;
  EXPECT_TRUE(Deselect());
  EXPECT_EQ(Layer(), kSquare + kLine);
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(Selection(), "");
  EXPECT_EQ(LayerRecordCounts[CurrentLayer], 7);

  // Without a selection the stale file goes nowhere.
  WriteFile(kSelectionFileName, kTriangle);
  ReturnSelectionTo(Path("Other.TMP"));
  EXPECT_FALSE(Exists("Other.TMP") && ReadFile("Other.TMP") != "");
  EXPECT_EQ(Selection(), "");
}

TEST_F(SelectionTest, IntermediateRoundTrip) {
  WriteFile(kSelectionFileName, kSquare);
  SelectionActive = 1;
  EXPECT_TRUE(SelectionToIntermediate());
  EXPECT_EQ(ReadFile(kIntermediateFile), kSquare);
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(Selection(), "");

  // An active selection is replaced, not joined.
  WriteFile(kSelectionFileName, kLine);
  SelectionActive = 1;
  EXPECT_TRUE(IntermediateToSelection());
  EXPECT_EQ(Selection(), kSquare);
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(ReadFile(kIntermediateFile), "");

  // An empty intermediate leaves no selection of a module's.
  DropSelection();
  WriteFile(kSelectionFileName, kLine);
  SelectionActive = 1;
  EXPECT_TRUE(IntermediateToSelection());
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(Selection(), "");

  EXPECT_TRUE(SelectionToIntermediate());
  EXPECT_EQ(ReadFile(kIntermediateFile), "");
}

TEST_F(SelectionTest, ConvertPenUpMarksRoundTrip) {
  WriteFile("C.TMP", Bytes({M(0, 0, -3), D(1, 0), M(5, 5, -7), D(6, 6), M(9, 9)}));
  ConvertPenUpMarks(Path("C.TMP"), 1);
  EXPECT_EQ(ReadFile("C.TMP"), Bytes({M(0, 0, -3), D(1, 0), D(5, 5, -10000), D(6, 6),
                                      D(9, 9, -10000)}));
  ConvertPenUpMarks(Path("C.TMP"), 0);
  // The structure is back; the former moves have Z 0.
  EXPECT_EQ(ReadFile("C.TMP"), Bytes({M(0, 0, -3), D(1, 0), M(5, 5), D(6, 6), M(9, 9)}));
  WriteFile("E.TMP", "");
  ConvertPenUpMarks(Path("E.TMP"), 1);
  EXPECT_EQ(ReadFile("E.TMP"), "");
}

TEST_F(SelectionTest, StatisticsOfAVerticalLine) {
  WriteFile("S.TMP", Bytes({M(3, 1), D(3, 9)}));
  const TSelectionStatistics s = GatherSelectionStatistics(Path("S.TMP"));
  EXPECT_EQ(s.Records, 2);
  EXPECT_FLOAT_EQ(s.MaxX - s.MinX, 0.0f);
  EXPECT_FLOAT_EQ(s.MaxY - s.MinY, 8.0f);
  EXPECT_DOUBLE_EQ(s.PathLength, 8.0);
  EXPECT_EQ(s.OpenContours, 1);
  EXPECT_EQ(s.ClosedContours, 0);
  EXPECT_FALSE(s.Has3D);
}

TEST_F(SelectionTest, StatisticsCountContoursAndDepth) {
  WriteFile("S.TMP", kSquare + kLine + Bytes({M(0, 0), TElementRec{12, 0, 5, -1}}));
  const TSelectionStatistics s = GatherSelectionStatistics(Path("S.TMP"));
  EXPECT_EQ(s.ClosedContours, 1);
  EXPECT_EQ(s.OpenContours, 2);
  EXPECT_TRUE(s.Has3D);
  EXPECT_DOUBLE_EQ(s.PathLength, 40.0 + 100.0 + 5.0);
  EXPECT_FLOAT_EQ(s.FirstDrawZ, -1.0f);
  // Records without points give no figures.
  WriteFile("N.TMP", Bytes({TElementRec{128, 1, 0, 0}}));
  EXPECT_EQ(GatherSelectionStatistics(Path("N.TMP")).Records, 0);
}

TEST(ContourKindTextTest, MarksNameTheKind) {
  struct Case {
    float z;
    bool closed;
    int16_t text;
  };
  const Case cases[] = {{-916, true, 2730}, {-907.2f, true, 1279}, {-905, true, 2728},
                        {-905, false, 2729}, {-903, true, 1305},    {-901, false, 1278},
                        {0.3f, true, 2727},  {-500, true, 0}};
  for (const Case& c : cases) EXPECT_EQ(ContourKindText(c.z, c.closed), c.text) << c.z;
}

TEST_F(SelectionTest, ShortWriteKeepsTheSource) {
  // The limit lies above every file here but below the copies.
  std::vector<TElementRec> big = {M(0, 0)};
  for (int i = 1; i < 300; ++i) big.push_back(D(float(i), 0));
  const std::string layer = Bytes(big);
  SetLayer(layer);
  WriteFile(kSelectionFileName, kSquare);
  SelectionActive = 1;
  std::string box;
  {
    FileSizeLimit limit(layer.size() + 10);
    box = BoxShownBy([] { SelectAll(); });
  }
  EXPECT_NE(box.find(kWriteError), std::string::npos);
  EXPECT_EQ(Layer(), layer);
  EXPECT_EQ(Selection(), kSquare);
  EXPECT_EQ(SelectionActive, 1);

  // Cut: the selection stays when the clipboard could not take it.
  WriteFile(kSelectionFileName, layer + layer);
  {
    FileSizeLimit limit(layer.size() + 10);
    box = BoxShownBy([] { CutSelection(); });
  }
  EXPECT_NE(box.find(kWriteError), std::string::npos);
  EXPECT_EQ(Selection(), layer + layer);
  EXPECT_EQ(SelectionActive, 1);

  // Returning: the selection stays and the layer loses the torn part.
  SetLayer(kSquare);
  {
    FileSizeLimit limit(layer.size() + 10);
    box = BoxShownBy([] { EXPECT_FALSE(Deselect()); });
  }
  EXPECT_EQ(Layer(), kSquare);
  EXPECT_EQ(Selection(), layer + layer);
  EXPECT_EQ(SelectionActive, 1);
}

// A layer far larger than any file limit below.
std::string BigContour() {
  std::vector<TElementRec> big = {M(0, 0)};
  for (int i = 1; i < 300; ++i) big.push_back(D(float(i), 0));
  return Bytes(big);
}

// Ctrl+V while the relief module runs.
void PasteInModule() {
  const int16_t kept = ModuleMode;
  ModuleMode = 1;
  PasteClipboard();
  ModuleMode = kept;
}

TEST_F(SelectionTest, DiscardKeepsRecordsThatStandNowhereElse) {
  struct Case {
    const char* how;
    std::function<void()> select;
    bool kept;
  };
  const std::string big = BigContour();
  const Case cases[] = {
      {"select all", [this] { SetLayer(kSquare); SelectAll(); }, true},
      {"paste", [this] { WriteFile(kClipboardFile, kSquare); PasteClipboard(); },
       true},
      // Inside a module the pasted records still stand in the clipboard.
      {"a paste inside a module", [this] { WriteFile(kClipboardFile, kSquare); PasteInModule(); },
       false},
      {"select all, then a paste inside a module",
       [this] {
         SetLayer(kLine);
         SelectAll();
         WriteFile(kClipboardFile, kSquare);
         PasteInModule();
       },
       true},
      {"a parked selection taken back",
       [this] {
         WriteFile(kIntermediateFile, kSquare);
         EXPECT_TRUE(IntermediateToSelection());
       },
       true},
      {"a give-back that failed",
       [this, &big] {
         SetLayer(kLine);
         WriteFile(kSelectionFileName, big);
         SelectionActive = 1;
         FileSizeLimit limit(big.size() / 2);
         EXPECT_FALSE(BoxShownBy([] { EXPECT_FALSE(Deselect()); }).empty());
       },
       true},
      {"records a command wrote",
       [this] {
         WriteFile(kSelectionFileName, kSquare);
         SelectionActive = 1;
       },
       false},
      {"select all, given back whole, then a command's records",
       [this] {
         SetLayer(kLine);
         SelectAll();
         EXPECT_TRUE(Deselect());
         WriteFile(kSelectionFileName, kSquare);
         SelectionActive = 1;
       },
       false},
      {"select all, dropped, then a command's records",
       [this] {
         SetLayer(kLine);
         SelectAll();
         DropSelection();
         WriteFile(kSelectionFileName, kSquare);
         SelectionActive = 1;
       },
       false},
      {"select all, parked, then a module's picks",
       [this] {
         SetLayer(kLine);
         SelectAll();
         EXPECT_TRUE(SelectionToIntermediate());
         WriteFile(kSelectionFileName, kSquare);
         SelectionActive = 1;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    DropSelection();
    WriteFile(kIntermediateFile, "");
    c.select();
    const std::string before = Selection();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(SelectionHoldsUserRecords(), c.kept);
    bool emptied = true;
    const std::string box = BoxShownBy([&emptied] { emptied = DiscardSelection(); });
    EXPECT_EQ(emptied, !c.kept);
    if (c.kept) {
      EXPECT_EQ(box, kWriteError);
      EXPECT_EQ(Selection(), before);
      EXPECT_EQ(SelectionActive, 1);
    } else {
      EXPECT_EQ(box, "");
      EXPECT_EQ(Selection(), "");
      EXPECT_EQ(SelectionActive, 0);
    }
    // The named drop empties either.
    DropSelection();
    EXPECT_EQ(Selection(), "");
    EXPECT_FALSE(SelectionHoldsUserRecords());
  }
}

TEST_F(SelectionTest, ParkingOnAFullDiskLeavesNoTornIntermediate) {
  const std::string big = BigContour();
  WriteFile(kSelectionFileName, big);
  SelectionActive = 1;
  WriteFile(kIntermediateFile, kTriangle);  // what a module left there before
  bool parked = true;
  std::string box;
  {
    FileSizeLimit limit(big.size() / 2);
    box = BoxShownBy([&parked] { parked = SelectionToIntermediate(); });
  }
  EXPECT_FALSE(parked);
  EXPECT_EQ(box, kWriteError);
  EXPECT_EQ(Selection(), big);
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(ReadFile(kIntermediateFile), kTriangle);
  EXPECT_FALSE(Exists(std::string(kIntermediateFile) + ".NEW"));
}

TEST_F(SelectionTest, TakingBackNeedsAWholeIntermediateAndAWholeCopy) {
  const std::string big = BigContour();
  // A file cut inside a record is no parked selection.
  WriteFile(kSelectionFileName, kLine);
  SelectionActive = 1;
  WriteFile(kIntermediateFile, kSquare + kTriangle.substr(0, 20));
  bool taken = true;
  EXPECT_EQ(BoxShownBy([&taken] { taken = IntermediateToSelection(); }), kWriteError);
  EXPECT_FALSE(taken);
  EXPECT_EQ(Selection(), kLine);
  EXPECT_EQ(ReadFile(kIntermediateFile), kSquare + kTriangle.substr(0, 20));

  // A copy that cannot be written whole: the module's picks as they were,
  // the parked selection still parked.
  WriteFile(kIntermediateFile, big);
  {
    FileSizeLimit limit(big.size() / 2);
    EXPECT_EQ(BoxShownBy([&taken] { taken = IntermediateToSelection(); }), kWriteError);
  }
  EXPECT_FALSE(taken);
  EXPECT_EQ(Selection(), kLine);
  EXPECT_EQ(ReadFile(kIntermediateFile), big);
  EXPECT_FALSE(Exists(std::string(kSelectionFileName) + ".NEW"));

  // The next parking joins the selection to it rather than writing over it,
  // and the next leave brings both.
  WriteFile(kSelectionFileName, kTriangle);
  EXPECT_TRUE(SelectionToIntermediate());
  EXPECT_EQ(ReadFile(kIntermediateFile), big + kTriangle);
  EXPECT_TRUE(IntermediateToSelection());
  EXPECT_EQ(Selection(), big + kTriangle);
  EXPECT_TRUE(SelectionHoldsUserRecords());
  EXPECT_EQ(ReadFile(kIntermediateFile), "");
}

TEST_F(SelectionTest, TakingBackJoinsASelectionOfTheUsers) {
  SetLayer(kLine);
  SelectAll();
  WriteFile(kIntermediateFile, kSquare);
  EXPECT_TRUE(IntermediateToSelection());
  EXPECT_EQ(Selection(), kLine + kSquare);
  EXPECT_EQ(ReadFile(kIntermediateFile), "");
  // With nothing parked it stays selected.
  EXPECT_TRUE(IntermediateToSelection());
  EXPECT_EQ(Selection(), kLine + kSquare);
  EXPECT_EQ(SelectionActive, 1);
}

TEST_F(SelectionTest, PasteIsUndoneByteForByte) {
  SetLayer(kSquare + kLine);
  WriteFile(kSelectionFileName, kTriangle);
  SelectionActive = 1;
  WriteFile(kClipboardFile, kLine);
  const std::string layerBefore = Layer(), selectionBefore = Selection();
  PasteClipboard();
  EXPECT_EQ(Selection(), kTriangle + kLine);
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(Layer(), layerBefore);
  EXPECT_EQ(Selection(), selectionBefore);
  EXPECT_EQ(SelectionActive, 1);
}

std::string CurrentLayerPath() {
  std::string name;
  CurrentLayerFileName(name);
  return name;
}

// The pixel of a world point in the current view.
std::pair<int32_t, int32_t> PixelOf(float x, float y) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, x, y);
  return {sx, sy};
}

class InteractiveSelectionTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // Drawing done by earlier tests may leave another area behind.
    SetDrawingArea(TScreenAreaRec{0, 20, 60, 700, 560});
    FitViewToBox(TBoxRec{{1, -10, -10}, {5, 110, 110}});
  }
  // Runs the call on the steps; the steps it leaves are handed out after
  // it, so every test ends with the buttons free. A poll reads the pointer
  // before its second pump, so each press comes after a move to its point,
  // as a real pointer does.
  void Run(std::deque<platform::Message> steps, const std::function<void()>& call) {
    auto backend = std::make_unique<testing::ScriptedInput>(std::move(steps));
    testing::ScriptedInput* input = backend.get();
    platform::UseBackend(std::move(backend));
    call();
    for (int i = 0; i < 100 && !input->Exhausted(); ++i) PollInput();
    platform::UseHeadlessBackend(800, 600);
    GetClientSize(ScreenLastColumn, ScreenLastRow);
  }
};

TEST_F(InteractiveSelectionTest, ClickPicksAndUndoBringsTheLayerBack) {
  const std::string layer = kSquare + kTriangle + kLine;
  SetLayer(layer);
  const auto [x, y] = PixelOf(50, 51);
  Run({testing::MoveTo(x, y), testing::LeftDown(x, y), testing::LeftUp(x, y)},
      [] { SelectInteractive(CurrentLayerPath(), 0); });
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(Selection(), kLine);
  EXPECT_EQ(Layer(), kSquare + kTriangle);
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(Layer(), layer);
  EXPECT_EQ(SelectionActive, 0);
}

// The click's cut marks what it took as the user's on disk, so that a
// give-back at a close or the next start brings it back even where the
// command made nothing active; a copy taken by a click is no cut.
TEST_F(InteractiveSelectionTest, AClickPickMarksThePickedContourAsTheUsersOnDisk) {
  SetLayer(kSquare + kLine);
  const auto [x, y] = PixelOf(50, 51);
  Run({testing::MoveTo(x, y), testing::LeftDown(x, y), testing::LeftUp(x, y)},
      [] { SelectInteractive(CurrentLayerPath(), 0); });
  ASSERT_EQ(Selection(), kLine);
  EXPECT_TRUE(SelectionMarkedOnDisk());
  TSelectionMark mark;
  ASSERT_TRUE(ReadSelectionMark(mark));
  EXPECT_EQ(mark.Layer, CurrentLayer);
  EXPECT_EQ(mark.Selection.Size, int64_t(kLine.size()));
  // A command that waits with the pick and nothing active, then the close.
  SelectionActive = 0;
  ASSERT_TRUE(GiveSelectionBack(CurrentLayerPath(), 0));
  EXPECT_EQ(Layer(), kSquare + kLine);
  EXPECT_FALSE(Exists(kSelectionMarkFileName));

  SetLayer(kSquare + kLine);
  Run({testing::MoveTo(x, y), testing::LeftDown(x, y), testing::LeftUp(x, y)},
      [] { SelectInteractive(CurrentLayerPath(), kSelectCopy); });
  ASSERT_EQ(Selection(), kLine);
  EXPECT_EQ(Layer(), kSquare + kLine);
  EXPECT_FALSE(SelectionMarkedOnDisk());
}

// Deselect all gives the user's selection back to the layer; one the layer
// cannot take stays selected and marked on disk, for the close and the
// next start to give back.
TEST_F(SelectionTest, DeselectAllGivesBackOrKeepsTheUsersSelectionMarked) {
  SetLayer(kSquare);
  WriteFile(kSelectionFileName, kLine);
  SelectionActive = 1;
  MarkSelectionUserRecords();
  ASSERT_TRUE(SelectionMarkedOnDisk());
  {
    const FileSizeLimit full(kSquare.size() + 13);
    EXPECT_EQ(BoxShownBy([] { DeselectAllCommand(); }), kWriteError);
  }
  EXPECT_EQ(Layer(), kSquare);
  EXPECT_EQ(Selection(), kLine);
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_TRUE(SelectionHoldsUserRecords());
  EXPECT_TRUE(SelectionMarkedOnDisk());

  DeselectAllCommand();
  EXPECT_EQ(Layer(), kSquare + kLine);
  EXPECT_EQ(Selection(), "");
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_FALSE(Exists(kSelectionMarkFileName));
}

// The whole-file changes of the selection (the transforms) replace it by a
// copy beside it; the user's selection is marked as it stands after each,
// whether the change keeps its size or not. Scratch in the selection file
// stays unmarked.
TEST_F(SelectionTest, ATransformOfTheUsersSelectionLeavesItMarkedAsItStands) {
  const std::vector<TElementRec> shorter = {M(5, 5), D(6, 6)};
  struct Case {
    const char* what;
    std::function<bool()> change;
    std::string after;
  };
  const Case cases[] = {
      {"a move",
       [] {
         return TransformElementFile(SelectionFilePath(), TProfilePointRec{0, 0, 0},
                                     TProfilePointRec{0, 10, 0}, 1);
       },
       Bytes({M(50, 0), D(70, 0), D(60, 20), D(50, 0), M(10, 50), D(110, 50)})},
      {"a quarter turn",
       [] { return RotateElementFile(SelectionFilePath(), TProfilePointRec{0, 50, 0}, 1.5707964f); },
       ""},
      {"a replacement by fewer records",
       [&] { return ReplaceElementRecords(SelectionFilePath(), shorter.data(), shorter.size()); },
       Bytes(shorter)},
      {"the contours reversed",
       [] { return ReverseContours(SelectionFilePath(), -1), true; },
       Bytes({M(40, 0), D(50, 20), D(60, 0), D(40, 0), M(100, 50), D(0, 50)})},
      {"the moves made pen-up draws",
       [] { return ConvertPenUpMarks(SelectionFilePath(), 1), true; },
       kTriangle + Bytes({D(0, 50, -10000), D(100, 50)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropSelection();
    SetLayer(kTriangle + kLine);
    SelectAll();
    ASSERT_TRUE(SelectionMarkedOnDisk());
    ASSERT_TRUE(c.change());
    if (!c.after.empty()) EXPECT_EQ(Selection(), c.after);
    EXPECT_NE(Selection(), kTriangle + kLine);
    TSelectionMark mark;
    ASSERT_TRUE(ReadSelectionMark(mark));
    TBytesStamp now;
    ASSERT_TRUE(StampLeadingBytes(SelectionFilePath(), -1, now));
    EXPECT_EQ(mark.Selection, now);
    EXPECT_EQ(mark.Rewritten.Size, 0);
    EXPECT_EQ(mark.Layer, CurrentLayer);
    // The same change of scratch marks nothing.
    DropSelection();
    WriteFile(kSelectionFileName, kTriangle + kLine);
    SelectionActive = 1;
    ASSERT_TRUE(c.change());
    EXPECT_FALSE(Exists(kSelectionMarkFileName));
  }
  DropSelection();
}

// Without room for the note of the new bytes the user's selection is not
// replaced: text 8, the selection and its mark as they were.
TEST_F(SelectionTest, ATransformWhoseNoteCannotBeWrittenLeavesTheSelection) {
  SetLayer(kTriangle);
  SelectAll();
  TSelectionMark before;
  ASSERT_TRUE(ReadSelectionMark(before));
  // The mark's file beside it cannot be made: a folder stands in its way.
  const std::string blocked = SelectionMarkPath() + ".~" + std::to_string(::getpid());
  ASSERT_TRUE(std::filesystem::create_directory(blocked));
  bool moved = true;
  const std::string box = BoxShownBy([&] {
    moved = TransformElementFile(SelectionFilePath(), TProfilePointRec{0, 0, 0},
                                 TProfilePointRec{0, 10, 0}, 1);
  });
  std::filesystem::remove(blocked);
  EXPECT_FALSE(moved);
  EXPECT_NE(box.find(kWriteError), std::string::npos);
  EXPECT_EQ(Selection(), kTriangle);
  TSelectionMark after;
  ASSERT_TRUE(ReadSelectionMark(after));
  EXPECT_EQ(after.Selection, before.Selection);
  EXPECT_TRUE(SelectionMarkedOnDisk());
  DropSelection();
}

TEST_F(InteractiveSelectionTest, TheClickCommandSelectsInTheCurrentLayer) {
  SetLayer(kSquare + kLine);
  const auto [x, y] = PixelOf(50, 51);
  const uint32_t boxes = LastMessageBox().shownCount;
  // The command comes with the button held, as a click in the drawing gives it.
  Run({testing::MoveTo(x, y), testing::LeftDown(x, y), testing::LeftUp(x, y)}, [x, y] {
    MouseX = x;
    MouseY = y;
    SelectThenEditTextLine(0);
  });
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(Selection(), kLine);
  EXPECT_EQ(Layer(), kSquare);
  EXPECT_EQ(LastMessageBox().shownCount, boxes);
}

TEST_F(SelectionTest, TextLineAtThePickIsLookedForOnlyWithoutASelection) {
  // No text line can be found yet: the answer is no, and a pick into an
  // empty drawing says that there is nothing to work on.
  SelectionActive = 1;
  EXPECT_EQ(BoxShownBy([] { EXPECT_FALSE(EditTextLineAtPick(1)); }), "");
  SelectionActive = 0;
  SetLayer(kSquare);
  EXPECT_EQ(BoxShownBy([] { EXPECT_FALSE(EditTextLineAtPick(1)); }), "");
  SetLayer("");
  EXPECT_EQ(BoxShownBy([] { EXPECT_FALSE(EditTextLineAtPick(1)); }), kNoData);
  // A text line in the sign's file counts as something to work on.
  WriteFile("ZS01.TMP", std::string(379 + 219, '\0'));
  EXPECT_EQ(BoxShownBy([] { EXPECT_FALSE(EditTextLineAtPick(1)); }), "");
}

TEST_F(InteractiveSelectionTest, ClickOnEmptySpaceReturnsThePreviousSelection) {
  SetLayer(kSquare);
  WriteFile(kSelectionFileName, kLine);
  SelectionActive = 1;
  const auto [x, y] = PixelOf(90, 100);
  Run({testing::MoveTo(x, y), testing::LeftDown(x, y), testing::LeftUp(x, y)},
      [] { SelectInteractive(CurrentLayerPath(), 0); });
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(Layer(), kSquare + kLine);
}

TEST_F(InteractiveSelectionTest, DragFramesStrictly) {
  SetLayer(kSquare + kTriangle + kLine);
  const auto [x1, y1] = PixelOf(-5, -5);
  const auto [x2, y2] = PixelOf(70, 30);
  Run({testing::MoveTo(x1, y1), testing::LeftDown(x1, y1), testing::MoveWithLeft(x2, y2),
       testing::LeftUp(x2, y2)},
      [] { SelectInteractive(CurrentLayerPath(), 0); });
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(Selection(), kSquare + kTriangle);
  EXPECT_EQ(Layer(), kLine);
}

// F1 at a pick takes all of the file the pick reads, as picks from it
// would: the free contours a module picks from stay the module's
// (unmarked), a copy leaves them where they are, and the current layer is
// never touched; from the layer it is Select all, marked as the user's.
TEST_F(InteractiveSelectionTest, F1TakesAllOfTheFileThePickReads) {
  struct Case {
    const char* what;
    bool fromLayer;
    uint8_t flags;
    std::string layer, intermediate;  // after F1
    bool marked;
  };
  const Case cases[] = {
      {"free contours", false, kSelectKeep | kSelectNoUndo, kTriangle, "", false},
      {"free contours copied", false, kSelectCopy | kSelectNoUndo, kTriangle, kSquare + kLine,
       false},
      {"the layer", true, 0, "", kSquare + kLine, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectionActive = 0;
    WriteFile(kSelectionFileName, "");
    SetLayer(kTriangle);
    WriteFile(kIntermediateFile, kSquare + kLine);
    const std::string file = c.fromLayer ? CurrentLayerPath() : WorkFolder + kIntermediateFile;
    Run(testing::KeyStrokeOf("F1"), [&] { SelectInteractive(file, c.flags); });
    EXPECT_EQ(SelectionActive, 1);
    EXPECT_EQ(Selection(), c.fromLayer ? kTriangle : kSquare + kLine);
    EXPECT_EQ(Layer(), c.layer);
    EXPECT_EQ(ReadFile(kIntermediateFile), c.intermediate);
    EXPECT_EQ(SelectionHoldsUserRecords(), c.marked);
    EXPECT_EQ(SelectionMarkedOnDisk(), c.marked);
    DropSelection();
  }
}

// A command's end once its kept copy stands again: a selection of program
// records goes; the user's records go back to the layer their mark names,
// not to the current one.
TEST_F(SelectionTest, DropSelectionPutBackGivesTheUsersRecordsHome) {
  SetLayer(kSquare);
  SelectAll();  // layer 1's square, marked as the user's
  ASSERT_TRUE(SelectionHoldsUserRecords());
  CurrentLayer = 2;
  DropSelectionPutBack();
  EXPECT_EQ(ReadFile(LayerFileNameBare(1)), kSquare);
  EXPECT_EQ(ReadFile(LayerFileNameBare(2)), "");
  EXPECT_EQ(Selection(), "");
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_FALSE(SelectionMarkedOnDisk());

  // Records the command took from a file it has put back.
  WriteFile(kSelectionFileName, kLine);
  SelectionActive = 1;
  DropSelectionPutBack();
  EXPECT_EQ(Selection(), "");
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(ReadFile(LayerFileNameBare(1)), kSquare);
  EXPECT_EQ(ReadFile(LayerFileNameBare(2)), "");
}

TEST_F(InteractiveSelectionTest, DeselectPickedReturnsOnlyWhatIsPicked) {
  SetLayer(kTriangle);
  WriteFile(kSelectionFileName, kSquare + kLine);
  SelectionActive = 1;
  const auto [x, y] = PixelOf(50, 49);
  // The command first waits for the buttons to be free: a plain move.
  Run({testing::MoveTo(x, y), testing::LeftDown(x, y), testing::LeftUp(x, y)},
      [] { DeselectPicked(); });
  EXPECT_EQ(Layer(), kTriangle + kLine);
  EXPECT_EQ(Selection(), kSquare);
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_FALSE(Exists(kDeselectRestFileName));
}

TEST_F(InteractiveSelectionTest, PickOverAllLayersTakesTheNearestLayer) {
  SetLayer(kSquare);
  WriteFile(LayerFileNameBare(2), kLine);
  WriteFile(kSelectionFileName, kTriangle);
  SelectionActive = 1;
  const auto [x, y] = PixelOf(50, 52);
  Run({testing::MoveTo(x, y), testing::LeftDown(x, y), testing::MoveWithLeft(x, y),
       testing::LeftUp(x, y)},
      [] {
        do {
          PollInput();
        } while (MouseButtonState == 0);
        PickContourAllLayers(7);
      });
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(Selection(), kLine);
  // The previous selection went back to the layer that was current.
  EXPECT_EQ(ReadFile(LayerFileNameBare(1)), kSquare + kTriangle);
  EXPECT_EQ(ReadFile(LayerFileNameBare(2)), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
