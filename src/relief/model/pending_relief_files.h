// Relief files that the previews of the file dialog read and make before the
// relief model's own units arrive: the STL reader into a facet file. It
// keeps the name and arguments of its own unit and does what the previews
// need of it; move it there (and delete it here) when that unit is built.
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

}  // namespace zarn
