/*
 * Turns contours held as element records into a multi-pass milling path. WriteInfeedPasses loads
 * the files, opens the output and hands the records to WriteDepthPasses, which runs a PassWriter
 * over them. For each depth step the writer takes a ramp from RampIn, follows the contours at the
 * new depth and sends the records through the tab clipping into a block buffer. The clipping
 * starts from the record last emitted, so order matters: ramp before contour, passes before the
 * lead-in, finishing path before the lead-out.
 */
#include "toolpaths/depth_passes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/ram_file.h"
#include "geometry/basic_geometry.h"

namespace zarn {

namespace {

// Depths closer than this to the final depth count as reached. With a final depth of 10 and an
// infeed of 3.3333 the third pass would end at 9.9999; it becomes the last one and no fourth pass
// of 0.0001 follows.
constexpr float kDepthTolerance = 0.0002f;
constexpr size_t kOutputBlock = 1000;
constexpr int32_t kRampPointsMax = 200000;
constexpr float kTabReach = 10000.0f;
constexpr int32_t kPassesMax = 10000;

double Dist(const TElementRec& a, const TElementRec& b) {
  return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

TElementRec At(uint8_t op, double x, double y, double z) {
  return TElementRec{op, float(x), float(y), float(z)};
}

// One holding tab: two edge lines parallel to a ray from the box centre.
struct TabStrip {
  PointXY A0, A1, B0, B1;  // edge A from A0 out to A1, edge B likewise
};

// Holds the state of one run. The input and finishing records are only pointed to and must outlive
// the writer; the parameters are copied, because Run may coarsen the infeed.
class PassWriter {
 public:
  PassWriter(const TElementRec* in, int32_t inCount, const TElementRec* fin, int32_t finCount,
             int16_t handle, const TDepthPassParams& p)
      : in_(in), inCount_(inCount), fin_(fin), finCount_(finCount), handle_(handle), p_(p) {}

  void Run();

 private:
  void SetupHoldingTabs();
  bool InsideStrip(const TabStrip& s, double x, double y) const;
  bool InsideAnyStrip(double x, double y) const;
  void Emit(const TElementRec& r);
  void WriteTabbedRecord(const TElementRec& r);
  void WritePassRecords(const std::vector<TElementRec>& ramp, float base);
  void WritePassAlong(const TElementRec* recs, int32_t n, float depth);
  std::vector<TElementRec> LeadCurve(bool leadOut) const;
  void Flush();

  const TElementRec* in_;
  int32_t inCount_;
  const TElementRec* fin_;
  int32_t finCount_;
  int16_t handle_;
  TDepthPassParams p_;

  std::vector<TElementRec> buffer_;
  // Op 0 marks that nothing is written yet; the first record then goes out unclipped, as there is
  // no segment to cut.
  TElementRec last_{0, -10000.0f, 0.0f, 0.0f};
  bool lastAtTab_ = false;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0, m_ = 0, lead_ = 0;
  float tabTop_ = 0.0f;
  std::vector<TabStrip> tabs_;
  // The pass being written, for the ramps of further contours.
  bool lastPass_ = false;
  float base_ = 0.0f, step_ = 0.0f, remaining_ = 0.0f, rampLength_ = 0.0f;
};

// Writes the collected records as one block. With a handle out of range they are dropped, so the
// buffer cannot grow. Run must call this at the end, since Emit flushes only full blocks.
void PassWriter::Flush() {
  if (buffer_.empty()) return;
  uint32_t written = 0;
  if (handle_ >= 1 && handle_ <= kElementHandles)
    BlockWrL(ElementFiles[handle_], buffer_.data(), uint32_t(buffer_.size()), written);
  buffer_.clear();
}

// The single way into the buffer: last_ follows what was really written, tab lifts included, and
// so gives the true start of the next segment.
void PassWriter::Emit(const TElementRec& r) {
  buffer_.push_back(r);
  last_ = r;
  if (buffer_.size() >= kOutputBlock) Flush();
}

void PassWriter::SetupHoldingTabs() {
  bool any = false;
  for (int32_t i = 0; i < inCount_; ++i) {
    const TElementRec& r = in_[i];
    if (!any) {
      minX_ = maxX_ = r.X;
      minY_ = maxY_ = r.Y;
      any = true;
    }
    minX_ = std::min<double>(minX_, r.X);
    maxX_ = std::max<double>(maxX_, r.X);
    minY_ = std::min<double>(minY_, r.Y);
    maxY_ = std::max<double>(maxY_, r.Y);
  }
  m_ = std::min(maxX_ - minX_, maxY_ - minY_);
  if (p_.Allowance > 0.0f)
    lead_ = 0.9 * p_.Allowance;
  else if (finCount_ <= 0)
    lead_ = 0.5 * m_;
  else
    lead_ = inCount_ > 0 ? 0.55 * Dist(in_[0], fin_[0]) : 0.0;

  const uint16_t count = std::min(p_.TabCount, kMaxHoldingTabs);
  // Tabs are measured up from the final depth, or from the full depth once there are finishing
  // records. A depth of 10 and a thickness of 2 put the tab top at 8.
  const float reference = finCount_ <= 0 ? p_.FinalDepth : p_.FullDepth;
  tabTop_ = count == 0 ? reference + 1.0f : reference - p_.TabThickness;
  const double cx = (minX_ + maxX_) / 2, cy = (minY_ + maxY_) / 2;
  const double half = p_.TabWidth / 2.0;
  for (uint16_t k = 0; k < count; ++k) {
    const double a = (double(p_.FirstTabAngle) + k * 360.0 / count) * std::numbers::pi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    // Half the width, square to the ray. At an angle of 0 and a width of 6 the edges run along +X
    // at cy + 3 and cy - 3.
    const double nx = -dy * half, ny = dx * half;
    TabStrip s;
    s.A0 = PointXY(float(cx + nx), float(cy + ny));
    s.A1 = PointXY(float(cx + nx + dx * kTabReach), float(cy + ny + dy * kTabReach));
    s.B0 = PointXY(float(cx - nx), float(cy - ny));
    s.B1 = PointXY(float(cx - nx + dx * kTabReach), float(cy - ny + dy * kTabReach));
    tabs_.push_back(s);
  }
}

// Crossings of a horizontal ray towards +X with the strip's outline; a ray
// through a corner is moved down a little and counted again.
bool PassWriter::InsideStrip(const TabStrip& s, double x, double y) const {
  const PointXY poly[4] = {s.A0, s.A1, s.B1, s.B0};
  for (int attempt = 0; attempt < 11; ++attempt) {
    bool corner = false;
    for (const PointXY& q : poly)
      if (double(q.Y) == y) corner = true;
    if (corner) {
      y -= 0.0001;
      continue;
    }
    int crossings = 0;
    for (int i = 0; i < 4; ++i) {
      const PointXY& a = poly[i];
      const PointXY& b = poly[(i + 1) % 4];
      // Edges with both ends on one side of the ray do not cross it. This also leaves out
      // horizontal edges, so the division below cannot be by 0.
      if ((a.Y > y) == (b.Y > y)) continue;
      const double t = (y - a.Y) / (double(b.Y) - a.Y);
      if (a.X + t * (double(b.X) - a.X) > x) ++crossings;
    }
    return crossings % 2 == 1;
  }
  return false;
}

bool PassWriter::InsideAnyStrip(double x, double y) const {
  for (const TabStrip& s : tabs_)
    if (InsideStrip(s, x, y)) return true;
  return false;
}

// Writes the segment from the last record to r, lifted to the tab top where it runs over a strip.
// The segment is cut at the strip edges and each piece is judged by its midpoint. With the tab top
// at 8, a cut at depth 10 from X 0 to 20 over a tab between 8 and 12 becomes, as X and depth, (8,
// 10), (8, 8), (12, 8), (12, 10), (20, 10).
void PassWriter::WriteTabbedRecord(const TElementRec& r) {
  const TElementRec p = last_;
  // Exact repeats are dropped here, so callers may write a position again without checking, as
  // WritePassRecords does.
  if (r.X == p.X && r.Y == p.Y && r.Z == p.Z) return;
  if (tabs_.empty() || r.Op == kOpMove || (!(r.Z > tabTop_) && !(p.Z > tabTop_)) || p.Op == 0) {
    Emit(r);
    lastAtTab_ = false;
    return;
  }
  std::vector<TElementRec> cuts;
  for (const TabStrip& s : tabs_) {
    for (int e = 0; e < 2; ++e) {
      const PointXY a = e == 0 ? s.A0 : s.B0, b = e == 0 ? s.A1 : s.B1;
      float x = 0, y = 0;
      if (SegmentIntersection(p.X, p.Y, r.X, r.Y, a.X, a.Y, b.X, b.Y, x, y))
        cuts.push_back({kOpDraw3D, x, y, r.Z});
    }
  }
  TElementRec cur = p;
  std::vector<bool> used(cuts.size(), false);
  // Taking the nearest crossing each time sorts them along the segment. The one extra round finds
  // none left and takes r itself.
  for (size_t k = 0; k <= cuts.size(); ++k) {
    // The nearest crossing not yet used, and R itself last.
    size_t best = cuts.size();
    double bestD = 1e300;
    for (size_t i = 0; i < cuts.size(); ++i) {
      if (used[i]) continue;
      const double d = Dist(cur, cuts[i]);
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    TElementRec q = best < cuts.size() ? cuts[best] : r;
    if (best < cuts.size()) used[best] = true;
    const double mx = (double(cur.X) + q.X) / 2, my = (double(cur.Y) + q.Y) / 2;
    if (InsideAnyStrip(mx, my)) {
      // On entering a strip the tool lifts on the spot; rising on the way across would cut a slope
      // into the tab.
      if (cur.Z > tabTop_) {
        cur.Z = tabTop_;
        cur.Op = kOpDraw3D;
        Emit(cur);
      }
      if (q.Z > tabTop_) q.Z = tabTop_;
      if (!(q.X == last_.X && q.Y == last_.Y && q.Z == last_.Z)) Emit(q);
      lastAtTab_ = true;
    } else {
      // On leaving a strip it goes straight down at the edge before cutting on.
      if (lastAtTab_ && q.Z > tabTop_) {
        TElementRec down = cur;
        down.Op = kOpDraw3D;
        down.Z = q.Z;
        Emit(down);
      }
      if (!(q.X == last_.X && q.Y == last_.Y && q.Z == last_.Z)) Emit(q);
      lastAtTab_ = false;
    }
    cur = q;
  }
}

// Writes a ramp whose depths are relative to base. With a base above 0 the tool first gets to the
// ramp's start at that depth, by a cut when it stays down, otherwise by a move at 0 and a drop.
void PassWriter::WritePassRecords(const std::vector<TElementRec>& ramp, float base) {
  if (ramp.empty()) return;
  size_t i = 0;
  if (base > 0.0f) {
    const TElementRec& f = ramp[0];
    if (p_.StayDown)
      WriteTabbedRecord({kOpDraw3D, f.X, f.Y, base});
    else
      WriteTabbedRecord({kOpMove, f.X, f.Y, 0.0f});
    WriteTabbedRecord({kOpDraw3D, f.X, f.Y, base});
    // The start is already written; as a move it would be put back to depth 0 in the loop.
    i = 1;
  }
  for (; i < ramp.size(); ++i) {
    TElementRec r = ramp[i];
    if (r.Op == kOpMove)
      r.Z = 0.0f;
    else
      r.Z += base;
    WriteTabbedRecord(r);
  }
}

// Follows the records at one depth. The first is written as a cut even where it is a move, because
// the tool is already down; this also takes away any depth the ramp left open. Each further
// contour gets a move and its own ramp.
void PassWriter::WritePassAlong(const TElementRec* recs, int32_t n, float depth) {
  for (int32_t i = 0; i < n; ++i) {
    if (recs[i].Op == kOpMove && i > 0) {
      WriteTabbedRecord({kOpMove, recs[i].X, recs[i].Y, 0.0f});
      WritePassRecords(
          RampIn(recs + i, n - i, lastPass_, 0.0f, remaining_, rampLength_, step_), base_);
    }
    WriteTabbedRecord({kOpDraw3D, recs[i].X, recs[i].Y, depth});
  }
}

// The lead-in (or lead-out) curve beside the end (or start) of the
// finishing path, at the full depth.
std::vector<TElementRec> PassWriter::LeadCurve(bool leadOut) const {
  std::vector<TElementRec> end;  // Q first, then the records before it
  const int32_t n = finCount_;
  for (int32_t k = 0; k < 4 && k < n; ++k) {
    TElementRec r = leadOut ? fin_[k] : fin_[n - 1 - k];
    r.Z = p_.FullDepth;
    end.push_back(r);
  }
  const TElementRec q = end[0];
  // Where the tool comes from or goes to. The lead-in reads the last written position, so it may
  // be computed only after the passes.
  const TElementRec from = leadOut ? (inCount_ > 0 ? in_[0] : q) : last_;
  const double third = m_ / 3.0;
  // e is the reach along the path, f the distance sideways, both smaller for small boxes: a
  // shorter side of 30 gives 2 and 0.4, one of 3 gives 1 and 0.2.
  const double e = third >= 2.0 ? 2.0 : third;
  double f = third >= 2.0 ? 0.4 : 0.2 * e;
  f = std::min(f, 0.7 * lead_);
  if (end.size() >= 2) {
    bool inside = false;
    const float d2 = PerpendicularDistanceSq(end[1], end[0], from.X, from.Y, inside);
    if (inside) f = std::min(f, std::sqrt(double(d2)));
  }
  TElementRec b = end.size() >= 2 ? end[1] : q;
  double lastD = -1.0;
  for (size_t k = 1; k < end.size(); ++k) {
    const double d = Dist(q, end[k]);
    // Once the path turns back towards q, further records no longer show its direction there.
    if (d <= lastD) break;
    lastD = d;
    b = end[k];
    if (d > e) {
      const double t = e / d;
      b = At(kOpDraw3D, q.X + t * (double(end[k].X) - q.X), q.Y + t * (double(end[k].Y) - q.Y),
             p_.FullDepth);
      break;
    }
  }
  // Seen along the path, b lies before q for the lead-in and after it for the lead-out, so the
  // line from b to q reverses. Swapping the side keeps both curves on the same side of the path.
  const bool left = leadOut ? !p_.Direction : p_.Direction;
  float nx = 0, ny = 0;
  NormalVector(b.X, b.Y, q.X, q.Y, float(left ? f : -f), nx, ny);
  const TElementRec s = At(kOpDraw3D, double(b.X) + nx, double(b.Y) + ny, p_.FullDepth);
  // Control point of a quadratic curve. It lies on the line from b to q, so the curve meets the
  // path along its direction.
  const TElementRec c = At(kOpDraw3D, (double(b.X) + q.X) / 2, (double(b.Y) + q.Y) / 2, p_.FullDepth);
  std::vector<TElementRec> out;
  for (int k = 1; k <= 6; ++k) {
    const double t = k / 6.0;
    const TElementRec& p0 = leadOut ? q : s;
    const TElementRec& p2 = leadOut ? s : q;
    const double u = 1 - t;
    out.push_back(At(kOpDraw3D, u * u * p0.X + 2 * u * t * c.X + t * t * p2.X,
                     u * u * p0.Y + 2 * u * t * c.Y + t * t * p2.Y, p_.FullDepth));
  }
  if (!leadOut) {
    out.pop_back();  // Q itself is the finishing path's first point
    out.insert(out.begin(), s);
  }
  return out;
}

void PassWriter::Run() {
  SetupHoldingTabs();
  // At most this many passes: a step too fine for them is coarsened.
  if (p_.Infeed > 0.0f)
    p_.Infeed = std::max(p_.Infeed, (p_.FinalDepth - p_.StartDepth) / float(kPassesMax));
  float c = p_.StartDepth;
  for (;;) {
    float step = p_.Infeed;
    // A step that cannot move the depth on is taken as the rest at once.
    if (!(step > 0.0f) || c + step > p_.FinalDepth || !(c + step > c)) step = p_.FinalDepth - c;
    lastPass_ = c + step + kDepthTolerance >= p_.FinalDepth;
    // The last pass lands on the final depth itself, not a rounding short.
    if (lastPass_) step = p_.FinalDepth - c;
    // Kept in members for the ramps WritePassAlong builds at later contours. The finishing path
    // still finds the last pass's values in them.
    step_ = step;
    base_ = c;
    remaining_ = p_.FinalDepth - c;
    // The angle counts from the vertical: at 45 degrees the length equals the step. RampIn spreads
    // the step over twice this length.
    rampLength_ = float(std::tan(double(p_.RampAngle) * std::numbers::pi / 180.0) * step);
    WritePassRecords(RampIn(in_, inCount_, lastPass_, 0.0f, remaining_, rampLength_, step), c);
    WritePassAlong(in_, inCount_, c + step);
    c += step;
    if (c + kDepthTolerance >= p_.FinalDepth || lastPass_) break;
  }
  if (finCount_ >= 2 && p_.PassMode == 'L') {
    for (const TElementRec& r : LeadCurve(false)) WriteTabbedRecord(r);
    WritePassAlong(fin_, finCount_, p_.FullDepth);
    for (const TElementRec& r : LeadCurve(true)) WriteTabbedRecord(r);
  } else if (finCount_ > 0 && p_.PassMode == 'l') {
    WritePassAlong(fin_, finCount_, p_.FullDepth);
  }
  Flush();
}

}  // namespace

// Computes the ramp without writing it. The end ramp needs a closed range, because it comes in
// along the range's last stretch and has to arrive at its first point.
std::vector<TElementRec> RampIn(const TElementRec* records, int32_t count, bool lastPass,
                                float sideOffset, float remainingDepth, float rampLength,
                                float step) {
  std::vector<TElementRec> ramp;
  if (count <= 0) return ramp;
  const TElementRec& first = records[0];
  const TElementRec& lastRec = records[count - 1];
  if (lastPass && std::fabs(first.X - lastRec.X) < 0.001f && std::fabs(first.Y - lastRec.Y) < 0.001f) {
    // On the end of a closed range: walk back 2L, the depth falling to 0.
    const double length = std::max(double(rampLength), 0.001);
    const double total = 2.0 * length;
    std::vector<TElementRec> back;  // from the last record backwards
    std::vector<double> walked;
    back.push_back(At(kOpDraw3D, lastRec.X, lastRec.Y, step));
    walked.push_back(0.0);
    double u = 0.0;
    for (int32_t i = count - 2; i >= 0; --i) {
      const TElementRec& a = records[i + 1];
      const TElementRec& b = records[i];
      const double d = Dist(a, b);
      // The segment that reaches 2L is cut there, at depth 0. A shorter range runs out at its
      // first record with some depth left; that start becomes a move, and WritePassRecords
      // replaces its depth.
      if (u + d >= total) {
        const double t = d > 0 ? (total - u) / d : 0.0;
        back.push_back(At(kOpDraw3D, a.X + t * (double(b.X) - a.X), a.Y + t * (double(b.Y) - a.Y), 0.0));
        walked.push_back(total);
        u = total;
        break;
      }
      u += d;
      // With L = 5 and a step of 2, a record 4 before the end gets 2 * (10 - 4) / 10 = 1.2.
      back.push_back(At(kOpDraw3D, b.X, b.Y, step * (total - u) / total));
      walked.push_back(u);
    }
    if (std::fabs(sideOffset) > 0.0005f) {
      // Runs from the far end inwards, so that record k - 1 is still on the contour when the
      // normal is taken. The shift grows from 0 at the range's end to the whole offset at 2L.
      for (size_t k = back.size(); k-- > 1;) {
        float nx = 0, ny = 0;
        const float len = float(sideOffset * walked[k] / total);
        NormalVector(back[k - 1].X, back[k - 1].Y, back[k].X, back[k].Y, len, nx, ny);
        back[k].X += nx;
        back[k].Y += ny;
      }
    }
    TElementRec start = back.back();
    start.Op = kOpMove;
    ramp.push_back(start);
    for (size_t k = back.size() - 1; k-- > 0;) ramp.push_back(back[k]);
    ramp.push_back(At(kOpDraw3D, first.X, first.Y, remainingDepth));
    return ramp;
  }
  // There and back along the start of the first contour.
  const double length = rampLength;
  if (!(length > 0.0)) {
    ramp.push_back(At(kOpMove, first.X, first.Y, 0.0));
    return ramp;
  }
  std::vector<TElementRec> pts{first};
  std::vector<double> h{0.0};
  double sum = 0.0;
  for (int32_t i = 1; i < count && sum < length && int32_t(pts.size()) < kRampPointsMax; ++i) {
    if (records[i].Op == kOpMove) break;
    if (records[i].Op != kOpDraw) continue;
    const TElementRec& a = pts.back();
    const TElementRec& b = records[i];
    const double d = Dist(a, b);
    // A segment shorter than 0.0001 is taken whole rather than divided by its tiny length.
    if (sum + d > length && d >= 0.0001) {
      const double t = (length - sum) / d;
      pts.push_back(At(kOpDraw, a.X + t * (double(b.X) - a.X), a.Y + t * (double(b.Y) - a.Y), 0));
      sum = length;
    } else {
      pts.push_back(b);
      sum += d;
    }
    h.push_back(sum);
  }
  // Half the step is lost on the way out, half on the way back. With L = 5, a step of 2 and
  // corners at 3 and 8, the depths are 0.6 at 3, 1.0 at 5, then 1.4 at 3 and 2.0 at the start.
  const double half = step / 2.0;
  ramp.push_back(At(kOpMove, first.X, first.Y, 0.0));
  for (size_t k = 1; k < pts.size(); ++k)
    ramp.push_back(At(kOpDraw3D, pts[k].X, pts[k].Y, h[k] / length * half));
  // Less than L when the contour is shorter than the ramp. With a contour of 2, L = 5 and a step
  // of 2 the ramp comes back at 0.8, and the contour's first record takes the other 1.2 straight
  // down.
  const double far = h.back();
  for (size_t k = pts.size() - 1; k-- > 0;)
    ramp.push_back(At(kOpDraw3D, pts[k].X, pts[k].Y, (2 * far - h[k]) / length * half));
  return ramp;
}

void WriteDepthPasses(const TElementRec* input, int32_t inputCount, const TElementRec* finishing,
                      int32_t finishingCount, int16_t handle, const TDepthPassParams& p) {
  if (inputCount <= 0) return;
  // Depths from a damaged tool record would never end the passes.
  if (!std::isfinite(p.StartDepth) || !std::isfinite(p.FinalDepth) ||
      !std::isfinite(p.FullDepth) || !std::isfinite(p.Infeed) || !std::isfinite(p.RampAngle))
    return;
  PassWriter writer(input, inputCount, finishing, finishingCount, handle, p);
  writer.Run();
}

void WriteInfeedPasses(const std::string& inputFile, const std::string& finishingFile,
                       const std::string& outputFile, float startDepth, float finalDepth,
                       float fullDepth, float infeed, float rampAngle, float allowance,
                       char passMode, bool stayDown, bool direction, uint16_t tabCount,
                       float firstTabAngle, float tabWidth, float tabThickness) {
  TElementArray input, finishing;
  LoadElementArray(inputFile, input);
  // Mode 'A' writes no finishing path, yet its records count: SetupHoldingTabs then measures the
  // tabs from the full depth.
  if (passMode == 'A' || passMode == 'L' || passMode == 'l')
    LoadElementArray(finishingFile, finishing);
  EnsureFileExists(outputFile);
  int16_t h = 0;
  OpenElementFile(outputFile, 1, h, 2);
  if (h == 0) return;
  // The core writes at the current position, so the end must be sought first to append.
  SeekElementFileEnd(h);
  const TDepthPassParams p{startDepth, finalDepth, fullDepth, infeed, rampAngle, allowance,
                           passMode, stayDown, direction, tabCount, firstTabAngle, tabWidth,
                           tabThickness};
  WriteDepthPasses(input.Records.get(), input.Count, finishing.Records.get(), finishing.Count, h,
                   p);
  CloseFile(h);
}

}  // namespace zarn
