/*
 * Checks the layer beneath the whole-file operations: the byte layout of records, the table of
 * eight numbered file slots, and block transfer through shared buffers. The usual path is to
 * allocate the buffer for a kind, open a file by mode to get a handle, move records between file
 * and buffer, and close the handle to free its slot. Reads and writes report through a count
 * instead of a return value, and a failed open gives handle 0. Slots, buffers and PendingErrorCode
 * are shared by the whole program, so the fixture closes and frees after each of its tests.
 */
#include "foundation/element_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "support/message_boxes.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// Expected files are built with the encoder under test, so the byte order itself is pinned by the
// literal bytes in EncodeExplicitLittleEndian.
std::string Bytes13(const std::vector<TElementRec>& records) {
  std::string out(records.size() * 13, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + 13 * i);
  return out;
}

std::string Bytes9(const std::vector<TProfilePointRec>& records) {
  std::string out(records.size() * 9, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeProfilePointRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + 9 * i);
  return out;
}

// n draw records with X = 0, 1, 2, ...
std::vector<TElementRec> Numbered(int n) {
  // X equals the index, so the first X of a block tells where in the file the read began.
  std::vector<TElementRec> r;
  for (int i = 0; i < n; ++i) r.push_back({kOpDraw, float(i), 0.0f, 0.0f});
  return r;
}

class ElementFilesTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    SilentMode = 0;
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName),
                  fs::copy_options::overwrite_existing);
    OpenTextFile();
    WriteFile("MENUREC.TXT", "");
  }
  // Frees the height buffer as well as the two record buffers, since the tests here allocate all
  // three.
  void TearDown() override {
    CloseOpenElementFiles();
    AllocRecordBuffer(1, 0);
    AllocRecordBuffer(3, 0);
    FreeHeightBuffer();
    CloseTextFile();
    ClearKeyQueue();
    TempProgramFolder::TearDown();
  }
  // Runs `f` with Enter waiting for any box it shows; the number of boxes.
  template <typename F>
  uint32_t Boxes(F f) {
    return zarn::testing::CountMessageBoxes(f);
  }
  // Starts at -1, so a 0 in the result was written by the open. Modes 1 and 3 open existing files
  // of 13-byte and 9-byte records, and modes 2 and 4 create them.
  int16_t Open(const std::string& name, uint8_t mode, uint8_t fileMode = 0) {
    int16_t h = -1;
    OpenElementFile(name, mode, h, fileMode);
    return h;
  }
};

// The op byte comes first, then three floats with the low byte first: 1.0 is 0x3F800000 and is
// stored as 00 00 80 3F.
TEST(ElementRecords, EncodeExplicitLittleEndian) {
  const TElementRec r{kOpDraw, 1.0f, -2.0f, 0.5f};
  uint8_t bytes[13];
  EncodeElementRec(r, bytes);
  const uint8_t expected[13] = {10, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F};
  EXPECT_EQ(std::memcmp(bytes, expected, 13), 0);
  // The packed struct has the same bytes, which is what block reads rely on.
  EXPECT_EQ(std::memcmp(&r, expected, 13), 0);
  const TElementRec back = DecodeElementRec(bytes);
  EXPECT_EQ(back.Op, 10);
  EXPECT_EQ(float(back.X), 1.0f);
  EXPECT_EQ(float(back.Y), -2.0f);
  EXPECT_EQ(float(back.Z), 0.5f);

  // Y starts at byte 5, behind the op and the four bytes of X.
  uint8_t nine[9];
  EncodeProfilePointRec({kOpMove, 3.0f, 4.0f}, nine);
  EXPECT_EQ(nine[0], 11);
  EXPECT_EQ(LoadFloatLE(nine + 5), 4.0f);
  EXPECT_EQ(float(DecodeProfilePointRec(nine).X), 3.0f);

  TElementRec counted{kOpBoxMin, 0, 0, 0};
  SetElementRecRawZ(counted, 123456);
  EXPECT_EQ(ElementRecRawZ(counted), 123456);
}

