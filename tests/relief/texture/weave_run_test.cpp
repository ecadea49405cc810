// The weave in a run of the whole program: a line that crosses itself
// selected in the drawing, the relief module, "Weave" from the Textures
// menu, the line picked, a profile curve chosen and the menu accepted with
// its defaults. One passage rises over the other at the crossing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

constexpr int kSide = 80;  // cells of 0.5 mm: 40 x 40 mm

TEST(WeaveRun, OnePassageRisesOverTheOtherAtTheCrossing) {
  testing::ScriptedRun run("weave");
  {
    TReliefHeader h{};
    FillReliefHeader(h, kSide, kSide, 0, 0, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    std::ofstream out(run.home / "RELAR0.TMR", std::ios::binary);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    const std::vector<int16_t> cells(kSide * kSide, 0);
    out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
  }
  // Along Y 20 to the right, up to (20, 35), then down through (20, 20):
  // the first and the third passage cross there.
  const TElementRec line[4] = {
      {kOpMove, 5, 20, 0}, {kOpDraw, 35, 20, 0}, {kOpDraw, 20, 35, 0}, {kOpDraw, 20, 5, 0}};
  std::ofstream(run.home / "Layer0.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(line), sizeof line);
  // The start; the line selected; the relief tab; the Textures menu and
  // "Weave"; the line picked; the profile chooser and its OK with the
  // default curve (1 mm high); "Calculate" at the end of the menu.
  const std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                             Click("120 651", 20) + Click("1204 109", 300) + "key Alt+T\n" +
                             Idle(20) + Click("136 79", 60) + Click("120 651", 60) +
                             Click("120 107", 60) + Click("1242 94", 60) + Click("94 506", 0) +
                             "settle\n" + Idle(60) + "move 900 300\nsettle\n" + Idle(60) +
                             run.Shot("weave.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  std::ifstream in(run.home / "RELAR0.TMR", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 128u + kSide * kSide * 2);
  auto at = [&](double x, double y) {
    const int c = int(x / 0.5), r = kSide - 1 - int(y / 0.5);
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + (size_t(r) * kSide + size_t(c)) * 2, 2);
    return int(v);
  };
  // Form "first under", height factor 1.7 on a 1 mm strand: the second
  // passage (down along X 20) is raised by 0.7 mm, the first (along Y 20)
  // lowered by as much. At the crossing the raised strand's 1.7 mm; beside
  // it, 2.5 mm away (past the strands' 2 mm half width), the raised strand
  // stands above 1 mm and the lowered one below.
  EXPECT_NEAR(at(20, 20), 170, 2);
  EXPECT_GT(at(20, 22.5), 110);
  EXPECT_LT(at(17.5, 20), 90);
  EXPECT_GT(at(17.5, 20), 0);
  EXPECT_EQ(at(30, 10), 0);  // beside the strands the relief is as it was
  // The view shades the strands.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "weave.bmp").string(), shot),
            platform::BmpError::None);
  std::set<uint32_t> shades;
  for (int32_t y = 600; y < 700; ++y)
    for (int32_t x = 130; x < 240; ++x) shades.insert(shot.At(x, y) & 0xFFFFFF);
  EXPECT_GT(shades.size(), 10u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
