/*
 * Checks the converters that turn packed reliefs, STL models and TIFF pictures into the program's
 * own files. Small builder functions assemble the input byte by byte, a test writes it into a
 * temporary folder and runs one converter, and the result is read back as a header and cells or as
 * plain bytes. Besides good input, the tests feed truncated, lying, missing and garbage files and
 * pin down what then happens to the target. STL conversion also reports through the global
 * ReliefState, which has to be back at 0 for whatever runs next.
 */
#include "relief/model/pending_relief_files.h"
#include "relief/model/raster/facet_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/silent_files.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefFilesTest : public testing::TempProgramFolder {
 protected:
  // The header and the cells of a 16-bit relief file.
  TReliefHeader Header(const std::string& name) const {
    // A file shorter than the header gives an all-zero header, so a failed conversion shows up as
    // failed expectations instead of a read past the end.
    TReliefHeader h{};
    const std::string bytes = ReadFile(name);
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
  }
  std::vector<int16_t> Cells(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    // The cell count comes from the file's length, not from the header's rows and columns, so a
    // target of the wrong size is noticed. With 128 bytes or fewer there are no cells.
    std::vector<int16_t> cells(bytes.size() > 128 ? (bytes.size() - 128) / 2 : 0);
    if (!cells.empty()) std::memcpy(cells.data(), bytes.data() + 128, cells.size() * 2);
    return cells;
  }
};

