// Conversion of a stroke font in the .LZ1 format of another engraving
// system: a directory of characters (code, first record, record count) and
// a pool of 13-byte point records in the layout of TElementRec. Every
// character 32 to 255 becomes float glyph records of a new font, with the
// width of its rightmost point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_editor.h"

namespace zarn {

inline constexpr int32_t kLz1MaxEntries = 256;
inline constexpr int32_t kLz1EntrySize = 20;

struct TLz1Entry {
  uint16_t Code;
  int32_t First;  // first record in the pool, counting from 1
  int32_t Count;
};

// The directory of a .LZ1 file with the file's bytes, from which the
// characters are taken. False (with an empty directory) when the file is
// missing, too short for what it announces, or announces more than 256
// entries.
struct TLz1Directory {
  std::vector<TLz1Entry> Entries;
  std::vector<uint8_t> Bytes;
  int64_t PoolStart = 0;    // byte of record 1
  int64_t PoolRecords = 0;  // whole records behind it
};
bool ReadLz1Directory(const std::string& fileName, TLz1Directory& directory);

// Writes the records of one character into the element file: ops 10 and 11
// as they are, 14 as 18 and 15 as 17; any other op shows error text 58 and
// is left out. The first directory entry of the code counts. False when
// the entry points outside the pool (nothing is written then).
bool ExtractLz1Character(const std::string& elementFile, int32_t code,
                         const TLz1Directory& directory);

// The font editor's import item: converts the file named by FontPath into
// a font of the current folder, which becomes the current font.
void ConvertLz1Font(TFontEditState& state);

}  // namespace zarn
