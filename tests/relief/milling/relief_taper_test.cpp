// The release taper: the floor lowered for a base (heights kept in mm, the
// floor cells lowered, a new height step), the shape check's scores, a
// run without angle or base that still leaves the backup, and the ways a
// run can fail, each leaving the relief as it was and the module mode 1.
#include "relief/milling/relief_taper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/model/files/relief_header.h"
#include "support/dialog_fixture.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "ui/drawing_frame.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefTaperTest : public testing::DialogFolder {
 protected:
  ReliefTaperTest()
      : DialogFolder({{8, "Write error"},
                      {28, "The file cannot be read"},
                      {2337, "Release taper for moulding"}},
                     3000) {}
  void TearDown() override {
    ZWarning = 0;
    ModuleMode = 0;
    DialogFolder::TearDown();
  }
  void WriteRelief(const std::string& name, uint16_t rows, uint16_t columns,
                   const std::vector<int16_t>& cells, int16_t min, int16_t max) {
    TReliefHeader h{};
    FillReliefHeader(h, rows, columns, min, max, 1, 1, 0.001f, 0, 0, 0, "Part");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
    WriteFile(name, bytes);
  }
  // n x n cells (7 unless said): a floor of 0 with a raised block of 10000
  // over the middle rows and columns 2n/7 to 5n/7.
  void WriteBlock(int n = 7) {
    std::vector<int16_t> cells(size_t(n * n), 0);
    for (int r = 2 * n / 7; r < 5 * n / 7; ++r)
      for (int c = 2 * n / 7; c < 5 * n / 7; ++c) cells[size_t(r * n + c)] = 10000;
    WriteRelief("RELAR0.TMR", uint16_t(n), uint16_t(n), cells, 0, 10000);
  }
  // Walls of 10 degrees and a base of 2 mm with its sloped wall.
  static void StoreWallsAndBase(int16_t border) {
    TTaperValues v{};
    v.Angle = 10;
    v.Walls = 1;
    v.BaseHeight = 2;
    v.Slope = 1;
    v.Border = border;
    WriteSection(kTaperSection, &v, sizeof v);
  }
};

TEST_F(ReliefTaperTest, ABaseLowersOnlyTheFloorUnderANewHeightStep) {
  WriteRelief("RELAR0.TMR", 1, 3, {0, 5000, 10000}, 0, 10000);
  float z1 = -1;
  // The notice that the Z offset now counts is answered.
  std::deque<platform::Message> steps;
  Key(steps, "Enter");
  Feed(steps);
  ASSERT_TRUE(LowerReliefFloor(2.0f, z1));
  EXPECT_FLOAT_EQ(z1, 0.0f);
  const std::string out = ReadFile("RELAR0.TMR");
  ASSERT_EQ(out.size(), 128u + 6u);
  TReliefHeader h{};
  std::memcpy(&h, out.data(), sizeof h);
  // Z1' = -2, R = 12: the step for 7.2 mm and the offset 6 - 2.
  EXPECT_FLOAT_EQ(h.HeightStep, HeightStepForRange(7.2f));
  EXPECT_FLOAT_EQ(h.HeightStep, 0.0003f);
  EXPECT_FLOAT_EQ(h.ZOffset, 4.0f);
  int16_t cells[3];
  std::memcpy(cells, out.data() + 128, 6);
  EXPECT_EQ(cells[0], -20000);  // the floor, 2 mm lower
  EXPECT_EQ(cells[1], 3333);    // 5 mm kept
  EXPECT_EQ(cells[2], 20000);   // 10 mm kept
  EXPECT_EQ(h.MinHeight, -20000);
  EXPECT_EQ(h.MaxHeight, 20000);
}

