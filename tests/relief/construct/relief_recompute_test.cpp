// The recompute of the relief objects: the walk over the relief layer
// file, the order of composition, the disk-room question and the small
// cases.
#include "relief/construct/relief_recompute.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/held_aside.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_parking.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "object_lifecycle_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using testing::Tag;

class ReliefRecomputeTest : public testing::ObjectLifecycleFixture {
 protected:
  // Every cell of the current relief.
  std::vector<int16_t> AllCells() {
    std::vector<int16_t> out;
    for (const auto& row : RowsOf(CurrentReliefName(), kColumns)) out.insert(out.end(), row.begin(), row.end());
    return out;
  }
  static bool AllAre(const std::vector<int16_t>& cells, int16_t v) {
    return !cells.empty() && std::all_of(cells.begin(), cells.end(), [v](int16_t c) { return c == v; });
  }
};

// Object 5 in two contours joined by a pen-up link and a second tagged
// move-to, an untagged contour, object 2.
Records WalkLayer() {
  return {Move(1, 1, Tag(5)), Draw(2, 1),  Draw(2, 2),         Draw(1, 2),
          Draw(3, 3, -10000), Move(3, 3, Tag(5)), Draw(4, 3), Draw(4, 4),
          Move(6, 6),         Draw(7, 6),  Draw(7, 7),
          Move(9, 9, Tag(2)), Draw(10, 9), Draw(10, 10)};
}

TEST_F(ReliefRecomputeTest, WalkCopiesEachObjectsWholeOutlineAndShowsItsPlace) {
  const Records layer = WalkLayer();
  PutRecords(ReliefDrawingLayerFile, layer);
  WriteFile(kPropertyStoreName, ProbeLine(5, 4) + ProbeLine(2, 4));
  EXPECT_EQ(CountReliefObjects(), 3);

  int32_t position = 0;
  EXPECT_EQ(CopyNextObjectOutline(position), 5);
  const Records first = GetRecords(kSelectionFile);
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(+first[5].Z, Tag(5));  // the second contour came along
  EXPECT_EQ(position, 8);          // the next walk starts at the untagged move-to
  EXPECT_EQ(CopyNextObjectOutline(position), 2);
  const Records second = GetRecords(kSelectionFile);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(+second[0].X, 9.0f);
  EXPECT_EQ(CopyNextObjectOutline(position), 0);

  RecomputeReliefObjects(0);
  EXPECT_EQ(status, (std::vector<std::string>{"Obj:1/3  EigNr:5", "Obj:2/3  EigNr:2"}));
  EXPECT_EQ(recomputed, (std::vector<int32_t>{5, 2}));
}

TEST_F(ReliefRecomputeTest, OrderOfTheOutlinesIsTheOrderOfComposition) {
  WriteObjectRaster(1, 5);  // A, COPY
  WriteObjectRaster(2, 3);  // B, ADD
  const Records a = Outline(1, 1, 1), b = Outline(2, 3, 1);
  struct Case {
    Records layer;
    int bMode;
    int16_t want;
  } cases[] = {{testing::Joined({a, b}), 4, 8},
               {testing::Joined({b, a}), 4, 5},
               {testing::Joined({b, a}), 4 + 128, 5}};
  for (const Case& c : cases) {
    WriteRelief(CurrentReliefName(), Flat(0), Cells(7));
    PutRecords(ReliefDrawingLayerFile, c.layer);
    WriteFile(kPropertyStoreName, ProbeLine(1, 0) + ProbeLine(2, c.bMode));
    status.clear();
    RecomputeReliefObjects(1);
    EXPECT_TRUE(AllAre(AllCells(), c.want)) << c.bMode << " " << c.want;
    EXPECT_EQ(status.size(), 2u);  // an inactive object still counts
  }
}

