/*
 * Checks a software canvas by drawing into an in-memory surface and reading the pixels back. The
 * fixture supplies a black 64 x 64 surface, a canvas on it and a white pen and brush; a test
 * draws, collects the pixels that are no longer black and compares that set with one derived by
 * hand, by a reference algorithm or by a second drawing. XOR mode serves as a write counter,
 * because a pixel written twice turns black again. Pen, brush, clip, origin and raster mode
 * persist between calls, so a test that draws several pictures refills the surface and resets what
 * it changed.
 */
#include "platform/canvas.h"
#include "platform/text_render.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zarn::platform {
namespace {
namespace ZARN_UNITY_ID {

// Black doubles as the "nothing drawn here" marker, so a shape has to be drawn in another colour
// to be noticed.
constexpr Pixel kBg = 0x000000;
constexpr ColourRef kWhite = MakeRgb(255, 255, 255);

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// Records where pixels differ from bg, not what colour they have. A pixel painted in bg itself, or
// XORed back to it, counts as untouched.
PixelSet Changed(const Surface& s, Pixel bg = kBg) {
  PixelSet out;
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x)
      if (s.At(x, y) != bg) out.insert({x, y});
  return out;
}

class CanvasTest : public ::testing::Test {
 protected:
  // Declared before the canvas that is given its address, so it is built first and destroyed last.
  Surface surface{64, 64, kBg};
  Canvas canvas{&surface};

  void SetUp() override {
    canvas.pen.colour = kWhite;
    canvas.brush.colour = kWhite;
  }

