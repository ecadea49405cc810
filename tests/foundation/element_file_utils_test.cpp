/*
 * Runs the whole-file operations on element files against small files in a temporary program
 * folder: reading extents, copying between the 13-byte and 9-byte formats, moving and turning
 * points in place, naming and counting layer files, and plain file chores. A test typically
 * encodes a list of records, writes the bytes, calls one operation and compares the result with a
 * list worked out by hand. Handles, record buffers, layer numbers, colours and PendingErrorCode
 * are program-wide state. The fixture therefore puts much of it back after a test, and many tests
 * check that a call has returned the handles and buffers it took.
 */
#include "foundation/element_file_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "foundation/ram_file.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/element_drawing.h"
#include "ui/progress_bar.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using Recs = std::vector<TElementRec>;
using Points = std::vector<TProfilePointRec>;

// Record i starts at byte 13 * i with nothing in between, so the string serves both as file
// content and as expected result.
std::string Bytes13(const Recs& records) {
  std::string out(records.size() * 13, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + 13 * i);
  return out;
}

// A 9-byte record holds an op, X and Y but no Z. A copy into such a file loses the depth, and a
// copy out of it has to supply one.
std::string Bytes9(const Points& records) {
  std::string out(records.size() * 9, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeProfilePointRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + 9 * i);
  return out;
}

// Drops a tail shorter than a record: 30 bytes give two records, since a third would need 39. A
// test that cares about stray bytes has to compare the raw string or its size.
Recs Decode13(const std::string& bytes) {
  Recs out;
  for (size_t at = 0; at + 13 <= bytes.size(); at += 13)
    out.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  return out;
}

// Records compare by their bytes, so a failure prints both runs.
std::string Show(const Recs& r) {
  // Values are compared in the text form of std::to_string, so differences beyond its printed
  // decimals pass as equal, while 0 and -0 count as different.
  std::string s;
  for (const TElementRec& e : r)
    s += "op" + std::to_string(e.Op) + "(" + std::to_string(e.X) + "," + std::to_string(e.Y) +
         "," + std::to_string(e.Z) + ") ";
  return s;
}

class ElementFileUtilsTest : public zarn::testing::TempProgramFolder {
 protected:
  // The temporary folder comes first because Path and WriteFile work inside it. The text file must
  // be in place before OpenTextFile, since the tests compare box texts with ErrorText.
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    SilentMode = 0;
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName),
                  fs::copy_options::overwrite_existing);
    OpenTextFile();
    WriteFile("MENUREC.TXT", "");
    savedHighest_ = HighestLayer;
    savedCurrent_ = CurrentLayer;
  }
  // Closes the element files and the text file before the base class ends the temporary folder. A
  // test that stops early on an ASSERT still passes through here, so its open handles do not reach
  // the next test.
  void TearDown() override {
    CloseOpenElementFiles();
    // Kind 1 stands for the 13-byte buffer and kind 3 for the 9-byte one, so these two calls cover
    // both. Freeing a buffer that is already gone does nothing.
    AllocRecordBuffer(1, 0);
    AllocRecordBuffer(3, 0);
    HighestLayer = savedHighest_;
    CurrentLayer = savedCurrent_;
    ProgressShown = 0;
    // A fixed value rather than a saved one; LayerColours leaves 274 behind, which would change
    // the colour of layer 0 for later tests.
    BackgroundColour = 261;
    CloseTextFile();
    ClearKeyQueue();
    TempProgramFolder::TearDown();
  }
  template <typename F>
  uint32_t Boxes(F f) {
    return zarn::testing::CountMessageBoxes(f);
  }
  // Handles count from 1, and kind 0 marks a free slot, so slot 0 is left out of the search.
  static bool NoHandlesOpen() {
    for (int16_t h = 1; h <= kElementHandles; ++h)
      if (ElementFileKinds[h] != 0) return false;
    return true;
  }
  // Starts from a zeroed box, so corner ops 1 and 5 in the result must come from the call, also
  // when the file cannot be read.
  TBox3DRec Box(const std::string& name) {
    TBox3DRec box{};
    GetAnyFileBox3D(name, box);
    return box;
  }

  int16_t savedHighest_ = 0;
  int16_t savedCurrent_ = 0;
};

// Corner ops 1 and 5 are the same ones that mark a stored extents pair in a file. The coordinates
// are compared exactly, which suits the small whole numbers used here.
void ExpectBox(const TBox3DRec& b, float x1, float y1, float z1, float x2, float y2, float z2,
               const std::string& what) {
  EXPECT_EQ(b.Min.Op, 1) << what;
  EXPECT_EQ(b.Max.Op, 5) << what;
  // The cast hands the macro a temporary copy, because gtest binds its arguments by reference and
  // the floats of a packed record need not be aligned.
  EXPECT_EQ(float(b.Min.X), x1) << what;
  EXPECT_EQ(float(b.Min.Y), y1) << what;
  EXPECT_EQ(float(b.Min.Z), z1) << what;
  EXPECT_EQ(float(b.Max.X), x2) << what;
  EXPECT_EQ(float(b.Max.Y), y2) << what;
  EXPECT_EQ(float(b.Max.Z), z2) << what;
}

// ---------------------------------------------------------------------------
// Extents.

