/*
 * Carries the positions of a running job from job coordinates to machine coordinates, then to the
 * preview and the driver. JobMove does the conversion and keeps the last position in both systems
 * in the shared JobRun block; the mark functions are built on it, while parking goes straight to
 * machine coordinates. The speed functions remember the active mode in SpeedMode and send only on
 * a switch, so they have to be called before the move they are meant for. Once MachineErrorWord is
 * set, JobMove does nothing more, which ends a sequence of moves without a check after each one.
 */
#include "machine/job_moves.h"

#include <algorithm>
#include <cmath>

#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "machine/job_run.h"
#include "machine/job_tool_change.h"
#include "machine/machine_dispatch.h"
#include "machine/serial_link.h"
#include "machining/tool_table.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kToolTableSection = 15;
constexpr float kMarkLeg = 5.0f;

// For these types the tool length comes off the Z that is sent; ParkMachine also drives only
// these.
bool SubtractsToolLength(uint8_t type) {
  switch (type) {
    case 0: case 2: case 4: case 5: case 8: case 9: case 10: return true;
    default: return false;
  }
}

// A narrower set than SubtractsToolLength: types 8, 9 and 10 subtract the length but are not
// checked, nor is a machine without tool measuring.
bool GuardsZRange(const TMachineRec& m) {
  return m.ToolMeasuring != 0 && (m.Type == 0 || m.Type == 2 || m.Type == 4 || m.Type == 5);
}

// The value a machine axis takes among x, y, z by its letter; false for a
// letter outside the six.
bool PickAxis(char letter, float x, float y, float z, float& out) {
  switch (letter) {
    case 'X': out = x; return true;
    case 'Y': out = y; return true;
    case 'Z': out = z; return true;
    case 'x': out = -x; return true;
    case 'y': out = -y; return true;
    case 'z': out = -z; return true;
    default: return false;
  }
}

bool PreviewOn() { return JobRun.PreviewOpen && JobRun.Machine->Preview == 'J'; }

void DrawPreview(uint8_t rapid, float x, float y, float z) {
  // The status window and the pointer draw between two moves: each segment
  // starts again from the preview's own pen, in copy mode.
  MovePending = 1;
  ResetWriteMode();
  const TElementRec p{0, x, y, z};
  if (rapid) RunPreviewMove(JobRun.Preview, p);
  else RunPreviewLine(JobRun.Preview, p);
}

// One mark cut: down at the start, the feed moves at working Z, up at the end.
template <typename F>
void MarkCut(float sx, float sy, bool xyMoves, F moves) {
  TJobRunState& s = JobRun;
  // Expects rapid speed to be active on entry and leaves it active. The final lift uses LastX and
  // LastY, since the moves may end away from the start point.
  JobMove(1, 0, sx, sy, s.ClearanceZ);
  JobMove(1, 0, sx, sy, s.SurfaceZ);
  UsePlungeFeed();
  JobMove(0, 0, sx, sy, s.WorkingZ);
  if (xyMoves) UseFeedXY();
  moves();
  UseRapidSpeed();
  JobMove(1, 0, s.LastX, s.LastY, s.ClearanceZ);
}

}  // namespace

