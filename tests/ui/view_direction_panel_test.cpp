/*
 * Checks the view angle panel on an 800 by 600 headless screen, from its pure parts up to whole
 * runs. Layout, button actions, limits and preview projection are called directly and compared
 * with worked numbers. The panel's own loop is driven by a queue of mouse messages, while a log of
 * drawing calls shows what was redrawn and how often. The fixture sets the shared globals before
 * each test, and the log, clock and text file are released again after it.
 */
#include "ui/view_direction_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/paced_input.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

// In a program folder of its own with the shipped texts: the centre button's
// caption is a language text.
class ViewPanelTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::OpenShippedTexts();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    UseHeadlessBackend(800, 600);
    PumpMessages();
    // The panel code gets a pointer to this fixture's own clock. The fixture dies with its test,
    // so TearDown has to set the clock back to null.
    SetClock(&clock_);
    SetFullViewPort();
    ViewType = 254;
    ViewInterrupt = 0;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    CursorMode = 0;
    SoftwareCursorShown = 0;
    GridActive = 0;
    TooltipIndex = -1;
    ClearKeyQueue();
  }
  // Undoes SetUp in roughly reverse order: the text file is closed before the base class deals
  // with the program folder, just as SetUp opened it after the base had run.
  void TearDown() override {
    RecordDrawing(nullptr);
    SetClock(nullptr);
    UseHeadlessBackend(800, 600);
    ClearKeyQueue();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }

  // Clicks on the given buttons in turn; when they have run out, the input
  // gives right clicks, which end the panel. Each click comes after a few
  // moves, so that it does not arrive while the panel still waits for the
  // buttons to be released from the click before.
  static void ClickButtons(const TViewPanelLayout& layout, std::initializer_list<int> buttons) {
    std::deque<Message> steps;
    for (int n : buttons) {
      const TButtonRec& b = layout.Buttons[size_t(n)];
      // The middle of the button keeps clear of edges shared with a neighbour, which would go to
      // the lower-numbered button. The up-left button, 439..479 by 215..255, is clicked at (459,
      // 235).
      const int32_t x = (b.X1 + b.X2) / 2, y = (b.Y1 + b.Y2) / 2;
      for (int i = 0; i < 3; ++i) steps.push_back(zarn::testing::MoveTo(x, y));
      steps.push_back(zarn::testing::LeftDown(x, y));
      steps.push_back(zarn::testing::LeftUp(x, y));
    }
    zarn::testing::UseScriptedInput(std::move(steps));
  }

  // What one run of the panel leaves behind: the values it changed through its reference
  // parameters, and the drawing calls in the order they were made.
  struct Result {
    float turn, tilt;
    int16_t projection;
    uint8_t mode, exit;
    std::vector<TDrawCall> log;
  };
  static Result Run(float turn, float tilt, int16_t projection, uint8_t mode,
                    std::initializer_list<int> buttons) {
    // The exit code starts at 99, so a panel that returned without setting it would fail the
    // comparisons with kViewPanelOk and kViewPanelCancel.
    Result r{turn, tilt, projection, mode, 99, {}};
    // The clicks are aimed with the layout that belongs to the projection: above 0 the row of
    // projection buttons is present, otherwise it is not. The script has to be in place before the
    // panel starts to read input.
    ClickButtons(LayOutViewPanel(projection > 0), buttons);
    RecordDrawing(&r.log);
    RunViewAnglePanel(r.turn, r.tilt, r.projection, r.mode, r.exit);
    // Recording stops before r is returned, as the recorder holds a pointer to the log inside this
    // local.
    RecordDrawing(nullptr);
    return r;
  }
  // One preview is three polygons, so this count divided by three tells how often the preview was
  // drawn.
  static int Polygons(const std::vector<TDrawCall>& log) {
    return int(std::count_if(log.begin(), log.end(),
                             [](const TDrawCall& c) { return c.op == "DrawPolygon"; }));
  }
  // Keeps the order of drawing. Each refresh of the angles writes two texts, the turn and then the
  // tilt, so even indexes are turns and odd ones tilts.
  static std::vector<std::string> ArialTexts(const std::vector<TDrawCall>& log) {
    std::vector<std::string> out;
    for (const TDrawCall& c : log)
      if (c.op == "OutTextArial") out.push_back(c.text);
    return out;
  }

  ManualClock clock_;
};

