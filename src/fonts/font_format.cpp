/*
 * Converts between the packed header and glyph records of a stroke-font file and host values:
 * 6-byte reals, short strings, character entries, record codes and kerning lookups. The functions
 * keep no state and work on buffers the caller owns. Character entries are reached through
 * EntryInRange and then EntryBytes, so a code outside 32 to 256 reads as 0 and is ignored on
 * writing. The kerning lookups search constant tables whose order fixes the slot and class
 * numbers, so reordering them would change what stored kerning values mean.
 */
#include "fonts/font_format.h"

#include <cmath>
#include <cstring>

namespace zarn {

namespace {

constexpr double kMantissaScale = 549755813888.0;  // 2^39

}  // namespace

// The six bytes are zeroed first, so the early returns for NaN, zero and tiny values leave a valid
// 0. Example: -2.5 has the magnitude 0.625 * 2^2, so the exponent byte is 130, the mantissa 0.25 *
// 2^39 = 2^37, and byte 5 becomes 0x20 | 0x80 = 0xA0.
void EncodeReal48(double value, uint8_t out[6]) {
  std::memset(out, 0, 6);
  if (!std::isfinite(value) && !std::isinf(value)) return;  // NaN: 0
  const bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  if (magnitude == 0.0) return;
  int exponent = 0;
  double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  int biased = exponent + 128;                         // (2 * fraction) * 2^(exponent - 1)
  uint64_t mantissa = 0;
  if (std::isinf(magnitude) || biased > 255) {
    biased = 255;
    mantissa = (uint64_t(1) << 39) - 1;
  } else {
    mantissa = uint64_t(std::nearbyint((2.0 * fraction - 1.0) * kMantissaScale));
    // A fraction just below 1 can round to 2^39, which would spill into the sign bit. The range
    // checks come after this step because it can lift the exponent from 255 to 256, or from 0 to
    // 1.
    if (mantissa >> 39) {  // rounded up to the next power of two
      mantissa = 0;
      ++biased;
    }
    if (biased > 255) {
      biased = 255;
      mantissa = (uint64_t(1) << 39) - 1;
    }
    if (biased < 1) return;  // too small: 0
  }
  out[0] = uint8_t(biased);
  for (int i = 0; i < 5; ++i) out[1 + i] = uint8_t(mantissa >> (8 * i));
  if (negative) out[5] |= 0x80;
}

double DecodeReal48(const uint8_t in[6]) {
  if (in[0] == 0) return 0.0;
  uint64_t mantissa = 0;
  for (int i = 0; i < 5; ++i) mantissa |= uint64_t(in[1 + i]) << (8 * i);
  // Bit 39 holds the sign and must not count as mantissa.
  mantissa &= (uint64_t(1) << 39) - 1;
  const double value = std::ldexp(1.0 + double(mantissa) / kMantissaScale, int(in[0]) - 129);
  return (in[5] & 0x80) ? -value : value;
}

// The capacity includes the length byte, so a 33-byte field takes 32 characters and longer text is
// cut. It must be at least 1, as capacity - 1 is unsigned.
void SetHeaderString(uint8_t* field, size_t capacity, std::string_view text) {
  std::memset(field, 0, capacity);
  const size_t n = std::min(text.size(), capacity - 1);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, text.data(), n);
}

std::string HeaderString(const uint8_t* field, size_t capacity) {
  // The length byte may come from a damaged file; holding it to the field size keeps the read
  // inside the field.
  const size_t n = std::min<size_t>(field[0], capacity - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), n);
}

TFontFileHeaderRec DefaultFontHeader() {
  TFontFileHeaderRec h;
  std::memset(&h, 0, sizeof h);
  SetHeaderString(h.Creator, sizeof h.Creator, kFontCreator);
  EncodeReal48(kFontMarker, h.Marker);
  h.Flag = 1;
  SetHeaderString(h.FontName, sizeof h.FontName, kEmptyFontName);
  EncodeReal48(1.0 / kFontMarker, h.Marker2);
  return h;
}

namespace {

// The byte address of a character entry: the packed struct is read
// bytewise so that it does not matter how the compiler aligns the fields.
uint8_t* EntryBytes(TFontFileHeaderRec& h, int32_t ch) {
  // 'A' (65) lies at 48 + 6 * 33 = 246. The entry of 256 starts at 1392 and ends at 1398, where
  // the pair area begins.
  return reinterpret_cast<uint8_t*>(&h) + 48 + 6 * (ch - kFirstFontChar);
}
const uint8_t* EntryBytes(const TFontFileHeaderRec& h, int32_t ch) {
  return reinterpret_cast<const uint8_t*>(&h) + 48 + 6 * (ch - kFirstFontChar);
}

bool EntryInRange(int32_t ch) { return ch >= kFirstFontChar && ch <= 256; }

}  // namespace

int32_t CharOffset(const TFontFileHeaderRec& header, int32_t ch) {
  if (!EntryInRange(ch)) return 0;
  const uint8_t* p = EntryBytes(header, ch);
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24);
}

