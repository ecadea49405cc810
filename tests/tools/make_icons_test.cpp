// The tool that draws the named pictures from their readable sources.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/bitmap_store.h"
#include "support/run_program.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class MakeIconsTest : public zarn::testing::TempProgramFolder {
 protected:
  // Runs the tool on one source; its exit status, its messages in `errors`.
  int Draw(const std::string& source) {
    WriteFile("pictures.icons", source);
    return zarn::testing::RunProgramErrors(
        {ZARN_MAKE_ICONS, Path("out"), Path("pictures.icons")}, errors, Path("run"));
  }
  platform::Surface Picture(const std::string& name) {
    platform::Surface s;
    EXPECT_EQ(platform::ReadBmpFile(Path("out/" + name), s), platform::BmpError::None) << name;
    return s;
  }
  std::string errors;
};

TEST_F(MakeIconsTest, DrawsPicturesIntoTheirNamespaces) {
  const std::string source =
      "# an own picture of its own size\n"
      "icon _ZtMark 8 4\n"
      "colour red\n"
      "box 0 0 7 3\n"
      "colour #0000FF\n"
      "pixel 7 3\n"
      "\n"
      "icon OK\n"
      "pixels 0 0\n"
      "  gk\n"
      "  .w\n"
      "end\n"
      "icon ZtTurned 3 3 \n"
      "colour black\n"
      "pixel 0 0\n"
      "turn\n";
  ASSERT_EQ(Draw(source), 0) << errors;
  const platform::Surface mark = Picture("own/ZtMark.bmp");
  ASSERT_EQ(mark.width, 8);
  ASSERT_EQ(mark.height, 4);
  EXPECT_EQ(mark.At(0, 0), 0xD82020u);
  EXPECT_EQ(mark.At(7, 3), 0x0000FFu);
  const platform::Surface ok = Picture("library/OK.bmp");
  EXPECT_EQ(ok.At(0, 0), 0x20A020u);
  EXPECT_EQ(ok.At(1, 0), 0x000000u);
  EXPECT_EQ(ok.At(0, 1), 0xC0C0C0u);  // "." keeps the background
  EXPECT_EQ(ok.At(1, 1), 0xFFFFFFu);
  EXPECT_EQ(Picture("library/ZtTurned.bmp").At(2, 0), 0x000000u);  // a quarter clockwise

  // Keywords without a drawing are generated; the index says which is which.
  const std::string index = ReadFile("out/index.txt");
  EXPECT_NE(index.find("library OK 16x16 drawn\n"), std::string::npos);
  EXPECT_NE(index.find("own ZtMark 8x4 drawn\n"), std::string::npos);
  EXPECT_NE(index.find("library KOPIEREN 16x16 generated\n"), std::string::npos);
  EXPECT_NE(index.find("own SurfGrafVorneRechts 16x16 generated\n"), std::string::npos);
  EXPECT_NE(index.find("# 3 drawn, 415 generated\n"), std::string::npos) << index;
  EXPECT_TRUE(Exists("out/own/SurfGrafVorneRechts.bmp"));
  EXPECT_EQ(Picture("library/KOPIEREN.bmp").width, 16);
}

TEST_F(MakeIconsTest, StalePicturesOfAnEarlierRunGo) {
  ASSERT_EQ(Draw("icon ZtOld\n"), 0) << errors;
  EXPECT_TRUE(Exists("out/library/ZtOld.bmp"));
  ASSERT_EQ(Draw("icon ZtNew\n"), 0) << errors;
  EXPECT_FALSE(Exists("out/library/ZtOld.bmp"));
  EXPECT_TRUE(Exists("out/library/ZtNew.bmp"));
}