TEST_F(ElementFileUtilsTest, ExtentsFromTheStoredPairOrFromThePoints) {
  // Ordered comparisons with NaN are false, so a pair with such a corner must not pass as usable;
  // NAN.TMP expects the box of its one point at (1, 1).
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // STORED.TMP returns its pair and ignores the point at 50. THIN.TMP is 5.05 - 5 = 0.05 wide, so
  // its points decide: X runs from 1 to 7, Y from 1 to 9 and Z from -3 to 4, while ops 150 and 27
  // do not count. A file holding one single record gives a box of zeros, but one point behind a
  // rejected pair gives that point.
  struct Case {
    const char* name;
    std::string bytes;
    // Order: smallest X, Y, Z, then largest X, Y, Z.
    float box[6];
  } cases[] = {
      {"STORED.TMP", Bytes13({{1, 0, 0, -1}, {5, 10, 20, 3}, {10, 50, 50, 50}}),
       {0, 0, -1, 10, 20, 3}},
      // Stored extents only 0.05 wide: scanned instead; ops 10, 11, 12 and 18 count.
      {"THIN.TMP",
       Bytes13({{1, 5, 0, 0}, {5, 5.05f, 10, 0}, {11, 1, 2, -3}, {12, 1, 9, 4}, {18, 7, 1, 0},
                {150, 99, 99, 99}, {27, -50, -50, 0}}),
       {1, 1, -3, 7, 9, 4}},
      {"VLINE.TMP", Bytes13({{11, 2, 1, 0}, {10, 2, 8, 0}}), {2, 1, 0, 2, 8, 0}},
      {"ONE.TMP", Bytes13({{10, 4, 4, 4}}), {0, 0, 0, 0, 0, 0}},
      {"NAN.TMP", Bytes13({{1, nan, 0, 0}, {5, 10, 10, 0}, {10, 1, 1, 0}}), {1, 1, 0, 1, 1, 0}},
      // Reversed stored extents (a wrong box) are not trusted.
      {"INVERTED.TMP", Bytes13({{1, 10, 10, 0}, {5, 0, 0, 0}, {10, 3, 4, 0}}), {3, 4, 0, 3, 4, 0}},
      // Nothing to scan: the empty box with the scan's start depths.
      {"NOPOINTS.TMP", Bytes13({{128, 1, 0, 0}, {9, 0, 0, 0}}),
       {100000, 100000, 10000, -100000, -100000, -10000}},
      {"STORED.PLI", Bytes9({{1, 0, 0}, {5, 4, 4}, {10, 9, 9}}), {0, 0, 0, 4, 4, 0}},
      // 9-byte files count ops 10, 11 and 18 and keep Z at 0.
      {"SCAN.PLI", Bytes9({{11, 1, 1}, {12, 50, 50}, {10, 3, -2}}), {1, -2, 0, 3, 1, 0}},
  };
  for (const Case& c : cases) {
    WriteFile(c.name, c.bytes);
    TBox3DRec b{};
    EXPECT_EQ(Boxes([&] { b = Box(c.name); }), 0u) << c.name;
    ExpectBox(b, c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5], c.name);
    EXPECT_TRUE(NoHandlesOpen()) << c.name;
  }
  // The shared buffer is borrowed only when the caller has none.
  EXPECT_EQ(ElementBuffer, nullptr);
  // With a buffer already allocated, the extents call must leave it in place; a caller in the
  // middle of its own block loop would otherwise lose it.
  AllocRecordBuffer(1, 1);
  Box("STORED.TMP");
  EXPECT_NE(ElementBuffer, nullptr);
}

// Both failures show one box and return the reversed empty box, with Z at 0 instead of the 10000
// and -10000 of a scan that found no points. A caller can recognise the failure by Min lying above
// Max.
TEST_F(ElementFileUtilsTest, ExtentsOfFilesThatCannotBeRead) {
  TBox3DRec b{};
  EXPECT_EQ(Boxes([&] { b = Box("MISSING.TMP"); }), 1u);
  EXPECT_EQ(LastMessageBox().text, " File-Error IOResult=1001");
  ExpectBox(b, 100000, 100000, 0, -100000, -100000, 0, "missing");
  EXPECT_EQ(Boxes([&] { b = Box("NOTES.DOC"); }), 1u);
  EXPECT_EQ(LastMessageBox().text, ErrorText(1));
  ExpectBox(b, 100000, 100000, 0, -100000, -100000, 0, "unknown kind");
}

// ---------------------------------------------------------------------------
// Copying.

TEST_F(ElementFileUtilsTest, CopyToAPointFileKeepsOnlyPointsAndLayerSwitches) {
  // Six records go in and four come out, 4 * 9 = 36 bytes. Op 150 and the empty record vanish, op
  // 157 turns into a layer switch whose X is its old Z, 7, and the points lose their depth.
  WriteFile("SRC.TMP", Bytes13({{150, 1, 2, 3}, {157, 0, 0, 7}, {11, 1, 2, 3}, {10, 4, 5, 6},
                                {128, 2, 0, 0}, {0, 0, 0, 0}}));
  EXPECT_EQ(Boxes([&] { EXPECT_TRUE(CopyElementFile("SRC.TMP", "OUT.PLI", kCopyOverwrite, 0)); }), 0u);
  const std::string out = ReadFile("OUT.PLI");
  EXPECT_EQ(out.size(), 36u);
  EXPECT_EQ(out, Bytes9({{128, 7, 0}, {11, 1, 2}, {10, 4, 5}, {128, 2, 0}}));
  EXPECT_TRUE(NoHandlesOpen());
  EXPECT_EQ(ElementBuffer, nullptr);
  EXPECT_EQ(PointBuffer, nullptr);
  EXPECT_EQ(PendingErrorCode, 0);
}

