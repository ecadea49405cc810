// The closed contours of a layer, collected and crossed with horizontal scan
// lines: the area report measures the area they enclose by the lengths of
// the lines, the filled display paints them, and a scan-line hatch serves
// the raster pictures.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ram_file.h"

namespace zarn {

// The fill option: bit 0x10 of byte 104 of settings section 0.
constexpr uint16_t kFillOptionByte = 104;
constexpr uint8_t kFillOptionBit = 0x10;

// Writes the closed contours of the file (at least two records, the last
// within 0.001 of the first) into the ram file, closing a contour that ends
// near but not on its start, and draws them in the closed colour; open ones
// are only drawn. abort: the ram file refused records, the file could not
// be opened or Esc was confirmed (error 8 has been shown).
void CollectClosedContours(bool& abort, const std::string& name, RamFile& ram,
                           int16_t closedColour, int16_t openColour);

// Fills the closed contours of the ram file with horizontal lines one step
// apart in the colour; sum is the length of the drawn pieces. With mark,
// two successive crossings of the same direction are marked, only pieces
// between crossings of different directions count, and FillOverlapFound is
// set (the area report then shows text 58; the fill itself shows no box, as
// its Esc test between lines would take the keys meant for one).
extern bool FillOverlapFound;
void ScanFillRamFile(bool& abort, RamFile& ram, int16_t colour, double& sum, bool mark, float step);

// Draws each contour of the ram file in colour 10 when it runs counter-
// clockwise, 9 when clockwise, with the legend in the status area.
void ShowContourOrientation(RamFile& ram);

// Command 8802: the area enclosed by the closed contours of the current layer.
void AreaReport();

// Paints the closed contours of the current layer when the fill option is
// on and the layer holds no 3D or tool records.
void FillClosedContours();

// Removes every contour of the file that repeats an earlier one exactly.
void RemoveDuplicateContours(const std::string& name);

// Appends each contour of the source to the closed target when it has more
// than two records and ends within 0.001 of its start (closing it exactly),
// else to the open target, drawn in the target's colour. abort: Esc was
// confirmed (error 8 has been shown).
void SplitClosedOpen(bool& abort, const std::string& source, const std::string& closedTarget,
                     int16_t closedColour, const std::string& openTarget, int16_t openColour);
// Moves the closed contours of the current layer into one layer and the
// open ones into another (the current layer file stays as it is).
void SplitClosedOpenCommand();

// Scan-line hatch of the closed contours of the records, step apart, drawn
// in the colour; Esc between lines stops.
void HatchElementArray(const TElementRec* records, int32_t n, int16_t colour, float step);

}  // namespace zarn
