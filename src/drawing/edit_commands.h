// The two-dimensional edit commands on the selection "VekAR1.TMP" that the
// edit dispatcher runs: moving and copying by dialog, turning by quarter
// turns, mirroring about the selection's box or a free line, scaling to a
// measured length, moving or copying to another layer, copying from another
// layer and inserting a file into the selection.
//
// Only point records move (ops 10, 11, 12 and 27); tool, text-count, layer
// and header records keep their values, so that a selected toolpath block
// stays intact.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// The input modes of MoveCopyMenu.
constexpr uint8_t kMoveInputRelative = 0;
constexpr uint8_t kMoveInputAbsolute = 1;

// Codes 67 (move) and 68 (copy): the drag mode chosen in a menu whose
// first item toggles relative and absolute typed input.
void MoveCopyMenu(bool copy);
// The drag-mode byte for a menu item (2 free, 3 along X, 4 along Y) and an
// input mode; 0 for any other item.
uint8_t MoveCopyDragMode(int item, uint8_t inputMode);

// Code 62: quarter turns, the interactive rotation or a picked line turned
// horizontal or vertical.
void RotateMenu();
// Turns the selection by +90 degrees (direction 1) or -90 degrees (0) about
// its reference point, else about the centre of its box.
void RotateQuarter(uint8_t direction);

// Code 60: mirror about an edge or centre line of the selection's box
// (items 1-6) or a free line (item 7).
void MirrorMenu();
// Items 1-6 of MirrorMenu: about the left edge, vertical centre line or
// right edge, the bottom edge, horizontal centre line or top edge of the
// selection's box, after asking whether the old place is to be left.
void MirrorAboutBox(int item);
// Code 61: mirror about a line through two points given by the user.
void MirrorAboutLine();
// Mirrors the selection's points about the line a-b (nothing when a and b
// are the same point) and reverses its contours, drawn in colour 12.
void MirrorSelectionAboutLine(const TProfilePointRec& a, const TProfilePointRec& b);

// Code 66: scaling by dragging, to a measured length, or stretching.
void ScaleMenu();
// Kind 1 width and 2 height between two picked points, 3 width and 4
// height of the selection's box, scaled to a typed length.
void ScaleToLength(uint8_t kind);

// Codes 75 (move) and 76 (copy) to a layer chosen in the layer panel.
void SelectionToLayer(bool copy);
// Code 81: contours picked in another layer are copied into the current one.
void CopyFromLayer();
// Code 799: a file's records become the selection, dragged into place.
void InsertFileIntoSelection();

// The reference point of the selection: the first record of "VekAR1.TMP"
// when it is an op-11 record with Z exactly -3.
bool SelectionReferencePoint(TProfilePointRec& point);

}  // namespace zarn
