#include "ui/pointer_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/drawing_frame.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

// A backend that hands over one prepared message each time the program finds
// its queue empty, so that input can arrive after a routine has emptied the
// key queue or while it waits.
class FeedBackend : public Backend {
 public:
  explicit FeedBackend(std::deque<Message> feed) : feed_(std::move(feed)) {}
  bool Open(const std::string&, int32_t& w, int32_t& h, ShowMode) override {
    w = 800;
    h = 600;
    return true;
  }
  void Poll(std::deque<Message>& queue, uint32_t) override {
    ++polls;
    if (!feed_.empty()) {
      queue.push_back(feed_.front());
      feed_.pop_front();
    }
  }
  void Present(const Surface&) override {}
  void SetTitle(const std::string&) override {}
  Point WindowOrigin() override { return {}; }
  void WarpPointer(int32_t, int32_t) override {}
  void SetCapture(bool) override {}
  void Close() override {}
  int polls = 0;

 private:
  std::deque<Message> feed_;
};

Message Msg(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return Message{MainWindow, message, wParam, lParam, 0};
}

TBoxRec Box(float x1, float y1, float x2, float y2) {
  return TBoxRec{TProfilePointRec{1, x1, y1}, TProfilePointRec{5, x2, y2}};
}

class PointerInputTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    UseHeadlessBackend(800, 600);  // a fresh backend: no warp left from another test
    PumpMessages();                // the first paint, which would clear ViewInterrupt
    SetClock(&clock_);
    savedRedraw_ = RedrawHook;
    RedrawHook = [this] { ++redraws_; };
    // The standard layout of an 800 x 600 client area with rulers.
    SidePanelX = int16_t(ScreenLastColumn - 176);
    TopBandHeight = 51;
    SidePanelUpperArea = TScreenAreaRec{1, SidePanelX, 51, ScreenLastColumn, 529};
    SidePanelLowerArea = TScreenAreaRec{1, SidePanelX, 530, ScreenLastColumn, ScreenLastRow};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, int16_t(SidePanelX - 1), ScreenLastRow});
    WorkArea = Box(0, 0, 200, 150);
    FitViewToBox(WorkArea);
    ViewType = 2;
    ModuleMode = 0;
    CursorZoomAllowed = 1;
    CursorMode = 0;
    SoftwareCursorShown = 0;
    CursorX = CursorY = 0;
    GridActive = 0;
    TooltipIndex = -1;
    HelpKeyEnabled = 0;
    HelpHook = nullptr;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    WheelDelta = 0;
    ViewInterrupt = 0;
    InputKey = kNoKey;
    ClearKeyQueue();
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    RedrawHook = savedRedraw_;
    HelpHook = nullptr;
    SetClock(nullptr);
    UseHeadlessBackend(800, 600);
    TempProgramFolder::TearDown();
  }

  static void MovePointer(int32_t x, int32_t y, uint32_t keyState = 0) {
    PostMessageTo(MainWindow, kMsgMouseMove, keyState, MouseParam(x, y));
    PumpMessages();
  }
  static void TurnWheel(int notches) {
    PostMessageTo(MainWindow, kMsgWheel, uintptr_t(uint16_t(int16_t(120 * notches))) << 16,
                  MouseParam(0, 0));
  }
  // The world point of a pixel in the present view.
  static double WorldX(int32_t x) { return (x - ScreenLeft) / double(ScaleX) + ViewLeft; }
  static double WorldY(int32_t y) { return (ScreenBottom - y) / double(ScaleY) + ViewBottom; }
  // A view of the given scale with (0, 0) at the lower left of the drawing area.
  static void SetScale(float scale) {
    ScaleX = ScaleY = scale;
    ViewLeft = ViewBottom = 0;
    ViewRight = float((ScreenRight - ScreenLeft) / double(scale));
    ViewTop = float((ScreenBottom - ScreenTop) / double(scale));
  }
  static int CountCalls(const std::vector<TDrawCall>& log, const std::string& op) {
    int n = 0;
    for (const TDrawCall& c : log) n += c.op == op;
    return n;
  }

  ManualClock clock_;
  int redraws_ = 0;
  std::function<void()> savedRedraw_;
};

