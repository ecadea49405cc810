/*
 * These tests drive a family of file routines that report failure through ReliefState alone and
 * leave the checked layer's error channels untouched. The fixture works in a temporary program
 * folder, zeroes that state and restores the layer globals afterwards. A typical test writes small
 * files built from 13-byte element records or 9-byte point records, calls a routine and compares
 * the resulting file byte for byte. ReliefState keeps an error until it is cleared, so tests that
 * provoke a failure zero it by hand before the next check that needs it clean.
 */
#include "drawing/drawing_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Recs = std::vector<TElementRec>;
using Points = std::vector<TProfilePointRec>;

// The buffer is sized first and each record is encoded straight into its slot, so record 1 starts
// at byte 13. An empty list gives an empty string, which stands for an empty file.
std::string Bytes13(const Recs& records) {
  std::string out(records.size() * 13, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + 13 * i);
  return out;
}

// Same layout rule with a stride of 9: the point format has no Z, which is why the conversions
// below lose or zero it.
std::string Bytes9(const Points& records) {
  std::string out(records.size() * 9, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeProfilePointRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + 9 * i);
  return out;
}

// Z defaults to 0, the value a converted point record is expected to carry.
TElementRec Rec(uint8_t op, float x, float y, float z = 0.0f) { return TElementRec{op, x, y, z}; }

// The layer limit and the relief layer are process-wide globals that the tests overwrite, so they
// are saved and put back here; otherwise the outcome of one test would depend on which ran before
// it.
class DrawingLayersTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    // An error left by an earlier test would otherwise fail the checks that expect 0.
    ReliefState = 0;
    savedHighest_ = HighestLayer;
    savedRelief_ = ReliefDrawingLayer;
    savedReliefFile_ = ReliefDrawingLayerFile;
  }
  void TearDown() override {
    HighestLayer = savedHighest_;
    ReliefDrawingLayer = savedRelief_;
    ReliefDrawingLayerFile = savedReliefFile_;
    ReliefState = 0;
    TempProgramFolder::TearDown();
  }
  // Nothing of the quiet family may reach the checked layer's channels.
  void ExpectNoCheckedTraces() {
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_FALSE(Exists("MENUREC.TXT"));
    EXPECT_EQ(LastIOResult, 0);
  }

  // Values of the globals as they were before the test body ran.
  int16_t savedHighest_ = 0;
  int16_t savedRelief_ = 0;
  std::string savedReliefFile_;
};

TEST_F(DrawingLayersTest, BareLayerNamesFollowHighestLayer) {
  // With the limit at 15, layer 60 is clamped down to 15 and -3 up to 0, while 7 and the limit
  // itself pass through.
  HighestLayer = 15;
  EXPECT_EQ(LayerFileNameBare(60), "Layer15.TMP");
  EXPECT_EQ(LayerFileNameBare(-3), "Layer0.TMP");
  EXPECT_EQ(LayerFileNameBare(7), "Layer7.TMP");
  EXPECT_EQ(LayerFileNameBare(15), "Layer15.TMP");
  HighestLayer = 40;
  EXPECT_EQ(LayerFileNameBare(60), "Layer40.TMP");

  // Toolpath names are not clamped to HighestLayer: -7 keeps its sign. The number is cut to two
  // characters instead, so 123 becomes 12.
  EXPECT_EQ(ToolpathLayerFileNameBare(123), "WLayer12.TMP");
  EXPECT_EQ(ToolpathLayerFileNameBare(5), "WLayer5.TMP");
  EXPECT_EQ(ToolpathLayerFileNameBare(15), "WLayer15.TMP");
  EXPECT_EQ(ToolpathLayerFileNameBare(-7), "WLayer-7.TMP");
  EXPECT_EQ(ScratchFileName(12), "VekAR12.TMP");
}

TEST_F(DrawingLayersTest, ReliefDrawingLayerFileFollowsTheLayer) {
  EXPECT_EQ(std::string(kIntermediateFile), "VekArZw.TMP");
  // The stored name is only refreshed by the update call, and it carries the work folder in front,
  // unlike the bare names above.
  ReliefDrawingLayer = 3;
  UpdateReliefDrawingLayerFile();
  EXPECT_EQ(ReliefDrawingLayerFile, WorkFolder + "Layer3.TMP");
}

