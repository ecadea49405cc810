/*
 * Turns the bytes of BMP, GIF and JPEG files into palette indices or blue-green-red bytes, and
 * writes indexed pictures out again as 8-bit BMP. The whole-picture decoders clear the target,
 * check the header, set size and format, and only then take pixel memory; a refusal goes through
 * Fail, which empties the picture again. Both JPEG entry points share RunJpegJob and differ in
 * their begin and row callbacks: one fills a picture, the other passes rows on and keeps none.
 */
#include "ui/picture_decoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "platform/files.h"

// libjpeg's headers need the size types of <cstdio> first.
#include <jerror.h>
#include <jpeglib.h>

#if defined(ZARN_HAVE_GIFLIB)
#include <gif_lib.h>
#endif

namespace zarn {

// Back to the state of a new picture. Emptying a vector keeps its capacity, so shrink_to_fit asks
// for the pixel memory to be released too.
void TDecodedPicture::Clear() {
  Width = 0;
  Height = 0;
  Format = TPixelFormat::Bits24;
  Palette = {};
  PaletteCount = 0;
  Indices.clear();
  Indices.shrink_to_fit();
  Bgr.clear();
  Bgr.shrink_to_fit();
}

namespace {

// Size, format or pixels may already be set when a later check fails, so the picture is cleared
// here and the caller never gets half of one.
bool Fail(TDecodedPicture& picture, std::string& error, std::string why) {
  picture.Clear();
  error = std::move(why);
  return false;
}

// These little-endian reads check no bounds: the caller makes sure that at + 1, or at + 3 for 32
// bits, lies inside b. Bytes 34 12 (hex) give 0x1234.
uint16_t U16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}
int32_t I32(std::span<const uint8_t> b, size_t at) { return int32_t(U32(b, at)); }

// The size limits every decoder applies before it takes pixel memory.
bool SizeAllowed(int64_t width, int64_t height, std::string& why) {
  if (width <= 0 || height <= 0) {
    why = "picture size " + std::to_string(width) + " x " + std::to_string(height) +
          " is empty";
    return false;
  }
  // The sides are tested first, so the product is at most 32767 x 32767 and cannot overflow. 8000
  // x 7000 passes the side test but is refused for its 56 million pixels.
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    why = "picture size " + std::to_string(width) + " x " + std::to_string(height) +
          " exceeds the limit";
    return false;
  }
  return true;
}

