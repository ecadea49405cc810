/*
 * Drives the controller with single command bytes and their arguments, offered to the dispatcher
 * as a table of operations. Opening creates the state block, opens port and lamp window and
 * references when needed; closing frees the port but keeps the block, so the last position
 * survives to the next open. The block mirrors what the controller was last told: steps, channel,
 * speed byte and the flags behind the lamps. Command holds everything back once the machine error
 * word is set, so one failure silences the commands after it. Pausing saves the flags from which
 * resuming restores the outputs. The probe search opens and closes the link itself.
 */
#include "machine/drivers/mcg_driver.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machine/drivers/driver_transport.h"
#include "machine/serial_link.h"
#include "platform/canvas.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

// Owner tag of the state block: State hands the block out only when it carries this number.
constexpr uint8_t kMcg = 2;

// Flags of the display, one row each.
constexpr uint16_t kFlagLinkOn = 0x4;
constexpr uint16_t kFlagSpindle = 0x8;
constexpr uint16_t kFlagReleased = 0x10;
constexpr uint16_t kFlagFlap = 0x20;
constexpr uint16_t kFlagHand = 0x40;
constexpr uint16_t kFlagSpray = 0x80;
constexpr uint16_t kFlagExtraction = 0x100;
constexpr uint16_t kFlagMeasuring = 0x200;
constexpr uint16_t kFlagWaiting = 0x400;
constexpr uint16_t kFlagChannel = 0x3;

// Command bytes.
constexpr uint8_t kLinkOn = 'U', kLinkOff = 'T', kInitA = 'a', kInitB = 'b', kSpeed = 0x60,
                  kChannel = 'f', kReference = 'A', kOutputOn = 'h', kOutputOff = 'g',
                  kOutputThird = '{', kWait = 't', kSpindleSpeed = 0x80, kAbsolute = '0',
                  kReadyPoll = 'l', kSwitches = 0x8E, kPosition = '5', kMeasure = '7',
                  kMeasureDone = '3', kHandOn = 'D', kHandOff = 'E';

// The largest step count that fits three signed bytes, 2^23 - 1.
constexpr int32_t kMax24 = 8388607;
// A machine error kind: an operation the controller cannot carry out.
constexpr uint16_t kErrorRefused = 9;
// Step sizes of McgProbeSearch in mm, coarse to fine; the last one sets the resolution of the
// result.
constexpr float kProbeSteps[] = {1.0f, 0.2f, 0.04f, 0.008f, 0.001f};

// A Display.Background other than 0 stands for an open window, here and in the display functions.
struct TMcgStateRec : TDriverStateBlock {
  TMcgStateRec() : TDriverStateBlock(kMcg) {}
  ~TMcgStateRec() override {
    if (Display.Background != 0) CloseWindow(Display);
  }
  // Last commanded position in machine steps; RelativeMove measures its distances from here.
  int32_t X = 0, Y = 0, Z = 0;
  // Last channel and, below, last speed byte sent; 255 matches no real value, so it forces the
  // next send.
  uint8_t LastChannel = 255;
  uint8_t LastSpeed = 255;
  // Starts at 1, so that a new block references at its first open.
  uint8_t ReferencePending = 1;
  TWindowRec Display{};
  uint16_t Flags = 0;
  // The flags as drawn in the window; 0xFFFF stands for nothing drawn yet.
  uint16_t FlagsShown = 0xFFFF;
  // The flags at the last pause, read by McgResume.
  uint16_t SavedFlags = 0;
};

// Null when there is no block or another driver owns it; callers test for that before they touch
// the state.
TMcgStateRec* State() {
  return DriverStateBlock && DriverStateBlock->Owner == kMcg
             ? dynamic_cast<TMcgStateRec*>(DriverStateBlock.get())
             : nullptr;
}

// Replaces a block of another driver as well, since State returns null for it.
TMcgStateRec& EnsureState() {
  if (!State()) DriverStateBlock = std::make_unique<TMcgStateRec>();
  return *State();
}

// --- The display -----------------------------------------------------------------

struct TRowText {
  uint16_t Bit;
  int16_t On;  // language texts
  int16_t Off;
};
constexpr TRowText kRows[] = {
    {kFlagLinkOn, 9739, 9740},    {kFlagSpindle, 9741, 9742},    {kFlagReleased, 9743, 9744},
    {kFlagFlap, 9745, 9746},      {kFlagHand, 9747, 9748},       {kFlagSpray, 9749, 9750},
    {kFlagExtraction, 9751, 9752}, {kFlagMeasuring, 9753, 9754}, {kFlagWaiting, 9755, 9756},
};
// A row's text is drawn this wide, so that it covers the longer one before.
constexpr int16_t kRowTextWidth = 16;
constexpr const char* kChannelAxes[] = {"Z", "A", "E1", "E2"};
// The channel's text stands before its four squares.
constexpr size_t kChannelTextWidth = 7;

