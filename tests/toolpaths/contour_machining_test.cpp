#include "toolpaths/contour_machining.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "machining/property_store.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/text_file.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::PutRecords;
using testing::Records;

constexpr int16_t kTool = 3;
constexpr int16_t kTarget = 5;

// A rectangle counter-clockwise (Y up) from (0, 0).
Records Rect(float w, float h, bool ccw = true) { return testing::Square(0, 0, w, h, ccw); }

class ContourMachiningTest : public testing::DialogFolder {
 protected:
  ContourMachiningTest()
      : DialogFolder({{1289, "Not for this selection"},
                      {1425, "The hole is smaller than the tool"},
                      {58, "Offset failed"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    AllocUndoStores();
    WorkArea.Min = {kOpBoxMin, -50, -50};
    WorkArea.Max = {kOpBoxMax, 100, 100};
    CurrentLayer = 1;
    TMachiningValues v = ReadMachiningValues();
    v.Tool = kTool;
    v.TargetLayer = kTarget;
    v.Direction = 1;
    v.TabCount = 0;
    WriteMachiningValues(v);
  }
  void TearDown() override {
    FreeUndoStores();
    DialogFolder::TearDown();
  }
  void SetTool(float tip, float depth, float allowance = 0, float infeed = 0) {
    TToolRec t = testing::MakeTool({"Cutter", 1, tip, 0, 0, 4, depth});
    t.Sof = allowance;
    t.PassDepth = infeed;
    t.FeedXY = 1;
    t.PlungeFeed = 1;
    SetToolRec(t, kTool);
  }
  void Select(const Records& r) {
    PutRecords(kSelectionFile, r);
    SelectionActive = 1;
  }
  // Runs the command with the dialog confirmed (F1) and the given answers
  // for message boxes after it.
  template <typename F>
  void Confirmed(F command, int boxes = 0) {
    std::deque<platform::Message> steps;
    Key(steps, "F1");
    for (int i = 0; i < boxes; ++i) Key(steps, "Enter");
    Feed(std::move(steps));
    command(ClassifySelection());
  }
  // The path of the one block in the target layer (between the 12 header
  // records and the op 9), after checking the block's frame.
  Records Path() {
    std::string name;
    LayerFileName(kTarget, name);
    const Records all = GetRecords(name);
    EXPECT_GE(all.size(), 13u);
    if (all.size() < 13) return {};
    EXPECT_EQ(+all.front().Op, +kOpBoxMin);
    EXPECT_EQ(HeaderRecordCount(all.front()), int32_t(all.size()));
    EXPECT_EQ(+all.back().Op, +kOpBlockEnd);
    return Records(all.begin() + 12, all.end() - 1);
  }
};

// The offset engine moves sharp corners by a few thousandths so that no two
// are mirror images; a point within this lies on its line.
constexpr float kOn = 0.005f;

// Every point of the path at the depth lies on the rectangle l..r, b..t
// whose corners are rounded by `corner` (the signed distance from the box
// shrunk by it is `corner`), and each of its four sides carries a straight
// stretch at the depth.
void ExpectStretchesOn(const Records& path, float depth, float l, float r, float b, float t,
                       const std::string& what, float corner = 0) {
  const double cx = (double(l) + r) / 2, cy = (double(b) + t) / 2;
  const double hx = (double(r) - l) / 2 - corner, hy = (double(t) - b) / 2 - corner;
  bool sides[4] = {};
  const TElementRec* last = nullptr;
  for (const TElementRec& e : path) {
    const float x = e.X, y = e.Y, z = e.Z;
    if (e.Op != kOpDraw3D || std::fabs(z - depth) > 1e-4) {
      last = nullptr;
      continue;
    }
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const double sd =
        std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
    // Corner arcs are polygons whose vertices lie a little outside the arc.
    const bool onArc = qx > kOn && qy > kOn;
    EXPECT_NEAR(sd, corner, onArc ? 0.02 * corner + kOn : kOn)
        << what << ": (" << x << ", " << y << ")";
    if (last != nullptr) {
      const float px = last->X, py = last->Y;
      const bool long_ = std::hypot(x - px, y - py) > 1;
      if (long_ && std::fabs(y - b) < kOn && std::fabs(py - b) < kOn) sides[0] = true;
      if (long_ && std::fabs(y - t) < kOn && std::fabs(py - t) < kOn) sides[1] = true;
      if (long_ && std::fabs(x - l) < kOn && std::fabs(px - l) < kOn) sides[2] = true;
      if (long_ && std::fabs(x - r) < kOn && std::fabs(px - r) < kOn) sides[3] = true;
    }
    last = &e;
  }
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(sides[k]) << what << " side " << k;
}

float DeepestZ(const Records& path) {
  float z = 0;
  for (const TElementRec& e : path)
    if (e.Op == kOpDraw3D && e.Z > z) z = e.Z;
  return z;
}

TEST_F(ContourMachiningTest, CutOutsLieTheToolRadiusOutsideAndInside) {
  SetTool(1, 2);
  Select(Rect(20, 10));
  Confirmed(CutOutOutsideCommand);
  ExpectStretchesOn(Path(), 2, -1, 21, -1, 11, "outside", 1);
  EXPECT_EQ(SelectionActive, 0);

  std::string name;
  LayerFileName(kTarget, name);
  PutRecords(name, {});
  Select(Rect(20, 10));
  Confirmed(CutOutInsideCommand);
  ExpectStretchesOn(Path(), 2, 1, 19, 1, 9, "inside");
  // The selection went back into its layer unchanged.
  std::string current;
  CurrentLayerFileName(current);
  const Records back = GetRecords(current);
  ASSERT_EQ(back.size(), 10u);
  EXPECT_FLOAT_EQ(back[5].X, 0);
  EXPECT_FLOAT_EQ(back[6].X, 20);
}

TEST_F(ContourMachiningTest, FinishingAllowanceLeavesARoughingContourFurtherOut) {
  // Tip 2.5, depth 3, 20 %: finishing on 25 x 15 at depth 3; roughing 0.5
  // further out on 26 x 16, its passes no deeper than 2.4.
  SetTool(2.5f, 3, 20);
  Select(Rect(20, 10));
  Confirmed(CutOutOutsideCommand);
  const Records path = Path();
  ExpectStretchesOn(path, 3, -2.5f, 22.5f, -2.5f, 12.5f, "finishing", 2.5f);
  Records rough;
  for (const TElementRec& e : path)
    if (e.Op == kOpDraw3D && (e.X < -2.75f || e.X > 22.75f || e.Y < -2.75f || e.Y > 12.75f))
      rough.push_back(e);
  ASSERT_FALSE(rough.empty());
  EXPECT_NEAR(DeepestZ(rough), 2.4f, 1e-4);
  ExpectStretchesOn(rough, 2.4f, -3, 23, -3, 13, "roughing", 3);
}

// The signed area of the last contour of the path (Y up): its turning sense.
double LastContourArea(const Records& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i].Op == kOpMove) start = i;
  double a = 0;
  std::vector<TElementRec> pts;
  for (size_t i = start; i < path.size(); ++i)
    if (path[i].Op >= kOpDraw && path[i].Op <= kOpDraw3D) pts.push_back(path[i]);
  for (size_t i = 0; i < pts.size(); ++i) {
    const TElementRec& p = pts[i];
    const TElementRec& q = pts[(i + 1) % pts.size()];
    a += double(p.X) * q.Y - double(q.X) * p.Y;
  }
  return a / 2;
}

