/*
 * Tilts a solid in space and draws its upper surface into a height raster. The solid is either
 * walls raised from contours, with an optional face, or a piece cut from the current relief and
 * split into quadrilaterals. Both paths turn the records about a common centre, optionally
 * subtract a reference plane turned the same way, shift the heights and pass closed polygons to
 * ScanFillPolygonMax, which keeps the higher value in each cell. The Compute and Build functions
 * create and finish a raster of their own, while the Fill functions draw into one already made.
 */
#include "relief/construct/effect_3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/checked_files.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "relief/construct/relief_stamp.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/info_panel.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr const char* kSelectionFile = "VekAR1.TMP";
constexpr const char* kCutFile = "RELAR2.BAK";
constexpr uint8_t kMoveTo = 11, kDrawTo = 10, kDrawToZ = 12;

bool IsDraw(uint8_t op) { return op == kDrawTo || op == kDrawToZ; }

TElementRec Rec(uint8_t op, double x, double y, double z) {
  TElementRec r{};
  r.Op = op;
  r.X = float(x);
  r.Y = float(y);
  r.Z = float(z);
  return r;
}

double Radians(float degrees) { return double(degrees) * std::numbers::pi / 180.0; }

// The plane through the three reference points over the box of the model,
// subtracted from every record but the separator; nothing when there is no
// plane.
void LevelByReferencePlane(std::vector<TElementRec>& records, const TElementRec (&ref)[3]) {
  // The box below is seeded from the first record, so an empty list has to leave here.
  if (records.empty()) return;
  float x1 = records[0].X, y1 = records[0].Y, x2 = x1, y2 = y1;
  for (const TElementRec& r : records) {
    if (r.Op == kModelSeparator) continue;
    const float x = r.X, y = r.Y;
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  TBoxRec box{};
  box.Min.X = x1;
  box.Min.Y = y1;
  box.Max.X = x2;
  box.Max.Y = y2;
  float rX = 0, rY = 0;
  if (!PlaneRiseAcrossBox(PointXY(ref[0].X, ref[0].Y), PointXY(ref[1].X, ref[1].Y),
                          PointXY(ref[2].X, ref[2].Y), ref[0].Z, ref[1].Z, ref[2].Z, box, rX,
                          rY))
    return;
  const double ex = double(x2) - x1, ey = double(y2) - y1;
  // The rise across the box divided by its extent is the slope: a rise of 5 over a width of 50
  // gives 0.1. A box without extent in one direction gets slope 0 instead of a division by zero.
  const double b = ex != 0 ? rX / ex : 0.0, c = ey != 0 ? rY / ey : 0.0;
  // The offset makes the plane pass through the first reference point. With slopes 0.1 and 0 and
  // that point at X 10, Z 3, d is 2, so a record at X 30, Z 6 ends at 6 - (3 + 2) = 1.
  const double d = ref[0].Z - (b * ref[0].X + c * ref[0].Y);
  for (TElementRec& r : records)
    if (r.Op != kModelSeparator) r.Z = float(r.Z - (b * r.X + c * r.Y + d));
}

}  // namespace

// Keeps the draws, and a move only when a draw follows directly. Move, move, draw, draw loses its
// first record, and a move at the end is dropped, so no contour consists of a lone start.
std::vector<TElementRec> KeepContourRecords(std::span<const TElementRec> records, int32_t count) {
  count = std::min<int32_t>(count, int32_t(records.size()));
  std::vector<TElementRec> kept;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t op = records[size_t(i)].Op;
    if (IsDraw(op) || (op == kMoveTo && i + 1 < count && IsDraw(records[size_t(i) + 1].Op)))
      kept.push_back(records[size_t(i)]);
  }
  return kept;
}