void UpdateDisplay(TMcgStateRec& s) {
  TWindowRec& w = s.Display;
  if (w.Background == 0 || s.Flags == s.FlagsShown) return;
  // Text cells are 8 by 16 pixels: a window at X1 847, Y1 568 gives first row 37 and column 109.
  const int16_t firstRow = int16_t(w.Y1 / 16 + 2);
  const int16_t column = int16_t(w.X1 / 8 + 4);
  const uint16_t changed = s.Flags ^ s.FlagsShown;
  int16_t row = 1;
  for (const TRowText& r : kRows) {
    if (changed & r.Bit) {
      const bool on = s.Flags & r.Bit;
      DrawBitmapResource(w.X1 + 5, (firstRow + row - 1) * 16 + 2, 25, 25,
                         on ? "AktionEin" : "AktionAus", platform::kRop3SrcCopy);
      WriteTextCellPlain(column, int16_t(firstRow + row - 1), GetText(on ? r.On : r.Off, kRowTextWidth),
                         0, 260);
    }
    ++row;
  }
  // 0xFFFF has both channel bits set, so a first drawing on channel 3 would show no difference in
  // the XOR; the second test covers that case.
  if ((changed & kFlagChannel) || s.FlagsShown == 0xFFFF) {
    const int16_t textRow = int16_t(firstRow + 9);
    const uint16_t channel = s.Flags & kFlagChannel;
    std::string text = GetText(9757, -4) + " " + kChannelAxes[channel];
    // The fixed width lets a short axis name wipe out a longer one drawn before.
    text.resize(kChannelTextWidth, ' ');
    WriteTextCellPlain(column, textRow, text, 0, 260);
    const int32_t x0 = (column + 8) * 8, y0 = textRow * 16 + 3;
    // A two by two grid with 7 pixels from square to square: channel 2 is the lower left one.
    for (uint16_t i = 0; i < 4; ++i) {
      const int32_t x = x0 + int32_t(i % 2) * 7, y = y0 + int32_t(i / 2) * 7;
      SetFillStyle(1, i == channel ? 12 : 10);
      DrawFilledRect(x, y, x + 4, y + 4);
    }
  }
  s.FlagsShown = s.Flags;
}

// Clearing comes last, so a bit named in both masks ends up cleared.
void SetFlags(TMcgStateRec& s, uint16_t set, uint16_t clear) {
  s.Flags = uint16_t((s.Flags | set) & ~clear);
  UpdateDisplay(s);
}

void OpenDisplay(TMcgStateRec& s) {
  if (s.Display.Background != 0) return;
  int16_t lastColumn = 0, lastRow = 0;
  GetClientSize(lastColumn, lastRow);
  TWindowRec& w = s.Display;
  w.X2 = lastColumn;
  w.X1 = int16_t(lastColumn - 176);
  // Keeps the window in step with the 16-pixel text rows: a lastRow of 767 gives (48 - 12) * 16 -
  // 8 = 568.
  w.Y1 = int16_t(((lastRow + 1) / 16 - 12) * 16 - 8);
  w.Y2 = int16_t(w.Y1 + 194);
  w.Rows = 13;
  OpenWindow(w);
  DrawWindowFrame(w, GetText(9738, -20));
  // With 0 here and 0xFFFF below, the XOR in UpdateDisplay marks every row as changed. A flag left
  // set would count as already drawn.
  s.Flags = 0;
  s.FlagsShown = 0xFFFF;
  UpdateDisplay(s);
}

void CloseDisplay(TMcgStateRec& s) {
  if (s.Display.Background != 0) CloseWindow(s.Display);
  // Marks the window as closed, so that neither a second call nor the destructor closes it again.
  s.Display.Background = 0;
}

// --- Commands --------------------------------------------------------------------

// A failed link leaves the controller's state unknown, the position
// included: the next open references first.
void CheckLink() {
  if (LinkState == kLinkReady) return;
  SetLinkErrorWord();
  if (TMcgStateRec* s = State()) s->ReferencePending = 1;
}

