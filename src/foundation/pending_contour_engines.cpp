#include "foundation/pending_contour_engines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

using Records = std::vector<TElementRec>;

constexpr uint32_t kBlockRecords = 5000;
constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr const char* kClosedContoursFile = "VekAR2.TMP";

bool IsMove(uint8_t op) { return op == kOpMove || op == kOpMove3D; }
bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }
bool IsPoint(uint8_t op) { return IsMove(op) || IsDraw(op); }

// The whole element file through the checked wrappers; empty when it cannot
// be read.
Records LoadRecords(const std::string& name) {
  Records records;
  TFileVar f;
  Assign(f, name);
  const uint8_t keep = FileMode;
  Reset(f, kElementRecSize, 0);
  FileMode = keep;
  if (!f.IsOpen()) return records;
  for (;;) {
    const size_t at = records.size();
    records.resize(at + kBlockRecords);
    uint32_t got = 0;
    BlockRdL(f, records.data() + at, kBlockRecords, got);
    records.resize(at + std::min(got, kBlockRecords));
    if (got < kBlockRecords) break;
  }
  Close(f);
  return records;
}

// Writes the records as a new file; false on a short write.
bool SaveRecords(const std::string& name, const Records& records) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, kElementRecSize);
  if (!f.IsOpen()) return false;
  uint32_t written = 0;
  if (!records.empty()) BlockWrL(f, records.data(), uint32_t(records.size()), written);
  Close(f);
  return written == records.size();
}

// --- Chaining ----------------------------------------------------------------------------

constexpr size_t kMaxPieces = 65535;
constexpr float kNoCandidate = 10000.0f;
constexpr float kRunOnGap = 0.005f;
constexpr float kBridgeGap = 0.001f;
constexpr float kRepeatedStart = 0.01f;
constexpr float kRepeatedLimit = 40.0f;
constexpr float kSmallestTolerance = 0.0005f;

struct Piece {
  size_t first = 0, last = 0;  // record range in the source, inclusive
  float sx = 0, sy = 0, ex = 0, ey = 0;
  bool free = true;
};

float Distance(float x1, float y1, float x2, float y2) {
  return float(std::hypot(double(x2) - x1, double(y2) - y1));
}

// Each move-to opens a piece; a piece of a single record is overwritten by
// the next one. Records that are not points are left out.
bool IndexPieces(const Records& source, Records& points, std::vector<Piece>& pieces) {
  points.clear();
  pieces.clear();
  for (const TElementRec& r : source) {
    if (!IsPoint(r.Op)) continue;
    if (IsMove(r.Op)) {
      if (!pieces.empty() && pieces.back().first == pieces.back().last) {
        points.resize(pieces.back().first);
        pieces.pop_back();
      }
      if (pieces.size() >= kMaxPieces) {
        PendingErrorCode = kChainTooManyPieces;
        return false;
      }
      Piece p;
      p.first = p.last = points.size();
      p.sx = p.ex = r.X;
      p.sy = p.ey = r.Y;
      pieces.push_back(p);
      points.push_back(r);
    } else if (!pieces.empty()) {
      points.push_back(r);
      pieces.back().last = points.size() - 1;
      pieces.back().ex = r.X;
      pieces.back().ey = r.Y;
    }
  }
  if (!pieces.empty() && pieces.back().first == pieces.back().last) {
    points.resize(pieces.back().first);
    pieces.pop_back();
  }
  return true;
}

TElementRec AsDraw(TElementRec r) {
  r.Op = kOpDraw;
  return r;
}

