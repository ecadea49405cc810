/*
 * Runs a panel of two numeric spinners, and then picture windows, against a headless 800 by 600
 * framebuffer and checks geometry, drawing calls, pixels and results. The fixture rebuilds the
 * global pointer, wheel and view state for each test, because the panel code reads its input from
 * those globals. A panel test goes through a fixed order: set-up computes the rectangles and
 * leaves the window closed, drawing opens it, the run consumes the queued messages, and closing
 * gives the pixels back. The picture window tests compare the recorded drawing calls and then
 * search the framebuffer for the bitmap itself.
 */
#include "ui/spinner_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "support/paced_input.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;
using zarn::testing::Click;
using zarn::testing::UsePanelFeed;

// The records are packed: their fields are copied before they are compared.
void ExpectRect(const TButtonRec& b, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Comparing the four edges as one vector makes a failure print the whole rectangle, not just the
  // edge that differs.
  const std::vector<int> got = {b.X1, b.Y1, b.X2, b.Y2};
  EXPECT_EQ(got, (std::vector<int>{x1, y1, x2, y2}));
}
// Returns a copy because the gtest macros bind references, which a packed field cannot give. The
// tests read 0 as a closed window and anything else as an open one.
uint32_t BackgroundOf(const TWindowRec& w) { return w.Background; }

// The items are set afresh in SetUp, so a test may change their values freely. Item 0 starts at
// 1.3, off its 0.5 grid, so snapping shows in the result; item 1 is one step of 2 below its
// maximum of 12.
class SpinnerPanelTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    UseHeadlessBackend(800, 600);
    PumpMessages();
    SetClock(&clock_);
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    HideCursor();
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 599});
    ViewType = 254;
    ViewInterrupt = 0;
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    WheelDelta = 0;
    ClearKeyQueue();
    Framebuffer().Fill(0x00808080);
    items_[0].Value = 1.3f;
    items_[0].Min = -5;
    items_[0].Max = 5;
    items_[0].Step = 0.5f;
    items_[0].Decimals = 1;
    items_[0].Caption = "First";
    items_[1].Value = 10;
    items_[1].Min = 0;
    items_[1].Max = 12;
    items_[1].Step = 2;
    items_[1].Caption = "Second";
  }
  // Tests hand RecordDrawing a log on their own stack and SetClock points at a member of this
  // fixture, so both are detached here before those objects die, even when a test stops early.
  void TearDown() override {
    RecordDrawing(nullptr);
    UseHeadlessBackend(800, 600);
    SetClock(nullptr);
    TempProgramFolder::TearDown();
  }

  // Panel at text columns 60 to 70, row 5: the window (480, 80)-(736, 208),
  // the arrows from x 564 to 592 and 704 to 732, item 0's on text row 8
  // (pixels 124 to 148), item 1's on row 11.
  void SetUpPanel() { SetUpSpinnerPanel(60, 70, 5, "Panel", window_, items_); }

  // Draws the panel and runs it once with the given clicks; the window is
  // closed again.
  uint8_t Run(std::deque<Message> feed) {
    // A run ends while its click is still held; the next starts released.
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    // (721, 95) is the middle of the panel's Cancel icon, x 710 to 732 and y 84 to 106. The count
    // of rescues must stay 0, otherwise the result did not come from the given clicks.
    zarn::testing::PanelFeed* input = UsePanelFeed(std::move(feed), {{721, 95}});
    DrawSpinnerPanelWindow(items_, window_, "Panel");
    uint8_t result = 99;
    RunSpinnerPanel(items_, result);
    CloseWindow(window_);
    EXPECT_EQ(input->rescues, 0);
    return result;
  }

  // Handed to the platform by address in SetUp, so it has to outlive each use of the clock in a
  // test.
  ManualClock clock_;
  std::array<TSpinnerItemRec, 2> items_;
  TWindowRec window_;
};

