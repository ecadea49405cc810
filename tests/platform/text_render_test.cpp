/*
 * Checks text measuring and drawing by properties of the result instead of stored pictures. A
 * drawing test builds a font, wraps it with Request, draws into a Surface in memory and then looks
 * at the ink box, the darkness or the raw pixels. Expected positions come from MeasureText and
 * MeasureFont, so a fault in measuring shows up in the drawing tests too. Further tests cover the
 * choice of face files and the conversion between CP1252 bytes and Unicode.
 */
#include "platform/text_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace zarn::platform {
namespace {
namespace ZARN_UNITY_ID {

// Pixels are 0xRRGGBB. This is also the background Ink takes unless told otherwise.
constexpr Pixel kWhite = 0xFFFFFF;

// Fields not set here keep the defaults of FontRec, so text runs level until a test sets
// escapement.
FontRec Font(const char* face, int32_t height, int32_t width, int32_t weight) {
  FontRec f;
  f.face = face;
  f.height = height;
  f.width = width;
  f.weight = weight;
  return f;
}

// The faces the system draws with.
const std::vector<FontRec>& SystemFonts() {
  // Tests pick from this list by index, so the order matters: 0 is the monospaced face, 1 is
  // Arial, and 2 and 3 are Tahoma in two weights.
  static const std::vector<FontRec> fonts = {
      Font("Courier New", 16, 8, 500),
      Font("Arial", 14, 6, 600),
      Font("Tahoma", 14, 5, 500),
      Font("Tahoma", 14, 5, 600),
  };
  return fonts;
}

// The surface is needed just for its size, so that the clip covers all of it. Alignment keeps its
// default, which the tests take to be left and top.
TextDrawRequest Request(const FontRec& font, const Surface& s, int32_t x, int32_t y) {
  TextDrawRequest r;
  r.font = font;
  r.x = x;
  r.y = y;
  r.colour = 0x000000;
  r.clip = {0, 0, s.width, s.height};
  return r;
}

// Bounding box of the pixels that differ from `background`; empty when none.
Rect Ink(const Surface& s, Pixel background = kWhite) {
  // The box starts inside out, so the first differing pixel sets all four sides. Right and bottom
  // are exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}.
  Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      if (s.At(x, y) != background) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
    }
  }
  // An untouched left side means no pixel differed, and the inside-out box must not reach the
  // caller.
  if (r.left == INT32_MAX) return Rect{};
  return r;
}

// Reads the lowest byte alone, which is enough for black text on white, where the channels are
// equal. A white pixel adds 0 and a black one 255.
int64_t Darkness(const Surface& s) {
  int64_t sum = 0;
  for (Pixel p : s.pixels) sum += 255 - int64_t(p & 0xFF);
  return sum;
}

// The folder the fonts lie in may differ between machines, so tests compare the last component.
std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// ---------------------------------------------------------------------------

TEST(TextRenderFaces, NamedFacesMapToTheirStandIns) {
  // Face names match without regard to case. An unknown or empty name falls back to the sans face,
  // still in the weight asked for.
  struct Case {
    const char* face;
    bool bold;
    const char* file;
  };
  const Case cases[] = {
      {"Arial", false, "LiberationSans-Regular.ttf"},
      {"arial", true, "LiberationSans-Bold.ttf"},
      {"Courier New", false, "LiberationMono-Regular.ttf"},
      {"COURIER NEW", true, "LiberationMono-Bold.ttf"},
      {"Tahoma", false, "tahoma.ttf"},
      {"No Such Face", false, "LiberationSans-Regular.ttf"},
      {"", true, "LiberationSans-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + (c.bold ? " bold" : ""));
    const std::string path = FaceFileFor(c.face, c.bold);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(FileName(path), c.file);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(FaceFileFor(c.face, c.bold), path);  // cached answer agrees
  }
  // Bold Tahoma is drawn from a face file too (possibly the thickened regular one).
  EXPECT_FALSE(FaceFileFor("Tahoma", true).empty());
}

TEST(TextRenderMetrics, SystemFontsKeepTheirCellAndWidth) {
  for (const FontRec& f : SystemFonts()) {
    SCOPED_TRACE(f.face + " " + std::to_string(f.weight));
    const TextMetrics m = MeasureFont(f);
    // The height asked for is that of the whole cell, so ascent and descent must add up to it
    // without a rounding gap.
    EXPECT_EQ(m.height, f.height);
    EXPECT_EQ(m.ascent + m.descent, f.height);
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_GT(m.descent, 0);
    EXPECT_EQ(m.aveCharWidth, f.width);
    // Empty text has no width but still the height of a line.
    const Size empty = MeasureText(f, "");
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, f.height);
  }
}