TEST_F(DrawingLayersTest, EnsureWorkFilesCreatesOnlyWhatIsMissing) {
  // The limit decides how many layer files are made: 0 to 2 here, so Layer3.TMP must not appear.
  // Two files get content beforehand to show that existing ones are not emptied.
  HighestLayer = 2;
  WriteFile("ZS01.TMP", "text lines");
  WriteFile("Layer1.TMP", Bytes13({Rec(11, 1, 1)}));
  EnsureWorkFiles();
  for (const char* name : {"VekAR1.TMP", "VekAR2.TMP", "RELAR0.TMR", "EIGENSCH.TMP", "RAHMEN.TMP",
                           "ZS07.TMP", "VekArZw.TMP", "Layer0.TMP", "Layer2.TMP"}) {
    EXPECT_TRUE(Exists(name)) << name;
    EXPECT_EQ(ReadFile(name), "") << name;
  }
  EXPECT_FALSE(Exists("Layer3.TMP"));
  EXPECT_EQ(ReadFile("ZS01.TMP"), "text lines");
  EXPECT_EQ(ReadFile("Layer1.TMP"), Bytes13({Rec(11, 1, 1)}));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(DrawingLayersTest, VectorFileKinds) {
  // Kind 0 holds 13-byte records, kind 1 holds 9-byte records and 2 is unknown. Case is ignored,
  // and ".TMP" anywhere in the name wins over the real extension; without its dot, "TMP" is
  // unknown.
  struct Case {
    const char* name;
    uint8_t kind;
  } cases[] = {
      {"A.TMP.PLI", 0},  // ".TMP" occurs in the name
      {"layer3.tmp", 0}, {"DRAW.LG1", 0}, {"a.z2r", 1}, {"Profile.PLI", 1},
      {"x.dxf", 2},      {"", 2},         {"TMP", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(VectorFileKind(c.name), c.kind) << c.name;
}

TEST_F(DrawingLayersTest, ConvertVectorFileByKinds) {
  // Ops 0 and 150 are included because a conversion that filtered by op would lose them.
  const Points points = {{11, 1, 2}, {10, 3, 4}, {0, 0, 0}, {150, 5, 6}};
  WriteFile("P.PLI", Bytes9(points));
  WriteFile("T.TMP", Bytes13({Rec(11, 9, 9, 1)}));

  // Flag 0 appends the converted records; no op is dropped on the way.
  ConvertVectorFile("P.PLI", "T.TMP", 0);
  // The record already there keeps its Z of 1; the four appended ones get Z 0, giving 5 * 13 = 65
  // bytes.
  EXPECT_EQ(ReadFile("T.TMP"), Bytes13({Rec(11, 9, 9, 1), Rec(11, 1, 2), Rec(10, 3, 4),
                                        Rec(0, 0, 0), Rec(150, 5, 6)}));
  // Bit 0 replaces the target.
  ConvertVectorFile("P.PLI", "T.TMP", 1);
  EXPECT_EQ(ReadFile("T.TMP"),
            Bytes13({Rec(11, 1, 2), Rec(10, 3, 4), Rec(0, 0, 0), Rec(150, 5, 6)}));

  // 13 to 9 bytes drops Z.
  WriteFile("E.TMP", Bytes13({Rec(12, 1, 2, -3), Rec(128, 4, 0, 7)}));
  ConvertVectorFile("E.TMP", "Q.PLI", 1);
  EXPECT_EQ(ReadFile("Q.PLI"), Bytes9({{12, 1, 2}, {128, 4, 0}}));

  // Same kinds: bytes unchanged, torn records too.
  WriteFile("S.LG1", Bytes13({Rec(10, 1, 1, 1)}) + "xyz");
  // The source is 13 + 3 = 16 bytes. Copying record by record would lose the last three.
  ConvertVectorFile("S.LG1", "C.TMP", 1);
  EXPECT_EQ(ReadFile("C.TMP"), ReadFile("S.LG1"));
  ExpectNoCheckedTraces();
  EXPECT_EQ(ReliefState, 0);

  // An unknown kind does nothing but set the state.
  WriteFile("D.DXF", "whatever");
  ConvertVectorFile("D.DXF", "T.TMP", 1);
  EXPECT_EQ(ReliefState, 1);
  // Still the four records of the earlier replacement: although bit 0 asks for a fresh target, an
  // unknown source kind must be noticed before the target is emptied.
  EXPECT_EQ(ReadFile("T.TMP").size(), 4u * 13u);
  ReliefState = 0;
  ConvertVectorFile("T.TMP", "OUT.DXF", 1);
  EXPECT_EQ(ReliefState, 1);
  EXPECT_FALSE(Exists("OUT.DXF"));
}

TEST_F(DrawingLayersTest, ConversionsRunInBatches) {
  // More than one batch of 2000 and a torn record at the end.
  Points points;
  // 4500 records make two full batches and one of 500. Y is the negative of X, so swapped axes
  // would show.
  for (int i = 0; i < 4500; ++i) points.push_back({uint8_t(i % 2 ? 10 : 11), float(i), -float(i)});
  WriteFile("BIG.PLI", Bytes9(points) + "\x0a\x01\x02");
  CopyPointsToElements("BIG.PLI", "BIG.TMP", false);
  const std::string out = ReadFile("BIG.TMP");
  ASSERT_EQ(out.size(), 4500u * 13u);
  // The last record has the odd index 4499, hence op 10 and X 4499; a lost or repeated batch would
  // change the size or this value.
  const TElementRec last = DecodeElementRec(reinterpret_cast<const uint8_t*>(out.data()) + 4499 * 13);
  EXPECT_EQ(last.Op, 10);
  // The unary plus hands the macro a copied value, so no reference is bound directly to the
  // record's field.
  EXPECT_EQ(+last.X, 4499.0f);
  EXPECT_EQ(+last.Z, 0.0f);

  CopyElementsToPoints("BIG.TMP", "BACK.PLI", false);
  EXPECT_EQ(ReadFile("BACK.PLI"), Bytes9(points));
  ExpectNoCheckedTraces();
}

TEST_F(DrawingLayersTest, ByteCopiesInBlocks) {
  std::string data(70000, '\0');
  // The pattern repeats every 256 bytes, and a block of 65535 is not a multiple of that. Writing
  // the first block again in place of the second would therefore show: byte 65535 is 249, byte 0
  // is 0.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  WriteFile("SRC.BIN", data);
  EXPECT_TRUE(CopyFileBytesQuiet("SRC.BIN", "DST.BIN", false));
  EXPECT_EQ(ReadFile("DST.BIN"), data);
  EXPECT_TRUE(CopyFileBytesQuiet("SRC.BIN", "DST.BIN", true));
  EXPECT_EQ(ReadFile("DST.BIN"), data + data);

  // Exactly one block: the copy still ends.
  WriteFile("ONE.BIN", std::string(65535, 'a'));
  EXPECT_TRUE(CopyFileBytesQuiet("ONE.BIN", "ONE2.BIN", false));
  EXPECT_EQ(ReadFile("ONE2.BIN").size(), 65535u);

  // A file appended to itself doubles once; copied over itself it stays.
  EXPECT_TRUE(CopyFileBytesQuiet("SRC.BIN", "SRC.BIN", true));
  // The copy must stop at the size the file had at the start, 70000 bytes; reading until the end
  // of the file would chase the bytes it has just appended.
  EXPECT_EQ(ReadFile("SRC.BIN"), data + data);
  // The two names differ only in case and mean the same file, so emptying the target first would
  // destroy the source.
  EXPECT_TRUE(CopyFileBytesQuiet("ONE.BIN", "one.bin", false));
  EXPECT_EQ(ReadFile("ONE.BIN").size(), 65535u);
  ExpectNoCheckedTraces();
  EXPECT_EQ(ReliefState, 0);

  // Appending to a missing target fails quietly.
  EXPECT_FALSE(CopyFileBytesQuiet("SRC.BIN", "NEW.BIN", true));
  EXPECT_EQ(ReliefState, kErrReset);
  EXPECT_FALSE(Exists("NEW.BIN"));
  ReliefState = 0;
  EXPECT_FALSE(CopyFileBytesQuiet("MISSING.BIN", "DST.BIN", false));
  EXPECT_EQ(ReliefState, kErrReset);
  EXPECT_EQ(ReadFile("DST.BIN"), data + data);  // untouched
  ExpectNoCheckedTraces();
}

TEST_F(DrawingLayersTest, ElementArraysQuietly) {
  TElementArray a;
  LoadElementArrayQuiet("NONE.TMP", a);
  EXPECT_EQ(a.Count, 0);
  EXPECT_FALSE(a.Records);
  EXPECT_EQ(ReliefState, kErrReset);
  ReliefState = 0;

  // Odd sizes: a torn record at the end is not part of the array.
  WriteFile("ODD.TMP", Bytes13({Rec(11, 1, 2), Rec(10, 3, 4)}) + "abcdefgh");
  LoadElementArrayQuiet("ODD.TMP", a);
  // 26 + 8 = 34 bytes hold two whole records; the count is the size divided by 13, rounded down.
  ASSERT_EQ(a.Count, 2);
  EXPECT_EQ(a.Capacity, 2);
  EXPECT_EQ(+a.Records[1].X, 3.0f);
  EXPECT_EQ(CountElementRecordsQuiet("ODD.TMP"), 2);

  WriteFile("TINY.TMP", "abc");
  // Less than one record counts as an empty array, not as an error, and the earlier contents of
  // the array are replaced.
  LoadElementArrayQuiet("TINY.TMP", a);
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(a.Capacity, 0);
  WriteFile("EMPTY.TMP", "");
  LoadElementArrayQuiet("EMPTY.TMP", a);
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(ReliefState, 0);

  // Save and append; appending cuts a torn record away.
  a.Count = 2;
  // The allocation takes its size from Count, so Count has to be set first.
  AllocElementArrayQuiet(a);
  a.Records[0] = Rec(11, 5, 5);
  a.Records[1] = Rec(10, 6, 6, -1);
  // A value no call here should return, so the save must really write its result.
  uint32_t written = 9;
  SaveElementArrayQuiet("OUT.TMP", a, written);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(ReadFile("OUT.TMP"), Bytes13({Rec(11, 5, 5), Rec(10, 6, 6, -1)}));
  // The file is cut from 34 to 26 bytes before the new records go in. Without that they would
  // start at byte 34 and every later read would be out of step.
  EXPECT_TRUE(AppendElementArrayQuiet("ODD.TMP", a, written));
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(ReadFile("ODD.TMP"),
            Bytes13({Rec(11, 1, 2), Rec(10, 3, 4), Rec(11, 5, 5), Rec(10, 6, 6, -1)}));
  ExpectNoCheckedTraces();

  EXPECT_FALSE(AppendElementArrayQuiet("NOTTHERE.TMP", a, written));
  // The 2 from the previous call must not survive a failed append.
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(ReliefState, kErrReset);
  EXPECT_FALSE(Exists("NOTTHERE.TMP"));

  FreeElementArrayQuiet(a);
  EXPECT_FALSE(a.Records);
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(a.Capacity, 0);
  // A negative count is turned into 0 and nothing is allocated.
  a.Count = -5;
  AllocElementArrayQuiet(a);
  EXPECT_EQ(a.Count, 0);
  EXPECT_FALSE(a.Records);
  // An empty array saves an empty file.
  SaveElementArrayQuiet("OUT.TMP", a, written);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(ReadFile("OUT.TMP"), "");
}

TEST_F(DrawingLayersTest, BoxesOfFilesQuietly) {
  // Only ops 10, 11 and 12 count towards the box. The op 1 and 5 corners at 500, the op 27 at 99
  // and the op 18 at -99 would each widen it, and the final byte is the start of a torn record.
  // What remains is X 1 to 4 and Y -3 to 7.
  WriteFile("B.TMP", Bytes13({Rec(1, -500, -500), Rec(5, 500, 500), Rec(11, 1, 2),
                              Rec(10, 4, -3, -2), Rec(27, 99, 99, 1), Rec(18, -99, 0),
                              Rec(12, 2, 7, -5)}) + "\x0b");
  TBoxRec box;
  ScanFileBoxQuiet("B.TMP", box);
  EXPECT_EQ(box.Min.Op, 1);
  EXPECT_EQ(box.Max.Op, 5);
  EXPECT_EQ(+box.Min.X, 1.0f);
  EXPECT_EQ(+box.Min.Y, -3.0f);
  EXPECT_EQ(+box.Max.X, 4.0f);
  EXPECT_EQ(+box.Max.Y, 7.0f);

  // The limits are inclusive: points lying exactly on the box are not outside. Lowering the top to
  // 6.5 puts the point at Y 7 outside.
  EXPECT_FALSE(ElementsOutsideBox("B.TMP", box));
  TBoxRec smaller = box;
  smaller.Max.Y = 6.5f;
  EXPECT_TRUE(ElementsOutsideBox("B.TMP", smaller));
  ExpectNoCheckedTraces();

  ScanFileBoxQuiet("NONE.TMP", box);
  // A missing file leaves the reset box, whose minimum is above its maximum, so the first point
  // joined to it sets both.
  EXPECT_EQ(+box.Min.X, 100000.0f);
  EXPECT_EQ(+box.Max.X, -100000.0f);
  EXPECT_FALSE(ElementsOutsideBox("NONE.TMP", smaller));
  EXPECT_EQ(ReliefState, kErrReset);
}

TEST_F(DrawingLayersTest, BoxAndRecordHelpers) {
  TBoxRec b{};
  ResetBox(b);
  EXPECT_EQ(b.Min.Op, 1);
  EXPECT_EQ(+b.Min.X, 100000.0f);
  EXPECT_EQ(+b.Min.Y, 100000.0f);
  EXPECT_EQ(b.Max.Op, 5);
  EXPECT_EQ(+b.Max.Y, -100000.0f);
  TBox3DRec b3{};
  // Set to a nonzero value so that the reset of Z is visible.
  b3.Min.Z = 4;
  ResetBox3D(b3);
  EXPECT_EQ(+b3.Min.X, 100000.0f);
  EXPECT_EQ(+b3.Min.Z, 0.0f);
  EXPECT_EQ(b3.Max.Op, 5);
  EXPECT_EQ(+b3.Max.X, -100000.0f);

  TElementRec r = Rec(10, 1, 2, 3);
  ZeroElementRec(r);
  uint8_t bytes[13];
  EncodeElementRec(r, bytes);
  for (uint8_t v : bytes) EXPECT_EQ(v, 0);

  TBoxRec g{{1, 0, 1}, {5, 10, 20}};
  // The margin moves each side outwards, so the width grows by twice the margin: 10 becomes 15.
  GrowBox(g, 2.5f);
  EXPECT_EQ(+g.Min.X, -2.5f);
  EXPECT_EQ(+g.Min.Y, -1.5f);
  EXPECT_EQ(+g.Max.X, 12.5f);
  EXPECT_EQ(+g.Max.Y, 22.5f);

  // X and Y differ so a swapped axis shows.
  TBoxRec a{{7, -1, 4}, {5, 3, 9}};
  const TBoxRec c{{1, 0, -6}, {5, 8, 2}};
  TBoxRec out{{0, 0, 0}, {77, 0, 0}};
  UnionBoxQuiet(a, c, out);
  EXPECT_EQ(out.Min.Op, 7);   // a's
  EXPECT_EQ(out.Max.Op, 77);  // not written
  EXPECT_EQ(+out.Min.X, -1.0f);
  EXPECT_EQ(+out.Min.Y, -6.0f);
  EXPECT_EQ(+out.Max.X, 8.0f);
  EXPECT_EQ(+out.Max.Y, 9.0f);
  // The output may be one of the inputs, so the union must not read a corner it has already
  // overwritten with something else.
  UnionBoxQuiet(a, c, a);  // into a itself
  EXPECT_EQ(+a.Min.Y, -6.0f);
  EXPECT_EQ(+a.Max.Y, 9.0f);
  // The empty box joins to the other box.
  TBoxRec empty;
  ResetBox(empty);
  // This works because 100000 loses each minimum and -100000 each maximum, leaving the other box's
  // values.
  UnionBoxQuiet(empty, c, empty);
  EXPECT_EQ(+empty.Min.X, 0.0f);
  EXPECT_EQ(+empty.Max.Y, 2.0f);
}

TEST_F(DrawingLayersTest, FilesCreatedFoundAndErasedQuietly) {
  WriteFile("FULL.TMP", "data");
  // Creating over an existing file empties it.
  CreateEmptyFileQuiet("FULL.TMP");
  EXPECT_EQ(ReadFile("FULL.TMP"), "");
  CreateEmptyFileQuiet("NEW1.TMP");
  EXPECT_TRUE(Exists("NEW1.TMP"));
  EXPECT_EQ(GetFileSizeQuiet("NEW1.TMP"), 0);

  EXPECT_TRUE(FileExistsOrMatches("NEW1.TMP"));
  EXPECT_TRUE(FileExistsOrMatches("new1.tmp"));
  EXPECT_TRUE(FileExistsOrMatches("*.TMP"));
  EXPECT_TRUE(FileExistsOrMatches("NEW1.*"));
  EXPECT_FALSE(FileExistsOrMatches("*.XYZ"));
  EXPECT_FALSE(FileExistsOrMatches("OTHER.*"));
  EXPECT_FALSE(FileExistsOrMatches("MISSING.TMP"));

  EraseFileIfPresent("NEW1.TMP");
  EXPECT_FALSE(Exists("NEW1.TMP"));
  EraseFileIfPresent("MISSING.TMP");
  EraseFileIfPresent("*.TMP");  // a pattern is no file to erase: cleared quietly
  EXPECT_TRUE(Exists("FULL.TMP"));
  ExpectNoCheckedTraces();
  EXPECT_EQ(ReliefState, 0);

  CreateEmptyFileQuiet("no/such/folder/X.TMP");
  // A failed creation reports a different code from the failed openings above.
  EXPECT_EQ(ReliefState, kErrRewrite);
  ExpectNoCheckedTraces();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
