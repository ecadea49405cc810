// The conversion of a drawing layer: each contour treated by its tag,
// long contours keeping theirs, the cycles of property objects and the
// records that pass through unchanged.
#include "toolpaths/layer_to_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "machining/property_store.h"
#include "machining/tool_table.h"
#include "platform/clock.h"
#include "support/text_file.h"
#include "support/tool_fixture.h"
#include "toolpaths/hatch_engine.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

class LayerToJob : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    platform::SetClock(&clock_);
    WorkArea = TBoxRec{{kOpBoxMin, -100, -100}, {kOpBoxMax, 100, 100}};
    tools_.resize(kToolCount);
    for (int16_t n = 0; n < kToolCount; ++n) GetToolRec(tools_[size_t(n)], n);
    TToolRec t = testing::MakeTool({"mill", 1, 1.0f, 0, 0, 1.0f, 2.0f});
    t.PassDepth = 1.0f;
    t.PlungeFeed = 1.0f;
    tools_[0] = t;
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    ToolTableFolder::TearDown();
  }
  Records Convert(const Records& layer) {
    std::string name;
    LayerFileName(0, name);
    testing::PutRecords(name, layer);
    testing::PutRecords("JOB.TMP", {});
    int16_t h = 0;
    OpenElementFile("JOB.TMP", 1, h, 2);
    EXPECT_NE(h, 0);
    TBoxRec box{};
    ConvertLayerToJob(0, h, box, kOptionWidthAtDepth, tools_.data());
    CloseFile(h);
    return testing::GetRecords("JOB.TMP");
  }
  std::vector<TToolRec> tools_;
  platform::ManualClock clock_;
};

Records Tagged(Records r, float tag) {
  r[0].Z = tag;
  return r;
}

// A closed circle of n points around (50, 50), radius 10.
Records Circle(int n) {
  Records r{testing::Move(60, 50)};
  for (int i = 1; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    r.push_back(testing::Draw(float(50 + 10 * std::cos(a)), float(50 + 10 * std::sin(a))));
  }
  r.back() = testing::Draw(60, 50);
  return r;
}

