/*
 * Pins down the byte layout and the default values of the tool and correction records, and the
 * colour table. Records are turned into byte vectors and compared with images built by offset, so
 * a shifted field, a wrong byte order or a stray write shows as a difference. Before an
 * initialiser runs, the record is filled with a known pattern, which makes bytes it leaves alone
 * visible.
 */
#include "foundation/record_defaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The stored image of a record, byte for byte.
template <typename T>
std::vector<uint8_t> Image(const T& rec) {
  // The vector has the size of the struct, so comparing it with an image of 140 or 107 bytes
  // checks the record size as well.
  std::vector<uint8_t> bytes(sizeof rec);
  std::memcpy(bytes.data(), &rec, sizeof rec);
  return bytes;
}

// Little-endian writers for building expected images by offset.
void PutFloat(std::vector<uint8_t>& b, size_t at, float v) {
  // The bits are copied into an integer and shifted out, so the lowest byte comes first whatever
  // the host's byte order. -1234.5f has the bits C49A5000 and is stored as 00 50 9A C4.
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(u >> (8 * i));
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  // Going through an unsigned value keeps the shifts well defined for negative numbers.
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
float GetFloat(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a byte of 128 or
  // more shifted by 24 would run into the sign bit.
  const uint32_t u = uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                     (uint32_t(b[at + 3]) << 24);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

// Each field written through the struct must land little-endian at the
// offset the stored layout gives it, and nowhere else.
TEST(RecordDefaultsTest, ToolRecordFieldsSitAtTheirStoredOffsets) {
  // Setters rather than member pointers: a member pointer into a packed
  // record would forget that the field may be unaligned.
  struct FloatField {
    size_t offset;
    void (*set)(TToolRec&, float);
  };
// The lambda captures nothing, so it converts to the plain function pointer that FloatField holds.
#define ZARN_FIELD(offset, name) {offset, [](TToolRec& r, float v) { r.name = v; }}
  const FloatField floats[] = {
      ZARN_FIELD(42, PlungeDepth), ZARN_FIELD(46, ClearanceHeight), ZARN_FIELD(50, TipRadius),
      ZARN_FIELD(54, FlankAngle),  ZARN_FIELD(58, BallRadius),      ZARN_FIELD(62, ShaftRadius),
      ZARN_FIELD(66, FeedXY),      ZARN_FIELD(70, PlungeFeed),      ZARN_FIELD(74, SpindleSpeed),
      ZARN_FIELD(78, ToolLife),    ZARN_FIELD(108, PathUsed),       ZARN_FIELD(112, PassDepth),
      ZARN_FIELD(116, BrZ),        ZARN_FIELD(120, Sof),            ZARN_FIELD(124, PlungeAngle),
  };
#undef ZARN_FIELD
  // Starting from a zeroed record, one field is set and the whole image compared, so an overlap
  // with a neighbouring field would fail too.
  for (const FloatField& f : floats) {
    TToolRec r;
    std::memset(&r, 0, sizeof r);
    f.set(r, -1234.5f);
    std::vector<uint8_t> expected(140, 0);
    PutFloat(expected, f.offset, -1234.5f);
    EXPECT_EQ(Image(r), expected) << "offset " << f.offset;
  }

  // The fields that are not single floats get distinct values in one record. For the name and the
  // longer reserved areas the first and last elements are set, which fixes both ends: Name[0] is
  // byte 1 and Name[40] byte 41.
  TToolRec r;
  std::memset(&r, 0, sizeof r);
  r.Version = 0x11;
  r.Name[0] = 40;
  r.Name[40] = 'z';
  r.Station = 0x1234;
  r.Colour = 0xABCD;
  for (int i = 0; i < 5; ++i) r.Infeed[i] = float(i + 1);
  r.InfeedFlags = 0x21;
  r.Reserved1 = 0x22;
  r.Reserved2[0] = 0x23;
  r.Reserved2[3] = 0x24;
  r.MachiningKind = 0x25;
  r.DepthPassMarker = 0x26;
  r.Reserved3[0] = 0x27;
  r.Reserved3[3] = 0x28;
  r.Reserved4 = 0x29;
  r.WidthLimited = 0x2A;
  std::vector<uint8_t> expected(140, 0);
  expected[0] = 0x11;
  expected[1] = 40;
  expected[41] = 'z';
  PutU16(expected, 82, 0x1234);
  PutU16(expected, 84, 0xABCD);
  // Five floats from byte 86 end at byte 105, directly before InfeedFlags at 106.
  for (int i = 0; i < 5; ++i) PutFloat(expected, 86 + 4 * size_t(i), float(i + 1));
  expected[106] = 0x21;
  expected[107] = 0x22;
  expected[128] = 0x23;
  expected[131] = 0x24;
  expected[132] = 0x25;
  expected[133] = 0x26;
  expected[134] = 0x27;
  expected[137] = 0x28;
  expected[138] = 0x29;
  expected[139] = 0x2A;
  EXPECT_EQ(Image(r), expected);
}

TEST(RecordDefaultsTest, InitToolRecWritesTheDefaultsAndKeepsBytes134To137) {
  TToolRec r;
  // With 0xFF everywhere, a byte the initialiser skips stays 0xFF. That must be so for bytes 134
  // to 137 and for no others.
  std::memset(&r, 0xFF, sizeof r);
  InitToolRec(r, 7);
  const std::vector<uint8_t> b = Image(r);

  EXPECT_EQ(b[0], 53);
  EXPECT_EQ(GetFloat(b, 46), 1.0f);
  EXPECT_EQ(b[84], 7);
  EXPECT_EQ(b[85], 0);
  for (size_t i = 134; i <= 137; ++i) EXPECT_EQ(b[i], 0xFF) << i;

  // Every other byte as the defaults give it: zero except these.
  std::vector<uint8_t> expected(140, 0);
  expected[0] = 53;
  PutFloat(expected, 46, 1.0f);  // clearance height
  PutFloat(expected, 62, 2.0f);  // shaft radius
  PutFloat(expected, 66, 2.0f);  // feed XY
  PutFloat(expected, 70, 1.0f);  // plunge feed
  PutU16(expected, 84, 7);
  for (size_t i = 134; i <= 137; ++i) expected[i] = 0xFF;
  EXPECT_EQ(b, expected);
}

TEST(RecordDefaultsTest, InitToolRecKeepsWhateverTheReservedBytesHeld) {
  TToolRec r;
  std::memset(&r, 0, sizeof r);
  // Mixed values, zero among them, show that the four bytes are kept as they are and not set to
  // some constant.
  const uint8_t kept[4] = {1, 0x80, 0, 0x7F};
  std::memcpy(r.Reserved3, kept, 4);
  r.WidthLimited = 1;
  r.Name[0] = 3;
  InitToolRec(r, 0xFFFF);
  EXPECT_EQ(std::memcmp(r.Reserved3, kept, 4), 0);
  EXPECT_EQ(int(r.Colour), 0xFFFF);
  EXPECT_EQ(int(r.Name[0]), 0);  // the name is empty again
  EXPECT_EQ(int(r.WidthLimited), 0);
}

TEST(RecordDefaultsTest, InitCorrectionSettingsWritesEveryByte) {
  TCorrectionSettingsRec s;
  std::memset(&s, 0xAA, sizeof s);
  InitCorrectionSettings(s);

  std::vector<uint8_t> expected(107, 0);
  PutFloat(expected, 0, 25.0f);
  PutFloat(expected, 4, 25.0f);
  PutFloat(expected, 8, 30.0f);
  PutFloat(expected, 12, 10.0f);
  PutFloat(expected, 16, 1.0f);
  expected[20] = 0;
  // Nine single bytes fill 21 to 29, up to the float at 30. The fifth of them lands on byte 25,
  // which is checked again below as MergeOrder.
  const uint8_t bytes21[9] = {1, 1, 2, 2, 1, 1, 0, 0, 1};
  std::memcpy(&expected[21], bytes21, 9);
  PutFloat(expected, 30, 0.2f);
  PutFloat(expected, 34, 0.0f);
  PutI32(expected, 38, 3);
  PutFloat(expected, 42, 1.0f);
  const uint8_t bytes46[6] = {1, 20, 1, 30, 1, 50};
  std::memcpy(&expected[46], bytes46, 6);
  expected[52] = 0;
  expected[53] = 0;
  for (size_t i = 54; i <= 69; ++i) expected[i] = 1;
  PutFloat(expected, 70, 0.5f);
  expected[74] = 1;
  PutU16(expected, 75, 0);
  PutFloat(expected, 77, 10.0f);
  PutFloat(expected, 81, 10.0f);
  PutFloat(expected, 85, 2.5f);
  PutU16(expected, 89, 4);
  PutFloat(expected, 91, 1.0f);
  PutFloat(expected, 95, 0.0f);
  PutFloat(expected, 99, 90.0f);
  expected[103] = 'Z';
  expected[104] = 2;
  expected[105] = 1;
  expected[106] = 'V';
  EXPECT_EQ(Image(s), expected);

  // Byte 25 is the switch the layer collector reads.
  EXPECT_EQ(int(s.MergeOrder), 1);
  EXPECT_EQ(int(s.CutterPasses), 4);  // copied out: gtest binds references
}

// From 15 on, the listed colours repeat 1 to 14: 15 gives the value of 1, 20 that of 6, 28 that of
// 14, and 29 starts over with that of 1. The repetition ends at 31; 32 and the negative values
// give black.
TEST(RecordDefaultsTest, DosColourToRGBTable) {
  const struct {
    int32_t colour;
    uint32_t rgb;
  } cases[] = {
      {0, 0x000000},  {1, 0x800000},  {2, 0x008000},  {3, 0x808000},  {4, 0x000080},
      {5, 0x800080},  {6, 0x000080},  {7, 0xC0C0C0},  {8, 0x808080},  {9, 0xFF0000},
      {10, 0x00FF00}, {11, 0xFFFF00}, {12, 0x0000FF}, {13, 0xFF00FF}, {14, 0x00FFFF},
      {15, 0x800000}, {20, 0x000080}, {28, 0x00FFFF}, {29, 0x800000}, {30, 0x008000},
      {31, 0x808000}, {32, 0x000000}, {-1, 0x000000}, {INT32_MIN, 0}, {INT32_MAX, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DosColourToRGB(c.colour), c.rgb) << c.colour;
  // Two numbers share one RGB value, so the colour number cannot be recovered from the result.
  EXPECT_EQ(DosColourToRGB(6), DosColourToRGB(4));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
