/*
 * Draws buttons, the top bar, the graphics panel and the scroll bar into an in-memory framebuffer
 * and checks them in two ways. Pixels read back from the framebuffer show what reached the screen,
 * and a recorded log of drawing calls shows which pictures and captions were asked for and where.
 * The button records and mode variables are globals shared with the drawing code, so the fixture
 * resets them before a test runs. Tests of the top bar choose a set, draw the bar to fill the
 * records, and then examine those records. The panel tests replace the input backend with a script
 * and put the headless one back afterwards.
 */
#include "ui/buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/backends.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/own_windows.h"
#include "support/paced_input.h"
#include "ui/status_line.h"
#include "ui/ui_colours.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Pixel;

constexpr int32_t kW = 800, kH = 600;
// Column 799. The slots of the top bar are counted leftwards from here.
constexpr int16_t kLast = kW - 1;
// Pixels that still hold this value after a drawing call count as untouched.
constexpr Pixel kBackdrop = 0x00336699;

Pixel Px(uint32_t rgb) { return platform::RgbToPixel(rgb); }
Pixel Px(uint8_t r, uint8_t g, uint8_t b) { return platform::RgbToPixel(platform::MakeRgb(r, g, b)); }

void RegisterPicture(const std::string& name, int32_t w, int32_t h, Pixel fill) {
  RegisterNamedBitmap(false, name, platform::Surface(w, h, fill));
}

// State 1 marks the button as shown; the top bar gives hidden buttons State 0.
TButtonRec Button(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TButtonRec b;
  b.State = 1;
  b.X1 = x1;
  b.Y1 = y1;
  b.X2 = x2;
  b.Y2 = y2;
  return b;
}

// The matches are copied in drawing order, so they stay valid when the log is cleared for another
// step.
std::vector<TDrawCall> CallsNamed(const std::vector<TDrawCall>& log, const std::string& op) {
  std::vector<TDrawCall> out;
  for (const TDrawCall& c : log) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

class ButtonsTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    // The layer button's caption comes from text 1511.
    std::string texts;
    // Records have a fixed width: the text is padded to kTextWidth and followed by CR LF, so
    // record n starts at n * (kTextWidth + 2). The empty ones are needed to bring 1511 to its
    // place.
    for (int n = 0; n < 1600; ++n) {
      std::string rec = n == 1511 ? "Layer:" : "";
      rec.resize(kTextWidth, ' ');
      texts += rec + "\r\n";
    }
    WriteFile(kTextFileName, texts);
    OpenTextFile();
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
    SetTextJustify(0, 2);
    HideCursor();
    CursorMode = kCursorArrow;
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    ViewInterrupt = 0;
    ModuleMode = 0;
    TopBarSet = 1;
    CurrentLayer = 0;
    std::fill(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), 0);
    // The records are globals, and rectangles left by an earlier test would otherwise still be
    // there for tests that draw or hit-test them.
    for (TButtonRec& b : TopRowButtons) b = TButtonRec{};
    for (TButtonRec& b : TopIconButtons) b = TButtonRec{};
    Framebuffer().Fill(kBackdrop);
  }
  void TearDown() override {
    // The log is a local of the test body and no longer exists here, so a recording that is still
    // running must end before anything else draws.
    RecordDrawing(nullptr);
    platform::UseHeadlessBackend(kW, kH);
    CloseTextFile();
    ClearKeyQueue();
    PendingErrorCode = 0;
    TempProgramFolder::TearDown();
  }
};

// --- The general button -------------------------------------------------------------

TEST_F(ButtonsTest, EmptyRectangleDrawsNothing) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // Zero width in one record and zero height in the other: either alone is enough to suppress the
  // drawing. The log must stay empty too, so not even a fill style may be set.
  TButtonRec flat = Button(100, 100, 100, 130);
  DrawIconButton("OK", "X", flat, 260, 274, false);
  TButtonRec low = Button(100, 100, 150, 100);
  DrawButton("OK", low, 260, 274, false);
  DrawIconOnlyButton("X", flat, 260, false);
  DrawColourButton("X", low, 0xFF, false);
  RecordDrawing(nullptr);
  EXPECT_TRUE(log.empty());
  for (Pixel p : Framebuffer().pixels) ASSERT_EQ(p, kBackdrop);
}

