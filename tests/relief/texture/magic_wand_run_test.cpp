// The magic wand in a run of the whole program: Textures, "Magic wand",
// "absolute" in its menu, a point of the relief picked, the level chooser
// accepted, and the contours of the level in the drawing layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/close_box_run.h"
#include "support/contour_disk_fixture.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

// 80 x 80 cells of 0.5 mm; the block on rows and columns 20 .. 59 stands
// 5 mm high, its cell centres from 10 to 29.5 mm in X and in Y.
constexpr int kSide = 80;

TEST(MagicWandRun, PickedLevelGivesTheBlocksContourInTheLayer) {
  testing::ScriptedRun run("magic-wand");
  testing::WriteBlockRelief((run.home / "RELAR0.TMR").string(), kSide, 0.5f, 20, 60, 500);
  // The start; the relief tab; Textures and "Magic wand"; "absolute" in
  // the menu that opens there; the floor picked beside the block (level
  // 0.01 mm); the level chooser's OK once it is shown.
  const std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                             Click("1204 109", 300) + "key Alt+T\n" + Idle(20) +
                             Click("148 249", 0) + "settle\n" + Click("200 258", 0) +
                             "settle\n" + Click("80 760", 0) + "settle\n" + run.Shot("chooser.bmp") +
                             Click("1241 94", 0) + "settle\n" + Idle(20);
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  // The level chooser stood over the side panel, its caption blue.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "chooser.bmp").string(), shot),
            platform::BmpError::None);
  const uint32_t caption = shot.At(1180, 94);
  EXPECT_GT(int(caption & 0xFF), int((caption >> 16) & 0xFF) + 40) << std::hex << caption;
  // The contour: one closed line around the block, at most a cell outside
  // its cell centres.
  const std::string bytes = testing::ReadWholeFile(run.home / "Layer0.TMP");
  ASSERT_GE(bytes.size(), 5 * sizeof(TElementRec));
  std::vector<TElementRec> records(bytes.size() / sizeof(TElementRec));
  std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TElementRec));
  int moves = 0;
  float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) ++moves;
    if (r.Op != kOpMove && r.Op != kOpDraw) continue;
    const float x = r.X, y = r.Y;
    lowX = std::min(lowX, x);
    highX = std::max(highX, x);
    lowY = std::min(lowY, y);
    highY = std::max(highY, y);
  }
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(records.front().Op, kOpMove);
  EXPECT_FLOAT_EQ(+records.front().X, +records.back().X);
  EXPECT_FLOAT_EQ(+records.front().Y, +records.back().Y);
  EXPECT_LE(lowX, 10.0f);
  EXPECT_GE(lowX, 9.5f);
  EXPECT_GE(highX, 29.5f);
  EXPECT_LE(highX, 30.0f);
  EXPECT_LE(lowY, 10.0f);
  EXPECT_GE(lowY, 9.5f);
  EXPECT_GE(highY, 29.5f);
  EXPECT_LE(highY, 30.0f);
}

// Layer 0's square A, polygon B and triangle C all selected with Ctrl+A and
// the relief tab opened: they wait parked in the module's intermediate.
// Then, at 800 x 600, Textures, "Magic wand", "absolute", the floor picked
// beside the block (level 0.01 mm) and the level chooser's OK: the traced
// outline joins them behind, it does not take their place.
std::string TracedWithEverythingParked() {
  return testing::Started() + "key Ctrl+A\n" + Idle(20) + testing::InReliefModule() +
         "key Alt+T\n" + Idle(20) + testing::Settled("148 249") + testing::Settled("178 255") +
         testing::Settled("60 575") + testing::Settled("761 94");
}

// The second start: its message (if any) answered, then the window closed.
const std::string kRestart = Idle(60) + "key Enter\n" + Idle(20) + "close\n" + Idle(20);

// After the trace the session ends: the relief module left by the File tab,
// the window's close box, or a kill. Then a second start and a close: A, B
// and C whole, each once, together in layer 0 (layer 2's square in its
// own), and behind them the traced outline, one closed contour.
void ExpectParkedContoursAndOutline(const testing::ScriptedRun& run) {
  ASSERT_EQ(run.Run(kRestart), 0);
  EXPECT_TRUE(testing::UserContoursStandWhole(false, run.home.string() + "/"));
  const testing::Records layer = testing::GetRecords((run.home / "Layer0.TMP").string());
  const testing::Records abc = testing::UserContours().Layer0();
  ASSERT_GT(layer.size(), abc.size());
  const auto at = std::search(layer.begin(), layer.end(), abc.begin(), abc.end(),
                              [](const TElementRec& a, const TElementRec& b) {
                                return std::memcmp(&a, &b, sizeof a) == 0;
                              });
  EXPECT_TRUE(at != layer.end()) << "A, B and C do not stand together in layer 0";
  int moves = 0;
  for (const TElementRec& r : layer) moves += r.Op == kOpMove;
  EXPECT_EQ(moves, 4);
  EXPECT_EQ(std::filesystem::file_size(run.home / "VekAR1.TMP"), 0u);
}

void LayOut(const testing::ScriptedRun& run) {
  testing::WriteBlockRelief((run.home / "RELAR0.TMR").string(), kSide, 0.5f, 20, 60, 500);
  testing::WriteContourDrawing(run.home.string() + "/");
}

TEST(MagicWandRun, AfterSelectAllALeftModuleGivesBackTheParkedContoursAndTheOutline) {
  const testing::ScriptedRun run("magic-wand-leave");
  LayOut(run);
  ASSERT_EQ(run.Run(TracedWithEverythingParked() + Click("670 109", 30) + "close\n" + Idle(20)),
            0);
  ExpectParkedContoursAndOutline(run);
}

TEST(MagicWandRun, AfterSelectAllACloseGivesBackTheParkedContoursAndTheOutline) {
  const testing::ScriptedRun run("magic-wand-close");
  LayOut(run);
  ASSERT_EQ(run.Run(TracedWithEverythingParked() + "close\n" + Idle(20)), 0);
  ExpectParkedContoursAndOutline(run);
}

TEST(MagicWandRun, AfterSelectAllAKillLeavesTheParkedContoursAndTheOutlineToTheNextStart) {
  const testing::ScriptedRun run("magic-wand-kill");
  LayOut(run);
  const std::filesystem::path traced = run.base / "traced.bmp";
  ASSERT_TRUE(run.RunKilledWhen(
      TracedWithEverythingParked() + Idle(20) + run.Shot("traced.bmp") + "idle 1000000\n",
      [&] { return std::filesystem::exists(traced); }));
  ExpectParkedContoursAndOutline(run);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
