// The software graphics device: surfaces, raster operations, device state,
// lines, pixels, blits, pictures and the BMP writer. Filled shapes live in
// canvas_shapes.cpp, text in canvas_text.cpp.
#include "platform/canvas.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/canvas_raster.h"

namespace zarn::platform {

// ---------------------------------------------------------------- surface

Surface::Surface(int32_t w, int32_t h, Pixel fill)
    : width(std::max(0, w)), height(std::max(0, h)),
      pixels(size_t(width) * size_t(height), fill) {}

void Surface::Fill(Pixel p) { std::fill(pixels.begin(), pixels.end(), p); }

// Keeps the overlapping top-left part and gives `fill` to the newly gained area. With an unchanged
// size it returns early and nothing is filled, so it cannot serve to clear a surface.
void Surface::Resize(int32_t w, int32_t h, Pixel fill) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == width && h == height) return;
  std::vector<Pixel> next(size_t(w) * size_t(h), fill);
  const int32_t cw = std::min(w, width), ch = std::min(h, height);
  for (int32_t y = 0; y < ch; ++y) {
    const Pixel* from = pixels.data() + size_t(y) * size_t(width);
    std::copy(from, from + cw, next.data() + size_t(y) * size_t(w));
  }
  pixels.swap(next);
  width = w;
  height = h;
}

// ---------------------------------------------------------------- raster operations

Rop2Op::Rop2Op(int32_t rop2, Pixel pen) {
  if (rop2 < 1 || rop2 > 16) return;  // unknown operations leave the surface alone
  const uint32_t t = uint32_t(rop2 - 1);
  // Result bit for (pen P, destination D) is bit P*2+D of t; per bit that is
  // f(D) = f0 ^ (D & (f0 ^ f1)).
  const Pixel f0 = ((t & 1) ? ~pen : 0) | ((t & 4) ? pen : 0);
  // f0 is the result where the destination bit is 0, f1 where it is 1. Operation 7 has t = 6, so
  // f0 = pen and f1 = ~pen, which gives a = all ones and b = pen: an exclusive or. Operation 13
  // has t = 12, so both are the pen, a is 0 and the destination drops out.
  const Pixel f1 = ((t & 2) ? ~pen : 0) | ((t & 8) ? pen : 0);
  a = (f0 ^ f1) & kPixelMask;
  b = f0 & kPixelMask;
}

Pixel ApplyRop2(int32_t rop2, Pixel pen, Pixel dst) { return Rop2Op(rop2, pen)(dst) & kPixelMask; }

// Bits 16 to 23 of the code are a truth table indexed by pattern * 4 + source * 2 + destination.
// Each set entry adds the bits where the three inputs match that index. For 0xCC the entries 2, 3,
// 6 and 7 are set, exactly those with the source bit on, so the result is the source.
Pixel ApplyRop3(uint32_t rop3, Pixel pattern, Pixel src, Pixel dst) {
  const uint32_t t = (rop3 >> 16) & 0xFF;
  Pixel r = 0;
  for (uint32_t idx = 0; idx < 8; ++idx) {
    if (!((t >> idx) & 1)) continue;
    const Pixel p = (idx & 4) ? pattern : ~pattern;
    const Pixel s = (idx & 2) ? src : ~src;
    const Pixel d = (idx & 1) ? dst : ~dst;
    r |= p & s & d;
  }
  return r & kPixelMask;
}

// With the pattern fixed, each result bit depends on source and destination alone. Probing the
// four combinations of all-zero and all-one inputs gives the coefficients of c0 ^ (S & cs) ^ (D &
// cd) ^ (S & D & csd), so the per-pixel work needs no loop over the table. For a source copy f10
// and f11 are full and the others 0, which leaves only cs set.
Rop3Op::Rop3Op(uint32_t rop3, Pixel pattern) {
  const Pixel f00 = ApplyRop3(rop3, pattern, 0, 0);
  const Pixel f01 = ApplyRop3(rop3, pattern, 0, kPixelMask);
  const Pixel f10 = ApplyRop3(rop3, pattern, kPixelMask, 0);
  const Pixel f11 = ApplyRop3(rop3, pattern, kPixelMask, kPixelMask);
  c0 = f00;
  cs = f00 ^ f10;
  cd = f00 ^ f01;
  csd = f00 ^ f01 ^ f10 ^ f11;
}

// ---------------------------------------------------------------- spans and wide pens

