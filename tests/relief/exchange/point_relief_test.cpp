#include "relief/exchange/point_relief.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "relief/exchange/point_imports.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "relief/texture/new_relief.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "ui/drawing_frame.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;

TElementRec Rec(uint8_t op, float x, float y, float z = 0) { return {op, x, y, z}; }

class PointReliefTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    savedArea = WorkArea;
    WorkArea = TBoxRec{{1, 0, 0}, {5, 40, 30}};
    savedDrawingArea = DrawingArea();
    ResetReliefFileRoutines();
    ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
    ReliefFileRoutines().UpdateWindowTitle = [this] { ++titles; };
    NewReliefRoutines().RunForm = [this](const std::string&, TFieldDescArray& f, uint16_t count) {
      forms.push_back({f[6].Value, f[7].Value, f[8].Value, f[9].Value, float(count)});
      f[kFieldRecordCount - 1].Decimals = cancel ? 3 : 2;
    };
    NewReliefRoutines().AskFit = [](const std::string&, const std::string&) { return int16_t(1); };
  }
  void TearDown() override {
    ResetNewReliefRoutines();
    ResetPointImportRoutines();
    WorkArea = savedArea;
    SetDrawingArea(savedDrawingArea);
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  TBoxRec savedArea{};
  TScreenAreaRec savedDrawingArea{};
  bool cancel = true;
  int titles = 0;
  std::vector<std::vector<float>> forms;
};

TEST_F(PointReliefTest, NearlyEqualCellSizesTakeTheSmaller) {
  PutRecords("pts.TMP", {Move(0, 0), Rec(12, 0, 0, 1), Rec(12, 5, 5, 2)});
  struct Case {
    float cellY, cellX, wantX, wantY;
  };
  for (const Case c : {Case{0.54f, 0.5f, 0.5f, 0.5f}, Case{0.56f, 0.5f, 0.5f, 0.56f}}) {
    forms.clear();
    int16_t gapRows = 4, gapColumns = 4;
    PointFileToRelief(Path("pts.TMP"), "t", gapRows, gapColumns, 1, c.cellY, c.cellX);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_FLOAT_EQ(forms[0][0], c.wantX) << c.cellY;
    EXPECT_FLOAT_EQ(forms[0][1], c.wantY) << c.cellY;
    EXPECT_EQ(forms[0][2], 4.0f);  // both gap limits offered
    EXPECT_EQ(forms[0][3], 4.0f);
    EXPECT_EQ(forms[0][4], 10.0f);
  }
}

TEST_F(PointReliefTest, EscInThePreviewAndCancelKeepTheRelief) {
  PutRecords("pts.TMP", {Move(0, 0), Rec(12, 0, 0, 1), Rec(12, 5, 5, 2)});
  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  WriteFile("RELAR0.BAK", "another relief's undo copy");
  int16_t gapRows = 4, gapColumns = 4;
  // Esc, confirmed, in the preview: no dialog, no backup taken or put back.
  ClearKeyQueue();
  PushKey(27);
  PushKey(13);
  PointFileToRelief(Path("pts.TMP"), "t", gapRows, gapColumns, 1, 0.5f, 0.5f);
  ClearKeyQueue();
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  EXPECT_FLOAT_EQ(WorkArea.Max.X, 40.0f);
  // Cancel in the new-relief dialog: the backup made here comes back.
  PointFileToRelief(Path("pts.TMP"), "t", gapRows, gapColumns, 1, 0.5f, 0.5f);
  EXPECT_EQ(forms.size(), 1u);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  EXPECT_FLOAT_EQ(WorkArea.Max.X, 40.0f);
  EXPECT_FLOAT_EQ(WorkArea.Max.Y, 30.0f);
}

TEST_F(PointReliefTest, AcceptedGridBecomesTheNamedRelief) {
  // Two lines of three points 1 mm apart, heights 0 and 2.
  PutRecords("pts.TMP", {Move(0, 0), Rec(12, 0, 0, 0), Rec(12, 1, 0, 0), Rec(12, 2, 0, 0),
                         Move(0, 1), Rec(12, 0, 1, 2), Rec(12, 1, 1, 2), Rec(12, 2, 1, 2)});
  cancel = false;
  int16_t gapRows = 4, gapColumns = 4;
  PointFileToRelief(Path("pts.TMP"), "Import ASCII: p.txt", gapRows, gapColumns, 1, 1.0f, 1.0f);
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(ReliefHeaderName(h), "Import ASCII: p.txt");
  EXPECT_EQ(h.Columns, 3);
  EXPECT_EQ(h.Rows, 2);
  EXPECT_FLOAT_EQ(WorkArea.Max.X, 2.0f);
  EXPECT_FLOAT_EQ(WorkArea.Max.Y, 1.0f);
}

