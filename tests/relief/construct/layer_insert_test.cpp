// The relief layer insert: another layer's relief computed from its own
// objects and merged, one level deep, with the current layer and its
// relief always restored.
#include "relief/construct/layer_insert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "foundation/checked_files.h"
#include "foundation/held_aside.h"
#include "foundation/texts.h"
#include "machining/surface_properties.h"
#include "platform/window.h"
#include "relief/model/files/relief_header.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "ui/picture_menus.h"
#include "object_lifecycle_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Joined;
using testing::PutRecords;
using testing::Records;
using testing::Tag;

class LayerInsertTest : public testing::ObjectLifecycleFixture {
 protected:
  void SetUp() override {
    ObjectLifecycleFixture::SetUp();
    // Layer 2: object 1 inserts layer 6 (ADD), object 5 adds 1.
    // Layer 6: object 2 inserts layer 9 (no raster), object 3 adds 4.
    // Layer 9: object 4 adds 7.
    PutRecords(LayerFile(2), Joined({Outline(1, 0, 0), Outline(5, 2, 2)}));
    PutRecords(LayerFile(6), Joined({Outline(2, 0, 0), Outline(3, 1, 1)}));
    PutRecords(LayerFile(9), Outline(4, 1, 1));
    store = Insert(1, 6, 4) + Insert(2, 9, 4) + ProbeLine(3, 4) + ProbeLine(4, 4) + ProbeLine(5, 4);
    WriteFile(kPropertyStoreName, store);
    WriteObjectRaster(3, 4);
    WriteObjectRaster(4, 7);
    WriteObjectRaster(5, 1);
  }
  static std::string Insert(int32_t n, int16_t layer, uint8_t mode) {
    TLayerInsertProps p;
    p.Layer = layer;
    p.Mode = mode;
    return "#" + FormatObjectNumber(n) + "\r\nEINF\xDCG " + LayerInsertValues(p) + "\r\n";
  }
  bool ReliefIs(int16_t v) {
    for (const auto& row : RowsOf(CurrentReliefName(), kColumns))
      for (int16_t c : row)
        if (c != v) return false;
    return HeaderOf(CurrentReliefName()).Columns == kColumns;
  }
  bool NoLayerReliefLeft() {
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().rfind("RelLay", 0) == 0) return false;
    return true;
  }
  // A new insert of layer 1 (object 6, raising by 6) into layer 2, whose
  // file holds `layer2`, over a relief of 1s; the files kept as they are.
  void PrepareNewInsert(const Records& layer2) {
    PutRecords(LayerFile(2), layer2);
    WriteRelief(CurrentReliefName(), Flat(100), Cells(1));
    PutRecords(LayerFile(1), Outline(6, 1, 1));
    WriteFile(kPropertyStoreName, store + ProbeLine(6, 0));
    WriteObjectRaster(6, 6);
    for (const std::string& name :
         {LayerFile(1), LayerFile(2), std::string(kPropertyStoreName), CurrentReliefName()})
      before[name] = ReadFile(name);
  }
  // The menu takes the entry and closes; from its first round on no file
  // may pass the limit. The boxes the command showed, each answered at
  // once (the recompute's looks for Esc would take keys queued before).
  uint32_t RunNewInsertUnderLimit(int16_t entry, rlim_t limit) {
    std::unique_ptr<testing::FileSizeLimit> disk;
    ObjectCommandRoutines().RunMenu = [&disk, entry, limit, n = 0](TMenuRec& m) mutable {
      m.Selected = int16_t(++n == 1 ? entry : 0);
      if (n == 1) disk = std::make_unique<testing::FileSizeLimit>(limit);
    };
    const uint32_t boxes = testing::CountBoxesAnsweringEach([] { LayerInsertCommand(1); });
    platform::UseHeadlessBackend(800, 600);
    return boxes;
  }
  // Layers 1 and 2, the property store and the relief byte for byte as
  // PrepareNewInsert found them, and no raster of a new object 7.
  void ExpectNothingOfANewInsert() {
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFile(name), bytes) << name;
    EXPECT_FALSE(FileExists(ObjectReliefFileName(7)));
    EXPECT_EQ(CurrentLayer, 2);
  }
  std::string store;
  std::map<std::string, std::string> before;
};

