/*
 * Checks what surrounds and underlies a drawing (rulers, dot grid, work area, margins, frame and
 * layer list) by recording the primitive calls and comparing their operations, arguments and
 * colours. The drawing functions take much of their input from global state, so SetUp gives
 * layout, view, colours and options fixed values and a test changes what it needs. Record attaches
 * a call list during one drawing, and Only and Texts filter it. Many expected positions follow
 * from one fit: 100 mm become 507 pixels, with world (0, 0) at pixel (39, 576) and Y growing
 * upwards.
 */
#include "ui/drawing_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/element_display.h"
#include "ui/layer_panel.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Calls = std::vector<TDrawCall>;

constexpr TBoxRec kBox100{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};

// The screen layout of an 800 x 600 window with the layer list and rulers:
// layer list (0, 51)-(21, 580), drawing area (35, 65)-(623, 580), and the
// 100 mm work area fitted into it (5.07 pixels per mm).
class DrawingFrameTest : public zarn::testing::TempProgramFolder {
 protected:
  // The drawing area must be set before FitViewToBox, which fits into it: 515 pixels of height
  // less 4 at either edge give 507 / 100 = 5.07 pixels per mm. ShowRulers is not set here, so a
  // test that switches it off has to switch it on again.
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    LayerListArea = TScreenAreaRec{1, 0, 51, 21, 580};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    HighestLayer = 0;
    CurrentLayer = 0;
    for (uint8_t& v : LayerVisible) v = 1;
    WorkArea = kBox100;
    WorkMargins = TBoxRec{};
    BackgroundColour = 261;
    ShowDottedGrid = 0;
    ScreenOptions = 0;
    ModuleMode = 0;
    GridX = GridY = 0.0f;
    FitViewToBox(kBox100);
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
  }
  void TearDown() override {
    // Recording goes through a pointer to a caller's list, so it is detached here too.
    // ScreenOptions is global and would otherwise carry over to later tests.
    RecordDrawing(nullptr);
    ScreenOptions = 0;
    TempProgramFolder::TearDown();
  }

  // Points the recording at a local list and detaches it before returning, so later drawing cannot
  // write to a list that is gone.
  template <typename F>
  static Calls Record(F draw) {
    Calls calls;
    RecordDrawing(&calls);
    draw();
    RecordDrawing(nullptr);
    return calls;
  }
  static Calls Only(const Calls& calls, const std::string& op) {
    Calls out;
    for (const TDrawCall& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  static std::vector<std::string> Texts(const Calls& calls) {
    std::vector<std::string> out;
    for (const TDrawCall& c : calls)
      if (c.op == "OutTextArialSized") out.push_back(c.text);
    return out;
  }
  // A braced list holds commas that would split an EXPECT_EQ argument; inside the parentheses of
  // this call they do not.
  static std::vector<int32_t> Args(std::initializer_list<int32_t> a) { return a; }
  // Sets a view of `scale` pixels per mm whose lower left corner is (left, bottom).
  static void SetView(float scale, float left, float bottom) {
    // 588 and 515 are the width and height of the drawing area from SetUp. Unlike FitViewToBox
    // this leaves no 4-pixel edge: left falls on column 35 and bottom on row 580.
    ScaleX = ScaleY = scale;
    ViewLeft = left;
    ViewBottom = bottom;
    ViewRight = left + 588.0f / scale;
    ViewTop = bottom + 515.0f / scale;
  }
};

// --- Rulers ---------------------------------------------------------------------------

TEST_F(DrawingFrameTest, RulerStepIsOneTwoOrFiveTimesAPowerOfTen) {
  // The length of 96 pixels is rounded to 1, 2 or 5 times a power of ten: down above 1 mm (37
  // gives 20, 9.99 gives 5) and up below it (0.37 gives 0.5, 0.03 gives 0.05). The decimals are
  // what such a step needs, except that exactly 1.0 gets one decimal.
  struct Case {
    float mmPer96;  // the length of 96 pixels
    float step;
    int16_t decimals;
  } cases[] = {
      {37.0f, 20.0f, 0}, {60.0f, 50.0f, 0},   {15.0f, 10.0f, 0},   {1.5f, 1.0f, 0},
      {9.99f, 5.0f, 0},  {250.0f, 200.0f, 0}, {0.37f, 0.5f, 1},    {0.15f, 0.2f, 1},
      {0.03f, 0.05f, 2}, {1.0f, 1.0f, 1},     {0.004f, 0.005f, 3},
  };
  for (const Case& c : cases) {
    const TRulerStep r = RulerStep(96.0f / c.mmPer96);
    EXPECT_FLOAT_EQ(r.step, c.step) << c.mmPer96;
    EXPECT_EQ(r.decimals, c.decimals) << c.mmPer96;
  }
  // Beyond 10 m per 96 pixels the length of 120 pixels is taken.
  EXPECT_FLOAT_EQ(RulerStep(96.0f / 20000.0f).step, 20000.0f);  // 25000 -> 20000
  // 9000 mm is still below the 10 m limit, so the 96-pixel length counts and gives 5000. With 120
  // pixels it would be 11250 and the step 10000.
  EXPECT_FLOAT_EQ(RulerStep(96.0f / 9000.0f).step, 5000.0f);
  // Scales without a meaning keep the loops finite.
  for (float s : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(RulerStep(s).step, 1.0f) << s;
    EXPECT_EQ(RulerStep(s).decimals, 0) << s;
  }
}

// Zeros at the end of the fraction are dropped, and with them a bare point: 0.1 with 2 decimals
// reads 0.1 and 12 with 3 reads 12. Zeros of a whole number stay, as in 20 and 100, and 1234567 is
// written out without an exponent.
TEST_F(DrawingFrameTest, RulerNumbers) {
  struct Case {
    float value;
    int16_t decimals;
    const char* text;
  } cases[] = {{20.0f, 0, "20"},           {100.0f, 0, "100"}, {0.5f, 1, "0.5"}, {1.0f, 1, "1"},
               {1.5f, 1, "1.5"},           {0.05f, 2, "0.05"}, {0.1f, 2, "0.1"}, {0.0f, 2, "0"},
               {1234567.0f, 0, "1234567"}, {12.0f, 3, "12"}};
  for (const Case& c : cases) EXPECT_EQ(FormatRulerNumber(c.value, c.decimals), c.text);
}

// The view reaches from just below 0 to about 115 mm, (623 - 39) / 5.07, which gives ticks at 0 to
// 110 and half ticks at 5 to 115. The tick at 110 mm stands at pixel 597, too close to the edge at
// 623 for its label.
TEST_F(DrawingFrameTest, HorizontalRulerTicksAndLabels) {
  const Calls calls = Record([] { DrawHorizontalRuler(); });
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0].op, "FillBarRGB");
  EXPECT_EQ(calls[0].args, Args({21, 51, 623, 65, int32_t(RulerBackgroundRGB)}));
  EXPECT_EQ(calls[2].args, Args({21, 51, 623, 51}));
  EXPECT_EQ(calls[2].colour, 261);
  EXPECT_EQ(calls[4].args, Args({21, 65, 623, 65}));
  EXPECT_EQ(calls[4].colour, 274);
  // 96 pixels are 18.9 mm: a label every 10 mm; 110 has no room before the edge.
  EXPECT_EQ(Texts(calls), (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "60", "70",
                                                    "80", "90", "100"}));
  const Calls labels = Only(calls, "OutTextArialSized");
  EXPECT_EQ(labels[1].args, Args({90 + 4, 55, 6, 12}));  // x = 10 mm is pixel 90
  EXPECT_EQ(labels[0].colour, 1);                        // the zero in colour 1
  EXPECT_EQ(labels[1].colour, 274);
  // Major ticks 8 pixels high, half ticks 4.
  int major = 0, half = 0;
  for (const TDrawCall& c : Only(calls, "DrawLine")) {
    // Ticks are vertical lines; this skips the horizontal borders of the ruler. A tick runs up
    // from the ruler's lower edge, so its first y is the larger one.
    if (c.args[0] != c.args[2]) continue;
    major += c.args[1] - c.args[3] == 8;
    half += c.args[1] - c.args[3] == 4;
  }
  EXPECT_EQ(major, 12);  // 0 .. 110
  EXPECT_EQ(half, 12);   // 5 .. 115
}

