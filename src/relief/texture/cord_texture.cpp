/*
 * Makes a relief of slanted strands: a profile is swept along the picked lines into one raster,
 * short bands across the lines go into a second raster of the same grid, and the two are joined
 * cell by cell. CordRaster does this work for the construction frame and for ComputeCord alike,
 * taking its measures from CordSizes and the places of the bands from CordStations. CordKind wraps
 * one TCordProps in the callbacks that the frame runs. Failures travel through PendingErrorCode,
 * so it is tested between the steps.
 */
#include "relief/texture/cord_texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/line_patterns.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curve_dialog.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/texture_kind_support.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"

namespace zarn {

namespace {

constexpr int16_t kEmptyCell = -32767;
constexpr int32_t kBandProfileKind = 6;

// The direction of travel at a station, as the cross bands take it.
double StationDirection(const TCordStation& s) {
  // A step below 0.0001 in X counts as 0.0001, which keeps the division defined: a vertical line
  // gives almost 90 or -90 degrees by the sign of dy. atan covers just the right half plane, so pi
  // is added for a line running left.
  double dx = double(s.At.X) - s.From.X;
  const double dy = double(s.At.Y) - s.From.Y;
  if (std::abs(dx) < 0.0001) dx = 0.0001;
  return std::atan(dy / dx) + (dx < 0 ? std::numbers::pi : 0.0);
}

void HoldCord(TCordProps& p) {
  p.Value2 = HeldTo(p.Value2, 10, 100);
  p.Value3 = HeldTo(p.Value3, -90, 100);
  p.Value4 = HeldTo(p.Value4, -80, 80);
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
}

// The lambdas hold a reference to p, so the caller's TCordProps must outlive the returned kind.
// The entry numbers in Entries and the cases in Choose have to stay in step.
TConstructionKind CordKind(TCordProps& p) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindCord);
  kind.Title = GetText(2573, -39);
  kind.Shape = kAnyShape;
  kind.Op12Mode = 1;
  kind.Join = TPenUpJoin::kAfterRaster;
  kind.Mode = &p.Mode;
  kind.ProfileName = &p.Profile;
  kind.Read = [&p](int32_t n) {
    p = TCordProps{};
    if (n > 0)
      ReadCordProperties(n, p);
    else
      p.Value4 = 30;  // a new cord starts slanted
    HoldCord(p);
  };
  kind.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[1] = GetText(kProfileEntryText, -39);
    menu.Icons[1] = "OEFFNEN";
    SetValueEntry(menu, 2, 2574, " ", p.Value2, "QuerVerlauf");
    SetValueEntry(menu, 3, 2575, " ", p.Value3, "QuerAbstand");
    SetValueEntry(menu, 4, 2576, " ", p.Value4, "QuerWinkel");
    SetBaseEntry(menu, 5, " ", p.LowerLimit);
    return 5;
  };
  kind.Choose = [&p](int32_t item, TConstructionRun& run) {
    uint8_t exit = 0;
    switch (item) {
      case 1: ProfileCurveChooser(p.Profile, kTextureProfileNameLength, run.Panel, 1); break;
      case 2: AskRealSpinner(GetText(2574, -6), 2, p.Value2, 10, 100, 5, exit); break;
      case 3: AskRealSpinner(GetText(2575, -6), 3, p.Value3, -90, 100, 5, exit); break;
      case 4: AskRealSpinner(GetText(2576, -6), 4, p.Value4, -80, 80, 5, exit); break;
      case 5: AskBaseHeight(p.LowerLimit, item); break;
      default: break;
    }
  };
  kind.Accept = [&p](TConstructionRun&) {
    if (!p.Profile.empty()) return true;
    ShowWarning(GetText(kNoProfileText, -39));
    return false;
  };
  kind.ResolveProfile = ResolveCordProfile;
  kind.Kernel = [&p](TReliefRaster& raster, TConstructionRun& run) {
    CordRaster(raster, p.Profile, run.Show ? 1 : 0, p.LowerLimit, p.Value2, p.Value3, p.Value4);
  };
  kind.Write = [&p] { WriteCordProperties(kSelectionFile, p); };
  return kind;
}

}  // namespace

