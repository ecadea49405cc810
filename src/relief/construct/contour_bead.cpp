/*
 * Sweeps a profile curve along the selected contours and raises raster cells to the relief's
 * height plus the profile's, after an optional fill of the inside. The selection file is read in
 * blocks and cut into contours; each contour is drawn as bands along its segments and discs at its
 * start, end and sharper corners. Cells are only ever raised, so overlapping pieces may come in
 * any order. The menu command and the recompute share one description whose callbacks work on a
 * single static state, while a direct entry takes its values as arguments. PendingErrorCode
 * carries an abort through these layers.
 */
#include "relief/construct/contour_bead.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_span_scan.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_path.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int16_t kKindCode = -977;
constexpr int16_t kTitleText = 2220;
constexpr int16_t kProfileText = 1951;
constexpr int16_t kFillText = 2221;
constexpr int16_t kYesText = 100, kNoText = 101;
constexpr int16_t kBaseText = 1969;
constexpr int16_t kNoProfileText = 2693;
constexpr int16_t kBaseRow = 6;
constexpr uint8_t kOrMode = 1;
constexpr uint32_t kBlockRecords = 200000;
// A plain draw record whose Z is at or below this depth counts as a pen-up move and starts a new
// contour.
constexpr float kPenUpDepth = -10000.0f;
constexpr int kRowTries = 6;
enum : int32_t { kItemProfile = 1, kItemFill, kItemBase };

// Shared by the callbacks of the construction description and by the command itself, which clears
// the flag before and after a run.
struct TBeadState {
  TFillProps p;
  bool missing = false;  // the profile of a new object could not be read
};

// The callbacks keep references into this object after BeadKind has returned, so it must be
// static.
TBeadState& State() {
  static TBeadState s;
  return s;
}

struct TPt {
  double X, Y;
};

// The bead's drawing into the construction raster.
class BeadSweep {
 public:
  // Keeps references to the raster, the profile and the sample, so all three must outlive the
  // sweep. The column limit is the smaller of the header's count and the cells a row holds, which
  // keeps spans inside the row.
  BeadSweep(TReliefRaster& raster, const TProfileTableRec& profile, const TReliefRaster& sample,
            float base, bool show)
      : r_(raster), prof_(profile), sample_(sample), base_(base), show_(show),
        h_(raster.Header),
        columns_(std::min<int32_t>(int32_t(raster.Header.Columns), raster.CellColumns)) {}

  // One collected contour (move-tos, draws at their points).
  void Contour(const std::vector<TElementRec>& list) {
    // A sliding window of up to three points: a segment waits until the point after it is known,
    // because the joint at its end depends on it. Points A, B, C, D give the disc at A, then the
    // segments (A, B, C), (B, C, D) and last (C, D) without a successor.
    std::vector<TPt> w;
    const TElementRec* prev = nullptr;
    for (const TElementRec& rec : list) {
      if (PendingErrorCode != 0) return;
      AdvanceProgressBarTimed(++done_);
      const bool draw = rec.Op == kOpDraw || rec.Op == kOpDraw3D;
      if (draw) {
        // A repeated vertex is passed over, as it gives no direction. The first draw after a move
        // is let through even at the same place, so such a contour still leaves a disc.
        if (prev != nullptr && (prev->Op == kOpMove || !SameVertex(*prev, rec))) {
          if (prev->Op == kOpMove) {
            Disc({prev->X, prev->Y});
            w.assign(1, TPt{prev->X, prev->Y});
          }
          w.push_back({rec.X, rec.Y});
          if (w.size() == 3) {
            Segment(w[0], w[1], &w[2]);
            w.erase(w.begin());
          }
        }
      } else if (w.size() == 2) {
        // A move ends the contour, so the waiting segment is drawn without a successor.
        Segment(w[0], w[1], nullptr);
        w.clear();
      } else {
        w.clear();
      }
      prev = &rec;
    }
    if (w.size() == 2 && PendingErrorCode == 0) Segment(w[0], w[1], nullptr);
  }

 private:
  // The relief's raw count at the cell nearest to the point. Points outside take the nearest
  // border cell, and a sample without cells gives 0.
  int32_t Sample(double x, double y) const {
    const TReliefHeader& s = sample_.Header;
    const int32_t rows = sample_.RowCount(), cols = std::min<int32_t>(s.Columns, sample_.CellColumns);
    if (rows <= 0 || cols <= 0 || sample_.Rows.empty()) return 0;
    const int32_t c = std::clamp(RoundCellIndex((x - s.OriginX) / s.CellX), 0, cols - 1);
    const int32_t rw = std::clamp(RoundCellIndex((y - s.OriginY) / s.CellY), 0, rows - 1);
    return sample_.Rows[size_t(rw)][size_t(c)];
  }

