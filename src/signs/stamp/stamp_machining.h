// The stamp generators of the stamp module: machining by the strategy table
// (each used entry's contour paths into its toolpath layer, the background
// cleared into toolpath layer 10) and cutting with one special cutter in
// depth passes, each pass behind its own header in toolpath layer 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "geometry/correction_settings.h"
#include "machining/stamp_strategy.h"

namespace zarn {

inline constexpr const char* kStampDrawingFile = "VekARH0.TMP";

// Pending codes of the generators.
inline constexpr int32_t kStampNoRadius = 51;
inline constexpr int32_t kStampCrossing = 53;
inline constexpr int32_t kStampNothingLeft = 100;
inline constexpr int32_t kStampRingsTooWide = 105;
inline constexpr int32_t kStampUnknownMethod = 9999;

// What the strategy dialog hands out besides the table.
struct TStampStrategyValues {
  float HatchAngle = 0;     // radians
  float ExtraOffset = 0;    // added to every entry's offset
  float ClearingWidth = 0;
  char Method = 'Z';
  char FlankMode = 'S';     // 'S' V-tool flanks, 'G' stepped flanks
  char Artwork = 'V';       // 'V' recessed, 'E' raised
};

// The ring clearing's step: q = (1 - overlap / 100) r; n = trunc(width / q)
// at least 1, then q = width / n. Rings 0 with code 0 when the width is not
// positive or q is below 0.01; code 105 when the width is below q.
struct TRingClearing {
  int32_t Rings = 0;
  float Step = 0;
  int32_t Code = 0;
};
TRingClearing RingClearingStep(float width, float toolRadius, float ringOverlap);

// The last used entry: the highest index whose tool is not negative (entry
// 0 in any case).
int16_t LastStrategyEntry(const TStrategyResults& table);

// Command 2010: the strategy dialog, then the machining; a cancel leaves
// pending code 1.
void StampStrategyCommand(const TBoxRec& stampBox);
void MachineStampByStrategy(const TStrategyResults& table, const TStampStrategyValues& v,
                            const TBoxRec& stampBox);

// The background clearing into the target (toolpath layer 10); entry is
// the entry whose tool radius steps the clearing and whose layer takes the
// merged paths.
void ClearStampBackground(const TStrategyResults& table, TCorrectionSettingsRec& settings,
                          const TBoxRec& stampBox, const std::string& target,
                          const std::string& frame, char artwork, char method, int16_t colour,
                          float hatchAngle, float tolerance, float offset, float clearingWidth,
                          int16_t entry);

// The depth passes of the special cutter: the depths the passes end at.
std::vector<float> SpecialCutterPasses(float height, float depthPerPass);
// The pass values made consistent after an edit: rule 1 the number follows
// from the depth per pass, rule 2 the depth from the number.
void ConsistentPassValues(TCorrectionSettingsRec& s);
// The cutter's tip width: tip radius + ball radius x cos(flank angle) for
// a ball-ended tool, else its tip radius.
float SpecialCutterTipWidth(const TToolRec& tool);

// Command 2023: the menu, then the cut.
bool EditSpecialCutter(TCorrectionSettingsRec& s);
void SpecialCutterCommand(const TBoxRec& stampBox);
void CutWithSpecialCutter(const TCorrectionSettingsRec& s, const TBoxRec& stampBox);

}  // namespace zarn
