// Element files read whole into, and written whole from, a vector of
// records: the form the geometry filters work in.
#pragma once

#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The file's records; empty for a missing, unreadable or empty file.
std::vector<TElementRec> LoadRecordList(const std::string& name);
// Creates or truncates the file and writes the records.
void SaveRecordList(const std::string& name, const std::vector<TElementRec>& records);
// Replaces the file by the records in one step: they are written to a
// temporary file beside it, which is renamed over the file only when it is
// complete. On failure the file keeps its old content, the temporary file is
// removed, the pending error code becomes 1011 and the result is false.
bool ReplaceRecordList(const std::string& name, const std::vector<TElementRec>& records);
// The number of whole records of the file; 0 for a missing one, without a
// message.
int32_t RecordCountQuiet(const std::string& name);
// Writes the records behind the end of the file (created when missing).
// All or nothing: a write that comes up short cuts the file back to its old
// length, and the result is false.
[[nodiscard]] bool AppendRecordList(const std::string& name,
                                    const std::vector<TElementRec>& records);

}  // namespace zarn
