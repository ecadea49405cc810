// The dialect chooser: a modal window listing the names of the 120 DIN/ISO
// controller dialects, 18 rows at a time with a scroll bar, in number order
// or sorted by name. A click on a row picks its name, "OK" looks the number
// of the picked name up in the name table, "Esc" (or the close box, a right
// click, the Escape key) gives nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// The picked name (the stored name, trailing blanks included) and its
// dialect number; empty and -1 when nothing was chosen.
extern std::string ChosenDialectName;
extern int32_t ChosenDialectIndex;

inline constexpr int kChooserRows = 18;
inline constexpr int kChooserDialects = 120;
inline constexpr int kChooserLastPosition = kChooserDialects - kChooserRows;  // 102

// The chooser without its screen: the list, its order and scroll position,
// and what the buttons, rows and scroll bar do to the choice globals.
class TDialectChooserState {
 public:
  // Resets the choice and fills the list in number order.
  TDialectChooserState();

  // "#" and "abc...": clear the choice and refill in that order.
  void NumberOrder();
  void NameOrder();
  // A click on row 0 to 17 picks the name shown there.
  void ClickRow(int row);
  // The scroll bar: shows the rows from position p (0 to 102); the label
  // under the list is emptied, the pick stays.
  void Scroll(int position);
  // "OK": looks up the picked name; "Esc": clears the choice.
  void Ok();
  void Esc();

  bool Sorted() const { return sorted_; }
  int Position() const { return position_; }
  const std::vector<std::string>& List() const { return list_; }
  std::string RowText(int row) const;
  // The label under the list: a blank and the picked name, or empty.
  const std::string& PickedLabel() const { return label_; }

 private:
  void Fill(bool sorted);
  void ClearChoice();
  std::vector<std::string> list_;
  bool sorted_ = false;
  int position_ = 0;
  std::string label_;
};

// Runs the chooser window; afterwards ChosenDialectName and
// ChosenDialectIndex hold the choice.
void RunDialectChooser();

}  // namespace zarn
