/*
 * Turns a shape number, a centre and a size into a relief raster. BuildShapeRelief picks one of
 * three builders: shapes with built-in profiles, closed outlines, and open strokes, the last two
 * taking their profile from a file of points. Outlines and strokes are generated as move and draw
 * records, then rotated and scaled about the centre; outlines reach the fill through the selection
 * file, while strokes are handed straight to the sweep. The builders share that file, the
 * temporary profile file and the global arc resolution, so their steps must keep their order. The
 * finished raster is merged into the relief or only kept as a copy.
 */
#include "relief/texture/shape_library.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "geometry/record_lists.h"
#include "relief/construct/contour_distance_relief.h"
#include "relief/construct/ellipsoid_dome.h"
#include "relief/construct/mirrored_profile_surface.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr const char* kRosetteProfileFile = "VekAR2.TMP";
constexpr int32_t kCushionProfileKind = 5;
// The arc resolution of the symbols' circles.
constexpr int16_t kSymbolArcResolution = 5;

using Records = std::vector<TElementRec>;

// The arc resolution held at a value while a shape is built.
class TArcResolutionAt {
 public:
  explicit TArcResolutionAt(int16_t value) : old_(ArcResolution) {
    // Never below 1: halving a resolution of 1 gives 0, which is raised to 1 here.
    ArcResolution = std::max<int16_t>(1, value);
  }
  // The old value comes back on every way out of the scope, so later arcs elsewhere keep the
  // resolution they had.
  ~TArcResolutionAt() { ArcResolution = old_; }
  // A copy would restore the old value a second time, perhaps over a newer one, hence no copying.
  TArcResolutionAt(const TArcResolutionAt&) = delete;
  TArcResolutionAt& operator=(const TArcResolutionAt&) = delete;

 private:
  int16_t old_;
};

// Shapes are computed in double and narrowed to float only here and in Draw, so rounding does not
// build up from point to point.
void Move(Records& r, double x, double y) { r.push_back({kOpMove, float(x), float(y), 0}); }
void Draw(Records& r, double x, double y) { r.push_back({kOpDraw, float(x), float(y), 0}); }

// A full circle from its point at angle 0.
void Circle(Records& r, double x, double y, double radius) {
  Move(r, x + radius, y);
  TElementRec buffer[kCurvePointsMax];
  uint16_t n = 0;
  // The arc points are appended after the move to the start, so the sweep from 0 to 2 pi continues
  // that stroke. The buffer is local and its count starts at 0, so circles can follow each other
  // in one list.
  ArcPoints(float(x + radius), float(y), 0, float(radius), float(radius), 0, float(2 * kPi),
            buffer, n);
  r.insert(r.end(), buffer, buffer + n);
}

// A move and a draw to the same point make a stroke of length zero, so the dot still counts as a
// drawn element and not as a bare move.
void Dot(Records& r, double x, double y) {
  Move(r, x, y);
  Draw(r, x, y);
}

// A polyline of points as one stroke.
void Stroke(Records& r, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first)
      Move(r, x, y);
    else
      Draw(r, x, y);
    first = false;
  }
}

// The grid of the letter-like symbols: n x n cells over the square of side
// S about the centre, (column, row) from the top left.
struct TCentreGrid {
  // U is the width of one cell, passed in as S divided by the number of cells; it must match S or
  // the grid is no longer centred.
  double X, Y, S, U;
  // The half step puts k at the middle of a cell. With S = 6 and U = 2, columns 1, 2 and 3 lie at
  // X - 2, X and X + 2.
  double Cx(double k) const { return X - S / 2 + (k - 0.5) * U; }
  // Y grows upwards while rows count downwards, hence the reversed sign: row 1 is the top one.
  double Ry(double k) const { return Y + S / 2 - (k - 0.5) * U; }
  void Line(Records& r, std::initializer_list<std::pair<int, int>> cells) const {
    bool first = true;
    for (const auto& [c, w] : cells) {
      if (first)
        Move(r, Cx(c), Ry(w));
      else
        Draw(r, Cx(c), Ry(w));
      first = false;
    }
  }
};