// A command byte and its arguments; nothing while the machine error word is
// set, arguments only while the link is ready.
void Command(uint8_t command, std::initializer_list<uint8_t> arguments = {}) {
  if (MachineErrorWord != 0) return;
  SendByte(command);
  for (const uint8_t a : arguments)
    if (LinkState == kLinkReady) SendByte(a);
  CheckLink();
}

// Sends only a change of channel. LastChannel has to go back to 255 when the controller may have
// lost its setting, as OpenLink does.
void SelectChannel(TMcgStateRec& s, uint8_t channel) {
  if (channel == s.LastChannel) return;
  Command(kChannel, {uint8_t(0x30 | channel)});
  s.LastChannel = channel;
  // The channel number is itself the value of the two low flag bits: channel 2 sets 0x2 and clears
  // 0x1.
  SetFlags(s, channel, kFlagChannel & ~channel);
}

void SendSpeed(TMcgStateRec& s, uint8_t speed) {
  if (speed == s.LastSpeed) return;
  Command(kSpeed, {uint8_t(speed & 0x7F)});
  s.LastSpeed = speed;
}

// A wait argument is a single byte, so longer waits are split: 600 goes out as 255, 255 and 90.
void MachineWait(int32_t n) {
  for (int32_t i = 0; i < n / 255; ++i) Command(kWait, {255});
  if (n % 255 != 0) Command(kWait, {uint8_t(n % 255)});
}

// Output 12 goes out as 0x3C. The number must stay within 0 to 15, as 0x30 already holds the next
// higher bits.
void OutputOn(uint8_t n) { Command(kOutputOn, {uint8_t(0x30 | n)}); }
void OutputOff(uint8_t n) { Command(kOutputOff, {uint8_t(0x30 | n)}); }

// The speed goes out in hundreds as two bytes, high byte first: 30000 becomes 300, sent as 1 and
// 44.
void SpindleSpeedCommand(double speed) {
  const int32_t s = std::clamp(RoundToInt32(speed), int32_t(0), int32_t(50000)) / 100;
  Command(kSpindleSpeed, {uint8_t(s >> 8), uint8_t(s & 0xFF)});
}

int32_t Steps(double mm, float factor) { return RoundToInt32(mm / factor); }

// Two's complement in three bytes, high byte first: -2 becomes FF FF FE. The clamp keeps a value
// out of range from wrapping round to the other sign.
void Push24(int32_t v, uint8_t* out) {
  v = std::clamp(v, -kMax24, kMax24);
  const uint32_t u = uint32_t(v) & 0xFFFFFF;
  out[0] = uint8_t(u >> 16);
  out[1] = uint8_t(u >> 8);
  out[2] = uint8_t(u);
}

// Reverses Push24: the top bit of the first byte counts as -8388608, so FF FF FE gives 8388606 -
// 8388608 = -2.
int32_t Read24(const uint8_t* b) {
  const int32_t low = (b[0] & 0x7F) * 65536 + b[1] * 256 + b[2];
  return b[0] > 0x7F ? low - 8388608 : low;
}

// An absolute move on channel 1 with the highest speed byte. Both settings stay in force
// afterwards.
void RapidMove(const TMachineRec& rec, TMcgStateRec& s, float x, float y, float z) {
  SelectChannel(s, 1);
  SendSpeed(s, 127);
  s.X = Steps(x, rec.AxisFactor[0]);
  s.Y = Steps(y, rec.AxisFactor[1]);
  s.Z = Steps(z, rec.AxisFactor[2]);
  uint8_t b[9];
  Push24(s.X, b);
  Push24(s.Y, b + 3);
  Push24(s.Z, b + 6);
  // With an error set before the call, Command sends nothing; only a failure during this very move
  // asks for a new reference here.
  const bool wasBlocked = MachineErrorWord != 0;
  Command(kAbsolute, {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]});
  if (!wasBlocked && MachineErrorWord != 0) s.ReferencePending = 1;
}

