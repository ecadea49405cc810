// The machining output: the layer-order string, the copies, the way the
// machining file goes on, and a job from the drawing to an NC program.
#include "exchange/output/machining_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "exchange/exchange_settings.h"
#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "ncout/nc_settings.h"
#include "platform/clock.h"
#include "support/build_paths.h"
#include "support/element_file_io.h"
#include "support/font_fixture.h"
#include "support/rs274_check.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;
namespace fs = std::filesystem;

std::vector<int> OrderOf(const std::string& text, int16_t highest) {
  TLayerOrderList order;
  const int n = ParseLayerOrder(text, highest, order);
  std::vector<int> layers(order, order + n);
  EXPECT_EQ(n == int(kLayerOrderSize) ? kLayerOrderEnd : order[n], kLayerOrderEnd);
  return layers;
}

TEST(LayerOrderString, ReadsRangesSinglesAndSkipsWhatIsOutOfReach) {
  const std::vector<std::tuple<std::string, int16_t, std::vector<int>>> cases = {
      {"1-3,7", 5, {1, 2, 3}},      // 7 above the highest layer
      {"3-1", 5, {1}},              // start not below end: the end alone
      {"123", 20, {12}},            // a third digit is dropped
      {"60", 50, {}},               // above 50
      {"2,2", 5, {2, 2}},           // twice
      {"0-50", 3, {0, 1, 2, 3}},    // a range stops at the highest layer
      {"5;1 x4", 10, {5, 1, 4}},    // any other character separates
      {"", 10, {}},
  };
  for (const auto& [text, highest, expected] : cases)
    EXPECT_EQ(OrderOf(text, highest), expected) << '"' << text << '"';
}

class MachiningOutput : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    platform::SetClock(&clock_);
    WorkArea = TBoxRec{{kOpBoxMin, 0, 0}, {kOpBoxMax, 100, 100}};
    HighestLayer = 5;
    // Every layer has a tool on a changer station, so that no question stops the build.
    const TToolRec tool = testing::MakeTool({"cutter", 1, 1.0f, 0, 0, 3.0f, 0.5f});
    for (int n = 0; n <= HighestLayer; ++n) {
      PutLayer(int16_t(n), {});
      SetToolRec(tool, int16_t(n));
    }
    TOutputRoutines& r = OutputRoutines();
    r.RunOutputLayerPanel = [this](uint8_t kind, TOutputLayers& sel, bool list, std::string&) {
      calls.push_back("panel " + std::to_string(kind) + (list ? " list" : ""));
      sel = panelSelection;
      return panelAnswer;
    };
    r.AskCopyCount = [this] { return copies; };
    r.EnterOutputView = [this] { calls.push_back("enter"); };
    r.LeaveOutputView = [this] { calls.push_back("leave"); };
    r.ExportMenu = [this](const std::string& name) {
      calls.push_back("export menu " + name);
      handed = testing::GetRecords(name);
    };
    r.PrintDrawing = [this] { calls.push_back("print"); };
    r.ReportNothingToOutput = [this] { calls.push_back("nothing"); };
    r.Delay = [](uint32_t) {};
    SetOutputTarget(1);
    WriteLayerOrderString("");
  }
  void TearDown() override {
    ResetOutputRoutines();
    platform::SetClock(nullptr);
    FreeFontData();
    ToolTableFolder::TearDown();
  }
  void PutLayer(int16_t n, const Records& r) {
    std::string name;
    LayerFileName(n, name);
    testing::PutRecords(name, r);
  }

  platform::ManualClock clock_;
  std::vector<std::string> calls;
  TOutputLayers panelSelection{};
  bool panelAnswer = true;
  int16_t copies = 0;
  Records handed;
};

