// The start of an NC program: the dialect's header block (program lines and
// header comments), the start position of the writer, and the dialect's
// set-up block, both expanded from the templates of nc_start_blocks.h.
#pragma once

#include <string_view>

#include "ncout/nc_writer_state.h"

namespace zarn {

// Writes everything before the first toolpath record. Afterwards the last
// position, the tool of the tool call (also the tool number) and the
// clearance height (the safe height) are the record loop's starting state.
void NcProgramStart(TNcWriterState& nc);

// Expands one block template (the notation of nc_start_blocks.h) into the
// program. A null or empty template writes nothing.
void RunStartTemplate(TNcWriterState& nc, std::string_view lines);

// The three comment lines (title, version, export line with the dialect's
// name, date and time), each opener + text + closer.
void HeaderCommentLines(TNcWriterState& nc, const std::string& opener, const std::string& closer,
                        bool numbered);

}  // namespace zarn
