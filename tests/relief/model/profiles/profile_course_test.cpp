// The profile-course dialog: the checks of the course, the path cut at
// X = 0, the passes along straight courses, and what OK leaves in the
// toolpath layers.
#include "relief/model/profiles/profile_course.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/drawing_device.h"
#include "machining/tool_table.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;

class ProfileCourseTest : public testing::DialogFolder {
 protected:
  ProfileCourseTest()
      : DialogFolder({{42, "No data"},
                      {86, "Runs back"},
                      {87, "Two contours"},
                      {1813, "Not at the origin."},
                      {5350, "Move it there."},
                      {1033, "The tool has no feed."}},
                     5400) {}
  void SetUp() override {
    DialogFolder::SetUp();
    TCourseValues v;
    v.Step = 1;
    v.Tool = 0;
    v.Mode = 0;
    v.Width = 1;
    WriteCourseValues(v);
  }
  // A tool with a tip radius: the preview's path is the course itself, so
  // no offset run takes the clicks meant for the dialog.
  static TToolRec BallTool() {
    TToolRec tool{};
    InitToolRec(tool, 1);
    tool.TipRadius = 0.5f;
    tool.FlankAngle = 60;
    tool.FeedXY = 100;
    tool.PlungeFeed = 40;
    tool.PlungeDepth = 2;
    tool.Station = 3;
    return tool;
  }
  // The OK and Abbruch icons of the dialog at the top left of the drawing area.
  static int32_t IconY() { return ScreenTop + 15; }
  static constexpr int32_t kOkX = 416 - 48 + 11;
  static constexpr int32_t kCancelX = 416 - 26 + 11;
};

TEST_F(ProfileCourseTest, TheCheckFindsEmptyBackwardAndDoubleCourses) {
  struct Case {
    const char* what;
    testing::Records course;
    int16_t code;
  } cases[] = {
      {"empty", {}, kCourseEmpty},
      {"only a move-to", {Move(0, 0)}, kCourseEmpty},
      {"back left of the start", {Move(0, 0), Draw(1, 0.5f), Draw(-0.2f, 1)}, kCourseGoesLeft},
      {"a second contour", {Move(0, 0), Draw(1, 0.5f), Move(2, 0), Draw(3, 1)},
       kCourseTwoContours},
      {"a damaged point", {Move(0, 0), Draw(std::nanf(""), 0.5f)}, kCourseGoesLeft},
      {"usable", {Move(0, 0), Draw(1, 0.5f), Draw(2, 0.25f)}, 0},
  };
  for (const Case& c : cases) {
    PutRecords(kCourseFile, c.course);
    int16_t code = -1;
    TBoxRec box{};
    float startX = -1;
    CheckProfileCourse(code, box, startX);
    EXPECT_EQ(code, c.code) << c.what;
    if (c.code == 0) {
      EXPECT_FLOAT_EQ(startX, 0);
      EXPECT_FLOAT_EQ(float(box.Min.X), 0);
      EXPECT_FLOAT_EQ(float(box.Min.Y), 0);
      EXPECT_FLOAT_EQ(float(box.Max.X), 2);
      EXPECT_FLOAT_EQ(float(box.Max.Y), 0.5f);
    }
  }
}

TEST_F(ProfileCourseTest, ACourseAwayFromTheOriginIsRefusedWithItsWarning) {
  PutRecords(kCourseFile, {Move(0.4f, 0), Draw(1.4f, 1)});
  std::deque<platform::Message> steps;
  Key(steps, "Enter");
  Feed(steps);
  const uint32_t shown = LastMessageBox().shownCount;
  TCourseValues v;
  ReadCourseValues(v);
  EXPECT_EQ(PreviewProfilePasses(v, 0, nullptr, 0, 0), kCourseNotAtOrigin);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text, "Not at the origin.\r\nMove it there.");
  EXPECT_FLOAT_EQ(float(v.Width), 1);  // kept: no usable course
}

