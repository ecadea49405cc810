// The installed TrueType faces (quadratic outlines only), listed through
// fontconfig, and the outline of one character of a face in font units
// through FreeType, without hinting or bitmaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::platform {

struct TrueTypeStyle {
  std::string Family;
  std::string File;
  int32_t Index = 0;  // face index in the file
  bool Bold = false;
  bool Italic = false;
  bool SymbolOnly = false;  // only a symbol character map
  int32_t EmSize = 0;       // units per em
  int32_t CellHeight = 0;   // ascender - descender, font units
};

// Lists the faces of one folder only (tests); an empty folder name goes
// back to the fonts installed on the machine.
void UseTrueTypeFolder(const std::string& folder);
// Every TrueType style, sorted by family, then regular, italic, bold,
// bold italic.
std::vector<TrueTypeStyle> ListTrueTypeStyles();

struct OutlineRecord {
  uint8_t Op;  // 11 move, 10 line, 25 quadratic control, 26 its end
  float X, Y;
};

// The outline of a Unicode character: the record count, 0 when the face has
// no outline for it, -1 when more than `limit` records would be needed.
// Every contour ends with a line (op 10) on its start point.
int32_t TrueTypeGlyphOutline(const TrueTypeStyle& style, uint32_t codepoint,
                             std::vector<OutlineRecord>& out, size_t limit);

}  // namespace zarn::platform
