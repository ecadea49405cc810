// Stamping a relief file into a construction raster, the placement outline
// and the working-copy helpers.
#include "relief/construct/relief_stamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_kinds.h"
#include "relief/model/files/relief_commands.h"
#include "relief/module/relief_kind_routines.h"
#include "support/paced_input.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefStampTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    TReliefHeader h = Header16(10, 10, 0, 0, 0.01f);
    target_.Header = h;
    ASSERT_TRUE(AllocRasterRows(target_));
    FillRaster(target_, kEmptyReliefCell);
  }
  void TearDown() override {
    ResetReliefStampServices();
    ClearReliefKindRoutines();
    ResetReliefPickers();
    FreeRaster(target_);
    ReliefFixture::TearDown();
  }
  static TElementRec Vec(float x, float y, float z) {
    TElementRec r{};
    r.X = x;
    r.Y = y;
    r.Z = z;
    return r;
  }
  // A 3 x 3 source of 1 mm cells, all 100 (the centre as given), step 0.01.
  void WriteSource(int16_t centre = 100) const {
    TReliefHeader h = Header16(3, 3, 0, 100, 0.01f);
    h.MinZ = 0;
    WriteRelief("src.tmr", h, {{100, 100, 100}, {100, centre, 100}, {100, 100, 100}});
  }
  // Cell (column, row counted from the bottom) of the target.
  int16_t Cell(int c, int r) const { return target_.Rows[size_t(r)][size_t(c)]; }
  TReliefRaster target_;
};

TEST_F(ReliefStampTest, StampRaisesTheCellsTheScanLinesReach) {
  WriteSource();
  TReliefBox E;
  ReliefFileBox("src.tmr", E);
  EXPECT_FLOAT_EQ(E[1].X - E[0].X, 2.0f);  // (columns - 1) x cell X
  int32_t row = 0;
  StampReliefFile(target_, row, Vec(2, 2, 0.5f), 0, E, "src.tmr", Vec(1, 1, 1), 0);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
      const bool raised = (r == 2 || r == 3) && c >= 2 && c <= 4;
      EXPECT_EQ(Cell(c, r), raised ? 150 : kEmptyReliefCell);
    }
}

TEST_F(ReliefStampTest, AnEmptySourceCellKeepsItsHole) {
  WriteSource(kEmptyReliefCell);
  TReliefBox E;
  ReliefFileBox("src.tmr", E);
  int32_t row = 0;
  StampReliefFile(target_, row, Vec(2, 2, 0.5f), 0, E, "src.tmr", Vec(1, 1, 1), 0);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) EXPECT_EQ(Cell(c, r), kEmptyReliefCell);
}

TEST_F(ReliefStampTest, ScaleAndTurnPlaceTheRelief) {
  WriteSource();
  TReliefBox E;
  ReliefFileBox("src.tmr", E);
  int32_t row = 0;
  // Z scaled by 2 gives 200; turned by 90 degrees about (5, 2) the relief
  // lies left of P: X 3..5, Y 2..4.
  StampReliefFile(target_, row, Vec(5, 2, 0), 0, E, "src.tmr", Vec(1, 1, 2),
                  float(std::numbers::pi / 2));
  int raised = 0;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      if (Cell(c, r) == kEmptyReliefCell) continue;
      ++raised;
      EXPECT_EQ(Cell(c, r), 200);
      EXPECT_GE(c, 3);
      EXPECT_LE(c, 5);
      EXPECT_GE(r, 2);
      EXPECT_LE(r, 4);
    }
  EXPECT_GT(raised, 0);
}

TEST_F(ReliefStampTest, MissingOrBadInputStampsNothing) {
  TReliefBox E;
  ReliefFileBox("missing.tmr", E);
  EXPECT_GE(E[1].X - E[0].X, 0.1f);  // the frame's least size
  int32_t row = 0;
  StampReliefFile(target_, row, Vec(2, 2, 0), 0, E, "missing.tmr", Vec(1, 1, 1), 0);
  WriteSource();
  StampReliefFile(target_, row, Vec(NAN, 2, 0), 0, E, "src.tmr", Vec(1, 1, 1), 0);
  StampReliefFile(target_, row, Vec(2, 2, 0), 0, E, "src.tmr", Vec(1, INFINITY, 1), 0);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) EXPECT_EQ(Cell(c, r), kEmptyReliefCell);
}

