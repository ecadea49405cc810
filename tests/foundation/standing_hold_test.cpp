// The hold that outlives its command: at the session's end the file held
// aside goes back over its home only while both still hold the bytes they
// held when the hold was taken; any later write, rename or deletion of
// either drops it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/held_aside.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

class StandingHoldTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    ForgetHeldAside();
  }
  void TearDown() override {
    ForgetHeldAside();
    TempProgramFolder::TearDown();
  }
  // The user's relief in the backup, the computed one current.
  void HoldUsersRelief() {
    WriteFile("HOME.TMR", "computed");
    WriteFile("HOME.BAK", "user's");
    HoldAsideWhileUnchanged(Path("HOME.BAK"), Path("HOME.TMR"));
  }
};

TEST_F(StandingHoldTest, TheUsersFileComesBackOnlyWhileBothFilesAreAsHeld) {
  struct Case {
    const char* what;
    std::function<void()> later;
    const char* home;  // the home's bytes after the session's end
    bool asideLeft;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, "user's", false},
      {"the current file written anew",
       [this] { WriteFile("HOME.TMR", "filtered"); }, "filtered", true},
      {"the same length written in place",
       [this] { WriteFile("HOME.TMR", "compute!"); }, "compute!", true},
      {"the backup written anew",
       [this] { WriteFile("HOME.BAK", "older"); }, "computed", true},
      // A filter: the current file becomes the backup, its result current.
      {"moved to the backup and replaced",
       [this] {
         fs::rename(Path("HOME.TMR"), Path("HOME.BAK"));
         WriteFile("HOME.TMR", "filtered");
       },
       "filtered", true},
      // Undo: the two swapped.
      {"swapped",
       [this] {
         fs::rename(Path("HOME.TMR"), Path("SWAP"));
         fs::rename(Path("HOME.BAK"), Path("HOME.TMR"));
         fs::rename(Path("SWAP"), Path("HOME.BAK"));
       },
       "user's", true},
      {"the backup deleted", [this] { fs::remove(Path("HOME.BAK")); },
       "computed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HoldUsersRelief();
    EXPECT_EQ(StandingHoldCount(), 1u);
    c.later();
    PutBackHeldAside();
    EXPECT_EQ(ReadFile("HOME.TMR"), c.home);
    EXPECT_EQ(Exists("HOME.BAK"), c.asideLeft);
    EXPECT_EQ(StandingHoldCount(), 0u);
    fs::remove(Path("HOME.BAK"));
  }
}

TEST_F(StandingHoldTest, RunningCommandsGoBackFirstAndTheirReleasesLeaveItAlone) {
  HoldUsersRelief();
  // A command that moved the computed relief aside and closed inside.
  fs::rename(Path("HOME.TMR"), Path("HOME.SPR"));
  WriteFile("HOME.TMR", "shading");
  HoldAside(Path("HOME.SPR"), Path("HOME.TMR"));
  ReleaseHeldAside(Path("HOME.TMR"));
  HoldAside(Path("HOME.SPR"), Path("HOME.TMR"));
  PutBackHeldAside();
  EXPECT_EQ(ReadFile("HOME.TMR"), "user's");
  EXPECT_FALSE(Exists("HOME.SPR"));
  EXPECT_FALSE(Exists("HOME.BAK"));
}

TEST_F(StandingHoldTest, ANewerHoldOnTheSameHomeReplacesTheOlder) {
  HoldUsersRelief();
  WriteFile("OTHER.BAK", "second");
  HoldAsideWhileUnchanged(Path("OTHER.BAK"), Path("HOME.TMR"));
  EXPECT_EQ(StandingHoldCount(), 1u);
  PutBackHeldAside();
  EXPECT_EQ(ReadFile("HOME.TMR"), "second");
  EXPECT_EQ(ReadFile("HOME.BAK"), "user's");
  // Without an aside file there is nothing to hold.
  HoldAsideWhileUnchanged(Path("NONE.BAK"), Path("HOME.TMR"));
  EXPECT_EQ(StandingHoldCount(), 0u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
