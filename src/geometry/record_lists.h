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
// Writes the records behind the end of the file (created when missing).
void AppendRecordList(const std::string& name, const std::vector<TElementRec>& records);

}  // namespace zarn