// The order of steps matters: offsets are added in job axes before the letters reassign them, and
// zero point and tool length act on the machine axes afterwards.
void JobMove(uint8_t rapid, uint8_t top, float x, float y, float z) {
  TJobRunState& s = JobRun;
  const TMachineRec& m = *s.Machine;
  if (MachineErrorWord != 0) return;
  if (!rapid) {
    const double dx = double(x) - s.LastX, dy = double(y) - s.LastY, dz = double(z) - s.LastZ;
    // Only cutting moves count towards tool life, measured in job coordinates before any shift. An
    // infinite ToolLifePath means no limit.
    s.Status.Done += float(std::sqrt(dx * dx + dy * dy + dz * dz));
    if (std::isfinite(s.Status.ToolLifePath) && s.Status.Done >= s.Status.ToolLifePath &&
        m.StationStep > 0)
      s.ToolLifeDue = 1;
  }
  s.LastX = x, s.LastY = y, s.LastZ = z;
  const bool workAreaPreview = m.PreviewTravelBox == 'J';
  // A single job is previewed before centring, so it appears where it was drawn; copies are
  // previewed after their offset, or they would all lie on top of each other.
  if (m.StepRepeat != 'J') {
    if (PreviewOn() && !workAreaPreview) DrawPreview(rapid, x, y, z);
    x += s.CentreX;
    y += s.CentreY;
  } else {
    x += s.ColumnOffset;
    y += s.RowOffset;
    if (PreviewOn() && !workAreaPreview) DrawPreview(rapid, x, y, z);
  }
  // With the letters Y, x, Z the point (10, 20, 3) becomes (20, -10, 3). One invalid letter makes
  // all three axes fall back to plain X, Y, Z.
  float a1 = x, a2 = y, a3 = z;
  if (!PickAxis(m.AxisLetters[0], x, y, z, a1) || !PickAxis(m.AxisLetters[1], x, y, z, a2) ||
      !PickAxis(m.AxisLetters[2], x, y, z, a3)) {
    a1 = x, a2 = y, a3 = z;
  }
  float zeroY = 0, zeroZ = 0;
  // Without a clamp position the Y and Z zero stay 0. The X zero does not come from here but from
  // the run state.
  if (const TClampPosRec* c = MachineClamp(m, m.ClampIndex)) zeroY = c->Y, zeroZ = c->Z;
  a1 += s.ZeroX;
  a2 += zeroY;
  a3 += zeroZ;
  if (SubtractsToolLength(m.Type)) a3 -= s.ToolLengthOffset;
  // Top replaces the whole Z calculation with machine height 0, whatever the zero point and the
  // tool length are.
  if (top) a3 = 0;
  s.LastMachine[0] = a1, s.LastMachine[1] = a2, s.LastMachine[2] = a3;
  if (PreviewOn() && workAreaPreview) DrawPreview(rapid, a1, a2, a3);
  if (!s.Drive) return;
  // With a zero at 40, a Z of 3 and a tool length of 45 the axis would have to go to -2: the move
  // is not sent and the error stops the following ones. A run without drive never gets here.
  if (GuardsZRange(m) && a3 < 0) {
    MachineErrorWord = kRunErrorBelowZero;
    return;
  }
  MachineMove(*s.Machine, rapid ? 1 : 0, a1, a2, a3);
}

// Applies no offset, zero point or tool length and, unlike JobMove, neither tests MachineErrorWord
// nor the Z range. The job position in LastX to LastZ is left alone.
void MachineMoveDirect(uint8_t send, float x, float y, float z) {
  TJobRunState& s = JobRun;
  s.LastMachine[0] = x, s.LastMachine[1] = y, s.LastMachine[2] = z;
  if (s.Machine && PreviewOn() && s.Machine->PreviewTravelBox == 'J') DrawPreview(1, x, y, z);
  if (send && s.Machine) MachineMove(*s.Machine, 1, x, y, z);
}

// The status shows the working feeds in metres per minute (20 mm/s gives 1.2), not the rapid
// speed. Without drive SpeedMode is not changed.
void UseRapidSpeed() {
  TJobRunState& s = JobRun;
  if (s.SpeedMode == 1) return;
  s.Status.SpeedXY = s.FeedXY * 0.06f;
  s.Status.SpeedZ = s.PlungeFeed * 0.06f;
  if (!s.Drive) return;
  MachineSetSpeedXY(*s.Machine, s.RapidSpeed);
  MachineSetSpeedZ(*s.Machine, s.RapidSpeed);
  s.SpeedMode = 1;
}

// A changed PlungeFeed is not sent while mode 3 is active; another speed mode has to come in
// between.
void UsePlungeFeed() {
  TJobRunState& s = JobRun;
  if (s.SpeedMode == 3) return;
  s.Status.SpeedZ = s.PlungeFeed * 0.06f;
  if (!s.Drive) return;
  MachineSetSpeedZ(*s.Machine, s.PlungeFeed);
  s.SpeedMode = 3;
}

// Here a changed feed is sent even if mode 2 is already active, because the displayed value is
// compared as well.
void UseFeedXY() {
  TJobRunState& s = JobRun;
  const float v = s.FeedXY * 0.06f;
  if (s.SpeedMode == 2 && s.Status.SpeedXY == v) return;
  s.Status.SpeedXY = v;
  if (!s.Drive) return;
  MachineSetSpeedXY(*s.Machine, s.FeedXY);
  s.SpeedMode = 2;
}

void ParkMachine() {
  TJobRunState& s = JobRun;
  const TMachineRec& m = *s.Machine;
  const uint8_t send = s.Drive && SubtractsToolLength(m.Type) ? 1 : 0;
  // Straight up first, then across at height 0, so the tool does not travel sideways at working
  // depth.
  MachineMoveDirect(send, s.LastMachine[0], s.LastMachine[1], 0);
  MachineMoveDirect(send, m.ParkX, m.ParkY, 0);
  s.Pen = kPenUp;
}

