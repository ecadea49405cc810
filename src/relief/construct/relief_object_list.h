// The object list of the current relief layer: a window beside the drawing
// with one row per relief object in the order of the layer file (the order
// of composition), stepping, re-edit, delete, copy to the free contours,
// the replacement of an object's outline, and the order editor, which moves
// outlines within the layer file.
//
// Objects are counted as the move-tos of the layer file whose Z is -1000 or
// less; the order editor's places count every contour start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/construct/free_contours_copy.h"

namespace zarn {

struct TMenuRec;

// The interactive steps of the list and the editors, replaceable by tests.
struct TObjectListRoutines {
  // A point clicked (true) or the input ended otherwise.
  std::function<bool(const std::string& prompt, TProfilePointRec& point)> InputPoint;
  // A whole number in a field (true unless cancelled).
  std::function<bool(const std::string& caption, int32_t& value, int32_t min, int32_t max)>
      AskNumber;
  std::function<void(TMenuRec& menu)> RunMenu;
};
TObjectListRoutines& ObjectListRoutines();
void ResetObjectListRoutines();

// The pictures and the summary text of an object's row.
struct TObjectSummary {
  std::string KindPicture, ModePicture, SubPicture, Text;
};
TObjectSummary ReliefObjectSummary(float z);

// The record positions of the objects' move-tos in the layer file.
std::vector<int32_t> ReliefObjectPositions();

void DrawObjectOutline(int32_t position, int16_t colour);
// The records from the move-to at the position up to the next move-to,
// copied to the selection or removed from the layer file; false when the
// file could not be written (the old one is kept). A copied outline is held
// for the caller's time (TOutlineCopyHold).
bool CopyObjectOutline(int32_t position, TOutlineCopyHold& held);
bool RemoveObjectOutline(int32_t position);
// The move-to opening the contour nearest to the point; -1 for none.
int32_t NearestContourStart(const std::string& file, const TProfilePointRec& point);

// The list's state between events: the current index, the choice made, and
// the release of the last row click (for the double click).
struct TObjectListState {
  int32_t Index = 0;
  int32_t Max = 0;
  int32_t Choice = -1;
  int32_t Exit = 0;  // 2 a choice, 3 closed
  bool RowReleased = false;
  uint32_t RowReleaseTick = 0;
};
inline constexpr uint32_t kDoubleClickMs = 200;
// A key (InputKey, and whether it came extended).
void ObjectListKey(TObjectListState& s, uint8_t key, bool extended);
// Wheel steps: forward (positive) goes up the list.
void ObjectListWheel(TObjectListState& s, int32_t steps);
// A left press on list row r (-8 .. 8 around the current one) at a tick.
void ObjectListRowPress(TObjectListState& s, int32_t row, uint32_t tick);
void ObjectListRowRelease(TObjectListState& s, uint32_t tick);

struct TObjectListResult {
  int32_t Choice = -1;
  int32_t Index = 0;
  int32_t Position = -1;
};
TObjectListResult ReliefObjectList();
// The list's delete choice on the object at a record position: the
// three-button question, then the object goes with its outline, or its
// outline stays as free contours.
void DeleteListedObject(int32_t position);
// Code 1734.
void ReliefObjectListCommand();
// Code 1733 and the editor on the object at a record position.
void ObjectOrderCommand();
void ObjectOrderEditor(int32_t position);
// Code 1775 and the replacement of the outline at a record position.
void ReplaceOutlineCommand();
void ReplaceObjectOutline(int32_t position);

}  // namespace zarn
