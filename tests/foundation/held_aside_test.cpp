// The holds of files put aside: a runner releases what its command left down
// to its mark, a parked file kept or put back ends the holds taken inside it,
// and a hold kept for the session outlives both until its file is overwritten.
#include "foundation/held_aside.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/source_scan.h"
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

// What a kill leaves: the record as the disk holds it, the holds in memory
// gone with the process (they are forgotten without touching the record).
class RecordedHoldTest : public HeldAsideTest {
 protected:
  void Kill() {
    const std::string record = ReadFile(kHeldAsideRecordName);
    ForgetHeldAside();
    WriteFile(kHeldAsideRecordName, record);
  }
};

TEST_F(RecordedHoldTest, TheStartPutsBackWhatAKilledSessionHeldTheLastFirst) {
  WriteFile("HOME", "working copy");
  HoldFrom("FIRST");
  HoldFrom("SECOND");
  WriteFile("OTHER", "new file");
  HoldAside(std::string(), Path("OTHER"));
  Kill();
  EXPECT_EQ(PutBackRecordedHolds(), 3);
  // The second first, then the first over it; the file new in the session goes.
  EXPECT_EQ(Home(), "FIRST");
  EXPECT_FALSE(Exists("OTHER"));
  EXPECT_FALSE(Exists(kHeldAsideRecordName));
  EXPECT_EQ(PutBackRecordedHolds(), 0);
}

TEST_F(RecordedHoldTest, ReleasedOrForgottenHoldsLeaveNothingForTheStart) {
  WriteFile("HOME", "working copy");
  HoldFrom("OUTER");
  {
    const THoldsOfCommand runner;
    HoldFrom("INNER");
  }
  HoldFrom("BAK");
  ForgetHeldFrom(Path("BAK"));
  HoldFrom("NAMED");
  ReleaseHeldAside(Path("NAMED"), Path("HOME"));
  HoldFrom("LAST");
  ReleaseHeldAside(Path("HOME"));
  Kill();
  EXPECT_EQ(PutBackRecordedHolds(), 1);
  EXPECT_EQ(Home(), "OUTER");
  // With every hold released the record is gone.
  HoldFrom("AGAIN");
  ReleaseHeldAside(Path("HOME"));
  EXPECT_FALSE(Exists(kHeldAsideRecordName));
}

TEST_F(RecordedHoldTest, AKillBeforeTheMoveLeavesHomeAlone) {
  struct TCase {
    const char* what;
    const char* aside;  // what stands at the aside name at the kill; nullptr: nothing
  };
  for (const TCase& c : {TCase{"no aside file", nullptr}, TCase{"an older aside file", "old backup"}}) {
    SCOPED_TRACE(c.what);
    WriteFile("HOME", "the user's");
    std::filesystem::remove(Path("BAK"));
    if (c.aside) WriteFile("BAK", c.aside);
    HoldBeforeMoving(THeldFiles{TPutBack::Rename, Path("BAK"), Path("HOME"), {}, 0});
    Kill();
    PutBackRecordedHolds();
    EXPECT_EQ(Home(), "the user's");
  }
  // Moved: the start puts it back over the working copy.
  HoldBeforeMoving(THeldFiles{TPutBack::Rename, Path("BAK"), Path("HOME"), {}, 0});
  std::filesystem::rename(Path("HOME"), Path("BAK"));
  WriteFile("HOME", "half written");
  Kill();
  EXPECT_EQ(PutBackRecordedHolds(), 1);
  EXPECT_EQ(Home(), "the user's");
  EXPECT_FALSE(Exists("BAK"));
}

TEST_F(RecordedHoldTest, AStandingHoldGoesBackOnlyWhileBothFilesMatch) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "home changed" : "unchanged");
    WriteFile("BAK", "user's relief");
    WriteFile("HOME", "computed relief");
    HoldAsideWhileUnchanged(Path("BAK"), Path("HOME"));
    Kill();
    if (changed) WriteFile("HOME", "filtered relief");
    PutBackRecordedHolds();
    EXPECT_EQ(Home(), changed ? "filtered relief" : "user's relief");
  }
}

TEST_F(RecordedHoldTest, AKindWithItsRoutineRunsItAtTheStart) {
  static THeldFiles seen;
  static bool atStart = false;
  const TPutBackRoutine real = SetPutBackRoutine(TPutBack::LayerRelief, [](const THeldFiles& held, bool start) {
    seen = held;
    atStart = start;
  });
  WriteFile("ASIDE", "kept layer");
  HoldAside(THeldFiles{TPutBack::LayerRelief, Path("ASIDE"), Path("HOME"), Path("EXTRA"), 7});
  Kill();
  EXPECT_EQ(PutBackRecordedHolds(), 1);
  EXPECT_TRUE(atStart);
  EXPECT_EQ(seen.Aside, Path("ASIDE"));
  EXPECT_EQ(seen.Home, Path("HOME"));
  EXPECT_EQ(seen.Extra, Path("EXTRA"));
  EXPECT_EQ(seen.Value, 7);
  SetPutBackRoutine(TPutBack::LayerRelief, real);
}

TEST_F(RecordedHoldTest, AHostileOrTornRecordMovesNoFileOutsideTheFolder) {
  using namespace std::string_literals;
  WriteFile("HOME", "the user's");
  WriteFile("BAK", "x");
  const std::string lines[] = {
      "ZARN HOLDS 1\nH\t1\t0\t0\t0\t0\t../BAK\tHOME\t\n",
      "ZARN HOLDS 1\nH\t1\t0\t0\t0\t0\tBAK\t/etc/HOME\t\n",
      "ZARN HOLDS 1\nH\t9\t0\t0\t0\t0\tBAK\tHOME\t\n",
      "ZARN HOLDS 1\nH\t1\t0\t0\t0",
      "ZARN HOLDS 2\nH\t1\t0\t0\t0\t0\tBAK\tHOME\t\n",
      "ZARN HOLDS 1\nH\t1\t0\t0\t0\t0\tB\0K\tHOME\t\n"s,
  };
  for (const std::string& record : lines) {
    WriteFile(kHeldAsideRecordName, record);
    EXPECT_EQ(PutBackRecordedHolds(), 0);
    EXPECT_EQ(Home(), "the user's");
    EXPECT_TRUE(Exists("BAK"));
    EXPECT_FALSE(Exists(kHeldAsideRecordName));
  }
}

// A put-back in code is lost with the process; only a merge that keeps its
// own journal on disk, which the start reads, may hold with one.
TEST(HeldAsideSources, OnlyJournalledMergesHoldWithAPutBackThatIsNotRecorded) {
  const std::regex unrecorded(R"(HoldAsideJournalled\s*\(|TScopedHold\s+\w+\s*\([^;]*\[)");
  const std::set<std::string> allowed = {"src/foundation/held_aside.h",
                                         "src/foundation/held_aside.cpp",
                                         "src/relief/model/raster/relief_raster.cpp"};
  for (const testing::source::SourceFile& f : testing::source::ProgramSources())
    if (!allowed.count(f.path))
      EXPECT_FALSE(std::regex_search(f.text, unrecorded)) << f.path;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
