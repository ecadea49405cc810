// The program folder and the working folder.
#pragma once

#include <string>

#include "platform/file_primitives.h"

namespace zarn {

// Both end in a path separator. The program keeps its settings, texts, menus,
// log and work files there.
extern std::string ProgramFolder;
extern std::string WorkFolder;

// The program folder's path (without a trailing separator): $ZARN_HOME when
// set, else $XDG_DATA_HOME/zarn, else ~/.local/share/zarn. Empty when none of
// them can be found.
std::string ChooseProgramFolder();

// Where the shipped program files are: $ZARN_DATA when set, else the folder
// "share/zarn" beside the running program file.
std::string ShippedDataFolder();

// Copies every regular file below `from` into the same place below `to`
// where no file of that name (ignoring case) exists yet; existing files are
// never touched. Each copy is written under a temporary name and renamed
// into place, so an interrupted copy leaves nothing half-written. Returns
// the number of files copied, -1 when `to` cannot be created.
int CopyMissingFiles(const std::string& from, const std::string& to);

// Copies one file to `to` through a temporary name beside it and a rename,
// so that `to` is either the old file or the whole new one.
bool CopyFileAtomically(const std::string& from, const std::string& to);
// Writes a whole small file the same way: a temporary file beside it, then
// a rename. False (and the old file unchanged) when it cannot be written.
bool WriteFileAtomically(const std::string& path, const std::string& content);

// Makes the program folder ready at start: creates it with its parents,
// seeds it with the shipped files it lacks, brings the program's own files
// up to the shipped data when those have changed (shipped_data.h), sets
// ProgramFolder and WorkFolder to it (with a trailing "/") and makes it the
// current folder. False when the folder cannot be created or entered; the
// globals then keep their values.
bool SetUpProgramFolder();

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kFolderFileRoutines[] = {
    {"", "CopyFileAtomically", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
