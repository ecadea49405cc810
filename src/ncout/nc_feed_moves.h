// How the motion of a program opens and runs: the start rapids to the
// clearance height and the start position, the line of the first tool, the
// words of each feed move, the path length cut by the current tool and the
// change to a sister tool when that length reaches the tool's life.
#pragma once

#include <string>

#include "ncout/nc_writer_state.h"

namespace zarn {

// kind 1: the clearance line before the XY line, kind 2 after it, 0 none.
// The XY line goes to the park position when both its values are set,
// otherwise to the first move of the path (which becomes the last position).
void StartPositionLines(TNcWriterState& nc, int kind);
void StartPositionLine(TNcWriterState& nc);
// Makes the first tool of the path current and writes tool word + a +
// spindle word + b; the next feed move then adds the coolant word.
void FirstToolLine(TNcWriterState& nc, const std::string& a, const std::string& b);
// The move words to the point (with the angle words of the five-axis
// dialects) handed to WriteFeedMove with the feed.
void FeedMoveToPoint(TNcWriterState& nc, const TElementRec& point, const TElementRec& anglePoint,
                     float feed);
// Adds the XY distance from the last position to the point to the tool's path.
void AddPathLength(TNcWriterState& nc, const TElementRec& point);
// When the tool has cut its life path (and a sister-tool step is set): asks
// for the sister tool at the last position and shows it on the screen.
void CheckToolLife(TNcWriterState& nc);

}  // namespace zarn
