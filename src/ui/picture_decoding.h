// Decoding of picture files into pixels: BMP by our own reader, GIF through
// giflib, JPEG through libjpeg. These stand in for the picture classes of a
// windowing platform; the picture loaders (picture_files.h) turn what they
// give into rows of values.
//
// Every byte of a picture file is treated as hostile: header fields, offsets,
// sizes and palette counts are checked against the file before anything is
// allocated or read, and pictures beyond the limits below are refused. A
// refusal never throws; it leaves an empty picture and a short reason.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace zarn {

// Pictures larger than this are refused before any pixel memory is taken.
inline constexpr int32_t kMaxPictureSide = 32767;
inline constexpr int64_t kMaxPicturePixels = 50'000'000;
// Picture files are read whole; larger ones are refused.
inline constexpr int64_t kMaxPictureFileBytes = int64_t(256) << 20;

// How a decoded picture stored its pixels. The loaders decide by it which
// rasters they can make.
enum class TPixelFormat : uint8_t { Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32 };

using TPicturePalette = std::array<platform::PaletteEntry, 256>;

struct TDecodedPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  TPixelFormat Format = TPixelFormat::Bits24;
  // Indexed formats (1, 4 and 8 bits): the palette, padded with black
  // entries to 256, and one palette index per pixel, top row first.
  TPicturePalette Palette{};
  int32_t PaletteCount = 0;
  std::vector<uint8_t> Indices;
  // The other formats: blue, green and red per pixel, top row first. Fields
  // of 5 bits are widened by 8 and a 6-bit green by 4, as the grey formula
  // of the loaders expects.
  std::vector<uint8_t> Bgr;

  bool Indexed() const {
    return Format == TPixelFormat::Bits1 || Format == TPixelFormat::Bits4 ||
           Format == TPixelFormat::Bits8;
  }
  bool Empty() const { return Width <= 0 || Height <= 0; }
  void Clear();
};

// Each decoder returns true with the picture filled, or false with an empty
// picture and `error` saying why ("truncated pixel data", ...).
bool DecodeBmp(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error);
bool DecodeGif(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error);
bool DecodeJpeg(std::span<const uint8_t> bytes, TDecodedPicture& picture, std::string& error);
// The JPEG decoder without the whole picture in memory: `begin` gets the
// size of any picture that is not empty and judges it alone (false refuses
// the picture; the caps above are for pictures held whole), `row` each row
// top first as blue, green, red, the same bytes DecodeJpeg keeps.
bool DecodeJpegRows(std::span<const uint8_t> bytes,
                    const std::function<bool(uint32_t width, uint32_t height)>& begin,
                    const std::function<void(uint32_t y, const uint8_t* bgr)>& row,
                    std::string& error);
// False when the program was built without giflib; DecodeGif then refuses
// every file.
bool GifDecodingAvailable();

// Reads a whole file (a DOS name, found case-insensitively) of at most
// kMaxPictureFileBytes.
bool ReadPictureFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& error);

// The file image of an uncompressed 8-bit BMP (40-byte information header,
// 256 palette entries, rows bottom-up padded to 4 bytes) of an indexed
// picture; 1- and 4-bit pictures are widened to one byte per pixel.
// Empty for a picture that is not indexed.
std::vector<uint8_t> EncodeBmp8(const TDecodedPicture& picture);

}  // namespace zarn
