// Laser distance scanner files (.DAT): key lines "key=value" ended by
// "**", then one distance 0..32767 per line, row by row, the top row
// first. Distances grow away from the scanner and heights towards it, so
// both directions pass through a Z mirror of the relief.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Result codes of ImportScanDataFile (in the pending error code).
inline constexpr int32_t kScanDataShort = 1;       // the data ended early
inline constexpr int32_t kScanFileTooSmall = 2;    // 1 byte or shorter
inline constexpr int32_t kScanBadKey = 3;          // a key out of range or missing
inline constexpr int32_t kScanCannotOpen = 1001;

// The format's name in the exchange menus: the language text and the files
// it names.
inline constexpr int16_t kScanDataMenuText = 9688;
inline constexpr const char* kScanDataMenuLabel = " (*.DAT)";

// The import and export menus' commands.
void ImportScanDataCommand();
void ExportScanDataCommand();
// Reads the scanner file into a relief file (rewritten); the pending error
// code holds the result. More than 32768 columns, or a raster beyond what
// a relief raster may take, is error 3 before anything is written.
void ImportScanDataFile(const std::string& scanName, const std::string& reliefName);
// Writes the relief file as a scanner file, lines ended by CR LF; the
// pending error code is 1 when a row could not be read whole.
void ExportScanDataFile(const std::string& reliefName, const std::string& scanName);

}  // namespace zarn
