/*
 * Checks the tool list on two levels: plain functions that move the selection, paste a field into
 * other tools or build a row's text, and the dialogs themselves, driven by scripted keys and
 * clicks. A dialog test queues its input before it calls the dialog, since the call returns when
 * that input has confirmed or cancelled it. The result is then read from the table in memory, the
 * stored tool records, the headers of a path file or the pixels of the screen. Current layer,
 * current tool and the message box counter are global, so tests set them first or compare
 * differences.
 */
#include "machining/tool_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "machining/tool_picture.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "foundation/element_files.h"
#include "machining/header_tools.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/tool_fixture.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "ui/window_title.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeTool;
using testing::NameOf;

// The state keeps a bare pointer into the caller's table, so the table must outlive it. Top starts
// equal to Current, which puts the current tool in the first visible row; a test that needs
// another scroll position sets Top afterwards.
TToolListState StateOver(TToolTable& table, int16_t current, int16_t last = 199) {
  TToolListState s;
  s.Table = table.data();
  s.Current = current;
  s.Top = current;
  s.Last = last;
  return s;
}

// Paging goes to the next multiple of five in its direction, not five tools on: from 13 up to 10
// or down to 15, but from 10 up to 5. Both ends clamp, so 3 goes up to 0 and 196 goes down to 199.
TEST(ToolListMoves, PageUpAndDownFollowTheMultiplesOfFive) {
  TToolTable table{};
  const struct {
    int16_t from, up, down;
  } cases[] = {{13, 10, 15}, {10, 5, 15}, {3, 0, 5}, {0, 0, 5}, {196, 195, 199}, {195, 190, 199}};
  for (const auto& c : cases) {
    TToolListState s = StateOver(table, c.from);
    PageUpTools(s);
    EXPECT_EQ(s.Current, c.up) << c.from;
    EXPECT_EQ(s.Top, c.up);
    s = StateOver(table, c.from);
    PageDownTools(s);
    EXPECT_EQ(s.Current, c.down) << c.from;
    // The first row stops at 195 although the selection goes on to 199, so the last page still
    // shows five full rows, 195 to 199.
    EXPECT_EQ(s.Top, std::min<int16_t>(c.down, 195));
  }
}

TEST(ToolListMoves, ArrowsStopAtTheEndsAndKeepTheRowVisible) {
  TToolTable table{};
  // With the last index 0 the table has a single tool, which is both ends at once: neither arrow
  // moves, and both report that by returning false.
  TToolListState s = StateOver(table, 0, 0);
  EXPECT_FALSE(PreviousTool(s));
  EXPECT_FALSE(NextTool(s));
  EXPECT_EQ(s.Current, 0);
  s = StateOver(table, 4, 10);
  // Rows 0 to 4 are visible and tool 4 is in the last of them. Moving to tool 5 must scroll by one
  // row, so Top becomes 1; going from tool 1 back to tool 0 then scrolls it to 0 again.
  s.Top = 0;
  EXPECT_TRUE(NextTool(s));
  EXPECT_EQ(s.Top, 1);
  s.Current = 1;
  EXPECT_TRUE(PreviousTool(s));
  EXPECT_EQ(s.Top, 0);
}

// Tool 5 is the source and differs from the rest in two fields, station and feed. Pasting field 20
// must carry the station alone, so the feed of the listed tools is compared with that of an
// untouched default tool.
TEST(ToolListPaste, NumberListChangesOnlyTheListedTools) {
  TToolTable table;
  for (auto& t : table) InitToolRec(t, 3);
  table[5].Station = 7;
  table[5].FeedXY = 9;
  TNumberSetFlags marked{};
  ASSERT_TRUE(ParseNumberList("0,199", marked));
  TToolListState s = StateOver(table, 5);
  PasteFieldToNumbers(s, 20, marked);
  for (int i = 0; i < 200; ++i) {
    // Tool 5 is not in the typed list, but as the source it holds station 7 anyway.
    const bool listed = i == 0 || i == 199 || i == 5;
    EXPECT_EQ(+table[size_t(i)].Station, listed ? 7 : 0) << i;
    EXPECT_EQ(+table[size_t(i)].FeedXY, i == 5 ? 9.0f : table[0].FeedXY) << i;
  }
  // A last index below the listed number leaves that tool alone.
  table[199].Station = 0;
  // The flag of tool 199 is still set in the marked numbers, so the limit of the state has to hold
  // it back, not the list.
  s.Last = 100;
  PasteFieldToNumbers(s, 20, marked);
  EXPECT_EQ(+table[199].Station, 0);
  // Paste to all covers 0..last only.
  PasteFieldToAll(s, 16);
  // Field 16 is the XY feed. Tool 100 is the last one inside the range and gets the 9, tool 101 is
  // the first one outside it and keeps its own value.
  EXPECT_EQ(+table[100].FeedXY, 9.0f);
  EXPECT_NE(+table[101].FeedXY, 9.0f);
}

