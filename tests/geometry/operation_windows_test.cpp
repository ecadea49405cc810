#include "geometry/merge_dialog.h"
#include "geometry/line_patterns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "ui/field_dialogs.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

class MergeDialogTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    std::filesystem::copy_file(std::filesystem::path(ZARN_SHIPPED) / kTextFileName,
                               std::filesystem::path(ProgramFolder) / kTextFileName,
                               std::filesystem::copy_options::overwrite_existing);
    OpenTextFile();
    LoadBitmapStore(ZARN_SHIPPED);
    zarn::testing::EnsureHeadlessWindow(800, 600);
    UseHeadlessBackend(800, 600);
    PumpMessages();
    SetFullViewPort();
    keepSidePanel_ = SidePanelX;
    SidePanelX = 624;
    MouseButtonState = 0;
    CursorMode = 0;
    SoftwareCursorShown = 0;
    ClearKeyQueue();
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    UseHeadlessBackend(800, 600);
    SidePanelX = keepSidePanel_;
    ClearKeyQueue();
    TempProgramFolder::TearDown();
  }

  // Runs the window with the clicks; when they run out, right clicks follow.
  static int Run(std::deque<Message> steps, std::vector<TDrawCall>* log = nullptr) {
    zarn::testing::UseScriptedInput(std::move(steps));
    RecordDrawing(log);
    const int op = RunMergeDialog();
    RecordDrawing(nullptr);
    return op;
  }
  static std::deque<Message> ClickOn(const TButtonRec& b) {
    const int32_t x = (b.X1 + b.X2) / 2, y = (b.Y1 + b.Y2) / 2;
    return {zarn::testing::MoveTo(x, y), zarn::testing::MoveTo(x, y),
            zarn::testing::LeftDown(x, y), zarn::testing::LeftUp(x, y)};
  }

  // ZARN_LOOK=FILE keeps the screen as a plain PPM picture to look at (with
  // the suffix added to the name when there are several).
  static void KeepToLookAt(const platform::Surface& shot, const std::string& suffix = "") {
    if (const char* look = std::getenv("ZARN_LOOK")) {
      std::ofstream out(look + suffix, std::ios::binary);
      out << "P6 " << shot.width << ' ' << shot.height << " 255\n";
      for (Pixel p : shot.pixels) out << char(p >> 16) << char(p >> 8) << char(p);
    }
  }

  int16_t keepSidePanel_ = 0;
};

TEST_F(MergeDialogTest, LayoutPutsTheFiveButtonsInThreeRows) {
  const TMergeDialogLayout l = LayOutMergeDialog(623);
  EXPECT_EQ(int(l.Window.X2) - int(l.Window.X1), 236);
  EXPECT_EQ(int(l.Window.Y1), 96);
  EXPECT_EQ(int(l.Window.Y2), 426);
  // The merge picture at the left of the first row, the cut-out button at its right.
  EXPECT_LT(l.PictureX + kMergePictureWidth, l.ColumnX);
  EXPECT_LT(l.PictureY + kMergePictureHeight, l.RowY[0]);
  EXPECT_GT(int(l.Buttons[1].X1), l.ColumnX);
  EXPECT_LT(int(l.Buttons[1].Y2), l.RowY[0]);
  // Union and common part in the second row, the differences in the third.
  for (int op : {2, 3}) EXPECT_TRUE(int(l.Buttons[op].Y1) > l.RowY[0] && int(l.Buttons[op].Y2) < l.RowY[1]);
  for (int op : {4, 5}) EXPECT_TRUE(int(l.Buttons[op].Y1) > l.RowY[1] && int(l.Buttons[op].Y2) < 426);
  for (int op : {2, 4}) EXPECT_LT(int(l.Buttons[op].X2), l.ColumnX);
  for (int op : {3, 5}) EXPECT_GT(int(l.Buttons[op].X1), l.ColumnX);
  // Every button holds its picture and a caption row below it, inside the window.
  for (int op = 1; op <= kMergeOperationCount; ++op) {
    const TButtonRec& b = l.Buttons[size_t(op)];
    EXPECT_GE(int(b.X2) - int(b.X1), kMergePictureWidth + 8) << op;
    EXPECT_GE(int(b.Y2) - int(b.Y1), kMergePictureHeight + 20) << op;
    EXPECT_GT(int(b.X1), int(l.Window.X1));
    EXPECT_LT(int(b.X2), int(l.Window.X2));
  }
  // The cancel icon in the top right corner.
  EXPECT_EQ(MergeDialogHit(l, int(l.Window.X2) - 10, int(l.Window.Y1) + 10), -1);
  EXPECT_EQ(MergeDialogHit(l, l.PictureX + 10, l.PictureY + 10), 0);
}