TEST_F(ContourMachiningTest, MillingDirectionSetsTheTurningSenseOfEachCommand) {
  struct Case {
    uint8_t direction;
    void (*command)(const TSelectionClass&);
    const char* name;
    bool counterClockwise;
  } cases[] = {
      {1, CutOutOutsideCommand, "outside, direction 1", false},
      {1, CutOutInsideCommand, "inside, direction 1", true},
      {1, PocketCommand, "pocket, direction 1", true},
      {2, CutOutOutsideCommand, "outside, direction 2", true},
      {2, CutOutInsideCommand, "inside, direction 2", false},
      {2, PocketCommand, "pocket, direction 2", false},
  };
  SetTool(1, 1);
  std::string name;
  LayerFileName(kTarget, name);
  for (const Case& c : cases) {
    TMachiningValues v = ReadMachiningValues();
    v.Direction = c.direction;
    WriteMachiningValues(v);
    PutRecords(name, {});
    Select(Rect(20, 20));
    Confirmed(c.command);
    const double area = LastContourArea(Path());
    EXPECT_EQ(area > 0, c.counterClockwise) << c.name << ": area " << area;
  }
}

// Keys for the dialog; the window is closed as soon as the layer has the
// selection back, that is while the path is computed.
class CloseWhileComputing : public testing::FieldFeed {
 public:
  CloseWhileComputing(std::deque<platform::Message> steps, std::string layer)
      : FieldFeed(std::move(steps)), layer_(std::move(layer)) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (!closed_ && GetRecords(layer_).size() == 5) {
      closed_ = true;
      queue.push_back(platform::Message{MainWindow, platform::kMsgClose, 0, 0, 0});
      return;
    }
    FieldFeed::Poll(queue, waiting);
  }

 private:
  std::string layer_;
  bool closed_ = false;
};

