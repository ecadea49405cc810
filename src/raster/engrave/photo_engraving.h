// Photo engraving: Tonavera (the picture cut into height slices whose bands
// are hatched with densities of their own), the dithered picture and
// Sandrivolett (one point per dark cell of a two-tone picture, visited in a
// serpentine order).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/record_defaults.h"

namespace zarn {

struct TReliefRaster;

// Settings section 70: the Tonavera parameters (20 bytes) and its tool.
inline constexpr int16_t kTonaveraSection = 70;
inline constexpr int16_t kMaxTonaveraSlices = 32;

#pragma pack(push, 1)
struct TTonaveraRec {
  int16_t Slices;        // N, 1-32
  float DensityA;        // -20..100
  float DensityB;        // -20..100
  int16_t Angle;         // degrees; -2 and -1 select a progression
  float LineOffset;      // percent of the spacing
  int16_t Directions;    // 1-6
  char HatchOption;      // 'J' or 'N'
  char WithOutlines;     // 'J' or 'N': the slice outlines go into the path
};
#pragma pack(pop)
static_assert(sizeof(TTonaveraRec) == 20);

// The parameters and the tool of settings section 70.
void ReadTonaveraSettings(TTonaveraRec& params, TToolRec& tool);
void WriteTonaveraSettings(const TTonaveraRec& params, const TToolRec& tool);

// "FotoSch" + two digits + ".TMP" in the working folder.
std::string TonaveraSliceName(int32_t slice);
// The levels (Z, from the top) of N slices between low and high; none when
// the range is empty.
std::vector<float> TonaveraSliceLevels(float zLow, float zHigh, int32_t n);
// Line spacing and angle (degrees) of slice i (1..N).
float TonaveraSpacing(int32_t i, int32_t n, float densityA, float densityB, float tipRadius);
float TonaveraAngle(int32_t i, int32_t n, int16_t angle);
// The hatch directions (degrees) of a slice: D of them 180 / D apart.
std::vector<float> TonaveraDirections(float angle, int32_t d);

// Tonavera's two dialogs (the parameters, the tool), true when confirmed;
// the real ones by default (tests answer them).
struct TTonaveraDialogs {
  std::function<bool(TTonaveraRec&)> EditParameters;
  std::function<bool(TToolRec&)> EditTool;
};
TTonaveraDialogs& TonaveraDialogs();
void ResetTonaveraDialogs();

// 1765. True when slices were hatched into toolpath layer 0.
bool Tonavera();
// 1793. True when points were computed.
bool DitherPicture();
// The Sandrivolett job: a picture loaded and sized, the point menu, the
// points and their NC program.
void Sandrivolett();
// 1792: Sandrivolett inside the raster module's set-up and leaving.
void QuickSandrivolett();

// The point paths of a relief raster (rows top first) into toolpath layer
// 0: kind 0 a move and a plunge for every cell above the threshold, kind 1
// (Sandrivolett) 3D draws from point to point. False when the tool failed
// its check.
bool ComputeDotPaths(TReliefRaster& raster, uint8_t kind);
// Warns when the raster holds more than n distinct values.
void CheckColourDepth(const TReliefRaster& raster, int32_t n);
// The tool of an index: 1002 the built-in point tool, 0-199 the tool table.
void GetDotTool(TToolRec& tool, int16_t index);
bool CheckDotTool(const TToolRec& tool);
// The point menu (kind 0 the dithered picture, 1 Sandrivolett); true when
// confirmed (the settings are then written).
bool RunDotMenu(uint8_t kind);

}  // namespace zarn
