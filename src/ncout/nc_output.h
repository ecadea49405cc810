// How an NC line reaches the NC file: the line writer puts the block number
// that is due in front of the text and the dialect's line end behind it, and
// hands the line to the output buffer, which collects 5000-byte portions and
// writes them out. Also the pre-scan of the path file that fills the tool
// and extents fields before the first line, and the Escape test the writer
// polls.
//
// The program grows under a temporary name beside the target and replaces
// the target only when it was written completely; a failed write leaves an
// older file of that name as it was.
#pragma once

#include <string>
#include <string_view>

#include "ncout/nc_writer_state.h"

namespace zarn {

// Writes one NC line: one leading blank is dropped; an empty text writes
// nothing and uses no block number; otherwise block number + text + line
// end, cut to 255 characters.
void NcLineWrite(TNcWriterState& nc, std::string_view text);
// NcLineWrite of the parts joined, without joining them first.
void NcLineWriteParts(TNcWriterState& nc, const std::string_view* parts, size_t count);
// Appends the text unchanged (at most 255 characters); flushes first when
// the buffer would reach 5000 bytes.
void NcOutputAppend(TNcWriterState& nc, const std::string& text);
// Writes and empties the buffer; sets NcWriteFailed on a short write.
void NcOutputFlush(TNcWriterState& nc);
// The block-number prefix due for the next line (maybe empty); advances
// the numbering.
std::string NcBlockNumber(TNcWriterState& nc);
// The block counter as four digits with leading zeros; adds 1 to it.
std::string BlockNumber4Digits(TNcWriterState& nc);
// The line end of the running dialect.
std::string NcLineEnd(const TNcWriterState& nc);

// True unless a coordinate the record puts into the program (X, Y, a 3D Z,
// a header's depth or clearance) is not finite or beyond kNcLargestCoordinate.
bool CoordinatesWritable(const TElementRec& r);
// Fills the tool list, the extents, the first move and the first tool's
// fields from the path file NcPathFileName, and NcBadRecord with the first
// record whose coordinates are not writable. A file that cannot be read
// gives an empty scan.
void ScanPathFile(TNcWriterState& nc);

// True when the user pressed Escape and confirmed the question (text 29).
// A waiting key other than Escape is read and dropped.
bool CheckUserAbort(TNcWriterState& nc);

// Opens the program for writing: a temporary file beside NcOutputFileName.
// False (pending code set) when it cannot be created.
bool NcOutputOpen(TNcWriterState& nc);
// Ends the output. With `complete` and no failed write the rest of the
// buffer is written and the program replaces NcOutputFileName; true then.
// Otherwise the temporary file is deleted, an older program of that name
// stays as it was, and the result is false.
bool NcOutputClose(TNcWriterState& nc, bool complete);

}  // namespace zarn
