/*
 * Checks how contours, parts of contours and toolpath blocks are found near a point or inside a
 * rectangle, and how they are copied or cut from one element file to another. A test builds
 * records, stores them as 13-byte entries in a temporary program folder, calls one routine, and
 * compares the files afterwards byte for byte. Picked contours go to the selection file, which
 * must exist beforehand, and a cut also shortens the source. The pick tolerance follows the global
 * ScaleX, so the fixture sets it to 1 and restores it. Result variables often start with a wrong
 * value to show that the routine sets them.
 */
#include "drawing/contour_picking.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "support/file_size_limit.h"
#include "support/temp_program_folder.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TElementRec M(float x, float y, float z = 0) { return TElementRec{kOpMove, x, y, z}; }
TElementRec D(float x, float y, float z = 0) { return TElementRec{kOpDraw, x, y, z}; }
TElementRec R(uint8_t op, float x, float y, float z = 0) { return TElementRec{op, x, y, z}; }

std::string Bytes(const std::vector<TElementRec>& records) {
  std::string out;
  for (const TElementRec& r : records) {
    uint8_t b[13];
    EncodeElementRec(r, b);
    out.append(reinterpret_cast<const char*>(b), 13);
  }
  return out;
}

// Reads whole records and drops a shorter rest: 30 bytes give two records, and the last 4 bytes
// are ignored.
std::vector<TElementRec> Decode(const std::string& bytes) {
  std::vector<TElementRec> out;
  for (size_t at = 0; at + 13 <= bytes.size(); at += 13)
    out.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
  return out;
}

// Two closed squares side by side and an open line above them.
const std::vector<TElementRec> kSquareA = {M(0, 0), D(10, 0), D(10, 10), D(0, 10), D(0, 0)};
const std::vector<TElementRec> kSquareB = {M(20, 0), D(30, 0), D(30, 10), D(20, 10), D(20, 0)};
const std::vector<TElementRec> kLine = {M(0, 50), D(100, 50)};

std::vector<TElementRec> Join(std::initializer_list<std::vector<TElementRec>> parts) {
  std::vector<TElementRec> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Keeps the globals the picks depend on in a known state. The selection file is created empty
// because a pick without one finds nothing, and ScaleX is put back since tests set their own zoom.
class ContourPickingTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    SilentMode = 1;
    savedScale_ = ScaleX;
    ScaleX = 1.0f;  // pick tolerance 20 mm
    WriteFile(kSelectionFileName, "");
  }
  void TearDown() override {
    ScaleX = savedScale_;
    SilentMode = 0;
    TempProgramFolder::TearDown();
  }
  void Put(const std::string& name, const std::vector<TElementRec>& records) {
    WriteFile(name, Bytes(records));
  }
  std::vector<TElementRec> Get(const std::string& name) { return Decode(ReadFile(name)); }
  std::string P(const std::string& name) { return Path(name); }

  float savedScale_ = 1.0f;
};

// Compares the encoded bytes, so ops, coordinates and order must agree exactly, with no tolerance.
bool SameRecords(const std::vector<TElementRec>& a, const std::vector<TElementRec>& b) {
  return Bytes(a) == Bytes(b);
}

// Past an end the distance is taken to that end: (14,3) is 4 and 3 away from (10,0), which gives
// 5. A segment of no length has no direction to project onto, so the distance to its point counts.
TEST(ContourSegmentDistanceTest, Cases) {
  struct Case {
    const char* what;
    float px, py, ax, ay, bx, by, expected;
  };
  const Case cases[] = {
      {"perpendicular above the middle", 5, 3, 0, 0, 10, 0, 3},
      {"beyond the end: nearer end", 14, 3, 0, 0, 10, 0, 5},
      {"before the start: nearer end", -3, 4, 0, 0, 10, 0, 5},
      {"on the segment", 4, 0, 0, 0, 10, 0, 0},
      {"zero-length segment: point distance", 3, 4, 0, 0, 0, 0, 5},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ContourSegmentDistance(c.px, c.py, c.ax, c.ay, c.bx, c.by), c.expected, 1e-4)
        << c.what;
}

