// The relief tool-correction command: the current relief replaced by the
// surface on which the tip of a chosen milling tool moves when the tool
// touches the relief. A dialog chooses the tool, the correction kind and
// whether the relief is corrected at its own resolution; the relief before
// the command stays in RELAR0.BAK and comes back when the correction fails.
#pragma once

#include <cstdint>

#include "foundation/record_defaults.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

// Settings section 25 (the relief milling passes): the tool number of the
// first pass at bytes 0-1 (negative: unset, shown as 0), the correction kind
// at byte 2, the full-resolution answer ('J' or 'N') at byte 11.
inline constexpr int16_t kReliefPassSection = 25;
inline constexpr uint16_t kReliefPassBytes = 87;
inline constexpr size_t kPassKindByte = 2;
inline constexpr size_t kPassAnswerByte = 11;

inline constexpr uint8_t kCorrectionCancelled = 3;
inline constexpr uint8_t kCorrectionAccepted = 8;

// Command 1756 of the relief module.
void ReliefToolCorrectionCommand();

// The dialog beside the relief information window. exitCode 3: cancelled
// (also when the tool lacks a value the correction needs); otherwise section
// 25 holds the chosen values. header receives the current relief's header.
void ToolCorrectionDialog(int16_t& kind, char& answer, TReliefHeader& header, TToolRec& tool,
                          uint8_t& exitCode);

}  // namespace zarn
