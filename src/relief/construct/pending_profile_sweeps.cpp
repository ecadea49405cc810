// Least forms (see pending_profile_sweeps.h).
#include "relief/construct/pending_profile_sweeps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "geometry/record_lists.h"
#include "relief/model/raster/relief_command_support.h"
#include "shell/pending_commands.h"
#include "ui/info_panel.h"

namespace zarn {

void ReliefPathTool(uint8_t) { ShowNotAvailableNote(); }
void ContourOffsetCommand(uint8_t) { ShowNotAvailableNote(); }

namespace {

// One below the lowest count WriteCell can store, so a written cell never looks empty.
constexpr int16_t kEmptyCell = -32767;

float Nearest(const TProfileTableRec& p, double d) {
  if (p.Step <= 0) return p.EndHeight;
  return p.Heights[size_t(std::clamp(int32_t(d / p.Step), 0, kProfileSamples - 1))];
}

void WriteCell(TReliefRaster& raster, int32_t column, int32_t rowIndex, double h, float base,
               uint8_t hang, uint8_t lowerWins) {
  // When hanging, heights of practically nothing or less leave the cell as it was.
  if (hang != 0 && h <= 0.0005) return;
  // With height 1.2, base 0.3 and step 0.01 the count is 150.
  const double v = std::nearbyint((h + base) / raster.Header.HeightStep);
  const int16_t c = int16_t(std::clamp(v, -32766.0, 32767.0));
  int16_t& cell = raster.Rows[size_t(rowIndex)][size_t(column)];
  if (lowerWins != 0) {
    // The empty marker is lower than any count, so it has to be tested by itself or no cell would
    // ever be filled. The raising branch needs no such test.
    if (cell == kEmptyCell || c < cell) cell = c;
  } else if (c > cell) {
    cell = c;
  }
}

// The cell range of a world box, clamped to the raster; false when empty.
bool CellRange(const TReliefRaster& raster, double x0, double y0, double x1, double y1,
               int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1) {
  const TReliefHeader& h = raster.Header;
  if (raster.Rows.empty() || h.CellX <= 0 || h.CellY <= 0) return false;
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  // The range is widened outwards to whole cells: with origin 0 and cell 1, a box from 2.3 to 4.6
  // gives 2 to 5. Callers still test the distance of each cell.
  c0 = std::max(0, int32_t(std::floor((x0 - h.OriginX) / h.CellX)));
  c1 = std::min(columns - 1, int32_t(std::ceil((x1 - h.OriginX) / h.CellX)));
  r0 = std::max(0, int32_t(std::floor((y0 - h.OriginY) / h.CellY)));
  r1 = std::min(raster.RowCount() - 1, int32_t(std::ceil((y1 - h.OriginY) / h.CellY)));
  // A box wholly outside the raster leaves a first index above its last one and so counts as
  // empty.
  return c0 <= c1 && r0 <= r1;
}

}  // namespace

float ProfileInterpolated(const TProfileTableRec& p, double d) {
  if (d >= p.Length || p.Step <= 0) return p.EndHeight;
  // Stops one short of the last sample so that k + 1 exists. With step 0.5, d 1.2 gives k = 2 and
  // lies 40 % of the way to sample 3.
  const int32_t k = std::clamp(int32_t(d / p.Step), 0, kProfileSamples - 2);
  return float(p.Heights[size_t(k)] + (d - k * double(p.Step)) / p.Step *
                                          (p.Heights[size_t(k) + 1] - p.Heights[size_t(k)]));
}

void SweepProfileDisc(const TElementRec& centre, uint8_t hang, uint8_t show,
                      TReliefRaster& raster, const TProfileTableRec& profile, float base,
                      float profileTop, uint8_t lowerWins) {
  (void)show;
  const double L = profile.Length;
  // A hanging profile is lowered by profileTop, so its height profileTop comes to lie at the Z of
  // the centre.
  const double z = centre.Z - (hang != 0 ? profileTop : 0.0f);
  int32_t c0, c1, r0, r1;
  if (!CellRange(raster, centre.X - L, centre.Y - L, centre.X + L, centre.Y + L, c0, c1, r0, r1))
    return;
  const TReliefHeader& h = raster.Header;
  for (int32_t r = r1; r >= r0; --r) {
    const double dy = h.OriginY + r * double(h.CellY) - centre.Y;
    for (int32_t c = c0; c <= c1; ++c) {
      const double dx = h.OriginX + c * double(h.CellX) - centre.X;
      const double d2 = dx * dx + dy * dy;
      if (d2 > L * L) continue;
      WriteCell(raster, c, r, Nearest(profile, std::sqrt(d2)) + z, base, hang, lowerWins);
    }
    // Esc is looked at once per row. Rows already written stay; the error code stops the loops of
    // the callers.
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      return;
    }
  }
}

