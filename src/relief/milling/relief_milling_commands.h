// The relief milling commands of the relief module: a single clearing pass
// (1788), a single line-by-line pass (1787), milling in up to three passes
// with three tools (1757), and the output of the resulting paths (9926).
//
// The milling passes are the three 29-byte pass records of settings section
// 25 (pass 1 at byte 0, pass 2 at 29, pass 3 at 58; a negative tool number
// leaves a pass unused). Pass 1 is milled into PLayer2.TMP, pass 2 into
// PLayer1.TMP, pass 3 into PLayer0.TMP, each behind its tool's header
// records; the boundary contours are the intermediate file VekArZw.TMP.
// The relief milling path mark (byte 2723 of settings section 5) is
// cleared when a run deletes the old paths, and set again only when every
// pass in use finished and a path layer received path records behind its
// header, so a failed, stopped or empty run never makes the paths look
// ready for output.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/record_defaults.h"
#include "toolpaths/milling_plan.h"

namespace zarn {

inline constexpr int16_t kReliefPassesSection = 25;
// The tool slot the line-by-line pass falls back on.
inline constexpr int16_t kReliefDefaultToolSlot = 199;

// The pass dialog of the three-pass milling, replaceable by tests (the
// dialog itself accepts no plan without a tool).
struct TReliefMillingRoutines {
  std::function<void(TToolPlanRec plan[3], bool finishing, TToolRec tools[3], uint8_t& exitCode)>
      PlanPasses;
};
TReliefMillingRoutines& ReliefMillingRoutines();
void ResetReliefMillingRoutines();

// The three pass records of section 25, and their writing back.
void ReadReliefPasses(TToolPlanRec (&passes)[3]);
void WriteReliefPasses(const TToolPlanRec (&passes)[3]);
// Pass 3's defaults for the line-by-line pass: tool 199, kind 2, direction
// "A", step-over 50, value 0, 1 pass, answers "J", "N", "J", angle 45,
// corner radius 5, "N", allowance 0.5, both flags 1 (the strategy letter
// stays).
void SetLineClearingDefaults(TToolPlanRec& pass);

// True when one of the path layers 0 to 2 holds records behind its header.
bool ReliefPathWritten();
// Sets the path mark with the value when a path was written; true then.
bool MarkReliefPathIfWritten(float value);

// Code 1788: pass 1 alone (a clearing pass) into PLayer2.TMP.
void ReliefParallelClearingCommand();
// Code 1787: pass 3 alone (line by line) into PLayer0.TMP.
void ReliefLineClearingCommand();
// Code 1757: the used passes in the order 1, 2, 3; a failing pass skips the
// later ones.
void ReliefCorrectionMillingCommand();
// Code 9926: the path layers collected into VekAR1.TMP and handed to the
// export menu (output ways 0 and 1) or the save command 3113 (way 2); true
// when handed on. Error text 42 without path records, 1254 without the
// path mark.
bool ExportReliefPaths();

}  // namespace zarn
