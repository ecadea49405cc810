// Scale files: the work file and .SKA files checked whole before anything
// of the current scale changes, read back with every line turned to 'P',
// and the round trip of a saved scale; the numbering refused when a number
// leaves 32 bits; section 4 shared by several commands.
#include "signs/scale/scale_files.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <functional>

#include "foundation/settings_file.h"
#include "signs/editor/line_submode.h"
#include "signs/layout/scale_list.h"
#include "signs/layout/spreadsheet_rows.h"
#include "signs/scale/scale_texts.h"
#include "signs/scale_fixture.h"
#include "signs/sign_settings.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::V;

// Builds scale files byte by byte, runs them through opening, saving and reading the work file,
// and compares the scale parameters, the text image and the files on disk before and after.
// ScaleBytes writes a parameter record, a drawing header and the text lines, and its stored count
// may disagree with the lines that follow. SyncScaleWorkFile(1) writes the current scale to the
// work file and SyncScaleWorkFile(0) reads it, while OpenScaleFile also replaces the work file.
// The tests work on the globals ScaleParams, ScaleKind and ScaleImage, which the fixture resets
// before each test.
class ScaleFiles : public testing::ScaleFolder {
 protected:
  // A scale file of n lines whose header says `stored` lines, every line
  // with direction 'N' and the text "Ln".
  std::string ScaleBytes(int n, int16_t stored, size_t extra = 0) {
    TScaleParamsRec s = PlainScale();
    s.Length = 70;
    s.Kind = 2;
    s.Levels[0] = TScaleLevelRec{10, 8, 0, 1, 'J'};
    std::string bytes(reinterpret_cast<const char*>(&s), sizeof s);
    TDrawingHeaderRec h = DefaultSignHeader();
    // The count comes from the caller and not from n, so that a header can contradict the lines
    // really appended.
    h.LineCount = stored;
    bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
    for (int i = 0; i < n; ++i) {
      TTextLineRec l = ScaleImage->Lines[0];
      l.ArcSide = 'N';
      SetTextLineText(l, "L" + std::to_string(i));
      bytes.append(reinterpret_cast<const char*>(&l), sizeof l);
    }
    // Trailing zero bytes either spoil the file size (one byte) or stand in for whole empty lines
    // (160 bytes apiece).
    bytes.append(extra, '\0');
    return bytes;
  }
};

TEST_F(ScaleFiles, ThreeLineFileOpensWithEveryLineTurnedP) {
  const std::string file = ScaleBytes(3, 3);
  // Parameters and header take 500 bytes and a line takes 160, so three lines give 500 + 3 x 160 =
  // 980. The damaged sizes below rest on these two numbers.
  ASSERT_EQ(file.size(), 980u);
  WriteFile("DIAL.SKA", file);
  ASSERT_TRUE(OpenScaleFile(Path("DIAL.SKA")));
  EXPECT_EQ(V(ScaleParams.Length), 70.0f);
  EXPECT_EQ(ScaleParams.Kind, 2);
  ASSERT_EQ(V(ScaleImage->Header.LineCount), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(V(ScaleImage->Lines[i].ArcSide), 'P');
    EXPECT_EQ(TextLineText(ScaleImage->Lines[i]), "L" + std::to_string(i));
  }
  // The work file receives the opened bytes unchanged, still with 'N' in its lines; the turn to
  // 'P' happens in memory.
  EXPECT_EQ(ReadFile(kScaleWorkFile), file);
}

