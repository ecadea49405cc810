// The rotation panel of the 3D view: direction buttons turn and tilt the
// view in 5-degree steps (held down they repeat), a button cycles how rapid
// moves are shown, and the panel either floats over the drawing with a
// shaded box preview or stays docked in the column right of the drawing
// area while the caller redraws the view after each change. The relief
// views use it with the projection-kind buttons.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

// The 3D view's settings in settings section 5.
inline constexpr int16_t kViewSettingsSection = 5;
inline constexpr uint16_t kViewSettingsSize = 2862;
inline constexpr size_t kViewTiltByte = 87;       // float, degrees
inline constexpr size_t kViewTurnByte = 91;       // float, degrees
inline constexpr size_t kViewPlacementByte = 115; // 16-bit: 1 floating, else docked
inline constexpr size_t kViewDisplayModeByte = 120;
inline constexpr size_t kViewZLevelByte = 121;    // float

struct TViewSettings {
  float Tilt = 0;
  float Turn = 0;
  int16_t Placement = 1;
  uint8_t DisplayMode = 0;
  float ZLevel = 0;
};
TViewSettings ReadViewSettings();
// Read-modify-write of the five fields; the rest of the section stays.
void WriteViewSettings(const TViewSettings& s);

// Buttons of the panel.
enum RotationPanelButton : int {
  kRotPlacement = 1,
  kRotZoom = 2,
  kRotUpLeft = 3,
  kRotUp = 4,
  kRotUpRight = 5,
  kRotLeft = 6,
  kRotMode = 7,
  kRotRight = 8,
  kRotDownLeft = 9,
  kRotDown = 10,
  kRotDownRight = 11,
  kRotOk = 12,
  kRotEsc = 13,
  kRotFirstKind = 14,  // 14..17: projection kinds 1..4
  kRotButtonCount = 17,
};

// Exit codes.
inline constexpr uint8_t kRotExitOk = 2;
inline constexpr uint8_t kRotExitCancel = 3;
inline constexpr uint8_t kRotExitOkDocked = 92;
inline constexpr uint8_t kRotExitRedraw = 97;
inline constexpr uint8_t kRotExitDocked = 98;
inline constexpr uint8_t kRotExitZoom = 99;

// Auto-repeat of a held direction button.
inline constexpr uint32_t kRepeatFirstMs = 500;
inline constexpr uint32_t kRepeatNextMs = 70;

struct TRotationPanelLayout {
  TWindowRec Window;
  int16_t BlockX = 0;  // the direction block's origin
  int16_t BlockY = 0;
  bool Docked = false;
  bool KindButtons = false;
  std::array<TButtonRec, kRotButtonCount + 1> Buttons{};  // entry 0 unused
};

// Kept while the panel stays open between calls.
struct TRotationPanelRec {
  uint8_t Open = 0;
  uint64_t LastChangeMs = 0;
  uint32_t RepeatDelayMs = kRepeatNextMs;
  uint8_t NoButtonHeld = 1;
  TWindowRec Window;
};
extern std::unique_ptr<TRotationPanelRec> RotationPanel;

// The layout on the present screen; a floating panel that was open keeps
// its last rectangle (kept).
TRotationPanelLayout LayOutRotationPanel(bool docked, bool kindButtons,
                                         const TWindowRec* kept = nullptr);
// The button under a pixel, 0 for none.
int RotationPanelButtonAt(const TRotationPanelLayout& layout, int32_t x, int32_t y);

void ViewRotationPanel(float& turn, float& tilt, int16_t& projectionKind, uint8_t& exitCode,
                       uint8_t& displayMode);

}  // namespace zarn
