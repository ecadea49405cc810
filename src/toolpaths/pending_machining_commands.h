// Least forms of the machining commands the edit dispatcher reaches whose
// generators are not in this version yet. Each keeps its name and
// signature; until its own unit exists it shows the not-available note in
// status line 1 and leaves the command code at 0.
#pragma once

namespace zarn {

void InlayMenu();                 // code 709
void ContourPathsCommand();       // code 713

}  // namespace zarn
