// The object commands: the pick for re-edit, delete with its buttons, the
// outline transform, the Ctrl-pick across layers, the texture menu and the
// height read-out.
#include "relief/construct/relief_object_commands.h"

#include <gtest/gtest.h>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "ui/picture_menus.h"
#include "object_lifecycle_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Joined;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using testing::Tag;

// Object 1 in two contours (a pen-up link between them), objects 2 and 3.
Records Object1() {
  return {Move(1, 1, Tag(1)), Draw(2, 1), Draw(2, 2), Draw(1, 1), Draw(5, 5, -10000),
          Draw(6, 5),         Draw(6, 6), Draw(5, 5)};
}

class ReliefObjectCommandsTest : public testing::ObjectLifecycleFixture {
 protected:
  void SetUp() override {
    ObjectLifecycleFixture::SetUp();
    layer = Joined({Object1(), Outline(2, 10, 1), Outline(3, 14, 1)});
    PutRecords(ReliefDrawingLayerFile, layer);
    WriteFile(kPropertyStoreName, ProbeLine(1, 4) + ProbeLine(2, 4) + ProbeLine(3, 4));
    for (int32_t n = 1; n <= 3; ++n) WriteObjectRaster(n, 1);
    ObjectCommandRoutines().WaitPress = [](TProfilePointRec&) { return 1; };
  }
  // The pick hands the records over as SelectInteractive would: copied, or
  // (flag 16 alone) taken out of the file.
  void PickRecords(size_t from, size_t to) {
    ObjectCommandRoutines().Select = [from, to](const std::string& file, uint8_t flags) {
      Records all = GetRecords(file);
      PutRecords(kSelectionFile, Records(all.begin() + ptrdiff_t(from), all.begin() + ptrdiff_t(to)));
      if ((flags & 4) == 0) {
        all.erase(all.begin() + ptrdiff_t(from), all.begin() + ptrdiff_t(to));
        PutRecords(file, all);
      }
      SelectionActive = 1;
    };
  }

  // The bytes of an element file holding the records.
  std::string ReadFileOf(const Records& records) {
    PutRecords("want.TMP", records);
    return ReadFile("want.TMP");
  }

  Records layer;
};

TEST_F(ReliefObjectCommandsTest, PickingTwoObjectsReEditsTheFirstOnly) {
  Records seen;
  int calls = 0;
  TReliefKindRoutines r = FindReliefKind(testing::kProbeKind)->Routines;
  r.Command = [&](uint8_t newObject, uint8_t) {
    ++calls;
    EXPECT_EQ(newObject, 0);
    seen = GetRecords(kSelectionFile);
  };
  SetReliefKindRoutines(testing::kProbeKind, r);
  PickRecords(0, 13);  // object 1 and object 2
  ReEditPickedObject();
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(seen.size(), Object1().size());
  EXPECT_EQ(+seen.back().X, 5.0f);
  EXPECT_EQ(GetRecords(ReliefDrawingLayerFile).size(), layer.size());  // a copy
}

TEST_F(ReliefObjectCommandsTest, DeleteKeepingContoursFreesThemUntagged) {
  PickRecords(0, 13);
  ObjectCommandRoutines().AskButtons = [](auto&&...) { return int16_t(2); };
  PutRecords(kIntermediateFile, {Move(30, 30), Draw(31, 30)});
  DeleteReliefObjects();
  const Records free = GetRecords(kIntermediateFile);
  ASSERT_GT(free.size(), 2u);
  int moves = 0;
  for (const TElementRec& r : free) {
    EXPECT_EQ(+r.Z, 0.0f);
    EXPECT_TRUE(r.Op == kOpMove || r.Op == kOpDraw);
    if (r.Op == kOpMove) ++moves;
  }
  EXPECT_EQ(moves, 4);  // the old contour, object 1's two, object 2's one
  TPropertyBuffer b;
  ReadPropertyRecord(1, b);
  EXPECT_TRUE(b.Line.empty());
  ReadPropertyRecord(2, b);
  EXPECT_TRUE(b.Line.empty());
  ReadPropertyRecord(3, b);
  EXPECT_FALSE(b.Line.empty());
  EXPECT_TRUE(FileExists(ObjectReliefFileName(1)));
  EXPECT_TRUE(FileExists(ObjectReliefFileName(2)));
  const Records left = GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(left.size(), 5u);
  EXPECT_EQ(+left.front().Z, Tag(3));
  EXPECT_FALSE(FileExists("Layer2.BAK"));
}

