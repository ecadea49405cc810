// Layered relief milling: the layers a depth box gives, the ramp length and
// the status line, the clamp of contours into a box, where a slice's
// contour lies, the empty slice that is skipped, the Escape that ends the
// loop, and the user's scan left alone.
#include "relief/milling/relief_layer_milling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "relief/model/relief_fixture.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

TElementRec At(float x, float y, float z) { return TElementRec{10, x, y, z}; }

TEST(MillingLayers, StepsLevelsSlicesAndTheLastLayer) {
  // Z1 -1, Z2 5, 4 layers: step 1.5; the allowance 0.8 moves each slice on
  // but never beyond Z2.
  const TElementRec box[2] = {At(0, 0, -1), At(10, 10, 5)};
  const std::vector<TMillingLayer> layers = MillingLayers(box, 4, 0.8f);
  ASSERT_EQ(layers.size(), 4u);
  const float tops[4] = {-1, 0.5f, 2.0f, 3.5f};
  const float levels[4] = {0.5f, 2.0f, 3.5f, 5.0f};
  const float slices[4] = {1.3f, 2.8f, 4.3f, 5.0f};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(layers[i].Top, tops[i], 1e-5) << i;
    EXPECT_NEAR(layers[i].Level, levels[i], 1e-5) << i;
    EXPECT_NEAR(layers[i].Slice, slices[i], 1e-5) << i;
  }
  // A first level above 0 is taken as 0: levels 1, 2, 3 and ramps from 0,
  // 1 and 2.
  const TElementRec shallow[2] = {At(0, 0, 0.5f), At(10, 10, 3)};
  const std::vector<TMillingLayer> three = MillingLayers(shallow, 3, 0.3f);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_NEAR(three[0].Top, 0.0f, 1e-6);
  EXPECT_NEAR(three[2].Top, 2.0f, 1e-5);
  EXPECT_NEAR(three[2].Level, 3.0f, 1e-5);
  EXPECT_NEAR(three[2].Slice, 3.0f, 1e-5);  // not 3.3
  // 1001 layers run as 1000; no depth at all gives no layer.
  const TElementRec deep[2] = {At(0, 0, 0), At(10, 10, 10)};
  EXPECT_EQ(MillingLayers(deep, 1001, 0).size(), 1000u);
  EXPECT_NEAR(MillingLayers(deep, 1500, 0)[0].Level, 0.01f, 1e-6);
  const TElementRec flat[2] = {At(0, 0, 2), At(10, 10, 0)};
  EXPECT_TRUE(MillingLayers(flat, 4, 0).empty());
}

TEST(MillingLayers, RampLengthPlungesForAnAngleOfZero) {
  EXPECT_NEAR(LayerRampLength(1.5f, 30.0f), 2.598f, 1e-3);  // 1.5 / tan 30
  EXPECT_EQ(LayerRampLength(1.5f, 0.0f), 0.0f);
}

class LayerMillingRunTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{29, "Abort?"}, {851, "Layer"}}, 1000));
    OpenTextFile();
    WriteDefaultSettings();
    ZWarning = 0;
    PendingErrorCode = 0;
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  // RELAR1.TMR: n x n cells of 0.5 mm, step 0.1, the cells inside
  // [from, to) in both directions at count 10, the rest 0.
  void WriteMillingRelief(int n, int from, int to) {
    std::vector<std::vector<int16_t>> rows(size_t(n), std::vector<int16_t>(size_t(n), 0));
    for (int r = from; r < to; ++r)
      for (int c = from; c < to; ++c) rows[size_t(r)][size_t(c)] = 10;
    header_ = Header16(uint16_t(n), uint16_t(n), 0, 10, 0.1f);
    header_.CellX = header_.CellY = 0.5f;
    WriteRelief("RELAR1.TMR", header_, rows);
    box_[0] = At(0, 0, 0);
    box_[1] = At(0.5f * float(n - 1), 0.5f * float(n - 1), 1);
    testing::PutRecords(Path("PATH.TMP"), {});
  }
  // The depths of the path's level cuts (an op-12 record after one at the
  // same depth; the ramps between change depth), in order, each once.
  std::vector<float> CutDepths() const {
    std::vector<float> depths;
    float previous = -1;
    bool cutting = false;
    for (const TElementRec& r : testing::GetRecords(Path("PATH.TMP"))) {
      const float z = r.Z;
      if (r.Op == 12 && cutting && std::fabs(previous - z) < 1e-4f &&
          (depths.empty() || std::fabs(depths.back() - z) > 1e-4f))
        depths.push_back(z);
      cutting = r.Op == 12;
      previous = z;
    }
    return depths;
  }
  TReliefHeader header_{};
  TElementRec box_[2]{};
};

TEST_F(LayerMillingRunTest, StatusLineOfALayer) {
  EXPECT_EQ(LayerStatusText(3, 4, 3.5f), "Layer           3/4    3.500mm");
}

