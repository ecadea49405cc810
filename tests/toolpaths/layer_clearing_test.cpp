/*
 * Drives the layer machining command from end to end and judges the paths it writes by their
 * geometry. The fixture stores the parameters in the settings section, the radii in tool 0 and the
 * contours in layer files; Run executes the command under scripted input, and the tests read layer
 * 2 back. SetEntry and PutLayer have to come before Run, since the command works from what they
 * store. Body strips a block down to its path records, whose distances from the source outline
 * show the offsets and spacings.
 */
#include "toolpaths/layer_clearing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "geometry/offset_oracle.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "support/command_state.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

constexpr int16_t kTarget = 2;

// The n points do not repeat the first one, as in square_. A negative angle step reverses the
// winding, which lets a hole run against its outer contour.
Ring Circle(double r, int n, bool ccw) {
  Ring out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n * (ccw ? 1 : -1);
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

class LayerMachining : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({{42, "No data"},
                                           {1105, "Ball-nosed tool"},
                                           {2899, "No clearing with this kind"},
                                           {2900, "Finishing only"}},
                                          3000));
    OpenTextFile();
    ResetCommandState();
    SilentMode = 0;
    TCorrectionSettingsRec c;
    InitCorrectionSettings(c);
    WriteSection(kCorrectionSection, &c, kCorrectionSectionSize);
    TToolRec tool{};
    tool.TipRadius = 1.0f;
    tool.ShaftRadius = 3.0f;
    tool.PlungeDepth = 1.0f;
    SetToolRec(tool, 0);
    InitBox(WorkArea);
  }
  void TearDown() override {
    ClearKeyQueue();
    CloseTextFile();
    FreeUndoStores();
    TempProgramFolder::TearDown();
  }
  // Only the first table entry is filled, but the whole table is written. The flank angle belongs
  // to the tool, so tool 0 is read, changed and stored again, which keeps the radii from SetUp.
  void SetEntry(int16_t kind, int16_t strategy, float flank = 0.0f) {
    TLayerMachiningRec e[kLayerTableSize]{};
    e[0].TargetLayer = kTarget;
    e[0].Kind = kind;
    e[0].FrameMode = 2;
    e[0].Side = 1;
    e[0].CornerAngle = 20.0f;
    e[0].Strategy = strategy;
    e[0].Overlap = 50.0f;
    e[0].HatchAngle = 0.0f;
    e[0].DepthLayers = 'N';
    WriteSection(kLayerMachiningSection, e, sizeof e);
    TToolRec tool{};
    GetToolRec(tool, 0);
    tool.FlankAngle = flank;
    SetToolRec(tool, 0);
  }
  void PutLayer(int16_t n, const Records& r) {
    std::string name;
    LayerFileName(n, name);
    PutRecords(name, r);
  }
  Records Layer(int16_t n) {
    std::string name;
    LayerFileName(n, name);
    return GetRecords(name);
  }
  // Runs with Enter keys handed to any message box once it waits.
  void Run() {
    ClearKeyQueue();
    std::deque<platform::Message> steps{platform::Message{MainWindow, platform::kMsgMouseMove, 0, 5, 5}};
    // The progress polls take keys as well: enough Enters that a box still
    // finds one.
    AppendTyped(steps, std::string(200, '\r'));
    UseFieldFeed(std::move(steps));
    MachineLayerFromSettings();
    platform::UseHeadlessBackend(800, 600);
    ClearKeyQueue();
  }
  // The block's records between the header and the op 9, checked as a block.
  Records Body(const Records& block) {
    // Twelve header records, at least one path record and the op 9 make 14. EXPECT_GE does not
    // stop the function, so the next line returns before the code below could reach past the end
    // of a short block.
    EXPECT_GE(block.size(), 14u);
    if (block.size() < 14) return {};
    EXPECT_TRUE(IsToolpathHeaderAt(0, block.data(), block.size()));
    EXPECT_EQ(ElementRecRawZ(block[0]), int32_t(block.size()));  // op-1 count
    EXPECT_EQ(block.back().Op, kOpBlockEnd);
    return Records(block.begin() + 12, block.end() - 1);
  }
  const std::vector<Ring> square_{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
};

