// The output order of contour groups for picture engraving and sign
// layouts: a sweep over the work area picks leading contours, each written
// after the contours not yet written that lie inside it and followed by a
// separator record; the consumers read the ordered file group by group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Most records LoadNextContourGroup reads in one call.
inline constexpr int32_t kGroupBufferRecords = 200000;

// Writes the contours of the source into the target (created anew) as
// groups. colour > 0 draws every record written. Contours whose nesting
// mark equals the deferred mark's low byte never lead a group; a deferred
// mark other than 0 also writes the contours left over at the end, without
// separators (0 defers nothing). mode 0 sweeps rows, 1 columns, 2 one cell.
// The pending error code holds the contour index status; above 1 no target
// is written.
void OrderContoursForOutput(const std::string& source, const std::string& target, int16_t colour,
                            int16_t deferredMark, uint8_t mode);

// Copies the next group from the record position on into the target
// (created anew), without its separator; position moves past what was read.
// lastGroup stays set when the file ends without a separator. True when a
// drawing record or a separator was met.
bool CopyNextContourGroup(const std::string& orderedFile, const std::string& target,
                          int32_t& position, bool& lastGroup);

// The same into the buffer (at most kGroupBufferRecords records; a longer
// group comes as its first part with lastGroup set).
bool LoadNextContourGroup(const std::string& orderedFile, std::vector<TElementRec>& buffer,
                          int32_t& count, bool& lastGroup, int32_t& position);

}  // namespace zarn
