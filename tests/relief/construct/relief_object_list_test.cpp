// The object list: stepping by keys, the double click, the row summaries,
// the order editor and the outline replacement.
#include "relief/construct/relief_object_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "machining/relief_properties.h"
#include "machining/surface_properties.h"
#include "machining/texture_properties.h"
#include "shell/menu_file.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "support/text_file.h"
#include "ui/picture_menus.h"
#include "../../shell/menu_fixture.h"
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

class ReliefObjectListTest : public testing::ObjectLifecycleFixture {
 protected:
  void SetUp() override {
    ObjectLifecycleFixture::SetUp();
    a = Outline(1, 1, 1);
    b = Outline(2, 4, 1);
    c = Outline(3, 7, 1);
    PutRecords(ReliefDrawingLayerFile, Joined({a, b, c}));
    WriteFile(kPropertyStoreName, ProbeLine(1, 4) + ProbeLine(2, 4) + ProbeLine(3, 4));
  }
  void TearDown() override {
    testing::CloseMenuFileIfOpen();
    ObjectLifecycleFixture::TearDown();
  }
  // The menu of the order editor answers from a list; then closes.
  void Answer(std::vector<int16_t> choices) {
    ObjectListRoutines().RunMenu = [choices, i = size_t(0)](TMenuRec& m) mutable {
      m.Selected = i < choices.size() ? choices[i++] : int16_t(0);
    };
  }
  // The bytes of a layer file holding the records.
  std::string FileOf(const Records& records) {
    PutRecords("want.TMP", records);
    return ReadFile("want.TMP");
  }
  Records a, b, c;
};

TEST_F(ReliefObjectListTest, KeysStepWithinTheList) {
  struct Case {
    uint8_t key;
    int32_t from, to;
  } cases[] = {{73, 10, 3}, {73, 4, 0}, {73, 7, 0}, {81, 9, 11}, {81, 2, 9},
               {79, 5, 11}, {71, 5, 0}, {72, 0, 0}, {80, 11, 11}, {80, 3, 4}};
  for (const Case& k : cases) {
    TObjectListState s;
    s.Max = 11;  // 12 objects
    s.Index = k.from;
    ObjectListKey(s, k.key, true);
    EXPECT_EQ(s.Index, k.to) << int(k.key) << " from " << k.from;
    EXPECT_EQ(s.Exit, 0);
  }
  TObjectListState s;
  s.Max = 11;
  ObjectListKey(s, 13, false);
  EXPECT_EQ(s.Choice, 6);
  EXPECT_EQ(s.Exit, 2);
  ObjectListKey(s, 27, false);
  EXPECT_EQ(s.Choice, -1);
  EXPECT_EQ(s.Exit, 3);
  TObjectListState w;
  w.Max = 11;
  w.Index = 5;
  ObjectListWheel(w, 120);
  EXPECT_EQ(w.Index, 4);
  ObjectListWheel(w, -120);
  ObjectListWheel(w, -120);
  EXPECT_EQ(w.Index, 6);
}

TEST_F(ReliefObjectListTest, SecondPressWithin200MsReEditsTheClickedRow) {
  for (uint32_t gap : {150u, 250u}) {
    TObjectListState s;
    s.Max = 11;
    s.Index = 5;
    ObjectListRowPress(s, 2, 1000);  // the row two below the current one
    ObjectListRowRelease(s, 1010);
    EXPECT_EQ(s.Index, 7);
    ObjectListRowPress(s, 0, 1010 + gap);
    EXPECT_EQ(s.Index, 7) << gap;
    EXPECT_EQ(s.Choice, gap < 200 ? 6 : -1) << gap;
    EXPECT_EQ(s.Exit, gap < 200 ? 2 : 0) << gap;
  }
}

