#include "ui/project_folder_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/pointer_input.h"
#include "ui/own_windows.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// Drawing area 65..580 high: 515 pixels, 32 rows of 16; the panel runs from
// 81 to 65 + 512 = 577 and its last name line may start at 571.
class ProjectFolderPanelTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    SidePanelX = 623;
    platform::Framebuffer().Fill(0x00336699);
    fs::create_directories(Path("PROJECT"));
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    CloseProjectFolderPanel();
    TempProgramFolder::TearDown();
  }
  // The names the panel writes, with their y.
  std::vector<TDrawCall> Written() {
    std::vector<TDrawCall> log, names;
    RecordDrawing(&log);
    OpenProjectFolderPanel();
    RecordDrawing(nullptr);
    for (const TDrawCall& c : log)
      if (c.op == "OutTextArial") names.push_back(c);
    return names;
  }
};

TEST_F(ProjectFolderPanelTest, EmptyFolderShowsCaptionAndAnEmptyField) {
  EXPECT_TRUE(Written().empty());
  ASSERT_TRUE(ProjectFolderPanelOpen());
  const platform::Surface& s = platform::Framebuffer();
  // The white field under the caption, from X1 + 4 = 547 to the screen edge.
  EXPECT_EQ(s.At(650, 300) & platform::kPixelMask, 0x00FFFFFFu);
  EXPECT_NE(s.At(650, 90) & platform::kPixelMask, 0x00336699u);  // the caption band
  EXPECT_EQ(s.At(500, 300) & platform::kPixelMask, 0x00336699u);  // left of the panel
  EXPECT_EQ(CloseProjectFolderPanel(), 0);
  EXPECT_FALSE(ProjectFolderPanelOpen());
  EXPECT_EQ(platform::Framebuffer().At(650, 300) & platform::kPixelMask, 0x00336699u);
}

// More names than rows: the list ends at the last line that starts at or
// above Y2 - 6; the names come sorted, folders are left out, and a name
// wider than the field is shortened until it fits.
TEST_F(ProjectFolderPanelTest, NamesFillTheFieldAndLongOnesAreShortened) {
  for (int i = 0; i < 40; ++i) {
    std::string name = "job" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".PRO";
    WriteFile("PROJECT/" + name, "\x02");
  }
  WriteFile("PROJECT/a very long project name that cannot fit.PRO", "\x02");
  fs::create_directories(Path("PROJECT/sub"));
  const std::vector<TDrawCall> names = Written();
  // Y1 = 81, first line at 113, pitch 16, Y2 - 6 = 571: lines 113 .. 561.
  ASSERT_EQ(names.size(), 29u);
  EXPECT_EQ(names.front().args[1], 113);
  EXPECT_EQ(names.back().args[1], 561);
  const int width = ScreenLastColumn - (623 - 80) - 16;
  EXPECT_NE(names.front().text, "a very long project name that cannot fit.PRO");
  EXPECT_EQ(names.front().text.rfind("a very long", 0), 0u);
  EXPECT_LE(TextWidthArial(names.front().text), width);
  EXPECT_EQ(names[1].text, "job00.PRO");
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(platform::Framebuffer(), std::string(dir) + "/project_panel.bmp");
  // The panel draws itself again with the main window.
  platform::Framebuffer().Fill(0x00336699);
  RepaintWindows();
  EXPECT_EQ(platform::Framebuffer().At(650, 300) & platform::kPixelMask, 0x00FFFFFFu);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