  int32_t Count(double height) const { return HeightToCount(height, h_.HeightStep); }

  // The sum of relief and profile counts arrives in 32 bits and is narrowed here. The strict
  // comparison leaves cells that are already as high untouched.
  void Raise(int16_t& cell, int32_t v) {
    const int16_t c = HeightToCount(double(v));
    if (c > cell) cell = c;
  }

  // Turns Esc into pending code 1. The result is also true when another error was already pending,
  // so callers can stop on either.
  bool Escaped() {
    if (CheckEscAbort()) PendingErrorCode = 1;
    return PendingErrorCode != 0;
  }

  // Draws the profile around one point: a cell within the profile's length takes the height at its
  // distance from the centre. The relief height is read once, at the centre, so the whole disc
  // stands on one level.
  void Disc(TPt p) {
    const double len = prof_.Length;
    const int32_t s0 = Sample(p.X, p.Y);
    TBoxRec box{};
    box.Min = {kOpBoxMin, float(p.X - len), float(p.Y - len)};
    box.Max = {kOpBoxMax, float(p.X + len), float(p.Y + len)};
    double top = 0, bottom = 0;
    ScanLineRange(top, bottom, r_, box);
    const double cy = h_.CellY;
    // The number of lines comes from these values; a cell height that is not positive or a range
    // that is not finite would give no usable loop limit.
    if (!(cy > 0) || !std::isfinite(top) || !std::isfinite(bottom)) return;
    const double lines = std::floor((top - bottom) / cy);
    for (double k = 0; k <= lines; ++k) {
      const double y = float(top - k * cy);
      const double dy = y - p.Y;
      if (dy * dy > len * len) continue;
      const double b = std::sqrt(len * len - dy * dy);
      // The clamp comes before the conversion, because converting a double outside the range of
      // int32_t is undefined.
      int32_t c0 = int32_t(std::clamp(std::trunc((p.X - b - h_.OriginX) / h_.CellX), -1e9, 1e9));
      int32_t c1 = RoundCellIndex((p.X + b - h_.OriginX) / h_.CellX);
      if (c0 < 0) c0 = 0;
      if (c0 >= columns_ || c1 < 0) continue;
      if (c1 >= columns_) c1 = columns_ - 1;
      int32_t row = 0;
      RasterRowAt(r_, row, float(y));
      // RasterRowAt selects the row through this global, so the pointer is taken straight after
      // the call.
      int16_t* cells = CurrentRasterRow;
      for (int32_t i = c0; i <= c1; ++i) {
        const double x = double(i) * h_.CellX + h_.OriginX;
        const double dist = std::hypot(x - p.X, y - p.Y);
        if (dist > len) continue;
        // Takes the sample at or before the distance, without interpolation: a distance of 1.3 at
        // a step of 0.5 gives index 2. The cap keeps a cell at the very edge inside the table.
        const size_t j = std::min<size_t>(size_t(dist / prof_.Step), kProfileSamples - 1);
        Raise(cells[i], s0 + Count(double(prof_.Heights[j]) + base_));
      }
      if (show_) DrawRasterSpanScreen(r_, c0, c1, WorldToScreenY(float(y)));
    }
    Escaped();
  }

