// Local relief edits and crest lines (see local_edits.h).
#include "relief/filter/local_edits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_trace.h"
#include "relief/filter/relief_limits.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_resampling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/texture/relief_slicing.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/tool_shape_filter.h"
#include "ui/info_panel.h"
#include "ui/spinners.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextCopyFailed = 8;
constexpr int16_t kTextThreshold = 8559;
constexpr int16_t kClosingFailed = 10;
constexpr int16_t kMarked = 1000;
constexpr int32_t kWindow = 3;  // cells on each side of the centre
constexpr int32_t kMaxRowCells = 65535;
// A flat cylinder of radius 1 mm: tip radius 1, flank 0, no ball, shaft 1.
constexpr float kCloseTip = 1.0f, kCloseFlank = 0.0f, kCloseBall = 0.0f, kCloseShaft = 1.0f;

std::string Work(const char* name) { return WorkFolder + name; }

// One row of a relief file held at a time; written back before another
// row is used.
class TRowEditor {
 public:
  bool Open(const std::string& name) {
    if (!OpenByteFile(file_, name, 2)) return false;
    if (!ReadExactly(file_, &header_, sizeof header_) || header_.Columns == 0 ||
        header_.Columns > kMaxRowCells) {
      zarn::Close(file_);
      return false;
    }
    row_.assign(header_.Columns, 0);
    return true;
  }
  ~TRowEditor() { Finish(); }
  const TReliefHeader& Header() const { return header_; }
  bool Failed() const { return failed_; }
  int16_t& Cell(int32_t row, int32_t column) {
    Use(row);
    return row_[size_t(column)];
  }
  void Changed() { dirty_ = true; }
  bool Finish() {
    Use(-1);
    if (file_.IsOpen()) zarn::Close(file_);
    return !failed_;
  }

 private:
  int64_t Offset(int32_t row) const {
    return kReliefHeaderBytes + int64_t(row) * header_.Columns * 2;
  }
  void Use(int32_t row) {
    if (row == cached_) return;
    const uint32_t bytes = uint32_t(header_.Columns) * 2;
    if (cached_ >= 0 && dirty_) {
      Seek64(file_, Offset(cached_));
      if (!WriteExactly(file_, row_.data(), bytes)) failed_ = true;
    }
    dirty_ = false;
    cached_ = row;
    if (row < 0) return;
    Seek64(file_, Offset(row));
    if (!ReadExactly(file_, row_.data(), bytes)) {
      failed_ = true;
      std::fill(row_.begin(), row_.end(), int16_t(0));
    }
  }

  TFileVar file_;
  TReliefHeader header_{};
  std::vector<int16_t> row_;
  int32_t cached_ = -1;
  bool dirty_ = false;
  bool failed_ = false;
};

// A changed cell shown at once in the colour of its height.
void ShowCell(const TReliefHeader& h, int32_t row, int32_t column, int16_t count) {
  const int32_t span = int32_t(h.MaxHeight) - h.MinHeight;
  const float scale = span > 0 ? 223.0f / float(span) : 0.0f;
  SetFillStyle(1, HeightColorIndex(count, h.MinHeight, scale));
  const float x = h.OriginX + float(column) * h.CellX;
  const float y = h.OriginY + float(h.Rows - 1 - row) * h.CellY;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreen(x1, y1, x - h.CellX / 2, y + h.CellY / 2);
  WorldToScreen(x2, y2, x + h.CellX / 2, y - h.CellY / 2);
  DrawFilledRect(x1, y1, std::max<int32_t>(x2, x1 + 1), std::max<int32_t>(y2, y1 + 1));
}

// A ramp from P to Q along a row (alongRow) or a column of the editor.
void Ramp(TRowEditor& e, bool alongRow, int32_t fixed, int32_t p, int32_t q, bool draw) {
  auto cell = [&](int32_t k) -> int16_t& {
    return alongRow ? e.Cell(fixed, k) : e.Cell(k, fixed);
  };
  auto show = [&](int32_t k, int16_t v) {
    if (draw) ShowCell(e.Header(), alongRow ? fixed : k, alongRow ? k : fixed, v);
  };
  const int32_t n = q - p;
  const int16_t hq = cell(q);
  if (std::abs(n) < 2) {
    cell(q) = hq;
    e.Changed();
    show(q, hq);
    return;
  }
  const int16_t hp = cell(p);
  for (int32_t t = 1; t <= n - 1; ++t) {
    const int16_t v = int16_t(std::nearbyint(double(hp) + double(t) * (hq - hp) / n));
    cell(p + t) = v;
    e.Changed();
    show(p + t, v);
  }
}

bool PickRectangle(TReliefCellRange& cells) {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return false;
  }
  bool ok = false;
  PickReliefRectangle(cells, ok);
  return ok;
}

