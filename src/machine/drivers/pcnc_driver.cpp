/*
 * Turns moves into text lines and remembers the last position sent, so that machining moves name
 * just the axes that changed. Opening resets this memory, sets the controller up and waits for it
 * to home; closing frees it, and moves and speeds without it send nothing. Operations that have no
 * command of their own here only raise the mode flag, some with a purge of the port, so the next
 * machining move carries its prefix again.
 */
#include "machine/drivers/pcnc_driver.h"

#include <memory>

#include "machine/drivers/driver_transport.h"
#include "machine/serial_link.h"

namespace zarn {

namespace {

// Kept apart from the shared driver state block, as the controller's
// position must survive nothing but this driver's own open and close.
struct TPcNcStateRec {
  float LastX = 0, LastY = 0, LastZ = 0;
  uint8_t FirstMove = 1;
  // 1 when the next machining line has to carry the "V9," prefix.
  uint8_t ModeFlag = 1;
};

std::unique_ptr<TPcNcStateRec> g_state;

std::string Micro(double mm) { return RoundedText(mm * 1000.0); }

void PcNcOpen(TMachineRec& rec, const TToolRec*) {
  if (!g_state) g_state = std::make_unique<TPcNcStateRec>();
  *g_state = TPcNcStateRec{};
  OpenDriverPort(rec);
  SendPcNcLine("@M0");
  SendPcNcLine("#G0," + RoundedText(rec.RapidSpeed / 0.06));
  SendPcNcLine("#G9,17");
  SendPcNcLine("#C7,1");
  PurgeComPort();
  SendPcNcLine("@M1");
  SendPcNcLine("$Hzxy");
  if (MachineErrorWord == 0) {
    // The controller answers once it has homed; the answer itself is not used.
    PurgeComPort();
    // Reads up to the carriage return that ends the answer. The purge before it keeps an earlier
    // line's leftover return from ending the wait too soon.
    for (;;) {
      const uint8_t b = ReadByteLong();
      if (LinkState != kLinkReady) TakeLinkError();
      if (b == 13 || MachineErrorWord != 0) break;
    }
  }
  SendPcNcLine("@M2");
  PurgeComPort();
}

// One axis of a compact machining line.
void AxisPiece(float target, float& last, char letter, std::string& line) {
  const int32_t d = RoundToInt32((double(target) - last) * 1000.0);
  if (d == 0) return;
  const std::string relative = std::to_string(d);
  const std::string absolute = Micro(target);
  // At equal length the absolute form wins: from 0 to 5 mm both read 5000, so X5000 goes out,
  // while 10 to 10.25 mm gives x250.
  if (relative.size() < absolute.size()) line += char(letter + ('a' - 'A')) + relative;
  else line += letter + absolute;
  // Advances by the rounded step and not to the target, so fractions of a micrometre stay in the
  // next difference: two moves of 0.0004 mm send first nothing, then 1.
  last = float(double(last) + d / 1000.0);
}

void PcNcMove(TMachineRec&, uint8_t mode, float x, float y, float z) {
  TPcNcStateRec* s = g_state.get();
  if (!s) return;
  const std::string full = "X" + Micro(x) + "Y" + Micro(y) + "Z" + Micro(z);
  if (mode != 0) {
    SendPcNcLine("V0," + full);
    s->LastX = x, s->LastY = y, s->LastZ = z;
    s->ModeFlag = 1;
    return;
  }
  // Names all three axes in full, even after a rapid move, so that the differences begin from a
  // known point.
  if (s->FirstMove) {
    SendPcNcLine("V9," + full);
    s->LastX = x, s->LastY = y, s->LastZ = z;
    s->FirstMove = 0;
    s->ModeFlag = 0;
    return;
  }
  std::string line;
  AxisPiece(x, s->LastX, 'X', line);
  AxisPiece(y, s->LastY, 'Y', line);
  AxisPiece(z, s->LastZ, 'Z', line);
  if (line.empty()) return;
  if (s->ModeFlag) {
    line = "V9," + line;
    s->ModeFlag = 0;
  }
  SendPcNcLine(line);
}

void SetModeFlag() {
  if (g_state) g_state->ModeFlag = 1;
}

void ModeFlagAndPurge() {
  if (!g_state) return;
  g_state->ModeFlag = 1;
  PurgeComPort();
}

void PcNcSpeed(TMachineRec&, float v) {
  if (!g_state) return;
  SendPcNcLine("G9," + RoundedText(double(v) * 1000.0));
  ModeFlagAndPurge();
}

void PcNcClose(TMachineRec&, bool) {
  if (!g_state) return;
  SendPcNcLine("@M0");
  CloseComPort();
  g_state.reset();
}

}  // namespace

TMachineDriverOps PcNcDriverOps() {
  TMachineDriverOps ops;
  ops.Open = PcNcOpen;
  ops.Move = PcNcMove;
  ops.SetSpeedXY = PcNcSpeed;
  ops.SetSpeedZ = PcNcSpeed;
  ops.Close = PcNcClose;
  ops.EndRun = [](TMachineRec&) { ModeFlagAndPurge(); };
  ops.HandModeOn = [](TMachineRec&) { ModeFlagAndPurge(); };
  ops.HandModeOff = [](TMachineRec&) { ModeFlagAndPurge(); };
  ops.ReadHandPosition = [](TMachineRec&, float&, float&, int16_t*) -> int32_t {
    ModeFlagAndPurge();
    return 0;
  };
  ops.SetOutput = [](TMachineRec&, float, float) { SetModeFlag(); };
  ops.WorkOff = [](TMachineRec&) { SetModeFlag(); };
  ops.WorkOn = [](TMachineRec&) { SetModeFlag(); };
  ops.SetSpindleSpeed = [](TMachineRec&, float) { SetModeFlag(); };
  ops.ChangeTool = [](int16_t, TMachineRec&) { SetModeFlag(); };
  ops.AuxOn = [](TMachineRec&) { SetModeFlag(); };
  ops.AuxOff = [](TMachineRec&) { SetModeFlag(); };
  ops.SpindleOn = [](TMachineRec&) { SetModeFlag(); };
  ops.SpindleOff = [](TMachineRec&) { SetModeFlag(); };
  ops.MeasureZ = [](TMachineRec&) -> float {
    SetModeFlag();
    return 0.0f;
  };
  return ops;
}

}  // namespace zarn