TEST_F(PointerInputTest, TranslateKeyTurnsKeysIntoCodesAndClicks) {
  struct Case {
    std::vector<uint8_t> queue;
    uint8_t key;
    uint8_t buttons;
    uint8_t extended;
    int32_t pending;
  } cases[] = {
      {{0, 44}, 218, 0, 1, 0},    // Alt+Z
      {{0, 16}, 209, 0, 1, 0},    // Alt+Q
      {{0, 50}, 205, 0, 1, 0},    // Alt+M
      {{0, 129}, 176, 0, 1, 0},   // Alt+0
      {{0, 120}, 177, 0, 1, 0},   // Alt+1: not upper-cased into "X"
      {{0, 122}, 179, 0, 1, 0},   // Alt+3
      {{0, 128}, 185, 0, 1, 0},   // Alt+9
      {{0, 75}, 75, 0, 1, 0},     // Left stays
      {{0, 83}, 83, 0, 1, 0},     // Del stays
      {{0, 59}, 59, 0, 1, 0},     // F1 stays
      {{0, 60}, 60, 1, 1, 0},     // F2: the middle button
      {{0, 63}, 63, 8, 1, 0},     // F5: button state 8
      {{0, 67}, 67, 0, 1, 0},     // F9 without help: stays
      {{0, 254}, 255, 0, 1, 0},   // Ctrl+Home means nothing here
      {{0, 87}, 255, 0, 1, 0},    // an unknown scan code
      {{13}, 13, 2, 0, 0},        // Enter: a left click
      {{'j'}, 'J', 2, 0, 0},      // J, O, Y as well, upper-cased
      {{'O'}, 'O', 2, 0, 0},
      {{'y'}, 'Y', 2, 0, 0},
      {{27}, 27, 4, 0, 1},        // Esc: a right click and a user abort
      {{'n'}, 'N', 4, 0, 1},
      {{'a'}, 'A', 0, 0, 0},      // any other key stays, upper-cased
      {{'5'}, '5', 0, 0, 0},
  };
  for (const Case& c : cases) {
    ClearKeyQueue();
    for (uint8_t k : c.queue) PushKey(k);
    MouseButtonState = 0;
    PendingErrorCode = 0;
    ExtendedKey = 0;
    int16_t x = 100, y = 100;
    TranslateKey(x, y);
    const int first = c.queue[0] == 0 ? c.queue[1] : c.queue[0];
    EXPECT_EQ(InputKey, c.key) << "key " << first;
    EXPECT_EQ(MouseButtonState, c.buttons) << "key " << first;
    EXPECT_EQ(ExtendedKey, c.extended) << "key " << first;
    EXPECT_EQ(PendingErrorCode, c.pending) << "key " << first;
    EXPECT_EQ(KeyCount, 0) << "key " << first;
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
  }
}

TEST_F(PointerInputTest, F9OpensTheHelpOnlyWhileEnabled) {
  int shown = 0;
  HelpHook = [&] { ++shown; };
  PushExtendedKey(67);
  PollInput();
  EXPECT_EQ(InputKey, 67);
  EXPECT_EQ(shown, 0);
  HelpKeyEnabled = 1;
  PushExtendedKey(67);
  PollInput();
  EXPECT_EQ(InputKey, kNoKey);
  EXPECT_EQ(shown, 1);
}

TEST_F(PointerInputTest, CtrlBWritesOneMarkerLineWithDateAndTime) {
  PushKey(2);
  int16_t x = 10, y = 10;
  TranslateKey(x, y);
  EXPECT_EQ(InputKey, 2);
  EXPECT_EQ(MouseButtonState, 0);
  const std::string log = Log();
  // "#0000 : ***MARKE*** dd.mm.yy  hh:mm:ss h " and CR LF, once.
  const std::regex line(R"(#0000 : \*\*\*MARKE\*\*\* \d\d\.\d\d\.\d\d  \d\d:\d\d:\d\d h \r\n)");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
}

