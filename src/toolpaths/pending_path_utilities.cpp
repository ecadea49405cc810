/*
 * Answers all three calls with the not-available note; the file name is ignored, so no file
 * changes.
 */
#include "toolpaths/pending_path_utilities.h"

#include "shell/pending_commands.h"

namespace zarn {

void WriteToolListReport(const std::string&) { ShowNotAvailableNote(); }

void ResumeFromPosition(const std::string&) { ShowNotAvailableNote(); }

void KeepOneToolBlock(const std::string&) { ShowNotAvailableNote(); }

}  // namespace zarn
