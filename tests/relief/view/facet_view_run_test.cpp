// A new user's look at the 3D views in an 800 x 600 window in the tab
// layout: a dome relief opened in the relief module and seen in its 3D view,
// turned by a drag and then from the front; the relief module left; a 40 x 30
// rectangle cut out with the 3 mm end mill into layer 2, the layer's 3D view
// turned and seen from the front; then the milled-track simulation with the
// track as wide as the tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

// A dome of 80 x 60 cells of 0.5 mm (40 x 30 mm), 5 mm high in the middle.
void WriteDome(const fs::path& path) {
  constexpr int kColumns = 80, kRows = 60;
  std::vector<int16_t> cells;
  int16_t highest = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const double x = (c - kColumns / 2.0) / (kColumns / 2.0);
      const double y = (r - kRows / 2.0) / (kRows / 2.0);
      const int16_t h = int16_t(std::lround(500 * std::sqrt(std::max(0.0, 1 - x * x - y * y))));
      cells.push_back(h);
      highest = std::max(highest, h);
    }
  TReliefHeader h{};
  FillReliefHeader(h, kRows, kColumns, 0, highest, 0.5f, 0.5f, 0.01f, 0, 0, 0, "Dome");
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
}

std::string Typed(const char* text) {
  return Idle(25) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}
std::string Settled(const char* at) { return "click " + std::string(at) + "\nsettle\n" + Idle(20); }
// The pointer in the drawing area, so that no menu cell is hovered.
std::string Rest() { return "move 300 300\n" + Idle(20); }
std::string Drag() {
  return "press 300 250\n" + Idle(3) + "move 320 260\n" + Idle(3) + "move 350 280\n" + Idle(3) +
         "move 380 300\n" + Idle(3) + "release 380 300\nsettle\n" + Idle(10);
}

int Red(uint32_t p) { return (p >> 16) & 0xFF; }
int Green(uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }
// The relief's shades are grey; the view's background and the guides are not.
bool Grey(uint32_t p) {
  return std::abs(Red(p) - Green(p)) < 12 && std::abs(Green(p) - Blue(p)) < 12 && Red(p) > 40;
}
bool Dark(uint32_t p) { return Red(p) < 90 && Green(p) < 90 && Blue(p) < 90; }
bool White(uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }

int CountDown(const platform::Surface& s, int x, int y1, int y2,
              const std::function<bool(uint32_t)>& match) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) n += match(s.At(x, y)) ? 1 : 0;
  return n;
}
int CountAcross(const platform::Surface& s, int y, int x1, int x2,
                const std::function<bool(uint32_t)>& match) {
  int n = 0;
  for (int x = x1; x <= x2; ++x) n += match(s.At(x, y)) ? 1 : 0;
  return n;
}
// Pixels that differ between two pictures in a rectangle.
int Differing(const platform::Surface& a, const platform::Surface& b, int x1, int y1, int x2,
              int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
  return n;
}

