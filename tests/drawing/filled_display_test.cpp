// Closed contours crossed by scan lines: the measured area of a square, the
// marks of nested contours of one turning sense, and duplicate removal.
#include "drawing/filled_display.h"

#include <gtest/gtest.h>

#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

using testing::Square;

class FilledDisplay : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    savedTop_ = ViewTop;
    savedBottom_ = ViewBottom;
    ViewTop = 1000;
    ViewBottom = -1000;
  }
  void TearDown() override {
    ViewTop = savedTop_;
    ViewBottom = savedBottom_;
    TempProgramFolder::TearDown();
  }
  // Collects the file's closed contours and measures them at the step.
  double Measure(const Records& records, float step, bool& overlap) {
    testing::PutRecords("L.TMP", records);
    RamFile ram;
    RamFileInit(ram);
    bool abort = false;
    CollectClosedContours(abort, "L.TMP", ram, 14, 10);
    EXPECT_FALSE(abort);
    double sum = 0;
    ScanFillRamFile(abort, ram, 5, sum, true, step);
    overlap = FillOverlapFound;
    EXPECT_FALSE(abort);
    RamFileClear(ram);
    return sum * step;
  }
  float savedTop_ = 0, savedBottom_ = 0;
};

TEST_F(FilledDisplay, SquareAreaLiesWithinOneStrip) {
  bool overlap = false;
  EXPECT_NEAR(Measure(Square(0, 0, 10, 10), 0.1f, overlap), 100, 1.0);
  EXPECT_FALSE(overlap);
  // An open contour counts nothing; a contour ending near its start is closed.
  Records nearlyClosed{Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0.0005f)};
  EXPECT_NEAR(Measure(nearlyClosed, 0.1f, overlap), 100, 1.0);
  EXPECT_EQ(Measure({Move(0, 0), Draw(10, 0), Draw(10, 10)}, 0.1f, overlap), 0);
}

TEST_F(FilledDisplay, NestedSquaresOfOneSenseAreMarkedOppositeSensesGiveTheRing) {
  bool overlap = false;
  Records ring = Square(0, 0, 10, 10);
  const Records hole = Square(2, 2, 8, 8, false);
  ring.insert(ring.end(), hole.begin(), hole.end());
  EXPECT_NEAR(Measure(ring, 0.1f, overlap), 64, 1.0);
  EXPECT_FALSE(overlap);

  Records same = Square(0, 0, 10, 10);
  const Records inner = Square(2, 2, 8, 8);
  same.insert(same.end(), inner.begin(), inner.end());
  Measure(same, 0.1f, overlap);
  EXPECT_TRUE(overlap);  // marked; the area report then shows text 58
}

TEST_F(FilledDisplay, LaterDuplicateContoursAreRemoved) {
  Records file = Square(0, 0, 10, 10);
  const Records again = Square(0, 0, 10, 10);
  const Records reversed = Square(0, 0, 10, 10, false);
  file.insert(file.end(), again.begin(), again.end());
  file.insert(file.end(), reversed.begin(), reversed.end());
  testing::PutRecords("D.TMP", file);
  const uint32_t boxes = testing::CountMessageBoxes([] { RemoveDuplicateContours("D.TMP"); });
  const Records out = testing::GetRecords("D.TMP");
  EXPECT_EQ(out.size(), 10u);  // the first and the reversed one stay
  EXPECT_EQ(+out[6].X, 0.0f);
  EXPECT_EQ(+out[6].Y, 10.0f);
  EXPECT_EQ(boxes, 1u);  // "1 ... removed"
}

TEST_F(FilledDisplay, SplitSendsClosedAndOpenContoursApart) {
  Records file{Move(0, 0), Draw(5, 0), Draw(5, 5), Draw(0, 0.0005f)};  // closed, ends near
  const Records open{Move(10, 0), Draw(20, 0), Draw(20, 5)};
  const Records two{Move(30, 0), Draw(30, 0)};  // two records: open
  file.insert(file.end(), open.begin(), open.end());
  file.insert(file.end(), two.begin(), two.end());
  testing::PutRecords("L.TMP", file);
  bool abort = false;
  SplitClosedOpen(abort, "L.TMP", "C.TMP", 3, "O.TMP", 4);
  EXPECT_FALSE(abort);
  const Records closed = testing::GetRecords("C.TMP"), rest = testing::GetRecords("O.TMP");
  ASSERT_EQ(closed.size(), 5u);  // closed exactly on its start
  EXPECT_EQ(+closed.back().X, 0.0f);
  EXPECT_EQ(+closed.back().Y, 0.0f);
  EXPECT_EQ(rest.size(), 5u);
  EXPECT_EQ(testing::GetRecords("L.TMP").size(), file.size());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
