// The header block that opens every toolpath in an element file: twelve
// records (extents, record count, path number and the tool's fields), the
// path, and a closing op-9 record. Every path generator writes a block the
// same way:
//
//   OpenElementFile(name, 1, h, 2); SeekElementFileEnd(h);
//   WriteElementFileHeader(number, h, tool, KindBits(50.0f), header, start, end);
//   ... write the path records through h ...
//   end = FileSize(ElementFiles[h]);
//   PatchElementFileHeader(h, box, header, start, end);
//   CloseFile(h);
//
// Op 1 Z (the record count), op 7 Z (the path number) and op 151 Z (the RGB
// colour) hold raw 32-bit integers; they are copied as bytes, never as float
// values.
#pragma once

#include <bit>
#include <cstdint>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// Machining kinds (op 155 X) of the producers.
inline constexpr float kKindMachiningFile = 0.0f;
inline constexpr float kKindHeaderOnly = 10.0f;
inline constexpr float kKindProfileCurve = 15.0f;
inline constexpr float kKindRelief = 40.0f;
inline constexpr float kKindContour = 50.0f;
inline constexpr float kKindHatching = 60.0f;
inline constexpr float kKindDrilling = 70.0f;
inline constexpr float kKindImported = 80.0f;

// The bit pattern a header builder stores for a machining kind.
inline uint32_t KindBits(float kind) { return std::bit_cast<uint32_t>(kind); }

// Records of a header written before the path, and of a whole empty block.
inline constexpr int32_t kHeaderRecords = 12;
inline constexpr int32_t kEmptyBlockRecords = 13;
// Index of the op-150 record inside a block: the block starts four records
// before it.
inline constexpr int32_t kToolRecordOffset = 4;

// Fills all 13 records from the tool: op 1 with count 1, op 5 zero, op 6 and
// op 7 with X 1.0 and the path number zero-extended in op 7 Z, ops 150 to
// 157 from the tool (op 154 zero), and the closing op 9. `kind` is stored bit
// for bit in op 155 X; op 151 Y (the edit-database link) and op 155 Y (the
// depth-pass marker) are 0.
void BuildElementFileHeader(uint16_t pathNumber, const TToolRec& tool, TElementFileHeader& header,
                            uint32_t kind);

// Builds the header and writes its first 12 records at the current record
// position of the handle's file, which start and end both receive. A handle
// outside 1 to 8 writes nothing and gives position 0.
void WriteElementFileHeader(uint16_t pathNumber, int16_t handle, const TToolRec& tool,
                            uint32_t kind, TElementFileHeader& header, int32_t& start,
                            int32_t& end);

// Completes the block once the path lies behind the header: the box into
// op 1 and op 5 (op 5 Z and op 7 Y repeat its lowest X and Y), the record
// count end - start + 1 into op 1 Z; writes records 1 to 4 at start and the
// op-9 record at end.
void PatchElementFileHeader(int16_t handle, const TBoxRec& box, TElementFileHeader& header,
                            int32_t start, int32_t end);

// The record count a header carries (op 1 Z as a raw integer).
inline int32_t HeaderRecordCount(const TElementRec& op1) { return ElementRecRawZ(op1); }

// The characters of a name piece in an op-152 or op-153 record: the length-
// prefixed string in its 12 data bytes, at most the first 10 characters.
void NamePieceOfRecord(const TElementRec& record, uint8_t (&text)[10], uint8_t& length);

}  // namespace zarn
