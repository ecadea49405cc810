// Command 803: rhinestones and drill holes for stones laid out as stone
// points, chosen from a picture menu: along the source contours, over the
// area inside them, on a raster, on a pattern around a centre, and the
// conversion of a finished stone layer into circles or drilling cycles.
#pragma once

#include <cstdint>

#include "signs/rhinestone/rhinestone_params.h"

namespace zarn {

// The menu; 1..6 the chosen command, 0 none.
int16_t ChooseRhinestoneMode();
void RhinestoneLayout();

// The four placement commands (1 lines, 2 area, 3 raster, 4 pattern) in
// their shared frame: source, machining-data question, dialog, undo,
// placement, layer count, redraw.
void RunStonePlacement(int16_t command);

// The dialogs; false when cancelled. Confirming writes section 79.
bool EditStonesOnLinesParams(TRhinestoneParamRec& p);
bool EditStonesInAreaParams(TRhinestoneParamRec& p);
bool EditStoneRasterParams(TRhinestoneParamRec& p);
bool EditStonePatternParams(TRhinestoneParamRec& p);
bool EditStoneCircleParams(TRhinestoneParamRec& p);
bool EditStoneDrillParams(TRhinestoneParamRec& p);

// Menu items 5 and 6: a stone layer into circles or drilling cycles.
void StonesToCirclesCommand();
void StonesToDrillCyclesCommand();

}  // namespace zarn
