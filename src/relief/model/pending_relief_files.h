// Relief files that the previews of the file dialog read and make before the
// relief model's own units arrive: the unpacker of packed reliefs (.ZRP)
// and the own TIFF reader into a grey relief. Each keeps the name and
// arguments of its own unit and does what the previews need of it; move it
// there (and delete it here) when that unit is built.
//
// Every byte of the files read here comes from outside: counts and sizes
// are checked, a short or damaged file ends the reading, and nothing is
// written past a row.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

// Unpacks a packed relief file into a 16-bit relief file (created or
// replaced). A packed file of 0 or 1 bytes writes nothing. A header whose
// range is not trusted gets the range of the cells written. A damaged row
// ends the unpacking: the rows before it stay, the last one is written with
// zeros where cells are missing. This form shows no warning and asks for no
// Esc.
void UnpackPackedRelief(const std::string& packedName, const std::string& targetName);

// A grey TIFF picture (also called PictureToGreyRaw) into a 16-bit relief
// file: 8-bit samples as counts 0..255 with step 0.01 mm, 16-bit samples as
// (s - 32768) / 2 with step 0.0001 mm; cell size from the resolution tags.
// Status 0 done, -2 compressed, -3 not a grey picture; a status other than 0
// leaves the target empty. There is no outside converter here, so every
// method reads the picture with the own reader.
void TiffToRelief(const std::string& pictureName, const std::string& targetName, int16_t method,
                  int16_t& status);

}  // namespace zarn
