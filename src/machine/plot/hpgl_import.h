// The HP-GL import (code 3008): a plot file's lines, arcs, circles and
// rectangles are appended to the layer files as element records, pens
// selecting layers. Instructions that draw nothing are skipped and listed on
// the screen as not converted.
//
// Every byte is taken as hostile: a number that cannot be read, a skip past
// the end of a full block or an unterminated escape sequence stops the
// import with text 58, keeping what was read so far.
#pragma once

#include <string>

namespace zarn {

// Asks for the file (open dialog, folder of settings section 50) and imports
// it, starting in the given layer file.
void ImportHpglCommand(const std::string& layerFileName);
// Same entry under the name other subsystems call it by.
inline void ImportHpgl(const std::string& layerFileName) { ImportHpglCommand(layerFileName); }
// The chosen file, empty when cancelled.
std::string ChooseHpglFile();
// Imports the HP-GL file into the layer file (and, with pens, into the other
// layers). An empty HP-GL name does nothing. The not-converted mnemonics of
// the last import stay readable in LastHpglNotConverted.
void ImportHpglFile(const std::string& layerFileName, const std::string& hpglFileName);

extern std::string LastHpglNotConverted;

}  // namespace zarn
