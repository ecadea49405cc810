/*
 * Keeps the 3D view's state in the relief settings and makes the quad file the view draws. The
 * state is copied field by field between the settings bytes and a struct, so reading and writing
 * must use the same offsets. Building reads the state, shrinks the current relief to the chosen
 * resolution, streams its cells out as quads and writes the state back with the new extents and
 * kind. Clearing goes the same way, read, change, write, and leaves an empty file behind.
 */
#include "relief/view/facet_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "relief/filter/relief_resampling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

namespace {

// The offsets are not aligned for their types (a float at 83, for one), hence memcpy instead of a
// cast pointer. The size comes from the field's type, so changing a type in TFacetViewState
// changes the bytes read and written.
template <typename T>
void Get(const TReliefSettings& s, size_t at, T& v) {
  std::memcpy(&v, s.data() + at, sizeof v);
}
template <typename T>
void Put(TReliefSettings& s, size_t at, const T& v) {
  std::memcpy(s.data() + at, &v, sizeof v);
}

}  // namespace

TFacetViewState ReadFacetViewState() {
  const TReliefSettings s = ReliefSettings();
  TFacetViewState v;
  Get(s, 0, v.Setting0);
  std::memcpy(v.Bytes4, s.data() + 4, 4);
  Get(s, 8, v.Factor);
  Get(s, 12, v.Resolution);
  Get(s, 14, v.Style);
  Get(s, 16, v.Extents);
  Get(s, 42, v.Cube);
  Get(s, 68, v.Centre);
  Get(s, 81, v.Kind);
  Get(s, 83, v.AngleXY);
  Get(s, 87, v.AngleYZ);
  Get(s, 91, v.AngleXZ);
  Get(s, 95, v.Cleared);
  Get(s, 97, v.Source);
  v.Cross = s[111];
  v.Box = s[112];
  v.Axes = s[113];
  Get(s, 114, v.Background);
  return v;
}

// Starts from the stored settings because the struct does not carry bytes 99 to 110; a fresh
// buffer would lose them.
void WriteFacetViewState(const TFacetViewState& v) {
  TReliefSettings s = ReliefSettings();
  Put(s, 0, v.Setting0);
  std::memcpy(s.data() + 4, v.Bytes4, 4);
  Put(s, 8, v.Factor);
  Put(s, 12, v.Resolution);
  Put(s, 14, v.Style);
  Put(s, 16, v.Extents);
  Put(s, 42, v.Cube);
  Put(s, 68, v.Centre);
  Put(s, 81, v.Kind);
  Put(s, 83, v.AngleXY);
  Put(s, 87, v.AngleYZ);
  Put(s, 91, v.AngleXZ);
  Put(s, 95, v.Cleared);
  Put(s, 97, v.Source);
  s[111] = v.Cross;
  s[112] = v.Box;
  s[113] = v.Axes;
  Put(s, 114, v.Background);
  WriteReliefSettings(s);
}

std::string FacetQuadFileName() { return WorkFolder + "REL4PKT0.TMR"; }
std::string FacetStripFileName() { return WorkFolder + "RCStege.TMP"; }

// A ratio of cell counts, not of side lengths: N = 1000 on 2000 x 2000 cells gives 1,000,000 /
// 4,000,000 = 0.25. The products are taken in double, so large grids cannot overflow int32_t.
float FacetFactor(int32_t resolution, int32_t rows, int32_t columns) {
  const double cells = double(rows) * double(columns);
  if (cells <= 0.0) return 1.0f;
  return float(std::min(1.0, double(resolution) * resolution / cells));
}

