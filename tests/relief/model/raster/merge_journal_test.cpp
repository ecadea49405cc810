// The journal a merge leaves behind when a crash or a killed program cuts it
// short: put back at the next start or module entry when it reads whole, kept
// aside and named when it does not, and the hold that keeps a merge's
// journal until its command takes it back or lets it stand.
#include "relief/model/raster/merge_journal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "relief/model/raster/relief_raster.h"
#include "relief/model/relief_fixture.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "support/no_file_deletes.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;
constexpr const char* kUndone = "Interrupted relief change was undone.";
constexpr const char* kKeptAside = "Relief journal not applied, kept as:";

// A relief of 60 rows of 50 cells (6 128 bytes), row j holding j % 5, and
// the state a crash leaves when it cuts short the second of two merges
// under one hold: the first merge set file rows 0 to 19 to 100, the
// second sets rows 40 to 59 to 200.
class MergeJournalTest : public testing::ReliefFixture {
 protected:
  static constexpr uint16_t kRows = 60, kColumns = 50;

  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{8, "Error writing the file!"},
                                                    {8940, kUndone},
                                                    {8941, kKeptAside}},
                                                   9000));
    OpenTextFile();
    Rows cells(kRows, std::vector<int16_t>(kColumns, 0));
    for (size_t j = 0; j < kRows; ++j) std::fill(cells[j].begin(), cells[j].end(), int16_t(j % 5));
    WriteRelief("RELAR0.TMR", Header16(kRows, kColumns, 0, 4, 0.5f), cells);
    before = ReadFile("RELAR0.TMR");
    TMergeHold hold;
    Merge(0, 19, 100);
    afterFirst = ReadFile("RELAR0.TMR");
    firstJournal = ReadFile("RELJOUR.TMP");
    Merge(40, 59, 200);
    bothJournal = ReadFile("RELJOUR.TMP");
    afterBoth = ReadFile("RELAR0.TMR");
    hold.Keep();
    // Each merge kept one entry: its head, then its 20 rows of 100 bytes.
    entryHead = bothJournal.size() - firstJournal.size() - kStretchBytes;
    journalHead = firstJournal.size() - entryHead - kStretchBytes;
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }

  static void Merge(size_t first, size_t last, int16_t value) {
    TReliefRaster raster;
    int32_t copyFlag = 0;
    ReliefRasterCreate(raster, copyFlag);
    ASSERT_EQ(raster.Rows.size(), size_t(kRows));
    for (size_t j = first; j <= last; ++j)
      std::fill_n(raster.Rows[kRows - 1 - j].get(), kColumns, value);
    ASSERT_TRUE(MergeIntoRelief(raster, 0));
  }
  // The recovery with every box answered; the boxes it showed.
  static uint32_t Recover() {
    return testing::CountBoxesAnsweringEach([] { RecoverInterruptedMerge(); });
  }
  static std::vector<std::string> JournalFiles() { return testing::FilesBeginning(".", "RELJOUR"); }
  // The recovery with `journal` beside `relief`: the journal kept aside as
  // RELJOUR.B0<n> and named, nothing of it put back.
  void ExpectKeptAside(const std::string& journal, const std::string& relief, int n) const {
    WriteFile("RELJOUR.TMP", journal);
    WriteFile("RELAR0.TMR", relief);
    EXPECT_EQ(Recover(), 1u);
    const std::string aside = std::string("RELJOUR.B0") + char('0' + n);
    EXPECT_EQ(LastMessageBox().text, std::string(kKeptAside) + "\r\n" + WorkFolder + aside);
    EXPECT_TRUE(ReadFile(aside) == journal);
    EXPECT_FALSE(Exists("RELJOUR.TMP"));
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);  // byte for byte
  }
  // A relief of the same size that no merge began from: every cell 7.
  std::string OtherRelief() {
    Rows sevens(kRows, std::vector<int16_t>(kColumns, 7));
    WriteRelief("RELAR0.TMR", Header16(kRows, kColumns, 0, 4, 0.5f), sevens);
    return ReadFile("RELAR0.TMR");
  }

  static constexpr size_t kStretchBytes = 20 * kColumns * 2;
  std::string before, afterFirst, afterBoth, firstJournal, bothJournal;
  size_t entryHead = 0, journalHead = 0;
};

