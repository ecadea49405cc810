// The vector-file filters around arc fitting: corner rounding, the merge of
// closed arc runs into full circles and arcs turned into Bezier records.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "drawing/drawing_layers.h"
#include "foundation/element_file_utils.h"
#include "foundation/ram_file.h"
#include "geometry/arc_fitting.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"

namespace zarn {

namespace {

using LD = long double;
// The template argument must stay long double: the angle sums here run in LD and are cut to float
// only when a record is stored.
constexpr LD kPi = std::numbers::pi_v<long double>;

bool IsPointOp(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }

// --- Corner rounding ---------------------------------------------------------------

class CornerRounder {
 public:
  // Modes above 8 are cut to 8. A negative mode puts a single point between the two ends of the
  // rounding, 0 and 1 let the leg lengths choose the number of steps, and 2 to 8 are that number.
  CornerRounder(int16_t mode, float radius) : mode_(std::min<int16_t>(mode, 8)), r_(radius) {}

  // A corner can be rounded only once the point after it is known, so two points are held: p_ is
  // the waiting corner and pp_ the point before it. When the next point arrives, p_ goes out,
  // rounded or as it stands, and the pair moves on by one. With a move-to in pp_ the corner goes
  // out unrounded.
  void Take(const TElementRec& record) {
    TElementRec rec = record;
    switch (rec.Op) {
      case kOpDraw:
        // The depth matters where plain and 3D draws meet at a corner, since Round then
        // interpolates Z; for a plain result Write sets Z back to 0.
        rec.Z = depth_;
        [[fallthrough]];
      case kOpDraw3D:
      case kOpCurvePoint:
        if (pp_ && p_ && pp_->Op != kOpMove) {
          Round(*pp_, *p_, rec);
        } else if (p_) {
          Write(*p_);
        }
        pp_ = p_;
        p_ = rec;
        break;
      case kOpMove:
        FlushP();
        p_ = rec;
        break;
      case kOpFeed:
        depth_ = rec.Y;
        Write(rec);
        break;
      default:
        FlushP();
        Write(rec);
        break;
    }
  }

  // Without this call the last point, still held in p_, would be missing from the output.
  void Finish() { FlushP(); }
  std::vector<TElementRec>& Output() { return out_; }

 private:
  // Only p_ is still owed to the output, because Take dealt with pp_ when p_ came in. Clearing
  // both keeps a corner from being rounded across a break in the path.
  void FlushP() {
    if (p_) Write(*p_);
    pp_.reset();
    p_.reset();
  }

  static TElementRec Along(const TElementRec& from, const TElementRec& to, LD t, uint8_t op) {
    return TElementRec{op, float(from.X + t * (LD(to.X) - from.X)),
                       float(from.Y + t * (LD(to.Y) - from.Y)),
                       float(from.Z + t * (LD(to.Z) - from.Z))};
  }

