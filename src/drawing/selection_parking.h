// The selection moved aside while a command works with a selection of its
// own, held there (foundation/held_aside.h) so that a close request in
// between gives it back.
#pragma once

#include <string>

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
// The put-back of a parked selection at a close or the next start, as its
// hold runs it: `users` when it was the user's selection; records that fit
// nowhere else go to `layer` (the current layer, or at the start the layer
// current at the parking).
void PutParkedSelectionBack(const std::string& aside, bool keepWorking, bool users,
                            const std::string& layer);

}  // namespace zarn
