// Crash points: a command run again and again in a folder laid out afresh
// each time, stopped (as a kill or a power loss stops it) just before each
// of its file-changing calls in turn, every one of them, and each stop
// followed by a second start in the same folder, after which the test looks
// at what the user finds. The program counts its calls from the script's
// `stops` step (src/platform/file_stops.h), so the script puts it just
// before the command's first step. Suites that use it end in "CrashRun".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "drawing/left_selection.h"
#include "drawing/selection_mark.h"
#include "foundation/held_aside.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"
#include "ui/work_file_cleanup.h"

namespace zarn::testing {

// The second start after a stop: the message about a left selection (when
// there is one) answered, the window closed and a box at the end answered.
inline std::string RestartAnswered() {
  return Idle(60) + "key Enter\n" + Idle(20) + "close\n" + Idle(20) + "key Enter\n" + Idle(20);
}

struct TCrashPoint {
  uint64_t call = 0;  // from 1
  std::string line;   // as the program logged it: the number, the deed, the file
  bool stopped = false;  // false: the run ended before it came to the call
};

class CrashPointRun {
 public:
  // `size`: the window's, for the command's clicks.
  explicit CrashPointRun(const std::string& tag, std::string size = "800x600")
      : run_(tag), size_(std::move(size)) {}

  using TLay = std::function<void(const std::filesystem::path& home)>;
  using TCheck = std::function<void(const TCrashPoint&, const std::filesystem::path& home)>;

  // For a command of hundreds of calls: ForEveryCall stops only at the
  // calls on the files named (the file the call logged, without its folder;
  // one `*` in a name stands for any run of characters). Name the files a
  // start reads: the user's files the command changes, the records that
  // describe them (WithStartRecords) and the asides they name. A stop at a
  // call left out leaves those files as the stop at the next listed call
  // does, so it tells nothing more.
  void StopOnlyAt(std::vector<std::string> names) { stopsOnlyAt_ = std::move(names); }

  // Counts the command's calls in one run of `script`, then stops it before
  // each of them; after each stop `restart` runs in the same folder (it
  // answers what the start asks and closes) and `check` looks. `lay` lays
  // out the program folder, which is emptied before every run. The calls
  // counted.
  uint64_t ForEveryCall(const TLay& lay, const std::string& script, const std::string& restart,
                        const TCheck& check) {
    const std::vector<std::string> calls = CountCalls(lay, script);
    EXPECT_FALSE(calls.empty()) << "the command changed no file after the `stops` step";
    for (uint64_t n = 1; n <= calls.size(); ++n) {
      if (!StopsAt(calls[n - 1])) continue;
      Fresh(lay);
      std::filesystem::remove(Log());
      const int code = run_.Run(script, size_,
                                {"ZARN_STOP_AT_FILE_CALL=" + std::to_string(n),
                                 "ZARN_FILE_CALL_LOG=" + Log().string()});
      TCrashPoint point;
      point.call = n;
      const std::vector<std::string> logged = LogLines();
      point.stopped = code == -1 && logged.size() == n;
      point.line = point.stopped ? logged.back() : calls[n - 1];
      run_.Run(restart);
      SCOPED_TRACE("stopped before call " + point.line);
      check(point, run_.home);
      if (::testing::Test::HasFatalFailure()) break;
    }
    return calls.size();
  }

  // The script run to its end, then `restart`: the folder as the command
  // leaves it for the next start.
  void RunWhole(const TLay& lay, const std::string& script, const std::string& restart) {
    Fresh(lay);
    run_.Run(script, size_);
    run_.Run(restart);
  }

