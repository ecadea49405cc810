// Restarting a job in the middle: the start fields of the prepared job
// (start record, tool, pass, contour count, column and row) are chosen
// either by moving a start marker along the drawn job or by picking one
// tool of the job. The run then reads the job file from the start record.
//
// The routines below the dialogs work on the job file alone (no screen),
// so that the dialog's buttons share them with its keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "machine/machine_job.h"
#include "machine/machine_record.h"

namespace zarn {

// The start-from choice of the run commands: machine type 10 goes straight
// to the start-from dialog, the others choose between it and the start at a
// tool. True when a start was chosen.
bool StartFromDialog(TMachineRec& machine, TMachineJobRec& job);
// One tool of the job from the tool list; its values may be edited there.
bool StartAtTool(TMachineJobRec& job);
// The start-from dialog.
bool StartFromMarker(TMachineJobRec& job);

// --- The start fields, worked out from the job file ------------------------------------

// Records [first, first + count) of a job file, fewer at its end; empty when
// it cannot be read.
std::vector<TElementRec> ReadJobRecords(const std::string& path, int32_t first, int32_t count);

// The first path record of a tool (1-based): the record after its 8 tool
// records. Tools outside the job count as tool 1.
int32_t ToolPathRecord(const TMachineJobRec& job, int16_t tool);
// Sets the start at a tool: its first path record up to the closing record
// of its block (the next tool's first record - 5), or to the end of the job
// for the last tool.
void SetStartAtTool(TMachineJobRec& job, int16_t tool);
// 1 + the number of the start tool's first four pass depths below its
// maximum depth.
int16_t StartPassCount(const TMachineJobRec& job);

enum class TStartStep : uint8_t {
  kRecordBack,
  kRecordForward,
  kContourBack,
  kContourForward,
  kDistanceBack,
  kDistanceForward,
};
// The start record after one step of the dialog's step buttons (the same
// record when the step finds nothing to move to).
int32_t SteppedStartRecord(const TMachineJobRec& job, TStartStep step, float distance);
// The contours of the start tool up to the start record: every draw after a
// move from the tool's first path record up to the record after the start.
int32_t CountStartContours(const TMachineJobRec& job);

struct TStartPick {
  bool Found = false;
  int32_t Record = 0;
  int32_t Contours = 0;
};
// The start tool's draw nearest to (x, y): the draw itself, or with
// `contour` the move that began its contour, and the moves met up to it.
TStartPick NearestStartDraw(const TMachineJobRec& job, float x, float y, bool contour);
// The first draw of the job at which the path length (plunges included)
// reaches `length`; the job's last draw when it never does.
TStartPick StartAtPathLength(const TMachineJobRec& job, float length);

// What the start-from dialog shows, for tests and diagnostics: whether it
// is open, where its window lies and the start marker's record.
struct TStartFromRecord {
  bool open = false;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t markerRecord = -1;
  uint32_t openedCount = 0;
};
const TStartFromRecord& LastStartFromDialog();

}  // namespace zarn
