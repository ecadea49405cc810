// The save question at the session's end (settings section 3, byte 87 = 0
// switches it on), as a user meets it with work in the program folder: only
// an explicit "No" discards the work; a second close, a double close or
// Escape while the question waits leaves every file as it was, at the end
// and after the next start. The three-button box of "New drawing" keeps its
// own ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/settings_file.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/close_box_run.h"
#include "support/pixel_checks.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::ExpectSameFiles;
using testing::Idle;
using testing::ScriptedRun;
using testing::Started;
using testing::UserFiles;

using TFiles = std::map<std::string, std::string>;

constexpr const char* kProperties = "#000001\r\nKONTUR 4\r\n";

// The user's work in a fresh program folder: a relief with a raised block,
// a rectangle in layer 0, a relief object's property record and its raster.
void WriteWork(const fs::path& home) {
  testing::WriteBlockRelief((home / "RELAR0.TMR").string(), 100, 0.5f, 20, 60, 300);
  testing::WriteClosedRectangle((home / "Layer0.TMP").string(), 20, 20, 60, 40);
  std::ofstream(home / "EIGENSCH.TMP", std::ios::binary) << kProperties;
  fs::copy_file(home / "RELAR0.TMR", home / "RO000001.TMR");
}

// A first session on the work, closed with the question at the end still
// switched off (the default): it keeps every file of the work byte for
// byte. The files as it leaves them.
TFiles FirstSession(const ScriptedRun& run) {
  WriteWork(run.home);
  const TFiles written = UserFiles(run.home);
  EXPECT_EQ(run.Run(Started() + "close\n"), 0);
  const TFiles kept = UserFiles(run.home);
  for (const auto& [name, bytes] : written) {
    const auto it = kept.find(name);
    EXPECT_TRUE(it != kept.end() && it->second == bytes)
        << name << " not kept with the question switched off";
  }
  return kept;
}

using testing::AskAtTheEnd;

// The screen at the close shows the question: its box's blue caption bar.
void ExpectQuestionShown(const ScriptedRun& run) {
  platform::Surface s;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "question.bmp").string(), s),
            platform::BmpError::None);
  EXPECT_TRUE(testing::TitleBarIn(s, 300, 246, 500, 256)) << "no question at the close";
}

// The session after the first one, with the question on, ends on the
// close and `answer`: every file is as the first session left it, and so
// after the next start (whose question is left with Escape). Unless the
// answer follows at once, the question is looked at once it waits.
void ExpectWorkKept(const char* tag, const std::string& answer, bool look = true) {
  const ScriptedRun run(tag);
  const TFiles kept = FirstSession(run);
  AskAtTheEnd(run.home);
  const std::string up = look ? Idle(20) + run.Shot("question.bmp") : "";
  ASSERT_EQ(run.Run(Started() + "close\n" + up + answer), 0);
  if (look) ExpectQuestionShown(run);
  ExpectSameFiles(kept, UserFiles(run.home), "at the close");
  ASSERT_EQ(run.Run(Started() + "close\n" + Idle(20) + "key Esc\n" + Idle(5)), 0);
  ExpectSameFiles(kept, UserFiles(run.home), "after a second start");
}

TEST(ExitQuestionRun, ASecondCloseOnTheQuestionKeepsTheWork) {
  ExpectWorkKept("exit-second-close", "close\n");
}

// The key is taken before the script runs out (which would close).
TEST(ExitQuestionRun, EscapeOnTheQuestionKeepsTheWork) {
  ExpectWorkKept("exit-escape", "key Esc\n" + Idle(5));
}

// Two closes in a row: the second comes before the question has waited.
TEST(ExitQuestionRun, ADoubleCloseKeepsTheWork) {
  ExpectWorkKept("exit-double-close", "close\n", false);
}

// "No" is the one answer that discards: the relief, the layer and the
// property records are emptied, the object's raster goes.
TEST(ExitQuestionRun, NoStillDiscardsTheWork) {
  const ScriptedRun run("exit-no");
  FirstSession(run);
  AskAtTheEnd(run.home);
  ASSERT_EQ(run.Run(Started() + "close\n" + Idle(20) + run.Shot("question.bmp") + "key N\n" +
                    Idle(5)),
            0);
  ExpectQuestionShown(run);
  const TFiles left = UserFiles(run.home);
  for (const char* name : {"RELAR0.TMR", "Layer0.TMP", "EIGENSCH.TMP"}) {
    ASSERT_EQ(left.count(name), 1u) << name;
    EXPECT_EQ(left.at(name).size(), 0u) << name;
  }
  EXPECT_EQ(left.count("RO000001.TMR"), 0u);
}

// File, "New drawing": its three-button box (the red cross of its Cancel
// in the title bar shows), left by `way` with the question at the end
// switched off: the work stays, whether the session goes on (Escape) or
// ends (a close).
void ExpectNewDrawingBoxKeepsTheWork(const char* tag, const std::string& way) {
  const ScriptedRun run(tag);
  const TFiles kept = FirstSession(run);
  ASSERT_EQ(run.Run(Started() + "key Alt+F\n" + Idle(20) + Click("60 28", 20) +
                    run.Shot("box.bmp") + way + Idle(20) + "close\n"),
            0);
  platform::Surface s;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "box.bmp").string(), s), platform::BmpError::None);
  EXPECT_GT(testing::RedPixels(s, 440, 275, 460, 293), 0) << "no box";
  ExpectSameFiles(kept, UserFiles(run.home), "at the end");
}

TEST(ExitQuestionRun, EscapeOnTheNewDrawingBoxKeepsTheWork) {
  ExpectNewDrawingBoxKeepsTheWork("exit-new-escape", "key Esc\n");
}

TEST(ExitQuestionRun, ACloseOnTheNewDrawingBoxEndsTheSessionKeepingTheWork) {
  ExpectNewDrawingBoxKeepsTheWork("exit-new-close", "close\n");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