// The tolerance is 20 divided by the scale, here 20 / 4 = 5 mm, so it stays the same number of
// pixels on screen.
TEST_F(ContourPickingTest, PickToleranceFollowsTheZoom) {
  ScaleX = 4.0f;
  EXPECT_FLOAT_EQ(PickTolerance(), 5.0f);
}

// The point lies 2 below the bottom side of the second square and about 15 from the first, so both
// are within the 20 mm tolerance and the nearer one must win. The contours left in the file keep
// their order.
TEST_F(ContourPickingTest, SegmentRuleCutsTheNearestContour) {
  Put("L.TMP", Join({kSquareA, kSquareB, kLine}));
  uint8_t found = 0;
  PickContour(P("L.TMP"), TProfilePointRec{0, 25, -2}, kPickSegmentRule | kPickCut, found);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(SameRecords(Get(kSelectionFileName), kSquareB));
  EXPECT_TRUE(SameRecords(Get("L.TMP"), Join({kSquareA, kLine})));
}

// The selection already holds the line, and the copied square is appended behind it. Without the
// cut flag the source is not rewritten.
TEST_F(ContourPickingTest, WithoutCutTheFileStaysAndTheSelectionGetsACopy) {
  Put("L.TMP", Join({kSquareA, kSquareB}));
  Put(kSelectionFileName, kLine);
  uint8_t found = 0;
  PickContour(P("L.TMP"), TProfilePointRec{0, 5, 1}, kPickSegmentRule, found);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(SameRecords(Get("L.TMP"), Join({kSquareA, kSquareB})));
  EXPECT_TRUE(SameRecords(Get(kSelectionFileName), Join({kLine, kSquareA})));
}

// The point is 2 mm from the line but about 50 mm from both of its ends. With a tolerance of 10 mm
// the vertex rule misses it and the segment rule takes it.
TEST_F(ContourPickingTest, VertexRuleMissesTheMiddleOfALongSegment) {
  ScaleX = 2.0f;  // tolerance 10 mm
  Put("L.TMP", kLine);
  uint8_t found = 1;
  PickContour(P("L.TMP"), TProfilePointRec{0, 50, 52}, kPickCut, found);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(SameRecords(Get("L.TMP"), kLine));
  PickContour(P("L.TMP"), TProfilePointRec{0, 50, 52}, kPickSegmentRule | kPickCut, found);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(Get("L.TMP").empty());
}

// Tries both rules half a millimetre on either side of the 10 mm limit. The nearest vertex to
// (0,19.5) is (0,10), 9.5 away. The file must be emptied exactly when a contour is reported.
TEST_F(ContourPickingTest, PickTakesNothingBeyondTwentyPixels) {
  ScaleX = 2.0f;  // 20 pixels are 10 mm
  struct Case {
    const char* what;
    std::vector<TElementRec> file;
    uint8_t rule;
    float x, y;
    uint8_t found;
  };
  const Case cases[] = {
      {"vertex 9.5 mm away", kSquareA, 0, 0, 19.5f, 1},
      {"vertex 10.5 mm away", kSquareA, 0, 0, 20.5f, 0},
      {"segment 9.5 mm away", kLine, kPickSegmentRule, 50, 59.5f, 1},
      {"segment 10.5 mm away", kLine, kPickSegmentRule, 50, 60.5f, 0},
  };
  for (const Case& c : cases) {
    Put("L.TMP", c.file);
    WriteFile(kSelectionFileName, "");
    // Neither possible result, so a call that left the variable alone would fail the comparison.
    uint8_t found = 7;
    PickContour(P("L.TMP"), TProfilePointRec{0, c.x, c.y}, uint8_t(c.rule | kPickCut), found);
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(Get("L.TMP").empty(), c.found == 1) << c.what;
  }
}

