// The drawing layers, the work files of the working folder and the quiet
// family of element-file routines.
//
// The drawing is one element file per layer, Layer<n>.TMP in the working
// folder, beside a fixed set of work files through which commands pass data
// to each other. HighestLayer, CurrentLayer, LayerRecordCounts and the
// folder-qualified name builders live in foundation/element_file_utils.h;
// the bare names below are opened relative to the working folder, which is
// the current folder.
//
// The quiet routines never show or log anything and never touch the pending
// error code: a failure sets ReliefState (1001 open, 1004 close, 1008
// create, 1010 seek or size, 1011 block transfer) and shows in short counts.
// Modules call them where an error box must not interrupt the user. Each
// routine opens and closes its files itself.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/ram_file.h"
#include "platform/file_primitives.h"
#include "foundation/settings_file.h"   // ReliefDrawingLayer
#include "foundation/silent_files.h"    // ReliefState, GetFileSizeQuiet, FileExistsQuiet

namespace zarn {

// --- Layers ---------------------------------------------------------------------

// HighestLayer never goes above 49 (50 layers); it starts at 15.
constexpr int16_t kMaxHighestLayer = 49;
constexpr int16_t kDefaultHighestLayer = 15;

// The full name of the file of ReliefDrawingLayer; "VekArZw.TMP" until the
// main loop first sets it.
extern std::string ReliefDrawingLayerFile;
// Sets ReliefDrawingLayerFile from ReliefDrawingLayer (when the main loop
// starts and whenever the relief module changes the layer).
void UpdateReliefDrawingLayerFile();

// "Layer" n ".TMP", n held to 0..HighestLayer (negative gives 0, above
// HighestLayer gives HighestLayer).
std::string LayerFileNameBare(int32_t n);
// "WLayer" + the first two characters of n in decimal + ".TMP" (123 gives
// WLayer12.TMP).
std::string ToolpathLayerFileNameBare(int32_t n);

// --- Work files (bare names, in the working folder) -----------------------------

inline constexpr const char* kSelectionFile = "VekAR1.TMP";        // the selection
inline constexpr const char* kSelectionBackupFile = "VekAR1.BAK";  // backup while duplicates go
inline constexpr const char* kReadoutScratchFile = "VekAR2.TMP";   // position readout scratch
inline constexpr const char* kCollectorSpillFile = "VekAR4.TMP";   // contour collector spill
inline constexpr const char* kDepthBackdropFile = "VekARH0.TMP";   // backdrop of the depth bands
inline constexpr const char* kIntermediateFile = "VekArZw.TMP";    // the parked selection
// Contours a command works on before they join the intermediate, or its
// oriented copy of the selection: never the intermediate, which may hold
// the user's parked selection.
inline constexpr const char* kContourScratchFile = "VekArZs.TMP";
// A command's prepared copy of the selection (thinned, set in direction)
// that its engine works from, while the selection stays as the user made it.
inline constexpr const char* kPreparedContoursFile = "VekArZp.TMP";
inline constexpr const char* kClipboardFile = "VekArZwC.TMP";      // the clipboard
inline constexpr const char* kFrameFile = "RAHMEN.TMP";            // sign blank or material outline
inline constexpr const char* kTextLineFile = "ZS01.TMP";           // text lines of the sign
inline constexpr const char* kPropertiesFile = "EIGENSCH.TMP";     // machining properties (text)

// "VekAR" n ".TMP": the numbered scratch files VekAR1 .. VekAR12.
std::string ScratchFileName(int32_t n);

// At start: creates in the working folder, when missing, the empty files
// VekAR1.TMP, VekAR2.TMP, RELAR0.TMR, EIGENSCH.TMP, RAHMEN.TMP, ZS01.TMP,
// ZS07.TMP, VekArZw.TMP and Layer<n>.TMP for n = 0..HighestLayer. Nothing
// is deleted or emptied.
void EnsureWorkFiles();

// --- Boxes and records ----------------------------------------------------------

// Op 1 at (100000, 100000), op 5 at (-100000, -100000); the 3D form with Z 0.
void ResetBox(TBoxRec& box);
void ResetBox3D(TBox3DRec& box);
// All 13 bytes 0.
void ZeroElementRec(TElementRec& r);
// Min X and Y decrease by the margin, max X and Y increase by it.
void GrowBox(TBoxRec& box, float margin);
// Each minimum the smaller, each maximum the larger of a and b; the first
// op byte of out is a's, the second is not written. out may be a or b.
void UnionBoxQuiet(const TBoxRec& a, const TBoxRec& b, TBoxRec& out);

// --- Element arrays ---------------------------------------------------------------

// Allocates the array's stored Count records; Capacity := Count. Out of
// memory leaves it empty (no message).
void AllocElementArrayQuiet(TElementArray& a);
// Records freed; Count and Capacity 0.
void FreeElementArrayQuiet(TElementArray& a);
// The whole file in one read. A missing file (state 1001) or a short read
// leaves the array empty.
void LoadElementArrayQuiet(const std::string& name, TElementArray& a);
// Creates the file anew and writes the array's records.
void SaveElementArrayQuiet(const std::string& name, const TElementArray& a, uint32_t& written);
// Opens an existing file, writes the records behind its end and cuts the
// file there. All or nothing: true when every record arrived, else the file
// keeps its old length and written is 0.
[[nodiscard]] bool AppendElementArrayQuiet(const std::string& name, const TElementArray& a,
                                           uint32_t& written);

// --- Files ------------------------------------------------------------------------

// ResetBox, then widened by every op 10, 11 and 12 record of the file.
void ScanFileBoxQuiet(const std::string& name, TBoxRec& box);
// True at the first op 10, 11 or 12 record outside the box.
bool ElementsOutsideBox(const std::string& name, const TBoxRec& box);
// Copies the bytes in blocks of 65,535: appended behind the end of the
// (existing) target, else into a target created anew. True when every byte
// arrived; an append that comes up short cuts the target back to its old
// length.
[[nodiscard]] bool CopyFileBytesQuiet(const std::string& source, const std::string& target,
                                      bool append);
// 9-byte records into 13-byte records (Z = 0), 2000 at a time. True when
// every record arrived; an append that comes up short cuts the target back.
bool CopyPointsToElements(const std::string& source, const std::string& target, bool append);
// 13-byte records into 9-byte records (op, X, Y), 2000 at a time; the same
// result.
bool CopyElementsToPoints(const std::string& source, const std::string& target, bool append);
// By the upper-cased name: 0 when it holds ".LG1" or ".TMP", else 1 when it
// holds ".Z2R" or ".PLI", else 2.
uint8_t VectorFileKind(const std::string& name);
// Copies source to target converting by their kinds; bit 0 of flags
// replaces the target, otherwise the records are appended. A name of kind 2
// sets ReliefState to 1 and does nothing. True when every record arrived.
bool ConvertVectorFile(const std::string& source, const std::string& target, uint8_t flags);
// File size in 13-byte records; 0 when the file cannot be opened.
int32_t CountElementRecordsQuiet(const std::string& name);
// Creates the file anew with length 0.
void CreateEmptyFileQuiet(const std::string& name);
// A name part "*" or an extension ".*" asks a folder search; any other name
// asks FileExistsQuiet.
bool FileExistsOrMatches(const std::string& name);
// Erases the file when FileExistsOrMatches, with the plain erase; the I/O
// result is cleared, nothing is reported.
void EraseFileIfPresent(const std::string& name);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kLayerFileRoutines[] = {
    {"", "CopyFileBytesQuiet", platform::TFileDeed::Copy, 0},
    {"", "EraseFileIfPresent", platform::TFileDeed::Erase, 0},
};

}  // namespace zarn
