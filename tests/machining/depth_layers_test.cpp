#include "machining/depth_layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drawing/selection.h"
#include "foundation/settings_file.h"
#include "machining/cam_edit_database.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::MakeTool;
using testing::Move;
using testing::PutRecords;
using testing::Records;

// The depths of the op-12 records at a point, in file order.
std::vector<float> DepthsAt(const Records& r, float x, float y) {
  std::vector<float> z;
  for (const TElementRec& e : r)
    if (e.Op == kOpDraw3D && e.X == x && e.Y == y) z.push_back(float(e.Z));
  return z;
}

class DepthLayersTest : public testing::MachiningDialogFolder {
 protected:
  void SetUp() override {
    MachiningDialogFolder::SetUp();
    tool_ = MakeTool({.name = "V30", .station = 1, .tip = 0.1f, .flank = 30, .depth = 5});
  }
  // One toolpath block of a square milled 5 deep into `name`.
  void PutBlock(const std::string& name, float depth = 5) {
    PutRecords(name, {});
    int32_t start = 0;
    testing::AppendToolBlock(name, tool_, 3,
                             {Move(0, 0), Draw3D(10, 0, depth), Draw3D(10, 10, depth),
                              Draw3D(0, 10, depth), Draw3D(0, 0, depth)},
                             TBoxRec{}, start);
  }
  void Settings(float layerDepth, int16_t division, float angle, uint8_t orientation,
                float mirror = 0) {
    std::memset(settings_, 0, sizeof settings_);
    TDepthLayerValues v;
    v.LayerDepth = layerDepth;
    v.Division = division;
    v.PlungeAngle = angle;
    v.Orientation = orientation;
    v.MirrorDepth = mirror;
    SetDepthLayerValues(settings_, v);
  }
  Records Apply(const std::string& source, bool expectAbort = false) {
    TToolRec tool = tool_;
    bool abort = !expectAbort;
    ApplyDepthLayers(source, tool, settings_, abort);
    EXPECT_EQ(abort, expectAbort);
    return GetRecords(kDepthLayersResultFile);
  }
  TToolRec tool_{};
  TDepthLayerSettings settings_{};
};

TEST_F(DepthLayersTest, SettingsFieldsSitAtTheirOffsets) {
  Settings(2, 2, 30, 'J', 0.5f);
  float f = 0;
  std::memcpy(&f, settings_ + 61, 4);
  EXPECT_EQ(f, 2.0f);
  std::memcpy(&f, settings_ + 57, 4);
  EXPECT_EQ(f, 0.5f);
  std::memcpy(&f, settings_ + 67, 4);
  EXPECT_EQ(f, 30.0f);
  EXPECT_EQ(settings_[65], 2);
  EXPECT_EQ(settings_[93], 'J');
}

TEST_F(DepthLayersTest, BlockIsLayeredMarkedLinkedAndRecorded) {
  PutBlock("SRC.TMP");
  const Records source = GetRecords("SRC.TMP");
  Settings(2, 1, 90, 'N');
  const Records r = Apply("SRC.TMP");
  // Three equal layers of 5/3 mm.
  const std::vector<float> z = DepthsAt(r, 10, 0);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_NEAR(z[0], 5.0f / 3, 1e-4);
  EXPECT_NEAR(z[1], 10.0f / 3, 1e-4);
  EXPECT_NEAR(z[2], 5, 1e-4);
  // The header: marker, link to the entry, and a count and end that fit.
  ASSERT_EQ(+r[5].Op, 151);
  ASSERT_EQ(+r[9].Op, 155);
  EXPECT_FLOAT_EQ(r[9].Y, 1.0f);
  EXPECT_EQ(HeaderRecordCount(r[0]), int32_t(r.size()));
  EXPECT_EQ(+r.back().Op, +kOpBlockEnd);
  const int32_t position = int32_t(r[5].Y) - kEditLinkOffset;
  ASSERT_GE(position, 0);
  int32_t kind = 0, length = 0;
  std::string copy;
  TDepthLayerEditRec saved{};
  ReadEditEntry(position, kind, copy, length, reinterpret_cast<uint8_t*>(&saved), sizeof saved,
                40);
  EXPECT_EQ(kind, kEditKindDepthLayers);
  EXPECT_EQ(length, 23);
  EXPECT_EQ(int32_t(saved.LayerCount), 3);
  EXPECT_FLOAT_EQ(saved.MillingDepth, 5);
  EXPECT_FLOAT_EQ(saved.LayerDepth, 2);
  // The source copy holds the block as it was.
  const Records kept = GetRecords(copy);
  ASSERT_EQ(kept.size(), source.size());
  EXPECT_EQ(std::memcmp(kept.data(), source.data(), source.size() * sizeof(TElementRec)), 0);
}

