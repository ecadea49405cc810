// Steps of the whole-program runs that close the window inside a command,
// and the check that the user's relief outlives the close and a restart.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>

#include "foundation/settings_file.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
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

// At 800 x 600, a 40 x 30 rectangle at (20, 20) cut out with tool 5 into
// layer 2, which is then the current layer.
inline std::string CutOutRectangle() {
  return Click("70 10", 5) + Click("115 181", 20) + Typed("20 20") + Typed("40 30") + Idle(10) +
         "key Ctrl+A\n" + Idle(10) + Click("264 10", 10) + Click("320 198", 20) +
         Click("560 225", 30) + "text \"5\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
         "text \"2\"\n" + Idle(5) + "key Enter\n" + Idle(5) + "key F1\n" + Idle(40) +
         Click("10 100", 20) + "move 300 300\n" + Idle(20);
}

// Then Output, "Milled track": the milled relief as background on; Apply.
inline std::string MilledTrackStarted() {
  return CutOutRectangle() + Click("310 10", 10) + Settled("354 45") + Settled("700 117") +
         "click 700 273\n";
}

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

// A string setting (a length byte and the text) of the settings file a
// first session wrote, and reading it back.
inline void WriteSettingText(const std::filesystem::path& home, int16_t section,
                             const std::string& text) {
  std::fstream par(home / "ZARN.PAR", std::ios::in | std::ios::out | std::ios::binary);
  par.seekp(GetSectionOffset(section));
  par.put(char(text.size()));
  par.write(text.data(), std::streamsize(text.size()));
}
inline std::string ReadSettingText(const std::filesystem::path& home, int16_t section) {
  std::ifstream par(home / "ZARN.PAR", std::ios::binary);
  par.seekg(GetSectionOffset(section));
  const int n = par.get();
  std::string text(size_t(n < 0 ? 0 : n), '\0');
  par.read(text.data(), std::streamsize(text.size()));
  return text;
}

// The work area as ZARN.PAR holds it (section 3: its lower left and upper
// right corner, nine bytes each).
inline std::string StoredWorkArea(const ScriptedRun& run) {
  const std::string settings = ReadWholeFile(run.home / "ZARN.PAR");
  const size_t at = size_t(GetSectionOffset(3)) + 14;
  return settings.size() >= at + 18 ? settings.substr(at, 18) : "";
}

// A program folder set for a relief import given up on its "New relief"
// form, after a first session wrote the settings: the user's relief is the
// current relief and the file to import lies in the program folder. What
// must outlive the import: the user's relief file and the work area.
struct TImportKept {
  std::filesystem::path User;
  std::string Area;
};
inline TImportKept ReadyForAnImport(const ScriptedRun& run, const char* name,
                                    const std::string& bytes) {
  const std::filesystem::path user = WriteUserRelief(run);
  std::filesystem::copy_file(user, run.home / "RELAR0.TMR",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(run.home / name, std::ios::binary) << bytes;
  const std::string area = StoredWorkArea(run);
  EXPECT_EQ(area.size(), 18u) << "no work area in the settings";
  return {user, area};
}

// After the session that ended the import (the snapshot form.bmp taken
// while the form was up): the form was there, and the user's relief and
// the work area are as before, at the end and after a second start.
inline void ExpectTheImportLeftReliefAndWorkArea(const ScriptedRun& run, const TImportKept& kept) {
  platform::Surface form;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "form.bmp").string(), form),
            platform::BmpError::None);
  EXPECT_TRUE(TitleBarIn(form, 262, 166, 470, 182)) << "no size form";
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(kept.User)) << "at the end";
  EXPECT_EQ(StoredWorkArea(run), kept.Area) << "at the end";
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(kept.User))
      << "after a restart";
  EXPECT_EQ(StoredWorkArea(run), kept.Area) << "after a restart";
}

