// The relief insert tool (command 1769) tried as a new user would, by the
// real program on a script: the relief module, "Insert relief" from the
// VTR 2 menu, a small relief of a tool's conical tip chosen in the file
// dialog, its placement typed into the "Values" dialog (at (30, 20),
// lifted by 1 mm, twice as high) and "Calculate". While it is placed, its
// outline and height lines stand where it will land and its preview in
// the panel; the object keeps the file and the placement, the cells under
// the placed relief take its heights, and neither a progress bar nor pale
// layer buttons are left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/close_box_run.h"
#include "support/file_size_limit.h"
#include "support/pixel_checks.h"
#include "support/relief_insert_steps.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

using testing::WriteToolTip;

// As in the first test: the file, "Values", X 30, Y 20, OK, a click on
// "Calculate".
std::string ToolTipStampedAtThirtyTwenty() {
  return testing::Started() + testing::ReliefTabAt1280() +
         testing::ToolTipInsertedAtThirtyTwenty();
}

TEST(ReliefInsertRun, ATypedPlacementStampsTheToolTipIntoTheRelief) {
  testing::ScriptedRun run("relief-insert");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 200, 0.5f);
  WriteToolTip(run.home / "TOOL.ZRL");
  // The file typed into the open dialog; in the placement menu "Values"
  // at (1128, 431); its fields X, Y, lift and the scales typed, Enter
  // moving on; its OK button at (698, 302); "Calculate" at (1134, 599).
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("1204 109", 300) +
      "key Alt+W\n" + Idle(20) + Click("264 249", 0) + "settle\n" + Idle(30) +
      run.Shot("open.bmp") + "text \"TOOL.ZRL\"\nkey Enter\nsettle\n" + Idle(30) +
      Click("1128 431", 30) + "settle\n" + "text \"30\"\nkey Enter\n" + Idle(3) +
      "text \"20\"\nkey Enter\n" + Idle(3) + "text \"1\"\nkey Enter\n" + Idle(3) + "key Enter\n" +
      Idle(3) + "key Enter\n" + Idle(3) + "text \"200\"\n" + Idle(3) + Click("698 302", 30) +
      "settle\n" + Idle(10) + run.Shot("placed.bmp") + Click("1134 599", 0) + "settle\n" +
      Idle(60) + run.Shot("relief.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  // The object: the file, P (30, 20, 1), the scales 1, 1, 2, angle 0, ADD,
  // no mirror.
  const std::string props = ReadWholeFile(run.home / "EIGENSCH.TMP");
  EXPECT_NE(props.find("TOOL.ZRL\" 30 20 1 1 1 2 0 4 0"), std::string::npos) << props;

  // Cells on the source's grid: the cell (x, y) samples the source column
  // c = (x - 30) / 0.5 on the scan line a tenth of a cell above row
  // j = (y - 20) / 0.5, so between rows j and j + 1 at 0.1:
  // round(2 (h(c, j) + 0.1 (h(c, j + 1) - h(c, j)))) + 100 for the lift,
  // with h = round(100 (5 - d)) the cone's counts.
  //  (34, 26): c 8, j 12: h 500, 450: 2 x 495 + 100 = 1090;
  //  (34, 25.5): j 11: h 450, 500: 2 x 455 + 100 = 1010;
  //  (36, 26): c 12: h 300, round(100 (5 - sqrt(17) / 2)) = 294:
  //   round(2 x 299.4) + 100 = 699;
  //  (34, 22): j 4: h 100, 150: 2 x 105 + 100 = 310;
  //  (34, 29.5): j 19: h 150, 100: 2 x 145 + 100 = 390.
  // The cone's foot (0) is not stamped: (40, 20) stays 0, as does the
  // relief's top row (y 30), whose scan line lies above the placed
  // rectangle, and everything outside it.
  const std::string bytes = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + 200u * 200u * 2u);
  testing::ExpectReliefCounts(bytes, {{34, 26, 1090},
                                      {34, 25.5, 1010},
                                      {36, 26, 699},
                                      {34, 22, 310},
                                      {34, 29.5, 390},
                                      {40, 20, 0},
                                      {34, 30, 0},
                                      {29.5, 26, 0}});

  platform::Surface open, placed, shot;
  for (auto [name, surface] : {std::pair{"open.bmp", &open}, std::pair{"placed.bmp", &placed},
                               std::pair{"relief.bmp", &shot}})
    ASSERT_EQ(platform::ReadBmpFile((run.base / name).string(), *surface),
              platform::BmpError::None);

  // Placed: the drawing shows 7.26 pixels a millimetre from (40, 797), so
  // the outline's sides at X 30 and 40 cross the row of Y 22 (y 637) at
  // x 258 and 330, drawn in XOR over the relief's grey; inside it the
  // cone's height lines, XOR too.
  auto xorMark = [&](int32_t x, int32_t y) {
    const int g = int(placed.At(x, y) & 0xFF);
    return std::abs(g - int(placed.At(x - 3, y) & 0xFF)) > 8 &&
           std::abs(g - int(placed.At(x + 3, y) & 0xFF)) > 8;
  };
  auto marksBetween = [&](int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    int n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += xorMark(x, y) ? 1 : 0;
    return n;
  };
  EXPECT_GT(marksBetween(256, 261, 637, 637), 0);
  EXPECT_GT(marksBetween(327, 332, 637, 637), 0);
  EXPECT_GT(marksBetween(264, 324, 586, 646), 10);
  // The preview of the chosen relief stands in the panel at the top right,
  // in greys over the panel's blue; the window's corner keeps the menu bar.
  int grey = 0;
  for (int32_t y = 113; y < 137; ++y)
    for (int32_t x = 1077; x < 1101; ++x) {
      const uint32_t p = placed.At(x, y);
      grey += (p & 0xFF) == ((p >> 16) & 0xFF) && (p & 0xFF) < 250 ? 1 : 0;
    }
  EXPECT_GT(grey, 100);
  EXPECT_EQ(testing::DifferingPixels(open, placed, 0, 0, 24, 24), 0);

  // Calculated: the cone in several shades around its tip at (287, 608),
  // the flat relief elsewhere in one grey, and no progress bar left in its
  // field at the top right.
  std::set<uint32_t> cone;
  for (int32_t x = 265; x < 310; ++x) cone.insert(shot.At(x, 608) & 0xFFFFFF);
  EXPECT_GE(cone.size(), 4u);
  EXPECT_EQ(shot.At(200, 400) & 0xFFFFFF, shot.At(500, 400) & 0xFFFFFF);
  EXPECT_EQ(testing::RedPixels(shot, 1105, 50, 1279, 67), 0);
  // The layer buttons at the left edge keep their colours (text is left
  // see-through for them).
  EXPECT_EQ(testing::DifferingPixels(open, shot, 0, 52, 20, 690), 0);
}

