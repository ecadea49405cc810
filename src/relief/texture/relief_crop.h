// Relief file crop and cut: a relief cropped to a box of cells, and the part
// of a relief inside closed contours cut out (everything outside masked as
// empty, then cropped to the contours' box). File to file, through the
// quiet relief file layer: the outcome is the relief state word (0 done, 1
// Esc, 2 empty or unreadable input, the file layer's codes for I/O).
//
// The cell box is half-open: columns first..last - 1 and rows first..last
// - 1 are kept (rows counted from the top), as BoxToRasterCells makes it.
// The crop keeps every absolute height (count x step + Z offset): the
// lowest kept count becomes 0 and the Z offset takes up the difference.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/element_records.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/scan_fill.h"

namespace zarn {

// CropRelief; true when the relief state is 0 afterwards.
bool RunReliefPass(const std::string& source, const std::string& target,
                   const TRasterCellBox& cells, uint8_t moveOrigin, uint8_t emptyBelow);
// The same for a cell range of the relief views.
bool RunReliefPass(const std::string& source, const std::string& target,
                   const TReliefCellRange& cells, uint8_t moveOrigin, uint8_t emptyBelow);
// moveOrigin: the target's origin moves to its first kept cell. emptyBelow:
// empty cells become -1 (else 0) and the min is -1.
void CropRelief(const std::string& source, const std::string& target, int32_t firstColumn,
                int32_t firstRow, int32_t lastColumn, int32_t lastRow, uint8_t moveOrigin,
                uint8_t emptyBelow);
// The twin for float relief files; cell values stay in mm.
void CropFloatRelief(const std::string& source, const std::string& target, int32_t firstColumn,
                     int32_t firstRow, int32_t lastColumn, int32_t lastRow, uint8_t moveOrigin,
                     uint8_t emptyBelow);
// The cells inside the closed contours, cropped to the box; outside cells
// become -1. Fewer than 4 records copy nothing (an empty crop).
void CutReliefByContours(const std::string& source, const std::string& target,
                         std::span<const TElementRec> contours, uint8_t moveOrigin,
                         const TPointBoxRec& box, int32_t count);
// The current relief cut by the selection. saveOnly: the cut part is
// offered for saving and the uncut relief put back; else the cut relief
// stays current. On any failure the user's relief is put back and the
// failure reported.
void CutReliefBySelection(uint8_t saveOnly);

}  // namespace zarn