TEST_F(ProfileCourseTest, ModesThreeAndSevenCutThePathAtZero) {
  std::vector<TElementRec> path = {Move(-1, 0), Draw(-0.5f, 0.5f), Draw(0.5f, 1), Draw(1.5f, 1)};
  int32_t n = 4;
  CutPathAtZero(path, n);
  ASSERT_EQ(n, 3);
  const float expected[3][2] = {{0, 0.75f}, {0.5f, 1}, {1.5f, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(path[size_t(i)].X, expected[i][0], 1e-6) << i;
    EXPECT_NEAR(path[size_t(i)].Y, expected[i][1], 1e-6) << i;
  }
  // The first point alone left of 0 only moves along its segment.
  path = {Move(-1, 0), Draw(1, 1)};
  n = 2;
  CutPathAtZero(path, n);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(path[0].Y, 0.5f, 1e-6);
  // The passes of mode 3 start on the cut path.
  std::vector<TElementRec> passes;
  path = {Move(-1, 0), Draw(-0.5f, 0.5f), Draw(0.5f, 1), Draw(1.5f, 1)};
  BuildProfilePasses(path, 4, 3, 10, 0, 1, true, passes, nullptr);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_NEAR(passes[1].X, 0, 1e-3);
  EXPECT_NEAR(passes[1].Y, 0.25f, 1e-3);  // depth 1 + 0 - 0.75
}

TEST_F(ProfileCourseTest, PassesFollowARisingAndAFlatCourse) {
  struct Case {
    testing::Records course;
    float step;
    std::vector<std::array<float, 2>> passes;  // X, depth
  } cases[] = {
      // Rising: the first pass at path length 0; 1.2 along the path of length
      // sqrt(10) is X 1.2 x 3 / sqrt(10) = 1.1384, Y 0.3795, depth 1 - Y.
      {{Move(0, 0), Draw(3, 1)}, 1.2f, {{0, 1}, {1.1384f, 0.6205f}, {2.2768f, 0.2411f}}},
      // Flat: the first pass one step along.
      {{Move(0, 0), Draw(3, 0)}, 0.7f, {{0.7f, 0}, {1.4f, 0}, {2.1f, 0}, {2.8f, 0}}},
  };
  for (const Case& c : cases) {
    PutRecords(kCourseFile, c.course);
    TCourseValues v;
    ReadCourseValues(v);
    v.Step = c.step;
    EXPECT_EQ(PreviewProfilePasses(v, 0, nullptr, 0, 0), 0);
    EXPECT_FLOAT_EQ(float(v.Width), 3);
    const testing::Records r = GetRecords(kPassFile);
    ASSERT_EQ(r.size(), c.passes.size() + 1) << c.step;
    EXPECT_EQ(r[0].Op, kOpMove);
    EXPECT_FLOAT_EQ(float(r[0].X), 0);
    EXPECT_FLOAT_EQ(float(r[0].Y), 0);
    for (size_t i = 0; i < c.passes.size(); ++i) {
      EXPECT_EQ(r[i + 1].Op, kOpDraw);
      EXPECT_NEAR(r[i + 1].X, c.passes[i][0], 1e-3) << c.step << " pass " << i;
      EXPECT_NEAR(r[i + 1].Y, c.passes[i][1], 1e-3) << c.step << " pass " << i;
    }
  }
}

TEST_F(ProfileCourseTest, APathThatGoesBackInXFillsNoMoreThanTheResampleBuffer) {
  // Six runs from 0 to 10 at the grid step 0.01 would need 6001 records.
  // The first 5000 are the first run (10), three more runs after their jump
  // back (9.99 + 9.99 each) and the fifth up to X 9.99 (9.99 + 9.98):
  // 89.91 long, so a flat path gets passes at 1 to 89.
  std::vector<TElementRec> path = {Move(0, 0)};
  for (int i = 0; i < 6; ++i) {
    path.push_back(Draw(10, 0));
    path.push_back(Draw(0, 0));
  }
  std::vector<TElementRec> passes;
  EXPECT_EQ(BuildProfilePasses(path, int32_t(path.size()), 0, 1, 0, 0, false, passes, nullptr),
            90);
  // Pass 89 lies 89 - 79.93 beyond the fifth run's start at X 0.01.
  EXPECT_NEAR(passes.back().X, 9.08f, 0.01f);
}

TEST_F(ProfileCourseTest, OkWithACompleteToolPreparesToolpathLayerEleven) {
  SetToolRec(BallTool(), 0);
  PutRecords(kCourseFile, {Move(0, 0), Draw(2, 1)});
  std::string layer3, layer11;
  ToolpathLayerFileName(3, layer3);
  ToolpathLayerFileName(11, layer11);
  PutRecords(layer3, {Move(1, 1), Draw(2, 2)});
  std::deque<platform::Message> steps;
  ClickIn(steps, kOkX, IconY());
  Feed(steps);
  uint8_t exit = 0;
  float cosFlank = 0;
  ProfileCurveEditor(exit, cosFlank, 0);
  EXPECT_EQ(exit, kCourseAccepted);
  EXPECT_NEAR(cosFlank, 0.5f, 1e-6);
  EXPECT_EQ(GetRecords(layer3).size(), 0u);
  const testing::Records h = GetRecords(layer11);
  ASSERT_EQ(h.size(), 12u);
  EXPECT_EQ(h[3].Op, 7);
  EXPECT_EQ(h[9].Op, 155);
  EXPECT_EQ(std::bit_cast<uint32_t>(float(h[9].X)), std::bit_cast<uint32_t>(15.0f));
  EXPECT_FLOAT_EQ(float(h[9].Z), 40);       // plunge feed
  EXPECT_EQ(h[10].Op, 156);
  EXPECT_FLOAT_EQ(float(h[10].X), 100);     // feed
  EXPECT_FLOAT_EQ(float(h[10].Y), 0);       // plunge depth 0
  EXPECT_EQ(h[11].Op, 157);
  EXPECT_FLOAT_EQ(float(h[11].Z), 3);       // station
  EXPECT_EQ(feed_->rescues, 0);
}

TEST_F(ProfileCourseTest, AToolWithoutPlungeFeedCancelsAndLeavesTheLayers) {
  TToolRec tool = BallTool();
  tool.PlungeFeed = 0;
  SetToolRec(tool, 0);
  PutRecords(kCourseFile, {Move(0, 0), Draw(2, 1)});
  std::string layer3, layer11;
  ToolpathLayerFileName(3, layer3);
  ToolpathLayerFileName(11, layer11);
  PutRecords(layer3, {Move(1, 1), Draw(2, 2)});
  std::deque<platform::Message> steps;
  ClickIn(steps, kOkX, IconY());
  Key(steps, "Enter");
  Feed(steps);
  const uint32_t shown = LastMessageBox().shownCount;
  uint8_t exit = 0;
  float cosFlank = 0;
  ProfileCurveEditor(exit, cosFlank, 0);
  EXPECT_EQ(exit, kCourseCancelled);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text, "The tool has no feed.");
  EXPECT_EQ(GetRecords(layer3).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(layer11));
  EXPECT_NEAR(cosFlank, 0.5f, 1e-6);
}

TEST_F(ProfileCourseTest, OkOnACourseOfTwoContoursShowsItsErrorAndCancels) {
  SetToolRec(BallTool(), 0);
  PutRecords(kCourseFile, {Move(0, 0), Draw(1, 1), Move(2, 0), Draw(3, 1)});
  std::deque<platform::Message> steps;
  ClickIn(steps, kOkX, IconY());
  Key(steps, "Enter");
  Feed(steps);
  uint8_t exit = 0;
  float cosFlank = 0;
  ProfileCurveEditor(exit, cosFlank, 1);
  EXPECT_EQ(exit, kCourseCancelled);
  EXPECT_NE(LastMessageBox().text.find("Two contours"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