// Sends the distance from the stored steps to the target. The target is rounded, not the distance,
// so rounding errors do not add up over many short moves. A distance of zero sends nothing.
void RelativeMove(const TMachineRec& rec, TMcgStateRec& s, float x, float y, float z) {
  const int32_t tx = Steps(x, rec.AxisFactor[0]), ty = Steps(y, rec.AxisFactor[1]),
                tz = Steps(z, rec.AxisFactor[2]);
  // 64 bits, as the difference of two 32-bit positions can overflow.
  int64_t m[3] = {int64_t(tx) - s.X, int64_t(ty) - s.Y, int64_t(tz) - s.Z};
  // The directions travel as bits of the command byte and the amounts without a sign.
  uint8_t bits = 0;
  if (m[0] < 0) bits |= 0x04;
  if (m[1] < 0) bits |= 0x02;
  if (m[2] < 0) bits |= 0x01;
  for (int64_t& v : m) v = v < 0 ? -v : v;
  const bool wasBlocked = MachineErrorWord != 0;
  // Splits a distance above 65535 steps into parts that keep the axes roughly in proportion. For X
  // 100000 and Y 3, n is 2 and the first part is 50000 and 1; the remaining 50000 and 2 then go
  // out as one part. Dividing what is left anew each time brings every axis to exactly zero.
  while ((m[0] | m[1] | m[2]) != 0 && MachineErrorWord == 0) {
    const int64_t largest = std::max({m[0], m[1], m[2]});
    const int64_t n = (largest + 65534) / 65535;
    const int64_t p[3] = {m[0] / n, m[1] / n, m[2] / n};
    // The short command has one byte for each axis, so it serves only when all three amounts fit;
    // the long one has two, high byte first.
    if (p[0] <= 255 && p[1] <= 255 && p[2] <= 255) {
      Command(uint8_t(0x18 | bits), {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])});
    } else {
      Command(uint8_t(0x28 | bits), {uint8_t(p[0] >> 8), uint8_t(p[0]), uint8_t(p[1] >> 8),
                                     uint8_t(p[1]), uint8_t(p[2] >> 8), uint8_t(p[2])});
    }
    for (int i = 0; i < 3; ++i) m[i] -= p[i];
  }
  s.X = tx, s.Y = ty, s.Z = tz;
  // A move cut short leaves the machine somewhere else: reference first.
  if (!wasBlocked && MachineErrorWord != 0) s.ReferencePending = 1;
}

// --- Link -------------------------------------------------------------------------

// The opening steps; `withWork` switches spraying and extraction as asked.
void OpenLink(TMachineRec& rec, bool withWork) {
  // Clears a failure left by an earlier session, which would otherwise fail the checks below.
  LinkState = kLinkReady;
  TMcgStateRec& s = EnsureState();
  // A link still marked as on keeps its port; the steps after this are sent over it again.
  if (!(s.Flags & kFlagLinkOn)) {
    OpenDriverPort(rec);
    if (LinkState > 0) SetLinkErrorWord();
  }
  // Has to come before the link flag is set, because a newly opened window starts with all flags
  // cleared.
  OpenDisplay(s);
  if (MachineErrorWord != 0) return;
  SendByteWaitReady(kLinkOn);
  if (LinkState != kLinkReady) {
    SetLinkErrorWord();
    CloseDisplay(s);
    CloseComPort();
    s.Flags = 0;
    return;
  }
  SetFlags(s, kFlagLinkOn, 0);
  Command(kInitA, {1});
  Command(kInitB, {uint8_t(rec.McgOpenValue)});
  // Setting both memories to 255 makes channel and speed go out again, whatever was sent in an
  // earlier session.
  s.LastSpeed = 255;
  SendSpeed(s, 127);
  s.LastChannel = 255;
  SelectChannel(s, 1);
  // A pending reference runs even when the record does not ask for one at open. The stored steps
  // restart at 0 with it, as later relative moves count from there.
  if (rec.ReferenceAtOpen == 'J' || s.ReferencePending) {
    Command(kReference, {'0'});
    s.X = s.Y = s.Z = 0;
    s.ReferencePending = 0;
    Delay(500);
  }
  MachineWait(100);
  if (withWork && rec.Aux2 == 'J') {
    OutputOn(0);
    SetFlags(s, kFlagSpray, 0);
  }
  if (withWork && rec.Aux1 == 'J') {
    OutputOn(8);
    SetFlags(s, kFlagExtraction, 0);
  }
  if (rec.SpindleOutput > 0 && rec.SpindleControl == 'J') SpindleSpeedCommand(0);
  MachineWait(255);
  UpdateDisplay(s);
}

// Switches outputs off only while no machine error is set; after an error just the port and the
// window are closed.
void CloseLink(TMachineRec& rec) {
  TMcgStateRec* s = State();
  if (!s) {
    CloseComPort();
    return;
  }
  if (MachineErrorWord == 0) {
    OutputOff(0);
    SetFlags(*s, 0, kFlagSpray);
    OutputOff(1);
    SetFlags(*s, 0, kFlagReleased);
    OutputOff(8);
    SetFlags(*s, 0, kFlagExtraction);
    OutputOff(12);
    OutputOff(13);
    SetFlags(*s, 0, kFlagSpindle);
    if (rec.SpindleOutput > 0 && rec.SpindleControl == 'J') SpindleSpeedCommand(0);
    SendByteWaitReady(kLinkOff);
    SetFlags(*s, 0, kFlagLinkOn);
    CheckLink();
  }
  CloseComPort();
  // Cleared even when an error held the commands back: a link flag left set would make the next
  // OpenLink skip opening the port.
  s->Flags = 0;
  CloseDisplay(*s);
}