void MergeSpans(std::vector<Span>& spans) {
  // Without this exit the final resize would turn an empty list into one holding a made-up span.
  if (spans.empty()) return;
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  size_t out = 0;
  for (size_t i = 1; i < spans.size(); ++i) {
    Span& cur = spans[out];
    const Span& s = spans[i];
    // Ends are inclusive, so spans that merely touch are joined too: 2..5 and 6..9 become 2..9.
    // The 64-bit sum keeps x1 + 1 from overflowing.
    if (s.y == cur.y && int64_t(s.x0) <= int64_t(cur.x1) + 1) {
      // The maximum matters when the next span lies wholly inside the current one.
      cur.x1 = std::max(cur.x1, s.x1);
    } else {
      spans[++out] = s;
    }
  }
  spans.resize(out + 1);
}

namespace {
// Wider pens than this are drawn at this width; it keeps the disc arithmetic
// small and no display is that large.
constexpr int32_t kMaxPenWidth = 8192;

// The floating-point root is only a first guess; the two loops settle it to the exact integer
// floor. Zero and negative input give 0.
int64_t ISqrt(int64_t v) {
  if (v <= 0) return 0;
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}
}  // namespace

WideStroke::WideStroke(int32_t width, const Rect64& clip)
    : width_(std::clamp(width, 1, kMaxPenWidth)), clip_(clip) {
  // A disc of diameter w over pixel centres, centred on the pixel's centre for
  // odd widths and on its top-left corner for even ones (so a 2-wide pen is a
  // 2x2 block). Doubled coordinates keep it in integers.
  const int64_t w = width_;
  const int64_t e = (w % 2 == 0) ? 1 : 0;
  // Width 3 gives rows -1 to 1; width 2 has e = 1 and gives rows -1 to 0. Each row then stores its
  // inclusive reach left and right of the pen position.
  const int64_t j0 = CeilDiv<int64_t>(-w - e, 2), j1 = FloorDiv<int64_t>(w - e, 2);
  discTop_ = int32_t(j0);
  for (int64_t j = j0; j <= j1; ++j) {
    const int64_t dy = 2 * j + e;
    const int64_t s = ISqrt(w * w - dy * dy);
    discLo_.push_back(int32_t(CeilDiv<int64_t>(-s - e, 2)));
    discHi_.push_back(int32_t(FloorDiv<int64_t>(s - e, 2)));
  }
}

// Sweeps the disc along the line and notes, per row, the leftmost and rightmost column it reaches.
// One span per row is enough because a disc swept along a straight line has no gaps within a row.
// The spans are added to those of earlier segments; overlaps between segments are left for Spans()
// to resolve.
void WideStroke::AddSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (clip_.Empty()) return;
  const int64_t reach = width_ + 1;
  // The walk is limited to a box larger than the clip, because a pen centre just outside the clip
  // can still reach into it.
  const Rect64 grown{clip_.left - reach, clip_.top - reach, clip_.right + reach,
                     clip_.bottom + reach};
  const int64_t discRows = int64_t(discLo_.size());
  const int64_t r0 = std::max(std::min(y0, y1) + discTop_, clip_.top);
  const int64_t r1 = std::min(std::max(y0, y1) + discTop_ + discRows, clip_.bottom);
  if (r0 >= r1) return;
  const size_t rows = size_t(r1 - r0);
  // Rows the disc never touches keep low above high and are skipped in the last loop.
  rowLo_.assign(rows, INT64_MAX);
  rowHi_.assign(rows, INT64_MIN);
  WalkLine(x0, y0, x1, y1, true, grown, [&](int32_t x, int32_t y, int64_t) {
    const int64_t base = int64_t(y) + discTop_;
    // Limits the disc's rows to those between r0 and r1, so the index below stays within the row
    // arrays.
    const int64_t k0 = std::max<int64_t>(0, r0 - base), k1 = std::min(discRows, r1 - base);
    for (int64_t k = k0; k < k1; ++k) {
      const size_t idx = size_t(base + k - r0);
      rowLo_[idx] = std::min(rowLo_[idx], int64_t(x) + discLo_[size_t(k)]);
      rowHi_[idx] = std::max(rowHi_[idx], int64_t(x) + discHi_[size_t(k)]);
    }
  });
  for (size_t idx = 0; idx < rows; ++idx) {
    const int64_t lo = std::max(rowLo_[idx], clip_.left);
    // The clip's right edge is exclusive while span ends are inclusive, hence the - 1.
    const int64_t hi = std::min(rowHi_[idx], clip_.right - 1);
    if (lo > hi) continue;
    spans_.push_back({int32_t(r0 + int64_t(idx)), int32_t(lo), int32_t(hi)});
    merged_ = false;
  }
}

// Merges on demand, once after the latest additions. The merge matters for operations that read
// the destination: a pixel covered by two segments must be combined with the pen once, or an
// exclusive or would undo itself.
const std::vector<Span>& WideStroke::Spans() {
  if (!merged_) {
    MergeSpans(spans_);
    merged_ = true;
  }
  return spans_;
}