// One chaining pass of the source into the target; counts the open ends.
void ChainPass(const Records& source, Records& target, bool bridge, float tolerance,
               int32_t& openEnds) {
  target.clear();
  if (source.size() < 4) {
    PendingErrorCode = kChainTooFewRecords;
    return;
  }
  Records points;
  std::vector<Piece> pieces;
  if (!IndexPieces(source, points, pieces)) return;
  for (Piece& p : pieces) {
    if (p.sx == p.ex && p.sy == p.ey) {
      target.insert(target.end(), points.begin() + long(p.first), points.begin() + long(p.last) + 1);
      p.free = false;
    }
  }
  for (size_t pi = 0; pi < pieces.size(); ++pi) {
    Piece& p = pieces[pi];
    if (!p.free) continue;
    p.free = false;
    target.insert(target.end(), points.begin() + long(p.first), points.begin() + long(p.last) + 1);
    float cx = p.ex, cy = p.ey;
    for (;;) {
      float best = kNoCandidate;
      size_t which = 0;
      enum { kNone, kSelf, kForward, kBackward } kind = kNone;
      const float self = Distance(cx, cy, p.sx, p.sy);
      if (self < best) {
        best = self;
        kind = kSelf;
      }
      for (size_t qi = pi + 1; qi < pieces.size() && best > 0.0f; ++qi) {
        const Piece& q = pieces[qi];
        if (!q.free) continue;
        const float ds = Distance(cx, cy, q.sx, q.sy);
        if (ds < best) {
          best = ds;
          which = qi;
          kind = kForward;
          if (best == 0.0f) break;
        }
        const float de = Distance(cx, cy, q.ex, q.ey);
        if (de < best) {
          best = de;
          which = qi;
          kind = kBackward;
        }
      }
      if (kind == kNone || best > tolerance) {
        ++openEnds;
        break;
      }
      if (kind == kSelf) {
        if (best > 0.0f) target.push_back(MakeElementRec(kOpDraw, p.sx, p.sy, 0.0f));
        break;
      }
      Piece& q = pieces[which];
      q.free = false;
      const bool bridged = bridge && best >= kBridgeGap;
      if (kind == kForward) {
        size_t from = q.first + 1;
        if (bridged || best > kRunOnGap) target.push_back(AsDraw(points[q.first]));
        for (size_t k = from; k <= q.last; ++k) target.push_back(points[k]);
        cx = q.ex;
        cy = q.ey;
      } else {
        const size_t top = bridged ? q.last : q.last - 1;
        for (size_t k = top + 1; k-- > q.first;) target.push_back(AsDraw(points[k]));
        cx = q.sx;
        cy = q.sy;
      }
    }
  }
  if (target.size() < 2) PendingErrorCode = kChainTooFewRecords;
}

// Each contour in reverse order: the new first record a move-to with the Z
// of the old move-to, all others draw-tos with their own Z.
Records ReverseEachContour(const Records& source) {
  Records out;
  out.reserve(source.size());
  size_t start = 0;
  while (start < source.size()) {
    size_t end = start + 1;
    while (end < source.size() && !IsMove(source[end].Op)) ++end;
    const float moveZ = source[start].Z;
    for (size_t k = end; k-- > start;) {
      TElementRec r = source[k];
      if (k == end - 1) {
        r.Op = kOpMove;
        r.Z = moveZ;
      } else {
        r.Op = kOpDraw;
        if (k == start) r.Z = source[start].Z;
      }
      out.push_back(r);
    }
    start = end;
  }
  return out;
}

void RepeatedChaining(const Records& source, Records& result, bool bridge, float limit,
                      float start, int32_t& openEnds) {
  float b = start;
  openEnds = 0;
  ChainPass(source, result, bridge, b, openEnds);
  while (openEnds > 0) {
    const Records reversed = ReverseEachContour(result);
    b *= 4.0f;
    if (b > limit || PendingErrorCode > 0) break;
    openEnds = 0;
    ChainPass(reversed, result, bridge, b, openEnds);
  }
}

// The chained contours: closed ones (move-to point equal to the last point)
// to the closed file, open ones to the named file.
void SplitContours(const Records& chained, const std::string& name) {
  Records open, closed;
  size_t start = 0;
  while (start < chained.size()) {
    size_t end = start + 1;
    while (end < chained.size() && !IsMove(chained[end].Op)) ++end;
    if (IsMove(chained[start].Op)) {
      Records contour{chained[start]};
      for (size_t k = start + 1; k < end; ++k)
        if (IsDraw(chained[k].Op)) contour.push_back(chained[k]);
      if (contour.size() >= 2) {
        const TElementRec& a = contour.front();
        const TElementRec& z = contour.back();
        Records& to = (a.X == z.X && a.Y == z.Y) ? closed : open;
        to.insert(to.end(), contour.begin(), contour.end());
      }
    }
    start = end;
  }
  if (!SaveRecords(name, open) || !SaveRecords(kClosedContoursFile, closed)) {
    if (PendingErrorCode <= 0) PendingErrorCode = kChainShortWrite;
  }
}

// --- Point reduction -------------------------------------------------------------------

