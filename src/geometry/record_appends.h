// Appends whose failure the user is told of, and the cut back of a file to
// the records it had before a block was begun.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// AppendRecordList (all or nothing) that tells the user (text 8) when the
// records could not be written whole.
[[nodiscard]] bool AppendRecordListShown(const std::string& name,
                                         const std::vector<TElementRec>& records);
// Cuts the file back to its first `records` records; a shorter file stays.
void CutRecordListTo(const std::string& name, int32_t records);

}  // namespace zarn
