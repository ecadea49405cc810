/*
 * Checks the NCI import and export by round trips through files in a temporary program folder. The
 * import cases write program text to disk, read it and compare the records that arrive in the
 * element file. The export cases go the other way: they store toolpath records, answer the dialog
 * with typed keys and compare the text lines written. The typed keys go through the shared
 * headless input, so each test sets that up first and resets it at the end.
 */
#include "exchange/ncimport/nci_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Records;

class NciExchangeTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
  }
  void TearDown() override {
    platform::UseHeadlessBackend(800, 600);
    // Keys that a test queued but no dialog took must not reach the next test.
    ClearKeyQueue();
    SilentProgramFolder::TearDown();
  }
  // The counters of warnings, errors and blocks are handed out only when result is given; the
  // records are read back from out.TMP, so the writing is tested too.
  Records Import(const std::string& nci, uint8_t mode, TNciResult* result = nullptr) {
    WriteFile("p.nci", nci);
    const TNciResult r = ReadNciProgram("p.nci", "out.TMP", mode);
    if (result) *result = r;
    return GetRecords("out.TMP");
  }
  // The export with the dialog's three values typed in.
  std::vector<std::string> Export(const Records& toolpath) {
    testing::PutRecords("path.TMP", toolpath);
    std::deque<platform::Message> feed;
    // Each value ends with Enter. The three numbers differ so that their order can be seen in the
    // output, as in "7. 8. 9." after code 1003.
    testing::AppendTyped(feed, "7\r8\r9\r");
    testing::UseFieldFeed(std::move(feed));
    EXPECT_TRUE(WriteNciProgram("path.TMP", "out.nci"));
    std::vector<std::string> lines;
    std::istringstream in(ReadFile("out.nci"));
    for (std::string l; std::getline(in, l);) {
      // Lines end in CR LF: getline takes the LF, and the CR is checked and removed here so that
      // the expected texts can do without it.
      EXPECT_TRUE(!l.empty() && l.back() == '\r') << l;
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
};

TEST_F(NciExchangeTest, ArcsBecomePointsOnTheCircleEndingExactlyAtTheEndPoint) {
  // In the arc line the third and fourth values are the end point, the fifth and sixth the centre.
  // Code 2 turns clockwise, from (0, 10) to (10, 0), and code 3 counterclockwise, from (10, 0) to
  // (0, 10).
  struct Case {
    std::string move, arc;
    double a0, sweep, ex, ey;
  } cases[] = {
      {"0 0 10 0 0", "2\n0 0 10 0 0 0 0 0", std::numbers::pi / 2, -std::numbers::pi / 2, 10, 0},
      {"0 10 0 0 0", "3\n0 0 0 10 0 0 0 0", 0, std::numbers::pi / 2, 0, 10},
  };
  for (const Case& c : cases) {
    const Records r = Import("0\n" + c.move + "\n" + c.arc + "\n", kNci2D);
    ASSERT_GE(r.size(), 4u) << c.arc;
    EXPECT_EQ(int(r[0].Op), int(kOpMove));
    double previous = c.a0;
    for (size_t i = 1; i < r.size(); ++i) {
      EXPECT_EQ(int(r[i].Op), int(kOpDraw));
      EXPECT_NEAR(std::hypot(r[i].X, r[i].Y), 10, 1e-4) << i;
      // Both arcs lie in the first quadrant, so atan2 does not jump at pi and neighbouring angles
      // can be subtracted directly.
      const double a = std::atan2(double(r[i].Y), double(r[i].X));
      // Every step turns the way of the sweep and stays within it.
      EXPECT_GT((a - previous) * c.sweep, 0) << i;
      EXPECT_LE(std::fabs(a - c.a0), std::fabs(c.sweep) + 1e-6);
      previous = a;
    }
    // Compared exactly, not within a tolerance as the radius is: the last point has to be the
    // programmed end point, not one computed from the angle.
    EXPECT_EQ(float(r.back().X), float(c.ex));
    EXPECT_EQ(float(r.back().Y), float(c.ey));
  }
}

TEST_F(NciExchangeTest, FlatImportDropsRapidsThatOnlyChangeZ3DKeepsThem) {
  const std::string nci = "0\n0 1 1 5 0\n0\n0 1 1 2 0\n1\n0 4 1 -1 100\n";
  Records r = Import(nci, kNci2D);
  // The second rapid stays at (1, 1) and only lowers Z from 5 to 2, which a flat drawing cannot
  // show; one move and one draw remain.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(int(r[0].Op), int(kOpMove));
  EXPECT_EQ(float(r[0].Z), 0.0f);
  EXPECT_EQ(int(r[1].Op), int(kOpDraw));
  EXPECT_FLOAT_EQ(r[1].X, 4);
  r = Import(nci, kNci3D);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(int(r[0].Op), int(kOpMove3D));
  // Z changes its sign on import, as records hold depths: height 5 becomes -5, and the cut at -1
  // becomes 1.
  EXPECT_FLOAT_EQ(r[0].Z, -5);
  EXPECT_FLOAT_EQ(r[1].Z, -2);
  EXPECT_EQ(int(r[2].Op), int(kOpDraw3D));
  EXPECT_FLOAT_EQ(r[2].Z, 1);
}

TEST_F(NciExchangeTest, ToolRecordsOpenBlocksAndWarningsAndErrorsDoNotStopTheImport) {
  const std::string tool = "1001\n0 0 0 3 0 0 0 12000 0.5 0 0 0 0 0 0 0 0 0\n";
  TNciResult result;
  const Records r = Import("20001\nBall 6\n1050\n9\n1013\n0 4 0 2 1 0 0 0 0\n" + tool +
                               "0\n0 1 2 5 0\n1\nbroken line\n80\n1 2 3\n1\n0 3 2 -1 0\n",
                           kNci3D, &result);
  EXPECT_EQ(result.ToolWarnings, 2);  // version 9, tool track 2
  EXPECT_EQ(result.ReadErrors, 1);
  EXPECT_EQ(result.UnknownCodes, 1);
  EXPECT_EQ(result.Blocks, 1);
  // Twelve header records, the rapid, the one readable line and the block end. The broken line and
  // code 80 with its values add no record.
  ASSERT_EQ(r.size(), 12u + 2 + 1);
  EXPECT_EQ(int(r[0].Op), 1);
  // The count covers the whole block, 12 + 2 + 1, not just the header.
  EXPECT_EQ(HeaderRecordCount(r[0]), 15);
  EXPECT_FLOAT_EQ(r[0].X, 1);
  EXPECT_FLOAT_EQ(r[1].X, 3);
  EXPECT_FLOAT_EQ(r[4].Y, 2.0f);    // tip radius: value 2 of 1013 halved
  EXPECT_FLOAT_EQ(r[10].X, 0.5f);   // feed
  EXPECT_FLOAT_EQ(r[11].X, 12000);  // spindle speed
  EXPECT_FLOAT_EQ(r[11].Z, 3);      // station
  uint8_t name[10];
  uint8_t length = 0;
  NamePieceOfRecord(r[6], name, length);
  // The name is padded with blanks to the ten bytes of a piece and has no terminating zero, hence
  // the explicit length.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), length), "Ball 6    ");
  EXPECT_EQ(int(r[12].Op), int(kOpMove3D));
  EXPECT_EQ(int(r[13].Op), int(kOpDraw3D));
  EXPECT_EQ(int(r[14].Op), int(kOpBlockEnd));
}

TEST_F(NciExchangeTest, DamagedFilesNeverCrash) {
  const std::string cases[] = {
      "0\n",                                  // code without its line
      "2\n0 0 1e30 1e30 nan 0 0 0\n",         // no centre
      "2\n0 0 5 5 5 5 0 0\n",                 // centre on the end point
      "1001\n" + std::string(100000, '1') + "\n",
      std::string("0\n\0\xff\x01", 6),
      "20001\n" + std::string(300, 'N') + "\n20002\nmore\n",
  };
  for (const std::string& c : cases) {
    const Records r = Import(c, kNci3D);
    // How many records come out is left open; what counts is that no NaN or infinity from a
    // damaged number reaches the element file.
    for (const TElementRec& q : r)
      EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.Z)) << c.substr(0, 20);
  }
}

