/*
 * Transforms whole reliefs, either as rasters held in memory or as files. Mirroring, turning and
 * tilting move cells through a raster, and the file variants load it, change it and save it under
 * the destination name. Scaling leaves the cells alone where it can: it changes sizes in the
 * header and rewrites the heights on disk just for float reliefs. The tilt is made of two
 * single-axis passes; when both angles are set, the pass along the rows fills a raster in between,
 * which the pass along the columns then reads.
 */
#include "relief/filter/relief_transforms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "platform/files.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

// In radians. Staying below 90 degrees keeps the cosine above zero (about 0.017), so shortened
// heights keep their order instead of collapsing to one level.
constexpr float kLargestTilt = 1.553343f;  // 89 degrees
constexpr float kUnchangedFactor = 0.0002f;

// The mark itself and everything below it count as empty. A NaN compares false and so passes as a
// height.
bool IsEmptyHeight(float h) { return h <= kEmptyFloatCell; }

// Row buffers in mm; a raster row is at most this wide.
std::vector<float> RowBuffer(const TReliefRaster& raster) {
  // At least one element, so that data() points at real storage even for a raster without columns.
  return std::vector<float>(size_t(std::max(raster.CellColumns, 1)));
}

// A raster with the source's header and rows, the same kind.
bool AllocLike(const TReliefRaster& source, TReliefRaster& raster) {
  // The header goes in first, because AllocReliefRaster has nothing but the raster itself to take
  // the size and kind from.
  raster.Header = source.Header;
  return AllocReliefRaster(raster);
}

}  // namespace

// --- Mirror ---------------------------------------------------------------------------------

void MirrorRasterInMemory(TReliefRaster& raster, uint8_t kind) {
  const int32_t rows = raster.RowCount();
  if (rows <= 0) return;
  if (kind == 2) {
    ReliefProgressStart(2 * rows);
    // Two buffers, because both rows of a pair must be read before either is overwritten in place.
    std::vector<float> a = RowBuffer(raster), b = RowBuffer(raster);
    // Half the rows are enough, each step exchanging a pair. With 5 rows the pairs are 0 and 4,
    // then 1 and 3, and row 2 stays where it is.
    for (int32_t r = 0; r < rows / 2; ++r) {
      ReadRasterRow(raster, r, a.data());
      ReadRasterRow(raster, rows - 1 - r, b.data());
      WriteRasterRow(raster, r, b.data());
      WriteRasterRow(raster, rows - 1 - r, a.data());
      ReliefProgressStep(2 * r + 2);
    }
    return;
  }
  // Kind 2 has already returned, so 1, 3 and 4 go on from here; any other kind leaves the raster
  // untouched.
  if (kind < 1 || kind > 4) return;
  // The range as it stood: writing rows widens the header's range.
  const double sum = RasterMinHeight(raster) + RasterMaxHeight(raster);
  std::vector<float> row = RowBuffer(raster);
  const int32_t n = raster.CellColumns;
  ReliefProgressStart(rows);
  for (int32_t r = 0; r < rows; ++r) {
    ReadRasterRow(raster, r, row.data());
    // With a range of 2 to 10 mm the sum is 12, so a height of 3 becomes 9 and the two extremes
    // change places. Empty cells are skipped because subtracting their low mark would turn a hole
    // into a peak above the top.
    if (kind == 3 || kind == 4)
      for (int32_t c = 0; c < n; ++c)
        if (!IsEmptyHeight(row[size_t(c)])) row[size_t(c)] = float(sum - row[size_t(c)]);
    // Reversed up to n and not to the end of the buffer, which has one element even when there are
    // no columns.
    if (kind == 1 || kind == 4) std::reverse(row.begin(), row.begin() + n);
    WriteRasterRow(raster, r, row.data());
    ReliefProgressStep(r + 1);
  }
}

void MirrorReliefRaster(const std::string& source, const std::string& destination,
                        uint8_t kind) {
  TReliefRaster raster;
  LoadReliefRasterAuto(source, raster);
  // A source that yields no rows ends the call before the save, so the destination is not written.
  if (!raster.HasRows()) return;
  MirrorRasterInMemory(raster, kind);
  RecomputeRasterRange(raster);
  SaveReliefRasterAuto(raster, destination, false);
  FreeReliefRaster(raster);
}

// --- Quarter turn ---------------------------------------------------------------------------

