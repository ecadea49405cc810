// The cell editing tools of the current relief: the cell editor's modes,
// the ramp between two picked cells, the window brush, and the row profile
// kept as a polyline.
#include "relief/texture/relief_cell_tools.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "platform/window.h"
#include "relief/model/files/relief_header.h"
#include "relief/texture/relief_pickers.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;

TEST(CellEditValue, EachModeAsTheTableGivesIt) {
  struct Case {
    int16_t mode;
    int32_t v, r, expected;
  };
  // Header max 1000 throughout.
  for (const Case& c : {Case{5, 100, 0, 280},   // 100 + 900 / 5
                        Case{6, 14, 0, 12},     // 14 - 2
                        Case{6, -7, 0, -6},     // -7 / 5 truncates to -1
                        Case{3, 900, 950, 1000},  // never above the max
                        Case{4, 20, 30, 0},     // never below 0
                        Case{5, 1000, 0, 1000}, Case{6, 0, 0, 0},
                        Case{0, 12, 40, 40},
                        Case{1, 50, 40, 50},    // above the reference: unchanged
                        Case{1, 20, 40, 40},
                        Case{2, 20, 40, 20},    // below the reference: unchanged
                        Case{2, 50, 40, 40}})
    EXPECT_EQ(CellEditValue(c.mode, c.v, c.r, 1000), c.expected) << c.mode << " " << c.v;
}

TEST(RampCells, StepsBetweenThePicksRoundedOnePerColumn) {
  const std::vector<TRampCell> ramp = RampCells(2, 4, 0, 7, 4, 500);
  ASSERT_EQ(ramp.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(ramp[size_t(k)].Column, 3 + k);
    EXPECT_EQ(ramp[size_t(k)].Row, 4);
    EXPECT_EQ(ramp[size_t(k)].Height, 100 * (k + 1));
  }
  // Neighbours (or one cell): only the second pick, with its own height.
  for (const auto& ramp2 : {RampCells(2, 4, 0, 3, 5, 70), RampCells(2, 4, 0, 2, 4, 70)}) {
    ASSERT_EQ(ramp2.size(), 1u);
    EXPECT_EQ(ramp2[0].Height, 70);
  }
  // Ten columns and three rows, right to left: nine cells, one per column,
  // rows rounded halves to even (4 - 3 x 5 / 10 = 2.5 gives 2).
  const std::vector<TRampCell> slant = RampCells(10, 4, 0, 0, 1, 100);
  ASSERT_EQ(slant.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(slant[size_t(k)].Column, 9 - k);
  EXPECT_EQ(slant[4].Row, 2);
  EXPECT_EQ(slant[4].Height, 50);
}

TEST(WindowBrush, ValuesAndAWindowKeptInsideTheRelief) {
  EXPECT_EQ(WindowBrushValue(1, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 5);
  EXPECT_EQ(WindowBrushValue(1, {-5, -2, 0, 0}), -1);  // -7 / 4 truncated
  EXPECT_EQ(WindowBrushValue(1, {-1, -1, -1, 0}), 0);
  EXPECT_EQ(WindowBrushValue(2, {-1, 7, 3, 0}), 7);
  EXPECT_EQ(WindowBrushValue(3, {-1, 7, 3, 0}), -1);
  // On the last column (9 of 10) and next to the bottom (row 4 of 5).
  TBrushWindow w = BrushWindowAt(9, 4, 4, 10, 5);
  EXPECT_EQ(w.Column, 6);
  EXPECT_EQ(w.Row, 1);
  EXPECT_EQ(w.Width, 4);
  EXPECT_EQ(w.Height, 4);
  w = BrushWindowAt(0, 0, 3, 10, 5);
  EXPECT_EQ(w.Column, 0);
  EXPECT_EQ(w.Row, 0);
  w = BrushWindowAt(5, 3, 2, 10, 5);
  EXPECT_EQ(w.Column, 4);
  EXPECT_EQ(w.Row, 2);
}

// A relief of 5 rows x 10 columns of 1 mm at the origin, step 0.01, in a
// drawing area that shows it whole.
class CellToolsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    area_ = DrawingArea();
    view_ = {ViewLeft, ViewBottom, ViewRight, ViewTop};
    grid_ = GridActive;
    GridActive = 0;
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, -1, -1}, {5, 10, 5}});
  }
  void TearDown() override {
    Settle();
    SetDrawingArea(area_);
    FitViewToBox(TBoxRec{{1, view_[0], view_[1]}, {5, view_[2], view_[3]}});
    GridActive = grid_;
    ReliefFixture::TearDown();
  }
  static void Settle() {
    for (int i = 0; i < 20; ++i) PollInput();
    testing::SettleInput();
  }
  void WriteCurrent(const Rows& rows) {
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows.size()), int32_t(rows[0].size()), -100, 1000, 1, 1, 0.01f,
                     0, 0, 0, "C");
    WriteRelief(CurrentReliefName(), h, rows);
  }
  Rows Current() const { return RowsOf(CurrentReliefName(), 10); }
  // The pixel of cell (column, row from the top) of the 5-row relief.
  static std::pair<int32_t, int32_t> PixelOf(int32_t column, int32_t row) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, float(column), float(4 - row));
    return {sx, sy};
  }
  static std::deque<platform::Message> ClickCell(int32_t column, int32_t row) {
    const auto [x, y] = PixelOf(column, row);
    return testing::ClickAt(x, y);
  }
  static void Run(std::deque<platform::Message> steps, const std::function<void()>& call) {
    for (const platform::Message& m : testing::RightClickAt(590, 490)) steps.push_back(m);
    testing::UseScriptedInput(std::move(steps));
    call();
    Settle();
  }
  static std::deque<platform::Message> Then(std::deque<platform::Message> a,
                                            const std::deque<platform::Message>& b) {
    for (const platform::Message& m : b) a.push_back(m);
    return a;
  }
  static Rows Numbered() {
    Rows rows(5, std::vector<int16_t>(10));
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 10; ++c) rows[size_t(r)][size_t(c)] = int16_t(10 * r + c);
    return rows;
  }
  TScreenAreaRec area_{};
  std::array<float, 4> view_{};
  uint8_t grid_ = 0;
};

