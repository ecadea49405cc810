// Reduction for milling: a coarser copy of a relief whose cells are no finer
// than the tool can use. Each cell of the copy is the highest of the block
// of source cells it covers, so a path on the copy never cuts into the
// relief. A reduction stopped by Escape, or by a source shorter than its
// header, leaves no target at all.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/files/relief_header.h"

namespace zarn {

inline constexpr int32_t kMostReductionFactor = 50;

// Factors from the tool size (about 600 cells or more kept per side); a
// tool size of 0 or less, or factors of 1, copy the source byte for byte.
// A failed write leaves no target and the relief state 1011.
void ReduceReliefForTool(const std::string& sourceName, const std::string& targetName,
                         float toolSize);
// The current relief into RELAR1.TMR.
void ReduceCurrentReliefForTool(float toolSize);

// 16-bit and float relief files through the quiet layer; nothing happens
// while the relief state is set on entry. Outcome in the relief state: 1
// Escape (no target), 1011 a short source or a failed write (no target),
// 1080 no row buffers, the file layer's codes.
void ReliefReduce(const std::string& sourceName, const std::string& targetName, int32_t rx,
                  int32_t ry);
void ReliefReduceFloat(const std::string& sourceName, const std::string& targetName, int32_t rx,
                       int32_t ry);
// The 16-bit reduction through the checked wrappers, with the progress bar
// over 500 rows and error text 8 on any failure; Escape leaves the pending
// error code 1 and no target.
void ReliefReduceChecked(int32_t rx, int32_t ry, const std::string& sourceName,
                         const std::string& targetName);
// The header of RELAR1.TMR, repaired with its message where due.
void ReadReducedReliefHeader(TReliefHeader& header);

// Decimal text right-aligned in width characters, cut to 10 characters.
void IntToStrWidth(int32_t value, int32_t width, std::string& text);

}  // namespace zarn
