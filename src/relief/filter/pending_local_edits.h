// The local relief edits and crest lines that the relief module reaches
// before their units arrive: each shows the "not available" note. Delete
// this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1718
void RampReliefRectangle();
// Code 1783
void CloseReliefRectangle();
// Code 1778
void ExtractCrestLinesCommand();

}  // namespace zarn