// A width of 0 asks for the natural width of the face. Rounding the small width by half a pixel
// becomes 2 pixels at four times the size, and the large width's own rounding adds up to another
// half, hence the tolerance of 3.
TEST(TextRenderMetrics, NaturalWidthFollowsTheHeight) {
  const TextMetrics small = MeasureFont(Font("Arial", 14, 0, 400));
  const TextMetrics large = MeasureFont(Font("Arial", 56, 0, 400));
  EXPECT_GT(small.aveCharWidth, 0);
  EXPECT_NEAR(large.aveCharWidth, 4 * small.aveCharWidth, 3);
  EXPECT_EQ(large.ascent + large.descent, 56);
}

TEST(TextRenderMetrics, TextWidthGrowsWithEveryCharacter) {
  // The last two bytes are the euro sign and a-umlaut in CP1252, so bytes above ASCII must take
  // room as well, as must blanks and dots.
  const std::string text = "Tool T12 X-12.500 Y3.25 \x80\xE4";
  for (const FontRec& f : SystemFonts()) {
    SCOPED_TRACE(f.face + " " + std::to_string(f.weight));
    int32_t previous = 0;
    for (size_t n = 1; n <= text.size(); ++n) {
      const Size s = MeasureText(f, std::string_view(text).substr(0, n));
      EXPECT_GT(s.cx, previous) << "length " << n;
      EXPECT_EQ(s.cy, f.height);
      previous = s.cx;
    }
  }
}

TEST(TextRenderMetrics, MonospacedAdvanceIsTheAverageWidth) {
  const FontRec mono = SystemFonts()[0];
  const int32_t one = MeasureText(mono, "W").cx;
  // The font is 8 wide, so W measures 8, four characters of either kind 32, and the five of "W.i
  // W" 40.
  EXPECT_EQ(one, mono.width);
  EXPECT_EQ(MeasureText(mono, "WWWW").cx, 4 * one);
  EXPECT_EQ(MeasureText(mono, "iiii").cx, 4 * one);
  EXPECT_EQ(MeasureText(mono, "W.i W").cx, 5 * one);
}

TEST(TextRenderMetrics, WidthScalesTheTextHorizontally) {
  // These 39 characters should come to about 234 pixels at an average width of 6. The last check
  // accepts 4.5 to 7.5 a character, or 175.5 to 292.5 in all.
  const std::string text = "Horizontal scaling of proportional text";
  const int32_t narrow = MeasureText(Font("Arial", 14, 6, 400), text).cx;
  const int32_t wide = MeasureText(Font("Arial", 14, 12, 400), text).cx;
  EXPECT_NEAR(double(wide) / narrow, 2.0, 0.1);
  // The average width predicts the length of ordinary text roughly.
  EXPECT_NEAR(double(narrow) / double(text.size()), 6.0, 1.5);
}

