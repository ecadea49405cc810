/*
 * Keeps copies of the drawing's files and state in chunked memory stores and brings them back on
 * undo and redo. SaveUndo checks the estimated size, drops the redo levels, shifts the undo levels
 * and lets TakeSnapshot fill level 0 with a header marker and one marked section for each part
 * saved. UndoRedo snapshots the same parts of the present state, has RestoreFromUndoStore replay
 * the chosen level, and moves the levels only on success. Reading and writing share one Position
 * in a store, so a snapshot is rewound before it is read, and an error Status stops further
 * transfers.
 */
#include "drawing/undo.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/buttons.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

// Level 0 is the newest in both stacks. The shift functions move whole stores between levels, so a
// level number names a place and not a particular snapshot.
TUndoStore UndoLevels[kUndoLevels];
TUndoStore RedoLevels[kRedoLevels];

namespace {

constexpr uint8_t kMarkerOp = 128;
// One byte for the op, then four each for the id, the length and the kind: 1 + 3 * 4 = 13.
constexpr int32_t kMarkerBytes = 13;
// Section ids of the fixed files.
constexpr int16_t kHeaderId = -1;
constexpr int16_t kTextLinesId = -2;
constexpr int16_t kPropertiesId = -3;
// The intermediate file and the work area share this id. That is harmless because the restore
// chooses by the marker's kind and uses the id only where it is a layer number.
constexpr int16_t kIntermediateId = -4;
constexpr int16_t kWorkAreaId = -4;
// Copy blocks: 5000 records, and the whole shared buffer for the properties.
constexpr int32_t kFileBlock = 65000;
// Block sizes pass through uint16_t counts in BlockRead and BlockWrite, so neither may exceed
// 65535.
constexpr int32_t kPropertiesBlock = 65013;
// The text-line file: header, and per line the kept record and its extension.
constexpr int32_t kTextHeaderBytes = kSignHeaderSize;  // 379
// The offset is applied to the raw header bytes, so the count can be read and replaced without
// touching the rest of the header.
constexpr size_t kSignLineCountOffset = offsetof(TDrawingHeaderRec, LineCount);
using TSignHeaderBytes = std::array<uint8_t, kSignHeaderSize>;
constexpr int32_t kTextLineBytes = 160;
constexpr int32_t kTextExtensionBytes = 59;
// The file spends 219 bytes on a line, the store only 160. Three lines take 379 + 3 * 219 = 1036
// bytes in the file, but 379 + 3 * 160 = 859 in the store behind the marker.
constexpr int32_t kTextRecordBytes = kTextLineBytes + kTextExtensionBytes;  // 219
constexpr int32_t kWorkAreaBytes = 18;
// What the size check counts for the work-area section.
constexpr int64_t kWorkAreaEstimate = 39;
constexpr int16_t kErrorNothingToDo = 42;
constexpr int16_t kErrorShortWrite = 8;

constexpr int16_t kStorageWarning = 10428;
constexpr int16_t kUndoUnavailable = 10429;

// The decoded form of a marker. For the header section the kind holds all flags of the snapshot;
// for the others it holds the one flag that tells the restore how to read the bytes that follow.
struct TMarker {
  uint8_t op = 0;
  int32_t id = 0;
  int32_t length = 0;
  int32_t kind = 0;  // rounded Z, bit 7 included
};

// Values that are not finite or do not fit become 0, because converting them to int32_t would be
// undefined. The comparison is made in double, which holds both limits exactly; float does not
// hold 2147483647.
int32_t RoundToInt(float v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(double(v));
  if (r > 2147483647.0 || r < -2147483648.0) return 0;
  return int32_t(r);
}

// A marker's length travels as a raw little-endian integer in the Y field.
bool ReadMarker(TUndoStore& store, TMarker& m) {
  uint8_t bytes[kMarkerBytes];
  if (UndoStoreRead(store, bytes, kMarkerBytes) < kMarkerBytes) return false;
  m.op = bytes[0];
  m.id = RoundToInt(LoadFloatLE(bytes + 1));
  m.length = int32_t(LoadUInt32LE(bytes + 5));
  m.kind = RoundToInt(LoadFloatLE(bytes + 9));
  return m.op == kMarkerOp;
}

// The text-line count of a header (a negative count is none).
int32_t TextLineCount(const TSignHeaderBytes& header) {
  // The two bytes are joined low byte first and taken as signed: 44 and 1 give 300, while 255 and
  // 255 give -1 and so no lines.
  const int16_t n = int16_t(header[kSignLineCountOffset] | header[kSignLineCountOffset + 1] << 8);
  return std::max<int32_t>(0, n);
}

void ReportStatus(TUndoStore& store) { RamFileReportError(store.Status); }

// The parts are simply joined, so any separator between them has to be in the strings already.
std::string InWorkFolder(const std::string& bare) { return WorkFolder + bare; }

// Copies an open file into the store block by block; the bytes stored.
int32_t CopyFileToStore(TUndoStore& store, TFileVar& f, int32_t block) {
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  int32_t total = 0;
  for (;;) {
    uint16_t got = 0;
    BlockRead(f, buffer.data(), uint16_t(block), got);
    const int32_t written = got > 0 ? UndoStoreWrite(store, buffer.data(), got) : 0;
    total += written;
    if (got < block || written < got) break;
  }
  return total;
}

void SaveFileSection(TUndoStore& store, const std::string& name, int16_t id, uint16_t kind,
                     int32_t block) {
  if (!FileExists(name)) {
    // A file that is not there comes back as an empty one.
    UndoWriteMarker(store, 0, id, kind);
    return;
  }
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return;  // reported by the checked open; the section is left out
  const int32_t size = FileSize(f);
  // The marker goes out before the copy shows how many bytes really arrive, so its place is
  // remembered. If a file of 1000 bytes yields only 800, the marker is overwritten with 800 and
  // Position returns to the end; HighWater does not move, as the rewrite lies inside the range
  // already written.
  const int32_t markerAt = store.Position;
  UndoWriteMarker(store, size, id, kind);
  const int32_t stored = CopyFileToStore(store, f, block);
  Close(f);
  if (stored != size && store.Status == kUndoStoreOk) {
    // The file gave fewer bytes than its size: the marker tells what is there,
    // so that the markers behind it are still found.
    const int32_t end = store.Position;
    store.Position = markerAt;
    UndoWriteMarker(store, stored, id, kind);
    store.Position = end;
  }
}

}  // namespace