TEST_F(MergeJournalTest, AHoldTakesBackEveryMergeItHoldsUnlessLetGo) {
  // Let go: both merges stand, and their journal is gone.
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == afterBoth);
  EXPECT_NE(afterBoth, afterFirst);
  EXPECT_FALSE(Exists("RELJOUR.TMP"));
  // Not let go: both merges taken back, header and all.
  WriteFile("RELAR0.TMR", before);
  {
    TMergeHold hold;
    Merge(0, 19, 100);
    Merge(40, 59, 200);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == afterBoth);
  }
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);
  EXPECT_FALSE(Exists("RELJOUR.TMP"));
  // Without a hold no journal outlives its merge.
  Merge(40, 59, 200);
  EXPECT_FALSE(Exists("RELJOUR.TMP"));
}

// A crash in the second merge: its entry in the journal was cut short,
// inside its head or inside its rows (the rest of which a power cut may
// have filled with anything), and its rows were not yet overwritten. The
// whole entry of the first merge goes back with the old header, the cut one
// does not, and the user is told.
TEST_F(MergeJournalTest, AJournalLeftByACrashPutsBackItsWholeEntriesAndTheHeader) {
  const size_t whole = firstJournal.size();
  const struct {
    const char* what;
    size_t length;
  } cuts[] = {{"inside the head of an entry", whole + 7},
              {"inside the rows of an entry", whole + entryHead + 1001},
              {"behind the last whole entry", whole}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.what);
    std::string journal = bothJournal.substr(0, cut.length);
    if (cut.length > whole + entryHead)
      std::fill(journal.begin() + ptrdiff_t(whole + entryHead), journal.end(), 'Z');
    WriteFile("RELJOUR.TMP", journal);
    WriteFile("RELAR0.TMR", afterFirst);
    EXPECT_EQ(Recover(), 1u);
    EXPECT_EQ(LastMessageBox().text, kUndone);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);  // byte for byte
    EXPECT_TRUE(JournalFiles().empty());
  }
  // The same crash after both merges went out whole.
  WriteFile("RELJOUR.TMP", bothJournal);
  WriteFile("RELAR0.TMR", afterBoth);
  EXPECT_EQ(Recover(), 1u);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);
}

// A journal a crash left goes only into the relief its merges began from:
// beside another relief of the same size, or one that differs from it in a
// single cell outside the kept rows, it is kept aside and named, and the
// relief stays byte for byte.
TEST_F(MergeJournalTest, AJournalLeftByACrashGoesIntoNoOtherReliefOfTheSameSize) {
  std::string touched = afterFirst;
  const size_t row30 = 128 + 30 * kColumns * 2;  // the first merge kept file rows 0 to 19
  touched[row30 + 10] = char(touched[row30 + 10] ^ 1);
  const struct {
    const char* what;
    std::string relief;
  } reliefs[] = {{"another relief", OtherRelief()}, {"one cell changed outside", touched}};
  int n = 0;
  for (const auto& r : reliefs) {
    SCOPED_TRACE(r.what);
    ExpectKeptAside(firstJournal, r.relief, n++);
  }
}

// A crash after a held merge, before its command stored the object (its
// raster copy written, its outline not yet in the layer file): the next
// start takes the merge back.
TEST_F(MergeJournalTest, ACrashBetweenAHeldMergeAndItsStoreIsTakenBack) {
  WriteFile("RELAR0.TMR", before);
  std::string crashedRelief, crashedJournal;
  {
    TMergeHold hold;
    TReliefRaster raster;
    int32_t copyFlag = 0;
    ReliefRasterCreate(raster, copyFlag);
    ASSERT_EQ(raster.Rows.size(), size_t(kRows));
    for (size_t j = 10; j < 30; ++j) std::fill_n(raster.Rows[j].get(), kColumns, int16_t(50));
    ASSERT_TRUE(ReliefRasterFinish(raster, copyFlag, 0));
    crashedRelief = ReadFile("RELAR0.TMR");
    crashedJournal = ReadFile("RELJOUR.TMP");
  }
  ASSERT_TRUE(crashedRelief != before);
  WriteFile("RELAR0.TMR", crashedRelief);
  WriteFile("RELJOUR.TMP", crashedJournal);
  EXPECT_EQ(Recover(), 1u);
  EXPECT_EQ(LastMessageBox().text, kUndone);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);
  EXPECT_TRUE(JournalFiles().empty());
}

