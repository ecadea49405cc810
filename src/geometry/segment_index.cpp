/*
 * Sorts a fixed set of segments into two bucket tables and answers point queries from one of them.
 * Both constructors gather segments_ and end in Build, which derives the grid and the bands from
 * the bounding box and stores each table as an array of starts plus an array of segment numbers.
 * OddCrossings and Winding read just the band holding the height asked for and rely on its sorting
 * to leave early. PointInside repeats OddCrossings at lowered heights while a vertex makes the
 * count doubtful.
 */
#include "geometry/segment_index.h"

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

bool IsPointOp(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }
bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// Both the closeness limit in OddCrossings and the step down in PointInside; ten steps make
// 0.0001, which kBandSlack covers.
constexpr double kVertexReach = 0.00001;
// A band also holds the segments a query lowered ten times still meets.
constexpr double kBandSlack = 0.0002;
// Cells per segment: about two segments share a cell.
constexpr double kSegmentsPerCell = 2.0;
constexpr size_t kMaxCells = size_t(1) << 22;

}  // namespace

SegmentIndex::SegmentIndex(const TElementRec* records, int32_t n) {
  for (int32_t i = 1; i < n; ++i) {
    // A draw whose predecessor is no point has no known start, so it gives no segment.
    if (!IsDrawOp(records[i].Op) || !IsPointOp(records[i - 1].Op)) continue;
    segments_.push_back({records[i - 1].X, records[i - 1].Y, records[i].X, records[i].Y});
  }
  Build();
}

SegmentIndex::SegmentIndex(std::vector<Segment> segments) : segments_(std::move(segments)) {
  Build();
}

void SegmentIndex::Build() {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Segment& s : segments_) {
    x0 = std::min({x0, s.X0, s.X1});
    x1 = std::max({x1, s.X0, s.X1});
    y0 = std::min({y0, s.Y0, s.Y1});
    y1 = std::max({y1, s.Y0, s.Y1});
  }
  // Zero means not yet visited, as query numbers start at 1.
  stamp_.assign(segments_.size(), 0);
  if (segments_.empty()) {
    // Two zeros describe a single empty bucket, matching the default counts of 1, so OddCrossings
    // finds nothing and returns false.
    cellStart_.assign(2, 0);
    bandStart_.assign(2, 0);
    return;
  }
  const double w = std::max(x1 - x0, 1e-6), h = std::max(y1 - y0, 1e-6);
  const double cells =
      std::clamp(double(segments_.size()) / kSegmentsPerCell, 1.0, double(kMaxCells));
  // Side of a square cell: 200 segments over 40 by 10 give 100 cells, a side of sqrt(400 / 100) =
  // 2, hence 20 by 5 cells.
  const double side = std::sqrt(w * h / cells);
  nx_ = std::clamp(int(std::ceil(w / side)), 1, 4096);
  ny_ = std::clamp(int(std::ceil(h / side)), 1, 4096);
  minX_ = x0;
  minY_ = y0;
  cellW_ = w / nx_;
  cellH_ = h / ny_;
  // Bands a quarter of a cell high: a ray meets fewer segments.
  bands_ = ny_ * 4;
  bandH_ = h / bands_;

  const size_t nCells = size_t(nx_) * size_t(ny_);
  cellStart_.assign(nCells + 1, 0);
  bandStart_.assign(size_t(bands_) + 1, 0);
  auto cellRange = [&](const Segment& s, int& a, int& b, int& c, int& d) {
    a = CellX(std::min(s.X0, s.X1));
    b = CellX(std::max(s.X0, s.X1));
    c = CellY(std::min(s.Y0, s.Y1));
    d = CellY(std::max(s.Y0, s.Y1));
  };
  auto bandRange = [&](const Segment& s, int& a, int& b) {
    a = Band(std::min(s.Y0, s.Y1) - kBandSlack);
    b = Band(std::max(s.Y0, s.Y1) + kBandSlack);
  };
  // Counts go one place to the right so that the running sums turn them into starts: counts 2, 0,
  // 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5.
  for (const Segment& s : segments_) {
    int a, b, c, d;
    cellRange(s, a, b, c, d);
    for (int y = c; y <= d; ++y)
      for (int x = a; x <= b; ++x) ++cellStart_[size_t(y) * size_t(nx_) + size_t(x) + 1];
    bandRange(s, a, b);
    for (int y = a; y <= b; ++y) ++bandStart_[size_t(y) + 1];
  }
  for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
  for (size_t i = 1; i < bandStart_.size(); ++i) bandStart_[i] += bandStart_[i - 1];
  cellItems_.resize(cellStart_.back());
  bandItems_.resize(bandStart_.back());
  std::vector<uint32_t> cellFill(cellStart_.begin(), cellStart_.end() - 1);
  std::vector<uint32_t> bandFill(bandStart_.begin(), bandStart_.end() - 1);
  // Must walk the same ranges as the counting pass, or items would run into the next bucket.
  for (uint32_t i = 0; i < segments_.size(); ++i) {
    int a, b, c, d;
    cellRange(segments_[i], a, b, c, d);
    for (int y = c; y <= d; ++y)
      for (int x = a; x <= b; ++x) cellItems_[cellFill[size_t(y) * size_t(nx_) + size_t(x)]++] = i;
    bandRange(segments_[i], a, b);
    for (int y = a; y <= b; ++y) bandItems_[bandFill[size_t(y)]++] = i;
  }
  // Within a band, by the left end, so that a ray query stops early.
  for (int b = 0; b < bands_; ++b) {
    std::sort(bandItems_.begin() + bandStart_[size_t(b)], bandItems_.begin() + bandStart_[size_t(b) + 1],
              [&](uint32_t p, uint32_t q) {
                return std::min(segments_[p].X0, segments_[p].X1) <
                       std::min(segments_[q].X0, segments_[q].X1);
              });
  }
}