// Takes the pixel memory of the picture's format; false when there is none.
bool Allocate(TDecodedPicture& p) {
  try {
    // Width, Height and Format must be set before the call: the format decides between one index
    // byte and three colour bytes per pixel.
    const size_t n = size_t(p.Width) * size_t(p.Height);
    if (p.Indexed()) {
      p.Indices.assign(n, 0);
    } else {
      p.Bgr.assign(n * 3, 0);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void GreyPalette(TDecodedPicture& p) {
  for (int i = 0; i < 256; ++i) p.Palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  p.PaletteCount = 256;
}

}  // namespace

// --- BMP ---------------------------------------------------------------------------------

bool DecodeBmp(std::span<const uint8_t> b, TDecodedPicture& p, std::string& error) {
  p.Clear();
  constexpr size_t kFileHeader = 14;
  const int64_t fileSize = int64_t(b.size());
  if (b.size() < kFileHeader + 4) return Fail(p, error, "file too short for a BMP header");
  if (b[0] != 'B' || b[1] != 'M') return Fail(p, error, "not a BMP file (no BM signature)");
  const int64_t dataOffset = U32(b, 10);
  const uint32_t headerSize = U32(b, 14);
  // These sizes and the length check after them cover the fixed reads below: the 12-byte header
  // ends at byte 26, the 40-byte one at 54, beyond the colour count at 46 to 49.
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
      headerSize != 108 && headerSize != 124) {
    return Fail(p, error,
                "unsupported BMP information header of " + std::to_string(headerSize) + " bytes");
  }
  if (int64_t(kFileHeader) + headerSize > fileSize) {
    return Fail(p, error, "truncated BMP information header");
  }
  const bool core = headerSize == 12;
  int64_t width = 0, height = 0;
  uint32_t planes = 0, bits = 0, compression = 0, coloursUsed = 0;
  if (core) {
    width = U16(b, 18);
    height = U16(b, 20);
    planes = U16(b, 22);
    bits = U16(b, 24);
  } else {
    width = I32(b, 18);
    height = I32(b, 22);
    planes = U16(b, 26);
    bits = U16(b, 28);
    compression = U32(b, 30);
    coloursUsed = U32(b, 46);
  }
  if (planes != 1) return Fail(p, error, "BMP with " + std::to_string(planes) + " planes");
  const bool bitsKnown = core ? (bits == 1 || bits == 4 || bits == 8 || bits == 24)
                              : (bits == 1 || bits == 4 || bits == 8 || bits == 16 ||
                                 bits == 24 || bits == 32);
  if (!bitsKnown) {
    return Fail(p, error, "unsupported BMP depth of " + std::to_string(bits) + " bits per pixel");
  }
  switch (compression) {
    case 0:
      break;
    case 3:
      if (bits != 16 && bits != 32) {
        return Fail(p, error, "colour masks on a BMP of " + std::to_string(bits) + " bits");
      }
      break;
    case 1:
    case 2:
      return Fail(p, error, "run-length compressed BMP is not supported");
    case 4:
    case 5:
      return Fail(p, error, "BMP with an embedded JPEG or PNG is not supported");
    default:
      return Fail(p, error, "unknown BMP compression " + std::to_string(compression));
  }
  // A negative height marks rows stored from the top down. In 64 bits even -2147483648 can be
  // negated; the size limit then refuses it.
  const bool topDown = height < 0;
  const int64_t rows = topDown ? -height : height;
  std::string why;
  if (!SizeAllowed(width, rows, why)) return Fail(p, error, why);

  // Colour masks follow a 40-byte header and lie inside the longer ones;
  // either way they start at byte 54.
  int64_t paletteOffset = int64_t(kFileHeader) + headerSize;
  uint32_t masks[3] = {0, 0, 0};
  if (compression == 3) {
    // The masks move the palette start from 54 to 66 after a 40-byte header; the longer headers
    // already count them in their own size.
    if (headerSize == 40) paletteOffset += 12;
    if (54 + 12 > fileSize) return Fail(p, error, "truncated BMP colour masks");
    masks[0] = U32(b, 54);
    masks[1] = U32(b, 58);
    masks[2] = U32(b, 62);
  }
  TPixelFormat format = TPixelFormat::Bits24;
  switch (bits) {
    case 1: format = TPixelFormat::Bits1; break;
    case 4: format = TPixelFormat::Bits4; break;
    case 8: format = TPixelFormat::Bits8; break;
    case 24: format = TPixelFormat::Bits24; break;
    case 16: {
      // Without masks 16-bit pixels are 5-5-5. With masks only exact 5-5-5 or 5-6-5 passes, since
      // the unpacking below has fixed shifts for these two.
      const bool five = compression == 0 ||
                        (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F);
      const bool six = compression == 3 &&
                       (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F);
      if (!five && !six) return Fail(p, error, "unsupported colour masks of a 16-bit BMP");
      format = five ? TPixelFormat::Bits15 : TPixelFormat::Bits16;
      break;
    }
    case 32:
      if (compression == 3 &&
          !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) {
        return Fail(p, error, "unsupported colour masks of a 32-bit BMP");
      }
      format = TPixelFormat::Bits32;
      break;
    default:
      break;
  }

  const int64_t entrySize = core ? 3 : 4;
  int64_t paletteCount = 0;
  if (bits <= 8) {
    const int64_t most = int64_t(1) << bits;
    // A count of 0 stands for the full palette, 16 entries at 4 bits. Above 8 bits paletteCount
    // stays 0 and the header's colour count is ignored.
    paletteCount = coloursUsed == 0 ? most : int64_t(coloursUsed);
    if (paletteCount > most) {
      return Fail(p, error,
                  "palette of " + std::to_string(paletteCount) + " entries on a " +
                      std::to_string(bits) + "-bit BMP");
    }
  }
  const int64_t paletteEnd = paletteOffset + paletteCount * entrySize;
  if (paletteEnd > fileSize) return Fail(p, error, "truncated BMP palette");
  if (dataOffset < paletteEnd) {
    return Fail(p, error,
                "pixel data offset " + std::to_string(dataOffset) +
                    " lies inside the headers or the palette");
  }
  // Rows are padded to 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units,
  // 16 bytes.
  const int64_t stride = (width * bits + 31) / 32 * 4;
  // The last row must be present with its padding. Once this holds, the copy loops below need no
  // bounds checks of their own.
  const int64_t needed = dataOffset + stride * rows;
  if (needed > fileSize) {
    return Fail(p, error,
                "truncated pixel data: " + std::to_string(needed) + " bytes needed, the file has " +
                    std::to_string(fileSize));
  }

  p.Width = int32_t(width);
  p.Height = int32_t(rows);
  p.Format = format;
  // An index beyond the stored count still finds an entry: Palette holds 256, and Clear has zeroed
  // those not filled here.
  if (p.Indexed()) {
    p.PaletteCount = int32_t(paletteCount);
    for (int64_t i = 0; i < paletteCount; ++i) {
      const size_t at = size_t(paletteOffset + i * entrySize);
      p.Palette[size_t(i)] = platform::PaletteEntry{b[at + 2], b[at + 1], b[at], 0};
    }
  }
  if (!Allocate(p)) return Fail(p, error, "not enough memory for the picture");

  const size_t w = size_t(width);
  for (int64_t y = 0; y < rows; ++y) {
    // Output is top row first, so a bottom-up file is read backwards: of 3 rows, y = 0 takes
    // stored row 2.
    const int64_t fileRow = topDown ? y : rows - 1 - y;
    const uint8_t* in = b.data() + dataOffset + fileRow * stride;
    if (p.Indexed()) {
      uint8_t* out = p.Indices.data() + size_t(y) * w;
      for (size_t x = 0; x < w; ++x) {
        switch (bits) {
          // The leftmost pixel is the highest bit: x = 10 lies in byte 1 and is shifted right by
          // 5.
          case 1: out[x] = uint8_t((in[x >> 3] >> (7 - (x & 7))) & 1); break;
          case 4: out[x] = uint8_t((in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
          default: out[x] = in[x]; break;
        }
      }
      continue;
    }
    uint8_t* out = p.Bgr.data() + size_t(y) * w * 3;
    for (size_t x = 0; x < w; ++x, out += 3) {
      switch (format) {
        case TPixelFormat::Bits15:
        case TPixelFormat::Bits16: {
          // Low byte first. The fields are only multiplied, so a full 5-bit value becomes 31 x 8 =
          // 248 and a full 6-bit green 63 x 4 = 252, not 255.
          const uint32_t v = uint32_t(in[2 * x] | (in[2 * x + 1] << 8));
          out[0] = uint8_t((v & 31) * 8);
          if (format == TPixelFormat::Bits15) {
            out[1] = uint8_t(((v >> 5) & 31) * 8);
            out[2] = uint8_t(((v >> 10) & 31) * 8);
          } else {
            out[1] = uint8_t(((v >> 5) & 63) * 4);
            out[2] = uint8_t(((v >> 11) & 31) * 8);
          }
          break;
        }
        case TPixelFormat::Bits32:
          std::memcpy(out, in + 4 * x, 3);
          break;
        default:
          std::memcpy(out, in + 3 * x, 3);
          break;
      }
    }
  }
  return true;
}

// --- GIF ---------------------------------------------------------------------------------

#if defined(ZARN_HAVE_GIFLIB)

namespace {

// A read position over the caller's bytes, which it does not own; pos never passes size.
struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int count) {
  auto* s = static_cast<GifSource*>(gif->UserData);
  const size_t want = count > 0 ? size_t(count) : 0;
  // Since pos stays within size, the subtraction cannot wrap. At the end of the data giflib gets
  // fewer bytes than it asked for, which it takes as a read error.
  const size_t take = std::min(want, s->size - s->pos);
  // An empty file has no bytes at all (and may have no buffer either).
  if (take == 0 || out == nullptr) return 0;
  std::memcpy(out, s->data + s->pos, take);
  s->pos += take;
  return int(take);
}

std::string GifReason(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? std::string(text) : "GIF error " + std::to_string(code);
}

// Closes the giflib handle on every way out.
struct GifHandle {
  // Stays null when opening fails, and nothing is closed then. On an error return the reason is
  // built from gif->Error before this destructor runs, so the handle is still valid at that point.
  GifFileType* gif = nullptr;
  ~GifHandle() {
    int ignored = 0;
    if (gif != nullptr) DGifCloseFile(gif, &ignored);
  }
};

}  // namespace

bool GifDecodingAvailable() { return true; }

bool DecodeGif(std::span<const uint8_t> bytes, TDecodedPicture& p, std::string& error) {
  p.Clear();
  if (bytes.empty()) return Fail(p, error, "empty file");
  // Declared before the handle and therefore destroyed after it, as giflib keeps a pointer to it
  // until the file is closed.
  GifSource source{bytes.data(), bytes.size(), 0};
  int code = 0;
  GifHandle h;
  h.gif = DGifOpen(&source, ReadGifBytes, &code);
  if (h.gif == nullptr) return Fail(p, error, GifReason(code));
  GifFileType* gif = h.gif;
  // Walks the records up to the first image descriptor and leaves giflib standing at that frame's
  // pixel data. Frames after it are never read.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Fail(p, error, GifReason(gif->Error));
    if (type == EXTENSION_RECORD_TYPE) {
      int extCode = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &extCode, &ext) == GIF_ERROR) {
        return Fail(p, error, GifReason(gif->Error));
      }
      // The blocks of an extension must be read to the end, where ext becomes null, before the
      // next record can be fetched. Their contents are not used.
      while (ext != nullptr) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
          return Fail(p, error, GifReason(gif->Error));
        }
      }
      continue;
    }
    if (type == TERMINATE_RECORD_TYPE) return Fail(p, error, "GIF file holds no picture");
    if (type != IMAGE_DESC_RECORD_TYPE) return Fail(p, error, "unknown GIF record");
    if (DGifGetImageDesc(gif) == GIF_ERROR) return Fail(p, error, GifReason(gif->Error));
    break;
  }

  // The first frame, placed on the logical screen; a frame reaching beyond
  // the screen widens the picture.
  const GifImageDesc& d = gif->Image;
  std::string why;
  if (!SizeAllowed(d.Width, d.Height, why)) return Fail(p, error, why);
  if (d.Left < 0 || d.Top < 0) return Fail(p, error, "GIF frame outside the picture");
  // On a screen 100 wide, a frame 20 wide at left 90 gives max(100, 110) = 110. The result is
  // checked again because it can exceed both sizes.
  const int64_t width = std::max<int64_t>(gif->SWidth, int64_t(d.Left) + d.Width);
  const int64_t height = std::max<int64_t>(gif->SHeight, int64_t(d.Top) + d.Height);
  if (!SizeAllowed(width, height, why)) return Fail(p, error, why);

  p.Width = int32_t(width);
  p.Height = int32_t(height);
  p.Format = TPixelFormat::Bits8;
  const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
  if (map != nullptr && map->ColorCount > 0 && map->ColorCount <= 256 && map->Colors != nullptr) {
    p.PaletteCount = map->ColorCount;
    for (int i = 0; i < map->ColorCount; ++i) {
      const GifColorType& c = map->Colors[i];
      p.Palette[size_t(i)] = platform::PaletteEntry{c.Red, c.Green, c.Blue, 0};
    }
  } else {
    // A GIF may leave the colours to the viewer: grey then.
    GreyPalette(p);
  }
  if (!Allocate(p)) return Fail(p, error, "not enough memory for the picture");
  // Cells the frame does not cover show the background index. It may lie beyond PaletteCount, but
  // not beyond the 256 entries of Palette.
  std::fill(p.Indices.begin(), p.Indices.end(), uint8_t(gif->SBackGroundColor));

  std::vector<GifPixelType> line(size_t(d.Width));
  auto readRow = [&](int32_t row) {
    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
    // The frame's row fits because the picture was made at least Left + Width wide and Top +
    // Height high.
    std::memcpy(p.Indices.data() + (size_t(d.Top) + size_t(row)) * size_t(p.Width) + size_t(d.Left),
                line.data(), line.size());
    return true;
  };
  if (d.Interlace) {
    // Interlaced rows arrive in four passes. With 10 rows the order is 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9.
    constexpr int32_t kStart[4] = {0, 4, 2, 1};
    constexpr int32_t kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int32_t row = kStart[pass]; row < d.Height; row += kStep[pass]) {
        if (!readRow(row)) return Fail(p, error, GifReason(gif->Error));
      }
    }
  } else {
    for (int32_t row = 0; row < d.Height; ++row) {
      if (!readRow(row)) return Fail(p, error, GifReason(gif->Error));
    }
  }
  return true;
}

