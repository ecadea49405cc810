/*
 * Runs the contour-sense functions on small record files: a test writes its records with Put,
 * calls the function under test and reads the result back with Get. Results are compared record by
 * record, by the sense of each contour found, or by the colours of the lines drawn meanwhile.
 * ReliefState is the shared outcome: 0 after a full run, another value after a stop or an overlong
 * contour, so the fixture resets it around each test. The last test needs neither files nor
 * fixture and reverses an array in memory.
 */
#include "drawing/orientation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "drawing/element_ops.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/info_panel.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Records = std::vector<TElementRec>;

TElementRec M(float x, float y, float z = 0) { return TElementRec{kOpMove, x, y, z}; }
TElementRec D(float x, float y, float z = 0) { return TElementRec{kOpDraw, x, y, z}; }
TElementRec D3(float x, float y, float z) { return TElementRec{kOpDraw3D, x, y, z}; }
TElementRec Rec(uint8_t op, float x, float y, float z = 0) { return TElementRec{op, x, y, z}; }

// Closed squares from (x, y) with side s, as a move-to and four draw-tos.
Records SquareCw(float x, float y, float s) {
  // Up the left side first, which is clockwise with y pointing up. The last draw-to repeats the
  // start, so a square is five records; the sizes 5 and 10 expected below rest on that.
  return {M(x, y), D(x, y + s), D(x + s, y + s), D(x + s, y), D(x, y)};
}
Records SquareCcw(float x, float y, float s) {
  return {M(x, y), D(x + s, y), D(x + s, y + s), D(x, y + s), D(x, y)};
}
Records Join(std::initializer_list<Records> parts) {
  Records out;
  for (const Records& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Compares bit for bit, op included, so 0 and -0 would count as different.
bool SameRec(const TElementRec& a, const TElementRec& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The records written, compared field by field for readable failures.
void ExpectRecords(const Records& got, const Records& want) {
  // Stops this helper when the counts differ, so the loop cannot index past the shorter list; the
  // calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    // The + passes a promoted copy instead of a reference to the field, and lets the op print as a
    // number, not as a character.
    EXPECT_EQ(+got[i].Op, +want[i].Op);
    EXPECT_EQ(+got[i].X, +want[i].X);
    EXPECT_EQ(+got[i].Y, +want[i].Y);
    EXPECT_EQ(+got[i].Z, +want[i].Z);
  }
}

// Contour senses of a record run, by the basic test.
std::vector<bool> Senses(const Records& r) {
  // One entry per contour in file order. The expectations below read true as the sense of
  // SquareCcw and false as that of SquareCw.
  std::vector<bool> out;
  for (const TContourSpan& s : FindContours(r.data(), int32_t(r.size())))
    out.push_back(ContourIsClockwise(&r[size_t(s.First)], s.Count()));
  return out;
}

class OrientationTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    // The view is 294 by 257 units; at scale 2 that is 588 by 514 pixels, which fits the drawing
    // area from x 35 to 623 and y 65 to 580.
    ViewLeft = -10;
    ViewBottom = -10;
    ViewRight = 284;
    ViewTop = 247;
    ScaleX = 2;
    ScaleY = 2;
    ReliefState = 0;
    // Keys left by an earlier test could answer or stop a walk, since an Esc in the queue is acted
    // on.
    ClearKeyQueue();
  }
  void TearDown() override {
    // The recorder is given a pointer to a local vector in LineColours, so it must not stay set
    // beyond a test.
    RecordDrawing(nullptr);
    ClearKeyQueue();
    ReliefState = 0;
    TempProgramFolder::TearDown();
  }

  // The file is the bare records one after another, without a header. The guard keeps memcpy away
  // from the data pointer of an empty vector, which may be null.
  void Put(const std::string& name, const Records& r) {
    std::string bytes(r.size() * sizeof(TElementRec), '\0');
    if (!r.empty()) std::memcpy(bytes.data(), r.data(), bytes.size());
    WriteFile(name, bytes);
  }
  // The division drops an incomplete record at the end, so a size check on the result counts whole
  // records only.
  Records Get(const std::string& name) {
    const std::string bytes = ReadFile(name);
    Records r(bytes.size() / sizeof(TElementRec));
    if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TElementRec));
    return r;
  }
  // The colours of the lines drawn while f runs.
  template <typename F>
  std::vector<int16_t> LineColours(F f) {
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    f();
    RecordDrawing(nullptr);
    std::vector<int16_t> colours;
    // Neighbouring lines of one colour make one entry: a square drawn in 10 and then one in 9 give
    // {10, 9}, not eight entries. A colour that comes back later is listed again.
    for (const TDrawCall& c : log)
      if (c.op == "LineToXY" && (colours.empty() || colours.back() != c.colour))
        colours.push_back(c.colour);
    return colours;
  }
};

