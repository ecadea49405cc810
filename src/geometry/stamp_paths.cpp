/*
 * Turns stored path records into engraving paths with depths and rearranges closed contours. For a
 * flank, CutDepthFlank has the offset engine fill a raw file, ConvertFlankPaths clips its heights
 * at the surface, and FlankWriter may clip them again near the bottom. AddCornerLifts instead
 * copies a path through a sliding window and inserts a rise at sharp corners. Both gather their
 * result in memory and hand it to AppendShown, which draws it and extends the target, while
 * MoveContourStarts rewrites its own file. Failures of the flank and lift routines are reported
 * through PendingErrorCode.
 */
#include "geometry/stamp_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "geometry/basic_geometry.h"
#include "geometry/engine_files.h"
#include "geometry/offset_contours.h"
#include "platform/canvas.h"
#include "ui/element_drawing.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr float kSameTol = 0.002f;
// A move ending this close to the last written point is dropped, so the path runs on without a
// lift.
constexpr float kDropMoveTol = 0.009f;
constexpr float kBottomMargin = 0.02f;
constexpr double kLiftTurn = 0.6283185307179586;

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// Appends records to a file (created when missing), drawing them; false on
// a short write.
bool AppendShown(const std::string& name, const std::vector<TElementRec>& records, int16_t pen) {
  // A negative pen only keeps the current colour; the records are drawn all the same.
  if (pen >= 0) ReliefSetColor(platform::kRop2CopyPen, pen);
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove)
      ReliefMoveTo(r.X, r.Y);
    else if (IsDraw(r.Op))
      ReliefLineTo(r.X, r.Y);
  }
  std::vector<TElementRec> all = LoadWorkRecords<TElementRec>(name);
  const size_t before = all.size();
  all.insert(all.end(), records.begin(), records.end());
  if (!SaveWorkRecords(name, all)) return false;
  // Comparing the size on disk with the expected number of records exposes a write that stopped
  // early.
  return GetFileSizeQuiet(name) == int32_t((before + records.size()) * kElementRecSize);
}

// The output side of the flank conversion: with mode A the path is cut at
// the level just above the full depth, leaving the flat bottom out.
class FlankWriter {
 public:
  FlankWriter(bool modeA, float level) : modeA_(modeA), level_(level) {}

  void Add(const TElementRec& r) {
    if (!modeA_) {
      Put(r);
      return;
    }
    if (r.Op == kOpMove) {
      // The move is only remembered, at surface level; StartAt writes it once a stretch is kept.
      // lifted_ means that the next kept stretch must begin with a move.
      prev_ = r;
      prev_.Z = 0.0f;
      lifted_ = true;
      return;
    }
    const float a = prev_.Z, b = r.Z;
    const TElementRec from = prev_;
    prev_ = r;
    if (a >= level_ && b >= level_) {
      lifted_ = true;
      return;
    }
    if (a < level_ && b < level_) {
      StartAt(from);
      Put(r);
      return;
    }
    // One end lies above the level and the other at or below it, so b - a is not zero. With level
    // 1.98 and depths going from 1 to 2, t is 0.98.
    const float t = (level_ - a) / (b - a);
    const TElementRec cut{kOpDraw3D, from.X + (r.X - from.X) * t, from.Y + (r.Y - from.Y) * t,
                          level_};
    if (a < level_) {
      // A plunge on the spot has no sloped stretch to keep, so nothing is written for it.
      if (std::fabs(r.X - from.X) > kSameTol || std::fabs(r.Y - from.Y) > kSameTol) {
        StartAt(from);
        Put(cut);
      }
      lifted_ = true;
      return;
    }
    // Coming up from the bottom, the path starts afresh at the point where it crosses the level.
    Put({kOpMove, cut.X, cut.Y, 0.0f});
    Put(cut);
    Put({kOpDraw3D, r.X, r.Y, r.Z});
    lifted_ = false;
  }

  std::vector<TElementRec> Out;

 private:
  void StartAt(const TElementRec& p) {
    if (!lifted_) return;
    Put({kOpMove, p.X, p.Y, 0.0f});
    lifted_ = false;
  }
  void Put(const TElementRec& r) {
    if (r.Op == kOpMove && !Out.empty() && std::fabs(Out.back().X - r.X) <= kDropMoveTol &&
        std::fabs(Out.back().Y - r.Y) <= kDropMoveTol)
      return;
    Out.push_back(r);
  }