  // Draws once in copy mode and once, on a fresh surface, in XOR mode. Equal
  // results mean the XOR pass wrote every pixel an odd number of times: once.
  void ExpectEachPixelOnce(const std::function<void(Canvas&)>& draw) {
    // Only the pen and brush are taken over from the fixture's canvas; origin, clip and palette
    // stay at their defaults, and the fixture's own surface is not drawn on. A pixel hit by both
    // pen and brush cancels only if the two have the same colour, as they do after SetUp.
    Surface copySurface(64, 64, kBg), xorSurface(64, 64, kBg);
    Canvas copy(&copySurface), xr(&xorSurface);
    copy.pen = xr.pen = canvas.pen;
    copy.brush = xr.brush = canvas.brush;
    copy.rop2 = kRop2CopyPen;
    xr.rop2 = kRop2XorPen;
    draw(copy);
    draw(xr);
    // Without this, a draw call that did nothing would pass, since two empty sets are equal.
    EXPECT_FALSE(Changed(copySurface).empty());
    EXPECT_EQ(Changed(copySurface), Changed(xorSurface));
  }
};

// ---------------------------------------------------------------- raster operations

TEST(CanvasRop, AllBinaryOperations) {
  using F = Pixel (*)(Pixel, Pixel);
  // Indexed by rop - 1, because the codes run from 1 to 16. The order of the entries therefore
  // matters.
  const F expected[16] = {
      [](Pixel, Pixel) -> Pixel { return 0; },               // 1 black
      [](Pixel p, Pixel d) -> Pixel { return ~(p | d); },    // 2 not merge pen
      [](Pixel p, Pixel d) -> Pixel { return ~p & d; },      // 3 mask not pen
      [](Pixel p, Pixel) -> Pixel { return ~p; },            // 4 not copy pen
      [](Pixel p, Pixel d) -> Pixel { return p & ~d; },      // 5 mask pen not
      [](Pixel, Pixel d) -> Pixel { return ~d; },            // 6 not
      [](Pixel p, Pixel d) -> Pixel { return p ^ d; },       // 7 xor pen
      [](Pixel p, Pixel d) -> Pixel { return ~(p & d); },    // 8 not mask pen
      [](Pixel p, Pixel d) -> Pixel { return p & d; },       // 9 mask pen
      [](Pixel p, Pixel d) -> Pixel { return ~(p ^ d); },    // 10 not xor pen
      [](Pixel, Pixel d) -> Pixel { return d; },             // 11 nop
      [](Pixel p, Pixel d) -> Pixel { return ~p | d; },      // 12 merge not pen
      [](Pixel p, Pixel) -> Pixel { return p; },             // 13 copy pen
      [](Pixel p, Pixel d) -> Pixel { return p | ~d; },      // 14 merge pen not
      [](Pixel p, Pixel d) -> Pixel { return p | d; },       // 15 merge pen
      [](Pixel, Pixel) -> Pixel { return 0xFFFFFF; },        // 16 white
  };
  // The first pair alone covers the four combinations of a pen bit and a destination bit: its
  // leading hex digits are F over F, F over 0, 0 over F and 0 over 0. Two operations that differ
  // in their truth table cannot both pass on it.
  const std::pair<Pixel, Pixel> pairs[] = {
      {0xFF00FF, 0xF0F0F0}, {0x123456, 0xABCDEF}, {0, 0xFFFFFF}};
  // The expected value is masked because the complement in some of the lambdas also sets bits
  // outside the pixel mask.
  for (int32_t rop = 1; rop <= 16; ++rop)
    for (auto [p, d] : pairs)
      EXPECT_EQ(ApplyRop2(rop, p, d), expected[rop - 1](p, d) & kPixelMask)
          << "rop " << rop << " pen " << std::hex << p << " dst " << d;
}

// Compares ApplyRop3 with a plain bitwise formula for each listed code, including one given as a
// raw number.
TEST(CanvasRop, TernaryOperations) {
  struct Case {
    uint32_t rop;
    Pixel (*f)(Pixel, Pixel, Pixel);
  };
  const Case cases[] = {
      {kRop3SrcCopy, [](Pixel, Pixel s, Pixel) -> Pixel { return s; }},
      {kRop3SrcPaint, [](Pixel, Pixel s, Pixel d) -> Pixel { return s | d; }},
      {kRop3SrcAnd, [](Pixel, Pixel s, Pixel d) -> Pixel { return s & d; }},
      {kRop3SrcInvert, [](Pixel, Pixel s, Pixel d) -> Pixel { return s ^ d; }},
      {kRop3SrcErase, [](Pixel, Pixel s, Pixel d) -> Pixel { return s & ~d; }},
      {kRop3NotSrcCopy, [](Pixel, Pixel s, Pixel) -> Pixel { return ~s; }},
      {kRop3NotSrcErase, [](Pixel, Pixel s, Pixel d) -> Pixel { return ~(s | d); }},
      {kRop3MergeCopy, [](Pixel p, Pixel s, Pixel) -> Pixel { return p & s; }},
      {kRop3MergePaint, [](Pixel, Pixel s, Pixel d) -> Pixel { return ~s | d; }},
      {kRop3PatCopy, [](Pixel p, Pixel, Pixel) -> Pixel { return p; }},
      {kRop3PatPaint, [](Pixel p, Pixel s, Pixel d) -> Pixel { return p | ~s | d; }},
      {kRop3PatInvert, [](Pixel p, Pixel, Pixel d) -> Pixel { return p ^ d; }},
      {kRop3DstInvert, [](Pixel, Pixel, Pixel d) -> Pixel { return ~d; }},
      {kRop3Blackness, [](Pixel, Pixel, Pixel) -> Pixel { return 0; }},
      {kRop3Whiteness, [](Pixel, Pixel, Pixel) -> Pixel { return 0xFFFFFF; }},
      // Source selects between destination and pattern.
      {0x00B8074A, [](Pixel p, Pixel s, Pixel d) -> Pixel { return (s & d) | (~s & p); }},
  };
  // The top bytes F0, CC and AA run through the eight combinations of pattern, source and
  // destination bits, so the top byte of a result is the operation's whole truth table. For the
  // last case it is (CC & AA) | (33 & F0) = 88 | 30 = B8, the same B8 that stands in its code.
  const Pixel p = 0xF0F00F, s = 0xCC33CC, d = 0xAA55A5;
  for (const Case& c : cases)
    EXPECT_EQ(ApplyRop3(c.rop, p, s, d), c.f(p, s, d) & kPixelMask) << std::hex << c.rop;
}

// ---------------------------------------------------------------- surface, state

TEST(CanvasSurface, ResizeKeepsOverlapAndFills) {
  // Three fill values tell apart an old pixel, a marked pixel and a newly added one.
  Surface s(3, 2, 0x111111);
  s.At(2, 1) = 0xABCDEF;
  s.Resize(4, 3, 0x222222);
  ASSERT_EQ(s.pixels.size(), 12u);
  // The marked pixel has to keep its coordinates although both dimensions changed, so it is not
  // enough to lengthen the flat pixel array: the rows have to be laid out again.
  EXPECT_EQ(s.At(2, 1), 0xABCDEFu);
  EXPECT_EQ(s.At(0, 0), 0x111111u);
  EXPECT_EQ(s.At(3, 0), 0x222222u);
  EXPECT_EQ(s.At(0, 2), 0x222222u);
  s.Resize(1, 1);
  EXPECT_EQ(s.At(0, 0), 0x111111u);
  // A negative width is taken as zero, which leaves no pixels at all whatever the height is.
  s.Resize(-5, 2);
  EXPECT_EQ(s.width, 0);
  EXPECT_TRUE(s.pixels.empty());
}

TEST_F(CanvasTest, PaletteReferencesResolveAtDrawTime) {
  std::vector<PaletteEntry> pal = {{1, 2, 3, 0}, {200, 100, 50, 0}};
  EXPECT_EQ(canvas.Resolve(PaletteRef(1)), 0u);  // no palette: black
  // The canvas keeps a pointer, not a copy, so the vector has to outlive the drawing and later
  // edits to it take effect.
  canvas.palette = &pal;
  EXPECT_EQ(canvas.Resolve(PaletteRef(1)), MakeRgb(200, 100, 50));
  EXPECT_EQ(canvas.Resolve(PaletteRef(2)), 0u);  // out of range: black
  EXPECT_EQ(canvas.Resolve(MakeRgb(9, 8, 7)), MakeRgb(9, 8, 7));
  canvas.SetPixel(1, 1, PaletteRef(0));
  // Entry {1, 2, 3} becomes 0x010203, which shows that a Pixel holds red in its high byte and blue
  // in its low byte.
  EXPECT_EQ(surface.At(1, 1), 0x010203u);
  // Changing the entry after the first draw shows that the reference is looked up again at the
  // next draw rather than remembered.
  pal[0] = {7, 7, 7, 0};
  canvas.SetPixel(1, 1, PaletteRef(0));
  EXPECT_EQ(canvas.GetPixel(1, 1), MakeRgb(7, 7, 7));
}

TEST_F(CanvasTest, ClipAndOriginPlaceDrawing) {
  canvas.SetOrigin(5, 5);
  // The clip is in device coordinates and is not moved by the origin: the fill covers device
  // columns 5 to 44, and the clip leaves columns 5 to 7 and rows 5 to 8, right and bottom being
  // exclusive.
  canvas.SetClip({5, 5, 8, 9});
  canvas.FillRect({0, 0, 40, 40}, kWhite);
  PixelSet expected;
  for (int32_t y = 5; y < 9; ++y)
    for (int32_t x = 5; x < 8; ++x) expected.insert({x, y});
  EXPECT_EQ(Changed(surface), expected);

  surface.Fill(kBg);
  canvas.SetPixel(0, 0, MakeRgb(1, 2, 3));
  EXPECT_EQ(surface.At(5, 5), 0x010203u);
  EXPECT_EQ(canvas.GetPixel(0, 0), MakeRgb(1, 2, 3));
  EXPECT_EQ(canvas.GetPixel(5, 5), kInvalidColour);  // device (10, 10): outside the clip
  surface.Fill(kBg);
  canvas.MoveTo(-20, 1);
  canvas.LineTo(40, 1);  // device row 6, cut to columns 5..7
  EXPECT_EQ(Changed(surface).size(), 3u);

  // IntersectClip takes logical coordinates and only narrows.
  canvas.IntersectClip({1, 0, 100, 100});
  // With the origin at (5, 5) the logical left edge 1 becomes device 6, which is tighter than the
  // old 5. The right edge becomes 105, which is looser than 8, so 8 stays.
  EXPECT_EQ(canvas.ClipRect().left, 6);
  EXPECT_EQ(canvas.ClipRect().right, 8);
  canvas.ClearClip();
  canvas.SetOrigin(0, 0);
  // After ClearClip the limit is the surface itself, so a box reaching to 100 ends at 64.
  canvas.IntersectClip({60, 60, 100, 100});
  EXPECT_EQ(canvas.ClipRect().right, 64);
  EXPECT_EQ(canvas.ClipRect().bottom, 64);
  canvas.ClearClip();
  EXPECT_EQ(canvas.GetPixel(64, 0), kInvalidColour);
  EXPECT_EQ(canvas.GetPixel(-1, 0), kInvalidColour);
}

// ---------------------------------------------------------------- lines

// The classic incremental Bresenham with halves rounded away from the start,
// unclipped, last pixel left out.
PixelSet ReferenceLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t w, int32_t h) {
  // Walks the whole line and keeps only the pixels inside w x h, so clipping cannot influence the
  // path. For (0,0) to (7,2) err starts at 4 - 7 = -3 and the pixels are (0,0), (1,0), (2,1),
  // (3,1), (4,1), (5,1), (6,2). The cost grows with the length of the line, so it suits moderate
  // coordinates only.
  PixelSet out;
  int64_t adx = std::llabs(x1 - x0), ady = std::llabs(y1 - y0);
  int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  bool xMajor = adx >= ady;
  int64_t maj = xMajor ? adx : ady, mnr = xMajor ? ady : adx;
  int64_t x = x0, y = y0, err = 2 * mnr - maj;
  // Runs maj times, which leaves out the end point; a line of length zero yields the empty set.
  for (int64_t i = 0; i < maj; ++i) {
    if (x >= 0 && y >= 0 && x < w && y < h) out.insert({int32_t(x), int32_t(y)});
    // Testing for >= rather than > is what sends exact halves to the next row or column. Since
    // that depends on the direction of travel, a line and its reverse may differ in pixels.
    if (err >= 0) {
      if (xMajor) y += sy; else x += sx;
      err -= 2 * maj;
    }
    err += 2 * mnr;
    if (xMajor) x += sx; else y += sy;
  }
  return out;
}