TEST_F(ReliefObjectListTest, SummariesTellTheObjects) {
  const testing::ScopedShippedTexts texts;  // the ornament's kind in the words shown
  testing::OpenMenuFileAt(std::string(ZARN_SHIPPED) + "/ZARN.TXT");
  ASSERT_FALSE(CommandName(1721).empty());
  std::string name = CommandName(1721);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  TInclinedPlaneProps plane;
  plane.P1 = {kOpDraw, 1, 2, 3};
  plane.Mode = 4;
  TLayerInsertProps insert;
  insert.Layer = 6;
  insert.Mode = 4 + 128;
  TShapePointProps shape;
  shape.Shape = 5;
  TSplineSurfaceProps grid;
  grid.Value2 = 4;
  grid.Value3 = 3;
  TContourReliefProps offset;
  offset.Profile = "C:/x/BOGEN.PLI";
  auto line = [](int n, int16_t kind, const std::string& values) {
    return "#" + FormatObjectNumber(n) + "\r\n" + PropertyKeyword(kind) + " " + values + "\r\n";
  };
  WriteFile(kPropertyStoreName, line(1, kKindInclinedPlane, InclinedPlaneValues(plane)) +
                                    line(2, kKindLayerInsert, LayerInsertValues(insert)) +
                                    line(3, kKindShapePoint, ShapePointValues(shape)) +
                                    line(4, kKindSplineSurface, SplineSurfaceValues(grid)) +
                                    line(5, kKindContourRelief, ContourReliefValues(offset)));
  const TObjectSummary p = ReliefObjectSummary(Tag(1));
  EXPECT_EQ(p.Text, "3P " + name);
  EXPECT_EQ(p.KindPicture, "PSchraege");
  EXPECT_EQ(p.ModePicture, "RelADD");
  const TObjectSummary i = ReliefObjectSummary(Tag(2));
  EXPECT_EQ(i.Text, "#6");
  EXPECT_EQ(i.ModePicture, "_RELINACTIV");
  EXPECT_EQ(ReliefObjectSummary(Tag(3)).Text, "Star 3");
  EXPECT_EQ(ReliefObjectSummary(Tag(4)).Text, "4x3");
  EXPECT_EQ(ReliefObjectSummary(Tag(5)).Text, "BOGEN");
  EXPECT_TRUE(ReliefObjectSummary(Tag(9)).Text.empty());  // no record
}

// Every ornament kind reads in the language of the texts; a shape of the
// list beyond the named ones is "other".
TEST_F(ReliefObjectListTest, OrnamentKindsReadInEnglish) {
  const testing::ScopedShippedTexts texts;
  const std::pair<int16_t, const char*> kinds[] = {{1, "Ball point"}, {2, "Surf point"},
                                                   {3, "Cone"},       {4, "Star 8"},
                                                   {5, "Star 3"},     {6, "Star 5"},
                                                   {7, "other"},      {40, "other"}};
  std::string store;
  int n = 0;
  for (const auto& [shape, word] : kinds) {
    TShapePointProps p;
    p.Shape = shape;
    store += "#" + FormatObjectNumber(++n) + "\r\n" + PropertyKeyword(kKindShapePoint) + " " +
             ShapePointValues(p) + "\r\n";
  }
  WriteFile(kPropertyStoreName, store);
  n = 0;
  for (const auto& [shape, word] : kinds)
    EXPECT_EQ(ReliefObjectSummary(Tag(++n)).Text, word) << shape;
}

TEST_F(ReliefObjectListTest, OrderEditorMovesToTheEndAndUndoesOnClose) {
  Answer({3, 7});  // to the end, OK
  ObjectOrderEditor(0);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), FileOf(Joined({b, c, a})));
  EXPECT_EQ(ReliefObjectListPosition, 2);

  PutRecords(ReliefDrawingLayerFile, Joined({a, b, c}));
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  Answer({3, 2, 5});  // three moves, then closed without a choice
  ObjectOrderEditor(0);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before);
}

TEST_F(ReliefObjectListTest, OrderEditorOnAFullDiskChangesNothing) {
  // 15 outline records and 300 free points: 4095 bytes, more than the
  // backup VekAR3.TMP may hold under a limit of 2000 bytes a file.
  Records big = Joined({a, b, c});
  for (int k = 0; k < 300; ++k) big.push_back(Move(float(k), 40));
  PutRecords(ReliefDrawingLayerFile, big);
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  ASSERT_EQ(before.size(), 315u * 13u);
  for (const std::vector<int16_t>& choices :
       {std::vector<int16_t>{3, 2}, std::vector<int16_t>{3, 7}}) {
    int menus = 0;
    ObjectListRoutines().RunMenu = [&menus, choices](TMenuRec& m) {
      m.Selected = size_t(menus) < choices.size() ? choices[size_t(menus)] : int16_t(0);
      ++menus;
    };
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit limit(2000);
      boxes = testing::CountBoxesAnsweringEach([] { ObjectOrderEditor(0); });
    }
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Write error");
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before);
    EXPECT_TRUE(testing::FilesBeginning(".", "VekAR3").empty());
  }
}

TEST_F(ReliefObjectListTest, OrderEditorReversalThatCannotBeWrittenUndoesTheRun) {
  // A move is written, then the disk fills: the reversal cannot be written,
  // so the layer file comes back as before the editor and the error shows.
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  std::unique_ptr<testing::FileSizeLimit> limit;
  int menus = 0;
  ObjectListRoutines().RunMenu = [&](TMenuRec& m) {
    static constexpr int16_t kChoices[] = {3, 6, 7};
    m.Selected = menus < 3 ? kChoices[menus] : int16_t(0);
    if (++menus == 2) limit = std::make_unique<testing::FileSizeLimit>(20);
  };
  const uint32_t boxes = testing::CountBoxesAnsweringEach([] { ObjectOrderEditor(0); });
  limit.reset();
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_EQ(menus, 2);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before);
  EXPECT_TRUE(testing::FilesBeginning(".", "VekAR3").empty());
}