// Min starts at 100000 and Max at -100000, so the first point taken in by comparison replaces both
// corners. The 3D version sets Z to 0 instead, which the 7 put in beforehand makes visible.
TEST(ElementRecords, EmptyBoxesAndConversions) {
  TBoxRec box{};
  InitBox(box);
  EXPECT_EQ(box.Min.Op, 1);
  EXPECT_EQ(float(box.Min.X), 100000.0f);
  EXPECT_EQ(float(box.Min.Y), 100000.0f);
  EXPECT_EQ(box.Max.Op, 5);
  EXPECT_EQ(float(box.Max.X), -100000.0f);
  EXPECT_EQ(float(box.Max.Y), -100000.0f);

  TBox3DRec box3{};
  box3.Min.Z = 7.0f;
  InitBox3D(box3);
  EXPECT_EQ(box3.Min.Op, 1);
  EXPECT_EQ(float(box3.Max.X), -100000.0f);
  EXPECT_EQ(float(box3.Min.Z), 0.0f);
  EXPECT_EQ(float(box3.Max.Z), 0.0f);

  // Starts with op 99 and Z 3 to show that the conversion overwrites each field, the depth with 0.
  TElementRec r{99, 1, 2, 3};
  PointRecToElementRec(r, {kOpMove, 5.0f, 6.0f});
  EXPECT_EQ(r.Op, 11);
  EXPECT_EQ(float(r.X), 5.0f);
  EXPECT_EQ(float(r.Y), 6.0f);
  EXPECT_EQ(float(r.Z), 0.0f);
  ClearElementRec(r);
  const uint8_t zeros[13] = {};
  EXPECT_EQ(std::memcmp(&r, zeros, 13), 0);
}

TEST_F(ElementFilesTest, TenThousandRecordsReadAsTwoFullBlocksAndAnEmptyOne) {
  WriteFile("BIG.TMP", Bytes13(Numbered(10000)));
  AllocRecordBuffer(1, 1);
  const int16_t h = Open("BIG.TMP", 1);
  ASSERT_EQ(h, 1);
  std::vector<uint16_t> counts;
  std::vector<float> firstX;
  uint16_t n = 0;
  // The loop ends on a count below a full block. 10000 records are exactly two blocks, so a third
  // read is needed and returns 0. The buffer holds no new record then, which is why -1 is noted
  // instead of its X.
  do {
    ReadElementRecords(h, kElementBlock, n);
    counts.push_back(n);
    firstX.push_back(n > 0 ? float(ElementBuffer[0].X) : -1.0f);
  } while (n == kElementBlock);
  EXPECT_EQ(counts, (std::vector<uint16_t>{5000, 5000, 0}));
  EXPECT_EQ(firstX[1], 5000.0f);
  CloseFile(h);
  EXPECT_EQ(ElementFileKinds[1], 0);
  EXPECT_EQ(PendingErrorCode, 0);
}

// A full table is reported by handle 0 alone, without a box or a pending code, so a caller has to
// test the handle.
TEST_F(ElementFilesTest, NinthOpenGetsNoHandleAndLeavesTheEightAlone) {
  WriteFile("A.TMP", Bytes13(Numbered(3)));
  for (int16_t i = 1; i <= 8; ++i) EXPECT_EQ(Open("A.TMP", 1), i);
  int16_t ninth = -1;
  EXPECT_EQ(Boxes([&] { ninth = Open("A.TMP", 1); }), 0u);
  EXPECT_EQ(ninth, 0);
  for (int16_t i = 1; i <= 8; ++i) {
    EXPECT_EQ(ElementFileKinds[i], 1) << i;
    EXPECT_TRUE(ElementFiles[i].IsOpen()) << i;
  }
  EXPECT_EQ(PendingErrorCode, 0);
  // Handles are taken lowest first and freed only by CloseFile.
  CloseFile(3);
  EXPECT_EQ(Open("A.TMP", 3), 3);
}

