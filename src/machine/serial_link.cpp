#include "machine/serial_link.h"

#include <functional>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "ui/info_panel.h"
#include "ui/status_line.h"

namespace zarn {

bool ComPortOpen = false;
int16_t LinkState = 0;
uint8_t LinkHandshake = 1;
uint8_t LinkByteDelay = 0;
int32_t BusyMessageDelay = 2000;
uint16_t MachineErrorWord = 0;
std::unique_ptr<TDriverStateBlock> DriverStateBlock;

namespace {

platform::SerialPort g_port;
// The settings of the last successful open, for ReapplyComState.
platform::SerialState g_savedState;
bool g_savedStateSet = false;

constexpr uint32_t kInputWaitMs = 30000;
constexpr uint32_t kTimedReadMs = 500;
constexpr uint32_t kBusyQuestionMs = 600000;
constexpr int16_t kTextAbortQuestion = 29;
// One round of a wait: the port is looked at, then this much time passes.
constexpr uint32_t kSliceMs = 10;
constexpr int16_t kWaitTextColour = 261;
constexpr int16_t kWaitBackground = 12;

enum class WaitOn { Nothing, Input, Output };

// The link ends with state 8 once the other end has gone.
bool HungUp() {
  if (!ComPortOpen) return false;
  if (!g_port.HungUp()) g_port.WaitReadable(0);
  if (!g_port.HungUp()) return false;
  LinkState = kLinkClosed;
  return true;
}

// Lets one slice of time pass. With the real clock the port's own wait
// does the sleeping and wakes early when the port is ready; a test's clock
// is only asked to move on.
void WaitSlice(WaitOn on) {
  const bool real = platform::RealClockInstalled();
  // Input already waiting would end the port's wait at once, every round:
  // a wait for an XON behind unread bytes sleeps instead.
  if (ComPortOpen && on == WaitOn::Input && g_port.BytesWaiting() == 0)
    g_port.WaitReadable(real ? int(kSliceMs) : 0);
  else if (ComPortOpen && on == WaitOn::Output) g_port.WaitWritable(real ? int(kSliceMs) : 0);
  else {
    Delay(kSliceMs);
    return;
  }
  if (!real) Delay(kSliceMs);
}

void ShowWaitingMessage() {
  WriteStatusLine(1, GetText(kTextLinkWaiting, -40), kWaitBackground, kWaitTextColour);
  ClearKeyQueue();
}

// The busy wait of the link while `busy` holds: the waiting message after
// the busy message delay, then Escape; after 10 minutes the question
// whether to give up. A message shown turns a pending error code of 0 into
// -1.
void BusyWait(const std::function<bool()>& busy, WaitOn on) {
  uint32_t start = GetTicks();
  bool shown = false;
  while (busy()) {
    if (HungUp()) break;
    const uint32_t elapsed = GetTicks() - start;
    if (elapsed > kBusyQuestionMs) {
      if (AskYesNo(GetText(kTextLinkWaiting, -40) + "\r\n" + GetText(kTextAbortQuestion, -40))) {
        LinkState = kLinkGivenUp;
        break;
      }
      start = GetTicks();
    } else if (!shown && elapsed > uint32_t(BusyMessageDelay)) {
      ShowWaitingMessage();
      shown = true;
    }
    if (shown && CheckEscAbort()) {
      LinkState = kLinkEscape;
      break;
    }
    WaitSlice(on);
  }
  if (shown) {
    ClearStatusLine();
    if (PendingErrorCode == 0) PendingErrorCode = -1;
  }
}

bool PortNotWritable() { return g_port.WaitWritable(0) == platform::PortResult::NotYet; }

void ByteDelay() {
  if (LinkByteDelay > 0) Delay(LinkByteDelay);
}

// Reads a byte within `limitMs`; `lateState` when none came.
bool ReadWithin(uint32_t limitMs, uint8_t& byte) {
  const uint32_t start = GetTicks();
  for (;;) {
    const platform::PortResult r = g_port.ReadByte(byte);
    if (r == platform::PortResult::Done) return true;
    if (r == platform::PortResult::HangUp || HungUp()) {
      LinkState = kLinkClosed;
      return false;
    }
    if (GetTicks() - start > limitMs) return false;
    WaitSlice(WaitOn::Input);
  }
}

}  // namespace

std::string ComDevicePath(uint8_t port) {
  if (port == 0) return std::string();
  if (auto stored = ReadStoreValue("com" + std::to_string(port)); stored && !stored->empty())
    return *stored;
  return "/dev/ttyS" + std::to_string(port - 1);
}

void OpenComPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t dataBits,
                 uint8_t handshake, uint8_t byteDelay) {
  if (ComPortOpen) {
    g_port.Close();
    ComPortOpen = false;
  }
  LinkState = kLinkClosed;
  if (!g_port.Open(ComDevicePath(port))) return;
  ComPortOpen = true;
  LinkState = kLinkNotConfigured;
  LinkByteDelay = byteDelay;

  platform::SerialState state;
  g_port.GetState(state);
  state.Baud = baud;
  state.DataBits = dataBits;
  switch (parity) {
    case ' ': state.Parity = 'S'; break;
    case 'E':
    case 'N':
    case 'O': state.Parity = parity; break;
    default:
      // A port that cannot be set up is not left open.
      CloseComPort();
      return;
  }
  if (stopBits != 1 && stopBits != 2) {
    CloseComPort();
    return;
  }
  state.StopBits = stopBits;
  state.ParityCheck = true;
  LinkHandshake = handshake;
  state.SendFlowControl = state.ReceiveFlowControl = handshake == 3;
  state.XonChar = 17;
  state.XoffChar = 19;
  if (!g_port.SetState(state)) {
    CloseComPort();
    return;
  }
  g_port.Purge(true, true);
  g_port.RaiseDtrRts();
  g_savedState = state;
  g_savedStateSet = true;
  LinkState = kLinkReady;
}

