// The vector-data browser: the row texts, the direction line, the edit
// text, paging through the list, and an edit of a layer record with its one
// undo snapshot.
#include "shell/vector_data_browser.h"

#include <gtest/gtest.h>

#include <cstring>

#include "drawing/drawing_file_fixture.h"
#include "drawing/element_ops.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;
using testing::Draw;
using testing::Move;

TElementRec Rec(uint8_t op, float x, float y, float z) { return TElementRec{op, x, y, z}; }
TElementRec RawZ(uint8_t op, float x, float y, int32_t z) {
  TElementRec r{op, x, y, 0};
  std::memcpy(&r.Z, &z, 4);
  return r;
}

TEST(VectorDataBrowserTest, RowTexts) {
  struct Case {
    TElementRec r;
    const char* text;
  };
  TElementRec name{152, 0, 0, 0};
  SetToolNamePiece(name, "Mill6mm");
  const Case cases[] = {
      {Rec(10, 12.5f, -3, 0), "PE 12.500 -3.000  0"},
      {Rec(11, 1234.5678f, 0.25f, -1.5f), "PA 1234.56 0.250 -1.500"},
      {RawZ(1, 0, 0, 37), "R0 0.000 0.000      37"},  // a block's record count
      {RawZ(255, 0, 0, 200), "PP 0.000 0.000 HaltS"},
      {RawZ(255, 0, 0, 0x105), "PP 0.000 0.000   5"},
      {Rec(131, 3.14159265f / 2, 0, 0), "W5 90.000 0.000  0"},
      {name, "T3   \"Mill6m\""},
      {Rec(40, 1, 2, 3), "40 1.000 2.000 3.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordRowText(c.r), c.text);
  // A construction mark shows its mark text.
  EXPECT_EQ(RecordRowText(Rec(10, 0, 0, -901)), "PE 0.000 0.000" + ConstructionMarkText(Rec(10, 0, 0, -901)));
}

TEST(VectorDataBrowserTest, DirectionLineAndEditTexts) {
  const TElementRec a = Rec(11, 0, 0, 0), b = Rec(10, 10, 0, 0), c = Rec(10, 10, 10, 0),
                    d = Rec(10, 20, 0, 0);
  EXPECT_EQ(DirectionLineText(a, b, c), "dfx=0.84090 dfy=0.84090 dfz=0.00000");
  EXPECT_EQ(DirectionLineText(a, b, d), "dfx=0.00000 dfy=0.00000 dfz=0.00000");
  EXPECT_EQ(DirectionLineText(a, a, b), "");  // the current record is a move
  EXPECT_EQ(DirectionLineText(a, b, Rec(11, 1, 1, 0)), "");

  EXPECT_EQ(RecordEditText(Rec(10, 5, 0, 0)), "PE =     5.0000     0.0000");
  EXPECT_EQ(RecordEditText(Rec(12, 1, 2, -3)), "P3 =     1.0000     2.0000    -3.0000");
  EXPECT_EQ(RecordEditText(Rec(1, 1, 2, 3)), "");

  struct Case {
    const char* text;
    bool ok;
    TElementRec r;
  };
  const TElementRec old = Rec(10, 5, 6, -1);
  const Case cases[] = {
      {"PA = 10 20", true, Rec(11, 10, 20, 0)},
      {"PE = 1.5 -2", true, Rec(10, 1.5f, -2, 0)},
      {"P3 = 1 2 3", true, Rec(12, 1, 2, 3)},
      {"PA = 10", false, old},
      {"P3 = 1 2", false, old},
      {"QQ = 1 2", false, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TElementRec r = old;
    EXPECT_EQ(ParseRecordEdit(c.text, r), c.ok);
    EXPECT_EQ(std::memcmp(&r, &c.r, sizeof r), 0);
  }
}

TEST(VectorDataBrowserTest, PagingThroughTheList) {
  // Rows 8 to 12: five rows a page, twelve records.
  TBrowserWalk w;
  w.Count = 12;
  w.LastRow = 12;
  bool page = false;
  ASSERT_TRUE(w.Forward(page));
  EXPECT_EQ(w.Current, 0);
  EXPECT_EQ(w.Row(), 8);
  for (int i = 0; i < 4; ++i) w.Forward(page);
  EXPECT_EQ(w.Row(), 12);
  ASSERT_TRUE(w.Forward(page));
  EXPECT_TRUE(page);
  EXPECT_EQ(w.Current, 5);
  EXPECT_EQ(w.Row(), 8);
  // Back from row 8: the previous page ends at the new current record.
  ASSERT_TRUE(w.Back(page));
  EXPECT_TRUE(page);
  EXPECT_EQ(w.Current, 4);
  EXPECT_EQ(w.ListStart, 0);
  EXPECT_EQ(w.Row(), 12);
  // A file of one page stops at its last record.
  TBrowserWalk small;
  small.Count = 3;
  small.LastRow = 12;
  while (small.Forward(page)) {
  }
  EXPECT_EQ(small.Current, 2);
  EXPECT_EQ(small.Row(), 10);
  small.ShowFrom(7);
  EXPECT_EQ(small.ListStart, 2);
}

class VectorDataBrowserRunTest : public testing::DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    AllocUndoStores();
  }
  void TearDown() override {
    FreeUndoStores();
    DrawingFileFixture::TearDown();
  }
};

TEST_F(VectorDataBrowserRunTest, EditingADrawIntoAMoveTakesOneSnapshot) {
  PutLayer(0, {Move(0, 0), Draw(5, 0), Draw(5, 5)});
  const std::string before = Layer(0);
  std::deque<Message> steps;
  steps.push_back(testing::MoveTo(5, 5));
  testing::AppendTyped(steps, " e");  // to the draw-to record, edit it
  for (int i = 0; i < 40; ++i)
    for (const Message& m : testing::KeyStrokeOf("Backspace")) steps.push_back(m);
  testing::AppendTyped(steps, "PA = 10 20\r");
  testing::AppendTyped(steps, "e");  // a second edit of the same run
  for (int i = 0; i < 40; ++i)
    for (const Message& m : testing::KeyStrokeOf("Backspace")) steps.push_back(m);
  testing::AppendTyped(steps, "PA = 11 21\r");
  for (const Message& m : testing::KeyStrokeOf("Esc")) steps.push_back(m);
  testing::UseFieldFeed(steps);
  ASSERT_EQ(UndoLevelsInUse(), 0);
  VectorDataBrowser("");
  EXPECT_EQ(Layer(0), testing::RecordBytes({Move(0, 0), Move(11, 21), Draw(5, 5)}));
  EXPECT_EQ(UndoLevelsInUse(), 1);
  // The snapshot holds the layer as it was before the first edit.
  ASSERT_TRUE(Answering([] { return UndoRedo(0); }));
  EXPECT_EQ(Layer(0), before);
}

TEST_F(VectorDataBrowserRunTest, TooLittleToBrowseIsError42) {
  PutLayer(0, {Move(0, 0)});
  WriteFile(kTextFileName, testing::MakeTextFile({{42, "No data: layer or selection is empty!"}}, 5000));
  OpenTextFile();
  const uint32_t shown = LastMessageBox().shownCount;
  Answering([] {
    VectorDataBrowser("");
    return 0;
  });
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_NE(LastMessageBox().text.find("No data"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
