// The stroke fonts the build converts from the Hershey fonts: held against
// the Hershey source itself, loaded and cached as the default font, and a
// default text line set in it and put on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/text_layout.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "platform/window.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/element_display.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// Left and right bounds of the glyphs of a .jhf font in file order.
std::vector<std::pair<int, int>> HersheyBounds(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string flat;
  for (char c; in.get(c);)
    if (c != '\n' && c != '\r') flat.push_back(c);
  std::vector<std::pair<int, int>> bounds;
  for (size_t at = 0; at + 10 <= flat.size();) {
    const int count = std::atoi(flat.substr(at + 5, 3).c_str());
    bounds.emplace_back(flat[at + 8] - 'R', flat[at + 9] - 'R');
    at += 8 + 2 * size_t(count);
  }
  return bounds;
}

class ShippedFontTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    InitFontUnit();
    for (const char* name :
         {"G1500010.ZZE", "ROMAND.ZZE", "ROMANT.ZZE", "SCRIPTS.ZZE", "LG1052.ZZE"})
      fs::copy_file(fs::path(ZARN_SHIPPED) / name, root_ / name);
  }
  void TearDown() override {
    FreeFontData();
    ResetCurrentFont();
    TempProgramFolder::TearDown();
  }

  // The Y range of a glyph's records.
  std::pair<float, float> GlyphYRange(int ch) {
    ReadGlyphToElementFile("GLYPH.TMP", ch);
    float low = 1e9f, high = -1e9f;
    for (const TElementRec& r : testing::DecodeElementRecords(ReadFile("GLYPH.TMP"))) {
      low = std::min(low, float(r.Y));
      high = std::max(high, float(r.Y));
    }
    return {low, high};
  }
};

TEST_F(ShippedFontTest, TheDefaultFontLoadsCachedWithEveryPrintableCode) {
  LoadFontFile("");
  EXPECT_EQ(CurrentFontFile, +("G1500010.ZZE"));
  ASSERT_TRUE(GlyphCache);
  EXPECT_EQ(int32_t(GlyphCache->size()), GlyphDataEnd());
  for (int c = 32; c <= 126; ++c) EXPECT_TRUE(CharDefined(c)) << c;
  for (int c : {129, 132, 142, 148, 153, 154, 225}) EXPECT_TRUE(CharDefined(c)) << c;
  EXPECT_EQ(HeaderString(CurrentFontHeader.FontName, 33), "Roman Simplex");

  // A capital from the baseline to 10 units.
  const auto [low, high] = GlyphYRange('E');
  EXPECT_NEAR(low, 0.0f, 0.005f);
  EXPECT_NEAR(high, 10.0f, 0.005f);
  // The dots of an umlaut stand above its letter.
  EXPECT_GT(GlyphYRange(142).second, 10.5f);
  EXPECT_GT(GlyphYRange(132).second, GlyphYRange('a').second + 0.5f);
}

TEST_F(ShippedFontTest, WidthsAreTheHersheyBoundsAtCapitalHeightTen) {
  // Face by face against its source: width = (right - left) * 10 / capital
  // height of "H", in hundredths rounded to even.
  const struct {
    const char* file;
    const char* source;
  } faces[] = {{"G1500010", "rowmans"}, {"ROMAND", "rowmand"}, {"ROMANT", "rowmant"},
               {"SCRIPTS", "scripts"}};
  for (const auto& face : faces) {
    const std::vector<std::pair<int, int>> bounds =
        HersheyBounds(std::string(ZARN_HERSHEY_DIR) + "/" + face.source + ".jhf");
    ASSERT_GE(bounds.size(), 95u) << face.source;
    LoadFontFile(face.file);
    ASSERT_EQ(CurrentFontFile, std::string(face.file) + ".ZZE");
    const auto [low, high] = GlyphYRange('H');
    EXPECT_NEAR(low, 0.0f, 0.005f) << face.file;
    EXPECT_NEAR(high, 10.0f, 0.005f) << face.file;
    // The capital height of the source, from the width of "H" as converted.
    const double hersheyWidthH = bounds['H' - 32].second - bounds['H' - 32].first;
    const double scale = CharAdvance('H') / hersheyWidthH;
    for (int c = 32; c <= 126; ++c) {
      const double w = (bounds[size_t(c - 32)].second - bounds[size_t(c - 32)].first) * scale;
      EXPECT_NEAR(CharAdvance(c), w, 0.011) << face.file << " " << c;
    }
  }
}

