// Relief files: the header read and written through element-file handles
// (checked, with the loud repair) or through the quiet file layer (with the
// silent repair), whether a relief is there, and the whole-file helpers that
// the relief commands share: filled rows, the range scan, the fitting of a
// range into 0..32767 and the check of the current relief at start.
//
// A relief file stores its top row first: stored row r lies at
// Y = origin Y + (rows - 1 - r) x cell Y. A 16-bit file can reach
// 128 + 2 x 65535 x 65534 bytes, so unit positions are 64-bit throughout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/checked_files.h"
#include "relief/model/files/relief_header.h"

namespace zarn {


// True when the file is larger than its header (0 for a missing file).
bool ReliefFileHasData(const std::string& name);
// True when the file holds exactly what its header says: a header of at
// least one row and column, then rows x columns cells of 2 bytes (4 in a
// float relief). A file written short (a full disk) is not complete.
bool ReliefFileComplete(const std::string& name);
bool CurrentReliefHasData();
// CurrentReliefHasData, or warning text 3178 and false.
bool ReliefPresent();
// Renames the current relief to its backup name (an existing backup is
// replaced; failure: pending code 1006 and a log line). Not the same as the
// backup of the relief commands or the rename to .BAK of the command
// support: each of the three fails in its own way.
void MoveReliefToBackup();

// Loud paths. A missing file reads as the all-zero header without repair;
// a short file gives the bytes read, the rest 0, repaired. Writing leaves a
// missing file alone.
void ReadReliefFileHeader(const std::string& name, TReliefHeader& header);
void WriteReliefFileHeader(const std::string& name, const TReliefHeader& header);
void ReadCurrentReliefHeader(TReliefHeader& header);

// Quiet paths, on files of 4-byte records. A missing file sets the relief
// state word and reads as the quietly repaired zero header.
void ReadOpenReliefHeader(TFileVar& f, TReliefHeader& header);
void WriteOpenReliefHeader(TFileVar& f, const TReliefHeader& header);
void ReadReliefHeader(const std::string& name, TReliefHeader& header);
void WriteReliefHeader(const std::string& name, const TReliefHeader& header);

void ReliefFileExtent(const std::string& name, TElementRec (&box)[2]);
void CurrentReliefFrame(TElementRec (&box)[2], bool withZOffset);
void ReliefFileFrame(const std::string& name, TElementRec (&box)[2], bool withZOffset);

// Stored row `row` of a 16-bit relief file open under an element-file
// handle of 2-byte units, read into or written from the 2-byte unit buffer
// (HeightBuffer, at least `columns` units); count is the number of units
// moved. Positions are 64-bit, so every row of the largest file is reached.
void ReadReliefFileRow(int16_t handle, int64_t row, uint16_t columns, uint16_t& count);
void WriteReliefFileRow(int16_t handle, int64_t row, uint16_t columns, uint16_t& count);

// Writes rows x columns cells of one value behind the header already
// written, through the 2-byte unit buffer (made large enough here); a
// progress bar runs over more than 10000 rows. Stops at the first row that
// is not written whole and gives false.
bool WriteFilledRows(const TReliefHeader& header, int16_t handle, int16_t value);
// A new relief of the header with every cell the value, written under
// `name` through a temporary file; `more`, when given, then writes into the
// open file (its element-file handle) and says whether all of that went
// out. Whatever stands under the name (also the current relief) stays until
// the new relief is complete; no backup is made. True when the new relief
// is in place.
bool WriteFilledRelief(const std::string& name, const TReliefHeader& header, int16_t value,
                       const std::function<bool(int16_t handle)>& more = nullptr);

// Rescans min and max over every cell of a relief file of more than 256
// bytes and writes them into its header.
void UpdateReliefMinMax(const std::string& name);
// The same over the set cells only, the empty ones left out; a file
// without a set cell keeps its header.
void UpdateReliefSetCellRange(const std::string& name);
// Coarsens the step of a relief (callers elsewhere name it FitReliefRange) whose counts span more than 32767 so that
// they fit into 0..32767 (Z offset moved so that no height changes), and
// restores min Z and max Z from the counts after the quiet repair's
// -1000..1000. The span is the header's range; empty cells stay empty.
void FitReliefHeightRange(const std::string& name);
// Whether a header can describe a relief: origin within +-10000, Z offset
// within +-1000, cells and step above 0, the frame at most 10000 mm wide and
// long and 1000 mm high.
bool ReliefHeaderPlausible(const TReliefHeader& h);
// The module's entry check of the current relief. A header that cannot
// describe a relief (log line 9944): the file is renamed aside (the stem
// with ".K01" .. ".K99"), which is said, and the module starts without a
// relief. A relief whose file length differs from its header is told and
// stays the current relief.
void CheckCurrentReliefFile();
// Whether the current relief holds bytes but not what its header says.
bool CurrentReliefDamaged();
// The error of a command that cannot read the current relief: the damaged
// file's text when it is damaged, else text 28.
void ShowCurrentReliefUnreadable();


}  // namespace zarn
