/*
 * Covers the inside or the surroundings of closed contours with rows of elliptic hammer marks
 * whose size and place vary at random. BuildHammeredRelief seeds the generator, has
 * PlaceHammerMarks and PlaceMarksInSpan lay the marks row by row, and then empties the cells on
 * the far side of the contours. Each mark is formed in two passes over a scratch grid: MarkRowPass
 * stores a profile value along the rows, and MarkColumnPass combines it with one along the columns
 * and raises the raster. HammerRaster checks the spacings first for both the construction frame
 * and ComputeHammeredSurface. PendingErrorCode 1 stops the work at each level.
 */
#include "relief/texture/hammered_surface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/construction_rasters.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/texture/texture_kind_support.h"
#include "relief/texture/texture_random.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kEmptyCell = -32767;
constexpr uint8_t kMarkDotGrey = 7;
constexpr int32_t kArcPointsMax = 1000;

int32_t RoundIndex(double v) { return RoundCellIndex(v); }

// One grid of a mark: full raster-width rows for the rows of its box. The
// rows are kept between marks; only the columns a mark touches are cleared.
struct TMarkGrid {
  int32_t FirstRow = 0, LastRow = -1;
  int32_t FirstColumn = 0, LastColumn = -1;
  std::vector<float> Cells;
  int32_t Columns = 0;
  // Null outside the box, so callers must test it. The pointer is indexed by raster column, and a
  // later AllocMarkGrid may move the cells it points to.
  float* Row(int32_t r) {
    if (r < FirstRow || r > LastRow) return nullptr;
    return Cells.data() + size_t(r - FirstRow) * size_t(Columns);
  }
};

void AllocMarkGrid(TMarkGrid& grid, const TReliefRaster& raster, const TPointBoxRec& box) {
  const TReliefHeader& h = raster.Header;
  grid.Columns = h.Columns;
  grid.FirstRow = std::max(0, RoundIndex((double(box.Min.Y) - h.OriginY) / h.CellY));
  grid.LastRow = std::min(int32_t(h.Rows) - 1, RoundIndex((double(box.Max.Y) - h.OriginY) / h.CellY));
  // One column more on either side, because a crossing may round to the cell next to the box; a
  // cell left uncleared would still hold a value of an earlier mark.
  grid.FirstColumn =
      std::max(0, RoundIndex((double(box.Min.X) - h.OriginX) / h.CellX) - 1);
  grid.LastColumn = std::min(int32_t(h.Columns) - 1,
                             RoundIndex((double(box.Max.X) - h.OriginX) / h.CellX) + 1);
  if (grid.LastRow < grid.FirstRow || grid.LastColumn < grid.FirstColumn) return;
  const size_t need = size_t(grid.LastRow - grid.FirstRow + 1) * size_t(grid.Columns);
  // The store grows but never shrinks, so marks of similar size reuse it. Rows 40 to 59 of a
  // raster 1000 columns wide need 20 * 1000 floats.
  if (grid.Cells.size() < need) grid.Cells.resize(need);
  for (int32_t r = grid.FirstRow; r <= grid.LastRow; ++r) {
    float* row = grid.Row(r);
    std::fill(row + grid.FirstColumn, row + grid.LastColumn + 1, 0.0f);
  }
}

// t of a cell at position v in the span (b, a) of half length h.
double SpanT(double v, double b, double a, double h) {
  // Runs from 0 at either end to 1 in the middle. For b = 2, a = 10 and h = 4, v = 4 gives 2 / 4 =
  // 0.5 and v = 9 gives 1 / 4 = 0.25. h must not be 0.
  const double fromB = std::fabs(v - b);
  return fromB <= h ? fromB / h : std::fabs(v - a) / h;
}