void TurnReliefRaster(TReliefRaster& raster, uint8_t flag) {
  if (!raster.HasRows()) return;
  const int32_t rows = raster.RowCount(), columns = raster.CellColumns;
  TReliefRaster turned;
  // The whole header is copied first and the four swapped fields are set after it. Height step and
  // range carry over unchanged, since a turn moves cells without altering their values.
  turned.Header = raster.Header;
  turned.Header.Rows = uint16_t(columns);
  turned.Header.Columns = uint16_t(rows);
  turned.Header.CellX = raster.Header.CellY;
  turned.Header.CellY = raster.Header.CellX;
  // The kind follows the rows that are really allocated, not the header's flag, because the copy
  // below picks its row array the same way.
  const bool floatCells = !raster.FloatRows.empty();
  // Up to here nothing in the raster has changed, so a failed allocation leaves it as it was.
  if (!AllocRasterOfKind(turned, floatCells)) return;
  // The cells move as they are: through heights an empty cell would come
  // back as a real one, and the header's range would no longer hold.
  auto turn = [&](const auto& from, auto& to) {
    // For 2 rows of 3 columns the result has 3 rows of 2. New cell (0, 0) comes from old row 0,
    // column 2 with the flag set, and from old row 1, column 0 with it clear.
    for (int32_t i = 0; i < columns; ++i) {
      auto* row = to[size_t(i)].get();
      for (int32_t j = 0; j < rows; ++j)
        row[j] = flag != 0 ? from[size_t(j)][size_t(columns - 1 - i)]
                           : from[size_t(rows - 1 - j)][size_t(i)];
      ReliefProgressStep(i + 1);
    }
  };
  ReliefProgressStart(columns);
  if (floatCells)
    turn(raster.FloatRows, turned.FloatRows);
  else
    turn(raster.Rows, turned.Rows);
  FreeReliefRaster(raster);
  raster = std::move(turned);
}

void TurnReliefFile(const std::string& source, const std::string& destination, uint8_t flag) {
  TReliefRaster raster;
  LoadReliefRasterAuto(source, raster);
  if (!raster.HasRows()) return;
  TurnReliefRaster(raster, flag);
  SaveReliefRasterAuto(raster, destination, false);
  FreeReliefRaster(raster);
}

// --- Header scaling -------------------------------------------------------------------------

bool ScaleFloatReliefHeights(const std::string& name, TReliefHeader& header, float factor) {
  // Works on a copy, so the caller's header takes the new range only after the file is in place.
  TReliefHeader scaled = header;
  scaled.MinZ *= factor;
  scaled.MaxZ *= factor;
  // The files are opened with records of 4 bytes, the size of one float cell, so the header's
  // length is counted in the same unit.
  constexpr uint32_t kHeaderRecords = sizeof(TReliefHeader) / 4;
  const uint32_t columns = header.Columns;
  const int64_t rows = header.Rows;
  TFileVar in;
  Assign(in, name);
  // FileMode is a global that Reset consults, 0 meaning read only. It is put back at once so that
  // later opens are not affected.
  const uint8_t mode = FileMode;
  FileMode = 0;
  unchecked::Reset(in, 4);
  FileMode = mode;
  // Row by row into a temporary file that takes the name only when whole:
  // a read or write failing part-way leaves the relief as it was.
  const bool placed =
      in.IsOpen() && columns >= 1 && rows >= 1 &&
      platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
        TFileVar out;
        Assign(out, temporary);
        unchecked::Rewrite(out, 4);
        if (!out.IsOpen() || unchecked::BlockWrite(out, &scaled, kHeaderRecords) != kHeaderRecords)
          return false;
        std::vector<float> row(columns);
        for (int64_t r = 0; r < rows; ++r) {
          // Row r starts after the header and r full rows: with 100 columns, row 2 begins 200
          // records past the header.
          if (unchecked::BlockReadAt(in, kHeaderRecords + r * int64_t(columns), row.data(),
                                     columns) != columns)
            return false;
          for (float& h : row)
            if (!IsEmptyHeight(h)) h *= factor;
          if (unchecked::BlockWrite(out, row.data(), columns) != columns) return false;
        }
        // Closed before the check, so that ReliefFileComplete sees everything that was written.
        unchecked::Close(out);
        return ReliefFileComplete(temporary);
      });
  if (in.IsOpen()) unchecked::Close(in);
  // A failure is reported through the return value alone; no pending error may reach the caller's
  // next file operation.
  LastIOResult = 0;
  if (placed) header = scaled;
  return placed;
}

