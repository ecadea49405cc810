/*
 * Checks the undo store, the snapshots built in it and the undo and redo steps that play them
 * back. The fixture lays small layer, selection and text files in a temporary program folder; a
 * test takes a snapshot with SaveUndo, changes the files or globals as a command would, then calls
 * UndoRedo with 0 for undo or 1 for redo and compares the bytes. Taking a step also snapshots the
 * present state onto the opposite stack, which is why the level counts are checked beside the
 * contents. The drawing state is global, so SetUp resets it for each test. Message boxes wait for
 * a key, so a test queues Enter before a call that may show one.
 */
#include "drawing/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "support/file_size_limit.h"
#include "support/text_file.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Packs one element into its 13 file bytes: the op in byte 0, then x, y and z as four bytes each.
// The length is passed explicitly because the bytes hold zeros that would end a C string.
std::string Rec(uint8_t op, float x, float y, float z = 0.0f) {
  uint8_t b[13];
  EncodeElementRec(TElementRec{op, x, y, z}, b);
  return std::string(reinterpret_cast<const char*>(b), 13);
}

// n distinct records whose content depends on the seed.
std::string Records(int n, float seed) {
  // The first record gets op 11 and the rest op 10. Records(3, 1) holds the points (1, 2, 0), (2,
  // 1, 0.5) and (3, 0, 1), 39 bytes in all.
  std::string out;
  for (int i = 0; i < n; ++i) out += Rec(i == 0 ? 11 : 10, seed + i, seed * 2 - i, 0.5f * i);
  return out;
}

using zarn::testing::MakeTextFile;

// These two must match the texts that SetUp writes under numbers 42 and 8, since the tests compare
// them with what the message box showed.
constexpr const char* kNoData = "No data: layer or selection is empty!";
constexpr const char* kShortWrite = "Error writing the file (disk full?)!";

// The bytes a store holds from the start.
std::string StoreBytes(TUndoStore& store) {
  std::string out(size_t(store.HighWater), '\0');
  // Reading moves Position, so it is saved and put back; a test can look into a level without
  // disturbing where the store stands.
  const int32_t kept = store.Position;
  store.Position = 0;
  const int32_t got = UndoStoreRead(store, out.data(), store.HighWater);
  store.Position = kept;
  // A short or failed read shrinks the result, so the comparison in the test fails instead of
  // passing on padding zeros.
  out.resize(size_t(std::max(got, 0)));
  return out;
}

// A section marker has the size and layout of an element record, but the four bytes that hold y in
// an element are here an unsigned integer length. Reading them as a float would give a meaningless
// number.
struct Marker {
  uint8_t op;
  float x;
  uint32_t length;
  float z;
};
Marker MarkerAt(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  return Marker{p[0], LoadFloatLE(p + 1), LoadUInt32LE(p + 5), LoadFloatLE(p + 9)};
}

class UndoTest : public testing::TempProgramFolder {
 protected:
  // Brings files and globals to one known state: layers 0 to 4 present and empty, layer 0 current,
  // no selection, layer 3 as the relief drawing layer. The text file must be written before it is
  // opened, and opened before a test can compare a box with its text.
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName,
              MakeTextFile({{8, kShortWrite}, {42, kNoData}, {1511, "Layer "}}, 1600));
    OpenTextFile();
    ASSERT_TRUE(TextFileVar.IsOpen());
    SilentMode = 0;
    MouseButtonState = 0;
    CommandCode = 0;
    HighestLayer = 4;
    CurrentLayer = 0;
    SelectionActive = 0;
    ReliefDrawingLayer = 3;
    UpdateReliefDrawingLayerFile();
    WorkArea = TBoxRec{{1, 0, 0}, {5, 300, 200}};
    // Clears the counts of the whole array, also above HighestLayer, so that a large count set by
    // one test can't reach the size check of the next.
    std::fill(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), 0);
    for (int16_t i = 0; i <= HighestLayer; ++i) WriteLayer(i, "");
    WriteFile(kSelectionFileName, "");
    AllocUndoStores();
    ClearKeyQueue();
  }
  // The stores are freed and the text file closed before the base class ends the temporary folder,
  // because the open file lies in that folder.
  void TearDown() override {
    FreeUndoStores();
    ClearKeyQueue();
    CloseTextFile();
    SelectionActive = 0;
    HighestLayer = 0;
    CurrentLayer = 0;
    TempProgramFolder::TearDown();
  }

  // Keeps the file and its entry in LayerRecordCounts in step. The size check goes by the counts
  // and not by the files, so a test that writes a layer with WriteFile leaves a stale count on
  // purpose. The division drops a partial record.
  void WriteLayer(int16_t n, const std::string& bytes) {
    WriteFile(LayerFileNameBare(n), bytes);
    LayerRecordCounts[n] = int32_t(bytes.size() / 13);
  }
  std::string Layer(int16_t n) { return ReadFile(LayerFileNameBare(n)); }

  // Runs the call with Enter waiting for a message box; tells whether the
  // error box of text 42 came up.
  bool ShowsNoData(const std::function<bool()>& call, bool& result) {
    // The box is recognised by a count exactly one higher and by its text; the text alone could be
    // left from an earlier box.
    const uint32_t shown = LastMessageBox().shownCount;
    ClearKeyQueue();
    PushKey(13);
    result = call();
    // If no box came up, the Enter is still queued and would answer a later one, so it is removed
    // here.
    ClearKeyQueue();
    return LastMessageBox().shownCount == shown + 1 && LastMessageBox().text == kNoData;
  }
  bool ShowsNoData(const std::function<bool()>& call) {
    // Starts as true so that a false can come from nowhere but the call: this form holds if the
    // box appeared and the call also reported failure.
    bool result = true;
    const bool shown = ShowsNoData(call, result);
    return shown && !result;
  }
};

