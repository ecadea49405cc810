// The routes that clear or replace the drawing, tried by a user in the whole
// program: the start window's "Start a new drawing" keeps the work when its
// question is left (Escape, the close box) or the wanted save does not
// happen, and keeps the relief as the menu's New drawing does; with the
// user's selection left outside its layer on a full disk, neither a new
// drawing, an open nor a save goes on without it; a close inside the font
// editor saves the selection it parked. Open's question: "Yes" and "No" as
// ever, a close or Escape cancels, and with a relief it saves that too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/settings_file.h"
#include "support/close_box_run.h"
#include "support/contour_disk_fixture.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/local_http_server.h"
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

// At 800 x 600: the start window's first two choices, File's Save and
// Recent drawings, Modules' Font editor.
constexpr const char* kStartNew = "450 178";
constexpr const char* kFileOpen = "60 45";
constexpr const char* kFileSave = "60 62";
constexpr const char* kFileRecent = "70 351";
constexpr const char* kFontEditor = "255 215";
// The first drawing of the recent list's menu, as it stands after a click
// on Recent drawings.
constexpr const char* kFirstRecent = "180 357";

// From the start key to the start window, waiting for a choice.
const std::string kStartWindow = Idle(60) + "key Space\n" + Idle(10);

std::string Home(const ScriptedRun& run) { return run.home.string() + "/"; }

using testing::ReadSettingText;
using testing::WriteSettingText;

// A first session lays out the program folder; then the work: a relief
// with a raised block (unless `withRelief` is false) and, unless
// `reliefOnly`, a rectangle in layer 0. The user's files as they then are.
TFiles LaidOutWithWork(const ScriptedRun& run, bool reliefOnly, bool withRelief = true) {
  EXPECT_EQ(run.Run(Started() + "close\n"), 0);
  if (withRelief)
    testing::WriteBlockRelief((run.home / "RELAR0.TMR").string(), 100, 0.5f, 20, 60, 300);
  if (!reliefOnly) testing::WriteClosedRectangle((run.home / "Layer0.TMP").string(), 20, 20, 60, 40);
  return UserFiles(run.home);
}

// The start window's New drawing answered with `answer` (its question
// looked at first), then the window closed: every file of the work as it
// was, at the close and after a second start.
void ExpectStartNewKeepsTheWork(const char* tag, const std::string& answer, bool reliefOnly) {
  const ScriptedRun run(tag);
  const TFiles kept = LaidOutWithWork(run, reliefOnly);
  // The save-as dialog starts in the program folder.
  WriteSettingText(run.home, 9, Home(run));
  ASSERT_EQ(run.Run(kStartWindow + Click(kStartNew, 20) + answer + Idle(20) + "close\n" + Idle(20)),
            0);
  ExpectSameFiles(kept, UserFiles(run.home), "at the close");
  EXPECT_FALSE(fs::exists(run.home / "A.SLD"));
  ASSERT_EQ(run.Run(Started() + "close\n" + Idle(20)), 0);
  ExpectSameFiles(kept, UserFiles(run.home), "after a second start");
}

TEST(ClearDrawingRun, StartNewWithYesAndEscapeInSaveAsKeepsTheDrawing) {
  ExpectStartNewKeepsTheWork("startnew-saveas-esc", "key Y\n" + Idle(30) + "key Esc\n", false);
}

TEST(ClearDrawingRun, EscapeOnStartNewsQuestionKeepsTheDrawing) {
  ExpectStartNewKeepsTheWork("startnew-esc", "key Esc\n", false);
}

TEST(ClearDrawingRun, TheCloseBoxOnStartNewsQuestionKeepsTheDrawing) {
  ExpectStartNewKeepsTheWork("startnew-close", "close\n", false);
}

// A folder holding only a relief: the new drawing asks nothing (there is
// no drawing to save) and keeps the relief, as the menu's New drawing does.
TEST(ClearDrawingRun, StartNewKeepsTheRelief) {
  ExpectStartNewKeepsTheWork("startnew-relief", "", true);
}

// Control: "No" on the menu's New drawing box still empties the drawing
// and keeps the relief.
TEST(ClearDrawingRun, NoOnTheMenusNewDrawingStillEmptiesTheDrawingAndKeepsTheRelief) {
  const ScriptedRun run("newdrawing-no");
  const TFiles kept = LaidOutWithWork(run, false);
  // File, New drawing; the box's "No"; the work area dialog that follows
  // left.
  ASSERT_EQ(run.Run(Started() + "key Alt+F\n" + Idle(20) + Click("60 28", 20) +
                    Click("330 373", 30) + "key Esc\n" + Idle(20) + "close\n" + Idle(20)),
            0);
  EXPECT_EQ(fs::file_size(run.home / "Layer0.TMP"), 0u);
  EXPECT_EQ(testing::ReadWholeFile(run.home / "RELAR0.TMR"), kept.at("RELAR0.TMR"));
}

