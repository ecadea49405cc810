/*
 * Draws previews of two kinds of files. An element file is read twice through ForEachRecord: the
 * first pass checks it and finds the bounding box, the second draws with the scale fitted to that
 * box. A relief file is sampled: for each pixel line one stored row is sought, read and turned
 * into grey values. Both functions return false on files they cannot use, and DrawPreviewError
 * supplies the message for that case.
 */
#include "ui/dialog_previews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "platform/files.h"

namespace zarn {

namespace {

// One byte Op and three 4-byte floats. The struct may contain padding, so records are decoded
// field by field and never read straight into it.
constexpr size_t kRecord = 13;
// The buffer holds whole records, so no record is split between two reads.
constexpr size_t kChunkRecords = 5040;

struct TPreviewRecord {
  uint8_t Op;
  float X, Y, Z;
};

TPreviewRecord Decode(const char* p) {
  TPreviewRecord r{};
  r.Op = static_cast<uint8_t>(p[0]);
  // The floats sit at odd offsets in the buffer; memcpy avoids an unaligned access.
  std::memcpy(&r.X, p + 1, 4);
  std::memcpy(&r.Y, p + 5, 4);
  std::memcpy(&r.Z, p + 9, 4);
  return r;
}

// Calls f for every record; false on a partial record at the end or a read
// failure.
template <typename F>
bool ForEachRecord(std::ifstream& in, F f) {
  // The previous pass leaves the stream in the end-of-file state, in which a seek or read would
  // fail; clearing it makes a second pass possible.
  in.clear();
  in.seekg(0);
  std::vector<char> buffer(kChunkRecords * kRecord);
  while (true) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    // 30 bytes leave 30 % 13 = 4 over, so the file is rejected. Records of this chunk are then not
    // passed on, but those of earlier chunks already were.
    if (got % kRecord != 0) return false;
    for (size_t i = 0; i < got; i += kRecord) f(Decode(buffer.data() + i));
    // A short read is the last one. A file that fills its last chunk exactly ends with a read of 0
    // bytes, and an empty file counts as whole.
    if (got < buffer.size()) return true;
  }
}

std::ifstream OpenExisting(const std::string& path) {
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(path));
  return found.empty() ? std::ifstream() : std::ifstream(found, std::ios::binary);
}

}  // namespace

bool DrawElementFileBoxPreview(const std::string& path, int32_t w, int32_t h) {
  std::ifstream in = OpenExisting(path);
  if (!in.is_open()) return false;
  // The box starts inside out. If no point is found the values stay at 1e20 and fail the 1e9 test
  // below, so a file without drawable points is refused.
  double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
  const bool whole = ForEachRecord(in, [&](const TPreviewRecord& r) {
    if (r.Op < 10 || r.Op > 14 || !std::isfinite(r.X) || !std::isfinite(r.Y)) return;
    minX = std::min<double>(minX, r.X);
    maxX = std::max<double>(maxX, r.X);
    minY = std::min<double>(minY, r.Y);
    maxY = std::max<double>(maxY, r.Y);
  });
  if (!whole || std::fabs(minX) > 1e9 || std::fabs(maxX) > 1e9 || std::fabs(minY) > 1e9 ||
      std::fabs(maxY) > 1e9 || w <= 4 || h <= 4)
    return false;
  // The minimum extent keeps the scale above zero for a single point or a straight horizontal or
  // vertical line.
  const double dx = std::max(maxX - minX, 0.00001), dy = std::max(maxY - minY, 0.00001);
  // World units per pixel, with 4 pixels kept free; the larger value wins so that both directions
  // fit. A 200 x 50 drawing in a 104 x 54 box gives sx = 2 and sy = 1, so scale is 2 and the
  // height is centred with top = maxY + (108 - 50) / 2.
  const double sx = dx / (w - 4), sy = dy / (h - 4);
  double scale = 0, left = 0, top = 0;
  if (sx > sy) {
    scale = sx;
    left = minX - scale;
    top = maxY + (h * scale - dy) / 2;
  } else {
    scale = sy;
    left = minX - (w * scale - dx) / 2;
    top = maxY + scale;
  }
  SetLineStyle(0, 0, 1);
  SetColorRGB(0);
  uint32_t colour = 0;
  ForEachRecord(in, [&](const TPreviewRecord& r) {
    if (r.Op == 151) {
      // The colour travels as the integer value of Z.
      const double z = std::isfinite(r.Z) ? std::clamp<double>(r.Z, -2147483648.0, 2147483647.0) : 0;
      // The low 24 bits are the colour: 255 gives 0x0000FF, -1 gives 0xFFFFFF.
      const uint32_t wanted = static_cast<uint32_t>(static_cast<int32_t>(z)) & 0xFFFFFF;
      if (wanted != colour) {
        colour = wanted;
        SetColorRGB(colour);
      }
      return;
    }
    // Only a drawn point lies within the box; any other record's X and Y
    // may be anything and are never turned into pixels.
    if (r.Op < 10 || r.Op > 14 || !std::isfinite(r.X) || !std::isfinite(r.Y) ||
        std::fabs(r.X) > 1e9 || std::fabs(r.Y) > 1e9)
      return;
    const int32_t x = static_cast<int32_t>(std::nearbyint((r.X - left) / scale));
    // World Y grows upwards and pixel Y downwards, hence top minus Y.
    const int32_t y = static_cast<int32_t>(std::nearbyint((top - r.Y) / scale));
    if (r.Op == 10 || r.Op == 12 || r.Op == 14) LineToXY(x, y);
    if (r.Op == 11 || r.Op == 13) MoveToXY(x, y);
  });
  SetColorRGB(0);
  return true;
}

