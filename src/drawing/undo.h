// Undo snapshots. Because the drawing is a set of files, an undo step keeps
// byte copies of the files a command is about to change. Seventeen levels
// are kept, the newest first. Restoring a snapshot (undo and redo) comes
// with the undo command; this unit takes the snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// Files of a snapshot; combinations add.
enum UndoFlags : uint16_t {
  kUndoCurrentLayer = 1,
  kUndoSelection = 2,
  kUndoAllLayers = 4,
  kUndoTextLines = 8,
};
constexpr int kUndoLevels = 17;

struct TUndoFile {
  std::string name;
  bool present = false;
  std::vector<uint8_t> bytes;
};
struct TUndoSnapshot {
  uint16_t flags = 0;
  std::vector<TUndoFile> files;
};

// Takes a snapshot of the files the flags name as the newest undo level
// (the oldest level beyond seventeen is dropped). True when it was taken.
bool SaveUndo(uint16_t flags);
// The snapshots kept, newest first.
const std::vector<TUndoSnapshot>& UndoSnapshots();
void FreeUndoStores();

}  // namespace zarn
