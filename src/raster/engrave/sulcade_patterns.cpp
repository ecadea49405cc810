/*
 * Computes the flat line field of the Sulcade engraving and either writes it to a pattern file or
 * draws it as a preview. BuildLinePattern is the way in: ComputeLinePattern sends codes 1 to 6 to
 * the wave builder and 10 to 18 to the circle builder. The wave builder makes one line, repeats
 * it, turns it, adds the crossed copy and clips the result last, while the circle builder clips
 * each circle as it is made. Both fill one record list bounded by kPatternRecordLimit and show an
 * error when the pattern had to be cut. The settings are fields of the shared raster section, read
 * and patched here, and the pattern codes also select the names and the menu entries.
 */
#include "raster/engrave/sulcade_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "raster/patterns/pattern_files.h"
#include "ui/picture_menus.h"
#include "ui/relief_bridge.h"
#include "ui/view_content.h"

namespace zarn {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int16_t kTextStraightLine = 9873;

// The pattern collected with its record limit; a record beyond it is
// dropped and remembered, so the caller can say the pattern was cut.
class TPatternOutput {
 public:
  // Keeps a reference, so the vector must outlive this object. Records already in it count towards
  // the limit.
  explicit TPatternOutput(std::vector<TElementRec>& out) : out_(out) {}
  // False tells the caller to stop, since later records would be dropped too.
  bool Put(uint8_t op, float x, float y) {
    if (int64_t(out_.size()) >= kPatternRecordLimit) {
      cut_ = true;
      return false;
    }
    out_.push_back({op, x, y, 0});
    return true;
  }
  bool Cut() const { return cut_; }

 private:
  std::vector<TElementRec>& out_;
  bool cut_ = false;
};

// Turns a record's point about (cx, cy); the packed fields go through copies.
void Turn(TElementRec& r, float cx, float cy, float angle) {
  float x = r.X, y = r.Y;
  // The angle is in radians: callers pass degrees times pi / 180, or pi / 2 for the crossed copy.
  RotatePointAbout(x, y, PointXY(cx, cy), angle);
  r.X = x;
  r.Y = y;
}

// Cohen-Sutherland outcodes: 1 left, 2 right, 4 below, 8 above.
int32_t OutCode(double x, double y, const TSulcadeBox& b) {
  // The comparisons are strict, so a point on the border counts as inside. A point left of and
  // above the box gets 1 + 8 = 9.
  int32_t c = 0;
  if (x < b.XMin) c |= 1;
  else if (x > b.XMax) c |= 2;
  if (y < b.YMin) c |= 4;
  else if (y > b.YMax) c |= 8;
  return c;
}

// Shortens the segment in place, one end and one border per round. In a box from 0 to 10, (-5, 5)
// to (15, 5) first gets x0 = 0, then x1 = 10, and the third round accepts it. False means that no
// part is to be drawn.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const TSulcadeBox& b) {
  int32_t c0 = OutCode(x0, y0, b), c1 = OutCode(x1, y1, b);
  // The fixed number of rounds ends the loop even if rounding keeps an end just outside.
  for (int guard = 0; guard < 8; ++guard) {
    if ((c0 | c1) == 0) return true;
    // Both ends lie beyond the same border, so the segment cannot touch the box.
    if ((c0 & c1) != 0) return false;
    const int32_t c = c0 != 0 ? c0 : c1;
    double x = 0, y = 0;
    // Only one end can be beyond this border here, as the test above has dealt with both, so y1 -
    // y0 is not zero. The same holds for the other three divisions.
    if (c & 8) {
      x = x0 + (x1 - x0) * (b.YMax - y0) / (y1 - y0);
      y = b.YMax;
    } else if (c & 4) {
      x = x0 + (x1 - x0) * (b.YMin - y0) / (y1 - y0);
      y = b.YMin;
    } else if (c & 2) {
      y = y0 + (y1 - y0) * (b.XMax - x0) / (x1 - x0);
      x = b.XMax;
    } else {
      y = y0 + (y1 - y0) * (b.XMin - x0) / (x1 - x0);
      x = b.XMin;
    }
    // The codes differ at this point, so comparing them tells which end was cut. Its code is
    // computed anew because an end in a corner region can need a second cut.
    if (c == c0) {
      x0 = x;
      y0 = y;
      c0 = OutCode(x0, y0, b);
    } else {
      x1 = x;
      y1 = y;
      c1 = OutCode(x1, y1, b);
    }
  }
  return false;
}