// Both contours start and close at (0,0), so their distances are equal at 0. The one that comes
// first in the file is taken, under either rule.
TEST_F(ContourPickingTest, ClickOnASharedPointPicksTheFirstContour) {
  const std::vector<TElementRec> first = {M(0, 0), D(10, 0), D(10, 10), D(0, 0)};
  const std::vector<TElementRec> second = {M(0, 0), D(-10, 0), D(-10, -10), D(0, 0)};
  for (uint8_t rule : {uint8_t(0), uint8_t(kPickSegmentRule)}) {
    Put("L.TMP", Join({first, second}));
    WriteFile(kSelectionFileName, "");
    uint8_t found = 0;
    PickContour(P("L.TMP"), TProfilePointRec{0, 0, 0}, uint8_t(rule | kPickCut), found);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(SameRecords(Get(kSelectionFileName), first)) << int(rule);
    EXPECT_TRUE(SameRecords(Get("L.TMP"), second)) << int(rule);
  }
}

// Ops 17, 18, 255 and 12 belong to the contour and travel with it. Op 128 ends it although it is
// no move-to, and stays in the file as the first record of the rest.
TEST_F(ContourPickingTest, ContourEndsAtAnUnknownOpAndKeepsBodyOps) {
  const std::vector<TElementRec> body = {M(0, 0), D(5, 0), R(17, 6, 0), R(18, 7, 0),
                                         R(255, 0, 0), R(12, 8, 0, -1)};
  const std::vector<TElementRec> tail = {R(128, 2, 0), M(50, 50), D(60, 50)};
  Put("L.TMP", Join({body, tail}));
  uint8_t found = 0;
  PickContour(P("L.TMP"), TProfilePointRec{0, 2, 0}, kPickSegmentRule | kPickCut, found);
  ASSERT_EQ(found, 1);
  EXPECT_TRUE(SameRecords(Get(kSelectionFileName), body));
  EXPECT_TRUE(SameRecords(Get("L.TMP"), tail));
}

TEST_F(ContourPickingTest, FirstContourWithoutMoveMeasuresFromTheOrigin) {
  // The first segment runs from (0, 0) to (10, 0) although no move says so.
  Put("L.TMP", Join({{D(10, 0), D(10, 10)}, kLine}));
  uint8_t found = 0;
  PickContour(P("L.TMP"), TProfilePointRec{0, 5, 1}, kPickSegmentRule, found);
  EXPECT_EQ(found, 1);
  // The contour is copied as it stands: no move-to is put in front of its first draw.
  const std::vector<TElementRec> taken = Get(kSelectionFileName);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front().Op, kOpDraw);
}

// When the selection file is missing there is nowhere to put the contour, so the cut must not
// happen either; otherwise the square would be lost.
TEST_F(ContourPickingTest, MissingFilesGiveNoResult) {
  uint8_t found = 1;
  PickContour(P("NONE.TMP"), TProfilePointRec{0, 0, 0}, kPickCut, found);
  EXPECT_EQ(found, 0);
  Put("L.TMP", kSquareA);
  std::remove(P(kSelectionFileName).c_str());
  PickContour(P("L.TMP"), TProfilePointRec{0, 0, 0}, kPickCut, found);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(SameRecords(Get("L.TMP"), kSquareA));
}

// The box runs from (-1,-1) to (15,15); the first number of each corner is its op. The square lies
// inside, the second contour has (5,5) inside and (40,5) outside, and the line lies outside, so
// the second contour alone tells the two rules apart.
TEST_F(ContourPickingTest, RectangleStrictAndLoose) {
  const TBoxRec box{{1, -1, -1}, {5, 15, 15}};
  struct Case {
    const char* what;
    uint8_t flags;
    std::vector<TElementRec> selected, rest;
  };
  const std::vector<TElementRec> partly = {M(5, 5), D(40, 5)};
  const Case cases[] = {
      {"strict takes only whole contours", 0, kSquareA, Join({partly, kLine})},
      {"loose takes any contour touching", kRectLoose, Join({kSquareA, partly}), kLine},
  };
  for (const Case& c : cases) {
    Put("L.TMP", Join({kSquareA, partly, kLine}));
    WriteFile(kSelectionFileName, "");
    uint8_t found = 0;
    SelectInRectangle(P("L.TMP"), box, c.flags, found);
    EXPECT_EQ(found, 1) << c.what;
    EXPECT_TRUE(SameRecords(Get(kSelectionFileName), c.selected)) << c.what;
    EXPECT_TRUE(SameRecords(Get("L.TMP"), c.rest)) << c.what;
    // After the source has been replaced, the scratch file holds no records.
    EXPECT_TRUE(Get("VekAR2.TMP").empty()) << c.what;
  }
}

