// Resuming a toolpath file from a chosen position: the index of its
// contours and tool blocks, the interaction that moves a position marker
// through the path, and the rewrite that cuts the file back to the block
// header, a move to the position and the rest of the path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// The index's capacities; a larger file is refused.
inline constexpr int32_t kPathIndexContours = 99999;
inline constexpr int32_t kPathIndexBlocks = 200;

struct TPathStretch {
  int32_t Start = 0;  // contour: its first move; block: its op-1 record
  int32_t End = 0;    // contour: its last draw record; block: its op-9 record
  float Length = 0;   // XY length of the draws
};

struct TPathIndex {
  int32_t ContourCount = 0;
  int32_t ToolCount = 0;  // op-157 records
  int32_t RecordCount = 0;
  float TotalLength = 0;
  int32_t BlockCount = 0;  // op-9 records
  std::vector<TPathStretch> Contours;
  std::vector<TPathStretch> Blocks;
};

// Fills the index from the file. False when the file holds more contours or
// tool blocks than the index has room for (the index is then incomplete).
bool BuildPathIndex(const std::string& fileName, TPathIndex& index);

// Runs the whole interaction on the file; it is rewritten only when the
// user confirms a position.
void ResumeFromPosition(const std::string& fileName);

// Rewrites the file as the 12 header records from blockStart, a move to the
// position record (an op-12 record follows its move unchanged) and every
// record after it, with the block's record count corrected at its op 9.
// The file is replaced only when the new one is complete; false (file
// unchanged, pending error code set) otherwise.
bool WriteFileFromPosition(const std::string& fileName, int32_t blockStart, int32_t position);

}  // namespace zarn
