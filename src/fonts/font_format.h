// The layout of a stroke-font file (".ZZE"): the 1661-byte header with the
// character table and the pair-kerning area, the glyph records behind it,
// and the class-kerning block that may follow the glyph data.
//
// This unit depends on nothing else of the program, so that the build-time
// font converter in tools/ writes files with the very same layout.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarn {

constexpr int32_t kFontHeaderSize = 1661;
constexpr int32_t kFirstFontChar = 32;
// Entries for the codes 32 to 256; the entry of 256 holds the end of the
// glyph data.
constexpr int32_t kFontCharEntries = 225;
constexpr int32_t kPairKerningSize = 256;
constexpr int32_t kPairKerningSlots = 92;
// The class-kerning block stored behind the glyph data.
constexpr int32_t kClassTableSize = 6401;
constexpr int32_t kKerningClasses = 80;
// Glyph data up to this size is held in memory while the font is current.
constexpr int32_t kGlyphCacheSize = 65535;
// Glyph bytes are read in blocks of this size.
constexpr int32_t kGlyphBlockSize = 4096;
// The font-file name of the default font.
inline constexpr const char* kDefaultFontFile = "G1500010.ZZE";
inline constexpr const char* kFontCreator = "Vor-nek";
inline constexpr const char* kEmptyFontName = "KeinName";
constexpr double kFontMarker = 180900000.0;

#pragma pack(push, 1)

struct TFontCharEntry {
  int32_t Offset;  // from the start of the glyph data
  int16_t Width;   // advance width in hundredths of a font unit
};

struct TFontFileHeaderRec {
  uint8_t Creator[8];  // short string of at most 7 characters
  uint8_t Marker[6];   // 6-byte real
  uint8_t Flag;        // 1: created empty by the program
  uint8_t FontName[33];
  TFontCharEntry Chars[kFontCharEntries];
  int8_t PairKerning[kPairKerningSize];
  uint8_t KerningFactor;
  uint8_t Marker2[6];  // 6-byte real, 1 / Marker
};

#pragma pack(pop)

static_assert(sizeof(TFontCharEntry) == 6);
static_assert(sizeof(TFontFileHeaderRec) == kFontHeaderSize);
static_assert(offsetof(TFontFileHeaderRec, Flag) == 14);
static_assert(offsetof(TFontFileHeaderRec, FontName) == 15);
static_assert(offsetof(TFontFileHeaderRec, Chars) == 48);
static_assert(offsetof(TFontFileHeaderRec, PairKerning) == 1398);
static_assert(offsetof(TFontFileHeaderRec, KerningFactor) == 1654);
static_assert(offsetof(TFontFileHeaderRec, Marker2) == 1655);

// The 6-byte real: byte 0 the exponent biased by 129 (0 stands for the value
// 0), bytes 1 to 5 the mantissa behind an implied leading 1, least
// significant byte first, with the sign in the top bit of byte 5. Values
// too small for the format become 0, values too large the largest one.
void EncodeReal48(double value, uint8_t out[6]);
double DecodeReal48(const uint8_t in[6]);

// The header of an empty font: creator "Vor-nek", the two markers, flag 1,
// the name "KeinName", character table, pair area and kerning factor zero.
TFontFileHeaderRec DefaultFontHeader();

// Short strings of the on-disk records (length byte, then the characters).
void SetHeaderString(uint8_t* field, size_t capacity, std::string_view text);
std::string HeaderString(const uint8_t* field, size_t capacity);

// The glyph-data offset and the stored width of a character code 32..256
// (little-endian whatever the host).
int32_t CharOffset(const TFontFileHeaderRec& header, int32_t ch);
void SetCharOffset(TFontFileHeaderRec& header, int32_t ch, int32_t offset);
int16_t CharWidthStored(const TFontFileHeaderRec& header, int32_t ch);
void SetCharWidthStored(TFontFileHeaderRec& header, int32_t ch, int16_t width);

// --- Glyph records --------------------------------------------------------------

// Codes of the glyph records. The compact forms hold coordinates as int16
// hundredths; the long forms as floats.
enum GlyphCode : uint8_t {
  kGlyphArcCompact = 8,      // uint16 radius*100, start*100, sweep*100 (degrees)
  kGlyphArcCompactNeg = 9,   // the same, sweep negated
  kGlyphDraw = 10,
  kGlyphMove = 11,
  kGlyphEnd = 12,            // any unlisted code ends a glyph; this one by habit
  kGlyphArc = 13,            // float radius, start angle, sweep (radians)
  kGlyphBezier1 = 14,
  kGlyphBezier2 = 15,
  kGlyphBezierEnd = 16,
  kGlyphSplineEnd = 17,
  kGlyphSplinePoint = 18,
  kGlyphCurveControl = 25,
  kGlyphCurveEnd = 26,
  kGlyphCurveEndFloat = 119,
  kGlyphSplineEndFloat = 122,
  kGlyphDrawFloat = 127,
  kGlyphLayer = 128,
};

// The size in bytes of a record of this code, code byte included; 0 for the
// codes that end a glyph.
int32_t GlyphRecordSize(uint8_t code);
// The element op a code stands for (the float forms 119..127 map to
// 26, 25, 18, 17, 16, 15, 14, 11, 10; the arc codes 8, 9, 13 to 13); 0 for
// codes that end a glyph.
uint8_t GlyphRecordOp(uint8_t code);
// The float-form code for an element op (10, 11, 14..18, 25, 26), else 0.
uint8_t FloatGlyphCode(uint8_t op);

// Appends a 5-byte compact record: code, int16 X*100, int16 Y*100 (rounded
// to even, held to the int16 range).
void AppendCompactRecord(std::string& out, uint8_t code, double x, double y);

// --- Kerning tables ----------------------------------------------------------------

// The slot of a character pair in the pair-kerning area, -1 when the pair
// has none.
int32_t KerningPairIndex(uint8_t first, uint8_t second);
// The fixed kerning class (1 to 77, 0 none) of a character code.
uint8_t KerningClassOf(int32_t ch);

}  // namespace zarn
