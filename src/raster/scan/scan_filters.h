// Clean-up filters of the scan raster: erosion, thickening, outline
// extraction, one thinning pass and the skeleton of several, smoothing of
// corners, doubling of the resolution, and clearing, setting or inverting
// the pixels inside a polygon.
//
// The image forms compute one raster from another; the command forms load
// Scan0.TMP, ask where the commands ask, store the result through Scan1.TMP
// and redraw. After every window filter the first and last rows and the
// first and last columns are clear (the outline filter keeps its input in
// the two columns).
#pragma once

#include <cstdint>
#include <vector>

#include "raster/scan/scan_raster.h"

namespace zarn {

// Which neighbours of a pixel are set, for the thinning rule. Rows grow
// downwards; NN is two rows above, NWW two columns left in the row above.
struct TThinNeighbours {
  bool nnw, nn, nne;
  bool nww, nw, n, ne;
  bool ww, w, e, ee;
  bool sww, sw, s, se;
};
// True when a set pixel with these neighbours is deleted by a thinning pass.
bool ThinRuleDeletes(const TThinNeighbours& k);

TScanImage ErodeImage(const TScanImage& in);
TScanImage ThickenImage(const TScanImage& in);
TScanImage OutlineImage(const TScanImage& in);
TScanImage ThinImagePass(const TScanImage& in);
// In place: each decision sees the smoothed row above and the smoothed
// pixel to the left, and the unchanged row below.
void SmoothImagePass(TScanImage& image);
TScanImage DoubleImage(const TScanImage& in);

struct TScanCorner {
  int32_t col;
  int32_t row;
};
// Changes the spans of row y that lie inside the closed polygon (crossings
// of the scan line y + 0.2 paired in ascending order, both ends included):
// mode 0 clears, 1 sets, 2 inverts. Returns the spans it changed.
std::vector<std::pair<int32_t, int32_t>> FillScanRowSpans(TScanImage& image, int32_t y,
                                                          const std::vector<TScanCorner>& corners,
                                                          uint8_t mode);
// Changes every row between the lowest and highest corner; corners are
// clamped to the raster (columns 0 .. width - 1, rows 0 .. height - 1).
void FillScanPolygon(TScanImage& image, std::vector<TScanCorner> corners, uint8_t mode);

// The primitives: no question, no redraw.
void ThickenScanRaster();
void ThinScanRasterPass();
void DoubleScanResolution();
void ScanSmoothPass();

// The commands of the scanner mode.
void ErodeScanRaster();          // 8205
void ThinScanRasterCommand();    // 8206
void OutlineScanRaster();        // 8207
void ThickenScanRasterCommand(); // 8215
void SmoothOrDoubleMenu();       // 8217
void EditScanPolygon(uint8_t mode);  // 8218 to 8220
void SkeletonizeScanRaster();    // 8221

}  // namespace zarn