// The first view is 588 / 259.46 = 2.27 mm wide and ends at 2.17, so 2 is its last label. The
// second starts at -45 mm; with the sign dropped, 10 appears on both sides of 0.
TEST_F(DrawingFrameTest, RulerLabelsOfFineAndNegativeViews) {
  // 96 pixels are 0.37 mm: steps of 0.5 with one decimal.
  SetView(96.0f / 0.37f, -0.1f, -0.1f);
  EXPECT_EQ(Texts(Record([] { DrawHorizontalRuler(); })),
            (std::vector<std::string>{"0", "0.5", "1", "1.5", "2"}));
  // Negative positions are labelled without their sign.
  SetView(5.07f, -45.0f, -45.0f);
  const std::vector<std::string> texts = Texts(Record([] { DrawHorizontalRuler(); }));
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
            (std::vector<std::string>{"40", "30", "20", "10", "0", "10"}));
}

// Labels are drawn one character per call, the last character first and then upwards, so they come
// apart in the recording. For 10 mm on row 525 the 0 stands at 525 - 10 = 515 and the 1 another 9
// pixels higher at 506.
TEST_F(DrawingFrameTest, VerticalRulerWritesItsLabelsUpwards) {
  const Calls calls = Record([] { DrawVerticalRuler(); });
  EXPECT_EQ(calls[0].args, Args({21, 52, 35, 580, int32_t(RulerBackgroundRGB)}));
  // 10 mm is row 525: the tick, then "10" from its last character upwards.
  const Calls text = Only(calls, "OutTextArialSized");
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text[0].text, "0");
  EXPECT_EQ(text[0].colour, 1);
  EXPECT_EQ(text[1].text, "0");
  EXPECT_EQ(text[1].args, Args({25, 515, 6, 12}));
  EXPECT_EQ(text[2].text, "1");
  EXPECT_EQ(text[2].args, Args({25, 506, 6, 12}));
  bool tick = false;
  for (const TDrawCall& c : Only(calls, "DrawLine")) tick |= c.args == Args({35, 525, 27, 525});
  EXPECT_TRUE(tick);

  // The decimal point takes 4 pixels of the column, a digit 9.
  SetView(96.0f / 0.37f, -0.1f, -0.1f);
  const Calls fine = Only(Record([] { DrawVerticalRuler(); }), "OutTextArialSized");
  std::vector<std::pair<std::string, int32_t>> chars;
  for (const TDrawCall& c : fine) chars.emplace_back(c.text, c.args[1]);
  // "0.5" at 0.5 mm: row 580 - R(0.6 * 259.46) = 424.
  const auto five = std::find(chars.begin(), chars.end(), std::make_pair(std::string("5"), 414));
  // From row 424 the 5 stands at 424 - 10 = 414, the point 9 pixels higher at 405 and the 0 just 4
  // higher at 401. The assertion must come first, because the lines below read on from the element
  // found.
  ASSERT_NE(five, chars.end());
  EXPECT_EQ(*(five + 1), std::make_pair(std::string("."), 405));
  EXPECT_EQ(*(five + 2), std::make_pair(std::string("0"), 401));
}