// The floor lowered on its own: a relief that cannot be read whole (its
// header promises 3 cells, the file holds 2) or a lowered relief that
// cannot be written (a limit of 130 bytes a file, the relief 134) fails
// with its message, and the relief stays as it was.
TEST_F(ReliefTaperTest, ALoweredFloorThatFailsKeepsTheRelief) {
  const struct Way {
    const char* what;
    size_t cut;
    rlim_t limit;
    const char* box;
  } ways[] = {
      {"a relief cut short", 2, 0, "The file cannot be read"},
      {"a full disk", 0, 130, "Write error"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    WriteRelief("RELAR0.TMR", 1, 3, {0, 5000, 10000}, 0, 10000);
    std::string relief = ReadFile("RELAR0.TMR");
    relief.resize(relief.size() - way.cut);
    WriteFile("RELAR0.TMR", relief);
    float z1 = -1;
    bool lowered = true;
    const uint32_t boxes = testing::CountBoxesAnsweringEach([&] {
      std::unique_ptr<testing::FileSizeLimit> disk;
      if (way.limit > 0) disk = std::make_unique<testing::FileSizeLimit>(way.limit);
      lowered = LowerReliefFloor(2.0f, z1);
    });
    EXPECT_FALSE(lowered);
    EXPECT_GE(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, way.box);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
    EXPECT_GT(PendingErrorCode, 0);
    PendingErrorCode = 0;
  }
}

TEST_F(ReliefTaperTest, ShapeScores) {
  WriteBlock();
  // Rows 1 to 5 sampled: rows 1 and 5 flat (1 each), rows 2 to 4 with the
  // block (2 each).
  EXPECT_EQ(TaperShapeScore(Path("RELAR0.TMR")), 8);
  // A relief that touches its edges scores 0 in every row.
  WriteRelief("EDGE.TMR", 7, 7, std::vector<int16_t>(49, 9000), 0, 10000);
  EXPECT_EQ(TaperShapeScore(Path("EDGE.TMR")), 0);
}

// A relief that is no shape on a base is questioned in the shipped words,
// both lines whole (the first is read 39 wide); the answer decides.
TEST_F(ReliefTaperTest, TheShapeQuestionReadsWholeAndItsAnswerDecides) {
  testing::OpenShippedTexts();
  WriteRelief("EDGE.TMR", 7, 7, std::vector<int16_t>(49, 9000), 0, 10000);
  for (const auto& [key, goesOn] : {std::pair{'N', false}, std::pair{'Y', true}}) {
    ClearKeyQueue();
    PushKey(uint8_t(key));
    EXPECT_EQ(TaperShapeCheck(Path("EDGE.TMR")), goesOn) << key;
    EXPECT_EQ(LastMessageBox().text,
              "The relief is no raised form on a base.\r\nYes goes on; No stops.");
  }
}

TEST_F(ReliefTaperTest, NoAngleAndNoBaseKeepsTheReliefAndStillFillsTheBackup) {
  WriteBlock();
  TTaperValues v{};
  WriteSection(kTaperSection, &v, sizeof v);
  const std::string relief = ReadFile("RELAR0.TMR");
  std::deque<platform::Message> steps;
  Key(steps, "F1");
  Feed(steps);
  ModuleMode = 1;
  EXPECT_TRUE(ReliefTaperCommand());
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  EXPECT_TRUE(ReadFile("RELAR0.BAK") == relief);
  EXPECT_EQ(ModuleMode, 1);
  TTaperValues stored{};
  ReadSection(kTaperSection, &stored, sizeof stored);
  EXPECT_EQ(stored.KernelKind, 2);
}

TEST_F(ReliefTaperTest, EveryFailureLeavesTheReliefAsItWasAndTheModuleModeOne) {
  const struct Way {
    const char* what;
    std::vector<const char*> keys;
    rlim_t limit;
    const char* box;
  } ways[] = {
      {"escape at the dialog", {"Esc"}, 0, nullptr},
      // Walls of 10 degrees on a 7 x 7 relief, a base of 2 mm: the first
      // Escape is asked while the walls are filtered, and confirmed.
      {"escape while the walls are made", {"F1", "Esc", "Enter"}, 0, nullptr},
      // The copy of the relief taken first breaks off 50 bytes into it: its
      // error box, answered.
      {"a full disk", {"F1", "Enter"}, 128 + 50, "Write error"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    WriteBlock();
    StoreWallsAndBase(0);
    const std::string relief = ReadFile("RELAR0.TMR");
    std::deque<platform::Message> steps;
    for (const char* k : way.keys) Key(steps, k);
    Feed(steps);
    ModuleMode = 1;
    const uint32_t before = LastMessageBox().shownCount;
    {
      std::unique_ptr<testing::FileSizeLimit> disk;
      if (way.limit > 0) disk = std::make_unique<testing::FileSizeLimit>(way.limit);
      ReliefTaperCommand();
    }
    if (way.box != nullptr) {
      EXPECT_GT(LastMessageBox().shownCount, before);
      EXPECT_EQ(LastMessageBox().text, way.box);
    }
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
    EXPECT_EQ(ModuleMode, 1);
    testing::SettleInput();
    PendingErrorCode = 0;
  }
}

// Walls, a base of 2 mm with its sloped wall and a border of one cell a side
// (tan 10 degrees x 2 mm rounds to one cell of 1 mm) on 42 x 42 cells: the
// relief (3656 bytes) and every step before the border fit under 3800
// bytes a file, the bordered relief (44 x 44 cells, 4000 bytes) does not.
// Every box is answered; the write error is the last, and the relief is as
// it was.
TEST_F(ReliefTaperTest, ABorderThatDoesNotFitEndsWithTheWriteErrorAndTheReliefAsItWas) {
  WriteBlock(42);
  StoreWallsAndBase(1);
  const std::string relief = ReadFile("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 3656u);
  std::deque<platform::Message> keys;
  Key(keys, "F1");
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r', keys));
  ModuleMode = 1;
  const uint32_t before = LastMessageBox().shownCount;
  {
    const testing::FileSizeLimit disk(3800);
    EXPECT_TRUE(ReliefTaperCommand());
  }
  EXPECT_GT(LastMessageBox().shownCount, before);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  EXPECT_EQ(ModuleMode, 1);
  PendingErrorCode = 0;
}

// A base of 2 mm with its sloped wall, no walls, on 20 x 20 cells (928
// bytes) holding nine raised blocks of 3 x 3 cells, rows and columns 2 to
// 4, 7 to 9 and 12 to 14: the shape check scores rows 3 and 13 with 2 and
// the flat rows 6, 10 and 16 with 1 each, 7 in all, and asks nothing. The
// relief and its copies fit under 1000 bytes a file; the outlines of the
// nine blocks sliced above the old floor (about 2 KB) do not. The boxes:
// the heights warning of the lowered floor, then the write error once; the
// relief is as it was.
TEST_F(ReliefTaperTest, AnOutlineThatDoesNotFitEndsWithTheWriteErrorAndTheReliefAsItWas) {
  std::vector<int16_t> cells(400, 0);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c)
      if (r % 5 >= 2 && r < 15 && c % 5 >= 2 && c < 15) cells[size_t(r * 20 + c)] = 10000;
  WriteRelief("RELAR0.TMR", 20, 20, cells, 0, 10000);
  ASSERT_EQ(TaperShapeScore(Path("RELAR0.TMR")), 7);
  TTaperValues v{};
  v.Angle = 10;
  v.BaseHeight = 2;
  v.Slope = 1;
  WriteSection(kTaperSection, &v, sizeof v);
  const std::string relief = ReadFile("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 928u);
  std::deque<platform::Message> keys;
  Key(keys, "F1");
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r', keys));
  ModuleMode = 1;
  const uint32_t before = LastMessageBox().shownCount;
  {
    const testing::FileSizeLimit disk(1000);
    EXPECT_TRUE(ReliefTaperCommand());
  }
  EXPECT_EQ(LastMessageBox().shownCount, before + 2);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  EXPECT_EQ(ModuleMode, 1);
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