TEST_F(PointerInputTest, AKeyKeepsThePointerWithinFivePixelsOfTheScreen) {
  struct Case {
    int16_t x, y, wantX, wantY;
    bool moved;
  } cases[] = {
      {100, 200, 100, 200, false},
      {-5, int16_t(ScreenBottom + 5), -5, int16_t(ScreenBottom + 5), false},
      {900, 200, ScreenLastColumn, 200, true},
      {100, -40, 100, -5, true},
      {-9, int16_t(ScreenBottom + 30), -5, int16_t(ScreenBottom + 5), true},
  };
  for (const Case& c : cases) {
    MovePointer(300, 300);
    PushKey('a');
    int16_t x = c.x, y = c.y;
    TranslateKey(x, y);
    PumpMessages();  // a moved pointer reports its new place
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
    if (c.moved) {
      EXPECT_EQ(MouseX, c.wantX);
      EXPECT_EQ(MouseY, c.wantY);
    } else {
      EXPECT_EQ(MouseX, 300);
      EXPECT_EQ(MouseY, 300);
    }
  }
}

TEST_F(PointerInputTest, WheelTowardTheUserZoomsOutAboutThePointer) {
  MovePointer(200, 300);
  PollInput();
  const TProfilePointRec before = MouseWorld;
  const double halfWidth = (ViewRight - ViewLeft) / 2.0;
  const double halfHeight = (ViewTop - ViewBottom) / 2.0;
  const float scaleBefore = ScaleX;

  TurnWheel(-1);
  PollInput();
  EXPECT_EQ(WheelDelta, 0);
  EXPECT_EQ(redraws_, 1);
  EXPECT_EQ(ViewInterrupt, 2);
  // The box fitted is the pointer's world point with 1.5 times the half extents.
  EXPECT_NEAR(StoredView.Min.X, before.X - 1.5 * halfWidth, 1e-3);
  EXPECT_NEAR(StoredView.Max.X, before.X + 1.5 * halfWidth, 1e-3);
  EXPECT_NEAR(StoredView.Min.Y, before.Y - 1.5 * halfHeight, 1e-3);
  EXPECT_NEAR(StoredView.Max.Y, before.Y + 1.5 * halfHeight, 1e-3);
  EXPECT_LT(ScaleX, scaleBefore / 1.4);

  // The pointer was put back onto the same world point.
  ViewInterrupt = 0;
  PollInput();
  EXPECT_NEAR(MouseWorld.X, before.X, 0.5 / ScaleX + 1e-4);
  EXPECT_NEAR(MouseWorld.Y, before.Y, 0.5 / ScaleY + 1e-4);
}

TEST_F(PointerInputTest, WheelAwayFromTheUserZoomsInByOnePointFive) {
  MovePointer(400, 250);
  PollInput();
  const TProfilePointRec before = MouseWorld;
  const double halfWidth = (ViewRight - ViewLeft) / 2.0;
  TurnWheel(2);
  PollInput();
  EXPECT_EQ(WheelDelta, 0);
  EXPECT_NEAR(StoredView.Max.X - StoredView.Min.X, 2 * halfWidth / 1.5, 1e-3);
  EXPECT_NEAR((StoredView.Max.X + StoredView.Min.X) / 2, before.X, 1e-3);
  PollInput();
  EXPECT_NEAR(MouseWorld.X, before.X, 0.5 / ScaleX + 1e-4);
  EXPECT_NEAR(MouseWorld.Y, before.Y, 0.5 / ScaleY + 1e-4);
}

TEST_F(PointerInputTest, ZoomInKeepsHalfExtentsOfAtLeastOneMicron) {
  MouseWorld = TProfilePointRec{0, 10, 10};
  ViewLeft = 9.999f;
  ViewRight = 10.001f;
  ViewBottom = 9.9995f;
  ViewTop = 10.0005f;
  ZoomAtCursor(true);
  EXPECT_NEAR(StoredView.Max.X - StoredView.Min.X, 0.002, 1e-5);
  EXPECT_NEAR(StoredView.Max.Y - StoredView.Min.Y, 0.002, 1e-5);
}