TEST_F(ButtonsTest, FaceAndFrame) {
  TButtonRec b = Button(100, 100, 160, 130);
  DrawButton("", b, 260, 274, false);
  // The copy ends one pixel short: X2 and Y2 themselves stay untouched.
  EXPECT_EQ(Framebuffer().At(130, 115), Px(SurfaceColour()));
  // With X2 = 160 and Y2 = 130 the last painted pixel is (159, 129), and the backdrop begins again
  // at (160, 130).
  EXPECT_EQ(Framebuffer().At(159, 129), 0u);          // raised: black corner
  EXPECT_EQ(Framebuffer().At(101, 101), 0xFFFFFFu);   // raised: white edge
  EXPECT_EQ(Framebuffer().At(160, 130), kBackdrop);
  DrawButton("", b, 261, 274, true);
  EXPECT_EQ(Framebuffer().At(130, 115), 0xFFFFFFu);   // fill number 261
  EXPECT_EQ(Framebuffer().At(100, 100), Px(ShadowColour()));  // sunken
  EXPECT_EQ(Framebuffer().At(159, 129), Px(LightColour()));
}

TEST_F(ButtonsTest, BuiltInIconIsCentredWithoutText) {
  // Code 4 selects the picture by this name, so the registered square stands in for the real icon
  // and its edges can be found by colour.
  RegisterPicture("MarkLinks", 16, 16, 0x00FF0000);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  TButtonRec b = Button(100, 100, 141, 131);  // copy to (140, 130): centre (120, 115)
  DrawIconButton(std::string(1, '\x04'), "", b, 260, 274, false);
  RecordDrawing(nullptr);
  const auto icons = CallsNamed(log, "DrawBitmapResource");
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].text, "MarkLinks");
  // An icon without text starts at centre - 14 + 6, here 112, and at 115 - 8 = 107. Being 16
  // pixels wide and high, it covers 112 to 127 and 107 to 122, which the pixel checks below probe
  // on both sides.
  EXPECT_EQ(icons[0].args[0], 120 - 14 + 6);
  EXPECT_EQ(icons[0].args[1], 115 - 8);
  EXPECT_EQ(Framebuffer().At(112, 107), 0x00FF0000u);
  EXPECT_EQ(Framebuffer().At(127, 122), 0x00FF0000u);
  EXPECT_NE(Framebuffer().At(111, 107), 0x00FF0000u);
  EXPECT_NE(Framebuffer().At(128, 107), 0x00FF0000u);
  const auto texts = CallsNamed(log, "OutTextTahomaBold");
  ASSERT_EQ(texts.size(), 1u);
  // The code character is replaced by a space once its icon is found, but the text call is still
  // made.
  EXPECT_EQ(texts[0].text, " ");
  EXPECT_TRUE(CallsNamed(log, "DrawBitmapResource").size() == 1u);  // no F2 mark for code 4
  // The record is left as it was.
  EXPECT_EQ(+b.X1, 100);
  EXPECT_EQ(+b.X2, 141);
}

TEST_F(ButtonsTest, IconAtTheLeftShiftsTheCaption) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  TButtonRec b = Button(100, 100, 181, 131);  // centre (140, 115)
  DrawIconButton("OK", "X", b, 260, 274, false);
  RecordDrawing(nullptr);
  const auto icons = CallsNamed(log, "DrawBitmapResource");
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].text, "X");
  // With a caption the icon keeps to the left edge: x is 100 + 6 and y is 115 - 8. The other
  // values are its size and the plain copy operation.
  EXPECT_EQ(icons[0].args, (std::vector<int32_t>{106, 107, 16, 16, int32_t(platform::kRop3SrcCopy)}));
  const auto texts = CallsNamed(log, "OutTextTahomaBold");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "OK");
  // The caption is centred 12 pixels right of the button's centre to make room for the icon, 140 +
  // 12, and placed at 115 - 4 vertically.
  EXPECT_EQ(texts[0].args, (std::vector<int32_t>{152, 111}));
  EXPECT_EQ(+texts[0].colour, 274);
  // The alignment is left/top again afterwards.
  EXPECT_EQ(CurrentCanvas().alignH, platform::AlignH::Left);
  EXPECT_EQ(CurrentCanvas().alignV, platform::AlignV::Top);
  // Centred text: the caption's ink lies on both sides of x = 152.
  bool left = false, right = false;
  for (int32_t y = 100; y < 130; ++y) {
    for (int32_t x = 123; x < 180; ++x) {
      if (Framebuffer().At(x, y) == 0) (x < 152 ? left : right) = true;
    }
  }
  EXPECT_TRUE(left && right);

  // Without a caption only the frame is drawn, even with an icon name.
  log.clear();
  RecordDrawing(&log);
  DrawIconButton("", "X", b, 260, 274, false);
  RecordDrawing(nullptr);
  EXPECT_TRUE(CallsNamed(log, "DrawBitmapResource").empty());
  EXPECT_TRUE(CallsNamed(log, "OutTextTahomaBold").empty());
}