TEST_F(MakeIconsTest, FaultsAreReportedByLineAndNothingIsWritten) {
  struct Case {
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {"colour red\n", ":1: \"colour\" before the first icon"},
      {"icon A\nsmudge 1 2\n", ":2: unknown command \"smudge\""},
      {"icon A\ncolour mauve\n", ":2: colour needs a colour name or #RRGGBB"},
      {"icon A\nline 1 2 x 4\n", ":2: line: \"x\" is not a number"},
      {"icon A\nline 1 2 3\n", ":2: line takes at least 4 numbers in pairs"},
      {"icon A\n\nicon a\n", ":3: \"a\" is drawn twice"},
      {"icon A 0 5\n", ":1: icon size must be two numbers from 1 to 512"},
      {"icon B like A\n", ":1: like: no earlier icon \"A\""},
      {"icon A b\n", ":1: icon size must be two numbers from 1 to 512"},
      {"icon Abbruch 8 8\n", ":1: \"Abbruch\" names a command picture and must be 16 x 16"},
      {"icon A\npixels 0 0\n  kx\nend\n", ":3: unknown pixel letter 'x'"},
      {"icon A\npixels 0 0\n  kk\n", ":2: pixels block without \"end\""},
      {"icon A\ntext 0 0 a~b\n", ":2: text: the type lacks a character of \"a~b\""},
      {"icon A 4 2\nturn\n", ":2: turn needs a square picture"},
      {"icon A.B\n", ":1: icon needs a name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Draw(c.source), 1) << c.source;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.source << "\n" << errors;
    EXPECT_FALSE(Exists("out")) << c.source;
  }
}

// The shipped window icons of the three product lines: drawn, 32 x 32, with
// the transparent button grey around a picture that fills most of it.
TEST(ShippedIconsTest, EveryProductLineHasAWindowIcon) {
  for (const char* product : {"Zarn", "Plexa", "Meldrovane-3D"}) {
    platform::Surface s;
    ASSERT_EQ(platform::ReadBmpFile(std::string(ZARN_SHIPPED) + "/icons/library/" + product +
                                        ".bmp",
                                    s),
              platform::BmpError::None)
        << product;
    EXPECT_EQ(s.width, 32) << product;
    EXPECT_EQ(s.height, 32) << product;
    int drawn = 0;
    for (platform::Pixel p : s.pixels) drawn += (p & 0xFFFFFF) != 0xC0C0C0 ? 1 : 0;
    EXPECT_GT(drawn, 32 * 32 / 2) << product;
  }
}

// The pictures of the HP-GL machine menu and of the laser and Roland rows
// are drawn, not generated tiles or missing.
TEST(ShippedIconsTest, PlotterAndLaserMenusHaveTheirPictures) {
  std::ifstream in(std::string(ZARN_SHIPPED) + "/icons/index.txt");
  const std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {"library MASCHINEHPGL 170x100 drawn\n", "own TROTECLASER 16x16 drawn\n",
                           "own ROLANDDG 16x16 drawn\n"})
    EXPECT_NE(index.find(line), std::string::npos) << line;
  platform::Surface s;
  ASSERT_EQ(platform::ReadBmpFile(std::string(ZARN_SHIPPED) + "/icons/library/MASCHINEHPGL.bmp", s),
            platform::BmpError::None);
  int drawn = 0;
  for (platform::Pixel p : s.pixels) drawn += (p & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
  EXPECT_GT(drawn, 170 * 100 / 5);
}

// The pictures the relief's dialogs and menus name in their code (the
// release taper, the light dialog, the render, volume and milled-track
// menus) are drawn at the sizes their callers show them.
TEST(ShippedIconsTest, ReliefDialogAndMenuPicturesAreDrawn) {
  std::ifstream in(std::string(ZARN_SHIPPED) + "/icons/index.txt");
  const std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line :
       {"library ENTFSCHRAEGE 64x80 drawn\n", "library RenderBild 160x200 drawn\n",
        "library Zeichnung 16x16 drawn\n", "library Kontrast 16x16 drawn\n",
        "library VOLUMENANSICHT 160x60 drawn\n", "own FSLEERWEGE 16x16 drawn\n",
        "own FSVORSCHUB 16x16 drawn\n"})
    EXPECT_NE(index.find(line), std::string::npos) << line;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