#else

bool GifDecodingAvailable() { return false; }

bool DecodeGif(std::span<const uint8_t>, TDecodedPicture& p, std::string& error) {
  return Fail(p, error, "GIF pictures cannot be read: the program was built without giflib");
}

#endif

// --- JPEG --------------------------------------------------------------------------------
//
// libjpeg reports a fatal error by calling error_exit, which must not
// return. It jumps back to the setjmp in RunJpegJob. Only C frames of the
// library lie between the two, and RunJpegJob holds no object with a
// destructor: all C++ state lives in the caller's frame, which the jump never
// leaves, and the rows are handed over through plain callbacks that never
// throw.

namespace {

struct JpegErrorManager {
  jpeg_error_mgr base;  // first, so that cinfo->err points at the whole record
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// One decoding, whatever receives it. The record lives on the heap, owned by the entry point,
// which deletes it after RunJpegJob on success and failure alike; data and sink are borrowed.
struct JpegJob {
  const uint8_t* data;
  unsigned long size;
  JpegErrorManager err;
  jpeg_decompress_struct cinfo;
  // Receives the size (false: refuse it, with message set), then each row as
  // blue, green, red.
  void* sink;
  bool (*begin)(void* sink, uint32_t width, uint32_t height, char* message);
  void (*row)(void* sink, uint32_t y, const uint8_t* bgr);
};

void JpegErrorExit(j_common_ptr cinfo) {
  // The text has to be made before the jump, because destroying the decoder afterwards gives up
  // the state it is made from.
  auto* e = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings that mean the pixels are damaged end the decoding as errors;
// the others (and all trace messages) are dropped.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  // Level -1 is a warning; trace messages have levels from 0 up. Without the jump below libjpeg
  // would go on and fill damaged areas with made-up pixels.
  if (level != -1) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
      code == JWRN_MUST_RESYNC || code == JWRN_BOGUS_PROGRESSION) {
    JpegErrorExit(cinfo);
  }
}

// Silences the library, whose own version writes to stderr.
void JpegOutputMessage(j_common_ptr) {}

// Paper light left by one ink and by black, multiplied and rounded to the nearest value. With
// inverted inks 200 and 100: (20000 + 127) / 255 = 78. Full black gives 0 whatever the ink.
uint8_t CmykChannel(uint32_t ink, uint32_t black, bool inverted) {
  // Adobe writes the inks inverted (255 = no ink).
  if (!inverted) {
    ink = 255 - ink;
    black = 255 - black;
  }
  return uint8_t((ink * black + 127) / 255);
}

bool RunJpegJob(JpegJob* job) {
  jpeg_decompress_struct* cinfo = &job->cinfo;
  // The error record must be in place before the decoder is created, since creation can already
  // fail. The own handlers follow jpeg_std_error, which sets them all to its defaults.
  cinfo->err = jpeg_std_error(&job->err.base);
  job->err.base.error_exit = JpegErrorExit;
  job->err.base.emit_message = JpegEmitMessage;
  job->err.base.output_message = JpegOutputMessage;
  job->err.message[0] = '\0';
  // Armed before the first library call that can fail. cinfo is not changed after this point, so
  // it is still valid after a jump. Destroying also works on a decoder whose creation failed.
  if (setjmp(job->err.jump) != 0) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, job->data, job->size);
  jpeg_read_header(cinfo, TRUE);
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so that last step is done in the row loop.
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // The receiver judges the size before jpeg_start_decompress, which is where the large working
  // memory is taken.
  if (!job->begin(job->sink, cinfo->image_width, cinfo->image_height, job->err.message)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_start_decompress(cinfo);
  const JDIMENSION width = cinfo->output_width;
  const int components = cinfo->output_components;
  // The receiver was told image_width and expects rows of exactly that length, so another output
  // width must not reach it.
  if (width != cinfo->image_width || (components != 3 && components != 4)) {
    std::snprintf(job->err.message, JMSG_LENGTH_MAX, "unexpected JPEG output format");
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  // Both row buffers belong to the library's image pool and go with jpeg_destroy_decompress, also
  // after a jump.
  JSAMPARRAY buffer = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                  JPOOL_IMAGE, width * JDIMENSION(components), 1);
  JSAMPARRAY bgr = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               width * 3, 1);
  const bool inverted = cinfo->saw_Adobe_marker != 0;
  while (cinfo->output_scanline < cinfo->output_height) {
    // Taken before the read, which advances output_scanline.
    const JDIMENSION y = cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, buffer, 1) != 1) {
      std::snprintf(job->err.message, JMSG_LENGTH_MAX, "JPEG data ends early");
      jpeg_destroy_decompress(cinfo);
      return false;
    }
    const JSAMPLE* in = buffer[0];
    JSAMPLE* out = bgr[0];
    for (JDIMENSION x = 0; x < width; ++x, out += 3) {
      if (components == 3) {
        out[0] = in[3 * x + 2];
        out[1] = in[3 * x + 1];
        out[2] = in[3 * x];
      } else {
        const JSAMPLE* q = in + 4 * x;
        // Yellow ink governs blue, magenta green and cyan red; q[3] is black.
        out[0] = CmykChannel(q[2], q[3], inverted);
        out[1] = CmykChannel(q[1], q[3], inverted);
        out[2] = CmykChannel(q[0], q[3], inverted);
      }
    }
    job->row(job->sink, y, bgr[0]);
  }
  // This reads on to the end-of-image marker and can still fail, so a false result is possible
  // after the last row was delivered.
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