  // For a command the shipped menus have no row for: a first start lays out
  // the program folder over `lay`'s files, kept aside, whose menu file's row
  // `row` then runs `code` in place of `shipped`, as a menu file of the
  // user's own may have it (42 bytes a row, the code right-aligned in bytes
  // 36 to 39). A later start keeps the menu file: the shipped data's stamp
  // is laid out with it. The layout returned copies that folder, then runs
  // `lay`; an empty one (with a failure) when the row is not there.
  TLay WithMenuRow(const TLay& lay, const std::string& row, int shipped, int code) {
    const std::filesystem::path laid = LaidByFirstStart(lay);
    std::string menu = ReadWholeFile(laid / "ZARN.TXT");
    const size_t at = menu.find(row);
    const auto codeText = [](int n) {
      const std::string digits = std::to_string(n);
      return std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') + digits;
    };
    if (at == std::string::npos || menu.compare(at + 36, 4, codeText(shipped)) != 0) {
      ADD_FAILURE() << "no menu row \"" << row << "\" with the code " << shipped;
      return {};
    }
    menu.replace(at + 36, 4, codeText(code));
    std::ofstream(laid / "ZARN.TXT", std::ios::binary | std::ios::trunc) << menu;
    return [laid, lay](const std::filesystem::path& home) {
      std::filesystem::copy(laid, home,
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
      lay(home);
    };
  }

  // The program folder as a first start over `lay`'s files leaves it (the
  // settings and the view of the work area that clicks at drawing points
  // rely on), copied before every run, then `lay` again.
  TLay AfterFirstStart(const TLay& lay) {
    const std::filesystem::path laid = LaidByFirstStart(lay);
    return [laid, lay](const std::filesystem::path& home) {
      std::filesystem::copy(laid, home,
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
      lay(home);
    };
  }

  // The program folder as a whole run of `script` over `lay`'s files leaves
  // it (a job the program itself made, for a command that starts from one),
  // copied before every run.
  TLay AfterRun(const TLay& lay, const std::string& script) {
    const std::filesystem::path laid = LaidBy(lay, script);
    return [laid](const std::filesystem::path& home) {
      std::filesystem::copy(laid, home,
                            std::filesystem::copy_options::recursive |
                                std::filesystem::copy_options::overwrite_existing);
    };
  }

  const std::filesystem::path& Home() const { return run_.home; }
  const ScriptedRun& Scripted() const { return run_; }

 private:
  // A first start over `lay`'s files, its folder kept aside.
  std::filesystem::path LaidByFirstStart(const TLay& lay) {
    return LaidBy(lay, ToTheMainScreen() + "close\n");
  }
  // A whole run of `script` over `lay`'s files, its folder kept aside.
  std::filesystem::path LaidBy(const TLay& lay, const std::string& script) {
    RunWhole(lay, script, Idle(5));
    const std::filesystem::path laid = run_.base / "laid";
    std::filesystem::remove_all(laid);
    std::filesystem::copy(run_.home, laid, std::filesystem::copy_options::recursive);
    return laid;
  }
  std::filesystem::path Log() const { return run_.base / "file-calls.txt"; }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(Log());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Whether ForEveryCall stops at the call the log line names.
  bool StopsAt(const std::string& line) const {
    if (stopsOnlyAt_.empty()) return true;
    const size_t deed = line.find(' ');
    const size_t file = deed == std::string::npos ? deed : line.find(' ', deed + 1);
    std::string name = file == std::string::npos ? std::string() : line.substr(file + 1);
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    for (const std::string& listed : stopsOnlyAt_)
      if (NameMatches(listed, name)) return true;
    return false;
  }
  // One `*` at most.
  static bool NameMatches(const std::string& pattern, const std::string& name) {
    const size_t star = pattern.find('*');
    if (star == std::string::npos) return pattern == name;
    const size_t tail = pattern.size() - star - 1;
    return name.size() >= star + tail && name.compare(0, star, pattern, 0, star) == 0 &&
           name.compare(name.size() - tail, tail, pattern, star + 1, tail) == 0;
  }
  void Fresh(const TLay& lay) {
    std::filesystem::remove_all(run_.home);
    std::filesystem::create_directories(run_.home);
    lay(run_.home);
  }
  std::vector<std::string> CountCalls(const TLay& lay, const std::string& script) {
    Fresh(lay);
    std::filesystem::remove(Log());
    run_.Run(script, size_, {"ZARN_FILE_CALL_LOG=" + Log().string()});
    return LogLines();
  }

  ScriptedRun run_;
  std::string size_;
  std::vector<std::string> stopsOnlyAt_;  // empty: every call

 public:
  // The start itself stopped. A first session on `first` (its `stops` step
  // before the command) is killed before its call `killAt` picks from the
  // calls the whole script makes; in the folder it leaves a second start on
  // `second` (counting from the program's first call) is stopped before
  // each of its calls whose line `stopAt` picks, every time afresh, and each
  // stop is followed by `third` in the same folder, after which `check`
  // looks. The calls of the second start stopped at.
  using TCallPick = std::function<uint64_t(const std::vector<std::string>& calls)>;
  uint64_t ForEveryCallOfTheStart(const TLay& lay, const std::string& first,
                                  const TCallPick& killAt, const std::string& second,
                                  const std::function<bool(const std::string& line)>& stopAt,
                                  const std::string& third, const TCheck& check) {
    const uint64_t kill = killAt(CountCalls(lay, first));
    EXPECT_GT(kill, 0u) << "no call of the first session to kill it at";
    Fresh(lay);
    const int killed = run_.Run(first, size_, {"ZARN_STOP_AT_FILE_CALL=" + std::to_string(kill)});
    EXPECT_EQ(killed, -1) << "the first session was not killed";
    const std::filesystem::path left = run_.base / "left";
    std::filesystem::remove_all(left);
    std::filesystem::copy(run_.home, left, std::filesystem::copy_options::recursive);
    const TLay asLeft = [&left](const std::filesystem::path& home) {
      std::filesystem::copy(left, home, std::filesystem::copy_options::recursive |
                                            std::filesystem::copy_options::overwrite_existing);
    };
    Fresh(asLeft);
    std::filesystem::remove(Log());
    run_.Run(second, size_, {"ZARN_FILE_STOPS_ARMED=1", "ZARN_FILE_CALL_LOG=" + Log().string()});
    const std::vector<std::string> calls = LogLines();
    uint64_t stops = 0;
    for (uint64_t n = 1; n <= calls.size(); ++n) {
      if (!stopAt(calls[n - 1])) continue;
      ++stops;
      Fresh(asLeft);
      std::filesystem::remove(Log());
      const int code = run_.Run(second, size_,
                                {"ZARN_FILE_STOPS_ARMED=1", "ZARN_STOP_AT_FILE_CALL=" + std::to_string(n),
                                 "ZARN_FILE_CALL_LOG=" + Log().string()});
      TCrashPoint point;
      point.call = n;
      const std::vector<std::string> logged = LogLines();
      point.stopped = code == -1 && logged.size() == n;
      point.line = point.stopped ? logged.back() : calls[n - 1];
      run_.Run(third, size_);
      SCOPED_TRACE("the second start stopped before call " + point.line);
      check(point, run_.home);
      if (::testing::Test::HasFatalFailure()) break;
    }
    return stops;
  }
};

// The files named and the records a start reads to settle what a command
// left: the holds (the asides they name are the row's to list), the
// selection's mark and its kept copy, the park mark and the mark of a
// clearing under way. For StopOnlyAt.
inline std::vector<std::string> WithStartRecords(std::vector<std::string> files) {
  for (const char* record : {kHeldAsideRecordName, kSelectionMarkFileName, kSelectionKeptFileName,
                             kParkMarkFileName, kClearingMarkName})
    files.push_back(record);
  return files;
}

// Every record the user finds in layer 0 and the selection of a folder.
inline Records Layer0AndSelection(const std::filesystem::path& home) {
  Records all = GetRecords((home / "Layer0.TMP").string());
  const Records selected = GetRecords((home / "VekAR1.TMP").string());
  all.insert(all.end(), selected.begin(), selected.end());
  return all;
}

// The bytes of the named files of a folder (a missing file: absent from
// the map), for comparing a folder with what it held before or after.
inline std::map<std::string, std::string> FileBytes(const std::filesystem::path& folder,
                                                    const std::vector<std::string>& names) {
  std::map<std::string, std::string> bytes;
  for (const std::string& name : names)
    if (std::filesystem::exists(folder / name)) bytes[name] = ReadWholeFile(folder / name);
  return bytes;
}

}  // namespace zarn::testing
