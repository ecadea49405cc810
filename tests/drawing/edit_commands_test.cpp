// The 2D edit commands on the selection: quarter turns about the reference
// marker or the box centre, mirrors about the box and about a line, and
// scaling to a typed length.
#include "drawing/edit_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/transform_fixture.h"
#include "foundation/element_file_utils.h"
#include "support/message_boxes.h"
#include "ui/layer_chooser.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::PutRecords;
using testing::RecordBytes;
using testing::Records;
using testing::Square;

class EditCommandsTest : public testing::TransformFixture {
 protected:
  static void ExpectNear(const Records& got, const Records& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Op, expected[i].Op) << i;
      EXPECT_NEAR(+got[i].X, +expected[i].X, 1e-4) << i;
      EXPECT_NEAR(+got[i].Y, +expected[i].Y, 1e-4) << i;
      EXPECT_EQ(+got[i].Z, +expected[i].Z) << i;
    }
  }
  static std::deque<platform::Message> Key(const char* name) {
    return testing::KeyStrokeOf(name);
  }
  // A click on a layer's cell of the layer panel in the mode.
  static std::deque<platform::Message> ClickOnLayer(int16_t mode, int16_t layer) {
    const TButtonRec cell = LayerPanelCell(LayerPanelGeometry(mode, 0), layer);
    return testing::ClickAt((cell.X1 + cell.X2) / 2, (cell.Y1 + cell.Y2) / 2);
  }
};

TEST_F(EditCommandsTest, QuarterTurnsAboutTheMarkerElseTheBoxCentre) {
  // An inserted file's marker at (0, 0) is the centre; a tool record keeps
  // its values.
  const TElementRec marker{kOpMove, 0, 0, -3}, tool{151, 7, 8, 9};
  Select({marker, Move(10, 0), Draw(20, 0), tool});
  TProfilePointRec ref{};
  ASSERT_TRUE(SelectionReferencePoint(ref));
  RotateQuarter(1);
  ExpectNear(Selection(), {marker, Move(0, 10), Draw(0, 20), tool});
  // Without a marker: about the box centre (15, 0), clockwise.
  Select({Move(10, 0), Draw(20, 0)});
  EXPECT_FALSE(SelectionReferencePoint(ref));
  RotateQuarter(0);
  ExpectNear(Selection(), {Move(15, 5), Draw(15, -5)});
}

TEST_F(EditCommandsTest, MirrorAboutTheBoxKeepsTheDirectionOfTravel) {
  // Yes: mirrored about the left edge X = 0, the counter-clockwise square
  // stays counter-clockwise and leaves nothing behind.
  Select(Square(0, 0, 10, 5));
  Feed({Key("J")});
  MirrorAboutBox(1);
  ExpectNear(Selection(), {Move(0, 0), Draw(0, 5), Draw(-10, 5), Draw(-10, 0), Draw(0, 0)});
  EXPECT_TRUE(LayerRecords(0).empty());
  // No: about the top edge; the old image stays in the layer.
  Select(Square(0, 0, 10, 5));
  Feed({Key("N")});
  MirrorAboutBox(6);
  ExpectNear(Selection(), {Move(0, 10), Draw(0, 5), Draw(10, 5), Draw(10, 10), Draw(0, 10)});
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(Square(0, 0, 10, 5)));
  // A selection at most 0.01 wide and high is not mirrored (and nothing is asked).
  const Records dot = {Move(3, 3), Draw(3.005f, 3.005f)};
  Select(dot);
  MirrorAboutBox(2);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(dot));
}

// The selection as each replacement of it finds it just before its rename:
// what a kill there leaves.
std::vector<Records> SeenBeforeRenames;
TReplaceWatch KeptWatch;

bool SeeBeforeRename(const std::string& name, const std::string& beside,
                     const TWrittenBytes* held) {
  SeenBeforeRenames.push_back(testing::GetRecords(name));
  return KeptWatch.Before == nullptr || KeptWatch.Before(name, beside, held);
}

