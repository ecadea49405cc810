// The engraved 3D line: its depth keys, its input kinds, the profile hung
// from the line, the recompute, and its editor with the point table.
#include "relief/construct/engraved_line.h"
#include "relief/construct/engraved_line_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/z_course.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "platform/window.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_command_support.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/record_checks.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/picture_menus.h"
#include "../model/relief_fixture.h"
#include "construction_test_support.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ExpectRecordsEqual;
using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;

class EngravedLineTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{8, "Write error"}, {787, "OK"}, {1951, "Choose profile curve..."}, {8681, "Input"}},
                                                   8700));
    OpenTextFile();
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    TReliefHeader h{};
    FillReliefHeader(h, 40, 40, 0, 2000, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Full");
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(40, std::vector<int16_t>(40, 1000)));
    fullRelief_ = ReadFile(CurrentReliefName());
    std::filesystem::create_directories(ProjectFolder());
    // A ridge falling from 2 mm at the line to 0 at 1 mm from it.
    ridge_ = ProjectFolder() + "RIDGE.PLI";
    testing::WriteProfilePoints(ridge_, {{0, 2}, {1, 0}});
    WriteFile(kPropertyStoreName, "");
    ReadSection(28, section28_.data(), uint16_t(section28_.size()));
    quality_ = CurveQuality;
  }
  void TearDown() override {
    testing::SettleInput();
    WriteSection(28, section28_.data(), uint16_t(section28_.size()));
    ResetEngravedLineRoutines();
    ResetEngravedEditRoutines();
    CurveQuality = quality_;
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }

  int16_t At(float x, float y) const {
    return RowsOf(CurrentReliefName(), 40)[size_t(39 - std::lround(y / 0.5f))]
                                          [size_t(std::lround(x / 0.5f))];
  }
  // Settings with the ridge, mode SUB and the given input kind and ZAkt.
  void Settings(uint8_t kind, float zAkt) {
    TEngravedLineSettings s;
    s.Profile = "RIDGE.PLI";
    s.Mode = 5;
    s.EndShape = 1;
    s.InputKind = kind;
    s.ZAkt = zAkt;
    s.ZMax = 2;
    s.ZMin = -2;
    s.ZStep = 0.5f;
    WriteEngravedLineSettings(s);
  }
  // Points given one after the other; each may press F3 (61) first.
  struct TStep {
    float X, Y;
    uint8_t Op;
    int Raises;
  };
  void Clicks(std::vector<TStep> steps) {
    auto queue = std::make_shared<std::deque<TStep>>(steps.begin(), steps.end());
    EngravedLineRoutines().PointWithDepth = [queue](const std::string&, bool, float, float,
                                                    TEngravedLineSettings& s) {
      TDepthPoint p;
      if (queue->empty()) return p;
      const TStep st = queue->front();
      queue->pop_front();
      for (int i = 0; i < st.Raises; ++i) StepEngravedDepth(s, 61);
      p.Op = st.Op;
      p.X = st.X;
      p.Y = st.Y;
      return p;
    };
  }
  void MenuChoices(std::vector<int16_t> choices) {
    auto queue = std::make_shared<std::deque<int16_t>>(choices.begin(), choices.end());
    EngravedEditRoutines().RunMenu = [queue](TMenuRec& menu) {
      menu.Selected = queue->empty() ? 0 : queue->front();
      if (!queue->empty()) queue->pop_front();
    };
  }

  std::string ridge_, fullRelief_;
  std::array<uint8_t, 287> section28_{};
  uint8_t quality_ = 0;
  int16_t layer_ = 0;
  std::string layerFile_;
};