void SetCharOffset(TFontFileHeaderRec& header, int32_t ch, int32_t offset) {
  if (!EntryInRange(ch)) return;
  uint8_t* p = EntryBytes(header, ch);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(offset) >> (8 * i));
}

int16_t CharWidthStored(const TFontFileHeaderRec& header, int32_t ch) {
  if (!EntryInRange(ch)) return 0;
  const uint8_t* p = EntryBytes(header, ch) + 4;
  return int16_t(uint16_t(p[0] | p[1] << 8));
}

void SetCharWidthStored(TFontFileHeaderRec& header, int32_t ch, int16_t width) {
  if (!EntryInRange(ch)) return;
  uint8_t* p = EntryBytes(header, ch) + 4;
  p[0] = uint8_t(uint16_t(width));
  p[1] = uint8_t(uint16_t(width) >> 8);
}

// The sizes are the code byte plus two int16 (5), three 16-bit values (7), two floats (9) or three
// floats (13). A reader cannot step over a code of size 0 and has to stop there.
int32_t GlyphRecordSize(uint8_t code) {
  switch (code) {
    case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26: case 128:
      return 5;
    case 8: case 9:
      return 7;
    case 13:
      return 13;
    default:
      return (code >= 119 && code <= 127) ? 9 : 0;
  }
}

uint8_t GlyphRecordOp(uint8_t code) {
  static constexpr uint8_t kFloatOps[9] = {26, 25, 18, 17, 16, 15, 14, 11, 10};  // 119..127
  if (code == 8 || code == 9 || code == 13) return 13;
  // Code 122 gives index 3 and so op 17. FloatGlyphCode is the inverse, so the two must change
  // together.
  if (code >= 119 && code <= 127) return kFloatOps[code - 119];
  return GlyphRecordSize(code) == 5 ? code : 0;
}

uint8_t FloatGlyphCode(uint8_t op) {
  switch (op) {
    case 10: return 127;
    case 11: return 126;
    case 14: return 125;
    case 15: return 124;
    case 16: return 123;
    case 17: return 122;
    case 18: return 121;
    case 25: return 120;
    case 26: return 119;
    default: return 0;
  }
}

void AppendCompactRecord(std::string& out, uint8_t code, double x, double y) {
  // Example: -1.5 becomes -150 and is stored as 6A FF; 400.0 would be 40000 and is held to 32767.
  auto put16 = [&out](double v) {
    double r = std::nearbyint(v * 100.0);
    if (!(r >= -32768.0)) r = -32768.0;  // NaN too
    if (r > 32767.0) r = 32767.0;
    const uint16_t u = uint16_t(int16_t(r));
    out.push_back(char(u & 0xFF));
    out.push_back(char(u >> 8));
  };
  out.push_back(char(code));
  put16(x);
  put16(y);
}

namespace {

struct TPairRow {
  char first;
  int32_t base;
  const char* seconds;
};

// The base is the last slot of the row before, so the rows fill slots 0 to 91 without gaps. Adding
// a second character to a row means raising the base of the rows behind it.
constexpr TPairRow kPairRows[] = {
    {'A', -1, "'TVWYvwy"}, {'F', 7, ",.A"},   {'L', 10, "'TVWYy"},
    {'O', 16, "T"},        {'P', 17, ",.A"},  {'R', 20, "TVWY"},
    {'T', 24, ",-.:;AOacejorsuwy"},           {'V', 41, ",-.:;Aaejoruy"},
    {'W', 54, ",-.Aaejoruy"},                 {'Y', 65, ",-.:;Aaejopquv"},
    {'f', 79, "'"},        {'r', 80, "',-."}, {'v', 84, ",."},
    {'w', 86, ",."},       {'y', 88, ",."},   {'\'', 90, "s"},
};

// Class 1 first: the characters that have a class of their own.
constexpr std::string_view kClassChars =
    "!,./0123456789:;=?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "\x81\x84\x8E\x94\x99\x9A\xE1";
static_assert(kClassChars.size() == 77);

}  // namespace

int32_t KerningPairIndex(uint8_t first, uint8_t second) {
  for (const TPairRow& row : kPairRows) {
    if (uint8_t(row.first) != first) continue;
    // strchr would find the terminator for a 0 and yield a slot of the next row. Example: "Te"
    // finds 'e' at index 9 of the 'T' row, slot 24 + 9 + 1 = 34.
    const char* hit = second ? std::strchr(row.seconds, char(second)) : nullptr;
    if (hit == nullptr) return -1;
    return row.base + int32_t(hit - row.seconds) + 1;
  }
  return -1;
}

// The class is the position in kClassChars plus 1: 'A' stands at index 18 and has class 19.
uint8_t KerningClassOf(int32_t ch) {
  if (ch < kFirstFontChar || ch > 255) return 0;
  const size_t at = kClassChars.find(char(ch));
  return at == std::string_view::npos ? 0 : uint8_t(at + 1);
}

}  // namespace zarn
