// The tool, spindle and feed words of the 120 dialects: the tool call (T5,
// TOOL CALL 5 Z, GETTOOL 5, a named tool ...), the tool preselection, the
// tool-change code word, the tool offset word, the spindle word and the
// feed word. A word may hold CR LF where a dialect needs two lines for one
// step; where the words go is the caller's choice.
#pragma once

#include <cstdint>
#include <string>

#include "ncout/nc_writer_state.h"

namespace zarn {

// The tool word of NcToolCallNumber. Sets NcNumberNextBlock2 and clears
// NcPathLength.
std::string ToolWord(TNcWriterState& nc);
// Dialect 61: "T" + the station of the next tool of the path file (the
// first tool's after the last); empty for the others. Sets
// NcNumberNextBlock2 and clears NcPathLength.
std::string NextToolWord(TNcWriterState& nc);
// The tool-change M word of the running dialect's ToolChangeCode.
std::string ToolChangeCodeWord(const TNcWriterState& nc);
// " D+" and n with at least two digits (" D+05").
std::string ToolOffsetWord(int32_t n);
// The spindle word of NcSpindleOut, which is first clamped to 100000 (and
// per dialect) in place.
std::string SpindleWord(TNcWriterState& nc);
// The feed word of NcLastFeedOut (m/min) in the dialect's unit; empty at
// 0.01 m/min or less.
std::string FeedWord(const TNcWriterState& nc);

}  // namespace zarn
