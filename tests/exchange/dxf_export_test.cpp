/*
 * Writes small record lists to SRC.TMP, exports them with WriteDxfFile and checks the resulting
 * out.dxf in three ways: line by line against the expected group codes and values, read back
 * through ReadDxfFile, and counted by a Python script using ezdxf. Export() does the first two
 * steps and returns the text split into lines. The later checks open the out.dxf it left behind,
 * so they must follow the export they are meant for. The fixture holds the current layer and the
 * arc tolerance at 0 for the tests.
 */
#include "exchange/dxf_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/dxf_reader.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "support/build_paths.h"
#include "support/element_file_io.h"
#include "support/run_program.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

constexpr float kPi = 3.14159265f;

// Binary mode keeps CR LF as written, which Lines() depends on. A file that can't be opened gives
// the same empty string as an empty one.
std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a CR LF text.
std::vector<std::string> Lines(const std::string& text) {
  // The CR LF at the end of the text adds no empty line, so the last element is "EOF" and offsets
  // from end() hold. A text with bare LF would come back as a single line.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Compares whole lines, so "LINE" doesn't count "POLYLINE".
int Count(const std::vector<std::string>& lines, const std::string& what) {
  return int(std::count(lines.begin(), lines.end(), what));
}

// The pieces of a drawing: each draw as its two ends, each arc as centre,
// radius, start and sweep, in order.
std::vector<std::vector<double>> Pieces(const Records& records) {
  // (x, y) is the current point, carried from record to record, since a draw or an arc stores no
  // start of its own.
  std::vector<std::vector<double>> out;
  double x = 0, y = 0;
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) {
      x = r.X;
      y = r.Y;
    } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
      // A draw shorter than 1e-4 gives no piece but still moves the current point.
      if (std::hypot(r.X - x, r.Y - y) > 1e-4) out.push_back({x, y, r.X, r.Y});
      x = r.X;
      y = r.Y;
    } else if (r.Op == 13) {
      // An arc record holds radius, start angle and sweep in radians, and its centre follows from
      // the current point. After Move(20, 0), the arc {13, 5, 0, pi/2} has its centre at (15, 0)
      // and leaves the current point at (15, 5).
      const double cx = x - r.X * std::cos(r.Y), cy = y - r.X * std::sin(r.Y);
      out.push_back({cx, cy, r.X, r.Y, r.Z});
      x = cx + r.X * std::cos(r.Y + r.Z);
      y = cy + r.X * std::sin(r.Y + r.Z);
    }
  }
  return out;
}

class DxfExportTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    // CurrentLayer is a global that outlives the test, so TearDown puts it back.
    savedLayer_ = CurrentLayer;
    CurrentLayer = 0;
    SetArcTolerance(0);
  }
  void TearDown() override {
    CurrentLayer = savedLayer_;
    SilentProgramFolder::TearDown();
  }
  static void SetArcTolerance(float t) {
    // The whole section is read, changed and written back, so its other settings survive. The four
    // bytes at 27 are copied with memcpy because that offset isn't aligned for a float.
    std::vector<uint8_t> general(kSectionSizes[0]);
    ReadSection(0, general.data(), uint16_t(general.size()));
    std::memcpy(general.data() + 27, &t, sizeof t);
    WriteSection(0, general.data(), uint16_t(general.size()));
  }
  std::vector<std::string> Export(const Records& records, uint8_t decimals, uint8_t form) {
    testing::PutRecords("SRC.TMP", records);
    // EXPECT rather than ASSERT, because gtest's fatal checks can't be used in a function that
    // returns a value.
    EXPECT_TRUE(WriteDxfFile("SRC.TMP", "out.dxf", decimals, form));
    return Lines(FileText("out.dxf"));
  }
  int16_t savedLayer_ = 0;
};

TEST_F(DxfExportTest, NumbersAreFixedDecimalsWithoutPadding) {
  EXPECT_EQ(FormatDxfNumber(12.5, 4), "12.5000");
  EXPECT_EQ(FormatDxfNumber(-0.25, 3), "-0.250");
  // In full this number would take 35 characters: 31 digits, the point and 3 decimals.
  EXPECT_EQ(FormatDxfNumber(1e30, 3).size(), 20u);  // cut as the field allows
}

TEST_F(DxfExportTest, LineFormWritesLinesAndArcs) {
  const std::vector<std::string> square = Export(testing::Square(0, 0, 10, 10), 3, kDxfFormLines);
  ASSERT_GE(square.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(square.begin(), square.begin() + 4),
            (std::vector<std::string>{"  0", "SECTION", "  2", "ENTITIES"}));
  EXPECT_EQ(std::vector<std::string>(square.end() - 4, square.end()),
            (std::vector<std::string>{"  0", "ENDSEC", "  0", "EOF"}));
  EXPECT_EQ(Count(square, "LINE"), 4);
  // The first line and the start of the second where the first ended.
  EXPECT_EQ(std::vector<std::string>(square.begin() + 4, square.begin() + 16),
            (std::vector<std::string>{"  0", "LINE", "  8", "0", " 10", "0.000", " 20", "0.000", " 11",
                                      "10.000", " 21", "0.000"}));
  // Each LINE takes 12 text lines, so the second begins at 16, and five further on is the value of
  // its group 10, the start X.
  EXPECT_EQ(square[16 + 5], "10.000");

  // An arc turning clockwise from (10, 0) about (0, 0); on layer 3.
  const std::vector<std::string> arc =
      Export({TElementRec{kOpLayer, 3, 0, 0}, Move(10, 0), TElementRec{13, 10, 0, -kPi / 2}}, 3, kDxfFormLines);
  // DXF arcs run counter-clockwise, so the clockwise quarter from 0 to -90 degrees is written with
  // its ends swapped: 50 is -90 and 51 is 0. Arc values carry one decimal more than the 3 asked
  // for.
  EXPECT_EQ(std::vector<std::string>(arc.begin() + 4, arc.begin() + 20),
            (std::vector<std::string>{"  0", "ARC", "  8", "3", " 10", "0.0000", " 20", "0.0000", " 30", "0.0",
                                      " 40", "10.0000", " 50", "-90.0000", " 51", "0.0000"}));
}