TEST_F(ReliefStampTest, OutlineIsThePlacedRectangleTurnedAboutP) {
  TReliefBox E;
  E[0] = Vec(0, 0, 0);
  E[1] = Vec(4, 2, 1);
  std::vector<TElementRec> outline;
  int32_t count = 0;
  ReliefOutline(Vec(1, 1, 0), Vec(2, 1, 1), E, false, count, outline,
                float(std::numbers::pi / 2));
  ASSERT_EQ(count, 15);
  // (1, 1)-(9, 3) turned by 90 degrees about (1, 1): (1, 1), (1, 9), (-1, 9).
  const float x1 = outline[1].X, y1 = outline[1].Y, x2 = outline[2].X, y2 = outline[2].Y;
  EXPECT_NEAR(x1, 1.0f, 1e-5);
  EXPECT_NEAR(y1, 9.0f, 1e-5);
  EXPECT_NEAR(x2, -1.0f, 1e-5);
  EXPECT_NEAR(y2, 9.0f, 1e-5);
  EXPECT_EQ(outline[0].Op, 11);
  EXPECT_EQ(outline[5].Op, 11);
  EXPECT_EQ(outline[10].Op, 11);
}

TEST_F(ReliefStampTest, ContourTracingReducesLargeReliefs) {
  struct Case {
    int64_t cells;
    int32_t factor;
  };
  for (const Case& c : {Case{600 * 600, 2}, Case{400 * 600, 1}, Case{1000 * 1000, 4},
                        Case{100 * 100, 1}, Case{60000LL * 600, 50}})
    EXPECT_EQ(ContourReductionFactor(c.cells), c.factor) << c.cells;
}

TEST_F(ReliefStampTest, MirroringTheWorkingCopyTwiceRestoresIt) {
  InstallReliefKindRoutines();
  TReliefHeader h = Header16(2, 3, 1, 6, 0.1f);
  WriteRelief(kWorkingReliefName, h, {{1, 2, 3}, {4, 5, 6}});
  const std::string before = ReadFile(kWorkingReliefName);
  MirrorWorkingRelief(kWorkingReliefName, 4);
  EXPECT_EQ(RowsOf(kWorkingReliefName, 3),
            (std::vector<std::vector<int16_t>>{{3, 2, 1}, {6, 5, 4}}));
  MirrorWorkingRelief(kWorkingReliefName, 4);
  EXPECT_EQ(ReadFile(kWorkingReliefName), before);
  MirrorWorkingRelief(kWorkingReliefName, 2);
  EXPECT_EQ(RowsOf(kWorkingReliefName, 3),
            (std::vector<std::vector<int16_t>>{{4, 5, 6}, {1, 2, 3}}));
}

TEST_F(ReliefStampTest, TheFileDialogOpensInTheLastReliefFolderAndKeepsTheChosenOne) {
  // The folder as the relief open and save keep it.
  StoreLastReliefFolder("/reliefs/old/LAST.ZRL");
  std::string seenFolder = "none";
  int seenKind = -1, seenMode = -1;
  std::string answer = "/reliefs/new/TOOL.ZRL";
  ReliefFileRoutines().SelectFileName = [&](const std::string& folder, const std::string&,
                                            uint8_t kind, uint8_t mode, std::string& name) {
    seenFolder = folder;
    seenKind = kind;
    seenMode = mode;
    name = answer;
  };
  // Escape for a dialog other than the relief file dialog, which would
  // wait for input.
  const platform::Message esc{MainWindow, platform::kMsgChar, 27, 1, 0};
  testing::UseInput(std::make_unique<testing::PacedInput>(std::deque{esc, esc, esc, esc}));
  std::string chosen = "stale";
  ChooseReliefFile(chosen);
  EXPECT_EQ(seenFolder, "/reliefs/old/");
  EXPECT_EQ(seenKind, 13);
  EXPECT_EQ(seenMode, 0);
  EXPECT_EQ(chosen, "/reliefs/new/TOOL.ZRL");
  EXPECT_EQ(LastReliefFolder(), "/reliefs/new/");
  // Cancelled: no name, the folder kept.
  answer.clear();
  ChooseReliefFile(chosen);
  EXPECT_EQ(seenFolder, "/reliefs/new/");
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(LastReliefFolder(), "/reliefs/new/");
}

TEST_F(ReliefStampTest, WorkingCopyOfAFloatReliefHoldsCounts) {
  TReliefHeader h = HeaderFloat(2, 2, 0.0f, 2.0f);
  WriteFloatRelief("f.zrs", h, {0.0f, 1.0f, 2.0f, 2.0f});
  std::string name = Path("f.zrs");
  MakeWorkingRelief(name);
  ASSERT_EQ(name, kWorkingReliefName);
  const TReliefHeader w = HeaderOf(kWorkingReliefName);
  EXPECT_EQ(w.Flag, 0);
  const auto rows = RowsOf(kWorkingReliefName, 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_LT(rows[0][0], rows[0][1]);
  EXPECT_EQ(rows[1][0], rows[1][1]);
  std::string missing = Path("none.zrl");
  MakeWorkingRelief(missing);
  EXPECT_EQ(missing, "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
