// The software graphics device: a 32-bit surface and a device context that draws
// into it with pens, brushes, raster operations, clipping and a viewport origin.
// It offers what the system's drawing device asks of a graphics device; the
// system itself never sees pixels except through these calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::platform {

// A colour as the device takes it: 0x00BBGGRR. A value whose top byte is 0x01
// names entry (low 16 bits) of the selected palette and is resolved when drawn.
using ColourRef = uint32_t;
constexpr ColourRef MakeRgb(uint8_t r, uint8_t g, uint8_t b) {
  return ColourRef(r) | (ColourRef(g) << 8) | (ColourRef(b) << 16);
}
constexpr ColourRef PaletteRef(uint16_t index) { return 0x01000000u | index; }
constexpr bool IsPaletteRef(ColourRef c) { return (c >> 24) == 1; }
constexpr uint8_t RedOf(ColourRef c) { return uint8_t(c); }
constexpr uint8_t GreenOf(ColourRef c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(ColourRef c) { return uint8_t(c >> 16); }

// A pixel as the screen holds it: 0x00RRGGBB, memory order blue, green, red, 0.
using Pixel = uint32_t;
constexpr Pixel kPixelMask = 0x00FFFFFFu;
constexpr Pixel RgbToPixel(ColourRef c) {
  return (Pixel(RedOf(c)) << 16) | (Pixel(GreenOf(c)) << 8) | Pixel(BlueOf(c));
}
constexpr ColourRef PixelToRgb(Pixel p) {
  return MakeRgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
}
// What GetPixel answers outside the surface or the clip.
constexpr uint32_t kInvalidColour = 0xFFFFFFFFu;

struct Point {
  int32_t x = 0, y = 0;
};
struct Size {
  int32_t cx = 0, cy = 0;
};
// Left and top inclusive, right and bottom exclusive.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

struct Surface {
  int32_t width = 0, height = 0;
  std::vector<Pixel> pixels;  // row-major, top row first

  Surface() = default;
  Surface(int32_t w, int32_t h, Pixel fill = 0);
  bool Contains(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height;
  }
  Pixel At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  Pixel& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  void Fill(Pixel p);
  void Resize(int32_t w, int32_t h, Pixel fill = 0);  // keeps the overlapping part
};

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// Solid..DashDotDot are the fixed cosmetic styles; Pattern draws bit (i mod 16),
// most significant bit first, of `pattern` at the i-th pixel of a line run,
// the run carrying on across the segments of one polyline or LineTo chain.
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null, Pattern };
struct PenRec {
  PenStyle style = PenStyle::Solid;
  uint16_t pattern = 0xFFFF;
  int32_t width = 1;  // 0 counts as 1
  ColourRef colour = 0;
};

enum class BrushStyle { Solid, Hollow, Hatched };
// Hatches repeat every 8 device pixels, aligned to the surface.
enum class HatchStyle { Horizontal = 0, Vertical = 1, ForwardDiagonal = 2, BackwardDiagonal = 3, Cross = 4, DiagonalCross = 5 };
struct BrushRec {
  BrushStyle style = BrushStyle::Solid;
  ColourRef colour = 0xFFFFFF;
  HatchStyle hatch = HatchStyle::Horizontal;
};

// A font as the system asks for it: cell height in pixels (ascent + descent),
// average character width in pixels (0: the face's own), weight 100..900
// (600 and above draw the bold face), escapement in tenths of a degree
// counter-clockwise.
struct FontRec {
  std::string face = "Courier New";
  int32_t height = 16;
  int32_t width = 0;
  int32_t weight = 400;
  int32_t escapement = 0;
  bool fixedPitch = false;
  bool operator==(const FontRec&) const = default;
};

struct TextMetrics {
  int32_t height = 0, ascent = 0, descent = 0, aveCharWidth = 0;
};

enum class AlignH { Left, Centre, Right };
enum class AlignV { Top, Baseline, Bottom };

// Binary raster operations 1..16 on pen and destination.
enum Rop2 : int32_t {
  kRop2Black = 1, kRop2NotMergePen = 2, kRop2MaskNotPen = 3, kRop2NotCopyPen = 4,
  kRop2MaskPenNot = 5, kRop2Not = 6, kRop2XorPen = 7, kRop2NotMaskPen = 8,
  kRop2MaskPen = 9, kRop2NotXorPen = 10, kRop2Nop = 11, kRop2MergeNotPen = 12,
  kRop2CopyPen = 13, kRop2MergePenNot = 14, kRop2MergePen = 15, kRop2White = 16,
};
// Ternary raster operations for blits: bits 16..23 are the truth table over
// pattern (brush), source and destination, bit index P*4 + S*2 + D.
enum Rop3 : uint32_t {
  kRop3SrcCopy = 0x00CC0020, kRop3SrcPaint = 0x00EE0086, kRop3SrcAnd = 0x008800C6,
  kRop3SrcInvert = 0x00660046, kRop3SrcErase = 0x00440328, kRop3NotSrcCopy = 0x00330008,
  kRop3NotSrcErase = 0x001100A6, kRop3MergeCopy = 0x00C000CA, kRop3MergePaint = 0x00BB0226,
  kRop3PatCopy = 0x00F00021, kRop3PatPaint = 0x00FB0A09, kRop3PatInvert = 0x005A0049,
  kRop3DstInvert = 0x00550009, kRop3Blackness = 0x00000042, kRop3Whiteness = 0x00FF0062,
};