// The window closed while the path is computed: the session's end hands a
// selection still marked active back to the layer. The layer already has it
// back, and VekAR1.TMP by then holds the command's offset contour.
TEST_F(ContourMachiningTest, WindowClosedDuringTheComputationLeavesTheLayerAsItWas) {
  struct Case {
    void (*command)(const TSelectionClass&);
    const char* name;
  } cases[] = {{CutOutOutsideCommand, "outside"},
               {CutOutInsideCommand, "inside"},
               {PocketCommand, "pocket"}};
  SetTool(1, 2);
  const std::function<void()> previous = CloseHook;
  for (const Case& c : cases) {
    std::string current;
    CurrentLayerFileName(current);
    PutRecords(current, {});
    Select(Rect(20, 10));
    bool closed = false;
    // What the session's end does with the selection.
    CloseHook = [&] {
      closed = true;
      ReturnSelectionTo(current);
    };
    std::deque<platform::Message> steps;
    Key(steps, "F1");
    testing::UseInput(std::make_unique<CloseWhileComputing>(std::move(steps), current));
    c.command(ClassifySelection());
    CloseHook = previous;
    EXPECT_TRUE(closed) << c.name;
    // The rectangle's 5 points came back once, as they were.
    const Records back = GetRecords(current);
    ASSERT_EQ(back.size(), 5u) << c.name;
    EXPECT_FLOAT_EQ(back[1].X, 20) << c.name;
    EXPECT_FLOAT_EQ(back[2].Y, 10) << c.name;
  }
}

TEST_F(ContourMachiningTest, DrillingPecksANarrowHoleAndMillsAWideOne) {
  SetTool(1, 2);
  TMachiningValues v = ReadMachiningValues();
  v.HoleDiameter = 2;
  WriteMachiningValues(v);
  Select({testing::Move(7, 4), testing::Draw(7, 4)});
  Confirmed(DrillingCommand);
  Records path = Path();
  ASSERT_FALSE(path.empty());
  for (const TElementRec& e : path)
    if (e.Op == kOpDraw3D || e.Op == kOpDraw || e.Op == kOpMove) {
      EXPECT_FLOAT_EQ(e.X, 7);
      EXPECT_FLOAT_EQ(e.Y, 4);
    }
  EXPECT_NEAR(DeepestZ(path), 2, 1e-5);

  std::string name;
  LayerFileName(kTarget, name);
  PutRecords(name, {});
  v.HoleDiameter = 5;
  WriteMachiningValues(v);
  Select({testing::Move(7, 4), testing::Draw(7, 4)});
  Confirmed(DrillingCommand);
  path = Path();
  // The finishing circle of radius 2.5 - 1 = 1.5 at the full depth.
  double widest = 0;
  for (const TElementRec& e : path)
    if (e.Op == kOpDraw3D && std::fabs(e.Z - 2) < 1e-4)
      widest = std::max(widest, std::hypot(e.X - 7.0, e.Y - 4.0));
  EXPECT_NEAR(widest, 1.5, 1e-3);
}