// A relief no object rebuilds (a photo's heights) stamped with Insert
// relief and "Calculate": "Undo relief" (the arrow of the side menu, at
// (1178, 238), its question answered yes) gives back the photo byte for
// byte, and the view loses the stamped cone.
TEST(ReliefInsertRun, UndoReliefGivesBackTheReliefAsItWasBeforeTheStamp) {
  testing::ScriptedRun run("relief-insert-undo");
  testing::WritePhotoRelief(run.home / "RELAR0.TMR", 200);
  WriteToolTip(run.home / "TOOL.ZRL");
  const std::string photo = ReadWholeFile(run.home / "RELAR0.TMR");
  const std::string script = ToolTipStampedAtThirtyTwenty() + "settle\n" + Idle(60) +
                             run.Shot("stamped.bmp") +
                             Click("1178 238", 20) + "settle\n" + "key J\n" + "settle\n" +
                             Idle(40) + run.Shot("undone.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  EXPECT_NE(ReadWholeFile(run.home / "EIGENSCH.TMP").find("TOOL.ZRL\" 30 20 0 1 1 1 0 4 0"),
            std::string::npos);
  EXPECT_TRUE(ReadWholeFile(run.home / "RELAR0.TMR") == photo);

  platform::Surface stamped, undone;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "stamped.bmp").string(), stamped),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "undone.bmp").string(), undone),
            platform::BmpError::None);
  // The cone around its tip at (287, 608) is there, then gone.
  EXPECT_GT(testing::DifferingPixels(stamped, undone, 265, 586, 310, 630), 100);
}