// Dropping layers removes the 128 record but keeps op 157. Dropping headers removes ops 1, 5, 6,
// 7, 9, 150 and 157, and here 157 is not turned into a layer switch as it is for a 9-byte target.
// The empty record is left out under each of the four flag sets.
TEST_F(ElementFileUtilsTest, CopyFlagsForAWideTarget) {
  const Recs source{{1, 0, 0, 0},   {5, 1, 1, 0},  {6, 1, 0, 0},   {7, 1, 0, 0},
                    {150, 1, 1, 1}, {157, 0, 0, 7}, {9, 0, 0, 0},  {128, 2, 0, 0},
                    {11, 1, 2, 3},  {0, 0, 0, 0},  {10, 4, 5, 6},  {255, 0, 0, 0}};
  WriteFile("SRC.TMP", Bytes13(source));
  const Recs points{{11, 1, 2, 3}, {10, 4, 5, 6}, {255, 0, 0, 0}};
  Recs all = source;
  all.erase(all.begin() + 9);  // the empty record
  Recs noLayers = all;
  // Index 7 is still the 128 record, because the record erased before it stood further back, at 9.
  noLayers.erase(noLayers.begin() + 7);
  Recs noHeaders{{128, 2, 0, 0}};
  noHeaders.insert(noHeaders.end(), points.begin(), points.end());
  struct Case {
    uint8_t flags;
    Recs expected;
  } cases[] = {{kCopyOverwrite, all},
               {kCopyOverwrite | kCopyDropLayers, noLayers},
               {kCopyOverwrite | kCopyDropHeaders, noHeaders},
               {kCopyOverwrite | kCopyDropHeaders | kCopyDropLayers, points}};
  // Each flag set includes kCopyOverwrite, so OUT.TMP holds the result of the current case alone.
  for (const Case& c : cases) {
    EXPECT_TRUE(CopyElementFile("SRC.TMP", "OUT.TMP", c.flags, 0));
    EXPECT_EQ(Show(Decode13(ReadFile("OUT.TMP"))), Show(c.expected)) << int(c.flags);
  }
}

// Without kCopyOverwrite the source goes behind the existing records: 13 bytes plus 26 make 39,
// with the old record first.
TEST_F(ElementFileUtilsTest, CopyAppendsUnlessItOverwrites) {
  const Recs old{{11, 9, 9, 9}};
  const Recs src{{10, 1, 1, 1}, {10, 2, 2, 2}};
  WriteFile("SRC.TMP", Bytes13(src));
  WriteFile("OUT.TMP", Bytes13(old));
  EXPECT_TRUE(CopyElementFile("SRC.TMP", "OUT.TMP", 0, 0));
  EXPECT_EQ(ReadFile("OUT.TMP"), Bytes13(old) + Bytes13(src));

  // Overwriting replaces the target even with an empty source.
  WriteFile("EMPTY.TMP", "");
  EXPECT_TRUE(CopyElementFile("EMPTY.TMP", "OUT.TMP", kCopyOverwrite, 0));
  EXPECT_TRUE(Exists("OUT.TMP"));
  EXPECT_EQ(ReadFile("OUT.TMP"), "");

  // Appending a file to itself copies what it held at the start, once.
  EXPECT_TRUE(CopyElementFile("SRC.TMP", "SRC.TMP", 0, 0));
  // Two records become four, 52 bytes. A copy that kept reading up to the moving end of the file
  // would go on finding its own output.
  EXPECT_EQ(ReadFile("SRC.TMP"), Bytes13(src) + Bytes13(src));
  EXPECT_TRUE(NoHandlesOpen());
}

// Appending does not create its target. The box shows code 1001, after which PendingErrorCode
// holds 1, and the handle and buffer taken for the source are given back on this path too.
TEST_F(ElementFileUtilsTest, AppendingToAMissingTargetCopiesNothing) {
  WriteFile("SRC.TMP", Bytes13({{10, 1, 1, 1}}));
  EXPECT_EQ(Boxes([] { EXPECT_FALSE(CopyElementFile("SRC.TMP", "NONE.TMP", 0, 0)); }), 1u);
  EXPECT_EQ(LastMessageBox().text, " File-Error IOResult=1001");
  EXPECT_FALSE(Exists("NONE.TMP"));
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_TRUE(NoHandlesOpen());
  EXPECT_EQ(ElementBuffer, nullptr);

  // Names without a kind stop the copy after the text-1 box.
  EXPECT_EQ(Boxes([] { EXPECT_FALSE(CopyElementFile("SRC.TMP", "OUT.DOC", kCopyOverwrite, 0)); }),
            1u);
  EXPECT_EQ(LastMessageBox().text, ErrorText(1));
  EXPECT_FALSE(Exists("OUT.DOC"));
}