// ---------------------------------------------------------------- device helpers

uint16_t CanvasRaster::PenPattern(const Canvas& c) {
  // The fixed styles as 16-pixel runs, most significant bit first:
  // dash 10 on 6 off, dot 2 on 2 off, dash-dot 8 on 3 off 2 on 3 off,
  // dash-dot-dot 6 on 2 off 2 on 2 off 2 on 2 off.
  switch (c.pen.style) {
    case PenStyle::Solid: return 0xFFFF;
    case PenStyle::Dash: return 0xFFC0;
    case PenStyle::Dot: return 0xCCCC;
    case PenStyle::DashDot: return 0xFF18;
    case PenStyle::DashDotDot: return 0xFCCC;
    case PenStyle::Null: return 0;
    case PenStyle::Pattern: return c.pen.pattern;
  }
  return 0xFFFF;
}

// Draws a line one pixel wide and advances `phase`, the position in the 16-step pattern, so that
// the next segment continues the dashes where this one stopped. Solid lines advance it as well.
void CanvasRaster::ThinLine(Canvas& c, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                            uint32_t& phase) {
  Surface& s = *c.target_;
  const Rect64 clip = Clip(c);
  const Rop2Op op(c.rop2, PenPixel(c));
  const uint16_t pattern = PenPattern(c);
  int64_t count;
  if (pattern == 0xFFFF && y0 == y1) {
    // Horizontal solid run: one span.
    count = x1 >= x0 ? x1 - x0 : x0 - x1;
    if (y0 >= clip.top && y0 < clip.bottom && count > 0) {
      // The start point is drawn and the end point is not, in either direction: from 4 to 9 gives
      // columns 4..8, from 9 to 4 gives [5, 10), that is 5..9. Joined segments thus do not strike
      // their shared point twice.
      const int64_t a = x1 > x0 ? x0 : x1 + 1, b = x1 > x0 ? x1 : x0 + 1;  // [a, b)
      const int64_t lo = std::max(a, clip.left), hi = std::min(b, clip.right);
      if (lo < hi)
        Rop2Span(&s.pixels[size_t(y0) * size_t(s.width)], int32_t(lo), int32_t(hi), op);
    }
  } else if (pattern == 0xFFFF) {
    count = WalkLine(x0, y0, x1, y1, false, clip, [&](int32_t x, int32_t y, int64_t) {
      Pixel& p = s.At(x, y);
      p = op(p);
    });
  } else {
    const uint32_t start = phase;
    count = WalkLine(x0, y0, x1, y1, false, clip, [&](int32_t x, int32_t y, int64_t i) {
      const uint32_t bit = uint32_t((uint64_t(start) + uint64_t(i)) & 15);
      // The pattern is read from its most significant bit; steps on a clear bit leave the
      // destination as it is.
      if ((pattern >> (15 - bit)) & 1) {
        Pixel& p = s.At(x, y);
        p = op(p);
      }
    });
  }
  // The pattern repeats after 16 steps, so the low four bits suffice: phase 10 plus 9 steps gives
  // 3.
  phase = uint32_t((uint64_t(phase) + uint64_t(count)) & 15);
}

// Does no clipping itself, so the spans must already lie within the surface, as those from
// WideStroke do. Their inclusive ends become exclusive ones with the + 1.
void CanvasRaster::PenSpans(Canvas& c, const std::vector<Span>& spans) {
  Surface& s = *c.target_;
  const Rop2Op op(c.rop2, PenPixel(c));
  for (const Span& sp : spans)
    Rop2Span(&s.pixels[size_t(sp.y) * size_t(s.width)], sp.x0, sp.x1 + 1, op);
}

// Fills columns x0 to x1, both included, of one row. The caller must have clipped them; a reversed
// pair is taken as empty.
void CanvasRaster::BrushSpan(Canvas& c, int32_t y, int32_t x0, int32_t x1) {
  if (x1 < x0 || c.brush.style == BrushStyle::Hollow) return;
  Surface& s = *c.target_;
  Pixel* row = &s.pixels[size_t(y) * size_t(s.width)];
  const Rop2Op op(c.rop2, RgbToPixel(c.Resolve(c.brush.colour)));
  if (c.brush.style == BrushStyle::Solid) {
    Rop2Span(row, x0, x1 + 1, op);
    return;
  }
  // The gaps of a hatch go through the raster operation too, with the background colour as the
  // pen, but only when the background is opaque.
  const Rop2Op back(c.rop2, RgbToPixel(c.Resolve(c.backColour)));
  const bool opaque = c.opaqueBackground;
  // The hatch of this row as 8 bits, bit (x & 7) for column x.
  uint32_t lines = 0;
  for (int32_t i = 0; i < 8; ++i)
    if (HatchBit(c.brush.hatch, i, y)) lines |= 1u << i;
  // The hatch is chosen by surface column and row, not by distance from the shape, so neighbouring
  // shapes share one unbroken pattern.
  for (int32_t x = x0; x <= x1; ++x) {
    if ((lines >> (x & 7)) & 1)
      row[x] = op(row[x]);
    else if (opaque)
      row[x] = back(row[x]);
  }
}

