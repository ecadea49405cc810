// The selection: the elements cut out of the current layer into the work
// file "VekAR1.TMP" while the user works on them. The commands that cut,
// return and transform the selection come with the editing commands; this
// unit holds the flag that tells whether a selection exists and drops it.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

inline constexpr const char* kSelectionFileName = "VekAR1.TMP";

// On while the selection file holds elements cut out of the current layer.
extern uint8_t SelectionActive;

// The selection file in the working folder.
std::string SelectionFilePath();

// Empties the selection file and clears SelectionActive; the elements are
// dropped (returning them to a layer is the caller's business).
void DiscardSelection();

}  // namespace zarn
