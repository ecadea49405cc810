/*
 * Sets the raster cells inside an outline from a grid of control points, either through a table of
 * smoothed samples or by straight interpolation between grid lines, and runs the command that
 * edits the grid. The grid is split from the outline into its own file for editing and computing,
 * and appended behind a marker when the object is written. GridSurfaceCommand sets the shared
 * static values before it enters the construction frame, whose callbacks read and change them. A
 * recompute uses the same callbacks without making or previewing a grid.
 */
#include "relief/construct/grid_surface.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "geometry/spline_smoothing.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/control_grid.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/element_display.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

constexpr const char* kSelection = "VekAR1.TMP";
constexpr int16_t kKindCode = -980;
constexpr uint16_t kSubdivisions = 5;

// Texts.
constexpr int16_t kTitleText = 1027, kViewText = 1028, kBaseText = 1969;
constexpr int16_t kMoveText = 8830, kWheelText = 2137, kTypedText = 2138;
constexpr int16_t kCloseText = 8701, kAbortText = 29;
constexpr int16_t kBaseRow = 6;
constexpr int16_t kMenuDrop = 192;

enum : int32_t { kItemView = 1, kItemInterpolation, kItemBase, kItemMove, kItemWheel, kItemTyped };

// Akima smoothing with 5 subdivisions; fewer than three points, which it
// cannot smooth, are taken as they are.
std::vector<TElementRec> Smoothed(const std::vector<TElementRec>& points) {
  if (points.size() < 3) return points;
  // The count is passed as 16 bits, so longer lists are cut. The output has room for 80 records
  // per gap between points (4 points: 241 records), and the returned count is clamped to that
  // room.
  const size_t n = std::min<size_t>(points.size(), 65535);
  std::vector<TElementRec> out(1 + 80 * (n - 1));
  int32_t count = 0;
  SmoothPointsAkima(points.data(), uint16_t(n), kSubdivisions, out.data(), count);
  out.resize(size_t(std::clamp<int32_t>(count, 0, int32_t(out.size()))));
  return out;
}

bool NearVertex(const std::vector<TElementRec>& curve, double y) {
  return std::any_of(curve.begin(), curve.end(),
                     [y](const TElementRec& p) { return std::fabs(p.Y - y) < 0.00001; });
}

// The first segment of the curve whose Y range holds y strictly inside.
bool CurveCrossing(const std::vector<TElementRec>& curve, double y, double& x, double& z) {
  for (size_t k = 1; k < curve.size(); ++k) {
    const double y0 = curve[k - 1].Y, y1 = curve[k].Y;
    if (y1 == y0) continue;
    const double t = (y - y0) / (y1 - y0);
    if (t <= 0 || t >= 1) continue;
    x = curve[k - 1].X + t * (double(curve[k].X) - curve[k - 1].X);
    z = curve[k - 1].Z + t * (double(curve[k].Z) - curve[k - 1].Z);
    return true;
  }
  return false;
}

void SetCell(int16_t& cell, double height, float step) {
  // Rounds to whole height steps, so 2.5 at a step of 0.001 is stored as 2500. Results out of
  // range are clamped, and one that is not finite, as with a step of 0, becomes -32766.
  const double v = std::nearbyint(height / double(step));
  cell = std::isfinite(v) ? int16_t(std::clamp(v, -32766.0, 32767.0)) : int16_t(-32766);
}

// --- The command --------------------------------------------------------------------

struct TGridValues {
  TSplineSurfaceProps P;
  TGridEdit Edit;
  uint8_t IsNew = 1;
  bool InCommand = false;  // the reader makes or loads the grid for the menu
};

TGridValues& Values() {
  static TGridValues v;
  return v;
}

