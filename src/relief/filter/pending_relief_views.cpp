/*
 * Both view commands only show the note; the file name is ignored.
 */
#include "relief/filter/pending_relief_views.h"

#include "shell/pending_commands.h"

namespace zarn {

void VolumeViewCommand(const std::string&) { ShowNotAvailableNote(); }


void ShowReliefFacetView() { ShowNotAvailableNote(); }

}  // namespace zarn
