// A run of the real program on a script (ZARN_SCRIPT) in a folder of its
// own: <base>/home is the program folder, the script and the snapshots lie
// in <base>, which goes again when the run object does.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "foundation/named_bitmaps.h"
#include "support/build_paths.h"
#include "support/run_program.h"

namespace zarn::testing {

// Script pieces: n rounds of waiting, and a click followed by some.
inline std::string Idle(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "idle\n";
  return s;
}
inline std::string Click(const char* at, int idle) {
  return std::string("click ") + at + "\n" + Idle(idle);
}

// The steps from the start to the main screen: the start key, then the
// start window closed with Escape.
inline std::string ToTheMainScreen() {
  return Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
}

// A whole file's bytes (empty when it cannot be read).
inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture the program names but does not ship shows as an empty box: every
// report of one in a run's stderr fails the test, all of them named.
inline void ExpectNoMissingPictures(const std::string& errors) {
  std::string missing;
  for (size_t at = errors.find(kMissingPictureReport); at != std::string::npos;
       at = errors.find(kMissingPictureReport, at + 1))
    missing += errors.substr(at, errors.find('\n', at) - at) + "\n";
  if (!missing.empty()) ADD_FAILURE() << missing;
}

class ScriptedRun {
 public:
  explicit ScriptedRun(const std::string& tag)
      : base(std::filesystem::temp_directory_path() /
             ("zarn-" + tag + "-" + std::to_string(::getpid()))),
        home(base / "home") {
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(home);
  }
  ~ScriptedRun() {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  // The script step that saves the window as <base>/name.
  std::string Shot(const char* name) const { return "snapshot " + (base / name).string() + "\n"; }
  // Runs the program on the script in a window of the size; its exit code.
  // Further environment settings ("NAME=value") go to the program too.
  int Run(const std::string& script, const std::string& size = "800x600",
          const std::vector<std::string>& environment = {}) const {
    std::string output;
    std::string errors;
    const int code =
        RunProgram(Arguments(script, size, environment), output, Scratch(), &errors);
    Report(errors);
    return code;
  }
  // Runs the program on the script and ends it with SIGKILL, as a crash or
  // a power loss would, as soon as `ready` holds (asked between short
  // waits; the script should keep the program waiting meanwhile). True
  // when it was killed so; false when it ended on its own first or `ready`
  // did not hold within `patience`.
  bool RunKilledWhen(const std::string& script, const std::function<bool()>& ready,
                     std::chrono::seconds patience = std::chrono::seconds(300),
                     const std::string& size = "800x600") const {
    return KillWhen(Start(script, size), ready, patience);
  }
  // The same in steps, for a test that acts on the running program before
  // the kill: the program started on the script (not waited for) ...
  TStartedProgram Start(const std::string& script, const std::string& size = "800x600") const {
    return StartProgram(Arguments(script, size, {}), Scratch(), true);
  }
  // ... whether `ready` comes to hold while it runs (asked between short
  // waits; false when it ended first or `patience` ran out) ...
  static bool HoldsWhileRunning(const TStartedProgram& started, const std::function<bool()>& ready,
                                std::chrono::seconds patience = std::chrono::seconds(300)) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (started.pid > 0 && std::chrono::steady_clock::now() < until) {
      if (::waitpid(started.pid, nullptr, WNOHANG) != 0) return false;  // ended on its own
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // ... and its end by SIGKILL once `ready` holds (as RunKilledWhen).
  bool KillWhen(const TStartedProgram& started, const std::function<bool()>& ready,
                std::chrono::seconds patience = std::chrono::seconds(300)) const {
    const bool killed =
        HoldsWhileRunning(started, ready, patience) && ::kill(started.pid, SIGKILL) == 0;
    if (!killed && started.pid > 0) ::kill(started.pid, SIGKILL);
    int status = 0;
    std::string output, errors;
    WaitForProgram(started, status, output, &errors);
    Report(errors);
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  const std::filesystem::path base;
  const std::filesystem::path home;

 private:
  std::vector<std::string> Arguments(const std::string& script, const std::string& size,
                                     const std::vector<std::string>& environment) const {
    const std::filesystem::path scriptFile = base / "run.zs";
    std::ofstream(scriptFile) << script;
    std::vector<std::string> argv = {"/usr/bin/env", "ZARN_HOME=" + home.string(),
                                     "ZARN_SCRIPT=" + scriptFile.string(), "ZARN_SIZE=" + size};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(ZARN_BINARY);
    return argv;
  }
  std::string Scratch() const { return (base / "stdout.txt").string(); }
  static void Report(const std::string& errors) {
    std::fputs(errors.c_str(), stderr);
    ExpectNoMissingPictures(errors);
  }
};

}  // namespace zarn::testing
