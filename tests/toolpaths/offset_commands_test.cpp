/*
 * Runs the offset, outline, ring and centre-line commands on a 20 by 20 square and checks the
 * records they leave behind. The fixture writes the square to the selection file, empties the
 * current layer's file and sets SelectionActive; the tests then call a command and read the files
 * back. Input that a command waits for is queued before the call. Some calls append to the layer
 * and keep the selection while others consume it, so tests with several runs rebuild the starting
 * state in between.
 */
#include "toolpaths/offset_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "geometry/offset_oracle.h"
#include "support/command_state.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class OffsetCommands : public TempProgramFolder {
 protected:
  // The order matters: the text file must exist before it is opened, and layer_ must be filled in
  // before the layer can be emptied through it.
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({}, 3000));
    OpenTextFile();
    ResetCommandState();
    TCorrectionSettingsRec c;
    InitCorrectionSettings(c);
    c.CornerAngle = 30.0f;
    WriteSection(kCorrectionSection, &c, kCorrectionSectionSize);
    // The work area reaches 5 beyond the square on all four sides; the limits in the rings test
    // follow from this.
    WorkArea = TBoxRec{{kOpBoxMin, -5, -5}, {kOpBoxMax, 25, 25}};
    CurrentLayerFileName(layer_);
    PutRecords(layer_, {});
    // Four ring points become five records, a move and four draws, because the contour returns to
    // its start.
    PutRecords(SelectionFilePath(), ToRecords(square_));
    SelectionActive = 1;
  }
  void TearDown() override {
    platform::UseHeadlessBackend(800, 600);
    ClearKeyQueue();
    CloseTextFile();
    FreeUndoStores();
    TempProgramFolder::TearDown();
  }
  std::vector<Records> LayerContours() { return SplitContours(GetRecords(layer_)); }
  std::string layer_;
  // Counter-clockwise, without a repeated closing point. The direction decides on which side a
  // correction to the right of the travel falls.
  const std::vector<Ring> square_{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
};

TEST_F(OffsetCommands, CorrectionKeepsTheSourceBesideTheCorrectedContourWhenAsked) {
  ASSERT_TRUE(CorrectSelection(kCorrectionKeepSource, 1.0f));
  const std::vector<Records> c = LayerContours();
  ASSERT_EQ(c.size(), 2u);
  ASSERT_EQ(c[0].size(), 5u);  // the source first
  EXPECT_EQ(float(c[0][1].X), 20.0f);
  // The correction runs right of the travel: outside the counter-clockwise square.
  for (const TElementRec& e : c[1]) {
    // The distance has no sign, so the Inside check is needed to tell an outward offset from an
    // inward one.
    EXPECT_NEAR(BoundaryDistance({e.X, e.Y}, square_), 1.0, 0.05);
    EXPECT_FALSE(Inside({e.X, e.Y}, square_));
  }
  // Without the flag only the correction.
  PutRecords(layer_, {});
  // The selection is not written again here, so the first call must have left it usable.
  ASSERT_TRUE(CorrectSelection(0, 1.0f));
  EXPECT_EQ(LayerContours().size(), 1u);
}

TEST_F(OffsetCommands, OutlineCornersFollowTheRoundFlagNotTheSettings) {
  TCorrectionSettingsRec before{};
  ReadSection(kCorrectionSection, &before, kCorrectionSectionSize);
  // Largest distance of a layer point from the square. At distance 1 a round corner stays 1 away,
  // while a sharp one ends at (21, 21), about 1.414 from (20, 20).
  auto farthest = [&] {
    double far = 0;
    for (const TElementRec& e : GetRecords(layer_)) far = std::max(far, BoundaryDistance({e.X, e.Y}, square_));
    return far;
  };
  // The outline takes the selection's place: the square is selected again
  // before each run.
  auto reselect = [&] {
    PutRecords(layer_, {});
    PutRecords(SelectionFilePath(), ToRecords(square_));
    SelectionActive = 1;
  };
  ASSERT_TRUE(CorrectOutlineCommand(1, 1, 0, 1.0f));
  EXPECT_NEAR(farthest(), 1.0, 0.02);  // round corners keep the distance
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_TRUE(GetRecords(SelectionFilePath()).empty());
  reselect();
  ASSERT_TRUE(CorrectOutlineCommand(1, 0, 0, 1.0f));
  EXPECT_NEAR(farthest(), std::sqrt(2.0), 0.02);  // sharp corners reach out
  TCorrectionSettingsRec after{};
  ReadSection(kCorrectionSection, &after, kCorrectionSectionSize);
  // Both records start value-initialised, so fields that the section does not fill compare equal
  // and a difference means that the settings were rewritten.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // Inside: the contours are reversed first, the outline runs inside.
  reselect();
  ASSERT_TRUE(CorrectOutlineCommand(0, 1, 1, 1.0f));
  const std::vector<Records> c = LayerContours();
  ASSERT_EQ(c.size(), 2u);
  for (const TElementRec& e : c[1]) EXPECT_TRUE(Inside({e.X, e.Y}, square_));
}