TEST(FacetViewRun, ReliefAndDrawingTurnedThenSeenFromTheFrontAndTheToolTrack) {
  const testing::ScriptedRun run("facet-view-run");
  WriteDome(run.base / "Dome.ZRL");
  auto shot = [&](const char* name) { return run.Shot(name); };
  // The side menu of the 3D view on an 800 x 600 screen: rows of 17 pixels
  // from y 68.
  const char* front = "680 161";
  const char* leave = "680 381";
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Rest() +
                       shot("start.bmp");
  // The relief tab; "Open relief"; the dome; Milling, "3D facet view".
  script += Click("723 109", 100) + Click("672 173", 60) + "text \"" +
            (run.base / "Dome.ZRL").string() + "\"\n" + Idle(5) + "key Enter\nsettle\n" +
            Idle(30) + "key Alt+M\n" + Idle(20) + Settled("203 232") + shot("relief.bmp");
  script += Drag() + shot("relief-turned.bmp") + Settled(front) + shot("relief-front.bmp");
  // Out of the view, and out of the relief module (its OK first goes back
  // to the module's first page, then leaves).
  script += Settled(leave) + Settled("672 269") + Settled("672 269") + Rest() +
            shot("relief-left.bmp");
  // "Rectangle" at (20, 20), 40 x 30; all selected; Toolpath, "Machining,
  // drilling", "Cut out outside" with tool 5 into layer 2; layer 2 current.
  script += Click("70 10", 5) + Click("115 181", 20) + Typed("20 20") + Typed("40 30") +
            Idle(10) + "key Ctrl+A\n" + Idle(10) + Click("264 10", 10) + Click("320 198", 20) +
            Click("560 225", 30) + "text \"5\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
            "text \"2\"\n" + Idle(5) + "key Enter\n" + Idle(5) + "key F1\n" + Idle(40) +
            Click("10 100", 20) + Rest() + shot("drawing.bmp");
  // Output, "Facet view": turned, then from the front; left.
  script += Click("310 10", 10) + Settled("352 198") + shot("wire.bmp") + Drag() +
            Settled(front) + shot("wire-front.bmp") + Settled(leave) + Rest() +
            shot("wire-left.bmp");
  // Output, "Milled track": the track as wide as the tool; Apply.
  script += Click("310 10", 10) + Settled("354 45") + Click("700 54", 10) +
            Settled("700 201") + Idle(40) + shot("track.bmp") + "close\n";
  ASSERT_EQ(run.Run(script), 0);

  auto read = [&](const char* name) {
    platform::Surface s;
    EXPECT_EQ(platform::ReadBmpFile((run.base / name).string(), s), platform::BmpError::None)
        << name;
    return s;
  };
  const platform::Surface start = read("start.bmp"), relief = read("relief.bmp"),
                          turned = read("relief-turned.bmp"), reliefFront = read("relief-front.bmp"),
                          reliefLeft = read("relief-left.bmp"), drawing = read("drawing.bmp"),
                          wire = read("wire.bmp"), wireFront = read("wire-front.bmp"),
                          wireLeft = read("wire-left.bmp"), track = read("track.bmp");
  ASSERT_EQ(track.width, 800);

  // The view's menu reads the same whichever way the view was opened (the
  // relief's after a hovered tab cell, the drawing's without): no tab
  // header over "Turn with mouse", and below the menu nothing the relief
  // tab left.
  EXPECT_EQ(Differing(relief, wire, 626, 69, 797, 390), 0);
  const uint32_t panel = relief.At(700, 420);
  for (int y = 400; y < 595; y += 5)
    EXPECT_EQ(CountAcross(relief, y, 626, 797, [&](uint32_t p) { return p != panel; }), 0) << y;

  // Turned: the angle read-out in the status band, and its second line dark
  // on white.
  EXPECT_GT(CountAcross(turned, 26, 8, 190, Dark), 20);
  EXPECT_GT(CountAcross(turned, 41, 8, 190, Dark), 20);
  EXPECT_GT(CountAcross(turned, 41, 8, 190, White), 60);
  // The dome 30 mm deep and 5 mm high: from above its shades fill a column
  // through the middle for most of the view's height, from the front a
  // sixth of that.
  const int fromAbove = CountDown(relief, 200, 56, 595, Grey);
  const int fromTheFront = CountDown(reliefFront, 200, 56, 595, Grey);
  EXPECT_GT(fromAbove, 200);
  EXPECT_GT(fromTheFront, 0);
  EXPECT_LT(fromTheFront * 3, fromAbove);

  // Leaving the relief module and the drawing's 3D view gives back the
  // side panel as it was: the tabs, not a side menu over them. (The view
  // put the selection back into its layer, which greys a few cells.)
  EXPECT_LT(Differing(start, reliefLeft, 626, 68, 797, 595), 1500);
  EXPECT_LT(Differing(drawing, wireLeft, 626, 68, 797, 595), 1500);
  EXPECT_EQ(Differing(drawing, wireLeft, 626, 68, 797, 130), 0);  // header and tabs

  // The drawing's front view: the path's and box's edges along Y fold into
  // one band, so a column left of the middle meets lines only there.
  int first = -1, last = -1;
  const uint32_t paper = wireFront.At(20, 580);
  for (int y = 60; y < 595; ++y)
    if ((wireFront.At(150, y) & 0xFFFFFF) != (paper & 0xFFFFFF)) {
      if (first < 0) first = y;
      last = y;
    }
  ASSERT_GE(first, 0);
  EXPECT_LT(last - first, 30);
  // The front preset is what the view keeps: XY 0, YZ -90 degrees, XZ 0.
  const std::string par = testing::ReadWholeFile(run.home / "ZARN.PAR");
  const size_t at = size_t(GetSectionOffset(58));
  ASSERT_GT(par.size(), at + 95);
  float xy = 1, yz = 1, xz = 1;
  std::memcpy(&xy, par.data() + at + 83, 4);
  std::memcpy(&yz, par.data() + at + 87, 4);
  std::memcpy(&xz, par.data() + at + 91, 4);
  EXPECT_NEAR(xy, 0.0, 1e-6);
  EXPECT_NEAR(yz, -std::numbers::pi / 2, 1e-6);
  EXPECT_NEAR(xz, 0.0, 1e-6);

  // The track along the left side of the 40 x 30 cut-out, 1.5 mm outside x
  // 20, at about 5.3 pixels a millimetre: a band of 3 mm, some 16 pixels.
  const int y = 410;
  int widest = 0, runLength = 0;
  uint32_t previous = 0;
  for (int x = 100; x <= 200; ++x) {
    const uint32_t p = track.At(x, y) & 0xFFFFFF;
    runLength = p == previous ? runLength + 1 : 1;
    if (p != (track.At(110, y) & 0xFFFFFF)) widest = std::max(widest, runLength);
    previous = p;
  }
  EXPECT_GE(widest, 12);
  EXPECT_LE(widest, 20);
}

// Leaving the projection (which here finds no drawing and says so) gives
// back the Toolpath tab its Output menu showed before, not the side menu of
// that page drawn over the tabs.
TEST(FacetViewRun, LeavingTheProjectionGivesBackTheTabs) {
  const testing::ScriptedRun run("projection-leave");
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("310 10", 10) +
      "key Esc\n" + Idle(10) + Rest() + run.Shot("before.bmp") + Click("310 10", 10) +
      Settled("370 232") + Idle(10) + "key Enter\nsettle\n" + Idle(10) + Rest() +
      run.Shot("after.bmp") + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  platform::Surface before, after;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "before.bmp").string(), before),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "after.bmp").string(), after),
            platform::BmpError::None);
  EXPECT_EQ(Differing(before, after, 626, 68, 797, 595), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