TEST_F(ScaleFiles, DamagedFilesAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string tiny = ScaleBytes(0, 0);
  // Positive and finite, so a plain sign check lets it through, yet the length of 70 divided by it
  // would ask for some 7e31 ticks.
  const float tinyInterval = 1e-30f;
  std::memcpy(tiny.data() + 30, &tinyInterval, 4);  // level 1 interval
  std::string notANumber = ScaleBytes(1, 1);
  // Comparisons with a NaN are false, so a range check written as "too small or too large" would
  // miss it.
  const float nan = std::nanf("");
  std::memcpy(notANumber.data() + 8, &nan, 4);  // length
  // The 401 case has the right size for its count, 500 + 160 x 401 bytes, so it is the count
  // itself that must be refused. The other count cases disagree with their size (5 lines need 1300
  // bytes, the file has 980) or are negative.
  const Case cases[] = {{"one byte too many", ScaleBytes(3, 3, 1)},
                        {"header says 5 of 3", ScaleBytes(3, 5)},
                        {"header says 401", ScaleBytes(0, 401, 160 * 401)},
                        {"negative count", ScaleBytes(0, -1)},
                        {"shorter than a head", ScaleBytes(0, 0).substr(0, 499)},
                        {"tiny interval", tiny},
                        {"length not a number", notANumber}};
  // The current scale: two numbered ticks with a typed text.
  ScaleParams.Length = 10;
  Level(1, 10, 8, 'J');
  GenerateStraightScale(false, 13);
  // The damaged files' own lines read "L0" and so on, so this text shows at once if one of them
  // reached the image.
  SetTextLineText(ScaleImage->Lines[0], "kept");
  ASSERT_TRUE(SyncScaleWorkFile(1));
  const std::string workBefore = ReadFile(kScaleWorkFile);
  const TScaleParamsRec paramsBefore = ScaleParams;
  for (const Case& c : cases) {
    WriteFile("BAD.SKA", c.bytes);
    uint32_t boxes = 0;
    bool opened = true;
    // Exactly one box is expected per file: a refusal must be reported, and not a second time by
    // an outer caller.
    boxes = testing::CountMessageBoxes([&] { opened = OpenScaleFile(Path("BAD.SKA")); });
    EXPECT_FALSE(opened) << c.what;
    EXPECT_EQ(boxes, 1u) << c.what;
    EXPECT_EQ(LastMessageBox().text, "The file cannot be opened!") << c.what;
    // Comparing the whole record also catches a change in a field that no other check here names.
    EXPECT_EQ(std::memcmp(&ScaleParams, &paramsBefore, sizeof paramsBefore), 0) << c.what;
    EXPECT_EQ(ReadFile(kScaleWorkFile), workBefore) << c.what;
    EXPECT_EQ(V(ScaleImage->Header.LineCount), 2) << c.what;
    EXPECT_EQ(TextLineText(ScaleImage->Lines[0]), "kept") << c.what;
  }
}

TEST_F(ScaleFiles, SavedScaleOpensAgainWithItsTicksTextsAndKind) {
  // The test sets ScaleKind alone, yet expects Kind 2 in the record read back, so the kind has to
  // get into the record on the way to the file.
  ScaleKind = 2;
  ScaleParams.OriginX = 60;
  ScaleParams.OriginY = 50;
  ScaleParams.Radius = 30;
  ScaleParams.StartAngle = 180;
  ScaleParams.EndAngle = 0;
  Level(1, 45, 6, 'J');
  Level(2, 15, 3);
  GenerateScale(false, 13);
  ASSERT_TRUE(ApplyScaleNumbers(0, 45));
  ASSERT_TRUE(SyncScaleWorkFile(1));
  // The copy under another name is what gets opened later, as an ordinary .SKA file.
  ASSERT_TRUE(CopyFileBlockwise(kScaleWorkFile, "KEEP.SKA"));

  std::string layer;
  CurrentLayerFileName(layer);
  GenerateScale(true, 13);
  const auto before = WrittenTicks();
  // Ticks are appended to the layer, so without this the second reading would return the old ticks
  // together with the new ones.
  DeleteFileIfExists(layer);

  // Parameters, kind and texts are all put back to the plain state, so that what follows can come
  // only from the file.
  ScaleParams = PlainScale();
  ScaleKind = 1;
  ResetScaleTextImage();
  ASSERT_TRUE(OpenScaleFile(Path("KEEP.SKA")));
  EXPECT_EQ(ScaleParams.Kind, 2);
  ScaleKind = ScaleParams.Kind;
  GenerateScale(true, 13);
  const auto after = WrittenTicks();
  ASSERT_EQ(after.size(), 13u);  // 180 down to 0 every 15 degrees
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    for (size_t k = 0; k < after[i].size(); ++k) {
      EXPECT_FLOAT_EQ(after[i][k].X, before[i][k].X);
      EXPECT_FLOAT_EQ(after[i][k].Y, before[i][k].Y);
    }
  // Level 1 numbers every 45 degrees of the 180, which makes five lines. The texts are checked
  // after the scale was generated again, so they must survive that as well.
  ASSERT_EQ(V(ScaleImage->Header.LineCount), 5);
  const char* texts[] = {"0", "45", "90", "135", "180"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TextLineText(ScaleImage->Lines[i]), texts[i]);
}

TEST_F(ScaleFiles, DamagedWorkFileIsRefusedAndKeepsTheParameters) {
  // 980 bytes whose header claims five lines; the same damage as in a .SKA file, but met on the
  // way in from the work file.
  WriteFile(kScaleWorkFile, ScaleBytes(3, 5));
  const std::string before = ReadFile(kScaleWorkFile);
  const TScaleParamsRec params = ScaleParams;
  bool read = true;
  const uint32_t boxes = testing::CountMessageBoxes([&] { read = SyncScaleWorkFile(0); });
  EXPECT_FALSE(read);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(std::memcmp(&ScaleParams, &params, sizeof params), 0);
  EXPECT_EQ(ReadFile(kScaleWorkFile), before);
  EXPECT_EQ(V(ScaleImage->Header.LineCount), 0);
}