TEST_F(PointReliefTest, GridStepsAreTheMostFrequentDistance) {
  struct Case {
    std::vector<float> xs;
    float step;
  };
  for (const Case& c : {Case{{0, 0.25f, 0.5f, 0.75f, 10.0f}, 0.25f},
                        Case{{0, 0.3f, 0.6f, 1.2f, 1.8f}, 0.3f},  // a tie: the first
                        Case{{3, 3, 3}, 0.0f}}) {
    testing::Records r;
    for (float x : c.xs) r.push_back(Rec(12, x, 7));
    r.push_back(Rec(156, 99, 99));  // other ops neither count nor move the point
    r.push_back(Rec(12, c.xs.back() + 0.0004f, 7));
    PutRecords("g.TMP", r);
    float sx = -1, sy = -1;
    EstimateGridSteps(Path("g.TMP"), sx, sy);
    EXPECT_FLOAT_EQ(sx, c.step) << c.xs[1];
    EXPECT_FLOAT_EQ(sy, 0.0f);
    EXPECT_EQ(GetRecords("g.TMP").size(), r.size());
  }
}

TEST_F(PointReliefTest, ExtentsWithoutHeightsAreFlat) {
  TBox3DRec box{};
  PutRecords("f.TMP", {Move(1, 2), Draw(4, -3)});
  ScanElementFileBox3D(Path("f.TMP"), box);
  EXPECT_FLOAT_EQ(box.Min.X, 1);
  EXPECT_FLOAT_EQ(box.Max.X, 4);
  EXPECT_FLOAT_EQ(box.Min.Y, -3);
  EXPECT_FLOAT_EQ(box.Min.Z, 0);
  EXPECT_FLOAT_EQ(box.Max.Z, 0);
  PutRecords("f.TMP", {Move(1, 2), Rec(156, 0, 2.5f), Draw(4, -3)});
  ScanElementFileBox3D(Path("f.TMP"), box);
  EXPECT_FLOAT_EQ(box.Min.Z, 2.5f);
  EXPECT_FLOAT_EQ(box.Max.Z, 2.5f);
  PutRecords("f.TMP", {Move(1, 2), Rec(12, 1, 2, -1), Rec(12, 3, 3, 4)});
  ScanElementFileBox3D(Path("f.TMP"), box);
  EXPECT_FLOAT_EQ(box.Min.Z, -1);
  EXPECT_FLOAT_EQ(box.Max.Z, 4);
  EXPECT_EQ(FileNameWithExtension("/a/b/Scan.IBL"), "Scan.IBL");
}

TEST_F(PointReliefTest, GaussKruegerGapsFollowTheLineSpacing) {
  SetDrawingArea({1, 0, 0, 999, 799});
  EXPECT_EQ(GaussKruegerGapLimit(2, 50), 41);
  EXPECT_EQ(GaussKruegerGapLimit(1, 200), 9);
  EXPECT_EQ(GaussKruegerGapLimit(1, 0), 1000);  // no line read: no division by 0
}

TEST_F(PointReliefTest, SupportPointsCloseTogetherBecomeLines) {
  // Each support point is the first draw after a move; G = 2 x sqrt(2).
  PutRecords("in.TMP", {Move(0, 0), Draw(0, 0), Draw(9, 9), Move(1, 0), Draw(1, 0),
                        Move(2, 0), Rec(12, 2, 0, 1.5f), Move(10, 0), Draw(10, 0)});
  ChainSupportPoints(Path("in.TMP"), Path("out.TMP"), 1, 1);
  const auto out = GetRecords("out.TMP");
  ASSERT_EQ(out.size(), 4u);
  const uint8_t ops[4] = {11, 12, 12, 12};
  const float xs[4] = {0, 0, 1, 2};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].Op, ops[i]) << i;
    EXPECT_FLOAT_EQ(out[i].X, xs[i]) << i;
    EXPECT_FLOAT_EQ(out[i].Y, 0) << i;
  }
  EXPECT_FLOAT_EQ(out[3].Z, -1.5f);  // heights negated
}

TEST_F(PointReliefTest, ImportCommandsDispatchByExtension) {
  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  std::string chosen = Path("data.TXT");
  WriteFile("data.TXT", "1 2 3\r\n");
  ReliefFileRoutines().SelectFileName = [&](const std::string&, const std::string&, uint8_t,
                                            uint8_t, std::string& name) { name = chosen; };
  ImportWinPcNcCommand();
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  EXPECT_FALSE(Exists("VekAR2.TMP"));

  // A Kuhlmann IBL file through its command: the relief takes the title.
  WriteFile("k.IBL", "0 0 -1\r\n1 0 -1\r\n2 0 -1\r\nline\r\n0 1 -2\r\n1 1 -2\r\n2 1 -2\r\n");
  chosen = Path("k.IBL");
  cancel = false;
  ImportKuhlmannCommand();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_FLOAT_EQ(forms[0][0], 1.0f);  // the estimated X step
  EXPECT_EQ(ReliefHeaderName(HeaderOf("RELAR0.TMR")), "Kuhlmann - IBL: k.IBL");
  EXPECT_EQ(titles, 1);
}

