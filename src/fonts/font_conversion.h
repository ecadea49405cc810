// The common frame of the conversions of foreign font files: a new stroke
// font is put together in memory, one character after the other in
// ascending order, and written in one piece when it is complete, so a
// conversion that fails halfway never leaves half a font behind.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/font_format.h"

namespace zarn {

class TNewFont {
 public:
  // The default header (name "KeinName"), no glyph data.
  TNewFont();
  // The glyph bytes and the stored width (hundredths) of a code 32..255;
  // codes must come in ascending order. Codes passed over stay empty.
  void Add(int32_t ch, const std::string& glyph, int16_t width);
  int32_t DataSize() const { return int32_t(data_.size()); }
  // The offsets up to the entry of 256 take the total, the whole file is
  // written through a temporary file (an existing one of the name is
  // replaced without asking). False when it could not be written.
  bool Write(const std::string& path);
  const TFontFileHeaderRec& Header() const { return header_; }

 private:
  TFontFileHeaderRec header_;
  std::string data_;
};

// The glyph width stored for a width in font units: round(width x 100)
// held to the int16 range; `clamped` is set when it had to be held.
int16_t StoredWidth(double width, bool& clamped);

// The name part of a path without folder and extension.
std::string BareFileName(const std::string& path);

}  // namespace zarn