// Each draw with a predecessor becomes one upright rectangle of six records: a move and a closed
// loop through heights 0 and depth. A triangle of a move and three draws gives 18 records; the
// face adds a separator and its four records, 23 in all.
std::vector<TElementRec> BuildEffect3DWalls(const std::vector<TElementRec>& kept, float depth,
                                            bool withFace) {
  std::vector<TElementRec> model, face;
  const TElementRec* previous = nullptr;
  TElementRec last{};
  for (const TElementRec& q : kept) {
    if (IsDraw(q.Op) && previous != nullptr) {
      const double px = last.X, py = last.Y;
      model.push_back(Rec(kMoveTo, px, py, 0));
      model.push_back(Rec(kDrawToZ, px, py, 0));
      model.push_back(Rec(kDrawToZ, q.X, q.Y, 0));
      model.push_back(Rec(kDrawToZ, q.X, q.Y, depth));
      model.push_back(Rec(kDrawToZ, px, py, depth));
      model.push_back(Rec(kDrawToZ, px, py, 0));
    }
    // The face lies at height 0, not at depth. Its moves keep the Z they came with, which
    // RotateModel sets to 0 when it flips.
    TElementRec changed = q;
    if (IsDraw(q.Op)) {
      changed.Op = kDrawTo;
      changed.Z = 0;
    }
    face.push_back(changed);
    last = q;
    previous = &last;
  }
  if (withFace) {
    model.push_back(Rec(kModelSeparator, 0, 0, 0));
    model.insert(model.end(), face.begin(), face.end());
  }
  return model;
}

// Moves and separators do not count towards the box, since their Z need not belong to the solid.
void Effect3DBox(const std::vector<TElementRec>& model, TElementRec (&box)[2],
                 TElementRec& centre) {
  double x1 = 1e30, y1 = 1e30, z1 = 1e30, x2 = -1e30, y2 = -1e30, z2 = -1e30;
  for (const TElementRec& r : model) {
    if (!IsDraw(r.Op)) continue;
    x1 = std::min<double>(x1, r.X);
    x2 = std::max<double>(x2, r.X);
    y1 = std::min<double>(y1, r.Y);
    y2 = std::max<double>(y2, r.Y);
    z1 = std::min<double>(z1, r.Z);
    z2 = std::max<double>(z2, r.Z);
  }
  // Without a single draw the limits are still crossed over; they become 0, and the widening below
  // then gives a box from -0.5 to 0.5 in X and Y.
  if (x1 > x2) x1 = x2 = y1 = y2 = z1 = z2 = 0;
  // A degenerate box still gives a centre and a reference plane.
  if (x2 - x1 < 1) {
    x1 -= 0.5;
    x2 += 0.5;
  }
  if (y2 - y1 < 1) {
    y1 -= 0.5;
    y2 += 0.5;
  }
  box[0] = Rec(kDrawTo, x1, y1, z1);
  box[1] = Rec(kDrawTo, x2, y2, z2);
  centre = Rec(kDrawTo, (x1 + x2) / 2, (y1 + y2) / 2, (z1 + z2) / 2);
}

// Turns by A about the vertical axis through the centre first, then by B about the X direction;
// swapping the two gives another position. With flip the heights are mirrored afterwards, which
// needs the top of all records and therefore a second pass.
void RotateModel(std::vector<TElementRec>& records, int32_t count, const TElementRec& centre,
                 float A, float B, bool flip) {
  count = std::min<int32_t>(count, int32_t(records.size()));
  const double ca = std::cos(Radians(A)), sa = std::sin(Radians(A));
  const double cb = std::cos(Radians(B)), sb = std::sin(Radians(B));
  double zMax = -99999;
  for (int32_t i = 0; i < count; ++i) {
    TElementRec& r = records[size_t(i)];
    if (r.Op == kModelSeparator) continue;
    if (flip && r.Op == kMoveTo) r.Z = 0;
    const double x = double(r.X) - centre.X, y = double(r.Y) - centre.Y,
                 z = double(r.Z) - centre.Z;
    const double x1 = x * ca - y * sa, y1 = x * sa + y * ca;
    // With B at 90 degrees, a point 2 in front of the centre in Y and level with it moves to Y 0
    // and Z 2 relative to the centre.
    const double y2 = y1 * cb - z * sb, z2 = y1 * sb + z * cb;
    r.X = float(x1 + centre.X);
    r.Y = float(y2 + centre.Y);
    r.Z = float(z2 + centre.Z);
    // Moves do not set the top. In a wall nothing is lost by this, because the draw after the move
    // stands on the same point.
    if (r.Op != kMoveTo) zMax = std::max<double>(zMax, r.Z);
  }
  if (!flip) return;
  for (int32_t i = 0; i < count; ++i) {
    TElementRec& r = records[size_t(i)];
    // The highest point becomes 0 and lower ones grow upwards. Without any turning and with a
    // depth of 5, the face at 0 ends at height 5 and the far wall edge at 0.
    if (r.Op != kModelSeparator) r.Z = float(zMax - r.Z);
  }
}

