// Rendering one glyph of a hand-built font: placement of the records, the
// pending move and the codes that emit it, arcs closing their subpath,
// curves, layer records, and output in blocks.
#include "fonts/glyph_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Compact;
using testing::CompactArc;
using testing::FloatArc;
using testing::FloatRecord;
using testing::FontFixture;

constexpr double kPi = 3.14159265358979323846;

// Each test feeds hand-made glyph bytes through Render, which takes them by way of a font file on
// disk, the loader and RenderGlyph to an element file, and gets back the decoded records. Curve
// quality, the record buffer and the current font are global state, so SetUp and TearDown must
// stay paired or one test's values leak into the next.
class GlyphRenderTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    InitFontUnit();
    savedQuality_ = CurveQuality;
    // The point counts in the curve tests rest on this value: with 4, one Bezier adds four records
    // after the move, giving the expected size of 5.
    CurveQuality = 4;
    AllocRecordBuffer(1, 1);
  }
  void TearDown() override {
    // The base class is torn down last, so the font data is released while the base fixture is
    // still set up.
    AllocRecordBuffer(1, 0);
    CurveQuality = savedQuality_;
    FreeFontData();
    ResetCurrentFont();
    TempProgramFolder::TearDown();
  }

  // Renders the glyph of 'G' made of `bytes` with the placement (handle and
  // character filled in) and returns the records that reached the file.
  std::vector<TElementRec> Render(const std::string& bytes, TGlyphPlacementRec p = Unit()) {
    FontFixture font;
    font.glyphs['G'] = bytes;
    font.widths['G'] = 400;
    // The counter gives each call within a test a font name of its own, FIX1, FIX2 and so on;
    // LoadFontFile below must use the same number without raising it again.
    font.Write(Path("FIX" + std::to_string(++fonts_) + ".ZZE"));
    LoadFontFile("FIX" + std::to_string(fonts_));
    int16_t h = 0;
    OpenElementFile(Path("OUT.TMP"), 2, h, 0);
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
    // cannot be used in a function that returns a vector.
    EXPECT_NE(h, 0);
    p.Handle = h;
    p.Character = 'G';
    RenderGlyph(p);
    // The file has to be closed before it is read back, so that the records are complete on disk.
    CloseFile(h);
    return testing::DecodeElementRecords(ReadFile("OUT.TMP"));
  }

  // Value initialisation zeroes the handle, origin, angles and flags. Scale and width factor must
  // then be 1, since a factor of 0 would collapse the glyph's points onto each other.
  static TGlyphPlacementRec Unit() {
    TGlyphPlacementRec p{};
    p.Scale = 1.0f;
    p.WidthFactor = 1.0f;
    return p;
  }

  int fonts_ = 0;
  uint8_t savedQuality_ = 10;
};

TEST_F(GlyphRenderTest, PointsArePlacedByScaleWidthSlantShearAndOrigin) {
  TGlyphPlacementRec p = Unit();
  p.OriginX = 10.0f;
  p.OriginY = 20.0f;
  p.Scale = 2.0f;
  // Compact coordinates are hundredths: 150 and -200 are 1.5 and -2, which scale 2 turns into the
  // offset (3, -4).
  std::vector<TElementRec> r = Render(Compact(11, 0, 0) + Compact(10, 150, -200), p);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Op, 11);
  EXPECT_FLOAT_EQ(+(r[0].X), 10.0f);
  EXPECT_FLOAT_EQ(+(r[0].Y), 20.0f);
  EXPECT_EQ(r[1].Op, 10);
  EXPECT_FLOAT_EQ(+(r[1].X), 13.0f);  // origin + (3, -4)
  EXPECT_FLOAT_EQ(+(r[1].Y), 16.0f);
  EXPECT_EQ(+(r[1].Z), 0.0f);

  // Width factor -1 mirrors, slant 0.5 leans X by half of Y, shear adds Y.
  p = Unit();
  p.WidthFactor = -1.0f;
  p.Slant = 0.5f;
  p.VerticalShear = 0.25f;
  r = Render(Compact(10, 200, 400), p);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FLOAT_EQ(+(r[0].X), -2.0f + 4.0f * 0.5f);
  // The shear works on the X that is already mirrored and slanted: -2 + 4 x 0.5 = 0, so Y stays 4.
  // Taking X before the slant would give 4 - 2 x 0.25 = 3.5.
  EXPECT_FLOAT_EQ(+(r[0].Y), 4.0f + 0.0f * 0.25f);

  // A quarter turn about the glyph origin.
  p = Unit();
  p.Angle = float(kPi / 2);
  r = Render(Compact(10, 100, 0), p);
  ASSERT_EQ(r.size(), 1u);
  // A tolerance is needed because float(kPi / 2) is not exactly a quarter turn, so X comes out as
  // a tiny value rather than 0.
  EXPECT_NEAR(+(r[0].X), 0.0f, 1e-6);
  EXPECT_NEAR(+(r[0].Y), 1.0f, 1e-6);
}

