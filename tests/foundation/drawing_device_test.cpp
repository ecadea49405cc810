/*
 * Checks the drawing functions by drawing into the headless framebuffer and reading its pixels
 * back. The fixture sets the write mode, line style, code page switch and grey table and fills the
 * frame with white before each test, so any other pixel comes from the test itself. Bitmap tests
 * also check that the count of live bitmaps returns to zero, which means a handle left open in one
 * test would fail another. The last test reads a log of drawing calls instead of pixels.
 */
#include "foundation/drawing_device.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/named_bitmaps.h"
#include "support/headless_window.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

constexpr Pixel kWhite = 0xFFFFFF;

class DrawingDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    // The grey picture table as the program starts it: a palette an earlier
    // test set has changed its entries.
    InitGreyImageHeader();
    // One test switches the conversion off and does not switch it back, so it has to be set again
    // here.
    CodePageConversion = 1;
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
    Framebuffer().Fill(kWhite);
  }
  // Counts over the whole frame, so a stray pixel far from the expected shape is noticed too.
  static int CountNot(Pixel p) {
    int n = 0;
    for (Pixel q : Framebuffer().pixels) n += q != p;
    return n;
  }
};

// In these cases numbers up to 255 refer to the palette, and 256, 257 and 273 give system colours
// 0, 1 and 17, the number less 256. Others in the same range, such as 260 or 274, have fixed RGB
// values. Number 274 is black, which is why the other tests draw with it on white.
TEST_F(DrawingDeviceTest, ColourNumbers) {
  struct Case {
    int16_t number;
    uint32_t colour;
  } cases[] = {
      {0, PaletteRef(0)},         {255, PaletteRef(255)},   {260, 0xD0D0D0},
      {261, 0xFFFFFF},            {272, 0x7F7F7F},          {274, 0},
      {509, 0xDCDCDC},            {511, 0xF5F5F5},          {512, MakeRgb(24, 160, 238)},
      {256, SystemColour(0)},     {257, SystemColour(1)},   {273, SystemColour(17)},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourOfNumber(c.number), c.colour) << c.number;
}

TEST_F(DrawingDeviceTest, FilledRectOfOnePixel) {
  SetFillStyle(1, 274);
  DrawFilledRect(10, 10, 10, 10);
  EXPECT_EQ(CountNot(kWhite), 1);
  EXPECT_EQ(Framebuffer().At(10, 10), 0u);
  // Corners in any order cover both inclusive.
  Framebuffer().Fill(kWhite);
  DrawFilledRect(14, 13, 10, 10);
  EXPECT_EQ(CountNot(kWhite), 5 * 4);
}

TEST_F(DrawingDeviceTest, XorLineTwiceRestoresTheFrame) {
  SetFillStyle(1, 274);
  DrawFilledRect(100, 100, 300, 200);
  // The line enters the black rectangle at about (133, 100) and leaves it at (300, 200), so the
  // XOR is checked over both black and white.
  const std::vector<Pixel> before = Framebuffer().pixels;
  // In mode 7 the colour that was asked for is not kept: GetColor reports XorColourNumber instead
  // of 12.
  SetColorMode(7, 12);
  EXPECT_EQ(GetColor(), XorColourNumber);
  for (int width : {1, 3}) {
    SetLineStyle(width == 1 ? 4 : 0, 0x7070, width);
    DrawLine(50, 50, 400, 260);
    // Without this check, a line that draws nothing would pass the comparison below.
    EXPECT_NE(Framebuffer().pixels, before);
    DrawLine(50, 50, 400, 260);
    EXPECT_EQ(Framebuffer().pixels, before) << "width " << width;
  }
  // Colour 12 in copy mode is palette entry 12.
  SetColorMode(13, 12);
  EXPECT_EQ(GetColor(), 12);
}

