// The APT import: the tool motion of an APT cutter-location text (GOTO/,
// FROM/, FEDRAT/, SPINDL/, CUTTER/ and comments) appended to the target as
// one toolpath block: twelve header records, the moves and draws, op 9.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The reader's end state.
enum AptState : uint8_t {
  kAptReading = 0,
  kAptCannotOpen = 1,
  kAptWriteFailed = 2,
  kAptStopped = 3,  // Esc
};

struct TAptResult {
  uint8_t State = kAptReading;
  int32_t BadNumbers = 0;  // numbers that could not be read (taken as 0)
  int32_t ScreenLines = 0; // CUTTER/ and $$ lines shown
};

// The twelve header records of the block with the box, the smallest feed
// and the largest spindle speed.
std::array<TElementRec, 12> AptBlockHeader(float minX, float minY, float maxX, float maxY,
                                           float minFeed, float maxSpindle);

// Reads the file and appends the block to the target.
TAptResult AptImport(const std::string& aptFile, const std::string& target);

// Import code 3028: the file choice (".APT"), then AptImport.
void ImportAptProgram(const std::string& target);

}  // namespace zarn
