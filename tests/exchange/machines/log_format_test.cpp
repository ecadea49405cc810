/*
 * Checks the LOG import and export through real files in a temporary folder. The import tests
 * write a program text, read it into an emptied element file and compare the decoded records; the
 * export test compares the written text line by line, and the last test chains both directions. A
 * text is a header in braces, whose scale, offset and INFO value change how coordinates are read,
 * then body lines that move, draw, bend or set a tool.
 */
#include "exchange/machines/log_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/export_files.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using Lines = std::vector<std::string>;

// SCALE=1000 gives a factor of 1, so body values arrive as written. The closing brace ends the
// header, and the tests append their body lines straight after it.
constexpr const char* kHead = ">\tKOPF\r\n{\r\nV=3.0\r\nSCALE=1000\r\n}\r\n";

class LogFormatTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    // With tolerance 0 arcs are exported as they stand, not fitted first; the export test needs
    // its arc record to give exactly one KWP line.
    testing::SetExportArcTolerance(0);
  }
  // Empties the target first, so a test that imports several texts sees only the records of the
  // latest. A text that yields no records must still count as a successful import here.
  Records Import(const std::string& text) {
    WriteFile("in.LOG", text);
    PutRecords("layer.TMP", {});
    EXPECT_TRUE(ImportLog(Path("in.LOG"), "layer.TMP"));
    return GetRecords("layer.TMP");
  }
  // Drops tool header and block end records, so that paths can be compared whatever tools surround
  // them.
  static Records Geometry(const Records& all) {
    Records out;
    for (const TElementRec& r : all)
      if (r.Op == kOpMove || r.Op == kOpDraw || r.Op == kOpDraw3D) out.push_back(r);
    return out;
  }
  // The ASSERT leaves only this helper and keeps back() off an empty list; the calling test goes
  // on.
  static void ExpectEnd(const Records& r, float x, float y) {
    ASSERT_FALSE(r.empty());
    EXPECT_NEAR(r.back().X, x, 1e-4);
    EXPECT_NEAR(r.back().Y, y, 1e-4);
  }
};

TEST_F(LogFormatTest, HeaderScaleMirrorAndOffset) {
  struct Case {
    const char* header;
    float x, y, z;
  };
  // The factor is 1000 / SCALE and applies to X and Y only: SCALE=250 turns (1, 2) into (4, 8)
  // while Z stays 0.5. The offset is added before scaling, so OFFSET=1,1,1 with SCALE=500 gives
  // (1+1)*2 = 4, (2+1)*2 = 6 and Z 0.5+1 = 1.5. INFO=MGCAD negates Y, before or after the SCALE
  // line. Without SCALE the factor is 1.
  const Case cases[] = {
      {"SCALE=1000\r\n", 1, 2, 0.5f},
      {"SCALE=250\r\n", 4, 8, 0.5f},
      {"INFO=MGCAD\r\nSCALE=1000\r\n", 1, -2, 0.5f},
      {"SCALE=100\r\nINFO=MGCAD\r\n", 10, -20, 0.5f},
      {"OFFSET=1,1,1\r\nSCALE=500\r\n", 4, 6, 1.5f},
      {"INFO=ZARN\r\nSIZE=0\t0\t9\t9\t9\r\n", 1, 2, 0.5f},
  };
  for (const Case& c : cases) {
    const Records r = Import(std::string(">\tKOPF\r\n{\r\n") + c.header + "}\r\nGD\t1\t2\t0.5\r\n");
    ASSERT_EQ(r.size(), 1u) << c.header;
    EXPECT_EQ(int(r[0].Op), int(kOpDraw3D)) << c.header;
    EXPECT_FLOAT_EQ(testing::V(r[0].X), c.x) << c.header;
    EXPECT_FLOAT_EQ(testing::V(r[0].Y), c.y) << c.header;
    EXPECT_FLOAT_EQ(testing::V(r[0].Z), c.z) << c.header;
  }
}