// The target format decides which records survive. A 13-byte target keeps the op 1 header, a
// 9-byte target drops it without any flag being set, and the op 0 record is left out of both
// although it has coordinates.
TEST_F(ElementFileUtilsTest, CopyWidensPointRecordsWithZeroDepth) {
  WriteFile("SRC.PLI", Bytes9({{11, 1, 2}, {10, 3, 4}, {1, 0, 0}, {0, 5, 5}}));
  EXPECT_TRUE(CopyElementFile("SRC.PLI", "OUT.TMP", kCopyOverwrite, 0));
  EXPECT_EQ(Show(Decode13(ReadFile("OUT.TMP"))),
            Show({{11, 1, 2, 0}, {10, 3, 4, 0}, {1, 0, 0, 0}}));
  // 9 to 9: header records dropped, points kept.
  EXPECT_TRUE(CopyElementFile("SRC.PLI", "OUT.PLI", kCopyOverwrite, 0));
  EXPECT_EQ(ReadFile("OUT.PLI"), Bytes9({{11, 1, 2}, {10, 3, 4}}));
}

// Needs three blocks of at most 5000 records. Each third record has op 0, so 4000 of the 12000 are
// dropped. The kept X values run 1, 2, 4, 5 and so on, which puts 3 * 1666 + 2 = 5000 at index
// 3333: the first record of the second block, where a lost or repeated record would show.
TEST_F(ElementFileUtilsTest, CopyRunsInBlocksAndKeepsTheOrder) {
  Recs source;
  for (int i = 0; i < 12000; ++i) source.push_back({uint8_t(i % 3 == 0 ? 0 : 10), float(i), 0, 0});
  WriteFile("BIG.TMP", Bytes13(source));
  ProgressShown = 1;
  EXPECT_TRUE(CopyElementFile("BIG.TMP", "OUT.TMP", kCopyOverwrite, 0));
  const Recs out = Decode13(ReadFile("OUT.TMP"));
  ASSERT_EQ(out.size(), 8000u);
  EXPECT_EQ(float(out[0].X), 1.0f);
  EXPECT_EQ(float(out[3333].X), 5000.0f);
  EXPECT_EQ(float(out[7999].X), 11999.0f);
  // The bar was opened for the whole source and filled up.
  EXPECT_EQ(ProgressTotal, 12000);
  EXPECT_EQ(BarFill, BarLeft + 175);
}

TEST_F(ElementFileUtilsTest, CopyWithDrawingSetsTheColourForEachBlock) {
  WriteFile("SRC.TMP", Bytes13({{11, 1, 1, 0}, {10, 2, 2, 0}}));
  std::vector<TDrawCall> calls;
  // The recorder writes into a local vector and has to be detached before that vector goes out of
  // scope.
  RecordDrawing(&calls);
  EXPECT_TRUE(CopyElementFile("SRC.TMP", "OUT.TMP", kCopyOverwrite | kCopyDraw, 9));
  RecordDrawing(nullptr);
  EXPECT_EQ(ReadFile("OUT.TMP"), ReadFile("SRC.TMP"));
  // The 9 in the fill style is the colour passed to the copy. Drawing is a side effect, so the
  // copied bytes must still equal the source.
  bool hatched = false;
  for (const TDrawCall& c : calls)
    if (c.op == "SetFillStyle" && c.args == std::vector<int32_t>{8, 9}) hatched = true;
  EXPECT_TRUE(hatched);
  EXPECT_EQ(CurrentColourNumber, 9);
}

// ---------------------------------------------------------------------------
// Transforms.

TEST_F(ElementFileUtilsTest, TransformsMoveThePointsAndTheExtentsWithThem) {
  // The points with ops 10, 11 and 27 move in X and Y and keep their Z. The 128 record keeps X 4,
  // because that is a layer number and not a coordinate.
  const Recs source{{1, 2, 1, 0},  {5, 8, 4, 0},  {11, 2, 1, 5},
                    {10, 8, 4, 6}, {27, 3, 3, 0}, {128, 4, 0, 0}};
  // Kind 1 adds the parameter: X 2 + 10 = 12. Kind 2 mirrors X as 20 - x, so 2 becomes 18 and 8
  // becomes 12; kind 3 does the same for Y with 10 - y. Kind 4 scales about the centre: X 8 gives
  // 2 + (8 - 2) * -2 = -10, and Y 4 gives 1 + (4 - 1) * 3 = 10.
  struct Case {
    uint8_t kind;
    // The braces fill Op, X and Y in that order, so {0, 10, 20} means X 10 and Y 20.
    TProfilePointRec centre, parameter;
    Recs expected;
  } cases[] = {
      {1, {0, 0, 0}, {0, 10, 20},
       {{1, 12, 21, 0}, {5, 18, 24, 0}, {11, 12, 21, 5}, {10, 18, 24, 6}, {27, 13, 23, 0},
        {128, 4, 0, 0}}},
      // Mirrors swap the corners; the stored extents follow and stay ordered.
      {2, {0, 0, 0}, {0, 20, 0},
       {{1, 12, 1, 0}, {5, 18, 4, 0}, {11, 18, 1, 5}, {10, 12, 4, 6}, {27, 17, 3, 0},
        {128, 4, 0, 0}}},
      {3, {0, 0, 0}, {0, 0, 10},
       {{1, 2, 6, 0}, {5, 8, 9, 0}, {11, 2, 9, 5}, {10, 8, 6, 6}, {27, 3, 7, 0}, {128, 4, 0, 0}}},
      // A negative factor turns the box inside out unless it is ordered again.
      {4, {0, 2, 1}, {0, -2, 3},
       {{1, -10, 1, 0}, {5, 2, 10, 0}, {11, 2, 1, 5}, {10, -10, 10, 6}, {27, 0, 7, 0},
        {128, 4, 0, 0}}},
  };
  // The transform changes the file in place, so each case writes the source again.
  for (const Case& c : cases) {
    WriteFile("T.TMP", Bytes13(source));
    EXPECT_TRUE(TransformElementFile("T.TMP", c.centre, c.parameter, c.kind));
    EXPECT_EQ(Show(Decode13(ReadFile("T.TMP"))), Show(c.expected)) << int(c.kind);
    EXPECT_TRUE(NoHandlesOpen());
  }
  // The extents read back from the mirrored file are right.
  WriteFile("T.TMP", Bytes13(source));
  EXPECT_TRUE(TransformElementFile("T.TMP", {0, 0, 0}, {0, 20, 0}, 2));
  // Z 0 shows that the stored pair was used. Left in the order 18 to 12 it would have been
  // rejected, and a scan of the points would have given Z 5 to 6.
  ExpectBox(Box("T.TMP"), 12, 1, 0, 18, 4, 0, "mirrored");
}

