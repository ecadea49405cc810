#include "relief/model/files/relief_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "foundation/settings_file.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/relief_fixture.h"
#include "support/message_boxes.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefViewsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    BuildBasePalette();
    saved_ = {ScreenLeft, ScreenTop, ScreenRight, ScreenBottom};
    savedView_ = {ViewLeft, ViewBottom, ViewRight, ViewTop, ScaleX, ScaleY};
    // 10 pixels per mm; the world point (-1, -1) at the lower-left corner
    // of a drawing area of 300 x 300 pixels.
    ScreenLeft = 0;
    ScreenTop = 0;
    ScreenRight = 300;
    ScreenBottom = 300;
    ScaleX = ScaleY = 10.0f;
    ViewLeft = ViewBottom = -1.0f;
    ViewRight = ViewTop = 29.0f;
    ReliefOverlayFlags[0] = ReliefOverlayFlags[1] = 0;
  }
  void TearDown() override {
    ScreenLeft = saved_[0];
    ScreenTop = saved_[1];
    ScreenRight = saved_[2];
    ScreenBottom = saved_[3];
    ViewLeft = savedView_[0];
    ViewBottom = savedView_[1];
    ViewRight = savedView_[2];
    ViewTop = savedView_[3];
    ScaleX = savedView_[4];
    ScaleY = savedView_[5];
    ReliefOverlayFlags[0] = ReliefOverlayFlags[1] = 1;
    ReliefFixture::TearDown();
  }
  void SetViewMode(uint8_t mode) {
    uint8_t s[116] = {};
    ReadSection(58, s, sizeof s);
    s[6] = mode;
    WriteSection(58, s, sizeof s);
  }
  uint8_t ViewMode() {
    uint8_t s[116] = {};
    ReadSection(58, s, sizeof s);
    return s[6];
  }
  // Whether the middle of a cell of a relief of 1 mm cells at origin 0
  // (stored row r from the top of `rows`) shows the image byte `entry`: the
  // byte is drawn alone far right of the relief and the two colours are
  // compared.
  static bool CellShows(int32_t column, int32_t storedRow, int32_t rows, uint8_t entry) {
    return PixelShows(10 + 10 * column, 300 - (10 + 10 * (rows - 1 - storedRow)), entry);
  }
  static bool PixelShows(int32_t x, int32_t y, uint8_t entry) {
    const uint8_t reference[4] = {entry, 0, 0, 0};
    TGreyImageRec image;
    image.width = 1;
    image.height = 1;
    image.pixels = reference;
    DrawGreyImage(280, 5, image);
    return GetPixelIndex(x, y) == GetPixelIndex(280, 5);
  }
  std::array<int16_t, 4> saved_{};
  std::array<float, 6> savedView_{};
};