TConstructionKind CommandKind() {
  TGridValues& v = Values();
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -29);
  k.Shape = 1;
  k.Op12Mode = 0;
  k.Join = TPenUpJoin::kNever;
  k.Mode = &v.P.Mode;
  k.CombineOptions = kItemTyped + 1;
  k.MenuDrop = kMenuDrop;
  k.Read = [&v](int32_t n) {
    if (n <= 0 || !ReadSplineSurfaceProperties(n, v.P)) v.P = TSplineSurfaceProps{};
    // A recompute stops here with the properties alone; the kernel loads the grid from its file
    // itself.
    if (!v.InCommand) return;
    if (v.IsNew != 0) {
      TBoxRec box{};
      GetFileBox(kSelection, true, box);
      CreateControlGrid(box, v.P.Value2, v.P.Value3);
    }
    v.Edit = TGridEdit{};
    LoadGridRecords(v.Edit);
    v.Edit.Interpolation = v.P.Interpolation;
    OpenGridPreview(v.Edit);
  };
  k.Entries = [&v](TMenuRec& menu, const TConstructionRun&) {
    auto entry = [&menu](int32_t item, std::string text, const char* picture) {
      menu.Items[size_t(item)] = std::move(text);
      menu.Icons[size_t(item)] = picture;
    };
    const bool spline = v.P.Interpolation == 1;
    entry(kItemView, GetText(kViewText, -30), "ProjNormZoom");
    entry(kItemInterpolation, GetText(spline ? 10007 : 9913, -30), spline ? "RelLCUBIC" : "RelLLin");
    entry(kItemBase, GetText(kBaseText, -25) + " " + ConstructionValueText(v.P.LowerLimit),
          "GrenzeUnten");
    entry(kItemMove, GetText(kMoveText, -12), "POSVERSC");
    entry(kItemWheel, GetText(kWheelText, -30), "ScrollZ");
    entry(kItemTyped, GetText(kTypedText, -30), "ZEIGEPOS3DZ");
    return int32_t(kItemTyped);
  };
  k.Choose = [&v](int32_t item, TConstructionRun&) {
    TGridEdit& e = v.Edit;
    switch (item) {
      case kItemView: ChangeGridViewAngles(e); break;
      case kItemInterpolation:
        v.P.Interpolation = v.P.Interpolation == 1 ? 0 : 1;
        e.Interpolation = v.P.Interpolation;
        break;
      case kItemBase:
        if (ReliefPickers().InputHeightOrPick)
          ReliefPickers().InputHeightOrPick(GetText(kBaseText, -25), v.P.LowerLimit, kBaseRow, 0);
        break;
      case kItemMove: MoveGridPoints(e); break;
      case kItemWheel: StepGridHeights(e); break;
      case kItemTyped: TypeGridHeights(e); break;
      default: break;
    }
  };
  k.ConfirmClose = [&v] {
    if (AskYesNo(GetText(kCloseText, -39) + " " + GetText(kAbortText, -39))) return true;
    DrawGridMarkers(v.Edit);
    return false;
  };
  k.Accept = [&v](TConstructionRun&) {
    CloseGridPreview(v.Edit);
    return true;
  };
  k.Kernel = [&v](TReliefRaster& raster, TConstructionRun& run) {
    FillGridSurface(raster, v.P.Value2, v.P.Value3, v.P.Interpolation, v.P.LowerLimit, run.Show);
  };
  k.Split = [] { SplitAtMarker(kSelection, kGridFile); };
  k.Write = [&v] {
    // The grid behind the marker: one outline, one object.
    AppendMarkedFile(kSelection, kGridFile);
    WriteSplineSurfaceProperties(kSelection, v.P);
    // A re-edit whose grid was changed goes back to the layer file here. The outline is loaded
    // after the grid and properties were written, and its first record supplies the Z for the
    // store call.
    if (v.IsNew == 0 && v.Edit.Changed) {
      const std::vector<TElementRec> outline = LoadRecordList(kSelection);
      if (!outline.empty()) StoreSelectionInIntermediate(ReliefDrawingLayerFile, outline[0].Z);
    }
  };
  return k;
}

}  // namespace

// --- The spline table ---------------------------------------------------------------

