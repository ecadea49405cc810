/*
 * Carries plot text to a file or to the serial link, and supplies the element records to be
 * plotted. The file methods share one buffer and one temporary file; WriteFailed stays set from a
 * short write until the next OpenFile, so that Close can choose between renaming and deleting.
 */
#include "machine/plot/plot_channel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "machine/serial_link.h"
#include "ui/progress_bar.h"

namespace zarn {

// A caller that returns early still gets its file finished through Close.
TPlotChannel::~TPlotChannel() {
  if (file_.IsOpen()) Close();
}

bool TPlotChannel::OpenFile(const std::string& name) {
  serial_ = false;
  name_ = name;
  buffer_.clear();
  buffer_.reserve(kPlotBufferSize);
  WriteFailed = false;
  Assign(file_, name + ".part");
  Rewrite(file_, 1);
  return file_.IsOpen();
}

void TPlotChannel::Text(const std::string& text) {
  if (serial_) {
    for (char c : text) {
      if (LinkState != kLinkReady) return;
      SendByteWaitReady(uint8_t(c));
    }
    return;
  }
  if (!file_.IsOpen()) return;
  // Flushing before the append keeps the buffer below its reserved size unless one text is that
  // long itself: 4990 characters held and 10 new ones flush first.
  if (buffer_.size() + text.size() >= kPlotBufferSize) Flush();
  buffer_ += text;
}

void TPlotChannel::Flush() {
  if (serial_ || !file_.IsOpen() || buffer_.empty()) {
    buffer_.clear();
    return;
  }
  uint32_t written = 0;
  BlockWrL(file_, buffer_.data(), uint32_t(buffer_.size()), written);
  if (written != buffer_.size()) WriteFailed = true;
  buffer_.clear();
}

bool TPlotChannel::Close() {
  if (serial_) return true;
  if (!file_.IsOpen()) return false;
  Flush();
  const std::string temporary = file_.name;
  // The earlier pending code is set aside so that the close and the rename are judged alone; it
  // comes back on success.
  const int32_t before = PendingErrorCode;
  PendingErrorCode = 0;
  zarn::Close(file_);
  // A file that could not be written whole never replaces the one of its name.
  if (PendingErrorCode == 0 && !WriteFailed) ReNameFile(temporary, name_);
  else std::remove(temporary.c_str());
  const bool done = PendingErrorCode == 0 && !WriteFailed;
  if (PendingErrorCode == 0) PendingErrorCode = done ? before : 102;
  return done;
}

bool WalkElementFile(const std::string& name, int64_t minRecords,
                     const std::function<bool(const TElementRec&)>& record,
                     const std::function<bool()>& afterBlock) {
  // Paired with AllocRecordBuffer(1, 0) on each way out; a new return needs it too.
  AllocRecordBuffer(1, 1);
  int16_t handle = 0;
  OpenElementFile(name, 1, handle, 0);
  if (handle == 0) {
    AllocRecordBuffer(1, 0);
    return false;
  }
  const int64_t total = ElementFileSize64(handle);
  if (total <= minRecords) {
    CloseFile(handle);
    AllocRecordBuffer(1, 0);
    return false;
  }
  OpenProgressBar(int32_t(std::min<int64_t>(total, INT32_MAX)));
  int64_t done = 0;
  bool stop = false;
  uint16_t n = 0;
  // A short block marks the end: 12000 records come as 5000, 5000 and 2000, while 10000 need a
  // third read that yields 0.
  do {
    ReadElementRecords(handle, kElementBlock, n);
    done += n;
    AdvanceProgressBar(int32_t(std::min<int64_t>(done, INT32_MAX)));
    for (uint16_t i = 0; i < n && !stop; ++i) stop = record(ElementBuffer[i]);
    if (!stop && afterBlock) stop = afterBlock();
  } while (!stop && n == kElementBlock);
  ClearProgressBar();
  CloseFile(handle);
  AllocRecordBuffer(1, 0);
  return true;
}

std::string RoundedIntText(double value) {
  // NaN and infinity have no integer value and become 0.
  if (!std::isfinite(value)) value = 0;
  value = std::nearbyint(value);
  if (value > 2147483647.0) value = 2147483647.0;
  if (value < -2147483648.0) value = -2147483648.0;
  return std::to_string(int64_t(value));
}

}  // namespace zarn
