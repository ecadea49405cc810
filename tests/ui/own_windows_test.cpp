/*
 * Exercises windows that the program draws into its own framebuffer: opening one saves the pixels
 * beneath it as a bitmap band, and closing it copies them back. Many tests therefore snapshot the
 * framebuffer, open, draw and close, then compare all pixels and the number of live bitmaps.
 * Windows with a paint routine also hold a slot in a shared table, which RepaintWindows walks to
 * redraw their content. Further tests drag windows with scripted input, switch the drawing state
 * to a view window and back, and probe single pixels of frames, panels and gradients. Overlapping
 * windows must be closed in reverse order of opening.
 */
#include "ui/own_windows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "ui/pointer_input.h"
#include "support/paced_input.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Pixel;

// Many expected numbers below follow from this size, such as the screen centre and the places
// where a drag stops.
constexpr int32_t kW = 800, kH = 600;

// Expected colours are converted to pixel form, so that they can be compared directly with what
// the framebuffer holds.
Pixel Px(uint32_t rgb) { return platform::RgbToPixel(rgb); }
Pixel Px(uint8_t r, uint8_t g, uint8_t b) { return platform::RgbToPixel(platform::MakeRgb(r, g, b)); }

// A backdrop in which every pixel differs from its neighbours, so that a band
// put back one pixel off shows.
void FillBackdrop() {
  platform::Surface& s = Framebuffer();
  for (int32_t y = 0; y < s.height; ++y) {
    // The products are unsigned and wrap around; the mask then keeps the low 24 bits.
    for (int32_t x = 0; x < s.width; ++x) s.At(x, y) = Pixel((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF;
  }
}

// Colours, write mode, line style, cursor and error code are global, so they are reset before each
// test. The screen limits, such as ScreenTop, are not, and tests that change those set them back
// themselves.
class OwnWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureHeadlessWindow(kW, kH);
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
    SetTextJustify(0, 2);
    HideCursor();
    CursorMode = kCursorArrow;
    PendingErrorCode = 0;
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    FillBackdrop();
    // Counted after the set-up, so that bitmaps which already exist do not look like leaks of the
    // test.
    bitmapsBefore_ = LiveBitmapCount();
  }
  void TearDown() override {
    // Stops a recording that may still be on, since its log is a local vector of the test and is
    // gone by now.
    RecordDrawing(nullptr);
    platform::UseHeadlessBackend(kW, kH);
    ClearPaintSlots();
  }
  // Paints the whole window rectangle in one colour (what a caller's content does).
  static void Paint(const TWindowRec& w, uint32_t rgb) { FillBarRGB(w.X1, w.Y1, w.X2, w.Y2, rgb); }
  // Fills in just the rectangle and the row count; the remaining fields keep the defaults of
  // TWindowRec, among them a Background of 0, which means that nothing is saved. The arguments run
  // x1, y1, x2, y2, while the record stores Y1 at offset 4, behind both X values.
  static TWindowRec Rec(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t rows) {
    TWindowRec w;
    w.X1 = x1;
    w.Y1 = y1;
    w.X2 = x2;
    w.Y2 = y2;
    w.Rows = rows;
    return w;
  }
  size_t bitmapsBefore_ = 0;
};

// Fixes the byte offsets of the records. Inserting, reordering or widening a field, or losing the
// packing, shifts the later offsets and fails here.
TEST_F(OwnWindowsTest, RecordLayouts) {
  EXPECT_EQ(offsetof(TWindowRec, Y1), 4u);
  EXPECT_EQ(offsetof(TWindowRec, Rows), 12u);
  EXPECT_EQ(offsetof(TWindowRec, Background), 14u);
  EXPECT_EQ(offsetof(TWindowRec, PaintSlot), 19u);
  EXPECT_EQ(offsetof(TViewWindowRec, Rows), 22u);
  EXPECT_EQ(offsetof(TViewWindowRec, SavedViewLeft), 24u);
  EXPECT_EQ(offsetof(TViewWindowRec, SavedShowRulers), 54u);
  EXPECT_EQ(offsetof(TViewStateRec, LastColumn), 32u);
  EXPECT_EQ(offsetof(TViewStateRec, ShowRulers), 38u);
}

TEST_F(OwnWindowsTest, OpenAndCloseRestoreTheFrameExactly) {
  // The cases touch each screen edge. The one at the right and bottom edges has a band that would
  // end at 400 - 1 + 13 * 16 = 607, past the last row 599, so saving and restoring must cope with
  // a band that leaves the screen.
  struct Case {
    const char* name;
    int16_t x1, y1, x2, y2, rows;
  } cases[] = {
      {"inside", 100, 80, 300, 250, 11},
      {"at x 0", 0, 120, 200, 300, 12},
      {"at y 0", 250, 0, 500, 159, 10},
      {"top left corner", 0, 0, 416, 159, 10},
      {"right and bottom edges", 600, 400, 799, 599, 13},
      {"beyond the right edge", 700, 200, 900, 300, 7},
  };
  for (const Case& c : cases) {
    FillBackdrop();
    const std::vector<Pixel> before = Framebuffer().pixels;
    TWindowRec w = Rec(c.x1, c.y1, c.x2, c.y2, c.rows);
    OpenWindow(w);
    // The unary plus makes a temporary copy of the field. gtest takes its arguments by reference,
    // and a reference cannot bind to a packed field that lies off its alignment, such as
    // Background at offset 14.
    ASSERT_NE(+w.Background, 0u) << c.name;
    DrawWindowFrame(w, "Caption");
    // Without a visible change the comparison after closing would prove nothing.
    EXPECT_NE(Framebuffer().pixels, before) << c.name;
    CloseWindow(w);
    EXPECT_EQ(+w.Background, 0u) << c.name;
    EXPECT_TRUE(Framebuffer().pixels == before) << c.name;
    EXPECT_EQ(LiveBitmapCount(), bitmapsBefore_) << c.name;
  }
}