// One wave line along Y = 0 from x0 up to Xe; false when it would not fit.
bool BuildWaveLine(int16_t code, float x0, float xe, float amplitude, float wavelength,
                   std::vector<TElementRec>& line) {
  // The amplitude is measured from crest to trough, so each side gets half. b is half a
  // wavelength, the length of one crest or one trough.
  float a = amplitude / 2;
  const float b = wavelength / 2;
  // Points a period brings at most, to bound the line before it is built.
  const double periods = (double(xe) - x0) / b + 2;
  // The count is in half wavelengths plus 2 in reserve: a line of 100 with wavelength 10 gives 100
  // / 5 + 2 = 22, or 924 points. The line is still untouched when this returns false.
  if (periods * 42 > kPatternRecordLimit) return false;
  line.clear();
  line.push_back({kOpMove, x0, 0, 0});
  std::array<TElementRec, 1000> pts{};
  auto add = [&line](float x, float y) { line.push_back({kOpDraw, x, y, 0}); };
  auto addPoints = [&](uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) add(pts[i].X, pts[i].Y);
  };
  float x = x0;
  // The waves are built in whole periods and may run past xe by up to a wavelength. The clipping
  // in BuildWavePattern removes the excess.
  switch (code) {
    case 1: add(xe, 0); break;
    case 2:
      // Zigzag, starting with the first crest a quarter wavelength in. Wavelength 10 and amplitude
      // 4 from x0 = 0 give (2.5, 2), (7.5, -2), (12.5, 2).
      x = x0 + b / 2;
      while (x < xe) {
        add(x, a);
        x += b;
        add(x, -a);
        x += b;
      }
      break;
    case 3:
      // Trapezoid with its flat part from 35 to 65 percent of each half wave. For b = 10 and a = 2
      // the points are (3.5, 2), (6.5, 2), (13.5, -2), (16.5, -2).
      while (x < xe) {
        add(x + 0.35f * b, a);
        add(x + 0.65f * b, a);
        x += b;
        add(x + 0.35f * b, -a);
        add(x + 0.65f * b, -a);
        x += b;
      }
      break;
    case 4: {
      // Over a chord of b, a height of b / 2 would be a half circle. The limit keeps each arc just
      // below that.
      a = std::min(a, 0.4999f * b);
      // ArcResolution is global, so it is saved here and must be restored after the loop. A return
      // added in between would change later arcs elsewhere.
      const int16_t keep = ArcResolution;
      ArcResolution = 10;
      auto arc = [&](float xs, float ym, float xe2, float ya) {
        // p0 goes in as the start point of the arc and is read as its centre after the call.
        TElementRec p0{kOpDraw, xs, 0, 0};
        float r = 0, start = 0, sweep = 0;
        ArcThrough3Points(p0, PointXY(ym, ya), PointXY(xe2, 0), r, start, sweep);
        uint16_t n = 0;
        AppendArcPoints(p0.X, p0.Y, 0, r, r, start, sweep, std::span(pts), n);
        addPoints(n);
      };
      while (x < xe) {
        arc(x, x + b / 2, x + b, a);
        arc(x + b, x + 1.5f * b, x + 2 * b, -a);
        x += 2 * b;
      }
      ArcResolution = keep;
      break;
    }
    case 5:
      while (x < xe) {
        uint16_t n = 0;
        // The middle point is a control point, which the curve is drawn towards without reaching
        // it. Both halves go into pts one after the other, n carrying on from the first.
        AppendQuadBezier({x, 0}, {x + b / 2, a}, {x + b, 0}, 20, std::span(pts), n);
        AppendQuadBezier({x + b, 0}, {x + 1.5f * b, -a}, {x + 2 * b, 0}, 20, std::span(pts), n);
        addPoints(n);
        x += 2 * b;
      }
      break;
    case 6:
      // One cubic covers the whole period, with its control points at +a and -a. Its height 3a *
      // t(1 - t)(1 - 2t) peaks at about 0.29a, so amplitude 10 gives a = 8 and a crest of about
      // 2.3.
      a = 0.8f * amplitude;
      while (x < xe) {
        uint16_t n = 0;
        AppendCubicBezier({x, 0}, {x + 0.95f * b, a}, {x + b, -a}, {x + 2 * b, 0}, 40,
                          std::span(pts), n);
        addPoints(n);
        x += 2 * b;
      }
      break;
    default: break;
  }
  return true;
}

