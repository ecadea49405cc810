// Keeping one tool block of a toolpath file: the user picks one of the
// file's tools and the file is cut back to that tool's block.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Shows the tools of the file's headers and keeps only the chosen tool's
// block (from its op-1 record through its op 9). A file without tool
// headers gives error text 42; a cancelled choice leaves the file as it is.
void KeepOneToolBlock(const std::string& fileName);

// The rewrite behind it: the records from four before the op-150 record at
// toolRecord through the first op 9 (or the end of the file). The file is
// replaced only when the new one is complete; false otherwise.
bool KeepToolBlockFrom(const std::string& fileName, int32_t toolRecord);

}  // namespace zarn
