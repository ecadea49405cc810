// Whole-block file access of the relief file formats: checked files of
// 1-byte records, reads and writes that tell whether every byte moved.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/platform_helpers.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

inline bool ReadExactly(TFileVar& f, void* buffer, uint32_t bytes) {
  uint32_t got = 0;
  BlockRdL(f, buffer, bytes, got);
  return got == bytes;
}

inline bool WriteExactly(TFileVar& f, const void* buffer, uint32_t bytes) {
  uint32_t put = 0;
  BlockWrL(f, buffer, bytes, put);
  return put == bytes;
}

// fileMode: 0 read only, 2 read and write.
inline bool OpenByteFile(TFileVar& f, const std::string& name, uint8_t fileMode) {
  Assign(f, name);
  Reset(f, 1, fileMode);
  return f.IsOpen();
}

inline bool CreateByteFile(TFileVar& f, const std::string& name) {
  Assign(f, name);
  Rewrite(f, 1);
  return f.IsOpen();
}

// The file's name without folder and extension.
inline std::string BareName(const std::string& path) {
  std::string name;
  GetPathPart(path, 'N', name);
  return name;
}

// Opens a relief file, reads its header and creates the target; false
// (both closed) when any of it failed.
inline bool OpenReliefAndTarget(const std::string& sourceName, TFileVar& in, TReliefHeader& h,
                                const std::string& targetName, TFileVar& out) {
  if (!OpenByteFile(in, sourceName, 0)) return false;
  if (!ReadExactly(in, &h, sizeof h) || !CreateByteFile(out, targetName)) {
    Close(in);
    return false;
  }
  return true;
}

}  // namespace zarn
