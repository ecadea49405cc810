/*
 * Checks the steps around a relief projection: turning a flat path into one with depths, choosing
 * and preparing the source files, the warning about heights above zero, the tool header and the
 * value dialogs. State passes through numbered settings sections and element files, so a test
 * typically writes a section or file, runs the function and reads the result back. Bytes changed
 * in a local copy of a section reach functions that load it themselves once WriteSection has
 * stored them.
 */
#include "construct/relief_projection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "construct/view_rotation_panel.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/header_tools.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;

// Texts 2047 to 2050 are the four lines of the warning box. ZWarning is a global and is put back;
// the tool table is reset because tests here change tool records.
class ReliefProjectionTest : public testing::DialogFolder {
 protected:
  ReliefProjectionTest()
      : DialogFolder({{2047, "Z values above 0!"},
                      {2048, "line two"},
                      {2049, "line three"},
                      {2050, "line four"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    keptWarning_ = ZWarning;
    ResetToolTable();
  }
  void TearDown() override {
    ZWarning = keptWarning_;
    DialogFolder::TearDown();
  }
  static std::vector<uint8_t> Section(int16_t n, uint16_t size) {
    std::vector<uint8_t> s(size);
    ReadSection(n, s.data(), size);
    return s;
  }
  static std::string ToolName(const TToolRec& t) {
    // The header keeps the name padded with blanks.
    std::string name(reinterpret_cast<const char*>(t.Name + 1), t.Name[0]);
    // For a name of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an
    // empty string.
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  uint8_t keptWarning_ = 0;
};

struct R {
  uint8_t op;
  float x, y, z;
};

// -5 is the retract height and 1 the working depth. The first move gains a plunge at its own
// point; the later one becomes three records, a retract at the old point, the travel at -5 and a
// plunge at the new point. That makes 2 + 1 + 3 + 1 = 7.
TEST_F(ReliefProjectionTest, DepthPathPlungesRetractsAndMovesAtRetractHeight) {
  PutRecords("P.TMP", {Move(0, 0), Draw(10, 0), Move(20, 0), Draw(30, 0)});
  MakeDepthPath("P.TMP", -5, 1);
  const std::vector<R> want = {{11, 0, 0, 0},  {12, 0, 0, 1},  {12, 10, 0, 1}, {12, 10, 0, -5},
                               {12, 20, 0, -5}, {12, 20, 0, 1}, {12, 30, 0, 1}};
  const auto r = GetRecords("P.TMP");
  ASSERT_EQ(r.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(r[i].Op, want[i].op) << i;
    EXPECT_EQ(float(r[i].X), want[i].x) << i;
    EXPECT_EQ(float(r[i].Y), want[i].y) << i;
    EXPECT_EQ(float(r[i].Z), want[i].z) << i;
  }
  EXPECT_FALSE(FileExists(kDepthPathWorkFile));

  // A depth record sets the depth of what follows and stays in the path.
  PutRecords("D.TMP", {Move(0, 0), TElementRec{156, 0, 2.5f, 0}, Draw(5, 0)});
  // The record with code 156 carries the depth 2.5 in Y. It takes the place of the plunge after
  // the move, so the path keeps three records and the draw runs at 2.5 instead of 1.
  MakeDepthPath("D.TMP", -5, 1);
  const auto d = GetRecords("D.TMP");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1].Op, 156);
  EXPECT_EQ(d[2].Op, kOpDraw3D);
  EXPECT_EQ(float(d[2].Z), 2.5f);
}

// A single record has no draw to give a depth, so the file stays as it was and no work file is
// left behind.
TEST_F(ReliefProjectionTest, DepthPathLeavesAFileOfOneRecordAlone) {
  PutRecords("One.TMP", {Move(3, 4)});
  MakeDepthPath("One.TMP", -5, 1);
  const auto r = GetRecords("One.TMP");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_FALSE(FileExists(kDepthPathWorkFile));
}

TEST_F(ReliefProjectionTest, DepthPathsOnlyWhenAskedInTheSettings) {
  std::vector<uint8_t> s = Section(kViewSettingsSection, kViewSettingsSize);
  s[kProjModeByte] = 'H';
  s[kProjMake3DByte] = 0;
  const float height = 3, start = 0.5f;
  std::memcpy(&s[kProjHeightByte], &height, 4);
  std::memcpy(&s[kProjStartDepthByte], &start, 4);
  PutRecords(kProjectionSourceFile, {Move(0, 0), Draw(1, 0)});
  // s is passed without being stored, so the function works from these bytes. With the 3D byte at
  // 0 the file keeps its two records; with 1 the plunge to the start depth 0.5 makes them three.
  MakeDepthPaths(s, false);
  EXPECT_EQ(GetRecords(kProjectionSourceFile).size(), 2u);
  s[kProjMake3DByte] = 1;
  MakeDepthPaths(s, false);
  const auto r = GetRecords(kProjectionSourceFile);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(float(r[1].Z), 0.5f);
  EXPECT_EQ(Section(kViewSettingsSection, kViewSettingsSize)[kProjMade3DByte], 1);
}

TEST_F(ReliefProjectionTest, ResetProjectionDefaultsChangesOnlyItsFields) {
  std::vector<uint8_t> before = Section(kViewSettingsSection, kViewSettingsSize);
  // The pattern gives the reset fields values other than their defaults: byte 25 holds 176, not
  // 'H', and byte 2773 holds 212, not 0.
  for (size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 7 + 1);
  WriteSection(kViewSettingsSection, before.data(), kViewSettingsSize);
  ResetProjectionDefaults();
  std::vector<uint8_t> after = Section(kViewSettingsSection, kViewSettingsSize);
  float a = 0, b = 0;
  std::memcpy(&a, &after[17], 4);
  std::memcpy(&b, &after[21], 4);
  EXPECT_EQ(a, 0.05f);
  EXPECT_EQ(b, 0.05f);
  EXPECT_EQ(after[2773], 0);
  EXPECT_EQ(after[25], 'H');
  // Once the ten changed bytes are put back, a difference anywhere else fails the comparison.
  for (size_t i : {17, 18, 19, 20, 21, 22, 23, 24, 25, 2773}) after[i] = before[i];
  EXPECT_EQ(after, before);
}

// The upper end decides: -2 to 0.1 warns although it starts below zero, and an upper end of
// exactly 0 passes.
TEST_F(ReliefProjectionTest, ZWarningOnlyForZAboveZeroWhileSwitchedOn) {
  struct Case {
    float zMin, zMax;
    uint8_t on;
    bool passes;
  };
  const std::vector<Case> cases = {
      {-1, -0.5f, 1, true}, {-2, 0, 1, true}, {0.2f, 0.3f, 1, false},
      {-2, 0.1f, 1, false}, {0.2f, 0.3f, 0, true},
  };
  for (const Case& c : cases) {
    SetZWarning(c.on);
    TBox3DRec box{};
    box.Min = TElementRec{kOpDraw, 0, 0, c.zMin};
    box.Max = TElementRec{kOpDraw, 1, 1, c.zMax};
    bool result = !c.passes;
    const uint32_t boxes = testing::CountMessageBoxes([&] { result = WarnIfZValues(box); });
    EXPECT_EQ(result, c.passes) << c.zMin << ".." << c.zMax << " " << int(c.on);
    EXPECT_EQ(boxes, c.passes ? 0u : 1u) << c.zMin << ".." << c.zMax;
    if (!c.passes) {
      EXPECT_EQ(LastMessageBox().text,
                "Z values above 0!\r\nline two\r\nline three\r\nline four");
    }
  }
}

TEST_F(ReliefProjectionTest, SetZWarningStoresTheFlagInTheDisplaySettings) {
  SetZWarning(1);
  EXPECT_EQ(ZWarning, 1);
  EXPECT_EQ(Section(3, 122)[kZWarningByte], 1);
  SetZWarning(0);
  EXPECT_EQ(ZWarning, 0);
  EXPECT_EQ(Section(3, 122)[kZWarningByte], 0);
}

TEST_F(ReliefProjectionTest, ProjectionHeaderNamesAnUnnamedToolAndLeavesTheTableAlone) {
  TToolRec t{};
  GetToolRec(t, 7);
  t.Name[0] = 0;
  SetToolRec(t, 7);
  // Taken after the name was cleared, so it shows whether naming the tool in the header also
  // reaches the table.
  const std::vector<uint8_t> table = Section(15, uint16_t(kToolCount * sizeof(TToolRec)));
  WriteProjectionHeader(7, true, "H.TMP", 0.25f, 3, 1.5f, 0);
  EXPECT_EQ(Section(15, uint16_t(table.size())), table);
  auto r = GetRecords("H.TMP");
  ASSERT_EQ(r.size(), 12u);
  TToolRec read{};
  ReadToolFromHeaderRecords(r.data(), read);
  EXPECT_EQ(ToolName(read), "ZProjekt");
  EXPECT_EQ(float(read.PlungeDepth), 1.5f);
  EXPECT_EQ(float(read.ClearanceHeight), 3.0f);
  EXPECT_EQ(float(read.BallRadius), 0.25f);

  // A named tool keeps its name; the second header is appended.
  GetToolRec(t, 8);
  const char name[] = "Ball 2";
  // Name[0] is the length and the text follows without its terminating zero; "Ball 2" gives 6.
  t.Name[0] = uint8_t(sizeof name - 1);
  std::memcpy(t.Name + 1, name, sizeof name - 1);
  SetToolRec(t, 8);
  WriteProjectionHeader(8, false, "H.TMP", 1, 2, 3, 0);
  r = GetRecords("H.TMP");
  ASSERT_EQ(r.size(), 24u);
  std::vector<TElementRec> second(r.begin() + 12, r.end());
  ReadToolFromHeaderRecords(second.data(), read);
  EXPECT_EQ(ToolName(read), "Ball 2");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST_F(ReliefProjectionTest, SourceExistsByModeLetterAndLayerKind) {
  EXPECT_FALSE(ProjectionSourceExists(false, 'H'));
  EXPECT_FALSE(ProjectionSourceExists(false, 'W'));
  EXPECT_FALSE(ProjectionSourceExists(true, 'H'));
  PutRecords(kProjectionSourceFile, {});
  EXPECT_TRUE(ProjectionSourceExists(false, 'H'));
  EXPECT_FALSE(ProjectionSourceExists(false, 'W'));
  std::string tool;
  // Layer 15 is the last of the sixteen, so mode W has to look past the first one.
  ToolpathLayerFileName(15, tool);
  PutRecords(tool, {});
  EXPECT_TRUE(ProjectionSourceExists(false, 'W'));
  EXPECT_FALSE(ProjectionSourceExists(false, 'X'));
  EXPECT_FALSE(ProjectionSourceExists(true, 'W'));
  std::string path;
  PathLayerFilePath(0, path);
  // For this kind of layer the mode letter does not matter: even X succeeds once path layer 0
  // exists.
  PutRecords(path, {});
  EXPECT_TRUE(ProjectionSourceExists(true, 'X'));
}

TEST_F(ReliefProjectionTest, PreparationClearsItsBytesAndCreatesTheToolpathLayers) {
  std::vector<uint8_t> s = Section(kViewSettingsSection, kViewSettingsSize);
  s[kProjModeByte] = 'W';
  // Nonzero values go into the stored section first, so the zeros below show that the preparation
  // cleared them.
  s[kProjMade3DByte] = 1;
  s[kProjClear1Byte] = 5;
  s[kProjClear2Byte] = 6;
  const float f = 3;
  std::memcpy(&s[kProjClearFloatByte], &f, 4);
  WriteSection(kViewSettingsSection, s.data(), kViewSettingsSize);
  std::string layer3;
  ToolpathLayerFileName(3, layer3);
  PutRecords(layer3, {Move(1, 1)});
  TReliefSettingsBytes got;
  PrepareReliefProjection(got);
  ASSERT_EQ(got.size(), size_t(kViewSettingsSize));
  EXPECT_EQ(got[kProjMade3DByte], 0);
  EXPECT_EQ(got[kProjClear1Byte], 0);
  EXPECT_EQ(got[kProjClear2Byte], 0);
  float cleared = -1;
  std::memcpy(&cleared, &got[kProjClearFloatByte], 4);
  EXPECT_EQ(cleared, 0.0f);
  for (int16_t n = 0; n < 16; ++n) {
    std::string name;
    ToolpathLayerFileName(n, name);
    EXPECT_TRUE(FileExists(name)) << n;
  }
  EXPECT_EQ(GetRecords(layer3).size(), 1u);  // an existing layer stays as it is
  // Mode "W" empties the source file.
  EXPECT_TRUE(FileExists(kProjectionSourceFile));
  EXPECT_EQ(GetRecords(kProjectionSourceFile).size(), 0u);
}

TEST_F(ReliefProjectionTest, ValuesDialogStoresTheShownValuesAndTheYesNoAnswer) {
  std::array<float, 4> values = {1, 2, 3, 0};
  std::deque<platform::Message> steps;
  // One entry for each shown field. J answers yes, which arrives as 1 in the fourth value.
  testing::AppendTyped(steps, "4\r5\rJ\r");
  Feed(steps);
  uint8_t exitCode = 0;
  // Two values and the yes/no field; the third value is not shown.
  ProjectionValuesDialog(values, 2, true, exitCode);
  testing::SettleInput();
  EXPECT_NE(exitCode, 3);
  EXPECT_EQ(values[0], 4.0f);
  EXPECT_EQ(values[1], 5.0f);
  EXPECT_EQ(values[2], 3.0f);
  EXPECT_EQ(values[3], 1.0f);

  std::deque<platform::Message> cancel;
  testing::AppendTyped(cancel, "7");
  // 27 is the Escape character. The 7 typed before it is dropped, the exit code becomes 3 and the
  // first value stays 4.
  cancel.push_back(platform::Message{MainWindow, platform::kMsgChar, 27, 1, 0});
  Feed(cancel);
  ProjectionValuesDialog(values, 2, true, exitCode);
  testing::SettleInput();
  EXPECT_EQ(exitCode, 3);
  EXPECT_EQ(values[0], 4.0f);
}

TEST_F(ReliefProjectionTest, ToolCheckLeavesOnlyTheYesNoFieldOutsideModeH) {
  std::vector<uint8_t> s = Section(kViewSettingsSection, kViewSettingsSize);
  s[kProjModeByte] = 'W';
  WriteSection(kViewSettingsSection, s.data(), kViewSettingsSize);
  std::array<float, 4> values = {1, 2, 3, 1};
  int16_t count = 3;
  uint8_t exitCode = 0;
  std::deque<platform::Message> steps;
  // Outside mode H the count falls to 0 and the first three values are zeroed, so a single return
  // for the yes/no field ends the dialog.
  testing::AppendTyped(steps, "\r");
  Feed(steps);
  CheckProjectionTool(false, values, count, exitCode, true);
  testing::SettleInput();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_EQ(values[1], 0.0f);
  EXPECT_EQ(values[2], 0.0f);
  EXPECT_NE(exitCode, 3);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
