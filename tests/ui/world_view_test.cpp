#include "ui/world_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/element_file_utils.h"
#include "support/headless_window.h"
#include "ui/element_display.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Calls = std::vector<TDrawCall>;

constexpr TBoxRec kBox100{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The drawing area of an 800 x 600 window with rulers, the layer list off.
class WorldViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    PixelMargin = 8;
    PixelAspect = 1.0f;
    ToolRadius = 0.0f;
    PointSymbolMode = 1;
    PenUpRun = 0;
    FitViewToBox(kBox100);
    SetColor(1);
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
  }
  void TearDown() override { RecordDrawing(nullptr); }

  // Records the device calls of `draw`.
  template <typename F>
  static Calls Record(F draw) {
    Calls calls;
    RecordDrawing(&calls);
    draw();
    RecordDrawing(nullptr);
    return calls;
  }
  static std::vector<TDrawCall> Only(const Calls& calls, const std::string& op) {
    std::vector<TDrawCall> out;
    for (const TDrawCall& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  static std::vector<int32_t> Args(std::initializer_list<int32_t> a) { return a; }
};

// --- Fitting and points ---------------------------------------------------------------

TEST_F(WorldViewTest, FitOfTheWorkAreaIntoTheStandardDrawingArea) {
  // 507 usable pixel rows over 100 mm: 5.07 is the float nearest to 5.07
  // and the stated -0.7889546 is the float of -4 / 5.07, both exact.
  EXPECT_EQ(ScaleY, 5.07f);
  EXPECT_EQ(ScaleX, 5.07f);
  EXPECT_EQ(ViewLeft, -0.7889546f);
  EXPECT_EQ(ViewBottom, -0.7889546f);
  // The window fills the whole area.
  EXPECT_EQ(ViewRight, ViewLeft + 588.0f / ScaleX);
  EXPECT_EQ(ViewTop, ViewBottom + 515.0f / ScaleY);
  EXPECT_EQ(float(StoredView.Max.X), 100.0f);
  EXPECT_EQ(PenX, 0.0f);
  EXPECT_EQ(PenY, 0.0f);
  EXPECT_EQ(MovePending, 1);

  struct Case {
    float x, y;
    int16_t sx, sy;
  } cases[] = {
      {0.0f, 0.0f, 39, 576},
      {100.0f, 100.0f, 546, 69},
      // (50 - ViewLeft) * ScaleX is exactly 257.5 in single precision: the
      // half goes to the even 258.
      {50.0f, 25.0f, 293, 449},
      {1.0e6f, 0.0f, 32000, 576},
      {-1.0e6f, 0.0f, -32000, 576},
      {0.0f, 1.0e6f, 39, -32000},
      {0.0f, -1.0e6f, 39, 32000},
      {kNaN, kNaN, -32000, -32000},
      {std::numeric_limits<float>::infinity(), 0.0f, 32000, 576},
  };
  for (const Case& c : cases) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, c.x, c.y);
    EXPECT_EQ(sx, c.sx) << c.x << "," << c.y;
    EXPECT_EQ(sy, c.sy) << c.x << "," << c.y;
    int32_t sx32 = 0, sy32 = 0;
    WorldToScreen32(sx32, sy32, c.x, c.y);
    EXPECT_EQ(sx32, c.sx);
    EXPECT_EQ(sy32, c.sy);
  }
  EXPECT_EQ((50.0f - ViewLeft) * ScaleX, 257.5f);
}

TEST_F(WorldViewTest, FitFallsBackForTinyAreasAndEmptyBoxes) {
  const TBoxRec stored = StoredView;
  struct Case {
    TScreenAreaRec area;
    TBoxRec box;
    float right, top;
  } cases[] = {
      // A drawing area narrower or lower than 10 pixels.
      {{0, 35, 65, 44, 580}, kBox100, 1.0f, 1.0f},
      {{0, 35, 65, 623, 74}, kBox100, 1.0f, 1.0f},
      // The empty box: both extents negative.
      {{0, 35, 65, 623, 580},
       {{1, 100000.0f, 100000.0f}, {5, -100000.0f, -100000.0f}},
       40.0f,
       30.0f},
      // Extents of at most 0.001 mm.
      {{0, 35, 65, 623, 580}, {{1, 0.0f, 0.0f}, {5, 0.0005f, 0.001f}}, 40.0f, 30.0f},
      // A box that is not finite.
      {{0, 35, 65, 623, 580}, {{1, kNaN, 0.0f}, {5, 10.0f, 10.0f}}, 40.0f, 30.0f},
      {{0, 35, 65, 623, 580},
       {{1, 0.0f, 0.0f}, {5, std::numeric_limits<float>::infinity(), 10.0f}},
       40.0f,
       30.0f},
  };
  for (const Case& c : cases) {
    SetDrawingArea(c.area);
    FitViewToBox(c.box);
    EXPECT_EQ(ScaleX, 1.0f);
    EXPECT_EQ(ScaleY, 1.0f);
    EXPECT_EQ(ViewLeft, 0.0f);
    EXPECT_EQ(ViewBottom, 0.0f);
    EXPECT_EQ(ViewRight, c.right);
    EXPECT_EQ(ViewTop, c.top);
    EXPECT_EQ(float(StoredView.Max.X), float(stored.Max.X));  // only a real fit is stored
  }
}

