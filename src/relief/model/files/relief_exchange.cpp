/*
 * Converts reliefs from and to foreign files: LANG grids (.RLF) both ways, float grids (.BFF) in,
 * and ISO point lines (.ISO) out. The import commands check the source, build a 16-bit relief in
 * the scratch file shared with the open command and hand it to TakeScratchRelief, which alone
 * replaces the current relief. Exports read the relief row by row and write under a temporary
 * name, returning false on a failure or on Esc so that no partial file takes the chosen name. The
 * commands at the end add the file dialog and, after an import, the redraw.
 */
#include "relief/model/files/relief_exchange.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "ui/about_box.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/progress_bar.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextWriteError = 8;
constexpr uint16_t kTextUnreadable = 28;
constexpr int16_t kTextCellSizesDiffer = 632;
// The same section the open and save commands use, so LANG and ISO files share their last folder;
// .BFF imports keep one of their own.
constexpr int16_t kReliefFolderSection = 13;
constexpr int16_t kImportFolderSection = 50;
constexpr uint32_t kBffBlock = 16383;
constexpr int32_t kLargestColumns = 65534;
constexpr uint8_t kModeOpen = 0;
constexpr uint8_t kModeSave = 1;

std::string ChooseFile(int16_t section, const char* extension, uint8_t mode) {
  std::string name;
  // The dialog starts in the stored folder; an empty name means it was cancelled, and the stored
  // folder then stays.
  ReliefFileRoutines().SelectFileName(ReadFolderSection(section), extension, 0, mode, name);
  if (!name.empty()) StoreFolderSection(section, name);
  return name;
}

void FitAndRedrawRelief() {
  ReliefFileRoutines().SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kViewRelief);
}

// The preview of a LANG import: rows drawn one pixel row each from the top
// of the drawing area, as many as the scale leaves.
class RlfPreview {
 public:
  RlfPreview(uint32_t columns, uint32_t rows, int32_t low, int32_t high, int32_t newMin)
      : newMin_(newMin) {
    // One scale for both directions, the smaller one, so the whole grid fits. With 1600 columns
    // and 1000 rows on an area of 801 by 600 the candidates are 800 / 1600 = 0.5 and 0.6; 0.5 is
    // taken, the line is 800 pixels long and pixel 100 shows column 200.
    const float width = float(int32_t(ScreenRight) - ScreenLeft);
    const float height = float(int32_t(ScreenBottom) - ScreenTop);
    scale_ = std::min((width - 1.0f) / float(columns), height / float(rows));
    // An area too small gives scale 0 and so no pixels: the division by the scale below is never
    // reached, and Row returns at once.
    if (!(scale_ > 0.0f) || !std::isfinite(scale_)) scale_ = 0.0f;
    const float length = std::trunc(float(columns) * scale_);
    pixels_ = uint32_t(std::clamp(length, 0.0f, std::max(width, 0.0f)));
    k_ = PaletteScale(float(high), float(low));
    // A factor that is not finite could yield grey values that no cast can hold; with 0 the
    // picture is one even shade.
    if (!std::isfinite(k_)) k_ = 0.0f;
    // Rounded up to a multiple of four, so 801 pixels take 804 bytes; the bytes past the last
    // pixel stay 0.
    line_.assign((size_t(pixels_) + 3) & ~size_t(3), 0);
    columnOf_.resize(pixels_);
    for (uint32_t x = 0; x < pixels_; ++x)
      columnOf_[x] = std::min<uint32_t>(uint32_t(float(x) / scale_), columns - 1);
  }
  void Row(uint32_t index, const int16_t* cells) {
    // Skips rows until the next pixel row is due. At scale 0.5 row 0 is drawn, row 1 (0.5 < 1) is
    // skipped and row 2 is drawn, so rows must be passed in ascending order from 0.
    if (pixels_ == 0 || float(index) * scale_ < float(drawn_)) return;
    for (uint32_t x = 0; x < pixels_; ++x) {
      // The cells arrive already shifted, so the shifted minimum is subtracted here and not the
      // one in the LANG header.
      const float v = float(HeightBaseIndex) + std::nearbyint(float(cells[columnOf_[x]] - newMin_) * k_);
      line_[x] = uint8_t(std::clamp(v, 0.0f, 255.0f));
    }
    TGreyImageRec image;
    image.width = uint16_t(std::min<uint32_t>(pixels_, 65535));
    image.height = 1;
    image.pixels = line_.data();
    DrawGreyImage(ScreenLeft, ScreenTop + drawn_, image);
    ++drawn_;
  }