// "Keep contours" on a full disk: the outline cannot reach the free
// contours (3900 bytes; no room to grow, room for one record, for less than
// the outline). The layer file, the free contours and the property records
// stay as they were, byte for byte.
TEST_F(ReliefObjectCommandsTest, DeleteKeepingContoursOnAFullDiskKeepsTheObjects) {
  Records free;
  for (int k = 0; k < 300; ++k) free.push_back(Move(float(k), 60));
  const std::string store = ProbeLine(1, 4) + ProbeLine(2, 4) + ProbeLine(3, 4);
  for (const rlim_t limit : {rlim_t(3900), rlim_t(3913), rlim_t(3960)}) {
    SCOPED_TRACE(limit);
    PutRecords(kIntermediateFile, free);
    const std::string freeBefore = ReadFile(kIntermediateFile);
    PickRecords(0, 13);  // objects 1 and 2
    ObjectCommandRoutines().AskButtons = [](auto&&...) { return int16_t(2); };
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit full(limit);
      boxes = testing::CountMessageBoxes([] { DeleteReliefObjects(); });
    }
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Write error");
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), ReadFileOf(layer));
    EXPECT_EQ(ReadFile(kIntermediateFile), freeBefore);
    EXPECT_EQ(ReadFile(kPropertyStoreName), store);
    EXPECT_EQ(testing::FilesBeginning(".", "Layer2."), (std::vector<std::string>{"Layer2.TMP"}));
  }
}

TEST_F(ReliefObjectCommandsTest, DeleteCancelledOrClosedLeavesTheLayerFileAsItWas) {
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  for (int16_t answer : {int16_t(1), int16_t(0)}) {
    PickRecords(0, 13);
    ObjectCommandRoutines().AskButtons = [answer](auto&&...) { return answer; };
    DeleteReliefObjects();
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before) << answer;
    EXPECT_EQ(ReadFile(kPropertyStoreName), ProbeLine(1, 4) + ProbeLine(2, 4) + ProbeLine(3, 4));
  }
}

TEST_F(ReliefObjectCommandsTest, DeleteOnAFullDiskEndsBeforeThePickAndKeepsTheLayerFile) {
  // 18 outline records and 300 free points: 4134 bytes, so the layer's
  // backup cannot be made whole under a limit of 2000 bytes a file.
  Records big = layer;
  for (int k = 0; k < 300; ++k) big.push_back(Move(float(k), 40));
  PutRecords(ReliefDrawingLayerFile, big);
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  ASSERT_EQ(before.size(), 318u * 13u);
  bool picked = false;
  ObjectCommandRoutines().Select = [&picked](const std::string&, uint8_t) { picked = true; };
  for (int16_t answer : {int16_t(0), int16_t(1), int16_t(2), int16_t(3)}) {
    ObjectCommandRoutines().AskButtons = [answer](auto&&...) { return answer; };
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit limit(2000);
      boxes = testing::CountMessageBoxes([] { DeleteReliefObjects(); });
    }
    EXPECT_EQ(boxes, 1u) << answer;
    EXPECT_EQ(LastMessageBox().text, "Write error") << answer;
    EXPECT_FALSE(picked) << answer;
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before) << answer;
    EXPECT_EQ(testing::FilesBeginning(".", "Layer2."),
              (std::vector<std::string>{"Layer2.TMP"}));
  }
  EXPECT_EQ(ReadFile(kPropertyStoreName), ProbeLine(1, 4) + ProbeLine(2, 4) + ProbeLine(3, 4));
}