  // Draws the band from A to B and closes the joint at B. C is the next point, or null at the end
  // of the contour.
  void Segment(TPt a, TPt b, const TPt* c) {
    const double len = prof_.Length;
    const double abx = b.X - a.X, aby = b.Y - a.Y, ab = std::hypot(abx, aby);
    // Less than half a cell long, the segment is covered by a disc at A.
    if (ab <= h_.CellX / 2) {
      Disc(a);
      return;
    }
    float nx = 0, ny = 0;
    NormalVector(float(a.X), float(a.Y), float(b.X), float(b.Y), float(len), nx, ny);
    const TPt N{nx, ny};
    auto add = [](TPt p, TPt v, double s) { return TPt{p.X + s * v.X, p.Y + s * v.Y}; };
    // Stays true when the way from B to C is too short to give a direction; the disc then covers
    // the joint.
    bool sharp = true;
    if (c != nullptr) {
      const double bcx = c->X - b.X, bcy = c->Y - b.Y, bc = std::hypot(bcx, bcy);
      if (ab > 0.0001 && bc > 0.0001) {
        // The two unit directions add up to a vector of length 2 * cos(half the turn). The limit
        // is about 1.9997, so a turn above 2 degrees is sharp: 10 degrees gives 1.9924, while 1
        // degree gives 1.99992 and counts as gentle.
        const double ux = abx / ab + bcx / bc, uy = aby / ab + bcy / bc;
        const double limit = 2 * std::sin(89.0 * M_PI / 180.0);
        sharp = ux * ux + uy * uy < limit * limit;
      }
    }
    std::vector<TPt> poly;
    if (c != nullptr && !sharp) {
      float mx = 0, my = 0;
      NormalVector(float(b.X), float(b.Y), float(c->X), float(c->Y), float(len), mx, my);
      const TPt M{mx, my};
      // Orientation of C, B, A: a left turn puts the wedge on the -N side.
      const double turn = (b.X - c->X) * (a.Y - c->Y) - (b.Y - c->Y) * (a.X - c->X);
      // For A (0, 0), B (1, 0), C (2, 1) the value is 1 - 2 = -1, a left turn. The polygon then
      // gets an extra corner on the outer side of the bend, between the normals of the two
      // segments, which closes the gap between their bands.
      if (turn < 0)
        poly = {add(b, N, 1), b, add(b, M, -1), add(b, N, -1), add(a, N, -1), add(a, N, 1)};
      else
        poly = {add(b, M, 1), b, add(b, N, -1), add(a, N, -1), add(a, N, 1), add(b, N, 1)};
    } else {
      // At a sharp joint or at the end the band is a plain rectangle, one profile length to either
      // side of the line.
      poly = {add(a, N, -1), add(b, N, -1), add(b, N, 1), add(a, N, 1)};
    }
    FillBand(poly, a, b);
    // At a gentle bend the wedge has already closed the joint, so the disc is saved.
    if (c == nullptr || sharp) Disc(b);
  }

  // Scans the polygon line by line. Each cell in a line's span takes the profile height at its
  // distance from the segment, on the relief height at the nearest point of the line.
  void FillBand(const std::vector<TPt>& poly, TPt a, TPt b) {
    double minY = poly[0].Y, maxY = poly[0].Y;
    for (const TPt& p : poly) minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    const double cy = h_.CellY;
    if (!(cy > 0)) return;
    const double top = SnapToRow(r_, float(maxY));
    const double low = std::max(minY - cy / 2, double(h_.OriginY));
    const double abx = b.X - a.X, aby = b.Y - a.Y, ab2 = abx * abx + aby * aby;
    const double lines = std::floor((top - low) / cy);
    std::vector<double> xs;
    for (double k = 0; k <= lines; ++k) {
      double y = top - k * cy;
      bool even = false;
      // A line through a corner can meet both edges there and give an odd number of crossings. It
      // is then moved up by a twentieth of a cell and tried again, at most five times, so by no
      // more than a quarter of a cell.
      for (int t = 0; t < kRowTries && !even; ++t) {
        if (t > 0) y += cy / 20;
        xs.clear();
        for (size_t e = 0; e < poly.size(); ++e) {
          const TPt& p = poly[e];
          const TPt& q = poly[(e + 1) % poly.size()];
          const double dy = q.Y - p.Y;
          // A horizontal edge has no single crossing and would divide by zero; its neighbours
          // supply the ends of the span.
          if (dy == 0) continue;
          const double u = (y - p.Y) / dy;
          if (u >= 0 && u <= 1) xs.push_back(p.X + u * (q.X - p.X));
        }
        even = xs.size() % 2 == 0;
      }
      if (!even || xs.empty()) continue;
      const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
      int32_t cl = 0, cr = 0;
      if (!SpanColumns(h_, columns_, float(*lo), float(*hi), cl, cr)) continue;
      int32_t row = 0;
      RasterRowAt(r_, row, float(y));
      int16_t* cells = CurrentRasterRow;
      for (int32_t i = cl; i <= cr; ++i) {
        const double x = double(i) * h_.CellX + h_.OriginX;
        // The foot on the segment, or B beyond it.
        double t = ab2 > 0 ? ((x - a.X) * abx + (y - a.Y) * aby) / ab2 : 1;
        if (t < 0 || t > 1) t = 1;
        const double fx = a.X + t * abx, fy = a.Y + t * aby;
        const double d = std::hypot(x - fx, y - fy);
        Raise(cells[i], Count(double(ProfileNearestHeight(prof_, float(d))) + base_) +
                            Sample(fx, fy));
      }
      if (show_) DrawRasterSpanScreen(r_, cl, cr, WorldToScreenY(float(y)));
      if (Escaped()) return;
    }
  }