// --- AppendOrientedContours -------------------------------------------------------

TEST_F(OrientationTest, ClockwiseSquareWithClockwiseHole) {
  const Records outer = SquareCw(0, 0, 10);
  const Records hole = SquareCw(3, 3, 4);
  Put("src.TMP", Join({outer, hole}));
  const Records before = {Rec(kOpLayer, 2, 0)};
  Put("dst.TMP", before);
  // The third argument asks for sense marks in the Z of the move-tos; the fourth is set only here,
  // where the lines are recorded; the last is the touching rule tested further down.
  const auto colours =
      LineColours([] { EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", false, true, 0)); });
  EXPECT_EQ(ReliefState, 0);
  // The outer one reversed (now counter-clockwise, colour 10), the hole as
  // it is (colour 9), both behind what the target held.
  const Records reversedOuter = {M(0, 0), D(10, 0), D(10, 10), D(0, 10), D(0, 0)};
  ExpectRecords(Get("dst.TMP"), Join({before, reversedOuter, hole}));
  EXPECT_EQ(colours, (std::vector<int16_t>{kColourCounterClockwise, kColourClockwise}));
  EXPECT_EQ(Senses(Join({reversedOuter, hole})), (std::vector<bool>{true, false}));
}

TEST_F(OrientationTest, CounterClockwiseHoleIsReversedAndMarked) {
  Put("src.TMP", Join({SquareCcw(0, 0, 10), SquareCcw(3, 3, 4)}));
  Put("dst.TMP", {});
  EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", true, false, 0));
  const Records got = Get("dst.TMP");
  ASSERT_EQ(got.size(), 10u);
  // The outer square already ran the right way and was not reversed, yet it is marked: the mark
  // tells the final sense, not whether a reversal took place.
  EXPECT_EQ(+got[0].Z, kMoveMarkCcw);
  EXPECT_EQ(+got[5].Z, kMoveMarkCw);
  EXPECT_EQ(Senses(got), (std::vector<bool>{true, false}));
  // The reversed hole starts at its former last point and ends at its
  // former move-to, now a draw-to.
  EXPECT_EQ(+got[5].Op, kOpMove);
  EXPECT_EQ(+got[9].Op, kOpDraw);
  EXPECT_EQ(+got[9].X, 3.0f);
  EXPECT_EQ(+got[9].Y, 3.0f);
}

TEST_F(OrientationTest, ReversalKeepsEachPointsDepthAndTheMarkGoesToTheMoveTo) {
  // Clockwise outer with depths; op 12 points count as contour points.
  const Records outer = {M(0, 0, -1003), D(0, 10, -1), D3(10, 10, -2), D(10, 0, -3), D(0, 0, -4)};
  Put("src.TMP", outer);
  Put("dst.TMP", {});
  EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", false, false, 0));
  // Without marks Z travels with its point, so -1003 ends on the last draw-to, unlike in
  // ReverseContours, which keeps it on the move-to. The op 12 point comes out as a plain draw-to.
  ExpectRecords(Get("dst.TMP"), {M(0, 0, -4), D(10, 0, -3), D(10, 10, -2), D(0, 10, -1),
                                 D(0, 0, -1003)});
  // Emptied again because the call appends; otherwise record 0 would still be the one from the
  // first run.
  Put("dst.TMP", {});
  EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", true, false, 0));
  EXPECT_EQ(+Get("dst.TMP")[0].Z, kMoveMarkCcw);
}

TEST_F(OrientationTest, ShortContoursAndOtherRecordsAreDropped) {
  // A line (move and one draw-to) and a move with two draw-tos are not
  // appended; a layer switch inside a contour does not break it.
  const Records src = {M(0, 0), D(5, 5),
                       M(1, 1), D(2, 1), D(2, 2),
                       M(20, 0), D(20, 10), Rec(kOpLayer, 3, 0), D(30, 10), D(30, 0), D(20, 0)};
  Put("src.TMP", src);
  Put("dst.TMP", {});
  EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", false, false, 0));
  // The layer record is not copied, and the five points around it come out as one reversed
  // contour.
  ExpectRecords(Get("dst.TMP"), {M(20, 0), D(30, 0), D(30, 10), D(20, 10), D(20, 0)});

  struct Case {
    const char* what;
    Records src;
  };
  const Case empty[] = {
      {"empty source", {}},
      {"two records", {M(0, 0), D(1, 1)}},
      {"only short contours", {M(0, 0), D(1, 0), D(1, 1), M(5, 5), D(6, 6)}},
  };
  for (const Case& c : empty) {
    SCOPED_TRACE(c.what);
    Put("src.TMP", c.src);
    Put("dst.TMP", {D(1, 2)});
    EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", true, false, 0));
    ExpectRecords(Get("dst.TMP"), {D(1, 2)});
  }
  // A missing source writes nothing and leaves no target behind.
  EXPECT_TRUE(AppendOrientedContours("none.TMP", "new.TMP", false, false, 0));
  // The call still returned true, so the return value does not tell a missing source from a
  // finished run.
  EXPECT_FALSE(Exists("new.TMP"));
}

TEST_F(OrientationTest, TouchingDecidesWhetherAContourOnTheEdgeIsAHole) {
  // The inner square shares the outer one's left edge (above the outer
  // one's own test line, so only the inner one's test sees the touch).
  const Records outer = SquareCcw(0, 0, 10);
  // It spans y 6 to 9, so its middle line at 7.5 crosses the outer square, while the outer one's
  // line at 5 passes below it.
  const Records inner = SquareCcw(0, 6, 3);
  Put("src.TMP", Join({outer, inner}));
  struct Case {
    uint8_t touching;
    bool innerCcw;
  };
  // Both squares start counter-clockwise. With 0 the touching one counts as a hole and is
  // reversed; with 1 it counts as an outer contour and stays.
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(int(c.touching));
    Put("dst.TMP", {});
    EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", false, false, c.touching));
    EXPECT_EQ(Senses(Get("dst.TMP")), (std::vector<bool>{true, c.innerCcw}));
  }
}

TEST_F(OrientationTest, TestLineOffAVertexIsNudged) {
  // The middle height of both contours runs through the diamond's corners.
  const Records diamond = {M(0, 5), D(5, 10), D(10, 5), D(5, 0), D(0, 5)};  // clockwise
  const Records inner = SquareCw(4, 4, 2);
  const Records island = SquareCw(4.5f, 4.5f, 1);  // inside the hole: an outer contour
  Put("src.TMP", Join({diamond, inner, island}));
  Put("dst.TMP", {});
  EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", false, false, 0));
  // The required sense alternates with nesting depth. All three start clockwise, so the diamond
  // (depth 0) and the island (depth 2) are reversed and the square between them is kept.
  EXPECT_EQ(Senses(Get("dst.TMP")), (std::vector<bool>{true, false, true}));
}

TEST_F(OrientationTest, ContourAtTheBufferLimitStopsTheWalk) {
  Records src = SquareCw(0, 0, 10);
  src.push_back(M(0, 0));
  // With its move-to the contour has exactly kContourBufferRecords records, so one that just fills
  // the buffer already counts as too long.
  for (int32_t i = 1; i < kContourBufferRecords; ++i) src.push_back(D(float(i % 100), float(i / 100)));
  src.insert(src.end(), {M(50, 50), D(50, 60), D(60, 60), D(60, 50), D(50, 50)});
  Put("src.TMP", src);
  Put("dst.TMP", {});
  EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", false, false, 0));
  EXPECT_EQ(ReliefState, kContourTooLongState);
  // The first contour stays; the long one and all after it are not written.
  EXPECT_EQ(Get("dst.TMP").size(), 5u);
}

TEST_F(OrientationTest, ConfirmedEscStopsAfterTheContourWritten) {
  WriteFile(kTextFileName, [] {
    std::string out;
    for (int n = 0; n < 40; ++n) {
      // Counted from zero, record 29 holds the question. Padding to kTextWidth gives all 40
      // records the same length.
      std::string rec = n == 29 ? "Abort the current operation?" : "";
      rec.resize(kTextWidth, ' ');
      out += rec + "\r\n";
    }
    return out;
  }());
  OpenTextFile();
  Put("src.TMP", Join({SquareCw(0, 0, 10), SquareCw(20, 0, 10)}));
  Put("dst.TMP", {});
  // Both keys must be queued before the call: the Esc raises the question and the y confirms it.
  PushKey(27);
  PushKey('y');
  EXPECT_TRUE(AppendOrientedContours("src.TMP", "dst.TMP", false, false, 0));
  CloseTextFile();
  EXPECT_EQ(ReliefState, 1);
  EXPECT_EQ(Get("dst.TMP").size(), 5u);
  // TearDown does not reset this global, so it is cleared here for the tests that follow.
  PendingErrorCode = 0;
}

// --- ContoursSameDirection -----------------------------------------------------------

TEST_F(OrientationTest, SameDirection) {
  // A concave arrow, counter-clockwise, whose only right turn is at its
  // start: seen only when the contour is closed.
  const Records arrowClosed = {M(2, 2), D(0, 4), D(0, 0), D(4, 0), D(4, 4), D(2, 2)};
  const Records arrowOpen = {M(2, 2), D(0, 4), D(0, 0), D(4, 0), D(4, 4)};
  Records many;
  // 1200 squares of five records make 6000, laid out 40 to a row and 20 apart.
  for (int i = 0; i < 1200; ++i) {  // more than one read block
    const Records s = SquareCcw(float(i % 40) * 20, float(i / 40) * 20, 10);
    many.insert(many.end(), s.begin(), s.end());
  }
  struct Case {
    const char* what;
    Records records;
    bool same;
  };
  // Two-point lines have no turn at all and give false, so false does not always mean mixed
  // senses. In the straight polyline the collinear turn must count as right to agree with the real
  // right turn at (2, 0).
  const Case cases[] = {
      {"two counter-clockwise squares", Join({SquareCcw(0, 0, 10), SquareCcw(20, 0, 5)}), true},
      {"two clockwise squares", Join({SquareCw(0, 0, 10), SquareCw(20, 0, 5)}), true},
      {"one each way", Join({SquareCcw(0, 0, 10), SquareCw(20, 0, 5)}), false},
      {"closed concave contour", arrowClosed, false},
      {"the same left open", arrowOpen, true},
      {"only two-point lines", {M(0, 0), D(1, 1), M(2, 2), D(3, 5)}, false},
      {"straight polyline: collinear turns count as right", {M(0, 0), D(1, 0), D(2, 0), D(3, -1)}, true},
      {"many squares over several blocks", many, true},
      {"other records between", Join({SquareCcw(0, 0, 10), {Rec(kOpLayer, 1, 0)}, SquareCcw(20, 0, 5)}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("f.TMP", c.records);
    EXPECT_EQ(ContoursSameDirection("f.TMP"), c.same);
  }
  // The odd one out stands behind 6000 agreeing records, so the scan has to reach the last block
  // to find it.
  many.insert(many.end(), {M(0, 0), D(0, 5), D(5, 5), D(5, 0), D(0, 0)});  // one clockwise at the end
  Put("f.TMP", many);
  EXPECT_FALSE(ContoursSameDirection("f.TMP"));
  EXPECT_FALSE(ContoursSameDirection("missing.TMP"));
}

// --- Reversal ------------------------------------------------------------------------

TEST_F(OrientationTest, ReverseElementFileMakesOneChain) {
  const Records src = {Rec(kOpBoxMin, 0, 0, 1), Rec(kOpBoxMax, 9, 9, 2), M(1, 1, 3), D(2, 2, 4),
                       Rec(kOpToolRadii, 3, 0.1f, 30), M(5, 5, 5), D(6, 6, 6)};
  Put("f.TMP", src);
  ReverseElementFile("f.TMP");
  // Contour limits are lost: the first record becomes the only move-to and the other six, box and
  // tool records included, become draw-tos. Coordinates and Z stay with their records.
  ExpectRecords(Get("f.TMP"), {M(6, 6, 6), D(5, 5, 5), D(3, 0.1f, 30), D(2, 2, 4), D(1, 1, 3),
                               D(9, 9, 2), D(0, 0, 1)});
  Put("e.TMP", {});
  ReverseElementFile("e.TMP");
  EXPECT_TRUE(Get("e.TMP").empty());
}

TEST_F(OrientationTest, ReverseContoursPerContour) {
  const Records src = {D(-1, -1, 7),                       // before any move-to
                       M(0, 0, -1005), D(1, 0, 1), D(1, 1, 2),
                       Rec(kOpLayer, 2, 0), Rec(kOpToolRadii, 3, 0.1f, 30),
                       M(5, 5, 0), D3(6, 5, 3), D(6, 6, 4)};
  // Nine records go in and seven come out: the layer and tool records are dropped, and the op 12
  // point becomes a plain draw-to.
  Put("f.TMP", src);
  // A stale value, to show that the call itself sets the state back to 0.
  ReliefState = 55;
  ReverseContours("f.TMP", -1);
  EXPECT_EQ(ReliefState, 0);
  // The object tag stays on the move-to; the old move-to keeps its Z as a
  // draw-to; the point before the first move-to joins the first contour.
  ExpectRecords(Get("f.TMP"), {M(1, 1, -1005), D(1, 0, 1), D(0, 0, -1005), D(-1, -1, 7),
                               M(6, 6, 0), D(6, 5, 3), D(5, 5, 0)});
}

TEST_F(OrientationTest, ReverseContoursDrawsInTheColour) {
  Put("f.TMP", Join({SquareCw(0, 0, 10), SquareCw(20, 0, 10)}));
  const auto colours = LineColours([] { ReverseContours("f.TMP", 12); });
  EXPECT_EQ(colours, (std::vector<int16_t>{12}));
  // Must be read before the next call, which reverses the same file again and makes both squares
  // clockwise once more.
  EXPECT_EQ(Senses(Get("f.TMP")), (std::vector<bool>{true, true}));
  const auto none = LineColours([] { ReverseContours("f.TMP", -1); });
  EXPECT_TRUE(none.empty());
}

TEST_F(OrientationTest, ReverseContoursKeepsTheBufferOfAnOverlongContour) {
  Records src = {M(0, 0, -2)};
  // Together with the move-to this is one record more than the buffer holds.
  for (int32_t i = 1; i <= kContourBufferRecords; ++i) src.push_back(D(float(i), 0, float(i)));
  src.insert(src.end(), {M(7, 7), D(8, 8)});
  Put("f.TMP", src);
  ReverseContours("f.TMP", -1);
  EXPECT_EQ(ReliefState, kContourTooLongState);
  const Records got = Get("f.TMP");
  // The long contour gives a full buffer and the two-record contour behind it follows, so this
  // walk goes on where AppendOrientedContours stops. The state still reports the overlong contour.
  ASSERT_EQ(got.size(), size_t(kContourBufferRecords) + 2);
  // The last place took the contour's last record.
  EXPECT_TRUE(SameRec(got[0], M(float(kContourBufferRecords), 0, -2)));
  // Point kContourBufferRecords - 1 is the one lost: the contour's last record overwrote it in the
  // final place, so the reversed run jumps from the last point to this one.
  EXPECT_TRUE(SameRec(got[1], D(float(kContourBufferRecords - 2), 0, float(kContourBufferRecords - 2))));
  EXPECT_TRUE(SameRec(got[size_t(kContourBufferRecords) - 1], D(0, 0, -2)));
  // Even a contour of two records is reversed here, not dropped.
  EXPECT_TRUE(SameRec(got.back(), D(7, 7)));
}

TEST(ReverseContourArray, InMemory) {
  Records r = {M(0, 0, -1007), D(1, 0, 1), D3(1, 1, 2), D(0, 1, 3)};
  ReverseContourArray(r.data(), int32_t(r.size()), -1);
  ExpectRecords(r, {M(0, 1, -1007), D(1, 1, 2), D(1, 0, 1), D(0, 0, -1007)});
  // A null array or a count of zero has to be a no-op; the move-to checked afterwards shows that
  // the array kept its start.
  ReverseContourArray(nullptr, 5, -1);
  ReverseContourArray(r.data(), 0, -1);
  EXPECT_EQ(+r[0].Op, kOpMove);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