 private:
  int32_t newMin_;
  float scale_ = 0.0f, k_ = 0.0f;
  uint32_t pixels_ = 0;
  int32_t drawn_ = 0;
  std::vector<uint8_t> line_;
  std::vector<uint32_t> columnOf_;
};

}  // namespace

void FitViewToRasterBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool wholeScale) {
  const float width = float(int32_t(ScreenRight) - ScreenLeft);
  const float height = float(int32_t(ScreenBottom) - ScreenTop);
  // The floor keeps a box without width or height from dividing by 0.
  const float dx = std::max(float(x2 - x1), 0.0001f), dy = std::max(float(y2 - y1), 0.0001f);
  float sx = (width - 3.0f) / dx, sy = height / dy;
  if (wholeScale) {
    sx = std::nearbyint(sx);
    sy = std::nearbyint(sy);
  }
  float s = std::min(sx, sy);
  // Rounding can give 0 for a large box; a whole scale is never below 1.
  if (wholeScale) s = std::max(s, 1.0f);
  s = std::min(s, 500.0f);
  // Catches an area too small to leave a positive scale, by which the view edges are divided
  // below.
  if (!(s > 0.0f)) s = 0.0001f;
  ScaleX = ScaleY = s;
  ViewLeft = float(x1);
  ViewBottom = float(y1);
  ViewRight = ViewLeft + width / s;
  ViewTop = ViewBottom + height / s;
}

// --- LANG -----------------------------------------------------------------------------

bool ReadRlfFile(const std::string& rlfName, const std::string& targetName) {
  TFileVar in;
  if (!OpenByteFile(in, rlfName, 0)) return false;
  TRlfHeader r{};
  const bool complete = ReadExactly(in, &r, sizeof r);
  const uint32_t rows = r.Rows, columns = r.Columns, padded = RlfPaddedColumns(columns);
  const float cell = r.CellSize, units = r.UnitsPerMm;
  // Units of 0 make the step infinite, which the check below refuses.
  const float step = 1.0f / units;
  // Everything is checked before the current relief is touched.
  const bool usable = complete && rows >= 1 && columns >= 1 && columns <= kLargestColumns &&
                      std::isfinite(cell) && cell > 0.0f && std::isfinite(step) && step > 0.0f &&
                      FileSize64(in) >= int64_t(sizeof r) + 2 * int64_t(rows) * padded;
  if (!usable) {
    Close(in);
    ShowError(kTextUnreadable);
    return false;
  }
  // Read into the current relief itself, the relief before is kept as the
  // backup; read into a scratch file, nothing else is touched.
  if (targetName == CurrentReliefName()) SaveReliefBackup();
  TFileVar out;
  if (!CreateByteFile(out, targetName)) {
    Close(in);
    return false;
  }
  // One view unit is one cell here, from 0 to the counts of columns and rows.
  FitViewToRasterBox(0, 0, int32_t(columns), int32_t(rows), false);
  ReliefFileRoutines().ClearDrawingArea();

  const int32_t low = r.MinValue, high = r.MaxValue;
  int32_t shift = 0, newMin = low, newMax = high;
  // Heights are moved to start at 0 when their range fits 16 bits. With -20000 to 10000 the range
  // is 30000, the shift is -20000 and a cell of -5000 becomes 15000. From -30000 to 30000 the
  // range is too wide, and the cells keep their values.
  if (high - low <= 32767) {
    shift = low;
    newMin = 0;
    newMax = high - low;
  }
  const std::string name = "LANG Relief " + BareName(rlfName);
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), int32_t(columns), int16_t(std::clamp(newMin, -32767, 32767)),
                   int16_t(std::clamp(newMax, -32767, 32767)), cell, cell, step, 0, 0, 0, name);
  // Holds the place in front of the rows; it is written again after them with the range the cells
  // really have.
  WriteExactly(out, &h, sizeof h);

  RlfPreview preview(columns, rows, low, high, newMin);
  std::vector<int16_t> cells(padded);
  // Set the wrong way round so that the first cell replaces both.
  int32_t runMin = 32767, runMax = -32767;
  OpenProgressBar(int32_t(rows));
  bool whole = true;
  for (uint32_t row = 0; row < rows; ++row) {
    // Reads the padded row but writes only the real columns. Reading less would leave the next row
    // starting inside the padding of this one.
    if (!ReadExactly(in, cells.data(), padded * 2)) {
      whole = false;
      break;
    }
    for (uint32_t c = 0; c < columns; ++c) {
      // Cells outside the range named in the header may pass 16 bits after the shift, and are held
      // at the ends.
      const int32_t v = std::clamp(int32_t(cells[c]) - shift, -32767, 32767);
      cells[c] = int16_t(v);
      runMin = std::min(runMin, v);
      runMax = std::max(runMax, v);
    }
    if (!WriteExactly(out, cells.data(), columns * 2)) {
      ShowError(kTextWriteError);
      whole = false;
      break;
    }
    preview.Row(row, cells.data());
    AdvanceProgressBar(int32_t(row + 1));
    if (CheckEscAbort()) {
      whole = false;
      break;
    }
  }
  ClearProgressBar();
  FillReliefHeader(h, uint16_t(rows), int32_t(columns), int16_t(runMin), int16_t(runMax), cell,
                   cell, step, 0, 0, 0, name);
  Seek64(out, 0);
  // The header is rewritten after a stop too, but a failure is reported only when nothing went
  // wrong before, so the user sees one message and not two.
  if (!WriteExactly(out, &h, sizeof h) && whole) {
    ShowError(kTextWriteError);
    whole = false;
  }
  Close(out);
  Close(in);
  return whole;
}

