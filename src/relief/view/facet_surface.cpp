/*
 * Draws the 3D view by turning quads into a square height raster and painting that raster in
 * greys. Quads are streamed from the work files, turned about the view's centre and scan-converted
 * line by line into the cells of the view cube. For the shaded style the heights are then replaced
 * by brightness values. Both forms keep empty cells at the header's MinHeight, which the grey
 * table maps to the background, so heights, header and table must stay in step. Escape is polled
 * between file blocks and shading rows.
 */
#include "relief/view/facet_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "platform/files.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/drawing_frame.h"
#include "ui/relief_bridge.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {

// Colours are 0x00BBGGRR, red in the low byte. Choice 9 and values outside the list take the
// default.
uint32_t FacetBackgroundColour(int16_t choice) {
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
  switch (choice) {
    case 0:
    case 1: return BackgroundRGB;
    case 2: return rgb(2, 2, 2);
    case 3: return rgb(70, 70, 70);
    case 4: return rgb(180, 180, 180);
    case 5: return rgb(254, 254, 254);
    case 6: return rgb(252, 255, 113);
    case 7: return rgb(255, 205, 113);
    case 8: return rgb(113, 117, 255);
    default: return rgb(18, 141, 194);
  }
}

// Walks the quad from top to bottom one cell height at a time, finds where each line enters and
// leaves the outline, and fills the span between with heights interpolated along the two edges.
// The first corner is repeated as p[4] so that the fourth edge closes the outline.
void RasterizeSurfaceQuad(TReliefRaster& raster, const TElementRec (&corners)[4]) {
  TElementRec p[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
  TPointBoxRec box{};
  float lowX = p[0].X, highX = p[0].X, lowY = p[0].Y, highY = p[0].Y;
  for (int k = 1; k < 4; ++k) {
    const float x = p[k].X, y = p[k].Y;
    lowX = std::min(lowX, x);
    highX = std::max(highX, x);
    lowY = std::min(lowY, y);
    highY = std::max(highY, y);
  }
  box.Min = {1, lowX, lowY};
  box.Max = {5, highX, highY};
  double top = 0, bottom = 0;
  ScanLineRange(top, bottom, raster, box);
  const double cellY = raster.Header.CellY;
  for (double y = top; y >= bottom; y -= cellY) {
    double line = y;
    double xs[2], zs[2];
    int found = 0;
    // A line through a corner, or with an odd number of crossings, gives no reliable pair of ends.
    // It is moved down by a twentieth of a cell and tried again, at most 12 tries in all: with
    // cells of 0.2 a line at 10 becomes 9.99. A line still unusable after the last try is skipped.
    for (int attempt = 0; attempt <= 11; ++attempt) {
      found = 0;
      bool onCorner = false;
      int crossings = 0;
      for (int k = 0; k < 4; ++k) {
        if (double(p[k].Y) == line) onCorner = true;
        const TElementRec& a = p[k];
        const TElementRec& b = p[k + 1];
        if (a.Y == b.Y) continue;
        const double t = (line - a.Y) / (double(b.Y) - a.Y);
        // The half-open range counts a corner for the edge that starts there and not for the one
        // that ends there.
        if (!(t >= 0.0 && t < 1.0)) continue;
        ++crossings;
        if (found < 2) {
          xs[found] = a.X + t * (double(b.X) - a.X);
          zs[found] = a.Z + t * (double(b.Z) - a.Z);
          ++found;
        }
      }
      if (!onCorner && crossings % 2 == 0) break;
      found = 0;
      line -= cellY / 20.0;
    }
    if (found != 2) continue;
    if (xs[0] > xs[1]) {
      std::swap(xs[0], xs[1]);
      std::swap(zs[0], zs[1]);
    }
    // The row is chosen by the unshifted y; the shifted line serves only to find the crossings.
    SelectActiveRasterRow(raster, float(y));
    RasterizeSpan(raster, -1, zs[1], zs[0], xs[1], xs[0]);
  }
}

namespace {

// RotatePoint3D with the sines and cosines of the three turns taken once
// per picture instead of an arc tangent, a sine and a cosine per turn and
// point: the turns of a million corners were half the time of a picture.
struct TFacetTurn {
  // An angle of exactly 0 leaves the plane off, so its coordinates pass through without rounding.
  struct Plane {
    bool on = false;
    double c = 1, s = 0;
  } xy, yz, xz;
  double cx = 0, cy = 0, cz = 0;

  explicit TFacetTurn(const TFacetViewState& st)
      : cx(st.Centre.X), cy(st.Centre.Y), cz(st.Centre.Z) {
    auto set = [](Plane& p, float a) {
      p.on = a != 0;
      p.c = std::cos(double(a));
      p.s = std::sin(double(a));
    };
    set(xy, st.AngleXY);
    set(yz, st.AngleYZ);
    set(xz, st.AngleXZ);
  }
  // Turns the pair (a, b) from the a axis towards the b axis: 90 degrees takes (1, 0) to (0, 1).
  // The new a waits in na because b still needs the old one.
  static void Turn(const Plane& p, double& a, double& b) {
    if (!p.on) return;
    const double na = a * p.c - b * p.s;
    b = a * p.s + b * p.c;
    a = na;
  }
  // The turns build on one another, xy first, then yz, then xz; another order gives another view.
  void Apply(TElementRec& e) const {
    if (!xy.on && !yz.on && !xz.on) return;
    double u = double(e.X) - cx, v = double(e.Y) - cy, w = double(e.Z) - cz;
    Turn(xy, u, v);
    Turn(yz, v, w);
    Turn(xz, u, w);
    e.X = float(u + cx);
    e.Y = float(v + cy);
    e.Z = float(w + cz);
  }
};

// Streams a quad file in blocks of 20,000; false after a confirmed abort.
bool RasterizeQuadFile(const std::string& name, TReliefRaster& raster,
                       const TFacetViewState& s) {
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 0);
  // A file that cannot be opened simply adds no quads and does not count as an abort.
  if (!f.IsOpen()) return true;
  constexpr size_t kBlock = 20000;
  std::vector<TElementRec> block(kBlock * 4);
  const TFacetTurn turn(s);
  for (;;) {
    uint32_t got = 0;
    BlockRdL(f, block.data(), uint32_t(block.size() * sizeof(TElementRec)), got);
    // Whole quads only: a cut-off record at the end of the file is dropped by the division. The
    // blocks hold 20,000 quads, and a shorter one marks the end.
    const size_t quads = got / kQuadBytes;
    for (size_t q = 0; q < quads; ++q) {
      TElementRec c[4];
      for (int k = 0; k < 4; ++k) {
        c[k] = block[q * 4 + size_t(k)];
        turn.Apply(c[k]);
      }
      RasterizeSurfaceQuad(raster, c);
    }
    if (quads < kBlock) break;
    if (ReliefEscPressed()) {
      Close(f);
      return false;
    }
  }
  Close(f);
  return true;
}

}  // namespace

