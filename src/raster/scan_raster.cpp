/*
 * Holds the scan size shared by the program, initially no scan.
 */
#include "raster/scan_raster.h"

namespace zarn {

int32_t ScanWidth = 0;
int32_t ScanHeight = 0;

}  // namespace zarn
