// Element-file import, the toolpath-file helpers and clipping to a window.
#include "drawing/element_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drawing/clip_window.h"
#include "drawing/drawing_file_fixture.h"
#include "drawing/toolpath_files.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using testing::RecordBytes;

// Unset coordinates are 0, which suits records where only the op matters.
TElementRec Op(uint8_t op, float x = 0, float y = 0, float z = 0) { return {op, x, y, z}; }

// In an op 1 record the four bytes of Z hold a 32-bit integer, not a float. Copying the bytes
// keeps the count exact; converting the float value would give a meaningless number.
int32_t CountIn(const TElementRec& r) {
  int32_t n;
  std::memcpy(&n, &r.Z, 4);
  return n;
}

// Compares encoded bytes, so even a tiny difference in a coordinate counts; computed points are
// compared with a tolerance instead.
bool SameRecords(const Records& a, const Records& b) { return RecordBytes(a) == RecordBytes(b); }

class ElementImportTest : public testing::DrawingFileFixture {
 protected:
  // Bit 16 is added to the flags of each import in these tests. Of the caller's flags, 1 replaces
  // the drawing and 0 inserts into the current layer.
  bool Import(const std::string& name, uint8_t flags) {
    return Answering([&] { return ImportElementFile(Path(name), uint8_t(flags | 16)); });
  }
};

TEST_F(ElementImportTest, ExtentsPairBecomesTheWorkAreaAndIsNotCopied) {
  // The op 1 and op 5 pair is taken out as the extents, three op 9 in a row shrink to one, op 14
  // arrives as op 10 and op 2 is dropped.
  PutRecords("a.LG1", {Op(1, -5, -6), Op(5, 50, 60), Move(1, 1), Draw(2, 2), Op(9), Op(9), Op(9),
                       Op(14, 3, 3), Op(2, 9, 9)});
  PutLayer(0, {Move(7, 7), Draw(8, 8)});
  ASSERT_TRUE(Import("a.LG1", 1));
  EXPECT_TRUE(SameRecords(GetRecords("Layer0.TMP"), {Move(1, 1), Draw(2, 2), Op(9), Op(10, 3, 3)}));
  EXPECT_EQ(float(WorkArea.Min.X), -5);
  EXPECT_EQ(float(WorkArea.Max.Y), 60);
  // The corner's values are taken over but not its op 1.
  EXPECT_EQ(int(WorkArea.Min.Op), 0);

  // Insert: onto the current layer, the work area as it was.
  CurrentLayer = 2;
  PutRecords("b.TMP", {Move(100, 100), Draw(200, 200)});
  ASSERT_TRUE(Import("b.TMP", 0));
  EXPECT_TRUE(SameRecords(GetRecords("Layer2.TMP"), {Move(100, 100), Draw(200, 200)}));
  // The inserted points reach 200, yet the limit of 60 from the first import stays.
  EXPECT_EQ(float(WorkArea.Max.Y), 60);
}

TEST_F(ElementImportTest, AFileWithoutPointsKeepsTheWorkArea) {
  // A known area is set first, since a file without points gives nothing to derive a new one from.
  WorkArea = {{0, 0, 0}, {5, 30, 20}};
  PutRecords("e.TMP", {Op(9), Op(7)});
  ASSERT_TRUE(Import("e.TMP", 1));
  EXPECT_EQ(float(WorkArea.Max.X), 30);
  EXPECT_EQ(float(WorkArea.Min.X), 0);
}

// Reads the whole section, changes bytes 106 and 107 and writes it back, so the other settings in
// it keep their values.
void SetArcOption(uint8_t option) {
  uint8_t s3[122];
  ReadSection(3, s3, sizeof s3);
  s3[106] = option;
  s3[107] = 0;
  WriteSection(3, s3, sizeof s3);
}

