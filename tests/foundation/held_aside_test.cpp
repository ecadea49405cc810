// The holds of files put aside: a runner releases what its command left down
// to its mark, a parked file kept or put back ends the holds taken inside it,
// and a hold kept for the session outlives both until its file is overwritten.
#include "foundation/held_aside.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class HeldAsideTest : public testing::TempProgramFolder {
 protected:
  // Each aside file holds its own name, so the put-back that won shows.
  void HoldFrom(const std::string& aside) {
    WriteFile(aside, aside);
    HoldAside(Path(aside), Path("HOME"));
  }
  std::string Home() const { return ReadFile("HOME"); }
};

TEST_F(HeldAsideTest, ARunnerReleasesWhatItsCommandLeftAndKeepsTheOuterAndTheSessionHolds) {
  WriteFile("HOME", "working copy");
  HoldFrom("OUTER");
  {
    const THoldsOfCommand runner;
    HoldFrom("INNER");
    HoldFrom("SESSION");
    KeepHeldAsideForSession(Path("HOME"));
    {
      const THoldsOfCommand nested;
      HoldFrom("NESTED");
    }
    EXPECT_EQ(HeldAsideCount(), 3u) << "the nested runner releases its own only";
  }
  EXPECT_EQ(HeldAsideCount(), 2u);
  // The last held first: the session's file, then the outer one over it.
  PutBackHeldAside();
  EXPECT_EQ(Home(), "OUTER");
  EXPECT_FALSE(Exists("SESSION"));
  EXPECT_TRUE(Exists("INNER"));
  EXPECT_EQ(HeldAsideCount(), 0u);
}

TEST_F(HeldAsideTest, APutBackOrKeptParkingEndsTheHoldsTakenInsideItNotThoseBefore) {
  WriteFile("HOME", "working copy");
  HoldFrom("BEFORE");
  HoldFrom("PARKED");
  HoldFrom("SESSION");
  KeepHeldAsideForSession(Path("HOME"));
  HoldFrom("INSIDE");
  ReleaseHeldAside(Path("PARKED"), Path("HOME"));
  EXPECT_EQ(HeldAsideCount(), 2u);
  // A name no hold has, or only a hold kept for the session, releases nothing.
  ReleaseHeldAside(Path("ELSEWHERE"), Path("HOME"));
  ReleaseHeldAside(Path("SESSION"), Path("HOME"));
  EXPECT_EQ(HeldAsideCount(), 2u);
  PutBackHeldAside();
  EXPECT_EQ(Home(), "BEFORE");
  EXPECT_TRUE(Exists("PARKED"));
  EXPECT_TRUE(Exists("INSIDE"));
}

TEST_F(HeldAsideTest, AFileParkedOverAHeldFileDropsTheHoldsFromItOnly) {
  WriteFile("HOME", "working copy");
  HoldFrom("OTHER");
  HoldFrom("BAK");
  KeepHeldAsideForSession(Path("HOME"));
  HoldFrom("BAK");
  ForgetHeldFrom(Path("BAK"));
  EXPECT_EQ(HeldAsideCount(), 1u);
  PutBackHeldAside();
  EXPECT_EQ(Home(), "OTHER");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
