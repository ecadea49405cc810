// The tool table: settings section 15, 200 tool records read and written
// whole on every access, so no stale copy outlives a change.
#pragma once
#include <cstdint>

#include "foundation/record_defaults.h"

namespace zarn {

// Number of tools in the table (settings section 15).
constexpr int16_t kToolCount = 200;

// Tools that belong to the drawing layers; a reset covers only these.
constexpr int16_t kLayerTools = 50;

// Resets tools 0 to 49 to their default records, each in its layer's colour.
void ResetToolTable();

// Copies tool n (0-199) of the table; a number out of range gives the
// default record so a caller never reads past the table.
void GetToolRec(TToolRec& tool, int16_t n);

// Writes the record as tool n; a number out of range changes nothing.
void SetToolRec(const TToolRec& tool, int16_t n);

}  // namespace zarn
