/*
 * Changes the tool in the spindle outside a job run. The operator names a station, the driver link
 * is opened, the tool is exchanged and, depending on the length mode, measured, and the new
 * station goes into the machine record before the link is closed. Steps share the global
 * MachineErrorWord: most moves are skipped once it is set, and ReportMachineError is called only
 * after closing. Probing enters through CheckProbeLength, which can start the same change.
 */
#include "machine/manual_tool_change.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/texts.h"
#include "machine/job_tool_change.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/run_status.h"
#include "machine/serial_link.h"
#include "ui/field_dialogs.h"

namespace zarn {

namespace {

constexpr uint16_t kErrorToolLength = 8;
constexpr uint16_t kErrorProbeLength = 11;
constexpr uint8_t kCancelled = 3;
// The question before measuring the tool in the spindle again (942 is the
// probe page's title in this system).
constexpr int16_t kTextMeasureAgain = 5904;

// Tested before most driver calls here, so that the first failure stops further movement while the
// closing steps still run.
bool Failed() { return MachineErrorWord != 0; }

// The auxiliary outputs stay off while the link is open for the change, so
// that opening it switches nothing on.
class AuxOutputsOff {
 public:
  // The initialiser list copies both settings before the body overwrites them with 'N'; assigning
  // first would lose the operator's values.
  explicit AuxOutputsOff(TMachineRec& m) : m_(m), aux1_(m.Aux1), aux2_(m.Aux2) { m.Aux1 = m.Aux2 = 'N'; }
  ~AuxOutputsOff() {
    m_.Aux1 = aux1_;
    m_.Aux2 = aux2_;
  }
  // A copy would restore the settings a second time when it is destroyed, so copying is ruled out.
  AuxOutputsOff(const AuxOutputsOff&) = delete;
  AuxOutputsOff& operator=(const AuxOutputsOff&) = delete;

