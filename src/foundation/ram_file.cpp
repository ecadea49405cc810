/*
 * Keeps element records in memory in two forms: a block-wise file with a running position, and a
 * flat array that is loaded from disk and saved in one piece. A write allocates the block under
 * Position when it is missing, copies records in and moves Position on; a read walks the same
 * blocks up to Count. Failures land in the header's Status, which ResetHeader sets back to kRamOk.
 * The array functions do not touch the blocks; they keep Records, Count and Capacity in step with
 * each other.
 */
#include "foundation/ram_file.h"

#include <algorithm>
#include <new>

#include "foundation/checked_files.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"

namespace zarn {

std::function<uint32_t()> RamFileFreeMemory = [] { return GetFreeMemory(); };

namespace {

// This is 2,093,056. From there on Position lies in the last block or beyond it, so no later block
// is left to free.
constexpr int32_t kTruncateLimit = (kRamMaxBlocks - 1) * kRamBlockRecords;

void ResetHeader(RamFile& f) {
  for (auto& block : f.Blocks) block.reset();
  f.Count = 0;
  f.Position = 0;
  f.Status = kRamOk;
}

}  // namespace

RamFile& RamFileInit(RamFile& f) {
  // The blocks are owned by the header, so starting over frees any that a
  // previous use left behind instead of losing them.
  ResetHeader(f);
  return f;
}

void RamFileClear(RamFile& f) { ResetHeader(f); }

std::array<RamFile, kRamFileSlots> RamFileSlots;

void ResetRamFileTable() {
  for (RamFile& slot : RamFileSlots) RamFileClear(slot);
}

void RamFileTruncate(RamFile& f) {
  // At Position 5000 the division gives block 1, so blocks 2 to 511 are freed. At exactly 4096
  // block 1 is kept too, although Count then ends just before it.
  if (f.Position >= 0 && f.Position < kTruncateLimit)
    for (int32_t b = f.Position / kRamBlockRecords + 1; b < kRamMaxBlocks; ++b) f.Blocks[b].reset();
  f.Count = f.Position;
}

void RamFileSeek(RamFile& f, int32_t n) {
  if (n < 0) {
    f.Status = kRamLogicalError;
    return;
  }
  f.Position = n;
  // Growing Count allocates nothing. Reading in a block that a seek skipped finds a null pointer
  // and sets kRamLogicalError until a write has reached that block.
  if (f.Count < n) f.Count = n;
}

void RamFileAllocBlock(RamFile& f, int32_t i) {
  if (i < 0 || i >= kRamMaxBlocks) {
    f.Status = kRamBlockLimit;
    return;
  }
  if (f.Blocks[i]) {
    f.Status = kRamLogicalError;
    return;
  }
  // Calling an empty std::function throws, so a cleared hook falls back to the platform figure.
  const uint32_t freeBytes = RamFileFreeMemory ? RamFileFreeMemory() : GetFreeMemory();
  if (freeBytes <= kRamBlockBytes) {
    f.Status = kRamOutOfMemory;
    return;
  }
  // The trailing parentheses zero the block, so records that a seek jumped over inside it read as
  // zeros.
  f.Blocks[i].reset(new (std::nothrow) TElementRec[kRamBlockRecords]());
  if (!f.Blocks[i]) f.Status = kRamOutOfMemory;
}

void RamFileWrite(RamFile& f, const TElementRec* source, uint16_t n, uint16_t& written) {
  written = 0;
  if (source == nullptr) n = 0;
  if (n != 0) {
    // Passing kRamOk keeps the Status that RamFileAllocBlock has already set, so its more exact
    // reason is the one shown.
    auto stop = [&](int16_t status) {
      if (status != kRamOk) f.Status = status;
      RamFileReportError(f.Status);
      written = 0;
    };
    if (f.Position < 0) return stop(kRamLogicalError);
    int32_t b = f.Position / kRamBlockRecords;
    if (b >= kRamMaxBlocks) return stop(kRamBlockLimit);
    if (!f.Blocks[b]) RamFileAllocBlock(f, b);
    int32_t j = f.Position % kRamBlockRecords;
    for (uint16_t i = 0; i < n; ++i) {
      // The step to the next block waits until a record needs it, so a write ending on a block
      // boundary allocates nothing further. With Position 4090 and n = 10, six records fill block
      // 0 and four open block 1.
      if (j == kRamBlockRecords) {
        ++b;
        if (b >= kRamMaxBlocks) return stop(kRamBlockLimit);
        if (!f.Blocks[b]) RamFileAllocBlock(f, b);
        j = 0;
      }
      if (!f.Blocks[b]) return stop(f.Status < 0 ? kRamOk : kRamOutOfMemory);
      f.Blocks[b][j] = source[i];
      ++f.Position;
      ++j;
    }
    // Overwriting records in the middle must not shorten the file, so Count only moves up.
    f.Count = std::max(f.Count, f.Position);
    written = n;
  }
  // An error left by an earlier call is reported here as well, even when n is 0.
  if (f.Status < 0) {
    RamFileReportError(f.Status);
    written = 0;
  }
}

void RamFileRead(RamFile& f, TElementRec* destination, uint16_t n, uint16_t& read) {
  read = 0;
  if (destination == nullptr) n = 0;
  if (n != 0 && f.Position < f.Count) {
    // Integer division rounds towards zero, so -1 / 4096 would give block 0 and pass the checks
    // below; negative positions are therefore mapped to -1 first.
    int32_t b = f.Position < 0 ? -1 : f.Position / kRamBlockRecords;
    if (b < 0) {
      f.Status = kRamLogicalError;
    } else if (b >= kRamMaxBlocks) {
      f.Status = kRamBlockLimit;
    } else if (!f.Blocks[b]) {
      f.Status = kRamLogicalError;
    } else {
      int32_t j = f.Position % kRamBlockRecords;
      for (;;) {
        if (j == kRamBlockRecords) {
          ++b;
          j = 0;
          if (b >= kRamMaxBlocks || !f.Blocks[b]) {
            f.Status = kRamLogicalError;
            break;
          }
        }
        destination[read] = f.Blocks[b][j];
        ++f.Position;
        ++read;
        ++j;
        // Reaching Count is a short read, not an error: with Count 10, Position 8 and n = 5, read
        // becomes 2.
        if (read == n || f.Position >= f.Count || f.Status < 0) break;
      }
    }
  }
  if (f.Status < 0) {
    RamFileReportError(f.Status);
    read = 0;
  }
}

namespace {

// The language text of an error status, 0 for a status that is none.
int16_t ErrorTextNumber(int16_t status) {
  switch (status) {
    case kRamBlockLimit: return 9950;
    case kRamOutOfMemory: return 9951;
    case kRamLogicalError: return 9952;
    default: return 0;
  }
}

}  // namespace

std::string RamFileErrorText(int16_t status) {
  const int16_t n = ErrorTextNumber(status);
  return n != 0 ? GetText(n, -39) : std::string();
}

void RamFileReportError(int16_t status) {
  // The box follows the status, not its words: an error stays shown even
  // when its text cannot be read.
  if (ErrorTextNumber(status) != 0) ShowErrorText(RamFileErrorText(status));
}

// ---------------------------------------------------------------------------
// Element arrays.

void AllocElementArray(TElementArray& a) {
  // Whatever the array held before is given back first.
  a.Records.reset();
  a.Capacity = 0;
  if (a.Count <= 0) {
    a.Count = 0;
    return;
  }
  a.Records.reset(new (std::nothrow) TElementRec[size_t(a.Count)]());
  if (!a.Records) {
    AppendLogLine(0, "Fehler AllocElementArray " + std::to_string(a.Count));
    a.Count = 0;
    return;
  }
  a.Capacity = a.Count;
}

void AllocElementArrayN(TElementArray& a, int32_t n) {
  a.Count = n;
  AllocElementArray(a);
}

void FreeElementArray(TElementArray& a) {
  a.Records.reset();
  a.Count = 0;
  a.Capacity = 0;
}

void LoadElementArray(const std::string& name, TElementArray& a) {
  FreeElementArray(a);
  TFileVar f;
  Assign(f, name);
  Reset(f, sizeof(TElementRec), 0);
  if (!f.IsOpen()) return;
  a.Count = FileSize(f);
  AllocElementArray(a);
  // Count is 0 here after a failed allocation too, so the read is skipped while the file is still
  // closed.
  if (a.Count > 0) {
    uint32_t got = 0;
    BlockRdL(f, a.Records.get(), uint32_t(a.Count), got);
    if (got < uint32_t(a.Count)) FreeElementArray(a);
  }
  Close(f);
}

namespace {

// The records that really exist: Count, but never more than were allocated.
uint32_t RecordsToWrite(const TElementArray& a) {
  // A caller may change Count after allocating: Count 50 with Capacity 20 gives 20, and a negative
  // Count gives 0.
  if (!a.Records) return 0;
  return uint32_t(std::clamp(a.Count, 0, a.Capacity));
}

}  // namespace

void SaveElementArray(const std::string& name, const TElementArray& a, uint32_t& written) {
  written = 0;
  TFileVar f;
  Assign(f, name);
  Rewrite(f, sizeof(TElementRec));
  if (!f.IsOpen()) return;
  BlockWrL(f, a.Records.get(), RecordsToWrite(a), written);
  Close(f);
}

bool AppendElementArray(const std::string& name, const TElementArray& a, uint32_t& written) {
  written = 0;
  TFileVar f;
  Assign(f, name);
  Reset(f, sizeof(TElementRec), 2);
  if (!f.IsOpen()) return false;
  const int32_t before = FileSize(f);
  Seek(f, before);
  const uint32_t n = RecordsToWrite(a);
  BlockWrL(f, a.Records.get(), n, written);
  const bool whole = written == n;
  // A short write leaves the file as it was: no part of the array.
  if (!whole) {
    written = 0;
    // Truncate cuts at the current position, so going back first drops a partial write. With 100
    // records before and 3 of 5 written, the file returns to 100; after a full write the cut falls
    // behind the new records.
    Seek(f, before);
  }
  Truncate(f);
  Close(f);
  return whole;
}

}  // namespace zarn