// A caption of one control character can stand for a picture. Code 5 has none and is written as it
// is; codes 7 and 16 share a picture, but only 7 carries the F2 mark. The module mode also
// decides: code 11 has the mark in mode 0 and not in mode 5, while code 13 has it in mode 1 and
// not in mode 0.
TEST_F(ButtonsTest, CaptionCodesAndTheirMarks) {
  struct Case {
    uint8_t code;
    int16_t moduleMode;
    const char* icon;  // nullptr: none
    bool f2;
  } cases[] = {
      {5, 0, nullptr, false},       {7, 0, "MarkSuch", true},      {16, 0, "MarkSuch", false},
      {11, 0, "GrafikZoomP", true}, {11, 5, "GrafikZoomP", false}, {12, 0, "GrafikZoomM", true},
      {13, 0, "GrafikNorm", false}, {13, 1, "GrafikNorm", true},   {14, 0, "GrafikNeu", false},
      {15, 0, "FRSpur", true},      {10, 0, "MarkStPkt", false},
  };
  for (const Case& c : cases) {
    ModuleMode = c.moduleMode;
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    TButtonRec b = Button(300, 26, 325, 51);  // a top-bar slot: copy (300, 26)-(324, 50)
    DrawIconButton(std::string(1, char(c.code)), "", b, 260, 274, false);
    RecordDrawing(nullptr);
    const auto bitmaps = CallsNamed(log, "DrawBitmapResource");
    std::vector<std::string> names;
    for (const TDrawCall& call : bitmaps) names.push_back(call.text);
    std::vector<std::string> expected;
    if (c.icon != nullptr) expected.push_back(c.icon);
    // The mark is drawn after the icon, which is why the position checks below can take it from
    // the back of the list.
    if (c.f2) expected.push_back("MarkF2");
    EXPECT_EQ(names, expected) << int(c.code) << " in mode " << c.moduleMode;
    const auto texts = CallsNamed(log, "OutTextTahomaBold");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.icon == nullptr ? std::string(1, char(c.code)) : " ");
    if (c.f2) {
      // The mark sits at the copy's X1 + 3, which a centred icon moved to cx - 14.
      const bool centred = c.code == 7;
      // The copy spans columns 300 to 324 with its centre at 312. For code 7 the mark is therefore
      // at 312 - 14 + 3 = 301, for the others at 303.
      EXPECT_EQ(bitmaps.back().args[0], (centred ? 312 - 14 : 300) + 3) << int(c.code);
      EXPECT_EQ(bitmaps.back().args[1], 43);
      EXPECT_EQ(bitmaps.back().args[2], 5);
    }
  }
}

TEST_F(ButtonsTest, IconOnlyAndColourButtons) {
  RegisterPicture("Plain", 16, 16, 0x0000FF00);
  TButtonRec b = Button(10, 10, 41, 41);  // shrunk to (10, 10)-(40, 40), centre 25
  DrawIconOnlyButton("Plain", b, 260, false);
  // A 16-pixel picture around centre 25 covers 17 to 32, so 16 still shows the face.
  EXPECT_EQ(Framebuffer().At(17, 17), 0x0000FF00u);
  EXPECT_EQ(Framebuffer().At(32, 32), 0x0000FF00u);
  EXPECT_EQ(Framebuffer().At(16, 16), Px(SurfaceColour()));
  EXPECT_EQ(Framebuffer().At(41, 41), kBackdrop);

  // Light grey acts as the transparent colour of the swatch: DrawColourButton puts the chosen
  // colour in its place. The one black pixel proves that the rest of the picture is kept.
  platform::Surface swatch(16, 16, Px(192, 192, 192));
  swatch.At(0, 0) = 0;
  RegisterNamedBitmap(false, "Swatch", swatch);
  TButtonRec c = Button(100, 10, 131, 41);
  DrawColourButton("Swatch", c, platform::MakeRgb(10, 200, 30), true);
  EXPECT_EQ(Framebuffer().At(107, 17), 0u);                 // the icon's own pixel
  // The picture starts at (107, 17), so this is its pixel (3, 3), which was light grey. The point
  // checked next lies outside the picture, on the face itself.
  EXPECT_EQ(Framebuffer().At(110, 20), Px(10, 200, 30));    // light grey became the fill
  EXPECT_EQ(Framebuffer().At(125, 35), Px(10, 200, 30));    // the face
  EXPECT_EQ(Framebuffer().At(100, 10), Px(ShadowColour())); // pressed: sunken
}

// --- The top bar -------------------------------------------------------------------------

// Slot n: last column - 25 n .. last column - 25 (n - 1).
int16_t SlotX1(int n) { return int16_t(kLast - 25 * n); }