TEST_F(DepthLayersTest, DivisionTwoCutsFullLayersAndTheRest) {
  PutBlock("SRC.TMP");
  Settings(2, 2, 90, 'N');
  const std::vector<float> z = DepthsAt(Apply("SRC.TMP"), 10, 0);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_NEAR(z[0], 2, 1e-4);
  EXPECT_NEAR(z[1], 4, 1e-4);
  EXPECT_NEAR(z[2], 5, 1e-4);
}

TEST_F(DepthLayersTest, GroupWithoutDepthJoinsTheNextGroup) {
  // Path by path: a flat contour (op 10 with no plunge depth) then one 2 deep.
  tool_.PlungeDepth = 0;
  PutRecords("SRC.TMP", {Move(0, 0), Draw(5, 0), Move(0, 5), Draw3D(5, 5, 2)});
  Settings(1, 1, 90, 'J');
  const Records r = Apply("SRC.TMP");
  // The flat contour is cut with the next one, in its two layers.
  EXPECT_EQ(DepthsAt(r, 5, 0), (std::vector<float>{1, 2}));
  EXPECT_EQ(DepthsAt(r, 5, 5), (std::vector<float>{1, 2}));
}

TEST_F(DepthLayersTest, LastGroupWithoutDepthKeepsItsContours) {
  tool_.PlungeDepth = 0;
  const Records flat = {Move(0, 0), Draw(5, 0)};
  PutRecords("SRC.TMP", flat);
  Settings(1, 1, 90, 'J');
  const Records r = Apply("SRC.TMP");
  ASSERT_EQ(r.size(), flat.size());
  EXPECT_EQ(std::memcmp(r.data(), flat.data(), sizeof(TElementRec) * flat.size()), 0);
}

TEST_F(DepthLayersTest, SmallPlungeAngleSpiralsDownPathByPath) {
  tool_.PlungeDepth = 2;
  PutRecords("SRC.TMP", testing::Square(0, 0, 10, 10));
  Settings(1, 1, 3, 'N');
  const Records r = Apply("SRC.TMP");
  // Two loops descending, then one at the full depth: (10, 0) is passed at a
  // quarter of each loop's descent.
  const std::vector<float> z = DepthsAt(r, 10, 0);
  ASSERT_EQ(z.size(), 3u) << r.size();
  EXPECT_NEAR(z[0], 0.25f, 1e-4);
  EXPECT_NEAR(z[1], 1.25f, 1e-4);
  EXPECT_NEAR(z[2], 2, 1e-4);
  // An open contour cannot be spiralled: warned, aborted, no entry.
  PutRecords("OPEN.TMP", {Move(0, 0), Draw3D(10, 0, 2), Draw3D(10, 10, 2)});
  PutRecords(kEditDatabaseName, {});
  EXPECT_EQ(testing::CountMessageBoxes([&] { Apply("OPEN.TMP", true); }), 1u);
  EXPECT_EQ(GetRecords(kEditDatabaseName).size(), 0u);
}

TEST_F(DepthLayersTest, MirrorDepthLowersEveryLayer) {
  PutBlock("SRC.TMP", 2);
  Settings(1, 1, 90, 'N', 0.5f);
  EXPECT_EQ(DepthsAt(Apply("SRC.TMP"), 10, 0), (std::vector<float>{1.5f, 2.5f}));
}

TEST_F(DepthLayersTest, CommandFromTheJobListLayersTheSelectionFile) {
  PutBlock(kSelectionFileName);
  FeedKeys({"F1"});
  ASSERT_TRUE(DepthLayerCommand(true));
  const Records r = GetRecords(kSelectionFileName);
  // With tool headers the layer depth starts as the deepest depth: one layer.
  EXPECT_EQ(DepthsAt(r, 10, 0), (std::vector<float>{5}));
  EXPECT_FLOAT_EQ(r[9].Y, 1.0f);
  EXPECT_GE(float(r[5].Y), float(kEditLinkOffset));
  // Once layered, the command asks first; No leaves the file alone.
  FeedKeys({"Esc"});
  EXPECT_FALSE(DepthLayerCommand(true));
  EXPECT_EQ(GetRecords(kSelectionFileName).size(), r.size());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
