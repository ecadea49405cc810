// The small shared pieces the machine window, the job run and the jog
// window draw and report with: the jog step table and its value bar, the
// run status window with the time still needed, the job summary, the
// picture of a job that leaves the machine's travel, and the report of the
// machine error word.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_job.h"
#include "machine/machine_record.h"
#include "ui/own_windows.h"

namespace zarn {

// 0.01 mm for index 0 up to 500 mm for 14; 1000 mm from 15 on.
float JogStepSize(uint8_t index);

// A bar filled in proportion value / maximum with the value written in its
// centre (2 decimals).
void DrawValueBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float value, float maximum);

// What the run status window shows; the job run fills the first part.
struct TRunStatusRec {
  int16_t CopyNumber = 0;
  int16_t CopyCount = 0;
  float Done = 0;        // millimetres since the tool start
  float PathLength = 0;  // of the tool, the total
  float ToolLifePath = 0;
  int16_t ContourCount = 0;
  int16_t PlungeCount = 0;
  float MaxDepth = 0;
  float SpeedXY = 0;  // m/min
  float SpeedZ = 0;
  int32_t Spindle = 0;
  uint8_t StopAnswer = 0;  // 1 when the operator asked to stop

  // The window's own state: the values last shown, the ticks, the update
  // counter, the window and where the values stand.
  int16_t ShownCopyNumber = 0;
  int16_t ShownContourCount = 0;
  float ShownDone = 0;
  float ShownPathLength = 0;
  float ShownSpeedXY = 0;
  float ShownSpeedZ = 0;
  int32_t ShownSpindle = 0;
  int16_t ShownPercent = 0;
  // The three time lines last shown, in seconds: elapsed, still needed, in all.
  float ShownElapsed = 0, ShownRemaining = 0, ShownTotal = 0;
  uint32_t LastUpdateTick = 0;
  uint32_t StartTick = 0;
  uint32_t UpdateCount = 0;
  TWindowRec Window{};
  int16_t ValueRight = 0;  // right edge of the value column
  int16_t RowCopy = 0, RowContours = 0, RowPercent = 0, RowDone = 0, RowPath = 0;
  int16_t RowElapsed = 0, RowRemaining = 0, RowTotal = 0, RowSpeedXY = 0, RowSpeedZ = 0,
          RowSpindle = 0;
};

// The whole time of a run from the share done so far: false (no estimate)
// while done / total is 0.001 or less; below 0.55 the share is corrected
// upwards, as the first part of a job runs faster than the rest.
bool RunTimeEstimate(float done, float total, uint32_t elapsedMs, int32_t& totalMs);

void OpenRunStatusWindow(TRunStatusRec& status);
// Polls the stop request and redraws what changed: at most once per
// 2-second tick change unless forced.
void UpdateRunStatusWindow(TRunStatusRec& status, bool forced);
void CloseRunStatusWindow(TRunStatusRec& status);

// The job summary box shown when the machine window opens.
void ShowJobSummary(const TMachineRec& rec, const TMachineJobRec& job);
// The job against the machine's travel at the current clamping position:
// what stays red lies outside the machine.
void ShowWorkAreaPicture(const TMachineJobRec& job, const TMachineRec& rec);

// Shows the machine error word as one message by its kind and clears it.
void ReportMachineError();

}  // namespace zarn
