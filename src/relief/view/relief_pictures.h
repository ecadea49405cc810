// The relief as a grey picture (8-bit PCX with a grey palette, 8-bit BMP
// with the palette of the relief colour scheme, or a JPEG made from that
// BMP), and a rectangle of the screen as an 8-bit BMP.
//
// Grey value of a cell: (h - min) x 255 div (max - min), its low 8 bits.
// Empty cells are written as 0, and so is every cell of a flat relief
// (max = min). Pictures go out through a temporary file renamed when
// complete, so a failed or stopped write keeps an older file of that name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zarn {

// The JPEG conversion lives with the raster pictures, above this layer; the
// program installs it at start-up (false: nothing written).
struct TReliefPictureRoutines {
  std::function<bool(const std::string& bmpName, const std::string& jpegName, int16_t quality)>
      BmpToJpeg;
};
TReliefPictureRoutines& ReliefPictureRoutines();

// Commands 1765 and 1766, and the JPEG export of the export menu.
void ReliefToPcxCommand();
void ReliefToBmpCommand();
void ReliefToJpgCommand();
// True when the whole picture was written.
bool ReliefToPcx(const std::string& reliefName, const std::string& pictureName);
bool ReliefToBmp(const std::string& reliefName, const std::string& pictureName);

// File dialogs in the picture folder of settings section 10, which keeps
// the chosen file's folder; mode 1 saves. Empty when cancelled.
void ChoosePcxName(std::string& name, uint8_t mode);
void ChooseBmpName(std::string& name, uint8_t mode);
void ChooseJpgName(std::string& name, uint8_t mode);

// Run-length coding of one PCX row: runs of up to 63 equal bytes as
// 192 + length and the byte, a single byte below 192 as itself.
void EncodePcxRow(const std::vector<uint8_t>& row, std::vector<uint8_t>& coded);

// Command 1002: the work area (1) or the whole graphics area (2) as a BMP.
void ScreenPictureMenu();
void ScreenToBmpCommand(uint8_t what);
// The pixel rectangle (corners included) with the screen palette, 300
// dots per inch; true when written whole.
bool ScreenAreaToBmp(const std::string& pictureName, int32_t x0, int32_t y0, int32_t x1,
                     int32_t y1);
// The 256 entries of the screen palette as blue, green, red, 0.
void ScreenPaletteToBmp(uint8_t* table);

}  // namespace zarn
