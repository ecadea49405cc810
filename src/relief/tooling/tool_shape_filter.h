// The tool-shape offset: a relief raised, cell by cell, to the height the
// tip of a milling tool must keep so that the tool standing there touches
// the relief without cutting into it. Milling along the result with the
// tool's tip reproduces the relief as far as the tool can.
//
// A tool is four numbers of its record, in that record's order: the radius
// of the flat tip, the flank angle (degrees from the axis, 0 = none), the
// radius of the ball between tip and flank (0 = none) and the shaft radius,
// beyond which nothing belongs to the tool.
//
// The outcome is the relief state word; TakeReliefResult turns it into the
// small result code every caller shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relief/model/files/relief_header.h"

namespace zarn {

struct TReliefRaster;

// Mode byte: bit 7 set, the source is a float relief file worked in float
// cells; the low bits the kernel mode, 0 the row and column axes sampled, 1
// also the diagonals, 2 every kernel cell, 3 two one-dimensional passes in
// the core for converted float files (every kernel cell elsewhere).
inline constexpr uint8_t kToolShapeFloatBit = 128;

// Relief states of the filter besides the file layer's.
inline constexpr int16_t kReliefStateMissing = 1102;    // no such relief file
inline constexpr int16_t kReliefStateDamaged = 1103;    // header or cells not usable
inline constexpr int16_t kReliefStateBadMode = 1105;    // kernel mode above 3, or a tool not finite
inline constexpr int16_t kReliefStateBlockFailed = 1011;

// Kernel entries at or above these are outside the tool.
inline constexpr int32_t kOutsideToolCount = 31767;
inline constexpr float kOutsideToolHeight = 9999.0f;

// Worker threads of the offset passes: 0 takes the processor's cores (at
// most 8), or one for a small pass. The result is the same for every count.
extern int32_t ToolShapeThreads;

// Height of the tool's surface above its tip at distance x (mm) from the
// axis; -1 beyond the shaft radius.
double ToolProfileHeight(double x, float tip, float flank, float ball, float shaft);
// Distance from the axis at which the profile has risen by height mm, at
// most the shaft radius.
double ToolReachRadius(double height, float tip, float flank, float ball, float shaft);

// The table of profile heights around the axis. Only the quarter with
// offsets 0..CentreColumn-1 and 0..CentreRow-1 is kept (the kernel is
// symmetric), and only as far as the raster it serves reaches.
struct TToolKernel {
  int32_t Columns = 1, Rows = 1;            // nx, ny: odd
  int32_t CentreColumn = 1, CentreRow = 1;  // cx, cy, counted from 1
  int32_t KeptColumns = 1, KeptRows = 1;    // the quarter held
  bool FloatCells = false;
  std::vector<int32_t> Counts;  // 16-bit cores: counts, kOutsideToolCount outside
  std::vector<float> Heights;   // float core: mm, kOutsideToolHeight outside

  bool Inside(int32_t dy, int32_t dx) const;
  int32_t Count(int32_t dy, int32_t dx) const;  // offsets of either sign
  float Height(int32_t dy, int32_t dx) const;
};

// Builds the kernel for a relief of this header (its whole height range
// limits the radius). floatCells: heights in mm and the float range of the
// header; otherwise counts of its height step. askEscape: the Escape check
// after every kernel column. False, relief state 1, when Escape was
// confirmed.
bool BuildToolKernel(const TReliefHeader& header, bool floatCells, float tip, float flank,
                     float ball, float shaft, bool askEscape, TToolKernel& kernel);

// The number of passes a ball is split into on cells of cellX mm: 1 unless
// the tool is a pure ball (no tip, no flank), then Round(ball / cellX / 15),
// at least 1 and at most 4.
int32_t ToolPassCount(uint8_t kernelMode, float tip, float flank, float ball, float cellX);

// Runs passes offsets from source into result, alternating with working so
// that the first pass reads the source and the last writes the result. The
// separable mode (kernel mode 3 without a working raster) writes its
// column pass over the source.
// False, relief state 1, when Escape was confirmed.
bool RunToolPasses(TReliefRaster& source, TReliefRaster& result, TReliefRaster& working,
                   const TToolKernel& kernel, uint8_t kernelMode, int32_t passes);

// "Tool: Tip=<tip>mm Ball=<ball>mm Flank=<flank>\xB0 Shank=<shaft>mm" into the name
// field, each number with two decimals, cut to 63 characters.
void WriteToolDescription(TReliefHeader& header, float tip, float flank, float ball,
                          float shaft);

// Offsets the relief file source into the file destination. Outcome in the
// relief state: 0 done, 1 Escape or a raster too large, 1011 a failed block
// read or write, 1102 no source, 1103 a damaged source, 1105 a kernel mode
// above 3 or a tool value that is not finite. The destination is written
// whole or not at all.
void ToolShapeFilter(const std::string& source, const std::string& destination, uint8_t mode,
                     float tip, float flank, float ball, float shaft);

// The relief state as 0 done, 1 a block read or write failed, 3 a bad mode
// or tool, 4 anything else; the state is 0 afterwards.
int32_t TakeReliefResult();

}  // namespace zarn