// Polls until the controller answers with one of three ready bytes; any other answer polls again.
// A failed link ends the loop through the error word that CheckLink sets. If that word is set on
// entry, nothing is polled and the result is just the link state.
bool WaitReady(TMcgStateRec& s) {
  SetFlags(s, kFlagWaiting, 0);
  Delay(10);
  PurgeComPort();
  while (MachineErrorWord == 0) {
    SendByte(kReadyPoll);
    const uint8_t b = ReadByteWait();
    const bool ready = LinkState == kLinkReady && (b == ' ' || b == '$' || b == 'E');
    PurgeComPort();
    CheckLink();
    if (ready) break;
  }
  const bool result = LinkState == kLinkReady;
  SetFlags(s, 0, kFlagWaiting);
  return result;
}

// --- Operations -------------------------------------------------------------------

void McgOpen(TMachineRec& rec, const TToolRec*) { OpenLink(rec, true); }

// Mode 0 moves with the channel and speed set last, and a rapid move changes both. A speed call
// therefore has to come between a rapid move and a slower relative one.
void McgMove(TMachineRec& rec, uint8_t mode, float x, float y, float z) {
  TMcgStateRec* s = State();
  if (!s) return;
  if (mode != 0) RapidMove(rec, *s, x, y, z);
  else RelativeMove(rec, *s, x, y, z);
}

// XY speeds use channel 2 and the X factor, Z speeds channel 0 and the Z factor.
void McgSpeedXY(TMachineRec& rec, float v) {
  if (TMcgStateRec* s = State()) {
    SelectChannel(*s, 2);
    SendSpeed(*s, McgSpeedByte(v, rec.AxisFactor[0]));
  }
}

void McgSpeedZ(TMachineRec& rec, float v) {
  if (TMcgStateRec* s = State()) {
    SelectChannel(*s, 0);
    SendSpeed(*s, McgSpeedByte(v, rec.AxisFactor[2]));
  }
}

void McgSpindleSpeed(TMachineRec& rec, float speed) {
  speed = std::min(speed, float(rec.MaxSpindle));
  // Applied last, so the minimum wins if the two limits cross.
  speed = std::max(speed, float(rec.MinSpindle));
  // Without 'J' a speed of 0 goes out; the run-up wait follows in any case.
  if (rec.SpindleOutput > 0) SpindleSpeedCommand(rec.SpindleControl == 'J' ? double(speed) : 0.0);
  MachineWait(RoundToInt32(double(rec.SpindleRunUp) * 1000.0));
}

void McgSpindleOn(TMachineRec&) {
  TMcgStateRec* s = State();
  // The spindle must not start while the tool is released; McgAuxOn holds the other half of this
  // rule.
  if (!s || (s->Flags & kFlagReleased)) return;
  OutputOn(12);
  OutputOn(13);
  SetFlags(*s, kFlagSpindle, 0);
}

void McgSpindleOff(TMachineRec& rec) {
  TMcgStateRec* s = State();
  if (!s) return;
  OutputOff(12);
  OutputOff(13);
  MachineWait(RoundToInt32(double(rec.SpindleRunUp) * 1000.0));
  SetFlags(*s, 0, kFlagSpindle);
}

void McgAuxOn(TMachineRec& rec) {
  TMcgStateRec* s = State();
  if (!s) return;
  // The spindle goes off, with its wait, before output 1 releases the tool.
  if (s->Flags & kFlagSpindle) McgSpindleOff(rec);
  OutputOn(1);
  SetFlags(*s, kFlagReleased, 0);
  MachineWait(RoundToInt32(rec.ToolReleaseWait));
}

void McgAuxOff(TMachineRec& rec) {
  TMcgStateRec* s = State();
  if (!s) return;
  OutputOff(1);
  SetFlags(*s, 0, kFlagReleased);
  MachineWait(RoundToInt32(rec.ToolReleaseWait));
}