// A missing work file counts as success, not as damage: reading leaves an empty file behind and
// the parameters as they were.
TEST_F(ScaleFiles, MissingWorkFileIsCreatedEmpty) {
  const TScaleParamsRec before = ScaleParams;
  EXPECT_TRUE(SyncScaleWorkFile(0));
  EXPECT_TRUE(Exists(kScaleWorkFile));
  EXPECT_EQ(ReadFile(kScaleWorkFile), "");
  EXPECT_EQ(std::memcmp(&ScaleParams, &before, sizeof before), 0);
}

TEST_F(ScaleFiles, NumbersBeyondThirtyTwoBitsAreRefused) {
  std::vector<std::string> texts;
  ASSERT_TRUE(ScaleNumberTexts(40000, 1000, 21, texts));
  EXPECT_EQ(texts.front(), "40000");
  EXPECT_EQ(texts.back(), "60000");
  // 99,999,999 + 29 x 99,999,999 = 2,999,999,970 does not fit; 21 lines
  // end at 2,099,999,979, which does.
  EXPECT_FALSE(ScaleNumberTexts(99999999, 99999999, 30, texts));
  // The list still held 21 texts from the call before, so a refusal has to clear it and not just
  // leave it alone.
  EXPECT_TRUE(texts.empty());
  EXPECT_TRUE(ScaleNumberTexts(99999999, 99999999, 21, texts));
  EXPECT_EQ(texts.back(), "2099999979");

  ScaleParams.Length = 29;
  Level(1, 1, 5, 'J');
  GenerateStraightScale(false, 13);
  ASSERT_EQ(V(ScaleImage->Header.LineCount), 30);
  SetTextLineText(ScaleImage->Lines[7], "seven");
  bool applied = true;
  const uint32_t boxes =
      testing::CountMessageBoxes([&] { applied = ApplyScaleNumbers(99999999, 99999999); });
  EXPECT_FALSE(applied);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Number out of range");
  EXPECT_EQ(TextLineText(ScaleImage->Lines[7]), "seven");
  EXPECT_EQ(TextLineText(ScaleImage->Lines[29]), "");
}

TEST_F(ScaleFiles, EachSignCommandKeepsTheOthersBytesOfSectionFour) {
  uint8_t pattern[197];
  // The values run from 160 to 209 and are never zero, so a byte cleared by mistake is noticed as
  // well as one overwritten.
  for (int i = 0; i < 197; ++i) pattern[i] = uint8_t(0xA0 + i % 50);
  struct Case {
    const char* what;
    size_t from, to;  // the bytes the command may change
    std::function<void()> run;
  };
  // The ranges are half open and meet without overlap: 9 to 130, 130 to 177, 177 to 185, 185 to
  // 197. Bytes 0 to 8 belong to none of the commands and must always stay.
  const Case cases[] = {
      {"numbering", 9, 130, [] { ApplyScaleNumbers(3, 2); }},
      {"spreadsheet row count", 177, 185, [] { CountSpreadsheetRows(); }},
      {"round-engraving sizes", 185, 197,
       [] {
         TSignSettingsRec s = ReadSignSettings();
         s.ScaleListLargeHeight = 3.25f;
         s.ScaleListSmallHeight = 2.0f;
         s.ScaleListDiameter = 86.8f;
         // The '5' and the first Enter replace the large height; the other two Enters accept the
         // sizes shown, so the diameter stays 86.8.
         for (uint8_t key : {uint8_t('5'), uint8_t(13), uint8_t(13), uint8_t(13)}) PushKey(key);
         EXPECT_TRUE(EditScaleTextSizes(s));
         ClearKeyQueue();
         EXPECT_EQ(V(ReadSignSettings().ScaleListLargeHeight), 5.0f);
         EXPECT_EQ(V(ReadSignSettings().ScaleListDiameter), 86.8f);
       }},
      {"font by height", 130, 177,
       [] { WriteFontByHeight(TFontByHeightRec{3, 6, {"A.ZZE", "B.ZZE", "C.ZZE"}}); }},
  };
  for (const Case& c : cases) {
    // The pattern is written anew for each command, so that one command's changes are not blamed
    // on the next.
    WriteSection(4, pattern, sizeof pattern);
    ScaleParams = PlainScale();
    c.run();
    uint8_t after[197];
    ReadSection(4, after, sizeof after);
    bool changed = false;
    for (size_t i = 0; i < 197; ++i) {
      if (i >= c.from && i < c.to) {
        changed = changed || after[i] != pattern[i];
        continue;
      }
      EXPECT_EQ(after[i], pattern[i]) << c.what << " byte " << i;
    }
    // Without this a command that wrote nothing at all would pass.
    EXPECT_TRUE(changed) << c.what;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
