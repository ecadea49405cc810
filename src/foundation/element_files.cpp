/*
 * Runs a small table of open files and lends one shared buffer per record type to all of them. The
 * mode stored when a slot is opened later decides the record size, the buffer and how many records
 * a transfer may move. Reads and writes both pass through TransferBuffer, which turns away
 * unusable handles and limits the count. Files of the same record type share a buffer, so a read
 * on one handle overwrites what another left there, and a block read from one can be written
 * straight to another. Allocate the buffer before the first transfer and free it after the last.
 */
#include "foundation/element_files.h"

#include <algorithm>
#include <memory>
#include <new>

#include "foundation/short_strings.h"
#include "foundation/texts.h"

namespace zarn {

TFileVar ElementFiles[kElementHandles + 1];
// A slot counts as taken by this entry alone; the file variable itself is not asked when a free
// one is sought.
uint8_t ElementFileKinds[kElementHandles + 1] = {};

TElementRec* ElementBuffer = nullptr;
TProfilePointRec* PointBuffer = nullptr;
uint16_t* HeightBuffer = nullptr;
// Must change together with HeightBuffer, because transfers take it as the buffer's capacity.
uint32_t HeightBufferUnits = 0;

namespace {

// The storage behind the public pointers; the pointers only mirror it, so a
// second allocation can never lose the first.
std::unique_ptr<TElementRec[]> gElementStore;
std::unique_ptr<TProfilePointRec[]> gPointStore;
std::unique_ptr<uint16_t[]> gHeightStore;

bool IsNewFileMode(uint8_t mode) {
  return mode == 2 || mode == 4 || mode == 6 || mode == 10 || mode == 12;
}

// Entry 0 is excluded because a failed open hands out 0, so such a handle is turned away before it
// indexes the tables.
bool ValidHandle(int16_t handle) { return handle >= 1 && handle <= kElementHandles; }

// The buffer of a kind and how many records it holds; nullptr when the kind
// has none or it is not allocated.
void* BufferOfKind(uint8_t kind, uint32_t& capacity) {
  switch (kind) {
    case 1:
    case 2:
      capacity = ElementBuffer ? kElementBufferRecords : 0;
      return ElementBuffer;
    case 3:
    case 4:
      capacity = PointBuffer ? kElementBufferRecords : 0;
      return PointBuffer;
    case 9:
    case 10:
    case 11:
    case 12:
      capacity = HeightBuffer ? HeightBufferUnits : 0;
      return HeightBuffer;
    default:
      capacity = 0;
      return nullptr;
  }
}

// Shared by reads and writes: the buffer for a handle that may transfer
// records, or nullptr with count set as the rules say.
void* TransferBuffer(int16_t handle, uint16_t& n, uint16_t& count, const char* what) {
  if (handle == 0) return nullptr;
  // The range test has to come first, as it keeps a wild number from indexing ElementFileKinds.
  if (!ValidHandle(handle) || ElementFileKinds[handle] == 0) {
    count = 0;
    return nullptr;
  }
  const uint8_t kind = ElementFileKinds[handle];
  if (kind == 5 || kind == 6) return nullptr;
  uint32_t capacity = 0;
  void* buffer = BufferOfKind(kind, capacity);
  if (buffer == nullptr || capacity == 0) {
    // A caller whose buffer was freed by an inner operation: nothing moves.
    count = 0;
    AppendLogLine(0, std::string("Fehler ") + what + " ohne Puffer " + std::to_string(handle));
    return nullptr;
  }
  // The minimum is taken in 32 bits: a capacity of 70000 cut to 16 bits first would become 4464
  // and shorten good transfers. For ElementBuffer, n = 6000 becomes 5001. The caller's n changes
  // too, since it is a reference.
  n = uint16_t(std::min<uint32_t>(n, capacity));
  return buffer;
}

}  // namespace

// The sizes must equal those of the buffers' element types, since a block is moved as one run of
// bytes and then indexed as an array.
uint32_t RecordSizeOfMode(uint8_t mode) {
  switch (mode) {
    case 1:
    case 2:
      return 13;
    case 3:
    case 4:
      return 9;
    case 5:
    case 6:
      return 1;
    case 9:
    case 10:
    case 11:
    case 12:
      return 2;
    default:
      return 0;
  }
}

void OpenElementFile(const std::string& name, uint8_t mode, int16_t& handle, uint8_t fileMode) {
  // Set before any test, so that every early return reports failure.
  handle = 0;
  const uint32_t recordSize = RecordSizeOfMode(mode);
  if (recordSize == 0) {
    ShowError(3);
    return;
  }
  int16_t slot = 0;
  for (int16_t h = 1; h <= kElementHandles; ++h)
    if (ElementFileKinds[h] == 0) {
      slot = h;
      break;
    }
  if (slot == 0) return;

  ElementFileKinds[slot] = mode;
  TFileVar& f = ElementFiles[slot];
  // A fresh file variable: a name that cannot be assigned must not leave the
  // previous user's name behind to be opened instead.
  f = TFileVar();
  Assign(f, name);
  const bool create = IsNewFileMode(mode);
  if (create)
    Rewrite(f, recordSize);
  else
    Reset(f, recordSize, fileMode);
  if (f.IsOpen()) {
    handle = slot;
    return;
  }
  // The open itself failed (whatever an older pending code says): free the
  // slot again.
  ElementFileKinds[slot] = 0;
  f = TFileVar();
  if (create) return;  // Rewrite left 1008 pending for the main loop's report
  ShowError(uint16_t(10000 + kErrReset));
  AppendLogLine(0, "IOFehler(1) " + std::to_string(kErrReset));
  // Set last, so it replaces whatever code is pending by then.
  PendingErrorCode = 1;
}

void CloseFile(int16_t handle) {
  if (ValidHandle(handle) && ElementFileKinds[handle] != 0) {
    Close(ElementFiles[handle]);
    // The slot is freed whatever Close reports; closing the same handle twice ends in the log line
    // below.
    ElementFileKinds[handle] = 0;
    return;
  }
  AppendLogLine(0, "Fehler CloseFile " + std::to_string(handle));
}

// The position counts records of the open mode: record 100 is byte 1300 in mode 1 and byte 900 in
// mode 3.
void SeekElementFile(int16_t handle, int32_t record) {
  if (!ValidHandle(handle)) return;
  unchecked::Seek(ElementFiles[handle], record);
}

void SeekElementFile64(int16_t handle, int64_t record) {
  if (!ValidHandle(handle)) return;
  Seek64(ElementFiles[handle], record);
}

int64_t ElementFileSize64(int16_t handle) {
  if (!ValidHandle(handle)) return 0;
  return FileSize64(ElementFiles[handle]);
}

void SeekElementFileEnd(int16_t handle) {
  if (!ValidHandle(handle)) return;
  SeekElementFile(handle, FileSize(ElementFiles[handle]));
}

// A count below n marks the end: 12000 records read by 5000 give 5000, 5000 and 2000, while
// exactly 10000 need a third read that gives 0.
void ReadElementRecords(int16_t handle, uint16_t n, uint16_t& count) {
  void* buffer = TransferBuffer(handle, n, count, "ReadElementRecords");
  if (buffer == nullptr) return;
  BlockRead(ElementFiles[handle], buffer, n, count);
}

void WriteElementRecords(int16_t handle, uint16_t n, uint16_t& count) {
  void* buffer = TransferBuffer(handle, n, count, "WriteElementRecords");
  if (buffer == nullptr) return;
  BlockWrite(ElementFiles[handle], buffer, n, count);
}

void ReadElementRecordsAt(int16_t handle, int64_t record, uint16_t n, uint16_t& count) {
  void* buffer = TransferBuffer(handle, n, count, "ReadElementRecords");
  if (buffer == nullptr) return;
  BlockReadAt(ElementFiles[handle], record, buffer, n, count);
}

void WriteElementRecordsAt(int16_t handle, int64_t record, uint16_t n, uint16_t& count) {
  void* buffer = TransferBuffer(handle, n, count, "WriteElementRecords");
  if (buffer == nullptr) return;
  BlockWriteAt(ElementFiles[handle], record, buffer, n, count);
}

void AllocRecordBuffer(uint8_t kind, uint8_t allocate) {
  if (kind == 1 || kind == 2) {
    if (allocate == 0)
      gElementStore.reset();
    else if (!gElementStore)
      gElementStore.reset(new (std::nothrow) TElementRec[kElementBufferRecords]());
    ElementBuffer = gElementStore.get();
  } else if (kind == 3 || kind == 4) {
    if (allocate == 0)
      gPointStore.reset();
    else if (!gPointStore)
      gPointStore.reset(new (std::nothrow) TProfilePointRec[kElementBufferRecords]());
    PointBuffer = gPointStore.get();
  }
}

void AllocHeightBuffer(uint32_t units) {
  // The old buffer goes before the new one is requested, so the two never take memory together; if
  // the request fails, none is left and the capacity is 0.
  gHeightStore.reset();
  HeightBufferUnits = 0;
  if (units > 0) {
    gHeightStore.reset(new (std::nothrow) uint16_t[units]());
    if (gHeightStore) HeightBufferUnits = units;
  }
  HeightBuffer = gHeightStore.get();
}

void FreeHeightBuffer() {
  gHeightStore.reset();
  HeightBuffer = nullptr;
  HeightBufferUnits = 0;
}

uint8_t FileKindByExtension(const std::string& name) {
  static constexpr struct {
    const char* extension;
    uint8_t kind;
  } kKinds[] = {{".LG1", 1},  {".Z2R", 3}, {".TMP", 1}, {".RLF", 9},
                {".ZRL", 11}, {".TMR", 9}, {".SLD", 5}, {".PLI", 3}};
  std::string upper = name;
  UpperCaseUmlauts(upper);
  // Table order decides, not position in the name: "A.RLF.TMP" gives 1 because .TMP is tried
  // before .RLF. Each result is an existing-file mode; the new-file mode is one higher.
  for (const auto& k : kKinds)
    if (upper.find(k.extension) != std::string::npos) return k.kind;
  ShowError(1);
  return 0;
}

void ClearElementRec(TElementRec& r) { r = TElementRec{0, 0.0f, 0.0f, 0.0f}; }

void InitBox(TBoxRec& box) {
  box.Min = TProfilePointRec{kOpBoxMin, kEmptyBoxLow, kEmptyBoxLow};
  box.Max = TProfilePointRec{kOpBoxMax, kEmptyBoxHigh, kEmptyBoxHigh};
}

// Z is 0 in both corners, so only X and Y show that the box is empty.
void InitBox3D(TBox3DRec& box) {
  box.Min = TElementRec{kOpBoxMin, kEmptyBoxLow, kEmptyBoxLow, 0.0f};
  box.Max = TElementRec{kOpBoxMax, kEmptyBoxHigh, kEmptyBoxHigh, 0.0f};
}

void PointRecToElementRec(TElementRec& out, const TProfilePointRec& in) {
  out = TElementRec{in.Op, in.X, in.Y, 0.0f};
}

void CloseOpenElementFiles() {
  // Free slots are skipped because CloseFile would log each of them as an error.
  for (int16_t h = 1; h <= kElementHandles; ++h)
    if (ElementFileKinds[h] != 0) CloseFile(h);
}

}  // namespace zarn
