// Filled shapes of the software device: polygons, rectangles and ellipses.
#include <cmath>

#include "platform/canvas.h"
#include "platform/canvas_raster.h"

namespace zarn::platform {

namespace {

// ---------------------------------------------------------------- polygon fill

// A polygon edge oriented downwards; it crosses the centres of rows [ya, yb).
struct PolyEdge {
  int64_t xa, ya, xb, yb;
};

// The first pixel whose centre lies at or right of the edge's crossing with
// the centre line of row py. With the crossing at x = num / den (den > 0),
// that is the smallest px with px + 0.5 >= x.
template <typename T>
int64_t CrossingPixel(const PolyEdge& e, int64_t py) {
  const T dy = T(e.yb - e.ya);
  const T den = T(2) * dy;
  const T num = T(2) * T(e.xa) * dy + (T(2) * T(py) + 1 - T(2) * T(e.ya)) * T(e.xb - e.xa);
  return int64_t(CeilDiv<T>(T(2) * num - den, T(2) * den));
}

}  // namespace

void Canvas::Polygon(const std::vector<Point>& points) {
  if (!target_ || points.size() < 2) return;
  std::vector<Point64> pts;
  pts.reserve(points.size());
  int64_t extent = 0;
  for (const Point& p : points) {
    pts.push_back({CanvasRaster::DevX(*this, p.x), CanvasRaster::DevY(*this, p.y)});
    extent = std::max({extent, std::abs(pts.back().x), std::abs(pts.back().y)});
  }
  const Rect64 clip = CanvasRaster::Clip(*this);

  if (brush.style != BrushStyle::Hollow && pts.size() >= 3 && !clip.Empty()) {
    // Even-odd fill over pixel centres: a pixel is inside when its centre is.
    std::vector<PolyEdge> edges;
    edges.reserve(pts.size());
    int64_t yMin = INT64_MAX, yMax = INT64_MIN;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Point64& a = pts[i];
      const Point64& b = pts[(i + 1) % pts.size()];
      if (a.y == b.y) continue;
      edges.push_back(a.y < b.y ? PolyEdge{a.x, a.y, b.x, b.y} : PolyEdge{b.x, b.y, a.x, a.y});
      yMin = std::min(yMin, edges.back().ya);
      yMax = std::max(yMax, edges.back().yb);
    }
    std::sort(edges.begin(), edges.end(),
              [](const PolyEdge& a, const PolyEdge& b) { return a.ya < b.ya; });
    // Small coordinates keep the crossing arithmetic in 64 bits.
    const bool narrow = extent < (int64_t(1) << 28);
    const int64_t r0 = std::max(yMin, clip.top), r1 = std::min(yMax, clip.bottom);
    std::vector<size_t> active;
    std::vector<int64_t> xs;
    size_t next = 0;
    for (int64_t py = r0; py < r1; ++py) {
      while (next < edges.size() && edges[next].ya <= py) {
        if (edges[next].yb > py) active.push_back(next);
        ++next;
      }
      active.erase(std::remove_if(active.begin(), active.end(),
                                  [&](size_t e) { return edges[e].yb <= py; }),
                   active.end());
      xs.clear();
      for (size_t e : active)
        xs.push_back(narrow ? CrossingPixel<int64_t>(edges[e], py)
                            : CrossingPixel<Int128>(edges[e], py));
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        const int64_t a = std::max(xs[k], clip.left), b = std::min(xs[k + 1], clip.right);
        if (a < b) CanvasRaster::BrushSpan(*this, int32_t(py), int32_t(a), int32_t(b - 1));
      }
    }
  }
  CanvasRaster::StrokePath(*this, pts, true, nullptr);
}

// ---------------------------------------------------------------- rectangle

void Canvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!target_) return;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l == r || t == b) return;
  // Inclusive device box.
  const int64_t L = CanvasRaster::DevX(*this, l), R = CanvasRaster::DevX(*this, r) - 1;
  const int64_t T = CanvasRaster::DevY(*this, t), B = CanvasRaster::DevY(*this, b) - 1;
  const Rect64 clip = CanvasRaster::Clip(*this);
  if (clip.Empty()) return;

  auto fillBox = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                     const std::vector<Span>* cover) {
    const int64_t a = std::max(x0, clip.left), z = std::min(x1, clip.right - 1);
    const int64_t top = std::max(y0, clip.top), bottom = std::min(y1, clip.bottom - 1);
    if (a > z || brush.style == BrushStyle::Hollow) return;
    for (int64_t y = top; y <= bottom; ++y) {
      if (cover && !cover->empty()) {
        SubtractSpans(int32_t(y), int32_t(a), int32_t(z), *cover,
                      [&](int32_t row, int32_t x0s, int32_t x1s) {
                        CanvasRaster::BrushSpan(*this, row, x0s, x1s);
                      });
      } else {
        CanvasRaster::BrushSpan(*this, int32_t(y), int32_t(a), int32_t(z));
      }
    }
  };

  if (pen.style == PenStyle::Null) {
    fillBox(L, T, R, B, nullptr);
    return;
  }
  if (CanvasRaster::PenWidth(*this) == 1) {
    // The border walked clockwise from the top-left corner, each pixel once;
    // a one-pixel-thin box is a single run.
    uint32_t phase = 0;
    if (L == R)
      CanvasRaster::ThinLine(*this, L, T, L, B + 1, phase);
    else if (T == B)
      CanvasRaster::ThinLine(*this, L, T, R + 1, T, phase);
    else
      CanvasRaster::StrokePath(*this, {{L, T}, {R, T}, {R, B}, {L, B}}, true, nullptr);
    fillBox(L + 1, T + 1, R - 1, B - 1, nullptr);
    return;
  }
  std::vector<Span> cover;
  CanvasRaster::StrokePath(*this, {{L, T}, {R, T}, {R, B}, {L, B}}, true, &cover);
  fillBox(L + 1, T + 1, R - 1, B - 1, &cover);
}

// ---------------------------------------------------------------- ellipse

namespace {

// The pixels of an ellipse filling a W x H box: row j spans from
// inset(j) to W - 1 - inset(j) (offsets from the box's left). A pixel is in
// when its centre is inside the inscribed ellipse, except that the middle
// row(s) always span the whole width and every row keeps at least its
// centre pixel(s), so the shape touches all four sides of its box even when
// very flat or thin. Rows are mirrored about the middle, so the shape is
// symmetric both ways.
class EllipseRows {
 public:
  EllipseRows(int64_t w, int64_t h)
      : w_(w), h_(h), exact_(w < (int64_t(1) << 31) && h < (int64_t(1) << 31)) {}

  int64_t Inset(int64_t j) const {
    const int64_t jj = std::min(j, h_ - 1 - j);
    if (2 * jj + 2 >= h_) return 0;
    const int64_t s = h_ - 1 - 2 * jj;  // doubled distance of the row centre from the middle
    // Largest k = |2 px + 1 - W| (same parity as W - 1) with the centre inside:
    // k^2 H^2 + s^2 W^2 <= W^2 H^2.
    const long double ratio = static_cast<long double>(s) / static_cast<long double>(h_);
    const long double est =
        static_cast<long double>(w_) * std::sqrt(std::max<long double>(0, 1 - ratio * ratio));
    int64_t k = std::min<int64_t>(w_ - 1, int64_t(est));
    if ((w_ - 1 - k) & 1) --k;
    while (k + 2 <= w_ - 1 && Inside(k + 2, s)) k += 2;
    while (k >= 0 && !Inside(k, s)) k -= 2;
    if (k < 0) return (w_ - 1) / 2;
    return (w_ - 1 - k) / 2;
  }

 private:
  bool Inside(int64_t k, int64_t s) const {
    if (exact_) {
      const Int128 ww = Int128(w_) * w_, hh = Int128(h_) * h_;
      return Int128(k) * k * hh + Int128(s) * s * ww <= ww * hh;
    }
    const long double a = static_cast<long double>(k) / static_cast<long double>(w_);
    const long double b = static_cast<long double>(s) / static_cast<long double>(h_);
    return a * a + b * b <= 1;
  }
  int64_t w_, h_;
  bool exact_;
};

// Row spans, inclusive device columns, of an ellipse box; rows outside the box are empty.
struct EllipseBox {
  int64_t left, top, width, height;
  EllipseRows rows;
  EllipseBox(int64_t l, int64_t t, int64_t w, int64_t h)
      : left(l), top(t), width(w), height(h), rows(w, h) {}
  bool Row(int64_t y, int64_t& lo, int64_t& hi) const {
    if (width <= 0 || height <= 0 || y < top || y >= top + height) return false;
    const int64_t inset = rows.Inset(y - top);
    lo = left + inset;
    hi = left + width - 1 - inset;
    return true;
  }
};

// Row y of the shape with its interior [inL, inR] (empty when inL > inR):
// the pixels of [lo, hi] outside the interior are the one-pixel outline,
// those with a 4-neighbour outside the shape.
void OutlineRow(const EllipseBox& box, int64_t y, int64_t& lo, int64_t& hi, int64_t& inL,
                int64_t& inR) {
  box.Row(y, lo, hi);
  if (y == box.top || y == box.top + box.height - 1) {
    inL = 1;
    inR = 0;
    return;
  }
  inL = lo + 1;
  inR = hi - 1;
  int64_t a = 0, b = 0;
  box.Row(y - 1, a, b);
  inL = std::max(inL, a);
  inR = std::min(inR, b);
  box.Row(y + 1, a, b);
  inL = std::max(inL, a);
  inR = std::min(inR, b);
}

}  // namespace

void Canvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!target_) return;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const int64_t L = CanvasRaster::DevX(*this, l), T = CanvasRaster::DevY(*this, t);
  const int64_t W = int64_t(r) - l, H = int64_t(b) - t;
  if (W <= 0 || H <= 0) return;
  const Rect64 clip = CanvasRaster::Clip(*this);
  if (clip.Empty()) return;
  Surface& surface = *target_;
  const Rop2Op penOp(rop2, CanvasRaster::PenPixel(*this));
  const bool fill = brush.style != BrushStyle::Hollow;

  // Clipped runs of the pen and of the brush.
  auto penRun = [&](int64_t y, int64_t x0, int64_t x1) {
    if (y < clip.top || y >= clip.bottom) return;
    x0 = std::max(x0, clip.left);
    x1 = std::min(x1, clip.right - 1);
    if (x0 <= x1)
      Rop2Span(&surface.pixels[size_t(y) * size_t(surface.width)], int32_t(x0), int32_t(x1 + 1),
               penOp);
  };
  auto brushRun = [&](int64_t y, int64_t x0, int64_t x1) {
    if (!fill || y < clip.top || y >= clip.bottom) return;
    x0 = std::max(x0, clip.left);
    x1 = std::min(x1, clip.right - 1);
    if (x0 <= x1) CanvasRaster::BrushSpan(*this, int32_t(y), int32_t(x0), int32_t(x1));
  };

  const int64_t rowBegin = std::max(T, clip.top), rowEnd = std::min(T + H, clip.bottom);

  if (pen.style == PenStyle::Null) {
    const EllipseBox box(L, T, W, H);
    for (int64_t y = rowBegin; y < rowEnd; ++y) {
      int64_t lo = 0, hi = -1;
      box.Row(y, lo, hi);
      brushRun(y, lo, hi);
    }
    return;
  }

  const int32_t width = CanvasRaster::PenWidth(*this);
  if (width > 1) {
    // A ring `width` thick centred on the outline: the shape grown by
    // (width - 1) / 2 minus the shape shrunk by the rest; the brush fills
    // the shrunk shape.
    const int64_t grow = (width - 1) / 2, shrink = width - grow;
    const EllipseBox outer(L - grow, T - grow, W + 2 * grow, H + 2 * grow);
    const EllipseBox inner(L + shrink, T + shrink, W - 2 * shrink, H - 2 * shrink);
    const int64_t y0 = std::max(T - grow, clip.top), y1 = std::min(T + H + grow, clip.bottom);
    for (int64_t y = y0; y < y1; ++y) {
      int64_t oL = 0, oR = -1, iL = 0, iR = -1;
      outer.Row(y, oL, oR);
      if (!inner.Row(y, iL, iR) || iL < oL || iR > oR || iL > iR) {
        penRun(y, oL, oR);
        continue;
      }
      penRun(y, oL, iL - 1);
      penRun(y, iR + 1, oR);
      brushRun(y, iL, iR);
    }
    return;
  }

  const EllipseBox box(L, T, W, H);
  const uint16_t pattern = CanvasRaster::PenPattern(*this);
  if (pattern == 0xFFFF) {
    for (int64_t y = rowBegin; y < rowEnd; ++y) {
      int64_t lo = 0, hi = -1, inL = 0, inR = -1;
      OutlineRow(box, y, lo, hi, inL, inR);
      if (inL > inR) {
        penRun(y, lo, hi);
      } else {
        penRun(y, lo, inL - 1);
        penRun(y, inR + 1, hi);
        brushRun(y, inL, inR);
      }
    }
    return;
  }

  // Styled pen: the pattern follows the outline clockwise from the top-left
  // pixel. Walking the whole outline of a very tall ellipse costs too much,
  // so there each pixel takes its pattern position from where it sits: its
  // distance from the centre across the flat parts of the curve, down the
  // steep parts. That keeps dashes steady whatever part the clip shows.
  constexpr int64_t kWalkAllRows = int64_t(1) << 16;
  if (H > kWalkAllRows) {
    const long double ww = static_cast<long double>(W) * W, hh = static_cast<long double>(H) * H;
    auto styledPart = [&](int64_t y, int64_t x0, int64_t x1) {
      if (y < clip.top || y >= clip.bottom) return;
      Pixel* row = &surface.pixels[size_t(y) * size_t(surface.width)];
      const int64_t dy = std::abs(2 * y + 1 - (2 * T + H));
      for (int64_t x = std::max(x0, clip.left); x <= std::min(x1, clip.right - 1); ++x) {
        const int64_t dx = std::abs(2 * x + 1 - (2 * L + W));
        const bool flat = hh * static_cast<long double>(dx) < ww * static_cast<long double>(dy);
        const uint64_t i = uint64_t(flat ? dx : dy) / 2;
        if ((pattern >> (15 - (i & 15))) & 1) row[x] = penOp(row[x]);
      }
    };
    for (int64_t y = rowBegin; y < rowEnd; ++y) {
      int64_t lo = 0, hi = -1, inL = 0, inR = -1;
      OutlineRow(box, y, lo, hi, inL, inR);
      if (inL > inR) {
        styledPart(y, lo, hi);
      } else {
        styledPart(y, lo, inL - 1);
        styledPart(y, inR + 1, hi);
        brushRun(y, inL, inR);
      }
    }
    return;
  }
  // The walk visits every row twice, so the row insets are worked out once.
  std::vector<int64_t> insets(size_t(H), 0);
  {
    const EllipseRows rows(W, H);
    for (int64_t j = 0; j < H; ++j) insets[size_t(j)] = rows.Inset(j);
  }
  auto outline = [&](int64_t y, int64_t& lo, int64_t& hi, int64_t& inL, int64_t& inR) {
    const int64_t j = y - T;
    lo = L + insets[size_t(j)];
    hi = L + W - 1 - insets[size_t(j)];
    inL = 1;
    inR = 0;
    if (j == 0 || j == H - 1) return;
    inL = std::max({lo + 1, L + insets[size_t(j - 1)], L + insets[size_t(j + 1)]});
    inR = std::min({hi - 1, L + W - 1 - insets[size_t(j - 1)], L + W - 1 - insets[size_t(j + 1)]});
  };
  uint32_t phase = 0;
  auto styledRun = [&](int64_t y, int64_t from, int64_t to) {  // inclusive, any direction
    const int64_t step = to >= from ? 1 : -1;
    const int64_t len = (to - from) * step + 1;
    if (y >= clip.top && y < clip.bottom) {
      Pixel* row = &surface.pixels[size_t(y) * size_t(surface.width)];
      // Only the part inside the clip is visited; the phase counts the rest.
      const int64_t lo = std::max(std::min(from, to), clip.left);
      const int64_t hi = std::min(std::max(from, to), clip.right - 1);
      for (int64_t x = lo; x <= hi; ++x) {
        const int64_t i = (x - from) * step;
        if ((pattern >> (15 - ((phase + uint64_t(i)) & 15))) & 1) row[x] = penOp(row[x]);
      }
    }
    phase = uint32_t((phase + uint64_t(len)) & 15);
  };
  const int64_t split = L + (W - 1) / 2;  // last column of the left half
  const int64_t bottomRow = T + H - 1;
  // Outline rows with no interior split at the middle between the two sides.
  // In the upper half both sides run rightwards along the walk, in the lower
  // half leftwards.
  auto rightRun = [&](int64_t y, int64_t hi, int64_t inL, int64_t inR, bool upperHalf) {
    const int64_t a = inL > inR ? split + 1 : inR + 1;
    if (a > hi) return;
    if (upperHalf)
      styledRun(y, a, hi);
    else
      styledRun(y, hi, a);
  };
  auto leftRun = [&](int64_t y, int64_t lo, int64_t inL, int64_t inR, bool upperHalf) {
    const int64_t z = inL > inR ? split : inL - 1;
    if (z < lo) return;
    if (upperHalf)
      styledRun(y, lo, z);
    else
      styledRun(y, z, lo);
  };
  // Top row left to right, right side downwards, bottom row right to left,
  // left side upwards.
  int64_t lo = 0, hi = -1, inL = 0, inR = -1;
  outline(T, lo, hi, inL, inR);
  styledRun(T, lo, hi);
  for (int64_t y = T + 1; y < bottomRow; ++y) {
    outline(y, lo, hi, inL, inR);
    rightRun(y, hi, inL, inR, 2 * (y - T) < H - 1);
  }
  if (H > 1) {
    outline(bottomRow, lo, hi, inL, inR);
    styledRun(bottomRow, hi, lo);
  }
  for (int64_t y = bottomRow - 1; y > T; --y) {
    outline(y, lo, hi, inL, inR);
    leftRun(y, lo, inL, inR, 2 * (y - T) < H - 1);
  }
  for (int64_t y = rowBegin; y < rowEnd; ++y) {
    outline(y, lo, hi, inL, inR);
    if (inL <= inR) brushRun(y, inL, inR);
  }
}

}  // namespace zarn::platform
