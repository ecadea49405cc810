/*
 * Checks dialog frames, their title icons and the mouse tests on buttons and list rows against
 * exact coordinates. Drawing is observed in two ways: a log of draw calls, filled while
 * RecordDrawing points at it, and pixels read back from the framebuffer. The drawing routines
 * write each icon's rectangle into a button record, and the click tests work on records of the
 * same type. Mouse input is posted to the main window and takes effect once the queue is pumped.
 */
#include "ui/dialog_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

TButtonRec Button(uint8_t state, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TButtonRec b;
  b.State = state;
  b.X1 = x1;
  b.Y1 = y1;
  b.X2 = x2;
  b.Y2 = y2;
  return b;
}

// EXPECT_EQ takes its operands by reference, and a reference cannot be bound to a packed field
// that may be misaligned; the int conversions make temporaries instead.
void ExpectRect(const TButtonRec& b, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Copies: the record is packed.
  EXPECT_EQ(int(b.X1), x1);
  EXPECT_EQ(int(b.Y1), y1);
  EXPECT_EQ(int(b.X2), x2);
  EXPECT_EQ(int(b.Y2), y2);
}

// The pictures drawn, in order: name, x, y.
struct Picture {
  std::string name;
  int32_t x, y;
  // Lets EXPECT_EQ compare whole vectors, so that the order of drawing is checked along with names
  // and places.
  bool operator==(const Picture&) const = default;
};
std::vector<Picture> PicturesDrawn(const std::vector<TDrawCall>& log) {
  std::vector<Picture> out;
  for (const TDrawCall& c : log) {
    if (c.op == "DrawBitmapResource") {
      // The size is checked here for each icon, so the expected lists below need just a name and a
      // position.
      EXPECT_EQ(c.args[2], 16);
      EXPECT_EQ(c.args[3], 16);
      out.push_back({c.text, c.args[0], c.args[1]});
    }
  }
  return out;
}

class DialogFramesTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    UseHeadlessBackend(800, 600);
    PumpMessages();
    ResetUiColours();
    InitOwnWindows();
    // Write mode and line style are global drawing state; a setting left by an earlier test would
    // change the pixels compared here.
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
    HideCursor();
    ViewType = 254;
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    Framebuffer().Fill(0x00808080);
  }
  void TearDown() override {
    // The log is a member of this fixture, so recording must stop before it is destroyed, even if
    // a test returned early.
    RecordDrawing(nullptr);
    TempProgramFolder::TearDown();
  }
  // Posts the message without handling it. A test either calls PumpMessages itself or leaves that
  // to the function under test, as the CheckOkCancelClick and PickListRow tests do.
  static void Click(uint32_t message, uintptr_t keys, int32_t x, int32_t y) {
    PostMessageTo(MainWindow, message, keys, MouseParam(x, y));
  }
  static uint32_t Pixel(int32_t x, int32_t y) { return Framebuffer().At(x, y) & kPixelMask; }

  std::vector<TDrawCall> log_;
};

TEST_F(DialogFramesTest, AnInactiveTitleIconIsNeitherDrawnNorMoved) {
  // State 0 makes the icon inactive: no draw call may be logged, and the old rectangle must
  // survive.
  TButtonRec b = Button(0, 1, 2, 3, 4);
  RecordDrawing(&log_);
  DrawTitleIcon(b, 100, 100, "OK");
  RecordDrawing(nullptr);
  EXPECT_TRUE(log_.empty());
  ExpectRect(b, 1, 2, 3, 4);
}

TEST_F(DialogFramesTest, OkAndCancelIcons) {
  TButtonRec ok, cancel;
  RecordDrawing(&log_);
  DrawOkButton(200, 50, ok);
  DrawCancelButton(222, 50, cancel);
  RecordDrawing(nullptr);
  EXPECT_EQ(int(ok.State), 1);
  EXPECT_EQ(int(cancel.State), 1);
  // An icon box is 22 pixels wide and high with its picture 3 pixels inside: 200 + 3 = 203 and 50
  // + 3 = 53. The Cancel box begins where the OK box ends.
  ExpectRect(ok, 200, 50, 222, 72);
  ExpectRect(cancel, 222, 50, 244, 72);
  const std::vector<Picture> expected = {{"OK", 203, 53}, {"Abbruch", 225, 53}};
  // x = 202 lies in the margin between the box edge at 200 and the picture at 203, so it shows the
  // button face.
  EXPECT_EQ(PicturesDrawn(log_), expected);
  // The face is the light-grey button surface.
  EXPECT_EQ(Pixel(202, 60), RgbToPixel(SurfaceColour()) & kPixelMask);
}

