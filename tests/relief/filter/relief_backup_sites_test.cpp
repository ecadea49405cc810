// The relief commands that keep a backup and put it back, on a full disk:
// a copy cut short ends the command before anything changes, and a result
// written short never stands for the relief; the relief before comes back
// byte for byte (by rename: a copy back could fail again on the same disk).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "relief/filter/local_edits.h"
#include "relief/filter/relief_difference.h"
#include "relief/filter/relief_extract.h"
#include "relief/filter/relief_limits.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_scaling.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/filter/relief_z_position.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefBackupSitesTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    AnswerFileDialogs();
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
    PendingErrorCode = 0;
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  // 20 x 20 bumpy cells (0 to 10): 928 bytes, more than the full disk
  // below lets a file grow to.
  void WriteBumps() {
    TReliefHeader h{};
    FillReliefHeader(h, 20, 20, 0, 10, 1, 1, 0.01f, 0, 0, 0, "Bumps");
    std::vector<std::vector<int16_t>> rows(20, std::vector<int16_t>(20));
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 20; ++c) rows[size_t(r)][size_t(c)] = int16_t((7 * r + 3 * c) % 11);
    WriteRelief("RELAR0.TMR", h, rows);
  }
  // A cut of 17 x 17 cells of the bumps (706 bytes).
  static TExtractBox CutBox() {
    TExtractBox e;
    e.Box.Min = {1, 1.0f, 1.0f};
    e.Box.Max = {1, 18.0f, 18.0f};
    return e;
  }
  static constexpr rlim_t kFullDisk = 600;
};

TEST_F(ReliefBackupSitesTest, AResultWrittenShortGivesTheReliefBack) {
  // Each says so with text 8 and nothing more: no other box follows.
  const struct {
    const char* what;
    std::function<void()> run;
  } commands[] = {
      {"smoothing", [] { ApplyReliefFilterMethod(5); }},
      {"reduction to 90 %", [] { ReduceCurrentRelief(0.9f); }},
      {"turn", [] { TurnReliefCommand(1); }},
      {"mirror", [] { MirrorRelief(CurrentReliefName(), 3); }},
      {"cut in place", [] { ExtractInPlace(CutBox()); }},
      {"3 height levels", [] { QuantizeRelief(3); }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    WriteBumps();
    const std::string before = ReadFile("RELAR0.TMR");
    // With room the command changes the relief.
    c.run();
    EXPECT_NE(ReadFile("RELAR0.TMR"), before);
    PendingErrorCode = 0;
    WriteBumps();
    uint32_t boxes = 0;
    {
      // Answered as they show: a command that looks for Esc as it works
      // would swallow keys queued before it.
      const testing::FileSizeLimit full(kFullDisk);
      boxes = testing::CountBoxesAnsweringEach(c.run);
    }
    EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
    PendingErrorCode = 0;
  }
}

// The extract of a rectangle picked by two clicks, at the corners (1, 1)
// and (18, 18) of the bumps: the crop keeps last - first = 17 columns and
// 17 rows, 706 bytes, more than the full disk lets the result grow to.
TEST_F(ReliefBackupSitesTest, AnExtractOfAPickedRectangleWrittenShortGivesTheReliefBack) {
  const TScreenAreaRec area = DrawingArea();
  SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
  FitViewToBox(TBoxRec{{1, 0, 0}, {5, 19, 19}});
  // The boxes shown while the corners are clicked and the extract runs;
  // an answer waits after the clicks.
  const auto extract = [](bool answer) {
    int16_t ax = 0, ay = 0, bx = 0, by = 0;
    WorldToScreen(ax, ay, 1.0f, 1.0f);
    WorldToScreen(bx, by, 18.0f, 18.0f);
    std::deque<platform::Message> steps = testing::ClickAt(ax, ay);
    for (const auto& m : testing::ClickAt(bx, by)) steps.push_back(m);
    if (answer) steps.push_back(testing::CharKey('\r'));
    testing::UseScriptedInput(std::move(steps));
    const uint32_t shown = LastMessageBox().shownCount;
    ExtractReliefPartCommand();
    testing::SettleInput();
    return LastMessageBox().shownCount - shown;
  };
  WriteBumps();
  const std::string before = ReadFile("RELAR0.TMR");
  // With room the picked part becomes the relief.
  EXPECT_EQ(extract(false), 0u);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Rows, 17);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Columns, 17);
  EXPECT_EQ(ReadFile("RELAR0.TMR").size(), 706u);
  WriteBumps();
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit full(kFullDisk);
    boxes = extract(true);
  }
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  platform::UseHeadlessBackend(800, 600);
  SetDrawingArea(area);
}

