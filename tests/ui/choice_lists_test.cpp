/*
 * Runs a choice list both as an open list and as a closed field, fed with recorded input, and
 * checks its exit code, selection and pixels. The list record carries data both ways: a test sets
 * the entries and Selected, and the run writes back Selected and ExitCode. Setup covers the screen
 * with noise and keeps a copy, so an open list can be checked for putting back what it covered.
 * Run plays the steps, gathers screen frames on the way and then returns to the plain headless
 * backend.
 */
#include "ui/choice_lists.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "ui/pointer_input.h"
#include "ui/recorded_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Pixel;
using platform::Surface;
using testing::ClickAt;
using testing::InputStep;
using testing::KeyStrokeOf;
using testing::RightClickAt;
using testing::Steps;

constexpr int32_t kW = 800, kH = 600;
constexpr Pixel kBlackPixel = 0;
constexpr Pixel kWhitePixel = 0x00FFFFFF;

// The list at cell (10, 10), 12 characters wide: entry j is cell row 10 + j,
// pixels x 80..176 and y 16 (10 + j) .. 16 (11 + j).
constexpr int16_t kColumn = 10, kRow = 10, kWidth = 12;
// The middle of entry j's cell: entry 3 gives 16 * 13 + 8 = 216.
int EntryY(int j) { return 16 * (kRow + j) + 8; }
constexpr int kEntryX = 8 * kColumn + 20;

class ChoiceListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureHeadlessWindow(kW, kH);
    // Gives 623, so the drawing area ends at x = 622 and the list, with its right edge at 176,
    // lies well inside it.
    SidePanelX = int16_t(kW - 1 - 176);
    ScreenLeft = 0;
    ScreenTop = 51;
    ScreenRight = int16_t(SidePanelX - 1);
    ScreenBottom = int16_t(kH - 1);
    ViewInterrupt = 0;
    CursorMode = 0;
    // A cursor left standing by an earlier test would be "removed" from the new backdrop.
    SoftwareCursorShown = 0;
    PendingErrorCode = 0;
    // On a noisy backdrop a piece that is restored wrongly or shifted shows up, which a plain fill
    // would hide. The copy is taken before a list draws anything.
    testing::PaintNoise(Framebuffer());
    before_ = Framebuffer();
    NewChoiceList(list_);
    list_->Column = kColumn;
    list_->Row = kRow;
    list_->Width = kWidth;
    const char* entries[] = {"Eins", "Zwei", "Drei", "Vier"};
    // Entries are counted from 1, so slot 0 stays empty.
    for (int j = 0; j < 4; ++j) list_->Entries[size_t(j + 1)] = entries[j];
    // Entry 5 is left empty, so the list must end after four entries although this one has text.
    list_->Entries[6] = "Sechs";
  }
  void TearDown() override {
    platform::UseHeadlessBackend(kW, kH);
    ViewInterrupt = 0;
    PendingErrorCode = 0;
    ClearKeyQueue();
  }
  void Run(std::deque<InputStep> steps, bool open) {
    // Emptied first so that frames_.at(0) is the first frame of this run and not of an earlier
    // one.
    frames_.clear();
    // Must come before the steps are moved into the recorded input.
    testing::AddQuietPolls(steps);
    testing::UseRecordedInput(std::move(steps), &frames_);
    RunChoiceList(*list_, open);
    platform::UseHeadlessBackend(kW, kH);
    testing::SettleInput();
  }
  // Compares the whole screen with the copy from SetUp. It suits open lists; a closed field leaves
  // its cell highlighted.
  bool Restored() const { return Framebuffer().pixels == before_.pixels; }
  // The box of entry j's cell as the frame shows it: black when highlighted.
  // (The bottom row of the box, below letters without descenders.)
  static Pixel CellBox(const Surface& s, int j) { return s.At(8 * kColumn + 1, 16 * (kRow + j) + 15); }

  std::unique_ptr<TChoiceListRec> list_;
  Surface before_;
  std::vector<Surface> frames_;
};

TEST_F(ChoiceListsTest, NewRecord) {
  std::unique_ptr<TChoiceListRec> l;
  NewChoiceList(l);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Column, 0);
  EXPECT_EQ(l->Row, 0);
  // Width and Selected start at 1, not 0, so a new record already points at the first entry.
  EXPECT_EQ(l->Width, 1);
  EXPECT_EQ(l->Selected, 1);
  EXPECT_EQ(l->ExitCode, 0);
  for (const std::string& e : l->Entries) EXPECT_TRUE(e.empty());
}

