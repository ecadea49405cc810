// The milling-track preview: which contours get which track, the sides of
// the tagged offsets whatever the contour's sense, cycles of tagged objects,
// toolpath layers drawn with their own tools, the selection alone, Esc and
// the text lines.
#include "exchange/output/layer_track_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "drawing/selection.h"
#include "drawing/toolpath_files.h"
#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/tool_table.h"
#include "support/build_paths.h"
#include "support/element_file_io.h"
#include "support/font_fixture.h"
#include "support/tool_fixture.h"
#include "ui/element_drawing.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
namespace fs = std::filesystem;

// One drawing call with the records its file held at that moment.
struct TrackCall {
  std::string what;  // "wide", "track", "layer", "fill", "fail"
  int16_t colour = 0;
  float width = 0;
  Records records;
  TToolRec tool{};
};

// The records as text ("op x y z" with three decimals), for comparisons.
std::string Show(const Records& records) {
  std::string s;
  for (const TElementRec& r : records) {
    char one[80];
    std::snprintf(one, sizeof one, "%s%d %.3f %.3f %.3f", s.empty() ? "" : "; ", int(r.Op),
                  double(r.X), double(r.Y), double(r.Z));
    s += one;
  }
  return s;
}

// The box of the points, in plain floats.
struct Box {
  struct {
    float X, Y;
  } Min, Max;
};
Box BoxOf(const Records& records) {
  TBoxRec box;
  InitBox(box);
  for (const TElementRec& r : records)
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) WidenBox(box, r.X, r.Y);
  return Box{{box.Min.X, box.Min.Y}, {box.Max.X, box.Max.Y}};
}

class TrackPreview : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    WorkArea = TBoxRec{{kOpBoxMin, 0, 0}, {kOpBoxMax, 200, 200}};
    ViewLeft = ViewBottom = 0;
    ViewRight = ViewTop = 200;
    ScaleY = 4;
    HighestLayer = 3;
    CurrentLayer = 0;
    SelectionActive = 0;
    for (uint8_t& v : LayerVisible) v = 1;
    for (int16_t n = 0; n <= HighestLayer; ++n) PutLayer(n, {});
    SetToolRec(testing::MakeTool({"cutter", 1, 1.0f, 0, 0, 3.0f, 2.0f}), 0);
    TTrackRoutines& t = TrackRoutines();
    t.DrawFileWide = [this](const std::string& f, int16_t c, bool, float r) {
      calls.push_back({"wide", c, r, testing::GetRecords(f)});
    };
    t.DrawToolTrack = [this](const std::string& f, bool tip, int16_t c, const TToolRec& tool) {
      calls.push_back({tip ? "track tip" : "track", c, 0, testing::GetRecords(f), tool});
    };
    t.DrawElementFile = [this](const std::string& f, int32_t, int16_t c, uint8_t) {
      calls.push_back({"layer " + fs::path(f).filename().string(), c, 0, {}});
    };
    t.FillContoursPreview = [this](const std::string& f, int16_t c) {
      calls.push_back({"fill", c, 0, testing::GetRecords(f)});
    };
    t.MarkFailedContour = [this](const std::string& f) {
      calls.push_back({"fail", 0, 0, testing::GetRecords(f)});
    };
    t.CheckEscAbort = [this] { return escAfter >= 0 && escChecks++ >= escAfter; };
    t.ShowEngineError = [] {};
  }
  void TearDown() override {
    ResetTrackRoutines();
    FreeFontData();
    ToolTableFolder::TearDown();
  }
  static void PutLayer(int16_t n, const Records& r) {
    std::string name;
    LayerFileName(n, name);
    testing::PutRecords(name, r);
  }
  static void SetOptions(uint8_t options) {
    uint8_t general[105];
    ReadSection(0, general, sizeof general);
    general[104] = options;
    WriteSection(0, general, sizeof general);
  }
  std::vector<std::string> Whats() const {
    std::vector<std::string> w;
    for (const TrackCall& c : calls) w.push_back(c.what);
    return w;
  }

  std::vector<TrackCall> calls;
  int escAfter = -1;
  int escChecks = 0;
};

// A square with its move-to tagged, counter-clockwise or clockwise.
Records TaggedSquare(float x0, float y0, float x1, float y1, float tag, bool ccw) {
  Records r = testing::Square(x0, y0, x1, y1, ccw);
  r.front().Z = tag;
  return r;
}