TEST_F(ViewPanelTest, LayoutOnAnEightHundredBySixHundredScreen) {
  const TViewPanelLayout l = LayOutViewPanel(false);
  // (400 - 169) truncated to a multiple of 8.
  EXPECT_EQ(l.Window.X1, 224);
  EXPECT_EQ(l.Window.X2, 562);
  EXPECT_EQ(l.Origin, 175);
  EXPECT_EQ(l.Window.Y1, 175);
  EXPECT_EQ(l.Window.Y2, 377);
  EXPECT_EQ(l.GridX, 439);
  const TButtonRec& upLeft = l.Buttons[kViewButtonUpLeft];
  // The direction buttons form a grid of 40 pixel cells from GridX: the first column starts at 439
  // and the third at 439 + 80 = 519.
  EXPECT_EQ(std::vector<int>({upLeft.X1, upLeft.Y1, upLeft.X2, upLeft.Y2}),
            std::vector<int>({439, 215, 479, 255}));
  const TButtonRec& downRight = l.Buttons[kViewButtonDownRight];
  EXPECT_EQ(std::vector<int>({downRight.X1, downRight.Y1, downRight.X2, downRight.Y2}),
            std::vector<int>({519, 295, 559, 335}));
  const TButtonRec& esc = l.Buttons[kViewButtonEsc];
  EXPECT_EQ(std::vector<int>({esc.X1, esc.Y1, esc.X2, esc.Y2}),
            std::vector<int>({499, 335, 559, 375}));
  // No projection row: its buttons answer nothing.
  const TButtonRec& p1 = l.Buttons[kViewButtonFirstProjection];
  EXPECT_EQ(ViewPanelButtonAt(l, p1.X1, p1.Y1), 0);

  // With the row the panel starts 62 pixels higher; the grid stays.
  const TViewPanelLayout r = LayOutViewPanel(true);
  EXPECT_EQ(r.Window.Y1, 175 - 62);
  EXPECT_EQ(r.Window.Y2, 377);
  EXPECT_EQ(r.GridX, 439);
  // Four buttons (338 - 30) div 4 = 77 wide, 6 apart, 54 high.
  for (int k = 0; k < 4; ++k) {
    const TButtonRec& b = r.Buttons[size_t(kViewButtonFirstProjection + k)];
    EXPECT_EQ(int(b.X1), 224 + 6 + k * 83) << k;
    EXPECT_EQ(b.X2 - b.X1, 77) << k;
    EXPECT_EQ(int(b.Y1), 113 + 6) << k;
    EXPECT_EQ(b.Y2 - b.Y1, 54) << k;
    EXPECT_EQ(ViewPanelButtonAt(r, b.X1 + 1, b.Y1 + 1), kViewButtonFirstProjection + k);
  }
  // A shared edge belongs to the lower-numbered button.
  EXPECT_EQ(ViewPanelButtonAt(r, 479, 230), kViewButtonUpLeft);
  // X 479 is both the right edge of the up-left button and the left edge of the one beside it, so
  // 480 is the first column that belongs to the second button alone.
  EXPECT_EQ(ViewPanelButtonAt(r, 480, 230), kViewButtonUp);
  // This point is inside the window but left of the grid, which starts at 439, and below the row;
  // 0 means no button.
  EXPECT_EQ(ViewPanelButtonAt(r, 300, 300), 0);
}

