// A flat line pattern becomes a path that follows a relief: each segment is
// resampled at the relief's cell step, every sample takes the relief's
// depth by bilinear interpolation, and samples on a straight line in depth
// are thinned out. The separate lines of a modulated pattern can then be
// joined into one meander.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The relief held for sampling, with the header values the depth needs.
struct TReliefSampler {
  TReliefRaster Raster;
  bool FloatCells = false;
  float GreatestDepth = 0;
  // Loads the relief of the header's kind; false when it has no rows.
  bool Load(const std::string& reliefFile, const TReliefHeader& header);
  // The bilinear depth at (x, y), positive downward; 0 outside the raster
  // (and in its last column and top row). Raises GreatestDepth.
  float SampleReliefDepth(float x, float y);
};

// The thinning run: up to 11 samples (X, Y, depth).
struct TSampleRun {
  float X[11];
  float Y[11];
  float D[11];
  int32_t Count = 0;
};
void RestartSampleRun(TSampleRun& run, float x, float y, float depth);
// Offers P; true when a point is to be written, handed back in x, y, depth.
bool ThinSampleRun(TSampleRun& run, float& x, float& y, float& depth, float tolerance);

// Writes the output file: op 11 (Z 0) at each line start and op 12 records
// with the depth less the Z offset. A negative Z offset draws nothing and
// counts as 0. The sampling step is the smaller cell size, or the hint / 8
// when that is larger; a step below 0.001 is refused with a message. Esc
// (confirmed) sets ReliefState 1 after the current block.
void ModulatePatternByRelief(const std::string& patternFile, const std::string& outputFile,
                             const std::string& reliefFile, float tolerance, float& greatestDepth,
                             float samplingHint, float zOffset, const TReliefHeader& header);

// Rewrites the file as one path: line 1 forward with its move, line 2
// backward without it, line 3 forward without it, and so on.
void JoinLinesToMeander(const std::string& file);

}  // namespace zarn