TEST_F(ElementImportTest, ToolDepthLayerSwitchAndArcs) {
  SetArcOption(0);
  PutRecords("t.TMP", {Op(155, 1, 2, 0), Op(128, 63), Move(0, 0), Op(13, 10, 0, 1.5707964f),
                       Op(152, 0, 0, 0)});
  // The counter keeps running across messages, so the test compares the difference from this
  // starting value.
  const uint32_t shown = LastMessageBox().shownCount;
  ASSERT_TRUE(Import("t.TMP", 1));
  const Records layer0 = GetRecords("Layer0.TMP");
  // Only the tool record comes before the layer switch, so layer 0 receives nothing else.
  ASSERT_EQ(layer0.size(), 1u);
  EXPECT_EQ(float(layer0[0].Z), 0.5f);
  // Layer 63 goes to 49; the arc becomes line points ending a quarter turn on.
  const Records layer49 = GetRecords("Layer49.TMP");
  ASSERT_GE(layer49.size(), 3u);
  EXPECT_EQ(int(layer49[1].Op), 10);
  // The last record is the op 152, so the arc's end is the one before it. The expected point fits
  // (10, 0) read as the way from the centre to the start: the centre is then (-10, 0), and a
  // quarter turn counter-clockwise from (0, 0) ends at (-10, 10).
  EXPECT_NEAR(layer49[layer49.size() - 2].X, -10, 1e-3);
  EXPECT_NEAR(layer49[layer49.size() - 2].Y, 10, 1e-3);
  // The layer warning and the tool warning.
  EXPECT_EQ(LastMessageBox().shownCount - shown, 2u);
  EXPECT_NE(LastMessageBox().text.find("Tool depth 0.5"), std::string::npos);

  // With the arc option 1 the arc stays one record, as op 27.
  SetArcOption(1);
  PutRecords("u.TMP", {Move(0, 0), Op(13, 10, 0, 1.5707964f)});
  ASSERT_TRUE(Import("u.TMP", 1));
  EXPECT_TRUE(SameRecords(GetRecords("Layer0.TMP"), {Move(0, 0), Op(27, 10, 0, 1.5707964f)}));
}

TEST_F(ElementImportTest, HeaderlessToolpathBlocksAreRepairedWithCounts) {
  const TElementRec e1 = Op(1, 0, 0), e5 = Op(5, 9, 9), e6 = Op(6), e7 = Op(7);
  // The second block starts at its op 150 without the four leading records, and the first one
  // lacks its closing op 9.
  PutRecords("p.LG1", {e1, e5, e6, e7, Op(150, 1), Op(151), Op(152), Move(1, 1), Draw(2, 2),
                       Op(150, 2), Op(151), Op(152), Move(3, 3), Op(9)});
  std::string name;
  PrepareElementFile(Path("p.LG1"), name);
  // The repair goes into a work file and its name is returned; callers must read from that name,
  // not from the one they passed.
  EXPECT_EQ(name, WorkFolder + "VekAR4.TMP");
  const Records fixed = GetRecords(name);
  // 14 records plus an op 9 to close the first block and four header records for the second make
  // 19.
  ASSERT_EQ(fixed.size(), 19u);
  EXPECT_EQ(int(fixed[9].Op), 9);
  EXPECT_EQ(int(fixed[10].Op), 1);
  EXPECT_EQ(int(fixed[14].Op), 150);
  // Each op 1 counts its block through its op 9.
  EXPECT_EQ(CountIn(fixed[0]), 10);
  // The second block runs from record 10 to record 18, both included.
  EXPECT_EQ(CountIn(fixed[10]), 9);
  // A well-formed file is read as it is.
  PutRecords("ok.LG1", {e1, e5, e6, e7, Op(150), Op(151), Op(152), Op(9)});
  PrepareElementFile(Path("ok.LG1"), name);
  // Without a repair no copy is needed and the source path itself comes back.
  EXPECT_EQ(name, Path("ok.LG1"));
}