TEST_F(LayerInsertTest, NestedInsertIsRefusedOnceAndTheOuterGoesOn) {
  testing::OpenShippedTexts();  // the warning in the words shown
  const uint32_t boxes = testing::CountMessageBoxes([] { RecomputeReliefObjects(1); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text,
            "Layer 9 > Layer 6\r\nNested layer inserts are not allowed!");
  EXPECT_TRUE(ReliefIs(5));  // layer 6's 4 without layer 9's 7, then layer 2's 1
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_EQ(ReliefDrawingLayer, 2);
  EXPECT_NE(ReliefDrawingLayerFile.find("Layer2.TMP"), std::string::npos);
  EXPECT_TRUE(NoLayerReliefLeft());
  EXPECT_EQ(LayerInsertNesting, 0);
  EXPECT_TRUE(ObjectRasterMatchesRelief(1));  // kept for the next recompute
  EXPECT_EQ(recomputed, (std::vector<int32_t>{3, 5}));
}

TEST_F(LayerInsertTest, EscInsideTheOtherLayerRestoresLayerAndRelief) {
  TReliefKindRoutines esc;
  esc.Command = [](uint8_t, uint8_t) {};
  esc.Recompute = [](int32_t) { PendingErrorCode = 1; };
  SetReliefKindRoutines(kKindLattice, esc);
  WriteFile(kPropertyStoreName, store + "#000008\r\nGITTER 1\r\n");
  PutRecords(LayerFile(6), Outline(8, 0, 0));
  WriteRelief(CurrentReliefName(), Flat(100), Cells(2));
  RecomputeReliefObjects(0);
  EXPECT_EQ(PendingErrorCode, 1);
  PendingErrorCode = 0;
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_NE(ReliefDrawingLayerFile.find("Layer2.TMP"), std::string::npos);
  EXPECT_TRUE(ReliefIs(2));
  EXPECT_TRUE(NoLayerReliefLeft());
  EXPECT_FALSE(FileExists(ObjectReliefFileName(1)));
  EXPECT_EQ(LayerInsertNesting, 0);
}

// A close request while the other layer computes ends the session there:
// the kept layer and its relief are back before the session's end goes on.
TEST_F(LayerInsertTest, ASessionEndedInsideTheOtherLayerFindsLayerAndReliefBack) {
  TReliefKindRoutines end;
  end.Command = [](uint8_t, uint8_t) {};
  bool layerBack = false, reliefBack = false, noLayerRelief = false;
  end.Recompute = [&](int32_t) {
    PutBackHeldAside();
    layerBack = CurrentLayer == 2 && ReliefDrawingLayer == 2;
    reliefBack = ReliefIs(2);
    noLayerRelief = NoLayerReliefLeft();
    PendingErrorCode = 1;
  };
  SetReliefKindRoutines(kKindLattice, end);
  WriteFile(kPropertyStoreName, store + "#000008\r\nGITTER 1\r\n");
  PutRecords(LayerFile(6), Outline(8, 0, 0));
  WriteRelief(CurrentReliefName(), Flat(100), Cells(2));
  testing::CountMessageBoxes([] { RecomputeReliefObjects(0); });
  PendingErrorCode = 0;
  EXPECT_TRUE(layerBack);
  EXPECT_TRUE(reliefBack);
  EXPECT_TRUE(noLayerRelief);
}

TEST_F(LayerInsertTest, RasterOfOtherCellsIsComputedAnew) {
  TReliefHeader other = Flat(100);
  other.CellX = other.CellY = 2.0f;
  WriteRelief(ObjectReliefFileName(1), other, Cells(9));
  EXPECT_FALSE(ObjectRasterMatchesRelief(1));
  testing::CountMessageBoxes([] { RecomputeLayerInsert(1); });
  EXPECT_TRUE(ReliefIs(4));
  EXPECT_TRUE(ObjectRasterMatchesRelief(1));
}

TEST_F(LayerInsertTest, AddingAFlatLayerChangesNothing) {
  PutRecords(LayerFile(7), Outline(6, 1, 1));
  WriteFile(kPropertyStoreName, store + ProbeLine(6, 0));
  WriteObjectRaster(6, 0);
  WriteRelief(CurrentReliefName(), Flat(100), Cells(3));
  ComputeLayerInsert(7, 4, 0, 1);
  EXPECT_TRUE(ReliefIs(3));
  EXPECT_EQ(CurrentLayer, 2);
}

TEST_F(LayerInsertTest, CopyEntryLeavesTheChosenLayerAndStoresNothing) {
  // The default layer of a new insert is the one below the current: 1.
  PutRecords(LayerFile(1), Outline(6, 1, 1));
  WriteFile(kPropertyStoreName, store + ProbeLine(6, 0));
  WriteObjectRaster(6, 6);
  const std::string layer2 = ReadFile(LayerFile(2));
  const std::string properties = ReadFile(kPropertyStoreName);
  const std::string relief = ReadFile(CurrentReliefName());
  ObjectCommandRoutines().RunMenu = [](TMenuRec& m) { m.Selected = 2; };
  {
    const THoldsOfCommand command;
    LayerInsertCommand(1);
  }
  EXPECT_EQ(CurrentLayer, 1);
  EXPECT_TRUE(ReliefIs(6));
  EXPECT_EQ(ReadFile(LayerFile(2)), layer2);
  EXPECT_EQ(ReadFile(kPropertyStoreName), properties);
  // The relief as it was is the Undo copy, and the command's end left no
  // hold that a close would put back.
  EXPECT_EQ(ReadFile(ReliefBackupName()), relief);
  EXPECT_EQ(HeldAsideCount(), 0u);
}

// The copy entry on a layer that holds contours but no relief object: the
// box says so and that the relief stays; relief, backup and layer stay.
TEST_F(LayerInsertTest, CopyEntryOnALayerWithoutObjectsSaysTheReliefStays) {
  PutRecords(LayerFile(1), Outline(0, 1, 1));
  WriteRelief(CurrentReliefName(), Flat(100), Cells(9));
  WriteRelief(ReliefBackupName(), Flat(100), Cells(2));
  const std::string relief = ReadFile(CurrentReliefName());
  const std::string backup = ReadFile(ReliefBackupName());
  ObjectCommandRoutines().RunMenu = [](TMenuRec& m) { m.Selected = 2; };
  EXPECT_EQ(testing::CountBoxesAnsweringEach([] { LayerInsertCommand(1); }), 1u);
  EXPECT_EQ(LastMessageBox().text,
            "Layer 1 holds no relief objects to copy:\r\nthe relief stays as it was.");
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_EQ(ReadFile(ReliefBackupName()), backup);
  EXPECT_TRUE(recomputed.empty());
}

TEST_F(LayerInsertTest, AcceptedNewInsertIsStoredWithItsRaster) {
  PutRecords(LayerFile(2), {});
  WriteRelief(CurrentReliefName(), Flat(100), Cells(1));
  ObjectCommandRoutines().RunMenu = [n = 0](TMenuRec& m) mutable {
    m.Selected = int16_t(++n == 1 ? 13 : 0);
  };
  PutRecords(LayerFile(1), Outline(6, 1, 1));
  WriteFile(kPropertyStoreName, store + ProbeLine(6, 0));
  WriteObjectRaster(6, 6);
  EXPECT_EQ(testing::CountMessageBoxes([] { LayerInsertCommand(1); }), 0u) << LastMessageBox().text;
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_TRUE(ReliefIs(7));  // 1 + layer 1's 6
  const Records outline = GetRecords(LayerFile(2));
  ASSERT_EQ(outline.size(), 5u);
  EXPECT_EQ(+outline[0].Z, Tag(7));  // the next free number
  EXPECT_EQ(+outline[2].X, +WorkArea.Max.X);
  TLayerInsertProps p;
  EXPECT_TRUE(ReadLayerInsertProperties(7, 2, p));
  EXPECT_EQ(p.Layer, 1);
  EXPECT_EQ(p.Mode, 4);
  EXPECT_TRUE(ObjectRasterMatchesRelief(7));
}

// The new insert's work-area rectangle stands in the selection while its
// menu waits: a close there drops it and gives the user's selection back,
// and so does Escape.
TEST_F(LayerInsertTest, TheNewInsertsRectangleGivesWayToTheUsersSelection) {
  PrepareNewInsert({});
  const Records user = Joined({Outline(0, 3, 3), Outline(0, 5, 5)});
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "close" : "Escape");
    PutRecords(kSelectionFile, user);
    SelectionActive = 1;
    const std::string selected = ReadFile(kSelectionFile);
    size_t inTheMenu = 0;
    std::string atTheClose;
    ObjectCommandRoutines().RunMenu = [&](TMenuRec& m) {
      inTheMenu = GetRecords(kSelectionFile).size();
      if (close) {
        PutBackHeldAside();
        atTheClose = ReadFile(kSelectionFile);
      }
      m.Selected = 0;
    };
    LayerInsertCommand(1);
    EXPECT_EQ(inTheMenu, 5u);  // the rectangle alone
    // After a close the session ends; here the command runs on.
    if (close) {
      EXPECT_EQ(atTheClose, selected);
    } else {
      EXPECT_EQ(ReadFile(kSelectionFile), selected);
      EXPECT_EQ(SelectionActive, 1);
    }
    ExpectNothingOfANewInsert();
  }
}

