/*
 * Converts drawing points to machine coordinates and hands moves, probes and link calls on to the
 * machine dispatch functions. MapToMachineAxes holds the one calculation, and SetLastPositionXY
 * stores its X and Y in the record; the move and probe functions pass their coordinates on exactly
 * as given.
 */
#include "machine/probe_positions.h"

#include "machine/machine_dispatch.h"
#include "machine/run_status.h"
#include "machine/serial_link.h"

namespace zarn {

namespace {

constexpr uint8_t kTypeMcg = 2;

float Pick(char letter, float x, float y, float z, float fallback) {
  switch (letter) {
    case 'X': return x;
    case 'Y': return y;
    case 'Z': return z;
    case 'x': return -x;
    case 'y': return -y;
    case 'z': return -z;
    // A letter outside the six known ones leaves the axis with its own drawing coordinate.
    default: return fallback;
  }
}

}  // namespace

void MapToMachineAxes(const TMachineRec& machine, float& x, float& y, float& z) {
  // Each axis must pick from the unchanged input. With the letters Y, x, Z the point (10, 20, 5)
  // becomes (20, -10, 5) before the clamp offset; reading x after its assignment would give -20
  // for y.
  const float ox = x, oy = y, oz = z;
  x = Pick(machine.AxisLetters[0], ox, oy, oz, ox);
  y = Pick(machine.AxisLetters[1], ox, oy, oz, oy);
  z = Pick(machine.AxisLetters[2], ox, oy, oz, oz);
  if (const TClampPosRec* c = MachineClamp(machine, machine.ClampIndex)) {
    x += c->X;
    y += c->Y;
    z += c->Z;
  }
  z -= StationToolLength(machine, machine.StationInSpindle);
}

void SetLastPositionXY(TMachineRec& machine, float x, float y) {
  float z = 0;
  MapToMachineAxes(machine, x, y, z);
  machine.LastX = x;
  machine.LastY = y;
}

void MoveMachineTo(TMachineRec& machine, float x, float y, float z) { MachineMove(machine, 1, x, y, z); }

void MoveToParkVia(TMachineRec& machine, float x, float y) {
  MachineErrorWord = 0;
  MachineMove(machine, 1, x, y, 0);
  MachineMove(machine, 1, machine.ParkX, machine.ParkY, 0);
}

bool IsMcgMachine(const TMachineRec& machine) { return machine.Type == kTypeMcg; }

float ProbeAt(TMachineRec& machine, float& x, float& y, float& z) {
  return MachineProbeMove(machine, x, y, z);
}

void OpenLinkIfMcg(TMachineRec& machine, const TToolRec* openArgument) {
  if (IsMcgMachine(machine)) MachineOpen(machine, openArgument);
}

void CloseLinkFinal(TMachineRec& machine) {
  MachineCloseFinal(machine);
  ReportMachineError();
}

}  // namespace zarn
