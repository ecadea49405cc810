// Point lists into 3D polylines (row rules, markers, numbers with either
// exponent letter, incomplete lines), 3D lines drawn into a relief file,
// and grey BMP pictures into float reliefs (bottom-up and top-down, and
// pictures that must be refused before anything is written).
#include "relief/model/raster/relief_imports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/element_files.h"
#include "foundation/silent_files.h"
#include "geometry/engine_files.h"
#include "support/element_file_io.h"
#include "../relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw3D;
using testing::Move;
using testing::Records;

class ReliefImportsTest : public testing::ReliefFixture {
 protected:
  Records Imported(const std::string& text, int32_t rule, int32_t& count) {
    WriteFile("points.txt", text);
    ImportPointText("points.txt", "lines.tmp", rule, 1, 1, 1, count);
    return LoadWorkRecords<TElementRec>("lines.tmp");
  }
  // lines.tmp drawn with the cell mode into LINES.ZRL, 3 rows x 5 columns
  // (step 0.01, every cell 77 before), through the box (0, 0, 0)-(4, 2, 10):
  // cells of 1 mm, heights max Z - Z. Its rows, top first.
  std::vector<std::vector<int16_t>> DrawnLines(uint8_t cellMode) {
    WriteRelief("LINES.ZRL", Header16(3, 5, 0, 1000, 0.01f),
                std::vector<std::vector<int16_t>>(3, std::vector<int16_t>(5, 77)));
    const TBox3DRec box{{kOpBoxMin, 0, 0, 0}, {kOpBoxMax, 4, 2, 10}};
    ElementFileToRelief("lines.tmp", box, "LINES.ZRL", "Lines", -32767, 0, 0, cellMode);
    return RowsOf("LINES.ZRL", 5);
  }
  static void ExpectRecords(const Records& got, const Records& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].Op, want[i].Op) << i;
      EXPECT_FLOAT_EQ(+got[i].X, +want[i].X) << i;
      EXPECT_FLOAT_EQ(+got[i].Y, +want[i].Y) << i;
      EXPECT_FLOAT_EQ(+got[i].Z, +want[i].Z) << i;
    }
  }

  // An 8-bit BMP: rows given top to bottom, stored bottom-up unless the
  // height is written negative.
  static std::string Bmp(const std::vector<std::vector<uint8_t>>& rowsTopDown, bool topDown,
                         int32_t pixelsPerMetre = 3780) {
    const int32_t width = int32_t(rowsTopDown[0].size());
    const int32_t height = int32_t(rowsTopDown.size());
    const int32_t rowBytes = (width + 3) / 4 * 4;
    std::string b(1078, '\0');
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 1078 + rowBytes * height);
    put32(10, 1078);
    put32(14, 40);
    put32(18, width);
    put32(22, topDown ? -height : height);
    put16(26, 1);
    put16(28, 8);
    put32(38, pixelsPerMetre);
    put32(42, pixelsPerMetre);
    for (int i = 0; i < 256; ++i) b[size_t(54 + 4 * i)] = b[size_t(55 + 4 * i)] = b[size_t(56 + 4 * i)] = char(i);
    for (int32_t r = 0; r < height; ++r) {
      const auto& row = rowsTopDown[size_t(topDown ? r : height - 1 - r)];
      std::string bytes(size_t(rowBytes), '\0');
      std::memcpy(bytes.data(), row.data(), row.size());
      b += bytes;
    }
    return b;
  }
};