// --- Life of the stores ---------------------------------------------------------------

void FreeUndoStores() {
  for (TUndoStore& s : UndoLevels) UndoStoreClear(s);
  for (TUndoStore& s : RedoLevels) UndoStoreClear(s);
}

// Nothing is reserved in advance: chunks are allocated when a write first reaches them, so empty
// stores are all that is needed at the start.
void AllocUndoStores() { FreeUndoStores(); }

// --- Store primitives ---------------------------------------------------------------------

void UndoStoreClear(TUndoStore& store) {
  // Swapping with an empty vector gives back the vector's own storage as well as the chunks, which
  // clear() would not promise. Resetting Status also makes a store usable again after an error.
  std::vector<std::unique_ptr<uint8_t[]>>().swap(store.Chunks);
  store.HighWater = 0;
  store.Position = 0;
  store.Status = kUndoStoreOk;
}

// Adds chunk i, zero-filled. A number outside the limit and a chunk that already exists are both
// errors, so callers check with ChunkAt first. Growing the vector past its end leaves null entries
// for any numbers skipped.
void UndoStoreAllocChunk(TUndoStore& store, int32_t i) {
  if (i < 0 || i >= kUndoMaxChunks) {
    store.Status = kUndoStoreChunkLimit;
    return;
  }
  if (size_t(i) < store.Chunks.size() && store.Chunks[size_t(i)]) {
    store.Status = kUndoStoreLogicalError;
    return;
  }
  if (store.Chunks.size() <= size_t(i)) store.Chunks.resize(size_t(i) + 1);
  store.Chunks[size_t(i)] = std::make_unique<uint8_t[]>(size_t(kUndoChunkBytes));
}

