// The current stroke font: one font file (".ZZE") at a time is current; its
// header with the character table and the pair kerning is held in memory,
// its glyph data too when it fits into 65535 bytes, and its class-kerning
// block once a font has been loaded. This unit loads and names font files,
// answers advance widths and kerning values, exchanges one character's
// glyph with an element file, and offers the small conversions of the
// outline import.
//
// Font files are named by their bare file name and opened in the current
// folder (the program folder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "fonts/font_format.h"

namespace zarn {

// The class kerning of the current font: the fixed class of every code 32 to
// 256, the class table kept behind the glyph data, and whether it is used.
struct TKerningClassTable {
  uint8_t ClassMap[kFontCharEntries];
  int8_t ClassTable[kClassTableSize];  // byte (a - 1) * 80 + b
  uint8_t Present;
};

// The current font file name (at most 16 characters; empty: none).
extern std::string CurrentFontFile;
extern TFontFileHeaderRec CurrentFontHeader;
// The whole glyph data of the current font while it is at most 65535 bytes;
// null when absent (the glyphs are then read from the file).
extern std::unique_ptr<std::vector<uint8_t>> GlyphCache;
// Allocated on first use and kept until FreeFontData.
extern std::unique_ptr<TKerningClassTable> KerningClasses;

// Makes a font current; nothing happens when it is current already. A
// missing file whose name part has at most 8 characters is created as an
// empty font; a file too short for a header is reported and left alone, and
// leaves no current font.
void LoadFontFile(const std::string& name);
// The font file of a name: its name part (no folder, no extension) cut
// before its first dot and to 12 characters, plus ".ZZE"; the default font
// "G1500010.ZZE" for an empty name.
std::string FontFileName(const std::string& name);
void ReloadCurrentFont();
// Takes the name and extension of a path, cut to 16 characters, as the
// current font file name without reading the file; a missing file leaves
// no current font.
void SetCurrentFontFile(const std::string& path);
std::string GetCurrentFontFile();
// No current font, and the empty-font header in memory.
void ResetCurrentFont();
void FreeFontData();
void InitFontUnit();
// Called wherever an operation needs a current font and none is set; the
// operation then does nothing.
void NoCurrentFont();

// The end of the glyph data (the offset of the entry of code 256).
int32_t GlyphDataEnd();
// Where the glyph of ch lies in the glyph data. False for codes outside
// 32..255, for an empty glyph, and for a glyph whose offsets are out of
// order or reach beyond the data the file holds.
bool GlyphRange(int32_t ch, int32_t& start, int32_t& length);
bool CharDefined(int32_t ch);
// The advance width in font units (0 below code 32).
float CharAdvance(int32_t ch);
// Stores round(width * 100) and writes the header of the current font file.
void SetCharAdvance(int32_t ch, float width);

// Kerning in tenths of a font unit.
void SetPairKerning(uint8_t first, uint8_t second, int32_t value);
void EnableClassKerning();
int32_t KerningTableIndex(bool useClasses, uint8_t first, uint8_t second);
int32_t GetKerning(uint8_t first, uint8_t second);
void SetKerning(uint8_t first, uint8_t second, int32_t value);
// Reads the class table behind the glyph data of the open font file.
void LoadKerningClassTable(TFileVar& file);
void SaveKerningClassTable();

// A new font file's name keeps this many characters of the name given.
inline constexpr size_t kFontFileNameLength = 12;
// The name of a new font file, asking before an existing one is replaced;
// empty when the user declines.
std::string NewFontFileName(const std::string& name);

// Glyph and element file.
void ReadGlyphToElementFile(const std::string& elementFile, int32_t ch);
void WriteGlyphFromElementFile(const std::string& elementFile, TFileVar& target, int32_t ch,
                               int32_t& byteCount);
void ReplaceGlyph(const std::string& elementFile, int32_t ch);

// Walks the glyph records of one character in blocks of 4096 bytes, from
// the glyph cache or from the font file; a record cut by the end of a block
// is completed from the next one. Next gives the records one by one and
// false at the first code that ends the glyph or at the end of its bytes.
class GlyphRecordReader {
 public:
  explicit GlyphRecordReader(int32_t ch);
  ~GlyphRecordReader();
  GlyphRecordReader(const GlyphRecordReader&) = delete;
  GlyphRecordReader& operator=(const GlyphRecordReader&) = delete;
  // The record (code byte first) stays valid until the next call.
  bool Next(const uint8_t*& record);

 private:
  bool Refill();
  TFileVar file_;
  bool fromFile_ = false;
  int32_t next_ = 0;       // position in the glyph data of the next unread byte
  int32_t remaining_ = 0;  // glyph bytes not read into the block yet
  uint8_t block_[kGlyphBlockSize + 16] = {};
  int32_t pos_ = 0;
  int32_t filled_ = 0;
};

// The glyph record fields (little-endian).
int16_t GlyphInt16(const uint8_t* p);
uint16_t GlyphUInt16(const uint8_t* p);
float GlyphFloat(const uint8_t* p);

// --- Conversions for the outline import -------------------------------------------

#pragma pack(push, 1)
struct TFixed {
  uint16_t Fract;
  int16_t Value;
};
struct TPointFx {
  TFixed X;
  TFixed Y;
};
#pragma pack(pop)
static_assert(sizeof(TPointFx) == 8);

// The text between tab n and tab n + 1 (field 0 before the first tab),
// found only when a tab follows it.
std::string TabField(const std::string& text, int32_t n);
int32_t TabFieldInt(const std::string& text, int32_t n);
float FixedToFloat(TFixed f);
void PointFxToFloats(const TPointFx& p, float& x, float& y);
void FloatsToPointFx(TPointFx& p, float x, float y);

}  // namespace zarn
