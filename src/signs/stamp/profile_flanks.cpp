/*
 * Turns closed stamp contours into flank toolpaths that sink along a depth profile and collects
 * them in toolpath layer 11. ProfileFlankCommand gets the curve value from the editor, reduces,
 * orients and if need be reverses the contours, then hands them over whole or group by group to
 * MakeProfileFlank, which picks one of four engines. The engines pass rings from stage to stage
 * through work files with fixed names, so a later stage overwrites an earlier one's data and the
 * order of calls matters. Offsets come from tables that PrepareContourOffset must build first.
 * Success, cancelling and failure travel in the global PendingErrorCode, which the loops test
 * before each further ring or group.
 */
#include "signs/stamp/profile_flanks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/point_reduction.h"
#include "geometry/record_lists.h"
#include "geometry/tool_radius_correction.h"
#include "machining/vector_optimisation.h"
#include "relief/model/profiles/profile_course.h"
#include "relief/model/raster/profile_depth_paths.h"
#include "signs/stamp/stamp_machining.h"
#include "toolpaths/region_hatching.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/relief_bridge.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr const char* kPrepared = "VekAR1.TMP";
constexpr const char* kOriented = "VekAR2.TMP";
constexpr const char* kGroupFile = "VekAR11.TMP";
constexpr const char* kRingFile = "VekAR4.TMP";
constexpr const char* kCurveScratch = "VekAR3.TMP";
constexpr const char* kCollected = "VekAR8.TMP";
constexpr const char* kReduced = "VekAR9.TMP";
constexpr const char* kProfileFile = "VekAR12.TMP";
constexpr int16_t kTextProfileShort = 28;
constexpr int16_t kTextNoDrawing = 42;
constexpr int16_t kTextNoCurve = 5700;
// The thinning of a round's last ring: the area limit's side, 1/12000 inch.
constexpr float kThinArea = 25.4f / 12000.0f;

std::string FlankResult() {
  std::string name;
  ToolpathLayerFileName(11, name);
  return name;
}

float Radians(float degrees) { return float(double(degrees) * std::numbers::pi / 180.0); }

bool IsPoint(uint8_t op) { return op == kOpMove || op == kOpDraw || op == kOpDraw3D; }

// A contour as an inclusive index range into the record list it was found in, so it means
// something only together with that unchanged list. The box starts inverted (1e30 to -1e30) so
// that the first point replaces all four bounds. Done is set once the contour has gone into a
// group and keeps it from being taken twice.
struct Contour {
  size_t First = 0, Last = 0;
  float MinX = 1e30f, MinY = 1e30f, MaxX = -1e30f, MaxY = -1e30f;
  bool Done = false;
};

// A horizontal ray to the left from the point crosses the contour an odd
// number of times; a ray through a vertex is raised by 0.0002 and counted
// again (at most ten times).
bool InsideContour(const std::vector<TElementRec>& r, const Contour& c, float px, float py) {
  // Held in double because in float a lift of 0.0002 would be rounded away at coordinates of 4096
  // and more, and each attempt would meet the same vertex again.
  double y = py;
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool odd = false, vertex = false;
    // Only segments between recorded points are tested, none from the last point back to the
    // first, so the count is right only for a contour whose last point repeats its first.
    for (size_t i = c.First + 1; i <= c.Last; ++i) {
      const double ax = r[i - 1].X, ay = r[i - 1].Y, bx = r[i].X, by = r[i].Y;
      if (std::fabs(ay - y) < 0.0001 || std::fabs(by - y) < 0.0001) {
        vertex = true;
        break;
      }
      // One end must lie above the ray and the other not, so a horizontal segment never gets here
      // and the division below has a divisor other than zero. For the segment (10,0) to (10,10)
      // and the point (12,5) the crossing is at x = 10, left of 12, and flips the parity.
      if ((ay > y) != (by > y)) {
        const double x = ax + (y - ay) * (bx - ax) / (by - ay);
        if (x < px) odd = !odd;
      }
    }
    if (!vertex) return odd;
    y += 0.0002;
  }
  // Ten rays that each met a vertex count as outside.
  return false;
}

