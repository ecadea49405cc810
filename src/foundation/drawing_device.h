// The drawing device: colour numbers, write modes, pen and fill styles,
// viewports, the fixed fonts, text, bitmaps and the palette, over the client
// area of the main window. Coordinates are client pixels relative to the
// current viewport's origin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace zarn {

// 0 not started, 1 ended, 2 active.
extern uint8_t DrawingState;
// The last colour number set by SetColor.
extern int16_t CurrentColourNumber;
// Stands in for colour number 12 in XOR mode.
extern int16_t XorColourNumber;
// The colours of numbers 509, 510 and 511 (0x00BBGGRR).
extern uint32_t ConfiguredColours[3];
// Background of opaque text and progress bars.
extern uint32_t PanelColour;
// Entries the shell asks for beyond entry 0 (the palette has PaletteSize + 1 entries).
extern int16_t PaletteSize;
// The last viewport set; the first two are -1 when it was larger than the screen.
extern int16_t RememberedViewPort[4];
// The client area's last pixel column and row, set by the screen layout.
extern int16_t ScreenLastColumn;
extern int16_t ScreenLastRow;
// The drawing area in client pixels (set by the screen layout, read by the world view).
extern int16_t ScreenLeft, ScreenTop, ScreenRight, ScreenBottom;

using BitmapHandle = uint32_t;  // 0 is none

struct TGreyImageRec {
  uint16_t width = 0;
  uint16_t height = 0;
  const uint8_t* pixels = nullptr;  // rows bottom-up, padded to 4 bytes
};
struct TImage32Rec {
  uint16_t width = 0;
  uint16_t height = 0;
  const uint32_t* pixels = nullptr;  // blue, green, red, x; rows bottom-up
};

struct TColourTriple {
  uint8_t red = 0, green = 0, blue = 0;
};

// A log of the device calls, kept next to the pixels so that tests can see
// what was drawn. Calls made by another device call are not logged again.
struct TDrawCall {
  std::string op;              // the routine's name
  std::vector<int32_t> args;   // its numeric arguments in order
  std::string text;            // its text or picture name
  int16_t colour = 0;          // the current colour number at the call
  int32_t rop2 = 0;            // the write mode at the call
};
// Starts logging into `log` (nullptr stops).
void RecordDrawing(std::vector<TDrawCall>* log);

// Device life.
void BeginDrawing();
void EndDrawing();
// The context drawing goes to: the client context, or the paint context during a repaint.
platform::Canvas& CurrentCanvas();
// Makes `canvas` current (nullptr: the client context again); returns the one it replaces.
platform::Canvas* SwapCurrentCanvas(platform::Canvas* canvas);

// Colours and modes.
uint32_t ColourOfNumber(int16_t colour);  // 0x00BBGGRR or a palette reference
void SetColor(int16_t colour);
void SetPenColour(int16_t colour);
void SetPenRGB(uint32_t rgb);
void SetColorRGB(uint32_t rgb);
int16_t GetColor();
void SetWriteMode(int32_t rop2);
void ResetWriteMode();
void SetColorMode(int32_t rop2, int16_t colour);
void SetFillStyle(int32_t pattern, int16_t colour);
void SetFillRGB(uint32_t rgb);
void SetLineStyle(int32_t style, uint16_t pattern, int32_t width);
void SetTextJustify(int32_t horizontal, int32_t vertical);
void SetTextAngle(int32_t tenthsOfDegree);
void SetBackgroundColour(int16_t colour);  // text cell background of opaque text
void SetTransparentText(bool transparent);

// Viewports and clipping.
void SetViewPort(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SetFullViewPort();
void SetDrawingViewPort();
void IntersectClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Lines and shapes.
void MoveToXY(int32_t x, int32_t y);
void LineToXY(int32_t x, int32_t y);
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawRectOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawFilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void FillBarRGB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb);
void DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawEllipseOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawPolygon(int32_t count, const int32_t* points);  // x, y pairs
void DrawPolyline(int32_t count, const int32_t* points);