TEST_F(WorldViewTest, AWideBoxIsFittedByItsWidth) {
  // 300 x 50 mm: the width scaled to the area's height decides.
  const TBoxRec box{{1, -100.0f, 0.0f}, {5, 200.0f, 50.0f}};
  FitViewToBox(box);
  const float m = 300.0f * 515.0f / 588.0f;
  EXPECT_EQ(ScaleY, 507.0f / m);
  int16_t sx, sy;
  WorldToScreen(sx, sy, -100.0f, 0.0f);
  EXPECT_EQ(sx, 35 + 4);
  WorldToScreen(sx, sy, 200.0f, 0.0f);
  EXPECT_LE(sx, 623);
  EXPECT_GE(sx, 623 - 8);
}

TEST_F(WorldViewTest, ToolCircleFollowsTheScale) {
  ToolRadius = 2.0f;  // 10.14 pixels at 5.07
  FitViewToBox(kBox100);
  EXPECT_EQ(ToolRadiusPx, 10);
  EXPECT_EQ(ToolCircle[0].X, 10);
  EXPECT_EQ(ToolCircle[0].Y, 0);
  EXPECT_EQ(ToolCircle[10].X, 0);  // a quarter turn
  EXPECT_EQ(ToolCircle[10].Y, 10);
  EXPECT_EQ(ToolCircle[20].X, -10);
  EXPECT_EQ(ToolCircle[20].Y, 0);
  EXPECT_EQ(ToolCircle[30].Y, -10);
  EXPECT_EQ(ToolCircle[5].X, 7);  // 45 degrees: 7.07
  EXPECT_EQ(ToolCircle[5].Y, 7);
  ToolRadius = -3.0f;
  FitViewToBox(kBox100);
  EXPECT_EQ(ToolRadiusPx, 0);
}

TEST_F(WorldViewTest, OutcodesCountEdgesAsInside) {
  struct Case {
    float x, y;
    uint8_t code;
  } cases[] = {
      {ViewLeft, ViewTop, 0}, {ViewRight, ViewBottom, 0},
      {50.0f, 50.0f, 0},      {-1.0f, 50.0f, 1},
      {120.0f, 50.0f, 2},     {50.0f, -1.0f, 4},
      {50.0f, 101.0f, 8},     {-1.0f, -1.0f, 5},
      {120.0f, 101.0f, 10},   {std::nextafter(ViewLeft, -1.0f), ViewTop, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewOutcode(c.x, c.y), c.code) << c.x << "," << c.y;
}

// --- The pen ----------------------------------------------------------------------------

TEST_F(WorldViewTest, ASegmentOutsideDrawsNothingAndTheNextStartsAtItsEntry) {
  const Calls calls = Record([] {
    MoveToWorld(-50.0f, 10.0f);
    LineToWorld(-20.0f, 50.0f);  // wholly left of the window
  });
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(PenX, -20.0f);
  EXPECT_EQ(LastOp, 10);

  const Calls entering = Record([] { LineToWorld(50.0f, 50.0f); });
  ASSERT_EQ(entering.size(), 2u);
  EXPECT_EQ(entering[0].op, "MoveToXY");
  EXPECT_EQ(entering[0].args, Args({35, 322}));  // the entry on ViewLeft
  EXPECT_EQ(entering[1].op, "LineToXY");
  EXPECT_EQ(entering[1].args, Args({293, 322}));
  EXPECT_EQ(MovePending, 0);

  // The pen goes on from there without a move.
  const Calls next = Record([] { LineToWorld(60.0f, 60.0f); });
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].op, "LineToXY");
  EXPECT_EQ(next[0].args, Args({343, 272}));
}