// The three windows overlap, so the band saved for b contains pixels of a. Closing a first would
// restore the backdrop there, and closing b afterwards would bring parts of a back.
TEST_F(OwnWindowsTest, NestedWindowsClosedInReverseOrder) {
  const std::vector<Pixel> before = Framebuffer().pixels;
  TWindowRec a = Rec(0, 0, 400, 300, 19);
  TWindowRec b = Rec(200, 150, 600, 450, 19);
  TWindowRec c = Rec(0, 200, 300, 599, 25);
  OpenWindow(a);
  DrawWindowFrame(a, "A");
  const std::vector<Pixel> withA = Framebuffer().pixels;
  OpenWindow(b);
  DrawWindowFrame(b, "|B");
  const std::vector<Pixel> withAB = Framebuffer().pixels;
  OpenWindow(c);
  DrawWindowFrame(c, "");
  CloseWindow(c);
  EXPECT_TRUE(Framebuffer().pixels == withAB);
  CloseWindow(b);
  EXPECT_TRUE(Framebuffer().pixels == withA);
  CloseWindow(a);
  EXPECT_TRUE(Framebuffer().pixels == before);
  EXPECT_EQ(LiveBitmapCount(), bitmapsBefore_);
}

// In the first case the band runs from 99 to 300, which is 202 columns, and from 79 to 80 - 1 +
// 176 = 255, which is 177 rows. A window at row 0 has no row above it to save, so its band is one
// row shorter: 4 * 16 = 64.
TEST_F(OwnWindowsTest, SavedBandGeometry) {
  struct Case {
    int16_t x1, y1, x2, y2, rows;
    int32_t left, top, width, height;
  } cases[] = {
      // One pixel left of and above the window, down to Y1 - 1 + Rows * 16.
      {100, 80, 300, 250, 11, 99, 79, 202, 177},
      // Column 0 and row 0 stay 0; the bottom is still Y1 - 1 + Rows * 16.
      {0, 50, 40, 60, 2, 0, 49, 41, 33},
      {30, 0, 40, 60, 4, 29, 0, 12, 64},
  };
  for (const Case& c : cases) {
    TWindowRec w = Rec(c.x1, c.y1, c.x2, c.y2, c.rows);
    OpenWindow(w);
    const platform::Surface* band = BitmapSurface(w.Background);
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->width, c.width) << c.x1 << "," << c.y1;
    ASSERT_EQ(band->height, c.height) << c.x1 << "," << c.y1;
    // Nothing has been drawn since the window opened, so the screen still shows what the band
    // copied. Comparing two opposite corners catches a band of the right size taken from the wrong
    // place.
    EXPECT_EQ(band->At(0, 0), Framebuffer().At(c.left, c.top));
    EXPECT_EQ(band->At(c.width - 1, c.height - 1),
              Framebuffer().At(c.left + c.width - 1, c.top + c.height - 1));
    CloseWindow(w);
  }
}

TEST_F(OwnWindowsTest, BandFollowsRowsNotY2) {
  // Y2 lies below the band of 2 rows: what is drawn under the band stays.
  TWindowRec w = Rec(100, 100, 200, 200, 2);
  // Sampled before opening. The band ends at row 100 - 1 + 2 * 16 = 131, so rows 120 and 131 must
  // come back on closing, while row 190 keeps the painted colour.
  const Pixel under = Framebuffer().At(150, 190);
  const Pixel inside = Framebuffer().At(150, 120);
  const Pixel inside131_ = Framebuffer().At(150, 131);
  OpenWindow(w);
  Paint(w, platform::MakeRgb(1, 2, 3));
  CloseWindow(w);
  EXPECT_EQ(Framebuffer().At(150, 120), inside);
  EXPECT_EQ(Framebuffer().At(150, 131), inside131_);
  EXPECT_EQ(Framebuffer().At(150, 132), Px(1, 2, 3));  // first row past Y1 - 1 + 32
  EXPECT_NE(Framebuffer().At(150, 190), under);
}

TEST_F(OwnWindowsTest, OpenClampsToTheScreenAndSetsTheTextOrigin) {
  TWindowRec w = Rec(-20, -5, 1000, 900, 3);
  // A stale slot number in the record must not survive opening. Otherwise closing this window
  // could free a slot that belongs to another one.
  w.PaintSlot = 4;
  OpenWindow(w);
  EXPECT_EQ(+w.X1, 0);
  EXPECT_EQ(+w.Y1, 0);
  EXPECT_EQ(+w.X2, kW - 1);
  EXPECT_EQ(+w.Y2, kH - 1);
  EXPECT_EQ(+w.PaintSlot, kNoPaintSlot);
  // The text origin is derived from the clamped corner, 8 to the right and 38 down: (0, 0) gives
  // (8, 38), and (700, 20) below gives (708, 58).
  EXPECT_EQ(+w.TextX, 8);
  EXPECT_EQ(+w.TextY, 38);
  CloseWindow(w);

  // Only the edge beyond the screen moves.
  TWindowRec r = Rec(700, 20, 950, 60, 3);
  OpenWindow(r);
  EXPECT_EQ(+r.X1, 700);
  EXPECT_EQ(+r.X2, kW - 1);
  EXPECT_EQ(+r.TextX, 708);
  EXPECT_EQ(+r.TextY, 58);
  CloseWindow(r);
}

