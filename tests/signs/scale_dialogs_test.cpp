// The scale generator's dialogs: the numbering dialog's first and last
// numbers following the typed start and step, and the level dialog's shape
// picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "platform/window.h"
#include "signs/scale/scale_generator.h"
#include "signs/scale/scale_texts.h"
#include "signs/scale_fixture.h"
#include "support/paced_input.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;

class ScaleDialogs : public testing::ScaleFolder {
 protected:
  void SetUp() override {
    ScaleFolder::SetUp();
    InitOwnWindows();
    BuildBasePalette();
    ViewInterrupt = 0;
    ClearKeyQueue();
  }
  void Feed(std::deque<Message> steps) {
    steps.push_front(testing::MoveTo(300, 300));
    testing::UseFieldFeed(std::move(steps));
  }
  static Message F2() { return testing::KeyDown(platform::kVkF1 + 1, 60); }
};

TEST_F(ScaleDialogs, FirstAndLastNumbersFollowTheTypedStartAndStep) {
  struct Case {
    const char* typed;  // start, Enter, step, Enter
    const char* first;
    const char* last;
  };
  // 21 lines: the last number is start + 20 steps.
  const Case cases[] = {
      {"0\r5\r", "0", "100"},
      {"40000\r1000\r", "40000", "60000"},
      {"-5\r-3\r", "-5", "-65"},
      {"50000000\r50000000\r", "50000000", "1050000000"},
      {"99999000\r99999000\r", "99999000", "2099979000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TFieldDescArray fields;
    NumberingFields(fields, 1, 1, 21);
    std::deque<Message> steps;
    testing::AppendTyped(steps, c.typed);
    Feed(steps);
    uint8_t exit = 0;
    RunFieldDialog("Numbers", fields, 5, 0, exit);
    EXPECT_NE(exit, kExitCancel);
    EXPECT_EQ(fields[3].Text.substr(fields[3].Text.find_first_not_of(' ')), c.first);
    EXPECT_EQ(fields[4].Text.substr(fields[4].Text.find_first_not_of(' ')), c.last);
  }
}

// The ink of the box (100, 100)-(131, 131) after the shape is drawn in it.
struct Ink {
  int left = 1000, right = -1, top = 1000, bottom = -1;
  int topRow = 0, bottomRow = 0;  // inked pixels on the highest and lowest rows
};

Ink ShapeInk(uint8_t shape) {
  SetFillStyle(1, 261);
  DrawFilledRect(90, 90, 141, 141);
  DrawTickShapePreview(shape, 100, 100, 131, 131);
  const platform::Surface& s = platform::Framebuffer();
  Ink ink;
  for (int y = 90; y <= 141; ++y)
    for (int x = 90; x <= 141; ++x) {
      if ((s.At(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  for (int x = 90; x <= 141 && ink.right >= 0; ++x) {
    ink.topRow += (s.At(x, ink.top) & 0xFFFFFF) != 0xFFFFFF;
    ink.bottomRow += (s.At(x, ink.bottom) & 0xFFFFFF) != 0xFFFFFF;
  }
  return ink;
}

TEST_F(ScaleDialogs, ShapePictureStandsInTheBoxTheRightWayUp) {
  EXPECT_EQ(ShapeInk(0).right, -1);
  struct Case {
    uint8_t shape;
    int width, height;  // pixels of ink, plus or minus one
  };
  // Line and rectangle 5 by 14, ellipse 6 by 7, triangles 14 by 14.
  const Case cases[] = {{1, 1, 15}, {2, 6, 15}, {3, 7, 8}, {4, 15, 15}, {5, 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.shape));
    const Ink ink = ShapeInk(c.shape);
    EXPECT_NEAR(ink.right - ink.left + 1, c.width, 1);
    EXPECT_NEAR(ink.bottom - ink.top + 1, c.height, 1);
    EXPECT_TRUE(ink.left >= 100 && ink.right <= 131 && ink.top >= 100 && ink.bottom <= 131);
    // Centred: as much room left as right, above as below.
    EXPECT_NEAR(ink.left - 100, 131 - ink.right, 1);
    EXPECT_NEAR(ink.top - 100, 131 - ink.bottom, 1);
  }
  // On its base: the wide side below; on its tip: the point below.
  const Ink base = ShapeInk(4), tip = ShapeInk(5);
  EXPECT_LE(base.topRow, 3);
  EXPECT_GE(base.bottomRow, 13);
  EXPECT_GE(tip.topRow, 13);
  EXPECT_LE(tip.bottomRow, 3);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