TEST_F(PointerInputTest, F7AndF8ZoomOnlyWhereZoomingAboutThePointerIsAllowed) {
  struct Case {
    int16_t moduleMode;
    uint8_t viewType;
    uint8_t allowed;
    bool zooms;
  } cases[] = {
      {0, 2, 1, true},  {3, 2, 1, true},   {2, 2, 1, false}, {4, 2, 1, false},
      {99, 2, 1, false}, {0, 6, 1, false}, {0, 21, 1, false}, {0, 2, 0, false},
  };
  for (const Case& c : cases) {
    FitViewToBox(WorkArea);
    ModuleMode = c.moduleMode;
    ViewType = c.viewType;
    CursorZoomAllowed = c.allowed;
    const float width = ViewRight - ViewLeft;
    MovePointer(300, 300);
    PushExtendedKey(c.moduleMode == 3 ? 66 : 65);  // F7 in, F8 out
    PollInput();
    EXPECT_EQ(InputKey, kNoKey) << "mode " << c.moduleMode << " view " << int(c.viewType);
    EXPECT_EQ(ViewRight - ViewLeft != width, c.zooms)
        << "mode " << c.moduleMode << " view " << int(c.viewType) << " allowed " << int(c.allowed);
  }
}

TEST_F(PointerInputTest, AfterAZoomTheViewTypeDecidesRedrawAndPointer) {
  struct Case {
    uint8_t viewType;
    int redraws;
    bool followed;
  } cases[] = {{0, 1, true},  {2, 1, true},  {3, 1, true},  {23, 1, true},
               {1, 0, true},  {4, 0, true},  {9, 0, false}, {20, 0, false}};
  for (const Case& c : cases) {
    FitViewToBox(WorkArea);
    ViewType = c.viewType;
    MovePointer(150, 200);
    PollInput();
    redraws_ = 0;
    ViewInterrupt = 0;
    ZoomAtCursor(true);
    PumpMessages();
    EXPECT_EQ(redraws_, c.redraws) << "view " << int(c.viewType);
    EXPECT_EQ(ViewInterrupt, c.followed ? 2 : 0) << "view " << int(c.viewType);
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, MouseWorld.X, MouseWorld.Y);
    if (c.followed) {
      EXPECT_EQ(MouseX, sx) << "view " << int(c.viewType);
      EXPECT_EQ(MouseY, sy) << "view " << int(c.viewType);
    } else {
      EXPECT_EQ(MouseX, 150) << "view " << int(c.viewType);
      EXPECT_EQ(MouseY, 200) << "view " << int(c.viewType);
    }
  }
}

TEST_F(PointerInputTest, ATenMillimetreGridSnapsOnlyAboveFourPixels) {
  GridX = GridY = 10;
  const int32_t x = ScreenLeft + 17, y = ScreenBottom - 23;

  // 10 mm are exactly 4 pixels: no dots, no snapping.
  SetScale(0.4f);
  DrawGridDots();
  EXPECT_EQ(GridActive, 0);
  MovePointer(x, y);
  PollInput();
  EXPECT_NEAR(MouseWorld.X, WorldX(x), 1e-3);
  EXPECT_NEAR(MouseWorld.Y, WorldY(y), 1e-3);
  EXPECT_EQ(CursorX, x);
  EXPECT_EQ(CursorY, y);

  // 5 pixels: the point and the cursor go onto the grid.
  SetScale(0.5f);
  DrawGridDots();
  ASSERT_EQ(GridActive, 1);
  MovePointer(x, y + 1);
  PollInput();
  EXPECT_FLOAT_EQ(MouseWorld.X, 30);  // 34 mm
  EXPECT_FLOAT_EQ(MouseWorld.Y, 40);  // 44 mm
  EXPECT_EQ(CursorX, ScreenLeft + 15);
  EXPECT_EQ(CursorY, ScreenBottom - 20);

  // Nothing snaps under the arrow cursor, nor right of the drawing area.
  CursorMode = kCursorArrow;
  MovePointer(x, y);
  PollInput();
  EXPECT_NEAR(MouseWorld.X, WorldX(x), 1e-3);
  CursorMode = 0;
  MovePointer(ScreenRight + 3, y);
  PollInput();
  EXPECT_NEAR(MouseWorld.X, WorldX(ScreenRight + 3), 1e-3);
}

