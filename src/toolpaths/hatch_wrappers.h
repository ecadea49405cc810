// Services around the hatch engine: hatching a point file group by group
// (each outer contour with what lies inside it, swept from the upper left),
// hatching an element file in place, the whole-file conversions between
// point and element records, and turning a closed contour to start at its
// highest point.
#pragma once

#include <cstdint>
#include <string>

#include "toolpaths/hatch_engine.h"

namespace zarn {

inline constexpr const char* kIslandGroupFile = "VekZ2R2.Z2R";
inline constexpr const char* kIslandLinesFile = "VekZ2R3.Z2R";
inline constexpr const char* kIslandContoursFile = "VekZ2R4.Z2R";
inline constexpr const char* kElementHatchPoints = "VekZ2R0.Z2R";
inline constexpr const char* kElementHatchLines = "VekZ2R1.Z2R";
inline constexpr const char* kElementHatchScratch = "VekAR12.TMP";

// Flags of HatchByIsland.
inline constexpr uint32_t kIslandAppendContours = 1;
inline constexpr uint32_t kIslandAlongLongerSide = 2;
// At most this many contours are indexed; more fall back to one hatch.
inline constexpr int32_t kIslandContoursMax = 45001;

// Hatches the point file group by group into the line file (emptied
// first). Parameters, colour and code pass to every engine call unchanged.
// A point file of three records or fewer leaves the line file empty, code 0
// and relief state 1011; a failing group stops the run with its code.
void HatchByIsland(const std::string& pointFile, const std::string& lineFile, int16_t colour,
                   THatchParamRec& params, uint32_t flags, uint8_t& code);

// Replaces the element file by its linked hatch lines (step, ends kept
// step / 2 from the contours) followed by its former records. A failing
// hatch leaves the file as it was; the hatch code is returned so callers
// can report it.
uint8_t HatchElementFile(const std::string& elementFile, int16_t colour, float step);

// Whole-file conversions: point to element sets Z 0, element to point
// drops Z; the target is appended to or created.
void PointFileToElementFile(const std::string& pointFile, const std::string& elementFile,
                            bool append);
void ElementFileToPointFile(const std::string& elementFile, const std::string& pointFile,
                            bool append);

// Makes the closed contour of the element file start (with op 11) and end
// at its highest point (greatest Y, then greatest X).
void RotateContourStart(const std::string& elementFile);

}  // namespace zarn
