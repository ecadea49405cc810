// The machining file: a cut-out square becomes one block behind the tool's
// header, text lines are rendered into the block of their layer, toolpath
// layers are copied with their own headers, and the order list decides
// what is written.
#include "toolpaths/machining_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "platform/clock.h"
#include "support/build_paths.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "support/tool_fixture.h"
#include "ui/element_drawing.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;
namespace fs = std::filesystem;

class MachiningFile : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    platform::SetClock(&clock_);
    WorkArea = TBoxRec{{kOpBoxMin, -100, -100}, {kOpBoxMax, 100, 100}};
    HighestLayer = 15;
    TToolRec t = testing::MakeTool({"cutter", 1, 3.0f, 0, 0, 3.0f, 2.0f});
    t.PassDepth = 0.0f;
    SetToolRec(t, 0);
    SetToolRec(t, 1);
    for (int n = 0; n <= 3; ++n) PutLayer(n, {});
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    ToolTableFolder::TearDown();
  }
  void PutLayer(int16_t n, const Records& r) {
    std::string name;
    LayerFileName(n, name);
    testing::PutRecords(name, r);
  }
  void Build(std::initializer_list<uint8_t> layers, bool machining = true, bool marks = false) {
    uint8_t order[kLayerOrderSize];
    std::fill(std::begin(order), std::end(order), kLayerOrderEnd);
    std::copy(layers.begin(), layers.end(), order);
    BuildMachiningFile("ZS01.TMP", "JOB.TMP", order, machining, marks);
  }
  // A sign of one text line on the layer, in the shipped default font.
  void PutTextLine(const std::string& text, int16_t layer) {
    InitFontUnit();
    fs::copy_file(fs::path(ZARN_SHIPPED) / "G1500010.ZZE", "G1500010.ZZE");
    TTextLineRec line{};
    ReadSection(38, &line, sizeof line);
    SetTextLineText(line, text);
    line.Layer = layer;
    NewSign();
    StoreTextLine(1, line, TTextFrameRec{});
  }
  platform::ManualClock clock_;
};

Records TaggedSquare(float tag) {
  Records r = testing::Square(0, 0, 10, 10);
  r[0].Z = tag;
  return r;
}

// Distance of a point from the square (0,0)-(10,10), outside it.
double OutsideDistance(float x, float y) {
  const double dx = std::max({0.0, -double(x), double(x) - 10.0});
  const double dy = std::max({0.0, -double(y), double(y) - 10.0});
  return std::hypot(dx, dy);
}

TEST_F(MachiningFile, CutOutSquareBecomesOneBlockOnTheOffsetSquare) {
  PutLayer(0, TaggedSquare(-2));
  const uint64_t before = clock_.NowMs();
  Build({0});
  EXPECT_LE(PendingErrorCode, 0);
  const Records r = testing::GetRecords("JOB.TMP");
  ASSERT_GT(r.size(), 14u);
  const uint8_t header[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(+r[i].Op, header[i]) << i;
  EXPECT_EQ(+r.back().Op, kOpBlockEnd);
  EXPECT_EQ(ElementRecRawZ(r[0]), int32_t(r.size()));
  EXPECT_EQ(+r[9].X, 0.0f);  // machining kind 0
  // The path runs around the square at the tool radius 3 (held to the
  // shaft radius), one pass at the full depth 2 after the entry ramp.
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  size_t atDepth = 0;
  for (size_t i = 12; i + 1 < r.size(); ++i) {
    const TElementRec& e = r[i];
    ASSERT_TRUE(e.Op == kOpDraw3D || e.Op == kOpMove) << i;
    EXPECT_NEAR(OutsideDistance(e.X, e.Y), 3.0, 0.05) << i;  // corners are chords
    EXPECT_LE(+e.Z, 2.0f);
    if (e.Z != 2.0f) continue;
    ++atDepth;
    x0 = std::min(x0, +e.X);
    x1 = std::max(x1, +e.X);
    y0 = std::min(y0, +e.Y);
    y1 = std::max(y1, +e.Y);
  }
  EXPECT_GT(atDepth, 4u);
  EXPECT_NEAR(x0, -3.0f, 0.01f);
  EXPECT_NEAR(x1, 13.0f, 0.01f);
  EXPECT_NEAR(y0, -3.0f, 0.01f);
  EXPECT_NEAR(y1, 13.0f, 0.01f);
  // No infeed: one pass, the status-line warning and the half-second pause.
  // (Idle polls of the headless window may add a few milliseconds.)
  EXPECT_GE(clock_.NowMs() - before, 500u);
  EXPECT_LT(clock_.NowMs() - before, 600u);
}

TEST_F(MachiningFile, AnOrderListThatEndsAtOnceGivesAnEmptyFileAndCode100) {
  PutLayer(0, TaggedSquare(-2));
  Build({});
  EXPECT_EQ(PendingErrorCode, kMachiningFileEmpty);
  EXPECT_TRUE(testing::GetRecords("JOB.TMP").empty());
  EXPECT_TRUE(fs::exists("JOB.TMP"));
}

TEST_F(MachiningFile, RectangleAndTextLineShareTheLayersBlock) {
  PutTextLine("AB", 1);
  const Records rectangle = testing::Square(40, 40, 60, 50);
  PutLayer(1, rectangle);
  LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  FitViewToBox(TBoxRec{{kOpBoxMin, 0, 0}, {kOpBoxMax, 100, 100}});
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  Build({1});
  RecordDrawing(nullptr);
  FreeFontData();
  // The rectangle and the letters were drawn in the layer's colour (the
  // other lines drawn meanwhile are the status line's frames).
  size_t inLayerColour = 0;
  for (const TDrawCall& c : log) {
    if (c.colour != LayerColour(1)) continue;
    if (c.op == "LineToXY") ++inLayerColour;
    if (c.op == "DrawPolyline") inLayerColour += size_t(c.args[0] - 1);
  }
  EXPECT_LE(PendingErrorCode, 0);
  const Records r = testing::GetRecords("JOB.TMP");
  ASSERT_GT(r.size(), 12u + rectangle.size() + 4);
  EXPECT_EQ(+r[4].Op, 150);
  EXPECT_EQ(ElementRecRawZ(r[0]), int32_t(r.size()));
  // The untagged rectangle as drawn, then the letters.
  for (size_t i = 0; i < rectangle.size(); ++i) {
    EXPECT_EQ(+r[12 + i].Op, +rectangle[i].Op) << i;
    EXPECT_EQ(+r[12 + i].X, +rectangle[i].X) << i;
    EXPECT_EQ(+r[12 + i].Y, +rectangle[i].Y) << i;
  }
  size_t letters = 0;
  for (size_t i = 12 + rectangle.size(); i + 1 < r.size(); ++i)
    if (r[i].Op == kOpDraw) ++letters;
  EXPECT_GT(letters, 4u);
  EXPECT_GT(inLayerColour, 4u + letters / 2);  // the four sides and the letters' strokes
  EXPECT_EQ(+r.back().Op, kOpBlockEnd);
}

TEST_F(MachiningFile, TextLinesFollowAConvertedLayer) {
  PutTextLine("AB", 1);
  PutLayer(0, TaggedSquare(-2));
  Build({0, 1});
  FreeFontData();
  EXPECT_LE(PendingErrorCode, 0);
  const Records r = testing::GetRecords("JOB.TMP");
  // Two blocks, one per layer, each closed.
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const TElementRec& e) { return e.Op == 150; }), 2);
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const TElementRec& e) { return e.Op == kOpBlockEnd; }),
            2);
}

