// Project folders and archives. A project is the set of files in the
// project folder PROJECT/ of the working folder: the project drawing
// "_Project.SLD" (or another ".SLD" there) and whatever the user keeps with
// it. It is saved as one ".PRO" file: the version, a title line and the
// drawing's four note lines, followed by an LHA archive of the folder.
//
// Opening a ".PRO" file never costs the current project unless the new one
// is whole: the file is checked, its archive unpacked into a fresh folder,
// and only when every entry came out does that folder take the project
// folder's place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr const char* kProjectDrawingName = "_Project.SLD";
inline constexpr const char* kWorkArchiveName = "ERG.LZH";
// Settings section of the folder of the last ".PRO" file chosen.
inline constexpr int16_t kLastProjectFolderSection = 20;
inline constexpr size_t kProjectTitleBytes = 78;
inline constexpr size_t kProjectNoteBytes = 200;
inline constexpr size_t kProjectHeaderBytes = 2 + kProjectTitleBytes + kProjectNoteBytes;

// The warning of an unknown ".PRO" version, and the one of a file too short
// for its header.
inline constexpr int16_t kTextProjectVersion = 4950;
inline constexpr int16_t kTextProjectDamaged = 4951;

// The 78-byte title line and the 200-byte note block of a version-2 file.
std::string ProjectTitleLine();
std::string ProjectNoteBlock(const std::array<std::string, 4>& notes);
// The four note lines a note block gives: LF skipped, CR ends a line, at
// most 50 characters kept, at most four lines.
std::array<std::string, 4> ParseProjectNotes(const std::string& block);

// The archiver with its arguments ({"A", archive, folder} packs the folder,
// {"X", archive, folder} unpacks); a result other than 0 is shown as
// "Error LHA archiver <n>!".
int32_t RunArchiver(const std::vector<std::string>& args);

// Writes version, title and notes (version 2) and the archive's bytes to the
// ".PRO" file, whole or not at all.
bool WriteProjectFile(const std::string& archive, const std::string& proName, uint16_t version);
// Checks the ".PRO" file and copies its archive part to `archive`. False
// (nothing written) for a file that cannot be read, a version other than 1
// or 2, or a version-2 file shorter than its header; version tells which.
bool ExtractProjectFile(const std::string& proName, const std::string& archive, uint16_t& version,
                        std::array<std::string, 4>& notes);

// Renames the files of the folder whose names hold DOS umlauts (129, 132,
// 142, 148, 153, 154, 225) to the ANSI letters (252, 228, 196, 246, 214,
// 220, 223).
void FixUmlautNames(const std::string& folder);
// The byte-for-byte name mapping of FixUmlautNames.
std::string DosUmlautsToAnsi(const std::string& name);
// 0 when no file matches the pattern, 1 for exactly one (its name returned),
// 2 for several (the first name returned).
int16_t FindSingleFile(const std::string& pattern, std::string& name);

// Replaces the project folder's content by the ".PRO" file's archive; the
// note lines are taken over from a version-2 file. False, with the
// project folder as it was, on any failure (the warning shown).
bool UnpackProjectFile(const std::string& proName);

// The drawing in place of the current one, its name current, the layer
// counts refreshed and the view zoomed to it.
void OpenProjectDrawing(const std::string& fileName);
// Saves the drawing, under the project drawing's name unless it already is
// a drawing in the project folder, when it holds data. False when that
// save did not happen (the drawing name is then as before).
[[nodiscard]] bool SaveProjectDrawing();

void SaveProjectArchive();  // code 3195
void OpenProject();         // code 3194
void NewProject();          // code 3192

}  // namespace zarn