 private:
  TMachineRec& m_;
  char aux1_, aux2_;
};

// Only the parking branch moves the machine. The other one just records the measuring position as
// the last position, and LastX and LastY are written even when an earlier failure suppressed the
// move.
void ParkOrMeasuringPosition(TMachineRec& m, bool park) {
  if (m.ParkAtEnd == 'J' && park) {
    if (!Failed()) MachineMove(m, 1, m.ParkX, m.ParkY, 0);
    m.LastX = m.ParkX;
    m.LastY = m.ParkY;
  } else {
    m.LastX = m.ToolProbeX;
    m.LastY = m.ToolProbeY;
  }
}

}  // namespace

void AskToolStation(int16_t& station, int16_t minimum, const TMachineRec& machine, uint8_t& exitCode) {
  TFieldDescArray f;
  TFieldDescRec& d = f[0];
  d.Label = GetText(1257, -39) + "(" + std::to_string(machine.StationInSpindle) + ")";
  d.Kind = 'I';
  // The dialog works on float fields, so the station goes in as a float and is rounded back on
  // return.
  d.Value = float(station);
  d.Min = float(minimum);
  d.Max = 99;
  d.Width = 2;
  d.Decimals = 0;
  RunFieldDialogPlain(GetText(1784, 29), f, 1);
  // The dialog hands back its exit code in the Decimals field of the last record of the array, not
  // in the record of the field shown.
  exitCode = f[kFieldRecordCount - 1].Decimals;
  if (exitCode == kCancelled) return;
  // Rounding and clamping again keeps the station within `minimum` to 99 whatever the field holds:
  // 120 becomes 99, and 0 becomes 1 when the minimum is 1.
  station = int16_t(std::clamp<double>(std::nearbyint(double(f[0].Value)), minimum, 99));
}

// Travels at the safe height from the approach point to the station, goes down, switches the
// clamp, and leaves the same way in reverse. A station without a record is skipped silently.
void ChangerStationVisitDirect(TMachineRec& machine, int16_t station, uint8_t clamp) {
  const TStationRec* st = MachineStation(machine, station);
  if (!st) return;
  const float safeZ = machine.ToolChangeSafeZ;
  auto step = [&](float x, float y, float z) {
    if (!Failed()) MachineMove(machine, 1, x, y, z);
  };
  step(st->ApproachX, st->ApproachY, safeZ);
  step(st->X, st->Y, safeZ);
  step(st->X, st->Y, st->Z);
  // The clamp is switched only if the descent succeeded; otherwise a tool could be released above
  // its holder. Auxiliary off holds the tool, on releases it.
  if (!Failed()) {
    if (clamp == 1) MachineAuxOff(machine);
    else MachineAuxOn(machine);
  }
  step(st->X, st->Y, safeZ);
  step(st->ApproachX, st->ApproachY, safeZ);
}

// With a changer, going from station 3 to 5 visits 3 with clamp 0, then 5 with clamp 1, and ends
// at the approach point of 5 with Z 0. From station 0 only the fetch takes place. Without a
// changer, x and y say where the operator inserts the tool.
void ExchangeToolDirect(TMachineRec& machine, int16_t oldStation, int16_t newStation, float x, float y) {
  TMachineRec& m = machine;
  if (m.ToolChanger != 'J') {
    if (!Failed()) MachineMove(m, 1, x, y, 0);
    if (!Failed()) WarnInsertTool(newStation, m);
    return;
  }
  // Station 0 holds no tool: nothing is put back and there is no approach
  // point to go to first.
  if (const TStationRec* back = MachineStation(m, oldStation)) {
    if (!Failed()) MachineMove(m, 1, back->ApproachX, back->ApproachY, 0);
  }
  if (oldStation > 0 && !Failed()) ChangerStationVisitDirect(m, oldStation, 0);
  if (newStation > 0 && !Failed()) ChangerStationVisitDirect(m, newStation, 1);
  if (const TStationRec* next = MachineStation(m, newStation)) {
    if (!Failed()) {
      MachineMove(m, 1, next->ApproachX, next->ApproachY, 0);
      // Recorded only in the branch that was allowed to move, so after an earlier failure the old
      // last position stays.
      m.LastX = next->ApproachX;
      m.LastY = next->ApproachY;
    }
  }
}

float MeasureToolManually(TMachineRec& machine, int16_t station) {
  float x = machine.ToolProbeX, y = machine.ToolProbeY, z = machine.ToolProbeZ, a = 0;
  const std::string title = GetText(824, -39) + std::to_string(station) + " " + GetText(825, -39);
  JogWindow(title, "", x, y, z, a, machine, MachineCanDo(machine, 2) ? 2 : 0, 15);
  // Lifts to Z 0 at the jogged X and Y before returning. The caller has to test MachineErrorWord
  // before using the returned Z.
  if (!Failed()) MachineMove(machine, 1, x, y, 0);
  return z;
}

void ManualToolChange(TMachineJobRec& job, TMachineRec& machine, bool ask, bool park) {
  TMachineRec& m = machine;
  int16_t station = m.StationInSpindle;
  uint8_t exit = 0;
  AskToolStation(station, 1, m, exit);
  if (exit == kCancelled) return;
  // Choosing the same station means measuring again, which length modes above 2 do not do, so
  // there is only a warning then.
  if (station == m.StationInSpindle) {
    if (m.ToolLengthMode > 2) {
      ShowWarning(GetText(1785, -39) + "\r\n" + GetText(1786, -39));
      return;
    }
    if (ask && !AskYesNo(GetText(kTextMeasureAgain, 29) + " J/N?")) return;
  }
  {
    // The inner block ends before the error report, so the auxiliary settings are back in the
    // record by the time the operator sees a message.
    AuxOutputsOff off(m);
    MachineOpen(m, job.Tools.empty() ? nullptr : job.Tools.data());
    MachineSetSpeedXY(m, m.RapidSpeed / 0.06f);
    // Taken before the exchange, as this is the place where a tool is inserted by hand.
    const float keptX = m.LastX, keptY = m.LastY;
    MachineWorkOff(m);
    if (station != m.StationInSpindle) ExchangeToolDirect(m, m.StationInSpindle, station, keptX, keptY);
    if (m.ToolLengthMode < 3 && !Failed()) {
      const float z = m.ToolLengthMode == 1 && MachineCanDo(m, 2) ? MachineMeasureZ(m)
                                                                  : MeasureToolManually(m, station);
      if (!Failed()) {
        if (z < 0) MachineErrorWord = kErrorToolLength;
        else if (z != m.ToolProbeZ) SetStationToolLength(m, station, m.LengthReference - z);
        // A station that still has no positive length raises the same error as a negative Z. The
        // negated comparison also catches a NaN.
        if (!Failed() && !(StationToolLength(m, station) > 0)) MachineErrorWord = kErrorToolLength;
      }
    }
    m.StationInSpindle = station;
    ParkOrMeasuringPosition(m, park);
    MachineWorkOn(m);
    MachineCloseFinal(m);
  }
  ReportMachineError();
}

void ManualToolChangeVav(TMachineJobRec& job, TMachineRec& machine, bool park) {
  TMachineRec& m = machine;
  int16_t station = m.StationInSpindle;
  uint8_t exit = 0;
  AskToolStation(station, 0, m, exit);
  if (exit == kCancelled) return;
  {
    AuxOutputsOff off(m);
    MachineOpen(m, job.Tools.empty() ? nullptr : job.Tools.data());
    MachineSetSpeedXY(m, m.RapidSpeed / 0.06f);
    MachineWorkOff(m);
    // The spindle is set to speed 0 before the controller is told to change the tool.
    MachineSetSpindleSpeed(m, 0);
    MachineChangeTool(station, m);
    m.StationInSpindle = station;
    if (m.ParkAtEnd == 'J' && park) {
      MachineMove(m, 1, m.ParkX, m.ParkY, 0);
      m.LastX = m.ParkX;
      m.LastY = m.ParkY;
    }
    MachineWorkOn(m);
    MachineClose(m, false);
  }
  ReportMachineError();
}

void SetSpindleStation(TMachineRec& machine) {
  int16_t station = machine.StationInSpindle;
  uint8_t exit = 0;
  AskToolStation(station, 0, machine, exit);
  if (exit != kCancelled) machine.StationInSpindle = station;
}

void CheckProbeLength(TMachineJobRec& job, TMachineRec& machine, bool park) {
  TMachineRec& m = machine;
  // Mode 3 leaves before any comparison, so neither the question nor error 11 can appear.
  if (m.ToolLengthMode == 3) return;
  // With a reference of 100, a tool of length 80 leads to the question, while one of 100 or more
  // leads to the warning. Answering no returns without setting an error here.
  if (m.LengthReference > StationToolLength(m, m.ToolInUse)) {
    const int firstStation = job.Tools.empty() ? 0 : job.Tools[0].Station;
    const std::string text = GetText(1787, -39) + "\r\n" + GetText(1788, -39) + "\r\n" + GetText(1789, -39) +
                             std::to_string(m.StationInSpindle) + "\r\n" + GetText(1790, -39) +
                             std::to_string(firstStation) + "\r\n" + GetText(2062, 29) +
                             std::to_string(m.ToolInUse) + " !\r\n" + GetText(1791, -39);
    // `ask` is false because the operator has just agreed; a second question for the same station
    // would be redundant.
    if (AskYesNo(text)) ManualToolChange(job, m, false, park);
    return;
  }
  ShowWarning(GetText(1240, -39) + "\r\n" + GetText(1241, -39) + "\r\n" + GetText(1242, -39));
  MachineErrorWord = kErrorProbeLength;
}

}  // namespace zarn