void ExpectAt(const TButtonRec& b, int slot, const char* what) {
  // The unary plus passes a plain value, as EXPECT_EQ would otherwise bind a reference to the
  // record's field.
  EXPECT_EQ(+b.State, 1) << what;
  EXPECT_EQ(+b.X1, SlotX1(slot)) << what;
  // X2 equals the X1 of the slot to the right. Neighbours still do not overlap, because a button
  // is painted only up to X2 - 1.
  EXPECT_EQ(+b.X2, SlotX1(slot) + 25) << what;
  EXPECT_EQ(+b.Y1, 26) << what;
  EXPECT_EQ(+b.Y2, 51) << what;
}

TEST_F(ButtonsTest, TopBarSlotsOfTheDrawingMode) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawTopButtonBar();
  RecordDrawing(nullptr);
  const TButtonRec& layer = TopRowButtons[0];
  EXPECT_EQ(+layer.State, 1);
  // The layer button takes the width of three slots, 724 to 799, so the icons start with slot 4.
  EXPECT_EQ(+layer.X1, kLast - 75);
  EXPECT_EQ(+layer.X2, kLast);
  EXPECT_EQ(+TopRowButtons[1].State, 0);
  const std::pair<int, int> rows[] = {{2, 12}, {3, 13}, {4, 14}, {7, 16}, {5, 17}, {6, 18}};
  for (auto [row, slot] : rows) ExpectAt(TopRowButtons[row], slot, ("row " + std::to_string(row)).c_str());
  const std::pair<int, int> icons[] = {
      {kIconHelp, 4},    {kIconParameter, 5}, {kIconHint, 7},    {kIconSelect, 8},
      {kIconHand, 9},    {kIconAll, 10},      {kIconNew, 11},    {kIconExport, 20},
      {kIconPrint, 21},  {kIconSave, 22},     {kIconRedo, 23},   {kIconUndo, 24},
  };
  for (auto [icon, slot] : icons) ExpectAt(TopIconButtons[icon], slot, TopIconName(icon));
  // The gap of slot 6 is filled down to row 49.
  EXPECT_EQ(Framebuffer().At(SlotX1(6) + 10, 49), Px(UiColour[kTopBarGapColour]));
  EXPECT_EQ(Framebuffer().At(SlotX1(6) + 10, 50), kBackdrop);
  // The status line ends left of the leftmost button, undo in slot 24.
  EXPECT_EQ(StatusLineWidth, SlotX1(24) - 1);

  // F2 marks: the layer button, help, parameters, export, save, and rows 3, 4
  // (zoom), 7 (milling path) and 6 (selection search, whose icon is centred).
  std::set<int32_t> marks;
  for (const TDrawCall& c : CallsNamed(log, "DrawBitmapResource")) {
    if (c.text == "MarkF2") {
      EXPECT_EQ(c.args[1], 43);
      marks.insert(c.args[0]);
    }
  }
  // Slot 18 starts at 349 and its painted part ends at 373, so the centre is 361 and the mark is
  // expected at 361 - 14 + 3 = 350.
  const int32_t rowSixCentre = (SlotX1(18) + SlotX1(18) + 24) / 2;
  const std::set<int32_t> expected = {
      kLast - 75 + 3,   SlotX1(4) + 3,  SlotX1(5) + 3,      SlotX1(20) + 3, SlotX1(22) + 3,
      SlotX1(13) + 3,   SlotX1(14) + 3, SlotX1(16) + 3,     rowSixCentre - 14 + 3,
  };
  EXPECT_EQ(marks, expected);
  // Icon buttons are drawn with their pictures; the rows with their codes.
  std::set<std::string> pictures;
  for (const TDrawCall& c : CallsNamed(log, "DrawBitmapResource")) pictures.insert(c.text);
  for (int i = 0; i < kTopIconCount; ++i) EXPECT_TRUE(pictures.count(TopIconName(i))) << TopIconName(i);
  EXPECT_TRUE(pictures.count("FRSpur"));
  EXPECT_TRUE(pictures.count("GrafikZoomP"));
}

