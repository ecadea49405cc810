// Sorting the blocks of a path file by a value of their tools: by changer
// station, name, a dimension, a feed, or simply in reverse. The blocks are
// written in the new order into the file's .BAK, which then takes the place
// of the path file; records before the first header belong to no block and
// are not carried over.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The sort keys, as the menu numbers its items.
enum BlockSortKey : int16_t {
  kSortStationUp = 1,
  kSortStationDown = 2,
  kSortName = 3,
  kSortShaftRadius = 4,
  kSortTipRadius = 5,
  kSortBallRadius = 6,
  kSortFlankAngle = 7,
  kSortClearance = 8,
  kSortDepth = 9,
  kSortFeedXY = 10,
  kSortPlungeFeed = 11,
  kSortSpindleSpeed = 12,
  kSortToolLife = 13,
  kSortReverse = 14,
};

// Asks for the key and sorts the file with it.
void SortPathFileByTool(const std::string& fileName);
// The key menu at the pointer; the chosen item, 0 or less without a choice.
void ChooseBlockSortKey(int16_t& key);
// Sorts the blocks of the path file by the key. Blocks with equal keys come
// out in reverse file order. Fewer than two blocks: a warning (2625, 2626)
// and the file stays. Blocks of one station with different tool shapes
// give one warning per station. The file is replaced only when every block
// was written; otherwise it stays as it was and the .BAK is removed.
void SortPathBlocks(const std::string& fileName, int16_t key);

}  // namespace zarn