// Scans the polygon line by line, interpolates the height at each crossing and fills between pairs
// of crossings. The list is passed in so that its memory is reused over many polygons; its old
// content does not matter.
void ScanFillPolygonMax(std::span<const TElementRec> records, int32_t count,
                        TReliefRaster& raster, uint8_t display, std::vector<TCrossing3D>& list) {
  count = std::min<int32_t>(count, int32_t(records.size()));
  if (count < 2 || raster.Rows.empty()) return;
  const TReliefHeader& h = raster.Header;
  float x1 = records[0].X, x2 = x1, y1 = records[0].Y, y2 = y1;
  for (int32_t i = 1; i < count; ++i) {
    const float x = records[size_t(i)].X, y = records[size_t(i)].Y;
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  // A single infinite limit, or two opposite ones adding up to NaN, makes the sum non-finite, and
  // the scan range is then never computed.
  if (!std::isfinite(x1 + x2 + y1 + y2)) return;
  TPointBoxRec box{};
  box.Min.X = x1;
  box.Min.Y = y1;
  box.Max.X = x2;
  box.Max.Y = y2;
  double top = 0, bottom = 0;
  ScanLineRange(top, bottom, raster, box);
  const double cellY = h.CellY, step = h.HeightStep;
  const int32_t columns = h.Columns;
  int32_t row = 0;
  // The small tolerance keeps the last line when repeated subtraction has drifted slightly below
  // the bottom.
  for (double line = top; line >= bottom - cellY * 0.001; line -= cellY) {
    bool found = false;
    // A line through a vertex has no clear number of crossings, so up to 11 positions are tried,
    // each a twentieth of a cell lower. With a cell of 0.2 they lie 0, 0.01 and so on up to 0.1
    // below the line.
    for (int attempt = 0; attempt < 11 && !found; ++attempt) {
      list.clear();
      const float y = float(line - attempt * cellY / 20);
      bool vertex = records[0].Y == y;
      for (int32_t i = 1; i < count && !vertex; ++i) {
        const TElementRec& q = records[size_t(i)];
        const TElementRec& p = records[size_t(i) - 1];
        const float qy = q.Y, py = p.Y;
        if (qy == y) {
          // A move starts a new contour, so no edge leads to it from the record before. Level
          // edges are left out as they have no single crossing.
          vertex = true;
        } else if (q.Op != kMoveTo && qy != py) {
          // For an edge from Y 0, Z 0 to Y 4, Z 8, the line at Y 1 gives f = 0.25 and so Z 2.
          const double f = (double(y) - py) / (double(qy) - py);
          if (f > 0 && f < 1)
            list.push_back(TCrossing3D{1, float(p.X + f * (double(q.X) - p.X)),
                                       float(p.Z + f * (double(q.Z) - p.Z))});
        }
      }
      found = !vertex && list.size() % 2 == 0;
    }
    // When no position gave an even count clear of the vertices, the row stays as it was instead
    // of being filled from unpaired crossings.
    if (!found) list.clear();
    if (!list.empty()) {
      // The row comes from the unshifted line, so a shifted sampling position cannot move the
      // result into the neighbouring row.
      RasterRowAt(raster, row, float(line));
      int16_t* cells = CurrentRasterRow;
      // Pairs from the right: the largest unused X (the later of equals),
      // then the next largest.
      auto highest = [&]() -> int32_t {
        int32_t best = -1;
        for (size_t k = 0; k < list.size(); ++k)
          if (list[k].Used != 0 && list[k].X >= -10000 &&
              (best < 0 || list[k].X >= list[size_t(best)].X))
            best = int32_t(k);
        if (best >= 0) list[size_t(best)].Used = 0;
        return best;
      };
      for (;;) {
        // Crossings at X 1, 3, 6 and 9 give the spans 6 to 9 and then 1 to 3, leaving the gap
        // between them free.
        const int32_t r = highest();
        if (r < 0) break;
        const int32_t l = highest();
        if (l < 0) break;
        const TCrossing3D right = list[size_t(r)], left = list[size_t(l)];
        const int32_t a0 = RoundCellIndex((double(left.X) - h.OriginX) / h.CellX);
        const int32_t b0 = RoundCellIndex((double(right.X) - h.OriginX) / h.CellX);
        // The slope over the whole span, also where it reaches past the
        // relief's edges; only the cells inside are written.
        const double slope =
            b0 != a0 ? (double(right.Z) - left.Z) / (double(b0) - a0) / step : 0.0;
        const int32_t a = std::max(a0, 0), b = std::min(b0, columns - 1);
        // A span wholly beside the raster is passed over, but the remaining pairs still have to be
        // handled.
        if (a >= columns || b < 0) continue;
        for (int32_t c = a; c <= b; ++c) {
          // The distance is counted from the unclipped left end. With 100 counts there, a slope of
          // 2 and a0 at -10, column 0 gets 120, just as if the span had not been cut.
          const double value = double(left.Z) / step + (double(c) - a0) * slope;
          const double v = std::clamp(std::nearbyint(value), -32768.0, 32767.0);
          // Since a cell is only ever raised, the order in which walls, face and quadrilaterals
          // are drawn does not affect the heights.
          if (v > cells[c]) cells[c] = int16_t(v);
        }
        if (display != 0) DrawRasterSpanScreen(raster, a, b, WorldToScreenY(float(line)));
      }
    }
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      return;
    }
  }
}

