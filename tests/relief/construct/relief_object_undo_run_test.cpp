// Deleting an object from the object list, then Undo in the top band, as a
// user meets it: two domes made from the VTR 2 menu on a flat relief, then
// Objects, Object list, the second row, the bin, one of the two delete
// answers, Escape to close the list, and the undo arrow of the top band.
// The object comes back whole: its outline in the layer file, its property
// record, the free contours as they were, and a second row in the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/pixel_checks.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

// Objects, Object list, one row down.
std::string SecondRowOfTheList() {
  return "key Alt+O\n" + Idle(20) + Click("100 181", 60) + "key Down\n" + Idle(20);
}

// The rows the list shows: runs of pixel rows with ink (dark, or the
// highlighted row's red) in its summary column, between the number field
// and the buttons.
int ListRows(const platform::Surface& shot) {
  constexpr int32_t kLeft = 968, kRight = 1100, kTop = 120, kBottom = 385;
  int rows = 0;
  bool inRow = false;
  for (int32_t y = kTop; y < kBottom; ++y) {
    bool ink = false;
    for (int32_t x = kLeft; x <= kRight && !ink; ++x) {
      const uint32_t p = shot.At(x, y);
      const bool red = ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
      ink = red || testing::Luminance(p) < 100;
    }
    if (ink && !inRow) ++rows;
    inRow = ink;
  }
  return rows;
}

TEST(ReliefObjectUndoRun, UndoRightAfterADeleteFromTheListBringsTheObjectBackWhole) {
  struct Case {
    const char* answer;
    const char* button;  // in the delete box
  };
  for (const Case& c : {Case{"keep contours", "568 465"}, Case{"delete all", "707 465"}}) {
    SCOPED_TRACE(c.answer);
    testing::ScriptedRun run("object-undo");
    testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 200, 0.5f);
    const std::string dome = testing::DomeByValues();
    // The bin under the list, the answer (the view is drawn again), Escape
    // (it closes the list where the answer left it open), the undo arrow;
    // then the list again.
    ASSERT_EQ(run.Run(testing::IntoReliefModule() + dome + dome + SecondRowOfTheList() +
                          Click("1007 403", 40) + Click(c.button, 0) + "settle\n" + Idle(20) + "key Esc\n" + Idle(40) +
                          Click("693 39", 40) + "settle\n" + Idle(20) + SecondRowOfTheList() +
                          run.Shot("list.bmp"),
                      "1280x800"),
              0);
    // Both property records (the session keeps them; the layer files go
    // with the session's end).
    EXPECT_EQ(ReadWholeFile(run.home / "EIGENSCH.TMP"),
              "#000001\r\nELLIPS -3 5 5 4\r\n#000002\r\nELLIPS -3 5 5 4\r\n");
    // The free contours were empty before the delete, and are again.
    EXPECT_EQ(ReadWholeFile(run.home / "VekArZw.TMP"), "");
    // The undo's log line, not marked as cut short by an Escape.
    const std::string log = ReadWholeFile(run.home / "MENUREC.TXT");
    const size_t undo = log.find("UnDo");
    ASSERT_NE(undo, std::string::npos) << log;
    EXPECT_EQ(log.substr(undo, log.find('\n', undo) - undo), "UnDo\r") << log;

    platform::Surface shot;
    ASSERT_EQ(platform::ReadBmpFile((run.base / "list.bmp").string(), shot),
              platform::BmpError::None);
    EXPECT_EQ(ListRows(shot), 2);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