TEST_F(TrackPreview, TaggedSquaresAreOffsetToTheirSideWhicheverWayTheyRun) {
  // Tag -1 lies outside the contour, tag -2 inside, for either sense.
  struct Case {
    float tag;
    bool ccw;
    float grow;  // the offset's box against the square's: +r outside, -r inside
  };
  for (uint8_t options : {uint8_t(0), uint8_t(kTrackFullEngine)}) {
    for (const Case& c : {Case{-1, true, 1}, Case{-1, false, 1}, Case{-2, true, -1},
                          Case{-2, false, -1}}) {
      SCOPED_TRACE(::testing::Message() << "tag " << c.tag << (c.ccw ? " ccw" : " cw")
                                      << " options " << int(options));
      SetOptions(options);
      PutLayer(0, TaggedSquare(20, 20, 60, 50, c.tag, c.ccw));
      calls.clear();
      ComputeLayerToolpaths();
      EXPECT_EQ(PendingErrorCode, 0);
      ASSERT_EQ(Whats(), (std::vector<std::string>{"wide", "layer Layer0.TMP"}));
      EXPECT_EQ(calls[0].width, 1.0f);
      EXPECT_EQ(calls[0].colour, LayerColour(0));
      const Box box = BoxOf(calls[0].records);
      EXPECT_NEAR(box.Min.X, 20 - c.grow, 0.02);
      EXPECT_NEAR(box.Max.X, 60 + c.grow, 0.02);
      EXPECT_NEAR(box.Min.Y, 20 - c.grow, 0.02);
      EXPECT_NEAR(box.Max.Y, 50 + c.grow, 0.02);
      // The scratch file is empty again.
      EXPECT_EQ(RecordCountQuiet(kTrackContourFile), 0);
    }
  }
}

TEST_F(TrackPreview, OpenOrUntaggedContoursAreDrawnAsTheyStandAndLoneMovesAreSkipped) {
  // A square tagged -1 whose end misses its start by 0.002; two move-tos in
  // a row; an untagged line; a square outside the view window.
  Records open = TaggedSquare(10, 10, 30, 30, -1, true);
  open.back().X += 0.002f;
  Records layer = open;
  layer.push_back(Move(70, 70));
  layer.push_back(Move(80, 80));
  layer.push_back(Draw(90, 80));
  for (const TElementRec& r : TaggedSquare(300, 300, 320, 320, -1, true)) layer.push_back(r);
  PutLayer(0, layer);
  ComputeLayerToolpaths();
  ASSERT_EQ(Whats(), (std::vector<std::string>{"wide", "wide", "layer Layer0.TMP"}));
  EXPECT_EQ(Show(calls[0].records), Show(open));
  EXPECT_EQ(Show(calls[1].records), Show((Records{Move(80, 80), Draw(90, 80)})));
}

TEST_F(TrackPreview, SplineDefinitionsAreTrackedAsTheCurveThroughTheirPoints) {
  // Guide points (op 17) around four through points (op 18).
  const Records through = {{18, 20, 30, 0}, {18, 30, 20, 0}, {18, 40, 30, 0}, {18, 50, 20, 0}};
  Records layer = {Move(10, 20), {17, 15, 25, 0}};
  for (const TElementRec& r : through) layer.push_back(r);
  layer.push_back({17, 55, 15, 0});
  PutLayer(0, layer);
  ComputeLayerToolpaths();
  ASSERT_EQ(Whats(), (std::vector<std::string>{"wide", "layer Layer0.TMP"}));
  const Records& drawn = calls[0].records;
  ASSERT_GT(drawn.size(), 8u);
  EXPECT_EQ(+drawn.front().Op, kOpMove);
  for (size_t i = 1; i < drawn.size(); ++i) EXPECT_EQ(+drawn[i].Op, kOpDraw) << i;
  // The curve passes through every through point and ends on the last.
  for (const TElementRec& p : through) {
    double nearest = 1e9;
    for (const TElementRec& r : drawn)
      nearest = std::min(nearest, std::hypot(double(r.X) - p.X, double(r.Y) - p.Y));
    EXPECT_LT(nearest, 0.01) << float(p.X);
  }
  EXPECT_NEAR(float(drawn.back().X), 50, 0.01);
  EXPECT_NEAR(float(drawn.back().Y), 20, 0.01);
}