// A Background of 0 marks a window as closed, both before its first opening and after closing. The
// second colour is painted after the first close, so a second restore of the old band would show
// up in the comparison.
TEST_F(OwnWindowsTest, ClosingAClosedWindowDoesNothing) {
  const std::vector<Pixel> before = Framebuffer().pixels;
  TWindowRec never = Rec(10, 10, 100, 100, 6);
  CloseWindow(never);
  CloseWindowWithPaint(never);
  EXPECT_TRUE(Framebuffer().pixels == before);

  TWindowRec w = Rec(10, 10, 100, 100, 6);
  OpenWindow(w);
  Paint(w, 0x123456);
  CloseWindow(w);
  Paint(w, 0x654321);
  const std::vector<Pixel> painted = Framebuffer().pixels;
  CloseWindow(w);
  EXPECT_TRUE(Framebuffer().pixels == painted);
  EXPECT_EQ(LiveBitmapCount(), bitmapsBefore_);
}

// Paint routines that note their calls.
std::vector<int> g_paintCalls;
// A paint routine is a plain function without arguments and cannot be told which window it serves.
// Each N therefore yields a function of its own that notes its number.
template <int N>
void NotePaint() {
  g_paintCalls.push_back(N);
}
// Expands the sequence 0 to N - 1 into an array of that many different function addresses.
template <int... N>
constexpr std::array<PaintRoutine, sizeof...(N)> Routines(std::integer_sequence<int, N...>) {
  return {&NotePaint<N>...};
}

// The table has 16 slots. Failing to get one is reported through PendingErrorCode but does not
// stop the window from opening; it is just left out of repaints.
TEST_F(OwnWindowsTest, SeventeenthPaintedWindowOpensUnrepainted) {
  constexpr auto routines = Routines(std::make_integer_sequence<int, 17>());
  g_paintCalls.clear();
  std::vector<TWindowRec> windows(17);
  const std::vector<Pixel> before = Framebuffer().pixels;
  for (int i = 0; i < 17; ++i) {
    windows[size_t(i)] = Rec(int16_t(10 + 20 * i), int16_t(10 + 10 * i), int16_t(200 + 20 * i),
                             int16_t(100 + 10 * i), 6);
    OpenWindowWithPaint(routines[size_t(i)], windows[size_t(i)]);
    Paint(windows[size_t(i)], uint32_t(0x101010 * (i + 1)));
    if (i < 16) {
      EXPECT_EQ(windows[size_t(i)].PaintSlot, i);
      EXPECT_EQ(PendingErrorCode, 0);
    }
  }
  // The seventeenth is shown and saved its background, but holds no slot.
  EXPECT_NE(+windows[16].Background, 0u);
  EXPECT_EQ(+windows[16].PaintSlot, kNoPaintSlot);
  EXPECT_EQ(PendingErrorCode, 1);
  // The slots hold copies of the rectangles.
  EXPECT_EQ(+PaintSlots[3].X1, +windows[3].X1);
  EXPECT_EQ(+PaintSlots[3].X2, +windows[3].X2);
  EXPECT_EQ(+PaintSlots[3].Y1, +windows[3].Y1);
  EXPECT_EQ(+PaintSlots[3].Rows, 6);

  // The routines run in slot order. Number 16, belonging to the window without a slot, must be
  // missing from the list.
  RepaintWindows();
  std::vector<int> expected;
  for (int i = 0; i < 16; ++i) expected.push_back(i);
  EXPECT_EQ(g_paintCalls, expected);

  // Closing frees the slot; the next painted window takes the first free one.
  for (int i = 16; i >= 5; --i) CloseWindowWithPaint(windows[size_t(i)]);
  EXPECT_EQ(+windows[5].PaintSlot, kNoPaintSlot);
  EXPECT_EQ(+PaintSlots[5].Routine, nullptr);
  EXPECT_EQ(+PaintSlots[5].X1, 0);
  // Cleared by hand, so that the 0 expected after the next opening shows that this opening
  // reported no error.
  PendingErrorCode = 0;
  TWindowRec again = Rec(300, 300, 400, 400, 6);
  OpenWindowWithPaint(routines[16], again);
  // Slots 0 to 4 are still taken, so 5 is the first free one. The repaint order follows the slots,
  // which is why routine 16 now runs right after routine 4.
  EXPECT_EQ(+again.PaintSlot, 5);
  EXPECT_EQ(PendingErrorCode, 0);
  g_paintCalls.clear();
  RepaintWindows();
  EXPECT_EQ(g_paintCalls, (std::vector<int>{0, 1, 2, 3, 4, 16}));
  CloseWindowWithPaint(again);
  for (int i = 4; i >= 0; --i) CloseWindowWithPaint(windows[size_t(i)]);
  EXPECT_TRUE(Framebuffer().pixels == before);
  EXPECT_EQ(LiveBitmapCount(), bitmapsBefore_);
}

