// Text-line layout over a hand-built font: widths by the measuring rules
// (kerning, control codes, frame types), frames of straight and arc lines,
// and the element records of a laid-out line (mirrored, on an arc, small
// capitals, raised text).
#include "fonts/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "foundation/drawing_device.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Compact;
using testing::FontFixture;

constexpr double kPi = 3.14159265358979323846;

class TextLayoutTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    InitFontUnit();
    AllocRecordBuffer(1, 1);
    header_ = DefaultSignHeader();
    // "A" and "V" 6 units wide, "L" a baseline stroke 2 wide, "I" a stem in
    // the middle of its 2 units, "a" a short stem, "U" with a top mark.
    FontFixture font;
    font.widths['A'] = 600;
    font.widths['V'] = 600;
    font.widths['L'] = 200;
    font.widths['I'] = 200;
    font.widths['a'] = 500;
    font.widths[' '] = 300;
    font.widths[154] = 400;
    font.glyphs['A'] = Compact(11, 0, 0) + Compact(10, 0, 1000);
    font.glyphs['V'] = Compact(11, 0, 1000) + Compact(10, 300, 0);
    font.glyphs['L'] = Compact(11, 0, 0) + Compact(10, 100, 0);
    font.glyphs['I'] = Compact(11, 100, 0) + Compact(10, 100, 1000);
    font.glyphs['a'] = Compact(11, 0, 0) + Compact(10, 0, 500);
    font.glyphs[154] = Compact(11, 0, 0) + Compact(10, 0, 1200);
    font.Write(Path("FIX.ZZE"));
  }
  void TearDown() override {
    AllocRecordBuffer(1, 0);
    FreeFontData();
    ResetCurrentFont();
    TempProgramFolder::TearDown();
  }

  static TTextLineRec Line(const std::string& text) {
    return testing::FixtureTextLine("FIX", text, 10.0f, 0.0f, 0.0f);
  }

  float Width(TTextLineRec l) {
    float h = 0, w = 0;
    MeasureTextLine(header_, l, h, w);
    return w;
  }

  // The line laid out into a file; the records written.
  std::vector<TElementRec> Layout(TTextLineRec l) {
    TTextFrameRec frame{};
    TextLineFrame(header_, l, frame, false, 0, 0);
    int16_t h = 0;
    OpenElementFile(Path("OUT.TMP"), 2, h, 0);
    EXPECT_NE(h, 0);
    const TTextLineRec before = l;
    TextLineToElements(header_, l, frame, h);
    EXPECT_EQ(std::memcmp(&before, &l, sizeof l), 0);  // the line is unchanged
    CloseFile(h);
    return testing::DecodeElementRecords(ReadFile("OUT.TMP"));
  }

  TDrawingHeaderRec header_{};
};

TEST_F(TextLayoutTest, MeasuringFollowsKerningAndTheControlCodes) {
  // Height 10 gives size 1: "AV" is 6 + (kerning / 10 + 2.5) + 6.
  EXPECT_FLOAT_EQ(Width(Line("AV")), 14.5f);
  LoadFontFile("FIX");
  SetPairKerning('A', 'V', -20);
  EXPECT_FLOAT_EQ(Width(Line("AV")), 12.5f);

  const struct {
    std::string text;
    float height;
    float width;
  } cases[] = {
      // Code 19 scales the spacing by the size, and the gap by it again.
      {"\x13" "AV", 20, 12 + (-2.0f + 7.5f) * 2 + 12},
      // On and off again: CharSpacing * size * WidthFactor, not CharSpacing.
      {"\x13\x13" "AV", 20, 12 + (-2.0f + 5.0f) * 2 + 12},
      // A gap is that of the spacing when its character is placed.
      {"A\x13V", 20, 12 + (-2.0f + 2.5f) * 2 + 12},
      // Code 24 is passed over for the kerning partner; "V" is large.
      {"A\x18V", 10, 6 + 0.5f + 9},
      // Twice is the size it was.
      {"A\x18\x18V", 10, 12.5f},
      // Code 28 is a partner without kerning and has no width.
      {"A\x1CV", 10, 14.5f},
      // Code 26 is half a glyph step forward.
      {"A\x1AV", 10, 12.5f + 0.5f},
      // A blank counts WordSpacing times its width.
      {"A V", 10, 6 + 2.5f + 3 + 2.5f + 6},
  };
  for (const auto& c : cases) {
    TTextLineRec l = Line(c.text);
    l.Height = c.height;
    EXPECT_NEAR(Width(l), c.width, 1e-4) << c.height << " " << c.text.size();
  }
}

