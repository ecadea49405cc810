// The relief raster: the merge under every combine mode, the object copies
// and their re-merge, the size limits, and the combine-mode menu.
#include "relief/model/raster/relief_raster.h"

#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "foundation/checked_files.h"
#include "foundation/held_aside.h"
#include "machining/property_store.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/relief_fixture.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/paced_input.h"
#include "support/message_boxes.h"
#include "ui/picture_menus.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;
constexpr int16_t E = kEmptyReliefCell;

class ReliefRasterTest : public testing::ReliefFixture {
 protected:
  // The current relief of 2 rows x 4 columns, step 0.5, header max 400.
  void WriteCurrentRelief() {
    TReliefHeader h = Header16(2, 4, -20, 400, 0.5f);
    h.MinZ = -7.0f;  // must survive every merge
    h.MaxZ = 123.0f;
    WriteRelief("RELAR0.TMR", h, {{10, -20, 300, E}, {0, 7, 5, 100}});
  }
  // The raster of the merge cases, bottom row first.
  void MakeRaster(TReliefRaster& raster) {
    int32_t copyFlag = -5;
    ReliefRasterCreate(raster, copyFlag);
    ASSERT_EQ(copyFlag, 0);
    ASSERT_EQ(raster.Rows.size(), 2u);
    const int16_t bottom[] = {4, 1, 1, E}, top[] = {-5, -30, 40, 12};
    std::copy(bottom, bottom + 4, raster.Rows[0].get());
    std::copy(top, top + 4, raster.Rows[1].get());
  }
  // A flat current relief of 40 rows of 32768 cells, whose rows move 16 at
  // a time, and the raster over it, every cell `fill`.
  static constexpr uint16_t kWideRows = 40, kWideColumns = 32768;
  void MakeWideRaster(TReliefRaster& raster, int16_t fill) {
    WriteRelief("RELAR0.TMR", Header16(kWideRows, kWideColumns, 0, 0, 0.5f),
                Rows(kWideRows, std::vector<int16_t>(kWideColumns, 0)));
    int32_t copyFlag = 0;
    ReliefRasterCreate(raster, copyFlag);
    ASSERT_EQ(raster.Rows.size(), size_t(kWideRows));
    for (auto& row : raster.Rows) std::fill(row.get(), row.get() + kWideColumns, fill);
  }
};