TEST_F(ButtonsTest, StatusTextLeavesEveryTopButtonAlone) {
  for (uint8_t set : {1, 2, 3}) {
    TopBarSet = set;
    Framebuffer().Fill(kBackdrop);
    for (TButtonRec& b : TopRowButtons) b = TButtonRec{};
    for (TButtonRec& b : TopIconButtons) b = TButtonRec{};
    DrawTopButtonBar();
    // This is a copy of the whole screen, taken before any status text, to compare the button
    // areas with afterwards.
    const platform::Surface bar = Framebuffer();
    StatusState = 0;
    // 200 wide letters do not fit left of the buttons in any of the three sets, so the text
    // reaches them unless it is cut off at StatusLineWidth.
    WriteStatusLine(1, std::string(200, 'W'), kStatusBlack, kStatusWhite);
    ShowStatusInfo("", "X 123.456  Y 789.012");
    std::vector<TButtonRec> shown;
    for (const TButtonRec& b : TopRowButtons)
      if (b.State == 1) shown.push_back(b);
    for (const TButtonRec& b : TopIconButtons)
      if (b.State == 1) shown.push_back(b);
    // Without a minimum the loop below would also pass when the bar showed no buttons at all.
    ASSERT_GE(shown.size(), 8u) << int(set);
    for (const TButtonRec& b : shown) {
      const int32_t x1 = b.X1, x2 = b.X2, y1 = b.Y1, y2 = b.Y2;
      EXPECT_LT(int32_t(StatusLineWidth), x1) << "set " << int(set) << " button at " << x1;
      // The upper bounds are left out because X2 and Y2 are not part of the painted button.
      for (int32_t y = y1; y < y2; ++y)
        for (int32_t x = x1; x < x2; ++x)
          ASSERT_EQ(Framebuffer().At(x, y), bar.At(x, y))
              << "set " << int(set) << " button at " << x1 << ", pixel " << x << "," << y;
    }
    // The text did reach the status line.
    EXPECT_NE(Framebuffer().pixels, bar.pixels) << int(set);
  }
}

TEST_F(ButtonsTest, ModuleSetHidesButtonsFromClicks) {
  TopBarSet = 2;
  DrawTopButtonBar();
  ExpectAt(TopIconButtons[kIconAll], 6, "all");
  ExpectAt(TopIconButtons[kIconNew], 7, "new");
  ExpectAt(TopRowButtons[2], 8, "row 2");
  ExpectAt(TopRowButtons[4], 10, "row 4");
  // The leftmost button is now row 4 in slot 10, starting at 799 - 250 = 549, so the status line
  // grows to 548.
  EXPECT_EQ(StatusLineWidth, SlotX1(10) - 1);
  for (int row : {5, 6, 7}) {
    // A button outside the set loses its State and is also collapsed to zero width at the last
    // column, so no rectangle from another set remains.
    EXPECT_EQ(+TopRowButtons[row].State, 0) << row;
    EXPECT_EQ(+TopRowButtons[row].X1, kLast) << row;
    EXPECT_EQ(+TopRowButtons[row].X2, kLast) << row;
  }
  for (int icon : {kIconHint, kIconSelect, kIconHand, kIconExport, kIconPrint, kIconSave,
                   kIconRedo, kIconUndo}) {
    EXPECT_EQ(+TopIconButtons[icon].State, 0) << TopIconName(icon);
    EXPECT_EQ(+TopIconButtons[icon].X1, kLast) << TopIconName(icon);
  }
  // A click at the right screen edge reaches only the layer button.
  int hits = 0;
  // State has to be tested along with the rectangle. The right edge counts as inside, as the layer
  // button shows, so a button collapsed onto column kLast could otherwise answer to the same
  // click.
  for (const TButtonRec& b : TopRowButtons) hits += b.State == 1 && ButtonContains(b, kLast, 40);
  for (const TButtonRec& b : TopIconButtons) hits += b.State == 1 && ButtonContains(b, kLast, 40);
  EXPECT_EQ(hits, 1);
  EXPECT_TRUE(ButtonContains(TopRowButtons[0], kLast, 40));
}

TEST_F(ButtonsTest, TextLineSet) {
  TopBarSet = 3;
  DrawTopButtonBar();
  ExpectAt(TopRowButtons[6], 11, "row 6");
  ExpectAt(TopIconButtons[kIconRedo], 12, "redo");
  ExpectAt(TopIconButtons[kIconUndo], 13, "undo");
  EXPECT_EQ(+TopRowButtons[5].State, 0);
  EXPECT_EQ(+TopRowButtons[7].State, 0);
  EXPECT_EQ(+TopIconButtons[kIconSave].State, 0);
  // Undo in slot 13 starts at 799 - 325 = 474, giving a width of 473.
  EXPECT_EQ(StatusLineWidth, SlotX1(13) - 1);

  // Another set number draws nothing and leaves the width alone.
  TopBarSet = 7;
  Framebuffer().Fill(kBackdrop);
  // An arbitrary value that differs from the widths of the three sets, so any write to it would
  // show.
  StatusLineWidth = 123;
  DrawTopButtonBar();
  EXPECT_EQ(StatusLineWidth, 123);
  for (Pixel p : Framebuffer().pixels) ASSERT_EQ(p, kBackdrop);
}