TEST_F(EngravedLineTest, DepthKeysStayWithinTheLimitsAndShowInNoteAndGauge) {
  struct Case {
    float step, zMin, zMax;
    uint8_t key;
    int presses;
    float want;
  };
  for (const Case& c : {Case{0.25f, -1, 1.5f, 62, 6, -1.0f}, Case{0.25f, -1, 1.5f, 61, 8, 1.5f},
                        Case{0.1f, 0, 2, 61, 25, 2.0f}, Case{0.25f, -1, 1.5f, '>', 2, -0.5f}}) {
    TEngravedLineSettings s;
    s.ZStep = c.step;
    s.ZMin = c.zMin;
    s.ZMax = c.zMax;
    s.ZAkt = 0;
    for (int i = 0; i < c.presses; ++i) EXPECT_TRUE(StepEngravedDepth(s, c.key));
    EXPECT_FLOAT_EQ(s.ZAkt, c.want) << int(c.key) << " x" << c.presses;
  }
  TEngravedLineSettings s;
  EXPECT_FALSE(StepEngravedDepth(s, 'a'));
  testing::OpenShippedTexts();  // the note in the words shown
  EXPECT_EQ(EngravedDepthNote(1.5f, 0.25f), "Depth= 1.50 Step= 0.25");
  EXPECT_EQ(EngravedGaugePixels(0.75f, 1.5f), 7);
  EXPECT_EQ(EngravedGaugePixels(0, 1.5f), 0);
  EXPECT_EQ(EngravedGaugePixels(1.5f, 1.5f), 14);
}

TEST_F(EngravedLineTest, PositionsGiveAMoveToAndAPointPerClickAndTheProfileHangsFromThem) {
  Settings(1, 0.5f);
  // Left at (2, 5.2); F3 then left at (10, 5.2); right at (18, 5.2).
  Clicks({{2, 5.2f, 10, 0}, {10, 5.2f, 10, 1}, {18, 5.2f, 0, 0}});
  EngravedLineInputCommand();
  // The first point at 0.5, the others at 1.0; tagged as object 1.
  ExpectRecordsEqual(testing::GetRecords(ReliefDrawingLayerFile),
                     {Move(2, 5.2f, -1001), Draw3D(2, 5.2f, 0.5f), Draw3D(10, 5.2f, 1),
                      Draw3D(18, 5.2f, 1)});
  TEngravingLineProps p;
  ASSERT_TRUE(ReadEngravingLineProperties(1, p));
  EXPECT_EQ(p.Profile, "RIDGE.PLI");
  EXPECT_EQ(p.Mode, 5);
  EXPECT_EQ(p.Value5, 1);
  EXPECT_FLOAT_EQ(p.LowerLimit, 0);
  // At Z 1 the ridge (2 high) hangs 1 - 2d above 0: 0.6 mm taken off at
  // d = 0.2, 0.4 at d = 0.3, nothing from d = 0.5 on.
  EXPECT_EQ(At(14, 5), 940);
  EXPECT_EQ(At(14, 5.5f), 960);
  EXPECT_EQ(At(14, 6), 1000);
  // The recompute without the cached raster gives the same cells.
  const auto made = RowsOf(CurrentReliefName(), 40);
  WriteFile(CurrentReliefName(), fullRelief_);
  std::filesystem::remove(Path(ObjectReliefFileName(1)));
  testing::PutRecords(kSelectionFile, testing::GetRecords(ReliefDrawingLayerFile));
  RecomputeEngravedLine(1);
  EXPECT_EQ(RowsOf(CurrentReliefName(), 40), made);
}

TEST_F(EngravedLineTest, LineDeeperThanTheProfileLeavesNoTrace) {
  // At Z -1 the ridge reaches at most 1 - 2 ... below 0 everywhere.
  Settings(1, -1);
  Clicks({{2, 5.2f, 10, 0}, {18, 5.2f, 0, 0}});
  EngravedLineInputCommand();
  EXPECT_EQ(testing::GetRecords(ReliefDrawingLayerFile).size(), 3u);
  for (float x : {2.0f, 10.0f, 18.0f}) EXPECT_EQ(At(x, 5), 1000) << x;
}

TEST_F(EngravedLineTest, CancelledFirstPointStoresNothing) {
  Settings(1, 0.5f);
  Clicks({{2, 5, 0, 0}});
  EngravedLineInputCommand();
  EXPECT_TRUE(testing::GetRecords(ReliefDrawingLayerFile).empty());
  EXPECT_EQ(ReadFile(kPropertyStoreName), "");
  EXPECT_EQ(ReadFile(CurrentReliefName()), fullRelief_);
}

