// Steps of the whole-program runs that close the window inside a command,
// and the check that the user's relief outlives the close and a restart.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/bitmap_store.h"
#include "support/pixel_checks.h"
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

// What shows that a run reached its command before the close, so that a
// moved menu fails the test instead of closing somewhere harmless: the
// command's line in the session log (its code; 0 looks for none) and a look
// at the screen as the close came (empty: no look).
struct TReached {
  TReached(int logCode, std::function<bool(const platform::Surface&)> screen = {})
      : LogCode(logCode), Screen(std::move(screen)) {}
  int LogCode;
  std::function<bool(const platform::Surface&)> Screen;
};

// The screen saved at the close, in the run's folder.
inline std::string ReachedShot(const ScriptedRun& run) { return run.Shot("reached.bmp"); }

inline void ExpectReached(const ScriptedRun& run, const TReached& reached) {
  if (reached.LogCode != 0) {
    const std::string log = ReadWholeFile(run.home / "MENUREC.TXT");
    // The log's numbers have at least four digits.
    std::string number = std::to_string(reached.LogCode);
    number.insert(0, number.size() < 4 ? 4 - number.size() : 0, '0');
    const std::string line = "\n#" + number + " : ";
    EXPECT_NE(log.find(line), std::string::npos)
        << "the command " << reached.LogCode << " was not chosen; the log ends:\n"
        << log.substr(log.size() > 600 ? log.size() - 600 : 0);
  }
  if (reached.Screen) {
    platform::Surface shot;
    ASSERT_EQ(platform::ReadBmpFile((run.base / "reached.bmp").string(), shot),
              platform::BmpError::None);
    EXPECT_TRUE(reached.Screen(shot)) << "the screen at the close is not the command's";
  }
}

// Screen looks: the progress bar's red at the right of the band below the
// menu bar (a computation running), a window's title bar in the box (mostly
// its blue).
inline bool ProgressShown(const platform::Surface& s) {
  return RedPixels(s, s.width - 172, 52, s.width - 1, 66) > 0;
}
inline bool TitleBarIn(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return BluishPixels(s, x1, y1, x2, y2) > (x2 - x1 + 1) * (y2 - y1 + 1) / 2;
}
// The relief module's black readout line below the ruler, while a point of
// the relief is picked.
inline bool ReadoutLineShown(const platform::Surface& s) {
  int dark = 0;
  for (int32_t y = 86; y <= 94; ++y)
    for (int32_t x = 100; x <= 500; ++x) dark += AnyDark(s, x, y, x, y) ? 1 : 0;
  return dark > 401 * 9 / 2;
}

// A run from the main screen on the script (given the run and the user's
// relief, which is the current relief at the start), whose close step falls
// inside a command, then a second start in the same program folder: both
// leave the user's relief as the current relief, byte for byte, as a close
// before the command does. The screen is saved just before the close (or at
// the end of a script without the close step, which runs out inside the
// command, and the window is asked to close all the same); the run must
// first show that it reached its command.
inline void ExpectReliefKeptOverCloseAndRestart(
    const char* tag,
    const std::function<std::string(const ScriptedRun&, const std::filesystem::path&)>& script,
    const TReached& reached, bool closeStep = true) {
  const ScriptedRun run(tag);
  const std::filesystem::path user = WriteUserRelief(run);
  std::filesystem::copy_file(user, run.home / "RELAR0.TMR");
  const std::string close = closeStep ? "close\n" : "";
  ASSERT_EQ(run.Run(Started() + script(run, user) + ReachedShot(run) + close), 0);
  ExpectReached(run, reached);
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "at the close";
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "after a restart";
}

}  // namespace zarn::testing
