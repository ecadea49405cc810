// The milling diagnosis: at any point of the current relief the user looks
// at what a tool would leave of it. A marker follows the pointer over the
// relief view; at each click the section under it is shown in four panels
// of a window over the side area: the section, its tool-shape offset (the
// surface of the tool's reference point), the surface the tool cuts (the
// ideal one, or that of line paths at the step-over) and the remaining
// material, each with its height range.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Settings section 25, the first pass record: the tool (bytes 0-1) and the
// step-over in percent (bytes 5-6) are edited here.
inline constexpr int16_t kDiagnosisSection = 25;

// The path step s = (tip radius + ball radius) x step-over / 100. A step
// above 20 cells (Y) becomes 20 cells and the step-over follows it; a step
// of 0.001 or less makes the step-over 0 (the ideal cut surface).
float DiagnosisPathStep(const TReliefHeader& header, const TToolRec& tool, float& stepOver);

// The dialog: tool number (0-199) and step-over; exit code 3 when
// cancelled, 1 when accepted (section 25 then written).
void MillingDiagnosisDialog(int16_t& toolNumber, float& stepOver, uint8_t& exitCode);

// The four rasters of one section, each in file order (top row first)
// with the section's header: the cells, their tool-shape offset, the cut
// surface and the remainder; the header's min and max are the cells' own
// (for the cut surface and the remainder lowered so that their range is at
// least the section's).
struct TDiagnosisRasters {
  TReliefRaster Section, Offset, Cut, Remainder;
  bool OffsetDone = false;
};
// The section of 2K x 2L cells whose upper left cell is (column - K,
// row - L) of the relief file (rows from the top), held inside the relief.
bool ReadDiagnosisSection(const std::string& reliefName, int32_t column, int32_t row,
                          int32_t halfColumns, int32_t halfRows, TReliefRaster& section);
// Offset, cut surface and remainder of a section read before.
void DiagnoseSection(TDiagnosisRasters& d, const TToolRec& tool, float step);
// The height range: (max - min over every cell) x height step.
float DiagnosisHeightRange(const TReliefRaster& raster);

// Draws a panel: shaded (light from (-5000, 5000, 10000)) or plain, with
// the height range in mm at its lower right.
void ShowDiagnosisPanel(const TReliefRaster& raster, int16_t x1, int16_t y1, int16_t x2,
                        int16_t y2, bool shaded, float range);

// The view on the relief file until the right button is pressed.
void MillingDiagnosisView(const std::string& reliefName, int16_t toolNumber, float stepOver);
// Code 1784
void ReliefMillingDiagnosisCommand();

}  // namespace zarn