  // Replaces the corner p by a curve from a, on the leg to pp, to b, on the leg to n. Each end
  // lies r from p, or at the middle of a leg shorter than 2r, so the curves of two neighbouring
  // corners can meet on their common leg but not overlap.
  void Round(const TElementRec& pp, const TElementRec& p, const TElementRec& n) {
    const uint8_t op = (pp.Op == kOpDraw3D || p.Op == kOpDraw3D || n.Op == kOpDraw3D) ? kOpDraw3D
                                                                                         : kOpDraw;
    const LD r = r_;
    const LD l1 = std::sqrt(std::pow(LD(p.X) - pp.X, 2) + std::pow(LD(p.Y) - pp.Y, 2) +
                            std::pow(LD(p.Z) - pp.Z, 2));
    const LD l2 = std::sqrt(std::pow(LD(n.X) - p.X, 2) + std::pow(LD(n.Y) - p.Y, 2) +
                            std::pow(LD(n.Z) - p.Z, 2));
    int32_t m = 4, o = 4;
    TElementRec a, b;
    if (l1 >= 2 * r && l1 > 0) {
      a = Along(p, pp, r / l1, op);
    } else {
      a = Along(pp, p, 0.5L, op);
      // With r = 2 and l1 = 3 the leg is shorter than 4: a is its middle, 3 / 2 rounds to 2 and m
      // becomes 6. If the other leg is 10 long, o stays 4 and modes 0 and 1 take 6 steps.
      m = r > 0 ? int32_t(std::nearbyint(l1 / r)) * 3 : 0;
    }
    if (l2 >= 2 * r && l2 > 0) {
      b = Along(p, n, r / l2, op);
    } else {
      b = Along(p, n, 0.5L, op);
      o = r > 0 ? int32_t(std::nearbyint(l2 / r)) * 3 : 0;
    }
    const int32_t steps = mode_ <= 1 ? std::max({m, o, 2}) : mode_;
    Write(a);
    if (mode_ < 0) {
      // The same point as the curve of the loop below at t = 0.5.
      Write(TElementRec{op, float(0.25L * a.X + 0.5L * p.X + 0.25L * b.X),
                        float(0.25L * a.Y + 0.5L * p.Y + 0.25L * b.Y),
                        float(0.25L * a.Z + 0.5L * p.Z + 0.25L * b.Z)});
      Write(b);
      return;
    }
    // A quadratic Bezier with p as control point. It starts at i = 1 because t = 0 is a, already
    // written; i = steps gives u = 0 and ends on b.
    for (int32_t i = 1; i <= steps; ++i) {
      const LD t = LD(i) / steps, u = 1 - t;
      Write(TElementRec{op, float(u * u * a.X + 2 * t * u * p.X + t * t * b.X),
                        float(u * u * a.Y + 2 * t * u * p.Y + t * t * b.Y),
                        float(u * u * a.Z + 2 * t * u * p.Z + t * t * b.Z)});
    }
  }

  void Write(TElementRec rec) {
    const bool point = IsPointOp(rec.Op) || rec.Op == kOpCurvePoint;
    // Z plays no part in this test. It removes, among others, the doubled point where two
    // roundings meet at the middle of a short leg.
    if (point && last_ && std::fabs(rec.X - last_->X) < 0.001f &&
        std::fabs(rec.Y - last_->Y) < 0.001f) {
      return;
    }
    if (rec.Op == kOpDraw || rec.Op == kOpMove) rec.Z = 0;
    out_.push_back(rec);
    if (point) last_ = rec;
  }