// A failed open for reading has already shown its box by the time it returns, and the 1001 of the
// box is replaced by 1 in PendingErrorCode.
TEST_F(ElementFilesTest, FailedOpenOfAMissingFileFreesItsSlotAndAbortsTheCommand) {
  int16_t h = -1;
  EXPECT_EQ(Boxes([&] { h = Open("MISSING.TMP", 1); }), 1u);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(LastMessageBox().caption, "Error");
  EXPECT_EQ(LastMessageBox().text, " File-Error IOResult=1001");
  EXPECT_NE(Log().find("#0000 : IOFehler(1) 1001\r\n"), std::string::npos) << Log();
  EXPECT_EQ(PendingErrorCode, 1);
  for (int16_t i = 1; i <= 8; ++i) EXPECT_EQ(ElementFileKinds[i], 0) << i;
  // The slot it had taken is the first one given out again.
  WriteFile("HERE.TMP", "");
  EXPECT_EQ(Open("HERE.TMP", 1), 1);
}

// The open must judge by its own outcome and not by a code left from an earlier call. The old code
// also has to survive, so that whoever checks for it still finds it.
TEST_F(ElementFilesTest, AStalePendingCodeDoesNotFailAGoodOpen) {
  WriteFile("HERE.TMP", Bytes13(Numbered(2)));
  for (int32_t stale : {1001, 1002}) {
    PendingErrorCode = stale;
    int16_t h = -1;
    EXPECT_EQ(Boxes([&] { h = Open("HERE.TMP", 1); }), 0u) << stale;
    EXPECT_EQ(h, 1) << stale;
    EXPECT_TRUE(ElementFiles[1].IsOpen());
    EXPECT_EQ(PendingErrorCode, stale);
    CloseFile(h);
  }
}

// Unlike a failed open for reading, a failed create shows no box and leaves its own code, 1008,
// for the caller to report.
TEST_F(ElementFilesTest, AFailedCreateFreesItsSlotAndLeavesItsCodePending) {
  int16_t h = -1;
  EXPECT_EQ(Boxes([&] { h = Open(Path("NOFOLDER/NEW.TMP"), 2); }), 0u);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(ElementFileKinds[1], 0);
  EXPECT_FALSE(ElementFiles[1].IsOpen());
  EXPECT_EQ(PendingErrorCode, 1008);
}

// Slot 1 has just held OLD.TMP and is the next to be given out, so a name kept in it could be
// picked up again.
TEST_F(ElementFilesTest, AnEmptyNameNeverReopensThePreviousFileOfTheSlot) {
  WriteFile("OLD.TMP", Bytes13(Numbered(2)));
  CloseFile(Open("OLD.TMP", 1));
  int16_t h = -1;
  EXPECT_EQ(Boxes([&] { h = Open("", 1); }), 1u);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(ElementFileKinds[1], 0);
}

TEST_F(ElementFilesTest, ModesOutsideTheTableShowText3AndTakeNoHandle) {
  for (uint8_t mode : {0, 7, 8, 13, 255}) {
    int16_t h = -1;
    EXPECT_EQ(Boxes([&] { h = Open("ANY.TMP", mode); }), 1u) << int(mode);
    EXPECT_EQ(h, 0) << int(mode);
    EXPECT_EQ(LastMessageBox().text, ErrorText(3));
    EXPECT_EQ(ElementFileKinds[1], 0);
  }
}

// 0, 9 and -1 lie outside the slots 1 to 8, and 4 is a free slot; each gets its own log line.
// Closing the 0 of a failed open therefore logs as well.
TEST_F(ElementFilesTest, ClosingAHandleThatIsNotOpenIsLogged) {
  for (int16_t h : {0, 4, 9, -1}) CloseFile(h);
  EXPECT_EQ(Log(),
            "#0000 : Fehler CloseFile 0\r\n#0000 : Fehler CloseFile 4\r\n"
            "#0000 : Fehler CloseFile 9\r\n#0000 : Fehler CloseFile -1\r\n");
}

