// The window's close box while Inlay clearing's warning waits, as a user
// meets it: the selected contours end the session, and the next start, in
// their layer as a session closed just before the command leaves them,
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/close_box_run.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::ExpectCaption;
using testing::ExpectLogged;
using testing::Idle;
using testing::ScriptedRun;

// In layer 0 a rectangle from (10, 10) to (60, 40), then a smaller one in
// it: the clearing sorts its contours inner before outer, the other way.
void NestedRectangles(const fs::path& home) {
  const std::string layer = (home / "Layer0.TMP").string();
  testing::WriteClosedRectangle(layer, 10, 10, 60, 40);
  testing::WriteClosedRectangle(layer, 20, 20, 40, 30, true);
}

// At 800 x 600: both selected; Toolpath, "Inlay", "Inlay clearing", OK.
// The shipped tool 0 is a V-cutter, whose flank angle brings the warning,
// which then waits: its caption spans the box's top.
TEST(InlayCloseRun, ClosedWhileTheClearingsWarningWaits) {
  testing::ExpectUserFilesAsClosedBeforeTheCommand(
      "inlay-warning", NestedRectangles, "key Ctrl+A\n" + Idle(10),
      [](const ScriptedRun& run) {
        return Click("264 10", 5) + Click("297 266", 30) + Click("360 293", 30) + "key F1\n" +
               Idle(30) + run.Shot("warning.bmp");
      },
      [](const ScriptedRun& run) {
        ExpectLogged(run, "Inlay");
        ExpectCaption(run, "warning.bmp", 340, 245, 505, 257);
      },
      "close\n", "800x600");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