// Compares each path point of the ring with the box of its source grown by the caller; a point
// beyond it means that the offset went astray. A ring file without points passes, so a ring that
// has vanished is not reported here.
bool RingLeftBox(const std::string& ring, const TBoxRec& box) {
  for (const TElementRec& e : LoadRecordList(ring))
    if (IsPoint(e.Op) &&
        (e.X < box.Min.X || e.X > box.Max.X || e.Y < box.Min.Y || e.Y > box.Max.Y))
      return true;
  return false;
}

TBoxRec GrownBox(const std::string& file, float d) {
  TBoxRec b{};
  ScanFileBox(file, b);
  b.Min.X -= d;
  b.Min.Y -= d;
  b.Max.X += d;
  b.Max.Y += d;
  return b;
}

// A ring at the distance of the prepared offset into VekAR4.TMP, checked
// against the box and appended at the depth; false once an error is set.
bool RingAt(uint8_t side, float limit, float distance, float depth, const TBoxRec& box) {
  // Emptied first so that nothing of the previous ring is left if the offset writes no records.
  CreateEmptyFile(kRingFile);
  OffsetContoursRetry("", kRingFile, side, limit, distance, CurrentLayerColour(), 0);
  // Negative codes do not count as errors here. They are cleared because the callers' loops go on
  // only while the code is exactly 0.
  if (PendingErrorCode < 0) PendingErrorCode = 0;
  if (PendingErrorCode != 0) return false;
  if (RingLeftBox(kRingFile, box)) {
    PendingErrorCode = kFlankRingOutside;
    return false;
  }
  AppendRingAtDepth(kRingFile, kCollected, depth);
  return PendingErrorCode == 0;
}

// The curved ring at distance e from the prepared tables, its depth along
// the arc through b, written to the target.
bool MakeCurvedRing(const std::string& target, uint8_t side, float a, float b, float scale,
                    float e, float limit, const TBoxRec& box) {
  // A distance of zero or less, or one that is not a number, makes no ring and still counts as
  // success.
  if (!(e > 0)) return true;
  float probe = 0;
  // The depth at u = 1 is thrown away; the call only finds out whether the profile value makes a
  // curve. Code 1 then survives MakeProfileFlank and ends the run over the groups, since the same
  // value would fail for the next group too.
  if (!CurvedRingDepth(a, b, 1.0f, probe)) {
    ShowWarning(GetText(kTextNoCurve, -39));
    PendingErrorCode = 1;
    return false;
  }
  e = std::max(e, 0.01f);
  CreateEmptyFile(kCurveScratch);
  OffsetContours("", kCurveScratch, side, limit, e, 0, 0, 13, 0);
  if (RingLeftBox(kCurveScratch, box)) {
    PendingErrorCode = kFlankRingOutside;
    return false;
  }
  // Z in the scratch ring carries the ratio that CurvedRingPaths turns into depth. The flat ring
  // stays behind in the scratch file, and StepwiseFlank copies it from there.
  if (!AppendRecordList(target, CurvedRingPaths(LoadRecordList(kCurveScratch), a, b, scale))) {
    PendingErrorCode = kWorkFileWriteFailed;
    return false;
  }
  return true;
}