// Once the pictures are loaded, a name that is not among them is said on
// stderr, once; a name that is found says nothing.
TEST_F(DrawingDeviceTest, APictureNotFoundIsReportedOnce) {
  RegisterNamedBitmap(false, "ReportTestPresent", Surface(2, 2, 0));
  ::testing::internal::CaptureStderr();
  BitmapHandle found = LoadNamedBitmap("ReportTestPresent");
  EXPECT_EQ(LoadNamedBitmap("ReportTestAbsent"), 0u);
  EXPECT_EQ(LoadNamedBitmap("_ReportTestAbsent"), 0u);
  // This spelling differs from the first only in case and counts as the same name, so it adds no
  // report. The name with the underscore is a different one and gets its own line.
  EXPECT_EQ(LoadNamedBitmap("reporttestabsent"), 0u);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(found, 0u);
  // The handle belongs to the caller. Left open, it would upset the tests that expect no live
  // bitmaps.
  DeleteBitmap(found);
  EXPECT_EQ(said, std::string(kMissingPictureReport) + "\"ReportTestAbsent\"\n" +
                      kMissingPictureReport + "\"_ReportTestAbsent\"\n");
}

TEST_F(DrawingDeviceTest, LinesLeaveOutTheirLastPixel) {
  SetColor(274);
  DrawLine(5, 5, 9, 5);
  // From x = 5 to x = 9 only 5, 6, 7 and 8 are set.
  EXPECT_EQ(CountNot(kWhite), 4);
  EXPECT_EQ(Framebuffer().At(9, 5), kWhite);
  Framebuffer().Fill(kWhite);
  DrawRectOutline(20, 20, 24, 23);
  // The corners span 5 columns and 4 rows: two full rows of 5 plus 2 more pixels on each side make
  // 14. The outline is closed although a single line leaves out its end.
  EXPECT_EQ(CountNot(kWhite), 2 * 5 + 2 * 2);
}

TEST_F(DrawingDeviceTest, OversizedViewportIsRememberedAsMinusOneButStillClips) {
  SetViewPort(100, 100, 300, 200);
  EXPECT_EQ(RememberedViewPort[0], 100);
  EXPECT_EQ(RememberedViewPort[3], 200);
  // A right edge of 5000 is beyond the 800 pixels of the frame, so the first two remembered values
  // become -1.
  SetViewPort(0, 0, 5000, 10);
  EXPECT_EQ(RememberedViewPort[0], -1);
  EXPECT_EQ(RememberedViewPort[1], -1);
  EXPECT_EQ(RememberedViewPort[2], 300);  // the last two keep their old values
  EXPECT_EQ(RememberedViewPort[3], 200);
  SetFillStyle(1, 274);
  DrawFilledRect(0, 0, 20, 20);
  EXPECT_EQ(Framebuffer().At(5, 9), 0u);
  EXPECT_EQ(Framebuffer().At(5, 10), kWhite);  // the bottom row is outside
  // The origin moves with the viewport.
  Framebuffer().Fill(kWhite);
  // Coordinates now count from (50, 60), so a rectangle at (0, 0) sets just that pixel of the
  // frame.
  SetViewPort(50, 60, 70, 80);
  DrawFilledRect(0, 0, 0, 0);
  EXPECT_EQ(Framebuffer().At(50, 60), 0u);
  EXPECT_EQ(CountNot(kWhite), 1);
}

TEST_F(DrawingDeviceTest, KeyedBitmapsUpToTheSizeLimit) {
  const Pixel key = 0xC0C0C0, repl = 0x123456;
  // The 86 x 60 picture gets its key colour replaced; the 100 x 52 one is past the limit and is
  // drawn with the key colour as it is.
  for (auto [w, h, replaced] : {std::tuple{86, 60, true}, std::tuple{100, 52, false}}) {
    Surface pic(w, h, key);
    // One pixel in another colour shows that only the key colour is exchanged.
    pic.At(0, 0) = 0x00FF00;
    RegisterNamedBitmap(false, "Keyed", pic);
    Framebuffer().Fill(kWhite);
    DrawBitmapResourceKeyed(10, 10, w, h, "KEYED", key, repl);
    EXPECT_EQ(Framebuffer().At(10, 10), 0x00FF00u);
    EXPECT_EQ(Framebuffer().At(11, 10), replaced ? repl : key) << w << "x" << h;
    EXPECT_EQ(Framebuffer().At(10 + w - 1, 10 + h - 1), replaced ? repl : key);
    EXPECT_EQ(Framebuffer().At(10 + w, 10), kWhite);
  }
  EXPECT_EQ(LiveBitmapCount(), 0u);
}