// Strokes a path already given in device coordinates. The dash phase is local: it runs on through
// the corners but starts afresh for each path. `wide` receives the covered spans only when a wide
// pen was used; with a thin or null pen, or fewer than two points, it is left untouched.
void CanvasRaster::StrokePath(Canvas& c, const std::vector<Point64>& pts, bool closed,
                              std::vector<Span>* wide) {
  if (c.pen.style == PenStyle::Null || pts.size() < 2) return;
  const size_t n = pts.size();
  // A closed path has one segment more, and the modulo below leads it from the last point back to
  // the first.
  const size_t segments = closed ? n : n - 1;
  if (PenWidth(c) == 1) {
    uint32_t phase = 0;
    for (size_t i = 0; i < segments; ++i) {
      const Point64& a = pts[i];
      const Point64& b = pts[(i + 1) % n];
      ThinLine(c, a.x, a.y, b.x, b.y, phase);
    }
    return;
  }
  // All segments go into one stroke before anything is painted, so the overlap at each corner is
  // struck once.
  WideStroke stroke(PenWidth(c), Clip(c));
  for (size_t i = 0; i < segments; ++i) {
    const Point64& a = pts[i];
    const Point64& b = pts[(i + 1) % n];
    stroke.AddSegment(a.x, a.y, b.x, b.y);
  }
  PenSpans(c, stroke.Spans());
  if (wide) *wide = stroke.Spans();
}

// ---------------------------------------------------------------- device state

Canvas::Canvas(Surface* target) : target_(target) {}

void Canvas::SetTarget(Surface* target) { target_ = target; }

void Canvas::SetOrigin(int32_t x, int32_t y) { origin_ = {x, y}; }

namespace {
Rect Normalised(Rect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}
// Disjoint rectangles give the all-zero rectangle rather than one with negative sides.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return r.Empty() ? Rect{} : r;
}
}  // namespace

// Takes device coordinates, so the origin plays no part. The rectangle may exceed the surface;
// ClipRect cuts it down when it is read.
void Canvas::SetClip(const Rect& deviceRect) {
  hasClip_ = true;
  clip_ = Normalised(deviceRect);
}

void Canvas::ClearClip() {
  hasClip_ = false;
  clip_ = {};
}

// Unlike SetClip this takes logical coordinates and shifts them by the current origin, clamping so
// that the sum cannot wrap. The result is stored in device coordinates, so a later change of
// origin does not move it.
void Canvas::IntersectClip(const Rect& logicalRect) {
  const Rect l = Normalised(logicalRect);
  const Rect device{Clamp32(int64_t(l.left) + origin_.x), Clamp32(int64_t(l.top) + origin_.y),
                    Clamp32(int64_t(l.right) + origin_.x),
                    Clamp32(int64_t(l.bottom) + origin_.y)};
  Rect base = hasClip_ ? clip_ : Rect{};
  // With no clip set, the whole surface is the starting area; with no target either, the base is
  // empty and so is the resulting clip.
  if (!hasClip_ && target_) base = Rect{0, 0, target_->width, target_->height};
  clip_ = Intersect(base, device);
  hasClip_ = true;
}

// The surface bounds are applied on each call rather than stored, since SetTarget can swap in a
// surface of another size while the clip stays.
Rect Canvas::ClipRect() const {
  if (!target_) return {};
  const Rect surface{0, 0, target_->width, target_->height};
  return hasClip_ ? Intersect(surface, clip_) : Intersect(surface, surface);
}

// Palette references are looked up at the time of drawing, so a changed palette affects later
// drawing only. A missing palette or an index past its end gives black; for plain colours the top
// byte is dropped.
ColourRef Canvas::Resolve(ColourRef c) const {
  if (IsPaletteRef(c)) {
    const size_t index = c & 0xFFFF;
    if (!palette || index >= palette->size()) return 0;
    const PaletteEntry& e = (*palette)[index];
    return MakeRgb(e.red, e.green, e.blue);
  }
  return c & 0x00FFFFFFu;
}

// ---------------------------------------------------------------- lines

