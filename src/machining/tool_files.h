// Tool files (.WZB): the whole tool table, or one page of ten tools, behind
// a four-line file note of 204 bytes. The start tools of a fresh table come
// from the shipped StartWerkz.WZB in the same layout.
//
//   whole table: note (204 bytes), 200 tool records (28000 bytes)  28204 bytes
//   tool page:   note (204 bytes), 10 tool records (1400 bytes)     1604 bytes
//
// A loader checks the file before it changes the table: a file of another
// kind (too short for one tool, too long for a whole table, or a record
// that is no tool record of a known version) is refused with a message and
// the table stays as it was. A file shorter than a whole table loads its
// whole leading tools only; a name longer than 40 characters is cut to 40;
// tools with values out of range are loaded and named in one warning.
#pragma once

#include <cstdint>
#include <string>

#include "ui/file_selection.h"

namespace zarn {

inline constexpr int32_t kToolFileNoteBytes = 204;
inline constexpr int32_t kToolFileSize = 28204;
inline constexpr int32_t kToolPageFileSize = 1604;
inline constexpr int16_t kFirstToolPage = 50;
inline constexpr int16_t kLastToolPage = 190;
inline constexpr int16_t kToolsPerPage = 10;
// The settings section that keeps the folder of tool and strategy files.
inline constexpr int16_t kToolFolderSection = 61;
// The file kind of tool files for SelectFileName ("WZB|*.wzb|").
inline constexpr uint8_t kToolFileKind = 11;
// The start tools, in the program folder.
inline constexpr const char* kStartToolFile = "StartWerkz.WZB";

// Texts of the file checks.
inline constexpr int16_t kTextImplausibleTool = 4991;
inline constexpr int16_t kTextNotAToolFile = 4992;

// Asks for a name and a note and writes the whole table.
void SaveToolFile();
// Asks for a tool file and loads it into the table.
void LoadToolFile();
// The same for the ten tools of a page (50, 60 ... 190; others do nothing).
// Loading takes up to ten tools into the page, from any tool file.
void SaveToolBlockFile(int16_t page);
void LoadToolBlockFile(int16_t page);

// The file dialogs of files kept in the tool folder (section 61), for a
// file kind: saving runs with an empty note field and hands the typed note
// out (the caller's note is put back); the chosen name, empty when
// cancelled. StoreToolFolder keeps the folder of a chosen name.
std::string AskSaveName(TFileNote& note, uint8_t kind);
std::string AskOpenName(uint8_t kind);
void StoreToolFolder(const std::string& fileName);

// At start: when none of tools 0-49 is defined and StartWerkz.WZB exists in
// the program folder, its tools go into the leading tools that still hold
// their defaults.
void LoadStartTools();

// The file halves of the commands above, without the dialog. Writers give
// false (and leave any old file as it was) when the file could not be
// written; loaders give false when the file was refused or unreadable.
bool WriteToolTableFile(const std::string& fileName, const TFileNote& note);
bool WriteToolPageFile(const std::string& fileName, const TFileNote& note, int16_t page);
bool ReadToolTableFile(const std::string& fileName);
bool ReadToolPageFile(const std::string& fileName, int16_t page);

}  // namespace zarn