TGridSplineTable BuildGridSplineTable(const std::vector<TElementRec>& grid, int16_t columns,
                                      int16_t rows, const TBoxRec& box) {
  TGridSplineTable t;
  t.F.assign(size_t(kSplineTableSide) * kSplineTableSide, 0.0f);
  if (columns < 2 || rows < 2) return t;
  // Five samples per gap with both edges included: 5 columns give 20 samples and 19 steps. The cap
  // leaves at least one entry past the last sample, which SplineTableHeight reads with weight 0 on
  // the upper edge.
  t.SamplesX = std::min<int32_t>(5 * (columns - 1), kSplineTableSide - 1);
  t.SamplesY = std::min<int32_t>(5 * (rows - 1), kSplineTableSide - 1);
  t.MinX = box.Min.X;
  t.MinY = box.Min.Y;
  const double maxX = box.Max.X;
  t.StepX = (maxX - t.MinX) / (t.SamplesX - 1);
  t.StepY = (double(box.Max.Y) - t.MinY) / (t.SamplesY - 1);
  // Each grid row has one extra record ahead of its points: with 4 columns, row 2 starts at record
  // 10 and its points are 11 to 14. Indexes past the end give null.
  const size_t stride = size_t(columns) + 1;
  auto point = [&](int32_t r, int32_t c) -> const TElementRec* {
    const size_t i = size_t(r) * stride + 1 + size_t(c);
    return i < grid.size() ? &grid[i] : nullptr;
  };
  // Smoothing goes along each column first; every sample line then cuts these curves and is
  // smoothed across the columns.
  std::vector<std::vector<TElementRec>> curves(static_cast<size_t>(columns));
  for (int32_t c = 0; c < columns; ++c) {
    std::vector<TElementRec> points;
    for (int32_t r = 0; r < rows; ++r)
      if (const TElementRec* p = point(r, c)) points.push_back(*p);
    curves[size_t(c)] = Smoothed(points);
  }
  for (int32_t i = 1; i <= t.SamplesY; ++i) {
    const double y = t.MinY + (i - 1) * t.StepY;
    // A line through a vertex gives no strict crossing, so it is moved by 0.0001 up to 10 times:
    // upward from just inside the lower edge for the first line, downward for the rest, which
    // brings the last one inside the upper edge. The row's points still carry the unmoved y.
    const double from = i == 1 ? y + 0.0001 : y, step = i == 1 ? 0.0001 : -0.0001;
    std::vector<TElementRec> row;
    for (int32_t c = 0; c < columns; ++c) {
      const std::vector<TElementRec>& curve = curves[size_t(c)];
      double ys = from;
      for (int32_t n = 0; n < 10 && NearVertex(curve, ys); ++n) ys += step;
      double x = 0, z = 0;
      if (CurveCrossing(curve, ys, x, z)) {
        // A row that starts right of the box's left edge gets a point of height 0 there, so that
        // samples from MinX on have something to interpolate from.
        if (row.empty() && x > t.MinX) row.push_back(TElementRec{kOpDraw3D, float(t.MinX), float(y), 0});
        row.push_back(TElementRec{kOpDraw3D, float(x), float(y), float(z)});
      } else {
        const TElementRec* g = point(i < rows / 2 ? 0 : rows - 1, c);
        row.push_back(TElementRec{kOpDraw3D, g != nullptr ? g->X : float(t.MinX), float(y), 0});
      }
    }
    // The row has to reach past maxX so that the last sample finds a point at or beyond it. A gap
    // over 0.002 is filled with a point of height 0; a smaller one is closed by shifting the last
    // point, which keeps its height.
    if (row.back().X < maxX - 0.002)
      row.push_back(TElementRec{kOpDraw3D, float(maxX + 0.001), float(y), 0});
    else if (row.back().X < maxX)
      row.back().X = float(maxX + 0.001);
    std::vector<TElementRec> smooth = Smoothed(row);
    if (smooth.back().X <= maxX) smooth.back().X = float(maxX + 0.001);
    for (int32_t j = 1; j <= t.SamplesX; ++j) {
      const double x = t.MinX + (j - 1) * t.StepX;
      size_t k = 0;
      while (k < smooth.size() && smooth[k].X < x) ++k;
      double z = 0;
      // k is the first point at or right of x. With none before it, its own height is taken; with
      // none left, the sample stays 0.
      if (k == 0) {
        z = smooth[0].Z;
      } else if (k < smooth.size()) {
        const TElementRec& a = smooth[k - 1];
        const TElementRec& b = smooth[k];
        const double f = b.X != a.X ? (x - a.X) / (double(b.X) - a.X) : 0;
        z = a.Z + f * (double(b.Z) - a.Z);
      }
      t.F[size_t(j - 1) * kSplineTableSide + size_t(i - 1)] = float(z);
    }
  }
  return t;
}

double SplineTableHeight(const TGridSplineTable& t, double x, double y) {
  // Cells count from 1 and are held within 1..n. u = 3.25 gives cell 4 and fx = 0.25, a quarter of
  // the way from sample 3 to 4 counted from 0.
  auto cell = [](double u, int32_t n) {
    const double whole = std::trunc(u);
    return whole < 0 ? 1 : std::min<int32_t>(int32_t(whole) + 1, n);
  };
  const double u = (x - t.MinX) / t.StepX, v = (y - t.MinY) / t.StepY;
  const int32_t gx = cell(u, t.SamplesX), gy = cell(v, t.SamplesY);
  const double fx = u - (gx - 1), fy = v - (gy - 1);
  auto at = [&t](int32_t ix, int32_t iy) {
    return double(t.F[size_t(ix) * kSplineTableSide + size_t(iy)]);
  };
  const double a = at(gx - 1, gy - 1) + (at(gx, gy - 1) - at(gx - 1, gy - 1)) * fx;
  const double b = at(gx - 1, gy) + (at(gx, gy) - at(gx - 1, gy)) * fx;
  return a + (b - a) * fy;
}