TEST_F(PointerInputTest, TrackMouseSnapsInTheWholeWorkingRegion) {
  GridX = GridY = 10;
  SetScale(0.5f);
  GridActive = 1;
  // Between the top band and the drawing area: only the short poll snaps.
  const int32_t x = ScreenLeft + 17, y = ScreenTop - 6;
  ASSERT_GE(y, TopBandHeight);
  MovePointer(x, y);
  PollInput();
  EXPECT_NEAR(MouseWorld.X, WorldX(x), 1e-3);
  TrackMouse();
  EXPECT_FLOAT_EQ(MouseWorld.X, 30);
  // Its arrow test looks at the shape only: 132 is the arrow with bit 7.
  CursorMode = 132;
  TrackMouse();
  EXPECT_NEAR(MouseWorld.X, WorldX(x), 1e-3);
  // The full poll compares the whole byte.
  MovePointer(x, ScreenTop + 40);
  PollInput();
  EXPECT_FLOAT_EQ(std::fmod(MouseWorld.X, 10.0f), 0.0f);
}

TEST_F(PointerInputTest, TheReadOutFollowsThePointer) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  MovePointer(200, 300);
  PollInput();
  const int16_t top = SidePanelUpperArea.Top;
  auto texts = [&] {
    std::vector<std::string> out;
    for (const TDrawCall& c : log) {
      if (c.op == "OutTextOpaque") {
        EXPECT_EQ(c.args[1], top + 4);
        EXPECT_EQ(c.colour, 274);
        out.push_back(std::to_string(c.args[0] - SidePanelX) + ":" + c.text);
      }
    }
    return out;
  };
  // With the cursor not yet shown: both labels and both values.
  EXPECT_EQ(texts(), (std::vector<std::string>{"8:X", "80:Y", "16:" + FormatCoordinate(MouseWorld.X),
                                               "88:" + FormatCoordinate(MouseWorld.Y)}));
  EXPECT_EQ(SoftwareCursorShown, 1);

  log.clear();
  PollInput();  // the pointer did not move: nothing is written or drawn
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(CountCalls(log, "DrawLine"), 0);

  log.clear();
  MovePointer(200, 320);  // only Y changed
  PollInput();
  EXPECT_EQ(texts(), (std::vector<std::string>{"88:" + FormatCoordinate(MouseWorld.Y)}));

  log.clear();
  TooltipIndex = 3;  // a hint window is open
  MovePointer(250, 320);
  PollInput();
  EXPECT_TRUE(texts().empty());
  TooltipIndex = -1;
  CursorMode = kCursorArrow;
  MovePointer(260, 330);
  PollInput();
  EXPECT_TRUE(texts().empty());
}

TEST_F(PointerInputTest, CoordinateBoxesAreFramedWhiteAndBlack) {
  DrawCoordinateBoxes(false);
  const Surface& f = Framebuffer();
  const int32_t top = SidePanelUpperArea.Top;
  const uint32_t white = RgbToPixel(ColourOfNumber(261)) & kPixelMask;
  const uint32_t black = RgbToPixel(ColourOfNumber(274)) & kPixelMask;
  EXPECT_EQ(f.At(SidePanelX + 1, top + 8) & kPixelMask, white);
  EXPECT_EQ(f.At(SidePanelX + 50, top) & kPixelMask, white);
  EXPECT_EQ(f.At(SidePanelX + 50, top + 17) & kPixelMask, black);
  EXPECT_EQ(f.At(ScreenLastColumn - 1, top + 17) & kPixelMask, black);
  EXPECT_EQ(f.At(SidePanelX + 50, top + 8) & kPixelMask, RgbToPixel(PanelColour) & kPixelMask);
}

