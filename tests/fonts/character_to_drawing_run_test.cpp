// The font editor's Character file, "To the drawing", while the user's
// selection is parked in the intermediate file: the character joins the
// parked contours behind them, and leaving the editor and the program gives
// the selection back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/element_file_io.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

TEST(CharacterToDrawingRun, TheParkedSelectionStaysWhenTheCharacterGoesToTheDrawing) {
  const testing::ScriptedRun run("chartodrawing");
  const std::string home = run.home.string() + "/";
  const testing::Records square = testing::Square(10, 10, 20, 20);
  testing::PutRecords(home + "Layer0.TMP", square);
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Everything selected; Modules, "Font editor", which parks it.
      "key Ctrl+A\n" + Idle(20) + Click("215 10", 5) + Click("255 215", 30) +
      // The editor takes the parked square as its character: "Character
      // file", "Empty the character", so that the character is another
      // than the parked contours; "Character file", "To the drawing";
      // "Leave editor"; the window closed.
      Click("906 177", 30) + Click("936 183", 30) + Click("906 177", 30) + Click("924 225", 30) +
      Click("904 500", 30) + "close\n" + Idle(20);
  ASSERT_EQ(run.Run(script, "1024x768"), 0);
  // The square is back in its layer, whole, and nothing is left parked.
  const testing::Records layer = testing::GetRecords(home + "Layer0.TMP");
  ASSERT_GE(layer.size(), square.size());
  EXPECT_EQ(testing::RecordBytes(testing::Records(layer.begin(), layer.begin() + square.size())),
            testing::RecordBytes(square));
  EXPECT_FALSE(fs::exists(run.home / "VekArZwM.TMP"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
