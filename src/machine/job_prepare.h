// Preparing a machining file as a machine job, and the run commands of the
// machine window with their checks before a run.
#pragma once

#include <cstdint>

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

void AnalyseJobFile(TMachineJobRec& job, uint8_t includeHeaderBoxes, float clearanceOverride);
void FreeJobTables(TMachineJobRec& job);
void ResetJobStart(TMachineJobRec& job);
// 1 + the index of the first op-157 record among the first 5000, else 12.
int32_t FirstToolRecord(const TMachineJobRec& job);
// Writes the default tool's header in front of the job file; the file is
// replaced only when the new one was written whole. False (the file as it
// was, an error shown) otherwise.
bool AddDefaultToolHeader(TMachineJobRec& job);
float ClearanceOverride(const TMachineRec& machine);
// 1 run, 2 start-from run, 3 preview, 4 start-from preview, 5 manual tool change.
void MachineJobCommand(TMachineRec& machine, TMachineJobRec& job, int16_t kind);
bool CheckJobBeforeRun(TMachineRec& machine, TMachineJobRec& job);
int16_t CountToolChanges(const TMachineJobRec& job);
bool CheckToolLength(const TMachineRec& machine, const TToolRec& tool);
bool CheckGangTools(const TMachineRec& machine, const TMachineJobRec& job, int16_t changes);
bool CheckGangToolsStrict(const TMachineRec& machine, const TMachineJobRec& job);
bool ConfirmToolChanges(const TMachineRec& machine, int16_t changes);

}  // namespace zarn
