// Undo and redo. The drawing is a set of files, so an undo step keeps byte
// copies of the files a command is about to change, in memory, as one
// snapshot. Undo restores the newest snapshot and keeps the state it
// replaced as a redo snapshot; redo does the reverse. Seventeen undo levels
// and sixteen redo levels live for the whole session.
//
// A store is a chunked memory file of up to 8000 chunks of 32,768 bytes.
// A snapshot in a store is a run of sections, each opened by a marker, a
// TElementRec with op 128: X the section id (a layer number, or -2 text
// lines, -3 properties, -4 intermediate file and work area; -1 in the
// header marker), Y the section length in bytes, Z the section kind (the
// flag value) with bit 7 set while SelectionActive. The first marker is the
// header: X = -1, Y = 1, Z = the flags of the snapshot.
//
// The section length is kept exactly: Y holds the length as a raw 32-bit
// integer (the way toolpath headers keep their record counts), not as a
// float, which would round lengths above 16,777,216 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn {

struct TDrawingHeaderRec;

// The files of a snapshot; combinations add.
enum UndoFlags : uint16_t {
  kUndoCurrentLayer = 1,   // the file of CurrentLayer
  kUndoSelection = 2,      // "VekAR1.TMP", only while SelectionActive
  kUndoAllLayers = 4,      // every layer file 0 .. HighestLayer
  kUndoTextLines = 8,      // header and text lines of "ZS01.TMP"
  kUndoProperties = 16,    // "EIGENSCH.TMP"
  kUndoIntermediate = 32,  // "VekArZw.TMP"
  kUndoReliefLayer = 64,   // the file of ReliefDrawingLayer
  kUndoWorkArea = 256,     // the work-area box
};
// Set in a marker's kind while the selection was active.
constexpr uint16_t kUndoSelectionMark = 128;

constexpr int kUndoLevels = 17;  // 0 newest .. 16 oldest
constexpr int kRedoLevels = 16;  // 0 newest .. 15 oldest
constexpr int32_t kUndoChunkBytes = 32768;
constexpr int32_t kUndoMaxChunks = 8000;
constexpr int32_t kUndoStoreCapacity = kUndoChunkBytes * kUndoMaxChunks;  // 262,144,000

// Store status: 0 good; the negative values are those of the RamFile messages.
enum UndoStoreStatus : int16_t {
  kUndoStoreOk = 0,
  kUndoStoreLogicalError = -1,  // chunk already there, target not empty, chunk missing
  kUndoStoreChunkLimit = -2,    // chunk index beyond 7999
  kUndoStoreReadLimit = -3,     // read position beyond 262,143,999
};

// One undo or redo level.
struct TUndoStore {
  int32_t HighWater = 0;  // bytes written so far: the store's length
  int32_t Position = 0;   // read and write position in bytes
  // Chunk i holds bytes 32,768 i .. 32,768 i + 32,767; nullptr until written.
  // The table grows to the highest chunk index used.
  std::vector<std::unique_ptr<uint8_t[]>> Chunks;
  int16_t Status = kUndoStoreOk;
};

extern TUndoStore UndoLevels[kUndoLevels];
extern TUndoStore RedoLevels[kRedoLevels];

// --- Life of the stores ----------------------------------------------------------------

// All 33 stores empty (at start and when the work files are cleared).
void AllocUndoStores();
// Frees every chunk of every store (at the end, and before allocating again).
// The stores stay usable: the next snapshot fills them again.
void FreeUndoStores();

// --- What the commands call ---------------------------------------------------------------

// Takes a snapshot of the files the flags name as undo level 0. Refused by
// the size check (nothing changes, false). Otherwise the redo levels are
// cleared, level 16 is dropped, the levels move one down and the snapshot
// becomes level 0; true. Flags 0 leave an empty level 0.
bool SaveUndo(uint16_t flags);
// SaveUndo(1) for the given layer: CurrentLayer is that layer meanwhile.
void SaveUndoLayer(int16_t layer);
// which 0: undo, else redo. The command code becomes 2. An empty stack gives
// error 42 and false. Afterwards the layer counts are refreshed and the
// mouse release is awaited in every case; the caller redraws.
bool UndoRedo(int16_t which);
// The size estimate of a snapshot of the flags against the capacity of a
// store. Too large: two status-line texts, the attention signal and false.
bool CheckUndoSize(uint16_t flags);
// How many undo or redo levels hold a snapshot.
int UndoLevelsInUse();
int RedoLevelsInUse();

// --- Snapshots -------------------------------------------------------------------------------

// Clears the store, writes the header marker and the sections of the flags,
// and sets the position to 0. Flags 0 write nothing.
void TakeSnapshot(TUndoStore& store, uint16_t flags);
// The flags of the snapshot in the store (its header's kind, bit 7
// included), 0 when it holds none. The position is left after the header.
uint16_t UndoReadFlags(TUndoStore& store);
// Puts back every section of the snapshot in the store, all or nothing:
// false (and the drawing as it was) when a file could not be written whole.
[[nodiscard]] bool RestoreFromUndoStore(TUndoStore& store);

// --- Store primitives -----------------------------------------------------------------------

// Frees every chunk; length, position and status 0.
void UndoStoreClear(TUndoStore& store);
void UndoStoreAllocChunk(TUndoStore& store, int32_t i);
// Writes or reads n bytes at the position; the count moved, 0 after an
// error (whose message is shown). A read at or beyond the length gives 0
// without an error.
int32_t UndoStoreWrite(TUndoStore& store, const void* bytes, int32_t n);
int32_t UndoStoreRead(TUndoStore& store, void* bytes, int32_t n);
// Hands the source's chunks to an empty target and empties the source.
// A target that is not empty: both statuses -1 and the message.
void MoveUndoStore(TUndoStore& source, TUndoStore& target);
// Undo levels 15..0 to 16..1 and 1..16 to 0..15; the same for redo (14..0
// to 15..1 and 1..15 to 0..14).
void ShiftUndoDown();
void ShiftUndoUp();
void ShiftRedoDown();
void ShiftRedoUp();
// Empties all 16 redo levels.
void ClearRedo();

// --- Sections -------------------------------------------------------------------------------------

void UndoWriteMarker(TUndoStore& store, int32_t length, int16_t id, uint16_t kind);
// A whole file as one section (a missing file as an empty one).
void UndoSaveFile(TUndoStore& store, const std::string& name, int16_t id, uint16_t kind);
void UndoSaveTextLines(TUndoStore& store);
void UndoSaveProperties(TUndoStore& store);
void UndoSaveWorkArea(TUndoStore& store);
// Creates the file anew with the next n bytes of the store; false when they
// could not all be written.
[[nodiscard]] bool UndoRestoreFile(TUndoStore& store, const std::string& name, int32_t n);
// Writes the file anew as "ZS01.TMP" from a text-line section of the given
// marker length, and gives its header (the default one for a section too
// short to hold one); false when the file could not be written whole.
[[nodiscard]] bool UndoRestoreTextLines(TUndoStore& store, int32_t length, const std::string& name,
                                        TDrawingHeaderRec& header);

}  // namespace zarn