TEST_F(OwnWindowsTest, NullPaintRoutineGetsNoSlot) {
  // Starts with a number that looks valid, to show that a refused claim overwrites it. A null
  // routine is reported with the same error code as a full table.
  uint8_t slot = 3;
  ClaimPaintSlot(nullptr, slot);
  EXPECT_EQ(slot, kNoPaintSlot);
  EXPECT_EQ(PendingErrorCode, 1);
  // Storing and freeing with no slot leave the table alone.
  TWindowRec w = Rec(1, 2, 3, 4, 5);
  w.PaintSlot = kNoPaintSlot;
  StorePaintSlotRect(w);
  FreePaintSlot(w);
  for (const TPaintSlotRec& s : PaintSlots) EXPECT_EQ(+s.X1, 0);
}

// The content routine of a tool window: fills its window in one colour.
TWindowRec g_toolWindow;
// The rectangle comes from a global because paint routines take no arguments. The margins of 30 at
// the top and 10 on the other sides leave the title and the frame alone.
void PaintToolWindow() { FillBarRGB(g_toolWindow.X1 + 10, g_toolWindow.Y1 + 30, g_toolWindow.X2 - 10, g_toolWindow.Y2 - 10, 0x00FF00); }

TEST_F(OwnWindowsTest, RepaintDrawsTheContentAgainOverARedraw) {
  g_toolWindow = Rec(100, 100, 300, 250, 10);
  OpenWindowWithPaint(&PaintToolWindow, g_toolWindow);
  DrawWindowFrame(g_toolWindow, "Tool");
  PaintToolWindow();
  // The drawing area is redrawn over the window...
  FillBarRGB(0, 0, kW - 1, kH - 1, 0xFFFFFF);
  EXPECT_EQ(Framebuffer().At(200, 200), Px(255, 255, 255));
  // ...and the window's routine puts its content back.
  RepaintWindows();
  EXPECT_EQ(Framebuffer().At(200, 200), Px(0, 255, 0));
  CloseWindowWithPaint(g_toolWindow);
}

// The small window is 10 rows of 16 pixels, 0 to 159. The side panel starts at SidePanelX, 800 - 1
// - 176 = 623, and 16 below ScreenTop, 65 + 16 = 81; its 5 rows end at 81 + 80 - 1 = 160.
TEST_F(OwnWindowsTest, TopLeftAndSidePanelWindows) {
  const std::vector<Pixel> before = Framebuffer().pixels;
  TWindowRec w;
  OpenSmallTopLeftWindow(w);
  EXPECT_EQ(+w.X1, 0);
  EXPECT_EQ(+w.Y1, 0);
  EXPECT_EQ(+w.X2, 416);
  EXPECT_EQ(+w.Y2, 159);
  EXPECT_EQ(+w.Rows, 10);
  EXPECT_EQ(+w.CellAligned, 1);
  // Without a caption the inset field starts 4 pixels below the top.
  EXPECT_EQ(Framebuffer().At(200, 9), Px(255, 255, 255));
  CloseWindow(w);
  EXPECT_TRUE(Framebuffer().pixels == before);

  SidePanelX = int16_t(kW - 1 - 176);
  ScreenTop = 65;
  TWindowRec s;
  // Rows is an input here and must be set before the call, since the height of the panel is
  // computed from it.
  s.Rows = 5;
  OpenSidePanelWindow(s, "Side");
  EXPECT_EQ(+s.X1, kW - 1 - 176);
  EXPECT_EQ(+s.Y1, 81);
  EXPECT_EQ(+s.X2, kW - 1);
  EXPECT_EQ(+s.Y2, 81 + 80 - 1);
  EXPECT_EQ(+s.CellAligned, 1);
  CloseWindow(s);
  EXPECT_TRUE(Framebuffer().pixels == before);
  // Global and not reset by the fixture, so a later test would otherwise start with this value.
  ScreenTop = 0;
}

// A row is 16 pixels and a started row counts in full: 16 gives 1, 17 gives 2. A negative height
// gives 0 rows, not a negative count.
TEST_F(OwnWindowsTest, RowsForHeightRoundsUp) {
  const std::pair<int16_t, int16_t> cases[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {320, 20}, {-5, 0}};
  for (auto [height, rows] : cases) EXPECT_EQ(RowsForHeight(height), rows) << height;
}

TEST_F(OwnWindowsTest, DrawingAreaSaveAndRestore) {
  ScreenTop = 65;
  ScreenBottom = 500;
  ScreenRight = 600;
  const std::vector<Pixel> before = Framebuffer().pixels;
  // The area is 500 - 65 = 435 pixels high. 27 rows cover only 432, so 28 are saved.
  SaveDrawingArea();
  ASSERT_NE(DrawingAreaSave(), nullptr);
  EXPECT_EQ(DrawingAreaSave()->X2, 600);
  EXPECT_EQ(DrawingAreaSave()->Rows, 28);  // 435 pixels
  FillBarRGB(0, 65, 600, 400, 0x0000FF);
  RestoreDrawingArea();
  EXPECT_TRUE(Framebuffer().pixels == before);
  FreeDrawingAreaSave();
  EXPECT_EQ(DrawingAreaSave(), nullptr);
  EXPECT_EQ(LiveBitmapCount(), bitmapsBefore_);
  ScreenTop = ScreenBottom = ScreenRight = 0;
}

// --- Dragging ----------------------------------------------------------------------

class DragTest : public OwnWindowsTest {
 protected:
  // Presses the left button at (x, y) and then runs the drag over the steps.
  void Drag(TWindowRec& w, int32_t x, int32_t y, std::deque<platform::Message> steps) {
    // DragWindow receives only the window, so the place of the press has to reach it through the
    // shared pointer state. The press is therefore posted and pumped before the scripted input
    // takes over. Each script must end with a release of the button, which ends the drag.
    platform::PostMessageTo(MainWindow, platform::kMsgLeftDown, platform::kKeyStateLeft,
                            platform::MouseParam(x, y));
    PumpMessages();
    testing::UseScriptedInput(std::move(steps));
    DragWindow(w);
    platform::UseHeadlessBackend(kW, kH);
  }
};

