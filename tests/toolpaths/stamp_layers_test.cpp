/*
 * Checks the per-layer files of stamp toolpaths, made in a temporary folder and read back record
 * by record. The fixture stores one known tool in slot 3, and the tests compare the header built
 * from it, the clean-up of lone cuts and the growth of a bounding box with values worked out by
 * hand.
 */
#include "toolpaths/stamp_layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "support/command_state.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class StampLayers : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    HighestLayer = 31;
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    TToolRec tool{};
    tool.TipRadius = 0.5f;
    tool.PlungeDepth = 2.0f;
    SetToolRec(tool, 3);
  }
  std::string Name(int16_t n) {
    std::string s;
    ToolpathLayerFileName(n, s);
    return s;
  }
  void PutLayer(int16_t n, const Records& path) {
    // The header is built once and kept: SetUpSingleToolLayer also empties the other layers, so a
    // second call would wipe those a test has already put down.
    if (header_.empty()) {
      SetUpSingleToolLayer(3);
      header_ = GetRecords(Name(0));
    }
    Records r = header_;
    r.insert(r.end(), path.begin(), path.end());
    PutRecords(Name(n), r);
  }
  Records header_;
  int16_t MarkCount() {
    int16_t n = 0;
    ReadSection(kCrossingMarksSection, &n, 2);
    return n;
  }
};

// Three records: the move, a 3D draw at the same X and Y down to Z 1, and the cut itself at that
// Z.
Records Cut(float x0, float y0, float x1, float y1) {
  return {Move(x0, y0), {kOpDraw3D, x0, y0, 1}, Draw(x1, y1, 1)};
}

TEST_F(StampLayers, SingleToolLayerHoldsTheToolsHeader) {
  PutRecords(Name(5), {Move(1, 1)});
  SetUpSingleToolLayer(3);
  const Records r = GetRecords(Name(0));
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(r[0].Op, kOpBoxMin);
  EXPECT_EQ(r[4].Op, 150);
  EXPECT_EQ(float(r[4].Y), 0.5f);
  EXPECT_EQ(float(r[9].X), 10.0f);  // machining kind of the stamp module
  EXPECT_EQ(float(r[10].Y), 2.0f);
  EXPECT_TRUE(GetRecords(Name(5)).empty());
}

TEST_F(StampLayers, IsolatedSingleCutsAreRemovedAndMarked) {
  // A cut touching nothing, and two identical cuts that cancel.
  Records path = Cut(0, 0, 5, 0);
  PutLayer(1, path);
  Records twins = Cut(0, 0, 5, 0);
  const Records again = Cut(0, 0, 5, 0);
  twins.insert(twins.end(), again.begin(), again.end());
  PutLayer(2, twins);
  // A cut that ends where a longer path starts is kept.
  Records linked = Cut(0, 0, 5, 0);
  for (const TElementRec& e : {Move(5, 0), Draw(8, 0, 1), Draw(8, 3, 1)}) linked.push_back(e);
  PutLayer(3, linked);
  RemoveSingleCuts();
  // Layer 1 held 12 header records and 3 of the cut, so only the header is left; the other two
  // keep their 12 + 6.
  EXPECT_EQ(GetRecords(Name(1)).size(), 12u);
  EXPECT_EQ(GetRecords(Name(2)).size(), 18u);
  EXPECT_EQ(GetRecords(Name(3)).size(), 18u);
  EXPECT_EQ(MarkCount(), 1);
}

TEST_F(StampLayers, BoxGrowsAndCoversTheWorkArea) {
  WorkArea = TBoxRec{{kOpBoxMin, 0, 0}, {kOpBoxMax, 100, 50}};
  TBoxRec out;
  // Each side moves out by 1, then the wider of box and work area wins: 10 - 1 = 9 gives way to 0,
  // while 120 + 1 = 121 stays beyond 100.
  GrowBoxToWorkArea(TBoxRec{{kOpBoxMin, 10, -5}, {kOpBoxMax, 120, 20}}, out, 1.0f);
  EXPECT_EQ(float(out.Min.X), 0.0f);
  EXPECT_EQ(float(out.Min.Y), -6.0f);
  EXPECT_EQ(float(out.Max.X), 121.0f);
  EXPECT_EQ(float(out.Max.Y), 50.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