// What a kill with Ctrl+A on layer 0 leaves (layer 0 all in the
// selection file, the layer empty), after a first session laid out the
// folder; the full disk's limit, on which layer 0 cannot take it back.
rlim_t LeftSelectedAfterAKill(const ScriptedRun& run) {
  EXPECT_EQ(run.Run(Started() + "close\n"), 0);
  testing::WriteContourDrawing(Home(run));
  const testing::Records layer0 = testing::UserContours().Layer0();
  testing::PutRecords(Home(run) + "VekAR1.TMP", layer0);
  testing::PutRecords(Home(run) + "Layer0.TMP", {});
  testing::MarkSelectionAsTheUsers(Home(run));
  return testing::FullDiskLimits(0, testing::BytesOf(layer0))[1];
}

// The start on the full disk: the write error of its give-back and its
// message answered.
const std::string kStartOnFullDisk = Idle(60) + "key Enter\n" + Idle(20) + "key Enter\n" + Idle(20);

// Runs the script on the full disk; afterwards every contour stands whole,
// layer 0's still selected byte for byte, and nothing else in layer 0.
void ExpectSelectionKeptOnTheFullDisk(const ScriptedRun& run, rlim_t limit,
                                      const std::string& script) {
  int code = -1;
  {
    const testing::FileSizeLimit full(limit);
    code = run.Run(script);
  }
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(testing::UserContoursStandWhole(true, Home(run)));
  EXPECT_EQ(testing::ReadWholeFile(run.home / "VekAR1.TMP"),
            testing::RecordBytes(testing::UserContours().Layer0()));
  EXPECT_EQ(fs::file_size(run.home / "Layer0.TMP"), 0u);
}

// The recent list's first drawing is another one; File, Recent drawings,
// the first one: the selection cannot go back (its write error answered),
// so nothing is opened. (Had the question come, "No" would have answered
// it; had the drawing been opened, the selection would be gone.)
TEST(ClearDrawingRun, OpeningARecentDrawingStopsWhileTheSelectionCannotGoBack) {
  const ScriptedRun run("recent-fulldisk");
  const rlim_t limit = LeftSelectedAfterAKill(run);
  testing::PutRecords(Home(run) + "B.LG1", {testing::Move(1, 1), testing::Draw(5, 5)});
  WriteSettingText(run.home, 64, Home(run) + "B.LG1");
  ExpectSelectionKeptOnTheFullDisk(
      run, limit,
      kStartOnFullDisk + Started() + "key Alt+F\n" + Idle(20) + Click(kFileRecent, 20) +
          Click(kFirstRecent, 30) + "key Enter\n" + Idle(20) + "key N\n" + Idle(20) +
          "close\n" + Idle(20) + "key Enter\n" + Idle(20));
  EXPECT_NE(testing::ReadWholeFile(run.home / "MENUREC.TXT").find("#3012 : "), std::string::npos);
}

// The start window's New drawing in the same state: nothing is cleared.
TEST(ClearDrawingRun, StartNewStopsWhileTheSelectionCannotGoBack) {
  const ScriptedRun run("startnew-fulldisk");
  const rlim_t limit = LeftSelectedAfterAKill(run);
  ExpectSelectionKeptOnTheFullDisk(
      run, limit,
      kStartOnFullDisk + kStartWindow + Click(kStartNew, 20) + "key Enter\n" + Idle(20) +
          "key Esc\n" + Idle(20) + "key Esc\n" + Idle(20) + "close\n" + Idle(20) + "key Enter\n" +
          Idle(20));
}

// Save under the drawing's name in the same state: A.SLD stays as it was,
// the write error shows, the drawing keeps its name.
TEST(ClearDrawingRun, SaveWritesNothingWhileTheSelectionCannotGoBack) {
  const ScriptedRun run("save-fulldisk");
  const rlim_t limit = LeftSelectedAfterAKill(run);
  const std::string name = Home(run) + "A.SLD";
  const std::string old = "an earlier save of the drawing";
  std::ofstream(name, std::ios::binary) << old;
  WriteSettingText(run.home, 26, name);
  ExpectSelectionKeptOnTheFullDisk(
      run, limit,
      kStartOnFullDisk + Started() + "key Alt+F\n" + Idle(20) + Click(kFileSave, 20) +
          "key Enter\n" + Idle(20) + "close\n" + Idle(20) + "key Enter\n" + Idle(20));
  EXPECT_EQ(testing::ReadWholeFile(name), old);
  EXPECT_EQ(ReadSettingText(run.home, 26), name);
  // The save was chosen, and its write error reported.
  const std::string log = testing::ReadWholeFile(run.home / "MENUREC.TXT");
  const size_t save = log.find("#3113 : ");
  ASSERT_NE(save, std::string::npos) << log;
  EXPECT_NE(log.find("IOFehler", save), std::string::npos) << log.substr(save);
}