// A full disk engraves nothing: the relief, the layer file (300 records of
// a free contour before) and the property store stay byte for byte, and
// the write error is the one message.
TEST_F(EngravedLineTest, ALineOrOutlineTheDiskCannotHoldEngravesNothing) {
  Records older(300, Draw(1, 1));
  older[0] = Move(1, 1);
  const struct Way {
    const char* what;
    size_t clicks;    // the right click included
    rlim_t limit;
    bool fromStart;   // else from the first point on
  } ways[] = {
      // The line of 150 records goes to the selection in blocks of 100
      // (1 300 bytes): the first block does not fit, the second does not
      // fit from its first byte on, or its last record is cut.
      {"the line's first block", 149, 200, false},
      {"the line's second block", 149, 1300, false},
      {"the line's last record", 149, 1949, false},
      // The outline of 4 records (52 bytes) behind the 3 900 bytes of the
      // layer file: cut in its first, second and last record.
      {"the outline's first record", 3, 3901, true},
      {"the outline's second record", 3, 3920, true},
      {"the outline's last record", 3, 3951, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    Settings(1, 0.5f);
    testing::PutRecords(ReliefDrawingLayerFile, older);
    const std::string layer = ReadFile(ReliefDrawingLayerFile);
    std::vector<TStep> steps;
    for (size_t i = 0; i < way.clicks; ++i)
      steps.push_back({2 + 0.1f * float(i), 5.2f, uint8_t(i + 1 < way.clicks ? 10 : 0), 0});
    Clicks(steps);
    std::unique_ptr<testing::FileSizeLimit> disk;
    if (way.fromStart) disk = std::make_unique<testing::FileSizeLimit>(way.limit);
    const auto point = EngravedLineRoutines().PointWithDepth;
    EngravedLineRoutines().PointWithDepth = [&, point](const std::string& prompt, bool band,
                                                       float x, float y,
                                                       TEngravedLineSettings& s) {
      if (!disk) disk = std::make_unique<testing::FileSizeLimit>(way.limit);
      return point(prompt, band, x, y, s);
    };
    // Each box answered at once: a merge's looks for Esc would take keys
    // queued before.
    const uint32_t boxes = testing::CountBoxesAnsweringEach([] { EngravedLineInputCommand(); });
    platform::UseHeadlessBackend(800, 600);
    disk.reset();
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Write error");
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layer);
    EXPECT_EQ(ReadFile(kPropertyStoreName), "");
    EXPECT_EQ(ReadFile(CurrentReliefName()), fullRelief_);
    EXPECT_FALSE(Exists(ObjectReliefFileName(1)));
    PendingErrorCode = 0;
  }
}

TEST_F(EngravedLineTest, FreehandStrokesRampAndJoinByPenUpLinks) {
  Settings(2, 0);
  // Two strokes ramped 0.5 .. 1.5 by their length, then one of a single
  // record, which ends the input.
  auto strokes = std::make_shared<std::deque<Records>>(std::deque<Records>{
      {Move(2, 5), Draw(10, 5)}, {Move(2, 8), Draw(6, 8), Draw(10, 8)}, {Move(1, 1)}});
  EngravedLineRoutines().Freehand = [strokes](const std::string& file) {
    testing::PutRecords(file, strokes->front());
    strokes->pop_front();
  };
  EngravedLineRoutines().DepthRamp = [](const std::string& file) {
    return ApplyZCourse(file, 0.5f, 1.5f);
  };
  EngravedLineInputCommand();
  EXPECT_TRUE(strokes->empty());
  ExpectRecordsEqual(testing::GetRecords(ReliefDrawingLayerFile),
                     {Move(2, 5, -1001), Draw3D(2, 5, 0.5f), Draw3D(10, 5, 1.5f),
                      Draw(2, 8, -10000), Draw3D(2, 8, 0.5f), Draw3D(6, 8, 1),
                      Draw3D(10, 8, 1.5f)});
  TEngravingLineProps p;
  ASSERT_TRUE(ReadEngravingLineProperties(1, p));
  EXPECT_EQ(p.Value5, 2);
}

