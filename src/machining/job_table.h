// The table of the toolpath blocks of a layer file, in the order in which
// they are machined: each block's tool (from its header records), its
// path length, and where it starts (op 1) and ends (op 9) in the file. The
// job list edits the file through it: a block is copied out, replaced,
// deleted, or all blocks are written again in a new order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr int16_t kJobTableSize = 200;
// Blocks listed at most; later blocks go over the fields of the last entry.
inline constexpr int16_t kMaxJobBlocks = 199;

#pragma pack(push, 1)
struct TJobEntryRec {
  TToolRec Tool;   // PathUsed holds the block's path length
  int32_t Start;   // record index of the block's op-1 record
  int32_t End;     // record index of its op-9 record
  int16_t Spare;   // 0; moves with its entry
};
#pragma pack(pop)
static_assert(sizeof(TJobEntryRec) == 150);
using TJobTable = std::array<TJobEntryRec, kJobTableSize>;
static_assert(sizeof(TJobTable) == 30000);

// Reads the blocks of the file into the table (every entry first reset to
// the layer colour of its index) and draws the paths while reading when
// asked. count: the listed blocks (at most 199). The result is the number of
// blocks the file holds, which may be more.
int32_t ReadJobTable(const std::string& file, TJobTable& table, int16_t& count, bool draw = true);

// Draws one block in the colour (-1: its tool's colour).
void DrawJobBlock(const std::string& file, const TJobEntryRec& entry, int16_t colour);
// The start mark of a contour: for a changer station above 1000 a cross
// and the bits 0-8 of (station - 1000) as nine small squares, else marker 13.
void DrawJobStartMark(float x, float y, uint16_t station, int16_t colour);

// Writes the records from the entry's start through the first op 9 after
// it into a newly written target. False when nothing could be copied.
bool CopyJobBlock(const std::string& file, const std::string& target, const TJobEntryRec& entry);
// Replaces the entry's records by the replacement file's records (nothing
// for an empty name), through the file's ".BAK" copy renamed over it once
// complete. False (file unchanged) on a short read or write.
bool ReplaceJobBlock(const std::string& file, const std::string& replacement,
                     const TJobEntryRec& entry);

// Moves the entry at `from` to position `to` (both 0-based); the others
// close up.
void MoveJobEntry(TJobTable& table, int16_t count, int16_t from, int16_t to);
// Writes the blocks of the file again in the order of the table (records
// outside blocks are not carried over), checked by reading the result
// back: with the same block count it replaces the file and the table takes
// the new positions; otherwise text 58 and the file stays. False then.
bool ApplyJobOrder(const std::string& file, TJobTable& table, int16_t count);

}  // namespace zarn
