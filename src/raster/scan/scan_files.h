// Scan picture files: 1-bit PCX, BMP and TIFF (uncompressed, PackBits and
// one-dimensional Modified Huffman fax coding) read into the scan raster,
// and the scan written as a 1-bit PCX.
//
// Every byte of a picture file is taken as hostile: the header is checked
// before the scan or its geometry is touched, runs are clipped at the row's
// end, and a refused file leaves the scan as it was. A reader writes
// Scan1.TMP and renames it over Scan0.TMP when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// Reader results beyond those of the file kinds themselves.
inline constexpr int16_t kScanReadOk = 0;
inline constexpr int16_t kScanReadRefused = 1;     // not the supported variant, or damaged
inline constexpr int16_t kScanReadDamaged = 2;     // TIFF: header, directory or tags unusable
inline constexpr int16_t kScanReadTooWide = 65;    // wider than 65,535 pixels
inline constexpr int16_t kScanReadUnknown = -1;    // TIFF: an unknown compression
inline constexpr int32_t kMaxScanPictureWidth = 65535;

// Each reader: result as above (TIFF also 3, 4, 5 refused compressions, 11
// and 12 an undecodable white or black fax code, 13 a fax row longer than
// the width). The preview shows the rows at the drawing area's bottom when
// the flag is set.
void ReadPcxScan(const std::string& name, bool previewAtBottom, int16_t& result);
void ReadBmpScan(const std::string& name, bool previewAtBottom, int16_t& result);
// Returns the scan width.
int32_t ReadTiffScan(const std::string& name, bool previewAtBottom, int16_t& result);

// Reads a .PCX, .TIF or .BMP file (by its extension) into the scan raster,
// shows it and saves the geometry; a refused file gives error text 26.
void ImportScanPicture(const std::string& name);
void ImportScanPictureCommand();
// The open dialog for picture files, in the folder kept in settings section
// 10, which follows the chosen file. False when cancelled.
bool ChooseScanPictureFile(std::string& name);

// Writes the first `height` rows of Scan0.TMP (width / 8 bytes each) as a
// 1-bit run-length PCX, through a temporary file renamed when complete.
bool WriteScanPcx(const std::string& name, int32_t width, int32_t height);
void ExportScanPcx();

// The run-length coding of one PCX row: runs of up to 63 equal bytes as
// 192 + count and the byte; a single byte below 192 as itself.
void EncodePcxRow(const uint8_t* data, int32_t count, std::vector<uint8_t>& out);

// One row of Modified Huffman data decoded into `row` (a set bit for a black
// run) from bit `bitPos` of `data`; bitPos ends on the next whole byte.
// Result 0, 11 or 12 (no white or black code matches), 13 (runs beyond the
// width), or -2 when the data ends inside the row.
int16_t DecodeFaxRow(const uint8_t* data, size_t size, size_t& bitPos, int32_t width,
                     uint8_t* row);

}  // namespace zarn
