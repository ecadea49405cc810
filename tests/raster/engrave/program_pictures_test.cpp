/*
 * Checks how the program's pictures get from an archive or a bitmap to decoded pixels. Archives
 * built in the test probe ExtractArchiveMember with cut or altered directories, and the shipped
 * archive is opened to decode real members and compare their sizes. The last test turns a small
 * BMP into a JPEG, decodes it again and looks at the byte order of palette entries.
 */
#include "ui/picture_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "raster/drawing_bitmap.h"
#include "support/build_paths.h"
#include "support/temp_program_folder.h"
#include "ui/picture_builders.h"
#include "ui/picture_decoding.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using ProgramPicturesTest = testing::TempProgramFolder;

TEST_F(ProgramPicturesTest, ArchiveMembersMustLieInsideTheFile) {
  const std::string good = testing::MakeArchive({{"A.GIF", "alpha"}, {"B.GIF", "beta"}});
  // Returns a copy of the whole archive with v stored at the given offset, lowest byte first; the
  // good one stays intact for the other cases.
  auto patched = [&](size_t at, uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
  };
  struct Case {
    const char* what;
    std::string archive;
    const char* member;
    int32_t found;
    const char* bytes;
  };
  // Directory of two members and a closing entry: data from 11 + 3 x 44.
  const Case cases[] = {
      {"whole", good, "b.gif", 1, "beta"},
      {"last member cut", good.substr(0, good.size() - 2), "b.gif", 0, ""},
      {"first member still whole", good.substr(0, good.size() - 2), "a.gif", 1, "alpha"},
      {"offset beyond the file", patched(11 + 40, 0x7FFFFF00), "a.gif", 0, ""},
      {"end before start", patched(11 + 44 + 40, 40), "a.gif", 0, ""},
  };
  // The data starts at 11 + 3 x 44 = 143, so alpha fills 143 to 147 and beta 148 to 151. Byte 40
  // of an entry holds its start, and the next entry's start serves as its end. Cutting two bytes
  // therefore spoils only beta, and a second start of 40 puts the end of alpha before 143.
  for (const Case& c : cases) {
    WriteFile("arch.DAT", c.archive);
    EXPECT_EQ(ExtractArchiveMember("arch.DAT", c.member, "out.tmp"), c.found) << c.what;
    // The cases share one output file, so an empty result also shows that the bytes of the case
    // before are gone.
    EXPECT_EQ(ReadFile("out.tmp"), c.bytes) << c.what;
    // The error code is global; clearing it keeps one refused member from affecting the next case.
    PendingErrorCode = 0;
  }
}

TEST_F(ProgramPicturesTest, RasterPicturesAreShippedInTheirSizes) {
  const std::string archive =
      (std::filesystem::path(ZARN_BINARY).parent_path() / "share/zarn/VNSBiPrg.DAT").string();
  struct Case {
    const char* member;
    int32_t width, height;  // 0: any size
  };
  for (const Case c : {Case{"M5-RasterPhoto.gif", 0, 0}, Case{"M6-Scanner.gif", 0, 0},
                       Case{"Stipplora0.gif", 86, 111}, Case{"Stipplora1.gif", 86, 113},
                       Case{"DitherGrob0.gif", 86, 121}}) {
    ASSERT_EQ(ExtractArchiveMember(archive, c.member, Path("m.gif")), 1) << c.member;
    std::vector<uint8_t> bytes;
    std::string error;
    TDecodedPicture picture;
    ASSERT_TRUE(ReadPictureFile(Path("m.gif"), bytes, error)) << c.member;
    ASSERT_TRUE(DecodeGif(bytes, picture, error)) << c.member << ": " << error;
    // Members without a fixed size only have to decode and be wider than 50; their height is left
    // open.
    if (c.width == 0) {
      EXPECT_GT(picture.Width, 50) << c.member;
      continue;
    }
    EXPECT_EQ(picture.Width, c.width) << c.member;
    EXPECT_EQ(picture.Height, c.height) << c.member;
  }
}

TEST_F(ProgramPicturesTest, BmpBecomesJpegAndPaletteEntriesAreRgb) {
  testing::BmpSpec layout;
  layout.width = 8;
  layout.height = 4;
  layout.palette = {0x000000, 0x808080};
  layout.coloursUsed = 2;
  layout.bits = 8;
  // Every pixel uses palette entry 1, the grey 0x80 = 128. JPEG is lossy, hence the margin of 3
  // further down.
  WriteFile("grey.bmp", testing::MakeBmp(layout, [](int, int) { return 1u; }));
  ASSERT_TRUE(ConvertBmpToJpeg(Path("grey.bmp"), Path("grey.jpg"), 90));
  std::vector<uint8_t> bytes;
  std::string error;
  TDecodedPicture picture;
  ASSERT_TRUE(ReadPictureFile(Path("grey.jpg"), bytes, error));
  ASSERT_TRUE(DecodeJpeg(bytes, picture, error)) << error;
  EXPECT_EQ(picture.Width, 8);
  EXPECT_EQ(picture.Height, 4);
  ASSERT_FALSE(picture.Bgr.empty());
  EXPECT_NEAR(picture.Bgr[0], 128, 3);
  // A missing source must fail without leaving an empty target behind.
  EXPECT_FALSE(ConvertBmpToJpeg(Path("missing.bmp"), Path("x.jpg"), 90));
  EXPECT_FALSE(Exists("x.jpg"));

  TPicturePalette palette{};
  // The first byte of an entry ends up highest: {1, 2, 3} becomes 0x010203. Index 300 gives 0.
  palette[7] = {255, 0, 0, 0};
  palette[8] = {1, 2, 3, 0};
  EXPECT_EQ(PaletteEntryColour(palette, 7), 0xFF0000u);
  EXPECT_EQ(PaletteEntryColour(palette, 8), 0x010203u);
  EXPECT_EQ(PaletteEntryColour(palette, 300), 0u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
