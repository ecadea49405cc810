// Pictures become reliefs: each pixel a cell, its brightness (or, for PCX
// and 8-bit BMP pictures read directly, its pixel value) the cell's height.
// After a picture has become the current relief the user gives its size in
// the scale dialog and the work area is fitted to it.
//
// Pictures come from outside: every header field is checked against the
// file and the buffers before it is used, and a picture whose relief would
// pass the model's limits is refused (text 4105). The relief is written
// through a temporary file and takes the relief's name only when complete:
// a picture refused or damaged, a write failing part-way (text 8) or an
// import stopped with Escape leave the relief file, its backup and the
// relief object files as they were. The readers return true when the new
// relief is in place; for the current relief, the one before is then the
// backup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// The file dialog for a picture (folder from settings section 10, stored
// back when a file was chosen); name is empty when cancelled. True when a
// file was chosen.
bool ChoosePictureFile(std::string& name, int32_t maxLength);
// Asks a picture and turns it into the current relief; true when a relief
// resulted. keepView 1 spans the height range over 0.5 mm first.
bool PictureToReliefDialog(uint8_t keepView);
// True when a relief resulted (the relief object files are deleted only
// then); otherwise the previous relief stays. A file that does not exist
// returns false before anything is touched.
bool LoadPictureAsRelief(const std::string& name, uint8_t keepView);
// By the extension (upper-cased): .BMP, .GIF, .JPG/.JPEG through the grey
// loaders, .PCX, .TIF/.TIFF (warning 4019 when the picture is refused);
// anything else does nothing.
bool PictureToRelief(const std::string& name);
// kind 0 BMP, 1 GIF, 2 JPEG. Heights are the fine-mode grey values; the
// step is 0.02 when the highest is below 256, else 0.0002.
bool PictureFileToRelief(const std::string& pictureName, int16_t kind,
                         const std::string& reliefName);
// 1 (with 1 to 4 planes), 4 and 8 bits per pixel (one plane); error text
// 28 for other depths and plane counts (a truecolour PCX), a damaged header
// or a truncated file.
bool PcxToRelief(const std::string& pictureName, const std::string& reliefName);
// Uncompressed 8-bit BMP read directly: the palette indices are the
// heights. Any other BMP, a width above 8191 or pixel rows beyond the end
// of the file: warning text 26.
bool Bmp8ToRelief(const std::string& pictureName, const std::string& reliefName);

// The PCX header fields the row decoder needs.
struct TPcxLayout {
  uint8_t Encoding = 1;
  uint8_t Bits = 8;
  uint8_t Planes = 1;
  int32_t BytesPerLine = 0;
  int32_t DecodeWidth = 0;  // columns rounded up for 1 and 4 bits per pixel
};
// Decodes one row from bytes[at..]: pixels gets DecodeWidth values, at moves
// past the row, largest takes the largest value seen. A run longer than
// the rest of the row is cut there. False for another depth or at the end
// of the data inside a row.
bool DecodePcxRow(const std::vector<uint8_t>& bytes, size_t& at, const TPcxLayout& layout,
                  std::vector<int16_t>& pixels, int32_t& largest);

}  // namespace zarn