TEST_F(CanvasTest, LinesMatchBresenhamWhenClipped) {
  // Some lines appear in both directions because the rounding depends on the start point. Others
  // begin and end outside the surface, and the last has no length and must draw nothing.
  const int32_t lines[][4] = {
      {3, 4, 40, 17},      {40, 17, 3, 4},       {5, 60, 9, 2},         {-3000, -500, 4000, 900},
      {4000, 900, -3000, -500}, {-50, 70, 90, -30}, {10, -7000, 30, 7000}, {63, 0, 0, 63},
      {0, 0, 7, 2},        {-1, 5, 64, 5},       {20, 20, 20, 20},
  };
  for (const auto& l : lines) {
    surface.Fill(kBg);
    canvas.MoveTo(l[0], l[1]);
    canvas.LineTo(l[2], l[3]);
    EXPECT_EQ(Changed(surface), ReferenceLine(l[0], l[1], l[2], l[3], 64, 64))
        << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3];
    // The current position moves to the end point as given, even where that lies off the surface
    // or nothing was drawn.
    EXPECT_EQ(canvas.CurrentPosition().x, l[2]);
  }
}

TEST_F(CanvasTest, HugeCoordinatesDrawTheRightPixels) {
  // Diagonal through the surface from far outside: exactly x == y inside.
  canvas.MoveTo(INT32_MIN + 1, INT32_MIN + 1);
  // The distance on each axis is 2^32 - 2, more than 32 bits can hold as a signed value, so the
  // stepping has to use wider arithmetic.
  canvas.LineTo(INT32_MAX, INT32_MAX);
  PixelSet diagonal;
  for (int32_t i = 0; i < 64; ++i) diagonal.insert({i, i});
  EXPECT_EQ(Changed(surface), diagonal);

  // Same through an origin that pushes the sum past 32 bits.
  surface.Fill(kBg);
  // INT32_MIN plus this origin is -1, and -INT32_MAX plus it is 0. The two lines below thus land
  // on device rows -1 and 0, and only the second is visible.
  canvas.SetOrigin(INT32_MAX, INT32_MAX);
  canvas.MoveTo(INT32_MIN, INT32_MIN);
  canvas.LineTo(INT32_MIN + 100, INT32_MIN);  // device row -1: nothing
  canvas.MoveTo(INT32_MIN, -INT32_MAX);
  canvas.LineTo(INT32_MIN + 200, -INT32_MAX);  // device row 0 from x = -1
  EXPECT_EQ(Changed(surface).size(), 64u);
  EXPECT_EQ(surface.At(0, 0), 0xFFFFFFu);
  canvas.SetOrigin(0, 0);

  // A long shallow line: the clipped start must follow the unclipped path.
  surface.Fill(kBg);
  // The slope is 64 / 64000, one row in a thousand columns. By x = 0 the line has risen 32 rows,
  // from -3 to 29, and its visible part stays in row 29; restarting the error term at the clip
  // edge could move it.
  canvas.MoveTo(-32000, -3);
  canvas.LineTo(32000, 61);
  EXPECT_EQ(Changed(surface), ReferenceLine(-32000, -3, 32000, 61, 64, 64));

  // Half-plane polygon: pixel centres strictly below the diagonal are inside.
  surface.Fill(kBg);
  // With no pen, only the fill rule decides which pixels are lit.
  canvas.pen.style = PenStyle::Null;
  canvas.Polygon({{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}});
  PixelSet below;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < y; ++x) below.insert({x, y});
  EXPECT_EQ(Changed(surface), below);

  // Huge shapes and wide pens finish and cover the surface as expected.
  surface.Fill(kBg);
  // The surface lies deep inside this ellipse, so its 4096 pixels are all interior.
  canvas.Ellipse(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30);
  EXPECT_EQ(Changed(surface).size(), 64u * 64u);
  // The brush is hollow from here on, so only outlines could leave a mark, and those of the next
  // two shapes pass far outside the surface.
  canvas.pen = PenRec{PenStyle::Dash, 0xFFFF, 1, kWhite};
  canvas.brush.style = BrushStyle::Hollow;
  surface.Fill(kBg);
  canvas.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  canvas.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_TRUE(Changed(surface).empty());
  // The style is still Dash, but a pen wider than one pixel draws solid, so nine full rows of 64
  // pixels are expected.
  canvas.pen.width = 9;
  canvas.MoveTo(INT32_MIN, 30);
  canvas.LineTo(INT32_MAX, 30);
  EXPECT_EQ(Changed(surface).size(), 64u * 9u);
  // Nothing is compared after this call; it only has to return.
  canvas.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
}