// Handle 0 and a byte file leave the count as it was, while a closed slot or a number outside the
// table sets it to 0. A caller that may hold handle 0 must set its count before the call.
TEST_F(ElementFilesTest, ReadsOnHandlesThatCannotReadSetOrKeepTheCount) {
  WriteFile("BYTES.SLD", "abc");
  AllocRecordBuffer(1, 1);
  const int16_t byteHandle = Open("BYTES.SLD", 5);
  ASSERT_EQ(byteHandle, 1);
  struct Case {
    int16_t handle;
    uint16_t expected;  // 77: left as it was
  } cases[] = {{0, 77}, {byteHandle, 77}, {2, 0}, {9, 0}, {-3, 0}};
  for (const Case& c : cases) {
    uint16_t count = 77;
    ReadElementRecords(c.handle, 10, count);
    EXPECT_EQ(count, c.expected) << c.handle;
    count = 77;
    WriteElementRecords(c.handle, 10, count);
    EXPECT_EQ(count, c.expected) << c.handle;
  }
}

// The file is open and has three records, but without a buffer the read returns 0 and logs it,
// which looks like the end of the file to a block loop.
TEST_F(ElementFilesTest, AMissingBufferMovesNothing) {
  WriteFile("A.TMP", Bytes13(Numbered(3)));
  const int16_t h = Open("A.TMP", 1);
  uint16_t count = 77;
  ReadElementRecords(h, 10, count);
  EXPECT_EQ(count, 0);
  EXPECT_NE(Log().find("Fehler ReadElementRecords ohne Puffer 1"), std::string::npos);
}