namespace {

// Null stands both for a number outside the vector and for an entry not allocated yet, so the
// callers need only one test.
uint8_t* ChunkAt(TUndoStore& store, int32_t i) {
  if (i < 0 || size_t(i) >= store.Chunks.size()) return nullptr;
  return store.Chunks[size_t(i)].get();
}

}  // namespace

// Copies n bytes at Position, allocating chunks as needed and overwriting where chunks exist. It
// returns n on success and 0 for empty input or a negative Status. After a failure partway,
// Position and HighWater still include the bytes already copied, so the return value does not tell
// how far it came.
int32_t UndoStoreWrite(TUndoStore& store, const void* bytes, int32_t n) {
  if (n <= 0 || bytes == nullptr) return 0;
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  int32_t written = 0;
  if (store.Position < 0) {
    store.Status = kUndoStoreLogicalError;
  } else {
    int32_t i = store.Position / kUndoChunkBytes;
    int32_t b = store.Position % kUndoChunkBytes;
    if (i >= kUndoMaxChunks) {
      store.Status = kUndoStoreChunkLimit;
    } else {
      if (ChunkAt(store, i) == nullptr) UndoStoreAllocChunk(store, i);
      while (store.Status == kUndoStoreOk) {
        // Each pass is limited by the room left in the chunk and by the bytes still to go. With 10
        // bytes of room, a write of 25 copies 10 and then puts the other 15 at the start of the
        // next chunk.
        const int32_t k = std::min(kUndoChunkBytes - b, n - written);
        std::memcpy(ChunkAt(store, i) + b, from + written, size_t(k));
        written += k;
        store.Position += k;
        if (written == n) break;
        ++i;
        b = 0;
        if (i >= kUndoMaxChunks) {
          store.Status = kUndoStoreChunkLimit;
          break;
        }
        if (ChunkAt(store, i) == nullptr) UndoStoreAllocChunk(store, i);
      }
    }
  }
  // Taking the maximum keeps the end of the data in place when an earlier marker is rewritten.
  store.HighWater = std::max(store.HighWater, store.Position);
  if (store.Status < 0) {
    ReportStatus(store);
    return 0;
  }
  return written;
}

int32_t UndoStoreRead(TUndoStore& store, void* bytes, int32_t n) {
  if (n <= 0 || bytes == nullptr) return 0;
  if (store.Position < 0) {
    store.Status = kUndoStoreLogicalError;
    ReportStatus(store);
    return 0;
  }
  // Reading at the end is no error and leaves Status alone; callers take the 0 as the end of the
  // data.
  if (store.Position >= store.HighWater) return 0;
  // Only what was written can be read back.
  n = std::min(n, store.HighWater - store.Position);
  uint8_t* to = static_cast<uint8_t*>(bytes);
  int32_t read = 0;
  if (store.Position > kUndoStoreCapacity - 1) {
    store.Status = kUndoStoreReadLimit;
  } else {
    int32_t i = store.Position / kUndoChunkBytes;
    int32_t b = store.Position % kUndoChunkBytes;
    while (store.Status == kUndoStoreOk) {
      const uint8_t* chunk = ChunkAt(store, i);
      // Below HighWater a chunk should exist, so a gap here means that the store's bookkeeping is
      // broken and not that the data has ended.
      if (chunk == nullptr) {
        store.Status = kUndoStoreLogicalError;
        break;
      }
      const int32_t k = std::min(kUndoChunkBytes - b, n - read);
      std::memcpy(to + read, chunk + b, size_t(k));
      read += k;
      store.Position += k;
      if (read == n) break;
      ++i;
      b = 0;
      if (i >= kUndoMaxChunks) {
        store.Status = kUndoStoreReadLimit;
        break;
      }
    }
  }
  if (store.Status < 0) {
    ReportStatus(store);
    return 0;
  }
  return read;
}