// --- Store primitives --------------------------------------------------------------------------

TEST_F(UndoTest, StoreWritesAndReadsAcrossChunks) {
  TUndoStore s;
  // Two full chunks and 100 bytes need a third chunk, which the check on Chunks.size() relies on.
  std::string data(2 * kUndoChunkBytes + 100, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + 3);
  // Written in uneven pieces from an odd start.
  ASSERT_EQ(UndoStoreWrite(s, data.data(), 5), 5);
  ASSERT_EQ(UndoStoreWrite(s, data.data() + 5, int32_t(data.size()) - 5), int32_t(data.size()) - 5);
  EXPECT_EQ(s.HighWater, int32_t(data.size()));
  EXPECT_EQ(s.Position, int32_t(data.size()));
  EXPECT_EQ(s.Chunks.size(), 3u);
  EXPECT_EQ(StoreBytes(s), data);

  // A read beyond the end gives nothing and no error; a read across it only
  // what is there.
  std::string buffer(50, 'x');
  // The write left Position at HighWater, so this read begins exactly at the end.
  EXPECT_EQ(UndoStoreRead(s, buffer.data(), 50), 0);
  s.Position = s.HighWater - 10;
  EXPECT_EQ(UndoStoreRead(s, buffer.data(), 50), 10);
  EXPECT_EQ(s.Status, kUndoStoreOk);

  // Writing in the middle keeps the length.
  s.Position = kUndoChunkBytes - 2;
  // Starting two bytes before the chunk border, "AB" lands at the end of the first chunk and "CD"
  // at the start of the second.
  ASSERT_EQ(UndoStoreWrite(s, "ABCD", 4), 4);
  EXPECT_EQ(s.HighWater, int32_t(data.size()));
  data.replace(size_t(kUndoChunkBytes - 2), 4, "ABCD");
  EXPECT_EQ(StoreBytes(s), data);

  UndoStoreClear(s);
  EXPECT_EQ(s.HighWater, 0);
  EXPECT_EQ(s.Position, 0);
  EXPECT_TRUE(s.Chunks.empty());
}