// The box has the square's own corners, so its vertices lie exactly on the edges. They count as
// inside even under the strict rule.
TEST_F(ContourPickingTest, RectangleBoundsAreInclusive) {
  Put("L.TMP", kSquareA);
  uint8_t found = 0;
  SelectInRectangle(P("L.TMP"), TBoxRec{{1, 0, 0}, {5, 10, 10}}, 0, found);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(Get("L.TMP").empty());
}

// With this flag the source stays whole, and what would have remained after a cut is found in
// VekAR2.TMP. A caller that wants the rest must read it from there.
TEST_F(ContourPickingTest, RectangleKeepSourceLeavesTheRestInScratch) {
  Put("L.TMP", Join({kSquareA, kLine}));
  uint8_t found = 0;
  SelectInRectangle(P("L.TMP"), TBoxRec{{1, -1, -1}, {5, 11, 11}}, kRectKeepSource, found);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(SameRecords(Get("L.TMP"), Join({kSquareA, kLine})));
  EXPECT_TRUE(SameRecords(Get("VekAR2.TMP"), kLine));
  EXPECT_TRUE(SameRecords(Get(kSelectionFileName), kSquareA));
}

TEST_F(ContourPickingTest, RectangleDecidesPartsAfterOp18Separately) {
  // The op-18 part lies outside, so under the strict rule only the first
  // part is selected.
  const std::vector<TElementRec> contour = {M(0, 0), D(5, 0), R(18, 50, 0), D(60, 0)};
  Put("L.TMP", contour);
  uint8_t found = 0;
  SelectInRectangle(P("L.TMP"), TBoxRec{{1, -1, -1}, {5, 10, 10}}, 0, found);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(SameRecords(Get(kSelectionFileName), {M(0, 0), D(5, 0)}));
  // The part left behind begins with its op-18 record; no move-to is added for it.
  EXPECT_TRUE(SameRecords(Get("L.TMP"), {R(18, 50, 0), D(60, 0)}));
}

TEST_F(ContourPickingTest, RectangleWithNothingInsideChangesNothing) {
  Put("L.TMP", Join({kSquareA, kLine}));
  uint8_t found = 1;
  SelectInRectangle(P("L.TMP"), TBoxRec{{1, 200, 200}, {5, 300, 300}}, 0, found);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(SameRecords(Get("L.TMP"), Join({kSquareA, kLine})));
  EXPECT_TRUE(Get(kSelectionFileName).empty());
}

// The searches have no distance limit, so even (900,900) gets an answer. The segment rule returns
// the record that ends the nearest segment: from (5,9) the right side is 5 away and the bottom one
// 9, which gives index 2, counted from 0. NearestRecordInFile fills in the Z as well.
TEST_F(ContourPickingTest, NearestSearches) {
  const std::vector<TElementRec> file = {M(0, 0, -1), D(10, 0, -2), D(10, 10, -3)};
  Put("L.TMP", file);
  struct Case {
    const char* what;
    float x, y;
    uint8_t flags;
    uint8_t op;
    float rx, ry;
    int32_t index;
  };
  const Case cases[] = {
      {"vertex", 9, 1, 0, kOpDraw, 10, 0, 1},
      {"segment gives its end record", 5, 9, kNearestSegment, kOpDraw, 10, 10, 2},
      {"far away still found", 900, 900, 0, kOpDraw, 10, 10, 2},
  };
  for (const Case& c : cases) {
    TProfilePointRec p{0, c.x, c.y};
    int32_t index = -1;
    FileBoxFromArray(P("L.TMP"), p, index, c.flags);
    EXPECT_EQ(p.Op, c.op) << c.what;
    EXPECT_FLOAT_EQ(p.X, c.rx) << c.what;
    EXPECT_FLOAT_EQ(p.Y, c.ry) << c.what;
    EXPECT_EQ(index, c.index) << c.what;
  }
  TElementRec r{0, 9, 9, 0};
  int32_t index = 0;
  NearestRecordInFile(P("L.TMP"), r, index, 0);
  EXPECT_EQ(index, 2);
  EXPECT_FLOAT_EQ(r.Z, -3.0f);
}

