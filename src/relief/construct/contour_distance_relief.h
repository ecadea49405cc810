// The contour distance relief ("SPIEGF", module command 1722): the inside
// of closed contours (or, with the frame option, the area around them)
// raised by a profile curve over each cell's effective distance from the
// contours: the true shortest distance (mirror method), a weighted mean
// distance to points spread along the contours (ball methods 1 to 9) or to
// their vertices (mean method).
//
// The fill is kept apart from the raster it writes and the profile it
// reads: the soft-edge smoothing fills a mask with a ramp, the shape
// library its own raster with its own profile.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"

namespace zarn {

// Method codes: the two low bits give the family, bits 4 to 14 the ball n.
inline constexpr int32_t kMirrorMethod = 1;
inline constexpr int32_t kMeanMethod = 3;
inline constexpr int32_t BallMethod(int32_t n) { return 2 + 16 * n; }
// Up to this many records the mirror method measures segment distances.
inline constexpr int32_t kSegmentDistanceRecords = 50;

// The effective-distance field of a set of contours for one method: the
// contour records (pen-up links as move-tos, op 12 as op 10) and, for the
// ball methods and the mirror method over 50 records, the point list.
class TContourDistanceField {
 public:
  // The point list's step is the cell width. False when the listing passed
  // 1000 blocks (relief state 4) or was stopped by a confirmed Esc (1).
  bool Prepare(std::span<const TElementRec> records, int32_t count, int32_t method, float cellX);
  // The effective distance of (x, y); `length` bounds the mirror search
  // (distances at or beyond it are only known to be there).
  double Distance(double x, double y, double length) const;
  int32_t Method() const { return method_; }
  bool UsesPointList() const { return usePoints_; }
  int64_t PointCount() const { return int64_t(points_.size()); }

  // A search window over the point list for the mirror method, one per
  // thread: the points of a Y band sorted by X, rebuilt when the band no
  // longer holds [y - length, y + length].
  struct TWindow {
    double Low = 1, High = 0;
    std::vector<std::pair<float, float>> Points;
  };
  double Distance(double x, double y, double length, TWindow& window, float cellY) const;

 private:
  double SegmentDistanceSq(double x, double y, double start) const;
  double MeanDistance(double x, double y) const;
  double BallDistance(double x, double y) const;

  int32_t method_ = kMirrorMethod;
  bool usePoints_ = false;
  std::vector<TElementRec> records_;                 // the contours, in file order
  std::vector<std::pair<float, float>> points_;      // the point list, in listing order
};

// ContourDistanceHeight: the profile's height at the effective distance:
// the end height at or beyond the length, else the table height at
// trunc(d / step).
float ContourDistanceHeight(const TContourDistanceField& field, const TProfileTableRec& profile,
                            double x, double y);

struct TContourDistanceFill {
  int32_t Method = kMirrorMethod;
  int32_t ColumnStep = 1;  // 1 .. 5
  float Level = 0;         // mm added to every computed cell
  bool Frame = false;      // fill around the contours instead of inside
  bool Show = false;       // draw the spans
};

// Steps 3 to 6 of the kernel: the contours of the records (up to 200000,
// pen-up links as move-tos) filled into the raster with the profile; each
// computed cell keeps the greater of its value and the profile's height
// plus the level. A point list over 1000 blocks shows text 1097 and sets the
// relief state and the pending error code, so nothing is merged; Esc with
// confirmation sets the pending error code. False when nothing was filled
// for one of these reasons.
bool FillContourDistance(TReliefRaster& raster, std::vector<TElementRec> records, int32_t count,
                         TPointBoxRec box, const TProfileTableRec& profile,
                         const TContourDistanceFill& fill);

// The whole kernel on VekAR1.TMP and the profile curve in SPVERL.TMP:
// raster, fill, the ball methods' scaling to the end height, the gap fills
// of the column step, the smoothing passes and the merge by the mode.
void ContourDistanceKernel(uint8_t mode, int32_t columnStep, int32_t smoothingPasses,
                           uint8_t show, float xFactor, float zFactor, float level,
                           uint8_t frame, int32_t method);

// The shortest-distance fill of the shape library: every column, no frame,
// on the base, over the closed contours of VekAR1.TMP.
void ContourDistanceFill(TReliefRaster& raster, int32_t& row, const TProfileTableRec& profile,
                         uint8_t show, float base);

// The ball methods' scaling: every positive cell v becomes
// round(v x target / M), M the highest cell; nothing for an empty raster.
void ScaleBallRaster(TReliefRaster& raster, int32_t target);

// The menu text and picture of a method code.
std::string ContourDistanceMethodText(int32_t method);
const char* ContourDistanceMethodPicture(int32_t method);

// Code 1722 and the recompute of object n.
void ContourDistanceCommand(uint8_t newObject);
void ContourDistanceRecompute(int32_t n);

}  // namespace zarn
