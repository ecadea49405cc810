/*
 * Turns the bytes of BMP files into surfaces whose rows run top first. DecodeBmp does the checking
 * and unpacking on a block of memory, ReadBmpFile loads one file into such a block, and
 * ReadBmpFolder runs that over a sorted list of files and gathers the results. Nothing is kept
 * between calls. Inside the decoder the order of the checks matters: header length, dimensions,
 * colour table, pixel offset and row bytes are each settled before the reads that depend on them,
 * so the pixel loops carry no bounds checks of their own.
 */
#include "platform/bitmap_store.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace zarn::platform {

namespace {

// Assembles the value byte by byte, low byte first, so neither alignment nor the host's byte order
// matters. The caller must have checked that the bytes exist.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t kFileHeaderBytes = 14;

// One colour channel given by a bit mask, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    // The span from the lowest to the highest set bit: 0x7C00 gives shift 10 and 32 - 17 - 10 = 5
    // bits.
    bits = 32 - std::countl_zero(m) - shift;
  }
  uint8_t Of(uint32_t value) const {
    if (bits == 0) return 0;
    const uint32_t v = (value & mask) >> shift;
    // Wide channels keep their top eight bits; a 10-bit value drops its lowest two.
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    // Scales so that the largest value reaches 255: in 5 bits, 31 gives 255 and 16 gives 131.
    return uint8_t(v * 255u / ((1u << bits) - 1u));
  }
};

// The smallest accepted size is 40, and DecodeBmp relies on that to read fixed fields up to byte
// 54.
bool KnownInfoHeader(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

}  // namespace

const char* BmpErrorText(BmpError error) {
  switch (error) {
    case BmpError::None: return "read";
    case BmpError::Unreadable: return "cannot be read";
    case BmpError::Truncated: return "ends too early";
    case BmpError::NotBmp: return "is not a BMP file";
    case BmpError::BadHeader: return "has an impossible header";
    case BmpError::Unsupported: return "is a BMP form that is not read";
    case BmpError::TooLarge: return "is too large";
    case BmpError::BadOffset: return "has a bad pixel offset";
  }
  return "?";
}