// Each failing call must return 0, set its status and show one box with the text for that status.
// A fresh store per case keeps an earlier status out of the next one.
TEST_F(UndoTest, StoreErrorsShowTheirMessageAndReportNothing) {
  struct Case {
    const char* name;
    std::function<int32_t(TUndoStore&)> run;
    int16_t status;
  } cases[] = {
      {"write beyond the last chunk",
       [](TUndoStore& s) {
         // Ten of the twenty bytes would still fit below the capacity, yet the expected result is
         // 0 and not 10: a write that crosses the limit does not report a partial count.
         s.Position = kUndoStoreCapacity - 10;
         return UndoStoreWrite(s, std::string(20, 'a').data(), 20);
       },
       kUndoStoreChunkLimit},
      {"read of a chunk that is missing",
       [](TUndoStore& s) {
         // Raising HighWater by hand without allocating a chunk gets the read past the end-of-data
         // test, so that it meets the missing chunk instead of returning a plain 0.
         s.HighWater = 100;
         char b[10];
         return UndoStoreRead(s, b, 10);
       },
       kUndoStoreLogicalError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TUndoStore s;
    const uint32_t shown = LastMessageBox().shownCount;
    PushKey(13);
    EXPECT_EQ(c.run(s), 0);
    EXPECT_EQ(s.Status, c.status);
    EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
    EXPECT_EQ(LastMessageBox().text, RamFileErrorText(c.status));
    ClearKeyQueue();
  }
  // Chunk allocation: present twice is a logical error, 8000 is beyond.
  TUndoStore s;
  // Chunk 2 is accepted in a store without chunks 0 and 1, so chunks need not be allocated in
  // order.
  UndoStoreAllocChunk(s, 2);
  EXPECT_EQ(s.Status, kUndoStoreOk);
  UndoStoreAllocChunk(s, 2);
  EXPECT_EQ(s.Status, kUndoStoreLogicalError);
  TUndoStore t;
  UndoStoreAllocChunk(t, kUndoMaxChunks);
  EXPECT_EQ(t.Status, kUndoStoreChunkLimit);
}

// A successful move hands over the contents and leaves the source empty and usable again. A
// refused one marks both stores with the error, shows a single box and leaves both lengths as they
// were.
TEST_F(UndoTest, MovingAStoreNeedsAnEmptyTarget) {
  TUndoStore a, b;
  UndoStoreWrite(a, "hello", 5);
  MoveUndoStore(a, b);
  EXPECT_EQ(a.HighWater, 0);
  EXPECT_TRUE(a.Chunks.empty());
  EXPECT_EQ(b.HighWater, 5);
  EXPECT_EQ(StoreBytes(b), "hello");

  UndoStoreWrite(a, "other", 5);
  const uint32_t shown = LastMessageBox().shownCount;
  PushKey(13);
  MoveUndoStore(a, b);
  ClearKeyQueue();
  EXPECT_EQ(a.Status, kUndoStoreLogicalError);
  EXPECT_EQ(b.Status, kUndoStoreLogicalError);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(b.HighWater, 5);
  EXPECT_EQ(a.HighWater, 5);
}

// --- Snapshot layout -----------------------------------------------------------------------

TEST_F(UndoTest, SnapshotsAreMarkedSections) {
  // With three layer records and two in the selection the sections start at bytes 0, 13, 65 and
  // 104: a bare header marker, 13 + 39 for the layer, 13 + 26 for the selection and 13 + 18 for
  // the work area, 135 bytes together.
  const std::string layer = Records(3, 1);
  const std::string selection = Records(2, 9);
  WriteLayer(2, layer);
  WriteFile(kSelectionFileName, selection);
  CurrentLayer = 2;
  SelectionActive = 1;
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer | kUndoSelection | kUndoWorkArea));
  const std::string bytes = StoreBytes(UndoLevels[0]);
  ASSERT_EQ(bytes.size(), 13 + 13 + layer.size() + 13 + selection.size() + 13 + 18);

  const Marker header = MarkerAt(bytes, 0);
  EXPECT_EQ(header.op, 128);
  EXPECT_EQ(header.x, -1.0f);
  EXPECT_EQ(header.length, 1u);
  // The header carries the sum of the requested kinds, 1 + 2 + 256, and 128 on top because a
  // selection is active: 387. Each section marker repeats its own kind with the same 128, as in
  // 129 and 130 below.
  EXPECT_EQ(header.z, float(1 + 2 + 256 + 128));

  const Marker first = MarkerAt(bytes, 13);
  EXPECT_EQ(first.op, 128);
  EXPECT_EQ(first.x, 2.0f);
  EXPECT_EQ(first.length, layer.size());
  EXPECT_EQ(first.z, 129.0f);
  EXPECT_EQ(bytes.substr(26, layer.size()), layer);

  const size_t second = 26 + layer.size();
  EXPECT_EQ(MarkerAt(bytes, second).x, 2.0f);
  EXPECT_EQ(MarkerAt(bytes, second).length, selection.size());
  EXPECT_EQ(MarkerAt(bytes, second).z, 130.0f);
  EXPECT_EQ(bytes.substr(second + 13, selection.size()), selection);

  // The work area while the selection is active: kind 256 with bit 7.
  const size_t third = second + 13 + selection.size();
  EXPECT_EQ(MarkerAt(bytes, third).x, -4.0f);
  // The length here is 2, the number of 9-byte points, and not the 18 bytes that follow. A reader
  // of sections must therefore treat this kind differently from the file sections, whose length is
  // in bytes.
  EXPECT_EQ(MarkerAt(bytes, third).length, 2u);
  EXPECT_EQ(MarkerAt(bytes, third).z, 384.0f);
  uint8_t area[18];
  EncodeProfilePointRec(WorkArea.Min, area);
  EncodeProfilePointRec(WorkArea.Max, area + 9);
  EXPECT_EQ(bytes.substr(third + 13), std::string(reinterpret_cast<char*>(area), 18));

  EXPECT_EQ(UndoReadFlags(UndoLevels[0]), 1 + 2 + 256 + 128);
  // UndoReadFlags consumes the header marker and leaves Position on the first section, ready for
  // reading on.
  EXPECT_EQ(UndoLevels[0].Position, 13);
}

