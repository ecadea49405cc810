/*
 * Exercises a record file that lives in memory as a table of blocks, and the element arrays that
 * move the same records to and from disk. The tests drive one file made afresh in SetUp, then
 * compare its Status, Position, Count and allocated blocks with what the calls should leave
 * behind. Calls that may report an error run inside Boxes, which answers the message box with
 * queued keys and hands back its text. Free memory is asked for through a replaceable hook, so
 * shortage can be staged; TearDown puts the real one back. A block holds 4096 records, which is
 * why counts such as 4097 and 9000 recur.
 */
#include "foundation/ram_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// X carries the running number, so a record read back tells which position it was written to:
// Numbered(4097) ends with X = 4096. The numbers used here are small enough for a float to hold
// exactly.
std::vector<TElementRec> Numbered(int n, int from = 0) {
  std::vector<TElementRec> r;
  for (int i = 0; i < n; ++i) r.push_back({kOpDraw, float(from + i), 1.0f, 2.0f});
  return r;
}

// Builds the stored form, 13 bytes per record with nothing between them, so record i starts at
// byte 13 * i. The string gets its full size first because the encoder writes straight into it.
std::string Bytes13(const std::vector<TElementRec>& records) {
  std::string out(records.size() * 13, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + 13 * i);
  return out;
}

class RamFileTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow();
    zarn::testing::OpenShippedTexts();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    f_ = std::make_unique<RamFile>();
    RamFileInit(*f_);
  }
  // The memory hook is global and one test sets it to a lambda that refers to a local variable, so
  // it must be replaced before another test runs. Clearing the file gives back its blocks.
  void TearDown() override {
    RamFileClear(*f_);
    RamFileFreeMemory = [] { return GetFreeMemory(); };
    ClearKeyQueue();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }
  // Runs `f` with Enter waiting for any box; the texts of the boxes shown.
  template <typename F>
  std::vector<std::string> Boxes(F f) {
    // Keys left from earlier would answer the box too, so the queue is emptied before and after.
    // Four Enters are more than the one box expected, which keeps a surplus box from waiting for
    // input.
    ClearKeyQueue();
    for (int i = 0; i < 4; ++i) PushKey(13);
    // Only the last box is remembered, so the counter tells whether `f` showed one. The result is
    // empty for no box and holds one text otherwise.
    const uint32_t before = LastMessageBox().shownCount;
    f();
    ClearKeyQueue();
    std::vector<std::string> texts;
    if (LastMessageBox().shownCount != before) {
      EXPECT_EQ(LastMessageBox().shownCount, before + 1) << "more than one box";
      EXPECT_EQ(LastMessageBox().caption, "Error");
      texts.push_back(LastMessageBox().text);
    }
    return texts;
  }
  uint16_t Write(const std::vector<TElementRec>& records) {
    // The start value 999 would show up in a comparison if the call left `written` alone. The
    // record count is cut to 16 bits, so a list may hold at most 65535 records.
    uint16_t written = 999;
    RamFileWrite(*f_, records.data(), uint16_t(records.size()), written);
    return written;
  }
  int BlockCount() const {
    int n = 0;
    for (const auto& b : f_->Blocks) n += b ? 1 : 0;
    return n;
  }
  std::unique_ptr<RamFile> f_;
  const std::vector<std::string> none_;
  // Expected results of Boxes, kept as lists so that they compare directly with what it returns.
  const std::vector<std::string> logical_{"RamFile: logical error"};
  const std::vector<std::string> noMemory_{"RamFile: no memory for writing"};
  const std::vector<std::string> limit_{"RamFile: read beyond the last block"};
};

