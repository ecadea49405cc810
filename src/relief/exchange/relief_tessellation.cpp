/*
 * Covers a height raster with quads that follow the surface within a tolerance and writes them as
 * facets or faces. WriteReliefFacets runs WriteFacetsInto on a temporary file; that run cuts the
 * grid into square blocks and hands each to TessellateRect, which emits a piece once QuadIsFlat
 * accepts it and splits it otherwise. Plain STL and DXF quads are written at once, while the
 * connected and closed kinds collect records for a second pass. One TFacetExport carries the
 * state, so head, blocks, second pass and count patch must keep this order.
 */
#include "relief/exchange/relief_tessellation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/silent_files.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "relief/exchange/dxf_faces.h"
#include "relief/exchange/stl_relief.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int16_t kQuadColour = 13;


// Rounds up for a non-negative a: CeilDiv(7, 2) is 4, so the first half of an odd piece is the
// larger one.
int32_t CeilDiv(int32_t a, int32_t b) { return a / b + (a % b != 0 ? 1 : 0); }

bool HasArea(int32_t c0, int32_t r0, int32_t c1, int32_t r1) { return c1 > c0 && r1 > r0; }

void DrawQuad(const TFacetExport& out, int32_t c0, int32_t r0, int32_t c1, int32_t r1,
              bool diagonal) {
  if (!out.Draw) return;
  const float x0 = float(out.X(c0)), x1 = float(out.X(c1));
  const float y0 = float(out.Y(r0)), y1 = float(out.Y(r1));
  ReliefSetColor(platform::kRop2CopyPen, kQuadColour);
  ReliefMoveTo(x0, y0);
  ReliefLineTo(x1, y0);
  ReliefLineTo(x1, y1);
  ReliefLineTo(x0, y1);
  ReliefLineTo(x0, y0);
  // The outline ended at (x0, y0), so one more stroke from there gives the diagonal.
  if (diagonal) ReliefLineTo(x1, y1);
}

}  // namespace

// 1000 columns and 600 rows in 8 divisions give 125 and 75, so the side is 75. The lower bound of
// 1 keeps the block loops advancing.
int32_t TessellationBlockSide(int32_t columns, int32_t rows, int32_t divisions) {
  if (divisions < 1) divisions = 1;
  return std::max(1, std::min(CeilDiv(columns, divisions), CeilDiv(rows, divisions)));
}

