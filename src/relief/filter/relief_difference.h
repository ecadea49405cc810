// The current relief combined cell by cell with the background relief
// Hintergr.TMH (code 1780), or the background made from the current relief
// shifted by two cells: with that shifted copy "RelArb0 - RelHgr" gives the
// relief's height difference over the diagonal shift.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Code 1780.
void ReliefDifferenceCommand();
// Mode 0 h - b, 1 h + b, 2 2h - b in mm, written back into the current
// relief as counts of its own step and Z offset (held to -32766..32767). A
// cell empty in either relief stays empty. Nothing happens for a background
// of another grid or origin.
void CombineWithBackground(const std::string& backgroundName, uint8_t mode);
// Row k of the destination is source row k + rowShift moved right by
// columnShift cells; the cells moved in and the last rowShift rows are 0.
void ShiftReliefIntoBackground(const std::string& sourceName, const std::string& destinationName,
                               int32_t columnShift, int32_t rowShift);

}  // namespace zarn
