// The silent file layer: twins of the checked file wrappers for the relief
// code, which must decide for itself how to react to a file error. Nothing
// here shows or logs anything or touches the pending error code; a failure
// only sets the relief state, which the relief code reads, reports and
// clears. The layer also carries the small path, search and system helpers
// that code uses.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/platform_helpers.h"
#include "platform/file_primitives.h"

namespace zarn {

// 0 no error; the operations below set a file-error code and never clear it:
// 1001 open or erase, 1004 close, 1006 rename, 1007 text read, 1008 create,
// 1011 block transfer. The relief code keeps codes of its own here too.
extern int16_t ReliefState;

void CloseFileQuiet(TFileVar& f);
void ResetFileQuiet(TFileVar& f, uint32_t recordSize, uint8_t fileMode);
bool ResetTextQuiet(TFileVar& f);
void RewriteFileQuiet(TFileVar& f, uint32_t recordSize);
// The out count is 0 first and stays 0 on a failure.
void BlockReadQuiet(TFileVar& f, void* buffer, uint32_t count, uint32_t& countRead);
void BlockWriteQuiet(TFileVar& f, const void* buffer, uint32_t count, uint32_t& countWritten);
// Pieces of recordsEach records each, in turn (the rows of a raster); the
// records moved in all, 0 on an error.
uint64_t BlockReadPiecesQuiet(TFileVar& f, void* const* parts, uint32_t partCount,
                              uint32_t recordsEach);
uint64_t BlockWritePiecesQuiet(TFileVar& f, const void* const* parts, uint32_t partCount,
                               uint32_t recordsEach);
// Reads to the next LF (not stored), the end of the file or 255 characters;
// CR is skipped, characters beyond maxLength are dropped.
void ReadLineQuiet(TFileVar& f, std::string& s, int32_t maxLength);
void DeleteFileQuiet(const std::string& name);
// Only while the relief state is 0 or negative: moves the old file to the new
// name in one step, replacing a file of that name. With a positive state
// nothing at all happens, so the target is never lost.
void RenameFileQuiet(const std::string& oldName, const std::string& newName);
bool FileExistsQuiet(const std::string& name);
bool FileExistsPath(const std::string& name);

int32_t FindFirstQuiet(const std::string& path, int32_t attrMask, TSearchRec& rec);
int32_t FindNextQuiet(TSearchRec& rec);
void FindCloseQuiet(TSearchRec& rec);
// The size of the first match of a search with all attributes, at most
// 2^31 - 1; 0 for an empty name or no match.
int32_t GetFileSizeQuiet(const std::string& name);

void ExpandPathQuiet(const std::string& name, std::string& path);
// The file name without its folder and without everything from its first dot.
void NameWithoutExtQuiet(const std::string& path, std::string& name);
// 'D' folder with its trailing "/", 'E' extension with its dot, 'N'
// NameWithoutExtQuiet; other letters give the empty text.
void FileNamePart(const std::string& path, char letter, std::string& part);
void SplitPathQuiet(const std::string& path, std::string& folder, int32_t folderMax,
                    int32_t extensionMax, std::string& extension, int32_t nameMax,
                    std::string& name);
// Folder + NameWithoutExtQuiet + ".BAK".
void MakeBakNameQuiet(const std::string& path, std::string& bakPath);

// The number the text holds (leading blanks allowed, "." as the decimal
// point, an optional exponent); errorPos is 0 when the whole text is a
// number, else the 1-based position of the first bad character, and the
// result is then 0.
double StrToFloatQuiet(const std::string& s, int32_t& errorPos);
// Free bytes of the drive (as DiskFreeBytes), 2147483647 when they do not fit.
int32_t DiskFreeClamped(int32_t drive);
// Available physical memory, 2147483647 when it does not fit.
int32_t AvailablePhysicalMemory();

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kSilentFileRoutines[] = {
    {"", "DeleteFileQuiet", platform::TFileDeed::Erase, 0},
    {"", "RenameFileQuiet", platform::TFileDeed::Rename, 0},
};

}  // namespace zarn