// The grid of the pinwheel and basket weaves: lines from the lower left.
struct TCornerGrid {
  double X, Y, S, U;
  double Cx(double k) const { return X - S / 2 + (k - 1) * U; }
  double Ry(double k) const { return Y - S / 2 + (k - 1) * U; }
  void Column(Records& r, int c, int from, int to) const {
    Move(r, Cx(c), Ry(from));
    Draw(r, Cx(c), Ry(to));
  }
  void Row(Records& r, int w, int from, int to) const {
    Move(r, Cx(from), Ry(w));
    Draw(r, Cx(to), Ry(w));
  }
};

// A triangle with its tip at distance s and its base 0.32 s behind the centre, turned about the
// centre by the angle. For s = 10 and halfBase = 4 the unturned corners are (4, -3.2), (0, 10) and
// (-4, -3.2). The first corner is repeated at the end, which closes the contour.
void Petal(Records& r, double x, double y, double s, double halfBase, double angle) {
  const double pts[4][2] = {{halfBase, -0.32 * s}, {0, s}, {-halfBase, -0.32 * s},
                            {halfBase, -0.32 * s}};
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    const double px = x + pts[i][0] * ca - pts[i][1] * sa;
    const double py = y + pts[i][0] * sa + pts[i][1] * ca;
    if (i == 0)
      Move(r, px, py);
    else
      Draw(r, px, py);
  }
}

// Eight tips at distance 0.707 alternate with eight notches at about 0.54. The last point equals
// the first, so the outline closes exactly.
constexpr double kStarPoints[17][2] = {
    {0.707, 0},     {0.5, 0.207},   {0.5, 0.5},     {0.207, 0.5},  {0, 0.707},   {-0.207, 0.5},
    {-0.5, 0.5},    {-0.5, 0.207},  {-0.707, 0},    {-0.5, -0.207}, {-0.5, -0.5}, {-0.207, -0.5},
    {0, -0.707},    {0.207, -0.5},  {0.5, -0.5},    {0.5, -0.207},  {0.707, 0}};

// The tips reach only 0.707 s, so for s = 10 the star stays within a radius of about 7.07.
void Star(Records& r, double x, double y, double s) {
  for (int i = 0; i < 17; ++i) {
    if (i == 0)
      Move(r, x + kStarPoints[i][0] * s, y + kStarPoints[i][1] * s);
    else
      Draw(r, x + kStarPoints[i][0] * s, y + kStarPoints[i][1] * s);
  }
}

// The outline becomes the selection, and the contour distance fill raises
// it with the profile.
void FillOutline(Records& outline, float x, float y, float rotation, float scale,
                 const TProfileTableRec& profile, uint8_t show, float base,
                 TReliefRaster& raster, int32_t& row) {
  // The records are changed in place, so a caller needs a freshly built outline for each call. One
  // scale serves both axes and keeps the proportions.
  TransformShapeRecords(outline.data(), int32_t(outline.size()), x, y, rotation, scale, scale);
  // The fill is not given the outline as an argument, so it must be saved before the fill runs.
  // Each call replaces the selection of the one before.
  SaveRecordList(kSelectionFile, outline);
  ContourDistanceFill(raster, row, profile, show, base);
}

// Returns false when there is no usable profile: no points, fewer than two, or a resampled table
// of length zero. The null test comes before the span is formed, since an empty vector may give a
// null pointer.
bool ProfileOf(const TProfilePointRec* points, int32_t count, TProfileTableRec& table) {
  if (points == nullptr || count < 2) return false;
  ResampleProfile(std::span<const TProfilePointRec>(points, size_t(count)), count, table, 1.0f,
                  1.0f);
  return table.Length > 0;
}

}  // namespace

