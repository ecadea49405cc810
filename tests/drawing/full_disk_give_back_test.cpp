// The drawing commands that take the user's contours out of a layer or the
// selection, and those that leave a copy the user keeps, on a full disk: at
// every limit the failing write meets (its first byte, inside its second
// block, its last record) each contour still stands whole in a layer or the
// selection, no torn piece of one is left, and a message said so.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "drawing/contour_cutting.h"
#include "drawing/contour_joining.h"
#include "drawing/corner_restore.h"
#include "drawing/drag_transform.h"
#include "drawing/segment_tools.h"
#include "drawing/selection_parking.h"
#include "drawing/edit_commands.h"
#include "drawing/selection_offsets.h"
#include "drawing/selection_transform.h"
#include "drawing/transform_fixture.h"
#include "drawing/vertex_edit.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/texts.h"
#include "support/contour_disk_fixture.h"
#include "support/file_size_limit.h"
#include "ui/layer_chooser.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::BytesOf;
using testing::RecordBytes;
using testing::Records;
using testing::UserContours;

class FullDiskGiveBackTest : public testing::TransformFixture {
 public:
  // The drawing afresh, nothing selected, layer 0 current, no undo levels.
  void Reset() {
    testing::WriteContourDrawing();
    SelectionActive = 0;
    CurrentLayer = 0;
    FreeUndoStores();
    UpdateAllLayerCounts();
    FeedAnsweringBoxes({});
  }
  // A contour of layer 0 (0 the square, 1 the polygon, 2 the triangle) cut
  // out into the selection.
  void SelectFromLayer0(int which) {
    const testing::DiskContours& c = UserContours();
    const Records* contours[] = {&c.Square0, &c.Polygon, &c.Triangle};
    Records rest;
    for (int i = 0; i < 3; ++i)
      if (i != which) rest.insert(rest.end(), contours[i]->begin(), contours[i]->end());
    PutLayer(0, rest);
    Select(*contours[which]);
    UpdateAllLayerCounts();
  }
  // Layer 0 in the order polygon, triangle, square.
  void SquareAndTriangleLast() {
    const testing::DiskContours& c = UserContours();
    PutLayer(0, testing::Joined({c.Polygon, c.Triangle, c.Square0}));
    UpdateAllLayerCounts();
  }
  static std::deque<platform::Message> ClickOnLayer(int16_t mode, int16_t layer) {
    const TButtonRec cell = LayerPanelCell(LayerPanelGeometry(mode, 0), layer);
    return testing::ClickAt((cell.X1 + cell.X2) / 2, (cell.Y1 + cell.Y2) / 2);
  }
  static std::deque<platform::Message> ClickOnWorld(float x, float y) {
    const platform::Point p = Pixel(x, y);
    return testing::ClickAt(p.x, p.y);
  }
  static std::deque<platform::Message> RightClick() {
    const platform::Point p = Pixel(50, 95);
    return testing::RightClickAt(p.x, p.y);
  }
};

// Sizes of the fixture, in bytes.
const int64_t kSquare = BytesOf(UserContours().Square0);
const int64_t kPolygon = BytesOf(UserContours().Polygon);
const int64_t kTriangle = BytesOf(UserContours().Triangle);
const int64_t kLayer0 = BytesOf(UserContours().Layer0());
const int64_t kRecord = int64_t(sizeof(TElementRec));

