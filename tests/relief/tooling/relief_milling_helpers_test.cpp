// The relief milling helpers: depth paths from contour files, the path
// layer header, the correction-kind menu, shares of sums, the widening by
// the cell size and the relief path mark.
#include "relief/tooling/relief_milling_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../model/relief_fixture.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "shell/path_layers.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

// These tests run the milling helpers on small files written to a temporary place and read the
// results back record by record. Contours go in through PutRecords, the helper writes its path,
// and GetRecords with Text turns both the result and the expectation into lines that can be
// compared. The remaining cases check plain arithmetic, the bytes changed in the settings section
// and the records that open a path layer.
class ReliefMillingHelpersTest : public testing::ReliefFixture {
 protected:
  static std::string Text(const Records& records) {
    std::string s;
    for (const auto& r : records)
      s += std::to_string(r.Op) + " " + std::to_string(r.X) + " " + std::to_string(r.Y) + " " +
           std::to_string(r.Z) + "\n";
    return s;
  }
};

TEST_F(ReliefMillingHelpersTest, ADepthPathPlungesAtEachContoursFirstPointAndSkipsOtherRecords) {
  // The move to (0, 0) is followed at once by another move, and the one to (4, 4) by nothing, so
  // neither reaches the path. The source Z of 5 is dropped too: moves get 0 and draws the depth.
  testing::PutRecords(Path("c.TMP"), Records{{12, 2, 2, 5}, {11, 0, 0, 5}, {11, 1, 0, 5},
                                             {12, 1, 1, 5}, {12, 3, 1, 5}, {27, 9, 9, 9},
                                             {11, 4, 4, 0}});
  WriteDepthPath(Path("c.TMP"), Path("p.TMP"), true, -0.8f, 3);
  EXPECT_EQ(Text(testing::GetRecords(Path("p.TMP"))),
            Text(Records{{12, 2, 2, -0.8f}, {11, 1, 0, 0}, {12, 1, 0, -0.8f},
                         {12, 1, 1, -0.8f}, {12, 3, 1, -0.8f}}));
  // A contour of a move and 599 draws crosses the 500-record buffer whole.
  Records contour{{11, 0, 0, 0}};
  for (int i = 1; i <= 599; ++i) contour.push_back({12, float(i), 0, 0});
  testing::PutRecords(Path("long.TMP"), contour);
  WriteDepthPath(Path("long.TMP"), Path("lp.TMP"), true, -1, 3);
  const Records path = testing::GetRecords(Path("lp.TMP"));
  // One move, one plunge at the same point and 599 draws make 601 records, so the last draw has
  // index 600.
  ASSERT_EQ(path.size(), 601u);
  EXPECT_EQ(float(path[600].X), 599.0f);
  EXPECT_EQ(float(path[600].Z), -1.0f);
  // A missing contour file writes nothing, not even an empty path.
  WriteDepthPath(Path("none.TMP"), Path("np.TMP"), true, -1, 3);
  EXPECT_FALSE(FileExists(Path("np.TMP")));
}

TEST_F(ReliefMillingHelpersTest, DepthPathStartsEachContourWithAMoveAndPlunge) {
  using testing::Records;
  testing::PutRecords(Path("contours.TMP"), Records{{11, 0, 0, 3}, {10, 1, 0, 3}, {12, 1, 1, 3},
                                                      {11, 4, 4, 0}, {11, 5, 5, 0}, {10, 6, 5, 0}});
  // The record already in the path file shows what the flag does: false appends behind it, true
  // starts the file anew.
  testing::PutRecords(Path("path.TMP"), Records{{1, 9, 9, 9}});
  WriteDepthPath(Path("contours.TMP"), Path("path.TMP"), false, 0.4f, 3);
  // Op 10 comes out as a draw with op 12, just like a source 12. The lone move to (4, 4) is
  // dropped again.
  const Records expected{{1, 9, 9, 9},      {11, 0, 0, 0},    {12, 0, 0, 0.4f}, {12, 1, 0, 0.4f},
                         {12, 1, 1, 0.4f},  {11, 5, 5, 0},    {12, 5, 5, 0.4f}, {12, 6, 5, 0.4f}};
  EXPECT_EQ(Text(testing::GetRecords(Path("path.TMP"))), Text(expected));
  WriteDepthPath(Path("contours.TMP"), Path("path.TMP"), true, 0.4f, 3);
  // Without the old record, two contours of four and three records remain.
  EXPECT_EQ(testing::GetRecords(Path("path.TMP")).size(), 7u);
}

TEST_F(ReliefMillingHelpersTest, SharesAndCellWidening) {
  // The share is taken from the sum of the first two values: (2 + 6) * 25 / 100 = 2.
  EXPECT_FLOAT_EQ(PercentOfSum(2, 6, 25), 2.0f);
  EXPECT_FLOAT_EQ(PercentOfSum(3, 1, 50), 2.0f);
  // Kinds 0 and 1 add twice the larger cell side, the other kinds listed add it once: 0.2 and 0.25
  // give 0.5 for kind 0 but 0.25 for kind 3.
  const struct {
    int32_t kind;
    float cellY, cellX, added;
  } cases[] = {{0, 0.2f, 0.25f, 0.5f}, {3, 0.2f, 0.25f, 0.25f}, {1, 0.1f, 0.2f, 0.4f},
               {2, 0.1f, 0.2f, 0.2f},  {8, 0.1f, 0.2f, 0.2f},   {9, 0.3f, 0.2f, 0.3f}};
  for (const auto& c : cases) {
    float a = 1, b = 2;
    GrowByCellSize(a, b, c.kind, c.cellY, c.cellX);
    EXPECT_FLOAT_EQ(a, 1 + c.added) << c.kind;
    EXPECT_FLOAT_EQ(b, 2 + c.added) << c.kind;
  }
}

TEST_F(ReliefMillingHelpersTest, ThePathMarkAndItsValueGoIntoTheReliefSettings) {
  std::vector<uint8_t> before(kReliefSettingsBytes);
  ReadSection(5, before.data(), kReliefSettingsBytes);
  MarkReliefPathDone(-4.5f);
  std::vector<uint8_t> after(kReliefSettingsBytes);
  ReadSection(5, after.data(), kReliefSettingsBytes);
  EXPECT_EQ(after[2723], 1);
  float v;
  // The value starts at the odd offset 13, so it is copied out bytewise instead of being read
  // through a float pointer.
  std::memcpy(&v, after.data() + 13, 4);
  EXPECT_EQ(v, -4.5f);
  // Beyond the mark at 2723 and the four value bytes 13 to 16, the section must stay byte for byte
  // as it was.
  for (size_t i = 0; i < after.size(); ++i)
    if (i != 2723 && (i < 13 || i > 16)) {
      EXPECT_EQ(after[i], before[i]) << i;
    }
}

TEST_F(ReliefMillingHelpersTest, APathLayerStartsWithTheToolsHeaderOnly) {
  TToolRec tool{};
  InitToolRec(tool, 3);
  tool.BallRadius = 1.25f;
  // The tool is stored under number 7 first, because the layer is begun with that number alone.
  SetToolRec(tool, 7);
  BeginReliefPathLayer(1, 7);
  const Records h = testing::GetRecords(PathLayerFileName(1));
  ASSERT_EQ(h.size(), 12u);
  const uint8_t ops[] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(h[i].Op, ops[i]) << i;
  EXPECT_EQ(float(h[9].X), 40.0f);  // machining kind: relief paths
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