  TReliefRaster& r_;
  const TProfileTableRec& prof_;
  const TReliefRaster& sample_;
  float base_;
  bool show_;
  const TReliefHeader& h_;
  int32_t columns_;
  // Counts records over all contours, so the progress bar runs on from one contour to the next.
  int32_t done_ = 0;
};

// The selection's contours, read in blocks and handed to the sweep one by one.
void SweepSelectionContours(BeadSweep& sweep) {
  TFileVar f;
  Assign(f, kSelectionFile);
  // FileMode is a global that applies to the opening, so it is set for this Reset and put back
  // right after it.
  FileMode = 0;
  Reset(f, uint32_t(kElementRecSize), 0);
  FileMode = 2;
  if (!f.IsOpen()) return;
  OpenProgressBar(int32_t(FileSize(f)));
  // The contour list lives outside the block loop, so a contour that crosses a block border stays
  // in one piece.
  std::vector<TElementRec> block(kBlockRecords), contour;
  for (;;) {
    uint32_t got = 0;
    BlockRdL(f, block.data(), kBlockRecords, got);
    for (uint32_t i = 0; i < got && PendingErrorCode != 1; ++i) {
      TElementRec r = block[i];
      if (r.Op == kOpMove || (r.Op == kOpDraw && r.Z <= kPenUpDepth)) {
        // A new start completes the contour before it. At the first record the list is still empty
        // and the call does nothing.
        sweep.Contour(contour);
        contour.clear();
        // A pen-up draw becomes a real move, since the sweep recognises the start of a contour by
        // that operation.
        r.Op = kOpMove;
        contour.push_back(r);
      } else if (r.Op == kOpDraw3D || r.Op == kOpDraw) {
        contour.push_back(r);
      }
    }
    if (got < kBlockRecords || PendingErrorCode == 1) break;
  }
  Close(f);
  // No move follows the last contour, so it is handed over here unless the work was stopped.
  if (PendingErrorCode == 0) sweep.Contour(contour);
}

bool ProfileUsable(const std::string& name) { return GetFileSizeQuiet(name) > 1; }

TConstructionKind BeadKind() {
  TBeadState& s = State();
  TFillProps& p = s.p;
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -30);
  k.Shape = kAnyShape;
  k.Op12Mode = 1;
  k.CombineEntries = false;
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &p.Mode;
  k.ProfileName = &p.Profile;
  k.ResolveProfile = ResolvePathProfileName;
  // A new object, or one whose properties cannot be read, starts from the default values.
  k.Read = [&p](int32_t n) {
    if (n <= 0 || !ReadFillProperties(n, p)) p = TFillProps{};
  };
  k.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    menu.Items[kItemProfile] = GetText(kProfileText, -30);
    menu.Icons[kItemProfile] = "OEFFNEN";
    menu.Items[kItemFill] =
        GetText(kFillText, -25) + " " + GetText(p.Filled != 0 ? kYesText : kNoText, 5);
    menu.Icons[kItemFill] = p.Filled != 0 ? "FuellenJA" : "FuellenNein";
    menu.Items[kItemBase] = GetText(kBaseText, -25) + " " + ConstructionValueText(p.LowerLimit);
    menu.Icons[kItemBase] = "GrenzeUnten";
    return int32_t(kItemBase);
  };
  k.Choose = [&p](int32_t item, TConstructionRun& run) {
    switch (item) {
      case kItemProfile: ConstructionFrameRoutines().ChooseProfile(p.Profile, run.Panel); break;
      case kItemFill: p.Filled = p.Filled != 0 ? 0 : 1; break;
      case kItemBase:
        ReliefPickers().InputHeightOrPick(GetText(kBaseText, -25), p.LowerLimit, kBaseRow, 0);
        break;
      default: break;
    }
  };
  // The mode is forced to OR here, whatever the object had stored, so the merge can only raise the
  // relief.
  k.Accept = [&p](TConstructionRun&) {
    if (p.Profile.empty()) {
      ShowWarning(GetText(kNoProfileText, -39));
      return false;
    }
    p.Mode = kOrMode;
    return true;
  };
  k.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    if (!ProfileUsable(s.p.Profile)) {
      FileNotFoundMessage(s.p.Profile);
      // Nothing is merged; the object is stored all the same.
      s.missing = true;
      PendingErrorCode = 1;
      return;
    }
    auto table = std::make_unique<TProfileTableRec>();
    LoadProfileTable(s.p.Profile, *table, 1.0f, 1.0f);
    // A profile without length or step leaves the raster untouched; the sweep divides by the step.
    if (table->Length == 0 || table->Step == 0) return;
    TReliefRaster sample;
    LoadRasterFileReversed(CurrentReliefName(), sample);
    RaiseContourBead(raster, *table, sample, s.p.Filled, s.p.LowerLimit, run.Show);
  };
  k.MissingInput = [&p]() -> std::string {
    if (ProfileUsable(p.Profile)) return "";
    // An unnamed profile is reported as one space, because an empty string means that nothing is
    // missing.
    return p.Profile.empty() ? std::string(" ") : p.Profile;
  };
  k.Write = [&s] {
    // The pending code is cleared only when the missing profile set it, so that the object can be
    // written; an abort by Esc stays pending.
    if (s.missing) PendingErrorCode = 0;
    s.missing = false;
    WriteFillProperties(kSelectionFile, s.p);
  };
  return k;
}

}  // namespace