// Thins the single line when the repeated pattern would pass the limit,
// then lays a copy of it at every spacing from ys up to ye.
void RepeatPatternLine(const std::vector<TElementRec>& line, float ys, float ye, float spacing,
                       bool alternate, bool cross, TPatternOutput& out) {
  const int64_t n = int64_t(line.size());
  const int64_t k = int64_t((double(ye) - ys) / spacing) + 1;
  // A crossed pattern doubles its records later, so the first direction may use only half the
  // limit.
  const int64_t limit = cross ? kPatternRecordLimit / 2 : kPatternRecordLimit;
  std::vector<TElementRec> kept;
  const std::vector<TElementRec>* use = &line;
  if (n * k >= limit) {
    // Keeps every q-th point. If the limit were 100000, a line of 1000 points in 300 copies would
    // give q = 3 + 1 = 4, leaving 250 points each and 75000 in all. Index 0, the opening move, is
    // kept.
    const int64_t q = n * k / limit + 1;
    for (int64_t i = 0; i < n; i += q) kept.push_back(line[size_t(i)]);
    use = &kept;
  }
  const std::vector<TElementRec>& l = *use;
  if (l.empty()) return;
  for (int64_t copy = 0;; ++copy) {
    // Counted from ys, so a long run of copies cannot stall on rounding.
    const float y = float(ys + double(copy) * spacing);
    if (!(y < ye)) break;
    // Every second copy runs backwards: it moves to the last point and draws down to index 0, so
    // the tool can go on from the near end of the line before.
    if (alternate && copy % 2 == 1) {
      if (!out.Put(kOpMove, l.back().X, l.back().Y + y)) return;
      for (size_t i = l.size() - 1; i-- > 0;)
        if (!out.Put(kOpDraw, l[i].X, l[i].Y + y)) return;
    } else {
      for (const TElementRec& r : l)
        if (!out.Put(r.Op, r.X, r.Y + y)) return;
    }
  }
}

// Segments per radian of a circle of radius r.
double CircleRate(float r, bool preview) {
  // The preview uses coarser circles than the run. At radius 15 it takes 8 segments per radian,
  // about 50 for the circle, against 40 and about 251 for the run.
  if (preview) {
    if (r < 5) return 2;
    if (r < 10) return 4;
    if (r < 20) return 8;
    if (r < 50) return 16;
    if (r < 100) return 24;
    return 32;
  }
  if (r < 1) return 2;
  if (r < 2) return 4;
  if (r < 5) return 10;
  if (r < 10) return 20;
  if (r < 20) return 40;
  return 80;
}

void BuildCircle(std::vector<TElementRec>& line, int16_t position, float cx, float cy, float r,
                 bool ccw, bool preview) {
  double start = 0;
  float sx = cx, sy = cy;
  // The start point is chosen by the position of the centre: up for the top row, left for 4 and 5,
  // right for 6, down for the bottom row. With a centre on the border of the box, the seam of the
  // circle thus lies outside it; position 5 has no such side.
  if (position <= 3) {
    sy = cy + r;
    start = kPi / 2;
  } else if (position <= 5) {
    sx = cx - r;
    start = kPi;
  } else if (position == 6) {
    sx = cx + r;
    start = 0;
  } else {
    sy = cy - r;
    start = 1.5 * kPi;
  }
  line.clear();
  line.push_back({kOpMove, sx, sy, 0});
  const double g = CircleRate(r, preview);
  // The highest rate, 80, gives 503 segments, well within the cap of 1000.
  const int32_t n = std::min<int32_t>(int32_t(std::nearbyint(2 * kPi * g)), 1000);
  const double sign = ccw ? 1 : -1;
  for (int32_t i = 1; i <= n - 1; ++i) {
    const double a = start + sign * i / g;
    line.push_back({kOpDraw, float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), 0});
  }
  // A full turn is no whole number of steps of 1 / g, so the last point is computed from the exact
  // angle to close the circle.
  const double e = start + sign * 2 * kPi;
  line.push_back({kOpDraw, float(cx + r * std::cos(e)), float(cy + r * std::sin(e)), 0});
}

}  // namespace