// Applies a binary raster operation to 24-bit pixels.
Pixel ApplyRop2(int32_t rop2, Pixel pen, Pixel dst);
// Applies a ternary raster operation to 24-bit pixels.
Pixel ApplyRop3(uint32_t rop3, Pixel pattern, Pixel src, Pixel dst);

// A device context over a surface. Coordinates of the drawing calls are
// logical: pixel = logical + origin. Drawing touches only pixels inside the
// surface and inside the clip rectangle (device pixels).
class Canvas {
 public:
  explicit Canvas(Surface* target = nullptr);

  void SetTarget(Surface* target);
  Surface* Target() const { return target_; }

  // State, set freely by the owner.
  PenRec pen;
  BrushRec brush;
  int32_t rop2 = kRop2CopyPen;
  ColourRef textColour = 0;
  ColourRef backColour = 0xFFFFFF;
  bool opaqueBackground = false;  // text cells and hatch gaps in backColour
  FontRec font;
  AlignH alignH = AlignH::Left;
  AlignV alignV = AlignV::Top;
  const std::vector<PaletteEntry>* palette = nullptr;  // resolves palette references

  // Viewport origin: logical (0, 0) falls on device pixel (x, y).
  void SetOrigin(int32_t x, int32_t y);
  Point Origin() const { return origin_; }
  // Clip rectangle in device pixels (right and bottom exclusive); cleared, the
  // whole surface is open.
  void SetClip(const Rect& deviceRect);
  void ClearClip();
  // Narrows the clip by a rectangle in logical coordinates (right, bottom exclusive).
  void IntersectClip(const Rect& logicalRect);
  Rect ClipRect() const;  // effective clip in device pixels

  ColourRef Resolve(ColourRef c) const;  // palette reference to RGB

  void MoveTo(int32_t x, int32_t y);
  Point CurrentPosition() const { return position_; }
  // Line from the current position to (x, y), without its last pixel; the pen
  // pattern runs on from the previous LineTo.
  void LineTo(int32_t x, int32_t y);
  void Polyline(const std::vector<Point>& points);
  // Closed polygon, filled with the brush by the alternate (even-odd) rule and
  // outlined with the pen.
  void Polygon(const std::vector<Point>& points);
  // Box from (l, t) to (r - 1, b - 1): outlined with the pen, filled with the
  // brush; with a null pen the brush covers the whole box.
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b);
  // Ellipse inscribed in the box (l, t) .. (r - 1, b - 1), pen and brush as Rectangle.
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b);
  // Fills the box with the brush in copy mode, no outline.
  void FillRect(const Rect& logicalRect, ColourRef colour);

  void SetPixel(int32_t x, int32_t y, ColourRef colour);  // copy mode
  uint32_t GetPixel(int32_t x, int32_t y) const;          // ColourRef, or kInvalidColour

  // Text in cp1252 bytes at (x, y) by the alignment, in the font and text
  // colour; raster operations do not apply to text.
  void TextOut(int32_t x, int32_t y, std::string_view text);
  Size TextExtent(std::string_view text) const;
  TextMetrics Metrics() const;

  // Copies w x h pixels from (sx, sy) of the source to logical (x, y); the
  // brush is the pattern of the operation.
  void BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx,
              int32_t sy, uint32_t rop3);
  // Scales the source box (sx, sy, sw, sh) onto (x, y, w, h) by nearest pixel;
  // negative sizes mirror.
  void StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx,
                  int32_t sy, int32_t sw, int32_t sh, uint32_t rop3);
  // Device-independent pictures: rows bottom-up and padded to 4 bytes.
  // 8 bits per pixel index `table` (256 entries of blue, green, red, 0);
  // 32 bits per pixel are blue, green, red, x.
  void DrawDib8(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bits,
                const uint8_t* table);
  void DrawDib32(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bits);

 private:
  Surface* target_ = nullptr;
  Point origin_{};
  Point position_{};
  bool hasClip_ = false;
  Rect clip_{};
  uint32_t patternPhase_ = 0;  // pen pattern position along a LineTo chain
  friend struct CanvasRaster;
};

// Writes a surface as a 24-bit uncompressed BMP; false when the file cannot be written.
bool SaveSurfaceBmp(const Surface& s, const std::string& path);

}  // namespace zarn::platform
