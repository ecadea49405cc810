/*
 * Checks how typed property structures are read from and written to the lines of the property
 * store. Each reader looks up a record by number, accepts it only if it has the reader's own kind,
 * and fills the structure value by value; false means no such record, and the structure then holds
 * defaults except for a few values kept from the caller. Bad or absent values fall back one by one
 * and do not make the read fail. The last test goes the other way, from structure to line and
 * back.
 */
#include "machining/relief_properties.h"

#include <gtest/gtest.h>

#include <cmath>

#include "machining/property_store.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefPropertiesTest : public testing::TempProgramFolder {
 protected:
  void Store(const std::string& lines) { WriteFile(kPropertyStoreName, lines); }
};

TEST_F(ReliefPropertiesTest, InclinedPlaneThreeAndFourPoints) {
  Store("#000001\r\nSCHR\xC4G 1 2 3 4 5 6 7 8 9 7 r\r\n#000002\r\nSCHR\xC4G 1 2 3 4 5 6 7 8 9 4 a 1 1 2\r\n");
  TInclinedPlaneProps p;
  p.Coordinates = 'x';
  ASSERT_TRUE(ReadInclinedPlaneProperties(1, p));
  // Mode 7 takes the plane from three points, mode 4 from four. The fourth point stands at the end
  // of the line, behind the mode and the letter.
  EXPECT_TRUE(p.ThreePoint());
  EXPECT_EQ(p.Coordinates, 'r');
  EXPECT_EQ(p.Mode, 7);
  EXPECT_EQ(float(p.P3.Z), 9);
  EXPECT_EQ(p.P1.Op, kOpDraw);
  ASSERT_TRUE(ReadInclinedPlaneProperties(2, p));
  EXPECT_FALSE(p.ThreePoint());
  EXPECT_EQ(float(p.P4.Z), 2);
  // Missing: every point 0 with op 0, the caller's letter kept.
  p.Coordinates = 'r';
  EXPECT_FALSE(ReadInclinedPlaneProperties(3, p));
  // The structure still held record 2, so op 0 shows that the points are reset; a point that was
  // read has kOpDraw.
  EXPECT_EQ(p.P1.Op, 0);
  EXPECT_EQ(p.Mode, 4);
  EXPECT_EQ(p.Coordinates, 'r');
}

TEST_F(ReliefPropertiesTest, MirrorSurfaceFactorsAreBounded) {
  struct Case { const char* factor; float read; };
  // Factors are held between 0.01 and 100: 500 reads 100 and 0.001 reads 0.01. A stored 0 is not
  // raised to the lower bound but reads 1, which leaves the size unchanged.
  const Case cases[] = {{"0", 1}, {"500", 100}, {"0.001", 0.01f}, {"2.5", 2.5f}};
  for (const Case& c : cases) {
    Store(std::string("#000001\r\nSPIEGF \"#Rad003.000\" 4 2 -1.5 0 18 ") + c.factor + " " + c.factor +
          " 1\r\n");
    TMirrorSurfaceProps p;
    ASSERT_TRUE(ReadMirrorSurfaceProperties(1, p));
    EXPECT_FLOAT_EQ(p.ZFactor, c.read) << c.factor;
    EXPECT_FLOAT_EQ(p.XFactor, c.read) << c.factor;
    EXPECT_EQ(p.Profile, "#Rad003.000");
    EXPECT_EQ(p.Method, 18);
    EXPECT_EQ(p.ContourOption, 1);
  }
}

TEST_F(ReliefPropertiesTest, OutOfRangeBytesAndShortLines) {
  Store("#000001\r\nRANDFL \"p\" 2 300 255 1\r\n"
        "#000002\r\nSTRECK \"p\" 1 4 -2\r\n"
        "#000003\r\nRELIEF \"a.rel\" 1 2 3 1 1 1 90 4 9\r\n"
        "#000004\r\nLINIEA 4 0 0 1 1 2 1 0\r\n");
  TEdgeSurfaceProps e;
  ASSERT_TRUE(ReadEdgeSurfaceProperties(1, e));
  // Both fields read 4, a number that does not occur in the stored line, so it is the default.
  EXPECT_EQ(e.ProfileUse, 4);
  EXPECT_EQ(e.Mode, 4);
  TLineProfileProps l;
  // The line ends before this value. Presetting 2 shows that an absent value becomes 0 and does
  // not keep what the caller had.
  l.Value5 = 2;
  ASSERT_TRUE(ReadLineProfileProperties(2, l));
  EXPECT_EQ(l.Value5, 0);
  EXPECT_FLOAT_EQ(l.LowerLimit, -2);
  TReliefInsertProps r;
  ASSERT_TRUE(ReadReliefInsertProperties(3, r));
  EXPECT_EQ(r.Mirror, 0);
  // The angle is stored in degrees, here 90, and converted only by this function.
  EXPECT_NEAR(ReliefInsertAngleRadians(r), M_PI / 2, 1e-6);
  TLineBlendProps b;
  ASSERT_TRUE(ReadLineBlendProperties(4, b));
  EXPECT_EQ(b.Smoothing, 1);  // a stored 0 reads 1
}

