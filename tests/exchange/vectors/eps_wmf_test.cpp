#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "exchange/vectors/ai_eps_import.h"
#include "exchange/vectors/eps_export.h"
#include "exchange/vectors/wmf_import.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/quiet_backend.h"
#include "foundation/main_window.h"
#include "platform/window.h"
#include "support/run_program.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

constexpr double kPi = 3.14159265358979323846;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(text.substr(start, end - start));
  return out;
}

void ExpectRecords(const Records& got, const Records& want, float tolerance = 1e-5f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(int(got[i].Op), int(want[i].Op)) << i;
    EXPECT_NEAR(got[i].X, want[i].X, tolerance) << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, tolerance) << i;
  }
}

// Answers every wait for input with Escape: the error box and the help page
// the import shows close at once.
class EscapeEachWait : public testing::QuietBackend {
 public:
  void Poll(std::deque<platform::Message>& queue, uint32_t) override {
    // Every other look finds nothing, so that draining loops end.
    flip_ = !flip_;
    if (flip_ && queue.empty()) queue.push_back(platform::Message{MainWindow, platform::kMsgChar, 27, 1, 0});
  }

 private:
  bool flip_ = false;
};

// Runs f so; the number of message boxes it showed.
template <typename F>
uint32_t AnsweringEscape(F f) {
  testing::UseInput(std::make_unique<EscapeEachWait>());
  const uint32_t before = LastMessageBox().shownCount;
  f();
  testing::UseInput(std::make_unique<testing::QuietBackend>());
  ClearKeyQueue();
  return LastMessageBox().shownCount - before;
}

class VectorFileTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    savedLayer_ = CurrentLayer;
    savedHighest_ = HighestLayer;
    CurrentLayer = 0;
    HighestLayer = 5;
    for (int16_t i = 0; i <= HighestLayer; ++i) {
      std::string name;
      LayerFileName(i, name);
      PutRecords(name, {});
    }
    PendingErrorCode = 0;
    SetGeneral(0, 1);
  }
  void TearDown() override {
    CurrentLayer = savedLayer_;
    HighestLayer = savedHighest_;
    SilentProgramFolder::TearDown();
  }
  // The arc tolerance and the curve choice of the EPS export.
  static void SetGeneral(float tolerance, uint8_t curves) {
    std::vector<uint8_t> general(kSectionSizes[0]);
    ReadSection(0, general.data(), uint16_t(general.size()));
    std::memcpy(general.data() + 27, &tolerance, sizeof tolerance);
    general[148] = curves;
    WriteSection(0, general.data(), uint16_t(general.size()));
  }
  std::vector<std::string> Export(const Records& records, uint8_t paint) {
    PutRecords("src.TMP", records);
    EXPECT_TRUE(WriteEpsFile("src.TMP", "out.eps", paint));
    return Lines(ReadFile("out.eps"));
  }
  // The lines behind "%%EndSetup" up to "U".
  static std::vector<std::string> Paths(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : lines) {
      if (l == "U") break;
      if (in) out.push_back(l);
      if (l == "%%EndSetup") in = true;
    }
    return out;
  }
  Records ImportEps(const std::string& body, int steps = 8) {
    WriteFile("in.ai", "%!PS-Adobe-2.0\r\n%%BeginProlog\r\n1 2 m\r\n%%EndProlog\r\n" + body);
    PutRecords("target.TMP", {});
    ReadAiPaths("in.ai", "target.TMP", steps);
    return GetRecords("target.TMP");
  }
  int16_t savedLayer_ = 0, savedHighest_ = 0;
};

