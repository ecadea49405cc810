// The command-name table: its byte layout, its fixed rows and the keyword lookup.
#include "foundation/command_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Builds a private table and points the shared CommandNameTable at it, since GetCommandKeyword
// searches that pointer. TearDown must put the old pointer back, as the block dies with the
// fixture.
class CommandNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Garbage first, so that the builder has to write every byte it promises.
    std::memset(block_.data(), 0xA5, kCommandNameTableBytes);
    BuildCommandNameTable(block_.data());
    saved_ = CommandNameTable;
    CommandNameTable = block_.data();
  }
  void TearDown() override { CommandNameTable = saved_; }

  // The byte view lets the cases check the packed layout itself, independent of the accessors of
  // the record.
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(block_.data()); }

  std::vector<TCommandNameRec> block_ = std::vector<TCommandNameRec>(kCommandNameEntries);
  TCommandNameRec* saved_ = nullptr;
};

TEST_F(CommandNamesTest, BlockStartsWithTheFirstEntryBytes) {
  // An entry is a 16-bit code with the low byte first, a length byte and the characters: C3 0B is
  // 0BC3 hex, or 3011, followed by 7 letters.
  const uint8_t expect[] = {0xC3, 0x0B, 0x07, 'O', 'E', 'F', 'F', 'N', 'E', 'N'};
  EXPECT_EQ(std::vector<uint8_t>(Bytes(), Bytes() + sizeof expect),
            std::vector<uint8_t>(expect, expect + sizeof expect));
  // The second entry starts 23 bytes in: 3113 "SPEICHE".
  const uint8_t second[] = {0x29, 0x0C, 0x07, 'S', 'P', 'E', 'I', 'C', 'H', 'E'};
  EXPECT_EQ(0, std::memcmp(Bytes() + 23, second, sizeof second));
  // A selection command stores its code negative: entry 28 is -68 "KOPIEREN".
  const uint8_t kopieren[] = {0xBC, 0xFF, 0x08, 'K', 'O', 'P', 'I', 'E', 'R', 'E', 'N'};
  // Entry 28 has index 27 and starts at byte 27 * 23 = 621. BC FF is -68 in two's complement.
  EXPECT_EQ(0, std::memcmp(Bytes() + 27 * 23, kopieren, sizeof kopieren));
}

TEST_F(CommandNamesTest, LastRowsAndTheTwoEmptyEntries) {
  EXPECT_EQ(block_[697].Code(), 1798);
  EXPECT_EQ(block_[697].Keyword(), "_LCWELLEN");
  for (size_t i : {size_t(698), size_t(699)}) {
    // The garbage written in SetUp would show here if the builder left a byte of these entries
    // untouched.
    for (size_t b = 0; b < sizeof(TCommandNameRec); ++b)
      EXPECT_EQ(Bytes()[i * 23 + b], 0) << "entry " << i + 1 << " byte " << b;
  }
}

TEST_F(CommandNamesTest, KeywordLookups) {
  struct Case {
    int16_t code;
    const char* keyword;
    int16_t codeAfter;
  };
  // The lookup compares the caller's code with the size of the stored one and hands back the
  // stored sign. The pair 61 and 25 shows that upper and lower case are kept, and the last row
  // tries both ends of the 16-bit range.
  const Case cases[] = {
      {68, "KOPIEREN", -68},      // a selection command: the caller's code turns negative
      {-68, "", -68},             // a negative code never matches a filled entry
      {9900, "OK", 9900},         {9998, "OK", 9998},
      {9999, "ProgEnde", 9999},   {9997, "Abbruch", 9997},
      {1, "", 1},                 // known to the dispatcher, but without a picture
      {0, "", 0},                 // matches the empty entry 699
      {3011, "OEFFNEN", 3011},    {-3011, "", -3011},
      {1834, "_SurfGrafVorneRechts", 1834},
      {1405, "SIGN", -1405},      {706, "Reihe", -706},
      {61, "SPIEGELN", -61},      {25, "Spiegeln", 25},
      {1798, "_LCWELLEN", 1798},  {5, "ObjektInspektor", 5},
      {-32768, "", -32768},       {32767, "", 32767},
  };
  for (const Case& c : cases) {
    // The lookup may change its argument, so each case works on a copy.
    int16_t code = c.code;
    EXPECT_EQ(GetCommandKeyword(code), c.keyword) << "code " << c.code;
    EXPECT_EQ(code, c.codeAfter) << "code " << c.code;
  }
}

TEST_F(CommandNamesTest, RowsKeepTheirFixedProperties) {
  std::set<int32_t> codes;
  std::vector<int32_t> negative;
  std::set<std::string> keywords, folded;
  int own = 0;
  size_t longest = 0, shortest = 99;
  for (size_t i = 0; i < kCommandNameRows; ++i) {
    const int32_t code = block_[i].Code();
    const std::string k = block_[i].Keyword();
    // Comparing without the sign also rules out a code stored once as positive and once as
    // negative, which would make a lookup depend on the order of rows.
    EXPECT_TRUE(codes.insert(std::abs(code)).second) << "code " << code << " twice";
    if (code < 0) negative.push_back(-code);
    keywords.insert(k);
    std::string f = k;
    // The unsigned parameter matters: std::tolower is undefined for negative values, which a plain
    // char can hold.
    std::transform(f.begin(), f.end(), f.begin(), [](unsigned char ch) { return std::tolower(ch); });
    folded.insert(f);
    if (!k.empty() && k[0] == '_') ++own;
    longest = std::max(longest, k.size());
    shortest = std::min(shortest, k.size());
  }
  EXPECT_EQ(codes.size(), 698u);
  EXPECT_EQ(*codes.begin(), 5);
  EXPECT_EQ(*codes.rbegin(), 9999);
  std::sort(negative.begin(), negative.end());
  EXPECT_EQ(negative, (std::vector<int32_t>{51, 52, 53, 54, 55, 56, 57, 59, 60, 61, 62, 63, 66,
                                            67, 68, 70, 71, 73, 75, 76, 643, 702, 703, 705, 706,
                                            1405}));
  // There are fewer keywords than the 698 codes because several codes share one, as 9900 and 9998
  // share "OK".
  EXPECT_EQ(keywords.size(), 432u);
  // Sixteen fewer than above, because some keywords differ in case alone, such as "SPIEGELN" and
  // "Spiegeln".
  EXPECT_EQ(folded.size(), 416u);
  EXPECT_EQ(own, 76);
  // Twenty characters fill the keyword field completely, so a longer name would not fit the
  // record.
  EXPECT_EQ(longest, 20u);
  EXPECT_EQ(shortest, 2u);
}

TEST_F(CommandNamesTest, NoSharedTableFindsNothing) {
  // TearDown restores the saved pointer, so the null does not reach later cases.
  CommandNameTable = nullptr;
  int16_t code = 68;
  EXPECT_EQ(GetCommandKeyword(code), "");
  EXPECT_EQ(code, 68);
}

TEST(CommandNameRecTest, OverlongLengthByteReadsTwentyCharacters) {
  TCommandNameRec r{};
  std::memset(r.keyword, 'X', sizeof r.keyword);
  // A length byte can say up to 255 while the field holds 20 characters, so the accessor has to
  // limit it or it would read into the next entry.
  r.keywordLength = 255;
  EXPECT_EQ(r.Keyword(), std::string(20, 'X'));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
