// The records a start reads to settle what a killed session left behind,
// and the one rule for the file names they may hold. A record is a file
// anyone can write into the program folder; a start that took its names as
// they stand would truncate, delete or rename whatever file a crafted or
// damaged record names. Every reader of a recorded name passes it here.
#pragma once

#include <string>

namespace zarn {

// What files were held aside, and how each goes back.
inline constexpr const char* kHeldAsideRecordName = "VekHold.LST";
// The selection's user mark, and the copy of the user's selection it keeps.
inline constexpr const char* kSelectionMarkFileName = "VekAR1M.TMP";
inline constexpr const char* kSelectionKeptFileName = "VekAR1K.TMP";
// The phase of a selection a module parked in the intermediate.
inline constexpr const char* kParkMarkFileName = "VekArZwM.TMP";
// The groups of work files the exit's clearing empties.
inline constexpr const char* kClearingMarkName = "VekClear.MRK";
// The relief merge's journal; the journals kept aside for the user share
// its stem (RELJOUR.B00 ...).
inline constexpr const char* kMergeJournalFileName = "RELJOUR.TMP";

// A name a record read back may name: a plain name of the program folder
// (no folder part, no `..`, printable, at most 64 bytes; empty is allowed
// and means no file), and neither a drawing file (.SLD, any case), the
// settings file or its copies, nor one of the records above.
bool SafeRecordedName(const std::string& name);

}  // namespace zarn