// Hands over the chunks without copying their bytes and leaves the source empty and reusable. The
// target must hold nothing: otherwise both stores are marked with an error and keep their
// contents.
void MoveUndoStore(TUndoStore& source, TUndoStore& target) {
  if (&source == &target) return;
  if (target.HighWater != 0) {
    source.Status = kUndoStoreLogicalError;
    target.Status = kUndoStoreLogicalError;
    RamFileReportError(kUndoStoreLogicalError);
    return;
  }
  target.HighWater = source.HighWater;
  target.Position = source.Position;
  target.Chunks = std::move(source.Chunks);
  target.Status = source.Status;
  std::vector<std::unique_ptr<uint8_t[]>>().swap(source.Chunks);
  source.HighWater = 0;
  source.Position = 0;
  source.Status = kUndoStoreOk;
}

// Makes room at level 0. The last level must be cleared beforehand, and the loop runs from the old
// end so that each target has just been emptied: with three levels, 1 goes to 2 and then 0 to 1.
void ShiftUndoDown() {
  for (int k = kUndoLevels - 2; k >= 0; --k) MoveUndoStore(UndoLevels[k], UndoLevels[k + 1]);
}

// Closes the gap at level 0, which must be cleared beforehand. It runs from the new end for the
// same reason: 1 goes to 0, then 2 to 1, and the last level ends up empty.
void ShiftUndoUp() {
  for (int k = 1; k < kUndoLevels; ++k) MoveUndoStore(UndoLevels[k], UndoLevels[k - 1]);
}

void ShiftRedoDown() {
  for (int k = kRedoLevels - 2; k >= 0; --k) MoveUndoStore(RedoLevels[k], RedoLevels[k + 1]);
}

void ShiftRedoUp() {
  for (int k = 1; k < kRedoLevels; ++k) MoveUndoStore(RedoLevels[k], RedoLevels[k - 1]);
}

void ClearRedo() {
  for (TUndoStore& s : RedoLevels) UndoStoreClear(s);
}

// --- Sections -------------------------------------------------------------------------------

void UndoWriteMarker(TUndoStore& store, int32_t length, int16_t id, uint16_t kind) {
  // The selection state at the time of saving travels in every marker, so the restore can set
  // SelectionActive even when no selection file was saved with the section.
  const uint16_t z = SelectionActive ? uint16_t(kind | kUndoSelectionMark) : kind;
  uint8_t bytes[kMarkerBytes];
  bytes[0] = kMarkerOp;
  StoreFloatLE(bytes + 1, float(id));
  // The length is stored as an integer because a float is exact only up to 16777216, which a file
  // size may exceed. Ids and kinds are small enough to survive as floats.
  StoreUInt32LE(bytes + 5, uint32_t(length));
  StoreFloatLE(bytes + 9, float(z));
  UndoStoreWrite(store, bytes, kMarkerBytes);
}

void UndoSaveFile(TUndoStore& store, const std::string& name, int16_t id, uint16_t kind) {
  SaveFileSection(store, name, id, kind, kFileBlock);
}

void UndoSaveProperties(TUndoStore& store) {
  SaveFileSection(store, InWorkFolder(kPropertiesFile), kPropertiesId, kUndoProperties,
                  kPropertiesBlock);
}