// One record more than a block holds: records 0 to 4095 fill Blocks[0] and record 4096 opens
// Blocks[1].
TEST_F(RamFileTest, WritingPastABlockAllocatesTheNextAndReadingComesBack) {
  uint16_t written = 0;
  EXPECT_EQ(Boxes([&] { written = Write(Numbered(4097)); }), none_);
  EXPECT_EQ(written, 4097);
  EXPECT_EQ(f_->Count, 4097);
  EXPECT_EQ(f_->Position, 4097);
  EXPECT_TRUE(f_->Blocks[0]);
  EXPECT_TRUE(f_->Blocks[1]);
  EXPECT_EQ(BlockCount(), 2);

  RamFileSeek(*f_, 0);
  // Asking for 5000 records when 4097 exist gives a short read, with the position left at the end.
  std::vector<TElementRec> back(5000);
  uint16_t read = 0;
  RamFileRead(*f_, back.data(), 5000, read);
  EXPECT_EQ(read, 4097);
  EXPECT_EQ(float(back[4096].X), 4096.0f);
  EXPECT_EQ(f_->Position, 4097);

  // At the end a read returns nothing and is no error.
  EXPECT_EQ(Boxes([&] { RamFileRead(*f_, back.data(), 10, read); }), none_);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(f_->Status, kRamOk);
}

// Works on the global slots instead of the fixture's file. Two slots hold two blocks and a third
// only an error status, so the reset has to deal with both kinds of leftover.
TEST_F(RamFileTest, ResettingTheTableEmptiesEverySlot) {
  for (int i : {0, 7}) {
    uint16_t written = 0;
    const std::vector<TElementRec> records = Numbered(4097);
    RamFileWrite(RamFileSlots[size_t(i)], records.data(), 4097, written);
    EXPECT_EQ(written, 4097);
  }
  RamFileSlots[3].Status = kRamLogicalError;
  ResetRamFileTable();
  for (const RamFile& slot : RamFileSlots) {
    EXPECT_EQ(slot.Count, 0);
    EXPECT_EQ(slot.Position, 0);
    EXPECT_EQ(slot.Status, kRamOk);
    for (const auto& block : slot.Blocks) EXPECT_FALSE(block);
  }
}

TEST_F(RamFileTest, ReadingWhereNothingWasWrittenIsALogicalError) {
  // Seeking past the end raises Count to 10 but allocates no block. The later read therefore
  // passes the length check and fails on the missing block.
  RamFileSeek(*f_, 10);
  EXPECT_EQ(f_->Count, 10);
  RamFileSeek(*f_, 0);
  std::vector<TElementRec> back(20);
  uint16_t read = 77;
  EXPECT_EQ(Boxes([&] { RamFileRead(*f_, back.data(), 20, read); }), logical_);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(f_->Status, kRamLogicalError);

  // A read past the records that were written, into a block never written.
  RamFileInit(*f_);
  Write(Numbered(4097));
  // The first seek raises Count from 4097 to 9000; the second goes to record 8192, the first of
  // block 2. Only blocks 0 and 1 were allocated by the write.
  RamFileSeek(*f_, 9000);
  RamFileSeek(*f_, 8192);
  EXPECT_EQ(Boxes([&] { RamFileRead(*f_, back.data(), 5, read); }), logical_);
  EXPECT_EQ(read, 0);
}

TEST_F(RamFileTest, AnErrorStaysUntilTheFileIsStartedAgain) {
  RamFileSeek(*f_, 10);
  RamFileSeek(*f_, 0);
  std::vector<TElementRec> back(5);
  uint16_t count = 0;
  // Only provokes the error; the message itself is checked in the calls that follow.
  Boxes([&] { RamFileRead(*f_, back.data(), 5, count); });
  // Every later call shows the message again and returns 0, even for n = 0.
  EXPECT_EQ(Boxes([&] { count = Write(Numbered(3)); }), logical_);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Boxes([&] { RamFileWrite(*f_, back.data(), 0, count); }), logical_);
  EXPECT_EQ(Boxes([&] { RamFileRead(*f_, back.data(), 0, count); }), logical_);
  // Clearing also resets the status, so the same write that was refused above now succeeds.
  RamFileClear(*f_);
  EXPECT_EQ(Boxes([&] { count = Write(Numbered(3)); }), none_);
  EXPECT_EQ(count, 3);
}

