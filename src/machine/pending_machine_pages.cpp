/*
 * Four empty bodies: calls return at once, leaving machine record and job untouched.
 */
#include "machine/pending_machine_pages.h"

namespace zarn {

void EditClampPositions(TMachineRec&, TMachineJobRec&) {}
void RunToolLengthSetup(TMachineRec&) {}
void EditToolChangePositions(TMachineRec&, TMachineJobRec&) {}
void EditToolLengths(TMachineRec&) {}

}  // namespace zarn
