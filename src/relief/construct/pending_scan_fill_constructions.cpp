// Least forms (see pending_scan_fill_constructions.h).
#include "relief/construct/pending_scan_fill_constructions.h"

#include "shell/pending_commands.h"

namespace zarn {

// Both flags go unread, so the three-point and four-point codes end in the same note.
void ReliefPlaneCommand(uint8_t, uint8_t) { ShowNotAvailableNote(); }
// Here and below, new and existing objects are answered alike.
void ProfileLineCommand(uint8_t) { ShowNotAvailableNote(); }
void EdgePlateauCommand(uint8_t) { ShowNotAvailableNote(); }
void ContourBeadCommand(uint8_t) { ShowNotAvailableNote(); }
void AxisProfileCommand(uint8_t) { ShowNotAvailableNote(); }
void LineBlendCommand(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
