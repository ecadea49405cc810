// The record of a LANG relief file, shared by the reader that makes it a
// 16-bit relief and the one that makes it a float relief.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn {

#pragma pack(push, 1)
// The 128-byte header of a LANG relief file.
struct TRlfHeader {
  uint8_t Name[9];         // length byte and up to 8 characters (the tag)
  uint16_t Rows;
  uint16_t Columns;
  uint16_t ColumnBlocks;   // columns / 8 + 1
  uint16_t CellBlocks;     // 64-cell blocks of the padded grid
  float Height;            // rows x cell size
  float Width;             // columns x cell size
  float CellSize;          // mm, X and Y
  int16_t MinValue;
  int16_t MaxValue;
  float UnitsPerMm;        // height units per mm
  uint8_t Reserved[91];
};
#pragma pack(pop)
static_assert(sizeof(TRlfHeader) == 128);
static_assert(offsetof(TRlfHeader, Rows) == 9 && offsetof(TRlfHeader, Columns) == 11);
static_assert(offsetof(TRlfHeader, ColumnBlocks) == 13 && offsetof(TRlfHeader, CellBlocks) == 15);
static_assert(offsetof(TRlfHeader, Height) == 17 && offsetof(TRlfHeader, Width) == 21);
static_assert(offsetof(TRlfHeader, CellSize) == 25 && offsetof(TRlfHeader, MinValue) == 29);
static_assert(offsetof(TRlfHeader, MaxValue) == 31 && offsetof(TRlfHeader, UnitsPerMm) == 33);

// Columns rounded up to a multiple of 8: the cells of a stored LANG row.
constexpr uint32_t RlfPaddedColumns(uint32_t columns) { return (columns + 7) / 8 * 8; }

}  // namespace zarn
