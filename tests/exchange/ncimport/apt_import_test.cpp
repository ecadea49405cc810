/*
 * Feeds small APT programs to AptImport and checks the block of records it appends to an element
 * file. Each program is written to p.apt and the result read back from target.TMP. A block is
 * twelve header records, the path, then a kOpBlockEnd record; Path cuts off both ends, while the
 * header test reads the whole file. Records already in target.TMP stay in front of the new block,
 * so the file is written afresh before each import.
 */
#include "exchange/ncimport/apt_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/element_file_utils.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Records;

class AptImportTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
  }
  // The records between the header and op 9 of the block appended.
  Records Path(const std::string& apt, TAptResult* result = nullptr) {
    WriteFile("p.apt", apt);
    // Emptied first, so that the block starts at index 0 and the fixed offset of 12 below holds.
    testing::PutRecords("target.TMP", {});
    const TAptResult r = AptImport("p.apt", "target.TMP");
    if (result) *result = r;
    const Records all = GetRecords("target.TMP");
    EXPECT_GE(all.size(), 13u);
    // EXPECT_GE does not stop the function, so this return keeps back() and the iterators below
    // off a file that is too short.
    if (all.size() < 13) return {};
    EXPECT_EQ(int(all.back().Op), int(kOpBlockEnd));
    return Records(all.begin() + 12, all.end() - 1);
  }
};

// Ops are cast to int because gtest prints a uint8_t as a character.
void ExpectRecord(const TElementRec& r, uint8_t op, double x, double y, double z, const std::string& what) {
  EXPECT_EQ(int(r.Op), int(op)) << what;
  EXPECT_NEAR(r.X, x, 1e-5) << what;
  EXPECT_NEAR(r.Y, y, 1e-5) << what;
  EXPECT_NEAR(r.Z, z, 1e-5) << what;
}

// A depth is the GOTO's Z less the FROM's Z: 17.5 after FROM/0,0,20 gives -2.5. Reaching depth 0
// straight above the last point gives a move, but with a new X after a cut it gives a draw.
TEST_F(AptImportTest, GotoDepthsAreRelativeToFromAndRetractsAreMoves) {
  struct Case {
    std::string apt;
    Records expected;  // after the FROM/ move
  } cases[] = {
      {"FROM/0,0,20\n$$ read, not interpreted\nGOTO/5,5,20\nGOTO/5,5,17.5\n",
       {{kOpMove, 5, 5, 0}, {kOpDraw3D, 5, 5, -2.5f}}},
      {"FROM/0,0,50\n$$\nGOTO/10,0,50\nGOTO/10,0,45\nGOTO/10,0,50\n",
       {{kOpMove, 10, 0, 0}, {kOpDraw3D, 10, 0, -5}, {kOpMove, 10, 0, 0}}},
      // At the FROM level to a new X after a draw at depth: a draw with Z 0.
      {"FROM/0,0,50\n$$\nGOTO/10,0,45\nGOTO/20,0,50\n",
       {{kOpDraw3D, 10, 0, -5}, {kOpDraw3D, 20, 0, 0}}},
      // The statement right after FROM/ is not drawn; lower case reads as upper.
      {"FROM/0,0,50\nGOTO/1,1,40\ngoto/2,2,40\n", {{kOpDraw3D, 2, 2, -10}}},
      // Runs of blanks become one; other statements are ignored.
      {"FROM/0,0,0\nPARTNO  TEST\nRAPID\nGOTO/1,  2,0\n", {{kOpMove, 1, 2, 0}}},
  };
  for (const Case& c : cases) {
    const Records r = Path(c.apt);
    // One more than expected for the FROM/ move, which stands at r[0] and shifts the cases by one.
    ASSERT_EQ(r.size(), c.expected.size() + 1) << c.apt;
    EXPECT_EQ(int(r[0].Op), int(kOpMove)) << c.apt;
    for (size_t i = 0; i < c.expected.size(); ++i)
      ExpectRecord(r[i + 1], c.expected[i].Op, c.expected[i].X, c.expected[i].Y, c.expected[i].Z, c.apt);
  }
}

