// The relief's laser layers as a user meets them, by the real program on a
// script from an empty program folder with a stepped relief as the current
// one: the 3D path view asked for before any path exists (the error box),
// then the laser layers with 5 mm line spacing, 3 directions and 0.5 mm per
// layer, the paths copied into drawing layer 0 (the path layers go with the
// session) and the 3D path view again, now drawn. The lines are checked
// against the positions, depths and gaps worked from the relief.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

// The English text 1254, as an error box shows it.
constexpr const char* kNoPathText = "No relief toolpath: mill the relief!";

// Whether the shot holds the text as an error box draws it (Tahoma, black
// on the box's grey 240) anywhere in the window's middle: the text is drawn
// the same way here and its pixels looked for.
bool ShowsBoxText(const platform::Surface& shot, const std::string& text) {
  testing::EnsureHeadlessWindow(800, 600);
  platform::Canvas& canvas = CurrentCanvas();
  const platform::Canvas kept = canvas;
  // As a box draws: the whole client area, text from its top left.
  canvas.SetOrigin(0, 0);
  canvas.ClearClip();
  canvas.alignH = platform::AlignH::Left;
  canvas.alignV = platform::AlignV::Top;
  const int32_t width = TextWidthTahoma(text), height = 16;
  FillBarRGB(0, 0, width + 10, height + 10, platform::MakeRgb(240, 240, 240));
  SetColorRGB(platform::MakeRgb(0, 0, 0));
  SetTransparentText(true);
  OutTextTahoma(5, 5, text);
  canvas = kept;
  const platform::Surface& drawn = platform::Framebuffer();
  for (int32_t y = 150; y + height < 450; ++y)
    for (int32_t x = 150; x + width < 650; ++x) {
      bool same = true;
      for (int32_t dy = 0; dy < height && same; ++dy)
        for (int32_t dx = 0; dx < width && same; ++dx)
          same = (shot.At(x + dx, y + dy) & platform::kPixelMask) ==
                 (drawn.At(5 + dx, 5 + dy) & platform::kPixelMask);
      if (same) return true;
    }
  return false;
}

struct Segment {
  float x0, y0, x1, y1;
};

