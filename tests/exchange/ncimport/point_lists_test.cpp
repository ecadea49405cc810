#include "exchange/ncimport/point_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/element_file_utils.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Records;

class PointListsTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
  }
  Records Doc(const std::string& text) {
    WriteFile("p.doc", text);
    testing::PutRecords("target.TMP", {});
    ReadDocPoints("p.doc", "target.TMP", kPointListSpacing);
    return GetRecords("target.TMP");
  }
  Records Fia(const std::string& text) {
    WriteFile("p.fia", text);
    testing::PutRecords("target.TMP", {});
    ReadFiaPoints("p.fia", "target.TMP", kPointListSpacing);
    return GetRecords("target.TMP");
  }
};

void Expect(const Records& got, const Records& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(int(got[i].Op), int(want[i].Op)) << what << " #" << i;
    EXPECT_FLOAT_EQ(got[i].X, want[i].X) << what << " #" << i;
    EXPECT_FLOAT_EQ(got[i].Y, want[i].Y) << what << " #" << i;
    EXPECT_FLOAT_EQ(got[i].Z, want[i].Z) << what << " #" << i;
  }
}

TEST_F(PointListsTest, DocLinesGiveOneContourOfThreeNumbersEach) {
  struct Case {
    std::string text;
    Records want;
  } cases[] = {
      {"10, 20, -1.5\n", {{kOpMove, 10, 20, -1.5f}}},
      // The exponent, with "e" after a digit as well as "E".
      {"1.5e1; 2; -0.5\n1.5E2 0 0\n", {{kOpMove, 15, 2, -0.5f}, {kOpDraw3D, 150, 0, 0}}},
      {"0 0 0\n1e-1 0 0\n", {{kOpMove, 0, 0, 0}, {kOpDraw3D, 0.1f, 0, 0}}},
      // A third line of text stops the reading after two points.
      {"0 0 0\n5 5 -1\nsome text\n9 9 9\n", {{kOpMove, 0, 0, 0}, {kOpDraw3D, 5, 5, -1}}},
      // Points 0.004 apart give only the first.
      {"0 0 0\n0.004 0.004 -1\n", {{kOpMove, 0, 0, 0}}},
      // Damaged: cut short, garbage, huge and overlong lines end the contour.
      {"1 1 1\n2 2", {{kOpMove, 1, 1, 1}}},
      {"1 1 1\n2 - 2\n", {{kOpMove, 1, 1, 1}}},
      {"1 1 1\n\xff\x01\n2 2 2\n", {{kOpMove, 1, 1, 1}}},
      {"1 1 1\n2 2 1e999\n", {{kOpMove, 1, 1, 1}}},
      {"1 1 1\n2 2 " + std::string(4000, '5') + "\n", {{kOpMove, 1, 1, 1}}},
  };
  for (const Case& c : cases) Expect(Doc(c.text), c.want, c.text.substr(0, 30));
  // An empty file writes nothing.
  EXPECT_TRUE(Doc("").empty());
}

TEST_F(PointListsTest, FiaWordsKeepTheirValuesAndMStartsANewContour) {
  Expect(Fia("X0 Y0 Z-1\nX10 Y0\nM02\nX20 Y0\n"),
         {{kOpMove, 0, 0, 0},
          {kOpDraw3D, 0, 0, -1},
          {kOpDraw3D, 10, 0, -1},
          {kOpMove, 20, 0, 0},
          {kOpDraw3D, 20, 0, -1}},
         "contours");
  Expect(Fia("X1.5E2 Y2 Z-0.5\n"), {{kOpMove, 150, 2, 0}, {kOpDraw3D, 150, 2, -0.5f}}, "exponent");
  // A word without a readable number ends the line's scan; the file goes on.
  Expect(Fia("X1 Y1 Z0\nX2 Yq Z9\nX3\n"),
         {{kOpMove, 1, 1, 0}, {kOpDraw3D, 1, 1, 0}, {kOpDraw3D, 2, 1, 0}, {kOpDraw3D, 3, 1, 0}},
         "damaged word");
  // No point at all: nothing written.
  EXPECT_TRUE(Fia("M02\n(nothing)\n").empty());
  EXPECT_TRUE(Fia("X").empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