// Compares each grid point with the bilinear surface through the four corners. The piece must have
// width and height, since both are divisors. Corners match exactly, so a single cell is always
// flat, and this is what ends the recursion.
bool TTessellation::QuadIsFlat(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const {
  const double h00 = Out.H(r0, c0), h01 = Out.H(r0, c1);
  const double h10 = Out.H(r1, c0), h11 = Out.H(r1, c1);
  for (int32_t r = r0; r <= r1; ++r) {
    const double left = h00 + double(r - r0) * (h10 - h00) / double(r1 - r0);
    const double right = h01 + double(r - r0) * (h11 - h01) / double(r1 - r0);
    for (int32_t c = c0; c <= c1; ++c) {
      const double expected = left + double(c - c0) * (right - left) / double(c1 - c0);
      if (std::fabs(expected - double(Out.H(r, c))) > Tolerance) return false;
    }
  }
  return true;
}

void TTessellation::EmitQuad(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
  const int16_t h00 = Out.H(r0, c0), h01 = Out.H(r0, c1);
  const int16_t h10 = Out.H(r1, c0), h11 = Out.H(r1, c1);
  switch (Out.Kind) {
    case kExportStl:
      WriteStlQuadFacets(Out, float(Out.X(c0)), float(Out.Y(r0)), float(Out.X(c1)),
                         float(Out.Y(r1)), float(Out.Z(h00)), float(Out.Z(h01)),
                         float(Out.Z(h10)), float(Out.Z(h11)));
      DrawQuad(Out, c0, r0, c1, r1, true);
      break;
    case kExportDxf:
      WriteDxfQuadFace(Out, c0, r0, c1, r1);
      DrawQuad(Out, c0, r0, c1, r1, false);
      break;
    case kExportStlConnected: {
      // Keeps grid lines and raw heights instead of coordinates; WriteConnectedMesh builds the
      // facets after the last block.
      const TConnectedQuadRec rec{c0, r0, c1, r1, h00, h01, h10, h11};
      Out.WriteRecord(&rec, sizeof rec);
      DrawQuad(Out, c0, r0, c1, r1, false);
      break;
    }
    case kExportStlClosed: {
      const TClosedQuadRec rec{float(Out.X(c0)), float(Out.Y(r0)), float(Out.X(c1)),
                               float(Out.Y(r1)), float(Out.Z(h00)), float(Out.Z(h01)),
                               float(Out.Z(h10)), float(Out.Z(h11))};
      Out.WriteRecord(&rec, sizeof rec);
      DrawQuad(Out, c0, r0, c1, r1, false);
      break;
    }
    default:
      break;
  }
}

// Callers may pass ends beyond the grid; they are clamped here, and a piece that shrinks to a line
// is dropped. Depth counts only pieces that had to be split.
void TTessellation::TessellateRect(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
  c1 = std::min(c1, Out.Columns() - 1);
  r1 = std::min(r1, Out.Rows() - 1);
  if (!HasArea(c0, r0, c1, r1)) return;
  if (QuadIsFlat(c0, r0, c1, r1)) {
    EmitQuad(c0, r0, c1, r1);
    return;
  }
  ++Depth;
  DeepestLevel = std::max(DeepestLevel, Depth);
  const int32_t w = CeilDiv(c1 - c0, 2), h = CeilDiv(r1 - r0, 2);
  const int32_t cm = c0 + w, rm = r0 + h;
  // A piece without width or height is neither tested nor emitted; the
  // result of the previous test stands.
  bool flat = false;
  // A flat piece is emitted by the test itself, so the branches below deal only with what is left
  // over.
  auto test = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!HasArea(a, b, c, d)) return flat;
    flat = QuadIsFlat(a, b, c, d);
    if (flat) EmitQuad(a, b, c, d);
    return flat;
  };
  auto emit = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    if (HasArea(a, b, c, d)) EmitQuad(a, b, c, d);
  };
  auto TL = [&] { TessellateRect(c0, r0, cm, rm); };
  auto TR = [&] { TessellateRect(cm, r0, c1, rm); };
  auto BL = [&] { TessellateRect(c0, rm, cm, r1); };
  auto BR = [&] { TessellateRect(cm, rm, c1, r1); };
  if (w >= 2 && h >= 2) {
    // Halves are tried in the order top, left, bottom, right, so that one large quad is preferred
    // to two quarters. Once a half is flat, its counterpart is tested or, if it already failed,
    // goes straight to its quarters.
    if (test(c0, r0, c1, rm)) {
      if (!test(c0, rm, c1, r1)) {
        BL();
        BR();
      }
    } else if (test(c0, r0, cm, r1)) {
      if (!test(cm, r0, c1, r1)) {
        TR();
        BR();
      }
    } else if (test(c0, rm, c1, r1)) {
      TL();
      TR();
    } else if (test(cm, r0, c1, r1)) {
      TL();
      BL();
    } else {
      TL();
      TR();
      BL();
      BR();
    }
  } else if (w < 2 && h >= 2) {
    // At most two cells wide: only the rows are halved, as single columns would make needlessly
    // thin pieces.
    TessellateRect(c0, r0, c1, rm);
    TessellateRect(c0, rm, c1, r1);
  } else if (w >= 2 && h < 2) {
    TessellateRect(c0, r0, cm, r1);
    TessellateRect(cm, r0, c1, r1);
  } else {
    // At most 2 x 2 cells: the quadrants go out without a test.
    if (test(c0, r0, c1, rm)) {
      emit(c0, rm, cm, r1);
      emit(cm, rm, c1, r1);
    } else if (test(c0, rm, c1, r1)) {
      emit(c0, r0, cm, rm);
      emit(cm, r0, c1, rm);
    } else if (test(c0, r0, cm, r1)) {
      emit(cm, r0, c1, rm);
      emit(cm, rm, c1, r1);
    } else if (test(cm, r0, c1, r1)) {
      emit(c0, r0, cm, rm);
      emit(c0, rm, cm, r1);
    } else {
      // With 2 x 1 cells rm equals r1, so the lower two have no area and emit drops them.
      emit(c0, r0, cm, rm);
      emit(cm, r0, c1, rm);
      emit(c0, rm, cm, r1);
      emit(cm, rm, c1, r1);
    }
  }
  --Depth;
}