TEST_F(CellToolsTest, RampWritesTheCellsBetweenTwoPicksAndKeepsTheRest) {
  Rows rows(5, std::vector<int16_t>(10, 0));
  rows[4][7] = 500;
  rows[3][5] = 33;
  WriteCurrent(rows);
  const std::string before = ReadFile(CurrentReliefName());
  std::deque<platform::Message> steps = ClickCell(2, 4);
  for (const platform::Message& m : ClickCell(7, 4)) steps.push_back(m);
  Run(steps, [] { RampLineCommand(); });
  Rows expected = rows;
  for (int c = 3; c <= 6; ++c) expected[4][size_t(c)] = int16_t(100 * (c - 2));
  EXPECT_EQ(Current(), expected);
  EXPECT_EQ(ReadFile(ReliefBackupName()), before);

  // Neighbouring picks write the second cell's own height: nothing changes.
  const std::string ramped = ReadFile(CurrentReliefName());
  steps = ClickCell(2, 4);
  for (const platform::Message& m : ClickCell(3, 4)) steps.push_back(m);
  Run(steps, [] { RampLineCommand(); });
  EXPECT_EQ(ReadFile(CurrentReliefName()), ramped);
}

TEST_F(CellToolsTest, RampPickEndedByTheRightButtonChangesNothing) {
  WriteCurrent(Numbered());
  const std::string before = ReadFile(CurrentReliefName());
  Run(ClickCell(2, 4), [] { RampLineCommand(); });
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_FALSE(std::filesystem::exists(Path(ReliefBackupName())));
}

TEST_F(CellToolsTest, BrushOnTheLastColumnStaysInsideTheRelief) {
  WriteCurrent(Numbered());
  // The cursor on column 9, row 2: the 4 x 4 window covers columns 6 to 9
  // and rows 1 to 4; the mean of its cells 16..49 is 520 / 16 = 32.
  Run(ClickCell(9, 2), [] { WindowBrushTool(1, 4); });
  Rows expected = Numbered();
  for (int r = 1; r <= 4; ++r)
    for (int c = 6; c <= 9; ++c) expected[size_t(r)][size_t(c)] = 32;
  EXPECT_EQ(Current(), expected);
}

TEST_F(CellToolsTest, CellEditorWritesTheModesValueIntoClickedCells) {
  WriteCurrent(Numbered());
  // Reference: cell (1, 0) of height 1; mode 3 adds it to cell (4, 3), 34.
  std::deque<platform::Message> steps = ClickCell(1, 0);
  for (const platform::Message& m : ClickCell(4, 3)) steps.push_back(m);
  Run(steps, [] { CellEditTool(3); });
  Rows expected = Numbered();
  expected[3][4] = 35;
  EXPECT_EQ(Current(), expected);
}