  bool modeA_;
  float level_;
  TElementRec prev_{};
  bool lifted_ = true;
};

float Direction(const TElementRec& a, const TElementRec& b) {
  return float(std::atan2(double(b.Y) - a.Y, double(b.X) - a.X));
}

}  // namespace

void ConvertFlankPaths(const std::string& source, const std::string& target, float factor,
                       float depth, char mode, int16_t pen) {
  const std::vector<TElementRec> in = LoadWorkRecords<TElementRec>(source);
  FlankWriter out(mode == 'A', depth - kBottomMargin);
  TElementRec p{};
  float pz = 0.0f;
  bool havePrev = false, lifted = true;
  // Far away, so that the first entry into the material counts as a new place and gets its move.
  TElementRec last{kOpMove, -1e30f, -1e30f, 0.0f};
  auto at = [&](uint8_t op, float x, float y, float z) {
    const TElementRec r{op, x, y, z};
    out.Add(r);
    last = r;
  };
  for (const TElementRec& r : in) {
    if (r.Op != kOpMove && !IsDraw(r.Op)) continue;
    if (havePrev && r.Op == p.Op && std::fabs(r.X - p.X) <= kSameTol &&
        std::fabs(r.Y - p.Y) <= kSameTol)
      continue;
    // Ratio 1 stays 1 whatever the factor; with factor 1.25, ratio 0.6 becomes 0.5 and ratio 0.2
    // becomes 0, the surface.
    const float z = (r.Z - 1.0f) * factor + 1.0f;
    if (r.Op == kOpMove) {
      // Nothing is written yet: whether the path starts here or further along depends on the
      // heights that follow.
      lifted = true;
    } else if (z <= 0.0f) {
      // The path leaves the material, so it is drawn just to where the height reaches 0: from 0.5
      // to -0.5 that is t = 0.5. Lines wholly outside write nothing.
      if (havePrev && pz > 0.0f) {
        if (lifted) {
          at(kOpMove, p.X, p.Y, 0.0f);
          at(kOpDraw3D, p.X, p.Y, pz * depth);
          lifted = false;
        }
        const float t = pz / (pz - z);
        at(kOpDraw3D, p.X + (r.X - p.X) * t, p.Y + (r.Y - p.Y) * t, 0.0f);
      }
    } else {
      TElementRec from = p;
      float fromZ = pz;
      if (lifted && havePrev && pz > 0.0f) {
        at(kOpMove, p.X, p.Y, 0.0f);
        at(kOpDraw3D, p.X, p.Y, pz * depth);
        lifted = false;
      }
      // The path enters the material between the two points, so it starts at the crossing. When it
      // left at the same spot, no new move is needed.
      if (havePrev && pz < 0.0f) {
        const float t = -pz / (z - pz);
        from.X = p.X + (r.X - p.X) * t;
        from.Y = p.Y + (r.Y - p.Y) * t;
        fromZ = 0.0f;
        if (std::fabs(from.X - last.X) > kSameTol || std::fabs(from.Y - last.Y) > kSameTol) {
          at(kOpMove, from.X, from.Y, 0.0f);
          at(kOpDraw3D, from.X, from.Y, 0.0f);
          lifted = false;
        }
      }
      // Only a line at full depth at both ends becomes a plain draw; sloped ones need the 3D op.
      const bool full = z > 0.99f && fromZ > 0.99f && fromZ >= 0.0f;
      at(full ? kOpDraw : kOpDraw3D, r.X, r.Y, z * depth);
    }
    // Points outside the material are remembered too, as the next crossing is worked out from
    // them.
    p = r;
    pz = z;
    havePrev = true;
  }
  if (out.Out.empty()) return;
  if (!AppendShown(target, out.Out, pen)) PendingErrorCode = kFlankShortWrite;
}

