/*
 * Brings the tool of the target station into the spindle and settles its length offset before
 * cutting goes on. ChangeJobTool is the entry: by machine type it either hands the change to
 * MachineChangeTool or does it here through ExchangeTool, which uses the changer stations, a gang
 * offset or the operator. Both work on the JobRun state, whose target station, tool name and
 * spindle speed have to be set beforehand. A failure or refusal is left in the machine error word,
 * which callers test after the call. In a preview, ChangeJobTool moves nothing and only updates
 * the station and counters.
 */
#include "machine/job_tool_change.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/texts.h"
#include "machine/job_moves.h"
#include "machine/job_run.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/serial_link.h"
#include "machining/tool_picture.h"
#include "ui/info_panel.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr int16_t kTextNoStationForTool = 5400;
constexpr float kMovesFromZ0 = 0.0f;

bool InStationTable(int16_t station) { return station >= 1 && station <= 99; }

}  // namespace

// Goes to the approach point and over the station at the safe Z, down, switches the auxiliary
// output, and leaves the same way. Once the error word is set the remaining steps are skipped, so
// a failed move is not followed by a switch of the output.
void ChangerStationVisit(int16_t station, uint8_t clamp) {
  TJobRunState& s = JobRun;
  TMachineRec& m = *s.Machine;
  const TStationRec* st = MachineStation(m, station);
  if (!st) return;
  const float safeZ = m.ToolChangeSafeZ;
  auto step = [&](float x, float y, float z) {
    if (MachineErrorWord == 0) MachineMoveDirect(s.Drive, x, y, z);
  };
  step(st->ApproachX, st->ApproachY, safeZ);
  step(st->X, st->Y, safeZ);
  step(st->X, st->Y, st->Z);
  if (MachineErrorWord == 0) {
    // ExchangeTool passes 0 to put a tool back, which switches the output on, and 1 to fetch one,
    // which switches it off.
    if (clamp == 1) MachineAuxOff(m);
    else MachineAuxOn(m);
  }
  step(st->X, st->Y, safeZ);
  step(st->ApproachX, st->ApproachY, safeZ);
}

void WarnInsertTool(int16_t station, const TMachineRec& machine) {
  if (machine.Type == 5) return;
  ShowWarning(GetText(821, -39) + "\r\n" + GetText(822, -39) + std::to_string(station) + "\r\n" +
              GetText(823, -39));
}

void ShowManualToolChange(int16_t station) {
  TJobRunState& s = JobRun;
  TWindowRec w{};
  w.X1 = SidePanelX;
  w.X2 = int16_t(SidePanelX + 175);
  w.Y1 = TopBandHeight;
  w.Y2 = int16_t(w.Y1 + 207);
  w.Rows = 13;
  OpenWindow(w);
  DrawWindowFrame(w, GetText(1784, 29));
  const TToolRec& tool = s.Job->Tools[size_t(std::clamp<int>(s.ToolIndex, 1, kJobToolCapacity) - 1)];
  DrawToolPicture(int16_t(w.X1 + 4), int16_t(w.Y1 + 24), int16_t(w.X2 - 4), 0, tool, int16_t(w.Y2 - 4));
  // Shown between drawing and closing the window, so that the tool's picture is up along with the
  // warning.
  WarnInsertTool(station, *s.Machine);
  CloseWindow(w);
}

void ExchangeTool() {
  TJobRunState& s = JobRun;
  TMachineRec& m = *s.Machine;
  auto move = [&](float x, float y, float z) {
    if (MachineErrorWord == 0) MachineMoveDirect(s.Drive, x, y, z);
  };
  if (MachineErrorWord == 0) UseRapidSpeed();
  if (m.ToolChanger == 'J') {
    // The spindle's tool goes back into its station: a tool no station
    // holds cannot be put anywhere, so the operator is told and the run stops.
    if (!InStationTable(s.SpindleStation)) {
      if (MachineErrorWord == 0) {
        ShowWarning(GetText(kTextNoStationForTool, -39) + " " + std::to_string(s.SpindleStation));
        MachineErrorWord = kRunErrorStop;
      }
      return;
    }
    // Lifts to Z 0 on the spot before any sideways travel to the stations.
    move(s.LastMachine[0], s.LastMachine[1], kMovesFromZ0);
    const TStationRec* back = MachineStation(m, s.SpindleStation);
    move(back->ApproachX, back->ApproachY, kMovesFromZ0);
    // The old tool goes back before the new one is fetched, as the spindle holds one at a time.
    if (MachineErrorWord == 0) ChangerStationVisit(s.SpindleStation, 0);
    if (MachineErrorWord == 0) ChangerStationVisit(s.TargetStation, 1);
    if (const TStationRec* next = MachineStation(m, s.TargetStation))
      move(next->ApproachX, next->ApproachY, kMovesFromZ0);
    return;
  }
  // Without a gang offset the operator changes the tool by hand. With one, no change is asked for
  // and the zero point is shifted instead.
  if (m.GangOffsetX == 0) {
    move(s.LastMachine[0], s.LastMachine[1], kMovesFromZ0);
    if (m.ParkAtEnd == 'J' && m.Type != 5) move(m.ParkX, m.ParkY, kMovesFromZ0);
    if (MachineErrorWord == 0) ShowManualToolChange(s.TargetStation);
  }
  // The shift adds up with each exchange: at an offset of 80 the third tool works 160 from the
  // clamp zero. RunJobPass sets ZeroX afresh for each copy.
  if (s.ToolIndex > 1) s.ZeroX += m.GangOffsetX;
  move(s.LastMachine[0], s.LastMachine[1], kMovesFromZ0);
}

