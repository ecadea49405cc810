/*
 * Checks the Datron macro program line by line, from the header through tool changes, feeds and
 * arcs to the parking move, and also the tool description line and a cancelled export. Most tests
 * hand records, a start point, a tool-number letter and a park point to the fixture's Write, which
 * returns the text split into lines. Body then cuts off the header, so that a test can compare
 * only the machining part. The work area is global and shows up in the output, so the fixture sets
 * it before each test and restores it afterwards.
 */
#include "exchange/machines/datron_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/header_tools.h"
#include "support/element_file_io.h"
#include "support/export_files.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using Lines = std::vector<std::string>;

// A quarter turn in radians; the program has to show it as 90 degrees.
constexpr float kQuarter = 1.57079633f;

class DatronTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    savedArea_ = WorkArea;
    // The far corner supplies the 100 and 50 of the expected "wdef" line.
    WorkArea = TBoxRec{{1, 0, 0}, {5, 100, 50}};
    testing::SetExportArcTolerance(0);
  }
  void TearDown() override {
    WorkArea = savedArea_;
    SilentProgramFolder::TearDown();
  }
  Lines Write(const Records& records, const TElementRec& start, char tools, const TElementRec& park) {
    PutRecords("job.TMP", records);
    EXPECT_TRUE(WriteDatronProgram("job.TMP", Path("out.MCR"), start, tools, park));
    return testing::CrLfLines(ReadFile("out.MCR"));
  }
  // The lines after the "wdef" line.
  static Lines Body(const Lines& all) {
    // Without a "wdef" line the result is empty, so a comparison with expected lines fails instead
    // of running past the end.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].rfind("wdef ", 0) == 0) return Lines(all.begin() + long(i) + 1, all.end());
    return {};
  }
  TBoxRec savedArea_{};
};

TEST_F(DatronTest, FlatDrawingFromTheFirstPointWithHeaderAndPark) {
  const Lines all = Write({Move(1, 2), Draw(3, 2)}, {kOpMove, 1, 2, 5}, 'J', {0, 0, 0, 0});
  ASSERT_GE(all.size(), 8u);
  EXPECT_EQ(all[0].rfind("!", 0), 0u);
  EXPECT_EQ(all[0].back(), '!');
  // The text literal is broken after the hex escape because the following "c" is itself a hex
  // digit and would be read into it.
  EXPECT_EQ(Lines(all.begin() + 1, all.begin() + 8),
            (Lines{"!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\x84" "che!", " ", "_sprache 0;",
                   "Dimension 1;", " ", " ", "wdef 100, 50, 0, 0, 0, 1, 0"}));
  // Rapid moves and draws at the start height; no plunge at draw depth 0.
  EXPECT_EQ(Body(all), (Lines{"Axyz 1,1,2,5,0,0;", "Drehzahl 3, 30, 0, 0;", "Axyz 1,1,2,5,0,0;",
                              "Vorschub 1, 1, 1, 1;", "Axyz 0,3,2,5,0,0;", "Axyz 1,3,2,0,0,0;",
                              "Park", ";!Programmende!"}));
}

TEST_F(DatronTest, ToolDepthsGiveClearanceRapidsAndNegativeDraws) {
  // Op 156 holds feed 2, depth 1.5 and clearance 4; 155 adds the plunge feed 0.5, and 157 the
  // speed and station 3.
  const Records job{{150, 3, 0.1f, 30}, {155, 0, 0, 0.5f}, {156, 2, 1.5f, 4}, {157, 24000, 0, 3},
                    Move(0, 0), Draw(10, 0), {kOpBlockEnd, 0, 0, 0}};
  const Lines all = Write(job, {0, 0, 0, 0}, 'J', {kOpMove, -9999.999f, -9999.999f, 10});
  EXPECT_NE(std::find(all.begin(), all.end(), ";!(T3 FrS=0.1 FWi=30 SnR=3 FEt=1.5  )!"), all.end());
  // The speed 24000 is written as 24. The rapid runs at clearance 4, the plunge and draw at -1.5,
  // depths being negative below the surface. With -9999.999 as park X and Y the tool only lifts to
  // 10 where it stands, and no "Park" line follows.
  EXPECT_EQ(Body(all), (Lines{"Werkzeug 3, 0, 0, 1;", "Fdurch 0.2, 0.2, 1;", "Drehzahl 3, 24, 0, 0;",
                              "Axyz 1,0,0,4,0,0;", "Vorschub 2, 0.5, 2, 2;", "Axyz 0,0,0,-1.5,0,0;",
                              "Axyz 0,10,0,-1.5,0,0;", "Axyz 1,10,0,10,0,0;", ";!Programmende!"}));
}

TEST_F(DatronTest, ToolChangesArcsAndParkPositions) {
  // The same station twice gives one change; without tool numbers it is 0.
  const Lines same = Body(Write({{157, 30000, 0, 2}, {157, 30000, 0, 2}}, {0, 0, 0, 0}, 'N', {0, 0, 0, 0}));
  EXPECT_EQ(std::count_if(same.begin(), same.end(), [](const std::string& l) { return l.rfind("Werkzeug", 0) == 0; }), 1);
  EXPECT_EQ(same.front(), "Werkzeug 0, 0, 0, 1;");

  const Lines arcs = Body(Write({Move(5, 0), {13, 5, 0, kQuarter}, Move(0, 0), {13, 2.5f, 0, -kQuarter}},
                                {0, 0, 0, 0}, 'J', {kOpMove, 20, 30, 2}));
  // The first value is the diameter, twice the length of the arc record's X and Y: 5 gives 10 and
  // 2.5 gives 5. A negative sweep is written as -90, and the 0 before it becomes -360.
  EXPECT_NE(std::find(arcs.begin(), arcs.end(), "Kreis 10,0,0,0,0,90,0,0,2,1,0;"), arcs.end());
  EXPECT_NE(std::find(arcs.begin(), arcs.end(), "Kreis 5,0,0,-360,0,-90,0,0,2,1,0;"), arcs.end());
  // Park "N": the retract where the tool stands, then the park point.
  ASSERT_GE(arcs.size(), 3u);
  EXPECT_EQ(Lines(arcs.end() - 2, arcs.end()), (Lines{"Axyz 1,20,30,2,0,0;", ";!Programmende!"}));
}

TEST_F(DatronTest, ToolLineNamesTheShape) {
  TToolRec tool{};
  InitToolRec(tool, 0);
  tool.Station = 7;
  tool.TipRadius = 0.5f;
  tool.BallRadius = 1.25f;
  tool.FlankAngle = 45;
  tool.ShaftRadius = 3;
  tool.PlungeDepth = 2;
  // The name carries its length in byte 0 and its characters from byte 1, with no terminator
  // needed.
  tool.Name[0] = 8;
  std::memcpy(tool.Name + 1, "V-cutter", 8);
  std::string line;
  FormatToolLine(tool, line);
  EXPECT_EQ(line, "T7 FrS=0.5 FrK=1.25 FWi=45 SnR=3 FEt=2  V-cutter");
}

TEST_F(DatronTest, CancelledOptionsWriteNothing) {
  PutRecords("job.TMP", {Move(1, 2), Draw(3, 2)});
  ClearKeyQueue();
  // Esc has to be waiting before the call, since the options are asked for inside it.
  PushKey(27);
  EXPECT_FALSE(ExportDatron("job.TMP", Path("out.MCR")));
  EXPECT_FALSE(Exists("out.MCR"));
  // Leaves no key behind for a later test to pick up.
  ClearKeyQueue();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