// The pointer goes from (150, 110) to (190, 142), so everything moves by 40 and 32: both corners,
// the text origin and the copy of the rectangle in the paint slot. If that copy stayed behind, it
// would no longer match the window.
TEST_F(DragTest, MovesTheWindowAndItsSavedBackground) {
  const std::vector<Pixel> before = Framebuffer().pixels;
  TWindowRec w = Rec(100, 100, 300, 250, 10);
  OpenWindowWithPaint(&NotePaint<0>, w);
  DrawWindowFrame(w, "Drag");
  const Pixel titlePixel = Framebuffer().At(150, 110);
  Drag(w, 150, 110, {testing::MoveWithLeft(170, 120), testing::MoveWithLeft(190, 142),
                     testing::LeftUp(190, 142)});
  EXPECT_EQ(+w.X1, 140);
  EXPECT_EQ(+w.X2, 340);
  EXPECT_EQ(+w.Y1, 132);
  EXPECT_EQ(+w.Y2, 282);
  EXPECT_EQ(+w.TextX, 148);
  EXPECT_EQ(+w.TextY, 170);
  EXPECT_EQ(+PaintSlots[w.PaintSlot].X1, 140);
  EXPECT_EQ(+PaintSlots[w.PaintSlot].Y1, 132);
  // The window's pixels moved along, the uncovered place shows what was there.
  EXPECT_EQ(Framebuffer().At(190, 142), titlePixel);
  // Pixels are stored row by row, so (x, y) has the index y * kW + x. The point (110, 110) was
  // inside the old place and lies outside the new one, which begins at (140, 132).
  EXPECT_EQ(Framebuffer().At(110, 110), before[110 * kW + 110]);
  // Closing at the new place leaves the whole frame as it was.
  CloseWindowWithPaint(w);
  EXPECT_TRUE(Framebuffer().pixels == before);
  EXPECT_EQ(LiveBitmapCount(), bitmapsBefore_);
}

// The pointer moves away and returns before the release. An unchanged Background shows that the
// saved band was kept and not taken again.
TEST_F(DragTest, DragEndingWhereItBeganChangesNothing) {
  TWindowRec w = Rec(100, 100, 300, 250, 10);
  OpenWindow(w);
  DrawWindowFrame(w, "Still");
  const std::vector<Pixel> shown = Framebuffer().pixels;
  const uint32_t background = w.Background;
  Drag(w, 150, 110, {testing::MoveWithLeft(180, 130), testing::MoveWithLeft(150, 110),
                     testing::LeftUp(150, 110)});
  EXPECT_EQ(+w.X1, 100);
  EXPECT_EQ(+w.Y1, 100);
  EXPECT_EQ(+w.Background, background);
  EXPECT_TRUE(Framebuffer().pixels == shown);  // the XOR outline is gone again
  CloseWindow(w);
}

// The press is inside the window but too low to grab it, so the moves that follow must be ignored.
TEST_F(DragTest, PressOutsideTheTitleBandDoesNotDrag) {
  TWindowRec w = Rec(100, 100, 300, 250, 10);
  OpenWindow(w);
  // Y1 + 23 is below the title band.
  Drag(w, 150, 123, {testing::MoveWithLeft(200, 200), testing::LeftUp(200, 200)});
  EXPECT_EQ(+w.X1, 100);
  EXPECT_EQ(+w.Y1, 100);
  CloseWindow(w);
}

// Unlimited, the move by (640, 480) would put the corner at (740, 580). The window stops with X2
// at 792 and, being 7 rows high, with Y1 at 592 - 112 = 480. The free window would reach X1 = 300
// - 345 = -45 and stops at 0.
TEST_F(DragTest, StopsAtTheScreenEdges) {
  // A cell-aligned window dragged far to the lower right stops with its band's
  // bottom (Y1 + Rows * 16) on the last row rounded down to 16, its right edge
  // on the last column rounded down to 8.
  TWindowRec w = Rec(100, 100, 301, 200, 7);
  w.CellAligned = 1;
  OpenWindow(w);
  Drag(w, 150, 110, {testing::MoveWithLeft(790, 590), testing::LeftUp(790, 590)});
  EXPECT_EQ(w.Y1 + w.Rows * 16, 592);
  EXPECT_EQ(+w.X2, 792);
  // The width must survive the stop: the window is pushed back as a whole, not cut off at the
  // edge.
  EXPECT_EQ(w.X1 - w.X2, 100 - 301);

  // A free window dragged beyond the upper left stops at 0, 0.
  TWindowRec f = Rec(300, 300, 400, 350, 4);
  OpenWindow(f);
  Drag(f, 350, 305, {testing::MoveWithLeft(5, 5), testing::LeftUp(5, 5)});
  EXPECT_EQ(+f.X1, 0);
  EXPECT_EQ(+f.Y1, 0);
  EXPECT_EQ(+f.X2, 100);
  CloseWindow(f);
  CloseWindow(w);
}

// --- View windows -------------------------------------------------------------------