// The first pass: it needs a grid freshly set up by AllocMarkGrid for the same box, and leaves in
// it the profile value of each cell as seen along its row.
void MarkRowPass(TMarkGrid& grid, const std::vector<TElementRec>& outline, int32_t count,
                 const TPointBoxRec& box, const TMarkProfile& profile, TReliefRaster& raster) {
  const TReliefHeader& h = raster.Header;
  double top = 0, bottom = 0;
  ScanLineRange(top, bottom, raster, box);
  std::vector<TCrossingRec> list;
  for (double y = top; y >= bottom; y -= h.CellY) {
    int16_t n = 0;
    ScanRowCrossings(outline, count, list, n, h.CellY / 20, float(y));
    const int32_t r = std::clamp(RoundIndex((y - h.OriginY) / h.CellY), 0, int32_t(h.Rows) - 1);
    float* row = grid.Row(r);
    for (;;) {
      int32_t i = 0, j = 0;
      HighestCrossing(list, n, i);
      if (i >= n) break;
      list[size_t(i)].Flag = 0;
      HighestCrossing(list, n, j);
      if (j >= n) break;
      list[size_t(j)].Flag = 0;
      const double a = list[size_t(i)].Value, b = list[size_t(j)].Value;
      int32_t c0 = RoundIndex((b - h.OriginX) / h.CellX);
      int32_t c1 = RoundIndex((a - h.OriginX) / h.CellX);
      // The pair is already flagged as used, so skipping a span outside the raster moves on to the
      // next pair.
      if (c0 >= h.Columns || c1 < 0 || row == nullptr) continue;
      c0 = std::max(c0, 0);
      c1 = std::min(c1, int32_t(h.Columns) - 1);
      const double half = std::fabs(a - b) / 2;
      if (half <= 0) continue;
      for (int32_t c = c0; c <= c1; ++c) {
        const double x = double(c) * h.CellX + h.OriginX;
        // The maximum keeps the higher value where two spans round to the same cell.
        row[c] = std::max(row[c], profile.At(SpanT(x, b, a, half)));
      }
    }
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      return;
    }
  }
}

// The second pass: the height is the geometric mean of the row value and the column value, so it
// falls to 0 where either does. Values 4 and 1 give a root of 2; with a lower limit of 0.5 and a
// height step of 0.01 the cell gets 250. In the middle, where both are equal, the profile's own
// height comes out.
void MarkColumnPass(TMarkGrid& grid, const std::vector<TElementRec>& outline, int32_t count,
                    const TPointBoxRec& box, const TMarkProfile& profile, float lowerLimit,
                    uint8_t show, TReliefRaster& raster) {
  const TReliefHeader& h = raster.Header;
  std::vector<TCrossingRec> list;
  for (double x = SnapToColumn(raster, box.Max.X); x >= double(box.Min.X) - 0.0001;
       x -= h.CellX) {
    int16_t n = 0;
    ScanColumnCrossings(outline, count, list, n, h.CellX / 20, float(x));
    const int32_t c =
        std::clamp(RoundIndex((x - h.OriginX) / h.CellX), 0, int32_t(h.Columns) - 1);
    for (;;) {
      int32_t i = 0, j = 0;
      HighestCrossing(list, n, i);
      if (i >= n) break;
      list[size_t(i)].Flag = 0;
      HighestCrossing(list, n, j);
      if (j >= n) break;
      list[size_t(j)].Flag = 0;
      const double y2 = list[size_t(i)].Value, y1 = list[size_t(j)].Value;
      int32_t r0 = RoundIndex((y1 - h.OriginY) / h.CellY);
      int32_t r1 = RoundIndex((y2 - h.OriginY) / h.CellY);
      if (r0 >= h.Rows || r1 < 0) continue;
      r0 = std::max(r0, 0);
      r1 = std::min(r1, int32_t(h.Rows) - 1);
      const double half = std::fabs(y2 - y1) / 2;
      if (half <= 0) continue;
      for (int32_t r = r0; r <= r1; ++r) {
        const float* row = grid.Row(r);
        if (row == nullptr || row[c] < 0) continue;
        const double y = double(r) * h.CellY + h.OriginY;
        const double u = profile.At(SpanT(y, y1, y2, half));
        const double k = std::nearbyint((std::sqrt(double(row[c]) * u) + lowerLimit) /
                                        h.HeightStep);
        int16_t& cell = raster.Rows[size_t(r)][size_t(c)];
        // Cells are raised and not lowered, so where marks overlap the higher one shows, whatever
        // the order in which they are laid.
        if (k > cell) {
          // The lower bound is one above kEmptyCell, so a computed height can't be mistaken for an
          // empty cell.
          cell = int16_t(std::clamp(k, -32766.0, 32767.0));
          if (show != 0) {
            int32_t sx = 0, sy = 0;
            WorldToScreen32(sx, sy, float(x), float(y));
            PutGreyPixel(sx, sy, kMarkDotGrey);
          }
        }
      }
    }
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      return;
    }
  }
}

