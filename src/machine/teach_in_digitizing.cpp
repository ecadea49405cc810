/*
 * Lets the operator jog the machine to points and appends each taken point to a layer file as a
 * pair of records. The command opens the file and keeps it, the machine and the mode in one shared
 * state; the point writer works from that state and does nothing while no file is open. Points are
 * stored relative to the clamping position. The state is cleared again at the end, after which the
 * layer's record count is refreshed.
 */
#include "machine/teach_in_digitizing.h"

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/texts.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/serial_link.h"
#include "ui/field_dialogs.h"

namespace zarn {

namespace {

// The command's state while points are taken: the layer file, the machine
// whose clamping position the points are relative to, the mode.
struct TeachInState {
  TFileVar file;
  bool open = false;
  // Borrowed from the caller and valid only while the command runs.
  const TMachineRec* machine = nullptr;
  bool withZ = false;
};
TeachInState Teach;

float Relative(float value, float origin, char letter, char negated) {
  // With value 30 and origin 100 the distance is -70; an axis whose letter equals `negated` stores
  // 70 instead.
  const float d = value - origin;
  return letter == negated ? -d : d;
}

}  // namespace

bool AskDigitizeLayer(int16_t& layer, int16_t& mode) {
  TFieldDescArray f;
  f[0].Label = GetText(1423, -39);
  f[0].Kind = 'I';
  f[0].Width = 2;
  f[0].Value = 14;
  f[0].Min = 0;
  f[0].Max = float(HighestLayer);
  f[1].Label = GetText(2149, -39);
  f[1].Kind = 'B';
  f[1].Value = 0;
  RunFieldDialogEx(GetText(2148, -39), f, 2, "", 0, 0, 1);
  if (f[kFieldRecordCount - 1].Decimals == 3) return false;
  layer = int16_t(f[0].Value);
  mode = f[1].Value != 0 ? 1 : 0;
  return true;
}

void WriteDigitizedPoint(float x, float y, float z) {
  if (!Teach.open || !Teach.machine) return;
  const TMachineRec& m = *Teach.machine;
  const TClampPosRec* c = MachineClamp(m, m.ClampIndex);
  // A machine without the indexed clamping position counts from 0 on each axis.
  const float cx = c ? c->X : 0, cy = c ? c->Y : 0, cz = c ? c->Z : 0;
  const float dx = Relative(x, cx, m.AxisLetters[0], 'x');
  const float dy = Relative(y, cy, m.AxisLetters[1], 'y');
  const float dz = Relative(z, cz, m.AxisLetters[2], 'z');
  const TElementRec records[2] = {MakeElementRec(11, dx, dy, 0),
                                  Teach.withZ ? MakeElementRec(12, dx, dy, dz) : MakeElementRec(10, dx, dy, 0)};
  uint16_t written = 0;
  BlockWrite(Teach.file, records, 2, written);
}

void DigitizeToLayer(TMachineRec& machine, TMachineJobRec& job) {
  switch (machine.Type) {
    case 0: case 1: case 3: case 4: case 8: case 9:
      ShowWarning(GetText(9758, -39));
      return;
    default:
      break;
  }
  int16_t layer = 14, mode = 0;
  if (!AskDigitizeLayer(layer, mode)) return;
  std::string name;
  LayerFileName(layer, name);
  Teach = TeachInState{};
  Assign(Teach.file, name);
  if (FileExists(name)) Reset(Teach.file, sizeof(TElementRec), 2);
  else Rewrite(Teach.file, sizeof(TElementRec));
  if (CheckIOResult() != 0) return;
  Teach.open = true;
  Teach.machine = &machine;
  Teach.withZ = mode == 1;
  Seek64(Teach.file, FileSize64(Teach.file));
  const std::string prompt = GetText(9760, -39) + (mode == 1 ? " XYZ" : " XY");

  float lastX = machine.LastX, lastY = machine.LastY, lastZ = 0;
  MachineErrorWord = 0;
  PendingErrorCode = 0;
  const char aux1 = machine.Aux1, aux2 = machine.Aux2;
  // Both are 'N' only while the machine is opened. They are put back at once, because the whole
  // record may be written to the settings below.
  machine.Aux1 = machine.Aux2 = 'N';
  MachineOpen(machine, job.Tools.data());
  machine.Aux1 = aux1;
  machine.Aux2 = aux2;

  if (MachineErrorWord == 0) {
    const uint8_t probeMode = uint8_t(4 + (machine.ReadProbePoints == 'J' ? 1 : 0));
    while (MachineErrorWord == 0 && PendingErrorCode != 1) {
      float x = lastX, y = lastY, z = lastZ, a = 0;
      JogWindow(GetText(2148, -39), prompt, x, y, z, a, machine, probeMode, 15);
      // A position equal to the last one is not stored, so confirming twice without moving, or
      // before the first move, adds no duplicate.
      if (PendingErrorCode == 0 && (x != lastX || y != lastY || z != lastZ)) {
        WriteDigitizedPoint(x, y, z);
        lastX = x, lastY = y, lastZ = z;
      }
    }
    PendingErrorCode = 0;
    if (MachineErrorWord == 0) {
      MachineMove(machine, 1, lastX, lastY, 0);
      if (AskYesNo(GetText(1209, -39))) {
        // X and Y travel to the park position at Z 0 first, and only then does Z go to its park
        // height.
        MachineMove(machine, 1, machine.ParkX, machine.ParkY, 0);
        MachineMove(machine, 1, machine.ParkX, machine.ParkY, machine.ParkZ);
        machine.LastX = machine.ParkX;
        machine.LastY = machine.ParkY;
      } else {
        machine.LastX = lastX;
        machine.LastY = lastY;
      }
      WriteMachineRec(machine);
    }
  }
  Close(Teach.file);
  Teach = TeachInState{};
  // Counted after the file is closed, and also when a machine fault ended the command, since
  // points may have been appended before it.
  if (layer >= 0 && layer < kLayerTableSize) LayerRecordCounts[layer] = CountElementRecords(name);
}

}  // namespace zarn