// Set-up has to work out the whole layout without a lasting mark on the screen, so the framebuffer
// is compared with a full copy taken before. Both Changed flags start at 1 to make their clearing
// visible.
TEST_F(SpinnerPanelTest, SetUpLaysOutTheSpinnersAndLeavesTheScreen) {
  const std::vector<Pixel> before = Framebuffer().pixels;
  items_[0].Changed = 1;
  items_[1].Changed = 1;
  SetUpPanel();
  EXPECT_EQ(int(window_.X1), 480);
  EXPECT_EQ(int(window_.X2), 736);
  EXPECT_EQ(int(window_.Y1), 80);
  EXPECT_EQ(int(window_.Y2), 208);
  // (208 - 80) / 16 + 1 = 9 text rows.
  EXPECT_EQ(int(window_.Rows), 9);
  EXPECT_EQ(BackgroundOf(window_), 0u);  // closed again
  EXPECT_EQ(Framebuffer().pixels, before);

  // x0 = min(799 - 176, 8 * 71, 736 - 176) = 560: the spinners stay inside.
  const TSpinnerRec& first = items_[0].Spinner;
  // With x0 = 560 the minus arrow starts at x0 + 4 and the plus arrow at x0 + 144, both 28 wide;
  // the value box fills the gap between them, 593 to 703. The top edge is 16 * 8 - 4 = 124 for
  // text row 8.
  ExpectRect(first.MinusButton, 564, 124, 592, 148);
  ExpectRect(first.PlusButton, 704, 124, 732, 148);
  ExpectRect(first.ValueBox, 593, 124, 703, 148);
  // The icons hang on the window's right edge: 736 - 26 = 710 for Cancel and 736 - 48 = 688 for
  // OK.
  ExpectRect(first.CancelButton, 710, 84, 732, 106);
  ExpectRect(first.OkButton, 688, 84, 710, 106);
  EXPECT_EQ(int(first.TextColumn), 76);
  EXPECT_EQ(int(first.TextRow), 8);
  EXPECT_EQ(first.Value, 1.3f);
  EXPECT_EQ(first.Step, 0.5f);
  EXPECT_EQ(first.Decimals, 1);
  EXPECT_EQ(int(first.RepeatInterval), 5);
  EXPECT_TRUE(first.Text.empty());
  // Three text rows below the first spinner, 124 + 48 = 172, at the same x.
  ExpectRect(items_[1].Spinner.MinusButton, 564, 172, 592, 196);
  EXPECT_EQ(int(items_[1].Spinner.TextRow), 11);
  EXPECT_EQ(items_[0].Changed, 0);
  EXPECT_EQ(items_[1].Changed, 0);
}

TEST_F(SpinnerPanelTest, WindowShowsCaptionsAndTheIconsOfTheFirstSpinner) {
  SetUpPanel();
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawSpinnerPanelWindow(items_, window_, "Panel");
  RecordDrawing(nullptr);
  EXPECT_NE(BackgroundOf(window_), 0u);
  std::vector<std::string> captions;
  std::vector<std::string> pictures;
  for (const TDrawCall& c : log) {
    if (c.op == "OutTextArial" && c.args[0] == 564) {
      captions.push_back(c.text);
      // A caption starts 10 pixels above its spinner's arrows: 124 - 10 = 114 and 172 - 10 = 162.
      EXPECT_EQ(c.args[1], c.text == "First" ? 114 : 162);
    }
    if (c.op == "DrawBitmapResource") pictures.push_back(c.text);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"First", "Second"}));
  // Two spinners but one pair of icons: Cancel and OK belong to the panel as a whole, while each
  // spinner has its own plus arrow.
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "Abbruch"), 1);
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "OK"), 1);
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "StepPlus"), 2);
  // The inside of the value box is white.
  EXPECT_EQ(Framebuffer().At(650, 146) & kPixelMask, 0x00FFFFFFu);
  CloseWindow(window_);
}

// The click steps 10 by 2 to 12, exactly the maximum. The run ends with that one change, and
// Changed tells the caller which item it was.
TEST_F(SpinnerPanelTest, AChangedValueReturnsAtOnce) {
  SetUpPanel();
  std::deque<Message> feed;
  Click(feed, 726, 185);  // plus of the second spinner
  EXPECT_EQ(Run(std::move(feed)), kPanelValueChanged);
  EXPECT_EQ(items_[1].Value, 12.0f);
  EXPECT_EQ(items_[1].Changed, 1);
  EXPECT_EQ(items_[0].Value, 1.3f);
  EXPECT_EQ(items_[0].Changed, 0);
}

TEST_F(SpinnerPanelTest, TheWheelMovesTheFirstSpinnerServed) {
  SetUpPanel();
  // The turn is already pending when the run begins, so the empty feed is enough. Run resets the
  // button state but leaves WheelDelta alone.
  WheelDelta = 120;
  EXPECT_EQ(Run({}), kPanelValueChanged);
  EXPECT_FLOAT_EQ(items_[0].Value, 2.0f);  // 1.5 on the step grid, plus one step
}

