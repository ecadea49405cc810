// Starts an outside program from an argument vector (never through a shell),
// waits for it and hands back its exit code and what it wrote to stdout (and,
// when asked, to stderr).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace zarn::testing {

// A whole-program run takes seconds, more on a loaded machine. ctest gives
// each test of a suite whose name ends in "Run" a process and a time limit
// of its own (cmake/suite_tests.cmake.in), so that no limit covers more than
// a few runs: every start of the whole program calls this, which fails a
// test of any other suite, and a test that starts more runs than that.
inline constexpr int kWholeProgramRunsPerTest = 3;
inline bool EndsIn(const std::string& s, const char* end) {
  const size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}
inline bool WholeProgramSuite(const std::string& suite) { return EndsIn(suite, "Run"); }
// A crash-point suite ("CrashRun") stops a command at every file call, two
// starts a call: no count, a longer time limit of its own.
inline bool CrashPointSuite(const std::string& suite) { return EndsIn(suite, "CrashRun"); }
inline void CountWholeProgramRun() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return;
  const std::string suite = info->test_suite_name();
  const std::string test = suite + "." + info->name();
  // The count goes with the test's result, which starts empty at each run.
  constexpr const char* kKey = "whole_program_runs";
  int runs = 1;
  const ::testing::TestResult& result = *info->result();
  for (int i = 0; i < result.test_property_count(); ++i)
    if (std::strcmp(result.GetTestProperty(i).key(), kKey) == 0)
      runs = std::atoi(result.GetTestProperty(i).value()) + 1;
  ::testing::Test::RecordProperty(kKey, runs);
  if (!WholeProgramSuite(suite))
    ADD_FAILURE() << test << " runs the whole program: its suite's name must end in \"Run\"";
  if (runs > kWholeProgramRunsPerTest && !CrashPointSuite(suite))
    ADD_FAILURE() << test << " starts the whole program more than " << kWholeProgramRunsPerTest
                  << " times: split it into tests of its own";
}

// A program started from an argument vector and not yet waited for: its
// process (-1 when it could not be started) and the scratch files that
// collect its stdout and, when asked, its stderr.
struct TStartedProgram {
  pid_t pid = -1;
  std::string scratch;
  std::string errorScratch;  // empty: stderr left alone
};

inline TStartedProgram StartProgram(std::vector<std::string> args, const std::string& scratch,
                                    bool collectErrors) {
  for (const std::string& a : args)
    if (a == ZARN_BINARY) CountWholeProgramRun();
  TStartedProgram started;
  started.scratch = scratch;
  if (collectErrors) started.errorScratch = scratch + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (collectErrors)
    posix_spawn_file_actions_addopen(&actions, 2, started.errorScratch.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) started.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

// Waits for the started program (`status` as waitpid gives it) and hands
// back what it wrote; its scratch files go.
inline bool WaitForProgram(const TStartedProgram& started, int& status, std::string& output,
                           std::string* errors) {
  status = 0;
  const bool waited = started.pid > 0 && waitpid(started.pid, &status, 0) == started.pid;
  auto take = [](const std::string& name, std::string& into) {
    std::ifstream in(name, std::ios::binary);
    into.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(name.c_str());
  };
  take(started.scratch, output);
  std::string ignored;
  if (!started.errorScratch.empty()) take(started.errorScratch, errors ? *errors : ignored);
  return waited;
}

// The exit code (-1 when the program could not be started or did not exit);
// stdout is collected through a scratch file beside the given one, stderr
// through a second one when `errors` is given.
inline int RunProgram(std::vector<std::string> args, std::string& output,
                      const std::string& scratch = "run_program.out",
                      std::string* errors = nullptr) {
  const TStartedProgram started = StartProgram(std::move(args), scratch, errors != nullptr);
  int status = 0;
  const bool exited = WaitForProgram(started, status, output, errors) && WIFEXITED(status);
  return exited ? WEXITSTATUS(status) : -1;
}

// The exit code; what the program wrote to stderr in `errors`, stdout left out.
inline int RunProgramErrors(std::vector<std::string> args, std::string& errors,
                            const std::string& scratch) {
  std::string output;
  return RunProgram(std::move(args), output, scratch, &errors);
}

// The same, with stdout left out.
inline int RunProgram(std::vector<std::string> args) {
  std::string output;
  return RunProgram(std::move(args), output);
}

}  // namespace zarn::testing