TEST_F(ButtonsTest, LayerButtonShowsTheLayerAndItsColour) {
  TopBarSet = 2;
  // The bar comes first because it gives the layer button its rectangle, which SetUp emptied. It
  // is drawn before recording starts, so the log holds just the two layer buttons.
  DrawTopButtonBar();
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  LayerRecordCounts[3] = 10;
  DrawLayerButton(3, false);
  DrawLayerButton(4, true);
  RecordDrawing(nullptr);
  const auto fills = CallsNamed(log, "SetFillStyle");
  ASSERT_EQ(fills.size(), 2u);
  // Layer 3 has records and gets its own colour with a contrasting caption. Layer 4, whose count
  // is still 0 from SetUp and which is drawn with the flag set, gets fill 15 and caption colour 7.
  EXPECT_EQ(fills[0].args, (std::vector<int32_t>{1, LayerColour(3)}));
  EXPECT_EQ(fills[1].args, (std::vector<int32_t>{1, 15}));
  const auto texts = CallsNamed(log, "OutTextTahomaBold");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Layer:3");
  EXPECT_EQ(+texts[0].colour, ContrastTextColour(3));
  EXPECT_EQ(texts[1].text, "Layer:4");
  EXPECT_EQ(+texts[1].colour, 7);
  // No F2 mark outside the drawing mode.
  EXPECT_TRUE(CallsNamed(log, "DrawBitmapResource").empty());
}

TEST_F(ButtonsTest, TopButtonsNarrowOrInactive) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  TopRowButtons[3] = Button(100, 26, 115, 51);  // 15 pixels: too narrow
  // At 15 pixels nothing may be drawn, not even the frame; the same row at the usual 25 pixels is
  // drawn below.
  DrawTopButton(3, true, false);
  EXPECT_TRUE(log.empty());
  TopRowButtons[3] = Button(100, 26, 125, 51);
  DrawTopButton(3, false, true);
  RecordDrawing(nullptr);
  const auto texts = CallsNamed(log, "OutTextTahomaBold");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(+texts[0].colour, 260);  // inactive: surface text, never pressed
  // White just inside the upper left corner is the raised edge, although the call asked for a
  // pressed button.
  EXPECT_EQ(Framebuffer().At(101, 27), 0xFFFFFFu);
}

TEST_F(ButtonsTest, QueueSelectLayer) {
  // Row 6 needs its rectangle from the bar; further down only its State is cleared, so that
  // QueueSelectLayer has to set it again.
  DrawTopButtonBar();
  MenuDisplayFlags = 2;
  ScreenOptions = 0x02;
  CommandCode = 0;
  // While ViewInterrupt is set the request is dropped: neither the command nor the screen options
  // may change.
  ViewInterrupt = 1;
  QueueSelectLayer();
  EXPECT_EQ(CommandCode, 0);
  EXPECT_EQ(ScreenOptions, 0x02);

  ViewInterrupt = 0;
  TopRowButtons[6].State = 0;
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  QueueSelectLayer();
  RecordDrawing(nullptr);
  EXPECT_EQ(CommandCode, 41);
  EXPECT_EQ(+TopRowButtons[6].State, 1);
  // Bit 0x10 is added and the bit that was already set stays: 0x02 | 0x10 = 0x12.
  EXPECT_EQ(ScreenOptions, 0x12);
  const auto texts = CallsNamed(log, "OutTextTahomaBold");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(+texts[0].colour, 274);
  EXPECT_EQ(Framebuffer().At(TopRowButtons[6].X1, 26), Px(ShadowColour()));  // pressed
  // SetUp does not reset these two, so they are cleared here for the tests that follow.
  ScreenOptions = 0;
  CommandCode = 0;
}

// --- The graphics panel ----------------------------------------------------------------

std::deque<platform::Message> KeyStroke(const std::string& name) {
  std::deque<platform::Message> out;
  platform::KeyInfo key;
  // EXPECT is used because a failing ASSERT returns without a value, which a function with a
  // result does not allow.
  EXPECT_TRUE(platform::LookupKeyName(name, key));
  platform::QueueKeyStroke(out, MainWindow, key, false, false, false);
  return out;
}

using testing::ClickAt;

