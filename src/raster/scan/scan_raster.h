// The scan raster: the one 1-bit picture of the system, in the work file
// "Scan0.TMP" of the working folder. No header; rows of ScanWidth / 8 bytes,
// top row first, the leftmost pixel in bit 7 of a row's first byte, a set bit
// for a dark pixel (the ink that tracing follows). The file may hold more
// rows than ScanHeight; only the first ScanHeight rows are the picture.
//
// Its geometry and the trace settings live in settings section 8 as
// TScanGeometryRec. Every routine that edits the raster works on a
// TScanImage in memory; bytes missing from a short file count as white.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The scan raster work file and the scratch file that replaces it.
inline constexpr const char* kScanFileName = "Scan0.TMP";
inline constexpr const char* kScanScratchName = "Scan1.TMP";
inline constexpr int16_t kScanGeometrySection = 8;

#pragma pack(push, 1)
struct TScanGeometryRec {
  int32_t Width;        // pixels, a multiple of 8; 0 means no scan
  int32_t Height;       // rows
  int32_t Dpi;          // dots per inch
  uint8_t Smoothing;    // 0 to 4
  uint8_t ContourKind;  // 0 to 4
  uint8_t ArcPass;      // 'J' or 'N'
  int32_t SmoothStrength;    // 1 to 200
  int32_t SmoothLimitLevel;  // 1 to 10
  int32_t CornerLevel;       // 1 to 10
  int32_t ReduceLevel;       // 1 to 10
};
#pragma pack(pop)
static_assert(sizeof(TScanGeometryRec) == 31);

// The scan geometry while the program runs (bytes 0 to 14 of the record).
extern int32_t ScanWidth;
extern int32_t ScanHeight;
extern int32_t ScanDpi;
extern uint8_t ScanSmoothing;
extern uint8_t ScanContourKind;
extern uint8_t ScanArcPass;

// The full paths of the two files in the working folder.
std::string ScanFilePath();
std::string ScanScratchPath();

// Reads the geometry from settings section 8 into the globals; a width of 0
// (no scan) deletes the scan file.
void LoadScanGeometry();
// Puts width, height, resolution, smoothing and contour kind into bytes 0
// to 13 of settings section 8; the other bytes keep their stored values.
void SaveScanGeometry();
TScanGeometryRec ReadScanGeometryRec();
void WriteScanGeometryRec(const TScanGeometryRec& rec);

// True when the scan file is longer than 3 bytes and the width and height
// both exceed 4.
bool ScanRasterPresent();
// The size of one scan pixel in mm: 25.4 / dpi rounded to a multiple of
// 1/16384 mm (0 for a resolution that is not above 0).
float ScanPixelSize();
// The scan's extent in the world: (0, 0) to (width, height) times the pixel
// size.
void GetScanBox(TBoxRec& box);

// A 1-bit raster in memory in the file's layout.
struct TScanImage {
  int32_t width = 0;     // pixels, a multiple of 8
  int32_t height = 0;    // rows
  int32_t rowBytes = 0;  // width / 8
  std::vector<uint8_t> bits;

  void Resize(int32_t w, int32_t h);
  uint8_t* Row(int32_t r) { return bits.data() + size_t(r) * size_t(rowBytes); }
  const uint8_t* Row(int32_t r) const { return bits.data() + size_t(r) * size_t(rowBytes); }
  // Pixels outside the raster count as clear.
  bool Get(int32_t c, int32_t r) const {
    if (c < 0 || r < 0 || c >= width || r >= height) return false;
    return (Row(r)[c >> 3] >> (7 - (c & 7))) & 1;
  }
  void Set(int32_t c, int32_t r, bool on) {
    uint8_t& b = Row(r)[c >> 3];
    const uint8_t m = uint8_t(0x80 >> (c & 7));
    b = on ? uint8_t(b | m) : uint8_t(b & ~m);
  }
};

// Reads the first `height` rows of Scan0.TMP at the present geometry; rows
// and bytes the file lacks are white. False when the file cannot be read or
// the geometry is empty.
bool LoadScanImage(TScanImage& image);
// Writes the raster to Scan1.TMP and renames it over Scan0.TMP, so a failed
// write leaves the old scan whole. False on a file error (pending error
// code set by the file wrappers).
bool StoreScanImage(const TScanImage& image);

}  // namespace zarn
