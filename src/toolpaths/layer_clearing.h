// A layer's closed contours become a machining layer: a finishing path at
// the tool's distance from the contours, and the area inside it cleared by
// linked parallel lines, one-way lines or rings parallel to the contour.
// MachineLayerFromSettings runs it for the current layer with the
// parameters stored for that layer and writes a complete toolpath block
// into the layer's target layer.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/drawing_layers.h"
#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

#pragma pack(push, 1)
// The contour-milling parameters, settings section 32 (71 bytes).
struct TContourMillParamRec {
  int16_t Tool;
  float Allowance;       // added to the tool's effective radius
  int16_t Kind;          // 3: flank angle needed, no clearing; above 1 with a flank angle: V finishing
  int16_t FrameMode;     // 2: the frame counts as present
  int16_t Side;          // 2: offset side flag 1
  int16_t Strategy;      // 1 linked lines, 2 one-way lines, 3 rings, other none
  float HatchAngle;      // degrees
  float Overlap;         // percent
  float CornerAngle;     // degrees
  int16_t TargetLayer;
  uint8_t DeleteSource;  // 'J' / 'N'
  uint8_t Bytes29[17];
  uint8_t SaveWithTool;  // 'J' / 'N'
  uint8_t Bytes47[23];
  uint8_t DialogForm;
};

// One layer's entry of settings section 80 (44 bytes).
struct TLayerMachiningRec {
  int16_t Unused;
  int16_t TargetLayer;
  float Allowance;
  int16_t Kind;
  int16_t FrameMode;
  int16_t Side;
  float CornerAngle;
  int16_t Strategy;
  float Overlap;
  float HatchAngle;
  uint8_t DepthLayers;  // 'J' on
  float MirrorDepth;
  float LayerDepth;
  float PlungeAngle;
  uint8_t Orientation;
  int16_t Division;
};
#pragma pack(pop)
static_assert(sizeof(TContourMillParamRec) == 71);
static_assert(sizeof(TLayerMachiningRec) == 44);

constexpr int16_t kContourMillSection = 32;
constexpr int16_t kLayerMachiningSection = 80;
constexpr int32_t kClearingNoFlankAngle = 52;
constexpr int32_t kClearingNoRadius = 51;

inline constexpr const char* kClearingContoursFile = kContourScratchFile;
inline constexpr const char* kFinishingPathFile = "VekAR3.TMP";

// The hatch line step and the ring step of a tip radius at an overlap.
float ClearingLineStep(float overlap, float tipRadius);
float ClearingRingStep(float overlap, float tipRadius);

// The finishing path and the clearing of the contours in VekArZs.TMP,
// appended to the target layer's file; the box of the contours is
// returned. Errors are shown at the end and stay pending.
void ClearLayerContours(TContourMillParamRec& params, TToolRec& tool, TBoxRec& box);

// The per-layer run for the current layer: a complete block (header,
// clearing, finishing path last, op 9) in the entry's target layer, which
// is emptied only after an undo snapshot of it was taken.
void MachineLayerFromSettings();

// True when the seven records at position n have the ops 1, 5, 6, 7, 150,
// 151 and 152: the start of a toolpath header.
bool IsToolpathHeaderAt(uint8_t n, const TElementRec* records, size_t count);

}  // namespace zarn