void FillEffect3DFromContours(TReliefRaster& raster, std::span<const TElementRec> records,
                              int32_t count, bool withFace, uint8_t display, uint8_t position,
                              float L, float S, float B, float A, float D) {
  if (count < 2) return;
  std::vector<TElementRec> model =
      BuildEffect3DWalls(KeepContourRecords(records, count), D, withFace);
  TElementRec box[2], centre;
  Effect3DBox(model, box, centre);
  const double minX = box[0].X, maxX = box[1].X, minY = box[0].Y, maxY = box[1].Y;
  // Three points on the plane at depth D join the model after its box is taken, so they turn and
  // flip with it without shifting the centre.
  model.push_back(Rec(kModelPoint, minX, maxY, D));
  model.push_back(Rec(kModelPoint, maxX, maxY, D));
  model.push_back(Rec(kModelPoint, (minX + maxX) / 2, minY, D));
  RotateModel(model, int32_t(model.size()), centre, A, B, true);
  TElementRec ref[3];
  // The points come off from the back, which keeps their order. They must be gone before the fill,
  // or they would count as corners of the last polygon.
  for (int k = 2; k >= 0; --k) {
    ref[k] = model.back();
    model.pop_back();
  }
  if (position == 1) LevelByReferencePlane(model, ref);
  // Scaling follows the levelling, so S stretches the height above the reference plane and L is
  // added unscaled: Z 4 with S 0.5 and L 1 gives 3.
  for (TElementRec& r : model)
    if (r.Op == kDrawTo || r.Op == kMoveTo || r.Op == kDrawToZ) r.Z = r.Z * S + L;
  // Each wall is its own polygon up to the separator; the face after it is
  // one polygon of all its contours.
  std::vector<TCrossing3D> list;
  size_t start = 0;
  bool inFace = false;
  auto fill = [&](size_t from, size_t to) {
    // Fewer than four records cannot form a closed area.
    if (to > from + 3)
      ScanFillPolygonMax(std::span<const TElementRec>(model.data() + from, to - from),
                         int32_t(to - from), raster, display, list);
  };
  // A move ends the wall before it, and the separator ends the last one. Behind the separator
  // moves no longer split, so an inner contour of the face pairs its crossings with the outer one
  // and leaves a hole.
  for (size_t i = 0; i < model.size() && PendingErrorCode == 0; ++i) {
    if (inFace) continue;
    if (model[i].Op == kModelSeparator) {
      fill(start, i);
      start = i + 1;
      inFace = true;
    } else if (model[i].Op == kMoveTo && i > start) {
      fill(start, i);
      start = i;
    }
  }
  // The rest is the face or, without a face, the last wall, which no later move has closed.
  if (PendingErrorCode == 0) fill(start, model.size());
}