TEST_F(TrackPreview, ALayerWithoutAToolOnAStationIsOnlyRedrawnAndFillingFollowsTheOption) {
  TToolRec idle = testing::MakeTool({"idle", 0, 1.0f, 0, 0, 3.0f, 2.0f});
  SetToolRec(idle, 1);
  PutLayer(1, TaggedSquare(20, 20, 60, 50, -1, true));
  LayerVisible[0] = 0;
  PutLayer(0, TaggedSquare(20, 20, 60, 50, -1, true));
  SetOptions(kTrackFillArea);
  ComputeLayerToolpaths();
  EXPECT_EQ(Whats(), (std::vector<std::string>{"layer Layer1.TMP"}));

  // With the fill option the offset is filled before the band is drawn.
  LayerVisible[0] = 1;
  calls.clear();
  ComputeLayerToolpaths();
  EXPECT_EQ(Whats(), (std::vector<std::string>{"fill", "wide", "layer Layer0.TMP",
                                               "layer Layer1.TMP"}));
  EXPECT_EQ(Show(calls[0].records), Show(calls[1].records));
}

TEST_F(TrackPreview, TaggedObjectsGetTheirCycleOnlyWithTheRightNumberOfRecords) {
  WriteFile(kPropertyStoreName,
                     "#000001\r\nBOHRUN    2.500\r\n#000002\r\nTASCHE \r\n");
  const float drill = -1001.0f, pocket = -1002.0f;
  Records layer = {Move(50, 50, drill), Draw(50, 50)};           // a drilling point
  for (const TElementRec& r : Records{Move(80, 50, drill), Draw(80, 50), Draw(80, 50)})
    layer.push_back(r);                                           // three records: no hole
  for (const TElementRec& r : TaggedSquare(100, 100, 140, 130, pocket, false)) layer.push_back(r);
  PutLayer(0, layer);
  ComputeLayerToolpaths();
  ASSERT_EQ(Whats(), (std::vector<std::string>{"wide", "wide", "wide", "layer Layer0.TMP"}));
  // The hole of radius 2.5 with a tool of radius 1 is milled round its centre.
  const Box hole = BoxOf(calls[0].records);
  EXPECT_GT(calls[0].records.size(), 2u);
  EXPECT_NEAR(hole.Max.X - hole.Min.X, 3.0, 0.05);
  EXPECT_NEAR((hole.Max.X + hole.Min.X) / 2, 50.0, 0.05);
  EXPECT_TRUE(calls[1].records.empty());
  // The pocket is cleared inside the contour, down to the tool's depth.
  const Records& passes = calls[2].records;
  ASSERT_FALSE(passes.empty());
  const Box area = BoxOf(passes);
  EXPECT_GE(area.Min.X, 100.9f);
  EXPECT_LE(area.Max.X, 139.1f);
  EXPECT_GE(area.Min.Y, 100.9f);
  EXPECT_LE(area.Max.Y, 129.1f);
  EXPECT_GT(area.Max.X - area.Min.X, 30.0f);
  float deepest = 0;
  for (const TElementRec& r : passes) {
    const float z = r.Z;
    deepest = std::max(deepest, z);
  }
  EXPECT_NEAR(deepest, 2.0, 0.001);
}