// The receiver of whole pictures: applies the size limits and takes the memory that JpegRow then
// fills. Reasons go into the job's fixed message buffer, cut to its length.
bool JpegBegin(void* sink, uint32_t width, uint32_t height, char* message) {
  auto* p = static_cast<TDecodedPicture*>(sink);
  std::string why;
  if (!SizeAllowed(width, height, why)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", why.c_str());
    return false;
  }
  p->Width = int32_t(width);
  p->Height = int32_t(height);
  p->Format = TPixelFormat::Bits24;
  if (!Allocate(*p)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "not enough memory for the picture");
    return false;
  }
  return true;
}

void JpegRow(void* sink, uint32_t y, const uint8_t* bgr) {
  auto* p = static_cast<TDecodedPicture*>(sink);
  if (y >= uint32_t(p->Height)) return;
  const size_t n = size_t(p->Width) * 3;
  std::memcpy(p->Bgr.data() + size_t(y) * n, bgr, n);
}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> bytes, TDecodedPicture& p, std::string& error) {
  p.Clear();
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    return Fail(p, error, "not a JPEG file (no start-of-image marker)");
  }
  // The cap also keeps the size within an unsigned long where that type has 32 bits.
  if (bytes.size() > uint64_t(kMaxPictureFileBytes)) return Fail(p, error, "JPEG file too large");
  // Zeroed: the library structures hold only plain data.
  JpegJob* job = new (std::nothrow) JpegJob{};
  if (job == nullptr) return Fail(p, error, "not enough memory for the JPEG decoder");
  job->data = bytes.data();
  job->size = static_cast<unsigned long>(bytes.size());
  job->sink = &p;
  job->begin = JpegBegin;
  job->row = JpegRow;
  const bool ok = RunJpegJob(job);
  // Copied out because the message goes with the job.
  std::string why = job->err.message;
  delete job;
  if (!ok) return Fail(p, error, why.empty() ? "JPEG file cannot be read" : "JPEG: " + why);
  return true;
}