// Makes one ring per profile point: first outward ones for points with negative X, then inward
// ones, collected in VekAR8.TMP and ordered into the layer at the end. The profile value bends
// only the first inward ring; the other rings lie flat at their point's Y.
void StepwiseFlank(const std::string& file, const TCorrectionSettingsRec& c, float profileValue) {
  const std::vector<TElementRec> profile = LoadRecordList(kProfileFile);
  const int32_t points = int32_t(profile.size());
  CreateEmptyFile(kCollected);
  TProfileStep p1;
  // A profile of fewer than two records ends the flank here, before any ring is made.
  if (!ReadProfileStep(profile, 1, p1)) return;
  const float t = OffsetTolerance(WorkArea, std::fabs(p1.X));
  ReduceContourPoints(file, kReduced, CurrentLayerColour(), 0.001f, -float(c.PointReduction), t,
                      0.0001f);
  const uint8_t climb = c.Side, inverted = climb ? 0 : 1;
  // Size of the first step that made a ring; it sets the distance for the final ordering.
  float firstStep = 0;
  // Starts at 1 because a step reaches from point n - 1 to point n. Both phases share the counter,
  // so the inward rings begin at the point where the outward ones stopped.
  int32_t n = 1;
  // Outward rings for the profile's points left of the artwork's edge.
  if (p1.X < -0.0001f && p1.Step > 0.0001f) {
    const TBoxRec box = GrownBox(kReduced, 0.01f + std::fabs(p1.X));
    float farthest = 0;
    // The tables are prepared once for all outward rings, so their limit must cover the largest
    // distance among them. With X of -2, -1, 0 and 1 at points 1 to 4 the scan stops at the fourth
    // and gives 2.
    for (int32_t k = 1; k < points; ++k) {
      TProfileStep q;
      if (!ReadProfileStep(profile, k, q) || q.X > 0.0001f) break;
      farthest = std::max(farthest, std::fabs(q.X));
    }
    const float limit = OffsetTolerance(WorkArea, farthest);
    PrepareContourOffset(kReduced, inverted, limit, Radians(c.CornerAngle), float(std::numbers::pi));
    if (PendingErrorCode < 0) PendingErrorCode = 0;
    for (TProfileStep q; PendingErrorCode == 0 && n < points && ReadProfileStep(profile, n, q) &&
                         q.X <= 0.0001f;
         ++n) {
      // ReadProfileStep raises a zero step to 0.0001, so this test drops points that share their X
      // with the one before. Points within 0.0001 of the edge make no ring either.
      if (q.X < -0.0001f && q.Step > 0.0001f) {
        if (firstStep == 0) firstStep = q.Step;
        // The distance is the point's own X and not a sum of steps, because these rings are all
        // offset from the same reduced contours.
        RingAt(inverted, limit, std::fabs(q.X), q.Y, GrownBox(kReduced, 0.01f + std::fabs(q.X)));
      }
    }
  }
  // Inward rings, the first one curved. The offset tables hold good up to
  // the flank width; a deeper profile goes on in rounds, each prepared
  // afresh from the last ring of the round before, thinned.
  const float width = c.FlankWidth;
  const float limit = OffsetTolerance(WorkArea, width);
  bool first = true;
  while (PendingErrorCode == 0 && n < points) {
    const TBoxRec box = GrownBox(kReduced, 0.01f);
    PrepareContourOffset(kReduced, climb, limit, Radians(c.CornerAngle), float(std::numbers::pi));
    if (PendingErrorCode < 0) PendingErrorCode = 0;
    float distance = 0, lastStep = 0;
    bool ringMade = false;
    // Emptied so that the copy at the end of the round cannot pick up a ring of the outward phase
    // or of an earlier round.
    CreateEmptyFile(kRingFile);
    for (TProfileStep q; PendingErrorCode == 0 && n < points && ReadProfileStep(profile, n, q);
         ++n) {
      if (q.X <= 0.0001f) continue;
      // Ends the round without using up the point: n stays, and the next round takes it with the
      // distance counted from zero again. With a width of 10 and steps of 4, rings are made at 4
      // and 8; 12 is too far, so the next round starts from the ring at 8 and goes 4 further. The
      // first ring of a round is let through even if its step exceeds the width, or the rounds
      // would never advance.
      if (ringMade && distance + q.Step > width + 0.0001f) break;
      // Added before the test for a missing step, so that tiny steps still count towards the
      // distance of the rings that follow.
      distance += q.Step;
      if (q.Step <= 0.0001f) continue;
      if (firstStep == 0) firstStep = q.Step;
      // The curved ring is made in another scratch file than RingAt uses. The copy puts it into
      // VekAR4.TMP, where the next round looks for the last ring.
      if (first) {
        first = false;
        if (MakeCurvedRing(kCollected, climb, profileValue, q.Y, 1.0f, q.Step, limit, box) &&
            !CopyFileBytesQuiet(kCurveScratch, kRingFile, false))
          PendingErrorCode = kWorkFileWriteFailed;
      } else {
        RingAt(climb, limit, distance, q.Y, box);
      }
      ringMade = true;
      lastStep = q.Step;
      // Code 1 is not among those accepted for the final ordering, so after Esc the collected
      // rings do not reach the layer.
      if (ReliefEscPressed()) PendingErrorCode = 1;
    }
    // A round that made no ring would leave its source unchanged, so it ends the loop instead of
    // starting another.
    if (PendingErrorCode != 0 || n >= points || !ringMade) break;
    if (!CopyFileBytesQuiet(kRingFile, kReduced, false)) {
      PendingErrorCode = kWorkFileWriteFailed;
      break;
    }
    OptimizeVectorFile(kReduced, 3, 0, 0.0001f, 0.01f, kThinArea * kThinArea, 0.05f * lastStep,
                       0.00555625f, 256);
    // After thinning, a ring of fewer than two records offers nothing to offset. The code ends the
    // rounds but still lets the rings made so far be ordered.
    if (RecordCountQuiet(kReduced) < 2) PendingErrorCode = kStampNothingLeft;
  }
  if (PendingErrorCode == kFlankRingOutside)
    ShowWarning(GetText(9914, -39) + "\r\n" + GetText(9915, -39));
  // Running out of material or leaving the box keeps the rings already made; cancelling and failed
  // writes do not. The distance handed on is about 1.57 times the first step, so a first step of
  // 0.7 gives 1.1.
  if (PendingErrorCode == 0 || PendingErrorCode == kStampNothingLeft ||
      PendingErrorCode == kFlankRingOutside)
    OrderContoursNearest(kCollected, FlankResult(), "", 1.1f / 0.7f * std::max(firstStep, 0.01f),
                         CurrentLayerColour(), 1, 1);
}

