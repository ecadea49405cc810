// A whole new relief file written through a temporary file: the relief it
// replaces stays until the new one is complete.
#pragma once

#include <functional>
#include <string>

namespace zarn {

// `write` fills the temporary file it is given and says whether all of it
// went out; only a complete relief (a header of at least one cell and every
// cell it promises) then takes the name. For the current relief the relief
// before becomes the backup just before (SaveReliefBackup, a rename: no new
// room). On failure the temporary file is gone and the relief and its
// backup stay as they were. True when the new relief is in place.
bool WriteWholeRelief(const std::string& name,
                      const std::function<bool(const std::string& temporary)>& write);

}  // namespace zarn