namespace {

bool WriteFacetsInto(const TReliefRaster& raster, const std::string& temporary, int32_t divisions,
                     const TFaceCountCallback& callback, uint8_t kind, float tolerance) {
  TFacetExport out;
  out.Raster = &raster;
  out.Kind = kind;
  out.Callback = callback;
  out.Out = OpenExportFile(temporary, "wb");
  out.Records = OpenExportFile(QuadRecordFileName(), "w+b");
  if (out.Out == nullptr || out.Records == nullptr) {
    ReliefState = kExportWriteFailed;
    if (out.Out != nullptr) std::fclose(out.Out);
    if (out.Records != nullptr) std::fclose(out.Records);
    return false;
  }
  const TReliefHeader& h = raster.Header;
  if (kind == kExportDxf)
    WriteDxfHead(out);
  else
    WriteStlHeader(out, "VNS: " + ReliefHeaderName(h));
  TTessellation t{out};
  // Turns the tolerance into height counts: 0.01 at a step of 0.001 is 10 counts.
  t.Tolerance = double(tolerance) / double(h.HeightStep);
  // A NaN would make every comparison in QuadIsFlat false and pass any surface as flat; 0 demands
  // an exact fit instead.
  if (!std::isfinite(t.Tolerance) || t.Tolerance < 0) t.Tolerance = 0;
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  const int32_t rows = std::min<int32_t>(h.Rows, raster.RowCount());
  const int32_t side = TessellationBlockSide(columns, rows, divisions);
  const int64_t cells = int64_t(rows) * columns;
  // Keeps the bar's range within 32 bits: 3.6e9 cells give scale 2 and a range of 1.8e9.
  const int64_t scale = cells / INT32_MAX + 1;
  ReliefProgressStart(int32_t(cells / scale));
  bool stop = false;
  int64_t done = 0;
  for (int32_t r = 0; r < rows && !stop; r += side) {
    for (int32_t c = 0; c < columns && !stop; c += side) {
      // Neighbouring blocks share the grid line at c + side, so no gap opens between them.
      t.TessellateRect(c, r, c + side, r + side);
      if (callback) callback(out.FaceCount);
      done += int64_t(side) * side;
      ReliefProgressStep(int32_t(std::min(done, cells) / scale));
      if (ReliefEscPressed()) stop = true;
    }
    // Blocks over the right edge were counted whole. With 100 columns and side 30, four blocks add
    // 3600, which this sets back to 3000.
    done = std::min<int64_t>(int64_t(r + side) * columns, cells);
  }
  // Runs after Esc too: the facet count is known only now, and DXF needs its tail.
  switch (kind) {
    case kExportStl:
      PatchStlCount(out);
      break;
    case kExportDxf:
      WriteDxfTail(out);
      break;
    case kExportStlConnected:
      WriteConnectedMesh(out);
      PatchStlCount(out);
      break;
    case kExportStlClosed:
      WriteClosedMesh(out, t.DeepestLevel + 2);
      PatchStlCount(out);
      break;
    default:
      break;
  }
  std::fclose(out.Records);
  // Buffered data may reach the disk only on closing, so a failure here also makes the run fail.
  if (std::fclose(out.Out) != 0) {
    ReliefState = kExportWriteFailed;
    out.Failed = true;
  }
  return !out.Failed;
}

}  // namespace

bool WriteReliefFacets(const TReliefRaster& raster, const std::string& fileName,
                       int32_t divisions, const TFaceCountCallback& callback, uint8_t kind,
                       float tolerance) {
  if (!raster.HasRows() || raster.Rows.empty()) return false;
  const bool written = platform::WriteThroughTemporary(fileName, [&](const std::string& temporary) {
    return WriteFacetsInto(raster, temporary, divisions, callback, kind, tolerance);
  });
  const std::string records = platform::FindFileCaseInsensitive(QuadRecordFileName());
  if (!records.empty()) std::remove(records.c_str());
  return written;
}

}  // namespace zarn
