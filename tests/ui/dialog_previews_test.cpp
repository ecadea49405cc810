/*
 * Draws small generated files into a 200 x 150 view port of the headless framebuffer and judges
 * the result by reading pixels back. Record and ReliefFile build the bytes, the fixture whitens
 * the framebuffer and sets the view port, and Count scans the box. The file previews get a width
 * and height but no position, so the view port must be set before they run. Pixels add up within a
 * test, so checks for an untouched box come before the calls that draw.
 */
#include "ui/dialog_previews.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/drawing_device.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/file_previews.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int kX = 100, kY = 100, kW = 200, kH = 150;

// Lays out one 13-byte record: the op in byte 0, then x, y and z as floats at offsets 1, 5 and 9.
// Those offsets are not aligned for a float, hence memcpy.
std::string Record(uint8_t op, float x, float y, float z = 0) {
  std::string r(13, '\0');
  r[0] = static_cast<char>(op);
  std::memcpy(&r[1], &x, 4);
  std::memcpy(&r[5], &y, 4);
  std::memcpy(&r[9], &z, 4);
  return r;
}

std::string ReliefFile(uint16_t rows, uint16_t cols, int16_t low, int16_t high, size_t cutRows = 0) {
  std::string h(128, '\0');
  std::memcpy(&h[9], &rows, 2);
  std::memcpy(&h[11], &cols, 2);
  std::memcpy(&h[29], &low, 2);
  std::memcpy(&h[31], &high, 2);
  // Rows are padded to a multiple of 16 bytes: 10 columns need 20 bytes and take 32, 40 columns
  // fill 80 exactly.
  const size_t rowBytes = (cols * 2u + 15) / 16 * 16;
  std::string body;
  // The header still claims the full number of rows while the last cutRows are left out: 40 rows
  // cut by 5 end at r = 35. The sum avoids the unsigned wrap that rows - cutRows could give.
  for (size_t r = 0; r + cutRows < rows; ++r) {
    std::string row(rowBytes, '\0');
    for (size_t c = 0; c < cols; ++c) {
      const int16_t v = static_cast<int16_t>(c < cols / 2 ? low : high);
      std::memcpy(&row[c * 2], &v, 2);
    }
    body += row;
  }
  return h + body;
}

class DialogPreviewTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    platform::Framebuffer().Fill(0x00FFFFFF);
    SetViewPort(kX, kY, kX + kW, kY + kH);
  }
  void TearDown() override {
    SetFullViewPort();
    TempProgramFolder::TearDown();
  }
  // Pixels in the box that are not white, and the count of one colour.
  int Count(uint32_t colour, bool other = false) const {
    int n = 0;
    for (int y = kY; y <= kY + kH; ++y)
      for (int x = kX; x <= kX + kW; ++x) {
        const uint32_t p = platform::Framebuffer().At(x, y) & platform::kPixelMask;
        if (other ? p != 0x00FFFFFF : p == colour) ++n;
      }
    return n;
  }
};

// The colour record holds the float 255.0, with red in the low byte. The op 99 record must not
// count towards the fit: its 1e30 coordinates would shrink the square to nothing and both counts
// would fail.
TEST_F(DialogPreviewTest, ElementFileDrawsItsLinesInTheirColour) {
  // A square from (0,0) to (10,10), then a red line after a colour record.
  WriteFile("a.lg1", Record(11, 0, 0) + Record(10, 10, 0) + Record(10, 10, 10) +
                         Record(151, 0, 0, static_cast<float>(0x0000FF)) + Record(10, 0, 10) +
                         Record(99, 1e30f, 1e30f));
  ASSERT_TRUE(DrawElementFileBoxPreview(Path("A.LG1"), kW, kH));
  EXPECT_GT(Count(0x00000000), 100);  // the black sides: fitted to the box height
  EXPECT_GT(Count(0x00FF0000), 100);  // the red top side (the pixel is RGB)
  EXPECT_EQ(platform::Framebuffer().At(kX - 1, kY + 10) & platform::kPixelMask, 0x00FFFFFFu);
}

