// Relief files that the previews of the file dialog read and make before the
// relief model's own units arrive: the STL reader into a facet file and the
// own TIFF reader into a grey relief. Each keeps the name and arguments of its own
// unit and does what the previews need of it; move it there (and delete it
// here) when that unit is built.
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

// Reads an STL file, text or binary, into a facet file of 39-byte records
// (three op-12 element records per facet) and gives the extents and a status
// text of at most maxLength characters. The relief state is cleared first;
// a file that cannot be read sets it to 1001 and leaves the facet file empty.
void ConvertStlFile(const std::string& stlName, const std::string& facetName, TBox3DRec& box,
                    int32_t maxLength, std::string& status);

// A grey TIFF picture (also called PictureToGreyRaw) into a 16-bit relief
// file: 8-bit samples as counts 0..255 with step 0.01 mm, 16-bit samples as
// (s - 32768) / 2 with step 0.0001 mm; cell size from the resolution tags.
// Status 0 done, -2 compressed, -3 not a grey picture; a status other than 0
// leaves the target empty. There is no outside converter here, so every
// method reads the picture with the own reader.
void TiffToRelief(const std::string& pictureName, const std::string& targetName, int16_t method,
                  int16_t& status);

}  // namespace zarn
