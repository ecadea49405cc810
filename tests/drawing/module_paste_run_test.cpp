// A paste inside a module, as a user does it in the real program: the
// drawing's layer 0 copied in 2D, then pasted in the relief module and used
// there, or pasted in the font editor, the stamp, raster or scanner module.
// The pasted records still stand in the clipboard, so the module's commands
// may drop them, and leaving the module, by its Back or by the window's
// close box, leaves the drawing as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/close_box_run.h"
#include "support/element_file_io.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

constexpr int kSide = 200;  // cells of 0.5 mm: the work area of 100 x 100 mm

// Layer 0: a square and a line, seven records.
const testing::Records& Layer0() {
  static const testing::Records r =
      testing::Joined({testing::Square(10, 10, 30, 30),
                       {testing::Move(50, 50), testing::Draw(70, 60)}});
  return r;
}

void WriteDrawing(const testing::ScriptedRun& run) {
  const std::string home = run.home.string() + "/";
  testing::PutRecords(home + "Layer0.TMP", Layer0());
  testing::PutRecords(home + "VekAR1.TMP", {});
}

// From the start, layer 0 selected and copied to the clipboard.
std::string CopiedLayer0() {
  return testing::Started() + "key Ctrl+A\n" + Idle(10) + "key Ctrl+C\n" + Idle(10);
}

// The drawing as it was, byte for byte; nothing left selected.
void ExpectLayersAsBefore(const testing::ScriptedRun& run) {
  EXPECT_EQ(ReadWholeFile(run.home / "Layer0.TMP"), testing::RecordBytes(Layer0()));
  EXPECT_EQ(fs::file_size(run.home / "VekAR1.TMP"), 0u);
}

TEST(ModulePasteRun, APasteInTheReliefModuleIsPickedFromWithoutABoxAndLeavesTheLayers) {
  testing::ScriptedRun run("module-paste-relief");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), kSide, 0.5f);
  WriteDrawing(run);
  // Layer 0 selected and copied; the relief tab; the copy pasted; a dome by
  // values; out of the module (its OK goes to the first page, then leaves);
  // the window closed.
  const std::string script = CopiedLayer0() + Click("1204 109", 300) + "settle\n" +
                             "key Ctrl+V\n" + Idle(20) + testing::DomeByValues(run.Shot("dome.bmp")) +
                             testing::Settled("1230 461") + testing::Settled("1152 269") +
                             Idle(30) + "close\n" + Idle(20);
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  // No box stood in the dome's way: its menu was up.
  platform::Surface menu;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "dome.bmp").string(), menu),
            platform::BmpError::None);
  EXPECT_TRUE(testing::TitleBarIn(menu, 50, 77, 180, 89)) << "no dome menu";
  // The dome was made: a cap of radius sqrt(25 - 4) = 4.58 mm raised, about
  // 264 cells of 0.5 mm.
  const std::string relief = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + size_t(kSide) * kSide * 2);
  int raised = 0;
  for (size_t at = 128; at < relief.size(); at += 2)
    raised += (uint8_t(relief[at]) | uint8_t(relief[at + 1]) << 8) > 0 ? 1 : 0;
  EXPECT_GT(raised, 240);
  ExpectLayersAsBefore(run);
}

TEST(ModulePasteRun, APasteInTheFontEditorLeavesTheLayersWhenItIsLeft) {
  testing::ScriptedRun run("module-paste-font-leave");
  WriteDrawing(run);
  // Modules, "Font editor"; the copy pasted; "Leave editor"; the close.
  const std::string script = CopiedLayer0() + Click("215 10", 20) + testing::Settled("255 215") +
                             "key Ctrl+V\n" + Idle(20) + testing::Settled("1160 501") + Idle(20) +
                             "close\n" + Idle(20);
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  ExpectLayersAsBefore(run);
}

// The modules whose exit drops a paste made in them, at 1280 x 800: the
// entry in the Modules menu and the module's "Back".
struct TModuleWay {
  const char* tag;
  const char* entry;
  const char* back;
};
constexpr TModuleWay kStamp{"stamp", "245 62", "1140 415"};
constexpr TModuleWay kRaster{"raster", "245 79", "1140 381"};
constexpr TModuleWay kScanner{"scanner", "245 96", "1140 500"};

// Layer 0 copied; the module entered and the copy pasted there.
std::string PastedIn(const TModuleWay& m) {
  return CopiedLayer0() + Click("215 10", 20) + testing::Settled(m.entry) + Idle(20) +
         "key Ctrl+V\n" + Idle(20);
}

// The window's close box right after the paste ends the module's paste as
// its Back does: the drawing as it was, at the close and after a second
// start.
void ExpectPasteDroppedAtCloseAsAtBack(const TModuleWay& m) {
  {
    testing::ScriptedRun run(std::string("module-paste-close-") + m.tag);
    WriteDrawing(run);
    ASSERT_EQ(run.Run(PastedIn(m) + "close\n" + Idle(20), "1280x800"), 0);
    ExpectLayersAsBefore(run);
    ASSERT_EQ(run.Run(testing::Started() + "close\n" + Idle(20), "1280x800"), 0);
    ExpectLayersAsBefore(run);
  }
  testing::ScriptedRun run(std::string("module-paste-back-") + m.tag);
  WriteDrawing(run);
  ASSERT_EQ(run.Run(PastedIn(m) + testing::Settled(m.back) + Idle(20) + "close\n" + Idle(20),
                    "1280x800"),
            0);
  ExpectLayersAsBefore(run);
}

TEST(ModulePasteRun, APasteInTheStampModuleGoesAtACloseAsAtItsBack) {
  ExpectPasteDroppedAtCloseAsAtBack(kStamp);
}

TEST(ModulePasteRun, APasteInTheRasterModuleGoesAtACloseAsAtItsBack) {
  ExpectPasteDroppedAtCloseAsAtBack(kRaster);
}

TEST(ModulePasteRun, APasteInTheScannerModeGoesAtACloseAsAtItsBack) {
  ExpectPasteDroppedAtCloseAsAtBack(kScanner);
}

// In 2D a paste is the user's: the close gives it to layer 0 behind the
// records it was copied from.
TEST(ModulePasteRun, APasteIn2DIsKeptAtAClose) {
  testing::ScriptedRun run("module-paste-2d");
  WriteDrawing(run);
  ASSERT_EQ(run.Run(CopiedLayer0() + "key Esc\n" + Idle(10) + "key Ctrl+V\n" + Idle(20) +
                        "close\n" + Idle(20),
                    "1280x800"),
            0);
  EXPECT_EQ(ReadWholeFile(run.home / "Layer0.TMP"),
            testing::RecordBytes(testing::Joined({Layer0(), Layer0()})));
  EXPECT_EQ(fs::file_size(run.home / "VekAR1.TMP"), 0u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