TEST_F(SpinnerPanelTest, PanelIconsEndIt) {
  SetUpPanel();
  std::deque<Message> ok;
  // (699, 95) is the middle of the OK icon, x 688 to 710.
  Click(ok, 699, 95);
  EXPECT_EQ(Run(std::move(ok)), kPanelAccepted);
  std::deque<Message> cancel;
  Click(cancel, 721, 95);
  EXPECT_EQ(Run(std::move(cancel)), kPanelCancelled);
  EXPECT_EQ(items_[0].Value, 1.3f);
  EXPECT_EQ(items_[1].Value, 10.0f);
}

TEST_F(SpinnerPanelTest, ASpinnersOwnAcceptDoesNotEndThePanel) {
  std::span<TSpinnerItemRec> one(items_.data(), 1);
  SetUpSpinnerPanel(60, 70, 5, "One", window_, one);
  std::deque<Message> feed;
  Click(feed, 520, 150);  // in the window beside every button: the spinner accepts
  feed.push_back(zarn::testing::Mouse(kMsgLeftDown, 699, 95, kKeyStateLeft));  // the panel's OK
  auto* input = UsePanelFeed(std::move(feed), {{721, 95}});
  DrawSpinnerPanelWindow(one, window_, "One");
  uint8_t result = 99;
  RunSpinnerPanel(one, result);
  CloseWindow(window_);
  EXPECT_EQ(result, kPanelAccepted);
  // An emptied feed proves that the first click did not end the panel: the press on OK had to be
  // fetched as well.
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
}

TEST_F(SpinnerPanelTest, LeftAndMiddleTogetherCancel) {
  SetUpPanel();
  DrawSpinnerPanelWindow(items_, window_, "Panel");
  // Nothing arrives before the first step looks at the buttons.
  UsePanelFeed({}, {{721, 95}});
  // Set by hand instead of through Run, which would clear the flags. 17 is 1 for the left button
  // plus 16 for the middle one. The pointer at (600, 150) is two pixels below the first spinner's
  // value box, on no button, so the cancel comes from the pair of buttons.
  MouseKeyFlags = 17;
  MouseButtonState = 3;
  MouseX = 600;
  MouseY = 150;
  uint8_t result = 99;
  RunSpinnerPanel(items_, result);
  CloseWindow(window_);
  EXPECT_EQ(result, kPanelCancelled);
}

// An empty span returns a cancel at once, with no window drawn and no input queued.
TEST_F(SpinnerPanelTest, APanelWithoutSpinnersCanOnlyBeLeft) {
  uint8_t result = 99;
  RunSpinnerPanel({}, result);
  EXPECT_EQ(result, kPanelCancelled);
}

TEST_F(SpinnerPanelTest, PictureWindowFramesThePicture) {
  struct Case {
    std::string top, bottom;
    int16_t height;
  };
  // The height is what the window adds to the picture's 50 pixels: 14 above and 14 below, plus 16
  // for each text that is not empty.
  const Case cases[] = {{"", "", 28}, {"Top", "", 44}, {"", "Bottom", 44}, {"Top", "Bottom", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top + "/" + c.bottom);
    const std::vector<Pixel> before = Framebuffer().pixels;
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    TWindowRec w;
    OpenPictureWindow(100, 120, "NoSuchPicture", 80, 50, c.top, c.bottom, w);
    RecordDrawing(nullptr);
    EXPECT_EQ(int(w.X2 - w.X1), 80 + 28);
    EXPECT_EQ(int(w.Y2 - w.Y1), 50 + c.height);
    const int32_t tt = c.top.empty() ? 0 : 16;
    bool picture = false;
    std::vector<std::vector<int32_t>> texts;
    for (const TDrawCall& t : log) {
      if (t.op == "DrawBitmapResource" && t.text == "NoSuchPicture") {
        picture = true;
        // The picture sits 14 pixels inside the corner (100, 120); a text above pushes it down by
        // another 16.
        EXPECT_EQ(t.args[0], 114);
        EXPECT_EQ(t.args[1], 134 + tt);
        EXPECT_EQ(t.args[2], 80);
        EXPECT_EQ(t.args[3], 50);
      }
      if (t.op == "OutTextArialSized") {
        texts.push_back({t.args[0], t.args[1], t.args[2], t.args[3], t.colour});
        EXPECT_EQ(t.text, t.args[1] == 134 ? c.top : c.bottom);
      }
    }
    EXPECT_TRUE(picture);
    std::vector<std::vector<int32_t>> expected;
    // 154 is the middle of the picture, 114 + 80 / 2. An empty text must not produce a drawing
    // call at all, which the comparison of the whole list checks.
    if (!c.top.empty()) expected.push_back({154, 134, 7, 16, 1});
    if (!c.bottom.empty()) expected.push_back({154, w.Y2 - 24, 7, 16, 1});
    EXPECT_EQ(texts, expected);
    // The frame in the panel colour of style 5, the inside in that of style 6.
    EXPECT_EQ(Framebuffer().At(104, 150) & kPixelMask, RgbToPixel(UiColour[14]) & kPixelMask);
    // x 112 lies in the strip between the frame and the picture, which begins at 114.
    EXPECT_EQ(Framebuffer().At(112, 150) & kPixelMask, RgbToPixel(UiColour[13]) & kPixelMask);
    // The texts are placed by their middle, so the canvas must be back at left alignment for
    // whatever draws next.
    EXPECT_EQ(CurrentCanvas().alignH, AlignH::Left);
    CloseWindow(w);
    EXPECT_EQ(Framebuffer().pixels, before);
  }
}

