#include "raster/engrave/raster_engraving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/main_window.h"
#include "raster/engrave/raster_fixture.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

class RasterEngravingTest : public testing::RasterFixture {
 protected:
  // Dither method 8 with tip 0.05, flank 45 and hole depth 0.1: hole pitch
  // r = 0.1 / cot 45 + 0.05 = 0.15, half cell 1.5 r = 0.225, pitch 0.45;
  // no scatter.
  void DitherSettings() {
    EditSettings([](TRasterSettings& s) {
      s.SetInt16(raster_field::kMethod, 8);
      s.SetFloat(raster_field::kTipWidth, 0.05f);
      s.SetFloat(raster_field::kFlankAngle, 45.0f);
      s.SetFloat(raster_field::kHoleDepth, 0.1f);
      s.SetFloat(raster_field::kDitherScatter, 0.0f);
    });
  }
  // rows x columns cells of 0.11 mm, all of one value, range min..max.
  void UniformRelief(uint16_t rows, uint16_t columns, int16_t value, int16_t min, int16_t max) {
    TReliefHeader h = Header16(rows, columns, min, max, 0.01f);
    h.CellX = h.CellY = 0.11f;
    WriteRelief("RELAR0.TMR", h, std::vector<std::vector<int16_t>>(rows, std::vector<int16_t>(columns, value)));
  }
  bool Build() { return BuildRasterEngravingPath(Layer(0), ReadRasterSettings()); }
};

TEST_F(RasterEngravingTest, WhiteOrFlatReliefWritesOnlyTheHeader) {
  DitherSettings();
  struct Case {
    int16_t value, min, max;
  };
  for (const Case c : {Case{255, 0, 255}, Case{100, 100, 100}}) {
    testing::PutRecords(Layer(0), {{11, 1, 1, 0}});  // stale paths of an earlier run
    UniformRelief(9, 22, c.value, c.min, c.max);
    EXPECT_TRUE(Build());
    const Records r = Layer0();
    ASSERT_EQ(r.size(), 12u) << c.value;
    EXPECT_EQ(r[0].Op, 1);
    EXPECT_EQ(r[11].Op, 157);
  }
}

TEST_F(RasterEngravingTest, HeaderCarriesTheToolAndTheCellPitch) {
  DitherSettings();
  UniformRelief(9, 22, 198, 0, 255);
  ASSERT_TRUE(Build());
  const Records r = Layer0();
  ASSERT_GT(r.size(), 12u);
  EXPECT_FLOAT_EQ(r[1].X, 22 * 0.11f);
  EXPECT_FLOAT_EQ(r[1].Y, 9 * 0.11f);
  EXPECT_EQ(r[4].Op, 150);
  EXPECT_FLOAT_EQ(r[4].X, 2.0f);
  EXPECT_FLOAT_EQ(r[4].Y, 0.05f);
  int32_t colour = 0;
  std::memcpy(&colour, &r[5].Z, 4);
  EXPECT_EQ(colour, 8388608);
  const auto* name = reinterpret_cast<const char*>(&r[6]) + 1;
  EXPECT_EQ(std::string(name + 1, size_t(uint8_t(name[0]))), "Stipplora2");
  const auto* pitch = reinterpret_cast<const char*>(&r[7]) + 1;
  EXPECT_EQ(std::string(pitch + 1, size_t(uint8_t(pitch[0]))), "   0.450");
  EXPECT_FLOAT_EQ(r[10].Y, 0.1f);  // hole depth
  EXPECT_FLOAT_EQ(r[10].Z, 0.5f);  // clearance
}

