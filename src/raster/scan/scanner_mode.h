// The scanner mode: acquiring a 1-bit picture into the scan raster (from an
// outside scanner program, the clipboard or a picture file), looking at it,
// editing its pixels, cleaning it and tracing it into the current layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/scan/scan_raster.h"

namespace zarn {

inline constexpr int16_t kScannerModuleMode = 4;
inline constexpr int16_t kScannerProgramSection = 39;

// The mode loop, entered with command 9917; it ends on a command code of
// 9998 or more.
void ScannerMode(int16_t menuPage);
// One command of the mode.
void RunScannerCommand(int16_t code);

// The scanner program's path (settings section 39), empty when none is set.
std::string ScannerProgramPath();
void SetScannerProgramPath(const std::string& path);

// The entries of the scanner menu in order.
enum class ScannerMenuEntry { Clipboard, Scanner, ChooseProgram };
std::vector<ScannerMenuEntry> ScannerMenuEntries();
void ScannerMenu();
// The open dialog for the scanner program (any executable), in the program
// folder; a chosen path is stored.
void ChooseScannerProgram();
// Deletes the result files, runs the program (its path the only argument,
// no shell) and waits for it; then imports the clipboard picture or the
// first result file. False, with the reason shown, when the program could
// not be started or failed.
bool RunScannerProgram(const std::string& path);
// The first of ZSCAN.PCX, ZSCAN.BMP, ZSCAN.TIF in the program folder that
// exists; unchanged when none does.
void FindScannerResult(std::string& name);

void ShowScanInfo();
void EditScanPixels();
void FillScanWindow(uint8_t mode);  // 1 set, 2 clear
void CropScanToWindow();
void InvertScanRaster();
void InvertScanCommand();

// Sets or clears columns c1 .. c2 - 1 of rows r1 .. r2 - 1 of Scan0.TMP in
// place; bytes the file lacks are never written.
void FillScanRect(int32_t c1, int32_t c2, int32_t r1, int32_t r2, bool on);
// Sets or clears one pixel in place; false when it already had the value or
// lies outside the file.
bool SetScanPixel(int32_t column, int32_t row, bool on);
// The rows r1 .. r2 - 1 from the byte of column c1 to the byte of column
// c2 - 1, the height raised to a multiple of 16 with white rows.
TScanImage CropScanImage(const TScanImage& image, int32_t c1, int32_t c2, int32_t r1, int32_t r2);

}  // namespace zarn
