// Internal rasterising helpers shared by the canvas sources. Not part of the
// device's public face: only canvas*.cpp include it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"

namespace zarn::platform {

// Wide enough for products of two 34-bit coordinates, which device
// coordinates (logical + origin) can reach.
__extension__ typedef __int128 Int128;

// Floor and ceiling division by a positive denominator.
template <typename T>
inline T FloorDiv(T num, T den) {
  T q = num / den;
  if ((num % den != 0) && (num < 0)) --q;
  return q;
}
template <typename T>
inline T CeilDiv(T num, T den) {
  T q = num / den;
  if ((num % den != 0) && (num > 0)) ++q;
  return q;
}

inline int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A box in 64-bit device coordinates, right and bottom exclusive.
struct Rect64 {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int64_t x, int64_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};
inline Rect64 ToRect64(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

struct Point64 {
  int64_t x = 0, y = 0;
};

// A binary raster operation with its pen fixed, reduced to dst -> (dst & a) ^ b.
// Every one of the 16 operations has that form once the pen is known, so the
// inner loops carry no branch on the operation.
struct Rop2Op {
  Pixel a = kPixelMask, b = 0;
  Rop2Op() = default;
  Rop2Op(int32_t rop2, Pixel pen);
  Pixel operator()(Pixel dst) const { return (dst & a) ^ b; }
  bool Constant() const { return a == 0; }  // result ignores the destination
  bool Nop() const { return a == kPixelMask && b == 0; }
};

// A ternary raster operation with its pattern fixed, in algebraic normal form
// over source and destination: c0 ^ (s & cs) ^ (d & cd) ^ (s & d & csd).
struct Rop3Op {
  Pixel c0 = 0, cs = 0, cd = 0, csd = 0;
  Rop3Op() = default;
  Rop3Op(uint32_t rop3, Pixel pattern);
  Pixel operator()(Pixel s, Pixel d) const {
    return (c0 ^ (s & cs) ^ (d & cd) ^ (s & d & csd)) & kPixelMask;
  }
};

inline bool Rop3UsesSource(uint32_t rop3) {
  uint32_t t = (rop3 >> 16) & 0xFF;
  return (((t >> 2) ^ t) & 0x33) != 0;
}

// Applies the operation to row[x0, x1).
inline void Rop2Span(Pixel* row, int32_t x0, int32_t x1, const Rop2Op& op) {
  if (x1 <= x0 || op.Nop()) return;
  if (op.Constant()) {
    std::fill(row + x0, row + x1, op.b);
    return;
  }
  for (int32_t x = x0; x < x1; ++x) row[x] = op(row[x]);
}

// Whether device pixel (x, y) lies on a hatch line; hatches repeat every 8
// pixels from the surface's top-left corner. ForwardDiagonal runs down to the
// right ("\"), BackwardDiagonal up to the right ("/").
inline bool HatchBit(HatchStyle h, int32_t x, int32_t y) {
  bool horizontal = (y & 7) == 0;
  bool vertical = (x & 7) == 0;
  bool forward = ((x - y) & 7) == 0;
  bool backward = ((x + y) & 7) == 0;
  switch (h) {
    case HatchStyle::Horizontal: return horizontal;
    case HatchStyle::Vertical: return vertical;
    case HatchStyle::ForwardDiagonal: return forward;
    case HatchStyle::BackwardDiagonal: return backward;
    case HatchStyle::Cross: return horizontal || vertical;
    case HatchStyle::DiagonalCross: return forward || backward;
  }
  return false;
}

// Visits the pixels of the Bresenham line from (x0, y0) towards (x1, y1) that
// fall inside `clip`, calling f(x, y, i) with i the pixel's index along the
// whole unclipped line. The minor coordinate of pixel i is round(i * minor /
// major) with halves rounded away from the start. With includeLast false the
// end point itself is left out. The visited index range is found analytically,
// so coordinates far outside the clip cost nothing.
// Returns the number of pixels of the unclipped line.
template <typename F>
int64_t WalkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool includeLast,
                 const Rect64& clip, F&& f) {
  const int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
  const int64_t n = std::max(adx, ady);
  const int64_t count = n + (includeLast ? 1 : 0);
  if (count <= 0 || clip.Empty()) return count;
  if (n == 0) {
    if (clip.Contains(x0, y0)) f(int32_t(x0), int32_t(y0), int64_t(0));
    return count;
  }
  const bool xMajor = adx >= ady;
  const int64_t mnr = xMajor ? ady : adx;
  const int64_t maj0 = xMajor ? x0 : y0, min0 = xMajor ? y0 : x0;
  const int64_t majStep = (xMajor ? x1 >= x0 : y1 >= y0) ? 1 : -1;
  const int64_t minStep = (xMajor ? y1 >= y0 : x1 >= x0) ? 1 : -1;
  const int64_t majLo = xMajor ? clip.left : clip.top;
  const int64_t majHi = (xMajor ? clip.right : clip.bottom) - 1;
  const int64_t minLo = xMajor ? clip.top : clip.left;
  const int64_t minHi = (xMajor ? clip.bottom : clip.right) - 1;

  int64_t iBegin = 0, iLast = count - 1;
  const int64_t twoN = 2 * n, twoM = 2 * mnr;
  // Pixel 0 has offset 0 and the remainder n: a line whose ends both lie in
  // the clip lies in it whole, and needs none of the divisions below.
  int64_t q = 0, rem = n;
  if (!(clip.Contains(x0, y0) && clip.Contains(x1, y1))) {
    // Major axis: the coordinate moves one pixel per step.
    if (majStep > 0) {
      iBegin = std::max(iBegin, majLo - maj0);
      iLast = std::min(iLast, majHi - maj0);
    } else {
      iBegin = std::max(iBegin, maj0 - majHi);
      iLast = std::min(iLast, maj0 - majLo);
    }
    if (iBegin > iLast) return count;
    // Minor axis: the offset q(i) must stay within [a, b].
    const int64_t a = minStep > 0 ? minLo - min0 : min0 - minHi;
    const int64_t b = minStep > 0 ? minHi - min0 : min0 - minLo;
    if (mnr == 0) {
      if (a > 0 || b < 0) return count;
    } else {
      const Int128 den = Int128(2) * mnr;
      Int128 lo = CeilDiv<Int128>((Int128(2) * a - 1) * n, den);
      Int128 hi = CeilDiv<Int128>((Int128(2) * b + 1) * n, den) - 1;
      if (lo > iBegin) iBegin = lo > Int128(iLast) ? iLast + 1 : int64_t(lo);
      if (hi < iLast) iLast = hi < Int128(iBegin) ? iBegin - 1 : int64_t(hi);
      if (iBegin > iLast) return count;
    }
    const Int128 start = Int128(2) * iBegin * mnr + n;
    q = int64_t(start / twoN);
    rem = int64_t(start % twoN);
  }
  int64_t maj = maj0 + majStep * iBegin;
  for (int64_t i = iBegin; i <= iLast; ++i) {
    const int64_t mn = min0 + minStep * q;
    if (xMajor)
      f(int32_t(maj), int32_t(mn), i);
    else
      f(int32_t(mn), int32_t(maj), i);
    maj += majStep;
    rem += twoM;
    if (rem >= twoN) {
      rem -= twoN;
      ++q;
    }
  }
  return count;
}

// A horizontal run of pixels [x0, x1] (inclusive) on row y.
struct Span {
  int32_t y, x0, x1;
};

// Sorts spans by row and start and merges the ones that overlap or touch, so
// that every pixel of the union appears exactly once.
void MergeSpans(std::vector<Span>& spans);

// The pixel sets of the pen drawn with widths above one: round discs stamped
// along the Bresenham path of every segment, kept as merged spans inside clip.
class WideStroke {
 public:
  WideStroke(int32_t width, const Rect64& clip);
  void AddSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  // Merged spans of the union of the segments added so far.
  const std::vector<Span>& Spans();

