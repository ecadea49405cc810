// Reading back a plot file written in the vav / rotary command set: absolute
// moves become element records, each tool command opens a toolpath block
// whose tool records the following comment line fills, and the rotary-axis
// commands send what follows to the half-turn or the zero-degree file.
//
// Records are appended to the targets; when both names are one file (the
// import passes the current layer as both), one handle serves both.
#pragma once

#include <string>

namespace zarn {

// Import 3030: asks for the plot file (folder of settings section 50) and
// reads it.
void ImportRotaryPlotFile(const std::string& zeroDegreeFile, const std::string& halfTurnFile);
// The dispatcher's name of the same entry.
inline void ReadBackRotaryPlot(const std::string& zeroDegreeFile, const std::string& halfTurnFile) {
  ImportRotaryPlotFile(zeroDegreeFile, halfTurnFile);
}
std::string ChooseRotaryPlotFile();
void ReadRotaryPlotFile(const std::string& plotFile, const std::string& zeroDegreeFile,
                        const std::string& halfTurnFile);

}  // namespace zarn
