// Copies kept to bring a file back from: a command that may have to undo
// its changes (a cancel, a failed write) first keeps a whole copy of the
// file, and brings it back by renaming the copy over the file, which needs
// no room on a full disk (a copy back could fail again).
#pragma once

#include <string>

#include "platform/file_primitives.h"

namespace zarn {

// Copies `original` byte for byte to `copy` (an older copy is replaced only
// by a complete one). A copy that cannot be made whole (a missing original,
// a full disk, a read or write error) shows error text 8, leaves no partial
// copy and gives false: the caller ends before it changes anything.
bool KeepRestoreCopy(const std::string& original, const std::string& copy);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kRestoreCopyFileRoutines[] = {
    {"", "KeepRestoreCopy", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