TEST_F(ReliefRecomputeTest, DiskRoomAsksBelowTheNeedAndStopsOnNo) {
  TReliefHeader h{};
  FillReliefHeader(h, 500, 1000, 0, 100, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Big");
  WriteRelief(CurrentReliefName(), h, std::vector<std::vector<int16_t>>(500, std::vector<int16_t>(1000, 9)));
  ASSERT_EQ(ReadFile(CurrentReliefName()).size(), 1000128u);
  PutRecords(ReliefDrawingLayerFile,
             testing::Joined({Outline(1, 1, 1), Outline(2, 3, 1), Outline(3, 5, 1)}));
  int64_t free = 524288000 + 4000513;
  RecomputeRoutines().FreeBytes = [&free] { return free; };

  ObjectCopySpaceLimit = 7;
  const uint32_t shown = LastMessageBox().shownCount;
  EXPECT_TRUE(CheckRecomputeDiskRoom(3, false));
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  EXPECT_EQ(ObjectCopySpaceLimit, 0);

  free -= 1;
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
  EXPECT_TRUE(CheckRecomputeDiskRoom(3, false));
  EXPECT_EQ(LastMessageBox().text.rfind("3906", 0), 0u) << LastMessageBox().text;
  EXPECT_EQ(ObjectCopySpaceLimit, 1000128);

  testing::UseInput(std::make_unique<testing::AnswerEachBox>('N'));
  const std::string relief = ReadFile(CurrentReliefName());
  const std::string layer = ReadFile(ReliefDrawingLayerFile);
  RecomputeReliefObjects(1);
  EXPECT_EQ(ObjectCopySpaceLimit, 0);
  EXPECT_TRUE(status.empty());
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layer);
}

TEST_F(ReliefRecomputeTest, FromAnEmptyReliefTheRoomCountsTheKeptReliefAndTheNewReliefsTemporaryFile) {
  TReliefHeader h{};
  FillReliefHeader(h, 500, 1000, 0, 100, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Big");
  WriteRelief(CurrentReliefName(), h, std::vector<std::vector<int16_t>>(500, std::vector<int16_t>(1000, 9)));
  // Three objects: 4 reliefs of 1 000 128 bytes, and two more for the
  // relief kept as it was and the emptied relief written beside it.
  int64_t free = 524288000 + 4000513;
  RecomputeRoutines().FreeBytes = [&free] { return free; };
  const uint32_t shown = LastMessageBox().shownCount;
  EXPECT_TRUE(CheckRecomputeDiskRoom(3, false));
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('N'));
  EXPECT_FALSE(CheckRecomputeDiskRoom(3, true));
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text.rfind("5860", 0), 0u) << LastMessageBox().text;
  free = 524288000 + 6000769;
  EXPECT_TRUE(CheckRecomputeDiskRoom(3, true));
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
}

TEST_F(ReliefRecomputeTest, AnEmptyReliefTheDiskCannotHoldEndsTheRunWithTheReliefKept) {
  WriteRelief(CurrentReliefName(), Flat(50), Cells(7));
  WriteObjectRaster(1, 5);
  PutRecords(ReliefDrawingLayerFile, Outline(1, 1, 1));
  WriteFile(kPropertyStoreName, ProbeLine(1, 4));
  const std::string before = ReadFile(CurrentReliefName());
  uint32_t boxes = 0;
  {
    // The relief is 288 bytes; a file may hold 200.
    const testing::FileSizeLimit limit(200);
    boxes = testing::CountMessageBoxes([] { RecomputeReliefObjects(1); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_TRUE(status.empty());  // no object was merged
  EXPECT_NE(PendingErrorCode, 0);
  PendingErrorCode = 0;
}

// A recompute from an empty relief that ends half way, by a confirmed
// Escape at the second object (whose own merge is taken back) or by the
// window's close there: the relief is as it was, byte for byte, not the
// first object on an emptied relief whose header still claims 9.
TEST_F(ReliefRecomputeTest, AStoppedOrClosedRecomputeLeavesTheReliefAsItWas) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "Escape");
    WriteRelief(CurrentReliefName(), Flat(9), Cells(9));
    WriteObjectRaster(1, 5);
    WriteObjectRaster(2, 3);
    WriteFile(kPropertyStoreName, ProbeLine(1, 4) + ProbeLine(2, 4));
    PutRecords(ReliefDrawingLayerFile, testing::Joined({Outline(1, 1, 1), Outline(2, 3, 1)}));
    const std::string before = ReadFile(CurrentReliefName());
    const TReliefKindRoutines probe = FindReliefKind(testing::kProbeKind)->Routines;
    TReliefKindRoutines stopping = probe;
    std::string atClose;
    stopping.Recompute = [&](int32_t n) {
      if (n == 1) return probe.Recompute(n);
      if (close) {
        PutBackHeldAside();
        atClose = ReadFile(CurrentReliefName());
      }
      PendingErrorCode = 1;
    };
    SetReliefKindRoutines(testing::kProbeKind, stopping);
    recomputed.clear();
    RecomputeReliefObjects(1);
    EXPECT_EQ(recomputed, (std::vector<int32_t>{1}));
    EXPECT_EQ(close ? atClose : ReadFile(CurrentReliefName()), before);
    EXPECT_FALSE(Exists("RELAR03.BAK"));
    EXPECT_EQ(HeldAsideCount(), 0u);
    SetReliefKindRoutines(testing::kProbeKind, probe);
    PendingErrorCode = 0;
  }
}

