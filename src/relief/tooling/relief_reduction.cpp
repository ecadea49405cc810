/*
 * Shrinks a relief file by whole factors, taking the maximum over blocks of rx by ry cells. The
 * public functions pick the cell type and the file layer, then all meet in the Reduce template,
 * which streams the source a few rows at a time into a temporary file. The header goes out twice,
 * because the height range is known only after the last row. Quiet runs report through the shared
 * ReliefState, which must be 0 on entry; checked runs report through the pending error code or a
 * message. ReduceReliefForTool derives the factors from the tool size and falls back to a plain
 * copy when neither exceeds 1.
 */
#include "relief/tooling/relief_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int16_t kStateAborted = 1;
constexpr int16_t kStateBlock = 1011;
constexpr int16_t kStateNoBuffer = 1080;
constexpr int32_t kMostColumns = 32768;  // the output row buffer
constexpr int32_t kProgressRows = 500;
constexpr int32_t kCellsPerSide = 600;
constexpr uint16_t kFailureText = 8;

// The empty cell and the test of a cell that counts for the header's min.
template <typename Cell>
struct CellKind;
template <>
struct CellKind<int16_t> {
  static constexpr int16_t kEmpty = kEmptyReliefCell;
  static constexpr int16_t kLowStart = 32767;
  // Cells that do not count are kept out of the minimum, otherwise a single empty cell would set
  // the relief's low end.
  static bool Counts(int16_t v) { return v >= kLowestSetCell; }
  static void SetRange(TReliefHeader& h, int16_t low, int16_t high) {
    h.MinHeight = low;
    h.MaxHeight = high;
  }
};
template <>
struct CellKind<float> {
  static constexpr float kEmpty = kEmptyFloatCell;
  static constexpr float kLowStart = 9999.999f;
  static bool Counts(float v) { return v > kEmptyFloatCell; }
  static void SetRange(TReliefHeader& h, float low, float high) {
    h.MinZ = low;
    h.MaxZ = high;
  }
};

// The reading and writing of one reduction: quiet (relief state) or checked
// (pending error code, a log line, error text 8 at the end).
struct TReduceFiles {
  bool checked = false;
  // Bytes per file record, equal to one cell, so reads, writes and their counts are all in cells.
  uint32_t size = 2;
  TFileVar in, out;

  void Open(const std::string& source, const std::string& target) {
    Assign(in, source);
    Assign(out, target);
    if (checked) {
      Reset(in, size, 0);
      // The output is created only once the source is open, so a missing source creates no file
      // here.
      if (in.IsOpen()) Rewrite(out, size);
    } else {
      ResetFileQuiet(in, size, 0);
      if (in.IsOpen()) RewriteFileQuiet(out, size);
    }
  }
  uint32_t Read(void* buffer, uint32_t n) {
    uint32_t count = 0;
    if (checked)
      BlockRdL(in, buffer, n, count);
    else
      BlockReadQuiet(in, buffer, n, count);
    return count;
  }
  uint32_t Write(const void* buffer, uint32_t n) {
    uint32_t count = 0;
    if (checked)
      BlockWrL(out, buffer, n, count);
    else
      BlockWriteQuiet(out, buffer, n, count);
    return count;
  }
  void Rewind() {
    if (checked)
      Seek64(out, 0);
    else
      unchecked::Seek(out, 0);
  }
  // Each file is tested first, so this also serves after an Open that failed halfway.
  void CloseBoth() {
    if (checked) {
      if (in.IsOpen()) Close(in);
      if (out.IsOpen()) Close(out);
    } else {
      if (in.IsOpen()) CloseFileQuiet(in);
      if (out.IsOpen()) CloseFileQuiet(out);
    }
  }
};

std::string WidthText(int32_t value, int32_t width) {
  std::string s;
  IntToStrWidth(value, width, s);
  return s;
}

