/*
 * Converts a relief of plain 16-bit cells into a packed stream and back. Packing writes a tagged
 * header, then for each row a repeat mark, run codes or the raw cells. Unpacking parses the header
 * from the first window of the file, hands the rest of that window to a buffered reader and
 * rebuilds the rows from its codes. Both directions keep the previous row beside the current one,
 * as a repeated row carries no cells of its own. A target once opened stays on disk after a
 * failure or a stop, so only the returned result tells whether it is complete.
 */
#include "relief/model/files/packed_relief.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

// Codes 0, 10 and 11 start a row. A run code carries its own length: 64 to 127 announce 1 to 64
// difference bytes, and 128 to 191 mean 1 to 64 repeats of the last value with nothing after them.
// A longest run above 64 would push the two ranges into each other.
constexpr uint8_t kCodeNewRow = 0;
constexpr uint8_t kCodeRawRow = 10;
constexpr uint8_t kCodeRepeatRow = 11;
constexpr uint8_t kCodeSingle = 63;
constexpr uint8_t kCodeDifferences = 64;
constexpr uint8_t kCodeRepeats = 128;
constexpr uint8_t kEndOfHeader = 60;
constexpr int32_t kLongestRun = 64;
// The longest header WritePackedHeader makes takes 124 bytes: six 3-byte fields, six 5-byte ones,
// texts of 10 and 65 bytes, and the end mark.
constexpr size_t kHeaderWindow = 1000;
constexpr size_t kOutputBlock = 1 << 20;
constexpr size_t kInputWindow = 1 << 16;