// The editor's panel and its tips leave text see-through, as the layer
// buttons and the rulers drawn after it expect (they came out pale).
TEST_F(ReliefObjectListTest, OrderEditorLeavesTextSeeThrough) {
  SetTransparentText(true);
  Answer({5});  // one step, then closed without a choice
  ObjectOrderEditor(0);
  EXPECT_FALSE(CurrentCanvas().opaqueBackground);
}

TEST_F(ReliefObjectListTest, OrderEditorAcceptIsGreyedUntilTheOrderChanged) {
  // OK before any change does nothing; a move turns it green; OK then ends.
  const std::vector<int16_t> choices = {7, 3, 7};
  std::vector<std::pair<uint8_t, std::string>> shown;
  ObjectListRoutines().RunMenu = [&, i = size_t(0)](TMenuRec& m) mutable {
    shown.emplace_back(m.Colours[7], m.Icons[7]);
    m.Selected = i < choices.size() ? choices[i++] : int16_t(0);
  };
  ObjectOrderEditor(0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], std::make_pair(uint8_t(3), std::string("OKGrau")));
  EXPECT_EQ(shown[1], std::make_pair(uint8_t(3), std::string("OKGrau")));
  EXPECT_NE(shown[2].first, 3);
  EXPECT_EQ(shown[2].second, "OK");
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), FileOf(Joined({b, c, a})));
}

TEST_F(ReliefObjectListTest, OrderEditorPlacesAndSwaps) {
  const Records free = Outline(0, 20, 20);
  PutRecords(ReliefDrawingLayerFile, Joined({a, free, b, c}));
  ObjectListRoutines().AskNumber = [](const std::string&, int32_t& v, int32_t, int32_t) {
    v = 3;
    return true;
  };
  Answer({1});  // place 3 among the contours left: before c
  ObjectOrderEditor(0);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), FileOf(Joined({free, b, a, c})));

  Answer({4, 7});  // a swaps with b, the contour before it
  ObjectOrderEditor(10);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), FileOf(Joined({free, a, b, c})));
}

