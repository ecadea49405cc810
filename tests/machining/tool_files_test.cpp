/*
 * Checks saving and loading of tool files against the tool table kept in the settings. A file is a
 * 204-byte note followed by 140-byte tool records: 28204 bytes for all 200 tools, 1604 for a page
 * of ten. Tests write files through the code or build them byte by byte, load them and compare the
 * raw table, so a change outside the intended tools shows up as well. The last two tests go
 * through the dialogs with pushed keys and through the start tools.
 */
#include "machining/tool_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "platform/window.h"
#include "support/build_paths.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CountMessageBoxes;
using testing::MakeTool;
using testing::NameOf;

// Returns the table as raw bytes, 200 records of 140 each. Comparing these instead of single
// fields also covers the reserved bytes and the tools a test did not mean to touch.
std::vector<uint8_t> Table() {
  std::vector<uint8_t> t(28000);
  ReadSection(15, t.data(), uint16_t(t.size()));
  return t;
}

// The explicit length keeps the zero bytes inside a record, at which a plain C string would end.
std::string Bytes(const TToolRec& t) { return std::string(reinterpret_cast<const char*>(&t), sizeof t); }

class ToolFilesTest : public testing::ToolTableFolder {
 protected:
  void TearDown() override {
    platform::UseHeadlessBackend(800, 600);
    ToolTableFolder::TearDown();
  }
  // A table with a tool in every page and a 40-character name.
  void FillTable() {
    // Steps of 7 are shorter than a page of ten, so no page is left out; the last tool set here is
    // 196.
    for (int16_t i = 0; i < kToolCount; i += 7) {
      TToolRec t = MakeTool({"Tool", uint16_t(i + 1), 0.01f * float(i), 15.0f, 0, 2.0f, 0.5f});
      t.Colour = uint16_t(i % 31);
      // Marks a reserved byte, so the round trip notices if only the known fields are carried
      // over. The largest value, 196, still fits a byte.
      t.Reserved3[1] = uint8_t(i);
      SetToolRec(t, i);
    }
    SetToolRec(MakeTool({"0123456789012345678901234567890123456789", 9, 1, 0, 0, 2, 1}), 199);
  }
  // A tool file of the records behind a note.
  void WriteToolFile(const std::string& name, const std::vector<TToolRec>& tools,
                     size_t extraBytes = 0) {
    // The note field has a fixed size: a length byte, the text, then zeros. The replacement below
    // is as long as what it replaces, so the first record stays at offset 204.
    std::string bytes(204, '\0');
    bytes[0] = 4;
    bytes.replace(1, 4, "Note");
    for (const TToolRec& t : tools) bytes += Bytes(t);
    bytes += std::string(extraBytes, '\x11');
    WriteFile(name, bytes);
  }
  // The folder the tool dialogs start in.
  void SetToolFolder(const std::string& folder) {
    // The section holds a length byte and up to 255 characters, so the folder passed in must not
    // be longer than that.
    uint8_t bytes[256] = {};
    bytes[0] = uint8_t(folder.size());
    std::memcpy(bytes + 1, folder.data(), folder.size());
    WriteSection(kToolFolderSection, bytes, sizeof bytes);
  }
};

TEST_F(ToolFilesTest, WholeTableRoundTripIsByteIdentical) {
  FillTable();
  const std::vector<uint8_t> table = Table();
  TFileNote note{};
  note[0] = 5;
  std::memcpy(note.data() + 1, "Shop1", 5);
  ASSERT_TRUE(WriteToolTableFile(Path("A.WZB"), note));
  const std::string a = ReadFile("A.WZB");
  ASSERT_EQ(a.size(), 28204u);
  EXPECT_EQ(a.substr(0, 6), std::string("\x05Shop1"));
  EXPECT_EQ(a.substr(204), std::string(table.begin(), table.end()));

  WriteDefaultSettings();
  // Makes sure the defaults really differ, as otherwise the load below could do nothing and still
  // pass.
  ASSERT_NE(Table(), table);
  EXPECT_EQ(CountMessageBoxes([&] { EXPECT_TRUE(ReadToolTableFile(Path("A.WZB"))); }), 0u);
  EXPECT_EQ(Table(), table);
  // Saving the loaded table again must give the same file, so neither direction drops or
  // normalises a byte.
  ASSERT_TRUE(WriteToolTableFile(Path("B.WZB"), note));
  EXPECT_EQ(ReadFile("B.WZB"), a);
}

