#include "relief/model/files/whole_relief.h"

#include "foundation/element_file_utils.h"
#include "platform/files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

namespace {

// A header of at least one row and column, then exactly its cells (2 bytes
// each, 4 in a float relief): a relief written short is not complete.
bool HoldsEveryCell(const std::string& name) {
  const int64_t size = GetFileSize(name);
  TReliefHeader h{};
  if (size < int64_t(sizeof h) || !ReadFileHead(name, &h, sizeof h)) return false;
  const int64_t cellBytes = h.Flag == kFloatReliefFlag ? 4 : 2;
  return h.Rows >= 1 && h.Columns >= 1 &&
         size == int64_t(sizeof h) + cellBytes * int64_t(h.Rows) * int64_t(h.Columns);
}

}  // namespace

bool WriteWholeRelief(const std::string& name,
                      const std::function<bool(const std::string& temporary)>& write) {
  const bool current = name == CurrentReliefName();
  bool backedUp = false;
  const bool placed = platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
    if (!write(temporary) || !HoldsEveryCell(temporary)) return false;
    if (current) {
      SaveReliefBackup();
      backedUp = true;
    }
    return true;
  });
  // The new file could not take the name after the relief had become the
  // backup: the relief goes back by rename.
  if (!placed && backedUp && !FileExists(name)) RenameWorkFile(ReliefBackupName(), name);
  return placed;
}

}  // namespace zarn
