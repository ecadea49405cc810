#include "machine/plot/hpgl_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "support/corpora.h"
#include "support/element_file_io.h"
#include "support/plot_fixture.h"
#include "support/run_program.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

constexpr double kPi = 3.14159265358979323846;

std::string LayerFile(int16_t n) {
  std::string name;
  LayerFileName(n, name);
  return name;
}

void ExpectRecords(const Records& got, const Records& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(int(got[i].Op), int(want[i].Op)) << "record " << i;
    EXPECT_NEAR(got[i].X, want[i].X, 1e-5) << "record " << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-5) << "record " << i;
    EXPECT_EQ(float(got[i].Z), 0.0f) << "record " << i;
  }
}

class HpglImportTest : public testing::PlotterFolder {
 protected:
  void SetUp() override {
    PlotterFolder::SetUp();
    savedHighest_ = HighestLayer;
    savedCurrent_ = CurrentLayer;
    HighestLayer = 5;
    CurrentLayer = 0;
    for (int16_t n = 0; n <= 5; ++n) testing::PutRecords(LayerFile(n), {});
  }
  void TearDown() override {
    HighestLayer = savedHighest_;
    CurrentLayer = savedCurrent_;
    PlotterFolder::TearDown();
  }
  Records Import(const std::string& text) {
    WriteFile("in.plt", text);
    ImportHpglFile(LayerFile(0), "in.plt");
    return testing::GetRecords(LayerFile(0));
  }
  int16_t savedHighest_ = 0, savedCurrent_ = 0;
};

TEST_F(HpglImportTest, LinesRectanglePensAndTheNotConvertedList) {
  testing::PutRecords(LayerFile(0), {Move(7, 7), Draw(8, 8)});
  const Records layer0 = Import("IN;PU40,80;PD;PR;PD40,0,0,40;PA;EA120,160;SP8;PU0,0;LT;");
  EXPECT_EQ(PendingErrorCode, 0);
  // Appended behind what the layer held.
  ExpectRecords(layer0, {Move(7, 7), Draw(8, 8), Move(1, 2), Draw(2, 2), Draw(2, 3), Draw(3, 3),
                         Draw(3, 4), Draw(2, 4), Draw(2, 3)});
  // Pen 8 is 8 mod 6 = 2: layer 1.
  ExpectRecords(testing::GetRecords(LayerFile(1)), {Move(0, 0)});
  EXPECT_EQ(LastHpglNotConverted, "LT;");
}

TEST_F(HpglImportTest, PenNumbersAndLetterCase) {
  // SP0 and SP6 (a multiple of HighestLayer + 1) select nothing; SP7 is layer 0.
  Import("SP2;SP0;pu0,0;SP6;pd40,0;SP7;PU0,40;");
  ExpectRecords(testing::GetRecords(LayerFile(1)), {Move(0, 0), Draw(1, 0)});
  ExpectRecords(testing::GetRecords(LayerFile(0)), {Move(0, 1)});
  // An instruction outside the table is listed and its parameters skipped.
  const Records r = Import("XY1,2;PU0,0;");
  EXPECT_EQ(LastHpglNotConverted, "XY;");
  ExpectRecords(r, {Move(0, 1), Move(0, 0)});
}

// Label text is skipped up to its terminator (ETX, or the character DT
// sets; "DT;" and IN restore ETX), across block reads too; a comment skips
// its quoted string, or without quotes runs to the ";". Neither draws, and
// each is listed once however often it comes.
TEST_F(HpglImportTest, LabelsAndCommentsAreSkippedAndListedOnce) {
  struct Case {
    const char* what;
    std::string text;
    Records want;
    std::string listed;
  } cases[] = {
      {"label up to ETX", "PU0,0;PD40,0;LBPD400,400;PU9,9\x03;PD40,40;LBAA0,0,90\x03;",
       {Move(0, 0), Draw(1, 0), Draw(1, 1)}, "LB;"},
      {"label up to DT's character", "DT#;PU0,0;LB1,2;\x03PD9#PD40,0;DT;LBPD#80,0\x03PD0,40;",
       {Move(0, 0), Draw(1, 0), Draw(0, 1)}, "DT;LB;DT;"},
      {"terminator with a mode, then IN", "DTQ,1;PU0,0;PDLBxyQ40,0;IN;LB7Q,8\x03PD0,40;",
       {Move(0, 0), Draw(1, 0), Draw(0, 1)}, "DT;LB;"},
      {"quoted and unquoted comments", "CO \"PD40,40;\";PU0,0;PD40,0;CO 1st quadrant;PD0,40;",
       {Move(0, 0), Draw(1, 0), Draw(0, 1)}, "CO;"},
      {"a label longer than a block", "PU0,0;LB" + std::string(4000, 'A') + "\x03PD40,0;",
       {Move(0, 0), Draw(1, 0)}, "LB;"},
  };
  for (const Case& c : cases) {
    testing::PutRecords(LayerFile(0), {});
    PendingErrorCode = 0;
    const Records r = Import(c.text);
    EXPECT_EQ(PendingErrorCode, 0) << c.what;
    EXPECT_EQ(LastHpglNotConverted, c.listed) << c.what;
    SCOPED_TRACE(c.what);
    ExpectRecords(r, c.want);
  }
}