double DistanceFromSquare(float x, float y) {  // signed: negative inside (0,0)-(10,10)
  const double dx = std::max(-double(x), double(x) - 10.0);
  const double dy = std::max(-double(y), double(y) - 10.0);
  if (dx <= 0 && dy <= 0) return std::max(dx, dy);
  return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

TEST_F(LayerToJob, EachTagGetsItsTreatment) {
  const Records square = testing::Square(0, 0, 10, 10);
  // Untagged and open contours are copied as they are.
  EXPECT_EQ(Convert(square).size(), square.size());
  Records open = {testing::Move(0, 0, -2), testing::Draw(10, 0), testing::Draw(10, 10)};
  const Records openOut = Convert(open);
  ASSERT_EQ(openOut.size(), 3u);
  EXPECT_EQ(+openOut[0].Z, -2.0f);
  // Inside and outside cut-outs run at the tool radius inside and outside;
  // on the line the contour itself is cut, in passes 1 and 2.
  struct Case {
    float tag;
    double distance;
  } cases[] = {{-1, -1.0}, {-2, 1.0}, {-4, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const Records r = Convert(Tagged(square, c.tag));
    ASSERT_GT(r.size(), 5u);
    bool second = false;
    for (const TElementRec& e : r) {
      if (e.Op != kOpDraw3D) continue;
      EXPECT_NEAR(DistanceFromSquare(e.X, e.Y), c.distance, 0.05);
      if (e.Z == 2.0f) second = true;
    }
    EXPECT_TRUE(second);
  }
}

// A tool without infeed cuts a tagged contour in one pass and says so in
// the shipped words, in the warning colour, on the status line's first line
// (text at pixel 8, 37) and nowhere in the drawing area.
TEST_F(LayerToJob, ACutInOnePassIsWarnedOnTheStatusLine) {
  testing::OpenShippedTexts();
  tools_[0].PassDepth = 0;
  const int16_t keptWidth = StatusLineWidth;
  StatusLineWidth = 600;  // the line's width at the default window size
  std::vector<TDrawCall> calls;
  RecordDrawing(&calls);
  Convert(Tagged(testing::Square(0, 0, 10, 10), -4));
  RecordDrawing(nullptr);
  StatusLineWidth = keptWidth;
  const std::string warning = "Attention! Tool of the layer #0 has no infeed: cut in one pass";
  std::vector<std::string> texts;
  for (const TDrawCall& c : calls)
    if (c.text.find("infeed") != std::string::npos) {
      EXPECT_EQ(c.op, "OutTextArial");
      EXPECT_EQ(c.args, (std::vector<int32_t>{8, 37}));
      EXPECT_EQ(c.colour, 12);
      texts.push_back(c.text);
    }
  EXPECT_EQ(texts, std::vector<std::string>{warning});
}

TEST_F(LayerToJob, ContoursLongerThanOneBufferKeepTheirTag) {
  const Records circle = Tagged(Circle(7000), -2);
  const Records r = Convert(circle);
  ASSERT_FALSE(r.empty());
  // Cut outside at the tool radius, not copied on the line.
  for (const TElementRec& e : r) {
    if (e.Op != kOpDraw3D) continue;
    EXPECT_NEAR(std::hypot(e.X - 50.0, e.Y - 50.0), 11.0, 0.05);
  }
  EXPECT_TRUE(std::none_of(r.begin(), r.end(), [](const TElementRec& e) { return e.Z < 0; }));
}

TEST_F(LayerToJob, MarksPassThroughAndOtherRecordsAreDropped) {
  Records layer = testing::Square(0, 0, 10, 10);
  layer.push_back({132, 1, 2, 3});
  layer.push_back({150, 0, 0, 0});
  layer.push_back({kOpBlockEnd, 0, 0, 0});
  layer.push_back(testing::Move(20, 20));
  layer.push_back(testing::Draw(30, 20));
  const Records r = Convert(layer);
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(+r[5].Op, 132);
  EXPECT_EQ(+r[6].Op, kOpMove);
  // A pen-up draw inside a contour becomes a move with Z 0.
  const Records pen = Convert({testing::Move(0, 0), testing::Draw(1, 0), testing::Draw(2, 0, -10000),
                               testing::Draw(3, 0)});
  ASSERT_EQ(pen.size(), 4u);
  EXPECT_EQ(+pen[2].Op, kOpMove);
  EXPECT_EQ(+pen[2].Z, 0.0f);
}

TEST_F(LayerToJob, PropertyObjectsGetTheirCycles) {
  WriteFile(kPropertyStoreName,
            "#000001\r\nBOHRUN    1.000\r\n"
            "#000002\r\nTASCHE \r\n"
            "#000003\r\nRELIEF 1 2 3\r\n");
  // A drilling object: a point at (5, 5); hole radius = tool radius, pecked.
  const Records drill = Convert({testing::Move(5, 5, -1001), testing::Draw(5, 5)});
  ASSERT_FALSE(drill.empty());
  for (const TElementRec& e : drill) {
    EXPECT_EQ(+e.X, 5.0f);
    EXPECT_EQ(+e.Y, 5.0f);
  }
  EXPECT_EQ(+drill.back().Z, 2.0f);
  // A drilling object of more than two records gets no hole.
  EXPECT_TRUE(Convert(Tagged(testing::Square(0, 0, 10, 10), -1001)).empty());
  // A pocket: hatch lines inside the square at the tool radius, in passes.
  const Records pocket = Convert(Tagged(testing::Square(0, 0, 10, 10), -1002));
  ASSERT_GT(pocket.size(), 20u);
  size_t inner = 0;
  for (const TElementRec& e : pocket) {
    if (e.Op != kOpDraw3D) continue;
    EXPECT_LE(DistanceFromSquare(e.X, e.Y), -0.99);
    if (DistanceFromSquare(e.X, e.Y) < -1.5) ++inner;
  }
  EXPECT_GT(inner, 8u);  // the clearing lines run between the sides
  // An object without a cycle: message 1394, nothing written.
  SilentMode = 1;
  EXPECT_TRUE(Convert(Tagged(testing::Square(0, 0, 10, 10), -1003)).empty());
  SilentMode = 0;
}

TEST_F(LayerToJob, APocketWhoseClearingFailsReportsIt) {
  WriteFile(kPropertyStoreName, "#000002\r\nTASCHE \r\n");
  // A ball-nose tool without a tip radius: the clearing step would be 0.
  TToolRec t = testing::MakeTool({"ball", 1, 0.0f, 0, 1.0f, 1.0f, 2.0f});
  t.PassDepth = 1.0f;
  tools_[0] = t;
  const Records r = Convert(Tagged(testing::Square(0, 0, 10, 10), -1002));
  EXPECT_EQ(PendingErrorCode, 20 + kHatchNoData);
  EXPECT_TRUE(r.empty());  // no outline passes pretending to be the pocket
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
