// The scanner mode's trace commands: the trace dialog, the parameter dialog
// of the smoothing tracer and the trace run, which chains a tracer with the
// contour clean-up of the geometry kernel and appends the contours to the
// current layer.
#pragma once

#include <cstdint>

namespace zarn {

// The smoothing tracer's level tables (level 1 to 10).
float SmoothLimitFactorOfLevel(int32_t level);
float CornerFactorOfLevel(int32_t level);
float ReductionDivisorOfLevel(int32_t level);

// 10 (command 8002) or 11 (command 8003); without a scan warning text 42.
// When accepted, CommandCode becomes 9998 so the mode ends and the
// contours are seen in the drawing.
void TraceCommand(int16_t run);
bool TraceDialog();
bool SmoothTraceDialog(int32_t& strength, float& limitFactor, float& cornerFactor,
                       float& reductionDivisor);
// 10, 11 or 13.
void RunTrace(int16_t run);

}  // namespace zarn