// XOR with the same colour twice gives back the old value, so a second identical pass undoes the
// first even where segments cross. This fails if the pixels chosen depend on what is already on
// the surface or on state left by the first pass.
TEST_F(CanvasTest, XorLinesDrawnTwiceRestoreTheSurface) {
  struct Case {
    PenStyle style;
    uint16_t pattern;
    int32_t width;
    std::vector<Point> path;
  };
  const Case cases[] = {
      {PenStyle::Solid, 0xFFFF, 1, {{2, 3}, {50, 40}, {10, 60}, {2, 3}}},
      {PenStyle::Solid, 0xFFFF, 5, {{2, 3}, {50, 40}, {10, 60}}},
      {PenStyle::Solid, 0xFFFF, 4, {{10, 10}, {10, 10}}},
      {PenStyle::Pattern, 0xF0F3, 1, {{60, 2}, {3, 30}, {40, 61}}},
      {PenStyle::Pattern, 0xF0F3, 3, {{60, 2}, {3, 30}, {40, 61}}},  // wide: solid
      {PenStyle::DashDotDot, 0, 1, {{0, 63}, {63, 0}}},
  };
  for (const Case& c : cases) {
    surface.Fill(0x336699);
    // An uneven background makes sure that the old pixel values come back, not just one uniform
    // colour.
    for (int32_t x = 0; x < 64; ++x) surface.At(x, x / 2) = 0xFFFFFF;
    const Surface before = surface;
    canvas.pen = PenRec{c.style, c.pattern, c.width, MakeRgb(0x55, 0xAA, 0x0F)};
    canvas.rop2 = kRop2XorPen;
    for (int pass = 0; pass < 2; ++pass) {
      // MoveTo also restarts the pen pattern. Without it the second pass would begin in
      // mid-pattern and hit other pixels.
      canvas.MoveTo(c.path[0].x, c.path[0].y);
      for (size_t i = 1; i < c.path.size(); ++i) canvas.LineTo(c.path[i].x, c.path[i].y);
      if (pass == 0) {
        // Guards against a case that passes because nothing was drawn.
        EXPECT_NE(surface.pixels, before.pixels);
      }
    }
    EXPECT_EQ(surface.pixels, before.pixels) << "width " << c.width;
  }
}

TEST_F(CanvasTest, WideStrokesWriteEachPixelOnce) {
  for (int32_t width : {2, 3, 6, 11}) {
    canvas.pen = PenRec{PenStyle::Solid, 0xFFFF, width, kWhite};
    ExpectEachPixelOnce([](Canvas& c) {
      c.MoveTo(5, 7);
      c.LineTo(50, 31);
    });
    // Sharp turns overlap heavily near the joins.
    ExpectEachPixelOnce([](Canvas& c) { c.Polyline({{5, 5}, {58, 20}, {6, 12}, {40, 60}}); });
    // A polygon's outline is painted over its fill, so with a solid brush the shared pixels would
    // be written twice and cancel. The hollow brush leaves only the stroke to be counted.
    canvas.brush.style = BrushStyle::Hollow;
    ExpectEachPixelOnce([](Canvas& c) { c.Polygon({{5, 5}, {58, 20}, {20, 50}}); });
    canvas.brush.style = BrushStyle::Solid;
  }
  // A two-pixel pen is a 2x2 block at a point.
  canvas.pen.width = 2;
  // The fixture's surface is still clean here, since the checks above drew on surfaces of their
  // own. For an even width the extra pixel lies to the left and above: width 2 at 20 covers 19 and
  // 20.
  canvas.MoveTo(20, 20);
  canvas.LineTo(20, 20);
  EXPECT_EQ(Changed(surface), (PixelSet{{19, 19}, {20, 19}, {19, 20}, {20, 20}}));
}

// A segment leaves out its last pixel, so a vertex is written by the segment that starts there.
// The closing segment must not write (5, 5) again, or XOR would turn it black.
TEST_F(CanvasTest, ClosedXorPolylineTouchesEachVertexOnce) {
  const std::vector<Point> pts = {{5, 5}, {40, 9}, {33, 50}, {8, 30}, {5, 5}};
  canvas.rop2 = kRop2XorPen;
  canvas.Polyline(pts);
  for (const Point& p : pts) EXPECT_EQ(surface.At(p.x, p.y), 0xFFFFFFu) << p.x << "," << p.y;
  EXPECT_EQ(canvas.CurrentPosition().x, 0);  // polylines leave the current position alone

  surface.Fill(kBg);
  canvas.brush.style = BrushStyle::Hollow;
  // The polygon closes itself, so the first point is not repeated here, unlike in pts, where
  // checking it twice does no harm.
  canvas.Polygon({{5, 5}, {40, 9}, {33, 50}, {8, 30}});
  for (const Point& p : pts) EXPECT_EQ(surface.At(p.x, p.y), 0xFFFFFFu) << p.x << "," << p.y;
}

TEST_F(CanvasTest, PenPatternsRunMostSignificantBitFirst) {
  struct Case {
    PenStyle style;
    uint16_t pattern;
    const char* run;  // the first pixels of a horizontal line
  };
  // The pattern value counts only for PenStyle::Pattern; named styles bring their own, hence the
  // zeros. 0x3333 is 0011 repeated and so starts with a gap. The 20 pixels read also show the wrap
  // after 16 bits: Dash is ten on, six off, then on again.
  const Case cases[] = {
      {PenStyle::Pattern, 0x3333, "..XX..XX..XX..XX..XX"},
      {PenStyle::Pattern, 0xCCCC, "XX..XX..XX..XX..XX.."},
      {PenStyle::Dot, 0, "XX..XX..XX..XX..XX.."},
      {PenStyle::Dash, 0, "XXXXXXXXXX......XXXX"},
      {PenStyle::Null, 0, "...................."},
  };
  for (const Case& c : cases) {
    surface.Fill(kBg);
    canvas.pen = PenRec{c.style, c.pattern, 1, kWhite};
    canvas.MoveTo(0, 0);
    canvas.LineTo(30, 0);
    std::string got;
    for (int32_t x = 0; x < 20; ++x) got += surface.At(x, 0) ? 'X' : '.';
    EXPECT_EQ(got, c.run);
  }
  // The run carries on over LineTo calls and starts again at MoveTo.
  surface.Fill(kBg);
  canvas.pen = PenRec{PenStyle::Pattern, 0xCCCC, 1, kWhite};
  canvas.MoveTo(0, 0);
  // This draws columns 0 to 2 and uses three bits, so the next call goes on with the fourth bit, a
  // gap. In row 2 the extra MoveTo restarts at the first bit, so column 3 is lit instead.
  canvas.LineTo(3, 0);
  canvas.LineTo(10, 0);
  canvas.MoveTo(0, 2);
  canvas.LineTo(3, 2);
  canvas.MoveTo(3, 2);
  canvas.LineTo(10, 2);
  std::string chained, restarted;
  for (int32_t x = 0; x < 10; ++x) {
    chained += surface.At(x, 0) ? 'X' : '.';
    restarted += surface.At(x, 2) ? 'X' : '.';
  }
  EXPECT_EQ(chained, "XX..XX..XX");
  EXPECT_EQ(restarted, "XX.XX..XX.");
}