TEST_F(ReliefObjectCommandsTest, DeletePickWrittenShortBringsTheLayerFileBack) {
  // The pick takes object 1 out, but the rest of the layer file (4030
  // bytes) is written short under a limit of 2000 bytes a file: the layer
  // comes back whole, the error shows and nothing is asked or deleted.
  Records big = layer;
  for (int k = 0; k < 300; ++k) big.push_back(Move(float(k), 40));
  PutRecords(ReliefDrawingLayerFile, big);
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  ObjectCommandRoutines().Select = [](const std::string& file, uint8_t) {
    Records all = GetRecords(file);
    PutRecords(kSelectionFile, Records(all.begin(), all.begin() + 8));
    all.erase(all.begin(), all.begin() + 8);
    const testing::FileSizeLimit limit(2000);
    PutRecords(file, all);
    SelectionActive = 1;
  };
  bool asked = false;
  ObjectCommandRoutines().AskButtons = [&asked](auto&&...) {
    asked = true;
    return int16_t(3);
  };
  const uint32_t boxes = testing::CountMessageBoxes([] { DeleteReliefObjects(); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_FALSE(asked);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before);
  EXPECT_EQ(testing::FilesBeginning(".", "Layer2."), (std::vector<std::string>{"Layer2.TMP"}));
  EXPECT_EQ(ReadFile(kPropertyStoreName), ProbeLine(1, 4) + ProbeLine(2, 4) + ProbeLine(3, 4));
}

// A selection of the user's (records that stand nowhere else) found where
// a command would pick: it is kept byte for byte and said so (text 8); it
// is never taken for the pick, and the command leaves the relief layer, its
// objects and the free contours as they were, with no backup behind.
TEST_F(ReliefObjectCommandsTest, AUsersSelectionIsNeverTakenForThePick) {
  const Records users = Joined({testing::Square(40, 40, 50, 50), testing::Square(60, 40, 70, 50)});
  int kindCalls = 0;
  TReliefKindRoutines r = FindReliefKind(testing::kProbeKind)->Routines;
  r.Command = [&](uint8_t, uint8_t) { ++kindCalls; };
  SetReliefKindRoutines(testing::kProbeKind, r);
  ObjectCommandRoutines().AskButtons = [](auto&&...) { return int16_t(3); };
  ObjectCommandRoutines().MoveWithHandles = [] {};
  const struct {
    const char* what;
    void (*command)();
  } cases[] = {{"re-edit", ReEditPickedObject},
               {"outline transform", TransformObjectOutline},
               {"delete", DeleteReliefObjects},
               {"copy to the free contours", CopyOutlinesToFreeContours}};
  for (const auto& c : cases) {
    PutRecords(ReliefDrawingLayerFile, layer);
    PutRecords(kIntermediateFile, {Move(30, 30), Draw(31, 30)});
    const std::string layerBefore = ReadFile(ReliefDrawingLayerFile);
    const std::string freeBefore = ReadFile(kIntermediateFile);
    PutRecords(kSelectionFile, users);
    SelectionActive = 1;
    MarkSelectionUserRecords();
    PickRecords(0, 8);  // object 1, were the pick to run
    const uint32_t boxes = testing::CountMessageBoxes(c.command);
    EXPECT_EQ(boxes, 1u) << c.what;
    EXPECT_EQ(LastMessageBox().text, "Write error") << c.what;
    EXPECT_EQ(ReadFile(kSelectionFile), ReadFileOf(users)) << c.what;
    EXPECT_TRUE(SelectionHoldsUserRecords()) << c.what;
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layerBefore) << c.what;
    EXPECT_EQ(ReadFile(kIntermediateFile), freeBefore) << c.what;
    EXPECT_EQ(kindCalls, 0) << c.what;
    EXPECT_EQ(testing::FilesBeginning(".", "Layer2."), (std::vector<std::string>{"Layer2.TMP"}))
        << c.what;
  }
  DropSelection();
}

TEST_F(ReliefObjectCommandsTest, MovedOutlineKeepsItsTagAndDropsItsRaster) {
  PickRecords(8, 13);  // object 2
  ObjectCommandRoutines().MoveWithHandles = [] {
    Records s = GetRecords(kSelectionFile);
    for (TElementRec& r : s) r.Y += 4;
    PutRecords(kSelectionFile, s);
  };
  TransformObjectOutline();
  EXPECT_FALSE(FileExists(ObjectReliefFileName(2)));
  EXPECT_TRUE(FileExists(ObjectReliefFileName(3)));
  const Records after = GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(after.size(), layer.size());
  EXPECT_EQ(+after[8].Z, Tag(2));
  EXPECT_EQ(+after[8].Y, 5.0f);
  EXPECT_EQ(+after[13].Y, 1.0f);  // object 3 stays
}