// Selector 0 copies the whole tool except its colour, selector 9 the name alone. From 22 on the
// meaning depends on the list mode, so the same number reaches different fields of the record.
TEST(ToolListPaste, CopyToolFieldBySelector) {
  TToolRec src = MakeTool({.name = "", .station = 4, .tip = 1, .shaft = 3, .depth = 2});
  // Forty characters fill the name completely, so a copy that loses the last character or the
  // length shows up.
  SetToolName(src, std::string(40, 'N'));
  src.Colour = 9;
  src.BrZ = 2;
  src.PlungeAngle = 45;
  TToolRec dst = MakeTool({});
  dst.Colour = 2;
  CopyToolField(src, dst, 0, kListPlain);
  EXPECT_EQ(+dst.Colour, 2);
  EXPECT_EQ(+dst.Station, 4);
  EXPECT_EQ(NameOf(dst), std::string(40, 'N'));

  dst = MakeTool({});
  CopyToolField(src, dst, 9, kListPlain);
  EXPECT_EQ(NameOf(dst).size(), 40u);
  EXPECT_EQ(+dst.Station, 0);
  // In the passes mode 22 stands for BrZ and must leave the plunge angle at 0; the same selector
  // in the plunge mode then copies the angle of 45.
  CopyToolField(src, dst, 22, kListPasses);
  EXPECT_EQ(+dst.BrZ, 2.0f);
  EXPECT_EQ(+dst.PlungeAngle, 0.0f);
  CopyToolField(src, dst, 22, kListPlunge);
  EXPECT_EQ(+dst.PlungeAngle, 45.0f);
  const TToolRec before = dst;
  // A selector that has no field in the given mode copies nothing. The records are compared byte
  // by byte, so a stray write to a field that no other check looks at is found as well.
  CopyToolField(src, dst, 24, kListPasses);
  CopyToolField(src, dst, 23, kListPlain);
  EXPECT_EQ(std::memcmp(&before, &dst, sizeof dst), 0);
}

// Values are fitted to their columns so that later columns keep their place: the name is cut after
// 15 characters, a tip radius of 123.4 is shown as 99.9, and a spindle speed of 24000 appears in
// thousands as 24.
TEST(ToolListText, RowShowsTheColumnsInTheirWidths) {
  TToolRec t = MakeTool({.name = "A name longer than fifteen", .station = 12, .tip = 123.4f,
                         .flank = 30, .ball = 0.5f, .depth = 1.25f});
  t.ClearanceHeight = 5;
  t.FeedXY = 2;
  t.PlungeFeed = 1;
  t.SpindleSpeed = 24000;
  t.ToolLife = 300;
  EXPECT_EQ(ToolListRowText(7, t),
            "  7      A name longer t 99.9 30.00 0.50  1.25  5.00  2.00  1.00   24  300  12");
  t.TipRadius = 12.34f;
  // The number and name columns take 24 characters, so the tip radius starts at index 24. It has
  // one decimal: 12.34 becomes 12.3 with a leading blank.
  EXPECT_EQ(ToolListRowText(7, t).substr(24, 5), " 12.3");
}

