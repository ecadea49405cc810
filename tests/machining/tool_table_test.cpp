/*
 * Checks the stored tool table and the rules for a single tool record. Tests write records through
 * SetToolRec and read them back through GetToolRec or as raw bytes of the settings section, then
 * ask whether tools are default, complete, plausible or usable. The presets build on the same
 * storage: they read a tool, keep it if it suits and otherwise overwrite it. The current tool
 * number is global and outlives a test, so the test that changes it sets it back.
 */
#include "machining/tool_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CountMessageBoxes;
using testing::MakeTool;
using testing::NameOf;

class ToolTableTest : public testing::ToolTableFolder {};

TEST_F(ToolTableTest, GetAndSetToolRecReachOnlyTheirOwnRecordOfSection15) {
  // The values follow in the order name, station, tip radius, flank angle, ball radius, shaft
  // radius and plunge depth; the tests below rely on the same order.
  TToolRec t = MakeTool({"Cutter 7", 7, 0.25f, 30.0f, 0, 1.5f, 0.3f});
  SetToolRec(t, 123);
  TToolRec back;
  GetToolRec(back, 123);
  EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);
  // The bytes sit at 123 * 140 of the section; the neighbours stay defaults.
  std::vector<uint8_t> table(28000);
  ReadSection(15, table.data(), uint16_t(table.size()));
  EXPECT_EQ(std::memcmp(table.data() + 123 * 140, &t, sizeof t), 0);
  GetToolRec(back, 122);
  EXPECT_TRUE(IsDefaultTool(back));
  GetToolRec(back, 124);
  EXPECT_TRUE(IsDefaultTool(back));

  // Numbers outside the table: defaults out, nothing in.
  const std::vector<uint8_t> before = table;
  // These are the numbers just below and just above the valid range 0 to 199, and one far outside.
  // Comparing the whole section shows that none of them was wrapped or clamped onto a real tool.
  for (int16_t n : {int16_t(-1), int16_t(200), int16_t(999)}) {
    SetToolRec(t, n);
    GetToolRec(back, n);
    EXPECT_TRUE(IsDefaultTool(back)) << n;
  }
  ReadSection(15, table.data(), uint16_t(table.size()));
  EXPECT_EQ(table, before);
}