TEST_F(WorldViewTest, LeavingTheWindowEndsAtTheEdgeAndReenteringMoves) {
  const Calls out = Record([] {
    MoveToWorld(10.0f, 10.0f);
    LineToWorld(200.0f, 10.0f);
  });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].args, Args({90, 525}));
  EXPECT_EQ(out[1].op, "LineToXY");
  EXPECT_EQ(out[1].args, Args({623, 525}));  // cut on ViewRight
  EXPECT_EQ(PenX, 200.0f);                   // the pen is at the outside end

  const Calls back = Record([] { LineToWorld(60.0f, 60.0f); });
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].op, "MoveToXY");
  EXPECT_EQ(back[0].args, Args({623, 372}));
  EXPECT_EQ(back[1].args, Args({343, 272}));
}

TEST_F(WorldViewTest, ASegmentThroughTheWholeWindowIsCutAtBothEnds) {
  const Calls calls = Record([] {
    MoveToWorld(-50.0f, -50.0f);
    LineToWorld(200.0f, 200.0f);
  });
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, Args({35, 580}));  // the lower left corner
  EXPECT_EQ(calls[1].args, Args({550, 65}));  // through the top edge
}

TEST_F(WorldViewTest, SegmentsThatShareAnOutsideSideOrAreNotNumbersDrawNothingHarmful) {
  const Calls calls = Record([] {
    MoveToWorld(-10.0f, 200.0f);
    LineToWorld(300.0f, 150.0f);  // both above the window
    MoveToWorld(-10.0f, -5.0f);
    LineToWorld(-1.0f, 120.0f);  // both left
  });
  EXPECT_TRUE(calls.empty());
  // A point that is not a number never loops the clipper nor reaches the
  // device as an undefined pixel.
  const Calls nan = Record([] {
    MoveToWorld(kNaN, 10.0f);
    LineToWorld(500.0f, 10.0f);
    MoveToWorld(std::numeric_limits<float>::infinity(), 10.0f);
    LineToWorld(10.0f, 20.0f);
  });
  for (const TDrawCall& c : nan)
    for (int32_t a : c.args) EXPECT_LE(std::abs(int64_t(a)), 2000000000);
}

TEST_F(WorldViewTest, ClippedLinesNeverPaintOutsideTheDrawingArea) {
  platform::Framebuffer().Fill(0xFFFFFF);
  SetColor(274);
  MoveToWorld(-500.0f, 30.0f);
  LineToWorld(700.0f, 90.0f);
  LineToWorld(50.0f, -400.0f);
  LineToWorld(50.0f, 400.0f);
  const platform::Surface& fb = platform::Framebuffer();
  int inside = 0;
  for (int32_t y = 0; y < fb.height; ++y)
    for (int32_t x = 0; x < fb.width; ++x) {
      if (fb.At(x, y) == 0xFFFFFF) continue;
      EXPECT_TRUE(x >= 35 && x <= 623 && y >= 65 && y <= 580) << x << "," << y;
      ++inside;
    }
  EXPECT_GT(inside, 500);
}

TEST_F(WorldViewTest, ZeroLengthStepAfterAMoveIsAPointSymbol) {
  struct Case {
    uint8_t symbols;
    uint8_t run;
    size_t lines;  // LineToXY calls of the figure
  } cases[] = {
      {1, 0, 11},  // marker 7: ring and plus
      {2, 0, 11},
      {1, 1, 20},  // marker 10: a second ring in a pen-up run
      {0, 0, 0},   // no symbols
  };
  for (const Case& c : cases) {
    PointSymbolMode = c.symbols;
    PenUpRun = c.run;
    MoveToWorld(50.0f, 50.0f);
    const Calls calls = Record([] { LineToWorldOrDot(50.0f, 50.0f); });
    EXPECT_EQ(Only(calls, "LineToXY").size(), c.lines) << int(c.symbols) << int(c.run);
    if (c.lines > 0) {
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls[0].op, "MoveToXY");
      EXPECT_EQ(calls[0].args, Args({293 - 3, 322}));
    }
    EXPECT_EQ(LastOp, 10);
    EXPECT_EQ(MovePending, 1);  // the next line starts with a move
  }
  PenUpRun = 0;
  // Not after a move, or to another point: an ordinary line.
  MoveToWorld(50.0f, 50.0f);
  const Calls line = Record([] {
    LineToWorldOrDot(60.0f, 60.0f);
    LineToWorldOrDot(60.0f, 60.0f);
  });
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[0].op, "MoveToXY");
  EXPECT_EQ(line[1].args, Args({343, 272}));
  EXPECT_EQ(line[2].args, Args({343, 272}));
}

