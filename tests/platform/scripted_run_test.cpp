// Runs the real program headless from a script and looks at what it leaves.
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <deque>
#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "platform/backends.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/run_program.h"

extern char** environ;

namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

int RunProgram(const std::vector<std::string>& env) {
  zarn::testing::CountWholeProgramRun();
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (const std::string& s : env) envp.push_back(const_cast<char*>(s.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(ZARN_BINARY), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, ZARN_BINARY, nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status);
}

TEST(ScriptedRun, SnapshotThenCloseEndsWithExitCodeZero) {
  fs::path dir = fs::temp_directory_path() / ("zarn_script_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path script = dir / "run.zs";
  fs::path picture = dir / "frame.bmp";
  {
    std::ofstream out(script);
    out << "# look at the first screen\nidle 3\nkey F2\ntext \"Maß\"\nclick 10 10\n"
        << "snapshot " << picture.string() << "\n";
  }
  const fs::path sounds = dir / "sounds.txt";
  int code = RunProgram({"ZARN_SCRIPT=" + script.string(), "ZARN_SIZE=640x480",
                         "ZARN_HOME=" + dir.string(), "ZARN_SOUND_TRACE=" + sounds.string()});
  EXPECT_EQ(code, 0);
  // The start sound comes from the sound folder the start-up copied in, the
  // end sound follows when the window closes.
  std::vector<std::string> played;
  std::ifstream trace(sounds);
  for (std::string line; std::getline(trace, line);) played.push_back(line);
  const std::string media = (dir / "ZMedia").string() + "/";
  const std::vector<std::string> expected = {
      "open \"" + media + "StartAuf.wav\" alias Mid10", "play Mid10 from 0 notify",
      "open \"" + media + "EndeBYE.wav\" alias Mid30", "play Mid30 from 0 notify"};
  EXPECT_EQ(played, expected);
  EXPECT_TRUE(fs::is_regular_file(dir / "ZMedia" / "StartAuf.wav"));
  ASSERT_TRUE(fs::exists(picture));
  std::ifstream in(picture, std::ios::binary);
  std::vector<unsigned char> head(54);
  in.read(reinterpret_cast<char*>(head.data()), 54);
  EXPECT_EQ(head[0], 'B');
  EXPECT_EQ(head[1], 'M');
  auto le32 = [&](int at) { return head[at] | head[at + 1] << 8 | head[at + 2] << 16 | head[at + 3] << 24; };
  EXPECT_EQ(le32(18), 640);
  EXPECT_EQ(le32(22), 480);
  EXPECT_EQ(head[28], 24);
  EXPECT_EQ(fs::file_size(picture), 54u + 640u * 3u * 480u);
  fs::remove_all(dir);
}

// The messages a headless backend hands out for a script, poll by poll; the
// number given to a poll is the count of empty polls before it.
TEST(ScriptedSteps, AClickComesAsPointerPressAndReleaseInRoundsOfTheirOwn) {
  namespace pf = zarn::platform;
  fs::path dir = fs::temp_directory_path() / ("zarn_steps_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "click.zs";
  std::ofstream(script) << "click 30 40\nclick 30 40 right\nkey Esc\n";
  auto backend = pf::MakeHeadlessBackend(200, 100, script.string());
  auto poll = [&](uint32_t waiting) {
    std::deque<pf::Message> queue;
    backend->Poll(queue, waiting);
    std::vector<uint32_t> kinds;
    for (const pf::Message& m : queue) kinds.push_back(m.message);
    return kinds;
  };
  using V = std::vector<uint32_t>;
  // A click elsewhere: the pointer first; the press and the release each
  // wait until the program has looked for input a while and found nothing,
  // so it sees the pointer over its target, then the button held.
  const uint32_t hold = pf::kScriptHoldPolls;
  EXPECT_EQ(poll(5), V{pf::kMsgMouseMove});
  EXPECT_EQ(poll(0), V{});
  EXPECT_EQ(poll(hold - 1), V{});
  EXPECT_EQ(poll(hold), V{pf::kMsgLeftDown});
  EXPECT_EQ(poll(2), V{});
  EXPECT_EQ(poll(hold), V{pf::kMsgLeftUp});
  // A click where the pointer is: pointer and press, then the release.
  EXPECT_EQ(poll(0), (V{pf::kMsgMouseMove, pf::kMsgRightDown}));
  EXPECT_EQ(poll(1), V{});
  EXPECT_EQ(poll(hold), V{pf::kMsgRightUp});
  const V key = poll(0);
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(key[0], pf::kMsgKeyDown);
  fs::remove_all(dir);
}

// A scripted run's time moves by its looks for input (and its own waits), so
// a held button or a double click spans the same time on a loaded machine as
// on an idle one; the machine's clock comes back with the next input.
TEST(ScriptedSteps, TimePassesByTheLooksForInputNotByTheMachinesClock) {
  namespace pf = zarn::platform;
  fs::path dir = fs::temp_directory_path() / ("zarn_clock_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "idle.zs";
  std::ofstream(script) << "idle 1000\n";
  {
    auto backend = pf::MakeHeadlessBackend(200, 100, script.string());
    const uint32_t start = pf::TickCount();
    std::deque<pf::Message> queue;
    for (uint32_t i = 0; i < 40; ++i) backend->Poll(queue, i);
    EXPECT_EQ(pf::TickCount() - start, 40 * pf::kScriptPollMs);
    pf::SleepMs(3);
    EXPECT_EQ(pf::TickCount() - start, 40 * pf::kScriptPollMs + 3);
    EXPECT_FALSE(pf::RealClockInstalled());
  }
  EXPECT_TRUE(pf::RealClockInstalled());
  fs::remove_all(dir);
}

// A scripted run's waits pass at once, and its clock still counts them; only
// while a serial port is open do they take real time, for a peer on the far
// end that answers in real time. (Were it otherwise, the ten minutes here
// would outlast the test's time limit.)
TEST(ScriptedSteps, AWaitPassesAtOnceWhileNoSerialPortIsOpen) {
  namespace pf = zarn::platform;
  fs::path dir = fs::temp_directory_path() / ("zarn_wait_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "wait.zs";
  std::ofstream(script) << "idle 1\n";
  {
    auto backend = pf::MakeHeadlessBackend(200, 100, script.string());
    ASSERT_FALSE(pf::AnySerialPortOpen());
    const uint32_t start = pf::TickCount();
    pf::SleepMs(10 * 60 * 1000);
    EXPECT_EQ(pf::TickCount() - start, 10u * 60u * 1000u);
  }
  // A port on a pseudo-terminal counts as open from its opening to its close.
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  {
    pf::SerialPort port;
    ASSERT_TRUE(port.Open(name));
    EXPECT_TRUE(pf::AnySerialPortOpen());
    port.Close();
    EXPECT_FALSE(pf::AnySerialPortOpen());
    ASSERT_TRUE(port.Open(name));
  }
  EXPECT_FALSE(pf::AnySerialPortOpen());
  ::close(master);
  ::close(slave);
  fs::remove_all(dir);
}

// A text step types one character a poll, and only once the program has
// taken up the one before (its key queue is empty) and looked for input in
// vain a while: a 36-character text is longer than the key queue.
TEST(ScriptedSteps, ATextComesOneCharacterAtATimeAsTheProgramTakesItUp) {
  namespace pf = zarn::platform;
  fs::path dir = fs::temp_directory_path() / ("zarn_text_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "text.zs";
  const std::string text = "The quick brown fox jumps 0123456789";
  std::ofstream(script) << "text \"" << text << "\"\nkey Esc\n";
  bool taken = true;
  pf::SetTypedKeysProbe([&taken] { return taken; });
  auto backend = pf::MakeHeadlessBackend(200, 100, script.string());
  auto poll = [&](uint32_t waiting) {
    std::deque<pf::Message> queue;
    backend->Poll(queue, waiting);
    return queue;
  };
  EXPECT_TRUE(poll(50).empty());  // the step itself hands nothing out
  std::string typed;
  for (size_t i = 0; i < text.size(); ++i) {
    taken = false;  // the last character still waits in the key queue
    ASSERT_TRUE(poll(500).empty()) << i;
    taken = true;
    ASSERT_TRUE(poll(pf::kScriptTypePolls - 1).empty()) << i;
    const std::deque<pf::Message> got = poll(pf::kScriptTypePolls);
    ASSERT_EQ(got.size(), 1u) << i;
    ASSERT_EQ(got[0].message, pf::kMsgChar);
    typed += char(got[0].wParam);
  }
  EXPECT_EQ(typed, text);
  const std::deque<pf::Message> key = poll(0);
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(key[0].message, pf::kMsgKeyDown);
  pf::SetTypedKeysProbe(nullptr);
  fs::remove_all(dir);
}

// The whole way through the main window: a window that reads a key, pumps a
// few times as it redraws and then empties its key queue still gets every
// character of a long text, in order.
TEST(ScriptedSteps, EveryTypedCharacterReachesAWindowThatEmptiesItsKeyQueue) {
  namespace pf = zarn::platform;
  zarn::testing::EnsureHeadlessWindow();
  fs::path dir = fs::temp_directory_path() / ("zarn_typed_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "typed.zs";
  const std::string text = "drawings/a-long-name-of-a-plate_2026.SLD";
  std::ofstream(script) << "text \"" << text << "\"\n";
  pf::UseBackend(pf::MakeHeadlessBackend(800, 600, script.string()));
  std::string got;
  for (long polls = 0; polls < 1000000 && got.size() < text.size(); ++polls) {
    if (!zarn::KeyPressed()) continue;
    got += char(zarn::ReadKey());
    for (int i = 0; i < 3; ++i) zarn::PumpMessages();
    zarn::ClearKeyQueue();
  }
  EXPECT_EQ(got, text);
  pf::UseHeadlessBackend(800, 600);
  fs::remove_all(dir);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
