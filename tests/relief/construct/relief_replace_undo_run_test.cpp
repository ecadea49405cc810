// The commands that replace the relief as a whole, tried on a relief no
// object rebuilds (a photo's heights, 100 mm square), each followed by
// "Undo relief" (Objects, Undo, its question answered yes): the photo comes
// back byte for byte, and the layer the command made current stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

std::string IntoReliefModule() { return testing::IntoReliefModule() + "settle\n"; }

// Objects, the entry at the height y of the menu.
std::string ObjectsEntry(const char* at) { return "key Alt+O\n" + Idle(20) + Click(at, 30); }

// Objects, Undo, "Yes".
std::string UndoRelief() { return ObjectsEntry("110 368") + "key J\nsettle\n" + Idle(30); }

// The layer file holds one object, a dome 3 mm high of radius 5 mm at
// (30, 20) (its outline's first point is the centre), added to the relief.
void WriteDomeOnLayer(const std::filesystem::path& home, int layer) {
  const std::filesystem::path file = home / ("Layer" + std::to_string(layer) + ".TMP");
  testing::WriteClosedRectangle(file.string(), 30, 20, 35, 25);
  std::fstream records(file, std::ios::in | std::ios::out | std::ios::binary);
  const float tag = -1001.0f;
  records.seekp(9);
  records.write(reinterpret_cast<const char*>(&tag), sizeof tag);
  std::ofstream(home / "EIGENSCH.TMP", std::ios::binary) << "#000001\r\nELLIPS 3 5 5 4\r\n";
}

platform::Surface Shot(const testing::ScriptedRun& run, const char* name) {
  platform::Surface s;
  EXPECT_EQ(platform::ReadBmpFile((run.base / name).string(), s), platform::BmpError::None);
  return s;
}

// Insert layer relief (layer 14 offered first, as its dome's layer), "Copy
// the layer's relief": the dome on an emptied relief, layer 14 current.
TEST(ReliefReplaceUndoRun, TheCopyOfALayersReliefIsUndoneToThePhoto) {
  testing::ScriptedRun run("replace-copy");
  testing::WritePhotoRelief(run.home / "RELAR0.TMR", 200);
  WriteDomeOnLayer(run.home, 14);
  const std::string photo = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(run.Run(IntoReliefModule() + run.Shot("photo.bmp") + ObjectsEntry("110 317") +
                        "settle\n" + Click("125 128", 30) + "settle\n" + Idle(30) +
                        run.Shot("copied.bmp") + UndoRelief() + run.Shot("undone.bmp"),
                    "1280x800"),
            0);
  EXPECT_TRUE(ReadWholeFile(run.home / "RELAR0.TMR") == photo);
  const platform::Surface before = Shot(run, "photo.bmp"), copied = Shot(run, "copied.bmp"),
                          undone = Shot(run, "undone.bmp");
  // Flat grey around the dome, then the photo's stripes again (away from
  // the information panel at the top left and layer 14's outline); the
  // layer box at the top right says layer 14 after both.
  EXPECT_GT(testing::DifferingPixels(before, copied, 400, 400, 760, 790), 5000);
  EXPECT_EQ(testing::DifferingPixels(before, undone, 400, 400, 760, 790), 0);
  EXPECT_EQ(testing::DifferingPixels(copied, undone, 1205, 30, 1276, 46), 0);
  EXPECT_GT(testing::DifferingPixels(before, undone, 1205, 30, 1276, 46), 0);
}

// New relief over a layer with an object: the form's check mark takes the
// values it offers (cells of 0.2 mm), and the dome is recomputed on the new
// relief inside the same command. That recompute keeps the photo, the
// command's backup, as it is.
TEST(ReliefReplaceUndoRun, ANewReliefAndTheRecomputeInsideItAreUndoneToThePhoto) {
  testing::ScriptedRun run("replace-new");
  testing::WritePhotoRelief(run.home / "RELAR0.TMR", 200);
  WriteDomeOnLayer(run.home, 0);
  const std::string photo = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(run.Run(IntoReliefModule() + ObjectsEntry("110 28") + "settle\n" +
                        Click("731 270", 20) + "settle\n" + Idle(30) + run.Shot("new.bmp") +
                        UndoRelief() + run.Shot("undone.bmp"),
                    "1280x800"),
            0);
  EXPECT_TRUE(ReadWholeFile(run.home / "RELAR0.TMR") == photo);
  const platform::Surface made = Shot(run, "new.bmp"), undone = Shot(run, "undone.bmp");
  // The dome at (30, 20) on the new relief, gone again.
  EXPECT_GT(testing::DifferingPixels(made, undone, 220, 615, 290, 685), 1000);
  EXPECT_GT(testing::DifferingPixels(made, undone, 400, 400, 760, 790), 5000);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
