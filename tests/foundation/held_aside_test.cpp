// The holds of files put aside: a runner releases what its command left down
// to its mark, a parked file kept or put back ends the holds taken inside it,
// and a hold kept for the session outlives both until its file is overwritten.
#include "foundation/held_aside.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "foundation/element_file_utils.h"
#include "platform/files.h"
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
  EXPECT_EQ(PutBackRecordedHolds().Done, 3);
  // The second first, then the first over it; the file new in the session goes.
  EXPECT_EQ(Home(), "FIRST");
  EXPECT_FALSE(Exists("OTHER"));
  EXPECT_FALSE(Exists(kHeldAsideRecordName));
  EXPECT_EQ(PutBackRecordedHolds().Done, 0);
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
  EXPECT_EQ(PutBackRecordedHolds().Done, 1);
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
  EXPECT_EQ(PutBackRecordedHolds().Done, 1);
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
    return true;
  });
  WriteFile("ASIDE", "kept layer");
  HoldAside(THeldFiles{TPutBack::LayerRelief, Path("ASIDE"), Path("HOME"), Path("EXTRA"), 7});
  Kill();
  EXPECT_EQ(PutBackRecordedHolds().Done, 1);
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
      "ZARN HOLDS 3\nH\t1\t0\t0\t0\t0\tBAK\tHOME\t\n",
      "ZARN HOLDS 1\nH\t1\t0\t0\t0\t0\tB\0K\tHOME\t\n"s,
  };
  for (const std::string& record : lines) {
    WriteFile(kHeldAsideRecordName, record);
    EXPECT_EQ(PutBackRecordedHolds().Done, 0);
    EXPECT_EQ(Home(), "the user's");
    EXPECT_TRUE(Exists("BAK"));
    EXPECT_FALSE(Exists(kHeldAsideRecordName));
  }
}

// A command that replaces a file it holds aside: the new file is written
// beside and renamed over it, by the re-recording routine or any
// RenameWorkFile; a kill after it finds the new file put back.
TEST_F(RecordedHoldTest, ANewFileRenamedOverAHeldAsideIsWhatTheStartPutsBack) {
  for (const bool byName : {true, false}) {
    SCOPED_TRACE(byName ? "RenameOverHeldAside" : "RenameWorkFile");
    WriteFile("HOME", "working copy");
    WriteFile("BAK", "the user's");
    HoldAside(Path("BAK"), Path("HOME"));
    WriteFile("BAK.NEW", "the user's, changed");
    if (byName) EXPECT_TRUE(RenameOverHeldAside(Path("BAK.NEW"), Path("BAK")));
    else RenameWorkFile(Path("BAK.NEW"), Path("BAK"));
    Kill();
    const TRecordedPutBacks done = PutBackRecordedHolds();
    EXPECT_EQ(done.Done, 1);
    EXPECT_EQ(done.GivenWhole, 0);
    EXPECT_EQ(Home(), "the user's, changed");
    EXPECT_FALSE(Exists(kHeldAsideRecordName));
  }
}

