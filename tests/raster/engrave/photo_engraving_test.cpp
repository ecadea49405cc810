#include "raster/engrave/photo_engraving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "machining/tool_table.h"
#include "raster/engrave/raster_fixture.h"
#include "raster/scan/scan_raster.h"
#include "relief/model/raster/raster_helpers.h"
#include "support/message_boxes.h"
#include "ui/picture_menus.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

class PhotoEngravingTest : public testing::RasterFixture {
 protected:
  // 2 columns x 3 rows of 1 mm at the origin, every cell 10 in 0..10.
  void AllDarkRaster(TReliefRaster& raster) {
    WriteRelief("RELAR0.TMR", Header16(3, 2, 0, 10, 0.01f), {{10, 10}, {10, 10}, {10, 10}});
    LoadReliefRaster(CurrentReliefName(), raster);
  }
  void Direction(int16_t d) {
    EditSettings([d](TRasterSettings& s) {
      s.SetInt16(raster_field::kDotDirection, d);
      s.SetInt16(raster_field::kToolIndex, kPointToolIndex);
    });
  }
  static std::string Text(const Records& r) {
    std::string s;
    for (const TElementRec& e : r)
      s += std::to_string(e.Op) + " " + std::to_string(e.X) + " " + std::to_string(e.Y) + " " +
           std::to_string(e.Z) + "\n";
    return s;
  }
};

TEST_F(PhotoEngravingTest, DotsFollowTheColumnsInASerpentine) {
  Direction(1);
  TReliefRaster raster;
  AllDarkRaster(raster);
  ASSERT_TRUE(ComputeDotPaths(raster, 0));
  FreeReliefRaster(raster);
  const Records expected = {{11, 0, 2, 0}, {10, 0, 2, 0.1f}, {11, 0, 1, 0}, {10, 0, 1, 0.1f},
                            {11, 0, 0, 0}, {10, 0, 0, 0.1f}, {11, 1, 0, 0}, {10, 1, 0, 0.1f},
                            {11, 1, 1, 0}, {10, 1, 1, 0.1f}, {11, 1, 2, 0}, {10, 1, 2, 0.1f},
                            {28, 1, 2, 0}};
  EXPECT_EQ(Text(Marks()), Text(expected));
}

TEST_F(PhotoEngravingTest, SandrivolettLiftsOnceBeforeTheFirstDotAndThreshold) {
  Direction(0);
  TReliefRaster raster;
  AllDarkRaster(raster);
  ASSERT_TRUE(ComputeDotPaths(raster, 1));
  FreeReliefRaster(raster);
  const Records m = Marks();
  ASSERT_EQ(m.size(), 1u + 2 * 6 + 1);
  EXPECT_EQ(Text({m[0]}), Text({{28, 0, 2, -0.1f}}));
  int lifts = 0;
  for (const TElementRec& r : m) lifts += r.Op == 28 && r.Z < 0;
  EXPECT_EQ(lifts, 1);
  // Rows from the top, the second from right to left.
  EXPECT_EQ(Text({m[1], m[2], m[5], m[7]}),
            Text({{12, 0, 2, -0.1f}, {12, 0, 2, 0.1f}, {12, 1, 1, -0.1f}, {12, 0, 1, -0.1f}}));
  EXPECT_EQ(Text({m.back()}), Text({{28, 1, 0, 0}}));

  // One height everywhere: nothing exceeds the threshold, only the end.
  WriteRelief("RELAR0.TMR", Header16(1, 2, 5, 5, 0.01f), {{5, 5}});
  LoadReliefRaster(CurrentReliefName(), raster);
  ASSERT_TRUE(ComputeDotPaths(raster, 0));
  FreeReliefRaster(raster);
  EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(PhotoEngravingTest, UnusableToolComputesNothing) {
  EditSettings([](TRasterSettings& s) { s.SetInt16(raster_field::kToolIndex, 3); });
  TToolRec tool{};
  GetToolRec(tool, 3);
  tool.FlankAngle = 2.0f;
  SetToolRec(tool, 3);
  TReliefRaster raster;
  AllDarkRaster(raster);
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(ComputeDotPaths(raster, 0)); }), 1u);
  FreeReliefRaster(raster);
  EXPECT_FALSE(FileExists(Layer(0)) && GetFileSize(Layer(0)) > 0);
}