TEST_F(ReliefImportsTest, RowRulesDecideWhereAPolylineStarts) {
  int32_t count = -1;
  // Rule 4: a new polyline when Y falls.
  ExpectRecords(Imported("0 5 1\r\n1 5 2\r\n1 4 3\r\n", 4, count),
                {Move(0, 5, 1), Draw3D(0, 5, 1), Draw3D(1, 5, 2), Move(1, 4, 3), Draw3D(1, 4, 3)});
  EXPECT_EQ(count, 5);
  EXPECT_EQ(ReliefState, 0);
  // Rule 2: a new polyline when X falls; the repeated point is dropped.
  ExpectRecords(Imported("0 0 1\n1 0 1\n1.0005 0 9\n2 0 1\n\n0 1 1\n", 2, count),
                {Move(0, 0, 1), Draw3D(0, 0, 1), Draw3D(1, 0, 1), Draw3D(2, 0, 1), Move(0, 1, 1),
                 Draw3D(0, 1, 1)});
  // Rules 3 and 5 mirror them; rule 1 always continues.
  ExpectRecords(Imported("2 0 1\n1 0 1\n3 0 1\n", 3, count),
                {Move(2, 0, 1), Draw3D(2, 0, 1), Draw3D(1, 0, 1), Move(3, 0, 1), Draw3D(3, 0, 1)});
  ExpectRecords(Imported("0 1 1\n0 2 1\n0 0 1\n", 5, count),
                {Move(0, 1, 1), Draw3D(0, 1, 1), Move(0, 2, 1), Draw3D(0, 2, 1), Draw3D(0, 0, 1)});
  ExpectRecords(Imported("2 2 1\n0 0 1\n", 1, count),
                {Move(2, 2, 1), Draw3D(2, 2, 1), Draw3D(0, 0, 1)});
}

TEST_F(ReliefImportsTest, MarkersNumbersAndIncompleteLines) {
  int32_t count = -1;
  // "NEWROW" alone starts the next point anew; followed by numbers it
  // yields the point at once; "M" drops itself and two characters; another
  // word starting with N loses its first letter only.
  ExpectRecords(Imported("0 0 1\nNEWROW\n1 0 2\nNEWROW 2 0 3\nM: 3 0 4\nN5 0 5\n", 1, count),
                {Move(0, 0, 1), Draw3D(0, 0, 1), Move(1, 0, 2), Draw3D(1, 0, 2), Move(2, 0, 3),
                 Draw3D(2, 0, 3), Move(3, 0, 4), Draw3D(3, 0, 4), Draw3D(5, 0, 5)});
  // Exponents in either letter; the factors apply as each number is read.
  WriteFile("points.txt", "2.5e1 0 0\n1.5E2 1e-1 2\n");
  ImportPointText("points.txt", "lines.tmp", 1, 2, 10, 3, count);
  ExpectRecords(LoadWorkRecords<TElementRec>("lines.tmp"),
                {Move(50, 0, 0), Draw3D(50, 0, 0), Draw3D(300, 1, 6)});
  ImportPointTextUniform("points.txt", "lines.tmp", 2, 1, count);
  ExpectRecords(LoadWorkRecords<TElementRec>("lines.tmp"),
                {Move(50, 0), Draw3D(50, 0, 0), Draw3D(300, 0.2f, 4)});

  // Two numbers without a mark: state 3, the count 0, the records before
  // the line kept.
  const Records kept = Imported("1 1 1\n2 2\n3 3 3\n", 1, count);
  EXPECT_EQ(ReliefState, 3);
  EXPECT_EQ(count, 0);
  ExpectRecords(kept, {Move(1, 1, 1), Draw3D(1, 1, 1)});
  // A number that is not finite counts as missing.
  Imported("1 1 1e999\n", 1, count);
  EXPECT_EQ(ReliefState, 3);
  // An empty file.
  Imported("\n", 1, count);
  EXPECT_EQ(ReliefState, 2);
  EXPECT_EQ(count, 0);
  ReliefState = 0;
}