void UndoSaveTextLines(TUndoStore& store) {
  const std::string name = InWorkFolder(kTextLineFile);
  if (!FileExists(name)) {
    UndoWriteMarker(store, 0, kTextLinesId, kUndoTextLines);
    return;
  }
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return;
  // The marker below carries this file size and not the number of bytes stored, since the
  // extensions are dropped. The restore therefore finds the end of the section by the line count
  // and must not skip by the length.
  const int32_t size = FileSize(f);
  TSignHeaderBytes header{};
  uint16_t got = 0;
  BlockRead(f, header.data(), uint16_t(kTextHeaderBytes), got);
  if (got < kTextHeaderBytes) {
    // No whole header: a marker too short to hold one, so the restore
    // takes the defaults.
    UndoWriteMarker(store, std::min<int32_t>(size, got), kTextLinesId, kUndoTextLines);
    Close(f);
    return;
  }
  UndoWriteMarker(store, size, kTextLinesId, kUndoTextLines);
  // Saving also refreshes the SignHeader in memory from the file, so a caller must not rely on
  // unsaved changes in it.
  std::memcpy(&SignHeader, header.data(), sizeof SignHeader);
  // Only the lines whose record is in the file are kept; the stored header
  // says how many, so that the restore never reads past the section.
  const int32_t available =
      size >= kTextHeaderBytes + kTextLineBytes
          ? (size - kTextHeaderBytes - kTextLineBytes) / kTextRecordBytes + 1
          : 0;
  // The last line counts even without its extension. A file of 539 bytes, 379 + 160, holds one
  // line; 757 bytes still hold one, and 758 hold two.
  const int32_t lines = std::min(TextLineCount(header), available);
  TSignHeaderBytes stored = header;
  stored[kSignLineCountOffset] = uint8_t(lines);
  stored[kSignLineCountOffset + 1] = uint8_t(lines >> 8);
  UndoStoreWrite(store, stored.data(), kTextHeaderBytes);
  uint8_t record[kTextRecordBytes];
  for (int32_t i = 0; i < lines; ++i) {
    BlockRead(f, record, uint16_t(kTextRecordBytes), got);
    // A line cut off in its kept part is filled with zeros, so bytes of the previous line left in
    // the buffer are not stored.
    if (got < kTextLineBytes) std::memset(record + got, 0, size_t(kTextLineBytes - got));
    if (UndoStoreWrite(store, record, kTextLineBytes) < kTextLineBytes) break;
  }
  Close(f);
}

void UndoSaveWorkArea(TUndoStore& store) {
  // The length of 2 counts the two corners, not bytes; 18 bytes follow, 9 for each corner. The
  // restore reads that fixed amount and ignores the length.
  UndoWriteMarker(store, 2, kWorkAreaId, kUndoWorkArea);
  uint8_t bytes[kWorkAreaBytes];
  EncodeProfilePointRec(WorkArea.Min, bytes);
  EncodeProfilePointRec(WorkArea.Max, bytes + 9);
  UndoStoreWrite(store, bytes, kWorkAreaBytes);
}

// Writes n bytes from the store's Position into a new file; with n = 0 the file is left empty. The
// result is false when the file does not open or takes fewer bytes than it was given. Position may
// then stand inside the section, and the caller has to set it to the end.
bool UndoRestoreFile(TUndoStore& store, const std::string& name, int32_t n) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, 1);
  if (!f.IsOpen()) return false;
  bool whole = true;
  std::vector<uint8_t> buffer(size_t(std::min(std::max(n, 0), kFileBlock)));
  while (n > 0) {
    const int32_t want = std::min(n, kFileBlock);
    const int32_t got = UndoStoreRead(store, buffer.data(), want);
    if (got <= 0) break;
    uint16_t written = 0;
    BlockWrite(f, buffer.data(), uint16_t(got), written);
    n -= got;
    if (written < got) whole = false;
    if (written < got || got < want) break;
  }
  Close(f);
  return whole;
}

bool UndoRestoreTextLines(TUndoStore& store, int32_t length, const std::string& name,
                          TDrawingHeaderRec& header) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, 1);
  TSignHeaderBytes bytes{};
  // Short sections have no header bytes behind their marker, so the length is tested first and
  // nothing is read. The result is then an empty file and the default header.
  if (length < kTextHeaderBytes ||
      UndoStoreRead(store, bytes.data(), kTextHeaderBytes) != kTextHeaderBytes) {
    header = DefaultSignHeader();
    if (!f.IsOpen()) return false;
    Close(f);
    return true;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  bool whole = f.IsOpen();
  uint16_t written = 0;
  if (whole) {
    BlockWrite(f, bytes.data(), uint16_t(kTextHeaderBytes), written);
    whole = written == kTextHeaderBytes;
  }
  const int32_t count = TextLineCount(bytes);
  uint8_t record[kTextRecordBytes];
  for (int32_t i = 0; i < count; ++i) {
    // The lines are read even when the file cannot take them, so that the
    // next marker is found.
    if (UndoStoreRead(store, record, kTextLineBytes) != kTextLineBytes) break;
    if (!whole) continue;
    // The extensions are not kept: they come back zeroed.
    std::memset(record + kTextLineBytes, 0, kTextExtensionBytes);
    BlockWrite(f, record, uint16_t(kTextRecordBytes), written);
    whole = written == kTextRecordBytes;
  }
  if (f.IsOpen()) Close(f);
  return whole;
}

