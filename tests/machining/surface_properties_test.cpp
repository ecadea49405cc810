/*
 * Checks how relief properties travel to and from text records in the property store, where a line
 * with # and the object number is followed by a keyword and its values. The tests write such
 * records by hand or from a Values function, read them back by object number and compare the
 * fields. Much of this concerns what a reader supplies when a value is absent, out of range or
 * stored under another keyword.
 */
#include "machining/surface_properties.h"

#include <gtest/gtest.h>

#include "machining/property_store.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using SurfacePropertiesTest = testing::TempProgramFolder;

TEST_F(SurfacePropertiesTest, StepProfileKeepsItsOwnDefaultsOnAShortLine) {
  WriteFile(kPropertyStoreName, "#000001\r\nRSSKAL 2.5\r\n#000002\r\nRSSKAL 1 300 1 1 1 1 3\r\n");
  TStepProfileProps p;
  ASSERT_TRUE(ReadStepProfileProperties(1, p));
  EXPECT_EQ(p.Level, 2.5f);
  // The line of object 1 ends after Level, so this field and those below show the defaults a short
  // line gets.
  EXPECT_EQ(p.Shape, 5);
  EXPECT_FLOAT_EQ(p.Value3, 0.5f);
  EXPECT_EQ(p.Value4, 0);
  EXPECT_EQ(p.Mode, 0);
  EXPECT_EQ(p.Value6, 0);
  EXPECT_EQ(p.Direction, 1);
  ASSERT_TRUE(ReadStepProfileProperties(2, p));
  EXPECT_EQ(p.Shape, 5);  // out of range: the default
  EXPECT_EQ(p.Direction, 3);
}

TEST_F(SurfacePropertiesTest, DirectionalSurfaceStoresAStarForNoScaling) {
  TDirectionalSurfaceProps d;
  d.Profile = "p";
  EXPECT_EQ(DirectionalSurfaceValues(d), "0 0 \"p\" \"*\" 4 0 0");
  WriteFile(kPropertyStoreName, "#000001\r\nSURFAR " + DirectionalSurfaceValues(d) + "\r\n");
  TDirectionalSurfaceProps back;
  // Preset, so that the empty text below proves the reader turns the star back into nothing
  // instead of skipping the field.
  back.ScalingProfile = "x";
  ASSERT_TRUE(ReadDirectionalSurfaceProperties(1, back));
  EXPECT_EQ(back.ScalingProfile, "");
  EXPECT_EQ(back.Profile, "p");
  EXPECT_EQ(back.Mode, 4);
}

TEST_F(SurfacePropertiesTest, LayerInsertDefaultFollowsTheCurrentLayer) {
  TLayerInsertProps p;
  // Nothing is stored yet, so the read fails but still fills p: layer 3 gives 2, and layer 0 gives
  // 1 rather than -1.
  EXPECT_FALSE(ReadLayerInsertProperties(1, 3, p));
  EXPECT_EQ(p.Layer, 2);
  EXPECT_FALSE(ReadLayerInsertProperties(1, 0, p));
  EXPECT_EQ(p.Layer, 1);
  // The hex escape stops at G, which is no hex digit, so the keyword holds the single byte 0xDC.
  WriteFile(kPropertyStoreName, "#000001\r\nEINF\xDCG 7 5\r\n");
  ASSERT_TRUE(ReadLayerInsertProperties(1, 3, p));
  EXPECT_EQ(p.Layer, 7);
  EXPECT_EQ(p.Mode, 5);
}

TEST_F(SurfacePropertiesTest, FillAlwaysStoresOr) {
  WriteFile(kPropertyStoreName, "#000001\r\nSTREKA \"p\" 1 5 0 0\r\n");
  testing::PutRecords("VekAR1.TMP", {testing::Move(0, 0, -1001), testing::Draw(1, 0),
                                     testing::Draw(0, 0)});
  TFillProps f;
  ASSERT_TRUE(ReadFillProperties(1, f));
  EXPECT_EQ(f.Mode, 5);
  f.Filled = 1;
  // Mode was read as 5, yet the rewritten record has 1 in that place; its last value is the new
  // Filled flag.
  WriteFillProperties("VekAR1.TMP", f);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nSTREKA \"p\" 1 1 0 1\r\n");
}

TEST_F(SurfacePropertiesTest, BytesOutOfRangeAndOtherKinds) {
  WriteFile(kPropertyStoreName,
            "#000001\r\nFLAE3D 0.2 -1 0 300 -25 35.5 2 300\r\n"
            "#000002\r\nPOLYLA 0 4 2 0 3 2\r\n"
            "#000003\r\nSCULPT 1 \"r.rel\" 1 2 5 3 1.5 0 -45 0 4 0.5 -0.5 -2 132\r\n");
  TEffect3DProps e;
  ASSERT_TRUE(ReadEffect3DProperties(1, e));
  // Depth, turn and tilt are reals; form and position bytes (outside 0..255: 0).
  EXPECT_EQ(e.Depth, 300);
  EXPECT_EQ(e.Turn, -25);
  EXPECT_EQ(e.Tilt, 35.5f);
  EXPECT_EQ(e.Form, 2);
  EXPECT_EQ(e.Position, 0);
  TPolylineBlendProps b;
  ASSERT_TRUE(ReadPolylineBlendProperties(2, b));
  EXPECT_EQ(b.Smoothing, 1);
  EXPECT_EQ(b.Value6, 2);
  TSculptProps s;
  ASSERT_TRUE(ReadSculptProperties(3, s));
  EXPECT_EQ(s.File, "r.rel");
  EXPECT_EQ(s.Angle, -45);
  EXPECT_EQ(s.Mode, 132);
  EXPECT_EQ(s.LowerLimit, -2);
  TBallSurfaceProps ball;
  // Object 3 holds a SCULPT record: the ball reader returns false and also replaces this 3 with
  // its default 0.
  ball.RadiusX = 3;
  EXPECT_FALSE(ReadBallSurfaceProperties(3, ball));
  EXPECT_EQ(ball.RadiusX, 0);
  EXPECT_EQ(ball.Shape, 2);
  EXPECT_EQ(Line3DValues({}), "\"leer\" 1 1 1 4");
  TGuideCurveSurfaceProps g;
  g.ZProfile = "z";
  WriteFile(kPropertyStoreName, "#000004\r\nLEITKU " + GuideCurveSurfaceValues(g) + "\r\n");
  TGuideCurveSurfaceProps gb;
  ASSERT_TRUE(ReadGuideCurveSurfaceProperties(4, gb));
  EXPECT_EQ(gb.ZProfile, "z");
  EXPECT_EQ(gb.VariableHeight, 1);
  EXPECT_EQ(ReliefObjectKind(4), kKindGuideCurveSurface);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