// The edits that change the relief in place keep RELAR0.BAK first. A copy
// cut short (the disk fills at its start, inside the header, inside the
// cells, at the last byte) leaves the backup before whole, for Undo to
// take, and the relief as it was.
TEST_F(ReliefBackupSitesTest, AnEditBackupCutShortKeepsTheBackupBefore) {
  // The difference menu offers its choices in the program's own words.
  testing::OpenShippedTexts();
  const TScreenAreaRec area = DrawingArea();
  SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
  FitViewToBox(TBoxRec{{1, 0, 0}, {5, 19, 19}});
  // The rectangle ramp's corners (2, 2) and (9, 9), then Enter for a box.
  const auto rectangle = [] {
    int16_t ax = 0, ay = 0, bx = 0, by = 0;
    WorldToScreen(ax, ay, 2.0f, 2.0f);
    WorldToScreen(bx, by, 9.0f, 9.0f);
    std::deque<platform::Message> steps = testing::ClickAt(ax, ay);
    for (const auto& m : testing::ClickAt(bx, by)) steps.push_back(m);
    steps.push_back(testing::CharKey('\r'));
    testing::UseScriptedInput(std::move(steps));
    RampReliefRectangle();
    testing::SettleInput();
  };
  const struct {
    const char* what;
    std::function<void()> run;
  } commands[] = {
      {"rectangle ramp", rectangle},
      {"closing", [] { testing::CountMessageBoxes([] { CloseReliefCells({2, 2, 9, 9}); }); }},
      {"bottom to Z 0", [] { testing::CountMessageBoxes([] { SetReliefZOffset(1); }); }},
      // The menu's first choice (Enter), the relief minus the background.
      {"background combine",
       [] {
         // The menu opens 32 pixels above the pointer; its first item
         // (below the title band) at 28 to 49 pixels from its top.
         const int16_t x = MouseX, y = MouseY;
         MouseX = 100;
         MouseY = 132;
         std::deque<platform::Message> steps = testing::ClickAt(120, 138);
         steps.push_back(testing::CharKey('\r'));
         testing::UseScriptedInput(std::move(steps));
         ReliefDifferenceCommand();
         testing::SettleInput();
         MouseX = x;
         MouseY = y;
       }},
  };
  WriteBumps();
  std::filesystem::rename(Path("RELAR0.TMR"), Path("RELAR0.BAK"));
  const std::string older = ReadFile("RELAR0.BAK");
  WriteRelief("RELAR0.TMR", [] {
    TReliefHeader h{};
    FillReliefHeader(h, 20, 20, 0, 5, 1, 1, 0.01f, 0, 0, 0, "Current");
    return h;
  }(), std::vector<std::vector<int16_t>>(20, std::vector<int16_t>(20, 5)));
  const std::string relief = ReadFile("RELAR0.TMR");
  WriteFile("Hintergr.TMH", older);
  for (const auto& c : commands) {
    for (const rlim_t limit : {rlim_t(0), rlim_t(100), kFullDisk, rlim_t(relief.size() - 1)}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(limit));
      const uint32_t shown = LastMessageBox().shownCount;
      {
        const testing::FileSizeLimit full(limit);
        c.run();
      }
      EXPECT_EQ(LastMessageBox().shownCount - shown, 1u);
      EXPECT_EQ(LastMessageBox().text, "Error writing the file (disk full?)!");
      EXPECT_EQ(ReadFile("RELAR0.BAK"), older);
      EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
      PendingErrorCode = 0;
    }
  }
  platform::UseHeadlessBackend(800, 600);
  SetDrawingArea(area);
}