TEST_F(MachiningFile, ToolsOfOneStationThatDifferStopTheRunWhenRefused) {
  testing::OpenShippedTexts();
  TToolRec other = testing::MakeTool({"wider", 1, 2.0f, 0, 0, 3.0f, 2.0f});
  SetToolRec(other, 1);
  PutLayer(0, testing::Square(0, 0, 10, 10));
  PutLayer(1, testing::Square(20, 0, 30, 10));
  // The station question for layer 1 is answered with Esc.
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  platform::UseBackend(std::make_unique<testing::PacedInput>(
      testing::AsSteps(testing::KeyStrokeOf("Esc")), testing::Pacing(true, true)));
  Build({0, 1});
  platform::UseHeadlessBackend(800, 600);
  RecordDrawing(nullptr);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const TDrawCall& c) {
    return c.text.find("Layer: 0 + 1") != std::string::npos;
  }));
  // What layer 0 gave stays in the file: its block, not yet closed.
  const Records r = testing::GetRecords("JOB.TMP");
  ASSERT_GE(r.size(), 12u + 5);
  EXPECT_EQ(+r[4].Op, 150);
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const TElementRec& e) { return e.Op == 150; }), 2);
  PendingErrorCode = 0;
}

// Records behind a block's end are no block: they go out as they stand,
// pen-up draws as moves, pauses dropped. (A block without its end is
// refused whole: TornBlocksAreRefusedAndEveryOtherLayerGoesOut.)
TEST_F(MachiningFile, ToolpathLayersAreCopiedWithTheRecordsBehindTheirBlocks) {
  TToolRec tool;
  GetToolRec(tool, 0);
  int32_t start = 0;
  const TBoxRec box{{kOpBoxMin, 0, 0}, {kOpBoxMax, 5, 5}};
  std::string name;
  LayerFileName(2, name);
  testing::AppendToolBlock(name, tool, 2, {testing::Move(0, 0), testing::Draw(5, 0, 1)}, box,
                           start);
  Records layer = testing::GetRecords(name);
  layer.push_back({kOpDraw, 5, 5, -10000.0f});
  layer.push_back({kOpPause, 0, 0, 0});
  layer.push_back(testing::Draw(0, 5, 1));
  testing::PutRecords(name, layer);
  PutTextLine("AB", 2);  // left out: the layer holds toolpaths already
  Build({2});
  FreeFontData();
  EXPECT_LE(PendingErrorCode, 0);
  const Records r = testing::GetRecords("JOB.TMP");
  ASSERT_EQ(r.size(), layer.size() - 1);  // the pause dropped, nothing added
  EXPECT_EQ(+r[r.size() - 3].Op, kOpBlockEnd);
  EXPECT_EQ(+r[r.size() - 2].Op, kOpMove);
  EXPECT_EQ(+r[r.size() - 2].Z, 0.0f);
  EXPECT_EQ(+r.back().Op, kOpDraw);
  EXPECT_EQ(ElementRecRawZ(r[0]), 15);  // the block as it was written: 12 + 2 + 1
  EXPECT_EQ(+r[0].X, 0.0f);
  EXPECT_TRUE(std::none_of(r.begin(), r.end(), [](const TElementRec& e) { return e.Op == kOpPause; }));
}