void Canvas::MoveTo(int32_t x, int32_t y) {
  position_ = {x, y};
  // Starts the pen pattern afresh, whereas successive LineTo calls carry it on.
  patternPhase_ = 0;
}

// The position moves even when nothing is drawn, for want of a target or because of a null pen, so
// a chain of calls keeps its geometry.
void Canvas::LineTo(int32_t x, int32_t y) {
  if (target_ && pen.style != PenStyle::Null) {
    const int64_t x0 = CanvasRaster::DevX(*this, position_.x);
    const int64_t y0 = CanvasRaster::DevY(*this, position_.y);
    const int64_t x1 = CanvasRaster::DevX(*this, x), y1 = CanvasRaster::DevY(*this, y);
    if (CanvasRaster::PenWidth(*this) == 1) {
      CanvasRaster::ThinLine(*this, x0, y0, x1, y1, patternPhase_);
    } else {
      // Each call has a stroke of its own, so where two wide lines meet the joint is painted by
      // both. Polyline gathers its segments and paints the joint once.
      WideStroke stroke(CanvasRaster::PenWidth(*this), CanvasRaster::Clip(*this));
      stroke.AddSegment(x0, y0, x1, y1);
      CanvasRaster::PenSpans(*this, stroke.Spans());
    }
  }
  position_ = {x, y};
}

// Neither uses nor changes the current position or its dash phase.
void Canvas::Polyline(const std::vector<Point>& points) {
  if (!target_) return;
  std::vector<Point64> pts;
  pts.reserve(points.size());
  for (const Point& p : points)
    pts.push_back({CanvasRaster::DevX(*this, p.x), CanvasRaster::DevY(*this, p.y)});
  CanvasRaster::StrokePath(*this, pts, false, nullptr);
}

// ---------------------------------------------------------------- pixels and fills

void Canvas::FillRect(const Rect& logicalRect, ColourRef colour) {
  // The right and bottom edges are exclusive. The colour is written directly, so neither the brush
  // nor the pen's raster operation has any effect here.
  if (!target_ || logicalRect.Empty()) return;
  const Rect64 clip = CanvasRaster::Clip(*this);
  const int64_t l = std::max<int64_t>(CanvasRaster::DevX(*this, logicalRect.left), clip.left);
  const int64_t r = std::min<int64_t>(CanvasRaster::DevX(*this, logicalRect.right), clip.right);
  const int64_t t = std::max<int64_t>(CanvasRaster::DevY(*this, logicalRect.top), clip.top);
  const int64_t b = std::min<int64_t>(CanvasRaster::DevY(*this, logicalRect.bottom), clip.bottom);
  if (l >= r || t >= b) return;
  const Pixel p = RgbToPixel(Resolve(colour));
  for (int64_t y = t; y < b; ++y) {
    Pixel* row = &target_->pixels[size_t(y) * size_t(target_->width)];
    std::fill(row + l, row + r, p);
  }
}

void Canvas::SetPixel(int32_t x, int32_t y, ColourRef colour) {
  if (!target_) return;
  const int64_t dx = CanvasRaster::DevX(*this, x), dy = CanvasRaster::DevY(*this, y);
  if (!CanvasRaster::Clip(*this).Contains(dx, dy)) return;
  target_->At(int32_t(dx), int32_t(dy)) = RgbToPixel(Resolve(colour));
}

// Gives kInvalidColour without a target and also for a point outside the clip, even if the surface
// has a pixel there.
uint32_t Canvas::GetPixel(int32_t x, int32_t y) const {
  if (!target_) return kInvalidColour;
  const int64_t dx = CanvasRaster::DevX(*this, x), dy = CanvasRaster::DevY(*this, y);
  if (!CanvasRaster::Clip(*this).Contains(dx, dy)) return kInvalidColour;
  return PixelToRgb(target_->At(int32_t(dx), int32_t(dy)));
}

// ---------------------------------------------------------------- blits

namespace {
// The brush as the pattern of a ternary operation: solid brushes give their
// colour, hollow ones black, hatched ones their hatch over the background.
struct BlitPattern {
  bool hatched = false;
  HatchStyle hatch = HatchStyle::Horizontal;
  Rop3Op line, gap;
  // The pattern takes at most two colours in a blit, so both operations are worked out once here
  // instead of per pixel. `gap` is prepared only for hatched brushes, the only case in which At
  // returns it.
  BlitPattern(const Canvas& c, uint32_t rop3) {
    Pixel colour = 0;
    if (c.brush.style != BrushStyle::Hollow) colour = RgbToPixel(c.Resolve(c.brush.colour));
    line = Rop3Op(rop3, colour);
    hatched = c.brush.style == BrushStyle::Hatched;
    hatch = c.brush.hatch;
    if (hatched) gap = Rop3Op(rop3, RgbToPixel(c.Resolve(c.backColour)));
  }
  const Rop3Op& At(int32_t x, int32_t y) const {
    return (!hatched || HatchBit(hatch, x, y)) ? line : gap;
  }
};
}  // namespace

