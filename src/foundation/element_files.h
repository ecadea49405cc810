// Element files by handle.
//
// A command opens the element files it needs under one of eight handles,
// reads and writes them through the shared record buffers in blocks of 5000
// records and closes them again; nothing keeps a drawing in memory between
// commands. The usual order:
//
//   AllocRecordBuffer(1, 1);
//   OpenElementFile(name, 1, h, 0);
//   do { ReadElementRecords(h, 5000, n); ... work on ElementBuffer[0 .. n) ... }
//   while (n == 5000);
//   CloseFile(h);
//   AllocRecordBuffer(1, 0);
//
// Open modes: 1 and 2 (existing, new) 13-byte records through ElementBuffer;
// 3 and 4 9-byte records through PointBuffer; 5 and 6 byte files reached only
// through ElementFiles directly; 9 and 11 (existing), 10 and 12 (new) 2-byte
// units through HeightBuffer, which the relief code sizes.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"

namespace zarn {

constexpr int16_t kElementHandles = 8;
// Records per block; the shared buffers hold one more.
constexpr uint16_t kElementBlock = 5000;
constexpr uint16_t kElementBufferRecords = kElementBlock + 1;

// The files of handles 1 to 8 (entry 0 is never used). Callers may ask a
// handle's size in records, seek it and block-read or block-write it here.
extern TFileVar ElementFiles[kElementHandles + 1];
// The open mode of each handle 1 to 8; 0 marks a free handle.
extern uint8_t ElementFileKinds[kElementHandles + 1];

// The shared buffers; nullptr while not allocated.
extern TElementRec* ElementBuffer;     // 5001 records, modes 1 and 2
extern TProfilePointRec* PointBuffer;  // 5001 records, modes 3 and 4
extern uint16_t* HeightBuffer;         // HeightBufferUnits units, modes 9 to 12
extern uint32_t HeightBufferUnits;

// Record size of an open mode; 0 for modes that are not used.
uint32_t RecordSizeOfMode(uint8_t mode);

// Takes the lowest free handle and opens the file in `mode`: existing-file
// modes with the checked Reset (fileMode 0 read only, 2 read and write),
// new-file modes with the checked Rewrite. handle is 0 when the mode is not
// one of the table (error box text 3), when all eight handles are in use
// (nothing reported), or when the open or create itself failed: then the
// slot is free again, a failed open shows the file-error box of its code,
// logs "IOFehler(1) <code>" and leaves the pending error code at 1 (an
// aborted command); a failed create leaves its code 1008 pending for the
// main loop to report. The pending code is judged by the open's own result,
// so an older code left pending never fails a good open.
void OpenElementFile(const std::string& name, uint8_t mode, int16_t& handle, uint8_t fileMode);

// Closes an open handle and frees it. Any other number is logged as
// "Fehler CloseFile <n>" and nothing else happens.
void CloseFile(int16_t handle);

// Positions an open handle at a record index (unchecked: a failure only
// sets LastIOResult). Numbers outside 1 to 8 do nothing.
void SeekElementFile(int16_t handle, int32_t record);
// The same with a 64-bit record index, for relief files whose unit
// positions pass 2^31 - 1 (checked: code 1010 and a log line on failure).
void SeekElementFile64(int16_t handle, int64_t record);
// The size of an open handle's file in its records, 64-bit; 0 for a number
// outside 1 to 8 or on failure (code 1010).
int64_t ElementFileSize64(int16_t handle);
// Positions it behind its last record, for appending.
void SeekElementFileEnd(int16_t handle);

// Reads up to n records from the current position into the start of the
// buffer of the handle's kind; count is the number read (0 on an I/O error,
// code 1011). Writing takes n records from the start of that buffer. A free
// handle or a number above 8 gives count 0; handle 0 and the byte modes 5
// and 6 leave count as it was. n is limited to what the buffer holds, and a
// buffer that is not allocated gives count 0 and a log line.
void ReadElementRecords(int16_t handle, uint16_t n, uint16_t& count);
void WriteElementRecords(int16_t handle, uint16_t n, uint16_t& count);
// The same at a record position, which the file position does not follow.
void ReadElementRecordsAt(int16_t handle, int64_t record, uint16_t n, uint16_t& count);
void WriteElementRecordsAt(int16_t handle, int64_t record, uint16_t n, uint16_t& count);

// Kinds 1 and 2 allocate (allocate = 1) or free (0) ElementBuffer, kinds 3
// and 4 PointBuffer; other kinds do nothing. Allocating a buffer that is
// already there keeps it; allocation does not nest, so the first free ends
// it for everyone.
void AllocRecordBuffer(uint8_t kind, uint8_t allocate);
// The relief code sizes the buffer of 2-byte units before it opens handles
// in modes 9 to 12. A new size replaces the old buffer.
void AllocHeightBuffer(uint32_t units);
void FreeHeightBuffer();

// The open mode for a file name: the name upper-cased (umlauts too) is
// searched for ".LG1" (1), ".Z2R" (3), ".TMP" (1), ".RLF" (9), ".ZRL" (11),
// ".TMR" (9), ".SLD" (5), ".PLI" (3) in this order, anywhere in the name.
// None of them: error box text 1 and 0.
uint8_t FileKindByExtension(const std::string& name);

void ClearElementRec(TElementRec& r);
void InitBox(TBoxRec& box);
void InitBox3D(TBox3DRec& box);
void PointRecToElementRec(TElementRec& out, const TProfilePointRec& in);

// What the shell does at the end of the session: closes every open handle.
void CloseOpenElementFiles();

}  // namespace zarn