TEST_F(LogFormatTest, PointKeywordsMoveAndDrawAbsoluteRelativeAndPolar) {
  const Records r = Import(std::string(kHead) +
                           "GEO 1 1\r\nGE 3 1\r\nGR 0 2\r\nGRO 1 0\r\nGW 2 90\r\nGWO 1 180\r\n"
                           "GDO 0 0 4\r\nGDU 1 1 2\r\n");
  // Each row is Op, X, Y, Z, with 11 a move, 10 a draw and 12 a 3D draw. Relative and polar steps
  // start from the last point: GR 0 2 takes (3, 1) to (3, 3), and GW 2 90 takes (4, 3) to (4, 5).
  // The Z of GDU is absolute: 2 after 4, not 6.
  const std::vector<std::vector<float>> want{{11, 1, 1, 0}, {10, 3, 1, 0}, {10, 3, 3, 0},
                                             {11, 4, 3, 0}, {10, 4, 5, 0}, {11, 3, 5, 0},
                                             {11, 0, 0, 4}, {12, 1, 1, 2}};
  ASSERT_EQ(r.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(int(r[i].Op), int(want[i][0])) << i;
    EXPECT_NEAR(r[i].X, want[i][1], 1e-5) << i;
    EXPECT_NEAR(r[i].Y, want[i][2], 1e-5) << i;
    EXPECT_NEAR(r[i].Z, want[i][3], 1e-5) << i;
  }
}

TEST_F(LogFormatTest, ArcsAndCirclesEndWhereTheirValuesSay) {
  struct Case {
    const char* line;
    float cx, cy, r, endX, endY;
    bool passesBelow;  // some point lies well below the X axis
  };
  // All arcs start at (5, 0). KWP and KWN take radius, heading at the start and sweep: KWN 5 270
  // 90 sets off downwards and turns clockwise about (0, 0) to (0, -5). KE and KEN take centre and
  // end point; KE goes clockwise, here the long way through 270 degrees, KEN counter-clockwise.
  const Case cases[] = {
      {"KWP 5 90 90", 0, 0, 5, 0, 5, false},
      {"KWN 5 270 90", 0, 0, 5, 0, -5, true},
      {"KE 0 0 0 5", 0, 0, 5, 0, 5, true},
      {"KEN 0 0 0 5", 0, 0, 5, 0, 5, false},
  };
  for (const Case& c : cases) {
    const Records r = Import(std::string(kHead) + "GEO 5 0\r\n" + c.line + "\r\n");
    ASSERT_GE(r.size(), 3u) << c.line;
    for (size_t i = 1; i < r.size(); ++i) {
      EXPECT_EQ(int(r[i].Op), int(kOpDraw)) << c.line;
      EXPECT_NEAR(std::hypot(r[i].X - c.cx, r[i].Y - c.cy), c.r, 1e-3) << c.line;
    }
    ExpectEnd(r, c.endX, c.endY);
    // The limit of -1 leaves room for rounding at Y = 0, while the arcs that do pass below reach
    // -5.
    const bool below = std::any_of(r.begin(), r.end(), [](const TElementRec& p) { return p.Y < -1; });
    EXPECT_EQ(below, c.passesBelow) << c.line;
  }
  // A full circle starts with a draw from the last output point.
  const Records circle = Import(std::string(kHead) + "GEO 10 10\r\nKV 3 0 0\r\n");
  ASSERT_GE(circle.size(), 4u);
  EXPECT_EQ(int(circle[1].Op), int(kOpDraw));
  EXPECT_NEAR(std::hypot(circle[1].X, circle[1].Y), 3.0, 1e-3);
  ExpectEnd(circle, 3, 0);
}

