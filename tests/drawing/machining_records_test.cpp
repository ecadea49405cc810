/*
 * Writes small files of 13-byte element records into a temporary program folder, runs the record
 * scanners, file changers and questions on them, and compares return values, file contents and
 * global state. The scan tests come first, then the tests that rewrite files, then the ones that
 * ask the user, and last the helpers that prepare a command. Much of the behaviour depends on
 * globals such as the two Ask options, the current layer and the selection flag, so the fixture
 * resets them before a test runs. Where a question is expected, its answer key has to be queued
 * before the call, because the box takes its input from that queue.
 */
#include "drawing/machining_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/text_file.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/pointer_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Recs = std::vector<TElementRec>;

// Builds a record from an opcode and optional coordinates; those left out are zero, so a case
// lists just the values it depends on.
TElementRec R(uint8_t op, float x = 0, float y = 0, float z = 0) { return TElementRec{op, x, y, z}; }

// Packs the records without header or padding, so the result is the exact image of a file.
// Comparing it with ReadFile checks a file byte for byte, which Decode alone can't do.
std::string Bytes(const Recs& records) {
  std::string out;
  for (const TElementRec& r : records) {
    uint8_t b[13];
    EncodeElementRec(r, b);
    out.append(reinterpret_cast<const char*>(b), 13);
  }
  return out;
}

// Reads whole records and drops a partial tail: 29 bytes give two records and the last 3 bytes are
// ignored. A test that cares about a torn tail must therefore look at the raw file as well.
Recs Decode(const std::string& bytes) {
  Recs out;
  for (size_t at = 0; at + 13 <= bytes.size(); at += 13) {
    out.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
  }
  return out;
}

// Reduces records to their opcodes in file order, for tests about which records survive and not
// about their coordinates.
std::vector<uint8_t> Ops(const Recs& records) {
  std::vector<uint8_t> ops;
  for (const TElementRec& r : records) ops.push_back(r.Op);
  return ops;
}

// n plain records (a move and draws), then the given ones.
Recs Padded(size_t n, const Recs& tail) {
  // The first record of the tail lands at zero-based index n, so Padded(499, ...) makes it the
  // 500th record. With n at 0 the result is the tail alone.
  Recs out;
  for (size_t i = 0; i < n; ++i) out.push_back(R(i == 0 ? 11 : 10, float(i), 1));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// One toolpath block: header records, a 3D path and the end record.
Recs ToolpathBlock() {
  // Of these 18 records, five survive stripping: 11, 10, 12, 27 and 128. The end record 9 goes
  // together with the header. The block also holds depth points, so it can trigger the tool
  // question, the depth question or both.
  return {R(1, 0, 0, 5),  R(5, 10, 10), R(6),         R(7),        R(150, 1),     R(151, 2),
          R(152),         R(153),       R(154),       R(155, 0, 1), R(156, 0, 2), R(157, 3),
          R(11, 1, 1, -5), R(10, 2, 2, -1), R(12, 3, 3, -2), R(27, 4, 4, 1), R(128, 2), R(9)};
}

using zarn::testing::MakeTextFile;

// Must stay equal to text 42 in the file written by SetUp, since tests compare the text of the box
// with it.
constexpr const char* kNoData = "No data: layer or selection is empty!";

// Gives a test its own folder with an open text file, empty layer files and an empty selection,
// and sets the globals the tested functions read. Without that reset, an option or exit code left
// by one test would change the outcome of the next.
class MachiningRecordsTest : public testing::TempProgramFolder {
 protected:
  // The base class goes first because the files below are written into the folder it prepares.
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    // The numbers are the indexes by which the program looks its texts up. Tests check the wording
    // of several of them, so a change here must be repeated in the expectations.
    WriteFile(kTextFileName, MakeTextFile({{42, kNoData},
                                           {134, "Delete"},
                                           {609, "Cancel"},
                                           {1018, "Contours are tied to objects."},
                                           {1019, "Remove them and go on?"},
                                           {1083, "Keep them (OK) or delete them?"},
                                           {1493, "OK"},
                                           {1505, "Attention"},
                                           {1511, "Layer "},
                                           {1632, "Tool records."},
                                           {1633, "Depth points."},
                                           {1634, "Tool records and depth points."}},
                                          1700));
    OpenTextFile();
    ASSERT_TRUE(TextFileVar.IsOpen());
    SilentMode = 0;
    MouseButtonState = 0;
    CommandCode = 0;
    // Cancelled questions set this to 4, and tests compare it with 0 or 4, so it has to start at
    // 0.
    ExitCode = 0;
    HighestLayer = 4;
    CurrentLayer = 0;
    SelectionActive = 0;
    AskToolRecordsOption = 1;
    Ask3DPointsOption = 1;
    std::fill(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), 0);
    // Relies on HighestLayer set above: layers 0 to 4 get an empty file, so a test that fills one
    // layer finds the others present but without records.
    for (int16_t i = 0; i <= HighestLayer; ++i) WriteFile(LayerFileNameBare(i), "");
    WriteFile(kSelectionFileName, "");
    AllocUndoStores();
    // A key left over from earlier would answer the first box of the coming test.
    ClearKeyQueue();
  }
  // Closes and frees what SetUp opened before the base class ends its work on the folder that
  // holds the text file.
  void TearDown() override {
    FreeUndoStores();
    ClearKeyQueue();
    CloseTextFile();
    SelectionActive = 0;
    HighestLayer = 0;
    CurrentLayer = 0;
    TempProgramFolder::TearDown();
  }

  // Replaces an existing file of that name, which lets loops reuse one name, and returns the full
  // path for the function under test.
  std::string Put(const std::string& name, const Recs& records) {
    WriteFile(name, Bytes(records));
    return Path(name);
  }
  Recs Get(const std::string& name) { return Decode(ReadFile(name)); }

  // The keys that answer the next box: F1 keeps, F2 removes, Esc closes.
  static void AnswerKeep() { PushExtendedKey(59); }
  static void AnswerRemove() { PushExtendedKey(60); }
  static void AnswerClose() { PushKey(27); }
  // The count runs on across boxes, so tests note it first and compare the difference.
  uint32_t Shown() const { return LastMessageBox().shownCount; }
};