namespace {

// Points at the caller's functions, which outlive it because the decoding ends before
// DecodeJpegRows returns.
struct JpegRowSink {
  const std::function<bool(uint32_t, uint32_t)>* begin;
  const std::function<void(uint32_t, const uint8_t*)>* row;
};

// Only an empty picture is refused here: the rows are never held whole, so
// how large a picture may be is the receiver's to judge.
bool JpegRowsBegin(void* sink, uint32_t width, uint32_t height, char* message) {
  if (width == 0 || height == 0) {
    std::snprintf(message, JMSG_LENGTH_MAX, "picture size %u x %u is empty", width, height);
    return false;
  }
  if (!(*static_cast<JpegRowSink*>(sink)->begin)(width, height)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "picture refused");
    return false;
  }
  return true;
}

void JpegRowsRow(void* sink, uint32_t y, const uint8_t* bgr) {
  (*static_cast<JpegRowSink*>(sink)->row)(y, bgr);
}

}  // namespace

// Rows go out as they are decoded and cannot be called back: on false the caller has to discard
// what it already received. begin and row must not throw, or the job would not be released. On
// success error is left as it was.
bool DecodeJpegRows(std::span<const uint8_t> bytes,
                    const std::function<bool(uint32_t width, uint32_t height)>& begin,
                    const std::function<void(uint32_t y, const uint8_t* bgr)>& row,
                    std::string& error) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    error = "not a JPEG file (no start-of-image marker)";
    return false;
  }
  if (bytes.size() > uint64_t(kMaxPictureFileBytes)) {
    error = "JPEG file too large";
    return false;
  }
  JpegJob* job = new (std::nothrow) JpegJob{};
  if (job == nullptr) {
    error = "not enough memory for the JPEG decoder";
    return false;
  }
  JpegRowSink sink{&begin, &row};
  job->data = bytes.data();
  job->size = static_cast<unsigned long>(bytes.size());
  job->sink = &sink;
  job->begin = JpegRowsBegin;
  job->row = JpegRowsRow;
  const bool ok = RunJpegJob(job);
  std::string why = job->err.message;
  delete job;
  if (!ok) error = why.empty() ? "JPEG file cannot be read" : "JPEG: " + why;
  return ok;
}