// The photo stamped, the stamp undone, then "Recompute objects" (Objects,
// its entry at (110, 164)): the recompute starts from an empty relief and
// stamps the cone again; "Undo relief" after it (now from the Objects
// menu, whose page the side menu shows) gives back the photo byte for
// byte.
TEST(ReliefInsertRun, UndoReliefAfterARecomputeGivesBackTheReliefBeforeIt) {
  testing::ScriptedRun run("relief-insert-recompute");
  testing::WritePhotoRelief(run.home / "RELAR0.TMR", 200);
  WriteToolTip(run.home / "TOOL.ZRL");
  const std::string photo = ReadWholeFile(run.home / "RELAR0.TMR");
  const std::string undo = Click("1178 238", 20) + "settle\n" + "key J\n" + "settle\n" + Idle(40);
  const std::string script = ToolTipStampedAtThirtyTwenty() + "settle\n" + Idle(60) + undo +
                             "key Alt+O\n" + Idle(20) + Click("110 164", 30) + "settle\n" + Idle(60) +
                             run.Shot("recomputed.bmp") + "key Alt+O\n" + Idle(20) +
                             Click("110 368", 30) + "key J\nsettle\n" + Idle(40) +
                             run.Shot("undone.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  EXPECT_TRUE(ReadWholeFile(run.home / "RELAR0.TMR") == photo);
  platform::Surface recomputed, undone;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "recomputed.bmp").string(), recomputed),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "undone.bmp").string(), undone),
            platform::BmpError::None);
  // The cone around its tip at (287, 608) on the emptied relief, then the
  // photo without it.
  EXPECT_GT(testing::DifferingPixels(recomputed, undone, 265, 586, 310, 630), 100);
}

// The same stamp on a disk too full for the relief's backup (every file is
// held below the photo's size, which the window's pictures stay under):
// the write error is shown, and neither the relief nor the object list
// changes, at the end and after a second start.
TEST(ReliefInsertRun, WithNoRoomForTheBackupNothingIsStamped) {
  testing::ScriptedRun run("relief-insert-full");
  testing::WritePhotoRelief(run.home / "RELAR0.TMR", 1300);
  WriteToolTip(run.home / "TOOL.ZRL");
  const std::string photo = ReadWholeFile(run.home / "RELAR0.TMR");
  const std::string objects = ReadWholeFile(run.home / "EIGENSCH.TMP");
  ASSERT_GT(photo.size(), 1280u * 800u * 3u + 54u);
  {
    const testing::FileSizeLimit full{rlim_t(photo.size() - 1)};
    ASSERT_EQ(run.Run(ToolTipStampedAtThirtyTwenty() + Idle(5) + run.Shot("refused.bmp") +
                          "key Enter\n" + Idle(20) + "settle\nclose\n",
                      "1280x800"),
              0);
  }
  platform::Surface refused;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "refused.bmp").string(), refused),
            platform::BmpError::None);
  // The error box's title bar in the middle of the window.
  EXPECT_TRUE(testing::TitleBarIn(refused, 530, 344, 750, 358)) << "no write error shown";
  EXPECT_TRUE(ReadWholeFile(run.home / "RELAR0.TMR") == photo);
  EXPECT_EQ(ReadWholeFile(run.home / "EIGENSCH.TMP"), objects);
  ASSERT_EQ(run.Run(Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + "close\n",
                    "1280x800"),
            0);
  EXPECT_TRUE(ReadWholeFile(run.home / "RELAR0.TMR") == photo);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
