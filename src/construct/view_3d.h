// The rotated 3D view of layer files (drawing layers, the current layer, the
// selection, toolpath layers or path layers): a lines form with plunge and
// retract lines, an optional Z-level grid and tool-direction lines, a walls
// form that fills the faces between the path and Z = 0, and, with both
// angles 0, a flat form that colours the paths by height. It runs the
// simple angle panel or the rotation panel in a loop and can take a zoom
// window.
#pragma once

#include <cstdint>
#include <string>

#include "construct/projection.h"
#include "construct/view_rotation_panel.h"
#include "foundation/element_records.h"

namespace zarn {

// Flags of Show3DView.
enum View3DFlags : uint16_t {
  kView3DKeepZoom = 1,
  kView3DContentMask = 14,  // 0 toolpath layers, 2 path layers, 4 drawing layers,
                            // 6 the current layer, 8 the selection
  kView3DOutput = 16,       // write the projected picture into VekAR2.TMP
  kView3DWalls = 32,
  kView3DPanelLoop = 64,
  kView3DOverview = 128,
};

// The state of one 3D view command.
struct TView3DState {
  uint16_t Flags = 0;
  uint8_t Content = 0;
  int16_t First = 0;
  int16_t Last = 0;
  TBox3DRec Extents{};
  TProjectionState Projection;
  float Turn = 0;  // degrees
  float Tilt = 0;
  uint8_t DisplayMode = 0;
  bool Abort = false;
  bool LevelAsked = false;
  float Level = kNoZLevel;
  // The flat form's height colours.
  float HeightBase = 0;
  float HeightScale = 1;
  bool WallBoxDrawn = false;
};
extern TView3DState View3D;

// True: true when the rotation panel was cancelled.
bool Show3DView(uint16_t flags);
// Show3DView(66); after a cancel the work area is shown again.
void Show3DViewPathLayers();
// A window typed or dragged by the user fits the view (exit 2), else exit 3.
void ZoomWindow(uint8_t& exitCode);
void DrawView3D(float tilt, float turn);
void ZLevelDialog();
void DrawLayerFile3D(const std::string& fileName, int16_t layer);
void DrawToolDirection(const TElementRec& direction, float x, float y, float z);
void DrawLayerFileWalls(const std::string& fileName, int16_t layer);
void DrawLayerFileHeightColours(const std::string& fileName, float depth);
// The file of layer n for a content value; empty for a layer without one.
std::string ViewLayerFileName(int16_t n, uint8_t content);
// Palette steps per unit of the flat form over Zmin..Zmax.
float FlatHeightScale(float zMin, float zMax);

// The parameters of the layered 3D view (code 1758 of the relief module):
// the stored turn, tilt, display mode and Z level of the view settings in
// one field dialog, written back unless cancelled.
void ThreeDViewParameterDialog();
// The typed values held to what the view can show: the turn within one
// revolution either way, the tilt within +-89.99 degrees, the display mode
// rounded to 0..3; a level that is not finite keeps the stored one.
void ApplyThreeDViewParameters(float turn, float tilt, float displayMode, float level,
                               TViewSettings& settings);

}  // namespace zarn
