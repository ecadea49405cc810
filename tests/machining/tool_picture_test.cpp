#include "machining/tool_picture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/drawing_device.h"
#include "geometry/basic_geometry.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "ui/field_dialogs.h"
#include "platform/window.h"
#include "support/tool_fixture.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeTool;

constexpr double kPi = 3.14159265358979323846;

TEST(ToolPictureProfile, VCutterReachesTheShaftAtTheFlankHeight) {
  const TToolRec v = MakeTool({.tip = 0.1f, .flank = 30, .shaft = 2, .depth = 1});
  TToolRec copy = v;
  EXPECT_NEAR(ToolWidthAtDepth(copy), 0.677, 5e-4);
  const TToolProfile p = ToolPictureProfile(v);
  ASSERT_FALSE(p.Empty);
  EXPECT_NEAR(p.Effective, 0.1 + std::tan(kPi / 6), 1e-5);
  EXPECT_DOUBLE_EQ(p.R, 2.0);
  // Right half: axis, tip, flank end at the shaft radius, shaft; then mirrored.
  ASSERT_EQ(p.Points.size(), 8u);
  EXPECT_NEAR(p.Points[1].X, 0.1, 1e-6);
  EXPECT_NEAR(p.Points[2].X, 2.0, 1e-6);
  EXPECT_NEAR(p.Points[2].Y, 1.9 / std::tan(kPi / 6), 1e-4);
  EXPECT_NEAR(p.Points[3].Y, 1000, 1e-9);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(p.Points[7 - i].X, -p.Points[i].X);
    EXPECT_DOUBLE_EQ(p.Points[7 - i].Y, p.Points[i].Y);
  }
  EXPECT_NEAR(p.H, 10.0, 1e-9);  // 5 R, the flank ends below it
}

TEST(ToolPictureProfile, ShapesOfCylinderBallAndEmptyTool) {
  // A cylinder is drawn with its cutting radius, straight up.
  const TToolProfile cyl = ToolPictureProfile(MakeTool({.tip = 1.5f, .shaft = 3, .depth = 3}));
  EXPECT_NEAR(cyl.R, 1.5, 1e-6);
  for (const TProfilePoint& q : cyl.Points) EXPECT_NEAR(std::fabs(q.X), q.Y == 0 && q.X == 0 ? 0 : 1.5, 1e-6);
  // A ball nose of radius 2 on a shaft of 2: the arc runs a quarter circle.
  const TToolProfile ball = ToolPictureProfile(MakeTool({.ball = 2, .shaft = 2}));
  for (const TProfilePoint& q : ball.Points) {
    if (q.Y > 2 || q.X < 0) continue;
    EXPECT_NEAR(std::hypot(q.X, q.Y - 2), 2.0, 1e-6);
  }
  EXPECT_GT(ball.Points.size(), 20u);
  // A tip wider than the shaft is limited to it; no shaft, no picture.
  EXPECT_NEAR(ToolPictureProfile(MakeTool({.tip = 5, .flank = 10, .shaft = 2})).Points[1].X, 2.0,
              1e-6);
  EXPECT_TRUE(ToolPictureProfile(MakeTool({.tip = 1, .shaft = 0})).Empty);
}

TEST(ToolPictureNames, KindAndMarkerPictures) {
  const struct {
    uint8_t kind;
    const char* name;
  } cases[] = {{0, "leer"},         {10, "Stempel"},  {23, "Projektionen"}, {22, "PSchraege"},
               {33, "PStuetzpkt"},  {70, "Bohrung"},  {80, "IMPORT"},       {85, "leer"},
               {27, "leer"}};
  for (const auto& c : cases) {
    std::string name;
    MachiningKindPictureName(c.kind, name);
    EXPECT_EQ(name, c.name) << int(c.kind);
  }
  std::string m;
  DepthMarkerPicture(1, m);
  EXPECT_EQ(m, "SpanTiefen");
  DepthMarkerPicture(2, m);
  EXPECT_EQ(m, "leer");
}

class ToolPictureDrawing : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    BuildBasePalette();
  }
  platform::Pixel At(int x, int y) { return platform::Framebuffer().At(x, y); }
  platform::Pixel ColourPixel(int16_t colour) {
    SetFillStyle(1, colour);
    DrawFilledRect(700, 500, 710, 510);
    return At(705, 505);
  }
};

TEST_F(ToolPictureDrawing, NoShaftLeavesTheEmptyField) {
  const platform::Pixel white = ColourPixel(15);
  DrawToolPicture(100, 100, 250, 2, MakeTool({.name = "Empty", .tip = 1, .shaft = 0, .depth = 2}),
                  330);
  for (int y = 104; y <= 326; ++y) {
    for (int x = 104; x <= 246; ++x) ASSERT_EQ(At(x, y), white) << x << "," << y;
  }
}