// The box mirror reverses and mirrors the selection in one replacement: a
// kill at any instant leaves it as before or as after, never reversed but
// unmirrored.
TEST_F(EditCommandsTest, MirrorAboutTheBoxReplacesTheSelectionOnce) {
  for (const char* leave : {"J", "N"}) {
    SCOPED_TRACE(leave);
    const Records before = Square(0, 0, 10, 5);
    Select(before);
    Feed({Key(leave)});
    SeenBeforeRenames.clear();
    KeptWatch = SetReplaceWatch({SeeBeforeRename, nullptr});
    SetReplaceWatch({SeeBeforeRename, KeptWatch.After});
    MirrorAboutBox(3);
    SetReplaceWatch(KeptWatch);
    ASSERT_EQ(SeenBeforeRenames.size(), 1u);
    EXPECT_EQ(RecordBytes(SeenBeforeRenames[0]), RecordBytes(before));
    // About the right edge X = 10, still counter-clockwise.
    ExpectNear(Selection(), {Move(20, 0), Draw(20, 5), Draw(10, 5), Draw(10, 0), Draw(20, 0)});
  }
}

TEST_F(EditCommandsTest, MirrorAboutALine) {
  // About the diagonal: (x, y) becomes (y, x), the contour is reversed and
  // the tool record of a selected toolpath block keeps its place and values.
  const TElementRec tool{151, 7, 8, 9};
  Select({Move(10, 0), Draw(10, 5), Draw(0, 5), tool});
  MirrorSelectionAboutLine(TProfilePointRec{10, 0, 0}, TProfilePointRec{10, 1, 1});
  ExpectNear(Selection(), {Move(5, 0), Draw(5, 10), Draw(0, 10), tool});
  // Both points the same: nothing changes.
  const std::string before = ReadFile(kSelectionFileName);
  MirrorSelectionAboutLine(TProfilePointRec{10, 2, 2}, TProfilePointRec{10, 2, 2});
  EXPECT_EQ(ReadFile(kSelectionFileName), before);
}

TEST_F(EditCommandsTest, ScaleToATypedLength) {
  // Width 10 of the box typed as 25: factor 2.5 about the lower-left corner.
  Select(Square(2, 2, 12, 6));
  Feed({Typed("25")});
  ScaleToLength(3);
  ExpectNear(Selection(), Square(2, 2, 27, 12));
  // Cancelled: scaled by 1.
  const std::string before = ReadFile(kSelectionFileName);
  Feed({Key("Esc")});
  ScaleToLength(4);
  EXPECT_EQ(ReadFile(kSelectionFileName), before);
  // A box without height cannot be scaled to a height: an error box.
  const Records flat = {Move(0, 1), Draw(9, 1)};
  Select(flat);
  EXPECT_EQ(testing::CountMessageBoxes([] { ScaleToLength(4); }), 1u);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(flat));
}

TEST_F(EditCommandsTest, SelectionCopiedToAnotherLayerAndContoursCopiedFromOne) {
  // Copy to layer 2: both layers get the selection, which is then gone.
  const Records square = Square(0, 0, 10, 10), line = {Move(50, 50), Draw(60, 60)};
  Select(square);
  Feed({ClickOnLayer(kLayerPanelChooseAny, 2)});
  SelectionToLayer(true);
  EXPECT_EQ(RecordBytes(LayerRecords(2)), RecordBytes(square));
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(square));
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(CurrentLayer, 0);
  // From layer 2 the picked line is copied into layer 0; layer 2 keeps it.
  PutRecords("Layer2.TMP", line);
  const platform::Point p = Pixel(55, 55);
  Feed({ClickOnLayer(kLayerPanelChoose3, 2), testing::ClickAt(p.x, p.y),
        testing::RightClickAt(p.x, p.y)});
  CopyFromLayer();
  EXPECT_EQ(RecordBytes(LayerRecords(2)), RecordBytes(line));
  Records expected = square;
  expected.insert(expected.end(), line.begin(), line.end());
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(expected));
  EXPECT_EQ(CurrentLayer, 0);
  EXPECT_EQ(SelectionActive, 0);
}

TEST_F(EditCommandsTest, MoveCopyModesFromTheMenuItems) {
  const struct {
    int item;
    uint8_t input, mode;
  } cases[] = {{2, kMoveInputRelative, 1},  {3, kMoveInputRelative, 7},
               {4, kMoveInputRelative, 8},  {2, kMoveInputAbsolute, 17},
               {4, kMoveInputAbsolute, 24}, {1, kMoveInputRelative, 0},
               {0, kMoveInputAbsolute, 0}};
  for (const auto& c : cases) EXPECT_EQ(MoveCopyDragMode(c.item, c.input), c.mode) << c.item;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