// --- Tests ----------------------------------------------------------------------------------

TEST_F(MachiningRecordsTest, ToolRecordsAreLookedForInTheFirst500Records) {
  // The limit is tested from both sides: index 499 is the 500th record and is seen, index 500 is
  // not. Opcodes 152 to 154 don't count for this scan, although Has3DOrToolRecords does report a
  // 153.
  struct Case {
    size_t at;
    uint8_t op;
    bool found;
  } cases[] = {
      {0, 150, true},   {0, 151, true},   {3, 155, true},   {3, 156, true},
      {499, 157, true}, {500, 157, false},  // begins after record 500: missed
      {0, 152, false},  {0, 153, false},  {0, 154, false},  {0, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.op) << " at " << c.at);
    const std::string f = Put("t.TMP", Padded(c.at, {R(c.op)}));
    EXPECT_EQ(HasToolRecords(f), c.found);
  }
  // A missing file is reported by the checked open and has none.
  EXPECT_FALSE(HasToolRecords(Path("none.TMP")));
  EXPECT_EQ(PendingErrorCode, kErrReset);
}

TEST_F(MachiningRecordsTest, ObjectTagsAndAngleRecords) {
  // The tag limit is strict: -1000.5 is a tag and -1000 is not. The value counts on a move-to
  // record (op 11) but not on a draw, and a tag at index 500 lies beyond the range searched.
  EXPECT_TRUE(HasObjectTags(Put("a.TMP", {R(11, 0, 0, -1000.5f)})));
  EXPECT_FALSE(HasObjectTags(Put("a.TMP", {R(11, 0, 0, -1000)})));
  EXPECT_FALSE(HasObjectTags(Put("a.TMP", {R(10, 0, 0, -5000)})));
  EXPECT_FALSE(HasObjectTags(Put("a.TMP", Padded(500, {R(11, 0, 0, -5000)}))));
  // Angle records are searched much further than tags: index 4999 is the 5000th record and is
  // still found, index 5000 is not.
  EXPECT_TRUE(HasAngleRecords(Put("a.TMP", Padded(4999, {R(131)}))));
  EXPECT_FALSE(HasAngleRecords(Put("a.TMP", Padded(5000, {R(131)}))));
}