TSulcadeSettings ReadSulcadeSettings() {
  namespace f = raster_field;
  // The values are taken over without a range check. Callers correct the tool index themselves.
  const TRasterSettings b = ReadRasterSettings();
  TSulcadeSettings s;
  s.Gradation = b.GetFloat(f::kGradation);
  s.Invert = b.GetByte(f::kInvert);
  s.ToolIndex = b.GetInt16(f::kToolIndex);
  s.LineWidth = b.GetFloat(f::kLineWidth);
  s.Spacing = b.GetFloat(f::kLineSpacing);
  s.Wavelength = b.GetFloat(f::kWavelength);
  s.Amplitude = b.GetFloat(f::kAmplitude);
  s.XOffset = b.GetFloat(f::kWaveOffset);
  s.CornerDistance = b.GetFloat(f::kCornerDistance);
  s.Alternate = b.GetByte(f::kAlternate);
  s.Cross = b.GetByte(f::kCross);
  s.Pattern = b.GetInt16(f::kLinePattern);
  s.Angle = b.GetFloat(f::kLineAngle);
  s.InfeedStep = b.GetFloat(f::kInfeedStep);
  return s;
}

void WriteSulcadeSettings(const TSulcadeSettings& s) {
  namespace f = raster_field;
  // The section is read again and only the Sulcade fields are replaced, so the values of the other
  // raster methods survive the write of the whole section.
  TRasterSettings b = ReadRasterSettings();
  b.SetFloat(f::kGradation, s.Gradation);
  b.SetByte(f::kInvert, s.Invert);
  b.SetInt16(f::kToolIndex, s.ToolIndex);
  b.SetFloat(f::kLineWidth, s.LineWidth);
  b.SetFloat(f::kLineSpacing, s.Spacing);
  b.SetFloat(f::kWavelength, s.Wavelength);
  b.SetFloat(f::kAmplitude, s.Amplitude);
  b.SetFloat(f::kWaveOffset, s.XOffset);
  b.SetFloat(f::kCornerDistance, s.CornerDistance);
  b.SetByte(f::kAlternate, s.Alternate);
  b.SetByte(f::kCross, s.Cross);
  b.SetInt16(f::kLinePattern, s.Pattern);
  b.SetFloat(f::kLineAngle, s.Angle);
  b.SetFloat(f::kInfeedStep, s.InfeedStep);
  WriteRasterSettings(b);
}

void ClipPatternToBox(std::vector<TElementRec>& records, const TSulcadeBox& box) {
  std::vector<TElementRec> out;
  out.reserve(records.size());
  // The pen follows the unclipped path, so each segment keeps its true slope. In a box from 0 to
  // 10, a move to (-5, 5) with draws to (5, 5) and (15, 5) becomes a move to (0, 5) and draws to
  // (5, 5) and (10, 5).
  double penX = 0, penY = 0;
  bool mark = true;
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) {
      penX = r.X;
      penY = r.Y;
      mark = true;
      continue;
    }
    // A path coming back from outside enters at a new place. Without a fresh move it would be
    // joined to the point where it left.
    if (OutCode(penX, penY, box) != 0) mark = true;
    double x0 = penX, y0 = penY, x1 = r.X, y1 = r.Y;
    if (ClipSegment(x0, y0, x1, y1, box)) {
      if (mark) {
        out.push_back({kOpMove, float(x0), float(y0), 0});
        mark = false;
      }
      out.push_back({kOpDraw, float(x1), float(y1), 0});
    }
    penX = r.X;
    penY = r.Y;
  }
  records.swap(out);
}

