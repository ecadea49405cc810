// Strokes to outlines: a thin width outlines the stroke directly, a wider
// one grows that outline by the outline correction; the width asked for is
// kept in the general settings; cancel and a one-record selection change
// nothing.
#include "geometry/stroke_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "geometry/record_lists.h"
#include "support/command_state.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "toolpaths/offset_commands.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

// Distance of (x, y) from the stroke (0, 0) - (20, 0).
double StrokeDistance(float x, float y) {
  // Clamping X to the stroke gives the nearest point on it, so beyond an end the distance is taken
  // to the end point and round caps measure correctly. For (-3, 4) the nearest point is (0, 0) and
  // the distance 5.
  const double cx = std::clamp(double(x), 0.0, 20.0);
  return std::hypot(double(x) - cx, double(y));
}

class StrokeOutline : public TempProgramFolder {
 protected:
  // The base class comes first because the files below are written into its folder, and the text
  // file must exist before it is opened. Default correction settings are stored so that the wide
  // stroke has known values to work with, and the work area leaves a margin of 5 around the
  // stroke's ends.
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({}, 3000));
    OpenTextFile();
    ResetCommandState();
    TCorrectionSettingsRec c;
    InitCorrectionSettings(c);
    WriteSection(kCorrectionSection, &c, kCorrectionSectionSize);
    WorkArea = TBoxRec{{kOpBoxMin, -5, -5}, {kOpBoxMax, 25, 25}};
    CurrentLayerFileName(layer_);
    PutRecords(layer_, {});
    PutRecords(SelectionFilePath(), {Move(0, 0), Draw(20, 0)});
    SelectionActive = 1;
    OutlineRecordsHook = OutlineRecordsOf;
  }
  void TearDown() override {
    OutlineRecordsHook = nullptr;
    platform::UseHeadlessBackend(800, 600);
    ClearKeyQueue();
    CloseTextFile();
    FreeUndoStores();
    TempProgramFolder::TearDown();
  }
  // Queues the input for the next command, so it has to be called before StrokesToContours. In the
  // typed text \r confirms the field and \x1b cancels it.
  static void Answer(const std::string& typed) {
    std::deque<platform::Message> steps{
        platform::Message{MainWindow, platform::kMsgMouseMove, 0, 5, 5}};
    AppendTyped(steps, typed);
    UseFieldFeed(std::move(steps));
  }
  static float StoredWidth() {
    std::vector<uint8_t> s(kSectionSizes[0]);
    ReadSection(0, s.data(), uint16_t(s.size()));
    float w = 0;
    // The width is copied out byte by byte because its place inside the section need not be
    // aligned for a float.
    std::memcpy(&w, s.data() + kStrokeWidthAt, 4);
    return w;
  }
  // The one closed contour of the layer, each point at the distance.
  void ExpectOutlineAt(double distance, double tolerance) {
    const std::vector<Records> c = SplitContours(GetRecords(layer_));
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_EQ(c.size(), 1u);
    ASSERT_GT(c[0].size(), 4u);
    const TElementRec first = c[0].front(), last = c[0].back();
    EXPECT_NEAR(first.X, last.X, 1e-3);
    EXPECT_NEAR(first.Y, last.Y, 1e-3);
    for (const TElementRec& e : c[0]) {
      const float x = e.X, y = e.Y;
      EXPECT_NEAR(StrokeDistance(x, y), distance, tolerance) << x << ", " << y;
    }
  }
  std::string layer_;
};

TEST_F(StrokeOutline, ThinAndWideStrokesBecomeOutlinesInTheLayer) {
  Answer("0.006\r");
  StrokesToContours();
  EXPECT_FLOAT_EQ(StoredWidth(), 0.006f);
  EXPECT_EQ(SelectionActive, 0);
  // The outline lies half the width from the stroke: 0.006 / 2 = 0.003.
  ExpectOutlineAt(0.003, 0.001);

  // The layer is emptied so that the contour count covers the second outline alone, and the
  // selection is set up afresh for the second run.
  PutRecords(layer_, {});
  PutRecords(SelectionFilePath(), {Move(0, 0), Draw(20, 0)});
  SelectionActive = 1;
  Answer("2\r");
  StrokesToContours();
  EXPECT_FLOAT_EQ(StoredWidth(), 2.0f);
  EXPECT_EQ(RecordCountQuiet(SelectionFilePath()), 0);
  ExpectOutlineAt(1.0, 0.02);
}

TEST_F(StrokeOutline, CancelOrASingleRecordChangesNothing) {
  // Read before the command runs, so the later comparison shows that cancelling stored no new
  // width.
  const float before = StoredWidth();
  Answer("\x1b");
  StrokesToContours();
  EXPECT_EQ(GetRecords(SelectionFilePath()).size(), 2u);
  EXPECT_TRUE(GetRecords(layer_).empty());
  EXPECT_EQ(StoredWidth(), before);

  PutRecords(SelectionFilePath(), {Move(0, 0)});
  // No input is queued here: the command has to return without an answer.
  UseFieldFeed({});
  StrokesToContours();
  EXPECT_EQ(GetRecords(SelectionFilePath()).size(), 1u);
  EXPECT_TRUE(GetRecords(layer_).empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