// Output bytes collected and written in large blocks.
class PackedOutput {
 public:
  // The buffer is flushed between rows only, so it can pass the block size by one row. The spare
  // 200000 bytes take that without a reallocation: a raw row of 65535 columns is 131071 bytes with
  // its code.
  explicit PackedOutput(TFileVar& f) : f_(f) { bytes_.reserve(kOutputBlock + 200000); }
  void Byte(uint8_t b) { bytes_.push_back(b); }
  void Int16(int32_t v) {
    bytes_.push_back(uint8_t(v & 0xFF));
    bytes_.push_back(uint8_t((v >> 8) & 0xFF));
  }
  void Float(float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  void Append(const uint8_t* p, size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
  void Text(const uint8_t* field, size_t capacity) {
    // Byte 0 of the field is the text's length. It is held to the capacity so that a bad length
    // cannot read past the field.
    const size_t n = std::min<size_t>(field[0], capacity);
    Byte(uint8_t(n));
    Append(field + 1, n);
  }
  void FlushIfFull() {
    if (bytes_.size() >= kOutputBlock) Flush();
  }
  void Flush() {
    if (bytes_.empty()) return;
    uint32_t written = 0;
    BlockWrL(f_, bytes_.data(), uint32_t(bytes_.size()), written);
    // A short write is remembered, not reported at once: the bytes are dropped, packing goes on,
    // and Failed tells of it at the end.
    if (written != bytes_.size()) failed_ = true;
    bytes_.clear();
  }
  bool Failed() const { return failed_; }

 private:
  TFileVar& f_;
  std::vector<uint8_t> bytes_;
  bool failed_ = false;
};

// The tagged header: the fields in the table's order, optional ones only
// when they hold something.
void WritePackedHeader(PackedOutput& out, const TReliefHeader& h) {
  // Every number field is a tag byte and a fixed size, two bytes for tags 1 to 6 and four for 7 to
  // 12. ReadPackedHeader derives the size from the tag alone, so a field must not change its
  // width.
  out.Byte(1);
  out.Int16(h.Format);
  // A field left out keeps the value it has in the blank header the reader starts from.
  if (h.Flag != 0) {
    out.Byte(2);
    out.Int16(h.Flag);
  }
  out.Byte(3);
  out.Int16(h.Rows);
  out.Byte(4);
  out.Int16(h.Columns);
  if (h.MinHeight != 0) {
    out.Byte(5);
    out.Int16(h.MinHeight);
  }
  out.Byte(6);
  out.Int16(h.MaxHeight);
  out.Byte(7);
  out.Float(h.CellX);
  out.Byte(8);
  out.Float(h.CellY);
  out.Byte(9);
  out.Float(h.HeightStep);
  const float origin[3] = {h.OriginX, h.OriginY, h.ZOffset};
  for (int k = 0; k < 3; ++k)
    if (origin[k] != 0.0f) {
      out.Byte(uint8_t(10 + k));
      out.Float(origin[k]);
    }
  if (h.Tag[0] != 0) {
    out.Byte(13);
    out.Text(h.Tag, 8);
  }
  if (h.Name[0] != 0) {
    out.Byte(14);
    out.Text(h.Name, 63);
  }
  out.Byte(kEndOfHeader);
}

// One row as codes; false when the codes would be longer than the raw row.
// `codes` must hold 2 x columns + 4 bytes.
size_t PackRow(const int16_t* r, int32_t columns, uint8_t* codes) {
  const size_t limit = size_t(columns) * 2;
  size_t n = 0;
  codes[n++] = kCodeNewRow;
  codes[n++] = uint8_t(r[0] & 0xFF);
  codes[n++] = uint8_t((r[0] >> 8) & 0xFF);
  int32_t i = 1;
  // Stops as soon as the codes outgrow the raw row. The row is then only partly coded, but the
  // returned length is above the limit and makes the caller store it raw.
  while (i < columns && n <= limit) {
    int32_t p = r[i - 1];
    bool difference = false;
    int32_t len = 0, zeros = 0;
    for (int32_t j = i; j < columns && len < kLongestRun; ++j) {
      const int32_t d = int32_t(r[j]) - p;
      p = r[j];
      // A step beyond 127 either way does not fit a difference byte and ends the run. If it is the
      // first step, len stays 0 and the cell is written whole: from 0 to 300 gives 63, 44, 1.
      if (d > 127 || d < -127) break;
      if (d == 0) {
        // One zero inside a difference run is cheaper kept there. At a second one the first is
        // given back, so that both open a repeat run: cells 5, 6, 6, 6 become 0, 5, 0, then 64, 1
        // for the step, then 129 for two repeats.
        if (difference && zeros > 0) {
          len -= zeros;
          break;
        }
        ++zeros;
      } else {
        // A run that began with zeros is a repeat run and ends at the first change.
        if (!difference && len > 0) break;
        difference = true;
        zeros = 0;
      }
      ++len;
    }
    if (len == 0) {
      codes[n++] = kCodeSingle;
      codes[n++] = uint8_t(r[i] & 0xFF);
      codes[n++] = uint8_t((r[i] >> 8) & 0xFF);
      ++i;
    } else if (difference) {
      codes[n++] = uint8_t(kCodeDifferences + len - 1);
      for (int32_t k = i; k < i + len; ++k) codes[n++] = uint8_t(int32_t(r[k]) - int32_t(r[k - 1]));
      i += len;
    } else {
      codes[n++] = uint8_t(kCodeRepeats + len - 1);
      i += len;
    }
  }
  return n;
}

}  // namespace

bool PackReliefComplete(const std::string& sourceName, const std::string& targetName) {
  TFileVar in;
  Assign(in, sourceName);
  // Record size 1, so the block calls count in bytes.
  Reset(in, 1, 0);
  if (!in.IsOpen()) return false;
  TReliefHeader h{};
  uint32_t got = 0;
  BlockRdL(in, &h, sizeof h, got);
  // The source header is checked before the target is opened, so a source too short for a header
  // leaves an existing target alone.
  if (got != sizeof h) {
    Close(in);
    return false;
  }
  CheckReliefHeader(h);
  TFileVar target;
  Assign(target, targetName);
  Rewrite(target, 1);
  if (!target.IsOpen()) {
    Close(in);
    return false;
  }
  h.Format = 2;
  PackedOutput out(target);
  WritePackedHeader(out, h);

  const int32_t columns = h.Columns;
  const uint32_t rowBytes = uint32_t(columns) * 2;
  std::vector<int16_t> row(size_t(columns) + 1), previous(size_t(columns) + 1);
  // PackRow may enter its last pass with exactly rowBytes bytes used and still add a code and 64
  // differences, hence the room beyond the raw row.
  std::vector<uint8_t> codes(size_t(rowBytes) + 2 * kLongestRun + 8);
  // A relief without columns yields a header only and counts as incomplete.
  bool complete = columns > 0;
  OpenProgressBar(h.Rows);
  for (int32_t r = 0; r < h.Rows && columns > 0; ++r) {
    BlockRdL(in, row.data(), rowBytes, got);
    if (got != rowBytes) {
      complete = false;
      break;
    }
    // The first row has no predecessor and is always coded in full.
    if (r > 0 && std::memcmp(row.data(), previous.data(), rowBytes) == 0) {
      out.Byte(kCodeRepeatRow);
    } else {
      const size_t n = PackRow(row.data(), columns, codes.data());
      if (n > rowBytes) {
        out.Byte(kCodeRawRow);
        out.Append(reinterpret_cast<const uint8_t*>(row.data()), rowBytes);
      } else {
        out.Append(codes.data(), n);
      }
    }
    // Makes this row the previous one without copying; the next read overwrites the older buffer.
    std::swap(row, previous);
    out.FlushIfFull();
    AdvanceProgressBar(r + 1);
    if (CheckEscAbort()) {
      complete = false;
      break;
    }
  }
  out.Flush();
  ClearProgressBar();
  Close(target);
  Close(in);
  return complete && !out.Failed();
}

void PackRelief(const std::string& sourceName, const std::string& targetName) {
  // The result is dropped, so callers that must know about a short source, Esc or a failed write
  // need PackReliefComplete.
  PackReliefComplete(sourceName, targetName);
}

namespace {

// The packed stream through a refilled window.
class PackedInput {
 public:
  explicit PackedInput(TFileVar& f) : f_(f), bytes_(kInputWindow) {}
  // Takes over the bytes already read with the header. The file must still stand right behind
  // them, since Refill reads on from there.
  void Start(const std::vector<uint8_t>& head, size_t from) {
    bytes_.assign(head.begin() + long(from), head.end());
    pos_ = 0;
    // Refill reads as many bytes as the buffer holds, so it is brought back to full window size;
    // end_ still marks the real data.
    bytes_.resize(std::max(bytes_.size(), kInputWindow));
    end_ = head.size() - from;
  }
  bool Byte(uint8_t& b) {
    if (pos_ == end_ && !Refill()) return false;
    b = bytes_[pos_++];
    return true;
  }
  bool Int16(int32_t& v) {
    uint8_t lo = 0, hi = 0;
    if (!Byte(lo) || !Byte(hi)) return false;
    v = int16_t(lo | hi << 8);
    return true;
  }
  // Up to n bytes in one go; the count that came.
  size_t Bytes(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
      if (pos_ == end_ && !Refill()) break;
      const size_t take = std::min(n - done, end_ - pos_);
      std::memcpy(out + done, bytes_.data() + pos_, take);
      pos_ += take;
      done += take;
    }
    return done;
  }