// In a folder that takes no deletes, a merge that ends well, a hold let go
// and a hold taken back leave their journal behind, marked finished: no
// start or module entry takes the merges back, and the next merge runs,
// also into another relief of the same size. Beside a relief its merges did
// not leave, a finished journal is kept aside and named, the relief
// untouched.
TEST_F(MergeJournalTest, AFinishedJournalThatCannotBeDeletedIsNeverPutBack) {
  WriteFile("RELAR0.TMR", before);
  const std::string other = OtherRelief();
  WriteFile("RELAR0.TMR", before);
  testing::RunWithoutFileDeletes([&] {
    EXPECT_EQ(testing::CountBoxesAnsweringEach([] { Merge(0, 19, 100); }), 0u);
    ASSERT_TRUE(Exists("RELJOUR.TMP"));
    EXPECT_EQ(Recover(), 0u);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == afterFirst);
    EXPECT_EQ(testing::CountBoxesAnsweringEach([] {
                TMergeHold hold;
                Merge(40, 59, 200);
                hold.Keep();
              }),
              0u);
    EXPECT_EQ(Recover(), 0u);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == afterBoth);
    EXPECT_EQ(testing::CountBoxesAnsweringEach([] {
                TMergeHold hold;
                Merge(20, 39, 300);
              }),
              0u);
    EXPECT_EQ(Recover(), 0u);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == afterBoth);

    WriteFile("RELAR0.TMR", other);
    EXPECT_EQ(testing::CountBoxesAnsweringEach([] { Merge(0, 19, 100); }), 0u);
    const std::string merged = ReadFile("RELAR0.TMR");
    EXPECT_TRUE(merged != other);
    EXPECT_EQ(Recover(), 0u);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == merged);

    WriteFile("RELAR0.TMR", before);
    const std::string journal = ReadFile("RELJOUR.TMP");
    EXPECT_EQ(Recover(), 1u);
    EXPECT_EQ(LastMessageBox().text, std::string(kKeptAside) + "\r\n" + WorkFolder + "RELJOUR.B00");
    EXPECT_TRUE(ReadFile("RELJOUR.B00") == journal);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);
  });
}

// A journal still waiting to be put back (its taking back failed) is never
// overwritten by the next merge: that merge changes nothing (text 8), and
// the journal still puts the relief back later.
TEST_F(MergeJournalTest, AJournalWaitingToBePutBackRefusesTheNextMerge) {
  WriteFile("RELJOUR.TMP", firstJournal);
  WriteFile("RELAR0.TMR", afterFirst);
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  std::fill_n(raster.Rows[0].get(), kColumns, int16_t(300));
  bool merged = true;
  EXPECT_EQ(testing::CountBoxesAnsweringEach([&] { merged = MergeIntoRelief(raster, 0); }), 1u);
  EXPECT_FALSE(merged);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == afterFirst);
  EXPECT_TRUE(ReadFile("RELJOUR.TMP") == firstJournal);
  EXPECT_EQ(Recover(), 1u);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);
}

// A record count damaged in a whole entry may run past the journal's end,
// as the count of an entry a crash cut short does. Its entry's head says
// otherwise: the journal is kept aside and nothing of it put back, not
// the entries before it, nor the header.
TEST_F(MergeJournalTest, ADamagedRecordCountIsKeptAsideNotTakenForACut) {
  const struct {
    const char* what;
    const std::string& journal;
    const std::string& relief;  // as the merges left it
    uint32_t count;             // the first entry's record count, damaged
  } damages[] = {{"the first of two entries, running past the end", bothJournal, afterBoth, 2900},
                 {"the only entry, running past the end", firstJournal, afterFirst, 1500},
                 {"the first of two entries, shorter", bothJournal, afterBoth, 999}};
  int n = 0;
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    std::string journal = d.journal;
    for (size_t i = 0; i < 4; ++i) journal[journalHead + 8 + i] = char(d.count >> (8 * i));
    ExpectKeptAside(journal, d.relief, n++);
  }
}