// Gives five records for each square of four neighbouring cells, the last repeating the first to
// close it; the caller steps through the list in fives.
std::vector<TElementRec> ReliefQuadrilaterals(const TReliefRaster& cut) {
  std::vector<TElementRec> quads;
  const TReliefHeader& h = cut.Header;
  const int32_t rows = int32_t(cut.Rows.size()), columns = std::min<int32_t>(h.Columns, cut.CellColumns);
  auto cell = [&](int32_t r, int32_t c) -> int32_t {
    // Positions outside the raster count as empty, which lets the loops below reach one row above
    // the first and one column past the last.
    if (r < 0 || r >= rows || c < 0 || c >= columns) return -1;
    return cut.Rows[size_t(r)][size_t(c)];
  };
  auto corner = [&](uint8_t op, int32_t r, int32_t c) {
    // Row 0 is the top, so with 100 rows it lies 99 cells above the origin. An empty corner takes
    // count 0, which makes the surface slope down to the base at the rim.
    return Rec(op, double(c) * h.CellX + h.OriginX, double(rows - 1 - r) * h.CellY + h.OriginY,
               h.ZOffset + double(h.HeightStep) * std::max(cell(r, c), 0));
  };
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 1; c <= columns; ++c) {
      // One filled corner is enough to keep the square; otherwise the sloping rim would be
      // missing.
      if (cell(r - 1, c - 1) < 0 && cell(r - 1, c) < 0 && cell(r, c) < 0 && cell(r, c - 1) < 0)
        continue;
      quads.push_back(corner(kModelPoint, r - 1, c - 1));
      quads.push_back(corner(kDrawToZ, r - 1, c));
      quads.push_back(corner(kDrawToZ, r, c));
      quads.push_back(corner(kDrawToZ, r, c - 1));
      quads.push_back(corner(kDrawToZ, r - 1, c - 1));
    }
  return quads;
}

void FillEffect3DFromRelief(TReliefRaster& raster, std::span<const TElementRec> records,
                            int32_t count, float F, uint8_t display, uint8_t position, float L,
                            float B, float A) {
  if (count < 4) return;
  TReliefStampServices& services = ReliefStampServices();
  // Without a registered cut routine the raster is left untouched.
  if (!services.CutByContours) return;
  // The count is used unclamped here, so it must not exceed the number of records.
  std::vector<TElementRec> contours(records.begin(), records.begin() + count);
  TPointBoxRec box{};
  ElementBufferBox(contours, count, box);
  // The cut piece passes through a file, which is loaded again right after.
  services.CutByContours(CurrentReliefName(), kCutFile, contours, 1, box, count);
  TReliefRaster cut;
  LoadRasterFile(kCutFile, cut);
  if (!cut.HasRows()) return;
  TElementRec frame[2];
  ReliefFrame(cut.Header, frame, true);
  const TElementRec centre = Rec(kDrawTo, (double(frame[0].X) + frame[1].X) / 2,
                                 (double(frame[0].Y) + frame[1].Y) / 2,
                                 (double(frame[0].Z) + frame[1].Z) / 2);
  const double minX = frame[0].X, maxX = frame[1].X, minY = frame[0].Y, maxY = frame[1].Y;
  // The reference plane is the base at height 0, so it needs no scaling by F, but it must turn
  // about the same centre and by the same angles as the quadrilaterals.
  std::vector<TElementRec> refs{Rec(kModelPoint, minX, maxY, 0), Rec(kModelPoint, maxX, maxY, 0),
                                Rec(kModelPoint, (minX + maxX) / 2, minY, 0)};
  RotateModel(refs, 3, centre, A, B, false);
  const TElementRec ref[3] = {refs[0], refs[1], refs[2]};
  const std::vector<TElementRec> quads = ReliefQuadrilaterals(cut);
  // The quadrilaterals hold their own coordinates, so the cut raster can go before the long fill.
  FreeRaster(cut);
  std::vector<TCrossing3D> list;
  std::vector<TElementRec> quad(5);
  for (size_t q = 0; q + 5 <= quads.size() && PendingErrorCode == 0; q += 5) {
    std::copy_n(quads.begin() + std::ptrdiff_t(q), 5, quad.begin());
    // F stretches the relief along its own height before the turn, while L lifts the finished
    // position after the levelling.
    for (TElementRec& r : quad) r.Z *= F;
    // The flip has to stay off: its top is found per call, so each quadrilateral would be mirrored
    // about its own highest corner and the surface would break apart.
    RotateModel(quad, 5, centre, A, B, false);
    if (position == 1) LevelByReferencePlane(quad, ref);
    for (TElementRec& r : quad) r.Z += L;
    ScanFillPolygonMax(quad, 5, raster, display, list);
  }
}

