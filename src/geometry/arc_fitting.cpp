/*
 * Turns runs of drawn points into arcs. FitArcs loads the records and settings and hands them to
 * ArcFitter, which collects points in a window for as long as one circle fits them. When a point
 * no longer fits, the window before it goes out as an arc in the form the mode asks for, and a new
 * window starts at that arc's last point. Other records close the window and pass through. The
 * first entry of a filled window is already in the output, so what is written later starts at the
 * second. Feed records are added when the feed changes.
 */
#include "geometry/arc_fitting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "geometry/vector_services.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

using LD = long double;
constexpr LD kPi = std::numbers::pi_v<long double>;
constexpr LD kTwoPi = 2 * kPi;
constexpr LD kDegree = kPi / 180;
constexpr int32_t kWindowMax = 1000;
// 2 (1 + cos 50 degrees): a turn of more than 50 degrees breaks a window.
constexpr float kArcBreakThreshold = 3.2855752f;
constexpr float kNoFeed = 99.999f;
// A sweep that passes the maximum by no more than float noise is not split
// into a further sliver piece.
constexpr LD kSweepSlack = 1e-4L;

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// Distance in the XY plane; height plays no part.
LD Dist(PointXY a, PointXY b) { return std::hypot(LD(a.X) - b.X, LD(a.Y) - b.Y); }

struct FittedArc {
  LD Radius = 0;
  LD StartAngle = 0;
  LD Sweep = 0;
  LD CentreX = 0;
  LD CentreY = 0;
  float Direction = 0;
};

class ArcFitter {
 public:
  // Both out and settings are kept as references and must outlive the fitter.
  ArcFitter(std::vector<TElementRec>& out, const TArcSettingsRec& settings, float maxRadius,
            float tolerance, float maxSweep, uint8_t mode)
      : out_(out), settings_(settings), maxRadius_(maxRadius), tolerance_(tolerance),
        maxSweep_(maxSweep), mode_(mode) {
    feed_ = TElementRec{kOpFeed, settings.WriteFeedRecords ? settings.BaseFeed : kNoFeed, 0, 0};
    window_.reserve(kWindowMax);
  }

  // Escape is looked for once in 256 records. After an abort the open window is still flushed, so
  // the output reaches the last record taken, and PendingErrorCode is 1.
  void Run(const TElementRec* records, int32_t n) {
    PendingErrorCode = 0;
    const bool progress = !(mode_ & kFitNoProgress);
    if (progress) OpenProgressBar(n);
    for (int32_t i = 0; i < n; ++i) {
      Take(records[i]);
      if (progress) AdvanceProgressBar(i + 1);
      if ((i & 255) == 255 && CheckEscAbort()) {
        PendingErrorCode = 1;
        break;
      }
    }
    Flush(true);
    if (progress) ClearProgressBar();
  }

 private:
  void Take(const TElementRec& r) {
    switch (r.Op) {
      case kOpDraw:
        // A window holds points of one kind and height. A plain draw after points with a height
        // starts a new one, as does a 3D draw when its Z changes.
        if (runHasZ_) {
          Restart(r, false);
        } else {
          Append(r);
        }
        runHasZ_ = false;
        break;
      case kOpDraw3D:
        if (!runHasZ_ || r.Z != runZ_) {
          Restart(r, false);
          runHasZ_ = true;
          runZ_ = r.Z;
        } else {
          Append(r);
        }
        break;
      case kOpCurvePoint: {
        TElementRec p = r;
        // Goes out as a plain draw that keeps its Z. The next plain draw then starts a new window,
        // while a 3D draw of the same height joins this one.
        p.Op = kOpDraw;
        Restart(p, false);
        runHasZ_ = true;
        runZ_ = r.Z;
        break;
      }
      default:
        if (r.Op == kOpFeed) feed_ = r;
        Restart(r, true);
        runHasZ_ = false;
        break;
    }
  }

  // Flush, write the record and start a new window with it.
  void Restart(const TElementRec& r, bool final) {
    // The old window must go out before r, or the records would change their order.
    Flush(final);
    Write(r);
    window_.assign(1, r);
    lastChord_ = 0;
  }

