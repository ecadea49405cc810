#include "relief/construct/profile_sweeps.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/checked_files.h"
#include "geometry/basic_geometry.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"

namespace zarn {

int32_t SweepThreads = 0;

namespace {

constexpr int16_t kEmptyCell = -32767;
constexpr float kHangFloor = 0.0005f;
constexpr float kContourLinkZ = -10000.0f;
// Retries of a scan line through a corner: a twentieth of a cell up, six
// tries in all.
constexpr int32_t kQuadTries = 6;

PointXY XY(const TElementRec& r) { return PointXY{r.X, r.Y}; }

// The count a disc writes for each profile sample (and, last, for the end
// height) at one path Z, worked out once for the many discs of a path at
// the same Z. kNoWrite marks a height the sweep leaves alone.
//
// Bounds: the disc's squared distances 0 to L^2 in kBoundSteps equal steps;
// for each step the most a cell at that squared distance or farther can be
// given (the greatest count, or the least where the lower value wins). A
// cell that already holds at least that is passed over without working out
// its distance: most disc cells, once the bands on both sides of the joint
// are drawn.
struct TDiscCounts {
  static constexpr int32_t kNoWrite = INT32_MIN;
  static constexpr int32_t kBoundSteps = 16384;
  std::vector<int32_t> Counts;
  std::vector<int32_t> Bounds;  // kBoundSteps + 2 entries
  double StepsPerSquare = 0;    // kBoundSteps / L^2
  std::vector<int32_t> Open;  // the cells of a disc's line still to work out
  // Each sample's count at least as good as every later one's (and, where
  // the lower value wins, no height left alone): a cell nearer to a disc
  // then never gets less from it than from a farther disc of the same Z.
  // The end height, which a disc gives only on its rim, may break the rule
  // (EndBreaks): the rim is then visited whole.
  bool Monotone = false;
  bool EndBreaks = false;
  uint32_t ZBits = 0;   // the Z the counts are for
  uint32_t LastZBits = 0;  // the Z of the disc before
  bool HaveLast = false;
};

uint32_t FloatBits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// What every write of one sweep shares.
struct TSweep {
  TReliefRaster& Raster;
  const TProfileTableRec& Profile;
  int32_t& RowIndex;
  float Top = 0;   // lowers every path Z under hang
  float Base = 0;
  bool Show = false;
  bool Hang = false;
  bool LowerWins = false;
  // The tool path preview: heights less zOffset, no base, the greater wins.
  bool AboveZero = false;
  float ZOffset = 0;
  // One band of rows of a threaded sweep: only rows BandFirst..BandLast are
  // written, the row index and current row are left alone, nothing is
  // drawn, and only the main thread asks Esc (the others watch Stop).
  bool Banded = false;
  int32_t BandFirst = 0, BandLast = -1;
  bool Main = false;
  std::atomic<bool>* Stop = nullptr;

  int32_t Columns() const { return std::min<int32_t>(Raster.Header.Columns, Raster.CellColumns); }

  // The count a height writes, or kNoWrite.
  int32_t Value(double h) const {
    if (AboveZero) {
      h -= ZOffset;
      if (h <= kHangFloor) return TDiscCounts::kNoWrite;
      return Count(h);
    }
    if (Hang && h <= kHangFloor) return TDiscCounts::kNoWrite;
    return Count(h + Base);
  }
  // HeightToCount without its library call: below 2^51 the sum with
  // 1.5 x 2^52 rounds to the nearest integer, ties to even, as nearbyint
  // does in the default rounding mode.
  int32_t Count(double height) const {
    const double q = height / double(Raster.Header.HeightStep);
    if (!(std::fabs(q) < 2251799813685248.0)) return HeightToCount(height, Raster.Header.HeightStep);
    constexpr double kRound = 6755399441055744.0;
    const double v = (q + kRound) - kRound;
    if (!(v > -32766.0)) return -32766;
    if (v > 32767.0) return 32767;
    return int32_t(v);
  }
  // Chosen without a jump: along overlapping discs the new value wins
  // about as often as not, which no branch predictor guesses.
  void Put(int16_t* row, int32_t column, int32_t value) const {
    const int16_t v = int16_t(value);
    int16_t& cell = row[column];
    const int16_t c = cell;
    if (LowerWins && !AboveZero) {
      cell = c == kEmptyCell ? v : std::min(c, v);
    } else {
      cell = std::max(c, v);
    }
  }
  void Write(int16_t* row, int32_t column, double h) const {
    const int32_t v = Value(h);
    if (v != TDiscCounts::kNoWrite) Put(row, column, v);
  }
  float PathZ(float z) const { return Hang && !AboveZero ? z - Top : z; }