TEST_F(UndoTest, SelectionSectionOnlyWhileTheSelectionIsActive) {
  WriteFile(kSelectionFileName, Records(4, 2));
  SelectionActive = 0;
  ASSERT_TRUE(SaveUndo(kUndoSelection));
  EXPECT_EQ(UndoLevels[0].HighWater, 13);  // the header marker alone
  // The flag stays in the header although no section follows, and 128 is absent because no
  // selection is active. The header thus still records that the selection was part of the request.
  EXPECT_EQ(UndoReadFlags(UndoLevels[0]), kUndoSelection);
}

// A first undo fills one redo level, so that the later SaveUndo(0) has something to clear. An
// empty level does not count as in use, and undo answers it with the no-data box.
TEST_F(UndoTest, FlagsZeroLeaveAnEmptyLevelThatUndoRefuses) {
  WriteLayer(0, Records(2, 1));
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer));
  WriteLayer(0, Records(2, 5));
  bool undone = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, undone));
  ASSERT_TRUE(undone);
  EXPECT_EQ(RedoLevelsInUse(), 1);

  ASSERT_TRUE(SaveUndo(0));
  EXPECT_EQ(RedoLevelsInUse(), 0);  // cleared all the same
  EXPECT_EQ(UndoLevels[0].HighWater, 0);
  EXPECT_EQ(UndoLevelsInUse(), 0);
  EXPECT_TRUE(ShowsNoData([] { return UndoRedo(0); }));
}

// --- Undo and redo -------------------------------------------------------------------------

TEST_F(UndoTest, UndoAndRedoSwapTheStates) {
  const std::string before = Records(3, 1), after = Records(5, 2);
  WriteLayer(1, before);
  CurrentLayer = 1;
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer));
  // WriteFile bypasses the helper: the file now holds 5 records while LayerRecordCounts[1] still
  // says 3.
  WriteFile(LayerFileNameBare(1), after);  // the command's change; the count is stale

  CommandCode = 632;
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_TRUE(result);
  EXPECT_EQ(CommandCode, 2);
  EXPECT_EQ(Layer(1), before);
  EXPECT_EQ(LayerRecordCounts[1], 3);  // counts refreshed
  EXPECT_EQ(UndoLevelsInUse(), 0);
  EXPECT_EQ(RedoLevelsInUse(), 1);

  CommandCode = 636;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(1); }, result));
  EXPECT_TRUE(result);
  EXPECT_EQ(CommandCode, 2);
  EXPECT_EQ(Layer(1), after);
  // Until the redo the array held 3, so this 5 shows that the count was taken anew from the
  // restored layer.
  EXPECT_EQ(LayerRecordCounts[1], 5);
  EXPECT_EQ(UndoLevelsInUse(), 1);
  EXPECT_EQ(RedoLevelsInUse(), 0);

  // And back once more from the snapshot the redo made.
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_EQ(Layer(1), before);
  EXPECT_TRUE(ShowsNoData([] { return UndoRedo(0); }));
}