// In a 9-byte file op 27 stays at (7, 3), whereas the 13-byte cases above move it. The corners at
// 100000 and -100000 mean that there is no box, so shifting by 5 must leave them alone while the
// point goes from 1 to 6.
TEST_F(ElementFileUtilsTest, TransformOfPointFilesAndOfTheEmptyBox) {
  // Mirroring in X with P.x = 20 maps x = 5 to 15.
  WriteFile("P.PLI", Bytes9({{11, 5, 1}, {12, 6, 2}, {27, 7, 3}}));
  EXPECT_TRUE(TransformElementFile("P.PLI", {0, 0, 0}, {0, 20, 0}, 2));
  EXPECT_EQ(ReadFile("P.PLI"), Bytes9({{11, 15, 1}, {12, 14, 2}, {27, 7, 3}}));

  // The empty box stays empty.
  const Recs empty{{1, 100000, 100000, 0}, {5, -100000, -100000, 0}, {10, 1, 1, 0}};
  WriteFile("E.TMP", Bytes13(empty));
  EXPECT_TRUE(TransformElementFile("E.TMP", {0, 0, 0}, {0, 5, 5}, 1));
  EXPECT_EQ(Show(Decode13(ReadFile("E.TMP"))),
            Show({{1, 100000, 100000, 0}, {5, -100000, -100000, 0}, {10, 6, 6, 0}}));
}

// Op 1 is record 4999, the last of the first block, and op 5 is the first record of the next.
// Mirroring turns X 1 and 3 into -1 and -3, so the new smallest X comes from the old upper corner.
// Neither corner can be written correctly until both have been read.
TEST_F(ElementFileUtilsTest, AnExtentsPairAcrossABlockBoundaryStaysTogether) {
  Recs source(4999, TElementRec{10, 1, 1, 0});
  source.push_back({1, 1, 1, 0});
  source.push_back({5, 3, 3, 0});
  source.push_back({10, 2, 2, 0});
  WriteFile("B.TMP", Bytes13(source));
  EXPECT_TRUE(TransformElementFile("B.TMP", {0, 0, 0}, {0, 0, 0}, 2));
  const Recs out = Decode13(ReadFile("B.TMP"));
  ASSERT_EQ(out.size(), 5002u);
  EXPECT_EQ(Show({out[4998], out[4999], out[5000], out[5001]}),
            Show({{10, -1, 1, 0}, {1, -3, 1, 0}, {5, -1, 3, 0}, {10, -2, 2, 0}}));
}

