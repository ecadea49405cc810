/*
 * Checks the property records of the surface textures in both directions. Writers take the
 * selection from VekAR1.TMP and put one keyword line for its object into the property store;
 * readers look the object up by number and fill a struct from that line. A reader that finds no
 * record of its own kind returns false but still leaves defaults in the struct, so several tests
 * preset fields to see them overwritten.
 */
#include "machining/texture_properties.h"

#include <gtest/gtest.h>

#include "machining/property_store.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class TexturePropertiesTest : public testing::TempProgramFolder {
 protected:
  // Gives the writers one closed contour to work on; their record then appears in the store as
  // object 1.
  void Selection() {
    testing::PutRecords("VekAR1.TMP",
                        {testing::Move(0, 0), testing::Draw(1, 0), testing::Draw(0, 0)});
  }
};

TEST_F(TexturePropertiesTest, LatticeWithoutProfileStoresLeer) {
  Selection();
  TLatticeProps p;
  p.Profile.clear();
  WriteLatticeProperties("VekAR1.TMP", p);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nGITTER \"leer\" 5 0 2 2 0 2 0 4\r\n");
  TLatticeProps back;
  back.Profile = "x";
  ASSERT_TRUE(ReadLatticeProperties(1, back));
  EXPECT_EQ(back.Profile, "leer");
  EXPECT_EQ(back.LowerLimit, 2);
}

TEST_F(TexturePropertiesTest, ShortChainLineGivesScanningDefaults) {
  // The seven values end with LowerLimit, so Mode and ChainType are absent from the line and read
  // as 0.
  WriteFile(kPropertyStoreName, "#000003\r\nRKETTE 3 2 0.5 0.5 2 1 -1\r\n");
  TChainProps c;
  ASSERT_TRUE(ReadChainProperties(3, c));
  EXPECT_EQ(c.LowerLimit, -1);
  EXPECT_EQ(c.Mode, 0);
  EXPECT_EQ(c.ChainType, 0);
  // Missing record: the table's defaults.
  EXPECT_FALSE(ReadChainProperties(4, c));
  // The same two fields now get 1 and 3: a missing record and a short line have different
  // defaults.
  EXPECT_EQ(c.Mode, 1);
  EXPECT_EQ(c.ChainType, 3);
}

TEST_F(TexturePropertiesTest, SkipFlagAndPatternFillRoundTrip) {
  TPatternFillProps f;
  f.Source = -1;
  // Makes 132, which must come back whole; a reader using a signed byte would return -124.
  f.Mode = 4 | 128;
  f.Value17 = -12;
  WriteFile(kPropertyStoreName, "#000002\r\nMUSTFL " + PatternFillValues(f) + "\r\n");
  TPatternFillProps back;
  back.File = "old";
  ASSERT_TRUE(ReadPatternFillProperties(2, back));
  EXPECT_EQ(back.Source, -1);
  EXPECT_EQ(back.File, "");
  EXPECT_EQ(back.Mode, 132);
  EXPECT_EQ(back.Value17, -12);
  EXPECT_EQ(back.LowerLimit, 0);
  EXPECT_EQ(back.SpacingY, 10);
}

TEST_F(TexturePropertiesTest, LettersPointsAndDefaults) {
  TSpiralRingProps s;
  s.Centre.X = 4.5f;
  s.Figure = 'K';
  EXPECT_EQ(SpiralRingValues(s), "\"\" 4.5 0 10 0 1 0 2 0.1 4 K 0 1");
  WriteFile(kPropertyStoreName, "#000001\r\nRSCHNE " + SpiralRingValues(s) + "\r\n" +
                                    "#000002\r\nMUSTLI 1 \"f.rel\" 10 1 1 1 1 2 1 J -3 1\r\n" +
                                    "#000003\r\nHAMMER 1 0 0 10 10 1 1 0 9 9 4 4 1\r\n");
  TSpiralRingProps sb;
  ASSERT_TRUE(ReadSpiralRingProperties(1, sb));
  EXPECT_EQ(sb.Figure, 'K');
  EXPECT_EQ(float(sb.Centre.X), 4.5f);
  EXPECT_EQ(sb.Centre.Op, kOpDraw);
  EXPECT_EQ(sb.Mode, 1);
  TPatternLineProps l;
  ASSERT_TRUE(ReadPatternLineProperties(2, l));
  EXPECT_EQ(l.File, "f.rel");
  EXPECT_EQ(l.Value10, 'J');
  EXPECT_EQ(l.SizeSequence, 2);
  EXPECT_EQ(l.LowerLimit, -3);
  THammerProps h;
  ASSERT_TRUE(ReadHammerProperties(3, h));
  EXPECT_EQ(h.Shape, 4);
  EXPECT_EQ(h.ContourOption, 1);
  TWeaveProps w;
  w.Profile = "x";
  // Object 1 has an RSCHNE line, so the weave reader refuses it and replaces the preset profile
  // with its default.
  EXPECT_FALSE(ReadWeaveProperties(1, w));  // another kind's record
  EXPECT_EQ(w.Profile, "");
  EXPECT_FLOAT_EQ(w.Value7, 1.7f);
  TSandProps sand;
  EXPECT_FALSE(ReadSandProperties(9, sand));
  EXPECT_FLOAT_EQ(sand.ScatterHeight, 0.2f);
}

TEST_F(TexturePropertiesTest, AnEmptyTextDoesNotHideTheTextAfterIt) {
  TPatternLineProps l;
  // The empty name must still count as one value. If the reader passed over it, the later values
  // would move up one place and J would no longer be found as the tenth.
  l.File = "";
  l.Value10 = 'J';
  l.Mode = 5;
  WriteFile(kPropertyStoreName, "#000001\r\nMUSTLI " + PatternLineValues(l) + "\r\n");
  TPatternLineProps back;
  ASSERT_TRUE(ReadPatternLineProperties(1, back));
  EXPECT_EQ(back.File, "");
  EXPECT_EQ(back.Value10, 'J');
  EXPECT_EQ(back.Mode, 5);
}

TEST_F(TexturePropertiesTest, WritersUseTheirKeywords) {
  Selection();
  WriteBrickProperties("VekAR1.TMP", {});
  EXPECT_EQ(ReliefObjectKind(1), kKindBrick);
  WriteShapePointProperties("VekAR1.TMP", {});  // same object, record replaced
  EXPECT_EQ(ReliefObjectKind(1), kKindShapePoint);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nORNPKT 2 1 4 \"\" 0\r\n");
  TShapePointProps sp;
  // Preset to differ from the stored 2, so the check below shows that the record was really read.
  sp.Size = 7;
  ASSERT_TRUE(ReadShapePointProperties(1, sp));
  EXPECT_EQ(sp.Size, 2);
  EXPECT_EQ(sp.Mode, 4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