// Makes all rings from the one prepared source, each curved, with its summed distance from the
// contour also serving as the depth value b. Of the profile only the X steps count here, not Y.
// The ordered rings then go to ProfileDepthPaths together with the contours.
void RingFlank(const std::string& file, const TCorrectionSettingsRec& c, float profileValue) {
  const std::vector<TElementRec> profile = LoadRecordList(kProfileFile);
  const int32_t points = int32_t(profile.size());
  CreateEmptyFile(kReduced);
  const float limit = OffsetTolerance(WorkArea, c.FlankWidth);
  const TBoxRec box = GrownBox(file, 0.01f);
  PrepareContourOffset(file, c.Side, limit, Radians(c.CentreCornerAngle), float(std::numbers::pi / 5));
  if (PendingErrorCode < 0) PendingErrorCode = 0;
  float distance = 0, largest = 0;
  for (int32_t n = 1; PendingErrorCode == 0 && n < points; ++n) {
    TProfileStep q;
    if (!ReadProfileStep(profile, n, q)) break;
    if (q.Step <= 0.0001f) continue;
    distance += q.Step;
    // Point 1 is exempt, so a first step wider than the flank still gives a ring. With a width of
    // 7 and steps of 3 the rings lie at 3 and 6, and 9 ends the loop.
    if (n > 1 && distance > c.FlankWidth) break;
    largest = std::max(largest, q.Step);
    MakeCurvedRing(kReduced, c.Side, profileValue, distance, 1.0f, distance, limit, box);
    // Nothing left after the first ring is forgiven, so the further points are still tried.
    if (n == 1 && PendingErrorCode == kStampNothingLeft) PendingErrorCode = 0;
  }
  // Changed to the code for nothing left after the warning, so that the rings made before are
  // still used and MakeProfileFlank does not report a second error.
  if (PendingErrorCode == kFlankRingOutside) {
    ShowWarning(GetText(3240, -39) + "\r\n" + GetText(3241, -39));
    PendingErrorCode = kStampNothingLeft;
  }
  if (PendingErrorCode == 0 || PendingErrorCode == kStampNothingLeft) {
    CreateEmptyFile(kCollected);
    OrderContoursNearest(kReduced, kCollected, "", std::max(largest, 0.01f), CurrentLayerColour(),
                         c.AlwaysLinkRings, 1);
    ProfileDepthPaths(file, kCollected, FlankResult(), c.FlankToolValue / 4);
  }
}

}  // namespace

