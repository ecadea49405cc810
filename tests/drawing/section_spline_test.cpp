// The spline editor's control-point list (loading, end handles, the curve,
// smoothing and thinning) and a run of the editor on a contour section.
#include "drawing/section_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "construct/construct_fixture.h"
#include "support/element_file_io.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::V;

// Exercises a spline control list laid out as a handle, the contour's points, and a second handle,
// so point i of the contour stands at list index i + 1. The list tests load records through a
// helper, then check handles, curve, smoothing and thinning by coordinates. The editor tests
// replace the shell's input loop with a queue of command codes, which lets a whole editor run
// finish without a user. They then read back the layer or the stretch file the editor worked on.
constexpr float kTol = 0.001f;


// Uses EXPECT because a fatal ASSERT needs a void function. A refused load is therefore reported,
// but the calling test still runs on with the list it gets.
TSplineList Loaded(const Records& r) {
  TSplineList list;
  EXPECT_TRUE(LoadSplineList(r, list));
  return list;
}

TEST(SplineList, UnsuitableContoursAreRefused) {
  TSplineList list;
  EXPECT_FALSE(LoadSplineList({Move(0, 0), Draw(1, 0)}, list));  // fewer than three points
  // A second move-to starts another contour, and the list takes a single one.
  EXPECT_FALSE(LoadSplineList({Move(0, 0), Draw(1, 0), Move(2, 0), Draw(3, 0)}, list));
  // Two equal neighbours are refused, here at the start and in the next case at the end.
  EXPECT_FALSE(LoadSplineList({Move(0, 0), Draw(0, 0), Draw(2, 0), Draw(3, 1)}, list));
  EXPECT_FALSE(LoadSplineList({Move(0, 0), Draw(1, 0), Draw(3, 1), Draw(3, 1)}, list));
  Records many{Move(0, 0)};
  // X grows at each step and Y alternates between 0 and 1, so no neighbours coincide and the
  // length of 5000 points is what gets refused.
  for (int i = 1; i < 5000; ++i) many.push_back(Draw(float(i), float(i % 2)));
  EXPECT_FALSE(LoadSplineList(many, list));
  // Three points give N = 4: handle, three points, handle.
  ASSERT_TRUE(LoadSplineList({Move(0, 0), Draw(10, 0), Draw(20, 0)}, list));
  EXPECT_EQ(list.size(), 5u);
}

TEST(SplineList, EndHandlesOfOpenAndClosedStretches) {
  // A straight line: the handles continue it by 2 beyond both ends.
  TSplineList line = Loaded({Move(0, 0), Draw(10, 0), Draw(20, 0), Draw(30, 0)});
  EXPECT_NEAR(V(line.front().X), -2, kTol);
  EXPECT_NEAR(V(line.front().Y), 0, kTol);
  EXPECT_NEAR(V(line.back().X), 32, kTol);
  // A closed stretch: towards the neighbours across the seam.
  TSplineList square = Loaded({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)});
  EXPECT_NEAR(V(square.front().X), 0, kTol);  // towards (0,10)
  EXPECT_NEAR(V(square.front().Y), 2, kTol);
  EXPECT_NEAR(V(square.back().X), 2, kTol);  // towards (10,0)
  EXPECT_NEAR(V(square.back().Y), 0, kTol);
}

TEST(SplineList, TheCurveRunsThroughEveryControlPoint) {
  const TSplineList list =
      Loaded({Move(0, 0, -3), Draw(10, 5), Draw(20, 0), Draw(30, 5), Draw(40, 0)});
  const uint16_t perSpan = 6;
  const Records curve = SplineCurve(list, perSpan);
  // Five points make four spans: 1 + 4 * 6 = 25 records, the 1 being the opening move-to.
  ASSERT_EQ(curve.size(), size_t(1 + 4 * perSpan));
  EXPECT_EQ(V(curve[0].Op), kOpMove);
  // Skips both handles, which the curve does not have to touch. Control point i falls on record (i
  // - 1) * 6, that is 0, 6, 12, 18 and 24.
  for (size_t i = 1; i < list.size() - 1; ++i) {
    EXPECT_NEAR(V(curve[(i - 1) * perSpan].X), V(list[i].X), kTol) << i;
    EXPECT_NEAR(V(curve[(i - 1) * perSpan].Y), V(list[i].Y), kTol) << i;
  }
}

TEST(SplineList, SmoothingCutsEveryCorner) {
  TSplineList list =
      Loaded({Move(0, 0), Draw(30, 0), Draw(30, 30), Draw(0, 30), Draw(0, 60)});
  const size_t n = list.size() - 1;  // 6
  ASSERT_TRUE(SmoothSplineList(list));
  // Each of the three inner corners becomes two points and both ends stay: 3 * 2 + 2 = 8 points,
  // with the handles 10 entries, so the last index is 2 * 6 - 3 = 9.
  ASSERT_EQ(list.size() - 1, 2 * n - 3);
  EXPECT_NEAR(V(list[2].X), 20, kTol);  // two thirds along (0,0)-(30,0)
  EXPECT_NEAR(V(list[3].X), 30, kTol);  // one third along (30,0)-(30,30)
  EXPECT_NEAR(V(list[3].Y), 10, kTol);
  EXPECT_NEAR(V(list[list.size() - 2].Y), 60, kTol);  // the last point stays
  // Smoothing nearly doubles a list, so one this long is refused up front.
  TSplineList big(5000);
  EXPECT_FALSE(SmoothSplineList(big));
}

