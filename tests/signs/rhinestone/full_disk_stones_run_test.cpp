// Rhinestones in an area of the real program whose source goes with its
// stones into the current layer: the stones stay. And on a disk that fills
// while the stones are written: all of layer 0 selected with Ctrl+A, the stones asked
// for with the dialog's values, into layer 16, which cannot grow by one
// stone. No stone is written, and every contour of the user's comes back to
// its layer record for record, whether the settings hand the source back or
// drop it with its stones, and still stands there after a second start.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/settings_file.h"
#include "signs/rhinestone/rhinestone_params.h"
#include "support/contour_disk_fixture.h"
#include "support/file_size_limit.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);

// A field of the stone settings in the settings file of the folder.
template <typename T>
void SetStoneParam(const fs::path& home, size_t offset, T value) {
  std::fstream settings(home / kSettingsFileName, std::ios::binary | std::ios::in | std::ios::out);
  ASSERT_TRUE(settings);
  settings.seekp(GetSectionOffset(kRhinestoneSection) + std::streamoff(offset));
  settings.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// The area command's choice whether its source goes back ('N') or goes with
// its stones.
void SetKeepSource(const fs::path& home, char keep) {
  SetStoneParam(home, offsetof(TRhinestoneParamRec, KeepSource), keep);
}

// The command on the full disk with the settings' choice, then a second
// start: three runs of the program.
void StonesOnAFullDisk(char keep) {
  const testing::DiskContours& c = testing::UserContours();
  // The selection and its oriented copy fit; layer 16 is full.
  const int64_t limit = testing::BytesOf(c.Layer0()) + 3 * int64_t(sizeof(TElementRec));
  const testing::ScriptedRun run("fulldiskstones");
  // A first run lays out the program folder.
  ASSERT_EQ(run.Run(kStarted + "close\n"), 0);
  const std::string home = run.home.string() + "/";
  testing::WriteContourDrawing(home);
  SetKeepSource(run.home, keep);
  testing::Records filler;
  for (int64_t i = 0; i < limit / int64_t(sizeof(TElementRec)); ++i)
    filler.push_back(i % 2 == 0 ? testing::Move(95, 95) : testing::Draw(95, 95));
  testing::PutRecords(home + "Layer16.TMP", filler);
  const std::string script =
      kStarted + "key Ctrl+A\n" + Idle(20) +
      // The Draw menu opened and closed brings the drawing page to the side
      // panel; its "Rhinestone layout", "Stones in an area", the dialog's
      // values (hatch lines, target layer 16); the write error answered.
      Click("70 10", 5) + "key Esc\n" + Idle(5) + Click("697 301", 20) + Click("680 175", 30) +
      "key F1\nsettle\nkey Enter\nsettle\nclose\n" + Idle(20);
  {
    const testing::FileSizeLimit full{rlim_t(limit)};
    EXPECT_EQ(run.Run(script), 0);
  }
  EXPECT_TRUE(testing::UserContoursStandWhole(false, home));
  EXPECT_EQ(testing::GetRecords(home + "Layer16.TMP").size(), filler.size());
  // A second start in the same folder finds them where they are.
  ASSERT_EQ(run.Run(kStarted + "close\n"), 0);
  EXPECT_TRUE(testing::UserContoursStandWhole(false, home));
}

TEST(FullDiskStonesRun, TheSourceHandedBackComesBackAsItWas) { StonesOnAFullDisk('N'); }

TEST(FullDiskStonesRun, TheSourceToGoWithItsStonesStaysWithoutThem) { StonesOnAFullDisk('J'); }

// Nothing selected, the source to go with its stones, the stones into the
// current layer 0: the square that was there goes, its stones stay; the
// square of layer 2 stays too.
TEST(AreaStonesRun, StonesLaidIntoTheCurrentLayerStayWhenTheSourceGoes) {
  const testing::ScriptedRun run("areastones");
  ASSERT_EQ(run.Run(kStarted + "close\n"), 0);
  const std::string home = run.home.string() + "/";
  const testing::Records square = testing::Square(10, 10, 30, 30);
  const testing::Records other = testing::Square(60, 60, 70, 70);
  testing::PutRecords(home + "Layer0.TMP", square);
  testing::PutRecords(home + "Layer2.TMP", other);
  SetKeepSource(run.home, 'J');
  SetStoneParam(run.home, offsetof(TRhinestoneParamRec, TargetLayer), int16_t(0));
  // "Rhinestone layout", "Stones in an area" with the dialog's values.
  ASSERT_EQ(run.Run(kStarted + Click("70 10", 5) + "key Esc\n" + Idle(5) + Click("697 301", 20) +
                    Click("680 175", 30) + "key F1\nsettle\nclose\n" + Idle(20)),
            0);
  // Layer 0 holds the stones alone: each a move and a draw on one point,
  // on the square or inside it. Hatch lines 2 apart with stones 2 apart
  // over the 20 x 20 square, and stones along its outline: about a
  // hundred.
  const testing::Records layer = testing::GetRecords(home + "Layer0.TMP");
  ASSERT_EQ(layer.size() % 2, 0u);
  EXPECT_GT(layer.size() / 2, 60u);
  for (size_t i = 0; i + 1 < layer.size(); i += 2) {
    const TElementRec& m = layer[i];
    const TElementRec& d = layer[i + 1];
    ASSERT_EQ(testing::V(m.Op), kOpMove) << i;
    ASSERT_EQ(testing::V(d.Op), kOpDraw) << i;
    EXPECT_EQ(testing::V(m.X), testing::V(d.X)) << i;
    EXPECT_EQ(testing::V(m.Y), testing::V(d.Y)) << i;
    EXPECT_GE(testing::V(m.X), 10.0f);
    EXPECT_LE(testing::V(m.X), 30.0f);
    EXPECT_GE(testing::V(m.Y), 10.0f);
    EXPECT_LE(testing::V(m.Y), 30.0f);
  }
  EXPECT_EQ(testing::GetRecords(home + "Layer2.TMP").size(), other.size());
  EXPECT_EQ(testing::ReadWholeFile(run.home / "Layer2.TMP"), testing::RecordBytes(other));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
