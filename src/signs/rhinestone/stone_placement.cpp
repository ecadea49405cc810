/*
 * Turns contours into stones and the stones into layer records. LayStonesAlongFile runs the whole
 * path: the records are split into contours, each contour is walked at a spacing into emitted
 * points, and the points gather in one TStoneList. Thinning then marks stones by setting their
 * weight to -1 rather than erasing them, so list order stays intact until AppendStonesToLayer
 * skips the marked ones. That order matters, because a stone can be deleted only by one that comes
 * after it in the list.
 */
#include "signs/rhinestone/stone_placement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "foundation/texts.h"
#include "geometry/record_lists.h"

namespace zarn {

namespace {

constexpr uint16_t kWriteErrorText = 8;

// Whole gaps of the length for spacing modes 1 to 3.
int64_t GapCount(double ratio, int16_t mode) {
  // With a ratio of 10.3, modes 1 and 2 give 10 gaps and mode 3 gives 11; at 10.04 mode 3 also
  // gives 10. The floor of 1 keeps the caller's division valid when the contour is shorter than
  // the distance.
  int64_t k;
  if (mode == 1) {
    k = int64_t(std::nearbyint(ratio));
  } else if (mode == 2) {
    k = int64_t(std::trunc(ratio));
  } else {
    const double whole = std::trunc(ratio);
    k = ratio - whole <= 0.05 ? int64_t(std::nearbyint(ratio)) : int64_t(whole) + 1;
  }
  return std::max<int64_t>(k, 1);
}

}  // namespace

TStoneWalk PlaceStonesAlongContour(std::vector<TElementRec>& points, float growth, float distance,
                                   int16_t mode, std::vector<TElementRec>& out) {
  TStoneWalk walk;
  const size_t n = points.size();
  // Written as a negation so that a NaN distance is refused along with zero and negative ones.
  if (n < 2 || !(distance > 0) || !std::isfinite(distance)) return walk;
  std::vector<double> length(n, 0.0);
  for (size_t i = 1; i < n; ++i)
    length[i] = length[i - 1] + std::hypot(double(points[i].X) - points[i - 1].X,
                                           double(points[i].Y) - points[i - 1].Y);
  for (size_t i = 0; i < n; ++i) points[i].Z = float(length[i]);
  const double total = length[n - 1];
  if (total < 0.01) return walk;

  bool growing = std::fabs(double(growth) - 1) > 0.001 && std::isfinite(growth);
  if (growing) mode = 0;
  // A fitted spacing replaces the distance: a length of 10.3 at distance 1 in mode 1 gives 10 gaps
  // of 1.03.
  double s = distance;
  if (mode >= 1 && mode <= 3) {
    s = total / double(GapCount(total / distance, mode));
    // The end point gets its stone even when the sum of the gaps falls short.
    length[n - 1] += 0.002;
  }
  const double least = 0.01 * double(distance);
  size_t seg = 1;
  int32_t emitted = 0;
  // The spacing changes before it is added to the position, so the first gap already differs from
  // the distance. Distance 2 with growth 1.5 sets stones at 0, 2.5, 5.5 and 9. The segment index
  // only moves forward, which relies on the step staying positive.
  for (double pos = 0; pos <= total + 0.002; pos += s) {
    if (emitted >= kContourStonesMax) {
      walk.TooMany = true;
      break;
    }
    while (seg < n - 1 && length[seg] < pos) ++seg;
    const TElementRec& a = points[seg - 1];
    const TElementRec& b = points[seg];
    const double span = length[seg] - length[seg - 1];
    // Repeated points make a segment of length zero; taking its end point avoids dividing by zero.
    double f = span > 0 ? (pos - length[seg - 1]) / span : 1.0;
    f = std::clamp(f, 0.0, 1.0);
    out.push_back(TElementRec{kOpDraw, float(a.X + f * (double(b.X) - a.X)),
                              float(a.Y + f * (double(b.Y) - a.Y)), 0.0f});
    ++emitted;
    if (growing) {
      s += double(growth) - 1;
      // A growth below 1 would bring the step to zero or below and the walk would stop advancing,
      // so it is held at 1 % of the distance for the rest of the contour.
      if (s < least) {
        s = least;
        growing = false;
        walk.Shrunk = true;
      }
    }
  }
  return walk;
}

bool TStoneList::Add(float x, float y) {
  // Full is set by the first refused stone, not by the one that fills the last place.
  if (Stones.size() >= size_t(kStoneListMax)) {
    Full = true;
    return false;
  }
  Stones.push_back(TStoneRec{x, y, 1.0f});
  return true;
}

void CollectStones(const std::vector<TElementRec>& emitted, TStoneList& list) {
  size_t n = emitted.size();
  if (n > 1 && std::hypot(double(emitted[0].X) - emitted[n - 1].X,
                          double(emitted[0].Y) - emitted[n - 1].Y) < 0.01)
    --n;
  for (size_t i = 0; i < n; ++i)
    if (!list.Add(emitted[i].X, emitted[i].Y)) return;
}

void PlaceStonesAlongContours(const std::vector<TElementRec>& records, float distance,
                              int16_t mode, float growth, TStoneList& list) {
  if (records.size() < 2) return;
  bool tooManyShown = false;
  std::vector<TElementRec> contour, emitted;
  // Runs at each move record and once more after the loop, since no move follows the last contour.
  // The walk overwrites Z in the contour copy, so the caller's records stay unchanged.
  auto place = [&] {
    if (contour.empty() || list.Full) return;
    emitted.clear();
    const TStoneWalk walk = PlaceStonesAlongContour(contour, growth, distance, mode, emitted);
    CollectStones(emitted, list);
    if (walk.Shrunk) ShowWarning(GetText(kTextSpacingShrunk, -39));
    if ((walk.TooMany || list.Full) && !tooManyShown) {
      ShowWarning(GetText(kTextTooManyStones, -39));
      tooManyShown = true;
    }
  };
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) {
      place();
      contour.clear();
      contour.push_back(r);
    } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      contour.push_back(r);
    }
  }
  place();
}