// Eighteen snapshots save s0 to s17; seventeen fit, so s0 falls out and s1 to s17 remain. The
// seventeen undos then put s18, s17 and so on down to s2 on the redo stack, and as that holds
// sixteen, s18 is lost. Redo therefore runs from s2 to s17.
TEST_F(UndoTest, SeventeenUndoLevelsAndSixteenRedoLevels) {
  // States s0 .. s18 of layer 0; a snapshot before each change.
  auto state = [](int i) { return Records(1 + i % 3, float(i)); };
  WriteLayer(0, state(0));
  for (int i = 1; i <= 18; ++i) {
    ASSERT_TRUE(SaveUndo(kUndoCurrentLayer));
    WriteLayer(0, state(i));
  }
  EXPECT_EQ(UndoLevelsInUse(), 17);
  for (int i = 17; i >= 1; --i) {
    SCOPED_TRACE(i);
    bool result = false;
    ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
    ASSERT_TRUE(result);
    EXPECT_EQ(Layer(0), state(i));
  }
  // The 18th undo in a row: s0 went with the oldest level.
  EXPECT_TRUE(ShowsNoData([] { return UndoRedo(0); }));
  EXPECT_EQ(Layer(0), state(1));
  EXPECT_EQ(RedoLevelsInUse(), 16);

  // Redo goes forward through the sixteen states kept; s18 was dropped.
  for (int i = 2; i <= 17; ++i) {
    SCOPED_TRACE(i);
    bool result = false;
    ASSERT_FALSE(ShowsNoData([] { return UndoRedo(1); }, result));
    ASSERT_TRUE(result);
    EXPECT_EQ(Layer(0), state(i));
  }
  EXPECT_TRUE(ShowsNoData([] { return UndoRedo(1); }));
  EXPECT_EQ(Layer(0), state(17));
  // The sixteen redos each put one state back on the undo stack, s1 to s16, one fewer than it can
  // hold.
  EXPECT_EQ(UndoLevelsInUse(), 16);
}

TEST_F(UndoTest, ANewSnapshotClearsRedo) {
  WriteLayer(0, Records(2, 1));
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer));
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer));
  bool result = false;
  // The outcome of the two undos is not looked at here; the check for two redo levels below fails
  // if either did not happen.
  ShowsNoData([] { return UndoRedo(0); }, result);
  ShowsNoData([] { return UndoRedo(0); }, result);
  ASSERT_EQ(RedoLevelsInUse(), 2);
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer));
  EXPECT_EQ(RedoLevelsInUse(), 0);
  EXPECT_EQ(UndoLevelsInUse(), 1);
  EXPECT_TRUE(ShowsNoData([] { return UndoRedo(1); }));
}

TEST_F(UndoTest, AnUndoneSelectionComesBackByteForByte) {
  // Layer 2 with the rest of its contours; the selection cut out of it, of a
  // size that is not a whole number of records.
  const std::string rest = Records(4, 3);
  // 39 + 3 = 42 bytes. Rounding down to whole records would lose the last three, so the section
  // has to go by bytes.
  std::string selection = Records(3, 7) + "\x01\x02\x03";
  WriteLayer(2, rest);
  WriteFile(kSelectionFileName, selection);
  CurrentLayer = 2;
  SelectionActive = 1;
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer | kUndoSelection));

  // The command deletes the selection and the user moves to another layer.
  DropSelection();
  WriteLayer(2, Records(1, 8));
  CurrentLayer = 0;

  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_TRUE(result);
  EXPECT_EQ(ReadFile(kSelectionFileName), selection);
  EXPECT_EQ(Layer(2), rest);
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(CurrentLayer, 2);

  // The redo step was taken of the layer current at the undo (layer 0), with
  // no selection: redo puts that back and leaves no selection active.
  WriteLayer(0, Records(2, 4));
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(1); }, result));
  EXPECT_EQ(Layer(0), "");
  // The redo snapshot held layer 0 and not layer 2, so layer 2 keeps what the undo gave it.
  EXPECT_EQ(Layer(2), rest);
  EXPECT_EQ(SelectionActive, 0);

  // Taken and undone on the same layer, redo deletes the selection again.
  CurrentLayer = 2;
  // The flag alone is set again and the selection file is not rewritten, so this part builds on
  // the bytes that the first undo restored.
  SelectionActive = 1;
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer | kUndoSelection));
  DropSelection();
  WriteLayer(2, Records(1, 8));
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_EQ(ReadFile(kSelectionFileName), selection);
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(1); }, result));
  EXPECT_EQ(Layer(2), Records(1, 8));
  EXPECT_EQ(SelectionActive, 0);
}