TEST_F(GlyphRenderTest, WithTheCentrePivotTheGlyphOriginStillLandsOnTheOrigin) {
  TGlyphPlacementRec p = Unit();
  p.OriginX = 5.0f;
  p.OriginY = 7.0f;
  p.Scale = 3.0f;
  p.Angle = float(kPi / 2);
  p.CentrePivot = 1;
  // The point (1, 0) becomes 3 long by the scale and is turned upwards, so it lands at (5, 7 + 3).
  const std::vector<TElementRec> r = Render(Compact(11, 0, 0) + Compact(10, 100, 0), p);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(+(r[0].X), 5.0f, 1e-5);
  EXPECT_NEAR(+(r[0].Y), 7.0f, 1e-5);
  EXPECT_NEAR(+(r[1].X), 5.0f, 1e-5);
  EXPECT_NEAR(+(r[1].Y), 10.0f, 1e-5);
}

TEST_F(GlyphRenderTest, OnlyTheListedCodesEmitThePendingMove) {
  const std::string move = Compact(11, 100, 100) + Compact(11, 200, 300);
  const struct {
    std::string record;
    bool emitsMove;
  } cases[] = {
      {Compact(10, 0, 0), true},          {FloatRecord(127, 0, 0), true},
      {CompactArc(8, 100, 0, 9000), true}, {CompactArc(9, 100, 0, 9000), true},
      {FloatArc(1, 0, 1), true},          {Compact(14, 0, 0), true},
      {FloatRecord(125, 0, 0), true},     {Compact(25, 0, 0), true},
      {FloatRecord(120, 0, 0), true},     {Compact(17, 0, 0), true},
      {FloatRecord(122, 0, 0), true},     {Compact(15, 0, 0), false},
      {FloatRecord(124, 0, 0), false},    {Compact(26, 500, 0), false},
      {FloatRecord(119, 5, 0), false},    {Compact(128, 0, 0), false},
      {Compact(18, 0, 0), false},
  };
  for (const auto& c : cases) {
    const std::vector<TElementRec> r = Render(move + c.record);
    size_t moves = 0;
    // Counts moves instead of testing for an empty result, since a code that emits no move may
    // still write its own record, as layer code 128 does.
    for (const TElementRec& e : r) moves += e.Op == 11;
    // The first byte of a record is its code. The cast to unsigned keeps 128 from being printed as
    // a negative number where char is signed.
    EXPECT_EQ(moves, c.emitsMove ? 1u : 0u) << "code " << int(uint8_t(c.record[0]));
    if (c.emitsMove) {
      // Only the last of two moves, at its own point.
      EXPECT_EQ(r[0].Op, 11);
      EXPECT_FLOAT_EQ(+(r[0].X), 2.0f);
      EXPECT_FLOAT_EQ(+(r[0].Y), 3.0f);
    }
  }
  // A glyph that ends after a move emits nothing for it.
  EXPECT_TRUE(Render(move).empty());
}

