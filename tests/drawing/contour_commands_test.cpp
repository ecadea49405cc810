// The contour-editing commands driven with paced clicks and typed points on
// a square in the current layer: section edits, inserted vertices and
// corner rounding, with the layer file read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "construct/construct_fixture.h"
#include "drawing/contour_sections.h"
#include "drawing/contour_start.h"
#include "drawing/corner_rounding.h"
#include "drawing/segment_edits.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ConstructFixture;
using testing::Dr;
using testing::Mv;
using testing::Rec;

// The base fixture opens a text file of its own, so SetUp closes that one, writes a file with the
// messages these tests compare against, and opens it again. A test then writes a layer, queues its
// input as messages, runs the command, and reads the layer file back.
class ContourCommandsTest : public ConstructFixture {
 protected:
  void SetUp() override {
    ConstructFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{32, "Point:"},
                                                    {1285, "Cannot round"},
                                                    {1508, "Not closed"}},
                                                   4000));
    OpenTextFile();
  }
  // The square (20,20)-(60,60), counter-clockwise from (20,20), after
  // another contour.
  void WriteSquare() {
    // The other contour takes indices 0 and 1 and the square 2 to 6. A command that puts the
    // square back at the end of the layer therefore leaves it where LayerText starts by default.
    WriteLayer({Mv(80, 80), Dr(90, 80), Mv(20, 20), Dr(60, 20), Dr(60, 60), Dr(20, 60),
                Dr(20, 20)});
  }
  // Takes the steps by value and puts two pauses in front of its own copy, so a test can run the
  // same deque twice. The input has to be queued before the command starts, because the command
  // reads it while it runs.
  void RunCommand(const std::function<void()>& command, std::deque<platform::Message> steps) {
    std::deque<platform::Message> start;
    Pause(start);
    Pause(start);
    steps.insert(steps.begin(), start.begin(), start.end());
    // A button the previous command's input left held is up now.
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    Drive(std::move(steps));
    command();
    platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  }
  static void RightClick(std::deque<platform::Message>& steps, float x, float y) {
    const auto [px, py] = Pixel(x, y);
    steps.push_back(testing::MoveTo(px, py));
    steps.push_back(testing::RightDown(px, py));
    steps.push_back(testing::RightUp(px, py));
  }
  // "op x y" of the records from index `from`.
  std::string LayerText(size_t from = 2) const {
    const std::vector<Rec> r = Layer();
    std::string s;
    char buffer[64];
    for (size_t i = from; i < r.size(); ++i) {
      // Op 11 is a move-to and op 10 a draw, so Mv(80, 80) reads "11 80 80". The %g format keeps
      // six significant digits, so differences smaller than that do not show in these comparisons.
      std::snprintf(buffer, sizeof buffer, "%s%d %g %g", i == from ? "" : ", ", int(r[i].Op),
                    double(r[i].X), double(r[i].Y));
      s += buffer;
    }
    return s;
  }
};

// The third click tells which of the two stretches between P1 and P2 goes. Here it is the one
// through (20,20), so the contour can no longer begin there: it runs from (60,20) over (60,60) to
// (20,60), and the new line closes it at (60,20).
TEST_F(ContourCommandsTest, OuterSectionReplacedByALineStartsAndClosesAtTheFirstEnd) {
  WriteSquare();
  std::deque<platform::Message> steps;
  ClickAt(steps, 60, 20);  // P1
  ClickAt(steps, 20, 60);  // P2
  ClickAt(steps, 21, 21);  // the side through the start
  RunCommand([] { EditContourSection(kSectionLine); }, steps);
  EXPECT_EQ(LayerText(0), "11 80 80, 10 90 80, 11 60 20, 10 60 60, 10 20 60, 10 60 20");
}

// Removing the stretch over (60,60) leaves the side from (20,60) to the start and the side from
// the start to (60,20). They are written in that order, each with its own move-to.
TEST_F(ContourCommandsTest, InnerStretchDeletedGivesTwoOpenContoursMeetingAtTheStart) {
  WriteSquare();
  std::deque<platform::Message> steps;
  ClickAt(steps, 20, 60);  // the ends in either order
  ClickAt(steps, 60, 20);
  ClickAt(steps, 60, 60);
  RunCommand([] { EditContourSection(kSectionDelete); }, steps);
  EXPECT_EQ(LayerText(), "11 20 60, 10 20 20, 11 20 20, 10 60 20");
}