  // The disc counts for path Z z once a second disc in a row has that Z;
  // null while the Z keeps changing (a 3D path), whose discs are worked out
  // cell by cell.
  const int32_t* DiscCountsFor(float z) const {
    TDiscCounts& c = DiscCounts;
    const uint32_t bits = FloatBits(z);
    if (!c.Counts.empty() && c.ZBits == bits) return c.Counts.data();
    const bool repeated = c.HaveLast && c.LastZBits == bits;
    c.LastZBits = bits;
    c.HaveLast = true;
    if (!repeated) return nullptr;
    c.Counts.resize(size_t(kProfileSamples) + 1);
    for (int32_t k = 0; k < kProfileSamples; ++k)
      c.Counts[size_t(k)] = Value(double(Profile.Heights[size_t(k)]) + z);
    c.Counts[size_t(kProfileSamples)] = Value(double(Profile.EndHeight) + z);
    c.ZBits = bits;
    c.Monotone = true;
    const bool lower = LowerWins && !AboveZero;
    for (size_t k = 0; k < size_t(kProfileSamples) && c.Monotone; ++k) {
      if (lower && c.Counts[k] == TDiscCounts::kNoWrite) c.Monotone = false;
      if (k > 0 && Better(c.Counts[k], c.Counts[k - 1])) c.Monotone = false;
    }
    c.EndBreaks = Better(c.Counts[size_t(kProfileSamples)], c.Counts[size_t(kProfileSamples) - 1]);
    MakeDiscBounds(c);
    return c.Counts.data();
  }
  // The sample ProfileNearestHeight takes at squared distance d2; the end
  // height is sample kProfileSamples.
  int32_t DiscSample(double d2) const {
    const float d = float(std::sqrt(d2));
    if (!(d < Profile.Length) || !(Profile.Step > 0)) return kProfileSamples;
    return std::min<int32_t>(int32_t(d / Profile.Step), kProfileSamples - 1);
  }
  bool Better(int32_t a, int32_t b) const {  // a would win over b
    return LowerWins && !AboveZero ? a < b : a > b;
  }
  void MakeDiscBounds(TDiscCounts& c) const {
    const double l2 = double(Profile.Length) * Profile.Length;
    c.Bounds.clear();
    if (!(l2 > 0) || !std::isfinite(l2)) return;
    // The best count from each sample on to the end.
    std::vector<int32_t> best(c.Counts.size());
    int32_t b = TDiscCounts::kNoWrite;
    for (size_t k = c.Counts.size(); k-- > 0;) {
      const int32_t v = c.Counts[k];
      if (v != TDiscCounts::kNoWrite && (b == TDiscCounts::kNoWrite || Better(v, b))) b = v;
      best[k] = b;
    }
    // Step j's cells lie at least at (j - 1) steps: the step is taken from a
    // rounded product, which may put a cell just below its step's start.
    c.StepsPerSquare = TDiscCounts::kBoundSteps / l2;
    c.Bounds.resize(size_t(TDiscCounts::kBoundSteps) + 2);
    for (int32_t j = 0; j < int32_t(c.Bounds.size()); ++j)
      c.Bounds[size_t(j)] = best[size_t(DiscSample(std::max(0, j - 1) * l2 / TDiscCounts::kBoundSteps))];
  }
  mutable TDiscCounts DiscCounts;
};

// Nearest integer, ties to even, as std::nearbyint in the default rounding
// mode: below 2^51 the sum with 1.5 x 2^52 rounds so, without the library
// call that two of these cost on every scan line of every band and disc.
double NearestInteger(double v) {
  constexpr double kRound = 6755399441055744.0;
  return std::fabs(v) < 2251799813685248.0 ? (v + kRound) - kRound : std::nearbyint(v);
}

// RoundCellIndex, inline.
int32_t CellIndex(double value) {
  if (value != value) return 0;
  return int32_t(NearestInteger(std::clamp(value, -1.0e9, 1.0e9)));
}

// The row of y: rounded, held to the raster's rows.
int32_t RowOf(const TSweep& s, double y) {
  const TReliefHeader& h = s.Raster.Header;
  const double r = NearestInteger((y - h.OriginY) / h.CellY);
  const int32_t rows = h.Rows;
  if (!(r >= 0.0)) return 0;
  if (r >= double(rows)) return std::max(rows - 1, 0);
  return int32_t(r);
}

// RasterRowAt, inline: the row of y becomes the current row, whose cells
// are returned. A band's row is only returned (its rows all exist).
int16_t* RowAt(const TSweep& s, float y) {
  const int32_t row = RowOf(s, double(y));
  if (s.Banded) return s.Raster.Rows[size_t(row)].get();
  s.RowIndex = row;
  if (row < int32_t(s.Raster.Rows.size())) CurrentRasterRow = s.Raster.Rows[size_t(row)].get();
  return CurrentRasterRow;
}

// Whether a scan line on y is another band's.
bool OtherBand(const TSweep& s, float y) {
  if (!s.Banded) return false;
  const int32_t row = RowOf(s, double(y));
  return row < s.BandFirst || row > s.BandLast;
}

// Y from low to high widened by far more than the rounding of the float
// corners and lines worked out from them.
void WidenForRounding(double& low, double& high) {
  const double pad = (std::fabs(low) + std::fabs(high)) * 0x1p-20;
  low -= pad;
  high += pad;
}

// Whether scan lines between low and high all are other bands': rows are
// rounded from Y, so the rows of lines in between lie between those of the
// two ends (one more kept on each side).
bool MissesBand(const TSweep& s, double low, double high) {
  if (!s.Banded || !std::isfinite(low) || !std::isfinite(high)) return false;
  WidenForRounding(low, high);
  return RowOf(s, high) + 1 < s.BandFirst || RowOf(s, low) - 1 > s.BandLast;
}

// Whether the sweep is to stop: Esc confirmed, or (in a band) the main
// thread says so.
bool Stopped(const TSweep& s) {
  return s.Banded ? s.Stop->load(std::memory_order_relaxed) : PendingErrorCode != 0;
}

// float(std::hypot(a, b)) without the library call where the plain root
// cannot round to another float: both lie within a few units of the last
// place of the true length, so when every double that close rounds to one
// float, that float is the answer; otherwise (rarely) hypot decides.
float FloatHypot(double a, double b) {
  const double q = a * a + b * b;
  if (q > 1e-280 && q < 1e280) {
    const double r = std::sqrt(q);
    const float lo = float(r * (1 - 0x1p-49)), hi = float(r * (1 + 0x1p-49));
    if (lo == hi) return lo;
  }
  return float(std::hypot(a, b));
}

// The centred band of P0 to P1: what its cells share, worked out once.
struct TBandSegment {
  const TElementRec& P0;
  const TElementRec& P1;
  double DX, DY, DZ, Len2;
  TBandSegment(const TElementRec& p0, const TElementRec& p1)
      : P0(p0),
        P1(p1),
        DX(double(p1.X) - p0.X),
        DY(double(p1.Y) - p0.Y),
        DZ(double(p1.Z) - p0.Z),
        Len2(DX * DX + DY * DY) {}