// Text, in the DOS code page.
void OutTextXY(int32_t x, int32_t y, const std::string& s);
void OutTextXYRaw(int32_t x, int32_t y, const std::string& s);
void OutCharXY(int32_t x, int32_t y, char c);
void OutTextArial(int32_t x, int32_t y, const std::string& s);
void OutTextTahoma(int32_t x, int32_t y, const std::string& s);
void OutTextTahomaBold(int32_t x, int32_t y, const std::string& s);
void OutTextArialSized(int32_t x, int32_t y, const std::string& s, int32_t charWidth,
                       int32_t charHeight);
void OutTextOpaque(int32_t x, int32_t y, const std::string& s);
// Text in a font of its own (a face name, or the path of a font file).
void OutTextInFont(int32_t x, int32_t y, const std::string& s, const platform::FontRec& font);
int16_t TextWidth(const std::string& s);
int16_t TextWidthArial(const std::string& s);
int16_t TextWidthTahoma(const std::string& s);
int16_t TextWidthArialSized(const std::string& s, int32_t charWidth, int32_t charHeight);
// The font records, kept whole; other parts may change fields of the current font.
platform::FontRec& CurrentFontRec();

// Bitmaps.
BitmapHandle CopyScreenToBitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawBitmapAt(int32_t x, int32_t y, BitmapHandle bitmap);
void PasteBitmapAndFree(int32_t x, int32_t y, BitmapHandle& bitmap);
void FreeBitmap(BitmapHandle& bitmap);
void DeleteBitmap(BitmapHandle& bitmap);
BitmapHandle LoadNamedBitmap(const std::string& name);
void BlitBitmapAndFree(BitmapHandle& bitmap, int32_t x, int32_t y, int32_t width,
                       int32_t height, uint32_t rop3);
void DrawBitmapResource(int32_t x, int32_t y, int32_t width, int32_t height,
                        const std::string& name, uint32_t rop3);
void DrawBitmapResourceKeyed(int32_t x, int32_t y, int32_t width, int32_t height,
                             const std::string& name, uint32_t keyPixel, uint32_t replacement);
// A bitmap's pixels (nullptr for none), for the picture code.
const platform::Surface* BitmapSurface(BitmapHandle bitmap);
BitmapHandle AdoptBitmap(platform::Surface surface);
size_t LiveBitmapCount();

// The named pictures: "own" are the program's bitmap resources (names given
// without their leading "_"), the rest the picture library. Lookup ignores case.
void RegisterNamedBitmap(bool own, const std::string& name, platform::Surface picture);
const platform::Surface* FindNamedBitmap(bool own, const std::string& name);

// Palette.
void AllocatePalette(int32_t entries);
void FreePalette();
void SetPaletteColours(const TColourTriple* triples, int32_t start, int32_t count);
void GetPaletteColours(int32_t start, int32_t count, platform::PaletteEntry* out);
void GetPaletteEntriesOf(const std::vector<platform::PaletteEntry>& palette, int32_t start,
                         int32_t count, platform::PaletteEntry* out);
const std::vector<platform::PaletteEntry>& CurrentPalette();

// Images.
void InitGreyImageHeader();
// The colour table of the grey image header: 256 entries of blue, green, red, 0.
const uint8_t* GreyImageColourTable();
void DrawGreyImage(int32_t x, int32_t y, const TGreyImageRec& image);
void DrawImage32(int32_t x, int32_t y, const TImage32Rec& image);
void PutPixel32(int32_t x, int32_t y, uint32_t pixel);
void PutGreyPixel(int32_t x, int32_t y, uint8_t grey);
int32_t GetPixelIndex(int32_t x, int32_t y);
uint32_t SwapRedBlue(uint32_t colour);

// Code-page conversion of texts before they leave the program.
void OemToAnsiStr(std::string& s);
std::string ToAnsiCStr(std::string s, size_t capacity);
std::string ToCStr(const std::string& s, size_t capacity);
std::string CStrToShortStr(const char* text);

}  // namespace zarn
