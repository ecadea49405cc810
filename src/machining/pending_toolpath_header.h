// Least form of the toolpath header block writer: a block's twelve header
// records are written at the end of an open element file, and completed
// with the box, the record count and the closing op 9 once the path is
// behind them.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// The 13 records of a toolpath header (closing op 9 included) from the
// tool: the path number in op 7 Z, the machining kind in op 155 X.
void BuildElementFileHeader(uint16_t pathNumber, const TToolRec& tool, TElementFileHeader& header,
                            float kind);

// Builds the header of the tool (path number in op 7 Z, kind in op 155 X)
// and writes its first 12 records at the handle's current position, which
// becomes start and end.
void WriteElementFileHeader(uint16_t pathNumber, int16_t handle, const TToolRec& tool, float kind,
                            TElementFileHeader& header, int32_t& start, int32_t& end);

// Writes the box and the count end - start + 1 into records 1 to 4 at start
// and the closing op 9 at end.
void PatchElementFileHeader(int16_t handle, const TBoxRec& box, TElementFileHeader& header,
                            int32_t start, int32_t end);

}  // namespace zarn
