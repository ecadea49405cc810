#include "ui/point_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "relief/model/raster/relief_command_support.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

// Input that arrives at given times of a manual clock: every poll of the
// window lets one millisecond pass, and a message is handed over once its
// time has come and the program has found its queue empty twice (one step
// per poll of the input code). When the list has run out and the program
// still waits long, a right click ends the loop, so a failing test fails
// instead of hanging.
class TimedFeed : public Backend {
 public:
  TimedFeed(ManualClock& clock, std::deque<std::pair<uint64_t, Message>> steps)
      : clock_(clock), start_(clock.NowMs()), steps_(std::move(steps)) {}
  bool Open(const std::string&, int32_t& w, int32_t& h, ShowMode) override {
    w = 800;
    h = 600;
    return true;
  }
  void Poll(std::deque<Message>& queue, uint32_t waiting) override {
    clock_.Advance(1);
    if (!steps_.empty()) {
      if (waiting < 2 || clock_.NowMs() - start_ < steps_.front().first) return;
      queue.push_back(steps_.front().second);
      steps_.pop_front();
      return;
    }
    if (waiting < 20000) return;
    ++rescues;
    const bool down = (rescues % 2) == 1;
    queue.push_back(Message{MainWindow, down ? kMsgRightDown : kMsgRightUp,
                            down ? kKeyStateRight : 0u, MouseParam(0, 0), 0});
  }
  void Present(const Surface&) override {}
  void SetTitle(const std::string&) override {}
  Point WindowOrigin() override { return {}; }
  void WarpPointer(int32_t, int32_t) override {}
  void SetCapture(bool) override {}
  void Close() override {}
  int rescues = 0;

 private:
  ManualClock& clock_;
  uint64_t start_;
  std::deque<std::pair<uint64_t, Message>> steps_;
};

Message Mouse(uint32_t message, int32_t x, int32_t y, uint32_t keys) {
  return Message{MainWindow, message, keys, MouseParam(x, y), 0};
}
Message Char(char c) { return Message{MainWindow, kMsgChar, uint8_t(c), 1, 0}; }

using zarn::testing::MakeTextFile;

// --- The coordinate text ----------------------------------------------------------------

class PointTextTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    UseHeadlessBackend(800, 600);
    WriteFile(kTextFileName, MakeTextFile({{kTextWrongValueCount, "Wrong number of values"},
                                           {kTextShowCoordinateHelp, "Show help?"},
                                           {kTextValueNotEvaluated, "Not a number"}},
                                          4800));
    OpenTextFile();
    ASSERT_TRUE(TextFileVar.IsOpen());
    SilentMode = 0;
    CommandCode = 0;
    HelpHook = nullptr;
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    ClearKeyQueue();
  }
  void TearDown() override {
    CloseTextFile();
    HelpHook = nullptr;
    CommandCode = 0;
    ClearKeyQueue();
    TempProgramFolder::TearDown();
  }
};

TEST_F(PointTextTest, ValuesAreReadIntoTheSlotsInTurn) {
  struct Case {
    std::string text;
    uint8_t count;
    std::vector<float> values;  // X1, Y1, X2, Y2, X3, Y3
  } cases[] = {
      {"10 20", 2, {10, 20, 0, 0, 0, 0}},
      {"10,5;20", 2, {10.5f, 20, 0, 0, 0, 0}},
      {"10x2 5", 2, {20, 5, 0, 0, 0, 0}},
      // Letters other than x and W are separators, so labels do no harm.
      {"X=12 Y=7", 2, {12, 7, 0, 0, 0, 0}},
      // Operators join left to right without precedence.
      {"2+3*4 9:3", 2, {20, 3, 0, 0, 0, 0}},
      {"-4 -2.5", 2, {-4, -2.5f, 0, 0, 0, 0}},
      {"1 2 3 4 5 6", 6, {1, 2, 3, 4, 5, 6}},
      // A seventh value is not read.
      {"1 2 3 4 5 6 7", 6, {1, 2, 3, 4, 5, 6}},
      {"7", 1, {7, 0, 0, 0, 0, 0}},
      // Nothing read at all.
      {"", 0, {0, 0, 0, 0, 0, 0}},
      {"abc ; ()", 0, {0, 0, 0, 0, 0, 0}},
      // Any value that fails spoils the entry: no values, that slot 0.
      {"10 5/0", 0, {10, 0, 0, 0, 0, 0}},
      {"10 1..5", 0, {10, 0, 0, 0, 0, 0}},
      {"12..5 20", 0, {0, 20, 0, 0, 0, 0}},
      {"1/0 2 3 4", 0, {0, 2, 3, 4, 0, 0}},
  };
  for (const Case& c : cases) {
    TPointTriple points;
    points.fill(TProfilePointRec{99, 99, 99});
    uint8_t count = 77;
    ParsePointText(c.text, points, 0, count);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(points[0].Op, c.count) << c.text;
    EXPECT_EQ(points[1].Op, 0) << c.text;
    EXPECT_EQ(points[2].Op, 0) << c.text;
    const std::vector<float> got{points[0].X, points[0].Y, points[1].X,
                                 points[1].Y, points[2].X, points[2].Y};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(got[i], c.values[i]) << c.text << " slot " << i + 1;
    }
  }
}