TEST_F(ToolFilesTest, OldVersionRecordsAreUpgradedOnLoad) {
  std::vector<TToolRec> tools(200);
  for (int16_t i = 0; i < kToolCount; ++i) {
    tools[size_t(i)] = MakeTool({"Old", 1, 0.1f, 0, 0, 2, 0.3f});
    tools[size_t(i)].Version = 52;
    // This field and the two reserved ones hold leftovers that the upgrade from version 52 to 53
    // must clear, while PlungeDepth has to survive.
    tools[size_t(i)].PlungeAngle = 33.0f;
    tools[size_t(i)].Reserved1 = 8;
    std::memset(tools[size_t(i)].Reserved2, 0xAB, 4);
  }
  WriteToolFile("OLD.WZB", tools);
  ASSERT_TRUE(ReadToolTableFile(Path("OLD.WZB")));
  // The first and the last tool, so an upgrade that stops early is noticed.
  for (int16_t i : {int16_t(0), int16_t(199)}) {
    TToolRec t;
    GetToolRec(t, i);
    EXPECT_EQ(t.Version, 53);
    EXPECT_EQ(float(t.PlungeAngle), 0.0f);
    EXPECT_EQ(t.Reserved1, 0);
    EXPECT_EQ(t.Reserved2[0], 0);
    EXPECT_FLOAT_EQ(float(t.PlungeDepth), 0.3f);
  }
}

TEST_F(ToolFilesTest, ShortFileLoadsItsWholeLeadingToolsOnly) {
  FillTable();
  const std::vector<uint8_t> before = Table();
  // Three tools and half of a fourth.
  std::vector<TToolRec> tools(3, MakeTool({"Short", 4, 0.2f, 0, 0, 2, 0.4f}));
  // Leaves 3 * 140 + 70 = 490 bytes behind the note: three whole records and a rest of 70 that
  // must not reach tool 3.
  WriteToolFile("SHORT.WZB", tools, 70);
  ASSERT_TRUE(ReadToolTableFile(Path("SHORT.WZB")));
  const std::vector<uint8_t> after = Table();
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(std::memcmp(after.data() + i * 140, &tools[i], 140), 0) << i;
  EXPECT_EQ(std::memcmp(after.data() + 3 * 140, before.data() + 3 * 140, 28000 - 3 * 140), 0);
}

