// A 16-bit relief file walked row by row for the whole-relief edits: the
// header, then the rows in stored order. Unchecked: a failure shows nothing
// and the caller decides how to report it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

class TReliefRowFile {
 public:
  ~TReliefRowFile() { Close(); }
  // Opens an existing file (read only, or for reading and writing) or
  // creates a new one, in 1-byte records.
  bool Open(const std::string& name, bool writable = false);
  bool Create(const std::string& name);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  // The header at the start of the file; false when short.
  bool ReadHeader(TReliefHeader& h);
  bool WriteHeader(const TReliefHeader& h);
  // Row `row` (stored order) of `columns` cells, or `count` rows from it.
  bool ReadRow(int64_t row, int32_t columns, int16_t* cells) {
    return ReadRows(row, 1, columns, cells);
  }
  bool WriteRow(int64_t row, int32_t columns, const int16_t* cells) {
    return WriteRows(row, 1, columns, cells);
  }
  bool ReadRows(int64_t row, int32_t count, int32_t columns, int16_t* cells);
  bool WriteRows(int64_t row, int32_t count, int32_t columns, const int16_t* cells);

 private:
  TFileVar file_;
};

}  // namespace zarn