// A quarter turn maps (x, y) to (-y, x): (1, 0) goes to (0, 1), (0, 2) to (-2, 0) and (-1, 0) to
// (0, -1). The new box spans these points, X -2 to 0 and Y -1 to 1; turning the old corners would
// not give it. Its lower Y of -1 comes from the op 27 record, so that op counts here, unlike in
// the extents scan.
TEST_F(ElementFileUtilsTest, RotationTurnsThePointsAndRebuildsTheStoredExtents) {
  WriteFile("R.TMP", Bytes13({{1, 0, 0, 0}, {5, 1, 1, 0}, {11, 1, 0, 7}, {10, 0, 2, 0},
                              {27, -1, 0, 0}, {128, 3, 0, 0}}));
  EXPECT_TRUE(RotateElementFile("R.TMP", {0, 0, 0}, float(std::numbers::pi / 2)));
  const Recs out = Decode13(ReadFile("R.TMP"));
  ASSERT_EQ(out.size(), 6u);
  const float expected[][2] = {{0, 1}, {-2, 0}, {0, -1}};
  // Records 0 and 1 are the extents pair, so the points start at index 2. The tolerance is needed
  // because the float sine and cosine of a quarter turn are not exact.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out[2 + i].X, expected[i][0], 1e-5) << i;
    EXPECT_NEAR(out[2 + i].Y, expected[i][1], 1e-5) << i;
  }
  EXPECT_EQ(float(out[2].Z), 7.0f);
  EXPECT_EQ(float(out[5].X), 3.0f);
  EXPECT_EQ(out[0].Op, 1);
  EXPECT_NEAR(out[0].X, -2, 1e-5);
  EXPECT_NEAR(out[0].Y, -1, 1e-5);
  EXPECT_EQ(out[1].Op, 5);
  EXPECT_NEAR(out[1].X, 0, 1e-5);
  EXPECT_NEAR(out[1].Y, 1, 1e-5);
  EXPECT_TRUE(NoHandlesOpen());

  // A header without points becomes the empty box; a point at the centre stays.
  WriteFile("H.TMP", Bytes13({{1, 0, 0, 0}, {5, 1, 1, 0}, {128, 1, 0, 0}}));
  EXPECT_TRUE(RotateElementFile("H.TMP", {0, 0, 0}, 1.0f));
  EXPECT_EQ(Show(Decode13(ReadFile("H.TMP"))),
            Show({{1, 100000, 100000, 0}, {5, -100000, -100000, 0}, {128, 1, 0, 0}}));
  // The first point lies on the centre (1, 1), so its offsets are 0 and no rounding can creep in.
  // Op 12 is not turned in a 9-byte file, although the mirror above does move it, so the bytes
  // stay equal.
  WriteFile("C.PLI", Bytes9({{10, 1, 1}, {12, 5, 0}}));
  EXPECT_TRUE(RotateElementFile("C.PLI", {0, 1, 1}, 1.0f));
  EXPECT_EQ(ReadFile("C.PLI"), Bytes9({{10, 1, 1}, {12, 5, 0}}));
}

// A disk that fills up during a whole-file change leaves the file as it
// was, since its only copy is never written over: the change says so and
// shows text 8, and no part-written file stays beside it.
TEST_F(ElementFileUtilsTest, AWholeFileChangeWithoutRoomLeavesTheFileAsItWas) {
  // 6000 records take 78000 bytes and the limit is 71500. The first block of 65000 bytes fits and
  // the write fails in the second, after part of the new content is already on disk.
  Recs source;
  for (int i = 0; i < 6000; ++i) source.push_back({uint8_t(i == 0 ? 11 : 10), float(i), 1, 0});
  const std::string before = Bytes13(source);
  TElementArray moved;
  AllocElementArrayN(moved, int32_t(source.size()));
  ASSERT_EQ(moved.Count, 6000);
  for (int32_t i = 0; i < moved.Count; ++i) moved.Records[size_t(i)] = {10, 0, 0, 0};
  const char* const changes[] = {"shift", "rotation", "replacement"};
  for (int change = 0; change < 3; ++change) {
    // Written before the limit is in force, since the full file would not fit under it either.
    WriteFile("F.TMP", before);
    // Starts as true, so the check below proves that the call reported the failure.
    bool changed = true;
    const uint32_t boxes = Boxes([&] {
      // Room for the first block of 5000 records, not for the second.
      const zarn::testing::FileSizeLimit full(13 * 5500);
      if (change == 0) changed = TransformElementFile("F.TMP", {0, 0, 0}, {0, 5, 5}, 1);
      if (change == 1) changed = RotateElementFile("F.TMP", {0, 0, 0}, 1.0f);
      if (change == 2) changed = ReplaceElementArray("F.TMP", moved);
    });
    EXPECT_FALSE(changed) << changes[change];
    EXPECT_EQ(ReadFile("F.TMP"), before) << changes[change];
    EXPECT_EQ(boxes, 1u) << changes[change];
    EXPECT_EQ(LastMessageBox().text, ErrorText(8)) << changes[change];
    // Matches a name that begins with F.TMP and a further dot, so F.TMP itself does not count as a
    // leftover.
    for (const auto& entry : fs::directory_iterator(Path("")))
      EXPECT_EQ(entry.path().filename().string().rfind("F.TMP.", 0), std::string::npos)
          << changes[change] << ": " << entry.path();
    EXPECT_TRUE(NoHandlesOpen());
  }
}

// ---------------------------------------------------------------------------
// Layer files.

TEST_F(ElementFileUtilsTest, LayerFileNames) {
  // Plain layer names raise a negative number to 0 but have no upper limit: 12 stays 12 although
  // HighestLayer is 9. Relief names are held at both ends, so 40 becomes 9 and -1 becomes 0.
  HighestLayer = 9;
  struct Case {
    void (*fn)(int16_t, std::string&);
    int16_t n;
    const char* name;
  } cases[] = {{LayerFileName, -3, "Layer0.TMP"},      {LayerFileName, 12, "Layer12.TMP"},
               {ToolpathLayerFileName, 3, "WLayer3.TMP"}, {PathLayerFilePath, 15, "PLayer15.TMP"},
               {ReliefLayerFileName, 40, "RelLay9.TMR"}, {ReliefLayerFileName, -1, "RelLay0.TMR"},
               {ReliefLayerFileName, 4, "RelLay4.TMR"}};
  for (const Case& c : cases) {
    std::string name;
    c.fn(c.n, name);
    EXPECT_EQ(name, WorkFolder + c.name) << c.name;
  }
  CurrentLayer = 5;
  std::string current;
  CurrentLayerFileName(current);
  EXPECT_EQ(current, WorkFolder + "Layer5.TMP");
  EXPECT_EQ(CurrentLayerColour(), 5);
}

