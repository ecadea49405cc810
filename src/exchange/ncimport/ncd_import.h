// The NC drill file imports (.NCD): every hole becomes a move and a draw
// of zero length at its position; tool numbers after the header choose the
// layer. The first reader takes fixed-digit coordinates and writes into
// the layer files; the second takes integer coordinates in the unit of a
// METRIC or INCH line and writes into the import's target with layer
// switches.
#pragma once

#include <string>

namespace zarn {

// Import code 3009: the file choice, then ReadNcdGerber (the target is not
// used: the holes go to the layer files).
void ImportNcdGerber(const std::string& target);
// Import code 3023: the file choice, then ReadNcdExcellon into the target.
void ImportNcdExcellon(const std::string& target);

// False when the file cannot be opened (nothing is written then).
bool ReadNcdGerber(const std::string& file);
bool ReadNcdExcellon(const std::string& file, const std::string& target);

// One coordinate of the first reader from s[from] on (end: behind it): the
// digits and points after an optional sign; three whole digits and up to
// four of fraction, or, with a decimal point among them, a value in mm.
double NcdFixedDigitValue(const std::string& s, size_t from, size_t& end);

}  // namespace zarn
