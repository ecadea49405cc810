// Probing: the angle turned by the axis letters, the centres of the four
// dialogs worked out from probed points, probes that do not touch, and the
// rectangle dialog run against the LANG MCG simulator.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "machine/probe_core.h"
#include "machine/probe_dialogs.h"
#include "probe_fixture.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::SimulatedController;

class ProbeCoreTest : public testing::ProbeTest {};

TEST_F(ProbeCoreTest, AngleTurnedByTheAxisLetters) {
  struct Case {
    const char* letters;
    float angle;
    float sent;
  };
  const Case cases[] = {
      {"XY", 0, 0},     {"XY", 270, -90},  {"Xy", 120, -120}, {"xY", 30, 150},
      {"xY", 0, -180},  {"xY", 90, 90},    {"xy", 45, -135},  {"YX", 0, 0},
      {"yX", 10, 190 - 360},
  };
  for (const Case& c : cases) {
    rec_.AxisLetters[0] = c.letters[0];
    rec_.AxisLetters[1] = c.letters[1];
    bool valid = false;
    EXPECT_FLOAT_EQ(TurnProbeAngle(rec_, c.angle, valid), c.sent) << c.letters << " " << c.angle;
    EXPECT_TRUE(valid) << c.letters;
  }
  rec_.AxisLetters[0] = 'Z';
  rec_.AxisLetters[1] = 'Y';
  bool valid = true;
  TurnProbeAngle(rec_, 0, valid);
  EXPECT_FALSE(valid);
}

TEST_F(ProbeCoreTest, InvalidLetterAnsweredNoMakesNoMove) {
  UseMcg();
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.AxisLetters[0] = 'Q';
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('N'));
  const uint32_t shown = LastMessageBox().shownCount;
  float x = 1, y = 2;
  EXPECT_FALSE(ProbeInDirection(0, rec_, x, y, 20, 0, 10, 20, 5));
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text.substr(0, 15), "Bad axis letter");
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 20);
  sim.Settle(clock_.NowMs());
  EXPECT_TRUE(model_.Commands().empty());
}

TEST_F(ProbeCoreTest, RectangleCentreFromOppositeSides) {
  TProbeMeasureRec m;
  m.Shape = ProbeShape::kRectangle;
  StoreProbeResult(m, rec_, 2, true, 99, 5);
  EXPECT_FALSE(ProbeMeasured(m.CentreY));
  StoreProbeResult(m, rec_, 4, true, 99, 45);
  EXPECT_FLOAT_EQ(m.CentreY, 25);
  StoreProbeResult(m, rec_, 4, true, 99, 49);
  EXPECT_FLOAT_EQ(m.CentreY, 27);
  EXPECT_FALSE(ProbeMeasured(m.CentreX));

  // The X sides, whatever the probe diameter; the latest probe counts.
  rec_.StylusDiameter = 4;
  StoreProbeResult(m, rec_, 1, true, 10, 99);
  StoreProbeResult(m, rec_, 3, true, 110, 99);
  EXPECT_FLOAT_EQ(m.CentreX, 60);
  StoreProbeResult(m, rec_, 1, true, 12, 99);
  EXPECT_FLOAT_EQ(m.CentreX, 61);

  // A probe of side 1 that did not touch: the side is not measured again
  // and no centre X comes from it.
  StoreProbeResult(m, rec_, 1, false, 0, 0);
  EXPECT_FALSE(ProbeMeasured(m.CentreX));
  EXPECT_FALSE(ProbeMeasured(m.EdgeX[0]));
  EXPECT_EQ(m.Flags & 1, 0);
  EXPECT_FLOAT_EQ(m.CentreY, 27);
}

