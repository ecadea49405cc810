/*
 * Passes each machine operation to the driver chosen by the type in the machine record. The
 * drivers fill a table of function pointers, and an operation whose entry is empty does nothing or
 * returns a default. The type is looked up anew on each call, so the record alone decides which
 * driver answers. MachineOpen comes first in a session: it clears the shared error word and gives
 * up a state block that belongs to another type, while the other operations rely on what it set
 * up.
 */
#include "machine/machine_dispatch.h"

#include <array>

#include "machine/drivers/din_iso_driver.h"
#include "machine/drivers/driver_transport.h"
#include "machine/drivers/gravo_roland_driver.h"
#include "machine/drivers/kuhlmann_driver.h"
#include "machine/drivers/mcg_driver.h"
#include "machine/drivers/mimaki_driver.h"
#include "machine/drivers/pcnc_driver.h"
#include "machine/drivers/vav_driver.h"
#include "machine/serial_link.h"

namespace zarn {

namespace {

constexpr uint8_t kTypeMcg = 2;

// The drivers by type; types 1 and 11 up have none.
const std::array<TMachineDriverOps, 11>& DriverTable() {
  // Built on the first call and kept from then on. Slots not assigned here, such as 1, stay empty
  // because the array is value-initialised.
  static const std::array<TMachineDriverOps, 11> table = [] {
    std::array<TMachineDriverOps, 11> t{};
    t[0] = MimakiDriverOps();
    t[2] = McgDriverOps();
    t[3] = DinIsoDriverOps();
    t[4] = VavDriverOps();
    t[5] = KuhlmannDriverOps();
    t[6] = PcNcDriverOps();
    t[7] = IselDriverOps();
    // Three types share one set of routines, which can still tell them apart by the record they
    // receive.
    t[8] = t[9] = t[10] = GravoRolandDriverOps();
    return t;
  }();
  return table;
}

const TMachineDriverOps kNoDriver{};

// MachineMeasureZ without a measuring routine: -1.0 (no value) for the
// types that cannot measure, 0.0 for those whose driver answers 0.
float MeasureZDefault(uint8_t type) {
  // The jog window would accept 0.0 as a measured height, but it offers measuring only where
  // MachineCanDo grants feature 2, which none of these types has.
  switch (type) {
    case 4:
    case 7:
    case 8:
    case 9:
    case 10: return 0.0f;
    default: return -1.0f;
  }
}

}  // namespace

const TMachineDriverOps& MachineDriverOps(uint8_t type) {
  // The bounds check keeps a type of 11 or more from reading past the table; it gets the empty
  // driver instead.
  return type < DriverTable().size() ? DriverTable()[type] : kNoDriver;
}

std::string MachineTypeName(uint8_t type) {
  static const char* const kNames[] = {"MIMAKI",     "undef",    "LANG MCG", "DIN/ISO",
                                       "vav cnc750", "Kuhlmann", "PC - NC",  "isel CPM",
                                       "Gravograph", "Roland 3D", "Roland 2D"};
  // The limit has to match the number of names above.
  return type < 11 ? kNames[type] : "undef";
}

void MachineOpen(TMachineRec& ctx, const TToolRec* tools) {
  // Cleared before the driver runs, so that a failure found after opening comes from this session
  // and not from an earlier one.
  MachineErrorWord = 0;
  // Each driver owns its block: one left by another type is given up here
  // rather than read as if it were this driver's.
  if (DriverStateBlock && DriverStateBlock->Owner != ctx.Type) {
    // The MCG state has to be freed while its block still exists, hence before the reset. A block
    // of the same type is kept and is there for the driver's Open.
    if (DriverStateBlock->Owner == kTypeMcg) FreeMcgState();
    DriverStateBlock.reset();
  }
  if (auto f = MachineDriverOps(ctx.Type).Open) f(ctx, tools);
}

void MachineOptionalStop(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).OptionalStop) f(ctx);
}

void MachineSetOutput(TMachineRec& ctx, float state, float output) {
  if (auto f = MachineDriverOps(ctx.Type).SetOutput) f(ctx, state, output);
}

void MachineWorkOff(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).WorkOff) f(ctx);
}

float MachineMeasureZ(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).MeasureZ) return f(ctx);
  return MeasureZDefault(ctx.Type);
}

void MachineWorkOn(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).WorkOn) f(ctx);
}

float MachineProbeMove(TMachineRec& ctx, float x, float y, float z) {
  if (auto f = MachineDriverOps(ctx.Type).ProbeMove) return f(ctx, x, y, z);
  return 0.0f;
}

// Does not look at the error word itself; a caller that wants to stop after a failure tests it
// first, as the jog window does.
void MachineMove(TMachineRec& ctx, uint8_t mode, float x, float y, float z) {
  if (auto f = MachineDriverOps(ctx.Type).Move) f(ctx, mode, x, y, z);
}

void MachineSetSpindleSpeed(TMachineRec& ctx, float speed) {
  if (auto f = MachineDriverOps(ctx.Type).SetSpindleSpeed) f(ctx, speed);
}

void MachineChangeTool(int16_t tool, TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).ChangeTool) f(tool, ctx);
}

void MachineAuxOn(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).AuxOn) f(ctx);
}

void MachineAuxOff(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).AuxOff) f(ctx);
}

void MachineSpindleOn(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).SpindleOn) f(ctx);
}

void MachineSpindleOff(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).SpindleOff) f(ctx);
}

void MachineCountStep(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).CountStep) f(ctx);
}

void MachineSetSpeedXY(TMachineRec& ctx, float speed) {
  if (auto f = MachineDriverOps(ctx.Type).SetSpeedXY) f(ctx, speed);
}

void MachineSetSpeedZ(TMachineRec& ctx, float speed) {
  if (auto f = MachineDriverOps(ctx.Type).SetSpeedZ) f(ctx, speed);
}

// RunPositionInput closes with final false, MachineCloseFinal with true; the meaning of the
// difference is left to the driver.
void MachineClose(TMachineRec& ctx, bool final) {
  if (auto f = MachineDriverOps(ctx.Type).Close) f(ctx, final);
}

void MachineCloseFinal(TMachineRec& ctx) { MachineClose(ctx, true); }

void MachineEndRun(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).EndRun) f(ctx);
}

bool MachineCanDo(TMachineRec& ctx, int16_t feature) {
  // A fixed list, not derived from the driver table: a driver that gains a measuring or hand
  // control routine must be added here too before the jog window offers it.
  switch (ctx.Type) {
    case 2: return feature == 1 || feature == 2;
    case 5:
    case 6: return feature == 2;
    default: return false;
  }
}

void MachineHandModeOn(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).HandModeOn) f(ctx);
}

int32_t MachineReadHandPosition(TMachineRec& ctx, float& x, float& y, int16_t* counter) {
  // Without a routine the answer is 0, no position, and x, y and the counter stay as they were.
  if (auto f = MachineDriverOps(ctx.Type).ReadHandPosition) return f(ctx, x, y, counter);
  return 0;
}

void MachineHandModeOff(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).HandModeOff) f(ctx);
}

void CloseMcgDisplay(TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).CloseDisplay) f(ctx);
}

void MachineQueryPosition(TElementRec& position, TMachineRec& ctx) {
  if (auto f = MachineDriverOps(ctx.Type).QueryPosition) f(position, ctx);
}

void FreeMachineStateAtExit() {
  // Only the MCG block needs this extra step; blocks of other owners are left alone here.
  if (DriverStateBlock && DriverStateBlock->Owner == kTypeMcg) FreeMcgState();
}

}  // namespace zarn
