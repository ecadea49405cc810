/*
 * Checks the scan filters on small pictures drawn as text, one character per pixel and '#' for a
 * set one. The window filters and the thinning pass take an image and return their result, so
 * their output is turned back into text or counted row by row and compared. Polygon filling
 * changes the image it is given, so successive fills in a test add up. Doubling works on the
 * stored scan instead: the image has to be put there first, and the result is read from the scan's
 * size and bytes.
 */
#include "raster/scan/scan_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scan_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using ScanFiltersTest = testing::ScanFolder;
using Rows = std::vector<std::string>;

// Needs at least one row, since the first row sets the width. That width is rounded up to whole
// bytes, so a row of 9 characters gives 16 columns, the added ones white.
TScanImage ImageOf(const Rows& rows) {
  TScanImage img;
  img.Resize(int32_t((rows[0].size() + 7) / 8 * 8), int32_t(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') img.Set(int32_t(c), int32_t(r), true);
  return img;
}

const Rows kBlock = {"................", "................", "................",
                     "......###.......", "......###.......", "......###.......",
                     "................", "................"};

TEST_F(ScanFiltersTest, WindowFiltersOnABlockAndAPair) {
  EXPECT_EQ(Picture(ErodeImage(ImageOf(kBlock)), 16),
            Rows({"................", "................", "................", "................",
                  ".......#........", "................", "................", "................"}));
  // Only the middle pixel (7, 4) goes, as it alone has all eight neighbours set.
  EXPECT_EQ(Picture(OutlineImage(ImageOf(kBlock)), 16),
            Rows({"................", "................", "................", "......###.......",
                  "......#.#.......", "......###.......", "................", "................"}));
  const Rows pair = {"................", "................", "................", "................",
                     ".....##.........", "................", "................", "................"};
  // The pair in columns 5 and 6 of row 4 grows by one pixel in every direction, diagonals
  // included: columns 4 to 7, rows 3 to 5.
  EXPECT_EQ(Picture(ThickenImage(ImageOf(pair)), 16),
            Rows({"................", "................", "................", "....####........",
                  "....####........", "....####........", "................", "................"}));
}

TEST_F(ScanFiltersTest, FirstAndLastRowsAreClearAfterEveryFilter) {
  // With every input pixel set, a clear border row can only come from the filter itself.
  const Rows full = {"################", "################", "################",
                     "################", "################", "################"};
  const TScanImage in = ImageOf(full);
  for (const TScanImage& out : {ErodeImage(in), ThickenImage(in), OutlineImage(in),
                                ThinImagePass(in)}) {
    const Rows p = Picture(out, 16);
    EXPECT_EQ(p.front(), "................");
    EXPECT_EQ(p.back(), "................");
  }
}

TEST_F(ScanFiltersTest, IsolatedPixel) {
  const Rows dot = {"........", "........", "........", "...#....", "........", "........",
                    "........"};
  const TScanImage in = ImageOf(dot);
  EXPECT_EQ(Picture(ErodeImage(in), 8)[3], "........");
  EXPECT_EQ(Picture(OutlineImage(in), 8)[3], "...#....");
  EXPECT_EQ(Picture(ThinImagePass(in), 8)[3], "........");
  const Rows grown = Picture(ThickenImage(in), 8);
  EXPECT_EQ(grown[2], "..###...");
  EXPECT_EQ(grown[3], "..###...");
  EXPECT_EQ(grown[4], "..###...");
}

// The rows that hold set pixels, and the set pixels of each.
std::vector<int> RowCounts(const TScanImage& img) {
  // Empty rows add no entry, so the size of the result is the number of rows in use, not the image
  // height.
  std::vector<int> counts;
  for (int32_t r = 0; r < img.height; ++r) {
    int n = 0;
    for (int32_t c = 0; c < img.width; ++c) n += img.Get(c, r);
    if (n > 0) counts.push_back(n);
  }
  return counts;
}

TEST_F(ScanFiltersTest, ThinningPeelsABarFromOutside) {
  TScanImage bar;
  bar.Resize(40, 16);
  for (int32_t r = 5; r < 10; ++r)
    for (int32_t c = 8; c < 32; ++c) bar.Set(c, r, true);
  const TScanImage once = ThinImagePass(bar);
  EXPECT_EQ(RowCounts(once).size(), 3u);
  const TScanImage twice = ThinImagePass(once);
  // The bar starts as 5 rows of 24 pixels. One pass leaves 3 rows, the second a single row of 24 -
  // 2 * 2 = 20, so the ends shrink along with the sides.
  EXPECT_EQ(RowCounts(twice), std::vector<int>({20}));
}

TEST_F(ScanFiltersTest, ThinningRuleRows) {
  // A set pixel with nothing around it, and one in the middle of a filled area.
  EXPECT_TRUE(ThinRuleDeletes(TThinNeighbours{}));
  TThinNeighbours full{true, true, true, true, true, true, true,
                       true, true, true, true, true, true, true, true};
  EXPECT_FALSE(ThinRuleDeletes(full));
  // North 101 deletes only with WW, W, E and S set.
  TThinNeighbours k{};
  k.nw = k.ne = true;
  k.ww = k.w = k.e = k.s = true;
  EXPECT_TRUE(ThinRuleDeletes(k));
  k.ww = false;
  EXPECT_FALSE(ThinRuleDeletes(k));
}

TEST_F(ScanFiltersTest, DoublingMakesEveryPixelTwoByTwo) {
  TScanImage img;
  img.Resize(40, 24);
  img.Set(0, 0, true);
  img.Set(39, 23, true);
  PutImage(img);
  DoubleScanResolution();
  EXPECT_EQ(ScanWidth, 80);
  EXPECT_EQ(ScanHeight, 48);
  const std::string bytes = ScanBytes();
  ASSERT_EQ(bytes.size(), 48u * 10u);
  // The leftmost pixel is a byte's high bit. Pixel (0, 0) becomes columns 0 and 1 of rows 0 and 1,
  // hence 0xC0 in bytes 0 and 10; pixel (39, 23) becomes columns 78 and 79 of rows 46 and 47, the
  // low two bits of each row's last byte.
  EXPECT_EQ(uint8_t(bytes[0]), 0xC0);
  EXPECT_EQ(uint8_t(bytes[10]), 0xC0);
  EXPECT_EQ(uint8_t(bytes[47 * 10 + 9]), 0x03);
  EXPECT_EQ(uint8_t(bytes[46 * 10 + 9]), 0x03);
}

TEST_F(ScanFiltersTest, PolygonCornerOnTheWidthSetsNoPixelOfTheNextRow) {
  TScanImage img;
  img.Resize(16, 8);
  // The corners at x = 16 lie one past the last column, 15, so the fill must stop at the width.
  FillScanPolygon(img, {{12, 2}, {16, 2}, {16, 5}, {12, 5}}, 1);
  EXPECT_EQ(Picture(img, 16),
            Rows({"................", "................", "............####", "............####",
                  "............####", "................", "................", "................"}));
}

TEST_F(ScanFiltersTest, PolygonModesAndTooFewCorners) {
  TScanImage img = ImageOf({"........", "..####..", "..####..", "........", "........"});
  // Two corners enclose no area, and the image stays as it was.
  FillScanPolygon(img, {{1, 1}, {4, 1}}, 1);
  EXPECT_EQ(Picture(img, 8)[1], "..####..");
  // Mode 2 inverts. Columns 0 to 4 flip, the right edge included, but only rows 1 and 2, as the
  // bottom edge at 3 is left out; column 5 keeps its pixel.
  FillScanPolygon(img, {{0, 1}, {4, 1}, {4, 3}, {0, 3}}, 2);
  EXPECT_EQ(Picture(img, 8), Rows({"........", "##...#..", "##...#..", "........", "........"}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
