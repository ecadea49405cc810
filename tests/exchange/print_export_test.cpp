// Printing onto the page canvas (and out as a PDF) and the picture export.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/exchange_settings.h"
#include "exchange/print/bitmap_export.h"
#include "exchange/print/print_job.h"
#include "foundation/checked_files.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "foundation/platform_helpers.h"
#include "support/command_state.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class PrintExport : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    testing::ResetCommandState();
    PixelMargin = 8;
    testing::PutRecords("SQUARE.TMP", testing::Square(0, 0, 10, 10));
    SendToPrintQueue = [this](const std::string& queue, const std::string& pdf) {
      sent.push_back(queue + " " + pdf);
      return true;
    };
  }
  void TearDown() override {
    SendToPrintQueue = nullptr;
    TempProgramFolder::TearDown();
  }
  std::string ReadAll(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> sent;
};

bool Dark(platform::Pixel p) {
  return ((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128;
}

TEST_F(PrintExport, PlotViaPrinterPutsTheWorldOriginAtTheLowerLeftOfThePage) {
  PlotViaPrinter(Path("SQUARE.TMP"), true);
  const platform::Surface& page = LastPrintedPage();
  ASSERT_EQ(page.width, 1240);  // A4 at 150 dots per inch
  ASSERT_EQ(page.height, 1754);
  const int32_t bottom = page.height - 1;
  const int32_t side = 59;  // 10 mm at 150 / 25.4 pixels per mm, rounded
  EXPECT_TRUE(Dark(page.At(0, bottom)));
  EXPECT_TRUE(Dark(page.At(side, bottom)));
  EXPECT_TRUE(Dark(page.At(side, bottom - side)));
  EXPECT_TRUE(Dark(page.At(30, bottom - side)));
  EXPECT_FALSE(Dark(page.At(30, bottom - 30))) << "inside the outline";
  EXPECT_FALSE(Dark(page.At(side + 2, bottom)));
  EXPECT_FALSE(Dark(page.At(0, bottom - side - 2)));
  EXPECT_FALSE(Dark(page.At(600, 800)));
  // The page always goes out as a PDF; without a queue nothing is spooled.
  EXPECT_EQ(ReadAll("PRINT.PDF").substr(0, 5), "%PDF-");
  EXPECT_TRUE(sent.empty());
}

// The printed PDF opens in an outside reader and shows the square.
TEST_F(PrintExport, ThePrintedPdfShowsTheSquareInAReader) {
  if (!IsFilePresent("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  PlotViaPrinter(Path("SQUARE.TMP"), true);
  ASSERT_EQ(RunAndWait({"/usr/bin/pdftoppm", "-r", "150", "-gray", Path("PRINT.PDF"), Path("page")},
                       true),
            0);
  std::string pgm = ReadAll("page-1.pgm");
  if (pgm.empty()) pgm = ReadAll("page-01.pgm");
  ASSERT_EQ(pgm.substr(0, 2), "P5");
  int w = 0, h = 0, maxval = 0, consumed = 0;
  ASSERT_EQ(std::sscanf(pgm.c_str() + 2, "%d %d %d%n", &w, &h, &maxval, &consumed), 3);
  const size_t start = size_t(2 + consumed + 1);
  ASSERT_EQ(pgm.size(), start + size_t(w) * size_t(h));
  auto grey = [&](int x, int y) { return uint8_t(pgm[start + size_t(y) * size_t(w) + size_t(x)]); };
  ASSERT_NEAR(w, 1240, 2);
  ASSERT_NEAR(h, 1754, 2);
  // The left side of the square runs up from the lower-left corner for 10
  // mm; the middle of the square and the page's middle are white.
  int darkOnLeft = 0;
  for (int y = h - 58; y < h - 2; ++y) darkOnLeft += grey(0, y) < 128 ? 1 : 0;
  EXPECT_GE(darkOnLeft, 50);
  int darkOnBottom = 0;
  for (int x = 2; x < 58; ++x) darkOnBottom += grey(x, h - 1) < 128 ? 1 : 0;
  EXPECT_GE(darkOnBottom, 50);
  EXPECT_GT(grey(30, h - 30), 128);
  EXPECT_GT(grey(620, 877), 128);
}

TEST_F(PrintExport, ABitmapOfTheSquareShowsItsOutlineWhereTheFitPutsIt) {
  WorkArea = TBoxRec{{kOpBoxMin, 0, 0}, {kOpBoxMax, 10, 10}};
  TPrintOptions o = ReadPrintOptions();
  o.Rendering = 'N';
  o.PenWidth = 1;
  o.PictureWidth = 200;
  o.PictureHeight = 100;
  WritePrintOptions(o);
  RenderBitmapFile(Path("SQUARE.TMP"), Path("OUT.BMP"));
  EXPECT_EQ(PendingErrorCode, 0);
  const std::string bmp = ReadAll("OUT.BMP");
  ASSERT_EQ(bmp.substr(0, 2), "BM");
  auto at32 = [&](size_t i) {
    return uint32_t(uint8_t(bmp[i])) | uint32_t(uint8_t(bmp[i + 1])) << 8 |
           uint32_t(uint8_t(bmp[i + 2])) << 16 | uint32_t(uint8_t(bmp[i + 3])) << 24;
  };
  ASSERT_EQ(at32(18), 200u);
  ASSERT_EQ(at32(22), 100u);
  const size_t offset = at32(10);
  const size_t row = 200 * 3;  // already a multiple of 4
  // Rows bottom-up; dark when blue, green and red are all below the half.
  auto dark = [&](int x, int y) {
    const size_t i = offset + size_t(99 - y) * row + size_t(x) * 3;
    return uint8_t(bmp[i]) < 128 && uint8_t(bmp[i + 1]) < 128 && uint8_t(bmp[i + 2]) < 128;
  };
  // Scale (100 - 8) / max(10 * 100 / 200, 10) = 9.2 pixels per mm; the
  // box's lower-left corner at column 0, row 99: the square spans columns
  // 0 to 92 and rows 7 to 99.
  for (auto [x, y] : {std::pair{0, 99}, {92, 99}, {92, 7}, {0, 7}, {46, 99}, {46, 7}, {0, 50},
                      {92, 50}})
    EXPECT_TRUE(dark(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{46, 50}, {94, 50}, {46, 5}, {150, 50}})
    EXPECT_FALSE(dark(x, y)) << x << "," << y;

  // Filled, the inside of the square is dark too, the outside stays white.
  o.Rendering = 'J';
  WritePrintOptions(o);
  RenderBitmapFile(Path("SQUARE.TMP"), Path("OUT.BMP"));
  const std::string filled = ReadAll("OUT.BMP");
  ASSERT_EQ(filled.size(), bmp.size());
  auto filledDark = [&](int x, int y) {
    const size_t i = offset + size_t(99 - y) * row + size_t(x) * 3;
    return uint8_t(filled[i]) < 128 && uint8_t(filled[i + 1]) < 128 && uint8_t(filled[i + 2]) < 128;
  };
  EXPECT_TRUE(filledDark(46, 50));
  EXPECT_TRUE(filledDark(10, 90));
  EXPECT_FALSE(filledDark(120, 50));
  EXPECT_FALSE(filledDark(46, 3));

  // GIF and JPEG by the extension; any other extension writes nothing.
  RenderBitmapFile(Path("SQUARE.TMP"), Path("OUT.GIF"));
  const std::string gif = ReadAll("OUT.GIF");
  ASSERT_GE(gif.size(), 10u);
  EXPECT_EQ(gif.substr(0, 3), "GIF");
  EXPECT_EQ(uint8_t(gif[6]) | uint8_t(gif[7]) << 8, 200);
  RenderBitmapFile(Path("SQUARE.TMP"), Path("OUT.JPG"));
  EXPECT_EQ(ReadAll("OUT.JPG").substr(0, 2), "\xFF\xD8");
  RenderBitmapFile(Path("SQUARE.TMP"), Path("OUT.PNG"));
  EXPECT_FALSE(IsFilePresent(Path("OUT.PNG")));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(PrintExport, AFailedBmpWriteLeavesCode102) {
  TPrintOptions o = ReadPrintOptions();
  o.PictureWidth = 20;
  o.PictureHeight = 20;
  WritePrintOptions(o);
  RenderBitmapFile(Path("SQUARE.TMP"), Path("MISSING/OUT.BMP"));
  EXPECT_EQ(PendingErrorCode, kBitmapWriteFailed);
}

TEST_F(PrintExport, APictureThatCannotBeWrittenKeepsTheOlderFileAndSaysSo) {
  WorkArea = TBoxRec{{kOpBoxMin, 0, 0}, {kOpBoxMax, 10, 10}};
  TPrintOptions o = ReadPrintOptions();
  o.Rendering = 'N';
  o.PictureWidth = 200;
  o.PictureHeight = 100;
  WritePrintOptions(o);
  const std::string older = "an older picture of that name";
  for (const char* name : {"OUT.BMP", "OUT.GIF", "OUT.JPG"}) {
    SCOPED_TRACE(name);
    {
      std::ofstream(Path(name), std::ios::binary) << older;
    }
    PendingErrorCode = 0;
    {
      // The disk takes 100 bytes of any file, less than each picture needs.
      testing::FileSizeLimit limit(100);
      RenderBitmapFile(Path("SQUARE.TMP"), Path(name));
    }
    EXPECT_EQ(PendingErrorCode, kBitmapWriteFailed);
    EXPECT_EQ(ReadAll(name), older);
    // No temporary file is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      files += entry.path().filename().string().rfind(name, 0) == 0;
    EXPECT_EQ(files, 1u);
    // The dispatcher's report shows the write error, and the program goes on.
    EXPECT_EQ(testing::CountMessageBoxes([] { ShowEngineError(); }), 1u);
    EXPECT_EQ(LastMessageBox().text, ErrorText(8));
    PendingErrorCode = 0;
    // With room on the disk the picture replaces the older file.
    RenderBitmapFile(Path("SQUARE.TMP"), Path(name));
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_NE(ReadAll(name), older);
    EXPECT_GT(ReadAll(name).size(), 100u);
  }
}

TEST_F(PrintExport, APdfThatCannotBeWrittenKeepsTheOlderFileAndSaysSo) {
  const std::string older = "%PDF an older print";
  {
    std::ofstream(PrintPdfPath(), std::ios::binary) << older;
  }
  uint32_t boxes = 0;
  {
    testing::FileSizeLimit limit(100);
    boxes = testing::CountMessageBoxes([&] { PlotViaPrinter(Path("SQUARE.TMP"), true); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, ErrorText(8));
  std::ifstream in(PrintPdfPath(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), older);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Path("")))
    files += entry.path().filename().string().rfind("PRINT.PDF", 0) == 0;
  EXPECT_EQ(files, 1u);
  EXPECT_TRUE(sent.empty()) << "nothing goes to a queue";
}

TEST(RolandPrinter, OnlyNamesBeginningWithRolandInThatCaseCount) {
  EXPECT_TRUE(IsRolandPrinter("Roland DG CAMM-1"));
  EXPECT_TRUE(IsRolandPrinter("Roland"));
  EXPECT_FALSE(IsRolandPrinter("roland DG"));
  EXPECT_FALSE(IsRolandPrinter("Rolan"));
  EXPECT_FALSE(IsRolandPrinter(""));
  EXPECT_FALSE(PrinterQueueCopy("ANY.PLT", ""));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