// Gives the dialogs what they need to run: a text file with the captions they look up, their
// windows and the palette. Tests that compare captions or tool names rely on the texts written
// here.
class ToolListDialogTest : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    WriteFile(kTextFileName,
              testing::MakeTextFile({{540, "Tool table"}, {541, "Tool number"},
                                     {542, "Tool name"},  {543, "Shaft radius"},
                                     {544, "Tip radius"}, {545, "Flank angle"},
                                     {546, "Ball radius"}, {547, "Plunge depth"},
                                     {548, "Clearance height"}, {549, "Feed XY"},
                                     {550, "Plunge feed"}, {551, "Spindle speed"},
                                     {552, "Tool life"}, {553, "Changer station"}, {1608, "Changer station"},
                                     {1286, "Pass depth"}, {1287, "Retract distance"},
                                     {1288, "Finishing allowance %"}, {1505, "Attention!"},
                                     {2901, "Shaft radius"}, {3633, "Copy"}, {3634, "of tool"},
                                     {3635, "Whole tool"}, {42, "No data in the file!"}, {2893, "V-cutter"},
                                     {2894, "Ball nose"}, {10422, "NO TOOL!"}},
                                    10500));
    // Closing first makes the following open read the file just written instead of going on with
    // one that was open before.
    CloseTextFile();
    OpenTextFile();
    InitOwnWindows();
    BuildBasePalette();
    ViewInterrupt = 0;
  }
  void TearDown() override {
    // Pending input is settled while the folder still exists, so this has to come before the base
    // class takes its own part down.
    testing::SettleInput();
    ToolTableFolder::TearDown();
  }
  // Installs the script and keeps a pointer to its feed for later checks. A mouse move to a fixed
  // place goes in front, so that the pointer starts every script at the same position. A second
  // call replaces the first feed, and feed_ then refers to the new one.
  void Feed(std::deque<platform::Message> steps) {
    steps.push_front(testing::MoveTo(700, 590));
    feed_ = testing::UseFieldFeed(std::move(steps));
  }
  // One named key can stand for several messages, so they are appended in order rather than as a
  // single step.
  static void Key(std::deque<platform::Message>& steps, const std::string& name) {
    for (const auto& m : testing::KeyStrokeOf(name)) steps.push_back(m);
  }
  testing::FieldFeed* feed_ = nullptr;
};

// Selector 0 uses the text for the whole tool without the word Copy in front; a single field is
// put between "Copy" and "of tool". The number shown is the table index, counted from 0.
TEST_F(ToolListDialogTest, CaptionNamesTheFieldAndTheTool) {
  EXPECT_EQ(CopyFieldCaption(0, kListPlain, 3), "Whole tool #3");
  EXPECT_EQ(CopyFieldCaption(10, kListPlain, 12), "Copy Shaft radius of tool #12");
  EXPECT_EQ(CopyFieldCaption(20, kListPlain, 1), "Copy Changer station of tool #1");
}

TEST_F(ToolListDialogTest, PasteToTypedNumbers) {
  TToolTable table;
  for (auto& t : table) InitToolRec(t, 0);
  table[5].Station = 7;
  TToolListState s = StateOver(table, 5);
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "0,199");
  Key(steps, "F1");
  Feed(steps);
  PasteFieldToRange(s, 20);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(+table[size_t(i)].Station, i == 0 || i == 5 || i == 199 ? 7 : 0) << i;
  }
  // A wrong list is refused with one warning and pastes nothing.
  table[0].Station = 0;
  steps.clear();
  testing::AppendTyped(steps, "0,250");
  Key(steps, "F1");
  Key(steps, "Enter");
  Feed(steps);
  // The counter runs on across message boxes, so the difference is what counts.
  const uint32_t before = LastMessageBox().shownCount;
  PasteFieldToRange(s, 20);
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(+table[0].Station, 0);
}

TEST_F(ToolListDialogTest, ChooserTakesTheClickedToolOrNothing) {
  TToolRec tool = MakeTool({.name = "Mine", .station = 9});
  const TToolRec before = tool;
  // A right click leaves the record unchanged to the byte, even though it falls on the same place
  // where the left click below picks a tool.
  Feed(testing::RightClickAt(300, 300));
  RunToolTypeChooser(154, 8, tool);
  EXPECT_EQ(std::memcmp(&tool, &before, sizeof tool), 0);
  // Row 3, column 2: the V-cutter with tip radius 0.1.
  Feed(testing::ClickAt(300, 300));
  RunToolTypeChooser(154, 8, tool);
  EXPECT_FLOAT_EQ(+tool.TipRadius, 0.1f);
  EXPECT_FLOAT_EQ(+tool.FlankAngle, 30.0f);
  EXPECT_EQ(NameOf(tool), "V-cutter");
  EXPECT_EQ(feed_->rescues, 0);
}

// The dialog runs on one record that has no neighbours, so paging has nowhere to go. The right
// click ends it with false instead of opening a menu for the field.
TEST_F(ToolListDialogTest, SingleToolHasNoFieldMenu) {
  TToolRec tool = MakeTool({.name = "One", .station = 2});
  std::deque<platform::Message> steps;
  Key(steps, "PgDn");  // beeps and stays
  for (const auto& m : testing::RightClickAt(200, 176)) steps.push_back(m);  // cancels
  Feed(steps);
  EXPECT_FALSE(EditSingleTool(tool));
  EXPECT_EQ(NameOf(tool), "One");
  EXPECT_EQ(feed_->rescues, 0);
}

