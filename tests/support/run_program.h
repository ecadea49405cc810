// Starts an outside program from an argument vector (never through a shell),
// waits for it and hands back its exit code and what it wrote to stdout.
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
// stdout is collected through a scratch file beside the given one.
inline int RunProgram(std::vector<std::string> args, std::string& output,
                      const std::string& scratch = "run_program.out") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  const bool exited = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
  std::ifstream in(scratch, std::ios::binary);
  output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(scratch.c_str());
  return exited ? WEXITSTATUS(status) : -1;
}

// The same, with stdout left out.
inline int RunProgram(std::vector<std::string> args) {
  std::string output;
  return RunProgram(std::move(args), output);
}

}  // namespace zarn::testing