bool ReadProfileStep(const std::vector<TElementRec>& profile, int32_t n, TProfileStep& step) {
  step = TProfileStep{};
  if (n < 1 || size_t(n) >= profile.size()) {
    ShowError(kTextProfileShort);
    return false;
  }
  // The sign is dropped, so a profile that runs back from X = 3 to X = 1 gives a step of 2.
  step.Step = std::max(std::fabs(profile[size_t(n)].X - profile[size_t(n - 1)].X), 0.0001f);
  step.X = profile[size_t(n)].X;
  step.Y = profile[size_t(n)].Y;
  return true;
}

namespace {

// An a of 0 would make the divisor 1 - sqrt(1 - a a) zero, and one beyond 1 in size would put a
// negative number under the root. A value that is not a number fails the second test.
bool CurvesAtAll(float a) { return a != 0 && std::fabs(a) < 1; }

// The arc's depth at u before the limit.
double ArcDepth(double a, double b, double u) {
  // The radius is chosen so that the depth at u = 1 is exactly b. For a = 0.6 and b = 4 it is 4 /
  // (1 - 0.8) = 20; u = 1 then gives 20 * 0.2 = 4, and u = 0.5 gives about 0.92.
  const double r = b / (1 - std::sqrt(1 - a * a));
  // u may exceed 1, and without the clamp the root below could get a negative argument. Beyond
  // that point the depth stays at the radius.
  const double au = std::clamp(a * u, -1.0, 1.0);
  return r * (1 - std::sqrt(1 - au * au));
}

}  // namespace

bool CurvedRingDepth(float a, float b, float u, float& depth) {
  if (!CurvesAtAll(a)) return false;
  depth = float(std::min(ArcDepth(a, b, u), double(b) - 0.005));
  return true;
}

std::vector<TElementRec> CurvedRingPaths(const std::vector<TElementRec>& ring, float a, float b,
                                         float scale) {
  std::vector<TElementRec> out;
  if (!CurvesAtAll(a)) return out;
  const double limit = double(b) - 0.005;
  // The scale stretches the ratio around 1, so Z = 1 gives u = 1 at any scale; Z = 1.2 at scale 2
  // gives 1.4.
  auto uOf = [scale](const TElementRec& r) { return (double(r.Z) - 1) * scale + 1; };
  const TElementRec* previous = nullptr;
  for (const TElementRec& r : ring) {
    if (!IsPoint(r.Op)) continue;
    const double u = uOf(r);
    const float depth = float(std::min(ArcDepth(a, b, u), limit));
    // A draw without a move before it also opens a path. The pointer refers to the caller's ring,
    // which does not change while the loop runs.
    if (r.Op == kOpMove || !previous) {
      out.push_back(TElementRec{kOpMove, r.X, r.Y, 0.0f});
      out.push_back(TElementRec{kOpDraw3D, r.X, r.Y, depth});
      previous = &r;
      continue;
    }
    // The depth runs along the segment with u; where it passes the limit
    // the path gets a point of its own, found by halving.
    const double u0 = uOf(*previous);
    const bool above0 = ArcDepth(a, b, u0) > limit, above1 = ArcDepth(a, b, u) > limit;
    if (above0 != above1) {
      // lo stays on the previous point's side of the limit and hi on the side of the current one,
      // so the crossing always lies between them. Sixty halvings use up the precision of a double.
      double lo = 0, hi = 1;
      for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        ((ArcDepth(a, b, u0 + mid * (u - u0)) > limit) == above0 ? lo : hi) = mid;
      }
      const double t = (lo + hi) / 2;
      const double x = previous->X + t * (double(r.X) - previous->X);
      const double y = previous->Y + t * (double(r.Y) - previous->Y);
      // The reference may be read only before the push below, which can move the vector's storage.
      const TElementRec& last = out.back();
      if (std::hypot(x - last.X, y - last.Y) >= 0.009)
        out.push_back(TElementRec{kOpDraw3D, float(x), float(y), float(limit)});
    }
    out.push_back(TElementRec{kOpDraw3D, r.X, r.Y, depth});
    previous = &r;
  }
  return out;
}