TEST(LaserLayersRun, ThreeDirectionsInFourLayersAroundTheStepsAndTheirThreeDView) {
  testing::ScriptedRun run("laser-layers");
  // 20 x 20 cells of 5 mm (frame X and Y 0 to 95), step 0.01: a block 1 mm
  // high over rows and columns 4 to 15, 2 mm over 7 to 12.
  testing::WriteReliefFrom((run.home / "RELAR0.TMR").string(), 20, 20, 5.0f, "Steps",
                           [](int r, int c) {
                             if (r >= 7 && r < 13 && c >= 7 && c < 13) return 200;
                             return r >= 4 && r < 16 && c >= 4 && c < 16 ? 100 : 0;
                           });
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                       Click("723 108", 100) + "settle\n";
  // The Milling menu's "3D path view" (16th row) with no path yet.
  script += Click("152 10", 20) + Click("200 249", 40) + "settle\n" + run.Shot("nopath.bmp") +
            "key Enter\n" + Idle(10) + "settle\n";
  // "Laser layers" (7th row): 5 typed over the spacing, Enter past the
  // three yes/no rows as shipped (no linking, one way, no outline), 3
  // directions, 0.5 mm a layer, F1.
  script += Click("152 10", 20) + Click("200 130", 40) + "settle\n" + "text \"5\"\nkey Enter\n" +
            Idle(3) + "key Enter\n" + Idle(3) + "key Enter\n" + Idle(3) + "key Enter\n" + Idle(3) +
            "text \"3\"\nkey Enter\n" + Idle(3) + "text \"0.5\"\n" + Idle(5) +
            run.Shot("dialog.bmp") + "key F1\n" + Idle(20) + "settle\n" + run.Shot("paths.bmp");
  // "Paths into layer" (12th row), layer 0 chosen in the layer list.
  script += Click("152 10", 20) + Click("200 215", 40) + "settle\n" + Click("300 57", 20) +
            "settle\n";
  // The 3D path view again: its turning panel, OK draws the view.
  script += Click("152 10", 20) + Click("200 249", 40) + "settle\n" + Click("470 373", 20) +
            "settle\n" + run.Shot("view.bmp") + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  EXPECT_EQ(ReadWholeFile(run.base / "stdout.txt").find("script step"), std::string::npos);

  const std::string layer = ReadWholeFile(run.home / "Layer0.TMP");
  ASSERT_GT(layer.size(), 12 * sizeof(TElementRec));
  std::vector<TElementRec> records(layer.size() / sizeof(TElementRec));
  std::memcpy(records.data(), layer.data(), records.size() * sizeof(TElementRec));
  // The laser's line width: spacing / (1 - overlap / 100) with the shipped
  // overlap of 30 %, 5 / 0.7; its radius in the tool record of the header.
  const auto tool = std::find_if(records.begin(), records.end(),
                                 [](const TElementRec& r) { return r.Op == 150; });
  ASSERT_NE(tool, records.end());
  EXPECT_NEAR(+tool->X, 5.0 / 0.7 / 2, 1e-4);
  EXPECT_NEAR(+tool->Y, 5.0 / 0.7 / 2, 1e-4);

  // The drawn segments by depth, in the order of the file.
  std::vector<float> depths;
  std::map<float, std::vector<Segment>> byDepth;
  const TElementRec* previous = nullptr;
  for (const TElementRec& r : records) {
    // The records are packed: their fields are copied, never bound.
    const float z = r.Z;
    if (r.Op == kOpDraw3D && previous != nullptr && (r.X != previous->X || r.Y != previous->Y)) {
      if (depths.empty() || depths.back() != z) depths.push_back(z);
      byDepth[z].push_back({previous->X, previous->Y, r.X, r.Y});
    }
    previous = r.Op == kOpMove || r.Op == kOpDraw3D ? &r : nullptr;
  }
  // A range of 2 mm in steps of 0.5: four layers, from the top down.
  EXPECT_EQ(depths, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));

  // What each layer keeps: the cells at or above its level (the highest
  // count less the depth), grown by one cell all round, outlined at the
  // cells' edges. At 0.5 mm (level 150) the inner block, columns 7 to 12,
  // so X and Y 27.5 to 67.5; deeper (levels 100, 50, and 0 raised to 2) the
  // outer block, 4 to 15, so 12.5 to 82.5.
  for (const float depth : {0.5f, 1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(depth);
    const float low = depth < 1.0f ? 27.5f : 12.5f, high = depth < 1.0f ? 67.5f : 82.5f;
    const std::vector<Segment>& segments = byDepth[depth];
    std::set<int> angles;
    std::map<int, std::vector<Segment>> across;  // the 0 degree lines by row
    for (const Segment& s : segments) {
      // Clipped to the relief's frame.
      for (const float v : {s.x0, s.y0, s.x1, s.y1}) {
        EXPECT_GE(v, -1e-3f);
        EXPECT_LE(v, 95.001f);
      }
      double a = std::atan2(double(s.y1) - s.y0, double(s.x1) - s.x0) * 180.0 / M_PI;
      if (a < 0) a += 180.0;
      angles.insert(int(std::lround(a)) % 180);
      if (std::fabs(s.y1 - s.y0) < 1e-3f) across[int(std::lround((94.385 - s.y0) / 5))].push_back(s);
      // No line enters what the layer keeps: a segment that meets the
      // square shrunk by a hair would have a point of it inside.
      for (int k = 0; k <= 100; ++k) {
        const float x = s.x0 + (s.x1 - s.x0) * float(k) / 100, y = s.y0 + (s.y1 - s.y0) * float(k) / 100;
        EXPECT_FALSE(x > low + 0.01f && x < high - 0.01f && y > low + 0.01f && y < high - 0.01f)
            << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
      }
    }
    // 3 directions: 0, 180 / 3 and 2 x 180 / 3 degrees.
    EXPECT_EQ(angles, (std::set<int>{0, 60, 120}));
    // The 0 degree lines: the first 5 / 8 below the top of the hatch box
    // (frame top 95 + 0.01 + 2 cells = 105.01), then every 5 mm; in the
    // frame the 19 rows 94.385 - 5 k. A row outside the kept square runs
    // from edge to edge; one across it stops 5 / 4 (a quarter of the
    // spacing) before the square and goes on 5 / 4 after it.
    ASSERT_EQ(across.size(), 19u);
    for (const auto& [k, row] : across) {
      SCOPED_TRACE(k);
      ASSERT_GE(k, 0);
      ASSERT_LE(k, 18);
      const float y = 94.385f - 5.0f * float(k);
      std::vector<Segment> sorted = row;
      std::sort(sorted.begin(), sorted.end(),
                [](const Segment& a, const Segment& b) { return a.x0 < b.x0; });
      for (const Segment& s : sorted) EXPECT_NEAR(s.y0, y, 1e-3);
      if (y > low && y < high) {
        ASSERT_EQ(sorted.size(), 2u);
        EXPECT_NEAR(sorted[0].x0, 0.0, 1e-3);
        EXPECT_NEAR(sorted[0].x1, low - 1.25, 1e-3);
        EXPECT_NEAR(sorted[1].x0, high + 1.25, 1e-3);
        EXPECT_NEAR(sorted[1].x1, 95.0, 1e-3);
      } else {
        ASSERT_EQ(sorted.size(), 1u);
        EXPECT_NEAR(sorted[0].x0, 0.0, 1e-3);
        EXPECT_NEAR(sorted[0].x1, 95.0, 1e-3);
      }
    }
  }

  // Text 1254 stood in the box of the first 3D path view, and none after
  // the laser: the view was drawn instead.
  platform::Surface noPath, view;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "nopath.bmp").string(), noPath),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "view.bmp").string(), view),
            platform::BmpError::None);
  EXPECT_TRUE(ShowsBoxText(noPath, kNoPathText));
  EXPECT_FALSE(ShowsBoxText(view, kNoPathText));

  // The view drew the path: it stands in layer 0's colour (palette entry 8,
  // 19/19/19 on the light background) in the drawing area. As shipped the
  // view is turned 30 and tilted 30 degrees; the frame's 95 mm square then
  // spans 95 (cos 30 + sin 30) = 129.8 mm across and 112.4 + 1.5 sin 30 =
  // 113.2 mm up, fitted into the 585 x 532 pixel area (less its 8 pixel
  // margin): 524 / (129.8 x 532 / 585) = 4.44 pixels a mm. Each of the three
  // directions then advances 0.866 mm on its longer screen axis a mm, so a
  // line takes 3.84 pixels a mm. The top layer alone covers the frame outside
  // its 42.5 mm square, 3 x (95^2 - 42.5^2) / 5 = 4331 mm of line, 16,600
  // pixels less a pixel at each of its some 1000 crossings; all four layers
  // together, 4331 + 3 x 3 x (95^2 - 72.5^2) / 5 = 11,115 mm, at most 42,700
  // pixels and one more at the end of each of its some 500 segments. An
  // empty view, or one filled black, falls outside.
  int pathPixels = 0;
  for (int32_t y = 66; y < 598; ++y)
    for (int32_t x = 37; x < 622; ++x) pathPixels += (view.At(x, y) & 0xFFFFFF) == 0x131313;
  EXPECT_GE(pathPixels, 14000);
  EXPECT_LE(pathPixels, 45000);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