TEST_F(PointTextTest, AWrongCountOffersTheCoordinateHelp) {
  int helps = 0;
  int16_t codeSeen = 0;
  HelpHook = [&] {
    ++helps;
    codeSeen = CommandCode;
  };
  CommandCode = 123;
  TPointTriple points{};
  uint8_t count = 0;

  // No: no help.
  uint32_t shown = LastMessageBox().shownCount;
  PushKey('n');
  ParsePointText("10", points, 2, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text, "Wrong number of values\r\nShow help?");
  EXPECT_EQ(helps, 0);

  // Yes: the help of the coordinate page, then the command code is back.
  PushKey('y');
  ParsePointText("1 2 3", points, 2, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(codeSeen, kCoordinateHelpCommand);
  EXPECT_EQ(CommandCode, 123);

  // A value that does not evaluate is said so, with the same offer.
  for (const char* text : {"1 2/0", "12..5 20"}) {
    shown = LastMessageBox().shownCount;
    PushKey('n');
    ParsePointText(text, points, 2, count);
    EXPECT_EQ(count, 0) << text;
    EXPECT_EQ(LastMessageBox().shownCount, shown + 1) << text;
    EXPECT_EQ(LastMessageBox().text, "Not a number\r\nShow help?") << text;
  }
  ClearKeyQueue();

  // The expected count, nothing typed, or no expectation ask nothing.
  shown = LastMessageBox().shownCount;
  ParsePointText("1 2", points, 2, count);
  ParsePointText("", points, 2, count);
  ParsePointText("1 2 3", points, 0, count);
  ParsePointText("1 2/0", points, 0, count);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
}

// --- Point and rectangle input --------------------------------------------------------------

// The drawing area (35, 65)-(623, 599) at one pixel per millimetre with
// (0, 0) at its lower left: world (x, y) is pixel (35 + x, 599 - y).
int32_t Px(float x) { return 35 + int32_t(x); }
int32_t Py(float y) { return 599 - int32_t(y); }

class PointInputTest : public PointTextTest {
 protected:
  void SetUp() override {
    PointTextTest::SetUp();
    WriteFile(kTextFileName, MakeTextFile({{kTextFirstCorner, "First corner"},
                                           {kTextSecondCorner, "Second corner"},
                                           {kTextWrongValueCount, "Wrong number of values"},
                                           {kTextShowCoordinateHelp, "Show help?"},
                                           {kTextValueNotEvaluated, "Not a number"}},
                                          4800));
    CloseTextFile();
    OpenTextFile();
    SetClock(&clock_);
    savedRedraw_ = RedrawHook;
    RedrawHook = [] {};
    SidePanelX = int16_t(ScreenLastColumn - 176);
    TopBandHeight = 51;
    SidePanelUpperArea = TScreenAreaRec{1, SidePanelX, 51, ScreenLastColumn, 529};
    SidePanelLowerArea = TScreenAreaRec{1, SidePanelX, 530, ScreenLastColumn, ScreenLastRow};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, int16_t(SidePanelX - 1), ScreenLastRow});
    ScaleX = ScaleY = 1.0f;
    ViewLeft = ViewBottom = 0.0f;
    ViewRight = float(ScreenRight - ScreenLeft);
    ViewTop = float(ScreenBottom - ScreenTop);
    ViewType = 2;
    ModuleMode = 0;
    GridActive = 0;
    CursorMode = 0;
    SoftwareCursorShown = 0;
    TooltipIndex = -1;
    WheelDelta = 0;
    ViewInterrupt = 0;
    PendingErrorCode = 0;
    TopBarSet = 1;
    DrawTopButtonBar();
    MenuDisplayFlags = 7;
    CalculatorHook = nullptr;
  }
  void TearDown() override {
    if (feed_ != nullptr) {
      EXPECT_EQ(feed_->rescues, 0) << "the input still waited after the last step";
    }
    RecordDrawing(nullptr);
    RedrawHook = savedRedraw_;
    SetClock(nullptr);
    UseHeadlessBackend(800, 600);
    PointTextTest::TearDown();
  }
  void Feed(std::deque<std::pair<uint64_t, Message>> steps) {
    auto backend = std::make_unique<TimedFeed>(clock_, std::move(steps));
    feed_ = backend.get();
    UseBackend(std::move(backend));
  }
  static void Typed(std::deque<std::pair<uint64_t, Message>>& steps, const std::string& text,
                    uint64_t at = 0) {
    for (char c : text) steps.push_back({at, Char(c)});
  }

  ManualClock clock_;
  TimedFeed* feed_ = nullptr;
  std::function<void()> savedRedraw_;
};

