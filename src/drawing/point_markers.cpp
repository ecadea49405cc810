/*
 * Draws numbered crosses over the screen and removes them by putting back the pixels saved
 * beforehand in one of four slots. A draw saves the background and paints inside the saved
 * rectangle; a restore pastes it and empties the slot. Drawing again into a slot drops what it
 * held without pasting, so a marker has to be restored before it is drawn elsewhere. The
 * interactive move repeats that pair of restore and draw as the pointer travels. Two independent
 * helpers test the relief mode byte and adjust the relief steps.
 */
#include "drawing/point_markers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "construct/object_snap.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/point_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

std::function<void(float& cellX, float& cellY)> CurrentReliefCellSizeHook;

namespace {

// Rect can be set while Bitmap is 0: a marker placed while DrawingState is not 2 records its
// rectangle but copies nothing from the screen.
struct TMarkerSlot {
  TMarkerRect Rect;
  BitmapHandle Bitmap = 0;
};
// Allocated on first use, released by FreePointMarkers.
std::unique_ptr<std::array<TMarkerSlot, kMarkerSlotCount>> Slots;

constexpr int16_t kMovingColour = 14;
constexpr int16_t kPlacedColour = 12;
constexpr float kUnknownHeight = -9999.0f;

bool PointInView(float x, float y) {
  return x >= ViewLeft && x <= ViewRight && y >= ViewBottom && y <= ViewTop;
}

// Frees the saved pixels without painting them back; RestoreMarkerBackground does the pasting
// first.
void ReleaseSlot(TMarkerSlot& slot) {
  if (slot.Bitmap != 0) FreeBitmap(slot.Bitmap);
  slot.Bitmap = 0;
  slot.Rect = TMarkerRect{};
}

std::string ThreeDecimals(float v) {
  std::string text;
  RealToText(0, 3, text, v);
  return text;
}

}  // namespace

// Index -1 gives slot 0, 3 gives 3 and 4 gives -1. A negative index thus shares slot 0 with index
// 0, and drawing one in view discards the background saved for the other.
int16_t MarkerSlotOf(int16_t index) {
  if (index >= kMarkerSlotCount) return -1;
  return index < 0 ? 0 : index;
}

TMarkerRect MarkerSlotRect(int16_t index) {
  const int16_t slot = MarkerSlotOf(index);
  if (!Slots || slot < 0) return TMarkerRect{};
  return (*Slots)[size_t(slot)].Rect;
}

bool DrawPointMarker(const TProfilePointRec& point, int16_t colour, int16_t index, float z) {
  const int16_t slotIndex = MarkerSlotOf(index);
  if (slotIndex < 0) return false;
  if (!Slots) Slots = std::make_unique<std::array<TMarkerSlot, kMarkerSlotCount>>();
  TMarkerSlot& slot = (*Slots)[size_t(slotIndex)];
  if (!PointInView(point.X, point.Y)) {
    if (index >= 0) ReleaseSlot(slot);
    return true;
  }
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, point.X, point.Y);
  // Room for the cross and the label, inside the drawing area.
  ReleaseSlot(slot);
  // With sx = 100 and sy = 50 the rectangle is 90..140 by 40..60, the wider right side leaving
  // room for the height. When the drawing area cuts it to nothing it becomes all -1, and the X1
  // test below then skips the drawing.
  TMarkerRect r{int16_t(std::max<int>(sx - 10, ScreenLeft)), int16_t(std::max<int>(sy - 10, ScreenTop)),
                int16_t(std::min<int>(sx + 40, ScreenRight)), int16_t(std::min<int>(sy + 10, ScreenBottom))};
  if (r.X1 >= r.X2 || r.Y1 >= r.Y2) {
    r = TMarkerRect{};
  } else if (DrawingState == 2) {
    slot.Bitmap = CopyScreenToBitmap(r.X1, r.Y1, r.X2, r.Y2);
  }
  slot.Rect = r;
  if (DrawingState != 2 || r.X1 < 0) return true;
  // The marker is drawn only inside the saved rectangle, so that putting
  // the rectangle back leaves no trace even where the drawing area cut it.
  platform::Canvas& canvas = CurrentCanvas();
  const platform::Rect clip = canvas.ClipRect();
  canvas.IntersectClip(platform::Rect{r.X1, r.Y1, r.X2 + 1, r.Y2 + 1});
  DrawCrossCursor(sx, sy, colour);
  if (index >= 0) {
    SetColor(colour);
    OutTextXY(sx - 11, sy - 10, std::to_string(index + 1).substr(0, 1));
    if (z <= kUnknownHeight) {
      SetColor(14);
      OutTextXY(sx + 2, sy - 10, "?");
    } else {
      OutTextXY(sx + 2, sy - 10, ThreeDecimals(z));
    }
  }
  canvas.SetClip(clip);
  return true;
}