TEST_F(UndoTest, AllLayersAndFixedFilesComeBack) {
  // Layer i gets i + 1 records, so a mix-up between layers shows in the count as well as in the
  // contents.
  for (int16_t i = 0; i <= HighestLayer; ++i) WriteLayer(i, Records(i + 1, float(i)));
  WriteFile("EIGENSCH.TMP", "P1;depth=3\r\n");
  WriteFile("VekArZw.TMP", Records(2, 40));
  ASSERT_TRUE(SaveUndo(kUndoAllLayers | kUndoProperties | kUndoIntermediate | kUndoWorkArea));
  const TBoxRec area = WorkArea;
  for (int16_t i = 0; i <= HighestLayer; ++i) WriteLayer(i, "");
  WriteFile("EIGENSCH.TMP", "changed");
  WriteFile("VekArZw.TMP", "");
  WorkArea = TBoxRec{{1, -5, -5}, {5, 10, 10}};

  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  for (int16_t i = 0; i <= HighestLayer; ++i) {
    EXPECT_EQ(Layer(i), Records(i + 1, float(i))) << i;
    EXPECT_EQ(LayerRecordCounts[i], i + 1);
  }
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "P1;depth=3\r\n");
  EXPECT_EQ(ReadFile("VekArZw.TMP"), Records(2, 40));
  EXPECT_EQ(std::memcmp(&WorkArea, &area, sizeof area), 0);

  // Redo brings the changed state of every one of them.
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(1); }, result));
  EXPECT_EQ(Layer(3), "");
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "changed");
  EXPECT_EQ(float(WorkArea.Max.X), 10.0f);
}

TEST_F(UndoTest, AMissingFileComesBackEmpty) {
  ASSERT_FALSE(Exists("VekArZw.TMP"));
  // A file that does not exist is no error for a snapshot: it is stored as an empty section and no
  // error code stays pending. Undo then creates the file with no contents rather than deleting it.
  ASSERT_TRUE(SaveUndo(kUndoIntermediate));
  EXPECT_EQ(PendingErrorCode, 0);
  WriteFile("VekArZw.TMP", Records(3, 1));
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_TRUE(Exists("VekArZw.TMP"));
  EXPECT_EQ(ReadFile("VekArZw.TMP"), "");
}

// Layer 3 is reached through ReliefDrawingLayer while layer 0 stays current. Restoring it removes
// the object raster RO1.TMR, but the raster RELAR0.TMR must survive.
TEST_F(UndoTest, ReliefLayerComesBackAndDropsTheObjectRasters) {
  WriteLayer(3, Records(3, 1));
  ASSERT_TRUE(SaveUndo(kUndoReliefLayer));
  WriteLayer(3, Records(1, 2));
  WriteFile("RO1.TMR", "raster");
  WriteFile("RELAR0.TMR", "relief");
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_EQ(Layer(3), Records(3, 1));
  EXPECT_FALSE(Exists("RO1.TMR"));
  EXPECT_TRUE(Exists("RELAR0.TMR"));
}

// --- Text lines -----------------------------------------------------------------------------

class UndoTextLinesTest : public UndoTest {
 protected:
  static std::string Header(int16_t lines) {
    TDrawingHeaderRec h = DefaultSignHeader();
    h.LineCount = lines;
    // Differs from the default header, so a header that was rebuilt from defaults instead of
    // restored would not compare equal.
    h.Notes[0][25] = 'N';  // something of a note
    return Bytes(h);
  }
  static std::string Bytes(const TDrawingHeaderRec& h) {
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
  }
  // A line record is 219 bytes: 160 that a snapshot keeps and 59 of extension. The 'e' filling
  // makes it visible that the extension comes back as zeros, which is what KeptLine describes.
  static std::string Line(char fill) { return std::string(160, fill) + std::string(59, 'e'); }
  static std::string KeptLine(char fill) { return std::string(160, fill) + std::string(59, '\0'); }
};

TEST_F(UndoTextLinesTest, ExtensionsComeBackZeroed) {
  const std::string file = Header(2) + Line('a') + Line('b');
  WriteFile("ZS01.TMP", file);
  ASSERT_TRUE(SaveUndo(kUndoTextLines));
  // The header went into memory when the snapshot was taken.
  EXPECT_EQ(Bytes(SignHeader), Header(2));
  // The section is as long as the file although the extensions are not preserved; their 59 bytes
  // per line are still stored, as zeros.
  EXPECT_EQ(MarkerAt(StoreBytes(UndoLevels[0]), 13).length, file.size());
  EXPECT_EQ(MarkerAt(StoreBytes(UndoLevels[0]), 13).x, -2.0f);

  WriteFile("ZS01.TMP", Header(0));
  SignHeader = DefaultSignHeader();
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_EQ(ReadFile("ZS01.TMP"), Header(2) + KeptLine('a') + KeptLine('b'));
  EXPECT_EQ(Bytes(SignHeader), Header(2));
}

