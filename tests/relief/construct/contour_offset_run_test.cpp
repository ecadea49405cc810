// The contour offset relief (command 1803) on an "O", tried as a new user
// would, by the real program on a script: a square "O" (an outer 20 x 40
// contour and its hole, the stroke 4 mm wide) selected with Ctrl+A, the
// relief module, "Contour offset" from the VTR menu, both contours framed,
// a falling straight profile made in the profile curve dialog (2 mm high,
// 2 mm long, the angles -45 and 45 keep the curve on the straight line),
// the rings switched inside and "Calculate". The stroke is chamfered from
// both its edges inwards; the hole and the outside stay flat.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

TEST(ContourOffsetRun, TheStrokeOfAnOIsChamferedFromBothEdges) {
  testing::ScriptedRun run("contour-offset");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 200, 0.5f);
  const TElementRec o[] = {{kOpMove, 20, 20, 0}, {kOpDraw, 40, 20, 0}, {kOpDraw, 40, 60, 0},
                           {kOpDraw, 20, 60, 0}, {kOpDraw, 20, 20, 0}, {kOpMove, 24, 24, 0},
                           {kOpDraw, 36, 24, 0}, {kOpDraw, 36, 56, 0}, {kOpDraw, 24, 56, 0},
                           {kOpDraw, 24, 24, 0}};
  std::ofstream(run.home / "Layer0.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(o), sizeof o);
  // The drawing shows 7.26 pixels a millimetre from (40, 797): the "O"
  // stands from (185, 652) to (330, 362) and is framed from (170, 345) to
  // (345, 665). The menu: "Choose profile curve..." at y 107, the side
  // switch at 149, "Calculate" at 338. The curve dialog: its first value
  // row at y 297 (Enter moves to the next), its OK button at (1242, 94).
  const std::string curve =
      Click("127 107", 30) + Click("1000 297", 10) + "text \"2\"\nkey Enter\n" + Idle(3) +
      "key Enter\n" + Idle(3) + "key Enter\n" + Idle(3) + "text \"-45\"\nkey Enter\n" +
      Idle(3) + "text \"45\"\nkey Enter\n" + Idle(10) + run.Shot("curve.bmp") +
      Click("1242 94", 30) + "settle\n" + Idle(10);
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + "key Ctrl+A\n" + Idle(20) +
      Click("1204 109", 300) + "key Alt+V\n" + Idle(20) + Click("243 181", 0) + "settle\n" +
      Idle(30) + "press 170 345\n" + Idle(10) + "move 250 500\n" + Idle(5) + "move 345 665\n" +
      Idle(5) + "release 345 665\n" + Idle(60) + "settle\n" + Idle(30) + curve +
      Click("90 149", 30) + "settle\n" + run.Shot("menu.bmp") + Click("94 338", 0) +
      "settle\n" + Idle(60) + run.Shot("relief.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  // The curve was saved as the first free curve name of the PROJECT folder
  // and the object keeps it: sharp corners, rings inside (2D 0), ADD, base 0.
  EXPECT_TRUE(std::filesystem::exists(run.home / "PROJECT" / "LINE0001.PLI"));
  const std::string props = ReadWholeFile(run.home / "EIGENSCH.TMP");
  EXPECT_NE(props.find("KONTUR \"LINE0001.PLI\" 1 0 4 0"), std::string::npos) << props;

  // Cells of 0.5 mm: the rings step by s = 0.25 from s / 4, at 0.0625,
  // 0.3125, ..., 1.8125 (the next, 2.0625, lies beyond the profile's
  // length). A ring is snapped to the 0.5 grid, so the cell k half
  // millimetres in from an edge takes the highest of the rings less than a
  // quarter millimetre from k / 2, the one nearest the edge: 0.0625,
  // 0.3125, 0.8125, 1.3125 and 1.8125 for k = 0 to 4, at round((2 - d) /
  // 0.01) counts: 194, 169, 119, 69, 19.
  // Across the left stroke at y 40, from the outer edge (x 20) to the
  // hole's edge (x 24), and across the bottom stroke at x 30 from y 20 to
  // 24; the middle (k = 4 from either side) is reached from both edges.
  const std::string bytes = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + 200u * 200u * 2u);
  const int across[] = {0, 194, 169, 119, 69, 19, 69, 119, 169, 194, 0};
  for (int k = 0; k < 11; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(testing::ReliefCountAt(bytes, 19.5 + 0.5 * k, 40), across[k]);
    EXPECT_EQ(testing::ReliefCountAt(bytes, 30, 19.5 + 0.5 * k), across[k]);
  }
  // The hole's middle stays flat.
  EXPECT_EQ(testing::ReliefCountAt(bytes, 30, 40), 0);

  // The view: the chamfered stroke in several shades, the hole and the
  // outside in the one grey of the flat relief.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "relief.bmp").string(), shot),
            platform::BmpError::None);
  std::set<uint32_t> stroke;
  for (int32_t x = 187; x < 213; ++x) stroke.insert(shot.At(x, 507) & 0xFFFFFF);
  EXPECT_GE(stroke.size(), 3u);
  EXPECT_EQ(shot.At(258, 507) & 0xFFFFFF, shot.At(500, 507) & 0xFFFFFF);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