TEST_F(NciExchangeTest, NumbersOfTheExport) {
  EXPECT_EQ(NciDecimal(0), "0.");
  EXPECT_EQ(NciDecimal(10), "10.");
  EXPECT_EQ(NciDecimal(1.5), "1.5");
  EXPECT_EQ(NciDecimal(-0.001), "-0.001");
  // Three decimals are kept and trailing zeros dropped, but the point stays: 2.0004 becomes 2.000
  // and then "2.".
  EXPECT_EQ(NciDecimal(2.0004), "2.");
  EXPECT_EQ(NciDecimal(-3), "-3.");
}

TEST_F(NciExchangeTest, ExportRetractsRapidsPlungesAndWritesTheFeedOnlyWhenItChanges) {
  TToolRec tool{};
  TElementFileHeader h{};
  BuildElementFileHeader(0, tool, h, 0);
  h.Records[9].Z = 0.2f;                 // op 155: plunge feed
  h.Records[10] = {156, 0.5f, 2, 3};     // feed, plunge depth, clearance
  h.Records[11] = {157, 10000, 0, 0};    // spindle speed, tool 0
  Records path(h.Records, h.Records + 12);
  path.push_back(testing::Move(1, 1));
  path.push_back(testing::Draw(5, 1));
  path.push_back(testing::Draw(5, 5));
  const std::vector<std::string> lines = Export(path);
  // Feeds are stored in metres and written times 1000: 0.2 gives "200." and 0.5 gives "500.". The
  // last draw keeps its feed and gets "-1." instead. Plunge depth 2 is written as Z -2, and the
  // rapids run at clearance 3.
  const std::vector<std::string> want = {
      "1011", "0. 0. 0. 0. 0. 0. 0. 0. 0. 0.",
      "1012", "0 0 1 0 0 0 0 0 0 0",
      "1013", "0 10. 0. 1 0 0 0 0 2 C:\\",
      "0",    "0 0. 0. 3. -2.",    // retract
      "0",    "0 1. 1. 3. -2.",    // rapid to the start
      "1",    "0 1. 1. -2. 200.",  // plunge with the plunge feed
      "1",    "0 5. 1. -2. 500.",
      "1",    "0 5. 5. -2. -1.",
      "1003", "7. 8. 9.",
  };
  EXPECT_EQ(lines, want);
}