bool BuildWavePattern(const TSulcadeBox& box, int16_t code, bool alternate, bool cross,
                      float angle, float xOffset, float amplitude, float wavelength,
                      float spacing, std::vector<TElementRec>& out) {
  // A straight line has no use for the wavelength, so only the other codes have it checked.
  if (RefuseTinyStep(spacing) || (code != 1 && RefuseTinyStep(wavelength))) return false;
  const float cx = (box.XMin + box.XMax) / 2, cy = (box.YMin + box.YMax) / 2;
  const float w = box.XMax - box.XMin, h = box.YMax - box.YMin;
  // The field is a square about the centre that covers the box at any angle. A box of 100 by 50
  // has a diagonal of 112, and the square measures 165 before the offset is added.
  const float l = (w + h) * 1.1f + xOffset;
  const float xs = cx - l / 2, xe = cx + l / 2;
  const float ys = cy - l / 2 - amplitude / 2, ye = cy + l / 2 + amplitude / 2;
  std::vector<TElementRec> line;
  TPatternOutput output(out);
  if (!BuildWaveLine(code, xs + xOffset, xe, amplitude, wavelength, line)) {
    ShowError(kTextPatternCut);
    return false;
  }
  RepeatPatternLine(line, ys, ye, spacing, alternate, cross, output);
  // Turned about the centre of the box before clipping, so the turned lines still fill it to the
  // corners.
  if (angle != 0) {
    for (TElementRec& r : out) Turn(r, cx, cy, angle);
  }
  if (cross) {
    // The count is fixed before the loop so that the added copies are not copied again. Each
    // record is taken by value because push_back may move the storage.
    const size_t n = out.size();
    for (size_t i = 0; i < n && int64_t(out.size()) < kPatternRecordLimit; ++i) {
      TElementRec r = out[i];
      Turn(r, cx, cy, float(kPi / 2));
      out.push_back(r);
    }
  }
  ClipPatternToBox(out, box);
  if (output.Cut()) ShowError(kTextPatternCut);
  return true;
}

bool BuildCirclePattern(const TSulcadeBox& box, int16_t position, bool alternate, uint8_t mode,
                        bool cross, float cornerDistance, float spacing,
                        std::vector<TElementRec>& out) {
  position = std::clamp<int16_t>(position, 1, 9);
  const float w = box.XMax - box.XMin, h = box.YMax - box.YMin;
  // Holds the number of circles down on a wide picture: at a width of 8000 the spacing is at least
  // 2.
  spacing = std::max(spacing, w / 4000);
  if (RefuseTinyStep(spacing)) return false;
  // Moving a corner out by d in X and in Y shifts it by the corner distance along the diagonal:
  // 14.14 gives d = 10.
  const float d = cornerDistance / std::sqrt(2.0f);
  const TSulcadeBox e{box.XMin - d, box.YMin - d, box.XMax + d, box.YMax + d};
  float big, r0;
  if (cornerDistance > 0) {
    big = std::hypot(e.XMax - e.XMin, e.YMax - e.YMin);
    // With the centre outside the box, smaller circles would not reach the corner, so the first
    // radius starts one spacing beyond it.
    r0 = cornerDistance + spacing;
  } else {
    big = std::hypot(w, h);
    r0 = spacing / 2;
  }
  const bool preview = mode != 0;
  bool cut = false;
  auto fromCentre = [&](int16_t pos) {
    // Positions run row by row from the top left. Position 6 gives column 2 and row 1, the middle
    // of the right side.
    const int16_t col = (pos - 1) % 3, row = (pos - 1) / 3;
    const float cx = col == 0 ? e.XMin : col == 1 ? (e.XMin + e.XMax) / 2 : e.XMax;
    const float cy = row == 0 ? e.YMax : row == 1 ? (e.YMin + e.YMax) / 2 : e.YMin;
    bool ccw = true;
    std::vector<TElementRec> line;
    for (int64_t i = 0;; ++i) {
      // Computed from the index, so rounding errors do not add up over many circles.
      const float r = float(r0 + double(i) * spacing);
      if (!(r < big)) break;
      BuildCircle(line, pos, cx, cy, r, ccw, preview);
      if (alternate) ccw = !ccw;
      ClipPatternToBox(line, box);
      // Checked after clipping, so only visible records count. A circle that does not fit is left
      // out whole.
      if (int64_t(out.size() + line.size()) > kPatternRecordLimit) {
        cut = true;
        return;
      }
      out.insert(out.end(), line.begin(), line.end());
    }
  };
  fromCentre(position);
  if (cross) {
    // Index 0 is a filler, as positions start at 1. Corners and sides map to the one across; the
    // centre, 5, has none and is paired with the bottom middle, 8.
    static constexpr int16_t kOpposite[10] = {0, 9, 8, 7, 6, 8, 4, 3, 2, 1};
    fromCentre(kOpposite[position]);
  }
  if (cut) ShowError(kTextPatternCut);
  return true;
}

