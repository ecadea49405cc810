/*
 * Keeps the scan settings and paints the raster into the drawing view. LoadScanGeometry fills the
 * globals from the settings file, and the other functions work from them; while they are zero the
 * scan counts as absent and nothing is drawn. RedrawScanWindow goes from screen to raster, mapping
 * each screen line back to one row of the work file, so the picture is never held in memory as a
 * whole.
 */
#include "raster/scan_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "ui/world_view.h"

namespace zarn {

int32_t ScanDpi = 0;
uint8_t ScanSmoothing = 0;
uint8_t ScanContourKind = 0;

namespace {

constexpr int16_t kScanGeometrySection = 8;
constexpr uint16_t kScanGeometrySize = 31;
constexpr int16_t kBlack = 274;
// A row is read with one block read of at most 65535 bytes.
constexpr int32_t kMaxScanWidth = 65535 * 8;

// Copied bytewise because p need not be aligned for an int32_t.
int32_t Int32At(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string ScanFilePath() { return WorkFolder + kScanFileName; }

}  // namespace

void LoadScanGeometry() {
  uint8_t geometry[kScanGeometrySize];
  ReadSection(kScanGeometrySection, geometry, kScanGeometrySize);
  ScanWidth = Int32At(geometry + 0);
  ScanHeight = Int32At(geometry + 4);
  ScanDpi = Int32At(geometry + 8);
  ScanSmoothing = geometry[12];
  ScanContourKind = geometry[13];
  // Width 0 means no scan, so a raster left in the working folder is removed as well.
  if (ScanWidth == 0) DeleteFileIfExists(ScanFilePath());
}

bool ScanRasterPresent() {
  return GetFileSize(ScanFilePath()) > 3 && ScanWidth > 4 && ScanHeight > 4;
}

float ScanPixelSize() {
  if (ScanDpi <= 0) return 0.0f;
  // Rounded to a multiple of 1/16384: at 300 dpi 25.4 / 300 * 16384 is 1387.18, so the pixel
  // becomes 1387 / 16384, about 0.08466.
  return float(std::nearbyint(25.4 / ScanDpi * 16384.0) / 16384.0);
}

void RedrawScanWindow() {
  const float pixel = ScanPixelSize();
  if (!ScanRasterPresent() || !(pixel > 0.0f) || ScanWidth > kMaxScanWidth) return;
  if (!(ScaleX > 0.0f) || !(ScaleY > 0.0f)) return;
  const int32_t rowBytes = (ScanWidth + 7) / 8;
  TFileVar file;
  Assign(file, ScanFilePath());
  Reset(file, 1, 0);
  if (!file.IsOpen()) return;
  // The file can hold fewer rows than ScanHeight; lines that fall beyond its end are skipped.
  const int64_t rowsInFile = int64_t(FileSize(file)) / rowBytes;
  std::vector<uint8_t> row(size_t(rowBytes), 0);
  SetColorMode(platform::kRop2CopyPen, kBlack);
  int64_t loaded = -1;
  for (int32_t y = ScreenTop + 1; y <= ScreenBottom; ++y) {
    const double wy = double(ViewBottom) + double(ScreenBottom - y) / ScaleY;
    if (wy < 0.0) continue;
    // World y grows upwards while row 0 is the top one: of 100 rows, the pixel at world y 0 is row
    // 99.
    const double fromTop = double(ScanHeight) - 1.0 - std::floor(wy / pixel);
    if (fromTop < 0.0 || fromTop >= double(std::min<int64_t>(ScanHeight, rowsInFile))) continue;
    const int64_t r = int64_t(fromTop);
    // When zoomed in, several screen lines fall on one row, which is then read only once.
    if (r != loaded) {
      // Rows grow as y moves down the screen, so once an offset exceeds Seek's 32 bits the later
      // ones do too.
      if (r * rowBytes > INT32_MAX) break;
      Seek(file, int32_t(r * rowBytes));
      uint16_t got = 0;
      BlockRead(file, row.data(), uint16_t(rowBytes), got);
      if (got != rowBytes) break;
      loaded = r;
    }
    int32_t runStart = -1;
    // The extra column past the right edge counts as clear and closes a run that reaches the edge.
    for (int32_t x = ScreenLeft + 1; x <= ScreenRight + 1; ++x) {
      bool set = false;
      if (x <= ScreenRight) {
        const double wx = double(ViewLeft) + double(x - ScreenLeft) / ScaleX;
        const double c = std::floor(wx / pixel);
        if (c >= 0.0 && c < double(ScanWidth) && c < double(rowBytes) * 8.0) {
          const int32_t ci = int32_t(c);
          // Column 10, for example, is bit 5 of byte 1.
          set = (row[size_t(ci / 8)] >> (7 - ci % 8)) & 1;
        }
      }
      if (set && runStart < 0) runStart = x;
      if (!set && runStart >= 0) {
        // x is the first clear column: dark columns 10 to 12 give a line from 10 to 13.
        DrawLine(runStart, y, x, y);
        runStart = -1;
      }
    }
  }
  Close(file);
}

}  // namespace zarn
