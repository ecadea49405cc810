// Clamping positions: the number arrows, a position taught by jogging on a
// Gravograph and on a LANG MCG, Cancel putting the whole record back, and
// Z-level probing against the LANG MCG simulator.
#include <gtest/gtest.h>

#include <deque>

#include "foundation/settings_file.h"
#include "machine/clamp_positions.h"
#include "machine/machine_job.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "probe_fixture.h"
#include "support/pixel_checks.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::SimulatedController;

class ClampPositionsTest : public testing::ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    rec_.ClampIndex = 1;
    rec_.ToolInUse = 3;
    SetStationToolLength(rec_, 3, 40);
    rec_.LastX = 12;
    rec_.LastY = 34;
    for (int k = 1; k <= 20; ++k) {
      TClampPosRec& c = *MachineClamp(rec_, k);
      c.X = c.Y = c.Z = 0;
    }
  }
  // In the position window: the Z pad, one step (2 mm) down, take Z, OK;
  // then No to parking.
  void AddJogZ(std::deque<Step>& steps) {
    AddKeys(steps, "\t2ZE", JogOpen());
    const uint32_t shown = LastMessageBox().shownCount;
    steps.push_back({[shown] { return !LastJogWindow().open && LastMessageBox().shownCount > shown; },
                     testing::CharKey('N')});
  }
  // In the dialog: the next position, its X typed, its Z measured by
  // jogging (F2 on a Gravograph goes straight to the position window).
  std::deque<Step> ChangeThePosition() {
    std::deque<Step> steps;
    AddKey(steps, "PgDn");
    AddKeys(steps, "\r123\r\r");
    AddKey(steps, "F2");
    AddJogZ(steps);
    return steps;
  }
  TMachineJobRec job_;
};

TEST_F(ClampPositionsTest, ArrowsStopAtTheEndsWithASignal) {
  struct Case {
    int number, delta, expected;
    bool signal;
  };
  const Case cases[] = {{18, 5, 20, true}, {3, -5, 1, true},  {16, 5, 20, true},
                        {6, -5, 1, true},  {20, 1, 20, true}, {1, -1, 1, true},
                        {14, 5, 19, false}, {7, -5, 2, false}, {10, 1, 11, false},
                        {10, -1, 9, false}};
  for (const Case& c : cases) {
    bool signal = !c.signal;
    EXPECT_EQ(StepClampNumber(c.number, c.delta, signal), c.expected) << c.number << " " << c.delta;
    EXPECT_EQ(signal, c.signal) << c.number << " " << c.delta;
  }
}

TEST_F(ClampPositionsTest, TaughtZAddsTheToolLengthOnlyWhereTheMachineNeedsIt) {
  struct Case {
    uint8_t type;
    float z;
  };
  for (const Case c : {Case{8, 2}, Case{2, 42}}) {
    if (c.type == 2) UseMcg();
    else rec_.Type = c.type;
    SimulatedController sim(1, &clock_);
    if (c.type == 2) sim.SetModel(&model_);
    std::deque<Step> steps;
    AddJogZ(steps);
    auto* input = Use(std::move(steps));
    uint8_t exit = 0;
    JogToClampPosition(rec_, job_, 4, exit, 5, 40);
    EXPECT_TRUE(input->Exhausted()) << int(c.type);
    EXPECT_EQ(exit, 0);
    const TClampPosRec& clamp = *MachineClamp(rec_, 4);
    EXPECT_FLOAT_EQ(clamp.X, 12) << int(c.type);
    EXPECT_FLOAT_EQ(clamp.Y, 34) << int(c.type);
    EXPECT_FLOAT_EQ(clamp.Z, c.z) << int(c.type);
    EXPECT_EQ(rec_.KuhlmannStopOnClose, 'J');
    FreeMcgState();
    testing::SettleInput();
  }
}

