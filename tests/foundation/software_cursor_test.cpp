#include "foundation/software_cursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "support/headless_window.h"
#include "support/quiet_backend.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Pixel;

// The drawing area of the standard layout: rulers 14 pixels wide at its left
// and top.
constexpr int16_t kLeft = 35, kTop = 65, kRight = 623, kBottom = 580;

class SoftwareCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    ScreenLeft = kLeft;
    ScreenTop = kTop;
    ScreenRight = kRight;
    ScreenBottom = kBottom;
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
    // A picture that differs from pixel to pixel, so that a shape that is
    // not taken off exactly shows.
    platform::Surface& fb = Framebuffer();
    for (int32_t y = 0; y < fb.height; ++y)
      for (int32_t x = 0; x < fb.width; ++x)
        fb.At(x, y) = Pixel((x * 7 + y * 13) & 0xFF) | (Pixel(x & 0xFF) << 8) |
                      (Pixel(y & 0xFF) << 16);
    before_ = fb.pixels;
    CrosshairPattern = kCrosshairSolid;
    CursorMode = 0;
    LastCursorMode = 0;
    SoftwareCursorShown = 0;
    CursorX = 0;
    CursorY = 0;
    CursorBoxHalfWidth = 10;
    CursorBoxHalfHeight = 10;
    SetToolShape(0, 0);
  }
  void TearDown() override { RecordDrawing(nullptr); }

  static void SetToolShape(uint16_t radius, uint16_t boxHalf) {
    ToolRadiusPx = radius;
    BuildToolCircle();
    ToolBoxHalfSize = boxHalf;
  }
  bool Unchanged() const { return Framebuffer().pixels == before_; }
  bool ChangedAt(int32_t x, int32_t y) const {
    return Framebuffer().At(x, y) != before_[size_t(y) * size_t(Framebuffer().width) + size_t(x)];
  }
  int ChangedCount() const {
    int n = 0;
    for (size_t i = 0; i < before_.size(); ++i) n += Framebuffer().pixels[i] != before_[i];
    return n;
  }
  int ChangedInRow(int32_t y, int32_t x1, int32_t x2) const {
    int n = 0;
    for (int32_t x = x1; x <= x2; ++x) n += ChangedAt(x, y);
    return n;
  }
  // The input loop's way of drawing: at a position, remembered for HideCursor.
  static void ShowAt(int16_t x, int16_t y) {
    DrawCursor(x, y);
    CursorX = x;
    CursorY = y;
  }

  std::vector<Pixel> before_;
};

TEST_F(SoftwareCursorTest, CrosshairDrawnTwiceLeavesTheFrameUnchanged) {
  struct Case {
    uint8_t mode;
    uint16_t pattern;
    uint16_t radius, boxHalf;
  } cases[] = {
      {0, kCrosshairSolid, 0, 0},   {0, kCrosshairDotted, 0, 0}, {1, kCrosshairDotted, 0, 0},
      {0, kCrosshairSolid, 25, 0},  {0, kCrosshairSolid, 4, 6},  {0, kCrosshairDotted, 30, 12},
      {128, kCrosshairSolid, 9, 3}, {0, kCrosshairNone, 25, 8},  {1, kCrosshairNone, 5, 0},
  };
  for (const Case& c : cases) {
    CursorMode = c.mode;
    CrosshairPattern = c.pattern;
    SetToolShape(c.radius, c.boxHalf);
    DrawCursor(300, 200);
    EXPECT_FALSE(Unchanged()) << int(c.mode) << " " << c.pattern << " " << c.radius;
    DrawCursor(300, 200);
    EXPECT_TRUE(Unchanged()) << int(c.mode) << " " << c.pattern << " " << c.radius;
  }
}

TEST_F(SoftwareCursorTest, CrosshairLinesReachIntoTheRulers) {
  DrawCursor(300, 200);
  // The row: from 14 pixels left of the area to just before its right edge.
  EXPECT_FALSE(ChangedAt(kLeft - 15, 200));
  EXPECT_TRUE(ChangedAt(kLeft - 14, 200));
  EXPECT_TRUE(ChangedAt(kRight - 1, 200));
  EXPECT_FALSE(ChangedAt(kRight, 200));
  // The column: from 14 pixels above the area to just before the last row.
  EXPECT_FALSE(ChangedAt(300, kTop - 15));
  EXPECT_TRUE(ChangedAt(300, kTop - 14));
  EXPECT_TRUE(ChangedAt(300, ScreenLastRow - 1));
  EXPECT_FALSE(ChangedAt(300, ScreenLastRow));
  // Both lines invert the crossing pixel, so it shows the picture.
  EXPECT_FALSE(ChangedAt(300, 200));
  EXPECT_EQ(ChangedCount(), (kRight - kLeft + 14 - 1) + (ScreenLastRow - kTop + 14 - 1));
  EXPECT_EQ(CurrentPointerShape(), TPointerShape::Hidden);
  EXPECT_EQ(SoftwareCursorShown, 1);
}

