// The layer-content report and the tool list of a machining file, both
// written as the text file "LAYERINH.TXT" in the working folder and opened
// in the text-list viewer, with the measuring of toolpath lengths and times
// they are built from.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The report's file name in the working folder.
inline constexpr const char* kLayerReportName = "LAYERINH.TXT";

// Lengths in mm and times in seconds of one record range of a toolpath.
struct TToolpathMeasure {
  float RapidTime = 0, MachiningTime = 0, RapidLength = 0, MachiningLength = 0;
};

// Command 8917: the current layer's extents, counts, tool and the machining
// lengths and times (per tool block for a toolpath layer).
void WriteLayerContentReport();
// Every tool of the machining file's toolpath headers with its values.
void WriteToolListReport(const std::string& fileName);
// Measures records first .. end - 1 of the file: feeds in m/min (held
// between 0.1 and 10000 mm/s), the plunge depth held between 0 and 999.999;
// rapids at a fixed 100 mm/s. The machining length includes the plunges.
TToolpathMeasure MeasureToolpath(const std::string& fileName, int32_t first, int32_t end,
                                 float plungeDepth, float feedXY, float plungeFeed);
// "hh:mm:ss", each part at least two digits; a negative or non-finite
// value gives "00:00:00".
std::string FormatDuration(float seconds);
// The runs of move-to records that are directly followed by a draw (op 10
// or 12); 0 when the file cannot be read.
int32_t CountContours(const std::string& fileName);

}  // namespace zarn