TEST_F(MachiningRecordsTest, ScanRecordKindsFollowsTheAskedKindsAndTheOptions) {
  const std::string tools = Put("tools.TMP", Padded(6000, {R(157)}));  // beyond one block
  // Holds several kinds at once to show that a single kind is returned, not a sum of bits. Flags
  // 11 ask for 1, 2 and 8 and give 2; without the 2, flags 9 give 8; flag 1 alone gives 1.
  const std::string both = Put("both.TMP", {R(11), R(12, 1, 1, -1), R(5), R(150)});
  const std::string plain = Put("plain.TMP", {R(11), R(10, 1, 1)});
  struct Case {
    std::string file;
    uint8_t flags, askTools, ask3D, result;
  } cases[] = {
      {tools, 1, 1, 1, 1},  {tools, 2, 1, 1, 0},  {tools, 1, 0, 1, 0},
      {both, 11, 1, 1, 2},  {both, 9, 1, 1, 8},   {both, 1, 1, 1, 1},
      {both, 11, 0, 1, 2},  {both, 11, 1, 0, 8},  {plain, 11, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file << " flags " << int(c.flags) << " options "
                                    << int(c.askTools) << int(c.ask3D));
    // An option switched off removes its kind from what was asked. For the mixed file with flags
    // 11, switching the depth option off changes the result from 2 to 8.
    AskToolRecordsOption = c.askTools;
    Ask3DPointsOption = c.ask3D;
    EXPECT_EQ(ScanRecordKinds(c.file, c.flags), c.result);
  }
  // Nothing asked that the options allow: the file is not even opened.
  AskToolRecordsOption = 0;
  Ask3DPointsOption = 0;
  EXPECT_EQ(ScanRecordKinds(Path("none.TMP"), 11), 0);
  // A failed open leaves an error code behind, as the missing file in the first test shows, so
  // zero here tells that no open was tried.
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(MachiningRecordsTest, DepthPointsOnlyCountWhileTheOptionAsksForThem) {
  // One file gives both answers, so the option alone makes the difference.
  const std::string f = Put("3d.TMP", {R(11), R(12, 1, 1, -2)});
  Ask3DPointsOption = 0;
  EXPECT_FALSE(HasDepthPoints(f));
  Ask3DPointsOption = 1;
  EXPECT_TRUE(HasDepthPoints(f));
  EXPECT_FALSE(HasDepthPoints(Put("2d.TMP", {R(11), R(10, 1, 1)})));
}

TEST_F(MachiningRecordsTest, ThreeDimensionalOrToolRecords) {
  // Bit 1 stands for 3D points (op 12 or 27) and bit 2 for tool records, so 3 means both. The
  // padded case places them behind 7000 plain records, showing that this scan has no 500-record
  // limit.
  struct Case {
    Recs records;
    uint8_t bits;
  } cases[] = {
      {{R(11), R(10)}, 0},
      {{R(11), R(12)}, 1},
      {{R(27)}, 1},
      {{R(153)}, 2},
      {Padded(7000, {R(12), R(150)}), 3},
      {ToolpathBlock(), 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Has3DOrToolRecords(Put("f.TMP", c.records)), c.bits);
  }
}

TEST_F(MachiningRecordsTest, PointPatterns) {
  // A pattern consists of moves, each followed by at most one draw that stays where the move
  // ended. The comparison has a tolerance: a draw at 1.0005 after a move to 1 still counts as in
  // place, a draw at 2 does not. Depth doesn't matter for op 10, but an op 12 rules the pattern
  // out even on the same spot.
  struct Case {
    const char* name;
    Recs records;
    bool pattern;
  } cases[] = {
      {"moves only", {R(11, 1, 1), R(11, 2, 2), R(11, 3, 3)}, true},
      {"plunges in place", {R(11, 1, 1), R(10, 1.0005f, 1), R(11, 5, 5), R(10, 5, 5, -2)}, true},
      {"a draw elsewhere", {R(11, 1, 1), R(10, 2, 1)}, false},
      {"a second draw", {R(11, 1, 1), R(10, 1, 1), R(10, 1, 1)}, false},
      {"a draw first", {R(10, 1, 1)}, false},
      {"a 3D point", {R(11, 1, 1), R(12, 1, 1)}, false},
      {"beyond 1000 records", Padded(0, [] {
         // The 1000 moves end at 999, 0, and the draw to 99, 99 would break the pattern if it were
         // looked at. It sits at index 1000, just past the range, so the answer stays true.
         Recs r;
         for (int i = 0; i < 1000; ++i) r.push_back(R(11, float(i), 0));
         r.push_back(R(10, 99, 99));
         return r;
       }()), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPointPattern(Put("p.TMP", c.records)), c.pattern);
  }
}

TEST_F(MachiningRecordsTest, ClosedContours) {
  // A contour is closed when it leaves its start and comes back within a small tolerance, such as
  // 0.0005. A single draw onto the start isn't enough. One open contour makes the whole answer
  // false, while input without contours counts as closed.
  struct Case {
    const char* name;
    Recs records;
    bool closed;
  } cases[] = {
      {"move to A, draw to B, draw back to A", {R(11, 0, 0), R(10, 5, 0), R(10, 0, 0.0005f)}, true},
      {"move to A, draw to A", {R(11, 0, 0), R(10, 0, 0)}, false},
      {"open triangle", {R(11, 0, 0), R(10, 5, 0), R(10, 5, 5)}, false},
      {"second contour open",
       {R(11, 0, 0), R(10, 5, 0), R(10, 0, 0), R(11, 9, 9), R(10, 8, 8), R(10, 7, 9)},
       false},
      {"both closed, 3D and other records between",
       {R(157), R(11, 0, 0), R(12, 5, 0, -1), R(128, 3), R(10, 0, 0), R(11, 9, 9), R(10, 8, 8),
        R(10, 9, 9)},
       true},
      {"no points", {R(157), R(9)}, true},
      {"nothing", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TElementArray a;
    // Count has to be set before the allocation, which takes the number of records from the array
    // itself.
    a.Count = int32_t(c.records.size());
    AllocElementArray(a);
    std::copy(c.records.begin(), c.records.end(), a.Records.get());
    EXPECT_EQ(ContoursClosed(a), c.closed);
    FreeElementArray(a);
    // The file version must agree with the in-memory version on the same records, so both run on
    // every case.
    EXPECT_EQ(FileContoursClosed(Put("c.TMP", c.records)), c.closed);
  }
}

TEST_F(MachiningRecordsTest, DepthsAndToolBlocks) {
  const std::string f = Put("d.TMP", {R(157), R(156, 0, 2), R(11), R(10, 1, 1), R(12, 0, 0, -3),
                                      R(12, 0, 0, 1.5f), R(157), R(156, 0, 4), R(11, 2, 2),
                                      R(155, 0, 2), R(155, 0, 0), R(155, 0, -1), R(155, 0, 0.5f)});
  // Starts at a value no depth here has, so the checks show that the call sets it. For the flat
  // file below it must be put back to 0 from the 2 found here.
  float max = -1;
  EXPECT_EQ(MaxPathDepth(f, max), 2);
  EXPECT_FLOAT_EQ(max, 2.0f);  // the second plunge depth has no draws after it
  // The lowest op 12 depth is -3, and the given distance of 1 is taken off it: -3 - 1 = -4.
  EXPECT_FLOAT_EQ(MinDepthBelow(f, 1), -4.0f);
  // An op 155 counts when its Z is above zero: 2 and 0.5 do, 0 and -1 don't.
  EXPECT_EQ(CountPassRecords(f), 2);

  // The -7 belongs to an op 10 with no plunge depth before it and is ignored by both functions.
  // The depth stays 0, and the lower limit becomes 0 - 0.25 = -0.25.
  const std::string flat = Put("flat.TMP", {R(11), R(10, 1, 1, -7)});
  EXPECT_EQ(MaxPathDepth(flat, max), 0);
  EXPECT_FLOAT_EQ(max, 0.0f);
  EXPECT_FLOAT_EQ(MinDepthBelow(flat, 0.25f), -0.25f);
}

TEST_F(MachiningRecordsTest, DeepestPointsAreMarked) {
  // Op 10 takes the plunge depth of the op 156 before it; op 12 its own Z.
  const std::string f = Put("m.TMP", {R(11), R(10, 1, 1, 9), R(156, 0, 2), R(11), R(10, 2, 2),
                                      R(12, 3, 3, 2), R(12, 4, 4, 1.5f), R(27, 5, 5, 2)});
  std::vector<float> depths;
  VisitPointDepths(f, [&](const TElementRec&, float z) { depths.push_back(z); });
  // Moves are not visited. The first draw comes before any op 156 and so keeps its own Z of 9; the
  // next has Z 0 but reports the plunge depth 2. The op 27 reports its own Z.
  EXPECT_EQ(depths, (std::vector<float>{9, 2, 2, 1.5f, 2}));
  EXPECT_EQ(MarkDepthLevel(f, 0), 1);  // the draw at 9 lies deepest
  // Without the draw at 9 the greatest depth is 2. The op 10 reaches it through the plunge depth
  // and the first op 12 through its own Z, so two points are marked; the one at 1.5 is not.
  const std::string g = Put("n.TMP", {R(156, 0, 2), R(11), R(10, 2, 2), R(12, 3, 3, 2),
                                      R(12, 4, 4, 1.5f)});
  EXPECT_EQ(MarkDepthLevel(g, 0), 2);
  // A lone move has no depth to report, so nothing is marked.
  EXPECT_EQ(MarkDepthLevel(Put("e.TMP", {R(11)}), 0), 0);
}

TEST_F(MachiningRecordsTest, DamagedFilesAreReadWithoutHarm) {
  // Not-a-number values everywhere and a torn last record.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Six whole records and 3 stray bytes, 81 bytes in all. Comparisons with NaN are false, so each
  // scan below has to reach a sensible answer when neither "less" nor "greater" holds.
  const std::string torn =
      Bytes({R(11, nan, nan, nan), R(12, 0, 0, nan), R(10, nan, 1, -1e30f), R(156, 0, nan),
             R(155, 0, nan), R(150)}) +
      "\x0b\x01\x02";
  WriteFile("bad.TMP", torn);
  const std::string f = Path("bad.TMP");
  EXPECT_TRUE(HasToolRecords(f));
  // NaN is not below -1000, so the move carries no tag.
  EXPECT_FALSE(HasObjectTags(f));
  EXPECT_EQ(Has3DOrToolRecords(f), 3);
  EXPECT_FALSE(IsPointPattern(f));
  EXPECT_FALSE(FileContoursClosed(f));
  float max = 0;
  // The plunge depth is NaN and must not be taken as a maximum; likewise the NaN in the op 155 is
  // not above zero and isn't counted as a pass.
  EXPECT_EQ(MaxPathDepth(f, max), 0);
  EXPECT_EQ(CountPassRecords(f), 0);
  EXPECT_TRUE(ClearMoveMarkers(f, 12));  // NaN is not negative: nothing to ask
  // With nothing to clear the file isn't cut to whole records either: the torn tail is still
  // there.
  EXPECT_EQ(ReadFile("bad.TMP"), torn);
  StripToolRecords(f);
  EXPECT_EQ(Ops(Get("bad.TMP")), (std::vector<uint8_t>{11, 12, 10}));
  EXPECT_EQ(ReadFile("bad.TMP").size(), 3u * 13);  // the torn tail is cut off
}

// --- Changes ----------------------------------------------------------------------------------

TEST_F(MachiningRecordsTest, PenUpLinksAreFoundOrTurnedIntoMoves) {
  // The values surround the limit: -9999 is an ordinary draw, -10000 and -10001 are pen-up links.
  // The last record has the same Z but is already a move, so it must be left alone.
  const Recs records = {R(11, 0, 0), R(10, 1, 1, -9999), R(10, 2, 2, -10000), R(10, 3, 3, -10001),
                        R(11, 4, 4, -10000)};
  const std::string f = Put("links.TMP", records);
  EXPECT_TRUE(FixPenUpDraws(f, 0));
  EXPECT_EQ(Get("links.TMP")[2].Op, 10);  // looked at only
  // Mode 2 rewrites the links as op 11 with Z 0. Clearing Z matters because a move with a large
  // negative Z would afterwards be read as an object tag.
  EXPECT_TRUE(FixPenUpDraws(f, 2));
  const Recs fixed = Get("links.TMP");
  EXPECT_EQ(Ops(fixed), (std::vector<uint8_t>{11, 10, 11, 11, 11}));
  EXPECT_EQ(float(fixed[2].Z), 0.0f);
  EXPECT_EQ(float(fixed[3].Z), 0.0f);
  EXPECT_EQ(float(fixed[1].Z), -9999.0f);
  EXPECT_EQ(float(fixed[4].Z), -10000.0f);
  // Nothing is left to find. The move that still has -10000 doesn't count, as links are looked for
  // among draws.
  EXPECT_FALSE(FixPenUpDraws(f, 0));
  EXPECT_FALSE(FixPenUpDraws(f, 2));
}

TEST_F(MachiningRecordsTest, StrippingKeepsThePathRecordsInOrder) {
  const std::string f = Put("path.LG1", ToolpathBlock());
  StripToolRecords(f);
  EXPECT_EQ(Ops(Get("path.LG1")), (std::vector<uint8_t>{11, 10, 12, 27, 128}));
  EXPECT_EQ(float(Get("path.LG1")[2].Z), -2.0f);
  EXPECT_EQ(UndoLevelsInUse(), 0);  // not a layer file

  // Many blocks: the kept records move forward across block borders.
  Recs many, expected;
  // 700 blocks of 18 records make 12600, of which 3500 are kept. X is set to the block number in
  // both lists, so a record lost, doubled or moved to another block shows up in the byte
  // comparison.
  for (int i = 0; i < 700; ++i) {
    for (const TElementRec& r : ToolpathBlock()) {
      many.push_back(r);
      if (r.Op == 11 || r.Op == 10 || r.Op == 12 || r.Op == 27 || r.Op == 128) {
        expected.push_back(r);
        expected.back().X = float(i);
      }
      many.back().X = float(i);
    }
  }
  Put("many.TMP", many);
  StripToolRecords(Path("many.TMP"));
  EXPECT_EQ(ReadFile("many.TMP"), Bytes(expected));
}

TEST_F(MachiningRecordsTest, ChangingTheCurrentLayerFileTakesAnUndoStepFirst) {
  CurrentLayer = 2;
  // Undo steps are taken for the file of the current layer, whether it is named bare or with its
  // full path. The two changes below use one form each.
  const Recs block = ToolpathBlock();
  WriteFile(LayerFileNameBare(2), Bytes(block));
  StripToolRecords(LayerFileNameBare(2));  // the bare name counts too
  EXPECT_EQ(UndoLevelsInUse(), 1);
  FlattenToZero(Path(LayerFileNameBare(2)));
  EXPECT_EQ(UndoLevelsInUse(), 2);
  // Steps come back in reverse order: the first call takes back the flattening, the second the
  // stripping. The original bytes return only if each step was saved before its change.
  ASSERT_TRUE(UndoRedo(0));
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(ReadFile(LayerFileNameBare(2)), Bytes(block));
}

TEST_F(MachiningRecordsTest, FlatteningPutsEveryDrawAtZero) {
  const std::string f =
      Put("f.TMP", {R(157, 1, 2, 3), R(11, 0, 0, -3), R(10, 1, 1, -2), R(12, 2, 2, -4),
                    R(10, 3, 3, -10000), R(27, 4, 4, 5)});
  // An op 12 becomes an op 10, and draws get Z 0, including the one at -10000 that would otherwise
  // be a pen-up link. Moves, op 27 and tool records keep both opcode and Z, and X and Y stay as
  // they were.
  FlattenToZero(f);
  const Recs flat = Get("f.TMP");
  EXPECT_EQ(Ops(flat), (std::vector<uint8_t>{157, 11, 10, 10, 10, 27}));
  EXPECT_EQ(float(flat[0].Z), 3.0f);
  EXPECT_EQ(float(flat[1].Z), -3.0f);
  for (size_t i = 2; i <= 4; ++i) EXPECT_EQ(float(flat[i].Z), 0.0f);
  EXPECT_EQ(float(flat[3].X), 2.0f);
  EXPECT_EQ(float(flat[5].Z), 5.0f);
}

TEST_F(MachiningRecordsTest, MoveMarkersGoSilentlyOtherTagsAfterAQuestion) {
  // -3, -5, -10 and -11 silently.
  const std::string f = Put("m.TMP", {R(11, 0, 0, -5), R(10, 1, 1, -5), R(11, 2, 2, -3.2f),
                                      R(11, 3, 3, -10), R(11, 4, 4, -11), R(11, 5, 5, 2)});
  // A marker need not be exact: -3.2 is cleared like -3. The draw at -5 and the move at +2 must
  // come through unchanged.
  uint32_t shown = Shown();
  EXPECT_TRUE(ClearMoveMarkers(f, 12));
  EXPECT_EQ(Shown(), shown);
  Recs after = Get("m.TMP");
  EXPECT_EQ(float(after[0].Z), 0.0f);
  EXPECT_EQ(float(after[1].Z), -5.0f);  // only move-to records
  EXPECT_EQ(float(after[2].Z), 0.0f);
  EXPECT_EQ(float(after[3].Z), 0.0f);
  EXPECT_EQ(float(after[4].Z), 0.0f);
  EXPECT_EQ(float(after[5].Z), 2.0f);

  // -4 asks once; no stops and changes nothing.
  const Recs tagged = {R(11, 0, 0, -5), R(11, 1, 1, -4), R(11, 2, 2, -2000)};
  // The -5 in front would go silently on its own, yet it too must still be there after a refusal:
  // no change may reach the file before the answer is known.
  Put("m.TMP", tagged);
  shown = Shown();
  PushKey('N');
  EXPECT_FALSE(ClearMoveMarkers(f, 12));
  EXPECT_EQ(Shown(), shown + 1);
  EXPECT_EQ(LastMessageBox().text, "Contours are tied to objects.\r\nRemove them and go on?");
  EXPECT_EQ(ReadFile("m.TMP"), Bytes(tagged));

  // Yes clears this and every later one, with one question.
  PushKey('Y');
  EXPECT_TRUE(ClearMoveMarkers(f, 12));
  // Counted from the same starting value as the refusal above: one box for No and one for Yes,
  // although two records needed consent.
  EXPECT_EQ(Shown(), shown + 2);
  for (const TElementRec& r : Get("m.TMP")) EXPECT_EQ(float(r.Z), 0.0f);
}

// --- Questions ----------------------------------------------------------------------------------

TEST_F(MachiningRecordsTest, WithTheOptionOffAToolpathIsEditedWithoutAQuestion) {
  AskToolRecordsOption = 0;
  const std::string f = Put("path.TMP", ToolpathBlock());
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // Returns true with the tool records still in the file, so a caller can't take true to mean that
  // the file is free of them.
  EXPECT_TRUE(AskRemoveMachiningData(f, 3, kAskToolRecords));
  RecordDrawing(nullptr);
  // The lines of the question are drawn with OutTextArial, so a log without that call shows that
  // nothing was asked.
  EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                           [](const TDrawCall& c) { return c.op == "OutTextArial"; }));
  EXPECT_EQ(ReadFile("path.TMP"), Bytes(ToolpathBlock()));
}

