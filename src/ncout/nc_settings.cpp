/*
 * Moves the NC settings section between the settings image and a packed record, and reads names
 * and parameter records out of it. Dialect numbers are range-checked here, so a number such as -1
 * gives an empty name or nullptr.
 */
#include "ncout/nc_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/settings_file.h"

namespace zarn {

void ReadNcSetup(TExternalSetupRec& setup) {
  ReadSection(kNcSettingsSection, &setup, uint16_t(sizeof setup));
}

void WriteNcSetup(const TExternalSetupRec& setup) {
  WriteSection(kNcSettingsSection, &setup, uint16_t(sizeof setup));
}

std::string StoredShortString(const uint8_t* field, size_t capacity) {
  // A length byte above the capacity is cut: 200 in a 17-byte field yields 16 characters.
  const size_t length = std::min<size_t>(field[0], capacity);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void StoreShortString(uint8_t* field, size_t capacity, const std::string& text) {
  // Capacity must stay within 255, or the length byte would wrap. Bytes behind the text keep their
  // old contents.
  const size_t length = std::min(text.size(), capacity);
  field[0] = uint8_t(length);
  std::memcpy(field + 1, text.data(), length);
}

std::string DialectName(const TExternalSetupRec& setup, int32_t dialect) {
  if (dialect < 0 || dialect >= kDialectSlots) return {};
  return StoredShortString(setup.DialectNames[dialect]);
}

const TDialectParamRec* DialectParams(const TExternalSetupRec& setup, int32_t dialect) {
  if (dialect < 0 || dialect >= kDialectSlots) return nullptr;
  return &setup.DialectParams[dialect];
}

uint8_t WrappedAxisOf(const TDialectParamRec& params) {
  return params.RotaryWrappedAxis == 0 ? uint8_t(2) : params.RotaryWrappedAxis;
}

bool HasRotaryAxis(float diameter) { return std::fabs(diameter) > 0.001f; }

}  // namespace zarn