// Carries what stays the same from mark to mark, plus the grid and the outline buffer, which are
// reused to save an allocation for each mark. The references must outlive it.
struct TPlacement {
  const THammerParams& P;
  const TMarkProfile& Profile;
  uint8_t Show;
  TReliefRaster& Raster;
  std::vector<THammerMark>* Placed;
  TMarkGrid Grid;
  std::vector<TElementRec> Outline = std::vector<TElementRec>(size_t(kArcPointsMax + 2));
};

// One draw sets both the width and the shift: radius 3 and variation 1 with a draw of 0.75 give rx
// = 3 - 1 + 1.5 = 3.5 and a centre 0.75 to the right. The draw for Y changes ry alone, and the row
// stays straight. Even a span of no width gets one try, as the test comes at the end.
void PlaceMarksInSpan(TPlacement& s, double left, double right, double y) {
  const THammerParams& p = s.P;
  double x = left;
  do {
    const double dx = TextureRandom() * p.VariationX;
    const double dy = TextureRandom() * p.VariationY;
    const float rx = float(p.RadiusX - p.VariationX + 2 * dx);
    const float ry = float(p.RadiusY - p.VariationY + 2 * dy);
    const float cx = float(x + dx);
    // A variation beyond the radius leaves no mark.
    if (rx > 0 && ry > 0) {
      if (s.Placed != nullptr) s.Placed->push_back(THammerMark{cx, float(y), rx, ry});
      // The outline starts at the right end of the ellipse, where the full turn of the arc also
      // begins and ends; the arc's records follow from index 1.
      s.Outline[0] = TElementRec{kOpMove, cx + rx, float(y), 0};
      uint16_t n = 0;
      AppendArcPoints(cx + rx, float(y), 0, rx, ry, 0, float(2 * std::numbers::pi),
                      std::span<TElementRec>(s.Outline).subspan(1, size_t(kArcPointsMax)), n);
      const int32_t count = int32_t(n) + 1;
      TPointBoxRec box{};
      ElementBufferBox(s.Outline, count, box);
      AllocMarkGrid(s.Grid, s.Raster, box);
      MarkRowPass(s.Grid, s.Outline, count, box, s.Profile, s.Raster);
      if (PendingErrorCode != 1)
        MarkColumnPass(s.Grid, s.Outline, count, box, s.Profile, p.LowerLimit, s.Show,
                       s.Raster);
      if (PendingErrorCode == 1) return;
    }
    // Steps from the even position and not from the shifted centre, so the shifts don't add up
    // along the row. A spacing of 0 would never end the loop; HammerRaster refuses it beforehand.
    x += p.ColumnSpacing;
  } while (x < right);
}

void PlaceHammerMarks(TPlacement& s, const std::vector<TElementRec>& contours, int32_t count,
                      const TPointBoxRec& box) {
  const TReliefHeader& h = s.Raster.Header;
  double top = 0, bottom = 0;
  ScanLineRange(top, bottom, s.Raster, box);
  // The first row lies half a spacing above the top scan line, so that marks can reach down from
  // there: top 50 and spacing 4 give 52, 48, 44. A row without crossings lays nothing.
  double y = top + s.P.RowSpacing / 2;
  double start = 0, factor = 0;
  ProgressPercentStart(start, factor, bottom, y);
  std::vector<TCrossingRec> list;
  int32_t row = 0;
  while (y >= bottom) {
    int16_t n = 0;
    ScanRowCrossings(contours, count, list, n, h.CellY / 20, float(y));
    if (n > 0) {
      RasterRowAt(s.Raster, row, float(y));
      // The spans from the right: the greatest crossing and the next.
      for (;;) {
        int32_t i = 0, j = 0;
        HighestCrossing(list, n, i);
        if (i >= n) break;
        list[size_t(i)].Flag = 0;
        HighestCrossing(list, n, j);
        if (j >= n) break;
        list[size_t(j)].Flag = 0;
        PlaceMarksInSpan(s, list[size_t(j)].Value, list[size_t(i)].Value, y);
        if (PendingErrorCode == 1) break;
      }
      // Breaks out instead of returning, so that the progress bar is cleared after an abort too.
      if (PendingErrorCode == 1 || CheckEscAbort()) {
        PendingErrorCode = 1;
        break;
      }
    }
    ProgressPercentStep(factor, start, y);
    y -= s.P.RowSpacing;
  }
  ClearProgressBar();
}