// ---------------------------------------------------------------- rectangles and polygons

TEST_F(CanvasTest, RectangleOfOnePixel) {
  canvas.brush.colour = MakeRgb(1, 1, 1);
  // Right and bottom are exclusive, so corners one apart enclose a single pixel, which is all
  // border.
  canvas.Rectangle(10, 10, 11, 11);
  EXPECT_EQ(Changed(surface), (PixelSet{{10, 10}}));
  surface.Fill(kBg);
  canvas.Rectangle(11, 11, 10, 10);  // reversed corners
  EXPECT_EQ(Changed(surface), (PixelSet{{10, 10}}));
  surface.Fill(kBg);
  canvas.Rectangle(10, 10, 10, 20);  // empty
  EXPECT_TRUE(Changed(surface).empty());
}

TEST_F(CanvasTest, RectangleBorderAndInterior) {
  canvas.pen.colour = MakeRgb(255, 0, 0);
  canvas.brush.colour = MakeRgb(0, 0, 255);
  // Covers columns 2 to 6 and rows 3 to 8, that is 5 x 6 = 30 pixels, the count expected below
  // when only the brush paints.
  canvas.Rectangle(2, 3, 7, 9);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const bool inBox = x >= 2 && x <= 6 && y >= 3 && y <= 8;
      const bool border = inBox && (x == 2 || x == 6 || y == 3 || y == 8);
      const Pixel want = border ? 0xFF0000 : inBox ? 0x0000FF : kBg;
      EXPECT_EQ(surface.At(x, y), want) << x << "," << y;
    }
  // With a null pen the brush covers the whole box.
  surface.Fill(kBg);
  canvas.pen.style = PenStyle::Null;
  canvas.Rectangle(2, 3, 7, 9);
  EXPECT_EQ(Changed(surface).size(), 30u);
  // Each pixel once: thin, thin strips, wide pens.
  canvas.pen = PenRec{PenStyle::Solid, 0xFFFF, 1, kWhite};
  // In the narrow boxes opposite sides fall together: from 5 to 6 the left and right borders are
  // the same column, and drawing both would cancel it under XOR. The 2 x 2 box has a border but no
  // interior.
  for (auto box : {Rect{3, 4, 30, 20}, Rect{5, 5, 6, 30}, Rect{5, 5, 40, 6}, Rect{8, 8, 10, 10}})
    ExpectEachPixelOnce(
        [box](Canvas& c) { c.Rectangle(box.left, box.top, box.right, box.bottom); });
  for (int32_t width : {2, 3, 7}) {
    canvas.pen.width = width;
    ExpectEachPixelOnce([](Canvas& c) { c.Rectangle(10, 10, 40, 30); });
    // A box of 3 x 2 is small enough for the strokes of opposite sides to run into each other at
    // the larger pen widths.
    ExpectEachPixelOnce([](Canvas& c) { c.Rectangle(10, 10, 13, 12); });
  }
}

TEST_F(CanvasTest, RectanglePatternFollowsTheBorder) {
  // 0xAAAA is 1010 repeated, so the even steps of the walk are lit. The 5 x 4 box has 14 border
  // pixels: step 4 is the corner (4, 0), step 6 is (4, 2), step 8 is (3, 3) and step 12 is (0, 2).
  canvas.pen = PenRec{PenStyle::Pattern, 0xAAAA, 1, kWhite};
  canvas.brush.style = BrushStyle::Hollow;
  canvas.Rectangle(0, 0, 5, 4);
  // Clockwise from the top-left corner, every other pixel.
  const PixelSet expected = {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {3, 3}, {1, 3}, {0, 2}};
  EXPECT_EQ(Changed(surface), expected);
}

TEST_F(CanvasTest, HatchesRepeatEveryEightPixels) {
  struct Case {
    HatchStyle hatch;
    bool (*on)(int32_t, int32_t);
  };
  // Adding 64, a multiple of 8, keeps x - y from going negative without shifting the lines.
  const Case cases[] = {
      {HatchStyle::Horizontal, [](int32_t, int32_t y) { return y % 8 == 0; }},
      {HatchStyle::Vertical, [](int32_t x, int32_t) { return x % 8 == 0; }},
      {HatchStyle::ForwardDiagonal, [](int32_t x, int32_t y) { return (x - y + 64) % 8 == 0; }},
      {HatchStyle::BackwardDiagonal, [](int32_t x, int32_t y) { return (x + y) % 8 == 0; }},
      {HatchStyle::Cross, [](int32_t x, int32_t y) { return x % 8 == 0 || y % 8 == 0; }},
      {HatchStyle::DiagonalCross,
       [](int32_t x, int32_t y) { return (x - y + 64) % 8 == 0 || (x + y) % 8 == 0; }},
  };
  canvas.pen.style = PenStyle::Null;
  canvas.brush = BrushRec{BrushStyle::Hatched, MakeRgb(255, 0, 0), HatchStyle::Horizontal};
  canvas.backColour = MakeRgb(0, 255, 0);
  // A pattern tied to the logical origin would appear shifted by 3 and 5 and fail the comparison.
  canvas.SetOrigin(3, 5);  // hatches stay on the device grid
  for (const Case& c : cases) {
    for (bool opaque : {false, true}) {
      surface.Fill(kBg);
      canvas.brush.hatch = c.hatch;
      canvas.opaqueBackground = opaque;
      // With the origin at (3, 5) this box covers exactly the 64 x 64 device pixels, so the check
      // below can use plain device coordinates.
      canvas.Rectangle(-3, -5, 61, 59);
      for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
          // The gaps between hatch lines take the background colour only in opaque mode; otherwise
          // the surface shows through.
          const Pixel want = c.on(x, y) ? 0xFF0000 : opaque ? 0x00FF00 : kBg;
          ASSERT_EQ(surface.At(x, y), want)
              << "hatch " << int(c.hatch) << " at " << x << "," << y << " opaque " << opaque;
        }
    }
  }
}

