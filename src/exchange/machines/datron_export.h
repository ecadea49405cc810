// Macro programs of a family of milling machines (".MCR"): a header that
// defines the workpiece from the work area and the tool depths, moves
// ("Axyz"), arcs ("Kreis"), tool changes, feeds and spindle speeds, and an
// end that parks the machine. Z counts from the material surface: depths
// are negative, rapid moves run at the tool's clearance height.
#pragma once

#include <string>

#include "foundation/element_records.h"

namespace zarn {

// Export 3117: the target, the options dialog, then the program.
void ExportDatronMcr(const std::string& elementFileName);
// Finds the first point, runs the options dialog and, when it is accepted,
// writes the program; false when nothing was written.
bool ExportDatron(const std::string& elementFileName, const std::string& mcrFileName);
// start and park: op 11 at a point (Z the start or park height), op 0 for
// none; a park point at (-9999.999, -9999.999) retracts only. toolNumbers
// 'J' writes the changer stations, anything else 0. False when the writing
// was stopped or failed (the target is then left as it was).
bool WriteDatronProgram(const std::string& elementFileName, const std::string& mcrFileName,
                        const TElementRec& start, char toolNumbers, const TElementRec& park);

}  // namespace zarn