// Records 1 and 2 both lie at (5,0). The penalty on move-tos lets the draw win; without it the
// distances are equal and the earlier record stays, so the index is 1 both times.
TEST_F(ContourPickingTest, MovePenaltyLetsTheEndPointWin) {
  // The end of the first contour and the start of the second coincide.
  const std::vector<TElementRec> file = {M(0, 0), D(5, 0), M(5, 0), D(9, 0)};
  TProfilePointRec p{0, 5, 0};
  int32_t index = 0;
  NearestInElementArray(file.data(), int32_t(file.size()), p, 0, index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(p.Op, kOpDraw);
  // The search overwrites the point it is given with the record it found, so the point is set
  // again before the second call.
  p = TProfilePointRec{0, 5, 0};
  NearestInElementArray(file.data(), int32_t(file.size()), p, kNearestNoMovePenalty, index);
  EXPECT_EQ(index, 1);  // equal distances: the earlier record stays
}

// An op of 0 tells the caller that there was no record. An index of 0 alone does not, since that
// is also the first record's index.
TEST_F(ContourPickingTest, EmptyFileGivesOpZero) {
  WriteFile("E.TMP", "");
  TProfilePointRec p{7, 1, 1};
  int32_t index = 5;
  FileBoxFromArray(P("E.TMP"), p, index, 0);
  EXPECT_EQ(p.Op, 0);
  EXPECT_EQ(index, 0);
}

TEST_F(ContourPickingTest, NearestSegmentDistanceOverFile) {
  Put("L.TMP", Join({kSquareA, kLine}));
  int32_t index = -1;
  float distance = 0;
  NearestSegmentDistance(P("L.TMP"), TProfilePointRec{0, 50, 53}, index, distance);
  EXPECT_EQ(index, 6);
  EXPECT_NEAR(distance, 3.0f, 1e-4);
  WriteFile("E.TMP", "");
  NearestSegmentDistance(P("E.TMP"), TProfilePointRec{0, 50, 53}, index, distance);
  EXPECT_EQ(index, 0);
  EXPECT_FLOAT_EQ(distance, kNoPickDistance);
}

// The point nearest to the origin is in layer 2, which is hidden, so (1,1) of layer 1 is the
// answer. A search that finds nothing leaves the X it was given.
TEST_F(ContourPickingTest, NearestPointOverVisibleLayers) {
  const int16_t savedHighest = HighestLayer;
  HighestLayer = 2;
  for (int16_t n = 0; n <= 2; ++n) LayerVisible[n] = 1;
  Put("Layer0.TMP", {M(100, 100)});
  Put("Layer1.TMP", {M(1, 1)});
  Put("Layer2.TMP", {M(0.5f, 0.5f)});
  LayerVisible[2] = 0;
  TProfilePointRec p{0, 0, 0};
  NearestPointAllLayers(p, kNearestVisibleLayers);
  EXPECT_FLOAT_EQ(p.X, 1.0f);
  EXPECT_EQ(p.Op, kOpMove);
  TProfilePointRec none{0, 3, 3};
  NearestPointAllLayers(none, kNearestToolpathLayers);
  EXPECT_FLOAT_EQ(none.X, 3.0f);
  // These globals outlive the test, so they are set back for the tests that follow.
  LayerVisible[2] = 1;
  HighestLayer = savedHighest;
}

// The result is the op of the end that was met: a move-to for the start, a draw for the end, and 0
// when nothing lies within the maximum. (1,49) is about 1.4 from the line's start, well below 5.
// The calls in the loop do not cut, so the same source serves each case.
TEST_F(ContourPickingTest, TakeContourByEndPoint) {
  Put("L.TMP", Join({kSquareB, kLine}));
  struct Case {
    const char* what;
    float x, y;
    uint8_t found;
    std::vector<TElementRec> taken;
  };
  const Case cases[] = {
      {"start point", 1, 49, kOpMove, kLine},
      {"end point", 99, 51, kOpDraw, kLine},
      {"nothing below the maximum", 500, 500, 0, {}},
  };
  for (const Case& c : cases) {
    WriteFile("T.TMP", "");
    uint8_t found = 99;
    TakeContourByEndPoint(P("L.TMP"), P("T.TMP"), TProfilePointRec{0, c.x, c.y}, 5.0f, 0, found);
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_TRUE(SameRecords(Get("T.TMP"), c.taken)) << c.what;
  }
  uint8_t found = 0;
  TakeContourByEndPoint(P("L.TMP"), P("T.TMP"), TProfilePointRec{0, 20, 0}, 5.0f, kPickCut, found);
  // The square starts and closes at (20,0), so both ends are at distance 0, and the start is
  // reported.
  EXPECT_EQ(found, kOpMove);
  EXPECT_TRUE(SameRecords(Get("T.TMP"), kSquareB));
  EXPECT_TRUE(SameRecords(Get("L.TMP"), kLine));
}

// The block is 12 header records, three body records and an end record. The header goes to the
// caller's structure and the body to the target file; the end record goes to neither, yet it is
// cut as well, so the source keeps just the contour behind the block.
TEST_F(ContourPickingTest, TakeToolpathBlockRemovesHeaderBodyAndEnd) {
  std::vector<TElementRec> block;
  block.push_back(R(kOpBoxMin, 0, 0));
  for (int i = 1; i < 12; ++i) block.push_back(R(uint8_t(i == 1 ? 5 : 150 + (i % 8)), float(i), 0));
  const std::vector<TElementRec> body = {M(0, 0), D(10, 0), D(10, 10)};
  std::vector<TElementRec> file = block;
  file.insert(file.end(), body.begin(), body.end());
  file.push_back(R(kOpBlockEnd, 0, 0));
  const std::vector<TElementRec> after = {M(70, 70), D(80, 80)};
  file.insert(file.end(), after.begin(), after.end());
  Put("W.TMP", file);
  TElementFileHeader header;
  // Filled with a value other than zero, so that the 0 expected after the twelfth record must come
  // from the routine.
  std::memset(&header, 0x55, sizeof header);
  uint8_t found = 0;
  TakeToolpathBlock(P("W.TMP"), P("T.TMP"), header, TProfilePointRec{0, 5, 1}, kPickCut, found);
  ASSERT_EQ(found, 1);
  EXPECT_TRUE(SameRecords(std::vector<TElementRec>(header.Records, header.Records + 12), block));
  EXPECT_EQ(header.Records[12].Op, 0);
  EXPECT_TRUE(SameRecords(Get("T.TMP"), body));
  EXPECT_TRUE(SameRecords(Get("W.TMP"), after));
}

using testing::FileSizeLimit;

// The long contour takes 400 records of 13 bytes, 5200 in all, against a limit of 2000. Both
// routines must report nothing found, leave the source uncut, and give the selection file back
// with just the five records it had.
TEST_F(ContourPickingTest, ShortWriteLeavesTheSourceAlone) {
  // A long contour that does not fit under the limit in the selection file.
  std::vector<TElementRec> big = {M(0, 0)};
  // The second division is between integers, so the points run in rows of ten: i = 57 gives (7,5).
  // They stay within the box used below, which makes the rectangle try to take the whole file.
  for (int i = 1; i < 400; ++i) big.push_back(D(float(i % 10), float(i / 10)));
  const std::vector<TElementRec> file = Join({big, kLine});
  const std::vector<TElementRec> before = Join({kSquareA});
  Put(kSelectionFileName, before);
  Put("L.TMP", file);
  uint8_t found = 1, boxFound = 1;
  {
    // The limit holds until the end of this block, so the checks below run without it.
    FileSizeLimit limit(2000);
    PickContour(P("L.TMP"), TProfilePointRec{0, 0, 0}, kPickSegmentRule | kPickCut, found);
    SelectInRectangle(P("L.TMP"), TBoxRec{{1, -1, -1}, {5, 101, 101}}, 0, boxFound);
  }
  EXPECT_EQ(found, 0);
  EXPECT_EQ(boxFound, 0);
  EXPECT_TRUE(SameRecords(Get("L.TMP"), file));
  EXPECT_TRUE(SameRecords(Get(kSelectionFileName), before));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