TEST_F(VectorFileTest, EpsPathsEndWithTheirPaintingOperator) {
  const Records square = testing::Square(0, 0, 10, 10);
  EXPECT_EQ(Paths(Export(square, kEpsStroke)),
            (std::vector<std::string>{"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "0.000 0.000 m",
                                      "28.346 0.000 L", "28.346 28.346 L", "0.000 28.346 L",
                                      "0.000 0.000 L", "s"}));
  EXPECT_EQ(Paths(Export(square, kEpsFillAndStroke)).back(), "b");
  const Records triangle = {Move(0, 0), Draw(10, 0), Draw(10, 10)};
  EXPECT_EQ(Paths(Export(triangle, kEpsStroke)).back(), "S");
  EXPECT_EQ(Paths(Export(triangle, kEpsFillAndStroke)).back(), "B");
  // Two contours: the first is ended when the second starts.
  const std::vector<std::string> two =
      Paths(Export({Move(0, 0), Draw(1, 0), Move(5, 5), Draw(6, 5)}, kEpsStroke));
  EXPECT_EQ(two, (std::vector<std::string>{"u", "0.000 0.000 0.000 1.000 K", "0.215 w", "0.000 0.000 m",
                                           "2.835 0.000 L", "S", "14.173 14.173 m", "17.008 14.173 L",
                                           "S"}));
  // A tool of tip radius 0.25 mm: 0.5 mm wide, 1.417 points.
  const std::vector<std::string> tool = Paths(Export({{kOpToolFirst, 0, 0.25f, 0}, Move(0, 0), Draw(1, 1)}, 1));
  EXPECT_EQ(tool[3], "1.417 w");
  EXPECT_EQ(FormatEpsNumber(20000), "32767.000");
  EXPECT_EQ(FormatEpsNumber(-20000), "-32768.000");
}

TEST_F(VectorFileTest, EpsHeaderBoxIsInWholePointsAndHoldsTheMarks) {
  const std::vector<std::string> lines = Export({Move(0, 0), Draw(30, 10)}, kEpsStroke);
  ASSERT_GE(lines.size(), 16u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-2.0");
  EXPECT_EQ(lines[3], "%%BoundingBox:   0 0 86 29");
  EXPECT_EQ(lines[7], "%%TileBox:       0 0 86 29");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"U", "%%Trailer", "_E end"}));

  // The marks as PostScript paints them, with the dialect's operators
  // defined the way an importing drawing program defines them.
  WriteFile("procs.ps",
            "/m {moveto} def /L {lineto} def /c {curveto} def /S {stroke} def\n"
            "/s {closepath stroke} def /B {gsave fill grestore stroke} def /b {closepath B} def\n"
            "/K {setcmykcolor} def /w {setlinewidth} def /u {} def /U {} def /_E {} def\n"
            "4 dict begin 4 dict begin\n");
  WriteFile("show.ps", "showpage\n");
  std::string errors;
  ASSERT_EQ(testing::RunProgramErrors({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox",
                                       Path("procs.ps"), Path("out.eps"), Path("show.ps")},
                                      errors, Path("gs.out")),
            0)
      << errors;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const size_t at = errors.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos) << errors;
  ASSERT_EQ(std::sscanf(errors.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x1, &y1, &x2, &y2), 4);
  EXPECT_GE(x1, 0);
  EXPECT_GE(y1, 0);
  EXPECT_GT(x2, 85.0);  // the line reaches 85.04 points
  EXPECT_LE(x2, 86);
  EXPECT_GT(y2, 28.3);
  EXPECT_LE(y2, 29);
}

TEST_F(VectorFileTest, EpsLongContoursAreSplitIntoPathsOf1001Points) {
  Records contour = {Move(0, 0)};
  for (int i = 1; i <= 2500; ++i) contour.push_back(Draw(float(i) * 0.01f, 0));
  const std::vector<std::string> paths = Paths(Export(contour, kEpsStroke));
  std::vector<size_t> moves;
  for (size_t i = 0; i < paths.size(); ++i)
    if (paths[i].size() > 2 && paths[i].substr(paths[i].size() - 2) == " m") moves.push_back(i);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[1] - moves[0], 1003u);  // m, 1001 L, S
  EXPECT_EQ(paths[moves[1]], FormatEpsNumber(10.01) + " 0.000 m");  // the 1001st point
}