// A point import cancelled in the relief size dialog keeps the relief and
// its objects; accepted, the objects go with the old relief.
TEST_F(PointReliefTest, AnImportCancelledAtTheReliefSizeKeepsTheReliefAndItsObjects) {
  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  WriteFile("RO1.TMR", "object one");
  WriteFile("k.IBL", "0 0 -1\r\n1 0 -1\r\n2 0 -1\r\nline\r\n0 1 -2\r\n1 1 -2\r\n2 1 -2\r\n");
  ImportKuhlmannIbl(Path("k.IBL"));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  EXPECT_EQ(ReadFile("RO1.TMR"), "object one");

  PendingErrorCode = 0;
  cancel = false;
  ImportKuhlmannIbl(Path("k.IBL"));
  EXPECT_EQ(ReliefHeaderName(HeaderOf("RELAR0.TMR")), "Kuhlmann - IBL: k.IBL");
  EXPECT_FALSE(Exists("RO1.TMR"));
}

// A point file the reader takes no point from: "nothing to import", and
// the relief, its backup and its objects stay byte for byte (accepted as
// proposed, the empty box would have become a relief of empty cells).
TEST_F(PointReliefTest, AFileWithoutPointsImportsNothingAndKeepsTheRelief) {
  UseReliefFileTexts();
  WritePlate("RELAR0.TMR");
  const std::string plate = ReadFile("RELAR0.TMR");
  WriteFile("RELAR0.BAK", "the undo copy");
  WriteFile("RO1.TMR", "object one");
  cancel = false;
  const struct {
    const char* name;
    const char* text;
    void (*import)(const std::string&);
  } files[] = {
      {"k.MF", "comment\r\nno point here\r\n", ImportKuhlmannMf},
      {"k.IBL", "header\r\nline\r\n", ImportKuhlmannIbl},
      {"w.MES", "1 2 3 4 5 6 100 100 0\r\n", ImportMesPoints},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    WriteFile(f.name, f.text);
    PendingErrorCode = 0;
    EXPECT_EQ(testing::CountMessageBoxes([&] { f.import(Path(f.name)); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "No data!");
    EXPECT_TRUE(forms.empty());
    EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
    EXPECT_EQ(ReadFile("RELAR0.BAK"), "the undo copy");
    EXPECT_EQ(ReadFile("RO1.TMR"), "object one");
  }
}

// The preview's box is fitted the right way up when the tilt turns it
// upside down (the packed records' fields are swapped through copies).
TEST_F(PointReliefTest, AnUpsideDownPreviewBoxIsFittedTheRightWayUp) {
  PutRecords("pts.TMP", {Move(0, 0), Rec(12, 0, 0, 1)});
  TBox3DRec box{};
  box.Min = {1, 0, 10, 0};
  box.Max = {5, 20, 0, 0};
  bool abort = true;
  DrawTiltedFilePreview(Path("pts.TMP"), box, abort);
  EXPECT_FALSE(abort);
  EXPECT_LT(ViewBottom, ViewTop);
  EXPECT_LE(ViewBottom, 0.0f);
  EXPECT_GT(ViewTop, 0.0f);
}

TEST_F(PointReliefTest, ReadLinesKeepTheHeightOfTheirFirstPoint) {
  // Two IBL lines of depths (stored negated): Y 0 at 1, 1.5, 2 and Y 1 at
  // 0.5, 1, 1.5. The relief is max depth (2) - depth, top row (Y 1) first:
  // 1.5 1 0.5 over 1 0.5 0. A line's start takes its point's height, not
  // the top of the data (2).
  WriteFile("d.IBL", "0 0 -1\r\n1 0 -1.5\r\n2 0 -2\r\nnext\r\n0 1 -0.5\r\n1 1 -1\r\n2 1 -1.5\r\n");
  ReliefFileRoutines().SelectFileName = [&](const std::string&, const std::string&, uint8_t,
                                            uint8_t, std::string& name) { name = Path("d.IBL"); };
  cancel = false;
  ImportKuhlmannCommand();
  const std::string relief = ReadFile("RELAR0.TMR");
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  ASSERT_EQ(h.Rows, 2);
  ASSERT_EQ(h.Columns, 3);
  ASSERT_EQ(relief.size(), 128u + 2 * 3 * 2);
  const double want[6] = {1.5, 1, 0.5, 1, 0.5, 0};
  for (int i = 0; i < 6; ++i) {
    int16_t cell = 0;
    std::memcpy(&cell, relief.data() + 128 + 2 * i, 2);
    EXPECT_NEAR(cell * double(h.HeightStep), want[i], 0.001) << i;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
