/*
 * Moves element records between memory and files through block buffers, and holds the shared
 * checks of the pattern stages. A writer collects records and passes them on in blocks, so its
 * data is complete on disk only after Close; a reader hands out one block at a time until an empty
 * one. Failures are reported through return values and ReliefState.
 */
#include "raster/patterns/pattern_files.h"

#include "foundation/silent_files.h"
#include "foundation/texts.h"

namespace zarn {

namespace {

constexpr uint16_t kWriteErrorText = 8;
constexpr int16_t kWriteFailedState = 1011;

}  // namespace

bool RefuseTinyStep(float value) {
  // Written with >= so that a value that is not a number fails the comparison and is refused too.
  if (value >= kLeastPatternStep) return false;
  ShowError(kTextStepTooSmall);
  return true;
}

bool CheckPatternWrite(bool whole) {
  if (whole) return true;
  ShowError(kWriteErrorText);
  // An earlier abort or error code is kept; the write failure fills in only when no state is set.
  if (ReliefState == 0) ReliefState = kWriteFailedState;
  return false;
}

std::vector<TElementRec> ReadPatternRecords(const std::string& name) {
  std::vector<TElementRec> all;
  TRecordReader reader;
  if (!reader.Open(name)) return all;
  for (;;) {
    const std::vector<TElementRec>& block = reader.Next(65536);
    if (block.empty()) break;
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

void WritePatternRecords(const std::string& name, const std::vector<TElementRec>& records,
                         bool append) {
  TRecordWriter w;
  if (!w.Open(name, append)) return;
  for (const TElementRec& r : records) w.Put(r);
  w.Close();
}

bool TRecordWriter::Open(const std::string& name, bool append) {
  // Finishes a file still open from before. Records put while no file was open are dropped here.
  Close();
  file_.name = name;
  if (append && FileExistsQuiet(name)) {
    ResetFileQuiet(file_, kElementRecSize, 2);
    if (!file_.IsOpen()) return false;
    // Records go behind the end.
    unchecked::Seek(file_, unchecked::FileSize(file_));
    if (LastIOResult != 0) {
      LastIOResult = 0;
      ReliefState = kErrPosition;
    }
  } else {
    RewriteFileQuiet(file_, kElementRecSize);
  }
  buffer_.reserve(kWriterBlock);
  written_ = 0;
  return file_.IsOpen();
}

void TRecordWriter::Put(const TElementRec& r) {
  buffer_.push_back(r);
  ++written_;
  // Flush empties the buffer even when no file is open, so a failed Open does not let it grow,
  // though Written goes on counting.
  if (buffer_.size() >= kWriterBlock) Flush();
}

void TRecordWriter::Flush() {
  if (!buffer_.empty() && file_.IsOpen()) {
    uint32_t n = 0;
    BlockWriteQuiet(file_, buffer_.data(), uint32_t(buffer_.size()), n);
  }
  buffer_.clear();
}

void TRecordWriter::Close() {
  if (!file_.IsOpen()) {
    buffer_.clear();
    return;
  }
  Flush();
  CloseFileQuiet(file_);
}

bool TRecordReader::Open(const std::string& name) {
  Close();
  if (!FileExistsQuiet(name)) return false;
  file_.name = name;
  ResetFileQuiet(file_, kElementRecSize, 0);
  return file_.IsOpen();
}

// The returned reference is to the reader's own buffer, which the next call overwrites. An
// unopened file gives an empty block.
const std::vector<TElementRec>& TRecordReader::Next(size_t n) {
  block_.resize(n);
  uint32_t got = 0;
  if (file_.IsOpen()) BlockReadQuiet(file_, block_.data(), uint32_t(n), got);
  block_.resize(got);
  return block_;
}

void TRecordReader::Close() {
  if (file_.IsOpen()) CloseFileQuiet(file_);
}

}  // namespace zarn
