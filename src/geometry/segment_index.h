// A spatial index over the segments of an element record list: a uniform
// grid of cells for "which segments come near this box", and horizontal
// bands sorted by the left end of each segment for "what does a ray towards
// negative X cross". A segment is a pair of consecutive records whose second
// is a draw-to (op 10 or 12) and whose first is a point (ops 10, 11, 12).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

class SegmentIndex {
 public:
  struct Segment {
    double X0, Y0, X1, Y1;
  };

  explicit SegmentIndex(const TElementRec* records, int32_t n);
  explicit SegmentIndex(std::vector<Segment> segments);

  const std::vector<Segment>& Segments() const { return segments_; }

  // Calls fn(segment number) once for each segment whose box may meet the
  // box (x0, y0) - (x1, y1).
  template <typename Fn>
  void ForEachNear(double x0, double y0, double x1, double y1, Fn&& fn) const;

  // Even-odd test of the point against the segments: the horizontal ray
  // towards negative X, with the height lowered by 0.00001 (up to ten
  // times) while it lies that close to the height of a vertex met.
  bool PointInside(double x, double y) const;

  // The winding number of the segments about the point (a counter-clockwise
  // ring counts 1 inside): signed crossings of the ray towards negative X,
  // a segment holding its lower end and not its upper one.
  int Winding(double x, double y) const;

 private:
  void Build();
  int CellX(double x) const;
  int CellY(double y) const;
  int Band(double y) const;
  bool OddCrossings(double x, double y, bool& nearVertex) const;

  std::vector<Segment> segments_;
  double minX_ = 0, minY_ = 0, cellW_ = 1, cellH_ = 1, bandH_ = 1;
  int nx_ = 1, ny_ = 1, bands_ = 1;
  std::vector<uint32_t> cellStart_, cellItems_;
  std::vector<uint32_t> bandStart_, bandItems_;
  mutable std::vector<uint32_t> stamp_;
  mutable uint32_t query_ = 0;
};

template <typename Fn>
void SegmentIndex::ForEachNear(double x0, double y0, double x1, double y1, Fn&& fn) const {
  if (segments_.empty()) return;
  const int cx0 = CellX(x0), cx1 = CellX(x1), cy0 = CellY(y0), cy1 = CellY(y1);
  if (++query_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0u);
    query_ = 1;
  }
  for (int cy = cy0; cy <= cy1; ++cy) {
    for (int cx = cx0; cx <= cx1; ++cx) {
      const size_t cell = size_t(cy) * size_t(nx_) + size_t(cx);
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const uint32_t s = cellItems_[k];
        if (stamp_[s] == query_) continue;
        stamp_[s] = query_;
        fn(s);
      }
    }
  }
}

}  // namespace zarn