double DoubledArea(const TElementRec& a, const TElementRec& m, const TElementRec& i) {
  return std::fabs((double(a.X) - m.X) * (double(m.Y) - i.Y) -
                   (double(a.Y) - m.Y) * (double(m.X) - i.X));
}

void ReduceByArea(Records& w, double limit) {
  const size_t n = w.size();
  if (n < 3) return;
  std::vector<bool> drop(n, false);
  size_t a = 0;
  for (size_t i = 2; i < n; ++i) {
    const size_t m = i - 1;
    if (DoubledArea(w[a], w[m], w[i]) <= limit) {
      drop[m] = true;
      if (i - a > 2) {
        const size_t k = (a + i) / 2;
        if (DoubledArea(w[a], w[k], w[i]) > limit) {
          drop[k] = false;
          w[k].Op = kOpDraw;
          a = k;
        }
      }
    } else {
      a = m;
    }
  }
  Records kept;
  for (size_t k = 0; k < n; ++k)
    if (!drop[k]) kept.push_back(w[k]);
  w.swap(kept);
}

void ReduceByGapAndTolerance(Records& w, double gap, double tolerance) {
  const size_t n = w.size();
  if (n < 3) return;
  std::vector<bool> drop(n, false);
  size_t a = 0;
  for (size_t i = 2; i < n; ++i) {
    const size_t m = i - 1;
    bool remove = std::fabs(double(w[i].X) - w[m].X) <= gap &&
                  std::fabs(double(w[i].Y) - w[m].Y) <= gap;
    if (!remove) {
      const double dx = double(w[i].X) - w[a].X, dy = double(w[i].Y) - w[a].Y;
      const double len = std::hypot(dx, dy);
      if (len > 0.0) {
        const double d = std::fabs((double(w[m].X) - w[a].X) * dy - (double(w[m].Y) - w[a].Y) * dx) / len;
        remove = d < tolerance;
      }
    }
    if (remove) drop[m] = true;
    else a = m;
  }
  Records kept;
  for (size_t k = 0; k < n; ++k)
    if (!drop[k]) kept.push_back(w[k]);
  w.swap(kept);
}

// A contour passes when, at its middle height, its leftmost crossing runs
// downwards, or when its box is at least the minimum size both ways.
bool PassesSizeTest(const Records& w, float grid, float minimumSize) {
  float x1 = w[0].X, x2 = w[0].X, y1 = w[0].Y, y2 = w[0].Y;
  for (const TElementRec& r : w) {
    x1 = std::min(x1, r.X);
    x2 = std::max(x2, r.X);
    y1 = std::min(y1, r.Y);
    y2 = std::max(y2, r.Y);
  }
  if (grid > 0.0f) {
    const double mid = (double(y1) + y2) / 2.0;
    const double y = grid * (std::nearbyint(mid / grid) + 0.5);
    double bestX = 0.0;
    bool found = false, downwards = false;
    for (size_t k = 1; k < w.size(); ++k) {
      const double ay = w[k - 1].Y, by = w[k].Y;
      if ((ay < y) == (by < y)) continue;
      const double t = (y - ay) / (by - ay);
      const double x = w[k - 1].X + t * (double(w[k].X) - w[k - 1].X);
      if (!found || x < bestX) {
        found = true;
        bestX = x;
        downwards = ay > by;
      }
    }
    if (found && downwards) return true;
  }
  return x2 - x1 >= minimumSize && y2 - y1 >= minimumSize;
}

// --- Crossings -----------------------------------------------------------------------

constexpr size_t kMaxMarks = 20000;
constexpr size_t kStoredMarks = 500;
constexpr float kSamePointStep = 0.001f;
constexpr double kCoincidentSquared = 0.000001;

struct Segment {
  size_t end;  // index of its end point
  double x1, y1, x2, y2;
  double minX() const { return std::min(x1, x2); }
  double maxX() const { return std::max(x1, x2); }
};

// Parameters of the crossing of two segments strictly inside both.
bool CrossStrictly(const Segment& s, const Segment& t, double& x, double& y) {
  const double dx1 = s.x2 - s.x1, dy1 = s.y2 - s.y1;
  const double dx2 = t.x2 - t.x1, dy2 = t.y2 - t.y1;
  const double den = dx1 * dy2 - dy1 * dx2;
  if (den == 0.0) return false;
  const double u = ((t.x1 - s.x1) * dy2 - (t.y1 - s.y1) * dx2) / den;
  const double v = ((t.x1 - s.x1) * dy1 - (t.y1 - s.y1) * dx1) / den;
  constexpr double lo = 0.00001, hi = 0.999999;
  if (!(u > lo && u < hi && v > lo && v < hi)) return false;
  x = s.x1 + u * dx1;
  y = s.y1 + u * dy1;
  return true;
}