// Reads one row of a 16-bit relief file at the file position.
bool ReadRow(TFileVar& f, std::vector<int16_t>& row) {
  return ReadExactly(f, row.data(), uint32_t(row.size() * 2));
}

// The rectangle held to the relief's cells; false when none is left.
bool ClampToRelief(TReliefCellRange& c, const TReliefHeader& h) {
  c.firstColumn = std::max(c.firstColumn, 0);
  c.firstRow = std::max(c.firstRow, 0);
  c.lastColumn = std::min<int32_t>(c.lastColumn, h.Columns - 1);
  c.lastRow = std::min<int32_t>(c.lastRow, h.Rows - 1);
  return c.lastColumn >= c.firstColumn && c.lastRow >= c.firstRow;
}

// The closing's own cut-out: the rectangle's cells, its last row and column
// included, as a relief of their own at the relief's counts, step and Z
// offset; its range is that of its set cells, the pivot of both Z mirrors.
// (The shared crop keeps a half-open box, which never reaches the relief's
// last row or column, and lowers the counts to start at 0.) False when the
// rectangle holds no set cell or a file failed; written says which.
bool CutOutRectangle(const std::string& source, const std::string& target,
                     TReliefCellRange& cells, bool& written) {
  written = true;
  TFileVar in, out;
  if (!OpenByteFile(in, source, 0)) return false;
  TReliefHeader h{};
  if (!ReadExactly(in, &h, sizeof h) || h.Columns == 0 || !ClampToRelief(cells, h)) {
    zarn::Close(in);
    return false;
  }
  TReliefHeader cut = h;
  cut.Columns = uint16_t(cells.lastColumn - cells.firstColumn + 1);
  cut.Rows = uint16_t(cells.lastRow - cells.firstRow + 1);
  cut.OriginX = float(double(h.OriginX) + double(cells.firstColumn) * h.CellX);
  cut.OriginY = float(double(h.OriginY) + double(h.Rows - 1 - cells.lastRow) * h.CellY);
  written = CreateByteFile(out, target) && WriteExactly(out, &cut, sizeof cut);
  std::vector<int16_t> row(h.Columns);
  int32_t low = 32767, high = kLowestSetCell - 1;
  for (int32_t r = cells.firstRow; r <= cells.lastRow && written; ++r) {
    Seek64(in, kReliefHeaderBytes + int64_t(r) * h.Columns * 2);
    if (!ReadRow(in, row)) std::fill(row.begin(), row.end(), kEmptyReliefCell);
    const auto first = row.begin() + cells.firstColumn;
    for (auto c = first; c != first + cut.Columns; ++c)
      if (*c >= kLowestSetCell) {
        low = std::min<int32_t>(low, *c);
        high = std::max<int32_t>(high, *c);
      }
    written = WriteExactly(out, &*first, uint32_t(cut.Columns) * 2);
  }
  if (written && high >= low) {
    cut.MinHeight = int16_t(low);
    cut.MaxHeight = int16_t(high);
    cut.MinZ = float(double(low) * cut.HeightStep);
    cut.MaxZ = float(double(high) * cut.HeightStep);
    Seek64(out, 0);
    written = WriteExactly(out, &cut, sizeof cut);
  }
  zarn::Close(in);
  if (out.IsOpen()) zarn::Close(out);
  return written && high >= low;
}

}  // namespace

bool RampReliefFileRectangle(const std::string& reliefName, const TReliefCellRange& given,
                             bool draw) {
  TRowEditor e;
  if (!e.Open(reliefName)) return false;
  const TReliefHeader& h = e.Header();
  TReliefCellRange c = given;
  if (!ClampToRelief(c, h)) return e.Finish();
  if (c.lastColumn - c.firstColumn < c.lastRow - c.firstRow) {
    const int32_t s = c.firstColumn == 0 ? 0 : c.firstColumn - 1;
    for (int32_t r = c.firstRow; r <= c.lastRow; ++r) Ramp(e, true, r, s, c.lastColumn, draw);
  } else {
    const int32_t s = c.firstRow == 0 ? 0 : c.firstRow - 1;
    for (int32_t k = c.firstColumn; k <= c.lastColumn; ++k) Ramp(e, false, k, s, c.lastRow, draw);
  }
  return e.Finish();
}

void RampReliefRectangle() {
  TReliefCellRange cells;
  if (!PickRectangle(cells)) return;
  if (!HoldReliefRestoreCopy()) return;
  if (!RampReliefFileRectangle(CurrentReliefName(), cells, true)) ShowError(kTextCopyFailed);
}