// Rotates first and scales afterwards along the axes of the drawing, not of the shape. A point 10
// to the right of the centre, turned by 90 degrees with scales 2 and 3, ends 30 above it.
void TransformShapeRecords(TElementRec* records, int32_t count, float centreX, float centreY,
                           float rotation, float scaleX, float scaleY) {
  const double ca = std::cos(double(rotation)), sa = std::sin(double(rotation));
  for (int32_t i = 0; i < count; ++i) {
    TElementRec& e = records[i];
    // Other operations are left as they are, because their fields need not be coordinates.
    if (e.Op != kOpDraw && e.Op != kOpMove && e.Op != kOpDraw3D && e.Op != kOpMove3D) continue;
    // Both offsets are taken before either coordinate is written, as the new Y still needs the old
    // X.
    const double dx = double(e.X) - centreX, dy = double(e.Y) - centreY;
    e.X = float(centreX + (dx * ca - dy * sa) * scaleX);
    e.Y = float(centreY + (dx * sa + dy * ca) * scaleY);
  }
}

// Returns closed contours about the centre, or an empty list for an unknown type, which
// BuildOutlineShape takes as nothing to build.
std::vector<TElementRec> OutlineShapeRecords(int32_t type, float xf, float yf, float sizef) {
  Records r;
  const double x = xf, y = yf, s = sizef;
  if (type == 0) {
    Stroke(r, {{x - s, y + s}, {x + s, y + s}, {x + s, y - s}, {x - s, y - s}, {x - s, y + s}});
  } else if (type >= 1 && type <= 8) {
    // Types 1 to 8 are regular polygons with 3 to 10 corners. The loop runs to k = n, a full turn,
    // and so returns to the start within rounding.
    const int n = type + 2;
    const double step = 2 * kPi / n;
    Move(r, x + s, y);
    for (int k = 1; k <= n; ++k) Draw(r, x + s * std::cos(k * step), y + s * std::sin(k * step));
  } else if (type >= 9 && type <= 16) {
    // Types 9 to 16 are stars with 3 to 10 tips. Odd steps take the inner radius, a third of s,
    // and even ones the full radius: type 11 has m = 5, so nine draws and the closing one visit
    // five tips and five notches.
    const int m = type - 6;
    const double inner = s - 2 * s / 3;
    Move(r, x + s, y);
    for (int k = 1; k <= 2 * m - 1; ++k) {
      const double radius = k % 2 == 1 ? inner : s;
      Draw(r, x + radius * std::cos(k * kPi / m), y + radius * std::sin(k * kPi / m));
    }
    Draw(r, x + s, y);
  } else if (type == 17 || type == 18) {
    Circle(r, x, y, s);
    // Type 18 adds a second circle at two thirds of the radius, which makes a ring; for type 17
    // the zero suppresses it.
    const double t = type == 18 ? s / 3 : 0;
    if (t > 0) Circle(r, x, y, s - t);
  }
  return r;
}