TEST_F(VectorFileTest, AiPathsAreReadInMillimetres) {
  ExpectRecords(ImportEps("72 144 m\r\n144 144 L\r\nS\r\n"), {Move(25.4f, 50.8f), Draw(50.8f, 50.8f)}, 1e-4f);
  // "B" and "F" wait for the next transferring operator; a last path ended
  // by "F" is kept at the end of the file.
  ExpectRecords(ImportEps("0 0 m\r\n72 0 L\r\nB\r\n0 72 m\r\n72 72 L\r\nS\r\n0 0 m 72 72 L F\r\n"),
                {Move(0, 0), Draw(25.4f, 0), Move(0, 25.4f), Draw(25.4f, 25.4f), Move(0, 0), Draw(25.4f, 25.4f)},
                1e-4f);
  // Guide lines ("x y m" and a "(N) *" that paints nothing) and a path no
  // paint operator ends never reach the drawing, neither at the end of the
  // file nor carried along by the next painted path.
  ExpectRecords(ImportEps("0 0 m\r\n72 0 L\r\nF\r\n0 -3923 m\r\n(N) *\r\n0 4717 m\r\n(N) *\r\n"),
                {Move(0, 0), Draw(25.4f, 0)}, 1e-4f);
  ExpectRecords(ImportEps("0 -3923 m\r\n(N) *\r\n0 0 m 72 0 L S\r\n0 0 m\r\n72 72 L\r\n"),
                {Move(0, 0), Draw(25.4f, 0)}, 1e-4f);
  // Setup lines are never scanned; "%%Trailer" ends the reading.
  ExpectRecords(ImportEps("%%BeginSetup\r\n0 0 m 1 1 L S\r\n%%EndSetup\r\n72 0 m 72 72 L\r\ns\r\n"
                          "%%Trailer\r\n0 0 m 9 9 L S\r\n"),
                {Move(25.4f, 0), Draw(25.4f, 25.4f)}, 1e-4f);
  // A rectangle, and a curve in 8 draws ending exactly at its end point.
  ExpectRecords(ImportEps("0 0 72 36 R\r\nS\r\n"),
                {Move(0, 0), Draw(25.4f, 0), Draw(25.4f, 12.7f), Draw(0, 12.7f), Draw(0, 0)}, 1e-4f);
  const Records curve = ImportEps("0 0 m\r\n0 72 72 72 72 0 c\r\nS\r\n");
  ASSERT_EQ(curve.size(), 9u);
  EXPECT_NEAR(curve[4].X, 12.7, 1e-4);    // t = 1/2: x = (3/8 + 3/8) * 25.4 / ... = 12.7
  EXPECT_NEAR(curve[4].Y, 19.05, 1e-4);   // y = 3/4 * 25.4
  EXPECT_EQ(testing::V(curve[8].X), float(72 * 0.35277778f * 1.0));
  const Records kept = ImportEps("0 0 m\r\n0 72 72 72 72 0 c\r\nS\r\n", 0);
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(int(kept[1].Op), 14);
  EXPECT_EQ(int(kept[2].Op), 15);
  EXPECT_EQ(int(kept[3].Op), 16);
}