// At overlap 50 the line step equals half the tip diameter of 2, and the ring step half the radius
// of 1. The seven ops pass as a header from index 0 but not from index 1, where op 1 is missing.
TEST(LayerClearingSteps, OverlapFiftyAndTipRadiusOne) {
  EXPECT_FLOAT_EQ(ClearingLineStep(50.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(ClearingRingStep(50.0f, 1.0f), 0.5f);
  const TElementRec ok[7] = {{1, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}, {150, 0, 0, 0}, {151, 0, 0, 0}, {152, 0, 0, 0}};
  EXPECT_TRUE(IsToolpathHeaderAt(0, ok, 7));
  EXPECT_FALSE(IsToolpathHeaderAt(1, ok, 7));
}

TEST_F(LayerMachining, LinkedLinesAtStepOneThenTheFinishingPathLast) {
  SetEntry(1, 1);
  PutLayer(0, ToRecords(square_));
  Run();
  const Records body = Body(Layer(kTarget));
  ASSERT_GT(body.size(), 40u);
  // The finishing path is the last contour: a square 1 inside.
  const std::vector<Records> contours = SplitContours(body);
  const Records& last = contours.back();
  ASSERT_GE(last.size(), 5u);
  for (const TElementRec& e : last) {
    EXPECT_NEAR(BoundaryDistance({e.X, e.Y}, square_), 1.0, 0.01);
  }
  // Before it, linked hatch lines one unit apart.
  std::set<float> ys;
  // The bound leaves out the finishing path, whose sides include horizontal ones. With a hatch
  // angle of 0 a hatch line is a draw that keeps Y and changes X.
  for (size_t i = 0; i + last.size() < body.size(); ++i)
    if (body[i].Op == kOpDraw && i > 0 && body[i - 1].Y == body[i].Y && body[i - 1].X != body[i].X)
      ys.insert(float(body[i].Y));
  ASSERT_GT(ys.size(), 10u);
  std::map<int, int> gaps;
  for (auto it = std::next(ys.begin()); it != ys.end(); ++it)
    ++gaps[int(std::lround((*it - *std::prev(it)) * 1000))];
  // Gaps are counted in thousandths, so 1000 means one unit. There are ys.size() - 1 gaps, which
  // lets two of them differ.
  EXPECT_GE(gaps[1000], int(ys.size()) - 3);
  // Every line stays inside the finishing path.
  for (const TElementRec& e : body)
    if (e.Op == kOpDraw) {
      EXPECT_GE(BoundaryDistance({e.X, e.Y}, square_), 1.0 - 0.01);
    }
}

TEST_F(LayerMachining, RingsAtHalfTheTipRadius) {
  SetEntry(1, 3);
  PutLayer(0, ToRecords(square_));
  Run();
  const Records body = Body(Layer(kTarget));
  // The ordering links the rings into chains; every vertex lies on a ring,
  // and the rings stand 0.5 apart from the finishing path at 1 inward.
  std::set<long> levels;
  for (const TElementRec& e : body) {
    if (e.Op != kOpMove && e.Op != kOpDraw) continue;
    const double d = BoundaryDistance({e.X, e.Y}, square_);
    // Doubling turns the ring distances 1.0, 1.5, 2.0 and so on into whole numbers, so one
    // rounding test covers every ring. The tolerance of 0.05 on the doubled value is 0.025 in the
    // drawing.
    EXPECT_NEAR(d * 2, std::round(d * 2), 0.05) << float(e.X) << " " << float(e.Y);
    levels.insert(std::lround(d * 2));
  }
  // Level 2 is the finishing path at 1.0 and level 19 a ring at 9.5, the last half step before the
  // centre of the square, which lies 10 from each side.
  const std::set<long> expected{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (long l : expected) EXPECT_TRUE(levels.count(l)) << l / 2.0;
}

TEST_F(LayerMachining, KindThreeWithLinesGivesTheFinishingPathAndTheWarning) {
  SetEntry(3, 2, 45.0f);
  PutLayer(0, ToRecords(square_));
  Run();
  const Records body = Body(Layer(kTarget));
  ASSERT_FALSE(body.empty());
  // No straight hatch line: every record belongs to the sloped finishing path.
  for (const TElementRec& e : body) EXPECT_NE(e.Op, kOpLayer);
  // The last box alone is looked at, so both texts have to stand in the same one.
  const std::string shown = LastMessageBox().text;
  EXPECT_NE(shown.find("No clearing with this kind"), std::string::npos);
  EXPECT_NE(shown.find("Finishing only"), std::string::npos);
}

TEST_F(LayerMachining, TheTargetIsEmptiedOnlyAfterAnUndoSnapshot) {
  SetEntry(1, 2);
  PutLayer(0, ToRecords(square_));
  const Records before{Move(50, 50), Draw(60, 50), Draw(60, 60), Draw(50, 50)};
  PutLayer(kTarget, before);
  Run();
  EXPECT_NE(Layer(kTarget).size(), before.size());
  EXPECT_EQ(UndoLevelsInUse(), 1);
  ClearKeyQueue();
  // The undo runs with layer 0 current, so the snapshot has to bring back layer 2 and not the
  // layer in view.
  CurrentLayer = 0;
  ASSERT_TRUE(UndoRedo(0));
  const Records back = Layer(kTarget);
  ASSERT_EQ(back.size(), before.size());
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(float(back[i].X), float(before[i].X));
}

// A lone move draws nothing, so there is no contour to machine. The undo count of 0 shows that the
// command gives up without leaving a snapshot behind.
TEST_F(LayerMachining, AnEmptyLayerLeavesTheTargetAlone) {
  SetEntry(1, 1);
  PutLayer(0, {Move(0, 0)});
  const Records before{Move(5, 5), Draw(6, 6)};
  PutLayer(kTarget, before);
  Run();
  EXPECT_EQ(Layer(kTarget).size(), before.size());
  EXPECT_EQ(UndoLevelsInUse(), 0);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(LayerMachining, RingPocketOfTheLetterOKeepsTheToolOffTheIsland) {
  SetEntry(1, 3);
  const std::vector<Ring> letter{Circle(10, 120, true), Circle(4, 60, false)};
  PutLayer(0, ToRecords(letter));
  Run();
  const Records body = Body(Layer(kTarget));
  ASSERT_GT(body.size(), 100u);
  for (const TElementRec& e : body) {
    if (e.Op != kOpMove && e.Op != kOpDraw) continue;
    const Pt p{e.X, e.Y};
    // The island is a polygon of 60 points, whose edges come in to 4 * cos(3 degrees) = 3.995. A
    // tool centre kept 1 away from such an edge can stand at 4.995, which the limit of 4.99 still
    // admits.
    EXPECT_GT(std::hypot(p.x, p.y), 4.0 + 1.0 - 0.01) << p.x << " " << p.y;
    EXPECT_TRUE(Inside(p, letter));
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
