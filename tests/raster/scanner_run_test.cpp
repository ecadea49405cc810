// The scanner mode tried as a new user would, by the real program with a
// script: from an empty program folder the Modules menu's Scanner entry
// (command 9917), the scanner program chosen in the scanner menu (the
// shipped zarn-scan, here against SANE's test backend), one scan, one
// thinning pass, the contours traced at 600 dpi chosen from the resolution
// menu, and the mode left.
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
#include "support/run_program.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

std::string Idle(int n) { return "idle " + std::to_string(n) + "\n"; }
std::string Click(const char* at, int idle) { return std::string("click ") + at + "\n" + Idle(idle); }

uint32_t Rgb(const platform::Surface& s, int32_t x, int32_t y) { return s.At(x, y) & 0xFFFFFF; }

TEST(ScannerRun, ScanThinTraceAndLeave) {
  const fs::path base = fs::temp_directory_path() / ("zarn-scanrun-" + std::to_string(::getpid()));
  fs::remove_all(base);
  const fs::path home = base / "home", sane = base / "sane";
  fs::create_directories(home);
  fs::create_directories(sane);
  std::ofstream(sane / "dll.conf") << "test\n";
  // A grey page of 40 x 30 mm at 300 dpi with the backend's grid picture.
  std::ofstream(sane / "test.conf") << "number_of_devices 1\nmode Gray\ndepth 8\n"
                                       "resolution 300.0\ntest-picture \"Grid\"\n"
                                       "br_x 40.0\nbr_y 30.0\n";
  auto shot = [&](const char* name) { return "snapshot " + (base / name).string() + "\n"; };
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Modules, Scanner.
      Click("215 10", 5) + Click("247 96", 30) +
      // Scan picture: the menu holds only "Choose the scanner program"; the
      // dialog starts beside the program, where zarn-scan lies.
      Click("680 76", 30) + Click("680 104", 40) + "text \"zarn-scan\"\n" + Idle(10) +
      "key Enter\n" + Idle(30) +
      // Scan picture again: the program is the first entry now. Reading
      // polls Escape once a row, so the rows take their rounds.
      Click("680 76", 30) + Click("680 104", 1000) + shot("scan.bmp") +
      // Thinning pass, answered yes.
      Click("680 212", 20) + "key Enter\n" + Idle(100) +
      // Trace contours: F2 in the resolution field opens the resolution menu,
      // 600 is chosen; then the trace dialog (contour kind 0 passes over the
      // smoothing row, so three rows) and the smoothing dialog accepted.
      Click("686 449", 30) + "key F2\n" + Idle(30) + Click("650 500", 30) + "key Enter\n" +
      Idle(5) + "key Enter\n" + Idle(5) + "key Enter\n" + Idle(30) + "key Enter\n" + Idle(5) + "key Enter\n" + Idle(5) +
      "key Enter\n" + Idle(5) + "key Enter\n" + Idle(1000) + shot("traced.bmp") + "close\n";
  const fs::path scriptFile = base / "run.zs";
  std::ofstream(scriptFile) << script;
  std::string output;
  const int code = testing::RunProgram(
      {"/usr/bin/env", "ZARN_HOME=" + home.string(), "ZARN_SCRIPT=" + scriptFile.string(),
       "ZARN_SIZE=800x600", "SANE_CONFIG_DIR=" + sane.string(), ZARN_BINARY},
      output, (base / "stdout.txt").string());
  EXPECT_EQ(code, 0);

  // The layer holds closed contours within the scan: 472 x 354 pixels of
  // 25.4 / 600 mm (rounded to 1/16384 mm: 694 / 16384 mm).
  std::ifstream in(home / "Layer0.TMP", std::ios::binary);
  const std::string layer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(layer.size(), 0u);
  ASSERT_EQ(layer.size() % 13, 0u);
  std::vector<TElementRec> recs(layer.size() / 13);
  std::memcpy(recs.data(), layer.data(), layer.size());
  const double pixel = 694.0 / 16384.0;
  int contours = 0;
  size_t start = 0;
  for (size_t i = 0; i <= recs.size(); ++i) {
    if (i < recs.size() && recs[i].Op != kOpMove) continue;
    if (i > start) {
      const float x0 = recs[start].X, y0 = recs[start].Y;
      const float x1 = recs[i - 1].X, y1 = recs[i - 1].Y;
      EXPECT_EQ(recs[start].Op, kOpMove);
      EXPECT_GE(i - start, 4u);
      EXPECT_NEAR(x0, x1, 0.002) << "contour " << contours;
      EXPECT_NEAR(y0, y1, 0.002) << "contour " << contours;
      ++contours;
    }
    start = i;
  }
  EXPECT_GE(contours, 2);
  for (const TElementRec& r : recs) {
    const float x = r.X, y = r.Y;
    EXPECT_TRUE(x >= 0.0f && x <= float(472 * pixel) && y >= 0.0f && y <= float(354 * pixel))
        << x << ", " << y;
  }

  platform::Surface scan, traced;
  ASSERT_EQ(platform::ReadBmpFile((base / "scan.bmp").string(), scan), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "traced.bmp").string(), traced), platform::BmpError::None);
  // The scan at zoom 1 at the drawing area's bottom left: only black and
  // white pixels there, both present; above it the area's own colour.
  int black = 0, white = 0, other = 0;
  for (int32_t y = 600 - 300; y < 597; y += 3)
    for (int32_t x = 2; x < 470; x += 3) {
      const uint32_t p = Rgb(scan, x, y);
      if (p == 0) ++black;
      else if (p == 0xFFFFFF) ++white;
      else ++other;
    }
  EXPECT_GT(black, 1000);
  EXPECT_GT(white, 1000);
  EXPECT_EQ(other, 0);
  const uint32_t background = Rgb(scan, 300, 200);
  EXPECT_NE(background, 0u);
  EXPECT_NE(background, 0xFFFFFFu);
  // The zoom factor "1" in black at the top of the side panel.
  bool zoomText = false;
  for (int32_t y = 54; y < 68; ++y)
    for (int32_t x = 628; x < 640; ++x) zoomText = zoomText || Rgb(scan, x, y) == 0;
  EXPECT_TRUE(zoomText);
  // The information window at the top left, its value column in blue.
  bool blueValue = false;
  for (int32_t y = 92; y < 106; ++y)
    for (int32_t x = 216; x < 290; ++x) {
      const uint32_t p = Rgb(scan, x, y);
      blueValue = blueValue || ((p & 0xFF) > 100 && ((p >> 16) & 0xFF) < 80);
    }
  EXPECT_TRUE(blueValue);
  // After the trace the drawing is back: the scan's black squares are gone
  // and the contours are drawn as dark lines over the work area.
  int dark = 0;
  for (int32_t y = 300; y < 597; ++y)
    for (int32_t x = 40; x < 560; ++x) {
      const uint32_t p = Rgb(traced, x, y);
      dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 60;
    }
  EXPECT_GT(dark, 100);
  EXPECT_LT(dark, 20000);

  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
