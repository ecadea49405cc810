// The gradation curve: one value from -0.5 to 0.5 bends the relation between
// a picture's darkness and what is cut, as a tone curve does. Positive
// values steepen the middle tones, negative ones flatten them; 0 is the
// identity. The curve is a cubic Bezier from (0, 0) to (1, 1), kept as a
// table of 10000 heights over X from 0 to 1.
#pragma once

#include <string>

#include "relief/model/profiles/profile_curves.h"

namespace zarn {

// Below this size of the gradation nothing is bent.
inline constexpr float kLeastGradation = 0.02f;

void BuildGradationTable(TProfileTableRec& table, float gradation);
// A depth z of 0..fullDepth through the table (above fullDepth counts as
// fullDepth, below 0 as 0). A full depth of 0 returns z unchanged.
float MapDepthThroughGradation(const TProfileTableRec& table, float z, float fullDepth);
// Every op-12 depth of the element file through the curve, in place; the
// file is left alone when |gradation| < 0.02 or the full depth is 0.
void ApplyGradationToFile(const std::string& fileName, float gradation, float fullDepth);

}  // namespace zarn