TEST(TextRenderMetrics, UnusableSizesMeasureWithoutDrawing) {
  EXPECT_EQ(MeasureText(Font("Arial", 0, 0, 400), "abc").cx, 0);
  EXPECT_EQ(MeasureText(Font("Arial", -5, 0, 400), "abc").cx, 0);
  // A height far too large to draw is still reported back as asked, so a layout calculation gets
  // consistent numbers.
  const FontRec huge = Font("Arial", 1000000, 0, 400);
  const TextMetrics m = MeasureFont(huge);
  EXPECT_EQ(m.height, 1000000);
  EXPECT_EQ(m.ascent + m.descent, 1000000);
  const Size s = MeasureText(huge, "abc");
  EXPECT_EQ(s.cy, 1000000);
  // The three draws share one surface, so a single ink check at the end covers them all. In the
  // last one the height is ordinary and the width alone is out of range.
  Surface surface(40, 40, kWhite);
  DrawText(surface, Request(huge, surface, 0, 0), "abc");
  DrawText(surface, Request(Font("Arial", 0, 0, 400), surface, 0, 0), "abc");
  DrawText(surface, Request(Font("Arial", 14, 100000, 400), surface, 0, 0), "abc");
  EXPECT_TRUE(Ink(surface).Empty());
}

TEST(TextRenderMetrics, OddSizesStayConsistent) {
  // Tiny cells, extreme widths and negative widths measure and draw sanely.
  const int32_t heights[] = {1, 2, 3, 5, 8, 33, 200};
  // Zero leaves the width to the face, and the negative value must still give a text width that is
  // not below zero.
  const int32_t widths[] = {-4, 0, 1, 3, 40, 300};
  for (const char* face : {"Arial", "Courier New", "Tahoma"}) {
    for (int32_t h : heights) {
      for (int32_t w : widths) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(h) + "x" + std::to_string(w));
        const FontRec f = Font(face, h, w, 700);
        const TextMetrics m = MeasureFont(f);
        EXPECT_EQ(m.height, h);
        EXPECT_EQ(m.ascent + m.descent, h);
        EXPECT_GE(m.descent, 0);
        // Without a positive width there is no requested average to compare with.
        if (w > 0) {
          EXPECT_EQ(m.aveCharWidth, w);
        }
        const Size s = MeasureText(f, "Wide 0.5");
        EXPECT_GE(s.cx, 0);
        EXPECT_EQ(s.cy, h);
        // The largest cells are bigger than this surface, so the draws also run over its edges. No
        // picture is expected; the draw has to return.
        Surface surface(64, 64, kWhite);
        TextDrawRequest r = Request(f, surface, 2, 2);
        r.opaque = true;
        DrawText(surface, r, "Wide 0.5");
      }
    }
  }
}

// ---------------------------------------------------------------------------

TEST(TextRenderCp1252, TableSpotChecks) {
  // CP1252 departs from Latin-1 in the bytes 80 to 9F, so the cases crowd there. Outside that
  // range a byte equals its code point.
  struct Case {
    uint8_t byte;
    char32_t code;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x82, 0x201A},
      {0x83, 0x0192}, {0x85, 0x2026}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8C, 0x0152},
      {0x8E, 0x017D}, {0x91, 0x2018}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013},
      {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9C, 0x0153}, {0x9E, 0x017E},
      {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xB0, 0x00B0}, {0xE4, 0x00E4}, {0xFF, 0x00FF},
      // The holes of the set keep their value.
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.code) << int(c.byte);
  }
}

TEST(TextRenderCp1252, RoundTripsEveryByte) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. The
  // round trip also proves that no two bytes share a code point.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(uint8_t(b))), b) << b;
  }
}

TEST(TextRenderCp1252, CodePointsOutsideTheSetBecomeQuestionMarks) {
  // 0080 and 009F fit in a byte, but those bytes stand for the euro sign and 0178, so they may not
  // pass through unchanged. 0100 would become 0 if merely cut to a byte, and 110000 lies past the
  // end of Unicode.
  for (char32_t c : {char32_t(0x0080), char32_t(0x009F), char32_t(0x0100), char32_t(0x20AD),
                     char32_t(0x4E2D), char32_t(0x1F600), char32_t(0x110000)}) {
    EXPECT_EQ(UnicodeToCp1252(c), '?') << uint32_t(c);
  }
  EXPECT_EQ(UnicodeToCp1252(0x20AC), 0x80);
  EXPECT_EQ(UnicodeToCp1252(0x0178), 0x9F);
}

