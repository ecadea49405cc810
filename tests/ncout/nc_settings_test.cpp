/*
 * Checks the output settings record and the writer state derived from it. The settings tests fill
 * the section with defaults, read it into a record with ReadNcSetup and, for the round trip, look
 * at the bytes WriteNcSetup puts into the shared settings image. The state tests change settings
 * through a function given to MakeNcState and compare what the new state holds, because several
 * settings are altered on the way in, depending on the dialect.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/settings_file.h"
#include "ncout/nc_settings.h"
#include "ncout/nc_test_state.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeNcState;

TEST(NcSettings, FreshSectionHoldsTheDefaults) {
  // Written first so that the expected values do not depend on what an earlier test left in the
  // shared image.
  WriteDefaultSection(kNcSettingsSection);
  TExternalSetupRec s;
  ReadNcSetup(s);
  EXPECT_EQ(+s.ClearanceZ, 10.0f);
  EXPECT_EQ(+s.BlockNumbering, 4);
  EXPECT_EQ(+s.CoolantOn, 1);
  EXPECT_EQ(+s.CurrentDialect, 0);
  EXPECT_EQ(+s.ReplacementToolStep, 10);
  EXPECT_EQ(+s.RotaryScale, 1.0f);
  EXPECT_EQ(+s.CoolantCode, 1);
  EXPECT_EQ(+s.ArcFormat, 2);
  EXPECT_EQ(+s.ProgramNumber, 1);
  EXPECT_EQ(StoredShortString(s.StartLine), "G90 G40 G17");
  EXPECT_EQ(StoredShortString(s.EndLine), "%");
  EXPECT_EQ(StoredShortString(s.Dialect0Extension), "TXT");
  for (int d = 0; d < kDialectCount; ++d) {
    const std::string name = DialectName(s, d);
    // Names are padded with blanks to 21 characters and are not empty; the numbers 120 and 121
    // below lie past the table and give an empty string instead.
    EXPECT_EQ(name.size(), 21u) << d;
    EXPECT_NE(name[0], ' ') << d;
  }
  EXPECT_EQ(DialectName(s, 0), "DIN / ISO            ");
  EXPECT_EQ(DialectName(s, 120), "");
  EXPECT_EQ(DialectName(s, 121), "");
  EXPECT_EQ(+s.DialectParams[0].ToolChangeCode, 3);
  EXPECT_EQ(+s.DialectParams[22].ToolChangeCode, 1);
  EXPECT_EQ(+s.DialectParams[5].ToolChangeCode, 2);
  EXPECT_EQ(+s.DialectParams[8].RotaryAxisLetter, 3);
  EXPECT_EQ(+s.DialectParams[39].RotaryLocked, 1);
  EXPECT_EQ(+s.DialectParams[37].ToolVariableOption, 2);
  EXPECT_EQ(+s.DialectParams[0].DirectionSignA, 1.0f);
}

// Pins the byte layout of the stored record: the option must land in byte 22 of entry 57, and the
// float at offset 8091. A field inserted before either one would shift it and fail here, even if
// reading and writing still agreed with each other.
TEST(NcSettings, RecordRoundTripsThroughTheImageUnchanged) {
  WriteDefaultSection(kNcSettingsSection);
  TExternalSetupRec s;
  ReadNcSetup(s);
  s.DialectParams[57].CoolantOptionB = 1;
  s.Dialect7Value = 0.3f;
  WriteNcSetup(s);
  const uint8_t* image = SettingsBlock.bytes + GetSectionOffset(kNcSettingsSection);
  EXPECT_EQ(image[kDialectParamOffset + 57 * kDialectParamSize + 22], 1);
  float v;
  // Copied as bytes because the offset need not be aligned for a float.
  std::memcpy(&v, image + 8091, 4);
  EXPECT_EQ(v, 0.3f);
}

// A stored 0 means axis 2, just as a stored 2 would, and 1 stays 1. The state must apply the same
// rule, so its NcWrapAxis is 2 as well.
TEST(NcSettings, WrappedAxisZeroReadsAsY) {
  TDialectParamRec p{};
  EXPECT_EQ(WrappedAxisOf(p), 2);
  p.RotaryWrappedAxis = 1;
  EXPECT_EQ(WrappedAxisOf(p), 1);
  auto nc = MakeNcState(0, [](TExternalSetupRec& s) { s.DialectParams[0].RotaryWrappedAxis = 0; });
  EXPECT_EQ(nc->NcWrapAxis, 2);
}

// The factor is degrees per millimetre of circumference, 360 / (pi x diameter), written as 2 x
// 57.29578 / diameter: 100 mm gives about 1.1459. A negative diameter is stored as its absolute
// value. In dialect 102 the two minus signs cancel, giving about 2.2918 for -50; dialect 103 keeps
// the factor 1. Dialect 74 sets the second mode flag without the first.
TEST(NcWriterState, RotaryAxisByDiameterAndDialect) {
  struct Case {
    int32_t dialect;
    float diameter;
    bool mode, mode2;
    float degPerMm;
    float storedDiameter;
  } cases[] = {
      {0, 0.0005f, false, false, 1.0f, 0.0005f},   // too small: no rotary axis
      {0, 100.0f, true, true, float(2 * 57.29577951308232 / 100), 100.0f},
      {74, 100.0f, false, true, float(2 * 57.29577951308232 / 100), 100.0f},
      {102, -50.0f, false, false, float(-2 * 57.29577951308232 / -50), 50.0f},
      {103, -50.0f, false, false, 1.0f, 50.0f},
  };
  for (const Case& c : cases) {
    auto nc = MakeNcState(c.dialect, [&](TExternalSetupRec& s) { s.RotaryDiameter = c.diameter; });
    EXPECT_EQ(nc->NcCylinderMode, c.mode) << c.dialect;
    EXPECT_EQ(nc->NcCylinderMode2, c.mode2) << c.dialect;
    EXPECT_FLOAT_EQ(nc->NcDegPerMm, c.degPerMm) << c.dialect;
    EXPECT_EQ(+nc->NcSetup.RotaryDiameter, c.storedDiameter) << c.dialect;
  }
  // The isel formats scale the factor.
  auto isel = MakeNcState(9, [](TExternalSetupRec& s) {
    s.RotaryDiameter = 100;
    s.RotaryScale = 2;
  });
  // The scale of 2 doubles the factor, from about 1.1459 to 2.2918.
  EXPECT_FLOAT_EQ(isel->NcDegPerMm, float(4 * 57.29577951308232 / 100));
}

TEST(NcWriterState, StartValues) {
  auto nc = MakeNcState(0);
  EXPECT_EQ(nc->NcBlockNumber, 1);
  EXPECT_EQ(nc->NcBlockNumberMax, 99999);
  EXPECT_TRUE(nc->NcNumberNextBlock);
  EXPECT_FALSE(nc->NcNumberNextBlock2);
  // This is -9999.999 as a float: values of this size step by 1/1024, so it is 10000 - 1/1024 with
  // a minus sign.
  EXPECT_EQ(+nc->NcLastPos.X, -9999.9990234375f);
  EXPECT_EQ(+nc->NcPendingMove.Y, -9999.9990234375f);
  EXPECT_EQ(nc->NcSpindleOut, 1000.0f);
  EXPECT_EQ(nc->NcBlockSpindle, 1000.0f);
  EXPECT_EQ(nc->NcToolCallNumber, 0);
  EXPECT_EQ(nc->NcLastFeedOut, 0.0f);
  EXPECT_TRUE(nc->NcToolCallWritten);
  EXPECT_TRUE(nc->NcG27Pending);
  EXPECT_EQ(nc->NcCoolantState, 0);
  EXPECT_EQ(nc->NcToolLifeLimit, 1.0e9);
  // Dialect 22 counts its blocks from 0 instead of 1, and the highest block number differs by
  // dialect too.
  EXPECT_EQ(MakeNcState(22)->NcBlockNumber, 0);
  EXPECT_EQ(MakeNcState(1)->NcBlockNumberMax, 65535);
  EXPECT_EQ(MakeNcState(67)->NcBlockNumberMax, 8999);
  EXPECT_EQ(MakeNcState(83)->NcBlockNumberMax, 999999999);
  EXPECT_EQ(MakeNcState(5, [](TExternalSetupRec& s) { s.Dialect5Value = 1.5f; })->NcKuhlmannZOffset,
            1.5f);
}

// Dialects 11, 12 and 14 turn numbering 0 into 1, while dialect 0 leaves it at 0. Dialect 11 keeps
// a 4 that is already set, and dialect 44 switches numbering off.
TEST(NcWriterState, BlockNumberingChangedForTheRunOnly) {
  auto none = [](TExternalSetupRec& s) { s.BlockNumbering = 0; };
  EXPECT_EQ(+MakeNcState(11, none)->NcSetup.BlockNumbering, 1);
  EXPECT_EQ(+MakeNcState(12, none)->NcSetup.BlockNumbering, 1);
  EXPECT_EQ(+MakeNcState(14, none)->NcSetup.BlockNumbering, 1);
  EXPECT_EQ(+MakeNcState(0, none)->NcSetup.BlockNumbering, 0);
  EXPECT_EQ(+MakeNcState(11)->NcSetup.BlockNumbering, 4);
  EXPECT_EQ(+MakeNcState(44)->NcSetup.BlockNumbering, 0);
  TExternalSetupRec stored;
  // Read back from the settings after the states were made: a 4 shows that the changed values
  // stayed in the states' own copies.
  ReadNcSetup(stored);
  EXPECT_EQ(+stored.BlockNumbering, 4);
}

// With a cylinder the word 17 becomes 33, and without one 33 becomes 17, so the mode follows the
// diameter even if the setting disagrees. Another word, such as 2, passes unchanged.
TEST(NcWriterState, LatheTurretFollowsTheCylinder) {
  auto cylinder = MakeNcState(32, [](TExternalSetupRec& s) {
    s.LatheTurretWord = 17;
    s.RotaryDiameter = 40;
  });
  EXPECT_TRUE(cylinder->NcLatheCylinder);
  EXPECT_EQ(cylinder->NcTurretMode, 33);
  auto face = MakeNcState(32, [](TExternalSetupRec& s) { s.LatheTurretWord = 33; });
  EXPECT_FALSE(face->NcLatheCylinder);
  EXPECT_EQ(face->NcTurretMode, 17);
  EXPECT_EQ(MakeNcState(32, [](TExternalSetupRec& s) { s.LatheTurretWord = 2; })->NcTurretMode, 2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