TEST_F(ReliefObjectCommandsTest, CtrlPickSwitchesToTheNearestLayerWithObjects) {
  // Layer 4: object 7 (COPY of 5) right at the click. Layer 6 is nearer
  // still, but its first object starts behind record 500.
  PutRecords(LayerFile(4), Outline(7, 2, 2));
  WriteFile(kPropertyStoreName, ReadFile(kPropertyStoreName) + ProbeLine(7, 0) + ProbeLine(8, 0));
  WriteObjectRaster(7, 5);
  Records far(501, Move(2.5f, 2.5f));
  far.push_back(Draw(2.5f, 2.6f));
  PutRecords(LayerFile(6), Joined({far, Outline(8, 2.2f, 2.05f)}));
  LayerRecordCounts[4] = 5;
  LayerRecordCounts[6] = int32_t(far.size()) + 5;
  PutRecords(ReliefDrawingLayerFile, Outline(1, 15, 15));
  EXPECT_FALSE(LayerHoldsReliefObjects(6));
  ObjectCommandRoutines().WaitPress = [](TProfilePointRec& p) {
    p = TProfilePointRec{kOpDraw, 2.5f, 2.05f};
    return 2;
  };
  ReliefObjectListPosition = 4;
  ReEditPickedObject();
  EXPECT_EQ(CurrentLayer, 4);
  EXPECT_EQ(ReliefDrawingLayer, 4);
  EXPECT_EQ(recomputed, (std::vector<int32_t>{7}));
  for (const auto& row : RowsOf(CurrentReliefName(), kColumns))
    for (int16_t c : row) EXPECT_EQ(c, 5);
  EXPECT_EQ(ReliefObjectListPosition, 0);
}

TEST_F(ReliefObjectCommandsTest, CtrlPickOnAFullDiskStaysOnTheLayerAndKeepsItsRelief) {
  // Layer 4's object 7 at the click, as above; but the emptied relief (288
  // bytes) cannot be written where a file may hold 200 bytes.
  PutRecords(LayerFile(4), Outline(7, 2, 2));
  WriteFile(kPropertyStoreName, ReadFile(kPropertyStoreName) + ProbeLine(7, 0));
  WriteObjectRaster(7, 5);
  LayerRecordCounts[4] = 5;
  PutRecords(ReliefDrawingLayerFile, Outline(1, 15, 15));
  WriteRelief(CurrentReliefName(), Flat(100), Cells(3));
  const std::string relief = ReadFile(CurrentReliefName());
  const std::string layer2 = ReadFile(LayerFile(2)), layer4 = ReadFile(LayerFile(4));
  const std::string raster7 = ReadFile(ObjectReliefFileName(7));
  ObjectCommandRoutines().WaitPress = [](TProfilePointRec& p) {
    p = TProfilePointRec{kOpDraw, 2.5f, 2.05f};
    return 2;
  };
  ObjectCommandRoutines().Select = [](const std::string&, uint8_t) {
    ADD_FAILURE() << "a pick in the current layer";
  };
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit limit(200);
    boxes = testing::CountMessageBoxes([] { ReEditPickedObject(); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_EQ(ReliefDrawingLayer, 2);
  EXPECT_TRUE(recomputed.empty());
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_EQ(ReadFile(LayerFile(2)), layer2);
  EXPECT_EQ(ReadFile(LayerFile(4)), layer4);
  EXPECT_EQ(ReadFile(ObjectReliefFileName(7)), raster7);
  EXPECT_EQ(testing::FilesBeginning(".", "RELAR0"), (std::vector<std::string>{"RELAR0.TMR"}));
  PendingErrorCode = 0;
}

TEST_F(ReliefObjectCommandsTest, TextureMenuStartsOnlyAChosenKind) {
  std::vector<uint8_t> started;
  TReliefKindRoutines r;
  r.Command = [&](uint8_t newObject, uint8_t) { started.push_back(newObject); };
  r.Recompute = [](int32_t) {};
  SetReliefKindRoutines(kKindLattice, r);  // entry 1
  int16_t pick = 0;
  ObjectCommandRoutines().RunMenu = [&pick](TMenuRec& m) { m.Selected = pick; };
  ReliefTextureMenu();
  EXPECT_TRUE(started.empty());
  pick = 1;
  ReliefTextureMenu();
  EXPECT_EQ(started, (std::vector<uint8_t>{1}));
}

TEST_F(ReliefObjectCommandsTest, HeightReadoutWithoutReliefDataShowsText42) {
  WriteFile(CurrentReliefName(), ReadFile(CurrentReliefName()).substr(0, 128));
  EXPECT_EQ(testing::CountMessageBoxes([] { ShowReliefHeightAtPoint(); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("No data"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