float ScaleHeaderSizes(const std::string& name, TReliefHeader& header, char mode, float x,
                       float y, float z) {
  // In double, so that 100 percent gives back exactly the stored size.
  if (mode == 'M') {
    // A single column or row has no distance to span: its cell size stays.
    if (header.Columns >= 2) header.CellX = float(double(x) / (header.Columns - 1));
    // The size spans the gaps between cells, not the cells: 101 rows over a y of 50 give 0.5.
    if (header.Rows >= 2) header.CellY = float(double(y) / (header.Rows - 1));
  } else {
    header.CellX = float(double(x) * header.CellX / 100.0);
    header.CellY = float(double(y) * header.CellY / 100.0);
  }
  if (header.Flag == kFloatReliefFlag) {
    // A flat relief has no span to scale by. Its factor stays 1 in either mode and its heights
    // stay as they are.
    const double r = double(header.MaxZ) - header.MinZ;
    float factor = 1.0f;
    // To span 30 mm a range of 20 mm gets the factor 1.5; in the other modes a z of 150 percent
    // gives the same.
    if (r > 0) factor = mode == 'M' ? float(z / r) : float(double(z) / 100.0);
    if (std::fabs(factor - 1.0f) > kUnchangedFactor &&
        !ScaleFloatReliefHeights(name, header, factor))
      return 0;
    return factor;
  }
  const float old = header.HeightStep;
  if (mode == 'M') {
    const int32_t d = int32_t(header.MaxHeight) - header.MinHeight;
    // Counts from 0 to 1000 spanning 20 mm get a step of 0.02. A difference of 1 would give z
    // anyway, and 0 must not be divided by.
    header.HeightStep = d >= 2 ? float(double(z) / d) : z;
  } else {
    header.HeightStep = float(double(z) * old / 100.0);
  }
  // A stored step of 0 offers no ratio, so the factor is given as 1.
  return old != 0 ? header.HeightStep / old : 1.0f;
}

void ScaleReliefFile(const std::string& name, char mode, float x, float y, float z,
                     float& factor) {
  TReliefHeader h{};
  ReadReliefHeader(name, h);
  factor = ScaleHeaderSizes(name, h, mode, x, y, z);
  // By this point h may already hold new cell sizes, so after a failure it must not reach the
  // file, whose heights are still the old ones.
  if (factor != 0) WriteReliefHeader(name, h);
}

// --- Tilt -----------------------------------------------------------------------------------

