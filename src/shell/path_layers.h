// Services the relief and raster modules share with the shell: the names of
// the path-layer work files PLayer<n>.TMP, their deletion, and an element
// file that opens with the standard toolpath header built from a tool, so a
// module can append its path behind it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// The highest path-layer number the program ever creates.
constexpr int32_t kHighestPathLayer = 11;

// "PLayer" + n (decimal, no padding) + ".TMP", relative to the current folder.
std::string PathLayerFileName(int32_t n);

// Erases PLayer<n>.TMP for n from `from` to 11 where present; no messages.
void DeletePathLayerFiles(int32_t from);

// Fills the 13 records of a toolpath header (closing op 9 included) from the
// tool: `number` goes into record 4's Z as a raw whole number, `kind` (the
// machining kind) into record 10's X.
void WriteVectorHeader(int32_t number, const TToolRec& tool, TElementFileHeader& out, float kind);

// Creates `fileName` (records of 13 bytes) holding the first 12 header
// records for the tool with the machining kind 40 (raster and relief paths),
// and closes it. Uses the silent file layer: a failure only sets ReliefState.
void NewElementFileWithHeader(const TToolRec& tool, int32_t number, const std::string& fileName);

}  // namespace zarn