TEST_F(WorldViewTest, BoxIsFivePenSteps) {
  const TBoxRec box{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};
  const Calls calls = Record([&] { DrawBox(box); });
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].args, Args({39, 576}));
  EXPECT_EQ(calls[1].args, Args({546, 576}));
  EXPECT_EQ(calls[2].args, Args({546, 69}));
  EXPECT_EQ(calls[3].args, Args({39, 69}));
  EXPECT_EQ(calls[4].args, Args({39, 576}));
  EXPECT_EQ(PenX, 0.0f);
}

// --- Markers -------------------------------------------------------------------------------

TEST_F(WorldViewTest, MarkersAreDrawnOnlyWithTheirPixelInsideTheArea) {
  // (35,65) and (623,580) are the corners; one pixel further is outside.
  const float left = ViewLeft, top = ViewTop;
  const float outsideLeft = ViewLeft - 1.0f / ScaleX;
  EXPECT_FALSE(Record([&] { DrawMarker(0, left, top); }).empty());
  EXPECT_TRUE(Record([&] { DrawMarker(0, outsideLeft, 50.0f); }).empty());
  EXPECT_TRUE(Record([&] { DrawMarker(0, 50.0f, ViewTop + 1.0f / ScaleY); }).empty());
  EXPECT_TRUE(Record([] { DrawMarker(16, 50.0f, 50.0f); }).empty());
  EXPECT_TRUE(Record([] { DrawMarker(-1, 50.0f, 50.0f); }).empty());
}

TEST_F(WorldViewTest, MarkerFigures) {
  // Pixel (293, 322) is world (50, 50).
  const Calls cross = Record([] { DrawMarker(3, 50.0f, 50.0f); });
  ASSERT_EQ(cross.size(), 8u);
  EXPECT_EQ(cross[0].args, Args({283, 322, 303, 322}));
  EXPECT_EQ(cross[1].args, Args({293, 312, 293, 332}));
  EXPECT_EQ(cross[2].args, Args({294, 323, 299, 323}));
  EXPECT_EQ(cross[7].args, Args({294, 328, 294, 328}));

  const Calls boxes = Record([] { DrawMarker(1, 50.0f, 50.0f); });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].args, Args({290, 319, 296, 325}));

  const Calls disc = Record([] { DrawMarker(15, 50.0f, 50.0f); });
  ASSERT_EQ(disc.size(), 14u);
  EXPECT_EQ(disc[0].args, Args({292, 325}));
  EXPECT_EQ(disc[1].args, Args({294, 325}));
  EXPECT_EQ(disc[6].args, Args({290, 322}));

  // The grey pixels: 9 for type 5, the colour's low byte for type 11.
  const Calls grey = Record([] {
    DrawMarker(5, 50.0f, 50.0f);
    SetColor(0x10D);
    DrawMarker(11, 50.0f, 50.0f);
  });
  const auto pixels = Only(grey, "PutPixel32");
  ASSERT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels[0].args[2] & 0xFFFFFF, 0x090909);
  EXPECT_EQ(pixels[1].args[2] & 0xFFFFFF, 0x0D0D0D);

  // The filled square of type 9 covers 6 columns (the end pixel stays out).
  platform::Framebuffer().Fill(0xFFFFFF);
  SetColor(274);
  DrawMarker(9, 50.0f, 50.0f);
  int n = 0;
  for (uint32_t p : platform::Framebuffer().pixels) n += p != 0xFFFFFF;
  EXPECT_EQ(n, 6 * 7);
}

TEST_F(WorldViewTest, PointSquaresAndNodeMarks) {
  const Calls squares = Record([] { MarkPointSquare(2, 50.0f, 50.0f); });
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[0].args, Args({291, 320, 295, 324}));
  EXPECT_EQ(squares[1].args, Args({292, 321, 294, 323}));
  EXPECT_EQ(Record([] { MarkPointSquare(0, 50.0f, 50.0f); }).size(), 1u);
  // Far away the square sits at the clamped pixel.
  const Calls far = Record([] { MarkElementPoint(TElementRec{10, 1.0e7f, 50.0f, 0.0f}, 1); });
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[0].args[0], 31999);

  const Calls move = Record([] { DrawNodeMark(TElementRec{11, 50.0f, 50.0f, 0.0f}); });
  ASSERT_EQ(move.size(), 2u);
  EXPECT_EQ(move[0].op, "SetColor");
  EXPECT_EQ(move[0].args, Args({2}));
  EXPECT_EQ(move[1].args, Args({290, 319, 296, 325}));

  const Calls draw = Record([] { DrawNodeMark(TElementRec{10, 50.0f, 50.0f, 0.0f}); });
  ASSERT_EQ(draw.size(), 5u);
  EXPECT_EQ(draw[0].args, Args({4}));
  EXPECT_EQ(draw[1].args, Args({293, 319}));  // the triangle's apex

  // Strictly inside only: a node on the window's edge is not marked.
  EXPECT_TRUE(Record([] { DrawNodeMark(TElementRec{11, ViewLeft, 50.0f, 0.0f}); }).empty());
}

