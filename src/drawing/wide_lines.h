// Element files drawn in ways the plain line drawing cannot: lines with a
// width in millimetres (round caps, widths that change along a segment), a
// toolpath previewed with the width its tool cuts at each depth, a 3D path
// in three colours split at two depth levels with the small dialog that
// chooses the levels, and the text readout of a drag vector.
//
// Everything draws in world coordinates through the view transform.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/ram_file.h"
#include "foundation/record_defaults.h"
#include "ui/buttons.h"

namespace zarn {

// --- Wide lines ----------------------------------------------------------------------

// One drawing run of wide segments.
struct TWideLineContext {
  float TargetX = 0, TargetY = 0;  // world point the next segment goes to
  // The view window widened by 100 pixels' worth of world units each side.
  float ClipMinY = 0, ClipMinX = 0, ClipMaxY = 0, ClipMaxX = 0;
  float StartRadius = 0, EndRadius = 0;  // pen radius in pixels
  float PenX = 0, PenY = 0;              // screen position of the pen
  int16_t ScreenHeight = 0;              // bottom row, for the Y flip
  // The viewport origin the device draws relative to (the drawing area's
  // top-left corner while the drawing viewport is set).
  int16_t OriginX = 0, OriginY = 0;
};
// The previous world point of the pen: the next segment starts there.
extern float WidePrevX, WidePrevY;

// A context for the present view with the bottom row given.
void InitWideLineContext(TWideLineContext& c, int16_t screenHeight);
// The segment from (WidePrevX, WidePrevY) to the target, clipped, with round
// caps; the previous point becomes the target.
void DrawWideSegment(TWideLineContext& c);
// The file with a round pen of the radius in mm: ops 10 and 12 draw, op 11
// moves. On the screen the drawing viewport is set around the drawing.
void DrawFileWide(const std::string& name, int16_t colour, bool onScreen, float radiusMm);

// --- Tool-width preview -----------------------------------------------------------------

// Flag of DrawToolPreview: take the current layer's tool from the tool table
// instead of the default tool.
constexpr uint8_t kPreviewCurrentLayerTool = 0x10;
// Set by the raster module: the preview draws 3 x 3 squares.
extern uint8_t ToolPreviewDotMode;

// The tool the preview uses when the flags name none.
TToolRec DefaultPreviewTool();
// Nothing when the file does not exist; otherwise the file is drawn with the
// width its tool cuts. A drawing the user stops leaves the pending error
// code set.
void DrawToolPreview(const std::string& name, uint8_t flags, int16_t colour);
// The array with the tool's width: flags bits 0-1 (0 follow the depth of
// op-12 records, 1 the tip radius with op 12 at the plunge depth drawn as
// op 10, else the tip radius), bit 3 colour 12, bit 5 ignore the tool
// records of the array. Records of op 12 may become op 10.
void DrawArrayToolWidth(TElementArray& array, uint8_t flags, int32_t writeMode, TToolRec tool,
                        int16_t colour);
// Loads the file and draws it with DrawArrayToolWidth in copy mode.
void DrawFileToolWidth(const std::string& name, uint8_t flags, int16_t colour,
                       const TToolRec& tool);

// --- Step widget and level dialog -----------------------------------------------------------

// A value with a minus and a plus button beside its box.
struct TStepWidget {
  TButtonRec Minus, Box, Plus;
  float Value = 0, Step = 0, Min = 0, Max = 0;
  std::string Caption;
  bool Outline = false;
};
void StepWidgetCreate(TStepWidget& w, bool outline, int16_t x, bool showCaption, float min,
                      float max, float step, float value, const std::string& caption,
                      int16_t width, int16_t y);
// A click at the mouse: minus and plus step within min..max; the box edits
// the value. True when the click hit the widget.
bool StepWidgetClick(TStepWidget& w);
void DrawStepValue(const TStepWidget& w);
// The step a click on the minus (-1) or plus (+1) button makes, clamped.
float StepWidgetValue(const TStepWidget& w, int direction);

// The two levels of the depth bands: exit 2 OK (levels stored), 3 cancel.
void LevelDialog(float& level1, float& level2, int16_t colourMin, uint8_t& exitCode,
                 int16_t colourMax, float min, float max);

// --- Depth bands ----------------------------------------------------------------------------

// The colour of a depth: below level 1 low, up to level 2 middle, beyond deep.
int16_t DepthBandColour(float depth, int16_t low, int16_t middle, int16_t deep, float level2,
                        float level1);
void DrawDepthBands(const std::string& name, int16_t low, int16_t middle, int16_t deep,
                    float level2, float level1);
// One file (the toolpath file of the current layer) in three depth bands:
// mode 0 levels at the deepest point, mode 1 asked in the level dialog.
void DepthBandsView(uint8_t mode);
// The shown toolpath layers in depth bands.
void LayerDepthBandsView(uint8_t mode);

// --- Readouts ---------------------------------------------------------------------------------

// "dx=3.0000 dy=4.0000 R=5.0000 Wi=53.1301" for the vector from start to end.
void SegmentReadoutText(const TElementRec& start, const TElementRec& end, std::string& text);
// The angle of the vector in degrees as the readout gives it.
double ReadoutAngle(double dx, double dy);

}  // namespace zarn
