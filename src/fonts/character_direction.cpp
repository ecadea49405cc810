/*
 * Reverses the drawing direction of glyph contours, tests it by following a horizontal line
 * through each closed contour, and tidies arcs while appending one element file to another. The
 * test needs plain points, so the character is first expanded into a scratch file and the
 * character file itself is changed only when a contour fails. Reversal has two ways: most records
 * are read backwards and given new ops, while arcs and spline runs go through points and a new arc
 * fit. The whole-font check repeats the single-character check for each defined code and stores
 * the result.
 */
#include "fonts/character_direction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/import_postprocess.h"
#include "drawing/orientation.h"
#include "fonts/character_view.h"
#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "geometry/arc_fitting.h"
#include "geometry/arc_points.h"
#include "geometry/record_lists.h"
#include "ui/drawing_frame.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr int16_t kExpandColour = 12;
constexpr size_t kExaminedRecords = 5000;
constexpr size_t kMaxFlags = 500;
constexpr float kClosedTolerance = 0.05f;
constexpr double kOnLine = 0.00001;
// Twice kOnLine, so a single raise takes the line out of reach of a point it hit exactly.
constexpr double kRaise = 0.00002;
constexpr double kLeftOfCrossing = 0.0005;
constexpr float kMinimumTolerance = 0.005f;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

float ArcFitToleranceSetting() {
  uint8_t s[153] = {};
  ReadSection(0, s, sizeof s);
  float t = 0.0f;
  // Copied bytewise because the offset 27 is not aligned for a float. A value that is not finite
  // becomes 0, which ReverseCharacterContours then lifts to kMinimumTolerance.
  std::memcpy(&t, s + 27, sizeof t);
  return std::isfinite(t) ? t : 0.0f;
}

struct Contour {
  std::vector<PointXY> points;
};

// The crossings of the line Y = y with the segments of a contour, strictly
// inside each segment.
template <typename Visit>
void Crossings(const Contour& c, double y, Visit visit) {
  for (size_t i = 0; i + 1 < c.points.size(); ++i) {
    const double y1 = c.points[i].Y, y2 = c.points[i + 1].Y;
    // A level segment has no single crossing, and the division below would be by zero.
    if (y1 == y2) continue;
    const double t = (y - y1) / (y2 - y1);
    if (!(t > 0.0 && t < 1.0)) continue;
    // For a segment from (0, 0) to (4, 10) and y = 5, t is 0.5 and the crossing lies at x = 2; the
    // flag passed on is false because the segment runs up.
    const double x = c.points[i].X + t * (double(c.points[i + 1].X) - c.points[i].X);
    visit(x, y1 > y2);
  }
}

// Searches the points of all contours, not just the one under test, because the crossings of all
// of them are counted on the same line.
bool PointOnLine(const std::vector<Contour>& contours, double y) {
  for (const Contour& c : contours)
    for (const PointXY& p : c.points)
      if (std::fabs(p.Y - y) < kOnLine) return true;
  return false;
}

}  // namespace

// An op tells how its point is reached. Backwards, a point is reached over the segment that used
// to leave it, so the following record decides: in move A, draw B, move C, the point B becomes a
// move (10) and A a draw (11).
uint8_t ReversedOp(uint8_t own, uint8_t following) {
  int column = 0;  // end of the file or op 11
  switch (following) {
    case 10: column = 1; break;
    case 14: column = 2; break;
    case 15: column = 3; break;
    case 16: column = 4; break;
    case 25: column = 5; break;
    case 26: column = 6; break;
    default: break;
  }
  // The control points 14 and 15 swap their roles. A point A followed by 14, 15 and 16, with a
  // move behind them, comes out backwards as 10, 14, 15, 16, and A is now the curve's end point.
  static constexpr uint8_t kTable[7][7] = {
      {11, 10, 16, 10, 10, 26, 10},  // 10
      {11, 10, 16, 11, 11, 26, 10},  // 11
      {14, 14, 14, 15, 14, 14, 14},  // 14
      {15, 15, 15, 15, 14, 15, 15},  // 15
      {11, 10, 16, 16, 16, 26, 10},  // 16
      {25, 25, 25, 25, 25, 25, 25},  // 25
      {11, 10, 26, 26, 26, 26, 10},  // 26
  };
  int row = -1;
  switch (own) {
    case 10: row = 0; break;
    case 11: row = 1; break;
    case 14: row = 2; break;
    case 15: row = 3; break;
    case 16: row = 4; break;
    case 25: row = 5; break;
    case 26: row = 6; break;
    default: return 0;
  }
  return kTable[row][column];
}

