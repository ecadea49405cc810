// The scan raster in the drawing area: its geometry from the settings and
// the scan drawn under the drawing.
//
// The full scan view (zoom factors, reduced and enlarged drawing, the row
// preview while a picture is read) comes with the scanner mode; so far the
// scan is drawn pixel by pixel into the present world window.
#pragma once

#include <cstdint>

#include "raster/scan_raster.h"

namespace zarn {

// Resolution of the scan in dots per inch, and the tracing settings kept
// with the geometry (settings section 8, bytes 8, 12 and 13).
extern int32_t ScanDpi;
extern uint8_t ScanSmoothing;
extern uint8_t ScanContourKind;

// Reads the scan geometry from settings section 8; a width of 0 (no scan)
// deletes the scan file.
void LoadScanGeometry();
// True when the scan file is longer than 3 bytes and the width and height
// both exceed 4.
bool ScanRasterPresent();
// The size of one scan pixel in mm: 25.4 / dpi rounded to a multiple of
// 1/16384 mm (0 for a resolution that is not above 0).
float ScanPixelSize();
// Shows the scan again in the present world window: every screen pixel of
// the drawing area whose scan pixel is set is drawn black.
void RedrawScanWindow();

}  // namespace zarn