TEST_F(MachiningRecordsTest, TheQuestionKeepsRemovesOrCancels) {
  // Flag 1 asks about tool records, 2 about depth points, and 3 about both in one question.
  // Removing with 2 turns op 12 into op 10 and leaves the header in place; removing with 3 also
  // strips the header. Cancelling leaves the file as it was.
  struct Case {
    const char* name;
    void (*answer)();
    uint8_t flags;
    bool result;
    std::vector<uint8_t> ops;  // of the file afterwards
    const char* line;          // the first line of the question
  } cases[] = {
      {"keep", AnswerKeep, 1, true, Ops(ToolpathBlock()), "Tool records."},
      {"remove tools", AnswerRemove, 1, true, {11, 10, 12, 27, 128}, "Tool records."},
      {"flatten", AnswerRemove, 2, true, {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157, 11,
                                          10, 10, 27, 128, 9},
       "Depth points."},
      {"both", AnswerRemove, 3, true, {11, 10, 10, 27, 128}, "Tool records and depth points."},
      {"cancel", AnswerClose, 3, false, Ops(ToolpathBlock()), "Tool records and depth points."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string f = Put("path.TMP", ToolpathBlock());
    // Reset for each case, since a cancelled question leaves 4 behind and the others expect 0.
    ExitCode = 0;
    CommandCode = 77;
    ClearKeyQueue();
    c.answer();
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    EXPECT_EQ(AskRemoveMachiningData(f, 3, c.flags), c.result);
    RecordDrawing(nullptr);
    EXPECT_EQ(Ops(Get("path.TMP")), c.ops);
    EXPECT_EQ(ExitCode, c.result ? 0 : 4);
    EXPECT_EQ(CommandCode, 77);  // put back after the question
    std::vector<std::string> lines;
    for (const TDrawCall& d : log)
      if (d.op == "OutTextArial") lines.push_back(d.text);
    EXPECT_EQ(lines, (std::vector<std::string>{c.line, "Keep them (OK) or delete them?"}));
  }
  // Without the records asked for there is no question.
  const std::string plain = Put("plain.TMP", {R(11), R(10, 1, 1)});
  // No key is waiting, so the call has to come back without needing one.
  ClearKeyQueue();
  EXPECT_TRUE(AskRemoveMachiningData(plain, 3, 3));
}

TEST_F(MachiningRecordsTest, MoveMarkersAreClearedBeforeTheQuestion) {
  // Flags 7 are the 3 of the earlier questions plus 4, which adds the clearing of move markers.
  // The -2000 is a tag that needs consent, so its question comes before the one about the op 157.
  // Refusing it ends the whole call as a cancel.
  const Recs tagged = {R(11, 0, 0, -2000), R(10, 1, 1), R(157)};
  const std::string f = Put("t.TMP", tagged);
  PushKey('N');
  EXPECT_FALSE(AskRemoveMachiningData(f, 3, 7));
  EXPECT_EQ(ExitCode, 4);
  EXPECT_EQ(ReadFile("t.TMP"), Bytes(tagged));

  ExitCode = 0;
  // The keys are used in the order queued: Y answers the tag question, then F2 the tool question.
  // Swapped, they would reach the wrong boxes.
  PushKey('Y');
  AnswerRemove();
  EXPECT_TRUE(AskRemoveMachiningData(f, 3, 7));
  EXPECT_EQ(ExitCode, 0);
  const Recs after = Get("t.TMP");
  EXPECT_EQ(Ops(after), (std::vector<uint8_t>{11, 10}));
  EXPECT_EQ(float(after[0].Z), 0.0f);
}

TEST_F(MachiningRecordsTest, SingleQuestionsAboutToolsAndDepth) {
  const std::string tools = Put("tools.TMP", {R(11), R(10, 1, 1), R(150)});
  // The result tells the outcomes apart: 4 with the option off, 2 for kept, 3 for removed and 1
  // for cancelled, which also sets ExitCode to 4. Removal takes the op 150 away and leaves two of
  // three records.
  struct ToolCase {
    uint8_t option;
    void (*answer)();
    int16_t result;
    size_t records;
  } toolCases[] = {
      {0, AnswerKeep, 4, 3}, {1, AnswerKeep, 2, 3}, {1, AnswerRemove, 3, 2}, {1, AnswerClose, 1, 3}};
  for (const ToolCase& c : toolCases) {
    SCOPED_TRACE(c.result);
    Put("tools.TMP", {R(11), R(10, 1, 1), R(150)});
    AskToolRecordsOption = c.option;
    ExitCode = 0;
    // With the option off no box appears and the queued key stays unused; it would otherwise
    // answer the next case.
    ClearKeyQueue();
    c.answer();
    EXPECT_EQ(AskRemoveToolRecords(tools), c.result);
    EXPECT_EQ(Get("tools.TMP").size(), c.records);
    EXPECT_EQ(ExitCode, c.result == 1 ? 4 : 0);
  }
  ClearKeyQueue();

  const std::string depth = Put("depth.TMP", {R(11), R(12, 1, 1, -2)});
  // The codes differ from those for tools: 3 covers both the option switched off and points that
  // were flattened. The last opcode tells them apart, 12 for untouched and 10 for flattened.
  struct DepthCase {
    uint8_t option;
    void (*answer)();
    int16_t result;
    uint8_t lastOp;
  } depthCases[] = {
      {0, AnswerKeep, 3, 12}, {1, AnswerKeep, 2, 12}, {1, AnswerRemove, 3, 10}, {1, AnswerClose, 1, 12}};
  AskToolRecordsOption = 1;
  for (const DepthCase& c : depthCases) {
    SCOPED_TRACE(c.result);
    Put("depth.TMP", {R(11), R(12, 1, 1, -2)});
    Ask3DPointsOption = c.option;
    ExitCode = 0;
    ClearKeyQueue();
    c.answer();
    EXPECT_EQ(AskFlatten3D(depth), c.result);
    EXPECT_EQ(Get("depth.TMP").back().Op, c.lastOp);
    EXPECT_EQ(ExitCode, c.result == 1 ? 4 : 0);
  }
  ClearKeyQueue();
  // A plain file is not asked about.
  Ask3DPointsOption = 1;
  // Finding no depth points also gives 3, the same as after flattening.
  EXPECT_EQ(AskFlatten3D(Put("plain.TMP", {R(11), R(10, 1, 1)})), 3);
}

// --- Command helpers ----------------------------------------------------------------------------

TEST_F(MachiningRecordsTest, DeselectAndCheckReturnsTheSelectionFirst) {
  CurrentLayer = 1;
  // The layer's two records and the selection's three are joined in the layer file, which gives
  // the count of 5. The answer F2 then strips the op 157 that came with the selection, leaving
  // four.
  WriteFile(LayerFileNameBare(1), Bytes({R(11, 0, 0), R(10, 1, 1)}));
  WriteFile(kSelectionFileName, Bytes({R(11, 5, 5), R(10, 6, 6), R(157)}));
  SelectionActive = 1;
  AnswerRemove();
  EXPECT_TRUE(DeselectAndCheck(1));
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(ReadFile(kSelectionFileName), "");
  EXPECT_EQ(Ops(Get(LayerFileNameBare(1))), (std::vector<uint8_t>{11, 10, 11, 10}));
  EXPECT_EQ(LayerRecordCounts[1], 5);  // counted before the tool record went
  EXPECT_EQ(UndoLevelsInUse(), 1);     // stripping the layer file took an undo step

  // An empty layer: error 42.
  CurrentLayer = 3;
  // Layer 3 is still empty from SetUp and the selection was given back above, so there is nothing
  // to work on.
  const uint32_t shown = Shown();
  PushKey(13);
  EXPECT_FALSE(DeselectAndCheck(7));
  EXPECT_EQ(Shown(), shown + 1);
  EXPECT_EQ(LastMessageBox().text, kNoData);
}

TEST_F(MachiningRecordsTest, DeselectAndCheckKeepsASelectionTheLayerCouldNotTake) {
  CurrentLayer = 1;
  const std::string layer = Bytes({R(11, 0, 0), R(10, 1, 1)});
  // 61 records take 793 bytes, far more than the 65 bytes by which the layer may grow below, so
  // the copy has to fail part of the way.
  std::vector<TElementRec> many{R(11, 5, 5)};
  for (int i = 0; i < 60; ++i) many.push_back(R(10, float(i), 6));
  const std::string selection = Bytes(many);
  WriteFile(LayerFileNameBare(1), layer);
  WriteFile(kSelectionFileName, selection);
  SelectionActive = 1;
  bool result = true;
  {
    // The layer can grow by a few records only: the copy is cut short.
    testing::FileSizeLimit limit(layer.size() + 5 * 13);
    // The limit ends with this block, before the files are compared. The result starts as true, so
    // the false checked afterwards must come from the call.
    EXPECT_EQ(testing::CountMessageBoxes([&] { result = DeselectAndCheck(7); }), 1u);
  }
  EXPECT_FALSE(result);
  // The selection is emptied only after a complete copy. Here it stays active with its file
  // intact, and the layer is cut back to its former 26 bytes, so no record is lost or doubled.
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(ReadFile(kSelectionFileName), selection);
  EXPECT_EQ(ReadFile(LayerFileNameBare(1)), layer);  // no torn tail
}

TEST_F(MachiningRecordsTest, TheWorkFileOfACommand) {
  CurrentLayer = 2;
  std::string name = "x";
  // An active selection is used if it has at least one record; otherwise the current layer is the
  // work file, and it needs more than one. An inactive selection is ignored even when its file
  // holds records.
  struct Case {
    const char* name;
    uint8_t active;
    size_t selectionRecords, layerRecords;
    std::string file;  // empty: error 42
  } cases[] = {
      {"the selection", 1, 1, 5, kSelectionFileName},
      {"an empty selection", 1, 0, 2, "Layer2.TMP"},
      {"no selection", 0, 3, 2, "Layer2.TMP"},
      {"a single record", 0, 3, 1, ""},
      {"nothing", 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionActive = c.active;
    WriteFile(kSelectionFileName, Bytes(Padded(c.selectionRecords, {})));
    WriteFile("Layer2.TMP", Bytes(Padded(c.layerRecords, {})));
    const uint32_t shown = Shown();
    // Queued for every case, as a box may or may not appear; the key is cleared after the call so
    // that it can't close a box in the next round.
    PushKey(13);
    WorkFileForCommand(name);
    ClearKeyQueue();
    // On error the name is emptied, so a caller can tell failure from the name alone.
    EXPECT_EQ(name, c.file.empty() ? "" : Path(c.file));
    EXPECT_EQ(Shown(), shown + (c.file.empty() ? 1 : 0));
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
