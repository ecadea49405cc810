// Text point files of digitising machines into element files of move and
// draw records (op 11 and op 12, both at the point's height): the
// measuring files (.MES) of a PC-based control and the IBL and MF point
// files of a digitiser. Lines are read up to 255 characters (the rest of a
// longer line is dropped, never read as a line of its own); a confirmed Esc
// ends the reading and keeps what was read. A missing or unreadable file,
// or one of 1 byte or less, leaves the pending error code at 1.
#pragma once

#include <string>

namespace zarn {

// Steps in mm from the header (numbers 7 and 8).
void ReadMesPoints(const std::string& inputName, const std::string& outputName, float& stepX,
                   float& stepY);
void ReadKuhlmannIbl(const std::string& inputName, const std::string& outputName);
void ReadKuhlmannMf(const std::string& inputName, const std::string& outputName);

}  // namespace zarn
