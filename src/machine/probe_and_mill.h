// Probe-and-mill: a job projected onto the probed surface of a work piece
// and milled on a LANG MCG machine; the last projection is kept in
// "MaschPro.TMP" so that it can be milled again after a restart, and can be
// saved as a drawing.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

inline constexpr const char* kProjectionFileName = "MaschPro.TMP";
constexpr size_t kProjectionInfoLength = 104;
// The projected records begin at this record index of the projection file.
constexpr int32_t kProjectionFirstRecord = 8;
constexpr uint8_t kProjectionDrawingVersion = 8;

// The state of the menu while it is open.
struct TProbeMillState {
  float PlungeOffset = 0;
  float LowestHeight = 0;
  float ClampZ = 0;
  uint8_t Probed = 0;
  std::string WordProcessor;  // the document opener; empty when there is none
};

void RunProbeAndMillMenu(TMachineRec& machine, TMachineJobRec& job);

bool SetProbeAsTool(TMachineRec& machine);
// Kind 1 mills the projected job, 3 previews it; true when the probing
// and projection succeeded.
bool ProbeAndMill(TProbeMillState& s, TMachineRec& machine, TMachineJobRec& job, int16_t kind);
void RepeatProjectedMilling(TProbeMillState& s, TMachineRec& machine, TMachineJobRec& job);
void EditProjectionClamp(TProbeMillState& s, TMachineRec& machine, TMachineJobRec& job);
void RestoreProjection(TProbeMillState& s, TMachineJobRec& job);
void SaveProjection(const TProbeMillState& s, const TMachineJobRec& job);
void UpdateProjectionInfo(const TProbeMillState& s);
bool ConfirmProjectionData();
void SaveProjectionAsDrawing(const std::string& description);
// The drawing file of the projection under that name; false when it could
// not be written whole (an older file stays).
bool WriteProjectionDrawing(const std::string& name, const std::string& description);
// The 104-character information text of a projection made now.
std::string MakeProjectionInfo(float plungeOffset);
// The first 104 bytes of the projection file; false when there is none.
bool ReadProjectionInfo(std::string& info);
// The information text as one status-line text.
std::string FormatProjectionInfo(const std::string& info);

}  // namespace zarn