TEST_F(AptImportTest, TheHeaderCarriesBoxSmallestFeedAndLargestSpindleSpeed) {
  struct Case {
    std::string words;
    // FEDRAT is divided by 1000, so 500 and 2000 give 0.5 and 2, and the smaller is kept.
    // SPINDL/800 leaves the spindle at 1000, while 12000 replaces it.
    float feed, spindle;
  } cases[] = {
      {"", 10.0f, 1000.0f},
      {"FEDRAT/500\nFEDRAT/2000\n", 0.5f, 1000.0f},
      {"SPINDL/800\n", 10.0f, 1000.0f},
      {"SPINDL/12000\n", 10.0f, 12000.0f},
  };
  for (const Case& c : cases) {
    // The FROM/ point counts towards the box: its X of -1 is the minimum, while the minimum Y of
    // -3 comes from the first GOTO.
    WriteFile("p.apt", c.words + "FROM/-1,2,10\n$$\nGOTO/4,-3,10\nGOTO/6,7,8\n");
    testing::PutRecords("target.TMP", {testing::Move(100, 100)});
    AptImport("p.apt", "target.TMP");
    const Records all = GetRecords("target.TMP");
    // The record already there, the header, three path records (FROM/ and two GOTOs) and the block
    // end.
    ASSERT_EQ(all.size(), 1u + 12 + 3 + 1) << c.words;
    const Records h(all.begin() + 1, all.begin() + 13);
    const std::array<TElementRec, 12> want = AptBlockHeader(-1, -3, 6, 7, c.feed, c.spindle);
    EXPECT_EQ(std::memcmp(h.data(), want.data(), sizeof want), 0) << c.words;
    ExpectRecord(h[0], 1, -1, -3, 0, "box min");
    ExpectRecord(h[1], 5, 6, 7, 1, "box max");
    EXPECT_FLOAT_EQ(h[9].Z, c.feed);
    EXPECT_FLOAT_EQ(h[10].X, c.feed);
    EXPECT_FLOAT_EQ(h[11].X, c.spindle);
    EXPECT_EQ(ElementRecRawZ(h[5]), 0x00800000);
    uint8_t name[10];
    uint8_t length = 0;
    NamePieceOfRecord(h[7], name, length);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), length), "       VNS");
  }
}

TEST_F(AptImportTest, UnreadableNumbersAreTakenAsZeroAndSaidSo) {
  TAptResult result;
  const Records r = Path("FROM/0,0,20\n$$\nGOTO/5,1.2.3,20\n", &result);
  ASSERT_EQ(r.size(), 2u);
  ExpectRecord(r[1], kOpMove, 5, 0, 0, "Y unreadable");
  EXPECT_EQ(result.BadNumbers, 1);
}

TEST_F(AptImportTest, DamagedFilesEndTheBlockWithWhatWasRead) {
  struct Case {
    std::string tail;
    // Missing values count too: GOTO/1 lacks Y and Z, hence 2. The last case passes its length, 8,
    // because the text would otherwise end at the NUL byte.
    int bad;
  } cases[] = {
      {"GOTO/1", 2},                           // truncated statement
      {"GOTO/NAN,INF,1E999", 1},               // 1 and 999 read, no Z
      {"GOTO/1,1," + std::string(5000, '9'), 1},  // overlong statement, cut at 255
      {std::string("GOTO/\0\x01\xff", 8), 3},
  };
  for (const Case& c : cases) {
    TAptResult result;
    const Records r = Path("FROM/0,0,0\n$$\nGOTO/3,4,0\n" + c.tail, &result);
    // Only a lower bound, since the damaged tail may add a record of its own after the intact
    // GOTO/3,4,0.
    ASSERT_GE(r.size(), 2u) << c.tail.substr(0, 20);
    ExpectRecord(r[1], kOpMove, 3, 4, 0, c.tail.substr(0, 20));
    EXPECT_EQ(result.BadNumbers, c.bad) << c.tail.substr(0, 20);
    for (const TElementRec& q : r) EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.Z));
  }
  // A file that cannot be opened leaves the target with just its one earlier record, without even
  // a header.
  testing::PutRecords("target.TMP", {testing::Move(1, 1)});
  EXPECT_EQ(AptImport("missing.apt", "target.TMP").State, kAptCannotOpen);
  EXPECT_EQ(GetRecords("target.TMP").size(), 1u);
}

TEST_F(AptImportTest, OnlyTheFirstTwentyTwoCommentLinesGoOnTheScreen) {
  std::string apt = "FROM/0,0,0\n$$\n";
  // This makes 16 $$ lines in all, so reaching 22 takes other statements as well; the whole
  // program has 32 lines.
  for (int i = 0; i < 30; ++i) apt += (i % 2 ? "CUTTER/3\n" : "$$ note\n");
  TAptResult result;
  Path(apt, &result);
  EXPECT_EQ(result.ScreenLines, 22);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
