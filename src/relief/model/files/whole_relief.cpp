#include "relief/model/files/whole_relief.h"

#include "foundation/element_file_utils.h"
#include "platform/files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

bool WriteWholeRelief(const std::string& name,
                      const std::function<bool(const std::string& temporary)>& write) {
  const bool current = name == CurrentReliefName();
  bool backedUp = false;
  const bool placed = platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
    if (!write(temporary) || !ReliefFileComplete(temporary)) return false;
    if (current) {
      // Only a relief that was there became the backup; without one the
      // backup is no relief to put back.
      backedUp = FileExists(name);
      SaveReliefBackup();
    }
    return true;
  });
  // The new file could not take the name after the relief had become the
  // backup: the relief goes back by rename.
  if (!placed && backedUp && !FileExists(name)) RenameWorkFile(ReliefBackupName(), name);
  return placed;
}

}  // namespace zarn