TEST_F(LayerInsertTest, NewInsertOnAFullDiskKeepsLayerReliefAndProperties) {
  // The outline's copy (a rectangle of 5 records, 65 bytes) cannot be made
  // whole under a limit of 40 bytes a file: nothing is computed or stored,
  // and no torn outline reaches the empty layer.
  PrepareNewInsert({});
  EXPECT_EQ(RunNewInsertUnderLimit(13, 40), 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  ExpectNothingOfANewInsert();
}

// The disk fills up only at the outline: layer 2 holds objects 1 and 5 and
// a free contour of 70 records (1 040 bytes, more than any other file the
// insert writes), and the new outline (65 bytes) would end it at 1 105.
// Cut off in its first, its third and its last record, the outline is not
// stored, and neither is the object: the relief, the layer file and the
// property store are byte for byte as before, RO7.TMR is gone, and the
// write error is the one message.
TEST_F(LayerInsertTest, NewInsertWhoseOutlineCannotReachTheLayerIsTakenBackWhole) {
  Records freeContour(70, testing::Draw(3, 3));
  freeContour[0] = testing::Move(3, 3);
  for (const rlim_t limit : {1041, 1070, 1104}) {
    SCOPED_TRACE(limit);
    PrepareNewInsert(Joined({Outline(1, 0, 0), Outline(5, 2, 2), freeContour}));
    ASSERT_EQ(before[LayerFile(2)].size(), 1040u);
    EXPECT_EQ(RunNewInsertUnderLimit(13, limit), 1u);
    EXPECT_EQ(LastMessageBox().text, "Write error");
    ExpectNothingOfANewInsert();
    EXPECT_TRUE(NoLayerReliefLeft());
    PendingErrorCode = 0;
  }
}

TEST_F(LayerInsertTest, InsertWhoseLayerReliefTheDiskCannotHoldChangesNothing) {
  // The outline's copy (65 bytes) fits under a limit of 200 bytes a file,
  // the other layer's emptied relief (288 bytes) does not: the copy entry
  // and an accepted new insert both end there, with the error shown.
  const struct {
    const char* what;
    int16_t entry;
  } cases[] = {{"copy entry", 2}, {"accepted new insert", 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareNewInsert({});
    recomputed.clear();
    EXPECT_EQ(RunNewInsertUnderLimit(c.entry, 200), 1u);
    EXPECT_EQ(LastMessageBox().text, "Write error");
    EXPECT_NE(ReliefDrawingLayerFile.find("Layer2.TMP"), std::string::npos);
    EXPECT_TRUE(recomputed.empty());
    ExpectNothingOfANewInsert();
    EXPECT_TRUE(NoLayerReliefLeft());
    EXPECT_EQ(LayerInsertNesting, 0);
    PendingErrorCode = 0;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
