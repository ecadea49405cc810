// The flat line patterns of the Sulcade engraving: parallel lines, straight
// or in one of five wave forms, or concentric circles about one of nine
// points of the picture, laid over the picture's rectangle and clipped to
// it. Written as a pattern file or drawn as a preview.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "raster/engrave/raster_settings.h"

namespace zarn {

// Offsets of the Sulcade's own fields in the raster settings.
namespace raster_field {
inline constexpr size_t kLineWidth = 317;       // f32 percent
inline constexpr size_t kLineSpacing = 321;     // f32 mm
inline constexpr size_t kWavelength = 325;      // f32 mm
inline constexpr size_t kAmplitude = 329;       // f32 percent of the wavelength
inline constexpr size_t kWaveOffset = 333;      // f32
inline constexpr size_t kCornerDistance = 337;  // f32 mm
inline constexpr size_t kAlternate = 341;       // byte
inline constexpr size_t kCross = 342;           // byte
inline constexpr size_t kLinePattern = 343;     // i16
inline constexpr size_t kLineAngle = 345;       // f32 degrees
inline constexpr size_t kInfeedStep = 351;      // f32 mm
}  // namespace raster_field

// The Sulcade fields of the raster settings (section 27), by their offsets.
struct TSulcadeSettings {
  float Gradation = 0;      // 310
  uint8_t Invert = 0;       // 314
  int16_t ToolIndex = 0;    // 315
  float LineWidth = 150;    // 317, percent
  float Spacing = 2;        // 321
  float Wavelength = 10;    // 325
  float Amplitude = 80;     // 329, percent of the wavelength
  float XOffset = 0;        // 333
  float CornerDistance = 0; // 337
  uint8_t Alternate = 0;    // 341
  uint8_t Cross = 0;        // 342
  int16_t Pattern = 5;      // 343
  float Angle = 45;         // 345, degrees
  float InfeedStep = 1;     // 351
};

// The fields from and into the section's bytes (the other bytes kept).
TSulcadeSettings ReadSulcadeSettings();
void WriteSulcadeSettings(const TSulcadeSettings& s);

// Most records of a pattern.
inline constexpr int32_t kPatternRecordLimit = 16000000;
// "Pattern too large: it was cut short".
inline constexpr uint16_t kTextPatternCut = 5751;

struct TSulcadeBox {
  float XMin = 0;
  float YMin = 0;
  float XMax = 0;
  float YMax = 0;
};

// Mode 0 writes the pattern (13-byte records, no header) into the file;
// any other mode draws it as a preview. A code outside 1-6 and 10-18 gives
// an empty pattern; a spacing or wavelength below 0.001 is refused with a
// message (no file written).
// False when refused.
bool BuildLinePattern(uint8_t mode, const TSulcadeSettings& settings, const std::string& file,
                      float width, float height);
// The records of the pattern (what BuildLinePattern writes); false when
// refused.
bool ComputeLinePattern(uint8_t mode, const TSulcadeSettings& settings, float width,
                        float height, std::vector<TElementRec>& out);

// Codes 1-6 (angle in radians); false when refused.
bool BuildWavePattern(const TSulcadeBox& box, int16_t code, bool alternate, bool cross,
                      float angle, float xOffset, float amplitude, float wavelength,
                      float spacing, std::vector<TElementRec>& out);
// Codes 10-18 (position = code - 9); false when refused.
bool BuildCirclePattern(const TSulcadeBox& box, int16_t position, bool alternate, uint8_t mode,
                        bool cross, float cornerDistance, float spacing,
                        std::vector<TElementRec>& out);
// Clips the records to the box in place: each run entering the box starts
// with a move.
void ClipPatternToBox(std::vector<TElementRec>& records, const TSulcadeBox& box);

// The picture menu of the patterns at a screen position; the pattern code
// of the item chosen, 0 for Esc.
int16_t SulcadePatternMenu(int16_t x, int16_t y);
std::string SulcadePatternName(int16_t code);
bool IsLinePattern(int16_t code);

}  // namespace zarn