namespace {

// The lowest height of the raster and the tilt's factor and base.
struct TTiltFrame {
  // Shift is the sideways travel in cells for each mm above Low, and Base is the level at which
  // Low ends up. The defaults neither shorten nor displace.
  double Low = 0, Cosine = 1, Base = 0, Shift = 0;
};

TTiltFrame TiltFrame(const TReliefRaster& source, uint8_t cosine, float angle, float cell) {
  TTiltFrame t;
  t.Low = RasterMinHeight(source);
  if (cosine != 0) t.Cosine = std::cos(double(angle));
  t.Base = t.Low * t.Cosine;
  // A point leans sideways by its height times the sine. At 30 degrees with cells of 0.5 mm that
  // is one cell per mm, so a height of 4 mm moves 4 cells. A cell size of 0 gives no displacement.
  t.Shift = cell != 0 ? std::sin(double(angle)) / cell : 0.0;
  return t;
}

// Ramp and top of one raised cell displaced by l cells, each offered to
// put(offset from the cell, value).
template <typename Put>
void Displace(double l, double t, Put put) {
  if (l > 0) {
    // For l = 2.6 and t = 5.2 the ramp offers about 1, 3 and 5 at offsets 0, 1 and 2, and the top
    // then puts 5.2 at offset 3. Without the ramp, gaps would open between a cell's foot and its
    // displaced top.
    for (int32_t k = 0; k + 0.49995 < l; ++k) put(k, (k + 0.50005) * t / l);
  } else if (l < 0) {
    for (int32_t k = 0; k - 0.49995 > l; --k) put(k, (k - 0.50005) * t / l);
  }
  // With l = 0 this is the single put. The order of the puts does not matter, because both callers
  // keep the highest value for a cell.
  put(int32_t(std::nearbyint(l)), t);
}

void TiltAlongRows(TReliefRaster& source, TReliefRaster& destination, uint8_t cosine,
                   float angle, uint8_t progress) {
  const TTiltFrame f = TiltFrame(source, cosine, angle, source.Header.CellX);
  if (cosine != 0) {
    SetRasterMaxHeight(destination, RasterMaxHeight(source) * f.Cosine);
    SetRasterMinHeight(destination, f.Base);
  }
  const int32_t rows = std::min(source.RowCount(), destination.RowCount());
  const int32_t n = std::min(source.CellColumns, destination.CellColumns);
  std::vector<float> in = RowBuffer(source);
  std::vector<double> out(size_t(std::max(n, 1)));
  std::vector<float> written = RowBuffer(destination);
  if (progress != 0) ReliefProgressStart(rows);
  for (int32_t r = 0; r < rows; ++r) {
    ReadRasterRow(source, r, in.data());
    // Zero stands for Base here, so a cell that nothing lands on, an empty one included, comes out
    // at the lowest level. This pass therefore needs no prepared destination.
    std::fill(out.begin(), out.end(), 0.0);
    for (int32_t j = 0; j < n; ++j) {
      const double h = double(in[size_t(j)]) - f.Low;
      // The negated test also drops a NaN, which h <= 0 would let through.
      if (IsEmptyHeight(in[size_t(j)]) || !(h > 0)) continue;
      Displace(f.Shift * h, f.Cosine * h, [&](int32_t k, double v) {
        const int32_t c = j + k;
        // Material leaning over the edge is cut off, and where several cells land on one the
        // highest wins.
        if (c >= 0 && c < n) out[size_t(c)] = std::max(out[size_t(c)], v);
      });
    }
    for (int32_t j = 0; j < n; ++j) written[size_t(j)] = float(out[size_t(j)] + f.Base);
    WriteRasterRow(destination, r, written.data());
    if (progress != 0) ReliefProgressStep(r + 1);
  }
}

// Displaces across rows, so it writes into the destination cell by cell instead of through a row
// buffer. The two rasters must be different ones, or cells already raised would be read again and
// tilted twice.
void TiltAlongColumns(TReliefRaster& source, TReliefRaster& destination, uint8_t cosine,
                      float angle, uint8_t progress) {
  TTiltFrame f = TiltFrame(source, cosine, angle, source.Header.CellY);
  // The sign is turned, so a positive angle leans the relief towards lower row numbers.
  f.Shift = -f.Shift;
  const int32_t rows = std::min(source.RowCount(), destination.RowCount());
  const int32_t n = std::min(source.CellColumns, destination.CellColumns);
  if (progress != 0) ReliefProgressStart(rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t j = 0; j < n; ++j) {
      const double height = GetRasterHeight(source, j, r);
      const double h = height - f.Low;
      if (IsEmptyHeight(float(height)) || !(h > 0)) continue;
      Displace(f.Shift * h, f.Cosine * h, [&](int32_t k, double v) {
        const int32_t row = r + k;
        if (row < 0 || row >= rows) return;
        const double value = v + f.Base;
        // Comparing with what is already there keeps the highest of all contributions, and it is
        // why the cells must start at the lowest level.
        if (value > GetRasterHeight(destination, j, row))
          SetRasterHeight(destination, j, row, value);
      });
    }
    if (progress != 0) ReliefProgressStep(r + 1);
  }
}

}  // namespace

void TiltReliefRaster(TReliefRaster& source, TReliefRaster& destination, uint8_t cosine,
                      float angleY, float angleX, uint8_t progress) {
  angleY = std::clamp(angleY, -kLargestTilt, kLargestTilt);
  angleX = std::clamp(angleX, -kLargestTilt, kLargestTilt);
  if (angleY != 0 && angleX != 0) {
    TReliefRaster between;
    // Giving up here leaves the destination as the caller filled it.
    if (!AllocLike(source, between)) return;
    ClearReliefRaster(between, IsFloatRaster(source) ? double(source.Header.MinZ)
                                                     : double(source.Header.MinHeight));
    // With the cosine flag each pass shortens by its own angle: 60 degrees both ways leaves 0.5 *
    // 0.5, a quarter of the height.
    TiltAlongRows(source, between, cosine, angleY, progress);
    TiltAlongColumns(between, destination, cosine, angleX, progress);
    FreeReliefRaster(between);
  } else if (angleY != 0) {
    TiltAlongRows(source, destination, cosine, angleY, progress);
  } else if (angleX != 0) {
    TiltAlongColumns(source, destination, cosine, angleX, progress);
  } else {
    const int32_t rows = std::min(source.RowCount(), destination.RowCount());
    std::vector<float> row = RowBuffer(source);
    // Reading fills the source's width and writing takes the destination's, so the buffer must
    // hold the wider of the two.
    row.resize(std::max(row.size(), size_t(destination.CellColumns)));
    for (int32_t r = 0; r < rows; ++r) {
      ReadRasterRow(source, r, row.data());
      WriteRasterRow(destination, r, row.data());
    }
  }
}

}  // namespace zarn
