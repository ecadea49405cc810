// Least forms (see pending_relief_milling.h).
#include "relief/filter/pending_relief_milling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/checked_files.h"
#include "platform/files.h"
#include "relief/model/files/relief_header.h"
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

void AddBorderToReliefFile(char mode, const std::string& sourceName,
                           const std::string& targetName, float level, float width) {
  std::vector<char> bytes;
  TReliefHeader h{};
  if (!ReadWhole(sourceName, bytes) || bytes.size() < sizeof h) {
    PendingErrorCode = 1;
    return;
  }
  std::memcpy(&h, bytes.data(), sizeof h);
  const int64_t columns = h.Columns, rows = h.Rows;
  if (columns < 1 || rows < 1 || !(h.CellX > 0) || !(h.CellY > 0) || !(h.HeightStep > 0) ||
      int64_t(bytes.size()) < int64_t(sizeof h) + columns * rows * 2) {
    PendingErrorCode = 1;
    return;
  }
  const int64_t bx = std::max<int64_t>(0, std::lround(width / h.CellX));
  const int64_t by = std::max<int64_t>(0, std::lround(width / h.CellY));
  const int64_t nc = columns + 2 * bx, nr = rows + 2 * by;
  if (nc > 65534 || nr > 65535) {
    PendingErrorCode = 1;
    return;
  }
  const int16_t fill = HeightToCount(level / h.HeightStep);
  std::vector<int16_t> cells(size_t(nc * nr), fill);
  const char* src = bytes.data() + sizeof h;
  for (int64_t r = 0; r < nr; ++r)
    for (int64_t c = 0; c < nc; ++c) {
      int64_t sr = r - by, sc = c - bx;
      const bool inside = sr >= 0 && sr < rows && sc >= 0 && sc < columns;
      if (!inside && mode != 'J') continue;
      sr = std::clamp<int64_t>(sr, 0, rows - 1);
      sc = std::clamp<int64_t>(sc, 0, columns - 1);
      std::memcpy(&cells[size_t(r * nc + c)], src + (sr * columns + sc) * 2, 2);
    }
  int16_t lo = 32767, hi = -32767;
  for (int16_t v : cells) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  FillReliefHeader(h, uint16_t(nr), int32_t(nc), lo, hi, h.CellX, h.CellY, h.HeightStep,
                   float(h.OriginX - bx * double(h.CellX)), float(h.OriginY - by * double(h.CellY)),
                   h.ZOffset, ReliefHeaderName(h));
  std::vector<char> out(sizeof h + cells.size() * 2);
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, cells.data(), cells.size() * 2);
  if (!WriteWhole(targetName, out.data(), out.size())) PendingErrorCode = 1;
}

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
