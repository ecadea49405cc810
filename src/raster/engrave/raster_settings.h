// The raster settings: settings section 27 (365 bytes), the parameters of
// every raster-engraving method, read whole, edited as a working copy and
// written back whole. The fields are at fixed byte offsets; the offsets
// below are those the raster methods share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zarn {

inline constexpr int16_t kRasterSettingsSection = 27;
inline constexpr size_t kRasterSettingsSize = 365;

// Byte offsets of the fields.
namespace raster_field {
inline constexpr size_t kTipWidth = 0;          // f32 mm
inline constexpr size_t kFlankAngle = 4;        // f32 degrees
inline constexpr size_t kCellFactor = 8;        // f32
inline constexpr size_t kMethod = 12;           // i16, 1..10
inline constexpr size_t kExtraDepth = 14;       // f32 percent
inline constexpr size_t kClearance = 18;        // f32 mm
inline constexpr size_t kHoleDepth = 22;        // f32 mm
inline constexpr size_t kMatrixThreshold = 26;  // i16
inline constexpr size_t kPictureName = 28;      // short string of 255
inline constexpr size_t kJobWidth = 284;        // f32 mm
inline constexpr size_t kJobHeight = 288;       // f32 mm
inline constexpr size_t kJobInvert = 292;       // 'J' or 'N'
inline constexpr size_t kJobSmooth = 293;       // 'J' or 'N'
inline constexpr size_t kDisplayKind = 294;     // i16: 0 paths, 1 simulation, 2 with 3D view
inline constexpr size_t kPaletteCode = 296;     // i16: 1007, else 1006
inline constexpr size_t kDitherDensity = 298;   // f32 -0.5..0.5
inline constexpr size_t kDitherScatter = 302;   // f32 0..1
inline constexpr size_t kDitherBrightness = 306;  // f32 -0.5..0.5
inline constexpr size_t kGradation = 310;       // f32 -0.5..0.5
inline constexpr size_t kInvert = 314;          // byte
inline constexpr size_t kToolIndex = 315;       // i16: 0-199, 1001, 1002
inline constexpr size_t kDotDirection = 363;    // i16: 0 horizontal, 1 vertical
}  // namespace raster_field

// The built-in tools the tool index can name besides the tool table.
inline constexpr int16_t kHatchToolIndex = 1001;
inline constexpr int16_t kPointToolIndex = 1002;

struct TRasterSettings {
  std::array<uint8_t, kRasterSettingsSize> Bytes{};

  float GetFloat(size_t at) const;
  void SetFloat(size_t at, float v);
  int16_t GetInt16(size_t at) const;
  void SetInt16(size_t at, int16_t v);
  uint8_t GetByte(size_t at) const { return Bytes[at]; }
  void SetByte(size_t at, uint8_t v) { Bytes[at] = v; }
  // The short string of the picture name.
  std::string PictureName() const;
  void SetPictureName(const std::string& name);
};

TRasterSettings ReadRasterSettings();
void WriteRasterSettings(const TRasterSettings& settings);

}  // namespace zarn