// The infeed mode adds fields behind the station, field 20. From the name, field 9, twelve tabs
// reach field 21; the return after 1.5 moves on to the flag of the same infeed, which is bit 0 of
// InfeedFlags.
TEST_F(ToolListDialogTest, InfeedModeEditsInfeedAndItsFlag) {
  TToolTable table;
  for (auto& t : table) InitToolRec(t, 0);
  std::deque<platform::Message> steps;
  for (int i = 0; i < 12; ++i) Key(steps, "Tab");  // fields 9..20 to the first infeed
  testing::AppendTyped(steps, "1.5\r");
  testing::AppendTyped(steps, "c");  // its flag: cut
  Key(steps, "F1");
  Feed(steps);
  int16_t current = 0;
  EXPECT_TRUE(ShowToolList("Tools", table.data(), current, kListInfeeds, 199));
  EXPECT_FLOAT_EQ(+table[0].Infeed[0], 1.5f);
  EXPECT_EQ(table[0].InfeedFlags & 1, 1);
  EXPECT_EQ(feed_->rescues, 0);
}

// Edits go straight into the caller's table, so Esc does not undo the name typed for tool 4. What
// it restores is the selection, back to 3, with false as the result. Here PgDn steps by one tool,
// unlike PageDownTools, which would go from 3 to 5.
TEST_F(ToolListDialogTest, CancelKeepsEditsButRestoresTheCurrentTool) {
  TToolTable table;
  for (auto& t : table) InitToolRec(t, 0);
  std::deque<platform::Message> steps;
  Key(steps, "PgDn");                        // to tool 4
  testing::AppendTyped(steps, "Drill\r");    // its name, then the next field
  Key(steps, "Esc");
  Feed(steps);
  int16_t current = 3;
  EXPECT_FALSE(ShowToolList("Tools", table.data(), current, kListPlain, 199));
  EXPECT_EQ(current, 3);
  EXPECT_EQ(NameOf(table[4]), "Drill");
  EXPECT_EQ(feed_->rescues, 0);
}

// The start flag is combined with the mode by a bitwise or. It puts the cursor on the plunge depth
// at once, so 2.5 is typed without any tab before it.
TEST_F(ToolListDialogTest, DepthStartAndF1Confirm) {
  TToolTable table;
  for (auto& t : table) InitToolRec(t, 0);
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "2.5");
  Key(steps, "Tab");   // on to the clearance height
  Key(steps, "F1");
  Feed(steps);
  int16_t current = 6;
  EXPECT_TRUE(ShowToolList("Tools", table.data(), current, kListPasses | kListStartOnDepth, 199));
  EXPECT_EQ(current, 6);
  EXPECT_FLOAT_EQ(+table[6].PlungeDepth, 2.5f);
  EXPECT_EQ(feed_->rescues, 0);
}

// Enter on the last field would go on to the next tool, but it refuses while the tool is
// incomplete. Had it moved on, the selection would be back at 2 instead of 1. F1 confirms all the
// same, so the result is true.
TEST_F(ToolListDialogTest, EnterOnTheLastFieldNeedsTheToolValues) {
  TToolTable table;
  for (auto& t : table) InitToolRec(t, 0);
  std::deque<platform::Message> steps;
  Key(steps, "Up");      // from the name field back to tool 1's station field
  Key(steps, "Enter");   // no depth, no radius: stays on tool 1
  Key(steps, "F1");
  Feed(steps);
  int16_t current = 2;
  EXPECT_TRUE(ShowToolList("Tools", table.data(), current, kListPlain, 199));
  EXPECT_EQ(current, 1);
}

TEST_F(ToolListDialogTest, ConfirmedTableIsSavedAndTheTitleNamesTheTool) {
  CurrentLayer = 0;
  EXPECT_NE(BuildWindowTitle(kProgramVersion).find("NO TOOL!"), std::string::npos);
  std::deque<platform::Message> steps;
  // The return moves from the name, field 9, to field 10, and four tabs lead to field 14, the
  // plunge depth.
  testing::AppendTyped(steps, "Fine V\r");
  Key(steps, "Tab");
  Key(steps, "Tab");
  Key(steps, "Tab");
  Key(steps, "Tab");
  testing::AppendTyped(steps, "0.8\r");  // plunge depth
  Key(steps, "F1");
  Feed(steps);
  LayerToolCommand();
  TToolRec t;
  // Reads the stored record, not a table of the dialog, so this proves that confirming saved it.
  GetToolRec(t, 0);
  EXPECT_EQ(NameOf(t), "Fine V");
  EXPECT_FLOAT_EQ(+t.PlungeDepth, 0.8f);
  EXPECT_NE(BuildWindowTitle(kProgramVersion).find("\"Fine V\""), std::string::npos);
}