TEST_F(ReliefImportsTest, ByAxisRowsFollowTheirAxis) {
  WriteFile("points.txt", "0 0 1\n1 0 2\n1 0 9\n0 1 3\n1 1 4\n");
  int32_t records = 0, lines = 0;
  ImportPointTextByAxis("points.txt", "lines.tmp", 1, 1, records, lines);
  ExpectRecords(LoadWorkRecords<TElementRec>("lines.tmp"),
                {Move(0, 0, 1), Draw3D(0, 0, 1), Draw3D(1, 0, 2), Move(0, 1, 3), Draw3D(0, 1, 3),
                 Draw3D(1, 1, 4)});
  EXPECT_EQ(records, 6);
  EXPECT_EQ(lines, 2);
  // Rule 2 follows X: every point here changes X, so each starts a line.
  ImportPointTextByAxis("points.txt", "lines.tmp", 2, 1, records, lines);
  EXPECT_EQ(lines, 4);
  // Other rules add nothing for points that move.
  ImportPointTextByAxis("points.txt", "lines.tmp", 3, 1, records, lines);
  EXPECT_EQ(records, 2);
  EXPECT_EQ(lines, 1);
}

TEST_F(ReliefImportsTest, LinesDrawnIntoTheRelief) {
  // 3 rows x 5 columns, step 0.01, min Z 0 and max Z 10; the box
  // (0, 0, 0)-(4, 2, 10) maps X and Y onto cells of 1 mm.
  testing::PutRecords("lines.tmp", {TElementRec{kOpMove, 0, 1, 2}, Draw3D(4, 1, 6)});
  // Heights max Z - Z from 8 to 4 along the middle row; empty cells take
  // min Z - Z offset = 0. The file keeps its top row first.
  const std::vector<std::vector<int16_t>> stored = {
      {0, 0, 0, 0, 0}, {800, 700, 600, 500, 400}, {0, 0, 0, 0, 0}};
  EXPECT_EQ(DrawnLines(1), stored);
  EXPECT_EQ(ReliefState, 0);
  const TReliefHeader h = HeaderOf("LINES.ZRL");
  EXPECT_EQ(+h.MinHeight, 0);
  EXPECT_EQ(+h.MaxHeight, 800);
  EXPECT_EQ(ReliefHeaderName(h), "Lines");
  EXPECT_EQ(ReadFile("LINES.ZRL").size(), 128u + 30u);

  // Cell mode 2 keeps the lower height where lines cross; a column line
  // (g along the rows) is drawn cell by cell too; the cells no line
  // reaches take min Z - Z offset.
  testing::PutRecords("lines.tmp", {TElementRec{kOpMove, 2, 0, 1}, Draw3D(2, 2, 1),
                                    TElementRec{kOpMove, 0, 1, 5}, Draw3D(4, 1, 5)});
  const std::vector<std::vector<int16_t>> lower = {
      {0, 0, 900, 0, 0}, {500, 500, 500, 500, 500}, {0, 0, 900, 0, 0}};
  EXPECT_EQ(DrawnLines(2), lower);
}

// A point list gridded with the "higher" rule: each line keeps its own
// height from its first cell on (its move is no cell at Z 0).
TEST_F(ReliefImportsTest, ImportedLinesStartAtTheirOwnHeight) {
  int32_t count = 0;
  WriteFile("points.txt", "0 0 5\n4 0 5\nNEWROW\n0 2 4\n4 2 4\n");
  ImportPointText("points.txt", "lines.tmp", 1, 1, 1, 1, count);
  ASSERT_EQ(count, 6);
  // Heights max Z - Z: 10 - 4 on the top row (Y 2), 10 - 5 on the bottom.
  const std::vector<std::vector<int16_t>> stored = {
      {600, 600, 600, 600, 600}, {0, 0, 0, 0, 0}, {500, 500, 500, 500, 500}};
  EXPECT_EQ(DrawnLines(1), stored);
  EXPECT_EQ(ReliefState, 0);
}