// Since the target is the scratch file, ReadRlfFile takes no backup; TakeScratchRelief does so
// once the file has passed its check. A stopped or failed read leaves the current relief alone.
bool ImportRlfRelief(const std::string& rlfName) {
  const std::string scratch = ReliefScratchName();
  DeleteFileIfExists(scratch);
  if (!ReadRlfFile(rlfName, scratch)) {
    DeleteFileIfExists(scratch);
    return false;
  }
  return TakeScratchRelief();
}

namespace {

bool WriteRlfInto(const std::string& sourceName, const std::string& rlfName) {
  TFileVar in, out;
  TReliefHeader h{};
  if (!OpenReliefAndTarget(sourceName, in, h, rlfName, out)) return false;
  CheckReliefHeader(h);
  const float cellX = h.CellX, cellY = h.CellY;
  // The LANG header has a single cell size. The export goes on after the message with CellX for
  // both directions, the total height included.
  if (cellX != cellY) ShowErrorText(GetText(kTextCellSizesDiffer, -39));
  const uint32_t rows = h.Rows, columns = h.Columns, padded = RlfPaddedColumns(columns);
  TRlfHeader r{};
  // Tag and Name are short strings with the length in byte 0; the length is held to 8 so that a
  // damaged one cannot read past the characters.
  const size_t tag = std::min<size_t>(h.Tag[0], 8);
  r.Name[0] = uint8_t(tag);
  std::memcpy(r.Name + 1, h.Tag + 1, tag);
  r.Rows = uint16_t(rows);
  r.Columns = uint16_t(columns);
  // Always one more than the whole eights: 100 columns give 12 + 1 = 13, and so do 96.
  r.ColumnBlocks = uint16_t(columns / 8 + 1);
  const uint64_t cells = uint64_t(rows) * padded;
  // Blocks of 64 cells, rounded up: 1000 cells give 15 + 1 = 16. The quotient is held to 65534 so
  // that the added one still fits 16 bits.
  r.CellBlocks = uint16_t(std::min<uint64_t>(cells / 64, 65534) + (cells % 64 != 0 ? 1 : 0));
  r.Height = float(rows) * cellX;
  r.Width = float(columns) * cellX;
  r.CellSize = cellX;
  r.MinValue = h.MinHeight;
  r.MaxValue = h.MaxHeight;
  // The inverse of the height step, which ReadRlfFile inverts again: a step of 0.01 is written as
  // 100 units.
  r.UnitsPerMm = 1.0f / h.HeightStep;
  bool complete = WriteExactly(out, &r, sizeof r);
  // As wide as a padded row, while a relief row fills only the first cells; the rest goes out as
  // 0.
  std::vector<int16_t> row(padded, 0);
  OpenProgressBar(int32_t(rows));
  for (uint32_t y = 0; y < rows && complete; ++y) {
    if (!ReadExactly(in, row.data(), columns * 2)) {
      complete = false;
      break;
    }
    std::fill(row.begin() + columns, row.end(), int16_t(0));
    if (!WriteExactly(out, row.data(), padded * 2)) {
      ShowError(kTextWriteError);
      complete = false;
      break;
    }
    AdvanceProgressBar(int32_t(y + 1));
    if (CheckEscAbort()) complete = false;
  }
  ClearProgressBar();
  Close(out);
  Close(in);
  return complete;
}

}  // namespace