TEST_F(ReliefRasterTest, EveryCombineModeMergesAsItsTableSays) {
  const struct {
    uint8_t mode;
    Rows rows;  // file rows after the merge: top, then bottom
  } cases[] = {
      {0, {{-5, -30, 40, 12}, {4, 1, 1, 100}}},
      {1, {{10, -20, 300, 12}, {4, 7, 5, 100}}},
      {2, {{-5, -30, 40, E}, {0, 1, 1, 100}}},
      {3, {{5, 30, -40, -12}, {-4, -1, -1, 100}}},
      {4, {{5, -50, 340, -32755}, {4, 8, 6, 100}}},
      {5, {{15, 10, 260, -32766}, {-4, 6, 4, 100}}},
      {6, {{390, 420, 100, 32767}, {400, 393, 395, 100}}},
      {7, {{-25, 300, 6000, E}, {0, 4, 2, 100}}},
      {8, {{5, -20, -40, E}, {-4, -1, -1, 100}}},
      {12, {{10, -20, 300, E}, {0, 7, 5, 100}}},
      {20, {{-5, -30, 40, E}, {0, 1, 1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    WriteCurrentRelief();
    const TReliefHeader before = HeaderOf("RELAR0.TMR");
    TReliefRaster raster;
    MakeRaster(raster);
    MergeIntoRelief(raster, c.mode);
    EXPECT_EQ(RowsOf("RELAR0.TMR", 4), c.rows);
    EXPECT_EQ(ReadFile("RELAR0.TMR").size(), 128u + 16u);
    // The header gets the range of the merged cells, nothing else changes.
    TReliefHeader after = HeaderOf("RELAR0.TMR");
    int16_t low = 32767, high = -32767;
    for (const auto& row : c.rows)
      for (int16_t v : row) low = std::min(low, v), high = std::max(high, v);
    EXPECT_EQ(+after.MinHeight, low);
    EXPECT_EQ(+after.MaxHeight, high);
    after.MinHeight = before.MinHeight;
    after.MaxHeight = before.MaxHeight;
    EXPECT_EQ(Bytes(&after, 128), Bytes(&before, 128));
    if (c.mode == 20) {
      EXPECT_EQ(raster.Rows[0][3], 0);  // the empty raster cell became 0
    }
    FreeRaster(raster);
  }
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ReliefRasterTest, MergeRangeAfterModesOneAndSeven) {
  for (uint8_t mode : {1, 7}) {
    WriteCurrentRelief();
    TReliefRaster raster;
    MakeRaster(raster);
    MergeIntoRelief(raster, mode);
    const TReliefHeader h = HeaderOf("RELAR0.TMR");
    EXPECT_EQ(+h.MinHeight, mode == 1 ? -20 : -32767);
    EXPECT_EQ(+h.MaxHeight, mode == 1 ? 300 : 6000);
    EXPECT_EQ(+h.MinZ, -7.0f);
    EXPECT_EQ(+h.MaxZ, 123.0f);
  }
}

// Esc confirmed while a merge runs takes back every row it wrote, header
// and all: the 16-bit merge of 40 rows of 32768 cells stops at row 16,
// after its first block of 16 rows went out (the keys before the Esc are
// taken by the checks at rows 0, 4, 8 and 12); the float merge stops after
// rows 0 to 8 went out, one by one. Neither keeps an object copy.
TEST_F(ReliefRasterTest, EscDuringAMergeTakesBackEveryRowItWrote) {
  {
    SCOPED_TRACE("16-bit");
    TReliefRaster raster;
    ASSERT_NO_FATAL_FAILURE(MakeWideRaster(raster, 5));
    const std::string before = ReadFile("RELAR0.TMR");
    for (char key : {'a', 'a', 'a', 'a', '\x1b', 'y'}) PushKey(uint8_t(key));
    EXPECT_FALSE(ReliefRasterFinish(raster, 0, 0));
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);  // byte for byte
    PendingErrorCode = 0;
  }
  {
    SCOPED_TRACE("float");
    constexpr size_t kRows = 20, kColumns = 10;
    WriteFloatRelief("SRELAR0.TMR", HeaderFloat(kRows, kColumns, 0, 0),
                     std::vector<float>(kRows * kColumns, 0.0f));
    const std::string before = ReadFile("SRELAR0.TMR");
    TReliefRaster raster;
    BeginFloatConstruction(raster);
    ASSERT_EQ(raster.FloatRows.size(), kRows);
    for (auto& row : raster.FloatRows) std::fill_n(row.get(), kColumns, 2.5f);
    for (char key : {'a', 'a', '\x1b', 'y'}) PushKey(uint8_t(key));
    EXPECT_FALSE(EndFloatConstruction(raster, true, 0));
    EXPECT_EQ(ReliefState, 1);
    EXPECT_TRUE(ReadFile("SRELAR0.TMR") == before);
    PendingErrorCode = 0;
  }
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_FALSE(Exists("RELJOUR.TMP"));
}

// Rows of 32768 cells move 16 at a time: 40 rows cross two block seams, and
// each file row must meet its own raster row (the raster's rows run bottom
// first) on either side of a seam.
TEST_F(ReliefRasterTest, WideReliefMergesEveryRowWithItsOwnRasterRow) {
  constexpr uint16_t kRows = kWideRows, kColumns = kWideColumns;
  TReliefRaster raster;
  ASSERT_NO_FATAL_FAILURE(MakeWideRaster(raster, 0));
  // File row j gets 100 + j in its column j.
  for (int32_t j = 0; j < kRows; ++j) raster.Rows[size_t(kRows - 1 - j)][size_t(j)] = int16_t(100 + j);
  MergeIntoRelief(raster, 4);
  FreeRaster(raster);
  const Rows rows = RowsOf("RELAR0.TMR", kColumns);
  ASSERT_EQ(rows.size(), size_t(kRows));
  for (int32_t j = 0; j < kRows; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(rows[size_t(j)][size_t(j)], 100 + j);
    EXPECT_EQ(std::count(rows[size_t(j)].begin(), rows[size_t(j)].end(), 0), kColumns - 1);
  }
  EXPECT_EQ(+HeaderOf("RELAR0.TMR").MinHeight, 0);
  EXPECT_EQ(+HeaderOf("RELAR0.TMR").MaxHeight, 139);
}

// The Escape check every fourth row lets a close request end the session
// in the middle of the merge: the rows merged so far go back before the
// session's end looks at the relief. (The action stands where the close
// request would be handled: in the third block of 16 rows, two written.)
TEST_F(ReliefRasterTest, ASessionEndedMidMergeFindsTheReliefAsBefore) {
  TReliefRaster raster;
  ASSERT_NO_FATAL_FAILURE(MakeWideRaster(raster, 5));
  const std::string before = ReadFile("RELAR0.TMR");
  std::string atTheEnd;
  int32_t polls = 0;
  const std::function<void()> poll = [&] { ++polls; };
  testing::UseRecordedInput({poll, poll, poll, poll, [&] {
                               PutBackHeldAside();
                               atTheEnd = ReadFile("RELAR0.TMR");
                             }});
  MergeIntoRelief(raster, 4);
  FreeRaster(raster);
  ASSERT_EQ(polls, 4);
  EXPECT_TRUE(atTheEnd == before);  // byte for byte
  EXPECT_EQ(HeldAsideCount(), 0u);
}

// A file that ends inside its third row: the two whole rows are merged, the
// broken one is left as it is and the file does not grow.
TEST_F(ReliefRasterTest, ShortFileMergesItsWholeRowsOnly) {
  const TReliefHeader h = Header16(3, 4, 0, 0, 0.5f);
  WriteFile("RELAR0.TMR", Bytes(&h, 128) + std::string(2 * 8 + 4, '\0'));
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  ASSERT_EQ(raster.Rows.size(), 3u);
  for (auto& row : raster.Rows) std::fill(row.get(), row.get() + 4, int16_t(9));
  MergeIntoRelief(raster, 4);
  FreeRaster(raster);
  const std::string bytes = ReadFile("RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + 20u);
  EXPECT_EQ(RowsOf("RELAR0.TMR", 4), (Rows{{9, 9, 9, 9}, {9, 9, 9, 9}}));
  EXPECT_EQ(bytes.substr(128 + 16), std::string(4, '\0'));
  EXPECT_EQ(+HeaderOf("RELAR0.TMR").MinHeight, 9);
  EXPECT_EQ(+HeaderOf("RELAR0.TMR").MaxHeight, 9);
}
// A relief of 200 rows of 100 cells (40 128 bytes), row j holding j % 7,
// and a construction raster that sets file rows first .. last to 1000.
class ReliefRasterRoomTest : public ReliefRasterTest {
 protected:
  void SetUp() override {
    ReliefRasterTest::SetUp();
    UseReliefFileTexts();
    Rows cells(kRows, std::vector<int16_t>(kColumns, 0));
    for (size_t j = 0; j < kRows; ++j) std::fill(cells[j].begin(), cells[j].end(), int16_t(j % 7));
    WriteRelief("RELAR0.TMR", Header16(kRows, kColumns, 0, 6, 0.5f), cells);
    before = ReadFile("RELAR0.TMR");
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefRasterTest::TearDown();
  }
  void Cover(TReliefRaster& raster, size_t first, size_t last) {
    int32_t copyFlag = 0;
    ReliefRasterCreate(raster, copyFlag);
    ASSERT_EQ(raster.Rows.size(), kRows);
    for (size_t j = first; j <= last; ++j)
      std::fill(raster.Rows[kRows - 1 - j].get(), raster.Rows[kRows - 1 - j].get() + kColumns,
                int16_t(1000));
  }
  // The float relief of the same rows (80 128 bytes) as SRELAR0.TMR; its
  // bytes.
  std::string WriteFloatRoomRelief() {
    std::vector<float> cells(kRows * kColumns);
    for (size_t j = 0; j < kRows; ++j)
      std::fill_n(cells.begin() + ptrdiff_t(j * kColumns), kColumns, float(j % 7));
    WriteFloatRelief("SRELAR0.TMR", HeaderFloat(kRows, kColumns, 0, 6), cells);
    return ReadFile("SRELAR0.TMR");
  }
  // The relief alone: no object copy, no journal of the merge left.
  static std::vector<std::string> ReliefFiles() { return testing::FilesBeginning(".", "REL"); }
  static constexpr size_t kRows = 200, kColumns = 100;
  std::string before;
};

TEST_F(ReliefRasterRoomTest, AWriteErrorMidMergeBringsTheReliefBack) {
  // File rows 50 to 149 lie at bytes 10 128 to 30 128; no file may pass
  // 25 000 bytes, so the merge's writes break off in row 124.
  TReliefRaster raster;
  Cover(raster, 50, 149);
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit limit(25000);
    boxes = testing::CountBoxesAnsweringEach([&] { ReliefRasterFinish(raster, 0, 0); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_NE(PendingErrorCode, 0);  // the construction stores no raster
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_EQ(ReliefFiles(), std::vector<std::string>{"RELAR0.TMR"});
}

TEST_F(ReliefRasterRoomTest, AWriteErrorMidFloatMergeBringsTheFloatReliefBack) {
  // The float relief of the same rows (80 128 bytes): file rows 50 to 149
  // lie at bytes 20 128 to 60 128; no file may pass 50 000 bytes, so the
  // merge's writes break off in row 124.
  const std::string floatBefore = WriteFloatRoomRelief();
  TReliefRaster raster;
  BeginFloatConstruction(raster);
  ASSERT_EQ(raster.FloatRows.size(), kRows);
  for (size_t j = 50; j <= 149; ++j)
    std::fill_n(raster.FloatRows[kRows - 1 - j].get(), kColumns, 1000.0f);
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit limit(50000);
    boxes = testing::CountBoxesAnsweringEach([&] { EndFloatConstruction(raster, true, 0); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_TRUE(ReadFile("SRELAR0.TMR") == floatBefore);  // byte for byte
  EXPECT_NE(ReliefState, 0);  // the construction stores no raster
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_EQ(ReliefFiles(), std::vector<std::string>{"RELAR0.TMR"});
}

// A write that stops inside a cell has changed part of it: taking the merge
// back must put that cell back too. The changed rows lie at bytes 10 128 to
// 30 128 (16-bit) and 20 128 to 60 128 (float); the 16-bit journal needs
// 20 000 bytes beside its own few (the float merge's come a row of 400 bytes at a
// time); each limit but 15 001 lets the journal through and cuts the
// relief's write inside a cell (cells of 2 or 4 bytes from byte 128 on);
// 15 001 cuts the journal, so that nothing of the relief is overwritten.
TEST_F(ReliefRasterRoomTest, AWriteCutInsideACellIsTakenBackByteForByte) {
  const std::string floatBefore = WriteFloatRoomRelief();
  const struct {
    bool floatCells;
    rlim_t limit;
  } cases[] = {{false, 15001}, {false, 20193}, {false, 25001}, {false, 30127},
               {true, 30003},  {true, 40193},  {true, 50001},  {true, 50003}, {true, 60127}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + (c.floatCells ? " float" : " 16-bit"));
    TReliefRaster raster;
    if (c.floatCells) {
      BeginFloatConstruction(raster);
      ASSERT_EQ(raster.FloatRows.size(), kRows);
      for (size_t j = 50; j <= 149; ++j)
        std::fill_n(raster.FloatRows[kRows - 1 - j].get(), kColumns, 1000.0f);
    } else {
      Cover(raster, 50, 149);
    }
    bool merged = true;
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit limit(c.limit);
      boxes = testing::CountBoxesAnsweringEach([&] {
        merged = c.floatCells ? EndFloatConstruction(raster, true, 0)
                              : ReliefRasterFinish(raster, 0, 0);
      });
    }
    EXPECT_FALSE(merged);
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
    EXPECT_TRUE(ReadFile("RELAR0.TMR") == before);
    EXPECT_TRUE(ReadFile("SRELAR0.TMR") == floatBefore);
    EXPECT_EQ(ReliefFiles(), std::vector<std::string>{"RELAR0.TMR"});
    EXPECT_FALSE(Exists("ROSICH.TMR"));
    PendingErrorCode = 0;
    ReliefState = 0;
  }
}

TEST_F(ReliefRasterRoomTest, AMergeNeedsRoomOnlyForTheRowsItChanges) {
  // Rows 0 to 49 (10 000 bytes) change; a whole copy of the relief would
  // not fit under the limit.
  TReliefRaster raster;
  Cover(raster, 0, 49);
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit limit(25000);
    boxes = testing::CountBoxesAnsweringEach([&] { MergeIntoRelief(raster, 0); });
  }
  FreeRaster(raster);
  EXPECT_EQ(boxes, 0u);
  EXPECT_EQ(PendingErrorCode, 0);
  const Rows rows = RowsOf("RELAR0.TMR", kColumns);
  ASSERT_EQ(rows.size(), kRows);
  for (size_t j = 0; j < kRows; ++j)
    EXPECT_EQ(rows[j], std::vector<int16_t>(kColumns, int16_t(j < 50 ? 1000 : j % 7))) << j;
  EXPECT_EQ(+HeaderOf("RELAR0.TMR").MinHeight, 0);
  EXPECT_EQ(+HeaderOf("RELAR0.TMR").MaxHeight, 1000);
  EXPECT_EQ(ReadFile("RELAR0.TMR").size(), before.size());
  EXPECT_EQ(ReliefFiles(), std::vector<std::string>{"RELAR0.TMR"});
}

TEST_F(ReliefRasterTest, ObjectCopyIsStoredBottomRowFirstAndMergesAgain) {
  WriteCurrentRelief();
  const std::string original = ReadFile("RELAR0.TMR");
  TReliefRaster raster;
  MakeRaster(raster);
  const TReliefHeader header = raster.Header;
  ReliefRasterFinish(raster, 0, 1);
  EXPECT_FALSE(raster.HasRows());
  const std::string copy = ReadFile("ROSICH.TMR");
  ASSERT_EQ(copy.size(), 144u);
  EXPECT_EQ(copy.substr(0, 128), Bytes(&header, 128));
  EXPECT_EQ(RowsOf("ROSICH.TMR", 4), (Rows{{4, 1, 1, E}, {-5, -30, 40, 12}}));
  StoreObjectRelief(1);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  ASSERT_TRUE(Exists("RO000001.TMR"));

  // Merged again into the relief as it was before, in mode 0, without a
  // new copy.
  WriteFile("RELAR0.TMR", original);
  EXPECT_TRUE(MergeReliefObject(1, 0));
  EXPECT_EQ(RowsOf("RELAR0.TMR", 4), (Rows{{-5, -30, 40, 12}, {4, 1, 1, 100}}));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_FALSE(MergeReliefObject(0, 0));
  EXPECT_FALSE(MergeReliefObject(9, 0));
}

TEST_F(ReliefRasterTest, ObjectOfAnotherSizeMergesIntoTheCommonPart) {
  WriteCurrentRelief();
  WriteRelief(ObjectReliefFileName(2), Header16(1, 6, 1, 6, 0.5f), {{1, 2, 3, 4, 5, 6}});
  EXPECT_TRUE(MergeReliefObject(2, 0));
  EXPECT_EQ(RowsOf("RELAR0.TMR", 4), (Rows{{1, 2, 3, 4}, {0, 7, 5, 100}}));
  EXPECT_EQ(+HeaderOf("RELAR0.TMR").MinHeight, 1);
  EXPECT_EQ(+HeaderOf("RELAR0.TMR").MaxHeight, 4);
}

TEST_F(ReliefRasterTest, ObjectCopySpaceLimit) {
  WriteCurrentRelief();
  TReliefRaster raster;
  MakeRaster(raster);
  ObjectCopySpaceLimit = std::numeric_limits<int64_t>::max() / 2;
  SaveObjectCopy(raster);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  ObjectCopySpaceLimit = 1;  // any disk that runs the tests has 500 MiB and a byte free
  SaveObjectCopy(raster);
  EXPECT_TRUE(Exists("ROSICH.TMR"));
}

TEST_F(ReliefRasterTest, AllocationLimitRefusesWithoutAllocating) {
  const struct {
    uint16_t rows, columns;
    uint8_t flag;
  } cases[] = {{16384, 16384, kFloatReliefFlag}, {65535, 65535, 0}};
  for (const auto& c : cases) {
    ReliefState = 0;
    TReliefRaster raster;
    raster.Header.Rows = c.rows;
    raster.Header.Columns = c.columns;
    raster.Header.Flag = c.flag;
    bool made = true;
    EXPECT_EQ(testing::CountMessageBoxes([&] { made = AllocReliefRaster(raster); }), 1u);
    EXPECT_FALSE(made);
    EXPECT_FALSE(raster.HasRows());
    EXPECT_EQ(LastMessageBox().text, "The relief is too large!");
    EXPECT_EQ(GetReliefState(), 1);
  }
  EXPECT_NE(Log().find("#1757 : The relief is too large!"), std::string::npos);
}

TEST_F(ReliefRasterTest, RefusedCreateMergesNothing) {
  // A sparse current relief of 40000 x 40000 cells.
  WriteRelief("RELAR0.TMR", Header16(40000, 40000, 0, 0, 0.1f), {});
  ASSERT_EQ(::truncate(Path("RELAR0.TMR").c_str(), 128 + int64_t(2) * 40000 * 40000), 0);
  struct stat before{};
  ::stat(Path("RELAR0.TMR").c_str(), &before);
  const TReliefHeader header = HeaderOf("RELAR0.TMR");
  TReliefRaster raster;
  int32_t copyFlag = -1;
  EXPECT_EQ(testing::CountMessageBoxes([&] { ReliefRasterCreate(raster, copyFlag); }), 1u);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_FALSE(raster.HasRows());
  ReliefRasterFinish(raster, copyFlag, 0);
  struct stat after{};
  ::stat(Path("RELAR0.TMR").c_str(), &after);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  const TReliefHeader now = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(Bytes(&now, 128), Bytes(&header, 128));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(ReliefRasterTest, RowsByYAndLoadingInEitherOrder) {
  // 3 rows of 50 cells (more than 256 bytes, so the loaders take it).
  TReliefHeader h = Header16(3, 50, 0, 9, 0.1f);
  h.OriginY = 10;
  h.CellY = 2;
  auto cells = [](int16_t a, int16_t b) {
    std::vector<int16_t> r(50, a);
    r[1] = b;
    return r;
  };
  WriteRelief("RELAR0.TMR", h, {cells(1, 2), cells(3, 4), cells(5, 6)});
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  int32_t row = -1;
  const struct {
    float y;
    int32_t row;
  } cases[] = {{10, 0}, {12.9f, 1}, {13, 2}, {-50, 0}, {99, 2}};
  for (const auto& c : cases) {
    RasterRowAt(raster, row, c.y);
    EXPECT_EQ(row, c.row) << c.y;
    EXPECT_EQ(CurrentRasterRow, raster.Rows[size_t(c.row)].get());
  }
  FreeRaster(raster);
  EXPECT_EQ(CurrentRasterRow, nullptr);

  LoadRasterFile(CurrentReliefName(), raster);
  ASSERT_EQ(raster.Rows.size(), 3u);
  EXPECT_EQ(raster.Rows[0][0], 1);
  EXPECT_EQ(raster.Rows[2][1], 6);
  LoadRasterFileReversed(CurrentReliefName(), raster);
  EXPECT_EQ(raster.Rows[0][0], 5);
  EXPECT_EQ(raster.Rows[2][1], 2);
  EXPECT_TRUE(SaveRasterFile(raster, "back.tmr", true));
  EXPECT_EQ(ReadFile("back.tmr"), ReadFile("RELAR0.TMR"));

  // The 428 bytes of the file do not go out under a limit of 300 bytes a
  // file: the older file of the name stays whole.
  WriteFile("kept.tmr", "older");
  bool saved = true;
  {
    const testing::FileSizeLimit limit(300);
    saved = SaveRasterFile(raster, "kept.tmr", true);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile("kept.tmr"), "older");

  // 256 bytes are not loaded, 258 are; a short file leaves zeros.
  TReliefRaster small;
  WriteRelief("256.tmr", Header16(1, 64, 0, 0, 1), {std::vector<int16_t>(64, 3)});
  LoadRasterFile("256.tmr", small);
  EXPECT_FALSE(small.HasRows());
  WriteRelief("258.tmr", Header16(2, 65, 0, 0, 1), {std::vector<int16_t>(65, 3)});
  LoadRasterFile("258.tmr", small);
  ASSERT_EQ(+small.Rows.size(), 2u);
  EXPECT_EQ(+small.Rows[0][64], 3);
  EXPECT_EQ(+small.Rows[1][0], 0);
}

TEST_F(ReliefRasterTest, FloatFamilyMergesIntoTheFloatRelief) {
  WriteFloatRelief("SRELAR0.TMR", HeaderFloat(2, 2, 0, 10), {1, 2, 3, 4});  // top row first
  TReliefRaster raster;
  BeginFloatConstruction(raster);
  ASSERT_EQ(raster.FloatRows.size(), 2u);
  EXPECT_EQ(raster.FloatRows[1][1], kEmptyFloatCell);
  SelectRasterRow(raster, 1.2f);
  EXPECT_EQ(CurrentFloatRow, raster.FloatRows[1].get());
  raster.FloatRows[1][0] = 5;  // top row, pairs with file row 0
  raster.FloatRows[0][1] = 0.5f;
  EndFloatConstruction(raster, true, 4);
  const std::string file = ReadFile("SRELAR0.TMR");
  float after[4];
  std::memcpy(after, file.data() + 128, 16);
  EXPECT_EQ(after[0], 6.0f);
  EXPECT_EQ(after[1], 2.0f);
  EXPECT_EQ(after[2], 3.0f);
  EXPECT_EQ(after[3], 4.5f);
  TReliefHeader merged{};
  std::memcpy(&merged, file.data(), 128);
  EXPECT_EQ(+merged.MinZ, 2.0f);
  EXPECT_EQ(+merged.MaxZ, 6.0f);
  EXPECT_EQ(ReadFile("ROSICH.TMR").size(), 128u + 16u);
}

TEST_F(ReliefRasterTest, ScaleFloatRasterToLiftsThePositiveCells) {
  TReliefRaster raster;
  raster.Header.Rows = 1;
  raster.Header.Columns = 3;
  ASSERT_TRUE(AllocFloatRasterRows(raster));
  const float cells[] = {-2, 1, 4};
  std::copy(cells, cells + 3, raster.FloatRows[0].get());
  ScaleFloatRasterTo(raster, 2);
  EXPECT_EQ(raster.FloatRows[0][0], -2.0f);
  EXPECT_EQ(raster.FloatRows[0][1], 0.5f);
  EXPECT_EQ(raster.FloatRows[0][2], 2.0f);
}

TEST_F(ReliefRasterTest, CombineModeMenuEntries) {
  testing::OpenShippedTexts();  // the entries in the words shown
  TMenuRec menu;
  InitMenu(menu);
  EXPECT_EQ(ReliefCombineModeMenu(menu, 200, 6, "RelGitter", true, 0), 17);
  const char* texts[] = {"ADD (+)", "SUB (-)", "COPY", "AND (min)", "OR (max)", "-OR (min)",
                         "INVERT",  "SCALE (mul)", "Active", "OK"};
  const char* icons[] = {"RelADD", "RelSUB",    "RelCopy",     "RelAND",    "RelOR",
                         "_RELMINOR", "SpiegelnZ", "SkalierungZ", "_RELACTIV", "RelGitter"};
  const uint8_t colours[] = {0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x41, 0x42, 0x32, 0x21};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(menu.Items[size_t(8 + i)], texts[i]) << 8 + i;
    EXPECT_EQ(menu.Icons[size_t(8 + i)], icons[i]) << 8 + i;
    EXPECT_EQ(menu.Colours[size_t(8 + i)], colours[i]) << 8 + i;
  }
  for (const auto& item : menu.Items) EXPECT_NE(item, "AND (Clr)");
  EXPECT_TRUE(menu.Items[7].empty());
  EXPECT_TRUE(menu.Items[18].empty());

  // All options from item 15, inactive, own text 1950.
  TMenuRec all;
  InitMenu(all);
  EXPECT_EQ(ReliefCombineModeMenu(all, 463, 128 | 20, "RelKont", true, 1), 25);
  EXPECT_EQ(all.Items[21], "INVERT");
  EXPECT_EQ(all.Items[23], "AND (Clr)");
  EXPECT_EQ(all.Colours[23], 0x41);
  EXPECT_EQ(all.Items[24], "Inactive");
  EXPECT_EQ(all.Colours[24], 0x34);
  EXPECT_EQ(all.Items[25], "Calculate");
  TMenuRec none;
  InitMenu(none);
  EXPECT_EQ(ReliefCombineModeMenu(none, 10, 0, "NO", false, 0), 15);
  EXPECT_TRUE(none.Items[16].empty());

  // Choices map back by the same order.
  uint8_t mode = 128 | 6;
  const struct {
    int32_t item;
    uint8_t mode;
  } picks[] = {{15, 128 | 4}, {16, 128 | 5}, {17, 128 | 0}, {18, 128 | 2}, {19, 128 | 1},
               {20, 128 | 8}, {21, 128 | 6}, {22, 128 | 7}, {23, 128 | 20}, {24, 20}};
  for (const auto& p : picks) {
    EXPECT_TRUE(ApplyCombineModeChoice(463, true, p.item, mode)) << p.item;
    EXPECT_EQ(mode, p.mode) << p.item;
  }
  EXPECT_FALSE(ApplyCombineModeChoice(463, true, 25, mode));
  EXPECT_EQ(mode, 20);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
