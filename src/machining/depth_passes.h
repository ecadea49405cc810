// Deep cuts in several passes: a path is repeated at increasing depths
// (equal steps, equal cross-section for V tools, or layers of a given
// depth), and each contour is entered along a zig-zag ramp instead of a
// vertical plunge. Closed contours can instead be descended continuously,
// one loop per step. The infeed of the toolpath layers 0-10 comes from the
// table of settings section 43.
//
// Depths are positive downwards (mm). Op 10 draws at the record's depth,
// op 11 moves with the tool up, ops 12 and 27 carry a 3D depth.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr const char* kPassFileName = "VekAR3.TMP";
inline constexpr int16_t kInfeedSection = 43;
inline constexpr int16_t kInfeedLayers = 11;

#pragma pack(push, 1)
// The infeed table of the toolpath layers 0..10 (settings section 43).
struct TInfeedTableRec {
  int16_t Passes[kInfeedLayers];
  uint8_t StepMode[kInfeedLayers];    // 'L' equal steps, 'V' equal cross-section
  float PlungeAngle[kInfeedLayers];   // degrees
  float MirrorDepth;                  // added to all depths
};
#pragma pack(pop)
static_assert(sizeof(TInfeedTableRec) == 81);

// The number of layers of a given depth that reach the depth: the whole
// part of (depth - 0.002) / layer depth, plus 1, within 1..999. A layer
// depth of 0 or less gives 1.
int32_t LayerCount(float depth, float layerDepth);

// Appends the input to the output (created when missing): every op 10 at
// the target depth, and each contour entered along a ramp of the given
// length that runs from the start depth down to the target and back along
// the contour's first stretch (half the ramp length).
void AppendRampedPass(const std::string& input, const std::string& output, float rampLength,
                      float targetDepth, float startDepth);
// The ramp length (target - start) / tan(angle); an angle of 89.9 or more,
// or a ramp of 0.01 or less, appends the input unchanged.
void AppendPassWithRamp(const std::string& input, const std::string& output, float startDepth,
                        float targetDepth, float plungeAngle);

// The passes of one path, from the start depth down to the full depth,
// appended to the output. passCount > 0: that many passes ('L' equal
// steps, 'V' equal groove cross-section of the tool); otherwise passes of
// the layer depth with the last one at the full depth. A pass count below 1
// with a layer depth too small to advance is taken as 1 pass. Each pass is
// ramped when the plunge angle is below 89.9. Esc (confirmed) sets abort.
void WriteDepthPasses(const std::string& input, const std::string& output, int32_t passCount,
                      bool& abort, bool writeEveryMove, const TToolRec& tool, float plungeAngle,
                      float layerDepth, float mirrorDepth, float fullDepth, float startDepth,
                      uint8_t stepMode);
// One closed contour descended continuously, one loop per step, then one
// loop at the full depth. An open or too short contour warns (open) and
// sets abort.
void WriteSpiralPasses(const std::string& input, const std::string& output, int32_t passCount,
                       bool& abort, float layerDepth, float mirrorDepth, float fullDepth,
                       float startDepth);
// Appends the input with the offset added to the Z of every op-12 and
// op-27 record.
void ShiftDepths(const std::string& input, const std::string& output, float offset);

// Makes every toolpath block of the file whole again after its path was
// rewritten: the op-1 record count and the box (ops 1, 5, 7) from the
// block's records, and a closing op 9 where a block runs into the next
// header or the file's end without one. The file is replaced through a
// temporary file.
void CompleteBlockHeaders(const std::string& name);

// The infeed of the toolpath layers 0..10 from section 43; with the edit
// flag the cutting-depth dialog edits the table first.
void ApplyLayerInfeed(bool edit);

}  // namespace zarn