TEST_F(TrackPreview, AToolpathLayerIsDrawnWithTheToolsOfItsHeaders) {
  TToolRec a = testing::MakeTool({"first", 1, 0.5f, 0, 0, 3.0f, 1.0f});
  a.Colour = 5;
  TToolRec b = testing::MakeTool({"second", 2, 1.5f, 0, 0, 3.0f, 1.0f});
  b.Colour = 9;
  std::string name;
  LayerFileName(2, name);
  int32_t start = 0;
  const TBoxRec box{{kOpBoxMin, 0, 0}, {kOpBoxMax, 100, 100}};
  testing::AppendToolBlock(name, a, 1, {Move(10, 10), Draw(20, 10), Move(30, 30), Draw(40, 30)},
                           box, start);
  testing::AppendToolBlock(name, b, 2, {Move(50, 50), Draw(60, 60)}, box, start);
  SetOptions(0);
  ComputeLayerToolpaths();
  ASSERT_EQ(Whats(), (std::vector<std::string>{"track tip", "track tip", "track tip",
                                               "layer Layer2.TMP"}));
  EXPECT_EQ(Show(calls[0].records), Show((Records{Move(10, 10), Draw(20, 10)})));
  EXPECT_EQ(Show(calls[1].records), Show((Records{Move(30, 30), Draw(40, 30)})));
  EXPECT_EQ(Show(calls[2].records), Show((Records{Move(50, 50), Draw(60, 60)})));
  EXPECT_EQ(testing::NameOf(calls[0].tool).rfind("first", 0), 0u);
  EXPECT_EQ(float(calls[0].tool.TipRadius), 0.5f);
  EXPECT_EQ(calls[0].colour, 5);
  EXPECT_EQ(testing::NameOf(calls[2].tool).rfind("second", 0), 0u);
  EXPECT_EQ(float(calls[2].tool.TipRadius), 1.5f);
  EXPECT_EQ(calls[2].colour, 9);
  EXPECT_EQ(calls[3].colour, LayerColour(2));

  // With the width-at-depth option the track follows the tool's shape.
  SetOptions(kTrackWidthAtDepth);
  calls.clear();
  ComputeLayerToolpaths();
  EXPECT_EQ(calls[0].what, "track");
}

TEST_F(TrackPreview, ASelectionIsPreviewedAloneInColourTwelve) {
  PutLayer(0, TaggedSquare(20, 20, 60, 50, -1, true));
  testing::PutRecords(kSelectionFileName, {Move(70, 70), Draw(90, 70)});
  SelectionActive = 1;
  ComputeLayerToolpaths();
  ASSERT_EQ(Whats(), (std::vector<std::string>{"wide", "layer VekAR1.TMP"}));
  EXPECT_EQ(calls[0].colour, 12);
  EXPECT_EQ(Show(calls[0].records), Show((Records{Move(70, 70), Draw(90, 70)})));

  // The current layer hidden: nothing at all.
  LayerVisible[0] = 0;
  calls.clear();
  ComputeLayerToolpaths();
  EXPECT_TRUE(calls.empty());
}

TEST_F(TrackPreview, EscStopsBeforeTheNextBlockAndLeavesCodeOne) {
  PutLayer(0, TaggedSquare(20, 20, 60, 50, -1, true));
  PutLayer(1, TaggedSquare(20, 20, 60, 50, -1, true));
  SetToolRec(testing::MakeTool({"cutter", 1, 1.0f, 0, 0, 3.0f, 2.0f}), 1);
  escAfter = 0;
  ComputeLayerToolpaths();
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(TrackPreview, TextLinesOnVisibleLayersAreDrawnWideWithTheirTipTrack) {
  WorkArea = TBoxRec{{kOpBoxMin, -1000, -1000}, {kOpBoxMax, 1000, 1000}};
  TTextLineRec line = testing::NewSignWithShippedFont("AB", 3);
  StoreTextLine(1, line, TTextFrameRec{});
  line.Layer = 2;  // a hidden layer
  StoreTextLine(2, line, TTextFrameRec{});
  LayerVisible[2] = 0;
  TToolRec tool = testing::MakeTool({"v-cutter", 3, 0.4f, 30, 0, 3.0f, 1.0f});
  SetToolRec(tool, 3);
  SetToolRec(tool, 2);
  SetOptions(kTrackWidthAtDepth);
  ComputeLayerToolpaths();
  // The line's vectors drawn with the width the tool cuts at its depth, then
  // again with the tip's radius in the contrast colour.
  ASSERT_EQ(Whats(), (std::vector<std::string>{"wide", "wide"}));
  EXPECT_GT(calls[0].records.size(), 10u);
  EXPECT_EQ(calls[0].colour, LayerColour(3));
  EXPECT_NEAR(calls[0].width, 0.4 + std::tan(30 * 3.14159265 / 180), 0.01);
  EXPECT_EQ(Show(calls[1].records), Show(calls[0].records));
  EXPECT_EQ(calls[1].width, 0.4f);
  EXPECT_EQ(calls[1].colour, LayerColour(3) == 14 ? 13 : 14);

  // A selection keeps the text lines out.
  testing::PutRecords(kSelectionFileName, {Move(70, 70), Draw(90, 70)});
  SelectionActive = 1;
  calls.clear();
  ComputeLayerToolpaths();
  EXPECT_EQ(Whats(), (std::vector<std::string>{"wide", "layer VekAR1.TMP"}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