TEST_F(SoftwareCursorTest, OnlyThePlainCrosshairModeUsesThePattern) {
  const int32_t first = kLeft - 14;
  CrosshairPattern = kCrosshairDotted;
  CursorMode = 0;
  DrawCursor(300, 200);
  // 0x3333: two pixels off, two on, from the line's start.
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(ChangedAt(first + i, 200), (i & 2) != 0) << i;
  DrawCursor(300, 200);
  ASSERT_TRUE(Unchanged());
  // Any other crosshair mode draws solid lines.
  CursorMode = 1;
  DrawCursor(300, 200);
  for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(ChangedAt(first + i, 200)) << i;
  EXPECT_EQ(ChangedInRow(200, first, kRight - 1), kRight - first - 1);
}

TEST_F(SoftwareCursorTest, WithoutCrosshairLinesOnlyTheToolShapeAndTheArrow) {
  CursorMode = kCursorNoPointer;
  DrawCursor(300, 200);
  EXPECT_EQ(CurrentPointerShape(), TPointerShape::Hidden);

  CrosshairPattern = kCrosshairNone;
  CursorMode = 0;
  SetToolShape(20, 5);
  DrawCursor(300, 200);
  EXPECT_EQ(CurrentPointerShape(), TPointerShape::Arrow);
  // No crosshair line, but the circle and the square.
  EXPECT_FALSE(ChangedAt(kLeft, 200));
  EXPECT_FALSE(ChangedAt(300, kTop));
  EXPECT_TRUE(ChangedAt(320, 200));  // circle, point 0
  EXPECT_TRUE(ChangedAt(295, 195));  // square corner
  EXPECT_FALSE(ChangedAt(300, 200));
  // Drawn again in the same mode the pointer is left alone.
  const uint32_t sets = PointerShapeSetCount();
  DrawCursor(300, 200);
  EXPECT_EQ(PointerShapeSetCount(), sets);
  EXPECT_TRUE(Unchanged());
}

TEST_F(SoftwareCursorTest, SmallToolShapesAreLeftOut) {
  struct Case {
    uint16_t radius, boxHalf;
    int polylines, rectangles;
  } cases[] = {
      {0, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 1, 0}, {4, 1, 0, 1}, {40, 7, 1, 1},
  };
  for (const Case& c : cases) {
    SetToolShape(c.radius, c.boxHalf);
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    DrawToolCursorShape(300, 200);
    RecordDrawing(nullptr);
    int polylines = 0, rectangles = 0;
    for (const TDrawCall& call : log) {
      if (call.op == "DrawPolyline") {
        ++polylines;
        EXPECT_EQ(call.args, std::vector<int32_t>{41}) << "closed back to its first point";
      }
      if (call.op == "DrawRectOutline") {
        ++rectangles;
        const int32_t s = c.boxHalf;
        EXPECT_EQ(call.args, (std::vector<int32_t>{300 - s, 200 - s, 300 + s, 200 + s}));
      }
      if (call.op == "DrawPolyline" || call.op == "DrawRectOutline") {
        EXPECT_EQ(call.rop2, platform::kRop2XorPen);
        EXPECT_EQ(call.colour, XorColourNumber);
      }
    }
    EXPECT_EQ(polylines, c.polylines) << c.radius;
    EXPECT_EQ(rectangles, c.rectangles) << c.boxHalf;
  }
}

TEST_F(SoftwareCursorTest, ToolCircleIsAnOutline) {
  SetToolShape(20, 0);
  DrawToolCursorShape(300, 200);
  EXPECT_TRUE(ChangedAt(320, 200));
  EXPECT_TRUE(ChangedAt(280, 200));
  EXPECT_TRUE(ChangedAt(300, 180));
  EXPECT_TRUE(ChangedAt(300, 220));
  EXPECT_FALSE(ChangedAt(300, 200));
  EXPECT_FALSE(ChangedAt(310, 205));
  // A closed ring of single pixels: its length is near 2 pi r.
  EXPECT_GT(ChangedCount(), 100);
  EXPECT_LT(ChangedCount(), 140);
}

TEST_F(SoftwareCursorTest, HideAfterShowRestoresTheFrameForEveryShape) {
  SetToolShape(15, 4);
  for (uint8_t mode : {0, 1, 2, 3, 4, 5, 13, 14, 60, 126, 127, 131, 255}) {
    for (uint16_t pattern : {kCrosshairSolid, kCrosshairDotted, kCrosshairNone}) {
      CursorMode = mode;
      CrosshairPattern = pattern;
      // The input loop: shown at one place, moved, moved to the area's corner, hidden.
      ShowAt(200, 150);
      HideCursor();
      ShowAt(201, 152);
      HideCursor();
      ShowAt(kLeft, kTop);
      HideCursor();
      EXPECT_EQ(SoftwareCursorShown, 0);
      EXPECT_TRUE(Unchanged()) << int(mode) << " " << pattern;
      // A second HideCursor must not draw the shape back.
      HideCursor();
      EXPECT_TRUE(Unchanged()) << int(mode) << " " << pattern;
    }
  }
}

