// The real program, started headless with a script in a fresh program
// folder: what the start-up leaves there, the end through the quit command,
// and a program folder that cannot be written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/text_line_file.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "machining/toolpath_header.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/pixel_checks.h"
#include "support/rs274_check.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string errors;  // what the program wrote to stderr
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::temp_directory_path() /
            ("zarn-run-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(base_);
    home_ = base_ / "home";
    fs::create_directories(home_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // Starts the program with the script; with `noWrites` every write to a
  // file fails with "file too large", as on a folder that takes no data.
  // With `fromBase` the program starts in the test's base folder and is
  // given the script by its relative name.
  RunResult Run(const std::string& script, bool noWrites = false, bool fromBase = false) {
    testing::CountWholeProgramRun();
    const fs::path scriptFile = base_ / "run.zs";
    std::ofstream(scriptFile) << script;
    RunResult result;
    // stderr through a pipe: a file would take no data under `noWrites`.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("ZARN_HOME", home_.c_str(), 1);
      ::setenv("ZARN_SCRIPT", fromBase ? "run.zs" : scriptFile.c_str(), 1);
      if (fromBase && ::chdir(base_.c_str()) != 0) ::_exit(126);
      ::setenv("ZARN_SIZE", "800x600", 1);
      ::unsetenv("ZARN_DATA");
      ::close(pipeEnds[0]);
      ::dup2(pipeEnds[1], 2);
      ::close(pipeEnds[1]);
      if (noWrites) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit none {0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
      }
      ::execl(ZARN_BINARY, ZARN_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      result.errors.append(buffer, size_t(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      result.exitCode = WEXITSTATUS(status);
    testing::ExpectNoMissingPictures(result.errors);
    return result;
  }

  // Turns in which the program waits without input; a key sent while a
  // wait that drops keys still runs would be lost.
  static std::string Idle(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "idle\n";
    return s;
  }

  // The script steps that carry a run through the start-up of a fresh
  // folder: idle turns through the set-up, a key for the start pause, and
  // Escape for the start window.
  // A value typed into the field that waits for it, then Enter.
  static std::string Typed(const char* text) {
    return Idle(25) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
  }

  static std::string ThroughStartUp() {
    return Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
  }

  std::string Home(const std::string& name) const { return (home_ / name).string(); }

  fs::path base_;
  fs::path home_;
};

TEST_F(ProgramRun, FreshFolderStartsAndCloses) {
  std::string old;
  for (int i = 0; i < 1001; ++i) old += "#0000 : earlier " + std::to_string(i) + "\r\n";
  std::ofstream(Home("MENUREC.TXT"), std::ios::binary) << old;

  const RunResult run = Run(ThroughStartUp() + "close\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  EXPECT_EQ(fs::file_size(Home("ZARN.PAR")), uint64_t(kSettingsSize));
  for (const char* name : {"Layer0.TMP", "Layer15.TMP", "VekAR1.TMP", "VekAR2.TMP", "RELAR0.TMR",
                           "EIGENSCH.TMP", "RAHMEN.TMP", "ZS07.TMP", "VekArZw.TMP"}) {
    ASSERT_TRUE(fs::exists(Home(name))) << name;
    EXPECT_EQ(fs::file_size(Home(name)), 0u) << name;
  }
  // The sign header is read at start, which gives the text-line file its
  // header, and the current line is prepared: the slot of line 1 holds the
  // default line while the header counts no lines.
  ASSERT_TRUE(fs::exists(Home("ZS01.TMP")));
  EXPECT_EQ(fs::file_size(Home("ZS01.TMP")), 379u + 219u);
  TDrawingHeaderRec header{};
  std::ifstream(Home("ZS01.TMP"), std::ios::binary)
      .read(reinterpret_cast<char*>(&header), sizeof header);
  EXPECT_EQ(+header.LineCount, 0);
  EXPECT_TRUE(fs::is_directory(Home("PROJECT")));
  // The shipped files pass the installation check, the default font among
  // them: no report.
  EXPECT_GT(fs::file_size(Home("G1500010.ZZE")), 1661u);
  EXPECT_FALSE(fs::exists(Home("FehlerDatei.TXT")));
  EXPECT_FALSE(fs::exists(Home("ZN-TestNam.bak")));

  const std::vector<std::string> lines = Lines(ReadAll(Home("MENUREC.TXT")));
  ASSERT_GT(lines.size(), 1003u);
  // The last 1000 earlier lines, then the new block.
  EXPECT_EQ(lines[0], "#0000 : earlier 1");
  size_t block = 0;
  while (block < lines.size() && lines[block] != "#0000 : ----------") ++block;
  ASSERT_LT(block, lines.size());
  EXPECT_EQ(block, 1000u);
  EXPECT_EQ(lines[block + 2], "#0000 : AktVerz=" + home_.string() + "/");
  EXPECT_EQ(lines.back().substr(0, 14), "#0000 : Ende: ");
}

// One slot of the text-line file: a line in the default stroke font and its
// empty frame.
std::string SignLineSlot(float x, float y, const std::string& text, float height, int16_t layer) {
  TTextLineRec line{};
  line.X = x;
  line.Y = y;
  SetTextLineFont(line, "G1500010.ZZE");
  SetTextLineText(line, text);
  line.CaseMode = 'K';
  line.Height = height;
  line.FrameType = 'V';
  line.WidthFactor = line.FrameWidth = 1;
  line.CharSpacing = 2.5f;
  line.Alignment = 90;
  line.ArcSide = 'P';
  line.LineSpacing = 15;
  line.Layer = layer;
  return std::string(reinterpret_cast<const char*>(&line), sizeof line) + std::string(59, '\0');
}

TEST_F(ProgramRun, APreparedSignIsRepairedAtStartAndKeepsEveryLine) {
  WriteDefaultSettings();
  std::ofstream(Home("ZARN.PAR"), std::ios::binary)
      .write(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);
  TDrawingHeaderRec header = DefaultSignHeader();
  header.LineCount = 3;
  std::string sign(reinterpret_cast<const char*>(&header), sizeof header);
  for (int k = 0; k < 3; ++k) {
    // The middle line is damaged.
    sign += SignLineSlot(50, 60.0f - 20 * k, "Zarn", k == 1 ? 20000.0f : 10.0f, int16_t(k));
  }
  std::ofstream(Home("ZS01.TMP"), std::ios::binary) << sign;

  const std::string shot = (base_ / "sign.bmp").string();
  const RunResult run =
      Run(ThroughStartUp() + "key Enter\n" + Idle(10) + "snapshot " + shot + "\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(fs::exists(shot));
  const std::string log = ReadAll(Home("MENUREC.TXT"));
  EXPECT_NE(log.find("Textdatenfehler= 2"), std::string::npos) << log;
  const std::string after = ReadAll(Home("ZS01.TMP"));
  ASSERT_EQ(after.size(), sign.size());
  TDrawingHeaderRec kept;
  std::memcpy(&kept, after.data(), sizeof kept);
  EXPECT_EQ(+kept.LineCount, 3);
  TTextLineRec middle;
  std::memcpy(&middle, after.data() + 379 + 219, sizeof middle);
  EXPECT_EQ(+middle.Height, 10.0f);
}

TEST_F(ProgramRun, QuitAnsweredNoGoesOnAndYesEndsTheSession) {
  // Settings of an earlier run with busy time to fold, and relief scratch
  // files that the end removes.
  WriteDefaultSettings();
  uint8_t general[153];
  ReadSection(0, general, sizeof general);
  StoreUInt32LE(general + 48, 5500);
  StoreUInt32LE(general + 52, 10);
  WriteSection(0, general, sizeof general);
  // The side menu alone, so that the quit command has its hotkey Q.
  uint8_t display[122];
  ReadSection(3, display, sizeof display);
  display[63] = 1;
  WriteSection(3, display, sizeof display);
  std::ofstream(Home("ZARN.PAR"), std::ios::binary)
      .write(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);
  for (const char* name : {"RELAR1.TMR", "RELAR1.BAK", "RELAR2.TMR", "RELAR2.BAK"})
    std::ofstream(Home(name)) << "relief scratch";

  const std::string afterNo = (base_ / "after-no.bmp").string();
  const std::string afterYes = (base_ / "after-yes.bmp").string();
  const RunResult run = Run(ThroughStartUp() + "key Q\n" + Idle(10) + "key N\n" + Idle(10) +
                            "snapshot " + afterNo + "\nkey Q\n" + Idle(10) + "key Y\n" + Idle(10) +
                            "snapshot " + afterYes + "\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // After "no" the program took the next steps; after "yes" it took none.
  EXPECT_TRUE(fs::exists(afterNo));
  EXPECT_FALSE(fs::exists(afterYes));
  int quits = 0;
  for (const std::string& line : Lines(ReadAll(Home("MENUREC.TXT"))))
    if (line.rfind("#9999 : ", 0) == 0) ++quits;
  EXPECT_EQ(quits, 2);
  for (const char* name : {"RELAR1.TMR", "RELAR1.BAK", "RELAR2.TMR", "RELAR2.BAK"})
    EXPECT_FALSE(fs::exists(Home(name))) << name;
  EXPECT_TRUE(fs::exists(Home("RELAR0.BAK")));

  // The settings were saved with the busy time folded into seconds.
  const std::string saved = ReadAll(Home("ZARN.PAR"));
  ASSERT_EQ(saved.size(), size_t(kSettingsSize));
  const auto* bytes = reinterpret_cast<const uint8_t*>(saved.data()) + GetSectionOffset(0);
  EXPECT_EQ(LoadUInt32LE(bytes + 48), 0u);
  EXPECT_GE(LoadUInt32LE(bytes + 52), 15u);
  EXPECT_TRUE(fs::exists(Home("ZARNAlt.PAR")));
}

// Element records in their file form.
std::string Records(std::initializer_list<TElementRec> records) {
  std::string bytes;
  for (const TElementRec& r : records) {
    char raw[sizeof(TElementRec)];
    std::memcpy(raw, &r, sizeof raw);
    bytes.append(raw, sizeof raw);
  }
  return bytes;
}

// Where things stand at 800 x 600 after a fresh start: the work area of
// 100 x 100 mm fills the drawing area, x = 44 mm lies on pixel column 271;
// the undo button is the leftmost of the top bar (slot 24 from the right);
// the relief tab is the fourth of the tab strip.
constexpr int32_t kContourColumn = 271;
constexpr int32_t kUndoX = 211, kUndoY = 38;

bool IsSelectedRed(platform::Pixel p) {
  const uint32_t rgb = platform::PixelToRgb(p);
  return (rgb & 0xFF) > 200 && ((rgb >> 8) & 0xFF) < 80 && ((rgb >> 16) & 0xFF) < 80;
}

TEST_F(ProgramRun, ClickSelectsAContourDeleteRemovesItUndoBringsItBack) {
  // A: a line at x = 44 mm; B: a small square in the corner.
  const std::string lineA = Records({{11, 44, 10, 0}, {10, 44, 90, 0}});
  const std::string squareB =
      Records({{11, 5, 5, 0}, {10, 15, 5, 0}, {10, 15, 15, 0}, {10, 5, 15, 0}, {10, 5, 5, 0}});
  std::ofstream(Home("Layer0.TMP"), std::ios::binary) << lineA + squareB;

  auto shot = [&](const char* name) { return "snapshot " + (base_ / name).string() + "\n"; };
  const std::string click = "click " + std::to_string(kContourColumn + 1) + " 300\n";
  const RunResult run = Run(ThroughStartUp() + shot("start.bmp") + click + Idle(5) +
                            shot("selected.bmp") + "key Delete\n" + Idle(5) +
                            shot("deleted.bmp") + "click " + std::to_string(kUndoX) + " " +
                            std::to_string(kUndoY) + "\n" + Idle(5) + shot("undone.bmp") +
                            "close\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  platform::Surface start, selected, deleted, undone;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "start.bmp").string(), start), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "selected.bmp").string(), selected),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "deleted.bmp").string(), deleted),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "undone.bmp").string(), undone),
            platform::BmpError::None);

  // The line is drawn dark, turns red when clicked, is gone after Delete and
  // red again after Undo (the selection comes back with it).
  const platform::Pixel white = platform::RgbToPixel(0xFFFFFF);
  for (int32_t y : {200, 400}) {
    EXPECT_NE(start.At(kContourColumn, y), white) << y;
    EXPECT_FALSE(IsSelectedRed(start.At(kContourColumn, y))) << y;
    EXPECT_TRUE(IsSelectedRed(selected.At(kContourColumn, y))) << y;
    EXPECT_EQ(deleted.At(kContourColumn, y), white) << y;
    EXPECT_TRUE(IsSelectedRed(undone.At(kContourColumn, y))) << y;
  }
  // The square was never picked.
  EXPECT_EQ(selected.At(92, 517), start.At(92, 517));

  // At the end the selection went back to its layer, after the square.
  EXPECT_EQ(ReadAll(Home("Layer0.TMP")), squareB + lineA);
}

// A world point's client pixel at 800 x 600 after a fresh start (see above).
int32_t PixelX(float x) { return int32_t(std::lround(40 + 5.25 * x)); }
int32_t PixelY(float y) { return int32_t(std::lround(595 - 5.25 * y)); }

// Whether a pixel within one of (x, y) is dark.
bool DarkNear(const platform::Surface& s, int32_t x, int32_t y) {
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx)
      if ((platform::PixelToRgb(s.At(x + dx, y + dy)) & 0xFF) < 100) return true;
  return false;
}

TEST_F(ProgramRun, AVertexOfASquareMovedWithTheMouseAndTheMoveUndone) {
  const std::string square = Records(
      {{11, 20, 20, 0}, {10, 60, 20, 0}, {10, 60, 60, 0}, {10, 20, 60, 0}, {10, 20, 20, 0}});
  std::ofstream(Home("Layer0.TMP"), std::ios::binary) << square;
  auto shot = [&](const char* name) { return "snapshot " + (base_ / name).string() + "\n"; };
  auto at = [](const char* step, float x, float y) {
    return std::string(step) + " " + std::to_string(PixelX(x)) + " " + std::to_string(PixelY(y)) +
           "\n";
  };
  // Nodes menu, "Move nodes", the corner (60, 60) picked and dragged to
  // (72, 75) with the button up, then placed with a click.
  const std::string script = ThroughStartUp() + "click 105 10\n" + Idle(5) + "click 150 28\n" +
                             Idle(10) + at("click", 60, 60) + Idle(10) + at("move", 66, 68) +
                             Idle(3) + at("move", 72, 75) + Idle(5) + shot("during.bmp") +
                             at("click", 72, 75) + Idle(10) + shot("after.bmp") +
                             "key Esc\n" + Idle(10) + "click " + std::to_string(kUndoX) + " " +
                             std::to_string(kUndoY) + "\n" + Idle(10) + shot("undone.bmp") +
                             "close\n";
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  platform::Surface during, after, undone;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "during.bmp").string(), during),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "after.bmp").string(), after), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "undone.bmp").string(), undone),
            platform::BmpError::None);
  // Midpoints of the new edges to the neighbours (20, 60) and (60, 20), and
  // of the old edges that met at (60, 60).
  const int32_t newTop[2] = {PixelX(46), PixelY(67.5f)};
  const int32_t newRight[2] = {PixelX(66), PixelY(47.5f)};
  const int32_t oldTop[2] = {PixelX(40), PixelY(60)};
  const int32_t oldRight[2] = {PixelX(60), PixelY(40)};
  // During the move the rubber band stands beside the unchanged square.
  EXPECT_TRUE(DarkNear(during, newTop[0], newTop[1]));
  EXPECT_TRUE(DarkNear(during, newRight[0], newRight[1]));
  EXPECT_TRUE(DarkNear(during, oldTop[0], oldTop[1]));
  EXPECT_TRUE(DarkNear(during, oldRight[0], oldRight[1]));
  // After it the old edges are gone and the new shape is drawn.
  EXPECT_TRUE(DarkNear(after, newTop[0], newTop[1]));
  EXPECT_TRUE(DarkNear(after, newRight[0], newRight[1]));
  EXPECT_FALSE(DarkNear(after, oldTop[0], oldTop[1]));
  EXPECT_FALSE(DarkNear(after, oldRight[0], oldRight[1]));
  // Undo brings the square back.
  EXPECT_FALSE(DarkNear(undone, newTop[0], newTop[1]));
  EXPECT_FALSE(DarkNear(undone, newRight[0], newRight[1]));
  EXPECT_TRUE(DarkNear(undone, oldTop[0], oldTop[1]));
  EXPECT_TRUE(DarkNear(undone, oldRight[0], oldRight[1]));
  EXPECT_EQ(ReadAll(Home("Layer0.TMP")), square);
}