int SegmentIndex::CellX(double x) const {
  // The far edge of the extent computes to nx_ and points outside may go beyond; clamping puts
  // them into the border cells.
  return std::clamp(int(std::floor((x - minX_) / cellW_)), 0, nx_ - 1);
}
int SegmentIndex::CellY(double y) const {
  return std::clamp(int(std::floor((y - minY_) / cellH_)), 0, ny_ - 1);
}
int SegmentIndex::Band(double y) const {
  return std::clamp(int(std::floor((y - minY_) / bandH_)), 0, bands_ - 1);
}

bool SegmentIndex::OddCrossings(double x, double y, bool& nearVertex) const {
  nearVertex = false;
  bool odd = false;
  const int b = Band(y);
  for (uint32_t k = bandStart_[size_t(b)]; k < bandStart_[size_t(b) + 1]; ++k) {
    const Segment& s = segments_[bandItems_[k]];
    if (std::min(s.X0, s.X1) >= x) break;
    if (std::fabs(y - s.Y0) < kVertexReach || std::fabs(y - s.Y1) < kVertexReach) {
      nearVertex = true;
    }
    // A level segment would divide by zero; it is skipped only after the vertex check, so that its
    // height still counts as near.
    if (s.Y1 == s.Y0) continue;
    const double t = (y - s.Y0) / (s.Y1 - s.Y0);
    if (t > 0 && t < 1 && s.X0 + t * (s.X1 - s.X0) < x) odd = !odd;
  }
  return odd;
}

bool SegmentIndex::PointInside(double x, double y) const {
  bool nearVertex = false;
  bool odd = OddCrossings(x, y, nearVertex);
  for (int i = 0; i < 10 && nearVertex; ++i) {
    y -= kVertexReach;
    odd = OddCrossings(x, y, nearVertex);
  }
  return odd;
}

int SegmentIndex::Winding(double x, double y) const {
  if (segments_.empty()) return 0;
  int w = 0;
  const int b = Band(y);
  for (uint32_t k = bandStart_[size_t(b)]; k < bandStart_[size_t(b) + 1]; ++k) {
    const Segment& s = segments_[bandItems_[k]];
    if (std::min(s.X0, s.X1) >= x) break;
    // Which side of the segment the point lies on: right of an upward
    // segment, or left of a downward one, puts the crossing left of it.
    const double side = (s.X1 - s.X0) * (y - s.Y0) - (x - s.X0) * (s.Y1 - s.Y0);
    // Half-open heights count a joint of two rising segments once and level segments not at all.
    // In a counter-clockwise square from 0 to 2, the point (1, 1) meets the left edge falling from
    // (0, 2) to (0, 0): side is 2, so w becomes 1.
    if (s.Y0 <= y && s.Y1 > y && side < 0) --w;
    if (s.Y1 <= y && s.Y0 > y && side > 0) ++w;
  }
  return w;
}

}  // namespace zarn
