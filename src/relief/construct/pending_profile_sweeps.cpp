// Least forms (see pending_profile_sweeps.h).
#include "relief/construct/pending_profile_sweeps.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "foundation/checked_files.h"
#include "platform/files.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"
#include "shell/pending_commands.h"
#include "ui/info_panel.h"

namespace zarn {

void ReliefPathTool(uint8_t) { ShowNotAvailableNote(); }
void ContourOffsetCommand(uint8_t) { ShowNotAvailableNote(); }

namespace {

// The sweep's view of a raster and a profile, and how a height becomes a
// cell.
struct TSweep {
  TReliefRaster& Raster;
  const TProfileTableRec& Profile;
  double Lift;      // added to every height (base, less the Z offset)
  double MinWrite;  // heights at or below are not written
  float MoveZ = 0;  // the Z of a move and of an op-10 draw
  int32_t Columns, Rows;
  double OriginX, OriginY, CellX, CellY, Step, L;

  TSweep(TReliefRaster& r, const TProfileTableRec& p, double lift, double minWrite)
      : Raster(r), Profile(p), Lift(lift), MinWrite(minWrite) {
    const TReliefHeader& h = r.Header;
    Columns = std::min<int32_t>(h.Columns, r.CellColumns);
    Rows = std::min<int32_t>(h.Rows, r.RowCount());
    OriginX = h.OriginX;
    OriginY = h.OriginY;
    CellX = h.CellX;
    CellY = h.CellY;
    Step = h.HeightStep;
    L = p.Length;
  }

  // The interpolated lookup (bands).
  double P(double d) const {
    if (d >= L) return Profile.EndHeight;
    const int32_t k = std::clamp(int32_t(d / Profile.Step), 0, kProfileSamples - 2);
    return Profile.Heights[size_t(k)] + (d - k * double(Profile.Step)) / Profile.Step *
                                            (Profile.Heights[size_t(k) + 1] - Profile.Heights[size_t(k)]);
  }
  // The nearest lookup (discs).
  double Q(double d) const {
    const int32_t k = std::clamp(int32_t(d / Profile.Step), 0, kProfileSamples - 1);
    return Profile.Heights[size_t(k)];
  }

  void Write(int32_t row, int32_t column, double h) {
    if (h <= MinWrite) return;
    const int16_t v = HeightToCount((h + Lift) / Step);
    int16_t& cell = Raster.Rows[size_t(row)][size_t(column)];
    if (v > cell) cell = v;
  }

  void Disc(double cx, double cy, double z) {
    const int32_t r0 = std::max(0, int32_t(std::ceil((cy - L - OriginY) / CellY)));
    const int32_t r1 = std::min(Rows - 1, int32_t(std::floor((cy + L - OriginY) / CellY)));
    for (int32_t r = r0; r <= r1; ++r) {
      const double dy = OriginY + r * CellY - cy;
      const double c2 = L * L - dy * dy;
      if (c2 < 0) continue;
      const double c = std::sqrt(c2);
      const int32_t c0 = std::max(0, int32_t(std::ceil((cx - c - OriginX) / CellX)));
      const int32_t c1 = std::min(Columns - 1, int32_t(std::floor((cx + c - OriginX) / CellX)));
      for (int32_t i = c0; i <= c1; ++i) {
        const double dx = OriginX + i * CellX - cx;
        const double d2 = dx * dx + dy * dy;
        if (d2 > L * L) continue;
        Write(r, i, Q(std::sqrt(d2)) + z);
      }
    }
  }