bool GridLineHeight(const std::vector<TElementRec>& grid, double x, double y, double& height) {
  // At the X of a grid point the strict test below would miss both segments that meet there, so x
  // steps left by 0.0001 until it is clear, at most 10 times.
  for (int32_t n = 0; n < 10; ++n) {
    const bool near = std::any_of(grid.begin(), grid.end(), [x](const TElementRec& p) {
      return p.Op == kOpDraw3D && std::fabs(p.X - x) < 0.00001;
    });
    if (!near) break;
    x -= 0.0001;
  }
  bool above = false, below = false;
  double ya = 0, za = 0, yb = 0, zb = 0;
  for (size_t k = 1; k < grid.size(); ++k) {
    const TElementRec& a = grid[k - 1];
    const TElementRec& b = grid[k];
    if (b.Op == kOpMove || a.X == b.X) continue;
    const double t = (x - a.X) / (double(b.X) - a.X);
    if (t <= 0 || t >= 1) continue;
    const double cy = a.Y + t * (double(b.Y) - a.Y), cz = a.Z + t * (double(b.Z) - a.Z);
    // Keeps the nearest crossing on either side of y. One exactly at y counts as above, so ya is
    // greater than yb and the division below has a divisor.
    if (cy >= y) {
      if (!above || cy < ya) above = true, ya = cy, za = cz;
    } else if (!below || cy > yb) {
      below = true, yb = cy, zb = cz;
    }
  }
  if (!above || !below) return false;
  // Crossings at Y 10 with height 2 and Y 20 with height 4 give 3 at y = 15.
  height = zb + (za - zb) * (y - yb) / (ya - yb);
  return true;
}

// --- The computation ----------------------------------------------------------------

void FillGridSurface(TReliefRaster& raster, int16_t columns, int16_t rows,
                     uint8_t interpolation, float base, bool show) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  records.resize(size_t(std::max(count, 0)));
  OpsTwelveToTen(records, count);
  std::vector<TElementRec> grid = LoadRecordList(kGridFile);
  if (grid.size() > kMostGridRecords) grid.resize(kMostGridRecords);
  TGridSplineTable table;
  if (interpolation == 1) table = BuildGridSplineTable(grid, columns, rows, box);
  const std::vector<TSpanLine> lines = CollectContourSpans(raster, records, count, box, show);
  if (PendingErrorCode != 0) return;
  // A spline over fewer than two columns or rows has no samples: no cell.
  if (interpolation == 1 && table.SamplesX == 0) return;
  const TReliefHeader& h = raster.Header;
  ComputeSpanLines(raster, lines, [&]() -> TSpanCells {
    return [&](float yf, int16_t* cells, int32_t first, int32_t last) {
      for (int32_t i = first; i <= last; ++i) {
        const double x = i * double(h.CellX) + h.OriginX;
        double height = 0;
        // Without a grid line on both sides the cell keeps its value. A cell that gets a height is
        // overwritten, even by a lower one.
        if (interpolation == 1)
          height = SplineTableHeight(table, x, yf);
        else if (!GridLineHeight(grid, x, yf, height))
          continue;
        SetCell(cells[i], height + base, h.HeightStep);
      }
    };
  });
}

void ComputeGridSurface(int16_t columns, int16_t rows, uint8_t interpolation, float base,
                        uint8_t mode, uint8_t show) {
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  if (PendingErrorCode == 0) FillGridSurface(raster, columns, rows, interpolation, base, show != 0);
  ReliefRasterFinish(raster, copyFlag, mode);
}

void GridSurfaceCommand(uint8_t isNew) {
  TGridValues& v = Values();
  v.IsNew = isNew;
  // Must be set before the frame runs, as Read looks at it to decide whether to make, load and
  // preview the grid.
  v.InCommand = true;
  if (isNew == 0) {
    // The grid comes off the outline before its shape is looked at; the
    // contours before the marker get their move-tos back.
    SplitAtMarker(kSelection, kGridFile);
    ConvertPenUpMarks(kSelection, 0);
    TGridEdit shown;
    LoadGridRecords(shown);
    DrawGridMarkers(shown);
  } else {
    // Empties the grid file, so that nothing of an earlier object's grid is left in it.
    SaveRecordList(kGridFile, {});
  }
  RunConstructionCommand(CommandKind(), isNew);
  // Covers the ways out that do not pass through Accept; after Accept it is a second call.
  CloseGridPreview(v.Edit);
  if (isNew == 0) DrawElementFile(kGridFile, 0, 13, 0);
  // Back to the resting state; otherwise a later recompute would open the preview through Read.
  v.InCommand = false;
  v.IsNew = 1;
}

void RecomputeGridSurface(int32_t n) { RunRecomputeFrame(CommandKind(), n); }

}  // namespace zarn
