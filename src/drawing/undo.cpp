#include "drawing/undo.h"

#include <fstream>
#include <iterator>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "platform/files.h"

namespace zarn {

namespace {

std::vector<TUndoSnapshot> g_undo;

TUndoFile CopyOf(const std::string& name) {
  TUndoFile f;
  f.name = name;
  if (!FileExists(name)) return f;
  const std::string path = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  if (path.empty()) return f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return f;
  f.present = true;
  f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return f;
}

}  // namespace

bool SaveUndo(uint16_t flags) {
  TUndoSnapshot snap;
  snap.flags = flags;
  std::string name;
  if (flags & kUndoAllLayers) {
    for (int16_t i = 0; i <= HighestLayer && i < kLayerTableSize; ++i) {
      LayerFileName(i, name);
      snap.files.push_back(CopyOf(name));
    }
  } else if (flags & kUndoCurrentLayer) {
    CurrentLayerFileName(name);
    snap.files.push_back(CopyOf(name));
  }
  if (flags & kUndoSelection) snap.files.push_back(CopyOf(SelectionFilePath()));
  if (flags & kUndoTextLines) snap.files.push_back(CopyOf(WorkFolder + "ZS01.TMP"));
  g_undo.insert(g_undo.begin(), std::move(snap));
  if (g_undo.size() > size_t(kUndoLevels)) g_undo.resize(kUndoLevels);
  return true;
}

const std::vector<TUndoSnapshot>& UndoSnapshots() { return g_undo; }

void FreeUndoStores() { g_undo.clear(); }

}  // namespace zarn