// The message for a failed write comes from WriteRlfInto, so the result is not passed on.
void WriteRlfFile(const std::string& sourceName, const std::string& rlfName) {
  platform::WriteThroughTemporary(rlfName, [&](const std::string& temporary) {
    return WriteRlfInto(sourceName, temporary);
  });
}

// --- BFF ------------------------------------------------------------------------------

bool ReadBffFile(const std::string& bffName, const std::string& reliefName) {
  TFileVar in;
  if (!OpenByteFile(in, bffName, 0)) return false;
  TBffHeader b{};
  const bool complete = ReadExactly(in, &b, sizeof b);
  const uint32_t rows = b.Rows, columns = b.Columns;
  const float cellX = b.CellX, cellY = b.CellY;
  bool usable = complete && rows >= 1 && columns >= 1 && columns <= kLargestColumns &&
                std::isfinite(cellX) && cellX > 0.0f && std::isfinite(cellY) && cellY > 0.0f &&
                FileSize64(in) >= int64_t(sizeof b) + 4 * int64_t(rows) * columns;
  // One pass over the values for the range; a value that is not finite
  // makes the grid unusable.
  float smallest = 10000.0f, largest = -9999.0f;
  std::vector<float> block(kBffBlock);
  // With 0 the loop is skipped for a header already refused, so one test after it serves both the
  // header and the values.
  const uint64_t total = usable ? uint64_t(rows) * columns : 0;
  for (uint64_t done = 0; done < total && usable;) {
    // The last block takes what is left: 20000 values are read as 16383 and 3617.
    const uint32_t n = uint32_t(std::min<uint64_t>(kBffBlock, total - done));
    if (!ReadExactly(in, block.data(), n * 4)) usable = false;
    for (uint32_t i = 0; i < n && usable; ++i) {
      if (!std::isfinite(block[i])) usable = false;
      smallest = std::min(smallest, block[i]);
      largest = std::max(largest, block[i]);
    }
    done += n;
  }
  const float range = largest - smallest;
  // Values further apart than a float holds give no height step either.
  if (!usable || !std::isfinite(range)) {
    Close(in);
    ShowError(kTextUnreadable);
    return false;
  }
  if (!(range > 0.0f)) {
    Close(in);
    return false;
  }
  // The grid goes into the scratch file; only a whole relief from it takes
  // the current relief's place (the relief before becomes the backup, the
  // relief object files go then).
  const std::string scratch = ReliefScratchName();
  DeleteFileIfExists(scratch);
  TFileVar out;
  if (!CreateByteFile(out, scratch)) {
    Close(in);
    return false;
  }
  const float step = HeightStepForRange(range);
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), int32_t(columns), 0,
                   HeightToCount(double(range) / double(step)), cellX, cellY, step, 0, 0, 0,
                   reliefName);
  bool written = WriteExactly(out, &h, sizeof h), whole = written;
  // The first pass left the file position behind the values, so the second starts again just after
  // the header.
  Seek64(in, sizeof b);
  std::vector<float> values(columns);
  std::vector<int16_t> cells(columns);
  OpenProgressBar(int32_t(rows));
  for (uint32_t y = 0; y < rows && whole; ++y) {
    if (!ReadExactly(in, values.data(), columns * 4)) {
      ShowError(kTextUnreadable);
      whole = false;
      break;
    }
    // The grid is turned over: the largest value becomes height 0 and the smallest the highest
    // point. With a largest value of 5 and a step of 0.5, a value of 4 gives 2 counts and a value
    // of 1 gives 8.
    for (uint32_t c = 0; c < columns; ++c)
      cells[c] = HeightToCount((double(largest) - double(values[c])) / double(step));
    written = WriteExactly(out, cells.data(), columns * 2);
    // Two flags, because only a failed write gets text 8 below; after Esc the relief is not whole
    // either, but nothing was wrong with the disk.
    whole = written && !CheckEscAbort();
    AdvanceProgressBar(int32_t(y + 1));
  }
  ClearProgressBar();
  Close(out);
  Close(in);
  if (!written) ShowError(kTextWriteError);
  if (!whole) {
    DeleteFileIfExists(scratch);
    return false;
  }
  return TakeScratchRelief();
}