TEST_F(MergeDialogTest, AClickOnAButtonChoosesItsOperation) {
  const TMergeDialogLayout l = LayOutMergeDialog(623);
  for (int op = 1; op <= kMergeOperationCount; ++op) {
    std::vector<TDrawCall> log;
    EXPECT_EQ(Run(ClickOn(l.Buttons[size_t(op)]), &log), op);
    // The window shows the merge picture and all five operation pictures,
    // then the chosen one again, pressed.
    std::vector<std::string> pictures;
    for (const TDrawCall& c : log)
      if (c.text.rfind("Verschm", 0) == 0) pictures.push_back(c.text);
    ASSERT_EQ(pictures.size(), 7u) << op;
    EXPECT_EQ(pictures[0], "Verschmelzen");
    EXPECT_EQ(pictures[6], pictures[size_t(op)]);
  }
}

TEST_F(MergeDialogTest, CancelIconAndRightButtonCancel) {
  const TMergeDialogLayout l = LayOutMergeDialog(623);
  EXPECT_EQ(Run(ClickOn(l.Cancel)), 0);
  EXPECT_EQ(Run(zarn::testing::RightClickAt(300, 300)), 0);
  // A click beside the buttons is passed over.
  std::deque<Message> steps = ClickOn(ActiveButton(l.PictureX, l.PictureY, l.PictureX + 10,
                                                   l.PictureY + 10));
  for (const Message& m : ClickOn(l.Buttons[5])) steps.push_back(m);
  EXPECT_EQ(Run(steps), 5);
}

TEST_F(MergeDialogTest, TheWindowShowsTheSetsAndWhatEachOperationKeeps) {
  platform::Surface shot;
  platform::UseBackend(std::make_unique<zarn::testing::SnapshotWhenDone>(
      std::deque<Message>{zarn::testing::MoveTo(10, 10)}, shot));
  EXPECT_EQ(RunMergeDialog(), 0);
  ASSERT_EQ(shot.width, 800);
  KeepToLookAt(shot);
  const TMergeDialogLayout l = LayOutMergeDialog(623);
  // Inside a button's picture at (px, py): set A alone, the overlap, set B alone.
  const auto at = [&](int op, int px, int py) {
    const TButtonRec& b = l.Buttons[size_t(op)];
    const int x0 = b.X1 + ((b.X2 - b.X1) - kMergePictureWidth) / 2, y0 = b.Y1 + 4;
    return shot.At(x0 + px, y0 + py);
  };
  const Pixel white = platform::RgbToPixel(platform::MakeRgb(255, 255, 255));
  struct Case { int op; bool a, both, b; };
  for (const Case c : {Case{2, true, true, true}, Case{3, false, true, false},
                       Case{4, false, false, true}, Case{5, true, false, false}}) {
    EXPECT_EQ(at(c.op, 20, 30) != white, c.a) << c.op;
    EXPECT_EQ(at(c.op, 40, 35) != white, c.both) << c.op;
    EXPECT_EQ(at(c.op, 60, 35) != white, c.b) << c.op;
  }
}

