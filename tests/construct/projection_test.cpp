/*
 * Checks how points in space are turned and tilted onto the drawing plane and what is drawn or
 * written from them. BeginProjection fills a TProjectionState that the MoveTo3D, LineTo3D and
 * RapidTo3D calls then take, and EndProjection finishes the run. The output file is complete after
 * EndProjection, since records are held back in memory until then. Other results are read from the
 * pen position, the current colour, the view limits and a log of the drawing calls.
 */
#include "construct/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;

// Drawing depends on global colours and the drawing area, so they are kept before being changed
// and put back afterwards.
class ProjectionTest : public testing::DialogFolder {
 protected:
  ProjectionTest() : DialogFolder({}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    keepBackground_ = BackgroundColour;
    keepPalette_ = PaletteSize;
    BackgroundColour = 261;
    keepArea_ = DrawingArea();
    SetDrawingArea(TScreenAreaRec{1, 40, 60, 600, 580});
  }
  void TearDown() override {
    // The log is a local of the test, so the recorder must let go of it even when a test ends
    // early.
    RecordDrawing(nullptr);
    BackgroundColour = keepBackground_;
    PaletteSize = keepPalette_;
    SetDrawingArea(keepArea_);
    DialogFolder::TearDown();
  }
  static TBox3DRec Box(float x1, float y1, float z1, float x2, float y2, float z2) {
    TBox3DRec b{};
    b.Min = TElementRec{kOpDraw, x1, y1, z1};
    b.Max = TElementRec{kOpDraw, x2, y2, z2};
    return b;
  }
  static std::vector<int> Colours(const std::vector<TDrawCall>& log) {
    std::vector<int> out;
    for (const TDrawCall& c : log)
      if (c.op == "SetColor") out.push_back(c.args.at(0));
    return out;
  }

  int16_t keepBackground_ = 0;
  int16_t keepPalette_ = 0;
  TScreenAreaRec keepArea_{};
};

TEST_F(ProjectionTest, PointsAreTurnedAboutTheBoxCentreThenTilted) {
  const TBox3DRec box = Box(0, 0, 0, 10, 10, 2);
  TProjectionState s;
  // Turned by 90 degrees about (5, 5): (10, 5) goes to (5, 10).
  BeginProjection(box, s, false, true, 'N', 0, 90);
  // The arguments after the state run z, y, x, so this is the point (10, 5) at height 0.
  MoveTo3D(s, 0, 5, 10);
  EXPECT_NEAR(PenX, 5.0f, 1e-4);
  EXPECT_NEAR(PenY, 10.0f, 1e-4);
  EndProjection(s);
  // Tilted by 30 degrees: y' = 5 cos 30 - 2 sin 30 = 3.330.
  BeginProjection(box, s, false, true, 'N', 30, 0);
  // The tilt is about y 0, not the box centre: y 5 shrinks to 4.330, and height 2 takes off
  // another 1.
  MoveTo3D(s, 2, 5, 5);
  EXPECT_NEAR(PenX, 5.0f, 1e-4);
  EXPECT_NEAR(PenY, 3.330f, 1e-3);
  EXPECT_EQ(s.ShowRapids, 0);
  EndProjection(s);
}

TEST_F(ProjectionTest, OutputFileGetsTheProjectedMovesAndLinesInPiecesOfAThousand) {
  TProjectionState s;
  BeginProjection(Box(0, 0, 0, 10, 10, 2), s, true, true, 'J', 0, 0);
  MoveTo3D(s, 0, 0, 0);
  for (int i = 1; i < 1000; ++i) LineTo3D(s, 0, 0, float(i % 10));
  // A thousand records are held back until the next one comes.
  EXPECT_EQ(GetRecords(kProjectionOutputFile).size(), 0u);
  // The move and 999 lines are waiting; this record pushes them out and is itself held back. With
  // the 1500 lines that follow, 1 + 999 + 1 + 1500 gives the 2501 records.
  LineTo3D(s, 0, 0, 1);
  EXPECT_EQ(GetRecords(kProjectionOutputFile).size(), 1000u);
  for (int i = 1000; i < 2500; ++i) LineTo3D(s, 0, 0, float(i % 10));
  EndProjection(s);
  const auto r = GetRecords(kProjectionOutputFile);
  ASSERT_EQ(r.size(), 2501u);
  EXPECT_EQ(r[0].Op, kOpMove);
  for (size_t i = 1; i < r.size(); ++i) {
    ASSERT_EQ(r[i].Op, kOpDraw) << i;
    ASSERT_EQ(float(r[i].Z), 0.0f) << i;
  }
  EXPECT_EQ(float(r[1].X), 1.0f);
  EXPECT_EQ(float(r[2500].X), 9.0f);
}