void CutDepthFlank(const std::string& target, uint8_t side, const TStampLayerRec& params, float e,
                   float maxDistance) {
  // Equal distances give no slope and a reversed pair a negative one.
  if (!(params.TipRadius < params.Width)) {
    // The test is a negated less-than, so a NaN distance is turned away as well.
    PendingErrorCode = kFlankBadParameters;
    return;
  }
  ReliefSetColor(platform::kRop2CopyPen, CurrentDrawingColour);
  const float r = params.Width + e;
  OffsetContours("", kFlankRawFile, side, maxDistance, r, 0.0f, 0, -1, 1);
  // The e cancels in the divisor, which is Width - TipRadius and so above 0. With Width 5,
  // TipRadius 1 and e = 0 the factor is 5 / 4 = 1.25, which puts the inner distance, ratio 0.2, at
  // the surface and the outer one at full depth.
  const float factor = r / (r - (params.TipRadius + e));
  ConvertFlankPaths(kFlankRawFile, target, factor, params.PlungeDepth, char(params.Role),
                    int16_t(params.Colour));
}

void AddCornerLifts(const std::string& source, const std::string& target, uint8_t side,
                    const TStampLayerRec& params) {
  const float depth = params.PlungeDepth;
  if (depth < 0.01f || params.Width < 0.01f || params.FlankAngle < 1.0f) {
    PendingErrorCode = kFlankBadParameters;
    return;
  }
  const double alpha = double(params.FlankAngle) * std::numbers::pi / 180.0;
  // Sideways reach of the groove wall per unit of depth: 1 at 45 degrees.
  const float k = float(std::tan(alpha));
  const float s = side == 0 ? -1.0f : 1.0f;
  std::vector<TElementRec> out;
  std::vector<TElementRec> window;
  TElementRec firstDraw{};
  int draws = 0;

  // Expects p1 to be the last record in out, since the lift starts from there and returns to it.
  auto corner = [&](const TElementRec& p0, const TElementRec& p1, const TElementRec& p2) {
    double t = double(Direction(p1, p2)) - Direction(p0, p1);
    while (t <= -std::numbers::pi) t += 2 * std::numbers::pi;
    while (t > std::numbers::pi) t -= 2 * std::numbers::pi;
    // After this a positive turn points to the chosen side for both values of side.
    if (side == 1) t = -t;
    if (!(t > kLiftTurn) || p1.Z < 0.01f) return;
    float n0x, n0y, n1x, n1y, n2x, n2y, n3x, n3y;
    // Shifts both ends of each line by k times their own depth, giving the groove's edges at the
    // surface; they may slant where the depth varies. At 45 degrees and depth 2, a right-angled
    // corner has its tip 2.83 away from p1.
    NormalVector(p0.X, p0.Y, p1.X, p1.Y, s * k * p0.Z, n0x, n0y);
    NormalVector(p0.X, p0.Y, p1.X, p1.Y, s * k * p1.Z, n1x, n1y);
    NormalVector(p1.X, p1.Y, p2.X, p2.Y, s * k * p1.Z, n2x, n2y);
    NormalVector(p1.X, p1.Y, p2.X, p2.Y, s * k * p2.Z, n3x, n3y);
    float x = 0, y = 0;
    if (LineIntersection(p0.X + n0x, p0.Y + n0y, p1.X + n1x, p1.Y + n1y, p1.X + n2x, p1.Y + n2y,
                         p2.X + n3x, p2.Y + n3y, x, y)) {
      out.push_back({kOpDraw3D, x, y, 0.0f});
      out.push_back({kOpDraw3D, p1.X, p1.Y, p1.Z});
    }
  };
  auto finish = [&] {
    // The contour is taken as closed: the last point's corner is formed with the first draw, the
    // point after the start. A single draw is written without a corner, and a lone move is already
    // in out.
    if (draws >= 2 && window.size() == 2) {
      out.push_back(window[1]);
      corner(window[0], window[1], firstDraw);
    } else if (!window.empty() && draws == 1) {
      out.push_back(window.back());
    }
    window.clear();
    draws = 0;
  };

  for (TElementRec r : LoadWorkRecords<TElementRec>(source)) {
    if (r.Op == kOpMove) {
      finish();
      out.push_back(r);
      // The written move keeps its own Z, while the copy in the window gets the cutting depth, so
      // that the first corner sees the groove's full width at the start.
      r.Z = depth;
      window.push_back(r);
    } else if (IsDraw(r.Op)) {
      if (r.Op == kOpDraw) r.Z = depth;
      if (draws == 0) firstDraw = r;
      ++draws;
      window.push_back(r);
      if (window.size() == 3) {
        // A point is held back until its successor is known, so that its lift directly follows it.
        out.push_back(window[1]);
        corner(window[0], window[1], window[2]);
        window.erase(window.begin());
      }
    } else {
      finish();
      out.push_back(r);
    }
  }
  finish();
  if (!out.empty() && !AppendShown(target, out, int16_t(params.Colour)))
    PendingErrorCode = kFlankShortWrite;
}

