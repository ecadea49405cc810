// A new user's run of the stamp module: two rectangles (a frame around a
// counter) in layer 0, the module from the Modules menu, and "Stamp by
// strategy" with a two-row table (End Mill 2mm, then End Mill 6mm). The
// snapshot shows the contour paths and the background cleared by the
// zig-zag lines of toolpath layer 10.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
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

int Moves(const std::vector<TElementRec>& r) {
  int n = 0;
  for (const TElementRec& e : r) n += e.Op == kOpMove ? 1 : 0;
  return n;
}

TEST(StampRun, TwoRowStrategyCutsThePathsAndClearsTheBackground) {
  const testing::ScriptedRun run("stamprun");
  const std::vector<TElementRec> drawing = {
      {kOpMove, 20, 20, 0}, {kOpDraw, 80, 20, 0}, {kOpDraw, 80, 60, 0}, {kOpDraw, 20, 60, 0},
      {kOpDraw, 20, 20, 0}, {kOpMove, 35, 30, 0}, {kOpDraw, 65, 30, 0}, {kOpDraw, 65, 50, 0},
      {kOpDraw, 35, 50, 0}, {kOpDraw, 35, 30, 0}};
  std::ofstream(run.home / "Layer0.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(drawing.data()),
             std::streamsize(drawing.size() * sizeof(TElementRec)));
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Modules, "Stamp"; then "Stamp by strategy" of its side page.
      Click("222 10", 10) + Click("243 62", 30) + Click("693 75", 30) +
      // Row 1 tool 4, row 2 tool 6; the dialog's OK.
      "key Backspace\n" + Idle(3) + "text \"4\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
      "key Enter\n" + Idle(5) + "text \"6\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
      Click("466 63", 1500) + run.Shot("machined.bmp") + "key B\n" + Idle(30) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // Each used row's layer: its tool's header, then the paths; layer 10 the
  // header of row 2's tool and the clearing lines.
  const auto l0 = Records(run.home / "WLayer0.TMP"), l1 = Records(run.home / "WLayer1.TMP"),
             l10 = Records(run.home / "WLayer10.TMP");
  ASSERT_GT(l0.size(), 12u);
  ASSERT_GT(l1.size(), 12u);
  ASSERT_GT(l10.size(), 12u);
  EXPECT_EQ(uint8_t(l0[0].Op), 1);
  EXPECT_EQ(uint8_t(l10[0].Op), 1);
  EXPECT_GE(Moves(l0), 2);
  EXPECT_GE(Moves(l1), 2);
  EXPECT_GE(Moves(l10), 1);
  EXPECT_GT(l10.size(), 40u);
  EXPECT_TRUE(Records(run.home / "WLayer2.TMP").empty());
  // The stamp drawing is gone once the module is left.
  EXPECT_FALSE(fs::exists(run.home / "VekARH0.TMP"));

  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "machined.bmp").string(), shot),
            platform::BmpError::None);
  auto yellow = [&](int32_t x, int32_t y) {
    const uint32_t p = shot.At(x, y);
    return ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) < 120;
  };
  auto blue = [&](int32_t x, int32_t y) {
    const uint32_t p = shot.At(x, y);
    return (p & 0xFF) > 100 && ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80;
  };
  // Down the left of the frame the zig-zag lines of the clearing, one under
  // the other, and the frame's contour path.
  int lines = 0, paths = 0;
  for (int32_t y = 250; y < 510; ++y) {
    lines += yellow(150, y) && !yellow(150, y - 1) ? 1 : 0;
    paths += blue(150, y) ? 1 : 0;
  }
  EXPECT_GE(lines, 8);
  EXPECT_GE(paths, 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