void WriteGridQuads(const TReliefRaster& raster, const std::string& fileName, TBox3DRec& extents,
                    float threshold) {
  const TReliefHeader& h = raster.Header;
  TElementRec box[2];
  ReliefExtent(h, box);
  extents.Min = box[0];
  extents.Max = box[1];
  // An inverted range, which the first height widened into it replaces. It stays inverted when the
  // file cannot be created or no cell passes the threshold.
  extents.Min.Z = 100000.0f;
  extents.Max.Z = -100000.0f;
  TFileVar f;
  if (!CreateByteFile(f, fileName)) return;
  constexpr size_t kBlock = 20000;
  std::vector<TElementRec> buffer;
  buffer.reserve(kBlock * 4);
  auto flush = [&] {
    if (!buffer.empty()) WriteExactly(f, buffer.data(), uint32_t(buffer.size() * sizeof(TElementRec)));
    buffer.clear();
  };
  const int32_t rows = std::min<int32_t>(h.Rows, raster.RowCount());
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  auto z = [&](int32_t j, int32_t i) {
    return float(double(raster.Rows[size_t(j)][size_t(i)]) * h.HeightStep + h.ZOffset);
  };
  auto x = [&](int32_t i) { return float(double(h.OriginX) + double(i) * h.CellX); };
  // Row 0 lies at the largest Y, so Y falls as j grows.
  auto y = [&](int32_t j) { return float(double(h.OriginY) + double(rows - j) * h.CellY); };
  float zLow = 100000.0f, zHigh = -100000.0f;
  auto widen = [&](float v) {
    zLow = std::min(zLow, v);
    zHigh = std::max(zHigh, v);
  };
  // A relief state other than 0 ends the loop between rows; the quads gathered so far are still
  // flushed and the file closed.
  for (int32_t j = 1; j < rows && GetReliefState() == 0; ++j) {
    for (int32_t i = 1; i < columns; ++i) {
      const float a = z(j - 1, i - 1), b = z(j, i - 1), c = z(j, i), d = z(j - 1, i);
      if (std::fabs(a) < threshold && std::fabs(b) < threshold && std::fabs(c) < threshold &&
          std::fabs(d) < threshold)
        continue;
      if (i == 1) {
        widen(a);
        widen(b);
      }
      widen(c);
      widen(d);
      buffer.push_back({11, x(i - 1), y(j - 1), a});
      buffer.push_back({12, x(i - 1), y(j), b});
      buffer.push_back({12, x(i), y(j), c});
      buffer.push_back({12, x(i), y(j - 1), d});
      if (buffer.size() >= kBlock * 4) flush();
    }
  }
  flush();
  Close(f);
  extents.Min.Z = zLow;
  extents.Max.Z = zHigh;
}

void BuildReliefFacets() {
  TFacetViewState v = ReadFacetViewState();
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // The replacement value is also stored, since the whole state is written back below.
  if (v.Resolution < 400 || v.Resolution > 1600) v.Resolution = 1000;
  v.Factor = FacetFactor(v.Resolution, h.Rows, h.Columns);
  TReliefRaster raster;
  LoadRasterFile(CurrentReliefName(), raster);
  if (raster.HasRows()) {
    ResampleRaster(raster, v.Factor);
    // With a Z offset of 0, a cell whose four counts are 0 falls under the 0.002 threshold and
    // yields no quad.
    WriteGridQuads(raster, FacetQuadFileName(), v.Extents, raster.Header.ZOffset + 0.002f);
  } else {
    // A relief the raster load refuses has no facets: an empty quad file
    // shows an empty view, where a missing one would be an error about a
    // work file the user never named.
    CreateEmptyFile(FacetQuadFileName());
  }
  FreeRaster(raster);
  v.Kind = kFacetKindQuads;
  v.AngleXY = v.AngleYZ = v.AngleXZ = 0.0f;
  WriteFacetViewState(v);
}

void ClearFacetFile() {
  TFacetViewState v = ReadFacetViewState();
  // The file is emptied only if the quads are the current source; the kind is reset in either
  // case.
  if (v.Kind == kFacetKindQuads) CreateEmptyFile(FacetQuadFileName());
  v.Kind = kFacetKindNone;
  v.Cleared = 0;
  WriteFacetViewState(v);
}

}  // namespace zarn