TEST_F(OffsetCommands, AFullDiskLeavesTheLayerAndTheSelectionAsTheyWere) {
  // The outline with the source removed, on a disk that takes files of a
  // growing size: every run either puts the whole outline into the layer or
  // shows the write error and changes neither the layer nor the selection.
  WriteFile(kTextFileName, MakeTextFile({{8, "Write error"}}, 3000));
  OpenTextFile();
  auto bytes = [](const Records& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TElementRec));
  };
  const Records source = GetRecords(SelectionFilePath());
  // An unrestricted run supplies the reference bytes. It uses up the selection, which is why the
  // loop writes source back before each try.
  ASSERT_TRUE(CorrectOutlineCommand(1, 1, 0, 1.0f));
  const Records whole = GetRecords(layer_);
  ASSERT_GT(whole.size(), source.size());
  int failed = 0, done = 0;
  // From just above the selection's size to past the largest work file.
  for (rlim_t limit = 80; limit <= rlim_t(1) << 20; limit = limit * 5 / 4 + 13) {
    PutRecords(layer_, {});
    PutRecords(SelectionFilePath(), source);
    SelectionActive = 1;
    const uint32_t boxes = LastMessageBox().shownCount;
    bool ok = false;
    {
      // The limit ends with this block, because the next round has to write its starting files in
      // full. The answering input is installed before the call so that the write error box gets
      // its key.
      FileSizeLimit full(limit);
      UseInput(std::make_unique<AnswerEachBox>('O'));
      ok = CorrectOutlineCommand(1, 1, 0, 1.0f);
    }
    ClearKeyQueue();
    if (ok) {
      ++done;
      EXPECT_EQ(bytes(GetRecords(layer_)), bytes(whole)) << limit;
      EXPECT_EQ(LastMessageBox().shownCount, boxes) << limit;
    } else {
      ++failed;
      EXPECT_TRUE(GetRecords(layer_).empty()) << limit;
      EXPECT_EQ(bytes(GetRecords(SelectionFilePath())), bytes(source)) << limit;
      EXPECT_EQ(SelectionActive, 1) << limit;
      ASSERT_GE(LastMessageBox().shownCount, boxes + 1) << limit;
      EXPECT_NE(LastMessageBox().text.find("Write error"), std::string::npos) << limit;
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(done, 0);
}

TEST_F(OffsetCommands, NothingIsDoneWithoutASelectionOrADistance) {
  EXPECT_FALSE(CorrectOutlineCommand(1, 1, 0, 0.0005f));
  // The test removes the file but does not clear SelectionActive. Other tests succeed with the
  // distance 1.0 used below, so the last refusal comes from the missing selection.
  std::remove(SelectionFilePath().c_str());
  EXPECT_FALSE(ToolCorrectionCommand(0));
  EXPECT_FALSE(OffsetPathCommand(0));
  EXPECT_FALSE(CorrectOutlineCommand(1, 1, 0, 1.0f));
  EXPECT_TRUE(GetRecords(layer_).empty());
}

TEST_F(OffsetCommands, RingsClearTheAreaBetweenTheContourAndTheFrame) {
  ASSERT_TRUE(CorrectSelection(kCorrectionRingsFlag, 1.0f));
  const Records r = GetRecords(layer_);
  ASSERT_GT(r.size(), 20u);
  double nearest = 1e9;
  for (const TElementRec& e : r) {
    if (e.Op != kOpMove && e.Op != kOpDraw) continue;
    // The rings may pass the work area by the distance: -5 - 1 = -6 and 25 + 1 = 26, with 0.01 for
    // rounding.
    EXPECT_GE(float(e.X), -6.0f - 0.01f);
    EXPECT_LE(float(e.X), 26.0f + 0.01f);
    EXPECT_FALSE(Inside({e.X, e.Y}, {{{0.01, 0.01}, {19.99, 0.01}, {19.99, 19.99}, {0.01, 19.99}}}));
    const double d = BoundaryDistance({e.X, e.Y}, square_);
    // The source's own points lie at distance 0 and would hide the rings. Skipping everything up
    // to 0.5 leaves the innermost ring, expected 1 away.
    if (d > 0.5) nearest = std::min(nearest, d);
  }
  EXPECT_NEAR(nearest, 1.0, 0.05);
}

// The commands put their result in place of the selection, which is
// dropped: the layer then holds what the milling path's own runs append at
// the same distance (the rings with the source among them), nothing else.
TEST_F(OffsetCommands, CommandsPutTheirResultInPlaceOfTheSelection) {
  // Pairs a call that gets the distance as an argument with the command that asks for it; both
  // must yield the same records.
  struct Case {
    const char* name;
    std::function<bool()> appended;
    std::function<bool()> command;
  };
  const Case cases[] = {
      {"radius correction", [] { return CorrectSelection(0, 1.0f); },
       [] { return ToolCorrectionCommand(kCorrectionAskDistance); }},
      {"rings", [] { return CorrectSelection(kCorrectionRingsFlag, 1.0f); },
       [] { return ToolCorrectionCommand(kCorrectionAskDistance | kCorrectionRingsFlag); }},
      {"offset path", [] { return OffsetPathSelection(1.0f); },
       [] { return OffsetPathCommand(kCorrectionAskDistance); }},
  };
  auto reselect = [&] {
    PutRecords(layer_, {});
    PutRecords(SelectionFilePath(), ToRecords(square_));
    SelectionActive = 1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reselect();
    ASSERT_TRUE(c.appended());
    const Records appended = GetRecords(layer_);
    ASSERT_GT(appended.size(), 4u);
    reselect();
    // The command asks for its distance, so "1" and Enter are queued beforehand. They match the
    // 1.0 that the appended run got as an argument.
    std::deque<platform::Message> steps{MoveTo(5, 5)};
    AppendTyped(steps, "1\r");
    UseFieldFeed(std::move(steps));
    ASSERT_TRUE(c.command());
    ClearKeyQueue();
    const Records layer = GetRecords(layer_);
    ASSERT_EQ(layer.size(), appended.size());
    EXPECT_EQ(RecordBytes(layer), RecordBytes(appended));
    EXPECT_TRUE(GetRecords(SelectionFilePath()).empty());
    EXPECT_EQ(SelectionActive, 0);
  }
}

TEST_F(OffsetCommands, PlainOffsetPathAndThe3DCentreLine) {
  ASSERT_TRUE(OffsetPathSelection(1.0f));
  const Records path = GetRecords(layer_);
  ASSERT_GT(path.size(), 4u);
  for (const TElementRec& e : path) EXPECT_EQ(float(e.Z), 0.0f);

  PutRecords(layer_, {});
  PutRecords(SelectionFilePath(), ToRecords(square_));
  SelectionActive = 1;
  // Here the selection is replaced, not dropped: the centre line takes over its file,
  // SelectionActive stays 1 and the square goes to the layer as five records.
  CentreLine3D(1, 20.0f, 0.6283185f);
  EXPECT_EQ(SelectionActive, 1);
  const Records s = GetRecords(SelectionFilePath());
  ASSERT_GT(s.size(), 8u);
  float deepest = 0;
  for (const TElementRec& e : s) deepest = std::max(deepest, float(e.Z));
  EXPECT_FLOAT_EQ(deepest, 1.0f);  // stretched: the middle of the square is 10 of 20 away
  EXPECT_EQ(GetRecords(layer_).size(), 5u);  // the source went back to the layer
}

TEST_F(OffsetCommands, CentreLineAnsweredNoLeavesTheLayerAndYesAppendsIt) {
  auto answer = [](const char* key) {
    std::deque<platform::Message> steps{platform::Message{MainWindow, platform::kMsgMouseMove, 0, 5, 5}};
    AppendTyped(steps, std::string(40, key[0]));
    UseFieldFeed(std::move(steps));
  };
  // Clockwise, so that the right of the travel (the side the command uses) is inside.
  Ring cw = square_[0];
  std::reverse(cw.begin(), cw.end());
  PutRecords(SelectionFilePath(), ToRecords({cw}));
  answer("n");
  // Answering no must also keep the selection, since the "y" run below writes no new square.
  EXPECT_FALSE(CentreLinePath(0.5f));
  EXPECT_TRUE(GetRecords(layer_).empty());
  answer("y");
  EXPECT_TRUE(CentreLinePath(0.5f));
  const Records r = GetRecords(layer_);
  ASSERT_FALSE(r.empty());
  for (const TElementRec& e : r) {
    EXPECT_TRUE(Inside({e.X, e.Y}, square_));
    EXPECT_GT(BoundaryDistance({e.X, e.Y}, square_), 0.01);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
