// The relief-milling steps the relief commands share: three steps that each
// offset a relief by the tool's shape and mill it by a pattern into one
// path layer, the tool-shape offset with an allowance, and the small readers
// of the wizard's settings and of the relief's frame.
//
// Work files: SRELAR1.BAK (the relief, reduced when asked) and SRELAR1.TMR
// (the relief offset by the tool), both deleted on every way out. Failures
// of the offset or the reduction stay in the relief state for the caller's
// TakeReliefResult; after one no path layer is written.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

std::string MillingWorkReliefName();  // SRELAR1.TMR
std::string MillingWorkCopyName();    // SRELAR1.BAK

// The first steps of the layer-1 and layer-2 steps: the relief reduced (when
// asked) for a quarter of the step-over share of ball plus tip radius into
// SRELAR1.BAK, and offset by the tool widened by the cell allowance into
// SRELAR1.TMR. False when the relief state is set; the files stay.
bool PrepareMillingRelief(const std::string& relief, const TToolRec& tool, float stepOverPercent,
                          uint8_t reduce, int32_t toolShapeMode);

// Offset and mill into PLayer2.TMP, with the border pass first.
void MillReliefLayer2(const std::string& relief, const std::string& contourFile,
                      const TToolRec& tool, float stepOverPercent, uint8_t reduce,
                      uint8_t depthFromZero, int32_t toolShapeMode, char letter, char direction,
                      int32_t infeedPercent, float zOffset, float rampAngle, int32_t passCount,
                      float spiralAngleStep, float cornerRadius, float hatchAngle,
                      const TCorrectionSettingsRec& correction, float tolerance);
// Offset and mill into PLayer1.TMP, without the border pass.
void MillReliefLayer1(const std::string& relief, const std::string& contourFile,
                      const TToolRec& tool, float stepOverPercent, uint8_t reduce,
                      uint8_t depthFromZero, int32_t toolShapeMode, char letter, char direction,
                      float zOffset, float rampAngle, int32_t passCount, float spiralAngleStep,
                      float cornerRadius, float hatchAngle,
                      const TCorrectionSettingsRec& correction, float tolerance);
// Offset (no reduction, no allowance) and mill into PLayer0.TMP with the
// block patterns; the Z offset and the infeed serve the border pass only.
void MillReliefLayer0(const std::string& relief, const std::string& contourFile,
                      const TToolRec& tool, float stepOverPercent, uint8_t smoothing,
                      uint8_t topAllowance, uint8_t depthFromZero, int32_t toolShapeMode,
                      uint8_t border, char letter, char direction, int32_t infeedPercent,
                      float zOffset, float rampAngle, int32_t passCount, float spiralAngleStep,
                      float cornerRadius, float hatchAngle,
                      const TCorrectionSettingsRec& correction, float tolerance);

// The offset of source into target; with the allowance switch the source is
// first reduced for a quarter of ball plus tip radius and the tool widened
// by the reduced cells.
void ToolShapeReliefWithAllowance(const std::string& source, const std::string& target,
                                  float tip, float flank, float ball, float shaft,
                                  int32_t toolShapeMode, uint8_t allowance);

// Whether the milled pattern letters of the layer-1 and layer-2 steps hold
// the letter.
bool PatternLetterMilled(char letter);

// 0 when VekArZw.TMP holds fewer than 4 bytes; else pen-up draws turned
// into moves when the user agrees, a warning for open contours, and 1.
int32_t CheckContourFile();
// A warning with the name and the text of the first missing value.
void WarnMissingToolValues(const std::string& name, uint16_t flags);

// The relief the wizard mills: the current relief (SRELAR0.TMR in float
// relief mode).
std::string WizardReliefName();
void WizardReliefFrame(TElementRec (&frame)[2]);
// The frame's Z values as the range of depths to mill, on the Z-from-zero
// switch.
void WizardDepthRange(TElementRec (&frame)[2]);
float GetWizardAngle();      // radians
float GetWizardRampAngle();  // degrees
float GetWizardZOffset();    // mm, never negative
float GetLinePatternValue(); // mm

}  // namespace zarn