// Where the named picture stands whole inside the rectangle, pixel for
// pixel; (-1, -1) when it does not.
Point FindPicture(const std::string& name, int x1, int y1, int x2, int y2) {
  // A leading underscore selects the first argument of the lookup and is cut off: "_GRAFINVERS" is
  // looked up as "GRAFINVERS" with own set.
  const bool own = name[0] == '_';
  const Surface* p = FindNamedBitmap(own, own ? name.substr(1) : name);
  if (p == nullptr) return {-1, -1};
  // The corners are inclusive, hence the - 1. A picture larger than the rectangle gives no
  // position to try and ends in (-1, -1).
  for (int y = y1; y + p->height - 1 <= y2; ++y)
    for (int x = x1; x + p->width - 1 <= x2; ++x) {
      // `same` also stands in the loop conditions, so a position is given up at its first
      // differing pixel.
      bool same = true;
      for (int py = 0; same && py < p->height; ++py)
        for (int px = 0; same && px < p->width; ++px)
          same = (Framebuffer().At(x + px, y + py) & kPixelMask) == (p->At(px, py) & kPixelMask);
      if (same) return {x, y};
    }
  return {-1, -1};
}

// A picture window shows its picture whole, with its text above and below
// it; without texts the picture alone. Closing gives the screen back.
TEST_F(SpinnerPanelTest, APictureWindowShowsItsPictureAndTexts) {
  LoadBitmapStore(ZARN_SHIPPED);
  LastPaletteIndex = 245;
  BuildBasePalette();  // the texts are blue, palette entry 1
  Framebuffer().Fill(RgbToPixel(MakeRgb(225, 225, 255)));
  const std::vector<Pixel> before = Framebuffer().pixels;
  TWindowRec w;
  OpenPictureWindow(20, 20, "ReliefFarben", 50, 40, "Relief", "Ramp", w);
  const Point at = FindPicture("ReliefFarben", w.X1, w.Y1, w.X2, w.Y2);
  // Stops the test here, since the rows searched below are counted from at.y.
  ASSERT_GE(at.x, 0);
  // Counts blue pixels in the rows y1 to y2, leaving out 4 pixels at each side. Pure blue (0, 0,
  // 255) counts; the light (225, 225, 255) does not, because its red and green are above 100.
  auto inked = [&](int y1, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = w.X1 + 4; x <= w.X2 - 4; ++x)
      {
        // Blue text on the window's light face.
        const Pixel p = Framebuffer().At(x, y);
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        n += b > 120 && r < 100 && g < 100 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(inked(w.Y1 + 2, at.y - 1), 20) << "the text above";
  // The picture is 40 high, so at.y + 40 is the first row under it.
  EXPECT_GT(inked(at.y + 40, w.Y2 - 2), 20) << "the text below";
  TWindowRec plain;
  OpenPictureWindow(20, 180, "_GRAFINVERS", 16, 16, "", "", plain);
  EXPECT_GE(FindPicture("_GRAFINVERS", plain.X1, plain.Y1, plain.X2, plain.Y2).x, 0);
  // Closed in the reverse order of opening, after which the screen must equal the copy taken
  // before both.
  CloseWindow(plain);
  CloseWindow(w);
  EXPECT_EQ(Framebuffer().pixels, before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