// The typed (40,40) is the middle of the chord from (60,20) to (20,60), so no circle passes
// through the three points. The stretch over (60,60) becomes a single draw to (20,60).
TEST_F(ContourCommandsTest, ArcThroughACollinearTypedPointGivesTheChord) {
  WriteSquare();
  std::deque<platform::Message> steps;
  ClickAt(steps, 60, 20);
  ClickAt(steps, 20, 60);
  ClickAt(steps, 60, 60);
  Type(steps, "40 40");
  RunCommand([] { EditContourSection(kSectionArc); }, steps);
  EXPECT_EQ(LayerText(), "11 20 20, 10 60 20, 10 20 60, 10 20 20");
}

// The square is written first here so that its move shows: after the right click it stands behind
// the other contour, with the same records in the same order.
TEST_F(ContourCommandsTest, CancelledSidePickLeavesTheContourLastAndUnchanged) {
  WriteLayer({Mv(20, 20), Dr(60, 20), Dr(60, 60), Dr(20, 60), Dr(20, 20), Mv(80, 80),
              Dr(90, 80)});
  std::deque<platform::Message> steps;
  ClickAt(steps, 60, 20);
  ClickAt(steps, 20, 60);
  RightClick(steps, 60, 60);
  RunCommand([] { EditContourSection(kSectionLine); }, steps);
  EXPECT_EQ(LayerText(0), "11 80 80, 10 90 80, 11 20 20, 10 60 20, 10 60 60, 10 20 60, 10 20 20");
  EXPECT_EQ(SelectionActive, 0);
}

// The click at (40,22) lies 2 above the bottom side. The right click at (45,45) leaves the vertex
// on that side, between (20,20) at index 2 and (60,20), so it becomes index 3 of 8 records.
TEST_F(ContourCommandsTest, RightClickPutsTheInsertedVertexOntoTheSegment) {
  WriteSquare();
  std::deque<platform::Message> steps;
  ClickAt(steps, 40, 22);
  RightClick(steps, 45, 45);
  RunCommand(InsertVertex, steps);
  const std::vector<Rec> r = Layer();
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[3].Op, kOpDraw);
  EXPECT_NEAR(r[3].X, 40, 0.2);  // the foot of the click, within a pixel
  EXPECT_EQ(r[3].Y, 20.0f);
}

TEST_F(ContourCommandsTest, TooLargeRadiusIsRefusedForATangentArcButCarriedOutAboutTheCorner) {
  auto setRounding = [](float radius, uint8_t kind) {
    // Reads the whole general section and changes two fields in it, so the other settings are
    // written back as they were.
    uint8_t general[kGeneralSectionSize]{};
    ReadSection(0, general, sizeof general);
    std::memcpy(general + kRoundingRadiusOffset, &radius, sizeof radius);
    general[kRoundingKindOffset] = kind;
    WriteSection(0, general, sizeof general);
  };
  auto roundCorner = [&] {
    std::deque<platform::Message> steps;
    testing::AppendTyped(steps, "\r\r");  // the dialog's two fields as they are
    Pause(steps);
    ClickAt(steps, 60, 20);
    Key(steps, '\r');  // answers a message box, if one comes
    RightClick(steps, 50, 50);
    RunCommand(RoundPickedCorners, steps);
  };
  WriteSquare();
  setRounding(50, kCornerTangentArc);
  // The box counter runs on through the program, so the test compares with the value before the
  // command instead of with 1.
  const uint32_t boxes = LastMessageBox().shownCount;
  roundCorner();
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(LastMessageBox().text, "Cannot round");
  EXPECT_EQ(LayerText(), "11 20 20, 10 60 20, 10 60 60, 10 20 60, 10 20 20");

  // The refused rounding left the square whole, so this run works on it without a new WriteSquare.
  // The sides are 40 long and the radius 50, which puts the arc's ends 10 beyond the neighbouring
  // corners: 60 - 50 = 10 and 20 + 50 = 70.
  setRounding(50, kCornerArcAboutCorner);
  roundCorner();
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  const std::vector<Rec> r = Layer();
  ASSERT_GT(r.size(), 8u);
  EXPECT_NEAR(r[3].X, 10, 0.001);  // 50 back from the corner along the bottom side
  EXPECT_NEAR(r[3].Y, 20, 0.001);
  const size_t t2 = r.size() - 4;  // the arc ends 50 up the right side, before (60,60)
  EXPECT_NEAR(r[t2].X, 60, 0.001);
  EXPECT_NEAR(r[t2].Y, 70, 0.001);
}