 private:
  int32_t width_;
  Rect64 clip_;
  std::vector<int32_t> discLo_, discHi_;  // disc offsets per row, row -radiusUp..
  int32_t discTop_ = 0;                   // row offset of discLo_[0]
  std::vector<Span> spans_;
  std::vector<int64_t> rowLo_, rowHi_;
  bool merged_ = true;
};

// Removes from the span [x0, x1] of row y every pixel covered by the sorted,
// merged `cover` spans and calls f(y, a, b) for each remaining run.
template <typename F>
void SubtractSpans(int32_t y, int32_t x0, int32_t x1, const std::vector<Span>& cover, F&& f) {
  auto it = std::lower_bound(cover.begin(), cover.end(), y,
                             [](const Span& s, int32_t row) { return s.y < row; });
  int32_t x = x0;
  for (; it != cover.end() && it->y == y && x <= x1; ++it) {
    if (it->x1 < x) continue;
    if (it->x0 > x1) break;
    if (it->x0 > x) f(y, x, it->x0 - 1);
    x = std::max(x, it->x1 + 1);
  }
  if (x <= x1) f(y, x, x1);
}

// Friend of Canvas: the drawing work that needs the device's private state.
struct CanvasRaster {
  static Rect64 Clip(const Canvas& c) { return ToRect64(c.ClipRect()); }
  static Pixel PenPixel(const Canvas& c) { return RgbToPixel(c.Resolve(c.pen.colour)); }
  static int32_t PenWidth(const Canvas& c) { return std::max<int32_t>(1, c.pen.width); }
  // The 16-bit on/off pattern of a one-pixel pen.
  static uint16_t PenPattern(const Canvas& c);
  static int64_t DevX(const Canvas& c, int32_t x) { return int64_t(x) + c.origin_.x; }
  static int64_t DevY(const Canvas& c, int32_t y) { return int64_t(y) + c.origin_.y; }

  // One-pixel pen line in device coordinates, last pixel left out; `phase`
  // is the pattern position of its first pixel and moves on by its length.
  static void ThinLine(Canvas& c, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                       uint32_t& phase);
  // Writes merged spans through the pen's raster operation.
  static void PenSpans(Canvas& c, const std::vector<Span>& spans);
  // Fills row y, pixels [x0, x1] (already clipped), with the brush through rop2.
  static void BrushSpan(Canvas& c, int32_t y, int32_t x0, int32_t x1);
  // Outlines a path of device points with the pen; closed joins the last
  // point to the first. Wide pens draw every covered pixel once and return
  // the covered spans in `wide` so fills can leave them out.
  static void StrokePath(Canvas& c, const std::vector<Point64>& pts, bool closed,
                         std::vector<Span>* wide);
};

}  // namespace zarn::platform
