// The DIN/ISO import as a user reaches it, run by the real program with a
// script: File, Import, the full list, "DIN/ISO", the program's name typed
// into the file dialog, the options answered 2D. The program draws a
// rectangle and a G3 full circle whose I and J are absolute (the automatic
// reading decides so).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/build_paths.h"
#include "support/run_program.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

std::string Idle(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "idle\n";
  return s;
}

std::vector<TElementRec> RecordsOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TElementRec> r(bytes.size() / sizeof(TElementRec));
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TElementRec));
  return r;
}

// A dark pixel within two pixels of (x, y).
bool DarkNear(const platform::Surface& s, int32_t x, int32_t y) {
  for (int32_t dy = -2; dy <= 2; ++dy)
    for (int32_t dx = -2; dx <= 2; ++dx) {
      const uint32_t p = s.At(x + dx, y + dy);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100) return true;
    }
  return false;
}

TEST(DinIsoImportRun, FileImportDinIsoDrawsTheRectangleAndTheCircleOfTheProgram) {
  const fs::path base = fs::temp_directory_path() / ("zarn-dinrun-" + std::to_string(::getpid()));
  fs::remove_all(base);
  const fs::path home = base / "home";
  fs::create_directories(home);
  const fs::path program = base / "RECT.NC";
  std::ofstream(program) << "%\nN10 G0 X10 Y10 Z2\nN20 G1 Z-1 F300\nN30 G1 X40\nN40 G1 Y30\n"
                            "N50 G1 X10\nN60 G1 Y10\nN70 G0 Z2\nN80 G0 X70 Y20\nN90 G1 Z-1\n"
                            "N100 G3 X70 Y20 I60 J20 (full circle)\nN110 G0 Z2\nN120 M30\n";
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // File menu, Import, the full list ("All form"), DIN/ISO.
      "click 15 10\n" + Idle(10) + "click 60 130\n" + Idle(20) + "click 185 199\n" + Idle(20) +
      "click 320 542\n" + Idle(30) +
      // The file dialog: the program's path and Enter.
      "text \"" + program.string() + "\"\n" + Idle(10) + "key Enter\n" + Idle(30) +
      // The options: to the 3D field, No, then OK.
      "key Enter\n" + Idle(2) + "key N\n" + Idle(2) + "click 507 254\n" + Idle(40) +
      "snapshot " + (base / "drawn.bmp").string() + "\n" + "close\n";
  const fs::path scriptFile = base / "run.zs";
  std::ofstream(scriptFile) << script;
  std::string output;
  const int code = testing::RunProgram(
      {"/usr/bin/env", "ZARN_HOME=" + home.string(), "ZARN_SCRIPT=" + scriptFile.string(),
       "ZARN_SIZE=800x600", ZARN_BINARY},
      output, (base / "stdout.txt").string());
  EXPECT_EQ(code, 0);

  // The layer file: the rectangle as a move and four draws (the plunge's
  // zero-length draw tidied away), then the circle from (70, 20) around
  // (60, 20), flat.
  const std::vector<TElementRec> r = RecordsOf(home / "Layer0.TMP");
  ASSERT_GE(r.size(), 5u + 1 + 8);
  const float rect[5][2] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}, {10, 10}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(int(r[size_t(i)].Op), i == 0 ? int(kOpMove) : int(kOpDraw)) << i;
    EXPECT_FLOAT_EQ(r[size_t(i)].X, rect[i][0]) << i;
    EXPECT_FLOAT_EQ(r[size_t(i)].Y, rect[i][1]) << i;
  }
  EXPECT_EQ(int(r[5].Op), int(kOpMove));
  EXPECT_FLOAT_EQ(r[5].X, 70);
  EXPECT_FLOAT_EQ(r[5].Y, 20);
  double swept = 0;
  for (size_t i = 6; i < r.size(); ++i) {
    EXPECT_EQ(int(r[i].Op), int(kOpDraw)) << i;
    EXPECT_NEAR(std::hypot(r[i].X - 60.0, r[i].Y - 20.0), 10, 1e-3) << i;
    EXPECT_EQ(float(r[i].Z), 0.0f) << i;
    const double a0 = std::atan2(r[i - 1].Y - 20.0, r[i - 1].X - 60.0);
    const double a1 = std::atan2(r[i].Y - 20.0, r[i].X - 60.0);
    swept += std::remainder(a1 - a0, 2 * 3.141592653589793);
  }
  EXPECT_NEAR(swept, 2 * 3.141592653589793, 1e-3);  // once round, counter-clockwise
  EXPECT_NEAR(r.back().X, 70, 1e-3);
  EXPECT_NEAR(r.back().Y, 20, 1e-3);

  // The picture (5.27 pixels a millimetre, X 0 at pixel 39, Y 0 at 595):
  // the rectangle's edges and the circle's left, top and right, nothing in
  // their middles.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((base / "drawn.bmp").string(), shot), platform::BmpError::None);
  auto px = [](double x) { return int32_t(std::lround(39.4 + 5.27 * x)); };
  auto py = [](double y) { return int32_t(std::lround(594.7 - 5.27 * y)); };
  EXPECT_TRUE(DarkNear(shot, px(25), py(30)));
  EXPECT_TRUE(DarkNear(shot, px(40), py(20)));
  EXPECT_TRUE(DarkNear(shot, px(10), py(20)));
  EXPECT_TRUE(DarkNear(shot, px(50), py(20)));
  EXPECT_TRUE(DarkNear(shot, px(60), py(30)));
  EXPECT_TRUE(DarkNear(shot, px(70), py(20)));
  EXPECT_FALSE(DarkNear(shot, px(27), py(22)));
  EXPECT_FALSE(DarkNear(shot, px(62), py(22)));

  std::error_code ec;
  fs::remove_all(base, ec);
}