TEST_F(DialogFramesTest, OkCancelWindowOpensAndPutsTheScreenBack) {
  const uint32_t before = Pixel(100, 100);
  TWindowRec w;
  TButtonRec cancel, ok;
  RecordDrawing(&log_);
  OpenOkCancelWindow(w, 5, 40, 10, "Werte", cancel, ok);
  RecordDrawing(nullptr);
  // The numbers fit character cells of 8 by 16 pixels: 8 * 40 = 320, 16 * 5 = 80 and 16 * (5 + 10)
  // - 1 = 239.
  EXPECT_EQ(int(w.X1), 0);
  EXPECT_EQ(int(w.X2), 320);
  EXPECT_EQ(int(w.Y1), 80);
  EXPECT_EQ(int(w.Y2), 239);
  EXPECT_NE(uint32_t(w.Background), 0u);
  // The Cancel box ends 4 pixels inside the right edge, 320 - 4 = 316, and starts 4 below the top.
  // OK sits directly to its left.
  ExpectRect(cancel, 294, 84, 316, 106);
  ExpectRect(ok, 272, 84, 294, 106);
  const std::vector<Picture> expected = {{"Abbruch", 297, 87}, {"OK", 275, 87}};
  EXPECT_EQ(PicturesDrawn(log_), expected);
  // Shows that the window really painted over this point; without it the check after CloseWindow
  // would prove nothing.
  EXPECT_NE(Pixel(100, 100), before);
  CloseWindow(w);
  EXPECT_EQ(Pixel(100, 100), before);
}

TEST_F(DialogFramesTest, OkCancelPanelWithoutAWindow) {
  TButtonRec ok, cancel;
  // Takes OK before Cancel, while OpenOkCancelWindow and DrawDialogFrame take Cancel first. Both
  // records have the same type, so the compiler does not notice a swap.
  DrawOkCancelPanel(100, 100, 400, 300, "Panel", ok, cancel);
  ExpectRect(cancel, 374, 104, 396, 126);
  ExpectRect(ok, 352, 104, 374, 126);
}

TEST_F(DialogFramesTest, DialogFrameShortensItsCaption) {
  TWindowRec w;
  w.X1 = 100;
  w.X2 = 300;
  w.Y1 = 100;
  w.Y2 = 250;
  const std::string caption = "A rather long caption that cannot fit into the title bar";
  TButtonRec cancel, ok;
  RecordDrawing(&log_);
  DrawDialogFrame(w, caption, true, cancel, ok);
  RecordDrawing(nullptr);
  std::string shown;
  for (const TDrawCall& c : log_)
    if (c.op == "OutTextTahomaBold") shown = c.text;
  ASSERT_FALSE(shown.empty());
  ASSERT_LT(shown.size(), caption.size());
  EXPECT_EQ(caption.compare(0, shown.size(), shown), 0);
  // The window is 300 - 100 = 200 pixels wide and 60 of them are kept free, which leaves 140 for
  // the caption. The text shown must fit, and one more character must not, so it is the longest
  // beginning that fits.
  EXPECT_LE(TextWidthArial(shown), 200 - 60);
  EXPECT_GT(TextWidthArial(caption.substr(0, shown.size() + 1)), 200 - 60);
  ExpectRect(cancel, 274, 104, 296, 126);
  ExpectRect(ok, 252, 104, 274, 126);
  EXPECT_EQ(int(cancel.State), 1);
  EXPECT_EQ(int(ok.State), 1);
  // The white inset field.
  EXPECT_EQ(Pixel(200, 200), 0x00FFFFFFu & kPixelMask);

  // A window too narrow for any caption keeps one character.
  w.X2 = 130;
  log_.clear();
  RecordDrawing(&log_);
  DrawDialogFrame(w, caption, false, cancel, ok);
  RecordDrawing(nullptr);
  for (const TDrawCall& c : log_)
    if (c.op == "OutTextTahomaBold") shown = c.text;
  EXPECT_EQ(shown, "A");
}

TEST_F(DialogFramesTest, DialogFrameWithoutWhiteFieldLeavesThePanel) {
  TWindowRec w;
  w.X1 = 100;
  w.X2 = 300;
  w.Y1 = 100;
  w.Y2 = 250;
  TButtonRec cancel, ok;
  DrawDialogFrame(w, "Frame", false, cancel, ok);
  // The same point is white when the flag is true, as the test above shows.
  EXPECT_NE(Pixel(200, 200), 0x00FFFFFFu & kPixelMask);
}

TEST_F(DialogFramesTest, FileIconsFrameDrawsTheIconsTheCallerSet) {
  TButtonRec cancel = Button(1, 0, 0, 0, 0), ok, saveAs, open = Button(1, 0, 0, 0, 0),
             help = Button(1, 0, 0, 0, 0);
  RecordDrawing(&log_);
  DrawFileIconsFrame(100, 50, 500, 1, "Datei", 300, cancel, ok, saveAs, open, help);
  RecordDrawing(nullptr);
  // Inactive icons are not drawn but keep their places. Going left from 500 - 4, the boxes start
  // at 474, 452, 430, 408 and 386; those at 452 and 430 stay empty because OK and the save icon
  // were not switched on.
  const std::vector<Picture> expected = {
      {"Abbruch", 477, 57}, {"OEFFNEN", 411, 57}, {"KHilfe", 389, 57}};
  EXPECT_EQ(PicturesDrawn(log_), expected);
  ExpectRect(open, 408, 54, 430, 76);
  ExpectRect(help, 386, 54, 408, 76);
  ExpectRect(ok, 0, 0, 0, 0);
}