TEST_F(PointInputTest, AClickGivesTheMousePoint) {
  Feed({{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)},
        {0, Mouse(kMsgLeftDown, Px(40), Py(25), kKeyStateLeft)},
        {0, Mouse(kMsgLeftUp, Px(40), Py(25), 0)}});
  TProfilePointRec p{0, -1, -1};
  InputPoint("Point", p);
  EXPECT_EQ(p.Op, kPointGiven);
  EXPECT_FLOAT_EQ(p.X, 40);
  EXPECT_FLOAT_EQ(p.Y, 25);
}

TEST_F(PointInputTest, TypedCoordinatesOrTheMousePointAfterAWord) {
  struct Case {
    const char* typed;
    float x, y;
    const char* said;  // the box a bad entry shows, answered No; none for good ones
  } cases[] = {
      {"10,5;20\r", 10.5f, 20, nullptr},
      {"10x2 5\r", 20, 5, nullptr},
      // Bad entries leave the mouse point in effect, after a word.
      {"10\rn", 40, 25, "Wrong number of values\r\nShow help?"},
      // Not (0, 20): the first value does not evaluate.
      {"12..5 20\rn", 40, 25, "Not a number\r\nShow help?"},
      {"10 5/0\rn", 40, 25, "Not a number\r\nShow help?"},
  };
  for (const Case& c : cases) {
    std::deque<std::pair<uint64_t, Message>> steps{{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)}};
    Typed(steps, c.typed);
    Feed(std::move(steps));
    const uint32_t shown = LastMessageBox().shownCount;
    TProfilePointRec p{0, 0, 0};
    InputPoint("Point", p);
    EXPECT_EQ(p.Op, kPointGiven) << c.typed;
    EXPECT_FLOAT_EQ(p.X, c.x) << c.typed;
    EXPECT_FLOAT_EQ(p.Y, c.y) << c.typed;
    EXPECT_EQ(LastMessageBox().shownCount, shown + (c.said ? 1 : 0)) << c.typed;
    if (c.said) {
      EXPECT_EQ(LastMessageBox().text, c.said) << c.typed;
    }
  }
}

TEST_F(PointInputTest, RightButtonOrEscapeCancels) {
  Feed({{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)},
        {0, Mouse(kMsgRightDown, Px(40), Py(25), kKeyStateRight)},
        {0, Mouse(kMsgRightUp, Px(40), Py(25), 0)}});
  TProfilePointRec p{0, 0, 0};
  InputPoint("Point", p);
  EXPECT_EQ(p.Op, kPointCancelled);

  std::deque<std::pair<uint64_t, Message>> steps{{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)}};
  Typed(steps, "1 2\x1b");
  Feed(std::move(steps));
  InputPoint("Point", p);
  EXPECT_EQ(p.Op, kPointCancelled);
}