TEST_F(CanvasTest, PolygonFillsPixelCentresEvenOdd) {
  canvas.pen.style = PenStyle::Null;
  // Corners at 2 and 6 fill pixels 2 to 5: left and top edges belong to the polygon, right and
  // bottom edges do not.
  canvas.Polygon({{2, 2}, {6, 2}, {6, 6}, {2, 6}});
  PixelSet square;
  for (int32_t y = 2; y < 6; ++y)
    for (int32_t x = 2; x < 6; ++x) square.insert({x, y});
  EXPECT_EQ(Changed(surface), square);

  // A five-pointed star drawn in one stroke: its centre is crossed twice.
  surface.Fill(kBg);
  canvas.Polygon({{32, 2}, {50, 60}, {3, 24}, {61, 24}, {14, 60}});
  EXPECT_EQ(surface.At(32, 34), kBg);
  EXPECT_EQ(surface.At(32, 10), 0xFFFFFFu);
  EXPECT_EQ(surface.At(10, 25), 0xFFFFFFu);

  // The outline follows with the pen, over the fill.
  surface.Fill(kBg);
  canvas.pen = PenRec{PenStyle::Solid, 0xFFFF, 1, MakeRgb(255, 0, 0)};
  canvas.Polygon({{2, 2}, {6, 2}, {6, 6}, {2, 6}});
  // The outline runs through the vertices themselves, so (6, 6) is painted although the fill stops
  // at 5. At (3, 2), where fill and outline meet, the pen colour wins.
  EXPECT_EQ(surface.At(6, 6), 0xFF0000u);
  EXPECT_EQ(surface.At(4, 4), 0xFFFFFFu);
  EXPECT_EQ(surface.At(3, 2), 0xFF0000u);
}

// ---------------------------------------------------------------- ellipses

TEST_F(CanvasTest, EllipsesAreSymmetricAndTouchTheirBox) {
  // Mixes even and odd sizes, squares, and boxes only one to four pixels thick, where the halves
  // of an ellipse meet or fall together.
  const Rect boxes[] = {{4, 4, 24, 24}, {4, 4, 25, 17}, {2, 30, 62, 34}, {10, 2, 13, 62},
                        {5, 5, 6, 6},   {5, 5, 7, 7},   {5, 5, 6, 14},   {5, 5, 14, 7},
                        {1, 1, 63, 63}, {9, 9, 12, 12}, {3, 20, 61, 22}};
  for (const Rect& b : boxes) {
    for (PenStyle style : {PenStyle::Null, PenStyle::Solid, PenStyle::Dash}) {
      surface.Fill(kBg);
      canvas.pen = PenRec{style, 0xFFFF, 1, MakeRgb(255, 0, 0)};
      canvas.brush.style = style == PenStyle::Dash ? BrushStyle::Hollow : BrushStyle::Solid;
      canvas.Ellipse(b.left, b.top, b.right, b.bottom);
      const PixelSet got = Changed(surface);
      bool left = false, right = false, top = false, bottom = false;
      for (auto [x, y] : got) {
        ASSERT_TRUE(x >= b.left && x < b.right && y >= b.top && y < b.bottom) << x << "," << y;
        left |= x == b.left;
        right |= x == b.right - 1;
        top |= y == b.top;
        bottom |= y == b.bottom - 1;
        if (style == PenStyle::Dash) continue;  // the dashes break the symmetry
        // Mirrors within the box, whose last column is right - 1: for 4 to 24, column 4 pairs with
        // 4 + 24 - 1 - 4 = 23.
        const int32_t mx = b.left + b.right - 1 - x, my = b.top + b.bottom - 1 - y;
        EXPECT_EQ(surface.At(mx, y), surface.At(x, y));
        EXPECT_EQ(surface.At(x, my), surface.At(x, y));
        // In a square box the ellipse is a circle, so swapping the offsets in x and y must give
        // the same colour as well.
        if (b.right - b.left == b.bottom - b.top) {
          EXPECT_EQ(surface.At(b.left + (y - b.top), b.top + (x - b.left)), surface.At(x, y));
        }
      }
      // A dashed outline may have a gap just where it would touch the box, so contact is required
      // only for the other styles.
      if (style != PenStyle::Dash) {
        EXPECT_TRUE(left && right && top && bottom) << b.left << "," << b.top << " " << int(style);
      }
    }
  }
}

TEST_F(CanvasTest, EllipseOutlineAndFillShareNoPixel) {
  canvas.pen.style = PenStyle::Null;
  canvas.Ellipse(3, 5, 50, 40);
  // The null-pen fill is the reference shape. Adding a one-pixel pen must recolour its rim, not
  // enlarge it, so pen and brush together have to light the same set.
  const PixelSet filled = Changed(surface);
  // Pen and brush of one colour in XOR: one pass must light exactly the shape.
  canvas.pen.style = PenStyle::Solid;
  ExpectEachPixelOnce([](Canvas& c) { c.Ellipse(3, 5, 50, 40); });
  surface.Fill(kBg);
  canvas.rop2 = kRop2XorPen;
  canvas.Ellipse(3, 5, 50, 40);
  EXPECT_EQ(Changed(surface), filled);
  canvas.rop2 = kRop2CopyPen;
  // The thin outline is closed: the pen alone leaves the middle untouched
  // and every outline row has pixels on both sides.
  surface.Fill(kBg);
  canvas.brush.style = BrushStyle::Hollow;
  canvas.Ellipse(3, 5, 50, 40);
  EXPECT_EQ(surface.At(26, 22), kBg);
  for (int32_t y = 5; y < 40; ++y) {
    // Column 26 is the middle of columns 3 to 49, so the outline may cross it only in the top row
    // 5 and the bottom row 39.
    EXPECT_EQ(surface.At(26, y) != kBg, y == 5 || y == 39) << y;
  }
  canvas.brush.style = BrushStyle::Solid;
  // Wide pens: ring and fill together are the grown shape, each pixel once.
  for (int32_t width : {2, 3, 8}) {
    canvas.pen.width = width;
    ExpectEachPixelOnce([](Canvas& c) { c.Ellipse(12, 12, 50, 40); });
    // This ellipse is two pixels wide, so the wide ring can swallow its whole interior.
    ExpectEachPixelOnce([](Canvas& c) { c.Ellipse(12, 12, 14, 40); });
  }
}

