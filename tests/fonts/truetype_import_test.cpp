// The TrueType import: the family list and its rows from a fontconfig
// listing of a test folder, the search, the target name, and the converted
// glyphs of a real face (cap height, alignment, umlaut positions, space
// width, closed contours).
#include "fonts/truetype_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "fonts/font_format.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "platform/truetype_faces.h"
#include "shell/screen_layout.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// The tests take real faces through the import, from listing a folder to the finished font file.
// The fixture copies two DejaVu faces into a temporary folder and points the face listing there,
// so fonts installed elsewhere do not change the results. Enumeration gives family names and, at
// the same index, data strings; these feed the row list or, with other style digits in front, the
// conversion. Results are read from program-wide state such as FontRows and CurrentFontHeader,
// which the next build or load overwrites, so each test checks them before going on.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

class TrueTypeImportTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    // A skip here leaves SetUp at once and the test body does not run, but TearDown still does. It
    // must therefore cope with a font unit that was not initialised.
    if (!fs::exists(std::string(kDejaVu) + "DejaVuSans-Bold.ttf")) GTEST_SKIP();
    testing::EnsureHeadlessWindow(1024, 768);
    testing::OpenShippedTexts();
    WriteDefaultSettings();
    InitOwnWindows();
    BuildBasePalette();
    SetupScreen();
    InitFontUnit();
    ResetCurrentFont();
    fs::create_directories("faces");
    fs::create_directories("empty");
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      fs::copy_file(std::string(kDejaVu) + f, std::string("faces/") + f);
    // The folder is created by its relative name and passed on by its full path, so both must lead
    // to the same temporary folder.
    platform::UseTrueTypeFolder(Path("faces"));
  }
  void TearDown() override {
    // The face folder outlives the fixture object, so it is set back before the base class ends
    // the temporary folder.
    platform::UseTrueTypeFolder("");
    testing::SettleInput();
    FreeFontData();
    ResetCurrentFont();
    TempProgramFolder::TearDown();
  }
};

TEST_F(TrueTypeImportTest, FolderGivesOneRowPerStyleAndTheSearchFindsIt) {
  std::vector<std::string> families, data;
  EnumerateTrueTypeFamilies(families, data);
  // Two files of one family give a single entry; their styles are told apart only by the digits at
  // the start of the data.
  ASSERT_EQ(families, std::vector<std::string>{"DejaVu Sans"});
  // Regular and bold; charset 0, 2048 units per em.
  EXPECT_EQ(data[0].substr(0, 12), "1100\t0\t2048\t");
  BuildFontRowList(families, data);
  ASSERT_EQ(FontRows.size(), 2u);
  EXPECT_EQ(FontRows[0].Display, "DejaVu Sans\tN ");
  EXPECT_EQ(FontRows[1].Display, "DejaVu Sans\tB ");
  // The row drops the four style digits, since its display text already names the style. What
  // remains starts with the tab before the charset.
  EXPECT_EQ(FontRows[0].FontData, data[0].substr(4));
  EXPECT_EQ(FindFontRow("dejavu"), 0);
  // The search ignores case and covers the whole display text, so the tab and the style letter
  // lead to the second row. A family name alone stops at the first.
  EXPECT_EQ(FindFontRow("DEJAVU SANS\tB"), 1);
  EXPECT_EQ(FindFontRow(""), -1);
  EXPECT_EQ(FindFontRow("Arial"), -1);
  // Vertical families never become rows.
  BuildFontRowList({"@Vertical", "Bold Only"}, {"1000\t0\t1\t1\t", "0100\t0\t1\t1\t"});
  ASSERT_EQ(FontRows.size(), 1u);
  EXPECT_EQ(FontRows[0].Display, "Bold Only\tB ");
  EXPECT_EQ(TrueTypeTargetName("Bold Only", "B "), "Bold OnlyB");
  // Bold italic gets the single letter K and italic alone the letter I, so each style adds at most
  // one character to the name.
  EXPECT_EQ(TrueTypeTargetName("X", "BI"), "XK");
  EXPECT_EQ(TrueTypeTargetName("X", "NI"), "XI");
  // The list still holds a family from the first call, so this also shows that enumeration empties
  // it before filling it.
  platform::UseTrueTypeFolder(Path("empty"));
  EnumerateTrueTypeFamilies(families, data);
  EXPECT_TRUE(families.empty());
}