TEST_F(FullDiskGiveBackTest, EveryContourStandsWholeAndTheFailureIsShown) {
  using Self = FullDiskGiveBackTest;
  const testing::DiskContours& c = UserContours();
  const struct {
    const char* what;
    std::function<void(Self&)> arrange;
    std::function<void()> command;
    int64_t before, bytes;  // the write that is to fail
  } cases[] = {
      // The selection moved to layer 2, and moved with a copy kept in layer
      // 0: its append to layer 2, and the kept copy's append to layer 0.
      {"selection to a layer",
       [&](Self& t) {
         t.SelectFromLayer0(1);
         t.FeedAnsweringBoxes({ClickOnLayer(kLayerPanelChooseAny, 2)});
       },
       [] { SelectionToLayer(false); }, BytesOf(c.Square2), kPolygon},
      {"selection copied to a layer",
       [&](Self& t) {
         t.SelectFromLayer0(1);
         t.FeedAnsweringBoxes({ClickOnLayer(kLayerPanelChooseAny, 2)});
       },
       [] { SelectionToLayer(true); }, BytesOf(c.Square2), kPolygon},
      {"selection copied to a layer, its copy kept",
       [&](Self& t) {
         t.SelectFromLayer0(1);
         t.FeedAnsweringBoxes({ClickOnLayer(kLayerPanelChooseAny, 2)});
       },
       [] { SelectionToLayer(true); }, kLayer0 - kPolygon, kPolygon},
      // The parallel to one side not keeping its source: the scratch copy of
      // the polygon, and the parallel of the square behind layer 0's rest.
      {"parallel to the side of the polygon", [&](Self& t) { t.SelectFromLayer0(1); },
       [] { OffsetSelectionToSide(1, true, false); }, 0, kPolygon},
      {"parallel to the side of the square", [&](Self& t) { t.SelectFromLayer0(0); },
       [] { OffsetSelectionToSide(1, true, false); }, kLayer0 - kSquare, kRecord},
      // A vertex of the polygon deleted, moved, given a depth: the edited
      // polygon goes back behind layer 0's rest.
      {"vertex deleted", [](Self& t) { t.FeedAnsweringBoxes({Typed("35 55")}); },
       [] { DeleteVertices(0); }, kLayer0 - kPolygon, kPolygon - kRecord},
      {"vertex moved", [](Self& t) { t.FeedAnsweringBoxes({Typed("35 55"), Typed("30 55")}); },
       [] { MoveVertices(); }, kLayer0 - kPolygon, kPolygon},
      {"vertex depth", [](Self& t) { t.FeedAnsweringBoxes({Typed("35 55"), Typed("2")}); },
       [] { SetVertexDepth(); }, kLayer0 - kPolygon, kPolygon},
      // The triangle replaced by a rectangle, by its drill point, and
      // given back after Escape at the turn menu.
      {"replaced by a shape", [](Self& t) { t.FeedAnsweringBoxes({Typed("80 10")}); },
       [] { ReplaceByShape(kShapeRectangle); }, kLayer0 - kTriangle, 5 * kRecord},
      {"replaced by a shape, Escape at the turn menu",
       [](Self& t) {
         const platform::Point a = Pixel(65, 5), b = Pixel(95, 30);
         std::deque<platform::Message> drag = {testing::MoveTo(a.x, a.y),
                                               testing::LeftDown(a.x, a.y)};
         for (int i = 1; i <= 5; ++i)
           drag.push_back(
               testing::MoveWithLeft(a.x + (b.x - a.x) * i / 5, a.y + (b.y - a.y) * i / 5));
         drag.push_back(testing::LeftUp(b.x, b.y));
         t.FeedAnsweringBoxes({drag, testing::KeyStrokeOf("Esc")});
       },
       [] { ReplaceByShape(kShapeRectangle); }, kLayer0 - kTriangle, kTriangle},
      {"replaced by drill points", [](Self& t) { t.FeedAnsweringBoxes({Typed("80 10")}); },
       [] { ContoursToDrillPoints(); }, kLayer0 - kTriangle, 2 * kRecord},
      // Contours copied from layer 0 into layer 2: the picked polygon goes
      // back to layer 0 first; then the square of layer 2 copied into
      // layer 0, the copy kept.
      {"copied from a layer, given back",
       [](Self& t) {
         CurrentLayer = 2;
         t.FeedAnsweringBoxes({ClickOnLayer(kLayerPanelChoose3, 0), ClickOnWorld(35, 55), RightClick()});
       },
       [] { CopyFromLayer(); }, kLayer0 - kPolygon, kPolygon},
      {"copied from a layer, its copy kept",
       [](Self& t) {
         t.FeedAnsweringBoxes({ClickOnLayer(kLayerPanelChoose3, 2), ClickOnWorld(30, 75), RightClick()});
       },
       [] { CopyFromLayer(); }, kLayer0, BytesOf(c.Square2)},
      // The copies kept in layer 0 of a mirror, a drag and a transform.
      {"mirror keeping the old place",
       [&](Self& t) {
         t.SelectFromLayer0(1);
         t.FeedAnsweringBoxes({testing::KeyStrokeOf("N")});
       },
       [] { MirrorAboutBox(1); }, kLayer0 - kPolygon, kPolygon},
      {"copy by drag",
       [&](Self& t) {
         t.SelectFromLayer0(1);
         t.FeedAnsweringBoxes({Typed("0 0"), Typed("5 -2")});
       },
       [] { DragTransform(kDragMove, kPlaceCopy); }, kLayer0 - kPolygon, kPolygon},
      {"transform with a duplicate", [&](Self& t) { t.SelectFromLayer0(1); },
       [] {
         TTransformValues v;
         v.Mode = kTransformPosition;
         v.InputKind = kInputRelative;
         v.ApplyKind = kApplyDuplicate;
         v.X = 5;
         v.Y = 0;
         TBoxRec box;
         SelectionBox(box);
         ApplyTransform(v, box);
       },
       kLayer0 - kPolygon, kPolygon},
      // The contour tools: what they make of the picked contours goes behind
      // the rest of layer 0. The picked ones stand last there, so that taking
      // them out only cuts the file short (a full disk refuses no rewrite in
      // place, the file-size limit would). The square and the triangle
      // joined at (10, 10) over a bridge (4 + 5 records); the square picked
      // at its start and run on to the triangle's start, or by one segment;
      // the triangle's start moved before the nearest line (as many records
      // as before).
      {"joined at end points",
       [](Self& t) {
         t.SquareAndTriangleLast();
         t.FeedAnsweringBoxes({Typed("10 10")});
       },
       [] { JoinAtEndPoints(); }, kPolygon, kSquare + kTriangle},
      {"two lines joined",
       [](Self& t) {
         t.SquareAndTriangleLast();
         t.FeedAnsweringBoxes({Typed("10 10"), Typed("70 10")});
       },
       [] { JoinTwoLines(); }, kPolygon, kSquare + kTriangle},
      {"contour continued",
       [](Self& t) {
         t.SquareAndTriangleLast();
         t.FeedAnsweringBoxes({Typed("10 10"), Typed("5 5")});
       },
       [] { ContinueContour(); }, kLayer0 - kSquare, kSquare + kRecord},
      {"shortened to a line", [](Self& t) { t.FeedAnsweringBoxes({Typed("70 10")}); },
       [] { ShortenToLine(); }, kLayer0 - kTriangle, kTriangle},
      // The square cut from corner to corner into two triangles of 4
      // records; bridged over to the triangle as its island: the square from
      // its last vertex, the bridge, the triangle from its last vertex and
      // back (10 records).
      {"closed contour split",
       [](Self& t) {
         t.SquareAndTriangleLast();
         t.FeedAnsweringBoxes({Typed("10 10"), Typed("20 20")});
       },
       [] { SplitClosedContour(); }, kLayer0 - kSquare, 8 * kRecord},
      {"closed contour bridged to an island",
       [](Self& t) {
         t.SquareAndTriangleLast();
         t.FeedAnsweringBoxes({Typed("10 10"), Typed("70 10")});
       },
       [] { SplitClosedContour(); }, kPolygon, 10 * kRecord},
  };
  for (const auto& k : cases) {
    for (const rlim_t limit : testing::FullDiskLimits(k.before, k.bytes)) {
      SCOPED_TRACE(std::string(k.what) + " at " + std::to_string(limit) + " bytes");
      Reset();
      k.arrange(*this);
      const uint32_t shown = LastMessageBox().shownCount;
      {
        testing::FileSizeLimit full(limit);
        k.command();
      }
      EXPECT_GT(LastMessageBox().shownCount, shown);
      EXPECT_TRUE(testing::UserContoursStandWhole(SelectionActive != 0));
    }
  }
}