// A finished recompute from an empty relief leaves the relief as it was as
// the one-step backup, for Undo relief. Inside a command that has kept its
// backup already (as New relief does before its recompute), that backup
// stays as it is: here the relief of 9s either way, the recompute's result
// 5s, and nothing else kept.
TEST_F(ReliefRecomputeTest, AFinishedRecomputeLeavesOneBackupACommand) {
  for (const bool keptBefore : {false, true}) {
    SCOPED_TRACE(keptBefore ? "inside a command with its backup" : "alone");
    WriteRelief(CurrentReliefName(), Flat(9), Cells(9));
    const std::string nines = ReadFile(CurrentReliefName());
    WriteObjectRaster(1, 5);
    WriteFile(kPropertyStoreName, ProbeLine(1, 4));
    PutRecords(ReliefDrawingLayerFile, Outline(1, 1, 1));
    {
      const THoldsOfCommand command;
      if (keptBefore) {
        ASSERT_TRUE(HoldReliefRestoreCopy());
        WriteRelief(CurrentReliefName(), Flat(9), Cells(3));
      }
      RecomputeReliefObjects(1);
    }
    EXPECT_TRUE(AllAre(AllCells(), 5));
    EXPECT_EQ(ReadFile(ReliefBackupName()), nines);
    EXPECT_FALSE(Exists("RELAR03.BAK"));
    EXPECT_EQ(HeldAsideCount(), 0u);
  }
}

// No room for the whole copy of the relief as it was: text 8, and the
// relief is neither emptied nor recomputed.
TEST_F(ReliefRecomputeTest, WithoutRoomForTheReliefAsItWasNothingIsEmptiedOrRecomputed) {
  WriteRelief(CurrentReliefName(), Flat(7), Cells(7));
  WriteObjectRaster(1, 5);
  PutRecords(ReliefDrawingLayerFile, Outline(1, 1, 1));
  WriteFile(kPropertyStoreName, ProbeLine(1, 4));
  const std::string before = ReadFile(CurrentReliefName());
  bool emptied = false;
  ReliefLayerHooks().FillNewRelief = [&emptied](const TReliefHeader&, int16_t) {
    emptied = true;
    return true;
  };
  uint32_t boxes = 0;
  {
    // The relief is 288 bytes; a file may hold 200.
    const testing::FileSizeLimit limit(200);
    boxes = testing::CountMessageBoxes([] { RecomputeReliefObjects(1); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_FALSE(emptied);
  EXPECT_TRUE(recomputed.empty());
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_FALSE(Exists("RELAR03.BAK"));
  EXPECT_EQ(HeldAsideCount(), 0u);
  PendingErrorCode = 0;
}

TEST_F(ReliefRecomputeTest, SmallCases) {
  // One record: text 42, nothing else.
  PutRecords(ReliefDrawingLayerFile, {Move(1, 1, Tag(1))});
  EXPECT_EQ(testing::CountMessageBoxes([] { RecomputeReliefObjects(1); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("No data"), std::string::npos);
  EXPECT_TRUE(status.empty());

  // Untagged contours only, from an empty relief: flat at 0.
  WriteRelief(CurrentReliefName(), Flat(0), Cells(7));
  PutRecords(ReliefDrawingLayerFile, testing::Joined({Outline(0, 1, 1), Outline(0, 3, 1)}));
  RecomputeReliefObjects(1);
  EXPECT_TRUE(AllAre(AllCells(), 0));
  EXPECT_TRUE(recomputed.empty());

  // A tag at -33000 in front of the last object ends the run there.
  WriteObjectRaster(1, 5);
  WriteObjectRaster(2, 3);
  WriteFile(kPropertyStoreName, ProbeLine(1, 4) + ProbeLine(2, 4));
  PutRecords(ReliefDrawingLayerFile,
             testing::Joined({Outline(1, 1, 1), {Move(8, 8, -33000), Draw(9, 8)}, Outline(2, 3, 1)}));
  RecomputeReliefObjects(1);
  EXPECT_EQ(recomputed, (std::vector<int32_t>{1}));
  EXPECT_TRUE(AllAre(AllCells(), 5));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