 private:
  bool Refill() {
    if (done_) return false;
    uint32_t got = 0;
    BlockRdL(f_, bytes_.data(), uint32_t(bytes_.size()), got);
    pos_ = 0;
    end_ = got;
    if (got == 0) done_ = true;
    return got > 0;
  }
  TFileVar& f_;
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0, end_ = 0;
  bool done_ = false;
};

void SetText(uint8_t* field, size_t capacity, const uint8_t* text, size_t n) {
  n = std::min(n, capacity);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, text, n);
}

// The tagged header from the first bytes of the file (at most 1000); the
// position where the rows begin.
size_t ReadPackedHeader(const std::vector<uint8_t>& b, TReliefHeader& h) {
  size_t p = 0;
  auto i16 = [&](size_t at) { return int16_t(b[at] | b[at + 1] << 8); };
  auto f32 = [&](size_t at) {
    float f;
    std::memcpy(&f, b.data() + at, 4);
    return f;
  };
  while (p < b.size()) {
    const uint8_t tag = b[p];
    if (tag == kEndOfHeader) return p + 1;
    // A byte that is no header tag ends the header without being consumed, so the row decoder sees
    // it as its first code.
    if (tag == 0 || (tag >= 15 && tag <= 59) || tag > kEndOfHeader) return p;
    size_t need = tag <= 6 ? 2 : tag <= 12 ? 4 : 1;
    if (p + 1 + need > b.size()) return b.size();
    // Texts have a length byte after the tag. A text of 5 gives need = 6, starts at p + 2 and
    // moves p on by 7.
    if (tag >= 13) need += b[p + 1];
    if (p + 1 + need > b.size()) return b.size();
    const size_t v = p + 1;
    switch (tag) {
      case 1: h.Format = uint8_t(i16(v)); break;
      case 2: h.Flag = uint8_t(i16(v)); break;
      case 3: h.Rows = uint16_t(i16(v)); break;
      case 4: h.Columns = uint16_t(i16(v)); break;
      case 5: h.MinHeight = i16(v); break;
      case 6: h.MaxHeight = i16(v); break;
      case 7: h.CellX = f32(v); break;
      case 8: h.CellY = f32(v); break;
      case 9: h.HeightStep = f32(v); break;
      case 10: h.OriginX = f32(v); break;
      case 11: h.OriginY = f32(v); break;
      case 12: h.ZOffset = f32(v); break;
      case 13: SetText(h.Tag, 8, b.data() + v + 1, need - 1); break;
      default: SetText(h.Name, 63, b.data() + v + 1, need - 1); break;
    }
    p += 1 + need;
  }
  return p;
}

}  // namespace