void BuildEffect3DFromContours(std::span<const TElementRec> records, int32_t count,
                               bool withFace, uint8_t display, uint8_t mode, uint8_t position,
                               float L, float S, float B, float A, float D) {
  if (count < 2) return;
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  if (PendingErrorCode == 0)
    FillEffect3DFromContours(raster, records, count, withFace, display, position, L, S, B, A, D);
  // The finish also runs after an error or abort and takes the flag that the creation set.
  ReliefRasterFinish(raster, copyFlag, mode);
}

void BuildEffect3DFromRelief(std::span<const TElementRec> records, int32_t count, float F,
                             uint8_t display, uint8_t mode, uint8_t position, float L, float B,
                             float A) {
  if (count < 4) return;
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  if (PendingErrorCode == 0)
    FillEffect3DFromRelief(raster, records, count, F, display, position, L, B, A);
  ReliefRasterFinish(raster, copyFlag, mode);
}

// Contour starts stored as draws with a Z of -10000 or less become real moves at height 0.
// KeepContourRecords and the scan fill recognise a start by its move code, so without this
// separate contours would be joined by a wall.
std::vector<TElementRec> LoadEffect3DSelection() {
  std::vector<TElementRec> records = LoadRecordList(kSelectionFile);
  for (TElementRec& r : records)
    if (r.Op == kDrawTo && r.Z <= -10000) {
      r.Op = kMoveTo;
      r.Z = 0;
    }
  return records;
}

// Above 1 the form takes the relief path, where D serves as the height factor F and S has no
// effect. Form 1 builds walls with a face, lower values walls alone.
void ComputeEffect3D(int16_t form, uint8_t position, uint8_t mode, uint8_t display, float L,
                     float S, float B, float A, float D) {
  const std::vector<TElementRec> records = LoadEffect3DSelection();
  const int32_t count = int32_t(records.size());
  if (form > 1)
    BuildEffect3DFromRelief(records, count, D, display, mode, position, L, B, A);
  else
    BuildEffect3DFromContours(records, count, form == 1, display, mode, position, L, S, B, A, D);
}

// Chooses the path as ComputeEffect3D does, but creating the raster and merging it by a mode
// remain with the caller.
void FillEffect3D(TReliefRaster& raster, int16_t form, uint8_t position, uint8_t display,
                  float L, float S, float B, float A, float D) {
  const std::vector<TElementRec> records = LoadEffect3DSelection();
  const int32_t count = int32_t(records.size());
  if (form > 1)
    FillEffect3DFromRelief(raster, records, count, D, display, position, L, B, A);
  else
    FillEffect3DFromContours(raster, records, count, form == 1, display, position, L, S, B, A, D);
}

}  // namespace zarn