// ---------------------------------------------------------------------------

TEST(TextRenderDraw, InkStaysInsideTheCellBox) {
  // Plain text keeps inside exactly; accents and descenders may reach one
  // pixel out where the ppem rounds up.
  struct Case {
    // Slack is the number of pixels the ink may pass each side of the measured box.
    const char* text;
    int32_t slack;
  };
  const Case cases[] = {{"Mill 12.5 Feed", 0}, {"Jog gjpqy \xC4\xD6\xDC\xC9 Wolf", 1}};
  for (const FontRec& f : SystemFonts()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(f.face + " " + std::to_string(f.weight) + " " + c.text);
      // The surface leaves a margin around the box, so stray ink is seen instead of being cut off
      // at the edge.
      Surface s(300, 60, kWhite);
      DrawText(s, Request(f, s, 20, 15), c.text);
      const Size size = MeasureText(f, c.text);
      const Rect ink = Ink(s);
      ASSERT_FALSE(ink.Empty());
      EXPECT_GE(ink.left, 20 - c.slack);
      EXPECT_LE(ink.right, 20 + size.cx + c.slack);
      EXPECT_GE(ink.top, 15 - c.slack);
      EXPECT_LE(ink.bottom, 15 + size.cy + c.slack);
    }
  }
}

TEST(TextRenderDraw, NothingOutsideTheClip) {
  const FontRec f = SystemFonts()[1];
  Surface s(200, 40, kWhite);
  TextDrawRequest r = Request(f, s, 5, 5);
  // The text box covers rows 5 to 18 and starts at column 5, so this clip cuts it above, below and
  // at the left, and the long text runs on past the right.
  r.clip = {30, 9, 70, 14};
  r.opaque = true;
  r.background = 0x00FFFF;
  DrawText(s, r, "Clipped text runs on and on");
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      const bool inside = x >= 30 && x < 70 && y >= 9 && y < 14;
      if (!inside) {
        ASSERT_EQ(s.At(x, y), kWhite) << x << "," << y;
      }
    }
  }
  // Guards against a pass that comes from nothing having been drawn at all.
  EXPECT_FALSE(Ink(s).Empty());

  // A clip reaching past the surface is cut to it; an empty one draws nothing.
  Surface t(50, 20, kWhite);
  // The text starts above and left of the surface and is longer than it is wide, so the oversized
  // clip gives no protection by itself.
  r = Request(f, t, -10, -5);
  r.clip = {-100, -100, 1000, 1000};
  r.opaque = true;
  DrawText(t, r, "Past the edges of the surface");
  // Left equals right, so the clip has rows but no columns.
  r.clip = {10, 10, 10, 20};
  Surface u(50, 20, kWhite);
  r.x = 0;
  r.y = 0;
  DrawText(u, r, "Nothing");
  EXPECT_TRUE(Ink(u).Empty());

  // Opaque text wholly left or right of the clip, with rows in common: the
  // background fill has no columns and must not run along the row.
  for (int32_t x : {-300, 160}) {
    // At -300 the short text ends well before column 120, and at 160 it starts after column 150,
    // though still on the surface.
    Surface v(200, 40, kWhite);
    r = Request(f, v, x, 5);
    r.clip = {120, 0, 150, 40};
    r.opaque = true;
    r.background = 0x00FFFF;
    DrawText(v, r, "Beside");
    EXPECT_TRUE(Ink(v).Empty()) << x;
  }
}