TEST_F(ToolFilesTest, PageFilesSaveTenToolsAndLoadIntoTheirPageOnly) {
  FillTable();
  ASSERT_TRUE(WriteToolPageFile(Path("P190.WZB"), TFileNote{}, 190));
  const std::string page = ReadFile("P190.WZB");
  ASSERT_EQ(page.size(), 1604u);
  const std::vector<uint8_t> table = Table();
  // Page 190 is the last one, so its ten records run to the end of the table.
  EXPECT_EQ(page.substr(204), std::string(table.begin() + 190 * 140, table.end()));
  // A page has to start at a multiple of ten; 45 is refused without leaving a file behind.
  EXPECT_FALSE(WriteToolPageFile(Path("P45.WZB"), TFileNote{}, 45));
  EXPECT_FALSE(Exists("P45.WZB"));

  std::vector<TToolRec> five;
  for (int i = 0; i < 5; ++i) five.push_back(MakeTool({"Page", uint16_t(60 + i), 0.3f, 0, 0, 2, 1}));
  WriteToolFile("FIVE.WZB", five);
  ASSERT_TRUE(ReadToolPageFile(Path("FIVE.WZB"), 60));
  const std::vector<uint8_t> after = Table();
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(std::memcmp(after.data() + (60 + i) * 140, &five[i], 140), 0) << i;
  // The five records go to tools 60 to 64. Everything before them stays, and so do tools 65 to 69
  // of the same page, for which the file has nothing.
  EXPECT_EQ(std::memcmp(after.data(), table.data(), 60 * 140), 0);
  EXPECT_EQ(std::memcmp(after.data() + 65 * 140, table.data() + 65 * 140, 28000 - 65 * 140), 0);

  // A whole-table file loaded into a page takes its tools 0-9.
  ASSERT_TRUE(WriteToolTableFile(Path("ALL.WZB"), TFileNote{}));
  ASSERT_TRUE(ReadToolPageFile(Path("ALL.WZB"), 100));
  EXPECT_EQ(std::memcmp(Table().data() + 100 * 140, after.data(), 10 * 140), 0);
}

TEST_F(ToolFilesTest, LongNamesAreCutAndImplausibleToolsAreNamed) {
  std::vector<TToolRec> tools(10, MakeTool({"Fine", 1, 0.1f, 0, 0, 2, 0.5f}));
  tools[3].Name[0] = 200;  // a length byte past the name field
  tools[6].SpindleSpeed = -5.0f;
  WriteToolFile("ODD.WZB", tools);
  EXPECT_EQ(CountMessageBoxes([&] { EXPECT_TRUE(ReadToolTableFile(Path("ODD.WZB"))); }), 1u);
  // One box covers both odd tools and names the first. Tool 3 is reported for its length byte of
  // 200, although the name is cut to 40 and the stored tool then passes as plausible.
  EXPECT_EQ(LastMessageBox().text, "Implausible tool values, first tool 3");
  TToolRec t;
  GetToolRec(t, 3);
  EXPECT_EQ(t.Name[0], 40);
  EXPECT_FALSE(IsImplausibleTool(t));
  std::string description;
  ToolDescription(t, description);  // reads no byte past the record
  GetToolRec(t, 6);
  // An implausible number is only reported; it is stored as the file has it.
  EXPECT_FLOAT_EQ(float(t.SpindleSpeed), -5.0f);

  EXPECT_EQ(CountMessageBoxes([&] { EXPECT_TRUE(ReadToolPageFile(Path("ODD.WZB"), 50)); }), 1u);
  // The number in the box is the place in the table: page 50 plus record 3 of the file.
  EXPECT_EQ(LastMessageBox().text, "Implausible tool values, first tool 53");
}

TEST_F(ToolFilesTest, FilesOfAnotherKindAreRefusedAndTheTableStays) {
  FillTable();
  const std::vector<uint8_t> before = Table();
  const TToolRec fine = MakeTool({"Fine", 1, 0.1f, 0, 0, 2, 0.5f});
  TToolRec unknown = fine;
  // One above the current version 53, so its layout cannot be assumed.
  unknown.Version = 54;
  TToolRec blank{};
  WriteToolFile("NOTE.WZB", {});                           // a note without tools
  // With one byte more than 200 records, the file is larger than a whole table can be.
  WriteToolFile("LONG.WZB", std::vector<TToolRec>(200, fine), 1);
  // The bad record comes second here and in the next file, so a loader that stored tools while
  // still checking would already have changed the table.
  WriteToolFile("NEWER.WZB", {fine, unknown});
  WriteToolFile("ZERO.WZB", {fine, blank});
  WriteFile("TINY.WZB", "WZB");
  for (const char* name : {"NOTE.WZB", "LONG.WZB", "NEWER.WZB", "ZERO.WZB", "TINY.WZB"}) {
    EXPECT_EQ(CountMessageBoxes([&] { EXPECT_FALSE(ReadToolTableFile(Path(name))); }), 1u) << name;
    EXPECT_EQ(LastMessageBox().text, "This is not a tool file!");
    EXPECT_EQ(CountMessageBoxes([&] { EXPECT_FALSE(ReadToolPageFile(Path(name), 70)); }), 1u);
    EXPECT_EQ(Table(), before) << name;
  }
  // A missing file: the checked open reports it, nothing changes.
  EXPECT_FALSE(ReadToolTableFile(Path("MISSING.WZB")));
  EXPECT_EQ(PendingErrorCode, kErrReset);
  EXPECT_EQ(Table(), before);
}