void AppendRingAtDepth(const std::string& ringFile, const std::string& target, float depth) {
  std::vector<TElementRec> out;
  const TElementRec* previous = nullptr;
  const std::vector<TElementRec> ring = LoadRecordList(ringFile);
  for (const TElementRec& r : ring) {
    if (r.Op == kOpMove) {
      out.push_back(TElementRec{kOpMove, r.X, r.Y, 0.0f});
      out.push_back(TElementRec{kOpDraw3D, r.X, r.Y, depth});
      previous = &r;
    } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      // The comparison is with the last point kept, not the last one read, so a run of tiny steps
      // is thinned and not lost: of points 0.0004 apart, the third is kept at 0.0012.
      if (previous && std::fabs(previous->X - r.X) < 0.001f &&
          std::fabs(previous->Y - r.Y) < 0.001f)
        continue;
      out.push_back(TElementRec{kOpDraw3D, r.X, r.Y, depth});
      previous = &r;
    }
  }
  if (!AppendRecordList(target, out)) PendingErrorCode = kWorkFileWriteFailed;
}

// Splits the records into contours, then walks tiles from the top left to the right and downwards.
// In each tile it takes the contour whose top left corner is nearest, adds the contours inside it,
// and repeats until the tile offers none. A contour goes into one group at most.
std::vector<std::vector<TElementRec>> FlankContourGroups(const std::vector<TElementRec>& r) {
  // The index grows with the drawing: no fixed number of contours.
  std::vector<Contour> contours;
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].Op == kOpMove) {
      // A draw extends the contour only if it directly follows its last point. After any other
      // record, draws are ignored until the next move.
      contours.push_back(Contour{i, i});
    } else if (IsPoint(r[i].Op) && !contours.empty() && contours.back().Last + 1 == i) {
      contours.back().Last = i;
    }
  }
  // A lone move is no contour and would make a group without any segment.
  std::erase_if(contours, [](const Contour& c) { return c.Last == c.First; });
  std::vector<std::vector<TElementRec>> groups;
  if (contours.empty()) return groups;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (Contour& c : contours) {
    for (size_t i = c.First; i <= c.Last; ++i) {
      c.MinX = std::min(c.MinX, float(r[i].X));
      c.MaxX = std::max(c.MaxX, float(r[i].X));
      c.MinY = std::min(c.MinY, float(r[i].Y));
      c.MaxY = std::max(c.MaxY, float(r[i].Y));
    }
    minX = std::min(minX, c.MinX);
    maxX = std::max(maxX, c.MaxX);
    minY = std::min(minY, c.MinY);
    maxY = std::max(maxY, c.MaxY);
  }
  // About twenty tiles each way, but none smaller than 2: a drawing 400 wide gets tiles of 20, one
  // 10 wide gets tiles of 2.
  const float sx = std::max((maxX - minX) / 20, 2.0f), sy = std::max((maxY - minY) / 20, 2.0f);
  for (float y = maxY; y >= minY - sy; y -= sy) {
    for (float x = minX; x <= maxX + sx; x += sx) {
      for (;;) {
        Contour* best = nullptr;
        double bestDistance = 10000;
        for (Contour& c : contours) {
          // Skips contours that lie wholly below the tile or wholly to its right; later tiles take
          // them. Those above or to the left are not skipped, so anything left over from an
          // earlier tile can still be picked up.
          if (c.Done || c.MaxY < y - sy || c.MinX > x + sx) continue;
          const double d = std::hypot(double(c.MinX) - x, double(c.MaxY) - y);
          if (d < bestDistance) bestDistance = d, best = &c;
        }
        if (!best) break;
        best->Done = true;
        std::vector<TElementRec> group(r.begin() + long(best->First), r.begin() + long(best->Last) + 1);
        for (Contour& c : contours) {
          // The cheap box test comes before the ray test. After it a single point decides, which
          // is enough as long as contours do not cross. Contours nested deeper join the same group
          // as well.
          if (c.Done || c.MinX < best->MinX || c.MaxX > best->MaxX || c.MinY < best->MinY ||
              c.MaxY > best->MaxY)
            continue;
          if (!InsideContour(r, *best, r[c.First].X, r[c.First].Y)) continue;
          c.Done = true;
          group.insert(group.end(), r.begin() + long(c.First), r.begin() + long(c.Last) + 1);
        }
        groups.push_back(std::move(group));
      }
    }
  }
  return groups;
}

