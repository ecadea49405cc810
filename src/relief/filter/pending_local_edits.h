// The local relief edits and crest lines that the relief module reaches
// before their units arrive: each shows the "not available" note. Beside
// them the projection of a path onto a relief held in memory, with the
// least behaviour the milling diagnosis needs. Delete this file when they
// are built.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Code 1718
void RampReliefRectangle();
// Code 1783
void CloseReliefRectangle();
// Code 1778
void ExtractCrestLinesCommand();

struct TReliefRaster;
// The op-10 lines of the input, starting a contour at each op 11 (other
// records are left out), sampled at the smaller cell size (at least tool
// size / 8) and written as op 11 / op 12 records whose Z is the relief's
// depth at the point less the Z lift (a Z lift below 0 counts as 0); the
// depth is measured down from the highest cell, or with the Z setting on
// from the Z offset. The raster is a relief held in memory (top row
// first); reliefName names its file. Abort code 4 after Esc.
void ProjectPathOntoReliefRaster(const std::string& input, const std::string& output,
                                 const std::string& reliefName, TReliefRaster& raster,
                                 float zLift, float toolSize, int32_t& abortCode,
                                 float& highestDepth);

}  // namespace zarn