TEST_F(ProgramRun, RelativeScriptAndPictureNamesAreTakenFromTheStartFolder) {
  const RunResult run = Run("idle\nsnapshot shot.bmp\nclose\n", false, /*fromBase=*/true);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors.find("cannot read the script"), std::string::npos) << run.errors;
  EXPECT_TRUE(fs::exists(base_ / "shot.bmp"));
  EXPECT_FALSE(fs::exists(home_ / "shot.bmp"));
}

TEST_F(ProgramRun, UnwritableFolderEndsAtOnceAndLeavesTheSettingsAlone) {
  const std::string settings(size_t(kSettingsSize), '\x5A');
  std::ofstream(Home("ZARN.PAR"), std::ios::binary) << settings;

  const RunResult run = Run("idle\nclose\n", /*noWrites=*/true);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errors.find("cannot be written"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadAll(Home("ZARN.PAR")), settings);
  // Nothing was set up: no work files, no project folder.
  EXPECT_FALSE(fs::exists(Home("Layer0.TMP")));
  EXPECT_FALSE(fs::exists(Home("PROJECT")));
  EXPECT_FALSE(fs::exists(Home("ZN-TestNam.bak")));
}

// The file icons of the side menu at 800 x 600 (new, open, save as, recent
// drawings), and the "No" button of the new-drawing question.
constexpr const char* kNewIcon = "645 173";
constexpr const char* kOpenIcon = "672 173";
constexpr const char* kSaveAsIcon = "724 173";
constexpr const char* kRecentIcon = "672 269";
constexpr const char* kDiscardButton = "328 373";
constexpr const char* kFirstRecentItem = "700 275";
// "No" of the question whether to save the open drawing first.
constexpr const char* kNoButton = "441 334";