TEST_F(GlyphRenderTest, CodeTwelveEndsTheGlyph) {
  // Code 12 is a single byte without coordinates; the draw to (2, 0) behind it must not show up.
  const std::vector<TElementRec> r =
      Render(Compact(11, 0, 0) + Compact(10, 100, 0) + std::string(1, char(12)) +
             Compact(10, 200, 0));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FLOAT_EQ(+(r[1].X), 1.0f);
}

TEST_F(GlyphRenderTest, AnArcEndingNearItsSubpathStartClosesOnIt) {
  // At radius 1 the gap in radians is nearly the distance to the start, so the two values lie on
  // either side of the closing tolerance.
  for (const double gap : {0.01, 0.03}) {
    // From (1, 0) round the origin, stopping `gap` short of the start.
    const std::vector<TElementRec> r =
        Render(Compact(11, 100, 0) + FloatArc(1.0f, 0.0f, float(2 * kPi - gap)));
    ASSERT_GT(r.size(), 3u);
    const TElementRec last = r.back();
    if (gap < 0.02) {
      // Exact comparison: a closed arc must end on the start point itself. The computed end would
      // be about (0.99995, -0.01).
      EXPECT_EQ(+(last.X), 1.0f);
      EXPECT_EQ(+(last.Y), 0.0f);
    } else {
      EXPECT_NEAR(+(last.X), std::cos(2 * kPi - gap), 1e-5);
      EXPECT_NEAR(+(last.Y), std::sin(2 * kPi - gap), 1e-5);
    }
  }
  // The compact arcs: radius 1, from 0 degrees through 90, code 9 the other way.
  std::vector<TElementRec> r = Render(Compact(11, 100, 0) + CompactArc(8, 100, 0, 9000));
  EXPECT_NEAR(+(r.back().X), 0.0f, 1e-5);
  EXPECT_NEAR(+(r.back().Y), 1.0f, 1e-5);
  r = Render(Compact(11, 100, 0) + CompactArc(9, 100, 0, 9000));
  EXPECT_NEAR(+(r.back().X), 0.0f, 1e-5);
  EXPECT_NEAR(+(r.back().Y), -1.0f, 1e-5);
}

TEST_F(GlyphRenderTest, CurvesEndOnTheirEndPoints) {
  // Cubic Bezier: four points with the curve-segment setting 4.
  std::vector<TElementRec> r = Render(Compact(11, 0, 0) + Compact(14, 0, 100) +
                                      Compact(15, 100, 100) + Compact(16, 100, 0));
  ASSERT_EQ(r.size(), 5u);
  // Record 0 is the move, so r[2] is the curve at t = 0.5: X = (3 x 1 + 1) / 8 = 0.5, Y = (3 x 1 +
  // 3 x 1) / 8 = 0.75.
  EXPECT_FLOAT_EQ(+(r[2].X), 0.5f);
  EXPECT_FLOAT_EQ(+(r[2].Y), 0.75f);
  EXPECT_FLOAT_EQ(+(r[4].X), 1.0f);
  // Curve builder: one control point, a quadratic Bezier of 4 points.
  r = Render(Compact(11, 0, 0) + Compact(25, 100, 200) + Compact(26, 200, 0));
  ASSERT_EQ(r.size(), 5u);
  // Again t = 0.5: X = 0.5 x 1 + 0.25 x 2 = 1, Y = 0.5 x 2 = 1.
  EXPECT_FLOAT_EQ(+(r[2].X), 1.0f);
  EXPECT_FLOAT_EQ(+(r[2].Y), 1.0f);
  EXPECT_FLOAT_EQ(+(r[4].X), 2.0f);
  // Spline from the pen through three points to the closing point.
  r = Render(Compact(11, 0, 0) + Compact(17, 100, 0) + Compact(18, 100, 100) +
             Compact(18, 200, 0) + Compact(18, 300, 100) + Compact(17, 400, 0));
  // One move and four spans of four points. Every fourth record ends a span and must hit a given
  // point; the (1, 0) of the opening code 17 is not among those points.
  ASSERT_EQ(r.size(), 1u + 4u * 4u);
  const TElementRec through[] = {r[4], r[8], r[12], r[16]};
  const float expected[4][2] = {{1, 1}, {2, 0}, {3, 1}, {4, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(+(through[i].X), expected[i][0], 1e-5) << i;
    EXPECT_NEAR(+(through[i].Y), expected[i][1], 1e-5) << i;
  }
}

TEST_F(GlyphRenderTest, LayerRecordsPassUntransformed) {
  TGlyphPlacementRec p = Unit();
  p.OriginX = 50.0f;
  p.Scale = 4.0f;
  const std::vector<TElementRec> r = Render(Compact(128, 300, 150) + Compact(10, 100, 0), p);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Op, 128);
  EXPECT_FLOAT_EQ(+(r[0].X), 3.0f);
  EXPECT_FLOAT_EQ(+(r[0].Y), 1.5f);
  // The draw after the layer record is still placed as usual: 50 + 1 x 4 = 54.
  EXPECT_FLOAT_EQ(+(r[1].X), 54.0f);
}

