// Running a prepared machine job: the record loop over the job file with
// its depth passes, the tool starts, the repeated runs and the array of
// copies, the run status window and the run preview. The moves, speeds,
// parking and copy marks are in job_moves.h, the tool change in
// job_tool_change.h; all three work on the one run state below.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "construct/projection.h"
#include "machine/machine_job.h"
#include "machine/machine_record.h"
#include "machine/run_status.h"

namespace zarn {

// Pen states of a pass.
constexpr uint8_t kPenUp = 0;        // at clearance Z
constexpr uint8_t kPenDown2D = 1;    // at working Z on a 2D path
constexpr uint8_t kPenDown3D = 2;    // on a 3D path
constexpr uint8_t kPenToolStart = 3; // a tool was just started; lifted to machine Z 0

// Machine error kinds the run sets itself.
constexpr uint16_t kRunErrorRead = 1;
constexpr uint16_t kRunErrorJob = 2;
constexpr uint16_t kRunErrorStop = 5;
constexpr uint16_t kRunErrorToolLength = 8;
constexpr uint16_t kRunErrorBelowZero = 10;
constexpr uint16_t kRunErrorMode = 20;

// The state of one RunMachineJob call, shared by the run, the moves and the
// tool change.
struct TJobRunState {
  TMachineJobRec* Job = nullptr;
  TMachineRec* Machine = nullptr;
  uint8_t Drive = 0;  // 1 sends to the machine, 0 previews only
  int32_t RecordIndex = 0;
  int16_t ToolIndex = 1;  // 1-based
  int16_t PassIndex = 1;
  int16_t StartPass = 1;
  int32_t ContourCount = 0;
  // Job Z levels, positive downwards.
  float ClearanceZ = 0, SurfaceZ = 0, WorkingZ = 0;
  // Feeds in mm/s.
  float RapidSpeed = 0, FeedXY = 0, PlungeFeed = 0;
  float SpindleSpeed = 0, PlungeDepth = 0, ClearanceHeight = 0;
  uint8_t SpeedMode = 0;  // 0 unknown, 1 rapid, 2 XY feed, 3 plunge feed
  int16_t SpindleStation = 0, TargetStation = 0;
  float ToolLengthOffset = 0;
  float ZeroX = 0;
  float AxisMin[3] = {0, 0, 0}, AxisMax[3] = {0, 0, 0};
  float CentreX = 0, CentreY = 0;
  float ColumnOffset = 0, RowOffset = 0;  // copy offsets of the current pass
  float LastX = 0, LastY = 0, LastZ = 0;  // job coordinates
  float LastMachine[3] = {0, 0, 0};       // machine coordinates
  uint8_t ToolLifeDue = 0, SpindleRunning = 0, StatusForced = 0;
  std::string ToolName;
  TRunStatusRec Status;
  int16_t PassesStarted = 0;  // passes of this run that got past the work-area check
  // The run preview.
  TProjectionState Preview;
  uint8_t PreviewOpen = 0;
  TBox3DRec PreviewBox{};
  // The current pass.
  std::ifstream File;
  int32_t FileRecords = 0;
  uint8_t Pen = kPenUp;
  float PassDepth = 0;
  float PassRatio = 1;
  uint8_t Clamp = 0;
  int32_t ToolStartRecord = 0;
};

// The run state of the run in progress (also read by tests).
extern TJobRunState JobRun;

// Runs the job; failures stay in the machine error word until the report at
// its end. The caller has checked the job.
void RunMachineJob(TMachineJobRec& job, uint8_t drive, TMachineRec& machine);
// One pass over the job file from the record index; the offsets are the
// copy offsets in Y and X (mm).
void RunJobPass(uint8_t parkAtEnd, uint8_t firstEntry, float rowOffset, float columnOffset);
// True when another pass of the current tool follows (the file is then
// positioned at the tool's first record).
bool NextDepthPass();
void StartJobTool(uint8_t& firstEntry);
// X, Y or Z of a point for 'X', 'Y', 'Z', negated for 'x', 'y', 'z', else 0.
float AxisValue(const TElementRec& point, char letter);
// Where the cut of a 3D record reaches the pass depth, between the last
// position and the record's point.
TElementRec DepthEntryPoint(const TElementRec& point, float z);
void OpenJobPreview();

// The run preview over the rotated projection view: the kind byte 'J' fits
// the view to the box, the work-file flag writes the projected moves, the
// draw-moves flag 'J' draws rapid moves.
void OpenRunPreview(const TBox3DRec& box, TProjectionState& state, char kind, float turn,
                    float tilt, char drawMoves, uint8_t workFile);
void RunPreviewStart(TProjectionState& state, const TElementRec& point);
void RunPreviewMove(TProjectionState& state, const TElementRec& point);
void RunPreviewLine(TProjectionState& state, const TElementRec& point);
void CloseRunPreview(TProjectionState& state);

// After a failure inside a pass: unless the link itself failed, the spindle
// and machining are switched off and the tool lifted to machine Z 0 (with
// the error word kept aside, as nothing is sent while it is set), then put
// back for the report. With `park` the machine also parks.
void UnwindAfterError(bool park);

}  // namespace zarn
