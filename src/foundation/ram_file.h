// Element records held in memory instead of in an element file.
//
// A RamFile is an in-memory element file read and written sequentially from
// a position. It grows in blocks of 4096 records (53248 bytes), allocated
// only when a write reaches them and refused while the free memory is that
// small, up to 512 blocks (2,097,152 records). Its status is sticky: once an
// error is set, every read and write shows the error box and returns 0 until
// the file is initialised or cleared again.
//
// A TElementArray holds a whole element file for random access; it is
// loaded and saved in one piece.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

constexpr int32_t kRamBlockRecords = 4096;
constexpr int32_t kRamMaxBlocks = 512;
constexpr uint32_t kRamBlockBytes = kRamBlockRecords * sizeof(TElementRec);  // 53248

// Status values of a RamFile.
enum RamFileStatus : int16_t {
  kRamOk = 0,
  kRamLogicalError = -1,
  kRamOutOfMemory = -2,
  kRamBlockLimit = -3,
};

// The header lives in the caller's storage. The blocks belong to it and go
// with it.
struct RamFile {
  int32_t Count = 0;     // records in the file (its high-water mark)
  int32_t Position = 0;  // index of the next record to read or write
  std::array<std::unique_ptr<TElementRec[]>, kRamMaxBlocks> Blocks;  // nullptr until written
  int16_t Status = kRamOk;
};

// The program's eight RAM-file slots, free for any command to hold a RAM
// file in for the session (index 0 to 7).
inline constexpr int kRamFileSlots = 8;
extern std::array<RamFile, kRamFileSlots> RamFileSlots;
// Clears every slot (RamFileClear), as the start-up does.
void ResetRamFileTable();

// The free-memory figure a block allocation is measured against; the
// platform's available memory unless replaced (tests replace it).
extern std::function<uint32_t()> RamFileFreeMemory;

// Empties the header: Count and Position 0, no blocks, Status 0.
RamFile& RamFileInit(RamFile& f);
// Frees every block, then Count, Position and Status 0.
void RamFileClear(RamFile& f);
// Drops the blocks after the one holding Position (while Position is below
// 511 blocks), then Count = Position.
void RamFileTruncate(RamFile& f);
// Position = n; Count grows to n. A negative n is a logical error.
void RamFileSeek(RamFile& f, int32_t n);
// Allocates block i: -3 for i outside 0..511, -1 when present, -2 when the
// memory is short.
void RamFileAllocBlock(RamFile& f, int32_t i);
// Writes n records at Position; written is n, or 0 after an error.
void RamFileWrite(RamFile& f, const TElementRec* source, uint16_t n, uint16_t& written);
// Reads up to n records from Position; read is the number read, or 0 after
// an error.
void RamFileRead(RamFile& f, TElementRec* destination, uint16_t n, uint16_t& read);
// The error box (caption "Error") of a negative status; other values show
// nothing.
void RamFileReportError(int16_t status);
// The text of a status ("" for none).
std::string RamFileErrorText(int16_t status);

// An element file in one piece. The array owns its records; an empty array
// has no records and 0 in both numbers.
struct TElementArray {
  std::unique_ptr<TElementRec[]> Records;
  int32_t Count = 0;     // records in use
  int32_t Capacity = 0;  // records allocated
};

// Allocates Count records (zeroed) and sets Capacity = Count; records held
// before are freed. Out of memory leaves the array empty.
void AllocElementArray(TElementArray& a);
void AllocElementArrayN(TElementArray& a, int32_t n);
void FreeElementArray(TElementArray& a);
// Loads the whole file (13-byte records, checked Assign, Reset and BlockRdL).
// A missing, unreadable or short file leaves the array empty.
void LoadElementArray(const std::string& name, TElementArray& a);
// Creates or truncates the file and writes the Count records.
void SaveElementArray(const std::string& name, const TElementArray& a, uint32_t& written);
// Writes the Count records behind the end of an existing file and cuts the
// file behind them. All or nothing: true when every record arrived, else
// the file keeps its old length and written is 0.
[[nodiscard]] bool AppendElementArray(const std::string& name, const TElementArray& a,
                                      uint32_t& written);

}  // namespace zarn
