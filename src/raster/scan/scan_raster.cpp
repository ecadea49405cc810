/*
 * Holds the size, resolution and trace settings of the one scan raster in globals, mirrors them to
 * settings section 8, and moves the picture between its work file and a TScanImage.
 * LoadScanGeometry has to run before the image routines, because they take width and height from
 * the globals and the file itself has no header. An edit loads the image, changes it in memory and
 * stores it through the scratch file.
 */
#include "raster/scan/scan_raster.h"

#include <cmath>
#include <cstring>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"

namespace zarn {

int32_t ScanWidth = 0;
int32_t ScanHeight = 0;
int32_t ScanDpi = 0;
uint8_t ScanSmoothing = 0;
uint8_t ScanContourKind = 0;
uint8_t ScanArcPass = 'N';

std::string ScanFilePath() { return WorkFolder + kScanFileName; }
std::string ScanScratchPath() { return WorkFolder + kScanScratchName; }

TScanGeometryRec ReadScanGeometryRec() {
  TScanGeometryRec rec{};
  ReadSection(kScanGeometrySection, &rec, sizeof rec);
  return rec;
}

void WriteScanGeometryRec(const TScanGeometryRec& rec) {
  WriteSection(kScanGeometrySection, &rec, sizeof rec);
}

void LoadScanGeometry() {
  const TScanGeometryRec rec = ReadScanGeometryRec();
  ScanWidth = rec.Width;
  ScanHeight = rec.Height;
  ScanDpi = rec.Dpi;
  ScanSmoothing = rec.Smoothing;
  ScanContourKind = rec.ContourKind;
  ScanArcPass = rec.ArcPass;
  if (ScanWidth == 0) DeleteFileIfExists(ScanFilePath());
}

void SaveScanGeometry() {
  // The section is written as one whole record, so it is read first; otherwise the arc pass and
  // the four level fields would be stored as zeros.
  TScanGeometryRec rec = ReadScanGeometryRec();
  rec.Width = ScanWidth;
  rec.Height = ScanHeight;
  rec.Dpi = ScanDpi;
  rec.Smoothing = ScanSmoothing;
  rec.ContourKind = ScanContourKind;
  WriteScanGeometryRec(rec);
}

bool ScanRasterPresent() {
  return GetFileSize(ScanFilePath()) > 3 && ScanWidth > 4 && ScanHeight > 4;
}

float ScanPixelSize() {
  if (ScanDpi <= 0) return 0.0f;
  // At 300 dpi, 25.4 / 300 * 16384 is about 1387.18, so the result is 1387 / 16384, about 0.084656
  // mm.
  return float(std::nearbyint(25.4 / ScanDpi * 16384.0) / 16384.0);
}

void GetScanBox(TBoxRec& box) {
  const float pixel = ScanPixelSize();
  box.Min.Op = box.Max.Op = 0;
  box.Min.X = 0.0f;
  box.Min.Y = 0.0f;
  box.Max.X = float(double(ScanWidth) * pixel);
  box.Max.Y = float(double(ScanHeight) * pixel);
}

void TScanImage::Resize(int32_t w, int32_t h) {
  width = w;
  height = h;
  rowBytes = w / 8;
  bits.assign(size_t(rowBytes) * size_t(h), 0);
}

bool LoadScanImage(TScanImage& image) {
  if (ScanWidth <= 0 || ScanHeight <= 0) return false;
  // Rows are whole bytes, so a width of 1003 is cut to 1000 pixels, 125 bytes.
  image.Resize(ScanWidth - ScanWidth % 8, ScanHeight);
  TFileVar file;
  Assign(file, ScanFilePath());
  Reset(file, 1, 0);
  if (!file.IsOpen()) return false;
  uint8_t* p = image.bits.data();
  size_t left = image.bits.size();
  while (left > 0) {
    const uint32_t want = uint32_t(std::min<size_t>(left, 1u << 24));
    uint32_t got = 0;
    BlockRdL(file, p, want, got);
    // End of a short file: Resize has zeroed the rest, which therefore stays white.
    if (got == 0) break;
    p += got;
    left -= got;
  }
  Close(file);
  return true;
}

bool StoreScanImage(const TScanImage& image) {
  TFileVar file;
  Assign(file, ScanScratchPath());
  Rewrite(file, 1);
  if (!file.IsOpen()) return false;
  const uint8_t* p = image.bits.data();
  size_t left = image.bits.size();
  bool ok = true;
  while (left > 0 && ok) {
    const uint32_t want = uint32_t(std::min<size_t>(left, 1u << 24));
    uint32_t done = 0;
    BlockWrL(file, p, want, done);
    ok = done == want;
    p += want;
    left -= want;
  }
  Close(file);
  if (!ok) {
    DeleteFileIfExists(ScanScratchPath());
    return false;
  }
  ReNameFile(ScanScratchPath(), ScanFilePath());
  return true;
}

}  // namespace zarn