// Both rules and both signs of Z: the line's first cell has its height
// too. Heights max Z - Z: 10 - 5 = 5 and 10 + 5 = 15 mm.
TEST_F(ReliefImportsTest, ImportedLinesStartAtTheirOwnHeightUnderEitherRule) {
  struct Case {
    uint8_t cellMode;
    const char* points;
    int16_t height;
  };
  const Case cases[] = {{1, "0 0 5\n4 0 5\n", 500},
                        {1, "0 0 -5\n4 0 -5\n", 1500},
                        {2, "0 0 5\n4 0 5\n", 500},
                        {2, "0 0 -5\n4 0 -5\n", 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.points) + " mode " + std::to_string(c.cellMode));
    int32_t count = 0;
    WriteFile("points.txt", c.points);
    ImportPointText("points.txt", "lines.tmp", 1, 1, 1, 1, count);
    ASSERT_EQ(count, 3);
    const std::vector<std::vector<int16_t>> stored = {
        {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, std::vector<int16_t>(5, c.height)};
    EXPECT_EQ(DrawnLines(c.cellMode), stored);
    EXPECT_EQ(ReliefState, 0);
  }
}

TEST_F(ReliefImportsTest, GreyPictureBecomesAFloatRelief) {
  const std::vector<std::vector<uint8_t>> picture = {
      {0, 10, 20, 30, 40}, {50, 50, 50, 50, 50}, {255, 255, 255, 255, 255}};
  std::vector<float> expected;
  for (const auto& row : picture)
    for (uint8_t b : row) expected.push_back(float(b) * 0.01f);
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    WriteFile("grey.bmp", Bmp(picture, topDown));
    GreyBmpToFloatRelief("grey.bmp", "GREY.ZRS");
    EXPECT_EQ(ReliefState, 0);
    const std::string bytes = ReadFile("GREY.ZRS");
    ASSERT_EQ(bytes.size(), 128u + 15u * 4u);
    const TReliefHeader h = HeaderOf("GREY.ZRS");
    EXPECT_EQ(h.Format, kFloatReliefFlag);
    EXPECT_EQ(h.Flag, kFloatReliefFlag);
    EXPECT_EQ(+h.Rows, 3);
    EXPECT_EQ(+h.Columns, 5);
    EXPECT_FLOAT_EQ(+h.CellX, 1000.0f / 3780.0f);
    EXPECT_FLOAT_EQ(+h.CellY, 1000.0f / 3780.0f);
    EXPECT_FLOAT_EQ(+h.HeightStep, 0.01f);
    EXPECT_EQ(+h.MinHeight, 0);
    EXPECT_EQ(+h.MaxHeight, 255);
    EXPECT_FLOAT_EQ(+h.MinZ, 0.0f);
    EXPECT_FLOAT_EQ(+h.MaxZ, 2.55f);
    EXPECT_EQ(ReliefHeaderName(h), "grey.bmp");
    std::vector<float> cells(15);
    std::memcpy(cells.data(), bytes.data() + 128, 60);
    EXPECT_EQ(cells, expected);
  }
}

TEST_F(ReliefImportsTest, RefusedPicturesWriteNothing) {
  const std::vector<std::vector<uint8_t>> picture = {{1, 2, 3}, {4, 5, 6}};
  const std::string good = Bmp(picture, false);
  auto with = [&](size_t at, const std::string& bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  const std::string zero32(4, '\0');
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"cut inside the pixels", good.substr(0, good.size() - 3)},
      {"header only", good.substr(0, 1000)},
      {"not BM", with(0, "XM")},
      {"24 bits", with(28, std::string("\x18\0", 2))},
      {"compressed", with(30, std::string("\x01\0\0\0", 4))},
      {"height 0", with(22, zero32)},
      {"wider than 8191", with(18, std::string("\x00\x20\0\0", 4))},
      {"pixels behind the end", with(10, std::string("\xff\xff\0\0", 4))},
  };
  WriteFile("KEEP.ZRS", "the relief before");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("bad.bmp", c.file);
    GreyBmpToFloatRelief("bad.bmp", "KEEP.ZRS");
    EXPECT_EQ(ReliefState, 3);
    EXPECT_EQ(ReadFile("KEEP.ZRS"), "the relief before");
    GreyBmpToFloatRelief("bad.bmp", "NEW.ZRS");
    EXPECT_FALSE(Exists("NEW.ZRS"));
    EXPECT_FALSE(Exists("NEW.ZRS~"));
  }
  ReliefState = 0;
}

