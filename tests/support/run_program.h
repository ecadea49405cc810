// Starts an outside program from an argument vector (never through a shell),
// waits for it and hands back its exit code and what it wrote to stdout (and,
// when asked, to stderr).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace zarn::testing {

// The exit code (-1 when the program could not be started or did not exit);
// stdout is collected through a scratch file beside the given one, stderr
// through a second one when `errors` is given.
inline int RunProgram(std::vector<std::string> args, std::string& output,
                      const std::string& scratch = "run_program.out",
                      std::string* errors = nullptr) {
  const std::string errorScratch = scratch + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (errors != nullptr)
    posix_spawn_file_actions_addopen(&actions, 2, errorScratch.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  const bool exited = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
  auto take = [](const std::string& name, std::string& into) {
    std::ifstream in(name, std::ios::binary);
    into.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(name.c_str());
  };
  take(scratch, output);
  if (errors != nullptr) take(errorScratch, *errors);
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