// --- The command ------------------------------------------------------------------------

struct THammerState {
  // Mode is held beside P because the construction frame works on a pointer to it; Read takes it
  // out of P and Write puts it back. Refused tells the recompute that the spacings were the reason
  // for the error.
  THammerProps P;
  uint8_t Mode = 4;
  bool Refused = false;
};

THammerParams ParamsOf(const THammerProps& p, uint8_t mode) {
  THammerParams q;
  q.RandomNumber = p.RandomNumber;
  q.Mode = mode;
  q.ProfileKind = p.Shape;
  q.Level = p.Level;
  q.Flat = p.Value2;
  q.LowerLimit = p.LowerLimit;
  q.RadiusX = p.RadiusX;
  q.RadiusY = p.RadiusY;
  q.VariationX = p.VariationX;
  q.VariationY = p.VariationY;
  q.ColumnSpacing = p.SpacingX;
  q.RowSpacing = p.SpacingY;
  q.Around = p.ContourOption != 0 ? 1 : 0;
  return q;
}

// The values of a property line held to the menu's ranges; the spacings
// are checked by the computation, which refuses them below one cell.
void HoldHammer(THammerProps& p) {
  p.RadiusX = HeldTo(p.RadiusX, 0, 100);
  p.RadiusY = HeldTo(p.RadiusY, 0, 100);
  p.VariationX = HeldTo(p.VariationX, 0, 100);
  p.VariationY = HeldTo(p.VariationY, 0, 100);
  p.RandomNumber = int16_t(std::clamp<int32_t>(p.RandomNumber, 0, 100));
  p.Level = HeldTo(p.Level, 0, 100);
  p.Value2 = HeldTo(p.Value2, 0, 100);
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
  if (p.Shape < 0 || p.Shape > 5) p.Shape = 5;
  p.ContourOption = p.ContourOption != 0 ? 1 : 0;
  // Written as a negated range so that a NaN fails it too. The 0 put in its place is refused later
  // by HammerSpacingsUsable.
  if (!(p.SpacingX >= 0 && p.SpacingX <= 100)) p.SpacingX = 0;
  if (!(p.SpacingY >= 0 && p.SpacingY <= 100)) p.SpacingY = 0;
}

std::string HammerLabel(int16_t text) { return GetText(text, -20) + ":"; }

void SetHammerEntry(TMenuRec& menu, int32_t item, int16_t text, float value,
                    const char* picture) {
  menu.Items[size_t(item)] = HammerLabel(text) + MenuValueText(value);
  menu.Icons[size_t(item)] = picture;
}

// Cycling the profile kind: 2 -> 4 -> 5 -> 2, 0 -> 4, 1 -> 5; 3 stays. The
// parabola offered is shape 4: shape 1 is a straight ramp, which marks of
// kind 1 stored earlier keep.
int16_t NextProfileKind(int16_t kind) {
  switch (kind) {
    case 0: return 4;
    case 1: return 5;
    case 2: return 4;
    case 4: return 5;
    case 5: return 2;
    default: return kind;
  }
}

// A spacing from the spinner, refused below one cell of the relief.
void AskSpacing(int16_t caption, int32_t item, float& value, float cell) {
  // The spinner works on a copy, so a cancelled or refused entry leaves the old spacing in place.
  float v = value;
  uint8_t exit = 0;
  AskRealSpinner(GetText(caption, -39), int16_t(item), v, 0, 100, 0.1f, exit);
  if (exit == 3) return;
  if (!(v >= cell)) {
    ShowWarning(GetText(kHammerSpacingText, -39));
    return;
  }
  value = v;
}