void ChangeJobTool() {
  TJobRunState& s = JobRun;
  TMachineRec& m = *s.Machine;
  const bool skipped = m.Type == 4 && m.ToolMeasuring == 0;
  if (s.TargetStation == 0) s.TargetStation = 1;
  if (s.Drive) {
    // The exchange and the measuring travel elsewhere, so the machine is brought back over this
    // point at Z 0 afterwards.
    const float keptX = s.LastMachine[0], keptY = s.LastMachine[1];
    if (s.TargetStation != s.SpindleStation && !skipped) {
      if (m.Type == 0 || m.Type == 2 || m.Type == 5) {
        MachineWorkOff(m);
        if (m.Type == 5) MachineChangeTool(s.TargetStation, m);
        // Marks the spindle as stopped, so that the block at the end switches it on again for the
        // new tool.
        s.SpindleRunning = 0;
        s.Status.Spindle = 0;
        if (s.TargetStation > 99) {
          bool yes = false;
          AskYesNoTwoLines(GetText(1103, 29) + " " + std::to_string(s.TargetStation), GetText(15, -39), yes);
          if (!yes) {
            MachineErrorWord = kRunErrorStop;
            MachineEndRun(m);
            return;
          }
          // Stations above 99 are outside the table. After the operator's yes the tool counts as
          // already in the spindle, and ExchangeTool is skipped below.
          s.SpindleStation = s.TargetStation;
        }
        switch (m.ToolLengthMode) {
          case 1:
          case 2: {
            if (s.TargetStation != s.SpindleStation) ExchangeTool();
            if (MachineErrorWord != 0) return;
            float z = 0;
            float x = m.ToolProbeX, y = m.ToolProbeY;
            // Mode 1 measures by itself where the machine can; otherwise the operator jogs to the
            // probe height, starting from the stored probe position.
            if (m.ToolLengthMode == 1 && MachineCanDo(m, 2)) {
              z = MachineMeasureZ(m);
              if (z < 0 && MachineErrorWord == 0) MachineErrorWord = kRunErrorToolLength;
              if (MachineErrorWord != 0) return;
            } else {
              z = m.ToolProbeZ;
              float a = 0;
              const std::string title = GetText(824, -39) + std::to_string(s.TargetStation) + " " + GetText(825, -39);
              JogWindow(title, s.ToolName, x, y, z, a, m, MachineCanDo(m, 2) ? 2 : 0, 15);
              if (MachineErrorWord != 0) return;
              MachineMoveDirect(1, x, y, 0);
              if (MachineErrorWord != 0) return;
            }
            // A height equal to the stored probe Z counts as not measured, and the station's saved
            // length is used. Otherwise the offset is the distance to the reference: 120 less a
            // height of 45 gives 75, saved for stations 1 to 99.
            if (z != m.ToolProbeZ) {
              s.ToolLengthOffset = m.LengthReference - z;
              if (InStationTable(s.TargetStation)) SetStationToolLength(m, s.TargetStation, s.ToolLengthOffset);
            } else if (InStationTable(s.TargetStation)) {
              s.ToolLengthOffset = StationToolLength(m, s.TargetStation);
            }
            if (s.ToolLengthOffset <= 0) {
              MachineErrorWord = kRunErrorToolLength;
              return;
            }
            break;
          }
          case 3:
            if (s.TargetStation != s.SpindleStation) ExchangeTool();
            if (s.TargetStation <= 99) s.ToolLengthOffset = StationToolLength(m, s.TargetStation);
            break;
          default:
            MachineErrorWord = kRunErrorMode;
            return;
        }
        if (MachineErrorWord != 0) return;
        MachineMoveDirect(1, keptX, keptY, 0);
        MachineWorkOn(m);
      } else {
        MachineChangeTool(s.TargetStation, m);
      }
      // Kept in the machine record, from which the next run takes the station in the spindle.
      m.StationInSpindle = s.TargetStation;
    }
    if (m.SpindleControl == 'J' &&
        (!s.SpindleRunning || s.Status.Spindle != int32_t(std::nearbyint(s.SpindleSpeed)))) {
      MachineSpindleOn(m);
      MachineSetSpindleSpeed(m, s.SpindleSpeed);
      s.Status.Spindle = int32_t(std::nearbyint(s.SpindleSpeed));
      s.SpindleRunning = 1;
    }
  }
  s.ToolLifeDue = 0;
  s.Status.Done = 0;
  s.ContourCount = 0;
  // A later call for the same station then finds no difference and leaves out the exchange.
  s.SpindleStation = s.TargetStation;
}

}  // namespace zarn
