// Text blocks: the line-spacing rule, block finding, a property change
// carried through a block or to one line with the block re-flowed, the
// stored record, and the XOR marks leaving the screen as they found it.
#include "signs/editor/text_blocks.h"

#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "platform/window.h"
#include "support/sign_fixture.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::SignFolder;
using testing::SignLine;

TEST(NextLinePosition, FollowsTheSpacingRule) {
  struct Case {
    float prevHeight, prevAngle, nextHeight, spacing, x, y;
  } cases[] = {
      {10, 0, 10, 15, 100, 85},    // 150 % of the height
      {10, 0, 10, -5, 100, 85},    // height plus a 5 mm gap
      {20, 0, 10, 15, 100, 80.5},  // a taller line above: 10 + 0.3 * 10
      {10, 0, 20, 15, 100, 70},    // a shorter line above adds nothing
      {10, 90, 10, 15, 115, 100},  // the offset turns with the previous line
  };
  for (const Case& c : cases) {
    TTextLineRec prev = SignLine("A", 100, 100, c.prevHeight);
    prev.Angle = c.prevAngle;
    const TTextLineRec next = SignLine("A", 0, 0, c.nextHeight, c.spacing);
    float x = 0, y = 0;
    NextLinePosition(prev, next, x, y);
    EXPECT_NEAR(x, c.x, 1e-4) << c.prevHeight << " " << c.prevAngle << " " << c.spacing;
    EXPECT_NEAR(y, c.y, 1e-4) << c.prevHeight << " " << c.prevAngle << " " << c.spacing;
  }
}

TEST(SameTextBlock, NeedsPlaceAlignmentDirectionAndAStraightLine) {
  const TTextLineRec a = SignLine("A", 100, 100);
  TTextLineRec b = SignLine("B", 100, 85);
  EXPECT_TRUE(SameTextBlock(a, b));
  b.Y = 85.0015f;
  EXPECT_TRUE(SameTextBlock(a, b));  // within 0.002 mm
  b.Y = 85.003f;
  EXPECT_FALSE(SameTextBlock(a, b));
  b.Y = 85;
  b.Alignment = 90;
  EXPECT_FALSE(SameTextBlock(a, b));
  b.Alignment = a.Alignment;
  b.ArcSide = 'N';
  EXPECT_FALSE(SameTextBlock(a, b));
  b.ArcSide = a.ArcSide;
  b.ArcRadius = 50;
  EXPECT_FALSE(SameTextBlock(a, b));
}

class TextBlocks : public SignFolder {
 protected:
  void SetUp() override {
    SignFolder::SetUp();
    BlockMode = 1;
    HidePreviewMarks();
    // Three lines where the rule puts them, then one apart.
    WriteSign({SignLine("A", 100, 100), SignLine("AB", 100, 85), SignLine("B", 100, 70),
               SignLine("A", 10, 20)});
  }
  void TearDown() override {
    BlockMode = 1;
    SignFolder::TearDown();
  }
  void ExpectBlock(int16_t line, uint8_t flag, int16_t first, int16_t last) {
    int16_t f = 0, l = 0;
    FindTextBlock(line, flag, f, l);
    EXPECT_EQ(f, first) << "line " << line;
    EXPECT_EQ(l, last) << "line " << line;
  }
};

TEST_F(TextBlocks, FindTextBlockWalksBothWays) {
  for (int16_t n : {1, 2, 3}) ExpectBlock(n, 1, 1, 3);
  ExpectBlock(4, 1, 4, 4);
  ExpectBlock(2, 0, 2, 2);
}

TEST_F(TextBlocks, AlignmentOutsideBlockModeSplitsTheBlock) {
  BlockMode = 0;
  TTextLineRec changed = StoredLine(2);
  changed.Alignment = 90;
  ApplyLineProperty(2, changed, kPropAlignment);
  EXPECT_EQ(StoredLine(1).Alignment, 76);
  EXPECT_EQ(StoredLine(2).Alignment, 90);
  EXPECT_EQ(StoredLine(3).Alignment, 76);
  for (int16_t n : {1, 2, 3}) ExpectBlock(n, 1, n, n);
  EXPECT_EQ(CurrentTextLine.Alignment, 90);
}

TEST_F(TextBlocks, AlignmentInBlockModeGoesToTheWholeBlock) {
  TTextLineRec changed = StoredLine(2);
  changed.Alignment = 90;
  ApplyLineProperty(2, changed, kPropAlignment);
  for (int n : {1, 2, 3}) EXPECT_EQ(StoredLine(n).Alignment, 90) << n;
  EXPECT_EQ(StoredLine(4).Alignment, 76);
  ExpectBlock(1, 1, 1, 3);
}

