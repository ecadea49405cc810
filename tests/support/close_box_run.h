// Steps of the whole-program runs that close the window inside a command,
// and the check that the user's relief outlives the close and a restart.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn::testing {

// From the start window to the main screen.
inline std::string Started() {
  return Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
}
inline std::string Settled(const char* at) {
  return "click " + std::string(at) + "\nsettle\n" + Idle(20);
}
inline std::string Typed(const std::string& text) {
  return Idle(25) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}

// The relief tab: the relief module with the current relief.
inline std::string InReliefModule() { return Settled("723 109") + Idle(30); }

// The user's relief: 100 x 100 cells of 0.5 mm, a block raised 3 mm.
inline std::filesystem::path WriteUserRelief(const ScriptedRun& run) {
  const std::filesystem::path user = run.base / "User.ZRL";
  WriteBlockRelief(user.string(), 100, 0.5f, 20, 60, 300);
  return user;
}

// A run from the main screen on the script (given the run and the user's
// relief, which is the current relief at the start), whose close step falls
// inside a command, then a second start in the same program folder: both
// leave the user's relief as the current relief, byte for byte.
// Without the close step the script runs out inside the command, and the
// window is asked to close all the same.
inline void ExpectReliefKeptOverCloseAndRestart(
    const char* tag,
    const std::function<std::string(const ScriptedRun&, const std::filesystem::path&)>& script,
    bool closeStep = true) {
  const ScriptedRun run(tag);
  const std::filesystem::path user = WriteUserRelief(run);
  std::filesystem::copy_file(user, run.home / "RELAR0.TMR");
  ASSERT_EQ(run.Run(Started() + script(run, user) + (closeStep ? "close\n" : "")), 0);
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "at the close";
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "after a restart";
}

}  // namespace zarn::testing