TEST_F(ShippedFontTest, TheScaleListFaceCarriesTheScaleMarks) {
  LoadFontFile("LG1052");
  ASSERT_EQ(CurrentFontFile, +("LG1052.ZZE"));
  for (int c = 32; c <= 126; ++c) EXPECT_TRUE(CharDefined(c)) << c;
  // The tick marks: one horizontal stroke at half the capital height, 6
  // and 10 units long, as wide as they advance.
  for (auto [c, length] : {std::pair{150, 6.0f}, {151, 10.0f}}) {
    ASSERT_TRUE(CharDefined(c)) << c;
    EXPECT_NEAR(CharAdvance(c), length, 0.011) << c;
    ReadGlyphToElementFile("GLYPH.TMP", c);
    const auto r = testing::DecodeElementRecords(ReadFile("GLYPH.TMP"));
    ASSERT_EQ(r.size(), 2u) << c;
    EXPECT_NEAR(r[0].X, 0.0f, 0.005f);
    EXPECT_NEAR(r[1].X, length, 0.005f);
    EXPECT_NEAR(r[0].Y, 5.0f, 0.005f);
    EXPECT_NEAR(r[1].Y, 5.0f, 0.005f);
  }
  // The infinity sign: a closed figure 14 units wide about half the height,
  // inside an advance of 16, crossing itself at its middle.
  ASSERT_TRUE(CharDefined(133));
  EXPECT_NEAR(CharAdvance(133), 16.0f, 0.011);
  ReadGlyphToElementFile("GLYPH.TMP", 133);
  const auto r = testing::DecodeElementRecords(ReadFile("GLYPH.TMP"));
  ASSERT_GT(r.size(), 20u);
  float low = 1e9f, high = -1e9f, left = 1e9f, right = -1e9f;
  for (const TElementRec& p : r) {
    low = std::min(low, float(p.Y));
    high = std::max(high, float(p.Y));
    left = std::min(left, float(p.X));
    right = std::max(right, float(p.X));
  }
  EXPECT_NEAR(left, 1.0f, 0.01f);
  EXPECT_NEAR(right, 15.0f, 0.01f);
  EXPECT_NEAR((low + high) / 2, 5.0f, 0.01f);
  EXPECT_LT(high - low, 6.0f);
  EXPECT_NEAR(r.front().X, r.back().X, 0.005f);
  EXPECT_NEAR(r.front().Y, r.back().Y, 0.005f);
}

TEST_F(ShippedFontTest, HalloWithTheDefaultLineSettingsReachesTheScreen) {
  testing::EnsureHeadlessWindow(800, 600);
  WriteDefaultSettings();
  TTextLineRec line{};
  ReadSection(38, &line, sizeof line);
  EXPECT_EQ(TextLineFont(line), +("G1500010.ZZE"));
  SetTextLineText(line, "Hallo");
  TDrawingHeaderRec header = DefaultSignHeader();

  AllocRecordBuffer(1, 1);
  TTextFrameRec frame{};
  TextLineFrame(header, line, frame, false, 0, 0);
  int16_t h = 0;
  OpenElementFile(Path("HALLO.TMP"), 2, h, 0);
  ASSERT_NE(h, 0);
  TextLineToElements(header, line, frame, h);
  CloseFile(h);
  AllocRecordBuffer(1, 0);
  const int64_t size = int64_t(fs::file_size(Path("HALLO.TMP")));
  ASSERT_GT(size, 13 * 20);
  ASSERT_EQ(size % 13, 0);

  // Centred on the reference point (0, 0): the text runs from -W/2 to W/2.
  const float w = frame.Corners[1].X - frame.Corners[0].X;
  EXPECT_NEAR(+(frame.Corners[0].X), -w / 2, 1e-4);
  LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  PixelMargin = 8;
  PixelAspect = 1.0f;
  BackgroundColour = 261;
  TBoxRec view{{1, -w / 2 - 2, -4}, {5, w / 2 + 2, 14}};
  FitViewToBox(view);
  int16_t leftPx = 0, basePx = 0, rightPx = 0, topPx = 0;
  WorldToScreen(leftPx, basePx, frame.Corners[0].X, 0.0f);
  WorldToScreen(rightPx, topPx, frame.Corners[1].X, 10.0f);
  const platform::Surface& frameBuffer = platform::Framebuffer();
  const uint32_t background = frameBuffer.At((ScreenLeft + leftPx) / 2, basePx);
  DrawElementFile(Path("HALLO.TMP"), 13, 4, 0);

  // Drawn pixels stand within the frame and none left and right of it in
  // the drawing area; the five letters leave four gaps between them.
  std::vector<bool> column(size_t(frameBuffer.width), false);
  int inside = 0;
  for (int y = topPx - 2; y <= basePx + 2; ++y)
    for (int x = ScreenLeft + 1; x < ScreenRight; ++x)
      if (frameBuffer.Contains(x, y) && frameBuffer.At(x, y) != background) {
        column[size_t(x)] = true;
        if (x >= leftPx - 2 && x <= rightPx + 2) ++inside;
      }
  EXPECT_GT(inside, 200);
  for (int x = ScreenLeft + 1; x < leftPx - 3; ++x) EXPECT_FALSE(column[size_t(x)]) << x;
  for (int x = rightPx + 3; x < ScreenRight; ++x) EXPECT_FALSE(column[size_t(x)]) << x;
  int runs = 0;
  for (int x = leftPx - 2; x <= rightPx + 2; ++x)
    if (column[size_t(x)] && !column[size_t(x - 1)]) ++runs;
  EXPECT_EQ(runs, 5);

  // For a look at it: ZARN_FONT_SNAPSHOT names a picture file (PPM) to keep.
  if (const char* keep = std::getenv("ZARN_FONT_SNAPSHOT")) {
    std::ofstream out(keep, std::ios::binary);
    out << "P6\n" << frameBuffer.width << " " << frameBuffer.height << "\n255\n";
    for (uint32_t p : frameBuffer.pixels) {
      const char rgb[3] = {char(p & 0xFF), char((p >> 8) & 0xFF), char((p >> 16) & 0xFF)};
      out.write(rgb, 3);
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