TEST_F(DxfExportTest, PolylineFormWritesOnePolylinePerContour) {
  Records two = testing::Square(0, 0, 10, 10);
  const Records second = testing::Square(20, 0, 30, 10);
  two.insert(two.end(), second.begin(), second.end());
  const std::vector<std::string> lines = Export(two, 3, kDxfFormPolylines);
  EXPECT_EQ(Count(lines, "POLYLINE"), 2);
  // Five vertices a square: the closing corner is written again.
  EXPECT_EQ(Count(lines, "VERTEX"), 10);
  EXPECT_EQ(Count(lines, "SEQEND"), 2);
  // The POLYLINE head takes 12 text lines and its first VERTEX 10, hence 4 to 26.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 26),
            (std::vector<std::string>{"  0", "POLYLINE", "  8", "0", " 66", "1", " 10", "0.0", " 20", "0.0",
                                      " 30", "0.0", "  0", "VERTEX", "  8", "0", " 10", "0.000", " 20", "0.000",
                                      " 30", "0.0"}));
  // A draw before any move still stands inside a polyline.
  const std::vector<std::string> loose = Export({Draw(1, 1), Draw(2, 2)}, 3, kDxfFormPolylines);
  EXPECT_EQ(Count(loose, "POLYLINE"), 1);
  EXPECT_EQ(Count(loose, "VERTEX"), 2);
  EXPECT_EQ(Count(loose, "SEQEND"), 1);
}

// Exported and read again, with arc tolerance 0: the same lines, arcs and
// circles within 0.001 mm, all on layer 0.
TEST_F(DxfExportTest, RoundTripKeepsTheGeometry) {
  const Records drawing = {Move(0, 0),   Draw(10, 0),  Draw(10, 5),   Move(20, 0), TElementRec{13, 5, 0, kPi / 2},
                           Move(45, 0),  TElementRec{13, 5, 0, 2 * kPi}, Move(60, 0), Draw(70, 0),
                           Draw(70, 10), Draw(60, 10), Draw(60, 0)};
  for (uint8_t form : {kDxfFormLines, kDxfFormPolylines}) {
    SCOPED_TRACE(int(form));
    Export(drawing, 4, form);
    uint8_t warnings = 0, result = 255;
    ReadDxfFile("out.dxf", "VekAR3.TMP", "VekAR2.TMP", warnings, result, "Linetype.TMP");
    ASSERT_EQ(result, kDxfDone);
    const Records back = testing::GetRecords("VekAR3.TMP");
    for (const TElementRec& r : back)
      if (r.Op == kOpLayer) {
        EXPECT_EQ(+r.X, 0.0f);
      }
    Records source = drawing;
    // Records 3 to 6, the arc and the circle with their moves, are left out. That leaves 2 + 4
    // lines, six pieces instead of eight.
    if (form == kDxfFormPolylines)  // the polyline form has no arcs
      source = {drawing[0], drawing[1], drawing[2], drawing[7], drawing[8], drawing[9], drawing[10], drawing[11]};
    const auto want = Pieces(source), got = Pieces(back);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      // A line has four numbers and an arc five, so a piece of the wrong kind stops here before it
      // is indexed past its end.
      ASSERT_EQ(got[i].size(), want[i].size()) << i;
      for (size_t k = 0; k < want[i].size(); ++k) EXPECT_NEAR(got[i][k], want[i][k], 0.001) << i << " " << k;
    }
  }
}

TEST_F(DxfExportTest, EzdxfReadsTheExportWithTheSameCounts) {
  const std::string script = std::string(ZARN_FIXTURES) + "/dxf/count_entities.py";
  const Records drawing = {Move(0, 0), Draw(10, 0), Draw(10, 5), Move(20, 0), TElementRec{13, 5, 0, kPi / 2},
                           Move(60, 0), Draw(70, 0), Draw(70, 10)};
  Export(drawing, 3, kDxfFormLines);
  int code = testing::RunProgram({"/usr/bin/python3", script, "out.dxf", "counts.txt"});
  // Either code skips the test, so a machine without Python or ezdxf doesn't fail it. The second
  // run below needs no such check, as the first has shown that the script works.
  if (code == 77 || code == -1) GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3)";
  ASSERT_EQ(code, 0);
  EXPECT_EQ(FileText("counts.txt"), "LINE 4\nARC 1\nPOLYLINE 0\n");
  Export(drawing, 3, kDxfFormPolylines);
  ASSERT_EQ(testing::RunProgram({"/usr/bin/python3", script, "out.dxf", "counts.txt"}), 0);
  // The arc with its move makes no polyline, so only the two line contours count.
  EXPECT_EQ(FileText("counts.txt"), "LINE 0\nARC 0\nPOLYLINE 2\n");
}

TEST_F(DxfExportTest, UnreadableSourceLeavesAnEmptyTarget) {
  EXPECT_TRUE(WriteDxfFile("missing.TMP", "out.dxf", 3, kDxfFormLines));
  // Needed beside the next check, because FileText gives "" for a missing file too.
  EXPECT_TRUE(std::filesystem::exists("out.dxf"));
  EXPECT_EQ(FileText("out.dxf"), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
