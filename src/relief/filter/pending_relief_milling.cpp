// Least forms (see pending_relief_milling.h).
#include "relief/filter/pending_relief_milling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "platform/files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "shell/pending_commands.h"

namespace zarn {

void ReliefCorrectionMillingCommand() { ShowNotAvailableNote(); }
void ReliefLayerMillingCommand() { ShowNotAvailableNote(); }
void ReliefLayerOutlineCommand() { ShowNotAvailableNote(); }
void ReliefLimitsMenu(uint8_t) { ShowNotAvailableNote(); }
void ExtractByContoursCommand() { ShowNotAvailableNote(); }
void AddBorderCommand() { ShowNotAvailableNote(); }
void ReliefLineClearingCommand() { ShowNotAvailableNote(); }
void ReliefParallelClearingCommand() { ShowNotAvailableNote(); }
void ShowReliefLevels() { ShowNotAvailableNote(); }
bool ExportReliefPaths() { ShowNotAvailableNote(); return false; }

void AddBorderToReliefFile(char mode, const std::string& sourceName,
                           const std::string& targetName, float level, float width) {
  ReliefState = 0;
  TReliefRaster source;
  LoadReliefRaster(sourceName, source);
  const TReliefHeader& h = source.Header;
  if (source.Rows.empty() || h.Rows < 1 || h.Columns < 1) {
    ReliefState = 2;
    return;
  }
  if (ZWarning != 0) level -= h.ZOffset;
  const int32_t c = std::max(int32_t(std::nearbyint(double(width) / h.CellX)), 1);
  const int32_t n = std::max(int32_t(std::nearbyint(double(width) / h.CellY)), 1);
  const int32_t columns = h.Columns + 2 * c, rows = h.Rows + 2 * n;
  if (columns > 32768 || rows > 65535) {
    ReliefState = 4;
    FreeReliefRaster(source);
    return;
  }
  const int16_t fixed = int16_t(std::clamp<double>(std::nearbyint(double(level) / h.HeightStep),
                                                   h.MinHeight, h.MaxHeight));
  TReliefRaster target;
  target.Header = h;
  target.Header.Rows = uint16_t(rows);
  target.Header.Columns = uint16_t(columns);
  target.Header.OriginX = float(double(h.OriginX) - c * double(h.CellX));
  target.Header.OriginY = float(double(h.OriginY) - n * double(h.CellY));
  if (!AllocRasterRows(target)) {
    FreeReliefRaster(source);
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t sr = std::clamp(r - n, 0, int32_t(h.Rows) - 1);
    const bool inside = r >= n && r < n + h.Rows;
    for (int32_t col = 0; col < columns; ++col) {
      const int32_t sc = std::clamp(col - c, 0, int32_t(h.Columns) - 1);
      const bool cell = inside && col >= c && col < c + h.Columns;
      target.Rows[size_t(r)][size_t(col)] =
          cell || mode == 'J' ? source.Rows[size_t(sr)][size_t(sc)] : fixed;
    }
  }
  SaveReliefRaster(target, targetName, false);
  FreeReliefRaster(target);
  FreeReliefRaster(source);
}

namespace {

bool ReadWhole(const std::string& name, std::vector<char>& bytes) {
  std::ifstream in(platform::FindFileCaseInsensitive(platform::ToHostPath(name)),
                   std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteWhole(const std::string& name, const void* data, size_t size) {
  return platform::WriteThroughTemporary(
      platform::ResolvePathForCreate(platform::ToHostPath(name)), [&](const std::string& t) {
        std::ofstream out(t, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), std::streamsize(size));
        return bool(out.flush());
      });
}

}  // namespace

void ClampContoursToBox(const std::string& fileName, const TElementRec (&box)[2]) {
  std::vector<char> bytes;
  if (!ReadWhole(fileName, bytes)) return;
  const size_t n = bytes.size() / sizeof(TElementRec);
  std::vector<TElementRec> records(n);
  std::memcpy(records.data(), bytes.data(), n * sizeof(TElementRec));
  for (TElementRec& r : records)
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) {
      r.X = std::clamp(+r.X, +box[0].X, std::max(+box[0].X, +box[1].X));
      r.Y = std::clamp(+r.Y, +box[0].Y, std::max(+box[0].Y, +box[1].Y));
    }
  WriteWhole(fileName, records.data(), n * sizeof(TElementRec));
}

}  // namespace zarn