TEST_F(ClampPositionsTest, CancelPutsTheWholeRecordBack) {
  rec_.Type = 8;
  WriteMachineRec(rec_);
  const TMachineRec before = rec_;
  SimulatedController sim(1, &clock_);
  std::deque<Step> steps = ChangeThePosition();
  const uint32_t shown = LastMessageBox().shownCount;
  // Parking was asked; then a right click, and Yes to stopping.
  steps.push_back({[shown] { return !LastJogWindow().open && LastMessageBox().shownCount > shown; },
                   testing::RightDown(5, 5)});
  steps.push_back({nullptr, testing::RightUp(5, 5)});
  steps.push_back({BoxAfter(shown + 1), testing::CharKey('J')});
  auto* input = Use(std::move(steps));
  EditClampPositions(rec_, job_);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(LastMessageBox().text, "Stop?");
  EXPECT_EQ(std::memcmp(&rec_, &before, sizeof rec_), 0);

  // The same changes accepted with F1 are kept and saved.
  testing::SettleInput();
  std::deque<Step> again = ChangeThePosition();
  const uint32_t shownAgain = LastMessageBox().shownCount;
  AddKey(again, "F1", [shownAgain] {
    return !LastJogWindow().open && LastMessageBox().shownCount > shownAgain;
  });
  input = Use(std::move(again));
  EditClampPositions(rec_, job_);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(rec_.ClampIndex, 2);
  TMachineRec saved{};
  ReadMachineRec(saved);
  EXPECT_EQ(saved.ClampIndex, 2);
  EXPECT_FLOAT_EQ(MachineClamp(saved, 2)->X, 12);  // the jogging took X and Y again
  EXPECT_FLOAT_EQ(MachineClamp(saved, 2)->Y, 34);
  EXPECT_FLOAT_EQ(MachineClamp(saved, 2)->Z, 2);
}

// The probe menu opened with the pointer at (100, 300): its items stand 21
// pixels apart from y 306 in the column from x 250 to 390; item 7 is last.
constexpr int32_t kMenuItemX = 300;
constexpr int32_t MenuItemY(int item) { return 306 + 21 * (item - 1); }

TEST_F(ClampPositionsTest, ProbeMenuComesBackAfterSwitchingAutomaticProbing) {
  UseMcg();
  std::deque<Step> steps;
  for (int i = 0; i < 3; ++i) AddClick(steps, kMenuItemX, MenuItemY(7));  // off, on, off
  steps.push_back({nullptr, testing::RightDown(5, 5)});
  steps.push_back({nullptr, testing::RightUp(5, 5)});
  auto* input = Use(std::move(steps));
  MouseX = 100;
  MouseY = 300;
  uint8_t exit = 0;
  RunProbeMenu(rec_, job_, 1, exit, 5, 40);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(rec_.AutoProbing, 'N');
  EXPECT_EQ(exit, 0);
}

