// The engraved line tried as a new user would, by the real program on a
// script: a flat relief, "Engraved line" from the VTR 2 menu with the input
// kind turned to positions and SUB chosen, then "Engraved line input" with
// three points and F3 pressed between them. The line is stored with rising
// depths, and the groove it leaves grows along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/files/relief_header.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

constexpr int kSide = 200;  // cells of 0.5 mm: the work area of 100 x 100 mm

std::string Keys(const char* key, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string("key ") + key + "\n" + Idle(5);
  return s;
}

TEST(EngravedLineRun, ThreePointsWithRisingDepthLeaveAGrowingGroove) {
  testing::ScriptedRun run("engraved-line");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), kSide, 0.5f);
  // The start; the relief tab; VTR 2 and "Engraved line"; the input kind
  // entry once (spline to positions); SUB; OK. Then VTR 2 and "Engraved
  // line input": a point, F3 four times, a point, F3 six times, the last
  // point with the right button.
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("1204 109", 300) +
      "key Alt+W\n" + Idle(20) + Click("269 181", 0) + "settle\n" + Idle(30) +
      Click("100 149", 20) + Click("100 191", 20) + Click("100 296", 0) + "settle\n" + Idle(20) +
      "key Alt+W\n" + Idle(20) + Click("284 198", 0) + "settle\n" + Idle(30) +
      Click("150 430", 20) + Keys("F3", 4) + "move 400 430\n" + Idle(10) +
      Click("400 430", 20) + Keys("F3", 6) + "click 650 430 right\n" + "settle\n" + Idle(60) +
      run.Shot("groove.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  const std::string props = ReadWholeFile(run.home / "EIGENSCH.TMP");
  ASSERT_NE(props.find("LINGRA "), std::string::npos) << props;
  // Ends 1, mode SUB, base 0, input kind positions.
  EXPECT_NE(props.find(" 1 5 0 1"), std::string::npos) << props;

  const std::string layer = ReadWholeFile(run.home / "Layer15.TMP");
  ASSERT_EQ(layer.size(), 4 * sizeof(TElementRec));
  TElementRec r[4];
  std::memcpy(r, layer.data(), sizeof r);
  const uint8_t ops[4] = {r[0].Op, r[1].Op, r[2].Op, r[3].Op};
  EXPECT_EQ(ops[0], kOpMove);
  EXPECT_EQ(ops[1], kOpDraw3D);
  EXPECT_EQ(ops[2], kOpDraw3D);
  EXPECT_EQ(ops[3], kOpDraw3D);
  const double z1 = r[1].Z, z2 = r[2].Z, z3 = r[3].Z, y = r[1].Y;
  EXPECT_LT(z1, z2);
  EXPECT_LT(z2, z3);

  // The groove: deeper and wider towards the end, the relief untouched
  // well away from the line.
  const std::string bytes = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + size_t(kSide) * kSide * 2);
  auto at = [&](double x, double yy) {
    const int row = kSide - 1 - int(std::lround(yy / 0.5)), col = int(std::lround(x / 0.5));
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + (size_t(row) * kSide + size_t(col)) * 2, 2);
    return int(v);
  };
  const double xs[3] = {20, 50, 80};
  int width[3] = {}, depth[3] = {};
  for (int i = 0; i < 3; ++i)
    for (double dy = -5; dy <= 5; dy += 0.5) {
      const int v = at(xs[i], y + dy);
      if (v < 0) ++width[i];
      depth[i] = std::min(depth[i], v);
    }
  EXPECT_LT(depth[0], 0);
  EXPECT_LT(depth[2], depth[0]);
  EXPECT_GT(width[2], width[0]);
  EXPECT_EQ(at(50, y + 20), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
