// Wide lines, the tool-width preview, depth bands and the readouts.
#include "drawing/wide_lines.h"

#include <gtest/gtest.h>

#include "drawing/path_position.h"
#include "drawing/transform_fixture.h"
#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"
#include "foundation/settings_file.h"
#include "foundation/element_file_utils.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::PutRecords;

class WideLinesTest : public testing::TransformFixture {
 protected:
  void SetUp() override {
    TransformFixture::SetUp();
    platform::Framebuffer().Fill(0xFFFFFF);
  }
  // Whether the pixel of the world point differs from the white background.
  bool Painted(float x, float y) const {
    const platform::Point p = Pixel(x, y);
    return platform::Framebuffer().At(p.x, p.y) != 0xFFFFFF;
  }
  bool PaintedAt(int32_t x, int32_t y) const { return platform::Framebuffer().At(x, y) != 0xFFFFFF; }
};

TEST(SegmentReadoutTest, FourDecimalsAndTheAngleByQuadrant) {
  struct Case {
    float x, y;
    const char* text;
  } cases[] = {
      {3, 4, "dx=3.0000 dy=4.0000 R=5.0000 Wi=53.1301"},
      {0, 2, "dx=0.0000 dy=2.0000 R=2.0000 Wi=90.0000"},
      {0, -2, "dx=0.0000 dy=-2.0000 R=2.0000 Wi=-90.0000"},
      {-1, 1, "dx=-1.0000 dy=1.0000 R=1.4142 Wi=135.0000"},
      {-1, -1, "dx=-1.0000 dy=-1.0000 R=1.4142 Wi=225.0000"},
      {0, 0, "dx=0.0000 dy=0.0000 R=0.0000 Wi=90.0000"},
  };
  for (const Case& c : cases) {
    std::string text;
    SegmentReadoutText(TElementRec{10, 0, 0, 0}, TElementRec{10, c.x, c.y, 0}, text);
    EXPECT_EQ(text, c.text);
  }
}

using PathPositionTest = testing::TempProgramFolder;

TEST_F(PathPositionTest, DividesTheSegmentByThePickDistances) {
  const testing::ScopedShippedTexts texts;  // the read-out's words as shown
  TElementRec pos{};
  std::string text;
  // A flat segment: the pick 1 from A and 3 from B sits at a quarter.
  PathPositionBetween(TElementRec{10, 0, 0, 0}, TElementRec{10, 8, 0, 0}, 2, 0, pos, text);
  EXPECT_FLOAT_EQ(pos.X, 2);
  EXPECT_EQ(text, "Pos: X=2 Y=0");
  // A 3D segment gives the Z between the two depths.
  PathPositionBetween(TElementRec{12, 0, 0, 1}, TElementRec{12, 4, 0, 3}, 1, 0, pos, text);
  EXPECT_FLOAT_EQ(pos.Z, 1.5f);
  EXPECT_EQ(text, "Pos 3D: X=1 Y=0 Z=1.5");
}

TEST(DepthBandTest, LevelsSplitShallowMiddleAndDeep) {
  EXPECT_EQ(DepthBandColour(0.5f, 12, 10, 9, 2, 1), 12);
  EXPECT_EQ(DepthBandColour(1.0f, 12, 10, 9, 2, 1), 10);
  EXPECT_EQ(DepthBandColour(2.0f, 12, 10, 9, 2, 1), 9);
  // A level dialog over a range of one value keeps both levels there.
  TStepWidget w;
  w.Value = 3, w.Min = 3, w.Max = 3, w.Step = 0.1f;
  EXPECT_EQ(StepWidgetValue(w, 1), 3.0f);
  EXPECT_EQ(StepWidgetValue(w, -1), 3.0f);
}

TEST_F(WideLinesTest, ToolPreviewShowsTheToolWidthAlongThePath) {
  // Tool header: shaft 3, tip radius 1, no flank; plunge depth 0.
  PutRecords("path.TMP", {TElementRec{150, 3, 1, 0}, TElementRec{156, 0, 0, 0}, Move(10, 50),
                          Draw(90, 50), Move(10, 20), TElementRec{12, 90, 20, -1}});
  DrawToolPreview(Path("path.TMP"), 0, 1);
  const float px = 1.0f / ScaleX;  // one pixel in mm
  EXPECT_TRUE(Painted(50, 50));
  EXPECT_TRUE(Painted(50, 50 + 1 - 2 * px));   // inside the tool's radius of 1
  EXPECT_FALSE(Painted(50, 50 + 1 + 3 * px));  // beyond it
  EXPECT_TRUE(Painted(90 + 1 - 2 * px, 50));   // round cap at the end
  // An op 12 above the surface after a move is a move.
  EXPECT_FALSE(Painted(50, 20));
}

TEST_F(WideLinesTest, WideFileOfRadiusZeroIsAOnePixelLine) {
  PutRecords("line.TMP", {Move(10, 50), Draw(90, 50)});
  DrawFileWide(Path("line.TMP"), 1, true, 0);
  const platform::Point p = Pixel(50, 50);
  int rows = 0;
  for (int dy = -3; dy <= 3; ++dy) rows += PaintedAt(p.x, p.y + dy) ? 1 : 0;
  EXPECT_EQ(rows, 1);
  // With a radius the line is wide and starts at the window border with a
  // round cap when its start lies outside the view.
  platform::Framebuffer().Fill(0xFFFFFF);
  PutRecords("line.TMP", {Move(-500, 50), Draw(50, 50)});
  DrawFileWide(Path("line.TMP"), 1, true, 2);
  EXPECT_TRUE(Painted(20, 51.5f));
  EXPECT_TRUE(Painted(50 + 1.5f, 50));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST_F(WideLinesTest, ViewOfWideToolpathsShowsTheCutWidth) {
  // Toolpath layer 0 shown; its block: tool tip radius 1, plunge depth 0.
  uint8_t section[107];
  ReadSection(7, section, sizeof section);
  section[53] = 0;
  section[52] = 0;
  for (int i = 0; i < 16; ++i) section[54 + i] = i == 0 ? 1 : 0;
  WriteSection(7, section, sizeof section);
  testing::Records path;
  path.push_back(TElementRec{kOpBoxMin, 10, 30, 0});
  path.push_back(TElementRec{kOpBoxMax, 90, 50, 0});
  for (int i = 0; i < 10; ++i) path.push_back(TElementRec{uint8_t(i == 0 ? 150 : i == 6 ? 156 : 152), 3, 1, 0});
  for (const TElementRec& r : {Move(10, 50), Draw(90, 50), Draw(90, 30), Draw(10, 30)}) path.push_back(r);
  std::string name;
  ToolpathLayerFileName(0, name);
  PutRecords(name, path);
  // Without the work-area fill, on the white frame the fixture leaves.
  DrawViewContent("", kViewToolpathsWide | kViewNoWorkArea, 0);
  // The path's colour inside the tool's radius, the background beyond it.
  const float px = 1.0f / ScaleX;
  auto at = [](float x, float y) {
    const platform::Point p = Pixel(x, y);
    return platform::Framebuffer().At(p.x, p.y);
  };
  const platform::Pixel band = at(50, 50), background = at(50, 40);
  EXPECT_NE(band, background);
  EXPECT_EQ(at(50, 50 + 1 - 2 * px), band);
  EXPECT_EQ(at(50, 50 - 1 + 2 * px), band);
  EXPECT_EQ(at(50, 50 + 1 + 3 * px), background);
  EXPECT_EQ(at(90 + 1 - 2 * px, 40), band);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