  void Append(const TElementRec& r) {
    // A point that repeats the one before it adds nothing to the path; in
    // the window it would make a chord of no length and a circle through
    // two equal points.
    if (!window_.empty() && window_.back().X == r.X && window_.back().Y == r.Y) {
      // A path of one point keeps its draw-to (it stays a point, not a
      // lone move-to); see Flush.
      if (window_.size() == 1) {
        repeat_ = r;
        haveRepeat_ = true;
      }
      return;
    }
    haveRepeat_ = false;
    window_.push_back(r);
    const size_t c = window_.size();
    if (c == 3) {
      // Three points that do not fit give no arc: the middle one goes out as a line end, and the
      // last two stay as the new window.
      if (IsArcBreak(window_[0], window_[1], window_[2]) || !WindowFits()) {
        Write(window_[1]);
        window_.erase(window_.begin());
        lastChord_ = 0;
      }
    } else if (c > 3) {
      if (c == kWindowMax || IsArcBreak(window_[c - 3], window_[c - 2], window_[c - 1]) ||
          !WindowFits()) {
        // The new point is what broke the fit, so the arc covers the points before it. With c = 6
        // the first five are emitted and entries 4 and 5 remain; entry 4 is the arc's end and
        // already written. At kWindowMax the window is cut even if it fits.
        Emit(c - 1, false);
        window_.erase(window_.begin(), window_.begin() + long(c - 2));
        // The new window has its own start, so chords measured from the old one no longer apply.
        lastChord_ = 0;
      }
    }
  }

  void Flush(bool final) {
    const size_t c = window_.size();
    // Here a path consists of one point and its repetition, and the held draw-to goes out after
    // all.
    if (c == 1 && haveRepeat_) Write(repeat_);
    haveRepeat_ = false;
    if (c == 2) {
      Write(window_[1]);
    } else if (c > 2) {
      Emit(c, final);
    }
    window_.clear();
  }

  bool IsArcBreak(PointXY p0, PointXY p1, PointXY p2) const {
    if (mode_ & kFitBisectorMiddle) return false;
    return IsSharpTurn(p0, p1, p2, kArcBreakThreshold);
  }

  // The middle point of the first a window points.
  PointXY Middle(size_t a) const {
    // Looks for the place where the path crosses the perpendicular bisector of the chord. With
    // unevenly spaced points the middle by index can lie close to one end and give a poor circle.
    if (mode_ & kFitBisectorMiddle) {
      const PointXY s = window_[0], e = window_[a - 1];
      const LD dx = LD(e.X) - s.X, dy = LD(e.Y) - s.Y;
      const LD len2 = dx * dx + dy * dy;
      if (len2 > 0) {
        const LD mx = (LD(s.X) + e.X) / 2, my = (LD(s.Y) + e.Y) / 2;
        // The bisector: points whose projection on the chord is at mx, my.
        for (size_t i = 1; i < a; ++i) {
          const PointXY p = window_[i - 1], q = window_[i];
          const LD fp = (LD(p.X) - mx) * dx + (LD(p.Y) - my) * dy;
          const LD fq = (LD(q.X) - mx) * dx + (LD(q.Y) - my) * dy;
          if (fp == fq) continue;
          // For the chord (0, 0) to (10, 0) and the edge (4, 2) to (8, 1), fp is -10 and fq 30, so
          // t = 0.25 and the crossing is (5, 1.75).
          const LD t = fp / (fp - fq);
          if (t >= 0 && t <= 1) {
            return PointXY(float(p.X + t * (LD(q.X) - p.X)), float(p.Y + t * (LD(q.Y) - p.Y)));
          }
        }
      }
    }
    return window_[a / 2];
  }