// Low byte first, whatever the machine's own order; F32 below copies the float as it lies in
// memory.
std::string I16(int16_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string F32(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
// A packed header: rows, columns, range, cells 0.5 mm, step 0.01.
std::string PackedHeader(int16_t rows, int16_t columns, int16_t low, int16_t high,
                         int16_t flag = 0) {
  // Each field is a tag byte followed by its value, and 0x3c closes the header. The flag's tag is
  // written only when the flag is not 0. The name carries its length, 4, in front of its letters.
  std::string h = "\x01" + I16(2);
  if (flag != 0) h += "\x02" + I16(flag);
  h += "\x03" + I16(rows) + "\x04" + I16(columns) + "\x05" + I16(low) + "\x06" + I16(high);
  h += "\x07" + F32(0.5f) + "\x08" + F32(0.5f) + "\x09" + F32(0.01f);
  h += std::string("\x0e\x04name", 6);
  return h + "\x3c";
}

TEST_F(ReliefFilesTest, PackedRowsUnpackByTheirCodes) {
  // Row 1: 100, 101, 101, 102 as a difference run; row 2 a repeat of it;
  // row 3: a value, a repeat run of two and a single value; row 4 raw.
  std::string rows = std::string("\x00", 1) + I16(100) + std::string("\x42\x01\x00\x01", 4);
  // In row 1 the low bits of 0x42 are the run length less one: three differences 1, 0, 1 turn 100
  // into 101, 101, 102. The single byte 0x0b then stands for the whole of row 2.
  rows += "\x0b";
  // 0x81 repeats the value before it twice, which makes three cells of -32767, and the 7 fills the
  // fourth column.
  rows += std::string("\x00", 1) + I16(-32767) + "\x81" + "\x3f" + I16(7);
  rows += "\x0a" + I16(1) + I16(2) + I16(3) + I16(4);
  WriteFile("a.zrp", PackedHeader(4, 4, 0, 200) + rows);
  // The name is given in capitals although the file was written in small letters; it must be found
  // all the same.
  UnpackPackedRelief(Path("A.ZRP"), Path("out.tmr"));
  const TReliefHeader h = Header("out.tmr");
  EXPECT_EQ(h.Format, 2);
  EXPECT_EQ(h.Rows, 4);
  EXPECT_EQ(h.Columns, 4);
  EXPECT_EQ(h.MaxHeight, 200);
  EXPECT_EQ(h.Name[0], 4);
  EXPECT_EQ(Cells("out.tmr"), (std::vector<int16_t>{100, 101, 101, 102, 100, 101, 101, 102,
                                                    -32767, -32767, -32767, 7, 1, 2, 3, 4}));
}

TEST_F(ReliefFilesTest, PackedFilesThatLieOrBreakOffStaySafe) {
  // A range not to be trusted comes from the cells written.
  WriteFile("range.zrp", PackedHeader(1, 3, 0, 0, 255) + std::string("\x00", 1) + I16(-5) +
                             "\x41\x0a\x05");
  // The header claims 0 to 0 with flag 255. The cells are -5, then -5 + 10 = 5, then 5 + 5 = 10,
  // so the range becomes -5 to 10 and the target's flag is 0.
  UnpackPackedRelief(Path("range.zrp"), Path("range.tmr"));
  EXPECT_EQ(Cells("range.tmr"), (std::vector<int16_t>{-5, 5, 10}));
  EXPECT_EQ(Header("range.tmr").MinHeight, -5);
  EXPECT_EQ(Header("range.tmr").MaxHeight, 10);
  EXPECT_EQ(Header("range.tmr").Flag, 0);
  // A row cut short ends the unpacking; it is written with zeros.
  WriteFile("cut.zrp", PackedHeader(3, 3, 0, 9) + std::string("\x00", 1) + I16(4) + "\x0b" +
                           std::string("\x00", 1) + I16(9));
  // The 0x0b arrives after one of three columns. The row is filled up to 4, 0, 0, and neither the
  // 9 behind it nor the other two rows of the header reach the target.
  UnpackPackedRelief(Path("cut.zrp"), Path("cut.tmr"));
  EXPECT_EQ(Cells("cut.tmr"), (std::vector<int16_t>{4, 0, 0}));
  // One byte per repeated row cannot grow the target past the header's rows.
  WriteFile("many.zrp", PackedHeader(2, 1000, 0, 9) + "\x0a" + std::string(2000, '\x01') +
                            std::string(100000, '\x0b'));
  // One raw row of 1000 cells is followed by 100000 repeat codes, but the header allows two rows,
  // so only one repeat is written: 2000 cells.
  UnpackPackedRelief(Path("many.zrp"), Path("many.tmr"));
  EXPECT_EQ(Cells("many.tmr").size(), 2000u);
  // Empty and one-byte files write nothing; the target keeps its bytes.
  WriteFile("keep.tmr", "old");
  WriteFile("one.zrp", "\x01");
  WriteFile("none.zrp", "");
  UnpackPackedRelief(Path("one.zrp"), Path("keep.tmr"));
  UnpackPackedRelief(Path("none.zrp"), Path("keep.tmr"));
  UnpackPackedRelief(Path("missing.zrp"), Path("keep.tmr"));
  EXPECT_EQ(ReadFile("keep.tmr"), "old");
  // Garbage: a header of stray tags and codes of every kind, no crash.
  std::string junk;
  // 37 is odd, so the sequence runs through all 256 byte values before it starts over, and every
  // possible code occurs.
  for (int i = 0; i < 5000; ++i) junk += char((i * 37 + 11) & 0xFF);
  WriteFile("junk.zrp", junk);
  UnpackPackedRelief(Path("junk.zrp"), Path("junk.tmr"));
  EXPECT_TRUE(Exists("junk.tmr"));
}

// One binary STL facet of 50 bytes: a zero normal, the corners (0, 0, a), (10, 0, b) and (0, 10,
// c), and two attribute bytes. Only the heights vary, so the box's Z range tells which facets were
// read.
std::string Facet(float a, float b, float c) {
  std::string s(12, '\0');  // normal
  for (float v : {0.0f, 0.0f, a, 10.0f, 0.0f, b, 0.0f, 10.0f, c}) s += F32(v);
  return s + std::string(2, '\0');
}

TEST_F(ReliefFilesTest, StlFilesInTextAndBinaryFormBecomeFacets) {
  WriteFile("t.stl",
            "solid part\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 1\n"
            "   vertex 10 0 2\n   vertex 0 10 3\n   vertex 99 99 99\n  endloop\n endfacet\n"
            " FACET NORMAL 0 0 1\n  OUTER LOOP\n   VERTEX -1e1 5 0.5\n   VERTEX 1 2\n"
            "   VERTEX 1 1 1\n  ENDLOOP\n ENDFACET\nendsolid part\nvertex 1000 1000 1000\n");
  TBox3DRec box{};
  std::string status;
  ConvertStlFile(Path("t.stl"), Path("f.tmp"), box, 255, status);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_EQ(status, "STL - ASCII solid part");
  // Each facet takes 39 bytes in the target. The fourth vertex of the first facet and the one
  // behind endsolid must not count: 99 or 1000 would show in the box's limits.
  EXPECT_EQ(ReadFile("f.tmp").size(), 2 * 39u);
  const float minX = box.Min.X, maxX = box.Max.X, minZ = box.Min.Z, maxZ = box.Max.Z;
  EXPECT_EQ(minX, -10.0f);
  EXPECT_EQ(maxX, 10.0f);
  EXPECT_EQ(minZ, 0.0f);  // the vertex without Z
  EXPECT_EQ(maxZ, 3.0f);

  std::string header(80, '\0');
  std::memcpy(header.data(), "made here", 9);
  WriteFile("b.stl", header + std::string("\x05\0\0\0", 4) + Facet(1, 2, 3) + Facet(4, 5, 6) +
                         "partial");
  // The header announces 5 facets, but two whole ones and 7 stray bytes follow. The status repeats
  // the announced number, while the target holds just the two that are complete.
  ConvertStlFile(Path("b.stl"), Path("f.tmp"), box, 20, status);
  EXPECT_EQ(status, std::string("STL - Bin\x84r 5 Faces "));  // cut to 20
  EXPECT_EQ(ReadFile("f.tmp").size(), 2 * 39u);
  const float top = box.Max.Z;
  EXPECT_EQ(top, 6.0f);

  ConvertStlFile(Path("missing.stl"), Path("f.tmp"), box, 255, status);
  EXPECT_NE(ReliefState, 0);
  // The target still held 78 bytes from the conversion before; a missing source leaves it empty.
  EXPECT_EQ(ReadFile("f.tmp").size(), 0u);
  ReliefState = 0;
}

// A baseline TIFF: "II", one directory of (tag, type, value) entries, the
// pixels behind it; resolutions point at a rational stored after the pixels.
std::string Tiff(const std::vector<std::array<uint32_t, 3>>& entries, const std::string& pixels,
                 bool withResolution = false) {
  auto u16 = [](uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  const uint32_t count = uint32_t(entries.size()) + (withResolution ? 3 : 0) + 1;
  // The pixels start behind the 8-byte file header, the 2-byte entry count, 12 bytes per entry and
  // the 4-byte offset of the next directory. With 7 entries, as in g.tif, that is 8 + 2 + 84 + 4 =
  // 98.
  const uint32_t pixelsAt = 8 + 2 + 12 * count + 4;
  const uint32_t rationalAt = pixelsAt + uint32_t(pixels.size());
  std::string dir = u16(count);
  for (const auto& e : entries) dir += u16(e[0]) + u16(e[1]) + u32(1) + u32(e[2]);
  dir += u16(273) + u16(4) + u32(1) + u32(pixelsAt);
  if (withResolution) {
    dir += u16(282) + u16(5) + u32(1) + u32(rationalAt);
    dir += u16(283) + u16(5) + u32(1) + u32(rationalAt);
    // Unit 2 means inches, so the rational 300 / 1 stands for 300 dots per inch.
    dir += u16(296) + u16(3) + u32(1) + u32(2);
  }
  return "II" + u16(42) + u32(8) + dir + u32(0) + pixels +
         (withResolution ? u32(300) + u32(1) : std::string());
}

TEST_F(ReliefFilesTest, GreyTiffPicturesBecomeReliefs) {
  WriteFile("g.tif", Tiff({{256, 3, 3}, {257, 3, 2}, {262, 3, 1}},
                          std::string("\x00\x10\x20\x30\x40\xff", 6), true));
  int16_t status = 9;
  TiffToRelief(Path("g.tif"), Path("g.tmr"), 0, status);
  EXPECT_EQ(status, 0);
  const TReliefHeader h = Header("g.tmr");
  const float cellX = h.CellX, step = h.HeightStep;
  // One inch of 25.4 mm holds 300 pixels, so a cell is about 0.0847 mm wide.
  EXPECT_NEAR(cellX, 25.4f / 300.0f, 1e-6);
  EXPECT_FLOAT_EQ(step, 0.01f);
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 255);
  EXPECT_EQ(Cells("g.tmr"), (std::vector<int16_t>{0, 16, 32, 48, 64, 255}));
  // The relief is named after the picture's file without its extension, as a string with its
  // length in the first byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Name) + 1, h.Name[0]), "g");

  // 16-bit samples, no resolution: 0.05 mm cells.
  WriteFile("w.tif", Tiff({{256, 3, 3}, {257, 3, 1}, {258, 3, 16}},
                          std::string("\xff\xff\x00\x00\x01\x80", 6)));
  TiffToRelief(Path("w.tif"), Path("w.tmr"), 1, status);
  // Samples are halved and shifted down by 16384 to fit 16 signed bits: 65535 gives 32767 - 16384
  // = 16383, 0 gives -16384, and 0x8001 gives 16384 - 16384 = 0.
  EXPECT_EQ(Cells("w.tmr"), (std::vector<int16_t>{16383, -16384, 0}));
  const float cellW = Header("w.tmr").CellX;
  EXPECT_FLOAT_EQ(cellW, 0.05f);

  // Compressed, coloured or marked pictures leave an empty target.
  WriteFile("c.tif", Tiff({{256, 3, 2}, {257, 3, 1}, {259, 3, 5}}, "ab"));
  TiffToRelief(Path("c.tif"), Path("c.tmr"), 0, status);
  // Compression and colour are told apart by the status, -2 and -3.
  EXPECT_EQ(status, -2);
  EXPECT_EQ(ReadFile("c.tmr"), "");
  WriteFile("rgb.tif", Tiff({{256, 3, 2}, {257, 3, 1}, {262, 3, 2}}, "abcdef"));
  TiffToRelief(Path("rgb.tif"), Path("rgb.tmr"), 0, status);
  EXPECT_EQ(status, -3);
  EXPECT_EQ(ReadFile("rgb.tmr"), "");

  // Pixels missing at the end are empty cells; a far strip offset reads none.
  WriteFile("short.tif", Tiff({{256, 3, 4}, {257, 3, 2}}, "\x01\x02\x03"));
  TiffToRelief(Path("short.tif"), Path("short.tmr"), 0, status);
  EXPECT_EQ(Cells("short.tmr"),
            (std::vector<int16_t>{1, 2, 3, kEmptyReliefCell, kEmptyReliefCell, kEmptyReliefCell,
                                  kEmptyReliefCell, kEmptyReliefCell}));
  WriteFile("junk.tif", "II*\0\xff\xff\xff\x7f");
  TiffToRelief(Path("junk.tif"), Path("junk.tmr"), 0, status);
  EXPECT_FALSE(Exists("junk.tmr"));
}

TEST_F(ReliefFilesTest, HeightStepsFollowTheTable) {
  // A limit belongs to the finer step: 3 still gives 0.0001, 3.01 already 0.0002. A range that is
  // not a number gets the finest step.
  for (const auto& [r, step] : std::vector<std::pair<float, float>>{
           {3, 0.0001f}, {3.01f, 0.0002f}, {30, 0.001f}, {31, 0.0015f}, {3000, 0.1f},
           {6000, 0.2f}, {std::nanf(""), 0.0001f}})
    EXPECT_FLOAT_EQ(HeightStepForRange(r), step) << r;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
