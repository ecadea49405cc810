// The main input loop, driven headless: keys, clicks and menu choices in,
// command code out.
#include "shell/input_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "shell/menu_tables.h"
#include "drawing/transform_dialog.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "support/headless_window.h"
#include "support/quiet_backend.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/layer_panel.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;

// Hands out the prepared messages slowly (one per two empty polls, so each
// poll of a loop sees one step). Once they have run out, left clicks in the
// drawing area end any loop that still waits: such a click always makes the
// current command ready, so a failing test fails instead of hanging.
class FeedBackend : public testing::QuietBackend {
 public:
  explicit FeedBackend(std::deque<Message> steps) : steps_(std::move(steps)) {}
  void Poll(std::deque<Message>& queue, uint32_t) override {
    // Counted here rather than by the caller's count of empty polls, which
    // carries over from an earlier backend: the loop's entry must not see
    // the first step.
    if (++idle_ < 3) return;
    idle_ = 0;
    if (steps_.empty()) {
      const bool down = (++rescue_ % 2) == 1;
      queue.push_back(Message{MainWindow, down ? platform::kMsgLeftDown : platform::kMsgLeftUp,
                              down ? platform::kKeyStateLeft : 0u,
                              platform::MouseParam(kRescueX, kRescueY), 0});
      return;
    }
    queue.push_back(steps_.front());
    steps_.pop_front();
  }
  static constexpr int32_t kRescueX = 400;
  static constexpr int32_t kRescueY = 400;
  static constexpr int16_t kRescueCommand = 41;

 private:
  std::deque<Message> steps_;
  uint32_t rescue_ = 0;
  int idle_ = -2;
};

Message Mouse(uint32_t message, int32_t x, int32_t y, uint32_t keys) {
  return Message{MainWindow, message, keys, platform::MouseParam(x, y), 0};
}
void Click(std::deque<Message>& m, int32_t x, int32_t y) {
  m.push_back(Mouse(platform::kMsgMouseMove, x, y, 0));
  m.push_back(Mouse(platform::kMsgLeftDown, x, y, platform::kKeyStateLeft));
  m.push_back(Mouse(platform::kMsgLeftUp, x, y, 0));
}
void RightClick(std::deque<Message>& m, int32_t x, int32_t y) {
  m.push_back(Mouse(platform::kMsgMouseMove, x, y, 0));
  m.push_back(Mouse(platform::kMsgRightDown, x, y, platform::kKeyStateRight));
  m.push_back(Mouse(platform::kMsgRightUp, x, y, 0));
}
void MiddleClick(std::deque<Message>& m, int32_t x, int32_t y) {
  m.push_back(Mouse(platform::kMsgMouseMove, x, y, 0));
  m.push_back(Mouse(platform::kMsgMiddleDown, x, y, platform::kKeyStateMiddle));
  m.push_back(Mouse(platform::kMsgMiddleUp, x, y, 0));
}
void Char(std::deque<Message>& m, char c) {
  m.push_back(Message{MainWindow, platform::kMsgChar, uintptr_t(uint8_t(c)), platform::KeyParam(0), 0});
}
void AltLetter(std::deque<Message>& m, char c) {
  m.push_back(Message{MainWindow, platform::kMsgSysChar, uintptr_t(uint8_t(c)),
                      intptr_t(platform::kKeyAltBit | 1u), 0});
}
void F9(std::deque<Message>& m) {
  m.push_back(Message{MainWindow, platform::kMsgKeyDown, platform::kVkF1 + 8, platform::KeyParam(67), 0});
}

// One 42-byte menu record: text in columns 1-19, row flag 29, hotkey 36,
// code 37-40, CR LF.
std::string MenuRecord(const std::string& text, char hotkey, int code) {
  std::string r(40, ' ');
  r.replace(0, std::min<size_t>(text.size(), 19), text.substr(0, 19));
  r[35] = hotkey;
  if (code != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%4d", code);
    r.replace(36, 4, digits);
  }
  return r + "\r\n";
}

struct Entry {
  std::string text;
  char hotkey;
  int code;
};
std::string MenuPage(const std::vector<Entry>& entries) {
  std::string page;
  for (int i = 0; i < 26; ++i) {
    page += i < int(entries.size()) ? MenuRecord(entries[i].text, entries[i].hotkey, entries[i].code)
                                    : MenuRecord("", ' ', 0);
  }
  return page;
}

// Side-menu button i (page shown in the side layout): its middle.
constexpr int32_t kSideX = 930;
int32_t SideY(int i) { return 51 + 17 * i + 17 + 8; }

class InputLoopTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    LoadSettings();
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    display[63] = 1;  // side menu only
    display[85] = 1;  // rulers
    display[86] = 1;  // layer list
    WriteSection(3, display, sizeof display);
    LayoutMode = 1;
    testing::EnsureHeadlessWindow(1024, 768);

    std::string file = MenuPage({{"File", 'F', 9902}, {"Draw", 'D', 9904}, {"Help", 'H', 7901}});
    file += MenuPage({});                                                   // page 1
    file += MenuPage({{"Select all", 'A', 43}, {"Save", 'S', 3113}});       // page 2
    file += MenuPage({});                                                   // page 3
    file += MenuPage({{"Line", 'L', 100}, {"Circle", 'C', 110}});           // page 4
    WriteFile("ZARN.TXT", file);
    Assign(MenuFileVar, Path("ZARN.TXT"));
    Reset(MenuFileVar, 1, 0);

    ModuleMode = 0;
    TopBarSet = 1;
    MenuDisplayFlags = 7;
    ViewType = 2;
    CommandCode = 0;
    HelpMode = 0;
    TopButtonFlags = 0;
    DragFlags = 0;
    SelectionActive = 0;
    for (int32_t& c : LayerRecordCounts) c = 0;
    SetupScreen();
    ReloadMenus();
    FitViewToBox(WorkArea);
  }
  void TearDown() override {
    platform::UseHeadlessBackend(1024, 768);
    if (MenuFileVar.IsOpen()) Close(MenuFileVar);
    ReleaseMenuTables();
    for (int32_t& c : LayerRecordCounts) c = 0;
    TempProgramFolder::TearDown();
  }
  // Runs the loop once over the messages; the command code it leaves.
  int16_t Run(std::deque<Message> messages) {
    platform::UseBackend(std::make_unique<FeedBackend>(std::move(messages)));
    // A run ends on a button press; its release belonged to the old feed.
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    ClearKeyQueue();
    MainInputLoop();
    return CommandCode;
  }
};

TEST_F(InputLoopTest, SideMenuClickGivesItsCommand) {
  std::deque<Message> m;
  Click(m, kSideX, SideY(1));
  EXPECT_EQ(Run(m), 3113);
  EXPECT_EQ(ReadyFlag, 1);
}

TEST_F(InputLoopTest, AltLetterPicksTheCommandBarEntry) {
  ASSERT_EQ(SideMenuPage, 2);
  std::deque<Message> m;
  AltLetter(m, 'd');
  Click(m, kSideX, SideY(1));  // page 4 now: "Circle"
  EXPECT_EQ(Run(m), 110);
  EXPECT_EQ(SideMenuPage, 4);
}

TEST_F(InputLoopTest, AltLetterWithoutEntryDoesNothing) {
  std::deque<Message> m;
  AltLetter(m, 'q');
  Click(m, kSideX, SideY(0));
  EXPECT_EQ(Run(m), 43);
  EXPECT_EQ(SideMenuPage, 2);
}

TEST_F(InputLoopTest, AltLetterWhileTheCommandBarIsInactiveDoesNothing) {
  MenuDisplayFlags = 6;
  std::deque<Message> m;
  AltLetter(m, 'd');
  Click(m, kSideX, SideY(0));
  EXPECT_EQ(Run(m), 43);
  EXPECT_EQ(SideMenuPage, 2);
}

TEST_F(InputLoopTest, PlainLetterPicksTheSideEntry) {
  // "S" typed as a plain key is the side menu's hotkey, not Delete.
  std::deque<Message> m;
  Char(m, 's');
  EXPECT_EQ(Run(m), 3113);
  // A letter no side entry has does nothing.
  std::deque<Message> n;
  Char(n, 'x');
  Click(n, kSideX, SideY(0));
  EXPECT_EQ(Run(n), 43);
}

// The hover help of the layer list names the current layer in the words
// shown, as it names the others by their number.
TEST_F(InputLoopTest, TheCurrentLayersHoverHelpReadsEnglish) {
  const testing::ScopedShippedTexts texts;
  CurrentLayer = 2;
  auto help = [](int16_t row) {
    CloseLayerTooltip();
    CursorX = int16_t(LayerListArea.Left + 5);
    CursorY = int16_t(LayerListArea.Top + kLayerCellHeight * row + 5);
    std::vector<TDrawCall> calls;
    RecordDrawing(&calls);
    LayerTooltip();
    RecordDrawing(nullptr);
    CloseLayerTooltip();
    for (const TDrawCall& c : calls)
      if (c.op == "OutTextTahoma") return c.text;
    return std::string();
  };
  const std::string current = help(2), other = help(3);
  CurrentLayer = 0;
  EXPECT_EQ(current.rfind("Current layer, ", 0), 0u) << current;
  EXPECT_EQ(other.rfind("Layer 3, ", 0), 0u) << other;
}

