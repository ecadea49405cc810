// Fitting the texts to the plate: the modes on a 200 x 100 plate, the
// refusals that leave the file as it was, the toggles and the dialog.
#include "signs/editor/sign_fitting.h"

#include <gtest/gtest.h>

#include "drawing/undo.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "signs/editor/text_blocks.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/sign_fixture.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::SignLine;

TFitSettingsRec Fit(char height, char spacing, char width, char horizontal = 'z') {
  return TFitSettingsRec{0.0f, height, spacing, width, 'M', horizontal};
}

class SignFitting : public testing::SignFolder {
 protected:
  void SetUp() override {
    SignFolder::SetUp();
    WriteFile(kTextFileName,
              testing::MakeTextFile({{42, "No data"}, {333, "Rotated"}, {334, "Too low"}}, 4000));
    OpenTextFile();
    // The widest line is "z", 50 mm at height 10.
    WriteSign({SignLine("A", 30, 90), SignLine("z", 30, 75), SignLine("AB", 30, 60)});
  }
  void TearDown() override {
    CloseTextFile();
    FreeUndoStores();
    SignFolder::TearDown();
  }
  // Runs the fit with Enter waiting for a message box; the box's text or "".
  std::string FitReporting(const TFitSettingsRec& fit, bool& result) {
    const uint32_t boxes = testing::CountMessageBoxes([&] { result = FitTextsToPlate(fit); });
    return boxes > 0 ? LastMessageBox().text : std::string();
  }
};

TEST_F(SignFitting, HeightModeFillsThePlate) {
  ASSERT_TRUE(FitTextsToPlate(Fit('E', 'A', 'A')));
  const float ys[] = {75, 37.5f, 0};
  for (int n = 1; n <= 3; ++n) {
    const TTextLineRec l = StoredLine(n);
    EXPECT_NEAR(l.Height, 25, 1e-4) << n;
    EXPECT_NEAR(l.Y, ys[n - 1], 1e-3) << n;
    EXPECT_FLOAT_EQ(l.X, 100) << n;
    EXPECT_EQ(l.Alignment, 90) << n;
  }
  // The frame records follow the new lines.
  const std::string file = ReadFile(kTextLineFileName);
  TTextFrameRec frame;
  std::memcpy(&frame, file.data() + kSignHeaderSize + kTextLineSize, sizeof frame);
  EXPECT_NEAR(frame.Corners[2].Y, 100, 1e-3);
}

TEST_F(SignFitting, SpacingModeSpreadsTheLines) {
  ASSERT_TRUE(FitTextsToPlate(Fit('A', 'E', 'A', 'l')));
  const float ys[] = {90, 45, 0};
  for (int n = 1; n <= 3; ++n) {
    const TTextLineRec l = StoredLine(n);
    EXPECT_NEAR(l.LineSpacing, 45, 1e-4) << n;
    EXPECT_NEAR(l.Y, ys[n - 1], 1e-3) << n;
    EXPECT_FLOAT_EQ(l.Height, 10) << n;
    EXPECT_FLOAT_EQ(l.X, 0) << n;
    EXPECT_EQ(l.Alignment, 76) << n;
  }
}

TEST_F(SignFitting, OtherModes) {
  // No mode: the block of 10 and 5 with spacing 15 is 17.5 high, centred.
  WriteSign({SignLine("A", 30, 90), SignLine("z", 30, 75, 5)});
  ASSERT_TRUE(FitTextsToPlate(Fit('A', 'A', 'A', 'r')));
  EXPECT_NEAR(StoredLine(1).Y, 50 + 8.75f - 10, 1e-3);
  EXPECT_FLOAT_EQ(StoredLine(2).X, 200);
  EXPECT_EQ(StoredLine(2).Alignment, 82);

  // The width alone stretches and aligns, the lines keep their Y.
  ASSERT_TRUE(FitTextsToPlate(Fit('A', 'A', 'E', 'l')));
  EXPECT_NEAR(StoredLine(1).WidthFactor, 8, 1e-4);  // 200 / 25, "z" at height 5
  EXPECT_NEAR(StoredLine(1).Y, 48.75f, 1e-3);
  EXPECT_FLOAT_EQ(StoredLine(1).X, 0);

  // Spreading a single line changes no spacing and centres it.
  WriteSign({SignLine("A", 30, 90, 10, 12)});
  ASSERT_TRUE(FitTextsToPlate(Fit('A', 'E', 'A')));
  EXPECT_FLOAT_EQ(StoredLine(1).LineSpacing, 12);
  EXPECT_NEAR(StoredLine(1).Y, 45, 1e-3);

  // Scaling the block keeps the proportions: g = min(200 / 50, 100 / 17.5).
  WriteSign({SignLine("z", 30, 90), SignLine("A", 30, 75, 5)});
  ASSERT_TRUE(FitTextsToPlate(Fit('V', 'A', 'A')));
  EXPECT_NEAR(StoredLine(1).Height, 40, 1e-3);
  EXPECT_NEAR(StoredLine(2).Height, 20, 1e-3);
}

