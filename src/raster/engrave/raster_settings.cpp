// The raster settings (see raster_settings.h).
#include "raster/engrave/raster_settings.h"

#include <algorithm>
#include <cstring>

#include "foundation/settings_file.h"

namespace zarn {

// Copied bytewise because fields such as the one at offset 14 are not aligned for a float. Nothing
// checks the range: at + 4 must stay within the 365 bytes.
float TRasterSettings::GetFloat(size_t at) const {
  float v = 0;
  std::memcpy(&v, Bytes.data() + at, sizeof v);
  return v;
}
void TRasterSettings::SetFloat(size_t at, float v) { std::memcpy(Bytes.data() + at, &v, sizeof v); }
int16_t TRasterSettings::GetInt16(size_t at) const {
  int16_t v = 0;
  std::memcpy(&v, Bytes.data() + at, sizeof v);
  return v;
}
void TRasterSettings::SetInt16(size_t at, int16_t v) {
  std::memcpy(Bytes.data() + at, &v, sizeof v);
}

std::string TRasterSettings::PictureName() const {
  // The first byte holds the length, so n is at most 255 and the text ends before offset 28 + 1 +
  // 255 = 284, where the job width starts.
  const size_t n = Bytes[raster_field::kPictureName];
  return std::string(reinterpret_cast<const char*>(Bytes.data()) + raster_field::kPictureName + 1,
                     n);
}

void TRasterSettings::SetPictureName(const std::string& name) {
  // A longer name is cut to 255 bytes, the most its length byte can hold. Bytes behind a shorter
  // name keep their old content.
  const size_t n = std::min<size_t>(name.size(), 255);
  Bytes[raster_field::kPictureName] = uint8_t(n);
  std::memcpy(Bytes.data() + raster_field::kPictureName + 1, name.data(), n);
}

TRasterSettings ReadRasterSettings() {
  TRasterSettings s;
  ReadSection(kRasterSettingsSection, s.Bytes.data(), uint16_t(s.Bytes.size()));
  return s;
}

void WriteRasterSettings(const TRasterSettings& settings) {
  WriteSection(kRasterSettingsSection, settings.Bytes.data(), uint16_t(settings.Bytes.size()));
}

}  // namespace zarn