TEST_F(InputLoopTest, HelpModeShowsHelpAndRunsNothing) {
  WriteFile("Z4HELP.TXT", "#3113 Save\r\nSaves the drawing under its name.\r\n");
  std::vector<TDrawCall> calls;
  RecordDrawing(&calls);
  std::deque<Message> m;
  F9(m);
  Click(m, kSideX, SideY(1));  // "Save": only its help
  // The help window empties the key queue when it opens; Escape closes it.
  for (int i = 0; i < 4; ++i) m.push_back(Mouse(platform::kMsgMouseMove, kSideX, SideY(1), 0));
  Char(m, 27);
  // Then the loop waits for the next command: the feed's closing click in
  // the drawing area gives the select command.
  const int16_t code = Run(m);
  RecordDrawing(nullptr);
  EXPECT_EQ(code, FeedBackend::kRescueCommand);
  EXPECT_EQ(HelpMode, 0);
  bool helpShown = false;
  for (const TDrawCall& c : calls) {
    if (c.text == "Saves the drawing under its name.") helpShown = true;
  }
  EXPECT_TRUE(helpShown);
}

TEST_F(InputLoopTest, RightClickInEmptyDrawingGivesNoCommand) {
  std::deque<Message> m;
  RightClick(m, 400, 300);
  Click(m, kSideX, SideY(0));
  EXPECT_EQ(Run(m), 43);
}

TEST_F(InputLoopTest, RightClickOverRecordsOpensTheContextMenu) {
  LayerRecordCounts[0] = 12;
  std::deque<Message> m;
  RightClick(m, 400, 300);
  EXPECT_EQ(Run(m), 45);
}

TEST_F(InputLoopTest, LeftClickInTheDrawingGivesTheSelectCommand) {
  std::deque<Message> m;
  Click(m, 300, 300);
  EXPECT_EQ(Run(m), 41);
  EXPECT_EQ(ReadyFlag, 1);
}

TEST_F(InputLoopTest, MiddleButtonInTheDrawingShowsTheHelpLineMenu) {
  std::deque<Message> m;
  MiddleClick(m, 300, 300);
  EXPECT_EQ(Run(m), 1698);
}

TEST_F(InputLoopTest, LayerListAndRulerClicks) {
  struct Case {
    int32_t x, y;
    int16_t code;
  };
  const Case cases[] = {{10, 100, 7927}, {300, 57, 1696}, {28, 300, 1697}};
  for (const Case& c : cases) {
    std::deque<Message> m;
    Click(m, c.x, c.y);
    EXPECT_EQ(Run(m), c.code) << c.x << "," << c.y;
  }
}

TEST_F(InputLoopTest, PathDirectionButtonTogglesWithRedraw) {
  const TButtonRec b = TopRowButtons[5];
  ASSERT_EQ(int(b.State), 1);
  const int32_t x = (b.X1 + b.X2) / 2, y = (b.Y1 + b.Y2) / 2;
  std::deque<Message> first;
  Click(first, x, y);
  EXPECT_EQ(Run(first), 40);
  EXPECT_NE(TopButtonFlags & kPathDirectionsOn, 0);
  std::deque<Message> second;
  Click(second, x, y);
  EXPECT_EQ(Run(second), 1102);
  EXPECT_EQ(TopButtonFlags & kPathDirectionsOn, 0);
}

TEST_F(InputLoopTest, ResetTopButtonsKeepsTheF2Marks) {
  const platform::Pixel red = platform::RgbToPixel(platform::MakeRgb(255, 0, 0));
  RegisterNamedBitmap(false, "MarkF2", platform::Surface(5, 5, red));
  TopBarSet = 1;
  DrawTopButtonBar();
  auto marked = [&](int icon) {
    const TButtonRec& b = TopIconButtons[icon];
    for (int32_t y = 43; y < 48; ++y)
      for (int32_t x = b.X1 + 3; x < b.X1 + 8; ++x)
        if (platform::Framebuffer().At(x, y) != red) return false;
    return true;
  };
  ASSERT_TRUE(marked(kIconHelp));
  ASSERT_TRUE(marked(kIconParameter));
  ResetTopButtons();
  EXPECT_TRUE(marked(kIconHelp));
  EXPECT_TRUE(marked(kIconParameter));
  // The undo button has no mark and gets none.
  EXPECT_FALSE(marked(kIconUndo));
}

