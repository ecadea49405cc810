// The font catalogue: the shipped fonts listed with their names in both
// sort orders, the layout of the file, the shortening of long file names
// (never onto an existing font), the empty folder, and the font choice.
#include "fonts/font_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// Each test works on fonts in a temporary program folder, with a headless 800 x 600 window for the
// font choice to draw in.
class FontCatalogueTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    InitFontUnit();
  }
  void TearDown() override {
    // The preview test installs a backend that holds a pointer to its local surface. That surface
    // is gone by now, so a plain backend must take its place before anything else draws or polls.
    platform::UseHeadlessBackend(800, 600);
    // Loaded font data and the current font belong to this folder and must not reach the next
    // test.
    FreeFontData();
    ResetCurrentFont();
    TempProgramFolder::TearDown();
  }
  // The file name and the name stored inside the font are set apart from each other, since the
  // catalogue can be sorted by either.
  void Font(const std::string& file, const std::string& name) const {
    testing::FontFixture font;
    font.name = name;
    font.Write(Path(file));
  }
};

TEST_F(FontCatalogueTest, TheShippedFontsAreListedWithTheirNames) {
  for (const char* name : {"G1500010.ZZE", "ROMAND.ZZE", "ROMANT.ZZE", "SCRIPTS.ZZE"})
    fs::copy_file(fs::path(ZARN_SHIPPED) / name, root_ / name);
  ASSERT_TRUE(RebuildFontCatalogue(true));
  TFontCatalogue c;
  ReadFontCatalogue(c);
  ASSERT_EQ(c.Files, (std::vector<std::string>{"G1500010.ZZE", "ROMAND.ZZE", "ROMANT.ZZE",
                                               "SCRIPTS.ZZE"}));
  // Files and Names run in parallel: entry i of both belongs to the same font, whatever the sort
  // order.
  for (size_t i = 0; i < c.Files.size(); ++i) {
    EXPECT_FALSE(c.Names[i].empty()) << c.Files[i];
    EXPECT_EQ(c.Names[i], ReadFontName(c.Files[i]));
  }
  EXPECT_EQ(c.Names[0], "Roman Simplex");
  // Two bytes at the front, then a 25-byte field for each file name and a 33-byte field for each
  // font name: 2 + 100 + 132 = 234 bytes for four fonts.
  EXPECT_EQ(ReadFile(kFontCatalogueName).size(), 2u + 4 * 25 + 4 * 33);

  // By font name: "Roman Duplex" < "Roman Simplex" < "Roman Triplex" < "Script ...".
  ASSERT_TRUE(RebuildFontCatalogue(false));
  ReadFontCatalogue(c);
  EXPECT_EQ(c.Files, (std::vector<std::string>{"ROMAND.ZZE", "G1500010.ZZE", "ROMANT.ZZE",
                                               "SCRIPTS.ZZE"}));

  // The choice list shows each row; Down and Enter choose the next font.
  std::vector<TDrawCall> calls;
  RecordDrawing(&calls);
  ClearKeyQueue();
  // 80 is Down and 13 is Enter. Both are queued before the call, because ChooseFont returns only
  // once a key has ended it.
  PushExtendedKey(80);
  PushKey(13);
  // In the order by font name the row below G1500010 is ROMANT; in the order by file name it would
  // be ROMAND. The result therefore also shows that the choice follows the catalogue as last
  // rebuilt.
  std::string font = "G1500010.ZZE";
  ChooseFont(font, "Abc");
  // Recording stops here because the device would otherwise keep writing to a local vector.
  RecordDrawing(nullptr);
  EXPECT_EQ(font, "ROMANT.ZZE");
  for (size_t i = 0; i < c.Files.size(); ++i) {
    const std::string row = FontListRow(c.Files[i], c.Names[i]);
    bool shown = false;
    for (const TDrawCall& call : calls) shown = shown || call.text == row;
    EXPECT_TRUE(shown) << row;
  }
  ClearKeyQueue();
  // Esc does not keep the font passed in; it empties the string, which callers must take as
  // "nothing chosen".
  PushKey(27);
  ChooseFont(font, "");
  EXPECT_EQ(font, "");
}

