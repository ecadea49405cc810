/*
 * Exercises the text store that keeps one property line per contour object, and the tags that tie
 * contours in element files to it. A record is a header such as #000005 and the line behind it; a
 * contour refers to it through the Z of its move-to, where -1005 means object 5. The tests write a
 * store or an element file, call one function and compare the whole text or single Z values, so
 * line ends and record order count too. Tagging joins both sides: it numbers contours in the
 * element file and writes a record for each. PendingErrorCode, SelectionActive and the object
 * number list are global state shared with the code under test.
 */
#include "machining/property_store.h"

#include <gtest/gtest.h>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

class PropertyStoreTest : public testing::TempProgramFolder {
 protected:
  std::string Store() const { return ReadFile(kPropertyStoreName); }
};

TEST_F(PropertyStoreTest, ReplacingARecordKeepsTheOrderAndBacksUpThePreviousState) {
  const std::string before =
      "#000005\r\nTASCHE 1 2\r\n#000007\r\nRELIEF 3\r\n#000009\r\nBOHRUN 4\r\n";
  WriteFile(kPropertyStoreName, before);
  TPropertyBuffer b;
  SetPropertyLine(b, "RELIEF", "8 9");
  WritePropertyRecord(7, b);
  EXPECT_EQ(Store(), "#000005\r\nTASCHE 1 2\r\n#000007\r\nRELIEF 8 9\r\n#000009\r\nBOHRUN 4\r\n");
  // The backup holds the store as it was before the write, not the new text.
  EXPECT_EQ(ReadFile(kPropertyBackupName), before);

  // A missing record is appended, a deleted one leaves no trace.
  WritePropertyRecord(12, b);
  DeletePropertyRecord(5);
  EXPECT_EQ(Store(), "#000007\r\nRELIEF 8 9\r\n#000009\r\nBOHRUN 4\r\n#000012\r\nRELIEF 8 9\r\n");
  TPropertyBuffer read;
  ReadPropertyRecord(9, read);
  EXPECT_EQ(read.Line, "BOHRUN 4");
  ReadPropertyRecord(5, read);
  EXPECT_EQ(read.Line, "");
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(PropertyStoreTest, NextNumberFollowsTheHighestHeader) {
  EXPECT_EQ(NextPropertyNumber(), 1);
  EXPECT_TRUE(Exists(kPropertyStoreName));
  EXPECT_EQ(Store(), "");
  WriteFile(kPropertyStoreName, "#000003\r\nA\r\n#000012\r\nB\r\n#000007\r\nC\r\n");
  // The highest header, 12, decides, although 7 stands last in the file.
  EXPECT_EQ(NextPropertyNumber(), 13);
}

TEST_F(PropertyStoreTest, EmptyRecordsAndKinds) {
  WriteFile(kPropertyStoreName, "#000005\r\n#000006\r\nSCHR\xC4G 1\r\n#000008\r\nschr\xC4G 1\r\n");
  TPropertyBuffer b;
  ReadPropertyRecord(5, b);
  // Header 5 is followed at once by header 6, so the record exists but has no line.
  EXPECT_EQ(b.Line, "");
  EXPECT_EQ(ReliefObjectKind(5), kKindNone);
  EXPECT_EQ(ReliefObjectKind(6), kKindInclinedPlane);
  EXPECT_EQ(ReliefObjectKind(8), kKindNone);  // case counts
  EXPECT_EQ(ReliefObjectKind(99), kKindNone);
}

TEST_F(PropertyStoreTest, MissingStoreReadsEmptyAndIsReported) {
  TPropertyBuffer b;
  // Old text in the buffer shows that a failed read clears it and does not just leave it alone.
  b.Line = "old";
  ReadPropertyRecord(1, b);
  EXPECT_EQ(b.Line, "");
  EXPECT_EQ(PendingErrorCode, kErrResetText);
}

TEST_F(PropertyStoreTest, DamagedStoreIsReadWholeAndReportsWhatItSkipped) {
  std::string longLine(400, 'x');
  WriteFile(kPropertyStoreName,
            "junk before\r\n#00000x\r\n#000004\r\nRELIEF " + longLine + "\r\nstray\r\n"
            "#999999\r\nRELIEF 1\r\n#000002\r\nRELIEF 2");  // no final line end
  TPropertyBuffer b;
  ReadPropertyRecord(4, b);
  // The stored line has 407 characters; reading cuts it to the limit and still finds the records
  // behind it.
  EXPECT_EQ(b.Line.size(), kMaxPropertyLine);
  EXPECT_EQ(PropertyLinesSkipped, 3);  // junk, the unparsable header, stray
  EXPECT_EQ(PropertyHeadersOutOfRange, 1);
  ReadPropertyRecord(2, b);
  EXPECT_EQ(b.Line, "RELIEF 2");
  // A number out of the tag range never becomes the next number.
  EXPECT_EQ(NextPropertyNumber(), 5);
  // Lines a writer does not own are copied.
  WritePropertyRecord(2, b);
  EXPECT_NE(Store().find("junk before\r\n#00000x\r\n"), std::string::npos);
  EXPECT_NE(Store().find("#999999\r\nRELIEF 1\r\n"), std::string::npos);
}

TEST_F(PropertyStoreTest, HeaderForms) {
  EXPECT_EQ(PropertyHeaderLine(12), "#000012");
  // Writing pads to six digits but does not shorten a longer number, while reading stops after six
  // digits.
  EXPECT_EQ(PropertyHeaderLine(1234567), "#1234567");
  int32_t n = 0;
  EXPECT_TRUE(ParsePropertyHeader("#000012", n));
  EXPECT_EQ(n, 12);
  EXPECT_TRUE(ParsePropertyHeader("#1234567", n));  // only six digits count
  EXPECT_EQ(n, 123456);
  EXPECT_FALSE(ParsePropertyHeader("#", n));
  EXPECT_FALSE(ParsePropertyHeader("#12 34", n));
  EXPECT_FALSE(ParsePropertyHeader("000012", n));
}

TEST_F(PropertyStoreTest, PropertyLineBuffer) {
  TPropertyBuffer b;
  // The first line put into an empty buffer fixes its kind. Later calls replace the values only
  // when the kind matches.
  SetPropertyLine(b, "TASCHE", "1 2");
  SetPropertyLine(b, "BOHRUN", "3");  // another kind's line stays
  EXPECT_EQ(b.Line, "TASCHE 1 2");
  SetPropertyLine(b, "TASCHE", "4");
  EXPECT_EQ(b.Line, "TASCHE 4");
  std::string values;
  FindPropertyValues(b, "TASCHE", values);
  // The values keep the blank that separates them from the kind, which is why the number and text
  // readers below are given input with a leading blank.
  EXPECT_EQ(values, " 4");
  FindPropertyValues(b, "BOHRUN", values);
  // The string still held the values of the other kind, so an empty result shows that it is
  // cleared when the kind does not match.
  EXPECT_EQ(values, "");
}

TEST(PropertyValues, TakeNumber) {
  std::string v = " 30 -25 0.5";
  EXPECT_EQ(TakeNumber(v, 7), 30);
  EXPECT_EQ(TakeNumber(v, 7), -25);
  EXPECT_EQ(TakeNumber(v, 7), 0.5);
  // The text is used up after three numbers, so the fallback 7 comes back.
  EXPECT_EQ(TakeNumber(v, 7), 7);
  v = "abc";
  EXPECT_EQ(TakeNumber(v, 3), 3);
  // Text that does not begin like a number stays in place, still there for a text reader.
  EXPECT_EQ(v, "abc");
  v = " 1,5 1-2 +4";  // runs that do not parse are consumed
  // The runs 1,5 and 1-2 each give the fallback 9, yet the reader moves past them; otherwise the
  // third call could not reach +4.
  EXPECT_EQ(TakeNumber(v, 9), 9);
  EXPECT_EQ(TakeNumber(v, 9), 9);
  EXPECT_EQ(TakeNumber(v, 9), 4);
}

TEST(PropertyValues, WholeNumberReaders) {
  struct Case { const char* text; uint8_t byte; uint8_t byteOr5; int16_t small; };
  // Columns are the text, TakeByte, TakeByteOr with fallback 5, and TakeSmallInt. 300 does not fit
  // a byte, so it gives 0 and 5 but passes as a small integer. The small range is narrower than
  // int16_t, since -32767 already gives 0. In 1e9 the number ends at the letter and reads 1.
  const Case cases[] = {
      {"300", 0, 5, 300}, {"255", 255, 255, 255}, {"-1", 0, 5, -1}, {"2.5", 2, 2, 2},
      {"40000", 0, 5, 0}, {"-32767", 0, 5, 0}, {"32766", 0, 5, 32766}, {"", 0, 5, 0},
      {"1e9", 1, 1, 1}, {"99999999999999999999999", 0, 5, 0},
  };
  for (const Case& c : cases) {
    // Each reader gets its own copy because the readers take their number out of the string they
    // are given.
    std::string a = c.text, b = c.text, s = c.text;
    EXPECT_EQ(TakeByte(a), c.byte) << c.text;
    EXPECT_EQ(TakeByteOr(b, 5), c.byteOr5) << c.text;
    EXPECT_EQ(TakeSmallInt(s), c.small) << c.text;
  }
}

TEST(PropertyValues, TakeText) {
  std::string v = " \"#Rad003.000\" 5 0", t;
  TakeText(v, t);
  EXPECT_EQ(t, "#Rad003.000");
  // Behind a quoted text the separating blank stays; behind an unquoted one, as in the next case,
  // it is taken along.
  EXPECT_EQ(v, " 5 0");
  v = " leer 5";
  TakeText(v, t);
  EXPECT_EQ(t, "leer");
  EXPECT_EQ(v, "5");
  v = " \"open";
  TakeText(v, t);
  // Without a closing quote the text runs to the end of the line.
  EXPECT_EQ(t, "open");
  EXPECT_EQ(v, "");
  v = " \"\" \"b\"";  // an empty quoted text is taken too
  TakeText(v, t);
  EXPECT_EQ(t, "");
  TakeText(v, t);
  EXPECT_EQ(t, "b");
  v = "   ";
  TakeText(v, t);
  EXPECT_EQ(t, "");
  // Blanks alone hold no text: the result is emptied and the input is left unchanged.
  EXPECT_EQ(v, "   ");
  EXPECT_EQ(QuoteText("a b"), "\"a b\"");
  EXPECT_EQ(ValueText(30), "30");
  EXPECT_EQ(ValueText(-25), "-25");
  // The fourth decimal is dropped and no trailing zero is written, unlike the fixed form below,
  // which pads 1.5 to eight characters.
  EXPECT_EQ(ValueText(1.2504), "1.25");
  EXPECT_EQ(FixedValueText(1.5), "   1.500");
}

TEST(ObjectTags, NumberFromZ) {
  const std::pair<float, int32_t> cases[] = {
      {-1001, 1}, {-32999, 31999}, {-33000, -1}, {-1000, -1}, {0, -1}, {-1, -1}, {-2, -1}, {-4, -1},
  };
  // The number is -1000 - Z and counts only from 1 to 31999: -32999 gives 31999, while -1000 and
  // -33000 give -1. Small negative values are contour markers or plain Z values and give -1 as
  // well.
  for (auto [z, n] : cases) EXPECT_EQ(ObjectNumberFromZ(z), n) << z;
  TElementRec r = Move(0, 0, 5);
  SetObjectTag(r, 0);
  // Number 0 is no object, so the record keeps its Z.
  EXPECT_EQ(float(r.Z), 5);
  SetObjectTag(r, 12);
  EXPECT_EQ(float(r.Z), -1012);
}

// One closed contour of four records: the last draw returns to the start point. Only the move-to
// carries the given z, so in a file of several such contours the tags sit at indices 0, 4 and 8.
Records Square(float x, float z) {
  return {Move(x, 0, z), Draw(x + 1, 0, -1), Draw(x + 1, 1, -1), Draw(x, 0, -1)};
}

TEST_F(PropertyStoreTest, TaggingNumbersUntaggedContoursAndWritesOneRecordEach) {
  Records r;
  for (float x : {0.0f, 5.0f, 10.0f}) {
    Records s = Square(x, -2);  // a marker, no tag
    r.insert(r.end(), s.begin(), s.end());
  }
  PutRecords("A.VEK", r);
  TagContoursWithProperty("A.VEK", "EINF\xDCG", "1 2.5 \"x\"", false);
  const Records out = GetRecords("A.VEK");
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(float(out[0].Z), -1001);
  EXPECT_EQ(float(out[4].Z), -1002);
  EXPECT_EQ(float(out[8].Z), -1003);
  EXPECT_EQ(float(out[1].Z), -1);  // other records keep their Z
  EXPECT_EQ(Store(),
            "#000001\r\nEINF\xDCG 1 2.5 \"x\"\r\n#000002\r\nEINF\xDCG 1 2.5 \"x\"\r\n"
            "#000003\r\nEINF\xDCG 1 2.5 \"x\"\r\n");
  EXPECT_EQ(ReliefObjectKind(2), kKindLayerInsert);

  // Again: tagged contours keep their numbers and records are overwritten.
  TagContoursWithProperty("A.VEK", "TASCHE", "4", false);
  // Had the second call numbered the contours afresh, they would have gone on from 4.
  EXPECT_EQ(float(GetRecords("A.VEK")[8].Z), -1003);
  EXPECT_EQ(Store(), "#000001\r\nTASCHE 4\r\n#000002\r\nTASCHE 4\r\n#000003\r\nTASCHE 4\r\n");
}

TEST_F(PropertyStoreTest, TaggingContinuesAfterTheStoreAndStoresTheFirstRelief) {
  WriteFile(kPropertyStoreName, "#000041\r\nRELIEF 1\r\n");
  WriteFile(kObjectReliefWorkName, "raster");
  WriteFile("RO000043.TMR", "stale");
  Records r = Square(0, 0), s = Square(5, 0);
  r.insert(r.end(), s.begin(), s.end());
  PutRecords("B.VEK", r);
  TagContoursWithProperty("B.VEK", "RELIEF", "2", true);
  // The highest stored number is 41, so the two contours get 42 and 43, and the second one starts
  // at index 4.
  EXPECT_EQ(float(GetRecords("B.VEK")[4].Z), -1043);
  // The work raster goes to the first new object only. The old file of object 43 has to disappear,
  // or that object would seem to have a relief of its own.
  EXPECT_EQ(ReadFile("RO000042.TMR"), "raster");
  EXPECT_FALSE(Exists("RO000043.TMR"));
  EXPECT_FALSE(Exists(kObjectReliefWorkName));
  EXPECT_EQ(ReadFile(kPropertyBackupName), "#000041\r\nRELIEF 1\r\n");
}

TEST_F(PropertyStoreTest, FindContourObjectShapes) {
  // A value that none of the calls below returns, so an untouched output would show.
  int32_t n = -9;
  Records closed = Square(0, -1005);
  PutRecords("C.VEK", closed);
  EXPECT_EQ(FindContourObject("C.VEK", 0, n), kShapeClosed);
  EXPECT_EQ(n, 5);

  PutRecords("P.VEK", {Move(3, 3, -1007), Draw(3, 3, -1)});
  // A draw that ends where the move-to began has no extent and counts as a point.
  EXPECT_EQ(FindContourObject("P.VEK", 0, n), kShapePoint);
  EXPECT_EQ(n, 7);

  Records mixed = Square(0, -1005);
  mixed.push_back(Move(10, 0, -1006));
  mixed.push_back(Draw(12, 0, -1));
  PutRecords("M.VEK", mixed);
  // The shapes of all contours are combined as bits, but the number comes from the first contour:
  // 5, not 6.
  EXPECT_EQ(FindContourObject("M.VEK", 0, n), kShapeClosed | kShapeOpen);
  EXPECT_EQ(n, 5);

  // Points after a pen-up link form no contour; a marker is the number.
  PutRecords("L.VEK", {Move(0, 0, -2), Draw(1, 0, -1), Draw(0, 0, -1),
                       Draw(5, 5, -20000), Draw(9, 9, -1)});
  EXPECT_EQ(FindContourObject("L.VEK", 0, n), kShapeClosed);
  EXPECT_EQ(n, -2);
}

TEST_F(PropertyStoreTest, SingleContourTestAndMarkers) {
  PutRecords("S.VEK", Square(0, 0));
  // The result is 1 for one closed contour, 2 for one open contour and 0 when there are several.
  EXPECT_EQ(IsSingleContourFile("S.VEK"), 1);
  PutRecords("T.VEK", {Move(0, 0), Draw(1, 1)});
  EXPECT_EQ(IsSingleContourFile("T.VEK"), 2);
  PutRecords("U.VEK", {Move(0, 0), Draw(1, 1), Move(2, 2), Draw(3, 3)});
  EXPECT_EQ(IsSingleContourFile("U.VEK"), 0);
  ApplyContourMarker("U.VEK", kMarkerSupport);
  const Records u = GetRecords("U.VEK");
  EXPECT_EQ(float(u[0].Z), -4);
  EXPECT_EQ(float(u[2].Z), -4);
  // The marker goes on the move-to records; draws keep their Z.
  EXPECT_EQ(float(u[1].Z), 0);
}

TEST_F(PropertyStoreTest, MarkerCommandChecksTheSelection) {
  testing::EnsureHeadlessWindow();
  SelectionActive = 0;
  EXPECT_EQ(testing::CountMessageBoxes([] { SetContourMarker(kSelectionFile, kMarkerSupport); }), 1u);
  Records open = {Move(0, 0, -1005), Draw(5, 0)};
  PutRecords(kSelectionFile, open);
  SelectionActive = 1;
  // Cut-outs need closed contours: refused, nothing changed.
  EXPECT_EQ(testing::CountMessageBoxes([] { SetContourMarker(kSelectionFile, kMarkerCutInside); }),
            1u);
  EXPECT_EQ(float(GetRecords(kSelectionFile)[0].Z), -1005);
  PutRecords(kSelectionFile, Square(0, -1005));
  EXPECT_EQ(testing::CountMessageBoxes([] { SetContourMarker(kSelectionFile, kMarkerCutOutside); }),
            0u);
  EXPECT_EQ(SelectionActive, 0);  // returned to the current layer, marked
  std::string layer;
  CurrentLayerFileName(layer);
  const Records back = GetRecords(layer);
  ASSERT_FALSE(back.empty());
  // The square's four records end the layer file, so its move-to is fourth from the end. The
  // marker -2 has replaced the object tag -1005.
  EXPECT_EQ(float(back[back.size() - 4].Z), -2);
}

TEST_F(PropertyStoreTest, EscEndsTaggingAndKeepsWhatWasDone) {
  testing::EnsureHeadlessWindow();
  Records r;
  for (int i = 0; i < 100; ++i) {
    r.push_back(Move(float(i), 0));
    r.push_back(Draw(float(i), 1));
  }
  PutRecords("E.VEK", r);
  // Both keys are queued before the call because tagging runs without returning to the test: Esc
  // interrupts it and y answers the question that follows.
  PushKey(27);
  PushKey('y');
  TagContoursWithProperty("E.VEK", "RELIEF", "1", false);
  EXPECT_EQ(PendingErrorCode, 1);
  // The first look at Esc comes after 32 objects: those keep tags and records.
  EXPECT_EQ(NextPropertyNumber(), 33);
  const Records out = GetRecords("E.VEK");
  // Each contour has two records, so index 62 is the 32nd contour, the last one tagged, and index
  // 64 is the 33rd, still at 0.
  EXPECT_EQ(float(out[62].Z), -1032);
  EXPECT_EQ(float(out[64].Z), 0);
  PendingErrorCode = 0;
}

TEST_F(PropertyStoreTest, ManyObjectsAreSavedWholeWithTheDrawing) {
  // 5001 contours tagged in one go, then all of them listed for the drawing.
  Records r;
  for (int i = 0; i < 5001; ++i) {
    r.push_back(Move(float(i), 0));
    r.push_back(Draw(float(i), 1));
  }
  PutRecords("BIG.VEK", r);
  TagContoursWithProperty("BIG.VEK", "RELIEF", "1", false);
  EXPECT_EQ(NextPropertyNumber(), 5002);
  AllocObjectNumberList();
  for (const TElementRec& rec : GetRecords("BIG.VEK"))
    if (rec.Op == kOpMove) CollectObjectNumber(rec.Z);
  CollectObjectNumber(-1001);  // once only
  // The block is built from the collected numbers, so it has to be fetched before the list is
  // freed.
  const std::string block = ObjectPropertiesBlock();
  FreeObjectNumberList();
  FreeObjectNumberList();  // harmless without a list
  // Equality with the store also proves that collecting object 1 twice did not write its record
  // twice.
  EXPECT_EQ(block, Store());

  // Opening the drawing again takes the block as it stands.
  WriteFile(kPropertyStoreName, "#000001\r\nTASCHE 1\r\n");
  ExtractObjectProperties(block, false);
  EXPECT_EQ(Store(), block);
  EXPECT_EQ(ReadFile(kPropertyBackupName), "#000001\r\nTASCHE 1\r\n");
}

TEST_F(PropertyStoreTest, MergingGivesTakenNumbersNewOnes) {
  WriteFile(kPropertyStoreName, "#000001\r\nTASCHE 1\r\n#000002\r\n");
  AllocObjectNumberList();
  ExtractObjectProperties("#000001\r\nBOHRUN 5\r\n#000002\r\nRELIEF 6\r\nstray\r\n#000001\r\nX\r\n",
                          true);
  // Number 1 already has a line here, so the incoming object moves to 3, one above the highest
  // number 2. The list must stay allocated until the tags are renumbered, as it is freed only
  // after that.
  EXPECT_EQ(MergedObjectNumber(1), 3);
  EXPECT_EQ(MergedObjectNumber(2), 2);  // empty record there: the number is kept
  PutRecords("IN.VEK", {Move(0, 0, -1001), Draw(1, 1, -1001), Move(2, 2, -1002), Move(3, 3, -1)});
  RenumberObjectTags("IN.VEK");
  const Records in = GetRecords("IN.VEK");
  EXPECT_EQ(float(in[0].Z), -1003);
  EXPECT_EQ(float(in[1].Z), -1001);  // not a move-to
  EXPECT_EQ(float(in[2].Z), -1002);
  EXPECT_EQ(float(in[3].Z), -1);     // a marker stays
  FreeObjectNumberList();
  // The stray line and the second incoming record 1 with its X do not reach the store.
  EXPECT_EQ(Store(), "#000001\r\nTASCHE 1\r\n#000002\r\nRELIEF 6\r\n#000003\r\nBOHRUN 5\r\n");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