TEST_F(GlyphRenderTest, ALongGlyphReachesTheFileInOrder) {
  std::string bytes = Compact(11, 0, 0);
  // The remainder keeps X within int16_t should the count be raised; with 6000 points it changes
  // nothing. The check below repeats the same formula, so both must change together.
  for (int i = 1; i <= 6000; ++i) bytes += Compact(10, int16_t(i % 30000), int16_t(i / 100));
  const std::vector<TElementRec> r = Render(bytes);
  ASSERT_EQ(r.size(), 6001u);
  for (int i = 1; i <= 6000; ++i) ASSERT_FLOAT_EQ(+(r[size_t(i)].X), (i % 30000) / 100.0f) << i;
}

TEST_F(GlyphRenderTest, CharactersBelow32AndGlyphsWithoutFileRenderNothing) {
  FontFixture font;
  font.glyphs[31] = Compact(10, 100, 100);
  font.glyphs['A'] = Compact(10, 100, 100);
  font.glyphs['B'] = std::string(70000, char(12));  // too large for the cache
  font.Write(Path("BIG.ZZE"));
  LoadFontFile("BIG");
  // Without this check the test could pass or fail for the wrong reason: a cached 'A' would render
  // even after its file is removed.
  ASSERT_FALSE(GlyphCache);
  int16_t h = 0;
  OpenElementFile(Path("OUT.TMP"), 2, h, 0);
  TGlyphPlacementRec p = Unit();
  p.Handle = h;
  p.Character = 31;
  // Rendered while the font file still exists, so the empty output comes from the character code
  // and not from the missing file.
  RenderGlyph(p);
  std::filesystem::remove(Path("BIG.ZZE"));
  p.Character = 'A';
  RenderGlyph(p);
  CloseFile(h);
  // Both calls share this output file, so its size of 0 covers both; a lone draw record would
  // otherwise have produced output.
  EXPECT_EQ(ReadFile("OUT.TMP").size(), 0u);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(GlyphRenderTest, WithHandleZeroTheGlyphIsOnlyDrawn) {
  testing::EnsureHeadlessWindow();
  TBoxRec view{{1, 0, 0}, {5, 10, 10}};
  FitViewToBox(view);
  FontFixture font;
  // Both points, (1, 1) and (9, 9), lie inside the 0 to 10 view set above, and the handle stays 0
  // from Unit().
  font.glyphs['G'] = Compact(11, 100, 100) + Compact(10, 900, 900);
  font.Write(Path("D.ZZE"));
  LoadFontFile("D");
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  TGlyphPlacementRec p = Unit();
  p.Character = 'G';
  p.Draw = 1;
  RenderGlyph(p);
  // Recording is switched off before the local log goes out of scope, as the recorder was given
  // its address.
  RecordDrawing(nullptr);
  size_t lines = 0;
  for (const TDrawCall& c : log) lines += c.op == "LineToXY";
  EXPECT_EQ(lines, 1u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