TEST_F(ProbeCoreTest, OffsetCentreFollowsTheYLetter) {
  rec_.RectOffsetY = 20;
  struct Case {
    char letter;
    float centre;
  };
  for (const Case c : {Case{'Y', 32}, Case{'X', 32}, Case{'y', -8}, Case{'x', -8}}) {
    rec_.AxisLetters[1] = c.letter;
    TProbeMeasureRec m;
    m.Shape = ProbeShape::kRectangleOffset;
    StoreProbeResult(m, rec_, 2, true, 0, 12);
    EXPECT_FLOAT_EQ(m.CentreY, c.centre) << c.letter;
    EXPECT_FALSE(ProbeMeasured(m.CentreX));
    StoreProbeResult(m, rec_, 2, false, 0, 0);
    EXPECT_FALSE(ProbeMeasured(m.CentreY)) << c.letter;
  }
}

TEST_F(ProbeCoreTest, CircleAndBoreFromThreePoints) {
  rec_.StylusDiameter = 6;
  struct Case {
    ProbeShape shape;
    float distance;  // of the contact centres from (50, 20)
  };
  for (const Case c : {Case{ProbeShape::kCircle, 33}, Case{ProbeShape::kInnerCircle, 27}}) {
    TProbeMeasureRec m;
    m.Shape = c.shape;
    StoreProbeResult(m, rec_, 1, true, 50 + c.distance, 20);
    StoreProbeResult(m, rec_, 2, true, 50, 20 + c.distance);
    EXPECT_FALSE(ProbeMeasured(m.CentreX));  // not before all three
    StoreProbeResult(m, rec_, 3, true, 50 - c.distance, 20);
    EXPECT_NEAR(m.CentreX, 50, 0.001);
    EXPECT_NEAR(m.CentreY, 20, 0.001);
    EXPECT_NEAR(m.Radius, 30, 0.001);
  }
  // Probing point 1 three times gives no centre.
  TProbeMeasureRec again;
  again.Shape = ProbeShape::kCircle;
  for (int i = 0; i < 3; ++i) StoreProbeResult(again, rec_, 1, true, 83, 20);
  EXPECT_FALSE(ProbeMeasured(again.CentreX));
}

TEST_F(ProbeCoreTest, CollinearCirclePointsAreRefused) {
  TProbeMeasureRec m;
  m.Shape = ProbeShape::kCircle;
  StoreProbeResult(m, rec_, 1, true, 0, 0);
  StoreProbeResult(m, rec_, 2, true, 10, 10);
  StoreProbeResult(m, rec_, 3, true, 20, 20);
  EXPECT_TRUE(m.Collinear);
  EXPECT_FALSE(ProbeMeasured(m.CentreX));
  EXPECT_FALSE(ProbeMeasured(m.CentreY));
  EXPECT_FALSE(ProbeMeasured(m.Radius));
  // A point off the line gives the circle again.
  StoreProbeResult(m, rec_, 3, true, 20, 0);
  EXPECT_FALSE(m.Collinear);
  EXPECT_NEAR(m.CentreX, 10, 0.001);
  EXPECT_NEAR(m.CentreY, 0, 0.001);
}

// The rectangle dialog on the LANG MCG: a piece from X 20 to 80 and Y 10 to
// 40, its four sides probed from start points outside it.
class ProbeDialogTest : public testing::ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    UseMcg();
    model_.SetWorkPieceXY(2000, 1000, 8000, 4000);
    const float starts[4][3] = {{10, 25, 5}, {50, 0, 5}, {90, 25, 5}, {50, 50, 5}};
    std::memcpy(rec_.RectProbeStart, starts, sizeof starts);
    rec_.ProbingTravel = 20;
  }
  // The accept button, and OK to the box it shows.
  static void AddAccept(std::deque<Step>& steps) {
    const uint32_t shown = LastMessageBox().shownCount;
    const auto accept = DialogButton(2);
    AddClick(steps, accept.x, accept.y);
    AddKeys(steps, "O", BoxAfter(shown));
  }
  std::deque<Step> ProbeAllSides() {
    static const int16_t kMarkers[4][2] = {{3, 36}, {46, 69}, {88, 36}, {46, 2}};
    std::deque<Step> steps;
    for (const auto& mk : kMarkers) {
      const auto m = Marker(mk[0], mk[1]);
      AddClick(steps, m.x, m.y);
      const auto p = DialogButton(1);
      AddClick(steps, p.x, p.y);
    }
    return steps;
  }
};

