#include "raster/scan/scan_trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "ui/info_panel.h"

namespace zarn {

namespace {

constexpr int kColumnStep[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kRowStep[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kStartRunDefault = 6;
constexpr int kMaxRunLength = 126;

// The raster with its border cleared and the visit marks, both in memory.
class TraceRaster {
 public:
  explicit TraceRaster(const TScanImage& image) : img_(image) {
    const int32_t h = img_.height, w = img_.width;
    if (h > 0) std::fill(img_.Row(0), img_.Row(0) + img_.rowBytes, uint8_t(0));
    if (h > 1) std::fill(img_.Row(h - 1), img_.Row(h - 1) + img_.rowBytes, uint8_t(0));
    for (int32_t r = 0; r < h && w > 0; ++r) {
      img_.Set(0, r, false);
      img_.Set(w - 1, r, false);
    }
    marks_.Resize(img_.width, img_.height);
  }
  const TScanImage& Image() const { return img_; }
  bool Black(int32_t c, int32_t r) const { return img_.Get(c, r); }
  bool Marked(int32_t c, int32_t r) const { return marks_.Get(c, r); }
  void Mark(int32_t c, int32_t r) {
    if (c >= 0 && r >= 0 && c < marks_.width && r < marks_.height) marks_.Set(c, r, true);
  }

 private:
  TScanImage img_;
  TScanImage marks_;
};

// Follows one contour from (c, r) with start direction s.
void FollowContour(TraceRaster& t, int32_t c0, int32_t r0, int s, bool skipMarked,
                   std::vector<TTracePoint>& out) {
  out.clear();
  int d = -1;
  for (int k = 1; k <= 8; ++k) {
    const int dd = ((s - k) % 8 + 8) % 8;
    const int32_t c = c0 + kColumnStep[dd], r = r0 + kRowStep[dd];
    if (t.Black(c, r) && !t.Marked(c, r)) {
      d = dd;
      break;
    }
  }
  if (d < 0) return;
  out.push_back({double(c0), double(r0), true});
  int32_t c = c0 + kColumnStep[d], r = r0 + kRowStep[d];
  t.Mark(c, r);
  out.push_back({double(c), double(r), false});
  // A closed walk never passes a pixel more than four times.
  const int64_t limit = 4 * int64_t(t.Image().width) * int64_t(t.Image().height) + 16;
  for (int64_t steps = 0; steps < limit; ++steps) {
    if (c == c0 && r == r0) {
      int unmarked = 0, marked = 0;
      for (int k = 0; k < 8; ++k) {
        const int32_t nc = c + kColumnStep[k], nr = r + kRowStep[k];
        if (!t.Black(nc, nr)) continue;
        if (t.Marked(nc, nr)) ++marked;
        else ++unmarked;
      }
      if (unmarked == 0 || marked >= 2) return;
    }
    int next = -1;
    for (int k = 0; k < 8; ++k) {
      const int dd = ((d + 3 - k) % 8 + 8) % 8;
      if (t.Black(c + kColumnStep[dd], r + kRowStep[dd])) {
        next = dd;
        break;
      }
    }
    if (next < 0) return;
    d = next;
    c += kColumnStep[d];
    r += kRowStep[d];
    if (skipMarked && t.Marked(c, r)) {
      out.push_back({double(c), double(r), true});
    } else {
      t.Mark(c, r);
      out.push_back({double(c), double(r), false});
    }
  }
}

TElementRec Record(uint8_t op, double x, double y, const TTraceScale& s, int32_t height) {
  TElementRec rec{};
  rec.Op = op;
  rec.X = float(x * s.scaleX + s.offsetX);
  rec.Y = float((double(height) - y) * s.scaleY + s.offsetY);
  rec.Z = 0.0f;
  return rec;
}

double ChordDistance(const TTracePoint& a, const TTracePoint& b, const TTracePoint& p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  if (len < 1e-12) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

// The run simplifier of the centre and edge tracers, on one contour's
// points (pixel units).
class RunSimplifier {
 public:
  RunSimplifier(uint8_t kind, double tolerance, std::vector<TTracePoint>& out)
      : kind_(kind), tol_(tolerance), out_(out) {}

  void Contour(const std::vector<TTracePoint>& pts) {
    if (pts.empty()) return;
    // The move and the points within one column and row of it.
    size_t i = 1;
    while (i < pts.size() && !pts[i].move && std::fabs(pts[i].x - pts[0].x) <= 1.0 &&
           std::fabs(pts[i].y - pts[0].y) <= 1.0)
      ++i;
    run_.assign(1, pts[0]);
    Write(pts[0], true);
    for (; i < pts.size(); ++i) {
      if (pts[i].move) {
        Finish();
        run_.assign(1, pts[i]);
        Write(pts[i], true);
        continue;
      }
      const bool turning = i + 1 >= pts.size() || Direction(pts[i - 1], pts[i]) !=
                                                      Direction(pts[i], pts[i + 1]);
      if (kind_ == 4 && !turning && i + 1 < pts.size()) continue;
      Add(pts[i]);
    }
    Finish();
  }

 private:
  static int Direction(const TTracePoint& a, const TTracePoint& b) {
    return int((b.x - a.x) + 2) * 5 + int((b.y - a.y) + 2);
  }
  void Write(const TTracePoint& p, bool move) { out_.push_back({p.x, p.y, move}); }

  void Add(const TTracePoint& p) {
    const size_t k = run_.size() - 1;
    if (k == 0) {
      run_.push_back(p);
      return;
    }
    const TTracePoint& a = run_[0];
    size_t firstOver = 0;
    bool breaks = (a.x == p.x && a.y == p.y) || k >= size_t(kMaxRunLength);
    for (size_t j = 1; j <= k; ++j) {
      if (ChordDistance(a, p, run_[j]) > tol_) {
        breaks = true;
        if (firstOver == 0) firstOver = j;
      }
    }
    if (!breaks) {
      run_.push_back(p);
      return;
    }
    std::vector<TTracePoint> next;
    if (kind_ == 0) {
      if (k >= 2) Write(run_[(k + 1) / 2], false);
      next = {run_[k], p};
    } else if (kind_ == 4) {
      if (k >= 2) Write(run_[1], false);
      next = k >= 3 ? std::vector<TTracePoint>{run_[k - 1], run_[k], p}
                    : std::vector<TTracePoint>{run_[k], p};
    } else {
      size_t i = firstOver;
      if (i == 0 || i >= k) i = k;
      next.assign(run_.begin() + long(i), run_.end());
      next.push_back(p);
    }
    Write(next[0], false);
    run_ = std::move(next);
  }

  void Finish() {
    if (run_.size() < 2) {
      run_.clear();
      return;
    }
    if (kind_ == 0 || kind_ == 4) {
      if (run_.size() > 2) Write(run_[run_.size() - 2], false);
      Write(run_.back(), false);
    } else {
      const TTracePoint& last = run_.back();
      size_t from = 0;
      for (size_t j = 1; j + 1 < run_.size(); ++j) {
        bool over = false;
        for (size_t m = from + 1; m < j && !over; ++m)
          over = ChordDistance(run_[from], last, run_[m]) > tol_;
        if (ChordDistance(run_[from], last, run_[j]) > tol_ || over) {
          Write(run_[j], false);
          from = j;
        }
      }
      Write(last, false);
    }
    run_.clear();
  }

  uint8_t kind_;
  double tol_;
  std::vector<TTracePoint>& out_;
  std::vector<TTracePoint> run_;
};

// The line through a and b moved half a pixel to the white side (the white
// lies left of the travel on the screen).
void ShiftedLine(const TTracePoint& a, const TTracePoint& b, double amount, double& px, double& py,
                 double& dx, double& dy) {
  dx = b.x - a.x;
  dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  px = a.x + (len > 0 ? dy / len * amount : 0.0);
  py = a.y + (len > 0 ? -dx / len * amount : 0.0);
}

// Point i replaced by the crossing of its two neighbouring segments moved
// sideways by `amount`.
TTracePoint MovedPoint(const TTracePoint& prev, const TTracePoint& p, const TTracePoint& next,
                       double amount) {
  double ax, ay, adx, ady, bx, by, bdx, bdy;
  ShiftedLine(prev, p, amount, ax, ay, adx, ady);
  ShiftedLine(p, next, amount, bx, by, bdx, bdy);
  const double den = adx * bdy - ady * bdx;
  const double la = std::hypot(adx, ady), lb = std::hypot(bdx, bdy);
  if (la < 1e-12 || lb < 1e-12 || std::fabs(den) <= 0.00001 * la * lb) {
    // Parallel: the point itself moved.
    const double sx = la > 1e-12 ? ady / la : (lb > 1e-12 ? bdy / lb : 0.0);
    const double sy = la > 1e-12 ? -adx / la : (lb > 1e-12 ? -bdx / lb : 0.0);
    return {p.x + sx * amount, p.y + sy * amount, false};
  }
  const double t = ((bx - ax) * bdy - (by - ay) * bdx) / den;
  return {ax + adx * t, ay + ady * t, false};
}

// The moving stage of the edge and corner tracers on one closed contour
// (its last point repeats its first): the moved contour, closed.
std::vector<TTracePoint> MoveOntoEdges(std::vector<TTracePoint> pts, bool straightenStairs) {
  std::vector<TTracePoint> q;
  for (const TTracePoint& p : pts)
    if (q.empty() || q.back().x != p.x || q.back().y != p.y) q.push_back(p);
  if (straightenStairs) {
    for (size_t i = 1; i + 1 < q.size(); ++i) {
      const TTracePoint a = q[i - 1], b = q[i], c = q[i + 1];
      const double ax = std::fabs(c.x - a.x), ay = std::fabs(c.y - a.y);
      const bool stair = (ax == 2 && ay == 1) || (ax == 1 && ay == 2);
      const bool lastAxis = (c.x == b.x) != (c.y == b.y);
      if (!stair || !lastAxis) continue;
      const TTracePoint k1{a.x, b.y, false}, k2{b.x, a.y, false};
      q[i] = ChordDistance(a, c, k1) <= ChordDistance(a, c, k2) ? k1 : k2;
    }
  }
  std::vector<TTracePoint> out;
  if (q.size() <= 3) return out;
  // q.back() is the start again; its successor is the contour's second point.
  for (size_t i = 1; i < q.size(); ++i) {
    const TTracePoint& next = i + 1 < q.size() ? q[i + 1] : q[1];
    out.push_back(MovedPoint(q[i - 1], q[i], next, 0.5));
  }
  out.push_back(out.front());
  out.front().move = true;
  return out;
}

std::vector<TElementRec> ToRecords(const std::vector<TTracePoint>& pts, const TTraceScale& s,
                                   int32_t height) {
  std::vector<TElementRec> recs;
  recs.reserve(pts.size());
  for (const TTracePoint& p : pts)
    recs.push_back(Record(p.move ? kOpMove : kOpDraw, p.x, p.y, s, height));
  return recs;
}

bool WriteRecords(const std::string& name, const std::vector<TElementRec>& recs) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const TElementRec& r : recs) out.write(reinterpret_cast<const char*>(&r), sizeof r);
  return bool(out);
}

// Loads the scan for an engine; false (with the engine's report) when the
// disk has not twice the scan's size free.
bool PrepareTrace(TScanImage& image, bool smoothEngine) {
  PendingErrorCode = 0;
  std::error_code ec;
  const auto space = std::filesystem::space(WorkFolder.empty() ? "." : WorkFolder, ec);
  const int64_t need = 2 * GetFileSize(ScanFilePath());
  if (!ec && int64_t(space.available) <= need) {
    if (smoothEngine) PendingErrorCode = 60;
    else ShowError(59);
    return false;
  }
  return LoadScanImage(image);
}

// Draws the traced contours over the scan's preview in colour 1, at the
// preview's zoom: a point of column c and row r at (c n, first + r n) when
// enlarging, (c / n, first + r / n) when reducing.
void DrawTraced(const std::vector<TElementRec>& recs, const TTraceScale& s, int32_t height,
                int32_t zoom, int32_t firstRow, uint8_t reduce) {
  if (zoom < 1 || !(s.scaleX > 0) || !(s.scaleY > 0)) return;
  SetDrawingViewPort();
  SetColorMode(platform::kRop2CopyPen, 1);
  for (const TElementRec& r : recs) {
    const double c = (double(r.X) - s.offsetX) / s.scaleX;
    const double row = double(height) - (double(r.Y) - s.offsetY) / s.scaleY;
    const double f = reduce ? 1.0 / zoom : double(zoom);
    const int32_t x = ScreenLeft + int32_t(std::lround(c * f));
    const int32_t y = firstRow + int32_t(std::lround(row * f));
    if (r.Op == kOpMove) MoveToXY(x, y);
    else LineToXY(x, y);
  }
  SetFullViewPort();
}

void Emit(const std::string& output, const std::vector<TElementRec>& recs, bool smoothEngine) {
  if (!WriteRecords(output, recs)) {
    if (smoothEngine) {
      PendingErrorCode = 50;
    } else {
      ShowError(8);
    }
  }
}

const double kKernel3[] = {1, 2, 1};
const double kKernel5[] = {1, 4, 6, 4, 1};
const double kKernel7[] = {1, 8, 12, 22, 12, 8, 1};
const double kKernel9[] = {1, 10, 20, 50, 94, 50, 20, 10, 1};
const double kKernel11[] = {1, 25, 53, 93, 182, 316, 182, 93, 53, 25, 1};

// The kernel of a level: its half width and weights (sum a power of two).
int KernelOf(int level, const double*& w) {
  switch (level) {
    case 2: case 3: w = kKernel3; return 1;
    case 4: case 5: w = kKernel5; return 2;
    case 6: case 7: w = kKernel7; return 3;
    case 8: case 9: w = kKernel9; return 4;
    case 10: w = kKernel11; return 5;
    default: w = nullptr; return 0;
  }
}

double KernelSum(const double* w, int half) {
  double s = 0;
  for (int k = 0; k <= 2 * half; ++k) s += w[k];
  return s;
}

// One pass over an open piece: at index i of m points the level is at most
// i + 1 and m - i, so the ends stay.
void SmoothOpenPiece(std::vector<double>& xs, std::vector<double>& ys, int level) {
  const int m = int(xs.size());
  std::vector<double> nx = xs, ny = ys;
  for (int i = 0; i < m; ++i) {
    const int lv = std::min({level, i + 1, m - i});
    const double* w = nullptr;
    const int half = KernelOf(lv, w);
    if (half == 0 || i - half < 0 || i + half >= m) continue;
    const double sum = KernelSum(w, half);
    double sx = 0, sy = 0;
    for (int k = -half; k <= half; ++k) {
      sx += w[k + half] * xs[size_t(i + k)];
      sy += w[k + half] * ys[size_t(i + k)];
    }
    nx[size_t(i)] = sx / sum;
    ny[size_t(i)] = sy / sum;
  }
  xs.swap(nx);
  ys.swap(ny);
}

// The passes of a strength: (count, level) pairs.
std::vector<int> PassesOf(int s) {
  if (s < 2) return {};
  if (s <= 13) return {s};
  if (s <= 19) return {4, 10};
  int n = 2;
  if (s >= 200) n = 20;
  else if (s >= 150) n = 15;
  else if (s >= 100) n = 10;
  else if (s >= 50) n = 5;
  else if (s >= 40) n = 4;
  else if (s >= 30) n = 3;
  return std::vector<int>(size_t(n), 10);
}

std::vector<TElementRec> FinishSmoothContour(std::vector<TTracePoint> pts, float cornerFactor,
                                             float limitFactor, int32_t strength,
                                             double offsetDistance, double threshold) {
  // pts are in world units, closed (last = first).
  std::vector<TElementRec> recs;
  if (offsetDistance > 0.01 && pts.size() > 2) {
    std::vector<TTracePoint> moved(pts.size());
    const size_t n = pts.size() - 1;
    for (size_t i = 0; i < n; ++i) {
      const TTracePoint& prev = pts[(i + n - 1) % n];
      const TTracePoint& next = pts[(i + 1) % n];
      // World Y grows upwards: the white side is to the right of the travel.
      moved[i] = MovedPoint(prev, pts[i], next, -offsetDistance);
    }
    moved[n] = moved[0];
    pts = moved;
  }
  std::vector<double> xs, ys;
  for (const TTracePoint& p : pts) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  std::vector<size_t> corners;
  if (threshold > 0 && xs.size() > 3) {
    std::vector<double> sx = xs, sy = ys;
    SmoothClosedContour(sx, sy, 10);
    const size_t n = xs.size() - 1;
    std::vector<double> dist(n);
    for (size_t i = 0; i < n; ++i) dist[i] = std::hypot(xs[i] - sx[i], ys[i] - sy[i]);
    for (size_t i = 0; i < n; ++i) {
      const double before = dist[(i + n - 1) % n], after = dist[(i + 1) % n];
      if (dist[i] > threshold && dist[i] > before && dist[i] > after) corners.push_back(i);
    }
  }
  if (corners.empty()) {
    int s = strength;
    s = std::min<int>(s, int(std::nearbyint(double(xs.size()) * limitFactor)));
    for (int level : PassesOf(s)) SmoothClosedContour(xs, ys, level);
    for (size_t i = 0; i < xs.size(); ++i) {
      TElementRec r{};
      r.Op = i == 0 ? kOpMove : kOpDraw;
      r.X = float(xs[i]);
      r.Y = float(ys[i]);
      recs.push_back(r);
    }
    return recs;
  }
  // Pieces from corner to corner, smoothed with the full strength.
  const size_t n = xs.size() - 1;
  for (size_t c = 0; c < corners.size(); ++c) {
    const size_t from = corners[c];
    const size_t to = corners[(c + 1) % corners.size()];
    std::vector<double> px, py;
    size_t i = from;
    do {
      px.push_back(xs[i]);
      py.push_back(ys[i]);
      i = (i + 1) % n;
    } while (i != to);
    px.push_back(xs[to]);
    py.push_back(ys[to]);
    for (int level : PassesOf(strength)) SmoothOpenPiece(px, py, level);
    for (size_t k = (c == 0 ? 0 : 1); k < px.size(); ++k) {
      TElementRec r{};
      r.Op = recs.empty() ? kOpMove : kOpDraw;
      r.X = float(px[k]);
      r.Y = float(py[k]);
      recs.push_back(r);
    }
  }
  (void)cornerFactor;
  return recs;
}

}  // namespace

std::vector<std::vector<TTracePoint>> FollowScanContours(const TScanImage& image, bool skipMarked,
                                                         bool& stopped) {
  stopped = false;
  std::vector<std::vector<TTracePoint>> contours;
  TraceRaster t(image);
  const TScanImage& img = t.Image();
  std::vector<TTracePoint> pts;
  auto take = [&]() {
    if (pts.empty()) return;
    if (!skipMarked && pts.size() <= size_t(kStartRunDefault)) return;
    contours.push_back(pts);
  };
  for (int32_t r = 1; r + 1 < img.height; ++r) {
    if (CheckEscAbort()) {
      stopped = true;
      break;
    }
    bool inside = false;
    const uint8_t* row = img.Row(r);
    for (int32_t c = 0; c < img.width; ++c) {
      if ((c & 7) == 0) {
        const uint8_t b = row[c >> 3];
        if ((!inside && b == 0) || (inside && b == 0xFF)) {
          c += 7;
          continue;
        }
      }
      const bool black = t.Black(c, r);
      if (!inside && black) {
        if (!t.Marked(c, r)) {
          FollowContour(t, c, r, 4, skipMarked, pts);
          take();
        }
        inside = true;
      } else if (inside && !black) {
        if (!t.Marked(c - 1, r)) {
          FollowContour(t, c - 1, r, 0, skipMarked, pts);
          take();
        }
        inside = false;
      }
    }
  }
  if (stopped) PendingErrorCode = 1;
  return contours;
}

void SmoothClosedContour(std::vector<double>& xs, std::vector<double>& ys, int level) {
  const double* w = nullptr;
  const int half = KernelOf(level, w);
  const int n = int(xs.size()) - 1;
  if (half == 0 || n < 2) return;
  const double sum = KernelSum(w, half);
  std::vector<double> nx(xs.size()), ny(ys.size());
  for (int i = 0; i < n; ++i) {
    double sx = 0, sy = 0;
    for (int k = -half; k <= half; ++k) {
      const size_t j = size_t(((i + k) % n + n) % n);
      sx += w[k + half] * xs[j];
      sy += w[k + half] * ys[j];
    }
    nx[size_t(i)] = sx / sum;
    ny[size_t(i)] = sy / sum;
  }
  nx[size_t(n)] = nx[0];
  ny[size_t(n)] = ny[0];
  xs.swap(nx);
  ys.swap(ny);
}

std::vector<TElementRec> TraceImageCentres(const TScanImage& image, bool skipMarked,
                                           uint8_t contourKind, uint8_t smoothing,
                                           const TTraceScale& scale, bool& stopped) {
  const auto contours = FollowScanContours(image, skipMarked, stopped);
  std::vector<TTracePoint> out;
  RunSimplifier simplifier(contourKind, smoothing / 4.0, out);
  for (const auto& c : contours) simplifier.Contour(c);
  return ToRecords(out, scale, image.height);
}

std::vector<TElementRec> TraceImageEdges(const TScanImage& image, uint8_t contourKind,
                                         uint8_t smoothing, const TTraceScale& scale,
                                         bool& stopped) {
  const auto contours = FollowScanContours(image, false, stopped);
  std::vector<TTracePoint> out;
  RunSimplifier simplifier(contourKind, smoothing / 4.0, out);
  for (const auto& c : contours) {
    const auto moved = MoveOntoEdges(c, false);
    if (!moved.empty()) simplifier.Contour(moved);
  }
  return ToRecords(out, scale, image.height);
}

std::vector<TElementRec> TraceImageCorners(const TScanImage& image, const TTraceScale& scale,
                                           bool& stopped) {
  const auto contours = FollowScanContours(image, false, stopped);
  std::vector<TElementRec> recs;
  auto cross = [](const TTracePoint& a, const TTracePoint& b, const TTracePoint& c) {
    return std::fabs((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x));
  };
  for (const auto& c : contours) {
    const auto q = MoveOntoEdges(c, true);
    if (q.empty()) continue;
    const size_t n = q.size();
    auto at = [&](long i) -> const TTracePoint& { return q[size_t((i % long(n) + long(n)) % long(n))]; };
    recs.push_back(Record(kOpMove, q[0].x, q[0].y, scale, image.height));
    size_t kept = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
      const long li = long(i);
      const bool corner = cross(at(li - 1), at(li), at(li + 1)) > 0.001 &&
                          cross(at(li - 2), at(li - 1), at(li)) < 0.001 &&
                          cross(at(li), at(li + 1), at(li + 2)) < 0.001;
      if (corner) {
        recs.push_back(Record(kOpCurvePoint, q[i].x, q[i].y, scale, image.height));
        kept = i;
        continue;
      }
      if (cross(q[kept], q[i], q[i + 1]) < 0.001) continue;
      recs.push_back(Record(kOpDraw, q[i].x, q[i].y, scale, image.height));
      kept = i;
    }
    recs.push_back(Record(kOpDraw, q[n - 1].x, q[n - 1].y, scale, image.height));
  }
  return recs;
}

std::vector<TElementRec> TraceImageSmooth(const TScanImage& image, int32_t capacity,
                                          float cornerFactor, float limitFactor, int32_t strength,
                                          float offsetDistance, int32_t startRun,
                                          const TTraceScale& scale, bool& stopped) {
  startRun = std::clamp(startRun, 6, 20);
  offsetDistance = std::min<float>(offsetDistance, float(2.0 * scale.scaleX));
  strength = std::min(strength, 200);
  const double threshold = cornerFactor >= 2.0f ? 0.0 : double(cornerFactor) * scale.scaleX;
  const auto contours = FollowScanContours(image, false, stopped);
  std::vector<TElementRec> recs;
  for (const auto& c : contours) {
    if (c.size() < size_t(startRun)) continue;
    std::vector<TTracePoint> world;
    for (size_t i = 0; i < c.size() && i < size_t(std::max(capacity, 2)); ++i) {
      world.push_back({c[i].x * scale.scaleX + scale.offsetX,
                       (double(image.height) - c[i].y) * scale.scaleY + scale.offsetY, false});
    }
    const auto part = FinishSmoothContour(world, cornerFactor, limitFactor, strength,
                                          offsetDistance, threshold);
    recs.insert(recs.end(), part.begin(), part.end());
  }
  return recs;
}

void TraceScanCentres(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                      uint8_t skipMarked, float offsetY, float offsetX, float scaleY,
                      float scaleX) {
  TScanImage image;
  if (!PrepareTrace(image, false)) return;
  bool stopped = false;
  const TTraceScale scale{offsetY, offsetX, scaleY, scaleX};
  const auto recs = TraceImageCentres(image, skipMarked != 0, ScanContourKind, ScanSmoothing,
                                      scale, stopped);
  DrawTraced(recs, scale, image.height, zoom, firstRow, reduce);
  Emit(output, recs, false);
}

void TraceScanEdges(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                    float offsetY, float offsetX, float scaleY, float scaleX) {
  TScanImage image;
  if (!PrepareTrace(image, false)) return;
  bool stopped = false;
  const TTraceScale scale{offsetY, offsetX, scaleY, scaleX};
  const auto recs = TraceImageEdges(image, ScanContourKind, ScanSmoothing, scale, stopped);
  DrawTraced(recs, scale, image.height, zoom, firstRow, reduce);
  Emit(output, recs, false);
}

void TraceScanCorners(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                      float offsetY, float offsetX, float scaleY, float scaleX) {
  TScanImage image;
  if (!PrepareTrace(image, false)) return;
  bool stopped = false;
  const TTraceScale scale{offsetY, offsetX, scaleY, scaleX};
  const auto recs = TraceImageCorners(image, scale, stopped);
  DrawTraced(recs, scale, image.height, zoom, firstRow, reduce);
  Emit(output, recs, false);
}

void TraceScanSmooth(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                     int32_t capacity, float cornerFactor, float limitFactor, int32_t strength,
                     float offsetDistance, int32_t startRun, float offsetY, float offsetX,
                     float scaleY, float scaleX) {
  TScanImage image;
  if (!PrepareTrace(image, true)) return;
  bool stopped = false;
  const TTraceScale scale{offsetY, offsetX, scaleY, scaleX};
  const auto recs = TraceImageSmooth(image, capacity, cornerFactor, limitFactor, strength,
                                     offsetDistance, startRun, scale, stopped);
  if (stopped) return;
  DrawTraced(recs, scale, image.height, zoom, firstRow, reduce);
  Emit(output, recs, true);
}

void TraceScanSmoothDefault(const std::string& output, float offsetY, float offsetX, float scaleY,
                            float scaleX) {
  TraceScanSmooth(0, 0, 0, output, 100000, 0.52f, 0.75f, 40, scaleX / 2.0f, 6, offsetY, offsetX,
                  scaleY, scaleX);
}

}  // namespace zarn