// Builds a path file with two tool headers, edits the second and collects the headers again. The
// first must keep its name, and the second its station, since a changed name may not disturb the
// other values.
TEST_F(ToolListDialogTest, FileToolsAreWrittenBackIntoTheirHeaders) {
  testing::PutRecords("PATH.TMP", {});
  int32_t start = 0;
  const TBoxRec box{{1, 0, 0}, {5, 10, 10}};
  for (uint16_t station : {1, 2}) {
    TToolRec t = MakeTool({.name = "Old", .station = station, .tip = 0.5f, .depth = 1});
    testing::AppendToolBlock("PATH.TMP", t, 0, {testing::Move(0, 0), testing::Draw(1, 1)}, box,
                             start);
  }
  std::deque<platform::Message> steps;
  Key(steps, "PgDn");
  for (int i = 0; i < 20; ++i) Key(steps, "Backspace");  // the header's name is 20 wide
  testing::AppendTyped(steps, "New\r");
  Key(steps, "F1");
  Feed(steps);
  EditFileTools("PATH.TMP");
  TToolArray tools;
  TRecordNumbers records{};
  uint16_t count = 0;
  int16_t h = 0;
  OpenElementFile("PATH.TMP", 1, h, 0);
  CollectFileTools(tools, records, count, h);
  CloseFile(h);
  ASSERT_EQ(count, 2);
  // Names come back from a header padded with blanks, so only the beginning is compared; the blank
  // after Old shows that nothing was appended to it.
  EXPECT_EQ(NameOf(tools[0]).substr(0, 4), "Old ");
  EXPECT_EQ(NameOf(tools[1]).substr(0, 4), "New");
  EXPECT_EQ(+tools[1].Station, 2);
}

// The whole number decides, not its low byte: 261 is 256 + 5 and would count as mode 5, with
// passes, if it were cut to eight bits. Negative numbers get the plain list.
TEST(ToolListModes, WorkModeChoosesThePassValues) {
  const struct {
    int16_t work;
    uint8_t mode;
  } cases[] = {{0, kListPasses}, {1, kListPasses}, {2, kListPlain}, {3, kListPlain},
               {4, kListPasses}, {5, kListPasses}, {6, kListPasses}, {7, kListPlain},
               {261, kListPlain}, {-1, kListPlain}};
  for (const auto& c : cases) EXPECT_EQ(ToolListModeForWork(c.work), c.mode) << c.work;
}

// The tools command edits the tools of the layer's path blocks when it has
// any, else the tool table on the current tool.
TEST_F(ToolListDialogTest, ToolsCommandEditsTheLayersPathToolsOrTheTable) {
  CurrentLayer = 2;
  std::string layer;
  CurrentLayerFileName(layer);
  // These records hold a move and a draw but no tool header, so the command has to fall back to
  // the table.
  testing::PutRecords(layer, {testing::Move(0, 0), testing::Draw(1, 1)});
  CurrentTool = 7;
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "Seven\r");
  Key(steps, "F1");
  Feed(steps);
  EditToolsCommand();
  TToolRec t;
  GetToolRec(t, 7);
  EXPECT_EQ(NameOf(t), "Seven");
  EXPECT_EQ(feed_->rescues, 0);

  // Emptying the file first removes the records without a header, so that the appended block is
  // all it contains.
  testing::PutRecords(layer, {});
  int32_t start = 0;
  const TBoxRec box{{1, 0, 0}, {5, 10, 10}};
  testing::AppendToolBlock(layer, MakeTool({.name = "Old", .station = 1, .tip = 0.5f, .depth = 1}),
                           0, {testing::Move(0, 0), testing::Draw(1, 1)}, box, start);
  steps.clear();
  for (int i = 0; i < 20; ++i) Key(steps, "Backspace");
  testing::AppendTyped(steps, "Path\r");
  Key(steps, "F1");
  Feed(steps);
  EditToolsCommand();
  TToolArray tools;
  TRecordNumbers records{};
  uint16_t count = 0;
  int16_t h = 0;
  OpenElementFile(layer, 1, h, 0);
  CollectFileTools(tools, records, count, h);
  CloseFile(h);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(NameOf(tools[0]).substr(0, 4), "Path");
  GetToolRec(t, 7);
  EXPECT_EQ(NameOf(t), "Seven");  // the table is left alone
}

