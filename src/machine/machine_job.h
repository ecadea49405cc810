// The prepared machine job: the tool blocks of a toolpath file analysed for
// a run on the machine. The machine window owns it while it is open; the
// job run reads it, the start-from dialog edits its start fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// One tool run of a job.
struct TJobToolRunRec {
  int32_t FirstRecord = 0;  // index of the tool's op-150 header record
  int32_t PlungeCount = 0;  // contours that begin with a plunge
  float MaxDepth = 0.0f;
};

constexpr int kJobToolCapacity = 200;

struct TMachineJobRec {
  std::vector<TToolRec> Tools = std::vector<TToolRec>(kJobToolCapacity);
  std::vector<TJobToolRunRec> ToolRuns = std::vector<TJobToolRunRec>(kJobToolCapacity);
  int16_t ToolCount = 0;
  int16_t SpecialStationCount = 0;  // tools whose station code is 9000 or more
  TBox3DRec Extents{};
  int16_t JobState = 0;             // 0 ready, -2 no extent, -3 no tool
  std::string JobFile;
  std::string JobFileCopy;
  int16_t CopyCounter = 0;
  int32_t StartRecord = 12;
  int32_t EndRecord = 2147483647;
  int16_t StartTool = 1;
  int16_t StartPass = 1;
  int32_t StartContourCount = 1;
  int16_t StartColumn = 1;
  int16_t StartRow = 1;
  uint32_t ResetStartRecord = 12;
  int16_t ResetStartTool = 1;
  int16_t ResetStartPass = 1;
  uint32_t ResetStartContourCount = 1;
  int16_t ResetStartColumn = 1;
  int16_t ResetStartRow = 1;
};

}  // namespace zarn