// --- Files -------------------------------------------------------------------------------

bool ReadPictureFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  const std::string path = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  std::error_code ec;
  // The form with an error code does not throw. Directories and devices count as not found.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    error = "file not found";
    return false;
  }
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "file size cannot be read";
    return false;
  }
  // Checked before the buffer is sized, so a huge file costs no memory.
  if (size > uintmax_t(kMaxPictureFileBytes)) {
    error = "file of " + std::to_string(size) + " bytes is too large for a picture";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "file cannot be opened";
    return false;
  }
  try {
    bytes.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read the file";
    return false;
  }
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  // Catches read errors and a file that shrank since its size was taken. An empty file counts as
  // read, with no bytes; the decoders refuse it themselves.
  if (in.gcount() != std::streamsize(size)) {
    bytes.clear();
    error = "file cannot be read";
    return false;
  }
  return true;
}

std::vector<uint8_t> EncodeBmp8(const TDecodedPicture& p) {
  std::vector<uint8_t> out;
  // The index count must match the size, because the row copies below rely on it.
  if (!p.Indexed() || p.Empty() || p.Indices.size() != size_t(p.Width) * size_t(p.Height)) {
    return out;
  }
  // Rounds up to a multiple of 4: width 5 gives 8.
  const size_t stride = (size_t(p.Width) + 3) & ~size_t(3);
  constexpr uint32_t kOffset = 14 + 40 + 1024;
  // Computed in 64 bits, since the file's size field has only 32; a larger image yields an empty
  // result.
  const uint64_t total = kOffset + uint64_t(stride) * uint64_t(p.Height);
  if (total > 0xFFFFFFFFu) return out;
  out.reserve(size_t(total));
  auto put16 = [&](uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out.push_back('B');
  out.push_back('M');
  put32(uint32_t(total));
  put32(0);
  put32(kOffset);
  put32(40);
  put32(uint32_t(p.Width));
  // A positive height declares the rows bottom-up, so the row loop below has to run from the last
  // row to the first.
  put32(uint32_t(p.Height));
  put16(1);
  put16(8);
  put32(0);
  put32(uint32_t(stride * size_t(p.Height)));
  put32(2835);
  put32(2835);
  // Has to agree with the palette loop, which writes all 256 entries whatever PaletteCount says,
  // and with the 1024 bytes in kOffset.
  put32(256);
  put32(0);
  for (const platform::PaletteEntry& e : p.Palette) {
    out.push_back(e.blue);
    out.push_back(e.green);
    out.push_back(e.red);
    out.push_back(0);
  }
  for (int32_t y = p.Height - 1; y >= 0; --y) {
    const uint8_t* row = p.Indices.data() + size_t(y) * size_t(p.Width);
    out.insert(out.end(), row, row + p.Width);
    // Padding up to the stride, 3 zero bytes at width 5 and none at width 8.
    out.insert(out.end(), stride - size_t(p.Width), 0);
  }
  return out;
}

}  // namespace zarn