TEST_F(HpglImportTest, ArcsCirclesAndCollinearPoints) {
  // 90 degrees at 24 steps per radian (chord angle 52 / 24): 37 points at
  // 1/24 radian, then the end point; centre (0, 0), from (10, 0). The start
  // angle of a point on the X axis comes out as pi/2 - arctan(1 / sqrt(0.00001))
  // (the guard of the angle formula), about 0.00316.
  const double a0 = kPi / 2 - std::atan(1 / std::sqrt(0.00001));
  Records r = Import("PU400,0;AA0,0,90,2.1666667;");
  ASSERT_EQ(r.size(), 1u + 37u + 1u);
  for (size_t i = 1; i < r.size() - 1; ++i) {
    EXPECT_NEAR(r[i].X, 10 * std::cos(a0 + double(i) / 24), 1e-4);
    EXPECT_NEAR(r[i].Y, 10 * std::sin(a0 + double(i) / 24), 1e-4);
  }
  EXPECT_NEAR(r.back().X, 10 * std::cos(a0 + kPi / 2), 1e-4);
  EXPECT_NEAR(r.back().Y, 10 * std::sin(a0 + kPi / 2), 1e-4);

  // A chord angle of 0 still gives steps and ends exactly at the end point:
  // centre (2.5, 2.5), from (0, 0), a quarter turn counter-clockwise to (5, 0).
  testing::PutRecords(LayerFile(0), {});
  r = Import("AA100,100,90,0;");
  EXPECT_EQ(PendingErrorCode, 0);
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(int(r[0].Op), kOpMove);  // the block starts at the pen
  for (size_t i = 1; i < r.size(); ++i)
    EXPECT_NEAR(std::hypot(r[i].X - 2.5, r[i].Y - 2.5), std::sqrt(12.5), 1e-4);
  // Within what the guard of the angle formula costs (1e-5 rad at r 3.5).
  EXPECT_NEAR(r.back().X, 5, 1e-4);
  EXPECT_NEAR(r.back().Y, 0, 1e-4);

  // CI at (10, 10): a move to (20, 10), the circle, its end at (20, 10); the
  // pen stays at the centre, so the next draw starts there.
  testing::PutRecords(LayerFile(0), {});
  r = Import("PU400,400;CI400;PD400,0;");
  ASSERT_GE(r.size(), 5u);
  EXPECT_EQ(int(r[1].Op), kOpMove);
  EXPECT_NEAR(r[1].X, 20, 1e-5);
  EXPECT_NEAR(r[1].Y, 10, 1e-5);
  const TElementRec end = r[r.size() - 2];
  EXPECT_NEAR(end.X, 20, 1e-4);
  EXPECT_NEAR(end.Y, 10, 1e-4);
  EXPECT_NEAR(r.back().X, 10, 1e-5);
  EXPECT_NEAR(r.back().Y, 0, 1e-5);

  // Three collinear points draw nothing; a rectangle with the pen up neither.
  testing::PutRecords(LayerFile(0), {});
  ExpectRecords(Import("PU0,0;AT40,40,80,80;EA400,400;"), {Move(0, 0)});
  // A three-point arc through (1, 1) from (0, 0) to (2, 0): centre (1, 0).
  testing::PutRecords(LayerFile(0), {});
  r = Import("PU0,0;AT40,40,80,0;");
  ASSERT_GE(r.size(), 3u);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_NEAR(std::hypot(r[i].X - 1, r[i].Y), 1, 5e-3);
  EXPECT_NEAR(r.back().X, 2, 5e-3);
  EXPECT_NEAR(r.back().Y, 0, 5e-3);
}

TEST_F(HpglImportTest, DamagedInputStopsWithWhatWasRead) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::string fullBlockSkip = "PU40,80;IN;" + std::string(4000, '1') + "PU0,0;";
  const std::vector<Case> cases = {
      {"missing number", "PU40,80;PD40,"},
      {"unreadable number", "PU40,80;PD1.2.3,4;"},
      {"unterminated escape", "PU40,80;\x1b.Habc"},
      {"skip past a full block", fullBlockSkip},
  };
  for (const Case& c : cases) {
    testing::PutRecords(LayerFile(0), {});
    PendingErrorCode = 0;
    const Records r = Import(c.text);
    EXPECT_EQ(PendingErrorCode, 1) << c.name;
    ExpectRecords(r, {Move(1, 2)});
  }
}