TEST_F(TrueTypeImportTest, BoldFaceBecomesAStrokeFontOfCapHeightTen) {
  std::vector<std::string> families, data;
  EnumerateTrueTypeFamilies(families, data);
  ASSERT_FALSE(data.empty());
  // The listed data begins with "1100" for both styles. Replacing these digits by "0100" asks for
  // bold alone, in line with the last argument.
  ASSERT_TRUE(ConvertTrueTypeFont("DejaVu Sans", TrueTypeTargetName("DejaVu Sans", "B "),
                                  "0100" + data[0].substr(4), false, true));
  EXPECT_EQ(GetCurrentFontFile(), "DejaVu SansB.ZZE");
  EXPECT_EQ(FontEditState.FontPath, "DejaVu SansB.ZZE");
  EXPECT_EQ(HeaderString(CurrentFontHeader.FontName, sizeof CurrentFontHeader.FontName),
            "DejaVu Sans");
  // Each call writes the same G.TMP again, so a glyph has to be loaded before the next one is
  // read.
  auto glyph = [](int32_t c) {
    ReadGlyphToElementFile("G.TMP", c);
    return LoadRecordList("G.TMP");
  };
  // "E" is all lines: from Y 0 to the cap height 10, leftmost point at 0.
  float minX = 1e9f, minY = 1e9f, maxY = -1e9f;
  for (const TElementRec& r : glyph('E')) {
    // The fields are copied to plain floats because std::min and std::max take references to two
    // values of one type.
    const float x = r.X, y = r.Y;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // The tolerance is half a hundredth, so a height of 10.01 would already fail.
  EXPECT_NEAR(minY, 0.0f, 0.005f);
  EXPECT_NEAR(maxY, 10.0f, 0.005f);
  EXPECT_NEAR(minX, 0.0f, 0.005f);
  EXPECT_EQ(CharWidthStored(CurrentFontHeader, 32), CharWidthStored(CurrentFontHeader, 'E'));
  // Without this line the comparison above would also hold if both widths were zero.
  EXPECT_GT(CharWidthStored(CurrentFontHeader, 'E'), 0);
  // The DOS position 132 holds "ae" with dots (U+00E4), 228 the glyph of
  // the Windows code 132 (U+201E, two low quotes: two contours).
  platform::TrueTypeStyle bold;
  for (const auto& s : platform::ListTrueTypeStyles())
    if (s.Bold) bold = s;
  std::vector<platform::OutlineRecord> umlaut, quotes;
  platform::TrueTypeGlyphOutline(bold, 0xE4, umlaut, 30000);
  platform::TrueTypeGlyphOutline(bold, 0x201E, quotes, 30000);
  const auto g132 = glyph(132), g228 = glyph(228);
  // Equal counts mean that no outline piece was lost or added. Codes 132 and 228 trade places
  // between the code pages, so checking both shows that neither glyph overwrote the other.
  EXPECT_EQ(g132.size(), umlaut.size());
  EXPECT_EQ(g228.size(), quotes.size());
  // Every contour ends with a line on its start point.
  for (int32_t c : {int32_t('A'), int32_t('O'), int32_t('g'), 132, 228}) {
    const auto g = glyph(c);
    // This has to stop the test, because g.back() below needs at least one record.
    ASSERT_FALSE(g.empty()) << c;
    TElementRec start{};
    for (size_t i = 0; i < g.size(); ++i) {
      // A move opens a new contour, so the record before it must be the line that closed the
      // previous one. The first move has nothing before it.
      if (g[i].Op == kOpMove) {
        if (i > 0) {
          EXPECT_EQ(g[i - 1].Op, kOpDraw) << c;
          EXPECT_NEAR(g[i - 1].X, start.X, 1e-4) << c;
          EXPECT_NEAR(g[i - 1].Y, start.Y, 1e-4) << c;
        }
        start = g[i];
      }
    }
    // No move follows the last contour, so the loop never checks its end; that is done here.
    EXPECT_EQ(g.back().Op, kOpDraw) << c;
    EXPECT_NEAR(g.back().X, start.X, 1e-4) << c;
    EXPECT_NEAR(g.back().Y, start.Y, 1e-4) << c;
  }
}

TEST_F(TrueTypeImportTest, NoToReplacingEndsTheImportQuietly) {
  // The content is no font at all, so any write by the import would show in the comparison at the
  // end.
  WriteFile("DejaVu SansB.ZZE", "kept as it was");
  std::vector<std::string> families, data;
  EnumerateTrueTypeFamilies(families, data);
  ASSERT_FALSE(data.empty());
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('N'));
  // The counter runs on across tests, so only the difference from this value counts.
  const uint32_t before = LastMessageBox().shownCount;
  RunWindowsFontImport("DejaVu Sans\tB ", data[0].substr(4));
  // Only the question was shown: no overview error, kerning, catalogue or
  // completion message followed, and the file is untouched.
  EXPECT_EQ(LastMessageBox().shownCount, before + 1);
  EXPECT_NE(LastMessageBox().text.find("DejaVu SansB.ZZE"), std::string::npos);
  EXPECT_EQ(ReadFile("DejaVu SansB.ZZE"), "kept as it was");
  EXPECT_FALSE(fs::exists("ZARNZZE.PAR"));
}