bool ComputeLinePattern(uint8_t mode, const TSulcadeSettings& s, float width, float height,
                        std::vector<TElementRec>& out) {
  out.clear();
  const TSulcadeBox box{0, 0, width, height};
  int16_t code = s.Pattern;
  if (code >= 1 && code <= 6) {
    // Below 0.1 percent the wave is taken as flat, and the straight line needs far fewer points.
    if (s.Amplitude < 0.1f) code = 1;
    const float a = s.Wavelength * s.Amplitude / 100;
    // Divided by 50 because BuildWavePattern also widens the centred field by the offset, which
    // takes half of it back. With wavelength 10 and 25 percent, o is 5 and the start moves by 2.5,
    // a quarter wave.
    const float o = s.Wavelength * s.XOffset / 50;
    return BuildWavePattern(box, code, s.Alternate != 0, s.Cross != 0,
                            float(s.Angle * kPi / 180), o, a, s.Wavelength, s.Spacing, out);
  }
  if (code >= 10 && code <= 18)
    return BuildCirclePattern(box, int16_t(code - 9), s.Alternate != 0, mode, s.Cross != 0,
                              s.CornerDistance, s.Spacing, out);
  return true;
}

bool BuildLinePattern(uint8_t mode, const TSulcadeSettings& settings, const std::string& file,
                      float width, float height) {
  RedrawDrawing("", 7);
  std::vector<TElementRec> out;
  if (!ComputeLinePattern(mode, settings, width, height, out)) return false;
  // Mode 0 writes the file and draws no lines. Other modes draw on the screen and ignore the file
  // name, which may then be empty.
  if (mode == 0) {
    WritePatternRecords(file, out, false);
    return true;
  }
  ReliefSetColor(platform::kRop2CopyPen, 14);
  for (const TElementRec& r : out) {
    if (r.Op == kOpMove) ReliefMoveTo(r.X, r.Y);
    else ReliefLineTo(r.X, r.Y);
  }
  return true;
}

bool IsLinePattern(int16_t code) { return code >= 1 && code <= 6; }

std::string SulcadePatternName(int16_t code) {
  if (code == 1) return GetText(kTextStraightLine, -20);
  // Codes 2 to 6 use texts 4135 to 4139 and codes 10 to 18 go on from 4140, the same run the menu
  // below counts through.
  if (code >= 2 && code <= 6) return GetText(int16_t(4135 + code - 2), -20);
  if (code >= 10 && code <= 18) return GetText(int16_t(4140 + code - 10), -20);
  return "";
}

int16_t SulcadePatternMenu(int16_t x, int16_t y) {
  static constexpr std::array<const char*, 14> kIcons = {
      "_LCWSPITZ",    "_LCWTRAPEZ",   "_LCWKREISBOG", "_LCWSPLINE",   "_LCWSPLINE",
      "_LCKREISLIOB", "_LCKREISMIOB", "_LCKREISREOB", "_LCKREISLIMI", "_LCKREISMIMI",
      "_LCKREISREMI", "_LCKREISLIUN", "_LCKREISMIUN", "_LCKREISREUN"};
  // Turns the menu row into the pattern code, with a jump from 6 to 10 between waves and circles.
  // The straight line, code 1, is not offered; an amplitude near zero produces it. This table and
  // the icons must keep the same order.
  static constexpr std::array<int16_t, 14> kCodes = {2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16,
                                                     17, 18};
  TMenuRec menu;
  InitMenu(menu);
  menu.X = x;
  menu.Y = y;
  menu.Style = 5;
  menu.Selected = 1;
  for (int i = 0; i < 14; ++i) {
    menu.Items[size_t(i + 1)] = GetText(int16_t(4135 + i), -40);
    menu.Icons[size_t(i + 1)] = kIcons[size_t(i)];
    menu.Colours[size_t(i + 1)] = 129;
  }
  RunMenuEx(menu, 22, 0, 2, 0);
  // Leaving the menu without a choice gives 0, which is no pattern code. The test also keeps the
  // index within the table.
  if (menu.Selected < 1 || menu.Selected > 14) return 0;
  return kCodes[size_t(menu.Selected - 1)];
}

}  // namespace zarn
