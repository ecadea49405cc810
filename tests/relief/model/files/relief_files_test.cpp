// The relief header, its repairs and boxes, and the whole-file helpers of
// relief files.
#include "relief/model/files/relief_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>

#include "foundation/checked_files.h"
#include "foundation/element_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/relief_fixture.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/progress_field.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using ReliefHeaderTest = testing::ReliefFixture;
using testing::CountMessageBoxes;

// Covers the bytes from `from` up to but not including `to`. The cast to uint8_t matters where
// char is signed: without it D8 would be widened to FFFFFFD8 and cut off by the small buffer.
std::string Hex(const std::string& bytes, size_t from, size_t to) {
  std::string out;
  char buf[4];
  for (size_t i = from; i < to; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", uint8_t(bytes[i]));
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// The header most tests start from: 3 rows of 5 cells, 0.2 x 0.4 mm each. Counts from -40 to 300
// at 0.05 mm mean heights from -2 to 15 mm, or -0.5 to 16.5 mm with the Z offset of 1.5.
TReliefHeader Plate() {
  TReliefHeader h{};
  FillReliefHeader(h, 3, 5, -40, 300, 0.2f, 0.4f, 0.05f, 10.0f, -5.0f, 1.5f, "Plate");
  return h;
}

TEST_F(ReliefHeaderTest, FillReliefHeaderWritesTheBytesOfItsFields) {
  const TReliefHeader h = Plate();
  const std::string b = Bytes(&h, sizeof h);
  // Five 16-bit fields, low byte first: format 2, 3 rows, 5 columns, then -40 as D8 FF and 300 as
  // 2C 01.
  EXPECT_EQ(Hex(b, 0, 10), "02 00 03 00 05 00 D8 FF 2C 01");
  EXPECT_EQ(Hex(b, 10, 22), "CD CC 4C 3E CD CC CC 3E CD CC 4C 3D");
  EXPECT_EQ(Hex(b, 22, 34), "00 00 20 41 00 00 A0 C0 00 00 C0 3F");
  // Min Z and max Z are the counts times the step, -2 and 15, without the Z offset.
  EXPECT_EQ(Hex(b, 34, 42), "00 00 00 C0 00 00 70 41");
  EXPECT_EQ(Hex(b, 42, 51), "00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(Hex(b, 55, 56), "00");
  // The name is stored with its length in front: 5, then the letters of "Plate".
  EXPECT_EQ(Hex(b, 64, 70), "05 50 6C 61 74 65");

  // Written with its 15 filled cells the file is 158 bytes.
  int16_t handle = 0;
  OpenElementFile("plate.zrl", 12, handle, 2);
  ASSERT_NE(handle, 0);
  uint16_t count = 0;
  // Counts are in units of two bytes, so 64 units are the 128 bytes of the header.
  BlockWrite(ElementFiles[handle], &h, 64, count);
  WriteFilledRows(h, handle, 7);
  CloseFile(handle);
  const std::string file = ReadFile("plate.zrl");
  ASSERT_EQ(file.size(), 158u);
  EXPECT_EQ(file.substr(0, 128), b);
  for (size_t i = 128; i < 158; i += 2) EXPECT_EQ(Hex(file, i, i + 2), "07 00") << i;

  // 65535 columns become 65534 wider cells of the same width.
  TReliefHeader wide{};
  // One column fewer is made up for by wider cells: 65535 x 0.1 = 6553.5 mm, shared among 65534
  // cells.
  FillReliefHeader(wide, 1, 65535, 0, 1, 0.1f, 0.1f, 1, 0, 0, 0, "");
  EXPECT_EQ(+wide.Columns, 65534);
  EXPECT_FLOAT_EQ(+wide.CellX, 0.1f * 65535 / 65534);
}

// More than 10000 rows show a bar while they are written, and it goes with
// the writing, whole or cut short.
TEST_F(ReliefHeaderTest, FilledRowsLeaveNoProgressBar) {
  testing::ShownProgress shown;
  TReliefHeader h{};
  // 10001 is the first row count above the threshold for the bar.
  FillReliefHeader(h, 10001, 2, 0, 1, 0.1f, 0.1f, 1, 0, 0, 0, "");
  // The rows alone take 10001 x 2 x 2 = 40004 bytes, so a limit of 20000 breaks off the writing
  // about halfway. The first round runs without a limit.
  for (const rlim_t limit : {rlim_t(0), rlim_t(20000)}) {
    int16_t handle = 0;
    OpenElementFile("tall.zrl", 12, handle, 2);
    ASSERT_NE(handle, 0);
    bool whole = false;
    {
      std::unique_ptr<testing::FileSizeLimit> full;
      if (limit != 0) full = std::make_unique<testing::FileSizeLimit>(limit);
      whole = WriteFilledRows(h, handle, 7);
    }
    CloseFile(handle);
    EXPECT_EQ(whole, limit == 0);
    EXPECT_EQ(testing::ProgressFieldMarks(), 0) << limit;
  }
}

// The box spans the distance between the outer points, one cell size less than columns times
// width: 4 x 0.2 = 0.8 mm in X and 2 x 0.4 = 0.8 mm in Y.
TEST_F(ReliefHeaderTest, ExtentAndFrameOfAHeader) {
  TReliefHeader h = Plate();
  TElementRec box[2]{};
  ReliefExtent(h, box);
  EXPECT_EQ(+box[0].Op, 10);
  EXPECT_FLOAT_EQ(+box[0].X, 10.0f);
  EXPECT_FLOAT_EQ(+box[0].Y, -5.0f);
  EXPECT_FLOAT_EQ(+box[0].Z, -0.5f);
  EXPECT_FLOAT_EQ(+box[1].X, 10.8f);
  EXPECT_FLOAT_EQ(+box[1].Y, -4.2f);
  EXPECT_FLOAT_EQ(+box[1].Z, 16.5f);
  // The last argument says whether the Z offset is added: false gives -2 to 15, while true gives
  // 16.5 at the top further down.
  ReliefFrame(h, box, false);
  EXPECT_FLOAT_EQ(+box[0].Z, -2.0f);
  EXPECT_FLOAT_EQ(+box[1].Z, 15.0f);

  // One column: widened to 0.5 mm (extent) or 0.1 mm (frame), op 0.
  h.Columns = 1;
  ReliefExtent(h, box);
  EXPECT_EQ(+box[0].Op, 0);
  EXPECT_FLOAT_EQ(+box[1].X - +box[0].X, 0.5f);
  ReliefFrame(h, box, true);
  EXPECT_EQ(+box[0].Op, 0);
  // Compared with a tolerance, because near 10 the rounding of a float is too coarse for the
  // difference to match 0.1 to its last digits.
  EXPECT_NEAR(+box[1].X - +box[0].X, 0.1f, 1e-5);
  EXPECT_FLOAT_EQ(+box[1].Z, 16.5f);

  // A float relief takes min Z and max Z.
  h.Columns = 5;
  h.Flag = kFloatReliefFlag;
  h.MinZ = -3;
  h.MaxZ = 4;
  // The Z offset of 1.5 is not added here: the box shows -3 and 4 exactly as the header has them.
  ReliefExtent(h, box);
  EXPECT_FLOAT_EQ(+box[0].Z, -3.0f);
  EXPECT_FLOAT_EQ(+box[1].Z, 4.0f);
}

TEST_F(ReliefHeaderTest, BothRepairsResetAFarOriginTogether) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    TReliefHeader h = Plate();
    // Just X is beyond the limit of 10000, yet Y and the Z offset are reset with it.
    h.OriginX = 12000;
    quiet ? CheckReliefHeaderQuiet(h) : CheckReliefHeader(h);
    EXPECT_EQ(+h.OriginX, 0.0f);
    EXPECT_EQ(+h.OriginY, 0.0f);
    EXPECT_EQ(+h.ZOffset, 0.0f);
    // 10000 exactly passes; a cell of 0 becomes 1, a negative one stays.
    h = Plate();
    h.OriginX = 10000.0f;
    h.CellX = 0;
    h.CellY = -0.1f;
    h.HeightStep = 0;
    quiet ? CheckReliefHeaderQuiet(h) : CheckReliefHeader(h);
    EXPECT_EQ(+h.OriginX, 10000.0f);
    EXPECT_EQ(+h.OriginY, -5.0f);
    EXPECT_EQ(+h.CellX, 1.0f);
    EXPECT_EQ(+h.CellY, -0.1f);
    EXPECT_EQ(+h.HeightStep, 1.0f);
  }
}

TEST_F(ReliefHeaderTest, LoudRepairWarnsOnAnInvertedRangeTheQuietOneKeepsIt) {
  TReliefHeader h = Plate();
  h.MinHeight = 3;
  h.MaxHeight = -5;
  // Copied before the loud repair changes `h`, so both repairs see the same inverted range.
  TReliefHeader q = h;
  EXPECT_EQ(CountMessageBoxes([&] { CheckReliefHeader(h); }), 1u);
  EXPECT_EQ(LastMessageBox().text, std::string("Relief - ") + testing::kInvalidDataWording);
  // The replacement is the widest symmetric range of 16-bit counts.
  EXPECT_EQ(+h.MinHeight, -32767);
  EXPECT_EQ(+h.MaxHeight, 32767);
  EXPECT_EQ(+h.Flag, 255);
  EXPECT_EQ(+h.MinZ, -2.0f);  // never touched by the loud repair
  EXPECT_EQ(+h.MaxZ, 15.0f);
  EXPECT_EQ(CountMessageBoxes([&] { CheckReliefHeaderQuiet(q); }), 0u);
  EXPECT_EQ(+q.MinHeight, 3);
  EXPECT_EQ(+q.MaxHeight, -5);
  // Equal counts pass the loud repair.
  TReliefHeader flat = Plate();
  flat.MinHeight = flat.MaxHeight = 4;
  EXPECT_EQ(CountMessageBoxes([&] { CheckReliefHeader(flat); }), 0u);
  EXPECT_EQ(+flat.Flag, 0);
}

TEST_F(ReliefHeaderTest, QuietRepairOfAnEmptyZRangeAndTooManyColumns) {
  TReliefHeader h = Plate();
  // Equal values make an empty range, which the quiet repair replaces by -1000 to 1000 and marks
  // with flag 255.
  h.MinZ = h.MaxZ = 2.5f;
  CheckReliefHeaderQuiet(h);
  EXPECT_EQ(+h.MinZ, -1000.0f);
  EXPECT_EQ(+h.MaxZ, 1000.0f);
  EXPECT_EQ(+h.Flag, 255);
  EXPECT_EQ(+h.MinHeight, -40);  // the counts stay
  EXPECT_EQ(GetReliefState(), 0);
  // A flat float relief keeps its flag, which tells its cells are floats.
  TReliefHeader f = Plate();
  f.Flag = kFloatReliefFlag;
  f.MinZ = f.MaxZ = 2.5f;
  CheckReliefHeaderQuiet(f);
  EXPECT_EQ(+f.MinZ, -1000.0f);
  EXPECT_EQ(+f.MaxZ, 1000.0f);
  EXPECT_EQ(+f.Flag, +kFloatReliefFlag);
  // 32768 columns still pass, while 40000 set the relief state to 1.
  h.Columns = 32768;
  CheckReliefHeaderQuiet(h);
  EXPECT_EQ(GetReliefState(), 0);
  h.Columns = 40000;
  CheckReliefHeaderQuiet(h);
  EXPECT_EQ(GetReliefState(), 1);
  // The state outlives the call that set it and has to be cleared, or later checks would still see
  // it.
  ClearReliefState();
  EXPECT_EQ(GetReliefState(), 0);
}

TEST_F(ReliefHeaderTest, MissingFileOnBothPaths) {
  // Starts from a filled header, so the zeros below prove that the failed read wrote them.
  TReliefHeader h = Plate();
  ReadReliefFileHeader("none.zrl", h);
  const TReliefHeader zero{};
  EXPECT_EQ(Bytes(&h, 128), Bytes(&zero, 128));
  // This path repairs the zeroed header as well: cell and step 0 become 1, the empty Z range
  // becomes -1000 to 1000, and the relief state tells of the failure.
  ReadReliefHeader("none.zrl", h);
  EXPECT_EQ(+h.CellX, 1.0f);
  EXPECT_EQ(+h.HeightStep, 1.0f);
  EXPECT_EQ(+h.MinZ, -1000.0f);
  EXPECT_EQ(+h.Flag, 255);
  EXPECT_NE(GetReliefState(), 0);
  // Writing leaves a missing file alone on the loud path.
  WriteReliefFileHeader("none.zrl", h);
  EXPECT_FALSE(Exists("none.zrl"));
}

TEST_F(ReliefHeaderTest, HeadersRoundTripOnBothPaths) {
  const TReliefHeader h = Plate();
  // The header promises three rows but one is written, which makes 128 + 10 = 138 bytes. The size
  // at the end shows that the header writes left the cells alone.
  WriteRelief("a.zrl", h, {{1, 2, 3, 4, 5}});
  TReliefHeader changed = h;
  changed.MaxHeight = 77;
  WriteReliefFileHeader("a.zrl", changed);
  EXPECT_EQ(+HeaderOf("a.zrl").MaxHeight, 77);
  changed.MaxHeight = 88;
  WriteReliefHeader("a.zrl", changed);
  TReliefHeader back{};
  ReadReliefHeader("a.zrl", back);
  EXPECT_EQ(+back.MaxHeight, 88);
  ReadReliefFileHeader("a.zrl", back);
  EXPECT_EQ(Bytes(&back, 128), Bytes(&changed, 128));
  EXPECT_EQ(ReadFile("a.zrl").size(), 138u);
}

TEST_F(ReliefHeaderTest, PresenceNamesAndBackup) {
  // 128 bytes are a bare header and count as no relief. One byte more is enough to count as data.
  WriteFile("RELAR0.TMR", std::string(128, '\0'));
  EXPECT_FALSE(CurrentReliefHasData());
  EXPECT_EQ(CountMessageBoxes([] { EXPECT_FALSE(ReliefPresent()); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "There is no relief yet!");
  WriteFile("RELAR0.TMR", std::string(129, '\0'));
  EXPECT_TRUE(CurrentReliefHasData());
  EXPECT_EQ(CountMessageBoxes([] { EXPECT_TRUE(ReliefPresent()); }), 0u);
  EXPECT_FALSE(ReliefFileHasData("missing.zrl"));
  WriteFile("RELAR0.BAK", "old");
  // The move replaces the backup that is already there, so its text "old" gives way to the 129
  // bytes.
  MoveReliefToBackup();
  EXPECT_FALSE(Exists("RELAR0.TMR"));
  EXPECT_EQ(ReadFile("RELAR0.BAK").size(), 129u);
  EXPECT_EQ(CurrentReliefName(), WorkFolder + "RELAR0.TMR");
  EXPECT_EQ(ReliefBackupName(), WorkFolder + "RELAR0.BAK");
  // Float reliefs have their own pair of files, and the mode switches both names together.
  FloatReliefMode = true;
  EXPECT_EQ(CurrentReliefName(), WorkFolder + "SRELAR0.TMR");
  EXPECT_EQ(ReliefBackupName(), WorkFolder + "SRELAR0.BAK");
}

TEST_F(ReliefHeaderTest, TheEntryCheckKeepsAnImplausibleReliefAsideAndSaysSo) {
  testing::OpenShippedTexts();
  TReliefHeader h = Plate();
  h.ZOffset = 1200;  // passes both repairs (limit 5000), not the check (1000)
  TReliefHeader repaired = h;
  CheckReliefHeader(repaired);
  CheckReliefHeaderQuiet(repaired);
  EXPECT_EQ(+repaired.ZOffset, 1200.0f);
  WriteRelief("RELAR0.TMR", h, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
  const std::string first = ReadFile("RELAR0.TMR");
  EXPECT_EQ(CountMessageBoxes([] { CheckCurrentReliefFile(); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Relief file out of range, kept aside as\r\nRELAR0.K01");
  EXPECT_EQ(ReadFile("RELAR0.K01"), first);
  // The implausible relief has been moved away whole, and an empty file takes its place.
  EXPECT_EQ(ReadFile("RELAR0.TMR").size(), 0u);
  EXPECT_NE(Log().find("#9944 : Fehler Reliefdatei!"), std::string::npos);

  // A second one takes the next name; the first stays as it was.
  h.MaxHeight = 30000;  // 1500 mm high
  // Back to a good offset, so that the height alone, 30000 x 0.05 = 1500 mm, fails the check this
  // time.
  h.ZOffset = 0;
  WriteRelief("RELAR0.TMR", h, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
  const std::string second = ReadFile("RELAR0.TMR");
  EXPECT_EQ(CountMessageBoxes([] { CheckCurrentReliefFile(); }), 1u);
  EXPECT_EQ(ReadFile("RELAR0.K02"), second);
  EXPECT_EQ(ReadFile("RELAR0.K01"), first);

  // A plausible whole relief stays without a word; a missing one is made
  // empty.
  WriteRelief("RELAR0.TMR", Plate(), {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
  const std::string whole = ReadFile("RELAR0.TMR");
  EXPECT_EQ(CountMessageBoxes([] { CheckCurrentReliefFile(); }), 0u);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), whole);
  std::remove(Path("RELAR0.TMR").c_str());
  EXPECT_EQ(CountMessageBoxes([] { CheckCurrentReliefFile(); }), 0u);
  EXPECT_TRUE(Exists("RELAR0.TMR"));
}

TEST_F(ReliefHeaderTest, TheEntryCheckTellsADamagedReliefOnceAndKeepsIt) {
  testing::OpenShippedTexts();
  // Three rows promised: one there, or one more than promised.
  for (const auto& rows : {std::vector<std::vector<int16_t>>{{1, 2, 3, 4, 5}},
                           std::vector<std::vector<int16_t>>(4, {1, 2, 3, 4, 5})}) {
    SCOPED_TRACE(rows.size());
    WriteRelief("RELAR0.TMR", Plate(), rows);
    const std::string damaged = ReadFile("RELAR0.TMR");
    EXPECT_EQ(CountMessageBoxes([] { CheckCurrentReliefFile(); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "Relief file damaged: wrong file length!");
    EXPECT_EQ(ReadFile("RELAR0.TMR"), damaged);
    EXPECT_FALSE(Exists("RELAR0.K01"));
    // The commands that cannot read it say the same.
    EXPECT_EQ(CountMessageBoxes([] { ShowCurrentReliefUnreadable(); }), 1u);
    EXPECT_EQ(LastMessageBox().text, "Relief file damaged: wrong file length!");
  }
}

TEST_F(ReliefHeaderTest, HeightStepForRangeTakesTheFirstRowThatHoldsTheRange) {
  // The cases lie on and just above the limits of the rows. At a limit such as 3, 6, 30, 3000 or
  // 6000 mm the step gives 30000 counts, which still fits 16 signed bits. A range that is not a
  // number gets the finest step.
  const struct {
    float r, step;
  } cases[] = {{0.5f, 0.0001f},   {3, 0.0001f},      {3.01f, 0.0002f}, {6, 0.0002f},
               {6.0001f, 0.0003f}, {30, 0.001f},     {31, 0.0015f},    {100, 0.004f},
               {1500.5f, 0.1f},   {3000, 0.1f},      {4500, 0.15f},    {6000, 0.2f},
               {std::numeric_limits<float>::quiet_NaN(), 0.0001f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(HeightStepForRange(c.r), c.step) << c.r;
}

// Files of more than 256 bytes: one row of 70 cells whose first cells are
// the ones looked at, the rest repeating the first.
std::vector<int16_t> Padded(std::vector<int16_t> cells) {
  // 70 cells make a file of 128 + 140 = 268 bytes. `cells` must not be empty, as its first value
  // is the filler.
  cells.resize(70, cells[0]);
  return cells;
}
std::vector<int16_t> Head(std::vector<int16_t> row, size_t n) {
  row.resize(n);
  return row;
}

TEST_F(ReliefHeaderTest, FitReliefHeightRangeCoarsensTheStep) {
  // From -30000 to 10000 are 40000 counts, too many above zero for 16 signed bits. Their 80 mm are
  // spread over 32767 counts instead, and the lowest height, 1 - 60 = -59 mm, becomes the Z
  // offset. Count -10000 lay 40 mm above the lowest and turns into 16383.5, rounded to 16384.
  TReliefHeader h = Header16(1, 70, -30000, 10000, 0.002f);
  h.ZOffset = 1.0f;
  WriteRelief("fit.zrl", h, {Padded({-30000, -10000, 0, 2000, 10000, -32767})});
  FitReliefHeightRange("fit.zrl");
  const TReliefHeader after = HeaderOf("fit.zrl");
  EXPECT_FLOAT_EQ(+after.HeightStep, 80.0f / 32767.0f);
  EXPECT_FLOAT_EQ(+after.ZOffset, -59.0f);
  EXPECT_EQ(+after.MinHeight, 0);
  EXPECT_EQ(+after.MaxHeight, 32767);
  // The empty cell stays empty.
  EXPECT_EQ(Head(RowsOf("fit.zrl", 70)[0], 6),
            (std::vector<int16_t>{0, 16384, 24575, 26214, 32767, -32767}));

  // A range that fits keeps its cells; only min Z and max Z come back from
  // the counts after the quiet repair's -1000..1000.
  TReliefHeader small = Header16(1, 70, 0, 100, 0.1f);
  small.MinZ = -1000;
  small.MaxZ = 1000;
  WriteRelief("keep.zrl", small, {Padded({0, 50, 100})});
  const std::string cells = ReadFile("keep.zrl").substr(128);
  FitReliefHeightRange("keep.zrl");
  TReliefHeader kept = HeaderOf("keep.zrl");
  EXPECT_EQ(+kept.MinZ, 0.0f);
  EXPECT_FLOAT_EQ(+kept.MaxZ, 10.0f);
  EXPECT_EQ(ReadFile("keep.zrl").substr(128), cells);
  // With the two changed fields set back, the whole header can be compared, which shows that
  // nothing else was touched.
  kept.MinZ = small.MinZ;
  kept.MaxZ = small.MaxZ;
  EXPECT_EQ(Bytes(&kept, 128), Bytes(&small, 128));
}

TEST_F(ReliefHeaderTest, UpdateReliefMinMaxScansEveryCellTheSetCellRangeLeavesHolesOut) {
  // The first row is filled up with 5 and the second with 300. The set cells therefore run from 2
  // to 300, and the one empty cell is what pulls the full scan down to -32767.
  WriteRelief("mm.zrl", Header16(2, 70, 0, 0, 0.1f), {Padded({5, -32767, 9}), Padded({300, 4, 2})});
  UpdateReliefMinMax("mm.zrl");
  EXPECT_EQ(+HeaderOf("mm.zrl").MinHeight, -32767);  // empty cells count
  EXPECT_EQ(+HeaderOf("mm.zrl").MaxHeight, 300);
  // Over the set cells only the empty one is left out; with none set the
  // header stays.
  UpdateReliefSetCellRange("mm.zrl");
  EXPECT_EQ(+HeaderOf("mm.zrl").MinHeight, 2);
  EXPECT_EQ(+HeaderOf("mm.zrl").MaxHeight, 300);
  WriteRelief("none.zrl", Header16(1, 70, 5, 9, 0.1f), {std::vector<int16_t>(70, -32767)});
  UpdateReliefSetCellRange("none.zrl");
  EXPECT_EQ(+HeaderOf("none.zrl").MinHeight, 5);
  EXPECT_EQ(+HeaderOf("none.zrl").MaxHeight, 9);
  // A file of 256 bytes or less is left as it is.
  WriteRelief("tiny.zrl", Header16(1, 64, 0, 0, 0.1f), {std::vector<int16_t>(64, 9)});
  UpdateReliefMinMax("tiny.zrl");
  EXPECT_EQ(+HeaderOf("tiny.zrl").MaxHeight, 0);
}

TEST_F(ReliefHeaderTest, RowAccessReachesRowsBeyondTwoGigaUnits) {
  // A sparse relief of 50000 x 50000 cells (5 GB) with a marker in its last
  // stored row, whose unit position is past 2^31 - 1.
  const uint16_t n = 50000;
  WriteRelief("big.zrl", Header16(n, n, 0, 0, 0.1f), {});
  const int64_t lastRow = n - 1;
  // A unit is one cell of two bytes and the header takes 64 of them. 64 + 49999 x 50000 + 7 =
  // 2499950071, above the 2147483647 a signed 32-bit position can hold.
  const int64_t unit = 64 + lastRow * n + 7;
  ASSERT_GT(unit, int64_t(INT32_MAX));
  const int16_t marker = 12345;
  const int fd = ::open(Path("big.zrl").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Lengthens the file without writing its cells, so they read as 0 and need hardly any disk
  // space. Starting the product with int64_t keeps it from overflowing an int.
  ASSERT_EQ(::ftruncate(fd, 128 + int64_t(2) * n * n), 0);
  ASSERT_EQ(::pwrite(fd, &marker, 2, unit * 2), 2);
  ::close(fd);
  // The row functions work through HeightBuffer, so it must have room for a whole row before the
  // first read.
  AllocHeightBuffer(65535);
  int16_t handle = 0;
  OpenElementFile("big.zrl", 11, handle, 2);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(ElementFileSize64(handle), 64 + int64_t(n) * n);
  uint16_t count = 0;
  ReadReliefFileRow(handle, lastRow, n, count);
  EXPECT_EQ(count, n);
  EXPECT_EQ(int16_t(HeightBuffer[7]), marker);
  EXPECT_EQ(HeightBuffer[6], 0);
  // Changes the cell next to the marker and writes the row back, which tests the far position for
  // writing too.
  HeightBuffer[8] = 4321;
  WriteReliefFileRow(handle, lastRow, n, count);
  EXPECT_EQ(count, n);
  CloseFile(handle);
  int16_t back = 0;
  const int rd = ::open(Path("big.zrl").c_str(), O_RDONLY);
  // Reads cell 8 straight from the file, so a position that is wrong in both row functions cannot
  // cancel itself out.
  ASSERT_EQ(::pread(rd, &back, 2, (unit + 1) * 2), 2);
  ::close(rd);
  EXPECT_EQ(back, 4321);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ReliefHeaderTest, LoadFloatReliefKeepsTheFileOrder) {
  const TReliefHeader h = HeaderFloat(2, 2, 1, 4);
  const std::vector<float> cells = {1.5f, 2.5f, 3.5f, 4.0f};  // top row first
  WriteFloatRelief("f.zrs", h, cells);
  TReliefRaster relief;
  LoadFloatRelief("f.zrs", relief);
  ASSERT_EQ(relief.FloatRows.size(), 2u);
  EXPECT_EQ(relief.FloatRows[0][0], 1.5f);
  EXPECT_EQ(relief.FloatRows[0][1], 2.5f);
  EXPECT_EQ(relief.FloatRows[1][1], 4.0f);
  FreeFloatRelief(relief);
  EXPECT_FALSE(relief.HasRows());
  // A short file leaves the missing row at 0.
  WriteFloatRelief("short.zrs", h, {1.5f, 2.5f});
  LoadFloatRelief("short.zrs", relief);
  ASSERT_EQ(relief.FloatRows.size(), 2u);
  EXPECT_EQ(relief.FloatRows[1][0], 0.0f);
  EXPECT_EQ(relief.FloatRows[1][1], 0.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