// Everything selected, the font editor entered (it parks the selection),
// the window closed there with the question at the end on, and "Yes": the
// save as writes A.SLD with every contour, the selection's among them.
TEST(ClearDrawingRun, ACloseInsideTheFontEditorSavesTheParkedSelection) {
  const ScriptedRun run("fonteditor-close");
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  testing::WriteContourDrawing(Home(run));
  WriteSettingText(run.home, 9, Home(run));
  // The question at the end switched on.
  testing::AskAtTheEnd(run.home);
  ASSERT_EQ(run.Run(Started() + "key Ctrl+A\n" + Idle(20) + Click("216 10", 20) +
                    Click(kFontEditor, 60) + "close\n" + Idle(30) + "key Y\n" + Idle(30) +
                    "text \"A\"\n" + Idle(5) + "key Enter\n" + Idle(60)),
            0);
  EXPECT_NE(testing::ReadWholeFile(run.home / "MENUREC.TXT").find("#9911 : "), std::string::npos);
  const std::string saved = testing::ReadWholeFile(run.home / "A.SLD");
  const testing::DiskContours& c = testing::UserContours();
  EXPECT_NE(saved.find(testing::RecordBytes(c.Layer0())), std::string::npos)
      << "layer 0's contours are not in A.SLD (" << saved.size() << " bytes)";
  EXPECT_NE(saved.find(testing::RecordBytes(c.Square2)), std::string::npos);
}

// The other drawing of the open runs: a line, in B.LG1 beside the
// drawing, first in the recent list; the drawing the work is named A.SLD
// there, not yet saved, and the save-as dialogs start in the folder.
const testing::Records kOther = {testing::Move(1, 1), testing::Draw(5, 5)};

void WithAnotherDrawing(const ScriptedRun& run) {
  testing::PutRecords(Home(run) + "B.LG1", kOther);
  WriteSettingText(run.home, 64, Home(run) + "B.LG1");
  WriteSettingText(run.home, 26, Home(run) + "A.SLD");
  WriteSettingText(run.home, 9, Home(run));
}

// File, Recent drawings, the first one.
const std::string kOpenRecent =
    Started() + "key Alt+F\n" + Idle(20) + Click(kFileRecent, 20) + Click(kFirstRecent, 30);

// After the open: B.LG1 as it was, and layer 0 holds its line alone.
void ExpectTheOtherOpened(const ScriptedRun& run) {
  EXPECT_EQ(testing::ReadWholeFile(run.home / "B.LG1"), testing::RecordBytes(kOther));
  EXPECT_EQ(testing::ReadWholeFile(run.home / "Layer0.TMP"), testing::RecordBytes(kOther));
}

// Control: with room on disk, opening a recent drawing over a drawing (no
// relief) asks as ever; "Yes" saves the drawing under its name through the
// save-as dialog, then opens the other; "No" opens it with nothing saved.
void ExpectOpenAnswered(const char* tag, bool yes) {
  const ScriptedRun run(tag);
  const TFiles kept = LaidOutWithWork(run, false, false);
  WithAnotherDrawing(run);
  ASSERT_EQ(run.Run(kOpenRecent + (yes ? "key Y\n" + Idle(30) + "key Enter\n" : "key N\n") +
                    Idle(30) + "close\n" + Idle(20)),
            0);
  ExpectTheOtherOpened(run);
  if (!yes) {
    EXPECT_FALSE(fs::exists(run.home / "A.SLD"));
    return;
  }
  const std::string saved = testing::ReadWholeFile(run.home / "A.SLD");
  EXPECT_NE(saved.find(kept.at("Layer0.TMP")), std::string::npos)
      << "the rectangle is not in A.SLD (" << saved.size() << " bytes)";
}

TEST(ClearDrawingRun, YesOnOpensQuestionSavesTheDrawingThenOpens) {
  ExpectOpenAnswered("open-yes", true);
}

TEST(ClearDrawingRun, NoOnOpensQuestionOpensWithoutSaving) {
  ExpectOpenAnswered("open-no", false);
}