void McgSetOutput(TMachineRec&, float stateValue, float outputValue) {
  const int32_t n = RoundToInt32(outputValue);
  const int32_t state = RoundToInt32(stateValue);
  if (n < 0 || n > 16) return;
  // Output bytes are 0x30 OR the controller output: from operation output
  // 14 on they would switch the controller's outputs 0 to 2 (tool release
  // among them).
  if (n > 13) {
    if (MachineErrorWord == 0) MachineErrorWord = kErrorRefused;
    return;
  }
  // Controller outputs 0 and 1 belong to spraying and tool release, so the operation outputs begin
  // at 2: output 3 becomes 5, sent as 0x35.
  const uint8_t out = uint8_t(n + 2);
  switch (state) {
    case 1: OutputOn(out); break;
    case 2: OutputOff(out); break;
    case 3:
      // This command takes the plain number without 0x30 and only up to 7, so state 3 does nothing
      // from operation output 6 on.
      if (out <= 7) Command(kOutputThird, {out});
      break;
    default: break;
  }
}

// Switches back on what McgPause found on. The flap is closed unless it was already open at the
// pause.
void McgResume(TMachineRec& rec) {
  TMcgStateRec* s = State();
  if (!s) return;
  const uint16_t saved = s->SavedFlags;
  if (saved & kFlagSpindle) McgSpindleOn(rec);
  if (!(saved & kFlagFlap)) {
    OutputOff(2);
    OutputOff(7);
    SetFlags(*s, 0, kFlagFlap);
  }
  if (saved & kFlagSpray) {
    OutputOn(0);
    SetFlags(*s, kFlagSpray, 0);
  }
  if (saved & kFlagExtraction) {
    OutputOn(8);
    SetFlags(*s, kFlagExtraction, 0);
  }
  UpdateDisplay(*s);
}

// Approaches at Z 0, moves to ToolProbeZ and lets the controller measure from there. The result is
// in mm; 0 also stands for a failed link, which only the error word tells apart.
float McgMeasureZ(TMachineRec& rec) {
  TMcgStateRec* s = State();
  if (!s) return 0.0f;
  const float sx = rec.ToolProbeX, sy = rec.ToolProbeY;
  RapidMove(rec, *s, sx, sy, 0);
  RelativeMove(rec, *s, sx, sy, rec.ToolProbeZ);
  SelectChannel(*s, 3);
  SendSpeed(*s, McgSpeedByte(rec.ProbeSpeed / 0.06f, rec.AxisFactor[2]));
  Delay(100);
  PurgeComPort();
  WaitReady(*s);
  SetFlags(*s, kFlagMeasuring, 0);
  Delay(100);
  PurgeComPort();
  SendByte(kMeasure);
  int32_t reply = 0;
  if (LinkState == kLinkReady) {
    const uint8_t high = ReadByteWait();
    const uint8_t low = ReadByteWait();
    // High byte first: 4 and 210 make 1234 steps, which is 12.34 mm with an axis factor of 0.01.
    reply = high * 256 + low;
    PurgeComPort();
    SendByte(kMeasureDone);
  }
  // Kept now, because the rapid move below can change the link state.
  const bool ok = LinkState == kLinkReady;
  CheckLink();
  SetFlags(*s, 0, kFlagMeasuring);
  if (MachineErrorWord == 0) RapidMove(rec, *s, sx, sy, 0);
  return ok ? float(reply) * rec.AxisFactor[2] : 0.0f;
}

// The reply is a count of 0 to 65535 steps, so -1 is free to mean failure.
float McgProbeMove(TMachineRec& rec, float x, float y, float z) {
  TMcgStateRec* s = State();
  if (!s) return -1.0f;
  RapidMove(rec, *s, x, y, z);
  SelectChannel(*s, 3);
  SendByte(kMeasure);
  const uint8_t high = ReadByteWait();
  const uint8_t low = ReadByteWait();
  SendByte(kMeasureDone);
  if (LinkState != kLinkReady) {
    SetLinkErrorWord();
    return -1.0f;
  }
  return float(high * 256 + low) * rec.AxisFactor[2];
}

void McgHandModeOn(TMachineRec& rec) {
  OpenLink(rec, false);
  TMcgStateRec* s = State();
  if (!s || MachineErrorWord != 0 || !WaitReady(*s)) return;
  Delay(100);
  PurgeComPort();
  Command(kHandOn);
  if (MachineErrorWord != 0) return;
  Delay(100);
  PurgeComPort();
  SendByte(kPosition);
  // The first position reply is thrown away. The repeated purges drop bytes that arrive late, so
  // they do not mix with the replies to later polls.
  ReadByteTimed();
  ReadByteTimed();
  for (int i = 0; i < 5; ++i) {
    Delay(50);
    PurgeComPort();
  }
  PurgeComPort();
  SetFlags(*s, kFlagHand, 0);
}