  // The cells whose foot on the segment lies within it and whose distance
  // is at most L: per row, the x interval that the four linear bounds leave.
  void Band(const TElementRec& a, const TElementRec& b) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, dz = double(b.Z) - a.Z;
    const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    const double ymin = std::min(+a.Y, +b.Y) - L, ymax = std::max(+a.Y, +b.Y) + L;
    const int32_t r0 = std::max(0, int32_t(std::ceil((ymin - OriginY) / CellY)));
    const int32_t r1 = std::min(Rows - 1, int32_t(std::floor((ymax - OriginY) / CellY)));
    for (int32_t r = r0; r <= r1; ++r) {
      const double y = OriginY + r * CellY;
      double lo = -1e300, hi = 1e300;
      // lowBound <= k x + m <= highBound, for x.
      auto bound = [&](double k, double m, double low, double high) {
        if (std::fabs(k) < 1e-15) {
          if (m < low || m > high) lo = 1e300;
          return;
        }
        double u = (low - m) / k, v = (high - m) / k;
        if (u > v) std::swap(u, v);
        lo = std::max(lo, u);
        hi = std::min(hi, v);
      };
      // t x len2 = (x - ax) dx + (y - ay) dy, from 0 to len2.
      bound(dx, -a.X * dx + (y - a.Y) * dy, 0.0, len2);
      // signed distance x len = (x - ax) dy - (y - ay) dx, within +-L len.
      bound(dy, -a.X * dy - (y - a.Y) * dx, -L * len, L * len);
      if (lo > hi) continue;
      const int32_t c0 = std::max(0, int32_t(std::ceil((lo - OriginX) / CellX)));
      const int32_t c1 = std::min(Columns - 1, int32_t(std::floor((hi - OriginX) / CellX)));
      for (int32_t i = c0; i <= c1; ++i) {
        const double x = OriginX + i * CellX;
        const double t = std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / len2, 0.0, 1.0);
        const double fx = a.X + t * dx - x, fy = a.Y + t * dy - y;
        Write(r, i, P(std::sqrt(fx * fx + fy * fy)) + a.Z + t * dz);
      }
    }
  }

  // The walk: discs at every segment end and at the start of a contour
  // begun by a move; bands for segments longer than one cell.
  void Walk(const TElementRec* records, int32_t count) {
    bool havePrev = false;
    TElementRec prev{};
    uint8_t prevOp = 0;
    for (int32_t i = 0; i < count && PendingErrorCode <= 0; ++i) {
      TElementRec rec = records[i];
      const uint8_t op = rec.Op;
      if (op == kOpDraw) rec.Z = MoveZ;
      if ((op == kOpDraw || op == kOpDraw3D) && havePrev) {
        const bool same = std::fabs(rec.X - prev.X) < 0.001f && std::fabs(rec.Y - prev.Y) < 0.001f;
        if (prevOp == kOpMove && !same) Disc(prev.X, prev.Y, prev.Z);
        const double sx = double(rec.X) - prev.X, sy = double(rec.Y) - prev.Y;
        if (std::sqrt(sx * sx + sy * sy) > CellX) Band(prev, rec);
        Disc(rec.X, rec.Y, rec.Z);
      }
      if (op == kOpDraw || op == kOpDraw3D || op == kOpMove || op == 13 || op == kOpMove3D) {
        prev = rec;
        if (op == kOpMove) prev.Z = MoveZ;
        prevOp = op;
        havePrev = true;
      }
      if ((i & 4095) == 4095) CheckEscAbort();
    }
  }
};

bool SweepUsable(const TReliefRaster& raster, const TProfileTableRec& profile) {
  const TReliefHeader& h = raster.Header;
  return !raster.Rows.empty() && h.CellX > 0 && h.CellY > 0 && h.HeightStep > 0 &&
         profile.Length > 0 && profile.Step > 0 && std::isfinite(profile.Length);
}

}  // namespace

void SweepProfileAboveZero(const TElementRec* records, int32_t count, float zOffset,
                           const TProfileTableRec& profile, TReliefRaster& raster) {
  if (!SweepUsable(raster, profile)) return;
  // The Z offset moves the heights down before the 0.0005 test.
  TSweep s(raster, profile, 0.0, 0.0005);
  s.MoveZ = -zOffset;
  std::vector<TElementRec> shifted(records, records + std::max(count, 0));
  for (TElementRec& r : shifted) r.Z -= zOffset;
  s.Walk(shifted.data(), int32_t(shifted.size()));
}

void ReliefAlongPath(const std::string& profileFile, const std::string& pathFile, uint8_t,
                     uint8_t, uint8_t, uint8_t, float base, uint8_t combineMode) {
  TProfileTableRec profile;
  LoadProfileTable(profileFile, profile, 1.0f, 1.0f);
  std::ifstream in(platform::FindFileCaseInsensitive(platform::ToHostPath(pathFile)),
                   std::ios::binary);
  std::vector<TElementRec> records;
  TElementRec r{};
  while (in.read(reinterpret_cast<char*>(&r), sizeof r))
    if (std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z)) records.push_back(r);
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  if (PendingErrorCode == 0 && SweepUsable(raster, profile)) {
    TSweep s(raster, profile, base, -1e300);
    s.Walk(records.data(), int32_t(records.size()));
  }
  ReliefRasterFinish(raster, -1, combineMode);
}

}  // namespace zarn