TEST_F(LogFormatTest, CurvesOfAtMostSevenPoints) {
  // EB 3 takes the next three points as control points after the current one; the fourth GE is an
  // ordinary line again.
  const Records curve = Import(std::string(kHead) + "GEO 0 0\r\nEB 3\r\nGE 0 10\r\nGE 10 10\r\nGE 10 0\r\nGE 20 0\r\n");
  ASSERT_GE(curve.size(), 4u);
  // One curve from (0, 0) to (10, 0) between its control points, then a line.
  ExpectEnd(Records(curve.begin(), curve.end() - 1), 10, 0);
  ExpectEnd(curve, 20, 0);
  // The curve stays within the hull of its control points, so Y keeps between 0 and 10.
  for (size_t i = 1; i + 1 < curve.size(); ++i) {
    EXPECT_GT(testing::V(curve[i].Y), -1e-3);
    EXPECT_LE(testing::V(curve[i].Y), 10.0f + 1e-3f);
  }
  // More than seven points do not fit the store: the curve is refused and the
  // points are drawn as lines.
  const Records refused = Import(std::string(kHead) + "GEO 0 0\r\nEB 8\r\nGE 0 10\r\nGE 10 10\r\n");
  ASSERT_EQ(refused.size(), 3u);
  ExpectEnd(refused, 10, 10);
}

TEST_F(LogFormatTest, ToolLinesWriteOneHeaderPerChange) {
  // Feeds alone change no tool.
  EXPECT_EQ(Import(std::string(kHead) + "MV 100\r\nMVZ 50\r\nGEO 0 0\r\nGE 1 0\r\n").size(), 2u);
  const Records r = Import(std::string(kHead) +
                           "MV 100\r\nMAF 0.5\r\nMAS 2000\r\nWD 3 0.25 60\r\nGEO 0 0\r\nGE 1 0\r\n");
  // 12 header records, the move, the draw and the block end that closes the tool's block.
  ASSERT_EQ(r.size(), 15u);
  // Gives the first record with this op, which must occur in r.
  const auto at = [&](uint8_t op) {
    return *std::find_if(r.begin(), r.end(), [&](const TElementRec& x) { return x.Op == op; });
  };
  EXPECT_EQ(int(r[0].Op), 1);
  EXPECT_FLOAT_EQ(testing::V(at(156).X), 6.0f);      // 100 per second, in metres per minute
  EXPECT_FLOAT_EQ(testing::V(at(156).Y), 0.5f);      // plunge depth
  EXPECT_FLOAT_EQ(testing::V(at(156).Z), 1000.0f);   // clearance held to its limit
  EXPECT_FLOAT_EQ(testing::V(at(157).Z), 3.0f);      // station
  EXPECT_FLOAT_EQ(testing::V(at(150).Y), 0.25f);     // tip radius
  EXPECT_FLOAT_EQ(testing::V(at(150).Z), 30.0f);     // half the angle
  EXPECT_EQ(int(r[12].Op), int(kOpMove));
  EXPECT_EQ(int(r.back().Op), int(kOpBlockEnd));
}

TEST_F(LogFormatTest, ScaleZeroAndHostileNumbersReadSafely) {
  // Message boxes must be on for the one about SCALE=0 to be counted; the values are then read
  // unscaled.
  SilentMode = 0;
  Records r;
  EXPECT_EQ(testing::CountMessageBoxes([&] {
              r = Import(">\tKOPF\r\n{\r\nSCALE=0\r\n}\r\nGE 1 2\r\n");
            }), 1u);
  SilentMode = 1;
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FLOAT_EQ(testing::V(r[0].X), 1.0f);
  EXPECT_FLOAT_EQ(testing::V(r[0].Y), 2.0f);
  // A number too large for a double reads as 0; a file without the header's
  // end imports nothing.
  const std::string huge(400, '9');
  // The oversized number stands in the offset, a radius and a coordinate in turn. The first point
  // staying at X 1 shows that the offset became 0.
  r = Import(">\tKOPF\r\n{\r\nOFFSET=" + huge + ",0,0\r\n}\r\nGE 1 2\r\nKV " + huge + " 0 0\r\nGE " + huge + " 1\r\n");
  ASSERT_FALSE(r.empty());
  EXPECT_FLOAT_EQ(testing::V(r[0].X), 1.0f);
  for (const TElementRec& p : r) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
  EXPECT_TRUE(Import(">\tKOPF\r\n{\r\nSCALE=1000\r\nGE 1 2\r\n").empty());
}

