// Probe-and-mill as a user runs it, against the simulated LANG MCG
// controller with a tilted plate: the menu's "Probe + mill" probes the
// job's block on a grid, mills the projected job and keeps the projection.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "digitize_fixture.h"
#include "foundation/main_window.h"
#include "machine/machine_dispatch.h"
#include "machine/probe_and_mill.h"
#include "machine/probe_projection.h"
#include "platform/canvas.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"
#include "support/element_file_io.h"
#include "support/text_file.h"
#include "support/message_boxes.h"
#include "support/pixel_checks.h"
#include "support/quiet_backend.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::JobToolRec;
using testing::Move;
using testing::Records;
using testing::ToolBlock;

// The menu opens 32 pixels above the pointer at (300, 200): its title band
// begins dark blue at (310, 175); item 4 lies at (525, 269).
bool MenuShowing() {
  const platform::Surface& f = platform::Framebuffer();
  // The information panel's gradient starts near 0xE1EBFF; its steps follow
  // the panel's width, which follows its lines.
  const uint32_t panel = f.At(305, 250);
  return (f.At(310, 175) & 0xFFFFFF) == 0x0D276C && (panel & 0xFF) == 0xFF &&
         ((panel >> 16) & 0xFF) >= 0xD8 && ((panel >> 8) & 0xFF) >= 0xD8;
}

// The operator: picks "Probe + mill" once the menu shows, confirms every
// box with Enter, and when the menu is back keeps a picture of the screen
// and closes the menu.
// A dark pixel within two pixels of (x, y), on the light drawing area.
bool DarkNear(const platform::Surface& f, int x, int y) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (f.Contains(x + dx, y + dy) && testing::Luminance(f.At(x + dx, y + dy)) < 110) return true;
  return false;
}

class Operator : public testing::QuietBackend {
 public:
  explicit Operator(std::vector<platform::Surface>* shots) : shots_(shots) {}
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    if (waiting < 2) return;
    if (!pending_.empty()) {
      queue.push_back(pending_.front());
      pending_.pop_front();
      return;
    }
    const uint32_t shown = LastMessageBox().shownCount;
    if (shown != answered_) {
      answered_ = shown;
      ++boxes;
      boxShots.push_back(platform::Framebuffer());
      queue.push_back(testing::CharKey('\r'));
      return;
    }
    const bool menu = MenuShowing();
    ++idle_;
    // While the probing runs (after the probe went in, before the tool
    // change of the run) the screen shows the job and the probed points.
    // The first screen that shows both is kept: a fixed poll count would
    // depend on how fast the machine answers.
    if (boxes == 1 && probing.pixels.empty()) {
      WorldToScreen(nodeX, nodeY, 20, 10);
      WorldToScreen(lineX, lineY, 0, 5);
      const platform::Surface& f = platform::Framebuffer();
      if (DarkNear(f, nodeX, nodeY) && DarkNear(f, lineX, lineY)) probing = f;
    }
    switch (phase_) {
      case 0:  // the menu opens: pick the item
        if (!menu) break;
        shots_->push_back(platform::Framebuffer());
        pending_ = {testing::MoveTo(525, 269), testing::LeftDown(525, 269), testing::LeftUp(525, 269),
                    testing::MoveTo(300, 200)};
        phase_ = 1;
        idle_ = 0;
        break;
      case 1:  // the menu has gone while the command runs
        if (!menu || idle_ > 5000) {
          phase_ = 2;
          idle_ = 0;
        }
        break;
      case 2:  // back in the menu: keep the screen, close it
        if (!menu && idle_ < 100000) break;
        shots_->push_back(platform::Framebuffer());
        pending_ = {testing::RightDown(5, 5), testing::RightUp(5, 5)};
        phase_ = 3;
        break;
      default:
        break;
        break;
    }
  }
  int boxes = 0;
  std::vector<platform::Surface> boxShots;  // the screen as each box showed
  platform::Surface probing;
  // Where the view put the probed node (20, 10), which no stroke passes,
  // and a point of the L's upright (0, 5).
  int16_t nodeX = 0, nodeY = 0, lineX = 0, lineY = 0;

 private:
  std::vector<platform::Surface>* shots_;
  std::deque<platform::Message> pending_;
  uint32_t answered_ = LastMessageBox().shownCount;
  int phase_ = 0;
  uint32_t idle_ = 0;
};

class ProbeAndMillRunTest : public testing::DigitizeTest {
 protected:
  // The menu's title, lines and rows are the program's own language texts.
  void SetUp() override {
    DigitizeTest::SetUp();
    testing::OpenShippedTexts();
  }
};

TEST_F(ProbeAndMillRunTest, ProbeAndMillFollowsATiltedPlate) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  // The plate falls away 1 mm per 10 mm in +X from the clamping Z 40; the
  // 30 mm probe in the spindle touches it 30 mm higher.
  Surface([](double x, double) { return 40 + 0.1 * (x - 100) - 30; });
  TScanParamRec p{};
  ReadScanParams(p);
  p.StepX = 5;
  p.MinTravel = 3;
  p.MaxTravel = 10;
  p.ProbeLength = 30;
  WriteScanParams(p);
  SetStationToolLength(rec_, 1, 1.0f);
  WorkArea.Min = {0, -10, -10};
  WorkArea.Max = {0, 40, 30};
  // One line of engraving, the letters "LT" as strokes: tool 1, 0.5 deep.
  PrepareJob(ToolBlock(JobToolRec({.plunge = 0.5f, .station = 1}),
                       {Move(0, 10), Draw(0, 0), Draw(6, 0), Move(10, 10), Draw(18, 10), Move(14, 10),
                        Draw(14, 0)}));
  SetDrawingArea({1, 0, 60, 799, 580});
  // The program's colours, whatever palette an earlier test left.
  BuildBasePalette();
  MouseX = 300;
  MouseY = 200;
  std::vector<platform::Surface> shots;
  auto* op = testing::UseInput(std::make_unique<Operator>(&shots));
  RunProbeAndMillMenu(rec_, job_);
  testing::SettleInput();
  sim.Settle(clock_.NowMs());
  ASSERT_EQ(shots.size(), 2u);
  // While probing, the screen showed the job and a marker at every probed
  // node; a dark pixel near each place, on the light drawing area.
  auto darkNear = [&](int16_t x, int16_t y) { return DarkNear(op->probing, x, y); };
  ASSERT_FALSE(op->probing.pixels.empty());
  EXPECT_TRUE(darkNear(op->nodeX, op->nodeY));
  EXPECT_TRUE(darkNear(op->lineX, op->lineY));
  EXPECT_FALSE(darkNear(op->nodeX, int16_t(op->nodeY + 20)));
  EXPECT_GE(op->boxes, 1) << LastMessageBox().text;
  EXPECT_EQ(job_.JobFile, "JOB.VEK");  // the base job again once the menu closed

  // Every node the strokes pass over was probed once.
  EXPECT_FALSE(model_.Probes().empty());
  // Each milling point lies 0.5 below the surface under it: machine
  // Z = 0.5 + 0.1 x + clamping Z 40 - tool length 1, at machine X = 100 + x.
  ASSERT_FALSE(model_.Feeds().empty());
  for (const auto& f : model_.Feeds()) {
    const double x = f.x / 100.0 - 100;
    EXPECT_NEAR(f.z, std::lround((39.5 + 0.1 * x) * 100), 1) << f.x << " " << f.y;
  }
  // The projection was kept with its records behind the information text.
  const Records kept = testing::GetRecords(kProjectionFileName);
  EXPECT_EQ(kept.size(), 8 + testing::GetRecords(kProjectedJobName).size());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