TEST_F(PointInputTest, ThePointerComingOntoThePanelsEndsAWatchedInput) {
  const uint8_t savedLayout = LayoutMode;
  LayoutMode = 3;
  const int32_t panelX = SidePanelX + 40;
  // Resting on the panel at the start does not count; leaving and coming back does.
  Feed({{0, Mouse(kMsgMouseMove, panelX, 200, 0)},
        {0, Mouse(kMsgMouseMove, panelX, 220, 0)},
        {0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)},
        {0, Mouse(kMsgMouseMove, panelX, 200, 0)}});
  TProfilePointRec p{kPointWatchPanels, 0, 0};
  InputPoint("Point", p);
  EXPECT_EQ(p.Op, kPointWatchPanels);

  // Unwatched, the panels are just another place for the pointer.
  Feed({{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)},
        {0, Mouse(kMsgMouseMove, panelX, 200, 0)},
        {0, Mouse(kMsgMouseMove, Px(30), Py(20), 0)},
        {0, Mouse(kMsgLeftDown, Px(30), Py(20), kKeyStateLeft)},
        {0, Mouse(kMsgLeftUp, Px(30), Py(20), 0)}});
  p.Op = 0;
  InputPoint("Point", p);
  EXPECT_EQ(p.Op, kPointGiven);
  EXPECT_FLOAT_EQ(p.X, 30);
  LayoutMode = savedLayout;
}

TEST_F(PointInputTest, PointOrKeyEndsOnFunctionKeysToo) {
  struct Case {
    std::deque<std::pair<uint64_t, Message>> steps;
    uint8_t op;
    float x, y;
  };
  std::vector<Case> cases;
  cases.push_back({{{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)},
                    {0, Message{MainWindow, kMsgKeyDown, kVkF1, KeyParam(59), 0}}},
                   8, 40, 25});
  cases.push_back({{{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)},
                    {0, Message{MainWindow, kMsgKeyDown, kVkF4, KeyParam(62), 0}}},
                   11, 40, 25});
  cases.push_back({{{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)},
                    {0, Mouse(kMsgLeftDown, Px(40), Py(25), kKeyStateLeft)},
                    {0, Mouse(kMsgLeftUp, Px(40), Py(25), 0)}},
                   kButtonLeft, 40, 25});
  cases.push_back({{{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)},
                    {0, Mouse(kMsgRightDown, Px(40), Py(25), kKeyStateRight)},
                    {0, Mouse(kMsgRightUp, Px(40), Py(25), 0)}},
                   kPointCancelled, 40, 25});
  std::deque<std::pair<uint64_t, Message>> typed{{0, Mouse(kMsgMouseMove, Px(40), Py(25), 0)}};
  Typed(typed, "3 4\r");
  cases.push_back({typed, kButtonLeft, 3, 4});
  for (size_t i = 0; i < cases.size(); ++i) {
    Feed(cases[i].steps);
    TProfilePointRec p{99, 0, 0};
    InputPointOrKey("Point", p);
    EXPECT_EQ(p.Op, cases[i].op) << "case " << i;
    EXPECT_FLOAT_EQ(p.X, cases[i].x) << "case " << i;
    EXPECT_FLOAT_EQ(p.Y, cases[i].y) << "case " << i;
    WaitMouseRelease();
  }
}

TEST_F(PointInputTest, WaitForClickWaitsForAFreshPress) {
  Feed({{0, Mouse(kMsgLeftDown, Px(40), Py(25), kKeyStateLeft)},
        {0, Mouse(kMsgLeftUp, Px(40), Py(25), 0)},
        {0, Mouse(kMsgMouseMove, Px(50), Py(30), 0)},
        {0, Mouse(kMsgLeftDown, Px(50), Py(30), kKeyStateLeft)}});
  for (int i = 0; i < 20 && MouseButtonState != kButtonLeft; ++i) PumpMessages();
  ASSERT_EQ(MouseButtonState, kButtonLeft);
  WaitForClick();
  EXPECT_EQ(MouseButtonState, kButtonLeft);
  EXPECT_FLOAT_EQ(MouseWorld.X, 50);
  Feed({{0, Mouse(kMsgLeftUp, Px(50), Py(30), 0)}});
  WaitMouseRelease();
}

