// Drawings exchanged as ZEI files: a drawing travels as character index 33
// (the cell of "A") of a numbered series of ZEI files. Imports place one
// character of a file, or a numbered project with one toolpath block per
// letter group, into an element file; exports write an element file, or
// each of its toolpath blocks, as numbered series.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The character of the block export's file names for a path number.
char ZeiBlockLetter(int32_t pathNumber);
// The seven letters of a project's file groups, in this order.
inline constexpr const char kZeiProjectLetters[] = "SA54321";
// The series file name: base, the number in two digits, ".ZEI".
std::string ZeiSeriesName(const std::string& base, int32_t number);

// How a character is placed (the imports use the identity).
struct TZeiPlacement {
  bool Centre = false;   // shifted left by half its table width
  bool Draw = true;      // drawn while it is appended
  float ArcResolution = 0.0f;
  float Rotation = 0.0f;  // radians about (centre shift, 0)
  float Factor = 0.0f;    // Y shear per unit of X
  float Slant = 0.0f;     // X shift per unit of Y
  float WidthFactor = 1.0f;
  float Height = 1.0f;
  float OffsetY = 0.0f;
  float OffsetX = 0.0f;
};

// Appends character `index` of the loaded ZEI image to the element file
// open under the handle. Nothing for an index above 99 or an empty one.
void ZeiToElements(int16_t handle, int32_t index, const TZeiPlacement& placement);

// Writes the records of an element file as the series base01.ZEI,
// base02.ZEI, ...; `number` ends as the number of the last file written.
// `error` is set when a file could not be written, the series passed 99,
// or the user declined for want of disk space.
void ElementsToZei(const std::string& source, const std::string& base, int32_t& number,
                   bool& error);

// The commands of the import/export dispatcher (codes 3002, 3003, 3101, 3127).
void ZeiCharacterImport(const std::string& target);
void ZeiProjectImport(const std::string& target);
void ZeiExport(const std::string& source);
void ZeiBlockExport(const std::string& source);

}  // namespace zarn
