// Rhinestones in an area of the real program on a disk that fills while the
// stones are written: all of layer 0 selected with Ctrl+A, the stones asked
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

// The area command's choice whether its source goes back ('N') or goes with
// its stones, in the settings file of the folder.
void SetKeepSource(const fs::path& home, char keep) {
  std::fstream settings(home / kSettingsFileName, std::ios::binary | std::ios::in | std::ios::out);
  ASSERT_TRUE(settings);
  settings.seekp(GetSectionOffset(kRhinestoneSection) +
                 std::streamoff(offsetof(TRhinestoneParamRec, KeepSource)));
  settings.put(keep);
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

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