// Clips the box to the target, and to the source if the operation reads it, then picks the
// simplest loop that fits: plain copy, one fixed operation, or a choice per pixel for hatched
// brushes. Zero or negative sizes draw nothing; mirroring is left to StretchBlt.
void Canvas::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx,
                    int32_t sy, uint32_t rop3) {
  if (!target_ || w <= 0 || h <= 0) return;
  const Rect64 clip = CanvasRaster::Clip(*this);
  const int64_t X = CanvasRaster::DevX(*this, x), Y = CanvasRaster::DevY(*this, y);
  int64_t l = std::max(X, clip.left), r = std::min(X + w, clip.right);
  int64_t t = std::max(Y, clip.top), b = std::min(Y + h, clip.bottom);
  const bool usesSource = Rop3UsesSource(rop3);
  if (usesSource) {
    // Only where the source has pixels.
    l = std::max(l, X - sx);
    // Example: X = 10, w = 20, sx = -3 and a source 8 wide leave columns 13 to 20, whose first
    // source column is -3 + 3 = 0.
    r = std::min(r, X - sx + src.width);
    t = std::max(t, Y - sy);
    b = std::min(b, Y - sy + src.height);
  }
  if (l >= r || t >= b) return;

  // A blit within one surface reads a copy, so overlapping boxes see the
  // source as it was before the blit.
  Surface copy;
  const Surface* from = &src;
  int64_t fromX = sx + (l - X), fromY = sy + (t - Y);
  if (usesSource && &src == target_) {
    // Only the visible part is copied, which is why the source position restarts at 0 afterwards.
    copy = Surface(int32_t(r - l), int32_t(b - t));
    for (int64_t row = 0; row < b - t; ++row) {
      const Pixel* p = &src.pixels[size_t(fromY + row) * size_t(src.width) + size_t(fromX)];
      std::copy(p, p + (r - l), &copy.pixels[size_t(row) * size_t(copy.width)]);
    }
    from = &copy;
    fromX = fromY = 0;
  }

  const BlitPattern pattern(*this, rop3);
  // Only the truth-table byte decides what an operation does, so the other bits of the code are
  // ignored in the comparison.
  const bool plainCopy = (rop3 & 0x00FF0000u) == (kRop3SrcCopy & 0x00FF0000u);
  for (int64_t row = t; row < b; ++row) {
    Pixel* dst = &target_->pixels[size_t(row) * size_t(target_->width)];
    const Pixel* s =
        usesSource ? &from->pixels[size_t(fromY + (row - t)) * size_t(from->width) + size_t(fromX)]
                   : nullptr;
    if (plainCopy) {
      for (int64_t col = l; col < r; ++col) dst[col] = s[col - l] & kPixelMask;
      continue;
    }
    if (!pattern.hatched) {
      const Rop3Op op = pattern.line;
      if (s) {
        for (int64_t col = l; col < r; ++col) dst[col] = op(s[col - l], dst[col]);
      } else {
        // The operation does not depend on the source here, so 0 serves as a placeholder.
        for (int64_t col = l; col < r; ++col) dst[col] = op(0, dst[col]);
      }
      continue;
    }
    for (int64_t col = l; col < r; ++col) {
      const Rop3Op& op = pattern.At(int32_t(col), int32_t(row));
      dst[col] = op(s ? s[col - l] : 0, dst[col]);
    }
  }
}

namespace {
// Source index for each of `count` destination steps when `span` source
// pixels map onto `dest` destination ones by nearest pixel centre. Step i of
// a box laid out from its anchor p with size n is pixel p + i (n > 0) or
// p - 1 - i (n < 0); the same holds for the source, so opposite signs mirror.
int64_t StretchIndex(int64_t i, int64_t dest, int64_t span) {
  // The centre of step i is (2i + 1) / 2 destination pixels from the anchor. Stretching 2 pixels
  // to 4 gives 0, 0, 1, 1; shrinking 6 to 3 gives 1, 3, 5. For i below |dest| the result stays
  // below |span|.
  const Int128 num = (Int128(2) * i + 1) * (span < 0 ? -span : span);
  return int64_t(num / (Int128(2) * (dest < 0 ? -dest : dest)));
}
}  // namespace