TEST_F(SoftwareCursorTest, HideInArrowModeOnlyClearsTheFlag) {
  CursorMode = kCursorArrow;
  ShowAt(200, 150);
  EXPECT_EQ(SoftwareCursorShown, 1);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  const uint32_t sets = PointerShapeSetCount();
  HideCursor();
  RecordDrawing(nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(PointerShapeSetCount(), sets);
  EXPECT_EQ(SoftwareCursorShown, 0);
}

TEST_F(SoftwareCursorTest, PointerIsSetOnlyWhenTheModeByteChanged) {
  struct Step {
    uint8_t mode;
    bool sets;
    TPointerShape shape;
  } steps[] = {
      {5, true, TPointerShape::Cross},    {5, false, TPointerShape::Cross},
      {133, true, TPointerShape::Cross},  {133, false, TPointerShape::Cross},
      {4, true, TPointerShape::Arrow},    {4, false, TPointerShape::Arrow},
      {14, true, TPointerShape::Relief},  {126, true, TPointerShape::Help},
      {126, false, TPointerShape::Help},  {13, true, TPointerShape::Cross},
      {2, true, TPointerShape::Hidden},   {2, true, TPointerShape::Hidden},
      {132, true, TPointerShape::Arrow},  {60, false, TPointerShape::Arrow},
  };
  LastCursorMode = 255;
  for (const Step& s : steps) {
    CursorMode = s.mode;
    const uint32_t sets = PointerShapeSetCount();
    DrawCursor(100, 100);
    EXPECT_EQ(PointerShapeSetCount() - sets, s.sets ? 1u : 0u) << int(s.mode);
    EXPECT_EQ(CurrentPointerShape(), s.shape) << int(s.mode);
    EXPECT_EQ(LastCursorMode, s.mode);
  }
  EXPECT_TRUE(Unchanged());
}

// Keeps every pointer shape the window was told to show.
class PointerBackend : public testing::QuietBackend {
 public:
  explicit PointerBackend(std::vector<TPointerShape>* shapes) : shapes_(shapes) {}
  void SetPointer(platform::PointerShape shape) override { shapes_->push_back(shape); }

 private:
  std::vector<TPointerShape>* shapes_;
};

TEST_F(SoftwareCursorTest, TheWindowShowsThePointerOfTheCursorMode) {
  std::vector<TPointerShape> shown;
  platform::UseBackend(std::make_unique<PointerBackend>(&shown));
  using S = TPointerShape;
  // Crosshair and drawn arrow stand in for the pointer, so it is hidden; the
  // box keeps the pointer it finds; the other modes show their own pointer.
  // A shape already shown is not set again.
  const std::pair<uint8_t, std::vector<S>> steps[] = {
      {kCursorCrosshair, {S::Hidden}},
      {kCursorArrow, {S::Arrow}},
      {kCursorCrossFirst, {S::Cross}},
      {kCursorBox, {}},
      {kCursorRelief, {S::Relief}},
      {kCursorHelp, {S::Help}},
      {kCursorDrawnArrow, {S::Hidden}},
      {kCursorNoPointer, {}},
      {kCursorCrossLast, {S::Cross}},
  };
  LastCursorMode = 255;
  for (const auto& [mode, expected] : steps) {
    shown.clear();
    HideCursor();
    CursorMode = mode;
    DrawCursor(200, 150);
    EXPECT_EQ(shown, expected) << int(mode);
    EXPECT_EQ(platform::CurrentPointer(), CurrentPointerShape()) << int(mode);
  }
  HideCursor();
  shown.clear();
  SetArrowCursor();
  EXPECT_EQ(shown, std::vector<S>{S::Arrow});
  platform::UseHeadlessBackend(800, 600);
}

TEST_F(SoftwareCursorTest, BoxCursorIsAnXorRectangle) {
  CursorMode = kCursorBox;
  CursorBoxHalfWidth = 12;
  CursorBoxHalfHeight = 5;
  DrawCursor(300, 200);
  EXPECT_TRUE(ChangedAt(288, 195));
  EXPECT_TRUE(ChangedAt(312, 205));
  EXPECT_FALSE(ChangedAt(287, 200));
  EXPECT_FALSE(ChangedAt(300, 200));
  EXPECT_EQ(ChangedCount(), 2 * 24 + 2 * 10);
  DrawCursor(300, 200);
  EXPECT_TRUE(Unchanged());
}

TEST_F(SoftwareCursorTest, DrawnArrowHangsBelowItsPoint) {
  CursorMode = kCursorDrawnArrow;
  DrawCursor(300, 200);
  EXPECT_EQ(CurrentPointerShape(), TPointerShape::Hidden);
  EXPECT_EQ(ChangedInRow(200, 290, 320), 0);  // nothing on the point's own row
  EXPECT_TRUE(ChangedAt(300, 201));          // the tip
  EXPECT_FALSE(ChangedAt(301, 201));
  EXPECT_EQ(ChangedInRow(212, 290, 320), 11);  // the widest row
  EXPECT_EQ(ChangedInRow(217, 290, 320), 2);   // "0 to 0" draws nothing, the tail 6..7
  EXPECT_TRUE(ChangedAt(308, 222));            // the tail's end
  EXPECT_EQ(ChangedInRow(223, 290, 320), 0);
  EXPECT_EQ(ChangedCount(), 101);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