TEST_F(UndoTextLinesTest, ACountBeyondTheLinesKeepsTheSectionsBehind) {
  // The header claims five lines, the file holds one and a half.
  WriteFile("ZS01.TMP", Header(5) + Line('a') + std::string(100, 'x'));
  WriteFile("EIGENSCH.TMP", "props");
  // The properties are saved as well because their section follows the text lines. If the marker
  // announced five lines while one was stored, the reader would skip past the next marker and
  // "props" would not come back.
  ASSERT_TRUE(SaveUndo(kUndoTextLines | kUndoProperties));
  WriteFile("ZS01.TMP", "");
  WriteFile("EIGENSCH.TMP", "");
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  // The half line is dropped and the header's line count is corrected from 5 to 1, so header and
  // file agree after the undo.
  EXPECT_EQ(ReadFile("ZS01.TMP"), Header(1) + KeptLine('a'));
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "props");
}

TEST_F(UndoTextLinesTest, WithoutAWholeHeaderTheDefaultsAreTaken) {
  WriteFile("ZS01.TMP", std::string(100, 'h'));
  WriteFile("EIGENSCH.TMP", "props");
  ASSERT_TRUE(SaveUndo(kUndoTextLines | kUndoProperties));
  WriteFile("ZS01.TMP", Header(1) + Line('z'));
  WriteFile("EIGENSCH.TMP", "");
  // Spoils the header in memory, so the comparison below proves that the undo itself put the
  // defaults back.
  SignHeader.MarginFlags = 99;
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_EQ(ReadFile("ZS01.TMP"), "");
  EXPECT_EQ(Bytes(SignHeader), Bytes(DefaultSignHeader()));
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "props");
}

// --- Size check and exact lengths ------------------------------------------------------------

TEST_F(UndoTest, TheSizeCheckRefusesSnapshotsBeyondAStore) {
  // 13 per record and 13 for the marker, against 262,144,000 bytes.
  struct Case {
    int32_t records;
    bool passes;
  } cases[] = {{20164922, true}, {20164923, false}};
  // 20,164,922 records take 262,143,986 bytes, with the marker 262,143,999, one below the limit.
  // One record more gives 262,144,012 and is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    LayerRecordCounts[0] = c.records;
    EXPECT_EQ(CheckUndoSize(kUndoCurrentLayer), c.passes);
  }
  // A refused snapshot changes nothing and says why in the status line.
  LayerRecordCounts[0] = 1;
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer));
  ASSERT_TRUE(SaveUndo(kUndoCurrentLayer));
  bool result = false;
  ShowsNoData([] { return UndoRedo(0); }, result);
  ASSERT_EQ(RedoLevelsInUse(), 1);
  // The undo refreshed the counts from the files and layer 0 is empty on disk, so the count is set
  // again by hand.
  LayerRecordCounts[0] = 1;
  StatusState = 0;
  LayerRecordCounts[1] = 20164923;
  EXPECT_FALSE(SaveUndo(kUndoAllLayers));
  // The refusal comes before the redo stack is cleared, unlike SaveUndo(0), which clears it
  // without storing anything.
  EXPECT_EQ(RedoLevelsInUse(), 1);
  EXPECT_EQ(UndoLevelsInUse(), 1);
  EXPECT_NE(StatusState & 2, 0);
  // The flags that do not apply count nothing.
  EXPECT_TRUE(CheckUndoSize(kUndoCurrentLayer | kUndoSelection));
}

TEST_F(UndoTest, LongSectionsKeepTheirExactLength) {
  // One byte more than a float holds exactly.
  std::string big(16777217, '\0');
  // Sparse marks at a stride that is no power of two make shifted or swapped chunks differ from
  // the original.
  for (size_t i = 0; i < big.size(); i += 4099) big[i] = char(i / 4099);
  big.back() = 'E';
  WriteFile("EIGENSCH.TMP", big);
  WriteFile("VekArZw.TMP", "after");
  ASSERT_TRUE(SaveUndo(kUndoProperties | kUndoIntermediate));
  // Skips the header marker to reach the first section's own. Position is not put back afterwards,
  // so the undo below must find the start of the level by itself.
  UndoLevels[0].Position = 13;
  uint8_t marker[13];
  ASSERT_EQ(UndoStoreRead(UndoLevels[0], marker, 13), 13);
  EXPECT_EQ(LoadUInt32LE(marker + 5), 16777217u);
  WriteFile("EIGENSCH.TMP", "");
  WriteFile("VekArZw.TMP", "");
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 16 MB.
  EXPECT_TRUE(ReadFile("EIGENSCH.TMP") == big);
  EXPECT_EQ(ReadFile("VekArZw.TMP"), "after");
}