// A close or Escape on Open's question cancels the open: nothing saved,
// the drawing and the relief as they were, at the close (a close goes on to
// the window, which then ends the session). `command` is the
// logged code of the open the route chose; `then` what the user does next
// (had the open gone on, it would open the other drawing).
void ExpectOpenLeft(const char* tag, const std::string& route, const char* command,
                    const std::string& answer, const std::string& then = "") {
  const ScriptedRun run(tag);
  const TFiles kept = LaidOutWithWork(run, false);
  WithAnotherDrawing(run);
  ASSERT_EQ(run.Run(route + answer + Idle(30) + then + "close\n" + Idle(20)), 0);
  ExpectSameFiles(kept, UserFiles(run.home), "at the close");
  EXPECT_FALSE(fs::exists(run.home / "A.SLD"));
  EXPECT_NE(testing::ReadWholeFile(run.home / "MENUREC.TXT").find(command), std::string::npos);
}

const std::string kOpenDialog = Started() + "key Alt+F\n" + Idle(20) + Click(kFileOpen, 30);
// The other drawing's name typed into the open dialog, had it come.
const std::string kTypeTheOther = "text \"B.LG1\"\n" + Idle(5) + "key Enter\n" + Idle(30);

TEST(ClearDrawingRun, EscapeOnOpensQuestionKeepsTheWork) {
  ExpectOpenLeft("open-dialog-esc", kOpenDialog, "#3011 : ", "key Esc\n", kTypeTheOther);
}

TEST(ClearDrawingRun, TheCloseBoxOnOpensQuestionKeepsTheWork) {
  ExpectOpenLeft("open-dialog-close", kOpenDialog, "#3011 : ", "close\n", kTypeTheOther);
}

TEST(ClearDrawingRun, EscapeOnARecentDrawingsQuestionKeepsTheWork) {
  ExpectOpenLeft("open-recent-esc", kOpenRecent, "#3012 : ", "key Esc\n");
}

// Opening a drawing empties the relief: with a relief and a drawing, the
// question names both and "Yes" saves both, the drawing under its name, the
// relief through its own save dialog (which only a relief in the question
// brings) as R.ZRL, a plain copy of it; then the other drawing is opened.
TEST(ClearDrawingRun, YesOnOpensQuestionSavesTheReliefToo) {
  const ScriptedRun run("open-yes-relief");
  const TFiles kept = LaidOutWithWork(run, false);
  WithAnotherDrawing(run);
  WriteSettingText(run.home, 13, Home(run));
  ASSERT_EQ(run.Run(kOpenRecent + "key Y\n" + Idle(30) + "key Enter\n" + Idle(30) +
                    "text \"R.ZRL\"\n" + Idle(5) + "key Enter\n" + "settle\n" + "close\n" +
                    Idle(20)),
            0);
  ExpectTheOtherOpened(run);
  const std::string saved = testing::ReadWholeFile(run.home / "A.SLD");
  EXPECT_NE(saved.find(kept.at("Layer0.TMP")), std::string::npos)
      << "the rectangle is not in A.SLD (" << saved.size() << " bytes)";
  EXPECT_TRUE(testing::ReadWholeFile(run.home / "R.ZRL") == kept.at("RELAR0.TMR"))
      << "R.ZRL is not the relief";
}

// A sample opened over a drawing and a relief asks Open's question first;
// Escape there keeps the work, "No" opens it. The sample, the other
// drawing's line, lies in the samples folder already, so only the list comes
// from the server.
TEST(ClearDrawingRun, EscapeOnASamplesQuestionKeepsTheWork) {
  const ScriptedRun run("sample-esc");
  const TFiles kept = LaidOutWithWork(run, false);
  testing::LocalHttpServer server;
  server.Set("/Muster/MusterListe_de.txt", "B.LG1; the other drawing\n");
  std::ofstream(run.home / "settings-store.txt")
      << "samples-address=" << server.Url("/Muster") << "\n";
  fs::create_directories(run.home / "Muster");
  testing::PutRecords(Home(run) + "Muster/B.LG1", kOther);
  // File, Samples, the connection's question "Yes"; the first panel,
  // Start, and the answer.
  const auto sample = [&](const std::string& answer) {
    return Started() + "key Alt+F\n" + Idle(20) + Click("60 266", 30) + "key Y\n" + Idle(30) +
           Click("180 190", 20) + Click("140 519", 30) + answer + Idle(30) + "close\n" + Idle(20);
  };
  ASSERT_EQ(run.Run(sample("key Esc\n")), 0);
  ExpectSameFiles(kept, UserFiles(run.home), "at the close");
  // "No" then opens the sample: the route led to the question.
  ASSERT_EQ(run.Run(sample("key N\n")), 0);
  EXPECT_EQ(testing::ReadWholeFile(run.home / "Layer0.TMP"), testing::RecordBytes(kOther));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