// Pictures registered with true are found under a leading underscore, so both can be called
// "Pfeil". Upper and lower case make no difference in the lookup.
TEST_F(DrawingDeviceTest, NamedBitmapsInTwoNamespaces) {
  RegisterNamedBitmap(true, "Pfeil", Surface(4, 4, 0x0000FF));
  RegisterNamedBitmap(false, "Pfeil", Surface(4, 4, 0xFF0000));
  DrawBitmapResource(0, 0, 4, 4, "_PFEIL", kRop3SrcCopy);
  EXPECT_EQ(Framebuffer().At(3, 3), 0x0000FFu);
  DrawBitmapResource(0, 0, 4, 4, "pfeil", kRop3SrcCopy);
  EXPECT_EQ(Framebuffer().At(3, 3), 0xFF0000u);
  EXPECT_EQ(LoadNamedBitmap("_missing"), 0u);
  DrawBitmapResource(0, 0, 4, 4, "missing", kRop3SrcCopy);  // draws nothing
  // Drawing by name loads a bitmap and must release it again, also when the name is not found.
  EXPECT_EQ(LiveBitmapCount(), 0u);
}

TEST_F(DrawingDeviceTest, ScreenSavedAndPutBack) {
  SetFillStyle(1, 274);
  DrawFilledRect(10, 10, 19, 19);
  BitmapHandle saved = CopyScreenToBitmap(5, 5, 24, 24);
  ASSERT_NE(saved, 0u);
  // Both corners are included: 24 - 5 + 1 = 20.
  EXPECT_EQ(BitmapSurface(saved)->width, 20);
  Framebuffer().Fill(kWhite);
  PasteBitmapAndFree(5, 5, saved);
  // Pasting frees the bitmap and sets the caller's handle to 0, so it cannot be used a second time
  // by mistake.
  EXPECT_EQ(saved, 0u);
  EXPECT_EQ(Framebuffer().At(10, 10), 0u);
  EXPECT_EQ(Framebuffer().At(9, 9), kWhite);
  EXPECT_EQ(LiveBitmapCount(), 0u);
}

// The letter ä is 0x84 in the DOS code page and 0xE4 in the Windows one. The raw call draws the
// byte without converting it, which gives the picture to compare with.
TEST_F(DrawingDeviceTest, DosUmlautIsShownAsItsWindowsCharacter) {
  auto render = [](bool raw, const std::string& s) {
    Framebuffer().Fill(kWhite);
    SetColor(274);
    if (raw) {
      OutTextXYRaw(20, 20, s);
    } else {
      OutTextXY(20, 20, s);
    }
    return Framebuffer().pixels;
  };
  const auto ansi = render(true, "\xE4");
  const auto dos = render(false, "\x84");
  // Makes sure that text was drawn at all, since two empty frames would also be equal.
  EXPECT_NE(ansi, std::vector<Pixel>(ansi.size(), kWhite));
  EXPECT_EQ(dos, ansi);
  CodePageConversion = 0;
  EXPECT_NE(render(false, "\x84"), ansi);
}

TEST_F(DrawingDeviceTest, TextWidthsAndFontsComeBack) {
  EXPECT_EQ(TextWidth(""), 0);
  EXPECT_EQ(TextWidth("ABCD"), 4 * TextWidth("A"));  // the fixed font
  EXPECT_GT(TextWidthArial("Werkzeug"), TextWidthArial("Wer"));
  EXPECT_GT(TextWidthArialSized("Werkzeug", 12, 28), TextWidthArial("Werkzeug"));
  OutTextArialSized(0, 20, "x", 12, 28);
  // The sized font is only selected for the one call; afterwards the canvas has the current font
  // again.
  EXPECT_EQ(CurrentCanvas().font, CurrentFontRec());
}