  // The position of the foot of (x, y) along the segment.
  double T(double x, double y) const {
    return Len2 > 0 ? ((x - P0.X) * DX + (y - P0.Y) * DY) / Len2 : -1.0;
  }
  // The per-cell height: the profile at the distance from the segment
  // (from the nearer end when the foot falls outside) on the path's Z.
  double Height(const TSweep& s, double x, double y) const {
    const double t = T(x, y);
    float d;
    double z;
    if (t >= 0 && t <= 1) {
      d = FloatHypot(x - (P0.X + t * DX), y - (P0.Y + t * DY));
      z = P0.Z + t * DZ;
    } else {
      const double d0 = std::hypot(x - P0.X, y - P0.Y), d1 = std::hypot(x - P1.X, y - P1.Y);
      if (d0 < d1) {
        d = float(d0);
        z = P0.Z;
      } else {
        d = float(d1);
        z = P1.Z;
      }
    }
    return s.PathZ(float(z)) + double(ProfileHeightAt(s.Profile, d));
  }
  // Along a level segment parallel to the rows every cell of a scan line
  // whose foot falls inside lies at the line's own distance: that count is
  // worked out once. The distance worked out per cell differs from it only
  // by the rounding of the foot (at most 2^-48 of the largest X involved),
  // which is checked not to reach another float; false when it might.
  bool LevelRowCount(const TSweep& s, double y, double xFirst, double xLast,
                     int32_t& count) const {
    if (!(DY == 0 && DZ == 0 && Len2 > 0)) return false;
    const double a = std::fabs(y - (P0.Y + 0.0 * DY));
    const double m = std::max({std::fabs(xFirst), std::fabs(xLast), std::fabs(double(P0.X)),
                               std::fabs(double(P1.X))});
    const double e = m * 0x1p-46;
    if (!(a > 0) || !std::isfinite(a) || !std::isfinite(m)) return false;
    const float lo = float(a * (1 - 0x1p-49)), hi = float((a + e * e / (2 * a)) * (1 + 0x1p-49));
    if (lo != hi) return false;
    count = s.Value(s.PathZ(float(double(P0.Z))) + double(ProfileHeightAt(s.Profile, lo)));
    return true;
  }
};

// One scan line of a band: cells first to last of row at y.
void BandRow(const TSweep& s, const TBandSegment& g, int16_t* row, int32_t first, int32_t last,
             float y) {
  const TReliefHeader& h = s.Raster.Header;
  auto cellX = [&](int32_t i) { return double(h.OriginX) + double(i) * h.CellX; };
  int32_t count = 0;
  if (!g.LevelRowCount(s, y, cellX(first), cellX(last), count)) {
    for (int32_t i = first; i <= last; ++i) s.Write(row, i, g.Height(s, cellX(i), y));
    return;
  }
  // The feet move along the segment as i grows, so the cells whose foot
  // falls inside are one run; those before and after it are worked out
  // cell by cell.
  auto inside = [&](int32_t i) {
    const double t = g.T(cellX(i), y);
    return t >= 0 && t <= 1;
  };
  int32_t i = first;
  for (; i <= last && !inside(i); ++i) s.Write(row, i, g.Height(s, cellX(i), y));
  int32_t j = last;
  for (; j > i && !inside(j); --j) s.Write(row, j, g.Height(s, cellX(j), y));
  if (i > j || count == TDiscCounts::kNoWrite) return;
  const int16_t v = int16_t(count);
  if (s.LowerWins && !s.AboveZero) {
    for (int32_t k = i; k <= j; ++k) {
      const int16_t c = row[k];
      row[k] = c == kEmptyCell || v < c ? v : c;
    }
  } else {
    for (int32_t k = i; k <= j; ++k) row[k] = std::max(row[k], v);
  }
}

void ScanSegmentBand(const TSweep& s, const TElementRec& p0, const TElementRec& p1) {
  // The quad's corners lie the length from the ends. In a band the scan
  // still runs from the quad's top, as its retries move the lines that
  // follow; only the band's lines are written.
  const double reach = std::fabs(double(s.Profile.Length));
  if (MissesBand(s, std::min<double>(p0.Y, p1.Y) - reach, std::max<double>(p0.Y, p1.Y) + reach))
    return;
  float nx = 0, ny = 0;
  NormalVector(p0.X, p0.Y, p1.X, p1.Y, s.Profile.Length, nx, ny);
  const TQuadCorners quad{{{p0.X - nx, p0.Y - ny},
                           {p1.X - nx, p1.Y - ny},
                           {p1.X + nx, p1.Y + ny},
                           {p0.X + nx, p0.Y + ny}}};
  const TReliefHeader& h = s.Raster.Header;
  const int32_t columns = s.Columns();
  const TBandSegment g(p0, p1);
  ScanProfileQuad(s.Raster, quad, h.CellY / 20.0f, kQuadTries, [&](float xa, float xb, float y) {
    if (OtherBand(s, y)) return;
    const float lo = std::min(xa, xb), hi = std::max(xa, xb);
    int32_t first = CellIndex((double(lo) - h.OriginX) / h.CellX);
    if (first < 0) first = 0;
    if (first >= columns - 1) return;
    int32_t last = CellIndex((double(hi) - h.OriginX) / h.CellX);
    if (last < 0) return;
    if (last > columns - 1) last = columns - 1;
    int16_t* row = RowAt(s, y);
    if (row == nullptr) return;
    BandRow(s, g, row, first, last, y);
    if (s.Show) DrawRasterSpanScreen(s.Raster, first, last, WorldToScreenY(y));
  });
}

// A disc drawn before at the same Z whose cells the disc being drawn need
// not visit: every cell nearer to its centre than to the new one holds at
// least what the new disc would give it (the counts fall with the sample,
// and the earlier disc gave it its own count or found it better already).
// The test is that of the perpendicular bisector of the two centres, moved
// towards the earlier centre by a margin above every rounding of the two
// distances (the scan lines of the two discs may differ by a unit in the
// last place of Y), and one more cell at the line's edge.
struct TDiscCover {
  double CY;
  double A, InvA;  // 2 (cx - CX) and its reciprocal
  double K;        // cx^2 - CX^2 less the margin
};

// The covers among the discs given: those at the same Z (same counts),
// lying whole inside the raster with two cells to spare, so that none of
// their lines or cells was clipped.
int32_t DiscCovers(const TSweep& s, const TElementRec& centre,
                   std::span<const TElementRec* const> drawn, TDiscCover (&out)[2]) {
  const TDiscCounts& dc = s.DiscCounts;
  if (s.AboveZero || !dc.Monotone || dc.Counts.empty()) return 0;
  const uint32_t bits = FloatBits(s.PathZ(centre.Z));
  if (bits != dc.ZBits) return 0;
  const TReliefHeader& h = s.Raster.Header;
  const double length = s.Profile.Length;
  const int32_t rows = std::min<int32_t>(h.Rows, s.Raster.RowCount());
  const double x0 = double(h.OriginX) + 2.0 * h.CellX;
  const double x1 = double(h.OriginX) + double(s.Columns() - 3) * h.CellX;
  const double y0 = double(h.OriginY) + 2.0 * h.CellY;
  const double y1 = double(h.OriginY) + double(rows - 3) * h.CellY;
  int32_t n = 0;
  for (const TElementRec* d : drawn) {
    if (d == nullptr || n == 2 || FloatBits(s.PathZ(d->Z)) != bits) continue;
    const double cx = d->X, cy = d->Y;
    if (!(cx - length >= x0 && cx + length <= x1 && cy - length >= y0 && cy + length <= y1))
      continue;
    const double size = std::fabs(cx) + std::fabs(cy) + std::fabs(double(centre.X)) +
                        std::fabs(double(centre.Y)) + length + 1.0;
    const double margin = (length + 1.0) * size * 0x1p-20 + size * size * 0x1p-40;
    const double a = 2 * (double(centre.X) - cx);
    out[n++] = {cy, a, a != 0 ? 1 / a : 0.0,
                double(centre.X) * centre.X - cx * cx - margin};
  }
  return n;
}

void Disc(const TSweep& s, const TElementRec& centre,
          std::span<const TElementRec* const> drawn = {}) {
  const TReliefHeader& h = s.Raster.Header;
  const double length = s.Profile.Length;
  const double l2 = length * length;
  const double cx = centre.X, cy = centre.Y;
  const float z = s.PathZ(centre.Z);
  const int32_t* counts = s.DiscCountsFor(z);
  if (MissesBand(s, cy - std::fabs(length), cy + std::fabs(length))) return;
  TDiscCover covers[2];
  const int32_t coverCount =
      counts != nullptr && !drawn.empty() ? DiscCovers(s, centre, drawn, covers) : 0;
  // A cover's lines within its length less half a cell surely were drawn.
  const double coverReach = length - 0.5 * h.CellY;
  const double coverReach2 = coverReach > 0 ? coverReach * coverReach : -1.0;
  const double perCellX = 1.0 / h.CellX;
  // Cells from here out may be given the end height (see EndBreaks).
  const double rim2 = l2 * (1 - 1e-5);
  TBoxRec box{};
  box.Min = {kOpBoxMin, float(cx - length), float(cy - length)};
  box.Max = {kOpBoxMax, float(cx + length), float(cy + length)};
  double top = 0, bottom = 0;
  ScanLineRange(top, bottom, s.Raster, box);
  const double cellY = h.CellY;
  if (!(cellY > 0) || !std::isfinite(top) || !std::isfinite(bottom)) return;
  const int32_t columns = s.Columns();
  const double lines = std::floor((top - bottom) / cellY);
  for (double k = 0; k <= lines; ++k) {
    const float y = float(top - k * cellY);
    if (OtherBand(s, y)) continue;
    const double dy = double(y) - cy;
    const double dy2 = dy * dy;
    if (dy2 > l2) continue;
    const double c = std::sqrt(l2 - dy2);
    double firstReal = std::trunc((cx - c - h.OriginX) / h.CellX);
    int32_t first = firstReal < 0 ? 0 : int32_t(std::min(firstReal, 1e9));
    if (first >= columns - 1) continue;
    int32_t last = CellIndex((cx + c - h.OriginX) / h.CellX);
    if (last < 0) continue;
    if (last > columns - 1) last = columns - 1;
    int16_t* row = RowAt(s, y);
    if (row == nullptr) return;
    if (counts != nullptr && !s.DiscCounts.Bounds.empty()) {
      // A cell that holds its bound already keeps its value; the others get
      // the count of ProfileNearestHeight's sample.
      // The test runs without a jump over the whole line, noting the cells
      // to work out; whether a cell passes is a coin toss to a predictor.
      const int32_t* bounds = s.DiscCounts.Bounds.data();
      const double perSquare = s.DiscCounts.StepsPerSquare;
      const double lastStep = double(s.DiscCounts.Bounds.size() - 1);
      const bool lower = s.LowerWins && !s.AboveZero;
      std::vector<int32_t>& open = s.DiscCounts.Open;
      if (open.size() < size_t(last - first + 1)) open.resize(size_t(last - first + 1));
      int32_t* next = open.data();
      int32_t n = 0;
      auto d2At = [&](int32_t i) {
        const double ex = double(h.OriginX) + double(i) * h.CellX - cx;
        return ex * ex + dy2;
      };
      // The cells no cover holds: (x - cx)^2 + dy^2 < (x - ex)^2 + ey^2 +
      // margin, a bound on x on one side of the bisector.
      // (The edge is worked out through reciprocals: the cell at the edge
      // is visited all the same, which covers their rounding.)
      int32_t from = first, to = last;
      for (int32_t k = 0; k < coverCount && from <= to; ++k) {
        const TDiscCover& c = covers[k];
        const double ey = double(y) - c.CY;
        if (!(ey * ey <= coverReach2)) continue;
        const double a = c.A;
        const double b = c.K + dy2 - ey * ey;
        // The cells with a x <= b are held.
        if (a == 0) {
          if (b >= 0) from = to + 1;
          continue;
        }
        const double edge = (b * c.InvA - h.OriginX) * perCellX;
        if (!std::isfinite(edge)) continue;
        if (a > 0) {
          if (edge >= double(to) + 1) from = to + 1;
          else if (edge >= double(from)) from = int32_t(std::floor(edge));
        } else {
          if (edge <= double(from) - 1) from = to + 1;
          else if (edge <= double(to)) to = int32_t(std::ceil(edge));
        }
      }
      auto scan = [&](int32_t a, int32_t b) {
        if (lower) {
          for (int32_t i = a; i <= b; ++i) {
            const double d2 = d2At(i);
            const int32_t bound = bounds[int32_t(std::min(d2 * perSquare, lastStep))];
            const int32_t cell = row[i];
            next[n] = i;
            n += int32_t((d2 <= l2) & (bound != TDiscCounts::kNoWrite) &
                         ((cell == kEmptyCell) | (cell > bound)));
          }
        } else {
          // kNoWrite is below every cell.
          for (int32_t i = a; i <= b; ++i) {
            const double d2 = d2At(i);
            const int32_t bound = bounds[int32_t(std::min(d2 * perSquare, lastStep))];
            next[n] = i;
            n += int32_t((d2 <= l2) & (row[i] < bound));
          }
        }
      };
      if (coverCount > 0 && s.DiscCounts.EndBreaks) {
        // The rim: cells whose distance may round to the length, at both
        // ends of the line (or the whole line near the top and bottom).
        // Passed over are the cells outside from..to strictly between the
        // rim's two runs first..left and right..last.
        int32_t left = last, right = first;
        if (dy2 < rim2) {
          const double cr = std::sqrt(rim2 - dy2);
          left = int32_t(std::clamp(std::ceil((cx - cr - h.OriginX) / h.CellX), -1.0, 1e9));
          right = int32_t(std::clamp(std::floor((cx + cr - h.OriginX) / h.CellX), -1.0, 1e9));
        }
        const int32_t skip1a = std::max(first, left + 1), skip1b = std::min(from - 1, right - 1);
        const int32_t skip2a = std::max(to + 1, left + 1), skip2b = std::min(last, right - 1);
        int32_t at = first;
        if (skip1a <= skip1b) {
          scan(at, skip1a - 1);
          at = skip1b + 1;
        }
        if (skip2a <= skip2b) {
          scan(at, skip2a - 1);
          at = skip2b + 1;
        }
        scan(at, last);
      } else {
        scan(from, to);
      }
      for (int32_t k = 0; k < n; ++k) {
        const int32_t i = next[k];
        const int32_t v = counts[s.DiscSample(d2At(i))];
        if (v != TDiscCounts::kNoWrite) s.Put(row, i, v);
      }
    } else if (counts != nullptr) {
      for (int32_t i = first; i <= last; ++i) {
        const double ex = double(h.OriginX) + double(i) * h.CellX - cx;
        const double d2 = ex * ex + dy2;
        if (d2 > l2) continue;
        const int32_t v = counts[s.DiscSample(d2)];
        if (v != TDiscCounts::kNoWrite) s.Put(row, i, v);
      }
    } else {
      for (int32_t i = first; i <= last; ++i) {
        const double ex = double(h.OriginX) + double(i) * h.CellX - cx;
        const double d2 = ex * ex + dy2;
        if (d2 > l2) continue;
        s.Write(row, i, double(ProfileNearestHeight(s.Profile, float(std::sqrt(d2)))) + z);
      }
    }
    if (s.Show) DrawRasterSpanScreen(s.Raster, first, last, WorldToScreenY(y));
  }
  // Asked once a disc: its few lines take microseconds, and asking each
  // line cost more than the lines themselves along a path of short segments.
  if (!s.Banded && CheckEscAbort()) PendingErrorCode = 1;
}

void Segment(const TSweep& s, const TElementRec& p0, const TElementRec& p1, bool discAtEnd) {
  const double dx = double(p1.X) - p0.X, dy = double(p1.Y) - p0.Y;
  if (std::sqrt(dx * dx + dy * dy) > s.Raster.Header.CellX) {
    ScanSegmentBand(s, p0, p1);
    if (discAtEnd) Disc(s, p1);
    return;
  }
  if (!discAtEnd) return;
  TElementRec c = p0;
  if (p1.Z > c.Z) c.Z = p1.Z;
  Disc(s, c);
}

// Discs waiting for their bands, drawn in groups: every 32nd first, then
// those half way between, and so on, so that most discs find the cells on
// both sides already drawn by nearer neighbours and pass them over.
constexpr size_t kDiscGroup = 64;

// Each disc passes over the cells that its neighbours drawn before it
// (stride places away on either side) hold already.
void DrawDiscs(const TSweep& s, std::vector<TElementRec>& discs) {
  std::vector<bool> drawn(discs.size());
  for (size_t stride = kDiscGroup / 2; stride >= 1; stride /= 2)
    for (size_t i = 0; i < discs.size(); i += stride) {
      if (drawn[i]) continue;
      const TElementRec* near[2] = {
          i >= stride && drawn[i - stride] ? &discs[i - stride] : nullptr,
          i + stride < discs.size() && drawn[i + stride] ? &discs[i + stride] : nullptr};
      drawn[i] = true;
      if (!Stopped(s)) Disc(s, discs[i], near);
    }
  discs.clear();
}

// The walk of SweepProfileAlongVectors. followingOp is the op of the
// record that follows the block in its contour (0: none), so that a
// contour swept in pieces gets its joint disc where the pieces meet.
void Walk(const TSweep& s, std::span<TElementRec> records, int32_t count, bool roundEnds,
          bool progress, uint8_t followingOp) {
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  if (progress) OpenProgressBar(count - 1);
  bool havePrev = false;
  TElementRec prev{};
  // Each joint's disc waits for the band after it and for its group: the
  // cells that nearer bands and discs have raised enough are then passed
  // over (each cell takes the better value of all, whatever the order).
  std::vector<TElementRec> discs;
  for (int32_t i = 0; i < count; ++i) {
    if (progress) AdvanceProgressBarTimed(i);
    TElementRec& rec = records[size_t(i)];
    // A band's records are shared and were set so before.
    if (rec.Op == kOpDraw && !s.Banded) rec.Z = 0;
    const uint8_t op = rec.Op;
    if ((op == kOpDraw || op == kOpDraw3D) && havePrev) {
      if (s.AboveZero) {
        if (prev.Op == kOpMove && !SameVertex(XY(prev), XY(rec))) Disc(s, prev);
        const double dx = double(rec.X) - prev.X, dy = double(rec.Y) - prev.Y;
        if (std::sqrt(dx * dx + dy * dy) > s.Raster.Header.CellX) ScanSegmentBand(s, prev, rec);
        if (PendingErrorCode == 0) Disc(s, rec);
      } else {
        if (prev.Op == kOpMove && !SameVertex(XY(prev), XY(rec)) && roundEnds)
          discs.push_back(prev);
        const uint8_t next = i + 1 < count ? records[size_t(i + 1)].Op : followingOp;
        const bool discAtEnd = next == kOpDraw || roundEnds;
        const double dx = double(rec.X) - prev.X, dy = double(rec.Y) - prev.Y;
        if (std::sqrt(dx * dx + dy * dy) > s.Raster.Header.CellX) {
          ScanSegmentBand(s, prev, rec);
          // The discs waiting have their bands on both sides now.
          if (discs.size() >= kDiscGroup) DrawDiscs(s, discs);
          if (discAtEnd) discs.push_back(rec);
        } else if (discAtEnd) {
          TElementRec c = prev;
          if (rec.Z > c.Z) c.Z = rec.Z;
          discs.push_back(c);
        }
      }
    }
    if (op == kOpDraw || op == kOpDraw3D || op == 13 || op == kOpMove3D) {
      prev = rec;
      havePrev = true;
    } else if (op == kOpMove) {
      prev = rec;
      prev.Z = 0;
      havePrev = true;
    }
    if (s.Banded) {
      if (s.Main && (i & 15) == 0 && CheckEscAbort()) s.Stop->store(true);
      if (s.Stop->load(std::memory_order_relaxed)) break;
      continue;
    }
    if (CheckEscAbort()) PendingErrorCode = 1;
    if (PendingErrorCode > 0) break;
  }
  DrawDiscs(s, discs);
}

// --- Threads ------------------------------------------------------------------------

constexpr int32_t kMostThreads = 8;
// Bands are handed out a few per thread, so that a thread held up by other
// work delays the sweep less; each band walks the records again, so bands
// are not cut narrower than a few rows, and sweeps of fewer cells than
// this are not worth the threads.
constexpr int32_t kBandsPerThread = 3;
constexpr int32_t kLeastBandRows = 4;
constexpr double kLeastThreadedCells = 1 << 20;
// A row's own cost in cells, beside its span.
constexpr double kRowCost = 16;

int32_t SweepThreadCount() {
  if (SweepThreads > 0) return SweepThreads;
  return std::clamp<int32_t>(int32_t(std::thread::hardware_concurrency()), 1, kMostThreads);
}

// Whether a streamed sweep may run on threads: nothing is drawn on the
// screen (which only this thread may do) and every row is there.
bool CanThread(const TSweep& s) {
  const TReliefRaster& r = s.Raster;
  if (s.Show || s.AboveZero || SweepThreadCount() <= 1 || r.Header.Rows <= 1 ||
      !(r.Header.CellX > 0) || !(r.Header.CellY > 0) ||
      r.Rows.size() < size_t(r.Header.Rows))
    return false;
  return std::all_of(r.Rows.begin(), r.Rows.end(),
                     [](const auto& row) { return row.get() != nullptr; });
}

// Contours gathered for the threads: their records one after the other
// (op-10 Z already set to 0), and per contour where it starts, the op that
// follows it and the rows its bands and discs may reach.
struct TSweepBatch {
  struct TPiece {
    size_t Start = 0;
    int32_t Count = 0;
    uint8_t FollowingOp = 0;
    int32_t FirstRow = 0, LastRow = 0;
  };
  std::vector<TElementRec> Records;
  std::vector<TPiece> Pieces;
  // Per row the cells the batch works out about (as differences until cut).
  std::vector<double> Load;
};

void AddPiece(const TSweep& s, TSweepBatch& batch, const std::vector<TElementRec>& contour,
              uint8_t followingOp) {
  const TReliefHeader& h = s.Raster.Header;
  const double reach = std::fabs(double(s.Profile.Length));
  TSweepBatch::TPiece piece{batch.Records.size(), int32_t(contour.size()), followingOp, 0,
                            h.Rows - 1};
  double low = INFINITY, high = -INFINITY;
  bool finite = std::isfinite(reach);
  if (batch.Load.empty()) batch.Load.assign(size_t(h.Rows) + 1, 0.0);
  for (size_t i = 0; i < contour.size(); ++i) {
    TElementRec r = contour[i];
    if (r.Op == kOpDraw) r.Z = 0;
    batch.Records.push_back(r);
    finite = finite && std::isfinite(r.X) && std::isfinite(r.Y);
    low = std::min(low, double(r.Y));
    high = std::max(high, double(r.Y));
    if (i == 0 || !finite) continue;
    const TElementRec& a = contour[i - 1];
    const int32_t first = RowOf(s, std::min<double>(a.Y, r.Y) - reach);
    const int32_t last = RowOf(s, std::max<double>(a.Y, r.Y) + reach);
    const double cells = (std::fabs(double(r.X) - a.X) + 2 * reach) / h.CellX + kRowCost;
    batch.Load[size_t(first)] += cells;
    batch.Load[size_t(last) + 1] -= cells;
  }
  if (finite) {
    // One row more on each side, as MissesBand keeps.
    low -= reach;
    high += reach;
    WidenForRounding(low, high);
    piece.FirstRow = std::max(RowOf(s, low) - 1, 0);
    piece.LastRow = std::min(RowOf(s, high) + 1, h.Rows - 1);
  }
  batch.Pieces.push_back(piece);
}

// The first row of each band (and one past the last row): bands of about
// equal load, or one band when the batch is small.
std::vector<int32_t> CutSweepBands(const TSweep& s, TSweepBatch& batch, int32_t threads) {
  const int32_t rows = s.Raster.Header.Rows;
  std::vector<int32_t> starts{0};
  std::vector<double>& load = batch.Load;
  double row = 0, total = 0;
  int32_t reached = 0;
  for (int32_t r = 0; r < rows && !load.empty(); ++r) {
    row += load[size_t(r)];
    if (row > 0.5) ++reached;
    load[size_t(r)] = total += std::max(row, 0.0);
  }
  const int32_t count = std::min(threads * kBandsPerThread, reached / kLeastBandRows);
  if ((SweepThreads <= 0 && total < kLeastThreadedCells) || count <= 1 || !std::isfinite(total)) {
    starts.push_back(rows);
    return starts;
  }
  int32_t r = 0;
  for (int32_t k = 1; k < count; ++k) {
    const double share = total * k / count;
    while (r < rows - 1 && load[size_t(r)] < share) ++r;
    if (r + 1 > starts.back() && r + 1 < rows) starts.push_back(r + 1);
  }
  starts.push_back(rows);
  return starts;
}

// Sweeps a batch. On threads it goes band by band: each band walks every
// contour that reaches it, in order, and writes its own rows only, so each
// cell gets the same writes in the same order as on one thread, and the
// raster is the same bit for bit whichever thread sweeps a band. (A
// band's own cache of disc counts may differ from one thread's run: it
// only chooses how a disc's counts are found, never the counts.) The
// progress moves and Esc is asked on this thread; done is the records
// swept before.
void SweepBatch(const TSweep& s, TSweepBatch& batch, bool roundEnds, int32_t done) {
  const int32_t threads = SweepThreadCount();
  const std::vector<int32_t> starts = CutSweepBands(s, batch, threads);
  const size_t bands = starts.size() - 1;
  auto piece = [&](const TSweepBatch::TPiece& p) {
    return std::span<TElementRec>(batch.Records).subspan(p.Start, size_t(p.Count));
  };
  if (bands <= 1) {
    for (const TSweepBatch::TPiece& p : batch.Pieces) {
      if (PendingErrorCode != 0) break;
      done += p.Count;
      AdvanceProgressBarTimed(done);
      Walk(s, piece(p), p.Count, roundEnds, false, p.FollowingOp);
    }
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  const double records = double(batch.Records.size());
  auto work = [&](TSweep& w) {
    for (size_t band = next++; band < bands; band = next++) {
      if (w.Main) AdvanceProgressBarTimed(done + int32_t(records * double(band) / double(bands)));
      w.BandFirst = starts[band];
      w.BandLast = starts[band + 1] - 1;
      for (const TSweepBatch::TPiece& p : batch.Pieces) {
        if (stop.load(std::memory_order_relaxed)) return;
        if (p.LastRow < w.BandFirst || p.FirstRow > w.BandLast) continue;
        Walk(w, piece(p), p.Count, roundEnds, false, p.FollowingOp);
      }
    }
  };
  auto band = [&](bool main) {
    TSweep w = s;
    w.Banded = true;
    w.Main = main;
    w.Stop = &stop;
    return w;
  };
  std::vector<TSweep> others;
  others.reserve(size_t(std::min<int32_t>(threads, int32_t(bands))));
  std::vector<std::thread> pool;
  for (int32_t t = 1; t < threads && size_t(t) < bands; ++t) {
    others.push_back(band(false));
    try {
      pool.emplace_back(work, std::ref(others.back()));
    } catch (const std::system_error&) {
      break;  // the threads there are take every band
    }
  }
  TSweep own = band(true);
  work(own);
  for (std::thread& t : pool) t.join();
  // Asked once more, as one thread asks after its last record: this thread
  // may have found no band left to sweep.
  if (!stop && CheckEscAbort()) stop = true;
  if (stop) PendingErrorCode = 1;
  AdvanceProgressBarTimed(done + int32_t(batch.Records.size()));
}

// The profile of SPVERL.TMP; false for a length or step of 0.
bool LoadSweepProfile(TProfileTableRec& profile) {
  LoadProfileHeights(kProfilePreviewFile, profile.Heights, profile.Length, profile.EndHeight,
                     profile.Step);
  return profile.Length != 0 && profile.Step != 0;
}

}  // namespace

float ProfileHeightAt(const TProfileTableRec& p, float d) {
  if (!(d < p.Length) || !(p.Step > 0)) return p.EndHeight;
  if (d < 0) d = 0;
  const int32_t k = std::min<int32_t>(int32_t(d / p.Step), kProfileSamples - 2);
  const float a = p.Heights[size_t(k)], b = p.Heights[size_t(k + 1)];
  return a + (d - float(k) * p.Step) / p.Step * (b - a);
}

float ProfileNearestHeight(const TProfileTableRec& p, float d) {
  if (!(d < p.Length) || !(p.Step > 0)) return p.EndHeight;
  if (d < 0) d = 0;
  return p.Heights[size_t(std::min<int32_t>(int32_t(d / p.Step), kProfileSamples - 1))];
}

int16_t HeightToCount(double height, float step) {
  const double v = std::nearbyint(height / double(step));
  if (!(v > -32766.0)) return -32766;
  if (v > 32767.0) return 32767;
  return int16_t(v);
}

void SweepProfileAlongVectors(std::span<TElementRec> records, int32_t count, const TBoxRec&,
                              TReliefRaster& raster, int32_t& rowIndex,
                              const TProfileTableRec& profile, float profileTop,
                              uint8_t roundEnds, float base, uint8_t show, uint8_t hang,
                              uint8_t progress, uint8_t lowerWins) {
  const TSweep s{raster, profile, rowIndex, profileTop, base, show != 0, hang != 0,
                 lowerWins != 0};
  Walk(s, records, count, roundEnds == 1, progress != 0, 0);
}

void SweepProfileSegment(const TElementRec& p0, const TElementRec& p1, TReliefRaster& raster,
                         uint8_t lowerWins, uint8_t show, float base, uint8_t discAtEnd,
                         uint8_t hang, float profileTop, const TProfileTableRec& profile,
                         int32_t& rowIndex, const TBoxRec&) {
  const TSweep s{raster, profile, rowIndex, profileTop, base, show != 0, hang != 0,
                 lowerWins != 0};
  Segment(s, p0, p1, discAtEnd == 1);
}

void SweepProfileDisc(const TElementRec& centre, uint8_t hang, uint8_t show,
                      TReliefRaster& raster, const TProfileTableRec& profile, float base,
                      float profileTop, uint8_t lowerWins) {
  int32_t row = 0;
  const TSweep s{raster, profile, row, profileTop, base, show != 0, hang != 0, lowerWins != 0};
  Disc(s, centre);
}

void SweepProfileFile(std::span<TElementRec> records, int32_t count, const TBoxRec& box,
                      uint8_t progress, uint8_t hang, uint8_t show, float base,
                      uint8_t roundEnds, int32_t& rowIndex, TReliefRaster& raster) {
  auto profile = std::make_unique<TProfileTableRec>();
  if (!LoadSweepProfile(*profile)) return;
  float top = 0;
  if (hang) ProfileMaxHeight(*profile, top);
  SweepProfileAlongVectors(records, count, box, raster, rowIndex, *profile, top, roundEnds, base,
                           show, hang, progress, ProfileRises(*profile) ? 1 : 0);
}

void SweepProfileFileStream(const std::string& elementFile, uint8_t roundEnds, uint8_t show,
                            const TBoxRec&, TReliefRaster& raster, int32_t& rowIndex,
                            uint8_t hang, float base) {
  auto profile = std::make_unique<TProfileTableRec>();
  if (!LoadSweepProfile(*profile)) return;
  float top = 0;
  if (hang) ProfileMaxHeight(*profile, top);
  const TSweep s{raster, *profile, rowIndex, top, base, show != 0, hang != 0,
                 ProfileRises(*profile)};
  TFileVar f;
  Assign(f, elementFile);
  FileMode = 0;
  Reset(f, uint32_t(kElementRecSize), 0);
  FileMode = 2;
  if (!f.IsOpen()) return;
  OpenProgressBar(FileSize(f));
  std::vector<TElementRec> block(static_cast<size_t>(kSweepBlockRecords));
  // One contour of up to 200,001 records.
  std::vector<TElementRec> contour;
  contour.reserve(size_t(kSweepBlockRecords) + 1);
  int32_t total = 0;
  // Off the screen the contours are gathered and swept on threads.
  const bool threaded = CanThread(s);
  TSweepBatch batch;
  auto sweepBatch = [&] {
    if (batch.Pieces.empty()) return;
    SweepBatch(s, batch, roundEnds == 1, total);
    total += int32_t(batch.Records.size());
    batch = TSweepBatch{};
  };
  auto sweep = [&](uint8_t followingOp) {
    if (contour.empty()) return;
    if (threaded) {
      AddPiece(s, batch, contour, followingOp);
      contour.clear();
      if (batch.Records.size() >= size_t(kSweepBlockRecords)) sweepBatch();
      return;
    }
    total += int32_t(contour.size());
    AdvanceProgressBarTimed(total);
    Walk(s, contour, int32_t(contour.size()), roundEnds == 1, false, followingOp);
    contour.clear();
  };
  while (PendingErrorCode == 0) {
    uint32_t got = 0;
    BlockRdL(f, block.data(), uint32_t(block.size()), got);
    if (got == 0) break;
    for (uint32_t i = 0; i < got && PendingErrorCode == 0; ++i) {
      TElementRec r = block[i];
      if (r.Op == kOpMove) {
        sweep(0);
        contour.push_back(r);
      } else if (r.Op == kOpDraw && r.Z <= kContourLinkZ) {
        sweep(0);
        r.Op = kOpMove;
        contour.push_back(r);
      } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
        if (contour.size() > size_t(kSweepBlockRecords)) {
          // A contour longer than the buffer: the piece so far is swept and
          // its last record starts the next piece, so no segment is lost.
          const TElementRec joint = contour.back();
          sweep(r.Op);
          contour.push_back(joint);
        }
        contour.push_back(r);
      }
    }
    if (got < block.size()) break;
  }
  if (PendingErrorCode == 0) sweep(0);
  if (PendingErrorCode == 0) sweepBatch();
  Close(f);
}

void SweepProfileAboveZero(std::span<TElementRec> records, int32_t count, float zOffset,
                           const TProfileTableRec& profile, TReliefRaster& raster) {
  int32_t row = 0;
  TSweep s{raster, profile, row};
  s.AboveZero = true;
  s.ZOffset = zOffset;
  Walk(s, records, count, false, false, 0);
}

}  // namespace zarn