// Lays n x n cells over the view cube and rasterizes the files into them. The height step is the
// cube's depth / 65534 about its middle, so the cube spans counts -32767 to 32767 and -32768
// remains for empty cells. For Z from 0 to 10 the middle is 5, and Z = 0 gives -5 / (10 / 65534) =
// -32767. A cube without depth gets a step of 1 / 65534 to keep it above zero. False means only
// that the rows could not be allocated; after an abort the raster is returned with what it holds.
bool BuildSurfaceRaster(const TFacetViewState& s, TReliefRaster& raster) {
  const int32_t n = std::clamp<int32_t>(s.Resolution, 1, 4000);
  const TBox3DRec& c = s.Cube;
  const double dz = double(c.Max.Z) - c.Min.Z;
  FillReliefHeader(raster.Header, uint16_t(n), n, -32768, 32767,
                   float((double(c.Max.X) - c.Min.X) / n), float((double(c.Max.Y) - c.Min.Y) / n),
                   float(dz > 0 ? dz / 65534.0 : 1.0 / 65534.0), c.Min.X, c.Min.Y,
                   float((double(c.Min.Z) + c.Max.Z) / 2.0), "Surf");
  if (!AllocRasterRows(raster)) return false;
  FillRaster(raster, -32768);
  bool go = true;
  if (s.Kind == kFacetKindQuads) go = RasterizeQuadFile(FacetQuadFileName(), raster, s);
  if (go && FileExists(FacetStripFileName()) &&
      GetFileSize(FacetStripFileName()) > 13)
    RasterizeQuadFile(FacetStripFileName(), raster, s);
  // The shared row pointer must not go on pointing into a raster the caller will free.
  CurrentRasterRow = nullptr;
  // From here on row 0 is the one with the largest Y, the order the shading and the drawing
  // compute with.
  std::reverse(raster.Rows.begin(), raster.Rows.end());
  raster.Header.MinHeight = -32768;
  raster.Header.MaxHeight = 32767;
  return true;
}

