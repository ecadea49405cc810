// The tool that every toolpath header carries (ops 150 to 157): read into a
// tool record, rewritten from one, and collected for all headers of a path
// file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "machining/tool_table.h"

namespace zarn {

// Takes the fields one header record carries into the tool (op 150 radii
// and angle, 151 ball and colour, 152 and 153 the name pieces, 155 kind,
// depth-pass marker and plunge feed, 156 feed, depth and clearance, 157
// speed, life and station); other ops change nothing.
void ReadToolFromHeader(const TElementRec& record, TToolRec& tool);
// The tool of the first header of an element file on InitToolRec defaults
// (colour 0); reading stops at the first op-157 record.
void ReadToolFromFileHeader(const std::string& fileName, TToolRec& tool);
// The tool of one header in memory (up to 13 records from `records`), on
// defaults; the name is cut before a NUL character.
void ReadToolFromHeaderRecords(const TElementRec* records, TToolRec& tool);

// Rewrites the eight tool records of the header whose op-150 record is
// record `at` of an open element file: the tool's fields, name pieces of at
// most 10 characters, the RGB colour of ColourNumberToRgb, op 151 Y (the
// edit-database link) 0; op 155 X and Y (kind and marker) are kept.
void WriteToolIntoHeader(TFileVar& file, int32_t at, const TToolRec& tool);
void WriteToolIntoHeaderByHandle(int16_t handle, int32_t at, const TToolRec& tool);

// The tools of all headers of the file open under the handle, read from its
// start, and the record number of each header's op-150 record. The caller
// fills the tools with defaults beforehand. At most 199 tools are counted;
// later headers are read into entry 199 over each other.
using TToolArray = std::array<TToolRec, kToolCount>;
using TRecordNumbers = std::array<int32_t, kToolCount>;
void CollectFileTools(TToolArray& tools, TRecordNumbers& records, uint16_t& count, int16_t handle);

// One line naming a tool and its shape: "T" and the changer station, then
// " FrS=" tip radius, " FrK=" ball radius (only when above 0), " FWi="
// flank angle, " SnR=" shaft radius, " FEt=" plunge depth (numbers with at
// most three decimals), two blanks and the tool name.
void FormatToolLine(const TToolRec& tool, std::string& text);

}  // namespace zarn