// --- Snapshots ---------------------------------------------------------------------------------

void TakeSnapshot(TUndoStore& store, uint16_t flags) {
  HideCursor();
  UndoStoreClear(store);
  // Flags taken from an older header marker by UndoReadFlags can include the selection mark, which
  // belongs to that older state. UndoWriteMarker adds it afresh from the present one.
  flags = uint16_t(flags & ~kUndoSelectionMark);
  if (flags != 0) {
    UndoWriteMarker(store, 1, kHeaderId, flags);
    if (flags & kUndoCurrentLayer) {
      UndoSaveFile(store, InWorkFolder(LayerFileNameBare(CurrentLayer)), CurrentLayer,
                   kUndoCurrentLayer);
    }
    if ((flags & kUndoSelection) && SelectionActive) {
      // The id is the current layer, not something about the file: the restore uses it to return
      // to the layer that was current when the selection was saved.
      UndoSaveFile(store, SelectionFilePath(), CurrentLayer, kUndoSelection);
    }
    if (flags & kUndoAllLayers) {
      for (int16_t i = 0; i <= HighestLayer && i < kLayerTableSize; ++i) {
        UndoSaveFile(store, InWorkFolder(LayerFileNameBare(i)), i, kUndoAllLayers);
      }
    }
    if (flags & kUndoTextLines) UndoSaveTextLines(store);
    if (flags & kUndoProperties) UndoSaveProperties(store);
    if (flags & kUndoIntermediate) {
      UndoSaveFile(store, InWorkFolder(kIntermediateFile), kIntermediateId, kUndoIntermediate);
    }
    if (flags & kUndoReliefLayer) {
      UndoSaveFile(store, ReliefDrawingLayerFile, ReliefDrawingLayer, kUndoReliefLayer);
    }
    if (flags & kUndoWorkArea) UndoSaveWorkArea(store);
  }
  store.Position = 0;
}

// Returns the kind of the header marker, which may include the selection mark, or 0 for an empty
// store. Position is left behind the header.
uint16_t UndoReadFlags(TUndoStore& store) {
  store.Position = 0;
  TMarker m;
  if (!ReadMarker(store, m)) return 0;
  return uint16_t(m.kind);
}

namespace {

// A file of the restore, written whole beside its place first.
struct TRestoredFile {
  std::string scratch;
  std::string target;
};

// The ending is appended and not exchanged, so targets that differ only in their extension still
// get separate scratch files, in the same folder as the target.
std::string RestoreScratchName(const std::string& target) { return target + ".UND"; }

}  // namespace

