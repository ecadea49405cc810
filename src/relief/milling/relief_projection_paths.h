// Laying flat drawings and toolpaths onto the relief: every line is
// resampled finely and each sample takes the relief's depth at its point, so
// that an engraving follows the surface. One core reads the relief file row
// by row (the projection menu, command 8795, and the drawing placement of
// the relief wizard); the other works on a relief held in memory (the relief
// milling diagnosis).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "construct/relief_projection.h"
#include "foundation/checked_files.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

struct TReliefRaster;

// Fields of the relief settings (section 5) the projection reads and writes.
inline constexpr size_t kProjClearanceByte = 0;    // float
inline constexpr size_t kProjDepthByte = 4;        // float: depth of flat draw records
inline constexpr size_t kProjBallRadiusByte = 8;   // float
inline constexpr size_t kProjZMaxByte = 13;        // float: highest projected depth
inline constexpr size_t kProjStepXByte = 17;       // float
inline constexpr size_t kProjStepYByte = 21;       // float
inline constexpr size_t kProjSourceByte = 25;      // 'H' or 'W'
inline constexpr size_t kProjQuietStepsByte = 2708;
inline constexpr size_t kReliefPathFlagByte = 2723;

// The op of the Z-correction record that starts a projection onto a relief
// that was shifted to Z 0 on its import.
inline constexpr uint8_t kOpZCorrection = 158;

float SettingsFloat(const TReliefSettingsBytes& s, size_t at);
void SetSettingsFloat(TReliefSettingsBytes& s, size_t at, float value);

// A relief height (counts, may be fractional) as a depth in mm (positive
// downwards): with the Z warning off below the highest cell, (max - h) x
// step; with it on absolute, base - h x step, base = -(Z offset) when the
// Z offset is not negative, else 0.
double ReliefCountToDepth(const TReliefHeader& header, double count);

// The cell (row R top-first, column c) and the fractions of a point, or
// false when the point has no four cells around it: the last column and the
// top row give no depth (kept as the projection always did).
struct TReliefCellPoint {
  int32_t Column, Row;
  double Fx, Fy;
};
bool LocateReliefPoint(const TReliefHeader& header, double x, double y, TReliefCellPoint& at);

// The bilinear depth at a point of a raster in memory (top row first); 0
// outside it.
double ReliefHeightAtRaster(const TReliefRaster& raster, double x, double y);

// Reads a relief file's rows for ReliefHeightAtFile: two row buffers and the
// number of the row in the second (-1 none).
struct TReliefRowCache {
  TReliefHeader Header{};
  TFileVar File;
  std::vector<int16_t> Upper, Lower;  // rows R - 1 and R
  int32_t CachedRow = -1;
  bool Open(const std::string& reliefName);
  void Close();
  ~TReliefRowCache() { Close(); }
};
// The bilinear depth at a point of the relief file; a row that comes next
// after the cached one is read alone. 0 outside the relief or when a row
// cannot be read.
double ReliefHeightAtFile(TReliefRowCache& cache, double x, double y);

// The Z correction a relief named "STL #ZKORR <value>" carries (the value
// from character 11 on, leading blanks skipped); false without one.
bool ReliefZCorrection(const std::string& reliefName, float& value);

// Projects the input element file onto the current relief, appending to the
// output. Flat draw records (op 10) take the default depth until an op-156
// record sets another; op 155 is written with X = 33. The highest depth is
// kept at byte 13 of the settings record and shown. A confirmed Esc sets
// abort and keeps what was written.
void ProjectFileOntoRelief(TReliefSettingsBytes& settings, const std::string& input,
                           const std::string& output, float defaultDepth, uint8_t& abort);

// The op-10 lines of the input (op 11 starts a contour, other records are
// left out) laid onto the raster: sampled at the smaller cell size (at least
// tool size / 8), each sample's depth less the Z lift (below 0 counts as 0,
// and nothing is drawn). A raster without rows is loaded from reliefName
// here and freed at the end; a raster the caller holds is used as it is.
// The output is rewritten. Abort code 4 after Esc.
void ProjectPathOntoReliefRaster(const std::string& input, const std::string& output,
                                 const std::string& reliefName, TReliefRaster& raster,
                                 float zLift, float toolSize, int32_t& abortCode,
                                 float& highestDepth);

// True when VekAR2.TMP holds more than one record.
bool CheckProjectionSource();

// The projection's parameters: clearance height, plunge depth and ball
// radius (the tool values of the projection, at bytes 0, 4 and 8), the
// source ('H' or 'W', byte 25) and the sampling steps in X and Y (bytes 17
// and 21). Exit code 3 on Cancel, the record unchanged.
void ProjectionDialog(uint8_t flag, TReliefSettingsBytes& settings, int16_t kind,
                      uint8_t& exitCode);

// Mode 0: the drawing (source 'H') or the toolpath layers ('W') onto the
// current relief into the path layers.
void ProjectDrawingOntoRelief(TReliefSettingsBytes& settings, uint8_t mode);

// Command 8795: the projection menu.
void ProjectOntoRelief();

}  // namespace zarn