// The reduction into a temporary file renamed over the target when it is
// complete; on any failure the target is deleted so that no header promises
// rows the file lacks. True when the target was written.
template <typename Cell>
bool Reduce(const std::string& sourceName, const std::string& targetName, int32_t rx, int32_t ry,
            bool checked) {
  using K = CellKind<Cell>;
  // Callers may pass 0 for an axis that needs no reduction; it becomes 1 here, which also keeps
  // the divisions below valid.
  rx = std::clamp(rx, 1, kMostReductionFactor);
  ry = std::clamp(ry, 1, kMostReductionFactor);
  bool failed = false, aborted = false;
  auto fail = [&](int16_t state) {
    failed = true;
    // A state already set by the file layer is kept, as it names the first cause.
    if (!checked && ReliefState == 0) ReliefState = state;
  };
  const bool written = platform::WriteThroughTemporary(targetName, [&](const std::string& temporary) {
    TReduceFiles files;
    files.checked = checked;
    files.size = sizeof(Cell);
    // The header is read and written in cell-sized records too, so its length is converted to that
    // unit.
    const uint32_t headerRecords = uint32_t(kReliefHeaderBytes) / files.size;
    files.Open(sourceName, temporary);
    if (!files.in.IsOpen() || !files.out.IsOpen()) {
      fail(1001);
      files.CloseBoth();
      return false;
    }
    TReliefHeader h{};
    if (files.Read(&h, headerRecords) < headerRecords) {
      fail(kStateBlock);
      files.CloseBoth();
      return false;
    }
    if (checked)
      CheckReliefHeader(h);
    else
      CheckReliefHeaderQuiet(h);
    const int32_t columns = h.Columns, rows = h.Rows;
    if (columns > kMostColumns || (!checked && ReliefState != 0)) {
      fail(kStateAborted);
      files.CloseBoth();
      return false;
    }
    // Rounded up so that a partial block at the edge still gets a cell: 1001 columns with rx = 4
    // give 1004 / 4 = 251, the last covering one source column.
    const int32_t outColumns = (columns + rx - 1) / rx, outRows = (rows + ry - 1) / ry;
    TReliefHeader t = h;
    t.Columns = uint16_t(outColumns);
    t.Rows = uint16_t(outRows);
    t.CellX = float(rx) * h.CellX;
    t.CellY = float(ry) * h.CellY;
    std::string name = GetText(10021, -39) + " rx=" + WidthText(rx, 2) + " ry=" + WidthText(ry, 2);
    std::memset(t.Name, 0, sizeof t.Name);
    // The name is stored as a length byte followed by at most 63 characters.
    t.Name[0] = uint8_t(std::min<size_t>(name.size(), 63));
    std::memcpy(t.Name + 1, name.data(), t.Name[0]);
    // This first header mainly holds the place; its height range is still the source's and is
    // replaced after the last row.
    if (files.Write(&t, headerRecords) < headerRecords) {
      fail(kStateBlock);
      files.CloseBoth();
      return false;
    }
    // The rows are wider than the source so that the last block can be scanned at full rx. With 10
    // columns and rx = 4 there are 3 output cells and 16 buffer cells; reads fill 0 to 9, and 10
    // and 11 keep the empty value.
    const size_t width = size_t(outColumns + 1) * size_t(rx);
    std::vector<std::vector<Cell>> buffers;
    try {
      buffers.assign(size_t(ry), std::vector<Cell>(width, K::kEmpty));
    } catch (const std::bad_alloc&) {
      fail(kStateNoBuffer);
      files.CloseBoth();
      return false;
    }
    std::vector<Cell> out(size_t(std::max(outColumns, 1)));
    Cell low = K::kLowStart, high = K::kEmpty;
    if (checked && rows > kProgressRows) OpenProgressBar(outRows);
    int32_t sourceRow = 0;
    for (int32_t k = 0; k < outRows && !failed; ++k) {
      // The last group may be short: 7 rows with ry = 3 are taken as 3, 3 and 1. Only these rows
      // are merged below, since the other buffers still hold the previous group.
      const int32_t take = std::min(ry, rows - sourceRow);
      for (int32_t b = 0; b < take; ++b) {
        if (files.Read(buffers[size_t(b)].data(), uint32_t(columns)) < uint32_t(columns)) {
          fail(kStateBlock);
          break;
        }
      }
      if (failed) break;
      sourceRow += take;
      // The rows are merged into the first buffer, which the next group's read overwrites. After
      // that one pass along this row finds each block's maximum.
      Cell* first = buffers[0].data();
      for (int32_t b = 1; b < take; ++b) {
        const Cell* other = buffers[size_t(b)].data();
        for (int32_t c = 0; c < columns; ++c) first[c] = other[c] > first[c] ? other[c] : first[c];
      }
      for (int32_t i = 0; i < outColumns; ++i) {
        Cell m = first[size_t(i) * size_t(rx)];
        for (int32_t c = 1; c < rx; ++c) {
          const Cell v = first[size_t(i) * size_t(rx) + size_t(c)];
          m = v > m ? v : m;
        }
        out[size_t(i)] = m;
        if (K::Counts(m) && m < low) low = m;
        if (m > high) high = m;
      }
      if (files.Write(out.data(), uint32_t(outColumns)) < uint32_t(outColumns)) {
        fail(kStateBlock);
        break;
      }
      if (checked && rows > kProgressRows) AdvanceProgressBar(k + 1);
      // Escape is not asked after the last output row, so a reduction with all its rows written is
      // not thrown away.
      if (k + 1 < outRows && (checked ? CheckEscAbort() : ReliefEscPressed())) {
        aborted = true;
        fail(kStateAborted);
      }
    }
    if (!failed) {
      // All rows are through, so low and high are final and the header can be written again at the
      // start of the file.
      K::SetRange(t, low, high);
      files.Rewind();
      if (files.Write(&t, headerRecords) < headerRecords) fail(kStateBlock);
    }
    files.CloseBoth();
    // This result tells the write-through whether the temporary file is complete; in a quiet run a
    // state set by the file layer also counts as failure.
    return !failed && (checked || ReliefState == 0);
  });
  if (!written) {
    // Reached when no step above failed and yet the target was not written; the caller must still
    // see a state other than 0.
    if (!failed && !checked && ReliefState == 0) ReliefState = kStateBlock;
    DeleteFileQuiet(targetName);
    if (checked) {
      // Escape is the user's own choice and gets no error message.
      if (aborted)
        PendingErrorCode = 1;
      else
        ShowError(kFailureText);
    }
  }
  return written;
}

}  // namespace