TEST_F(ProbeDialogTest, FourSidesGiveTheCentre) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  std::deque<Step> steps = ProbeAllSides();
  AddAccept(steps);
  auto* input = Use(std::move(steps));
  float x = 0, y = 0;
  ProbeRectangleDialog(rec_, x, y);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(input->rescues, 0);
  EXPECT_EQ(LastMessageBox().text, "Centre X and Y");
  EXPECT_NEAR(x, 50, 0.002);
  EXPECT_NEAR(y, 25, 0.002);
  // The last probe (side 4) ends lifted over its start.
  sim.Settle(clock_.NowMs());
  EXPECT_EQ(model_.X(), 5000);
  EXPECT_EQ(model_.Y(), 5000);
}

TEST_F(ProbeDialogTest, SidesOutOfReachStayNotMeasured) {
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  rec_.ProbingTravel = 5;  // every side lies 10 away
  std::deque<Step> steps = ProbeAllSides();
  AddAccept(steps);
  auto* input = Use(std::move(steps));
  float x = 7, y = 7;  // preset by the dialog to "not measured"
  ProbeRectangleDialog(rec_, x, y);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(LastMessageBox().text.substr(0, 16), "Nothing measured");
  EXPECT_FALSE(ProbeMeasured(x));
  EXPECT_FALSE(ProbeMeasured(y));
}

TEST_F(ProbeDialogTest, OffsetFieldOnlyForTheFrontSide) {
  rec_.RectOffsetY = 0;
  // Side 1: Enter runs from start X past the unused angle to the travel and
  // stays there; the typed value is the travel.
  std::deque<Step> steps;
  AddKeys(steps, "\r\r\r\r\r33\x1b");
  Use(std::move(steps));
  float x = 0, y = 0;
  ProbeRectangleOffsetDialog(rec_, x, y);
  EXPECT_FLOAT_EQ(rec_.ProbingTravel, 33);
  EXPECT_FLOAT_EQ(rec_.RectOffsetY, 0);
  testing::SettleInput();

  // Side 2: one field more, the Y offset.
  std::deque<Step> again;
  const auto side2 = Marker(46, 61);
  AddClick(again, side2.x, side2.y);
  AddKeys(again, "\r\r\r\r\r12\x1b");
  Use(std::move(again));
  ProbeRectangleOffsetDialog(rec_, x, y);
  EXPECT_FLOAT_EQ(rec_.ProbingTravel, 33);
  EXPECT_FLOAT_EQ(rec_.RectOffsetY, 12);
}

// A bore from X 20 to 80 and Y 20 to 80 probed from (50, 50) at 0, 90 and
// 180 degrees: contacts at (80, 50), (50, 80) and (20, 50).
TEST_F(ProbeDialogTest, BoreInOnePressWithOneLiftEachEnd) {
  model_.SetBoreXY(2000, 2000, 8000, 8000);
  const float start[3] = {50, 50, 5};
  std::memcpy(rec_.InnerCircleStart, start, sizeof start);
  for (int k = 0; k < 3; ++k) rec_.CircleProbe[k][3] = float(90 * k);
  rec_.ProbingTravel = 40;
  SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  std::deque<Step> steps;
  const auto probe = DialogButton(1);
  AddClick(steps, probe.x, probe.y);
  AddAccept(steps);
  auto* input = Use(std::move(steps));
  float x = 0, y = 0;
  ProbeInnerCircleDialog(rec_, x, y);
  EXPECT_TRUE(input->Exhausted());
  EXPECT_NEAR(x, 50, 0.002);
  EXPECT_NEAR(y, 50, 0.002);
  sim.Settle(clock_.NowMs());
  int lifted = 0;
  for (const auto& p : model_.Path()) lifted += p.x == 5000 && p.y == 5000 && p.z == 0;
  EXPECT_EQ(lifted, 2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
