// The extract box in its three units, a typed width and corner, the cut in
// place and the cut offered for saving; the relief combined with the
// background relief and the shifted background.
#include "relief/filter/relief_extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/filter/relief_difference.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/relief_fixture.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;

class ReliefExtractTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    AnswerFileDialogs();
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
  }
  void TearDown() override {
    testing::SettleInput();
    ReliefFixture::TearDown();
  }
  // 40 x 30 cells of 0.25 mm at (-5, 2).
  static TExtractBox Box(int16_t unit) {
    TExtractBox e;
    FillReliefHeader(e.Header, 30, 40, 0, 100, 0.25f, 0.25f, 0.01f, -5, 2, 0, "E");
    e.Unit = unit;
    e.Box.Min = {1, -2, 3};
    e.Box.Max = {5, 2, 5};
    return e;
  }
};

TEST_F(ReliefExtractTest, StatusLineShowsTheExtentInEachUnit) {
  const struct {
    int16_t unit;
    const char* parts[4];
  } cases[] = {{0, {": -5.000 mm", ": 2.000 mm", ": 5.000 mm", ": 9.500 mm"}},
               {1, {": -5.125 mm", ": 1.875 mm", ": 5.125 mm", ": 9.625 mm"}},
               {2, {": 0 Pix.", ": 0 Pix.", ": 40 Pix.", ": 30 Pix."}}};
  for (const auto& c : cases) {
    const std::string text = ReliefExtentText(Box(c.unit));
    size_t at = 0;
    for (const char* part : c.parts) {
      at = text.find(part, at);
      EXPECT_NE(at, std::string::npos) << c.unit << " " << part << " in " << text;
    }
  }
}

TEST_F(ReliefExtractTest, ValuesBoundsAndTypedValues) {
  TExtractBox e = Box(0);
  float min = 0, max = 0, step = 0;
  ExtractValueBounds(e, kExtractWidth, min, max, step);
  EXPECT_FLOAT_EQ(min, 0.25f);
  EXPECT_FLOAT_EQ(max, 10.0f);
  EXPECT_FLOAT_EQ(step, 0.5f);
  // 50 mm typed: held to the widest, 10 mm, about the box's centre 0.
  SetExtractValue(e, kExtractWidth, std::clamp(50.0f, min, max));
  EXPECT_FLOAT_EQ(e.Box.Min.X, -5.0f);
  EXPECT_FLOAT_EQ(e.Box.Max.X, 5.0f);
  EXPECT_FLOAT_EQ(e.Box.Min.Y, 3.0f);
  // In cells: x0 of 8 is the left edge at -5 + 8 x 0.25.
  e = Box(2);
  EXPECT_FLOAT_EQ(ExtractValue(e, kExtractX0), 12.0f);
  EXPECT_FLOAT_EQ(ExtractValue(e, kExtractHeight), 8.0f);
  ExtractValueBounds(e, kExtractX1, min, max, step);
  EXPECT_FLOAT_EQ(min, 13.0f);
  EXPECT_FLOAT_EQ(max, 39.0f);
  SetExtractValue(e, kExtractX0, 8);
  EXPECT_FLOAT_EQ(e.Box.Min.X, -3.0f);
  // At the cell centres the box reaches half a cell further.
  e = Box(1);
  EXPECT_FLOAT_EQ(ExtractValue(e, kExtractX1), 2.125f);
  EXPECT_FLOAT_EQ(ExtractValue(e, kExtractWidth), 4.25f);
}

