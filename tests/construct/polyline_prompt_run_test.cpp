// Draw, "Polyline" in the real program at 800 x 600, after its first point:
// the status band, 198 pixels wide left of the top buttons, shows the
// prompt whole, what the E and A keys do included, over its two rows, and
// the input after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/drawing_device.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/scripted_run.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

// Whether the band of the shot shows the words as a two-row prompt in the
// UI font: row 1 from x 8 up to a blank, row 2 the rest, from x 8. The rows
// are drawn the same way here and compared pixel for pixel (row 2 as far
// as its words reach: the input follows them).
bool ShowsWholeInTwoRows(const platform::Surface& shot, const std::string& words) {
  testing::EnsureHeadlessWindow(800, 600);
  platform::Canvas& canvas = CurrentCanvas();
  const platform::Canvas kept = canvas;
  canvas.SetOrigin(0, 0);
  canvas.ClearClip();
  bool found = false;
  for (size_t blank = words.find(' '); blank != std::string::npos && !found;
       blank = words.find(' ', blank + 1)) {
    const std::string head = words.substr(0, blank), tail = words.substr(blank + 1);
    FillBarRGB(0, 0, 199, 60, 0x00FFFFFF);
    SetColor(kStatusBlack);
    OutTextArial(8, kStatusTextY, head);
    OutTextArial(8, kStatusTextY + 16, tail);
    const platform::Surface& drawn = platform::Framebuffer();
    const int32_t tailEnd = 8 + TextWidthArial(tail);
    bool same = true;
    for (int32_t y = 19; y <= 47 && same; ++y)
      for (int32_t x = 2; x <= (y < 36 ? 196 : tailEnd) && same; ++x)
        same = (shot.At(x, y) & platform::kPixelMask) == (drawn.At(x, y) & platform::kPixelMask);
    found = same;
  }
  canvas = kept;
  return found;
}

TEST(PolylinePromptRun, AfterTheFirstPointThePromptReadsWholeAtEightHundredBySixHundred) {
  const testing::ScriptedRun run("polyline-prompt");
  // The Draw menu's "Polyline", a first point clicked, the mouse moved on.
  const std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                             Click("70 10", 10) + Click("110 45", 30) + Click("150 300", 30) +
                             "move 300 200\n" + Idle(30) + run.Shot("prompt.bmp") + "key Esc\n" +
                             Idle(5) + "key Esc\n" + Idle(5) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "prompt.bmp").string(), shot),
            platform::BmpError::None);
  EXPECT_TRUE(ShowsWholeInTwoRows(shot, "Point (click, <E> or X Y), <A> = new start:"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