TEST_F(DrawingDeviceTest, PaletteAndImages) {
  TColourTriple triples[20] = {};
  triples[12] = {200, 10, 20};
  // The start number indexes the source array as well as the palette: entry 12 is read from
  // triples[12], not from triples[0].
  SetPaletteColours(triples, 12, 1);
  EXPECT_EQ(CurrentPalette()[12].red, 200);
  // The table has four bytes per entry with red at offset 2, so this is byte 22 * 4 + 2 = 90.
  EXPECT_EQ(GreyImageColourTable()[22 * 4 + 2], 200);  // entry 12 + 10, red byte
  SetColor(12);
  DrawLine(0, 0, 2, 0);
  EXPECT_EQ(Framebuffer().At(0, 0), RgbToPixel(MakeRgb(200, 10, 20)));
  EXPECT_EQ(GetPixelIndex(0, 0), 12);
  // An 8-bit image of 3 x 2 through the grey table: rows bottom-up, padded to 4.
  const uint8_t grey[8] = {10, 20, 30, 0, 40, 50, 60, 0};
  DrawGreyImage(100, 100, TGreyImageRec{3, 2, grey});
  // The first stored row is the bottom one, so its grey value 10 (0x0A) lands at y = 101. The
  // third value of the second row, 60 (0x3C), lands at the top right, (102, 100).
  EXPECT_EQ(Framebuffer().At(100, 101), 0x0A0A0Au);
  EXPECT_EQ(Framebuffer().At(102, 100), 0x3C3C3Cu);
  PutGreyPixel(5, 5, 0x80);
  EXPECT_EQ(Framebuffer().At(5, 5), 0x808080u);
  // The outer two of the low three bytes change places and the top byte is cleared.
  EXPECT_EQ(SwapRedBlue(0xAA112233u), 0x00332211u);
}

TEST_F(DrawingDeviceTest, NothingHappensBeforeTheDeviceStarts) {
  // A colour set while the device runs stays when one is set before it starts.
  SetColor(1);
  DrawingState = 0;
  SetColor(274);
  EXPECT_EQ(GetColor(), 1);
  PutGreyPixel(1, 1, 0);
  EXPECT_EQ(Framebuffer().At(1, 1), kWhite);
  // SetUp does not reset this state, so leaving it at 0 would stop the drawing in later tests.
  DrawingState = 2;
}

// Runs without the fixture, so it sets the conversion switch itself.
TEST(CodePageStrings, ConversionHelpers) {
  CodePageConversion = 1;
  std::string s = "\x84\x94\x81\xE1";
  OemToAnsiStr(s);
  EXPECT_EQ(s, "\xE4\xF6\xFC\xDF");
  // The result includes the terminating zero, so the expected string is built with an explicit
  // length of 2.
  EXPECT_EQ(ToAnsiCStr("\x84", 4), std::string("\xE4\0", 2));
  EXPECT_EQ(ToCStr("abc", 3), "abc");  // no room for the terminator
  // Longer input is cut to 255 characters, the most that a single length byte can count.
  EXPECT_EQ(CStrToShortStr(std::string(300, 'x').c_str()).size(), 255u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// SetColorMode makes two entries, and the line, the bar and the text one each, which gives the
// five expected. The line drawn after recording stops must not appear.
TEST_F(DrawingDeviceTest, RecorderLogsOutermostCallsWithColourAndMode) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  SetColorMode(7, 274);
  DrawLine(1, 2, 3, 4);
  FillBarRGB(0, 0, 5, 5, 0x123456);  // its inner rectangle is not logged again
  OutTextArial(10, 20, "Nut");
  // The recorder was given a pointer to a local vector, so it has to be detached before the test
  // ends.
  RecordDrawing(nullptr);
  DrawLine(0, 0, 1, 1);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].op, "SetColor");
  EXPECT_EQ(log[1].op, "SetWriteMode");
  EXPECT_EQ(log[2].op, "DrawLine");
  EXPECT_EQ(log[2].args, (std::vector<int32_t>{1, 2, 3, 4}));
  // The entry carries the colour and write mode in force at the time of the call, although neither
  // is an argument of DrawLine.
  EXPECT_EQ(log[2].colour, 274);
  EXPECT_EQ(log[2].rop2, 7);
  EXPECT_EQ(log[3].op, "FillBarRGB");
  EXPECT_EQ(log[4].text, "Nut");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
