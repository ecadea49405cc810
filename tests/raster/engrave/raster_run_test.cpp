// A picture engraved by dithering, tried by the real program with a script
// from an empty program folder: the raster module from the Modules menu, a
// grey picture loaded as the current relief, the dither dialog confirmed
// (method 9, the default for a stored method of 1), and the holes written
// as a DIN/ISO program through the export menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/build_paths.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

uint32_t Grey(const platform::Surface& s, int32_t x, int32_t y) {
  const uint32_t p = s.At(x, y);
  return (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
}
int DarkIn(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int n = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) n += Grey(s, x, y) < 60;
  return n;
}
bool Bluish(uint32_t p) { return (p & 0xFF) > 150 && ((p >> 16) & 0xFF) < 100; }
int BluishIn(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int n = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) n += Bluish(s.At(x, y));
  return n;
}

TEST(RasterRun, GreyPictureBecomesDitherHolesAndAnNcProgram) {
  const testing::ScriptedRun run("rasterjob");
  const fs::path& base = run.base;
  const std::string picture = (fs::path(ZARN_FIXTURES) / "raster/grey_disc.bmp").string();
  const std::string nc = (base / "HOLES.TXT").string();
  // 1280 x 800: Modules, "Raster picture"; "Load picture" and the file
  // typed; picture rows are each a look for Escape, hence the long idles.
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("215 10", 10) +
      Click("262 79", 20) + Click("1160 76", 20) + "text \"" + picture + "\"\n" + "key Enter\n" +
      Idle(150) + "key Esc\n" + Idle(20) + run.Shot("relief.bmp") +  // the size dialog
      // "Dither engraving": the dialog; its OK row ("12"). The holes are then
      // milled into a simulated relief, whose walk looks for Escape at every
      // record: the script settles until it is done.
      Click("1170 161", 30) + run.Shot("dialog.bmp") + Click("950 480", 30) + "settle\n" +
      run.Shot("holes.bmp") +
      // "Output": the export menu, DIN/ISO, dialect 0 accepted, the file.
      Click("1147 365", 30) + Click("1203 371", 30) + Click("1105 335", 30) + "text \"" + nc +
      "\"\n" + "key Enter\n" + Idle(100);
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  // The picture spans 60 x 40 pixels at 5000 per metre: 12 x 8 mm. Every
  // hole is one rapid move and one plunge, inside that frame.
  std::ifstream in(nc);
  ASSERT_TRUE(in) << nc;
  std::string line;
  int moves = 0, plunges = 0, outside = 0;
  float x = 0, y = 0;
  while (std::getline(in, line)) {
    // A rapid move names only the axes that change.
    const size_t ax = line.find('X'), ay = line.find('Y');
    if (line.rfind("G0 ", 0) == 0 && (ax != std::string::npos || ay != std::string::npos)) {
      if (ax != std::string::npos) x = std::stof(line.substr(ax + 1));
      if (ay != std::string::npos) y = std::stof(line.substr(ay + 1));
      if (x == 0 && y == 0) continue;  // the start position
      ++moves;
      if (x < 0 || x > 12 || y < 0 || y > 8) ++outside;
    }
    if (line.rfind("G1 Z-0.1", 0) == 0) ++plunges;
  }
  EXPECT_GT(plunges, 100);
  EXPECT_EQ(moves, plunges);
  EXPECT_EQ(outside, 0);

  platform::Surface relief, dialog, holes;
  ASSERT_EQ(platform::ReadBmpFile((base / "relief.bmp").string(), relief), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "dialog.bmp").string(), dialog), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "holes.bmp").string(), holes), platform::BmpError::None);
  // The relief fills the drawing area: dark in the middle, light at the
  // picture's edge; the grey legend stands in the top bar.
  EXPECT_LT(Grey(relief, 560, 440), 60u);
  EXPECT_GT(Grey(relief, 200, 440), 200u);
  EXPECT_LT(Grey(relief, 1045, 18), Grey(relief, 1045, 6));
  EXPECT_EQ(BluishIn(relief, 300, 300, 800, 600), 0);
  // The dialog with its picture at the left of its rows and the
  // information window at the screen's top right.
  EXPECT_GT(BluishIn(dialog, 1004, 4, 1270, 24), 300);  // the window's caption
  EXPECT_LT(Grey(dialog, 826, 259), 80u);                 // a hole of the picture
  // The holes milled into a simulated block: dark pits on the untouched
  // (light) surface, most where the picture is darkest, none beyond it.
  EXPECT_GT(DarkIn(holes, 460, 340, 660, 540), 2 * DarkIn(holes, 200, 100, 400, 300));
  EXPECT_GT(DarkIn(holes, 460, 340, 660, 540), 4000);
  EXPECT_EQ(DarkIn(holes, 20, 90, 150, 250), 0);
  EXPECT_GT(Grey(holes, 60, 160), 200u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
