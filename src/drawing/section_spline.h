// The contour-section spline editor (code 649): a stretch of a contour, or
// a whole contour, becomes the control points of a smooth curve that the
// user edits in a mode of its own (delete, insert and move control points,
// move the end handles, smooth, thin, set the curve density) and writes
// back either as the curve or as the control points.
//
// The control-point list holds entries 0 .. N: entries 1 .. N-1 are the
// loaded vertices, entries 0 and N the end handles that steer the curve's
// end tangents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drawing/picked_contour.h"

namespace zarn {

// The editor's command codes (menu page 24).
enum SplineEditorCode : int16_t {
  kSplineDeletePoint = 651,
  kSplineInsertPoint = 652,
  kSplineMovePoint = 653,
  kSplineSmooth = 654,
  kSplinePointsPerSpan = 655,
  kSplineThin = 656,
  kSplineWritePoints = 657,
  kSplineWriteCurve = 658,
  kSplineCancel = 659,
};
constexpr int16_t kSplineMenuPage = 24;
// Entries a list may hold.
constexpr int32_t kSplineListSize = 5001;

// What the editor's mode needs of the shell, installed at start-up: the
// side menu page (read and shown), the menu flags, one turn of the main
// input loop (which leaves CommandCode) and the view commands.
struct TSplineEditorShell {
  std::function<int16_t()> currentPage;
  std::function<void(int16_t)> showPage;
  std::function<void(uint8_t)> setMenuFlags;
  std::function<void()> inputLoop;
  std::function<void(int16_t)> viewCommand;
};
extern TSplineEditorShell SplineEditorShell;

void EditSectionSpline();
// The editing mode on the file's single contour: true when it rewrote the
// file (657 or 658), false when it was left as it was.
bool RunSplineEditor(const std::string& fileName);

// --- The list, held in memory -------------------------------------------------------------

using TSplineList = std::vector<TProfilePointRec>;

// The control points of the records (ops 10 and 12, and one op 11) with
// room for the handles at 0 and N; false when the contour is unsuitable (a
// second move-to, 4999 points or more, its first two or last two points on
// each other, fewer than three points).
bool LoadSplineList(const TRecordList& records, TSplineList& list);
// Entries 0 and N from the points next to them (or across the seam of a
// closed stretch).
void ComputeEndHandles(TSplineList& list);
// The curve through the points 1 .. N-1, beginning with point 1 (its op
// kept); perSpan points for every span.
TRecordList SplineCurve(const TSplineList& list, uint16_t perSpan);
// Cuts every corner at thirds of its segments; false (list unchanged) when
// the result would not fit.
bool SmoothSplineList(TSplineList& list);
// Removes points that lie within the tolerance of their neighbours' line;
// false (list unchanged) when there are too few points.
bool ThinSplineList(TSplineList& list, float tolerance);
// The index 0 .. N of the entry nearest to the point.
int32_t NearestSplineEntry(const TSplineList& list, PointXY point);
// The index a (2 .. N-1) of the segment (a-1, a) nearest to the point.
int32_t NearestSplineSegment(const TSplineList& list, PointXY point);

}  // namespace zarn