// A taking back that fails (text 8: the disk takes no write beyond the
// journal's end) leaves the journal for the next start or module entry.
// Another relief of the same size opened meanwhile is not written into:
// the journal is kept aside and named. Beside the relief it was left for,
// it still puts that relief back.
TEST_F(MergeJournalTest, AJournalWhoseTakingBackFailedGoesOnlyIntoTheReliefItWasLeftFor) {
  WriteFile("RELAR0.TMR", before);
  {
    TMergeHold hold;
    Merge(40, 59, 200);
    // The journal's end lies below the limit, the merged rows above it.
    ASSERT_LT(firstJournal.size() + entryHead, size_t(3000));
    const testing::FileSizeLimit full(3000);
    EXPECT_EQ(testing::CountBoxesAnsweringEach([&] { hold.Undo(); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  }
  const std::string left = ReadFile("RELAR0.TMR");
  ASSERT_TRUE(left != before);
  ASSERT_TRUE(Exists("RELJOUR.TMP"));
  const std::string journal = ReadFile("RELJOUR.TMP");

  Rows other(kRows, std::vector<int16_t>(kColumns, 7));
  WriteRelief("RELAR0.TMR", Header16(kRows, kColumns, 0, 4, 0.5f), other);
  const std::string opened = ReadFile("RELAR0.TMR");
  ASSERT_EQ(opened.size(), before.size());
  EXPECT_EQ(Recover(), 1u);
  EXPECT_EQ(LastMessageBox().text, std::string(kKeptAside) + "\r\n" + WorkFolder + "RELJOUR.B00");
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == opened);  // byte for byte
  EXPECT_TRUE(ReadFile("RELJOUR.B00") == journal);
  EXPECT_FALSE(Exists("RELJOUR.TMP"));

  WriteFile("RELAR0.TMR", left);
  WriteFile("RELJOUR.TMP", journal);
  EXPECT_EQ(Recover(), 1u);
  EXPECT_EQ(LastMessageBox().text, kUndone);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);
  EXPECT_FALSE(Exists("RELJOUR.TMP"));
}

// A journal that does not read whole, or does not fit the relief beside it,
// is renamed to the first free RELJOUR.Bnn and named; nothing of it is put
// back, so the relief stays as the crash left it.
TEST_F(MergeJournalTest, AJournalThatCannotBeReadIsKeptAsideAndNamedNotApplied) {
  const struct {
    const char* what;
    size_t flip;        // the byte of the journal turned over
    std::string extra;  // bytes after the relief
  } damages[] = {{"a byte of the kept rows", firstJournal.size() - 10, ""},
                 {"a byte of the kept header", 60, ""},
                 {"the mark", 0, ""},
                 {"a relief of another length", std::string::npos, "xy"}};
  int n = 0;
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    std::string journal = firstJournal;
    if (d.flip != std::string::npos) journal[d.flip] = char(~journal[d.flip]);
    WriteFile("RELJOUR.TMP", journal);
    const std::string relief = afterFirst + d.extra;
    WriteFile("RELAR0.TMR", relief);
    EXPECT_EQ(Recover(), 1u);
    const std::string aside = std::string("RELJOUR.B0") + char('0' + n++);
    EXPECT_EQ(LastMessageBox().text, std::string(kKeptAside) + "\r\n" + WorkFolder + aside);
    EXPECT_TRUE(ReadFile(aside) == journal);
    EXPECT_FALSE(Exists("RELJOUR.TMP"));
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  }
  // A journal too short for its head was never begun by a merge: damaged
  // too. An empty one was begun and held nothing yet: it goes quietly, as
  // nothing happens without a journal.
  WriteFile("RELAR0.TMR", afterFirst);
  WriteFile("RELJOUR.TMP", firstJournal.substr(0, 100));
  EXPECT_EQ(Recover(), 1u);
  EXPECT_TRUE(Exists("RELJOUR.B04"));
  WriteFile("RELJOUR.TMP", "");
  EXPECT_EQ(Recover(), 0u);
  EXPECT_FALSE(Exists("RELJOUR.TMP"));
  EXPECT_EQ(Recover(), 0u);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == afterFirst);
}

// The real program, started again after the crash: the relief is put back
// before the session works on it.
using MergeJournalRun = MergeJournalTest;
TEST_F(MergeJournalRun, TheNextStartPutsBackWhatACrashLeft) {
  testing::ScriptedRun run("merge-journal");
  auto put = [&run](const char* name, const std::string& bytes) {
    std::ofstream(run.home / name, std::ios::binary) << bytes;
  };
  put("RELAR0.TMR", afterFirst);
  put("RELJOUR.TMP", bothJournal.substr(0, firstJournal.size() + entryHead + 1001));
  ASSERT_EQ(run.Run(testing::Idle(40) + "key Enter\n" + testing::Idle(20) +
                    "key Space\n" + testing::Idle(20)),
            0);
  EXPECT_TRUE(testing::ReadWholeFile(run.home / "RELAR0.TMR") == before);
  EXPECT_FALSE(std::filesystem::exists(run.home / "RELJOUR.TMP"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