// Runs the panel once per scripted input and checks the choice it returns. Closing it by the close
// button, a right click or Esc gives 0. Whatever the way out, the cursor mode and every pixel of
// the screen must be as they were before the call.
TEST_F(ButtonsTest, GraphicsPanelChoices) {
  // The left reference column of the panel, 799 - 136 = 663; the click positions are given
  // relative to it.
  const int32_t c = kLast - 136;
  struct Case {
    const char* name;
    std::deque<platform::Message> steps;
    int16_t choice;
  } cases[] = {
      {"zoom in", ClickAt(c + 40, 250), 10},
      {"normal view", ClickAt(c + 100, 390), 13},
      {"right edge of normal view", ClickAt(c + 120, 394), 13},
      {"redraw in the middle of the grid", ClickAt(c + 60, 170), 5},
      {"upper left direction", ClickAt(c + 1, 115), 1},
      {"close button", ClickAt(kLast - 4 - 20, 90), 0},
      {"right click",
       {testing::MoveTo(300, 300), testing::RightDown(300, 300), testing::RightUp(300, 300)},
       0},
      {"escape", KeyStroke("Esc"), 0},
  };
  // A left click beside every button keeps the panel open.
  std::deque<platform::Message> beside = ClickAt(c + 130, 250);
  // The first click misses and the second hits zoom in. If the miss had closed the panel, the
  // result would be 0 and not 10.
  for (const platform::Message& m : ClickAt(c + 100, 250)) beside.push_back(m);
  for (Case& cs : cases) {
    Framebuffer().Fill(kBackdrop);
    const std::vector<Pixel> before = Framebuffer().pixels;
    CursorMode = 0;
    testing::UseScriptedInput(std::move(cs.steps));
    // -1 is not among the expected choices, so a panel that never writes its result is noticed
    // even where 0 is expected.
    int16_t choice = -1;
    RunGraphicsPanel(choice);
    // Putting the headless backend back drops the rest of the script before the next case starts.
    platform::UseHeadlessBackend(kW, kH);
    EXPECT_EQ(choice, +cs.choice) << cs.name;
    EXPECT_EQ(CursorMode, 0) << cs.name;
    EXPECT_TRUE(Framebuffer().pixels == before) << cs.name;
    ClearKeyQueue();
    // Esc during input polling leaves an error code behind, which must not carry over into the
    // next case.
    PendingErrorCode = 0;
  }
  testing::UseScriptedInput(std::move(beside));
  int16_t choice = -1;
  RunGraphicsPanel(choice);
  platform::UseHeadlessBackend(kW, kH);
  EXPECT_EQ(choice, 10);
  CursorMode = kCursorArrow;
}

// The zoom buttons read in the language of the shipped texts, whole.
TEST_F(ButtonsTest, GraphicsPanelZoomButtonsReadEnglish) {
  // Replaces the nearly empty text file from SetUp, in which the button captions would be blank.
  testing::OpenShippedTexts();
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  testing::UseScriptedInput(KeyStroke("Esc"));
  int16_t choice = -1;
  RunGraphicsPanel(choice);
  RecordDrawing(nullptr);
  platform::UseHeadlessBackend(kW, kH);
  std::vector<std::string> captions;
  for (const TDrawCall& call : CallsNamed(log, "OutTextTahomaBold")) captions.push_back(call.text);
  // The zoom captions are the last four drawn. The minimum keeps the iterator in range when fewer
  // were logged, so the comparison fails instead of reading before the start.
  const std::vector<std::string> zoom(captions.end() - std::min<size_t>(4, captions.size()),
                                      captions.end());
  EXPECT_EQ(zoom, (std::vector<std::string>{"Zoom +", "Zoom -", "All", "Normal"}));
}

// --- The scroll bar -------------------------------------------------------------------------

TEST_F(ButtonsTest, ScrollBarButtonsAndArrows) {
  TButtonRec up, pageUp, pageDown, down;
  // The arguments are the right edge, top, bottom and button size. Two buttons are stacked at each
  // end: 100 + 18 = 118 and 136 from the top, 400 - 18 = 382 and 364 from the bottom, and their
  // left edge is 500 - 18 = 482.
  DrawScrollBar(500, 100, 400, 18, up, pageUp, pageDown, down);
  struct Case {
    const TButtonRec& b;
    int16_t y1, y2;
  } cases[] = {{up, 100, 118}, {pageUp, 118, 136}, {pageDown, 364, 382}, {down, 382, 400}};
  for (const Case& cs : cases) {
    EXPECT_EQ(+cs.b.State, 1);
    EXPECT_EQ(+cs.b.X1, 482);
    EXPECT_EQ(+cs.b.X2, 500);
    EXPECT_EQ(+cs.b.Y1, +cs.y1);
    EXPECT_EQ(+cs.b.Y2, +cs.y2);
  }
  const Pixel grey = Px(192, 192, 192);
  // The arrows: 16 x 16 at (X1 + 1, Y1 + 1), black on light grey; the ones
  // at the bottom are the upper ones turned over.
  EXPECT_EQ(Framebuffer().At(483, 101), grey);
  EXPECT_EQ(Framebuffer().At(485, 101 + 9), 0u);   // widest row of the single arrow
  EXPECT_EQ(Framebuffer().At(490, 101 + 4), 0u);   // its tip
  // Turning over maps row r to 15 - r: the widest row moves from 9 to 6 and the tip from 4 to 11.
  // For the double chevron, row 2 becomes 13 in the same way.
  EXPECT_EQ(Framebuffer().At(485, 383 + 6), 0u);   // turned over
  EXPECT_EQ(Framebuffer().At(490, 383 + 11), 0u);
  EXPECT_EQ(Framebuffer().At(490, 383 + 4), grey);
  EXPECT_EQ(Framebuffer().At(490, 119 + 2), 0u);   // the double chevron's first tip
  EXPECT_EQ(Framebuffer().At(490, 119 + 8), 0u);   // and its second
  EXPECT_EQ(Framebuffer().At(490, 365 + 13), 0u);
  // Faces in the surface colour, outlines and the bar's outline black.
  EXPECT_EQ(Framebuffer().At(499, 110), Px(SurfaceColour()));
  EXPECT_EQ(Framebuffer().At(500, 110), 0u);
  EXPECT_EQ(Framebuffer().At(482, 250), 0u);
  // Between the two button pairs the bar has only its outline, and its inside is left unpainted.
  EXPECT_EQ(Framebuffer().At(490, 250), kBackdrop);
}

