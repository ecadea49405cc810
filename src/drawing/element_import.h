// Importing an element file that is no native drawing (".LG1" drawings and
// toolpaths, ".Z2R" point drawings, ".TMP" element files) into the layers,
// in place of the drawing or into it: layer switches honoured, the extents
// pair taken as the work area, arcs expanded, tool blocks without their
// header records repaired.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Bits of the flags: 0 replace, 2 draw each point as it arrives, 4 quiet.
// False when nothing was imported (a refused kind or an unreadable file:
// the drawing is then as before).
bool ImportElementFile(const std::string& fileName, uint8_t flags);
// The name the import reads: the file itself, or "VekAR4.TMP" holding a
// copy of an ".LG1" toolpath file with the missing block headers put in.
void PrepareElementFile(const std::string& fileName, std::string& nameToRead);

}  // namespace zarn