std::vector<TElementRec> StrokedShapeRecords(int32_t type, float xf, float yf, float sizef) {
  Records r;
  if (type < 1 || type > 34) return r;
  const double x = xf, y = yf;
  // The line symbols up to 7 use S as a half length from the centre, while the others use it as
  // the full side of their square. Doubling the size there gives both groups the same extent.
  const double S = type <= 7 ? double(sizef) : 2.0 * sizef;
  // Diagonals end at S / sqrt(2) on each axis, so they are as long as the bars: S = 10 gives 7.07
  // and a half length of 10.
  const double d = S / std::sqrt(2.0);
  auto bar = [&] { Stroke(r, {{x + S, y}, {x - S, y}}); };
  auto upright = [&] { Stroke(r, {{x, y + S}, {x, y - S}}); };
  auto slash = [&] { Stroke(r, {{x + d, y + d}, {x - d, y - d}}); };
  auto backslash = [&] { Stroke(r, {{x - d, y + d}, {x + d, y - d}}); };
  const TCentreGrid g3{x, y, S, S / 3};
  const TCentreGrid g4{x, y, S, S / 4};
  switch (type) {
    case 1: bar(); break;
    case 2: upright(); break;
    case 3: slash(); break;
    case 4: backslash(); break;
    case 5: bar(); upright(); break;
    case 6: slash(); backslash(); break;
    case 7: bar(); upright(); slash(); backslash(); break;
    case 8: {
      // The four strokes lie one in each quarter of the grid, each a quarter turn from its
      // neighbours; cases 9 and 10 repeat this with two and three parallel strokes.
      const TCornerGrid g{x, y, S, S / 12};
      g.Column(r, 4, 2, 6);
      g.Row(r, 4, 8, 12);
      g.Row(r, 10, 2, 6);
      g.Column(r, 10, 8, 12);
      break;
    }
    case 9: {
      const TCornerGrid g{x, y, S, S / 8};
      for (int c : {2, 4}) g.Column(r, c, 2, 4);
      for (int w : {2, 4}) g.Row(r, w, 6, 8);
      for (int w : {6, 8}) g.Row(r, w, 2, 4);
      for (int c : {6, 8}) g.Column(r, c, 6, 8);
      break;
    }
    case 10: {
      const TCornerGrid g{x, y, S, S / 12};
      for (int c : {2, 4, 6}) g.Column(r, c, 2, 6);
      for (int w : {2, 4, 6}) g.Row(r, w, 8, 12);
      for (int w : {8, 10, 12}) g.Row(r, w, 2, 6);
      for (int c : {8, 10, 12}) g.Column(r, c, 8, 12);
      break;
    }
    case 11: g3.Line(r, {{1, 1}, {3, 1}}); g3.Line(r, {{2, 1}, {2, 3}}); break;
    case 12:
      g3.Line(r, {{1, 1}, {3, 1}});
      g3.Line(r, {{2, 1}, {2, 3}});
      g3.Line(r, {{1, 3}, {3, 3}});
      break;
    case 13: g3.Line(r, {{1, 1}, {3, 1}, {1, 3}, {3, 3}}); break;
    case 14: g3.Line(r, {{1, 1}, {3, 1}, {1, 3}, {3, 3}, {1, 1}}); break;
    case 15:
      for (int w : {2, 3}) g4.Line(r, {{1, w}, {4, w}});
      for (int c : {2, 3}) g4.Line(r, {{c, 1}, {c, 4}});
      break;
    case 16: g3.Line(r, {{1, 3}, {1, 1}, {3, 3}, {3, 1}}); break;
    case 17: g3.Line(r, {{1, 3}, {1, 1}, {3, 3}, {3, 1}, {1, 3}}); break;
    case 18:
    case 20:
      // The square and the diamond below share their cases with dotted twins, which add a point in
      // the middle cell.
      g3.Line(r, {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}});
      if (type == 20) Dot(r, g3.Cx(2), g3.Ry(2));
      break;
    case 19:
    case 21:
      g3.Line(r, {{2, 1}, {3, 2}, {2, 3}, {1, 2}, {2, 1}});
      if (type == 21) Dot(r, g3.Cx(2), g3.Ry(2));
      break;
    case 22: g3.Line(r, {{1, 1}, {2, 2}, {3, 1}}); g3.Line(r, {{2, 2}, {2, 3}}); break;
    case 23: g3.Line(r, {{2, 1}, {3, 3}, {1, 3}, {2, 1}}); break;
    case 24: {
      const double c = S / 5, f = S / 4.5;
      Stroke(r, {{x - f, y + 2 * c}, {x + f, y + 2 * c}, {x + 2 * f, y}, {x + f, y - 2 * c},
                 {x - f, y - 2 * c}, {x - 2 * f, y}, {x - f, y + 2 * c}});
      break;
    }
    case 25: case 26: case 27: case 28: case 29: case 30: {
      static constexpr double kRadii[3] = {0.707, 0.5, 0.3};
      const TArcResolutionAt resolution(kSymbolArcResolution);
      // Types 28 to 30 repeat the radii of 25 to 27 and add a centre dot. With size 10, S is 20,
      // so type 29 takes the second radius, 10, and gets the dot.
      Circle(r, x, y, kRadii[(type - 25) % 3] * S);
      if (type >= 28) Dot(r, x, y);
      break;
    }
    case 31:
      for (int k = 0; k < 8; ++k)
        Dot(r, x + 0.3 * S * std::cos(k * kPi / 4), y + 0.3 * S * std::sin(k * kPi / 4));
      break;
    case 32: {
      const double c = S / 6;
      Stroke(r, {{x - c, y + 2 * c}, {x + c, y}, {x - c, y - 2 * c}});
      break;
    }
    case 33: {
      const double c = S / 6;
      // The second tip lies 2c further on, exactly where its arms begin above and below the first
      // tip, so the pair spans x - 2c to x + 2c and stays centred.
      for (double tip : {x, x + 2 * c})
        Stroke(r, {{tip - 2 * c, y + 2 * c}, {tip, y}, {tip - 2 * c, y - 2 * c}});
      break;
    }
    case 34: {
      const double c = S / 6, f = S / 8;
      // Three tips 2f apart, starting at x - f, span x - 3f to x + 3f. For S = 24, f is 3 and the
      // tips lie at x - 3, x + 3 and x + 9.
      for (double tip : {x - f, x + f, x + 3 * f})
        Stroke(r, {{tip - 2 * f, y + 2 * c}, {tip, y}, {tip - 2 * f, y - 2 * c}});
      break;
    }
    default: break;
  }
  return r;
}

