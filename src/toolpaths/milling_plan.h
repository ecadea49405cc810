// The milling plan wizard: before a relief (or a picture treated as a
// height field) is milled, the user plans up to three tools, used from the
// largest to the smallest, each with a strategy, a correction direction, a
// step-over, a path value and a number of depth layers. The wizard edits a
// plan record owned by the caller, shows the depth per layer and the
// step-over for the column being edited, and refuses tools that do not
// shrink from column to column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

#pragma pack(push, 1)
// One tool column of a plan (settings section 25 keeps three).
struct TToolPlanRec {
  int16_t Tool;        // -1 none
  uint8_t Opened;      // set to 2 whenever the wizard opens (byte 2)
  char Strategy;
  char Direction;      // "A" or "I"
  int16_t StepOver;    // percent of the tool size
  int16_t PathValue;
  int16_t Layers;
  uint8_t Bytes11[3];
  float Angle;         // degrees (strategies B, b, A, a, Z, z, E, F)
  float Spiral;        // mm (strategy T)
  uint8_t Bytes22[5];
  uint8_t Flag27;      // parameter dialog flag; 0 in column 1
  uint8_t Flag28;      // column 1 only: parameter dialog flag
};
#pragma pack(pop)
static_assert(sizeof(TToolPlanRec) == 29);

// The current relief's height range (counts) and height step (mm per
// count); false when there is none. The relief model installs it.
extern std::function<bool(int16_t& minHeight, int16_t& maxHeight, float& heightStep)>
    PlanReliefRangeHook;
// Opens (true) or closes (false) the relief data window.
extern std::function<void(bool open)> PlanReliefInfoHook;

// The codes a plan may hold, and the repair of a column's code: the
// pre-mapping by mode, then anything outside the valid set replaced.
std::string ValidPlanCodes(bool finishing, bool singleTool);
void RepairPlanCode(TToolPlanRec& column, bool finishing, bool singleTool);
// The name text of a strategy (12 characters); H and V are shown as B,
// Y with text 3777.
std::string StrategyName(char code, bool column3);

// The tool size: tip radius plus ball radius.
float PlanToolSize(const TToolRec& tool);
// The OK check of the three columns' tools (a size per column, 0 or more;
// `used` tells which columns have a tool).
bool CheckPlanTools(const bool used[3], const float size[3]);

// What the summary shows for a column.
struct TPlanSummary {
  float DepthPerLayer = 0;
  float Percent = 0;     // of the tool size
  float StepOverMm = 0;
};
TPlanSummary PlanSummary(int16_t minHeight, int16_t maxHeight, float heightStep, int16_t layers,
                         float toolSize, int16_t stepOverPercent);

// The cursor after an exit code: rows 1..8 (8 the "Parameter" button) of
// columns 0..columns-1.
void PlanCursorMove(uint8_t exit, int16_t columns, int16_t& column, int16_t& row);

// Edits the plan (three columns, in place, also when cancelled). On OK each
// used column's tool record is copied; cancel sets the pending code to 1.
void MillingPlanWizard(TToolPlanRec plan[3], bool finishing, TToolRec tools[3],
                       uint8_t& exitCode);
void SingleToolPlanWizard(TToolPlanRec& plan, TToolRec& tool, uint8_t& exitCode,
                          int16_t helpEntry, int16_t titleText, bool column3, bool finishing);
// Three values of sections 0 and 5 and the four flags.
void PlanParametersDialog(uint8_t& column1Flag27, uint8_t& column2Flag27, uint8_t& column3Flag27,
                          uint8_t& column1Flag28);

// Adds k x the larger size to both values: k = 2 when the low three bits of
// the code are 0 or 1, else 1.
void GrowByToolSize(float& a, float& b, uint8_t code, float size1, float size2);

}  // namespace zarn