TEST_F(ToolTableTest, FreshTableHoldsOnlyDefaultToolsAndToolZeroLacksItsDepthFirst) {
  EXPECT_FALSE(AnyToolDefined(49));
  for (int16_t i = 0; i < kToolCount; ++i) {
    TToolRec t;
    GetToolRec(t, i);
    ASSERT_TRUE(IsDefaultTool(t)) << i;
  }
  TToolRec t;
  GetToolRec(t, 0);
  bool ok = true;
  // All values are asked for and several are missing, yet one message box appears, and the depth
  // is the one it names.
  EXPECT_EQ(CountMessageBoxes([&] { ok = CheckToolValues(t, kNeedAll); }), 1u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(LastMessageBox().text, "The tool has no cutting depth!");

  // One changed value of tool 49 makes the table defined; tool 50 does not count.
  TToolRec other = t;
  // The limit of AnyToolDefined is inclusive: with 49 it looks at tools 0 to 49, so a changed tool
  // 50 goes unnoticed and a changed tool 49 counts.
  other.Station = 1;
  SetToolRec(other, 50);
  EXPECT_FALSE(AnyToolDefined(49));
  SetToolRec(other, 49);
  EXPECT_TRUE(AnyToolDefined(49));
  // Fields outside the comparison leave a tool default.
  t.Colour = 9;
  t.PlungeAngle = 5;
  t.PathUsed = 3;
  EXPECT_TRUE(IsDefaultTool(t));
}

// Missing values are reported as bits: 1 for the depth, 2 for the radius, 4 and 8 for the two
// feeds and 16 for the station. Bits that were not asked for stay 0, so flags of 15 ignore a
// missing station. The result can hold several bits, such as 3, while the warning names just the
// first of them.
TEST_F(ToolTableTest, MissingValuesAndTheOneWarningOfEachCase) {
  struct {
    float depth, tip, ball, feed, plunge;
    uint16_t station, flags, missing;
    const char* text;  // nullptr: no warning
  } cases[] = {
      {0.2f, 0.0f, 0.5f, 2, 1, 1, kNeedAll, 0, nullptr},         // a ball radius is a radius
      {0.0f, 0.0f, 0.0f, 2, 1, 1, 3, 3, "The tool has no cutting depth!"},
      {0.2f, 0.0f, 0.0f, 2, 1, 1, 3, 2, "The tool has no radius!"},
      {0.2f, 0.1f, 0.0f, 0, 0, 1, kNeedAll, 12, "The tool has no feed!"},
      {0.2f, 0.1f, 0.0f, 2, 1, 0, kNeedAll, 16, "The tool has no changer station!"},
      {0.2f, 0.1f, 0.0f, 2, 1, 0, 15, 0, nullptr},               // the station not asked for
      {-1.0f, -0.1f, 0.0f, -2, 1, 0, 0, 0, nullptr},             // nothing asked
  };
  for (const auto& c : cases) {
    TToolRec t = MakeTool({"T", c.station, c.tip, 0, c.ball, 2, c.depth});
    t.FeedXY = c.feed;
    t.PlungeFeed = c.plunge;
    EXPECT_EQ(MissingToolValues(t, c.flags), c.missing);
    EXPECT_EQ(FindMissingToolValues(t, c.flags), c.missing);
    bool ok = false;
    const uint32_t boxes = CountMessageBoxes([&] { ok = CheckToolValues(t, c.flags); });
    EXPECT_EQ(ok, c.missing == 0);
    EXPECT_EQ(boxes, c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(LastMessageBox().text, c.text);
    }
  }
  TToolRec complete = MakeTool({"T", 1, 0.1f, 0, 0, 2, 0.2f});
  EXPECT_TRUE(ToolComplete(complete));
  EXPECT_TRUE(ToolValuesComplete(complete));
  // A value that is not a number fails every ordered comparison, so a test like "feed <= 0" would
  // not catch it; the tool must still count as incomplete.
  complete.FeedXY = std::nanf("");
  EXPECT_FALSE(ToolComplete(complete));
}

// Depths are right-aligned in six characters, as in " 0.200" and "12.500". The ball radius is
// written without trailing zeros and appears between blanks, so the searched pieces include both
// blanks to pin its end.
TEST_F(ToolTableTest, DescriptionOfATool) {
  TToolRec t = MakeTool({"V30 ", 3, 0.1f, 30.0f, 0.0f, 2.0f, 0.2f});
  std::string text;
  ToolDescription(t, text);
  EXPECT_EQ(text, "T3 FrS=0.100 FWi=30.000 SnR=2.000 FEt= 0.200  V30");
  EXPECT_EQ(NameOf(t), "V30");  // the caller's record is trimmed too

  struct {
    float ball;
    const char* piece;
  } balls[] = {{0.5f, " FrK=0.5 "}, {2.0f, " FrK=2 "}, {1.25f, " FrK=1.25 "}, {0.205f, " FrK=0.205 "}};
  for (const auto& b : balls) {
    TToolRec r = MakeTool({"", 12, 0.0f, 0.0f, b.ball, 3.0f, 12.5f});
    ToolDescription(r, text);
    EXPECT_NE(text.find(b.piece), std::string::npos) << text;
    // With an empty name the text ends after the two blanks that separate it from the depth: 4 + 6
    // + 2 makes the 12 characters compared.
    EXPECT_EQ(text.substr(text.size() - 12), "FEt=12.500  ");
  }
}

TEST_F(ToolTableTest, ImplausibleValuesAndUpgrade) {
  // Station, flank angle, shaft radius and depth sit exactly on their upper limits, which are
  // still allowed. Each record below changes one value of this one, so a failure points to a
  // single rule.
  const TToolRec good = MakeTool({"Good", 10000, 0.1f, 90.0f, 0, 1000.0f, 1000.0f});
  EXPECT_FALSE(IsImplausibleTool(good));
  std::vector<TToolRec> bad(8, good);
  // The first byte of a name is its length, and 40 is the most it can hold.
  bad[0].Name[0] = 41;
  bad[1].PlungeDepth = -0.001f;
  bad[2].ShaftRadius = 1000.5f;
  bad[3].FlankAngle = 90.5f;
  bad[4].SpindleSpeed = 500001.0f;
  bad[5].Station = 10001;
  bad[6].FeedXY = std::nanf("");
  bad[7].ClearanceHeight = INFINITY;
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_TRUE(IsImplausibleTool(bad[i])) << i;

  TToolRec old = good;
  // A record of version 52 is raised to 53, and the plunge angle and the first two reserved fields
  // are cleared, since their old contents must not be taken for values. The third reserved field
  // is left as it was.
  old.Version = 52;
  old.PlungeAngle = 12.0f;
  old.Reserved1 = 7;
  std::memset(old.Reserved2, 9, 4);
  old.Reserved3[0] = 5;
  UpgradeToolRec(old);
  EXPECT_EQ(old.Version, 53);
  EXPECT_EQ(float(old.PlungeAngle), 0.0f);
  EXPECT_EQ(old.Reserved1, 0);
  EXPECT_EQ(old.Reserved2[3], 0);
  EXPECT_EQ(old.Reserved3[0], 5);
  TToolRec current = good;
  current.PlungeAngle = 12.0f;
  UpgradeToolRec(current);
  // A record that is already current passes through unchanged. The first 124 bytes are compared
  // because the plunge angle, which differs on purpose, lies behind them; it is checked on its
  // own.
  EXPECT_EQ(std::memcmp(&current, &good, 124), 0);
  EXPECT_EQ(float(current.PlungeAngle), 12.0f);
}

TEST_F(ToolTableTest, PresetsKeepSuitableToolsAndFillOthers) {
  // Raster: 250 acts on tool 0.
  EnsureRasterToolPreset(250);
  TToolRec t;
  GetToolRec(t, 0);
  EXPECT_EQ(NameOf(t), "Velmorand Basic");
  EXPECT_FLOAT_EQ(float(t.FlankAngle), 30.0f);
  EXPECT_EQ(int(t.Station), 1);
  t.FeedXY = 3.0f;  // still suitable: kept as it is
  SetToolRec(t, 0);
  EnsureRasterToolPreset(0);
  GetToolRec(t, 0);
  EXPECT_FLOAT_EQ(float(t.FeedXY), 3.0f);

  // Relief: the preset itself passes its own test now, and so does a user's ball tool.
  EnsureReliefToolPreset(199);
  GetToolRec(t, 199);
  EXPECT_EQ(NameOf(t), "Relief Start");
  EXPECT_FLOAT_EQ(float(t.BallRadius), 1.0f);
  EXPECT_FLOAT_EQ(float(t.PlungeFeed), 0.8f);
  TToolRec mine = t;
  // Eight bytes are the length 7 and the seven letters, without the closing zero of the literal.
  // The escape ends before the M because that is not a hexadecimal digit.
  std::memcpy(mine.Name, "\x07My ball", 8);
  mine.BallRadius = 3.0f;
  SetToolRec(mine, 199);
  EnsureReliefToolPreset(199);
  GetToolRec(t, 199);
  EXPECT_EQ(NameOf(t), "My ball");
  EXPECT_FLOAT_EQ(float(t.BallRadius), 3.0f);

  TToolRec laser;
  // The 0.2 is a beam diameter, so both radii become 0.1. The tool is built in the caller's record
  // alone, which is why tool 3 of the table is still default afterwards.
  MakeLaserTool(laser, 3, 0.2f);
  EXPECT_EQ(NameOf(laser), "Laser");
  EXPECT_FLOAT_EQ(float(laser.TipRadius), 0.1f);
  EXPECT_FLOAT_EQ(float(laser.ShaftRadius), 0.1f);
  EXPECT_EQ(int(laser.Station), 1);
  GetToolRec(t, 3);
  EXPECT_TRUE(IsDefaultTool(t));  // the table stays
}

TEST_F(ToolTableTest, CurrentToolUsableAndItsWidth) {
  CurrentTool = 5;
  EXPECT_FALSE(CurrentToolUsable());
  SetToolRec(MakeTool({"V", 2, 0.1f, 45.0f, 0, 3.0f, 1.0f}), 5);
  EXPECT_TRUE(CurrentToolUsable());
  // The width is measured from the axis: 0.1 at the tip plus 1.0 * tan 45 for the flank gives 1.1.
  EXPECT_NEAR(CurrentToolWidthAtDepth(), 1.1f, 1e-5f);
  // A radius above zero is not enough: 0.005 is too small to count as usable.
  SetToolRec(MakeTool({"V", 2, 0.005f, 45.0f, 0, 3.0f, 1.0f}), 5);
  EXPECT_FALSE(CurrentToolUsable());
  CurrentTool = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
