/*
 * Drives the reporting of engine error codes and checks the box text, the line written to the log
 * and what becomes of the pending code. Each test places a number in PendingErrorCode, queues an
 * Enter key so that a box can close unattended, and calls the reporter. It then compares the
 * record of the last message box with MENUREC.TXT. Codes, key queue and box record are globals
 * shared by the process, so the fixture resets them around each test. The last test draws a box on
 * a real surface and looks for dark pixels where its text lines belong.
 */
#include "foundation/error_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/snapshot_backend.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

class ErrorReportTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow();
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    SilentMode = 0;
    ProductLine = 0;
    // The shipped text file has to be in the folder before OpenTextFile, because several expected
    // messages come from GetText rather than from literals.
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName),
                  fs::copy_options::overwrite_existing);
    OpenTextFile();
    ASSERT_TRUE(TextFileVar.IsOpen());
    // Starting from an empty log lets the tests compare its whole content instead of searching it.
    WriteFile("MENUREC.TXT", "");
  }
  void TearDown() override {
    // Close the text file before the base class takes down the folder that holds it.
    CloseTextFile();
    ClearKeyQueue();
    TempProgramFolder::TearDown();
  }
  // Reports `code` with Enter waiting for a box; true when a box took it.
  bool Report(int32_t code) {
    // Leftover keys would spoil the count below, which expects exactly one queued key when no box
    // appears.
    ClearKeyQueue();
    PushKey(13);
    PendingErrorCode = code;
    // The record of the last box outlives the box, so its contents cannot tell whether a new one
    // was shown; a changed counter can.
    const uint32_t shown = LastMessageBox().shownCount;
    ShowEngineError();
    const bool boxShown = LastMessageBox().shownCount != shown;
    // A box consumes the queued Enter and leaves 0 keys; without a box the 1 key stays. This also
    // catches a box that closed without taking the key.
    EXPECT_EQ(KeyCount, boxShown ? 0 : 1) << code;
    ClearKeyQueue();
    return boxShown;
  }
  // The error lines carry #0000 even while CommandCode is 42, as the abort test shows.
  static std::string Line(const std::string& text) { return "#0000 : " + text + "\r\n"; }
};

TEST_F(ErrorReportTest, EngineCodesShowTheirMessageAndStayPending) {
  const std::string lessen = "Reduce the data and/or increase\r\nthe rounding angle!";
  struct Case {
    int32_t code;
    const char* caption;  // "Error" for the error box, "Zarn" for the warning box
    std::string text;
  } cases[] = {
      {2, "Error", "Offset: too many vectors in one path"},
      {3, "Error", "Offset: too many contours (>20000)"},
      {4, "Error", "Offset: disk error"},
      {6, "Error", "Offset: paths overlap?"},
      {8, "Error", "Offset: paths overlap?"},
      {11, "Error", "Offset: paths overlap?"},
      {7, "Zarn", "Offset: too many control vectors!\r\n" + lessen},
      {9, "Error", "Offset: computation too deep"},
      {10, "Error", "Offset:\r\nToo many 3D vectors from one vector!"},
      {12, "Zarn", "Offset: too many points.\r\n" + lessen},
      {13, "Error", "Offset: error in the contour!"},
      {14, "Error", "Offset: not enough memory!"},
      {40, "Error", "Hatching: wrong clearing boundary"},
      {41, "Error", "Hatching: no data - empty field"},
      {42, "Error", "Hatching: wrong clearing data"},
      {43, "Error", "Hatching: error 23"},
      {44, "Error", "Hatching: too many clearing paths"},
      {45, "Error", "Hatching: wrong clearing angle"},
      {50, "Error", GetText(8, -39)},
      {102, "Error", GetText(8, -39)},
      {51, "Error", GetText(1106, -39)},
      {52, "Error", "No tool angle!"},
      {54, "Error", GetText(685, -39)},
      {60, "Error", GetText(59, -39)},
      {100, "Error", "Contour picture: no data"},
      {101, "Error", "Contour picture: too many part paths"},
      {103, "Error", "Contour picture: no path possible"},
      {104, "Error", "Contour picture: no path possible"},
      {105, "Zarn", GetText(2330, -39)},
      {120, "Error", "Error: 120"},
      {150, "Error", "Error: 150"},
      {199, "Error", "Error: 199"},
      {200, "Zarn", "This picture format is not supported!"},
  };
  for (const Case& c : cases) {
    // The log grows by appending, so it is emptied for each code to leave a single expected line.
    WriteFile("MENUREC.TXT", "");
    ASSERT_TRUE(Report(c.code)) << c.code;
    EXPECT_EQ(LastMessageBox().caption, c.caption) << c.code;
    EXPECT_EQ(LastMessageBox().text, c.text) << c.code;
    // For rows whose text comes from GetText, an empty result on both sides would pass the
    // comparison above; this check rules that out.
    EXPECT_FALSE(LastMessageBox().text.empty()) << c.code;
    EXPECT_EQ(Log(), Line("Fehler " + std::to_string(c.code))) << c.code;
    EXPECT_EQ(PendingErrorCode, c.code);
  }
}

