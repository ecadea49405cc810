// The tab panel window and the settings panel: the panel's geometry, the
// tab choice, the layer count of the layout page and the colour tiles.
#include "shell/settings_panel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "drawing/drawing_file_fixture.h"
#include "foundation/drawing_device.h"
#include "shell/colour_schemes.h"
#include "shell/tab_panel.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;
using testing::Draw;
using testing::Move;

TTabPanelRec Panel(int labels) {
  TTabPanelRec rec{};
  std::string texts[6];
  for (int i = 0; i < labels; ++i) texts[i] = "Tab " + std::to_string(i + 1);
  SetTabPanelTexts(rec, "Settings", texts);
  return rec;
}

TEST(TabPanelTest, GeometryAtSomeClientSizes) {
  TTabPanelRec rec = Panel(6);
  LayOutTabPanel(rec, 800, 600);
  EXPECT_EQ(+rec.Window.X1, 112);
  EXPECT_EQ(+rec.Window.X2, 688);
  EXPECT_EQ(+rec.Window.Y1, 40);
  EXPECT_EQ(+rec.Tabs[0].Y1 - 7, 64);  // the tab row's base
  EXPECT_EQ(+rec.Window.Y2, 468);
  EXPECT_EQ(+rec.Close.X2, 688 - 3);
  EXPECT_EQ(+rec.Close.Y1, 40 + 4);
  EXPECT_EQ(+rec.Close.X2 - rec.Close.X1, 23);
  EXPECT_EQ(+rec.Tabs[0].X1, 121);
  EXPECT_EQ(+rec.Tabs[1].X1 - rec.Tabs[0].X1, 93);
  EXPECT_EQ(+rec.ContentX1, 121);
  EXPECT_EQ(+rec.ContentX2, rec.Tabs[5].X2);
  EXPECT_EQ(+rec.ContentY1, 64 + 39);
  EXPECT_EQ(+rec.ContentY2, 468 - 6);
  EXPECT_EQ(+rec.LastTab, 5);
  // x rounds down to a multiple of 8; a low window starts at the top.
  LayOutTabPanel(rec, 1001, 400);
  EXPECT_EQ(+rec.Window.X1, 208);
  EXPECT_EQ(+rec.Window.Y1, 0);
  EXPECT_EQ(+rec.Tabs[0].Y1, 24 + 7);
  EXPECT_EQ(+rec.Window.Y2, 24 + 404);
  LayOutTabPanel(rec, 500, 600);
  EXPECT_EQ(+rec.Window.X1, 0);
}

TEST(SettingsPanelTest, ColourLayoutTiles) {
  EXPECT_EQ(ColourLayoutTile(0, 0), 0);
  EXPECT_EQ(ColourLayoutTile(136, 110), 0);
  EXPECT_EQ(ColourLayoutTile(137, 0), 1);
  EXPECT_EQ(ColourLayoutTile(0, 111), 4);
  EXPECT_EQ(ColourLayoutTile(4 * 137 - 1, 3 * 111 - 1), 11);  // scheme 12
  EXPECT_EQ(ColourLayoutTile(4 * 137, 10), -1);
  EXPECT_EQ(ColourLayoutTile(10, 3 * 111), -1);
  EXPECT_EQ(ColourLayoutTile(-1, 5), -1);
}

class SettingsPanelFixture : public testing::DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    keepColumn_ = ScreenLastColumn;
    keepRow_ = ScreenLastRow;
    ScreenLastColumn = 799;
    ScreenLastRow = 599;
    WriteFile(kTextFileName, testing::MakeTextFile({{626, "A layer to be dropped holds data!"},
                                                    {624, "Layers"}},
                                                   5000));
    OpenTextFile();
  }
  void TearDown() override {
    ScreenLastColumn = keepColumn_;
    ScreenLastRow = keepRow_;
    DrawingFileFixture::TearDown();
  }
  void Feed(std::deque<Message> steps) {
    steps.push_front(testing::MoveTo(5, 5));
    testing::UseFieldFeed(std::move(steps));
  }
  int16_t StoredLayerCount() {
    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    return int16_t(display[60] | display[61] << 8);
  }
  int16_t keepColumn_ = 0, keepRow_ = 0;
};