// 9000 records take blocks 0 to 2. Position 5000 lies in block 1 (5000 / 4096 = 1), so that block
// stays although it is only partly used, and block 2 goes.
TEST_F(RamFileTest, TruncateKeepsTheBlockOfThePositionAndFreesTheRest) {
  Write(Numbered(9000));
  ASSERT_EQ(BlockCount(), 3);
  RamFileSeek(*f_, 5000);
  RamFileTruncate(*f_);
  EXPECT_EQ(f_->Count, 5000);
  EXPECT_TRUE(f_->Blocks[0]);
  EXPECT_TRUE(f_->Blocks[1]);
  EXPECT_FALSE(f_->Blocks[2]);
  // What is left reads back.
  RamFileSeek(*f_, 4990);
  std::vector<TElementRec> back(20);
  uint16_t read = 0;
  RamFileRead(*f_, back.data(), 20, read);
  EXPECT_EQ(read, 10);
  EXPECT_EQ(float(back[9].X), 4999.0f);
}

TEST_F(RamFileTest, TheLastBlockIsTheLimit) {
  const int32_t limit = kRamMaxBlocks * kRamBlockRecords;  // 2,097,152
  // Leaves room for two records in block 511. The third of the five would need block 512, so the
  // call fails after moving the position by two, and reports 0 written although two were stored.
  RamFileSeek(*f_, limit - 2);
  uint16_t written = 77;
  EXPECT_EQ(Boxes([&] { written = Write(Numbered(5)); }), limit_);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(f_->Status, kRamBlockLimit);
  // The records before the limit stay; the count is not raised.
  EXPECT_EQ(f_->Position, limit);
  EXPECT_EQ(f_->Count, limit - 2);
  // The seek skipped blocks 0 to 510 without allocating them, so only the last one exists.
  EXPECT_EQ(BlockCount(), 1);
  EXPECT_EQ(Boxes([&] { RamFileWrite(*f_, nullptr, 0, written); }), limit_);
  EXPECT_EQ(written, 0);
}

// A block is granted only when free memory is greater than its size; exactly one block's worth is
// still refused.
TEST_F(RamFileTest, ShortMemoryRefusesBlocks) {
  RamFileFreeMemory = [] { return kRamBlockBytes; };  // not above one block
  uint16_t written = 77;
  EXPECT_EQ(Boxes([&] { written = Write(Numbered(2)); }), noMemory_);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(f_->Status, kRamOutOfMemory);
  EXPECT_EQ(f_->Count, 0);
  EXPECT_EQ(BlockCount(), 0);

  // Memory enough for the first block only: the write stops at the second.
  RamFileInit(*f_);
  int calls = 0;
  // The answer depends on how often the hook is asked: the first call reports room for ten blocks,
  // later ones none. So 4096 of the 4100 records go in before the refusal, and Count stays 0
  // because the write did not finish.
  RamFileFreeMemory = [&calls] { return ++calls == 1 ? 10u * kRamBlockBytes : 0u; };
  EXPECT_EQ(Boxes([&] { written = Write(Numbered(4100)); }), noMemory_);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(f_->Position, 4096);
  EXPECT_EQ(f_->Count, 0);
}

TEST_F(RamFileTest, AllocBlockRules) {
  struct Case {
    int32_t block;
    int16_t status;
  } cases[] = {{512, kRamBlockLimit}, {-1, kRamBlockLimit}, {3, kRamOk}};
  // Valid block numbers run from 0 to 511. The case for block 3 must stay last: the check after
  // the loop relies on that block still being allocated.
  for (const Case& c : cases) {
    RamFileInit(*f_);
    RamFileAllocBlock(*f_, c.block);
    EXPECT_EQ(f_->Status, c.status) << c.block;
  }
  RamFileAllocBlock(*f_, 3);  // already there
  EXPECT_EQ(f_->Status, kRamLogicalError);
}

TEST_F(RamFileTest, ANegativeSeekIsALogicalError) {
  RamFileSeek(*f_, -5);
  EXPECT_EQ(f_->Position, 0);
  EXPECT_EQ(f_->Status, kRamLogicalError);
}

TEST_F(RamFileTest, ErrorTexts) {
  struct Case {
    int16_t status;
    const char* text;
  } cases[] = {{-1, "RamFile: logical error"},
               {-2, "RamFile: no memory for writing"},
               {-3, "RamFile: read beyond the last block"},
               {0, ""},
               {-4, ""},
               {1, ""}};
  for (const Case& c : cases) {
    const std::vector<std::string> shown = Boxes([&] { RamFileReportError(c.status); });
    // An empty text stands for a status that shows no box at all, such as 0, a positive value or
    // one below -3.
    if (*c.text == '\0') {
      EXPECT_TRUE(shown.empty()) << c.status;
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{c.text}) << c.status;
    }
  }
}