// Near-black pixels of the drawing area below the ruler: the contours of
// layer 0.
int32_t DrawnPixels(const platform::Surface& s) {
  int32_t n = 0;
  for (int32_t y = 70; y < 595; ++y)
    for (int32_t x = 40; x < 620; ++x) {
      const uint32_t rgb = platform::PixelToRgb(s.At(x, y));
      n += (rgb & 0xFF) < 0x40 && ((rgb >> 8) & 0xFF) < 0x40 && ((rgb >> 16) & 0xFF) < 0x40;
    }
  return n;
}

TEST_F(ProgramRun, ImportedDrawingSavedClearedAndOpenedFromTheRecentList) {
  // An element file with its extents pair, a rectangle and a line.
  std::ofstream(Home("square.LG1"), std::ios::binary)
      << Records({{1, 0, 0, 0}, {5, 120, 80, 0}, {11, 10, 10, 0}, {10, 110, 10, 0},
                  {10, 110, 70, 0}, {10, 10, 70, 0}, {10, 10, 10, 0}, {11, 30, 30, 0},
                  {10, 90, 50, 0}});
  auto shot = [&](const char* name) { return "snapshot " + (base_ / name).string() + "\n"; };
  auto click = [](const char* at) { return std::string("click ") + at + "\n"; };
  const RunResult run =
      Run(ThroughStartUp() + click(kOpenIcon) + Idle(20) + "text \"square.LG1\"\n" + Idle(20) +
          "key Enter\n" + Idle(40) + shot("imported.bmp") + click(kSaveAsIcon) + Idle(20) +
          "text \"job\"\n" + Idle(20) + "key Enter\n" + Idle(40) + click(kNewIcon) + Idle(30) +
          click(kDiscardButton) + Idle(30) + "key Esc\n" + Idle(30) + shot("new.bmp") + click(kOpenIcon) + Idle(20) +
          "text \"job.SLD\"\n" + Idle(20) + "key Enter\n" + Idle(40) + shot("opened.bmp") +
          click(kRecentIcon) + Idle(20) +
          click(kFirstRecentItem) + Idle(30) + click(kNoButton) + Idle(40) + shot("reopened.bmp"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(fs::exists(Home("job.SLD")));
  platform::Surface imported, cleared, opened, reopened;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "imported.bmp").string(), imported),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "new.bmp").string(), cleared), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "opened.bmp").string(), opened), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "reopened.bmp").string(), reopened),
            platform::BmpError::None);
  // The rectangle's outline is hundreds of pixels; after "new" (whose
  // work-area dialog is cancelled) nothing is drawn; the drawing opened by name and the one from the recent list are
  // the imported one again.
  EXPECT_GT(DrawnPixels(imported), 600);
  EXPECT_EQ(DrawnPixels(cleared), 0);
  // The saved drawing opened through the file dialog shows the same.
  EXPECT_EQ(DrawnPixels(opened), DrawnPixels(imported));
  // The answer's click leaves the pointer's crosshair over the drawing,
  // where it crosses a few drawn pixels.
  EXPECT_NEAR(DrawnPixels(reopened), DrawnPixels(imported), 8);
}