TEST_F(PhotoEngravingTest, DitheredPictureMenuStartsWithToolZero) {
  EditSettings([](TRasterSettings& s) { s.SetInt16(raster_field::kToolIndex, 17); });
  std::string toolItem;
  RasterDialogRoutines().RunMenu = [&](TMenuRec& m) {
    toolItem = m.Items[1];
    m.Selected = 5;  // OK
  };
  EXPECT_TRUE(RunDotMenu(0));
  EXPECT_EQ(toolItem.substr(toolItem.size() - 3), "  0");
  EXPECT_EQ(ReadRasterSettings().GetInt16(raster_field::kToolIndex), 0);
  // Leaving the menu cancels and writes nothing.
  EditSettings([](TRasterSettings& s) { s.SetInt16(raster_field::kToolIndex, 17); });
  RasterDialogRoutines().RunMenu = [](TMenuRec& m) { m.Selected = 0; };
  EXPECT_FALSE(RunDotMenu(0));
  EXPECT_EQ(ReadRasterSettings().GetInt16(raster_field::kToolIndex), 17);
}

TEST(TonaveraValues, SlicesSpacingsAndAngles) {
  // Z 0 to 6, N = 3: step 2, levels from 6 - 1 down.
  EXPECT_EQ(TonaveraSliceLevels(0, 6, 3), (std::vector<float>{5, 3, 1}));
  EXPECT_TRUE(TonaveraSliceLevels(4, 4, 3).empty());
  // A = B = 0, tip radius 0.1: 25 / 25 x 3 / i x 0.1 x 2.
  const float spacing[3] = {0.6f, 0.3f, 0.2f};
  // -2: (1 - i / 3) x 180; -1: odd slices 180 minus that.
  const float progression[3] = {120, 60, 0};
  const float alternating[3] = {60, 60, 180};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(TonaveraSpacing(i, 3, 0, 0, 0.1f), spacing[i - 1], 1e-6) << i;
    EXPECT_NEAR(TonaveraAngle(i, 3, -2), progression[i - 1], 1e-4) << i;
    EXPECT_NEAR(TonaveraAngle(i, 3, -1), alternating[i - 1], 1e-4) << i;
    EXPECT_EQ(TonaveraAngle(i, 3, 33), 33.0f);
  }
  EXPECT_EQ(TonaveraDirections(20, 4), (std::vector<float>{20, 65, 110, 155}));
  EXPECT_TRUE(TonaveraDirections(20, 7).empty());
  EXPECT_EQ(TonaveraSliceName(3).substr(TonaveraSliceName(3).size() - 13), "FotoSch03.TMP");
}

class TonaveraRunTest : public PhotoEngravingTest {
 protected:
  void SetUp() override {
    PhotoEngravingTest::SetUp();
    // Both dialogs accepted: 3 slices, A = B = 0, angle 0, one direction,
    // no outlines; the tool's tip radius 0.1.
    TonaveraDialogs().EditParameters = [](TTonaveraRec& p) {
      p = TTonaveraRec{3, 0, 0, 0, 0, 1, 'N', 'N'};
      return true;
    };
    TonaveraDialogs().EditTool = [](TToolRec& t) {
      InitToolRec(t, 1);
      t.TipRadius = 0.1f;
      return true;
    };
    WriteFile("Scan0.TMP", std::string("\x0F\xF0\x0F\xF0\x0F\xF0", 6));
  }
  void TearDown() override {
    ResetTonaveraDialogs();
    PhotoEngravingTest::TearDown();
  }
};