void PasteReliefRectangle(const std::string& destination, const std::string& source,
                          TReliefCellRange& cells) {
  TFileVar dst, src;
  if (!OpenByteFile(dst, destination, 2)) return;
  TReliefHeader dh{}, sh{};
  if (!ReadExactly(dst, &dh, sizeof dh) || !OpenByteFile(src, source, 0)) {
    zarn::Close(dst);
    return;
  }
  if (!ReadExactly(src, &sh, sizeof sh)) {
    zarn::Close(dst);
    zarn::Close(src);
    return;
  }
  ClampToRelief(cells, dh);
  std::vector<int16_t> row(dh.Columns), from(sh.Columns);
  const int32_t width = std::min<int32_t>(cells.lastColumn - cells.firstColumn + 1, sh.Columns);
  // A count of the source at its absolute height in the destination's
  // counts: the source may carry its heights in another Z offset.
  const double scale = double(sh.HeightStep) / dh.HeightStep;
  const double shift = (double(sh.ZOffset) - dh.ZOffset) / dh.HeightStep;
  for (int32_t r = cells.firstRow; r <= cells.lastRow && width > 0; ++r) {
    const int64_t at = kReliefHeaderBytes + int64_t(r) * dh.Columns * 2;
    Seek64(dst, at);
    if (!ReadRow(dst, row) || !ReadRow(src, from)) break;
    // Every column the pass wrote, the last one included; a hole of
    // either relief stays a hole.
    for (int32_t k = 0; k < width; ++k) {
      int16_t& to = row[size_t(cells.firstColumn + k)];
      const int16_t count = from[size_t(k)];
      to = to < kLowestSetCell || count < kLowestSetCell
               ? kEmptyReliefCell
               : HeightToCount(double(count) * scale + shift);
    }
    Seek64(dst, at);
    if (!WriteExactly(dst, row.data(), uint32_t(row.size() * 2))) break;
  }
  zarn::Close(dst);
  zarn::Close(src);
}

void CloseReliefCells(TReliefCellRange cells) {
  if (!HoldReliefRestoreCopy()) return;
  const std::string one = Work("RELAR1.TMR"), two = Work("RELAR2.TMR");
  bool written = true;
  if (!CutOutRectangle(CurrentReliefName(), one, cells, written)) {
    if (!written) ShowError(kTextCopyFailed);
    return;
  }
  TReliefHeader pivot{};
  ReadReliefFileHeader(one, pivot);
  auto filter = [&](const std::string& from, const std::string& to) {
    ToolShapeFilter(from, to, 2, kCloseTip, kCloseFlank, kCloseBall, kCloseShaft);
    const int32_t result = TakeReliefResult();
    if (result == 0) return true;
    ShowReliefResultMessage(result);
    PendingErrorCode = kClosingFailed;
    return false;
  };
  // Dilate, turn upside down, dilate again (an erosion of the upright
  // relief) and turn back: both turns about the cut-out's range, so the
  // heights come back where they were and no cell ends lower.
  if (!filter(one, two)) return;
  MirrorRelief(two, 3);
  if (!filter(two, one)) return;
  TReliefHeader second{};
  ReadReliefFileHeader(one, second);
  second.MinHeight = pivot.MinHeight;
  second.MaxHeight = pivot.MaxHeight;
  WriteReliefFileHeader(one, second);
  MirrorRelief(one, 3);
  PasteReliefRectangle(CurrentReliefName(), one, cells);
  RecomputeReliefFileRange(CurrentReliefName());
  SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kViewRelief);
}

void CloseReliefRectangle() {
  TReliefCellRange cells;
  if (PickRectangle(cells)) CloseReliefCells(cells);
}

void IsValleyAlongLine(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f,
                       int16_t m, int32_t& count) {
  if ((a >= b && b >= c && c >= m && m < d && d < e && e < f) ||
      (a > b && b > c && c > m && m <= d && d <= e && e <= f) ||
      (a >= b && b >= c && c > m && m < d && d <= e && e <= f) ||
      (a >= b && b > c && c >= m && m <= d && d < e && e <= f))
    ++count;
}