TEST_F(PointerInputTest, FormatCoordinateChoosesDecimalsByMagnitude) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, " 0.00000"},    {3.14159f, " 3.14159"},  {9.6f, "  9.6000"},  // rounds to 10
      {12.5f, " 12.5000"},   {99.4f, " 99.4000"},     {999.25f, " 999.250"},
      {1234.5f, " 1234.50"}, {123456.78f, "123456.78"}, {-2.5f, "-2.50000"},
      {-12345.6f, "-12345.599"},  // negative: 5 decimals, cut to 10 characters
  };
  for (const Case& c : cases) EXPECT_EQ(FormatCoordinate(c.value), c.text) << c.value;
}

TEST_F(PointerInputTest, TheCursorIsDrawnOnceAndMovedInXor) {
  const Surface before = Framebuffer();
  MovePointer(200, 300);
  PollInput();
  EXPECT_EQ(CursorX, 200);
  EXPECT_EQ(CursorY, 300);
  // The crosshair's lines cross the drawing area.
  EXPECT_NE(Framebuffer().At(100, 300), before.At(100, 300));
  EXPECT_NE(Framebuffer().At(200, 500), before.At(200, 500));
  MovePointer(220, 330);
  PollInput();
  // The old lines are gone (XOR drawn again), the new ones stand.
  EXPECT_EQ(Framebuffer().At(100, 300), before.At(100, 300));
  EXPECT_NE(Framebuffer().At(100, 330), before.At(100, 330));
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS")) {
    SaveSurfaceBmp(Framebuffer(), std::string(dir) + "/pointer_crosshair.bmp");
  }
  HideCursor();
  for (int32_t x : {60, 100, 220, 400})
    for (int32_t y : {100, 300, 330, 500})
      EXPECT_EQ(Framebuffer().At(x, y), before.At(x, y)) << x << "," << y;
}

TEST_F(PointerInputTest, AnInterruptedViewEndsTheInputAsARightClick) {
  ViewInterrupt = 1;
  PollInput();
  EXPECT_EQ(MouseButtonState, 4);
  TrackMouse();
  EXPECT_EQ(MouseButtonState, 4);
}

TEST_F(PointerInputTest, ShiftAtAnEdgeRecentresTheViewOnThePointer) {
  const uint32_t shift = kKeyStateShift;
  // Without Shift nothing scrolls.
  MovePointer(ScreenLeft + 1, 300);
  PollInput();
  EXPECT_EQ(redraws_, 0);

  const float width = ViewRight - ViewLeft;
  MovePointer(ScreenLeft + 1, 300, shift);
  PollInput();
  const TProfilePointRec edge = MouseWorld;
  EXPECT_EQ(redraws_, 1);
  EXPECT_NEAR((ViewLeft + ViewRight) / 2, edge.X, width * 0.02);
  EXPECT_NEAR((ViewBottom + ViewTop) / 2, edge.Y, width * 0.02);
  // The pointer went with its world point, toward the middle of the area.
  PumpMessages();
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, edge.X, edge.Y);
  EXPECT_EQ(MouseX, sx);
  EXPECT_EQ(MouseY, sy);

  // Once the work area lies wholly right of the view, the left edge stops scrolling.
  WorkArea = Box(ViewRight + 10, 0, ViewRight + 100, 150);
  redraws_ = 0;
  MovePointer(ScreenLeft, 300, shift);
  PollInput();
  EXPECT_EQ(redraws_, 0);
  // The other edges still scroll toward it.
  MovePointer(ScreenRight - 2, 300, shift);
  PollInput();
  EXPECT_EQ(redraws_, 1);
}