bool ReapplyComState() {
  if (!ComPortOpen || !g_savedStateSet) return false;
  return g_port.SetState(g_savedState);
}

void CloseComPort() {
  if (!ComPortOpen) return;
  g_port.Purge(true, true);
  g_port.Close();
  ComPortOpen = false;
}

uint16_t BytesWaiting() {
  if (!ComPortOpen) return 0;
  const uint32_t n = g_port.BytesWaiting();
  return uint16_t(n > 0xFFFF ? 0xFFFF : n);
}

void WaitForInput() {
  if (!ComPortOpen) {
    LinkState = kLinkClosed;
    return;
  }
  if (BytesWaiting() > 0) return;
  const uint32_t start = GetTicks();
  bool shown = false;
  while (BytesWaiting() == 0) {
    if (HungUp()) break;
    const uint32_t elapsed = GetTicks() - start;
    if (elapsed > kInputWaitMs) {
      LinkState = kLinkTimeout;
      break;
    }
    if (!shown && elapsed > uint32_t(BusyMessageDelay)) {
      ShowWaitingMessage();
      shown = true;
    }
    if (shown && CheckEscAbort()) {
      LinkState = kLinkEscape;
      break;
    }
    WaitSlice(WaitOn::Input);
  }
  if (shown) ClearStatusLine();
}

uint8_t ReadByteRaw() {
  uint8_t byte = 0;
  if (!ComPortOpen) return 0;
  if (g_port.ReadByte(byte) == platform::PortResult::Done) return byte;
  if (g_port.HungUp()) LinkState = kLinkClosed;
  return 0;
}

uint8_t ReadByteLong() {
  if (!ComPortOpen) {
    LinkState = kLinkClosed;
    return ' ';
  }
  WaitForInput();
  if (LinkState != kLinkReady) return ' ';
  return ReadByteRaw();
}

uint8_t ReadByteTimed() {
  if (!ComPortOpen) {
    LinkState = kLinkClosed;
    return 0;
  }
  uint8_t byte = 0;
  if (ReadWithin(kTimedReadMs, byte)) return byte;
  if (LinkState != kLinkClosed) LinkState = kLinkTimeout;
  return 0;
}

uint8_t ReadByteWait() {
  if (!ComPortOpen) {
    LinkState = kLinkClosed;
    return ' ';
  }
  for (;;) {
    if (CheckEscAbort()) {
      LinkState = kLinkReadStopped;
      return ' ';
    }
    uint8_t byte = 0;
    const platform::PortResult r = g_port.ReadByte(byte);
    if (r == platform::PortResult::Done) return byte;
    if (r == platform::PortResult::HangUp || HungUp()) {
      LinkState = kLinkClosed;
      return ' ';
    }
    WaitSlice(WaitOn::Input);
  }
}

