// The 26 machine operations. Each looks at the machine type (byte 0 of the
// machine record) and calls that type's driver routine; an operation a type
// does not support has no effect and gives its default result. Failures
// travel in the machine error word (serial_link.h), which MachineOpen
// clears and ReportMachineError shows and clears.
//
// Machine types: 0 MIMAKI, 1 none, 2 LANG MCG, 3 DIN/ISO (writes a program
// file), 4 vav cnc750, 5 Kuhlmann, 6 PC - NC, 7 isel CPM, 8 Gravograph,
// 9 Roland 3D, 10 Roland 2D; 11 and above none.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "machine/machine_record.h"

namespace zarn {

// The routines of one driver; an empty entry has no effect and gives the
// operation's default result. Speeds are mm/s, coordinates mm in machine
// axes, passed on unchanged.
struct TMachineDriverOps {
  void (*Open)(TMachineRec&, const TToolRec* tools) = nullptr;
  void (*OptionalStop)(TMachineRec&) = nullptr;
  void (*SetOutput)(TMachineRec&, float state, float output) = nullptr;
  void (*WorkOff)(TMachineRec&) = nullptr;
  float (*MeasureZ)(TMachineRec&) = nullptr;
  void (*WorkOn)(TMachineRec&) = nullptr;
  float (*ProbeMove)(TMachineRec&, float x, float y, float z) = nullptr;
  void (*Move)(TMachineRec&, uint8_t mode, float x, float y, float z) = nullptr;
  void (*SetSpindleSpeed)(TMachineRec&, float speed) = nullptr;
  void (*ChangeTool)(int16_t tool, TMachineRec&) = nullptr;
  void (*AuxOn)(TMachineRec&) = nullptr;
  void (*AuxOff)(TMachineRec&) = nullptr;
  void (*SpindleOn)(TMachineRec&) = nullptr;
  void (*SpindleOff)(TMachineRec&) = nullptr;
  void (*CountStep)(TMachineRec&) = nullptr;
  void (*SetSpeedXY)(TMachineRec&, float speed) = nullptr;
  void (*SetSpeedZ)(TMachineRec&, float speed) = nullptr;
  void (*Close)(TMachineRec&, bool final) = nullptr;
  void (*EndRun)(TMachineRec&) = nullptr;
  void (*HandModeOn)(TMachineRec&) = nullptr;
  int32_t (*ReadHandPosition)(TMachineRec&, float& x, float& y, int16_t* counter) = nullptr;
  void (*HandModeOff)(TMachineRec&) = nullptr;
  void (*CloseDisplay)(TMachineRec&) = nullptr;
  void (*QueryPosition)(TElementRec& position, TMachineRec&) = nullptr;
};

// The driver of a machine type (all entries empty for types without one).
const TMachineDriverOps& MachineDriverOps(uint8_t type);
// The name the machine window shows for a type ("undef" for 1 and 11 up).
std::string MachineTypeName(uint8_t type);

void MachineOpen(TMachineRec& ctx, const TToolRec* tools);
void MachineOptionalStop(TMachineRec& ctx);
void MachineSetOutput(TMachineRec& ctx, float state, float output);
void MachineWorkOff(TMachineRec& ctx);
// -1.0 for types without a measuring routine: no value.
float MachineMeasureZ(TMachineRec& ctx);
void MachineWorkOn(TMachineRec& ctx);
float MachineProbeMove(TMachineRec& ctx, float x, float y, float z);
// mode non-zero: a rapid positioning move; 0 a machining move.
void MachineMove(TMachineRec& ctx, uint8_t mode, float x, float y, float z);
void MachineSetSpindleSpeed(TMachineRec& ctx, float speed);
void MachineChangeTool(int16_t tool, TMachineRec& ctx);
void MachineAuxOn(TMachineRec& ctx);
void MachineAuxOff(TMachineRec& ctx);
void MachineSpindleOn(TMachineRec& ctx);
void MachineSpindleOff(TMachineRec& ctx);
void MachineCountStep(TMachineRec& ctx);
void MachineSetSpeedXY(TMachineRec& ctx, float speed);
void MachineSetSpeedZ(TMachineRec& ctx, float speed);
void MachineClose(TMachineRec& ctx, bool final);
void MachineCloseFinal(TMachineRec& ctx);
void MachineEndRun(TMachineRec& ctx);
// Feature 1: the hand control can be followed point by point; 2: Z can be
// measured.
bool MachineCanDo(TMachineRec& ctx, int16_t feature);
void MachineHandModeOn(TMachineRec& ctx);
int32_t MachineReadHandPosition(TMachineRec& ctx, float& x, float& y, int16_t* counter);
void MachineHandModeOff(TMachineRec& ctx);
void CloseMcgDisplay(TMachineRec& ctx);
void MachineQueryPosition(TElementRec& position, TMachineRec& ctx);

// The end of the session: a LANG MCG state block still held is freed.
void FreeMachineStateAtExit();

}  // namespace zarn