// At 1024 x 768 the options form stands elsewhere; a click on its OK (the
// tick in its title bar) closes it and the import runs.
TEST(DinIsoImportRun, TheOptionsFormClosesOnItsOkAt1024x768) {
  const fs::path base = fs::temp_directory_path() / ("zarn-dinok-" + std::to_string(::getpid()));
  fs::remove_all(base);
  const fs::path home = base / "home";
  fs::create_directories(home);
  const fs::path program = base / "RECT.NC";
  std::ofstream(program) << "%\nN10 G0 X10 Y10 Z2\nN20 G1 Z-1 F300\nN30 G1 X40\nN40 G1 Y30\n"
                            "N50 G1 X10\nN60 G1 Y10\nN70 G0 Z2\nN120 M30\n";
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      "click 15 10\n" + Idle(10) + "click 60 130\n" + Idle(20) + "click 185 199\n" + Idle(20) +
      "click 320 562\n" + Idle(30) + "text \"" + program.string() + "\"\n" + Idle(10) +
      "key Enter\n" + Idle(30) +
      // The options: 2D, then the tick.
      "key Enter\n" + Idle(2) + "key N\n" + Idle(2) + "click 618 335\n" + Idle(40) + "close\n";
  const fs::path scriptFile = base / "run.zs";
  std::ofstream(scriptFile) << script;
  std::string output;
  EXPECT_EQ(testing::RunProgram({"/usr/bin/env", "ZARN_HOME=" + home.string(),
                                 "ZARN_SCRIPT=" + scriptFile.string(), "ZARN_SIZE=1024x768",
                                 ZARN_BINARY},
                                output, (base / "stdout.txt").string()),
            0);
  const std::vector<TElementRec> r = RecordsOf(home / "Layer0.TMP");
  const float rect[5][2] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}, {10, 10}};
  ASSERT_EQ(r.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(int(r[size_t(i)].Op), i == 0 ? int(kOpMove) : int(kOpDraw)) << i;
    EXPECT_FLOAT_EQ(r[size_t(i)].X, rect[i][0]) << i;
    EXPECT_FLOAT_EQ(r[size_t(i)].Y, rect[i][1]) << i;
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