TEST_F(ReliefViewsTest, ColourByHeightFollowsTheHeightTable) {
  TReliefHeader h{};
  FillReliefHeader(h, 4, 4, 0, 213, 1.0f, 1.0f, 0.01f, 0, 0, 0, "v");
  WriteRelief("RELAR0.TMR", h,
              {{0, 100, 213, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  SetViewMode(1);
  DrawCurrentRelief();
  EXPECT_TRUE(CellShows(1, 0, 4, 142));
  EXPECT_TRUE(CellShows(2, 0, 4, 255));
  EXPECT_TRUE(CellShows(0, 3, 4, HeightBaseIndex));
  EXPECT_FALSE(CellShows(0, 3, 4, 142));
}

TEST_F(ReliefViewsTest, TheSlopeViewShowsFlatPartsInTheTopEntry) {
  TReliefHeader h{};
  // More than 256 bytes: the slope view draws nothing for less.
  FillReliefHeader(h, 4, 40, 0, 100, 1.0f, 1.0f, 0.01f, 0, 0, 0, "s");
  std::vector<int16_t> row(40, 0);
  std::fill(row.begin() + 20, row.end(), int16_t(100));
  WriteRelief("RELAR0.TMR", h, {row, row, row, row});
  SetViewMode(2);
  DrawCurrentRelief();
  EXPECT_EQ(LastPaletteIndex, 245);
  EXPECT_TRUE(CellShows(0, 2, 4, 245));
  EXPECT_TRUE(CellShows(25, 2, 4, 245));
  EXPECT_FALSE(CellShows(19, 2, 4, 245));  // the step to the right
}

TEST_F(ReliefViewsTest, AReliefTooLargeToShadeFallsBackToColourByHeight) {
  TReliefHeader h{};
  FillReliefHeader(h, 23200, 23200, 0, 100, 1.0f, 1.0f, 0.01f, 0, 0, 0, "big");
  WriteRelief("RELAR0.TMR", h, {});
  std::filesystem::resize_file(Path("RELAR0.TMR"), 128 + 2ull * 23200 * 23200);
  SetViewMode(3);
  const uint32_t boxes = testing::CountMessageBoxes([] { DrawCurrentRelief(); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "The relief is too large!\r\nColours by height instead.");
  EXPECT_EQ(ViewMode(), 1);
  EXPECT_NE(Log().find("#1105 : The relief is too large! Colours by height instead."),
            std::string::npos);
  EXPECT_TRUE(CellShows(0, 23199, 23200, HeightBaseIndex));  // drawn by height
}

// A dome of 29 x 29 cells over a flat margin: the colour view shows its
// top in the last entry and the margin in the base entry; the slope view
// shows the flat margin and top in entry 245. With ZARN_TEST_SNAPSHOTS=dir
// the three views are saved as relief_view_mode1/2/3.bmp to be looked at.
TEST_F(ReliefViewsTest, ADomeInTheThreeViews) {
  TReliefHeader h{};
  FillReliefHeader(h, 29, 29, 0, 1400, 1.0f, 1.0f, 0.01f, 0, 0, 0, "dome");
  std::vector<std::vector<int16_t>> rows(29, std::vector<int16_t>(29, 0));
  for (int r = 0; r < 29; ++r)
    for (int c = 0; c < 29; ++c) {
      const double d2 = (r - 14) * (r - 14) + (c - 14) * (c - 14);
      rows[size_t(r)][size_t(c)] = int16_t(d2 < 144 ? std::lround(1400 * std::sqrt(1 - d2 / 144)) : 0);
    }
  WriteRelief("RELAR0.TMR", h, rows);
  for (uint8_t mode : {1, 2, 3}) {
    SetViewMode(mode);
    FillBarRGB(0, 0, 300, 300, 0xFFFFFF);
    DrawCurrentRelief();
    if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS")) {
      BitmapHandle shot = CopyScreenToBitmap(0, 0, 299, 299);
      platform::SaveSurfaceBmp(*BitmapSurface(shot),
                               std::string(dir) + "/relief_view_mode" + std::to_string(mode) + ".bmp");
      FreeBitmap(shot);
    }
    if (mode == 1) {
      EXPECT_TRUE(CellShows(14, 14, 29, 255));
      EXPECT_TRUE(CellShows(1, 1, 29, HeightBaseIndex));
    }
    if (mode == 2) {
      EXPECT_TRUE(CellShows(1, 1, 29, 245));
      EXPECT_FALSE(CellShows(14, 3, 29, 245));  // the dome's steep flank
    }
  }
}

// The shaded view draws the shading on its whole scale 0..22627 (palette
// entry 42 + count x 213 / 22627), not stretched to the few counts a flat
// relief's shading varies by.
class ShadedViewTest : public ReliefViewsTest {
 protected:
  // The grey the palette entry shows, drawn alone far right of the relief.
  static int EntryGrey(uint8_t entry) {
    PixelShows(0, 0, entry);
    BitmapHandle shot = CopyScreenToBitmap(0, 0, 299, 299);
    const int grey = int(BitmapSurface(shot)->At(280, 5) & 0xFF);
    FreeBitmap(shot);
    return grey;
  }
  // The greys of the drawing area's pixels from (x1, y1) to (x2, y2), row
  // by row.
  std::vector<std::vector<int>> Greys(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetViewMode(3);
    FillBarRGB(0, 0, 300, 300, 0xFF0000);
    DrawCurrentRelief();
    BitmapHandle shot = CopyScreenToBitmap(0, 0, 299, 299);
    const platform::Surface& s = *BitmapSurface(shot);
    std::vector<std::vector<int>> rows;
    for (int32_t y = y1; y <= y2; ++y) {
      rows.emplace_back();
      for (int32_t x = x1; x <= x2; ++x) {
        const uint32_t p = s.At(x, y) & 0xFFFFFF;
        EXPECT_EQ(p, (p & 0xFF) * 0x010101u) << x << ", " << y << " is not grey";
        rows.back().push_back(int(p & 0xFF));
      }
    }
    FreeBitmap(shot);
    return rows;
  }
};

TEST_F(ShadedViewTest, ANewReliefShowsTwoNeighbouringGreys) {
  // 100 x 100 mm of 0.2 mm cells at 0, as a new relief over the work area;
  // the whole of it on the screen (2.5 pixels a mm from -10 mm).
  TReliefHeader h{};
  FillReliefHeader(h, 501, 501, 0, 14285, 0.2f, 0.2f, 0.0007f, 0, 0, 0, "DEFREL");
  WriteRelief("RELAR0.TMR", h, std::vector<std::vector<int16_t>>(501, std::vector<int16_t>(501, 0)));
  ScaleX = ScaleY = 2.5f;
  ViewLeft = ViewBottom = -10.0f;
  ViewRight = ViewTop = 110.0f;
  // Its shading runs from 12865 to 13006 counts: entries 163 and 164.
  std::set<int> greys;
  for (const std::vector<int>& row : Greys(26, 26, 274, 274)) greys.insert(row.begin(), row.end());
  EXPECT_EQ(greys, (std::set<int>{EntryGrey(163), EntryGrey(164)}));
}

TEST_F(ShadedViewTest, StepsOfAHundredthShowNoBoldStripes) {
  // 30 x 30 mm of 0.1 mm cells, one pixel each, rising 0.01 mm every 2 mm
  // in X: a step's cell leans 0.01 / 0.2 towards the light, 13469 counts
  // against 12942 on the flat (entries 169 and 164).
  TReliefHeader h{};
  FillReliefHeader(h, 301, 301, 0, 150, 0.1f, 0.1f, 0.001f, 0, 0, 0, "steps");
  std::vector<int16_t> row(301);
  for (int32_t c = 0; c < 301; ++c) row[size_t(c)] = int16_t(c / 20 * 10);
  WriteRelief("RELAR0.TMR", h, std::vector<std::vector<int16_t>>(301, row));
  const std::vector<std::vector<int>> rows = Greys(12, 12, 288, 288);
  int steepest = 0;
  for (const std::vector<int>& r : rows)
    for (size_t x = 1; x < r.size(); ++x) steepest = std::max(steepest, std::abs(r[x] - r[x - 1]));
  EXPECT_EQ(steepest, EntryGrey(169) - EntryGrey(164));
  EXPECT_LE(steepest, 8);
}

TEST_F(ReliefViewsTest, CellRangesAndTheThresholdView) {
  // 4 rows x 40 columns of 1 mm at origin (10, 20) (more than 256 bytes:
  // the threshold view draws nothing for less).
  TReliefHeader h{};
  FillReliefHeader(h, 4, 40, 0, 100, 1.0f, 1.0f, 0.01f, 10.0f, 20.0f, 0, "t");
  WriteRelief("RELAR0.TMR", h,
              {std::vector<int16_t>(40, 100), std::vector<int16_t>(40, 100),
               std::vector<int16_t>(40, 0), std::vector<int16_t>(40, 0)});
  struct Case {
    TBoxRec box;
    int first[2], last[2];  // column, stored row
  };
  auto box = [](float x1, float y1, float x2, float y2) {
    TBoxRec b{};
    b.Min.X = x1;
    b.Min.Y = y1;
    b.Max.X = x2;
    b.Max.Y = y2;
    return b;
  };
  for (const Case& c : std::vector<Case>{
           // the lower edge on origin Y: the last stored row
           {box(11, 20, 13, 22), {1, 2}, {3, 3}},
           // beyond the relief: held to its edges
           {box(-50, -50, 90, 90), {0, 0}, {39, 3}}}) {
    const TReliefCellRange r = CurrentReliefCellRange(c.box);
    EXPECT_EQ(r.firstColumn, c.first[0]);
    EXPECT_EQ(r.firstRow, c.first[1]);
    EXPECT_EQ(r.lastColumn, c.last[0]);
    EXPECT_EQ(r.lastRow, c.last[1]);
  }
  // Threshold at 0.5 mm: the lower half in the top relief colour.
  ViewLeft = ViewBottom = 0.0f;
  ScaleX = ScaleY = 10.0f;
  ViewRight = ViewTop = 30.0f;
  ZWarning = 0;
  DrawReliefThreshold(0.5f);
  const uint8_t low = uint8_t(HeightBaseIndex + LastPaletteIndex - 32);

  // Column 2 at X 12 mm; the bottom row at Y 20 mm, the top one at 23 mm.
  EXPECT_TRUE(PixelShows(120, 300 - 200, low));
  EXPECT_TRUE(PixelShows(120, 300 - 230, HeightBaseIndex));
}

TEST_F(ReliefViewsTest, ShadingLightsTheFacesTowardsTheLight) {
  // A flat relief under a light straight above its middle.
  TReliefRaster raster;
  FillReliefHeader(raster.Header, 21, 21, 0, 0, 1.0f, 1.0f, 0.01f, 0, 0, 0, "flat");
  ASSERT_TRUE(AllocReliefRaster(raster));
  ClearReliefRaster(raster, 0);
  ShadeRelief(raster, TElementRec{0, 10.0f, 11.0f, 100.0f});
  const int16_t middle = raster.Rows[10][10], edge = raster.Rows[0][0];
  EXPECT_NEAR(middle, 22627, 20);
  EXPECT_LT(edge, middle);
  EXPECT_EQ(raster.Rows[5][20], raster.Rows[5][19]);
  EXPECT_EQ(raster.Rows[20][7], raster.Rows[19][7]);
  EXPECT_EQ(HeightColorIndex(-5, 0, 1), 32);
  EXPECT_EQ(HeightColorIndex(5000, 0, 1), 245);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
