// The relief in layers: the depth and count rule, the cell box of a layer,
// and whole series with the milling, the menus and the questions answered:
// the layers' reliefs, the end in the layer menu, a kept failure, and the
// full relief back in every case.
#include "relief/milling/relief_layer_series.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_header.h"
#include "support/dialog_fixture.h"
#include "ui/picture_menus.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(LayerSeriesRuleTest, DepthGivesCountAndCountGivesDepth) {
  struct Case {
    float range, depth;
    int32_t count;
  } cases[] = {
      {7, 2, 4},     // 3 x 2 is less than 7
      {10, 3, 4},    // 3 x 3 is less than 10
      {6, 2, 3},     // 3 x 2 reaches 6
      {7, 10, 1},    // a depth beyond the range: one layer
      {7, 0, 0},     // no depth: no layers
  };
  for (const Case& c : cases)
    EXPECT_EQ(LayerCountForDepth(c.range, c.depth), c.count) << c.range << " " << c.depth;
  EXPECT_FLOAT_EQ(LayerDepthForCount(7, 4), 1.75f);
  EXPECT_FLOAT_EQ(LayerDepthForCount(10, 4), 2.5f);
}

class LayerSeriesTest : public testing::DialogFolder {
 protected:
  LayerSeriesTest() : DialogFolder({{2586, "End the series of layers?"}}, 3000) {}
  void SetUp() override {
    DialogFolder::SetUp();
    SilentMode = 1;  // the boxes of the error texts
    PendingErrorCode = 0;
  }
  void TearDown() override {
    ResetLayerSeriesRoutines();
    SilentMode = 0;
    PendingErrorCode = 0;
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
  // 3 rows x 4 columns, H = 7 mm: the middle row 0, 7000, 3000, 0.
  void WriteTower() {
    WriteRelief("RELAR0.TMR", 3, 4, {0, 0, 0, 0, 0, 7000, 3000, 0, 0, 0, 0, 0}, 0, 7000);
  }
  static TReliefHeader HeaderOf(const std::string& bytes) {
    TReliefHeader h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    return h;
  }
  // The milling as a routine that records each layer relief it is given,
  // leaves the path mark as `mark` says and the pending code `code`.
  void RecordMilling(bool mark, int32_t code = 0) {
    LayerSeriesRoutines().MillLayer = [this, mark, code] {
      layers_.push_back(ReadFile("RELAR0.TMR"));
      // The relief path mark: byte 2723 of settings section 5.
      std::vector<uint8_t> view(2862);
      ReadSection(5, view.data(), 2862);
      view[2723] = mark ? 1 : 0;
      WriteSection(5, view.data(), 2862);
      PendingErrorCode = code;
    };
  }
  // Menus answered in turn (0 = cancelled), spinners with the values.
  void Answer(std::vector<int16_t> menus, std::vector<float> spinners, std::vector<bool> yesNo) {
    TLayerSeriesRoutines& r = LayerSeriesRoutines();
    r.RunMenu = [this, menus](TMenuRec& menu) {
      titles_.push_back(menu.Title);
      menu.Selected = menuRound_ < menus.size() ? menus[menuRound_] : 0;
      ++menuRound_;
    };
    r.AskRealSpinner = [spinners, this](const std::string&, int16_t, float& value, float,
                                        float, float, uint8_t& exit) {
      value = spinnerRound_ < spinners.size() ? spinners[spinnerRound_] : value;
      ++spinnerRound_;
      exit = 2;
    };
    r.AskYesNo = [yesNo, this](const std::string&) {
      const bool a = yesNoRound_ < yesNo.size() ? bool(yesNo[yesNoRound_]) : true;
      ++yesNoRound_;
      return a;
    };
    r.Show3DView = [](uint16_t) { return true; };
    r.FitView = [] {};
  }
  std::vector<std::string> layers_, titles_;
  size_t menuRound_ = 0, spinnerRound_ = 0, yesNoRound_ = 0;
};

TEST_F(LayerSeriesTest, CellExtentOfTheCellsAboveTheMinimum) {
  WriteTower();
  TLayerCellBox box;
  ASSERT_TRUE(LayerCellExtent(Path("RELAR0.TMR"), box));
  EXPECT_EQ(box.FirstColumn, 1);
  EXPECT_EQ(box.LastColumn, 2);
  EXPECT_EQ(box.FirstRow, 1);
  EXPECT_EQ(box.LastRow, 1);
  // A flat relief: nothing above its minimum, an empty box.
  WriteRelief("FLAT.TMR", 2, 2, {5, 5, 5, 5}, 5, 5);
  ASSERT_TRUE(LayerCellExtent(Path("FLAT.TMR"), box));
  EXPECT_TRUE(box.Empty());
  EXPECT_FALSE(LayerCellExtent(Path("MISSING.TMR"), box));
}

TEST_F(LayerSeriesTest, EachLayerIsItsBandCroppedToItsMaterial) {
  WriteTower();
  const std::string before = ReadFile("RELAR0.TMR");
  RecordMilling(false);
  // Depth 2 (H 7: four layers), then start; crop on, border 0 from the
  // fresh settings. Without the path mark no layer menu comes.
  Answer({1, 5}, {2}, {});
  ReliefLayerSeriesCommand();
  // Layers 7-5, 5-3, 3-1 and 1-0 (the last one thinner).
  ASSERT_EQ(layers_.size(), 4u);
  // Only the 7 mm cell reaches above 3 mm; both reach above 1 mm. With
  // border 0 each layer keeps exactly its cells with material.
  const int columns[4] = {1, 1, 2, 2};
  for (size_t i = 0; i < 4; ++i) {
    const TReliefHeader h = HeaderOf(layers_[i]);
    EXPECT_EQ(h.Rows, 1) << i;
    EXPECT_EQ(h.Columns, columns[i]) << i;
  }
  // The full relief is back, byte for byte, and not parked any more.
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_FALSE(Exists(kFullReliefParking));
  EXPECT_EQ(titles_.size(), 2u);
}

TEST_F(LayerSeriesTest, EndingInTheLayerMenuPutsTheFullReliefBack) {
  WriteTower();
  const std::string before = ReadFile("RELAR0.TMR");
  RecordMilling(true);
  // Count 4 (depth 1.75), start; layer 1: next; layer 2: cancel, "yes".
  Answer({2, 5, 5, 0}, {4}, {true});
  ReliefLayerSeriesCommand();
  EXPECT_EQ(layers_.size(), 2u);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_FALSE(Exists(kFullReliefParking));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(LayerSeriesTest, AFailedLayerRunsAgainOrEndsTheSeries) {
  WriteTower();
  const std::string before = ReadFile("RELAR0.TMR");
  RecordMilling(true, 5);
  // Start at once (t = H / 3); the failure: "no" runs the milling again,
  // then "yes" keeps the error, which ends the series.
  Answer({5}, {}, {false, true});
  ReliefLayerSeriesCommand();
  ASSERT_EQ(layers_.size(), 2u);
  EXPECT_EQ(layers_[0], layers_[1]);  // the same layer twice
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_FALSE(Exists(kFullReliefParking));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(LayerSeriesTest, TheBorderOffsetWidensEachLayerAndIsKept) {
  // 5 rows x 6 columns of 1 mm; the material in row 2, columns 2 and 3.
  std::vector<int16_t> cells(30, 0);
  cells[2 * 6 + 2] = 7000;
  cells[2 * 6 + 3] = 3000;
  WriteRelief("RELAR0.TMR", 5, 6, cells, 0, 7000);
  RecordMilling(false);
  // Border 1.4, then start: round(1.4 / 1) = 1 cell on every side.
  Answer({4, 5}, {1.4f}, {});
  ReliefLayerSeriesCommand();
  uint8_t s[kLayerSeriesSectionBytes]{};
  ReadSection(kLayerSeriesSection, s, kLayerSeriesSectionBytes);
  float g = 0;
  std::memcpy(&g, s + kLayerBorderOffsetAt, 4);
  EXPECT_FLOAT_EQ(g, 1.4f);
  // H / 3 each: 7-4.67 holds only column 2 (3 x 3 cells with the border),
  // 4.67-2.33 and 2.33-0 both columns (the 3 mm cell reaches above 2.33):
  // 4 x 3.
  ASSERT_EQ(layers_.size(), 3u);
  const int columns[3] = {3, 4, 4};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(HeaderOf(layers_[i]).Columns, columns[i]) << i;
    EXPECT_EQ(HeaderOf(layers_[i]).Rows, 3) << i;
  }
  // No relief: text 42 and nothing else.
  std::remove(Path("RELAR0.TMR").c_str());
  layers_.clear();
  ReliefLayerSeriesCommand();
  EXPECT_TRUE(layers_.empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
