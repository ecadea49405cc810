/*
 * Drives scanner mode from its menu through pixel editing, running a scanner program and importing
 * its picture, to tracing contours into the layer file. The raster in Scan0.TMP and the Scan
 * globals link these stages: the tests set them up, call one command and read back the file, the
 * globals or the layer. Dialogs and the pen run their own input loops, so their keys or mouse
 * messages must be queued before the call. The scan program runs as a separate process and is
 * steered through environment variables and SANE configuration files, which the fixture prepares
 * and later restores.
 */
#include "raster/scan/scanner_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clipboard_transfer.h"
#include "platform/clipboard.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "ui/world_view.h"
#include "raster/scan/scan_files.h"
#include "raster/scan/scan_view.h"
#include "raster/scan/trace_command.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/run_program.h"
#include "support/scan_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Adds to the scan folder a known clipboard and program path, and guards the environment variables
// that the SANE helpers change. Those changes reach zarn-scan because a child process inherits the
// environment.
class ScannerModeTest : public testing::ScanFolder {
 protected:
  void SetUp() override {
    // The variables are saved before anything that can fail: TearDown runs even after a failed
    // ASSERT in SetUp, and it restores from this list.
    for (const char* name : kScannerVariables) {
      const char* value = std::getenv(name);
      keptVariables_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    ScanFolder::SetUp();
    testing::EnsureHeadlessWindow();
    ASSERT_TRUE(platform::ClearClipboard());
    SetScannerProgramPath("");
  }
  void TearDown() override {
    SetScannerProgramPath("");
    ScanFolder::TearDown();
    // An unset variable has to be removed again, since setting it to an empty text would be a
    // different state.
    for (size_t i = 0; i < keptVariables_.size(); ++i) {
      if (keptVariables_[i])
        ::setenv(kScannerVariables[i], keptVariables_[i]->c_str(), 1);
      else
        ::unsetenv(kScannerVariables[i]);
    }
  }
  // An executable shell script at the path.
  void WriteScript(const std::string& name, const std::string& body) {
    // The program is started without a shell, so the script needs both the interpreter line and
    // the execute bit.
    WriteFile(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(Path(name).c_str(), 0755);
  }
  static std::string ScanProgram() {
    return std::filesystem::path(ZARN_BINARY).parent_path().string() + "/zarn-scan";
  }
  // A SANE configuration folder that knows only the test backend.
  void SaneTestConfig(const std::string& extra) {
    std::filesystem::create_directories(Path("sane"));
    // SANE loads the backends named in dll.conf, so real scanners on the machine stay out of the
    // test. Tests wanting another backend must rewrite this file after calling this helper.
    WriteFile("sane/dll.conf", "test\n");
    WriteFile("sane/test.conf",
              "number_of_devices 1\nmode Gray\ndepth 8\nresolution 300.0\n"
              "test-picture \"Grid\"\nbr_x 20.0\nbr_y 10.0\n" + extra);
    ::setenv("SANE_CONFIG_DIR", Path("sane").c_str(), 1);
    ::unsetenv("SANE_DEFAULT_DEVICE");
  }
  // SANE's loader finds the backends the build made for the tests first.
  static void UseTestBackends() {
    // This replaces the search path instead of extending it. The dynamic linker reads it when a
    // program starts, so it acts on the zarn-scan process started afterwards.
    const std::string folder =
        std::filesystem::path(ZARN_BINARY).parent_path().string() + "/scanner_backends";
    ::setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
  }

 private:
  static constexpr const char* kScannerVariables[] = {"SANE_CONFIG_DIR", "SANE_DEFAULT_DEVICE",
                                                      "LD_LIBRARY_PATH"};
  // Entry i belongs to kScannerVariables[i]; nullopt means the variable was not set.
  std::vector<std::optional<std::string>> keptVariables_;
};

TEST_F(ScannerModeTest, MenuOffersOnlyTheProgramChoiceWithoutClipboardAndProgram) {
  EXPECT_EQ(ScannerMenuEntries(), std::vector<ScannerMenuEntry>{ScannerMenuEntry::ChooseProgram});
  // A path is enough for the Scanner entry to appear, ahead of the program choice; the program is
  // not started here.
  SetScannerProgramPath("/bin/true");
  EXPECT_EQ(ScannerMenuEntries(),
            (std::vector<ScannerMenuEntry>{ScannerMenuEntry::Scanner,
                                           ScannerMenuEntry::ChooseProgram}));
}

TEST_F(ScannerModeTest, CropStartsOnTheByteAndPadsTheHeightToSixteen) {
  TScanImage img;
  img.Resize(64, 40);
  for (int32_t r = 0; r < 40; ++r)
    for (int32_t c = 0; c < 64; ++c) img.Set(c, r, true);
  // The arguments are the column range, then the row range. Column 21 lies in byte 2 and column 41
  // in byte 5, so four whole bytes are copied and neighbours such as column 16 come along
  // unmasked. The 20 rows grow to 32, the next multiple of 16, and the added rows are white.
  const TScanImage out = CropScanImage(img, 21, 41, 5, 25);  // 20 rows from column 21
  EXPECT_EQ(out.width, 32);  // bytes 2 to 5: columns 16 to 47
  EXPECT_EQ(out.height, 32);
  for (int32_t r = 0; r < 32; ++r) {
    const bool black = r < 20;
    EXPECT_EQ(out.Get(0, r), black) << r;
    EXPECT_EQ(out.Get(31, r), black) << r;
  }
}

TEST_F(ScannerModeTest, PixelPenAndFillNeverExtendTheFile) {
  // Eight columns make one byte per row, so the offset in the file equals the row number.
  PutScan({"........", "........", "........", "........", "........", "........"});
  WriteFile("Scan0.TMP", std::string(3, '\0'));  // a short file: rows 3 to 5 missing
  EXPECT_TRUE(SetScanPixel(2, 1, true));
  EXPECT_FALSE(SetScanPixel(2, 1, true));  // already black: nothing written
  EXPECT_FALSE(SetScanPixel(2, 4, true));  // beyond the file's end
  // Rows 2 to 5 are asked for but only row 2 exists in the file, so a single byte becomes FF.
  // Column 2 of row 1 is bit 0x20, as the leftmost pixel is the highest bit.
  FillScanRect(0, 8, 2, 6, true);
  EXPECT_EQ(ScanBytes(), std::string("\x00\x20\xFF", 3));
}

TEST_F(ScannerModeTest, PixelPenDrawsWhileTheButtonIsHeldAndEndsOnAClickBeyondTheScan) {
  const int16_t kept[4] = {ScreenLeft, ScreenTop, ScreenRight, ScreenBottom};
  ScreenLeft = 0, ScreenTop = 0, ScreenRight = 399, ScreenBottom = 299;
  PutScan({"................", "................", "................", "..........#.....",
           "................", "................", "................", "................"},
          254);
  const float pixel = ScanPixelSize();
  TBoxRec box{};
  box.Max.X = 16 * pixel, box.Max.Y = 8 * pixel;
  ShowScanWindow(box);
  auto at = [&](int32_t col, int32_t row) {
    int16_t x, y;
    // Aims at the pixel's centre so that rounding cannot land on a neighbour. World Y runs upwards
    // while rows count downwards: row 2 of 8 lies 5.5 pixels above the bottom edge.
    WorldToScreen(x, y, (float(col) + 0.5f) * pixel, (float(8 - row) - 0.5f) * pixel);
    return platform::Point{x, y};
  };
  const platform::Point a = at(3, 2), b = at(4, 2), c = at(5, 2), black = at(10, 3), mid = at(8, 6);
  int16_t edgeX, edgeY;
  WorldToScreen(edgeX, edgeY, 16 * pixel, 0);
  // The left button blackens and the right one whitens. The drag sets columns 3 to 5 of row 2,
  // then right clicks clear the black pixel at column 10 and column 4 again.
  std::deque<platform::Message> feed = {
      testing::MoveTo(a.x, a.y),           testing::LeftDown(a.x, a.y),
      testing::MoveWithLeft(b.x, b.y),     testing::MoveWithLeft(c.x, c.y),
      testing::LeftUp(c.x, c.y),           testing::MoveTo(black.x, black.y),
      testing::RightDown(black.x, black.y), testing::RightUp(black.x, black.y),
      testing::MoveTo(b.x, b.y),           testing::RightDown(b.x, b.y),
      testing::RightUp(b.x, b.y),
      // Within 20 screen pixels of the right edge: the pen goes on; beyond: it ends.
      testing::LeftDown(edgeX + 10, mid.y), testing::LeftUp(edgeX + 10, mid.y),
      testing::MoveTo(mid.x, mid.y),       testing::LeftDown(mid.x, mid.y),
      testing::LeftUp(mid.x, mid.y),       testing::LeftDown(edgeX + 25, mid.y),
      testing::LeftUp(edgeX + 25, mid.y)};
  // UseInput takes ownership, so this pointer may be used only until another input is installed
  // below.
  testing::ScriptedInput* input = testing::UseInput(std::make_unique<testing::ScriptedInput>(feed));
  EditScanPixels();
  // Had the pen ended at the click 10 pixels beyond the edge, messages would be left over and the
  // pixel at column 8 of row 6 would be missing.
  EXPECT_TRUE(input->Exhausted());
  EXPECT_EQ(Picture(Loaded(), 16),
            (std::vector<std::string>{"................", "................", "...#.#..........",
                                      "................", "................", "................",
                                      "........#.......", "................"}));
  testing::UseInput(std::make_unique<testing::QuietBackend>());
  ScreenLeft = kept[0], ScreenTop = kept[1], ScreenRight = kept[2], ScreenBottom = kept[3];
}

TEST_F(ScannerModeTest, InvertTurnsEveryByteOfTheFile) {
  PutScan({"##......", "........", "........", "........", "........"});
  // Eight by five pixels need five bytes; the sixth shows that the file's length, not the scan
  // height, sets the range: 0F becomes F0.
  WriteFile("Scan0.TMP", std::string("\xC0\x00\x00\x00\x00\x0F", 6));  // one row beyond the height
  InvertScanRaster();
  EXPECT_EQ(ScanBytes(), std::string("\x3F\xFF\xFF\xFF\xFF\xF0", 6));
}

TEST_F(ScannerModeTest, ProgramPathWithBlankAndSemicolonIsOneArgument) {
  // Through a shell the path would split at the blank and the ";".
  WriteScript("my scan;x.sh", "echo ran > \"$(dirname \"$0\")/ran.txt\"");
  // The script makes no picture itself, so a file found afterwards would be this old one. It also
  // shows that success here means the program ended well, not that a picture arrived.
  WriteFile("ZSCAN.PCX", "stale");
  EXPECT_TRUE(RunScannerProgram(Path("my scan;x.sh")));
  EXPECT_EQ(ReadFile("ran.txt"), "ran\n");
  EXPECT_FALSE(std::filesystem::exists(Path("ZSCAN.PCX")));  // deleted before the start
}

TEST_F(ScannerModeTest, FailingProgramIsReportedAndNothingIsImported) {
  PutScan({"########", "........", "........", "........", "........"});
  const std::string before = ScanBytes();
  // The script leaves a picture behind and still exits with 3: the exit code must outweigh the
  // file, and the present scan must stay as it was.
  WriteScript("fail.sh", "cp \"$(dirname \"$0\")/keep.pcx\" ZSCAN.PCX; exit 3");
  WriteFile("keep.pcx", std::string(200, '\0'));
  bool ok = true;
  const uint32_t boxes = testing::CountMessageBoxes([&] { ok = RunScannerProgram(Path("fail.sh")); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(ScanBytes(), before);
  const uint32_t missing =
      testing::CountMessageBoxes([&] { ok = RunScannerProgram(Path("no-such-program")); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(missing, 1u);
}

TEST_F(ScannerModeTest, ContourKindZeroTracesThroughTheSmoothingDialog) {
  const std::vector<std::string> block = {"................", "................",
                                          "......######....", "......######....",
                                          "......######....", "......######....",
                                          "................", "................"};
  std::string layer;
  CurrentLayerFileName(layer);
  // Kind 0: run 10 becomes run 13, whose dialog takes the Escape and cancels.
  PutScan(block);
  ScanContourKind = 0;
  // CurrentLayerFileName gives a path, while WriteFile takes a name within the test folder.
  WriteFile(std::filesystem::path(layer).filename().string(), "");
  ClearKeyQueue();
  // The dialog runs inside RunTrace, so its key has to be waiting beforehand; finding the queue
  // empty afterwards shows that a dialog took it.
  PushKey(27);
  RunTrace(10);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(GetFileSize(layer), 0);
  // Kind 1: the edge tracer runs without a dialog and the contour is appended.
  ScanContourKind = 1;
  ScanArcPass = 'N';
  ClearKeyQueue();
  RunTrace(10);
  EXPECT_GT(GetFileSize(layer), 0);
}

TEST_F(ScannerModeTest, ScanProgramWritesAOneBitTiffFromTheTestBackend) {
  // The configuration must stand before the program starts, as SANE reads it in that process.
  SaneTestConfig("");
  std::string out;
  ASSERT_EQ(testing::RunProgram({ScanProgram()}, out), 0);
  ASSERT_TRUE(std::filesystem::exists(Path("ZSCAN.TIF")));
  // Starts at a value other than 0, so that the success code must come from the reader.
  int16_t result = 9;
  ReadTiffScan(Path("ZSCAN.TIF"), false, result);
  EXPECT_EQ(result, 0);
  // 20 mm by 10 mm at 300 dpi: 236 by 118 pixels (rounded to whole bytes).
  EXPECT_EQ(ScanWidth, 240);
  EXPECT_EQ(ScanHeight, 118);
  // The grid has black lines and white squares.
  const TScanImage img = Loaded();
  int black = 0;
  // Stops at column 236 because columns 236 to 239 only fill up the last byte and hold no scanned
  // picture.
  for (int32_t r = 0; r < img.height; ++r)
    for (int32_t c = 0; c < 236; ++c) black += img.Get(c, r);
  EXPECT_GT(black, 0);
  EXPECT_LT(black, 236 * 118);
}

TEST_F(ScannerModeTest, ScanProgramFailsPlainlyWithoutDeviceOrOnAReadError) {
  // A backend whose second read fails (SANE's test backend fails its reads
  // only with a reader thread that its cancel can lock up).
  SaneTestConfig("");
  // Overwrites the list just written by SaneTestConfig; the backend named here is found through
  // the folder set on the next line.
  WriteFile("sane/dll.conf", "zarnfault\n");
  UseTestBackends();
  std::string errors;
  EXPECT_EQ(testing::RunProgramErrors({ScanProgram()}, errors, Path("scan.out")), 1);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the wording of the reason open.
  EXPECT_EQ(errors.rfind("zarn-scan: the scan failed: ", 0), 0u) << errors;
  EXPECT_FALSE(std::filesystem::exists(Path("ZSCAN.TIF")));
  WriteFile("sane/dll.conf", "");
  EXPECT_EQ(testing::RunProgramErrors({ScanProgram()}, errors, Path("scan.out")), 1);
  EXPECT_EQ(errors, "zarn-scan: no scanner found\n");
  EXPECT_FALSE(std::filesystem::exists(Path("ZSCAN.TIF")));
}

TEST_F(ScannerModeTest, TraceDialogPassesOverTheSmoothingRowForKindsZeroAndOne) {
  // Enter on resolution, contour kind and arc pass, then Esc: for kinds 0 and 1
  // the third Enter passes the smoothing row and accepts; for kind 2 it stops
  // on the smoothing row and the Esc cancels.
  for (const uint8_t kind : {0, 1, 2}) {
    ScanContourKind = kind;
    ScanSmoothing = 2;
    // The stored settings and the globals are made to agree, so the dialog starts from the same
    // values whichever it reads.
    SaveScanGeometry();
    std::deque<platform::Message> feed;
    for (const char* key : {"Enter", "Enter", "Enter", "Esc"})
      for (const platform::Message& m : testing::KeyStrokeOf(key)) feed.push_back(m);
    testing::UseFieldFeed(feed);
    // Kinds 0 and 1 have three rows to confirm and kind 2 has four, so three Enters accept only
    // the first two.
    EXPECT_EQ(TraceDialog(), kind < 2) << int(kind);
    EXPECT_EQ(ScanContourKind, kind);
    EXPECT_EQ(ScanSmoothing, 2);
    // For kinds 0 and 1 the dialog closes before the Esc is needed; a leftover key must not cancel
    // the next round.
    ClearKeyQueue();
  }
  testing::UseInput(std::make_unique<testing::QuietBackend>());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