// A block as a writer stopped short leaves it: its header as first written
// and `lines` hatch lines of its path, no end.
Records TornHatch(const TToolRec& tool, int lines) {
  TElementFileHeader h;
  BuildElementFileHeader(1, tool, h, KindBits(kKindHatching));
  Records r(h.Records, h.Records + kHeaderRecords);
  for (int i = 0; i < lines; ++i) {
    r.push_back(testing::Move(0, float(i)));
    r.push_back(testing::Draw(10, float(i)));
  }
  return r;
}

// A whole block of the path: header, path, end, its count patched.
Records WholeBlock(const TToolRec& tool, float kind, const Records& path) {
  TElementFileHeader h;
  BuildElementFileHeader(1, tool, h, KindBits(kind));
  Records r(h.Records, h.Records + kHeaderRecords);
  r.insert(r.end(), path.begin(), path.end());
  r.push_back(h.Records[12]);
  SetElementRecRawZ(r[0], int32_t(r.size()));
  return r;
}

TEST_F(MachiningFile, TornBlocksAreRefusedAndEveryOtherLayerGoesOut) {
  const testing::ScopedShippedTexts texts;
  TToolRec tool;
  GetToolRec(tool, 1);
  const Records path = {testing::Move(0, 0), testing::Draw3D(5, 0, 1), testing::Draw3D(5, 5, 1)};
  // A block whose path lost records behind its header's count, end kept.
  Records cut = WholeBlock(tool, kKindContour, path);
  cut.erase(cut.begin() + kHeaderRecords + 1, cut.begin() + kHeaderRecords + 3);
  struct Case {
    const char* what;
    Records layer;
    bool refused;
    bool copied;  // a toolpath layer: it goes out record for record
  };
  const Case cases[] = {
      {"a torn hatch", TornHatch(tool, 5), true, false},
      {"a torn hatch, a whole block behind it",
       testing::Joined({TornHatch(tool, 5), WholeBlock(tool, kKindContour, path)}), true, false},
      {"a whole block, a torn hatch behind it",
       testing::Joined({WholeBlock(tool, kKindContour, path), TornHatch(tool, 2)}), true, false},
      {"the layer's contours, a torn hatch behind them",
       testing::Joined({testing::Square(0, 0, 10, 10), TornHatch(tool, 5)}), true, false},
      {"a header cut short of its tool records", TornHatch(tool, 0), true, false},
      {"toolpath output without a header", path, false, false},
      {"an NC import's blocks",
       testing::Joined({WholeBlock(tool, kKindImported, path), WholeBlock(tool, kKindImported, path)}),
       false, true},
      {"a stored drawing", testing::Square(0, 0, 10, 10), false, false},
      {"a block cut with its tool records kept", cut, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutLayer(1, c.layer);
    testing::PutRecords("JOB.TMP", testing::Square(50, 50, 60, 60));  // an earlier job
    PendingErrorCode = 0;
    const uint32_t boxes = testing::CountMessageBoxes([&] { Build({0, 1}); });
    const Records job = testing::GetRecords("JOB.TMP");
    if (c.refused) {
      EXPECT_EQ(PendingErrorCode, kMachiningFileTorn);
      EXPECT_EQ(boxes, 1u);
      const std::string& text = LastMessageBox().text;
      EXPECT_EQ(text.substr(0, text.find('\r')), "A toolpath block has no end in layer 1");
      EXPECT_TRUE(job.empty()) << job.size() << " records written";
      continue;
    }
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_EQ(boxes, 0u);
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(+job.back().Op, kOpBlockEnd);
    if (c.copied) {
      ASSERT_EQ(job.size(), c.layer.size());
      for (size_t i = 0; i < job.size(); ++i) EXPECT_EQ(+job[i].Op, +c.layer[i].Op) << i;
    }
  }
}

// The mark names the layer, not its place in the list: the graphic outputs
// take layer names, pens and parameter sets from it.
TEST_F(MachiningFile, LayerMarksCarryTheLayerNumber) {
  PutLayer(3, testing::Square(0, 0, 1, 1));
  PutLayer(1, testing::Square(2, 2, 3, 3));
  Build({3, 0, 1}, false, true);
  const Records r = testing::GetRecords("JOB.TMP");
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(+r[0].Op, kOpLayer);
  EXPECT_EQ(+r[0].X, 3.0f);
  EXPECT_EQ(+r[6].Op, kOpLayer);
  EXPECT_EQ(+r[6].X, 1.0f);  // layer 0 is empty and has no mark
  EXPECT_EQ(+r[7].X, 2.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
