// The holding-tab dialog with the tool's picture: the tool record is packed,
// so the dialog must read its fields by value wherever the record lies.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "platform/canvas.h"

#include "support/tool_fixture.h"
#include "toolpaths/holding_tabs.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class HoldingTabDialogTest : public testing::MachiningDialogFolder {};

TEST_F(HoldingTabDialogTest, ToolRecordOnAnyAddressIsReadByValue) {
  // A record starting on a 4-byte boundary puts the plunge depth (byte 42)
  // off its own alignment.
  static_assert(offsetof(TToolRec, PlungeDepth) % alignof(float) != 0);
  alignas(8) unsigned char storage[sizeof(TToolRec)];
  const TToolRec made = testing::MakeTool({"Cutter", 1, 1.0f, 0, 0, 4, 2.0f});
  std::memcpy(storage, &made, sizeof made);
  const TToolRec& tool = *std::launder(reinterpret_cast<const TToolRec*>(storage));
  TTabSettings s;
  s.Width = 3;
  s.Height = 0.5f;
  s.Way = 2;
  FeedKeys({"F1"});
  ASSERT_TRUE(HoldingTabDialog(s, true, tool));
  EXPECT_FLOAT_EQ(s.Width, 3);
  EXPECT_FLOAT_EQ(s.Height, 0.5f);
  EXPECT_EQ(s.Way, 2);
  const TTabSettings stored = ReadTabSettings();
  EXPECT_FLOAT_EQ(stored.Width, 3);
  EXPECT_FLOAT_EQ(stored.Height, 0.5f);
}

// The tool's window stays in its band at the top left and gives back what
// it covered: the screen after the dialog is the screen before it.
TEST_F(HoldingTabDialogTest, TheToolWindowLeavesTheScreenAsItFoundIt) {
  const TToolRec tool = testing::MakeTool({"Cutter", 1, 1.0f, 30, 0, 4, 2.0f});
  TTabSettings s;
  const std::vector<platform::Pixel> before = platform::Framebuffer().pixels;
  FeedKeys({"F1"});
  ASSERT_TRUE(HoldingTabDialog(s, true, tool));
  EXPECT_TRUE(platform::Framebuffer().pixels == before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