// --- ISO points -------------------------------------------------------------------------

namespace {

class IsoWriter {
 public:
  // Gathers lines in memory and writes them in blocks. The file must stay open until the last
  // Flush, since the writer holds only a reference and does not flush on destruction.
  explicit IsoWriter(TFileVar& f) : f_(f) {}
  void Line(const std::string& text) {
    // Counts the two line-end characters too, so the text is written out before it would pass
    // 65535 bytes.
    if (buffer_.size() + text.size() + 2 > 65535) Flush();
    buffer_ += text;
    buffer_ += "\r\n";
  }
  // A point line; the prefix only when the kind changes.
  void Point(int kind, float x, float y, float z) {
    std::string line;
    // G0 and G1 stay in force until changed, so three points of kinds 0, 1 and 1 are written with
    // G0, G1 and no prefix. The start value -1 gives the first point its prefix.
    if (kind != lastKind_) line = kind == 0 ? "G0 " : "G1 ";
    lastKind_ = kind;
    Line(line + "X" + Number(x) + " Y" + Number(y) + " Z" + Number(z));
  }
  // A failure is remembered, so the last call also reports a block that failed in the middle of
  // the file; the buffer is emptied either way.
  bool Flush() {
    if (!buffer_.empty() && !WriteExactly(f_, buffer_.data(), uint32_t(buffer_.size())))
      failed_ = true;
    buffer_.clear();
    return !failed_;
  }