TEST_F(ContourMachiningTest, HelicalDrillingRefusesAHoleNoWiderThanTheTool) {
  SetTool(1, 2);
  std::string name;
  LayerFileName(kTarget, name);
  struct Case {
    float diameter;
    bool written;
    uint8_t variant;
  } cases[] = {// R = 0.00075, 0.005 (the helix writers refuse radii up to 0.009) and 0.02
               {2.0015f, false, 1}, {2.01f, false, 0}, {2.01f, false, 1}, {2.01f, false, 2},
               {2.04f, true, 0}, {2.04f, true, 1}};
  for (const Case& c : cases) {
    PutRecords(name, {});
    TMachiningValues v = ReadMachiningValues();
    v.HoleDiameter = c.diameter;
    v.Pitch = 0.5f;
    WriteMachiningValues(v);
    Select({testing::Move(0, 0), testing::Draw(0, 0)});
    const uint32_t before = LastMessageBox().shownCount;
    Confirmed([&](const TSelectionClass& s) { HelicalDrillingCommand(s, c.variant); },
              c.written ? 0 : 1);
    EXPECT_EQ(GetRecords(name).empty(), !c.written) << c.diameter << " " << +c.variant;
    EXPECT_EQ(LastMessageBox().shownCount - before, c.written ? 0u : 1u)
        << c.diameter << " " << +c.variant;
    if (!c.written) {
      EXPECT_NE(LastMessageBox().text.find("smaller than the tool"), std::string::npos);
    }
  }
}

TEST_F(ContourMachiningTest, OffsetRefusalEndsTheCommandWithTheSelectionUnchanged) {
  // Two closed contours: no offset; the error, nothing written, the
  // selection back in its layer as it was.
  SetTool(1, 2);
  Records two = Rect(10, 10);
  const Records second = testing::Square(20, 0, 30, 10);
  two.insert(two.end(), second.begin(), second.end());
  Select(two);
  std::deque<platform::Message> steps;
  Key(steps, "F1");
  Key(steps, "Enter");
  Feed(std::move(steps));
  CutOutOutsideCommand(ClassifySelection());
  std::string name;
  LayerFileName(kTarget, name);
  EXPECT_TRUE(GetRecords(name).empty());
  std::string current;
  CurrentLayerFileName(current);
  const Records back = GetRecords(current);
  ASSERT_EQ(back.size(), two.size());
  for (size_t i = 0; i < two.size(); ++i) {
    EXPECT_FLOAT_EQ(back[i].X, two[i].X) << i;
    EXPECT_FLOAT_EQ(back[i].Y, two[i].Y) << i;
  }
  EXPECT_NE(LastMessageBox().text.find("Not for this selection"), std::string::npos);
}

TEST_F(ContourMachiningTest, MenuRowsOfAnOpenContourNameTheirMachinings) {
  testing::OpenShippedTexts();
  TSelectionClass c{};
  c.ShapeFlags = kShapeOpen;
  c.Single = true;
  TMenuRec menu;
  BuildContourMachiningMenu(menu, c);
  // Row 4 mills on the line, the only row of the first four an open
  // contour can take.
  EXPECT_EQ(menu.Items[4], "On the line");
  EXPECT_EQ(menu.Icons[4], "STUETZPNKT");
  EXPECT_EQ(+menu.Colours[4], 1);
  for (size_t i : {1, 2, 3}) EXPECT_EQ(+menu.Colours[i], 3) << i;
  EXPECT_EQ(menu.Items[1], "Cut out inside");
  EXPECT_EQ(menu.Items[3], "Pocket");
}

TEST_F(ContourMachiningTest, SelectionClassNamesOneClosedContourOrOnePoint) {
  struct Case {
    Records records;
    uint8_t flags, shape;
    bool single;
  } cases[] = {
      {Rect(5, 5), kShapeClosed, 1, true},
      {{testing::Move(1, 1), testing::Draw(1, 1)}, kShapePoint, 2, true},
      {{testing::Move(0, 0), testing::Draw(5, 0), testing::Draw(5, 5), testing::Draw(7, 9)},
       kShapeOpen,
       1,
       true},
  };
  for (const Case& c : cases) {
    Select(c.records);
    const TSelectionClass s = ClassifySelection();
    EXPECT_EQ(+s.ShapeFlags, +c.flags);
    EXPECT_EQ(+s.Shape, +c.shape);
    EXPECT_EQ(s.Single, c.single);
  }
  Records two = Rect(5, 5);
  const Records more = testing::Square(10, 0, 15, 5);
  two.insert(two.end(), more.begin(), more.end());
  Select(two);
  EXPECT_FALSE(ClassifySelection().Single);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