TEST_F(RasterEngravingTest, DitherCellsMirrorTheirHolesInTurnAndEachRowStartsAgain) {
  // Cells of 198 in 0..255: darkness 57 / 255 = 0.2235 of the half cell,
  // 9 x 0.2235 -> 2 holes: the centre and the second place (1, 1) of the
  // order, turned by the cell's signs. 22 columns of 0.11 make five cells
  // (centres 0.225 + 0.45 j); 9 rows make two bands, Y 0.765 (forward)
  // and 0.315 (backward, the last cell first).
  DitherSettings();
  UniformRelief(9, 22, 198, 0, 255);
  ASSERT_TRUE(Build());
  std::vector<std::array<float, 2>> holes;
  for (const TElementRec& r : Marks())
    if (r.Op == 10) holes.push_back({r.X, r.Y});
  const std::vector<std::array<float, 2>> expected = {
      {0.225f, 0.765f}, {0.375f, 0.915f},  // (1, 1)
      {0.675f, 0.765f}, {0.525f, 0.915f},  // (-1, 1)
      {1.125f, 0.765f}, {1.275f, 0.615f},  // (1, -1)
      {1.575f, 0.765f}, {1.425f, 0.615f},  // (-1, -1)
      {2.025f, 0.765f}, {2.175f, 0.915f},  // (1, 1) again
      {2.025f, 0.315f}, {2.175f, 0.465f},  // next row: (1, 1)
      {1.575f, 0.315f}, {1.425f, 0.465f},  // (-1, 1)
      {1.125f, 0.315f}, {1.275f, 0.165f},  // (1, -1)
      {0.675f, 0.315f}, {0.525f, 0.165f},  // (-1, -1)
      {0.225f, 0.315f}, {0.375f, 0.465f},  // (1, 1)
  };
  ASSERT_EQ(holes.size(), expected.size());
  for (size_t i = 0; i < holes.size(); ++i) {
    EXPECT_NEAR(holes[i][0], expected[i][0], 1e-4) << i;
    EXPECT_NEAR(holes[i][1], expected[i][1], 1e-4) << i;
  }
  // Each hole is a move and a draw at one point, Z 0; each row starts with
  // the move of its run.
  const Records m = Marks();
  ASSERT_EQ(m.size(), 2u + 2 * 20);
  EXPECT_EQ(m[0].Op, 11);
  EXPECT_FLOAT_EQ(m[0].X, 0.225f);
  EXPECT_EQ(m[1].Op, 11);
  EXPECT_EQ(m[2].Op, 10);
  EXPECT_FLOAT_EQ(m[2].Z, 0.0f);
}

TEST_F(RasterEngravingTest, EscapeHalfwayKeepsTheRowsDone) {
  // Every row read asks for Escape once; six other keys let six rows pass,
  // the seventh stops the run before the second band is complete.
  DitherSettings();
  UniformRelief(9, 22, 198, 0, 255);
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
  ClearKeyQueue();
  for (int i = 0; i < 6; ++i) PushKey('a');
  PushKey(27);
  ASSERT_TRUE(Build());
  platform::UseHeadlessBackend(800, 600);
  const Records m = Marks();
  ASSERT_EQ(m.size(), 1u + 2 * 10);  // the first band only
  EXPECT_EQ(m.back().Op, 10);
  EXPECT_EQ(GetFileSize(Layer(0)) % 13, 0);
}

TEST_F(RasterEngravingTest, RefusesBadAnglesTooManyColumnsAndTakesUnknownMethodsAsOne) {
  UniformRelief(9, 22, 198, 0, 255);
  for (float angle : {0.0f, 90.0f, -5.0f}) {
    EditSettings([angle](TRasterSettings& s) { s.SetFloat(raster_field::kFlankAngle, angle); });
    EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(Build()) << angle; }), 1u);
    EXPECT_EQ(GetFileSize(Layer(0)), 0) << angle;
  }
  EditSettings([](TRasterSettings& s) {
    s.SetFloat(raster_field::kFlankAngle, 45.0f);
    s.SetInt16(raster_field::kMethod, 12);
  });
  EXPECT_EQ(RasterGridOf(ReadRasterSettings()).Method, 1);

  TReliefHeader wide = Header16(1, 32769, 0, 255, 0.01f);
  WriteFile("RELAR0.TMR", std::string(reinterpret_cast<const char*>(&wide), 128) +
                              std::string(32769 * 2, '\0'));
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(Build()); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("32768"), std::string::npos);
}

TEST_F(RasterEngravingTest, StipploraPlungesDeeperWhereDarker) {
  // Method 1, tip 0.05, cell factor 4: half cell sqrt(4) x 0.05 = 0.1, pitch
  // 0.2, flank 45 (c = 1). Cells of 0.11: columns 0 and 1 make cell 0, 2
  // and 3 cell 1 (column 4 closes it). A black left half (0) and a grey
  // right half (128 of 0..255) give depths 0.1 and 0.1 x 127 / 255.
  EditSettings([](TRasterSettings& s) {
    s.SetInt16(raster_field::kMethod, 1);
    s.SetFloat(raster_field::kCellFactor, 4.0f);
  });
  TReliefHeader h = Header16(3, 5, 0, 255, 0.01f);
  h.CellX = h.CellY = 0.11f;
  WriteRelief("RELAR0.TMR", h, std::vector<std::vector<int16_t>>(3, {0, 0, 128, 128, 255}));
  ASSERT_TRUE(Build());
  const Records m = Marks();
  // One band (rows 0 and 1, closed at row 2): the run's move, then a move
  // and a plunge per cell.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[2].Op, 12);
  EXPECT_NEAR(m[2].Z, 0.1f, 1e-6);
  EXPECT_NEAR(m[4].Z, 0.1f * 127.0f / 255.0f, 1e-6);
  EXPECT_NEAR(m[4].X, 0.3f, 1e-6);
  EXPECT_NEAR(m[4].Y, 3 * 0.11f - 0.1f, 1e-6);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