TEST_F(ReliefExtractTest, RectangleCutsInPlaceOrIsOfferedAndTheReliefComesBack) {
  // 6 x 4 cells of 1 mm at (0, 0), counts 10 x stored row + column: the
  // box (1.6, 0.6)-(4.4, 3.4) keeps columns 2 and 3 of the stored rows 1
  // and 2, its heights above its lowest kept count 12.
  TReliefHeader h{};
  FillReliefHeader(h, 4, 6, 0, 35, 1, 1, 0.01f, 0, 0, 0, "R");
  Rows rows;
  for (int r = 0; r < 4; ++r) {
    rows.emplace_back();
    for (int c = 0; c < 6; ++c) rows.back().push_back(int16_t(10 * r + c));
  }
  WriteRelief("RELAR0.TMR", h, rows);
  const std::string before = ReadFile("RELAR0.TMR");
  TExtractBox e;
  e.Header = h;
  e.Box.Min = {1, 1.6f, 0.6f};
  e.Box.Max = {5, 4.4f, 3.4f};
  // Offered for saving and cancelled in the limits menu: the relief from
  // before the command is back.
  testing::UseScriptedInput(testing::RightClickAt(400, 300));
  ExtractAndSave(e);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  ExtractInPlace(e);
  const TReliefHeader cut = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(cut.Columns, 2);
  EXPECT_EQ(cut.Rows, 2);
  EXPECT_FLOAT_EQ(cut.OriginX, 2.0f);
  EXPECT_FLOAT_EQ(cut.OriginY, 1.0f);
  EXPECT_FLOAT_EQ(cut.ZOffset, 0.12f);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 2), (Rows{{0, 1}, {10, 11}}));
  EXPECT_EQ(ReadFile("RELAR0.BAK"), before);
}

class ReliefDifferenceTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
  }
};

TEST_F(ReliefDifferenceTest, ModesCombineInMillimetres) {
  TReliefHeader b{};
  FillReliefHeader(b, 1, 3, 50, 50, 1, 1, 0.02f, 0, 0, 0.5f, "B");
  WriteRelief("Hintergr.TMH", b, {{50, 50, kEmptyReliefCell}});
  struct Case {
    uint8_t mode;
    int16_t count;
  } cases[] = {{0, -50}, {1, 250}, {2, 50}};
  for (const Case& c : cases) {
    TReliefHeader h{};
    FillReliefHeader(h, 1, 3, 100, 100, 1, 1, 0.01f, 0, 0, 0, "R");
    WriteRelief("RELAR0.TMR", h, {{100, kEmptyReliefCell, 100}});
    CombineWithBackground(Path("Hintergr.TMH"), c.mode);
    // A hole in either relief stays a hole.
    EXPECT_EQ(RowsOf("RELAR0.TMR", 3),
              (Rows{{c.count, kEmptyReliefCell, kEmptyReliefCell}}))
        << int(c.mode);
    const TReliefHeader after = HeaderOf("RELAR0.TMR");
    EXPECT_EQ(after.MinHeight, std::min<int16_t>(0, c.count)) << int(c.mode);
    EXPECT_EQ(after.MaxHeight, std::max<int16_t>(0, c.count)) << int(c.mode);
  }
}

TEST_F(ReliefDifferenceTest, CountsAreHeldAboveTheEmptyMarkAndOtherGridsAreLeftAlone) {
  TReliefHeader h{};
  FillReliefHeader(h, 1, 2, 0, 32740, 1, 1, 1, 0, 0, 0, "R");
  TReliefHeader b = h;
  WriteRelief("RELAR0.TMR", h, {{32740, -20000}});
  WriteRelief("Hintergr.TMH", b, {{0, 20000}});
  CombineWithBackground(Path("Hintergr.TMH"), 0);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 2), (Rows{{32740, -32766}}));
  // Another origin: nothing changes, nothing is said.
  WriteRelief("RELAR0.TMR", h, {{5, 6}});
  b.OriginX = 0.5f;
  WriteRelief("Hintergr.TMH", b, {{1, 1}});
  const std::string before = ReadFile("RELAR0.TMR");
  CombineWithBackground(Path("Hintergr.TMH"), 1);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
}

TEST_F(ReliefDifferenceTest, ShiftedBackgroundMovesRowsUpAndCellsRight) {
  TReliefHeader h{};
  FillReliefHeader(h, 4, 6, 1, 36, 1, 1, 0.01f, 0, 0, 0, "S");
  Rows rows;
  for (int r = 0; r < 4; ++r) {
    rows.emplace_back();
    for (int c = 0; c < 6; ++c) rows.back().push_back(int16_t(10 * r + c + 1));
  }
  WriteRelief("RELAR0.TMR", h, rows);
  ShiftReliefIntoBackground(CurrentReliefName(), Path("Hintergr.TMH"), 2, 2);
  EXPECT_EQ(RowsOf("Hintergr.TMH", 6), (Rows{{0, 0, 21, 22, 23, 24},
                                             {0, 0, 31, 32, 33, 34},
                                             {0, 0, 0, 0, 0, 0},
                                             {0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(ReadFile("Hintergr.TMH").substr(0, 128), ReadFile("RELAR0.TMR").substr(0, 128));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
