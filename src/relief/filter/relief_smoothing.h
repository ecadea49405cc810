// Whole-relief filters: smoothing with a 5 x 5 or 7 x 7 kernel, doubling
// the resolution, refining (doubling then smoothing), removing single-cell
// spikes and pits, limiting the curvature and the median filter; and the
// numbered filter methods of the raster and pattern code.
//
// A relief too small for a filter is left as it is: the raster filters
// leave the raster unchanged, the streamed ones write no destination.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

struct TReliefRaster;

// Kernel 5 or 7 (any other size means 5). Relief state 0, or 1 after a
// confirmed Escape (the raster then stays as it was). Reliefs of fewer than
// k + 1 rows or k columns are left as they are.
void SmoothReliefRaster(TReliefRaster& raster, uint8_t kernel);
void SmoothFloatReliefRaster(TReliefRaster& raster, uint8_t kernel);
// Load, smooth, save (nothing is written after an Escape), free.
void SmoothReliefFile(const std::string& source, const std::string& destination,
                      uint8_t kernel);
void SmoothFloatReliefFile(const std::string& source, const std::string& destination,
                           uint8_t kernel);

// Twice the rows and columns at half the cell sizes: per source row an
// interpolated row, then the row with means between its cells.
void DoubleReliefFile(const std::string& source, const std::string& destination);
void DoubleFloatReliefFile(const std::string& source, const std::string& destination);
// Doubling into SRELAR1.BAK, then smoothing into the destination; either
// cell kind.
void RefineReliefFile(const std::string& source, const std::string& destination,
                      uint8_t kernel);

// Cells standing out from their neighbours by more than the threshold (mm)
// in every direction become the mean of their eight neighbours; count is
// the number changed. Needs more than 4 rows.
void RemoveReliefSpikes(const std::string& source, const std::string& destination,
                        int32_t& count, float threshold);
// Bends between neighbours held to a circle of radius x^2. Needs more than
// 2 rows.
void LimitReliefCurvature(const std::string& source, const std::string& destination, float x);
// Median of three along the row and the column; needs at least 5 rows.
void MedianFilterRaster(TReliefRaster& raster, int32_t& count, bool progress);
void MedianFilterReliefFile(const std::string& source, const std::string& destination,
                            int32_t& count);

// The numbered filter methods: method n is smoothing with kernel n (5 or
// 7, anything else 5). The current-relief form works from RELAR0.BAK and
// redraws the relief; a result written short gives the relief back, text 8.
void FilterReliefFile(const std::string& target, const std::string& source, int16_t method);
void ApplyReliefFilterMethod(int16_t method);

}  // namespace zarn