TEST_F(CanvasTest, StyledEllipseDashesDoNotDependOnTheClip) {
  // Partial repaints must join up: drawing in two clipped halves gives the
  // same pixels as one unclipped draw. The last two boxes are tall enough to
  // take pattern positions from where the pixels sit instead of a walk.
  const Rect boxes[] = {{4, 4, 60, 60}, {-100000, 5, 100000, 200005}, {5, -100000, 300000, 100000}};
  canvas.pen = PenRec{PenStyle::Dash, 0xFFFF, 1, kWhite};
  canvas.brush.style = BrushStyle::Hollow;
  for (const Rect& b : boxes) {
    // The two large ellipses show only a nearly straight piece of outline: the second touches its
    // top edge at row 5, the third its left edge at column 5.
    surface.Fill(kBg);
    canvas.ClearClip();
    canvas.Ellipse(b.left, b.top, b.right, b.bottom);
    const PixelSet whole = Changed(surface);
    surface.Fill(kBg);
    // This clip ends at row 27 and the next begins there, so the halves meet with neither gap nor
    // overlap. Dash positions counted from the first visible pixel would differ in the lower half.
    canvas.SetClip({0, 0, 64, 27});
    canvas.Ellipse(b.left, b.top, b.right, b.bottom);
    canvas.SetClip({0, 27, 64, 64});
    canvas.Ellipse(b.left, b.top, b.right, b.bottom);
    EXPECT_EQ(Changed(surface), whole) << b.left;
    // Dashed: some of the outline is left out, but most is drawn.
    canvas.ClearClip();
    canvas.pen.style = PenStyle::Solid;
    canvas.Ellipse(b.left, b.top, b.right, b.bottom);
    const size_t outline = Changed(surface).size();
    EXPECT_LT(whole.size(), outline);
    // Dash lights 10 of every 16 pixels, about 62 percent, so the result lies between half of the
    // solid outline and the whole of it.
    EXPECT_GT(whole.size(), outline / 2);
    canvas.pen.style = PenStyle::Dash;
  }
}

// ---------------------------------------------------------------- blits and pictures

TEST_F(CanvasTest, BitBltClipsToSourceAndDestination) {
  Surface src(4, 3, 0);
  // Gives each source pixel its own value, so a wrong offset shows up: (0, 0) is 0x100010 and (2,
  // 2) is 0x300030.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) src.At(x, y) = Pixel(0x100000 * (x + 1) + 0x10 * (y + 1));
  // Source box sticking out on the left and bottom: those pixels are skipped.
  surface.Fill(0x0000FF);
  // Destination column 10 maps to source column -1 and row 13 to source row 3, both outside the 4
  // x 3 picture. Those pixels keep the old blue, and the rest do not shift to make up for them.
  canvas.BitBlt(10, 10, 4, 4, src, -1, 0, kRop3SrcCopy);
  EXPECT_EQ(surface.At(10, 10), 0x0000FFu);
  EXPECT_EQ(surface.At(11, 10), src.At(0, 0));
  EXPECT_EQ(surface.At(13, 12), src.At(2, 2));
  EXPECT_EQ(surface.At(12, 13), 0x0000FFu);

  // Operations without source work from an empty surface.
  canvas.brush.colour = MakeRgb(0, 255, 0);
  // Clipping against the empty source must not apply here, or nothing would be drawn.
  canvas.BitBlt(0, 0, 2, 2, Surface{}, 0, 0, kRop3PatCopy);
  EXPECT_EQ(surface.At(1, 1), 0x00FF00u);
  canvas.BitBlt(0, 0, 2, 1, Surface{}, 0, 0, kRop3DstInvert);
  EXPECT_EQ(surface.At(0, 0), 0xFF00FFu);
  canvas.BitBlt(10, 10, 1, 1, src, 0, 0, kRop3SrcInvert);
  EXPECT_EQ(surface.At(10, 10), 0x0000FFu ^ src.At(0, 0));

  // Overlapping blit within one surface reads the surface as it was.
  for (int32_t x = 0; x < 8; ++x) surface.At(x, 40) = Pixel(x);
  // Copying left to right in place would read column 2 after it had been overwritten with 0 and
  // put 0 into column 4, where 2 is expected.
  canvas.BitBlt(2, 40, 6, 1, surface, 0, 40, kRop3SrcCopy);
  for (int32_t x = 2; x < 8; ++x) EXPECT_EQ(surface.At(x, 40), Pixel(x - 2));
}

TEST_F(CanvasTest, StretchBltScalesAndMirrors) {
  Surface src(2, 2, 0);
  src.At(0, 0) = 1;
  src.At(1, 0) = 2;
  src.At(0, 1) = 3;
  src.At(1, 1) = 4;
  canvas.StretchBlt(0, 0, 4, 4, src, 0, 0, 2, 2, kRop3SrcCopy);
  EXPECT_EQ(surface.At(1, 1), 1u);
  EXPECT_EQ(surface.At(2, 1), 2u);
  EXPECT_EQ(surface.At(3, 3), 4u);
  // Negative width: the box runs left of x and the picture is mirrored.
  surface.Fill(kBg);
  canvas.StretchBlt(20, 10, -2, 2, src, 0, 0, 2, 2, kRop3SrcCopy);
  EXPECT_EQ(surface.At(18, 10), 2u);
  EXPECT_EQ(surface.At(19, 10), 1u);
  EXPECT_EQ(surface.At(18, 11), 4u);
  EXPECT_EQ(surface.At(20, 10), kBg);
  // Shrinking picks the nearest pixel centre.
  Surface wide(6, 1, 0);
  for (int32_t x = 0; x < 6; ++x) wide.At(x, 0) = Pixel(10 + x);
  // Each target pixel spans three source pixels. The centres map to 0.5 * 3 = 1.5 and 1.5 * 3 =
  // 4.5, which lie in source columns 1 and 4 and give 11 and 14.
  canvas.StretchBlt(0, 30, 2, 1, wide, 0, 0, 6, 1, kRop3SrcCopy);
  EXPECT_EQ(surface.At(0, 30), 11u);
  EXPECT_EQ(surface.At(1, 30), 14u);
}

