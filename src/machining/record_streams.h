// Buffered reading and appending of whole element files, one block at a
// time, for the routines that stream a path through a rewrite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"

namespace zarn {

inline bool SameRecord(const TElementRec& a, const TElementRec& b) {
  return a.Op == b.Op && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// Reads a whole element file in blocks of `block` records.
class TRecordSource {
 public:
  TRecordSource(const std::string& name, uint16_t block) : buffer_(block) {
    Assign(file_, name);
    Reset(file_, kElementRecSize, 0);
  }
  ~TRecordSource() {
    if (file_.IsOpen()) Close(file_);
  }
  bool IsOpen() const { return file_.IsOpen(); }
  // The next block; empty at the end.
  const std::vector<TElementRec>& Next() {
    uint16_t got = 0;
    buffer_.resize(buffer_.capacity());
    if (file_.IsOpen()) BlockRead(file_, buffer_.data(), uint16_t(buffer_.size()), got);
    buffer_.resize(got);
    return buffer_;
  }

 private:
  TFileVar file_;
  std::vector<TElementRec> buffer_;
};

// Appends records to an element file through a buffer; the ramp writer
// leaves out a record equal to the one written last.
class TRecordSink {
 public:
  TRecordSink(const std::string& name, bool append, uint16_t block, bool skipRepeats)
      : block_(block), skipRepeats_(skipRepeats) {
    Assign(file_, name);
    if (append && FileExists(name)) {
      Reset(file_, kElementRecSize, 2);
      if (file_.IsOpen()) Seek(file_, FileSize(file_));
    } else {
      Rewrite(file_, kElementRecSize);
    }
    buffer_.reserve(block);
  }
  ~TRecordSink() { Finish(); }
  void Put(const TElementRec& r) {
    if (skipRepeats_ && hasLast_ && SameRecord(r, last_)) return;
    last_ = r;
    hasLast_ = true;
    buffer_.push_back(r);
    if (buffer_.size() >= block_) Flush();
  }
  bool HasLast() const { return hasLast_; }
  const TElementRec& Last() const { return last_; }
  void Flush() {
    if (!buffer_.empty() && file_.IsOpen()) {
      uint16_t written = 0;
      BlockWrite(file_, buffer_.data(), uint16_t(buffer_.size()), written);
    }
    buffer_.clear();
  }
  void Finish() {
    Flush();
    if (file_.IsOpen()) Close(file_);
  }

 private:
  TFileVar file_;
  std::vector<TElementRec> buffer_;
  uint16_t block_;
  bool skipRepeats_;
  bool hasLast_ = false;
  TElementRec last_{};
};

}  // namespace zarn