// ---------------------------------------------------------------------------
// Element arrays.

TEST_F(RamFileTest, ElementArraysAllocateAndFree) {
  TElementArray a;
  AllocElementArrayN(a, 5);
  ASSERT_TRUE(a.Records);
  EXPECT_EQ(a.Count, 5);
  EXPECT_EQ(a.Capacity, 5);
  EXPECT_EQ(a.Records[4].Op, 0);
  // A second allocation gives back the first (the leak check would see it).
  AllocElementArrayN(a, 7);
  EXPECT_EQ(a.Capacity, 7);
  // A negative count frees what was there and leaves the array empty, just as FreeElementArray
  // does.
  AllocElementArrayN(a, -3);
  EXPECT_FALSE(a.Records);
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(a.Capacity, 0);
  AllocElementArrayN(a, 2);
  FreeElementArray(a);
  EXPECT_FALSE(a.Records);
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(a.Capacity, 0);
}

// Trailing bytes that do not fill a record are dropped: RAGGED.TMP has 2 * 13 + 3 = 29 bytes and
// gives 2 records.
TEST_F(RamFileTest, LoadElementArrayTakesWholeRecordsAndRefusesMissingFiles) {
  struct Case {
    const char* name;
    std::string bytes;  // written unless the name is MISSING
    int32_t count;
  } cases[] = {{"EMPTY.TMP", "", 0},
               {"THREE.TMP", Bytes13(Numbered(3)), 3},
               {"RAGGED.TMP", Bytes13(Numbered(2)) + "xyz", 2},
               {"MISSING.TMP", "", 0}};
  for (const Case& c : cases) {
    // The error code is global, so it is reset for each case; otherwise the code of one case could
    // be taken for that of the next.
    PendingErrorCode = 0;
    if (std::string(c.name) != "MISSING.TMP") WriteFile(c.name, c.bytes);
    TElementArray a;
    // The array starts with nine records so that a load, even a failed one, must replace old
    // contents and not just leave them.
    AllocElementArrayN(a, 9);
    LoadElementArray(c.name, a);
    EXPECT_EQ(a.Count, c.count) << c.name;
    EXPECT_EQ(a.Capacity, c.count) << c.name;
    EXPECT_EQ(bool(a.Records), c.count > 0) << c.name;
    if (c.count > 1) {
      EXPECT_EQ(float(a.Records[1].X), 1.0f) << c.name;
    }
    EXPECT_EQ(PendingErrorCode, std::string(c.name) == "MISSING.TMP" ? 1001 : 0) << c.name;
  }
}

TEST_F(RamFileTest, SaveAndAppendElementArrays) {
  TElementArray a;
  AllocElementArrayN(a, 2);
  a.Records[0] = {kOpMove, 1, 2, 3};
  a.Records[1] = {kOpDraw, 4, 5, 6};
  uint32_t written = 0;
  SaveElementArray("OUT.TMP", a, written);
  EXPECT_EQ(written, 2u);
  const std::string two = Bytes13({{kOpMove, 1, 2, 3}, {kOpDraw, 4, 5, 6}});
  EXPECT_EQ(ReadFile("OUT.TMP"), two);

  EXPECT_TRUE(AppendElementArray("OUT.TMP", a, written));
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(ReadFile("OUT.TMP"), two + two);

  // A count beyond what was allocated writes only the records that exist.
  a.Count = 50;
  // Count says 50 but Capacity is 2, and the smaller one limits the write. Saving also replaces
  // the file, which held four records after the append.
  SaveElementArray("OUT.TMP", a, written);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(ReadFile("OUT.TMP"), two);

  // Appending needs an existing file.
  EXPECT_FALSE(AppendElementArray("NONE.TMP", a, written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(PendingErrorCode, 1001);
  EXPECT_FALSE(Exists("NONE.TMP"));

  // Saving an array with no records still creates the file, with a length of 0.
  TElementArray empty;
  SaveElementArray("EMPTY.TMP", empty, written);
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(Exists("EMPTY.TMP"));
  EXPECT_EQ(ReadFile("EMPTY.TMP"), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
