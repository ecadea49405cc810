// Reliefs exchanged with other systems: the relief files of LANG engraving
// machines (.RLF, read and written), float depth grids (.BFF, read) and the
// relief as an ISO program of points (.ISO, written).
//
// Every byte read here comes from outside: a header that cannot describe a
// relief, or a file shorter than its header promises, is refused with error
// text 28 before the current relief is touched. Files written for the user
// go to a temporary name renamed over the chosen one when complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "relief/model/files/rlf_record.h"

namespace zarn {

#pragma pack(push, 1)
// The 128-byte header of a float depth grid; only these fields are read.
struct TBffHeader {
  uint8_t Reserved1[13];
  float CellX;
  float CellY;
  uint8_t Reserved2[8];
  uint16_t Columns;
  uint8_t Reserved3[2];
  uint16_t Rows;
  uint8_t Reserved4[93];
};
#pragma pack(pop)
static_assert(sizeof(TBffHeader) == 128);
static_assert(offsetof(TBffHeader, CellX) == 13 && offsetof(TBffHeader, CellY) == 17);
static_assert(offsetof(TBffHeader, Columns) == 29 && offsetof(TBffHeader, Rows) == 33);

// A LANG file into a 16-bit relief file (into the current relief: the
// current relief moved to its backup first), with a preview in the drawing
// area. Counts are shifted so that the lowest lies at 0 when the range
// fits. True when every row was read and written (false after damage, a
// write error or Escape).
bool ReadRlfFile(const std::string& rlfName, const std::string& targetName);
// A LANG file read into the scratch file first; it takes the current
// relief's place only when complete and plausible (the relief before
// becomes the backup, the relief object files go). True when taken.
bool ImportRlfRelief(const std::string& rlfName);
// A 16-bit relief file as a LANG file; different cell sizes X and Y show
// error text 632 and cell X is used.
void WriteRlfFile(const std::string& sourceName, const std::string& rlfName);
// A float depth grid into the current relief under the given name, read
// into the scratch file first; it takes the current relief's place only
// when whole and plausible (the relief before becomes the backup, the
// relief object files go). A grid whose values are all equal changes
// nothing; a write error (text 8) or Escape leaves the relief as it was.
// True when taken.
bool ReadBffFile(const std::string& bffName, const std::string& reliefName);
// The relief as G0/G1 point lines, rows from the top.
void WriteIsoPointFile(const std::string& sourceName, const std::string& isoName);

// The commands of the relief import and export menus.
void ImportRlfCommand();  // 3301
void ExportRlfCommand();  // 3302
void ImportBffCommand();  // 3305
void ExportIsoCommand();

// Sets the world view so that the box (x1, y1)-(x2, y2) fills the drawing
// area; with wholeScale the scales are whole numbers of at least 1. Never
// more than 500 pixels per unit.
void FitViewToRasterBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool wholeScale);

}  // namespace zarn
