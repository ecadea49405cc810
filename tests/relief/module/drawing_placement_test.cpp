// The drawing placed on the relief: centring on the relief's frame (and
// leaving a drawing already centred alone, paths kept), the typed scale
// about the origin with Z only for 3D records and a refused 0, the
// distortion factors held to their range, and a toolpath drawing that
// presets the projection's tool. Every change empties the path layers.
#include "relief/module/drawing_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "relief/model/relief_fixture.h"
#include "shell/path_layers.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

// Each test starts from the same small relief, a known answer for the value dialog and no Z
// warning. The placement routines and ZWarning outlive a test, so both SetUp and TearDown reset
// them. The base fixture goes up first and comes down last, because the relief written here relies
// on its setup.
class DrawingPlacementTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    ZWarning = 0;
    ResetPlacementRoutines();
    // 5 x 5 cells of 10 mm at (20, 10): the frame (20, 10)-(60, 50).
    TReliefHeader h{};
    // Five cells span four steps, so the frame runs from 20 to 20 + 4 x 10 = 60 in X and from 10
    // to 50 in Y. Its centre is (40, 30), which the centring tests count on.
    FillReliefHeader(h, 5, 5, 0, 100, 10.0f, 10.0f, 0.01f, 20.0f, 10.0f, 0, "Frame");
    WriteRelief(CurrentReliefName(), h, std::vector<std::vector<int16_t>>(5, {0, 50, 100, 50, 0}));
    // Stands in for the dialog that asks for values: the first two come from typed, the other two
    // stay as the caller set them, and exit code 0 lets the command go on. The scale is driven by
    // typed[0] alone, the distortion by both.
    PlacementRoutines().AskFourValues = [this](const std::string&, const std::string&, float& v1,
                                               const std::string&, float& v2, const std::string&,
                                               float&, const std::string&, float&, int16_t,
                                               uint8_t& exitCode) {
      v1 = typed[0];
      v2 = typed[1];
      exitCode = 0;
    };
  }
  void TearDown() override {
    // The stub holds a pointer to this fixture, so it has to leave the routine table before the
    // object is gone.
    ResetPlacementRoutines();
    ZWarning = 0;
    ReliefFixture::TearDown();
  }
  // Path layers 0 and 3 hold a record.
  void WritePaths() {
    // One record is enough to give each file a size above 0, which is how the tests tell kept
    // paths from emptied ones.
    for (int16_t n : {0, 3}) PutRecords(PathLayerFileName(n), {Move(1, 1)});
  }
  bool PathsEmptied() const {
    return GetFileSize(PathLayerFileName(0)) == 0 && GetFileSize(PathLayerFileName(3)) == 0;
  }
  float typed[2] = {0, 0};
};

// The drawing's box (0, 0)-(10, 4) has its centre at (5, 2) and the frame's is (40, 30), so each
// point moves by (35, 28): the corner (10, 4) ends at (45, 32).
TEST_F(DrawingPlacementTest, CentringMovesTheBoxCentreOntoTheFrameCentre) {
  PutRecords(kPlacementDrawingFile, {Move(0, 0), Draw(10, 0), Draw(10, 4), Draw(0, 4)});
  WritePaths();
  CentreDrawingOnRelief();
  const Records r = GetRecords(kPlacementDrawingFile);
  ASSERT_EQ(r.size(), 4u);
  const float xs[4] = {35, 45, 45, 35}, ys[4] = {28, 28, 32, 32};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(r[i].X, xs[i]) << i;
    EXPECT_FLOAT_EQ(r[i].Y, ys[i]) << i;
  }
  EXPECT_TRUE(PathsEmptied());
}

TEST_F(DrawingPlacementTest, CentringWithinAThousandthChangesNothing) {
  PutRecords(kPlacementDrawingFile,
             {Move(35.0004f, 28), Draw(45.0004f, 28), Draw(45.0004f, 32)});
  WritePaths();
  const std::string before = ReadFile(kPlacementDrawingFile);
  CentreDrawingOnRelief();
  EXPECT_EQ(ReadFile(kPlacementDrawingFile), before);
  EXPECT_GT(GetFileSize(PathLayerFileName(0)), 0);
  EXPECT_GT(GetFileSize(PathLayerFileName(3)), 0);
}

// The percentage is divided by 100 and its sign is dropped: 250 takes (4, -2) to (10, -5), and -50
// takes it to (2, -1) without mirroring it.
TEST_F(DrawingPlacementTest, TypedScaleWorksAboutTheOriginAndRefusesZero) {
  const Records drawing = {Move(0, 0), {kOpDraw3D, 4, -2, 1}, {kOpDraw, 4, -2, 1}};
  const struct {
    float percent;
    float factor;
  } cases[] = {{250, 2.5f}, {-50, 0.5f}};
  for (const auto& c : cases) {
    // Drawing and paths are written anew for each case, since the case before has scaled the one
    // and emptied the other.
    PutRecords(kPlacementDrawingFile, drawing);
    WritePaths();
    typed[0] = c.percent;
    ScaleDrawingPercent();
    const Records r = GetRecords(kPlacementDrawingFile);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FLOAT_EQ(r[1].X, 4 * c.factor);
    EXPECT_FLOAT_EQ(r[1].Y, -2 * c.factor);
    EXPECT_FLOAT_EQ(r[1].Z, 1 * c.factor);  // op 12: Z too
    EXPECT_FLOAT_EQ(r[2].X, 4 * c.factor);
    EXPECT_FLOAT_EQ(r[2].Y, -2 * c.factor);
    EXPECT_FLOAT_EQ(r[2].Z, 1);  // op 10: X and Y only
    EXPECT_TRUE(PathsEmptied()) << c.percent;
  }
  PutRecords(kPlacementDrawingFile, drawing);
  WritePaths();
  const std::string before = ReadFile(kPlacementDrawingFile);
  typed[0] = 0;
  // A typed 0 would shrink the drawing to a point. It brings one message box, and the drawing and
  // its paths stay as they were.
  EXPECT_EQ(testing::CountMessageBoxes([] { ScaleDrawingPercent(); }), 1u);
  EXPECT_EQ(ReadFile(kPlacementDrawingFile), before);
  EXPECT_GT(GetFileSize(PathLayerFileName(0)), 0);
}

