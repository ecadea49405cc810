// Settings section 4 holds the settings of several sign commands side by
// side: the fitting modes, the scale generator's record, the font-by-height
// table, the spreadsheet row list and the round-engraving sizes. Each
// command reads the whole section, changes only its own bytes and writes it
// back, so the others pass through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "signs/editor/sign_fitting.h"
#include "signs/scale/scale_params.h"

namespace zarn {

inline constexpr int16_t kSignSettingsSection = 4;

#pragma pack(push, 1)
struct TSignSettingsRec {
  TFitSettingsRec Fit;          // 0..8
  TScaleParamsRec Scale;        // 9..129
  uint8_t FontByHeight[47];     // 130..176, see line_submode.h
  int32_t SpreadsheetRows;      // 177: rows of ExcelText.TXT
  int32_t SpreadsheetLastRow;   // 181: the row used last, 0 none
  float ScaleListLargeHeight;   // 185: cap height of the large text
  float ScaleListSmallHeight;   // 189: cap height of the small text
  float ScaleListDiameter;      // 193: round-engraving diameter
};
#pragma pack(pop)
static_assert(sizeof(TSignSettingsRec) == 197);
static_assert(offsetof(TSignSettingsRec, Scale) == 9);
static_assert(offsetof(TSignSettingsRec, FontByHeight) == 130);
static_assert(offsetof(TSignSettingsRec, SpreadsheetRows) == 177);
static_assert(offsetof(TSignSettingsRec, SpreadsheetLastRow) == 181);
static_assert(offsetof(TSignSettingsRec, ScaleListLargeHeight) == 185);
static_assert(offsetof(TSignSettingsRec, ScaleListDiameter) == 193);

TSignSettingsRec ReadSignSettings();
void WriteSignSettings(const TSignSettingsRec& settings);

}  // namespace zarn
