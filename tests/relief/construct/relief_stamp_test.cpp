// Stamping a relief file into a construction raster, the placement outline
// and the working-copy helpers.
#include "relief/construct/relief_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_kinds.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/module/relief_kind_routines.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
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

// The stamp tells whether it cut heights at the limit of the relief's
// cells (32767 counts): a stamp lifted past it, or added over heights that
// it carries past it. Heights that stay below are not cut, nor is a
// relief that stood at the limit before an insert that stays below it.
TEST_F(ReliefStampTest, TheStampTellsWhetherItCutHeightsAtTheLimit) {
  WriteSource();  // 100 counts of 0.01 mm
  TReliefBox E;
  ReliefFileBox("src.tmr", E);
  const struct {
    const char* what;
    int16_t height;  // every cell of the 10 x 10 relief
    float lift;      // mm
    uint8_t mode;    // 1 the higher, 4 added
    bool cut;
  } cases[] = {{"lifted past the limit", 0, 327.0f, 1, true},
               {"added over high heights", 32700, 0, 4, true},
               {"added, staying below", 32000, 0, 4, false},
               {"the higher of the two, below the relief", 32767, 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRelief("RELAR0.TMR", Header16(10, 10, c.height, c.height, 0.01f),
                std::vector<std::vector<int16_t>>(10, std::vector<int16_t>(10, c.height)));
    const TElementRec P = Vec(2, 2, c.lift), S = Vec(1, 1, 1);
    std::vector<TElementRec> outline;
    int32_t count = 0;
    ReliefOutline(P, S, E, false, count, outline, 0);
    PendingErrorCode = 0;
    EXPECT_EQ(StampOutline(P, S, c.mode, outline, 0, "src.tmr", 0), c.cut);
    TReliefHeader after{};
    ReadCurrentReliefHeader(after);
    const int32_t merged = c.cut || c.height == 32767 ? 32767 : c.height + (c.mode == 4 ? 100 : 0);
    EXPECT_EQ(after.MaxHeight, merged);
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

// A float stamp stamps the heights of its 16-bit twin (the same heights in
// counts of 0.01 mm): a ramp of 0, 0.5 and 1 mm raises the target by 50 and
// 100 counts of 0.01, and a 2 x 2 stamp of 0, 1, 1, 0 mm stamps as its twin.
TEST_F(ReliefStampTest, AFloatStampStampsTheHeightsOfItsSixteenBitTwin) {
  struct Case {
    const char* what;
    uint16_t rows, columns;
    std::vector<float> heights;  // top row first
  };
  const Case cases[] = {
      {"ramp", 3, 3, {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1}},
      {"two by two", 2, 2, {0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloatRelief("stamp.zrs", HeaderFloat(c.rows, c.columns, 0, 1), c.heights);
    std::vector<std::vector<int16_t>> counts(c.rows);
    for (size_t i = 0; i < c.heights.size(); ++i)
      counts[i / c.columns].push_back(int16_t(std::lround(c.heights[i] * 100)));
    WriteRelief("twin.zrl", Header16(c.rows, c.columns, 0, 100, 0.01f), counts);
    std::vector<std::vector<int16_t>> stamped;
    for (const char* file : {"twin.zrl", "stamp.zrs"}) {
      FillRaster(target_, kEmptyReliefCell);
      std::string name = Path(file);
      MakeWorkingRelief(name);
      ASSERT_EQ(name, kWorkingReliefName) << file;
      TReliefBox E;
      ReliefFileBox(name, E);
      int32_t row = 0;
      StampReliefFile(target_, row, Vec(2, 2, 0), 0, E, name, Vec(1, 1, 1), 0);
      stamped.emplace_back();
      for (int r = 0; r < 10; ++r)
        for (int col = 0; col < 10; ++col) stamped.back().push_back(Cell(col, r));
    }
    EXPECT_EQ(stamped[1], stamped[0]);
    EXPECT_GT(std::count_if(stamped[0].begin(), stamped[0].end(),
                            [](int16_t v) { return v != kEmptyReliefCell; }),
              1);
  }
  // The ramp by hand: columns 3 and 4 of rows 2 and 3 at 0.5 and 1 mm.
  for (int r = 2; r <= 3; ++r) {
    FillRaster(target_, kEmptyReliefCell);
    std::string name = Path("stamp.zrs");
    WriteFloatRelief("stamp.zrs", HeaderFloat(3, 3, 0, 1), {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1});
    MakeWorkingRelief(name);
    TReliefBox E;
    ReliefFileBox(name, E);
    int32_t row = 0;
    StampReliefFile(target_, row, Vec(2, 2, 0), 0, E, name, Vec(1, 1, 1), 0);
    EXPECT_EQ(Cell(3, r), 50);
    EXPECT_EQ(Cell(4, r), 100);
  }
}

// Every stamp stamps each cell at its own height, count x step + Z offset
// (a float cell's value), where that is above 0, whichever kind of file it
// comes from: a 3 x 3 ramp whose columns hold the low, middle and high
// height stamped at sZ 1 into counts of 0.01 mm. A 16-bit file holds the
// heights in its counts (Z offset 0) unless the row says otherwise; a
// range wider than the counts hold is fitted into them on the way.
TEST_F(ReliefStampTest, EveryStampStampsTheHeightsItsFileHolds) {
  constexpr int16_t kNone = kEmptyReliefCell;
  struct Case {
    const char* what;
    float low, middle, high;  // mm
    float step, zOffset;      // of the 16-bit file
    std::array<int16_t, 3> stamped;  // columns 2, 3 and 4 of rows 2 and 3
  };
  const Case cases[] = {
      {"0..1 mm", 0, 0.5f, 1, 0.01f, 0, {kNone, 50, 100}},
      {"5..6 mm", 5, 5.5f, 6, 0.01f, 0, {500, 550, 600}},
      {"5..6 mm, the 16-bit counts from 5 mm up", 5, 5.5f, 6, 0.01f, 5, {500, 550, 600}},
      {"-3..-2 mm", -3, -2.5f, -2, 0.01f, 0, {kNone, kNone, kNone}},
      {"-10..10 mm, 40000 counts of 0.0005 mm", -10, 5, 10, 0.0005f, 0, {kNone, 500, 1000}},
      {"flat 5 mm", 5, 5, 5, 0.01f, 0, {500, 500, 500}},
  };
  for (const Case& c : cases) {
    auto count = [&](float mm) { return int16_t(std::lround((mm - c.zOffset) / c.step)); };
    const std::vector<int16_t> row = {count(c.low), count(c.middle), count(c.high)};
    TReliefHeader h16 = Header16(3, 3, row[0], row[2], c.step);
    h16.ZOffset = c.zOffset;
    WriteRelief("stamp.zrl", h16, {row, row, row});
    WriteFloatRelief("stamp.zrs", HeaderFloat(3, 3, c.low, c.high),
                     {c.low, c.middle, c.high, c.low, c.middle, c.high, c.low, c.middle, c.high});
    for (const char* file : {"stamp.zrl", "stamp.zrs"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + file);
      FillRaster(target_, kEmptyReliefCell);
      std::string name = Path(file);
      MakeWorkingRelief(name);
      ASSERT_EQ(name, kWorkingReliefName);
      TReliefBox E;
      ReliefFileBox(name, E);
      int32_t at = 0;
      StampReliefFile(target_, at, Vec(2, 2, 0), 0, E, name, Vec(1, 1, 1), 0);
      for (int r = 0; r < 10; ++r)
        for (int col = 0; col < 10; ++col) {
          const bool inside = (r == 2 || r == 3) && col >= 2 && col <= 4;
          EXPECT_EQ(Cell(col, r), inside ? c.stamped[size_t(col - 2)] : kNone)
              << "column " << col << ", row " << r;
        }
    }
  }
}

// A stamp with a hole: a column of 14 x 5 cells of 1 mm left empty (column
// 2; more than 256 bytes, which the range scans ask for), stamped at (2, 2)
// at sZ 1 into counts of 0.01 mm. A sample takes the cells on both sides of
// it, so the hole keeps target columns 4 and 5 empty and columns 2, 3 and 6
// take the stamp's columns 0, 1 and 4 in every row from 2 up. The
// hole stays a hole through the refit of a wide range, through the mirrors
// and in a float stamp whose header's min Z is the empty mark, and the Z
// extent is what the set cells span.
TEST_F(ReliefStampTest, AHoleInAStampStaysAHoleAndSpansNoHeight) {
  InstallReliefKindRoutines();
  constexpr int16_t kHole = kEmptyReliefCell;
  constexpr uint16_t kRows = 14;
  struct Case {
    const char* what;
    std::array<int16_t, 5> counts;  // a 16-bit stamp's columns, kHole for the hole
    float step, zOffset;
    int16_t headerMin;              // the header's min count (max: the highest count)
    std::array<float, 5> heights;   // else a float stamp's columns (mm)
    uint8_t mirror;                 // MirrorWorkingRelief flags: 1 Z, 4 X
    std::array<int16_t, 5> stamped; // target columns 2 .. 6 of rows 2 .. 9
    float zExtent;                  // mm
  };
  const std::array<int16_t, 5> wide = {-16000, 0, kHole, 17000, 10000};  // 4, 20, 37, 30 mm
  const std::array<int16_t, 5> fiveToSix = {500, 550, kHole, 525, 600};
  const std::array<float, 5> none{};
  const Case cases[] = {
      {"4 .. 37 mm in 33000 counts of 0.001 mm", wide, 0.001f, 20, -16000, none, 0,
       {400, 2000, kHole, kHole, 3000}, 33},
      {"the same, its header's min the hole", wide, 0.001f, 20, kHole, none, 0,
       {400, 2000, kHole, kHole, 3000}, 33},
      {"the same mirrored in Z (41 mm - h)", wide, 0.001f, 20, -16000, none, 1,
       {3700, 2100, kHole, kHole, 1100}, 33},
      {"5 .. 6 mm mirrored in X", fiveToSix, 0.01f, 0, 500, none, 4,
       {600, 525, kHole, kHole, 500}, 1},
      {"5 .. 6 mm mirrored in Z (11 mm - h)", fiveToSix, 0.01f, 0, 500, none, 1,
       {600, 550, kHole, kHole, 500}, 1},
      {"a float stamp of 5 .. 6 mm, its header's min Z the empty mark", {}, 0, 0, 0,
       {5, 5.5f, kEmptyFloatCell, 5.25f, 6}, 0, {500, 550, kHole, kHole, 600}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const bool isFloat = k.step == 0;
    std::string name = Path(isFloat ? "holed.zrs" : "holed.zrl");
    if (isFloat) {
      std::vector<float> cells;
      for (int r = 0; r < kRows; ++r)
        cells.insert(cells.end(), k.heights.begin(), k.heights.end());
      WriteFloatRelief(name, HeaderFloat(kRows, 5, kEmptyFloatCell, 6), cells);
    } else {
      TReliefHeader h = Header16(kRows, 5, k.headerMin,
                                 *std::max_element(k.counts.begin(), k.counts.end()), k.step);
      h.ZOffset = k.zOffset;
      const std::vector<int16_t> row(k.counts.begin(), k.counts.end());
      WriteRelief(name, h, std::vector<std::vector<int16_t>>(kRows, row));
    }
    FillRaster(target_, kEmptyReliefCell);
    MakeWorkingRelief(name);
    ASSERT_EQ(name, kWorkingReliefName);
    if (k.mirror != 0) MirrorWorkingRelief(name, k.mirror);
    TReliefBox E;
    ReliefFileBox(name, E);
    EXPECT_NEAR(E[1].Z - E[0].Z, k.zExtent, 0.001);
    int32_t at = 0;
    StampReliefFile(target_, at, Vec(2, 2, 0), 0, E, name, Vec(1, 1, 1), 0);
    for (int r = 0; r < 10; ++r)
      for (int col = 0; col < 10; ++col) {
        const bool inside = r >= 2 && col >= 2 && col <= 6;
        EXPECT_EQ(Cell(col, r), inside ? k.stamped[size_t(col - 2)] : kHole)
            << "column " << col << ", row " << r;
      }
  }
}

// A stamp is judged as it lies on disk: one cut short, without cells of a
// size or without a finite range is told (text 58) and no working copy is
// there to be stamped, also where an earlier one lay; a packed stamp that
// cannot be unpacked on a full disk is a write error (text 8).
TEST_F(ReliefStampTest, ADamagedOrUnwritableStampIsToldAndNothingIsStamped) {
  UseReliefFileTexts();
  const std::vector<std::vector<int16_t>> threeRows = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  const std::string packed = PackedReliefBytes(1.0f, threeRows);
  const TReliefHeader nanMin = HeaderFloat(2, 2, NAN, 1), whole = HeaderFloat(2, 2, 0, 1);
  TReliefHeader nanMin16 = Header16(2, 2, 0, 100, 0.01f);
  nanMin16.MinZ = NAN;
  const std::string rows2x2 = Bytes(std::vector<int16_t>{0, 100, 100, 0}.data(), 8);
  // 300 x 300 cells, 180 128 bytes unpacked: more than a file may hold on
  // the full disk below, which still takes the settings file.
  std::vector<std::vector<int16_t>> bigRows(300, std::vector<int16_t>(300, 99));
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    rlim_t disk;  // bytes a file may hold, 0: no limit
    const char* message;
  };
  const Case cases[] = {
      {"float, min Z not a number", "nan.zrs",
       Bytes(&nanMin, sizeof nanMin) + Bytes(std::vector<float>{0, 1, 1, 0}.data(), 16), 0,
       testing::kInvalidDataWording},
      {"float, cut short", "cut.zrs",
       Bytes(&whole, sizeof whole) + Bytes(std::vector<float>{0, 1, 1}.data(), 12), 0,
       testing::kInvalidDataWording},
      {"16-bit, min Z not a number", "nan.zrl", Bytes(&nanMin16, sizeof nanMin16) + rows2x2, 0,
       testing::kInvalidDataWording},
      {"packed, the stream ends before its rows", "cut.zrp",
       packed.substr(0, packed.size() - 7), 0, testing::kInvalidDataWording},
      {"packed, cells of size 0", "flat.zrp", PackedReliefBytes(0.0f, threeRows), 0,
       testing::kInvalidDataWording},
      {"packed, 0 bytes", "none.zrp", "", 0, testing::kInvalidDataWording},
      {"packed, 1 byte", "one.zrp", "\x01", 0, testing::kInvalidDataWording},
      {"packed, whole, on a full disk", "big.zrp", PackedReliefBytes(1.0f, bigRows), 100000,
       "Error writing the file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.name, c.bytes);
    // What an earlier stamp or the milling diagnosis left under the working name.
    WriteSource();
    std::filesystem::rename(Path("src.tmr"), Path(kWorkingReliefName));
    std::string name = Path(c.name);
    uint32_t boxes = 0;
    PendingErrorCode = 0;
    {
      std::optional<testing::FileSizeLimit> disk;
      if (c.disk != 0) disk.emplace(c.disk);
      boxes = testing::CountBoxesAnsweringEach([&] { MakeWorkingRelief(name); });
    }
    EXPECT_EQ(name, "");
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, c.message);
    EXPECT_FALSE(Exists(kWorkingReliefName));
    // A write that failed stops the caller.
    EXPECT_EQ(PendingErrorCode, c.disk != 0 ? 1 : 0);
  }
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