// The lambdas hold a reference to s, so the state must live as long as the kind. Entries returns
// 11, the number of its last entry, and Choose needs a case for each of them.
TConstructionKind HammerKind(THammerState& s) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindHammer);
  kind.Title = GetText(3401, -39);
  kind.Shape = kShapeClosed;
  kind.Op12Mode = 0;
  kind.Mode = &s.Mode;
  kind.Read = [&s](int32_t n) {
    s.P = THammerProps{};
    if (n > 0) ReadHammerProperties(n, s.P);
    HoldHammer(s.P);
    s.Mode = uint8_t(s.P.Mode);
  };
  kind.Entries = [&s](TMenuRec& menu, const TConstructionRun&) {
    const THammerProps& p = s.P;
    SetHammerEntry(menu, 1, 3402, p.RadiusX, "_ELLIPSENRX");
    SetHammerEntry(menu, 2, 3403, p.RadiusY, "_ELLIPSENRY");
    SetHammerEntry(menu, 3, 3404, p.VariationX, "_ELLIPSENVARX");
    SetHammerEntry(menu, 4, 3405, p.VariationY, "_ELLIPSENVARY");
    menu.Items[5] = HammerLabel(3406) + std::to_string(p.RandomNumber);
    menu.Icons[5] = "_RANDOMNR";
    switch (p.Shape) {
      case 0: case 2: menu.Items[6] = GetText(3105, -29); menu.Icons[6] = "_RELLRADIUS"; break;
      case 1: case 4: menu.Items[6] = GetText(2571, -29); menu.Icons[6] = "RelLParab"; break;
      case 5: menu.Items[6] = GetText(2572, -29); menu.Icons[6] = "RelLCUBIC"; break;
      default: menu.Items[6].clear(); menu.Icons[6].clear(); break;
    }
    SetHammerEntry(menu, 7, 3407, p.SpacingX, "_FORMABSTX");
    SetHammerEntry(menu, 8, 3408, p.SpacingY, "_FORMABSTY");
    SetHammerEntry(menu, 9, 3409, p.Level, "RelLLevel");
    SetHammerEntry(menu, 10, kBaseText, p.LowerLimit, "GrenzeUnten");
    std::string word;
    YesNoWord(p.ContourOption, word);
    menu.Items[11] = HammerLabel(2752) + word;
    menu.Icons[11] = "_UmKontur";
    return 11;
  };
  kind.Choose = [&s](int32_t item, TConstructionRun&) {
    THammerProps& p = s.P;
    uint8_t exit = 0;
    TReliefHeader h{};
    switch (item) {
      case 1: AskRealSpinner(GetText(1982, -39), 1, p.RadiusX, 0, 100, 0.1f, exit); break;
      case 2: AskRealSpinner(GetText(1983, -39), 2, p.RadiusY, 0, 100, 0.1f, exit); break;
      case 3: AskRealSpinner(GetText(3404, -39), 3, p.VariationX, 0, 100, 0.1f, exit); break;
      case 4: AskRealSpinner(GetText(3405, -39), 4, p.VariationY, 0, 100, 0.1f, exit); break;
      case 5: {
        // The spinner takes a 32-bit value while the property has 16 bits, hence the copy and the
        // clamp before the cast.
        int32_t v = p.RandomNumber;
        AskIntSpinner(GetText(3406, -39), 5, v, 0, 100, 1, exit);
        p.RandomNumber = int16_t(std::clamp(v, 0, 100));
        break;
      }
      case 6: p.Shape = NextProfileKind(p.Shape); break;
      case 7:
        ReadCurrentReliefHeader(h);
        AskSpacing(577, item, p.SpacingX, h.CellX);
        break;
      case 8:
        ReadCurrentReliefHeader(h);
        AskSpacing(578, item, p.SpacingY, h.CellY);
        break;
      case 9: AskRealSpinner(GetText(3409, -39), 9, p.Level, 0, 100, 0.1f, exit); break;
      case 10: AskBaseHeight(p.LowerLimit, item); break;
      case 11: p.ContourOption = p.ContourOption != 0 ? 0 : 1; break;
      default: break;
    }
  };
  kind.Kernel = [&s](TReliefRaster& raster, TConstructionRun& run) {
    s.Refused = !HammerRaster(raster, ParamsOf(s.P, s.Mode), run.Show ? 1 : 0);
  };
  kind.Write = [&s] {
    s.P.Mode = s.Mode;
    WriteHammerProperties(kSelectionFile, s.P);
  };
  return kind;
}

}  // namespace

// Looks up the nearest sample below without interpolating: Length 1, Step 0.25 and t = 0.6 give
// 2.4 and so sample 2. From t = 1 on, and for a NaN, the end height is returned; a t below 0
// counts as 0, and the index is held inside the table.
float TMarkProfile::At(double t) const {
  if (!(t < 1)) return Table.EndHeight;
  if (!(t > 0)) t = 0;
  const int32_t i = std::min<int32_t>(int32_t(Table.Length * t / Table.Step), kProfileSamples - 1);
  return Table.Heights[size_t(std::max(i, 0))];
}