void RestoreMarkerBackground(int16_t index) {
  const int16_t slotIndex = MarkerSlotOf(index);
  if (!Slots || slotIndex < 0) return;
  TMarkerSlot& slot = (*Slots)[size_t(slotIndex)];
  const TMarkerRect r = slot.Rect;
  if (r.X1 < 0 || r.Y1 < 0 || r.X1 >= r.X2 || r.Y1 >= r.Y2) return;
  if (slot.Bitmap != 0 && DrawingState == 2) PasteBitmapAndFree(r.X1, r.Y1, slot.Bitmap);
  ReleaseSlot(slot);
}

void FreePointMarkers() {
  if (!Slots) return;
  for (TMarkerSlot& slot : *Slots) ReleaseSlot(slot);
  Slots.reset();
}

void EditPointXYZ(TElementRec& record, uint8_t index, int16_t snapLayer) {
  const int16_t i = int16_t(index);
  const float z = record.Z;
  TProfilePointRec p{kOpDraw, record.X, record.Y};
  const TProfilePointRec start = p;
  const std::string prompt = GetTextRaw(32);
  ShowInputPrompt(prompt);
  RestoreMarkerBackground(i);
  DrawPointMarker(p, kMovingColour, i, z);
  ShowStatusInfoText("x=" + ThreeDecimals(p.X) + " y=" + ThreeDecimals(p.Y) +
                     " z=" + ThreeDecimals(z));
  std::string text;
  do {
    StatusInputStep(text);
    // The marker is redrawn only when the pointer has moved. A step that reports a button does not
    // update p, so a left click places the point where the marker was last drawn.
    if (MouseButtonState == kButtonNone && (MouseWorld.X != p.X || MouseWorld.Y != p.Y)) {
      RestoreMarkerBackground(i);
      p.X = MouseWorld.X, p.Y = MouseWorld.Y;
      DrawPointMarker(p, kMovingColour, i, z);
    }
  } while (MouseButtonState == kButtonNone);
  RestoreMarkerBackground(i);
  const uint8_t button = MouseButtonState;
  bool placed = false;
  if (button == kButtonMiddle && snapLayer >= -2) {
    TProfilePointRec snapped = MouseWorld;
    ObjectSnapMenu(snapped, text, snapLayer);
    // A left button after the menu means a point was accepted; its position is taken from
    // MouseWorld.
    if (MouseButtonState == kButtonLeft) {
      p.X = MouseWorld.X, p.Y = MouseWorld.Y;
      placed = true;
    }
  } else if (button == kButtonLeft) {
    TPointTriple typed{};
    uint8_t count = 0;
    ParsePointText(text, typed, 0, count);
    // Typed values replace the pointer position only when exactly two were read.
    if (count == 2) p.X = typed[0].X, p.Y = typed[0].Y;
    placed = true;
  }
  if (placed) {
    DrawPointMarker(p, kPlacedColour, i, z);
    record.Op = kOpDraw;
    record.X = p.X;
    record.Y = p.Y;
  } else if (!(button == kButtonMiddle && snapLayer < -2)) {
    // A cancelled move shows the marker at its old place again. After the middle button with a
    // snap layer below -2 the marker stays erased and the record is unchanged.
    DrawPointMarker(start, kPlacedColour, i, z);
  }
  ClearStatusLine();
  RefreshStatusLine();
}

bool ReliefSettingIs(uint8_t value) {
  std::array<uint8_t, kReliefSettingsSize> section{};
  ReadSection(kReliefSettingsSection, section.data(), kReliefSettingsSize);
  return section[kReliefModeAt] == value;
}

void CheckReliefCellSizes(std::array<uint8_t, kReliefSettingsSize>& settings) {
  if (!CurrentReliefCellSizeHook) return;
  float cellX = 0, cellY = 0;
  CurrentReliefCellSizeHook(cellX, cellY);
  float stepX = 0, stepY = 0;
  // The steps lie at offsets 17 and 21 of a byte image, which are not aligned for a float, so they
  // are copied instead of read through a pointer.
  std::memcpy(&stepX, &settings[kReliefStepXAt], 4);
  std::memcpy(&stepY, &settings[kReliefStepYAt], 4);
  if (!(stepX < cellX || stepY < cellY)) return;
  if (settings[kReliefSilentCellAt] == 0 &&
      !AskYesNo(GetText(1505, 29) + "\r\n" + GetTextRaw(2878) + "\r\n" + GetTextRaw(2879)))
    return;
  // Both steps are replaced together even if only one was too small: steps 2 and 0.5 with cells 1
  // and 1 become 1 and 1.
  std::memcpy(&settings[kReliefStepXAt], &cellX, 4);
  std::memcpy(&settings[kReliefStepYAt], &cellY, 4);
  WriteSection(kReliefSettingsSection, settings.data(), kReliefSettingsSize);
}

}  // namespace zarn