  bool WindowFits() {
    const size_t c = window_.size();
    const LD chord = Dist(window_[0], window_[c - 1]);
    // Along a circle the chord from the start grows up to half a turn and then shrinks, so a
    // shrinking chord ends the window there.
    if (chord < lastChord_) return false;
    lastChord_ = chord;
    const TElementRec circle = CircleThrough3Points(window_[0], Middle(c), window_[c - 1]);
    if (circle.Op == 0) return false;
    if (c >= 4) {
      for (size_t i = 1; i < c; ++i) {
        // Written as a negated less-than so that a deviation that is not a number also counts as
        // not fitting.
        if (!(RadialDeviation(circle, window_[i]) < tolerance_)) return false;
      }
    }
    const float factor = ChordToleranceFactor(circle.Z);
    for (size_t i = 1; i < c; ++i) {
      // Points can all lie on a circle while the lines between them cut far inside, as with the
      // corners of a square. So the middle of each line is tested too, with a wider limit: at
      // radius 30 and tolerance 0.1 the factor 1.5 allows 0.15.
      const PointXY m((window_[i - 1].X + window_[i].X) / 2, (window_[i - 1].Y + window_[i].Y) / 2);
      if (!(RadialDeviation(circle, m) / factor < tolerance_)) return false;
    }
    return true;
  }

  FittedArc FitArc(size_t a) const {
    FittedArc arc;
    TElementRec first = window_[0];
    first.Y += 0.0001f;
    float radius = 0, start = 0, sweep = 0;
    ArcThrough3Points(first, Middle(a), window_[a - 1], radius, start, sweep);
    // Both limits replace a huge radius by a fixed one and set the sweep to zero, which makes Emit
    // write the points instead of an arc.
    if (radius >= kCollinearRadius && radius < 10000.0f) {
      radius = 9999.99f;
      start = sweep = 0;
    } else if (radius > 19999.999f) {
      radius = 19999.99f;
      start = sweep = 0;
    }
    LD endDiff = std::fmod(std::fabs(LD(sweep)), kTwoPi);
    // A sweep within 0.00002 of nothing or of whole turns is set to zero, so no full circle comes
    // out of a window.
    if (endDiff < 0.00002L || kTwoPi - endDiff < 0.00002L) sweep = 0;
    arc.Radius = radius;
    arc.StartAngle = start;
    arc.Sweep = sweep;
    // Uses the shifted first point, the one the radius and start angle were computed from, so that
    // the three agree.
    arc.CentreX = LD(first.X) - radius * std::cos(LD(start));
    arc.CentreY = LD(first.Y) - radius * std::sin(LD(start));
    arc.Direction = sweep > 0 ? 1.0f : 0.0f;
    return arc;
  }

  // Emits the first a window points as one arc.
  void Emit(size_t a, bool final) {
    const FittedArc arc = FitArc(a);
    if (mode_ & kFitFeedByRadius) {
      FeedByRadius(arc, a, final);
      return;
    }
    // Very small arcs keep all their points. Nearly straight or very wide ones go out as lines,
    // without the inner points that lie within 0.05 of the last record written.
    if (arc.Radius < 0.2L) {
      for (size_t i = 1; i + 1 < a; ++i) Write(window_[i]);
    } else if (std::fabs(arc.Sweep) <= kDegree || arc.Radius >= maxRadius_) {
      for (size_t i = 1; i + 1 < a; ++i) {
        if (Dist(window_[i], lastWritten_) > 0.05L) Write(window_[i]);
      }
    } else {
      WriteArc(arc, a);
    }
    // Each form written by WriteArc relies on this point to end its arc.
    Write(window_[a - 1]);
  }

