// The DIN/ISO program import: rapid moves, straight feeds and circular arcs
// of a G-code program (address letters with numbers, one block a line) as
// element records, flat (2D) or with depths and tool blocks (3D).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Caller flags of DinIsoImport.
inline constexpr uint8_t kDinIsoAppend = 1;        // append to the target, else replace it
inline constexpr uint8_t kDinIsoNoDialog = 2;      // options 5: automatic centres, 3D, mm
inline constexpr uint8_t kDinIsoNoDepthOffer = 16;

// The options byte (settings section 0, byte 31).
inline constexpr uint8_t kDinIsoCentreMask = 3;  // 1 automatic, 2 relative, 3 and 0 absolute
inline constexpr uint8_t kDinIso3D = 4;
inline constexpr uint8_t kDinIsoKeepBlocks = 8;
inline constexpr uint8_t kDinIsoInch = 16;
inline constexpr uint16_t kDinIsoOptionsOffset = 31;

// The reader's end state.
enum DinIsoError : uint8_t {
  kDinIsoRunning = 0,
  kDinIsoBadNumber = 1,   // a number could not be read
  kDinIsoWriteFailed = 2, // the records could not be written
  kDinIsoStoppedAtK = 3,  // the user stopped at the K question
  kDinIsoCannotOpen = 4,  // the program could not be opened (nothing done)
};

// What one reading found beside its records.
struct TDinIsoResult {
  uint8_t Error = kDinIsoRunning;
  bool Drawn = false;
  int32_t RelativeArcs = 0;
  int32_t AbsoluteArcs = 0;
  int32_t LinesNotRead = 0;  // lines with parameters, expressions or o-words
  float LargestZ = 0;        // of the linear moves, in mm
  int32_t ErrorLine = 0;     // with kDinIsoBadNumber: the line (from 1) and
  std::string ErrorWord;     // the word whose number could not be read
};

// Reads the program into records, without the dialogs and files of the
// import (the K question is asked). The options byte as above.
TDinIsoResult ReadDinIsoProgram(const std::string& ncFile, uint8_t options,
                                std::vector<TElementRec>& records);

// The 2D tidy-up: runs of moves collapse into the last one and the zero-
// length first draw after a move is dropped.
std::vector<TElementRec> TidyFlatMoves(const std::vector<TElementRec>& in);

// The options dialog (text 676); true unless cancelled. The byte is kept
// in settings section 0.
bool DinIsoImportOptions();

// Reads the program into the target (caller flags above).
TDinIsoResult DinIsoImport(const std::string& ncFile, const std::string& target,
                           uint8_t callerFlags);

// Import code 3027: the file choice, then DinIsoImport(file, target, 1).
void ImportDinIsoProgram(const std::string& target);

}  // namespace zarn
