/*
 * Assembles a stroke font in memory from converted glyphs and writes header and data together.
 */
#include "fonts/font_conversion.h"

#include <cmath>

#include "foundation/folders.h"

namespace zarn {

TNewFont::TNewFont() : header_(DefaultFontHeader()) {}

void TNewFont::Add(int32_t ch, const std::string& glyph, int16_t width) {
  if (ch < kFirstFontChar || ch > 255) return;
  SetCharOffset(header_, ch, int32_t(data_.size()));
  data_ += glyph;
  SetCharWidthStored(header_, ch, width);
  // Also sets the end of this glyph, since a glyph runs to the next code's offset.
  SetCharOffset(header_, ch + 1, int32_t(data_.size()));
}

bool TNewFont::Write(const std::string& path) {
  // Codes never added lie between offsets already set: fill them forwards.
  int32_t last = 0;
  for (int32_t c = kFirstFontChar; c <= 256; ++c) {
    // Raises any lower offset to the last one, giving skipped codes zero length: ten bytes added
    // for 65 alone leave 66 to 256 at 10 or more.
    if (CharOffset(header_, c) < last) SetCharOffset(header_, c, last);
    last = CharOffset(header_, c);
  }
  std::string bytes(reinterpret_cast<const char*>(&header_), sizeof header_);
  bytes += data_;
  return WriteFileAtomically(path, bytes);
}

int16_t StoredWidth(double width, bool& clamped) {
  const double v = std::nearbyint(width * 100.0);
  // Written as a negation so that NaN is caught too; `clamped` is never cleared here, so one flag
  // can cover many glyphs.
  if (!(v <= 32767.0)) {
    clamped = true;
    return std::isnan(v) ? 0 : 32767;
  }
  if (v < -32768.0) {
    clamped = true;
    return -32768;
  }
  return int16_t(v);
}

std::string BareFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace zarn
