// The selection a session left behind. While elements are selected they
// stand only in the selection file, and while a module runs the user's
// selection waits in the intermediate "VekArZw.TMP": after a crash, a kill,
// a power loss or a close on a full disk the next start finds them there and
// gives them back instead of emptying them unread.
//
// The intermediate also serves commands as a scratch file, so a mark in the
// working folder says when it holds the user's selection: written before a
// module's entry parks the selection and removed once its exit has taken it
// back. Its phase says which file is whole should the program end in
// between.
#pragma once

#include <string>

#include "foundation/record_names.h"  // the mark beside the intermediate, kParkMarkFileName

namespace zarn {

// What the start found, for the caller's tests and the session log.
enum class LeftSelection {
  None,        // nothing was left: the selection is empty and off
  GivenBack,   // the records are back in the current layer
  KeptSelected // the layer could not take them: they are the selection
};

// A module's entry: the selection parked in the intermediate
// (SelectionToIntermediate) under the mark. False when it could not be
// parked whole: the selection stays as it was and the module must not run.
[[nodiscard]] bool ParkSelectionForModule();
// A module's exit: the parked selection made the selection again
// (IntermediateToSelection); the mark goes once the intermediate was taken.
// False when it could not be taken whole: it stays parked under the mark
// (text 8 shown).
[[nodiscard]] bool TakeBackParkedSelection();
// The mark says the intermediate holds the user's selection, whichever
// module parked it.
bool SelectionParked();

// At start-up, before anything uses the selection: a selection left in the
// selection file, or in the intermediate under the mark (the module's own
// picks in the selection file are then dropped), goes back to the current
// layer through the checked give-back and the user is told; when the layer
// cannot take it (text 8) it stays the selection, drawn selected, and the
// user is told that too. With nothing left the selection is empty and off.
LeftSelection RecoverLeftSelection();

}  // namespace zarn