TEST_F(TextLayoutTest, FrameTypesAdjustWidthFactorOrFrameWidth) {
  TTextLineRec l = Line("AV");
  float h = 0, w = 0;
  MeasureTextLine(header_, l, h, w);
  EXPECT_FLOAT_EQ(+(l.FrameWidth), 14.5f);
  EXPECT_FLOAT_EQ(h, 10.0f);

  l = Line("AV");
  l.FrameType = 'B';
  l.FrameWidth = 29.0f;
  l.WidthFactor = 3.0f;  // "B" measures at factor 1
  MeasureTextLine(header_, l, h, w);
  EXPECT_FLOAT_EQ(+(l.WidthFactor), 2.0f);
  EXPECT_FLOAT_EQ(w, 29.0f);
  EXPECT_NEAR(Width([&] { TTextLineRec v = l; v.FrameType = 'V'; return v; }()), 29.0f, 1e-4);

  l = Line("AV");
  l.FrameType = 'T';
  l.FrameWidth = 100.0f;
  MeasureTextLine(header_, l, h, w);
  EXPECT_FLOAT_EQ(+(l.WidthFactor), 1.0f);  // narrower: kept
  l.FrameWidth = 7.25f;
  MeasureTextLine(header_, l, h, w);
  EXPECT_FLOAT_EQ(+(l.WidthFactor), 0.5f);
  EXPECT_FLOAT_EQ(w, 7.25f);

  // 101 characters have no width and produce nothing; 100 do.
  TTextLineRec longLine = Line(std::string(100, 'A'));
  EXPECT_GT(Width(longLine), 100.0f);
  EXPECT_FALSE(Layout(longLine).empty());
  longLine.Text[0] = 101;
  std::memset(longLine.Text + 1, 'A', 100);
  EXPECT_FLOAT_EQ(Width(longLine), 0.01f);
  EXPECT_TRUE(Layout(longLine).empty());
}

TEST_F(TextLayoutTest, StraightFramesFollowAlignmentAndSide) {
  TTextLineRec l = Line("AV");
  l.X = 100.0f;
  l.Y = 50.0f;
  TTextFrameRec f{};
  l.Alignment = 90;  // centre, baseline
  TextLineFrame(header_, l, f, false, 0, 0);
  EXPECT_FLOAT_EQ(+(f.Corners[0].X), 100.0f - 7.25f);
  EXPECT_FLOAT_EQ(+(f.Corners[0].Y), 50.0f);
  EXPECT_FLOAT_EQ(+(f.Corners[2].Y), 60.0f);
  EXPECT_EQ(f.ArcFlag, 0);
  l.Alignment = 218;  // centre, top: the reference in the middle of the top edge
  TextLineFrame(header_, l, f, false, 0, 0);
  EXPECT_FLOAT_EQ(+((f.Corners[2].X + f.Corners[3].X) / 2), 100.0f);
  EXPECT_FLOAT_EQ(+(f.Corners[2].Y), 50.0f);
  // "N" turns straight text by 180 degrees about the reference point.
  l.Alignment = 76;
  l.ArcSide = 'N';
  TextLineFrame(header_, l, f, false, 0, 0);
  EXPECT_NEAR(+(f.Corners[0].X), 100.0f, 1e-4);
  EXPECT_NEAR(+(f.Corners[1].X), 100.0f - 14.5f, 1e-4);
  EXPECT_NEAR(+(f.Corners[2].Y), 40.0f, 1e-4);
}

TEST_F(TextLayoutTest, ArcFramesCentreOnTheReferenceOrLieBelowIt) {
  TTextLineRec l = Line("AV");
  l.X = 10.0f;
  l.Y = 20.0f;
  l.ArcSide = 'N';
  l.ArcRadius = -50.0f;
  TTextFrameRec f{};
  TextLineFrame(header_, l, f, false, 0, 0);
  EXPECT_EQ(f.ArcFlag, 1);
  EXPECT_FLOAT_EQ(+(f.Radius1), 50.0f);
  EXPECT_FLOAT_EQ(+(f.Radius2), 60.0f);
  EXPECT_NEAR(+(f.Corners[0].X), 10.0f, 1e-4);
  EXPECT_NEAR(+(f.Corners[0].Y), 70.0f, 1e-4);
  EXPECT_NEAR(+(f.Sweep1), -14.5f / 50.0f, 1e-6);
  l.ArcRadius = 50.0f;
  TextLineFrame(header_, l, f, false, 0, 0);
  EXPECT_NEAR(+(f.Corners[0].X), 10.0f, 1e-4);
  EXPECT_NEAR(+(f.Corners[0].Y), 20.0f, 1e-4);
  // The centre lies 50 mm below corner 1.
  const double cx = f.Corners[0].X - f.Radius1 * std::cos(f.Start1);
  const double cy = f.Corners[0].Y - f.Radius1 * std::sin(f.Start1);
  EXPECT_NEAR(cx, 10.0, 1e-4);
  EXPECT_NEAR(cy, -30.0, 1e-4);
}

