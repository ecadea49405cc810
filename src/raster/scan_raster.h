// The scan raster: the one 1-bit picture of the system, in the work file
// "Scan0.TMP" of the working folder. No header; rows of ScanWidth / 8 bytes,
// top row first, the leftmost pixel in bit 7 of a row's first byte, a set bit
// for a dark pixel (the ink that tracing follows). The file may hold more
// rows than ScanHeight; only the first ScanHeight rows are the picture.
#pragma once

#include <cstdint>

namespace zarn {

// The scan raster work file.
inline constexpr const char* kScanFileName = "Scan0.TMP";

// The scan geometry while the program runs: width in pixels (a multiple of
// 8; 0 means no scan) and height in rows.
extern int32_t ScanWidth;
extern int32_t ScanHeight;

}  // namespace zarn