  int16_t mode_;
  float r_;
  float depth_ = 0;
  std::optional<TElementRec> pp_, p_, last_;
  std::vector<TElementRec> out_;
};

// --- Full circles --------------------------------------------------------------------

bool RunIsFullCircle(const std::vector<TElementRec>& run, float tol, TElementRec out[3]) {
  // The run is a start record with the draws and arcs after it. It counts as a circle when it
  // closes on itself and holds at least two arcs of one turning sense whose centres agree within
  // tol.
  if (run.size() < 2 || run.size() > 8) return false;
  if (!SamePoint(run.front(), run.back())) return false;
  int arcs = 0, sign = 0;
  LD cx = 0, cy = 0, rs = 0;
  std::vector<std::pair<LD, LD>> centres;
  std::vector<LD> radii;
  int firstArc = -1;
  for (size_t i = 1; i < run.size(); ++i) {
    const TElementRec& r = run[i];
    if (r.Op != kOpArc) continue;
    const TElementRec& before = run[i - 1];
    // An arc record has no position of its own, so its centre can be found only from a point
    // directly before it.
    if (before.Op == kOpArc) return false;
    const int s = r.Z > 0 ? 1 : (r.Z < 0 ? -1 : 0);
    if (s == 0 || (sign != 0 && s != sign)) return false;
    sign = s;
    // X is the radius and Y the start angle. From (10, 0) with radius 10 and angle 0 the centre is
    // (0, 0); a second half from (-10, 0) with angle pi gives (0, 0) again.
    const LD x = before.X - LD(r.X) * std::cos(LD(r.Y));
    const LD y = before.Y - LD(r.X) * std::sin(LD(r.Y));
    centres.emplace_back(x, y);
    radii.push_back(r.X);
    cx += x;
    cy += y;
    rs += r.X;
    ++arcs;
    if (firstArc < 0) firstArc = int(i);
  }
  if (arcs < 2) return false;
  cx /= arcs;
  cy /= arcs;
  const LD radius = rs / arcs;
  auto distC = [&](LD x, LD y) { return std::hypot(x - cx, y - cy); };
  for (size_t i = 1; i < run.size(); ++i) {
    const TElementRec &s = run[i - 1], &e = run[i];
    // A draw after an arc is that arc's end point and is not tested here. A real line must have
    // both ends and its middle equally far from the centre within tol, which only a short chord
    // manages.
    const bool straight = (e.Op == kOpDraw || e.Op == kOpDraw3D) &&
                          (s.Op == kOpDraw || s.Op == kOpMove || s.Op == kOpDraw3D);
    if (!straight) continue;
    const LD ds = distC(s.X, s.Y);
    if (std::fabs(distC(e.X, e.Y) - ds) > tol) return false;
    if (std::fabs(distC((LD(s.X) + e.X) / 2, (LD(s.Y) + e.Y) / 2) - ds) > tol) return false;
  }
  for (size_t i = 0; i < centres.size(); ++i) {
    if (distC(centres[i].first, centres[i].second) > tol) return false;
    if (radius - radii[i] > tol) return false;
  }
  const TElementRec& start = run[size_t(firstArc) - 1];
  const TElementRec& arc = run[size_t(firstArc)];
  out[0] = TElementRec{kOpMove, start.X, start.Y, 0};
  // The circle keeps the turning sense of the arcs it replaces.
  out[1] = TElementRec{kOpArc, float(radius), arc.Y, float(sign * 2 * kPi)};
  out[2] = TElementRec{kOpDraw, start.X, start.Y, 0};
  return true;
}

// --- Bezier pieces -------------------------------------------------------------------

struct PtL {
  LD x, y;
};

void BezierPiece(PtL s, PtL e, PtL a1, PtL a2, std::vector<TElementRec>& out) {
  // The curve is to pass through a1 at t1 and through a2 at 1 - t1. By symmetry the weights at 1 -
  // t1 are those at t1 in reverse order, so b0 to b3 serve both points.
  const LD t1 = 1 / 2.93L;
  const LD b0 = std::pow(1 - t1, 3), b1 = 3 * t1 * (1 - t1) * (1 - t1),
           b2 = 3 * t1 * t1 * (1 - t1), b3 = t1 * t1 * t1;
  const LD den = b1 * b1 - b2 * b2;
  auto solve = [&](LD sv, LD ev, LD a1v, LD a2v, LD& c1, LD& c2) {
    // Solves the two equations for the control points, one axis at a time. The divisor is not zero
    // because t1 differs from one half, which makes b1 1.93 times b2.
    c2 = (b1 * (a2v - b3 * sv - b0 * ev) - b2 * (a1v - b0 * sv - b3 * ev)) / den;
    c1 = (a1v - b0 * sv - b3 * ev - b2 * c2) / b1;
  };
  LD c1x, c2x, c1y, c2y;
  solve(s.x, e.x, a1.x, a2.x, c1x, c2x);
  solve(s.y, e.y, a1.y, a2.y, c1y, c2y);
  // The start point is not written; the record before must already end there.
  out.push_back(TElementRec{kOpBezierControl1, float(c1x), float(c1y), 0});
  out.push_back(TElementRec{kOpBezierControl2, float(c2x), float(c2y), 0});
  out.push_back(TElementRec{kOpBezierEnd, float(e.x), float(e.y), 0});
}

}  // namespace

void RoundCorners(const std::string& source, const std::string& target, int16_t mode,
                  float radius) {
  const std::vector<TElementRec> in = LoadRecordList(source);
  CornerRounder rounder(mode, radius);
  for (const TElementRec& r : in) rounder.Take(r);
  rounder.Finish();
  SaveRecordList(target, rounder.Output());
}

void MergeFullCircles(const std::string& name, float tolerance) {
  if (RecordCountQuiet(name) < 4) return;
  std::string bak;
  MakeBakName(name, bak);
  RenameWorkFile(name, bak);
  const std::vector<TElementRec> in = LoadRecordList(bak);
  std::vector<TElementRec> out, run;
  // Called on an empty run as well, at the first record: the size test then fails and nothing is
  // added.
  auto closeRun = [&] {
    TElementRec circle[3];
    if (RunIsFullCircle(run, tolerance, circle)) {
      out.insert(out.end(), circle, circle + 3);
    } else {
      out.insert(out.end(), run.begin(), run.end());
    }
    run.clear();
  };
  for (const TElementRec& r : in) {
    // Any other record, such as a move-to, closes the run and becomes the first record of the next
    // one.
    if (r.Op != kOpDraw && r.Op != kOpDraw3D && r.Op != kOpArc) closeRun();
    run.push_back(r);
  }
  closeRun();
  SaveRecordList(name, out);
}

void ArcsToBeziersRecords(const std::vector<TElementRec>& in, std::vector<TElementRec>& out) {
  // The pen position, from which the centre of the next arc is worked out.
  PtL cur{0, 0};
  const LD piece = 35 * kPi / 180;
  for (size_t i = 0; i < in.size(); ++i) {
    const TElementRec& r = in[i];
    if (r.Op == 0) continue;
    if (r.Op != kOpArc) {
      out.push_back(r);
      if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D || r.Op == kOpBezierEnd) {
        cur = {r.X, r.Y};
      }
      continue;
    }
    const LD radius = r.X, start = r.Y, sweep = r.Z;
    const LD cx = cur.x - radius * std::cos(start), cy = cur.y - radius * std::sin(start);
    auto at = [&](LD a) { return PtL{cx + radius * std::cos(a), cy + radius * std::sin(a)}; };
    std::optional<PtL> exactEnd;
    // The draw after an arc is its end point. It is used up here, so that the last piece ends
    // exactly on it and no extra line follows.
    if (i + 1 < in.size() && in[i + 1].Op == kOpDraw) {
      exactEnd = PtL{in[i + 1].X, in[i + 1].Y};
      ++i;
    }
    const PtL end = exactEnd ? *exactEnd : at(start + sweep);
    // An arc no longer than 0.1 becomes two lines through its middle.
    if (std::fabs(sweep * radius) <= 0.1L) {
      const PtL mid = at(start + sweep / 2);
      out.push_back(TElementRec{kOpDraw, float(mid.x), float(mid.y), 0});
      out.push_back(TElementRec{kOpDraw, float(end.x), float(end.y), 0});
      cur = end;
      continue;
    }
    // A hair over 35 degrees from float noise still counts as 35.
    const int32_t k =
        std::fabs(sweep) <= piece + 1e-6L ? 1 : int32_t(std::trunc(std::fabs(sweep) / piece)) + 1;
    // A sweep of 90 degrees gives 90 / 35 = 2.57, so k = 3 and each piece turns 30 degrees.
    const LD s = sweep / k;
    for (int32_t j = 0; j < k; ++j) {
      const LD a0 = start + s * j;
      // The first piece starts at the pen and the last ends at the known end point; the joints
      // between come from the same formula on both sides, so the pieces connect.
      const PtL ps = j == 0 ? cur : at(a0);
      const PtL pe = j + 1 == k ? end : at(a0 + s);
      BezierPiece(ps, pe, at(a0 + s / 2.93L), at(a0 + 1.93L * s / 2.93L), out);
    }
    cur = end;
  }
}

void ArcsToBeziers(const std::string& name) {
  const std::vector<TElementRec> in = LoadRecordList(name);
  // An empty list leaves the file as it is.
  if (in.empty()) return;
  std::vector<TElementRec> out;
  ArcsToBeziersRecords(in, out);
  SaveRecordList(name, out);
}

}  // namespace zarn