TEST_F(EngravedLineTest, FreehandRefusedByItsRampEndsWithoutAnObject) {
  Settings(2, 0);
  EngravedLineRoutines().Freehand = [](const std::string& file) {
    testing::PutRecords(file, {Move(2, 5), Draw(10, 5), Move(2, 8), Draw(10, 8)});
  };
  // Two strokes in one: the ramp refuses them (text 1289) and the input ends.
  EngravedLineRoutines().DepthRamp = [](const std::string& file) {
    return ApplyZCourse(file, 0.5f, 1.5f);
  };
  EngravedLineInputCommand();
  EXPECT_TRUE(testing::GetRecords(ReliefDrawingLayerFile).empty());
  EXPECT_EQ(ReadFile(kPropertyStoreName), "");
}

TEST_F(EngravedLineTest, SplineKeepsControlPointsBesideItsCurve) {
  CurveQuality = 4;
  // Three clicks: too few for a curve, only the first point's records.
  Settings(3, 0.5f);
  Clicks({{2, 5, 10, 0}, {6, 5, 10, 0}, {10, 5, 0, 0}});
  EngravedLineInputCommand();
  ExpectRecordsEqual(testing::GetRecords(ReliefDrawingLayerFile),
                     {Move(2, 5, -1001), Draw3D(2, 5, 0.5f), Draw(2, 5, 0.5f)});
  // Four control points: per segment 4 curve points ending on the control
  // point, then the control point as op 10.
  const Records controls = {Draw(0, 0, 1), Draw(4, 0, 1), Draw(8, 0, 1), Draw(12, 0, 1)};
  const Records out = EngravedSplineRecords(controls, 4);
  ASSERT_EQ(out.size(), 3u + 3u * 5u);
  EXPECT_EQ(out[0].Op, kOpMove);
  EXPECT_FLOAT_EQ(out[0].Z, 0);
  for (size_t seg = 0; seg < 3; ++seg) {
    const size_t c = 3 + seg * 5 + 4;
    EXPECT_EQ(out[c].Op, kOpDraw) << seg;
    EXPECT_FLOAT_EQ(out[c].X, controls[seg + 1].X) << seg;
    EXPECT_EQ(out[c - 1].Op, kOpDraw3D) << seg;
    EXPECT_NEAR(out[c - 1].X, controls[seg + 1].X, 1e-4) << seg;
    // A straight run of equal depths stays straight: 1 mm apart at Z 1.
    EXPECT_NEAR(out[c - 3].X, controls[seg].X + 2, 1e-3) << seg;
    EXPECT_NEAR(out[c - 3].Z, 1, 1e-4) << seg;
  }
  // Dropping the control points leaves the move-to and the curve.
  testing::PutRecords(kSelectionFile, out);
  DropControlPoints();
  EXPECT_EQ(testing::GetRecords(kSelectionFile).size(), 1u + 1u + 12u);
}

TEST_F(EngravedLineTest, RecomputeWithTheProfileGoneTellsAndKeepsTheObject) {
  Settings(1, 1);
  Clicks({{2, 5.2f, 10, 0}, {18, 5.2f, 0, 0}});
  EngravedLineInputCommand();
  const std::string store = ReadFile(kPropertyStoreName);
  std::filesystem::remove(ridge_);
  std::filesystem::remove(Path(ObjectReliefFileName(1)));
  WriteFile(CurrentReliefName(), fullRelief_);
  testing::PutRecords(kSelectionFile, testing::GetRecords(ReliefDrawingLayerFile));
  EXPECT_EQ(testing::CountMessageBoxes([] { RecomputeEngravedLine(1); }), 1u);
  EXPECT_EQ(ReadFile(kPropertyStoreName), store);
  EXPECT_EQ(ReadFile(CurrentReliefName()), fullRelief_);
}

