// The contour-correction settings (settings section 7): the corner angles and
// side of the offset engine, the point-reduction factor and the switches and
// choices the toolpath generators read. One dialog edits them, keeping two
// rules between the switches, and two session-log lines record them.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

// Settings section and size of the contour-correction settings.
constexpr int16_t kCorrectionSection = 7;
constexpr uint16_t kCorrectionSectionSize = 107;

// Session-log numbers of the two settings lines.
constexpr uint16_t kCorrectionLogLine1 = 9803;
constexpr uint16_t kCorrectionLogLine2 = 9804;

// Edits section 7 in a field dialog. `options` is OR-ed into the field count
// (128: a click outside the dialog ends it); `mode` is the dialog placement.
// Unless cancelled, the section is written back and logged.
void EditCorrectionSettings(uint8_t options, int16_t mode);

// Reads section 7 and appends log lines 9803 and 9804.
void LogCorrectionSettings();

// The texts of the two log lines for the given settings, each at most 80
// characters.
std::string CorrectionLogLine1(const TCorrectionSettingsRec& settings);
std::string CorrectionLogLine2(const TCorrectionSettingsRec& settings);

}  // namespace zarn