TEST_F(InputLoopTest, TopButtonsGiveTheirCodes) {
  const TButtonRec zoomIn = TopRowButtons[4];
  ASSERT_EQ(int(zoomIn.State), 1);
  std::deque<Message> m;
  Click(m, (zoomIn.X1 + zoomIn.X2) / 2, (zoomIn.Y1 + zoomIn.Y2) / 2);
  EXPECT_EQ(Run(m), 1107);
  const TButtonRec undo = TopIconButtons[kIconUndo];
  if (undo.State == 1) {
    std::deque<Message> n;
    Click(n, (undo.X1 + undo.X2) / 2, (undo.Y1 + undo.Y2) / 2);
    EXPECT_EQ(Run(n), 632);
  }
}

TEST_F(InputLoopTest, TooltipFollowsThePointerOverTopButtons) {
  const TButtonRec b = TopRowButtons[2];
  CursorX = MouseX = int16_t((b.X1 + b.X2) / 2);
  CursorY = MouseY = int16_t((b.Y1 + b.Y2) / 2);
  CursorMode = 4;
  TopButtonTooltip();
  EXPECT_EQ(TooltipIndex, 1);
  EXPECT_NE(uint32_t(HintWindow.Background), 0u);
  EXPECT_LE(int(HintWindow.X2), int(ScreenLastColumn));  // kept on the screen
  TopButtonTooltip();  // the same button: nothing new
  EXPECT_EQ(TooltipIndex, 1);
  CursorX = MouseX = 400;
  CursorY = MouseY = 400;
  TopButtonTooltip();
  EXPECT_EQ(TooltipIndex, -1);
  EXPECT_EQ(uint32_t(HintWindow.Background), 0u);
  // A re-layout draws the screen anew: an open tooltip is only forgotten.
  CursorX = MouseX = int16_t((b.X1 + b.X2) / 2);
  CursorY = MouseY = int16_t((b.Y1 + b.Y2) / 2);
  TopButtonTooltip();
  ASSERT_EQ(TooltipIndex, 1);
  const size_t bitmaps = LiveBitmapCount();
  RelayoutScreen();
  EXPECT_EQ(TooltipIndex, -1);
  EXPECT_EQ(uint32_t(HintWindow.Background), 0u);
  EXPECT_EQ(LiveBitmapCount(), bitmaps - 1);
}

TEST_F(InputLoopTest, ZoomKeyWithoutMenusAsksForARedraw) {
  MenuDisplayFlags = 0;
  const float width = ViewRight - ViewLeft;
  std::deque<Message> m;
  m.push_back(Mouse(platform::kMsgMouseMove, 300, 300, 0));
  Char(m, '+');
  EXPECT_EQ(Run(m), 0);
  EXPECT_EQ(RedrawRequest, 1);
  EXPECT_LT(ViewRight - ViewLeft, width);
  RedrawRequest = 0;
}

TEST_F(InputLoopTest, TabRunsTheTransformDialogAndLeavesNoCommand) {
  std::deque<Message> m;
  m.push_back(Mouse(platform::kMsgMouseMove, 300, 300, 0));
  Char(m, '\t');
  Click(m, kSideX, SideY(0));
  // The dialog ran in the loop; the loop went on to the next choice.
  EXPECT_EQ(Run(m), 43);
}

TEST(InputLoopCommandsTest, DragRepeatCommands) {
  const int32_t repeat[] = {69, 84, 93, 101, 105, 107, 114, 116, 121, 611,
                            613, 618, 633, 635, 651, 653, 1112, 1115};
  const int32_t once[] = {0, 41, 68, 92, 102, 104, 108, 113, 115, 122,
                          610, 612, 619, 632, 636, 650, 654, 1111, 1113, 1116};
  for (int32_t c : repeat) EXPECT_TRUE(IsDragRepeatCommand(c)) << c;
  for (int32_t c : once) EXPECT_FALSE(IsDragRepeatCommand(c)) << c;
}

TEST(InputLoopCommandsTest, CursorModeKindsThatAcceptTheNext) {
  struct Case {
    uint8_t wanted, current, after;
  };
  const Case cases[] = {
      {4, 4, 4},   {4, 5, 4},   {0, 1, 0},   {7, 8, 7},    {3, 2, 3},
      {5, 6, 6},   {8, 9, 9},   {10, 11, 11}, {12, 13, 13}, {14, 15, 15},
      {5, 7, 5},   {6, 7, 6},   {14, 13, 14},
  };
  SoftwareCursorShown = 0;
  for (const Case& c : cases) {
    WantedCursorMode = c.wanted;
    CursorMode = c.current;
    SyncCursorMode();
    EXPECT_EQ(CursorMode, c.after) << int(c.wanted) << " " << int(c.current);
  }
  WantedCursorMode = 0;
  CursorMode = 4;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