// Negative sizes lay a box out leftwards or upwards from its anchor, and opposite signs on the two
// sides mirror the picture. Zero sizes draw nothing.
void Canvas::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src,
                        int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop3) {
  if (!target_ || w == 0 || h == 0 || sw == 0 || sh == 0) return;
  // Equal positive sizes need no index mapping, so the simpler blit takes over.
  if (w > 0 && h > 0 && w == sw && h == sh) {
    BitBlt(x, y, w, h, src, sx, sy, rop3);
    return;
  }
  const Rect64 clip = CanvasRaster::Clip(*this);
  const int64_t X = CanvasRaster::DevX(*this, x), Y = CanvasRaster::DevY(*this, y);
  // With X = 10 and w = -4 the box covers columns 6 to 9.
  const int64_t boxL = w > 0 ? X : X + w, boxT = h > 0 ? Y : Y + h;
  const int64_t l = std::max(boxL, clip.left);
  const int64_t r = std::min(boxL + std::abs(int64_t(w)), clip.right);
  const int64_t t = std::max(boxT, clip.top);
  const int64_t b = std::min(boxT + std::abs(int64_t(h)), clip.bottom);
  if (l >= r || t >= b) return;
  const bool usesSource = Rop3UsesSource(rop3);

  // Source column per visible destination column, -1 where the source has none.
  std::vector<int64_t> cols(size_t(r - l));
  for (int64_t col = l; col < r; ++col) {
    // Counts steps from the anchor, not from the left edge: in that same box column 9 is step 0
    // and column 6 is step 3. A source of width 4 from sx = 0 then appears mirrored.
    const int64_t i = w > 0 ? col - X : X - 1 - col;
    const int64_t j = StretchIndex(i, w, sw);
    const int64_t s = sw > 0 ? int64_t(sx) + j : int64_t(sx) - 1 - j;
    // Marking the column instead of narrowing the box leaves those destination pixels unchanged,
    // and lets operations without a source still fill the whole box.
    cols[size_t(col - l)] = (s >= 0 && s < src.width) ? s : -1;
  }
  Surface copy;
  const Surface* from = &src;
  if (usesSource && &src == target_) {
    // The whole surface is copied, so the source columns and rows already computed remain valid.
    copy = src;
    from = &copy;
  }
  const BlitPattern pattern(*this, rop3);
  for (int64_t row = t; row < b; ++row) {
    const int64_t i = h > 0 ? row - Y : Y - 1 - row;
    const int64_t j = StretchIndex(i, h, sh);
    const int64_t srow = sh > 0 ? int64_t(sy) + j : int64_t(sy) - 1 - j;
    const bool rowInside = srow >= 0 && srow < from->height;
    // Rows outside the source are skipped only if the operation reads it.
    if (usesSource && !rowInside) continue;
    Pixel* dst = &target_->pixels[size_t(row) * size_t(target_->width)];
    const Pixel* s = usesSource ? &from->pixels[size_t(srow) * size_t(from->width)] : nullptr;
    const int64_t* sc = cols.data() - l;
    if (usesSource && !pattern.hatched) {
      const Rop3Op op = pattern.line;
      for (int64_t col = l; col < r; ++col)
        if (sc[col] >= 0) dst[col] = op(s[sc[col]], dst[col]);
      continue;
    }
    // Handles the remaining cases: hatched brushes, and operations that do not read the source.
    for (int64_t col = l; col < r; ++col) {
      Pixel sp = 0;
      if (usesSource) {
        if (sc[col] < 0) continue;
        sp = s[sc[col]];
      }
      dst[col] = pattern.At(int32_t(col), int32_t(row))(sp, dst[col]);
    }
  }
}

// ---------------------------------------------------------------- device-independent pictures

namespace {
// Visible part of a w x h picture drawn at device (X, Y).
struct DibArea {
  // Device coordinates with exclusive right and bottom edges.
  int64_t l = 0, t = 0, r = 0, b = 0;
  bool Empty() const { return l >= r || t >= b; }
};
DibArea VisibleDib(const Rect64& clip, int64_t X, int64_t Y, int32_t w, int32_t h) {
  return {std::max(X, clip.left), std::max(Y, clip.top), std::min(X + w, clip.right),
          std::min(Y + h, clip.bottom)};
}
}  // namespace

