// A new user's run of the real program with a script: a 60 x 40 rectangle
// is drawn in layer 0 and picked for whirl milling, a spiral pocket is made
// with the shipped "End Mill 6mm" (tool 6) into layer 16, without helical
// entry, and the job goes out as a DIN/ISO program. The snapshots show the
// menu with its picture, the dialog and the spiral.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "machining/toolpath_header.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/build_paths.h"
#include "support/rs274_check.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

std::vector<TElementRec> Records(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TElementRec> out(bytes.size() / sizeof(TElementRec));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TElementRec));
  return out;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WhirlRun, SpiralPocketOfARectangleWithTheShippedEndMill) {
  const testing::ScriptedRun run("whirlrun");
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Draw menu, "Rectangle": the corners typed into the status line.
      Click("60 10", 20) + Click("120 164", 30) + "text \"20 20\"\n" + Idle(5) + "key Enter\n" +
      Idle(20) + "text \"80 60\"\n" + Idle(5) + "key Enter\n" + Idle(30) + "key Esc\n" + Idle(20) +
      // Toolpath menu, "Whirl milling"; the rectangle picked by its edge.
      Click("264 10", 5) + Click("297 249", 30) + Click("145 380", 30) + run.Shot("menu.bmp") +
      // "Spiral pocket": tool 6, layer 16, no helical entry; OK.
      Click("360 470", 30) + "text \"6\"\n" + Idle(5) + "key Tab\n" + Idle(5) + "text \"16\"\n" +
      Idle(5) + "key Tab\n" + Idle(5) + "key N\n" + Idle(5) + run.Shot("dialog.bmp") +
      "key F1\n" + Idle(100) + run.Shot("spiral.bmp") +
      // Output menu, "Machining output": Export, DIN/ISO, OK for the dialect
      // "DIN / ISO", the name JOB.
      Click("310 10", 5) + Click("368 96", 60) + Click("590 25", 40) + Click("720 104", 40) +
      Click("625 335", 40) + "text \"JOB\"\n" + Idle(20) + "key Enter\n" + Idle(60) + "key Esc\n" +
      Idle(30) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // The drawn rectangle, corner to corner.
  const std::vector<TElementRec> drawn = Records(run.home / "Layer0.TMP");
  ASSERT_EQ(drawn.size(), 5u);
  for (const TElementRec& e : drawn) {
    const float x = e.X, y = e.Y;
    EXPECT_TRUE((x == 20.0f || x == 80.0f) && (y == 20.0f || y == 60.0f)) << x << " " << y;
  }

  // One block in layer 16: the header of the 6 mm end mill, then the spiral.
  const std::vector<TElementRec> r = Records(run.home / "Layer16.TMP");
  ASSERT_GT(r.size(), 20u);
  EXPECT_EQ(uint8_t(r[0].Op), kOpBoxMin);
  EXPECT_EQ(ElementRecRawZ(r[0]), int32_t(r.size()));
  EXPECT_EQ(uint8_t(r.back().Op), kOpBlockEnd);
  // The offset at r = 3 is 54 x 34: the spiral starts on its centre line,
  // y = 40 from x = 40 to 60, and grows out to the offset contour.
  const uint8_t op = r[12].Op;
  const float x0 = r[12].X, y0 = r[12].Y, z0 = r[12].Z;
  EXPECT_EQ(op, kOpMove);
  EXPECT_EQ(z0, 0.0f);
  EXPECT_NEAR(y0, 40.0f, 0.01f);
  EXPECT_GE(x0, 40.0f - 0.01f);
  EXPECT_LE(x0, 60.0f + 0.01f);
  int moves = 0;
  float minX = 1e9f, maxX = -1e9f;
  for (size_t i = 12; i + 1 < r.size(); ++i) {
    if (r[i].Op == kOpMove) ++moves;
    if (i > 12) {
      const uint8_t o = r[i].Op;
      const float z = r[i].Z;
      EXPECT_EQ(o, kOpDraw3D);
      EXPECT_GT(z, 0.0f);
    }
    minX = std::min(minX, float(r[i].X));
    maxX = std::max(maxX, float(r[i].X));
  }
  EXPECT_EQ(moves, 1);  // one spiral
  EXPECT_GE(minX, 23.0f - 0.01f);
  EXPECT_LE(maxX, 77.0f + 0.01f);
  EXPECT_LT(minX, 24.0f);  // it reaches the offset contour

  // The program: after the rectangle's engraving, the end mill's block is
  // one spiral: positioned once over the centre line, then cut out to the
  // offset contour 3 mm inside the rectangle.
  const std::string nc = ReadAll(run.home / "JOB.TXT");
  EXPECT_EQ(testing::CheckRs274(nc), std::vector<std::string>{}) << nc;
  EXPECT_NE(nc.find("End Mill 6mm"), std::string::npos);
  const size_t t7 = nc.find("\nN2 T7");
  ASSERT_NE(t7, std::string::npos);
  std::istringstream lines(nc.substr(t7));
  int positionings = 0, cuts = 0;
  bool retracted = false;
  float x = 0, y = 0, firstX = 0, firstY = 0, lowX = 1e9f, highX = -1e9f;
  for (std::string l; std::getline(lines, l);) {
    const bool rapid = l.rfind("G0", 0) == 0, feed = l.rfind("G1", 0) == 0;
    if (!rapid && !feed) continue;
    bool xy = false;
    for (size_t at = 0; (at = l.find_first_of("XY", at)) != std::string::npos; ++at) {
      (l[at] == 'X' ? x : y) = std::strtof(l.c_str() + at + 1, nullptr);
      xy = true;
    }
    if (rapid && cuts > 0) retracted = true;  // the park move follows the block
    if (feed && retracted) ADD_FAILURE() << "a cut after the retract: " << l;
    if (!xy) continue;
    if (rapid && cuts == 0) {
      ++positionings;
      firstX = x;
      firstY = y;
    }
    if (feed) {
      ++cuts;
      lowX = std::min(lowX, x);
      highX = std::max(highX, x);
      EXPECT_TRUE(x >= 23.0f - 0.01f && x <= 77.0f + 0.01f && y >= 23.0f - 0.01f &&
                  y <= 57.0f + 0.01f)
          << l;
    }
  }
  EXPECT_EQ(positionings, 1);
  EXPECT_NEAR(firstY, 40.0f, 0.01f);
  EXPECT_TRUE(firstX >= 40.0f - 0.01f && firstX <= 60.0f + 0.01f) << firstX;
  EXPECT_GE(cuts, 20);
  EXPECT_LT(lowX, 24.0f);
  EXPECT_GT(highX, 76.0f);

  platform::Surface menu, dialog, spiral;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "menu.bmp").string(), menu), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "dialog.bmp").string(), dialog),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "spiral.bmp").string(), spiral),
            platform::BmpError::None);
  // The menu's title bar runs blue across the top of the menu.
  int blue = 0;
  for (int32_t x = 160; x < 420; ++x) {
    const uint32_t p = menu.At(x, 355);
    blue += (p & 0xFF) > ((p >> 16) & 0xFF) + 40 ? 1 : 0;
  }
  EXPECT_GE(blue, 200);
  // Its picture from the program-picture archive: the brown work piece
  // left of the items.
  int tan = 0;
  for (int32_t x = 150; x < 290; ++x) {
    const uint32_t p = menu.At(x, 400);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    tan += r > 150 && g > 100 && b < 170 && r > b + 40 ? 1 : 0;
  }
  EXPECT_GE(tan, 40);
  // The dialog's tool picture: the cyan shank of the end mill.
  int cyan = 0;
  for (int32_t y = 200; y < 320; ++y) {
    const uint32_t p = dialog.At(525, y);
    cyan += ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 100 ? 1 : 0;
  }
  EXPECT_GE(cyan, 80);
  // Down the middle of the pocket the spiral's rings, one above the other.
  int runs = 0;
  bool in = false;
  for (int32_t y = 290; y <= 385; ++y) {
    const uint32_t p = spiral.At(230, y);
    const bool dark = (p & 0xFFFFFF) != 0xFFFFFF && ((p >> 16) & 0xFF) < 150;
    if (dark && !in) ++runs;
    in = dark;
  }
  EXPECT_GE(runs, 5);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