TEST(TextRenderDraw, FarAwayReferencePointsAreHarmless) {
  const FontRec f = SystemFonts()[2];
  Surface s(40, 20, kWhite);
  // Escapement counts tenths of a degree, so 450 is a slant of 45 degrees.
  for (int32_t esc : {0, 450}) {
    FontRec g = f;
    g.escapement = esc;
    for (auto [x, y] : {std::pair{INT32_MAX, 0}, std::pair{INT32_MIN, 0}, std::pair{0, INT32_MAX},
                        std::pair{0, INT32_MIN}, std::pair{INT32_MAX, INT32_MIN}}) {
      TextDrawRequest r = Request(g, s, x, y);
      r.opaque = true;
      // Right and bottom alignment take the text size off the reference point, and INT32_MIN less
      // a width no longer fits in 32 bits.
      r.alignH = AlignH::Right;
      r.alignV = AlignV::Bottom;
      DrawText(s, r, "far away");
    }
  }
  EXPECT_TRUE(Ink(s).Empty());
}

TEST(TextRenderDraw, AlignmentShiftsByTheMeasuredBox) {
  const std::string text = "Aligned 1234";
  for (const FontRec& f : SystemFonts()) {
    SCOPED_TRACE(f.face + " " + std::to_string(f.weight));
    const Size size = MeasureText(f, text);
    const TextMetrics m = MeasureFont(f);
    // Returns the raw pixels, so the comparisons below are exact down to the blended edges of the
    // letters.
    auto draw = [&](int32_t x, int32_t y, AlignH h, AlignV v) {
      Surface s(300, 80, kWhite);
      TextDrawRequest r = Request(f, s, x, y);
      r.alignH = h;
      r.alignV = v;
      DrawText(s, r, text);
      return s.pixels;
    };
    const auto reference = draw(40, 20, AlignH::Left, AlignV::Top);
    // Each reference point is moved by just what its alignment takes off again, so the text must
    // land in the same place.
    EXPECT_EQ(draw(40 + size.cx, 20, AlignH::Right, AlignV::Top), reference);
    // The half width is a whole-number division: a width of 71 moves the text by 35. The renderer
    // has to round the same way.
    EXPECT_EQ(draw(40 + size.cx / 2, 20, AlignH::Centre, AlignV::Top), reference);
    EXPECT_EQ(draw(40, 20 + m.ascent, AlignH::Left, AlignV::Baseline), reference);
    EXPECT_EQ(draw(40, 20 + m.height, AlignH::Left, AlignV::Bottom), reference);
    EXPECT_EQ(draw(40 + size.cx, 20 + m.height, AlignH::Right, AlignV::Bottom), reference);
  }
}

TEST(TextRenderDraw, OpaqueFillsExactlyTheCellBox) {
  const std::string text = "Box me";
  const FontRec f = SystemFonts()[3];
  const Size size = MeasureText(f, text);
  Surface s(120, 50, kWhite);
  TextDrawRequest r = Request(f, s, 60, 30);
  r.alignH = AlignH::Centre;
  r.alignV = AlignV::Baseline;
  r.opaque = true;
  r.background = 0x123456;
  r.colour = 0x123456;  // text in the background colour leaves the box plain
  DrawText(s, r, text);
  // Centre takes half the width off x and Baseline takes the ascent off y. With a width of 41 and
  // an ascent of 11 the box would start at (40, 19).
  const int32_t left = 60 - size.cx / 2, top = 30 - MeasureFont(f).ascent;
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      const bool inside = x >= left && x < left + size.cx && y >= top && y < top + size.cy;
      ASSERT_EQ(s.At(x, y), inside ? Pixel(0x123456) : kWhite) << x << "," << y;
    }
  }
}