TEST_F(ReliefObjectListTest, ReplacedOutlineKeepsTheTagAndDropsTheRaster) {
  WriteObjectRaster(2, 1);
  const Records square = {Move(30, 30), Draw(32, 30), Draw(32, 32), Draw(30, 32), Draw(30, 30)};
  auto pick = [&] {
    PutRecords(kIntermediateFile, square);
    ObjectCommandRoutines().Select = [](const std::string& file, uint8_t) {
      PutRecords(kSelectionFile, GetRecords(file));
      PutRecords(file, {});
      SelectionActive = 1;
    };
  };
  // At a draw record: an error, nothing changes, the square is free again.
  testing::OpenShippedTexts();  // the message in the words shown
  pick();
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  EXPECT_EQ(testing::CountBoxesAnsweringEach([] { ReplaceObjectOutline(6); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Error: no object starts here!");
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before);
  EXPECT_EQ(GetRecords(kIntermediateFile).size(), square.size());
  EXPECT_TRUE(FileExists(ObjectReliefFileName(2)));

  pick();
  ReplaceObjectOutline(5);
  const Records after = GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(after.size(), 15u);
  EXPECT_EQ(after[5].Op, kOpMove);
  EXPECT_EQ(+after[5].Z, Tag(2));
  EXPECT_EQ(+after[5].X, 30.0f);
  EXPECT_EQ(+after[10].Z, Tag(3));  // object 3 follows
  EXPECT_FALSE(FileExists(ObjectReliefFileName(2)));
  EXPECT_TRUE(GetRecords(kIntermediateFile).empty());
}

TEST_F(ReliefObjectListTest, ReplacedOutlineOnAFullDiskKeepsTheLayerTheRasterAndTheFreeContours) {
  WriteObjectRaster(2, 1);
  const Records square = {Move(30, 30), Draw(32, 30), Draw(32, 32), Draw(30, 32), Draw(30, 30)};
  struct Case {
    int extraFree;  // free points besides the square
    rlim_t limit;
    bool picks;
  };
  // The new layer holds 15 records again (195 bytes): 100 bytes a file hold
  // the copy of the square alone (65) but not the layer. With ten more free
  // points (195 bytes of free contours) 150 bytes a file do not hold the
  // copy of the free contours, and nothing is picked.
  for (const Case& c : {Case{0, 100, true}, Case{10, 150, false}}) {
    Records free = square;
    for (int k = 0; k < c.extraFree; ++k) free.push_back(Move(float(50 + k), 50));
    PutRecords(kIntermediateFile, free);
    bool picked = false;
    ObjectCommandRoutines().Select = [&square, &picked](const std::string& file, uint8_t) {
      picked = true;
      Records rest = GetRecords(file);
      rest.erase(rest.begin(), rest.begin() + ptrdiff_t(square.size()));
      PutRecords(kSelectionFile, square);
      PutRecords(file, rest);
      SelectionActive = 1;
    };
    const std::string layer = ReadFile(ReliefDrawingLayerFile);
    const std::string freeBefore = ReadFile(kIntermediateFile);
    ASSERT_EQ(layer.size(), 15u * 13u);
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit limit(c.limit);
      boxes = testing::CountBoxesAnsweringEach([] { ReplaceObjectOutline(5); });
    }
    EXPECT_EQ(picked, c.picks);
    EXPECT_GE(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Write error");
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layer);
    EXPECT_EQ(ReadFile(kIntermediateFile), freeBefore);
    EXPECT_TRUE(FileExists(ObjectReliefFileName(2)));
    EXPECT_TRUE(testing::FilesBeginning(".", "VekArZw.B").empty());
  }
}

TEST_F(ReliefObjectListTest, OutlineCopyAndRemovalOnAFullDiskKeepTheFiles) {
  // 315 records (4095 bytes) under a limit of 2000 bytes a file: the layer
  // rewritten without outline a (310 records, 4030 bytes) cannot go out.
  Records big = Joined({a, b, c});
  for (int k = 0; k < 300; ++k) big.push_back(Move(float(k), 40));
  PutRecords(ReliefDrawingLayerFile, big);
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  bool removed = true;
  {
    const testing::FileSizeLimit limit(2000);
    removed = RemoveObjectOutline(0);
  }
  EXPECT_FALSE(removed);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before);

  // Outline c, five records (65 bytes), under a limit of 50 bytes: the
  // selection from before stays.
  PutRecords(kSelectionFile, {Move(1, 1)});
  const std::string selection = ReadFile(kSelectionFile);
  bool copied = true;
  {
    const testing::FileSizeLimit limit(50);
    TOutlineCopyHold held;
    copied = CopyObjectOutline(10, held);
  }
  EXPECT_FALSE(copied);
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(ReadFile(kSelectionFile), selection);
}

// The list's delete, "Keep contours", on a full disk: outline b (five
// records) cannot reach the free contours (3900 bytes; no room to grow,
// room for one record, all but its last byte). The layer file, the free
// contours and the property records stay as they were, byte for byte.
TEST_F(ReliefObjectListTest, DeleteKeepingContoursOnAFullDiskKeepsTheObject) {
  Records free;
  for (int k = 0; k < 300; ++k) free.push_back(Move(float(k), 60));
  const std::string layer = ReadFile(ReliefDrawingLayerFile);
  const std::string store = ReadFile(kPropertyStoreName);
  ObjectCommandRoutines().AskButtons = [](auto&&...) { return int16_t(2); };
  for (const rlim_t limit : {rlim_t(3900), rlim_t(3913), rlim_t(3964)}) {
    SCOPED_TRACE(limit);
    PutRecords(kIntermediateFile, free);
    const std::string freeBefore = ReadFile(kIntermediateFile);
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit full(limit);
      boxes = testing::CountMessageBoxes([] { DeleteListedObject(5); });
    }
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Write error");
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layer);
    EXPECT_EQ(ReadFile(kIntermediateFile), freeBefore);
    EXPECT_EQ(ReadFile(kPropertyStoreName), store);
    EXPECT_TRUE(testing::FilesBeginning(".", "Layer2.B").empty());
  }
  // With room the outline is a free contour and the object is gone.
  PutRecords(kIntermediateFile, free);
  DeleteListedObject(5);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), FileOf(Joined({a, c})));
  EXPECT_EQ(GetRecords(kIntermediateFile).size(), free.size() + b.size());
  EXPECT_EQ(ReadFile(kPropertyStoreName), ProbeLine(1, 4) + ProbeLine(3, 4));
}

TEST_F(ReliefObjectListTest, NearestContourStartFindsTheOpeningMoveTo) {
  EXPECT_EQ(NearestContourStart(ReliefDrawingLayerFile, TProfilePointRec{kOpDraw, 4.5f, 0.9f}), 5);
  EXPECT_EQ(NearestContourStart(ReliefDrawingLayerFile, TProfilePointRec{kOpDraw, 8.1f, 1.5f}), 10);
  EXPECT_EQ(NearestContourStart("none.TMP", TProfilePointRec{kOpDraw, 0, 0}), -1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