// A damaged record (from a table loaded before such files were refused, or
// a header) is drawn as the empty field: no value of the picture is
// computed or rounded from a number that is none.
TEST_F(ToolPictureDrawing, DamagedValuesLeaveTheEmptyField) {
  const platform::Pixel white = ColourPixel(15);
  const TToolRec good = MakeTool({.name = "V", .tip = 0.1f, .flank = 30, .ball = 0.5f, .shaft = 3, .depth = 2});
  for (float bad : {NAN, INFINITY, -INFINITY, 1.0e30f}) {
    for (int field = 0; field < 5; ++field) {
      SCOPED_TRACE(::testing::Message() << "value " << bad << ", field " << field);
      TToolRec t = good;
      if (field == 0) t.PlungeDepth = bad;
      if (field == 1) t.TipRadius = bad;
      if (field == 2) t.FlankAngle = bad;
      if (field == 3) t.BallRadius = bad;
      if (field == 4) t.ShaftRadius = bad;
      const TToolProfile p = ToolPictureProfile(t);
      EXPECT_TRUE(p.Empty);
      EXPECT_TRUE(std::isfinite(p.Effective));
      DrawToolPicture(100, 100, 250, 2, t, 330);
      for (int y = 104; y <= 326; ++y)
        for (int x = 104; x <= 246; ++x) ASSERT_EQ(At(x, y), white) << x << "," << y;
    }
  }
  // The same tool undamaged fills the field.
  DrawToolPicture(100, 100, 250, 2, good, 330);
  EXPECT_NE(At(175, 300), white);
}

TEST_F(ToolPictureDrawing, CylinderStandsInTheCutWorkPieceWithPassLines) {
  const platform::Pixel tool = ColourPixel(11), stock = ColourPixel(7), pass = ColourPixel(9),
                        white = ColourPixel(15);
  TToolRec t = MakeTool({.name = "Cyl", .tip = 1.5f, .shaft = 3, .depth = 3});
  t.PassDepth = 1;
  DrawToolPicture(100, 100, 250, 2, t, 330);
  // mid 175, bottom 320; k = min(65 / 1.5, 210 / 7.5) = 28: depth 3 is 84 pixels.
  const int k = 28, mid = 175, bottom = 320;
  EXPECT_EQ(At(mid + 20, bottom - 40), tool);          // inside the cutter
  EXPECT_EQ(At(mid + 60, bottom - 3 * k + 4), stock);  // the work piece beside it
  EXPECT_EQ(At(mid + 60, bottom - 3 * k - 6), white);  // air above the surface
  EXPECT_EQ(At(mid + 60, bottom - 1 * k), pass);       // pass line at depth 2 ...
  EXPECT_EQ(At(mid + 60, bottom - 2 * k), pass);       // ... and at depth 1
  EXPECT_NE(At(mid + 60, bottom - 2 * k - 5), pass);
}

TEST_F(ToolPictureDrawing, FieldDialogsDrawTheTableToolThroughTheirHook) {
  InstallToolDialogHooks();
  ASSERT_TRUE(ToolTableEditorHook);
  SetToolRec(MakeTool({.name = "Cyl", .tip = 1.5f, .shaft = 3, .depth = 3}), 3);
  const platform::Pixel tool = ColourPixel(11);
  ToolPictureHook(3, 100, 100, 250, 330);
  EXPECT_EQ(At(175 + 20, 320 - 40), tool);
  ToolPictureHook(4, 100, 100, 250, 330);  // a default tool: a ball-less cylinder of radius 0
  EXPECT_NE(At(175 + 20, 320 - 40), tool);
  ToolPictureHook = nullptr;
  ToolTableEditorHook = nullptr;
}

// The tool names are texts: a missing text file is logged in a folder of its own.
class ToolTypeChooser : public testing::TempProgramFolder {};

TEST_F(ToolTypeChooser, TypicalToolsFollowTheTable) {
  TToolRec t;
  TypicalTool(3, t);
  EXPECT_FLOAT_EQ(t.FlankAngle, 59.0f);
  EXPECT_FLOAT_EQ(t.ShaftRadius, 1.5f);
  EXPECT_FLOAT_EQ(t.PassDepth, 3.0f);
  EXPECT_FLOAT_EQ(t.SpindleSpeed, 40000.0f);
  EXPECT_EQ(t.Station, 1);
  TypicalTool(19, t);
  EXPECT_FLOAT_EQ(t.BallRadius, 3.0f);
  EXPECT_FLOAT_EQ(t.ShaftRadius, 3.0f);
  EXPECT_FLOAT_EQ(t.PassDepth, 0.0f);
  EXPECT_FLOAT_EQ(t.PlungeFeed, 0.8f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