// A toolpath block of a 10 mm square at (x, 20) whose tool has the station.
std::string ToolBlock(float x, uint16_t station) {
  TToolRec tool{};
  InitToolRec(tool, 0);
  tool.Station = station;
  tool.PlungeDepth = 1;
  TElementFileHeader h;
  BuildElementFileHeader(0, tool, h, KindBits(kKindContour));
  SetElementRecRawZ(h.Records[0], 12 + 5 + 1);
  std::string bytes;
  for (int i = 0; i < 12; ++i) bytes += Records({h.Records[i]});
  return bytes + Records({{11, x, 20, 0}, {12, x + 10, 20, 1}, {12, x + 10, 30, 1},
                          {12, x, 30, 1}, {12, x, 20, 1}, h.Records[12]});
}

// The stations of the blocks of a path file, in order.
std::vector<int> BlockStations(const std::string& bytes) {
  std::vector<int> stations;
  for (size_t at = 0; at + sizeof(TElementRec) <= bytes.size(); at += sizeof(TElementRec)) {
    TElementRec r;
    std::memcpy(&r, bytes.data() + at, sizeof r);
    if (r.Op == 157) stations.push_back(int(float(r.Z)));
  }
  return stations;
}

TEST_F(ProgramRun, JobListMovesTheLastBlockFirstAndRewritesTheLayer) {
  // Four blocks with a stray layer switch between the first two.
  std::ofstream(Home("Layer0.TMP"), std::ios::binary)
      << ToolBlock(10, 1) + Records({{128, 0, 0, 0}}) + ToolBlock(30, 2) + ToolBlock(50, 3) +
             ToolBlock(70, 4);
  auto shot = [&](const char* name) { return "snapshot " + (base_ / name).string() + "\n"; };
  // Toolpath menu, "Search object"; in the job list "Last", "Change the
  // order"; in the order menu "First", then OK.
  const RunResult run = Run(ThroughStartUp() + "click 264 10\n" + Idle(5) + "click 310 79\n" +
                            Idle(30) + shot("list.bmp") + "click 660 345\n" + Idle(10) +
                            "click 690 405\n" + Idle(20) + "click 660 380\n" + Idle(10) +
                            "click 656 460\n" + Idle(20) + shot("ordered.bmp") + "close\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(BlockStations(ReadAll(Home("Layer0.TMP"))), (std::vector<int>{4, 1, 2, 3}));
  EXPECT_EQ(ReadAll(Home("Layer0.TMP")).size(), 4 * 18 * sizeof(TElementRec));

  // The list window shows the blocks before and after: the selected row is
  // written in red, first block 1, then (after the move) block 4 on top.
  platform::Surface list, ordered;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "list.bmp").string(), list), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "ordered.bmp").string(), ordered),
            platform::BmpError::None);
  auto redInFirstRow = [](const platform::Surface& s) {
    int red = 0;
    for (int32_t y = 174; y < 188; ++y)
      for (int32_t x = 624; x < 640; ++x) red += IsSelectedRed(s.At(x, y));
    return red;
  };
  EXPECT_GT(redInFirstRow(list), 0);
  EXPECT_GT(redInFirstRow(ordered), 0);
}

// The magenta pixels of the contour number drawn beside the red start mark
// found near (x, y), as offsets from the mark's upper left corner, so that
// one number drawn at two starts gives the same set.
std::vector<std::pair<int, int>> NumberBesideStart(const platform::Surface& s, int32_t x,
                                                   int32_t y) {
  int32_t markX = -1, markY = -1;
  for (int32_t yy = y - 6; yy <= y + 6 && markX < 0; ++yy)
    for (int32_t xx = x - 6; xx <= x + 6 && markX < 0; ++xx)
      if (IsSelectedRed(s.At(xx, yy))) markX = xx, markY = yy;
  std::vector<std::pair<int, int>> pixels;
  if (markX < 0) return pixels;
  for (int32_t yy = markY - 4; yy < markY + 16; ++yy)
    for (int32_t xx = markX; xx < markX + 16; ++xx) {
      const uint32_t rgb = platform::PixelToRgb(s.At(xx, yy));
      if ((rgb & 0xFF) > 200 && ((rgb >> 8) & 0xFF) < 150 && ((rgb >> 16) & 0xFF) > 200)
        pixels.emplace_back(xx - markX, yy - markY);
    }
  return pixels;
}