bool ReverseRecordOrder(const std::string& source, const std::string& target) {
  const std::vector<TElementRec> records = LoadRecordList(source);
  std::vector<TElementRec> reversed;
  reversed.reserve(records.size());
  for (size_t i = records.size(); i-- > 0;) {
    const TElementRec& r = records[i];
    // These ops cannot be turned round record by record; the false sends ReverseCharacterContours
    // on to its way over points.
    if (r.Op == 13 || r.Op == 17 || r.Op == 18) return false;
    const uint8_t following = i + 1 < records.size() ? records[i + 1].Op : 0;
    const uint8_t op = ReversedOp(r.Op, following);
    if (op != 0) reversed.push_back({op, r.X, r.Y, r.Z});
  }
  return ReplaceRecordList(target, reversed);
}

void ReverseCharacterContours(const std::string& file) {
  std::string backup;
  ChangeExtension(file, ".BAK", backup);
  // The direct way keeps the coordinates as they are and needs no arc fit. Its result is built in
  // the .BAK file, which then takes the place of the original.
  if (ReverseRecordOrder(file, backup)) {
    RenameWorkFile(backup, file);
    return;
  }
  ExpandCurveRecords(file, backup, kExpandColour, 0);
  ReverseContours(backup, -1);
  const float tolerance = std::max(ArcFitToleranceSetting(), kMinimumTolerance);
  NormaliseAndFitArcs(backup, file, 0, float(2.0 * M_PI), tolerance, 5000.0f);
  DeleteFileIfExists(backup);
}