// Draws an 8-bit picture stored bottom row first. The table must hold 256 entries of four bytes,
// blue, green, red and one ignored, because all of them are read whichever indices the picture
// uses. Pixels are written directly, without a raster operation.
void Canvas::DrawDib8(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bits,
                      const uint8_t* table) {
  if (!target_ || !bits || !table || w <= 0 || h <= 0) return;
  const int64_t X = CanvasRaster::DevX(*this, x), Y = CanvasRaster::DevY(*this, y);
  const DibArea a = VisibleDib(CanvasRaster::Clip(*this), X, Y, w, h);
  if (a.Empty()) return;
  Pixel lut[256];
  for (int i = 0; i < 256; ++i)
    lut[i] = Pixel(table[i * 4]) | (Pixel(table[i * 4 + 1]) << 8) | (Pixel(table[i * 4 + 2]) << 16);
  // Stored rows are padded to four bytes, so a width of 5 takes 8.
  const size_t stride = (size_t(w) + 3) & ~size_t(3);
  for (int64_t row = a.t; row < a.b; ++row) {
    // Flips the rows: in a picture 3 high, the top row on screen is stored row 2.
    const uint8_t* in = bits + size_t(h - 1 - (row - Y)) * stride;
    Pixel* dst = &target_->pixels[size_t(row) * size_t(target_->width)];
    for (int64_t col = a.l; col < a.r; ++col) dst[col] = lut[in[col - X]];
  }
}

// The same bottom-up layout with the colours in the pixels themselves. The fourth byte is ignored,
// so there is no blending, and rows need no padding as each pixel already fills four bytes.
void Canvas::DrawDib32(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bits) {
  if (!target_ || !bits || w <= 0 || h <= 0) return;
  const int64_t X = CanvasRaster::DevX(*this, x), Y = CanvasRaster::DevY(*this, y);
  const DibArea a = VisibleDib(CanvasRaster::Clip(*this), X, Y, w, h);
  if (a.Empty()) return;
  const size_t stride = size_t(w) * 4;
  for (int64_t row = a.t; row < a.b; ++row) {
    const uint8_t* in = bits + size_t(h - 1 - (row - Y)) * stride;
    Pixel* dst = &target_->pixels[size_t(row) * size_t(target_->width)];
    for (int64_t col = a.l; col < a.r; ++col) {
      const uint8_t* p = in + size_t(col - X) * 4;
      dst[col] = Pixel(p[0]) | (Pixel(p[1]) << 8) | (Pixel(p[2]) << 16);
    }
  }
}

// ---------------------------------------------------------------- BMP writer

namespace {
// Writes the low byte first whatever the host's byte order, as the BMP format requires.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
}  // namespace

// Builds the complete file in memory and then writes it in one go. A surface whose pixel vector is
// shorter than its stated size is refused, since the row loop relies on that size.
bool SaveSurfaceBmp(const Surface& s, const std::string& path) {
  if (s.width < 0 || s.height < 0 || s.pixels.size() < size_t(s.width) * size_t(s.height))
    return false;
  // Rounds up to a multiple of four: 5 pixels are 15 bytes and take 16.
  const uint64_t rowBytes = (uint64_t(s.width) * 3 + 3) & ~uint64_t(3);
  const uint64_t imageBytes = rowBytes * uint64_t(s.height);
  constexpr uint32_t kHeaderBytes = 14 + 40;
  if (imageBytes + kHeaderBytes > UINT32_MAX) return false;  // the format's sizes are 32-bit

  std::vector<uint8_t> out;
  out.reserve(size_t(kHeaderBytes + imageBytes));
  out.push_back('B');
  out.push_back('M');
  Put32(out, uint32_t(kHeaderBytes + imageBytes));  // file size
  Put32(out, 0);                                    // reserved
  Put32(out, kHeaderBytes);                         // offset of the pixels
  Put32(out, 40);                                   // info header size
  Put32(out, uint32_t(s.width));
  Put32(out, uint32_t(s.height));  // positive: rows bottom-up
  Put16(out, 1);                   // planes
  Put16(out, 24);                  // bits per pixel
  Put32(out, 0);                   // uncompressed
  Put32(out, uint32_t(imageBytes));
  Put32(out, 2835);  // 72 dpi, in pixels per metre
  Put32(out, 2835);
  Put32(out, 0);  // colours used
  Put32(out, 0);  // important colours
  // Runs from the last row upwards to match the positive height in the header.
  for (int32_t y = s.height - 1; y >= 0; --y) {
    const Pixel* row = s.pixels.data() + size_t(y) * size_t(s.width);
    for (int32_t x = 0; x < s.width; ++x) {
      out.push_back(uint8_t(row[x]));
      out.push_back(uint8_t(row[x] >> 8));
      out.push_back(uint8_t(row[x] >> 16));
    }
    for (uint64_t pad = uint64_t(s.width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing flushes what is still buffered, so a write error may show only here. It is done on its
  // own line so that the file is closed even after a short write; a failed save can leave a
  // partial file behind.
  const bool closed = std::fclose(f) == 0;
  return written && closed;
}

}  // namespace zarn::platform
