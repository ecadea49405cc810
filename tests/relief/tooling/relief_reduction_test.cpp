// Reduction for milling: the factors chosen from a tool size, the block
// maxima of both cell kinds, the checked twin, and the mend that an Escape
// or a short source leaves no target whose header promises missing rows.
#include "relief/tooling/relief_reduction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../model/relief_fixture.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The tests write small reliefs with known cells, reduce them and read header and cells back from
// the target's raw bytes. The same source goes through the plain reduction, which reports in
// ReliefState, and the checked one, which reports in PendingErrorCode and by message box. Both
// codes outlast a call, so a test clears them before the next step. E marks an empty cell, which
// counts neither as a height nor in the range.
constexpr int16_t E = kEmptyReliefCell;

class ReliefReductionTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    // The text file is closed before it is replaced and opened again afterwards, so that the abort
    // question and the error message come from these two entries.
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{8, "The file could not be processed!"},
                                                    {29, "Abort the current operation?"}},
                                                   4200));
    OpenTextFile();
  }
  void TearDown() override {
    // A test may leave its own input answering the boxes; the headless backend takes its place
    // before the base class cleans up.
    platform::UseHeadlessBackend(800, 600);
    ReliefFixture::TearDown();
  }
  // 5 columns x 3 rows of 0.5 x 0.25 mm.
  void WriteSmall(const std::string& name) {
    TReliefHeader h{};
    // Rows come before columns here, 3 and then 5, matching the three lists of five cells below.
    FillReliefHeader(h, 3, 5, 0, 9, 0.5f, 0.25f, 0.01f, 2, 3, 0.5f, "Small");
    WriteRelief(name, h, {{1, 5, 2, E, 7}, {3, 0, E, E, 4}, {9, 8, E, E, E}});
  }
  TReliefHeader HeaderOf(const std::string& name) const {
    TReliefHeader h{};
    std::memcpy(&h, ReadFile(name).data(), sizeof h);
    return h;
  }
  std::vector<int16_t> CellsOf(const std::string& name) const {
    const std::string b = ReadFile(name);
    // Behind the 128 header bytes each cell takes two bytes, so this serves integer reliefs only;
    // the float test decodes its cells itself.
    std::vector<int16_t> cells((b.size() - 128) / 2);
    std::memcpy(cells.data(), b.data() + 128, cells.size() * 2);
    return cells;
  }
  static std::string NameOf(const TReliefHeader& h) {
    // The name is stored with its length in the first byte and the text behind it.
    return std::string(reinterpret_cast<const char*>(h.Name + 1), h.Name[0]);
  }
  void ExpectSmallReduced(const std::string& name) {
    // Blocks at the right and bottom edge may be partial, so 5 x 3 cells become 3 x 2. The first
    // block holds 1, 5, 3, 0 and gives 5; the second has 2 as its only height; a block of empty
    // cells stays empty.
    EXPECT_EQ(CellsOf(name), (std::vector<int16_t>{5, 2, 7, 9, E, E}));
    const TReliefHeader t = HeaderOf(name);
    EXPECT_EQ(t.Columns, 3);
    EXPECT_EQ(t.Rows, 2);
    EXPECT_FLOAT_EQ(t.CellX, 1.0f);
    EXPECT_FLOAT_EQ(t.CellY, 0.5f);
    // The range is taken anew from the reduced cells: the source's 0 lies under the 5 of its
    // block, so the lowest height is now 2.
    EXPECT_EQ(t.MinHeight, 2);
    EXPECT_EQ(t.MaxHeight, 9);
    EXPECT_FLOAT_EQ(t.OriginX, 2.0f);
    EXPECT_FLOAT_EQ(t.ZOffset, 0.5f);
    EXPECT_EQ(NameOf(t), "reduced with rx= 2 ry= 2");
  }
};

TEST_F(ReliefReductionTest, EachCellIsTheHighestOfItsBlock) {
  testing::OpenShippedTexts();  // the relief names in the words shown
  WriteSmall("small.TMR");
  ReliefReduce(Path("small.TMR"), Path("r.TMR"), 2, 2);
  EXPECT_EQ(ReliefState, 0);
  ExpectSmallReduced("r.TMR");
  // The checked form takes the factors before the file names.
  ReliefReduceChecked(2, 2, Path("small.TMR"), Path("c.TMR"));
  EXPECT_EQ(PendingErrorCode, 0);
  ExpectSmallReduced("c.TMR");
  // Factors outside 1..50 are held there: 0 and 0 copy the cells.
  ReliefReduce(Path("small.TMR"), Path("one.TMR"), 0, 0);
  EXPECT_EQ(CellsOf("one.TMR"), CellsOf("small.TMR"));
  EXPECT_EQ(NameOf(HeaderOf("one.TMR")), "reduced with rx= 1 ry= 1");
  // Nothing happens while the relief state is set.
  ReliefState = 1001;
  ReliefReduce(Path("small.TMR"), Path("never.TMR"), 2, 2);
  EXPECT_FALSE(std::filesystem::exists(Path("never.TMR")));
  ReliefState = 0;
}

