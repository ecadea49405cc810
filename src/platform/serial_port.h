// A serial port over POSIX termios: open a device, read and set its line
// state, raise DTR and RTS, read CTS and DSR, purge, and move single bytes
// without ever blocking. The serial link of the machine drivers is built on
// it; tests put a pseudo-terminal under it.
//
// Sending-side XON/XOFF is done here rather than by the kernel, because the
// link must be able to ask whether sending is held: with `SendFlowControl`
// on, received XON (17) and XOFF (19) are taken out of the input and clear
// or set the hold flag. The receiving side (XOFF sent when the input fills)
// stays with the kernel.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace zarn::platform {

// The line settings of a port.
struct SerialState {
  int32_t Baud = 9600;
  uint8_t DataBits = 8;     // 7 or 8
  char Parity = 'N';        // 'N' none, 'E' even, 'O' odd, 'S' space
  uint8_t StopBits = 1;     // 1 or 2
  bool ParityCheck = false;
  bool SendFlowControl = false;     // XON/XOFF for what we send
  bool ReceiveFlowControl = false;  // XON/XOFF for what we receive
  uint8_t XonChar = 17;
  uint8_t XoffChar = 19;
};

// Whether any port of this process is open: only then can a peer on the
// other end be waiting on the real clock.
bool AnySerialPortOpen();

// How a port answered a read, a write or a wait.
enum class PortResult { Done, NotYet, HangUp };

class SerialPort {
 public:
  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort() { Close(); }

  // Opens an existing device for reading and writing, exclusively. False
  // when it cannot be opened (nothing is held then).
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // The settings in force. False when they cannot be read.
  bool GetState(SerialState& state) const;
  // Raw mode with the given settings. False for a baud rate, data-bit count,
  // parity or stop-bit count the port does not know, or when the port
  // refuses them; the port then keeps its old settings.
  bool SetState(const SerialState& state);

  // Discards what was received; bytes written are never taken back (a write
  // is complete once the kernel holds them), so `output` asks for nothing.
  void Purge(bool input, bool output);
  // Bytes handed to the port and not sent yet (0 when the port cannot say).
  uint32_t BytesQueuedToSend() const;
  void PurgeInput() { Purge(true, false); }
  bool RaiseDtrRts();
  // The modem lines; false when the port cannot report them (a
  // pseudo-terminal, an adapter without them).
  bool ReadModemLines(bool& cts, bool& dsr) const;

  // Bytes received and not read yet (flow-control bytes not counted).
  uint32_t BytesWaiting();
  // True while a received XOFF holds our sending.
  bool SendHeld();
  // One received byte, if there is one.
  PortResult ReadByte(uint8_t& byte);
  // Hands one byte to the port; NotYet when the port does not take it now.
  PortResult WriteByte(uint8_t byte);
  // Waits up to `timeoutMs` (0: only looks) until a byte can be read or
  // written. Done, NotYet, or HangUp when the other end has gone.
  PortResult WaitReadable(int timeoutMs);
  PortResult WaitWritable(int timeoutMs);
  // The other end has gone (read or write failed with a hang-up).
  bool HungUp() const { return hungUp_; }

 private:
  // Moves what the device holds into the input queue, taking out the
  // flow-control bytes when sending-side flow control is on.
  void Fill();
  PortResult Wait(short events, int timeoutMs);

  int fd_ = -1;
  bool hungUp_ = false;
  bool held_ = false;
  SerialState state_{};
  std::deque<uint8_t> input_;
};

}  // namespace zarn::platform
