// The 128-byte relief header that begins every relief file and every relief
// raster in memory, its two repairs, the box it covers, the names of the
// current relief and its backup, and the relief state word through which the
// quiet relief operations report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/rounding.h"

namespace zarn {

#pragma pack(push, 1)
struct TReliefHeader {
  uint8_t Format;     // 2 16-bit counts, 10 32-bit floats (readers go by Flag)
  uint8_t Flag;       // 0; 10 float cells; 255 the range is not to be trusted
  uint16_t Rows;
  uint16_t Columns;
  int16_t MinHeight;  // counts
  int16_t MaxHeight;
  float CellX;
  float CellY;
  float HeightStep;   // mm per count
  float OriginX;      // X of column 0
  float OriginY;      // Y of the bottom row
  float ZOffset;      // mm added to every height
  float MinZ;         // mm; 16-bit reliefs: min count x step as last written
  float MaxZ;
  uint8_t Reserved[9];
  // Written as it stands and never read: a raster keeps its rows outside
  // the header, since a pointer does not fit into these four bytes.
  uint32_t RowTable;
  uint8_t Tag[9];     // short string of at most 8 characters
  uint8_t Name[64];   // short string of at most 63 characters
};
#pragma pack(pop)
static_assert(sizeof(TReliefHeader) == 128);
static_assert(offsetof(TReliefHeader, Format) == 0 && offsetof(TReliefHeader, Flag) == 1);
static_assert(offsetof(TReliefHeader, Rows) == 2 && offsetof(TReliefHeader, Columns) == 4);
static_assert(offsetof(TReliefHeader, MinHeight) == 6 && offsetof(TReliefHeader, MaxHeight) == 8);
static_assert(offsetof(TReliefHeader, CellX) == 10 && offsetof(TReliefHeader, CellY) == 14);
static_assert(offsetof(TReliefHeader, HeightStep) == 18 && offsetof(TReliefHeader, OriginX) == 22);
static_assert(offsetof(TReliefHeader, OriginY) == 26 && offsetof(TReliefHeader, ZOffset) == 30);
static_assert(offsetof(TReliefHeader, MinZ) == 34 && offsetof(TReliefHeader, MaxZ) == 38);
static_assert(offsetof(TReliefHeader, Reserved) == 42 && offsetof(TReliefHeader, RowTable) == 51);
static_assert(offsetof(TReliefHeader, Tag) == 55 && offsetof(TReliefHeader, Name) == 64);

inline constexpr int32_t kReliefHeaderBytes = 128;
// The count of an empty cell; a cell is set at -32766 or more.
inline constexpr int16_t kEmptyReliefCell = -32767;
inline constexpr int16_t kLowestSetCell = -32766;
// The float of an empty float cell (bits 0xC61C3FFF); at or below it a float
// cell is empty.
inline constexpr float kEmptyFloatCell = -9999.999f;
// Flag byte of a float relief and of a range that is not to be trusted.
inline constexpr uint8_t kFloatReliefFlag = 10;
inline constexpr uint8_t kUntrustedRangeFlag = 255;

// The float relief mode: off. No command or setting turns it on; tests may.
extern bool FloatReliefMode;

// "RELAR0.TMR" and "RELAR0.BAK" in the working folder ("SRELAR0.TMR" and
// "SRELAR0.BAK" in float relief mode).
std::string CurrentReliefName();
std::string ReliefBackupName();

// The relief state word (kept by the quiet file layer, which sets it).
uint16_t GetReliefState();
void ClearReliefState();

// Lets the compiler turn selects on doubles into vector operations in the
// per-cell loops over whole reliefs: it need not keep floating-point traps,
// which are masked. The results are the same. A second copy for processors
// with wider vectors is chosen when the program is loaded.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ZARN_VECTOR_SELECTS \
  __attribute__((optimize("no-trapping-math"), target_clones("avx2", "default")))
#elif defined(__GNUC__) && !defined(__clang__)
#define ZARN_VECTOR_SELECTS __attribute__((optimize("no-trapping-math")))
#else
#define ZARN_VECTOR_SELECTS
#endif

// A value well inside +-2^51 is rounded to the nearest integer, halves to
// even, by the add-and-subtract of foundation/rounding.h (no range check:
// the callers clamp first). Loops that must run on several cells at once
// write the two steps out themselves (a call into them would not be inlined).
inline constexpr double kCountRoundingShift = kRoundingShift;
inline int32_t RoundCount(double value) {
  return int32_t((value + kCountRoundingShift) - kCountRoundingShift);
}

// Every conversion of a height or a float into a count goes through here:
// rounded halves to even, not a number gives 0, the result held to
// [low, high]. The default keeps -32767 free as the empty marker. Inline,
// because the merges call it for every cell of a relief.
inline int16_t HeightToCount(double value, int32_t low = kLowestSetCell, int32_t high = 32767) {
  if (value != value) return int16_t(0 < low ? low : (0 > high ? high : 0));
  if (value <= double(low)) return int16_t(low);
  if (value >= double(high)) return int16_t(high);
  return int16_t(RoundCount(value));
}

// The repairs. Both: an origin beyond +-10000 or a Z offset beyond +-5000
// sets origin X, origin Y and Z offset to 0; a cell size or step of exactly
// 0 becomes 1. The loud one then makes an inverted count range the full
// range with flag 255 and a warning box (texts 697, " - ", 58); it never
// touches min Z and max Z. The quiet one makes an empty min Z..max Z range
// -1000..1000 with flag 255 and sets the relief state word to 1 for more
// than 32768 columns; it never touches the counts.
void CheckReliefHeader(TReliefHeader& header);
void CheckReliefHeaderQuiet(TReliefHeader& header);
// The loud repair without its warning box; true when the box was due. For
// the file-dialog previews, which must not stop on a box.
bool CheckReliefHeaderNoWarning(TReliefHeader& header);

// The box of a relief as two records (lower left, upper right); the first
// record's op is 10, or 0 when an axis had to be widened to its minimum
// (0.5 mm in X and Y for the extent, 0.1 mm for the frame, 0.005 in Z). The
// extent takes min Z and max Z of a float relief; the frame always goes by
// the counts and adds the Z offset only when asked.
void ReliefExtent(const TReliefHeader& header, TElementRec (&box)[2]);
void ReliefFrame(const TReliefHeader& header, TElementRec (&box)[2], bool withZOffset);

// A 16-bit relief header: format 2, flag 0, min Z and max Z from the counts
// and the step (without the Z offset), reserved bytes and the tag's length
// 0, the name cut to 63 characters. More than 65534 columns become 65534
// wider cells of the same total width. The row table and the tag's
// characters keep what the header held.
void FillReliefHeader(TReliefHeader& header, uint16_t rows, int32_t columns, int16_t minHeight,
                      int16_t maxHeight, float cellX, float cellY, float heightStep,
                      float originX, float originY, float zOffset, const std::string& name);

// The height step (mm per count) for a new relief spanning r mm: that of the
// first row of the step table whose limit r does not exceed, r / 30000
// above 3000 mm; a range that is not a number takes the first row.
float HeightStepForRange(float r);

// The header's name as text.
std::string ReliefHeaderName(const TReliefHeader& header);

}  // namespace zarn
