// The graphic output as a user reaches it, run by the real program with a
// script: a square on each of layers 0, 1 and 2; Output, Graphic output;
// layer 1 clicked off in the panel (or left on); Export, All form, DXF (the
// name OUT, decimals and form as they stand), then HP-GL 2D/3D, HP-GL plot
// file (the name OUT). Each layer goes out under its own number, layer name
// in the DXF and pen in the plot file, whichever layers are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/element_file_io.h"
#include "support/plot_fixture.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

struct TGraphicFiles {
  std::vector<std::string> dxf, plot;  // their CR LF lines
};

TGraphicFiles RunGraphicOutput(const char* tag, bool layerOneOff) {
  const testing::ScriptedRun run(tag);
  testing::PutRecords((run.home / "Layer0.TMP").string(), testing::Square(10, 10, 20, 20));
  testing::PutRecords((run.home / "Layer1.TMP").string(), testing::Square(30, 10, 40, 20));
  testing::PutRecords((run.home / "Layer2.TMP").string(), testing::Square(50, 10, 60, 20));
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Output menu, "Graphic output": the panel "Export as graphic"; the row
      // "1 V-Cutter 60" clicked.
      Click("310 10", 5) + Click("360 130", 60) + (layerOneOff ? Click("300 77", 10) : "") +
      // Export, All form, "DXF *.DXF": the name, then OK in "DXF export".
      Click("590 25", 40) + Click("720 167", 40) + Click("690 269", 40) + "text \"OUT\"\n" +
      Idle(20) + "key Enter\n" + Idle(60) + Click("458 270", 60) +
      // "HP-GL 2D/3D", "HP-GL plot file": the name.
      Click("600 185", 60) + Click("720 584", 60) + "text \"OUT\"\n" + Idle(20) +
      "key Enter\n" + Idle(60) + "close\n";
  EXPECT_EQ(run.Run(script), 0);
  return {testing::CrLfLines(testing::ReadWholeFile(run.home / "OUT.DXF")),
          testing::CrLfLines(testing::ReadWholeFile(run.home / "OUT.PLT"))};
}

// The DXF as its entities, each its group lines from a code 0 on.
std::vector<std::vector<std::string>> Entities(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> entities;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] == "  0" || entities.empty()) entities.emplace_back();
    entities.back().push_back(lines[i]);
    entities.back().push_back(lines[i + 1]);
  }
  return entities;
}

// The layer (group code 8) of every entity that has one, in order.
std::vector<std::string> EntityLayers(const std::vector<std::string>& dxf) {
  std::vector<std::string> layers;
  for (const auto& e : Entities(dxf))
    for (size_t i = 0; i + 1 < e.size(); i += 2)
      if (e[i] == "  8") layers.push_back(e[i + 1]);
  return layers;
}

// The DXF without the entities of one layer.
std::vector<std::string> WithoutLayer(const std::vector<std::string>& dxf,
                                      const std::string& layer) {
  std::vector<std::string> kept;
  for (const auto& e : Entities(dxf)) {
    bool on = false;
    for (size_t i = 0; i + 1 < e.size(); i += 2) on = on || (e[i] == "  8" && e[i + 1] == layer);
    if (!on) kept.insert(kept.end(), e.begin(), e.end());
  }
  return kept;
}

std::vector<std::string> Pens(const std::vector<std::string>& plot) {
  std::vector<std::string> pens;
  for (const std::string& l : plot)
    if (l.rfind("SP", 0) == 0) pens.push_back(l);
  return pens;
}

// The plot without what one pen draws: its selection up to the next one.
std::vector<std::string> WithoutPen(const std::vector<std::string>& plot, const std::string& pen) {
  std::vector<std::string> kept;
  bool dropping = false;
  for (const std::string& l : plot) {
    if (l.rfind("SP", 0) == 0) dropping = l == pen;
    if (!dropping) kept.push_back(l);
  }
  return kept;
}

std::vector<std::string> Repeated(std::initializer_list<std::pair<const char*, int>> runs) {
  std::vector<std::string> v;
  for (const auto& [text, n] : runs) v.insert(v.end(), size_t(n), text);
  return v;
}

TEST(GraphicOutputRun, ALayerSwitchedOffLeavesTheOthersTheirNumbers) {
  const TGraphicFiles off = RunGraphicOutput("graphic-off", true);
  // Four lines on DXF layer "0" and four on layer "2"; pen 1 for layer 0,
  // pen 3 for layer 2 (its square from X 50 mm: 2000 steps of 0.025 mm).
  EXPECT_EQ(EntityLayers(off.dxf), Repeated({{"0", 4}, {"2", 4}}));
  EXPECT_EQ(Pens(off.plot), (std::vector<std::string>{"SP1;", "SP3;", "SP0;"}));
  const auto pen3 = std::find(off.plot.begin(), off.plot.end(), "SP3;");
  ASSERT_LT(pen3 + 1, off.plot.end());
  EXPECT_EQ(pen3[1], "PU2000 400;");

  const TGraphicFiles on = RunGraphicOutput("graphic-on", false);
  EXPECT_EQ(EntityLayers(on.dxf), Repeated({{"0", 4}, {"1", 4}, {"2", 4}}));
  EXPECT_EQ(Pens(on.plot), (std::vector<std::string>{"SP1;", "SP2;", "SP3;", "SP0;"}));
  // Switched off, layer 1 is left out and nothing else changes.
  EXPECT_EQ(WithoutLayer(on.dxf, "1"), off.dxf);
  EXPECT_EQ(WithoutPen(on.plot, "SP2;"), off.plot);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
