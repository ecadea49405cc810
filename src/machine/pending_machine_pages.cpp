#include "machine/pending_machine_pages.h"

namespace zarn {

void DigitizeToLayer(TMachineRec&, TMachineJobRec&) {}
void RunProbeAndMillMenu(TMachineRec&, TMachineJobRec&) {}
void DigitizeSurfaceCommand() {}

}  // namespace zarn