TEST(TextRenderDraw, CoverageBlendsTowardsTheTextColour) {
  // Large enough for solid stem pixels.
  const FontRec f = Font("Arial", 60, 0, 700);
  // Red rises by 192 steps and green by 128, so a blend that added equal amounts to the channels
  // would fail the fraction check.
  Surface s(120, 70, 0x204060);
  TextDrawRequest r = Request(f, s, 5, 2);
  r.colour = 0xE0C0A0;
  DrawText(s, r, "HI");
  bool solid = false;
  for (Pixel p : s.pixels) {
    // At least one pixel has to be fully covered and so carry the exact text colour.
    solid = solid || p == r.colour;
    const int rr = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    ASSERT_TRUE(rr >= 0x20 && rr <= 0xE0 && g >= 0x40 && g <= 0xC0 && b >= 0x60 && b <= 0xA0)
        << std::hex << p;
    // Every channel moves the same fraction of the way.
    const double fr = (rr - 0x20) / double(0xE0 - 0x20), fg = (g - 0x40) / double(0xC0 - 0x40);
    // One step of rounding is about 0.005 of the way in red and 0.008 in green, which together
    // stay below 0.02.
    ASSERT_NEAR(fr, fg, 0.02);
  }
  EXPECT_TRUE(solid);
}

TEST(TextRenderDraw, BoldDrawsMoreInk) {
  for (const char* face : {"Arial", "Tahoma", "Courier New"}) {
    SCOPED_TRACE(face);
    Surface regular(200, 30, kWhite), bold(200, 30, kWhite);
    DrawText(regular, Request(Font(face, 14, 0, 400), regular, 2, 2), "Bold or not");
    DrawText(bold, Request(Font(face, 14, 0, 700), bold, 2, 2), "Bold or not");
    // Bold has to be more than a fifth darker. Multiplying before dividing keeps the whole-number
    // result from losing the fraction.
    EXPECT_GT(Darkness(bold), Darkness(regular) * 6 / 5);
  }
}

TEST(TextRenderDraw, SwitchingFontsGivesTheSameResultAgain) {
  auto draw = [](const FontRec& f) {
    Surface s(200, 30, kWhite);
    DrawText(s, Request(f, s, 2, 2), "Again and again");
    return s.pixels;
  };
  const auto first = draw(SystemFonts()[2]);
  // These two draws are made for their side effects: another weight and another size must leave
  // nothing behind that alters the first font's result.
  draw(SystemFonts()[3]);
  draw(Font("Tahoma", 21, 9, 500));
  EXPECT_EQ(draw(SystemFonts()[2]), first);
}

TEST(TextRenderDraw, EveryByteIsSafe) {
  std::string all;
  // The string starts with a NUL byte, so it depends on the length being passed along with it.
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  for (const FontRec& base : SystemFonts()) {
    for (int32_t esc : {0, 900, 450}) {
      FontRec f = base;
      f.escapement = esc;
      Surface s(600, 600, kWhite);
      for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        DrawText(s, Request(f, s, 300, 300), one);
        // Zero is allowed here because control characters have no width. The full string below
        // must measure more than zero.
        EXPECT_GE(MeasureText(f, one).cx, 0);
      }
      DrawText(s, Request(f, s, 0, 300), all);
      EXPECT_GT(MeasureText(f, all).cx, 0);
    }
  }
}

TEST(TextRenderDraw, ControlCharactersTakeNoRoom) {
  const FontRec f = SystemFonts()[1];
  std::string controls;
  for (int b = 0; b < 0x20; ++b) controls.push_back(char(b));
  // These are DEL and the five bytes CP1252 leaves unassigned.
  for (int b : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) controls.push_back(char(b));
  EXPECT_EQ(MeasureText(f, controls).cx, 0);
  // Between two letters the controls must not change the distance either.
  EXPECT_EQ(MeasureText(f, "a" + controls + "b").cx, MeasureText(f, "ab").cx);
  Surface s(100, 30, kWhite);
  DrawText(s, Request(f, s, 5, 5), controls);
  EXPECT_TRUE(Ink(s).Empty());
}

// ---------------------------------------------------------------------------