// The HP-GL test plots that Debian's hp2xx ships with its documentation,
// read by hp2xx itself as the peer (scripts/bootstrap installs both): with
// one plotter unit to the millimetre, what the import draws spans the
// coordinate range hp2xx reports, within one unit. hp2xx's range also holds
// what it draws and the import leaves out by design: the strokes of label
// text, the scaling of SC (not converted here) and the width of wide pens.
// Those plots are named below with their reason and still checked for
// finite moves and draws.
TEST_F(HpglImportTest, TestPlotsOfAnotherProgramSpanWhatItReads) {
  namespace fs = std::filesystem;
  const fs::path folder = "/usr/share/doc/hp2xx/hp-tests";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "hp2xx's test plots are not installed";
  Plotter([](TPlotterSettingsRec& s) { s.Step = 1; });
  // Plots hp2xx reads with what the import does not convert, by reason.
  const std::map<std::string, std::string> apart = {
      {"arcs.hp", "SC"}, {"iw.hp", "SC"}, {"lt.hp", "SC"}, {"ul.hp", "SC"}, {"ew.hpg", "SC"},
      {"pw.hpg", "SC, PW"}, {"dt.plt", "SC"}, {"spectrum.plt", "SC, RO"},
      {"286x192.5_lh.hpg", "SC, RO, PS"}, {"286x192.5_lq.hpg", "SC, RO, PS"},
      {"286x192.5_qh.hpg", "SC, RO, PS"}, {"286x192.5_qh2.hpg", "SC, RO, PS"},
      {"286x192.5_qq.hpg", "SC, RO, PS"}, {"at.hpg", "PS"}, {"bz.hp", "BZ, PS"},
      {"fwedges.plt", "WG, EW"}, {"fill.plt", "PM, PW"}, {"win_1.hp", "IW, LB"},
      {"ascii.hp", "LB"}, {"char7.hp", "LB"}, {"charsets.hp", "LB"}, {"cp.hp", "LB, CP"},
      {"di.hp", "LB, DI"}, {"dv.hpg", "LB, DV"}, {"lo.hp", "LB, LO"}, {"pages.hp", "LB"},
      {"symbols.hp", "SM"},
  };
  int files = 0, compared = 0;
  std::map<std::string, size_t> records;
  std::map<std::string, std::string> listed;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    std::string plot = entry.path().string();
    if (name.size() > 3 && name.substr(name.size() - 3) == ".gz") {
      name.resize(name.size() - 3);
      std::string bytes;
      ASSERT_EQ(testing::RunProgram({"gzip", "-dc", plot}, bytes), 0) << plot;
      WriteFile(name, bytes);
      plot = Path(name);
    }
    if (name == "readme" || name.find(".eps") != std::string::npos) continue;
    for (int16_t n = 0; n <= 5; ++n) testing::PutRecords(LayerFile(n), {});
    ImportHpglFile(LayerFile(0), plot);
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (int16_t n = 0; n <= 5; ++n) {
      const Records r = testing::GetRecords(LayerFile(n));
      records[name] += r.size();
      for (size_t i = 0; i < r.size(); ++i) {
        const TElementRec& rec = r[i];
        ASSERT_TRUE(std::isfinite(rec.X) && std::isfinite(rec.Y)) << name;
        ASSERT_TRUE(rec.Op == kOpMove || rec.Op == kOpDraw) << name;
        // What the pen draws: the draws and the moves they start from.
        if (rec.Op == kOpMove && (i + 1 == r.size() || r[i + 1].Op != kOpDraw)) continue;
        x0 = std::min(x0, double(rec.X));
        y0 = std::min(y0, double(rec.Y));
        x1 = std::max(x1, double(rec.X));
        y1 = std::max(y1, double(rec.Y));
      }
    }
    listed[name] = LastHpglNotConverted;
    ++files;
    if (apart.count(name)) continue;
    std::string report;
    if (testing::RunProgram({"hp2xx", "-m", "eps", "-f", Path("peer.eps"), plot}, report, Path("peer.out"),
                            &report) < 0)
      GTEST_SKIP() << "hp2xx is not installed";
    // A plot of several pages has a range for each.
    double p[4] = {1e30, 1e30, -1e30, -1e30};
    int pages = 0;
    for (size_t at = 0; (at = report.find("Coordinate range: (", at)) != std::string::npos; ++at) {
      double q[4];
      ASSERT_EQ(std::sscanf(report.c_str() + at, "Coordinate range: (%lf, %lf) ... (%lf, %lf)", &q[0],
                            &q[1], &q[2], &q[3]),
                4)
          << name;
      p[0] = std::min(p[0], q[0]);
      p[1] = std::min(p[1], q[1]);
      p[2] = std::max(p[2], q[2]);
      p[3] = std::max(p[3], q[3]);
      ++pages;
    }
    ASSERT_GT(pages, 0) << name << ": " << report;
    EXPECT_NEAR(x0, p[0], 1) << name;
    EXPECT_NEAR(y0, p[1], 1) << name;
    EXPECT_NEAR(x1, p[2], 1) << name;
    EXPECT_NEAR(y1, p[3], 1) << name;
    ++compared;
  }
  EXPECT_GT(files, 30);
  EXPECT_GE(compared, 7);
  // The labels of ascii.hp and charsize.hp are listed once and draw nothing.
  EXPECT_EQ(listed["ascii.hp"].find("LB;"), listed["ascii.hp"].rfind("LB;"));
  EXPECT_NE(listed["charsize.hp"].find("LB;"), std::string::npos);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