TEST_F(FontCatalogueTest, TheChoiceShowsThePreviewOfTheSelectedFont) {
  for (const char* name : {"G1500010.ZZE", "ROMAND.ZZE"})
    fs::copy_file(fs::path(ZARN_SHIPPED) / name, root_ / name);
  ASSERT_TRUE(RebuildFontCatalogue(true));
  // The screen starts in one even colour, so nothing left by an earlier drawing can be counted as
  // strokes.
  platform::Framebuffer().Fill(platform::RgbToPixel(platform::MakeRgb(200, 200, 200)));
  platform::Surface shot;
  // No input comes before the picture; Esc is held back for afterwards, so the picture shows the
  // dialog still open with ROMAND selected.
  platform::UseBackend(std::make_unique<testing::PacedInput>(
      std::deque<platform::Message>{}, &shot,
      std::deque<platform::Message>{
          platform::Message{MainWindow, platform::kMsgChar, 27, 0, 0}}));
  std::string font = "ROMAND.ZZE";
  ChooseFont(font, "Hallo");
  EXPECT_EQ(font, "");
  // The preview strip below the list holds the strokes of the sample.
  const int x1 = ScreenLastColumn - 478 + 8, x2 = ScreenLastColumn - 10;
  // The strip starts below the 16-pixel rows of the list: 65 + 32 + 240 + 8 = 345, and it ends at
  // 425.
  const int y1 = 65 + 32 + 15 * 16 + 8, y2 = y1 + 80;
  // A pixel in the lower left corner, where no stroke is expected, gives the background colour to
  // compare with.
  const uint32_t white = shot.At(x1 + 2, y2 - 2);
  int strokes = 0;
  // The loops stay inside the strip so that its edges do not count as strokes.
  for (int y = y1 + 2; y < y2 - 1; ++y)
    for (int x = x1 + 2; x < x2 - 1; ++x)
      if (shot.At(x, y) != white) ++strokes;
  EXPECT_GT(strokes, 100);
  // Saves the picture for a look by eye when the variable is set; the checks do not depend on it.
  if (const char* dir = std::getenv("ZARN_LOOK_DIR"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/font_choice.bmp");
}

TEST_F(FontCatalogueTest, OneFontGivesSixtyBytesAndFoldedNamesSortStably) {
  Font("A.ZZE", "Zeta");
  ASSERT_TRUE(RebuildFontCatalogue(false));
  const std::string bytes = ReadFile(kFontCatalogueName);
  ASSERT_EQ(bytes.size(), 60u);
  EXPECT_EQ(bytes[0], 2);
  // The literal is split because A is a hex digit: written in one piece, "\x05A" would be read as
  // a single escape.
  EXPECT_EQ(bytes.substr(2, 6), std::string("\x05" "A.ZZE"));
  // The font names start behind the file name fields, here at 2 + 25 = 27.
  EXPECT_EQ(bytes.substr(27, 5), std::string("\x04" "Zeta"));

  Font("B.ZZE", "\x8e" "rger");  // Ärger
  Font("C.ZZE", "adler");
  Font("D.ZZE", "Afrika");
  Font("E.ZZE", "ADLER");
  ASSERT_TRUE(RebuildFontCatalogue(false));
  TFontCatalogue c;
  ReadFontCatalogue(c);
  // Names are compared folded: ADLER, ADLER, AERGER, AFRIKA, ZETA. The two equal names, of C and
  // E, stay in the order of their file names.
  EXPECT_EQ(c.Files,
            (std::vector<std::string>{"C.ZZE", "E.ZZE", "B.ZZE", "D.ZZE", "A.ZZE"}));
  EXPECT_EQ(FoldUmlauts("\x81\x9a\xe1x"), "UEUESSX");
}

TEST_F(FontCatalogueTest, LongNamesAreShortenedButNeverOntoAnotherFont) {
  Font("ABCDEFGHIJKLMN.ZZE", "long");
  Font("ABCDEFGHIJKL.ZZE", "taken");
  ASSERT_TRUE(RebuildFontCatalogue(true));
  // Cutting the name to twelve characters would give ABCDEFGHIJKL, which is taken, so ten
  // characters and a number are used instead.
  EXPECT_TRUE(Exists("ABCDEFGHIJ01.ZZE"));
  EXPECT_FALSE(Exists("ABCDEFGHIJKLMN.ZZE"));
  EXPECT_EQ(ReadFontName("ABCDEFGHIJKL.ZZE"), "taken");

  // Every short candidate taken: the font keeps its name and stays out.
  Font("QRSTUVWXYZAB.ZZE", "q");
  for (int i = 1; i <= 99; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "QRSTUVWXYZ%02d.ZZE", i);
    // One byte is enough, since a candidate counts as taken when the file exists, whether or not
    // it is a font.
    WriteFile(name, "x");
  }
  Font("QRSTUVWXYZABCD.ZZE", "keep");
  ClearKeyQueue();
  // Enter is queued ahead so that a message during the rebuild does not hold up the test.
  PushKey(13);
  ASSERT_TRUE(RebuildFontCatalogue(true));
  EXPECT_TRUE(Exists("QRSTUVWXYZABCD.ZZE"));
  EXPECT_EQ(ReadFontName("QRSTUVWXYZAB.ZZE"), "q");
  // No further form of the name is made up once 99 has been tried.
  EXPECT_FALSE(Exists("QRSTUVWXYZ__.ZZE"));
  TFontCatalogue c;
  ReadFontCatalogue(c);
  EXPECT_EQ(std::count(c.Files.begin(), c.Files.end(), "QRSTUVWXYZABCD.ZZE"), 0);
}

TEST_F(FontCatalogueTest, AnEmptyFolderGetsTheEmptyFontAndADamagedCatalogueReadsEmpty) {
  ClearKeyQueue();
  PushKey(13);
  ASSERT_TRUE(RebuildFontCatalogue(true));
  EXPECT_EQ(ReadFile("LEER.ZZE").size(), 1661u);
  TFontCatalogue c;
  ReadFontCatalogue(c);
  EXPECT_EQ(c.Files, std::vector<std::string>{"LEER.ZZE"});

  // The length 2 is given because the literal holds a zero byte. The 50 bytes behind it are fewer
  // than the 58 that even one font takes, so the catalogue must read as empty and not past its
  // end.
  WriteFile(kFontCatalogueName, std::string("\x10\x00", 2) + std::string(50, 'x'));
  ReadFontCatalogue(c);
  EXPECT_TRUE(c.Files.empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