// Four fills are expected in order: the background, the two rulers and the layer list. Without
// rulers two remain, and with the layer list hidden as well just the background.
TEST_F(DrawingFrameTest, ClearingDrawsBackgroundBorderRulersAndLayerList) {
  const Calls calls = Record([] { ClearDrawingArea(); });
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].args, Args({35, 65, 623, 580, int32_t(BackgroundRGB)}));
  EXPECT_EQ(calls[1].args, Args({8}));
  EXPECT_EQ(calls[2].args, Args({623, 65, 623, 580}));
  const Calls fills = Only(calls, "FillBarRGB");
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[1].args[4], int32_t(RulerBackgroundRGB));
  EXPECT_EQ(fills[3].args, Args({0, 51, 21, 580, int32_t(LayerListBackgroundRGB)}));

  // Without rulers, or with the area at the screen's edge, no rulers.
  ShowRulers = 0;
  EXPECT_EQ(Only(Record([] { ClearDrawingArea(); }), "FillBarRGB").size(), 2u);
  // Switched on again so that the rulers are missing below because of ScreenLeft = 0 and not
  // because of the switch.
  ShowRulers = 1;
  ScreenLeft = 0;
  LayerListArea.Shown = 0;
  EXPECT_EQ(Only(Record([] { ClearDrawingArea(); }), "FillBarRGB").size(), 1u);
}

// --- Dot grid ------------------------------------------------------------------------------

