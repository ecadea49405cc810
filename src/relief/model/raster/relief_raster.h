// The relief raster in memory, its life from creation to the merge into the
// current relief under a combine mode, the object copy that a relief object
// keeps of its raster, the re-merge of such a copy, and the menu entries by
// which a command offers the combine modes.
//
// A raster built for merging has row 0 at the bottom (origin Y); the relief
// file stores its top row first, so the merge pairs memory row rows - 1 - j
// with file row j. Object copies (ROSICH.TMR, RO<n>.TMR) are stored in
// memory order, bottom row first.
//
// Two families work alike: the 16-bit family on counts, reporting through
// the pending error code and merging into the current relief; the float
// family on heights in mm, reporting through the relief state word and
// merging into SRELAR0.TMR.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "relief/model/files/relief_header.h"
#include "relief/model/raster/raster_helpers.h"

namespace zarn {

struct TMenuRec;

// Free bytes (less 500 MiB) below which no object copy is written; 0: no
// limit. The recompute of the relief objects sets it (and calls it
// ObjectCopyDiskLimit).
extern int64_t ObjectCopySpaceLimit;

// The object copy in the working folder.
std::string ObjectCopyName();

// --- 16-bit family ------------------------------------------------------------------

// Clears the pending error code, reads the current relief's header, makes
// the rows (through the raster size limit; a refusal sets the pending error
// code to 1, so the finish merges nothing), sets the copy flag to 0, makes
// row 0 the current row and fills every cell with -32767.
void ReliefRasterCreate(TReliefRaster& raster, int32_t& copyFlag);
// The table and rows of 2-byte cells, through the raster size limit; false
// (text 4105) when refused.
bool AllocRasterRows(TReliefRaster& raster);
void FillRaster(TReliefRaster& raster, int16_t value);
// row = round((y - origin Y) / cell Y), held to 0..rows - 1; that row
// becomes the 16-bit current row.
void RasterRowAt(TReliefRaster& raster, int32_t& row, float y);
// While the pending error code is 0: the merge and, for a copy flag of 0 or
// more, the object copy, which a failed merge does not get. The raster is
// freed in every case. False when a merge was begun and taken back (a
// failed write, Esc): the relief is as it was.
bool ReliefRasterFinish(TReliefRaster& raster, int32_t copyFlag, uint8_t mode);
// Merges the raster into the current relief file row by row, in place; the
// header gets the range of the merged cells. Only the rows and columns that
// both have are paired. The original cells of the rows that change are kept
// in a journal (merge_journal.h, removed at the end unless a TMergeHold keeps
// it) before they are overwritten. Esc (asked every fourth row) puts the
// relief back as it was, header and all, and ends with the pending error
// code 1 and the result false; so does a write that fails (a full disk) or a
// journal that cannot be kept, with error text 8.
bool MergeIntoRelief(TReliefRaster& raster, uint8_t mode);
// Writes ROSICH.TMR (header, rows bottom first) unless the object-copy space
// limit forbids it.
void SaveObjectCopy(const TReliefRaster& raster);
void FreeRaster(TReliefRaster& raster);
// A 16-bit file of more than 256 bytes into a raster, rows in stored order
// (or, reversed, stored row j into memory row rows - 1 - j); a smaller
// file leaves the raster as it was. Rows a short file leaves unread are 0.
void LoadRasterFile(const std::string& name, TReliefRaster& raster);
// (LoadRasterBottomUp to some callers.)
void LoadRasterFileReversed(const std::string& name, TReliefRaster& raster);
// The raster written whole through a temporary file (rows reversed as for
// the load); false, with an older file of the name kept as it was, when it
// could not be written whole or the raster has no rows.
bool SaveRasterFile(const TReliefRaster& raster, const std::string& name, bool reversed);
// The object file of object n merged again with the mode, without a new
// copy; false for n <= 0, a missing file or a raster that could not be had.
bool MergeReliefObject(int32_t n, uint8_t mode);

// One cell of the merge: relief cell r with raster cell f (which mode 20 and
// above sets to 0 where it was empty). maxCount is the header's max as read
// before the merge, step its height step.
int16_t CombineCell(int16_t r, int16_t& f, uint8_t mode, int16_t maxCount, float step);
float CombineFloatCell(float r, float& f, uint8_t mode, float maxZ);

// --- Float family -------------------------------------------------------------------

// Clears the relief state word, reads the header of SRELAR0.TMR and makes
// float rows full of -9999.999.
void BeginFloatConstruction(TReliefRaster& raster);
// While the relief state word is 0: the merge and, when keepCopy is set,
// the float object copy, which a failed merge does not get. The rows are
// freed in every case. False when a merge was begun and taken back.
bool EndFloatConstruction(TReliefRaster& raster, bool keepCopy, uint8_t mode);
// The float twin of MergeIntoRelief on SRELAR0.TMR: the header gets the
// range of the merged cells in its min Z and max Z. The same journal keeps
// the original cells of the changed rows: Esc (asked every fourth row) puts
// the relief back as it was, header and all, with the relief state word 1
// and the result false; a write that fails does the same with error text 8
// and a file-error state word (false also for a relief that could not be
// opened or is too wide to merge).
bool MergeFloatIntoRelief(TReliefRaster& raster, uint8_t mode);
void SelectRasterRow(TReliefRaster& raster, float y);
void SaveFloatObjectCopy(const TReliefRaster& raster);
void LoadFloatRasterFile(const std::string& name, TReliefRaster& raster);
void LoadFloatRasterFileReversed(const std::string& name, TReliefRaster& raster);
bool AllocFloatRasterRows(TReliefRaster& raster);
void FillFloatRaster(TReliefRaster& raster, float value);
void FreeFloatRaster(TReliefRaster& raster);
// Scales the cells above 0 so that the highest becomes `height`.
void ScaleFloatRasterTo(TReliefRaster& raster, float height);

// --- The combine-mode menu ----------------------------------------------------------

// Option bits beside the first item number (options & 63).
inline constexpr int32_t kCombineInvert = 64;
inline constexpr int32_t kCombineScale = 128;
inline constexpr int32_t kCombineAndClear = 256;

// Fills the combine-mode entries from item options & 63 on: the six basic
// modes, the optional ones, the activity entry and, unless ownIcon is "NO",
// the command's own entry (text 1950 or 787). Returns the last item filled.
int32_t ReliefCombineModeMenu(TMenuRec& menu, int32_t options, uint8_t mode,
                              const std::string& ownIcon, bool withActivity,
                              int32_t ownTextChoice);
// Maps a chosen item back: true when it was one of the mode entries (mode
// set) or the activity entry (bit 7 toggled).
bool ApplyCombineModeChoice(int32_t options, bool withActivity, int32_t item, uint8_t& mode);

}  // namespace zarn
