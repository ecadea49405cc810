// The arch profile editor window: accepting an unchanged file leaves it as
// it was; a changed value is written under the file's name.
#include "relief/construct/arch_profile_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "relief/model/raster/relief_command_support.h"
#include "support/dialog_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ArchProfileEditorTest : public testing::DialogFolder {
 protected:
  ArchProfileEditorTest() : DialogFolder({{120, "A profile file of this name"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    std::filesystem::create_directories(Path("PROJECT"));
  }
  // The title icons of the window at the right edge of the 800 x 600 screen.
  static int32_t IconY() { return ScreenTop + 15 + 15; }
  static constexpr int32_t kOkX = 799 - 48 + 11;
  static std::string Bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(ArchProfileEditorTest, AcceptingAnUnchangedFileWritesNothing) {
  const std::string name = ProjectFolder() + "LEITK0001.PLI";
  ASSERT_TRUE(WriteArchProfile({3, 90, 4, 0, 0, 2, 45}, name));
  const auto old = std::filesystem::last_write_time(name) - std::chrono::hours(1);
  std::filesystem::last_write_time(name, old);
  const std::string before = Bytes(name);
  std::deque<platform::Message> steps;
  ClickIn(steps, kOkX, IconY());
  Feed(steps);
  std::string chosen = name;
  EditArchProfile(chosen, nullptr);
  EXPECT_EQ(chosen, name);
  EXPECT_EQ(Bytes(name), before);
  EXPECT_EQ(std::filesystem::last_write_time(name), old);
  EXPECT_EQ(feed_->rescues, 0);
}

TEST_F(ArchProfileEditorTest, AcceptingANewNameWritesTheFirstFreeArch) {
  std::deque<platform::Message> steps;
  ClickIn(steps, kOkX, IconY());
  Feed(steps);
  std::string name = "Bogen.000";
  EditArchProfile(name, nullptr);
  EXPECT_EQ(name, ProjectFolder() + "LEITK0001.PLI");
  // The values of a new file: HS 1, every other 0.
  TArchParams back = {9, 9, 9, 9, 9, 9, 9};
  ReadArchHeader(back, name);
  EXPECT_EQ(back, kNewArchParams);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