// The range is 0.001 to 1000, both ends included: 5000 becomes 1000, and 0 becomes 0.001, so a
// factor cannot flatten an axis completely. Values inside the range pass unchanged.
TEST(DrawingDistortion, FactorsAreHeldToTheirRange) {
  const struct {
    float in, out;
  } cases[] = {{5000, 1000}, {0.0001f, 0.001f}, {0, 0.001f}, {1, 1}, {2.5f, 2.5f}};
  for (const auto& c : cases) {
    float f = c.in;
    ClampDistortFactor(f);
    EXPECT_FLOAT_EQ(f, c.out) << c.in;
  }
}

// X is multiplied by the held 1000 and Y by 0.5, so (1, 2) becomes (1000, 1) and (5, 6) becomes
// (5000, 3). Unlike the typed scale, the distortion leaves Z alone even in a 3D record.
TEST_F(DrawingPlacementTest, DistortionMultipliesXAndYOfTheDrawnRecords) {
  PutRecords(kPlacementDrawingFile, {Move(1, 2), Draw(3, 4, 0.5f), {kOpDraw3D, 5, 6, 0.5f}});
  WritePaths();
  typed[0] = 5000;  // held to 1000
  typed[1] = 0.5f;
  DistortDrawingXY();
  const Records r = GetRecords(kPlacementDrawingFile);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FLOAT_EQ(r[0].X, 1000);
  EXPECT_FLOAT_EQ(r[0].Y, 1);
  EXPECT_FLOAT_EQ(r[2].X, 5000);
  EXPECT_FLOAT_EQ(r[2].Y, 3);
  EXPECT_FLOAT_EQ(r[2].Z, 0.5f);
  EXPECT_TRUE(PathsEmptied());
}

TEST_F(DrawingPlacementTest, ToolpathDrawingPresetsTheProjectionTool) {
  // A toolpath drawing: the header of a tool with depth 0.4, clearance 2
  // and ball radius 0.25, then a line across the relief.
  TToolRec made{};
  InitToolRec(made, 0);
  made.PlungeDepth = 0.4f;
  made.ClearanceHeight = 2.0f;
  made.BallRadius = 0.25f;
  TElementFileHeader header{};
  WriteVectorHeader(3, made, header, 33.0f);
  // The twelve header records go in front, as in a drawing saved from a toolpath; the move then
  // has index 12 and the drawing 14 records.
  Records drawing(header.Records, header.Records + 12);
  drawing.push_back(Move(25, 30));
  drawing.push_back(Draw(55, 30));
  PutRecords(kPlacementDrawingFile, drawing);
  TToolRec offered{};
  // Keeps a copy of the tool as the dialog receives it, which shows what the command preset, and
  // then accepts it unedited.
  PlacementRoutines().EditToolDialog = [&](TToolRec& tool) {
    offered = tool;
    return true;
  };
  ProjectDrawingWithDefaultTool();
  EXPECT_FLOAT_EQ(offered.PlungeDepth, 0.4f);
  EXPECT_FLOAT_EQ(offered.ClearanceHeight, 2.0f);
  EXPECT_FLOAT_EQ(offered.BallRadius, 0.25f);
  // Path layer 0: the tool's header of kind 33 (op 155 X), then the
  // drawing's own records with the projected line.
  const Records paths = GetRecords(PathLayerFileName(0));
  ASSERT_GT(paths.size(), 14u);
  EXPECT_EQ(paths[0].Op, 1);
  EXPECT_EQ(paths[9].Op, 155);
  EXPECT_FLOAT_EQ(paths[9].X, 33.0f);
  // The search begins behind the tool's twelve header records and passes over whatever precedes
  // the first move, such as the drawing's own header.
  size_t move = 12;
  while (move < paths.size() && paths[move].Op != kOpMove) ++move;
  // At least two records must follow the move: the single draw from 25 to 55 comes out as more
  // than one record.
  ASSERT_LT(move + 2, paths.size());
  EXPECT_FLOAT_EQ(paths[move].X, 25.0f);
  EXPECT_EQ(paths.back().Op, kOpDraw3D);
  EXPECT_FLOAT_EQ(paths.back().X, 55.0f);
}

// The dialog is accepted, so it is the depth of 0 that stops the projection, with one message. The
// old paths are gone all the same.
TEST_F(DrawingPlacementTest, ToolWithoutDepthLeavesThePathLayersEmpty) {
  PutRecords(kPlacementDrawingFile, {Move(25, 30), Draw(55, 30), Draw(55, 40)});
  WritePaths();
  PlacementRoutines().EditToolDialog = [](TToolRec& tool) {
    tool.PlungeDepth = 0;
    return true;
  };
  EXPECT_EQ(testing::CountMessageBoxes([] { ProjectDrawingWithDefaultTool(); }), 1u);
  EXPECT_TRUE(PathsEmptied());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