TEST_F(LayerMillingRunTest, ClampHoldsPathRecordsInTheBoxBlockByBlock) {
  // More than one block of 5000 records: the last one is clamped too; the
  // header record (op 9) keeps its values.
  Records records(5003, TElementRec{10, 5, 5, 0});
  records[0] = {9, -50, 70, 3};
  records[1] = {11, -1, 12, 0};
  records[2] = {12, 4, -3, 2};
  records[5002] = {10, 20, 20, 1};
  testing::PutRecords(Path("C.TMP"), records);
  const TElementRec box[2] = {At(0, 0, 0), At(10, 10, 0)};
  ClampContoursToBox(Path("C.TMP"), box);
  const Records out = testing::GetRecords(Path("C.TMP"));
  ASSERT_EQ(out.size(), 5003u);
  const float x0 = out[0].X, y1 = out[1].Y, x1 = out[1].X, y2 = out[2].Y, x4 = out[5002].X,
              y4 = out[5002].Y, z2 = out[2].Z;
  EXPECT_EQ(x0, -50.0f);
  EXPECT_EQ(x1, 0.0f);
  EXPECT_EQ(y1, 10.0f);
  EXPECT_EQ(y2, 0.0f);
  EXPECT_EQ(z2, 2.0f);
  EXPECT_EQ(x4, 10.0f);
  EXPECT_EQ(y4, 10.0f);
}

TEST_F(LayerMillingRunTest, AOneCellPlateauIsOutlinedAroundItsCell) {
  // 9 x 9 cells of 0.5 mm, cell (4, 4) raised: its outline at depth 1 lies
  // around (2, 2), not two rows off.
  WriteMillingRelief(9, 4, 5);
  WriteFile("Scan0.TMP", std::string("\x55\xAA\x55\xAA", 4));
  std::vector<uint8_t> section8(kSectionSizes[8]);
  ReadSection(8, section8.data(), uint16_t(section8.size()));
  MillReliefInLayers(Path("PATH.TMP"), false, 'S', 0.5f, 0, 0, 1, box_, header_, 13);
  float minX = 99, maxX = -99, minY = 99, maxY = -99;
  int cuts = 0;
  for (const TElementRec& r : testing::GetRecords(Path("PATH.TMP"))) {
    if (r.Op != 12) continue;
    ++cuts;
    const float x = r.X, y = r.Y;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  ASSERT_GT(cuts, 3);
  EXPECT_NEAR((minX + maxX) / 2, 2.0f, 0.3f);
  EXPECT_NEAR((minY + maxY) / 2, 2.0f, 0.3f);
  EXPECT_LT(maxX - minX, 2.0f);
  EXPECT_EQ(CutDepths(), std::vector<float>{1.0f});
  // The user's scan and its geometry stay as they were.
  EXPECT_EQ(ReadFile("Scan0.TMP"), std::string("\x55\xAA\x55\xAA", 4));
  std::vector<uint8_t> after(section8.size());
  ReadSection(8, after.data(), uint16_t(after.size()));
  EXPECT_EQ(after, section8);
}

TEST_F(LayerMillingRunTest, EveryModeCutsEachLayerAtItsLevelOutsideThePlateau) {
  // 20 x 20 cells, the plateau X and Y 2.5 to 7: two layers at 0.5 and 1.0.
  for (char mode : {'S', 'N', 'J'}) {
    WriteMillingRelief(20, 5, 15);
    MillReliefInLayers(Path("PATH.TMP"), mode == 'N', mode, 0.5f, 0, 0, 2, box_, header_, 13);
    EXPECT_EQ(PendingErrorCode, 0) << mode;
    EXPECT_EQ(CutDepths(), (std::vector<float>{0.5f, 1.0f})) << mode;
    int inside = 0;
    for (const TElementRec& r : testing::GetRecords(Path("PATH.TMP"))) {
      const float x = r.X, y = r.Y;
      if (r.Op == 12 && x > 3.0f && x < 6.5f && y > 3.0f && y < 6.5f) ++inside;
    }
    EXPECT_EQ(inside, 0) << mode;
  }
}

TEST_F(LayerMillingRunTest, EmptySlicesAreSkippedWithoutAnError) {
  // A flat relief has nothing to slice at any level: no path, no error.
  WriteMillingRelief(12, 0, 0);
  MillReliefInLayers(Path("PATH.TMP"), false, 'J', 0.5f, 0, 0, 3, box_, header_, 13);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_TRUE(testing::GetRecords(Path("PATH.TMP")).empty());
}

// Presses Escape once the first layer stands in the path file and answers
// the abort question with yes.
class EscapeAfterFirstLayer : public testing::QuietBackend {
 public:
  explicit EscapeAfterFirstLayer(std::string path) : path_(std::move(path)) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t) override {
    const uint32_t shown = LastMessageBox().shownCount;
    if (shown != answered_) {
      answered_ = shown;
      queue.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t('J'), 1, 0});
    }
    if (sent_ || testing::GetRecords(path_).empty()) return;
    sent_ = true;
    for (const auto& m : testing::KeyStrokeOf("Esc")) queue.push_back(m);
  }

 private:
  std::string path_;
  bool sent_ = false;
  uint32_t answered_ = LastMessageBox().shownCount;
};

TEST_F(LayerMillingRunTest, AnEscapeConfirmedDuringLayerTwoKeepsLayerOne) {
  WriteMillingRelief(20, 5, 15);
  testing::UseInput(std::make_unique<EscapeAfterFirstLayer>(Path("PATH.TMP")));
  ClearKeyQueue();
  MillReliefInLayers(Path("PATH.TMP"), false, 'S', 0.5f, 0, 0, 2, box_, header_, 13);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(CutDepths(), std::vector<float>{0.5f});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