TEST_F(ProjectionTest, SegmentsTouchingAboveTheZLevelTakeTheColourAbove) {
  BackgroundColour = 260;
  TProjectionState s;
  BeginProjection(Box(0, 0, 0, 10, 10, 2), s, false, true, 'N', 30, 30);
  EXPECT_EQ(s.ColourBelow, 8);
  EXPECT_EQ(s.ColourAbove, 7);
  // No level: everything below.
  MoveTo3D(s, 0.5f, 0, 0);
  LineTo3D(s, 1.5f, 0, 5);
  EXPECT_EQ(CurrentColourNumber, 8);
  // Centre.Z holds the level, here 1; BeginProjection had set no level although the middle of the
  // box is at height 1. A segment starts at the height where the last call ended, so the order of
  // these calls matters.
  s.Centre.Z = 1;
  MoveTo3D(s, 0.5f, 0, 0);
  LineTo3D(s, 1.5f, 0, 5);  // ends above
  EXPECT_EQ(CurrentColourNumber, 7);
  LineTo3D(s, 0.2f, 0, 6);  // starts above
  EXPECT_EQ(CurrentColourNumber, 7);
  LineTo3D(s, 0.8f, 0, 7);
  EXPECT_EQ(CurrentColourNumber, 8);
  LineTo3D(s, 1.0f, 0, 8);  // on the level counts as below
  EXPECT_EQ(CurrentColourNumber, 8);
  EndProjection(s);

  BackgroundColour = 274;
  BeginProjection(Box(0, 0, 0, 10, 10, 2), s, false, true, 'N', 30, 30);
  EXPECT_EQ(s.ColourBelow, 7);
  EXPECT_EQ(s.ColourAbove, 8);
  EndProjection(s);
}

TEST_F(ProjectionTest, RapidMovesAreLinesOnlyWithTheLetterJ) {
  TProjectionState s;
  BeginProjection(Box(0, 0, 0, 10, 10, 2), s, true, false, 'J', 0, 0);
  MoveTo3D(s, 0, 0, 0);
  RapidTo3D(s, 0, 0, 5);
  EndProjection(s);
  auto r = GetRecords(kProjectionOutputFile);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].Op, kOpDraw);
  BeginProjection(Box(0, 0, 0, 10, 10, 2), s, true, false, 'N', 0, 0);
  MoveTo3D(s, 0, 0, 0);
  RapidTo3D(s, 0, 0, 5);
  EndProjection(s);
  r = GetRecords(kProjectionOutputFile);
  // Still two records and not four: a new run with file output replaces the old file.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].Op, kOpMove);
}

TEST_F(ProjectionTest, HeightColourSegmentStepsThroughThePaletteIndices) {
  FitViewToBox(TBoxRec{{kOpDraw, 0, 0}, {kOpDraw, 10, 10}});
  PaletteSize = 16;
  THeightSegment seg;
  seg.Previous = TElementRec{kOpDraw3D, 0, 0, 0};
  seg.Current = TElementRec{kOpDraw3D, 5, 0, 1};
  seg.Base = 0;
  seg.Scale = 4;
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // The index is 16 - round((z - Base) * Scale), so z 0 gives 16 and z 1 gives 12, and the segment
  // is cut into five pieces, one per index.
  DrawHeightColourSegment(seg);
  RecordDrawing(nullptr);
  EXPECT_EQ(Colours(log), (std::vector<int>{16, 15, 14, 13, 12}));
  EXPECT_NEAR(PenX, 5.0f, 1e-5);

  // Both ends on one index: one piece.
  seg.Current.Z = 0.1f;  // 16 - round(0.4) = 16
  log.clear();
  RecordDrawing(&log);
  DrawHeightColourSegment(seg);
  RecordDrawing(nullptr);
  EXPECT_EQ(Colours(log), (std::vector<int>{16}));
  // Far above the range: not below index 0.
  EXPECT_EQ(HeightPaletteIndex(100, 0, 4), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST_F(ProjectionTest, QuickPreviewDrawsThePathAndLabelsTwoCorners) {
  // A move and a draw on the same point only move; the next draw is a line.
  testing::PutRecords("Q.TMP", {testing::Move(1, 1), testing::Draw(1, 1), testing::Draw(5, 1)});
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  bool escaped = true;
  QuickProjectionView("Q.TMP", Box(0, 0, 0, 10, 10, 2), escaped);
  RecordDrawing(nullptr);
  EXPECT_FALSE(escaped);
  std::vector<std::string> labels;
  for (const TDrawCall& c : log)
    if (c.op == "OutTextXY") labels.push_back(c.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"lu", "ro"}));
  // The pen ends on (5, 1, 0) turned by 20 degrees about (5, 5) and tilted
  // by 60: x = 5 + 4 sin 20, y = (5 - 4 cos 20) * 0.5.
  const float ex = 5 + 4 * std::sin(0.34906585f);
  // (5, 1) lies 4 below the centre; the turn gives about (6.368, 1.241) and the tilt halves y to
  // 0.621.
  const float ey = (5 - 4 * std::cos(0.34906585f)) * 0.5f;
  bool reached = false;
  for (const TDrawCall& c : log) {
    if (c.op != "LineToXY") continue;
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, ex, ey);
    // One pixel of slack covers rounding to whole pixels.
    if (std::abs(c.args[0] - sx) <= 1 && std::abs(c.args[1] - sy) <= 1) reached = true;
  }
  EXPECT_TRUE(reached);
}

// Unlike BeginProjection, the angles here are in radians, and the turn is about the origin instead
// of the box centre. The last check keeps the view from growing far wider than the box.
TEST_F(ProjectionTest, RotatedBoxIsFittedToItsTurnedCorners) {
  // Turned by 90 degrees about the origin, (0..10, 0..4) becomes (-4..0, 0..10).
  DrawRotatedBox(Box(0, 0, 0, 10, 4, 0), 0, std::numbers::pi_v<float> / 2);
  EXPECT_LE(ViewLeft, -4.0f);
  EXPECT_GE(ViewRight, 0.0f);
  EXPECT_LE(ViewBottom, 0.0f);
  EXPECT_GE(ViewTop, 10.0f);
  EXPECT_LT(ViewRight - ViewLeft, 20.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
