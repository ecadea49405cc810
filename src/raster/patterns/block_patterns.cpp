/*
 * Fills each region of a contour file with a pattern of its own and appends the result to one
 * pattern file. The contours are first copied, oriented and ordered through work files, then
 * loaded group by group. For each group a fill larger than needed, or a spiral from one contour,
 * is written to a work file, split where it crosses the region's outline and reduced to the pieces
 * inside. ReliefState and PendingErrorCode carry failures back and end the loop, and the work
 * files have fixed names, so two runs must not overlap.
 */
#include "raster/patterns/block_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/ram_file.h"
#include "foundation/silent_files.h"
#include "geometry/boolean_merge.h"
#include "geometry/engine_files.h"
#include "raster/patterns/pattern_files.h"
#include "raster/patterns/pattern_generators.h"
#include "toolpaths/contour_groups.h"
#include "toolpaths/whirl_paths.h"

namespace zarn {
namespace {

constexpr const char* kContourCopy = "VekAR6.TMP";
constexpr const char* kOrientedContours = "VekAR7.TMP";
// Used twice per region: first for the uncut fill, then, emptied, for the pieces kept from it.
constexpr const char* kRegionFill = "VekAR9.TMP";
constexpr const char* kRegionPieces = "VekAR10.TMP";

bool IsPointOp(uint8_t op) {
  return op == kOpDraw || op == kOpMove || op == kOpDraw3D || op == kOpMove3D;
}

TElementArray ToArray(const std::vector<TElementRec>& records) {
  TElementArray a;
  AllocElementArrayN(a, int32_t(records.size()));
  if (a.Capacity >= int32_t(records.size()) && !records.empty())
    std::memcpy(a.Records.get(), records.data(), records.size() * sizeof(TElementRec));
  a.Count = int32_t(records.size());
  return a;
}

}  // namespace

// The distance is taken to the record before, whatever its kind: with a gap of 0.5 a move from
// (10, 0) to (10, 0.4) becomes a draw and links the two lines.
void JoinShortGaps(const std::string& source, const std::string& target, float gap) {
  std::vector<TElementRec> r = ReadPatternRecords(source);
  for (size_t i = 1; i < r.size(); ++i)
    if (r[i].Op == kOpMove && std::hypot(r[i].X - r[i - 1].X, r[i].Y - r[i - 1].Y) <= gap)
      r[i].Op = kOpDraw;
  WritePatternRecords(target, r, true);
}

std::vector<TElementRec> ExtractMiddleContour(const std::vector<TElementRec>& region) {
  std::vector<TElementRec> out;
  const size_t n = region.size();
  // A closed contour needs at least a move and three draws.
  if (n < 4) return out;
  float lo = 0, hi = 0;
  bool any = false;
  for (const TElementRec& r : region) {
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
    if (!any) lo = hi = r.Y;
    lo = std::min(lo, float(r.Y));
    hi = std::max(hi, float(r.Y));
    any = true;
  }
  if (!any) return out;
  // Half way between the lowest and highest point, so the line passes through the region's height.
  double ym = (double(lo) + hi) / 2;
  size_t crossing = 0;
  bool found = false;
  // A vertex exactly on the line would give t = 0 or 1 and be missed by both edges that meet
  // there. The line is therefore raised by 0.00002 until it hits no vertex, at most 100 times; if
  // that fails the result is empty.
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool onLine = false;
    for (const TElementRec& r : region)
      if (double(r.Y) == ym) onLine = true;
    if (onLine) {
      ym += 0.00002;
      continue;
    }
    double best = 10000;
    found = false;
    for (size_t i = 1; i < n; ++i) {
      const TElementRec& e = region[i];
      if (e.Op != kOpDraw && e.Op != kOpDraw3D) continue;
      const TElementRec& s = region[i - 1];
      if (e.Y == s.Y) continue;
      // Share of the edge below or above the crossing: from (0, 0) to (4, 10) with ym = 5, t is
      // 0.5 and x is 2. Level edges were skipped, so the divisor is not zero.
      const double t = (ym - s.Y) / (double(e.Y) - s.Y);
      if (!(t > 0 && t < 1)) continue;
      const double x = s.X + t * (double(e.X) - s.X);
      if (x < best) {
        best = x;
        crossing = i;
        found = true;
      }
    }
    break;
  }
  if (!found) return out;
  // From the crossing edge the contour is widened back to its opening move and forward to the
  // record before the next move; where no move is found, the region's first or last record is the
  // limit.
  size_t first = 0;
  for (size_t i = crossing + 1; i-- > 0;)
    if (region[i].Op == kOpMove) {
      first = i;
      break;
    }
  size_t last = n - 1;
  for (size_t i = crossing + 1; i < n; ++i)
    if (region[i].Op == kOpMove) {
      last = i - 1;
      break;
    }
  out.assign(region.begin() + long(first), region.begin() + long(last) + 1);
  return out;
}