TEST_F(OwnWindowsTest, ViewWindowSwitchesTheScreenAndPutsItBack) {
  ScreenLeft = 35;
  ScreenTop = 65;
  ScreenRight = 623;
  ScreenBottom = 599;
  ShowRulers = 1;
  TopBandHeight = 51;
  TBoxRec main{{1, 0, 0}, {5, 300, 200}};
  FitViewToBox(main);
  FillBackdrop();
  const std::vector<Pixel> before = Framebuffer().pixels;
  const float left = ViewLeft, scale = ScaleX;

  TViewWindowRec v;
  TBoxRec box{{1, 10, 10}, {5, 20, 40}};
  OpenViewWindow(v, 200, 100, 500, 400, box);
  // 300 / 16 is 18 in whole numbers, plus one gives 19 rows. The usable inside is 6 pixels smaller
  // on each side, so the last column and row are 300 - 12 = 288, and the canvas origin further
  // down is (206, 106).
  EXPECT_EQ(+v.Rows, 300 / 16 + 1);
  EXPECT_EQ(ScreenLastColumn, 300 - 12);
  EXPECT_EQ(ScreenLastRow, 300 - 12);
  EXPECT_EQ(TopBandHeight, 0);
  EXPECT_EQ(ScreenLeft, 0);
  EXPECT_EQ(ScreenBottom, 288);
  EXPECT_NE(ScaleX, scale);
  EXPECT_EQ(+v.Window.PaintSlot, kNoPaintSlot);
  // The inside is light grey, the groove four pixels in.
  EXPECT_EQ(Framebuffer().At(350, 250), Px(0xD0, 0xD0, 0xD0));
  EXPECT_EQ(+v.SavedLastColumn, kW - 1);
  EXPECT_EQ(+v.SavedScreenLeft, 35);

  // Back to the whole screen, the window's transform stays.
  const float inner = ScaleX;
  RestoreDrawState(v);
  EXPECT_EQ(ScreenLastColumn, kW - 1);
  EXPECT_EQ(ScreenRight, 623);
  EXPECT_EQ(TopBandHeight, 51);
  EXPECT_EQ(ScaleX, inner);
  EXPECT_EQ(CurrentCanvas().Origin().x, 0);

  EnterViewWindow(v, true);
  EXPECT_EQ(CurrentCanvas().Origin().x, 206);
  EXPECT_EQ(CurrentCanvas().Origin().y, 106);
  EXPECT_EQ(ScreenLastRow, 288);

  CloseViewWindow(v);
  EXPECT_EQ(ViewLeft, left);
  EXPECT_EQ(ScaleX, scale);
  EXPECT_EQ(ScreenLastColumn, kW - 1);
  EXPECT_EQ(ScreenLeft, 35);
  EXPECT_EQ(ShowRulers, 1);
  // The port is set to the whole screen before the final comparison of all pixels.
  SetFullViewPort();
  EXPECT_TRUE(Framebuffer().pixels == before);
  EXPECT_EQ(LiveBitmapCount(), bitmapsBefore_);
  ScreenLeft = ScreenTop = ScreenRight = ScreenBottom = 0;
  ShowRulers = 0;
}

// The values are wiped between saving and restoring, so each one checked afterwards must have come
// from the record. ScreenLastColumn is spoilt with 10 and has to return to 799.
TEST_F(OwnWindowsTest, ViewStateRoundTrip) {
  ScaleX = 2.5f;
  ScaleY = 2.5f;
  ViewLeft = -1;
  ViewBottom = -2;
  ViewRight = 30;
  ViewTop = 40;
  PenX = 7;
  PenY = 8;
  ScreenLeft = 21;
  ScreenBottom = 500;
  TopBandHeight = 51;
  TViewStateRec s;
  SaveViewState(s);
  ScaleX = ScaleY = ViewLeft = ViewBottom = ViewRight = ViewTop = PenX = PenY = 0;
  ScreenLeft = ScreenBottom = TopBandHeight = 0;
  ScreenLastColumn = 10;
  RestoreViewState(s);
  EXPECT_EQ(ScaleX, 2.5f);
  EXPECT_EQ(ViewTop, 40);
  EXPECT_EQ(PenY, 8);
  EXPECT_EQ(ScreenLeft, 21);
  EXPECT_EQ(ScreenBottom, 500);
  EXPECT_EQ(TopBandHeight, 51);
  EXPECT_EQ(ScreenLastColumn, kW - 1);
  ScreenLeft = ScreenBottom = 0;
}

// --- Frames and panels ------------------------------------------------------------------