TEST_F(MachiningOutput, CopiesAreEachEnclosedInPauseRecordsAndTheFileIsEmptyAfterwards) {
  copies = 3;
  int builds = 0;
  OutputRoutines().BuildMachiningFile = [&](const std::string&, const std::string& job,
                                            const uint8_t(&)[kLayerOrderSize], bool perLayer,
                                            bool) {
    EXPECT_TRUE(perLayer);
    ++builds;
    testing::PutRecords(job, {testing::Move(1, float(builds)), testing::Draw(5, float(builds))});
    PendingErrorCode = 0;
  };
  OutputMachiningCopies();
  EXPECT_EQ(builds, 3);
  ASSERT_EQ(handed.size(), 12u);
  for (int copy = 0; copy < 3; ++copy) {
    const TElementRec* c = &handed[size_t(copy) * 4];
    EXPECT_EQ(+c[0].Op, kOpLayer);
    EXPECT_EQ(+c[0].X, 0.0f);
    EXPECT_EQ(+c[0].Y, 1.0f);
    EXPECT_EQ(+c[1].Y, float(copy + 1)) << "the builds in their order";
    EXPECT_EQ(+c[3].Op, kOpLayer);
    EXPECT_EQ(+c[3].Y, 2.0f);
    EXPECT_EQ(+c[3].Z, 0.0f);
  }
  EXPECT_EQ(GetFileSize("VekAR1.TMP"), 0);
  EXPECT_EQ(calls.back(), "leave");

  // A count below 2 builds nothing but still restores the screen.
  calls.clear();
  copies = 0;
  OutputMachiningCopies();
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel 7 list", "leave"}));
}