float FlankProfileValue = 0;

// Runs one engine, chosen by the low two bits of the flank method, on one contour file. It reads
// the settings section itself, so callers need not pass it.
void MakeProfileFlank(const std::string& contourFile) {
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  PendingErrorCode = 0;
  switch (c.FlankMethod & 3) {
    case 0: {
      // The contours hatched, the lines linked, into the result.
      if (!CopyFileBytesQuiet(contourFile, "VekAR3.TMP", false)) {
        PendingErrorCode = kWorkFileWriteFailed;
        break;
      }
      TBoxRec box{};
      ScanFileBox(contourFile, box);
      HatchRegionLinked("VekAR3.TMP", "", 0, std::max(float(c.FlankToolValue), 0.01f), 0.0f, box,
                        CurrentLayerColour());
      if (PendingErrorCode == 0 && !AppendRecordList(FlankResult(), LoadRecordList("VekAR3.TMP")))
        PendingErrorCode = kWorkFileWriteFailed;
      break;
    }
    case 1: ProfileDepthPaths(contourFile, "", FlankResult(), c.FlankToolValue); break;
    case 2: StepwiseFlank(contourFile, c, FlankProfileValue); break;
    default: RingFlank(contourFile, c, FlankProfileValue); break;
  }
  // Nothing left is an ordinary outcome for a narrow contour and brings no message.
  if (PendingErrorCode != 0 && PendingErrorCode != kStampNothingLeft) ShowEngineError();
  // Codes above 1 end with this contour file, so the next group starts clean. Code 1, set for Esc
  // or an unusable profile value, stays and stops ProcessFlankGroups.
  if (PendingErrorCode > 1) PendingErrorCode = 0;
}

void ProcessFlankGroups(const std::string& preparedFile) {
  const std::vector<TElementRec> records = LoadRecordList(preparedFile);
  // The smallest closed contour, a triangle, already takes four records: a move and three draws.
  if (records.size() < 4) {
    PendingErrorCode = kStampNothingLeft;
    return;
  }
  for (const std::vector<TElementRec>& g : FlankContourGroups(records)) {
    if (PendingErrorCode != 0) break;
    // The group needs a file of its own because the engines overwrite their scratch files while
    // they still read the group.
    SaveRecordList(kGroupFile, g);
    MakeProfileFlank(kGroupFile);
  }
  DeleteFileIfExists(kGroupFile);
}

void ProfileFlankCommand() {
  if (RecordCountQuiet(kStampDrawingFile) == 0) {
    ShowError(kTextNoDrawing);
    return;
  }
  uint8_t exit = 0;
  ProfileCurveEditor(exit, FlankProfileValue, 0);
  if (exit == 3) return;
  TCorrectionSettingsRec c{};
  ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
  PendingErrorCode = 0;
  ReduceContourPoints(kStampDrawingFile, kPrepared, 8, 0.001f, -float(c.PointReduction), 1.0f,
                      0.0001f);
  CreateEmptyFile(kOriented);
  if (!AppendOrientedContours(kPrepared, kOriented, false, true, 0)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return;
  }
  // The hook is optional; without one the check is skipped. A hit ends the command before the
  // oriented contours replace the prepared ones.
  if (c.CrossingCheck && CheckContourCrossingsHook && CheckContourCrossingsHook(kOriented, 0, 0, 0)) {
    PendingErrorCode = 1;
    return;
  }
  RenameWorkFile(kOriented, kPrepared);
  if (c.Side) ReverseContours(kPrepared, -1);
  // Bit 4 sits above the two bits that choose the engine. It sends all contours through in one go
  // instead of group by group.
  if (c.FlankMethod & 4)
    MakeProfileFlank(kPrepared);
  else
    ProcessFlankGroups(kPrepared);
  RequestRedraw(kViewHelpLayer);
}

}  // namespace zarn
