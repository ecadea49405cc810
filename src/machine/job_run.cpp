/*
 * Runs a prepared job as nested loops: copies outside, one pass over the job file per copy, and
 * inside it the tools with their depth passes. RunMachineJob fills the shared JobRun state,
 * RunJobPass reads the records by index, and HandleRecord turns each into moves chosen by the pen
 * state. A further depth pass is no separate loop: NextDepthPass sets the record index back to the
 * tool's first record and the same loop reads on. The machine error word is the common stop
 * signal, so after a step that can fail it is tested before cutting goes on. Since there is one
 * JobRun, two runs cannot overlap.
 */
#include "machine/job_run.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "machine/job_moves.h"
#include "machine/job_tool_change.h"
#include "machine/machine_dispatch.h"
#include "machine/serial_link.h"

namespace zarn {

TJobRunState JobRun;

namespace {

// Copies after the first begin at this record. The first copy begins at the job's StartRecord, so
// a start-from run shortens that copy alone.
constexpr int32_t kFirstRecordAfterHeader = 12;
// The second line of the question between copies: what its answers do.
constexpr int16_t kTextNextCopyAnswers = 6961;
// Kinds are compared with the low byte of the error word; the high byte carries a detail such as
// the axis.
constexpr uint16_t kKindLink = 3;
constexpr uint16_t kKindWorkArea = 4;

bool IsTypeOf(const TMachineRec& m, std::initializer_list<uint8_t> types) {
  return std::find(types.begin(), types.end(), m.Type) != types.end();
}

// The tool index is 1-based and is clamped here, so an index outside the table still gives a valid
// reference.
TToolRec& JobTool() { return JobRun.Job->Tools[size_t(std::clamp<int>(JobRun.ToolIndex, 1, kJobToolCapacity) - 1)]; }
TJobToolRunRec& CurrentToolRun() {
  return JobRun.Job->ToolRuns[size_t(std::clamp<int>(JobRun.ToolIndex, 1, kJobToolCapacity) - 1)];
}

float RoundThousandths(float v) { return float(std::nearbyint(double(v) * 1000.0) / 1000.0); }

// The record at the record index; false on a short read.
bool ReadJobRecord(TElementRec& rec) {
  if (!JobRun.File.is_open()) return false;
  // A short read leaves the stream in a failed state, in which seekg does nothing; the state is
  // cleared before each seek.
  JobRun.File.clear();
  JobRun.File.seekg(std::streamoff(JobRun.RecordIndex) * std::streamoff(sizeof(TElementRec)));
  JobRun.File.read(reinterpret_cast<char*>(&rec), sizeof rec);
  if (JobRun.File.gcount() != std::streamsize(sizeof rec)) return false;
  // A damaged record carries no coordinates the machine could be sent to.
  if (!std::isfinite(rec.X) || !std::isfinite(rec.Y) || !std::isfinite(rec.Z)) return false;
  return true;
}

bool AtFileEnd() { return JobRun.RecordIndex >= JobRun.FileRecords; }

void CloseJobFile() {
  if (JobRun.File.is_open()) JobRun.File.close();
}

// The machine types for which UnwindAfterError leaves the lift to ParkMachine; for the others it
// lifts by itself first.
bool ParkSends(uint8_t type) {
  switch (type) {
    case 0: case 2: case 4: case 5: case 8: case 9: case 10: return true;
    default: return false;
  }
}

bool SpindleSwitched() { return JobRun.Drive && JobRun.Machine->SpindleControl == 'J'; }

// The machine call with the error word kept aside, so that the drivers send.
template <typename F>
void WithWordAside(F f) {
  const uint16_t word = MachineErrorWord;
  MachineErrorWord = 0;
  f();
  // An error raised inside f is overwritten here, so the report names the failure that came first.
  MachineErrorWord = word;
}

void NewContour() {
  if (JobRun.Drive) MachineCountStep(*JobRun.Machine);
  ++JobRun.ContourCount;
  JobRun.Status.ContourCount = int16_t(JobRun.ContourCount);
}

void Rapid(float x, float y, float z) { JobMove(1, 0, x, y, z); }
void Feed(float x, float y, float z) { JobMove(0, 0, x, y, z); }
void Top(float x, float y) { JobMove(1, 1, x, y, JobRun.ClearanceZ); }

// Gives a 3D depth for the current pass, either cut off at the pass depth or scaled. With a
// greatest depth of 10 and a pass depth of 4 the ratio is 0.4: a point at 6 is cut at 4 when
// clamped and at 2.4 when scaled, and a point at 3 at 3 or 1.2.
float DepthOf(float z) {
  if (JobRun.PassRatio < 1 && JobRun.Clamp) return std::min(z, JobRun.PassDepth);
  return z * JobRun.PassRatio;
}

void HandleRecord(const TElementRec& r, uint8_t& firstEntry) {
  TJobRunState& s = JobRun;
  // The position before this record. After a pen-up move it is the start of the contour, where the
  // tool has to go down.
  const float lx = s.LastX, ly = s.LastY;
  switch (r.Op) {
    case kOpDraw:
      switch (s.Pen) {
        case kPenUp:
          NewContour();
          Rapid(lx, ly, s.SurfaceZ);
          UsePlungeFeed();
          Feed(lx, ly, s.WorkingZ);
          UseFeedXY();
          Feed(r.X, r.Y, s.WorkingZ);
          break;
        case kPenDown2D:
          UseFeedXY();
          Feed(r.X, r.Y, s.WorkingZ);
          break;
        // The 3D path may have ended at another depth, so the tool is first brought to the working
        // Z where it stands.
        case kPenDown3D:
          UseFeedXY();
          Feed(lx, ly, s.WorkingZ);
          Feed(r.X, r.Y, s.WorkingZ);
          break;
        // Just after a tool start there is no start point of this tool yet, so the record's own
        // point serves as one: the tool goes down there and cuts no line.
        default:
          NewContour();
          Top(r.X, r.Y);
          Rapid(r.X, r.Y, s.ClearanceZ);
          Rapid(r.X, r.Y, s.SurfaceZ);
          UsePlungeFeed();
          Feed(r.X, r.Y, s.WorkingZ);
          break;
      }
      s.Pen = kPenDown2D;
      break;
    case kOpMove:
    case 13:
    case kOpMove3D:
      if (s.Pen == kPenUp) {
        Rapid(r.X, r.Y, s.ClearanceZ);
      } else if (s.Pen == kPenToolStart) {
        Top(r.X, r.Y);
        Rapid(r.X, r.Y, s.ClearanceZ);
      } else {
        UseRapidSpeed();
        Rapid(lx, ly, s.ClearanceZ);
        Rapid(r.X, r.Y, s.ClearanceZ);
      }
      s.Pen = kPenUp;
      break;
    case kOpDraw3D:
      if (s.Pen == kPenDown2D || s.Pen == kPenDown3D) {
        UseFeedXY();
        Feed(r.X, r.Y, DepthOf(r.Z) + s.SurfaceZ);
      } else if (s.Pen == kPenToolStart) {
        NewContour();
        Top(r.X, r.Y);
        Rapid(r.X, r.Y, s.ClearanceZ);
        Rapid(r.X, r.Y, s.SurfaceZ);
        UsePlungeFeed();
        Feed(r.X, r.Y, DepthOf(r.Z) + s.SurfaceZ);
      } else {
        NewContour();
        // The part of the line above the pass depth is left out: the tool goes down where the
        // slope reaches that depth and cuts on level from there.
        if (s.PassRatio < 1 && s.Clamp && r.Z >= s.PassDepth) {
          const TElementRec e = DepthEntryPoint(r, r.Z);
          Rapid(e.X, e.Y, s.ClearanceZ);
          Rapid(e.X, e.Y, s.SurfaceZ);
          // With no sideways travel the move is a pure plunge and takes the plunge feed.
          if (r.X != e.X || r.Y != e.Y) UseFeedXY();
          else UsePlungeFeed();
          Feed(r.X, r.Y, s.PassDepth + s.SurfaceZ);
        } else {
          Rapid(lx, ly, s.ClearanceZ);
          Rapid(lx, ly, s.SurfaceZ);
          if (r.X != lx || r.Y != ly) UseFeedXY();
          else UsePlungeFeed();
          Feed(r.X, r.Y, DepthOf(r.Z) + s.SurfaceZ);
        }
      }
      s.Pen = kPenDown3D;
      break;
    case 133:
      MachineSetOutput(*s.Machine, r.X, r.Y);
      break;
    case 156:
      // Dividing by 0.06 turns metres per minute into mm/s: 3 becomes 50.
      s.FeedXY = r.X / 0.06f;
      break;
    case kOpToolLast:
      s.SpeedMode = 0;
      // While depth passes remain, the record index has gone back and the same tool cuts again;
      // only when none is left does the next tool start.
      if (!NextDepthPass()) {
        ++s.ToolIndex;
        StartJobTool(firstEntry);
      }
      s.StatusForced = 1;
      break;
    default:
      // Op 255 (a program pause) and the other ops do nothing in a run.
      break;
  }
}

// The tool life is used up: a fresh station, lifting out of the cut and
// returning to it when the tool was down.
void ChangeForToolLife() {
  TJobRunState& s = JobRun;
  s.ToolLifeDue = 0;
  s.Status.Done = 0;
  s.TargetStation = int16_t(s.TargetStation + s.Machine->StationStep);
  if (s.Pen == kPenUp) {
    ChangeJobTool();
    return;
  }
  // Taken before the lift, so that the tool returns to this very point of the cut. The pen state
  // is put back last, so that the next record continues the contour and does not open a new one.
  const uint8_t pen = s.Pen;
  const float x = s.LastX, y = s.LastY, z = s.LastZ;
  UseRapidSpeed();
  Rapid(x, y, s.ClearanceZ);
  ChangeJobTool();
  Rapid(x, y, s.SurfaceZ);
  UsePlungeFeed();
  Feed(x, y, z);
  UseFeedXY();
  s.Pen = pen;
}

// Leaves a pass after a failure: the machine is made safe, the file closed.
void LeavePass(bool park, bool endRun) {
  UnwindAfterError(park);
  CloseJobFile();
  if (endRun && JobRun.Drive) WithWordAside([] { MachineEndRun(*JobRun.Machine); });
}

}  // namespace

float AxisValue(const TElementRec& point, char letter) {
  switch (letter) {
    case 'X': return point.X;
    case 'Y': return point.Y;
    case 'Z': return point.Z;
    case 'x': return -point.X;
    case 'y': return -point.Y;
    case 'z': return -point.Z;
    default: return 0.0f;
  }
}

// Takes the line as starting at depth 0 at the last position. From (0, 0) to (10, 0) at depth 8
// with a pass depth of 4, t is 0.5 and the entry lies at (5, 0). A depth of 0 would divide by
// zero, so the point itself is returned.
TElementRec DepthEntryPoint(const TElementRec& point, float z) {
  TElementRec e = point;
  if (z == 0) return e;
  const float t = JobRun.PassDepth / z;
  e.X = JobRun.LastX + t * (point.X - JobRun.LastX);
  e.Y = JobRun.LastY + t * (point.Y - JobRun.LastY);
  return e;
}

void UnwindAfterError(bool park) {
  TJobRunState& s = JobRun;
  const uint16_t word = MachineErrorWord;
  // A failed link takes nothing more; a preview has nothing to send.
  const bool send = s.Drive && word != 0 && (word & 0xFF) != kKindLink;
  // Cleared for a preview too, so that ParkMachine below starts without an error in either case;
  // the saved word returns at the end.
  MachineErrorWord = 0;
  if (send) {
    // Parking lifts first on the machines it drives; the others are lifted
    // here all the same.
    if (!park || !ParkSends(s.Machine->Type)) MachineMoveDirect(1, s.LastMachine[0], s.LastMachine[1], 0);
    if (park) ParkMachine();
    if (s.Machine->SpindleControl == 'J') MachineSpindleOff(*s.Machine);
    MachineWorkOff(*s.Machine);
    s.SpindleRunning = 0;
  } else if (park) {
    ParkMachine();
  }
  s.Pen = kPenUp;
  MachineErrorWord = word;
}

// Picks the first infeed deeper than the depth reached, then the tool's greatest depth. Infeeds 3
// and 6 with a greatest depth of 8 give passes at 3, 6 and 8 with ratios 0.375, 0.75 and 1; the
// next call finds nothing deeper and returns false. The Z levels are recomputed in either case, so
// StartJobTool also relies on this call to set up the first pass.
bool NextDepthPass() {
  TJobRunState& s = JobRun;
  if (MachineErrorWord != 0) return false;
  const TToolRec& tool = JobTool();
  const float maxDepth = CurrentToolRun().MaxDepth;
  float d = s.PassDepth;
  s.Clamp = 0;
  bool found = false;
  for (int i = 1; i <= 5; ++i) {
    // An infeed has to be deeper by more than a thousandth, or rounding noise would repeat a pass
    // at the same depth.
    if (RoundThousandths(tool.Infeed[i - 1]) - 0.001f > s.PassDepth) {
      d = tool.Infeed[i - 1];
      s.PassIndex = int16_t(i);
      s.Clamp = (tool.InfeedFlags >> (i - 1)) & 1;
      found = true;
      break;
    }
  }
  if (!found && RoundThousandths(maxDepth) - 0.001f > s.PassDepth) {
    d = maxDepth;
    found = true;
  }
  // An infeed beyond the greatest depth is cut back to it. With 10 against 8 the pass runs at 8,
  // and the following call gets 8 again, sees no gain and ends.
  d = std::min(d, maxDepth);
  if (d > s.PassDepth) s.PassDepth = d;
  else found = false;
  if (maxDepth > 0) {
    s.PassRatio = s.PassDepth / maxDepth;
  } else {
    // A tool without a depth gets a ratio of 1 and no repeat, which also avoids the division by
    // zero.
    s.PassRatio = 1;
    found = false;
  }
  if (found) {
    s.RecordIndex = s.ToolStartRecord;
    s.ContourCount = 0;
  }
  // Z counts downwards, so the override puts the clearance above the surface as a negative value.
  // For a plunge depth of 6 at ratio 0.5, an override of 5 gives clearance -5, surface 0, working
  // Z 3; without it, a clearance height of 2 gives 0, 2 and 5.
  if (s.Machine->ClearanceOverrideOn == 'J') {
    s.ClearanceZ = -s.Machine->ClearanceOverride;
    s.SurfaceZ = 0;
    s.WorkingZ = s.PlungeDepth * s.PassRatio;
  } else {
    s.ClearanceZ = 0;
    s.SurfaceZ = s.ClearanceHeight;
    s.WorkingZ = s.PlungeDepth * s.PassRatio + s.ClearanceHeight;
  }
  return found;
}

void StartJobTool(uint8_t& firstEntry) {
  TJobRunState& s = JobRun;
  TMachineRec& m = *s.Machine;
  // The first tool start of a pass lifts to Z 0 from the position asked of the machine; later
  // starts lift from the last job position. The flag is cleared through the reference, so it acts
  // once per pass.
  if (firstEntry) {
    if (s.Drive) {
      TElementRec p{0, m.LastX, m.LastY, 0};
      MachineQueryPosition(p, m);
      MachineMove(m, 1, p.X, p.Y, 0);
    }
    firstEntry = 0;
  } else {
    Top(s.LastX, s.LastY);
  }
  s.Pen = kPenToolStart;
  // The closing record of the last tool counts one past the end, and the index is brought back to
  // that tool.
  s.ToolIndex = std::min<int16_t>(s.ToolIndex, std::max<int16_t>(s.Job->ToolCount, 1));
  const TToolRec& tool = JobTool();
  s.Preview.ColourBelow = int16_t(tool.Colour);
  s.ToolName = ToolName(tool).substr(0, 21);
  s.PlungeFeed = tool.PlungeFeed;
  s.FeedXY = tool.FeedXY;
  s.SpindleSpeed = tool.SpindleSpeed;
  s.PlungeDepth = tool.PlungeDepth;
  s.ClearanceHeight = tool.ClearanceHeight;
  s.TargetStation = int16_t(tool.Station);
  // A tool life of 1 or less means no limit.
  s.Status.ToolLifePath = tool.ToolLife > 1.0f ? tool.ToolLife : std::numeric_limits<float>::infinity();
  s.Status.PathLength = tool.PathUsed;
  s.Status.PlungeCount = int16_t(CurrentToolRun().PlungeCount);
  s.Status.MaxDepth = CurrentToolRun().MaxDepth;
  s.ContourCount = 0;
  s.RapidSpeed = m.RapidSpeed / 0.06f;
  // The limit is applied before the conversion, as both values are in the same unit: a tool feed
  // of 8 under a limit of 6 gives 100 mm/s.
  s.FeedXY = std::min(s.FeedXY, float(m.MaxFeed)) / 0.06f;
  s.PlungeFeed = std::min(s.PlungeFeed, float(m.MaxFeed)) / 0.06f;
  // Needs the target station, spindle speed and tool name set above, as the change reads them from
  // the run state.
  ChangeJobTool();
  if (MachineErrorWord != 0) return;
  // Starting at pass n treats infeed n - 1 as already cut: for pass 3 the depth begins at the
  // second infeed and NextDepthPass picks a deeper one. The reset to 1 lets later tools start with
  // their first pass.
  if (s.StartPass > 1) {
    s.PassDepth = tool.Infeed[std::clamp(s.StartPass - 2, 0, 4)];
    s.StartPass = 1;
  } else {
    s.PassDepth = 0;
  }
  // Has to be set before NextDepthPass, which sets the record index back to this value.
  s.ToolStartRecord = s.RecordIndex;
  NextDepthPass();
  s.Status.ContourCount = int16_t(s.ContourCount);
}

void RunJobPass(uint8_t parkAtEnd, uint8_t firstEntry, float rowOffset, float columnOffset) {
  TJobRunState& s = JobRun;
  TMachineRec& m = *s.Machine;
  s.SpeedMode = 0;
  // The spindle may have been switched off at the end of the previous pass, so the tool start has
  // to switch it on again.
  s.SpindleRunning = 0;
  s.ToolName.clear();
  s.RowOffset = rowOffset;
  s.ColumnOffset = columnOffset;

  float zeroX = 0, zeroY = 0, zeroZ = 0;
  char centreX = 'N', centreY = 'N';
  if (const TClampPosRec* c = MachineClamp(m, m.ClampIndex)) {
    zeroX = c->X, zeroY = c->Y, zeroZ = c->Z;
    centreX = c->CentreX, centreY = c->CentreY;
  }
  s.ZeroX = zeroX;
  const float min1 = s.AxisMin[0] + zeroX + columnOffset, max1 = s.AxisMax[0] + zeroX + columnOffset;
  const float min2 = s.AxisMin[1] + zeroY + rowOffset, max2 = s.AxisMax[1] + zeroY + rowOffset;
  const float min3 = s.AxisMin[2] + zeroZ, max3 = s.AxisMax[2] + zeroZ;

  // The work area by machine axis, so that swapped or reversed axes are
  // checked against the travel they really use.
  if (m.CheckWorkArea == 'J') {
    uint16_t word = 0;
    // The low byte 4 is the work-area kind, the high byte the side: 1 to 3 for an axis below zero,
    // 4 to 6 for one beyond its travel. Later tests overwrite earlier ones, so the last violation
    // is the one reported.
    if (min1 < 0) word = 0x104;
    if (min2 < 0) word = 0x204;
    if (min3 < 0) word = 0x304;
    if (max1 > m.TravelX) word = 0x404;
    if (max2 > m.TravelY) word = 0x504;
    if (max3 > m.TravelZ) word = 0x604;
    if (word != 0) {
      MachineErrorWord = word;
      // A later copy that leaves the travel stops a machine that has been
      // cutting the copies before it.
      if (s.PassesStarted > 0) UnwindAfterError(false);
      return;
    }
  } else {
    MachineErrorWord = 0;
  }

  // Counted only after the work-area check, which uses it to tell whether the machine has already
  // been at work in this run.
  ++s.PassesStarted;
  // The distance from the middle of the placed extents to the clamp zero. Extents 0 to 200 with
  // the zero at 100 and no copy offset lie at 100 to 300, which gives -100.
  s.CentreX = centreX == 'J' ? zeroX - (min1 + max1) / 2 : 0.0f;
  s.CentreY = centreY == 'J' ? zeroY - (min2 + max2) / 2 : 0.0f;

  CloseJobFile();
  s.File.open(s.Job->JobFile, std::ios::binary);
  if (!s.File) {
    MachineErrorWord = kRunErrorRead;
    return;
  }
  s.File.seekg(0, std::ios::end);
  // The division drops an incomplete record at the end of the file.
  s.FileRecords = int32_t(std::min<std::streamoff>(s.File.tellg() / std::streamoff(sizeof(TElementRec)),
                                                    std::numeric_limits<int32_t>::max()));
  StartJobTool(firstEntry);
  if (MachineErrorWord != 0) {
    LeavePass(false, false);
    return;
  }

  while (!AtFileEnd() && s.RecordIndex < s.Job->EndRecord) {
    TElementRec r{};
    if (!ReadJobRecord(r)) {
      MachineErrorWord = kRunErrorRead;
      LeavePass(true, false);
      return;
    }
    // Advanced before the record is handled: a tool start then notes the following record as its
    // first, and a step back for a depth pass is not undone.
    ++s.RecordIndex;
    HandleRecord(r, firstEntry);
    if (s.ToolLifeDue && MachineErrorWord == 0) ChangeForToolLife();
    // The last tool may have no closing record, so the end of the file also asks for its next
    // depth pass; if there is one, the index goes back and the loop continues.
    if (AtFileEnd()) NextDepthPass();
    if (MachineErrorWord != 0) {
      LeavePass(false, false);
      return;
    }
    // The window is refreshed on every fourth record or when forced, and the operator's stop is
    // noticed only then.
    if (s.StatusForced || s.RecordIndex % 4 == 0) {
      UpdateRunStatusWindow(s.Status, s.StatusForced != 0);
      s.StatusForced = 0;
      if (s.Status.StopAnswer) {
        MachineErrorWord = kRunErrorStop;
        LeavePass(true, true);
        return;
      }
    }
  }

  UseRapidSpeed();
  Rapid(s.LastX, s.LastY, s.ClearanceZ);
  s.Pen = kPenUp;
  MarkCopy();
  if (MachineErrorWord != 0) {
    LeavePass(false, true);
    return;
  }
  if (parkAtEnd) ParkMachine();
  if (SpindleSwitched()) MachineSpindleOff(m);
  CloseJobFile();
  // The next copy starts with the first tool again; the record index is set by the caller.
  s.ToolIndex = 1;
}

void OpenRunPreview(const TBox3DRec& box, TProjectionState& state, char kind, float turn,
                    float tilt, char drawMoves, uint8_t workFile) {
  BeginProjection(box, state, workFile != 0, kind == 'J', drawMoves, tilt, turn);
}

// The projection calls are given the coordinates in the order Z, Y, X.
void RunPreviewStart(TProjectionState& state, const TElementRec& p) { MoveTo3D(state, p.Z, p.Y, p.X); }
void RunPreviewMove(TProjectionState& state, const TElementRec& p) { RapidTo3D(state, p.Z, p.Y, p.X); }
void RunPreviewLine(TProjectionState& state, const TElementRec& p) { LineTo3D(state, p.Z, p.Y, p.X); }
void CloseRunPreview(TProjectionState& state) { EndProjection(state); }

void OpenJobPreview() {
  TJobRunState& s = JobRun;
  const TMachineRec& m = *s.Machine;
  if (m.Preview != 'J') return;
  OpenRunPreview(s.PreviewBox, s.Preview, m.PreviewKind, m.PreviewTurn, m.PreviewTilt, 'J', 0);
  s.PreviewOpen = 1;
  switch (m.PreviewLineStyle) {
    case 1: s.Preview.ColourRapid = 7; break;
    case 2: s.Preview.ColourRapid = 3; break;
    case 3: s.Preview.ColourRapid = 12; break;
    // Other line styles hide the rapid moves.
    default: s.Preview.ShowRapids = 0; break;
  }
}

namespace {

void StartPreviewAt(const TElementRec& p) {
  if (JobRun.PreviewOpen) RunPreviewStart(JobRun.Preview, p);
}

}  // namespace

void RunMachineJob(TMachineJobRec& job, uint8_t drive, TMachineRec& machine) {
  TJobRunState& s = JobRun;
  CloseJobFile();
  s.Job = &job;
  s.Machine = &machine;
  s.Drive = drive;
  s.PreviewOpen = 0;
  s.PassesStarted = 0;
  TMachineRec& m = machine;

  if (job.JobState != 0) {
    MachineErrorWord = kRunErrorJob;
  } else {
    for (int k = 0; k < 3; ++k) {
      s.AxisMin[k] = AxisValue(job.Extents.Min, m.AxisLetters[k]);
      s.AxisMax[k] = AxisValue(job.Extents.Max, m.AxisLetters[k]);
      // A reversed axis negates both ends: 0 and 200 become 0 and -200, so they are swapped to
      // keep the minimum below the maximum.
      if (s.AxisMin[k] > s.AxisMax[k]) std::swap(s.AxisMin[k], s.AxisMax[k]);
    }
    s.LastX = s.LastMachine[0] = m.LastX;
    s.LastY = s.LastMachine[1] = m.LastY;
    s.LastZ = s.AxisMin[2];
    s.LastMachine[2] = 0;
    s.RecordIndex = job.StartRecord;
    s.ToolIndex = job.StartTool;
    s.PassIndex = job.StartPass;
    s.StartPass = job.StartPass;
    s.ContourCount = job.StartContourCount;
    job.CopyCounter = 0;

    s.Status = TRunStatusRec{};
    s.Status.CopyNumber = 1;
    s.Status.CopyCount = 1;
    s.Status.StopAnswer = 0;
    OpenRunStatusWindow(s.Status);
    s.StatusForced = 1;

    s.SpindleStation = m.StationInSpindle;
    s.ToolLifeDue = 0;
    // A spindle station outside the table falls back to the length of station 1.
    s.ToolLengthOffset = StationToolLength(m, s.SpindleStation >= 1 && s.SpindleStation <= 99 ? s.SpindleStation : 1);
    if (drive) MachineOpen(m, job.Tools.data());

    if (MachineErrorWord == 0) {
      TBox3DRec box{};
      if (m.PreviewTravelBox == 'J') {
        box.Min = TElementRec{1, 0, 0, 0};
        box.Max = TElementRec{5, m.TravelX, m.TravelY, m.TravelZ};
      } else {
        box = job.Extents;
      }
      if (m.ClearanceOverrideOn == 'J') {
        // Z counts downwards, so subtracting raises the box by the clearance override.
        box.Min.Z -= m.ClearanceOverride;
        box.Max.Z -= m.ClearanceOverride;
      }
      s.PreviewBox = box;
      // Repeats take precedence over the array. The machine record itself is changed, and a
      // preview, which skips the repeat loop, then shows a single copy.
      if (m.RepeatCount > 0) m.StepRepeat = 'N';

      if (m.RepeatCount > 0 && drive) {
        const int16_t n = m.RepeatCount;
        s.Status.CopyCount = int16_t(n + 1);
        // The repeat count is in addition to the first copy: 2 gives three passes.
        for (int16_t k = 0; k <= n && MachineErrorWord == 0; ++k) {
          if (k > 0) {
            s.RecordIndex = kFirstRecordAfterHeader;
            if (m.PauseAtOpen == 'J' && IsTypeOf(m, {0, 2, 4, 5, 8, 9, 10})) {
              bool yes = false;
              AskYesNoTwoLines(GetText(1104, -39), GetText(kTextNextCopyAnswers, -39), yes);
              if (!yes) {
                MachineErrorWord = kRunErrorStop;
                UnwindAfterError(false);
                WithWordAside([&] { MachineEndRun(m); });
                break;
              }
            }
            MachineOptionalStop(m);
          }
          s.Status.CopyNumber = int16_t(k + 1);
          if (s.PreviewOpen) CloseRunPreview(s.Preview);
          s.PreviewOpen = 0;
          OpenJobPreview();
          // In the travel box, later copies carry on from where the machine stands; otherwise each
          // preview starts at the corner of its box.
          if (k == 0 || m.PreviewTravelBox != 'J') StartPreviewAt(s.PreviewBox.Min);
          else StartPreviewAt(TElementRec{0, s.LastMachine[0], s.LastMachine[1], s.LastMachine[2]});
          RunJobPass(m.ParkAtEnd == 'J', 1, 0, 0);
        }
      } else if (m.StepRepeat == 'J') {
        const int16_t columns = std::max<int16_t>(int16_t(m.Columns), 1), rows = std::max<int16_t>(int16_t(m.Rows), 1);
        if (m.PreviewTravelBox != 'J') {
          // The box grows by the steps between copies: three columns at a pitch of 50 add 100.
          s.PreviewBox.Max.X += float(columns - 1) * m.PitchX;
          s.PreviewBox.Max.Y += float(rows - 1) * m.PitchY;
        }
        OpenJobPreview();
        StartPreviewAt(s.PreviewBox.Min);
        s.Status.CopyCount = int16_t(columns * rows);
        bool first = true;
        for (int16_t i = std::max<int16_t>(job.StartRow, 1); i <= rows && MachineErrorWord == 0; ++i) {
          for (int16_t j = std::max<int16_t>(job.StartColumn, 1); j <= columns; ++j) {
            // Numbers the copies row by row: with 4 columns, row 2 and column 3 give copy 7.
            s.Status.CopyNumber = int16_t((i - 1) * columns + j);
            const float col = float(j - 1) * m.PitchX, row = float(i - 1) * m.PitchY;
            if (j == columns && i == rows) RunJobPass(m.ParkAtEnd == 'J', 0, row, col);
            else if (first) RunJobPass(0, 1, row, col);
            else RunJobPass(0, 0, row, col);
            first = false;
            if (MachineErrorWord != 0) break;
            s.RecordIndex = kFirstRecordAfterHeader;
          }
          // The start column counts only for the first row that is run; the rows after it begin at
          // column 1.
          job.StartColumn = 1;
        }
      } else {
        OpenJobPreview();
        StartPreviewAt(s.PreviewBox.Min);
        s.Status.CopyNumber = 1;
        s.Status.CopyCount = 1;
        RunJobPass(m.ParkAtEnd == 'J', 1, 0, 0);
      }
      if (s.PreviewOpen) CloseRunPreview(s.Preview);
      s.PreviewOpen = 0;
    }
    CloseJobFile();
    // The position is kept in the machine record even after a failure, because the next run or
    // preview takes it as its starting point.
    m.LastX = s.LastMachine[0];
    m.LastY = s.LastMachine[1];
    if (drive) MachineCloseFinal(m);
    CloseRunStatusWindow(s.Status);
  }
  if ((MachineErrorWord & 0xFF) == kKindWorkArea) ShowWorkAreaPicture(job, m);
  ReportMachineError();
  if (m.KeepPortOpen == 'N') CloseComPort();
}

}  // namespace zarn