// Unlike a merely implausible value such as a negative speed, a NaN or an infinity in any of the
// tried fields refuses the whole file, and the sound tools around it are not loaded either.
TEST_F(ToolFilesTest, ToolsHoldingValuesThatAreNoNumberAreRefusedAsDamage) {
  FillTable();
  const std::vector<uint8_t> before = Table();
  const TToolRec fine = MakeTool({"Fine", 1, 0.1f, 0, 0, 2, 0.5f});
  // One damaged value in the second tool of each file, among the values the
  // picture, the paths and the program use and one kept only in the record.
  struct Case {
    const char* name;
    void (*damage)(TToolRec&);
  } cases[] = {
      {"FLANK.WZB", [](TToolRec& t) { t.FlankAngle = NAN; }},
      {"DEPTH.WZB", [](TToolRec& t) { t.PlungeDepth = INFINITY; }},
      {"FEED.WZB", [](TToolRec& t) { t.FeedXY = -INFINITY; }},
      {"LIFE.WZB", [](TToolRec& t) { t.ToolLife = NAN; }},
      {"INFEED.WZB", [](TToolRec& t) { t.Infeed[4] = INFINITY; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TToolRec damaged = fine;
    c.damage(damaged);
    WriteToolFile(c.name, {fine, damaged, fine});
    EXPECT_EQ(CountMessageBoxes([&] { EXPECT_FALSE(ReadToolTableFile(Path(c.name))); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "This is not a tool file!");
    EXPECT_EQ(CountMessageBoxes([&] { EXPECT_FALSE(ReadToolPageFile(Path(c.name), 70)); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "This is not a tool file!");
    EXPECT_EQ(Table(), before);
  }
}

TEST_F(ToolFilesTest, DialogsSaveAndLoadInTheToolFolderAndRefuseOtherFiles) {
  namespace fs = std::filesystem;
  fs::create_directories(Path("tools"));
  SetToolFolder(Path("tools") + "/");
  FillTable();
  const std::vector<uint8_t> table = Table();
  TFileNote drawingNote{};
  drawingNote[0] = 3;
  std::memcpy(drawingNote.data() + 1, "Sig", 3);
  // The hook refers to a local variable, so it is taken out again at the end of the test.
  CurrentNoteHook = [&] { return &drawingNote; };

  testing::UseScriptedInput({});
  // The name is typed without an extension and the save adds .WZB; the load further down gets the
  // full name.
  for (uint8_t k : {'m', 'i', 'n', 'e', '\r'}) PushKey(k);
  SaveToolFile();
  const std::string saved = ReadFile("tools/mine.WZB");
  ASSERT_EQ(saved.size(), 28204u);
  EXPECT_EQ(saved[0], 0);  // the note field started empty
  EXPECT_EQ(drawingNote[0], 3);  // and the drawing's note came back

  WriteDefaultSettings();
  // Set after the defaults are written, so that the dialog finds this folder and not a default
  // one.
  SetToolFolder(Path("tools") + "/");
  for (uint8_t k : {'m', 'i', 'n', 'e', '.', 'W', 'Z', 'B', '\r'}) PushKey(k);
  LoadToolFile();
  EXPECT_EQ(Table(), table);

  // A drawing renamed to a tool file is refused by its content.
  std::string drawing(5000, '\x42');
  // The size alone would pass: 5000 - 204 leaves 4796 bytes, enough for 34 whole records and a
  // rest, as in a short tool file.
  drawing.replace(0, 8, "ZARNSLD1");
  fs::create_directories(Path("other"));
  WriteFile("other/plate.WZB", drawing);
  WriteDefaultSettings();
  SetToolFolder(Path("other") + "/");
  const std::vector<uint8_t> fresh = Table();
  // The refusal's box is the file-level test's; here it stays silent.
  SilentMode = 1;
  testing::UseScriptedInput({});
  for (uint8_t k : {'p', 'l', 'a', 't', 'e', '.', 'W', 'Z', 'B', '\r'}) PushKey(k);
  LoadToolFile();
  SilentMode = 0;
  EXPECT_EQ(Table(), fresh);

  // The page dialog and a cancel.
  testing::UseScriptedInput({});
  // The tool folder is still the second one, so the page file lands beside the renamed drawing.
  for (uint8_t k : {'p', 'a', 'g', 'e', '\r'}) PushKey(k);
  SaveToolBlockFile(50);
  EXPECT_EQ(ReadFile("other/page.WZB").size(), 1604u);
  LoadToolBlockFile(60);  // cancelled by the scripted input
  EXPECT_EQ(Table(), fresh);
  CurrentNoteHook = nullptr;
}

TEST_F(ToolFilesTest, ShippedStartToolsFillAFreshTable) {
  namespace fs = std::filesystem;
  const std::string shipped = std::string(ZARN_SHIPPED) + "/" + kStartToolFile;
  ASSERT_EQ(fs::file_size(shipped), 28204u);
  fs::copy_file(shipped, Path(kStartToolFile));

  // A table with a defined tool below 50 keeps it all.
  SetToolRec(MakeTool({"Mine", 1, 0.1f, 0, 0, 2, 0.5f}), 49);
  const std::vector<uint8_t> mine = Table();
  LoadStartTools();
  EXPECT_EQ(Table(), mine);

  WriteDefaultSettings();
  EXPECT_EQ(CountMessageBoxes([] { LoadStartTools(); }), 0u);
  // Tip and ball are radii and flank is half the cutter's angle: a 3 mm end mill has tip 1.5, a 3
  // mm ball nose has tip 0 and ball 1.5, and the 60 degree cutter has flank 30.
  struct {
    int16_t n;
    const char* name;
    float tip, flank, ball;
  } expected[] = {{0, "V-Cutter 30", 0.05f, 15, 0},  {1, "V-Cutter 60", 0.05f, 30, 0},
                  {2, "V-Cutter 90", 0.1f, 45, 0},   {3, "End Mill 1mm", 0.5f, 0, 0},
                  {4, "End Mill 2mm", 1.0f, 0, 0},   {5, "End Mill 3mm", 1.5f, 0, 0},
                  {6, "End Mill 6mm", 3.0f, 0, 0},   {7, "Ball Nose 3mm", 0, 0, 1.5f},
                  {8, "Ball Nose 2mm", 0, 0, 1.0f},  {9, "Drill 3mm", 1.5f, 0, 0}};
  for (const auto& e : expected) {
    TToolRec t;
    GetToolRec(t, e.n);
    EXPECT_EQ(NameOf(t), e.name);
    EXPECT_FLOAT_EQ(float(t.TipRadius), e.tip);
    EXPECT_FLOAT_EQ(float(t.FlankAngle), e.flank);
    EXPECT_FLOAT_EQ(float(t.BallRadius), e.ball);
    EXPECT_TRUE(ToolComplete(t)) << e.name;
    EXPECT_FALSE(IsImplausibleTool(t)) << e.name;
  }
  TToolRec rest;
  // The first tool after the ten shipped ones must still be a default.
  GetToolRec(rest, 10);
  EXPECT_TRUE(IsDefaultTool(rest));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
