// The re-edit of an engraved 3D line ("LINGRA"): profile, ends, base and
// combine mode, and the line's points moved, their depths changed by the
// wheel or by number, or all points edited in a table. The edited outline
// replaces the object's outline in the relief layer file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

struct TMenuRec;

// The interactive steps, replaceable by tests: the menu run, a point
// clicked (op 0 cancelled), the drag of a picked point to its new place
// (op 0: the move was ended without a place), the depth by the wheel and by
// number (false: unchanged), and the table editor.
struct TEngravedEditRoutines {
  std::function<void(TMenuRec& menu)> RunMenu;
  std::function<TProfilePointRec(const std::string& prompt)> PickPoint;
  std::function<TProfilePointRec(const TElementRec& point, const TElementRec& previous,
                                 const TElementRec& next)>
      DragPoint;
  std::function<bool(TElementRec& point, float step)> WheelDepth;
  std::function<bool(TElementRec& point, float step)> NumberDepth;
  std::function<bool(std::vector<TElementRec>& points, const std::string& title)> Table;
};
TEngravedEditRoutines& EngravedEditRoutines();
void ResetEngravedEditRoutines();

// The re-edit routine (the object's outline in the selection).
void EngravedLineEditCommand();
// The draw record of the selection nearest to the point in X and Y (the
// first of equal distances, at most 10000 mm away; pen-up links are no
// points): it replaces the point, and index is its record number, 0 when
// none was found.
void NearestLinePoint(TElementRec& point, int32_t& index);
// Writes record index of the selection.
void WriteLinePoint(const TElementRec& record, int32_t index);
// With changed set, the selection replaces the object's whole outline in
// the relief layer file, however long either is.
void WriteBackOutline(bool changed);
// A point moved from where it was clicked to (x, y): written unless it lies
// on the clicked place; the first point takes the outline's move-to along.
// True when something was written.
bool MoveLinePoint(TElementRec point, int32_t index, float clickX, float clickY, float x,
                   float y);

// The table editor's cursor: entry and field (0 X, 1 Y, 2 Z) after an exit
// code (2 or 121 next field, 122 previous field, 5/4 a row down/up, 6/7 a
// page down/up by visible + 1 rows).
void PointTableStep(int32_t code, int32_t count, int32_t visibleRows, int32_t& entry,
                    int32_t& field);
// Edits the points' X, Y and Z in a window; true when ended with OK.
bool PointTableEditor(int16_t column, int16_t width, int16_t row, int32_t count,
                      std::vector<TElementRec>& points, const std::string& title,
                      int16_t visibleRows);

}  // namespace zarn