namespace {

bool TooClose(const TStoneRec& a, const TStoneRec& b, double dd) {
  const double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y;
  return dx * dx + dy * dy < dd;
}

int64_t CellOf(float v, double d) {
  const double c = std::floor(double(v) / d);
  // The clamp keeps the cell number and its neighbours one step away within 32 bits, which CellKey
  // needs to pack two of them without loss.
  return int64_t(std::clamp(c, -2.0e9, 2.0e9));
}

uint64_t CellKey(int64_t cx, int64_t cy) {
  return (uint64_t(uint32_t(int32_t(cx))) << 32) | uint32_t(int32_t(cy));
}

}  // namespace

// Two stones closer than the diameter differ by less than one cell in X and in Y, so searching the
// cell and its eight neighbours finds every candidate.
void RemoveOverlappingStones(std::vector<TStoneRec>& stones, float diameter) {
  const double d = diameter;
  if (!(d > 0) || !std::isfinite(d) || stones.size() < 2) return;
  const double dd = d * d;
  // Indices per cell, ascending since they are added in list order.
  std::unordered_map<uint64_t, std::vector<int32_t>> cells;
  cells.reserve(stones.size());
  for (size_t i = 0; i < stones.size(); ++i)
    cells[CellKey(CellOf(stones[i].X, d), CellOf(stones[i].Y, d))].push_back(int32_t(i));
  std::vector<bool> deleted(stones.size(), false);
  for (size_t i = 0; i < stones.size(); ++i) {
    const int64_t cx = CellOf(stones[i].X, d), cy = CellOf(stones[i].Y, d);
    for (int64_t gx = cx - 1; gx <= cx + 1 && !deleted[i]; ++gx) {
      for (int64_t gy = cy - 1; gy <= cy + 1 && !deleted[i]; ++gy) {
        const auto it = cells.find(CellKey(gx, gy));
        if (it == cells.end()) continue;
        const std::vector<int32_t>& in = it->second;
        // Starting behind index i limits the search to later stones. Deleted ones still count:
        // stones at 0, 3 and 6 with diameter 4 leave only the one at 6, because 3 removes 0 and 6
        // removes 3.
        for (auto j = std::upper_bound(in.begin(), in.end(), int32_t(i)); j != in.end(); ++j) {
          if (TooClose(stones[i], stones[size_t(*j)], dd)) {
            deleted[i] = true;
            break;
          }
        }
      }
    }
  }
  for (size_t i = 0; i < stones.size(); ++i)
    if (deleted[i]) stones[i].Weight = -1.0f;
}

void RemoveOverlappingStonesPairwise(std::vector<TStoneRec>& stones, float diameter) {
  if (!(diameter > 0) || !std::isfinite(diameter)) return;
  const double dd = double(diameter) * diameter;
  for (size_t i = 0; i < stones.size(); ++i)
    for (size_t j = i + 1; j < stones.size(); ++j)
      if (TooClose(stones[i], stones[j], dd)) {
        stones[i].Weight = -1.0f;
        break;
      }
}

bool AppendStonesToLayer(const std::vector<TStoneRec>& stones, const std::string& layerFile) {
  std::vector<TElementRec> out;
  for (const TStoneRec& s : stones) {
    if (!(s.Weight > 0)) continue;
    // A stone point is a move and a draw to the same position, so the two records must stay
    // together.
    out.push_back(TElementRec{kOpMove, s.X, s.Y, 0.0f});
    out.push_back(TElementRec{kOpDraw, s.X, s.Y, 0.0f});
  }
  // All or nothing: a layer the disk cannot take stays as it was.
  if (out.empty() || AppendRecordList(layerFile, out)) return true;
  ShowError(kWriteErrorText);
  return false;
}

bool LayStonesAlongFile(const TRhinestoneParamRec& p, const std::string& contourFile,
                        const std::string& layerFile) {
  TStoneList list;
  PlaceStonesAlongContours(LoadRecordList(contourFile), p.Distance, p.SpacingMode, p.Growth,
                           list);
  // Thinning covers the stones of all contours together, but not stones already present in the
  // layer file.
  RemoveOverlappingStones(list.Stones, p.Diameter);
  return AppendStonesToLayer(list.Stones, layerFile);
}

}  // namespace zarn