TEST_F(ErrorReportTest, UnlistedCodesOnlyLog) {
  // Many of these are neighbours of handled codes: 5 lies between 4 and 6, 39 just before 40, 201
  // just after 200, and 1101 just past the file errors that end at 1100.
  for (int32_t code : {5, 15, 39, 46, 49, 53, 55, 59, 61, 99, 106, 119, 201, 999, 1101, 30000, -1, -2}) {
    WriteFile("MENUREC.TXT", "");
    EXPECT_FALSE(Report(code)) << code;
    EXPECT_EQ(Log(), Line("Fehler " + std::to_string(code))) << code;
    EXPECT_EQ(PendingErrorCode, code);
  }
}

TEST_F(ErrorReportTest, NoCodeReportsNothing) {
  EXPECT_FALSE(Report(0));
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ErrorReportTest, FileErrorsShowTheResultNumberAndAreCleared) {
  // 1000 and 1100 are the ends of the file error range. Unlike engine codes, these are set back to
  // 0 by ShowEngineError itself and logged with a different word.
  for (int32_t code : {1000, 1004, 1011, 1100}) {
    WriteFile("MENUREC.TXT", "");
    ASSERT_TRUE(Report(code)) << code;
    EXPECT_EQ(LastMessageBox().caption, "Error");
    EXPECT_EQ(LastMessageBox().text, " File-Error IOResult=" + std::to_string(code));
    EXPECT_EQ(Log(), Line("IOFehler " + std::to_string(code)));
    EXPECT_EQ(PendingErrorCode, 0);
  }
}

TEST_F(ErrorReportTest, AbortMarksTheCommandLineAndStaysPending) {
  // The line ends in CR LF, and the abort mark must land before that ending. CommandCode 42
  // matches the #0042 of this line.
  WriteFile("MENUREC.TXT", "#0042 : Some command\r\n");
  const int16_t keptCommand = CommandCode;
  CommandCode = 42;
  EXPECT_FALSE(Report(1));
  CommandCode = keptCommand;
  EXPECT_EQ(Log(), "#0042 : Some command : AbbruchEsc\r\n" + Line("Fehler 1"));
  EXPECT_EQ(PendingErrorCode, 1);
}

TEST_F(ErrorReportTest, ShowEngineErrorRepeatsUntilCleared) {
  EXPECT_TRUE(Report(3));
  ClearKeyQueue();
  PushKey(13);
  const uint32_t shown = LastMessageBox().shownCount;
  ShowEngineError();
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(PendingErrorCode, 3);
}

TEST_F(ErrorReportTest, ReportPendingErrorShowsOnceAndClears) {
  // One code of each kind: 3 shows a box, 1 is the abort, 5 is just logged, and 1004 is cleared by
  // the display itself. All must end at 0 here.
  for (int32_t code : {3, 1, 5, 1004}) {
    ClearKeyQueue();
    PushKey(13);
    PendingErrorCode = code;
    ReportPendingError();
    EXPECT_EQ(PendingErrorCode, 0) << code;
    // Count and log are taken afresh after the first report, so anything that changes from here on
    // comes from the second call, which has nothing pending.
    const uint32_t shown = LastMessageBox().shownCount;
    WriteFile("MENUREC.TXT", "");
    ReportPendingError();
    EXPECT_EQ(LastMessageBox().shownCount, shown) << code;
    EXPECT_EQ(Log(), "") << code;
  }
}

TEST_F(ErrorReportTest, UmlautsReachTheScreen) {
  // The literal messages keep their umlauts in the DOS code page; the box
  // converts them on the way to the screen. The picture is written out only
  // when asked for, to look at.
  platform::Surface shot;
  platform::UseBackend(std::make_unique<zarn::testing::SnapshotBackend>(&shot, "Enter"));
  PendingErrorCode = 7;
  ShowEngineError();
  // Switch back before the first ASSERT, since a failing one leaves the test at once and would
  // keep a backend that points at the local surface.
  platform::UseHeadlessBackend(800, 600);
  EXPECT_EQ(LastMessageBox().caption, "Zarn");
  ASSERT_GT(shot.width, 0);
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS")) {
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/engine_error_7.bmp");
  }
  // Three lines of text, each with ink in its band right of the icon.
  const platform::Rect b = LastMessageBox().box;
  const int32_t textTop = b.top + 22 + 14;
  for (int line = 0; line < 3; ++line) {
    int ink = 0;
    for (int32_t y = textTop + 16 * line; y < textTop + 16 * (line + 1); ++y) {
      for (int32_t x = b.left + 60; x < b.right - 1; ++x) {
        // The lowest byte of the pixel, one colour channel, serves as brightness; below 90 counts
        // as ink.
        if ((shot.At(x, y) & 0xFF) < 90) ++ink;
      }
    }
    EXPECT_GT(ink, 30) << "line " << line;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
