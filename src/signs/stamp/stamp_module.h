// The stamp module (command 9929): the artwork of one drawing layer, its
// sign texts rendered as vectors, is copied into the stamp drawing and
// machined into the toolpath layers by the strategy table, a special
// cutter or flanks along a profile curve.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr int16_t kStampModuleMode = 3;
inline constexpr int16_t kStampViewMenuMode = 99;
inline constexpr int16_t kLeaveStampCode = 9900;

// The counts of the statistics window.
struct TStampStatistics {
  int32_t Points = 0;  // ops 10, 11 and 12
  int32_t Closed = 0;
  int32_t Open = 0;
};
// A contour runs from a move to the next move and counts once it holds a
// draw; it is closed when its last point lies within 0.001 of its first.
TStampStatistics CountStampContours(const std::vector<TElementRec>& records);

void StampModuleLoop(int16_t menuPage);
void ShowStamp(TBoxRec& stampBox);
// The statistics of the current layer; the open count with "!" and the
// attention signal when there are open contours.
void ShowStampStatistics();
void StampViewMenu();
// One command of the module's table.
void RunStampCommand(int16_t code, TBoxRec& stampBox);

}  // namespace zarn