TEST_F(ChoiceListsTest, OpenListShowsEntriesUpToTheFirstEmptyOne) {
  list_->Selected = 2;
  // A right click ends the list without changing Selected, so it serves as a neutral way out
  // wherever just the drawing matters.
  Run(Steps({RightClickAt(400, 400)}), true);
  const Surface& shown = frames_.at(0);
  testing::SaveFrameForLooking(shown, "choice_list");
  // Four entries: the white list runs from y = 176 to 176 + 4 * 16 + 2.
  EXPECT_EQ(shown.At(8 * kColumn - 4, 176 + 1), kWhitePixel);
  EXPECT_EQ(shown.At(8 * kColumn - 5, 176 + 30), kBlackPixel);  // the outline
  // Four entries of 16 pixels plus 2 put the lower outline at y = 176 + 66 = 242. The next line,
  // 243, must still show the backdrop.
  EXPECT_EQ(shown.At(8 * kColumn + 100, 176 + 66), kBlackPixel);
  EXPECT_EQ(shown.At(8 * kColumn + 100, 176 + 67), before_.At(8 * kColumn + 100, 176 + 67));
  // CellBox samples entry 2 at x = 81, y = 16 * 12 + 15 = 207.
  EXPECT_EQ(CellBox(shown, 2), kBlackPixel);  // the selected entry highlighted
  EXPECT_EQ(CellBox(shown, 1), kWhitePixel);
  EXPECT_EQ(list_->ExitCode, kChoiceRight);
  EXPECT_EQ(list_->Selected, 2);
  EXPECT_TRUE(Restored());
  EXPECT_EQ(CursorMode, 0);
}

TEST_F(ChoiceListsTest, OpenListExits) {
  struct Case {
    const char* name;
    int16_t selected;
    std::deque<InputStep> steps;
    uint8_t exit;
    int16_t selectedAfter;
  } cases[] = {
      {"down on the last entry", 4, Steps({KeyStrokeOf("Down")}), kChoiceNext, 4},
      {"click on entry 3", 1, Steps({ClickAt(kEntryX, EntryY(3))}), kChoicePicked, 3},
      {"click on the left edge of entry 1", 4, Steps({ClickAt(8 * kColumn, EntryY(1))}), kChoicePicked, 1},
      {"click on the right edge of entry 4", 1, Steps({ClickAt(8 * (kColumn + kWidth), EntryY(4))}),
       kChoicePicked, 4},
      {"click beside the list", 2, Steps({ClickAt(400, 400)}), kChoiceBeside, 2},
      {"click below the entries", 2, Steps({ClickAt(kEntryX, EntryY(6))}), kChoiceBeside, 2},
      {"right button", 2, Steps({RightClickAt(kEntryX, EntryY(3))}), kChoiceRight, 2},
      {"escape", 2, Steps({KeyStrokeOf("Esc")}), kChoiceRight, 2},
      {"up on the first entry", 1, Steps({KeyStrokeOf("Up")}), kChoiceUp, 1},
      {"up three times from 3", 3, Steps({KeyStrokeOf("Up"), KeyStrokeOf("Up"), KeyStrokeOf("Up")}),
       kChoiceUp, 1},
      {"H is Up", 1, Steps({KeyStrokeOf("H")}), kChoiceUp, 1},
      {"down twice, then right", 1, Steps({KeyStrokeOf("Down"), KeyStrokeOf("Down"), RightClickAt(400, 400)}),
       kChoiceRight, 3},
      {"tab", 2, Steps({KeyStrokeOf("Tab")}), kChoiceNext, 2},
      {"page down", 2, Steps({KeyStrokeOf("PgDn")}), kChoicePageDown, 2},
      {"page up", 2, Steps({KeyStrokeOf("PgUp")}), kChoicePageUp, 2},
      {"F1", 2, Steps({KeyStrokeOf("F1")}), kChoiceF1, 2},
      {"F6", 2, Steps({KeyStrokeOf("F6")}), 13, 2},
      {"D has the code of F10", 2, Steps({KeyStrokeOf("D")}), kChoiceF10, 2},
      {"enter over entry 4 picks it", 1, Steps({{testing::MoveTo(kEntryX, EntryY(4))}, KeyStrokeOf("Enter")}),
       kChoicePicked, 4},
  };
  // Not const, because the steps are moved out of the case into Run; each case can be played once.
  for (Case& c : cases) {
    list_->Selected = c.selected;
    // A list can return without writing ExitCode, as the empty list does, so a marker value is set
    // to make that visible.
    list_->ExitCode = 99;
    Run(std::move(c.steps), true);
    EXPECT_EQ(list_->ExitCode, c.exit) << c.name;
    EXPECT_EQ(list_->Selected, c.selectedAfter) << c.name;
    EXPECT_TRUE(Restored()) << c.name;
    PendingErrorCode = 0;
  }
}