TEST_F(TextBlocks, HeightReflowsTheBlockAlsoForOneLine) {
  BlockMode = 0;
  TTextLineRec changed = StoredLine(1);
  changed.Height = 20;
  ApplyLineProperty(1, changed, kPropHeight);
  EXPECT_FLOAT_EQ(StoredLine(1).Height, 20);
  EXPECT_FLOAT_EQ(StoredLine(2).Height, 10);
  EXPECT_NEAR(StoredLine(2).Y, 80.5f, 1e-4);
  EXPECT_NEAR(StoredLine(3).Y, 65.5f, 1e-4);
  EXPECT_FLOAT_EQ(StoredLine(4).Y, 20);  // not in the block
  EXPECT_FLOAT_EQ(CurrentTextLine.Height, 20);

  // In block mode every line takes the height.
  BlockMode = 1;
  changed = StoredLine(2);
  changed.Height = 4;
  ApplyLineProperty(2, changed, kPropHeight);
  for (int n : {1, 2, 3}) EXPECT_FLOAT_EQ(StoredLine(n).Height, 4) << n;
  EXPECT_NEAR(StoredLine(2).Y, 94, 1e-4);
  EXPECT_NEAR(StoredLine(3).Y, 88, 1e-4);
}

TEST_F(TextBlocks, PositionMovesTheBlockFromItsFirstLine) {
  TTextLineRec moved = StoredLine(1);
  moved.X = 50;
  moved.Y = 60;
  ApplyLineProperty(1, moved, kPropPosition);
  EXPECT_FLOAT_EQ(StoredLine(3).X, 50);
  EXPECT_NEAR(StoredLine(3).Y, 30, 1e-4);
  EXPECT_EQ(TextLineText(StoredLine(2)), "AB");  // texts stay with their lines
}

TEST_F(TextBlocks, WriteCurrentLineRepairsAndCompletesTheSlot) {
  // The file ends inside line 2's frame record.
  std::string file = ReadFile(kTextLineFileName);
  file.resize(size_t(kSignHeaderSize + kTextSlotSize + kTextLineSize + 10));
  WriteFile(kTextLineFileName, file);
  TTextLineRec l = SignLine("B", 1, 2, 10, -4);  // a gap of 4 mm stays
  l.Alignment = 3;                               // no alignment code
  WriteCurrentLine(2, l);
  const std::string after = ReadFile(kTextLineFileName);
  ASSERT_EQ(after.size(), size_t(kSignHeaderSize + 2 * kTextSlotSize));
  EXPECT_EQ(after.substr(kSignHeaderSize + kTextSlotSize + kTextLineSize),
            std::string(sizeof(TTextFrameRec), '\0'));
  EXPECT_EQ(StoredLine(2).Alignment, 90);
  EXPECT_FLOAT_EQ(StoredLine(2).LineSpacing, -4);
  EXPECT_EQ(StoredLine(1).Alignment, 76);

  // A slot beyond the end: the gap is cleared, the header untouched.
  WriteCurrentLine(5, l);
  EXPECT_EQ(ReadFile(kTextLineFileName).size(), size_t(kSignHeaderSize + 5 * kTextSlotSize));
  EXPECT_EQ(TextLineText(StoredLine(5)), "B");
  EXPECT_EQ(StoredLine(4).Text[0], 0);
}

TEST_F(TextBlocks, BlockFrameCoversTheBlockAndErasesCleanly) {
  const platform::Surface before = platform::Framebuffer();
  DrawBlockFrame(2);
  EXPECT_EQ(MultiLineFlag, 1);
  EXPECT_EQ(FrameShown, 1);
  EXPECT_FLOAT_EQ(BlockBox.Min.Y, 70);
  EXPECT_FLOAT_EQ(BlockBox.Max.Y, 110);
  EXPECT_FLOAT_EQ(BlockBox.Min.X, 100);
  EXPECT_FLOAT_EQ(BlockBox.Max.X, 112);  // "AB" is 12 mm wide
  EXPECT_NE(platform::Framebuffer().pixels, before.pixels);

  // The line alone outside block mode: its frame becomes the current frame.
  BlockMode = 0;
  DrawBlockFrame(4);
  EXPECT_EQ(MultiLineFlag, 0);
  EXPECT_FLOAT_EQ(CurrentTextFrame.Corners[0].X, 10);
  EXPECT_FLOAT_EQ(CurrentTextFrame.Corners[2].Y, 30);

  // Marker and caret too; erasing everything gives the old picture back,
  // even after the current frame has changed meanwhile.
  CurrentTextLine = StoredLine(4);
  ShowPositionMarker();
  ShowCaret(2);
  ShowCaret(1);
  CurrentTextFrame.Corners[0].X = 0;
  EraseAllPreviewMarks();
  EXPECT_EQ(FrameShown + MarkerShown + CaretShown, 0);
  EXPECT_EQ(platform::Framebuffer().pixels, before.pixels);
}

TEST_F(TextBlocks, TextsAreDrawnAndErased) {
  const platform::Pixel ink = platform::RgbToPixel(CurrentCanvas().Resolve(ColourOfNumber(4)));
  auto inked = [&] {
    size_t n = 0;
    for (platform::Pixel p : platform::Framebuffer().pixels) n += (p & platform::kPixelMask) == ink;
    return n;
  };
  const size_t before = inked();
  DrawTextLines(1, 3, 4);
  EXPECT_GT(inked(), before + 20);  // three strokes of 10 mm and more
  DrawTextLines(1, 3, BackgroundColour);
  EXPECT_EQ(inked(), before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
