// Numbered point markers, the point edit and the relief settings checks.
#include "drawing/point_markers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "drawing/transform_fixture.h"
#include "foundation/drawing_device.h"
#include "foundation/settings_file.h"
#include "platform/window.h"
#include "relief/model/files/relief_header.h"
#include "shell/startup.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class PointMarkersTest : public testing::TransformFixture {
 protected:
  void TearDown() override {
    FreePointMarkers();
    CurrentReliefCellSizeHook = nullptr;
    TransformFixture::TearDown();
  }
};

TEST_F(PointMarkersTest, SlotsRefuseIndexesAboveThree) {
  const TProfilePointRec p{10, 50, 50};
  for (int16_t i : {-1, 0, 3}) EXPECT_TRUE(DrawPointMarker(p, 12, i, 1.5f)) << i;
  EXPECT_GE(MarkerSlotRect(3).X1, 0);
  EXPECT_EQ(MarkerSlotRect(-1).X1, MarkerSlotRect(0).X1);  // a negative index is slot 0
  for (int16_t i : {4, 100}) {
    EXPECT_FALSE(DrawPointMarker(p, 12, i, 1.5f)) << i;
    EXPECT_EQ(MarkerSlotRect(i).X1, -1);
    RestoreMarkerBackground(i);  // nothing to put back, no fault
  }
}

TEST_F(PointMarkersTest, AMarkerAtTheRightEdgeSavesANarrowerRectAndLeavesNoTrace) {
  ASSERT_EQ(DrawingState, 2);
  const platform::Surface before = platform::Framebuffer();
  // A point 2 pixels inside the right edge of the view.
  const TProfilePointRec p{10, ViewRight - 2 / ScaleX, 50};
  ASSERT_TRUE(DrawPointMarker(p, 12, 1, -10000));
  const TMarkerRect r = MarkerSlotRect(1);
  EXPECT_EQ(r.X2, ScreenRight);
  EXPECT_LT(r.X2 - r.X1, 50);
  EXPECT_NE(platform::Framebuffer().pixels, before.pixels);
  RestoreMarkerBackground(1);
  EXPECT_EQ(platform::Framebuffer().pixels, before.pixels);
  EXPECT_EQ(MarkerSlotRect(1).X1, -1);
  // Outside the view nothing is drawn and the slot is emptied.
  ASSERT_TRUE(DrawPointMarker(TProfilePointRec{10, 50, 50}, 12, 2, 0));
  ASSERT_TRUE(DrawPointMarker(TProfilePointRec{10, ViewRight + 10, 50}, 12, 2, 0));
  EXPECT_EQ(MarkerSlotRect(2).X1, -1);
  FreePointMarkers();
  EXPECT_EQ(MarkerSlotRect(0).X1, -1);
}

TEST_F(PointMarkersTest, EditPointPlacesByTypedValuesOrLeavesTheRecordOnCancel) {
  TElementRec record{11, 20, 30, 4.5f};
  Feed({Typed("40 60")});
  EditPointXYZ(record, 0, -1);
  EXPECT_EQ(record.Op, kOpDraw);
  EXPECT_EQ(+record.X, 40);
  EXPECT_EQ(+record.Y, 60);
  EXPECT_EQ(+record.Z, 4.5f);  // Z is only shown
  TElementRec kept{11, 20, 30, 4.5f};
  const platform::Point away = Pixel(70, 70);
  Feed({testing::RightClickAt(away.x, away.y)});
  EditPointXYZ(kept, 0, -1);
  EXPECT_EQ(kept.Op, 11);
  EXPECT_EQ(+kept.X, 20);
  EXPECT_EQ(+kept.Y, 30);
  // The marker was drawn back at its starting place.
  EXPECT_GE(MarkerSlotRect(0).X1, 0);
}

TEST_F(PointMarkersTest, ReliefCellSizesRaiseTheStepsSilentlyWhenAsked) {
  std::array<uint8_t, kReliefSettingsSize> image{};
  ReadSection(kReliefSettingsSection, image.data(), kReliefSettingsSize);
  const float small = 0.05f;
  std::memcpy(&image[kReliefStepXAt], &small, 4);
  std::memcpy(&image[kReliefStepYAt], &small, 4);
  image[kReliefSilentCellAt] = 1;
  image[kReliefModeAt] = 7;
  // The relief header read by the relief model: cell sizes at bytes 10 and
  // 14, followed by one cell.
  TReliefHeader header{};
  header.CellX = 0.1f;
  header.CellY = 0.2f;
  header.HeightStep = 0.01f;
  WriteFile("RELAR0.TMR",
            std::string(reinterpret_cast<const char*>(&header), sizeof header) + std::string(2, '\0'));
  CurrentReliefCellSizeHook = CurrentReliefCellSizes;
  CheckReliefCellSizes(image);
  std::array<uint8_t, kReliefSettingsSize> stored{};
  ReadSection(kReliefSettingsSection, stored.data(), kReliefSettingsSize);
  float x = 0, y = 0;
  std::memcpy(&x, &stored[kReliefStepXAt], 4);
  std::memcpy(&y, &stored[kReliefStepYAt], 4);
  EXPECT_EQ(x, 0.1f);
  EXPECT_EQ(y, 0.2f);
  EXPECT_TRUE(ReliefSettingIs(7));
  EXPECT_FALSE(ReliefSettingIs(8));
  // Without a relief with cells (the empty file made at start, or a short
  // one, which the header repair would read as 1 mm cells) nothing is raised.
  const float small2 = 0.01f;
  for (const char* bytes : {"", "short"}) {
    WriteFile("RELAR0.TMR", bytes);
    std::memcpy(&image[kReliefStepXAt], &small2, 4);
    std::memcpy(&image[kReliefStepYAt], &small2, 4);
    CheckReliefCellSizes(image);
    ReadSection(kReliefSettingsSection, stored.data(), kReliefSettingsSize);
    std::memcpy(&x, &stored[kReliefStepXAt], 4);
    EXPECT_EQ(x, 0.1f) << '"' << bytes << '"';
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