  void WriteArc(const FittedArc& arc, size_t a) {
    const TElementRec& last = window_[a - 1];
    switch (mode_ & 7) {
      case kFitFormArcs: {
        LD sweep = arc.Sweep;
        // If no sweep can be found, the arc record is left out and the end point alone draws a
        // line.
        if (TrimSweep(arc, last, sweep)) {
          Write(TElementRec{kOpArc, float(arc.Radius), float(arc.StartAngle), float(sweep)});
        }
        break;
      }
      case kFitFormCentres: {
        const LD size = std::fabs(arc.Sweep);
        int32_t k = 1;
        if (size > LD(maxSweep_) && maxSweep_ > 0) {
          // A sweep of 4 with a maximum of 1.5 gives 2.67 and so 3 pieces; 3.0001 gives 2.00007,
          // which the slack brings below 2, so 2 pieces.
          k = int32_t(std::ceil(size / LD(maxSweep_) - kSweepSlack));
          k = std::max(k, 1);
        }
        const TElementRec centre{kOpArcCentre, float(arc.CentreX), float(arc.CentreY),
                                 arc.Direction};
        for (int32_t i = 1; i <= k; ++i) {
          // Each piece is a centre followed by its end point. The last piece gets no point here,
          // since Emit adds the true one.
          Write(centre);
          if (i < k) {
            const LD angle = arc.StartAngle + arc.Sweep * i / k;
            Write(TElementRec{last.Op, float(arc.CentreX + arc.Radius * std::cos(angle)),
                              float(arc.CentreY + arc.Radius * std::sin(angle)), last.Z});
          }
        }
        break;
      }
      case kFitFormSweep:
        Write(TElementRec{kOpArcCentre, float(arc.CentreX), float(arc.CentreY), float(arc.Sweep)});
        break;
      case kFitFormPoints: {
        const TElementRec& w0 = window_[0];
        std::vector<TElementRec> points(kCurvePointsMax);
        uint16_t count = 0;
        AppendArcPoints(w0.X, w0.Y, w0.Z, float(arc.Radius), float(arc.Radius),
                        float(arc.StartAngle), float(arc.Sweep), points, count);
        const uint8_t op = w0.Op == kOpDraw3D ? kOpDraw3D : kOpDraw;
        // The last computed point is left out, because Emit writes the window's own last point in
        // its place.
        for (uint16_t i = 0; i + 1 < count; ++i) {
          points[i].Op = op;
          Write(points[i]);
        }
        break;
      }
      default:
        break;
    }
  }

  // Pulls the sweep back until the arc's end lies where the last point is.
  bool TrimSweep(const FittedArc& arc, const TElementRec& last, LD& sweep) const {
    // The probe point lies 0.2 degrees before the arc's end. The end may be no farther from it
    // than the last point is, plus 0.002; otherwise the sweep shrinks by 0.1 degrees a round, for
    // at most 16 rounds.
    const LD back = sweep >= 0 ? -0.2L * kDegree : 0.2L * kDegree;
    const LD endAngle = arc.StartAngle + sweep + back;
    const LD px = arc.CentreX + arc.Radius * std::cos(endAngle);
    const LD py = arc.CentreY + arc.Radius * std::sin(endAngle);
    const LD d = std::hypot(LD(last.X) - px, LD(last.Y) - py);
    for (int i = 0; i < 16; ++i) {
      const LD e = arc.StartAngle + sweep;
      const LD ex = arc.CentreX + arc.Radius * std::cos(e);
      const LD ey = arc.CentreY + arc.Radius * std::sin(e);
      if (std::hypot(ex - px, ey - py) <= d + 0.002L) return true;
      if (std::fabs(sweep) <= 0.2L * kDegree) {
        // Small sweeps shrink by a tenth instead, so the sweep cannot pass zero and change its
        // direction.
        sweep *= 0.9L;
      } else {
        sweep -= sweep > 0 ? 0.1L * kDegree : -0.1L * kDegree;
      }
    }
    return false;
  }

  void FeedByRadius(const FittedArc& arc, size_t a, bool final) {
    const LD r = arc.Radius;
    LD percent = settings_.FeedPercent[0];
    bool found = false;
    for (int i = 0; i < 14; ++i) {
      if (LD(settings_.RadiusSteps[i]) >= r) {
        const LD r0 = i == 0 ? 0 : settings_.RadiusSteps[i - 1];
        const LD p0 = i == 0 ? settings_.FeedPercent[0] : settings_.FeedPercent[i - 1];
        const LD r1 = settings_.RadiusSteps[i], p1 = settings_.FeedPercent[i];
        // Interpolates between the two table steps around r. With 50 percent at radius 10 and 80
        // at 20, radius 15 gives 65 percent, which is 26 for a base feed of 40. Equal steps take
        // the upper value, which avoids a division by zero.
        percent = r1 > r0 ? p0 + (p1 - p0) * (r - r0) / (r1 - r0) : p1;
        found = true;
        break;
      }
    }
    if (!found) percent = settings_.FeedPercent[0];
    float feed = float(std::nearbyint(percent)) / 100.0f * settings_.BaseFeed;
    // The feed in force in the source stays the upper limit.
    feed = std::min(feed, float(feed_.X));
    if (feed != lastFeed_) {
      if (settings_.WriteFeedRecords) out_.push_back(TElementRec{kOpFeed, feed, feed_.Y, feed_.Z});
      lastFeed_ = feed;
    }
    // Put is used because Write would compare with the full feed and set it again before the
    // point.
    for (size_t i = 1; i + 1 < a; ++i) Put(window_[i]);
    // The window's last point is written by the next window otherwise; it
    // is written here either way so that no point of the path is lost.
    (void)final;
    Put(window_[a - 1]);
  }

