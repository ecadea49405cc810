// The profile sweeps: a cross-section profile swept along paths of element
// records into a 16-bit construction raster, centred on the path, with a
// disc at joints and, on request, at the ends; the same for a path file of
// any length, read in blocks; and the clipped form of the tool path
// preview. The band scan of a segment's quad and the two profile lookups
// are shared with the one-sided band (profile_band) and later kinds.
//
// Ops of the path: 11 move-to (its Z taken as 0), 13 and 27 contour starts
// that keep their Z, 10 draw-to (its Z set to 0 in the record), 12 draw-to
// at its own Z; any other op is passed over.
//
// The kernels write into a raster the caller made (ReliefRasterCreate) and
// merges (ReliefRasterFinish). A confirmed Esc sets the pending error code
// to 1 and every kernel stops at the next record or scan line.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/element_records.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"

namespace zarn {

// The path contours a command sweeps.
inline constexpr int32_t kSweepBlockRecords = 200000;

// The threads SweepProfileFileStream runs on when it draws nothing on the
// screen; 0 takes the machine's cores (at most 8) for large sweeps, a count
// forces that many. Tests set 1 to compare.
extern int32_t SweepThreads;

// --- Profile lookups and the band scan --------------------------------------------

// P(d): the end height at or beyond the length, else linear between the
// samples around d.
float ProfileHeightAt(const TProfileTableRec& profile, float d);
// Q(d): the sample at Trunc(d / step); the end height at or beyond the length.
float ProfileNearestHeight(const TProfileTableRec& profile, float d);

struct TQuadCorner {
  float X, Y;
};
using TQuadCorners = std::array<TQuadCorner, 4>;
// Scan conversion of a quad: lines from SnapToRow of its highest corner
// downward by the cell size Y, down to its lowest corner and never below
// the raster's origin. The edges are visited 3-0, 0-1, 1-2, 2-3; the first
// two strict crossings make the span, given to span(xa, xb, y) in the order
// found. A line through a corner or with an odd number of crossings is
// moved by retryStep (up when positive) and tried again, at most `tries`
// times in all; the move stays for the lines that follow. (A template, so
// that the per-span work of the sweeps is compiled into the scan.)
template <typename Span>
void ScanProfileQuad(const TReliefRaster& raster, const TQuadCorners& c, float retryStep,
                     int32_t tries, Span&& span) {
  const TReliefHeader& h = raster.Header;
  if (!(h.CellY > 0)) return;
  float high = c[0].Y, low = c[0].Y;
  for (const TQuadCorner& q : c) {
    high = std::max(high, q.Y);
    low = std::min(low, q.Y);
  }
  if (!std::isfinite(high) || !std::isfinite(low)) return;
  static constexpr int kEdges[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
  const double start = SnapToRow(raster, high);
  double shift = 0;
  for (double k = 0;; ++k) {
    if (double(float(start - k * h.CellY + shift)) < low ||
        start - k * h.CellY + shift < h.OriginY)
      break;
    for (int32_t attempt = 0; attempt < tries; ++attempt) {
      const float y = float(start - k * h.CellY + shift);
      float xs[2];
      int found = 0;
      bool corner = false;
      for (const auto& e : kEdges) {
        const TQuadCorner& a = c[size_t(e[0])];
        const TQuadCorner& b = c[size_t(e[1])];
        if (a.Y == y) {
          corner = true;
          break;
        }
        const double dy = double(b.Y) - a.Y;
        if (dy == 0) continue;
        const double t = (double(y) - a.Y) / dy;
        if (t > 0 && t < 1) {
          xs[found++] = float(a.X + t * (double(b.X) - a.X));
          if (found == 2) break;
        }
      }
      if (found == 2) {
        span(xs[0], xs[1], y);
        break;
      }
      if (!corner && found == 0) break;
      shift += retryStep;
    }
  }
}

// A height in mm to a cell count: Round(height / step), held inside the
// 16-bit range above the empty mark.
int16_t HeightToCount(double height, float step);

// --- The centred sweep --------------------------------------------------------------

void SweepProfileAlongVectors(std::span<TElementRec> records, int32_t count, const TBoxRec& box,
                              TReliefRaster& raster, int32_t& rowIndex,
                              const TProfileTableRec& profile, float profileTop,
                              uint8_t roundEnds, float base, uint8_t show, uint8_t hang,
                              uint8_t progress, uint8_t lowerWins);
// One segment's band and, with discAtEnd 1, the disc at P1; a segment no
// longer than one cell gets no band, only (with discAtEnd 1) a disc at P0
// raised to the higher Z of its ends.
void SweepProfileSegment(const TElementRec& p0, const TElementRec& p1, TReliefRaster& raster,
                         uint8_t lowerWins, uint8_t show, float base, uint8_t discAtEnd,
                         uint8_t hang, float profileTop, const TProfileTableRec& profile,
                         int32_t& rowIndex, const TBoxRec& box);
void SweepProfileDisc(const TElementRec& centre, uint8_t hang, uint8_t show,
                      TReliefRaster& raster, const TProfileTableRec& profile, float base,
                      float profileTop, uint8_t lowerWins);
// The profile from SPVERL.TMP (nothing for a length or step of 0): a groove
// (ProfileRises) combines by the lower value, a ridge by the greater.
void SweepProfileFile(std::span<TElementRec> records, int32_t count, const TBoxRec& box,
                      uint8_t progress, uint8_t hang, uint8_t show, float base,
                      uint8_t roundEnds, int32_t& rowIndex, TReliefRaster& raster);
// The same for a path file of any length, in blocks of 200,000 records,
// contour by contour (op-10 links at Z -10000 or lower start a contour). A
// contour longer than the buffer is swept in pieces of 200,000 records that
// share their joint record.
void SweepProfileFileStream(const std::string& elementFile, uint8_t roundEnds, uint8_t show,
                            const TBoxRec& box, TReliefRaster& raster, int32_t& rowIndex,
                            uint8_t hang, float base);
// The tool path preview's form: heights P(d) + z - zOffset (discs Q(d)),
// no base, cells at or below 0.0005 left alone, the greater value wins; a
// disc at the end of every segment and at the start of every contour.
void SweepProfileAboveZero(std::span<TElementRec> records, int32_t count, float zOffset,
                           const TProfileTableRec& profile, TReliefRaster& raster);

}  // namespace zarn