void BuildLibraryProfileShape(int32_t type, uint8_t show, float x, float y, float size,
                              float rotation, float scaleX, float scaleY, float base,
                              TReliefRaster& raster, int32_t& row) {
  // Written as a negated comparison so that a size that is not a number is refused as well.
  if (!(size >= kLeastShapeSize)) return;
  if (type == 1) {
    // The dome alone uses both scales, and it takes no rotation. The smaller half axis sets the
    // value passed before them: size 10 with scales 1 and 0.5 gives 0.001 - 5 = -4.999.
    DomeFill(raster, row, show, x, y, 0.001f - size * std::min(scaleX, scaleY), size * scaleX,
             size * scaleY, base);
    return;
  }
  if (type == 2) {
    Records outline;
    {
      // Half the usual density of arc points.
      const TArcResolutionAt resolution(int16_t(ArcResolution / 2));
      Circle(outline, x, y, size);
    }
    // The block above has ended, so the usual arc resolution is back before the surface is
    // computed.
    TransformShapeRecords(outline.data(), int32_t(outline.size()), x, y, rotation, scaleX,
                          scaleX);
    SaveRecordList(kSelectionFile, outline);
    WriteStandardProfileTemp(kCushionProfileKind, size, 0);
    TProfileTableRec profile;
    LoadProfileTable(kRosetteProfileFile, profile, 1.0f, 1.0f);
    MirrorProfileSurface(raster, row, profile, 0, 0, 0, 1.0f, 1.0f, base, 1);
    return;
  }
  if (type < 3 || type > 5) return;
  // The profile is written to the temporary file and read back as a table, so the write must come
  // first. One table then serves the star or all the petals.
  WriteProfileShape(kRosetteProfileFile, 1, 1, 4 * size, 0, 60, 0, 5 * size, 0, 0, 0, 0,
                    CurveQuality);
  TProfileTableRec profile;
  LoadProfileTable(kRosetteProfileFile, profile, 1.0f, 1.0f);
  if (type == 5) {
    Records outline;
    Star(outline, x, y, size);
    FillOutline(outline, x, y, rotation, scaleX, profile, 1, base, raster, row);
    return;
  }
  const int petals = type == 3 ? 3 : 5;
  // Petals are filled one at a time into the same raster, spaced evenly over the turn: 0, 120 and
  // 240 degrees for three, steps of 72 for five. A pending error stops the remaining ones.
  for (int k = 0; k < petals && PendingErrorCode == 0; ++k) {
    Records outline;
    Petal(outline, x, y, size, 0.4 * size, k * 2 * kPi / petals);
    FillOutline(outline, x, y, rotation, scaleX, profile, 1, base, raster, row);
  }
}

