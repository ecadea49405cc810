// The object rasters a replaced relief's command holds aside (RO<n>.TMK) are
// deleted once its record has ended. A kill between the two leaves them
// aside with nothing naming them, and the start deletes them then; one whose
// hold stays recorded for a later start (its put-back could not be done)
// stays with its record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/element_file_utils.h"
#include "foundation/held_aside.h"
#include "shell/startup.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class RastersAsideAtStartTest : public testing::SilentProgramFolder {
 protected:
  void TearDown() override {
    ForgetHeldAside();
    SilentProgramFolder::TearDown();
  }
};

TEST_F(RastersAsideAtStartTest, RastersAsideNoRecordNamesGoAndTheNewReliefsStay) {
  WriteFile("RELAR0.TMR", "the new relief");
  WriteFile("RO000001.TMR", "new raster of object 1");
  WriteFile("RO000001.TMK", "old raster of object 1");
  WriteFile("RO000002.TMK", "old raster of object 2");
  PutBackLeftHolds();
  EXPECT_FALSE(Exists("RO000001.TMK"));
  EXPECT_FALSE(Exists("RO000002.TMK"));
  EXPECT_EQ(ReadFile("RO000001.TMR"), "new raster of object 1");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), "the new relief");
}

TEST_F(RastersAsideAtStartTest, ARasterWhoseHoldStaysRecordedStaysAside) {
  WriteFile("RO000001.TMK", "old raster of object 1");
  WriteFile("RO000002.TMR", "old raster of object 2");
  const std::string raster = Path("RO000002.TMR"), aside = Path("RO000002.TMK");
  HoldBeforeMoving(THeldFiles{TPutBack::Rename, aside, raster, {}, 0});
  RenameWorkFile(raster, aside);
  ASSERT_TRUE(Exists("RO000002.TMK"));
  // Killed: the hold is on disk only. A folder stands where the raster
  // would go back, so the start cannot put it back.
  const std::string record = ReadFile(kHeldAsideRecordName);
  ForgetHeldAside();
  WriteFile(kHeldAsideRecordName, record);
  std::filesystem::create_directories(Path("RO000002.TMR") + "/in-the-way");
  PutBackLeftHolds();
  EXPECT_FALSE(Exists("RO000001.TMK"));
  EXPECT_EQ(ReadFile("RO000002.TMK"), "old raster of object 2");
  EXPECT_EQ(HeldAsideCount(), 1u);
  EXPECT_NE(ReadFile(kHeldAsideRecordName).find("RO000002.TMK"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
