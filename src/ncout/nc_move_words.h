// The coordinate words of NC move lines: the X and Y words (with the
// rotary axis that wraps one linear axis around a cylinder, and the axis
// swaps of the dialects that name their axes differently), the move words
// of a target that write only the axes whose rounded value changed, the
// five-axis angle words and the laser power word. Every word begins with a
// blank; the line writer drops the first blank of a line.
#pragma once

#include <string>

#include "ncout/nc_writer_state.h"

namespace zarn {

std::string XWord(const TNcWriterState& nc, float x);
void AppendXWord(const TNcWriterState& nc, float x, std::string& out);
std::string YWord(const TNcWriterState& nc, float y);
void AppendYWord(const TNcWriterState& nc, float y, std::string& out);
// The words of the point's X, Y and depth Z that must be written; keeps
// NcLastPos up to date for every axis it writes.
std::string MoveWords(TNcWriterState& nc, TElementRec point);
// MoveWords appended to `words` (a buffer the caller reuses).
void AppendMoveWords(TNcWriterState& nc, TElementRec point, std::string& words);
// Dialects 39 and 108: " A" and " B" words of the tilt angles in the
// point's X and Y (radians), each when it changed; empty for the others.
std::string AngleWords(TNcWriterState& nc, const TElementRec& point);
// " S" and the depth (clamped to 0..1) as laser power 0..15000.
std::string DepthAsSpindleWord(float depth);
// Both XY words of the point after rounding, whether they changed or not;
// stores them in NcLastPos.
std::string TargetXYWords(TNcWriterState& nc, const TElementRec& point);
// MoveWords of the pending target's X and Y at the clearance height.
std::string ClearanceMoveWords(TNcWriterState& nc);
// The lines "G0" + TargetXYWords and "L" + TargetXYWords + " FMAX".
void RapidXYLine(TNcWriterState& nc, const TElementRec& point);
void RapidXYLineL(TNcWriterState& nc, const TElementRec& point);

}  // namespace zarn
