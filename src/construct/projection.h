// The rotated parallel projection: a state set up from a 3D box and two view
// angles, 3D moves, rapid moves and lines that are projected and drawn with
// the normal world-to-screen transform, an optional output of the projected
// picture as a 2D element file (VekAR2.TMP), the outline of the projected
// box, the height-colour segments of the flat view and two fixed previews.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"

namespace zarn {

// The projected picture written by a projection with output on.
inline constexpr const char* kProjectionOutputFile = "VekAR2.TMP";
// The Z level of no level.
inline constexpr float kNoZLevel = 10000.0f;
// Records buffered before the output file is written.
inline constexpr int16_t kProjectionBufferRecords = 1000;

struct TProjectionState {
  int16_t ColourBelow = 7;  // segments at or below the Z level
  int16_t ColourRapid = 7;  // drawn rapid moves
  int16_t ColourAbove = 8;  // segments above the Z level
  float Turn = 0;           // radians, about the vertical axis
  float Tilt = 0;           // radians, of Y and Z
  // X and Y: the centre of the box in the XY plane; Z: the Z level.
  TElementRec Centre{0, 0, 0, kNoZLevel};
  float LastZ = 0;
  uint8_t ShowRapids = 0;
  float CosTilt = 1;
  float SinTilt = 0;
  int16_t Buffered = 0;
  std::array<TElementRec, kProjectionBufferRecords> Buffer{};
  TFileVar Output;
  uint8_t OutputOn = 0;
  uint8_t BoxDrawn = 0;
  // Corner 1 bottom, corner 1 top, corner 2 bottom, ...; corners 1 to 4 are
  // (Xmin, Ymin), (Xmax, Ymin), (Xmax, Ymax), (Xmin, Ymax).
  std::array<TProfilePointRec, 8> Corners{};
};

// One step of the flat height-colour view: the previous and the current
// point, the height of palette step 0 and the palette steps per unit.
struct THeightSegment {
  TElementRec Previous{};
  TElementRec Current{};
  float Base = 0;
  float Scale = 1;
};

// The projected 2D point of a world point.
void ProjectPoint(const TProjectionState& state, float x, float y, float z, float& px, float& py);

// Angles in degrees. With output VekAR2.TMP is created; with fit the view is
// fitted to the projected box widened to the drawing area's aspect (unless
// output is on); the rapid letter "J" shows rapid moves.
void BeginProjection(const TBox3DRec& box, TProjectionState& state, bool output, bool fit,
                     char rapidLetter, float tilt, float turn);
void MoveTo3D(TProjectionState& state, float z, float y, float x);
void RapidTo3D(TProjectionState& state, float z, float y, float x);
void LineTo3D(TProjectionState& state, float z, float y, float x);
void BufferProjectedRecord(uint8_t op, TProjectionState& state, float y, float x);
// Writes and closes the output; redraws the near edges of a drawn box.
void EndProjection(TProjectionState& state);

// The palette index of a height: PaletteSize minus the rounded palette steps
// above the base, not below 0.
int32_t HeightPaletteIndex(float z, float base, float scale);
void DrawHeightColourSegment(const THeightSegment& segment);

// The fixed preview (turn 20 degrees, tilt 60) of an element file in its box;
// escaped is set when the user stopped it with Escape.
void QuickProjectionView(const std::string& fileName, const TBox3DRec& box, bool& escaped);
// The box turned about the world origin (angles in radians), fitted and drawn.
void DrawRotatedBox(const TBox3DRec& box, float tilt, float turn);

}  // namespace zarn