void StoreMarks(const std::vector<std::pair<float, float>>& marks) {
  std::vector<uint8_t> section(4002, 0);
  const int16_t count = int16_t(std::min(marks.size(), kStoredMarks));
  std::memcpy(section.data(), &count, sizeof count);
  for (int16_t k = 0; k < count; ++k) {
    std::memcpy(section.data() + 2 + 4 * size_t(k), &marks[size_t(k)].first, 4);
    std::memcpy(section.data() + 2 + 4 * (kStoredMarks + size_t(k)), &marks[size_t(k)].second, 4);
  }
  WriteSection(37, section.data(), uint16_t(section.size()));
}

}  // namespace

void ChainContours(const std::string& name, uint16_t flags, uint8_t progress, float tolerance) {
  PendingErrorCode = 0;
  int32_t openEnds = 0;
  const bool bridge = (flags & kChainBridgeGaps) != 0;
  const Records source = LoadRecords(name);
  Records chained;
  if (PendingErrorCode <= 0) {
    if (!(tolerance >= kSmallestTolerance) || (flags & kChainRepeated) != 0) {
      const float start = (flags & kChainRepeated) != 0 && tolerance >= kSmallestTolerance
                              ? tolerance
                              : kRepeatedStart;
      RepeatedChaining(source, chained, bridge, kRepeatedLimit, start, openEnds);
    } else {
      ChainPass(source, chained, bridge, tolerance, openEnds);
      if (openEnds > 0 && PendingErrorCode <= 0) {
        const Records reversed = ReverseEachContour(chained);
        openEnds = 0;
        ChainPass(reversed, chained, bridge, tolerance, openEnds);
      }
    }
  }
  if ((flags & kChainNoWarning) == 0 && openEnds > 0)
    ShowWarning(std::to_string(openEnds) + "\r\n" + GetText(672, -39));
  if (PendingErrorCode < 1) {
    SplitContours(chained, name);
    if (PendingErrorCode < 1)
      AppendOrientedContours(kClosedContoursFile, name, false, progress != 0, 1);
    if (PendingErrorCode > 0) ShowEngineError();
  } else {
    ShowEngineError();
  }
  PendingErrorCode = 0;
}

void OptimizeVectorFile(const std::string& name, int16_t minimumPoints, uint8_t closeFlag,
                        float gridStep, float minimumSize, float areaLimit, float gap,
                        float tolerance, int16_t colour) {
  const Records source = LoadRecords(name);
  if (PendingErrorCode > 0) return;
  auto snap = [gridStep](float v) {
    return gridStep > 0.0f ? float(std::nearbyint(double(v) / gridStep) * gridStep) : v;
  };
  Records out, window;
  int32_t readInContour = 0;
  bool haveMove = false;
  auto closeOff = [&]() {
    ReduceByArea(window, areaLimit);
    ReduceByGapAndTolerance(window, gap, tolerance);
    if (window.empty()) return;
    const bool passes = readInContour >= minimumPoints &&
                        (readInContour > 300 || minimumPoints <= 2 ||
                         PassesSizeTest(window, gridStep, minimumSize));
    if (passes) {
      const TElementRec& s = window.front();
      TElementRec& e = window.back();
      if (closeFlag == 0) {
        if (window.size() > 1 && Distance(e.X, e.Y, s.X, s.Y) <= 0.01f) {
          e.X = s.X;
          e.Y = s.Y;
        }
      } else if (std::fabs(e.X - s.X) <= 0.01f && std::fabs(e.Y - s.Y) <= 0.01f) {
        e.X = s.X;
        e.Y = s.Y;
      } else {
        window.push_back(MakeElementRec(kOpDraw, s.X, s.Y, 0.0f));
      }
      out.insert(out.end(), window.begin(), window.end());
    }
    window.clear();
  };
  bool lastWasMove = false;
  for (TElementRec r : source) {
    if (r.Op == kOpBoxMin || r.Op == kOpBoxMax) continue;
    if (!IsPoint(r.Op)) continue;
    r.X = snap(r.X);
    r.Y = snap(r.Y);
    if (IsMove(r.Op)) {
      if (haveMove && lastWasMove) {
        window.pop_back();
      } else if (haveMove || !window.empty()) {
        closeOff();
      }
      haveMove = true;
      readInContour = 1;  // the points of the contour as read, its move-to included
      window.push_back(r);
      lastWasMove = true;
      continue;
    }
    if (r.Op == kOpDraw) r.Z = 0.0f;
    window.push_back(r);
    ++readInContour;
    lastWasMove = false;
  }
  if (!window.empty()) closeOff();
  if (!SaveRecords(name, out)) return;
  if (colour < 256 && colour >= 0) DrawElementFile(name, kCopy, colour, 0);
}