// Replays a store in two phases and returns false when a file could not be written whole. An empty
// store restores nothing and counts as success. The store's data is left in place either way, so
// the caller decides when to clear it.
bool RestoreFromUndoStore(TUndoStore& store) {
  store.Position = 0;
  TMarker m;
  if (!ReadMarker(store, m)) return true;  // the header, passed over
  // First every file is written beside its place and the other state is
  // gathered; only when all of it is whole are the files renamed over the
  // drawing's and the state taken over. A restore that cannot write leaves
  // the drawing as it was.
  std::vector<TRestoredFile> files;
  bool whole = true;
  uint8_t selectionActive = SelectionActive;
  int16_t selectionLayer = -1;
  bool textLines = false;
  TDrawingHeaderRec header = SignHeader;
  bool workArea = false;
  TBoxRec area = WorkArea;
  bool reliefLayer = false;
  auto restoreFile = [&](const std::string& target, int32_t length) {
    const std::string scratch = RestoreScratchName(target);
    if (!UndoRestoreFile(store, scratch, length)) whole = false;
    // A file named twice is written twice; the later section holds.
    for (const TRestoredFile& f : files)
      if (f.target == target) return;
    files.push_back({scratch, target});
  };
  while (whole && ReadMarker(store, m)) {
    selectionActive = (m.kind & kUndoSelectionMark) ? 1 : 0;
    const int32_t kind = m.kind & ~int32_t(kUndoSelectionMark);
    const int32_t start = store.Position;
    const int32_t length = std::max(m.length, 0);
    bool fileSection = true;
    switch (kind) {
      case kUndoCurrentLayer:
      case kUndoAllLayers:
        restoreFile(InWorkFolder(LayerFileNameBare(m.id)), length);
        break;
      case kUndoSelection:
        restoreFile(SelectionFilePath(), length);
        selectionActive = 1;
        // The id comes from stored bytes and later becomes CurrentLayer, so it is held within the
        // layer table.
        selectionLayer = int16_t(std::clamp<int32_t>(m.id, 0, kLayerTableSize - 1));
        break;
      case kUndoTextLines: {
        const std::string target = InWorkFolder(kTextLineFile);
        if (!UndoRestoreTextLines(store, length, RestoreScratchName(target), header))
          whole = false;
        if (!textLines) files.push_back({RestoreScratchName(target), target});
        textLines = true;
        // The reader has already stopped at the right place. Moving on by the length, which is the
        // size of the original file, would pass over the markers that follow.
        fileSection = false;
        break;
      }
      case kUndoProperties:
        restoreFile(InWorkFolder(kPropertiesFile), length);
        break;
      case kUndoIntermediate:
        restoreFile(InWorkFolder(kIntermediateFile), length);
        break;
      case kUndoReliefLayer:
        restoreFile(InWorkFolder(LayerFileNameBare(m.id)), length);
        reliefLayer = true;
        break;
      case kUndoWorkArea: {
        uint8_t bytes[kWorkAreaBytes];
        if (UndoStoreRead(store, bytes, kWorkAreaBytes) == kWorkAreaBytes) {
          area.Min = DecodeProfilePointRec(bytes);
          area.Max = DecodeProfilePointRec(bytes + 9);
          workArea = true;
        }
        fileSection = false;
        break;
      }
      default:
        fileSection = false;
        break;
    }
    // A file that took fewer bytes than the section held must not make the
    // rest of its bytes read as markers.
    if (fileSection && store.Status == kUndoStoreOk) {
      // The sum is formed in 64 bits so that a large length cannot overflow, and is held to the
      // end of the data. The first file section starts at 26, behind two markers; with a length of
      // 1000 the next marker is looked for at 1026.
      store.Position = int32_t(std::min<int64_t>(int64_t(start) + length, store.HighWater));
    }
  }
  if (!whole) {
    for (const TRestoredFile& f : files) DeleteFileIfExists(f.scratch);
    return false;
  }
  for (const TRestoredFile& f : files) RenameWorkFile(f.scratch, f.target);
  SelectionActive = selectionActive;
  // A selection brought back is the user's; one undone is not any more.
  if (selectionActive && selectionLayer >= 0) MarkSelectionUserRecords();
  else if (!selectionActive) RemoveSelectionMark();
  if (selectionLayer >= 0) {
    CurrentLayer = selectionLayer;
    DrawLayerButton(CurrentLayer, false);
  }
  if (textLines) SignHeader = header;
  if (workArea) {
    WorkArea.Min = area.Min;
    WorkArea.Max = area.Max;
  }
  if (reliefLayer) DeleteReliefTempFiles();
  return true;
}

// --- What the commands call -------------------------------------------------------------------