TEST_F(ContourCommandsTest, SegmentCommandsPickTheRightSegmentsAndVertices) {
  struct Case {
    const char* what;
    void (*command)();
    std::vector<std::pair<float, float>> clicks;
    const char* expected;
    bool typed = false;  // the points typed rather than clicked
  } cases[] = {
      {"a new start at the opposite corner", SetContourStart, {{40, 20}, {60, 60}},
       "11 60 60, 10 20 60, 10 20 20, 10 60 20, 10 60 60"},
      {"the present start again", SetContourStart, {{40, 20}, {20, 20}},
       "11 20 20, 10 60 20, 10 60 60, 10 20 60, 10 20 20"},
      {"the first segment removed", DeleteSegment, {{40, 21}},
       "11 60 20, 10 60 60, 10 20 60, 10 20 20"},
      {"a middle segment removed", DeleteSegment, {{59, 40}},
       "11 20 20, 10 60 20, 11 60 60, 10 20 60, 10 20 20"},
      {"split on the top side", SplitAtPoint, {{30, 59}},
       "11 20 20, 10 60 20, 10 60 60, 10 30 60, 11 30 60, 10 20 60, 10 20 20", true},
      {"adjacent segments are not joined", JoinAtIntersection, {{40, 59}, {61, 40}},
       "11 20 20, 10 60 20, 10 60 60, 10 20 60, 10 20 20"},
  };
  // The square is written afresh for each case, since the commands change the layer. The split
  // point is typed because a click is rounded to a pixel, while the expected (30,60) must be
  // exact; it is the foot of (30,59) on the top side.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSquare();
    std::deque<platform::Message> steps;
    for (const auto& [x, y] : c.clicks) {
      if (c.typed)
        Type(steps, std::to_string(int(x)) + " " + std::to_string(int(y)));
      else
        ClickAt(steps, x, y);
    }
    RunCommand(c.command, steps);
    EXPECT_EQ(LayerText(), c.expected);
    EXPECT_EQ(SelectionActive, 0);
  }
}

// The closing draw is a copy of the start point, and a second run on the closed contour must not
// add another. The refused new start still moves its contour to the end of the layer, and the
// extra Enter answers the message box.
TEST_F(ContourCommandsTest, OpenContoursAreClosedOnceAndRefuseANewStart) {
  WriteLayer({Mv(80, 80), Dr(90, 80), Mv(20, 20), Dr(60, 20), Dr(60, 60)});
  std::deque<platform::Message> steps;
  ClickAt(steps, 60, 58);  // near a vertex
  RunCommand([] { CloseContour(); }, steps);
  EXPECT_EQ(LayerText(), "11 20 20, 10 60 20, 10 60 60, 10 20 20");
  RunCommand([] { CloseContour(); }, steps);  // closed already: nothing added
  EXPECT_EQ(LayerText(), "11 20 20, 10 60 20, 10 60 60, 10 20 20");

  WriteLayer({Mv(20, 20), Dr(60, 20), Dr(60, 60), Mv(80, 80), Dr(90, 80)});
  const uint32_t boxes = LastMessageBox().shownCount;
  steps.clear();
  ClickAt(steps, 40, 21);
  Key(steps, '\r');
  RunCommand(SetContourStart, steps);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(LastMessageBox().text, "Not closed");
  EXPECT_EQ(LayerText(0), "11 80 80, 10 90 80, 11 20 20, 10 60 20, 10 60 60");
}

// The line at angle 0 through (60,60) is y = 60, so the picked (20,20) goes to (20,60). Its
// closing record must move with it or the contour would open; the unpicked (60,20) stays.
TEST_F(ContourCommandsTest, AlignedVerticesLieOnTheTypedDirection) {
  WriteSquare();
  std::deque<platform::Message> steps;
  ClickAt(steps, 60, 60);        // V, the base point too
  RightClick(steps, 60, 60);     // no other base point
  Type(steps, "0");              // a horizontal line through (60,60)
  ClickAt(steps, 20, 20);        // the start vertex, with its closing vertex
  RightClick(steps, 50, 50);
  RunCommand(AlignVertices, steps);
  EXPECT_EQ(LayerText(), "11 20 60, 10 60 20, 10 60 60, 10 20 60, 10 20 60");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