bool CheckContourCrossings(const std::string& name, uint8_t stopAtFirst, uint8_t redraw,
                           uint8_t show) {
  (void)show;  // the search runs in one piece; there is no progress to show
  const Records source = LoadRecords(name);
  // The points as the test sees them: a draw within 0.001 of the point
  // before it is left out.
  struct Pt {
    float x, y;
    bool move;
  };
  std::vector<Pt> pts;
  for (const TElementRec& r : source) {
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
    const bool move = r.Op == kOpMove;
    if (!move && !pts.empty() && std::fabs(r.X - pts.back().x) < kSamePointStep &&
        std::fabs(r.Y - pts.back().y) < kSamePointStep)
      continue;
    pts.push_back({r.X, r.Y, move});
  }
  if (pts.empty()) return true;

  std::vector<std::pair<float, float>> marks;
  int32_t crossings = 0, coincident = 0;
  bool abort = false;
  auto mark = [&](double x, double y) {
    if (marks.size() >= kMaxMarks) {
      abort = true;
      return false;
    }
    marks.emplace_back(float(x), float(y));
    return true;
  };

  std::vector<Segment> segs;
  for (size_t i = 1; i < pts.size(); ++i)
    if (!pts[i].move) segs.push_back({i, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y});
  std::sort(segs.begin(), segs.end(),
            [](const Segment& a, const Segment& b) { return a.minX() < b.minX(); });
  for (size_t a = 0; a < segs.size() && !abort; ++a) {
    for (size_t b = a + 1; b < segs.size() && segs[b].minX() <= segs[a].maxX(); ++b) {
      const size_t i = std::min(segs[a].end, segs[b].end), j = std::max(segs[a].end, segs[b].end);
      if (j < i + 2) continue;  // neighbours share a point
      double x = 0, y = 0;
      if (!CrossStrictly(segs[a], segs[b], x, y)) continue;
      if (!mark(x, y)) break;
      ++crossings;
      if (stopAtFirst != 0) {
        abort = true;
        break;
      }
    }
  }
  if (!abort) {
    std::vector<size_t> order;
    for (size_t i = 0; i < pts.size(); ++i)
      if (!pts[i].move) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return pts[a].x < pts[b].x || (pts[a].x == pts[b].x && a < b);
    });
    for (size_t a = 0; a < order.size() && !abort; ++a) {
      for (size_t b = a + 1; b < order.size(); ++b) {
        const Pt& p = pts[order[a]];
        const Pt& q = pts[order[b]];
        const double dx = double(q.x) - p.x;
        if (dx * dx >= kCoincidentSquared) break;
        const double dy = double(q.y) - p.y;
        if (dx * dx + dy * dy >= kCoincidentSquared) continue;
        const Pt& second = order[a] > order[b] ? p : q;
        if (!mark(second.x, second.y)) break;
        ++coincident;
      }
    }
  }
  StoreMarks(marks);
  if (redraw != 0) RedrawDrawing("", kViewDrawing);
  if (!marks.empty()) {
    if (crossings > 0 && stopAtFirst == 0)
      ShowWarning(std::to_string(crossings) + "\r\n" + GetText(1616, -39));
    if (coincident > 0)
      ShowWarning(GetText(1886, -39) + "  " + std::to_string(coincident) + "\r\n" +
                  GetText(1887, -39) + "\r\n" + GetText(1888, -39) + "\r\n" + GetText(1889, -39));
  }
  return crossings > 0 || coincident > 0 || abort;
}

}  // namespace zarn
