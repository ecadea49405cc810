// The scan view: the scan raster drawn into the drawing area at a whole zoom
// factor (each pixel an n x n block, or every n-th pixel of every n-th row),
// fitted whole, zoomed to a window or out, and the row preview that shows a
// picture row by row while it is read.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"
#include "raster/scan/scan_raster.h"

namespace zarn {

// The zoom factor n and whether it reduces (every n-th pixel) or enlarges.
extern int32_t ScanZoom;
extern uint8_t ScanReduce;
// The row preview: drawing-area width in bytes, its rows (plus one) and the
// first screen row the preview writes to.
extern int32_t PreviewAreaBytes;
extern int32_t PreviewAreaRows;
extern int32_t PreviewFirstRow;

// Zoom factor for a wanted scale x (screen pixels per scan pixel): from 1 on
// Round(x) (halves to even) at most 8, 7 taken as 6; below 1 a reduction by
// Trunc(1 / x) + 1, x not below 0.0071425. Sets ScanZoom, ScanReduce and the
// view transform's scale.
void SetScanZoom(float wanted);
// The smallest whole factor at which rows x rowBytes fit into an area of
// areaRows x areaBytes; n = 1 enlarges, n above 1 reduces.
void ChooseScanPreviewFactor(int32_t rows, int32_t rowBytes, int32_t areaRows,
                             int32_t areaBytes, int32_t& n, uint8_t& reduce);
// Sets the preview area from the drawing area (width in bytes, rows + 1).
void PreparePreviewArea();

// Fits the whole scan into the drawing area (at most 4 screen pixels a scan
// pixel) and draws it; without a scan it only clears the drawing area.
void ShowWholeScan();
// Shows the box (mm) over the scan, its left edge on a whole byte.
void ShowScanWindow(TBoxRec box);
// Mode 1: the user drags a window, which is then shown; mode 0: three times
// the present window about its centre. Nothing without a scan.
void ZoomScanWindow(uint8_t mode);
// Shows the present world window of the view again over the scan.
void RedrawScanWindow();
// Draws Scan0.TMP from byte `firstByte` of each row so that row
// rowsToBottom - 1 ends on the drawing area's bottom row.
void DrawScanWindow(int32_t firstByte, int32_t rowsToBottom, int32_t n, uint8_t reduce);
// Expands `bits` source pixels of a row (most significant bit first), each
// into n screen pixels, or every n-th one when reducing, and draws them at
// the drawing area's left edge on the screen row (not at or above its top).
void DrawScanRow(const uint8_t* row, int32_t bits, int32_t screenRow, int32_t n, uint8_t reduce);
// Shows row i of a picture being read with the present zoom factor, from
// PreviewFirstRow on.
void PreviewScanRow(const uint8_t* row, int32_t rowIndex, int32_t byteCount);
// Chooses the preview factor for the whole scan and shows Scan0.TMP row by
// row from the top of the drawing area.
void PreviewWholeScan(int32_t width, int32_t height);
// Asks for a window over the scan and snaps its corners to whole pixels
// within the scan; valid when it has an extent in both directions.
void InputScanWindow(TBoxRec& box, bool& valid);
// Writes "n" (enlarging) or "1/n" (reducing) at the top of the side panel.
void ShowScanZoomFactor(int32_t n, uint8_t reduce);

}  // namespace zarn