class LinePatternWindowTest : public MergeDialogTest {
 protected:
  void SetUp() override {
    MergeDialogTest::SetUp();
    LoadSettings();
    BuildBasePalette();  // the previews draw in palette colours
    ResetUiColours();
    uint8_t section[1 + kLinePatternCount * sizeof(TLinePatternRec)] = {};
    section[0] = 1;
    TLinePatternRec p[kLinePatternCount] = {{0, 2, 3, {2, -1}},
                                            {0, 4, 6, {3, -1, 0, -2}},
                                            {0, 2, 2, {0, -2}},
                                            {0, 1, 5, {5}}};
    std::memcpy(section + 1, p, sizeof p);
    WriteSection(kLinePatternSection, section, sizeof section);
  }
  static std::deque<Message> ClickAt(const int16_t box[4]) {
    return ClickOn(ActiveButton(box[0], box[1], box[2], box[3]));
  }
  static uint8_t StoredSelection() {
    uint8_t section[1 + kLinePatternCount * sizeof(TLinePatternRec)];
    ReadSection(kLinePatternSection, section, sizeof section);
    return section[0];
  }
};

TEST_F(LinePatternWindowTest, LayoutAndPreviewSpans) {
  const TLinePatternWindowLayout l = LayOutLinePatternWindow();
  EXPECT_EQ(l.X2 - l.X1, 416);
  for (int i = 0; i < kLinePatternCount; ++i) {
    EXPECT_EQ(LinePatternWindowHit(l, l.Preview[i][0] + 8, l.Preview[i][1] + 8), i + 1);
  }
  EXPECT_EQ(LinePatternWindowHit(l, l.X1 + 50, l.Y1 + 150), kPatternHitEdit);
  EXPECT_EQ(LinePatternWindowHit(l, (l.X1 + l.X2) / 2, l.Y1 + 150), kPatternHitOk);
  EXPECT_EQ(LinePatternWindowHit(l, l.X2 - 50, l.Y1 + 150), kPatternHitCancel);
  EXPECT_EQ(LinePatternWindowHit(l, l.X1 + 50, l.Y1 + 60 + 1), 0);  // between two previews

  // {2, -1} eight times over 240 pixels: dashes of 20, gaps of 10.
  TLinePatternRec dash{0, 2, 3, {2, -1}};
  const auto spans = PatternPreviewSpans(dash, 0, 240);
  ASSERT_EQ(spans.size(), 8u);
  EXPECT_EQ(spans[0], std::make_pair(0, 20));
  EXPECT_EQ(spans[7], std::make_pair(210, 230));
  // A dot is a span of one point; a pattern of no length draws nothing.
  TLinePatternRec dots{0, 2, 2, {0, -2}};
  EXPECT_EQ(PatternPreviewSpans(dots, 0, 160)[1], std::make_pair(20, 20));
  TLinePatternRec empty{0, 1, 0, {0}};
  EXPECT_TRUE(PatternPreviewSpans(empty, 0, 160).empty());
}

TEST_F(LinePatternWindowTest, OkStoresTheSelectionAndCancelKeepsIt) {
  const TLinePatternWindowLayout l = LayOutLinePatternWindow();
  std::deque<Message> steps = ClickAt(l.Preview[2]);
  for (const Message& m : ClickAt(l.Ok)) steps.push_back(m);
  zarn::testing::UseScriptedInput(std::move(steps));
  TLinePatternRec chosen{};
  EXPECT_TRUE(ChooseLinePattern(chosen));
  EXPECT_EQ(chosen.Count, 2);
  EXPECT_FLOAT_EQ(chosen.Dashes[1], -2);
  EXPECT_EQ(StoredSelection(), 3);

  // Cancel by its button: the pattern clicked is returned, nothing stored.
  steps = ClickAt(l.Preview[1]);
  for (const Message& m : ClickAt(l.Cancel)) steps.push_back(m);
  zarn::testing::UseScriptedInput(std::move(steps));
  EXPECT_FALSE(ChooseLinePattern(chosen));
  EXPECT_EQ(chosen.Count, 4);
  EXPECT_EQ(StoredSelection(), 3);
  // And by the right button.
  zarn::testing::UseScriptedInput(zarn::testing::RightClickAt(600, 400));
  EXPECT_FALSE(ChooseLinePattern(chosen));
  EXPECT_EQ(chosen.Count, 2);
}