void MarkGrooveCells(const std::string& source, const std::string& destination,
                     int16_t threshold) {
  // (row offset, column offset) of A, B, C, D, E, F for the twelve lines.
  static constexpr std::array<std::array<std::array<int8_t, 2>, 6>, 12> kLines{{
      {{{0, -3}, {0, -2}, {0, -1}, {0, 1}, {0, 2}, {0, 3}}},
      {{{-3, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{{-3, -3}, {-2, -2}, {-1, -1}, {1, 1}, {2, 2}, {3, 3}}},
      {{{3, -3}, {2, -2}, {1, -1}, {-1, 1}, {-2, 2}, {-3, 3}}},
      {{{-3, -2}, {-2, -1}, {-1, -1}, {1, 1}, {2, 1}, {3, 2}}},
      {{{-2, -3}, {-1, -2}, {-1, -1}, {1, 1}, {1, 2}, {2, 3}}},
      {{{2, -3}, {1, -2}, {1, -1}, {-1, 1}, {-1, 2}, {-2, 3}}},
      {{{3, -2}, {2, -1}, {1, -1}, {-1, 1}, {-2, 1}, {-3, 2}}},
      {{{-1, -3}, {-1, -2}, {0, -1}, {0, 1}, {1, 2}, {1, 3}}},
      {{{1, -3}, {1, -2}, {0, -1}, {0, 1}, {-1, 2}, {-1, 3}}},
      {{{-3, -1}, {-2, -1}, {-1, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {{{3, -1}, {2, -1}, {1, 0}, {-1, 0}, {-2, 1}, {-3, 1}}},
  }};
  TFileVar in, out;
  if (!OpenByteFile(in, source, 0)) return;
  TReliefHeader h{};
  if (!ReadExactly(in, &h, sizeof h) || h.Columns == 0 || !CreateByteFile(out, destination)) {
    zarn::Close(in);
    return;
  }
  const int32_t rows = h.Rows, columns = h.Columns;
  TReliefHeader mh = h;
  mh.MinHeight = 0;
  mh.MaxHeight = kMarked;
  mh.HeightStep = 0.001f;
  mh.ZOffset = 0;
  mh.MinZ = 0;
  mh.MaxZ = 1.0f;
  bool ok = WriteExactly(out, &mh, sizeof mh);
  std::vector<int16_t> output(size_t(columns), 0);
  int32_t written = 0;
  auto writeRow = [&] {
    if (ok) ok = WriteExactly(out, output.data(), uint32_t(output.size() * 2));
    ++written;
  };
  std::deque<std::vector<int16_t>> window;
  auto readNext = [&] {
    std::vector<int16_t> row(static_cast<size_t>(columns));
    if (!ReadRow(in, row)) return false;
    window.push_back(std::move(row));
    return true;
  };
  for (int32_t i = 0; i < 2 * kWindow && readNext();) ++i;
  // The first rows stay unmarked (a relief of fewer rows has only those).
  while (written < std::min(kWindow, rows)) writeRow();
  for (int32_t i = kWindow; i < rows && ok; ++i) {
    if (int32_t(window.size()) < 2 * kWindow || !readNext()) break;
    if (CheckEscAbort()) break;
    std::fill(output.begin(), output.end(), int16_t(0));
    for (int32_t k = kWindow; k <= columns - kWindow - 1; ++k) {
      const int16_t m = window[kWindow][size_t(k)];
      int32_t count = 0;
      for (const auto& line : kLines) {
        int16_t v[6];
        for (int j = 0; j < 6; ++j)
          v[j] = window[size_t(kWindow + line[size_t(j)][0])][size_t(k + line[size_t(j)][1])];
        IsValleyAlongLine(v[0], v[1], v[2], v[3], v[4], v[5], m, count);
      }
      if (count > threshold) output[size_t(k)] = kMarked;
    }
    writeRow();
    window.pop_front();
  }
  // The outer rows, and as many more as keep the marker as tall as the
  // source (a source too small for the window, or Esc).
  std::fill(output.begin(), output.end(), int16_t(0));
  while (written < rows) writeRow();
  zarn::Close(in);
  zarn::Close(out);
}

void TraceCrestLines(int16_t threshold) {
  MarkGrooveCells(ReliefBackupName(), CurrentReliefName(), threshold);
  // The marked cells (1000 counts of 0.001 mm) are the cells at 1 mm and
  // above; the slice is the command's own, the user's scan stays.
  TScanImage image;
  int64_t set = 0;
  if (SliceReliefToImage(CurrentReliefName(), 1, -1.0f, image, set) != 1 || set == 0) return;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  image = ThinImagePass(image);
  const TTraceScale scale{h.OriginY - 2 * h.CellY, h.OriginX - h.CellX, h.CellY, h.CellX};
  bool stopped = false;
  const std::vector<TElementRec> lines = TraceImageCentres(image, false, 1, 0, scale, stopped);
  // After the outlines already there: they belong to the relief objects.
  // All or nothing: free contours the disk cannot take stay as they were.
  if (!lines.empty() && !AppendRecordList(Work(kIntermediateFile), lines))
    ShowError(kTextCopyFailed);
}

void ExtractCrestLinesCommand() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  SaveReliefBackup();
  float threshold = 1;
  uint8_t exitCode = 0;
  AskRealSpinner(GetText(kTextThreshold, -20), 6, threshold, 0, 5, 1, exitCode);
  if (exitCode != 3) TraceCrestLines(int16_t(std::nearbyint(threshold)));
  RestoreReliefBackup();
  DrawCurrentRelief();
}

}  // namespace zarn