TEST_F(ProgramRun, ThreeShuffledSquaresTakeTheirOrderFromLeftToRightAndTheReportOpens) {
  // Squares at x = 60, 20 and 40 mm, in that order in the layer.
  std::string squares;
  for (float x : {60.0f, 20.0f, 40.0f})
    squares += Records({{11, x, 20, 0}, {10, x + 10, 20, 0}, {10, x + 10, 30, 0},
                        {10, x, 30, 0}, {10, x, 20, 0}});
  std::ofstream(Home("Layer0.TMP"), std::ios::binary) << squares;
  auto shot = [&](const char* name) { return "snapshot " + (base_ / name).string() + "\n"; };
  // Toolpath menu, "Path order"; the order menu's "automatic order"; the
  // menu left with Escape; then the first picture of the File page's
  // Extras, "Layer content".
  const RunResult run =
      Run(ThroughStartUp() + "click 264 10\n" + Idle(5) + "click 300 402\n" + Idle(30) +
          shot("numbered.bmp") + "click 372 392\n" + Idle(40) + "move 700 500\n" + Idle(10) +
          shot("ordered.bmp") + "key Esc\n" + Idle(20) + "click 16 10\n" + Idle(5) +
          "key Esc\n" + Idle(5) + "click 646 462\n" + Idle(40) + shot("report.bmp") +
          "key Esc\n" + Idle(10) + "close\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  // The layer now visits the squares from left to right.
  const std::string layer = ReadAll(Home("Layer0.TMP"));
  ASSERT_EQ(layer.size(), 15 * sizeof(TElementRec));
  std::vector<float> starts;
  for (size_t at = 0; at < layer.size(); at += sizeof(TElementRec)) {
    TElementRec r;
    std::memcpy(&r, layer.data() + at, sizeof r);
    if (r.Op == 11) starts.push_back(float(r.X));
  }
  EXPECT_EQ(starts, (std::vector<float>{20, 40, 60}));

  // The numbers at the starts (x = 20, 40, 60 mm lie on pixel columns 145,
  // 250 and 356, y = 20 mm on row 491): before, the square at 20 was the
  // second and the one at 40 the third; after, they are the first and the
  // second, and the one at 60 the third.
  platform::Surface numbered, ordered, report;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "numbered.bmp").string(), numbered),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "ordered.bmp").string(), ordered),
            platform::BmpError::None);
  const auto two = NumberBesideStart(numbered, 145, 491);
  const auto three = NumberBesideStart(numbered, 250, 491);
  ASSERT_FALSE(two.empty());
  ASSERT_FALSE(three.empty());
  EXPECT_NE(two, three);
  const auto first = NumberBesideStart(ordered, 145, 491);
  EXPECT_FALSE(first.empty());
  EXPECT_NE(first, two);
  EXPECT_NE(first, three);
  EXPECT_EQ(NumberBesideStart(ordered, 250, 491), two);
  EXPECT_EQ(NumberBesideStart(ordered, 356, 491), three);

  // "Layer content" wrote its report and opened it in the text viewer.
  const std::string text = ReadAll(Home("LAYERINH.TXT"));
  // Three squares of five records each.
  const size_t records = text.find("Records:");
  ASSERT_NE(records, std::string::npos) << text;
  EXPECT_EQ(std::atoi(text.c_str() + records + 8), 15) << text;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "report.bmp").string(), report),
            platform::BmpError::None);
  // The viewer's blue caption bar stands where the drawing was white. The
  // caption names the report by its full path, which holds the temporary
  // folder and this process's number, so its letters stand elsewhere from
  // run to run: the bar is looked at in the strip at its left end (columns
  // 29 to 32) before the caption's first letter, blue there all along.
  EXPECT_EQ(testing::BluishPixels(ordered, 29, 76, 32, 89), 0);
  EXPECT_EQ(testing::BluishPixels(report, 29, 76, 32, 89), 4 * 14);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// A star, a rectangle with rounded corners and a straight slot drawn through
// the Draw menu, the polygon and slot menus and their dialogs.
TEST_F(ProgramRun, AStarARoundedRectangleAndASlotAreDrawnThroughTheMenus) {
  auto field = [](const char* text) {
    return std::string("text \"") + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
  };
  const std::string drawMenu = "click 70 10\n" + Idle(5);
  const std::string script =
      ThroughStartUp() + drawMenu + "click 110 385\n" + Idle(10) + "click 155 437\n" + Idle(10) +
      Typed("25 70") + Typed("5") + Typed("8") + Typed("15") + Idle(10) + drawMenu +
      "click 110 385\n" + Idle(10) + "click 185 479\n" + Idle(20) + field("40") + field("20") +
      field("5") + "key Enter\n" + Idle(5) + field("70") + field("70") + field("0") + Idle(20) +
      drawMenu + Idle(5) + "click 100 402\n" + Idle(20) + "click 163 408\n" + Idle(20) +
      field("30") + field("25") + field("40") + field("10") + field("15") + Idle(30) +
      "snapshot " + (base_ / "shapes.bmp").string() + "\n";
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::ifstream in(Home("Layer0.TMP"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TElementRec> records;
  for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize)
    records.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  std::vector<size_t> starts;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].Op == kOpMove) starts.push_back(i);
  ASSERT_EQ(starts.size(), 3u);
  // The star: ten corners and the closing point, its first on the outer radius.
  EXPECT_EQ(starts[1], 11u);
  EXPECT_NEAR(float(records[0].X), 40, 0.001);
  EXPECT_NEAR(float(records[0].Y), 70, 0.001);
  // The rounded rectangle starts on its left edge, 5 above its bottom.
  EXPECT_NEAR(float(records[starts[1]].X), 50, 0.001);
  EXPECT_NEAR(float(records[starts[1]].Y), 65, 0.001);
  // Every contour is closed.
  for (size_t k = 0; k < 3; ++k) {
    const size_t last = k + 1 < 3 ? starts[k + 1] - 1 : records.size() - 1;
    EXPECT_EQ(float(records[last].X), float(records[starts[k]].X)) << k;
    EXPECT_EQ(float(records[last].Y), float(records[starts[k]].Y)) << k;
  }
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "shapes.bmp").string(), shot), platform::BmpError::None);
  EXPECT_GT(DrawnPixels(shot), 600);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Near-black pixels in a small square around (x, y).
int32_t DarkAround(const platform::Surface& s, int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const uint32_t rgb = platform::PixelToRgb(s.At(x + dx, y + dy));
      n += (rgb & 0xFF) < 0x40 && ((rgb >> 8) & 0xFF) < 0x40 && ((rgb >> 16) & 0xFF) < 0x40;
    }
  return n;
}