BmpError DecodeBmp(const uint8_t* data, size_t size, Surface& out) {
  if (data == nullptr || size < 2) return BmpError::Truncated;
  if (data[0] != 'B' || data[1] != 'M') return BmpError::NotBmp;
  // Covers just the file header and the length word of the info header, which has to be read
  // before the rest can be measured.
  if (size < kFileHeaderBytes + 4) return BmpError::Truncated;
  const uint32_t infoSize = U32(data + 14);
  if (infoSize == 12) return BmpError::Unsupported;  // the old core header
  if (!KnownInfoHeader(infoSize)) return BmpError::BadHeader;
  if (size < kFileHeaderBytes + infoSize) return BmpError::Truncated;

  const int32_t width = int32_t(U32(data + 18));
  const int32_t rawHeight = int32_t(U32(data + 22));
  const uint16_t planes = U16(data + 26);
  const uint16_t bpp = U16(data + 28);
  const uint32_t compression = U32(data + 30);
  const uint32_t coloursUsed = U32(data + 46);
  // INT32_MIN is refused because negating it for a top-down picture would overflow.
  if (planes != 1 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
    return BmpError::BadHeader;
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return BmpError::Unsupported;
  const bool bitfields = compression == kBiBitfields && (bpp == 16 || bpp == 32);
  if (compression != kBiRgb && !bitfields) return BmpError::Unsupported;
  // Both limits are needed: 16384 x 16384 passes the side check but has four times the pixels
  // allowed.
  if (width > kMaxBmpSide || height > kMaxBmpSide ||
      uint64_t(width) * uint64_t(height) > kMaxBmpPixels)
    return BmpError::TooLarge;

  // Bit-field masks follow a 40-byte header, or lie inside a longer one.
  size_t tableStart = kFileHeaderBytes + infoSize;
  uint32_t masks[3] = {0, 0, 0};
  if (bitfields) {
    const size_t at = kFileHeaderBytes + 40;
    // After a 40-byte header the three masks push the colour table from byte 54 to byte 66.
    if (infoSize == 40) tableStart += 12;
    if (size < at + 12) return BmpError::Truncated;
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + at + 4 * i);
  } else if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }

  uint32_t tableCount = 0;
  if (bpp <= 8) {
    const uint32_t full = 1u << bpp;
    if (coloursUsed > full) return BmpError::BadHeader;
    // A count of 0 stands for the full table, so 4 bits per pixel gives 16 entries.
    tableCount = coloursUsed == 0 ? full : coloursUsed;
  }
  // Computed in 64 bits and checked before the table is allocated or read.
  const uint64_t tableEnd = uint64_t(tableStart) + 4ull * tableCount;
  if (tableEnd > size) return BmpError::Truncated;

  const uint64_t offset = U32(data + 10);
  if (offset < tableEnd || offset > size) return BmpError::BadOffset;
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
  const uint64_t rowBytes = ((uint64_t(width) * bpp + 31) / 32) * 4;
  // Subtracting cannot wrap, since the offset was just found to be no larger than the size.
  if (rowBytes * uint64_t(height) > size - offset) return BmpError::Truncated;

  std::vector<Pixel> table(tableCount);
  for (uint32_t i = 0; i < tableCount; ++i) {
    const uint8_t* e = data + tableStart + 4 * i;  // blue, green, red, reserved
    table[i] = (Pixel(e[2]) << 16) | (Pixel(e[1]) << 8) | Pixel(e[0]);
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

  Surface picture(width, height, 0);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* row = data + offset + rowBytes * uint64_t(r);
    const int32_t y = topDown ? r : height - 1 - r;
    Pixel* dst = picture.pixels.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      Pixel p = 0;
      if (bpp <= 8) {
        const uint64_t bit = uint64_t(x) * bpp;
        const uint8_t byte = row[bit / 8];
        // The leftmost pixel sits in the highest bits: at 4 bits per pixel, x = 0 shifts by 4 and
        // x = 1 by 0.
        const uint32_t index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1u);
        p = index < tableCount ? table[index] : 0;  // an index past the table is black
      } else if (bpp == 24) {
        const uint8_t* s = row + size_t(x) * 3;
        p = (Pixel(s[2]) << 16) | (Pixel(s[1]) << 8) | Pixel(s[0]);
      } else {
        const uint32_t v = bpp == 16 ? U16(row + size_t(x) * 2) : U32(row + size_t(x) * 4);
        p = (Pixel(red.Of(v)) << 16) | (Pixel(green.Of(v)) << 8) | Pixel(blue.Of(v));
      }
      dst[x] = p;
    }
  }
  // Handed over only after the last row, which keeps the promise that a refused file leaves `out`
  // alone.
  out = std::move(picture);
  return BmpError::None;
}

BmpError ReadBmpFile(const std::string& path, Surface& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return BmpError::Unreadable;
  std::vector<uint8_t> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(f) : -1;
  ok = ok && length >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  // Tested before the buffer is sized, so an oversized file costs no memory.
  if (ok && uint64_t(length) > kMaxBmpFileBytes) {
    std::fclose(f);
    return BmpError::TooLarge;
  }
  if (ok) {
    bytes.resize(size_t(length));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) return BmpError::Unreadable;
  return DecodeBmp(bytes.data(), bytes.size(), out);
}

std::vector<NamedPicture> ReadBmpFolder(const std::string& folder,
                                        std::vector<std::string>* refused) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  // The error-code forms do not throw; a failure to open or advance ends the walk with the files
  // found so far.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".bmp") files.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  std::vector<NamedPicture> pictures;
  for (const fs::path& file : files) {
    Surface picture;
    const BmpError error = ReadBmpFile(file.string(), picture);
    if (error == BmpError::None) {
      pictures.push_back({file.stem().string(), std::move(picture)});
    } else if (refused != nullptr) {
      refused->push_back(file.filename().string() + " " + BmpErrorText(error));
    }
  }
  return pictures;
}

}  // namespace zarn::platform