// Replaces each height by a brightness taken from the angle between the surface normal and the
// direction to the light. Needs the rows already reversed, with MinHeight marking the empty cells.
void ShadeSurfaceRaster(TReliefRaster& raster, const TElementRec& light) {
  const TReliefHeader& h = raster.Header;
  const int32_t rows = raster.RowCount(), columns = raster.CellColumns;
  if (rows < 2 || columns < 2) return;
  const double step = h.HeightStep, cx = h.CellX, cy = h.CellY;
  const double lx = double(light.X) - h.OriginX;
  // Y is measured downwards from the raster's top edge here, matching the row index.
  const double ly = double(h.OriginY) + rows * cy - light.Y;
  const double lz = double(light.Z) - h.ZOffset;
  std::vector<std::vector<int16_t>> out(static_cast<size_t>(rows), std::vector<int16_t>(static_cast<size_t>(columns)));
  int32_t lowest = 0, highest = 0;
  const int16_t min = h.MinHeight;
  int32_t v = 0;
  for (; v < rows - 1; ++v) {
    const int16_t* row = raster.Rows[size_t(v)].get();
    const int16_t* next = raster.Rows[size_t(v + 1)].get();
    for (int32_t i = 0; i < columns - 1; ++i) {
      if (row[i] <= min) {
        out[size_t(v)][size_t(i)] = -32768;
        continue;
      }
      const double z = row[i] * step;
      const double Lx = lx - i * cx, Ly = ly - v * cy, Lz = lz - z;
      // The normal comes from the drops to the right and lower neighbours. An empty neighbour
      // counts as a very low cell, so the rim of a surface shades like a steep slope.
      const double nx = z - row[i + 1] * step, ny = z - next[i] * step, nz = cx + cy;
      const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
      const double ll = std::sqrt(Lx * Lx + Ly * Ly + Lz * Lz);
      double value = 0.0;
      if (nl > 0 && ll > 0) {
        // The length of the difference of two unit vectors grows with the angle between them: 0
        // when the surface faces the light, 1 at 60 degrees, the root of 2 at 90. The value is
        // thus about 22627, 6627 and 0, and surfaces turned further away are held at 0. The
        // largest value still fits int16_t.
        const double dx = nx / nl - Lx / ll, dy = ny / nl - Ly / ll, dz = nz / nl - Lz / ll;
        value = (std::sqrt(2.0) - std::sqrt(dx * dx + dy * dy + dz * dz)) * 16000.0;
      }
      const int32_t r = value < 0 ? 0 : RoundToInt(value);
      out[size_t(v)][size_t(i)] = int16_t(r);
      lowest = std::min(lowest, r);
      highest = std::max(highest, r);
    }
    // The last column has no right neighbour and takes the value beside it; the last row is
    // likewise copied from the one above.
    out[size_t(v)][size_t(columns - 1)] = out[size_t(v)][size_t(columns - 2)];
    if (ReliefEscPressed()) {
      ReliefState = 1;
      // Counts the row just finished, so that it is copied back as well.
      ++v;
      break;
    }
  }
  if (v >= rows - 1) out[size_t(rows - 1)] = out[size_t(rows - 2)];
  for (int32_t r = 0; r < rows; ++r) {
    int16_t* row = raster.Rows[size_t(r)].get();
    if (r < v || r == rows - 1)
      for (int32_t i = 0; i < columns; ++i) {
        const int16_t value = out[size_t(r)][size_t(i)];
        // Empty cells go one below the darkest brightness, here -1, which becomes the new
        // MinHeight and so still selects the background.
        row[i] = value == -32768 ? int16_t(lowest - 1) : value;
      }
  }
  raster.Header.MinHeight = int16_t(lowest - 1);
  raster.Header.MaxHeight = int16_t(highest);
}

