// The side view of a cutter: its profile to scale in a box, the work piece
// cut to the plunge depth and the tool's main values as labelled lines; the
// chooser of twenty typical tools drawn this way; and the small pictures that
// name a path block's machining kind and depth-pass marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/record_defaults.h"
#include "ui/buttons.h"

namespace zarn {

// One point of a profile: x the distance from the tool axis, y the height
// above the tool tip, both in mm.
struct TProfilePoint {
  double X = 0;
  double Y = 0;
};

// The closed outline of a cutter as the picture draws it, before scaling.
struct TToolProfile {
  bool Empty = true;       // shaft radius 0 or less: nothing to draw
  double Effective = 0;    // ToolWidthAtDepth of the tool ("Res:")
  double R = 0;            // the drawn radius
  double H = 0;            // the height the picture must show
  std::vector<TProfilePoint> Points;  // right half up to the shaft, then mirrored
};

// The profile of the tool; the record is a copy the caller may lose (its
// depth is raised to 0, its tip radius limited to the shaft radius).
TToolProfile ToolPictureProfile(TToolRec tool);

// Draws the side view of the tool into the box (x1, y1)-(x2, y2). The kind
// chooses the value lines: 2 adds the pass values and the pass lines, 3
// shows only the four shape values, 4 adds the feed; others the standard six.
void DrawToolPicture(int16_t x1, int16_t y1, int16_t x2, uint8_t kind, const TToolRec& tool,
                     int16_t y2);

// Bit 15 of the number set: an empty panel box and the default record
// (colour 0); otherwise tool n of the table, drawn with kind 0.
void DrawToolNumberPicture(uint16_t number, const TButtonRec& box, TToolRec& tool);

// Tool n of the table into the record, drawn into the box; a negative
// number clears the box and zeroes the record.
void ShowToolInBox(int16_t number, const TButtonRec& box, TToolRec& tool);

// The names of the 16 x 16 pictures of a machining kind and of a
// depth-pass marker ("leer" for any kind or marker without a picture).
void MachiningKindPictureName(uint8_t kind, std::string& name);
void DepthMarkerPicture(uint8_t marker, std::string& name);
// Draws the picture of the kind or marker at (x, y).
void MachiningKindPicture(uint8_t kind, int16_t x, int16_t y);
void DrawDepthMarkerPicture(uint8_t marker, int16_t x, int16_t y);

// The twenty typical tools of the chooser, row by row (index 0..19).
void TypicalTool(int index, TToolRec& tool);

// Shows the twenty typical tools in a window at (x, y); a left click on one
// copies it into the record, cancel or the right button leave it unchanged.
void RunToolTypeChooser(int16_t x, int16_t y, TToolRec& tool);

}  // namespace zarn