// Returns 1 with X and Y in mm, or 0 with both at 0. The counter may be null; it goes up with each
// poll the link fails and down with each good one, but not below 0.
int32_t McgReadHandPosition(TMachineRec& rec, float& x, float& y, int16_t* counter) {
  x = y = 0;
  if (MachineErrorWord != 0) return 0;
  // A late reply of an earlier poll does not fail this one.
  LinkState = kLinkReady;
  Delay(10);
  PurgeComPort();
  SendByte(kPosition);
  uint8_t b[9] = {};
  // A reply holds three values of three bytes; the last is read but not used.
  for (uint8_t& v : b) {
    if (LinkState != kLinkReady) break;
    v = ReadByteTimed();
  }
  PurgeComPort();
  if (LinkState != kLinkReady) {
    if (counter) ++*counter;
    return 0;
  }
  x = float(Read24(b)) * rec.AxisFactor[0];
  y = float(Read24(b + 3)) * rec.AxisFactor[1];
  if (counter && *counter > 0) --*counter;
  return 1;
}

void McgHandModeOff(TMachineRec&) {
  TMcgStateRec* s = State();
  if (!s) return;
  Command(kHandOff);
  SetFlags(*s, 0, kFlagHand);
}

void McgClose(TMachineRec& rec, bool) { CloseLink(rec); }

void McgCloseDisplay(TMachineRec&) {
  if (TMcgStateRec* s = State()) CloseDisplay(*s);
}

void ShowProbeText(const std::string& text) { WriteStatusLine(1, text, 12, 261); }

}  // namespace

// Byte 127 stands for 28000 steps per unit of time: with a factor of 0.01 that is a speed of 280,
// so 70 gives 31.75, rounded to 32. Higher speeds stay at 127, and a speed of zero or below gives
// 1.
uint8_t McgSpeedByte(float speed, float factor) {
  double q = double(speed) / (28000.0 * double(factor));
  // A factor of 0 gives infinity or NaN; both count as full speed, as neither converts to a byte.
  if (!std::isfinite(q)) q = 1;
  q = std::min(q, 1.0);
  const double b = std::nearbyint(127.0 * q);
  return uint8_t(b < 1 ? 1 : b);
}

void McgPause(TMachineRec& rec, bool openFlap) {
  TMcgStateRec* s = State();
  if (!s) return;
  WaitReady(*s);
  // Saved once the waiting flag is off again and before any output is switched. A second pause
  // without a resume between would save the outputs as already off.
  s->SavedFlags = s->Flags;
  if (s->Flags & kFlagSpindle) McgSpindleOff(rec);
  if (s->Flags & kFlagSpray) {
    OutputOff(0);
    SetFlags(*s, 0, kFlagSpray);
  }
  if (openFlap && !(s->Flags & kFlagFlap)) {
    OutputOn(2);
    OutputOn(7);
    MachineWait(500);
    SetFlags(*s, kFlagFlap, 0);
  }
  if (s->Flags & kFlagExtraction) {
    OutputOff(8);
    SetFlags(*s, 0, kFlagExtraction);
  }
  UpdateDisplay(*s);
  if (s->SavedFlags & (kFlagReleased | kFlagHand)) ShowError(58);
}