// Fills first and sweeps the bead afterwards. Both only raise cells, so the bead shows where it
// stands higher than the fill.
void RaiseContourBead(TReliefRaster& raster, const TProfileTableRec& profile,
                      const TReliefRaster& sample, uint8_t fill, float base, bool show) {
  if (fill != 0) {
    float maxH = 0;
    ProfileMaxHeight(profile, maxH);
    std::vector<TElementRec> records;
    TBoxRec box{};
    int32_t count = 0;
    LoadSelectionWithBox(records, box, count);
    // A start and three draws are the fewest records that can enclose an area.
    if (count >= 4) {
      const TReliefHeader& h = raster.Header;
      const TReliefHeader& s = sample.Header;
      const int32_t top = HeightToCount(maxH, h.HeightStep);
      const int32_t rows = sample.RowCount(), cols = std::min<int32_t>(s.Columns, sample.CellColumns);
      ScanContourSpans(raster, records, count, box, show, TScanLines::kTenth,
                       [&](int16_t* cells, float y, float, float, int32_t cl, int32_t cr) {
                         int32_t under = 0;
                         // The sample row is the same for the whole span, so it is looked up once;
                         // the column changes with each cell.
                         const int32_t rw =
                             std::clamp(RoundCellIndex((double(y) - s.OriginY) / s.CellY), 0,
                                        std::max(rows - 1, 0));
                         for (int32_t i = cl; i <= cr; ++i) {
                           if (rows > 0 && cols > 0 && !sample.Rows.empty()) {
                             const double x = double(i) * h.CellX + h.OriginX;
                             const int32_t c = std::clamp(
                                 RoundCellIndex((x - s.OriginX) / s.CellX), 0, cols - 1);
                             under = sample.Rows[size_t(rw)][size_t(c)];
                           }
                           const int16_t v = HeightToCount(double(top + under));
                           if (v > cells[i]) cells[i] = v;
                         }
                       });
    }
  }
  // An abort or error during the fill also leaves out the bead.
  if (PendingErrorCode != 0) return;
  BeadSweep sweep(raster, profile, sample, base, show);
  SweepSelectionContours(sweep);
}

void ComputeContourBead(const std::string& profileName, uint8_t mode, uint8_t show, uint8_t fill,
                        float base) {
  if (!ProfileUsable(profileName)) {
    FileNotFoundMessage(profileName);
    return;
  }
  // An error left from earlier work would otherwise stop the sweep at its first record.
  PendingErrorCode = 0;
  auto table = std::make_unique<TProfileTableRec>();
  LoadProfileTable(profileName, *table, 1.0f, 1.0f);
  if (table->Length == 0 || table->Step == 0) return;
  TReliefRaster sample;
  LoadRasterFileReversed(CurrentReliefName(), sample);
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) RaiseContourBead(raster, *table, sample, fill, base, show != 0);
  // Runs even when the creation or the sweep left an error pending.
  ReliefRasterFinish(raster, keep, mode);
}

void ContourBeadCommand(uint8_t newObject) {
  State().missing = false;
  RunConstructionCommand(BeadKind(), newObject);
  // Covers a run that ended with the flag still set, so the code of a missing profile does not
  // outlast the command.
  if (State().missing) PendingErrorCode = 0;
  State().missing = false;
}

void RecomputeContourBead(int32_t n) { RunRecomputeFrame(BeadKind(), n); }

}  // namespace zarn
