// The milling diagnosis and the layer series, which the relief module
// reaches before their units arrive: each shows the "not available" note.
// Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1784
void ReliefMillingDiagnosisCommand();
// Code 1759
void ReliefLayerSeriesCommand();

}  // namespace zarn