void SweepProfileSegment(TElementRec p0, const TElementRec& p1, TReliefRaster& raster,
                         uint8_t lowerWins, uint8_t show, float base, uint8_t discAtEnd,
                         uint8_t hang, float profileTop, const TProfileTableRec& profile,
                         int32_t& row, const TPointBoxRec& box) {
  (void)row;
  (void)box;
  const double dx = double(p1.X) - p0.X, dy = double(p1.Y) - p0.Y, dz = double(p1.Z) - p0.Z;
  const double length = std::sqrt(dx * dx + dy * dy);
  // A piece no longer than a cell gets no band, only the disc when one is wanted, at the higher of
  // the two ends. p0 is a copy, so lifting it does not reach the caller.
  if (!(length > raster.Header.CellX)) {
    if (discAtEnd != 0) {
      if (p1.Z > p0.Z) p0.Z = p1.Z;
      SweepProfileDisc(p0, hang, show, raster, profile, base, profileTop, lowerWins);
    }
    return;
  }
  const double L = profile.Length;
  int32_t c0, c1, r0, r1;
  if (CellRange(raster, std::min(+p0.X, +p1.X) - L, std::min(+p0.Y, +p1.Y) - L,
                std::max(+p0.X, +p1.X) + L, std::max(+p0.Y, +p1.Y) + L, c0, c1, r0, r1)) {
    const TReliefHeader& h = raster.Header;
    const double top = hang != 0 ? profileTop : 0.0;
    for (int32_t r = r1; r >= r0; --r) {
      const double y = h.OriginY + r * double(h.CellY);
      for (int32_t c = c0; c <= c1; ++c) {
        const double x = h.OriginX + c * double(h.CellX);
        // t is the place along the segment, d the distance beside it. From (0, 0) to (10, 0) with
        // Z 0 to 5, a cell at (4, 3) has t 0.4 and d 3: path height 2 plus the profile at 3.
        const double t = ((x - p0.X) * dx + (y - p0.Y) * dy) / (length * length);
        // Cells before the start or past the end belong to the discs.
        if (t < 0 || t > 1) continue;
        const double d = std::abs((x - p0.X) * dy - (y - p0.Y) * dx) / length;
        if (d > L) continue;
        WriteCell(raster, c, r, p0.Z + t * dz - top + ProfileInterpolated(profile, d), base, hang,
                  lowerWins);
      }
      if (CheckEscAbort()) {
        PendingErrorCode = 1;
        return;
      }
    }
  }
  if (discAtEnd != 0)
    SweepProfileDisc(p1, hang, show, raster, profile, base, profileTop, lowerWins);
}

void SweepProfileAlongVectors(std::span<TElementRec> records, int32_t count,
                              const TPointBoxRec& box, TReliefRaster& raster, int32_t& row,
                              const TProfileTableRec& profile, float profileTop,
                              uint8_t roundEnds, float base, uint8_t show, uint8_t hang,
                              uint8_t progress, uint8_t lowerWins) {
  (void)progress;
  // Guards against a count larger than the records handed over.
  count = std::min<int32_t>(count, int32_t(records.size()));
  bool havePrev = false;
  TElementRec prev{};
  for (int32_t i = 0; i < count && PendingErrorCode == 0; ++i) {
    TElementRec& r = records[size_t(i)];
    // Written into the caller's records, not into a copy.
    if (r.Op == kOpDraw) r.Z = 0;
    if ((r.Op == kOpDraw || r.Op == kOpDraw3D) && havePrev) {
      // The start of a contour gets its own disc, since a segment adds one only at its end.
      if (prev.Op == kOpMove && roundEnds != 0 &&
          (std::abs(prev.X - r.X) >= 0.001f || std::abs(prev.Y - r.Y) >= 0.001f))
        SweepProfileDisc(prev, hang, show, raster, profile, base, profileTop, lowerWins);
      // A joint followed by a kOpDraw always gets a disc, which closes the wedge between two bands
      // on the outer side of a bend; otherwise roundEnds decides.
      const uint8_t disc =
          (i + 1 < count && records[size_t(i) + 1].Op == kOpDraw) ? uint8_t(1) : roundEnds;
      SweepProfileSegment(prev, r, raster, lowerWins, show, base, disc, hang, profileTop, profile,
                          row, box);
    }
    if (r.Op == kOpDraw || r.Op == kOpDraw3D || r.Op == 13 || r.Op == kOpMove3D) {
      prev = r;
      havePrev = true;
    } else if (r.Op == kOpMove) {
      prev = r;
      prev.Z = 0;
      havePrev = true;
    }
  }
}

void SweepProfileFileStream(const std::string& file, uint8_t roundEnds, uint8_t show,
                            const TPointBoxRec& box, TReliefRaster& raster, int32_t& row,
                            uint8_t hang, float base) {
  TProfileTableRec profile;
  // The table comes from the preview file, so that must be written before the call; a table
  // without length or step sweeps nothing.
  LoadProfileTable(kProfilePreviewFile, profile, 1.0f, 1.0f);
  if (profile.Length == 0 || profile.Step == 0) return;
  // If the profile rises away from the path, the lower height wins where pieces overlap, so that
  // one piece does not fill the groove of its neighbour.
  const uint8_t lowerWins = ProfileRises(profile) ? 1 : 0;
  float top = 0;
  if (hang != 0) ProfileMaxHeight(profile, top);
  std::vector<TElementRec> all = LoadRecordList(file);
  std::vector<TElementRec> contour;
  // Sweeps the contour gathered so far and empties it; a lone start point is dropped.
  auto sweep = [&] {
    if (contour.size() > 1)
      SweepProfileAlongVectors(contour, int32_t(contour.size()), box, raster, row, profile, top,
                               roundEnds, base, show, hang, 0, lowerWins);
    contour.clear();
  };
  for (TElementRec r : all) {
    if (PendingErrorCode != 0) return;
    if (r.Op == kOpMove) {
      sweep();
      contour.push_back(r);
    } else if (r.Op == kOpDraw && r.Z <= -10000) {
      // A draw this deep is a pen-up link: it ends the contour and, turned into a move, starts the
      // next.
      sweep();
      r.Op = kOpMove;
      contour.push_back(r);
    } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      contour.push_back(r);
    }
  }
  // No move follows the last contour, so it is swept here.
  if (PendingErrorCode == 0) sweep();
}

}  // namespace zarn