TEST_F(ElementFilesTest, PointRecordsGoThroughThePointBuffer) {
  AllocRecordBuffer(3, 1);
  ASSERT_NE(PointBuffer, nullptr);
  int16_t h = Open("P.PLI", 4);
  ASSERT_EQ(h, 1);
  PointBuffer[0] = {kOpMove, 1.0f, 2.0f};
  PointBuffer[1] = {kOpDraw, 3.0f, 4.0f};
  uint16_t written = 0;
  WriteElementRecords(h, 2, written);
  EXPECT_EQ(written, 2);
  CloseFile(h);
  EXPECT_EQ(ReadFile("P.PLI"), Bytes9({{kOpMove, 1.0f, 2.0f}, {kOpDraw, 3.0f, 4.0f}}));

  h = Open("P.PLI", 3);
  uint16_t n = 0;
  // Clears what the write left in the buffer, so the 4.0 below can only come from the file.
  std::memset(PointBuffer, 0, 2 * sizeof(TProfilePointRec));
  ReadElementRecords(h, kElementBlock, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(float(PointBuffer[1].Y), 4.0f);
}

// The seek has to come between open and write, so that the new record lands behind the two old
// ones and 26 bytes become 39. A buffer allocated for kind 2 serves a file opened in mode 1, as
// both use ElementBuffer.
TEST_F(ElementFilesTest, AppendingBehindTheEnd) {
  WriteFile("A.TMP", Bytes13(Numbered(2)));
  AllocRecordBuffer(2, 1);
  const int16_t h = Open("A.TMP", 1, 2);
  SeekElementFileEnd(h);
  ElementBuffer[0] = {kOpMove, 9.0f, 9.0f, 9.0f};
  uint16_t written = 0;
  WriteElementRecords(h, 1, written);
  CloseFile(h);
  std::vector<TElementRec> expected = Numbered(2);
  expected.push_back({kOpMove, 9.0f, 9.0f, 9.0f});
  EXPECT_EQ(ReadFile("A.TMP"), Bytes13(expected));
}

// 20 bytes hold one record and 7 bytes over. The first read returns 1 and the second 0, so the
// tail never appears as a record.
TEST_F(ElementFilesTest, ShortAndRaggedFilesReadWholeRecordsOnly) {
  WriteFile("RAG.TMP", Bytes13(Numbered(1)) + "1234567");
  AllocRecordBuffer(1, 1);
  const int16_t h = Open("RAG.TMP", 1);
  uint16_t n = 0;
  ReadElementRecords(h, kElementBlock, n);
  EXPECT_EQ(n, 1);
  ReadElementRecords(h, kElementBlock, n);
  EXPECT_EQ(n, 0);
}

// The file holds 200 units of two bytes. The first read asks for 5000 and gets 100, the size of
// the buffer, though 100 more remain. With a height buffer this small, a count below the request
// does not mean the end of the file.
TEST_F(ElementFilesTest, CountsAreHeldToTheBuffer) {
  WriteFile("H.RLF", std::string(400, '\x01'));
  AllocHeightBuffer(100);
  ASSERT_EQ(HeightBufferUnits, 100u);
  const int16_t h = Open("H.RLF", 9);
  uint16_t n = 0;
  ReadElementRecords(h, kElementBlock, n);
  EXPECT_EQ(n, 100);
  EXPECT_EQ(HeightBuffer[99], 0x0101);
  // A new size replaces the buffer.
  AllocHeightBuffer(300);
  ReadElementRecords(h, kElementBlock, n);
  EXPECT_EQ(n, 100);  // the rest of the 200 units
  FreeHeightBuffer();
  ReadElementRecords(h, kElementBlock, n);
  EXPECT_EQ(n, 0);
}

// There is no count of users: two allocations are undone by one free. Code that borrows the buffer
// should free it only if it was null beforehand.
TEST_F(ElementFilesTest, BuffersAreAllocatedOnceAndFreedByTheFirstFree) {
  AllocRecordBuffer(1, 1);
  TElementRec* first = ElementBuffer;
  ASSERT_NE(first, nullptr);
  AllocRecordBuffer(2, 1);  // kinds 1 and 2 share the buffer
  EXPECT_EQ(ElementBuffer, first);
  AllocRecordBuffer(2, 0);
  EXPECT_EQ(ElementBuffer, nullptr);
  AllocRecordBuffer(1, 0);  // nothing when already freed
  EXPECT_EQ(ElementBuffer, nullptr);
  AllocRecordBuffer(4, 1);
  EXPECT_NE(PointBuffer, nullptr);
  AllocRecordBuffer(5, 1);  // byte files have no buffer
  EXPECT_EQ(ElementBuffer, nullptr);
}

// The last extension decides, so A.PLI.TMP is kind 1, but .BAK is skipped and X.TMP.BAK goes by
// .TMP. Case does not matter.
TEST_F(ElementFilesTest, KindByExtension) {
  struct Case {
    const char* name;
    uint8_t kind;
  } cases[] = {{"A.LG1", 1},       {"B.Z2R", 3},  {"X.TMP.BAK", 1}, {"R.RLF", 9},
               {"R.ZRL", 11},      {"D.SLD", 5},  {"P.PLI", 3},     {"T.TMR", 9},
               {"layer3.tmp", 1},  {"A.PLI.TMP", 1}, {"C:\\X\\Y.z2r", 3}};
  for (const Case& c : cases) {
    uint8_t kind = 99;
    EXPECT_EQ(Boxes([&] { kind = FileKindByExtension(c.name); }), 0u) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
  // An unknown extension gives 0, which is also a mode that OpenElementFile refuses with text 3.
  // Passing it on unchecked therefore shows a second box.
  uint8_t kind = 99;
  EXPECT_EQ(Boxes([&] { kind = FileKindByExtension("Q.DOC"); }), 1u);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(LastMessageBox().text, ErrorText(1));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