TEST_F(CanvasTest, Dib8IsBottomUpWithPaddedRows) {
  uint8_t table[256 * 4] = {};
  const uint8_t entries[3][3] = {{0x10, 0x20, 0x30}, {0xAA, 0xBB, 0xCC}, {1, 2, 3}};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) table[(i + 1) * 4 + c] = entries[i][c];
  // 3 x 2 picture: rows of 3 bytes padded to 4, bottom row first. The
  // padding holds a value that would show if it were read as a pixel.
  const uint8_t bits[] = {1, 2, 3, 9, 3, 3, 1, 9};
  canvas.DrawDib8(5, 7, 3, 2, bits, table);
  EXPECT_EQ(surface.At(5, 8), 0x302010u);  // bottom row
  EXPECT_EQ(surface.At(6, 8), 0xCCBBAAu);
  EXPECT_EQ(surface.At(7, 8), 0x030201u);
  EXPECT_EQ(surface.At(5, 7), 0x030201u);  // top row
  EXPECT_EQ(surface.At(7, 7), 0x302010u);
  EXPECT_EQ(Changed(surface).size(), 6u);

  // Clipped: only the visible part is read and written.
  surface.Fill(kBg);
  // Of columns 5 to 7 and rows 7 to 8 only columns 6 and 7 of row 7 remain. That is the top row,
  // which is stored second, so the clip must not change which source row is read.
  canvas.SetClip({6, 0, 64, 8});
  canvas.DrawDib8(5, 7, 3, 2, bits, table);
  EXPECT_EQ(Changed(surface), (PixelSet{{6, 7}, {7, 7}}));
  canvas.ClearClip();

  surface.Fill(kBg);
  // The fourth byte of each pixel is ignored: 0xFF does not appear in the results. Four bytes per
  // pixel also means that rows need no padding.
  const uint8_t bits32[] = {1, 2, 3, 0xFF, 4, 5, 6, 0xFF};  // 1 x 2, bottom row first
  canvas.DrawDib32(0, 0, 1, 2, bits32);
  EXPECT_EQ(surface.At(0, 1), 0x030201u);
  EXPECT_EQ(surface.At(0, 0), 0x060504u);
}

// ---------------------------------------------------------------- text

TEST_F(CanvasTest, TextGoesThroughOriginClipAndColours) {
  // Text needs a font file on the machine running the test, so a missing one skips the test
  // instead of failing it.
  if (FaceFileFor(canvas.font.face, false).empty()) GTEST_SKIP() << "no stand-in face installed";
  canvas.SetOrigin(20, 20);
  canvas.SetClip({20, 20, 40, 64});
  canvas.textColour = kWhite;
  canvas.opaqueBackground = true;
  // Set before the palette is attached, which works because the reference is resolved only when
  // the text is drawn.
  canvas.backColour = PaletteRef(0);
  const std::vector<PaletteEntry> pal = {{0, 0, 255, 0}};
  canvas.palette = &pal;
  canvas.TextOut(0, 0, "WWWWWW");
  const PixelSet got = Changed(surface);
  ASSERT_FALSE(got.empty());
  for (auto [x, y] : got) ASSERT_TRUE(x >= 20 && x < 40 && y >= 20) << x << "," << y;
  // Left/top alignment: the opaque cell starts at the reference point, in
  // the palette's blue.
  EXPECT_EQ(surface.At(20, 20), 0x0000FFu);
  bool white = false;
  for (Pixel p : surface.pixels) white |= p == 0xFFFFFF;
  EXPECT_TRUE(white);

  // Measuring ignores the clip: the extent is that of the full string, wider than the 20 columns
  // left visible.
  const Size extent = canvas.TextExtent("WWWWWW");
  const Size measured = MeasureText(canvas.font, "WWWWWW");
  EXPECT_EQ(extent.cx, measured.cx);
  EXPECT_EQ(extent.cy, measured.cy);
  EXPECT_GT(extent.cx, 20);  // the clip really cut it
  EXPECT_EQ(canvas.Metrics().height, MeasureFont(canvas.font).height);
}

// ---------------------------------------------------------------- BMP writer

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // Joins the bytes lowest first, so the result does not depend on the byte order of the host. The
  // caller must make sure that four bytes exist from at onwards.
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}

TEST(CanvasBmp, WritesHeaderAndBottomUpPaddedRows) {
  Surface s(3, 2, 0);
  s.At(0, 0) = 0x112233;  // top-left
  s.At(2, 1) = 0xAABBCC;  // bottom-right
  const std::string path = ::testing::TempDir() + "canvas_test.bmp";
  // Stops the test on failure, since there would be no file to read back.
  ASSERT_TRUE(SaveSurfaceBmp(s, path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  std::remove(path.c_str());
  const size_t rowBytes = 12;  // 9 bytes of pixels padded to 4
  // Two rows of 12 bytes after 54 header bytes make 78. The size is asserted first because the
  // checks below index into the buffer without testing bounds.
  ASSERT_EQ(b.size(), 54 + rowBytes * 2);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le32(b, 2), b.size());
  // Pixel data starts after a 14-byte file header and the 40-byte info header checked next, 54 in
  // total.
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(Le32(b, 18), 3u);
  // A positive height marks the rows as stored bottom-up, which the pixel checks below rely on.
  EXPECT_EQ(Le32(b, 22), 2u);
  EXPECT_EQ(Le16(b, 26), 1);
  EXPECT_EQ(Le16(b, 28), 24);
  EXPECT_EQ(Le32(b, 30), 0u);
  EXPECT_EQ(Le32(b, 34), rowBytes * 2);
  // First stored row is the bottom one: blue, green, red.
  EXPECT_EQ(b[54 + 6], 0xCC);
  EXPECT_EQ(b[54 + 7], 0xBB);
  EXPECT_EQ(b[54 + 8], 0xAA);
  EXPECT_EQ(b[54 + 9], 0);  // padding
  EXPECT_EQ(b[54 + rowBytes], 0x33);
  EXPECT_EQ(b[54 + rowBytes + 1], 0x22);
  EXPECT_EQ(b[54 + rowBytes + 2], 0x11);

  // A missing folder has to be reported as failure through the return value, not by a crash or an
  // exception.
  EXPECT_FALSE(SaveSurfaceBmp(s, ::testing::TempDir() + "no/such/folder/x.bmp"));
}

// A canvas without a surface accepts drawing calls and ignores them, and reading yields the
// invalid colour. The current position is still tracked, so it ends at the LineTo target.
TEST(CanvasNoTarget, DrawingWithoutSurfaceDoesNothing) {
  Canvas c;
  c.MoveTo(0, 0);
  c.LineTo(10, 10);
  c.Rectangle(0, 0, 5, 5);
  c.Ellipse(0, 0, 5, 5);
  c.Polygon({{0, 0}, {5, 0}, {0, 5}});
  c.FillRect({0, 0, 4, 4}, 0);
  c.BitBlt(0, 0, 4, 4, Surface(4, 4), 0, 0, kRop3SrcCopy);
  EXPECT_EQ(c.GetPixel(0, 0), kInvalidColour);
  EXPECT_TRUE(c.ClipRect().Empty());
  EXPECT_EQ(c.CurrentPosition().x, 10);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn::platform
