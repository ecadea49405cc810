// The shipped data in the program folder: the program's own files (texts,
// menus, help, icons, fonts, sounds, helpers) are copies of what ships
// with the program, and they must follow it when the program is updated.
//
// The program folder keeps a stamp of the shipped data it was last brought
// up to. At start the stamp of the shipped folder is worked out from what
// that folder holds (every file's path, size and bytes); when it differs,
// every program-owned file is replaced by its shipped version, each through
// a temporary file and a rename, and the stamp is written last, so an
// interrupted refresh is simply done again at the next start.
//
// Only files the shipped folder holds are ever written. Of those, the
// user's files (settings, work files, the log, the project folder) are
// seeded when missing and never replaced; a file the shipped data do not
// contain (the user's own fonts, tools and drawings) is never touched.
#pragma once

#include <string>

namespace zarn {

// The stamp file in the program folder.
inline constexpr const char* kShippedStampFile = "ZARNDATA.STP";

// Set at start when program files were replaced, so that the language and
// menu set the user chose are put over the fresh files once the settings
// are read (ReapplyLanguageChoice).
extern bool ShippedDataRefreshed;

// The stamp of a folder's files (a hexadecimal text), empty when the folder
// is missing or holds no file.
std::string ShippedDataStamp(const std::string& shippedFolder);

// Whether a file of the shipped data (its path relative to the folder)
// belongs to the user once it is in the program folder.
bool IsUserFile(const std::string& relativePath);

// Brings the program-owned files of `to` up to the shipped folder `from`
// when the stamp in `to` differs from the shipped data's. Returns the number
// of files replaced (0 when the stamp matched), -1 when a file could not be
// replaced; the stamp is then not written.
int RefreshShippedData(const std::string& from, const std::string& to);

// Copies the variant files of the chosen language (LanguageIndex) and of
// the chosen menu set (settings section 3, word at byte 108) over the
// working texts, menus and help in the program folder, as choosing them
// did. Variants of 10 bytes or less count as missing.
void ReapplyLanguageChoice();

}  // namespace zarn
