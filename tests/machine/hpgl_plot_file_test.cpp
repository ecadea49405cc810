#include "machine/plot/hpgl_plot_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/headless_window.h"
#include "support/plot_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CrLfLines;
using testing::Draw;
using testing::Move;
using Lines = std::vector<std::string>;

TElementRec Layer(float n) { return TElementRec{kOpLayer, n, 0, 0}; }
TElementRec Tool(float station) { return TElementRec{kOpToolLast, 0, 0, station}; }

class HpglPlotFileTest : public testing::PlotterFolder {
 protected:
  Lines Plot(const testing::Records& records) {
    testing::PutRecords("JOB.TMP", records);
    EXPECT_TRUE(WriteHpglPlotFile("JOB.TMP", "out.plt"));
    return CrLfLines(ReadFile("out.plt"));
  }
  Lines Out(const testing::Records& records) {
    testing::PutRecords("JOB.TMP", records);
    EXPECT_TRUE(WriteOutFile("JOB.TMP", "out.OUT"));
    return CrLfLines(ReadFile("out.OUT"));
  }
};

TEST_F(HpglPlotFileTest, OffsetsStepAndPenOfTheLayer) {
  Plotter([](TPlotterSettingsRec& s) {
    s.Step = 0.05f;
    s.OffsetX = 5;
    s.OffsetY = -3;
    s.Separator = ' ';
  });
  // VS: the default pen speed 38.1 rounded.
  EXPECT_EQ(Plot({Layer(2), Move(1.2f, 2.4f), Draw(4, 2.4f)}),
            (Lines{"IN;", "VS38;", "SP3;", "PU29 45;", "PD85 45;", "PU0 0;", "SP0;"}));
  // Every line ends with CR LF, the last too.
  EXPECT_EQ(ReadFile("out.plt").substr(ReadFile("out.plt").size() - 6), "SP0;\r\n");
}

TEST_F(HpglPlotFileTest, TouchedPointsGetAStrokeAndPensChangeOnce) {
  Plotter([](TPlotterSettingsRec& s) { s.Separator = ','; });
  EXPECT_EQ(Plot({Move(10, 10), Draw(10, 10), Move(20, 20)}),
            (Lines{"IN;", "VS38;", "SP1;", "PU400,400;", "PD400,400;", "PD399,400;", "PU800,800;",
                   "PU0,0;", "SP0;"}));
  // Layer 9 is pen 10, the character after '9'; a second switch to it and a
  // tool of the same station write nothing; coordinates are held to 1000000.
  EXPECT_EQ(Plot({Layer(9), Layer(9), Tool(10), Move(30000, 0)}),
            (Lines{"IN;", "VS38;", "SP:;", "PU1000000,0;", "PU0,0;", "SP0;"}));
  // One record: the start lines only.
  EXPECT_EQ(Plot({Move(1, 1)}), (Lines{"IN;", "VS38;"}));
}

TEST_F(HpglPlotFileTest, EscapeLeavesTheFileWithoutItsClosingLines) {
  testing::EnsureHeadlessWindow();
  SilentMode = 0;
  PushKey(27);
  PushKey('y');  // yes, stop
  PushKey(13);   // the error box
  const uint32_t before = LastMessageBox().shownCount;
  EXPECT_EQ(Plot({Move(0, 0), Draw(1, 0)}), (Lines{"IN;", "VS38;", "SP1;", "PU0 0;", "PD40 0;"}));
  // The question and then the error box of text 8.
  EXPECT_EQ(LastMessageBox().shownCount - before, 2u);
}

TEST_F(HpglPlotFileTest, OutFileLines) {
  EXPECT_EQ(Out({Layer(1), Move(0.5f, 7), Draw(-3.25f, 7), Tool(2), Draw(-2600, 0)}),
            (Lines{"3072,0,0", "5,2,0", "3,50,700", "4,-325,700", "4,-200000,0", "2,0,0"}));
  // Pen 1 before the first point; halves go to the even neighbour
  // (0.125 mm is 12.5 hundredths).
  EXPECT_EQ(Out({Move(1, -2), Draw(0.125f, 4), Tool(3), Tool(3)}),
            (Lines{"3072,0,0", "5,1,0", "3,100,-200", "4,12,400", "5,3,0", "2,0,0"}));
  EXPECT_EQ(Out({}), (Lines{"3072,0,0", "2,0,0"}));
}

TEST_F(HpglPlotFileTest, ShortWriteIsReportedAndNoHalfFileReplacesTheOld) {
  WriteFile("out.OUT", "old");
  testing::Records many;
  for (int i = 0; i < 20000; ++i) many.push_back(Draw(float(i), 1));
  testing::PutRecords("JOB.TMP", many);
  {
    testing::FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteOutFile("JOB.TMP", "out.OUT"));
  }
  EXPECT_NE(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile("out.OUT"), "old");
  EXPECT_FALSE(Exists("out.OUT.part"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