void WriteBlockPattern(const std::vector<TElementRec>& region, char letter, char direction,
                       const std::string& patternFile, float joinGap, float spiralStep, float w) {
  TPatternBox box{};
  bool any = false;
  for (const TElementRec& r : region) {
    if (!IsPointOp(r.Op)) continue;
    if (!any) box = {r.X, r.Y, r.X, r.Y};
    box.XMin = std::min(box.XMin, float(r.X));
    box.YMin = std::min(box.YMin, float(r.Y));
    box.XMax = std::max(box.XMax, float(r.X));
    box.YMax = std::max(box.YMax, float(r.Y));
    any = true;
  }
  if (!any) return;
  // The line fills G and Q get a box 0.01 larger on each side, so they reach past the region's
  // extreme points and the outline does the cutting.
  const TPatternBox grown{box.XMin - 0.01f, box.YMin - 0.01f, box.XMax + 0.01f,
                          box.YMax + 0.01f};
  CreateEmptyFileQuiet(kRegionFill);
  const float bw = box.XMax - box.XMin, bh = box.YMax - box.YMin;
  switch (letter) {
    case 'G': WritePatternLines('H', direction, kRegionFill, grown, w, spiralStep); break;
    case 'Q': WritePatternLines('R', direction, kRegionFill, grown, w, spiralStep); break;
    case 'q':
      // The radius is half the diagonal, so the circle encloses the box: 30 x 40 gives 25. A
      // region of at most 0.01 both ways gets no spiral.
      if (bw > 0.01f || bh > 0.01f)
        WriteCircularSpiral(kRegionFill, (box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2,
                            std::hypot(bw, bh) / 2, bw + bh, w, spiralStep, direction);
      break;
    case 'U':
    case 'u': {
      // The spiral is built from this one contour; the others in the region take effect only in
      // the cut below.
      const std::vector<TElementRec> contour = ExtractMiddleContour(region);
      if (!contour.empty()) {
        WriteSpiralFile(contour.data(), int32_t(contour.size()), kRegionFill,
                        letter == 'U' ? 1 : -1, w, 0.1f, false, false);
        if (direction == 'A') ReverseElementFile(kRegionFill);
      }
      break;
    }
    // An unknown letter leaves the fill file empty.
    default: break;
  }
  const TElementArray outline = ToArray(region);
  // Splitting at the crossings comes first, so that each piece can then be kept or dropped as a
  // whole.
  if (!SplitAtIntersections(outline, outline.Count, kRegionFill, false, kRegionPieces)) {
    ReliefState = 1;
    return;
  }
  CreateEmptyFileQuiet(kRegionFill);
  KeepInsideSegments(kRegionPieces, kRegionFill, outline, 7, -1, outline.Count);
  // Only the G lines are linked across short gaps; the other fills are appended as they were cut.
  if (letter == 'G') JoinShortGaps(kRegionFill, patternFile, joinGap);
  else CheckPatternWrite(CopyFileBytesQuiet(kRegionFill, patternFile, true));
}

void WriteClippedAreaPattern(const std::string& contourFile, char letter, char direction,
                             const std::string& patternFile, float joinGap, float spiralStep,
                             float w) {
  const std::vector<TElementRec> contours = ReadPatternRecords(contourFile);
  if (contours.size() <= 3) {
    ReliefState = 2;
    return;
  }
  if (RefuseTinyStep(w)) {
    ReliefState = 2;
    return;
  }
  ReliefState = 0;
  CreateEmptyFileQuiet(patternFile);
  // The gap is never below 1.05 times w: w = 2 with a gap of 1 gives 2.1.
  joinGap = std::max(joinGap, 1.05f * w);
  WritePatternRecords(kContourCopy, contours, false);
  CreateEmptyFileQuiet(kOrientedContours);
  if (!AppendOrientedContours(kContourCopy, kOrientedContours, false, false, 0)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return;
  }
  ReverseContours(kOrientedContours, -1);
  // Writes the ordered contours back over the first copy, which the loop below then reads.
  OrderContoursForOutput(kOrientedContours, kContourCopy, -1, 1, 0);
  if (PendingErrorCode > 1) return;
  std::vector<TElementRec> buffer;
  int32_t position = 0;
  for (;;) {
    int32_t count = 0;
    bool lastGroup = false;
    const bool got = LoadNextContourGroup(kContourCopy, buffer, count, lastGroup, position);
    if (count > 0 && got) {
      const size_t n = std::min(size_t(count), buffer.size());
      std::vector<TElementRec> region(buffer.begin(), buffer.begin() + long(n));
      WriteBlockPattern(region, letter, direction, patternFile, joinGap, spiralStep, w);
    }
    // The position is carried from group to group, and the first failure stops the loop.
    if (!got || lastGroup || PendingErrorCode > 0 || ReliefState != 0) break;
  }
}

}  // namespace zarn