void IntToStrWidth(int32_t value, int32_t width, std::string& text) {
  text = std::to_string(value);
  // 7 in width 2 becomes " 7"; a longer number such as 120 is left whole.
  if (width > 0 && int32_t(text.size()) < width) text.insert(0, size_t(width) - text.size(), ' ');
  if (text.size() > 10) text.resize(10);
}

void ReduceReliefForTool(const std::string& sourceName, const std::string& targetName,
                         float toolSize) {
  // A copy that comes up short leaves no target, as a failed reduction.
  auto copy = [&] {
    if (CopyFileBytesQuiet(sourceName, targetName, false)) return;
    DeleteFileQuiet(targetName);
    if (ReliefState <= 0) ReliefState = kStateBlock;
  };
  // Written as a negation so that a NaN tool size also ends in the plain copy.
  if (!(toolSize > 0.0f)) {
    copy();
    return;
  }
  TReliefHeader h{};
  ReadReliefHeader(sourceName, h);
  if (ReliefState != 0) return;
  // The smallest of three limits wins: whole cells per tool size, the cell count, and the count
  // over 600 rounded. A tool of 3 on cells of 0.5 allows 6, but 2400 cells allow only 4, so the
  // factor is 4 and 600 cells remain.
  auto factor = [&](float cell, int32_t cells) {
    double f = std::trunc(double(toolSize) / double(cell));
    // Catches a negative or NaN quotient before the conversion to an integer.
    if (!(f >= 0.0)) f = 0.0;
    f = std::min({f, double(cells), std::nearbyint(double(cells) / kCellsPerSide)});
    return int32_t(f);
  };
  const int32_t rx = factor(h.CellX, h.Columns), ry = factor(h.CellY, h.Rows);
  // One axis above 1 is enough; the other may be 0 or 1 and is then left unreduced.
  if (rx > 1 || ry > 1) {
    if (h.Flag == kFloatReliefFlag)
      ReliefReduceFloat(sourceName, targetName, rx, ry);
    else
      ReliefReduce(sourceName, targetName, rx, ry);
  } else {
    copy();
  }
}

void ReduceCurrentReliefForTool(float toolSize) {
  ReduceReliefForTool(CurrentReliefName(), MillingReliefName(), toolSize);
}

void ReliefReduce(const std::string& sourceName, const std::string& targetName, int32_t rx,
                  int32_t ry) {
  if (ReliefState != 0) return;
  Reduce<int16_t>(sourceName, targetName, rx, ry, false);
}

void ReliefReduceFloat(const std::string& sourceName, const std::string& targetName, int32_t rx,
                       int32_t ry) {
  if (ReliefState != 0) return;
  Reduce<float>(sourceName, targetName, rx, ry, false);
}

void ReliefReduceChecked(int32_t rx, int32_t ry, const std::string& sourceName,
                         const std::string& targetName) {
  // Unlike the two quiet versions, this one runs whatever ReliefState holds.
  Reduce<int16_t>(sourceName, targetName, rx, ry, true);
}

void ReadReducedReliefHeader(TReliefHeader& header) {
  // Reads the same file that ReduceCurrentReliefForTool writes, so that call has to come first.
  ReadReliefFileHeader(MillingReliefName(), header);
}

}  // namespace zarn
