// Outline tracing: the black regions of the scan raster followed into closed
// contours of 13-byte element records (op 11 at a contour's start, op 10 for
// each further point, op 18 for a sharp corner of the corner tracer).
//
// One raster walk and one contour follower feed four engines: the centre
// tracer (through the pixel centres), the edge tracer (half a pixel out on
// the pixel edges), the corner tracer (edges with stair steps straightened
// and corners marked) and the smoothing tracer (binomial smoothing between
// detected corners). Pixel (column c, row r from the top) lies at
// X = c scaleX + offsetX, Y = (height - r) scaleY + offsetY.
//
// The raster is held in blocks of whole rows, all of them in memory when the
// memory budget allows, else in a window that slides with the walk while the
// other blocks' visit marks wait in Scan1.TMP; the output does not depend on
// it. The border rows and columns are taken as white in memory, and
// Scan0.TMP is never changed. The file forms draw each followed step over the
// scan's preview.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "raster/scan/scan_raster.h"

namespace zarn {

// A followed pixel: its position and whether it starts a piece (a move).
struct TTracePoint {
  double x;
  double y;
  bool move;
};

// Follows every contour of the image (border rows and columns taken as
// white) and returns them in pixel coordinates, each starting with its
// move. With skipMarked a neighbour already passed is given as a move and
// nothing is held or dropped; without it a contour of six points or fewer
// is dropped. `stopped` becomes true when Esc was confirmed (then the pending
// error code is 1).
std::vector<std::vector<TTracePoint>> FollowScanContours(const TScanImage& image, bool skipMarked,
                                                         bool& stopped);

// The memory the file forms may hold for the scan and its visit marks (0:
// half the free memory, 16 MiB to 1 GiB); returns the earlier setting.
size_t SetScanTraceMemoryBudget(size_t bytes);

struct TTraceScale {
  double offsetY, offsetX, scaleY, scaleX;
};

// The file forms trace Scan0.TMP into the output element file and draw each
// followed step over the scan's preview (its zoom n, first screen row and
// reduce flag): a line to (c n, first + r n) enlarged, (c / n, first + r / n)
// reduced; a zoom of 0 draws nothing.
void TraceScanCentres(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                      uint8_t skipMarked, float offsetY, float offsetX, float scaleY, float scaleX);
void TraceScanEdges(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                    float offsetY, float offsetX, float scaleY, float scaleX);
void TraceScanCorners(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                      float offsetY, float offsetX, float scaleY, float scaleX);
void TraceScanSmooth(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                     int32_t capacity, float cornerFactor, float limitFactor, int32_t strength,
                     float offsetDistance, int32_t startRun, float offsetY, float offsetX,
                     float scaleY, float scaleX);
// Capacity 100000, corner factor 0.52, limit factor 0.75, strength 40,
// offset half a pixel (scaleX / 2), start run 6, nothing drawn.
void TraceScanSmoothDefault(const std::string& output, float offsetY, float offsetX, float scaleY,
                            float scaleX);

// The engines on an image in memory, returning the records they would write.
std::vector<TElementRec> TraceImageCentres(const TScanImage& image, bool skipMarked,
                                           uint8_t contourKind, uint8_t smoothing,
                                           const TTraceScale& scale, bool& stopped);
std::vector<TElementRec> TraceImageEdges(const TScanImage& image, uint8_t contourKind,
                                         uint8_t smoothing, const TTraceScale& scale,
                                         bool& stopped);
std::vector<TElementRec> TraceImageCorners(const TScanImage& image, const TTraceScale& scale,
                                           bool& stopped);
std::vector<TElementRec> TraceImageSmooth(const TScanImage& image, int32_t capacity,
                                          float cornerFactor, float limitFactor, int32_t strength,
                                          float offsetDistance, int32_t startRun,
                                          const TTraceScale& scale, bool& stopped);

// Smooths the closed contour (the last point repeats the first) at a
// kernel level 2 to 10; other levels change nothing.
void SmoothClosedContour(std::vector<double>& xs, std::vector<double>& ys, int level);

}  // namespace zarn