// The contours picked for the extract go back to the free contours by an
// append once the cut part has been offered for saving. On a full disk (no
// room to grow, room for one record, all but the square's last byte) they
// come back as they were, byte for byte, with the write error.
TEST_F(ReliefBackupSitesTest, ContoursOfAnExtractGivenBackOnAFullDiskStayFree) {
  const TScreenAreaRec area = DrawingArea();
  SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
  FitViewToBox(TBoxRec{{1, 0, 0}, {5, 19, 19}});
  WriteBumps();
  const std::string relief = ReadFile("RELAR0.TMR");
  const testing::Records square = testing::Square(2, 2, 10, 10);  // 65 bytes
  const testing::Records line = {testing::Move(15, 15), testing::Draw(18, 15)};
  const rlim_t rest = 2 * 13;  // the line, left when the square is picked
  for (const rlim_t limit : {rest, rest + 13, rest + 64}) {
    SCOPED_TRACE(limit);
    testing::PutRecords(kIntermediateFile, testing::Joined({square, line}));
    const std::string free = ReadFile(kIntermediateFile);
    // The disk fills while the cut part is offered for saving (not saved).
    std::unique_ptr<testing::FileSizeLimit> full;
    ReliefFileRoutines().SelectFileName = [&full, limit](const std::string&, const std::string&,
                                                         uint8_t, uint8_t, std::string& name) {
      full = std::make_unique<testing::FileSizeLimit>(limit);
      platform::UseBackend(std::make_unique<testing::AnswerEachBox>('\r'));
      name.clear();
    };
    // The press that chose the command is still held; then a click on the
    // square's lower edge. From the save dialog on each box is answered as
    // it shows.
    int16_t x = 0, y = 0, fx = 0, fy = 0;
    WorldToScreen(x, y, 6.0f, 2.0f);
    WorldToScreen(fx, fy, 6.0f, 17.0f);
    testing::UseScriptedInput({testing::LeftDown(fx, fy), testing::LeftUp(fx, fy),
                               testing::LeftDown(x, y), testing::LeftUp(x, y)});
    while (MouseButtonState != kButtonLeft) PollInput();
    const uint32_t shown = LastMessageBox().shownCount;
    ExtractByContoursCommand();
    full.reset();
    EXPECT_EQ(testing::GetRecords(kSelectionFile).size(), square.size());  // it was picked
    EXPECT_EQ(LastMessageBox().shownCount - shown, 1u);
    EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
    EXPECT_EQ(ReadFile(kIntermediateFile), free);
    EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
    EXPECT_TRUE(testing::FilesBeginning(".", "VekArZw.B").empty());
    DropSelection();
  }
  platform::UseHeadlessBackend(800, 600);
  SetDrawingArea(area);
}

// The copies made to restore from: the background copy, the undo copy of
// a step forward and the open command's scratch copy.
TEST_F(ReliefBackupSitesTest, ACopyCutShortChangesNothing) {
  WriteBumps();
  const std::string relief = ReadFile("RELAR0.TMR");
  WriteFile("Hintergr.TMH", "the background before");
  WriteFile("RelSichR0.TMP", "a relief to step forward to");
  WriteFile("RelSichU0.TMP", "the newest undo copy");
  std::filesystem::copy_file(Path("RELAR0.TMR"), Path("OTHER.ZRL"));
  chosenFile = Path("OTHER.ZRL");
  const struct {
    const char* what;
    std::function<void()> run;
  } commands[] = {
      {"background copy", [] { SaveBackgroundRelief(); }},
      {"step forward", [] { StepReliefForward(); }},
      {"open", [] { OpenReliefCommand(); }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit full(kFullDisk);
      boxes = testing::CountMessageBoxes(c.run);
    }
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
    EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
    EXPECT_EQ(ReadFile("Hintergr.TMH"), "the background before");
    EXPECT_EQ(ReadFile("RelSichR0.TMP"), "a relief to step forward to");
    EXPECT_EQ(ReadFile("RelSichU0.TMP"), "the newest undo copy");
    EXPECT_FALSE(Exists("RELNEU.TMP"));
    EXPECT_FALSE(Exists("RelSichN.TMP"));
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
