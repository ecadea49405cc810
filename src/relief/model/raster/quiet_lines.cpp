/*
 * Delivers a text file line by line from a block buffer: Next takes the characters between at_ and
 * end_ and calls Fill when they run out, until an empty read sets done_.
 */
#include "relief/model/raster/quiet_lines.h"

#include "foundation/silent_files.h"

namespace zarn {

namespace {
constexpr size_t kBlockBytes = 65536;
constexpr size_t kLineMax = 255;
}  // namespace

bool QuietLineReader::Open(const std::string& name) {
  Close();
  Assign(file_, name);
  ResetFileQuiet(file_, 1, 0);
  done_ = !file_.IsOpen();
  at_ = end_ = 0;
  return file_.IsOpen();
}

bool QuietLineReader::Fill() {
  if (done_) return false;
  buffer_.resize(kBlockBytes);
  uint32_t got = 0;
  BlockReadQuiet(file_, buffer_.data(), uint32_t(kBlockBytes), got);
  at_ = 0;
  end_ = got;
  if (got == 0) done_ = true;
  return got > 0;
}

bool QuietLineReader::Next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    // Text after the last LF still comes out as a line; a file ending in LF gives no extra empty
    // one.
    if (at_ == end_ && !Fill()) return any;
    any = true;
    const char c = buffer_[at_++];
    if (c == '\n') return true;
    if (c != '\r' && line.size() < kLineMax) line += c;
  }
}

void QuietLineReader::Close() {
  if (file_.IsOpen()) CloseFileQuiet(file_);
  done_ = true;
  at_ = end_ = 0;
}

}  // namespace zarn
