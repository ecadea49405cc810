// Reading BMP pictures: a bounds-checked decoder of the uncompressed BMP
// forms (1, 4 and 8 bits with a colour table, 16, 24 and 32 bits, with or
// without bit-field masks) and a reader of a whole folder of them, from which
// the program's named pictures are loaded. Every byte of a file is treated as
// hostile: a file that is short, inconsistent or too large is refused with a
// reason and never read outside its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace zarn::platform {

enum class BmpError {
  None,
  Unreadable,   // the file cannot be opened or read
  Truncated,    // the headers, the colour table or the rows end past the data
  NotBmp,       // no "BM" signature
  BadHeader,    // impossible sizes, planes or colour counts
  Unsupported,  // compressed, a core header or an unknown bit depth
  TooLarge,     // larger than the limits below
  BadOffset,    // the pixel offset points into the headers or past the data
};
const char* BmpErrorText(BmpError error);

// Limits that keep a hostile header from asking for absurd amounts of memory.
inline constexpr int32_t kMaxBmpSide = 16384;
inline constexpr uint64_t kMaxBmpPixels = uint64_t(64) << 20;
inline constexpr uint64_t kMaxBmpFileBytes = uint64_t(512) << 20;

// Decodes a BMP file image. On success `out` holds the picture with its top
// row first; on any fault `out` is left as it was.
BmpError DecodeBmp(const uint8_t* data, size_t size, Surface& out);

// Reads and decodes one file.
BmpError ReadBmpFile(const std::string& path, Surface& out);

struct NamedPicture {
  std::string name;  // the file name without its extension
  Surface picture;
};

// Every regular file directly in `folder` whose extension is ".bmp" in any
// case, decoded, in byte order of the file names. The names of files that
// were refused go to `refused` with the reason. A missing folder gives none.
std::vector<NamedPicture> ReadBmpFolder(const std::string& folder,
                                        std::vector<std::string>* refused = nullptr);

}  // namespace zarn::platform