TEST_F(DrawingFrameTest, DotGridOverTheView) {
  // 12 columns fit because the view runs on to 115 mm; its height ends near 100.8 mm, so the rows
  // stop at 100. The last assertion reads the framebuffer, which shows that a dot is drawn and not
  // just recorded.
  GridX = GridY = 10.0f;
  const Calls calls = Record([] { DrawGridDots(); });
  EXPECT_EQ(GridActive, 1);
  const Calls dots = Only(calls, "PutPixel32");
  // Columns 0 .. 110 mm, rows 0 .. 100 mm.
  ASSERT_EQ(dots.size(), 12u * 11u);
  EXPECT_EQ(dots[0].args[0], 39);
  EXPECT_EQ(dots[0].args[1], 576);
  EXPECT_EQ(dots[0].args[2] & 0xFFFFFF, 0x080808);
  EXPECT_EQ(dots.back().args[1], 69);
  EXPECT_EQ(platform::Framebuffer().At(90, 525) & 0xFFFFFF, 0x080808u);
}

TEST_F(DrawingFrameTest, NoDotsAtFourPixelsOrLess) {
  GridActive = 1;
  GridX = GridY = 10.0f;
  SetView(0.4f, 0.0f, 0.0f);  // exactly 4 pixels
  EXPECT_TRUE(Record([] { DrawGridDots(); }).empty());
  EXPECT_EQ(GridActive, 0);
  // At 100000 pixels per mm the dots would be 10 pixels apart, so here it is the spacing in mm
  // that is refused and not the distance in pixels.
  GridX = 0.0001f;  // below the smallest spacing
  SetView(100000.0f, 0.0f, 0.0f);
  DrawGridDots();
  EXPECT_EQ(GridActive, 0);
  GridX = GridY = 1.0f;
  SetView(4.5f, 0.0f, 0.0f);
  DrawGridDots();
  EXPECT_EQ(GridActive, 1);
}

// --- Work area ---------------------------------------------------------------------------

TEST_F(DrawingFrameTest, WorkAreaFillIsCutOnePixelInsideTheArea) {
  // A rectangle is left, top, right, bottom. The area larger than the screen is cut from (35,
  // 65)-(623, 580) to one pixel inside at every edge; an area wholly outside the view gives no
  // call.
  struct Case {
    TBoxRec area;
    std::vector<int32_t> rect;  // empty: nothing filled
  } cases[] = {
      {kBox100, {39, 69, 546, 576}},
      {{{0, 0.0f, -300.0f}, {0, 100.0f, -200.0f}}, {}},  // wholly below
      {{{0, 200.0f, 0.0f}, {0, 300.0f, 100.0f}}, {}},    // wholly right
      {{{0, -1000.0f, -1000.0f}, {0, 1000.0f, 1000.0f}}, {36, 66, 622, 579}},
  };
  for (const Case& c : cases) {
    WorkArea = c.area;
    const Calls rects = Only(Record([] { FillWorkArea(); }), "DrawFilledRect");
    if (c.rect.empty()) {
      EXPECT_TRUE(rects.empty());
    } else {
      ASSERT_EQ(rects.size(), 1u);
      EXPECT_EQ(rects[0].args, c.rect);
      EXPECT_EQ(rects[0].colour, 261);
    }
  }
  WorkArea = kBox100;
  BackgroundColour = 257;  // drawn as white
  EXPECT_EQ(Only(Record([] { FillWorkArea(); }), "DrawFilledRect")[0].colour, 261);
  BackgroundColour = 274;
  EXPECT_EQ(Only(Record([] { FillWorkArea(); }), "DrawFilledRect")[0].colour, 274);
}

// With the switch at 0 the grid draws nothing. Lines at 0 and 100 mm would fall on the outline and
// are left out, which leaves 9 vertical and then 9 horizontal ones. GridX and GridY are 0 here,
// and the lines still stand 10 mm apart.
TEST_F(DrawingFrameTest, WorkAreaGridLinesLieStrictlyInside) {
  EXPECT_TRUE(Record([] { DrawWorkAreaGrid(39, 69, 546, 576); }).empty());
  ShowDottedGrid = 1;
  const Calls calls = Record([] { FillWorkArea(); });
  const Calls styles = Only(calls, "SetLineStyle");
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0].args, Args({4, 0x3333, 1}));
  EXPECT_EQ(styles[1].args, Args({0, 0xFFFF, 1}));
  const Calls lines = Only(calls, "DrawLine");
  ASSERT_EQ(lines.size(), 18u);  // 10 .. 90 mm each way
  EXPECT_EQ(lines[0].args, Args({90, 69, 90, 576}));
  EXPECT_EQ(lines[0].colour, 7);
  EXPECT_EQ(lines[9].args, Args({39, 525, 546, 525}));
}