// The index is a cell's count above MinHeight, so entry 0 belongs to the empty cells. The 65536
// entries cover the widest range, 32767 - (-32768) = 65535.
void BuildSurfaceGreyTable(const TReliefRaster& raster, uint32_t background,
                           std::array<uint32_t, 65536>& table) {
  const float p = PaletteScale(float(raster.Header.MaxHeight), float(raster.Header.MinHeight));
  table[0] = background;
  for (size_t i = 1; i < table.size(); ++i) {
    const int32_t g = RoundToInt(double(i) * p + HeightBaseIndex);
    const uint32_t grey = g > 255 ? 255u : g <= 0 ? 0u : uint32_t(g);
    table[i] = grey | grey << 8 | grey << 16;
  }
}

// Paints the visible part of the raster one screen line at a time, each pixel looked up through
// the column table and the grey table.
void DrawSurfaceRaster(const TReliefRaster& raster, uint32_t background) {
  const TReliefHeader& h = raster.Header;
  const TVisibleRaster vis = VisibleRasterRange(h);
  if (vis.count <= 0 || vis.width <= 0) return;
  auto table = std::make_unique<std::array<uint32_t, 65536>>();
  BuildSurfaceGreyTable(raster, background, *table);
  TColumnTable columns{};
  ColumnTableByScreen(vis.width, h.Columns, vis.screenX, columns, h.OriginX, h.CellX);
  std::vector<uint32_t> line(size_t(vis.width));
  const int32_t rows = raster.RowCount();
  int32_t shown = -1;
  // 0x00BBGGRR to the blue, green, red order of the image.
  auto swap = [](uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); };
  for (int32_t y = ScreenTop + 1; y <= ScreenBottom - 1; ++y) {
    // Turns the screen line into a world Y, then into a row counted from the bottom; the raster's
    // lower edge falls on the last row.
    const int32_t r = rows - RoundToInt(((double(ScreenBottom) - y) / ScaleY + ViewBottom -
                                         h.OriginY) / h.CellY) - 1;
    if (r < 0 || r >= rows) continue;
    // When zoomed in, several screen lines fall on the same row, and the pixels already prepared
    // are used again.
    if (r != shown) {
      const int16_t* cells = raster.Rows[size_t(r)].get();
      for (int32_t k = 0; k < vis.width; ++k)
        line[size_t(k)] = swap((*table)[size_t(uint16_t(
            int32_t(cells[size_t(columns[size_t(k)])]) - h.MinHeight))]);
      shown = r;
    }
    DrawImage32(vis.screenX, y, TImage32Rec{uint16_t(vis.width), 1, line.data()});
  }
}

// Only style 1 is shaded, with a light far to the upper left and above; other styles show the
// heights themselves as greys. Nothing is drawn if the raster cannot be allocated.
void DrawFacetSurface(const TFacetViewState& s) {
  TReliefRaster raster;
  if (!BuildSurfaceRaster(s, raster)) return;
  if (s.Style == 1) ShadeSurfaceRaster(raster, TElementRec{0, -5000.0f, 5000.0f, 10000.0f});
  DrawSurfaceRaster(raster, FacetBackgroundColour(s.Background));
  FreeRaster(raster);
}

}  // namespace zarn