// A close while the rest of a selection is parked (as Deselect picked and
// the merge park it) and the working selection holds a contour picked out of
// the layer: the parked selection goes back over the working one only when
// that stands elsewhere too.
TEST_F(FullDiskGiveBackTest, AClosePutsAParkedSelectionBackOverNoContourOfTheUsers) {
  const testing::DiskContours& c = UserContours();
  const std::string parked = WorkFolder + kDeselectRestFileName;
  for (const bool layerTakesIt : {true, false}) {
    SCOPED_TRACE(layerTakesIt ? "the layer takes the working selection" : "nothing takes it");
    Reset();
    PutLayer(0, c.Triangle);
    Select(c.Polygon);
    ASSERT_TRUE(ParkSelection(parked, true));
    // The square picked from the layer into the working selection.
    Select(c.Square0);
    {
      // Neither the parked selection nor, but for the first case, layer 0
      // can grow by the square.
      testing::FileSizeLimit full(layerTakesIt ? rlim_t(kTriangle + kSquare) : rlim_t(kTriangle));
      PutBackHeldAside();
    }
    if (layerTakesIt) {
      EXPECT_TRUE(testing::UserContoursStandWhole(true));
      EXPECT_TRUE(RecordBytes(Selection()) == RecordBytes(c.Polygon));
    } else {
      // Both stay where they were.
      EXPECT_EQ(RecordBytes(Selection()), RecordBytes(c.Square0));
      EXPECT_TRUE(RecordBytes(testing::GetRecords(parked)) == RecordBytes(c.Polygon));
      EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(c.Triangle));
    }
  }
}

// The same parking when the session is killed instead: the next start finds
// the hold on disk and puts it back as the close would, the working
// selection kept behind the parked one.
TEST_F(FullDiskGiveBackTest, AKillLeavesTheParkedSelectionForTheStartToPutBack) {
  const testing::DiskContours& c = UserContours();
  const std::string parked = WorkFolder + kDeselectRestFileName;
  Reset();
  PutLayer(0, c.Triangle);
  Select(c.Polygon);
  ASSERT_TRUE(ParkSelection(parked, true));
  // The square picked: a pick's cut marks it as the user's on disk, which
  // is what the start joins to the parked selection.
  Select(c.Square0);
  MarkSelectionUserRecords();
  // The kill: the holds in memory go, the record on disk stays.
  const std::string record = WorkFolder + kHeldAsideRecordName;
  std::filesystem::copy_file(record, record + ".kept");
  ForgetHeldAside();
  std::filesystem::rename(record + ".kept", record);
  EXPECT_EQ(PutBackRecordedHolds().Done, 1);
  EXPECT_TRUE(RecordBytes(Selection()) == RecordBytes(testing::Joined({c.Polygon, c.Square0})));
  EXPECT_FALSE(FileExists(parked));
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(c.Triangle));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