TEST_F(ReliefImportsTest, FloatHeaderOfManyColumnsKeepsItsWidth) {
  TReliefHeader h{};
  std::memset(&h, 0xAB, sizeof h);
  BuildFloatHeader(h, 7, 65534, std::string(80, 'n'), 1.5f, 2, 3, 0.5f, 0.25f, 1, 20, -4);
  EXPECT_EQ(+h.Columns, 32767);
  EXPECT_FLOAT_EQ(+h.CellX, 2.0f);
  EXPECT_EQ(+h.Rows, 7);
  EXPECT_FLOAT_EQ(+h.CellY, 0.25f);
  EXPECT_FLOAT_EQ(+h.MinZ, -2.0f);
  EXPECT_FLOAT_EQ(+h.MaxZ, 10.0f);
  EXPECT_FLOAT_EQ(+h.ZOffset, 1.5f);
  EXPECT_FLOAT_EQ(+h.OriginY, 2.0f);
  EXPECT_FLOAT_EQ(+h.OriginX, 3.0f);
  for (uint8_t b : h.Reserved) EXPECT_EQ(b, 0);
  EXPECT_EQ(h.Tag[0], 0);
  EXPECT_EQ(ReliefHeaderName(h), std::string(63, 'n'));
}

TEST_F(ReliefImportsTest, MutatedPicturesAndPointTexts) {
  // Random damage: every refused picture leaves the relief file as it was,
  // every accepted one writes a header and whole rows; point texts give
  // whole records, counted only when the import succeeded.
  const std::string good = Bmp({{0, 10, 20, 30, 40}, {50, 50, 50, 50, 50}, {255, 1, 2, 3, 4}}, false);
  std::mt19937 random(2026);
  for (int round = 0; round < 120; ++round) {
    std::string bytes = good;
    const int flips = 1 + int(random() % 4);
    for (int k = 0; k < flips; ++k) {
      // Mostly the header, where the sizes and offsets are.
      const size_t at = random() % 3 ? random() % 60 : random() % bytes.size();
      bytes[at] = char(random() % 256);
    }
    if (round % 5 == 0) bytes.resize(random() % (bytes.size() + 1));
    WriteFile("m.bmp", bytes);
    WriteFile("M.ZRS", "before");
    GreyBmpToFloatRelief("m.bmp", "M.ZRS");
    const std::string after = ReadFile("M.ZRS");
    if (ReliefState != 0) {
      ASSERT_EQ(after, "before") << round;
    } else {
      const TReliefHeader h = HeaderOf("M.ZRS");
      ASSERT_EQ(after.size(), 128u + 4u * h.Rows * h.Columns) << round;
    }
  }
  std::string text = "0 0 1\nNEWROW 1 2 3\nM  4 5 6\n7.5e1 8 9\n-1 -2 -3\n";
  for (int round = 0; round < 80; ++round) {
    std::string t = text;
    for (int k = 0; k < 3; ++k) t[random() % t.size()] = char(random() % 256);
    int32_t count = -1;
    WriteFile("p.txt", t);
    ImportPointText("p.txt", "p.tmp", 1 + round % 5, 1, 1, 1, count);
    const size_t bytes = ReadFile("p.tmp").size();
    ASSERT_EQ(bytes % 13, 0u) << round;
    ASSERT_EQ(count, ReliefState == 0 ? int32_t(bytes / 13) : 0) << round;
  }
  ReliefState = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
