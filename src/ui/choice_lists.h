// The choice list: a field on the 8 x 16 character grid of the dialogs that
// holds one of up to 11 short texts. Closed, it shows the current entry in
// one text cell and waits for the user to act on it; open, it drops a white
// list below the field from which an entry is picked with the mouse or the
// Up and Down keys. The caller reacts to the exit code it leaves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zarn {

inline constexpr int kChoiceEntryCount = 11;
inline constexpr size_t kChoiceEntryLength = 20;

// Exit codes of a run.
enum ChoiceExit : uint8_t {
  kChoiceInterrupted = 0,  // open: the view was changed under the list
  kChoicePicked = 1,       // open: an entry was clicked; Selected is that entry
  kChoiceBeside = 2,       // open: left button beside the entries, or the middle button
  kChoiceRight = 3,        // the right button
  kChoiceUp = 4,           // Up (on the first entry of an open list)
  kChoiceNext = 5,         // Tab, Down (on the last entry of an open list); closed: also a click
  kChoicePageDown = 6,
  kChoicePageUp = 7,
  kChoiceF1 = 8,           // F1 to F8 give 8 to 15
  kChoiceF10 = 17,
};

// Entries count from 1; entry 0 is not used. The first empty entry ends the
// list.
struct TChoiceListRec {
  int16_t Column = 0;   // character cell of the field: pixel X = 8 Column, Y = 16 Row
  int16_t Row = 0;
  int16_t Width = 1;    // characters of the field and of the list
  int16_t Selected = 1; // the current entry
  uint8_t ExitCode = 0;
  std::array<std::string, kChoiceEntryCount + 1> Entries;
};

// A new record: Column 0, Row 0, Width 1, Selected 1, ExitCode 0, no entries.
void NewChoiceList(std::unique_ptr<TChoiceListRec>& list);

// Closed (open false): shows the current entry highlighted and waits for a
// key or a click; the caller draws the field plain again. Open: drops the
// list, lets the user pick, and puts the screen back; Selected changes only
// here. An open run on a list without entries returns at once and leaves
// ExitCode alone.
void RunChoiceList(TChoiceListRec& list, bool open);

}  // namespace zarn
