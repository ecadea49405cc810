/*
 * Helpers for text exchange formats: short numbers, buffered line output, line splitting and
 * block-wise reading or appending of element records. An exporter's callback receives a
 * TextLineOut, which gathers lines in memory and passes them to the temporary file when the next
 * one would not fit and once more at the end. A failed write stays recorded there, and that record
 * helps decide whether the target is replaced.
 */
#include "exchange/vectors/vector_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "exchange/ncimport/nc_text_input.h"
#include "platform/files.h"

namespace zarn {

std::string FormatShortNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  char text[400];
  std::snprintf(text, sizeof text, "%9.3f", value);
  std::string s(text);
  // With 9 characters the point is at index 5 and the decimals at 6 to 8. "   12.500" loses index
  // 8, then 7, and ends as "12.5"; "   12.000" is cut from index 5, so the point goes too.
  if (s.size() == 9 && s[8] == '0') {
    s.erase(8);
    if (s[7] == '0') {
      s.erase(7);
      if (s[6] == '0') s.erase(5);
    }
  }
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

void TextLineOut::Line(const std::string& s) {
  if (failed_) return;
  if (buffer_.size() + s.size() + 2 > size_) Flush();
  buffer_ += s;
  buffer_ += "\r\n";
}

void TextLineOut::Flush() {
  if (!failed_ && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), f_) != buffer_.size())
    failed_ = true;
  buffer_.clear();
}

bool WriteTextFileSafely(const std::string& target, size_t bufferSize,
                         const std::function<bool(TextLineOut&)>& write) {
  return platform::WriteThroughTemporary(target, [&](const std::string& temporary) {
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    TextLineOut out(f, bufferSize);
    const bool walked = write(out);
    // The rest of the buffer must go out before fclose, whose result also covers bytes the C
    // library still held.
    out.Flush();
    const bool closed = std::fclose(f) == 0;
    return walked && closed && !out.Failed();
  });
}

int CrLfLineReader::Get() {
  // -2 marks an empty slot, because -1 already means end of stream.
  if (pending_ != -2) {
    const int c = pending_;
    pending_ = -2;
    return c;
  }
  const int c = in_.get();
  if (c != std::char_traits<char>::eof()) ++position_;
  return c == std::char_traits<char>::eof() ? -1 : c;
}

void CrLfLineReader::Unget(int c) { pending_ = c; }

bool CrLfLineReader::Next(std::string& line) {
  line.clear();
  for (;;) {
    const int c = Get();
    if (c < 0) return false;  // no line end: the rest is not a line
    if (c == '\r' || c == '\n') {
      const int d = Get();
      if (d >= 0 && d != '\r' && d != '\n') Unget(d);
      return true;
    }
    line += char(c);
    if (line.size() >= max_) return true;
  }
}

void WalkElementBlocks(std::istream& in,
                       const std::function<bool(const TElementRec*, size_t)>& take) {
  constexpr size_t kBlock = 5000;
  std::vector<TElementRec> block(kBlock);
  for (;;) {
    in.read(reinterpret_cast<char*>(block.data()), std::streamsize(kBlock * sizeof(TElementRec)));
    const size_t n = size_t(in.gcount()) / sizeof(TElementRec);
    if (n == 0) return;
    // A short block is the last one; bytes that do not fill a record are dropped by the division
    // above.
    if (!take(block.data(), n) || n < kBlock) return;
  }
}

bool AppendRecordsSafely(const std::string& target, const std::vector<TElementRec>& records) {
  if (records.empty()) return true;
  return WriteRecordsToUserFile(target, records, true);
}

}  // namespace zarn
