// Coolant words of every dialect and the small fixed lines some dialects
// need: the rotary-axis offset, dwells, tool variables, a tool-use test
// and the drilling-cycle call of one dialect.
#pragma once

#include <string>

#include "ncout/nc_writer_state.h"

namespace zarn {

// The coolant word in its on form when CoolantOn is set, else in its off
// form (maybe empty). Clears NcToolCallWritten. The isel dialects write
// "COOLANT ON" / "COOLANT OFF" only when the state changes.
std::string CoolantWord(TNcWriterState& nc);
// Dialect 57: "M8"/"M9" with the option codes of its parameter record.
std::string CoolantWordWithOptions(const TNcWriterState& nc, bool on);
// The lines "COOLANT ON" and "COOLANT OFF", each once per switch.
void CoolantOnLine(TNcWriterState& nc);
void CoolantOffLine(TNcWriterState& nc);
// "G115 X0 A25" (or Y0 for a wrapped X) when the rotary axis is in use.
void RotaryOffsetLine(TNcWriterState& nc);
// "G4 X2", "G4 X3" or "G4 X4" by the spindle speed.
void DwellBySpeed(TNcWriterState& nc);
// "G04 X" + the dwell time of the dialect last chosen, when above 0.
void DwellLine(TNcWriterState& nc);
// "if $nutze<n>==1" with a counter of the calls.
void ToolUseCheck(TNcWriterState& nc);
// The variable lines of the current tool when it is the tool called.
void ToolVariables(TNcWriterState& nc);
// "G188 G79" with the feed of dialect 7 in front when it is set.
void FeedG188(TNcWriterState& nc);

}  // namespace zarn
