// Two view commands: the overview window (command 1110), a small window in
// the middle of the drawing area that shows the whole work area with a
// rectangle standing for the view, which the user moves, grows or shrinks
// and clicks to make the new view; and drag panning (command 1112), which
// lets the user grab the work area and drag it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "ui/buttons.h"

namespace zarn {

// The overview rectangle: centre and half sizes in mm.
struct TOverviewRect {
  float CentreX = 0, CentreY = 0, HalfWidth = 0, HalfHeight = 0;
};

// The box the overview starts from: the stored view box, or the top-left
// part of the work area when the box is wider or higher than 0.8 of it.
TBoxRec OverviewStartBox(const TBoxRec& stored, const TBoxRec& work);
// Page steps (Tab, Space, Right, Down, PgDn and the mirror keys) with the
// wrap to the next row and back to the top.
void OverviewNextPage(TOverviewRect& r, const TBoxRec& work);
void OverviewPreviousPage(TOverviewRect& r, const TBoxRec& work);
// "+" and "-": the half sizes times 1.1 (at most the whole work area) or
// times 0.9 (at least 5 % of it).
void OverviewGrow(TOverviewRect& r, const TBoxRec& work);
void OverviewShrink(TOverviewRect& r, const TBoxRec& work);

// The command; nothing when a quarter of the drawing area is 10 pixels or
// less wide or high.
void OverviewCommand();
// Runs the overview in the inner rectangle; exit code 2 with the chosen box,
// 3 when cancelled.
void OverviewWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TButtonRec& cancel,
                    TBoxRec& box, uint8_t& exitCode);
// Draws an element file in the current transform: ops 10, 12 and 18 as
// lines, op 11 as a move; stops between blocks of 5000 records on a
// confirmed Escape.
void DrawFileOutline(const std::string& fileName, int16_t colour);
// The sign's text lines: frames, and the text where it is at least 6 pixels
// high and on the screen.
void DrawTextLinesOverview();

void DragPanCommand(uint8_t flag);  // command 1112 (flag 1)
// The drag: with waitFlag 0 the buttons must be released first.
void DragPan(uint8_t waitFlag, uint8_t viewType);

}  // namespace zarn