TEST_F(TonaveraRunTest, FlatReliefSlicesNothingAndLeavesTheScan) {
  const std::string scan = ReadFile("Scan0.TMP");
  std::vector<uint8_t> section8(kSectionSizes[8]);
  ReadSection(8, section8.data(), uint16_t(section8.size()));
  WriteRelief("RELAR0.TMR", Header16(3, 3, 50, 50, 0.1f), std::vector<std::vector<int16_t>>(3, {50, 50, 50}));
  EXPECT_EQ(testing::CountMessageBoxes([] { EXPECT_FALSE(Tonavera()); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("no relief"), std::string::npos);
  for (int i = 1; i <= 32; ++i) EXPECT_FALSE(FileExists(TonaveraSliceName(i))) << i;
  EXPECT_EQ(ReadFile("Scan0.TMP"), scan);
  std::vector<uint8_t> after(section8.size());
  ReadSection(8, after.data(), uint16_t(after.size()));
  EXPECT_EQ(after, section8);
}

TEST_F(TonaveraRunTest, BandsAreHatchedDenserWhereDarkerAndTheScanStays) {
  // A 40 x 40 relief of 0.25 mm cells, heights 0 to 60 (step 0.1, Z 0 to
  // 6): a dark square (15, Z 1.5; X and Y 3.75 to 6.25) in a grey square
  // (35, Z 3.5; 1.25 to 8.75) on white. The slices at 5, 3 and 1 hold the
  // grey and dark squares, the dark square, and again the dark square (a
  // level below every cell is held at the darkest one). So the grey ring is
  // hatched at the spacing of slice 1 (0.6), the band between the equal
  // slices 2 and 3 is empty, and the dark square gets slice 3's 0.2; all at
  // angle 0 (lines along X).
  std::vector<std::vector<int16_t>> rows(40, std::vector<int16_t>(40, 60));
  for (int r = 5; r < 35; ++r)
    for (int c = 5; c < 35; ++c)
      rows[size_t(r)][size_t(c)] = (r >= 15 && r < 25 && c >= 15 && c < 25) ? 15 : 35;
  TReliefHeader h = Header16(40, 40, 0, 60, 0.1f);
  h.CellX = h.CellY = 0.25f;
  WriteRelief("RELAR0.TMR", h, rows);
  const std::string relief = ReadFile("RELAR0.TMR");
  const std::string scan = ReadFile("Scan0.TMP");
  ASSERT_TRUE(Tonavera());
  EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);  // the relief is back as it was
  EXPECT_EQ(ReadFile("Scan0.TMP"), scan);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(FileExists(TonaveraSliceName(i))) << i;
  const Records r = Layer0();
  ASSERT_GT(r.size(), 13u);
  EXPECT_EQ(r[0].Op, 1);
  EXPECT_EQ(r.back().Op, 9);
  // The distinct Y of the lines crossing X 5 (the dark square) and X 2
  // (the grey ring only).
  auto linesAt = [&r](float x, float y1, float y2) {
    std::vector<float> ys;
    for (size_t i = 13; i + 1 < r.size(); ++i) {
      const TElementRec& a = r[i - 1];
      const TElementRec& b = r[i];
      const float ax = a.X, bx = b.X, ay = a.Y, by = b.Y;
      if (b.Op != 10 || std::fabs(ay - by) > 1e-4f) continue;
      if (std::min(ax, bx) < x && std::max(ax, bx) > x && by > y1 && by < y2) ys.push_back(by);
    }
    std::sort(ys.begin(), ys.end());
    return ys;
  };
  auto expectSpacing = [](const std::vector<float>& ys, float spacing) {
    ASSERT_GE(ys.size(), 3u) << spacing;
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], spacing, 0.01f);
  };
  expectSpacing(linesAt(5.0f, 4.0f, 6.0f), 0.2f);
  expectSpacing(linesAt(2.0f, 1.5f, 8.5f), 0.6f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