  void Put(const TElementRec& r) {
    out_.push_back(r);
    lastWritten_ = r;
  }

  // Writes a record; a point first gets the feed in force.
  void Write(const TElementRec& r) {
    if (IsDrawOp(r.Op)) {
      // Copies: a conditional over packed fields would bind them to references.
      const float current = feed_.X, base = settings_.BaseFeed;
      // The source feed applies only up to the base feed: 30 with a base of 20 gives 20. lastFeed_
      // starts at -1, so the first point counts as a change.
      const float feed = current <= base ? current : base;
      if (feed != lastFeed_) {
        lastFeed_ = feed;
        if (settings_.WriteFeedRecords) out_.push_back(TElementRec{kOpFeed, feed, feed_.Y, feed_.Z});
      }
    }
    Put(r);
  }

  std::vector<TElementRec>& out_;
  const TArcSettingsRec& settings_;
  float maxRadius_, tolerance_, maxSweep_;
  uint8_t mode_;
  std::vector<TElementRec> window_;
  LD lastChord_ = 0;
  bool runHasZ_ = false;
  float runZ_ = 0;
  TElementRec feed_{};
  float lastFeed_ = -1;
  TElementRec lastWritten_{};
  TElementRec repeat_{};
  bool haveRepeat_ = false;
};

}  // namespace

float ChordToleranceFactor(float radius) {
  // The fraction is dropped first, so 4.9 counts as 4 and gives 1.2, and 4999.9 still gives 6.
  const LD r = std::trunc(LD(radius));
  if (r < 5) return 1.2f;
  if (r < 50) return 1.5f;
  if (r < 250) return 2.0f;
  if (r < 1000) return 4.0f;
  if (r <= 4999) return 6.0f;
  return 8.0f;
}

// Records are appended; what output already holds stays in front.
void FitArcsCore(const TElementRec* records, int32_t n, std::vector<TElementRec>& output,
                 const TArcSettingsRec& settings, float maxRadius, float tolerance,
                 float maxSweep, uint8_t mode) {
  ArcFitter fitter(output, settings, maxRadius, tolerance, maxSweep, mode);
  fitter.Run(records, n);
}

void FitArcs(const std::string& source, const std::string& target, uint8_t mode, float maxSweep,
             float tolerance, float maxRadius) {
  TElementArray records;
  LoadElementArrayQuiet(source, records);
  // With no records the target is not written at all.
  if (records.Count <= 0) return;
  std::vector<TElementRec> output;
  // Points need more room than the source, the other forms about as much; this only saves
  // reallocations.
  output.reserve((mode & 7) == kFitFormPoints ? size_t(2) * size_t(records.Count) + 100000
                                              : size_t(records.Count));
  TArcSettingsRec settings{};
  ReadSection(kArcSettingsSection, &settings, sizeof settings);
  FitArcsCore(records.Records.get(), records.Count, output, settings, maxRadius, tolerance,
              maxSweep, mode);
  SaveRecordList(target, output);
}

void NormaliseAndFitArcs(const std::string& source, const std::string& target, uint8_t mode,
                         float maxSweep, float tolerance, float maxRadius) {
  // Must come first: the fitter drops repeated points only when their coordinates are exactly
  // equal, which the grid brings about for points that nearly coincide.
  SnapVectorFileToGrid(source, mode, 0.001f);
  FitArcs(source, target, mode, maxSweep, tolerance, maxRadius);
}

}  // namespace zarn
