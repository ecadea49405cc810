// Putting element files on the screen.
//
// Every element file (drawing layers, selection, toolpaths, construction
// previews, the frame file) is drawn by DrawElementFile: it reads the file in
// blocks of 5000 records and turns each op into world pen steps, switching
// colours at layer and tool records, marking plunge points, drawing pen-up
// runs dashed and letting the user stop a long drawing with Escape.
//
// Two routes:
//  - the plain route draws record by record through the clipped world pen;
//  - the fast route, taken for plain option flags while the work area lies
//    within FastPathPixelLimit pixels of the drawing area, converts the
//    points itself and hands whole runs of up to PolylineRunLimit points to
//    one device polyline, clipped by the drawing-area viewport.
//
// A pen-up run is a stretch that the tool travels lifted (a move with a
// negative Z opens one); its points are drawn once more, dotted in the
// background colour, over the solid segments, which makes the run look
// dashed. The run's record storage is kept between runs, so opening a run
// costs no allocation.
//
// The layer colours (LayerColour, LayerColourIndex) live in
// ui/element_drawing.h, which this header includes.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "ui/element_drawing.h"

namespace zarn {

// The frame file that the work-area frame draws dashed.
inline constexpr const char* kFrameFileName = "RAHMEN.TMP";

// Option flags of DrawElementFile.
enum ElementDisplayFlags : uint8_t {
  kShowTravelMoves = 0x04,     // moves and pen-up links as lines in colour number 7
  kIgnoreToolColours = 0x08,   // op 151 does not change the colour
  kMarkDrawStarts = 0x10,      // marker 11 at the start of every draw step
  kIgnoreLayerColours = 0x40,  // op 128 does not change the colour
  // Any of these rules out the fast route.
  kNoFastRouteFlags = 0xB7,
};

// Z values of an op-10 record that make it a pen-up link (rounded Z).
constexpr int32_t kPenUpLinkZ1 = -10001;
constexpr int32_t kPenUpLinkZ2 = -10000;

// 1 while a pen-up run is open; the point symbols of the world pen read it.
// Dropping the run's records leaves it as it is.
extern uint8_t PenUpRun;

// Draws a whole file. Callers pass the copy write mode; the colour and mode
// are set, then a hatched brush (pattern 8) in the colour, which leaves the
// device in copy mode. An empty name, or the work folder alone, draws
// nothing and opens nothing. A file that cannot be opened is reported by
// the checked open and draws nothing. Escape after a block asks
// AskExitDrawing; a yes ends the drawing after that block and leaves the
// pending error code at 1 (when it was below 1).
void DrawElementFile(const std::string& name, int32_t mode, int16_t colour, uint8_t flags);

// One record with the pen-up-run rules: op 10 draws (a pen-up link moves and
// restarts an open run), ops 11 and 28 end the run and open a new one when
// Z < 0, op 12 draws in 3D, ops 13 and 27 end the run (op 13 drawing its
// arc from the pen, op 20 with Z -1 its full ellipse). Other subsystems
// draw record by record with it; records with coordinates that are not
// finite are ignored.
void DrawElementRecord(const TElementRec& record);
// Ops 10 and 12 draw to the point, ops 11 and 27 move there and drop the run
// without drawing it, op 13 draws its arc and op 20 (Z -1) its ellipse from
// the pen; other ops nothing.
void DrawElementSimple(const TElementRec& record);
// Draws the open run when it holds more than one record, then drops it.
void FlushPolylineBuffer();
// Drops the open run without drawing it; PenUpRun keeps its value.
void DropRunBuffer();
// The dotted overlay of a run: the points relative to the drawing area,
// clamped to the 16-bit range, drawn dotted (0x3333) in the background
// colour through the drawing-area viewport, only while PenUpRun is set and
// the current colour is not the background colour.
void DrawPolylineBuffer(const TElementRec* records, int32_t count);
// The frame file RAHMEN.TMP of the current folder, dashed, in the colour
// current at the call; nothing when there is no such file.
void DrawFrameFile();

// The state of the pen-up run, for callers that look at it (and tests).
bool RunBufferOpen();
int32_t RunBufferCount();

// The colour number of an RGB value (red in the low byte): the sixteen
// standard colours, anything else 15.
int16_t RgbToColourNumber(int32_t rgb);
// For op 151 the colour of its Z taken as a 32-bit RGB value, else 0.
int16_t ToolRecordColour(const TElementRec& record);
// The text colour on a field painted in the layer's colour: 274 (black) on
// the light colours 7, 9, 10, 11, 13 and 14, else 15 (white).
int16_t ContrastTextColour(int16_t layer);
// The digits' colour on a field painted in a layer colour: black (274) on
// the light colours 7, 9, 10, 11, 13 and 14, else white (15).
int16_t ToolNumberTextColour(int16_t layerColour);

// The Escape question of a long drawing: a warning box with the product
// name as caption, text 9919 ("Stop drawing?") and Yes and No; true for Yes.
bool AskExitDrawing();

}  // namespace zarn
