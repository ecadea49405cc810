// The parkings of the current relief hold it where they put it: a close
// request before the command keeps or puts back its result gives the user's
// relief back; once kept, the result stays and RELAR0.BAK is the Undo copy.
#include "relief/model/files/relief_parking.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/held_aside.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ParkedReliefTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    WriteMark("RELAR0.TMR", 7);
    user = ReadFile("RELAR0.TMR");
  }
  // A relief of one row of two cells of `value`.
  void WriteMark(const std::string& name, int16_t value) const {
    WriteRelief(name, Header16(1, 2, 0, 100, 0.01f), {{value, value}});
  }
  std::string user;
};

TEST_F(ParkedReliefTest, EachParkingGivesTheReliefBackAtACloseInsideItsCommand) {
  const struct {
    const char* what;
    void (*park)();
    const char* aside;
  } cases[] = {
      {"MoveReliefToBackup", MoveReliefToBackup, "RELAR0.BAK"},
      {"SaveReliefBackup", SaveReliefBackup, "RELAR0.BAK"},
      {"RenameReliefToBak", RenameReliefToBak, "RELAR0.BAK"},
      {"SaveReliefSpare", SaveReliefSpare, "RELAR00.BAK"},
      {"MoveReliefToRenderSource", [] { MoveReliefToRenderSource(); }, "RELAR02.BAK"},
      {"the taper's copy", [] { HoldReliefCopy(MillingReliefBackupName()); }, "RELAR1.BAK"},
      {"a restore copy", [] { HoldReliefRestoreCopy(); }, "RELAR0.BAK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("RELAR0.TMR", user);
    c.park();
    EXPECT_EQ(ReadFile(c.aside), user);
    WriteMark("RELAR0.TMR", 50);  // the command's half-done working relief
    PutBackHeldAside();
    EXPECT_EQ(ReadFile("RELAR0.TMR"), user);
  }
}

TEST_F(ParkedReliefTest, AKeptResultEndsTheHoldAndACloseLeavesIt) {
  MoveReliefToBackup();
  WriteMark("RELAR0.TMR", 50);
  ASSERT_TRUE(KeepReliefPassResult(true));
  const std::string result = ReadFile("RELAR0.TMR");
  PutBackHeldAside();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), result);
  EXPECT_EQ(ReadFile("RELAR0.BAK"), user);

  // The copy kept behind the taper's result becomes the Undo copy.
  ASSERT_TRUE(HoldReliefCopy(MillingReliefBackupName()));
  WriteMark("RELAR0.TMR", 60);
  EndReliefCopy(MillingReliefBackupName(), false);
  EXPECT_EQ(HeldAsideCount(), 0u);
  EXPECT_EQ(ReadFile("RELAR0.BAK"), result);
  EXPECT_FALSE(Exists("RELAR1.BAK"));
}

// A parking that overwrites the file a hold kept for the session would put
// back (a filter after a milled-track result) drops that hold: a close then
// leaves the filter's relief, not the older one.
TEST_F(ParkedReliefTest, AParkingOverTheBackupDropsTheSessionHoldOnIt) {
  MoveReliefToBackup();
  KeepHeldAsideForSession(CurrentReliefName());
  WriteMark("RELAR0.TMR", 50);
  {
    const THoldsOfCommand runner;
    MoveReliefToBackup();
    WriteMark("RELAR0.TMR", 60);
    ASSERT_TRUE(KeepReliefPassResult(true));
  }
  const std::string filtered = ReadFile("RELAR0.TMR");
  PutBackHeldAside();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), filtered);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
