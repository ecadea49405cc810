#include "platform/serial_port.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace zarn::platform {

namespace {

// Bytes kept in the input queue at most; beyond it the kernel's own buffer
// fills and its receiving-side flow control can act.
constexpr size_t kInputQueueLimit = 4096;

std::atomic<int> g_openPorts{0};

bool SpeedOf(int32_t baud, speed_t& speed) {
  struct Pair {
    int32_t baud;
    speed_t speed;
  };
  static constexpr Pair kSpeeds[] = {
      {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
      {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
  };
  for (const Pair& p : kSpeeds)
    if (p.baud == baud) {
      speed = p.speed;
      return true;
    }
  return false;
}

int32_t BaudOf(speed_t speed) {
  static constexpr speed_t kSpeeds[] = {B1200, B2400, B4800, B9600, B19200, B38400, B57600, B115200};
  static constexpr int32_t kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (size_t i = 0; i < 8; ++i)
    if (kSpeeds[i] == speed) return kBauds[i];
  return 0;
}

bool IsHangUpError(int e) { return e == EIO || e == ENXIO || e == ENODEV || e == EPIPE; }

// The slave side of a pseudo-terminal (the kernel's major numbers 136 to
// 143), which stands in for a port in tests and port redirectors.
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

// A pseudo-terminal has no line: the kernel takes the settings but always
// clears the parity enable bit and keeps 8 data bits, and the C library then
// reports the set as refused, depending on what the terminal held before,
// so that a second open of the same terminal would fail where the first
// worked. It counts as set when everything else is as asked.
bool PseudoTerminalHolds(int fd, const struct termios& asked) {
  if (!IsPseudoTerminal(fd)) return false;
  struct termios now {};
  if (::tcgetattr(fd, &now) != 0) return false;
  const tcflag_t noLine = PARENB | CSIZE;
  return (now.c_cflag & ~noLine) == (asked.c_cflag & ~noLine) && now.c_iflag == asked.c_iflag &&
         now.c_oflag == asked.c_oflag && now.c_lflag == asked.c_lflag &&
         ::cfgetospeed(&now) == ::cfgetospeed(&asked) &&
         now.c_cc[VSTART] == asked.c_cc[VSTART] && now.c_cc[VSTOP] == asked.c_cc[VSTOP] &&
         now.c_cc[VMIN] == asked.c_cc[VMIN] && now.c_cc[VTIME] == asked.c_cc[VTIME];
}

}  // namespace

bool AnySerialPortOpen() { return g_openPorts.load() > 0; }

bool SerialPort::Open(const std::string& path) {
  Close();
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (!::isatty(fd)) {
    ::close(fd);
    return false;
  }
  // Not shared: no other program opens the port while we hold it.
  ::ioctl(fd, TIOCEXCL);
  fd_ = fd;
  ++g_openPorts;
  hungUp_ = false;
  held_ = false;
  input_.clear();
  state_ = SerialState{};
  return true;
}

void SerialPort::Close() {
  if (fd_ >= 0) {
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    --g_openPorts;
  }
  fd_ = -1;
  hungUp_ = false;
  held_ = false;
  input_.clear();
}

bool SerialPort::GetState(SerialState& state) const {
  if (fd_ < 0) return false;
  struct termios t {};
  if (::tcgetattr(fd_, &t) != 0) return false;
  state = state_;
  state.Baud = BaudOf(::cfgetospeed(&t));
  state.DataBits = (t.c_cflag & CSIZE) == CS7 ? 7 : 8;
  if (!(t.c_cflag & PARENB)) state.Parity = 'N';
  else if (t.c_cflag & CMSPAR) state.Parity = (t.c_cflag & PARODD) ? 'M' : 'S';
  else state.Parity = (t.c_cflag & PARODD) ? 'O' : 'E';
  state.StopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  state.ParityCheck = (t.c_iflag & INPCK) != 0;
  state.ReceiveFlowControl = (t.c_iflag & IXOFF) != 0;
  return true;
}

bool SerialPort::SetState(const SerialState& s) {
  if (fd_ < 0) return false;
  speed_t speed;
  if (!SpeedOf(s.Baud, speed)) return false;
  if (s.DataBits != 7 && s.DataBits != 8) return false;
  if (s.StopBits != 1 && s.StopBits != 2) return false;
  if (s.Parity != 'N' && s.Parity != 'E' && s.Parity != 'O' && s.Parity != 'S') return false;
  struct termios t {};
  if (::tcgetattr(fd_, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CREAD | CLOCAL | (s.DataBits == 7 ? CS7 : CS8);
  if (s.Parity != 'N') t.c_cflag |= PARENB;
  if (s.Parity == 'O') t.c_cflag |= PARODD;
  if (s.Parity == 'S') t.c_cflag |= CMSPAR;  // stick parity, the bit always 0
  if (s.StopBits == 2) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
  if (s.ParityCheck) t.c_iflag |= INPCK;
  // Sending-side flow control is ours (see the header); the kernel keeps
  // the receiving side.
  if (s.ReceiveFlowControl) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = cc_t(s.XonChar);
  t.c_cc[VSTOP] = cc_t(s.XoffChar);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0 && !PseudoTerminalHolds(fd_, t)) return false;
  state_ = s;
  if (!s.SendFlowControl) held_ = false;
  return true;
}

void SerialPort::Purge(bool input, bool output) {
  if (fd_ < 0) return;
  // A write here returns once the kernel holds the bytes, not once they are
  // on the line; the callers count them as sent (a machine's last command
  // before a purge or a close). So only the input side is discarded and the
  // output is left to go out.
  (void)output;
  if (input) ::tcflush(fd_, TCIFLUSH);
  if (input) input_.clear();
}

uint32_t SerialPort::BytesQueuedToSend() const {
  int n = 0;
  if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0) return 0;
  return uint32_t(n);
}

bool SerialPort::RaiseDtrRts() {
  if (fd_ < 0) return false;
  int bits = TIOCM_DTR | TIOCM_RTS;
  return ::ioctl(fd_, TIOCMBIS, &bits) == 0;
}

bool SerialPort::ReadModemLines(bool& cts, bool& dsr) const {
  if (fd_ < 0) return false;
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) != 0) return false;
  cts = (bits & TIOCM_CTS) != 0;
  dsr = (bits & TIOCM_DSR) != 0;
  return true;
}