TEST_F(EngravedLineTest, SettingsMenuCyclesTheInputKindAndWritesTheSectionOnAccept) {
  testing::OpenShippedTexts();  // the input kinds in the words shown
  Settings(1, 0.5f);
  std::vector<TMenuRec> seen;
  auto choices = std::make_shared<std::deque<int16_t>>(std::deque<int16_t>{3, 3, 2, 5, 10});
  EngravedLineRoutines().RunMenu = [&seen, choices](TMenuRec& menu) {
    seen.push_back(menu);
    menu.Selected = choices->front();
    choices->pop_front();
  };
  // The depth dialog: Z maximum 1.5 over Z minimum -2 gives the level step
  // 3.5 / 256.
  EngravedLineRoutines().DepthFields = [](float& zMax, float& zAkt, float& zStep, float zMin,
                                          float) {
    EXPECT_FLOAT_EQ(zMin, -2);
    zMax = 1.5f;
    zAkt = 1;
    zStep = 0.25f;
    return true;
  };
  EngravedLineSettingsMenu();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].Title, "Engraved line");
  EXPECT_EQ(seen[0].Items[3], "Input      Position");
  EXPECT_EQ(seen[0].Icons[3], "POSITE");
  EXPECT_EQ(seen[1].Items[3], "Input      Freehand");
  EXPECT_EQ(seen[1].Icons[3], "LinieFreihand");
  EXPECT_EQ(seen[2].Items[3], "Input      Spline");
  EXPECT_EQ(seen[0].Items[10], "OK");
  TEngravedLineSettings s;
  ReadEngravedLineSettings(s);
  EXPECT_EQ(s.InputKind, 3);
  EXPECT_EQ(s.Mode, 5);  // entry 5: SUB
  EXPECT_EQ(s.EndShape, 1);
  EXPECT_FLOAT_EQ(s.ZMax, 1.5f);
  EXPECT_FLOAT_EQ(s.ZAkt, 1);
  EXPECT_FLOAT_EQ(s.ZStep, 0.25f);
  EXPECT_FLOAT_EQ(s.LevelStep, 3.5f / 256);
  // Closed without accepting: nothing is written.
  Settings(1, 0.5f);
  EngravedLineRoutines().RunMenu = [](TMenuRec& menu) {
    menu.Selected = menu.Selected == 1 ? 4 : 0;
  };
  EngravedLineSettingsMenu();
  ReadEngravedLineSettings(s);
  EXPECT_EQ(s.Mode, 5);
}

// --- The editor -----------------------------------------------------------------------

class EngravedLineEditTest : public EngravedLineTest {
 protected:
  // Object 8 with a positions line, object 9 behind it in the layer.
  void Store(const Records& outline) {
    TEngravingLineProps p;
    p.Profile = "RIDGE.PLI";
    p.Mode = 5;
    p.Value5 = 1;
    WriteFile(kPropertyStoreName, "#000008\r\nLINGRA " + EngravingLineValues(p) + "\r\n");
    Records layer = outline;
    layer.push_back(Move(5, 5, -1009));
    layer.push_back(Draw(6, 5));
    testing::PutRecords(ReliefDrawingLayerFile, layer);
    testing::PutRecords(kSelectionFile, outline);
  }
  // Move points: the clicks and where each point is dropped.
  void Moves(std::vector<TProfilePointRec> clicks, std::vector<TProfilePointRec> drops) {
    auto c = std::make_shared<std::deque<TProfilePointRec>>(clicks.begin(), clicks.end());
    auto d = std::make_shared<std::deque<TProfilePointRec>>(drops.begin(), drops.end());
    EngravedEditRoutines().PickPoint = [c](const std::string&) {
      TProfilePointRec p{};
      if (!c->empty()) {
        p = c->front();
        c->pop_front();
      }
      return p;
    };
    EngravedEditRoutines().DragPoint = [d](const TElementRec&, const TElementRec&,
                                           const TElementRec&) {
      TProfilePointRec p{};
      if (!d->empty()) {
        p = d->front();
        d->pop_front();
      }
      return p;
    };
  }
};