TEST_F(LogFormatTest, ExportWritesTheHeaderObjectsAndArcs) {
  // The repeated draw to (1, 0) must give a single GE line. The arc record holds radius, start
  // angle and sweep in radians; start angle 0 means a heading of 90 degrees, hence KWP 5 90 90.
  PutRecords("job.TMP", {Move(0, 0), Draw(1, 0), Draw(1, 0), {13, 5, 0, 1.57079633f}});
  TBox3DRec box{{1, 0, 0, 0}, {5, 1, 0, 0}};
  ASSERT_TRUE(WriteLog("job.TMP", Path("out.LOG"), box));
  const Lines lines = testing::CrLfLines(ReadFile("out.LOG"));
  // The lines at index 2 and 3 count towards the 15 but their text is not compared.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], ">\tKOPF");
  EXPECT_EQ(lines[1], "{");
  EXPECT_EQ(Lines(lines.begin() + 4, lines.end()),
            (Lines{"V=3.0", "INFO=ZARN", "SIZE=0\t0\t1\t0\t1", "SCALE=1000", "OFFSET=0,0,0", "}",
                   ">\tOBJ=0", "GEO\t0\t0", "GE\t1\t0", "KWP\t5\t90\t90", "ENDOBJ"}));
}

TEST_F(LogFormatTest, ExportedMachiningFileImportsBackWithOneHeaderPerTool) {
  // Builds the 13 header records of one tool. InitToolRec comes first, so that the values set
  // after it stand.
  auto header = [](uint16_t station, float depth) {
    TToolRec tool{};
    InitToolRec(tool, 0);
    tool.Station = station;
    tool.PlungeDepth = depth;
    tool.ClearanceHeight = 2;
    tool.TipRadius = 0.1f;
    tool.FlankAngle = 15;
    TElementFileHeader h;
    BuildElementFileHeader(station, tool, h, KindBits(80.0f));
    return Records(h.Records, h.Records + 13);
  };
  Records job;
  for (auto [station, depth, x] : {std::tuple<uint16_t, float, float>{3, 0.5f, 0}, {5, 1.0f, 20}}) {
    Records h = header(station, depth);
    // The last header record is held back until after the geometry, the same layout that the
    // import produces: 12 records, the path, then the closing one.
    job.insert(job.end(), h.begin(), h.end() - 1);
    for (const TElementRec& p : {Move(x, 0), Draw(x + 10, 0), Draw(x + 10, 10)}) job.push_back(p);
    job.push_back(h.back());
  }
  PutRecords("job.TMP", job);
  TBox3DRec box{};
  ASSERT_TRUE(WriteLog("job.TMP", Path("out.LOG"), box));
  const Records back = Import(ReadFile("out.LOG"));
  const Records geometry = Geometry(back);
  const Records want{Move(0, 0), Draw(10, 0), Draw(10, 10), Move(20, 0), Draw(30, 0), Draw(30, 10)};
  ASSERT_EQ(geometry.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(int(geometry[i].Op), int(want[i].Op)) << i;
    EXPECT_FLOAT_EQ(testing::V(geometry[i].X), testing::V(want[i].X)) << i;
    EXPECT_FLOAT_EQ(testing::V(geometry[i].Y), testing::V(want[i].Y)) << i;
  }
  // Collected in file order, so a header repeated within one tool's path would lengthen the lists.
  // The import halves the angle it reads, so getting 15 back means that the full angle of 30 was
  // written.
  std::vector<float> stations, depths, flanks;
  for (const TElementRec& r : back) {
    if (r.Op == 157) stations.push_back(testing::V(r.Z));
    if (r.Op == 156) depths.push_back(testing::V(r.Y));
    if (r.Op == 150) flanks.push_back(testing::V(r.Z));
  }
  EXPECT_EQ(stations, (std::vector<float>{3, 5}));
  EXPECT_EQ(depths, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(flanks, (std::vector<float>{15, 15}));
  EXPECT_EQ(std::count_if(back.begin(), back.end(), [](const TElementRec& r) { return r.Op == kOpBlockEnd; }), 2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
