// A simulated machine controller on the far side of a pseudo-terminal pair,
// for tests of the serial link and the machine drivers. The link opens the
// slave side as "COM" + n (the settings-store key names its path); the
// controller reads the master side in a thread of its own, records every
// byte, answers from a script and misbehaves on command: silence, garbled
// answers, lost answers, late answers, a closed master.
//
// Time is a manual clock (LinkClock): the link's waits run in microseconds.
// While the controller has script rules, every step of the clock first lets
// it catch up with what the link sent (Settle), so answers arrive at a
// defined point of the link's time; late answers and timed actions run from
// the clock itself. Nothing here sleeps for a fixed time, and no wait has a
// limit in real time: each waits for a round of the controller's thread,
// which ends whatever the load of the machine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/platform_helpers.h"
#include "platform/clock.h"

namespace zarn::testing {

class SimulatedController;

// A manual clock whose steps run the actions due and let the controller
// catch up. Installed for its lifetime.
class LinkClock : public platform::ManualClock {
 public:
  LinkClock() { platform::SetClock(this); }
  ~LinkClock() override { platform::SetClock(nullptr); }
  LinkClock(const LinkClock&) = delete;
  LinkClock& operator=(const LinkClock&) = delete;

  void SleepMs(uint32_t ms) override {
    ManualClock::SleepMs(ms);
    ++sleeps_;
    sleptMs_.push_back(ms);
    Step();
  }
  // Runs `action` once, at the first clock step at or after `delayMs` from now.
  void After(uint64_t delayMs, std::function<void()> action) {
    actions_.emplace(NowMs() + delayMs, std::move(action));
  }
  // Runs `probe` at every step (for watching what the screen shows).
  void OnEveryStep(std::function<void()> probe) { probe_ = std::move(probe); }
  void Attach(SimulatedController* controller) { controller_ = controller; }
  uint32_t Sleeps() const { return sleeps_; }
  const std::vector<uint32_t>& SleptMs() const { return sleptMs_; }

 private:
  inline void Step();

  std::multimap<uint64_t, std::function<void()>> actions_;
  std::function<void()> probe_;
  SimulatedController* controller_ = nullptr;
  uint32_t sleeps_ = 0;
  std::vector<uint32_t> sleptMs_;
};

// The model of one controller's protocol: it takes every byte the link
// sends, keeps the controller's state and answers through `answer` (reply
// bytes, and the delay on the link's clock before they go out). It runs on
// the controller's thread with the controller locked.
class ControllerModel {
 public:
  using Answer = std::function<void(const std::string& reply, uint64_t delayMs)>;
  virtual ~ControllerModel() = default;
  virtual void Take(uint8_t byte, const Answer& answer) = 0;
};

class SimulatedController {
 public:
  enum class Fault { None, Silent, Garble, DropNext };

  // Opens the pair; `port` names the slave as "COM" + port in the settings
  // store of the current program folder.
  explicit SimulatedController(uint8_t port = 1, LinkClock* clock = nullptr) : clock_(clock) {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    slavePath_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    struct termios t {};
    ::tcgetattr(master_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master_, TCSANOW, &t);
    WriteStoreValue("com" + std::to_string(port), slavePath_);
    // Late answers count from the link's time, also before its first step
    // (the clock does not start at 0).
    if (clock_) {
      now_ = clock_->NowMs();
      clock_->Attach(this);
    }
    thread_ = std::thread([this] { Run(); });
  }

  ~SimulatedController() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (clock_) clock_->Attach(nullptr);
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  SimulatedController(const SimulatedController&) = delete;
  SimulatedController& operator=(const SimulatedController&) = delete;

  bool Ready() const { return master_ >= 0 && slave_ >= 0; }
  const std::string& SlavePath() const { return slavePath_; }

  // When what was received ends with `trigger`, answer `reply`, after
  // `delayMs` of the link's clock (0: at once).
  void OnReceive(const std::string& trigger, const std::string& reply, uint64_t delayMs = 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.push_back({trigger, reply, delayMs});
  }
  // Hands every byte received to `model` (owned by the caller, which keeps
  // it alive as long as the controller); nullptr takes it away.
  void SetModel(ControllerModel* model) {
    std::lock_guard<std::mutex> lock(mutex_);
    model_ = model;
  }
  void SetFault(Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    fault_ = fault;
  }
  // While off, nothing is read: the link's writes pile up until the
  // pseudo-terminal takes no more (a machine that stopped reading).
  void SetReading(bool on) { reading_ = on; }
  // Closes the master once `count` bytes have come (a pulled cable); the
  // last of them is not answered.
  void CloseAfterReceiving(size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeAfter_ = count;
  }

  // Closes the master once `when` holds after a byte was taken in, before
  // that byte is answered (it runs on the controller's thread with the
  // controller locked, so it may read the model).
  void CloseWhen(std::function<bool()> when) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeWhen_ = std::move(when);
  }