TEST_F(PointerInputTest, SidePanelTestsFollowTheLayoutMode) {
  struct Case {
    int16_t x, y;
    uint8_t layout;
    bool inside;
  } cases[] = {
      {int16_t(SidePanelX + 10), 100, 1, true},   // upper area, from 10 pixels in
      {int16_t(SidePanelX + 9), 100, 1, false},
      {int16_t(SidePanelX + 40), 560, 1, false},  // lower area: not in mode 1
      {int16_t(SidePanelX + 40), 560, 2, true},
      {int16_t(SidePanelX + 40), 100, 2, false},
      {int16_t(SidePanelX + 40), 100, 3, true},
      {int16_t(SidePanelX + 40), 560, 3, true},
      {int16_t(SidePanelX + 40), 100, 0, false},
      {100, 100, 3, false},
  };
  const uint8_t keptLayout = LayoutMode;
  for (const Case& c : cases) {
    CursorX = c.x;
    CursorY = c.y;
    LayoutMode = c.layout;
    EXPECT_EQ(CursorInSidePanel(), c.inside) << c.x << "," << c.y << " layout " << int(c.layout);
  }
  LayoutMode = 3;
  int16_t state = 5;
  CursorX = 100;
  UpdateSidePanelState(state);
  EXPECT_EQ(state, 0);
  CursorX = int16_t(SidePanelX + 40);
  UpdateSidePanelState(state);
  EXPECT_EQ(state, 2);
  state = 5;
  UpdateSidePanelState(state);
  EXPECT_EQ(state, 5);
  LayoutMode = keptLayout;
}

TEST_F(PointerInputTest, WaitsEndOnTheirEvents) {
  PushKey('x');
  WaitKeyOrClick();
  EXPECT_EQ(KeyCount, 0);
  ViewInterrupt = 1;
  WaitKeyOrClick();
  ViewInterrupt = 0;

  // Nothing happens: the time runs out (on the test's own clock).
  const uint64_t start = clock_.NowMs();
  WaitEventOrTimeout(40);
  EXPECT_GT(clock_.NowMs(), start + 40);
  // A waiting extended key ends the wait at once and is dropped whole.
  PushExtendedKey(72);
  WaitEventOrTimeout(10000);
  EXPECT_EQ(KeyCount, 0);

  // The buttons are let go after a few polls.
  PostMessageTo(MainWindow, kMsgLeftDown, kKeyStateLeft, MouseParam(10, 10));
  PumpMessages();
  auto feed = std::make_unique<FeedBackend>(std::deque<Message>{
      Msg(kMsgMouseMove, kKeyStateLeft, MouseParam(12, 10)), Msg(kMsgNull, 0, 0),
      Msg(kMsgLeftUp, 0, MouseParam(12, 10))});
  FeedBackend* backend = feed.get();
  UseBackend(std::move(feed));
  WaitMouseRelease();
  EXPECT_EQ(MouseButtons(), 0);
  EXPECT_GE(backend->polls, 3);
}

TEST_F(PointerInputTest, AskYesNoKeyTakesKeysAndButtons) {
  struct Case {
    Message answer;
    bool yes;
  } cases[] = {
      {Msg(kMsgChar, 'j', KeyParam(36)), true},
      {Msg(kMsgChar, 'o', KeyParam(24)), true},
      {Msg(kMsgChar, 'Y', KeyParam(21)), true},
      {Msg(kMsgChar, 13, KeyParam(28)), true},
      {Msg(kMsgLeftDown, kKeyStateLeft, MouseParam(5, 5)), true},
      {Msg(kMsgChar, 'n', KeyParam(49)), false},
      {Msg(kMsgChar, 'x', KeyParam(45)), false},
      {Msg(kMsgChar, 27, KeyParam(1)), false},
      {Msg(kMsgRightDown, kKeyStateRight, MouseParam(5, 5)), false},
  };
  for (const Case& c : cases) {
    MouseKeyFlags = 0;
    // A key left in the queue from before does not answer.
    PushKey('J');
    UseBackend(std::make_unique<FeedBackend>(
        std::deque<Message>{Msg(kMsgNull, 0, 0), c.answer}));
    EXPECT_EQ(AskYesNoKey(), c.yes) << "message " << c.answer.message << " " << c.answer.wParam;
    UseHeadlessBackend(800, 600);
    PostMessageTo(MainWindow, kMsgLeftUp, 0, MouseParam(5, 5));
    PumpMessages();
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