bool DrawForeignReliefPreview(const std::string& path, int32_t w, int32_t h) {
  std::ifstream in = OpenExisting(path);
  if (!in.is_open() || w < 1 || h < 1) return false;
  unsigned char header[128];
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (in.gcount() != static_cast<std::streamsize>(sizeof header)) return false;
  // Puts a 16-bit value together from two bytes, low byte first, at any offset.
  auto u16 = [&](int at) { return static_cast<uint16_t>(header[at] | header[at + 1] << 8); };
  const int32_t rows = u16(9), cols = u16(11);
  const int32_t low = static_cast<int16_t>(u16(29)), high = static_cast<int16_t>(u16(31));
  // Equal limits would make the grey formula divide by zero.
  if (rows < 2 || rows > 32000 || cols < 2 || cols > 32000 || low == high) return false;
  // Stored rows are padded to a multiple of 16 bytes: 100 columns need 200 bytes and take 208.
  const size_t rowBytes = (static_cast<size_t>(cols) * 2 + 15) / 16 * 16;
  int32_t pw = w, ph = h, x0 = 0, y0 = 0;
  double step = 0;
  // The longer side of the relief sets the step, and the other side is scaled by it and centred.
  // 100 columns by 200 rows in an 80 x 80 box give step 2.5, pw 40 and x0 20.
  if (cols < rows) {
    pw = static_cast<int32_t>(std::nearbyint(static_cast<double>(cols) * h / rows));
    x0 = (w - pw) / 2;
    step = static_cast<double>(rows) / h;
  } else {
    ph = static_cast<int32_t>(std::nearbyint(static_cast<double>(rows) * w / cols));
    y0 = (h - ph) / 2;
    step = static_cast<double>(cols) / w;
  }
  std::vector<unsigned char> row(rowBytes);
  for (int32_t r = 0; r < ph; ++r) {
    const int64_t stored = std::min<int64_t>(static_cast<int64_t>(r * step), rows - 1);
    in.clear();
    in.seekg(static_cast<std::streamoff>(128 + stored * static_cast<int64_t>(rowBytes)));
    in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(rowBytes));
    // A truncated file is noticed only here, when the lines above may already be on the screen.
    if (in.gcount() != static_cast<std::streamsize>(rowBytes)) return false;
    for (int32_t x = 0; x < pw; ++x) {
      const int64_t cell = std::min<int64_t>(static_cast<int64_t>(x * step), cols - 1);
      const int32_t height =
          static_cast<int16_t>(row[static_cast<size_t>(cell) * 2] |
                               row[static_cast<size_t>(cell) * 2 + 1] << 8);
      // Maps low to 0 and high to 255, limiting heights beyond them. With low 100 and high 300 a
      // height of 200 gives 100 * 255 / 200 = 127.
      const int64_t grey = std::clamp<int64_t>(
          static_cast<int64_t>(height - low) * 255 / (high - low), 0, 255);
      PutGreyPixel(x0 + x, y0 + r, static_cast<uint8_t>(grey));
    }
  }
  return true;
}

void DrawPreviewError() {
  SetColorRGB(0);
  SetTransparentText(true);
  const std::string text = GetText(9918, -39);
  OutTextArial(20, 40, text);
  OutTextArial(19, 39, text);
  OutTextArial(21, 41, text);
  ResetWriteMode();
}

}  // namespace zarn
