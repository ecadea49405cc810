#include "raster/drawing_bitmap.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <cstdio>
#include <vector>

#include "foundation/drawing_device.h"

namespace zarn {

namespace {

std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot);
}

}  // namespace

void CreateDrawingBitmap(TDrawingBitmap& bitmap, int32_t width, int32_t height) {
  bitmap.Picture = platform::Surface(width, height, 0x00FFFFFF);
  bitmap.PictureCanvas.SetTarget(&bitmap.Picture);
  bitmap.PictureCanvas.palette = CurrentCanvas().palette;
  bitmap.PictureCanvas.font = CurrentCanvas().font;
  bitmap.Previous = SwapCurrentCanvas(&bitmap.PictureCanvas);
  bitmap.Active = true;
}

bool SaveDrawingBitmap(TDrawingBitmap& bitmap, const std::string& fileName, int16_t quality) {
  if (bitmap.Active) {
    SwapCurrentCanvas(bitmap.Previous);
    bitmap.Active = false;
  }
  const std::string ext = ExtensionOf(fileName);
  if (ext == ".BMP") return platform::SaveSurfaceBmp(bitmap.Picture, fileName);
  if (ext == ".JPG") return SaveSurfaceJpeg(bitmap.Picture, fileName, quality);
  if (ext == ".GIF") return SaveSurfaceGif(bitmap.Picture, fileName);
  return true;
}

bool SaveSurfaceJpeg(const platform::Surface& s, const std::string& path, int quality) {
  if (s.width <= 0 || s.height <= 0) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = JDIMENSION(s.width);
  cinfo.image_height = JDIMENSION(s.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(size_t(s.width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const platform::Pixel* src = s.pixels.data() + size_t(cinfo.next_scanline) * size_t(s.width);
    for (int32_t x = 0; x < s.width; ++x) {
      row[size_t(x) * 3] = JSAMPLE(src[x] >> 16);
      row[size_t(x) * 3 + 1] = JSAMPLE(src[x] >> 8);
      row[size_t(x) * 3 + 2] = JSAMPLE(src[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

bool SaveSurfaceGif(const platform::Surface& s, const std::string& path) {
  if (s.width <= 0 || s.height <= 0 || s.width > 65535 || s.height > 65535) return false;
  const size_t n = size_t(s.width) * size_t(s.height);
  std::vector<GifByteType> red(n), green(n), blue(n), index(n);
  for (size_t i = 0; i < n; ++i) {
    red[i] = GifByteType(s.pixels[i] >> 16);
    green[i] = GifByteType(s.pixels[i] >> 8);
    blue[i] = GifByteType(s.pixels[i]);
  }
  int colours = 256;
  std::vector<GifColorType> map(256);
  if (GifQuantizeBuffer(unsigned(s.width), unsigned(s.height), &colours, red.data(), green.data(),
                        blue.data(), index.data(), map.data()) == GIF_ERROR)
    return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return false;
  ColorMapObject* cmap = GifMakeMapObject(256, map.data());
  bool ok = cmap && EGifPutScreenDesc(gif, s.width, s.height, 8, 0, cmap) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, s.width, s.height, false, nullptr) == GIF_OK;
  for (int32_t y = 0; ok && y < s.height; ++y)
    ok = EGifPutLine(gif, index.data() + size_t(y) * size_t(s.width), s.width) == GIF_OK;
  GifFreeMapObject(cmap);
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok;
}

}  // namespace zarn