 private:
  static std::string Number(float v) {
    std::string text;
    // The compact form (trailing zeros and a bare point dropped) needs more
    // decimals than width.
    RealToText(0, 3, text, v);
    return text;
  }
  TFileVar& f_;
  std::string buffer_;
  int lastKind_ = -1;
  bool failed_ = false;
};

bool WriteIsoInto(const std::string& sourceName, const std::string& isoName) {
  TFileVar in, out;
  TReliefHeader h{};
  if (!OpenReliefAndTarget(sourceName, in, h, isoName, out)) return false;
  IsoWriter iso(out);
  iso.Line("(" + GetTitleLine() + ")");
  iso.Line("(" + GetVersionLine() + ")");
  const std::string name = ReliefHeaderName(h);
  const std::string tag(reinterpret_cast<const char*>(h.Tag) + 1, std::min<size_t>(h.Tag[0], 8));
  if (!name.empty()) iso.Line("(" + name + ")");
  if (!tag.empty()) iso.Line("(" + tag + ")");
  std::string when;
  GetDateTimeText(when);
  iso.Line("(" + when + ")");

  const uint32_t rows = h.Rows, columns = h.Columns;
  const float cellX = h.CellX, cellY = h.CellY, step = h.HeightStep;
  const float originX = h.OriginX, originY = h.OriginY, zOffset = h.ZOffset;
  std::vector<int16_t> row(columns);
  // A relief without columns has no first or last cell to read in the loop.
  bool complete = columns > 0;
  OpenProgressBar(int32_t(rows));
  for (uint32_t r = 1; r <= rows && complete; ++r) {
    if (!ReadExactly(in, row.data(), columns * 2)) {
      complete = false;
      break;
    }
    // The first row in the file lies at the top: with 3 rows and a cell of 0.5 row 1 is at origin
    // + 1.0 and row 3 at the origin.
    const float y = float(rows - r) * cellY + originY;
    auto x = [&](uint32_t k) { return float(k) * cellX + originX; };
    auto z = [&](uint32_t k) { return float(row[k]) * step + zOffset; };
    // Each row begins with a G0 to its first column at Z 0, followed by a G1 to the height there.
    iso.Point(0, x(0), y, 0.0f);
    iso.Point(1, x(0), y, z(0));
    float previousZ = z(0);
    bool held = false;
    uint32_t heldColumn = 0;
    for (uint32_t k = 1; k + 1 < columns; ++k) {
      const float zk = z(k);
      // Points at the height of their neighbour are held back and only the last of them is kept.
      // For heights 1, 1, 1, 2, 2 the columns 0, 2, 3 and 4 are written.
      if (std::fabs(zk - previousZ) < 0.001f) {
        held = true;
        heldColumn = k;
        previousZ = zk;
        continue;
      }
      // The end of the level stretch must come before the new height; without it the line would
      // slope from the start of the stretch.
      if (held) iso.Point(1, x(heldColumn), y, z(heldColumn));
      held = false;
      iso.Point(1, x(k), y, zk);
      previousZ = zk;
    }
    const uint32_t last = columns - 1;
    // When the last column is at the held height, the line to it already covers the stretch and
    // the held point can be left out.
    if (held && std::fabs(z(heldColumn) - z(last)) >= 0.001f)
      iso.Point(1, x(heldColumn), y, z(heldColumn));
    iso.Point(1, x(last), y, z(last));
    AdvanceProgressBar(int32_t(r));
    if (CheckEscAbort()) complete = false;
  }
  ClearProgressBar();
  // Flush stands first so that it runs even after a stop, and so that a write that failed earlier
  // makes the result false.
  complete = iso.Flush() && complete;
  Close(out);
  Close(in);
  return complete;
}

}  // namespace

void WriteIsoPointFile(const std::string& sourceName, const std::string& isoName) {
  platform::WriteThroughTemporary(isoName, [&](const std::string& temporary) {
    return WriteIsoInto(sourceName, temporary);
  });
}

// --- Commands ---------------------------------------------------------------------------

void ImportRlfCommand() {
  const std::string name = ChooseFile(kReliefFolderSection, ".RLF", kModeOpen);
  if (name.empty()) return;
  if (!ImportRlfRelief(name)) return;
  FitAndRedrawRelief();
  ReliefFileRoutines().UpdateWindowTitle();
}

void ExportRlfCommand() {
  const std::string name = ChooseFile(kReliefFolderSection, ".RLF", kModeSave);
  if (!name.empty()) WriteRlfFile(CurrentReliefName(), name);
}

void ImportBffCommand() {
  const std::string name = ChooseFile(kImportFolderSection, ".BFF", kModeOpen);
  if (name.empty()) return;
  std::string file, extension;
  GetPathPart(name, 'N', file);
  GetPathPart(name, 'E', extension);
  // The relief is named after its source, so a file TEST.BFF gives "From TEST.BFF" in the header.
  if (!ReadBffFile(name, "From " + file + extension)) return;
  ReliefFileRoutines().UpdateWindowTitle();
  ReliefFileRoutines().ClearDrawingArea();
  FitAndRedrawRelief();
}

void ExportIsoCommand() {
  const std::string name = ChooseFile(kReliefFolderSection, ".ISO", kModeSave);
  if (!name.empty()) WriteIsoPointFile(CurrentReliefName(), name);
}

}  // namespace zarn