// A rectangle dragged from the first corner: the button goes down at `from`,
// the pointer moves to `to` at once and is released at `upAt` ms.
std::deque<std::pair<uint64_t, Message>> Drag(float fx, float fy, float tx, float ty,
                                              uint64_t upAt) {
  return {{0, Mouse(kMsgMouseMove, Px(fx), Py(fy), 0)},
          {0, Mouse(kMsgLeftDown, Px(fx), Py(fy), kKeyStateLeft)},
          {0, Mouse(kMsgMouseMove, Px(tx), Py(ty), kKeyStateLeft)},
          {upAt, Mouse(kMsgLeftUp, Px(tx), Py(ty), 0)}};
}

TEST_F(PointInputTest, ADraggedRectangleComesBackSorted) {
  Feed(Drag(10, 10, 5, 30, 400));
  const int16_t savedRubber = RubberBandColour;
  RubberBandColour = 200;  // apart from the cursor's XOR colour
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  TBoxRec box{};
  uint8_t ok = 9;
  InputWindowRect(box, ok);
  RecordDrawing(nullptr);
  RubberBandColour = savedRubber;
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(box.Min.Op, kRectangleGiven);
  EXPECT_FLOAT_EQ(box.Min.X, 5);
  EXPECT_FLOAT_EQ(box.Min.Y, 10);
  EXPECT_FLOAT_EQ(box.Max.X, 10);
  EXPECT_FLOAT_EQ(box.Max.Y, 30);
  // The rubber box is drawn in XOR in its colour; the result stays drawn, so
  // the XOR lines come in an odd number of boxes of four.
  int xorLines = 0;
  for (const TDrawCall& c : log) {
    if (c.rop2 == kRop2XorPen && c.colour == 200 && (c.op == "LineToXY" || c.op == "DrawLine")) {
      ++xorLines;
    }
  }
  EXPECT_GT(xorLines, 0);
  EXPECT_EQ((xorLines / 4) % 2, 1) << xorLines;
}