TEST_F(EngravedLineEditTest, MovingTheFirstPointTakesTheMoveToAlong) {
  Store({Move(2, 5, -1008), Draw3D(2, 5, 1), Draw3D(10, 5, 1)});
  Moves({{10, 2.1f, 5.1f}}, {{10, 3, 7}});
  MenuChoices({4, 15});
  EngravedLineEditCommand();
  const Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ExpectRecordsEqual(layer, {Move(3, 7, -1008), Draw3D(3, 7, 1), Draw3D(10, 5, 1),
                             Move(5, 5, -1009), Draw(6, 5)});
}

TEST_F(EngravedLineEditTest, DroppingWherePickedWritesNothing) {
  Store({Move(2, 5, -1008), Draw3D(2, 5, 1), Draw3D(10, 5, 1)});
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  Moves({{10, 9.9f, 5.1f}}, {{10, 9.9f, 5.1f}});
  MenuChoices({4, 15});
  EngravedLineEditCommand();
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before);
}

TEST_F(EngravedLineEditTest, LongLineIsWrittenBackWholeAndOnce) {
  Records outline = {Move(0, 0, -1008)};
  for (int i = 0; i < 5999; ++i) outline.push_back(Draw3D(0.005f * float(i), 0, 1));
  Store(outline);
  // The point at 20 mm... record 4001 lies at X 20.
  Moves({{10, 20, 0}}, {{10, 20, 3}});
  MenuChoices({4, 15});
  EngravedLineEditCommand();
  const Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(layer.size(), 6002u);
  EXPECT_FLOAT_EQ(layer[4001].Y, 3);
  EXPECT_FLOAT_EQ(layer[6000].Z, -1009);
  size_t tags = 0;
  for (const TElementRec& r : layer) tags += r.Op == kOpMove && r.Z == -1008 ? 1 : 0;
  EXPECT_EQ(tags, 1u);
}

TEST_F(EngravedLineEditTest, WheelDepthAndTheSettingsTakeTheObjectsValues) {
  Settings(2, 0);
  Store({Move(2, 5, -1008), Draw3D(2, 5, 1), Draw3D(10, 5, 1)});
  Moves({{10, 10, 5}}, {});
  EngravedEditRoutines().WheelDepth = [](TElementRec& p, float step) {
    p.Z += step;
    return true;
  };
  MenuChoices({5, 15});
  EngravedLineEditCommand();
  const Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  EXPECT_FLOAT_EQ(layer[2].Z, 1.5f);  // the section's Z step 0.5
  TEngravedLineSettings s;
  ReadEngravedLineSettings(s);
  EXPECT_EQ(s.InputKind, 1);
  EXPECT_EQ(s.Mode, 5);
  EXPECT_EQ(s.Profile, "RIDGE.PLI");
}

TEST_F(EngravedLineEditTest, CancelLeavesLayerAndObjectAlone) {
  Store({Move(2, 5, -1008), Draw3D(2, 5, 1), Draw3D(10, 5, 1)});
  const std::string layer = ReadFile(ReliefDrawingLayerFile);
  const std::string store = ReadFile(kPropertyStoreName);
  Moves({{10, 10, 5}}, {{10, 12, 6}});
  MenuChoices({4, 0});
  EngravedLineEditCommand();
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layer);
  EXPECT_EQ(ReadFile(kPropertyStoreName), store);
}

TEST_F(EngravedLineEditTest, TableCursorMovesByFieldRowAndPage) {
  struct Case {
    int32_t code, entry, field, wantEntry, wantField;
  };
  // 20 entries, 9 visible rows.
  for (const Case& c : {Case{121, 19, 2, 19, 2}, Case{121, 3, 2, 4, 0}, Case{2, 3, 0, 3, 1},
                        Case{122, 4, 0, 3, 2}, Case{122, 0, 0, 0, 0}, Case{5, 19, 1, 19, 1},
                        Case{4, 0, 1, 0, 1}, Case{6, 5, 0, 15, 0}, Case{6, 15, 0, 19, 0},
                        Case{7, 5, 2, 0, 2}}) {
    int32_t entry = c.entry, field = c.field;
    PointTableStep(c.code, 20, 9, entry, field);
    EXPECT_EQ(entry, c.wantEntry) << c.code << " from " << c.entry;
    EXPECT_EQ(field, c.wantField) << c.code << " from " << c.entry;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
