// Conversion of an engraving-machine font (.BIN): a header block of 2560
// bytes with the glyph offsets, and behind it one short program per glyph
// of draw, move and arc commands whose operands are packed into 7-bit
// bytes. The glyphs become a stroke font of our own beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_editor.h"

namespace zarn {

inline constexpr int32_t kBinHeaderSize = 2560;
inline constexpr int32_t kBinOffsetTable = 1024;
inline constexpr int32_t kBinGlyphLimit = 4000;
// One point unit and the units of arc angles and radii.
inline constexpr float kBinPointUnit = 0.0016658065f;
inline constexpr double kBinAngleUnit = 6.0178952608764485e-6;
inline constexpr float kBinRadiusUnit = 0.00083287578f;

// A point operand pair: 14 bits, bit 13 the sign, the 13 bits below it the
// magnitude (in point units).
int32_t BinPointUnits(uint8_t b1, uint8_t b2);
// An arc operand of three bytes: signed (bit 6 of the first byte) or unsigned.
int32_t BinArcNumber(uint8_t b1, uint8_t b2, uint8_t b3, bool isSigned);

// What decoding a glyph found.
struct TBinGlyphResult {
  float EndWidth = 0.0f;  // the X of the "E" command, at least 0
  bool Damaged = false;   // offset outside the file, no "E", or a command cut off
};

// Decodes the glyph of a code of the .BIN file's bytes into the element
// file (13-byte records): op 10 and 11 for draw and move, op 13 for arcs.
// The codes 34, 35, 60, 62 and 94 stay empty.
TBinGlyphResult ReadBinGlyph(const std::vector<uint8_t>& binFile, const std::string& elementFile,
                             int32_t code);

// Measures the glyph's X extent, moves it to X = 0 and gives the width.
float NormaliseBinGlyph(const std::string& elementFile);

// Mode 0 converts the characters 32 to 255 from the same codes, mode 1 the
// codes 0 to 31 into the characters 32 to 63. The record holds the .BIN
// path before and the new font file afterwards.
void ConvertBinFont(uint8_t mode, TFontEditState& state);

}  // namespace zarn
