// The tool-path copy of a font: the copy's name, the cutter's radius from a
// tool, the settings kept in section 36, the dialog's Cancel leaving every
// byte alone, the second radius 0 turning a pocket strategy into the
// offset, and a glyph too small to keep being skipped without being listed.
#include "fonts/path_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "shell/screen_layout.h"
#include "support/font_fixture.h"
#include "ui/number_fields.h"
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

using testing::Compact;
using testing::FontFixture;

TEST(PathFont, TargetNameReplacesTheFirstLetter) {
  const struct {
    const char *source, *target;
  } cases[] = {{"G1500010.ZZE", "K1500010.ZZE"},
               {"KOMAND.ZZE", "ZOMAND.ZZE"},
               {"/fonts/ARIAL.ZZE", "KRIAL.ZZE"},
               {"", "KeinName.ZZE"}};
  for (const auto& c : cases) EXPECT_EQ(PathFontTargetName(c.source), c.target) << c.source;
}

TEST(PathFont, CutterRadiusIsTipPlusDepthTimesFlank) {
  float r = 0;
  // 0.1 + 0.5 x tan 30 = 0.1 + 0.2887 = 0.389.
  ASSERT_TRUE(ToolRadiusOfCutter(0.1f, 0.5f, 30.0f, r));
  EXPECT_NEAR(r, 0.3887f, 0.0001f);
  std::string shown;
  RealToText(8, 3, shown, r);
  EXPECT_EQ(shown, "   0.389");
  EXPECT_FALSE(ToolRadiusOfCutter(0.1f, 0.0f, 30.0f, r));  // no depth
  EXPECT_FALSE(ToolRadiusOfCutter(0.0f, 0.5f, 0.0f, r));   // neither tip nor angle
}

class PathFontTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(1024, 768);
    testing::OpenShippedTexts();
    WriteDefaultSettings();
    InitOwnWindows();
    BuildBasePalette();
    SetupScreen();
    ClearKeyQueue();
    InitFontUnit();
    ResetCurrentFont();
    // "I" a 4 x 10 box; "." a single point, which thins away to nothing.
    FontFixture f;
    f.glyphs['I'] = Compact(11, 0, 0) + Compact(10, 400, 0) + Compact(10, 400, 1000) +
                    Compact(10, 0, 1000) + Compact(10, 0, 0);
    f.widths['I'] = 400;
    f.glyphs['.'] = Compact(11, 0, 0) + Compact(10, 0, 0);
    f.widths['.'] = 100;
    f.Write("G1500010.ZZE");
    state_.FontPath = "G1500010.ZZE";
    state_.FontState = 1;
  }
  void TearDown() override {
    testing::SettleInput();
    FreeFontData();
    ResetCurrentFont();
    TempProgramFolder::TearDown();
  }
  std::string Section36() {
    char b[12];
    ReadSection(kPathFontSection, b, sizeof b);
    return std::string(b, sizeof b);
  }
  TFontEditState state_;
};

TEST_F(PathFontTest, CancelLeavesSettingsAndFontsAlone) {
  const std::string before = Section36(), font = ReadFile("G1500010.ZZE");
  std::deque<platform::Message> feed = testing::KeyStrokeOf("Esc");
  testing::UseFieldFeed(std::move(feed));
  ConvertToPathFont(state_);
  EXPECT_EQ(Section36(), before);
  EXPECT_EQ(ReadFile("G1500010.ZZE"), font);
  EXPECT_FALSE(std::filesystem::exists("K1500010.ZZE"));
}

TEST_F(PathFontTest, NoSecondRadiusMeansTheOffsetAndTinyGlyphsAreSkipped) {
  TPathFontSettingsRec s;
  s.ToolRadius = 0.5f;
  s.SecondRadius = 0.0f;
  s.Strategy = 'D';
  WritePathFontSettings(s);
  // F1 accepts the dialog; the summary box is answered when it comes.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('O', testing::KeyStrokeOf("F1")));
  ConvertToPathFont(state_);
  TPathFontSettingsRec kept;
  ReadPathFontSettings(kept);
  EXPECT_EQ(kept.Strategy, 'E');
  EXPECT_FLOAT_EQ(kept.ToolRadius, 0.5f);
  ASSERT_TRUE(std::filesystem::exists("K1500010.ZZE"));
  // One glyph converted; "." thinned to nothing is not a failure.
  const std::string summary = LastMessageBox().text;
  EXPECT_EQ(summary.rfind("1 " + GetText(2257, -39), 0), 0u) << summary;
  EXPECT_NE(summary.find(GetText(2258, -39)), std::string::npos) << summary;
  EXPECT_EQ(summary.find(GetText(2259, -39)), std::string::npos) << summary;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