TEST_F(TrueTypeImportTest, TwoStylesOfALongFamilyGetAFileEach) {
  constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";
  if (!fs::exists(std::string(kLiberation) + "LiberationSans-Bold.ttf")) GTEST_SKIP();
  // Twelve characters are kept: the family gives way to the style letter.
  EXPECT_EQ(TrueTypeTargetName("Liberation Sans", "N "), "Liberation S");
  // "Liberation " is eleven characters long, and the style letter makes twelve. Cutting the
  // finished name at twelve instead would lose the letter and give both styles one file.
  EXPECT_EQ(TrueTypeTargetName("Liberation Sans", "B "), "Liberation B");
  EXPECT_EQ(TrueTypeTargetName("Liberation Sans", "BI"), "Liberation K");
  fs::create_directories("liberation");
  for (const char* f : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
    fs::copy_file(std::string(kLiberation) + f, std::string("liberation/") + f);
  platform::UseTrueTypeFolder(Path("liberation"));
  std::vector<std::string> families, data;
  EnumerateTrueTypeFamilies(families, data);
  ASSERT_EQ(families, std::vector<std::string>{"Liberation Sans"});
  // Should the two names ever meet, the replace question would get a no, and both the box count
  // and the second result would show it.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('N'));
  bool regular = false, bold = false;
  const uint32_t boxes = testing::CountMessageBoxes([&] {
    regular = ConvertTrueTypeFont("Liberation Sans", TrueTypeTargetName("Liberation Sans", "N "),
                                  "1000" + data[0].substr(4), false, false);
    bold = ConvertTrueTypeFont("Liberation Sans", TrueTypeTargetName("Liberation Sans", "B "),
                               "0100" + data[0].substr(4), false, true);
  });
  EXPECT_EQ(boxes, 0u);  // no question about replacing a file
  EXPECT_TRUE(regular);
  EXPECT_TRUE(bold);
  ASSERT_TRUE(fs::exists("Liberation S.ZZE"));
  ASSERT_TRUE(fs::exists("Liberation B.ZZE"));
  // The bold "l", one upright bar, is the wider one.
  auto widthOfL = [](const std::string& file) {
    LoadFontFile(file);
    return CharWidthStored(CurrentFontHeader, 'l');
  };
  EXPECT_GT(widthOfL("Liberation B.ZZE"), widthOfL("Liberation S.ZZE"));
}

TEST_F(TrueTypeImportTest, AFaceWithoutAnyOutlineIsRefusedAndNothingIsWritten) {
  std::vector<std::string> families, data;
  EnumerateTrueTypeFamilies(families, data);
  ASSERT_FALSE(data.empty());
  // The bold face is damaged after it was listed: FreeType reads no glyph.
  const std::string head = ReadFile("faces/DejaVuSans-Bold.ttf").substr(0, 2048);
  WriteFile("faces/DejaVuSans-Bold.ttf", head);
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('O'));
  // It starts as true, so the false below can only come from the conversion.
  bool converted = true;
  const uint32_t boxes = testing::CountMessageBoxes([&] {
    converted = ConvertTrueTypeFont("DejaVu Sans", TrueTypeTargetName("DejaVu Sans", "B "),
                                    "0100" + data[0].substr(4), false, true);
  });
  EXPECT_FALSE(converted);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, GetText(5618, -39));
  // The refusal has to come before the target is created, and no font may have become the current
  // one.
  EXPECT_FALSE(fs::exists("DejaVu SansB.ZZE"));
  EXPECT_TRUE(GetCurrentFontFile().empty());
}

TEST_F(TrueTypeImportTest, NoFacesCloseTheChoiceAndTheProgramGoesOn) {
  platform::UseTrueTypeFolder(Path("empty"));
  // The answer is set up before the import starts, since the message about missing fonts waits for
  // a key.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('O'));
  ImportWindowsFont();
  EXPECT_EQ(LastMessageBox().text, "No fonts found!");
  EXPECT_TRUE(ChosenFontDisplay.empty());
  EXPECT_TRUE(GetCurrentFontFile().empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
