// The machining strategy of the stamp module: which tool works in each of
// ten rows and in which role, how the background is cleared, at which level
// tool widths are taken, the correction direction and the tip offset. The
// strategy lives in settings section 17; a strategy file (.AKV) keeps it
// with the contour-correction settings and the tools of the rows:
//
//   note (204 bytes), strategy bytes 0-47, direction byte, contour-correction
//   settings (107 bytes), the ten tools of the rows (1400 bytes)   1760 bytes
//
// A strategy file is checked whole before anything changes: a file of
// another size, or with a record that is no tool record of a known version,
// is refused with a message and the strategy, the settings and the tool
// table stay as they were.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"
#include "geometry/correction_settings.h"
#include "ui/file_selection.h"

namespace zarn {

inline constexpr int kStrategyRows = 10;
inline constexpr int16_t kStrategySection = 17;
inline constexpr int32_t kStrategyFileSize = 1760;
// The file kind of strategy files for SelectFileName ("AKV|*.akv|").
inline constexpr uint8_t kStrategyFileKind = 17;

// Texts of the check and of the file loader.
inline constexpr int16_t kTextNoFirstTool = 510;
inline constexpr int16_t kTextWidthOrder = 511;
inline constexpr int16_t kTextWidthOrderGoOn = 4994;
inline constexpr int16_t kTextFinishTooWide = 1553;
inline constexpr int16_t kTextLastRowClears = 1554;
inline constexpr int16_t kTextTipOffsetCut = 3126;
inline constexpr int16_t kTextTipOffsetCutAfter = 3127;
inline constexpr int16_t kTextWidthAtShaft = 3128;
inline constexpr int16_t kTextNotAStrategyFile = 4993;

#pragma pack(push, 1)

struct TStrategyRow {
  int16_t Tool;  // -1 none, else 0-199
  uint8_t Role;  // '2', '3', 'A', 'E'
};

// Settings section 17.
struct TStrategyBlock {
  float ClearingStep;   // methods 'C' and 'D': between 1 and 100 times the last tool's width
  float ClearingAngle;  // degrees, -360 to 360
  float ClearingWidth;  // 0 to 100
  float TipOffset;      // mm, from minus the first tool's TipRadius to 10
  TStrategyRow Rows[kStrategyRows];
  uint8_t Method;          // 'Z', 'Y', 'C', 'D', 'B', 'K' (and 'A')
  uint8_t WidthReference;  // 'G' the tip, 'S' the surface
  uint8_t Direction;       // 'E' or 'V'
};

struct TStrategyFileRec {
  uint8_t Note[204];
  uint8_t Block[48];  // strategy bytes 0-47
  uint8_t Direction;
  TCorrectionSettingsRec Correction;
  TToolRec Tools[kStrategyRows];
};

#pragma pack(pop)

static_assert(sizeof(TStrategyBlock) == 49);
static_assert(sizeof(TStrategyFileRec) == kStrategyFileSize);

// The tool copy a strategy works with: the 200 tools of section 15.
using TToolCopy = std::array<TToolRec, 200>;
using TStrategyResults = std::array<TStrategyToolRec, kStrategyRows>;

void ReadStrategyBlock(TStrategyBlock& block);
void WriteStrategyBlock(const TStrategyBlock& block);
void ReadToolCopy(TToolCopy& tools);
void WriteToolCopy(const TToolCopy& tools);

// The width of the last row (from row 10 back) with a tool: with width
// reference 'S' the tool's width at its depth, else its TipRadius; 0
// without any tool.
float LastToolWidth(const TStrategyBlock& block, const TToolCopy& tools);
// Methods 'C' and 'D' only: a clearing step below the last tool's width
// becomes that width, one above 100 times the width becomes 100 times it.
void ClampClearingStep(TStrategyBlock& block, const TToolCopy& tools);

// The tool page of the page menu for the tool of row 1: its tens, at least
// 50 (a row without a tool gives 50).
int16_t ToolPageOf(int16_t firstTool);
// All rows lose their tools; the tools of the page (page ... page+9) with a
// changer station fill the rows from row 1 in order, roles untouched; with
// none, row 1 takes the page's first tool.
void FillToolPage(TStrategyBlock& block, const TToolCopy& tools, int16_t page);

// Builds the results of the rows: a row whose tool has a depth and a tip or
// ball radius gets the tool's values, the others -1, zeros and role '3'.
// widthLimited tells whether a surface width was cut to a shaft radius.
void FillStrategyResults(const TStrategyBlock& block, const TToolCopy& tools,
                         TStrategyResults& results, bool& widthLimited);
// Fills the results and checks the strategy, with the messages and the
// width-order question; true when it is accepted. A tip offset deeper than
// the first tool's tip radius is cut to it (and the strategy refused, so the
// user sees the new value).
bool CheckStrategy(TStrategyBlock& block, const TToolCopy& tools, TStrategyResults& results);

// The file halves of the strategy file commands. The writer gives false
// (any old file kept) when the file could not be written. The reader checks
// the whole file first; on success the block (bytes 0-48) is replaced,
// settings section 7 written, each row's plausible tool put into the tool
// copy at the row's tool number and the tool copy written to section 15.
bool WriteStrategyFile(const std::string& fileName, const TFileNote& note,
                       const TStrategyBlock& block, const TToolCopy& tools);
bool ReadStrategyFile(const std::string& fileName, TStrategyBlock& block, TToolCopy& tools);

// The same with the file dialog (the tool folder of section 61).
void SaveStrategyFile(const TStrategyBlock& block, const TToolCopy& tools);
bool LoadStrategyFile(TStrategyBlock& block, TToolCopy& tools);

}  // namespace zarn