TEST_F(UndoTest, LayerSnapshotOfAnotherLayer) {
  WriteLayer(4, Records(2, 1));
  CurrentLayer = 1;
  SaveUndoLayer(4);
  EXPECT_EQ(CurrentLayer, 1);
  EXPECT_EQ(MarkerAt(StoreBytes(UndoLevels[0]), 13).x, 4.0f);
  WriteLayer(4, "");
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  EXPECT_EQ(Layer(4), Records(2, 1));
  // The undo restores layer 4 without switching to it. In the selection test above, where the
  // snapshot was of the current layer and a selection, the undo did bring the current layer back.
  EXPECT_EQ(CurrentLayer, 1);
}

TEST_F(UndoTest, FreeingTheStoresEmptiesBothStacks) {
  WriteLayer(0, Records(2, 1));
  SaveUndo(kUndoCurrentLayer);
  SaveUndo(kUndoCurrentLayer);
  bool result = false;
  ShowsNoData([] { return UndoRedo(0); }, result);
  FreeUndoStores();
  EXPECT_EQ(UndoLevelsInUse(), 0);
  EXPECT_EQ(RedoLevelsInUse(), 0);
  // They fill again with the next snapshot.
  EXPECT_TRUE(SaveUndo(kUndoCurrentLayer));
  EXPECT_EQ(UndoLevelsInUse(), 1);
}

TEST_F(UndoTest, UndoAndRedoOnAFullDiskKeepTheirLevelsAndComeBackWhole) {
  // States of layers 0 and 1: layer 1 large in s0 and s1, small in s2.
  // Snapshots of every layer before each change; then an undo from s2 to s1.
  const std::string big0 = Records(3000, 1), big1 = Records(3000, 7), small2 = Records(4, 9);
  const std::string a0 = Records(2, 3), a1 = Records(3, 4), a2 = Records(5, 5);
  WriteLayer(0, a0);
  WriteLayer(1, big0);
  ASSERT_TRUE(SaveUndo(kUndoAllLayers));
  WriteLayer(0, a1);
  WriteLayer(1, big1);
  ASSERT_TRUE(SaveUndo(kUndoAllLayers));
  WriteLayer(0, a2);
  WriteLayer(1, small2);
  bool result = false;
  ASSERT_FALSE(ShowsNoData([] { return UndoRedo(0); }, result));
  ASSERT_TRUE(result);
  ASSERT_EQ(Layer(1), big1);
  ASSERT_EQ(UndoLevelsInUse(), 1);
  ASSERT_EQ(RedoLevelsInUse(), 1);
  // A disk with room for no more than 1000 bytes a file: neither the undo
  // to s0 nor (from s0) the redo to s1 can write layer 1. Each shows text
  // 8, changes no file and keeps both stacks; after room is made the same
  // step brings its state back byte for byte.
  const struct {
    int16_t which;
    std::string layer0, layer1;  // what the step restores
    int undoAfter, redoAfter;    // the levels once it has
  } steps[] = {{0, a0, big0, 0, 2}, {1, a1, big1, 1, 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.which == 0 ? "undo" : "redo");
    const std::string layer0 = Layer(0), layer1 = Layer(1);
    const int undo = UndoLevelsInUse(), redo = RedoLevelsInUse();
    const uint32_t shown = LastMessageBox().shownCount;
    ClearKeyQueue();
    PushKey(13);
    {
      // The limit ends with this block, so the repeated step after it can write the large layer.
      testing::FileSizeLimit full(1000);
      EXPECT_FALSE(UndoRedo(step.which));
    }
    ClearKeyQueue();
    EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
    EXPECT_EQ(LastMessageBox().text, kShortWrite);
    EXPECT_EQ(Layer(0), layer0);
    EXPECT_EQ(Layer(1), layer1);
    EXPECT_EQ(UndoLevelsInUse(), undo);
    // The failed step must also take back the snapshot it made of the present state, or the
    // opposite stack would have grown by one.
    EXPECT_EQ(RedoLevelsInUse(), redo);
    ASSERT_FALSE(ShowsNoData([&] { return UndoRedo(step.which); }, result));
    EXPECT_TRUE(result);
    EXPECT_EQ(Layer(0), step.layer0);
    EXPECT_EQ(Layer(1), step.layer1);
    EXPECT_EQ(UndoLevelsInUse(), step.undoAfter);
    EXPECT_EQ(RedoLevelsInUse(), step.redoAfter);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