std::vector<TCordStation> CordStations(const std::vector<TElementRec>& records, int32_t count,
                                       double t) {
  std::vector<TCordStation> stations;
  if (count < 2) return stations;
  // One period is a dash and a gap of t / 2 each, the gap given as a negative length: t = 4 makes
  // 2 and -2.
  TLinePatternRec pattern{};
  pattern.Count = 2;
  pattern.Total = float(t);
  pattern.Dashes[0] = float(t / 2);
  pattern.Dashes[1] = float(-t / 2);
  // Jumps between contours are counted too, which can only enlarge the capacity. A length of 100
  // with t = 4 and 2 records gives 100 + 8 + 16 = 124.
  double length = 0;
  for (int32_t i = 1; i < count; ++i)
    length += std::hypot(double(records[size_t(i)].X) - records[size_t(i) - 1].X,
                         double(records[size_t(i)].Y) - records[size_t(i) - 1].Y);
  // The dashed copy grows with the lines: two records a dash, and a few
  // more for the corners.
  int32_t capacity = int32_t(std::min(2.0e9, 4 * length / t + 4.0 * count + 16));
  std::vector<TElementRec> dashed;
  ApplyLinePattern(records.data(), count, dashed, capacity, pattern, 1);
  // From here capacity is taken as the number of records in use; the clamp keeps the resize from
  // adding blank ones.
  dashed.resize(size_t(std::clamp<int32_t>(capacity, 0, int32_t(dashed.size()))));
  // A final piece shorter than this, 0.2 for t = 4, says little about the direction, so From goes
  // back one more record where there is one.
  const double shortSegment = t / 20;
  auto stationAt = [&](const std::vector<TElementRec>& r, size_t i) {
    TCordStation s{r[i], r[i]};
    if (i > 0) {
      s.From = r[i - 1];
      if (std::hypot(double(r[i].X) - s.From.X, double(r[i].Y) - s.From.Y) < shortSegment && i > 1)
        s.From = r[i - 2];
    }
    return s;
  };
  for (size_t i = 1; i + 1 < dashed.size(); ++i) {
    if (dashed[i].Op != kOpMove && dashed[i + 1].Op == kOpMove)
      stations.push_back(stationAt(dashed, i));
  }
  // A fitted pattern fills the last contour with whole periods, so its last
  // drawn piece is followed by the closing gap as every other piece is: its
  // end is a station too (a contour of exactly k periods gets k).
  size_t lastMove = 0;
  double lastLength = 0;
  for (int32_t i = 0; i < count; ++i)
    if (records[size_t(i)].Op == kOpMove) lastMove = size_t(i);
  for (size_t i = lastMove + 1; i < size_t(count); ++i)
    lastLength += std::hypot(double(records[i].X) - records[i - 1].X,
                             double(records[i].Y) - records[i - 1].Y);
  // With t = 4 a last contour of 8 counts 2 periods and its end becomes a station; one of 5 rounds
  // to 1 and is left to the distance test below.
  if (dashed.size() >= 2 && dashed.back().Op != kOpMove && std::nearbyint(lastLength / t) >= 2)
    stations.push_back(stationAt(dashed, dashed.size() - 1));
  // If the end was just added, the distance is about 0 and no second station is set there.
  const TElementRec& last = records[size_t(count) - 1];
  const TElementRec& before = stations.empty() ? records[0] : stations.back().At;
  if (std::hypot(double(last.X) - before.X, double(last.Y) - before.Y) >= 0.9 * t)
    stations.push_back(stationAt(records, size_t(count) - 1));
  return stations;
}

// For w = 10, v = 50 and a = 20 the half band is 10 - 5 = 5, the step 10 + 2 = 12 and the band
// value 5. The floors matter at the ends of the ranges: v = 100 would otherwise leave a band of no
// length.
TCordSizes CordSizes(double w, double v, double a) {
  TCordSizes s;
  s.HalfBand = std::max(w - w * v / 100, 0.01);
  s.Step = std::max(v * w / 50 + std::max(v * (a / 100) * w / 50, 0.01), w / 10);
  s.BandValue = std::max(v * w / 100, 0.01);
  return s;
}

void ResolveCordProfile(std::string& name) {
  // The length test must come first: for a shorter name size() - 4 would wrap round and compare
  // would throw.
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".PLI") == 0) {
    ProjectFileResolve(name, kTextureProfileNameLength);
    return;
  }
  ResolveStandardProfile(name, kTextureProfileNameLength, CurveQuality);
}

