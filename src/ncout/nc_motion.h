// The rapid moves, tool changes and feed moves of an NC program. What each
// dialect writes is data: line templates in the dialect table, read here.
//
// A template is a list of lines separated by '|'. A line may start with
// conditions in brackets ("[CoolantOn]M9"): "!" negates one, a trailing "-"
// clears the flag it tests once it has been read. Then either "@" and the
// name of a small line routine, or the text of the line, in which "{name}"
// is replaced by a word (P the move words, Zc the clearance height, T, S,
// M, C and F the tool, spindle, tool-change code, coolant and feed words
// ...). A name ending in "!" drops the whole line when the word is empty.
// Some names only change the state and give no text ({take}, {F0} ...).
// In the feed-move templates a line starting with "+" is appended to the
// move words and one starting with "=" is kept for the end of the move line.
// A line that comes out empty is not written.
#pragma once

#include <string>

#include "ncout/nc_writer_state.h"

namespace zarn {

// Every rapid positioning move: the tool-change sequence of the dialect
// when the tool asked for is not the one last written, otherwise the rapid
// line of the move words (nothing for empty words).
void WriteToolChange(TNcWriterState& nc, const std::string& moveWords);

// One feed move: spindle, feed and coolant words where the dialect puts
// them, then the move line. Empty move words do nothing.
void WriteFeedMove(TNcWriterState& nc, const std::string& moveWords, float feed);
// The same on words the caller gives up: the templates may extend or empty
// them in place.
void WriteFeedMoveWords(TNcWriterState& nc, std::string& moveWords, float feed);

}  // namespace zarn
