// Relief pattern milling: a flat pattern chosen by a letter is laid over
// the relief's area, modulated by the relief and appended to a path file in
// depth bands. The stages are separate routines; these are the entries
// that run them in turn.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// Set: a depth is measured down from Z = 0 (depth = -height); clear: down
// from the relief's highest point. Callers set it before a run.
extern uint8_t DepthFromZeroFlag;

// The parameters of both entries in one record.
struct TReliefPatternParams {
  char Direction = 'A';      // 'A' outside inward, other inside outward
  char Letter = 'H';
  float TipRadius = 0;
  float BallRadius = 0;
  float StepOverPercent = 0;
  float ZOffset = 0;         // first entry: subtracted from every depth
  uint8_t TopAllowance = 0;  // second entry: handed to the depth bands
  float RampAngle = 90;      // degrees
  int32_t PassCount = 1;
  float SpiralAngleStep = 0;  // radians; at most 0.0018326 automatic
  float CornerRadius = 0;
  float HatchAngle = 0;       // degrees
  TCorrectionSettingsRec Correction{};
  float Tolerance = 0.01f;
};

// The first variant.
void MillReliefPattern(const std::string& reliefFile, const std::string& pathFile,
                       const std::string& contourFile, TReliefPatternParams params);
// The second variant: 'R' is read as 'S', the block letters 'G', 'Q', 'q',
// 'U', 'u' are milled region by region.
void MillReliefPatternBlocks(const std::string& reliefFile, const std::string& pathFile,
                             const std::string& contourFile, TReliefPatternParams params);
// The outline around the relief box milled before a pattern (direction 'A'
// and an infeed percent of 10 to 998 only).
void MillReliefBorderPass(const std::string& reliefFile, const std::string& pathFile,
                          int32_t infeedPercent, float tolerance, float rampAngle, float zOffset,
                          float stepOverPercent, float ballRadius, float tipRadius, char letter,
                          char direction);

// The relief extent's Z values become the depth range of the path.
void ReliefExtentToDepthRange(TElementRec (&extent)[2]);

}  // namespace zarn