TEST_F(SettingsPanelFixture, WaitTabChoiceTakesShownTabsOnly) {
  TTabPanelRec rec = Panel(4);
  OpenTabPanel(rec);
  EXPECT_EQ(+rec.Window.X1, 112);
  EXPECT_EQ(+rec.LastTab, 3);
  const auto centre = [&](int tab) {
    const TButtonRec& b = rec.Tabs[tab];
    return std::pair<int, int>((b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2);
  };
  std::deque<Message> steps;
  testing::Click(steps, centre(2).first, centre(2).second);
  Feed(steps);
  WaitTabChoice(rec);
  EXPECT_EQ(+rec.Selected, 2);
  // A click right of the four tabs does nothing; the close button ends.
  steps.clear();
  testing::Click(steps, centre(5).first, centre(5).second);
  testing::Click(steps, (rec.Close.X1 + rec.Close.X2) / 2, (rec.Close.Y1 + rec.Close.Y2) / 2);
  Feed(steps);
  WaitTabChoice(rec);
  EXPECT_EQ(+rec.Selected, -1);
  // The right button closes as well.
  rec.Selected = 1;
  steps.clear();
  testing::RightClick(steps);
  Feed(steps);
  WaitTabChoice(rec);
  EXPECT_EQ(+rec.Selected, -1);
  // The content area shows role 14, the panel covers the screen until closed.
  const platform::Surface& frame = platform::Framebuffer();
  EXPECT_EQ(frame.At(rec.ContentX1 + 20, rec.ContentY1 + 50),
            platform::RgbToPixel(ColourRole[14]));
  CloseTabPanel();
  EXPECT_EQ(OpenTabPanelRec(), nullptr);
}

TEST_F(SettingsPanelFixture, LayerCountRisesFallsAndIsRefusedOverData) {
  ASSERT_EQ(HighestLayer, 15);
  // Raising creates the new layer files and stores the count.
  ASSERT_TRUE(SetLayerCount(20));
  EXPECT_EQ(HighestLayer, 19);
  EXPECT_TRUE(Exists("Layer19.TMP"));
  EXPECT_EQ(StoredLayerCount(), 20);
  // Above 50 is 50.
  ASSERT_TRUE(SetLayerCount(51));
  EXPECT_EQ(HighestLayer, 49);
  EXPECT_TRUE(Exists("Layer49.TMP"));
  EXPECT_FALSE(Exists("Layer50.TMP"));
  // A layer with records among those to go refuses the lower count.
  PutLayer(18, {Move(0, 0), Draw(1, 1)});
  EXPECT_FALSE(SetLayerCount(16));
  EXPECT_TRUE(Exists("Layer40.TMP"));
  EXPECT_EQ(Layer(18).size(), 26u);
  // Above it the empty layers may go.
  HighestLayer = 49;
  ASSERT_TRUE(SetLayerCount(19));
  EXPECT_FALSE(Exists("Layer19.TMP"));
  EXPECT_FALSE(Exists("Layer49.TMP"));
  EXPECT_TRUE(Exists("Layer18.TMP"));
}

TEST_F(SettingsPanelFixture, LayoutPageRefusesFewerLayersOverDataWithText626) {
  ASSERT_TRUE(SetLayerCount(20));
  PutLayer(18, {Move(0, 0), Draw(1, 1)});
  CurrentLayer = 19;
  LayoutMode = 1;
  std::deque<Message> steps;
  testing::AppendTyped(steps, "16");
  for (const Message& m : testing::KeyStrokeOf("F1")) steps.push_back(m);
  testing::AppendTyped(steps, "\r");  // the error box
  Feed(steps);
  const uint32_t shown = LastMessageBox().shownCount;
  EXPECT_FALSE(LayoutPage());
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_NE(LastMessageBox().text.find("A layer to be dropped holds data!"), std::string::npos);
  EXPECT_EQ(HighestLayer, 19);
  EXPECT_EQ(StoredLayerCount(), 20);
  EXPECT_EQ(LayoutMode, 1);  // nothing was written

  // Enough layers for the data: accepted, the tab layout set, the current
  // layer back at 0 when it is not below the new highest one.
  steps.clear();
  testing::AppendTyped(steps, "19");
  for (const Message& m : testing::KeyStrokeOf("F1")) steps.push_back(m);
  Feed(steps);
  EXPECT_TRUE(LayoutPage());
  EXPECT_EQ(HighestLayer, 18);
  EXPECT_EQ(StoredLayerCount(), 19);
  EXPECT_EQ(CurrentLayer, 0);
  EXPECT_EQ(LayoutMode, 2);
  EXPECT_FALSE(Exists("Layer19.TMP"));
}

TEST_F(SettingsPanelFixture, GraphicsOptionsStoreTheirNumbersAndClearTheSpareBits) {
  std::deque<Message> steps;
  for (int i = 0; i < 5; ++i) testing::AppendTyped(steps, "\r");
  testing::AppendTyped(steps, "12345678");
  for (const Message& m : testing::KeyStrokeOf("F1")) steps.push_back(m);
  Feed(steps);
  uint8_t general[153];
  ReadSection(0, general, sizeof general);
  general[103] = 0xFF;
  WriteSection(0, general, sizeof general);
  EXPECT_FALSE(GraphicsOptionsPage(0));  // the point-symbol choice stayed
  EXPECT_EQ(FastPathPixelLimit, 12345678);
  ReadSection(0, general, sizeof general);
  int32_t stored;
  std::memcpy(&stored, general + 95, 4);
  EXPECT_EQ(stored, 12345678);
  EXPECT_EQ(general[103], 0x0E);  // bits 1 to 3 kept, 0 and 4 to 7 cleared
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