TEST_F(ReliefPropertiesTest, MissingRecordsGiveDefaultsAndKeepCallersValues) {
  Store("#000001\r\nTASCHE 1\r\n");
  TLineGradientProps g;
  g.Profile0 = "x";
  // Record 1 exists but is of another kind, which counts the same as a missing record.
  EXPECT_FALSE(ReadLineGradientProperties(1, g));
  EXPECT_EQ(g.Profile0, "");
  EXPECT_EQ(g.Mode, 4);
  TReliefInsertProps r;
  r.X = 7;
  r.Angle = 3;
  EXPECT_FALSE(ReadReliefInsertProperties(2, r));
  EXPECT_EQ(r.X, 7);  // caller's
  // Position is kept from the caller, but the angle goes back to 0 and the factor to 1.
  EXPECT_EQ(r.Angle, 0);
  EXPECT_EQ(r.FactorZ, 1);
  TVaultSurfaceProps v;
  v.Height = 9;
  EXPECT_FALSE(ReadVaultSurfaceProperties(1, v));
  EXPECT_FLOAT_EQ(v.Value2, 0.1f);
  EXPECT_EQ(v.Height, 1);
  TApexCurveSurfaceProps a;
  EXPECT_FALSE(ReadApexCurveSurfaceProperties(1, a));
  EXPECT_EQ(a.Smoothing, 1);
  EXPECT_EQ(a.Value6, 2);
}

TEST_F(ReliefPropertiesTest, EllipseDomeNeedsTheFirstValueBelowTheOthers) {
  EXPECT_FALSE(EllipseDomeAcceptable({5, 3, 8, 4}));
  EXPECT_TRUE(EllipseDomeAcceptable({-2, 3, 8, 4}));
  // Equal is not enough: 3 against 3 is refused, while -2 lies below 3, 8 and 4.
  EXPECT_FALSE(EllipseDomeAcceptable({3, 3, 8, 4}));
}

TEST_F(ReliefPropertiesTest, WritersTagAndReadBack) {
  testing::PutRecords("VekAR1.TMP", {testing::Move(0, 0), testing::Draw(1, 0), testing::Draw(0, 0),
                                     testing::Move(5, 5), testing::Draw(6, 5), testing::Draw(5, 5)});
  WriteFile(kObjectReliefWorkName, "r");
  TVaultSurfaceProps v;
  v.Height = 2.5f;
  v.Value2 = 0;
  v.Shape = 5;
  WriteVaultSurfaceProperties("VekAR1.TMP", v);
  // Two closed contours give two records with the same line, while the work raster is stored for
  // object 1.
  EXPECT_EQ(ReadFile(kPropertyStoreName),
            "#000001\r\nSURFA2 2.5 0 0 0 1 1 0 5 0 4\r\n#000002\r\nSURFA2 2.5 0 0 0 1 1 0 5 0 4\r\n");
  EXPECT_EQ(ReadFile("RO000001.TMR"), "r");
  EXPECT_EQ(ReliefObjectKind(2), kKindVaultSurface);
  TVaultSurfaceProps back;
  ASSERT_TRUE(ReadVaultSurfaceProperties(2, back));
  EXPECT_EQ(back.Shape, 5);
  EXPECT_EQ(back.Height, 2.5f);

  TInclinedPlaneProps p;
  p.P1.X = 1.25f;
  p.Coordinates = 'r';
  // The order is three points, mode, letter, then the fourth point, which is written even when it
  // is all 0.
  EXPECT_EQ(InclinedPlaneValues(p), "1.25 0 0 0 0 0 0 0 0 4 r 0 0 0");
  TApexCurveSurfaceProps a;
  a.File = ".pli";
  EXPECT_EQ(ApexCurveSurfaceValues(a), "1 0 0 0 2 2 4 \".pli\" 1");
  // Round trips keep every value, texts with blanks included.
  TContourCylinderProps c{"my profile", -1.5f, 1, 2, 3, 4, 255};
  WriteFile(kPropertyStoreName, "#000009\r\nKOZYLI " + ContourCylinderValues(c) + "\r\n");
  TContourCylinderProps cb;
  ASSERT_TRUE(ReadContourCylinderProperties(9, cb));
  EXPECT_EQ(cb.Profile, "my profile");
  EXPECT_EQ(cb.Mode, 255);
  EXPECT_EQ(cb.EndY, 4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