TEST_F(CellToolsTest, ReliefShorterThanItsHeaderIsRefusedBeforeAnythingIsWritten) {
  UseReliefFileTexts();
  testing::OpenShippedTexts();
  WriteCurrent(Numbered());
  // Cut inside row 3: rows 3 and 4 (20 bytes each) lie past the end.
  const std::string cut = ReadFile(CurrentReliefName()).substr(0, 128 + 3 * 20 + 6);
  const struct {
    const char* name;
    std::deque<platform::Message> steps;
    std::function<void()> command;
  } tools[] = {
      {"the ramp along row 4", Then(ClickCell(2, 4), ClickCell(7, 4)), [] { RampLineCommand(); }},
      {"the cell editor adding to cell (4, 3)", Then(ClickCell(1, 0), ClickCell(4, 3)),
       [] { CellEditTool(3); }},
      {"the brush over rows 1 to 4", ClickCell(9, 2), [] { WindowBrushTool(1, 4); }},
  };
  for (const auto& t : tools) {
    SCOPED_TRACE(t.name);
    WriteFile(CurrentReliefName(), cut);
    // An Enter waits behind the tool's clicks for the box.
    const uint32_t shown = LastMessageBox().shownCount;
    Run(Then(t.steps, testing::KeyStrokeOf("Enter")), t.command);
    EXPECT_EQ(LastMessageBox().shownCount - shown, 1u);
    EXPECT_EQ(LastMessageBox().text, "Relief file damaged: wrong file length!");
    EXPECT_EQ(ReadFile(CurrentReliefName()), cut);
    EXPECT_FALSE(std::filesystem::exists(Path(ReliefBackupName())));
  }
}

// On a full disk the backup a tool takes first fails: the tool stops with
// the write error, and RELAR0.BAK stays the whole relief it was, so that a
// later Undo never takes a part of a relief. The disk fills at its start,
// inside the header and at the last byte of the copy.
TEST_F(CellToolsTest, ABackupCutShortKeepsTheBackupBeforeAndTheRelief) {
  UseReliefFileTexts();
  WriteCurrent(Rows(5, std::vector<int16_t>(10, 7)));
  std::filesystem::rename(Path(CurrentReliefName()), Path(ReliefBackupName()));
  const std::string older = ReadFile(ReliefBackupName());
  WriteCurrent(Numbered());
  const std::string relief = ReadFile(CurrentReliefName());
  const struct {
    const char* name;
    std::deque<platform::Message> steps;
    std::function<void()> command;
  } tools[] = {
      {"the cell editor", {}, [] { CellEditCommand(); }},
      {"the ramp along row 4", Then(ClickCell(2, 4), ClickCell(7, 4)), [] { RampLineCommand(); }},
      {"the brush", {}, [] { WindowBrushTool(1, 4); }},
  };
  for (const auto& t : tools) {
    for (const rlim_t limit : {rlim_t(0), rlim_t(60), rlim_t(relief.size() - 1)}) {
      SCOPED_TRACE(std::string(t.name) + " at " + std::to_string(limit));
      const uint32_t shown = LastMessageBox().shownCount;
      {
        const testing::FileSizeLimit full(limit);
        Run(Then(t.steps, testing::KeyStrokeOf("Enter")), t.command);
      }
      EXPECT_EQ(LastMessageBox().shownCount - shown, 1u);
      EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
      EXPECT_EQ(ReadFile(ReliefBackupName()), older);
      EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
    }
  }
}

TEST_F(CellToolsTest, RowProfileExportAppendsTheWholeRow) {
  TReliefHeader h{};
  FillReliefHeader(h, 2, 7, 0, 600, 0.5f, 0.5f, 0.01f, 2.0f, 3.0f, 0, "P");
  WriteRelief(CurrentReliefName(), h, {{0, 100, 200, 300, 400, 500, 600}, {1, 2, 3, 4, 5, 6, 7}});
  // Only a part of the row is visible.
  FitViewToBox(TBoxRec{{1, 2.5f, 2.5f}, {5, 3.5f, 4.0f}});
  const testing::Records old = {testing::Move(0, 0), testing::Draw(1, 0), testing::Draw(1, 1)};
  testing::PutRecords("VekArZw.TMP", old);
  TReliefCellFile file;
  ASSERT_TRUE(file.Open(CurrentReliefName()));
  ASSERT_TRUE(ExportRowProfile(file, 0));
  file.Close();
  const testing::Records all = testing::GetRecords("VekArZw.TMP");
  ASSERT_EQ(all.size(), 10u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(all[i].Op, old[i].Op);
  for (int c = 0; c < 7; ++c) {
    const TElementRec& r = all[size_t(3 + c)];
    EXPECT_EQ(r.Op, c == 0 ? kOpMove : kOpDraw);
    EXPECT_FLOAT_EQ(r.X, 2.0f + 0.5f * float(c));
    EXPECT_FLOAT_EQ(r.Y, 3.0f + float(c));  // origin Y + h x step
    EXPECT_FLOAT_EQ(r.Z, 0);
  }
}

TEST_F(CellToolsTest, FlatReliefShowsNoRowProfile) {
  WriteRelief(CurrentReliefName(), Header16(2, 3, 5, 5, 0.01f), {{5, 5, 5}, {5, 5, 5}});
  // Nothing is waiting: a profile loop would wait for a button forever.
  testing::UseScriptedInput({});
  RowProfileCommand();
  EXPECT_FALSE(std::filesystem::exists(Path("VekArZw.TMP")));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