// A kill inside the re-recording (both files accepted), a record of the
// first version, and an aside that matches neither: what the start does.
TEST_F(RecordedHoldTest, TheStartAcceptsEitherRecordedFileAndReadsTheFirstVersion) {
  // A text's stamp as a file holds it, for the crafted records.
  const auto StampText = [this](const std::string& bytes) {
    WriteFile("STAMP", bytes);
    platform::TFileStamp stamp;
    EXPECT_TRUE(platform::GetFileStamp(Path("STAMP"), stamp));
    return std::to_string(stamp.Size) + "\t" + std::to_string(stamp.Digest);
  };
  const std::string before = StampText("old aside"), after = StampText("new aside");
  struct TCase {
    const char* what;
    std::string record;
    const char* aside;
    const char* home;  // after the start
  };
  const TCase cases[] = {
      {"both stamps, the rename not yet done",
       "ZARN HOLDS 2\nH\t1\t0\t1\t" + before + "\tBAK\tHOME\t\t" + after + "\t0\n", "old aside",
       "old aside"},
      {"both stamps, the rename done",
       "ZARN HOLDS 2\nH\t1\t0\t1\t" + before + "\tBAK\tHOME\t\t" + after + "\t0\n", "new aside",
       "new aside"},
      {"both stamps, the aside neither: dropped",
       "ZARN HOLDS 2\nH\t1\t0\t1\t" + before + "\tBAK\tHOME\t\t" + after + "\t0\n", "other",
       "working copy"},
      {"the first version", "ZARN HOLDS 1\nH\t1\t0\t1\t" + before + "\tBAK\tHOME\t\n", "old aside",
       "old aside"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("HOME", "working copy");
    WriteFile("BAK", c.aside);
    WriteFile(kHeldAsideRecordName, c.record);
    PutBackRecordedHolds();
    EXPECT_EQ(Home(), c.home);
    EXPECT_FALSE(Exists(kHeldAsideRecordName));
  }
}

// An aside changed since its record whose home no longer holds the recorded
// bytes: only a parked selection is still the user's (given back whole);
// any other kind is dropped as before. A put-back that could not be done
// stays recorded for a later start, and this session's close leaves it.
TEST_F(RecordedHoldTest, OnlyAChangedParkedSelectionIsGivenBackAndAFailedPutBackStaysRecorded) {
  static int runs = 0;
  static bool done = true;
  const TPutBackRoutine stub = [](const THeldFiles&, bool) {
    ++runs;
    return done;
  };
  const TPutBack kinds[] = {TPutBack::ParkedSelection, TPutBack::FreeContoursCopy,
                            TPutBack::LayerRelief};
  TPutBackRoutine real[3];
  for (int i = 0; i < 3; ++i) real[i] = SetPutBackRoutine(kinds[i], stub);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(int(kinds[i]));
    runs = 0;
    WriteFile("HOME", "the user's");
    HoldBeforeMoving(THeldFiles{kinds[i], Path("BAK"), Path("HOME"), {}, 0});
    std::filesystem::rename(Path("HOME"), Path("BAK"));
    WriteFile("HOME", "working copy");
    WriteFile("BAK", "the user's, changed in place");
    Kill();
    const TRecordedPutBacks result = PutBackRecordedHolds();
    const bool parked = kinds[i] == TPutBack::ParkedSelection;
    EXPECT_EQ(runs, parked ? 1 : 0);
    EXPECT_EQ(result.Done, parked ? 1 : 0);
    EXPECT_EQ(result.GivenWhole, parked ? 1 : 0);
  }
  // The move never happened: the home holds the recorded bytes.
  runs = 0;
  WriteFile("HOME", "the user's");
  WriteFile("BAK", "an older parked file");
  HoldBeforeMoving(THeldFiles{TPutBack::ParkedSelection, Path("BAK"), Path("HOME"), {}, 0});
  Kill();
  EXPECT_EQ(PutBackRecordedHolds().Done, 0);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(Home(), "the user's");

  // Not done: recorded still, past this session's close, until a start does it.
  runs = 0;
  done = false;
  WriteFile("BAK", "parked");
  HoldAside(THeldFiles{TPutBack::ParkedSelection, Path("BAK"), Path("HOME"), {}, 0});
  Kill();
  const TRecordedPutBacks failed = PutBackRecordedHolds();
  EXPECT_EQ(failed.Done, 0);
  EXPECT_EQ(failed.Kept, 1);
  EXPECT_TRUE(Exists(kHeldAsideRecordName));
  EXPECT_FALSE(PutBackHeldAside());
  EXPECT_EQ(runs, 1) << "the close ran the last session's put-back";
  EXPECT_TRUE(Exists(kHeldAsideRecordName));
  Kill();
  done = true;
  EXPECT_EQ(PutBackRecordedHolds().Done, 1);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(Exists(kHeldAsideRecordName));
  for (int i = 0; i < 3; ++i) SetPutBackRoutine(kinds[i], real[i]);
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