TEST_F(NciExchangeTest, ExportChangesToolsAtTheRapidOfEachNewToolBlock) {
  // Gives a header and one cut from x to x + 1, without a block end record, so in the joined path
  // only the next header marks the change of tool.
  auto block = [](int tool, float x) {
    TToolRec t{};
    TElementFileHeader h{};
    BuildElementFileHeader(uint16_t(tool), t, h, 0);
    h.Records[10] = {156, 1, 1, 5};
    h.Records[11] = {157, 8000, 0, float(tool)};
    Records r(h.Records, h.Records + 12);
    r.push_back(testing::Move(x, 0));
    r.push_back(testing::Draw(x + 1, 0));
    return r;
  };
  Records path = block(3, 1);
  const Records second = block(5, 4);
  path.insert(path.end(), second.begin(), second.end());
  const std::vector<std::string> lines = Export(path);
  const std::string change3 = "0 1 1 3 3 3 0 8000 1. 0 0. 0. 0. 7. 8. 9. 0 1.";
  const std::string change5 = "0 1 1 5 5 5 0 8000 1. 0 0. 0. 0. 7. 8. 9. 0 1.";
  // The first block: 1001 in place of its first rapid (the retract).
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[6], "1001");
  EXPECT_EQ(lines[7], change3);
  EXPECT_EQ(lines[8], "0");
  EXPECT_EQ(lines[9], "0 1. 0. 5. -2.");
  // The second: a rapid, then 1002 and the tool-change line.
  const auto at = std::find(lines.begin(), lines.end(), "1002");
  ASSERT_NE(at, lines.end());
  // The rapid before the change lifts to clearance 5 above (2, 0), where the first block's cut
  // from 1 to 2 ended.
  EXPECT_EQ(*(at - 1), "0 2. 0. 5. -2.");
  EXPECT_EQ(*(at + 1), change5);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
