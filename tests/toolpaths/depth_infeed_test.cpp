/*
 * Runs the depth infeed in two ways: two tests prepare a profile and write its path by direct
 * calls, while others drive the whole command with queued keys through its dialog. A profile lies
 * in the selection file, with Y as height and zero as its upper limit, and the finished path is
 * read back from the infeed path file. The fixture stores default settings and a tool before each
 * test, so a test that needs other settings must write them before it starts the command.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "support/command_state.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"
#include "toolpaths/depth_infeed.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class DepthInfeed : public DialogFolder {
 protected:
  // The first three texts make up one warning, joined by line breaks; the last two belong to the
  // question about writing the program.
  DepthInfeed()
      : DialogFolder({{3921, "Profile above zero"}, {3922, "Move it"}, {3923, "down"},
                      {3925, "Write the program"}, {3926, "now?"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ResetCommandState();
    WriteDefaultSettings();
    ClearKeyQueue();
    tool_ = MakeTool({.name = "Lathe", .station = 1, .tip = 0.5f, .shaft = 3.0f, .depth = 1.0f});
    tool_.FeedXY = tool_.PlungeFeed = 1.0f;
    SetToolRec(tool_, 0);
  }
  // Replaces the whole stored section, so it has to run after SetUp has written the defaults.
  static void Settings(int16_t mode, int16_t type, float infeed) {
    TInfeedSettingsRec s{0, mode, type, infeed};
    WriteSection(kInfeedSection, &s, sizeof s);
  }
  // An entry such as "=PART" is typed as text without its first character, while a lone "=" still
  // counts as a key name. All input is queued before the command starts, in the order in which its
  // dialogs will ask for it.
  void Command(std::initializer_list<std::string> keys) {
    std::deque<platform::Message> steps;
    for (const std::string& k : keys) {
      if (k.size() > 1 && k[0] == '=')
        AppendTyped(steps, k.substr(1));
      else
        Key(steps, k);
    }
    Feed(steps);
    DepthInfeedPath();
  }
  // The Y values of the ops 10 and 11 of the records.
  static float LowestY(const Records& r) {
    // With no move or plain draw among the records the result stays 1e9, so a comparison with a
    // real depth fails.
    float y = 1e9f;
    for (const TElementRec& e : r)
      if (e.Op == kOpDraw || e.Op == kOpMove) y = std::min(y, V(e.Y));
    return y;
  }
  TToolRec tool_{};
};

// The top is 2, so each point drops by 2: -3 becomes -5 and 1 becomes -1.
TEST_F(DepthInfeed, ModeOneMovesTheProfileTopToZero) {
  PutRecords(kSelectionFileName, {Move(0, 2), Draw(5, -3), Draw3D(10, 1, 4)});
  TBoxRec box;
  PrepareInfeedProfile(kSelectionFileName, box, false);
  EXPECT_EQ(V(box.Max.Y), 0.0f);
  EXPECT_EQ(V(box.Min.Y), -5.0f);
  const Records r = GetRecords(kSelectionFileName);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(V(r[0].Y), 0.0f);
  EXPECT_EQ(V(r[1].Y), -5.0f);
  EXPECT_EQ(V(r[2].Y), -1.0f);
  // A 3D point becomes a plain draw at Z 0.
  EXPECT_EQ(V(r[2].Op), kOpDraw);
  EXPECT_EQ(V(r[2].Z), 0.0f);
}

TEST_F(DepthInfeed, ModeTwoRefusesAProfileAboveZeroWithTheWarning) {
  Settings(2, 1, 1.0f);
  PutRecords(kSelectionFileName, {Move(0, 0.5f), Draw(5, -3)});
  SelectionActive = 1;
  // Emptied beforehand, so that any record found afterwards must come from the command.
  PutRecords(kInfeedPathFile, {});
  const uint32_t before = LastMessageBox().shownCount;
  Command({"F1", "Enter"});
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "Profile above zero\r\nMove it\r\ndown");
  EXPECT_TRUE(GetRecords(kInfeedPathFile).empty());
}

TEST_F(DepthInfeed, ScaledPassesReachGrowingShareOfTheDepthThenTheProfile) {
  // 8 deep, infeed 3: passes at 3 and 6, then the profile at 8.
  const Records profile = {Move(0, 0), Draw(5, -8), Draw(10, 0)};
  PutRecords(kSelectionFileName, profile);
  PutRecords(kInfeedPathFile, {});
  TBoxRec box;
  PrepareInfeedProfile(kSelectionFileName, box, true);
  // The first 3 selects the scaled passes, 3.0f is the infeed.
  WriteInfeedPath(kSelectionFileName, box, 3, 3.0f, kInfeedPathFile, tool_);
  const Records out = GetRecords(kInfeedPathFile);
  ASSERT_EQ(out.size(), 12u + 9u + 1u);
  // The kind is stored as raw bits in the X of header record 9, so the expected bits are
  // reinterpreted as a float, not converted.
  EXPECT_EQ(std::bit_cast<float>(KindBits(kKindHatching)), V(out[9].X));
  const float depths[] = {-3.0f, -6.0f, -8.0f};
  for (size_t pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    // Each pass has the profile's three records; pass 1 takes records 15 to 17.
    const Records r(out.begin() + long(12 + 3 * pass), out.begin() + long(15 + 3 * pass));
    EXPECT_EQ(V(r[0].Op), kOpMove);
    EXPECT_FLOAT_EQ(LowestY(r), depths[pass]);
    EXPECT_EQ(V(r[2].X), 10.0f);
  }
  EXPECT_EQ(V(out.back().Op), kOpBlockEnd);
}

TEST_F(DepthInfeed, ClearedRegionHasPassesOneInfeedApartAboveTheProfile) {
  // A V groove 4 deep, infeed 1: passes inside the region above it.
  const Records profile = {Move(0, 0), Draw(4, -4), Draw(8, 0)};
  PutRecords(kSelectionFileName, profile);
  PutRecords(kInfeedPathFile, {});
  TBoxRec box;
  PrepareInfeedProfile(kSelectionFileName, box, true);
  WriteInfeedPath(kSelectionFileName, box, 2, 1.0f, kInfeedPathFile, tool_);
  const Records out = GetRecords(kInfeedPathFile);
  ASSERT_GT(out.size(), 12u + 3u + 1u);
  // Behind the hatch lines comes the profile, as the last pass.
  const Records tail(out.end() - 4, out.end() - 1);
  EXPECT_EQ(V(tail[0].Op), kOpMove);
  EXPECT_EQ(V(tail[1].Y), -4.0f);
  std::set<int> heights;
  // The bound stops before the last four records, which are the three of the profile and the block
  // end.
  for (size_t i = 12; i + 4 < out.size(); ++i) {
    EXPECT_LE(V(out[i].Y), 0.001f + 1e-5f);
    EXPECT_GE(V(out[i].Y), -4.0f);
    // Whole thousandths merge heights that differ only by rounding noise into one entry.
    heights.insert(int(std::lround(V(out[i].Y) * 1000)));
  }
  // Every pass height is a whole number of infeeds apart.
  ASSERT_GE(heights.size(), 3u);
  // The set is sorted, so rbegin is the highest pass. One infeed is 1000 here: -3000 against -1000
  // differs by 2000 and leaves no remainder.
  for (int h : heights) EXPECT_NEAR(std::fmod(std::fabs(h - *heights.rbegin()), 1000.0), 0.0, 2.0);
}

TEST_F(DepthInfeed, AnsweringYesWritesALatheProgram) {
  Settings(1, 1, 1.0f);
  PutRecords(kSelectionFileName, {Move(0, 0), Draw(5, -2), Draw(10, 0)});
  SelectionActive = 1;
  // OK, yes to the question, then a name typed into the file dialog.
  Command({"F1", "Y", "=PART\r"});
  EXPECT_FALSE(GetRecords(kInfeedPathFile).empty());
  // The lathe dialect's extension is ".NC".
  std::vector<std::string> programs;
  // Finding PART at position 0 tests for a prefix, so a program with another extension is also
  // collected and fails the checks below.
  for (const auto& e : std::filesystem::recursive_directory_iterator("."))
    if (e.path().filename().string().rfind("PART", 0) == 0) programs.push_back(e.path().filename());
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0], "PART.NC");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