TEST_F(DialogPreviewTest, DamagedFilesAreReported) {
  WriteFile("empty.lg1", "");
  WriteFile("none.lg1", Record(151, 0, 0) + Record(1, 5, 5));
  // Two sound records followed by 3 stray bytes, so the size is no multiple of 13.
  WriteFile("short.lg1", Record(11, 0, 0) + Record(10, 1, 1) + "xyz");
  for (const char* name : {"empty.lg1", "none.lg1", "short.lg1", "missing.lg1"})
    EXPECT_FALSE(DrawElementFileBoxPreview(Path(name), kW, kH)) << name;
  WriteFile("one.rlf", ReliefFile(1, 10, 0, 100));
  WriteFile("flat.rlf", ReliefFile(10, 10, 5, 5));
  WriteFile("cut.rlf", ReliefFile(40, 10, 0, 100, 5));
  WriteFile("head.rlf", std::string(100, '\0'));
  for (const char* name : {"one.rlf", "flat.rlf", "head.rlf"})
    EXPECT_FALSE(DrawForeignReliefPreview(Path(name), kW, kH)) << name;
  EXPECT_EQ(Count(0, true), 0);  // a bad header draws nothing
  // Rows missing at the end: the rows before them stay drawn.
  EXPECT_FALSE(DrawForeignReliefPreview(Path("cut.rlf"), kW, kH));
  EXPECT_GT(Count(0, true), 0);
  DrawPreviewError();
  EXPECT_GT(Count(0x00000000), 50);
}

TEST_F(DialogPreviewTest, ReliefIsFittedAndShadedFromLowToHigh) {
  // 10 rows of 40 columns: wider than high, so it fills the width and is centred in height.
  WriteFile("r.rlf", ReliefFile(10, 40, -100, 100));
  ASSERT_TRUE(DrawForeignReliefPreview(Path("r.rlf"), kW, kH));
  // 40 columns across 200 pixels give 5 pixels per cell, so the picture starts at 100 + (150 - 50)
  // / 2 = 150. The low half covers 20 columns, hence the 100 x 50 black pixels counted below.
  const int rowsDrawn = 50;  // 10 x 200 / 40
  const int top = kY + (kH - rowsDrawn) / 2;
  EXPECT_EQ(platform::Framebuffer().At(kX + 10, top + 5) & platform::kPixelMask, 0x00000000u);
  EXPECT_EQ(platform::Framebuffer().At(kX + 150, top + 5) & platform::kPixelMask, 0x00FFFFFFu);
  EXPECT_EQ(Count(0x00000000), 100 * rowsDrawn);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// A first byte of 2 and 79 more header bytes come before a readable note; a first byte of 1 yields
// no lines. At most four lines come back, cut to 50 characters, with blank lines kept and an
// unterminated last line accepted.
TEST_F(DialogPreviewTest, ProjectNoteLines) {
  auto project = [](char first, const std::string& text) {
    return std::string(1, first) + std::string(79, 'h') + text;
  };
  WriteFile("a.pro", project(2, "one\r\n" + std::string(80, 'x') + "\r\n\r\nfour\r\nfive"));
  EXPECT_EQ(ReadProjectNote(Path("A.PRO")),
            (std::vector<std::string>{"one", std::string(50, 'x'), "", "four"}));
  WriteFile("b.pro", project(2, "open end"));
  EXPECT_EQ(ReadProjectNote(Path("b.pro")), (std::vector<std::string>{"open end"}));
  WriteFile("c.pro", project(1, "not shown"));
  EXPECT_TRUE(ReadProjectNote(Path("c.pro")).empty());
  EXPECT_TRUE(ReadProjectNote(Path("missing.pro")).empty());

  TButtonRec box;
  box.X2 = kW;
  box.Y2 = kH;
  DrawProjectNote(Path("c.pro"), box);
  EXPECT_EQ(Count(0, true), 0);
  DrawProjectNote(Path("a.pro"), box);
  EXPECT_GT(Count(0, true), 50);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