TEST_F(VectorFileTest, AiLayersAndErrors) {
  // The second Illustrator layer goes into the drawing layer after the
  // current one; an empty layer takes none.
  CurrentLayer = 5;
  std::string layer0, layer5;
  LayerFileName(0, layer0);
  LayerFileName(5, layer5);
  PutRecords(layer0, {});
  WriteFile("in.ai", "%%EndProlog\r\n0 0 m 72 0 L S\r\n%AI5_EndLayer--\r\n%%AI5_EndLayer--\r\n"
                     "0 72 m 72 72 L S\r\n");
  PutRecords("target.TMP", {});
  ReadAiPaths("in.ai", "target.TMP", 8);
  ExpectRecords(GetRecords("target.TMP"), {Move(0, 0), Draw(25.4f, 0)}, 1e-4f);
  ExpectRecords(GetRecords(layer0), {Move(0, 25.4f), Draw(25.4f, 25.4f)}, 1e-4f);
  CurrentLayer = 0;

  SilentMode = 0;
  struct Case {
    std::string body;
    int16_t text;
    size_t kept;
  } cases[] = {
      {"0 0 m 1 1 L S\r\n1 m\r\n", 764, 2},     // too few operands
      {"0 0 m 1 1 L S\r\n1.2.3 4 m\r\n", 58, 2},  // not a number
      {"% nothing painted\r\n", 42, 0},
  };
  for (const Case& c : cases) {
    Records got;
    int32_t pending = 0;
    EXPECT_EQ(AnsweringEscape([&] {
                got = ImportEps(c.body);
                pending = PendingErrorCode;
              }),
              1u)
        << c.body;
    EXPECT_EQ(LastMessageBox().text, ErrorText(uint16_t(c.text))) << c.body;
    EXPECT_EQ(got.size(), c.kept) << c.body;
    EXPECT_EQ(pending, 1) << c.body;
    PendingErrorCode = 0;
  }
  std::string many;
  for (int i = 0; i < 51; ++i) many += "1 ";
  Records got;
  int32_t pending = 0;
  AnsweringEscape([&] {
    got = ImportEps(many + "\r\n");
    pending = PendingErrorCode;
  });
  EXPECT_EQ(LastMessageBox().text, ErrorText(764));
  EXPECT_EQ(pending, 1);
  PendingErrorCode = 0;

  WriteFile("x.pdf", "%PDF-1.7\n%\xe2\xe3\n");
  bool passed = true;
  EXPECT_EQ(AnsweringEscape([&] { passed = CheckNotPdf("x.pdf"); }), 1u);
  EXPECT_FALSE(passed);
  EXPECT_EQ(LastMessageBox().text.rfind("%PDF-1.7", 0), 0u);
  WriteFile("y.eps", "%!PS-Adobe-2.0\r\n");
  EXPECT_TRUE(CheckNotPdf("y.eps"));
  EXPECT_EQ(AnsweringEscape([&] { passed = CheckNotPdf("missing.eps"); }), 1u);
  EXPECT_FALSE(passed);
}

TEST_F(VectorFileTest, OwnExportReadsBackWithinARoundingOfItsPoints) {
  const Records lines = {Move(1.234f, 5.678f), Draw(20.5f, 5.678f), Draw(20.5f, 17.25f), Draw(1.234f, 5.678f),
                         Move(-3, -4), Draw(-10.001f, 7.777f)};
  Export(lines, kEpsStroke);
  PutRecords("target.TMP", {});
  ReadAiPaths("out.eps", "target.TMP", 8);
  ExpectRecords(GetRecords("target.TMP"), lines, 0.0004f);

  // An arc of radius 10 about the origin, from (10, 0) to (-10, 0), goes
  // out as curves and comes back as curve records whose ends lie on it.
  Records arc = {Move(10, 0)};
  for (int i = 1; i <= 180; ++i)
    arc.push_back(Draw(float(10 * std::cos(i * kPi / 180)), float(10 * std::sin(i * kPi / 180))));
  PutRecords("arc.TMP", arc);
  SetGeneral(0.01f, kEpsBezierArcs);
  ASSERT_TRUE(WriteEpsFile(EpsCurvePass("arc.TMP"), "out.eps", kEpsStroke));
  PutRecords("target.TMP", {});
  ReadAiPaths("out.eps", "target.TMP", 0);
  const Records back = GetRecords("target.TMP");
  ASSERT_GE(back.size(), 4u);
  EXPECT_NEAR(back[0].X, 10, 0.0004);
  EXPECT_NEAR(back[0].Y, 0, 0.0004);
  size_t ends = 0;
  for (const TElementRec& r : back) {
    if (r.Op != 16) continue;
    ++ends;
    EXPECT_NEAR(std::hypot(r.X, r.Y), 10, 0.0004);
  }
  EXPECT_GE(ends, 6u);  // pieces of at most 35 degrees
  EXPECT_EQ(int(back.back().Op), 16);
  EXPECT_NEAR(back.back().X, -10, 0.0004);
  EXPECT_NEAR(back.back().Y, 0, 0.0004);
}