TEST_F(ViewPanelTest, ButtonActionsAndLimits) {
  // One press from given angles. The wanted angles are those after the limits, while the flag is
  // what ApplyViewPanelButton itself reports. From a turn of 88, a press to the right gives 93,
  // which is held at 89.99.
  struct Case {
    int button;
    float turn, tilt;  // before
    float wantTurn, wantTilt;
    bool changes;
  } cases[] = {
      {kViewButtonUpLeft, 0, 0, -5, 5, true},
      {kViewButtonUp, 0, 0, 0, 5, true},
      {kViewButtonUpRight, 0, 0, 5, 5, true},
      {kViewButtonLeft, 10, 10, 5, 10, true},
      {kViewButtonRight, 10, 10, 15, 10, true},
      {kViewButtonDownLeft, 10, 10, 5, 5, true},
      {kViewButtonDown, 0, 0, 0, 0, true},  // the limit brings it back
      {kViewButtonDownRight, 10, 10, 15, 5, true},
      {kViewButtonRight, 88, 0, 89.99f, 0, true},
      {kViewButtonLeft, -87.5f, 0, -89.99f, 0, true},
      {kViewButtonUp, 0, 87, 0, 89.99f, true},
      // Limits round first: 12.4 + 5 is 17.
      {kViewButtonRight, 12.4f, 3.6f, 17, 4, true},
      {kViewButtonCentre, 12.4f, 3.6f, 12.4f, 3.6f, false},
      {kViewButtonOk, 1, 2, 1, 2, false},
  };
  for (const Case& c : cases) {
    float turn = c.turn, tilt = c.tilt;
    int16_t projection = 1;
    uint8_t mode = 0, exit = 0;
    const bool changed = ApplyViewPanelButton(c.button, turn, tilt, projection, mode, exit);
    EXPECT_EQ(changed, c.changes) << c.button;
    // The limits also round to whole degrees, so they are applied just after a change. That is why
    // the centre button leaves 12.4 and 3.6 as they are.
    if (changed) LimitViewAngles(turn, tilt);
    EXPECT_FLOAT_EQ(turn, c.wantTurn) << c.button << " from " << c.turn;
    EXPECT_FLOAT_EQ(tilt, c.wantTilt) << c.button << " from " << c.tilt;
  }
  float turn = 0, tilt = 0;
  int16_t projection = 1;
  uint8_t mode = 0, exit = 0;
  std::vector<int> modes;
  for (int i = 0; i < 5; ++i) {
    ApplyViewPanelButton(kViewButtonCentre, turn, tilt, projection, mode, exit);
    modes.push_back(mode);
  }
  // The mode runs from 0 to 3 and then wraps, so the fourth press gives 0 and the fifth 1 again.
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 0, 1}));
  ApplyViewPanelButton(kViewButtonFirstProjection + 2, turn, tilt, projection, mode, exit);
  // Projections count from 1 while the button offset counts from 0, so offset 2 selects projection
  // 3.
  EXPECT_EQ(projection, 3);
  EXPECT_EQ(exit, 0);
  ApplyViewPanelButton(kViewButtonEsc, turn, tilt, projection, mode, exit);
  EXPECT_EQ(exit, kViewPanelCancel);
  ApplyViewPanelButton(kViewButtonOk, turn, tilt, projection, mode, exit);
  EXPECT_EQ(exit, kViewPanelOk);

  EXPECT_EQ(PositionModeColour(0), 260);
  EXPECT_EQ(PositionModeColour(1), 274);
  EXPECT_EQ(PositionModeColour(2), 3);
  EXPECT_EQ(PositionModeColour(3), 12);
}

TEST_F(ViewPanelTest, PreviewProjection) {
  // A model point, the two angles and the expected pixel. The turn is about (50, 40): at 90
  // degrees the offset (50, 0) of the point (100, 40) becomes (0, -50), giving (50, -10) and,
  // after the shift, pixel (102, 62).
  struct Case {
    int x, y, z;
    float turn, tilt;
    int px, py;
  } cases[] = {
      // Straight on: x moves right by 52, y down by 28 - 100.
      {0, 0, 0, 0, 0, 52, 72},
      {100, 80, 28, 0, 0, 152, 152},
      // The turn centre stays.
      {50, 40, 28, 45, 30, 102, 96},
      // Turned by 90: (100, 40) goes to (50, -10).
      {100, 40, 0, 90, 0, 102, 62},
      {100, 40, 0, -90, 0, 102, 162},
      // Tilted all the way: only the height counts.
      {0, 80, 28, 0, 90, 52, 72},
  };
  for (const Case& c : cases) {
    int32_t px = 0, py = 0;
    ProjectPreviewPoint(c.x, c.y, c.z, c.turn, c.tilt, px, py);
    EXPECT_EQ(px, c.px) << c.x << "," << c.y << "," << c.z << " turn " << c.turn;
    EXPECT_EQ(py, c.py) << c.x << "," << c.y << "," << c.z << " tilt " << c.tilt;
  }
}

TEST_F(ViewPanelTest, PreviewDrawsTopBackAndTheVisibleSide) {
  const TViewPanelLayout l = LayOutViewPanel(false);
  for (float turn : {0.0f, 20.0f, -20.0f}) {
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    DrawViewPreview(l, turn, 30);
    RecordDrawing(nullptr);
    std::vector<int> colours;
    for (const TDrawCall& c : log)
      if (c.op == "DrawPolygon") colours.push_back(c.colour);
    // The three turns cover straight on, right and left, and each must give the same three colours
    // in the same order.
    EXPECT_EQ(colours, (std::vector<int>{7, 3, 8})) << turn;
    const auto port = std::find_if(log.begin(), log.end(),
                                   [](const TDrawCall& c) { return c.op == "SetViewPort"; });
    // An assertion that stops the test, because the iterator is dereferenced next.
    ASSERT_NE(port, log.end());
    // The preview is clipped 4 pixels inside the window on the left, top and bottom (224 + 4, 175
    // + 4, 377 - 4), and ends 3 pixels before the grid at 439.
    EXPECT_EQ(port->args, (std::vector<int32_t>{228, 179, 436, 373}));
  }
}

