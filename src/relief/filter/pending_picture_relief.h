// Reliefs from pictures and the few relief-filter routines that the raster
// module and the picture commands need before the relief-filter module
// arrives: each has the name and arguments it will keep there and the least
// behaviour its callers rely on. Move each to its own unit (and delete it
// here) when that is built.
//
// A picture becomes the current relief cell for pixel, its grey value (or,
// for PCX and 8-bit BMP pictures read directly, its pixel value) the
// height. The scale dialog that follows a picture import elsewhere is not
// here: keepView 1 makes the relief span 0.5 mm and keeps the picture's own
// cell sizes. A picture that yields no relief leaves the previous relief in
// place.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/files/relief_header.h"

namespace zarn {

// --- Pictures into reliefs ---------------------------------------------------------------

// The file dialog for a picture (folder from settings section 10, stored
// back when a file was chosen); name is empty when cancelled. True when a
// file was chosen.
bool ChoosePictureFile(std::string& name, int32_t maxLength);
// Asks a picture and turns it into the current relief; true when a relief
// resulted.
bool PictureToReliefDialog(uint8_t keepView);
// True when a relief resulted; otherwise the previous relief is back.
bool LoadPictureAsRelief(const std::string& name, uint8_t keepView);
// By the extension (upper-cased): .BMP, .GIF, .JPG/.JPEG through the grey
// loaders, .PCX, .TIF/.TIFF; anything else does nothing.
void PictureToRelief(const std::string& name);
// kind 0 BMP, 1 GIF, 2 JPEG. Heights are the fine-mode grey values; the
// step is 0.02 when the highest is below 256, else 0.0002.
void PictureFileToRelief(const std::string& pictureName, int16_t kind,
                         const std::string& reliefName);
// 1, 4 and 8 bits per pixel; error text 28 for other depths or a truncated
// file, which leave the relief file empty.
void PcxToRelief(const std::string& pictureName, const std::string& reliefName);
// Uncompressed 8-bit BMP read directly: the palette indices are the
// heights (also called BmpToRelief). Any other BMP: warning text 26.
void Bmp8ToRelief(const std::string& pictureName, const std::string& reliefName);

// The cell sizes the grey loaders' pictures get (BMP by its pixels per
// metre, GIF 100 mm along the longer side, JPEG by its density fields).
void PictureCellSizes(const std::string& pictureName, int16_t kind, int32_t width,
                      int32_t height, float& cellX, float& cellY);

// --- Pictures of reliefs ---------------------------------------------------------------

// Writes a 16-bit relief file as an 8-bit BMP with the 1078-byte header and
// a grey palette, bottom row first, grey (h - min) x 255 div (max - min);
// through a temporary file renamed when complete. Esc stops it (nothing is
// written). False when nothing was written.
bool SaveReliefAsPicture(const std::string& reliefName, const std::string& pictureName);

}  // namespace zarn
