/*
 * Moves whole element files between disk and memory, counting in records of kElementRecSize bytes.
 * Loading and counting use the quiet file calls, while the writers differ in what a failure leaves
 * behind: SaveRecordList truncates first, ReplaceRecordList swaps in a finished file, and
 * AppendRecordList goes back to the old length.
 */
#include "geometry/record_lists.h"

#include <algorithm>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "platform/files.h"

namespace zarn {

std::vector<TElementRec> LoadRecordList(const std::string& name) {
  std::vector<TElementRec> records;
  const int32_t bytes = GetFileSizeQuiet(name);
  if (bytes < int32_t(kElementRecSize)) return records;
  TFileVar f;
  f.name = name;
  ResetFileQuiet(f, kElementRecSize, 0);
  if (!f.IsOpen()) return records;
  // The division drops an incomplete record at the end of the file.
  records.resize(size_t(bytes) / kElementRecSize);
  uint32_t got = 0;
  BlockReadQuiet(f, records.data(), uint32_t(records.size()), got);
  CloseFileQuiet(f);
  // A short read leaves nothing, as a file that cannot be read.
  if (got < records.size()) records.clear();
  return records;
}

int32_t RecordCountQuiet(const std::string& name) {
  return GetFileSizeQuiet(name) / int32_t(kElementRecSize);
}

void SaveRecordList(const std::string& name, const std::vector<TElementRec>& records) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, kElementRecSize);
  if (!f.IsOpen()) return;
  uint32_t written = 0;
  if (!records.empty()) BlockWrL(f, records.data(), uint32_t(records.size()), written);
  Close(f);
}

bool ReplaceRecordList(const std::string& name, const std::vector<TElementRec>& records) {
  const std::string path = platform::ResolvePathForCreate(platform::ToHostPath(name));
  // The file content is the plain memory image of the records, so TElementRec's layout is the file
  // format.
  const std::string bytes(reinterpret_cast<const char*>(records.data()),
                          records.size() * sizeof(TElementRec));
  if (WriteFileAtomically(path, bytes)) return true;
  PendingErrorCode = kErrBlock;
  AppendLogLine(0, "BlockWrite " + name);
  return false;
}

bool AppendRecordList(const std::string& name, const std::vector<TElementRec>& records) {
  // Comes before the empty check, so appending nothing still creates the file.
  EnsureFileExists(name);
  if (records.empty()) return true;
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 2);
  if (!f.IsOpen()) return false;
  // The old length in records is both the place to write and the point to return to when the write
  // falls short.
  const int32_t before = FileSize(f);
  Seek(f, before);
  uint32_t written = 0;
  BlockWrL(f, records.data(), uint32_t(records.size()), written);
  const bool whole = written == records.size();
  if (!whole) {
    // No half contour behind the old end: the file is as it was.
    Seek(f, before);
    Truncate(f);
  }
  Close(f);
  return whole;
}

}  // namespace zarn