bool CheckUndoSize(uint16_t flags) {
  int64_t estimate = 0;
  auto layerBytes = [](int16_t layer) -> int64_t {
    if (layer < 0 || layer >= kLayerTableSize) return 0;
    const int32_t count = LayerRecordCounts[layer];
    return count > 0 ? int64_t(kElementRecSize) * count + kMarkerBytes : 0;
  };
  auto fileBytes = [](const std::string& name) -> int64_t {
    const int64_t size = GetFileSize(name);
    return size > 0 ? size + kMarkerBytes : 0;
  };
  if (flags & kUndoCurrentLayer) estimate += layerBytes(CurrentLayer);
  if ((flags & kUndoSelection) && SelectionActive) estimate += fileBytes(SelectionFilePath());
  if (flags & kUndoAllLayers) {
    for (int16_t i = 0; i <= HighestLayer && i < kLayerTableSize; ++i) estimate += layerBytes(i);
  }
  if (flags & kUndoTextLines) estimate += fileBytes(InWorkFolder(kTextLineFile));
  if (flags & kUndoProperties) estimate += fileBytes(InWorkFolder(kPropertiesFile));
  if (flags & kUndoIntermediate) estimate += fileBytes(InWorkFolder(kIntermediateFile));
  if (flags & kUndoReliefLayer) estimate += fileBytes(ReliefDrawingLayerFile);
  if (flags & kUndoWorkArea) estimate += kWorkAreaEstimate;
  if (estimate < kUndoStoreCapacity) return true;
  WriteStatusLine(0, GetText(kStorageWarning, -39), 12, kStatusWhite);
  WriteStatusLine(1, GetText(kUndoUnavailable, -39), 12, kStatusWhite);
  SignalAttention();
  return false;
}

// The size is checked before anything is changed, so a refusal keeps both stacks. Otherwise the
// redo levels and the oldest undo level are lost, and the cleared last level is what lets the
// shift succeed.
bool SaveUndo(uint16_t flags) {
  if (!CheckUndoSize(flags)) return false;
  ClearRedo();
  UndoStoreClear(UndoLevels[kUndoLevels - 1]);
  ShiftUndoDown();
  TakeSnapshot(UndoLevels[0], flags);
  return true;
}

void SaveUndoLayer(int16_t layer) {
  const int16_t kept = CurrentLayer;
  // The size check and the snapshot both read the layer from the global CurrentLayer, so it is
  // switched for the call and put back afterwards.
  CurrentLayer = layer;
  SaveUndo(kUndoCurrentLayer);
  CurrentLayer = kept;
}

// Undoes when which is 0 and redoes for other values; the result tells whether the drawing was
// changed. With A and B at undo levels 0 and 1, an undo restores A, moves B to level 0 and puts
// the state just replaced at redo level 0.
bool UndoRedo(int16_t which) {
  bool done = false;
  CommandCode = 2;
  TUndoStore& source = which == 0 ? UndoLevels[0] : RedoLevels[0];
  if (source.HighWater < 1) {
    ShowError(kErrorNothingToDo);
  } else {
    // The state about to be replaced, kept for the other direction. Both
    // stacks change only once the restore stands whole; a restore that
    // cannot write leaves the drawing and every level as they were, so it
    // can be tried again once there is room.
    TUndoStore current;
    // Using the flags of the source saves the same kinds of parts that are about to be replaced.
    // This must come before the restore, and it does not go through SaveUndo, which would clear
    // the redo levels.
    TakeSnapshot(current, UndoReadFlags(source));
    if (!RestoreFromUndoStore(source)) {
      ShowError(kErrorShortWrite);
    } else if (which == 0) {
      UndoStoreClear(UndoLevels[0]);
      ShiftUndoUp();
      UndoStoreClear(RedoLevels[kRedoLevels - 1]);
      ShiftRedoDown();
      MoveUndoStore(current, RedoLevels[0]);
      done = true;
    } else {
      UndoStoreClear(RedoLevels[0]);
      ShiftRedoUp();
      UndoStoreClear(UndoLevels[kUndoLevels - 1]);
      ShiftUndoDown();
      MoveUndoStore(current, UndoLevels[0]);
      done = true;
    }
  }
  // The counts are refreshed on failure too; CheckUndoSize depends on them for its next estimate.
  UpdateAllLayerCounts();
  WaitMouseRelease();
  return done;
}

// A level counts as used when it holds at least one byte, the same test by which UndoRedo decides
// that there is something to restore.
int UndoLevelsInUse() {
  return int(std::count_if(std::begin(UndoLevels), std::end(UndoLevels),
                           [](const TUndoStore& s) { return s.HighWater > 0; }));
}

int RedoLevelsInUse() {
  return int(std::count_if(std::begin(RedoLevels), std::end(RedoLevels),
                           [](const TUndoStore& s) { return s.HighWater > 0; }));
}

}  // namespace zarn