// --- The top bar and a window as a whole ----------------------------------------------------

// The top bar in the drawing mode beside a window with buttons: every top
// icon that is shown stands in its button, and the window's OK button shows
// its icon left of its text.
TEST_F(ButtonsTest, TopBarAndWindowButtonsShowTheirPictures) {
  Framebuffer().Fill(Px(255, 255, 255));
  FillBarRGB(0, 17, kLast, 49, StatusBarColour);
  // Stand-in pictures: a square of its own colour per name.
  std::vector<Pixel> colours;
  for (int i = 0; i < kTopIconCount; ++i) {
    // The index is added to the low byte, which the other terms leave alone, so two icons never
    // share a colour and a swapped picture is caught.
    const Pixel colour = Pixel(0x203080 + 0x1F0B00 * (i % 7) + 0x000001 * i);
    platform::Surface s(16, 16, Px(192, 192, 192));
    for (int y = 3; y < 13; ++y)
      for (int x = 3; x < 13; ++x) s.At(x, y) = colour;
    RegisterNamedBitmap(false, TopIconName(i), s);
    colours.push_back(colour);
  }
  LayerRecordCounts[2] = 5;
  CurrentLayer = 2;
  DrawTopButtonBar();
  int shown = 0;
  for (int i = 0; i < kTopIconCount; ++i) {
    const TButtonRec& b = TopIconButtons[i];
    if (b.State != 1) continue;
    ++shown;
    const int cy = (b.Y1 + b.Y2) / 2;
    // The picture starts 6 pixels inside the button and the coloured square fills its pixels 3 to
    // 12, so column 8 at mid-height is well within the square.
    EXPECT_EQ(Framebuffer().At(b.X1 + 6 + 8, cy), colours[size_t(i)]) << TopIconName(i);
  }
  EXPECT_GE(shown, 10);

  TWindowRec w;
  w.X1 = 120;
  w.Y1 = 120;
  w.X2 = 460;
  w.Y2 = 330;
  // Rows is derived from the full height with both edges counted, 330 - 120 + 1 = 211, and is set
  // before the window is opened.
  w.Rows = RowsForHeight(int16_t(w.Y2 - w.Y1 + 1));
  OpenWindow(w);
  DrawWindowFrame(w, "Window caption");
  TButtonRec ok = Button(w.X1 + 20, w.Y2 - 50, w.X1 + 120, w.Y2 - 20);
  RegisterNamedBitmap(false, "OkIcon", platform::Surface(16, 16, Px(0, 160, 0)));
  DrawIconButton("OK", "OkIcon", ok, 260, 274, false);
  const int cy = (ok.Y1 + ok.Y2) / 2;
  // The button starts at column 140, so the icon covers 146 to 161. The samples at 146, 154 and
  // 160 must be green, those at 163 and 144 must not.
  EXPECT_EQ(Framebuffer().At(ok.X1 + 6, cy - 8), Px(0, 160, 0));
  EXPECT_EQ(Framebuffer().At(ok.X1 + 6 + 8, cy), Px(0, 160, 0));
  EXPECT_EQ(Framebuffer().At(ok.X1 + 6 + 14, cy + 6), Px(0, 160, 0));
  EXPECT_NE(Framebuffer().At(ok.X1 + 6 + 17, cy), Px(0, 160, 0));
  EXPECT_NE(Framebuffer().At(ok.X1 + 4, cy), Px(0, 160, 0));
  CloseWindow(w);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