TEST_F(ReliefReductionTest, FloatCellsTakeTheirBlockMaximaAndRange) {
  const float e = kEmptyFloatCell;
  TReliefHeader h = HeaderFloat(2, 3, -1.5f, 4.0f);
  // Two rows of three cells: the first block holds -1.5 and 0.25, the second only 4, so the
  // minimum rises from -1.5 to 0.25.
  WriteFloatRelief("f.TMR", h, {-1.5f, e, 4.0f, 0.25f, e, e});
  ReliefReduceFloat(Path("f.TMR"), Path("fr.TMR"), 2, 2);
  EXPECT_EQ(ReliefState, 0);
  const std::string b = ReadFile("fr.TMR");
  ASSERT_EQ(b.size(), 128u + 2 * 4);
  float cells[2];
  std::memcpy(cells, b.data() + 128, 8);
  EXPECT_EQ(cells[0], 0.25f);
  EXPECT_EQ(cells[1], 4.0f);
  const TReliefHeader t = HeaderOf("fr.TMR");
  EXPECT_EQ(t.Flag, kFloatReliefFlag);
  EXPECT_FLOAT_EQ(t.MinZ, 0.25f);
  EXPECT_FLOAT_EQ(t.MaxZ, 4.0f);
}

TEST_F(ReliefReductionTest, TheToolSizeChoosesFactorsThatKeepAboutSixHundredCells) {
  testing::OpenShippedTexts();  // the relief name in the words shown
  TReliefHeader h{};
  FillReliefHeader(h, 1500, 2100, 0, 0, 0.1f, 0.1f, 0.01f, 0, 0, 0, "Large");
  WriteRelief("large.TMR", h,
              std::vector<std::vector<int16_t>>(1500, std::vector<int16_t>(2100, 0)));
  // A size of 0.35 covers three whole cells of 0.1, which gives 3 for both directions until the
  // row count lowers ry to 2.
  ReduceReliefForTool(Path("large.TMR"), Path("r.TMR"), 0.35f);
  EXPECT_EQ(ReliefState, 0);
  const TReliefHeader t = HeaderOf("r.TMR");
  EXPECT_EQ(t.Columns, 700);  // rx = 3: Round(2100 / 600) = 4 does not cut it
  EXPECT_EQ(t.Rows, 750);     // ry = 2: Round(2.5) = 2
  EXPECT_FLOAT_EQ(t.CellX, 0.3f);
  EXPECT_FLOAT_EQ(t.CellY, 0.2f);
  EXPECT_EQ(NameOf(t), "reduced with rx= 3 ry= 2");

  WriteSmall("small.TMR");
  for (float size : {0.0f, -1.0f, 5.0f}) {  // 5 columns: Round(5 / 600) = 0, a copy
    // The copy of the round before is removed, so each size has to produce its own file.
    std::filesystem::remove(Path("copy.TMR"));
    ReduceReliefForTool(Path("small.TMR"), Path("copy.TMR"), size);
    // The whole file is equal, header included, so the name stays "Small" and does not become a
    // "reduced with" name.
    EXPECT_EQ(ReadFile("copy.TMR"), ReadFile("small.TMR")) << size;
  }
}

TEST_F(ReliefReductionTest, EscapeOrAShortSourceLeavesNoTarget) {
  WriteSmall("small.TMR");
  // An older target is there already; an aborted run must remove it as well, not just avoid
  // writing a new one.
  WriteFile("r.TMR", "old");
  // The Escape brings up the abort question, which this input answers with J.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
  ClearKeyQueue();
  PushKey(27);
  ReliefReduce(Path("small.TMR"), Path("r.TMR"), 2, 2);
  EXPECT_EQ(ReliefState, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("r.TMR")));
  // A state left set would make the next plain reduction return without doing anything.
  ReliefState = 0;
  PendingErrorCode = 0;
  ClearKeyQueue();
  PushKey(27);
  ReliefReduceChecked(2, 2, Path("small.TMR"), Path("c.TMR"));
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("c.TMR")));
  PendingErrorCode = 0;
  platform::UseHeadlessBackend(800, 600);

  const std::string whole = ReadFile("small.TMR");
  // Four bytes less take away the last two cells, while the header still promises three full rows.
  WriteFile("short.TMR", whole.substr(0, whole.size() - 4));
  ReliefReduce(Path("short.TMR"), Path("s.TMR"), 2, 2);
  EXPECT_EQ(ReliefState, 1011);
  EXPECT_FALSE(std::filesystem::exists(Path("s.TMR")));
  ReliefState = 0;
  // Where the plain form only sets 1011, the checked form tells the user, in exactly one box.
  EXPECT_EQ(testing::CountMessageBoxes(
                [&] { ReliefReduceChecked(2, 2, Path("short.TMR"), Path("s.TMR")); }),
            1u);
  EXPECT_EQ(LastMessageBox().text, "The file could not be processed!");
  EXPECT_FALSE(std::filesystem::exists(Path("s.TMR")));
}

TEST_F(ReliefReductionTest, NumbersAreRightAlignedAndCut) {
  const struct {
    int32_t value, width;
    const char* text;
  } cases[] = {{3, 2, " 3"}, {12, 2, "12"}, {123, 2, "123"}, {7, 0, "7"},
               {-4, 4, "  -4"}, {5, -3, "5"}, {42, 14, "          "}};
  for (const auto& c : cases) {
    std::string s;
    IntToStrWidth(c.value, c.width, s);
    EXPECT_EQ(s, c.text) << c.value << " " << c.width;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