TEST_F(TextLayoutTest, ALineOnAnArcStandsOnTheArcOfItsRadius) {
  TTextLineRec l = Line("III");
  l.X = 10.0f;
  l.Y = 20.0f;
  l.ArcSide = 'N';
  l.ArcRadius = -50.0f;  // centred on (10, 20)
  const std::vector<TElementRec> r = Layout(l);
  ASSERT_EQ(r.size(), 6u);
  double lastAngle = 10.0;
  for (size_t i = 0; i < 6; i += 2) {
    // The foot of each stem on radius 50, its top 10 further out, on one ray.
    const double foot = std::hypot(r[i].X - 10.0, r[i].Y - 20.0);
    const double top = std::hypot(r[i + 1].X - 10.0, r[i + 1].Y - 20.0);
    EXPECT_NEAR(foot, 50.0, 1e-3) << i;
    EXPECT_NEAR(top, 60.0, 1e-3) << i;
    const double a = std::atan2(r[i].Y - 20.0, r[i].X - 10.0);
    EXPECT_NEAR(+(std::atan2(r[i + 1].Y - 20.0, r[i + 1].X - 10.0)), a, 1e-4);
    EXPECT_LT(a, lastAngle);  // side "N" runs clockwise
    lastAngle = a;
  }
  // The first stem stands at the arc position of half a character from corner 1.
  const double step = (2.0 + 2.5) / 50.0;
  EXPECT_NEAR(lastAngle, kPi / 2 - (1.0 / 50.0) - 2 * step, 1e-4);
}

TEST_F(TextLayoutTest, ANegativeWidthFactorReversesEverySubpath) {
  TTextLineRec l = Line("LL");
  l.X = 30.0f;
  l.Y = 5.0f;
  const std::vector<TElementRec> forward = Layout(l);
  l.WidthFactor = -1.0f;
  AllocRecordBuffer(1, 0);  // a caller without the shared buffer
  const std::vector<TElementRec> mirrored = Layout(l);
  EXPECT_EQ(ElementBuffer, nullptr);
  AllocRecordBuffer(1, 1);
  ASSERT_EQ(forward.size(), 4u);
  ASSERT_EQ(mirrored.size(), 4u);
  for (size_t i = 0; i < 4; i += 2) {
    // Drawn from P to Q, mirrored it arrives as a move to Q' and a line to P'.
    EXPECT_EQ(mirrored[i].Op, 11);
    EXPECT_EQ(mirrored[i + 1].Op, 10);
    EXPECT_FLOAT_EQ(+(mirrored[i].X), +(30.0f - (forward[i + 1].X - 30.0f)));
    EXPECT_FLOAT_EQ(+(mirrored[i + 1].X), +(30.0f - (forward[i].X - 30.0f)));
    EXPECT_FLOAT_EQ(+(mirrored[i].Y), 5.0f);
  }
}

TEST_F(TextLayoutTest, CaseModeGSetsLowerCaseAsSmallCapitals) {
  TTextLineRec l = Line("a\x81");
  l.CaseMode = 'G';
  const std::vector<TElementRec> r = Layout(l);
  ASSERT_EQ(r.size(), 4u);
  // "a" as "A" at 75 % of the size (SmallPercent 75), "ü" as "Ü".
  EXPECT_FLOAT_EQ(+(r[1].Y - r[0].Y), 7.5f);
  EXPECT_FLOAT_EQ(+(r[3].Y - r[2].Y), 9.0f);
  EXPECT_FLOAT_EQ(+(r[2].X - r[0].X), (6.0f + 2.5f) * 0.75f);
  l.CaseMode = 'K';
  const std::vector<TElementRec> k = Layout(l);
  ASSERT_EQ(k.size(), 2u);  // "a" as written; the font has no "ü"
  EXPECT_FLOAT_EQ(+(k[1].Y - k[0].Y), 5.0f);
}

TEST_F(TextLayoutTest, RaisedTextAndItsReturn) {
  const std::vector<TElementRec> r = Layout(Line("\x1EL\x1EL"));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_FLOAT_EQ(+(r[0].Y), 5.0f);  // Height * RaisePercent / 100
  EXPECT_FLOAT_EQ(+(r[2].Y), 0.0f);
}

TEST_F(TextLayoutTest, FramesAreDrawnOnlyWhileTheSignEditorShowsThem) {
  testing::EnsureHeadlessWindow();
  TTextLineRec l = Line("AV");
  TTextFrameRec f{};
  TextLineFrame(header_, l, f, false, 0, 0);
  auto linesDrawn = [&] {
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    DrawTextFrame(f, 13, 3);
    RecordDrawing(nullptr);
    size_t n = 0;
    for (const TDrawCall& c : log) n += c.op == "LineToXY";
    return n;
  };
  ViewLeft = -5;
  ViewBottom = -5;
  ViewRight = 50;
  ViewTop = 50;
  TextFrameDisplay = 0;
  EXPECT_EQ(linesDrawn(), 0u);
  TextFrameDisplay = 1;
  EXPECT_EQ(linesDrawn(), 4u);  // the four sides of a straight frame
  TextFrameDisplay = 0;

  EXPECT_FALSE(TextFrameOffScreen(f));
  for (TFramePoint& p : f.Corners) p.X = p.X + 60.0f;  // right of the view
  EXPECT_TRUE(TextFrameOffScreen(f));
  for (TFramePoint& p : f.Corners) p.X = p.X - 50.0f;  // across its right edge
  EXPECT_FALSE(TextFrameOffScreen(f));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