TEST_F(OwnWindowsTest, FrameEdges) {
  const Pixel shadow = Px(ShadowColour()), light = Px(LightColour());
  const Pixel black = 0, white = 0xFFFFFF;
  FillBarRGB(0, 0, 100, 100, 0x808080);
  const Pixel grey = Px(0x808080);
  DrawRaisedFrame(10, 10, 50, 40);
  struct Probe {
    int32_t x, y;
    Pixel p;
  } raised[] = {
      {10, 40, black}, {50, 40, black}, {50, 11, black}, {50, 10, grey},
      {11, 39, shadow}, {49, 39, shadow}, {49, 12, shadow},
      {48, 11, white}, {11, 11, white}, {11, 37, white}, {10, 10, grey}, {30, 25, grey},
  };
  for (const Probe& p : raised) EXPECT_EQ(Framebuffer().At(p.x, p.y), +p.p) << "raised " << p.x << "," << p.y;

  FillBarRGB(0, 0, 100, 100, 0x808080);
  DrawSunkenFrame(10, 10, 50, 40);
  Probe sunken[] = {
      {10, 10, shadow}, {49, 10, shadow}, {10, 39, shadow}, {49, 39, shadow},
      {11, 38, black},  {11, 11, black},  {48, 11, black},
      {10, 40, light},  {50, 40, light},  {50, 11, light}, {50, 10, grey}, {30, 25, grey},
  };
  for (const Probe& p : sunken) EXPECT_EQ(Framebuffer().At(p.x, p.y), +p.p) << "sunken " << p.x << "," << p.y;

  FillBarRGB(0, 0, 100, 100, 0x808080);
  DrawGrooveFrame(10, 10, 50, 40);
  Probe groove[] = {
      {50, 10, shadow}, {49, 10, shadow}, {10, 10, shadow}, {10, 39, shadow}, {49, 39, shadow},
      {49, 13, shadow}, {10, 40, light}, {50, 40, light},  {50, 11, light},  {11, 11, light},
      {11, 37, light},  {30, 25, grey},
  };
  for (const Probe& p : groove) EXPECT_EQ(Framebuffer().At(p.x, p.y), +p.p) << "groove " << p.x << "," << p.y;

  FillBarRGB(0, 0, 100, 100, 0x808080);
  // The dark line stops before its end coordinate, so (50, 20) stays grey, while the light line
  // one row below includes it. In the vertical version the light line lies one column to the left,
  // at 69.
  DrawGrooveLine(10, 20, 50);
  DrawGrooveLineV(70, 10, 50);
  EXPECT_EQ(Framebuffer().At(10, 20), black);
  EXPECT_EQ(Framebuffer().At(50, 20), grey);
  EXPECT_EQ(Framebuffer().At(50, 21), white);
  EXPECT_EQ(Framebuffer().At(70, 49), black);
  EXPECT_EQ(Framebuffer().At(69, 50), white);
}

TEST_F(OwnWindowsTest, InsetFieldsAndFramedPanel) {
  FillBarRGB(0, 0, 200, 100, 0x808080);
  // The last argument is the distance of the groove from the field: with 3 its corners lie at (17,
  // 17) and (83, 63).
  DrawInsetField(20, 20, 80, 60, 3);
  EXPECT_EQ(Framebuffer().At(50, 40), 0xFFFFFFu);
  EXPECT_EQ(Framebuffer().At(17, 17), Px(ShadowColour()));   // groove at the depth
  EXPECT_EQ(Framebuffer().At(83, 63), Px(LightColour()));
  EXPECT_EQ(Framebuffer().At(20, 20), Px(ShadowColour()));   // sunken frame on the field

  // Cells: column 2, row 3, 5 wide -> (14, 50)-(58, 65).
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawInsetCellField(2, 3, 5);
  RecordDrawing(nullptr);
  ASSERT_FALSE(log.empty());
  // The rectangle is read from the drawing log, which gives its exact corners. The flag makes sure
  // that at least one such call was made; otherwise the loop could pass without comparing
  // anything.
  bool found = false;
  for (const TDrawCall& c : log) {
    if (c.op == "DrawFilledRect") {
      EXPECT_EQ(c.args, (std::vector<int32_t>{14, 50, 58, 65}));
      found = true;
    }
  }
  EXPECT_TRUE(found);

  DrawFramedPanel(100, 10, 190, 90);
  EXPECT_EQ(Framebuffer().At(150, 50), Px(UiColour[11]));
  EXPECT_EQ(Framebuffer().At(101, 11), Px(ShadowColour()));
}

// Both end columns carry the pure end colours, and the last row belongs to the bar: row 30 is
// coloured, row 31 is not.
TEST_F(OwnWindowsTest, TitleGradients) {
  DrawTitleGradient(100, 10, 300, 30);
  EXPECT_EQ(Framebuffer().At(100, 10), Px(10, 36, 106));
  EXPECT_EQ(Framebuffer().At(100, 30), Px(10, 36, 106));
  EXPECT_EQ(Framebuffer().At(300, 20), Px(169, 178, 203));
  EXPECT_NE(Framebuffer().At(100, 31), Px(10, 36, 106));
  DrawRedTitleGradient(100, 40, 300, 60);
  EXPECT_EQ(Framebuffer().At(100, 50), Px(255, 36, 10));
  EXPECT_EQ(Framebuffer().At(300, 50), Px(255, 178, 169));
  // Nothing when X2 lies left of X1.
  const std::vector<Pixel> before = Framebuffer().pixels;
  // Reversed x values draw nothing here, unlike DrawGradientBar, which then runs in the opposite
  // direction.
  DrawTitleGradient(300, 70, 100, 90);
  EXPECT_TRUE(Framebuffer().pixels == before);
}

TEST_F(OwnWindowsTest, GradientBarsRunFromBlueToWhite) {
  DrawGradientBar(100, 10, 300, 20);
  EXPECT_EQ(Framebuffer().At(100, 15), Px(60, 110, 255));
  EXPECT_EQ(Framebuffer().At(300, 15), Px(255, 255, 255));
  DrawGradientBar(300, 30, 100, 40);  // blue at the right
  EXPECT_EQ(Framebuffer().At(300, 35), Px(60, 110, 255));
  EXPECT_EQ(Framebuffer().At(100, 35), Px(255, 255, 255));
  // Strength 1.2 limits only blue; span 0.3 stops well short of white.
  DrawShadedGradient(100, 50, 300, 60, 0.3f, 1.2f);
  // The right-hand values lie 0.3 of the way from the left-hand ones to 255: 84 + 0.3 * 171 =
  // 135.3 and 156 + 0.3 * 99 = 185.7. Blue is already at its limit of 255 and stays there.
  EXPECT_EQ(Framebuffer().At(100, 55), Px(84, 156, 255));
  EXPECT_EQ(Framebuffer().At(300, 55), Px(135, 186, 255));
}

