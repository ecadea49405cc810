// Least forms of the machining commands the edit dispatcher reaches whose
// generators are not in this version yet. Each keeps its name and
// signature; until its own unit exists it shows the not-available note in
// status line 1 and leaves the command code at 0.
#pragma once

namespace zarn {

void HatchCommand();              // code 50
void MillingPathMenu();           // code 700
void ContourMillCommand();        // codes 701, 797
// Code 702: for now the current layer is machined with the parameters
// stored for it (no dialog of its own yet).
void LayerMachiningParameters();
void InlayMenu();                 // code 709
void LaserDirections();           // code 710
void ContourPathsCommand();       // code 713
void DepthInfeedPath();           // code 796
void EngraveOnLine();             // code 798

}  // namespace zarn
