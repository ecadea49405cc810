// Picture hatching: a picture held as the current relief is widened by the
// shape of the tool, a pattern of lines, spirals or circles is laid over
// it, every point takes the depth of the relief beneath it and the result
// is written into toolpath layer 0. Kind 0 is the full form with its own
// parameter menu; kinds 1 and 2 the quick form of quick raster milling with
// the built-in V tool, whose cuts are clamped to two depth levels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/record_defaults.h"
#include "raster/patterns/pattern_generators.h"

namespace zarn {

struct TMenuRec;

// The hatching fields of the raster settings.
namespace raster_field {
inline constexpr size_t kHatchSpacing = 317;        // f32 percent of the cutting width
inline constexpr size_t kHatchAngle = 345;          // f32 degrees
inline constexpr size_t kHatchPattern = 349;        // i16 0-9
inline constexpr size_t kHatchDepthPerPass = 351;   // f32 mm
inline constexpr size_t kHatchLowerFraction = 355;  // f32 0..0.2
inline constexpr size_t kHatchUpperFraction = 359;  // f32 0.8..1
}  // namespace raster_field

// The relief widened by the tool, for the time of one run.
inline constexpr const char* kHatchReliefFile = "SRELAR1.TMR";
inline constexpr const char* kHatchPictureMember = "Schraffur0.gif";
inline constexpr int16_t kHatchPatternCount = 10;
inline constexpr int32_t kMostHatchPasses = 99;

// The pattern menu and the tool choice, with the real ones as defaults
// (tests answer them). The parameter menu and its spinners go through
// RasterDialogRoutines.
struct THatchRoutines {
  std::function<void(TMenuRec&)> RunPatternMenu;
  std::function<void(int16_t&)> EditToolTable;
};
THatchRoutines& HatchRoutines();
void ResetHatchRoutines();

// The entry: value 20 at least (the height of the widened relief when that
// is larger). False without a relief (text 42), after a cancelled menu, or
// when nothing was computed (the tool refused, a stopped run).
bool HatchPicture(float& simulationValue, int16_t kind);
// exit 2 confirmed (the settings written), 3 cancelled.
void HatchPictureMenu(int16_t kind, uint8_t& exit);
// The chosen pattern index, or current when the menu was left.
int16_t HatchPatternMenu(int16_t current);
// The letter handed to the pattern generators; any other index "b".
char HatchPatternLetter(int16_t index);
// The menu text of a pattern, empty for an index outside 0-9.
std::string HatchPatternName(int16_t index);
// Empties toolpath layer 0, then computes the paths; true when layer 0
// holds a path behind its header afterwards.
bool ComputeHatchPaths(float& simulationValue, int16_t kind);

// What one layer run needs besides the widened relief.
struct THatchLayerParams {
  char Letter = 'b';
  float Tolerance = 0.01f;
  float Angle = 0;           // degrees
  int32_t Passes = 1;
  float RampAngle = 90;      // degrees
  float SpacingPercent = 100;
  float Gradation = 0;
  float LowerFraction = 0;
  float UpperFraction = 1;
  int16_t Kind = 0;
};
void ComputeHatchLayer(const THatchLayerParams& p, const TToolRec& tool, float& simulationValue);
// The flat pattern into "VekAR1.TMP" over the extent (see the letter table
// in the source).
void WriteHatchPatternFile(char letter, float spacing, const TPatternBox& extent, float cellX,
                           float cellY, float angle);
// The quick path: the modulated pattern appended to the layer file as
// single cuts between depth 0 and 1.
void WriteQuickHatchPath(const std::string& modulatedFile, const std::string& layerFile,
                         float lowerFraction, float upperFraction);

// 0-199 the tool table, 1001 the built-in hatch tool; others leave the
// record as it is.
void GetHatchTool(TToolRec& tool, int16_t index);
bool CheckHatchTool(const TToolRec& tool);

// round(range / depth per pass) + 1, at most 99 (1 for a step below 0.001).
int32_t HatchPassCount(float range, float depthPerPass);
// The lines across the picture rectangle turned by the angle (degrees):
// round(extent in Y / line width) - 1, doubled for pattern 1; 0 below a
// line width of 0.001.
int32_t HatchLineCount(float width, float height, float angle, float lineWidth, int16_t pattern);

}  // namespace zarn