bool McgProbeSearch(uint8_t directionMode, uint8_t liftMode, TMachineRec& rec, float startX,
                    float startY, float startZ, float angleDegrees, float maxTravel, float& outX,
                    float& outY, float& outZ) {
  outX = startX, outY = startY, outZ = startZ;
  OpenLink(rec, false);
  TMcgStateRec* s = State();
  if (!s || MachineErrorWord != 0 || !WaitReady(*s)) return false;
  if (liftMode == 0 || liftMode == 2) RapidMove(rec, *s, startX, startY, 0);
  RapidMove(rec, *s, startX, startY, startZ);
  SelectChannel(*s, 3);
  Delay(100);
  PurgeComPort();
  ShowProbeText(" ");
  const double angle = double(angleDegrees) * 3.141592653589793 / 180.0;
  double d = 0;
  size_t level = 0;
  bool escaped = false, ranOut = false, contact = false;
  float tx = startX, ty = startY, tz = startZ;
  // Each pass steps until the probe touches, goes back one step and continues finer. With the
  // surface at 2.3705 mm the passes touch at 3, 2.4, 2.4, 2.376 and 2.371, starting from 0, 2,
  // 2.2, 2.36 and 2.368.
  for (;;) {
    // Reset for each step size, so that only a touch in the finest pass counts as found.
    contact = false;
    for (;;) {
      d += kProbeSteps[level];
      if (directionMode == 0) {
        tx = float(startX + d * std::cos(angle));
        ty = float(startY + d * std::sin(angle));
        tz = startZ;
      } else {
        tx = startX, ty = startY, tz = float(startZ + d);
      }
      // Esc takes effect after the step in hand, and a touch on that step no longer counts.
      if (CheckEscAbort()) escaped = true;
      // A step beyond the travel is not made; the finer passes still use up what is left. With a
      // travel of 2.5, 3 is skipped and the search goes on from 2.
      if (d > maxTravel) break;
      RelativeMove(rec, *s, tx, ty, tz);
      // Drops old bytes, so that the next byte read is the answer to this switch query.
      PurgeComPort();
      Command(kSwitches);
      uint8_t b = 0;
      if (MachineErrorWord == 0) {
        b = ReadByteWait();
        CheckLink();
      }
      if (MachineErrorWord == 0 && (b & 0x20)) {
        contact = true;
        break;
      }
      if (MachineErrorWord != 0 || escaped) break;
    }
    d -= kProbeSteps[level];
    ++level;
    ranOut = d > maxTravel;
    if (level >= std::size(kProbeSteps) || ranOut || MachineErrorWord != 0 || escaped) break;
  }
  const bool found = contact && level >= std::size(kProbeSteps) && MachineErrorWord == 0 && !escaped;
  if (found) {
    // These still hold the point that touched, although d has already gone back one step.
    outX = tx, outY = ty, outZ = tz;
  } else if (escaped) {
    ShowProbeText(GetText(9732, -39));
  } else if (MachineErrorWord != 0) {
    ShowProbeText(GetText(9733, -39));
  } else {
    ShowProbeText(GetText(9734, -39));
  }
  // Sends nothing when the search ended with a machine error, as Command then holds the move back.
  RapidMove(rec, *s, startX, startY, startZ);
  if (liftMode == 0 || liftMode == 1) RapidMove(rec, *s, startX, startY, 0);
  CloseLink(rec);
  return found;
}

void McgTestProbeInputs(TMachineRec& rec) {
  ClearStatusLine();
  WriteStatusLine(1, GetText(9735, -39), 12, 261);
  OpenLink(rec, false);
  TMcgStateRec* s = State();
  if (!s || MachineErrorWord != 0) return;
  if (WaitReady(*s)) {
    Delay(100);
    PurgeComPort();
    // Each pass shows the latest input byte; when the command fails, the byte stays 0 and the loop
    // ends after showing it.
    do {
      Command(kSwitches);
      uint8_t b = 0;
      if (MachineErrorWord == 0) b = ReadByteWait();
      std::string text;
      ByteToBinaryText(b, text);
      text += " " + GetText(b == 0xFF ? 9737 : 9736, 11);
      WriteTextCellPlain(1, 2, text, 0, 260);
    } while (!CheckEscAbort() && LinkState <= 0 && MachineErrorWord == 0);
    CloseLink(rec);
  }
  ClearStatusLine();
}

// A block owned by another driver is left alone.
void FreeMcgState() {
  if (TMcgStateRec* s = State()) CloseDisplay(*s);
  if (DriverStateBlock && DriverStateBlock->Owner == kMcg) DriverStateBlock.reset();
}

TMachineDriverOps McgDriverOps() {
  TMachineDriverOps ops;
  ops.Open = McgOpen;
  ops.Move = McgMove;
  ops.SetSpeedXY = McgSpeedXY;
  ops.SetSpeedZ = McgSpeedZ;
  ops.SetSpindleSpeed = McgSpindleSpeed;
  ops.SpindleOn = McgSpindleOn;
  ops.SpindleOff = McgSpindleOff;
  ops.AuxOn = McgAuxOn;
  ops.AuxOff = McgAuxOff;
  ops.SetOutput = McgSetOutput;
  // Work-off opens the flap only when the record says so; direct callers of McgPause choose for
  // themselves.
  ops.WorkOff = [](TMachineRec& rec) { McgPause(rec, rec.McgFlapWhilePaused == 'J'); };
  ops.WorkOn = McgResume;
  ops.MeasureZ = McgMeasureZ;
  ops.ProbeMove = McgProbeMove;
  ops.HandModeOn = McgHandModeOn;
  ops.ReadHandPosition = McgReadHandPosition;
  ops.HandModeOff = McgHandModeOff;
  ops.Close = McgClose;
  ops.CloseDisplay = McgCloseDisplay;
  return ops;
}

}  // namespace zarn
