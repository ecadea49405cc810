// Pieces the plain-text vector formats share: the short number form, the
// buffered line output to a user's file (through a temporary file renamed
// when complete) and the line splitter of the text readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// 3 decimals right-aligned in 9 characters; up to three trailing zero
// decimals are dropped (the point with the third), leading blanks removed:
// 12.0 -> "12", 12.5 -> "12.5", -3.125 -> "-3.125". A value that needs more
// than 9 characters keeps its decimals. Values that are not finite are 0.
std::string FormatShortNumber(double value);

// Lines (each followed by CR LF) through a buffer of a fixed size, written
// whenever the next line would not fit. A short write is kept as a failure
// and nothing is written after it.
class TextLineOut {
 public:
  TextLineOut(std::FILE* f, size_t bufferSize) : f_(f), size_(bufferSize) {}
  void Line(const std::string& s);
  void Flush();
  bool Failed() const { return failed_; }

 private:
  std::FILE* f_;
  size_t size_;
  std::string buffer_;
  bool failed_ = false;
};

// Writes a text file through a temporary file beside the target; `write`
// fills it and answers whether the walk went through. The target is
// replaced only when everything was written; otherwise it stays as it was.
bool WriteTextFileSafely(const std::string& target, size_t bufferSize,
                         const std::function<bool(TextLineOut&)>& write);

// Splits the bytes of a stream into lines: a line ends at CR or LF, and a
// CR or LF right behind that end belongs to it; a line reaching maxLength
// characters is cut there and its rest is the next line. Characters behind
// the last line end are not returned.
class CrLfLineReader {
 public:
  CrLfLineReader(std::istream& in, size_t maxLength) : in_(in), max_(maxLength) {}
  bool Next(std::string& line);
  // Bytes consumed so far.
  int64_t Position() const { return position_; }

 private:
  int Get();
  void Unget(int c);
  std::istream& in_;
  size_t max_;
  int pending_ = -2;
  int64_t position_ = 0;
};

// The records of an element file read block by block (5000 records), for
// the exporters' walks. `take` answers false to stop after the block.
void WalkElementBlocks(std::istream& in, const std::function<bool(const TElementRec*, size_t)>& take);

// Appends the records to an element file through a temporary file; false
// (the file as it was) when that fails.
bool AppendRecordsSafely(const std::string& target, const std::vector<TElementRec>& records);

}  // namespace zarn
