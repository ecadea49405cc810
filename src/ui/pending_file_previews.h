// The previews and the library browser that the file dialog calls and whose
// own units are not in this version yet. Each keeps the name it will have
// and does the least the dialog needs of it; move it to its home unit when
// that arrives.
#pragma once

#include <string>

#include "ui/buttons.h"

namespace zarn {

// The library browser on a folder and a pattern; true with the chosen path.
// This version finds no library and returns false.
bool BrowseLibrary(const std::string& folder, const std::string& pattern, std::string& chosen);

}  // namespace zarn
