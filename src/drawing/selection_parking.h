// The selection moved aside while a command works with a selection of its
// own, held there (foundation/held_aside.h) so that a close request in
// between gives it back.
#pragma once

#include <string>
#include <vector>

namespace zarn {

// The selection moved to `aside` (checked rename) and held there: a close
// gives it back, with the records the working selection then holds added to
// it (`keepWorking`: they are the user's) or dropped. Kept ones that cannot
// join it go to the current layer; when they cannot go there either, the
// parked selection goes to the layer instead, or both stay where they are.
// False when the selection stayed in its place (nothing held).
bool ParkSelection(const std::string& aside, bool keepWorking);
// The parked selection back in its place over the working one (checked
// rename); the hold ends.
void ReturnParkedSelection(const std::string& aside);
// Parked selections taken back as one selection of the user's, in the order
// given (the order they were parked in), while the selection is empty: their
// bytes joined are written whole as the copy the selection's mark keeps and
// the mark names it, then the holds go, then the copy takes the selection's
// place. An end at any instant finds the holds (each parked file put back
// as it stands) or the mark with its whole copy (put back by the start or
// the close), never both; the parked files are only read. True when the
// selection holds them, marked. False (text 8 shown) when the copy or its
// mark could not be written: nothing moved, the holds stand (IsHeldAside);
// or when the copy could not be renamed in: it waits, named by the mark,
// for the close or the next start.
[[nodiscard]] bool TakeBackParkedSelections(const std::vector<std::string>& asides);
// The put-back of a parked selection at a close or the next start, as its
// hold runs it (`value`: the hold's, bit 1 the working selection is kept,
// bit 2 the parked one was the user's): the working records the user's
// files no longer hold joined behind it (the joined file renamed over the
// parked one, its hold re-recorded), then the parked file renamed over the
// selection once its mark, in `layer` (-1: the mark's own), is written.
// False, with the parked file left where it is, when it could not be done.
[[nodiscard]] bool PutParkedSelectionBack(const std::string& aside, int32_t value, int16_t layer,
                                          bool atStart);

}  // namespace zarn
