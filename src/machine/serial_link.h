// The serial link: the one serial port the program drives. Machine drivers
// and the plotter output open, use and close it through these operations;
// only one port is open at a time. Every operation leaves its outcome in the
// link state word; no operation shows a message box of its own but the
// 10-minute question of a machine that stays busy.
//
// "COM" + n is the device named by the settings-store key "com<n>"
// (default /dev/ttyS<n-1>), so that a USB adapter can stand in for a port.
//
// Every wait measures time with GetTicks and sleeps through Delay, so a
// test's manual clock runs them at once. A hang-up of the other end (an
// adapter pulled, a closed pseudo-terminal) ends any wait, read or write at
// once with link state 8; the handle stays until the next OpenComPort or
// CloseComPort.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zarn {

// --- Link globals -------------------------------------------------------------

// True while a port handle is held.
extern bool ComPortOpen;
// Result of the last operation: 0 ready, 5 nothing received in time, 6 busy
// for 10 minutes and given up, 7 opened but not configured, 8 not opened or
// closed (or hung up), 9 a read stopped by Escape or its own time limit,
// 1000 a wait stopped with Escape.
extern int16_t LinkState;
// How a busy machine is detected: 1 CTS off, 2 (and any other value) DSR
// off, 3 XOFF received, 255 never.
extern uint8_t LinkHandshake;
// Milliseconds before every byte sent; 0 none.
extern uint8_t LinkByteDelay;
// How long a wait runs before its waiting message appears (2000 at start).
extern int32_t BusyMessageDelay;

// The machine error word: low byte the kind, high byte a detail; 0 no error.
extern uint16_t MachineErrorWord;

// The state a driver keeps between machine operations; it begins with the
// machine type that owns it.
struct TDriverStateBlock {
  explicit TDriverStateBlock(uint8_t owner) : Owner(owner) {}
  virtual ~TDriverStateBlock() = default;
  uint8_t Owner;
};
// The driver state block; only one exists at a time.
extern std::unique_ptr<TDriverStateBlock> DriverStateBlock;

// Link state values.
constexpr int16_t kLinkReady = 0;
constexpr int16_t kLinkTimeout = 5;
constexpr int16_t kLinkGivenUp = 6;
constexpr int16_t kLinkNotConfigured = 7;
constexpr int16_t kLinkClosed = 8;
constexpr int16_t kLinkReadStopped = 9;
constexpr int16_t kLinkEscape = 1000;

// The waiting message and the question after 10 minutes.
constexpr int16_t kTextLinkWaiting = 759;

// The device of "COM" + port.
std::string ComDevicePath(uint8_t port);

// --- Operations -----------------------------------------------------------------

// Opens and configures "COM" + port (closing a port that was open); link
// state 0 on success, 8 when the device cannot be opened, 7 (and nothing
// left open) when it cannot be configured: a parity letter other than
// blank (space parity), "E", "N", "O", a stop-bit kind other than 1 or 2,
// data bits or a baud rate the port does not know.
void OpenComPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t dataBits,
                 uint8_t handshake, uint8_t byteDelay);
// Applies again the settings of the last successful OpenComPort; false when
// no port is open or the port refuses them.
bool ReapplyComState();
// Purges both directions and closes the port; nothing when none is open.
void CloseComPort();
// Waits (at least 10 ms, at most limitMs) until what was handed to the port
// has left it, so that a close does not purge the end of a job; nothing when
// no port is open or the link state is not 0.
void DrainComPort(int32_t limitMs);
uint16_t BytesWaiting();
// Waits until a byte is there: after 30 s link state 5; the waiting
// message after the busy message delay, and then Escape gives 1000.
void WaitForInput();
// One byte without any wait; 0 when none is there.
uint8_t ReadByteRaw();
uint8_t ReadByteLong();
// Up to 500 ms; state 5 and 0 when nothing came.
uint8_t ReadByteTimed();
// Without a time limit; Escape gives state 9 and a blank.
uint8_t ReadByteWait();
// Up to the limit; state 9 and a blank when nothing came.
uint8_t ReadByteWithin(int32_t limitMs);
bool IsSendBlocked();
void WaitWhileBlocked();
void WriteByteRaw(uint8_t byte);
// Every character, then the terminator.
void SendString(const std::string& text, uint8_t terminator);
bool LinkReady();
void SendByteWaitReady(uint8_t byte);
// Writes the byte also after the busy wait was stopped with Escape.
void SendByte(uint8_t byte);
void PurgeComPort();
void PurgeComInput();

}  // namespace zarn
