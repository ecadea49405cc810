// A new relief as a user makes one, by the real program on a script from an
// empty program folder: the relief tab, the "New relief" button, and in the
// full dialog a 400 x 250 mm rectangle from (0, 0) with 1 mm cells and the
// height range of 10 mm kept. The relief file holds 401 x 251 cells at 0,
// and the view is fitted to the new work area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

TEST(NewReliefRun, TheFullDialogLaysAFourHundredByTwoHundredFiftyReliefOverTheNewWorkArea) {
  testing::ScriptedRun run("new-relief");
  // The fields in their order: X0, Y0, Z kept at 0; width and height typed;
  // the range kept; both cell sizes typed. Enter moves from field to field
  // and accepts on the last one (the layer), hence two.
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("723 108", 100) +
      Click("645 172", 30) +
      "key Tab\nkey Tab\nkey Tab\ntext \"400\"\nkey Tab\ntext \"250\"\nkey Tab\nkey Tab\n"
      "text \"1\"\nkey Tab\ntext \"1\"\n" +
      Idle(5) + run.Shot("dialog.bmp") + "key Enter\nkey Enter\n" + Idle(20) + "settle\n" +
      run.Shot("relief.bmp");
  ASSERT_EQ(run.Run(script), 0);

  // 400 / 1 + 1 columns, 250 / 1 + 1 rows; the 1 mm cells divide both sides,
  // so no question is asked. Range 10: step for 20 mm is 0.0007 mm, the
  // highest count Trunc(10 / 0.0007) = 14285, every cell at 0.
  const std::string bytes = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + 401u * 251u * 2u);
  TReliefHeader h{};
  std::memcpy(&h, bytes.data(), sizeof h);
  EXPECT_EQ(int(h.Format), 2);
  EXPECT_EQ(int(h.Flag), 0);
  EXPECT_EQ(int(h.Columns), 401);
  EXPECT_EQ(int(h.Rows), 251);
  EXPECT_EQ(int(h.MinHeight), 0);
  EXPECT_EQ(int(h.MaxHeight), 14285);
  EXPECT_FLOAT_EQ(float(h.CellX), 1.0f);
  EXPECT_FLOAT_EQ(float(h.CellY), 1.0f);
  EXPECT_FLOAT_EQ(float(h.HeightStep), 0.0007f);
  EXPECT_FLOAT_EQ(float(h.OriginX), 0.0f);
  EXPECT_FLOAT_EQ(float(h.OriginY), 0.0f);
  EXPECT_FLOAT_EQ(float(h.ZOffset), 0.0f);
  EXPECT_NEAR(float(h.MaxZ), 14285 * 0.0007, 1e-3);
  EXPECT_EQ(ReliefHeaderName(h), "DEFREL");
  EXPECT_EQ(bytes.find_first_not_of('\0', 128), std::string::npos);

  // The view is fitted to the 400 x 250 work area: the relief's box fills
  // the drawing area's width (580 pixels from x 40 to 620 in an 800 x 600
  // window) and is 250 / 400 of that high.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "relief.bmp").string(), shot),
            platform::BmpError::None);
  const uint32_t paper = shot.At(300, 150) & 0xFFFFFF;
  // The length of the run from the first to the last pixel off the paper
  // along a row (dx 1) or a column (dy 1) of the drawing area.
  auto extent = [&](int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t steps) {
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < steps; ++i)
      if ((shot.At(x + i * dx, y + i * dy) & 0xFFFFFF) != paper) {
        if (first < 0) first = i;
        last = i;
      }
    return last - first + 1;
  };
  const int32_t width = extent(38, 450, 1, 0, 586), height = extent(330, 70, 0, 1, 530);
  EXPECT_GT(width, 560);
  EXPECT_NEAR(double(height) / width, 250.0 / 400.0, 0.02) << width << " x " << height;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