// No input is queued here: the call must give its message and return without opening the list.
TEST_F(ToolListDialogTest, FileWithoutHeadersShowsNoList) {
  testing::PutRecords("PLAIN.TMP", {testing::Move(0, 0), testing::Draw(1, 1)});
  EXPECT_EQ(testing::CountMessageBoxes([] { EditFileTools("PLAIN.TMP"); }), 1u);
  EXPECT_EQ(LastMessageBox().text.substr(0, 7), "No data");
}

// The tool list as the user sees it, with a V-cutter and a ball nose: the
// cutter is drawn narrow at the tip and wide at the shaft, the ball round.
TEST_F(ToolListDialogTest, SnapshotsShowTheCutterShapes) {
  TToolTable table;
  for (auto& t : table) InitToolRec(t, 0);
  TypicalTool(12, table[1]);  // V-cutter 30 degrees, tip 0.2
  TypicalTool(18, table[2]);  // ball nose, radius 2
  platform::Surface shots[3];  // outlive the backends that fill them
  for (int16_t n : {1, 2}) {
    platform::Surface& shot = shots[n];
    // This input takes a picture of the open list into the surface and then cancels, so the call
    // returns without scripted keys.
    testing::UseInput(std::make_unique<testing::ShotThenCancel>(&shot));
    int16_t current = n;
    ShowToolList("Tools", table.data(), current, kListPlain, 199);
    testing::SettleInput();
    ASSERT_FALSE(shot.pixels.empty());
    // The pictures are written to disk only if the environment variable names a folder; the checks
    // below do not depend on it.
    if (const char* dir = std::getenv("ZARN_TEST_SHOTS")) {
      platform::SaveSurfaceBmp(shot, std::string(dir) + "/toollist" + std::to_string(n) + ".bmp");
    }
    // The width of the cutter's fill in a row of the picture box.
    SetFillStyle(1, 11);
    // A sample drawn with the same fill colour gives the pixel value to search for, so the test
    // needs no knowledge of the palette. The picture was taken before, so the sample cannot appear
    // in it.
    DrawFilledRect(700, 500, 710, 510);
    const platform::Pixel fill = platform::Framebuffer().At(705, 505);
    // The span of the fill in a row: the outline takes one pixel each side.
    auto width = [&](int y) {
      int first = -1, last = -1;
      for (int x = 490; x < 633; ++x) {
        if (shot.At(x, y) != fill) continue;
        if (first < 0) first = x;
        last = x;
      }
      // From first to last there are last - first + 1 pixels, and the outline adds one on either
      // side, hence the 3. A row without any fill has width 0.
      return first < 0 ? 0 : last - first + 3;
    };
    const TToolProfile p = ToolPictureProfile(table[size_t(n)]);
    // Pixels per millimetre: the half width of the box is 64 pixels and its height 214, and the
    // smaller quotient makes the profile fit in both directions.
    const double k = std::min((625.0 - 561) / p.R, (368.0 - 154) / p.H);
    const int bottom = 368;
    // Near the tip (0.3 mm up) and at the shaft.
    const double low = 0.3, high = p.H * 0.9;
    const int lowWidth = width(bottom - int(low * k)), highWidth = width(bottom - int(high * k));
    EXPECT_NEAR(highWidth, 2 * p.R * k, 3) << n;
    if (n == 1) {
      // Half the width is the tip radius plus what the flank adds: 0.2 + 0.3 * tan 30 is about
      // 0.373 mm. The tolerance of 3 pixels allows for rounding.
      EXPECT_NEAR(lowWidth, 2 * (0.2 + 0.3 * std::tan(30 * 3.14159265 / 180)) * k, 3);
    } else {
      // The ball's centre lies 2 mm up, so a row at 0.3 mm is 1.7 mm below it, and half the chord
      // is the root of 4 - 2.89, about 1.05 mm.
      EXPECT_NEAR(lowWidth, 2 * std::sqrt(4 - 1.7 * 1.7) * k, 3);
    }
  }
  // Replaces the last picture input, which still points to a local surface, before that surface
  // goes out of scope.
  testing::UseFieldFeed({});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