// --- Metafiles -------------------------------------------------------------------

std::string U16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(int(v & 0xFFFF)) + U16(int(v >> 16)); }
std::string Record(int function, const std::string& params) {
  return U32(uint32_t(3 + params.size() / 2)) + U16(function) + params;
}
std::string PointList(const std::vector<std::pair<int, int>>& points) {
  std::string s;
  for (const auto& [x, y] : points) s += U16(x) + U16(y);
  return s;
}
// A standard metafile of type 2 around the records, with a placeable header
// in front when asked.
std::string Metafile(const std::vector<std::string>& records, bool placeable) {
  std::string body;
  size_t largest = 3;
  for (const std::string& r : records) {
    body += r;
    largest = std::max(largest, r.size() / 2);
  }
  std::string header = U16(2) + U16(9) + U16(0x300) + U32(uint32_t((18 + body.size()) / 2)) + U16(0) +
                       U32(uint32_t(largest)) + U16(0);
  if (!placeable) return header + body;
  const std::string head = U32(0x9AC6CDD7u) + U16(0) + U16(0) + U16(0) + U16(1200) + U16(1200) + U16(600) +
                           U32(0) + U16(0);
  return head + header + body;
}

class WmfTest : public VectorFileTest {
 protected:
  Records Import(const std::string& bytes) {
    WriteFile("in.wmf", bytes);
    PutRecords("target.TMP", {});
    ReadWmfFile("in.wmf", "target.TMP");
    return GetRecords("target.TMP");
  }
  const std::vector<std::string> records_ = {
      Record(0x020B, U16(0) + U16(0)),     // window origin: passed over
      Record(0x020C, U16(1200) + U16(1200)),
      Record(0x0325, U16(3) + PointList({{0, 0}, {600, 1200}, {1200, 0}})),
      Record(0x0521, U16(2) + "ab" + U16(10) + U16(10)),  // a text between outlines
      Record(0x0538, U16(2) + U16(5) + U16(4) +
                         PointList({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}) +
                         PointList({{200, 200}, {300, 200}, {300, 300}, {200, 200}})),
      Record(0, ""),
  };
  const float u_ = 0.042333333f * 1;
};