// The sign of the layer does not matter: -1 and 1 both give 6, -27 and 27 both give 8. Layer 0
// depends on the background, giving 8 with the usual colour and 7 with 274.
TEST_F(ElementFileUtilsTest, LayerColours) {
  struct Case {
    int16_t layer;
    int16_t colour;
  } cases[] = {{0, 8}, {1, 6}, {4, 1}, {10, 13}, {11, 16}, {26, 31}, {27, 8}, {49, 27},
               {50, 8}, {-1, 6}, {-27, 8}};
  for (const Case& c : cases) EXPECT_EQ(LayerColour(c.layer), c.colour) << c.layer;
  BackgroundColour = 274;
  EXPECT_EQ(LayerColour(0), 7);
}

// Counts are whole records: 5 * 13 + 4 bytes count as 5. Missing layers count as 0 and Layer5 lies
// above HighestLayer, so the total is 2 + 0 + 5 + 0 = 7. The counts are held in a table, and a
// changed file shows there after an update call.
TEST_F(ElementFileUtilsTest, LayerContentAndCounts) {
  HighestLayer = 3;
  WriteFile("Layer0.TMP", std::string(2 * 13, 'a'));
  WriteFile("Layer2.TMP", std::string(5 * 13 + 4, 'a'));
  WriteFile("Layer5.TMP", std::string(13, 'a'));  // above HighestLayer
  UpdateAllLayerCounts();
  EXPECT_EQ(LayerRecordCounts[0], 2);
  EXPECT_EQ(LayerRecordCounts[1], 0);
  EXPECT_EQ(LayerRecordCounts[2], 5);
  EXPECT_EQ(LayerRecordCounts[3], 0);
  EXPECT_EQ(TotalLayerRecords(), 7);

  CurrentLayer = 2;
  WriteFile("Layer2.TMP", std::string(6 * 13, 'a'));
  UpdateCurrentLayerCount();
  EXPECT_EQ(LayerRecordCounts[2], 6);
  UpdateLayerCount(0);
  EXPECT_EQ(LayerRecordCounts[0], 2);
  UpdateLayerCount(99);  // outside the table: nothing

  // The argument picks the file family: 0 for Layer, 1 for WLayer, 2 for PLayer, and 3 finds
  // nothing. WLayer15 counts although HighestLayer is 3, so that limit applies to family 0 and not
  // to the toolpath files.
  EXPECT_TRUE(AnyLayerHasContent(0));
  EXPECT_FALSE(AnyLayerHasContent(1));
  WriteFile("WLayer15.TMP", std::string(12, 'a'));  // less than a record
  EXPECT_FALSE(AnyLayerHasContent(1));
  WriteFile("WLayer15.TMP", std::string(13, 'a'));
  EXPECT_TRUE(AnyLayerHasContent(1));
  WriteFile("PLayer16.TMP", std::string(13, 'a'));  // beyond the 16 path layers
  EXPECT_FALSE(AnyLayerHasContent(2));
  WriteFile("PLayer0.TMP", std::string(13, 'a'));
  EXPECT_TRUE(AnyLayerHasContent(2));
  EXPECT_FALSE(AnyLayerHasContent(3));

  fs::remove(Path("Layer0.TMP"));
  fs::remove(Path("Layer2.TMP"));
  EXPECT_FALSE(AnyLayerHasContent(0));  // Layer5 lies above HighestLayer
}

// ---------------------------------------------------------------------------
// File helpers.

TEST_F(ElementFileUtilsTest, CountElementRecordsInTheRecordsOfTheKind) {
  // 68 bytes hold five 13-byte records and a tail of 3 that is ignored; 18 bytes hold two 9-byte
  // records.
  WriteFile("A.TMP", std::string(5 * 13 + 3, 'x'));
  WriteFile("B.PLI", std::string(18, 'x'));
  EXPECT_EQ(CountElementRecords("A.TMP"), 5);
  EXPECT_EQ(CountElementRecords("B.PLI"), 2);
  int32_t n = -1;
  EXPECT_EQ(Boxes([&] { n = CountElementRecords("C.TMP"); }), 1u);
  EXPECT_EQ(n, 0);
  // No kind: the text-1 box, then the text-3 box of the open.
  EXPECT_EQ(Boxes([&] { n = CountElementRecords("A.DOC"); }), 2u);
  EXPECT_EQ(LastMessageBox().text, ErrorText(3));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(NoHandlesOpen());
}

// Names are found whatever their case, and a pattern exists when at least one file matches it.
// Size 0 does not tell a missing file from an empty one. Asking about missing files leaves no
// pending error.
TEST_F(ElementFileUtilsTest, SizesAndExistence) {
  WriteFile("SIZE.DAT", std::string(1234, 'x'));
  EXPECT_EQ(GetFileSize("SIZE.DAT"), 1234);
  EXPECT_EQ(GetFileSize("size.dat"), 1234);
  EXPECT_EQ(GetFileSize(""), 0);
  EXPECT_EQ(GetFileSize("NONE.DAT"), 0);

  struct Case {
    const char* name;
    bool exists;
  } cases[] = {{"SIZE.DAT", true}, {"size.dat", true}, {"NONE.DAT", false}, {"SIZE.*", true},
               {"NONE.*", false}, {"*.DAT", true},     {"*.XYZ", false},    {"", false}};
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
  EXPECT_EQ(PendingErrorCode, 0);

  // Looks at the folder part and not at the file: SUB/x.txt passes although no such file exists. A
  // bare name passes too, but an empty one does not.
  fs::create_directories(Path("SUB"));
  EXPECT_TRUE(PathFolderExists(Path("SUB/x.txt")));
  EXPECT_TRUE(PathFolderExists("x.txt"));
  EXPECT_FALSE(PathFolderExists(Path("NOSUCH/x.txt")));
  EXPECT_FALSE(PathFolderExists(""));
}