TEST_F(WorldViewTest, DirectionArrowIsSizedByTheViewHeight) {
  // The head is 2 h long and h to each side, h a 180th of the view height.
  const float h = (ViewTop - ViewBottom) / 180.0f;
  const float x = 20.0f, y = 50.0f;
  const Calls calls = Record([&] {
    DrawDirectionArrow(TElementRec{10, x - 10.0f, y, 0.0f}, TElementRec{10, x, y, 0.0f});
  });
  int16_t bx, by, tipX, tipY, cx, cy;
  WorldToScreen(bx, by, x - 2.0f * h, y + h);
  WorldToScreen(tipX, tipY, x, y);
  WorldToScreen(cx, cy, x - 2.0f * h, y - h);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args, Args({bx, by}));
  EXPECT_EQ(calls[1].args, Args({tipX, tipY}));
  EXPECT_EQ(calls[2].args, Args({cx, cy}));
  EXPECT_EQ(PenX, x);
  EXPECT_EQ(LastOp, 11);
  EXPECT_TRUE(
      Record([] {
        DrawDirectionArrow(TElementRec{10, 5.0f, 5.0f, 0.0f}, TElementRec{10, 5.0f, 5.0f, 0.0f});
      }).empty());
}

TEST_F(WorldViewTest, LabelsStandBesideTheirPointOnAWhiteBox) {
  const std::string text = "P1";
  const int32_t w = TextWidthArial(text);
  // Above and to the right of (50, 50) = pixel (293, 322).
  const Calls above = Record([&] { DrawWorldLabel(text, 12, 0, 50.0f, 50.0f); });
  ASSERT_EQ(above.size(), 4u);
  EXPECT_EQ(above[0].op, "SetFillStyle");
  EXPECT_EQ(above[0].args, Args({1, 261}));
  EXPECT_EQ(above[1].op, "DrawFilledRect");
  EXPECT_EQ(above[1].args, Args({296, 311, 297 + w, 321}));
  EXPECT_EQ(above[2].args, Args({12}));
  EXPECT_EQ(above[3].op, "OutTextArial");
  EXPECT_EQ(above[3].args, Args({297, 312}));
  // Below.
  const Calls below = Record([&] { DrawWorldLabelBelow(text, 12, 50.0f, 50.0f); });
  EXPECT_EQ(below.back().args, Args({297, 324}));
  // Near the right edge the label moves to the left of the point.
  const Calls flipped = Record([&] { DrawWorldLabel(text, 12, 0, ViewRight - 0.5f, 50.0f); });
  int16_t sx, sy;
  WorldToScreen(sx, sy, ViewRight - 0.5f, 50.0f);
  EXPECT_EQ(flipped.back().args[0], sx - w - 4);
  // Near the bottom it moves up.
  const Calls raised = Record([&] { DrawWorldLabelBelow(text, 12, 50.0f, ViewBottom); });
  EXPECT_EQ(raised.back().args[1], 580 - 2 - 12);
  // At or past the right or bottom edge, nothing.
  EXPECT_TRUE(Record([&] { DrawWorldLabel(text, 12, 1, ViewRight, 50.0f); }).empty());
  EXPECT_TRUE(Record([&] { DrawWorldLabel(text, 12, 1, 50.0f, -10.0f); }).empty());
  // Wholly above the top edge, nothing either.
  EXPECT_TRUE(Record([&] { DrawWorldLabel(text, 12, 0, 50.0f, 200.0f); }).empty());
}

TEST_F(WorldViewTest, CrossCursorInCopyMode) {
  SetWriteMode(7);
  const Calls calls = Record([] { DrawCrossCursor(100, 200, 13); });
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[0].args, Args({13}));
  EXPECT_EQ(calls[1].args, Args({90, 200, 110, 200}));
  EXPECT_EQ(calls[1].rop2, 13);
}

TEST_F(WorldViewTest, DrawingAreaRecordIsTheDeviceRectangle) {
  SetDrawingArea(TScreenAreaRec{0, 21, 51, 600, 500});
  EXPECT_EQ(ShowRulers, 0);
  EXPECT_EQ(ScreenLeft, 21);
  EXPECT_EQ(ScreenBottom, 500);
  ScreenRight = 610;  // the layout may set the device fields directly
  const TScreenAreaRec a = DrawingArea();
  EXPECT_EQ(int(a.Right), 610);
  EXPECT_EQ(int(a.Top), 51);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
