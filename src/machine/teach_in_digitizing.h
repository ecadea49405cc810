// Teach-in digitizing: the machine as a digitizer. The operator jogs to
// points of a work piece and takes each; every point is appended to a
// drawing layer as a dot, relative to the current clamping position.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

void DigitizeToLayer(TMachineRec& machine, TMachineJobRec& job);
// The layer and the mode (1 takes X, Y and Z; 0 only X and Y); false when
// cancelled.
bool AskDigitizeLayer(int16_t& layer, int16_t& mode);
// The two records of one taken point (machine coordinates), appended to the
// open layer file.
void WriteDigitizedPoint(float x, float y, float z);

}  // namespace zarn