// The user's way: the clamping positions, F2, "Probe a rectangle", the four
// sides of a piece from X 20 to 80 and Y 10 to 40 probed on the LANG MCG,
// the centre accepted and kept as clamping position 1 with F1.
TEST_F(ClampPositionsTest, RectangleFromTheProbeMenuBecomesThePosition) {
  UseMcg();
  WriteMachineRec(rec_);
  model_.SetWorkPieceXY(2000, 1000, 8000, 4000);
  const float starts[4][3] = {{10, 25, 5}, {50, 0, 5}, {90, 25, 5}, {50, 50, 5}};
  std::memcpy(rec_.RectProbeStart, starts, sizeof starts);
  rec_.ProbingTravel = 20;
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  platform::Surface before, probed;
  std::deque<Step> steps;
  steps.push_back({nullptr, testing::MoveTo(100, 300)});
  AddKey(steps, "F2");
  AddClick(steps, kMenuItemX, MenuItemY(2));
  steps.push_back({nullptr, std::function<void()>([&] { before = platform::Framebuffer(); })});
  static const int16_t kMarkers[4][2] = {{3, 36}, {46, 69}, {88, 36}, {46, 2}};
  for (const auto& mk : kMarkers) {
    const auto m = Marker(mk[0], mk[1]);
    AddClick(steps, m.x, m.y);
    const auto p = DialogButton(1);
    AddClick(steps, p.x, p.y);
  }
  steps.push_back({[] { return !ComPortOpen; },
                   std::function<void()>([&] { probed = platform::Framebuffer(); })});
  const uint32_t shown = LastMessageBox().shownCount;
  const auto accept = DialogButton(2);
  AddClick(steps, accept.x, accept.y);
  AddKeys(steps, "O", BoxAfter(shown));
  AddKey(steps, "F1", BoxAfter(shown));
  auto* input = Use(std::move(steps));
  EditClampPositions(rec_, job_);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);

  // Each side was probed from its start towards the piece: the probe came
  // to rest on the left edge (X 20), the front (Y 10), the right edge (X 80)
  // and the back (Y 40), each within the last step of 0.001 mm.
  sim.Settle(clock_.NowMs());
  bool left = false, front = false, right = false, back = false;
  for (const auto& p : model_.Feeds()) {
    left = left || (p.y == 2500 && p.x >= 2000 && p.x <= 2001);
    right = right || (p.y == 2500 && p.x >= 7999 && p.x <= 8000);
    front = front || (p.x == 5000 && p.y >= 1000 && p.y <= 1001);
    back = back || (p.x == 5000 && p.y >= 3999 && p.y <= 4000);
  }
  EXPECT_TRUE(left && front && right && back) << left << front << right << back;

  TMachineRec saved{};
  ReadMachineRec(saved);
  EXPECT_EQ(saved.ClampIndex, 1);
  EXPECT_NEAR(MachineClamp(saved, 1)->X, 50, 0.002);
  EXPECT_NEAR(MachineClamp(saved, 1)->Y, 25, 0.002);

  // The dialog before and after: the centre X and Y fields grey 0.000, then
  // the measured values in blue; the hint row holds its text.
  int16_t x1 = 0, y1 = 0;
  DialogCorner(x1, y1);
  const int32_t valueX = (x1 + 384 - 80) / 8 * 8;
  const int32_t firstRow = y1 / 16 + 8;
  for (int32_t row : {firstRow + 6, firstRow + 7}) {
    EXPECT_FALSE(testing::AnyBluish(before, valueX, row * 16 + 5, valueX + 63, row * 16 + 15)) << row;
    EXPECT_TRUE(testing::AnyBluish(probed, valueX, row * 16 + 5, valueX + 63, row * 16 + 15)) << row;
  }
  const int32_t hintY = (firstRow + 9) * 16;
  EXPECT_TRUE(testing::AnyDark(probed, x1 + 16, hintY + 5, x1 + 200, hintY + 15));
}

TEST_F(ClampPositionsTest, ZLevelAddsTheProbeHeightOrStaysNotMeasured) {
  // Refused where there is no automatic probing.
  rec_.Type = 8;
  float z = 9;
  EXPECT_EQ(testing::CountMessageBoxes([&] { ProbeZLevel(rec_, z, 10, 20); }), 1u);
  EXPECT_EQ(z, 0);

  UseMcg();
  rec_.AxisFactor[2] = 0.001f;
  testing::McgModel empty;  // no surface at all
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  model_.SetSurfaceZ(3200);  // 3.2 mm below the start at Z 0
  std::deque<Step> steps;
  AddKeys(steps, "\r\r\r1.5");
  AddKey(steps, "F1");
  auto* input = Use(std::move(steps));
  TClampPosRec& clamp = *MachineClamp(rec_, 1);
  clamp.X = 10;
  clamp.Y = 20;
  clamp.Z = 7;
  ProbeClampZLevel(rec_, 1, 5, 40);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_NEAR(clamp.Z, 3.2f + 1.5f, 0.001f);
  EXPECT_FLOAT_EQ(rec_.ZProbeHeight, 1.5f);
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(model_.X(), 1000);
  EXPECT_EQ(model_.Y(), 2000);

  // Started 5 mm down with the surface out of reach: Z stays as it was and
  // the dialog says why.
  testing::SettleInput();
  sim.SetModel(&empty);
  std::deque<Step> again;
  AddKeys(again, "\r\r5\r");
  AddKey(again, "F1");
  const uint32_t shown = LastMessageBox().shownCount;
  AddKeys(again, "O", BoxAfter(shown));
  input = Use(std::move(again));
  ProbeClampZLevel(rec_, 1, 5, 40);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(LastMessageBox().text, "No contact");
  EXPECT_NEAR(clamp.Z, 4.7f, 0.001f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
