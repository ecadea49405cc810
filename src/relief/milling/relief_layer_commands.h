// Roughing the current relief in height layers (command 1760) and following
// its outlines in height layers (command 1761). Both reduce the relief for
// the tool into RELAR1.TMR (the reduced relief kept in RELAR1.BAK), offset
// it by the exact tool shape and write the layers into path layer 0 behind
// the tool's header records. Their values live in the first pass record of
// settings section 25 and in section 0 (ramp angle at byte 67, reduction
// level at byte 79). The relief milling path mark is set only when path
// layer 0 received path records.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "relief/model/files/relief_header.h"
#include "toolpaths/milling_plan.h"

namespace zarn {

inline constexpr size_t kReductionLevelByte = 79;  // section 0, 16-bit, 1 to 6
inline constexpr uint8_t kLayerDialogCancelled = 3;
inline constexpr uint8_t kLayerDialogAccepted = 8;

// The values the layer milling dialog edits (pass record 1 of section 25).
struct TLayerMillingValues {
  int32_t Tool = 0;         // 0-199
  int32_t Layers = 1;       // 1-1000
  int32_t StepOver = 50;    // percent of the tool width, 1-999
  char Border = 'N';        // widen the reduced relief by the tool width
  float Angle = 0;          // line angle, degrees
  char Outline = 'N';       // mill the slice outlines with the lines
  char Clearing = 'J';      // 'J' contour-parallel, 'N' parallel lines
  float Allowance = 0;      // mm
};
TLayerMillingValues LayerValuesFromPass(const TToolPlanRec& pass);
// The values into the record, with correction kind 2.
void LayerValuesToPass(const TLayerMillingValues& v, TToolPlanRec& pass);

// The allowance's share of the tip radius: a up to 0.2, above it
// 0.2 + (a - 0.2) / 4.
float AllowanceShare(float allowance);
// The tool size the relief is reduced for: (tip + ball) x step-over / 100
// divided by the level's divisor (layer milling: 2 -> 32, 3 -> 16, 4 -> 10,
// 5 -> 6, else 4; outlines: 2 -> 64, 3 -> 32, 4 -> 16, 5 -> 8, else 4);
// level 1 reduces nothing (0).
float LayerMillingReduction(int16_t level, float tip, float ball, int32_t stepOver);
float LayerOutlineReduction(int16_t level, float tip, float ball, int32_t stepOver);

// The path spacing of the layer milling: the tool's own tip radius, the
// growth by the reduced cell size and the ball radius, x step-over / 100.
float LayerPathSpacing(float tip, float cellGrowth, float ball, int32_t stepOver);

// The dialogs' information lines: depth per layer ((max - min) x step -
// allowance) / layers, that depth in percent of tip plus ball radius (0
// without a valid tool), and the spacing (tip + ball) x step-over / 100.
struct TLayerInfo {
  float DepthPerLayer = 0;
  float Percent = 0;
  float Spacing = 0;
};
TLayerInfo LayerInfo(const TReliefHeader& header, const TToolRec& tool, bool validTool,
                     int32_t layers, int32_t stepOver, float allowance);

// The reduction level of section 0 and the ramp angle's neighbour.
int16_t ReadReductionLevel();
void WriteReductionLevel(int16_t level);

// Commands 1760 and 1761.
void ReliefLayerMillingCommand();
void ReliefLayerOutlineCommand();

// The dialogs; exitCode 3 when cancelled or when the tool is incomplete
// (error text 508). tool receives the chosen tool's record.
void LayerMillingDialog(TLayerMillingValues& values, const TReliefHeader& header, TToolRec& tool,
                        uint8_t& exitCode);
void LayerOutlineDialog(int32_t& toolNumber, int32_t& layers, int16_t& reductionLevel,
                        int32_t stepOver, const TReliefHeader& header, TToolRec& tool,
                        uint8_t& exitCode);
// The ramp angle (10 to 90) and the reduction level (1 to 6) in a field
// dialog, stored in section 0 unless cancelled.
void MillingReductionParameters();

// The work of command 1760 after its dialog: reduce, offset, widen by the
// tool's width (border 'J'), clear the layers into PLayer0.TMP; box is the
// depth box (grown by the border's width). The reduction level and the ramp
// angle come from section 0. Returns the offset's result (0 done).
int32_t MillCurrentReliefInLayers(const TLayerMillingValues& v, const TToolRec& tool,
                                  TElementRec (&box)[2]);
// The work of command 1761 after its dialog.
int32_t MillCurrentReliefOutlines(int32_t toolNumber, int32_t layers, int32_t stepOver,
                                  float angle, const TToolRec& tool, TElementRec (&box)[2]);

}  // namespace zarn