  // Writes to the link now and returns once the slave side holds the bytes
  // (the kernel hands them over in a work item of its own).
  bool Send(const std::string& bytes) {
    int before = 0;
    ::ioctl(slave_, FIONREAD, &before);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!WriteAll(bytes)) return false;
    }
    for (;;) {
      // A look at the slave side also has the kernel finish the hand-over.
      struct pollfd p {};
      p.fd = slave_;
      p.events = POLLIN;
      ::poll(&p, 1, 0);
      int now = 0;
      ::ioctl(slave_, FIONREAD, &now);
      if (now >= before + int(bytes.size())) return true;
      std::this_thread::yield();
    }
  }
  void CloseMaster() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseMasterLocked();
  }
  bool MasterClosed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return master_ < 0;
  }

  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Whether `count` bytes have come of what the link has sent so far
  // (once the controller has taken all of it in).
  bool WaitForReceived(size_t count) {
    AwaitRound();
    return Received().size() >= count;
  }
  // The line settings of the slave as the link left them.
  struct termios SlaveTermios() const {
    struct termios t {};
    ::tcgetattr(slave_, &t);
    return t;
  }

  // Changes the line settings under the link (as another program could).
  void SetSlaveTermios(const struct termios& t) { ::tcsetattr(slave_, TCSANOW, &t); }

  // Lets the controller take in what the link sent and answer it, and sends
  // the late answers that are due at `now`. Nothing to wait for without
  // script rules.
  void Settle(uint64_t now) {
    bool waitForThread;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      now_ = now;
      SendDueLocked();
      waitForThread = master_ >= 0 && (!rules_.empty() || model_ || closeAfter_ != 0 || closeWhen_);
    }
    if (!waitForThread) return;
    AwaitRound();
    std::lock_guard<std::mutex> lock(mutex_);
    SendDueLocked();
  }

 private:
  struct Rule {
    std::string trigger, reply;
    uint64_t delayMs;
  };

  // Waits until the controller's thread has ended a round begun after this
  // call: a look at the master that found nothing, which the kernel answers
  // only after handing over all that was written to the slave before it (or
  // a round without reading). Everything the link sent before the call has
  // then been taken in and answered.
  void AwaitRound() {
    std::unique_lock<std::mutex> lock(roundMutex_);
    const uint64_t asked = ++settleAsked_;
    roundEnded_.wait(lock, [&] { return settleDone_ >= asked; });
  }
  void EndRound(uint64_t asked) {
    {
      std::lock_guard<std::mutex> lock(roundMutex_);
      settleDone_ = asked;
    }
    roundEnded_.notify_all();
  }

  bool WriteAll(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size() && master_ >= 0) {
      const ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
      if (n > 0) at += size_t(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    }
    return at == bytes.size();
  }

  void CloseMasterLocked() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  void AnswerLocked(const std::string& reply, uint64_t delayMs) {
    switch (fault_) {
      case Fault::Silent: return;
      case Fault::DropNext: fault_ = Fault::None; return;
      case Fault::Garble: {
        std::string bad = reply;
        for (char& c : bad) c = char(uint8_t(c) ^ 0x5A);
        late_.emplace(now_ + delayMs, bad);
        break;
      }
      case Fault::None: late_.emplace(now_ + delayMs, reply); break;
    }
    // Sent once the byte that asked is wholly taken in (Run), so a
    // controller that goes away on that byte never answers it.
  }

  void SendDueLocked() {
    while (!late_.empty() && late_.begin()->first <= now_) {
      WriteAll(late_.begin()->second);
      late_.erase(late_.begin());
    }
  }

  void Run() {
    while (!stop_) {
      uint64_t asked;
      {
        std::lock_guard<std::mutex> lock(roundMutex_);
        asked = settleAsked_;
      }
      int fd;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        fd = master_;
      }
      if (fd < 0 || !reading_) {
        EndRound(asked);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      struct pollfd p {};
      p.fd = fd;
      p.events = POLLIN;
      const int r = ::poll(&p, 1, 1);
      if (r <= 0) {
        // A whole quiet round after the request: everything sent before it
        // has been taken in.
        EndRound(asked);
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (master_ < 0) continue;
      char buffer[256];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      for (ssize_t i = 0; i < n && master_ >= 0; ++i) {
        received_.push_back(buffer[i]);
        for (const Rule& rule : rules_)
          if (!rule.trigger.empty() && received_.size() >= rule.trigger.size() &&
              received_.compare(received_.size() - rule.trigger.size(), rule.trigger.size(),
                                rule.trigger) == 0)
            AnswerLocked(rule.reply, rule.delayMs);
        if (model_)
          model_->Take(uint8_t(buffer[i]),
                       [this](const std::string& reply, uint64_t delayMs) { AnswerLocked(reply, delayMs); });
        if (closeAfter_ != 0 && received_.size() >= closeAfter_) CloseMasterLocked();
        if (closeWhen_ && closeWhen_()) CloseMasterLocked();
        if (master_ < 0) late_.clear();
        SendDueLocked();
      }
    }
  }

  LinkClock* clock_ = nullptr;
  int master_ = -1;
  int slave_ = -1;  // kept open for reading the line settings back
  std::string slavePath_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> reading_{true};
  std::mutex roundMutex_;  // guards the two round counts
  std::condition_variable roundEnded_;
  uint64_t settleAsked_ = 0;
  uint64_t settleDone_ = 0;
  std::mutex mutex_;
  std::string received_;
  std::vector<Rule> rules_;
  ControllerModel* model_ = nullptr;
  std::multimap<uint64_t, std::string> late_;
  Fault fault_ = Fault::None;
  size_t closeAfter_ = 0;
  std::function<bool()> closeWhen_;
  uint64_t now_ = 0;
};

inline void LinkClock::Step() {
  while (!actions_.empty() && actions_.begin()->first <= NowMs()) {
    auto action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
  if (controller_) controller_->Settle(NowMs());
  if (probe_) probe_();
}

}  // namespace zarn::testing