// A whole job as a user makes it: a typical tool taken into the tool list
// for layer 0, a rectangle drawn through the Draw menu, a text line that a
// prepared sign file brings, the milling track shown from the Output menu
// and by the tool-track button, and "Machining output" written as a DIN/ISO
// program in dialect 0 through the export menu and the file dialog.
TEST_F(ProgramRun, ARectangleAndATextLineBecomeAnNcProgramThroughTheMenus) {
  // A fresh folder but for the sign file (its header from the defaults).
  WriteDefaultSettings();
  TDrawingHeaderRec header = DefaultSignHeader();
  header.LineCount = 1;
  std::ofstream(Home("ZS01.TMP"), std::ios::binary)
      << std::string(reinterpret_cast<const char*>(&header), sizeof header) +
             SignLineSlot(30, 80, "AB", 10, 0);

  auto click = [](const char* at, int idle) { return std::string("click ") + at + "\n" + Idle(idle); };
  auto shot = [&](const char* name) { return "snapshot " + (base_ / name).string() + "\n"; };
  const std::string script =
      ThroughStartUp() +
      // Toolpath menu, "Tools"; in the tool list "Type", the first slot
      // cutter (radius 1, depth 2), OK.
      click("264 10", 5) + click("290 28", 30) + click("535 135", 30) + click("207 90", 30) +
      click("602 15", 30) +
      // Draw menu, "Rectangle X/Y": corner (20, 20), 60 wide, 45 high.
      click("70 10", 5) + click("115 181", 20) + Typed("20 20") + Typed("60 45") + Idle(10) +
      shot("drawn.bmp") +
      // Output menu, "Compute toolpaths"; the view drawn anew by its top
      // button; the track again by the tool-track button.
      click("310 10", 5) + click("372 28", 40) + shot("track.bmp") + click("538 38", 30) +
      shot("redrawn.bmp") + click("410 38", 40) + shot("button.bmp") +
      // Output menu, "Machining output": the layer panel's Export, the
      // export menu's DIN/ISO, OK for dialect "DIN / ISO", the name JOB.
      click("310 10", 5) + click("368 96", 60) + click("590 25", 40) + click("720 104", 40) +
      click("625 335", 40) + "text \"JOB\"\n" + Idle(20) + "key Enter\n" + Idle(60) +
      "key Esc\n" + Idle(30) + "close\n";
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  // The program holds the chosen tool's call, the rectangle cut at the
  // tool's depth, the text line's strokes above it and the program end.
  const std::vector<std::string> nc = Lines(ReadAll(Home("JOB.TXT")));
  ASSERT_GT(nc.size(), 20u);
  auto has = [&](const std::string& line) {
    return std::find(nc.begin(), nc.end(), line) != nc.end();
  };
  EXPECT_TRUE(has("N1 T1"));
  EXPECT_NE(ReadAll(Home("JOB.TXT")).find("Slot cutter"), std::string::npos);
  for (const char* move : {"G0 X20 Y20", "G1 Z-2 F800 M8", "G1 X80 F1000", "G1 Y65", "G1 X20",
                           "G1 Y20"})
    EXPECT_TRUE(has(move)) << move;
  int textRapids = 0;
  for (const std::string& line : nc) {
    float x = 0, y = 0;
    if (std::sscanf(line.c_str(), "G0 X%f Y%f", &x, &y) == 2 && y > 75 && x > 15 && x < 50)
      ++textRapids;
  }
  EXPECT_GE(textRapids, 2) << "the strokes of A and B";
  EXPECT_EQ(std::count(nc.begin(), nc.end(), "M30"), 1);
  EXPECT_EQ(testing::CheckRs274(ReadAll(Home("JOB.TXT"))), std::vector<std::string>{});
  EXPECT_EQ(nc.back(), "%");
  EXPECT_EQ(fs::file_size(Home("VekAR1.TMP")), 0u);

  // The track is a band 2 mm wide around the rectangle's outline (x = 20
  // on column 145): 0.8 mm either side of the line it is dark, where the
  // drawing alone left the page white.
  platform::Surface drawn, track, redrawn, button;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "drawn.bmp").string(), drawn), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "track.bmp").string(), track), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "redrawn.bmp").string(), redrawn),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "button.bmp").string(), button),
            platform::BmpError::None);
  for (int32_t x : {141, 149}) {
    EXPECT_EQ(DarkAround(drawn, x, 400), 0) << x;
    EXPECT_EQ(DarkAround(track, x, 400), 9) << x;
    EXPECT_EQ(DarkAround(redrawn, x, 400), 0) << x;
    EXPECT_EQ(DarkAround(button, x, 400), 9) << x;
  }
  // Inside the rectangle the page stays white.
  EXPECT_EQ(DarkAround(track, 300, 400), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Two rectangles that share part of an edge, drawn through the Draw menu,
// all selected, and "Outline offset" of the Output menu run inside at 1.5 mm
// (the source removed): one path around the inside of their union, at 1.5
// mm from its outline and never nearer. Round corners step by 20 degrees
// and stand outside their arc, by up to 1.5 (1 / cos 10 - 1) = 0.023 mm.
TEST_F(ProgramRun, OutlineOffsetInsideTwoTouchingRectanglesKeepsItsDistance) {
  const std::string rectangle = "click 70 10\n" + Idle(5) + "click 115 181\n" + Idle(20);
  // The tool-correction window opens beside the pointer: each click lands on
  // the row it names in the window the click before opened.
  const std::string script =
      ThroughStartUp() + rectangle + Typed("20 20") + Typed("25 25") + Idle(10) + rectangle +
      Typed("45 25") + Typed("20 15") + Idle(10) + "key Ctrl+A\n" + Idle(10) +
      "click 310 10\n" + Idle(5) + "click 368 385\n" + Idle(20) +  // Output, "Outline offset"
      "click 430 391\n" + Idle(20) + Typed("1.5") + Idle(10) +       // the distance
      "click 500 418\n" + Idle(10) +                                  // outside -> inside
      "click 570 487\n" + Idle(10) +                                  // keep -> remove the source
      "click 640 577\n" + Idle(40) + "close\n";                       // OK
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  const std::string bytes = ReadAll(Home("Layer0.TMP"));
  std::vector<TElementRec> path;
  for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize)
    path.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  ASSERT_GE(path.size(), 9u);
  auto isMove = [](const TElementRec& r) { return r.Op == kOpMove; };
  EXPECT_EQ(std::count_if(path.begin(), path.end(), isMove), 1);
  // The union's outline, counter-clockwise from (20, 20).
  const double outline[][2] = {{20, 20}, {45, 20}, {45, 25}, {65, 25}, {65, 40},
                               {45, 40}, {45, 45}, {20, 45}, {20, 20}};
  // The distance from the outline, and whether its nearest point is a corner.
  auto distance = [&](double x, double y, bool& atCorner) {
    double best = 1e300;
    for (size_t i = 1; i < std::size(outline); ++i) {
      const double x0 = outline[i - 1][0], y0 = outline[i - 1][1];
      const double dx = outline[i][0] - x0, dy = outline[i][1] - y0;
      const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      const double d = std::hypot(x - x0 - t * dx, y - y0 - t * dy);
      if (d < best) best = d, atCorner = t == 0 || t == 1;
    }
    return best;
  };
  auto inside = [](double x, double y) {
    return (x > 20 && x < 45 && y > 20 && y < 45) || (x >= 45 && x < 65 && y > 25 && y < 40);
  };
  bool reachesArm = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const double x = path[i].X, y = path[i].Y;
    bool atCorner = false;
    const double d = distance(x, y, atCorner);
    EXPECT_TRUE(inside(x, y)) << x << " " << y;
    EXPECT_GE(d, 1.5 - 0.01) << x << " " << y;
    EXPECT_LE(d, atCorner ? 1.5 / std::cos(10 * std::numbers::pi / 180) + 0.001 : 1.5 + 0.01)
        << x << " " << y;
    reachesArm = reachesArm || x > 60;
    if (i > 0) {  // the path between the points never comes nearer either
      const double mx = (x + path[i - 1].X) / 2, my = (y + path[i - 1].Y) / 2;
      EXPECT_GE(distance(mx, my, atCorner), 1.5 - 0.01) << mx << " " << my;
    }
  }
  EXPECT_TRUE(reachesArm);
  EXPECT_EQ(float(path.back().X), float(path.front().X));
  EXPECT_EQ(float(path.back().Y), float(path.front().Y));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// A DXF file written by another program (small letters in its extension)
