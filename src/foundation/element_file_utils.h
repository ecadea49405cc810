// Whole-file operations on element files and the small file helpers every
// command uses: extents, copying and appending with conversion between 13-
// and 9-byte records, moving, mirroring, scaling and rotating all points of
// a file (each through a new file beside it), the names of the layer work
// files and their record counts, and existence, size, creation, deletion and
// renaming of files.
//
// All of them work through the handles and shared buffers of element_files.h,
// one block of 5000 records at a time. The whole-file operations allocate
// and free the buffers of the kinds they touch themselves, so a caller must
// not hold those buffers across a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/ram_file.h"
#include "platform/file_primitives.h"
#include "platform/files.h"

namespace zarn {

// Layer tables have one entry per layer 0 to 50; HighestLayer stays below.
constexpr int16_t kLayerTableSize = 51;

// The last drawing layer in use (the settings give it: layer count - 1).
extern int16_t HighestLayer;
// The layer being edited.
extern int16_t CurrentLayer;
// 1: job-wide commands (layer transforms, job copies, layout) work on every
// drawing layer, otherwise on the current layer only.
extern uint8_t AllLayersMode;
// Record counts of the drawing layers 0 .. HighestLayer, for the layer panel
// and the disk-space check.
extern int32_t LayerRecordCounts[kLayerTableSize];

// --- Extents -----------------------------------------------------------------

// The extents of a 13- or 9-byte element file: its stored op-1/op-5 pair
// when that is wider and higher than 0.1, else a scan of its points. The
// result carries op 1 and op 5. A name without a known kind, or a file that
// cannot be opened, gives the empty box; a file of fewer than two records
// gives (0, 0, 0)-(0, 0, 0). It reads through the shared buffer of the
// file's kind and borrows it only when the caller has not allocated it.
void GetAnyFileBox3D(const std::string& name, TBox3DRec& box);

// --- Whole-file operations ------------------------------------------------------

// Flags of CopyElementFile.
enum CopyFlags : uint8_t {
  kCopyOverwrite = 0x01,     // replace the target, else append to it
  kCopyDraw = 0x04,          // draw every record in the colour while copying
  kCopyDropHeaders = 0x08,   // drop ops 1, 5, 6, 7, 9, 150-157 into a 13-byte target
  kCopyDropLayers = 0x10,    // drop layer switches (op 128)
};

// Copies or appends source to target, converting between 13- and 9-byte
// records by the names' kinds. Empty records are dropped; a 9-byte target
// gets no header or tool records, and an op 157 becomes a layer switch to
// its Z. A short write shows the error box text 8. False when the copy is
// not whole (no file opened, a kind that holds no point records, a short
// write). With `targetStamp` (the stamp of the target's bytes before an
// append, or of none for an overwrite) the records written are stamped as
// they go: after a whole copy it stamps the target's bytes, unread.
[[nodiscard]] bool CopyElementFile(const std::string& source, const std::string& target, uint8_t flags,
                     int16_t colour, platform::TFileStamp* targetStamp = nullptr);

// The whole-file changes below never change the file in place: the changed
// records go to a new file beside it, which replaces it only when it is
// whole. A copy that is not whole (a full disk) shows text 8 and leaves the
// file as it was; the result is false then, and when the file is not one of
// point records or cannot be opened.

// Changes the points of a file. kind 1 shifts by P, 2 mirrors in X
// (x becomes P.x - x), 3 mirrors in Y, 4 scales about C by P.x and P.y.
// Changed are ops 10, 11, 12 and 27 (27 only in 13-byte files); a stored
// extents pair (op 1 followed by op 5) goes with the points for every kind
// and keeps its minimum below its maximum; the empty box stays empty.
[[nodiscard]] bool TransformElementFile(const std::string& name, const TProfilePointRec& centre,
                                        const TProfilePointRec& parameter, uint8_t kind);

// Rotates the points (ops 10, 11 and, in 13-byte files, 12 and 27) about the
// centre by the angle in radians. A file that starts with an extents pair
// gets it rewritten from the rotated points.
[[nodiscard]] bool RotateElementFile(const std::string& name, const TProfilePointRec& centre,
                                     float angle);

// Replaces a 13-byte element file by the records (the Count records of the
// array).
[[nodiscard]] bool ReplaceElementRecords(const std::string& name, const TElementRec* records,
                                         size_t count);
[[nodiscard]] bool ReplaceElementArray(const std::string& name, const TElementArray& a);

// The watch on the files the whole-file changes above replace, for a room
// that keeps a record of a file's bytes (the selection's mark): `Before` is
// told the file and its whole new copy beside it just before the rename and
// may refuse it (false: the change fails, text 8, the file as it was);
// `After` follows every rename `Before` allowed, done or not. Where the
// change holds all the new copy's bytes in memory, `Before` is shown them
// (`held`, else null), so that a record of them need not read them back.
struct TWrittenBytes {
  const void* Data = nullptr;
  size_t Size = 0;
};
struct TReplaceWatch {
  bool (*Before)(const std::string& name, const std::string& beside,
                 const TWrittenBytes* held) = nullptr;
  void (*After)(const std::string& name) = nullptr;
};
// Sets the watch; the one set before.
TReplaceWatch SetReplaceWatch(const TReplaceWatch& watch);

// --- Layer files --------------------------------------------------------------

// WorkFolder + "Layer" n ".TMP" (a negative n is 0), "WLayer" n ".TMP",
// "PLayer" n ".TMP" and "RelLay" n ".TMR" (n held to 0 .. HighestLayer).
void LayerFileName(int16_t n, std::string& name);
void ToolpathLayerFileName(int16_t n, std::string& name);
void PathLayerFilePath(int16_t n, std::string& name);
void ReliefLayerFileName(int16_t n, std::string& name);
void CurrentLayerFileName(std::string& name);
int16_t CurrentLayerColour();

// True as soon as one layer file of the family exists and holds a record:
// 0 drawing layers 0 .. HighestLayer, 1 toolpath layers 0-15, 2 path layers
// 0-15; any other family false.
bool AnyLayerHasContent(uint8_t family);
void UpdateLayerCount(int16_t n);
void UpdateAllLayerCounts();
void UpdateCurrentLayerCount();
int32_t TotalLayerRecords();

// --- File helpers ---------------------------------------------------------------

// The size in records of the mode FileKindByExtension gives; 0 when the file
// cannot be opened.
int32_t CountElementRecords(const std::string& name);
// The size in bytes from a directory search; 0 for an empty name or a
// missing file.
int64_t GetFileSize(const std::string& name);
// True when the first n bytes of the file were read into the buffer.
bool ReadFileHead(const std::string& name, void* buffer, uint16_t n);
// A name part "*" or an extension ".*" searches the folder; any other name
// asks for the file itself.
bool FileExists(const std::string& name);
void CreateEmptyFile(const std::string& name);
void EnsureFileExists(const std::string& name);
bool PathFolderExists(const std::string& path);
// Folder + name part + the new extension (which carries its dot).
void ChangeExtension(const std::string& name, const std::string& extension, std::string& out);
void MakeBakName(const std::string& name, std::string& out);
// Erases the file when it exists (checked: 1005 and a log line on failure).
void DeleteFileIfExists(const std::string& name);
// The checked rename, which replaces an existing target.
void RenameWorkFile(const std::string& oldName, const std::string& newName);
// The watch on RenameWorkFile, for a room that keeps a record of a file's
// bytes (the holds of files put aside): `Before` may refuse the rename
// (false: nothing renamed); `After` follows every rename it allowed, done
// or not.
struct TRenameWatch {
  bool (*Before)(const std::string& from, const std::string& to) = nullptr;
  void (*After)(const std::string& from, const std::string& to) = nullptr;
};
// Sets the watch; the one set before.
TRenameWatch SetRenameWatch(const TRenameWatch& watch);
// Erases every "*.TMR" of the current folder whose name holds "RO".
void DeleteReliefTempFiles();
// DeleteFileIfExists on every file of the folder (ending in a separator).
void DeleteFilesInFolder(const std::string& folder);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kWorkFileRoutines[] = {
    {"", "DeleteFileIfExists", platform::TFileDeed::Erase, 0},
    {"", "RenameWorkFile", platform::TFileDeed::Rename, 0},
    {"", "CopyElementFile", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