// Switches the save question at the session's end on (settings section 3,
// byte 87 = 0) in the settings a first session wrote.
inline void AskAtTheEnd(const std::filesystem::path& home) {
  std::fstream par(home / "ZARN.PAR", std::ios::in | std::ios::out | std::ios::binary);
  par.seekp(GetSectionOffset(3) + 87);
  par.put(0);
}

// The user's files in a program folder, by name: the relief, the layer
// files, the relief objects' property records and cached rasters.
inline std::map<std::string, std::string> UserFiles(const std::filesystem::path& home) {
  static const std::regex kUserFile(R"(RELAR0\.TMR|Layer[0-9]+\.TMP|EIGENSCH\.TMP|RO[0-9]+\.TMR)");
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(home)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, kUserFile)) files[name] = ReadWholeFile(entry.path());
  }
  return files;
}

// Each file that differs between two sets, by name.
inline void ExpectSameFiles(const std::map<std::string, std::string>& expected,
                            const std::map<std::string, std::string>& got, const char* when) {
  for (const auto& [name, bytes] : expected) {
    const auto it = got.find(name);
    if (it == got.end())
      ADD_FAILURE() << name << " missing " << when;
    else if (it->second != bytes)
      ADD_FAILURE() << name << " differs " << when << ": " << it->second.size() << " bytes, "
                    << bytes.size() << " expected";
  }
  for (const auto& [name, bytes] : got)
    if (expected.count(name) == 0) ADD_FAILURE() << name << " is new " << when;
}

// What a close inside a command must leave: the user's files as a session
// closed just before the command leaves them, at the close and after a
// second start in the same folder. Both program folders start with what
// `prepare` writes; `upTo` leads from the main screen to the command,
// `into` (given the run, for its snapshots) into it, up to where the
// session ends; `reached` then looks at the run (its snapshot, its log)
// to see that the script got there, so that a moved menu fails the test
// rather than passing it. `ending` ends both sessions.
inline void ExpectUserFilesAsClosedBeforeTheCommand(
    const char* tag, const std::function<void(const std::filesystem::path& home)>& prepare,
    const std::string& upTo, const std::function<std::string(const ScriptedRun&)>& into,
    const std::function<void(const ScriptedRun&)>& reached, const std::string& ending = "close\n",
    const std::string& size = "1280x800") {
  std::map<std::string, std::string> before;
  {
    const ScriptedRun run(std::string(tag) + "-before");
    prepare(run.home);
    ASSERT_EQ(run.Run(Started() + upTo + ending, size), 0);
    before = UserFiles(run.home);
  }
  const ScriptedRun run(tag);
  prepare(run.home);
  ASSERT_EQ(run.Run(Started() + upTo + into(run) + ending, size), 0);
  reached(run);
  if (::testing::Test::HasFatalFailure()) return;
  ExpectSameFiles(before, UserFiles(run.home), "at the close");
  ASSERT_EQ(run.Run(Started() + "close\n", size), 0);
  ExpectSameFiles(before, UserFiles(run.home), "after a restart");
}

// The session's log (MENUREC.TXT) holds the line of the command.
inline void ExpectLogged(const ScriptedRun& run, const std::string& line) {
  const std::string log = ReadWholeFile(run.home / "MENUREC.TXT");
  ASSERT_NE(log.find(line), std::string::npos) << "the script did not reach \"" << line << "\"\n"
                                               << log;
}

// A snapshot of the run (in its folder) shows a window's bluish caption
// over the whole box (edges included).
inline void ExpectCaption(const ScriptedRun& run, const char* shot, int32_t x1, int32_t y1,
                          int32_t x2, int32_t y2) {
  platform::Surface s;
  ASSERT_EQ(platform::ReadBmpFile((run.base / shot).string(), s), platform::BmpError::None);
  EXPECT_EQ(BluishPixels(s, x1, y1, x2, y2), (x2 - x1 + 1) * (y2 - y1 + 1))
      << "no window caption in " << shot;
}

}  // namespace zarn::testing