// The panel's selection decides which layers are machined: a layer clicked
// off is never cut, whatever layers above it stay on; only kind 7 with an
// order string takes the string instead.
TEST_F(MachiningOutput, OnlyTheSelectedLayersAreMachinedUnlessKindSevenHasAnOrderString) {
  auto selection = [](std::initializer_list<int> layers) {
    TOutputLayers s{};
    for (int l : layers) s[size_t(l)] = 1;
    return s;
  };
  TOutputLayers all{};
  all.fill(1);
  std::vector<int> everyLayer(kOutputLayerCount);
  for (size_t i = 0; i < everyLayer.size(); ++i) everyLayer[i] = int(i);
  TOutputLayers allBut1And7 = all;
  allBut1And7[1] = allBut1And7[7] = 0;
  std::vector<int> everyLayerBut1And7;
  for (int l : everyLayer)
    if (l != 1 && l != 7) everyLayerBut1And7.push_back(l);
  struct Case {
    const char* what;
    uint8_t kind;
    const char* orderString;
    TOutputLayers chosen;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"gaps, kind 7", 7, "", selection({0, 2, 3, 8}), {0, 2, 3, 8}},
      {"gaps, kind 8", 8, "", selection({0, 2, 3, 8}), {0, 2, 3, 8}},
      {"layers 1 and 7 off", 7, "", allBut1And7, everyLayerBut1And7},
      {"only the top layer", 7, "", selection({50}), {50}},
      {"none", 7, "", TOutputLayers{}, {}},
      {"none, kind 8", 8, "", TOutputLayers{}, {}},
      {"all", 7, "", all, everyLayer},
      {"all, kind 8", 8, "", all, everyLayer},
      {"order string, kind 7", 7, "4,1-2", selection({0, 3}), {4, 1, 2}},
      {"order string, kind 8", 8, "4,1-2", selection({0, 3}), {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLayerOrderString(c.orderString);
    calls.clear();
    panelSelection = c.chosen;
    TOutputLayers chosen{};
    TLayerOrderList order;
    ASSERT_TRUE(ChooseOutputLayers(c.kind, false, chosen, order));
    EXPECT_EQ(chosen, c.chosen) << "the panel's answer";
    const auto end = std::find(order, order + kLayerOrderSize, kLayerOrderEnd);
    EXPECT_EQ(std::vector<int>(order, end), c.expected);
    EXPECT_TRUE(std::all_of(end, order + kLayerOrderSize,
                            [](uint8_t b) { return b == kLayerOrderEnd; }));
    // The direct output takes the stored selection the same way, without the panel.
    TOutputLayers stored = c.chosen;
    ASSERT_TRUE(ChooseOutputLayers(c.kind, true, stored, order));
    EXPECT_EQ(std::vector<int>(order, std::find(order, order + kLayerOrderSize, kLayerOrderEnd)),
              c.expected);
    EXPECT_EQ(calls.size(), 1u) << "one panel, for the first choice only";
  }
}

TEST_F(MachiningOutput, FinishedPathsGoToTheExportMenuInAscendingOrderAndAreGoneAfterwards) {
  PutLayer(1, testing::Square(0, 0, 10, 10));
  PutLayer(3, testing::Square(20, 20, 30, 30));
  // Kind 8 never uses the order string.
  WriteLayerOrderString("3,1");
  panelSelection[1] = panelSelection[3] = 1;
  OutputMachiningJob(8);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel 8", "enter", "export menu VekAR1.TMP", "leave"}));
  std::vector<float> moveXs;
  for (const TElementRec& r : handed)
    if (r.Op == kOpMove) moveXs.push_back(+r.X);
  EXPECT_EQ(moveXs, (std::vector<float>{0, 20}));
  EXPECT_EQ(GetFileSize("VekAR1.TMP"), 0);
  EXPECT_EQ(ReadOutputLayers()[3], 1) << "the accepted selection is kept";

  // A refused panel builds and writes nothing.
  calls.clear();
  panelAnswer = false;
  panelSelection[3] = 0;
  OutputMachiningJob(8);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel 8"}));
  EXPECT_EQ(ReadOutputLayers()[3], 1);
}

TEST_F(MachiningOutput, TheOutputTargetDecidesWhereTheFileGoesAndAnEmptyJobIsReported) {
  panelSelection[1] = 1;  // layer 1 is empty
  OutputMachiningJob(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel 7 list", "enter", "nothing", "leave"}));

  PutLayer(1, testing::Square(0, 0, 10, 10));
  std::vector<std::string> dispatched;
  OutputRoutines().DispatchImportExport = [&](const std::string& name, bool direct) {
    dispatched.push_back(std::to_string(CommandCode) + " " + name + (direct ? " direct" : ""));
    return true;
  };
  calls.clear();
  SetOutputTarget(2);
  OutputMachiningJob(8);
  EXPECT_EQ(dispatched, (std::vector<std::string>{"3113 VekAR1.TMP"}));
  SetOutputTarget(1);
  OutputMachiningJob(136);
  EXPECT_EQ(calls.at(calls.size() - 2), "print");

  // The direct output does nothing with target 0, else the export used last.
  dispatched.clear();
  SetOutputTarget(0);
  OutputMachiningDirect();
  EXPECT_TRUE(dispatched.empty());
  SetOutputTarget(1);
  TOutputLayers all{};
  all.fill(1);
  WriteOutputLayers(all);
  WriteRecentFormats({{0, 0, 0}, {3104, 3107, 3193}});
  OutputMachiningDirect();
  EXPECT_EQ(dispatched, (std::vector<std::string>{"3104 VekAR1.TMP direct"}));
}

// A rectangle and a text line on layer 1, its tool in the tool table, the
// output in the export used last (the automatic DIN/ISO export in dialect
// 0): the NC program holds the tool call, the rectangle cut on its outline
// at the tool's depth with the tool's feeds, the letters' strokes and the
// end, and a standard interpreter takes it.
TEST_F(MachiningOutput, TheJobBecomesAnNcProgramInDialectZero) {
  // Wide enough for the text line where the sign puts it.
  WorkArea = TBoxRec{{kOpBoxMin, -1000, -1000}, {kOpBoxMax, 1000, 1000}};
  const TTextLineRec line = testing::NewSignWithShippedFont("AB", 1);
  StoreTextLine(1, line, TTextFrameRec{});
  PutLayer(1, testing::Square(40, 40, 60, 50));
  // A cylinder of radius 1 cutting 0.5 deep; the feeds in m/min, as the
  // tool table holds them: 1.5 m/min along, 0.3 m/min down.
  TToolRec tool = testing::MakeTool({"cutter", 1, 1.0f, 0, 0, 3.0f, 0.5f});
  tool.FeedXY = 1.5f;
  tool.PlungeFeed = 0.3f;
  tool.SpindleSpeed = 18000;
  SetToolRec(tool, 1);
  TOutputLayers all{};
  all.fill(1);
  WriteOutputLayers(all);
  TExternalSetupRec nc;
  ReadNcSetup(nc);
  nc.CurrentDialect = 0;
  StoreShortString(nc.AutoExportDataFile, Path("JOB.NC"));
  WriteNcSetup(nc);
  WriteRecentFormats({{0, 0, 0}, {3112, 3107, 3193}});
  OutputMachiningDirect();
  std::ifstream in(Path("JOB.NC"), std::ios::binary);
  const std::string program{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(testing::CheckRs274(program), std::vector<std::string>{}) << program;
  std::vector<std::string> lines;
  {
    std::istringstream text(program);
    for (std::string l; std::getline(text, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  // The tool call, maybe behind a block number, and the spindle speed.
  EXPECT_TRUE(program.find("\nT1\r\n") != std::string::npos ||
              program.find(" T1\r\n") != std::string::npos)
      << program;
  EXPECT_NE(program.find("S18000 M3"), std::string::npos) << program;

  // The rectangle: a rapid to its corner, the plunge to the tool's depth
  // with the plunge feed, then its four sides on the outline itself (a
  // centre-line cut, no offset to either side) with the XY feed.
  const auto start = std::find(lines.begin(), lines.end(), "G0 X40 Y40");
  ASSERT_NE(start, lines.end()) << program;
  ASSERT_GE(lines.end() - start, 6);
  EXPECT_EQ(start[1].rfind("G1 Z-0.5 F300", 0), 0u) << start[1];
  const std::vector<std::string> sides(start + 2, start + 6);
  const std::vector<std::string> ccw = {"G1 X60 F1500", "G1 Y50", "G1 X40", "G1 Y40"};
  const std::vector<std::string> cw = {"G1 Y50 F1500", "G1 X60", "G1 Y40", "G1 X40"};
  EXPECT_TRUE(sides == ccw || sides == cw) << program;

  // Every cut of the job at that depth; every feed one of the tool's two;
  // every rapid Z above the work piece.
  size_t rapids = 0;
  for (const std::string& line : lines) {
    // Comments (the tool's description) hold no words.
    std::string l;
    for (int depth = 0; char ch : line) {
      if (ch == '(') ++depth;
      else if (ch == ')') --depth;
      else if (depth == 0) l += ch;
    }
    std::istringstream words(l);
    std::string motion;
    words >> motion;
    if (motion == "G0" && l.find(" X") != std::string::npos) ++rapids;
    for (std::string w; words >> w;) {
      const double v = std::strtod(w.c_str() + 1, nullptr);
      if (w[0] == 'F') {
        EXPECT_TRUE(v == 300 || v == 1500) << l;
      } else if (w[0] == 'Z' && motion == "G1") {
        EXPECT_EQ(v, -0.5) << l;
      } else if (w[0] == 'Z' && motion == "G0") {
        EXPECT_GT(v, 0) << l;
      }
    }
  }
  // The rectangle and at least the strokes of two letters.
  EXPECT_GE(rapids, 3u) << program;
  const size_t end = program.rfind("\r\nM30\r\n");
  ASSERT_NE(end, std::string::npos) << program;
  EXPECT_GT(end, program.rfind("\nG1 ")) << "the program ends after the last cut";
  EXPECT_EQ(GetFileSize("VekAR1.TMP"), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