void CordRaster(TReliefRaster& p, const std::string& profile, uint8_t show, float base,
                float crossCourse, float crossSpacing, float crossAngle) {
  if (profile.empty() || p.Rows.empty()) return;
  std::vector<TElementRec> records;
  int32_t count = 0;
  LoadSelectionBuffer(records, count);
  std::vector<TProfilePointRec> points;
  int32_t pointCount = 0;
  ReadProfilePoints(profile, points, pointCount);
  if (count < 2 || pointCount < 2) return;
  TPointBoxRec box{};
  ElementBufferBox(records, count, box);
  TProfileTableRec cord;
  ResampleProfile(points, pointCount, cord, 1.0f, 1.0f);
  // The sweep sets the Z of plain draws to 0; the stations read the lines
  // as they were picked.
  const std::vector<TElementRec> lines(records.begin(), records.begin() + count);
  int32_t row = 0;
  SweepProfileAlongVectors(records, count, box, p, row, cord, 0, 1, base, show, 0, 1, 0);
  if (PendingErrorCode != 0) return;
  const TCordSizes sizes = CordSizes(cord.Length, crossCourse, crossSpacing);
  WriteStandardProfile(kBandProfileKind, kSelectionProfileWork, float(sizes.BandValue), 0);
  TProfileTableRec band;
  LoadProfileTable(kSelectionProfileWork, band, 1.0f, 1.0f);
  TReliefRaster q;
  q.Header = p.Header;
  if (!AllocRasterRows(q)) {
    PendingErrorCode = 1;
    return;
  }
  // Starting from empty cells lets the join below tell a place without a band from a band of
  // height 0.
  FillRaster(q, kEmptyCell);
  const double cross = double(crossAngle) * std::numbers::pi / 180;
  for (const TCordStation& s : CordStations(lines, count, sizes.Step)) {
    // Square to the line, then turned by the cross angle: a line along +X with 30 degrees gives 0
    // + 90 + 30 = 120. With a half band of 5 the band runs from (2.5, -4.33) to (-2.5, 4.33) about
    // the station.
    const double a = StationDirection(s) + std::numbers::pi / 2 + cross;
    const double ox = sizes.HalfBand * std::cos(a), oy = sizes.HalfBand * std::sin(a);
    const TElementRec from{kOpMove, float(s.At.X - ox), float(s.At.Y - oy), 0};
    const TElementRec to{kOpDraw, float(s.At.X + ox), float(s.At.Y + oy), 0};
    SweepProfileDisc(from, 0, show, q, band, 0, 0, 0);
    SweepProfileSegment(from, to, q, 0, show, 0, 1, 0, 0, band, row, box);
    // Leaves the loop and not the function, so that q is still freed.
    if (PendingErrorCode != 0) break;
  }
  if (PendingErrorCode == 0) {
    const int32_t columns = std::min(p.CellColumns, int32_t(p.Header.Columns));
    for (int32_t r = 0; r < p.RowCount(); ++r) {
      int16_t* cells = p.Rows[size_t(r)].get();
      const int16_t* over = q.Rows[size_t(r)].get();
      for (int32_t c = 0; c < columns; ++c) {
        if (cells[c] == kEmptyCell) continue;
        // A body height of 400 under a band of 150 becomes 550; without a band the cell is
        // emptied. Clamping at -32766 keeps a sum from turning into the empty mark.
        cells[c] = over[c] == kEmptyCell
                       ? kEmptyCell
                       : int16_t(std::clamp(int32_t(cells[c]) + over[c], -32766, 32767));
      }
    }
  }
  FreeRaster(q);
}

void ComputeCord(const std::string& profile, uint8_t mode, uint8_t show, float base,
                 float crossCourse, float crossSpacing, float crossAngle) {
  if (profile.empty()) return;
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0)
    CordRaster(raster, profile, show, base, crossCourse, crossSpacing, crossAngle);
  // Called after a failure as well, to end what ReliefRasterCreate began.
  ReliefRasterFinish(raster, keep, mode);
}

void CordCommand(uint8_t isNew) {
  TCordProps p;
  RunConstructionCommand(CordKind(p), isNew);
}

void RecomputeCord(int32_t n) {
  TCordProps p;
  RunRecomputeFrame(CordKind(p), n);
}

}  // namespace zarn