void BuildMarkProfile(TMarkProfile& profile, int16_t kind, float level, float flat) {
  UnitProfileShape(kind, level, level, flat, profile.Table.Heights, profile.Table.Length,
                   profile.Table.Step, profile.Table.EndHeight);
}

// A spacing must reach at least one cell of the current relief. The tests against 0 are needed
// besides, since a header with cell sizes of 0 would let a spacing of 0 through.
bool HammerSpacingsUsable(float columnSpacing, float rowSpacing) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  return columnSpacing >= h.CellX && rowSpacing >= h.CellY && columnSpacing > 0 &&
         rowSpacing > 0;
}

// Lays a single mark with a grid of its own, in the same order as PlaceMarksInSpan: the column
// pass reads what the row pass has stored.
void StampHammerMark(std::vector<TElementRec>& outline, int32_t count, const TPointBoxRec& box,
                     const TMarkProfile& profile, float lowerLimit, uint8_t show,
                     TReliefRaster& raster) {
  TMarkGrid grid;
  AllocMarkGrid(grid, raster, box);
  MarkRowPass(grid, outline, count, box, profile, raster);
  if (PendingErrorCode != 1)
    MarkColumnPass(grid, outline, count, box, profile, lowerLimit, show, raster);
}

void BuildHammeredRelief(std::vector<TElementRec>& contours, int32_t n, TPointBoxRec box,
                         const THammerParams& p, uint8_t show, TReliefRaster& raster,
                         std::vector<THammerMark>* placed) {
  if (raster.Rows.empty() || n < 2) return;
  // Seeded once, ahead of the first mark. The draws are then used up from the top row down and,
  // within a row, from the rightmost span, so a change to that order changes the texture a given
  // number yields.
  SeedTextureRandom(p.RandomNumber);
  // Kept before the frame is appended, because the marks inside the contours need the box of the
  // contours alone.
  const TPointBoxRec own = box;
  int32_t all = n;
  AppendFrameContour(contours, box, raster, all, n);
  TMarkProfile profile;
  BuildMarkProfile(profile, p.ProfileKind, p.Level, p.Flat);
  TPlacement s{p, profile, show, raster, placed, TMarkGrid{}};
  // Without Around the marks go inside the contours. With it the frame is scanned as well: if a
  // row crosses the frame at 0 and 100 and a contour at 30 and 70, the pairs are 70 to 100 and 0
  // to 30, which leaves the contour's inside free.
  if (p.Around == 0)
    PlaceHammerMarks(s, contours, n, own);
  else
    PlaceHammerMarks(s, contours, all, box);
  if (PendingErrorCode == 1) return;
  // Marks spill over the edge by up to their radius, so the other side is emptied afterwards. The
  // choice is the reverse of the one above: contours with the frame clear the outside, contours
  // alone the inside. Done before the marks, it would leave the spill standing.
  int32_t row = 0;
  ScanFillContour(raster, row, contours, p.Around == 0 ? all : n, box, kEmptyCell, true,
                  show != 0);
}

// False stands for refused spacings alone; too few records or an abort return true and show in
// PendingErrorCode, which callers have to test as well.
bool HammerRaster(TReliefRaster& raster, const THammerParams& p, uint8_t show) {
  if (!HammerSpacingsUsable(p.ColumnSpacing, p.RowSpacing)) {
    PendingErrorCode = 1;
    ShowStatusInfoText(GetText(kHammerSpacingText, -39));
    return false;
  }
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  if (count < 2)
    PendingErrorCode = 1;
  else
    BuildHammeredRelief(records, count, box, p, show, raster, nullptr);
  return true;
}

void ComputeHammeredSurface(const THammerParams& p, uint8_t show) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) HammerRaster(raster, p, show);
  // Runs after a refusal or an abort too, as the counterpart of ReliefRasterCreate.
  ReliefRasterFinish(raster, keep, p.Mode);
}

void HammeredSurfaceCommand(uint8_t isNew) {
  THammerState s;
  RunConstructionCommand(HammerKind(s), isNew);
}

void RecomputeHammeredObject(int32_t n) {
  THammerState s;
  RunRecomputeFrame(HammerKind(s), n);
  // A refused object is left out; the recompute goes on with the next.
  if (s.Refused) PendingErrorCode = 0;
}

}  // namespace zarn
