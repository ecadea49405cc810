// Slicing a relief into a 1-bit raster (see pending_relief_slicing.h).
#include "relief/texture/pending_relief_slicing.h"

#include <algorithm>
#include <cmath>

#include "foundation/checked_files.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "foundation/silent_files.h"
#include "geometry/record_lists.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_raster.h"
#include "raster/scan/scan_trace.h"
#include "relief/model/files/relief_header.h"
#include "shell/pending_commands.h"
#include "ui/info_panel.h"

namespace zarn {

void (*SliceScanSizeHook)(int32_t width, int32_t height) = nullptr;

bool RunReliefPass(const std::string& sourceName, const std::string& targetName,
                   const TReliefCellRange& box, uint8_t moveOrigin, int8_t emptyBelow) {
  ReliefState = 0;
  TReliefRaster source;
  LoadReliefRaster(sourceName, source);
  if (source.Rows.empty()) {
    ReliefState = 2;
    return false;
  }
  const TReliefHeader& h = source.Header;
  const int32_t firstColumn = std::max(box.firstColumn, 0);
  const int32_t firstRow = std::max(box.firstRow, 0);
  const int32_t lastColumn = std::min(box.lastColumn, int32_t(h.Columns) - 1);
  const int32_t lastRow = std::min(box.lastRow, int32_t(h.Rows) - 1);
  const int32_t columns = lastColumn - firstColumn, rows = lastRow - firstRow;
  if (columns <= 0 || rows <= 0) {
    ReliefState = 2;
    FreeReliefRaster(source);
    return false;
  }
  int32_t low = 32767, high = -32767;
  for (int32_t r = firstRow; r < lastRow; ++r)
    for (int32_t c = firstColumn; c < lastColumn; ++c) {
      const int16_t v = source.Rows[size_t(r)][size_t(c)];
      if (v < kLowestSetCell) continue;
      low = std::min<int32_t>(low, v);
      high = std::max<int32_t>(high, v);
    }
  if (low > high) low = high = 0;
  TReliefRaster target;
  target.Header = h;
  TReliefHeader& t = target.Header;
  t.Rows = uint16_t(rows);
  t.Columns = uint16_t(columns);
  const int32_t base = emptyBelow != 0 ? -1 : 0;
  t.ZOffset = float(double(h.ZOffset) + double(low) * h.HeightStep);
  t.MinHeight = int16_t(base);
  t.MaxHeight = int16_t(high - low);
  t.MinZ = float(double(t.MinHeight) * t.HeightStep);
  t.MaxZ = float(double(t.MaxHeight) * t.HeightStep);
  if (moveOrigin != 0) {
    t.OriginX = float(double(h.OriginX) + firstColumn * double(h.CellX));
    t.OriginY = float(double(h.OriginY) + (int32_t(h.Rows) - lastRow) * double(h.CellY));
  }
  if (!AllocRasterRows(target)) {
    FreeReliefRaster(source);
    return false;
  }
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      const int16_t v = source.Rows[size_t(firstRow + r)][size_t(firstColumn + c)];
      target.Rows[size_t(r)][size_t(c)] = int16_t(v < kLowestSetCell ? base : v - low);
    }
  SaveReliefRaster(target, targetName, false);
  FreeReliefRaster(target);
  FreeReliefRaster(source);
  return ReliefState == 0;
}

int16_t SliceReliefToBits(const std::string& reliefName, bool fromZero, float depth,
                          TSliceBits& bits) {
  bits = TSliceBits{};
  TFileVar in;
  TReliefHeader h{};
  if (!OpenByteFile(in, reliefName, 0)) return -1;
  if (!ReadExactly(in, &h, sizeof h)) {
    Close(in);
    return -1;
  }
  CheckReliefHeaderQuiet(h);
  if (!(h.HeightStep > 0) || !std::isfinite(depth)) {
    Close(in);
    return -1;
  }
  double level = fromZero ? std::nearbyint((-double(depth) - h.ZOffset) / h.HeightStep)
                          : double(h.MaxHeight) - std::nearbyint(double(depth) / h.HeightStep);
  if (level <= double(h.MinHeight) + 1) level = double(h.MinHeight) + 2;
  if (level > h.MaxHeight) level = h.MaxHeight;
  const int32_t columns = h.Columns;
  bits.RowBytes = (columns + 2 + 7) / 8;
  bits.Width = bits.RowBytes * 8;
  bits.Height = int32_t(h.Rows) + 2;
  bits.Bits.assign(size_t(bits.RowBytes) * size_t(bits.Height), 0);
  std::vector<int16_t> row(static_cast<size_t>(columns), 0);
  for (int32_t r = 0; r < h.Rows; ++r) {
    if (!ReadExactly(in, row.data(), uint32_t(columns) * 2)) break;
    uint8_t* out = bits.Bits.data() + size_t(r + 1) * size_t(bits.RowBytes);
    for (int32_t j = 0; j < columns; ++j) {
      if (row[size_t(j)] < level) continue;
      const int32_t p = j + 1;
      out[p >> 3] = uint8_t(out[p >> 3] | (0x80 >> (p & 7)));
      ++bits.SetPixels;
    }
    if ((r & 63) == 63 && CheckEscAbort()) break;
  }
  Close(in);
  return 1;
}

int16_t SliceReliefToScan(const std::string& reliefName, const std::string& scanFileName,
                          uint8_t fromZero, float depth) {
  TSliceBits bits;
  const int16_t result = SliceReliefToBits(reliefName, fromZero != 0, depth, bits);
  if (result < 0) return result;
  TFileVar out;
  if (CreateByteFile(out, scanFileName)) {
    WriteExactly(out, bits.Bits.data(), uint32_t(bits.Bits.size()));
    Close(out);
  }
  if (SliceScanSizeHook) SliceScanSizeHook(bits.Width, bits.Height);
  return result;
}

void ReliefInsertTool() { ShowNotAvailableNote(); }
void ReliefContoursCommand() { ShowNotAvailableNote(); }
void Effect3DCommand(uint8_t) { ShowNotAvailableNote(); }

int16_t SliceReliefToImage(const std::string& reliefName, uint8_t fromZero, float depth,
                           TScanImage& image) {
  TSliceBits bits;
  const int16_t result = SliceReliefToBits(reliefName, fromZero != 0, depth, bits);
  image.width = bits.Width;
  image.height = bits.Height;
  image.rowBytes = bits.RowBytes;
  image.bits = std::move(bits.Bits);
  return result;
}

void SliceToContours(const std::string& reliefName, const std::string& contourFile,
                     float level) {
  TReliefHeader h{};
  ReadReliefFileHeader(reliefName, h);
  TScanImage image;
  if (SliceReliefToImage(reliefName, 1, -level, image) <= 0 || image.bits.empty()) {
    PendingErrorCode = 1;
    return;
  }
  const TTraceScale scale{h.OriginY - 2.0 * h.CellY, h.OriginX - double(h.CellX), h.CellY,
                          h.CellX};
  bool stopped = false;
  const std::vector<TElementRec> contours = TraceImageEdges(image, 0, 0, scale, stopped);
  SaveRecordList(contourFile, contours);
  if (stopped || contours.size() < 4) PendingErrorCode = 1;
}

}  // namespace zarn