bool ContoursAgainstRule(const std::vector<TElementRec>& records) {
  std::vector<Contour> contours;
  const size_t n = std::min(records.size(), kExaminedRecords);
  for (size_t i = 0; i < n; ++i) {
    const TElementRec& r = records[i];
    // A NaN or infinite coordinate would spoil the height range and the line derived from it.
    if (!std::isfinite(r.X) || !std::isfinite(r.Y)) continue;
    if (r.Op == kOpMove) {
      contours.emplace_back();
      contours.back().points.push_back({r.X, r.Y});
    } else if ((r.Op == kOpDraw || r.Op == kOpDraw3D) && !contours.empty()) {
      contours.back().points.push_back({r.X, r.Y});
    }
  }
  size_t flags = 0;
  for (const Contour& c : contours) {
    // A closed triangle already has four points, its first repeated at the end, so fewer cannot
    // enclose an area.
    if (c.points.size() <= 3) continue;
    if (++flags > kMaxFlags) break;
    const PointXY first = c.points.front(), last = c.points.back();
    if (!(std::fabs(first.X - last.X) < kClosedTolerance &&
          std::fabs(first.Y - last.Y) < kClosedTolerance))
      continue;
    float minY = first.Y, maxY = first.Y;
    for (const PointXY& p : c.points) {
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
    double y = (double(minY) + maxY) / 2.0;
    // A line through a point counts its crossings twice or not at all.
    for (int guard = 0; guard < 1000 && PointOnLine(contours, y); ++guard) y += kRaise;
    double left = INFINITY;
    bool down = false;
    Crossings(c, y, [&](double x, bool downward) {
      if (x < left) {
        left = x;
        down = downward;
      }
    });
    // A contour without height, or one that the raised line no longer meets, gives no verdict.
    if (!std::isfinite(left)) continue;
    // The margin keeps the contour's own leftmost crossing, and edges that practically coincide
    // with it, out of the count.
    const double x0 = left - kLeftOfCrossing;
    int32_t count = 0;
    for (const Contour& other : contours)
      Crossings(other, y, [&](double x, bool) {
        if (x < x0) ++count;
      });
    // An even count means no other contour encloses this spot. A counter-clockwise square from 0
    // to 10 is first met at y = 5 by its falling left side at x = 0; the count is 0, down and
    // outside are both true, and the square passes.
    const bool outside = count % 2 == 0;
    // An outer contour runs down at its leftmost crossing, a hole up.
    if (down != outside) return true;
  }
  return false;
}

bool CheckCharacterDirection() {
  const int16_t keptResolution = ArcResolution;
  const uint8_t keptQuality = CurveQuality;
  // Fixed values make the verdict independent of the current settings. These return before
  // ReverseCharacterContours runs, whose own expansion is meant to use them.
  ArcResolution = 5;
  CurveQuality = 8;
  ExpandCurveRecords(EditorFile(kCharacterFile), EditorFile(kCharacterScratch), kExpandColour, 0);
  ArcResolution = keptResolution;
  CurveQuality = keptQuality;
  const bool against = ContoursAgainstRule(LoadRecordList(EditorFile(kCharacterScratch)));
  if (against) ReverseCharacterContours(EditorFile(kCharacterFile));
  ShowEditorView();
  return against;
}

void ReverseCharacterCommand() {
  if (!RequireEditorFont()) return;
  ReverseCharacterContours(EditorFile(kCharacterFile));
  ShowEditorView();
}

void CheckAllDirections() {
  if (!RequireEditorFont()) return;
  LoadFontFile(FontEditState.FontPath);
  OpenProgressBar(224);
  for (int32_t c = 32; c <= 255; ++c) {
    if (CharDefined(c)) {
      ClearDrawingArea();
      DrawCharacterCell();
      FontEditState.CharCode = uint16_t(c);
      ReadGlyphToElementFile(EditorFile(kCharacterFile), c);
      CheckCharacterDirection();
      // Stored whether or not it was reversed, as the character file holds the valid glyph in both
      // cases.
      ReplaceGlyph(EditorFile(kCharacterFile), c);
    }
    // Undefined codes count as well, so the bar runs from 1 to the 224 it was opened with.
    AdvanceProgressBar(c - 31);
  }
  ClearProgressBar();
  ShowEditorView();
}

// --- Arc clean-up ----------------------------------------------------------------------------

bool AppendArcNormalised(const std::string& source, const std::string& target) {
  if (!FileExists(source) || !FileExists(target)) return false;
  const std::vector<TElementRec> records = LoadRecordList(source);
  std::vector<TElementRec> out;
  PointXY pen{0.0f, 0.0f}, start{0.0f, 0.0f};
  bool arcPending = false;
  TElementRec arc{};
  for (size_t i = 0; i < records.size(); ++i) {
    const TElementRec& r = records[i];
    if (r.Op == 13) {
      // Held back until the next record shows whether the line to the arc's end follows.
      arc = r;
      arcPending = true;
      continue;
    }
    if (r.Op == kOpDraw && arcPending) {
      arcPending = false;
      const double radius = std::nearbyint(double(arc.X) * 100.0) / 100.0;
      const double a = std::trunc((arc.Y / kDegree + 0.001) * 100.0) / 100.0;
      const double sweepDeg = std::fabs(arc.Z / kDegree);
      // The sign is taken off before cutting and put back after it. The added 0.001 saves values a
      // hair below a step: 89.9995 degrees becomes 90.00 and not 89.99.
      double s = std::trunc((sweepDeg + 0.001) * 100.0) / 100.0;
      if (arc.Z < 0) s = -s;
      const TElementRec written{13, float(radius), float(a * kDegree), float(s * kDegree)};
      out.push_back(written);
      float ex = 0.0f, ey = 0.0f;
      // The end is computed from the rounded values, because those are what gets drawn from the
      // target. The line survives only if it ends more than 0.01 away from there.
      ArcEndPoint(pen.X, pen.Y, written.X, written.Y, written.Z, ex, ey);
      if (std::hypot(double(r.X) - ex, double(r.Y) - ey) > 0.01) out.push_back(r);
      pen = {r.X, r.Y};
      const bool contourEnds = i + 1 == records.size() || records[i + 1].Op == kOpMove;
      const double toStart = std::hypot(double(ex) - start.X, double(ey) - start.Y);
      // A gap of exactly 0 needs no line, and one of 0.02 or more counts as an open contour;
      // anything between is bridged by a short line to the start.
      if (contourEnds && toStart < 0.02 && toStart > 0.0)
        out.push_back({kOpDraw, start.X, start.Y, r.Z});
      continue;
    }
    arcPending = false;  // an arc without its line is not written
    out.push_back(r);
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) pen = {r.X, r.Y};
    if (r.Op == kOpMove) start = {r.X, r.Y};
  }
  return AppendRecordList(target, out);
}

}  // namespace zarn