TEST_F(ElementImportTest, RefusedKindsAndMissingFilesChangeNothing) {
  PutLayer(0, {Move(7, 7), Draw(8, 8)});
  // Flag 1 would replace the layer, so a refusal has to come before anything is cleared.
  const std::string before = Layer(0);
  WriteFile("x.DXF", "0\nSECTION\n");
  EXPECT_FALSE(Import("x.DXF", 1));
  EXPECT_FALSE(Import("gone.LG1", 1));
  EXPECT_EQ(Layer(0), before);
}

TEST_F(ElementImportTest, PointFilesImportWithZeroDepth) {
  // These records are written as they lie in memory and hold no Z; the imported elements get 0.
  std::string z2r;
  for (const TProfilePointRec& p : {TProfilePointRec{1, 0, 0}, TProfilePointRec{5, 40, 30},
                                    TProfilePointRec{11, 1, 1}, TProfilePointRec{10, 2, 2}})
    z2r += testing::Bytes(&p, sizeof p);
  WriteFile("d.Z2R", z2r);
  ASSERT_TRUE(Import("d.Z2R", 1));
  EXPECT_TRUE(SameRecords(GetRecords("Layer0.TMP"), {Move(1, 1), Draw(2, 2)}));
  EXPECT_EQ(float(WorkArea.Max.X), 40);
}

TEST_F(ElementImportTest, ToolpathFileIsKnownByItsBlockHeader) {
  // The header must stand at the very start or behind a leading op 132 with at most four records
  // between them. Five zero records without the 132 put it at the same position as the third case,
  // but are refused.
  const Records header = {Op(1), Op(5), Op(6), Op(7), Op(150), Op(151), Op(152)};
  struct Case {
    Records lead;
    bool toolpath;
  } cases[] = {
      {{}, true},
      {{Op(132)}, true},
      {{Op(132), Op(0), Op(0), Op(0), Op(0)}, true},
      {{Op(132), Op(0), Op(0), Op(0), Op(0), Op(0)}, false},
      {{Op(0), Op(0), Op(0), Op(0), Op(0)}, false},
  };
  for (const Case& c : cases) {
    Records r = c.lead;
    r.insert(r.end(), header.begin(), header.end());
    PutRecords("h.TMP", r);
    EXPECT_EQ(IsToolpathFile(Path("h.TMP")), c.toolpath) << c.lead.size();
  }
  // Six of the seven ops are not enough: the closing 152 is required.
  PutRecords("h.TMP", {Op(1), Op(5), Op(6), Op(7), Op(150), Op(151)});
  EXPECT_FALSE(IsToolpathFile(Path("h.TMP")));
}

