// A relief replaced as a whole keeps its objects' rasters with it: ended by
// a kill (the next start reads the holds' record), a close or a stop before
// its command ends, the command leaves the old relief and its rasters; once
// it has ended, the new relief and the rasters its objects got.
#include "relief/model/files/kept_relief.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/held_aside.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class KeptReliefTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    Lay();
  }
  // The user's relief (every cell 7) and its two objects' rasters.
  void Lay() {
    WriteRelief("RELAR0.TMR", Header16(2, 2, 0, 100, 0.01f), {{7, 7}, {7, 7}});
    user = ReadFile("RELAR0.TMR");
    WriteFile("RO000001.TMR", "raster of object 1");
    WriteFile("RO000002.TMR", "raster of object 2");
  }
  void TearDown() override {
    ForgetHeldAside();
    ReliefFixture::TearDown();
  }
  // The new relief in place (every cell 3), then the old rasters aside; the
  // recompute's first object gets its raster again.
  void NewReliefWithOneObjectMerged() {
    ASSERT_TRUE(ReplaceCurrentRelief([] {
      return WriteFilledRelief(CurrentReliefName(), Header16(2, 2, 0, 100, 0.01f), 3);
    }));
    HoldObjectRastersAside();
    EXPECT_FALSE(Exists("RO000001.TMR"));
    EXPECT_FALSE(Exists("RO000002.TMR"));
    WriteFile("RO000001.TMR", "new raster of object 1");
  }
  bool AnyAside() const {
    for (const auto& e : std::filesystem::directory_iterator(Path("")))
      if (e.path().extension() == ".TMK") return true;
    return false;
  }
  std::string user;
};

TEST_F(KeptReliefTest, AKillACloseOrAStopBeforeTheEndBringsTheReliefAndItsRastersBack) {
  enum class TEnd { Kill, Close, Stop };
  for (const TEnd end : {TEnd::Kill, TEnd::Close, TEnd::Stop}) {
    SCOPED_TRACE(int(end));
    Lay();
    {
      const TDropRastersAfterCommand rasters;
      const THoldsOfCommand command;
      NewReliefWithOneObjectMerged();
      if (end == TEnd::Kill) {
        // The process goes with its holds in memory; the record stays.
        const std::string record = ReadFile(kHeldAsideRecordName);
        ForgetHeldAside();
        WriteFile(kHeldAsideRecordName, record);
        EXPECT_GT(PutBackRecordedHolds().Done, 0);
      } else if (end == TEnd::Close) {
        EXPECT_TRUE(PutBackHeldAside());
      } else {
        PutBackKeptRelief();
      }
    }
    EXPECT_EQ(ReadFile("RELAR0.TMR"), user);
    EXPECT_EQ(ReadFile("RO000001.TMR"), "raster of object 1");
    EXPECT_EQ(ReadFile("RO000002.TMR"), "raster of object 2");
    EXPECT_FALSE(AnyAside());
    EXPECT_EQ(HeldAsideCount(), 0u);
  }
}

TEST_F(KeptReliefTest, OnceTheCommandHasEndedTheNewReliefStandsWithItsObjectsRastersOnly) {
  {
    const TDropRastersAfterCommand rasters;
    const THoldsOfCommand command;
    NewReliefWithOneObjectMerged();
  }
  EXPECT_NE(ReadFile("RELAR0.TMR"), user);
  EXPECT_EQ(ReadFile("RELAR0.BAK"), user);
  EXPECT_EQ(ReadFile("RO000001.TMR"), "new raster of object 1");
  EXPECT_FALSE(Exists("RO000002.TMR"));
  EXPECT_FALSE(AnyAside());
  EXPECT_EQ(HeldAsideCount(), 0u);
  // A start finds nothing to put back.
  EXPECT_EQ(PutBackRecordedHolds().Done, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
