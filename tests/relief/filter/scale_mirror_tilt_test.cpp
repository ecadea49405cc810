// The scale-mirror-tilt menu's operations carried out on the current
// relief, the proportional scale dialog, the tilt's preview copy and typed
// angles, and the ruled-surface menu that changes nothing.
#include "relief/filter/scale_mirror_tilt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "relief/filter/relief_scaling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/relief_fixture.h"
#include "relief/texture/ruled_surface_menu.h"
#include "support/dialog_fixture.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;

class ScaleMirrorTiltTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    AnswerFileDialogs();
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
  }
  void TearDown() override {
    testing::SettleInput();
    ReliefFixture::TearDown();
  }
};

TEST_F(ScaleMirrorTiltTest, AcceptedOperationsChangeTheCurrentRelief) {
  WriteRelief("RELAR0.TMR", Header16(1, 3, 10, 40, 0.1f), {{10, 20, 40}});
  TScaleMirrorTiltRec s;
  s.Operation = 7;  // mirror in Z
  CarryOutScaleMirrorTilt(s);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3), (Rows{{40, 30, 10}}));
  s.Operation = 5;  // mirror in X
  CarryOutScaleMirrorTilt(s);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3), (Rows{{10, 30, 40}}));
  // Scale: the stored factors as percentages of the cells and the step.
  s.Operation = 1;
  s.ScaleX = 2;
  s.ScaleY = 3;
  s.ScaleZ = 0.5f;
  CarryOutScaleMirrorTilt(s);
  TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_FLOAT_EQ(h.CellX, 2.0f);
  EXPECT_FLOAT_EQ(h.CellY, 3.0f);
  EXPECT_FLOAT_EQ(h.HeightStep, 0.05f);
  // A reduction factor of 1 reduces nothing; a tilt of 0 and 0 keeps the
  // cells.
  const std::string before = ReadFile("RELAR0.TMR");
  s.Operation = 3;
  s.Reduction = 1;
  CarryOutScaleMirrorTilt(s);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  s.Operation = 11;
  s.AngleX = s.AngleY = 0;
  CarryOutScaleMirrorTilt(s);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 3), (Rows{{10, 30, 40}}));
}

TEST_F(ScaleMirrorTiltTest, TiltPreviewReducesALargeReliefOnlyForThePreview) {
  std::vector<int16_t> row(40);
  for (int i = 0; i < 40; ++i) row[size_t(i)] = int16_t(i);
  WriteRelief("RELAR0.TMR", Header16(2, 40, 0, 39, 0.01f), {row, row});
  const std::string before = ReadFile("RELAR0.TMR");
  MakeTiltPreviewRelief(10);
  EXPECT_EQ(HeaderOf("RELAR1.TMR").Columns, 10);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  MakeTiltPreviewRelief(100);
  EXPECT_EQ(ReadFile("RELAR1.TMR"), before);
}

TEST_F(ScaleMirrorTiltTest, TypedAnglesAreHeldToNinetyAndAppliedAsEightyNine) {
  EXPECT_FLOAT_EQ(TiltAngleFromText("95"), 90.0f);
  EXPECT_FLOAT_EQ(TiltAngleFromText("-120"), -90.0f);
  EXPECT_FLOAT_EQ(TiltAngleFromText("12.5"), 12.5f);
  // One raised cell of 3 mm on 1 mm cells leans into a ramp of about three
  // cells; 90 degrees is leant as 89.
  // (Ten rows: a file of no more than 256 bytes holds no raster.)
  const Rows rows(10, std::vector<int16_t>{0, 300, 0, 0, 0, 0, 0});
  WriteRelief("RELAR0.TMR", Header16(10, 7, 0, 300, 0.01f), rows);
  TiltCurrentRelief(0, 90, 0);
  const std::string at90 = ReadFile("RELAR0.TMR");
  EXPECT_NE(RowsOf("RELAR0.TMR", 7), rows);
  EXPECT_GT(RowsOf("RELAR0.TMR", 7)[0][3], 0);
  WriteRelief("RELAR0.TMR", Header16(10, 7, 0, 300, 0.01f), rows);
  TiltCurrentRelief(0, 89, 0);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), at90);
}

TEST_F(ScaleMirrorTiltTest, RuledSurfaceMenuChangesNothing) {
  WriteRelief("RELAR0.TMR", Header16(1, 3, 10, 40, 0.1f), {{10, 20, 40}});
  const std::string relief = ReadFile("RELAR0.TMR");
  const std::string settings = ReadFile(kSettingsFileName);
  testing::UseScriptedInput(testing::KeyStrokeOf("Esc"));
  EXPECT_EQ(RuledSurfaceMenu(), 0);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
  EXPECT_EQ(ReadFile(kSettingsFileName), settings);
}

class ScaleDialogTest : public testing::DialogFolder {
 protected:
  ScaleDialogTest()
      : DialogFolder({{100, "yes"},
                      {101, "no"},
                      {1063, "Keep proportions"},
                      {1745, "Factor X [%]"},
                      {1746, "Factor Y [%]"},
                      {1747, "Factor Z [%]"},
                      {1749, "Scale in percent"}}) {}
};

TEST_F(ScaleDialogTest, TheProportionalSwitchScalesTheOtherTwoValues) {
  struct Case {
    const char* keys;  // from the switch field
    float x, y, z;
  } cases[] = {
      {"\r\r40\r", 40, 40, 40},     // switch yes, Y 100 -> 40
      {"n\r\r40\r", 100, 40, 100},  // switch no
      {"\r\r\r300\r", 300, 300, 300},
  };
  for (const Case& c : cases) {
    std::deque<platform::Message> steps;
    testing::AppendTyped(steps, c.keys);
    Key(steps, "F1");
    Feed(steps);
    float x = 100, y = 100, z = 100;
    uint8_t exitCode = 0;
    ScalePercentDialog(x, y, z, exitCode);
    EXPECT_EQ(exitCode, kScaleAccepted) << c.keys;
    EXPECT_FLOAT_EQ(x, c.x) << c.keys;
    EXPECT_FLOAT_EQ(y, c.y) << c.keys;
    EXPECT_FLOAT_EQ(z, c.z) << c.keys;
    EXPECT_EQ(feed_->rescues, 0) << c.keys;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
