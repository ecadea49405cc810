// The view direction panel: before a 3D projection view of the drawing, a
// machine path or a relief is drawn, the user sets the viewing direction
// here. Eight arrow buttons around a centre button change the turn and tilt
// angles in 5-degree steps, a small shaded box shows the direction, and an
// optional row chooses the projection kind (grid, vectors, points,
// surfaces). The panel edits the caller's variables and ends with OK, Esc
// or the right mouse button.
#pragma once

#include <array>
#include <cstdint>

#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

// The buttons as the input loop numbers them.
constexpr int kViewButtonUpLeft = 1;
constexpr int kViewButtonUp = 2;
constexpr int kViewButtonUpRight = 3;
constexpr int kViewButtonLeft = 4;
constexpr int kViewButtonCentre = 5;
// The caption of the centre button, which steps the position mode.
constexpr int16_t kTextPositionModeButton = 10086;
constexpr int kViewButtonRight = 6;
constexpr int kViewButtonDownLeft = 7;
constexpr int kViewButtonDown = 8;
constexpr int kViewButtonDownRight = 9;
constexpr int kViewButtonOk = 10;
constexpr int kViewButtonEsc = 11;
constexpr int kViewButtonFirstProjection = 12;  // 12..15: projection 1..4
constexpr int kViewButtonCount = 15;

// The angle limits in degrees.
constexpr float kTurnLimit = 89.99f;
constexpr float kTiltLimit = 89.99f;
// Angle step of the arrow buttons.
constexpr float kViewAngleStep = 5.0f;
// How far the panel moves up to make room for the projection row.
constexpr int16_t kProjectionRowHeight = 62;

// Exit states of the panel.
constexpr uint8_t kViewPanelRunning = 0;
constexpr uint8_t kViewPanelOk = 2;
constexpr uint8_t kViewPanelCancel = 3;

struct TViewPanelLayout {
  TWindowRec Window;  // X1, X2, Y1, Y2 and Rows
  int16_t Origin = 0;  // O: the panel's top without the projection row
  int16_t GridX = 0;   // G: left edge of the button grid
  bool ProjectionRow = false;
  // Entry n is button n (1..15); entry 0 is not used. The projection
  // buttons are active only with the projection row.
  std::array<TButtonRec, kViewButtonCount + 1> Buttons{};
};

// The panel's place on the present screen (ScreenLastColumn, ScreenLastRow).
TViewPanelLayout LayOutViewPanel(bool projectionRow);

// The button under (x, y): the first of 1..11 (1..15 with the projection
// row) that contains it, 0 for none.
int ViewPanelButtonAt(const TViewPanelLayout& layout, int32_t x, int32_t y);

// Rounds both angles to whole degrees and keeps them within their limits.
void LimitViewAngles(float& turn, float& tilt);

// The action of a button on the caller's variables (before the limits);
// true when it changed an angle.
bool ApplyViewPanelButton(int button, float& turn, float& tilt, int16_t& projection,
                          uint8_t& positionMode, uint8_t& exitState);

// The caption colour of the centre button for a position mode.
int16_t PositionModeColour(uint8_t positionMode);

// A point (x, y, z) of the preview box in the preview's own pixels: turned
// about (50, 40) by minus the turn angle, then tilted.
void ProjectPreviewPoint(int32_t x, int32_t y, int32_t z, float turn, float tilt, int32_t& px,
                         int32_t& py);

// The shaded box for the angles, in the preview viewport of the layout.
void DrawViewPreview(const TViewPanelLayout& layout, float turn, float tilt);
// The two angles with their pictures above the grid.
void DrawViewAngles(const TViewPanelLayout& layout, float turn, float tilt);

// Runs the panel. turn: -89.99..89.99 degrees; tilt: 0..89.99 degrees;
// projection 1 grid, 2 vectors, 3 points, 4 surfaces, 0 or less without the
// projection row; positionMode cycles 0..3 with the centre button;
// exitState 2 after OK, 3 after Esc or a right click.
void RunViewAnglePanel(float& turn, float& tilt, int16_t& projection, uint8_t& positionMode,
                       uint8_t& exitState);

}  // namespace zarn