void MarkFrame(float x1, float y1, float x2, float y2) {
  const float wz = JobRun.WorkingZ;
  MarkCut(x1, y1, true, [&] {
    JobMove(0, 0, x2, y1, wz);
    JobMove(0, 0, x2, y2, wz);
    JobMove(0, 0, x1, y2, wz);
    JobMove(0, 0, x1, y1, wz);
  });
}

void MarkCorner(float x1, float y1, float x2, float y2) {
  const float wz = JobRun.WorkingZ;
  // Each row holds the end of one leg, the corner and the end of the other leg, with both legs
  // pointing inwards. For a corner at (0, 0) the cut runs from (5, 0) over (0, 0) to (0, 5).
  const float corners[4][6] = {{x1 + kMarkLeg, y1, x1, y1, x1, y1 + kMarkLeg},
                               {x2 - kMarkLeg, y1, x2, y1, x2, y1 + kMarkLeg},
                               {x2 - kMarkLeg, y2, x2, y2, x2, y2 - kMarkLeg},
                               {x1 + kMarkLeg, y2, x1, y2, x1, y2 - kMarkLeg}};
  for (const auto& c : corners) {
    if (MachineErrorWord != 0) return;
    MarkCut(c[0], c[1], true, [&] {
      JobMove(0, 0, c[2], c[3], wz);
      JobMove(0, 0, c[4], c[5], wz);
    });
  }
}

void MarkPoint(float x1, float y1, float x2, float y2) {
  const float points[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  for (const auto& p : points) {
    if (MachineErrorWord != 0) return;
    // A plunge and a lift with nothing in between, so the XY feed is not needed.
    MarkCut(p[0], p[1], false, [] {});
  }
}

void MarkCopy() {
  TJobRunState& s = JobRun;
  TMachineRec& m = *s.Machine;
  if (m.StepRepeat != 'J' || m.CopyMark == 0) return;
  // The lift has to use the old tool's clearance, so it comes before the mark tool's values
  // replace it.
  UseRapidSpeed();
  JobMove(1, 0, s.LastX, s.LastY, s.ClearanceZ);
  s.Pen = kPenUp;

  TToolRec tool{};
  GetToolRec(tool, m.MarkTool);
  s.Preview.ColourBelow = int16_t(tool.Colour);
  s.ToolName = ToolName(tool).substr(0, 21);
  s.PlungeFeed = tool.PlungeFeed;
  s.FeedXY = tool.FeedXY;
  s.SpindleSpeed = tool.SpindleSpeed;
  s.PlungeDepth = tool.PlungeDepth;
  s.ClearanceHeight = tool.ClearanceHeight;
  s.TargetStation = int16_t(tool.Station);
  // A tool life of 1 or less counts as unlimited.
  s.Status.ToolLifePath = tool.ToolLife > 1.0f ? tool.ToolLife : INFINITY;
  s.Status.PathLength = tool.PathUsed;
  s.RapidSpeed = m.RapidSpeed / 0.06f;
  // The table holds metres per minute: a feed of 3 limited to a MaxFeed of 2.4 becomes 40 mm/s.
  s.FeedXY = std::min(s.FeedXY, float(m.MaxFeed)) / 0.06f;
  s.PlungeFeed = std::min(s.PlungeFeed, float(m.MaxFeed)) / 0.06f;
  // Z grows downwards. With an override of 5 and a depth of 2 the levels are -5, 0 and 2; without
  // it, a clearance height of 5 gives 0, 5 and 7.
  if (m.ClearanceOverrideOn == 'J') {
    s.ClearanceZ = -m.ClearanceOverride;
    s.SurfaceZ = 0;
    s.WorkingZ = s.PlungeDepth;
  } else {
    s.ClearanceZ = 0;
    s.SurfaceZ = s.ClearanceHeight;
    s.WorkingZ = s.ClearanceHeight + s.PlungeDepth;
  }
  ChangeJobTool();
  if (MachineErrorWord != 0) return;
  const float x1 = s.AxisMin[0], x2 = s.AxisMax[0], y1 = s.AxisMin[1], y2 = s.AxisMax[1];
  switch (m.CopyMark) {
    case 1: MarkFrame(x1, y1, x2, y2); break;
    case 2: MarkCorner(x1, y1, x2, y2); break;
    case 3: MarkPoint(x1, y1, x2, y2); break;
    default: MachineErrorWord = kRunErrorMode; break;
  }
}

}  // namespace zarn