TEST_F(ChoiceListsTest, HighlightFollowsTheKeys) {
  list_->Selected = 1;
  // The pointer moves between the keys are there to produce further messages, and so further
  // frames that show the effect of the key before them.
  Run(Steps({KeyStrokeOf("Down"), {testing::MoveTo(500, 500)}, KeyStrokeOf("Down"),
             {testing::MoveTo(501, 500)}, KeyStrokeOf("Up"), {testing::MoveTo(502, 500)}}),
      true);
  // A frame is taken as each message is handed out: the highlight seen
  // from frame to frame, repeats dropped.
  auto highlighted = [&](const Surface& s) {
    // 0 means no entry is highlighted, 1 to 4 names the one that is, and -1 means several are
    // black at once, which would show an old highlight left standing.
    int which = 0;
    for (int j = 1; j <= 4; ++j)
      if (CellBox(s, j) == kBlackPixel) which = which == 0 ? j : -1;
    return which;
  };
  std::vector<int> seen;
  for (const Surface& f : frames_)
    if (seen.empty() || seen.back() != highlighted(f)) seen.push_back(highlighted(f));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 2}));
  EXPECT_EQ(list_->Selected, 2);
  EXPECT_TRUE(Restored());
}

TEST_F(ChoiceListsTest, EntriesAreCutToTheWidth) {
  list_->Width = 10;
  list_->Entries[2] = std::string(25, 'x');
  list_->Entries[6] = std::string(25, 'y');
  Run(Steps({RightClickAt(400, 400)}), true);
  // The cut is made in the record itself, not just on the screen: 25 characters become 10. Entry 6
  // lies behind the empty entry 5 and keeps its full length.
  EXPECT_EQ(list_->Entries[2], std::string(10, 'x'));
  EXPECT_EQ(list_->Entries[6].size(), 25u);  // not on the list: left alone
  EXPECT_TRUE(Restored());
}

TEST_F(ChoiceListsTest, EmptyListReturnsAtOnce) {
  // With entry 1 empty there is nothing to show, so the call must return before it polls for
  // input, drawing nothing and leaving ExitCode at 9.
  list_->Entries[1].clear();
  list_->ExitCode = 9;
  bool polled = false;
  Run({InputStep([&] { polled = true; })}, true);
  EXPECT_EQ(list_->ExitCode, 9);
  EXPECT_FALSE(polled);
  EXPECT_TRUE(frames_.empty());
  EXPECT_TRUE(Restored());
}

TEST_F(ChoiceListsTest, ViewInterruptEndsTheOpenList) {
  // The step sets the flag while the list is already waiting. The list closes and restores the
  // screen but leaves the flag set for its caller, so TearDown has to clear it.
  Run({InputStep([] { ViewInterrupt = 2; })}, true);
  EXPECT_EQ(list_->ExitCode, kChoiceInterrupted);
  EXPECT_EQ(ViewInterrupt, 2);
  EXPECT_TRUE(Restored());
}

TEST_F(ChoiceListsTest, ClosedFieldExits) {
  struct Case {
    const char* name;
    std::deque<InputStep> steps;
    uint8_t exit;
  } cases[] = {
      {"left click", Steps({ClickAt(400, 400)}), kChoiceNext},
      {"middle button (F2)", Steps({KeyStrokeOf("F2")}), kChoiceNext},
      {"right button", Steps({RightClickAt(400, 400)}), kChoiceRight},
      {"up", Steps({KeyStrokeOf("Up")}), kChoiceUp},
      {"down", Steps({KeyStrokeOf("Down")}), kChoiceNext},
      {"tab", Steps({KeyStrokeOf("Tab")}), kChoiceNext},
      {"page down", Steps({KeyStrokeOf("PgDn")}), kChoicePageDown},
      {"page up", Steps({KeyStrokeOf("PgUp")}), kChoicePageUp},
      {"F3", Steps({KeyStrokeOf("F3")}), 10},
      {"a plain letter waits on", Steps({KeyStrokeOf("X"), KeyStrokeOf("Tab")}), kChoiceNext},
  };
  for (Case& c : cases) {
    list_->Selected = 3;
    Run(std::move(c.steps), false);
    EXPECT_EQ(list_->ExitCode, c.exit) << c.name;
    EXPECT_EQ(list_->Selected, 3) << c.name;
    PendingErrorCode = 0;
  }
  // The current entry stays highlighted in the field's cell: the caller
  // draws it plain again.
  EXPECT_EQ(Framebuffer().At(8 * kColumn + 1, 16 * kRow + 15), kBlackPixel);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