TEST_F(SignFitting, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    std::vector<TTextLineRec> lines;
    TFitSettingsRec fit;
    const char* text;
  };
  TTextLineRec rotated = SignLine("A", 30, 60, 20);
  rotated.Angle = 10;
  TTextLineRec arced = SignLine("A", 30, 60, 20);
  arced.ArcRadius = 40;
  TTextLineRec empty = SignLine("", 30, 60);
  const std::vector<Case> cases = {
      // Spacing mode would first give line 3 the height of line 1.
      {"rotated", {SignLine("A", 30, 90), SignLine("z", 30, 75), rotated}, Fit('A', 'E', 'A'), "Rotated"},
      {"arc", {SignLine("A", 30, 90), arced}, Fit('E', 'A', 'A'), "Rotated"},
      {"no text", {empty, empty}, Fit('E', 'A', 'A'), "No data"},
      {"too low", {SignLine("A", 0, 0, 60), SignLine("A", 0, 0, 50)}, Fit('A', 'E', 'A'), "Too low"},
      {"too high", {SignLine("A", 0, 0, 60), SignLine("A", 0, 0, 40)}, Fit('A', 'A', 'A'), "Too low"},
  };
  for (const Case& c : cases) {
    WriteSign(c.lines);
    const std::string before = ReadFile(kTextLineFileName);
    bool result = true;
    EXPECT_EQ(FitReporting(c.fit, result), c.text) << c.what;
    EXPECT_FALSE(result) << c.what;
    EXPECT_EQ(ReadFile(kTextLineFileName), before) << c.what;
  }
}

TEST(FitModes, TogglesAndExplanations) {
  struct Case {
    TFitSettingsRec start;
    int button;
    const char* after;  // height, spacing, width
    int16_t first;
  } cases[] = {
      {Fit('A', 'E', 'E'), 0, "VAA", 2411},
      {Fit('V', 'A', 'A'), 0, "EAA", 2072},
      {Fit('E', 'A', 'A'), 0, "AAA", 2070},
      {Fit('E', 'A', 'A'), 1, "AEA", 2076},
      {Fit('A', 'E', 'E'), 1, "AAE", 2078},
      {Fit('V', 'E', 'A'), 2, "AEE", 2074},
  };
  for (const Case& c : cases) {
    TFitSettingsRec fit = c.start;
    ToggleFitMode(fit, c.button);
    EXPECT_EQ(std::string({fit.HeightMode, fit.SpacingMode, fit.WidthMode}), c.after);
    int16_t first = 0, second = 0;
    FitExplanationTexts(fit, first, second);
    EXPECT_EQ(first, c.first) << c.after;
  }
}

TEST_F(SignFitting, TheDialogStoresTheModesAndFits) {
  TFitSettingsRec stored = Fit('A', 'A', 'A', 'l');
  stored.SpacingPreset = 15;
  WriteSection(kFitSettingsSection, &stored, sizeof stored);
  const std::string before = ReadFile(kTextLineFileName);

  // A right click leaves texts and settings alone.
  platform::UseBackend(std::make_unique<testing::PacedInput>(testing::RightClickAt(400, 300)));
  EXPECT_FALSE(FitTextsDialog(100, 90));
  EXPECT_EQ(ReadFile(kTextLineFileName), before);
  TFitSettingsRec read{};
  ReadSection(kFitSettingsSection, &read, sizeof read);
  EXPECT_EQ(read.HeightMode, 'A');
  EXPECT_FLOAT_EQ(read.SpacingPreset, 15);
  testing::SettleInput();

  // Height twice (A, V, E), then Enter: centre from the line's alignment.
  const TFitDialogLayout layout = FitDialogLayout(100);
  const TButtonRec& h = layout.Toggles[0];
  std::deque<platform::Message> steps;
  for (int i = 0; i < 2; ++i) testing::Click(steps, (h.X1 + h.X2) / 2, (h.Y1 + h.Y2) / 2);
  steps.push_back(platform::Message{MainWindow, platform::kMsgChar, 13, 0, 0});
  platform::UseBackend(std::make_unique<testing::PacedInput>(steps));
  EXPECT_TRUE(FitTextsDialog(100, 154));
  ReadSection(kFitSettingsSection, &read, sizeof read);
  EXPECT_EQ(std::string({read.HeightMode, read.SpacingMode, read.WidthMode, read.Vertical,
                         read.Horizontal}),
            "EAAMz");
  EXPECT_FLOAT_EQ(read.SpacingPreset, 0);
  EXPECT_NEAR(StoredLine(1).Height, 25, 1e-4);
  testing::SettleInput();
}

TEST_F(SignFitting, TheCommandDropsEmptyLinesFirst) {
  WriteSign({SignLine("A", 30, 90), SignLine("", 30, 75), SignLine("z", 30, 60)});
  CurrentTextLineNumber = 1;
  LoadTextLine(1, CurrentTextLine);
  HidePreviewMarks();
  std::deque<testing::InputStep> steps;
  testing::AddQuietPolls(steps);
  steps.push_back(platform::Message{MainWindow, platform::kMsgChar, 13, 0, 0});
  platform::UseBackend(std::make_unique<testing::PacedInput>(std::move(steps), testing::PacingRules{}));
  FitTextsCommand();
  EXPECT_EQ(int(StoredHeader().LineCount), 2);
  EXPECT_EQ(TextLineText(StoredLine(2)), "z");
  // No mode, left from the current line's alignment: the block of 10 + 15 centred.
  EXPECT_FLOAT_EQ(StoredLine(1).X, 0);
  EXPECT_NEAR(StoredLine(1).Y, 50 + 12.5f - 10, 1e-3);
  EXPECT_NEAR(CurrentTextLine.Y, 52.5f, 1e-3);
  EXPECT_EQ(FrameShown, 1);
  testing::SettleInput();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