TEST_F(ViewPanelTest, ArrowsChangeTheAnglesAndTheRightButtonEnds) {
  Framebuffer().Fill(Pixel(0x00336699));
  // The copy has to be taken before the run, as it is what the restored screen is compared with at
  // the end.
  const std::vector<Pixel> before = Framebuffer().pixels;
  CursorMode = 0;
  const Result r = Run(0, 0, 0, 0, {kViewButtonUpLeft, kViewButtonUpLeft});
  EXPECT_FLOAT_EQ(r.turn, -10);
  EXPECT_FLOAT_EQ(r.tilt, 10);
  EXPECT_EQ(r.exit, kViewPanelCancel);
  // Drawn once at the start and again after each change.
  EXPECT_EQ(Polygons(r.log), 3 * 3);
  const std::vector<std::string> texts = ArialTexts(r.log);
  // Two texts for each of three drawings. The test stops here on a different count, since the
  // indexes below would run past the end.
  ASSERT_EQ(texts.size(), 6u);
  // The last pair shows the final angles. Numbers are padded to six characters with one decimal,
  // so -10 has one leading blank and 10 has two.
  EXPECT_EQ(texts[4], std::string(" -10.0") + char(248));
  EXPECT_EQ(texts[5], std::string("  10.0") + char(248));
  // The cursor mode comes back and the screen under the panel too.
  EXPECT_EQ(CursorMode, 0);
  EXPECT_TRUE(Framebuffer().pixels == before);
}

TEST_F(ViewPanelTest, AnArrowAgainstTheLimitRedrawsNothing) {
  // The press takes the tilt to -5 and the limit brings it back to 0. ApplyViewPanelButton still
  // reports a change for this, so the panel has to compare the angles after limiting to know that
  // nothing needs drawing.
  const Result r = Run(20, 0, 0, 0, {kViewButtonDown});
  EXPECT_FLOAT_EQ(r.turn, 20);
  EXPECT_FLOAT_EQ(r.tilt, 0);
  EXPECT_EQ(Polygons(r.log), 3);  // only the first preview
  EXPECT_EQ(ArialTexts(r.log).size(), 2u);
}

TEST_F(ViewPanelTest, TheTurnLimitShowsAsNinety) {
  const Result r = Run(88, 0, 0, 0, {kViewButtonRight, kViewButtonRight, kViewButtonOk});
  EXPECT_FLOAT_EQ(r.turn, 89.99f);
  EXPECT_EQ(r.exit, kViewPanelOk);
  const std::vector<std::string> texts = ArialTexts(r.log);
  // The start, then one change; the second press is held back by the limit.
  ASSERT_EQ(texts.size(), 4u);
  // The stored turn is 89.99, which one decimal rounds to 90.0. The second press reaches 94.99 and
  // is held at 89.99 again, so it adds no texts.
  EXPECT_EQ(texts[2], std::string("  90.0") + char(248));
}

TEST_F(ViewPanelTest, CentreButtonCyclesAndProjectionRowChooses) {
  const Result r = Run(5, 5, 2, 0,
                       {kViewButtonCentre, kViewButtonCentre, kViewButtonCentre,
                        kViewButtonCentre, kViewButtonCentre, kViewButtonFirstProjection + 3,
                        kViewButtonEsc});
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.projection, 4);
  EXPECT_EQ(r.exit, kViewPanelCancel);
  EXPECT_FLOAT_EQ(r.turn, 5);
  // The pictures of the row: four at the start, then the old and the new choice.
  std::vector<std::string> pictures;
  // Searching backwards from position 0 can match only at the start, so this picks the texts that
  // begin with "Proj".
  for (const TDrawCall& c : r.log)
    if (c.text.rfind("Proj", 0) == 0) pictures.push_back(c.text);
  EXPECT_EQ(pictures, (std::vector<std::string>{"ProjGitter", "ProjVektor", "ProjPunkt",
                                                "ProjFlaech", "ProjVektor", "ProjFlaech"}));

  // Without the row a click where it would be does nothing.
  const TViewPanelLayout withRow = LayOutViewPanel(true);
  const TButtonRec& b = withRow.Buttons[kViewButtonFirstProjection];
  // The script is built by hand because Run derives its layout from the projection, and with
  // projection 0 it would not aim at the row. The click lands at (235, 124), above the window's
  // top edge of 175.
  std::deque<Message> steps{zarn::testing::MoveTo(b.X1 + 5, b.Y1 + 5),
                            zarn::testing::LeftDown(b.X1 + 5, b.Y1 + 5),
                            zarn::testing::LeftUp(b.X1 + 5, b.Y1 + 5)};
  zarn::testing::UseScriptedInput(std::move(steps));
  float turn = 0, tilt = 0;
  int16_t projection = 0;
  uint8_t mode = 0, exit = 0;
  // Once the three messages are used up, the right clicks that follow end the panel as a cancel.
  RunViewAnglePanel(turn, tilt, projection, mode, exit);
  EXPECT_EQ(projection, 0);
  EXPECT_EQ(exit, kViewPanelCancel);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