// Min holds left and bottom, Max right and top. Positive values are percentages of the area's
// width or height, negative ones millimetres: on 200 x 50 mm, -5 is 5 mm and a bottom of 10 is 10
// % of 50 = 5 mm. A pair that does not fit is scaled to leave 1 mm: 9 + 9 on 10 mm becomes 4.5 +
// 4.5, while 3 + 3 stays.
TEST_F(DrawingFrameTest, MarginsInMillimetres) {
  struct Case {
    TBoxRec area, margins;
    float left, bottom, right, top;
  } cases[] = {
      {kBox100, {{0, 0.0f, 0.0f}, {0, 0.0f, 0.0f}}, 0, 0, 0, 0},
      // 60 % and 60 % of 100 mm shrink to fit with 1 mm left.
      {kBox100, {{1, 60.0f, 0.0f}, {0, 60.0f, 0.0f}}, 49.5f, 0, 49.5f, 0},
      // -5 is 5 mm; percentages of the height for bottom and top.
      {{{0, 0.0f, 0.0f}, {0, 200.0f, 50.0f}}, {{1, -5.0f, 10.0f}, {0, 0.0f, -2.0f}}, 5, 5, 0, 2},
      // The defaults.
      {kBox100, {{7, 10.0f, 11.0f}, {0, 10.0f, 9.0f}}, 10, 11, 10, 9},
      // Millimetres that do not fit shrink as well.
      {{{0, 0.0f, 0.0f}, {0, 10.0f, 10.0f}},
       {{1, -9.0f, -3.0f}, {0, -9.0f, -3.0f}},
       4.5f,
       3,
       4.5f,
       3},
  };
  for (const Case& c : cases) {
    WorkArea = c.area;
    WorkMargins = c.margins;
    const TBoxRec m = ComputeMargins();
    EXPECT_FLOAT_EQ(m.Min.X, c.left);
    EXPECT_FLOAT_EQ(m.Min.Y, c.bottom);
    EXPECT_FLOAT_EQ(m.Max.X, c.right);
    EXPECT_FLOAT_EQ(m.Max.Y, c.top);
  }
  // A work area turned inside out does not divide by a zero sum.
  WorkArea = TBoxRec{{0, 10.0f, 10.0f}, {0, 0.0f, 0.0f}};
  WorkMargins = TBoxRec{{1, 0.0f, 0.0f}, {0, 0.0f, 5.0f}};
  const TBoxRec m = ComputeMargins();
  EXPECT_TRUE(std::isfinite(m.Min.X) && std::isfinite(m.Max.X));
}

// Min.Op holds flags for the extras: 7 gives the margin frame, the centre lines and the origin
// mark, 2 the centre lines without the mark. Read as bits, 9 would lose some of them, so a value
// above 7 has to be lowered to 7. With the argument false the extras are left out although the
// flags are set.
TEST_F(DrawingFrameTest, WorkAreaFrameWithMarginFrameCentreLinesAndOrigin) {
  WorkMargins = TBoxRec{{7, 10.0f, 11.0f}, {0, 10.0f, 9.0f}};
  const Calls plain = Record([] { DrawWorkAreaFrame(false); });
  ASSERT_EQ(plain.size(), 6u);  // colour 4 and the outline
  EXPECT_EQ(plain[0].args, Args({4}));
  EXPECT_EQ(plain[1].args, Args({39, 576}));

  for (uint8_t flags : {uint8_t(7), uint8_t(9)}) {  // above 7 counts as 7
    WorkMargins.Min.Op = flags;
    const Calls calls = Record([] { DrawWorkAreaFrame(true); });
    const Calls styles = Only(calls, "SetLineStyle");
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(styles[0].args, Args({4, 0x7070, 1}));
    EXPECT_EQ(styles[1].args, Args({4, 0xF18F, 1}));
    EXPECT_EQ(styles[2].args, Args({0, 0xFFFF, 1}));
    const Calls moves = Only(calls, "MoveToXY");
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[1].args, Args({90, 520}));   // the margin frame at (10, 11)
    EXPECT_EQ(moves[2].args, Args({39, 322}));   // the horizontal centre line
    EXPECT_EQ(moves[3].args, Args({293, 576}));  // the vertical one
    // The origin mark: the cross of marker 3 in colour 14.
    const Calls lines = Only(calls, "DrawLine");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].args, Args({29, 576, 49, 576}));
    EXPECT_EQ(lines[0].colour, 14);
  }
  WorkMargins.Min.Op = 2;
  const Calls centre = Record([] { DrawWorkAreaFrame(true); });
  EXPECT_EQ(Only(centre, "SetLineStyle").size(), 2u);
  EXPECT_TRUE(Only(centre, "DrawLine").empty());
}