uint8_t ReadByteWithin(int32_t limitMs) {
  if (!ComPortOpen) {
    LinkState = kLinkClosed;
    return ' ';
  }
  uint8_t byte = 0;
  if (ReadWithin(limitMs < 0 ? 0 : uint32_t(limitMs), byte)) return byte;
  if (LinkState != kLinkClosed) LinkState = kLinkReadStopped;
  return ' ';
}

bool IsSendBlocked() {
  if (!ComPortOpen || g_port.HungUp()) return false;
  if (LinkHandshake == 255) return false;
  if (LinkHandshake == 3) return g_port.SendHeld();
  bool cts = true, dsr = true;
  // Lines that cannot be read never count as busy.
  if (!g_port.ReadModemLines(cts, dsr)) return false;
  return LinkHandshake == 1 ? !cts : !dsr;
}

void WaitWhileBlocked() {
  // A link already given up or stopped starts no further wait: the caller
  // sends nothing more anyway.
  if (LinkState != kLinkReady) return;
  if (HungUp()) return;
  if (!IsSendBlocked()) return;
  // An XOFF is lifted by an XON arriving, so the wait watches the input.
  BusyWait(IsSendBlocked, LinkHandshake == 3 ? WaitOn::Input : WaitOn::Nothing);
}

void WriteByteRaw(uint8_t byte) {
  if (!ComPortOpen) return;
  for (;;) {
    const platform::PortResult r = g_port.WriteByte(byte);
    if (r == platform::PortResult::Done) return;
    if (r == platform::PortResult::HangUp) {
      LinkState = kLinkClosed;
      return;
    }
    if (LinkState != kLinkReady) return;
    // A port that does not take the byte while the line does not count as
    // busy (no modem lines to read) is waited for, never spun on.
    if (IsSendBlocked()) WaitWhileBlocked();
    else BusyWait(PortNotWritable, WaitOn::Output);
    if (LinkState != kLinkReady) return;
  }
}

void SendString(const std::string& text, uint8_t terminator) {
  std::string bytes = text;
  bytes.push_back(char(terminator));
  for (const char c : bytes) {
    // Once the link state is not 0 nothing more of the line is sent: a
    // wait given up or stopped ends the line at once.
    if (LinkState != kLinkReady) return;
    ByteDelay();
    WaitWhileBlocked();
    if (ComPortOpen && g_port.HungUp()) {
      LinkState = kLinkClosed;
      return;
    }
    if (LinkState == kLinkReady) WriteByteRaw(uint8_t(c));
  }
}

bool LinkReady() {
  ByteDelay();
  WaitWhileBlocked();
  return LinkState == kLinkReady;
}

void SendByteWaitReady(uint8_t byte) {
  ByteDelay();
  WaitWhileBlocked();
  if (LinkState == kLinkReady) WriteByteRaw(byte);
}

void SendByte(uint8_t byte) {
  ByteDelay();
  // The short busy wait: Escape at any time, the waiting message as in the
  // other waits, no 10-minute question; none once the link is not ready.
  if (LinkState == kLinkReady && !HungUp() && IsSendBlocked()) {
    const uint32_t start = GetTicks();
    bool shown = false;
    while (IsSendBlocked()) {
      if (!shown && GetTicks() - start > uint32_t(BusyMessageDelay)) {
        ShowWaitingMessage();
        shown = true;
      }
      if (CheckEscAbort()) {
        LinkState = kLinkEscape;
        break;
      }
      if (HungUp()) break;
      WaitSlice(LinkHandshake == 3 ? WaitOn::Input : WaitOn::Nothing);
    }
    if (shown) ClearStatusLine();
  }
  WriteByteRaw(byte);
}

void DrainComPort(int32_t limitMs) {
  if (!ComPortOpen || LinkState != kLinkReady) return;
  const uint32_t start = GetTicks();
  do {
    Delay(10);
  } while (g_port.BytesQueuedToSend() > 0 && !g_port.HungUp() &&
           int64_t(GetTicks() - start) < int64_t(limitMs));
}

void PurgeComPort() {
  if (ComPortOpen) g_port.Purge(true, true);
}

void PurgeComInput() {
  if (ComPortOpen) g_port.PurgeInput();
}

}  // namespace zarn
