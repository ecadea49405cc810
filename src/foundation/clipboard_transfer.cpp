#include "foundation/clipboard_transfer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "platform/clipboard.h"
#include "raster/scan/scan_raster.h"

namespace zarn {
namespace {

constexpr size_t kShortStringMax = 255;

// Whether pixel x of a picture row counts as dark; x lies inside the
// picture, so only bytes of the picture's own pixels are read.
bool IsDarkPixel(const uint8_t* row, uint16_t bitsPerPixel, size_t x) {
  switch (bitsPerPixel) {
    case 1:
      // A clear bit of a monochrome bitmap is black.
      return (row[x / 8] & (0x80u >> (x % 8))) == 0;
    case 8:
      return row[x] == 0;
    case 16:
      return row[2 * x] == 0 && row[2 * x + 1] == 0;
    case 24:
      return row[3 * x] == 0 && row[3 * x + 1] == 0 && row[3 * x + 2] == 0;
    case 32: {
      const uint8_t* p = row + 4 * x;
      const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                         (uint32_t(p[3]) << 24);
      return int32_t(v) < 1;
    }
    default:
      return false;
  }
}

// Writes one row; false when the write fell short (the wrapper has then set
// the pending code and logged it).
bool WriteScanRow(TFileVar& f, const std::vector<uint8_t>& row) {
  if (row.empty()) return true;
  uint32_t written = 0;
  BlockWrL(f, row.data(), uint32_t(row.size()), written);
  return written == row.size();
}

}  // namespace

void CopyTextToClipboard(const std::string& s) {
  std::string text = s.substr(0, std::min(s.size(), kShortStringMax));
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  for (char& c : text) c = char(OemToAnsiChar(uint8_t(c)));
  platform::SetClipboardText(text);
}

void GetClipboardText(std::string& s) {
  s.clear();
  std::string text;
  if (!platform::GetClipboardText(text)) return;
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  if (text.size() > kShortStringMax) text.resize(kShortStringMax);
  for (char& c : text) c = char(AnsiToOemChar(uint8_t(c)));
  s = std::move(text);
}

bool ClipboardHasBitmap() { return platform::ClipboardHasPicture(); }

bool ClipboardPictureToScan() {
  platform::ClipboardBitmap picture;
  if (!platform::GetClipboardBitmap(picture) || !platform::IsValidClipboardBitmap(picture))
    return false;
  // Taking the picture over here never touches the logical palette, so there
  // is nothing to save and put back around it.

  const size_t width = size_t(picture.width);
  const size_t height = size_t(picture.height);
  const size_t rowLength = (width + 7) / 8;
  ScanWidth = int32_t(rowLength * 8);
  ScanHeight = picture.height;

  TFileVar f;
  Assign(f, kScanFileName);
  Rewrite(f, 1);
  if (!f.IsOpen()) return true;

  std::vector<uint8_t> out(rowLength);
  bool ok = true;
  for (size_t y = 0; y < height && ok; ++y) {
    const uint8_t* row = picture.bits.data() + y * size_t(picture.rowBytes);
    std::fill(out.begin(), out.end(), 0);
    // Only the picture's own columns are judged: the padding up to the
    // scan width stays light whatever the row buffer holds there.
    for (size_t x = 0; x < width; ++x) {
      if (IsDarkPixel(row, picture.bitsPerPixel, x)) out[x / 8] |= uint8_t(0x80u >> (x % 8));
    }
    ok = WriteScanRow(f, out);
  }
  if (ok) {
    std::fill(out.begin(), out.end(), 0);
    WriteScanRow(f, out);
  }
  Close(f);
  return true;
}

}  // namespace zarn