// imported through the File menu, its Import entry and the DXF row of the
// import menu, the file dialog and the question whether to join pieces.
TEST_F(ProgramRun, ADxfFileIsImportedThroughTheFileMenu) {
  std::ofstream(Home("shapes.dxf"), std::ios::binary)
      << "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
         "0\r\nLINE\r\n8\r\n0\r\n10\r\n10.0\r\n20\r\n10.0\r\n11\r\n60.0\r\n21\r\n40.0\r\n"
         "0\r\nCIRCLE\r\n8\r\n0\r\n10\r\n50.0\r\n20\r\n50.0\r\n40\r\n15.0\r\n"
         "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  const std::string shot = (base_ / "imported.bmp").string();
  const RunResult run = Run(ThroughStartUp() + "click 15 10\n" + Idle(5) + "click 60 130\n" +
                            Idle(30) + "click 190 178\n" + Idle(30) + "text \"shapes\"\n" +
                            Idle(20) + "key Enter\n" + Idle(60) + "key N\n" + Idle(30) +
                            "snapshot " + shot + "\nclose\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  const std::string bytes = ReadAll(Home("Layer0.TMP"));
  std::vector<TElementRec> records;
  for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize)
    records.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  ASSERT_GT(records.size(), 20u);
  // The line, then the circle as a closed run of points 15 from its centre.
  EXPECT_EQ(+records[0].Op, kOpMove);
  EXPECT_EQ(float(records[0].X), 10.0f);
  EXPECT_EQ(float(records[0].Y), 10.0f);
  EXPECT_EQ(+records[1].Op, kOpDraw);
  EXPECT_EQ(float(records[1].X), 60.0f);
  EXPECT_EQ(float(records[1].Y), 40.0f);
  EXPECT_EQ(+records[2].Op, kOpMove);
  for (size_t i = 2; i < records.size(); ++i)
    EXPECT_NEAR(std::hypot(float(records[i].X) - 50.0, float(records[i].Y) - 50.0), 15.0, 0.01)
        << i;
  EXPECT_NEAR(float(records.back().X), float(records[2].X), 0.001);
  EXPECT_NEAR(float(records.back().Y), float(records[2].Y), 0.001);

  platform::Surface imported;
  ASSERT_EQ(platform::ReadBmpFile(shot, imported), platform::BmpError::None);
  EXPECT_GT(DrawnPixels(imported), 300);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// A part cut out as a new user would: a 40 x 30 rectangle drawn and
// selected, the Toolpath page's "Machining, drilling" menu, the cut-out
// outside with the shipped "End Mill 3mm" (tool 5: radius 1.5, depth 1.5)
// into layer 2; layer 2 made current, "Lead-in and out" with the lead on
// the left, a click on the offset contour's bottom edge (the question
// about its 3D points answered "Delete"), and the machining output in
// dialect 0.
TEST_F(ProgramRun, ARectangleIsCutOutWithALeadInAndOutputAsAnNcProgram) {
  auto click = [](const char* at, int idle) { return std::string("click ") + at + "\n" + Idle(idle); };
  auto shot = [&](const char* name) { return "snapshot " + (base_ / name).string() + "\n"; };
  const std::string script =
      ThroughStartUp() + click("70 10", 5) + click("115 181", 20) + Typed("20 20") +
      Typed("40 30") + Idle(10) + "key Ctrl+A\n" + Idle(10) +
      // Toolpath, "Machining, drilling"; the menu; "Cut out outside".
      click("264 10", 10) + click("320 198", 20) + shot("menu.bmp") + click("560 225", 30) +
      // Tool 5, layer 2, confirmed.
      "text \"5\"\n" + Idle(5) + "key Enter\n" + Idle(5) + "text \"2\"\n" + Idle(5) +
      "key Enter\n" + Idle(5) + shot("dialog.bmp") + "key F1\n" + Idle(40) + shot("path.bmp") +
      // Layer 2 current; Toolpath, "Lead-in and out": the left side, OK.
      click("10 100", 20) + click("264 10", 10) + click("320 334", 30) + click("400 445", 20) +
      click("370 592", 30) +
      // The offset contour at world (40, 18.5); "Delete" the 3D points; done.
      click("250 499", 30) + click("420 373", 30) + "click 250 499 right\n" + Idle(30) +
      // Output, "Machining output", dialect 0, the name JOB.
      click("310 10", 5) + click("368 96", 60) + click("590 25", 40) + click("720 104", 40) +
      click("625 335", 40) + "text \"JOB\"\n" + Idle(20) + "key Enter\n" + Idle(60) +
      "key Esc\n" + Idle(30) + "close\n";
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  // Layer 2 holds one block, closed by op 9, its count patched.
  const std::string bytes = ReadAll(Home("Layer2.TMP"));
  std::vector<TElementRec> layer;
  for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize)
    layer.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  ASSERT_GT(layer.size(), 13u);
  EXPECT_EQ(+layer.front().Op, +kOpBoxMin);
  EXPECT_EQ(HeaderRecordCount(layer.front()), int32_t(layer.size()));
  EXPECT_EQ(+layer.back().Op, +kOpBlockEnd);

  // The tool's block: down to Z-1.5, the lead arc ending on the bottom edge
  // of the offset contour (y = 20 - 1.5), then straight stretches on the
  // four lines 1.5 outside the rectangle: x = 18.5, 61.5, y = 18.5, 51.5.
  const std::string text = ReadAll(Home("JOB.TXT"));
  const std::vector<std::string> nc = Lines(text);
  const auto toolAt = std::find(nc.begin(), nc.end(), "N2 T6");
  ASSERT_NE(toolAt, nc.end());
  const auto plunge = std::find(toolAt, nc.end(), "G1 Z-1.5 F500 M8");
  ASSERT_NE(plunge, nc.end());
  ASSERT_NE(plunge + 1, nc.end());
  float ax = 0, ay = 0;
  ASSERT_EQ(std::sscanf((plunge + 1)->c_str(), "G%*d X%f Y%f", &ax, &ay), 2) << *(plunge + 1);
  EXPECT_TRUE((plunge + 1)->rfind("G2 ", 0) == 0 || (plunge + 1)->rfind("G3 ", 0) == 0)
      << *(plunge + 1);
  EXPECT_NEAR(ay, 18.5, 0.005);
  EXPECT_NEAR(ax, 40, 0.3);  // the click, within a pixel
  float x = ax, y = ay;
  int onLines = 0;
  for (auto it = plunge + 2; it != nc.end() && it->rfind("G1 ", 0) == 0; ++it) {
    const float px = x, py = y;
    if (const size_t at = it->find(" X"); at != std::string::npos) x = std::stof(it->substr(at + 2));
    if (const size_t at = it->find(" Y"); at != std::string::npos) y = std::stof(it->substr(at + 2));
    if (std::hypot(x - px, y - py) < 5) continue;  // the corner arcs' short steps
    const bool onLine = (std::fabs(x - 18.5f) < 0.005f && std::fabs(px - 18.5f) < 0.005f) ||
                        (std::fabs(x - 61.5f) < 0.005f && std::fabs(px - 61.5f) < 0.005f) ||
                        (std::fabs(y - 18.5f) < 0.005f && std::fabs(py - 18.5f) < 0.005f) ||
                        (std::fabs(y - 51.5f) < 0.005f && std::fabs(py - 51.5f) < 0.005f);
    EXPECT_TRUE(onLine) << *it;
    onLines += onLine;
  }
  EXPECT_EQ(onLines, 5);  // four sides, the bottom in two pieces at the click
  EXPECT_NEAR(x, ax, 0.005);
  EXPECT_NEAR(y, ay, 0.005);
  EXPECT_EQ(testing::CheckRs274(text), std::vector<std::string>{});

  // The menu's title bar, the dialog's caption, and the path drawn in the
  // layer colour (green) on the bottom edge at world x = 50, where the
  // drawing was white before.
  platform::Surface menu, dialog, path;
  ASSERT_EQ(platform::ReadBmpFile((base_ / "menu.bmp").string(), menu), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "dialog.bmp").string(), dialog), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base_ / "path.bmp").string(), path), platform::BmpError::None);
  auto at = [](const platform::Surface& s, int32_t px, int32_t py) {
    return platform::PixelToRgb(s.pixels[size_t(py * s.width + px)]);
  };
  auto blue = [](platform::ColourRef c) {
    return platform::BlueOf(c) > platform::RedOf(c) + 40 && platform::BlueOf(c) < 230;
  };
  EXPECT_TRUE(blue(at(menu, 400, 180)));
  EXPECT_TRUE(blue(at(dialog, 300, 190)));
  auto green = [](platform::ColourRef c) {
    return platform::GreenOf(c) > 150 && platform::RedOf(c) < 60 && platform::BlueOf(c) < 60;
  };
  bool drawn = false, before = false;
  for (int32_t py = 496; py <= 502; ++py) {
    drawn = drawn || green(at(path, 300, py));
    before = before || green(at(dialog, 300, py));
  }
  EXPECT_TRUE(drawn);
  EXPECT_FALSE(before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// A holding tab added to a cut-out toolpath: the rectangle cut out outside
// with tool 5 into layer 2, layer 2 made current, "Edit holding tabs" with
// the stored width 1 and height 0.2, and a click on the path's bottom edge
// at world (40, 18.5). Tab length 1 + 2 x 1.5 = 4, tab top 1.5 - 0.2 = 1.3.
TEST_F(ProgramRun, AHoldingTabIsAddedToACutOutToolpathBeforeTheClick) {
  auto click = [](const char* at, int idle) { return std::string("click ") + at + "\n" + Idle(idle); };
  const std::string script =
      ThroughStartUp() + click("70 10", 5) + click("115 181", 20) + Typed("20 20") +
      Typed("40 30") + Idle(10) + "key Ctrl+A\n" + Idle(10) + click("264 10", 10) +
      click("320 198", 20) + click("560 225", 30) + "text \"5\"\n" + Idle(5) + "key Enter\n" +
      Idle(5) + "text \"2\"\n" + Idle(5) + "key Enter\n" + Idle(5) + "key F1\n" + Idle(40) +
      click("10 100", 20) + click("264 10", 10) + click("320 368", 30) + "key F1\n" + Idle(30) +
      click("250 499", 30) + "click 250 499 right\n" + Idle(30) + "close\n";
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  const std::string bytes = ReadAll(Home("Layer2.TMP"));
  std::vector<TElementRec> layer;
  for (size_t at = 0; at + kElementRecSize <= bytes.size(); at += kElementRecSize)
    layer.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  ASSERT_GT(layer.size(), 14u);
  // One block, still closed by op 9 and counting its records.
  EXPECT_EQ(+layer.front().Op, +kOpBoxMin);
  EXPECT_EQ(HeaderRecordCount(layer.front()), int32_t(layer.size()));
  EXPECT_EQ(+layer.back().Op, +kOpBlockEnd);
  // The contour starts and ends at the click; only the last 4 mm before it
  // are raised, to 1.3.
  const TElementRec start = layer[12];
  const TElementRec end = layer[layer.size() - 2];
  EXPECT_EQ(+start.Op, +kOpMove);
  EXPECT_NEAR(start.Y, 18.5, 0.005);
  EXPECT_NEAR(start.X, 40, 0.3);
  EXPECT_FLOAT_EQ(end.X, start.X);
  EXPECT_FLOAT_EQ(end.Y, start.Y);
  float raisedFrom = 0;
  int raised = 0;
  for (size_t i = 13; i + 1 < layer.size(); ++i) {
    if (layer[i].Op != kOpDraw3D) continue;
    EXPECT_FLOAT_EQ(layer[i].Z, 1.3f) << i;
    if (raised++ == 0) raisedFrom = layer[i].X;
  }
  EXPECT_EQ(raised, 2);
  EXPECT_NEAR(raisedFrom - start.X, 4, 0.005);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