// The centre for style 2 is the middle of a run from (60, 110, 255) to white: 157.5 and 182.5,
// rounded to 158 and 182. Style 13 does not fill the panel, so the colour laid down before the
// call remains, yet the frame is still drawn.
TEST_F(OwnWindowsTest, WindowPanelStyles) {
  struct Case {
    int16_t style;
    Pixel centre;
  } cases[] = {
      {0, Px(UiColour[12])},       {1, Px(SurfaceColour())}, {4, Px(220, 220, 220)},
      {5, Px(UiColour[14])},       {6, Px(UiColour[13])},    {20, Px(UiColour[10])},
      {2, Px(158, 182, 255)},  {7, Px(149, 183, 255)}, {13, Px(1, 2, 3)},
  };
  for (const Case& c : cases) {
    // Painted anew for each case, so that no centre colour is left over from the style before.
    FillBarRGB(0, 0, 400, 200, platform::MakeRgb(1, 2, 3));
    DrawWindowPanel(100, 50, 300, 150, "", c.style);
    EXPECT_EQ(Framebuffer().At(200, 100), +c.centre) << "style " << c.style;
    EXPECT_EQ(Framebuffer().At(300, 150), 0u) << "style " << c.style;  // raised frame
  }
}

TEST_F(OwnWindowsTest, CaptionKinds) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawWindowPanel(100, 50, 300, 150, "|Blue text", 1);
  RecordDrawing(nullptr);
  // "|" shows the caption without it, in blue on the surface colour.
  const TDrawCall* text = nullptr;
  for (const TDrawCall& c : log) {
    if (c.op == "OutTextTahomaBold") text = &c;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Blue text");
  EXPECT_EQ(+text->colour, 1);
  // The text starts 8 right of X1. Its y is the middle of the band from 50 to 75, 62 in whole
  // numbers, less 2, which gives 60.
  EXPECT_EQ(text->args, (std::vector<int32_t>{108, (50 + 75) / 2 - 2}));
  // This pixel lies within the title band; the plain surface colour there shows that a "|" caption
  // gets no gradient.
  EXPECT_EQ(Framebuffer().At(250, 56), Px(SurfaceColour()));

  log.clear();
  RecordDrawing(&log);
  DrawCaptionPanel(100, 50, 300, 150, "White text");
  RecordDrawing(nullptr);
  text = nullptr;
  for (const TDrawCall& c : log) {
    if (c.op == "OutTextTahomaBold") text = &c;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "White text");
  EXPECT_EQ(+text->colour, 261);
  // The title bar runs from (X1 + 4, Y1 + 4) to (X2 - 4, Y1 + 25).
  EXPECT_EQ(Framebuffer().At(104, 54), Px(10, 36, 106));
  EXPECT_EQ(Framebuffer().At(104, 75), Px(10, 36, 106));
  EXPECT_EQ(Framebuffer().At(104, 76), Px(SurfaceColour()));

  // Kinds 3 and 4: red gradient, light-grey text on the surface.
  DrawRedTitleBar(100, 200, 300, 225, "Alert");
  EXPECT_EQ(Framebuffer().At(104, 210), Px(255, 36, 10));
  log.clear();
  RecordDrawing(&log);
  DrawTitleBarKind(100, 250, 300, 275, 4, "Off");
  RecordDrawing(nullptr);
  EXPECT_EQ(Framebuffer().At(104, 260), Px(SurfaceColour()));
  ASSERT_FALSE(log.empty());
  // The caption must be the last call in the log, since anything drawn after it could cover the
  // text.
  EXPECT_EQ(log.back().op, "OutTextTahomaBold");
  EXPECT_EQ(log.back().colour, 7);
}

// Half of the last column, 399, goes down to 392, a multiple of 8, and half of the last row, 299,
// down to 288, a multiple of 16.
TEST_F(OwnWindowsTest, ScreenCentreIsCellAligned) {
  int16_t x = 0, y = 0;
  GetScreenCentre(x, y);
  EXPECT_EQ(x, 392);  // 799 div 2 = 399
  EXPECT_EQ(y, 288);  // 599 div 2 = 299
}

TEST_F(OwnWindowsTest, ArrowCursors) {
  CursorMode = 0;
  ShowArrowCursor();
  EXPECT_EQ(CursorMode, kCursorArrow);
  // Sets the default mode along with the current one, so both are checked. Only the current mode
  // is put back at the end.
  SetModuleArrowCursor();
  EXPECT_EQ(CursorMode, 132);
  EXPECT_EQ(DefaultCursorMode, 132);
  CursorMode = kCursorArrow;
}

// One slot is claimed and the hint window is marked as open first, so that there is something to
// reset. The 77 is an arbitrary non-zero value, not a bitmap made here; the test looks just at the
// field becoming 0.
TEST_F(OwnWindowsTest, StartUpFreesSlotsAndClosesTheHintWindow) {
  uint8_t slot = 0;
  ClaimPaintSlot(&NotePaint<1>, slot);
  HintWindow.Background = 77;
  InitOwnWindows();
  EXPECT_EQ(+HintWindow.Background, 0u);
  for (const TPaintSlotRec& s : PaintSlots) EXPECT_EQ(+s.Routine, nullptr);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
