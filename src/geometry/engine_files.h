// Whole work files of the offset engine in memory: the stages read and write
// their files in one piece through the quiet file layer, so a failure only
// sets ReliefState and a short file gives the records it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/silent_files.h"

namespace zarn {

// All whole records of the file; empty when it is missing or unreadable.
template <typename Rec>
std::vector<Rec> LoadWorkRecords(const std::string& name) {
  std::vector<Rec> records;
  const int32_t bytes = GetFileSizeQuiet(name);
  if (bytes < int32_t(sizeof(Rec))) return records;
  TFileVar f;
  f.name = name;
  ResetFileQuiet(f, sizeof(Rec), 0);
  if (!f.IsOpen()) return records;
  records.resize(size_t(bytes) / sizeof(Rec));
  uint32_t got = 0;
  BlockReadQuiet(f, records.data(), uint32_t(records.size()), got);
  records.resize(got);
  CloseFileQuiet(f);
  return records;
}

// The file holding exactly the records; false when not all were written.
// An existing file is written over in place and cut to length rather than
// emptied first: its pages that are still waiting for the disk are reused
// instead of dirtied anew, which is what a busy disk makes each writer wait
// for, and a file emptied and closed would also be sent to the disk at once.
template <typename Rec>
bool SaveWorkRecords(const std::string& name, const Rec* records, size_t count) {
  TFileVar f;
  f.name = name;
  if (FileExistsQuiet(name)) {
    const int16_t state = ReliefState;
    ResetFileQuiet(f, sizeof(Rec), 2);
    if (!f.IsOpen()) ReliefState = state;  // created anew below instead
  }
  if (!f.IsOpen()) RewriteFileQuiet(f, sizeof(Rec));
  if (!f.IsOpen()) return false;
  uint32_t written = 0;
  if (count > 0) BlockWriteQuiet(f, records, uint32_t(count), written);
  LastIOResult = 0;
  unchecked::Truncate(f);
  const bool cut = LastIOResult == 0;
  LastIOResult = 0;
  CloseFileQuiet(f);
  return written == count && cut;
}

template <typename Rec>
bool SaveWorkRecords(const std::string& name, const std::vector<Rec>& records) {
  return SaveWorkRecords(name, records.data(), records.size());
}

// The pending code of a work file the engine could not write whole (a full
// disk): reported as the write error, so that no stage goes on with a file
// that lost its end.
constexpr int32_t kWorkFileWriteFailed = 50;

// SaveWorkRecords for a stage's output: a short write sets the pending code.
template <typename Rec>
bool SaveStageRecords(const std::string& name, const std::vector<Rec>& records) {
  if (SaveWorkRecords(name, records)) return true;
  PendingErrorCode = kWorkFileWriteFailed;
  return false;
}

}  // namespace zarn
