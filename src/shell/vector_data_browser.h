// The vector-data browser: the records of an element file one per row in a
// panel at the right edge of the screen, walked through while the drawing
// stays visible. Each step draws the segment to the current record
// highlighted, the pointer follows the record's point, the change of
// direction at the record is shown, and a draw or move record can be edited
// in place (one undo snapshot for the first edit of a run).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr int16_t kBrowserFirstRow = 8;

// The text of one row: the two-letter label (or the op as two digits), X
// and Y, and the Z field as the op wants it.
std::string RecordRowText(const TElementRec& r);

// The direction line at a record between two others (ops 10 and 12 only;
// empty otherwise): "dfx=..., dfy=..., dfz=..." with 5 decimals.
std::string DirectionLineText(const TElementRec& previous, const TElementRec& current,
                              const TElementRec& next);

// The edit text of a record: "PE = ", "PA = " or "P3 = " and the numbers,
// 4 decimals in 10 places; empty for other ops.
std::string RecordEditText(const TElementRec& r);
// Reads an edited text into the record: "PA" and "PE" need two numbers (op
// 11 or 10, Z 0), "P3" four (the 3 of the label first; op 12 with X, Y, Z).
// False, the record unchanged, when the text does not give them.
bool ParseRecordEdit(const std::string& text, TElementRec& r);

// Opens the browser on the file, or on the selection, or on the current
// layer (which must hold at least 2 records; otherwise error 42).
void VectorDataBrowser(const std::string& fileName);

// The browser's state, without its screen, for the steps the keys make.
struct TBrowserWalk {
  int32_t Count = 0;      // records in the file
  int32_t Current = -1;   // before the first step
  int32_t ListStart = 0;  // the record on the list's first row (row 8)
  int16_t LastRow = 8;
  // The list row of the current record.
  int32_t Row() const { return kBrowserFirstRow + Current - ListStart; }
  // One step forward or back; false at the end or the start. `newPage` is
  // set when the list must be shown again (from ListStart).
  bool Forward(bool& newPage);
  bool Back(bool& newPage);
  // The list shown from record n: a start beyond the end shows from the
  // last record, a negative one from record 0.
  void ShowFrom(int32_t n);
};

}  // namespace zarn
