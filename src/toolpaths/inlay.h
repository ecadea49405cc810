// Inlay with two tools (command 709; 713 starts the clearing directly):
// ring paths at matched offsets around the selected contours. The shoulder
// command cuts with tool 1 a ring at the inlay allowance (and optionally a
// wider pre-pass) into layer 1, and with tool 2 a ring at the shoulder
// depth into layer 2 with the band between the rings cleared. The clearing
// command cuts one ring and clears its inside into the target layer.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

// The fields of settings section 32 the inlay commands use.
struct TInlayValues {
  int16_t Tool1 = 0;
  float Allowance = 0;
  int16_t Side = 1;        // 1 or 2 (list texts 572, 571)
  int16_t Direction = 1;   // milling direction 1 or 2
  int16_t Method = 1;      // clearing method 1..4
  float HatchAngle = 0;
  float Overlap = 20;
  float CornerAngle = 20;
  int16_t Layer1 = 16;
  uint8_t Delete = 'N';
  uint8_t SaveWithTool = 'J';
  int16_t Tool2 = 0;
  int16_t Layer2 = 17;
  float ShoulderWidth = 0;
  float ShoulderDepth = 0;
  uint8_t Kind = 1;        // 1 or 2 (list texts 2690, 2689)
  float Finishing = 0;     // percent of the tool width
};
TInlayValues ReadInlayValues();
void WriteInlayValues(const TInlayValues& v);

void InlayMenu();              // code 709
void InlayShoulderCommand();
void InlayClearingCommand();   // also code 713

// The dialogs; false when cancelled (or a tool lacks a value).
bool InlayShoulderDialog(TInlayValues& v, TToolRec& tool1, TToolRec& tool2);
bool InlayClearingDialog(TInlayValues& v, TToolRec& tool);

// Offset of the source into the target at distance D with up to three
// attempts at coarser values; the side is byte 20 of the settings.
void InlayOffset(const std::string& source, const std::string& target,
                 TCorrectionSettingsRec& settings, float distance);
// The ring path of width b at first distance c around the prepared
// contours (VekArZp.TMP): appended to the target drawn in the colour, or
// written into VekAR3.TMP.
void AppendRingPath(const std::string& target, int16_t colour, float b, float c);
void BuildRingPath(float b, float c);

}  // namespace zarn