TEST_F(WmfTest, OutlinesBecomeContoursWithOrWithoutPlaceableHeader) {
  const Records want = {Move(0, 0), Draw(25.4f, 50.8f), Draw(50.8f, 0),
                        Move(0, 0), Draw(100 * u_, 0), Draw(100 * u_, 100 * u_), Draw(0, 100 * u_), Draw(0, 0),
                        Move(200 * u_, 200 * u_), Draw(300 * u_, 200 * u_), Draw(300 * u_, 300 * u_),
                        Draw(200 * u_, 200 * u_)};
  ExpectRecords(Import(Metafile(records_, false)), want);
  ExpectRecords(Import(Metafile(records_, true)), want);

  // The same file as another reader sees it: the same contours with the
  // same points, scaled to its 512-pixel picture of 1200 units.
  WriteFile("in.wmf", Metafile(records_, false));
  ASSERT_EQ(testing::RunProgram({"wmf2svg", "-o", Path("in.svg"), Path("in.wmf")}), 0);
  const std::string svg = ReadFile("in.svg");
  // Polylines are contours of their own; a path's contours start at "M".
  std::vector<Records> contours;
  auto pairs = [&](std::string text) {
    for (char& c : text)
      if (c == 'L' || c == 'Z') c = ' ';
    contours.emplace_back();
    const char* p = text.c_str();
    for (;;) {
      char* end = nullptr;
      const double x = std::strtod(p, &end);
      if (end == p || *end != ',') break;
      const double y = std::strtod(end + 1, &end);
      contours.back().push_back(Draw(float(x), float(y)));
      p = end;
    }
  };
  for (size_t at = 0; (at = svg.find("points=\"", at)) != std::string::npos;) {
    at += 8;
    pairs(svg.substr(at, svg.find('"', at) - at));
  }
  for (size_t at = 0; (at = svg.find(" d=\"", at)) != std::string::npos;) {
    at += 4;
    const std::string d = svg.substr(at, svg.find('"', at) - at);
    for (size_t m = d.find('M'); m != std::string::npos; m = d.find('M', m + 1))
      pairs(d.substr(m + 1, d.find('M', m + 1) == std::string::npos ? std::string::npos : d.find('M', m + 1) - m - 1));
  }
  const std::vector<Records> ours = testing::SplitContours(want);
  ASSERT_EQ(contours.size(), ours.size()) << svg;
  for (size_t k = 0; k < ours.size(); ++k) {
    ASSERT_EQ(contours[k].size(), ours[k].size()) << k;
    for (size_t i = 0; i < ours[k].size(); ++i) {
      EXPECT_NEAR(contours[k][i].X * 1200 / 512 * u_, ours[k][i].X, 0.05) << k << "/" << i;
      EXPECT_NEAR(contours[k][i].Y * 1200 / 512 * u_, ours[k][i].Y, 0.05) << k << "/" << i;
    }
  }
}

TEST_F(WmfTest, DamagedRecordsEndTheReadingSafely) {
  const std::string polyline = Record(0x0325, U16(2) + PointList({{0, 0}, {600, 0}}));
  const Records first = {Move(0, 0), Draw(25.4f, 0)};
  // A size word of 0 ends the reading at once with the error; what was read stays.
  SilentMode = 0;
  Records got;
  // (Escape would ask whether to stop, so the box is answered with Enter.)
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  const uint32_t before = LastMessageBox().shownCount;
  got = Import(Metafile({polyline, U32(0) + U16(0x0325) + U16(2), polyline}, false));
  testing::UseInput(std::make_unique<testing::QuietBackend>());
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u)
      << LastMessageBox().text;
  EXPECT_EQ(LastMessageBox().text, ErrorText(58));
  ExpectRecords(got, first);
  SilentMode = 1;
  // A count beyond the record is held to the points the record has.
  ExpectRecords(Import(Metafile({Record(0x0325, U16(30000) + PointList({{0, 0}, {600, 0}}))}, false)), first);
  // A poly-polygon whose counts run past its points, and a negative count.
  ExpectRecords(Import(Metafile({Record(0x0538, U16(2) + U16(2) + U16(500) + PointList({{0, 0}, {600, 0}, {1, 1}}))}, false)),
                {Move(0, 0), Draw(25.4f, 0), Move(1 * u_, 1 * u_)});
  EXPECT_TRUE(Import(Metafile({Record(0x0325, U16(-5) + PointList({{0, 0}}))}, false)).empty());
  // A record running past the end of the file, and a file cut in its head.
  const std::string whole = Metafile({polyline, polyline}, false);
  ExpectRecords(Import(whole.substr(0, whole.size() - 3)), first);
  EXPECT_TRUE(Import(whole.substr(0, 10)).empty());
  // An over-long record (its parameters beyond 65534 bytes) is passed over.
  const std::string huge = Record(0x0325, U16(16400) + std::string(65600, '\0'));
  ExpectRecords(Import(Metafile({huge, polyline}, false)), first);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
