// The middle of every NC program: the walk over the path file that turns
// each toolpath record into NC lines or into changes of the writer state.
// A move-to only marks where the next cut starts; the positioning is
// written when a cut needs it. Header records set the block's feeds,
// depths and tool. The path is drawn in the view while it is written.
#pragma once

#include <string>

#include "ncout/nc_writer_state.h"

namespace zarn {

// The two scratch files of an export; both are left empty afterwards.
inline constexpr const char* kNcArcScratchFile = "VekAR2.TMP";
inline constexpr const char* kNcPathScratchFile = "VekAR3.TMP";

// Walks the path file NcPathFileName (after the optional arc fitting).
// Stops early when the user confirms Escape (NcAborted is then set) or a
// write fails.
void WriteToolpathRecords(TNcWriterState& nc);

// Fits arcs into the path before the walk, unless the dialect or the
// settings say not to. The path file itself is never changed: the fitting
// works on a scratch copy and the walk then reads the arc scratch file.
void FitArcsForOutput(TNcWriterState& nc);

// Dialect 5: the depth less the depth offset of its settings, never below 0.
void ApplyKuhlmannZOffset(float& depth, const TNcWriterState& nc);
// Dialects 25 and 113: the offset of the drilling head a tool number above
// 1000 selects.
void ApplyMultiCamOffset(float& x, float& y, const TNcWriterState& nc);
// Dialect 55 on the cylinder with its option: Y less the line offset.
void ApplyDialect55YOffset(TElementRec& record, const TNcWriterState& nc);
// Dialect 55 with its option: the start or end include file.
void IncludeDialect55File(bool start, TNcWriterState& nc);
// True when the other record's X and Y, rounded to the dialect's grid,
// equal the record's.
bool IsSameRoundedXY(const TElementRec& record, const TElementRec& other,
                     const TNcWriterState& nc);

}  // namespace zarn