TEST_F(DialogFramesTest, CheckOkCancelClick) {
  const TButtonRec ok = Button(1, 272, 84, 294, 106);
  const TButtonRec cancel = Button(1, 294, 84, 316, 106);
  struct Case {
    uint32_t message;
    uintptr_t keys;
    int32_t x, y;
    int32_t row;
    uint8_t exit;
  };
  const Case cases[] = {
      {kMsgLeftDown, kKeyStateLeft, 280, 95, 1, 8},     // OK
      {kMsgLeftDown, kKeyStateLeft, 300, 95, 1, 3},     // Cancel
      {kMsgLeftDown, kKeyStateLeft, 272, 95, 1, 0},     // OK's border line: nothing
      {kMsgLeftDown, kKeyStateLeft, 100, 150, 5, 0},    // 40 below the list top: row 3 + 2
      {kMsgLeftDown, kKeyStateLeft, 100, 235, 9, 0},    // below the last row
      {kMsgLeftDown, kKeyStateLeft, 100, 111, 3, 0},    // the first row
      {kMsgLeftDown, kKeyStateLeft, 100, 110, 1, 0},    // the list's top edge
      {kMsgRightDown, kKeyStateRight, 100, 150, 1, 0},  // not the left button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    Click(c.message, c.keys, c.x, c.y);
    int32_t row = 1;
    uint8_t exit = 0;
    // Rows are counted from 3 at the list top, y = 110, and are 16 pixels high. y = 150 gives 40 /
    // 16 = 2, so row 5; y = 235 gives 125 / 16 = 7, so row 10, which is held at the last row, 9.
    // row starts at 1 so that an untouched value can be told from a picked one.
    CheckOkCancelClick(8, 110, 320, 239, 3, 9, ok, cancel, row, exit);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(exit, c.exit);
    // A move with no button flags clears the held button, so the next case starts with none
    // pressed.
    Click(kMsgMouseMove, 0, 0, 0);
    PumpMessages();
  }
}

TEST_F(DialogFramesTest, PickListRow) {
  Click(kMsgLeftDown, kKeyStateLeft, 50, 150);
  int16_t row = 0;
  PickListRow(8, 110, 320, 239, 3, 9, row);
  EXPECT_EQ(row, 5);
  // x = 330 is past the list's right edge at 320, so row must keep the 0 it was given.
  Click(kMsgLeftDown, kKeyStateLeft, 330, 150);  // beside the list
  row = 0;
  PickListRow(8, 110, 320, 239, 3, 9, row);
  EXPECT_EQ(row, 0);
}

TEST_F(DialogFramesTest, MouseInButtonIncludesTheEdges) {
  const TButtonRec b = Button(0, 10, 20, 32, 42);  // State is not looked at
  struct Case {
    int32_t x, y;
    bool inside;
  };
  // All four edges belong to the button here, whereas CheckOkCancelClick ignores a click on OK's
  // border line. A pointer that merely rests inside is not a click; ButtonClicked also needs the
  // left button, so the right one fails below.
  const Case cases[] = {{10, 20, true}, {32, 42, true}, {20, 30, true},
                        {9, 30, false}, {20, 43, false}};
  for (const Case& c : cases) {
    Click(kMsgMouseMove, 0, c.x, c.y);
    PumpMessages();
    EXPECT_EQ(MouseInButton(b), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(ButtonClicked(b));
  }
  Click(kMsgLeftDown, kKeyStateLeft, 10, 20);
  PumpMessages();
  EXPECT_TRUE(ButtonClicked(b));
  Click(kMsgRightDown, kKeyStateRight, 10, 20);
  PumpMessages();
  EXPECT_FALSE(ButtonClicked(b));
}

TEST_F(DialogFramesTest, MenuPictureOnlyForAFileThatExists) {
  TMenuRec menu;
  InitMenu(menu);
  SetMenuPictureFile(Path("missing.bmp"), 100, 80, menu);
  EXPECT_EQ(menu.Picture, "");
  EXPECT_EQ(menu.PictureWidth, 0);
  EXPECT_EQ(menu.PictureHeight, 0);
  // Two bytes are no complete bitmap, but they are enough: the picture is accepted because the
  // file exists, not because of what it holds.
  WriteFile("picture.bmp", "BM");
  SetMenuPictureFile(Path("picture.bmp"), 100, 80, menu);
  EXPECT_EQ(menu.Picture, Path("picture.bmp"));
  EXPECT_EQ(menu.PictureWidth, 100);
  EXPECT_EQ(menu.PictureHeight, 80);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