TEST_F(DrawingFrameTest, FrameFileIsDrawnInTheDrawingModes) {
  std::string records;
  for (const TElementRec& r :
       {TElementRec{11, 10.0f, 10.0f, 0.0f}, TElementRec{10, 90.0f, 10.0f, 0.0f},
        TElementRec{10, 90.0f, 90.0f, 0.0f}}) {
    uint8_t bytes[13];
    EncodeElementRec(r, bytes);
    records.append(reinterpret_cast<const char*>(bytes), 13);
  }
  WriteFile(kFrameFileName, records);
  auto frameLines = [] {
    const Calls calls = Record([] { DrawWorkAreaFrame(false); });
    // The outline alone makes 4 LineToXY calls. The result is unsigned, so fewer than 4 would wrap
    // to a huge count.
    return Only(calls, "LineToXY").size() - 4;  // beyond the work-area outline
  };
  EXPECT_EQ(frameLines(), 0u);  // not shown
  // Bit 0x40 shows the frame file, and of the module modes tried below just 0 and 3 draw it.
  ScreenOptions = 0x40;
  for (int16_t mode : {0, 3}) {
    ModuleMode = mode;
    EXPECT_GE(frameLines(), 2u) << mode;
  }
  for (int16_t mode : {1, 2, 5}) {
    ModuleMode = mode;
    EXPECT_EQ(frameLines(), 0u) << mode;
  }
}

// --- Layer list ------------------------------------------------------------------------------

TEST_F(DrawingFrameTest, LayerListCells) {
  const Calls one = Record([] { DrawLayerList(); });
  ASSERT_EQ(one.size(), 8u);
  EXPECT_EQ(one[0].args, Args({1, LayerColour(0)}));
  EXPECT_EQ(one[1].args, Args({0, 51, 20, 71}));
  EXPECT_EQ(one[2].args, Args({15}));
  EXPECT_EQ(one[3].args, Args({0, 51, 20, 71}));
  EXPECT_EQ(one[4].args, Args({1, 70, 19, 70}));  // the shadow
  EXPECT_EQ(one[5].args, Args({19, 52}));
  EXPECT_EQ(one[6].args, Args({ContrastTextColour(0)}));
  EXPECT_EQ(one[7].op, "OutTextArial");
  EXPECT_EQ(one[7].args, Args({10, 57}));
  EXPECT_EQ(one[7].text, "0");

  // All cells that fit above the bottom: 51 + 20 i + 20 < 580.
  HighestLayer = 49;
  LayerVisible[12] = 0;
  const Calls all = Record([] { DrawLayerList(); });
  const Calls texts = Only(all, "OutTextArial");
  // Cell 25 ends at 51 + 500 + 20 = 571, while cell 26 would end at 591, so 26 of the 50 layers
  // get a cell.
  ASSERT_EQ(texts.size(), 26u);
  EXPECT_EQ(texts.back().text, "25");
  EXPECT_EQ(texts[7].colour, ContrastTextColour(7));
  // A hidden layer: white with a grey number.
  EXPECT_EQ(texts[12].colour, 7);
  // A cell makes one SetFillStyle call, so the index is the layer number: 12 is hidden, 13 keeps
  // its own colour.
  EXPECT_EQ(Only(all, "SetFillStyle")[12].args, Args({1, 15}));
  EXPECT_EQ(Only(all, "SetFillStyle")[13].args, Args({1, LayerColour(13)}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
