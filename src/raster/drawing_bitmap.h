// A picture as a drawing target: CreateDrawingBitmap makes a 24-bit picture
// the drawing device's target; SaveDrawingBitmap writes it as a Windows
// bitmap, a JPEG or a GIF (by the name's extension) and gives the device
// back to the screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"

namespace zarn {

struct TDrawingBitmap {
  platform::Surface Picture;
  platform::Canvas PictureCanvas;
  platform::Canvas* Previous = nullptr;
  bool Active = false;
};

// The picture, white, becomes the target of the drawing device.
void CreateDrawingBitmap(TDrawingBitmap& bitmap, int32_t width, int32_t height);
// Ends drawing into the picture and writes it: ".BMP", ".JPG" (quality 1 to
// 100) or ".GIF" (upper-case extension); any other extension writes
// nothing and counts as done. False when the write failed.
bool SaveDrawingBitmap(TDrawingBitmap& bitmap, const std::string& fileName, int16_t quality);

// Loads the BMP file and writes it as a JPEG of the quality (1 to 100),
// through a temporary file; false when it could not be read or written.
bool ConvertBmpToJpeg(const std::string& bmpName, const std::string& jpegName, int16_t quality);

// The writers (true when the whole file was written).
bool SaveSurfaceJpeg(const platform::Surface& s, const std::string& path, int quality);
bool SaveSurfaceGif(const platform::Surface& s, const std::string& path);

}  // namespace zarn
