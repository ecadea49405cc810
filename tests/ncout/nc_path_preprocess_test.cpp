/*
 * Checks two steps that rewrite a path file: RotatePathForOutput, which turns points by 90
 * degrees, and WrapContoursWithExtents, which puts records around a contour. A test saves records
 * to an element file, runs one step from that file into a work file, loads the result and compares
 * it with a list of expected records. The files live in the fixture's program folder. Both
 * rotation tests set up a headless window first; the framing tests run without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ram_file.h"
#include "ncout/nc_path_preprocess.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class PathPreprocess : public testing::TempProgramFolder {
 protected:
  // The array is allocated, filled and released here, so a test deals in plain vectors and has
  // nothing to free.
  void Save(const std::string& name, const std::vector<TElementRec>& records) {
    TElementArray a;
    AllocElementArrayN(a, int32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) a.Records[i] = records[i];
    uint32_t written = 0;
    SaveElementArray(Path(name), a, written);
    FreeElementArray(a);
  }
  std::vector<TElementRec> Load(const std::string& name) {
    TElementArray a;
    LoadElementArray(Path(name), a);
    // Copied out before the array is freed, since the result must outlive a.Records.
    std::vector<TElementRec> records(a.Records.get(), a.Records.get() + a.Count);
    FreeElementArray(a);
    return records;
  }
};

// Records compared field by field as copies (packed fields bind no references).
void ExpectRecords(const std::vector<TElementRec>& got, const std::vector<TElementRec>& want) {
  // Ends the comparison when the lengths differ; the loop would otherwise index past the end of a
  // shorter want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(+got[i].Op, +want[i].Op) << i;
    EXPECT_FLOAT_EQ(+got[i].X, +want[i].X) << i;
    EXPECT_FLOAT_EQ(+got[i].Y, +want[i].Y) << i;
    EXPECT_FLOAT_EQ(+got[i].Z, +want[i].Z) << i;
  }
}

// The turn maps (x, y) to (-y, x) and keeps Z: (10, 20) becomes (-20, 10) and (0, -3) becomes (3,
// 0). Records 1, 5 and 151 come through untouched, while 27 is turned like a point.
TEST_F(PathPreprocess, QuarterTurnKeepsTheHeader) {
  testing::EnsureHeadlessWindow(800, 600);
  Save("PATH.TMP", {{1, -5, -6, 7}, {5, 30, 40, 0}, {11, 10, 20, 1}, {10, 0, -3, 2},
                    {151, 1, 2, 3}, {27, 1, 1, 1}});
  RotatePathForOutput(Path("PATH.TMP"), Path("VekAR3.TMP"));
  ExpectRecords(Load("VekAR3.TMP"), {{1, -5, -6, 7}, {5, 30, 40, 0}, {11, -20, 10, 1},
                                     {10, 3, 0, 2}, {151, 1, 2, 3}, {27, -1, 1, 1}});
  // The path file is left as it was.
  EXPECT_FLOAT_EQ(+Load("PATH.TMP")[2].X, 10.0f);
}

TEST_F(PathPreprocess, QuarterTurnOfALongPathLosesNothing) {
  testing::EnsureHeadlessWindow(800, 600);
  std::vector<TElementRec> path, turned;
  for (int i = 0; i < 12001; ++i) {
    path.push_back(TElementRec{uint8_t(i % 2 ? 10 : 11), float(i), float(-i), 0});
    // Y went in as -i, so the turned X is -(-i) = i and the turned Y is the old X, also i.
    turned.push_back(TElementRec{uint8_t(i % 2 ? 10 : 11), float(i), float(i), 0});
  }
  Save("PATH.TMP", path);  // no extents in the header: the view fits the points
  RotatePathForOutput(Path("PATH.TMP"), Path("VekAR3.TMP"));
  ExpectRecords(Load("VekAR3.TMP"), turned);
}

// Record 134 holds the centre of the contour's box, and 132 holds the centre's Y times the factor,
// then that Y again. The first box, (0, 0) to (10, 4), has centre (5, 2) and with factor 3 gives
// 132 as (6, 2); the second, (20, 20) to (22, 26), has centre (21, 23) and gives (69, 23). Records
// 151 and 152 stay outside the frames, and 130 closes a frame.
TEST_F(PathPreprocess, ContoursAreFramedByTheirCentre) {
  Save("PATH.TMP", {{151, 0, 0, 0},
                    {11, 50, 50, 0},  // a move followed by a move: left out
                    {11, 0, 0, 0},
                    {10, 10, 0, 1},
                    {10, 10, 4, 1},
                    {10, 0, 4, 1},
                    {152, 0, 0, 0},
                    {11, 20, 20, 0},
                    {12, 22, 26, 1}});
  WrapContoursWithExtents(Path("PATH.TMP"), Path("VekAR2.TMP"), 3.0f);
  ExpectRecords(Load("VekAR2.TMP"), {{151, 0, 0, 0},
                                     {132, 6, 2, 0},
                                     {134, 5, 2, 0},
                                     {11, 0, 0, 0},
                                     {10, 10, 0, 1},
                                     {10, 10, 4, 1},
                                     {10, 0, 4, 1},
                                     {130, 0, 0, 0},
                                     {152, 0, 0, 0},
                                     {132, 69, 23, 0},
                                     {134, 21, 23, 0},
                                     {11, 20, 20, 0},
                                     {12, 22, 26, 1},
                                     {130, 0, 0, 0}});
  EXPECT_EQ(Load("PATH.TMP").size(), 9u);  // a second export frames no frames
}

// 6000 records go in and 15000 come out, five per contour. The points (c, 0) and (c, 2) have
// centre (c, 1), so with factor 1 record 132 is (1, 1) throughout.
TEST_F(PathPreprocess, FramingALongPathWritesEveryBlock) {
  std::vector<TElementRec> path, framed;
  for (int c = 0; c < 3000; ++c) {
    path.push_back(TElementRec{11, float(c), 0, 0});
    path.push_back(TElementRec{10, float(c), 2, 1});
    framed.push_back(TElementRec{132, 1, 1, 0});
    framed.push_back(TElementRec{134, float(c), 1, 0});
    framed.push_back(path[path.size() - 2]);
    framed.push_back(path.back());
    framed.push_back(TElementRec{130, 0, 0, 0});
  }
  Save("PATH.TMP", path);
  WrapContoursWithExtents(Path("PATH.TMP"), Path("VekAR2.TMP"), 1.0f);
  ExpectRecords(Load("VekAR2.TMP"), framed);
}

TEST_F(PathPreprocess, MissingPathGivesAnEmptyWorkFile) {
  WrapContoursWithExtents(Path("NONE.TMP"), Path("VekAR2.TMP"), 1.0f);
  EXPECT_TRUE(Load("VekAR2.TMP").empty());
  // The error code outlives the test, so it is cleared here and nothing left by the missing file
  // reaches the next one.
  PendingErrorCode = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