TEST_F(PointInputTest, AShortHoldIsAClickAndTheSecondCornerIsClicked) {
  // Held 150 ms and moved 20 pixels: still a click, so a second click follows.
  std::deque<std::pair<uint64_t, Message>> steps = Drag(10, 10, 30, 10, 150);
  steps.push_back({160, Mouse(kMsgMouseMove, Px(5), Py(30), 0)});
  steps.push_back({170, Mouse(kMsgLeftDown, Px(5), Py(30), kKeyStateLeft)});
  steps.push_back({180, Mouse(kMsgLeftUp, Px(5), Py(30), 0)});
  Feed(std::move(steps));
  TBoxRec box{};
  uint8_t ok = 0;
  InputWindowRect(box, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_FLOAT_EQ(box.Min.X, 5);
  EXPECT_FLOAT_EQ(box.Min.Y, 10);
  EXPECT_FLOAT_EQ(box.Max.X, 10);
  EXPECT_FLOAT_EQ(box.Max.Y, 30);
}

TEST_F(PointInputTest, TheSecondCornerCanBeTyped) {
  std::deque<std::pair<uint64_t, Message>> steps{
      {0, Mouse(kMsgMouseMove, Px(10), Py(10), 0)},
      {0, Mouse(kMsgLeftDown, Px(10), Py(10), kKeyStateLeft)},
      {0, Mouse(kMsgLeftUp, Px(10), Py(10), 0)}};
  Typed(steps, "40 2,5\r", 20);
  Feed(std::move(steps));
  TBoxRec box{};
  uint8_t ok = 0;
  InputWindowRect(box, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_FLOAT_EQ(box.Min.X, 10);
  EXPECT_FLOAT_EQ(box.Min.Y, 2.5f);
  EXPECT_FLOAT_EQ(box.Max.X, 40);
  EXPECT_FLOAT_EQ(box.Max.Y, 10);
}

TEST_F(PointInputTest, NoRectangleWithoutArea) {
  // Two clicks on the same point.
  std::deque<std::pair<uint64_t, Message>> steps{
      {0, Mouse(kMsgMouseMove, Px(10), Py(10), 0)},
      {0, Mouse(kMsgLeftDown, Px(10), Py(10), kKeyStateLeft)},
      {0, Mouse(kMsgLeftUp, Px(10), Py(10), 0)},
      {20, Mouse(kMsgLeftDown, Px(10), Py(10), kKeyStateLeft)},
      {30, Mouse(kMsgLeftUp, Px(10), Py(10), 0)}};
  Feed(std::move(steps));
  TBoxRec box{};
  uint8_t ok = 9;
  InputWindowRect(box, ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(box.Min.Op, 0);

  // A drag along a line: one side has no length.
  Feed(Drag(10, 10, 40, 10, 400));
  InputWindowRect(box, ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(box.Min.Op, 0);
}

TEST_F(PointInputTest, CancellingEitherCornerGivesNoRectangle) {
  Feed({{0, Mouse(kMsgMouseMove, Px(10), Py(10), 0)},
        {0, Mouse(kMsgRightDown, Px(10), Py(10), kKeyStateRight)},
        {0, Mouse(kMsgRightUp, Px(10), Py(10), 0)}});
  TBoxRec box{};
  uint8_t ok = 9;
  InputWindowRect(box, ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(box.Min.Op, kPointCancelled);

  Feed({{0, Mouse(kMsgMouseMove, Px(10), Py(10), 0)},
        {0, Mouse(kMsgLeftDown, Px(10), Py(10), kKeyStateLeft)},
        {0, Mouse(kMsgLeftUp, Px(10), Py(10), 0)},
        {20, Mouse(kMsgMouseMove, Px(50), Py(50), 0)},
        {30, Mouse(kMsgRightDown, Px(50), Py(50), kKeyStateRight)},
        {40, Mouse(kMsgRightUp, Px(50), Py(50), 0)}});
  InputWindowRect(box, ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(box.Min.Op, 0);
}

// The measuring of the relief commands: the first point as a point input,
// then a rubber line whose distance text stands in the band's text cells
// until a button is pressed. The band left of the top buttons holds 23
// cells at this width: the text is broken over its two rows at a blank.
TEST_F(PointInputTest, MeasuringTwoClickedPoints) {
  const std::string wanted[2] = {"dx=30.0000 dy=40.0000", "R=50.0000 Wi=53.1301"};
  struct Case {
    uint32_t down, up, keys;
    double distance;
  };
  for (const Case& c : {Case{kMsgLeftDown, kMsgLeftUp, kKeyStateLeft, 50.0},
                        Case{kMsgRightDown, kMsgRightUp, kKeyStateRight, 0.0}}) {
    Feed({{0, Mouse(kMsgMouseMove, Px(0), Py(0), 0)},
          {0, Mouse(kMsgLeftDown, Px(0), Py(0), kKeyStateLeft)},
          {0, Mouse(kMsgLeftUp, Px(0), Py(0), 0)},
          {20, Mouse(kMsgMouseMove, Px(30), Py(40), 0)},
          {40, Mouse(c.down, Px(30), Py(40), c.keys)},
          {50, Mouse(c.up, Px(30), Py(40), 0)}});
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    const double distance = MeasureDistance();
    WriteTextCell(1, 1, "|", false, 0, 15);
    WriteTextCell(1, 2, "|", false, 0, 15);
    RecordDrawing(nullptr);
    EXPECT_NEAR(distance, c.distance, 1e-4);
    // The characters last written in each row, from its first column on.
    std::vector<const TDrawCall*> probes;
    for (const TDrawCall& d : log)
      if (d.op == "OutTextXY" && d.text == "|") probes.push_back(&d);
    ASSERT_EQ(probes.size(), 2u);
    for (size_t row = 0; row < 2; ++row) {
      std::string last;
      for (const TDrawCall& d : log)
        if (d.op == "OutTextXY" && d.args.size() == 2 && d.args[1] == probes[row]->args[1] &&
            &d != probes[0] && &d != probes[1]) {
          if (d.args[0] == probes[row]->args[0]) last.clear();
          last += d.text;
        }
      EXPECT_EQ(last, wanted[row]) << "row " << row + 1;
    }
    WaitMouseRelease();
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