// EnsureFileExists leaves existing content alone, while CreateEmptyFile cuts the file to nothing.
TEST_F(ElementFileUtilsTest, CreatingEnsuringAndReadingTheHead) {
  WriteFile("FULL.DAT", "0123456789");
  EnsureFileExists("FULL.DAT");
  EXPECT_EQ(ReadFile("FULL.DAT"), "0123456789");
  EnsureFileExists("NEW.DAT");
  EXPECT_TRUE(Exists("NEW.DAT"));
  CreateEmptyFile("FULL.DAT");
  EXPECT_EQ(ReadFile("FULL.DAT"), "");

  WriteFile("HEAD.DAT", "0123456789");
  char head[20] = {};
  EXPECT_TRUE(ReadFileHead("HEAD.DAT", head, 4));
  EXPECT_EQ(std::string(head, 4), "0123");
  // Asking for 20 bytes of a 10-byte file fails without a pending code, whereas a missing file
  // leaves 1001, so a caller can tell the two failures apart.
  EXPECT_FALSE(ReadFileHead("HEAD.DAT", head, 20));
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_FALSE(ReadFileHead("NONE.DAT", head, 4));
  EXPECT_EQ(PendingErrorCode, 1001);
}

// Just the last extension is replaced, and one is added where there is none. Backslashes become
// slashes, and a dot in a folder name such as /a.b/c is not taken for an extension.
TEST_F(ElementFileUtilsTest, ExtensionsAndBackupNames) {
  struct Case {
    const char* name;
    const char* extension;
    const char* result;
  } cases[] = {{"DIR\\B.TMP", ".BAK", "DIR/B.BAK"},
               {"X.TMP.BAK", ".NEW", "X.TMP.NEW"},
               {"NOEXT", ".PLI", "NOEXT.PLI"},
               {"/a.b/c", ".SLD", "/a.b/c.SLD"}};
  for (const Case& c : cases) {
    std::string out;
    ChangeExtension(c.name, c.extension, out);
    EXPECT_EQ(out, c.result) << c.name;
  }
  std::string bak;
  MakeBakName("SIGN.SLD", bak);
  EXPECT_EQ(bak, "SIGN.BAK");
}

// Deleting a missing file is no error. Renaming onto an existing name replaces that file, and a
// missing source leaves 1006 pending.
TEST_F(ElementFileUtilsTest, DeletingAndRenaming) {
  WriteFile("GONE.TMP", "x");
  DeleteFileIfExists("GONE.TMP");
  EXPECT_FALSE(Exists("GONE.TMP"));
  DeleteFileIfExists("NEVER.TMP");
  EXPECT_EQ(PendingErrorCode, 0);

  WriteFile("OLD.TMP", "old");
  WriteFile("NEW.TMP", "new");
  RenameWorkFile("OLD.TMP", "NEW.TMP");
  EXPECT_FALSE(Exists("OLD.TMP"));
  EXPECT_EQ(ReadFile("NEW.TMP"), "old");
  RenameWorkFile("NONE.TMP", "X.TMP");
  EXPECT_EQ(PendingErrorCode, 1006);
}

// The deleted names contain the capital letters RO and end in .TMR. Each survivor misses one
// condition: ro2 is in lower case, RELAR0 has the digit zero, and RO3 has another extension.
TEST_F(ElementFileUtilsTest, ReliefTempFilesAndWholeFolders) {
  for (const char* name : {"RO1.TMR", "XROY.TMR", "ro2.TMR", "RELAR0.TMR", "RO3.TMP"})
    WriteFile(name, "x");
  DeleteReliefTempFiles();
  EXPECT_FALSE(Exists("RO1.TMR"));
  EXPECT_FALSE(Exists("XROY.TMR"));
  EXPECT_TRUE(Exists("ro2.TMR"));
  EXPECT_TRUE(Exists("RELAR0.TMR"));
  EXPECT_TRUE(Exists("RO3.TMP"));

  // Files without an extension and dot files go as well, but a subfolder and its contents stay.
  fs::create_directories(Path("JOB/KEEP"));
  for (const char* name : {"JOB/a.txt", "JOB/B", "JOB/.hidden", "JOB/KEEP/inner.txt"})
    WriteFile(name, "x");
  DeleteFilesInFolder(Path("JOB") + "/");
  EXPECT_FALSE(Exists("JOB/a.txt"));
  EXPECT_FALSE(Exists("JOB/B"));
  EXPECT_FALSE(Exists("JOB/.hidden"));
  EXPECT_TRUE(Exists("JOB/KEEP/inner.txt"));
  EXPECT_EQ(PendingErrorCode, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