namespace {

// The first bytes of a packed file (at most the header window); false when
// it cannot be opened. The file stays open for the rows.
bool OpenPacked(TFileVar& in, const std::string& packedName, std::vector<uint8_t>& head) {
  Assign(in, packedName);
  Reset(in, 1, 0);
  if (!in.IsOpen()) return false;
  head.resize(kHeaderWindow);
  uint32_t got = 0;
  BlockRdL(in, head.data(), uint32_t(head.size()), got);
  head.resize(got);
  return true;
}

}  // namespace

bool ReadPackedReliefHeader(const std::string& packedName, TReliefHeader& header) {
  // Cleared first, so on false the caller holds a blank header, not old values.
  header = TReliefHeader{};
  TFileVar in;
  std::vector<uint8_t> head;
  if (!OpenPacked(in, packedName, head)) return false;
  Close(in);
  if (head.size() <= 1) return false;
  ReadPackedHeader(head, header);
  return true;
}

TUnpacked UnpackPackedRelief(const std::string& packedName, const std::string& targetName) {
  TFileVar in;
  std::vector<uint8_t> head;
  if (!OpenPacked(in, packedName, head)) return TUnpacked::Unreadable;
  if (head.size() <= 1) {
    Close(in);
    return TUnpacked::Unreadable;
  }
  TReliefHeader h{};
  const size_t rowsStart = ReadPackedHeader(head, h);
  CheckReliefHeader(h);
  // A few kilobytes of repeated rows can declare gigabytes: a relief larger
  // than a raster may hold is refused before anything is written. The width
  // alone is no reason: the program saves reliefs of up to 65534 columns.
  if (!ReliefCellsAllowed(h.Rows, h.Columns)) {
    Close(in);
    RefuseRaster();
    return TUnpacked::TooLarge;
  }
  TFileVar out;
  Assign(out, targetName);
  Rewrite(out, 1);
  if (!out.IsOpen()) {
    Close(in);
    return TUnpacked::WriteFailed;
  }

  // Flag 255 asks for the height range to be taken from the cells. The header goes out now with
  // the flag cleared and is written again at the end, once low and high are known.
  const bool recompute = h.Flag == 255;
  int32_t low = 32767, high = -32767;
  if (recompute) h.Flag = 0;
  uint32_t written = 0;
  BlockWrL(out, &h, sizeof h, written);
  bool writeFailed = written != sizeof h;

  PackedInput src(in);
  src.Start(head, rowsStart);
  const int32_t columns = h.Columns;
  const uint32_t rowBytes = uint32_t(columns) * 2;
  // The row in progress and the row before it (zeros before the first).
  std::vector<int16_t> row(size_t(columns) + 1, 0), previous(size_t(columns) + 1, 0);
  int32_t filled = 0;
  bool inRow = false;
  int32_t running = 0;
  uint32_t rowsWritten = 0;
  // A row written with fewer cells than the header's columns.
  bool brokenRow = false;
  auto writeRow = [&](const int16_t* cells) {
    if (recompute)
      for (int32_t c = 0; c < columns; ++c) {
        low = std::min<int32_t>(low, cells[c]);
        high = std::max<int32_t>(high, cells[c]);
      }
    uint32_t n = 0;
    BlockWrL(out, cells, rowBytes, n);
    if (n != rowBytes) writeFailed = true;
    ++rowsWritten;
  };
  auto finishRow = [&] {
    if (!inRow) return;
    // beginRow zeroed the row, so the cells a broken row lacks are written as 0.
    if (filled < columns) brokenRow = true;
    writeRow(row.data());
    std::swap(row, previous);
    inRow = false;
  };
  auto beginRow = [&] {
    std::fill(row.begin(), row.end(), int16_t(0));
    filled = 0;
    inRow = true;
  };

  bool stop = columns == 0;
  bool stopped = false;
  uint8_t code = 0;
  while (!stop && !writeFailed && src.Byte(code)) {
    if (code == kCodeNewRow || code == kCodeRawRow || code == kCodeRepeatRow) {
      // A row that breaks off where the next begins is damage: the rest
      // of the stream no longer lines up with the cells.
      if (inRow && filled < columns) break;
      // Rows have no end mark: a row is written when the next one starts, and the last one after
      // the loop.
      finishRow();
      // Rows beyond the header's count are ignored and do not count as damage.
      if (rowsWritten >= h.Rows) break;
      beginRow();
      if (CheckEscAbort()) stop = stopped = true;
      if (code == kCodeNewRow) {
        int32_t v = 0;
        if (!src.Int16(v)) break;
        row[0] = int16_t(v);
        running = v;
        filled = 1;
      } else if (code == kCodeRawRow) {
        // Little-endian cells straight into the row.
        const size_t got = src.Bytes(reinterpret_cast<uint8_t*>(row.data()), rowBytes);
        filled = int32_t(got / 2);
        if (filled > 0) running = row[size_t(filled - 1)];
        if (filled < columns) {
          // An odd count leaves half a cell, which is cleared. With 5 of 8 bytes read, two cells
          // stand and byte 4 becomes 0.
          if (got % 2 != 0) reinterpret_cast<uint8_t*>(row.data())[got - 1] = 0;
          break;
        }
      } else {
        std::copy(previous.begin(), previous.end(), row.begin());
        filled = columns;
      }
    } else if (code < kCodeDifferences) {
      int32_t v = 0;
      if (!src.Int16(v)) break;
      running = v;
      if (inRow && filled < columns) row[size_t(filled++)] = int16_t(v);
    } else if (code < kCodeRepeats) {
      for (int32_t n = code - kCodeDifferences + 1; n > 0 && inRow && filled < columns; --n) {
        uint8_t d = 0;
        if (!src.Byte(d)) break;
        // The byte is signed: 255 lowers the running height by 1.
        running += int8_t(d);
        row[size_t(filled++)] = int16_t(running);
      }
    } else if (code < 192) {
      // Held to the cells left in the row, and to none outside a row, so a damaged count cannot
      // write past the buffer.
      const int32_t n = std::min<int32_t>(code - kCodeRepeats + 1, inRow ? columns - filled : 0);
      std::fill_n(row.begin() + filled, std::max(n, 0), int16_t(running));
      filled += std::max(n, 0);
    }
  }
  if (inRow && rowsWritten < h.Rows) finishRow();
  const bool cutShort = columns > 0 && (brokenRow || rowsWritten < h.Rows);
  // The rows the stream did not hold are 0, so the file has the size its
  // header promises.
  if (rowsWritten < h.Rows && !writeFailed) {
    // The rows added below are zeros, so 0 has to lie within the recomputed range.
    if (recompute) {
      low = std::min(low, 0);
      high = std::max(high, 0);
    }
    const int64_t size = int64_t(sizeof h) + int64_t(h.Rows) * rowBytes;
    Seek64(out, size);
    Truncate(out);
    // The size is read back because a full disk may refuse the extension.
    if (FileSize64(out) != size) writeFailed = true;
  }
  if (recompute && !writeFailed) {
    h.MinHeight = int16_t(low);
    h.MaxHeight = int16_t(high);
    Seek64(out, 0);
    BlockWrL(out, &h, sizeof h, written);
    if (written != sizeof h) writeFailed = true;
  }
  Close(out);
  Close(in);
  // The order matters: a failed write or a stop usually leaves rows missing too, and must not be
  // reported as a stream cut short.
  if (writeFailed) return TUnpacked::WriteFailed;
  if (stopped) return TUnpacked::Stopped;
  return cutShort ? TUnpacked::CutShort : TUnpacked::Whole;
}

}  // namespace zarn