void MoveContourStarts(const std::string& name, uint8_t side, int16_t mode, int16_t pen) {
  if (mode != 2 && mode != 3) return;
  const std::vector<TElementRec> in = LoadWorkRecords<TElementRec>(name);
  if (in.empty()) return;
  std::vector<TElementRec> out;
  out.reserve(in.size() * 2);
  auto process = [&](std::vector<TElementRec> c) {
    if (c.size() <= 3) {
      out.insert(out.end(), c.begin(), c.end());
      return;
    }
    // Points 0 .. n, point n repeating point 0.
    size_t n = c.size() - 1;
    size_t a = 0;
    if (mode == 2) {
      // The values run from 0 for a reversal through 2 for a right angle to 4 for straight on, and
      // 4 also stands for points turning the other way. Starting above them all, the search
      // settles on point 0 when no corner qualifies.
      double best = 5.0;
      for (size_t i = 0; i < n; ++i) {
        // Point n repeats point 0, so the one before point 0 is n - 1.
        const TElementRec& prev = c[i == 0 ? n - 1 : i - 1];
        const TElementRec& here = c[i];
        const TElementRec& next = c[i + 1];
        const double ax = double(here.X) - prev.X, ay = double(here.Y) - prev.Y;
        const double bx = double(next.X) - here.X, by = double(next.Y) - here.Y;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        double v = 4.0;
        if (la > 0 && lb > 0) {
          const double cross = ax * by - ay * bx;
          const bool towardSide = side == 0 ? cross > 0 : cross < 0;
          if (towardSide) v = std::pow(ax / la + bx / lb, 2) + std::pow(ay / la + by / lb, 2);
        }
        if (v < best) {
          best = v;
          a = i;
        }
      }
    } else {
      double longest = -1.0;
      size_t seg = 0;
      for (size_t i = 0; i < n; ++i) {
        const double l = std::hypot(double(c[i + 1].X) - c[i].X, double(c[i + 1].Y) - c[i].Y);
        if (l > longest) {
          longest = l;
          seg = i;
        }
      }
      TElementRec mid{kOpDraw, (c[seg].X + c[seg + 1].X) / 2, (c[seg].Y + c[seg + 1].Y) / 2,
                      (c[seg].Z + c[seg + 1].Z) / 2};
      // The new point divides the segment, so n grows with it to keep c[n] the closing point.
      c.insert(c.begin() + std::ptrdiff_t(seg + 1), mid);
      ++n;
      a = seg + 1;
    }
    TElementRec start = c[a];
    start.Op = kOpMove;
    // Takes the height of the old move, not that of the point chosen.
    start.Z = c[0].Z;
    out.push_back(start);
    // Goes on to the closing point, then from 1 back to a, so point 0 is not doubled: with n = 4
    // and a = 2 the order is 2, 3, 4, 1, 2.
    for (size_t i = a + 1; i <= n; ++i) out.push_back({kOpDraw, c[i].X, c[i].Y, c[i].Z});
    for (size_t i = 1; i <= a; ++i) out.push_back({kOpDraw, c[i].X, c[i].Y, c[i].Z});
  };
  std::vector<TElementRec> contour;
  for (const TElementRec& r : in) {
    // A move closes the contour gathered so far; the last one has no move after it and is handled
    // after the loop.
    if (r.Op == kOpMove && !contour.empty()) {
      process(contour);
      contour.clear();
    }
    contour.push_back(r);
  }
  if (!contour.empty()) process(contour);
  if (pen >= 0) {
    ReliefSetColor(platform::kRop2CopyPen, pen);
    for (const TElementRec& r : out) {
      if (r.Op == kOpMove)
        ReliefMoveTo(r.X, r.Y);
      else if (IsDraw(r.Op))
        ReliefLineTo(r.X, r.Y);
    }
  }
  SaveWorkRecords(name, out);
}

}  // namespace zarn