void BuildOutlineShape(int32_t type, const TProfilePointRec* points, int32_t pointCount, float x,
                       float y, float size, float rotation, float scaleX, float scaleY,
                       float base, uint8_t show, TReliefRaster& raster, int32_t& row) {
  (void)scaleY;
  if (!(size >= kLeastShapeSize)) return;
  Records outline = OutlineShapeRecords(type, x, y, size);
  TProfileTableRec profile;
  // An unknown type or an unusable profile leaves the raster untouched and the selection file as
  // it was.
  if (outline.empty() || !ProfileOf(points, pointCount, profile)) return;
  FillOutline(outline, x, y, rotation, scaleX, profile, show, base, raster, row);
}

void BuildStrokedShape(int32_t type, const TProfilePointRec* points, int32_t pointCount, float x,
                       float y, float size, float rotation, float scaleX, float scaleY,
                       float base, uint8_t show, TReliefRaster& raster, int32_t& row) {
  (void)scaleY;
  if (!(size >= kLeastShapeSize)) return;
  Records strokes = StrokedShapeRecords(type, x, y, size);
  TProfileTableRec profile;
  if (strokes.empty() || !ProfileOf(points, pointCount, profile)) return;
  // The transform comes before the box is measured, so that the box encloses the strokes where
  // they are really swept.
  TransformShapeRecords(strokes.data(), int32_t(strokes.size()), x, y, rotation, scaleX, scaleX);
  TPointBoxRec box{};
  ElementBufferBox(strokes, int32_t(strokes.size()), box);
  SweepProfileAlongVectors(strokes, int32_t(strokes.size()), box, raster, row, profile, 0, 1,
                           base, show, 0, 0, 0);
}

void BuildShapeRelief(int32_t number, PointXY centre, uint8_t mode, float size, float base,
                      uint8_t show) {
  if (!(size >= kLeastShapeSize)) return;
  // A raster left by an earlier computation must never become this shape's.
  DeleteFileQuiet(ObjectCopyName());
  TReliefRaster raster;
  int32_t keep = 0, row = 0;
  ReliefRasterCreate(raster, keep);
  // When creating the raster fails, building is skipped but the closing steps below still run.
  if (PendingErrorCode == 0) {
    if (number >= 1 && number < kFirstOutlineShape) {
      BuildLibraryProfileShape(number, show, centre.X, centre.Y, size, 0, 1, 1, base, raster,
                               row);
    } else if (number >= kFirstOutlineShape && number <= kShapeCount) {
      std::vector<TProfilePointRec> points;
      int32_t count = 0;
      ReadProfilePoints(kProfilePreviewFile, points, count);
      if (number < kFirstStrokedShape)
        BuildOutlineShape(number - 5, points.data(), count, centre.X, centre.Y, size, 0, 1, 1,
                          base, show, raster, row);
      else
        BuildStrokedShape(number - 23, points.data(), count, centre.X, centre.Y, size, 0, 1, 1,
                          base, show, raster, row);
    }
  }
  // Bit 128 of the mode marks the shape as inactive. Without it the finishing call gets the raster
  // together with the keep value from its creation.
  if ((mode & 128) == 0) {
    ReliefRasterFinish(raster, keep, mode);
    return;
  }
  // An inactive shape keeps its raster but changes nothing in the relief.
  if (PendingErrorCode == 0) SaveObjectCopy(raster);
  // This path skips the finishing call, so the raster is freed here, also after an error.
  FreeRaster(raster);
}

void WriteShapeOutline(const std::string& file, int32_t kind, PointXY centre, float size,
                       float halfWidth, float angle) {
  Records r;
  if (kind == 1) {
    Circle(r, centre.X, centre.Y, size);
  } else if (kind == 2) {
    Star(r, centre.X, centre.Y, size);
  } else if (kind == 3) {
    // A half width that is not positive falls back to 0.4 of the size, the same proportion the
    // rosettes use.
    Petal(r, centre.X, centre.Y, size, halfWidth > 0 ? halfWidth : 0.4 * size, 0);
  }
  TransformShapeRecords(r.data(), int32_t(r.size()), centre.X, centre.Y, angle, 1, 1);
  // An unknown kind still writes the file, with an empty list, so an outline written there before
  // does not remain.
  SaveRecordList(file, r);
}

}  // namespace zarn