void SerialPort::Fill() {
  if (fd_ < 0 || hungUp_) return;
  uint8_t buffer[256];
  while (input_.size() < kInputQueueLimit) {
    const size_t room = std::min(sizeof buffer, kInputQueueLimit - input_.size());
    const ssize_t n = ::read(fd_, buffer, room);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        const uint8_t b = buffer[i];
        if (state_.SendFlowControl && b == state_.XoffChar) held_ = true;
        else if (state_.SendFlowControl && b == state_.XonChar) held_ = false;
        else input_.push_back(b);
      }
      continue;
    }
    if (n == 0) {
      // A raw terminal reads 0 bytes both when nothing is there and after a
      // hang-up; only the latter reports POLLHUP.
      struct pollfd p {};
      p.fd = fd_;
      p.events = POLLIN;
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (IsHangUpError(errno)) hungUp_ = true;
    return;
  }
}

uint32_t SerialPort::BytesWaiting() {
  if (fd_ < 0) return 0;
  Fill();
  return uint32_t(input_.size());
}

bool SerialPort::SendHeld() {
  Fill();
  return held_;
}

PortResult SerialPort::ReadByte(uint8_t& byte) {
  if (fd_ < 0) return PortResult::HangUp;
  Fill();
  if (input_.empty()) return hungUp_ ? PortResult::HangUp : PortResult::NotYet;
  byte = input_.front();
  input_.pop_front();
  return PortResult::Done;
}

PortResult SerialPort::WriteByte(uint8_t byte) {
  if (fd_ < 0 || hungUp_) return PortResult::HangUp;
  for (;;) {
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return PortResult::Done;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && IsHangUpError(errno)) {
      hungUp_ = true;
      return PortResult::HangUp;
    }
    return PortResult::NotYet;
  }
}

PortResult SerialPort::Wait(short events, int timeoutMs) {
  if (fd_ < 0 || hungUp_) return PortResult::HangUp;
  struct pollfd p {};
  p.fd = fd_;
  p.events = events;
  for (;;) {
    const int r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return PortResult::NotYet;
    break;
  }
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    // Bytes that arrived before the hang-up are still read first.
    if (events & POLLIN) {
      Fill();
      if (!input_.empty()) return PortResult::Done;
    }
    hungUp_ = true;
    return PortResult::HangUp;
  }
  return (p.revents & events) ? PortResult::Done : PortResult::NotYet;
}

PortResult SerialPort::WaitReadable(int timeoutMs) {
  if (fd_ < 0) return PortResult::HangUp;
  Fill();
  if (!input_.empty()) return PortResult::Done;
  if (hungUp_) return PortResult::HangUp;
  const PortResult r = Wait(POLLIN, timeoutMs);
  if (r != PortResult::Done) return r;
  // What arrived may have been flow-control bytes only.
  Fill();
  if (!input_.empty()) return PortResult::Done;
  return hungUp_ ? PortResult::HangUp : PortResult::NotYet;
}

PortResult SerialPort::WaitWritable(int timeoutMs) { return Wait(POLLOUT, timeoutMs); }

}  // namespace zarn::platform
