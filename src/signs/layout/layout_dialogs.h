// The dialogs that define a sign template: the plate, the row layout, the
// table layout, the layout options and the line range of a text-list fill.
// Every change of the row or table dialog runs the layout rules at once and
// shows the preview again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "signs/layout/layout_engine.h"

namespace zarn {

inline constexpr uint16_t kTextRedistribution = 3831;
inline constexpr uint16_t kTextPercentCapped = 3833;

bool EditPlateSize();
bool EditRowLayout();
bool EditTableLayout();
void EditLayoutOptions();
bool AskLineRange(int32_t& first, int32_t& last, int32_t lineCount);
void ChooseAlignmentLetter(char& letter);
// True when the lock state changed.
bool ChooseLockState(uint8_t& locked);
void ChooseLayoutFont(TSignLayoutRec& s);

// The value edits of the row dialog: one field changed to a value. Row k
// counts from 1; the result is true when a problem is to be reported.
enum class RowField { Count, Percent, Weight, Height, Gap };
bool ApplyRowEdit(TSignLayoutRec& s, TLayoutRowRec* rows, RowField field, int32_t k, float value);

// The row list copied aside when the row dialog opens, put back on Cancel.
class RowListBackup {
 public:
  explicit RowListBackup(const TLayoutRowRec* rows) : copy_(rows, rows + kLayoutRowEntries) {}
  void Restore(TLayoutRowRec* rows) const { std::copy(copy_.begin(), copy_.end(), rows); }

 private:
  std::vector<TLayoutRowRec> copy_;
};

// The value edits of the table dialog. Column k counts from 1. The result is
// true when the caller warns (text 3833) or sounds the attention signal.
enum class TableField {
  Columns,
  Rows,
  RowHeight,
  Percent,
  HeaderHeight,
  HeaderGap,
  FooterGap,
  FooterHeight,
  Width,
  Gap
};
bool ApplyTableEdit(TSignLayoutRec& s, TLayoutStateRec& state, TableField field, int32_t k,
                    float value);

}  // namespace zarn