// The number behind the \x08 mark is a start value to which the counter is added, padded with
// zeros to its old width: 007 and 5 give 012, -4 and 10 give 6. A lone plus counts as 0. The mark
// stays in the text, and text without one is unchanged.
TEST_F(ElementImportTest, SignCounterFillsTheSerialField) {
  // The literals are split after \x08 where a digit follows, because a hex escape takes in all hex
  // digits after it.
  struct Case {
    const char* text;
    int32_t counter;
    const char* result;
  } cases[] = {
      {"No \x08" "007 left", 5, "No \x08" "012 left"},
      {"\x08-4", 10, "\x08" "6"},
      {"A\x08+ B", 3, "A\x08" "3 B"},
      {"plain", 9, "plain"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextWithSignCounter(c.text, c.counter), c.result) << c.text;
}

TEST_F(ElementImportTest, FinishAndConvertToolpathFiles) {
  WorkArea = {{0, -1, -2}, {5, 30, 40}};
  PutRecords("f.TMP", {Op(1, 7, 7), Op(5), Op(6), Op(151, 0, 0, 3), Op(155, 1, 2, 3), Move(1, 1),
                       Op(9), Op(1), Op(9)});
  FinishToolpathBlocks(Path("f.TMP"), 1);
  const Records f = GetRecords("f.TMP");
  // Both extents records are overwritten with the corners of the work area, so the 7 given for X
  // becomes -1.
  EXPECT_EQ(float(f[0].X), -1);
  EXPECT_EQ(float(f[1].Y), 40);
  // Each count runs from an op 1 through its op 9, both included: records 0 to 6, then 7 and 8.
  EXPECT_EQ(CountIn(f[0]), 7);
  EXPECT_EQ(CountIn(f[7]), 2);
  EXPECT_TRUE(SameRecords({f[3], f[4]}, {Op(151), Op(155)}));

  // A 3D file: op 156 counts only behind op 155; layer switches go.
  PutRecords("c.TMP", {Op(156, 0, 2), Op(155), Op(156, 0, 1.5f), Op(128, 3), Move(1, 1), Draw(2, 2),
                       Op(12, 3, 3, -2)});
  ConvertForLG1(Path("c.TMP"), 0, 0);
  // The 1.5 in Y of the accepted op 156 becomes the depth of the plain points. The move is
  // followed by an op 12 at the same place, so the path goes down there before it travels; the
  // point that was already op 12 keeps its own -2.
  EXPECT_TRUE(SameRecords(GetRecords("c.TMP"),
                          {Op(155), Op(156, 0, 1.5f), Move(1, 1), Op(12, 1, 1, 1.5f),
                           Op(12, 2, 2, 1.5f), Op(12, 3, 3, -2)}));
  PutRecords("s.TMP", {Op(128, 1), Move(1, 1), Op(128, 2), Draw(2, 2)});
  StripLayerSwitches(Path("s.TMP"));
  EXPECT_TRUE(SameRecords(GetRecords("s.TMP"), {Move(1, 1), Draw(2, 2)}));
}

TEST_F(ElementImportTest, ClippingKeepsWhatLiesInsideTheWindow) {
  PutRecords("in.TMP", {Op(1, 0, 0), Op(5, 9, 9), Op(150), Move(-10, 5), Draw(5, 5, -1), Draw(5, 15),
                        Draw(8, 5), Op(9), Op(1, 0, 0), Op(150), Move(50, 50), Draw(60, 60), Op(9),
                        Move(0, 0), Draw(10, 0)});
  ClipToWindow(Path("in.TMP"), Path("out.TMP"), false, 0, 0, 10, 10, 0, 0);
  // The way back from (5, 15) to (8, 5) crosses Y 10 halfway, hence the move to X 6.5.
  const Records out = GetRecords("out.TMP");
  // The first contour enters at X 0 (depth interpolated), leaves at Y 10 and
  // comes back with a move; the block wholly outside is gone; the edge
  // segment stays whole.
  const Records want = {Op(1, 0, 0), Op(5, 9, 9), Op(150), Move(0, 5), Draw(5, 5, -1), Draw(5, 10),
                        Move(6.5f, 10), Draw(8, 5), Op(9), Move(0, 0), Draw(10, 0)};
  ASSERT_EQ(out.size(), want.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(int(out[i].Op), int(want[i].Op)) << i;
    EXPECT_NEAR(out[i].X, want[i].X, 1e-4) << i;
    EXPECT_NEAR(out[i].Y, want[i].Y, 1e-4) << i;
  }
  // Shifted by the corner: points move, extents do not.
  ClipToWindow(Path("in.TMP"), Path("out.TMP"), false, 0, 0, 10, 10, 2, 3);
  // The corner is subtracted after clipping, so the entry point (0, 5) becomes (-2, 2).
  const Records shifted = GetRecords("out.TMP");
  EXPECT_EQ(float(shifted[0].X), 0);
  EXPECT_EQ(float(shifted[3].X), -2);
  EXPECT_EQ(float(shifted[3].Y), 2);

  WriteFile("crlf.txt", "a\r\nb\r\n");
  WriteFile("lf.txt", "a\nb\n");
  WriteFile("none.txt", "ab");
  // The result is 3 for carriage return with line feed, 2 for a line feed alone and 0 when the
  // text has no line end.
  EXPECT_EQ(TextLineEndStyle(Path("crlf.txt")), 3);
  EXPECT_EQ(TextLineEndStyle(Path("lf.txt")), 2);
  EXPECT_EQ(TextLineEndStyle(Path("none.txt")), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