TEST(TextRenderRotated, QuarterTurnRunsUpwardsFromTheReference) {
  FontRec f = SystemFonts()[1];
  const std::string text = "Upwards text";
  const Size size = MeasureText(f, text);
  const TextMetrics m = MeasureFont(f);
  // Set after measuring, so size and m describe the level text, and the checks turn that box
  // themselves.
  f.escapement = 900;
  Surface s(100, 200, kWhite);
  TextDrawRequest r = Request(f, s, 50, 150);
  r.alignV = AlignV::Baseline;
  DrawText(s, r, text);
  const Rect ink = Ink(s);
  ASSERT_FALSE(ink.Empty());
  // The cell turned about (50, 150): x in [50 - ascent, 50 + descent], y in [150 - cx, 150].
  EXPECT_GE(ink.left, 50 - m.ascent - 1);
  EXPECT_LE(ink.right, 50 + m.descent + 1);
  EXPECT_GE(ink.top, 150 - size.cx - 1);
  EXPECT_LE(ink.bottom, 150 + 1);
  // A tall, narrow ink box shows that the letters really turned, and the next check that they run
  // up most of the measured length and not just a part of it.
  EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left));
  EXPECT_GT(150 - ink.top, size.cx * 3 / 4);
}

TEST(TextRenderRotated, OpaqueBoxTurnsWithTheText) {
  FontRec f = SystemFonts()[2];
  const std::string text = "Turned box";
  const Size size = MeasureText(f, text);
  f.escapement = 2700;  // reads downwards; Top puts the cell left of x
  Surface s(60, 120, kWhite);
  TextDrawRequest r = Request(f, s, 30, 10);
  r.opaque = true;
  r.background = 0x00FF00;
  r.colour = 0x00FF00;
  DrawText(s, r, text);
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      // At 270 degrees the width of the text runs down and its height runs left. With a cell 14
      // high the box covers columns 16 to 29, and no edge pixel may be blended.
      const bool inside = x >= 30 - size.cy && x < 30 && y >= 10 && y < 10 + size.cx;
      ASSERT_EQ(s.At(x, y), inside ? Pixel(0x00FF00) : kWhite) << x << "," << y;
    }
  }
}

TEST(TextRenderRotated, FullTurnsEqualTheUprightText) {
  auto draw = [](int32_t escapement) {
    FontRec f = SystemFonts()[0];
    f.escapement = escapement;
    Surface s(200, 200, kWhite);
    DrawText(s, Request(f, s, 100, 100), "Same 42");
    return s.pixels;
  };
  const auto upright = draw(0);
  // The match is to the pixel, so a full turn in either direction may leave no rounding behind.
  EXPECT_EQ(draw(3600), upright);
  EXPECT_EQ(draw(-3600), upright);
  // A negative angle turns the other way: -900 plus a full 3600 is 2700.
  EXPECT_EQ(draw(-900), draw(2700));
  // Shows that escapement has an effect, without which the checks above would pass trivially.
  EXPECT_NE(draw(900), upright);
}

TEST(TextRenderRotated, ObliqueTextStaysInsideTheClip) {
  FontRec f = SystemFonts()[3];
  f.escapement = 300;
  Surface s(120, 80, kWhite);
  // The top edge rises from (10, 70) at 30 degrees and passes column 50 near row 47, so the text
  // crosses the clip while its start lies outside.
  TextDrawRequest r = Request(f, s, 10, 70);
  r.clip = {20, 20, 80, 60};
  r.opaque = true;
  r.background = 0xFFFF00;
  DrawText(s, r, "Thirty degrees up and away");
  const Rect ink = Ink(s);
  ASSERT_FALSE(ink.Empty());
  // The slanted background has corners beyond the clip, so these limits hold for the fill as well
  // as for the letters.
  EXPECT_GE(ink.left, 20);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.right, 80);
  EXPECT_LE(ink.bottom, 60);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn::platform
