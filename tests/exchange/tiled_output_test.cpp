/*
 * Tests how a work area is cut into tiles and how each tile is then sent out. The walk over tile
 * corners is checked on its own, as a plain function of settings and area. For the output run, the
 * fixture swaps the panel, dialog, file builder, questions and exporters for routines that answer
 * at once and record what they were handed, so a test calls OutputMachiningTiles and then reads
 * those records. The last test puts the real routines back and drives the dialog itself with
 * queued input.
 */
#include "exchange/output/tiled_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "drawing/selection.h"
#include "support/contour_disk_fixture.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using Corners = std::vector<std::pair<float, float>>;

// Turns the corners into float pairs, so that a whole walk can be compared with a literal list in
// one step, order included.
Corners Walk(float w, float h, float ox, float oy, uint8_t corner, const TBoxRec& area) {
  TTileSettings t;
  t.Width = w;
  t.Height = h;
  t.OverlapX = ox;
  t.OverlapY = oy;
  t.Corner = corner;
  Corners out;
  for (const TProfilePointRec& p : WalkTiles(t, area)) out.emplace_back(float(p.X), float(p.Y));
  return out;
}

TEST(TileWalk, RowsAndColumnsFromEachCorner) {
  const TBoxRec area{{1, 0, 0}, {5, 300, 200}};
  struct Case {
    const char* what;
    Corners got, want;
  };
  // Each step is the tile size less the overlap, and a row ends with the first tile that reaches
  // the far edge. With width 100 and overlap 25 the step is 75: the tile at 150 ends at 250, short
  // of 300, so one more follows at 225 and sticks out to 325. From the top, a height of 120 puts
  // the first row at 200 - 120 = 80, and the step of 80 leads to 0.
  const Case cases[] = {
      {"a tile as wide as the area fills its row", Walk(300, 100, 0, 0, 1, area),
       {{0, 100}, {0, 0}}},
      {"overlap of half a tile: half a tile on", Walk(100, 200, 50, 0, 1, area),
       {{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}}},
      {"overlap of a quarter: three quarters on", Walk(100, 200, 25, 0, 1, area),
       {{0, 0}, {75, 0}, {150, 0}, {225, 0}}},
      {"rows overlap downwards from the top", Walk(300, 120, 0, 40, 1, area),
       {{0, 80}, {0, 0}}},
      {"top right walks left", Walk(150, 200, 0, 0, 2, area), {{150, 0}, {0, 0}}},
      {"bottom right walks left and up", Walk(100, 100, 0, 0, 4, area),
       {{200, 0}, {100, 0}, {0, 0}, {200, 100}, {100, 100}, {0, 100}}},
      {"an unknown corner acts as top left", Walk(150, 200, 0, 0, 9, area), {{0, 0}, {150, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

class TiledOutputTest : public testing::DialogFolder {
 protected:
  TiledOutputTest() : DialogFolder({{8, "Error writing the file!"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    savedArea_ = WorkArea;
    // An area of 200 x 100 with tiles of 100 x 100 and no overlap gives exactly two tiles side by
    // side.
    WorkArea = TBoxRec{{1, 0, 0}, {5, 200, 100}};
    TTileSettings t;
    t.Width = t.Height = 100;
    t.OverlapX = t.OverlapY = 0;
    t.Corner = 3;
    // The replaced dialog below only confirms, so the tiles are made with the settings stored
    // here.
    WriteTileSettings(t);
    TTileRoutines& r = TileRoutines();
    r.RunLayerPanel = [](TOutputLayers& s) {
      s[0] = 1;
      return true;
    };
    // Tile 1 (0..100) holds only moves, tile 2 (100..200) a line.
    r.BuildMachiningFile = [](const std::string&, const std::string& target,
                              const uint8_t(&)[kLayerOrderSize], bool, bool) {
      PutRecords(WorkFolder + target, {Move(10, 10), Move(20, 20), Move(110, 10), Draw(150, 50)});
    };
    r.TileOutputDialog = [] { return true; };
    r.AskSendTile = [this](int32_t n) {
      asked.push_back(n);
      return answer;
    };
    r.AskAbort = [this] {
      ++abortQuestions;
      return true;
    };
    // The records are read during the call, so each entry holds the file as it stood when its tile
    // was sent.
    r.ExportMenu = [this](const std::string& file) { sent.push_back(GetRecords(WorkFolder + file)); };
    r.DispatchImportExport = [this](const std::string& file, bool) {
      // The command code is a global, so it is noted while the dispatcher runs.
      dispatched.push_back(CommandCode);
      sent.push_back(GetRecords(WorkFolder + file));
      return true;
    };
  }
  void TearDown() override {
    // The replaced routines hold a pointer to this fixture and must not outlive it.
    ResetTileRoutines();
    WorkArea = savedArea_;
    DialogFolder::TearDown();
  }
  std::vector<int32_t> asked;
  std::vector<Records> sent;
  std::vector<int16_t> dispatched;
  bool answer = true;
  int abortQuestions = 0;
  TBoxRec savedArea_{};
};

TEST_F(TiledOutputTest, ATileOfMovesIsSkippedAndTheNextKeepsItsNumber) {
  OutputMachiningTiles();
  EXPECT_EQ(asked, (std::vector<int32_t>{2}));
  ASSERT_EQ(sent.size(), 1u);
  // The line of tile 2, moved so that the tile's corner (100, 0) is the origin.
  const Records& tile = sent[0];
  // The line from (110, 10) to (150, 50) loses 100 in X and becomes (10, 10) to (50, 50); the
  // moves of tile 1 leave no record here.
  ASSERT_EQ(tile.size(), 2u);
  EXPECT_EQ(int(tile[0].Op), int(kOpMove));
  EXPECT_EQ((std::vector<float>{tile[0].X, tile[0].Y, tile[1].X, tile[1].Y}),
            (std::vector<float>{10, 10, 50, 50}));
  EXPECT_EQ(ReadOutputLayers()[0], 1);
}

TEST_F(TiledOutputTest, AbortingAtTheQuestionSendsNothingMore) {
  answer = false;
  OutputMachiningTiles();
  EXPECT_EQ(asked, (std::vector<int32_t>{2}));
  EXPECT_EQ(abortQuestions, 1);
  EXPECT_TRUE(sent.empty());
  // A cancelled dialog sends nothing at all.
  answer = true;
  // The answer is yes again, so only the cancelled dialog can keep the tiles back.
  TileRoutines().TileOutputDialog = [] { return false; };
  OutputMachiningTiles();
  EXPECT_TRUE(sent.empty());
}

TEST_F(TiledOutputTest, TheHandOffTargetGoesThroughTheDispatcher) {
  const uint8_t before = GetOutputTarget();
  SetOutputTarget(2);
  OutputMachiningTiles();
  EXPECT_EQ(dispatched, (std::vector<int16_t>{3113}));
  EXPECT_EQ(sent.size(), 1u);
  SetOutputTarget(before);
}

// The selection goes back to its layer before the tiles are made; when the
// layer cannot take it (a full disk) it stays selected as it was, the
// failure is shown and no tile is sent.
TEST_F(TiledOutputTest, ASelectionTheLayerCannotTakeBackStaysSelected) {
  const testing::DiskContours& c = testing::UserContours();
  testing::WriteContourDrawing();
  PutRecords("Layer0.TMP", testing::Joined({c.Square0, c.Triangle}));
  PutRecords(kSelectionFileName, c.Polygon);
  SelectionActive = 1;
  uint32_t boxes = 0;
  {
    // The limit equals the layer's present size, so appending even one record fails. The block
    // ends before the checks, so that the limit covers the output run alone.
    const testing::FileSizeLimit full(rlim_t(GetFileSize("Layer0.TMP")));
    boxes = testing::CountMessageBoxes([] { OutputMachiningTiles(); });
  }
  EXPECT_TRUE(testing::UserContoursStandWhole(SelectionActive != 0));
  EXPECT_EQ(SelectionActive, 1);
  const Records kept = GetRecords(kSelectionFileName);
  // The sizes are compared first, which keeps memcmp within both buffers.
  EXPECT_TRUE(kept.size() == c.Polygon.size() &&
              std::memcmp(kept.data(), c.Polygon.data(), kept.size() * sizeof(TElementRec)) == 0);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(sent.empty());
  // The flag is global and would otherwise reach the next test.
  SelectionActive = 0;
}

TEST_F(TiledOutputTest, TheDialogKeepsItsSettingsWhenLeftWithEscOrTheRightButton) {
  ResetTileRoutines();
  // The dialog is called directly, without the build step before it, so the drawing is put in
  // place by hand.
  PutRecords(WorkFolder + "VekTiles.TMP", {Move(10, 10), Draw(150, 50)});
  // A click whose button stays down for a poll of its own: the dialog looks
  // at the buttons once a round, and a press let go within the round is not
  // a click.
  auto heldClick = [](std::deque<platform::Message>& steps, int32_t x, int32_t y) {
    steps.push_back(testing::MoveTo(x, y));
    steps.push_back(testing::LeftDown(x, y));
    steps.push_back(testing::MoveWithLeft(x, y));
    steps.push_back(testing::LeftUp(x, y));
  };
  // The second corner button (top right), then Esc.
  const int32_t x1 = ScreenLastColumn - 176;
  std::deque<platform::Message> steps;
  // Buttons two and four share this column and lie 40 pixels apart in height.
  heldClick(steps, x1 + 40 + 56 + 20, 16 * 13 + 16);
  Key(steps, "Esc");
  Feed(steps);
  EXPECT_FALSE(TileOutputDialog());
  // The dialog reports a cancel, yet the corner chosen before Esc is already stored.
  EXPECT_EQ(ReadTileSettings().Corner, 2);
  // The fourth corner, then the right button.
  std::deque<platform::Message> right;
  heldClick(right, x1 + 40 + 56 + 20, 16 * 13 + 40 + 16);
  for (const auto& m : testing::RightClickAt(100, 100)) right.push_back(m);
  Feed(right);
  EXPECT_FALSE(TileOutputDialog());
  // The first round left a 2 in the settings, so a 4 can only come from this round.
  EXPECT_EQ(ReadTileSettings().Corner, 4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