TEST_F(LinePatternWindowTest, TheSelectedPreviewIsDarkWithLightDashes) {
  const TLinePatternWindowLayout l = LayOutLinePatternWindow();
  platform::Surface shot;
  platform::UseBackend(std::make_unique<zarn::testing::SnapshotWhenDone>(
      std::deque<Message>{zarn::testing::MoveTo(600, 400)}, shot));
  TLinePatternRec chosen{};
  EXPECT_FALSE(ChooseLinePattern(chosen));
  ASSERT_EQ(shot.width, 800);
  KeepToLookAt(shot);
  const int32_t y0 = (l.Preview[0][1] + l.Preview[0][3]) / 2;
  const int32_t y1 = (l.Preview[1][1] + l.Preview[1][3]) / 2;
  const int32_t x = l.Preview[0][0] + 6;  // on the first dash of both
  EXPECT_NE(shot.At(x, y0), shot.At(x, y0 - 4));  // dash against the box
  EXPECT_NE(shot.At(x, y1), shot.At(x, y1 - 4));
  EXPECT_NE(shot.At(x, y0 - 4), shot.At(x, y1 - 4));  // selected against plain box
}


// The pattern editor: dashes 1-6 in the left column, 7-12 in the right.
class LinePatternEditorTest : public LinePatternWindowTest {
 protected:
  static Message Key(uint32_t vk, uint32_t scan) { return zarn::testing::KeyDown(vk, scan); }
  static void Type(std::deque<Message>& steps, const std::string& text) {
    zarn::testing::AppendTyped(steps, text);
  }
  static TLinePatternRec Edited(std::deque<Message> steps) {
    steps.push_front(zarn::testing::MoveTo(5, 5));
    // Each step waits for the keys before it to be read, so that a click
    // comes in the field it is meant for (not in a wait for released buttons).
    zarn::testing::UseInput(std::make_unique<zarn::testing::PacedInput>(
        std::move(steps), nullptr, std::deque<Message>{},
        zarn::testing::Pacing(true, false, 20000)));
    TLinePatternRec p{0, 2, 3, {2, -1}};
    EditLinePattern(p);
    return p;
  }
  // Built after the window exists (a message names it).
  static Message Down() { return Key(kVkDown, 80); }
  static Message Up() { return Key(kVkUp, 72); }
  static Message PageDown() { return Key(kVkNext, 81); }
  static Message F1() { return Key(kVkF1, 59); }
};

TEST_F(LinePatternEditorTest, ValuesGoToTheSlotOfTheirColumnAndRow) {
  // Dash 1, down to dash 2, across to dash 8, up to dash 7.
  std::deque<Message> steps;
  Type(steps, "3");
  steps.push_back(Down());
  Type(steps, "0");
  steps.push_back(PageDown());
  Type(steps, "-0.25");
  steps.push_back(Up());
  Type(steps, "0.5");
  steps.push_back(F1());
  TLinePatternRec p = Edited(steps);
  const float want[kLinePatternDashes] = {3, 0, 0, 0, 0, 0, 0.5f, -0.25f, 0, 0, 0, 0};
  for (int i = 0; i < kLinePatternDashes; ++i) EXPECT_FLOAT_EQ(p.Dashes[i], want[i]) << i;
  // The count runs to the last non-zero dash; a zero dash within is a dot.
  EXPECT_EQ(p.Count, 8);
  EXPECT_FLOAT_EQ(p.Total, 3.75f);

  // Zeroing the last dash shortens the pattern; Enter through the last field accepts.
  steps = {Down()};
  Type(steps, "0");
  for (int i = 0; i < 11; ++i) Type(steps, "\r");
  p = Edited(steps);
  EXPECT_EQ(p.Count, 1);
  EXPECT_FLOAT_EQ(p.Total, 2);
  EXPECT_FLOAT_EQ(p.Dashes[1], 0);
}

TEST_F(LinePatternEditorTest, CancelLeavesThePatternAlone) {
  for (const bool byButton : {false, true}) {
    SCOPED_TRACE(byButton);
    std::deque<Message> steps;
    Type(steps, "7");
    steps.push_back(PageDown());
    Type(steps, "8");
    if (byButton) {
      // Held for a few polls, as a real press is, so that the field sees it.
      steps.push_back(zarn::testing::RightDown(10, 10));
      for (int i = 0; i < 4; ++i)
        steps.push_back(zarn::testing::Mouse(kMsgMouseMove, 10, 10, kKeyStateRight));
      steps.push_back(zarn::testing::RightUp(10, 10));
    } else {
      Type(steps, "\x1b");
    }
    const TLinePatternRec before{0, 2, 3, {2, -1}};
    const TLinePatternRec p = Edited(steps);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
  }
}