TEST(SplineList, ThinningDropsPointsOnTheLineAndNeedsSevenEntries) {
  Records r{Move(0, 0)};
  // Eleven points on the X axis except for a peak of height 3 at x = 6, far above the tolerance of
  // about 0.005.
  for (int i = 1; i <= 10; ++i) r.push_back(Draw(float(i), i == 6 ? 3.0f : 0.0f));
  TSplineList list = Loaded(r);
  const size_t before = list.size();
  ASSERT_TRUE(ThinSplineList(list, 25.4f / 4800));
  EXPECT_LT(list.size(), before);
  bool peakKept = false;
  // An exact comparison works because thinning drops points without moving those it keeps.
  for (const TProfilePointRec& p : list) peakKept |= V(p.Y) == 3.0f;
  EXPECT_TRUE(peakKept);
  EXPECT_EQ(V(list[1].X), 0.0f);  // the first point stays
  // Five points and two handles make seven entries, and thinning is expected to refuse a list this
  // short.
  TSplineList small = Loaded({Move(0, 0), Draw(1, 0), Draw(2, 1), Draw(3, 0), Draw(4, 1)});
  EXPECT_FALSE(ThinSplineList(small, 1));
}

class SplineEditorTest : public testing::ConstructFixture {
 protected:
  void SetUp() override {
    ConstructFixture::SetUp();
    saved_ = SplineEditorShell;
  }
  void TearDown() override {
    // The installed loop captures this fixture, so the shell must get its old loop back before the
    // fixture is destroyed.
    SplineEditorShell = saved_;
    ConstructFixture::TearDown();
  }
  // The editor's input loop hands out the codes in turn (then cancels).
  void EditorCodes(std::deque<int16_t> codes) {
    codes_ = std::move(codes);
    SplineEditorShell.inputLoop = [this] {
      // An empty queue yields cancel, so an editor that asks for more codes than a test supplied
      // still ends.
      CommandCode = codes_.empty() ? int16_t(kSplineCancel) : codes_.front();
      if (!codes_.empty()) codes_.pop_front();
    };
  }
  std::deque<int16_t> codes_;
  TSplineEditorShell saved_;
};

TEST_F(SplineEditorTest, ASmoothedInnerStretchIsWrittenBackBetweenHeadAndTail) {
  WriteLayer({testing::Mv(20, 20), testing::Dr(60, 20), testing::Dr(60, 60), testing::Dr(20, 60),
              testing::Dr(20, 20)});
  EditorCodes({kSplineSmooth, kSplineWritePoints});
  std::deque<platform::Message> steps;
  Pause(steps);
  Pause(steps);
  ClickAt(steps, 60, 20);
  ClickAt(steps, 20, 60);
  ClickAt(steps, 60, 60);
  Drive(std::move(steps));
  EditSectionSpline();
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 6u);
  // The stretch (60,20), (60,60), (20,60) loses its corner: 20 + 2/3 * 40 = 46.6667 up the right
  // edge, and 60 - 1/3 * 40 = 46.6667 along the top. The untouched (20,20) records stand before
  // and after it.
  const float expected[6][2] = {{20, 20}, {60, 20}, {60, 46.6667f}, {46.6667f, 60},
                                {20, 60}, {20, 20}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(r[i].X, expected[i][0], kTol) << i;
    EXPECT_NEAR(r[i].Y, expected[i][1], kTol) << i;
  }
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_EQ(SelectionActive, 0);
}

TEST_F(SplineEditorTest, CancelKeepsTheFileAndTheCurveReplacesIt) {
  const Records original = {Move(0, 0, -3), Draw(10, 5), Draw(20, 0), Draw(30, 5)};
  testing::PutRecords("Stretch.TMP", original);
  EditorCodes({kSplineCancel});
  EXPECT_FALSE(RunSplineEditor("Stretch.TMP"));
  // The second run below starts from this same file, so it relies on the cancelled run having left
  // it alone.
  EXPECT_EQ(testing::GetRecords("Stretch.TMP").size(), original.size());
  EditorCodes({kSplineWriteCurve});
  ASSERT_TRUE(RunSplineEditor("Stretch.TMP"));
  const Records curve = testing::GetRecords("Stretch.TMP");
  EXPECT_GT(curve.size(), original.size());
  EXPECT_EQ(V(curve[0].Op), kOpMove);
  EXPECT_EQ(V(curve[0].Z), -3.0f);  // the move-to keeps its tag
  EXPECT_EQ(V(curve.back().X), 30.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