TEST_F(LinePatternEditorTest, TheChoosersEditButtonChangesTheSelectedPattern) {
  const TLinePatternWindowLayout l = LayOutLinePatternWindow();
  // The second pattern {3, -1, 0, -2}: its seventh dash becomes 4.
  std::deque<Message> keys{PageDown()};
  Type(keys, "4");
  keys.push_back(F1());
  std::deque<zarn::testing::InputStep> steps =
      zarn::testing::Steps({ClickAt(l.Preview[1]), ClickAt(l.Edit), keys});
  // The OK click only once the editor has closed (it waits for no buttons).
  for (int i = 0; i < 8; ++i) steps.push_back(std::function<void()>([] {}));
  for (const Message& m : ClickAt(l.Ok)) steps.push_back(m);
  zarn::testing::UseInput(std::make_unique<zarn::testing::PacedInput>(
      std::move(steps), zarn::testing::Pacing(true)));
  TLinePatternRec chosen{};
  EXPECT_TRUE(ChooseLinePattern(chosen));
  EXPECT_EQ(chosen.Count, 7);
  EXPECT_FLOAT_EQ(chosen.Dashes[6], 4);
  EXPECT_FLOAT_EQ(chosen.Total, 10);
  uint8_t section[1 + kLinePatternCount * sizeof(TLinePatternRec)];
  ReadSection(kLinePatternSection, section, sizeof section);
  TLinePatternRec stored{};
  std::memcpy(&stored, section + 1 + sizeof(TLinePatternRec), sizeof stored);
  EXPECT_EQ(std::memcmp(&stored, &chosen, sizeof stored), 0);
  EXPECT_EQ(section[0], 2);
}

TEST_F(LinePatternEditorTest, TheEditorStandsBesideThePreviewsInTwoColumns) {
  const TLinePatternWindowLayout l = LayOutLinePatternWindow();
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1280, 800}}) {
    SCOPED_TRACE(w);
    zarn::testing::EnsureHeadlessWindow(w, h);
    UseHeadlessBackend(w, h);
    SetFullViewPort();
    platform::Surface shot;
    // The screen is kept once the editor waits in its first field; right
    // clicks then close the editor and the chooser.
    std::deque<Message> steps = ClickAt(l.Edit);
    steps.push_back(zarn::testing::MoveTo(w - 20, h - 20));
    zarn::testing::UseInput(std::make_unique<zarn::testing::PacedInput>(std::move(steps), &shot));
    TLinePatternRec chosen{};
    EXPECT_FALSE(ChooseLinePattern(chosen));
    ASSERT_EQ(shot.width, w);
    KeepToLookAt(shot, "-" + std::to_string(w) + ".ppm");
    // Two columns of six white value cells, placed as the engine places a
    // 416-pixel, 9-row dialog, below the previews.
    const TDialogPlacement p = PlaceFieldDialog(5, 416, 9);
    EXPECT_GT(int(p.Y1), int(l.Y2));
    const Pixel white = shot.At(p.X1 + 208 - 12, p.Y1 + 32 + 3);
    for (int column = 0; column < 2; ++column) {
      for (int row = 0; row < 7; ++row) {
        const int32_t x = p.X1 + 208 * (column + 1) - 12, y = p.Y1 + 32 + 16 * row + 3;
        EXPECT_EQ(shot.At(x, y) == white, row < 6) << column << ' ' << row;
      }
    }
    // The previews stay drawn beside it.
    const int32_t y0 = (l.Preview[0][1] + l.Preview[0][3]) / 2;
    EXPECT_NE(shot.At(l.Preview[0][0] + 6, y0), shot.At(l.Preview[0][0] + 6, y0 - 4));
  }
  zarn::testing::EnsureHeadlessWindow(800, 600);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
